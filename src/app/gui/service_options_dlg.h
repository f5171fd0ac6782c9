// The option dialogs of the service tasks: "Backup...", "Restore..." and
// "Validate...". One box per member of the task's option set (box n is bit
// n - 1), "Set as Default options", the databases the task will run on, and
// for a restore the page size.
#pragma once

#include <cstdint>
#include <vector>

#include <QDialog>

#include "app/core/service_options.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace qln {

class TServiceOptionsDlg : public QDialog {
  Q_OBJECT

 public:
  // The set of the checked boxes; writing sets each box from its bit.
  std::uint32_t Options() const;
  void SetOptions(std::uint32_t options);

  QCheckBox* cbDefault = nullptr;  // "Set as Default options"
  QPushButton* OkBtn = nullptr;
  QListWidget* EditDatabases = nullptr;  // read only: the task's databases
  std::vector<QCheckBox*> Boxes;         // cbb1.. / cbr1.. / cbv1.., in bit order

 protected:
  // boxPrefix: "cbb", "cbr" or "cbv".
  TServiceOptionsDlg(TServiceKind kind, const char* name, const QString& caption, const QString& groupCaption,
                     const char* boxPrefix, QWidget* parent);
  // Where a descendant adds its own row under the boxes.
  QWidget* ExtraRow() const { return extra_row_; }

 private:
  QWidget* extra_row_ = nullptr;
};

class TOptionsBackupDlg final : public TServiceOptionsDlg {
  Q_OBJECT
 public:
  explicit TOptionsBackupDlg(QWidget* parent = nullptr);
};

class TOptionsRestoreDlg final : public TServiceOptionsDlg {
  Q_OBJECT
 public:
  explicit TOptionsRestoreDlg(QWidget* parent = nullptr);
  // The chosen entry of "Page Size:" as a number.
  int PageSize() const;
  // Selects the entry of that size when the list has one.
  void SetPageSize(int size);
  QComboBox* cbPageSize = nullptr;
};

class TOptionsValidateDlg final : public TServiceOptionsDlg {
  Q_OBJECT
 public:
  explicit TOptionsValidateDlg(QWidget* parent = nullptr);
};

}  // namespace qln

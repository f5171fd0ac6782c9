// "Properties...": the counterpart of a table or of a field, chosen by hand
// among the other side's tables (or the linked table's fields), or none.
#pragma once

#include <QDialog>

#include "app/core/compare_tree.h"

class QComboBox;
class QLabel;

namespace qln {

class TObjPropDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TObjPropDlg(const TRefChoice& choice, QWidget* parent = nullptr);
  // The chosen candidate's index in the choice; -1 for " < None >".
  int Chosen() const;
  QComboBox* EditName() const { return edit_name_; }

 private:
  QLabel* label_name_;
  QLabel* label_name1_;
  QComboBox* edit_name_;
};

}  // namespace qln

/*
 * Builds the common option dialog from a task's option table and adapts it for backup, restore and
 * validation. The base constructor makes one check box per table entry, and Options and SetOptions
 * translate between those boxes and a bit set by their position in Boxes. It also leaves an empty
 * row under the boxes, which the restore dialog fills with the page size and the other two hide.
 * The widgets are owned by their Qt parents, so the pointers kept here are not deleted by hand.
 */
#include "app/gui/service_options_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/qt_text.h"

namespace qln {

TServiceOptionsDlg::TServiceOptionsDlg(TServiceKind kind, const char* name, const QString& caption,
                                       const QString& groupCaption, const char* boxPrefix, QWidget* parent)
    : QDialog(parent) {
  setObjectName(name);
  setWindowTitle(caption);
  setModal(true);
  auto* layout = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  auto* group = new QGroupBox(groupCaption, this);
  group->setObjectName("GroupOptions");
  auto* boxes = new QVBoxLayout(group);
  // The object name comes from option.Bit, but Options and SetOptions use the place in Boxes. The
  // two agree as long as the table lists its bits in order from 0 without gaps. Bit 0 with prefix
  // "cbb" gives "cbb1".
  for (const TServiceOption& option : ServiceOptionTable(kind)) {
    auto* box = new QCheckBox(ToQString(std::string(option.Caption)), group);
    box->setObjectName(QString("%1%2").arg(boxPrefix).arg(option.Bit + 1));
    boxes->addWidget(box);
    Boxes.push_back(box);
  }
  left->addWidget(group);
  extra_row_ = new QWidget(this);
  // Giving the widget as parent installs the layout on it, which is how the next line and the
  // restore dialog reach it through layout().
  new QHBoxLayout(extra_row_);
  extra_row_->layout()->setContentsMargins(0, 0, 0, 0);
  left->addWidget(extra_row_);
  cbDefault = new QCheckBox("Set as Default options", this);
  cbDefault->setObjectName("cbDefault");
  left->addWidget(cbDefault);
  left->addStretch(1);
  layout->addLayout(left);

  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel("Databases", this));
  EditDatabases = new QListWidget(this);
  EditDatabases->setObjectName("EditDatabases");
  EditDatabases->setSelectionMode(QAbstractItemView::NoSelection);
  right->addWidget(EditDatabases, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OkBtn = new QPushButton("OK", this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelBtn");
  buttons->addWidget(OkBtn);
  buttons->addWidget(cancel);
  right->addLayout(buttons);
  layout->addLayout(right, 1);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// With the first and third boxes checked the result is 1 | 4 = 5.
std::uint32_t TServiceOptionsDlg::Options() const {
  std::uint32_t options = 0;
  for (std::size_t bit = 0; bit < Boxes.size(); ++bit)
    if (Boxes[bit]->isChecked()) options |= 1u << bit;
  return options;
}

// Boxes whose bit is 0 are cleared, not left alone. Bits beyond the last box are ignored, so a
// later Options() does not return them: with three boxes, 13 (1101 in binary) comes back as 5.
void TServiceOptionsDlg::SetOptions(std::uint32_t options) {
  for (std::size_t bit = 0; bit < Boxes.size(); ++bit) Boxes[bit]->setChecked((options >> bit) & 1u);
}

TOptionsBackupDlg::TOptionsBackupDlg(QWidget* parent)
    : TServiceOptionsDlg(TServiceKind::skBackup, "OptionsBackupDlg", "Backup...", "Backup Options...", "cbb", parent) {
  ExtraRow()->hide();
}

TOptionsRestoreDlg::TOptionsRestoreDlg(QWidget* parent)
    : TServiceOptionsDlg(TServiceKind::skRestore, "OptionsRestoreDlg", "Restore...", "Restore Options...", "cbr",
                         parent) {
  ExtraRow()->layout()->addWidget(new QLabel("Page Size:", ExtraRow()));
  cbPageSize = new QComboBox(ExtraRow());
  cbPageSize->setObjectName("cbPageSize");
  for (int size : {1024, 2048, 4096, 8192, 16384}) cbPageSize->addItem(QString::number(size));
  cbPageSize->setCurrentIndex(0);
  ExtraRow()->layout()->addWidget(cbPageSize);
}

int TOptionsRestoreDlg::PageSize() const {
  return cbPageSize->currentText().toInt();
}

// The match is on the whole text, so a size not in the list, such as 3000, leaves the present
// choice as it is, which is 1024 in a new dialog.
void TOptionsRestoreDlg::SetPageSize(int size) {
  if (const int item = cbPageSize->findText(QString::number(size)); item >= 0) cbPageSize->setCurrentIndex(item);
}

TOptionsValidateDlg::TOptionsValidateDlg(QWidget* parent)
    : TServiceOptionsDlg(TServiceKind::skValidate, "OptionsValidateDlg", "Validate...", "Validate Options...", "cbv",
                         parent) {
  ExtraRow()->hide();
}

}  // namespace qln

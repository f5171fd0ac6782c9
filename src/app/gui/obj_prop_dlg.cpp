/*
 * Builds a small dialog with two caption lines and a list of candidates, preselects the current
 * one, and reports the selection as an index into the caller's choice. The caller runs it and
 * reads Chosen() after it was accepted.
 */
#include "app/gui/obj_prop_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/core/qt_text.h"

namespace qln {

namespace {

constexpr const char* kNone = " < None >";

}  // namespace

TObjPropDlg::TObjPropDlg(const TRefChoice& choice, QWidget* parent) : QDialog(parent) {
  setObjectName("ObjPropDlg");
  setWindowTitle("Properties...");
  auto* layout = new QVBoxLayout(this);
  label_name_ = new QLabel(this);
  label_name_->setObjectName("LabelName");
  label_name1_ = new QLabel(this);
  label_name1_->setObjectName("LabelName1");
  if (choice.Field) {
    label_name_->setText("Select reference for field: " + ToQString(choice.Subject));
    label_name1_->setText("Table: " + ToQString(choice.Table));
  } else {
    label_name_->setText("Select reference for table:");
    label_name1_->setText(ToQString(choice.Subject));
  }
  layout->addWidget(label_name_);
  layout->addWidget(label_name1_);
  edit_name_ = new QComboBox(this);
  edit_name_->setObjectName("EditName");
  edit_name_->addItem(kNone);
  for (const std::string& caption : choice.Captions) edit_name_->addItem(ToQString(caption));
  // The none entry holds position 0, which shifts the candidates by one: Current -1 selects
  // position 0, Current 2 selects position 3.
  edit_name_->setCurrentIndex(choice.Current + 1);
  layout->addWidget(edit_name_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setMinimumWidth(360);
}

// Undoes that shift: position 3 gives candidate 2, position 0 gives -1, so check the sign before
// indexing.
int TObjPropDlg::Chosen() const {
  return edit_name_->currentIndex() - 1;
}

}  // namespace qln

/*
 * Builds the login dialog and wraps it in one blocking call. ShowLoginDialog fills the edits from
 * its arguments, runs the dialog and writes the arguments back only after OK. The dialog itself
 * checks nothing: empty edits are accepted as they are.
 */
#include "app/gui/login_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/qt_text.h"

namespace qln {

namespace {

QLineEdit* MakeEdit(QWidget* parent, const char* name, bool secret) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  // The limit holds for text set by code as well: a user or role name longer than 31 characters is
  // cut when filled in, and comes back cut after OK.
  edit->setMaxLength(TLoginDlg::kMaxLength);
  if (secret) edit->setEchoMode(QLineEdit::Password);
  return edit;
}

}  // namespace

TLoginDlg::TLoginDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("LoginDlg");
  setWindowTitle("Database Login");
  setModal(true);

  auto* panel = new QFrame(this);
  panel->setObjectName("Panel");
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setFrameShadow(QFrame::Raised);
  auto* database_caption = new QLabel("Database:", panel);
  database_name_ = new QLabel(panel);
  database_name_->setObjectName("DatabaseName");
  // A long path is cut at the panel's edge rather than widening the dialog.
  database_name_->setMinimumWidth(1);
  database_name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  database_name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* panel_layout = new QHBoxLayout(panel);
  panel_layout->addWidget(database_caption);
  panel_layout->addWidget(database_name_, 1);

  user_name_ = MakeEdit(this, "UserName", false);
  password_ = MakeEdit(this, "Password", true);
  role_ = MakeEdit(this, "Role", true);
  auto* form = new QFormLayout;
  form->addRow("&User Name:", user_name_);
  form->addRow("&Password:", password_);
  form->addRow("Role:", role_);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
  ok->setObjectName("OKBtn");
  // Enter presses this button from any of the edits.
  ok->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addLayout(form);
  layout->addWidget(buttons);
  setMinimumWidth(360);
  password_->setFocus();
}

void TLoginDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Sent after the base class has handled the event, each time the dialog is shown.
  emit Shown();
}

bool ShowLoginDialog(std::string_view DatabaseName, std::string& UserName, std::string& Password,
                     std::string& RoleName) {
  TLoginDlg dialog;
  dialog.DatabaseName()->setText(ToQString(DatabaseName));
  // The label may cut a long name, so the tool tip carries the whole of it.
  dialog.DatabaseName()->setToolTip(ToQString(DatabaseName));
  // Only the user name and role are filled in; the password passed by the caller is not shown, and
  // OK replaces it with what was typed, even if that is empty.
  dialog.UserName()->setText(ToQString(UserName));
  dialog.Role()->setText(ToQString(RoleName));
  (UserName.empty() ? dialog.UserName() : dialog.Password())->setFocus();
  // Leaving here on Cancel keeps all three arguments untouched.
  if (dialog.exec() != QDialog::Accepted) return false;
  UserName = dialog.UserName()->text().toStdString();
  Password = dialog.Password()->text().toStdString();
  RoleName = dialog.Role()->text().toStdString();
  return true;
}

}  // namespace qln

// The database login ("Database Login"): the database's name, and its user
// name, password and role, each at most 31 characters. It opens on the password,
// or on the user name when that is empty.
#pragma once

#include <string>
#include <string_view>

#include <QDialog>

class QLabel;
class QLineEdit;

namespace qln {

class TLoginDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 31;

  explicit TLoginDlg(QWidget* parent = nullptr);

  QLabel* DatabaseName() const { return database_name_; }
  QLineEdit* UserName() const { return user_name_; }
  QLineEdit* Password() const { return password_; }
  QLineEdit* Role() const { return role_; }

 signals:
  void Shown();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* database_name_;
  QLineEdit* user_name_;
  QLineEdit* password_;
  QLineEdit* role_;
};

// Fills the dialog, shows it modally on the calling (main) thread; on OK copies
// the three edits back and answers True, on Cancel changes nothing.
bool ShowLoginDialog(std::string_view DatabaseName, std::string& UserName, std::string& Password,
                     std::string& RoleName);

}  // namespace qln

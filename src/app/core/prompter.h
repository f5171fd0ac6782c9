// The one way the application shows a message box or asks the user something.
// The window program installs a prompter that shows Qt boxes and dialogs, the
// command-line mode one that writes lines to standard error, and tests a fake
// that records what it was asked; no code opens a box of its own, so no test
// ever blocks on a modal dialog.
//
// The installed prompter is also the process's DefaultShowMessage hook, so an
// error of a lower layer that has no handler reaches the same place.
#pragma once

#include <string>
#include <string_view>

namespace qln {

class TSecretMask;

class TPrompter {
 public:
  virtual ~TPrompter() = default;
  // Shows an information or error text and returns once the user has seen it.
  // May be called from any thread.
  virtual void ShowMessage(std::string_view text) = 0;
  // A question answered "Yes" (True) or "No". A prompter that cannot ask
  // shows the text and answers "No", so nothing is done unasked.
  virtual bool Confirm(std::string_view text);
  // The database login: the user name, password and role for a database. On OK
  // the three values are replaced and the answer is True; a cancelled login
  // leaves them as they were. A prompter that cannot ask answers as if the user
  // cancelled.
  virtual bool DatabaseLogin(std::string_view DatabaseName, std::string& UserName, std::string& Password,
                             std::string& RoleName);
};

// Each message as one line on standard error; confirmations answered "No",
// logins cancelled (nobody is there to type a password). With a mask, the
// passwords it knows never reach the terminal.
class TStderrPrompter final : public TPrompter {
 public:
  explicit TStderrPrompter(const TSecretMask* mask = nullptr) : mask_(mask) {}
  void ShowMessage(std::string_view text) override;

 private:
  const TSecretMask* mask_;  // not owned; may be null
};

// Makes `prompter` (not owned; it must outlive its installation) the process's
// prompter and DefaultShowMessage hook; null restores the default, which writes
// to standard error. Install while no other thread shows messages (at start-up).
void InstallPrompter(TPrompter* prompter);
// The installed prompter; null when none is.
TPrompter* InstalledPrompter();
// The installed prompter's answer to a yes-or-no question; no when none is installed.
bool ConfirmWithUser(std::string_view text);

// The login dialog for a database whose alias lacks a user name or a password:
// asks the installed prompter (without one: cancelled, False). On OK the three
// values are replaced and the answer is True.
bool DatabaseLoginDialog(std::string_view DatabaseName, std::string& UserName, std::string& Password,
                         std::string& RoleName);

}  // namespace qln

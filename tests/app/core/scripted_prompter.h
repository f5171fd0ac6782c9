// A prompter for tests: it records every message and login instead of showing a
// box, answers a login as the test scripted it, and is installed for the test's
// lifetime. Questions it answers "No", as a prompter that cannot ask does.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/prompter.h"

namespace qln::test {

class ScriptedPrompter final : public TPrompter {
 public:
  // One login asked for: the database and the values the dialog showed.
  struct Login {
    std::string DatabaseName, UserName, Password, RoleName;
  };
  // What the user "types" at a login; nullopt: Cancel.
  struct LoginAnswer {
    std::string UserName, Password, RoleName;
  };

  ScriptedPrompter() { InstallPrompter(this); }
  ~ScriptedPrompter() override { InstallPrompter(nullptr); }
  ScriptedPrompter(const ScriptedPrompter&) = delete;
  ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

  void ShowMessage(std::string_view text) override {
    std::lock_guard lock(mutex_);
    shown_.emplace_back(text);
  }
  // Recorded like a message; answered as the test set ConfirmAnswer.
  bool Confirm(std::string_view text) override {
    ShowMessage(text);
    return ConfirmAnswer;
  }
  bool DatabaseLogin(std::string_view DatabaseName, std::string& UserName, std::string& Password,
                     std::string& RoleName) override {
    std::lock_guard lock(mutex_);
    logins_.push_back({std::string(DatabaseName), UserName, Password, RoleName});
    if (!LoginAnswerGiven) return false;
    UserName = LoginAnswerGiven->UserName;
    Password = LoginAnswerGiven->Password;
    RoleName = LoginAnswerGiven->RoleName;
    return true;
  }

  std::vector<std::string> Shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::vector<Login> Logins() const {
    std::lock_guard lock(mutex_);
    return logins_;
  }

  std::optional<LoginAnswer> LoginAnswerGiven;
  bool ConfirmAnswer = false;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> shown_;
  std::vector<Login> logins_;
};

}  // namespace qln::test

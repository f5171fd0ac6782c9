/*
 * Routes messages and questions to one process-wide prompter, held in an atomic pointer that the
 * free functions read on each call. Installing a prompter also wraps it in the show-message hook,
 * so lower layers reach it without knowing its type. The base class refuses questions and logins,
 * and callers get the same refusal when nothing is installed.
 */
#include "app/core/prompter.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "app/core/secret_mask.h"
#include "rtl/hooks.h"

namespace qln {

namespace {

std::atomic<TPrompter*> installed_prompter{nullptr};

}  // namespace

bool TPrompter::Confirm(std::string_view text) {
  ShowMessage(text);
  return false;
}

bool TPrompter::DatabaseLogin(std::string_view /*DatabaseName*/, std::string& /*UserName*/,
                              std::string& /*Password*/, std::string& /*RoleName*/) {
  return false;
}

void TStderrPrompter::ShowMessage(std::string_view text) {
  std::string line = mask_ != nullptr ? mask_->Apply(text) : std::string(text);
  line += '\n';
  // The log lines before it first: standard output is not flushed per line.
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void InstallPrompter(TPrompter* prompter) {
  installed_prompter = prompter;
  // The hook holds the raw pointer, so null has to clear the hook as well, or it would go on
  // calling the previous prompter.
  if (prompter == nullptr) {
    SetShowMessageProc({});
    return;
  }
  SetShowMessageProc([prompter](std::string_view text) { prompter->ShowMessage(text); });
}

TPrompter* InstalledPrompter() {
  return installed_prompter;
}

bool ConfirmWithUser(std::string_view text) {
  TPrompter* prompter = InstalledPrompter();
  return prompter != nullptr && prompter->Confirm(text);
}

bool DatabaseLoginDialog(std::string_view DatabaseName, std::string& UserName, std::string& Password,
                         std::string& RoleName) {
  TPrompter* prompter = InstalledPrompter();
  return prompter != nullptr && prompter->DatabaseLogin(DatabaseName, UserName, Password, RoleName);
}

}  // namespace qln

// The one way the application shows a message box. The window program installs
// a prompter that shows Qt boxes, the command-line mode one that writes lines to
// standard error, and tests a fake that records what it was asked; no code
// opens a box of its own, so no test ever blocks on a modal dialog.
//
// The installed prompter is also the process's DefaultShowMessage hook, so an
// error of a lower layer that has no handler reaches the same place.
#pragma once

#include <string_view>

namespace qln {

class TPrompter {
 public:
  virtual ~TPrompter() = default;
  // Shows an information or error text and returns once the user has seen it.
  // May be called from any thread.
  virtual void ShowMessage(std::string_view text) = 0;
};

// Each message as one line on standard error.
class TStderrPrompter final : public TPrompter {
 public:
  void ShowMessage(std::string_view text) override;
};

// Makes `prompter` (not owned; it must outlive its installation) the process's
// prompter and DefaultShowMessage hook; null restores the default, which writes
// to standard error. Install while no other thread shows messages (at start-up).
void InstallPrompter(TPrompter* prompter);

}  // namespace qln

// The window program's prompter: modal Qt boxes and the login dialog. A prompt
// from another thread (a run) is shown by the main thread, and the caller waits
// until it is answered.
#pragma once

#include "app/core/prompter.h"

namespace qln {

class TMessageBoxPrompter final : public TPrompter {
 public:
  void ShowMessage(std::string_view text) override;
  bool Confirm(std::string_view text) override;
  bool DatabaseLogin(std::string_view DatabaseName, std::string& UserName, std::string& Password,
                     std::string& RoleName) override;
};

}  // namespace qln

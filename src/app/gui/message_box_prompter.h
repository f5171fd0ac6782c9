// The window program's prompter: a modal Qt message box. A message from another
// thread is shown by the main thread, and the caller waits until it is closed.
#pragma once

#include "app/core/prompter.h"

namespace qln {

class TMessageBoxPrompter final : public TPrompter {
 public:
  void ShowMessage(std::string_view text) override;
};

}  // namespace qln

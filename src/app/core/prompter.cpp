#include "app/core/prompter.h"

#include <cstdio>
#include <string>

#include "rtl/hooks.h"

namespace qln {

void TStderrPrompter::ShowMessage(std::string_view text) {
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void InstallPrompter(TPrompter* prompter) {
  if (prompter == nullptr) {
    SetShowMessageProc({});
    return;
  }
  SetShowMessageProc([prompter](std::string_view text) { prompter->ShowMessage(text); });
}

}  // namespace qln

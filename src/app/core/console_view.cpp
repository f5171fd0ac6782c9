#include "app/core/console_view.h"

#include <string>

#include "app/core/secret_mask.h"
#include "core/vocabulary/messages.h"

namespace qln {

namespace {

std::string_view TypeWord(TMsgType type) {
  switch (type) {
    case TMsgType::mt_Err: return "Error";
    case TMsgType::mt_Wrn: return "Warning";
    case TMsgType::mt_Inf: return "Information";
  }
  return "Information";
}

}  // namespace

std::string ConsoleMessageLine(const TMsgData& message) {
  std::string line(TypeWord(message.MsgType));
  line += ": ";
  line += message.Msg;
  if (!message.FileName.empty()) {
    line += " (" + message.FileName;
    if (message.PosY > 0) line += ", line " + std::to_string(message.PosY);
    if (message.PosX > 0) line += ", column " + std::to_string(message.PosX);
    line += ")";
  }
  return line;
}

void TConsoleView::Write(std::FILE* to, const std::string& line) {
  std::string text = line;
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

void TConsoleView::AddLogLine(const std::string& line, bool is_error) {
  std::lock_guard lock(mutex_);
  Write(out_, line);
  if (is_error) Write(err_, line);
}

void TConsoleView::ShowMessages(const TMsgManager& messages) {
  if (!messages.IsMsg()) return;
  std::lock_guard lock(mutex_);
  Write(err_, "Messages:");
  for (const TMsgData& message : messages.Messages()) Write(err_, "  " + mask_.Apply(ConsoleMessageLine(message)));
}

}  // namespace qln

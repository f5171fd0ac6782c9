/*
 * Turns the results of a run into lines of text on two C streams. Callers on different threads can
 * meet here, so each public method takes mutex_ before its first line, and Write relies on that
 * lock to guard the streams and out_flushed_. Messages and failed statements pass through mask_
 * before they are written. A new output method has to take the lock itself and must not call
 * another public one while holding it, since the mutex is not recursive.
 */
#include "app/core/console_view.h"

#include <string>

#include "app/core/secret_mask.h"
#include "core/script/sql_exec.h"
#include "core/script/statement.h"
#include "core/vocabulary/messages.h"
#include "rtl/text.h"

namespace qln {

namespace {

std::string_view TypeWord(TMsgType type) {
  switch (type) {
    case TMsgType::mt_Err: return "Error";
    case TMsgType::mt_Wrn: return "Warning";
    case TMsgType::mt_Inf: return "Information";
  }
  // A value outside the three cases is shown as plain information.
  return "Information";
}

// A statement as one line: its first line of text that is not blank.
std::string FirstTextLine(const TStatement& st) {
  for (const std::string& line : st.Text)
    if (!Trim(line).empty()) return Trim(line);
  return st.Caption();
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
  auto put = [&line, to] {
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
  };
  if (to == out_) {
    put();
    // The clock is looked at only when a line arrives: a line held back here waits in the buffer
    // until a later write flushes it or the stream is flushed elsewhere.
    const auto now = std::chrono::steady_clock::now();
    if (now - out_flushed_ < std::chrono::milliseconds(100)) return;
    out_flushed_ = now;
  } else {
    std::fflush(out_);
    put();
  }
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

// A run that failed half-way leaves the target changed: the user must learn
// which statements failed and what of the script is in the database now. With
// "Break on error" nothing after the first failure ran.
void TConsoleView::ShowFailedStatements(const TCustomSQLExec& exec) {
  const int count = exec.StatementsCount();
  int enabled = 0, first_failed = -1, failed = 0, enabled_before_failure = 0;
  // Disabled statements and comments stay out of the counts, but first_failed is an index into the
  // whole script, so the number shown matches the statement's place there.
  for (int i = 0; i < count; ++i) {
    const TStatement* st = exec.GetStatement(i);
    if (st->Disabled || st->Typ == TStatType::stComment) continue;  // never sent
    ++enabled;
    if (!st->ErrMsg.empty()) {
      ++failed;
      if (first_failed < 0) first_failed = i;
    } else if (first_failed < 0) {
      ++enabled_before_failure;
    }
  }
  if (failed == 0) return;
  std::lock_guard lock(mutex_);
  for (int i = 0; i < count; ++i) {
    const TStatement* st = exec.GetStatement(i);
    if (st->ErrMsg.empty()) continue;
    Write(err_, mask_.Apply("Failed statement " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " +
                            FirstTextLine(*st)));
    for (const std::string& line : SplitLines(st->ErrMsg))
      if (!Trim(line).empty()) Write(err_, "  " + mask_.Apply(line));
  }
  if (exec.BreakOnError) {
    // Five enabled statements with the third failing give 2 applied and 5 - 2 - 1 = 2 not run; the
    // 1 is the failed statement itself.
    Write(err_, "Applied: " + std::to_string(enabled_before_failure) + " of " + std::to_string(enabled) +
                    " statements, those before statement " + std::to_string(first_failed + 1) +
                    "; stopped there (Break on error): " + std::to_string(enabled - enabled_before_failure - 1) +
                    " not run.");
  } else {
    Write(err_, "Applied: " + std::to_string(enabled - failed) + " of " + std::to_string(enabled) +
                    " statements; " + std::to_string(failed) + " failed.");
  }
}

}  // namespace qln

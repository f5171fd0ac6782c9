// The command-line mode's view of a run: the compare log on standard output,
// its "Error: " lines on standard error as well, the messages of a failed run
// (with the script file and position of each) on standard error, and after an
// update that failed, each failed statement and how much of the script was
// applied, on standard error. Gauges,
// trees and panes have nothing to show on a terminal.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>

#include "app/core/run_view.h"

namespace qln {

class TMsgData;
class TSecretMask;

class TConsoleView final : public TRunView {
 public:
  explicit TConsoleView(const TSecretMask& mask, std::FILE* out = stdout, std::FILE* err = stderr)
      : mask_(mask), out_(out), err_(err) {}

  void AddLogLine(const std::string& line, bool is_error) override;
  void ShowMessages(const TMsgManager& messages) override;
  void ShowFailedStatements(const TCustomSQLExec& exec) override;

 private:
  // Standard error is flushed with every line, standard output (after the
  // lines before it, so that the two keep their order on one terminal or file)
  // when an error line comes and at least every 100 ms: a flush per line was
  // a system call per object read.
  void Write(std::FILE* to, const std::string& line);

  const TSecretMask& mask_;
  std::FILE* out_;  // not owned
  std::FILE* err_;  // not owned
  std::mutex mutex_;
  std::chrono::steady_clock::time_point out_flushed_{};
};

// One message as the command line shows it: its type, its text and, when it
// points into a script, the file, line and column.
std::string ConsoleMessageLine(const TMsgData& message);

}  // namespace qln

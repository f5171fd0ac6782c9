// The compare log: where every component's log lines end (the global log-line
// procedure) and the summary log. A line gets the date and time the "Date" and
// "Time" boxes ask for, goes to the compare log file when one is set and to
// the view's compare log; passwords the program knows are masked first.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <QDateTime>

#include "app/core/log_file.h"

namespace qln {

class TMainState;
class TRunView;
class TSecretMask;

// How an error's log line begins; the view shows such lines as errors.
inline constexpr std::string_view kErrorLinePrefix = "Error: ";

class TCompareLog {
 public:
  TCompareLog(const TMainState& state, const TSecretMask& mask);
  // Uninstalls itself when it is the installed log-line procedure.
  ~TCompareLog();
  TCompareLog(const TCompareLog&) = delete;
  TCompareLog& operator=(const TCompareLog&) = delete;

  // The view that shows the lines (not owned); null: none.
  void SetView(TRunView* view) { view_ = view; }

  // Makes WriteLogLine the global log-line procedure.
  void Install();
  void Uninstall();

  // "dd/mm/yyyy " when "Date" is checked; then "hh:mm:ss " when "Time" is too,
  // else "hh:mm:ss.zzz " with "Time" alone; then the text. Into the log file
  // (information level) and the view.
  void WriteLogLine(std::string_view text);
  // The current date and time as "dd/mm/yyyy hh:mm:ss", a blank and the text,
  // as one line of the summary log.
  void AddToLogSum(std::string_view text);

  // "Save log to file:" applied: the log file is the state's, or none.
  void ApplySaveLogBox();

  TLogFile LogFileCmp;
  // The local time of each line; a test fixes it.
  std::function<QDateTime()> Clock = LocalNow;
  // The local time now, as a time with its offset from UTC: QDateTime's own
  // local time reads the time zone again for every call, which cost more than
  // the rest of a log line.
  static QDateTime LocalNow();

 private:
  // Appends the stamp WriteLogLine puts before a line's text.
  void AppendLineStamp(std::string& line, bool date, bool time) const;

  const TMainState& state_;
  const TSecretMask& mask_;
  TRunView* view_ = nullptr;  // not owned
  bool installed_ = false;
};

}  // namespace qln

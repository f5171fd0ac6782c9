/*
 * Composes log lines and appends them to a file. Add first filters by level and file name, then
 * takes the lock, opens the file and lets FormatLine join time stamp, tag and text. The file
 * closes when the local QFile goes out of scope, before the lock is released.
 */
#include "app/core/log_file.h"

#include <QFile>

namespace qln {

std::string_view LogLevelTag(TLogLevelShowType show, TLogLevelType level) {
  static constexpr std::array<std::array<std::string_view, 4>, 4> kTags{{
      {"", "", "", ""},
      {"(I)", "(W)", "(E)", "(D)"},
      {"(Info)", "(Warn)", "(Err.)", "(Dbg.)"},
      {"(Information)", "(Warning)    ", "(Error)      ", "(Debug)      "},
  }};
  const auto row = static_cast<std::size_t>(show);
  const auto col = static_cast<std::size_t>(level);
  // A value outside the table gives an empty tag instead of an out-of-range read.
  return row < kTags.size() && col < kTags[row].size() ? kTags[row][col] : std::string_view{};
}

std::string TLogFile::FormatLine(std::string_view S, TLogLevelType aLevel, const QDateTime& when) const {
  using enum TLogFileOptions;
  QString prefix;
  if (LogOptions.Contains(lfDate)) prefix += when.toString("dd.MM.yyyy");
  if (LogOptions.Contains(lfTime)) {
    if (!prefix.isEmpty()) prefix += QLatin1Char(' ');
    prefix += when.toString("hh:mm:ss");
  }
  // Follows the seconds without a blank, as in "14:05:09.042".
  if (LogOptions.Contains(lfMillisecond)) prefix += when.toString(".zzz");
  std::string line = prefix.toStdString();
  line += LogLevelTag(LogLevelShow, aLevel);
  if (!line.empty()) line += "  ";
  line += S;
  return line;
}

void TLogFile::Add(std::string_view S, TLogLevelType aLevel) {
  if (!LogLevel.Contains(aLevel) || FileName.isEmpty()) return;
  std::lock_guard lock(critical_section_);
  QFile file(FileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;  // the line is lost, silently
  // Read under the lock, so the clock is asked in the order the lines are written.
  const QDateTime when = LogOptions.Empty() ? QDateTime() : Clock();
  const std::string line = FormatLine(S, aLevel, when) + "\r\n";
  file.write(line.data(), static_cast<qint64>(line.size()));  // a failed write is ignored
}

}  // namespace qln

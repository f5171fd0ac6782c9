// A log file: one dated, level-tagged line per call, appended under a lock.
// The file is opened and closed for every line, so it can be read, moved or
// deleted while the program runs, and lines of several threads never mix.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

#include <QDateTime>
#include <QString>

#include "rtl/enum_set.h"

namespace qln {

enum class TLogFileOptions : std::uint8_t { lfDate = 0, lfTime = 1, lfMillisecond = 2 };
using TLogFileOptionsSet = EnumSet<TLogFileOptions, 3>;

enum class TLogLevelType : std::uint8_t { llInformation = 0, llWarning = 1, llError = 2, llDebug = 3 };
using TLogLevelSet = EnumSet<TLogLevelType, 4>;

enum class TLogLevelShowType : std::uint8_t { lloNone = 0, lloLetter = 1, lloShort = 2, lloNormal = 3 };

// The level tag written after the prefix, exactly as it appears in the file.
std::string_view LogLevelTag(TLogLevelShowType show, TLogLevelType level);

class TLogFile {
 public:
  TLogFile() = default;
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  QString FileName;  // nothing is written while it is empty
  TLogFileOptionsSet LogOptions{TLogFileOptions::lfDate, TLogFileOptions::lfTime};
  TLogLevelSet LogLevel{TLogLevelType::llInformation, TLogLevelType::llWarning, TLogLevelType::llError};
  TLogLevelShowType LogLevelShow = TLogLevelShowType::lloLetter;
  // The local time of each line; a test fixes it.
  std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

  // Appends "prefix + tag + two blanks + text" and CR LF, as UTF-8; the text alone
  // when there is neither prefix nor tag. A level outside LogLevel is not written.
  // Never fails: a file that cannot be opened or written loses the line.
  void Add(std::string_view S, TLogLevelType aLevel = TLogLevelType::llInformation);

  // Taken for every line; a caller that writes several related lines may hold it.
  std::recursive_mutex& CriticalSection() { return critical_section_; }

  // The line Add writes for the text at the given time, without the line break.
  std::string FormatLine(std::string_view S, TLogLevelType aLevel, const QDateTime& when) const;

 private:
  std::recursive_mutex critical_section_;
};

}  // namespace qln

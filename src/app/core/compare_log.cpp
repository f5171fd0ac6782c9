#include "app/core/compare_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "app/core/main_state.h"
#include "app/core/run_view.h"
#include "app/core/secret_mask.h"
#include "rtl/hooks.h"

namespace qln {

namespace {

// Two digits of a number below 100, as "%02d" writes them.
char* Put2(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10);
  at[1] = static_cast<char>('0' + value % 10);
  return at + 2;
}

// "dd/MM/yyyy " and then "hh:mm:ss " (after a date) or "hh:mm:ss.zzz ", as
// asked; written by hand, digit by digit: QDateTime::toString reads its format
// anew at every call, and even snprintf took most of a log line's cost in a
// large compare's full log (over 3,000 instructions a line).
std::string Stamp(const QDateTime& now, bool date, bool time) {
  char text[64];
  char* at = text;
  if (date) {
    int year = 0, month = 0, day = 0;
    now.date().getDate(&year, &month, &day);  // one conversion of the day number for all three
    at = Put2(Put2(at, day) + 1, month) + 1;
    text[2] = text[5] = '/';
    if (year >= 0 && year <= 9999) {
      at = Put2(Put2(at, year / 100), year % 100);
      *at++ = ' ';
    } else {
      at += std::snprintf(at, text + sizeof text - at, "%04d ", year);
    }
  }
  if (time) {
    const QTime t = now.time();
    char* const begin = at;
    at = Put2(Put2(Put2(at, t.hour()) + 1, t.minute()) + 1, t.second());
    begin[2] = begin[5] = ':';
    if (!date) {
      const int ms = t.msec();
      *at++ = '.';
      *at++ = static_cast<char>('0' + ms / 100);
      at = Put2(at, ms % 100);
    }
    *at++ = ' ';
  }
  return std::string(text, at);
}

}  // namespace

QDateTime TCompareLog::LocalNow() {
  using namespace std::chrono;
  const system_clock::time_point now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // A large compare writes many lines a second: the local time of the last
  // second is kept (per thread, the log is written from worker threads too).
  thread_local std::time_t last_seconds = -1;
  thread_local std::tm last_local{};
  if (seconds != last_seconds) {
    localtime_r(&seconds, &last_local);
    last_seconds = seconds;
  }
  const std::tm& local = last_local;
  return QDateTime(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                   QTime(local.tm_hour, local.tm_min, local.tm_sec, millis), Qt::OffsetFromUTC,
                   static_cast<int>(local.tm_gmtoff));
}

TCompareLog::TCompareLog(const TMainState& state, const TSecretMask& mask) : state_(state), mask_(mask) {}

TCompareLog::~TCompareLog() {
  Uninstall();
}

void TCompareLog::Install() {
  SetLogNextLineProc([this](std::string_view line) { WriteLogLine(line); });
  installed_ = true;
}

void TCompareLog::Uninstall() {
  if (!installed_) return;
  SetLogNextLineProc({});
  installed_ = false;
}

void TCompareLog::AppendLineStamp(std::string& line, bool date, bool time) const {
  if (!date && !time) return;
  // With the date the stamp has no milliseconds, so with the program's own
  // clock it is the same text for a whole second: a large compare's full log
  // writes thousands of lines a second, and making the time and its text
  // was half of each line's cost.
  const auto* clock = Clock.target<QDateTime (*)()>();
  if (date && clock != nullptr && *clock == &LocalNow) {
    thread_local std::time_t kept_second = -1;
    thread_local bool kept_time = false;
    thread_local std::string kept;
    const std::time_t second = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    if (second != kept_second || time != kept_time) {
      kept = Stamp(LocalNow(), date, time);
      kept_second = second;
      kept_time = time;
    }
    line += kept;
    return;
  }
  line += Stamp(Clock(), date, time);
}

void TCompareLog::WriteLogLine(std::string_view text) {
  const bool date = LoadShared(state_.LogDate), time = LoadShared(state_.LogTime);
  // One string for the line, made at its size: the full log writes a line for
  // every object of both models.
  constexpr std::size_t kLongestStamp = 24;  // "dd/mm/yyyy hh:mm:ss ", a five-digit year and room
  std::string line;
  line.reserve(kLongestStamp + text.size());
  AppendLineStamp(line, date, time);
  const std::size_t stamp = line.size();
  line += text;
  mask_.ApplyInPlace(line, stamp);
  LogFileCmp.Add(line, TLogLevelType::llInformation);
  if (view_ != nullptr)
    view_->AddLogLine(line, std::string_view(line).substr(stamp).starts_with(kErrorLinePrefix));
}

void TCompareLog::AddToLogSum(std::string_view text) {
  if (view_ == nullptr) return;
  view_->AddSummaryLine(Stamp(Clock(), true, true) + mask_.Apply(text));
}

void TCompareLog::ApplySaveLogBox() {
  LogFileCmp.FileName = QString::fromStdString(state_.LogFileNameCmp);
}

}  // namespace qln

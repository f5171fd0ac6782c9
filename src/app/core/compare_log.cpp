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

// "dd/MM/yyyy " and then "hh:mm:ss " (after a date) or "hh:mm:ss.zzz ", as
// asked; written by hand, since QDateTime::toString reads its format anew at
// every call, which cost a large compare's full log a tenth of its run.
std::string Stamp(const QDateTime& now, bool date, bool time) {
  char text[128];
  int length = 0;
  const auto add = [&](const char* format, auto... values) {
    length += std::snprintf(text + length, sizeof text - length, format, values...);
  };
  if (date) {
    const QDate d = now.date();
    add("%02d/%02d/%04d ", d.day(), d.month(), d.year());
  }
  if (time) {
    const QTime t = now.time();
    if (date)
      add("%02d:%02d:%02d ", t.hour(), t.minute(), t.second());
    else
      add("%02d:%02d:%02d.%03d ", t.hour(), t.minute(), t.second(), t.msec());
  }
  return std::string(text, length);
}

}  // namespace

QDateTime TCompareLog::LocalNow() {
  using namespace std::chrono;
  const system_clock::time_point now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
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

void TCompareLog::WriteLogLine(std::string_view text) {
  const bool date = LoadShared(state_.LogDate), time = LoadShared(state_.LogTime);
  const std::string masked = mask_.Apply(text);
  const std::string line = (date || time ? Stamp(Clock(), date, time) : std::string()) + masked;
  LogFileCmp.Add(line, TLogLevelType::llInformation);
  if (view_ != nullptr) view_->AddLogLine(line, masked.starts_with(kErrorLinePrefix));
}

void TCompareLog::AddToLogSum(std::string_view text) {
  if (view_ == nullptr) return;
  view_->AddSummaryLine(Stamp(Clock(), true, true) + mask_.Apply(text));
}

void TCompareLog::ApplySaveLogBox() {
  LogFileCmp.FileName = QString::fromStdString(state_.LogFileNameCmp);
}

}  // namespace qln

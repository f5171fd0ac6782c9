#include "app/core/compare_log.h"

#include <chrono>
#include <ctime>

#include "app/core/main_state.h"
#include "app/core/run_view.h"
#include "app/core/secret_mask.h"
#include "rtl/hooks.h"

namespace qln {

namespace {

constexpr std::string_view kErrorPrefix = "Error: ";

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
  QString prefix;
  const bool date = LoadShared(state_.LogDate), time = LoadShared(state_.LogTime);
  if (date || time) {
    const QDateTime now = Clock();
    if (date) prefix += now.toString("dd/MM/yyyy ");
    if (time) prefix += now.toString(date ? "hh:mm:ss " : "hh:mm:ss.zzz ");
  }
  const std::string masked = mask_.Apply(text);
  const std::string line = prefix.toStdString() + masked;
  LogFileCmp.Add(line, TLogLevelType::llInformation);
  if (view_ != nullptr) view_->AddLogLine(line, masked.starts_with(kErrorPrefix));
}

void TCompareLog::AddToLogSum(std::string_view text) {
  if (view_ == nullptr) return;
  view_->AddSummaryLine(Clock().toString("dd/MM/yyyy hh:mm:ss ").toStdString() + mask_.Apply(text));
}

void TCompareLog::ApplySaveLogBox() {
  LogFileCmp.FileName = QString::fromStdString(state_.LogFileNameCmp);
}

}  // namespace qln

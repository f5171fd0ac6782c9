#include "app/core/compare_log.h"

#include "app/core/main_state.h"
#include "app/core/run_view.h"
#include "app/core/secret_mask.h"
#include "rtl/hooks.h"

namespace qln {

namespace {

constexpr std::string_view kErrorPrefix = "Error: ";

}  // namespace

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

// What the services page showed, and a service manager for the task tests: it answers as a Firebird 3 server does,
// refuses any password but "masterkey", records what it was asked to run,
// writes the backup file a backup names, and can hold a run until the test
// releases it or make it fail after its lines. Every task made by Factory()
// shares one script.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "access/connection/data_set.h"
#include "access/drivers/fb_service.h"
#include "app/core/log_thread.h"
#include "app/core/service_commands.h"
#include "app/core/service_tasks.h"

namespace qln::test {

// What the services page showed.
class TRecordingServiceView : public TServiceView {
 public:
  void AddServiceLine(const std::string& line) override {
    if (OnLine) OnLine(line);  // on the task's thread, as the line arrives
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  }
  void SetStatusText(const std::string& text) override { Statuses.push_back(text); }
  void SetServiceActionsEnabled(bool enabled) override { Enabled.push_back(enabled); }

  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool Has(std::string_view text) const {
    for (const std::string& line : Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> Statuses;
  std::vector<bool> Enabled;
  std::function<void(const std::string& line)> OnLine;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

class TServiceScript {
 public:
  std::vector<std::string> Lines = {"gbak:line one", "gbak:line two"};
  std::string Failure;       // raised after the lines; empty: the run succeeds
  bool HoldRuns = false;     // a run waits for Release
  TManualResetEvent Release;
  std::string BackupBytes = "new backup";

  std::vector<FbServiceRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<FbServiceLogin> Logins() const {
    std::lock_guard lock(mutex_);
    return logins_;
  }
  void Record(const FbServiceRequest& r) {
    std::lock_guard lock(mutex_);
    requests_.push_back(r);
  }
  void Record(const FbServiceLogin& l) {
    std::lock_guard lock(mutex_);
    logins_.push_back(l);
  }

  TServiceFactory Factory();

 private:
  mutable std::mutex mutex_;
  std::vector<FbServiceRequest> requests_;
  std::vector<FbServiceLogin> logins_;
};

class TScriptedService final : public FbService {
 public:
  explicit TScriptedService(TServiceScript& script) : script_(&script) {}

  void Attach(const FbServiceLogin& login) override {
    script_->Record(login);
    if (login.Password != "masterkey")
      throw EDatabaseError(
          "Your user name and password are not defined. Ask your database administrator to set up a Firebird "
          "login.");
  }
  std::string ServerVersion() override { return "LI-V3.0.11.33637 Firebird 3.0"; }
  std::string ServerImplementation() override { return "Firebird/Linux/AMD/Intel/x64"; }
  void Run(const FbServiceRequest& request, const FbServiceLineHandler& onLine) override {
    script_->Record(request);
    if (script_->HoldRuns) script_->Release.WaitFor(30000);
    // A backup writes its file as it goes, whether it ends well or not.
    if (request.Action == FbServiceAction::Backup)
      std::ofstream(request.BackupFile, std::ios::binary) << script_->BackupBytes;
    for (const std::string& line : script_->Lines) onLine(line);
    if (!script_->Failure.empty()) throw EDatabaseError(script_->Failure);
  }
  void Detach() override {}

 private:
  TServiceScript* script_;  // not owned: the test's, outliving every task
};

inline TServiceFactory TServiceScript::Factory() {
  return [this] { return std::make_unique<TScriptedService>(*this); };
}

}  // namespace qln::test

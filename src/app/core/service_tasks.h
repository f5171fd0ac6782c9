// The InterBase/Firebird service tasks: one backup, restore or validation of
// one alias's database, each on a thread of its own with its own copy of the
// alias and its own service-manager attachment, so nothing of a task is shared
// with another. A task probes the server and the database, writes its options,
// runs the service and hands every line on as it arrives; the handler may be
// called from the task's thread and never makes it wait for the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QDateTime>
#include <QThread>

#include "app/core/db_info_data.h"
#include "app/core/service_options.h"
#include "core/vocabulary/types.h"

namespace qln {

class FbService;
struct FbServiceLogin;
struct FbServiceRequest;

// Makes the service-manager attachment of a task (a test scripts one).
using TServiceFactory = std::function<std::unique_ptr<FbService>()>;

class TSrvThread : public QThread {
  Q_OBJECT

 public:
  explicit TSrvThread(std::unique_ptr<FbService> service);
  ~TSrvThread() override;

  // The task's own copy of the alias.
  TDBInfoData dataDb;
  // The task's title: "Service: ", "Backup database: ", ...
  std::string SrvDBStr = "Service: ";
  // Set while the task runs when a step failed.
  bool ErrFlg = false;
  // Each line of the task, called on the task's thread.
  std::function<void(TSrvThread& thread, const std::string& text)> OnTextNotify;
  // The local time of the start and end lines; a test fixes it.
  std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

  // The alias's database string, as the lines name it.
  std::string Database() const { return dataDb.DatabaseName(); }
  // The line that tells how the task ended.
  std::string EndLine() const;

 protected:
  void run() override;  // Execute: probe, options, service, end lines

  // The option line; empty in the base.
  virtual std::string NotifyOptions() const { return {}; }
  // Runs the service; a failure raises EDatabaseError.
  virtual void RunService();

  void DoTextNotify(const std::string& msg);
  // The login of the alias for the server the database string names.
  FbServiceLogin Login() const;
  void HandOverLines(const FbServiceRequest& request);

  TQLNProtocol SrvProtocol = TQLNProtocol::ptLocal;
  std::string SrvName;     // host of the database string ("" for the local server)
  std::string DbFileName;  // the database path on the server
  std::unique_ptr<FbService> service_;  // owned; used on the task's thread only

 private:
  void ProbeServer();
  void ProbeDatabase();
};

class TBkpThread final : public TSrvThread {
  Q_OBJECT
 public:
  explicit TBkpThread(std::unique_ptr<FbService> service);
  std::uint32_t Options = TServiceSettings::kDefaultBackupOptions;
  bool Verbose = true;

  // Where the service writes before the backup is complete: beside BkpFile
  // when the server is this machine's, so a failed backup never touches the
  // last good one; BkpFile itself on a remote server, whose files are out of reach.
  std::string WorkFile() const;

 protected:
  std::string NotifyOptions() const override;
  void RunService() override;
};

class TRstThread final : public TSrvThread {
  Q_OBJECT
 public:
  explicit TRstThread(std::unique_ptr<FbService> service);
  int PageSize = 0;  // 0: the backup's own
  std::uint32_t Options = TServiceSettings::kDefaultRestoreOptions;
  bool Verbose = true;

 protected:
  std::string NotifyOptions() const override;
  void RunService() override;
};

class TVldThread final : public TSrvThread {
  Q_OBJECT
 public:
  explicit TVldThread(std::unique_ptr<FbService> service);
  std::uint32_t Options = TServiceSettings::kDefaultValidateOptions;

 protected:
  std::string NotifyOptions() const override;
  void RunService() override;
};

}  // namespace qln

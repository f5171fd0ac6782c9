/*
 * Runs one service task from its start line to its end line on the task's own thread. The server
 * probe comes first because it splits the database string into the host that the login uses and
 * the path that the service request names. The database probe, the option line and the service
 * follow while no error is flagged. Each task type fills in its own request and sends it through
 * one shared routine, and failures travel as exceptions up to the run loop, which turns them into
 * log lines and the error flag.
 */
#include "app/core/service_tasks.h"

#include <filesystem>
#include <system_error>

#include "access/connection/data_set.h"
#include "access/drivers/fb_service.h"
#include "access/drivers/fb_session.h"
#include "core/model/database_obj.h"

namespace qln {

namespace {

// The format has no AM/PM mark, so hours count from 00 to 23.
std::string TimeStamp(const std::function<QDateTime()>& clock) {
  return clock().toString("dd/MM/yyyy hh:mm:ss").toStdString();
}

}  // namespace

// ---- TSrvThread ---------------------------------------------------------------

TSrvThread::TSrvThread(std::unique_ptr<FbService> service) : service_(std::move(service)) {}

TSrvThread::~TSrvThread() {
  wait();  // a task's objects go only after its thread has ended
}

std::string TSrvThread::EndLine() const {
  const std::string quoted = "\"" + Database() + "\"";
  if (ErrFlg) return "-- " + SrvDBStr + quoted + " finished Abnormally!!!";
  return SrvDBStr + quoted + " finished Successfully.";
}

// The handler is optional; calling an empty std::function would throw.
void TSrvThread::DoTextNotify(const std::string& msg) {
  if (OnTextNotify) OnTextNotify(*this, msg);
}

FbServiceLogin TSrvThread::Login() const {
  return {SrvName, dataDb.UserName, dataDb.Password};
}

// ErrFlg gates the steps: a failed server probe skips everything up to the two end lines, which
// are written in either case.
void TSrvThread::run() {
  ErrFlg = false;
  DoTextNotify(TimeStamp(Clock) + "> " + SrvDBStr + Database() + " started.");
  ProbeServer();
  // A database that cannot be opened is only reported: a restore makes it.
  if (!ErrFlg) ProbeDatabase();
  if (!ErrFlg) DoTextNotify(NotifyOptions());
  if (!ErrFlg) {
    // An exception that left run would end the program, so a service failure becomes a line and
    // the flag that EndLine reads.
    try {
      RunService();
    } catch (const std::exception& e) {
      DoTextNotify(e.what());
      ErrFlg = true;
    }
  }
  DoTextNotify(EndLine());
  DoTextNotify(TimeStamp(Clock) + "> " + SrvDBStr + Database() + " finished.\r\n");
}

void TSrvThread::ProbeServer() {
  // Split before the try block, so the parts are set even if attaching fails.
  const TIBDatabaseName parts = SplitIBDatabaseName(Database());
  SrvProtocol = parts.Protocol;
  SrvName = parts.HostName;
  DbFileName = parts.FileName;
  try {
    service_->Attach(Login());
    // Both values are fetched before either is written, so a failure here logs just the error.
    const std::string version = service_->ServerVersion();
    const std::string implementation = service_->ServerImplementation();
    DoTextNotify("   Server version: " + version);
    DoTextNotify("   Server implementation: " + implementation);
    service_->Detach();
  } catch (const std::exception& e) {
    DoTextNotify(e.what());
    ErrFlg = true;
  }
}

// Connects with the full database string, host included, and leaves ErrFlg alone on failure.
void TSrvThread::ProbeDatabase() {
  try {
    FbAttachParams params;
    params.Database = Database();
    params.UserName = dataDb.UserName;
    params.Password = dataDb.Password;
    params.RoleName = dataDb.RoleName;
    std::unique_ptr<FbSession> session = FbSession::Attach(params);
    const FbDatabaseInfo info = session->DatabaseInfo();
    // The session ends before the service starts, so the probe's own connection is not open during
    // a restore; info is a copy and outlives it.
    session->CloseDiscarding();
    session.reset();
    DoTextNotify(std::string("   ForcedWites: ") + (info.ForcedWrites != 0 ? "On." : "Off.") +
                 " ODS: " + std::to_string(info.ODSMajorVersion) + "." + std::to_string(info.ODSMinorVersion) +
                 "." + " Sweep Interval: " + std::to_string(info.SweepInterval) + "." +
                 " SQL Dialect: " + std::to_string(info.DBSQLDialect) + ".");
  } catch (const std::exception& e) {
    DoTextNotify(e.what());
  }
}

void TSrvThread::RunService() {
  DoTextNotify("Empty service Thread!");
}

// Attaches anew because ProbeServer detached. An exception from the service passes through to run.
void TSrvThread::HandOverLines(const FbServiceRequest& request) {
  service_->Attach(Login());
  service_->Run(request, [this](const std::string& line) { DoTextNotify(line); });
  service_->Detach();
}

// ---- TBkpThread ---------------------------------------------------------------

TBkpThread::TBkpThread(std::unique_ptr<FbService> service) : TSrvThread(std::move(service)) {
  SrvDBStr = "Backup database: ";
}

std::string TBkpThread::NotifyOptions() const {
  return ServiceOptionLine(TServiceKind::skBackup, Options);
}

// With an empty HostName, "/b/a.fbk" becomes "/b/a.fbk.part"; with a host it stays as it is. An
// empty name stays empty rather than becoming a file called ".part".
std::string TBkpThread::WorkFile() const {
  const bool local = SplitIBDatabaseName(Database()).HostName.empty();
  if (!local || dataDb.BkpFile.empty()) return dataDb.BkpFile;
  return dataDb.BkpFile + ".part";
}

// Needs DbFileName from ProbeServer. A local backup goes to the work file and takes its final name
// once the service has succeeded.
void TBkpThread::RunService() {
  FbServiceRequest request;
  request.Action = FbServiceAction::Backup;
  request.Database = DbFileName;
  request.BackupFile = WorkFile();
  request.Options = ServiceOptionFlags(TServiceKind::skBackup, Options);
  request.Verbose = Verbose;
  // True just when WorkFile added the suffix; otherwise no file is removed or renamed here.
  const bool beside = request.BackupFile != dataDb.BkpFile;
  std::error_code ignored;
  // Clears what an interrupted earlier run may have left; a missing file is no error.
  if (beside) std::filesystem::remove(request.BackupFile, ignored);
  try {
    HandOverLines(request);
  } catch (...) {
    // Drops the partial file, then rethrows so that run reports the failure.
    if (beside) std::filesystem::remove(request.BackupFile, ignored);
    throw;
  }
  if (!beside) return;
  std::error_code error;
  // The suffix keeps both names in one folder, so this is a rename within it, and the previous
  // backup stays in place until this point.
  std::filesystem::rename(request.BackupFile, dataDb.BkpFile, error);
  // If the rename fails, the new file is discarded and the exception marks the task as failed,
  // although the service itself succeeded.
  if (error) {
    std::filesystem::remove(request.BackupFile, ignored);
    throw EDatabaseError("Cannot replace the backup file \"" + dataDb.BkpFile + "\": " + error.message());
  }
}

// ---- TRstThread ---------------------------------------------------------------

TRstThread::TRstThread(std::unique_ptr<FbService> service) : TSrvThread(std::move(service)) {
  SrvDBStr = "Restore database: ";
}

std::string TRstThread::NotifyOptions() const {
  return ServiceOptionLine(TServiceKind::skRestore, Options);
}

void TRstThread::RunService() {
  FbServiceRequest request;
  request.Action = FbServiceAction::Restore;
  // The path without the host, as the attachment already selects the server.
  request.Database = DbFileName;
  request.BackupFile = dataDb.RstFile;
  request.Options = ServiceOptionFlags(TServiceKind::skRestore, Options);
  request.Verbose = Verbose;
  request.PageSize = PageSize;
  HandOverLines(request);
}

// ---- TVldThread ---------------------------------------------------------------

TVldThread::TVldThread(std::unique_ptr<FbService> service) : TSrvThread(std::move(service)) {
  SrvDBStr = "Validate database: ";
}

std::string TVldThread::NotifyOptions() const {
  return ServiceOptionLine(TServiceKind::skValidate, Options);
}

// A validation is a Repair action whose flags choose the checks; it involves no backup file.
void TVldThread::RunService() {
  FbServiceRequest request;
  request.Action = FbServiceAction::Repair;
  request.Database = DbFileName;
  request.Options = ServiceOptionFlags(TServiceKind::skValidate, Options);
  HandOverLines(request);
}

}  // namespace qln

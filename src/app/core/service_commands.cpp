/*
 * Runs backup, restore and validation of Interbase/Firebird databases, each on a thread of its
 * own. The three tasks share one path and differ only in a table of texts and functions: a command
 * picks the checked aliases or the given one, StartTask checks the alias, asks for a missing
 * login, lists the task and starts its thread. When the thread finishes, a queued call to
 * ServiceThreadTerminate takes the task off the list and reports its end. The list of running
 * tasks is guarded by srvSection and decides both which files are taken and whether the program
 * may close.
 */
#include "app/core/service_commands.h"

#include "access/drivers/fb_service.h"
#include "app/core/alias_tree.h"
#include "app/core/compare_log.h"
#include "app/core/prompter.h"
#include "app/core/secret_mask.h"

namespace qln {

namespace {

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

}  // namespace

// What differs between the three tasks: their texts, the thread they run on
// and what of the alias they hold while they run.
struct TServiceCommands::TTaskKind {
  std::string_view Word;         // "Backup"
  std::string_view ErrorPrefix;  // "-- Backup error: "
  // Makes the thread without starting it. The lambdas given here capture nothing, so they convert
  // to plain function pointers.
  std::unique_ptr<TSrvThread> (*MakeThread)(std::unique_ptr<FbService> service, const TServiceSettings& settings);
  // The alias's file the task reads or writes; empty for validation.
  std::string TDBInfoData::*File;
  std::string (*StartStatus)(const TDBInfoData& data);
  std::string (*StartSummary)(const TDBInfoData& data);
  // The status after the task; empty: none.
  std::string (*EndStatus)(const TDBInfoData& data, bool failed);
};

// The kinds are static because a running task keeps a pointer to its kind, which is read again for
// refusals and when the task ends.
static const auto kBackup = TServiceCommands::TTaskKind{
    "Backup",
    "-- Backup error: ",
    [](std::unique_ptr<FbService> service, const TServiceSettings& s) -> std::unique_ptr<TSrvThread> {
      auto t = std::make_unique<TBkpThread>(std::move(service));
      t->Options = s.CurBackupOptions;
      t->Verbose = s.Verbose;
      return t;
    },
    &TDBInfoData::BkpFile,
    [](const TDBInfoData& d) { return "Backup to file: " + d.BkpFile + " (DB: " + d.DatabaseName() + ") started..."; },
    [](const TDBInfoData& d) {
      return "Backup database: " + Quoted(d.DatabaseName()) + " to " + Quoted(d.BkpFile) + " started...";
    },
    [](const TDBInfoData& d, bool) { return "Backup to file: " + d.BkpFile + " (DB: " + d.DatabaseName() + ") finished."; },
};

static const auto kRestore = TServiceCommands::TTaskKind{
    "Restore",
    "-- Restore error: ",
    [](std::unique_ptr<FbService> service, const TServiceSettings& s) -> std::unique_ptr<TSrvThread> {
      auto t = std::make_unique<TRstThread>(std::move(service));
      t->Options = s.CurRestoreOptions;
      t->Verbose = s.Verbose;
      t->PageSize = s.RestorePageSize;
      return t;
    },
    &TDBInfoData::RstFile,
    [](const TDBInfoData& d) { return "Restore from file: " + d.RstFile + " (DB: " + d.DatabaseName() + ") started."; },
    [](const TDBInfoData& d) {
      return "Restore database: " + Quoted(d.DatabaseName()) + " from " + Quoted(d.RstFile) + " started...";
    },
    [](const TDBInfoData& d, bool failed) {
      // After a failure the empty text makes ServiceThreadTerminate leave the status bar alone;
      // the summary log still gets the thread's end line.
      return failed ? std::string() : "Restore from file: " + d.RstFile + " (DB: " + d.DatabaseName() + ") finished.";
    },
};

// Validation names no file, so it reserves only the database itself.
static const auto kValidate = TServiceCommands::TTaskKind{
    "Validate",
    "-- Validation error: ",
    [](std::unique_ptr<FbService> service, const TServiceSettings& s) -> std::unique_ptr<TSrvThread> {
      auto t = std::make_unique<TVldThread>(std::move(service));
      t->Options = s.CurValidateOptions;
      return t;
    },
    nullptr,
    [](const TDBInfoData& d) { return "Validate for database: " + d.DatabaseName() + " started."; },
    [](const TDBInfoData& d) { return "Validate database: " + Quoted(d.DatabaseName()) + "  started..."; },
    [](const TDBInfoData& d, bool failed) {
      return failed ? std::string() : "Validate (DB: " + d.DatabaseName() + ") finished.";
    },
};

TServiceCommands::TServiceCommands(const TShellContext& context, TServiceView& view, TServiceSettings& settings,
                                   std::set<const TAliasNode*>& checkedAliases, TServiceFactory makeService)
    : context_(context),
      view_(view),
      settings_(settings),
      checked_(checkedAliases),
      make_service_(makeService ? std::move(makeService) : [] { return std::make_unique<FbService>(); }) {}

// The threads call back into this object through OnTextNotify, so each one is waited for before
// the members go. The list is swapped out under the lock and the waiting is done outside it. The
// thread objects are freed only after that, as a QThread must not be destroyed while it runs.
TServiceCommands::~TServiceCommands() {
  std::vector<TRunningTask> running;
  {
    std::lock_guard lock(srvSection);
    running.swap(srvThreads);
  }
  for (TRunningTask& task : running) task.Thread->wait();
}

void TServiceCommands::CmdDatabaseBackup(const TDBInfoData* comboAlias) {
  Command(kBackup, comboAlias);
}
void TServiceCommands::CmdDatabaseRestore(const TDBInfoData* comboAlias) {
  Command(kRestore, comboAlias);
}
void TServiceCommands::CmdDatabaseValidate(const TDBInfoData* comboAlias) {
  Command(kValidate, comboAlias);
}
void TServiceCommands::BatchBackup() {
  Batch(kBackup);
}
void TServiceCommands::BatchRestore() {
  Batch(kRestore);
}
void TServiceCommands::BatchValidate() {
  Batch(kValidate);
}
bool TServiceCommands::DatabaseBackup(const TDBInfoData* data) {
  return StartTask(kBackup, data);
}
bool TServiceCommands::DatabaseRestore(const TDBInfoData* data) {
  return StartTask(kRestore, data);
}
bool TServiceCommands::DatabaseValidate(const TDBInfoData* data) {
  return StartTask(kValidate, data);
}

// Checked aliases take precedence: comboAlias is used only when none is checked.
void TServiceCommands::Command(const TTaskKind& kind, const TDBInfoData* comboAlias) {
  if (!checked_.empty())
    Batch(kind);
  else
    StartTask(kind, comboAlias);
}

void TServiceCommands::Batch(const TTaskKind& kind) {
  context_.Log.AddToLogSum("## Batch " + std::string(kind.Word) + " started.");
  // Every checked alias gets its own task at once; none waits for another.
  for (TAliasNode* node : context_.Aliases.PreOrder()) {
    if (!checked_.contains(node)) continue;
    StartTask(kind, &node->Data);
    // The alias is unchecked even when StartTask refused it, so it has to be checked again for
    // another try. Erasing is harmless to the loop, which walks the alias tree and not the checked
    // set.
    checked_.erase(node);
  }
  context_.Log.AddToLogSum("## Batch " + std::string(kind.Word) + " finished.");
}

// Answers true only when a thread was started. Each refusal returns before the task is listed, so
// there is nothing to undo.
bool TServiceCommands::StartTask(const TTaskKind& kind, const TDBInfoData* data) {
  if (data == nullptr) return false;
  if (data->DatabaseType() != TDatabaseType::dbInterBase) {
    view_.AddServiceLine(std::string(kind.Word) + " implemented only for Interbase/Firebird databases.");
    return false;
  }
  TRunningTask task;
  task.Kind = &kind;
  task.Uses.push_back(data->DatabaseName());
  // An empty file name is not reserved, else two aliases without a file would block each other.
  // While a backup of A to "f.fbk" holds {A, f.fbk}, a restore of B from "f.fbk" wants {B, f.fbk}
  // and is refused over the shared file.
  if (kind.File != nullptr && !(data->*kind.File).empty()) task.Uses.push_back(data->*kind.File);
  {
    // A database or backup file in use by a running task is refused: a restore
    // over a database a backup still reads, or two tasks writing one file,
    // would corrupt what the user keeps.
    std::lock_guard lock(srvSection);
    for (const TRunningTask& running : srvThreads)
      for (const std::string& used : running.Uses)
        for (const std::string& wanted : task.Uses)
          if (used == wanted) {
            const std::string line = std::string(kind.ErrorPrefix) + Quoted(wanted) +
                                     " is in use by a running service task (" +
                                     std::string(running.Kind->Word) + ").";
            view_.AddServiceLine(line);
            context_.Log.AddToLogSum(line);
            return false;
          }
  }

  // The login fills this local alias, so what the user types serves this task and is not written
  // to the caller's data.
  TDBInfoData alias;
  alias.Assign(data);
  if (alias.UserName.empty() || alias.Password.empty()) {
    // Asked here, on the main thread, before the task starts: a task's thread
    // never waits for the user. A cancelled login goes on with what the alias
    // has, and the server says what is missing.
    DatabaseLoginDialog(alias.DatabaseName(), alias.UserName, alias.Password, alias.RoleName);
  }
  // The password must be known to the mask before the thread runs, since ServiceTextNotify masks
  // the task's lines with it.
  context_.Secrets.Add(alias.Password);

  try {
    task.Thread = kind.MakeThread(make_service_(), settings_);
  } catch (const std::exception& e) {
    const std::string line = std::string(kind.ErrorPrefix) + e.what();
    view_.AddServiceLine(line);
    context_.Log.AddToLogSum(line);
    return false;
  }
  // Taken before the task is moved into the list. The move hands over ownership but leaves the
  // thread object where it is, so the pointer stays valid and later identifies the task.
  TSrvThread* thread = task.Thread.get();
  thread->dataDb.Assign(&alias);
  thread->Clock = context_.Log.Clock;
  // Copied into the handler, so a log file name changed in the settings affects only tasks started
  // afterwards.
  const std::string log_file = settings_.LogFileNameSrv;
  thread->OnTextNotify = [this, log_file](TSrvThread&, const std::string& text) { ServiceTextNotify(log_file, text); };
  // Queued, so the handler runs in the thread of this object and not in the one that is ending,
  // which could not wait for itself or free itself.
  connect(thread, &QThread::finished, this, [this, thread] { ServiceThreadTerminate(thread); },
          Qt::QueuedConnection);
  {
    std::lock_guard lock(srvSection);
    srvThreads.push_back(std::move(task));
  }
  view_.SetStatusText(kind.StartStatus(alias));
  context_.Log.AddToLogSum(kind.StartSummary(alias));
  view_.SetServiceActionsEnabled(false);
  // Started last: the alias, the handlers and the list entry must be in place before the thread
  // can write a line or finish.
  thread->start();
  return true;
}

void TServiceCommands::ServiceTextNotify(const std::string& logFileName, const std::string& text) {
  const std::string line = context_.Secrets.Apply(text);
  view_.AddServiceLine(line);
  if (logFileName.empty()) return;
  // All tasks share one log file object but may have different file names, so the name is set
  // again for each line, under the same lock as the write.
  std::lock_guard lock(log_file_srv_.CriticalSection());
  log_file_srv_.FileName = QString::fromStdString(logFileName);
  log_file_srv_.Add(line);
}

// Moving the task out of the list makes this function the owner: the thread object is freed when
// it returns, and the files in Uses are free for other tasks from the erase on.
void TServiceCommands::ServiceThreadTerminate(TSrvThread* thread) {
  TRunningTask ended;
  {
    std::lock_guard lock(srvSection);
    for (auto it = srvThreads.begin(); it != srvThreads.end(); ++it)
      if (it->Thread.get() == thread) {
        ended = std::move(*it);
        srvThreads.erase(it);
        break;
      }
  }
  if (!ended.Thread) return;  // already gone with the commands
  // The finished signal is emitted shortly before the thread has really ended, so this wait comes
  // before its results are read and the object is freed.
  ended.Thread->wait();
  const TDBInfoData& data = ended.Thread->dataDb;
  const std::string status = ended.Kind->EndStatus(data, ended.Thread->ErrFlg);
  if (!status.empty()) view_.SetStatusText(status);
  context_.Log.AddToLogSum(ended.Thread->EndLine());
  view_.SetServiceActionsEnabled(true);
}

// A task counts as running until ServiceThreadTerminate has removed it. Without a prompter the
// answer is still false, only unexplained.
bool TServiceCommands::CanClose() {
  if (RunningTasks() == 0) return true;
  if (TPrompter* prompter = InstalledPrompter()) prompter->ShowMessage("Service thread(s) active! Wait for finish...");
  return false;
}

std::size_t TServiceCommands::RunningTasks() const {
  std::lock_guard lock(srvSection);
  return srvThreads.size();
}

}  // namespace qln

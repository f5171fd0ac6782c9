// The commands of the services page: backup, restore and validation of the
// chosen alias, or of every checked alias at once ("batch", one task each,
// none waiting for another). The running tasks are kept in srvThreads under
// srvSection; a task whose database or file a running task uses is refused, so
// a restore never starts over a database that a backup still reads. Each
// task's end handler runs on the main thread through a queued signal.
//
// The window confirms the options in its dialog (into the settings' current
// options) and then calls CmdDatabaseBackup, CmdDatabaseRestore or
// CmdDatabaseValidate with the alias of the page's alias combo.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "app/core/log_file.h"
#include "app/core/service_options.h"
#include "app/core/service_tasks.h"
#include "app/core/shell_context.h"

namespace qln {

class TAliasNode;

// What the services page shows.
class TServiceView {
 public:
  virtual ~TServiceView() = default;
  // One line of the services log; called from any thread (the log view
  // buffers it under its own lock).
  virtual void AddServiceLine(const std::string& line) = 0;
  // Main thread: the status bar's second panel.
  virtual void SetStatusText(const std::string& /*text*/) {}
  // Main thread: the three service actions, the "Database:" label and the alias combo.
  virtual void SetServiceActionsEnabled(bool /*enabled*/) {}
};

class TServiceCommands : public QObject {
  Q_OBJECT

 public:
  // checkedAliases: the alias tree's check boxes (TCompareCommands::CheckedAliases).
  TServiceCommands(const TShellContext& context, TServiceView& view, TServiceSettings& settings,
                   std::set<const TAliasNode*>& checkedAliases, TServiceFactory makeService = {});
  // Waits for the tasks still running.
  ~TServiceCommands() override;

  // ---- Commands: every checked alias (batch), else the given alias (the
  // page's combo; null: nothing).
  void CmdDatabaseBackup(const TDBInfoData* comboAlias);
  void CmdDatabaseRestore(const TDBInfoData* comboAlias);
  void CmdDatabaseValidate(const TDBInfoData* comboAlias);

  void BatchBackup();
  void BatchRestore();
  void BatchValidate();

  // One task for the alias (copied). False when no task was started.
  bool DatabaseBackup(const TDBInfoData* data);
  bool DatabaseRestore(const TDBInfoData* data);
  bool DatabaseValidate(const TDBInfoData* data);

  // The window may close: no task runs. Otherwise the user is told so.
  bool CanClose();
  std::size_t RunningTasks() const;

  // What differs between the three tasks (defined with the commands).
  struct TTaskKind;

 private:
  bool StartTask(const TTaskKind& kind, const TDBInfoData* data);
  void Batch(const TTaskKind& kind);
  void Command(const TTaskKind& kind, const TDBInfoData* comboAlias);
  // On the task's thread: one line to the services log and, while "Save log
  // to file:" is on, to the services log file.
  void ServiceTextNotify(const std::string& logFileName, const std::string& text);
  // Main thread, after the task's thread has ended.
  void ServiceThreadTerminate(TSrvThread* thread);

  TShellContext context_;
  TServiceView& view_;
  TServiceSettings& settings_;
  std::set<const TAliasNode*>& checked_;
  TServiceFactory make_service_;

  // A running task with what it holds: its database and its file.
  struct TRunningTask {
    std::unique_ptr<TSrvThread> Thread;
    const TTaskKind* Kind = nullptr;
    std::vector<std::string> Uses;
  };
  mutable std::mutex srvSection;
  std::vector<TRunningTask> srvThreads;  // guarded by srvSection
  TLogFile log_file_srv_;                // its FileName only under its CriticalSection
};

}  // namespace qln

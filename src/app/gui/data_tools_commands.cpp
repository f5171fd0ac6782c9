/*
 * Puts four actions into the window's Tools menu and turns each click into work for the database
 * tools. Every handler refuses to begin while a run goes; SyncData starts a run at once,
 * SyncTables opens a dialog that is handed the tools, and the other two read a dialog's choices
 * first and then start a run. All share the one TDataTools and the one TDataMod owned here, so the
 * window's RunStarted and RunEnded signals switch the four actions off and on together.
 */
#include "app/gui/data_tools_commands.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>

#include "app/core/data_tools.h"
#include "app/core/db_info_data.h"
#include "app/core/quillon_shell.h"
#include "app/core/tool_data_mod.h"
#include "app/gui/data_tool_dialogs.h"
#include "app/gui/main_window.h"
#include "app/gui/thread_log_views.h"

namespace qln {

namespace {

// The run outlives the dialog it was chosen in: it takes its own copy of the alias.
std::shared_ptr<TDBInfoData> CopyOf(const TDBInfoData* data) {
  // Null stays null: with no alias picked, or a folder, the tool is handed a null pointer.
  if (data == nullptr) return nullptr;
  auto copy = std::make_shared<TDBInfoData>();
  copy->Assign(data);
  return copy;
}

}  // namespace

// data_mod_ comes before tools_ because the tools are built on it; members go in reverse order, so
// the tools are destroyed first.
TDataToolsCommands::TDataToolsCommands(TIBDBForm& form, TQuillonShell& shell)
    : QObject(&form),
      form_(form),
      shell_(shell),
      data_mod_(std::make_unique<TDataMod>()),
      tools_(std::make_unique<TDataTools>(shell.Context, *data_mod_, *shell.Commands)) {
  setObjectName("DataToolsCommands");
  const auto make = [this](const char* name, const QString& caption, void (TDataToolsCommands::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  CmdSyncData = make("CmdSyncData", "Sync data...", &TDataToolsCommands::SyncData);
  CmdSyncTables = make("CmdSyncTables", "Sync tables...", &TDataToolsCommands::SyncTables);
  CmdGenUpdate = make("CmdGenUpdate", "Update generator values (IB/FB)...", &TDataToolsCommands::GenUpdate);
  CmdDropCtr = make("CmdDropCtr", "Drop constraints...", &TDataToolsCommands::DropConstraints);
  form_.ToolsMenu->insertActions(form_.CmdDBCreateScript, {CmdSyncData, CmdSyncTables, CmdGenUpdate});
  form_.ToolsMenu->insertAction(form_.CmdDropObjects, CmdDropCtr);
  // The tools use the tool databases on the run thread: none starts while a run goes.
  const auto enable = [this](bool enabled) {
    for (QAction* action : {CmdSyncData, CmdSyncTables, CmdGenUpdate, CmdDropCtr}) action->setEnabled(enabled);
  };
  connect(&form_, &TIBDBForm::RunStarted, this, [enable] { enable(false); });
  connect(&form_, &TIBDBForm::RunEnded, this, [enable] { enable(true); });
}

// Defined here because the header only declares TDataMod and TDataTools, and unique_ptr needs the
// full types to delete them.
TDataToolsCommands::~TDataToolsCommands() = default;

void TDataToolsCommands::ShowCompareLog() {
  form_.PageControlMain->setCurrentIndex(0);
  form_.PageControlCompare->setCurrentIndex(0);
}

void TDataToolsCommands::SyncData() {
  if (form_.Running()) return;
  ShowCompareLog();
  // The plain pointer stays valid during the run: the window's destructor waits for the run before
  // its child objects, this one among them, are deleted.
  TDataTools* tools = tools_.get();
  form_.StartRun([tools] { return tools->CmdSyncData(); });
}

void TDataToolsCommands::SyncTables() {
  if (form_.Running()) return;
  TSyncTablDlg dialog(form_, shell_, *tools_, *data_mod_);
  dialog.exec();
}

void TDataToolsCommands::GenUpdate() {
  if (form_.Running()) return;
  TGenMaskDlg dialog(form_, shell_);
  if (dialog.exec() != QDialog::Accepted) return;
  // All choices are read here on the main thread, since the run thread must not touch the dialog's
  // widgets and the dialog is gone once this method returns.
  const std::shared_ptr<TDBInfoData> alias = CopyOf(PickedAlias(*dialog.EditDb));
  const std::string mask = dialog.EditGenMask->currentText().toStdString();
  const bool update = dialog.rbUpdate->isChecked();
  ShowCompareLog();
  TDataTools* tools = tools_.get();
  form_.StartRun([tools, alias, mask, update] { return tools->GenUpdate(alias.get(), mask, update); });
}

void TDataToolsCommands::DropConstraints() {
  if (form_.Running()) return;
  TSelCtrDlg dialog(form_, shell_);
  if (dialog.exec() != QDialog::Accepted) return;
  const std::shared_ptr<TDBInfoData> alias = CopyOf(PickedAlias(*dialog.EditDb));
  const TDropKinds kinds = dialog.Kinds();
  ShowCompareLog();
  TDataTools* tools = tools_.get();
  form_.StartRun([tools, alias, kinds] {
    tools->DropConstraints(alias.get(), kinds);
    // The call's outcome is not passed on, so this run reports success whenever it returns.
    return true;
  });
}

}  // namespace qln

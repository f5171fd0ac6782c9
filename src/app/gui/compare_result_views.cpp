/*
 * Builds the "DB-Tree" page, adds the statement panel to the script page and connects the commands
 * that act on both. Comparisons, extraction and single statements are handed to the form's
 * StartRun, whose RunStarted and RunEnded signals switch the commands off and on. LoadScript works
 * directly instead: it points the shared connection and engine at the chosen alias, reads the file
 * and fills the panel. The panel and the run closures hold raw pointers to executors and
 * statements, so Clear must come before those are freed.
 */
#include "app/gui/compare_result_views.h"

#include <exception>

#include <QAction>
#include <QFileDialog>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/core/app_paths.h"
#include "app/core/compare_commands.h"
#include "app/core/db_info_data.h"
#include "app/core/qln_data_mod.h"
#include "app/core/qt_text.h"
#include "app/core/settings_store.h"
#include "app/core/quillon_shell.h"
#include "app/gui/diff_grid.h"
#include "app/gui/alias_picker.h"
#include "app/gui/main_window.h"
#include "app/gui/show_err_form.h"
#include "app/gui/object_tree.h"
#include "app/gui/update_script_panel.h"
#include "core/script/sql_exec.h"
#include "core/script/statement.h"
#include "rtl/hooks.h"

namespace qln {

namespace {

// The stored folder is read and written under this one section and key; a change here would lose
// the folder users chose last.
constexpr char kSeparateSection[] = "ExtractMetadataSeparate";
constexpr char kSeparateKey[] = "SaveDirectory";

}  // namespace

// As a child of the form this object is deleted with it. The form must already have its pages,
// script memo, Tools menu and window settings, since they are looked up or used here without a
// null check.
TCompareResultViews::TCompareResultViews(TIBDBForm& form, TQuillonShell& shell)
    : QObject(&form), form_(form), shell_(shell) {
  setObjectName("CompareResultViews");

  // "DB-Tree": the object tree on the left, the grid under its strip on the right.
  auto* page = form.findChild<QWidget*>("TabSheetDBTree");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* bar = new QToolBar(page);
  bar->setObjectName("ToolBarDBTree");
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(bar);
  auto* splitter = new QSplitter(Qt::Horizontal, page);
  splitter->setObjectName("SplitterDBTree");
  DBTree = new TVTDataTree(splitter);
  auto* right = new QWidget(splitter);
  auto* right_layout = new QVBoxLayout(right);
  right_layout->setContentsMargins(0, 0, 0, 0);
  right_layout->setSpacing(0);
  auto* strip = new QHBoxLayout;
  for (const char* side : {"   Master", "   Target"}) {
    auto* label = new QLabel(side, right);
    label->setStyleSheet("font-weight: bold;");
    strip->addWidget(label, 1);
  }
  right_layout->addLayout(strip);
  DiffGrid1 = new TDiffGrid(right);
  right_layout->addWidget(DiffGrid1, 1);
  // Both widgets already joined the splitter through their parent; adding them again moves each to
  // the end, which fixes the order as tree 0, right side 1. The stretch factor below relies on
  // that index.
  splitter->addWidget(DBTree);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter, 1);
  DBTree->SetDiffGrid(DiffGrid1);
  CmdDBTreeExpand = new QAction("DB-Tree: Expand all", this);
  CmdDBTreeExpand->setObjectName("CmdDBTreeExpand");
  connect(CmdDBTreeExpand, &QAction::triggered, DBTree, &TVTDataTree::ExpandAll);
  CmdDBTreeCollapse = new QAction("DB-Tree: Collapse all", this);
  CmdDBTreeCollapse->setObjectName("CmdDBTreeCollapse");
  connect(CmdDBTreeCollapse, &QAction::triggered, DBTree, &TVTDataTree::CollapseAll);
  bar->addAction(DBTree->ShowDiffAction());
  bar->addAction(CmdDBTreeExpand);
  bar->addAction(CmdDBTreeCollapse);

  // "Update script": the panel takes the script memo beside its trees.
  auto* script_page = form.findChild<QWidget*>("TabSheetUpdateScript");
  UpdatePanel = new TUpdateScriptPanel(form.UpdMemo, form.findChild<QLabel*>("LabelLine"), script_page);
  // The cast is unchecked: the script page must already have a box layout.
  static_cast<QBoxLayout*>(script_page->layout())->addWidget(UpdatePanel, 1);
  // The view chosen last comes back at start and is kept in the settings.
  UpdatePanel->SetMode(form.WindowSettings().UpdateTreeMode);
  // Connected after SetMode above, so restoring the stored mode does not write it back.
  connect(UpdatePanel, &TUpdateScriptPanel::ModeChanged, this,
          [&form](int mode) { form.WindowSettings().UpdateTreeMode = mode; });
  connect(UpdatePanel->CmdExecuteStatement, &QAction::triggered, this, [this] { ExecuteStatement(); });
  CmdUpdScriptSave = new QAction("Save update script", this);
  CmdUpdScriptSave->setObjectName("CmdUpdScriptSave");
  CmdUpdScriptSave->setEnabled(false);
  connect(CmdUpdScriptSave, &QAction::triggered, this, [this] { SaveUpdateScript(); });
  // What changed in memory can be saved again.
  connect(UpdatePanel, &TUpdateScriptPanel::ScriptChanged, CmdUpdScriptSave, [this] {
    CmdUpdScriptSave->setEnabled(UpdatePanel->Exec() != nullptr);
  });
  CmdUpdScriptLoad = new QAction("Load script from file...", this);
  CmdUpdScriptLoad->setObjectName("CmdUpdScriptLoad");
  connect(CmdUpdScriptLoad, &QAction::triggered, this, [this] {
    // The dialog is passed as a callback so that LoadScript can check the alias and its executor
    // before the user is asked for a file.
    LoadScript([this] {
      return QFileDialog::getOpenFileName(
          &form_, CmdUpdScriptLoad->text(), QString(),
          "SQL-fiels (*.SQL *.sql);;DDL-files (*.DDL *.ddl);;All files (*)");
    });
  });
  if (auto* script_bar = UpdatePanel->findChild<QToolBar*>("ToolBarUpdateScript")) {
    // Both actions go in before the same old first action, giving Load, Save, then the rest. On an
    // empty bar `first` is null and insertAction appends, which keeps that order.
    QAction* first = script_bar->actions().value(0);
    script_bar->insertAction(first, CmdUpdScriptLoad);
    script_bar->insertAction(first, CmdUpdScriptSave);
  }

  CmdCompareUpdate = new QAction("Compare & Update (batch mode)", this);
  CmdCompareUpdate->setObjectName("CmdCompareUpdate");
  connect(CmdCompareUpdate, &QAction::triggered, this, [this] {
    form_.SaveSettings();
    // The closure carries the bare pointer, so the shell must keep this Commands object until the
    // run has ended.
    TCompareCommands* commands = shell_.Commands.get();
    form_.StartRun([commands] { return commands->CmdCompareUpdate(); });
  });
  CmdExtractDbSeparate = new QAction("Extract metadata in separate files...", this);
  CmdExtractDbSeparate->setObjectName("CmdExtractDbSeparate");
  connect(CmdExtractDbSeparate, &QAction::triggered, this, [this] {
    SettingsStore& settings = shell_.Settings;
    // Until a folder has been stored, the dialog opens in the program's folder.
    const QString stored = ToQString(settings.ReadString(kSeparateSection, kSeparateKey, ProgramFolder().toStdString()));
    const QString folder = QFileDialog::getExistingDirectory(&form_, "Extract Metadata in separate files", stored);
    if (folder.isEmpty()) return;
    settings.WriteString(kSeparateSection, kSeparateKey, folder.toStdString());
    ExtractSeparate(folder);
  });
  form.ToolsMenu->addAction(CmdExtractDbSeparate);
  form.ToolsMenu->addAction(CmdCompareUpdate);
  form.ToolsMenu->addAction(UpdatePanel->CmdExecuteStatement);
  // Nothing that starts a run may start while one goes.
  connect(&form, &TIBDBForm::RunStarted, this, [this] {
    CmdCompareUpdate->setEnabled(false);
    CmdExtractDbSeparate->setEnabled(false);
    UpdatePanel->SetRunning(true);
    UpdatePanel->CmdExecuteStatement->setEnabled(false);
  });
  connect(&form, &TIBDBForm::RunEnded, this, [this] {
    CmdCompareUpdate->setEnabled(true);
    CmdExtractDbSeparate->setEnabled(true);
    UpdatePanel->SetRunning(false);
    // Worked out afresh and not simply switched on, because the command needs a focused statement
    // and the focus may have moved during the run.
    UpdatePanel->CmdExecuteStatement->setEnabled(UpdatePanel->FocusedStatement() != nullptr);
  });
}

bool TCompareResultViews::SaveUpdateScript() {
  const std::string& file = shell_.State.UpdateScript;
  if (file.empty()) {
    DefaultShowMessage("Update-script: File name is empty...");
    return false;
  }
  // The null test comes first, so the command is not called without an executor. A failed save
  // returns before the action is disabled, which leaves it ready for another try.
  if (UpdatePanel->Exec() == nullptr || !shell_.Commands->SaveUpdateScript(file)) return false;
  CmdUpdScriptSave->setEnabled(false);
  return true;
}

void TCompareResultViews::ExtractSeparate(const QString& folder) {
  TCompareCommands* commands = shell_.Commands.get();
  // The closure owns a copy of the path, as the caller's `folder` need not live as long as the
  // run.
  const std::string dir = folder.toStdString();
  form_.StartRun([commands, dir] { return commands->CmdExtractDbSeparate(dir); });
}

// The checks run from cheapest to most lasting: an alias that is no folder, an executor for its
// database type, then the file. Each failure up to there returns with the panel, connection and
// engine untouched.
bool TCompareResultViews::LoadScript(const std::function<QString()>& chooseFile) {
  const TDBInfoData* alias = form_.ComboTreeSc->FocusedData();
  if (alias == nullptr || alias->IsFolder()) {
    form_.ComboTreeSc->setFocus();
    DefaultShowMessage("Please select database to script executing...");
    return false;
  }
  const TDatabaseType type = alias->DatabaseType();
  TqlnDataMod& hub = *shell_.DataMod;
  TSQLExec* exec = hub.GetSQLExec(type);
  if (exec == nullptr) {
    DefaultShowMessage("Script loading not supported for selected database...");
    return false;
  }
  const QString file = chooseFile();
  if (file.isEmpty()) return false;

  // The panel must let go of its statements before exec->Clear below, because it may be showing
  // those of this same executor. If setting the connection type then throws, the panel is already
  // empty but the engine still has its former executor.
  UpdatePanel->Clear();
  try {
    hub.QLNConnection.SetConnectionType(DefaultConnectionType(type));
  } catch (const std::exception& e) {
    DefaultShowMessage(e.what());
    return false;
  }
  hub.QLNConnection.SetDatabaseType(type);
  alias->AssignToConnection(hub.QLNConnection);
  hub.Quillon.SetSQLExec(exec);
  // The hub hands out its own executor for the type, which may hold an earlier script; that is
  // emptied before the file is read.
  exec->Clear();
  exec->LoadFromFile(file.toStdString());
  std::vector<std::string> lines;
  exec->GetScript(lines, true);
  form_.ShowScriptText(lines, type);
  if (UpdatePanel->Mode() == 4) UpdatePanel->SetMode(0);
  UpdatePanel->ShowStatements(exec);
  // Disabled after ShowStatements so that this has the last word should the panel emit
  // ScriptChanged while filling. The text just came from a file, so there is nothing new to save
  // until a later change.
  CmdUpdScriptSave->setEnabled(false);
  form_.CmdExecuteScript->setEnabled(true);
  // Messages do not make the load fail: the script is shown and the answer is still true. The
  // window is opened with show, so this method returns while it is open, and it deletes itself on
  // closing.
  if (exec->MsgManager().IsMsg()) {
    auto* messages = new TFormShowErr(&form_);
    messages->setWindowFlag(Qt::Window);
    messages->setWindowModality(Qt::WindowModal);
    messages->setAttribute(Qt::WA_DeleteOnClose);
    messages->setWindowTitle("Messages");
    messages->ShowMessages(exec->MsgManager());
    messages->show();
  }
  return true;
}

// LoadScript clears only the panel and leaves the "DB-Tree" page standing; a comparison replaces
// the objects behind all three views, so here all three are emptied.
void TCompareResultViews::Clear() {
  DBTree->Model()->Clear();
  DiffGrid1->Rows()->Clear(true, true);
  UpdatePanel->Clear();
}

void TCompareResultViews::ShowDataTree(TCustomObjs* master, TCustomObjs* target) {
  DBTree->BuildDataTree(master, target);
}

void TCompareResultViews::ShowStatements(TCustomSQLExec* exec) {
  UpdatePanel->ShowStatements(exec);
  // Comes after the panel's call for the same reason as in LoadScript: a ScriptChanged emitted
  // while filling would enable the action again.
  CmdUpdScriptSave->setEnabled(false);
}

void TCompareResultViews::ShowWarnings(const TQuillon& engine) {
  UpdatePanel->ShowWarnings(engine);
}

void TCompareResultViews::ShowFailedStatements(const TCustomSQLExec& exec) {
  UpdatePanel->AppendErrors(exec);
}

// Both pointers are captured bare by the closures below, so the executor and the statement must
// outlive the run.
void TCompareResultViews::ExecuteStatement() {
  TCustomSQLExec* exec = UpdatePanel->Exec();
  TStatement* st = UpdatePanel->FocusedStatement();
  // Running is tested here as well as by disabling the action, since this method is public and can
  // be called without it.
  if (exec == nullptr || st == nullptr || form_.Running()) return;
  // Copied before each execution, so a setting changed since the script was loaded still applies.
  exec->BreakOnError = shell_.State.BreakOnError;
  form_.StartRun(
      [exec, st] {
        // Success is read from ErrMsg being empty afterwards, so the text of an earlier failure
        // has to go first or a good second try would count as failed.
        st->ErrMsg.clear();
        exec->ExecuteStatement(st);
        return st->ErrMsg.empty();
      },
      [this, st](bool /*ok*/) {
        // The user may have focused another node meanwhile, so the focus returns to the executed
        // statement before stepping on; if that fails, it does not advance. The run's result is
        // ignored: a failed statement is stepped past too.
        if (!UpdatePanel->FocusStatement(st)) return;
        UpdatePanel->FocusNext();
      });
}

}  // namespace qln

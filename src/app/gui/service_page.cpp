/*
 * Runs the service tasks from a page of the main window and keeps their options in step with the
 * window's settings. A tool-bar action goes to Command, which shows the option dialog, stores the
 * answer in settings_ and starts the task through commands_. The tasks report back through the
 * TServiceView methods, which write the log, the status text and the enabled state. The page also
 * filters the window's events to hold back a close while tasks run, so commands_ has to exist for
 * as long as that filter is installed.
 */
#include "app/gui/service_page.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/core/alias_tree.h"
#include "app/core/app_paths.h"
#include "app/core/qt_text.h"
#include "app/core/quillon_shell.h"
#include "app/gui/alias_picker.h"
#include "app/gui/main_window.h"
#include "app/gui/service_options_dlg.h"
#include "app/gui/thread_log_views.h"

namespace qln {

TFormIBServices::TFormIBServices(TIBDBForm& form, TQuillonShell& shell)
    : QWidget(form.PageControlMain), form_(form), shell_(shell) {
  setObjectName("TabSheetIBServices");
  // The window read "IBServices" with its other settings; the restore set
  // keeps only the members a dialog offers, and is written back so.
  settings_.LoadSettings(shell_.Settings);
  StoreDefaults();
  commands_ = std::make_unique<TServiceCommands>(shell_.Context, *this, settings_, shell_.Commands->CheckedAliases);

  // The page owns the actions. Qt lets a handler take fewer arguments than the signal has, so the
  // task handlers ignore the `checked` flag that the verbose one uses.
  const auto make = [this](const char* name, const QString& caption, auto handler) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  CmdDatabaseBackup = make("CmdDatabaseBackup", "Backup batabase(s)...", [this] { Command(TCommand::Backup); });
  CmdDatabaseRestore = make("CmdDatabaseRestore", "Restore database(s)...", [this] { Command(TCommand::Restore); });
  CmdDatabaseValidate =
      make("CmdDatabaseValidate", "Validate database(s)...", [this] { Command(TCommand::Validate); });
  CmdOptionsVerbose = make("CmdOptionsVerbose", "Verbose output", [this](bool checked) { settings_.Verbose = checked; });
  CmdOptionsVerbose->setCheckable(true);
  // setChecked raises toggled, not triggered, so showing the stored state does not run the handler
  // above.
  CmdOptionsVerbose->setChecked(settings_.Verbose);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* bar = new QToolBar(this);
  bar->setObjectName("ToolBarIBServices");
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addAction(CmdDatabaseBackup);
  bar->addAction(CmdDatabaseRestore);
  bar->addAction(CmdDatabaseValidate);
  bar->addSeparator();
  bar->addAction(CmdOptionsVerbose);
  layout->addWidget(bar);

  auto* row = new QHBoxLayout;
  LabelDatabase = new QLabel("Database:", this);
  LabelDatabase->setObjectName("LabelDatabaseS");
  ComboTreeS = new TAliasComboTree(this);
  ComboTreeS->setObjectName("ComboTreeS");
  ComboTreeS->setMinimumWidth(200);
  row->addWidget(LabelDatabase);
  row->addWidget(ComboTreeS, 1);
  layout->addLayout(row);

  auto* log_row = new QHBoxLayout;
  cbSaveLogSrv = new QCheckBox("Save log to file:", this);
  cbSaveLogSrv->setObjectName("cbSaveLogSrv");
  FilenameEditLogSrv = new QLineEdit(this);
  FilenameEditLogSrv->setObjectName("FilenameEditLogSrv");
  FilenameEditLogSrv->setToolTip("Log-files (*.LOG)");
  log_row->addWidget(cbSaveLogSrv);
  log_row->addWidget(FilenameEditLogSrv, 1);
  layout->addLayout(log_row);

  LogMemoGbk = new TThreadRichEdit(this);
  LogMemoGbk->setObjectName("LogMemoGbk");
  layout->addWidget(LogMemoGbk, 1);

  // The stored name, or the default one shown unswitched.
  const std::string& stored = form_.WindowSettings().LogFileNameSrv;
  FilenameEditLogSrv->setText(stored.empty() ? ProgramFile("qlnService.Log") : ToQString(stored));
  cbSaveLogSrv->setChecked(!stored.empty());
  // Called once by hand because the signals are connected below: it sets the name field's enabled
  // state and both copies of the log name.
  ApplySaveLogBox();
  connect(cbSaveLogSrv, &QCheckBox::toggled, this, [this] { ApplySaveLogBox(); });
  // editingFinished comes on Enter or when the field loses the focus, not on each key, so
  // half-typed names are not stored.
  connect(FilenameEditLogSrv, &QLineEdit::editingFinished, this, [this] { ApplySaveLogBox(); });

  // Both calls come before FocusedChanged is connected. Otherwise a focus change made while the
  // list is set up could overwrite SrvAlias before the next line reads it.
  SyncCombo();
  TIBDBForm::FocusComboTreeAlias(*ComboTreeS, form_.WindowSettings().SrvAlias);
  connect(ComboTreeS, &TAliasComboTree::FocusedChanged, this, [this] {
    // Focusing a folder, or nothing, keeps the last real alias as the stored one.
    if (const TAliasNode* node = ComboTreeS->FocusedNode(); node != nullptr && !node->Data.IsFolder())
      form_.WindowSettings().SrvAlias = node->Data.DbAlias;
  });
  connect(&form_, &TIBDBForm::ComboBoxesSynced, this, [this] { SyncCombo(); });
  connect(form_.CmdClearLog, &QAction::triggered, LogMemoGbk, &TThreadRichEdit::ClearLines);

  status_panel_ = form_.findChild<QLabel*>("StatusPanel1");
  // Inserting at the log tab's own index puts this page just before it. Were that tab not found,
  // the index would be -1 and Qt would append the page at the end.
  form_.PageControlMain->insertTab(form_.PageControlMain->indexOf(form_.LogMemoSum), this, "IB services");
  form_.installEventFilter(this);
}

TFormIBServices::~TFormIBServices() {
  // Removed before commands_ is reset, since eventFilter calls through that pointer on a close.
  form_.removeEventFilter(this);
  // Tasks still running (the program is ending) write to this page's log
  // until they end: wait for them while the page is whole.
  commands_.reset();
}

// Does nothing while a task runs. Otherwise the command object is replaced, so a reference got
// earlier from Commands() is no longer valid.
void TFormIBServices::UseServiceFactory(TServiceFactory factory) {
  if (commands_->RunningTasks() != 0) return;
  commands_ = std::make_unique<TServiceCommands>(shell_.Context, *this, settings_, shell_.Commands->CheckedAliases,
                                                 std::move(factory));
}

// Tasks call this from their own threads, so it hands the line to the log's buffer and touches no
// other part of the page.
void TFormIBServices::AddServiceLine(const std::string& line) {
  LogMemoGbk->AddToBuffer(line);
}

void TFormIBServices::SetStatusText(const std::string& text) {
  if (status_panel_ != nullptr) status_panel_->setText(ToQString(text));
}

void TFormIBServices::SetServiceActionsEnabled(bool enabled) {
  for (QAction* action : {CmdDatabaseBackup, CmdDatabaseRestore, CmdDatabaseValidate}) action->setEnabled(enabled);
  LabelDatabase->setEnabled(enabled);
  ComboTreeS->setEnabled(enabled);
}

void TFormIBServices::SyncCombo() {
  form_.SyncComboBox(*ComboTreeS);
}

// An empty name stands for "do not save". A checked box with a blank field is therefore stored
// like an unchecked one, and the next start shows the default name with the box off.
void TFormIBServices::ApplySaveLogBox() {
  const bool checked = cbSaveLogSrv->isChecked();
  FilenameEditLogSrv->setEnabled(checked);
  const std::string name = checked ? FilenameEditLogSrv->text().trimmed().toStdString() : std::string();
  settings_.LogFileNameSrv = name;
  form_.WindowSettings().LogFileNameSrv = name;
}

void TFormIBServices::StoreDefaults() {
  TWindowSettings& win = form_.WindowSettings();
  win.BackupOptions = static_cast<std::int32_t>(settings_.BackupOptions);
  // The window's copy keeps the low eight bits: 0x1A5 is stored as 0xA5. The set in settings_ is
  // not cut.
  win.RestoreOptions = static_cast<std::int32_t>(settings_.RestoreOptions & 0xFFu);
  win.ValidateOptions = static_cast<std::int32_t>(settings_.ValidateOptions);
  win.RestorePageSize = settings_.RestorePageSize;
}

// Walking the tree instead of the checked set lists the databases in tree order. With nothing
// checked and a folder or no alias focused, the list stays empty.
void TFormIBServices::FillDatabases(TServiceOptionsDlg& dialog) const {
  const auto& checked = shell_.Commands->CheckedAliases;
  for (const TAliasNode* node : shell_.Aliases.PreOrder())
    if (checked.contains(node)) dialog.EditDatabases->addItem(ToQString(node->Data.DatabaseName()));
  if (checked.empty())
    if (const TDBInfoData* data = ComboTreeS->FocusedData(); data != nullptr && !data->IsFolder())
      dialog.EditDatabases->addItem(ToQString(data->DatabaseName()));
}

void TFormIBServices::Command(TCommand command) {
  // A click on the tool bar need not take the focus from the name field, so a name just typed may
  // not have been applied yet.
  ApplySaveLogBox();
  std::unique_ptr<TServiceOptionsDlg> dialog;
  std::uint32_t* defaults = nullptr;
  std::uint32_t* current = nullptr;
  QAction* action = nullptr;
  switch (command) {
    case TCommand::Backup:
      dialog = std::make_unique<TOptionsBackupDlg>(this);
      defaults = &settings_.BackupOptions;
      current = &settings_.CurBackupOptions;
      action = CmdDatabaseBackup;
      dialog->OkBtn->setText("Backup");
      break;
    case TCommand::Restore: {
      auto restore = std::make_unique<TOptionsRestoreDlg>(this);
      // Set while the pointer still has the restore type; the base class knows no page size.
      restore->SetPageSize(settings_.RestorePageSize);
      dialog = std::move(restore);
      defaults = &settings_.RestoreOptions;
      current = &settings_.CurRestoreOptions;
      action = CmdDatabaseRestore;
      dialog->OkBtn->setText("Restore");
      break;
    }
    case TCommand::Validate:
      dialog = std::make_unique<TOptionsValidateDlg>(this);
      defaults = &settings_.ValidateOptions;
      current = &settings_.CurValidateOptions;
      action = CmdDatabaseValidate;
      dialog->OkBtn->setText("Validate");
      break;
  }
  FillDatabases(*dialog);
  // The dialog opens with the defaults, not with the options of the last run.
  dialog->SetOptions(*defaults);
  dialog->OkBtn->setIcon(action->icon());
  // Cancel leaves the option sets and the page size unchanged.
  if (dialog->exec() != QDialog::Accepted) return;
  if (dialog->cbDefault->isChecked()) *defaults = dialog->Options();
  *current = dialog->Options();
  // Unlike the options, the page size is kept for next time even when "Set as Default options" is
  // off. The cast gives null for the other two dialogs.
  if (auto* restore = dynamic_cast<TOptionsRestoreDlg*>(dialog.get())) settings_.RestorePageSize = restore->PageSize();
  StoreDefaults();
  dialog.reset();

  // Locked before the start, so the alias cannot be changed once a task is under way. When one
  // does run, SetServiceActionsEnabled is what unlocks it.
  LabelDatabase->setEnabled(false);
  ComboTreeS->setEnabled(false);
  const TDBInfoData* alias = ComboTreeS->FocusedData();
  // A folder is no database, so it is passed on as null, just like no focus at all.
  if (alias != nullptr && alias->IsFolder()) alias = nullptr;
  switch (command) {
    case TCommand::Backup: commands_->CmdDatabaseBackup(alias); break;
    case TCommand::Restore: commands_->CmdDatabaseRestore(alias); break;
    case TCommand::Validate: commands_->CmdDatabaseValidate(alias); break;
  }
  // No task started (another dialect, a refused or failed start): nothing
  // will end to give the page back its alias.
  if (commands_->RunningTasks() == 0) {
    LabelDatabase->setEnabled(true);
    ComboTreeS->setEnabled(true);
  }
}

bool TFormIBServices::eventFilter(QObject* watched, QEvent* event) {
  // A task's end handler and its lines need the window: it stays while one runs.
  if (watched == &form_ && event->type() == QEvent::Close && !commands_->CanClose()) {
    // Both steps are needed: a close event starts out accepted, so it has to be ignored for the
    // window to stay, and returning true keeps it from reaching the window's own handler.
    event->ignore();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qln

// The main window's "IB services" page: backup, restore and validation of the
// alias in "Database:" or of every checked alias, each task on a thread of
// its own (TServiceCommands). The page shows the services log, puts the
// tasks' state in the status bar's second panel, keeps the option sets in the
// window's "IBServices" settings and refuses to let the window close while a
// task runs.
#pragma once

#include <memory>
#include <string>

#include <QWidget>

#include "app/core/service_commands.h"
#include "app/core/service_options.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace qln {

class TAliasComboTree;
class TIBDBForm;
class TQuillonShell;
class TServiceOptionsDlg;
class TThreadRichEdit;

class TFormIBServices final : public QWidget, public TServiceView {
  Q_OBJECT

 public:
  // Adds itself to the window as the tab before "Log".
  TFormIBServices(TIBDBForm& form, TQuillonShell& shell);
  ~TFormIBServices() override;

  // ---- TServiceView
  void AddServiceLine(const std::string& line) override;  // any thread
  void SetStatusText(const std::string& text) override;
  void SetServiceActionsEnabled(bool enabled) override;

  TServiceCommands& Commands() { return *commands_; }
  TServiceSettings& ServiceSettings() { return settings_; }
  // The tasks' service-manager attachment (a test scripts one); only while no task runs.
  void UseServiceFactory(TServiceFactory factory);

  QAction *CmdDatabaseBackup, *CmdDatabaseRestore, *CmdDatabaseValidate, *CmdOptionsVerbose;
  TThreadRichEdit* LogMemoGbk = nullptr;
  TAliasComboTree* ComboTreeS = nullptr;
  QLabel* LabelDatabase = nullptr;
  QCheckBox* cbSaveLogSrv = nullptr;
  QLineEdit* FilenameEditLogSrv = nullptr;

 protected:
  // The window's close: refused while a task runs.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class TCommand { Backup, Restore, Validate };
  void Command(TCommand command);
  // Fills the dialog's "Databases": the checked aliases, or the alias of
  // "Database:" when none is checked.
  void FillDatabases(TServiceOptionsDlg& dialog) const;
  void ApplySaveLogBox();
  // The defaults go to the window's settings, which it writes with the others.
  void StoreDefaults();
  void SyncCombo();

  TIBDBForm& form_;
  TQuillonShell& shell_;
  TServiceSettings settings_;
  std::unique_ptr<TServiceCommands> commands_;
  QLabel* status_panel_ = nullptr;  // the window's status bar, panel 1
};

}  // namespace qln

// The InterBase/Firebird data tools of the window's "Tools" menu: "Sync
// data...", "Sync tables...", "Update generator values (IB/FB)..." and "Drop
// constraints...". Each asks its dialog on the main thread and runs on the
// window's run thread like every run: "Terminate" stops it at its next poll,
// and its prompts are the window's message boxes.
#pragma once

#include <memory>

#include <QObject>

class QAction;

namespace qln {

class TDataMod;
class TDataTools;
class TIBDBForm;
class TQuillonShell;

class TDataToolsCommands final : public QObject {
  Q_OBJECT

 public:
  // Adds the commands to the window's Tools menu.
  TDataToolsCommands(TIBDBForm& form, TQuillonShell& shell);
  ~TDataToolsCommands() override;

  TDataMod& DataMod() { return *data_mod_; }
  TDataTools& Tools() { return *tools_; }

  QAction *CmdSyncData, *CmdSyncTables, *CmdGenUpdate, *CmdDropCtr;

 private:
  void SyncData();
  void SyncTables();
  void GenUpdate();
  void DropConstraints();
  // The window shows the compare log, where the tools write.
  void ShowCompareLog();

  TIBDBForm& form_;
  TQuillonShell& shell_;
  std::unique_ptr<TDataMod> data_mod_;
  std::unique_ptr<TDataTools> tools_;
};

}  // namespace qln

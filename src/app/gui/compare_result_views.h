// What the window shows of a comparison beyond its logs: the "DB-Tree" page
// (the object tree beside the difference grid under a "Master" / "Target"
// strip) and, on the "Update script" page, the statement tree and the
// warnings tree around the script memo; with the commands that act on them
// ("Execute statement", "Compare & Update (batch mode)", the tree commands).
// The views take a run's results over once the run has returned.
#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QAction;

namespace qln {

class TCustomObjs;
class TCustomSQLExec;
class TDiffGrid;
class TIBDBForm;
class TQuillon;
class TQuillonShell;
class TUpdateScriptPanel;
class TVTDataTree;

class TCompareResultViews final : public QObject {
  Q_OBJECT

 public:
  // Fills the window's "DB-Tree" page and its update-script page.
  TCompareResultViews(TIBDBForm& form, TQuillonShell& shell);

  // Before a run: nothing refers to the models or statements it frees.
  void Clear();
  void ShowDataTree(TCustomObjs* master, TCustomObjs* target);
  void ShowStatements(TCustomSQLExec* exec);
  void ShowWarnings(const TQuillon& engine);
  void ShowFailedStatements(const TCustomSQLExec& exec);
  // "Execute statement": the focused statement alone, on the run thread;
  // then the next node is focused.
  void ExecuteStatement();
  // "Save update script": the script to the update-script file, in the chosen
  // text encoding; false (and a message) when it was not saved.
  bool SaveUpdateScript();
  // "Load script from file...": the executor of the alias chosen to save to
  // reads a file. The engine switches to that executor only once a file is
  // chosen: after Cancel everything stays as it was. `chooseFile` asks for
  // the file (the open dialog); an empty answer is Cancel.
  bool LoadScript(const std::function<QString()>& chooseFile);
  // "Extract metadata in separate files...": the master's create script on
  // the run thread, one file per object into the folder.
  void ExtractSeparate(const QString& folder);

  TVTDataTree* DBTree = nullptr;
  TDiffGrid* DiffGrid1 = nullptr;
  TUpdateScriptPanel* UpdatePanel = nullptr;
  QAction *CmdCompareUpdate, *CmdDBTreeExpand, *CmdDBTreeCollapse, *CmdUpdScriptSave, *CmdUpdScriptLoad,
      *CmdExtractDbSeparate;

 private:
  TIBDBForm& form_;
  TQuillonShell& shell_;
};

}  // namespace qln

// The commands that run the comparison engine: "Compare", "Compare & Update
// (batch mode)", "Database create script...", "Drop DB-objects..." and
// "Terminate", with the steps they share (checking the choices and handing them
// to the engine, one comparison run, one update run, saving the update script).
// The window's buttons and the command line start them alike.
//
// Each command answers whether its run succeeded: no error was reported, the
// run was not terminated, and a script that was to be saved was saved. The
// command line turns that into the program's exit status.
#pragma once

#include <set>
#include <string>

#include "app/core/main_state.h"
#include "app/core/shell_context.h"

namespace qln {

class SettingsStore;
class TAliasNode;
class TDbManager;
class TProfileData;
class TqlnDataMod;

class TCompareCommands {
 public:
  TCompareCommands(const TShellContext& context, TqlnDataMod& hub, SettingsStore& settings, TDbManager& aliasFile);

  // Writes the choices to the settings and the alias tree to the alias file.
  void SaveSettings();

  // ---- Steps
  // Resets everything a run shows and clears the Terminate request.
  void ClearBeforeExtractMetadata();
  // Checks the choices (a message box and False for the first that fails) and
  // copies them into the engine.
  bool SetQuillonOptions();
  // One comparison run; True when it ended without an error and was not terminated.
  bool CompareDataBase();
  // Runs the update script on the target; the executor's result.
  bool UpdateDataBase();
  // Writes the update script to the file, all at once, in the chosen text
  // encoding with its byte-order mark. A failure is reported as an error.
  bool SaveUpdateScript(const std::string& aFileName);

  // ---- Commands
  bool CmdCompare();
  // With aFirstPassRecord, the first pass's script is saved there before it
  // runs, so a scripted update leaves a record of what it ran.
  bool CmdCompareUpdate(const std::string& aFirstPassRecord = {});
  bool CmdDBCreateScript();
  bool CmdDropObjects();
  // "Extract metadata in separate files...": the master's create script run,
  // writing one file per object into aFolder (also with "Show metadata"
  // unchecked). The update script is not saved.
  bool CmdExtractDbSeparate(const std::string& aFolder);
  // Asks the running readers, parsers and executors to stop at their next poll.
  void CmdTerminate();
  // "Break on error": the executor the engine holds at this moment takes it.
  void CmdBreakOnError(bool checked);
  // "Extract metadata...": both sides read from the profile's connections (not
  // the window's choices), the engine set up from the window's options. The
  // profile mode lasts for this call only, also when the run throws (the
  // error is logged). True when both sides were read without an error.
  bool CmdProfileExtractMetadata(const TProfileData& aProfile);
  // "Compare databases...": the models read last, with the exclusions made
  // on them since and the profile's table links, are compared and the script
  // saved to the update-script file.
  bool CmdProfileCompareDatabases(const TProfileData& aProfile);

  // The aliases whose check box is set in the alias tree (not owned); a batch
  // runs on each, in tree order, and unchecks it when done.
  std::set<const TAliasNode*> CheckedAliases;
  bool BatchCompareUpdateRunning = false;

 private:
  // A whole-database command: the mode set for one comparison run whose
  // script is saved.
  bool RunWholeDatabaseMode(bool TMainState::*aMode, std::string_view aDone, std::string_view aFailed);
  // Resets the engine's dialect options and copies the window's options and
  // kinds into them.
  void SetEngineOptions();
  // Saves the script to the update-script file when one is named.
  bool SaveToUpdateScriptFile();
  void Log(std::string_view text);
  void Refuse(std::string_view text);

  TShellContext context_;
  TqlnDataMod& hub_;
  SettingsStore& settings_;
  TDbManager& alias_file_;
};

}  // namespace qln

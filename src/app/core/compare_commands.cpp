/*
 * Carries out the commands of the shell: compare, compare and update in a batch, extract, drop,
 * and the two steps of a profile run. A run goes through CompareDataBase or its own extraction,
 * then saves or executes the script held by the engine's executor. In the hub DBStructure1 is the
 * master and DBStructure2 the target, and the engine takes its dialect from the target. The
 * commands share the main state, the hub and TerminateRequested, which CmdTerminate raises and the
 * steps test. ClearBeforeExtractMetadata comes before SetQuillonOptions, and that before
 * extraction.
 */
#include "app/core/compare_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include <QDir>
#include <QFileInfo>

#include "app/core/alias_store.h"
#include "app/core/alias_tree.h"
#include "app/core/app_paths.h"
#include "app/core/compare_log.h"
#include "app/core/profile_data.h"
#include "app/core/prompter.h"
#include "app/core/qln_data_mod.h"
#include "app/core/qt_text.h"
#include "app/core/run_view.h"
#include "app/core/settings_store.h"
#include "app/core/stored_codes.h"
#include "core/model/objs.h"
#include "core/script/statement.h"
#include "core/vocabulary/dialect_text.h"
#include "core/vocabulary/qln_encoding.h"
#include "rtl/encoding.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;

namespace {

// The texts of the commands, word for word as users and tests know them.
constexpr std::string_view kDatabaseSupportOnly =
    "Extracting metadata from database support only for:\n"
    "Interbase / SybaseASA / MSSQL / MySQL / Oracle / PostgreSQL / DB2 / SybaseASE /\n"
    "MS Access / Custom OLEDB.\n"
    "Please use SQL-Script comparison for other database types.";
constexpr std::string_view kMasterAliasNotDefined = "Master database alias not defined...";
constexpr std::string_view kTargetAliasNotDefined = "Target database alias not defined...";
constexpr std::string_view kMasterScriptNotDefined = "Master database script not defined...";
constexpr std::string_view kTargetScriptNotDefined = "Target database script not defined...";
constexpr std::string_view kUpdateNeedsDatabase = "Update needs a target database (alias); the target is a script.";
constexpr std::string_view kComparingStarted = "Comparing started.";
constexpr std::string_view kComparingFinished = "Comparing finished.";
constexpr std::string_view kCompareDone = "< Comparing finished! >";
constexpr std::string_view kCompareFailed = "!!! < Comparing finished Abnormally... >";
constexpr std::string_view kExtractDone = "< Extracting finished! >";
constexpr std::string_view kExtractFailed = "!!! < Extracting finished Abnormally... >";
constexpr std::string_view kProcessDone = "< Process finished! >";
constexpr std::string_view kProcessFailed = "!!! < Process finished Abnormally... >";
constexpr std::string_view kBatchStarted = "## Batch Compare/Update started.";
constexpr std::string_view kBatchAbort = "Abort Batch Compare/Update process...";
constexpr std::string_view kBatchFinished = "## Batch Compare/Update finisted.";
constexpr std::string_view kRunningScript = "Running Result Script...";
constexpr std::string_view kTerminate = "Terminate...";
constexpr std::string_view kScriptSaved = "Update-script saved to: ";
constexpr std::string_view kScriptNotSaved = "Update-script not saved to: ";

// The server versions a script side's model gets: the version lists' items for
// InterBase/Firebird, MS SQL and SQL Anywhere, the newest server the model
// knows for the rest (the dialects without a list).
void SetStructureFromScript(TDBStructure& aStructure, const TMainState& aState, const TSideChoice& aSide) {
  // The list items are cast straight to the version enums, so their order must match that of the
  // enumerators.
  TCustomObjs& m = *aStructure.Objs();
  m.IBServerOptions().SQLServerVersion = static_cast<TIBSQLServerVersionType>(aState.IBServerVersionItem);
  m.MSSQLServerOptions().SQLServerVersion = static_cast<TMSSQLServerVersionType>(aState.MSSQLServerVersionItem);
  m.ASAServerOptions().SQLServerVersion = static_cast<TASAServerVersionType>(aState.ASAServerVersionItem);
  m.OracleServerOptions().SQLServerVersion =
      static_cast<TOracleServerVersionType>(NewestServerVersionItem(dbOracle));
  m.ASEServerOptions().SQLServerVersion = static_cast<TASEServerVersionType>(NewestServerVersionItem(dbSybaseASE));
  m.MySQLServerOptions().SQLServerVersion = static_cast<TMySQLServerVersionType>(NewestServerVersionItem(dbMySQL));
  m.PGSQLServerOptions().SQLServerVersion =
      static_cast<TPGSQLServerVersionType>(NewestServerVersionItem(dbPostgreSQL));
  m.DB2ServerOptions().SQLServerVersion = static_cast<TDB2ServerVersionType>(NewestServerVersionItem(dbDB2));
  aStructure.SetDatabaseType(ComboIndexToDatabaseType(aSide.DBTypeItem));
}

// The dialect of the alias and the server version of every dialect from it.
void SetStructureFromAlias(TDBStructure& aStructure, const TDBInfoData& aAlias) {
  aStructure.SetDatabaseType(aAlias.DatabaseType());
  TCustomObjs& m = *aStructure.Objs();
  m.IBServerOptions().SQLServerVersion = aAlias.IBSQLServerVersion();
  m.MSSQLServerOptions().SQLServerVersion = aAlias.MSSQLServerVersion();
  m.ASAServerOptions().SQLServerVersion = aAlias.ASAServerVersion();
  m.OracleServerOptions().SQLServerVersion = aAlias.OracleServerVersion();
  m.ASEServerOptions().SQLServerVersion = aAlias.ASEServerVersion();
  m.MySQLServerOptions().SQLServerVersion = aAlias.MySQLServerVersion();
  m.PGSQLServerOptions().SQLServerVersion = aAlias.PGSQLServerVersion();
  m.DB2ServerOptions().SQLServerVersion = aAlias.DB2ServerVersion();
}

// The dialect of a profile side and its one server version as every
// dialect's, as an alias gives them.
void SetStructureFromProfileSide(TDBStructure& aStructure, const TDatabaseData& aSide) {
  aStructure.SetDatabaseType(aSide.DatabaseType());
  TCustomObjs& m = *aStructure.Objs();
  const std::int32_t v = aSide.InternalServerVersion;
  m.IBServerOptions().SQLServerVersion = LowByteAs<TIBSQLServerVersionType>(v);
  m.MSSQLServerOptions().SQLServerVersion = LowByteAs<TMSSQLServerVersionType>(v);
  m.ASAServerOptions().SQLServerVersion = LowByteAs<TASAServerVersionType>(v);
  m.OracleServerOptions().SQLServerVersion = LowByteAs<TOracleServerVersionType>(v);
  m.ASEServerOptions().SQLServerVersion = LowByteAs<TASEServerVersionType>(v);
  m.MySQLServerOptions().SQLServerVersion = LowByteAs<TMySQLServerVersionType>(v);
  m.PGSQLServerOptions().SQLServerVersion = LowByteAs<TPGSQLServerVersionType>(v);
  m.DB2ServerOptions().SQLServerVersion = LowByteAs<TDB2ServerVersionType>(v);
}

// The tables and columns a profile pairs by hand, handed to the engine's
// pairing (a null profile takes them away again).
void SetProfileLinks(TQuillon& aQuillon, const TProfileData* aProfile) {
  // Clearing first keeps the pairs of an earlier profile from adding to this one's.
  aQuillon.TableLinks.clear();
  aQuillon.FieldLinks.clear();
  if (aProfile == nullptr) return;
  for (const auto& item : aProfile->CompCfg)
    if (item->ItemType == TCompCfgType::cfcLinkTable)
      aQuillon.TableLinks.emplace_back(item->Obj1, item->Obj2);
    else if (item->ItemType == TCompCfgType::cfcLinkField)
      aQuillon.FieldLinks.push_back({item->Obj1, item->Fld1, item->Obj2, item->Fld2});
}

// The eight server versions of one holder of options into another.
template <typename TTo, typename TFrom>
void CopyServerVersions(TTo& to, const TFrom& from) {
  to.IBServerOptions().SQLServerVersion = from.IBServerOptions().SQLServerVersion;
  to.MSSQLServerOptions().SQLServerVersion = from.MSSQLServerOptions().SQLServerVersion;
  to.ASAServerOptions().SQLServerVersion = from.ASAServerOptions().SQLServerVersion;
  to.OracleServerOptions().SQLServerVersion = from.OracleServerOptions().SQLServerVersion;
  to.ASEServerOptions().SQLServerVersion = from.ASEServerOptions().SQLServerVersion;
  to.MySQLServerOptions().SQLServerVersion = from.MySQLServerOptions().SQLServerVersion;
  to.PGSQLServerOptions().SQLServerVersion = from.PGSQLServerOptions().SQLServerVersion;
  to.DB2ServerOptions().SQLServerVersion = from.DB2ServerOptions().SQLServerVersion;
}

// The script text as it is saved: every line followed by a line break, LF
// for PostgreSQL (whose client would keep a CR in every line of a function
// body or a string literal), CR LF elsewhere.
std::string ScriptText(const std::vector<std::string>& lines, TDatabaseType aDialect) {
  const std::string_view line_break = ScriptLineBreak(aDialect);
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += line_break;
  }
  return text;
}

// What a statement is about, for a message: the caption the statement tree
// shows, or a comment's first line.
std::string StatementSubject(const TStatement& aStatement) {
  if (aStatement.Typ == TStatType::stComment)
    for (const std::string& line : aStatement.Text)
      if (std::string text = Trim(line); !text.empty()) return text;
  return aStatement.Caption();
}

// The first character of the script that the executor's encoding cannot
// hold, named with the statement (and so the object) it is in: "" when the
// encoding holds the whole script.
std::string CharacterNotHeld(const TCustomSQLExec& aExec, const std::vector<std::string>& aLines) {
  const TextEncoding encoding = TqlnEncoding::qlnGetEncoding(aExec.Encode);
  const auto message = [&aExec](char32_t lacking, const std::string& where) {
    // %04X pads to at least four digits, so the euro sign gives U+20AC; the highest code point,
    // U+10FFFF, takes 9 bytes with the NUL.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(lacking));
    return "the text encoding \"" + std::string(TqlnEncoding::qlnCaption(aExec.Encode)) +
           "\" cannot hold the character \"" + FromCodePoints(std::u32string(1, lacking)) + "\" (" + code +
           ") of " + where + "; choose the encoding \"Default\" or \"UTF8\"";
  };
  // The statements are searched before the raw lines because they can name the object in the
  // message.
  for (int i = 0; i < aExec.StatementsCount(); ++i) {
    const TStatement& st = *aExec.GetStatement(i);
    // The text of a disabled statement is not reported under its name; should it be among the
    // lines, the loop below finds it.
    if (st.Disabled) continue;
    for (const std::string& line : st.Text)
      if (const std::optional<char32_t> lacking = FirstCharacterNotHeld(line, encoding))
        return message(*lacking, "\"" + StatementSubject(st) + "\"");
  }
  // The lines the script adds around its statements.
  for (std::size_t n = 0; n < aLines.size(); ++n)
    if (const std::optional<char32_t> lacking = FirstCharacterNotHeld(aLines[n], encoding))
      return message(*lacking, "line " + std::to_string(n + 1));
  return {};
}

}  // namespace

TCompareCommands::TCompareCommands(const TShellContext& context, TqlnDataMod& hub, SettingsStore& settings,
                                   TDbManager& aliasFile)
    : context_(context), hub_(hub), settings_(settings), alias_file_(aliasFile) {}

void TCompareCommands::Log(std::string_view text) {
  hub_.QuillonLogNextLine(nullptr, std::string(text));
}

void TCompareCommands::Refuse(std::string_view text) {
  DefaultShowMessage(text);
}

void TCompareCommands::SaveSettings() {
  context_.State.SaveSettings(settings_);
  settings_.Sync();
  alias_file_.SaveAliases(context_.Aliases);
}

// ---- Steps

void TCompareCommands::ClearBeforeExtractMetadata() {
  // Each comparison starts with the flag down, so a caller must act on a request from the previous
  // step before it compares again.
  TerminateRequested = false;
  context_.View.SetGauge(0, 45);
  context_.View.ClearResults();
  // There may be no executor, hence the test. The script and both models are emptied so that
  // nothing of the last run mixes with the next.
  if (TCustomSQLExec* exec = hub_.Quillon.SQLExec()) exec->Clear();
  hub_.DBStructure1.Clear();
  hub_.DBStructure2.Clear();
}

bool TCompareCommands::SetQuillonOptions() {
  TMainState& state = context_.State;
  // A profile run reads both sides from the profile: the window's sides are
  // not checked and give the models nothing.
  const TProfileData* profile = hub_.fUseProfile ? hub_.fProfileData : nullptr;
  if (profile != nullptr) {
    // Both sides are checked before anything is set, so a refusal leaves the engine's options as
    // they were.
    for (const TDatabaseData* side : {&profile->MasterDB, &profile->TargetDB})
      if (DatabaseTypeToComboIndex(side->DatabaseType()) == kPervasiveSQLItem) {
        Refuse(kDatabaseSupportOnly);
        return false;
      }
    // SetEngineOptions clears the engine's option holders, so the server versions are copied into
    // them afterwards.
    SetEngineOptions();
    SetStructureFromProfileSide(hub_.DBStructure2, profile->TargetDB);
    SetStructureFromProfileSide(hub_.DBStructure1, profile->MasterDB);
    // The update script is to run on the target, so the engine takes the target's dialect and
    // versions.
    hub_.Quillon.SetDatabaseType(hub_.DBStructure2.DatabaseType());
    CopyServerVersions(hub_.Quillon, *hub_.DBStructure2.Objs());
    return true;
  }
  const TAliasNode* master_alias = FindPickedAlias(context_.Aliases, state.Master.AliasID, state.Master.Alias);
  const TAliasNode* target_alias = FindPickedAlias(context_.Aliases, state.Target.AliasID, state.Target.Alias);
  // A database side shows its alias's dialect in its type list.
  const auto type_item = [](const TSideChoice& side, const TAliasNode* alias) {
    // An alias that was not found falls back on the side's own type item, so the message on
    // unsupported types can come before the one on a missing alias.
    return alias != nullptr ? DatabaseTypeToComboIndex(alias->Data.DatabaseType()) : side.DBTypeItem;
  };
  if ((!state.Master.IsScript() && type_item(state.Master, master_alias) == kPervasiveSQLItem) ||
      (!state.Target.IsScript() && type_item(state.Target, target_alias) == kPervasiveSQLItem)) {
    Refuse(kDatabaseSupportOnly);
    return false;
  }
  if (!state.Master.IsScript() && master_alias == nullptr) {
    Refuse(kMasterAliasNotDefined);
    return false;
  }
  if (!state.Target.IsScript() && target_alias == nullptr) {
    Refuse(kTargetAliasNotDefined);
    return false;
  }
  // A blank master script passes when objects are to be dropped, as the master is then empty by
  // design. A name made of spaces counts as blank.
  if (state.Master.IsScript() && Trim(state.Master.ScriptFiles).empty() && !state.DropDbObjects) {
    Refuse(kMasterScriptNotDefined);
    return false;
  }
  // In the same way a create script needs no target script.
  if (state.Target.IsScript() && Trim(state.Target.ScriptFiles).empty() && !state.DBCreateScript) {
    Refuse(kTargetScriptNotDefined);
    return false;
  }

  SetEngineOptions();
  const auto set_structure = [&](TDBStructure& structure, const TSideChoice& side, const TAliasNode* alias) {
    // On the database path alias is not null: the checks above have returned otherwise.
    if (side.IsScript())
      SetStructureFromScript(structure, state, side);
    else
      SetStructureFromAlias(structure, alias->Data);
  };
  set_structure(hub_.DBStructure2, state.Target, target_alias);
  set_structure(hub_.DBStructure1, state.Master, master_alias);
  hub_.Quillon.SetDatabaseType(hub_.DBStructure2.DatabaseType());
  CopyServerVersions(hub_.Quillon, *hub_.DBStructure2.Objs());
  if (state.DropDbObjects) {
    // The empty master is a model of the target's dialect.
    hub_.DBStructure1.SetDatabaseType(hub_.DBStructure2.DatabaseType());
    // Comes after the target is set up, since it copies from it, and replaces the versions the
    // master got from its own side.
    CopyServerVersions(*hub_.DBStructure1.Objs(), *hub_.DBStructure2.Objs());
  }
  return true;
}

void TCompareCommands::SetEngineOptions() {
  TMainState& state = context_.State;
  TQuillon& engine = hub_.Quillon;
  // Options not set below start from their cleared state instead of keeping values of the last
  // run. The references ib and ms are taken after the clearing.
  engine.IBServerOptions().Clear();
  engine.ASAServerOptions().Clear();
  engine.ASEServerOptions().Clear();
  engine.MSSQLServerOptions().Clear();
  engine.MySQLServerOptions().Clear();
  engine.OracleServerOptions().Clear();
  engine.DB2ServerOptions().Clear();

  TIBCompareOptions& ib = engine.IBServerOptions().IBCompareOptions();
  ib.DbCharsetCompare = state.DbCharSet;
  ib.FldCharsetCompare = state.FldCharSet;
  ib.AllowDataTypeConversion = state.DatatypeConversion;
  ib.UpdateFieldPosition = state.UpdateFieldPosition;
  ib.GenerateCOMMIT = state.GenerateCommit;
  ib.ExtractOnlyComparedObjects = state.ExtractOnlyComparedObjects;
  ib.IgnoreIBEObjects = state.IgnoreIBEObjects;
  ib.UpdateDescriptionMode = static_cast<TUpdateDescriptionType>(state.UpdateDescriptionMode);
  engine.MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers = state.My_CaseSensitiveIdents;
  TMSSQLCompareOptions& ms = engine.MSSQLServerOptions().MSSQLCompareOptions();
  ms.IgnoreFileGroup = state.MS_IgnoreFileGroup;
  ms.CaseSensitiveIdentifiers = state.MS_CaseSensitiveIdents;
  ms.UpdateColumnPosition = state.MS_UpdColPos;
  engine.ASAServerOptions().ASACompareOptions().CaseSensitiveIdentifiers = state.ASA_CaseSensitiveIdents;
  // There is no box of ASE's own: it follows MS SQL's.
  engine.ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers = state.MS_CaseSensitiveIdents;

  // A create script creates everything the master has.
  if (state.DBCreateScript) state.CheckAllObjects(true);
  // Read after CheckAllObjects, so a create script gets the full set instead of the boxes as the
  // user left them.
  engine.SetCompareObjects(state.CompareObjects());
}

// Extracts both sides and compares them, leaving the script in the executor. False when the
// options are refused, a stop was requested, or an error was reported on the way. It neither saves
// nor executes the script; its callers do that.
bool TCompareCommands::CompareDataBase() {
  ClearBeforeExtractMetadata();
  // A refusal returns before SetRunning(true), so there is no running state to undo.
  if (!SetQuillonOptions()) return false;
  TRunView& view = context_.View;
  view.SetRunning(true);
  view.SetGauge(2, 45);
  context_.Log.AddToLogSum(kComparingStarted);

  // The hub's counter is compared with this snapshot because earlier runs may have raised it: 3
  // before and 4 after means this run failed.
  const int errors_before = hub_.ErrorsReported();
  if (hub_.Quillon.ExtractDatabases()) hub_.Quillon.CompareDatabases();
  context_.Log.AddToLogSum(kComparingFinished);

  bool ok = !TerminateRequested;
  if (hub_.Quillon.MsgManager().IsErr()) {
    view.ShowMessages(hub_.Quillon.MsgManager());
    ok = false;
  }
  if (hub_.ErrorsReported() != errors_before) ok = false;
  view.SetRunning(false);
  view.FillGauge();
  return ok;
}

// Executes the script the last comparison left in the executor. False, without running it, when a
// stop was requested or there is no executor.
bool TCompareCommands::UpdateDataBase() {
  if (TerminateRequested) return false;
  TCustomSQLExec* exec = hub_.Quillon.SQLExec();
  if (exec == nullptr) return false;
  // The executor may be another than the one the command reached (a later
  // comparison of another dialect chose it): it takes the choice now.
  exec->BreakOnError = context_.State.BreakOnError;
  context_.View.SetRunning(true);
  context_.Log.AddToLogSum(kRunningScript);
  const bool ok = exec->ExecuteScript();
  context_.View.ShowFailedStatements(*exec);
  context_.View.SetRunning(false);
  return ok;
}

// Writes the executor's script to the file in the chosen encoding. The text is collected, checked
// against the encoding and turned into bytes before the file is touched; a failure is reported
// through the hub.
bool TCompareCommands::SaveUpdateScript(const std::string& aFileName) {
  TCustomSQLExec* exec = hub_.Quillon.SQLExec();
  if (exec == nullptr) return false;
  std::vector<std::string> lines;
  exec->GetScript(lines, false);
  // Must be set before CharacterNotHeld, which tests against the executor's encoding.
  exec->Encode = context_.State.EncodeValue();
  // A character the encoding lacks would be written as '?': a name or text
  // silently changed. The script is not saved, and the earlier file stays.
  if (const std::string lacking = CharacterNotHeld(*exec, lines); !lacking.empty()) {
    hub_.QuillonErrorMessage(nullptr, std::string(kScriptNotSaved) + aFileName + ": " + lacking);
    return false;
  }
  const std::string bytes = std::string(TqlnEncoding::qlnByteOrderMark(exec->Encode)) +
                            TqlnEncoding::qlnGetBytes(ScriptText(lines, exec->DatabaseType()), exec->Encode);
  // The default file lives in the program folder, which may not exist yet.
  const QFileInfo file(ToQString(aFileName));
  if (file.absolutePath() == ProgramFolder()) QDir().mkpath(ProgramFolder());
  // Cleared so that a value left by an earlier call is not reported as the reason; if it stays 0
  // the message gives none.
  errno = 0;
  if (!WriteFileBytesAtomic(aFileName, bytes)) {
    std::string reason = errno != 0 ? std::string(" (") + std::strerror(errno) + ")" : std::string();
    hub_.QuillonErrorMessage(nullptr, std::string(kScriptNotSaved) + aFileName + reason);
    return false;
  }
  Log(std::string(kScriptSaved) + aFileName);
  return true;
}

bool TCompareCommands::SaveToUpdateScriptFile() {
  // An empty name means no file is wanted, which counts as success.
  const std::string& file = context_.State.UpdateScript;
  return file.empty() || SaveUpdateScript(file);
}

// ---- Commands

bool TCompareCommands::CmdCompare() {
  // The choices are stored before the run, so a failed run does not lose them.
  SaveSettings();
  TerminateRequested = false;
  context_.View.ClearLogs();
  context_.Log.ApplySaveLogBox();
  // The second test catches a stop requested after CompareDataBase formed its result, for example
  // while the view was being updated.
  bool ok = CompareDataBase() && !TerminateRequested;
  // A run that failed or was stopped never replaces the script: a model read
  // in part would have the update drop whatever was not read.
  if (ok) ok = SaveToUpdateScriptFile();
  Log(ok ? kCompareDone : kCompareFailed);
  TerminateRequested = false;
  return ok;
}

// Runs one comparison with a mode flag of the state raised, the flag being passed as a pointer to
// member. SetQuillonOptions then accepts a blank script for the side that the mode leaves empty.
bool TCompareCommands::RunWholeDatabaseMode(bool TMainState::*aMode, std::string_view aDone,
                                            std::string_view aFailed) {
  TerminateRequested = false;
  context_.View.ClearLogs();
  context_.State.*aMode = true;
  bool ok = CompareDataBase() && !TerminateRequested;
  if (ok) ok = SaveToUpdateScriptFile();
  Log(ok ? aDone : aFailed);
  // Lowered whatever the result, or the next plain comparison would run in this mode.
  context_.State.*aMode = false;
  TerminateRequested = false;
  return ok;
}

bool TCompareCommands::CmdDBCreateScript() {
  return RunWholeDatabaseMode(&TMainState::DBCreateScript, kExtractDone, kExtractFailed);
}

bool TCompareCommands::CmdExtractDbSeparate(const std::string& aFolder) {
  std::error_code error;
  if (aFolder.empty() || !std::filesystem::is_directory(aFolder, error)) {
    Refuse("Directory not exists: " + aFolder);
    return false;
  }
  Log("Extract database...");
  TerminateRequested = false;
  context_.View.ClearLogs();
  TMainState& state = context_.State;
  state.DBCreateScript = true;
  // A reference into the master's metadata, so clear() below empties the same string and later
  // runs do not inherit the folder.
  std::string& save_dir = hub_.DBStructure1.Metadata()->MetadataSaveDir;
  save_dir = aFolder;
  const bool ok = CompareDataBase() && !TerminateRequested;
  Log(ok ? kExtractDone : kExtractFailed);
  save_dir.clear();
  state.DBCreateScript = false;
  Log(kProcessDone);
  TerminateRequested = false;
  return ok;
}

// First step of a profile run: reads both databases into the structures and leaves them there for
// CmdProfileCompareDatabases. No script is made or saved here.
bool TCompareCommands::CmdProfileExtractMetadata(const TProfileData& aProfile) {
  ClearBeforeExtractMetadata();
  // The hub keeps a bare pointer to the caller's profile, so it must be taken back before this
  // method returns.
  hub_.fProfileData = &aProfile;
  hub_.fUseProfile = true;
  SetProfileLinks(hub_.Quillon, &aProfile);
  bool ok = false;
  // A std::exception is turned into a message, so that the clean-up after the block still runs.
  try {
    if (SetQuillonOptions()) {
      TRunView& view = context_.View;
      view.SetRunning(true);
      const int errors_before = hub_.ErrorsReported();
      ok = hub_.Quillon.ExtractDatabases() && !TerminateRequested;
      if (hub_.Quillon.MsgManager().IsErr()) {
        view.ShowMessages(hub_.Quillon.MsgManager());
        ok = false;
      }
      if (hub_.ErrorsReported() != errors_before) ok = false;
      view.SetRunning(false);
      view.FillGauge();
    }
  } catch (const std::exception& e) {
    hub_.QuillonErrorMessage(nullptr, e.what());
    context_.View.SetRunning(false);
    ok = false;
  }
  // Reached after a success, a refusal and a caught exception alike. Without it SetQuillonOptions
  // would go on reading a profile that may be gone.
  hub_.fUseProfile = false;
  hub_.fProfileData = nullptr;
  SetProfileLinks(hub_.Quillon, nullptr);
  TerminateRequested = false;
  return ok;
}

// Second step of a profile run. It neither clears nor sets up the structures, so
// CmdProfileExtractMetadata must have filled them before.
bool TCompareCommands::CmdProfileCompareDatabases(const TProfileData& aProfile) {
  TerminateRequested = false;
  TRunView& view = context_.View;
  view.SetRunning(true);
  context_.Log.AddToLogSum(kComparingStarted);
  const int errors_before = hub_.ErrorsReported();
  // The comparison pairs the objects afresh: the links made by hand go with it.
  SetProfileLinks(hub_.Quillon, &aProfile);
  hub_.Quillon.CompareDatabases();
  // The links are taken away again, so a later plain comparison does not pair tables by this
  // profile.
  SetProfileLinks(hub_.Quillon, nullptr);
  context_.Log.AddToLogSum(kComparingFinished);
  bool ok = !TerminateRequested && hub_.ErrorsReported() == errors_before;
  if (hub_.Quillon.MsgManager().IsErr()) {
    view.ShowMessages(hub_.Quillon.MsgManager());
    ok = false;
  }
  view.SetRunning(false);
  view.FillGauge();
  if (ok) ok = SaveToUpdateScriptFile();
  Log(ok ? kCompareDone : kCompareFailed);
  TerminateRequested = false;
  return ok;
}

bool TCompareCommands::CmdDropObjects() {
  return RunWholeDatabaseMode(&TMainState::DropDbObjects, kProcessDone, kProcessFailed);
}

// Compares and updates each checked alias in turn, in several passes if asked. The result is true
// when no step failed and the batch was not stopped. aFirstPassRecord, if not empty, names a file
// that receives the first comparison's script before that script is executed.
bool TCompareCommands::CmdCompareUpdate(const std::string& aFirstPassRecord) {
  // Refuses a second start while a batch runs, as both would share the checked set, the state and
  // the hub.
  if (BatchCompareUpdateRunning) return false;
  context_.Log.ApplySaveLogBox();
  TMainState& state = context_.State;
  // The batch runs the script on the target's database; a script names none.
  if (state.Target.IsScript()) {
    Refuse(kUpdateNeedsDatabase);
    return false;
  }
  // With nothing checked, the window's target alias is the whole batch.
  if (CheckedAliases.empty()) {
    const TAliasNode* target = FindPickedAlias(context_.Aliases, state.Target.AliasID, state.Target.Alias);
    if (target == nullptr) return false;
    CheckedAliases.insert(target);
  }

  BatchCompareUpdateRunning = true;
  TerminateRequested = false;
  context_.Log.AddToLogSum(kBatchStarted);
  context_.View.SetRunning(true);
  bool ok = true;
  // One record for the batch: with 3 aliases and 2 passes each, just the first successful
  // comparison is saved here.
  bool record_pending = !aFirstPassRecord.empty();
  // The order is that of the tree. The loop walks a separate list, so erasing from CheckedAliases
  // inside it does not disturb it.
  for (const TAliasNode* node : context_.Aliases.PreOrder()) {
    if (!CheckedAliases.contains(node)) continue;
    // CompareDataBase takes its target from the state. The ID is set along with the name because
    // two aliases may share one; the last alias worked on stays chosen after the batch.
    state.Target.Alias = node->Data.DbAlias;
    state.Target.AliasID = node->Data.ID;
    // A RepeatCount of 0 gives no pass: the alias is unchecked without being compared.
    for (int pass = 0; pass < state.RepeatCount; ++pass) {
      // A failed comparison gives up this alias; the batch goes on with the next one unless a stop
      // was requested.
      if (!CompareDataBase()) {
        ok = false;
        break;
      }
      if (TerminateRequested) break;
      if (record_pending) {
        record_pending = false;
        // No record, no update: the run must leave a trace of what it changed.
        if (!SaveUpdateScript(aFirstPassRecord)) {
          ok = false;
          break;
        }
      }
      const bool updated = UpdateDataBase();
      if (!updated) ok = false;
      // A failed update ends the passes when BreakOnError is on; otherwise ok is false but further
      // passes may follow.
      if ((!updated && state.BreakOnError) || TerminateRequested) break;
      if (!state.RepeatCompareUpdate) break;
      // Passes go on while the executor still reports an update script: with a RepeatCount of 5
      // and none reported after pass 2, the other three are skipped.
      const TCustomSQLExec* exec = hub_.Quillon.SQLExec();
      if (exec == nullptr || !exec->IsUpdateScript()) break;
    }
    if (TerminateRequested) break;  // the alias stays checked
    // Done after a failure too, so a later batch does not take up this alias by itself.
    CheckedAliases.erase(node);
  }
  // Copied, because the flag is lowered before the result is returned.
  const bool terminated = TerminateRequested;
  if (terminated) {
    Log(kBatchAbort);
    context_.Log.AddToLogSum("## " + std::string(kBatchAbort));
  }
  context_.Log.AddToLogSum(kBatchFinished);
  context_.View.SetRunning(false);
  BatchCompareUpdateRunning = false;
  TerminateRequested = false;
  return ok && !terminated;
}

void TCompareCommands::CmdTerminate() {
  // Just raises the flag: the steps look at it between their actions, so the current one may still
  // finish.
  TerminateRequested = true;
  Log(kTerminate);
}

void TCompareCommands::CmdBreakOnError(bool checked) {
  // The state serves later runs, as UpdateDataBase copies it to the executor; the present executor
  // is set as well, so the choice does not wait for the next update.
  context_.State.BreakOnError = checked;
  if (TCustomSQLExec* exec = hub_.Quillon.SQLExec()) exec->BreakOnError = checked;
}

}  // namespace qln

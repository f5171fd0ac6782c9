/*
 * Wires the readers, script executors, connection and comparison engine together and steers a run
 * through the engine's events. The before-extract handlers choose a reader for each side, from a
 * profile, script files or an alias, and point the one shared connection at the database to be
 * read. After extraction the metadata goes to the view and the connection is set to the engine's
 * database type; the compare handlers then pick the executor and show its script. Because the
 * connection and the catalogue readers serve both sides, a database side has to be prepared just
 * before it is read.
 */
#include "app/core/qln_data_mod.h"

#include <exception>

#include "access/readers/custom_script_extract.h"
#include "access/readers/script_file_names.h"
#include "app/core/alias_tree.h"
#include "app/core/compare_log.h"
#include "app/core/main_state.h"
#include "app/core/profile_data.h"
#include "app/core/prompter.h"
#include "app/core/run_view.h"
#include "app/core/secret_mask.h"
#include "core/model/objs.h"
#include "core/script/plain_sql_exec.h"
#include "rtl/encoding.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;

namespace {

// The log texts of this module, word for word as users and tests know them.
constexpr std::string_view kTargetFromScripts = "Extracting target metadata from script(s): ";
constexpr std::string_view kMasterFromScripts = "Extracting master metadata from script(s): ";
constexpr std::string_view kTargetFromDatabase = "Extracting target database metadata: ";
constexpr std::string_view kMasterFromDatabase = "Extracting master database metadata: ";
constexpr std::string_view kExtractingMetadata = "Extracting metadata: ";
constexpr std::string_view kShowingMetadata = "Showing metadata: ";
constexpr std::string_view kExtractionCompleted = "Extraction of metadata is completed.";
constexpr std::string_view kComparingDatabases = "< Comparing databases... >";
constexpr std::string_view kShowingResult = "Showing Result Script...";
constexpr std::string_view kNeedUpdate = "Comparing: Need Update Target-DB";
constexpr std::string_view kNoDifferences = "Comparing: No differences encountered...";
constexpr std::string_view kUnprocessedDifferences =
    "Comparer found some differences, that could not be processed automatically.";
constexpr std::string_view kFileNotFound = "File not found: ";
constexpr std::string_view kCannotRead = "Cannot read file: ";

// The error event of the component that asked for a script.
void ReportToAsker(TObject* Sender, const std::string& text) {
  // The same load handler serves script readers and executors, so the sender's type decides whose
  // error event fires; a sender of neither kind falls back to the default message hook.
  if (auto* reader = dynamic_cast<TCustomExtract*>(Sender))
    reader->DoErrorMessage(text);
  else if (auto* exec = dynamic_cast<TCustomSQLExec*>(Sender))
    exec->DoErrorMessage(text);
  else
    DefaultShowMessage(text);
}

}  // namespace

// An update script takes precedence over warnings; without one, the warning script decides between
// "no differences" and "could not be processed". The database name is added only for InterBase,
// and only when the executor is a TPlainSQLExec with a name set: for "shop.fdb" the line ends in
// "Target-DB (shop.fdb)", otherwise in "Target-DB...".
std::string CompareOutcomeLine(const TQuillon& aEngine) {
  const TCustomSQLExec* exec = aEngine.SQLExec();
  if (exec != nullptr && exec->IsUpdateScript()) {
    const auto* plain = dynamic_cast<const TPlainSQLExec*>(exec);
    const std::string database = plain != nullptr ? plain->ConnectionOptions().DatabaseName : std::string();
    if (aEngine.DatabaseType() == dbInterBase && !database.empty())
      return std::string(kNeedUpdate) + " (" + database + ")";
    return std::string(kNeedUpdate) + "...";
  }
  return std::string(aEngine.WrnScript().Empty() ? kNoDifferences : kUnprocessedDifferences);
}

// The handlers set here capture this, and the components keep pointers to one another, so the
// module must stay at one address for as long as any of them can fire an event.
TqlnDataMod::TqlnDataMod(const TShellContext& context) : context_(context) {
  DBStructure1.Name = "DBStructure1";
  DBStructure2.Name = "DBStructure2";

  QLNConnection.Name = "QLNConnection";
  QLNConnection.SetDatabaseType(dbInterBase);
  QLNConnection.MySQLServerOptions().SQLServerVersion = TMySQLServerVersionType::st_MySQL_3x;
  QLNConnection.OnErrorMessage = [this](TObject* s, const std::string& t) { QuillonErrorMessage(s, t); };
  QLNConnection.OnLogNextLine = [this](TObject* s, const std::string& t) { QuillonLogNextLine(s, t); };

  const std::pair<TCustomExtract*, std::string_view> readers[] = {
      {&IBScriptExtract, "IBScriptExtract"},       {&ASAScriptExtract, "ASAScriptExtract"},
      {&MySQLScriptExtract, "MySQLScriptExtract"}, {&OracleScriptExtract, "OracleScriptExtract"},
      {&MSSQLScriptExtract, "MSSQLScriptExtract"}, {&PGScriptExtract, "PGScriptExtract"},
      {&DB2ScriptExtract, "DB2ScriptExtract"},     {&ASEScriptExtract, "ASEScriptExtract"}};
  for (const auto& [reader, name] : readers) {
    reader->Name = name;
    WireExtract(*reader);
  }
  // Has to be set before the executors are finished below, since MSSQLExec takes over this same
  // handler. The master's own reader takes it over too, in GetMasterScriptExtract.
  MSSQLScriptExtract.OnLoadScript = [this](TObject* s, const std::string& f, std::vector<std::string>& l,
                                           bool& loaded) { MSSQLScriptExtractLoadScript(s, f, l, loaded); };

  // The catalogue readers read through the hub's one connection.
  const std::pair<TCustomDBExtract*, std::string_view> catalogue_readers[] = {
      {&IBDBExtract, "IBDBExtract"},         {&MySQLDBExtract, "MySQLDBExtract"},
      {&PGDBExtract, "PGDBExtract"},         {&OracleDBExtract, "OracleDBExtract"},
      {&MSSQLDBExtract, "MSSQLDBExtract"},   {&DB2DBExtract, "DB2DBExtract"},
      {&ASADBExtract, "ASADBExtract"},       {&ASEDBExtract, "ASEDBExtract"},
      {&OLEDBExtract, "OLEDBExtract"},       {&MSAccessDBExtract, "MSAccessDBExtract"}};
  for (const auto& [reader, name] : catalogue_readers) {
    reader->Name = name;
    WireExtract(*reader);
    reader->SetQLNConnection(&QLNConnection);
    reader->SetDBStructure(&DBStructure1);
  }

  const std::pair<TSQLExec*, std::string_view> executors[] = {
      {&IBSQLExec, "IBSQLExec"},         {&ASASQLExec, "ASASQLExec"}, {&MySQLExec, "MySQLExec"},
      {&OracleSQLExec, "OracleSQLExec"}, {&MSSQLExec, "MSSQLExec"},   {&PGSQLExec, "PGSQLExec"},
      {&DB2SQLExec, "DB2SQLExec"},       {&ASESQLExec, "ASESQLExec"}};
  for (const auto& [exec, name] : executors) {
    exec->Name = name;
    exec->SetQLNConnection(&QLNConnection);
    exec->OnLogNextLine = [this](TObject* s, const std::string& t) { QuillonLogNextLine(s, t); };
    exec->OnProgressUpdate = [this](TObject* s, int v, int m) { SQLExecProgressUpdate(s, v, m); };
    exec->OnErrorMessage = [this](TObject* s, const std::string& t) { QuillonErrorMessage(s, t); };
  }
  MSSQLExec.OnLoadScript = MSSQLScriptExtract.OnLoadScript;

  Quillon.Name = "Quillon";
  Quillon.SetDatabaseType(dbInterBase);
  // DBStructure1 is the master and DBStructure2 the target throughout this module;
  // QuillonAfterExtract and PrepareAliasSide rely on that pairing.
  Quillon.SetDBStructureMaster(&DBStructure1);
  Quillon.SetDBStructureTarget(&DBStructure2);
  // InterBase is only the starting choice: QuillonBeforeCompare replaces this executor by the one
  // for the engine's database type.
  Quillon.SetSQLExec(&IBSQLExec);
  Quillon.MSSQLServerOptions().MSSQLCompareOptions().UpdateColumnPosition = true;
  Quillon.MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers = false;
  Quillon.ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers = true;
  Quillon.OnProgressUpdate = [this](TObject* s, int v, int m) { SQLExecProgressUpdate(s, v, m); };
  Quillon.OnLogNextLine = [this](TObject* s, const std::string& t) { QuillonLogNextLine(s, t); };
  Quillon.OnErrorMessage = [this](TObject* s, const std::string& t) { QuillonErrorMessage(s, t); };
  Quillon.OnBeforeExtract = [this](TObject* s) { QuillonBeforeExtract(s); };
  Quillon.OnBeforeExtractTarget = [this](TObject* s) { QuillonBeforeExtractTarget(s); };
  Quillon.OnAfterExtractTarget = [this](TObject* s) { QuillonAfterExtractTarget(s); };
  Quillon.OnBeforeExtractMaster = [this](TObject* s) { QuillonBeforeExtractMaster(s); };
  Quillon.OnAfterExtract = [this](TObject* s) { QuillonAfterExtract(s); };
  Quillon.OnBeforeCompare = [this](TObject* s) { QuillonBeforeCompare(s); };
  Quillon.OnAfterCompare = [this](TObject* s) { QuillonAfterCompare(s); };
}

TqlnDataMod::~TqlnDataMod() = default;

void TqlnDataMod::LeaveModelsToExit() {
  // A side may have no model, in which case Objs() gives null and the side is skipped.
  for (TDBStructure* side : {&DBStructure1, &DBStructure2})
    if (TCustomObjs* model = side->Objs()) model->AbandonObjects();
}

// Used for the readers wired in the constructor and for the master's script readers made later, so
// both kinds report alike. The debug event takes over the log handler, which must therefore be
// assigned first.
void TqlnDataMod::WireExtract(TCustomExtract& aReader) {
  aReader.OnProgressUpdate = [this](TObject* s, int v, int m) { QuillonProgressUpdate(s, v, m); };
  aReader.OnLogNextLine = [this](TObject* s, const std::string& t) { QuillonLogNextLine(s, t); };
  aReader.OnDebugMessage = aReader.OnLogNextLine;
  aReader.OnErrorMessage = [this](TObject* s, const std::string& t) { QuillonErrorMessage(s, t); };
}

// ---- Selectors

TCustomExtract* TqlnDataMod::GetScriptExtract(TDatabaseType aDatabaseType) {
  // Types without a script reader, such as dbMSAccess and dbCustomOLEDB, give null, so callers
  // have to expect it.
  switch (aDatabaseType) {
    case dbInterBase: return &IBScriptExtract;
    case dbSybaseASA: return &ASAScriptExtract;
    case dbMySQL: return &MySQLScriptExtract;
    case dbOracle: return &OracleScriptExtract;
    case dbMSSQL: return &MSSQLScriptExtract;
    case dbPostgreSQL: return &PGScriptExtract;
    case dbDB2: return &DB2ScriptExtract;
    case dbSybaseASE: return &ASEScriptExtract;
    default: return nullptr;
  }
}

// Gives the master a script reader of its own, made on first use, so that its files can be read
// while the shared reader works on the target. It takes the shared reader's name, events and
// script loader, so its reports look the same. Where no second reader can be made the shared one
// is returned, and the sides then have to be read in turn.
TCustomExtract* TqlnDataMod::GetMasterScriptExtract(TDatabaseType aDatabaseType) {
  TCustomExtract* shared = GetScriptExtract(aDatabaseType);
  auto* twin = dynamic_cast<TCustomScriptExtract*>(shared);
  if (twin == nullptr) return shared;  // a reader of another kind reads both sides, one after the other
  // Taken by reference, so the reader made below stays in MasterScriptExtracts for later calls.
  // When NewScriptExtract gives null the slot stays empty, and the next call tries again.
  std::unique_ptr<TCustomScriptExtract>& reader = MasterScriptExtracts[aDatabaseType];
  if (reader == nullptr) {
    reader = NewScriptExtract(aDatabaseType);
    if (reader == nullptr) return shared;
    reader->Name = twin->Name;
    WireExtract(*reader);
    reader->OnLoadScript = twin->OnLoadScript;
  }
  return reader.get();
}

TCustomExtract* TqlnDataMod::GetDBExtract(TDatabaseType aDatabaseType) {
  // Every dialect with a catalogue has its reader here, a component of the
  // hub wired with WireExtract and bound to QLNConnection.
  switch (aDatabaseType) {
    case dbInterBase: return &IBDBExtract;
    case dbMySQL: return &MySQLDBExtract;
    case dbOracle: return &OracleDBExtract;
    case dbMSSQL: return &MSSQLDBExtract;
    case dbPostgreSQL: return &PGDBExtract;
    case dbDB2: return &DB2DBExtract;
    case dbSybaseASA: return &ASADBExtract;
    case dbSybaseASE: return &ASEDBExtract;
    case dbMSAccess: return &MSAccessDBExtract;
    case dbCustomOLEDB: return &OLEDBExtract;
    default: return nullptr;
  }
}

TSQLExec* TqlnDataMod::GetSQLExec(TDatabaseType aDatabaseType) {
  // dbMSAccess and dbCustomOLEDB have a catalogue reader but no executor, so they give null here.
  switch (aDatabaseType) {
    case dbInterBase: return &IBSQLExec;
    case dbSybaseASA: return &ASASQLExec;
    case dbMySQL: return &MySQLExec;
    case dbOracle: return &OracleSQLExec;
    case dbMSSQL: return &MSSQLExec;
    case dbPostgreSQL: return &PGSQLExec;
    case dbDB2: return &DB2SQLExec;
    case dbSybaseASE: return &ASESQLExec;
    default: return nullptr;
  }
}

// ---- Before and after the extraction

void TqlnDataMod::QuillonBeforeExtract(TObject* /*Sender*/) {
  Quillon.SetShowFullLog(context_.State.FullLog);
  // Two script sides: the master's reader takes its files now, so that the
  // engine reads it while it reads the target; BeforeExtractSide then only
  // logs the master's line in its place.
  const TMainState& state = context_.State;
  // Cleared at the start of each run: a value left from an earlier one would make
  // BeforeExtractSide skip preparing the master's reader.
  master_script_ready_ = false;
  // Only two plain script sides qualify: a profile overrides the sides chosen in the state, and
  // each whole-database mode leaves one side unread.
  if (!(fUseProfile && fProfileData != nullptr) && !state.DropDbObjects && !state.DBCreateScript &&
      state.Master.IsScript() && state.Target.IsScript()) {
    TCustomExtract* master = GetMasterScriptExtract(ComboIndexToDatabaseType(state.Master.DBTypeItem));
    TCustomExtract* target = GetScriptExtract(ComboIndexToDatabaseType(state.Target.DBTypeItem));
    // One reader cannot hold both sides' files at once, so the two must be different objects. With
    // two dbOracle scripts the target gets OracleScriptExtract and the master its own second
    // reader, which makes this true. If the master fell back to the shared reader it is false, and
    // each side is prepared in its own event.
    master_script_ready_ = master != nullptr && master != target;
    if (master_script_ready_) PrepareScriptSide(true, state.Master);
  }
  // Handed over when false as well, so the engine does not keep the value of the run before.
  Quillon.MasterReadyBeforeTarget = master_script_ready_;
}

void TqlnDataMod::QuillonBeforeExtractTarget(TObject* /*Sender*/) {
  BeforeExtractSide(false);
}

void TqlnDataMod::QuillonBeforeExtractMaster(TObject* /*Sender*/) {
  BeforeExtractSide(true);
}

// Prepares one side by the first source that applies: a whole-database mode that skips it, then
// the profile, then script files, then the picked alias. A skipped side returns before its
// extractor or the connection is touched.
void TqlnDataMod::BeforeExtractSide(bool master) {
  const TMainState& state = context_.State;
  // The whole-database modes leave one side empty: "Database create script..."
  // creates every master object, "Drop DB-objects..." drops every target one.
  if (master ? state.DropDbObjects : state.DBCreateScript) {
    (master ? Quillon.AllowExtractMaster : Quillon.AllowExtractTarget) = false;
    return;
  }
  // With a profile in use both sides come from its data, and the sides chosen in the state are
  // ignored.
  if (fUseProfile && fProfileData != nullptr) {
    PrepareProfileSide(master, master ? fProfileData->MasterDB : fProfileData->TargetDB);
    return;
  }
  const TSideChoice& side = master ? state.Master : state.Target;
  if (side.IsScript()) {
    AnnounceScriptSide(master, side);
    if (!(master && master_script_ready_)) PrepareScriptSide(master, side);
    return;
  }
  const TAliasNode* node = FindPickedAlias(context_.Aliases, side.AliasID, side.Alias);
  if (node == nullptr) {
    SetExtractor(master, nullptr);  // the engine reports the side it cannot read
    return;
  }
  PrepareAliasSide(master, node->Data);
}

void TqlnDataMod::AnnounceScriptSide(bool master, const TSideChoice& side) {
  QuillonLogNextLine(this, std::string(master ? kMasterFromScripts : kTargetFromScripts) + side.ScriptFiles);
}

void TqlnDataMod::PrepareScriptSide(bool master, const TSideChoice& side) {
  const TDatabaseType db = ComboIndexToDatabaseType(side.DBTypeItem);
  TCustomExtract* reader = master ? GetMasterScriptExtract(db) : GetScriptExtract(db);
  // For a type without a script reader this sets a null extractor; the cast below then gives null
  // too, and no file name is set.
  SetExtractor(master, reader);
  if (auto* script_reader = dynamic_cast<TCustomScriptExtract*>(reader))
    script_reader->SetScriptFileName(side.ScriptFiles);
}

// Points the shared connection at the alias's database and sets up the catalogue reader for it.
// This overwrites the connection settings of the side prepared before, so that side must have been
// read by now.
void TqlnDataMod::PrepareAliasSide(bool master, const TDBInfoData& alias) {
  // The update script is meant for the target, so only the target's alias is passed to the view.
  if (!master) context_.View.SelectScriptAlias(alias.DbAlias);
  const TDatabaseType db = alias.DatabaseType();
  SelectConnectionType(db);
  QLNConnection.SetDatabaseType(db);
  TCustomExtract* reader = GetDBExtract(db);
  SetExtractor(master, reader);
  const std::string line =
      std::string(master ? kMasterFromDatabase : kTargetFromDatabase) + "\"" + alias.DbCaption() + "\".";
  QuillonLogNextLine(this, line);
  // A database side is noted in the log sum as well; the line of a script side goes to the log
  // only.
  AddToLogSum(line);

  // Registered before the connection is given the password, so that text logged from then on can
  // be masked.
  context_.Secrets.Add(alias.Password);
  alias.AssignToConnection(QLNConnection);
  TConnectionOptions& options = QLNConnection.ConnectionOptions();
  // Only InterBase asks for missing login values, and one empty value is enough: with a user name
  // but no password the dialog still opens, and is passed the known name and role.
  if (db == dbInterBase && (options.DBUserName.empty() || options.DBPassword.empty())) {
    // A cancelled login leaves the values as they were and the run goes on:
    // the connection's own failure then says what is wrong.
    std::string user = options.DBUserName, password = options.DBPassword, role = options.DBRoleName;
    DatabaseLoginDialog(alias.DatabaseName(), user, password, role);
    // A password typed in the dialog is not the one registered above, so it is added before it
    // reaches the connection options.
    context_.Secrets.Add(password);
    options.DBUserName = user;
    options.DBPassword = password;
    options.DBRoleName = role;
  }
  // For a null reader, or one that is not a TOLEDBExtract, the cast gives null and the setting is
  // skipped.
  if (auto* oledb = dynamic_cast<TOLEDBExtract*>(reader)) oledb->AllowSystemTables = alias.AllowSystemTables;
  if (reader != nullptr) {
    // The filters hold one name per line. They are set each time, even when empty, because the
    // reader is shared: the names of the other side or of an earlier run would otherwise still
    // apply.
    reader->SetIncludeObjsNames(SplitLines(alias.InclObjsNames));
    reader->SetExcludeObjsNames(SplitLines(alias.ExclObjsNames));
    (master ? DBStructure1 : DBStructure2).db_prefix = alias.db_prefix;
  }
}

// The profile's counterpart of PrepareAliasSide, with the same effect on the shared connection. It
// opens no login dialog, writes no log line and selects no alias in the view.
void TqlnDataMod::PrepareProfileSide(bool master, const TDatabaseData& side) {
  const TDatabaseType db = side.DatabaseType();
  SelectConnectionType(db);
  context_.Secrets.Add(side.Password);
  side.AssignToConnection(QLNConnection);
  TCustomExtract* reader = GetDBExtract(db);
  SetExtractor(master, reader);
  if (auto* oledb = dynamic_cast<TOLEDBExtract*>(reader)) oledb->AllowSystemTables = side.AllowSystemTables;
  if (reader != nullptr) {
    // Trimmed before the split, so that white space around the whole list does not turn into
    // names.
    reader->SetIncludeObjsNames(SplitLines(Trim(side.InclObjsNames)));
    reader->SetExcludeObjsNames(SplitLines(Trim(side.ExclObjsNames)));
  }
}

// A connection type that cannot be set is reported and counted as an error but not thrown further,
// so the calling handler still goes on to set the extractor or bind the executor.
void TqlnDataMod::SelectConnectionType(TDatabaseType aDatabaseType) {
  try {
    QLNConnection.SetConnectionType(DefaultConnectionType(aDatabaseType));
  } catch (const std::exception& e) {
    QuillonErrorMessage(&QLNConnection, Trim(e.what()));
  }
}

void TqlnDataMod::SetExtractor(bool master, TCustomExtract* aReader) {
  if (master)
    Quillon.SetExtractorMaster(aReader);
  else
    Quillon.SetExtractorTarget(aReader);
}

void TqlnDataMod::QuillonAfterExtractTarget(TObject* /*Sender*/) {
  // Errors are brought up as soon as the target has been read, without waiting for the end of the
  // extraction.
  if (Quillon.MsgManager().IsErr()) context_.View.ShowErrorsCommand();
}

void TqlnDataMod::QuillonAfterExtract(TObject* /*Sender*/) {
  // After an error the whole step is left out: no metadata text, no data tree and no rebinding of
  // the connection.
  if (Quillon.MsgManager().IsErr()) return;
  TRunView& view = context_.View;
  TObjs* master = DBStructure1.Metadata();
  TObjs* target = DBStructure2.Metadata();
  // The per-object files are written while the master's script is, so it is
  // written whenever they are asked for, shown or not.
  if (!context_.State.ShowMetadata && !master->MetadataSaveDir.empty()) {
    Quillon.IBServerOptions().SQLDialect = master->IBServerOptions().SQLDialect;
    QuillonLogNextLine(this, std::string(kExtractingMetadata) + master->ConnectionOptions().DatabaseName);
    master->ExtractMetadata();
  }
  if (context_.State.ShowMetadata) {
    // The log reads the same whether or not the view shows the text; the
    // master's is written for the per-object files too.
    const bool master_text = view.ShowsMetadata() || !master->MetadataSaveDir.empty();
    Quillon.IBServerOptions().SQLDialect = master->IBServerOptions().SQLDialect;
    QuillonLogNextLine(this, std::string(kExtractingMetadata) + master->ConnectionOptions().DatabaseName);
    if (master_text) master->ExtractMetadata();
    // The gauge moves whether or not the text was written. This branch makes four steps and one
    // follows it, so a run that shows metadata makes five here and any other makes one.
    view.StepGauge();
    // The engine's dialect follows the side being written: with a dialect 1 master and a dialect 3
    // target it changes from 1 to 3 here, and this method leaves it at 3.
    Quillon.IBServerOptions().SQLDialect = target->IBServerOptions().SQLDialect;
    QuillonLogNextLine(this, std::string(kExtractingMetadata) + target->ConnectionOptions().DatabaseName);
    if (view.ShowsMetadata()) target->ExtractMetadata();
    view.StepGauge();
    QuillonLogNextLine(this, std::string(kShowingMetadata) + master->ConnectionOptions().DatabaseName);
    QuillonLogNextLine(this, std::string(kShowingMetadata) + target->ConnectionOptions().DatabaseName);
    view.ShowMetadata(master->MetaData, target->MetaData);
    view.StepGauge();
    view.StepGauge();
  }
  view.StepGauge();
  view.ShowDataTree(master, target);
  // The connection may still be set up for the side read last, so it gets the engine's type before
  // the executor is bound to it.
  SelectConnectionType(Quillon.DatabaseType());
  QLNConnection.SetDatabaseType(Quillon.DatabaseType());
  BindSQLExec();
  QuillonLogNextLine(this, std::string(kExtractionCompleted));
}

// ---- Before and after the comparison

void TqlnDataMod::QuillonBeforeCompare(TObject* /*Sender*/) {
  QuillonLogNextLine(this, std::string(kComparingDatabases));
  // Chosen from the engine's type at this point, after the extraction; a type without an executor
  // sets null, which QuillonAfterCompare and BindSQLExec both check for.
  Quillon.SetSQLExec(GetSQLExec(Quillon.DatabaseType()));
}

void TqlnDataMod::QuillonAfterCompare(TObject* /*Sender*/) {
  QuillonLogNextLine(this, std::string(kShowingResult));
  TCustomSQLExec* exec = Quillon.SQLExec();
  // Without an executor there is no script to show, but the gauge step, the outcome line and the
  // warnings still follow.
  if (exec != nullptr) {
    std::vector<std::string> lines;
    exec->GetScript(lines, true);
    context_.View.ShowUpdateScript(lines, *exec);
  }
  context_.View.StepGauge();
  QuillonLogNextLine(this, CompareOutcomeLine(Quillon));
  context_.View.ShowWarnings(Quillon);
  // Bound again because QuillonBeforeCompare may have put in a different executor since the
  // binding at the end of the extraction.
  BindSQLExec();
}

// Gives the executor and the shared connection the engine's connection options, in place of those
// left by the side read last, so that both name the same database. Does nothing when the engine's
// executor is null or not a TSQLExec.
void TqlnDataMod::BindSQLExec() {
  auto* exec = dynamic_cast<TSQLExec*>(Quillon.SQLExec());
  if (exec == nullptr) return;
  exec->SetQLNConnection(&QLNConnection);
  exec->ConnectionOptions().Assign(Quillon.ConnectionOptions());
  QLNConnection.ConnectionOptions().Assign(Quillon.ConnectionOptions());
}

// ---- Progress, log and errors

void TqlnDataMod::QuillonProgressUpdate(TObject* /*Sender*/, int Value, int MaxValue) {
  context_.View.SetGauge(Value, MaxValue);
}

// Serves the engine's own progress as well as the executors'. Unlike the readers' handler it also
// moves the update gauge and runs the message hook.
void TqlnDataMod::SQLExecProgressUpdate(TObject* /*Sender*/, int Value, int MaxValue) {
  context_.View.SetGauge(Value, MaxValue);
  context_.View.SetUpdateGauge(Value, MaxValue);
  DoProcessMessages();
}

// The message hook runs after each line, so whatever it does happens in the middle of an
// extraction or comparison. Code that logs should have its state in order before it calls this.
void TqlnDataMod::QuillonLogNextLine(TObject* /*Sender*/, const std::string& LogLine) {
  LogNextLineProc(LogLine);
  DoProcessMessages();
}

// Counts the error, then writes the same prefixed line to the log and to the log sum. Reporting
// does not stop the run by itself: the component that failed decides whether to go on.
void TqlnDataMod::QuillonErrorMessage(TObject* /*Sender*/, const std::string& ErrMsg) {
  ++errors_reported_;
  const std::string line = std::string(kErrorLinePrefix) + ErrMsg;
  LogNextLineProc(line);
  AddToLogSum(line);
  DoProcessMessages();
}

void TqlnDataMod::AddToLogSum(const std::string& text) {
  context_.Log.AddToLogSum(text);
}

// Loads a script that a reader or an executor asks for. On failure the asker's error event is
// fired while aScript and Loaded are left untouched, so the asker has to pass Loaded as false.
void TqlnDataMod::MSSQLScriptExtractLoadScript(TObject* Sender, const std::string& FileName,
                                               std::vector<std::string>& aScript, bool& Loaded) {
  // Checked apart from the read, so that a missing file and one that cannot be read give different
  // messages.
  if (!IsScriptFile(FileName)) {
    ReportToAsker(Sender, std::string(kFileNotFound) + FileName);
    return;
  }
  std::optional<std::string> bytes = ReadFileBytes(FileName);
  if (!bytes) {
    ReportToAsker(Sender, std::string(kCannotRead) + FileName);
    return;
  }
  // The bytes are moved into the decoder, which spares a copy of a large script; they must not be
  // used after this.
  aScript = SplitLines(DecodeOwnedScriptFileBytes(std::move(*bytes)));
  // Each line is cut at its first NUL character: "GO", a NUL and "x" leave "GO". A line that
  // begins with one becomes empty but is kept, so the lines after it keep their numbers.
  for (std::string& line : aScript)
    if (const std::size_t nul = line.find('\0'); nul != std::string::npos) line.erase(nul);
  Loaded = true;
}

}  // namespace qln

/*
 * Copies data between two InterBase/Firebird databases and changes generators, keys and triggers
 * in the target. The tools read the master through MDB and change only TDB; nearly all their SQL
 * goes through Select, which returns whole results as text, and Exec, which leaves the commit to
 * its caller. Copying rows needs DropKeysAndDisableTriggers to have run first. The steps share the
 * open transaction of TDB, so each one that commits or reconnects has to leave a transaction
 * running for the next.
 */
#include "app/core/data_tools.h"

#include <memory>

#include "access/connection/sql_text.h"
#include "access/drivers/fb_session.h"
#include "access/fib/fib_bridge.h"
#include "app/core/alias_tree.h"
#include "app/core/compare_commands.h"
#include "app/core/main_state.h"
#include "app/core/prompter.h"
#include "app/core/run_view.h"
#include "app/core/tool_data_mod.h"
#include "core/keywords/quoting.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

// ---- The statements ----------------------------------------------------------

const std::vector<std::string> kUserGeneratorsSQL = {
    "select * from rdb$generators", "where (Rdb$System_Flag <> 1 or Rdb$System_Flag is Null)",
    "order by rdb$generator_name"};

// Views are left out because they have a view source, and so are tables whose names start with
// IBE$.
const std::vector<std::string> kUserTablesSQL = {
    "select * from rdb$relations", "where (rdb$system_flag <> 1 or Rdb$System_Flag is null)",
    "and Rdb$View_Source is null", "and RDB$RELATION_NAME NOT LIKE 'IBE$%' ", "order by rdb$relation_name"};

const std::string kShowTablesSQL =
    " select * from rdb$relations where (rdb$system_flag <> 1 or Rdb$System_Flag is null) and Rdb$View_BLR is null "
    "order by rdb$relation_name ";

// C is the constraint, I1 the index of the foreign key and I2 the index it refers to, found
// through Rdb$foreign_key. Both sides have a relation name, hence the FK_ and PK_ column names:
// callers that drop the constraint need FK_RELATION_NAME, the table that owns it.
const std::string kForeignKeysSQL =
    "Select C.rdb$constraint_name, C.rdb$constraint_type, C.rdb$relation_name FK_RELATION_NAME, C.rdb$index_name "
    "FK_INDEX_NAME, I2.rdb$relation_name PK_RELATION_NAME, I2.RDB$Index_Name PK_INDEX_NAME, I1.RDB$Index_Type "
    "FK_INDEX_TYPE, I2.RDB$Index_Type PK_INDEX_TYPE from Rdb$Relation_Constraints C, rdb$ref_constraints R, "
    "rdb$indices I1, rdb$indices I2 where C.Rdb$Constraint_Type='FOREIGN KEY' and I1.Rdb$index_name = "
    "C.Rdb$index_name and I2.Rdb$index_name=I1.Rdb$foreign_key and R.rdb$constraint_name=C.rdb$constraint_name "
    "Order by C.rdb$relation_name, C.rdb$constraint_name ";

const std::string kPrimaryKeysSQL =
    "Select * from Rdb$Relation_Constraints where Rdb$Constraint_Type='PRIMARY KEY' Order by rdb$relation_name";

// Triggers that implement check constraints are excluded by the NOT EXISTS part, and the join to
// Rdb$Relations keeps only triggers that belong to a table, not to a view.
const std::vector<std::string> kActiveTriggersSQL = {
    "select T.RDB$Trigger_Name",
    "from rdb$triggers T, Rdb$Relations R",
    "where (T.rdb$system_flag <> 1 or T.rdb$system_flag is Null)",
    "And (T.rdb$Trigger_Inactive is Null or T.rdb$Trigger_Inactive = 0)",
    "and NOT EXISTS (SELECT * FROM RDB$CHECK_CONSTRAINTS CHK WHERE",
    "T.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME)",
    "and R.Rdb$Relation_Name=T.Rdb$Relation_Name and R.Rdb$View_BLR is Null",
    " and not (R.rdb$view_blr is not null ",
    "and T.rdb$trigger_name like 'CHECK_%' ",
    "and T.rdb$trigger_source is null)",
    "order by T.rdb$trigger_name"};

// The steps hold string views, not copies. Constants of one source file are initialised in the
// order they are written, so kPrimaryKeysSQL and kForeignKeysSQL must stay above the steps that
// refer to them.
const TDropStep kDropPrk = {"Drop Primary Keys...", kPrimaryKeysSQL, "RDB$RELATION_NAME"};
const TDropStep kDropUnq = {
    "Drop Unique's...",
    "Select C.Rdb$Constraint_Name, C.Rdb$Relation_Name, C.Rdb$Index_Name, I.Rdb$Index_Type from "
    "Rdb$Relation_Constraints C left Join rdb$indices I on I.Rdb$Index_Name = C.Rdb$Index_Name where "
    "C.Rdb$Constraint_Type='UNIQUE' order by C.Rdb$Constraint_Name",
    "RDB$RELATION_NAME"};
const TDropStep kDropFrk = {"Drop Foreign Keys...", kForeignKeysSQL, "FK_RELATION_NAME"};
// Rdb$Check_Constraints has no table column, so the table's name is taken from the trigger that
// carries out the check.
const TDropStep kDropChk = {
    "Drop Checks...",
    "select C.Rdb$Constraint_Name, C.Rdb$Trigger_Name, T.Rdb$Trigger_Source, T.Rdb$Relation_Name from "
    "Rdb$Check_Constraints C, Rdb$Triggers T where T.Rdb$Trigger_Name=C.Rdb$Trigger_Name and "
    "T.Rdb$Trigger_Type=1 Order by C.Rdb$Constraint_Name ",
    "RDB$RELATION_NAME"};

std::string GeneratorNameFromMask(std::string_view mask, std::string_view table) {
  std::string name(mask);
  // Only the first "%" is replaced: "GEN_%_%" for A gives "GEN_A_%".
  if (const auto at = name.find('%'); at != std::string::npos) name.replace(at, 1, table);
  return name;
}

std::vector<std::string> TableFieldsSelection(std::string_view table) {
  // A computed column cannot be given a value in an insert. Whether a column is computed is
  // recorded in its rdb$fields row, which is reached through Rdb$field_Source.
  return {"Select R.Rdb$Field_Name, F.Rdb$Field_Type",
          "from rdb$relation_fields R, rdb$fields F",
          "where R.rdb$relation_name = " + SQLQuotedLiteral(table),
          "and F.Rdb$Field_name = R.Rdb$field_Source",
          "and F.Rdb$Computed_BLR is Null",
          "Order by R.Rdb$Field_Position, R.Rdb$Field_Name"};
}

std::vector<std::string> SyncTablesInsertLines(std::string_view quotedTable, const std::vector<std::string>& quotedFields) {
  std::string values = "values(";
  // Parameter i belongs to field i, so the values passed at execution must come in the order of
  // quotedFields.
  for (std::size_t i = 0; i < quotedFields.size(); ++i) values += (i > 0 ? ",:P" : ":P") + std::to_string(i);
  return {"Insert into " + std::string(quotedTable) + "(" + JoinLines(quotedFields, ",") + ")", values + ")"};
}

std::vector<std::string> CopyTableInsertLines(std::string_view quotedTable, const std::vector<std::string>& quotedFields) {
  std::vector<std::string> lines = {"Insert into " + std::string(quotedTable), "(" + JoinLines(quotedFields, ",") + ")",
                                    "Values("};
  // The closing parenthesis comes with the last parameter, so quotedFields must hold at least one
  // name. Two fields add ":P0," and ":P1)".
  for (std::size_t i = 0; i < quotedFields.size(); ++i)
    lines.push_back(":P" + std::to_string(i) + (i + 1 < quotedFields.size() ? "," : ")"));
  return lines;
}

// ---- The tools ---------------------------------------------------------------

namespace {

constexpr std::string_view kProcessFinished = "< Process finished! >";

void ShowMessage(const std::string& text) {
  DefaultShowMessage(text);
}

// With no prompter installed the answer is no, so a destructive tool does not start unasked.
bool Confirm(const std::string& text) {
  TPrompter* prompter = InstalledPrompter();
  return prompter != nullptr && prompter->Confirm(text);
}

// The values keep the column order of the select. Both copy loops build the select and the insert
// from the same field list, which is what makes each value land in its own column.
std::vector<TQLNValue> RowValues(TQLNQuery& q) {
  std::vector<TQLNValue> values;
  values.reserve(static_cast<std::size_t>(q.Fields().Count()));
  for (int i = 0; i < q.Fields().Count(); ++i) values.push_back(q.Fields()[i].Value);
  return values;
}

}  // namespace

TDataTools::TDataTools(const TShellContext& context, TDataMod& dataMod, TCompareCommands& commands)
    : context_(context), data_mod_(dataMod), commands_(commands) {}

std::string TDataTools::Quote(std::string_view name) const {
  // As the target's statements are written: its server version and SQL dialect.
  const TIBServerOptions& ib = data_mod_.TDB.IBServerOptions();
  return DialectQuoteIdent(name, TDatabaseType::dbInterBase, ib.SQLServerVersion, ib.SQLDialect);
}

// Runs the statement in the side's current transaction and does not commit; a failure leaves as an
// exception, and the caller decides between rollback and going on.
void TDataTools::Exec(TQLNConnection& side, const std::string& sql) {
  auto q = side.CreateQuery();
  if (!q) throw EDatabaseError(side.Name + ": Connection type not selected.");
  q->SetSQLText(sql);
  q->ExecSQL();
}

// Reads the whole result and closes the query before returning, so callers may commit, reconnect
// or drop the objects they are looping over without disturbing an open cursor. Each row holds its
// values in the order of columns.
std::vector<std::vector<std::string>> TDataTools::Select(TQLNConnection& side, const std::string& sql,
                                                         const std::vector<std::string>& columns) {
  auto q = side.CreateQuery();
  if (!q) throw EDatabaseError(side.Name + ": Connection type not selected.");
  q->SetSQLText(sql);
  q->Open();
  std::vector<std::vector<std::string>> rows;
  for (; !q->Eof(); q->Next()) {
    std::vector<std::string>& row = rows.emplace_back();
    // System tables may pad names with blanks up to the column's length; untrimmed, a quoted name
    // would not match the object.
    for (const std::string& column : columns) row.push_back(Trim(q->FieldByName(column).AsString()));
  }
  q->Close();
  return rows;
}

std::vector<std::string> TDataTools::MasterFields(const std::string& table) {
  std::vector<std::string> fields;
  for (const auto& row : Select(data_mod_.MDB, JoinLines(TableFieldsSelection(table)), {"RDB$FIELD_NAME"}))
    fields.push_back(Quote(row[0]));
  return fields;
}

// Looks up the alias chosen in the main window; the result is null when the alias tree has no node
// of that name, and it points into that tree, so it is not to be kept or freed.
const TDBInfoData* TDataTools::WindowAlias(bool master) const {
  const TSideChoice& side = master ? context_.State.Master : context_.State.Target;
  const TAliasNode* node = FindAlias(context_.Aliases, side.Alias);
  return node != nullptr ? &node->Data : nullptr;
}

void TDataTools::ReConnectTarget() {
  LogNextLineProc("ReConnect...");
  data_mod_.TDB.ReConnect("");
}

// ---- "Sync data..." ---------------------------------------------------------------

bool TDataTools::DbOpen() {
  // A script master needs no connection, so only the target is opened then. When the master fails
  // to open, the target is not tried; when the target fails, the master may remain open, which is
  // why CmdSyncData disconnects both after a false result.
  if (!context_.State.Master.IsScript() && !data_mod_.MDbConnect(WindowAlias(true))) return false;
  return data_mod_.TDbConnect(WindowAlias(false));
}

// Checks everything that can refuse the run before the first change: both aliases known, both
// databases InterBase/Firebird, the master not a script, the user's consent, and both sides open.
bool TDataTools::CmdSyncData() {
  const TDBInfoData* target = WindowAlias(false);
  const TDBInfoData* master = WindowAlias(true);
  if (target == nullptr || master == nullptr) return false;
  if (target->DatabaseType() != TDatabaseType::dbInterBase || master->DatabaseType() != TDatabaseType::dbInterBase) {
    ShowMessage("\"Sync Data\" implemented only for Interbase/Firebird databases.");
    return false;
  }
  // The rows come from the master database: with the master side read from
  // scripts there is nothing to copy, and the target must not be emptied.
  if (context_.State.Master.IsScript()) {
    ShowMessage("\"Sync Data\" needs the master side to be a database, not a script: nothing was changed.");
    return false;
  }
  if (!Confirm("Move ALL DATA from Master-DataBase(" + master->DbAlias + ") to Target-DataBase(" + target->DbAlias +
               ")?\r\n All data into Target-DataBase will be loss!!!"))
    return false;
  // Both sides open before the first change, or nothing is done.
  if (!DbOpen()) {
    data_mod_.MDB.SetConnected(false);
    data_mod_.TDB.SetConnected(false);
    ShowMessage("\"Sync Data\": the databases could not be opened: nothing was changed.");
    return false;
  }
  bool ok = false;
  try {
    data_mod_.MDB.StartTransaction();
    data_mod_.TDB.StartTransaction();
    // The chain stops at the first step that returns false. The order matters: with the keys gone,
    // tables can be emptied and filled in name order, whatever refers to what.
    ok = SyncGenerators() && DropKeysAndDisableTriggers() && SyncTables();
    TDataMod::Fib(data_mod_.MDB).CommitRetaining();
    TDataMod::Fib(data_mod_.TDB).CommitRetaining();
  } catch (const std::exception& e) {
    ShowMessage(e.what());
    ok = false;
  }
  data_mod_.MDB.SetConnected(false);
  data_mod_.TDB.SetConnected(false);
  // The comparison brings back the keys and triggers the copy set aside.
  const bool compared = commands_.CompareDataBase() && commands_.UpdateDataBase();
  LogNextLineProc(kProcessFinished);
  // A failed copy goes through the comparison too, since keys may already be dropped by then. The
  // result is true only when copy, comparison and update all succeeded.
  return ok && compared;
}

bool TDataTools::SyncGenerators() {
  bool failed = false;
  for (const auto& row : Select(data_mod_.MDB, JoinLines(kUserGeneratorsSQL), {"RDB$GENERATOR_NAME"})) {
    const std::string name = Quote(row[0]);
    // Gen_ID with a step of 0 returns the current value without moving the generator. The value
    // stays text on its way to the target, so a large number is not cut.
    const auto value = Select(data_mod_.MDB, "select Gen_ID(" + name + ",0) from Rdb$Database", {"GEN_ID"});
    const std::string v = value.empty() ? "0" : value[0][0];
    const std::string line = "Set Generator " + name + " To " + v + ";";
    try {
      Exec(data_mod_.TDB, "SET GENERATOR " + name + " TO " + v);
      LogNextLineProc(line);
    } catch (const std::exception& e) {
      LogNextLineProc("Error: " + line + " failed: " + e.what());
      ShowMessage(e.what());
      failed = true;
      // One generator that cannot be set ends the loop and makes the result false, so CmdSyncData
      // goes on to neither the drops nor the copy.
      break;
    }
  }
  TDataMod::Fib(data_mod_.TDB).CommitRetaining();
  return !failed;
}

// Drops foreign keys, then primary keys, then turns off active triggers, and returns false at the
// first statement that fails. It expects an open transaction on the target and leaves a new one
// open whether it succeeds or not.
bool TDataTools::DropKeysAndDisableTriggers() {
  TQLNConnection& tdb = data_mod_.TDB;
  bool failed = false;
  // The first failure stops every later drop: what is dropped is taken back by
  // the rollback at the end, apart from the steps already committed.
  auto run = [&](const std::string& statement, const std::string& logLine) {
    // The loop in drop_keys keeps calling after a failure; these calls end here without logging or
    // running anything.
    if (failed) return;
    LogNextLineProc(logLine);
    DoProcessMessages();
    try {
      Exec(tdb, statement);
    } catch (const std::exception& e) {
      ShowMessage(e.what());
      failed = true;
    }
  };
  auto drop_keys = [&](const std::string& title, const std::string& selection, const std::string& tableColumn) {
    LogNextLineProc(title);
    for (const auto& row : Select(tdb, selection, {"RDB$CONSTRAINT_NAME", tableColumn})) {
      const std::string name = Quote(row[0]);
      run("ALTER TABLE " + Quote(row[1]) + " DROP CONSTRAINT " + name, "DROP CONSTRAINT " + name + ";");
    }
    // After a failure the drops of this pass stay uncommitted, for the rollback at the end to
    // undo. A pass that succeeds is committed here, so a later failure with a primary key does not
    // bring back the foreign keys.
    if (failed) return;
    tdb.Commit();
    tdb.ReConnect("");  // starts a new transaction
  };
  // Foreign keys first: a primary key cannot go while a foreign key refers to it.
  drop_keys("Drop Foreign Keys...", kForeignKeysSQL, "FK_RELATION_NAME");
  if (!failed) drop_keys("Drop Primary Keys...", kPrimaryKeysSQL, "RDB$RELATION_NAME");
  // Active triggers would fire on the deletes and inserts of the copy and could change the copied
  // rows or write others.
  if (!failed) {
    for (const auto& row : Select(tdb, JoinLines(kActiveTriggersSQL), {"RDB$TRIGGER_NAME"})) {
      const std::string name = Quote(row[0]);
      run("ALTER TRIGGER " + name + " INACTIVE", "Set Trigger inactive: " + name);
      if (failed) break;
      // Each trigger is committed on its own, so the rollback below does not switch earlier ones
      // back on.
      TDataMod::Fib(tdb).CommitRetaining();
    }
  }
  if (failed)
    tdb.Rollback();
  else
    tdb.Commit();
  // The callers go straight on to clear and fill tables, and need a running transaction for it.
  tdb.StartTransaction();
  return !failed;
}

// Empties and refills each user table of the master, one after another. With BreakOnError the
// first refused row ends the whole copy with false; without it refused rows are logged and
// skipped, and the result is true. An exception from the delete, the select or the prepare is not
// caught here: it passes to CmdSyncData and ends the copy in either mode.
bool TDataTools::SyncTables() {
  TQLNConnection& tdb = data_mod_.TDB;
  TQLNFIBDatabase& target = TDataMod::Fib(tdb);
  const bool break_on_error = context_.State.BreakOnError;
  bool error = false;
  for (const auto& row : Select(data_mod_.MDB, JoinLines(kUserTablesSQL), {"RDB$RELATION_NAME"})) {
    const std::string& t = row[0];
    if (!break_on_error) error = false;
    LogNextLineProc("Clearing Table: " + t);
    Exec(tdb, "delete from " + Quote(t));
    // The emptied table is committed before any row is read, so a later failure does not bring its
    // old rows back.
    target.CommitRetaining();
    DoProcessMessages();

    const std::vector<std::string> fields = MasterFields(t);
    auto read = data_mod_.MDB.CreateQuery();
    read->SetUniDirectional(true);
    read->SetSQLText("Select\n" + JoinLines(fields, ",") + "\nfrom " + Quote(t));
    read->Open();
    std::unique_ptr<FbStatement> insert = target.PrepareStatement(JoinLines(SyncTablesInsertLines(Quote(t), fields)));
    std::int64_t count = 0;
    for (; !read->Eof() && !error; read->Next()) {
      try {
        insert->Execute(RowValues(*read));
      } catch (const std::exception& e) {
        if (break_on_error) {
          ShowMessage(e.what());
          error = true;
        } else {
          // The count is raised after the insert, so records are numbered from 0: a refusal of the
          // first row is logged as "Record: 0".
          LogNextLineProc("Record: " + std::to_string(count) + ": " + e.what());
        }
      }
      // Refused rows are counted too: of 10 rows with 1 refused, the closing log line says 10
      // records.
      ++count;
      // When errors are skipped, each row is committed at once and no longer depends on what
      // happens to later ones. With BreakOnError the commits come every 1000 rows and at the end
      // of the table.
      if (!break_on_error) target.CommitRetaining();
      if (count % 100 == 0) DoProcessMessages();
      if (count % 1000 == 0) {
        target.CommitRetaining();
        LogNextLineProc("Moving to table: " + t + " > " + std::to_string(count));
      }
    }
    insert.reset();
    read->Close();
    LogNextLineProc("Table " + t + ": " + std::to_string(count) + " records.");
    target.CommitRetaining();
    DoProcessMessages();
    // The row loop has already stopped on the error; this keeps the next table from being emptied.
    if (error && break_on_error) break;
  }
  return !error;
}

// ---- "Sync tables..." ----------------------------------------------------------

std::vector<std::string> TDataTools::ShowTables(const TDBInfoData* master, const TDBInfoData* target) {
  if (master == nullptr) {
    ShowMessage("Master alias not defined...");
    return {};
  }
  if (target == nullptr) {
    ShowMessage("Target alias not defined...");
    return {};
  }
  // An empty result can also mean that the master has no user tables, not only that something
  // failed.
  std::vector<std::string> tables;
  if (data_mod_.MDbConnect(master) && data_mod_.TDbConnect(target)) {
    try {
      for (const auto& row : Select(data_mod_.MDB, kShowTablesSQL, {"RDB$RELATION_NAME"})) tables.push_back(row[0]);
      // Success returns with both sides still connected: MoveData opens neither of them and works
      // on these connections. The failure paths fall through to the disconnects below.
      return tables;
    } catch (const std::exception& e) {
      ShowMessage(e.what());
    }
  }
  data_mod_.MDB.SetConnected(false);
  data_mod_.TDB.SetConnected(false);
  return {};
}

bool TDataTools::MoveData(const std::vector<std::string>& tables) {
  // Nothing chosen counts as success, and the keys and triggers are left alone.
  if (tables.empty()) return true;
  bool ok = false;
  try {
    data_mod_.TDB.StartTransaction();
    // A false result has already been shown and rolled back there, so only ok stays false here.
    // Failures of the copy itself arrive as exceptions.
    if (DropKeysAndDisableTriggers()) {
      for (const std::string& t : tables) CopyTableData(t);
      ok = true;
    }
  } catch (const std::exception& e) {
    // The first failing statement ends the run; the dialog stays usable.
    data_mod_.TDB.Rollback();
    ShowMessage(e.what());
  }
  LogNextLineProc(kProcessFinished);
  return ok;
}

void TDataTools::CopyTableData(const std::string& table) {
  TQLNConnection& tdb = data_mod_.TDB;
  TQLNFIBDatabase& target = TDataMod::Fib(tdb);
  const std::string quoted = Quote(table);
  LogNextLineProc("Clear Table: " + table);
  Exec(tdb, "delete from " + quoted);
  // The delete is made final before the copy starts: if the copy fails, the table stays without
  // its old rows.
  tdb.Commit();
  tdb.StartTransaction();

  const std::vector<std::string> fields = MasterFields(table);
  auto read = data_mod_.MDB.CreateQuery();
  read->SetUniDirectional(true);
  read->SetSQLText("Select " + JoinLines(fields, ",") + " from " + quoted);
  read->Open();
  std::unique_ptr<FbStatement> insert = target.PrepareStatement(JoinLines(CopyTableInsertLines(quoted, fields)));
  std::int64_t count = 0;
  for (; !read->Eof(); read->Next()) {
    insert->Execute(RowValues(*read));
    // Commits in blocks of 1000, which bounds the size of a transaction. If row 2500 fails, rows 1
    // to 2000 stay in the target and the rollback in MoveData undoes rows 2001 to 2499.
    if (++count % 1000 == 0) {
      tdb.Commit();
      tdb.StartTransaction();
      LogNextLineProc("Move to table: " + table + " > " + std::to_string(count));
      DoProcessMessages();
    }
  }
  insert.reset();
  read->Close();
  LogNextLineProc("Table " + table + ": " + std::to_string(count) + " records.");
  tdb.Commit();
  // Leaves a transaction open for the delete of the next table.
  tdb.StartTransaction();
}

// ---- "Update generator values (IB/FB)..." -----------------------------------------

bool TDataTools::GenUpdate(const TDBInfoData* alias, std::string_view mask, bool updateValues) {
  // An alias passed in wins over the one chosen in the main window.
  if (!data_mod_.TDbConnect(alias != nullptr ? alias : WindowAlias(false))) return false;
  TQLNConnection& tdb = data_mod_.TDB;
  context_.View.ClearLogs();
  try {
    const std::string where = "where (rdb$system_flag <> 1 or Rdb$System_Flag is null)\nand Rdb$View_Source is null";
    const auto count = Select(tdb, "select Count(*) from rdb$relations\n" + where, {"COUNT"});
    // The gauge's range is counted with the same condition that selects the tables below, so one
    // step per table brings it to its end.
    context_.View.SetGauge(0, count.empty() ? 0 : static_cast<int>(std::stoll(count[0][0])));
    const auto tables =
        Select(tdb, "select Rdb$Relation_Name from rdb$relations\n" + where + "\norder by rdb$relation_name",
               {"RDB$RELATION_NAME"});
    for (const auto& row : tables) {
      const std::string& t = row[0];
      auto has_id = tdb.CreateQuery();
      has_id->SetSQLText(
          "select rdb$field_name from rdb$relation_fields\nwhere rdb$relation_name = :RNAME and rdb$field_name = "
          ":FNAME");
      has_id->ParamByName("RNAME").SetAsString(t);
      // The name is compared as stored, so only a column called exactly ID in upper case is found.
      has_id->ParamByName("FNAME").SetAsString("ID");
      has_id->Open();
      // A table without an ID column is still followed to its generator, whose value is logged,
      // but skip keeps that generator from being changed.
      bool skip = has_id->Eof();
      std::string max_id = "0";
      if (!skip) {
        const auto m = Select(tdb, "Select MAX(ID) from " + Quote(t), {"MAX"});
        // MAX of an empty table is null, which arrives here as an empty text; it counts as 0, so
        // the number conversion below has digits to read.
        max_id = m.empty() || m[0][0].empty() ? "0" : m[0][0];
        LogNextLineProc("Table " + t + ": MAX(ID) = " + max_id);
      } else {
        LogNextLineProc("Table " + t + ": field ID not found.");
      }

      const std::string g = GeneratorNameFromMask(mask, t);
      auto gen = tdb.CreateQuery();
      // The generator is looked up by its unquoted name as a parameter; the quoted form is needed
      // only when the name becomes part of a statement.
      gen->SetSQLText("Select rdb$generator_name from rdb$generators\nwhere rdb$generator_name=:NAME");
      gen->ParamByName("NAME").SetAsString(g);
      gen->Open();
      if (gen->Eof()) {
        LogNextLineProc("Generator: " + g + " not exists.");
        skip = true;
      } else {
        const std::string name = Quote(Trim(gen->Fields()[0].AsString()));
        const auto v = Select(tdb, "select Gen_ID(" + name + ",0) from rdb$database", {"GEN_ID"});
        const std::string value = v.empty() ? "0" : v[0][0];
        LogNextLineProc("Generator: " + name + " = " + value);
        // Both are 64-bit integers as text: compared as numbers, never cut.
        if (!skip && std::stoll(max_id) != std::stoll(value)) {
          // Any difference counts, not only a generator that lags behind: with MAX(ID) 120, a
          // generator at 95 and one at 150 are both reported, or set to 120 when updateValues is
          // true.
          if (!updateValues) {
            LogNextLineProc("Generator: " + name + " = " + value + " must be update to " + max_id);
          } else {
            const std::string statement = "Set Generator " + name + " to " + max_id;
            LogNextLineProc(statement);
            Exec(tdb, statement);
          }
        }
      }
      LogNextLineProc("");
      context_.View.StepGauge();
      DoProcessMessages();
    }
    tdb.Commit();
  } catch (const std::exception& e) {
    // One failing statement ends the run for the remaining tables as well, unlike DropStep, which
    // logs a failure and goes on.
    tdb.Rollback();
    ShowMessage(e.what());
    return false;
  }
  LogNextLineProc("< Process finished >");
  return true;
}

// ---- "Drop constraints..." -------------------------------------------------------

void TDataTools::DropStep(const TDropStep& step) {
  // A stop requested during one kind of constraint also skips the kinds after it. The flag stays
  // set here, because DropConstraints still has to read it for its closing line.
  if (TerminateRequested) return;
  TQLNConnection& tdb = data_mod_.TDB;
  LogNextLineProc(std::string(step.Title));
  // The pairs are read into memory first, so the list outlives the commit and the reconnections
  // that follow.
  const auto pairs = Select(tdb, std::string(step.Selection), {"RDB$CONSTRAINT_NAME", std::string(step.TableColumn)});
  // The maximum is the last index: 5 constraints give 4, which the final pass reaches with i = 4.
  // An empty list would give -1, hence the test.
  if (!pairs.empty()) context_.View.SetGauge(0, static_cast<int>(pairs.size()) - 1);
  tdb.Commit();
  ReConnectTarget();
  for (std::size_t i = 0; i < pairs.size() && !TerminateRequested; ++i) {
    // One transaction and one reconnection per constraint: a failure undoes
    // only its own drop.
    tdb.StartTransaction();
    const std::string statement =
        "ALTER TABLE " + Quote(pairs[i][1]) + " DROP CONSTRAINT " + Quote(pairs[i][0]) + ";";
    LogNextLineProc(statement);
    try {
      // The semicolon belongs to the logged script line only and is cut off before the statement
      // is sent.
      Exec(tdb, statement.substr(0, statement.size() - 1));
      tdb.Commit();
    } catch (const std::exception& e) {
      // A constraint that cannot be dropped is logged and the loop goes on with the next one.
      LogNextLineProc(e.what());
      tdb.Rollback();
    }
    ReConnectTarget();
    DoProcessMessages();
    context_.View.SetGauge(static_cast<int>(i), static_cast<int>(pairs.size()) - 1);
  }
  // The next step runs its selection in this transaction and then commits it.
  tdb.StartTransaction();
}

void TDataTools::DropConstraints(const TDBInfoData* alias, TDropKinds kinds) {
  // Closes whatever TDB was connected to, so that the drops run on a fresh connection to the
  // chosen alias.
  data_mod_.TDB.SetConnected(false);
  if (data_mod_.TDbConnect(alias != nullptr ? alias : WindowAlias(false))) {
    try {
      // Foreign keys go before unique and primary keys, because the server refuses to drop a key
      // that a foreign key still refers to. If the ForeignKeys box is off, such a refusal is
      // logged by DropStep and the key stays.
      if (kinds.Checks) DropStep(kDropChk);
      if (kinds.ForeignKeys) DropStep(kDropFrk);
      if (kinds.Uniques) DropStep(kDropUnq);
      if (kinds.PrimaryKeys) DropStep(kDropPrk);
    } catch (const std::exception& e) {
      ShowMessage(e.what());
    }
    data_mod_.TDB.SetConnected(false);
  }
  if (TerminateRequested) {
    // The request is used up here; left set, it would make the next run of this tool end before
    // its first drop.
    TerminateRequested = false;
    LogNextLineProc("< !!! Process terminated... >");
  } else {
    LogNextLineProc(kProcessFinished);
  }
}

}  // namespace qln

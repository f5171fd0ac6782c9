// The InterBase/Firebird data tools of the "Tools" menu, on the tool data
// module's two databases: "Sync data..." (every generator value and row of the
// master into the target, then the schema compared and updated), "Move Data"
// of the "Sync tables..." dialog (the rows of chosen tables), "Update generator
// values (IB/FB)..." (each table's MAX(ID) against its generator) and "Drop
// constraints..." (chosen kinds of constraints). Every name they put into a
// statement is quoted as the target's dialect needs (a plain upper-case name
// stays as it is), generator values and MAX(ID) are 64-bit, and rows are read
// forward-only and written through one prepared insert per table.
//
// They log through the global log-line procedure, show failures through the
// installed prompter, poll TerminateRequested and call DoProcessMessages in
// their loops. The window runs them on its run thread; tests call them directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/core/shell_context.h"

namespace qln {

class TCompareCommands;
class TDBInfoData;
class TDataMod;
class TQLNConnection;

// ---- The statements and texts the tools build
// "GEN_%" for CUSTOMER gives GEN_CUSTOMER: the first "%" becomes the table; a
// mask without one names the same generator for every table.
std::string GeneratorNameFromMask(std::string_view mask, std::string_view table);
// The columns of a table that hold data (computed columns left out), in
// column order; the table's name as a string literal.
std::vector<std::string> TableFieldsSelection(std::string_view table);
// The prepared insert of "Sync data...": "Insert into T(A,B)" and "values(:P0,:P1)".
std::vector<std::string> SyncTablesInsertLines(std::string_view quotedTable, const std::vector<std::string>& quotedFields);
// The prepared insert of "Move Data": "Insert into T", "(A,B)", "Values(", ":P0,", ":P1)".
std::vector<std::string> CopyTableInsertLines(std::string_view quotedTable, const std::vector<std::string>& quotedFields);

extern const std::vector<std::string> kUserGeneratorsSQL;
extern const std::vector<std::string> kUserTablesSQL;
extern const std::string kShowTablesSQL;
extern const std::string kForeignKeysSQL;
extern const std::string kPrimaryKeysSQL;
extern const std::vector<std::string> kActiveTriggersSQL;

// One step of "Drop constraints...".
struct TDropStep {
  std::string_view Title;        // "Drop Primary Keys..."
  std::string_view Selection;    // one line
  std::string_view TableColumn;  // the column that names the constraint's table
};
extern const TDropStep kDropPrk, kDropUnq, kDropFrk, kDropChk;

// The boxes of "Drop constraints...".
struct TDropKinds {
  bool PrimaryKeys = true, Uniques = true, ForeignKeys = true, Checks = true;
};

class TDataTools {
 public:
  TDataTools(const TShellContext& context, TDataMod& dataMod, TCompareCommands& commands);

  // ---- "Sync data...": the main window's master and target aliases. True
  // when it ran to its end.
  bool CmdSyncData();
  // Opens MDB (when the master side is a database) and TDB; true when both
  // the run needs are open.
  bool DbOpen();
  bool SyncGenerators();
  bool DropKeysAndDisableTriggers();
  bool SyncTables();

  // ---- "Sync tables...": the master's tables offered by "Show Tables" (empty
  // when either side fails to open), and "Move Data" for the chosen ones. True
  // when every table was copied; a failure is shown and ends the run, and the
  // dialog's button may be enabled again whatever happened.
  std::vector<std::string> ShowTables(const TDBInfoData* master, const TDBInfoData* target);
  bool MoveData(const std::vector<std::string>& tables);
  // Empties the target's table and copies the master's rows into it; raises
  // on the first failure.
  void CopyTableData(const std::string& table);

  // ---- "Update generator values (IB/FB)..." on the alias (null: the main
  // window's target alias). False when the database could not be opened or a
  // statement failed (shown).
  bool GenUpdate(const TDBInfoData* alias, std::string_view mask, bool updateValues);

  // ---- "Drop constraints..." on the alias (null: the main window's target alias).
  void DropConstraints(const TDBInfoData* alias, TDropKinds kinds);

 private:
  std::string Quote(std::string_view name) const;
  // The data columns of a master table, quoted.
  std::vector<std::string> MasterFields(const std::string& table);
  // Runs one statement on a side, parameters by name.
  void Exec(TQLNConnection& side, const std::string& sql);
  std::vector<std::vector<std::string>> Select(TQLNConnection& side, const std::string& sql,
                                               const std::vector<std::string>& columns);
  const TDBInfoData* WindowAlias(bool master) const;
  void DropStep(const TDropStep& step);
  void ReConnectTarget();

  TShellContext context_;
  TDataMod& data_mod_;
  TCompareCommands& commands_;
};

}  // namespace qln

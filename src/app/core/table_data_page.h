// What the table-data comparer page decides without its widgets: how the
// field boxes become field lists, the default select of a side, the table
// list each dialect asks its catalogue for, the page's settings, and the
// comparison run itself (connect both sides, compare, disconnect whatever
// happened, and the line that says how it went).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/datacmp/cmp_table_options.h"
#include "core/vocabulary/types.h"

namespace qln {

class SettingsStore;
class TCustomSQLExec;
class TQLNConnection;
class TTableDataComparer;

// ---- Field boxes

// A name that begins with an ASCII letter upper-cased; any other (a quoted
// name, one beginning with "_" or a non-ASCII letter) as typed.
std::string NormalizeFieldName(std::string_view name);
// The box's text cut at each ",", each piece trimmed and normalized; empty
// pieces are skipped.
TFieldNames SplitFieldList(std::string_view text);
// The trimmed data-fields text, or "*" when it is empty.
std::string DataFieldsOrStar(std::string_view dataFieldsText);
// "select <fields> from <table>" CR LF "order by <key fields as typed, or 1>";
// without a table the comment naming the side that lacks one.
std::string DefaultSelectSQL(bool master, const std::string& quotedTable, std::string_view dataFieldsText,
                             std::string_view keyFieldsText);

// ---- Table lists

std::string DB2SchemaFilter(std::string_view column);
// The lines of a dialect's table-list query; the first field of each row is a
// table name. PostgreSQL's asks for its triggers the way the server of that
// version (server_version_num, 0 when unknown) keeps them. No query for a
// dialect whose tables are not listed this way.
std::optional<std::vector<std::string>> TableListQuery(TDatabaseType db, int pgServerVersion = 0);
// Connects, reads the table names of the connection's dialect (the first
// field of each row, trailing blanks dropped; for MS Access and OLE DB
// sources the catalogue's tables, with its system tables when allowed) and
// disconnects, also after an error. False with the error text, and `names`
// untouched.
bool ReadTableList(TQLNConnection& connection, std::vector<std::string>& names, std::string& error,
                   bool allowSystemTables = false);
// The message for a dialect whose tables cannot be listed.
inline constexpr char kTableListNotSupported[] = "Not supported DatabaseType select...";
// The BLOB side file of a script: the same name with the extension ".LOB".
std::string BlobFileNameFor(const std::string& scriptFileName);

// ---- Settings (section "TableDataComparer")

struct TTableDataPageSettings {
  std::string ScriptFileName, BlobFileName;  // default: the program folder's Result.SQL and Result.LOB
  std::string DatabaseMaster, DatabaseTarget;
  std::string TableMaster, TableTarget;
  std::string KeyFields, DataFields, ExcludeFields;
  bool AllowInsert = true, AllowUpdate = true, AllowDelete = true;
  bool InclConnect = true, InclCharSet = true, InclDialect = true, LocalSQL = false;
  std::string SelectSQLMaster, SelectSQLTarget;

  void Load(const SettingsStore& store);
  // "Update immediatelly" is never saved: a page that starts up must not write
  // to a database unasked.
  void Save(SettingsStore& store) const;
};

// ---- The comparison run

// What a run needs besides the comparer, which the page has set up.
struct TTableDataRun {
  TTableDataComparer* Comparer = nullptr;
  TQLNConnection* Master = nullptr;
  TQLNConnection* Target = nullptr;
  TCustomSQLExec* Exec = nullptr;  // the target dialect's executor; null: none
  std::string TargetDatabase;      // as the log names it
};

// The result of a run, taken by the page on the main thread.
struct TTableDataRunResult {
  bool Compared = false;           // CompareData got past its preconditions
  int Errors = 0;                  // the comparer's error count
  std::vector<std::string> Script;  // the executor's script, lines renumbered
  bool UpdateScript = false;       // the executor holds statements that change the target
  std::string Outcome;             // the log line that says how it went
};

// Connects both sides, compares and disconnects both, also after an error
// (reported through the comparer). Runs on any thread; touches no widget.
TTableDataRunResult RunTableDataCompare(const TTableDataRun& run);
// The outcome line of a run: a failure is never reported as "No differences".
std::string TableDataOutcomeLine(const TTableDataComparer& comparer, bool compared, bool updateScript,
                                 const std::string& targetDatabase);

}  // namespace qln

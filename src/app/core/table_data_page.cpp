/*
 * Prepares and runs a comparison of the data in two tables, from the typed field lists to the
 * closing outcome line. ReadTableList opens a connection, lists its tables from the OLE DB
 * catalogue or by the dialect's own query, and closes it again. The settings methods carry the
 * page's choices to and from one section of the store. RunTableDataCompare opens both connections,
 * lets the comparer work, closes them, and only then reads the error count and script from which
 * the outcome line is made.
 */
#include "app/core/table_data_page.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include <QDir>

#include "access/ado/ado_bridge.h"
#include "access/connection/connection.h"
#include "access/datacmp/table_data_comparer.h"
#include "app/core/app_paths.h"
#include "app/core/settings_store.h"
#include "core/script/sql_exec.h"
#include "rtl/text.h"

namespace qln {

namespace {

constexpr char kSection[] = "TableDataComparer";
constexpr char kCRLF[] = "\r\n";
// The first server that keeps relhastriggers (reltriggers went with it).
constexpr int kPGRelHasTriggers = 80400;

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// ---- Field boxes

std::string NormalizeFieldName(std::string_view name) {
  // Only a name that begins with an ASCII letter is uppercased: id becomes ID, while [Id] or "Id"
  // keeps its case, because case can matter in a quoted name.
  if (name.empty() || !IsAsciiLetter(name.front())) return std::string(name);
  return AsciiUpper(name);
}

TFieldNames SplitFieldList(std::string_view text) {
  TFieldNames names;
  std::size_t start = 0;
  // An empty text makes one pass and gives no name. After the last piece start is one past the
  // size, which ends the loop; "id, name,,[Key]" gives ID, NAME and [Key].
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string piece = Trim(text.substr(start, comma - start));
    if (!piece.empty()) names.push_back(NormalizeFieldName(piece));
    start = comma + 1;
  }
  return names;
}

std::string DataFieldsOrStar(std::string_view dataFieldsText) {
  std::string fields = Trim(dataFieldsText);
  return fields.empty() ? std::string("*") : fields;
}

std::string DefaultSelectSQL(bool master, const std::string& quotedTable, std::string_view dataFieldsText,
                             std::string_view keyFieldsText) {
  // The name goes into the statement as it stands, so it must come already quoted. Without one the
  // result is an SQL comment and not a statement.
  if (quotedTable.empty())
    return master ? "/* master table is not specified */" : "/* target table is not specified */";
  // With no key fields the rows are sorted by the first selected column, so the select still has
  // an order.
  const std::string order = Trim(keyFieldsText).empty() ? std::string("1") : std::string(keyFieldsText);
  return "select " + DataFieldsOrStar(dataFieldsText) + " from " + quotedTable + kCRLF + "order by " + order;
}

// ---- Table lists

std::string DB2SchemaFilter(std::string_view column) {
  const std::string x(column);
  // The outer brackets make this one condition, to which TableListQuery joins another with "and".
  return " (" + x + " not like 'SYSCAT%' and " + " " + x + " not in ('QSYS2', 'SYSFUN', 'SYSIBM'," +
         " 'SYSPROC', 'SYSSTAT', 'SYSTOOLS', 'SYSTEM', 'SQLJ'))";
}

std::optional<std::vector<std::string>> TableListQuery(TDatabaseType db, int pgServerVersion) {
  using enum TDatabaseType;
  // The strings are the lines of one query. QueriedTables takes the first column as the table
  // name, so a query added here must select the name first; dbPervasiveSQL is the exception and is
  // read by column name. The version matters for PostgreSQL alone.
  switch (db) {
    case dbInterBase:
      return std::vector<std::string>{"select rdb$relation_name NAME", "from rdb$relations",
                                      "where rdb$relation_name not like 'RDB$%'", "order by rdb$relation_name"};
    case dbSybaseASA:
      return std::vector<std::string>{"select t.table_name, u.user_name", "from SYS.SYSTABLE T",
                                      "join SYS.SYSUSERPERM u on u.user_id = t.creator",
                                      "where t.table_type in('BASE')",
                                      "and u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')",
                                      "order by u.user_name, t.table_name"};
    case dbMySQL:
      return std::vector<std::string>{"SHOW TABLES"};
    case dbOracle:
      return std::vector<std::string>{"Select t.table_name, t.tablespace_name,",
                                      "t.pct_free, t.pct_used, t.ini_trans, t.max_trans", "from user_tables t",
                                      "order by t.table_name"};
    case dbMSSQL:
      // xtype is a two-character column, so its value for a user table is 'U' and a blank.
      // OBJECTPROPERTY gives null when it cannot answer; isnull turns that into 1, which leaves
      // such an object out like one shipped with the server.
      return std::vector<std::string>{"Select o.name, o.id,",
                                      "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,",
                                      "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN",
                                      "from sysobjects o",
                                      "where o.xtype = 'U '",
                                      "and isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1",
                                      "order by o.name"};
    // Version 80309 takes reltriggers and 80400 takes relhastriggers; 0, an unknown version,
    // counts as old. The tablespace needs a left join: a table in the database's default one has
    // reltablespace 0, which matches no row and would drop the table from an inner join.
    case dbPostgreSQL:
      // reltriggers is gone from 8.4 on, where relhastriggers replaced it.
      return std::vector<std::string>{
          " SELECT c.relname AS tablename, n.nspname AS schemaname, pg_get_userbyid(c.relowner) AS tableowner,",
          "        t.spcname AS \"tablespace\", c.relhasindex AS hasindexes, c.relhasrules AS hasrules,",
          pgServerVersion >= kPGRelHasTriggers ? "        c.relhastriggers AS hastriggers, c.oid"
                                               : "        c.reltriggers > 0 AS hastriggers, c.oid",
          "   FROM pg_catalog.pg_class c",
          "   LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace",
          "   LEFT JOIN pg_catalog.pg_tablespace t ON t.oid = c.reltablespace",
          "  WHERE c.relkind = 'r' ",
          "  AND n.nspname not in ('information_schema', 'pg_catalog', 'pg_toast', 'pg_temp_1')",
          "  and c.relname not like 'pg_%'",
          "  order by c.relname"};
    case dbDB2:
      return std::vector<std::string>{"select o.tabname, o.tabschema", " from syscat.tables o",
                                      " where " + DB2SchemaFilter("o.tabschema"), "and o.type = 'T' ",
                                      "order by o.tabname"};
    case dbSybaseASE:
      return std::vector<std::string>{"Select o.name, o.id", "from sysobjects o", "where o.type = 'U '",
                                      "order by o.name"};
    case dbPervasiveSQL:
      return std::vector<std::string>{"call psp_tables(null, null, 'USER TABLE')"};
    default:
      return std::nullopt;
  }
}

namespace {

// MS Access files and OLE DB sources have no system tables to select from
// here: their tables come from the OLE DB bridge's catalogue, the one their
// schema reader walks.
bool TablesFromCatalogue(TDatabaseType db) {
  return db == TDatabaseType::dbMSAccess || db == TDatabaseType::dbCustomOLEDB;
}

std::vector<std::string> CatalogueTables(const TQLNConnection& connection, bool allowSystemTables) {
  // The cast gives null for a connection over another bridge and for one without a database, so
  // both end in the same error as a missing catalogue.
  const auto* ado = dynamic_cast<const TQLNADODatabase*>(connection.QLNDatabase());
  const std::unique_ptr<TAdoxCatalog> catalog = ado != nullptr ? ado->Catalog() : nullptr;
  if (catalog == nullptr) throw std::runtime_error("The connection has no OLE DB catalogue to list tables from.");
  std::vector<std::string> names;
  for (const TAdoxTable& table : catalog->Tables())
    if (table.Type == "TABLE" || (allowSystemTables && table.Type == "SYSTEM TABLE")) names.push_back(table.Name);
  return names;
}

// The first field of each row of the dialect's table query, trailing blanks dropped.
std::vector<std::string> QueriedTables(TQLNConnection& connection) {
  const TDatabaseType db = connection.DatabaseType();
  std::unique_ptr<TQLNQuery> query = connection.CreateQuery();
  if (query == nullptr) throw std::runtime_error("the connection makes no query");
  query->SetParamCheck(false);
  int pg_version = 0;
  if (db == TDatabaseType::dbPostgreSQL) {
    // Servers before 8.2 have no server_version_num: no row, an old server.
    query->SetSQLText("select setting from pg_catalog.pg_settings where name = 'server_version_num'");
    query->Open();
    pg_version = query->Eof() ? 0 : static_cast<int>(query->Fields()[0].AsInteger());
    // The same query object reads the list next, so it is closed before its text is replaced.
    query->Close();
  }
  const std::optional<std::vector<std::string>> lines = TableListQuery(db, pg_version);
  if (!lines) throw std::runtime_error(kTableListNotSupported);
  std::vector<std::string> names;
  query->SQL() = *lines;
  query->Open();
  for (; !query->Eof(); query->Next()) {
    // The procedure's table name is found by its column name, the others by position. Names from
    // fixed-width columns, such as InterBase's, come padded with blanks; only the right side is
    // trimmed, since a leading blank may belong to a quoted name.
    const TField& field = db == TDatabaseType::dbPervasiveSQL ? query->FieldByName("TABLE_NAME") : query->Fields()[0];
    names.push_back(TrimRight(field.AsString()));
  }
  query->Close();
  return names;
}

}  // namespace

bool ReadTableList(TQLNConnection& connection, std::vector<std::string>& names, std::string& error,
                   bool allowSystemTables) {
  bool ok = false;
  // Filled apart from names, so the caller's list is unchanged when anything fails.
  std::vector<std::string> read;
  try {
    // Closed first, so the read starts on a newly opened connection even when the caller left this
    // one open.
    connection.SetConnected(false);
    connection.SetConnected(true);
    read = TablesFromCatalogue(connection.DatabaseType()) ? CatalogueTables(connection, allowSystemTables)
                                                          : QueriedTables(connection);
    ok = true;
  } catch (const std::exception& e) {
    error = e.what();
  }
  try {
    connection.SetConnected(false);
  } catch (const std::exception& e) {
    // A close that fails after a good read makes the whole call fail. After a failed read the
    // first error is kept, as it tells more than the one from closing.
    if (ok) error = e.what();
    ok = false;
  }
  if (ok) names = std::move(read);
  return ok;
}

std::string BlobFileNameFor(const std::string& scriptFileName) {
  // Only the last path part's extension is replaced ("/x.y/d" gets ".LOB" added).
  const std::size_t slash = scriptFileName.find_last_of("/\\");
  const std::size_t dot = scriptFileName.rfind('.');
  // A dot counts only after the last separator. In "C:\out.d\run" the dot is at 6 and the
  // separator at 8, so nothing is cut and the result is "C:\out.d\run.LOB"; "/a/run.sql" gives
  // "/a/run.LOB".
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_ext ? scriptFileName.substr(0, dot) : scriptFileName) + ".LOB";
}

// ---- Settings

void TTableDataPageSettings::Load(const SettingsStore& store) {
  // The slash is added before the conversion, so the folder ends in the platform's own separator
  // and a file name can follow it directly.
  const std::string folder = QDir::toNativeSeparators(ProgramFolder() + "/").toStdString();
  ScriptFileName = store.ReadString(kSection, "ScriptFileName", folder + "Result.SQL");
  BlobFileName = store.ReadString(kSection, "BlobFileName", folder + "Result.LOB");
  DatabaseMaster = store.ReadString(kSection, "DatabaseMaster", "");
  DatabaseTarget = store.ReadString(kSection, "DatabaseTarget", "");
  TableMaster = store.ReadString(kSection, "TableMaster", "");
  TableTarget = store.ReadString(kSection, "TableTarget", "");
  KeyFields = store.ReadString(kSection, "KeyFields", "");
  DataFields = store.ReadString(kSection, "DataFields", "");
  ExcludeFields = store.ReadString(kSection, "ExcludeFields", "");
  AllowInsert = store.ReadBool(kSection, "AllowInsert", true);
  AllowUpdate = store.ReadBool(kSection, "AllowUpdate", true);
  AllowDelete = store.ReadBool(kSection, "AllowDelete", true);
  InclConnect = store.ReadBool(kSection, "InclConnect", true);
  InclCharSet = store.ReadBool(kSection, "InclCharSet", true);
  InclDialect = store.ReadBool(kSection, "InclDialect", true);
  LocalSQL = store.ReadBool(kSection, "LocalSQL", false);
  SelectSQLMaster = store.ReadString(kSection, "SelectSQLMaster", "");
  SelectSQLTarget = store.ReadString(kSection, "SelectSQLTarget", "");
}

// The keys must match those in Load: one changed on this side only would be written and not read
// back, and the field would return to its default.
void TTableDataPageSettings::Save(SettingsStore& store) const {
  store.WriteString(kSection, "ScriptFileName", ScriptFileName);
  store.WriteString(kSection, "BlobFileName", BlobFileName);
  store.WriteString(kSection, "DatabaseMaster", DatabaseMaster);
  store.WriteString(kSection, "DatabaseTarget", DatabaseTarget);
  store.WriteString(kSection, "TableMaster", TableMaster);
  store.WriteString(kSection, "TableTarget", TableTarget);
  store.WriteString(kSection, "KeyFields", KeyFields);
  store.WriteString(kSection, "DataFields", DataFields);
  store.WriteString(kSection, "ExcludeFields", ExcludeFields);
  store.WriteBool(kSection, "AllowInsert", AllowInsert);
  store.WriteBool(kSection, "AllowUpdate", AllowUpdate);
  store.WriteBool(kSection, "AllowDelete", AllowDelete);
  store.WriteBool(kSection, "InclConnect", InclConnect);
  store.WriteBool(kSection, "InclCharSet", InclCharSet);
  store.WriteBool(kSection, "InclDialect", InclDialect);
  store.WriteBool(kSection, "LocalSQL", LocalSQL);
  store.WriteString(kSection, "SelectSQLMaster", SelectSQLMaster);
  store.WriteString(kSection, "SelectSQLTarget", SelectSQLTarget);
}

// ---- The comparison run

TTableDataRunResult RunTableDataCompare(const TTableDataRun& run) {
  TTableDataRunResult result;
  TTableDataComparer& comparer = *run.Comparer;
  try {
    // Comparer, Master and Target must not be null. When either connection fails to open,
    // CompareData is not called and Compared keeps its initial value.
    run.Master->SetConnected(true);
    run.Target->SetConnected(true);
    result.Compared = comparer.CompareData();
  } catch (const std::exception& e) {
    // A bridge that throws mid-run: reported as the comparer reports its own
    // errors, and the connections still closed below.
    comparer.DoErrMsg(e.what());
  }
  // Each connection is closed in a try of its own, so an error from the master does not keep the
  // target open.
  for (TQLNConnection* connection : {run.Master, run.Target}) {
    try {
      connection->SetConnected(false);
    } catch (const std::exception& e) {
      comparer.DoErrMsg(e.what());
    }
  }
  result.Errors = comparer.Errors();
  // Exec may be null; the result then has no script and UpdateScript keeps its initial value.
  if (run.Exec != nullptr) {
    run.Exec->GetScript(result.Script, true);
    result.UpdateScript = run.Exec->IsUpdateScript();
  }
  result.Outcome = TableDataOutcomeLine(comparer, result.Compared, result.UpdateScript, run.TargetDatabase);
  return result;
}

std::string TableDataOutcomeLine(const TTableDataComparer& comparer, bool compared, bool updateScript,
                                 const std::string& targetDatabase) {
  // Failure is tested first, so a run that stopped after changing some records is not announced as
  // an update. A comparison that did not complete is a failure even with an error count of 0.
  if (!compared || comparer.Errors() > 0)
    return "TableDataComparer: Comparison failed (" + std::to_string(comparer.Errors()) + " error(s))";
  const int changed = comparer.RecInserted() + comparer.RecUpdated() + comparer.RecDeleted();
  // With immediate updating, 3 inserted, 0 updated and 1 deleted make changed 4 and the counts are
  // listed. With changed 0 the line depends on updateScript, as it does without immediate
  // updating.
  if (comparer.UpdateImmediately() && changed > 0)
    return "TableDataComparer: Target-DB (" + targetDatabase + ") updated: " + std::to_string(comparer.RecInserted()) +
           " inserted, " + std::to_string(comparer.RecUpdated()) + " updated, " +
           std::to_string(comparer.RecDeleted()) + " deleted";
  if (updateScript) return "TableDataComparer: Need Update Target-DB (" + targetDatabase + ")";
  return "TableDataComparer: No differences encountered...";
}

}  // namespace qln

/*
 * Keeps the process-wide registry of access bridges and implements the connection, database and
 * query objects that run SQL through them. Choosing a connection type looks up its bridge, which
 * makes the database object holding the session; queries then send their SQL to that object and
 * turn the answer into fields and rows. So a bridge has to be registered before its type is
 * chosen, and a type chosen before connecting. Bridges are shared between connections and report
 * errors to the one in OwnerConnection. Connections and queries hold plain pointers to each other,
 * so each side unhooks itself when destroyed.
 */
#include "access/connection/connection.h"

#include <algorithm>
#include <cmath>

#include "access/connection/sql_text.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

// Entries stay sorted by Name in the order of CompareTextAscii, which the binary search in
// RegisterConnection depends on.
struct RegistryEntry {
  std::string Name;
  std::unique_ptr<TQLNAbstractConnection> Bridge;  // owned
};

// A static inside the function is built at first use, so a bridge can be registered during static
// initialisation whatever the order of the source files.
std::vector<RegistryEntry>& Registry() {
  static std::vector<RegistryEntry> registry;
  return registry;
}

// Holds cnIBX until SetIBDefaultConnectionType changes it; DefaultConnectionType reads it for
// dbInterBase alone.
TconnectionType& IBDefaultType() {
  static TconnectionType value = TconnectionType::cnIBX;
  return value;
}

// Gives the unit name that NotSupportedConnectionText tells the user to add. A type without its
// own case, such as cnAbstract, gets the XXX name.
std::string BridgeModuleName(TconnectionType aType) {
  using enum TconnectionType;
  switch (aType) {
    case cnIBX: return "qlnConnection_IBXDB";
    case cnFIB: return "qlnConnection_FIBDB";
    case cnIBO: return "qlnConnection_IBODB";
    case cnADO: return "qlnConnection_ADODB";
    case cnZEOS: return "qlnConnection_ZEOSDB";
    case cnBDE: return "qlnConnection_BDEDB";
    case cnDBX: return "qlnConnection_DBXDB";
    case cnAnyDAC: return "qlnConnection_AnyDACDB";
    case cnUIB: return "qlnConnection_UIBDB";
    case cnODAC: return "qlnConnection_ODACDB";
    case cnSAVCL: return "qlnConnection_SAVCLDB";
    case cnMyDAC: return "qlnConnection_MyDACDB";
    case cnPostgresDAC: return "qlnConnection_PGDACDB";
    case cnIBDAC: return "qlnConnection_IBDACDB";
    default: return "qlnConnection_XXXDB";
  }
}

// Opens a statement and returns its first column of the first row ("" when none).
std::string FirstValue(TQLNQuery& q, const std::string& sql) {
  q.Close();
  q.SetSQLText(sql);
  q.Open();
  // Copied out before Close, which clears the fields. A result without rows cannot be told from an
  // empty first value.
  std::string v = (!q.Eof() && q.Fields().Count() > 0) ? q.Fields()[0].AsString() : std::string();
  q.Close();
  return v;
}

void ExecText(TQLNQuery& q, const std::string& sql) {
  q.Close();
  q.SetSQLText(sql);
  q.ExecSQL();
}

// A column the server did not return reads as empty text, so a report shows a blank there instead
// of failing.
std::string FieldText(TQLNQuery& q, std::string_view name) {
  const TField* f = q.Fields().FindField(name);
  return f ? f->AsString() : std::string();
}

}  // namespace

// ---- registry ----------------------------------------------------------------

bool RegisterConnection(std::string_view aName, std::unique_ptr<TQLNAbstractConnection> aConnection) {
  auto& reg = Registry();
  // Finds the first entry not below the name. With ADO and ZEOS present, FIB6 goes in at index 1;
  // a second FIB6 then finds its own entry at that index and is refused.
  auto pos = std::lower_bound(reg.begin(), reg.end(), aName, [](const RegistryEntry& e, std::string_view n) {
    return CompareTextAscii(e.Name, n) < 0;
  });
  if (pos != reg.end() && SameTextAscii(pos->Name, aName)) return false;  // aConnection is freed here
  reg.insert(pos, RegistryEntry{std::string(aName), std::move(aConnection)});
  return true;
}

// Searches by the bridge's type, not its registered name, so the sort order is no help; of two
// bridges with one type, the first by name wins. The registry keeps ownership, and later
// registrations move the entries but not the bridges, so the pointer holds until FreeConnections.
TQLNAbstractConnection* FindConnection(TconnectionType aType) {
  for (auto& e : Registry())
    if (e.Bridge && e.Bridge->ConnectionType == aType) return e.Bridge.get();
  return nullptr;
}

std::vector<std::string> RegisteredConnectionNames() {
  std::vector<std::string> names;
  for (auto& e : Registry()) names.push_back(e.Name);
  return names;
}

// Destroys the bridges. A TQLNConnection keeps a plain pointer to its bridge and reads through it
// even in its destructor, so such connections must be gone before this call.
void FreeConnections() {
  Registry().clear();
}

TconnectionType IBDefaultConnectionType() {
  return IBDefaultType();
}
void SetIBDefaultConnectionType(TconnectionType value) {
  IBDefaultType() = value;
}

TconnectionType DefaultConnectionType(TDatabaseType aDatabaseType) {
  using enum TDatabaseType;
  switch (aDatabaseType) {
    case dbInterBase: return IBDefaultConnectionType();
    case dbSybaseASA:
    case dbMSSQL:
    case dbSybaseASE:
    case dbPervasiveSQL:
    case dbMSAccess:
    case dbCustomOLEDB: return TconnectionType::cnADO;
    case dbMySQL:
    case dbOracle:
    case dbPostgreSQL:
    case dbDB2: return TconnectionType::cnZEOS;
    case dbParadox:
    case dbDBASE: return TconnectionType::cnBDE;
    case dbAbstract: return TconnectionType::cnAbstract;
  }
  // The switch has no default label, so a compiler can warn about a database type without a case;
  // a value that matches none ends here.
  return TconnectionType::cnAbstract;
}

std::string NotSupportedConnectionText(TconnectionType aType) {
  return "\r\nNot supported connection select.\r\nAdd unit " + BridgeModuleName(aType) +
         " to the project to use this connection type.";
}

// ---- TQLNCustomConnection ----------------------------------------------------

TQLNCustomConnection::TQLNCustomConnection() = default;

TQLNCustomConnection::~TQLNCustomConnection() {
  ReleaseQueries(true);
  // Moved out before the callbacks run: a callback that calls RemoveFreeNotification would
  // otherwise erase from the vector being walked.
  auto notifications = std::move(free_notifications_);
  for (auto& n : notifications) n.Forget();
}

void TQLNCustomConnection::AddFreeNotification(const TObject* aClient, std::function<void()> aForget) {
  // Keeps one entry per client: registering again replaces the earlier callback.
  RemoveFreeNotification(aClient);
  free_notifications_.push_back({aClient, std::move(aForget)});
}

void TQLNCustomConnection::RemoveFreeNotification(const TObject* aClient) {
  std::erase_if(free_notifications_, [aClient](const FreeNotification& n) { return n.Client == aClient; });
}

void TQLNCustomConnection::AttachQuery(TQLNQuery* query) {
  // A query is listed once however often it is attached.
  if (std::find(queries_.begin(), queries_.end(), query) == queries_.end()) queries_.push_back(query);
}

void TQLNCustomConnection::DetachQuery(TQLNQuery* query) {
  std::erase(queries_, query);
}

// Closes the queries and takes their database away, for when the database object is about to be
// replaced or destroyed. With forget_connection false they stay attached but Run raises until they
// get a database again. With true the back pointer is cleared too, directly, since SetConnection
// would call DetachQuery on this same list.
void TQLNCustomConnection::ReleaseQueries(bool forget_connection) {
  // Walks a copy, so the loop does not depend on queries_ staying unchanged while the queries are
  // being called.
  auto queries = queries_;
  for (TQLNQuery* q : queries) {
    q->Close();
    q->SetDatabase(nullptr);
    if (forget_connection) q->connection_ = nullptr;
  }
  if (forget_connection) queries_.clear();
}

void TQLNCustomConnection::DoBeforeConnect() {
  if (OnBeforeConnect) OnBeforeConnect(this);
}

void TQLNCustomConnection::DoBeforeDisconnect() {
  if (OnBeforeDisconnect) OnBeforeDisconnect(this);
}

void TQLNCustomConnection::DoAfterDisconnect() {
  if (OnAfterDisconnect) OnAfterDisconnect(this);
}

void TQLNCustomConnection::DoAfterConnect() {
  using enum TDatabaseType;
  const auto& my = MySQLServerOptions();
  if (DatabaseType() == dbMySQL && Connected() && (!my.CharSet.empty() || !my.Names.empty())) {
    auto q = CreateQuery();
    if (q && !my.CharSet.empty()) {
      std::string sql = MySQLCharSetSQL(my.CharSet);
      if (sql.empty()) {
        // Never pasted into SQL: a name that is no character-set name is refused.
        DoErrorMessage("Invalid MySQL character set name: " + my.CharSet);
      } else {
        DoLogNextLine(sql);
        ExecText(*q, sql);
      }
    }
  }
  const auto& co = ConnectionOptions();
  // A database name that differs from the host name is taken as the schema to work in, but only
  // for SYSTEM and SYS, in any letter case. User "sys" with database "HR" on host "ORCL" is
  // switched to HR; with both names "ORCL" nothing is run.
  if (DatabaseType() == dbOracle && Connected() && !co.DatabaseName.empty() &&
      co.DatabaseName != co.HostName) {
    std::string user = AsciiUpper(co.UserName);
    if (user == "SYSTEM" || user == "SYS") {
      auto q = CreateQuery();
      if (q) {
        try {
          ExecText(*q, OracleCurrentSchemaSQL(co.DatabaseName));
        } catch (const std::exception& e) {
          // The failed statement is shown with its error and the exception goes no further, so the
          // connection stays open and OnAfterConnect is still reached.
          std::string text;
          for (const auto& line : q->SQL()) text += line + "\r\n";
          DoErrorMessage(text + "\r\n" + e.what());
        }
      }
    }
  }
  // Fired after the session set-up above, so a handler's own statements run with it already done.
  if (OnAfterConnect) OnAfterConnect(this);
}

bool TQLNCustomConnection::CreateDatabase() {
  DoErrorMessage("CREATE DATABASE not implemented (" + std::string(ClassName()) + ").");
  return false;
}

void TQLNCustomConnection::ReConnect(const std::string&) {}

// With no handler set the text still reaches the user through DefaultShowMessage; log lines, by
// contrast, are dropped when nobody listens.
void TQLNCustomConnection::DoErrorMessage(const std::string& aText) {
  if (OnErrorMessage)
    OnErrorMessage(this, aText);
  else
    DefaultShowMessage(aText);
}

void TQLNCustomConnection::DoLogNextLine(const std::string& aTxt) {
  if (OnLogNextLine) OnLogNextLine(this, aTxt);
}

std::string TQLNCustomConnection::DBConnectionString() const {
  const auto& co = ConnectionOptions();
  // Only InterBase/Firebird carries the host inside the name; without a host the database is local
  // and its name stands alone.
  if (DatabaseType() != TDatabaseType::dbInterBase || co.HostName.empty()) return co.DatabaseName;
  using enum TQLNProtocol;
  switch (co.Protocol) {
    case ptSPX: return co.HostName + "@" + co.DatabaseName;
    case ptNamedPipe: return "\\\\" + co.HostName + "\\" + co.DatabaseName;
    default:
      if (co.Port != 0) return co.HostName + "/" + std::to_string(co.Port) + ":" + co.DatabaseName;
      return co.HostName + ":" + co.DatabaseName;
  }
}

void TQLNCustomConnection::Assign(const TQLNCustomConnection& aSource) {
  SetConnectionType(aSource.ConnectionType());
  SetDatabaseType(aSource.DatabaseType());
  AssignDialectOptions(aSource);
}

std::string TQLNCustomConnection::TestConnectInfo() {
  if (!Connected()) return {};
  // The InterBase/Firebird report is put together from facts already held in the options, without
  // running a statement; with no ServerVersion there it is empty. Other servers are queried by
  // ServerReport.
  if (DatabaseType() == TDatabaseType::dbInterBase) {
    const auto& db = IBServerOptions().IBDatabaseOptions();
    if (db.ServerVersion.empty()) return {};
    const std::string crlf = "\r\n";
    std::string r = db.ServerVersion;
    if (!db.ServerImplementation.empty()) r += " (" + db.ServerImplementation + ")";
    r += crlf;
    if (!ConnectionOptions().ClientLibrary.empty())
      r += "Client library: " + ConnectionOptions().ClientLibrary + crlf;
    r += "Database name : " + ConnectionOptions().DatabaseName + crlf;
    if (!IBServerOptions().DBCharSet().empty())
      r += "Character set : " + IBServerOptions().DBCharSet() + crlf;
    r += "ODS version   : " + std::to_string(db.ODSMajorVersion) + "." + std::to_string(db.ODSMinorVersion) +
         crlf;
    r += "SQL Dialect   : " + std::to_string(db.DBSQLDialect) + crlf;
    r += "Sweep interval: " + std::to_string(db.SweepInterval) + crlf;
    r += "Page size     : " + std::to_string(db.PageSize) + crlf;
    r += std::string("Read-only     : ") + (db.ReadOnly != 0 ? "True" : "False") + crlf;
    r += std::string("Forced writes : ") + (db.ForcedWrites != 0 ? "On" : "Off") + crlf;
    // The default rounding mode rounds halves to even.
    auto kb = static_cast<long long>(
        std::nearbyint(static_cast<double>(db.NumBuffers) * static_cast<double>(db.PageSize) / 1024.0));
    // For example, 2048 buffers of 4096 bytes give 8192 Kb, and 3 buffers of 512 bytes give 1.5,
    // shown as 2. The product is taken in floating point, so large caches do not overflow an int.
    r += "Buffers       : " + std::to_string(db.NumBuffers) + " pages (" + std::to_string(kb) + " Kb)" + crlf;
    return r;
  }
  return ServerReport();
}

std::string TQLNCustomConnection::ServerReport() {
  using enum TDatabaseType;
  const std::string crlf = "\r\n";
  auto q = CreateQuery();
  if (!q) return {};
  const std::string& dbname = ConnectionOptions().DatabaseName;
  switch (DatabaseType()) {
    case dbSybaseASA: {
      // The aliases are the names FieldText looks up below, so both have to change together.
      q->SQL() = {"SELECT",
                  "xp_msver( 'ProductName') PN,",
                  "xp_msver( 'ProductVersion') PV,",
                  "xp_msver( 'CompanyName') CN,",
                  "xp_msver('FileDescription') FD,",
                  "xp_msver('LegalCopyright') LC,",
                  "xp_msver('LegalTrademarks') LT,",
                  "xp_msver('Language') LG"};
      q->Open();
      std::string r = FieldText(*q, "PN") + " v." + FieldText(*q, "PV") + crlf + FieldText(*q, "CN") + crlf +
                      FieldText(*q, "FD") + crlf + FieldText(*q, "LC") + crlf + FieldText(*q, "LT");
      q->Close();
      return r;
    }
    case dbMySQL: return "MySQL " + FirstValue(*q, "Select version()");
    case dbOracle: {
      q->SetSQLText("select * from v$version");
      q->Open();
      std::string r;
      for (; !q->Eof(); q->Next()) r += q->Fields()[0].AsString() + crlf;
      q->Close();
      return r;
    }
    case dbPostgreSQL: return FirstValue(*q, "select version()");
    case dbMSSQL:
    case dbSybaseASE: {
      // The report reads from master; the session goes back to the database it
      // was in on every path, an error included, so later statements never run
      // in master by surprise.
      std::string back = dbname.empty() ? FirstValue(*q, "select db_name()") : dbname;
      // Settled before "Use master": db_name() asked later would answer master, and an error while
      // building this statement leaves the session where it was.
      std::string use_back = UseDatabaseSQL(DatabaseType(), back);
      std::string r;
      try {
        ExecText(*q, "Use master");
        if (DatabaseType() == dbMSSQL) {
          q->SetSQLText("xp_msver 'ProductName'");
          q->Open();
          r = FieldText(*q, "CHARACTER_VALUE");
          q->Close();
          q->SetSQLText(
              "Select ServerProperty('Edition') Edition, ServerProperty('ProductLevel') ProductLevel, "
              "ServerProperty('ProductVersion') ProductVersion, ServerProperty('Collation') Collation");
          q->Open();
          // The lookups are in upper case while the select's aliases are mixed, so they rely on
          // FindField ignoring case.
          r += " [" + FieldText(*q, "EDITION") + "] " + " v." + FieldText(*q, "PRODUCTVERSION");
          if (std::string lvl = FieldText(*q, "PRODUCTLEVEL"); !lvl.empty()) r += " (" + lvl + ")";
          if (std::string col = FieldText(*q, "COLLATION"); !col.empty())
            r += crlf + "Default collation: " + col;
          q->Close();
          q->SetSQLText("xp_msver 'Language'");
          q->Open();
          r += crlf + "Language: " + FieldText(*q, "CHARACTER_VALUE");
          q->Close();
          if (!dbname.empty()) {
            // T-SQL lets a procedure be called without exec when the call opens its batch, as
            // here; putting anything before it would need the keyword.
            q->SetSQLText("sp_helpdb " + SQLQuotedLiteral(dbname));
            q->Open();
            r += crlf + "Database: " + FieldText(*q, "NAME") + crlf + "Owner   : " + FieldText(*q, "OWNER") +
                 crlf + "Size    : " + Trim(FieldText(*q, "DB_SIZE")) + crlf +
                 "Created : " + FieldText(*q, "CREATED") + crlf + "Options : " + FieldText(*q, "STATUS");
            q->Close();
          }
        } else {
          r = FirstValue(*q, "select @@version");
          if (!dbname.empty()) {
            q->SetSQLText("exec sp_helpdb " + SQLQuotedLiteral(dbname));
            q->Open();
            r += crlf + "  Database: " + FieldText(*q, "NAME") + crlf +
                 "  Size    : " + Trim(FieldText(*q, "DB_SIZE")) + crlf +
                 "  Owner   : " + FieldText(*q, "OWNER") + crlf + "  Created : " + FieldText(*q, "CREATED") +
                 crlf + "  Status  : " + FieldText(*q, "STATUS");
            q->Close();
          }
        }
      } catch (...) {
        try {
          ExecText(*q, use_back);
        } catch (...) {
          // The report's own error is the one worth showing.
        }
        // The inner handler has ended, so this rethrows the report's error and not one from the
        // switch back.
        throw;
      }
      // After a good report a failed switch back does reach the caller, who would otherwise go on
      // in master unaware.
      ExecText(*q, use_back);
      return r;
    }
    default: return {};
  }
}

// ---- TQLNDatabase ------------------------------------------------------------

TQLNDatabase::~TQLNDatabase() = default;

// Used by a database class that does not override it: running a statement raises instead of
// passing for an empty result.
void TQLNDatabase::Execute(const std::string&, const std::vector<TQLNValue>&, TResultSet&) {
  throw EDatabaseError(std::string(ClassName()) + ": Database not connected");
}

// Fallback for a database class without a cursor of its own: the whole result is read first and
// then handed out row by row, so the caller sees forward-only reading without the saving in
// memory.
std::unique_ptr<TRowCursor> TQLNDatabase::OpenCursor(const std::string& aSQL,
                                                     const std::vector<TQLNValue>& aParams) {
  TResultSet rs;
  Execute(aSQL, aParams, rs);
  return std::make_unique<TBufferedRowCursor>(std::move(rs));
}

// ---- TQLNQuery ---------------------------------------------------------------

TQLNQuery::~TQLNQuery() {
  // connection_ is null here if the connection went first, since ReleaseQueries(true) clears it.
  if (connection_) connection_->DetachQuery(this);
}

// Leaves the old connection's list before joining the new one's, so one connection at most lists
// the query. The database is not touched; CreateQuery sets it separately.
void TQLNQuery::SetConnection(TQLNCustomConnection* aConnection) {
  if (connection_ == aConnection) return;
  if (connection_) connection_->DetachQuery(this);
  connection_ = aConnection;
  if (connection_) connection_->AttachQuery(this);
}

void TQLNQuery::SetSQLText(std::string_view aText) {
  sql_ = SplitLines(aText);
}

std::string TQLNQuery::SQLText() const {
  return JoinLines(sql_);
}

void TQLNQuery::ScanParams() {
  std::string text = SQLText();
  // Clearing the list drops the values set so far. With parameter checking off it stays empty and
  // the text is sent as written.
  params_.Clear();
  if (param_check_) {
    std::vector<std::string> names;
    // Scanned by the server's literal rules, as Run will send it: a MySQL literal
    // with a backslash escape must not hide or invent a parameter.
    ScanSQLParams(text, database_ ? database_->PlaceholderStyle() : TPlaceholderStyle::psQuestion, &names);
    for (auto& n : names) params_.Add(n);
  }
  scanned_text_ = std::move(text);
  scanned_ = true;
}

TParams& TQLNQuery::Params() {
  // The text is compared because SQL() lets callers edit the lines directly, without a setter
  // noticing. Set the SQL before the parameter values: any change to the text afterwards makes the
  // next call rescan and lose them.
  if (!scanned_ || SQLText() != scanned_text_) ScanParams();
  return params_;
}

void TQLNQuery::Run(bool want_rows) {
  // Comes before the database check, so a run that fails leaves no rows of the previous statement
  // behind.
  Close();
  if (!database_) throw EDatabaseError(std::string(ClassName()) + ": Database not assigned");
  std::string text = SQLText();
  std::string sql = text;
  std::vector<TQLNValue> values;
  if (param_check_) {
    // Called for its rescan: the values taken below must belong to the text now being sent.
    Params();
    std::vector<std::string> names;
    sql = ScanSQLParams(text, database_->PlaceholderStyle(), &names);
    values = params_.Resolved();
  }
  if (want_rows && uni_directional_) {
    cursor_ = database_->OpenCursor(sql, values);
    for (const auto& c : cursor_->Columns()) fields_.Add(c.Name, c.Kind, c.Type);
    cursor_at_end_ = false;
    // Reset before FetchRow, which counts the first row: after Open this is 1, or 0 with
    // cursor_at_end_ set when the result is empty.
    rows_read_ = 0;
    active_ = true;
    FetchRow();
    return;
  }
  TResultSet rs;
  // Tells the database whether rows will be read; it may then leave them in rs.Stored, from which
  // LoadRow makes values one row at a time.
  rs.RowsOnDemand = want_rows;
  database_->Execute(sql, values, rs);
  rows_affected_ = rs.RowsAffected;
  // ExecSQL ends here with the affected count kept, and the query stays closed and without fields.
  if (!want_rows) return;
  for (auto& c : rs.Columns) fields_.Add(c.Name, c.Kind, c.Type);
  rows_ = std::move(rs.Rows);
  stored_ = std::move(rs.Stored);
  row_ = 0;
  active_ = true;
  LoadRow();
}

void TQLNQuery::FetchRow() {
  if (!cursor_ || cursor_at_end_) return;
  // At the end only the flag changes; the fields keep the last row's values.
  if (!cursor_->Fetch(cursor_row_)) {
    cursor_at_end_ = true;
    return;
  }
  ++rows_read_;
  // Stops at the shorter of fields and row. The values are moved out, so cursor_row_ is just a
  // buffer for the next fetch and holds nothing to read afterwards.
  for (int i = 0; i < fields_.Count() && static_cast<std::size_t>(i) < cursor_row_.size(); ++i)
    fields_[i].Value = std::move(cursor_row_[static_cast<std::size_t>(i)]);
}

void TQLNQuery::LoadRow() {
  // A position equal to the row count is the end, and there the fields are left as they were.
  if (row_ >= StoredRowCount()) return;
  if (stored_) {
    // Made into values now, and into the one buffer every row reuses.
    stored_->Load(row_, cursor_row_);
    for (int i = 0; i < fields_.Count() && static_cast<std::size_t>(i) < cursor_row_.size(); ++i)
      fields_[i].Value = std::move(cursor_row_[static_cast<std::size_t>(i)]);
    return;
  }
  // These values are copied, not moved as above, because First and Last can return to this row.
  auto& row = rows_[row_];
  for (int i = 0; i < fields_.Count() && static_cast<std::size_t>(i) < row.size(); ++i)
    fields_[i].Value = row[static_cast<std::size_t>(i)];
}

void TQLNQuery::Open() {
  Run(true);
}

void TQLNQuery::ExecSQL() {
  Run(false);
}

// Keeps the SQL text, the parameters and the affected count, so the query can be opened again as
// it is; closing twice does no harm.
void TQLNQuery::Close() {
  active_ = false;
  rows_.clear();
  stored_.reset();
  row_ = 0;
  // The cursor goes first: its fields' values may still be read by no one.
  cursor_.reset();
  cursor_row_.clear();
  cursor_at_end_ = false;
  rows_read_ = 0;
  fields_.Clear();
}

void TQLNQuery::First() {
  if (cursor_) {
    // Right after Open the count is 0 or 1 and there is nothing to do. Once a second row has been
    // fetched the first is gone, so the call raises.
    if (rows_read_ > 1)
      throw EDatabaseError(std::string(ClassName()) + ": a forward-only query cannot go back");
    return;
  }
  row_ = 0;
  LoadRow();
}

void TQLNQuery::Last() {
  if (cursor_)
    throw EDatabaseError(std::string(ClassName()) + ": a forward-only query cannot go to its last row");
  // With 5 rows the position becomes 4; with none it stays 0, which LoadRow takes as the end.
  row_ = StoredRowCount() == 0 ? 0 : StoredRowCount() - 1;
  LoadRow();
}

void TQLNQuery::Next() {
  if (cursor_) {
    FetchRow();
    return;
  }
  // Stops one past the last row: with 3 rows the position goes 0, 1, 2, 3 and further calls leave
  // it at 3.
  if (row_ < StoredRowCount()) ++row_;
  LoadRow();
}

// ---- TQLNAbstractConnection -------------------------------------------------

bool TQLNAbstractConnection::Create_Database() {
  DoErrorMessage("CREATE DATABASE not implemented (TQLNAbstractConnection).");
  return false;
}

void TQLNAbstractConnection::DoErrorMessage(const std::string& aText) {
  // A bridge has no error handler of its own and borrows that of the connection it currently
  // reports to.
  if (OwnerConnection && OwnerConnection->OnErrorMessage)
    OwnerConnection->OnErrorMessage(this, aText);
  else
    DefaultShowMessage(aText);
}

// ---- TQLNConnection ----------------------------------------------------------

TQLNConnection::~TQLNConnection() {
  // Closes the queries while the database their cursors came from still exists; the base
  // destructor then finds the list empty.
  ReleaseQueries(true);
  // The bridge outlives this connection. Its pointer is cleared only if it still names this one,
  // as another connection may have taken the bridge over.
  if (bridge_ && bridge_->OwnerConnection == this) bridge_->OwnerConnection = nullptr;
  database_.reset();
}

void TQLNConnection::SetDatabaseType(TDatabaseType value) {
  TQLNCustomConnection::SetDatabaseType(value);
  // Before a bridge is chosen there is nothing to pass on; SetConnectionType hands the type over
  // later.
  if (bridge_) bridge_->DatabaseType = value;
}

void TQLNConnection::SetConnectionType(TconnectionType value) {
  // Choosing the current type again must not drop an open session.
  if (value == ConnectionType()) return;
  bridge_ = nullptr;
  TQLNAbstractConnection* bridge = FindConnection(value);
  if (!bridge) throw EConnectionError(NotSupportedConnectionText(value));
  TQLNCustomConnection::SetConnectionType(value);
  bridge->OwnerConnection = this;
  // The old database object, and its session, end on the next line, so the queries are cut from it
  // first. They are not given the new one: SetDatabase has to be called before they run again.
  ReleaseQueries(false);
  database_.reset();
  bridge->DatabaseType = DatabaseType();
  database_ = bridge->CreateDatabase();
  if (database_) database_->Connection = this;
  // Set last: if CreateDatabase throws, bridge_ stays null and CreateQuery returns null.
  bridge_ = bridge;
}

TDatabaseSetType TQLNConnection::SupportedDatabases() const {
  using enum TDatabaseType;
  return {dbInterBase,  dbSybaseASA, dbMySQL,     dbOracle,  dbMSSQL,
          dbPostgreSQL, dbDB2,       dbSybaseASE, dbParadox, dbDBASE};
}

TConnectionSetType TQLNConnection::SupportedConnections() const {
  return TConnectionSetType::All() - TConnectionSetType{TconnectionType::cnAbstract, TconnectionType::cnUIB};
}

bool TQLNConnection::Connected() const {
  return database_ && database_->Connected();
}

void TQLNConnection::SetConnected(bool value) {
  if (!database_) {
    // With no access layer chosen there is nothing to connect through; say so
    // instead of quietly staying disconnected.
    if (value) DoErrorMessage(std::string(ClassName()) + "(" + Name + "): Connection type not selected.");
    return;
  }
  // Asking for the state already in force fires no events.
  if (database_->Connected() == value) return;
  if (value)
    DoBeforeConnect();
  else
    DoBeforeDisconnect();
  try {
    database_->SetConnected(value);
  } catch (const std::exception& e) {
    // The error is reported and not passed on, so callers learn the outcome from Connected().
    DoErrorMessage(e.what());
  }
  // Follows the state reached, not the one asked for: a failed connect ends in DoAfterDisconnect.
  if (database_->Connected())
    DoAfterConnect();
  else
    DoAfterDisconnect();
}

std::string TQLNConnection::TestConnectInfo() {
  auto& facts = IBServerOptions().IBDatabaseOptions();
  // Asked of the server only when the report needs it, then kept in the options for later reports.
  if (Connected() && DatabaseType() == TDatabaseType::dbInterBase && facts.ServerImplementation.empty())
    facts.ServerImplementation = database_->ServerImplementation();
  return TQLNCustomConnection::TestConnectInfo();
}

// Returns null until a connection type is chosen. The caller owns the query, which also joins this
// connection's list and is closed and detached if the connection goes first.
std::unique_ptr<TQLNQuery> TQLNConnection::CreateQuery() {
  if (!bridge_) return nullptr;
  auto q = bridge_->CreateQuery();
  if (q) {
    q->SetConnection(this);
    q->SetDatabase(database_.get());
  }
  return q;
}

// Makes a second connection with the same settings and a database object of its own. Null means
// the bridge does not offer concurrent sessions for this database type or made no database, so
// callers must be able to do without a twin.
std::unique_ptr<TQLNCustomConnection> TQLNConnection::MakeTwin() const {
  if (bridge_ == nullptr || database_ == nullptr || !bridge_->ConcurrentSessions(DatabaseType()))
    return nullptr;
  auto twin = std::make_unique<TQLNConnection>();
  twin->Name = Name;
  // Not through SetConnectionType: that would make the twin the connection
  // the shared bridge reports to.
  twin->TQLNCustomConnection::SetConnectionType(ConnectionType());
  // The base method again, so the shared bridge's DatabaseType is not written.
  twin->TQLNCustomConnection::SetDatabaseType(DatabaseType());
  twin->AssignDialectOptions(*this);
  twin->database_ = bridge_->CreateDatabase();
  if (twin->database_ == nullptr) return nullptr;
  twin->database_->Connection = twin.get();
  // Lets the twin make queries. The bridge still does not name it as owner, so destroying the twin
  // leaves OwnerConnection alone.
  twin->bridge_ = bridge_;
  return twin;
}

void TQLNConnection::StartTransaction() {
  // Without a database object the transaction calls do nothing and InTransaction is false.
  if (database_) database_->StartTransaction();
}

void TQLNConnection::Commit() {
  if (database_) database_->Commit();
}

void TQLNConnection::Rollback() {
  if (database_) database_->Rollback();
}

bool TQLNConnection::InTransaction() const {
  return database_ && database_->InTransaction();
}

bool TQLNConnection::CreateDatabase() {
  if (!bridge_) return false;
  // Bridges are shared: the one asked must create this connection's database and
  // report to it, not to the connection that selected the bridge last.
  bridge_->OwnerConnection = this;
  return bridge_->Create_Database();
}

void TQLNConnection::ReConnect(const std::string& aCharSet) {
  if (database_) database_->ReConnect(aCharSet);
}

}  // namespace qln

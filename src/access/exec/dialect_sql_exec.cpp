/*
 * Holds the executor behaviour that takes more than a one-line override, Oracle's CONNECT and
 * PostgreSQL's schema switch, and picks the executor class for a database type.
 */
#include "access/exec/dialect_sql_exec.h"

#include "access/exec/ib_sql_exec.h"
#include "core/keywords/quoting.h"

namespace qln {

bool TOracleSQLExec::ExecConnect(TStatement& st) {
  TQLNConnection& conn = *QLNConnection();
  try {
    // Disconnected before the options change, so the connect below starts afresh with the new
    // user.
    if (conn.Connected()) conn.SetConnected(false);
    conn.ConnectionOptions().UserName = st.ObjName;
    if (!st.OwnName.empty()) conn.ConnectionOptions().Password = st.OwnName;
    return ConnectReporting();
  } catch (const std::exception& e) {
    // An exception ends here as a reported message and a false result.
    DoErrorMessage(e.what());
    return false;
  }
}

void TPGSQLExec::SetCurrentSchema(const std::string& value) {
  // Naming the current schema again, or none, adds no statement to the script.
  if (value.empty() || value == CurrentSchema()) return;
  // A schema name is an identifier: pasted bare, "Sales" would find sales and
  // a name with a comma would set two schemas.
  Add("SET SEARCH_PATH=" + PGQuoteIdent(value), TStatType::stStatement);
  TSQLExec::SetCurrentSchema(value);
}

std::unique_ptr<TSQLExec> CreateDialectSQLExec(TDatabaseType aDatabaseType) {
  using enum TDatabaseType;
  switch (aDatabaseType) {
    case dbInterBase: return std::make_unique<TIBSQLExec>();
    case dbMSSQL: return std::make_unique<TMSSQLExec>();
    case dbMySQL: return std::make_unique<TMySQLExec>();
    case dbOracle: return std::make_unique<TOracleSQLExec>();
    case dbPostgreSQL: return std::make_unique<TPGSQLExec>();
    case dbSybaseASA: return std::make_unique<TASASQLExec>();
    case dbSybaseASE: return std::make_unique<TASESQLExec>();
    case dbDB2: return std::make_unique<TDB2SQLExec>();
    // The plain executor fixes no dialect itself, so it is told the type.
    default: return std::make_unique<TSQLExec>(aDatabaseType);
  }
}

}  // namespace qln

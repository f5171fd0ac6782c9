/*
 * Connects sources given by ADO provider strings through an ODBC session. OpenSession takes the
 * user's own string or builds one from the options, translates it to ODBC and connects. On the way
 * it records the Access file name in access_file_, which Catalog later reads to choose between the
 * file's own catalogue and the driver's.
 */
#include "access/ado/ado_bridge.h"

#include "access/ado/ado_connection_string.h"
#include "access/connection/sql_text.h"
#include "access/drivers/odbc_session.h"

namespace qln {

namespace {

// Wider than the SupportedDatabases list below: dbPervasiveSQL and dbMSAccess pass here as well.
bool ServedByADO(TDatabaseType db) {
  using enum TDatabaseType;
  switch (db) {
    case dbSybaseASA:
    case dbOracle:
    case dbMSSQL:
    case dbPostgreSQL:
    case dbDB2:
    case dbSybaseASE:
    case dbPervasiveSQL:
    case dbMSAccess:
    case dbCustomOLEDB: return true;
    default: return false;
  }
}

}  // namespace

TConnectionADO::TConnectionADO() {
  using enum TDatabaseType;
  DatabaseType = dbMSSQL;
  SupportedDatabases = {dbSybaseASA, dbOracle, dbMSSQL, dbPostgreSQL, dbDB2, dbSybaseASE, dbCustomOLEDB};
  ConnectionType = TconnectionType::cnADO;
}

std::unique_ptr<TQLNDatabase> TConnectionADO::CreateDatabase() {
  return std::make_unique<TQLNADODatabase>();
}

std::unique_ptr<TQLNQuery> TConnectionADO::CreateQuery() {
  return std::make_unique<TQLNADOQuery>();
}

// The type is checked just when going from disconnected to connected, so disconnecting is not held
// up by an unsupported type. A refusal is reported through DoErrorMessage, not thrown, and leaves
// the state as it was.
void TQLNADODatabase::SetConnected(bool value) {
  if (value && !Connected() && Connection && !ServedByADO(Connection->DatabaseType())) {
    Connection->DoErrorMessage("Not supported DatabaseType select.");
    return;
  }
  TSessionDatabase::SetConnected(value);
}

std::unique_ptr<TAdoxCatalog> TQLNADODatabase::Catalog() const {
  // The cast gives null both when there is no session and when the session is not an ODBC one.
  auto* odbc = dynamic_cast<OdbcSession*>(Session());
  if (odbc == nullptr) return nullptr;
  if (!access_file_.empty()) return MakeAccessAdoxCatalog(access_file_);
  return MakeOdbcAdoxCatalog(*odbc);
}

std::unique_ptr<SqlSession> TQLNADODatabase::OpenSession() {
  if (!Connection) throw EDatabaseError("TQLNADODatabase: no connection");
  const auto& co = Connection->ConnectionOptions();
  // A connection string set by the user wins, and the separate host, database and login options
  // are then not merged into it.
  std::string ado =
      !co.ConnectionString.empty()
          ? co.ConnectionString
          : BuildADOConnectionString(Connection->DatabaseType(), co.HostName, co.DatabaseName, co.UserName,
                                     co.Password, co.UseWindowsAuthentication, false, co.Port, co.Protocol);
  // The string holds the password: the log only ever sees it masked.
  Connection->DoLogNextLine(MaskConnectionStringPassword(ado));
  // An empty result is the failure signal, and error then holds the reason for the exception.
  std::string error;
  std::string odbc = ADOToODBCConnectionString(ado, co.Port, error);
  if (odbc.empty()) throw EDatabaseError(error);
  // An MS Access file is opened by libmdb first: a missing or damaged file is
  // named plainly, before the driver meets it.
  access_file_ = AccessFileName(ado);
  if (!access_file_.empty()) MakeAccessAdoxCatalog(access_file_);
  return OdbcSession::Connect(odbc);
}

}  // namespace qln

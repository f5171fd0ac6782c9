/*
 * Turns a connection's dialect into a session of the client library that serves it. Protocol()
 * maps the dialect to a name, and OpenSession() picks the driver by that name and hands it the
 * host, database and login held by the connection. PlaceholderStyle() goes by the dialect itself,
 * so it needs no open session. A new protocol name also needs its own branch in OpenSession(), or
 * the dialect ends in the last throw.
 */
#include "access/zeos/zeos_bridge.h"

#include "access/ado/ado_connection_string.h"
#include "access/drivers/fb_session.h"
#include "access/drivers/my_session.h"
#include "access/drivers/odbc_session.h"
#include "access/drivers/pg_session.h"

namespace qln {

TConnectionZEOS::TConnectionZEOS() {
  using enum TDatabaseType;
  DatabaseType = dbMySQL;
  SupportedDatabases = {dbInterBase, dbSybaseASA, dbMySQL, dbOracle, dbMSSQL};
  ConnectionType = TconnectionType::cnZEOS;
}

std::unique_ptr<TQLNDatabase> TConnectionZEOS::CreateDatabase() {
  return std::make_unique<TQLNZEOSDatabase>();
}

std::unique_ptr<TQLNQuery> TConnectionZEOS::CreateQuery() {
  return std::make_unique<TQLNZEOSQuery>();
}

std::string TQLNZEOSDatabase::Protocol(TDatabaseType aDatabaseType) {
  using enum TDatabaseType;
  switch (aDatabaseType) {
    case dbInterBase: return "firebird-1.5";
    case dbSybaseASA: return "sybase";
    case dbMySQL: return "mysql";
    case dbOracle: return "oracle";
    case dbMSSQL: return "mssql";
    case dbPostgreSQL: return "postgresql";
    default: return {};
  }
}

TPlaceholderStyle TQLNZEOSDatabase::PlaceholderStyle() const {
  using enum TDatabaseType;
  // Without a connection dbAbstract stands in, which gives the plain question mark instead of a
  // null access.
  switch (Connection ? Connection->DatabaseType() : dbAbstract) {
    case dbPostgreSQL: return TPlaceholderStyle::psDollar;
    case dbMySQL: return TPlaceholderStyle::psQuestionEscaped;
    default: return TPlaceholderStyle::psQuestion;
  }
}

std::unique_ptr<SqlSession> TQLNZEOSDatabase::OpenSession() {
  if (!Connection) throw EDatabaseError("TQLNZEOSDatabase: no connection");
  const auto& co = Connection->ConnectionOptions();
  std::string protocol = Protocol(Connection->DatabaseType());
  if (protocol == "postgresql") {
    return PgSession::Connect({co.HostName, co.Port, co.DatabaseName, co.UserName, co.Password});
  }
  if (protocol == "mysql") {
    // The Names option is the client code page ("codepage=" of the protocol).
    return MySession::Connect({co.HostName, co.Port, co.DatabaseName, co.UserName, co.Password,
                               Connection->MySQLServerOptions().Names});
  }
  if (protocol == "firebird-1.5") {
    FbAttachParams p;
    // Host and port are not passed on as fields of their own here; the attach gets one database
    // string from the connection.
    p.Database = Connection->DBConnectionString();
    p.UserName = co.UserName;
    p.Password = co.Password;
    p.CharSet = "UTF8";  // text in and out as the program holds it
    p.SQLDialect = 3;
    return FbSession::Attach(p);
  }
  // Both dialects share one ODBC string builder; its first argument tells them apart, true for
  // Sybase and false for MS SQL.
  if (protocol == "mssql" || protocol == "sybase") {
    return OdbcSession::Connect(FreeTDSConnectionString(protocol == "sybase", co.HostName, co.Port,
                                                        co.DatabaseName, co.UserName, co.Password));
  }
  // Protocol() does name Oracle, so the dialect is refused here with its own reason and not by the
  // general message below.
  if (protocol == "oracle")
    throw EDatabaseError(
        "Protocol \"oracle\": no Oracle client library is available on this platform; Oracle databases "
        "cannot be "
        "connected.");
  throw EDatabaseError("No protocol of the multi-dialect access layer serves the dialect " +
                       std::string(ToString(Connection->DatabaseType())) + ".");
}

}  // namespace qln

/*
 * Turns the stored fields of an alias record into what callers work with: a typed dialect,
 * protocol and server version, a display name, and a filled set of connection options. The fields
 * stay raw integers and strings, and each getter converts afresh on every call, so no cached value
 * can go stale when a field changes. AssignToConnection builds on the typed getters, DbCaption on
 * DatabaseName.
 */
#include "app/core/db_info_data.h"

#include "access/connection/connection.h"
#include "app/core/stored_codes.h"

namespace qln {

TDatabaseType TDBInfoData::DatabaseType() const {
  return DatabaseTypeFromStored(DbType);
}

void TDBInfoData::SetDatabaseType(TDatabaseType value) {
  DbType = DatabaseTypeToStored(value);
}

TQLNProtocol TDBInfoData::Protocol() const {
  return ProtocolFromStored(PtType);
}

void TDBInfoData::SetProtocol(TQLNProtocol value) {
  PtType = static_cast<std::uint8_t>(ProtocolToStored(value));
}

std::string TDBInfoData::DatabaseName() const {
  using enum TDatabaseType;
  // Only InterBase joins host and path. With host "srv" and path "C:\x.fdb", TCP gives
  // "srv:C:\x.fdb" when Port is 0 or less, SPX gives "srv@C:\x.fdb", and a named pipe gives
  // "\\srv\C:\x.fdb".
  switch (DatabaseType()) {
    case dbInterBase: {
      if (HostName.empty()) return DbPath;
      using enum TQLNProtocol;
      switch (Protocol()) {
        case ptTCP:
          if (Port > 0) return HostName + "/" + std::to_string(Port) + ":" + DbPath;
          return HostName + ":" + DbPath;
        case ptSPX: return HostName + "@" + DbPath;
        case ptNamedPipe: return "\\\\" + HostName + "\\" + DbPath;
        default: return DbPath;
      }
    }
    case dbOracle: return DbPath.empty() ? HostName : DbPath;
    default: return DbPath;
  }
}

std::string TDBInfoData::DbCaption() const {
  // The mask is a fixed five asterisks, so not even the password's length shows.
  if (DatabaseType() == TDatabaseType::dbOracle) return UserName + "/*****@" + DatabaseName();
  return DatabaseName();
}

TIBSQLServerVersionType TDBInfoData::IBSQLServerVersion() const {
  // The higher bytes are ignored here and in the getters below: a ServerVersion of 258 (0x102)
  // reads as ordinal 2.
  return LowByteAs<TIBSQLServerVersionType>(ServerVersion);
}
TASAServerVersionType TDBInfoData::ASAServerVersion() const {
  return LowByteAs<TASAServerVersionType>(ServerVersion);
}
TASEServerVersionType TDBInfoData::ASEServerVersion() const {
  return LowByteAs<TASEServerVersionType>(ServerVersion);
}
TOracleServerVersionType TDBInfoData::OracleServerVersion() const {
  return LowByteAs<TOracleServerVersionType>(ServerVersion);
}
TMSSQLServerVersionType TDBInfoData::MSSQLServerVersion() const {
  return LowByteAs<TMSSQLServerVersionType>(ServerVersion);
}
TMySQLServerVersionType TDBInfoData::MySQLServerVersion() const {
  return LowByteAs<TMySQLServerVersionType>(ServerVersion);
}
TPGSQLServerVersionType TDBInfoData::PGSQLServerVersion() const {
  return LowByteAs<TPGSQLServerVersionType>(ServerVersion);
}
TDB2ServerVersionType TDBInfoData::DB2ServerVersion() const {
  return LowByteAs<TDB2ServerVersionType>(ServerVersion);
}

void TDBInfoData::Assign(const TDBInfoData* Source) {
  // The whole-object copy takes in newly added fields without a change here.
  if (Source != nullptr && Source != this) *this = *Source;
}

void TDBInfoData::AssignToConnection(TQLNCustomConnection& Connection) const {
  Connection.SetDatabaseType(DatabaseType());
  TConnectionOptions& co = Connection.ConnectionOptions();
  co.DatabaseName = DbPath;  // the raw path: the access layer adds host and protocol itself
  co.ConnectionString = ConnectionString;
  co.UserName = UserName;
  co.Password = Password;
  co.RoleName = RoleName;
  co.HostName = HostName;
  co.Protocol = Protocol();
  co.Port = Port;
  co.UseWindowsAuthentication = WinLogin == 1;
  co.ClientLibrary = ClientLibrary;
  // These copies read from co, so they must come after the user, password and role have been set
  // above.
  co.DBUserName = co.UserName;
  co.DBPassword = co.Password;
  co.DBRoleName = co.RoleName;
  using enum TDatabaseType;
  switch (DatabaseType()) {
    case dbInterBase: Connection.IBServerOptions().SQLServerVersion = IBSQLServerVersion(); break;
    case dbSybaseASA: Connection.ASAServerOptions().SQLServerVersion = ASAServerVersion(); break;
    case dbMSSQL: Connection.MSSQLServerOptions().SQLServerVersion = MSSQLServerVersion(); break;
    default: break;  // the other dialects keep their server-version options
  }
  // Outside the switch, so it is set whatever the dialect.
  Connection.MySQLServerOptions().Names = DbCharSet;
}

}  // namespace qln

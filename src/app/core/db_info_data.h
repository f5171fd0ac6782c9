// One database alias or alias folder: a named set of connection parameters, and
// the record behind every node of an alias tree and alias picker.
#pragma once

#include <cstdint>
#include <string>

#include "core/vocabulary/server_versions.h"
#include "core/vocabulary/types.h"

namespace qln {

class TQLNCustomConnection;

// The part of a tree node's record that a picker shows.
class TNodeData {
 public:
  std::string Caption;  // the text shown for the node
};

class TDBInfoData : public TNodeData {
 public:
  static constexpr std::int32_t kAlias = 0;   // RecType of a database alias
  static constexpr std::int32_t kFolder = 1;  // RecType of a folder

  std::int32_t ID = 0;        // identity within the alias tree; folders and aliases share one numbering
  std::int32_t ParentID = 0;  // ID of the folder holding the node; 0 = at the root
  bool Linked = false;        // placed under its parent since loading; never stored
  std::int32_t RecType = kAlias;
  std::string DbAlias;           // alias or folder name
  std::string DbPath;            // database file or name as typed
  std::string ConnectionString;  // provider connection string (ADO dialects)
  std::string BkpFile;           // backup file of the backup task
  std::string RstFile;           // file the restore task reads
  std::string RoleName;
  std::string UserName;
  std::string Password;  // plain text, as stored
  std::string HostName;
  std::int32_t Port = 0;       // 0 or less: the default port
  std::int32_t DbType = 0;     // dialect ordinal minus one (0 = InterBase/Firebird)
  std::uint8_t PtType = 0;     // InterBase/Firebird protocol code (see stored_codes.h)
  std::int32_t WinLogin = 0;   // 1: Windows authentication (MS SQL)
  std::string ClientLibrary;   // client library file of the server
  std::int32_t ServerVersion = 0;  // ordinal of the dialect's server-version enumeration
  bool AllowSystemTables = false;
  std::string InclObjsNames;  // include name masks for the catalogue reader
  std::string ExclObjsNames;  // exclude name masks for the catalogue reader
  std::string DbCharSet;      // connection character set
  std::string db_prefix;      // object-name prefix that selects this database's objects

  bool IsFolder() const { return RecType == kFolder; }

  TDatabaseType DatabaseType() const;
  void SetDatabaseType(TDatabaseType value);
  TQLNProtocol Protocol() const;
  void SetProtocol(TQLNProtocol value);

  // The database name handed to the access layer: for InterBase/Firebird with a
  // host, the host and path in the protocol's form ("srv/3050:C:\db\x.fdb");
  // for Oracle the host when no path is given; else the path.
  std::string DatabaseName() const;
  // The text shown for the alias in logs and captions; never shows the password.
  std::string DbCaption() const;

  // The low byte of ServerVersion read as each dialect's enumeration.
  TIBSQLServerVersionType IBSQLServerVersion() const;
  TASAServerVersionType ASAServerVersion() const;
  TASEServerVersionType ASEServerVersion() const;
  TOracleServerVersionType OracleServerVersion() const;
  TMSSQLServerVersionType MSSQLServerVersion() const;
  TMySQLServerVersionType MySQLServerVersion() const;
  TPGSQLServerVersionType PGSQLServerVersion() const;
  TDB2ServerVersionType DB2ServerVersion() const;

  // Copies every field, Caption and Linked included; null does nothing.
  void Assign(const TDBInfoData* Source);
  // Makes the connection ready to reach this alias's database.
  void AssignToConnection(TQLNCustomConnection& Connection) const;
};

}  // namespace qln

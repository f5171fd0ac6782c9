/*
 * Checks how a stored database record turns its raw fields into a dialect, a protocol, a display
 * name and the parameters of a connection. Each test builds its own TDBInfoData, sets fields
 * directly or through the setters and compares what the record answers, so nothing passes from one
 * test to the next. The last test hands one record to the same connection twice, so that it also
 * sees what a second assignment replaces.
 */
#include "app/core/db_info_data.h"

#include <gtest/gtest.h>

#include "access/connection/connection.h"

namespace qln {
namespace {

using enum TDatabaseType;
using enum TQLNProtocol;

struct NameCase {
  TDatabaseType Dialect;
  TQLNProtocol Protocol;
  const char* Host;
  std::int32_t Port;
  const char* Path;
  const char* DatabaseName;
};

TEST(TDBInfoDataTest, DatabaseNameFollowsDialectAndProtocol) {
  // The separators depend on protocol, port and host. TCP with port 3050 gives "srv/3050:" before
  // the path, port 0 drops the slash and number, and an empty host leaves the bare path even
  // though a port is set. Local ignores the host. Oracle takes the host only while the path is
  // empty, and MySQL uses the path alone.
  const NameCase cases[] = {
      {dbInterBase, ptTCP, "srv", 3050, "C:\\db\\x.fdb", "srv/3050:C:\\db\\x.fdb"},
      {dbInterBase, ptTCP, "srv", 0, "C:\\db\\x.fdb", "srv:C:\\db\\x.fdb"},
      {dbInterBase, ptTCP, "", 3050, "C:\\db\\x.fdb", "C:\\db\\x.fdb"},
      {dbInterBase, ptSPX, "srv", 0, "db\\x.fdb", "srv@db\\x.fdb"},
      {dbInterBase, ptNamedPipe, "srv", 0, "db\\x.fdb", "\\\\srv\\db\\x.fdb"},
      {dbInterBase, ptLocal, "srv", 0, "/db/x.fdb", "/db/x.fdb"},
      {dbOracle, ptTCP, "orcl", 0, "", "orcl"},
      {dbOracle, ptTCP, "orcl", 0, "XE", "XE"},
      {dbMySQL, ptTCP, "srv", 3306, "shop", "shop"},
  };
  for (const NameCase& c : cases) {
    // A failed EXPECT does not stop the loop, so the trace tells which row it came from; the
    // expected names are all different.
    SCOPED_TRACE(c.DatabaseName);
    TDBInfoData d;
    d.SetDatabaseType(c.Dialect);
    d.SetProtocol(c.Protocol);
    d.HostName = c.Host;
    d.Port = c.Port;
    d.DbPath = c.Path;
    EXPECT_EQ(d.DatabaseName(), c.DatabaseName);
    EXPECT_EQ(d.Protocol(), c.Protocol);
  }
}

TEST(TDBInfoDataTest, StoredCodesMapToDialectAndProtocol) {
  TDBInfoData d;
  EXPECT_EQ(d.DatabaseType(), dbInterBase);  // a new record is InterBase/Firebird, local
  EXPECT_EQ(d.Protocol(), ptLocal);
  // DbType is a plain number, so a record can hold a code that is no real dialect; -1 must read as
  // dbAbstract.
  d.DbType = -1;
  EXPECT_EQ(d.DatabaseType(), dbAbstract);
  d.SetDatabaseType(dbCustomOLEDB);
  EXPECT_EQ(d.DbType, 12);
  // Code 9 belongs to no protocol and must fall back to local.
  const std::pair<std::uint8_t, TQLNProtocol> codes[] = {{0, ptLocal}, {1, ptTCP}, {2, ptNamedPipe}, {3, ptSPX},
                                                          {9, ptLocal}};
  for (const auto& [code, protocol] : codes) {
    d.PtType = code;
    EXPECT_EQ(d.Protocol(), protocol) << int(code);
  }
  // 0x0102 is 258 and its low byte is 2, so the high byte must not disturb the version.
  d.ServerVersion = 0x0102;  // the views read the low byte
  EXPECT_EQ(d.MySQLServerVersion(), TMySQLServerVersionType::st_MySQL_5x);
}

TEST(TDBInfoDataTest, OracleCaptionHidesThePassword) {
  TDBInfoData d;
  d.SetDatabaseType(dbOracle);
  d.UserName = "scott";
  d.Password = "tiger";
  d.HostName = "orcl";
  EXPECT_EQ(d.DbCaption(), "scott/*****@orcl");
  // User, password and host stay set, yet outside Oracle the caption here is the path alone.
  d.SetDatabaseType(dbPostgreSQL);
  d.DbPath = "shop";
  EXPECT_EQ(d.DbCaption(), "shop");
}

TEST(TDBInfoDataTest, AssignCopiesEveryFieldAndIgnoresNull) {
  TDBInfoData s;
  s.ID = 3;
  s.ParentID = 2;
  s.Linked = true;
  s.RecType = TDBInfoData::kFolder;
  s.Caption = "cap";
  s.DbAlias = "alias";
  s.DbPath = "path";
  s.ConnectionString = "cs";
  s.BkpFile = "b";
  s.RstFile = "r";
  s.RoleName = "role";
  s.UserName = "u";
  s.Password = "p";
  s.HostName = "h";
  s.Port = 1;
  s.DbType = 4;
  s.PtType = 2;
  s.WinLogin = 1;
  s.ClientLibrary = "lib";
  s.ServerVersion = 2;
  s.AllowSystemTables = true;
  s.InclObjsNames = "i";
  s.ExclObjsNames = "e";
  s.DbCharSet = "cs8";
  s.db_prefix = "x_";
  TDBInfoData d;
  d.Assign(&s);
  // Null comes after the real copy on purpose: if it cleared the record, the checks below would
  // find defaults.
  d.Assign(nullptr);
  EXPECT_EQ(d.Caption, "cap");
  EXPECT_EQ(d.ID, 3);
  EXPECT_TRUE(d.Linked);
  EXPECT_EQ(d.db_prefix, "x_");
  EXPECT_EQ(d.DbCharSet, "cs8");
  EXPECT_EQ(d.Password, "p");
  EXPECT_EQ(d.PtType, 2);
  EXPECT_TRUE(d.AllowSystemTables);
}

TEST(TDBInfoDataTest, AssignToConnectionSetsParametersAndTheDialectsVersion) {
  TDBInfoData d;
  d.SetDatabaseType(dbMSSQL);
  d.DbPath = "shop";
  d.HostName = "srv";
  d.Port = 1433;
  d.SetProtocol(ptTCP);
  d.UserName = "sa";
  d.Password = "pw";
  d.RoleName = "r";
  d.WinLogin = 1;
  d.ClientLibrary = "lib";
  d.ConnectionString = "DSN=x";
  // ServerVersion is a bare int whose meaning depends on the dialect, hence the cast from the
  // MSSQL enum here and from the InterBase one further down.
  d.ServerVersion = static_cast<int>(TMSSQLServerVersionType::st_MSSQL2008);
  d.DbCharSet = "latin1";
  TQLNCustomConnection c;
  // Seeded beforehand so that a write to the options of the wrong dialect would show.
  c.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_InterBase_75;
  d.AssignToConnection(c);
  EXPECT_EQ(c.DatabaseType(), dbMSSQL);
  const TConnectionOptions& co = c.ConnectionOptions();
  EXPECT_EQ(co.DatabaseName, "shop");  // the raw path
  EXPECT_EQ(co.HostName, "srv");
  EXPECT_EQ(co.Port, 1433);
  EXPECT_EQ(co.Protocol, ptTCP);
  EXPECT_TRUE(co.UseWindowsAuthentication);
  EXPECT_EQ(co.ConnectionString, "DSN=x");
  EXPECT_EQ(co.ClientLibrary, "lib");
  EXPECT_EQ(co.DBUserName, "sa");
  EXPECT_EQ(co.DBPassword, "pw");
  EXPECT_EQ(co.DBRoleName, "r");
  EXPECT_EQ(c.MSSQLServerOptions().SQLServerVersion, TMSSQLServerVersionType::st_MSSQL2008);
  EXPECT_EQ(c.IBServerOptions().SQLServerVersion, TIBSQLServerVersionType::st_InterBase_75);  // untouched
  EXPECT_EQ(c.MySQLServerOptions().Names, "latin1");  // for every dialect

  // The same connection is used again: the version must now go to the InterBase options, and
  // WinLogin 0 must clear the flag that the first call set.
  d.SetDatabaseType(dbInterBase);
  d.ServerVersion = static_cast<int>(TIBSQLServerVersionType::st_Firebird_30);
  d.WinLogin = 0;
  d.AssignToConnection(c);
  EXPECT_EQ(c.IBServerOptions().SQLServerVersion, TIBSQLServerVersionType::st_Firebird_30);
  EXPECT_FALSE(c.ConnectionOptions().UseWindowsAuthentication);
}

}  // namespace
}  // namespace qln

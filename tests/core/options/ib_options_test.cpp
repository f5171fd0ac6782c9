/*
 * Checks the InterBase/Firebird option classes: their defaults, what Clear resets and what it
 * keeps, deep copying between owners, and the SQL text they build. The server options own a
 * compare object and a database object, and the text builders combine their own values with the
 * connection options passed in. ConnectHeaderDef joins pieces that are also tested alone: version
 * comment, character set, dialect and CONNECT. Several cases pass a password to show that it does
 * not reach the text. The last test goes the other way and reads connection parameters into the
 * options.
 */
#include "core/options/ib_options.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/options/assign_check.h"

namespace qln {
namespace {

using enum TIBSQLServerVersionType;
using enum TUpdateDescriptionType;
using enum TQLNProtocol;

// Builds connection options from the four parts the tests vary. Omitted parts are empty strings,
// which the text builders take as not given, so no USER or ROLE clause is written for them.
TConnectionOptions Conn(std::string db, std::string user = "", std::string pwd = "", std::string role = "") {
  TConnectionOptions o;
  o.DatabaseName = std::move(db);
  o.UserName = std::move(user);
  o.Password = std::move(pwd);
  o.RoleName = std::move(role);
  return o;
}

// ---- defaults and Clear ------------------------------------------------------

TEST(IBCompareOptions, ClearKeepsTheUsersScriptChoices) {
  TIBCompareOptions o;
  EXPECT_FALSE(o.DbCharsetCompare);
  EXPECT_EQ(o.UpdateDescriptionMode, udSysTables);
  EXPECT_TRUE(o.UseRECONNECT);
  EXPECT_TRUE(o.UpdateFieldPosition);
  EXPECT_TRUE(o.ExtractOnlyComparedObjects);
  EXPECT_TRUE(o.IgnoreIBEObjects);

  // All ten values are moved away from their defaults, so the comparison below separates what
  // Clear restores from what it keeps.
  o.DbCharsetCompare = o.FldCharsetCompare = true;
  o.UpdateDescriptionMode = udComment;
  o.UseRECONNECT = o.UpdateFieldPosition = o.ExtractOnlyComparedObjects = o.IgnoreIBEObjects = false;
  o.ModifySystemTables = o.GenerateCOMMIT = o.AllowDataTypeConversion = true;
  o.Clear();

  TIBCompareOptions expected;  // the defaults, except the three kept values
  expected.ModifySystemTables = expected.GenerateCOMMIT = expected.AllowDataTypeConversion = true;
  EXPECT_TRUE(o == expected);
}

TEST(IBServerOptions, ClearKeepsTheVersionAndClearsNestedOptions) {
  TIBServerOptions o;
  EXPECT_EQ(o.SQLServerVersion, st_FireBird_15);
  EXPECT_EQ(o.SQLDialect, 3);

  o.SQLServerVersion = st_Firebird_25;
  o.SQLDialect = 1;
  o.SetDBCharSet("win1252");
  o.IBCompareOptions().FldCharsetCompare = true;
  o.IBCompareOptions().GenerateCOMMIT = true;  // kept by the nested Clear
  o.IBDatabaseOptions().PageSize = 4096;
  o.IBDatabaseOptions().ServerVersion = "WI-V2.5";
  o.Clear();

  EXPECT_EQ(o.SQLServerVersion, st_Firebird_25);
  EXPECT_EQ(o.SQLDialect, 3);
  EXPECT_EQ(o.DBCharSet(), "");
  EXPECT_FALSE(o.IBCompareOptions().FldCharsetCompare);
  EXPECT_TRUE(o.IBCompareOptions().GenerateCOMMIT);
  // Unlike the compare options, the database options keep nothing: page size and server version
  // both return to the values of a new object.
  EXPECT_TRUE(o.IBDatabaseOptions() == TIBDatabaseOptions{});
}

// ---- Assign ------------------------------------------------------------------

TEST(IBCompareOptions, AssignCopiesAllTen) {
  test::ExpectEveryValueSurvivesAssign<TIBCompareOptions>({
      {"DbCharsetCompare", [](auto& o) { o.DbCharsetCompare = true; }},
      {"FldCharsetCompare", [](auto& o) { o.FldCharsetCompare = true; }},
      {"UpdateDescriptionMode", [](auto& o) { o.UpdateDescriptionMode = udDescribe; }},
      {"ModifySystemTables", [](auto& o) { o.ModifySystemTables = true; }},
      {"GenerateCOMMIT", [](auto& o) { o.GenerateCOMMIT = true; }},
      {"UseRECONNECT", [](auto& o) { o.UseRECONNECT = false; }},
      {"AllowDataTypeConversion", [](auto& o) { o.AllowDataTypeConversion = true; }},
      {"UpdateFieldPosition", [](auto& o) { o.UpdateFieldPosition = false; }},
      {"ExtractOnlyComparedObjects", [](auto& o) { o.ExtractOnlyComparedObjects = false; }},
      {"IgnoreIBEObjects", [](auto& o) { o.IgnoreIBEObjects = false; }},
  });
}

TEST(IBDatabaseOptions, AssignCopiesAllTwelve) {
  test::ExpectEveryValueSurvivesAssign<TIBDatabaseOptions>({
      {"ServerVersion", [](auto& o) { o.ServerVersion = "v"; }},
      {"ServerImplementation", [](auto& o) { o.ServerImplementation = "i"; }},
      {"ODSMajorVersion", [](auto& o) { o.ODSMajorVersion = 11; }},
      {"ODSMinorVersion", [](auto& o) { o.ODSMinorVersion = 2; }},
      {"PageSize", [](auto& o) { o.PageSize = 8192; }},
      {"ForcedWrites", [](auto& o) { o.ForcedWrites = 1; }},
      {"SweepInterval", [](auto& o) { o.SweepInterval = 20000; }},
      {"ReadOnly", [](auto& o) { o.ReadOnly = 1; }},
      {"NumBuffers", [](auto& o) { o.NumBuffers = 2048; }},
      {"DBImplementationNo", [](auto& o) { o.DBImplementationNo = 60; }},
      {"DBImplementationClass", [](auto& o) { o.DBImplementationClass = 1; }},
      {"DBSQLDialect", [](auto& o) { o.DBSQLDialect = 3; }},
  });
}

TEST(IBServerOptions, AssignCopiesVersionDialectCharSetAndNestedObjects) {
  test::ExpectEveryValueSurvivesAssign<TIBServerOptions>({
      {"SQLServerVersion", [](auto& o) { o.SQLServerVersion = st_InterBase_75; }},
      {"SQLDialect", [](auto& o) { o.SQLDialect = 1; }},
      {"DBCharSet", [](auto& o) { o.SetDBCharSet("UTF8"); }},
      {"IBCompareOptions", [](auto& o) { o.IBCompareOptions().AllowDataTypeConversion = true; }},
      {"IBDatabaseOptions", [](auto& o) { o.IBDatabaseOptions().DBSQLDialect = 1; }},
  });
}

TEST(IBServerOptions, AssignIsDeepBetweenOwnersAndLeavesTheSourceAlone) {
  TIBComparerOptions src;
  src.SQLServerVersion = st_Firebird_30;
  src.SQLDialect = 1;
  src.SetDBCharSet("utf8");
  src.IBCompareOptions().GenerateCOMMIT = true;
  src.IBDatabaseOptions().PageSize = 16384;
  // This is the reference for showing that later changes to dst leave src alone. It has to be a
  // deep copy itself: if it shared nested objects with src, both would change together and the
  // comparison would still succeed.
  const TIBServerOptions before = src;

  TIBServerOptions dst;
  // A reference obtained from IBCompareOptions() before Assign has to stay valid, so the address
  // is compared afterwards.
  const TIBCompareOptions* nested = &dst.IBCompareOptions();
  dst.Assign(src);
  EXPECT_TRUE(dst == src);
  EXPECT_EQ(&dst.IBCompareOptions(), nested) << "the owned object is kept, not replaced";

  // Changing the copy's nested values must not reach the source.
  dst.IBCompareOptions().GenerateCOMMIT = false;
  dst.IBDatabaseOptions().PageSize = 1024;
  EXPECT_TRUE(src == before);

  // And back, from the base to a descendant.
  TIBEngineOptions engine;
  engine.Assign(dst);
  // 1024 was written into dst after the first Assign, so the second one took the current nested
  // values and not the 16384 that src still holds.
  EXPECT_EQ(engine.IBDatabaseOptions().PageSize, 1024);
  EXPECT_EQ(engine.SQLServerVersion, st_Firebird_30);
}

TEST(IBServerOptions, SettingANestedObjectCopiesItIn) {
  TIBServerOptions o;
  TIBCompareOptions c;
  c.FldCharsetCompare = true;
  o.SetIBCompareOptions(c);
  // Changed after the call on purpose: if the setter kept a reference to c, the owner's switch
  // would turn false as well.
  c.FldCharsetCompare = false;
  EXPECT_TRUE(o.IBCompareOptions().FldCharsetCompare);
}

// ---- script fragments ------------------------------------------------------------

TEST(IBServerOptions, DialectThreeDatabaseWritesDialectAndConnect) {
  TIBServerOptions o;
  o.SQLDialect = 3;
  EXPECT_EQ(o.SQLDialectDef(), "SET SQL DIALECT 3");
  // A script is saved and passed around: the password never goes into it.
  EXPECT_EQ(o.ConnectDatabaseDef(Conn("server:/data/emp.fdb", "SYSDBA", "masterkey", "ADMIN")),
            "CONNECT 'server:/data/emp.fdb' USER 'SYSDBA' ROLE 'ADMIN'");
  EXPECT_EQ(o.ConnectDatabaseDef(Conn("emp.fdb", "SYSDBA")), "CONNECT 'emp.fdb' USER 'SYSDBA'");
  // Without a database name there is no CONNECT at all, even when a user and a password are given.
  EXPECT_EQ(o.ConnectDatabaseDef(Conn("", "SYSDBA", "masterkey")), "");

  // Dialects 1 and 2 give an empty text, which ConnectHeaderDef then leaves out without a blank
  // line.
  for (TIBSQLDialectType d : {1, 2}) {
    o.SQLDialect = d;
    EXPECT_EQ(o.SQLDialectDef(), "") << int(d);
  }
}

TEST(IBServerOptions, QuotesInNamesAreDoubled) {
  TIBServerOptions o;
  // The role r' ends in a quote, so its literal closes with three: two for the doubled quote and
  // one for the end.
  EXPECT_EQ(o.ConnectDatabaseDef(Conn("/data/o'brien.fdb", "o'neil", "p'w", "r'")),
            "CONNECT '/data/o''brien.fdb' USER 'o''neil' ROLE 'r'''");
  EXPECT_EQ(o.CreateDatabaseDef(Conn("it's.fdb")), "CREATE DATABASE 'it''s.fdb'");
  EXPECT_EQ(IBQuotedString(""), "''");
  EXPECT_EQ(IBQuotedString("''"), "''''''");
}

TEST(IBServerOptions, CharSetIsUpperCasedAndNoneWritesNoSetNames) {
  TIBServerOptions o;
  o.SetDBCharSet("win1251");
  EXPECT_EQ(o.DBCharSet(), "WIN1251");
  EXPECT_EQ(o.DBCharSetDef(), "SET NAMES WIN1251");
  for (const char* none : {"NONE", "none", ""}) {
    o.SetDBCharSet(none);
    EXPECT_EQ(o.DBCharSetDef(), "") << none;
  }
}

TEST(IBServerOptions, CreateDatabaseDef) {
  TIBServerOptions o;
  EXPECT_EQ(o.CreateDatabaseDef(Conn("")), "");
  EXPECT_EQ(o.CreateDatabaseDef(Conn("a.fdb", "SYSDBA", "pw")), "CREATE DATABASE 'a.fdb'\r\n USER 'SYSDBA'");
  EXPECT_EQ(o.CreateDatabaseDef(Conn("a.fdb", "", "pw")), "CREATE DATABASE 'a.fdb'");
  o.IBDatabaseOptions().PageSize = 8192;
  o.SetDBCharSet("none");  // written for a new database, NONE included
  // The page size starts a new line, while the character set follows on the same line after two
  // blanks. The comparison is exact, so a change of spacing fails here.
  EXPECT_EQ(o.CreateDatabaseDef(Conn("a.fdb", "SYSDBA")),
            "CREATE DATABASE 'a.fdb'\r\n USER 'SYSDBA'\r\nPAGE_SIZE 8192  DEFAULT CHARACTER SET NONE");
}

TEST(IBServerOptions, ConnectHeaderDef) {
  TIBServerOptions o;
  o.SetDBCharSet("NONE");
  // Each statement is preceded by a line break and closed by a semicolon. With NONE and no server
  // version, just the dialect and CONNECT remain.
  EXPECT_EQ(o.ConnectHeaderDef(Conn("emp.fdb")), "\r\nSET SQL DIALECT 3;\r\nCONNECT 'emp.fdb';");

  o.SetDBCharSet("utf8");
  o.SQLDialect = 1;
  o.IBDatabaseOptions().ServerVersion = "LI-V3.0";
  // The version comment comes first and takes no semicolon. Dialect 1 and the empty database name
  // drop out, which leaves SET NAMES as the sole statement.
  EXPECT_EQ(o.ConnectHeaderDef(Conn("")), "/* Server version: LI-V3.0 \r\n*/\r\nSET NAMES UTF8;");
}

TEST(IBDatabaseOptions, Def) {
  TIBDatabaseOptions d;
  EXPECT_EQ(d.Def(), "");
  d.ServerVersion = "WI-V2.5.9";
  EXPECT_EQ(d.Def(), "/* Server version: WI-V2.5.9 \r\n*/");

  d.ODSMajorVersion = 11;
  d.ODSMinorVersion = 2;
  d.DBSQLDialect = 3;
  d.ForcedWrites = 1;
  d.SweepInterval = 20000;
  d.PageSize = 8192;
  d.NumBuffers = 2048;
  // The cache size is page size times buffers, shown in Kb: 8192 * 2048 / 1024 = 16384.
  EXPECT_EQ(d.Def(),
            "/* Server version: WI-V2.5.9 \r\n"
            "   SQLDialect: 3. ODS: 11.2. Forced writes: On. Sweep inteval: 20000.\r\n"
            "   Page size: 8192. Cache pages: 2048 (16384 Kb). Read-only: False. */");

  d.ServerVersion.clear();
  d.ForcedWrites = 0;
  d.ReadOnly = 1;
  // Without a server version the comment opens straight with the dialect line, so the opening mark
  // takes the place of its three-blank indent.
  EXPECT_EQ(d.Def(),
            "/* SQLDialect: 3. ODS: 11.2. Forced writes: Off. Sweep inteval: 20000.\r\n"
            "   Page size: 8192. Cache pages: 2048 (16384 Kb). Read-only: True. */");
}

TEST(IBDatabaseOptions, CacheSizeIsComputedIn64Bits) {
  TIBDatabaseOptions d;
  d.ODSMajorVersion = 12;
  d.PageSize = 32768;
  d.NumBuffers = 1000000;  // 32 GB of cache: the product exceeds 32 bits
  // 32768 * 1000000 = 32768000000 bytes, and divided by 1024 that is 32000000 Kb.
  EXPECT_NE(d.Def().find("Cache pages: 1000000 (32000000 Kb)"), std::string::npos) << d.Def();
  d.NumBuffers = INT_MAX;
  // At 32 Kb a page, 2147483647 buffers give 68719476704 Kb. This result is itself beyond 32 bits,
  // so the quotient needs the wide type as well as the product.
  EXPECT_NE(d.Def().find("(68719476704 Kb)"), std::string::npos) << d.Def();
}

TEST(IBServerOptions, ODS_GE10) {
  TIBServerOptions o;
  o.SQLServerVersion = st_InterBase_5x;
  EXPECT_FALSE(o.ODS_GE10());
  // An ODS major version of 10 is enough for true even with a 5x server. With it back at 0 the
  // server version answers: 5x gave false above, 6x and 15 give true.
  o.IBDatabaseOptions().ODSMajorVersion = 10;
  o.IBDatabaseOptions().ODSMinorVersion = 1;
  EXPECT_TRUE(o.ODS_GE10());
  o.IBDatabaseOptions().ODSMajorVersion = 0;
  o.SQLServerVersion = st_InterBase_6x;
  EXPECT_TRUE(o.ODS_GE10());
  o.SQLServerVersion = st_FireBird_15;
  EXPECT_TRUE(o.ODS_GE10());
}

TEST(IBServerOptions, ExtractDatabaseParams) {
  TIBServerOptions o;
  TConnectionOptions c = Conn("old.fdb", "old", "oldpw", "oldrole");
  c.Protocol = ptTCP;
  c.HostName = "host";
  // Keys match without regard to case, the entry without '=' is skipped and the unknown key has no
  // effect. The character set goes to the server options, upper-cased, and the rest to c.
  o.ExtractDatabaseParams({"user_name=first", "lc_ctype=win1250", "no equals sign", "User_Name=sys=dba ",
                           "sql_role_name=", "other=x"},
                          c);
  EXPECT_EQ(c.UserName, "sys=dba ") << "everything after the first '=', blanks included; later wins";
  EXPECT_EQ(o.DBCharSet(), "WIN1250");
  EXPECT_EQ(c.Protocol, ptLocal);
  EXPECT_EQ(c.DatabaseName, "");
  EXPECT_EQ(c.Password, "");
  EXPECT_EQ(c.RoleName, "");
  EXPECT_EQ(c.HostName, "");

  // Each call starts from a cleared connection: the user name read by the first call is gone,
  // although this list does not mention it.
  o.ExtractDatabaseParams({"PASSWORD=pw", "SQL_ROLE_NAME=r"}, c);
  EXPECT_EQ(c.UserName, "");
  EXPECT_EQ(c.Password, "pw");
  EXPECT_EQ(c.RoleName, "r");
}

}  // namespace
}  // namespace qln

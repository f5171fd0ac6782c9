/*
 * Drives the connection object through choosing a layer and a dialect, connecting, reporting on
 * the server and copying settings. Where statements matter, a recording layer stands in for the
 * server: it keeps what it is sent and answers through a callback that a test may set. The
 * recorder and the bridge registry are shared by all connections in the process, so the fixture
 * prepares them before each test and resets the recorder afterwards. Failures reach the tests
 * either as exceptions or through the connection's error event, and the tests tell the two apart.
 */
#include "access/connection/connection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/connection/sql_text.h"
#include "access/recording_bridge.h"

namespace qln {
namespace {

using enum TDatabaseType;
using enum TconnectionType;

using test::Recorder;

// Each test starts with a connection that has no layer chosen, which some tests rely on. Messages
// of its error event are collected in errors; connections that a test creates itself do not report
// there.
class ConnectionTest : public ::testing::Test {
 protected:
  // Registration is repeated for each test because one of them empties the registry. Doing it
  // again on a filled registry adds nothing.
  void SetUp() override {
    RegisterStandardBridges();
    test::StartRecording();
    conn.Name = "Conn";
    conn.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
  }
  // Replacing the whole recorder also drops the answer callback, which may hold references to
  // locals of a test body that has already ended.
  void TearDown() override { Recorder() = test::TRecordingServer{}; }

  // The dialect is set before connecting because the statements sent on connecting depend on it,
  // as with the MySQL character set.
  void ConnectFake(TDatabaseType db) {
    conn.SetDatabaseType(db);
    conn.SetConnectionType(test::kRecordingLayer);
    conn.SetConnected(true);
  }

  TQLNConnection conn;
  std::vector<std::string> errors;
};

TEST_F(ConnectionTest, TheThreeBridgesRegisterUnderTheirNamesAndASecondFIB6IsRefused) {
  auto names = RegisteredConnectionNames();
  std::vector<std::string> expected = {"ADO", "FAKE", "FIB6", "ZEOS"};
  // The names come back in alphabetical order. FAKE is the recording bridge that the fixture adds
  // to the three standard ones.
  EXPECT_EQ(names, expected);
  TQLNAbstractConnection* fib = FindConnection(cnFIB);
  ASSERT_NE(fib, nullptr);
  EXPECT_EQ(fib->ClassName(), "TConnectionFIB");
  EXPECT_EQ(FindConnection(cnZEOS)->ClassName(), "TConnectionZEOS");
  EXPECT_EQ(FindConnection(cnADO)->ClassName(), "TConnectionADO");
  // Compared without regard to case.
  EXPECT_FALSE(RegisterConnection("fib6", std::make_unique<test::TRecordingBridge>()));
  // Comparing the pointer shows that the refused registration did not replace the bridge already
  // there.
  EXPECT_EQ(FindConnection(cnFIB), fib);
  EXPECT_EQ(IBDefaultConnectionType(), cnFIB);

  // Registering again after the registry was freed fills it again.
  FreeConnections();
  // The pointer in fib is stale from here on, so the checks below use names and new lookups.
  EXPECT_TRUE(RegisteredConnectionNames().empty());
  EXPECT_EQ(FindConnection(cnFIB), nullptr);
  RegisterStandardBridges();
  // FAKE is missing now: the standard registration does not include the recording bridge.
  EXPECT_EQ(RegisteredConnectionNames(), (std::vector<std::string>{"ADO", "FIB6", "ZEOS"}));
  RegisterStandardBridges();
  EXPECT_EQ(RegisteredConnectionNames().size(), 3u);
}

// A refused switch keeps the layer and its database object but lets go of the bridge. The
// connection therefore still says cnFIB while it cannot create queries, until a layer with a
// bridge is set.
TEST_F(ConnectionTest, ALayerNoBridgeServesRaisesNamingTheModuleAndKeepsTheLayer) {
  conn.SetConnectionType(cnFIB);
  TQLNDatabase* db = conn.QLNDatabase();
  ASSERT_NE(db, nullptr);
  // The exception is caught by hand because its text is checked as well; FAIL covers the case that
  // nothing is thrown.
  try {
    conn.SetConnectionType(cnBDE);
    FAIL() << "no exception";
  } catch (const EConnectionError& e) {
    std::string text = e.what();
    EXPECT_NE(text.find("\r\nNot supported connection select.\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("qlnConnection_BDEDB"), std::string::npos) << text;
  }
  EXPECT_EQ(conn.ConnectionType(), cnFIB);
  EXPECT_EQ(conn.QLNDatabase(), db);
  EXPECT_EQ(conn.CreateQuery(), nullptr);  // no bridge until a served layer is chosen
  conn.SetConnectionType(cnZEOS);
  EXPECT_NE(conn.CreateQuery(), nullptr);
}

TEST_F(ConnectionTest, DefaultLayerOfEachDialect) {
  struct Case {
    TDatabaseType Db;
    TconnectionType Cn;
  };
  // A default layer need not have a bridge: dbParadox gives cnBDE, the very layer that the test
  // above sees refused.
  for (Case c : {Case{dbInterBase, cnFIB}, Case{dbDB2, cnZEOS}, Case{dbMySQL, cnZEOS},
                 Case{dbPostgreSQL, cnZEOS}, Case{dbOracle, cnZEOS}, Case{dbMSSQL, cnADO},
                 Case{dbSybaseASE, cnADO}, Case{dbSybaseASA, cnADO}, Case{dbMSAccess, cnADO},
                 Case{dbCustomOLEDB, cnADO}, Case{dbParadox, cnBDE}, Case{dbAbstract, cnAbstract}}) {
    SCOPED_TRACE(ToString(c.Db));
    EXPECT_EQ(DefaultConnectionType(c.Db), c.Cn);
  }
}

// The host is put before the path in a form that depends on the protocol. The port appears for TCP
// when it is not 0; SPX drops it even when it is 3050. With an empty host, or a dialect other than
// InterBase as in the MySQL row, the path stands alone.
TEST_F(ConnectionTest, DatabaseStringOfInterBaseByProtocol) {
  struct Case {
    TDatabaseType Db;
    std::string Host;
    int Port;
    TQLNProtocol Protocol;
    std::string Expected;
  };
  const std::string path = R"(C:\db\x.fdb)";
  for (const Case& c : {Case{dbInterBase, "srv", 3050, TQLNProtocol::ptTCP, R"(srv/3050:C:\db\x.fdb)"},
                        Case{dbInterBase, "srv", 0, TQLNProtocol::ptTCP, R"(srv:C:\db\x.fdb)"},
                        Case{dbInterBase, "srv", 0, TQLNProtocol::ptLocal, R"(srv:C:\db\x.fdb)"},
                        Case{dbInterBase, "srv", 0, TQLNProtocol::ptNamedPipe, R"(\\srv\C:\db\x.fdb)"},
                        Case{dbInterBase, "srv", 3050, TQLNProtocol::ptSPX, R"(srv@C:\db\x.fdb)"},
                        Case{dbInterBase, "", 3050, TQLNProtocol::ptTCP, path},
                        Case{dbMySQL, "srv", 3306, TQLNProtocol::ptTCP, path}}) {
    SCOPED_TRACE(c.Expected);
    // A new connection for each row keeps the options of one row from reaching the next.
    TQLNConnection x;
    x.SetDatabaseType(c.Db);
    x.ConnectionOptions().DatabaseName = path;
    x.ConnectionOptions().HostName = c.Host;
    x.ConnectionOptions().Port = c.Port;
    x.ConnectionOptions().Protocol = c.Protocol;
    EXPECT_EQ(x.DBConnectionString(), c.Expected);
  }
}

// Connecting without a layer does not throw. The failure arrives once through the error event,
// prefixed with the class and the Name given in SetUp, and the after-connect event must not fire.
TEST_F(ConnectionTest, ConnectingWithoutAnAccessLayerReportsAndStaysDisconnected) {
  bool after_connect = false;
  conn.OnAfterConnect = [&](TObject*) { after_connect = true; };
  conn.SetConnected(true);
  EXPECT_FALSE(conn.Connected());
  EXPECT_FALSE(after_connect);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "TQLNConnection(Conn): Connection type not selected.");
}

TEST_F(ConnectionTest, AQueryOutlivingALayerSwitchIsUnboundNotDangling) {
  ConnectFake(dbPostgreSQL);
  auto q = conn.CreateQuery();
  ASSERT_NE(q, nullptr);
  q->SetSQLText("select 1");
  conn.SetConnectionType(cnFIB);  // frees the fake database object
  // The switch has to clear the query's link to the database object it frees. Open then finds no
  // database and raises an error instead of using freed memory.
  EXPECT_EQ(q->Database(), nullptr);
  EXPECT_THROW(q->Open(), EDatabaseError);
}

TEST_F(ConnectionTest, InterBaseReportFromTheCollectedFacts) {
  ConnectFake(dbInterBase);
  // The facts are held by reference, so each assignment below shows in the next report without
  // connecting again.
  auto& facts = conn.IBServerOptions().IBDatabaseOptions();
  // The server version decides whether there is a report at all; the facts set below would not
  // matter while it is empty.
  EXPECT_EQ(conn.TestConnectInfo(), "");  // no server version: no report
  facts.ServerVersion = "LI-V3.0.11.33637 Firebird 3.0";
  facts.ServerImplementation = "Firebird/Linux/AMD/Intel/x64";
  facts.ODSMajorVersion = 12;
  facts.ODSMinorVersion = 0;
  facts.DBSQLDialect = 3;
  facts.SweepInterval = 20000;
  facts.PageSize = 4096;
  facts.ForcedWrites = 1;
  facts.NumBuffers = 100;
  conn.ConnectionOptions().DatabaseName = "/data/x.fdb";
  conn.IBServerOptions().SetDBCharSet("win1251");
  // The character set was given in lower case and is reported in upper case. Buffers are pages
  // times page size in kilobytes: 100 x 4096 / 1024 = 400.
  EXPECT_EQ(conn.TestConnectInfo(),
            "LI-V3.0.11.33637 Firebird 3.0 (Firebird/Linux/AMD/Intel/x64)\r\n"
            "Database name : /data/x.fdb\r\n"
            "Character set : WIN1251\r\n"
            "ODS version   : 12.0\r\n"
            "SQL Dialect   : 3\r\n"
            "Sweep interval: 20000\r\n"
            "Page size     : 4096\r\n"
            "Read-only     : False\r\n"
            "Forced writes : On\r\n"
            "Buffers       : 100 pages (400 Kb)\r\n");
  // Kilobytes round halves to even: 3 x 1536 / 1024 = 4.5 -> 4; 5 x 1536 / 1024 = 7.5 -> 8.
  facts.PageSize = 1536;
  facts.NumBuffers = 3;
  EXPECT_NE(conn.TestConnectInfo().find("Buffers       : 3 pages (4 Kb)"), std::string::npos);
  facts.NumBuffers = 5;
  EXPECT_NE(conn.TestConnectInfo().find("Buffers       : 5 pages (8 Kb)"), std::string::npos);
}

// The schema is switched when the user is SYSTEM or SYS, in either letter case, and the database
// name differs from the host. A name that is no plain identifier is put in double quotes, so the
// semicolon in "HR; DROP USER x" cannot start a second statement.
TEST_F(ConnectionTest, OracleSystemUsersGetTheCurrentSchemaQuotedWhenNotPlain) {
  struct Case {
    std::string User, Database, Host, Expected;  // Expected empty: no statement
  };
  for (const Case& c : {Case{"system", "HR", "orcl", "ALTER SESSION SET CURRENT_SCHEMA = HR"},
                        Case{"SYS", "HR", "orcl", "ALTER SESSION SET CURRENT_SCHEMA = HR"},
                        Case{"scott", "HR", "orcl", ""}, Case{"system", "orcl", "orcl", ""},
                        Case{"system", "HR; DROP USER x", "orcl",
                             "ALTER SESSION SET CURRENT_SCHEMA = \"HR; DROP USER x\""}}) {
    SCOPED_TRACE(c.User + "/" + c.Database);
    TQLNConnection x;
    x.ConnectionOptions().UserName = c.User;
    x.ConnectionOptions().DatabaseName = c.Database;
    x.ConnectionOptions().HostName = c.Host;
    x.SetDatabaseType(dbOracle);
    x.SetConnectionType(test::kRecordingLayer);
    // Emptied just before connecting, so that the comparison below covers only what connecting
    // sends.
    Recorder() = test::TRecordingServer{};
    x.SetConnected(true);
    std::vector<std::string> expected;
    // Without an expected text the list stays empty, which demands that no statement at all was
    // sent.
    if (!c.Expected.empty()) expected.push_back(c.Expected);
    EXPECT_EQ(Recorder().statements, expected);
    x.SetConnected(false);
  }
}

TEST_F(ConnectionTest, MySQLCharacterSetThatIsNoNameIsReportedNotRun) {
  std::vector<std::string> log;
  conn.OnLogNextLine = [&](TObject*, const std::string& t) { log.push_back(t); };
  // Has to be set before connecting, since that is when the character set would be sent to the
  // server.
  conn.MySQLServerOptions().CharSet = "latin1; drop table t";
  ConnectFake(dbMySQL);
  // The bad name is caught before anything is sent or logged; the one error quotes it so that the
  // user can find the setting.
  EXPECT_TRUE(Recorder().statements.empty());
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("latin1; drop table t"), std::string::npos);
}

// The report works in master and must leave the session in the configured database afterwards,
// also when a statement fails halfway. Otherwise later statements of the session would run in
// master.
TEST_F(ConnectionTest, MSSQLAndASEReportsSwitchBackToTheDatabaseOnEveryPath) {
  struct Case {
    TDatabaseType Db;
    std::string Failing;  // the statement the server refuses on the error path
  };
  for (const Case& k : {Case{dbMSSQL, "xp_msver 'Language'"}, Case{dbSybaseASE, "select @@version"}}) {
    SCOPED_TRACE(ToString(k.Db));
    TQLNConnection x;
    x.SetDatabaseType(k.Db);
    x.SetConnectionType(test::kRecordingLayer);
    Recorder() = test::TRecordingServer{};
    x.SetConnected(true);
    // The first name holds a closing bracket, which is doubled inside the brackets; the second
    // starts with "<" and must be bracketed all the same.
    for (const auto& [name, use] :
         {std::pair<std::string, std::string>{"Sales]x", "Use [Sales]]x]"},
          std::pair<std::string, std::string>{"<Sales; drop", "Use [<Sales; drop]"}}) {
      SCOPED_TRACE(name);
      x.ConnectionOptions().DatabaseName = name;
      // Removes the statements of connecting and of the previous name, so that front and back
      // belong to this report alone.
      Recorder().statements.clear();
      // Only the exact text of the failing statement is refused. Every other one gets a single
      // row, so the report gets under way before it breaks off.
      Recorder().answer = [&k](const std::string& sql, TResultSet& rs) {
        if (sql == k.Failing) throw EDatabaseError("permission denied");
        rs.Columns = {{"CHARACTER_VALUE", TFieldKind::fkString}};
        rs.Rows = {{TQLNValue::String("v")}};
      };
      EXPECT_THROW(x.TestConnectInfo(), EDatabaseError);
      ASSERT_FALSE(Recorder().statements.empty());
      // The exception reaches the caller, yet the last statement recorded is the switch back.
      EXPECT_EQ(Recorder().statements.front(), "Use master");
      EXPECT_EQ(Recorder().statements.back(), use);
    }

    // The path without errors ends there too; without a database name the session
    // goes back to the database it was in.
    Recorder().statements.clear();
    // The database name is cleared below, so the way back has to come from the server's answer to
    // db_name(), here Orders.
    Recorder().answer = [](const std::string& sql, TResultSet& rs) {
      rs.Columns = {{"CHARACTER_VALUE", TFieldKind::fkString}};
      rs.Rows = {{TQLNValue::String(sql == "select db_name()" ? "Orders" : "x")}};
    };
    x.ConnectionOptions().DatabaseName.clear();
    EXPECT_FALSE(x.TestConnectInfo().empty());
    EXPECT_EQ(Recorder().statements.back(), "Use Orders");
  }
}

TEST_F(ConnectionTest, AssignSwitchesTheLayerAndCopiesOptions) {
  TQLNConnection src;
  src.SetConnectionType(cnFIB);
  src.SetDatabaseType(dbInterBase);
  src.ConnectionOptions().UserName = "SYSDBA";
  src.IBServerOptions().SQLDialect = 1;
  src.MySQLServerOptions().Names = "utf8";
  conn.Assign(src);
  EXPECT_EQ(conn.ConnectionType(), cnFIB);
  EXPECT_EQ(conn.DatabaseType(), dbInterBase);
  EXPECT_EQ(conn.ConnectionOptions().UserName, "SYSDBA");
  EXPECT_EQ(conn.IBServerOptions().SQLDialect, 1);
  EXPECT_EQ(conn.MySQLServerOptions().Names, "utf8");
  // Copying the layer's value alone would not do: the target had no layer before, so the
  // assignment must also create the matching database object.
  ASSERT_NE(conn.QLNDatabase(), nullptr);
  EXPECT_EQ(conn.QLNDatabase()->ClassName(), "TQLNFIBDatabase");
}

TEST_F(ConnectionTest, CreateDatabaseWithoutBridgeIsFalse) {
  EXPECT_FALSE(conn.CreateDatabase());
  TQLNAbstractConnection base;
  // The base class has no error event of its own in play here; its message travels through the
  // owner to the fixture's handler.
  base.OwnerConnection = &conn;
  EXPECT_FALSE(base.Create_Database());
  // One message after two failed calls: the connection without a layer returns false silently, and
  // the text below comes from the base class.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "CREATE DATABASE not implemented (TQLNAbstractConnection).");
}

}  // namespace
}  // namespace qln

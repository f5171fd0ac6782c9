// The SQL editor's work without its widgets: the helpers it shows results
// with, and its own connection on real databases (Firebird files through the
// embedded engine, the tests' PostgreSQL and MariaDB servers) and on an MS SQL
// alias with no server behind it.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "access/ado/ado_connection_string.h"
#include "access/live_env.h"
#include "access/live_server.h"
#include "app/core/db_info_data.h"
#include "app/core/sql_editor_database.h"
#include "app/core/sql_editor_session.h"

namespace qln {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using Lines = std::vector<std::string>;

// Durations are in milliseconds and print as hours, minutes, seconds and a three-digit fraction.
TEST(SqlEditorTextsTest, DurationsAndSourceStrings) {
  EXPECT_EQ(FormatDuration(0), "00:00:00.000");
  EXPECT_EQ(FormatDuration(61005), "00:01:01.005");
  // The sum is 7,140,999 ms: one hour leaves 3,540,999, which is 59 minutes, no full second and
  // 999 ms.
  EXPECT_EQ(FormatDuration(3600000 + 59 * 60000 + 999), "01:59:00.999");

  struct Case {
    const char* Name;
    std::string Clip, Want;
  };
  // The clip is program source holding a string literal. In the first case #$D#$A stands between
  // two literals and becomes a real CR LF. In the others each line is judged alone: it loses its
  // outer quotes only if it has both, so a literal that opens on one line and closes on the next
  // is left as it was. Doubled quotes inside are not collapsed.
  const Case cases[] = {
      {"two quoted lines", "'select 1'#$D#$A'from t'", "select 1\r\nfrom t"},
      {"a line holding a single quote alone stays", "'select 1'\n'\n'x'", "select 1\n'\nx"},
      {"a line without both quotes stays", "'select 1\nfrom t'\nwhere a = 'x'", "'select 1\nfrom t'\nwhere a = 'x'"},
      {"quotes inside the literal stay", "'where a = ''x'''", "where a = ''x''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(SqlFromSourceString(c.Clip), c.Want);
  }
}

TEST(SqlEditorTextsTest, OpenOrExecute) {
  using enum TSqlEditorPath;
  using enum TDatabaseType;
  struct Case {
    const char* Name;
    TSqlEditorPath Path;
    TDatabaseType Dialect;
    const char* Text;
    bool ServerGaveRows;
    bool Opens;
  };
  // For ASA the statement text decides: the update with ServerGaveRows set to true still must not
  // open. In the rows for the other dialects the answer equals what the server reported, which is
  // how a Firebird SELECT that ends in "for update" opens although it contains the word update.
  const Case cases[] = {
      {"ASA update executes", spADO, dbSybaseASA, "update t set a=1", false, false},
      {"ASA select opens", spADO, dbSybaseASA, "  select 1", true, true},
      {"ASA goes by the text, whatever the driver says", spADO, dbSybaseASA, "update t set a=1", true, false},
      {"an MS SQL UPDATE executes", spADO, dbMSSQL, "update t set a = 1", false, false},
      {"an MS SQL SELECT opens", spADO, dbMSSQL, "select 1", true, true},
      {"a Firebird SELECT ... FOR UPDATE opens", spFIB, dbInterBase, "select a from t for update", true, true},
      {"a Firebird UPDATE executes", spFIB, dbInterBase, "update t set a = 1", false, false},
      {"a PostgreSQL UPDATE executes", spZEOS, dbPostgreSQL, "update t set a = 1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(SqlStatementGivesRows(c.Path, c.Dialect, c.Text, c.ServerGaveRows), c.Opens);
  }
}

// Aliases that never reach a server.
class SqlEditorSessionTest : public ::testing::Test {
 protected:
  // Derived fixtures that override SetUp must call this one, or their tests run without the
  // bridges registered.
  void SetUp() override { RegisterStandardBridges(); }
  // Sets only the name and the type; a test fills in host, path and login when its case needs
  // them.
  static TDBInfoData Alias(TDatabaseType db) {
    TDBInfoData alias;
    alias.DbAlias = "a";
    alias.SetDatabaseType(db);
    return alias;
  }
  TSqlEditorSession session;
  Lines log;
};

TEST_F(SqlEditorSessionTest, DialectsWithoutAPathSaySoAndStayDisconnected) {
  // Paradox is turned down before any access path is chosen, so there is one log line and the
  // connection type stays abstract. DB2 below gets as far as the ZEOS path, and its log therefore
  // also ends with that path's failure line.
  EXPECT_FALSE(session.Connect(Alias(TDatabaseType::dbParadox), log));
  EXPECT_THAT(log, ElementsAre("Unknown Connection select!"));
  EXPECT_EQ(session.SQLConnectionType, TconnectionType::cnAbstract);

  log.clear();
  EXPECT_FALSE(session.Connect(Alias(TDatabaseType::dbDB2), log));
  EXPECT_THAT(log, ElementsAre("No access layer of the SQL editor serves IBM DB2 databases.",
                               "Connecting (ZEOS)... failed!"));
  EXPECT_FALSE(session.Connected());
  // Running a statement without a connection is reported through the result, with Ok false and a
  // log line, and does not throw.
  const TSqlRunResult r = session.Execute("select 1");
  EXPECT_FALSE(r.Ok);
  EXPECT_THAT(r.Log, ElementsAre("Not connected."));
}

TEST_F(SqlEditorSessionTest, MSSQLWithoutAServerLogsTheMaskedStringAndFails) {
  TDBInfoData alias = Alias(TDatabaseType::dbMSSQL);
  alias.HostName = "127.0.0.1";
  alias.Port = 9;  // nothing listens: refused at once
  alias.DbPath = "master";
  alias.UserName = "sa";
  alias.Password = "Hush-1234";
  EXPECT_FALSE(session.Connect(alias, log));
  ASSERT_FALSE(log.empty());
  // The expected text comes from the same builder the log line is compared with, so equality alone
  // would not prove any masking; the check for asterisks does that.
  const std::string masked = BuildADOConnectionString(TDatabaseType::dbMSSQL, "127.0.0.1", "master", "sa",
                                                      "Hush-1234", false, true, 0, TQLNProtocol::ptLocal);
  EXPECT_EQ(log.front(), "ADO Connect: " + masked);
  EXPECT_THAT(masked, HasSubstr("*******"));
  EXPECT_EQ(log.back(), "Connecting (ADO)... failed!");
  // Every line is searched, not just the first, because a driver's error message can repeat parts
  // of the connection string.
  for (const std::string& line : log) EXPECT_THAT(line, Not(HasSubstr("Hush-1234")));
}

TEST_F(SqlEditorSessionTest, AnAliasConnectionStringIsLoggedWithItsPasswordMasked) {
  TDBInfoData alias = Alias(TDatabaseType::dbMSSQL);
  alias.ConnectionString = "Driver={FreeTDS};Server=127.0.0.1;Port=9;UID=sa;PWD=secret;";
  EXPECT_FALSE(session.Connect(alias, log));
  ASSERT_FALSE(log.empty());
  // Masking must replace only the value: the PWD key and the server part stay readable in the log.
  EXPECT_THAT(log.front(), AllOf(HasSubstr("PWD="), HasSubstr("Server=127.0.0.1")));
  for (const std::string& line : log) EXPECT_THAT(line, Not(HasSubstr("secret")));
}

// ---- Firebird through the embedded engine

class SqlEditorFirebirdLive : public SqlEditorSessionTest {
 protected:
  void SetUp() override {
    SqlEditorSessionTest::SetUp();
    // The folder is named after the running test, so tests do not share a database file. Removing
    // it first clears what an aborted run left behind, since creating a database over an existing
    // file would fail.
    dir_ = testing_live::FirebirdDir() + "/" + testing_live::CurrentTestDatabaseName();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ + "/win1251.fdb";
    test::BuildSqlEditorDatabase(file_);
  }
  void TearDown() override {
    // Disconnect comes before the removal because the embedded engine keeps the database file open
    // inside this process.
    session.Disconnect(log);
    fs::remove_all(dir_);
  }
  // Names no character set, so the session has to learn WIN1251 from the database itself.
  TDBInfoData FileAlias() const {
    TDBInfoData alias = Alias(TDatabaseType::dbInterBase);
    alias.DbPath = file_;
    alias.UserName = "SYSDBA";
    alias.Password = "masterkey";
    return alias;
  }
  std::string dir_, file_;
};

TEST_F(SqlEditorFirebirdLive, ConnectsInTheDatabaseCharacterSetAndRunsStatements) {
  ASSERT_TRUE(session.Connect(FileAlias(), log)) << ::testing::PrintToString(log);
  EXPECT_THAT(log, ElementsAre("FIB Connecting: " + file_, "Connecting (FIB): Ok."));

  // The attachment's own character set: the reconnect took lc_ctype WIN1251.
  TSqlRunResult r = session.Execute(
      "select trim(c.rdb$character_set_name) from mon$attachments a join rdb$character_sets c "
      "on c.rdb$character_set_id = a.mon$character_set_id where a.mon$attachment_id = current_connection");
  ASSERT_TRUE(r.Ok) << ::testing::PrintToString(r.Log);
  ASSERT_EQ(r.Rows.Rows.size(), 1u);
  // The system column is a blank-padded CHAR; without the trim in the query this comparison would
  // fail.
  EXPECT_EQ(r.Rows.Rows[0][0].AsString(), "WIN1251");

  r = session.Execute("select * from T order by ID");
  ASSERT_TRUE(r.Ok);
  EXPECT_TRUE(r.HasRows);
  // Execute has fetched the whole table when it returns, not just a first screenful; the number is
  // kSqlEditorRows from the database builder.
  EXPECT_EQ(r.Rows.Rows.size(), 20000u);
  EXPECT_THAT(r.RecordCount, StartsWith("20000"));
  EXPECT_THAT(r.Log.back(), StartsWith("Query executing"));
  EXPECT_EQ(r.Rows.Columns.size(), 2u);

  // The trailing "for update" must not make the session treat this as a statement without rows.
  r = session.Execute("select ID from T where ID <= 3 for update");
  EXPECT_TRUE(r.HasRows);
  EXPECT_EQ(r.Rows.Rows.size(), 3u);

  r = session.Execute("update T set S = 'changed' where ID <= 10");
  EXPECT_TRUE(r.Ok);
  EXPECT_FALSE(r.HasRows);
  // RecordCount tells the rows fetched, not the rows changed: ten rows are updated here and it
  // still starts with 0.
  EXPECT_THAT(r.RecordCount, StartsWith("0"));
  EXPECT_THAT(r.Log, ElementsAre(StartsWith("Query executing")));
  r = session.Execute("select count(*) from T where S = 'changed'");
  EXPECT_EQ(r.Rows.Rows.at(0).at(0).AsInteger(), 10);  // committed, and seen by the next statement

  r = session.Execute("select ID\nfrom T\nwhere ID = = 1");
  EXPECT_FALSE(r.Ok);
  EXPECT_THAT(r.Log, Contains(HasSubstr("line 3")));
  r = session.Execute("select 1 from rdb$database");
  EXPECT_TRUE(r.Ok) << "the session stays usable after an error";

  log.clear();
  session.Disconnect(log);
  EXPECT_THAT(log, ElementsAre("Disconnected..."));
  // Disconnect also resets the dialect, so nothing of the old alias decides how later statements
  // are handled.
  EXPECT_EQ(session.SqlDatabaseType, TDatabaseType::dbAbstract);
}

// ---- PostgreSQL and MariaDB through ZEOS

class SqlEditorServerLive : public test::TLiveServerTest {
 protected:
  // PostgreSQL settings are picked out of one conninfo string, those of MariaDB come from separate
  // variables and carry no password. The database named here must exist before Connect, which is
  // why the tests call CreateDatabase first.
  TDBInfoData ServerAlias(TDatabaseType db) {
    TDBInfoData alias;
    alias.DbAlias = "server";
    alias.SetDatabaseType(db);
    alias.DbPath = db_name_;
    if (db == TDatabaseType::dbPostgreSQL) {
      const std::string pg = testing_live::Env("QLN_TEST_PG");
      alias.HostName = testing_live::ConninfoValue(pg, "host");
      alias.Port = std::atoi(testing_live::ConninfoValue(pg, "port").c_str());
      alias.UserName = testing_live::ConninfoValue(pg, "user");
      alias.Password = testing_live::ConninfoValue(pg, "password");
    } else {
      alias.HostName = testing_live::Env("QLN_TEST_MY_HOST");
      alias.Port = std::atoi(testing_live::Env("QLN_TEST_MY_PORT").c_str());
      alias.UserName = testing_live::Env("QLN_TEST_MY_USER");
    }
    return alias;
  }
  TSqlEditorSession session;
  Lines log;
};

TEST_F(SqlEditorServerLive, PostgreSQLRowsAndUpdates) {
  QLN_NEED_SERVER("QLN_TEST_PG");
  CreateDatabase(TDatabaseType::dbPostgreSQL);
  ASSERT_TRUE(session.Connect(ServerAlias(TDatabaseType::dbPostgreSQL), log)) << ::testing::PrintToString(log);
  EXPECT_EQ(log.back(), "Connecting (ZEOS): Ok.");
  // Produces 20,000 rows without needing a table.
  TSqlRunResult r = session.Execute("select generate_series(1,20000)");
  ASSERT_TRUE(r.Ok) << ::testing::PrintToString(r.Log);
  EXPECT_EQ(r.Rows.Rows.size(), 20000u);
  EXPECT_THAT(r.RecordCount, StartsWith("20000"));

  ASSERT_TRUE(session.Execute("create table t (a integer)").Ok);
  ASSERT_TRUE(session.Execute("insert into t values (1), (2)").Ok);
  r = session.Execute("update t set a = a + 1");
  EXPECT_TRUE(r.Ok);
  EXPECT_FALSE(r.HasRows);
  // ElementsAre with one matcher demands exactly one line, so an extra error or notice would fail
  // the test.
  EXPECT_THAT(r.Log, ElementsAre(StartsWith("Query executing")));  // no error among them

  r = session.Execute("select nonsense from t");
  EXPECT_FALSE(r.Ok);
  EXPECT_THAT(r.Log, Contains(HasSubstr("nonsense")));
  // PostgreSQL refuses further statements in a transaction that has failed, so this read works
  // only if the session ended that transaction after the error. The two rows also show that the
  // earlier insert was kept.
  EXPECT_EQ(session.Execute("select a from t").Rows.Rows.size(), 2u) << "usable after an error";
  session.Disconnect(log);
}

TEST_F(SqlEditorServerLive, MariaDBRows) {
  QLN_NEED_SERVER("QLN_TEST_MY_HOST");
  CreateDatabase(TDatabaseType::dbMySQL);
  ASSERT_TRUE(session.Connect(ServerAlias(TDatabaseType::dbMySQL), log)) << ::testing::PrintToString(log);
  ASSERT_TRUE(session.Execute("create table t (a integer, b varchar(10))").Ok);
  ASSERT_TRUE(session.Execute("insert into t values (1, 'one'), (2, 'two')").Ok);
  // SQL promises no row order without "order by", and the check below relies on "two" being in the
  // second row.
  const TSqlRunResult r = session.Execute("select a, b from t order by a");
  ASSERT_TRUE(r.Ok) << ::testing::PrintToString(r.Log);
  ASSERT_EQ(r.Rows.Rows.size(), 2u);
  EXPECT_EQ(r.Rows.Rows[1][1].AsString(), "two");
  session.Disconnect(log);
}

}  // namespace
}  // namespace qln

// The executors on the recording bridge: what each sends for the servers that
// cannot run here, and the paths no live server can make fail on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/exec/dialect_sql_exec.h"
#include "access/exec/ib_sql_exec.h"
#include "access/exec/script_load_parser.h"
#include "access/recording_bridge.h"
#include "core/options/ib_options.h"
#include "parsers/framework/test_parsers.h"

namespace qln {
namespace {

using enum TDatabaseType;
using enum TStatType;
using enum TDbObject;
using enum TDbOperation;
using test::Recorder;
using Lines = std::vector<std::string>;

Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class RecordedExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardBridges();
    test::StartRecording();
    conn.Name = "Conn";
    conn.OnErrorMessage = [this](TObject*, const std::string& t) { conn_errors.push_back(t); };
  }
  void TearDown() override { Recorder() = test::TRecordingServer{}; }

  // An executor of the dialect on the recording connection, with its reports collected.
  std::unique_ptr<TSQLExec> Make(TDatabaseType db) {
    conn.SetDatabaseType(db);
    conn.SetConnectionType(test::kRecordingLayer);
    auto exec = CreateDialectSQLExec(db);
    exec->Name = "Exec";
    exec->SetQLNConnection(&conn);
    exec->OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    exec->OnLogNextLine = [this](TObject*, const std::string& t) { log.push_back(t); };
    return exec;
  }

  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  TQLNConnection conn;
  Lines errors, conn_errors, log;
};

TEST_F(RecordedExecTest, TheEngineMakesTheExecutorOfItsDialect) {
  struct Case {
    TDatabaseType Db;
    std::string_view Class;
  };
  for (Case c :
       {Case{dbInterBase, "TIBSQLExec"}, Case{dbMSSQL, "TMSSQLExec"}, Case{dbMySQL, "TMySQLExec"},
        Case{dbOracle, "TOracleSQLExec"}, Case{dbPostgreSQL, "TPGSQLExec"}, Case{dbSybaseASA, "TASASQLExec"},
        Case{dbSybaseASE, "TASESQLExec"}, Case{dbDB2, "TDB2SQLExec"}, Case{dbMSAccess, "TSQLExec"}}) {
    SCOPED_TRACE(ToString(c.Db));
    std::unique_ptr<TCustomSQLExec> exec = CreateDefaultSQLExec(c.Db);
    EXPECT_EQ(exec->ClassName(), c.Class);
    EXPECT_EQ(exec->DatabaseType(), c.Db);
    // Still the engine's list: its option copies and appending rules are there.
    auto* plain = dynamic_cast<TPlainSQLExec*>(exec.get());
    ASSERT_NE(plain, nullptr);
    plain->Add_Commit();
    EXPECT_EQ(plain->StatementsCount(), 1);
  }
}

TEST_F(RecordedExecTest, EveryExecutorButInterBaseConnectsFirstAndStaysConnected) {
  for (TDatabaseType db :
       {dbInterBase, dbMSSQL, dbMySQL, dbOracle, dbPostgreSQL, dbSybaseASA, dbSybaseASE, dbDB2}) {
    SCOPED_TRACE(ToString(db));
    Recorder() = test::TRecordingServer{};
    auto exec = Make(db);
    exec->Add("create table A (ID integer)", stStatement, "A", dboTable, odbCreate);
    EXPECT_TRUE(exec->ExecuteScript());
    EXPECT_EQ(conn.Connected(), db != dbInterBase);
    EXPECT_EQ(Recorder().statements, Lines{"create table A (ID integer)"});
    conn.SetConnected(false);
  }
}

TEST_F(RecordedExecTest, SchemaStatementsOfMSSQLAndASERunWithoutATransactionOthersInOne) {
  for (TDatabaseType db : {dbMSSQL, dbSybaseASE, dbDB2}) {
    SCOPED_TRACE(ToString(db));
    Recorder() = test::TRecordingServer{};
    auto exec = Make(db);
    exec->Add("create table A (ID integer)", stStatement, "A", dboTable, odbCreate);
    EXPECT_TRUE(exec->ExecuteScript());
    if (db == dbDB2)
      EXPECT_EQ(Recorder().events,
                (Lines{"CONNECT", "START TRANSACTION", "create table A (ID integer)", "COMMIT"}));
    else
      EXPECT_EQ(Recorder().events, (Lines{"CONNECT", "create table A (ID integer)"}));
    conn.SetConnected(false);
  }
}

TEST_F(RecordedExecTest, OracleSendsRoutinesWithLineFeedsAndEveryOtherStatementAsWritten) {
  auto exec = Make(dbOracle);
  exec->Add("create procedure P is\r\nbegin\r\n  null;\r\nend;", stProcedure, "P", dboProcedure, odbCreate);
  exec->Add("ALTER SESSION SET CURRENT_SCHEMA = HR", stSet);
  exec->Add("create table T (ID number)\r\ntablespace users", stStatement, "T", dboTable, odbCreate);
  EXPECT_TRUE(exec->ExecuteScript());
  EXPECT_EQ(Recorder().statements,
            (Lines{"create procedure P is\nbegin\n  null;\nend;", "ALTER SESSION SET CURRENT_SCHEMA = HR",
                   "create table T (ID number)\r\ntablespace users"}));
}

TEST_F(RecordedExecTest, OracleConnectTakesUserAndPasswordFromTheStatement) {
  auto exec = Make(dbOracle);
  conn.ConnectionOptions().Password = "configured";
  TStatement* with_password =
      exec->Add("CONNECT scott/tiger", stConnect, "scott", dboUnknown, odbUnknown, "tiger");
  EXPECT_TRUE(exec->ExecStatement(*with_password));
  EXPECT_EQ(conn.ConnectionOptions().UserName, "scott");
  EXPECT_EQ(conn.ConnectionOptions().Password, "tiger");
  // A script without the password connects with the one configured.
  conn.ConnectionOptions().Password = "configured";
  TStatement* without = exec->Add("CONNECT hr", stConnect, "hr");
  EXPECT_TRUE(exec->ExecStatement(*without));
  EXPECT_EQ(conn.ConnectionOptions().UserName, "hr");
  EXPECT_EQ(conn.ConnectionOptions().Password, "configured");
  EXPECT_EQ(Recorder().events, (Lines{"CONNECT", "DISCONNECT", "CONNECT"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(RecordedExecTest, CreateDatabaseOfTheStatementServersIsConnectCommitDDL) {
  struct Case {
    TDatabaseType Db;
    Lines Events;
  };
  const std::string create = "CREATE DATABASE sales";
  for (const Case& c :
       {Case{dbMSSQL, {"CONNECT", "START TRANSACTION", "COMMIT", create}},
        Case{dbOracle, {"CONNECT", "START TRANSACTION", "COMMIT", "START TRANSACTION", create, "COMMIT"}},
        Case{dbSybaseASA,
             {"CONNECT", "START TRANSACTION", "COMMIT", "START TRANSACTION", create, "COMMIT"}}}) {
    SCOPED_TRACE(ToString(c.Db));
    Recorder() = test::TRecordingServer{};
    auto exec = Make(c.Db);
    // Connected through the statement's own need, with work left open before it.
    conn.OnAfterConnect = [this](TObject*) { conn.StartTransaction(); };
    TStatement* st = exec->Add(create, stCreateDb, "sales");
    exec->ExecuteStatement(st);
    conn.OnAfterConnect = nullptr;
    EXPECT_EQ(Recorder().events, Concat(c.Events, {"DISCONNECT"}));
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
}

TEST_F(RecordedExecTest, AFailedCreateDatabaseIsFalseAndCounted) {
  auto exec = Make(dbInterBase);
  exec->ConnectionOptions().DatabaseName = "/tmp/x.fdb";
  exec->Add("CREATE DATABASE '/tmp/x.fdb'", stCreateDb);
  exec->Add("create table A (ID integer)", stStatement, "A", dboTable, odbCreate);
  EXPECT_FALSE(exec->ExecuteScript());
  EXPECT_EQ(exec->Errors, 1);
  const std::string& err = exec->GetStatement(0)->ErrMsg;
  EXPECT_EQ(err.rfind("Cann't create database.", 0), 0u) << err;
  EXPECT_NE(err.find("not implemented"), std::string::npos) << err;  // the bridge's reason goes with it
  EXPECT_TRUE(conn_errors.empty());
}

TEST_F(RecordedExecTest, AConnectThatFailsInsideTheConnectionIsFalseAndKeepsTheServersText) {
  auto exec = Make(dbInterBase);
  conn.ConnectionOptions().DatabaseName = "/data/sales.fdb";
  Recorder().refuse_connect = "I/O error during open of /data/sales.fdb";
  exec->Add("CONNECT '/data/sales.fdb' USER 'SYSDBA'", stConnect);
  exec->Add("create table A (ID integer)", stStatement, "A", dboTable, odbCreate);
  exec->BreakOnError = true;
  EXPECT_FALSE(exec->ExecuteScript());
  EXPECT_EQ(exec->Errors, 1);
  EXPECT_FALSE(conn.Connected());
  const std::string& err = exec->GetStatement(0)->ErrMsg;
  EXPECT_NE(err.find("Cannot connect to database \"/data/sales.fdb\"."), std::string::npos) << err;
  EXPECT_NE(err.find("I/O error during open"), std::string::npos) << err;
  EXPECT_TRUE(Logged("< Break on Error! >"));
  EXPECT_TRUE(Recorder().statements.empty());
}

TEST_F(RecordedExecTest, ACONNECTWithoutPasswordConnectsWithTheConfiguredOne) {
  auto exec = Make(dbInterBase);
  conn.ConnectionOptions().Password = "s3cret";
  exec->ConnectionOptions().Password = "";  // neither does the executor know it
  TStatement* st = exec->Add("CONNECT '/data/o''brien.fdb' USER 'SYSDBA' ROLE 'R1'", stConnect);
  EXPECT_TRUE(exec->ExecStatement(*st));
  EXPECT_TRUE(conn.Connected());
  EXPECT_EQ(conn.ConnectionOptions().DatabaseName, "/data/o'brien.fdb");
  EXPECT_EQ(conn.ConnectionOptions().UserName, "SYSDBA");
  EXPECT_EQ(conn.ConnectionOptions().RoleName, "R1");
  EXPECT_EQ(conn.ConnectionOptions().Password, "s3cret");
  EXPECT_TRUE(Logged("Connect: \"/data/o'brien.fdb\""));
  EXPECT_TRUE(Logged("Dialect: 3."));
  // The executor's own configured password stands as well; one in the script wins.
  exec->ConnectionOptions().Password = "mine";
  EXPECT_TRUE(exec->ExecStatement(*st));
  EXPECT_EQ(conn.ConnectionOptions().Password, "mine");
  TStatement* with = exec->Add("CONNECT 'x.fdb' USER 'SYSDBA' PASSWORD 'given'", stConnect);
  EXPECT_TRUE(exec->ExecStatement(*with));
  EXPECT_EQ(conn.ConnectionOptions().Password, "given");
}

TEST_F(RecordedExecTest, ReconnectAndSetNamesBringTheCharacterSetToTheConnection) {
  auto exec = Make(dbInterBase);
  conn.ConnectionOptions().DatabaseName = "/data/sales.fdb";
  exec->Add("SET NAMES WIN1251", stSetNames, "win1251");
  exec->Add("RECONNECT", stReconnect);
  EXPECT_TRUE(exec->ExecuteScript());
  EXPECT_EQ(exec->IBServerOptions().DBCharSet(), "WIN1251");
  EXPECT_EQ(conn.IBServerOptions().DBCharSet(), "WIN1251");
  // The executor named no database: the connection keeps its own.
  EXPECT_EQ(conn.ConnectionOptions().DatabaseName, "/data/sales.fdb");
  EXPECT_TRUE(Logged("ReConnect..."));
}

struct ParseConnectCase {
  std::string Statement, Database, User, Password, Role;
};

TEST(ParseConnectTest, ReadsTheNamedPartsWithTheirQuotesUndoubled) {
  const ParseConnectCase cases[] = {
      {"CONNECT 'x.fdb' USER 'SYSDBA' PASSWORD 'masterkey' ROLE 'R1';", "x.fdb", "SYSDBA", "masterkey", "R1"},
      {"CONNECT 'x.fdb' USER 'SYSDBA' PASSWORD 'masterkey'", "x.fdb", "SYSDBA", "masterkey", ""},
      {"connect 'db.fdb'", "db.fdb", "", "", ""},
      {"CONNECT 'it''s.fdb' USER 'O''Brien' PASSWORD 'a''b'", "it's.fdb", "O'Brien", "a'b", ""},
      // Without the password the role stays the role.
      {"CONNECT 'x.fdb' USER 'SYSDBA' ROLE 'R1'", "x.fdb", "SYSDBA", "", "R1"},
      {"CONNECT\r\n  'srv:/db/x.fdb'\r\n  user sysdba role \"Mixed Role\"", "srv:/db/x.fdb", "sysdba", "",
       "Mixed Role"},
      {"RECONNECT", "", "", "", ""},
      {"CONNECT 'unclosed.fdb USER 'x'", "unclosed.fdb USER ", "", "", ""},
  };
  for (const ParseConnectCase& c : cases) {
    SCOPED_TRACE(c.Statement);
    TIBSQLExec exec;
    exec.ConnectionOptions().DatabaseName = "old.fdb";
    exec.ConnectionOptions().Password = "old";
    exec.ParseConnect(c.Statement);
    const TConnectionOptions& co = exec.ConnectionOptions();
    EXPECT_EQ(co.DatabaseName, c.Database);
    EXPECT_EQ(co.UserName, c.User);
    EXPECT_EQ(co.Password, c.Password);
    EXPECT_EQ(co.RoleName, c.Role);
  }
}

TEST(ParseConnectTest, ReadsBackWhatTheScriptWriterWrote) {
  TConnectionOptions written;
  written.DatabaseName = "C:\\data\\it's.fdb";
  written.UserName = "O'Brien";
  written.RoleName = "R'1";
  TIBServerOptions ib;
  TIBSQLExec exec;
  exec.ParseConnect(ib.ConnectDatabaseDef(written));
  EXPECT_EQ(exec.ConnectionOptions().DatabaseName, written.DatabaseName);
  EXPECT_EQ(exec.ConnectionOptions().UserName, written.UserName);
  EXPECT_EQ(exec.ConnectionOptions().RoleName, written.RoleName);
}

TEST_F(RecordedExecTest, BeforeFirebird3ADescriptionUpdatesTheSystemTable) {
  auto exec = Make(dbInterBase);
  exec->IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_25;
  TStatement* st = exec->Add("COMMENT ON COLUMN GOODS.PRICE IS 'Net price'", stDescription, "PRICE", dboField,
                             odbDescription, "GOODS");
  st->Description = "Net price";
  EXPECT_TRUE(exec->ExecuteScript());
  ASSERT_EQ(Recorder().statements.size(), 1u);
  EXPECT_EQ(Recorder().statements[0],
            "update rdb$relation_fields\r\nset rdb$description = ?\r\nwhere Rdb$relation_name = ?\r\n"
            "and Rdb$field_name = ?");
  EXPECT_EQ(Recorder().params[0], (Lines{"Net price", "GOODS", "PRICE"}));
  EXPECT_TRUE(Logged("<Update Description>"));
}

TEST_F(RecordedExecTest, DescriptionsGoAsCommentsInCommentModeOnFirebird3AndForKindsWithoutTable) {
  auto exec = Make(dbInterBase);
  exec->IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_25;
  auto add = [&](TDbObject kind, const std::string& text) {
    TStatement* st = exec->Add(text, stDescription, "X", kind, odbDescription, "T");
    st->Description = "d";
    return st;
  };
  // Comment mode: the statement's own text, with a colon that is no parameter.
  exec->IBServerOptions().IBCompareOptions().UpdateDescriptionMode = TUpdateDescriptionType::udComment;
  EXPECT_TRUE(exec->ExecStatement(*add(dboTable, "COMMENT ON TABLE X IS 'a:b'")));
  // A Firebird 3 database refuses system-table updates: its ODS says so.
  exec->IBServerOptions().IBCompareOptions().UpdateDescriptionMode = TUpdateDescriptionType::udSysTables;
  conn.IBServerOptions().IBDatabaseOptions().ODSMajorVersion = 12;
  EXPECT_TRUE(exec->ExecStatement(*add(dboTable, "COMMENT ON TABLE X IS 'c'")));
  EXPECT_EQ(Recorder().statements, (Lines{"COMMENT ON TABLE X IS 'a:b'", "COMMENT ON TABLE X IS 'c'"}));
  // A kind the system-table update has no row for is reported, not sent empty.
  conn.IBServerOptions().IBDatabaseOptions().ODSMajorVersion = 11;
  TStatement* check = add(dboCheck, "COMMENT ON CONSTRAINT X IS 'd'");
  EXPECT_FALSE(exec->ExecStatement(*check));
  EXPECT_EQ(check->ErrMsg, "No system-table update for the description of dboCheck X.");
  EXPECT_EQ(Recorder().statements.size(), 2u);
}

TEST_F(RecordedExecTest, TheSearchPathIsSwitchedOnceAndQuotedWhereNeeded) {
  auto exec = Make(dbPostgreSQL);
  exec->SetCurrentSchema("sales");
  exec->SetCurrentSchema("sales");
  exec->SetCurrentSchema("");
  exec->SetCurrentSchema("Sales, public");
  ASSERT_EQ(exec->StatementsCount(), 2);
  EXPECT_EQ(exec->GetStatement(0)->Text, Lines{"SET SEARCH_PATH=sales"});
  EXPECT_EQ(exec->GetStatement(0)->Typ, stStatement);
  EXPECT_EQ(exec->GetStatement(0)->Term, ";\r\n");
  EXPECT_EQ(exec->GetStatement(1)->Text, Lines{"SET SEARCH_PATH=\"Sales, public\""});
  EXPECT_EQ(exec->CurrentSchema(), "Sales, public");
  EXPECT_EQ(dynamic_cast<TPGSQLExec&>(*exec).SearchPath, "public");
}

TEST_F(RecordedExecTest, ADataStatementThatFailsUndoesOnlyItselfUnderASavepoint) {
  struct Case {
    TDatabaseType Db;
    std::string Set, RollbackTo;
  };
  for (const Case& c : {Case{dbMSSQL, "SAVE TRANSACTION QLN_STATEMENT", "ROLLBACK TRANSACTION QLN_STATEMENT"},
                        Case{dbDB2, "SAVEPOINT QLN_STATEMENT ON ROLLBACK RETAIN CURSORS",
                             "ROLLBACK TO SAVEPOINT QLN_STATEMENT"},
                        Case{dbOracle, "SAVEPOINT QLN_STATEMENT", "ROLLBACK TO SAVEPOINT QLN_STATEMENT"}}) {
    SCOPED_TRACE(ToString(c.Db));
    Recorder() = test::TRecordingServer{};
    Recorder().answer = [](const std::string& sql, TResultSet&) {
      if (sql == "insert into T values (2)") throw EDatabaseError("duplicate key");
    };
    auto exec = Make(c.Db);
    for (const char* row : {"1", "2", "3"})
      exec->Add(std::string("insert into T values (") + row + ")", stInsert);
    EXPECT_FALSE(exec->ExecuteScript());
    EXPECT_EQ(exec->Errors, 1);
    EXPECT_EQ(exec->GetStatement(1)->ErrMsg, "duplicate key");
    const Lines& ev = Recorder().events;
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "ROLLBACK"), 0);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), c.RollbackTo), 1);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), c.Set), 3);
    EXPECT_EQ(ev.back(), "COMMIT");
    conn.SetConnected(false);
  }
}

TEST_F(RecordedExecTest, WithoutSavepointsTheErrorSaysHowManyStatementsWereUndone) {
  Recorder().answer = [](const std::string& sql, TResultSet&) {
    if (sql.rfind("SAVE", 0) == 0) throw EDatabaseError("savepoints are not supported");
    if (sql == "insert into T values (3)") throw EDatabaseError("duplicate key");
  };
  auto exec = Make(dbMSSQL);
  for (const char* row : {"1", "2", "3", "4"})
    exec->Add(std::string("insert into T values (") + row + ")", stInsert);
  EXPECT_FALSE(exec->ExecuteScript());
  EXPECT_EQ(exec->Errors, 1);
  EXPECT_EQ(exec->GetStatement(2)->ErrMsg,
            "duplicate key\r\nThe transaction was rolled back: 2 earlier data statement(s) since the last "
            "commit were "
            "undone.");
  const Lines& ev = Recorder().events;
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "ROLLBACK"), 1);
}

TEST_F(RecordedExecTest, AFailingSchemaStatementKeepsTheDataStatementsBeforeIt) {
  Recorder().answer = [](const std::string& sql, TResultSet&) {
    if (sql.rfind("create tabel", 0) == 0) throw EDatabaseError("syntax error");
  };
  auto exec = Make(dbDB2);
  exec->Add("insert into T values (1)", stInsert);
  exec->Add("create tabel B (ID integer)", stStatement, "B", dboTable, odbCreate);
  EXPECT_FALSE(exec->ExecuteScript());
  const Lines& ev = Recorder().events;
  auto insert = std::find(ev.begin(), ev.end(), "insert into T values (1)");
  auto failing = std::find(ev.begin(), ev.end(), "create tabel B (ID integer)");
  ASSERT_NE(failing, ev.end());
  // The insert is committed before the schema statement, whose rollback then loses nothing.
  EXPECT_NE(std::find(insert, failing, "COMMIT"), failing);
  EXPECT_EQ(*(failing + 1), "ROLLBACK");
}

TEST_F(RecordedExecTest, CommentOnlyStatementsAreSkippedAndLoggedWithoutAnError) {
  Recorder().answer = [](const std::string& sql, TResultSet&) {
    if (sql == "/* never closed") throw EDatabaseError("Unexpected end of command");
  };
  auto exec = Make(dbInterBase);
  exec->AddComment("/* Create Table... */");
  exec->AddComment("\r\n");
  exec->Add(
      "/* drop constraint: PRIMARY KEY (ID) */\r\n/* Not dropped: Firebird 3 refuses updates of system "
      "tables */\r\n",
      stStatement, "", dboConstraint, odbDrop);
  exec->Add("-- nothing to run\r\n", stStatement);
  exec->Add("/* never closed", stStatement);
  EXPECT_FALSE(exec->ExecuteScript());
  EXPECT_EQ(exec->Errors, 1);  // only the statement with an unclosed comment reached the server
  EXPECT_EQ(Recorder().statements, Lines{"/* never closed"});
  EXPECT_TRUE(Logged("< Skipping comment >: /* Create Table... */"));
  EXPECT_TRUE(Logged("< Skipping comment >: /* drop constraint: PRIMARY KEY (ID) */"));
  EXPECT_TRUE(Logged("< Skipping comment >: -- nothing to run"));
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.rfind("< Skipping", 0) == 0; }),
            3);
}

TEST_F(RecordedExecTest, DisabledStatementsAreLoggedNotRun) {
  auto exec = Make(dbMySQL);
  exec->Add("drop table A", stStatement, "A", dboTable, odbDrop)->Disabled = true;
  exec->Add("drop table B", stStatement, "B", dboTable, odbDrop);
  EXPECT_TRUE(exec->ExecuteScript());
  EXPECT_EQ(Recorder().statements, Lines{"drop table B"});
  EXPECT_TRUE(Logged("< Skipping statement >: A: drop"));
  exec->SetShowFullLog(true);
  log.clear();
  EXPECT_TRUE(exec->ExecuteScript());
  EXPECT_TRUE(Logged("< Skipping statement >:"));
  EXPECT_TRUE(Logged("// drop table A"));
  EXPECT_TRUE(Logged("drop table B"));  // "< Exec SQL >:" and the text
  EXPECT_TRUE(Logged("< Script executed succesfully! >"));
}

TEST_F(RecordedExecTest, WithoutAConnectionTheRunFailsAndAnEmptyListTouchesNothing) {
  TIBSQLExec exec;
  exec.Name = "Exec";
  exec.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
  exec.OnLogNextLine = [this](TObject*, const std::string& t) { log.push_back(t); };
  EXPECT_TRUE(exec.ExecuteScript());
  EXPECT_EQ(log, Lines{"Update script is empty."});
  exec.Add("create table A (ID integer)", stStatement);
  EXPECT_FALSE(exec.ExecuteScript());
  EXPECT_EQ(errors, Lines{"TIBSQLExec(Exec): Connection property not assigned."});
  EXPECT_EQ(exec.Errors, 1);
}

TEST_F(RecordedExecTest, AFreedConnectionIsForgotten) {
  auto exec = Make(dbMSSQL);
  {
    TQLNConnection other;
    other.SetDatabaseType(dbMSSQL);
    other.SetConnectionType(test::kRecordingLayer);
    exec->SetQLNConnection(&other);
    exec->Add("create table A (ID integer)", stStatement);
    EXPECT_TRUE(exec->ExecuteScript());
  }
  EXPECT_EQ(exec->QLNConnection(), nullptr);
  EXPECT_FALSE(exec->ExecuteScript());
}

TEST_F(RecordedExecTest, TheSingleStatementPathOfInterBaseCommitsEachAndMarksItDone) {
  Recorder().answer = [](const std::string& sql, TResultSet&) {
    if (sql.rfind("create tabel", 0) == 0) throw EDatabaseError("Token unknown");
  };
  auto exec = Make(dbInterBase);
  conn.SetConnected(true);
  TStatement* good = exec->Add("create table A (ID integer)", stStatement, "A", dboTable, odbCreate);
  TStatement* bad = exec->Add("create tabel B (ID integer)", stStatement, "B", dboTable, odbCreate);
  exec->ExecuteStatement(good);
  exec->ExecuteStatement(bad);
  EXPECT_TRUE(good->Disabled);
  EXPECT_FALSE(bad->Disabled);
  EXPECT_EQ(bad->ErrMsg, "Token unknown");
  EXPECT_EQ(exec->Errors, 1);
  EXPECT_EQ(Recorder().events, (Lines{"CONNECT", "create table A (ID integer)", "COMMIT", "START TRANSACTION",
                                      "create tabel B (ID integer)", "ROLLBACK", "START TRANSACTION"}));
  EXPECT_TRUE(conn.Connected());
}

// ---- Loading a script

TEST_F(RecordedExecTest, WithoutAParserLoadScriptSaysSoAndLoadsNothing) {
  struct Case {
    TDatabaseType Db;
    std::string Dialect;
  };
  for (const Case& c : {Case{dbSybaseASE, "Sybase ASE"}}) {
    SCOPED_TRACE(c.Dialect);
    // A build without the dialect's parser: the fixture registers the
    // standard ones again for the next test.
    RegisterScriptLoadParser(c.Db, {});
    errors.clear();
    auto exec = Make(c.Db);
    exec->Add("create table OLD (ID integer)", stStatement);
    exec->LoadScript({"create table A (ID integer);"});
    EXPECT_EQ(exec->StatementsCount(), 0);
    const std::string expected = std::string(exec->ClassName()) + "(Exec): Scripts of " + c.Dialect +
                                 " cannot be loaded: no script parser for this dialect is built in.";
    EXPECT_EQ(errors, Lines{expected});
    ASSERT_EQ(exec->MsgManager().ErrCount(), 1);
    EXPECT_EQ(exec->MsgManager().Messages(0).Msg, expected);
  }
  // The plain executor's parser is the SQL parser base, registered at start-up.
  std::unique_ptr<TCustomParser> plain = Make(dbMySQL)->CreateParser();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->ClassName(), "TCustomSQLParser");
}

// Registers a test parser for a dialect while alive.
class TRegisteredParser {
 public:
  TRegisteredParser(TDatabaseType db, TScriptLoadParser parser) : db_(db) {
    RegisterScriptLoadParser(db, parser);
  }
  ~TRegisteredParser() { RegisterScriptLoadParser(db_, {}); }

 private:
  TDatabaseType db_;
};

TEST_F(RecordedExecTest, ARegisteredParserFillsTheListThroughAdd) {
  for (TDatabaseType db : {dbDB2, dbMSSQL}) {
    SCOPED_TRACE(ToString(db));
    log.clear();
    errors.clear();
    TRegisteredParser registered(
        db,
        {.Create =
             [](const TSQLExec& e) { return std::make_unique<test::TTestParser>(e.DatabaseType(), true); },
         .TakeOptions = [](const TCustomParser&, const TCustomObjs&,
                           TSQLExec& e) { e.ConnectionOptions().DatabaseName = "SAMPLE"; }});
    auto exec = Make(db);
    exec->SetScriptFileName("/scripts/update.sql");
    exec->Add("create table OLD (ID integer)", stStatement);
    exec->LoadScript(
        {"create table A (ID integer);", "insert into A values (1);", "select 'never closed from A"});
    ASSERT_GE(exec->StatementsCount(), 2);
    EXPECT_EQ(exec->GetStatement(0)->Text, Lines{"create table A (ID integer)"});
    EXPECT_EQ(exec->GetStatement(1)->Text, Lines{"insert into A values (1)"});
    EXPECT_EQ(exec->GetStatement(0)->Term, DefaultTermStr(db));
    EXPECT_EQ(exec->ConnectionOptions().DatabaseName, "SAMPLE");
    EXPECT_EQ(exec->MsgManager().ErrCount(), 1);  // the unclosed string, copied from the parser
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "Loading script...");
    EXPECT_EQ(log[1], "Parse Script: /scripts/update.sql");
    EXPECT_EQ(log.back(), db == dbMSSQL
                              ? "Script loaded: " + std::to_string(exec->StatementsCount()) + " statements"
                              : "Script loaded.");
  }
  // The plain SQL parser is the one registered for no dialect.
  TRegisteredParser plain(dbAbstract,
                          {.Create = [](const TSQLExec&) { return std::make_unique<test::TTestParser>(); }});
  EXPECT_NE(Make(dbMySQL)->CreateParser(), nullptr);
}

}  // namespace
}  // namespace qln

// Scripts run on real servers: Firebird embedded, PostgreSQL 15 and MariaDB.
// The same scripts give the same results on each; only whether the connection
// stays connected after a run differs (Firebird restores the earlier state).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "access/exec/dialect_sql_exec.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "access/live_server.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {
namespace {

using enum TDatabaseType;
using enum TStatType;
using enum TDbObject;
using enum TDbOperation;
using Lines = std::vector<std::string>;

// Runs scripts through the dialect's executor on Firebird, PostgreSQL and MariaDB, and checks the
// outcome from outside. SetUp gives each test a database of its own, a connection to it and an
// executor whose error and log messages are collected in vectors. A test adds statements, runs
// them with ExecuteScript, then compares the return value, the error count and the collected
// messages. What is left in the database is read through a second connection, so the state of the
// one the run used can still be checked afterwards.
class LiveExecTest : public test::TLiveServerTest, public ::testing::WithParamInterface<TDatabaseType> {
 protected:
  void SetUp() override {
    TLiveServerTest::SetUp();
    // This flag is global and one test raises it from a handler, so it is cleared both before and
    // after each test; left set, it would reach into the next run.
    TerminateRequested = false;
    // A name a database and a file can carry: parameterized tests have a "/" in theirs.
    std::replace_if(
        db_name_.begin(), db_name_.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
        '_');
    // Database names are at most 63 (PostgreSQL) or 64 (MariaDB) characters:
    // the process number at the end stays.
    constexpr std::size_t kMaxName = 60;
    // The tail is cut from the last underscore on, so it includes the underscore: with "_12345" (6
    // characters) the head keeps 54 and the name comes to 60.
    if (db_name_.size() > kMaxName) {
      const std::string pid = db_name_.substr(db_name_.rfind('_'));
      db_name_ = db_name_.substr(0, kMaxName - pid.size()) + pid;
    }
    if (Db() == dbInterBase) {
      fb_ = std::make_unique<test::TLiveDatabase>(testing_live::FirebirdDir() + "/" + db_name_ + ".fdb");
      ASSERT_TRUE(fb_->Create()) << fb_->LastError();
      // The run has to start from a closed connection: the tests expect Firebird's to be closed
      // again after a script, and still closed after an empty one.
      fb_->Conn.SetConnected(false);
      conn_ = &fb_->Conn;
    } else {
      const char* server = Db() == dbPostgreSQL ? "QLN_TEST_PG" : "QLN_TEST_MY_PORT";
      QLN_NEED_SERVER(server);
      CreateDatabase(Db());
      own_conn_ = Make(Db(), db_name_);
      conn_ = own_conn_.get();
    }
    exec_ = CreateDialectSQLExec(Db());
    exec_->Name = "Exec";
    exec_->SetQLNConnection(conn_);
    exec_->OnErrorMessage = [this](TObject*, const std::string& t) { exec_errors_.push_back(t); };
    exec_->OnLogNextLine = [this](TObject*, const std::string& t) { exec_log_.push_back(t); };
  }

  // The executor goes first because it was given a pointer to the connection, and both connections
  // go before the base class cleans up. It also runs when SetUp stopped early; resetting a null
  // pointer does nothing.
  void TearDown() override {
    TerminateRequested = false;
    exec_.reset();
    own_conn_.reset();
    fb_.reset();
    TLiveServerTest::TearDown();
  }

  TDatabaseType Db() const { return GetParam(); }

  // A connection of its own for looking at the result, so the one the run used
  // is left as the run left it.
  std::unique_ptr<TQLNConnection> Observer() {
    if (Db() != dbInterBase) return Make(Db(), db_name_);
    auto c = std::make_unique<TQLNConnection>();
    c->SetDatabaseType(dbInterBase);
    c->SetConnectionType(TconnectionType::cnFIB);
    c->ConnectionOptions().DatabaseName = fb_->Path;
    c->ConnectionOptions().UserName = "SYSDBA";
    return c;
  }

  // Each call opens a new connection, so it sees only what the run has committed. The marker text
  // returned without a connection makes the caller's comparison fail too.
  std::string Value(const std::string& sql) {
    auto c = Observer();
    c->SetConnected(true);
    EXPECT_TRUE(c->Connected());
    if (!c->Connected()) return "<not connected>";
    return Scalar(*c, sql);
  }

  // The scripts write table names unquoted, so the name is looked up the way each server stores
  // it: "A" as A on Firebird and as a on PostgreSQL, and unchanged on MariaDB. The schema
  // condition keeps tables of other databases on the same MariaDB server out of the count.
  bool TableExists(const std::string& name) {
    switch (Db()) {
      case dbInterBase:
        return Trim(Value("select count(*) from rdb$relations where rdb$relation_name = '" +
                          AsciiUpper(name) + "'")) == "1";
      case dbPostgreSQL:
        return Value(
                   "select count(*) from information_schema.tables where table_schema = 'public' and "
                   "table_name = '" +
                   AsciiLower(name) + "'") == "1";
      default:
        return Value(
                   "select count(*) from information_schema.tables where table_schema = database() and "
                   "table_name = '" +
                   name + "'") == "1";
    }
  }

  std::string BlobType() const { return Db() == dbPostgreSQL ? "bytea" : "blob"; }

  // Only the middle statement is wrong ("tabel"). Table A shows that the run began, table C
  // whether it went on after the failure.
  void AddScriptWithATypo() {
    exec_->Add("create table A (ID integer)", stStatement, "A", dboTable, odbCreate);
    exec_->Add("create tabel B (ID integer)", stStatement, "B", dboTable, odbCreate);
    exec_->Add("create table C (ID integer)", stStatement, "C", dboTable, odbCreate);
  }

  // Compares whole lines, while LoggedSuccess looks for a fragment, spelled exactly as given,
  // inside a line.
  bool Logged(const std::string& line) const {
    return std::find(exec_log_.begin(), exec_log_.end(), line) != exec_log_.end();
  }
  bool LoggedSuccess() const {
    return std::any_of(exec_log_.begin(), exec_log_.end(),
                       [](const std::string& l) { return l.find("succesfully") != std::string::npos; });
  }

  // At most one of fb_ and own_conn_ is set, depending on the server type.
  std::unique_ptr<test::TLiveDatabase> fb_;
  std::unique_ptr<TQLNConnection> own_conn_;
  TQLNConnection* conn_ = nullptr;  // not owned: fb_'s or own_conn_
  std::unique_ptr<TSQLExec> exec_;
  Lines exec_errors_, exec_log_;
};

TEST_P(LiveExecTest, AFailingStatementKeepsItsErrorAndTheOthersRun) {
  AddScriptWithATypo();
  EXPECT_FALSE(exec_->ExecuteScript());
  EXPECT_EQ(exec_->Errors, 1);
  EXPECT_TRUE(exec_->GetStatement(0)->ErrMsg.empty());
  EXPECT_NE(exec_->GetStatement(1)->ErrMsg.find("tabel"), std::string::npos)
      << exec_->GetStatement(1)->ErrMsg;
  // The handler got one message, the same text that the statement keeps.
  EXPECT_EQ(exec_errors_, Lines{exec_->GetStatement(1)->ErrMsg});
  EXPECT_TRUE(Logged("< Script executed: 1 errors... >"));
  EXPECT_FALSE(LoggedSuccess());
  EXPECT_TRUE(TableExists("A"));
  EXPECT_TRUE(TableExists("C"));
  // Firebird gives the connection back as it found it; the others stay connected.
  EXPECT_EQ(conn_->Connected(), Db() != dbInterBase);
}

TEST_P(LiveExecTest, BreakOnErrorStopsAtTheFirstFailure) {
  AddScriptWithATypo();
  exec_->BreakOnError = true;
  EXPECT_FALSE(exec_->ExecuteScript());
  EXPECT_EQ(exec_->Errors, 1);
  EXPECT_TRUE(Logged("< Break on Error! >"));
  EXPECT_TRUE(TableExists("A"));  // what ran before stays
  EXPECT_FALSE(TableExists("C"));
}

TEST_P(LiveExecTest, ATerminateStopsTheRunWithoutClaimingSuccess) {
  AddScriptWithATypo();
  // With the typo replaced, no statement can fail, so only the terminate request explains the
  // missing B and C and the false result with zero errors.
  exec_->GetStatement(1)->Text = {"create table B (ID integer)"};
  exec_->OnAfterStatementExecute = [](TObject*, int index) {
    if (index == 0) TerminateRequested = true;
  };
  EXPECT_FALSE(exec_->ExecuteScript());
  EXPECT_EQ(exec_->Errors, 0);
  EXPECT_TRUE(Logged("< Script execution terminated! >"));
  EXPECT_FALSE(LoggedSuccess());
  EXPECT_TRUE(TableExists("A"));
  EXPECT_FALSE(TableExists("B"));
  EXPECT_FALSE(TableExists("C"));
}

TEST_P(LiveExecTest, AnEmptyListIsDoneWithoutConnecting) {
  EXPECT_TRUE(exec_->ExecuteScript());
  EXPECT_EQ(exec_log_, Lines{"Update script is empty."});
  EXPECT_FALSE(conn_->Connected());
}

TEST_P(LiveExecTest, ADataStatementThatFailsTakesNoOtherRowWithIt) {
  exec_->Add("create table D (ID integer primary key)", stStatement, "D", dboTable, odbCreate);
  // The second 1 violates the primary key and is statement 2, as the create is statement 0.
  // PostgreSQL refuses further work in a transaction after an error, so rows 1 and 3 survive only
  // if the failure is kept apart from the other inserts.
  for (const char* id : {"1", "1", "3"})
    exec_->Add(std::string("insert into D (ID) values (") + id + ")", stInsert);
  EXPECT_FALSE(exec_->ExecuteScript());
  EXPECT_EQ(exec_->Errors, 1);
  EXPECT_FALSE(exec_->GetStatement(2)->ErrMsg.empty());
  EXPECT_EQ(Trim(Value("select count(*) from D")), "2");
  // Together with the total of 2, this proves that exactly the rows 1 and 3 are there.
  EXPECT_EQ(Trim(Value("select count(*) from D where ID in (1, 3)")), "2");
}

TEST_P(LiveExecTest, BlobReferencesReadTheSideFile) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qln-exec-" + db_name_);
  std::filesystem::create_directories(dir);
  std::string bytes;
  // As 7 and 256 share no factor, the 100 bytes all differ and a wrong offset shows. The values
  // include a zero, a line feed (38 * 7 = 266, which gives 10) and bytes above 127.
  for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i * 7 % 256);
  std::ofstream(dir / "r.LOB", std::ios::binary) << bytes;
  // Only the folder of this path matters: data.sql is never written, but r.LOB and missing.LOB are
  // looked for beside it.
  exec_->SetScriptFileName((dir / "data.sql").string());

  Lines asked;
  // Answers for parameters that are not blob references; the list of names proves that real
  // references never get here.
  exec_->OnGetParamValue = [&asked](TObject*, TParam* p) {
    asked.push_back(p->Name);
    p->SetAsString("from handler");
  };
  exec_->Add("create table D (ID integer primary key, B " + BlobType() + ")", stStatement, "D", dboTable,
             odbCreate);
  exec_->Add("SET BLOBFILE 'r.LOB'", stSetBlobFile, "r.LOB");
  // The name holds offset and length in hex: 1A is 26 and 10 is 16, hence substr(26, 16) below.
  exec_->Add("insert into D (ID, B) values (10, :H0000001A_00000010)", stInsert);
  exec_->Add("insert into D (ID, B) values (11, :H0000001A_0000001G)",
             stInsert);  // no hex digit: no reference
  // Offset 96 plus length 16 is 112, beyond the 100 bytes, so this insert fails and leaves no row.
  exec_->Add("insert into D (ID, B) values (12, :H00000060_00000010)", stInsert);  // past the end of the file
  exec_->Add("insert into D (ID, B) values (13, :H00000000_00000000)", stInsert);  // empty
  exec_->Add("SET BLOBFILE 'missing.LOB'", stSetBlobFile, "missing.LOB");
  EXPECT_FALSE(exec_->ExecuteScript());
  // The two failures are statement 4, the reference past the end, and statement 6, the missing
  // file.
  EXPECT_EQ(exec_->Errors, 2);
  EXPECT_EQ(asked, Lines{"H0000001A_0000001G"});
  EXPECT_NE(exec_->GetStatement(4)->ErrMsg.find("H00000060_00000010"), std::string::npos);
  EXPECT_EQ(exec_->GetStatement(6)->ErrMsg, "BlobFile not found: " + (dir / "missing.LOB").string());

  EXPECT_EQ(Value("select B from D where ID = 10"), bytes.substr(26, 16));
  EXPECT_EQ(Value("select B from D where ID = 11"), "from handler");
  EXPECT_EQ(Trim(Value("select count(*) from D where ID = 12")), "0");
  EXPECT_EQ(Value("select B from D where ID = 13"), "");
  std::filesystem::remove_all(dir);
}

// No script file name is set here, so a relative blob file name has no folder to start from and
// the statement itself fails.
TEST_P(LiveExecTest, ABlobFileWithoutFolderNeedsTheScriptsFolder) {
  exec_->Add("SET BLOBFILE 'r.LOB'", stSetBlobFile, "r.LOB");
  EXPECT_FALSE(exec_->ExecuteScript());
  EXPECT_EQ(exec_->GetStatement(0)->ErrMsg, "ScriptFileName not specified (for BlobFile).");
}

INSTANTIATE_TEST_SUITE_P(Servers, LiveExecTest, ::testing::Values(dbInterBase, dbPostgreSQL, dbMySQL),
                         test::ServerName);

}  // namespace
}  // namespace qln

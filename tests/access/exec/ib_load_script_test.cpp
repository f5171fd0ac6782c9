// The InterBase/Firebird executor loading scripts through the Firebird script
// parser registered at start-up: the options a script names, the statements it
// yields, and Debian's employee.sql built by the executor on embedded Firebird 3
// as isql builds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/exec/ib_sql_exec.h"
#include "access/fib/isql_database.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "parsers/ib/employee_script.h"
#include "rtl/text.h"

namespace qln {
namespace {

using enum TStatType;
using Lines = std::vector<std::string>;

// Gives each test a fresh executor and collects what it reports, so a test can check both the
// result and the messages that led to it.
class IBLoadScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before LoadScript, which finds its parser through this registration.
    RegisterStandardBridges();
    exec_.Name = "Exec";
    exec_.OnErrorMessage = [this](TObject*, const std::string& t) { errors_.push_back(t); };
    exec_.OnLogNextLine = [this](TObject*, const std::string& t) { log_.push_back(t); };
  }
  TIBSQLExec exec_;
  Lines errors_, log_;
};

TEST_F(IBLoadScriptTest, TheScriptsDialectCharacterSetAndConnectReachTheExecutor) {
  // Starts from 1 so that the 3 checked below can only have come from the script.
  exec_.IBServerOptions().SQLDialect = 1;
  exec_.LoadScript({"SET SQL DIALECT 3;", "SET NAMES WIN1251;",
                    "CONNECT 'x.fdb' USER 'SYSDBA' PASSWORD 'masterkey' ROLE 'R1';"});
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  EXPECT_EQ(exec_.IBServerOptions().SQLDialect, 3);
  EXPECT_EQ(exec_.IBServerOptions().DBCharSet(), "WIN1251");
  const TConnectionOptions& co = exec_.ConnectionOptions();
  EXPECT_EQ(co.DatabaseName, "x.fdb");
  EXPECT_EQ(co.UserName, "SYSDBA");
  EXPECT_EQ(co.Password, "masterkey");
  EXPECT_EQ(co.RoleName, "R1");
  ASSERT_EQ(exec_.StatementsCount(), 3);
  EXPECT_EQ(exec_.GetStatement(0)->Typ, stSqlDialect);
  EXPECT_EQ(exec_.GetStatement(1)->Typ, stSetNames);
  EXPECT_EQ(exec_.GetStatement(2)->Typ, stConnect);

  // A script that names no database leaves the executor's own.
  exec_.LoadScript({"CREATE TABLE T (A INTEGER);"});
  // The second load treats the two options differently: the database name from the first script
  // stays, while the dialect falls from 3 back to 1.
  EXPECT_EQ(exec_.ConnectionOptions().DatabaseName, "x.fdb");
  EXPECT_EQ(exec_.IBServerOptions().SQLDialect, 1);  // no SET SQL DIALECT: isql's dialect 1
}

TEST_F(IBLoadScriptTest, ALoadedScriptIsWrittenBackWithItsBlocksUnderSetTerm) {
  // The script's own "!!" is not kept: the blocks are written back under "^". They need some
  // terminator other than ";" because the procedure body contains "EXIT;".
  exec_.LoadScript({"SET TERM !! ;", "CREATE PROCEDURE P AS BEGIN EXIT; END !!",
                    "CREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN END !!", "SET TERM ; !!",
                    "CREATE TABLE T (A INTEGER);"});
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  Lines script;
  exec_.GetScript(script, false);
  EXPECT_EQ(script, (Lines{"SET TERM ^ ;", "", "CREATE PROCEDURE P AS BEGIN EXIT; END", "^", "",
                           "CREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN END", "^", "", "SET TERM ; ^", "",
                           "CREATE TABLE T (A INTEGER);", ""}));
}

TEST_F(IBLoadScriptTest, ParserErrorsAreListedWithTheirPlace) {
  // Set before loading so that the messages made during the load carry the file name.
  exec_.SetScriptFileName("update.sql");
  exec_.LoadScript({"CREATE TABLE T (A INTEGER);", "CREATE TABEL U (A INTEGER);"});
  // The unknown word cascades into further errors; the first names what went wrong.
  ASSERT_GE(exec_.MsgManager().ErrCount(), 1);
  const TMsgData& m = exec_.MsgManager().Messages(0);
  EXPECT_EQ(m.Msg, "Unknown CREATE statement.");
  EXPECT_EQ(m.FileName, "update.sql");
  // PosY counts from 1: the misspelled TABEL stands in the second line passed in.
  EXPECT_EQ(m.PosY, 2);
  EXPECT_EQ(log_.front(), "Loading script...");
  EXPECT_EQ(log_.back(), "Script loaded.");
}

// Counts of a database that tell whether two builds of one script agree.
Lines Counts(test::TLiveDatabase& db) {
  // The first count leaves out system tables by their flag and views by their non-null view_blr.
  // The values come back as strings in the order tables, procedures, triggers, employee rows.
  return {db.Scalar("select count(*) from rdb$relations where rdb$system_flag = 0 and rdb$view_blr is null"),
          db.Scalar("select count(*) from rdb$procedures"),
          db.Scalar("select count(*) from rdb$triggers where rdb$system_flag = 0"),
          db.Scalar("select count(*) from employee")};
}

TEST_F(IBLoadScriptTest, EmployeeScriptBuildsTheDatabaseIsqlBuilds) {
  const std::string dir = testing_live::FirebirdDir();
  const std::string name = testing_live::CurrentTestDatabaseName();
  // Two files named after the running test, one for each builder, so that neither build can touch
  // the other's database.
  test::TLiveDatabase by_isql(dir + "/" + name + "_isql.fdb");
  test::TLiveDatabase by_exec(dir + "/" + name + "_exec.fdb");
  const std::string script = test::EmployeeScriptCreating(by_exec.Path);
  QLN_NEED_EMPLOYEE_SCRIPT(script);
  // Without isql there is nothing to compare with. That skips the test, unless live tests are
  // required, in which case it fails.
  if (std::system("command -v isql-fb >/dev/null 2>&1") != 0) {
    if (testing_live::RequireLive()) FAIL() << "isql-fb is not installed";
    GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
  }
  {
    const std::string file = dir + "/" + name + "_isql.sql";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The script is made a second time because the database name is part of its text, and isql has
    // to create its own file.
    const std::string text = test::EmployeeScriptCreating(test::IsqlDatabaseName(by_isql.Path));
    std::fwrite(text.data(), 1, text.size(), f);
    // Closing flushes the buffered text, so it has to happen before isql opens the file.
    std::fclose(f);
    ASSERT_EQ(std::system((test::kIsql + " -i '" + file + "' >/dev/null 2>&1").c_str()), 0);
    std::remove(file.c_str());
  }

  exec_.SetQLNConnection(&by_exec.Conn);
  exec_.LoadScript(SplitLines(script));
  EXPECT_EQ(exec_.MsgManager().ErrCount(), 0) << exec_.MsgManager().ErrSummary();
  ASSERT_GE(log_.size(), 2u);
  EXPECT_EQ(log_.front(), "Loading script...");
  EXPECT_EQ(log_.back(), "Script loaded.");
  EXPECT_EQ(exec_.ConnectionOptions().DatabaseName, by_exec.Path);
  EXPECT_EQ(exec_.IBServerOptions().SQLDialect, 3);

  // A run could fail without reporting a message, so the list is tested before its first entry is
  // read.
  EXPECT_TRUE(exec_.ExecuteScript()) << (errors_.empty() ? "" : errors_.front());
  EXPECT_EQ(exec_.Errors, 0);
  // The counts need open connections: isql worked in a process of its own, and this side is opened
  // explicitly whatever state the run left behind.
  by_exec.Conn.SetConnected(true);
  by_isql.Conn.SetConnected(true);
  const Lines built = Counts(by_exec);
  EXPECT_EQ(built, Counts(by_isql));
  // Comparing the two builds alone would also pass if both were incomplete in the same way; the
  // fixed counts rule that out.
  EXPECT_EQ(built, (Lines{"10", "10", "4", "42"}));
}

}  // namespace
}  // namespace qln

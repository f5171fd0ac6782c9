// TOracleSQLExec loads scripts through the Oracle parser: every statement and
// SQL*Plus command of the script becomes a statement of the list (comments do
// not), blocks run to their "/" line, and a CONNECT names the user the
// executor connects as.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/exec/dialect_sql_exec.h"
#include "access/live_env.h"
#include "rtl/text.h"

namespace qln {
namespace {

using Lines = std::vector<std::string>;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

Lines FileLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return SplitLines(text.str());
}

TEST(OracleLoadScriptTest, TheHRCodeScriptLoadsAsItsThirteenStatements) {
  const std::string file =
      testing_live::CorpusDir() + "/oracle-scripts/oracle-sample-schemas/human_resources/hr_code.sql";
  if (!std::filesystem::exists(file)) {
    if (testing_live::RequireLive()) FAIL() << file << " is missing";
    GTEST_SKIP() << file << " is missing: set QLN_CORPUS_DIR";
  }
  RegisterStandardBridges();
  TOracleSQLExec exec;
  Lines log;
  exec.OnLogNextLine = [&](TObject*, const std::string& t) { log.push_back(t); };
  exec.OnErrorMessage = [](TObject*, const std::string&) {};
  exec.LoadScript(FileLines(file));
  EXPECT_EQ(exec.MsgManager().ErrCount(), 0);
  std::vector<TStatType> types;
  Lines first_lines, last_lines;
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    const TStatement* st = exec.GetStatement(i);
    types.push_back(st->Typ);
    first_lines.push_back(st->Text.front());
    last_lines.push_back(st->Text.back());
  }
  using enum TStatType;
  EXPECT_THAT(types, ElementsAre(stStatement, stStatement, stStatement, stStatement, stStatement, stStatement,
                                 stStatement, stProcedure, stTrigger, stStatement, stProcedure, stTrigger,
                                 stStatement));
  EXPECT_THAT(
      first_lines,
      ElementsAre("SET FEEDBACK 1", "SET NUMWIDTH 10", "SET LINESIZE 80", "SET TRIMSPOOL ON", "SET TAB OFF",
                  "SET PAGESIZE 100", "SET ECHO OFF", "CREATE OR REPLACE PROCEDURE secure_dml",
                  "CREATE OR REPLACE TRIGGER secure_employees", "ALTER TRIGGER secure_employees DISABLE",
                  "CREATE OR REPLACE PROCEDURE add_job_history",
                  "CREATE OR REPLACE TRIGGER update_job_history", "COMMIT"));
  // The blocks end with their END line, without the "/" that ends them.
  EXPECT_EQ(last_lines[7], "END secure_dml;");
  EXPECT_EQ(last_lines[8], "END secure_employees;");
  EXPECT_EQ(last_lines[10], "END add_job_history;");
  EXPECT_EQ(last_lines[11], "END;");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "Script loaded: 13 statements");
}

TEST(OracleLoadScriptTest, ConnectNamesTheUserAndPasswordTheExecutorConnectsAs) {
  RegisterStandardBridges();
  TOracleSQLExec exec;
  exec.OnErrorMessage = [](TObject*, const std::string&) {};
  exec.ConnectionOptions().UserName = "ADMIN";
  exec.ConnectionOptions().Password = "kept";
  exec.LoadScript({"CONNECT scott/tiger@orcl", "CREATE TABLE t (x NUMBER);"});
  ASSERT_EQ(exec.StatementsCount(), 2);
  EXPECT_EQ(exec.GetStatement(0)->Typ, TStatType::stConnect);
  EXPECT_EQ(exec.GetStatement(0)->ObjName, "SCOTT");
  EXPECT_EQ(exec.GetStatement(0)->OwnName, "tiger@orcl");
  EXPECT_EQ(exec.ConnectionOptions().UserName, "SCOTT");
  EXPECT_EQ(exec.ConnectionOptions().Password, "tiger@orcl");

  // A script that names no password keeps the executor's.
  exec.ConnectionOptions().Password = "kept";
  exec.LoadScript({"CONNECT hr", "CREATE TABLE t (x NUMBER);"});
  EXPECT_EQ(exec.ConnectionOptions().UserName, "HR");
  EXPECT_EQ(exec.ConnectionOptions().Password, "kept");
}

// Blocks loaded from a script are saved again as blocks: ended by a "/" line,
// never by a ";" after their own END.
TEST(OracleLoadScriptTest, ALoadedScriptIsSavedAgainAsItRuns) {
  RegisterStandardBridges();
  TOracleSQLExec exec;
  exec.OnErrorMessage = [](TObject*, const std::string&) {};
  exec.LoadScript({"CREATE TABLE t (x NUMBER);", "CREATE OR REPLACE PROCEDURE p IS", "BEGIN", "  NULL;",
                   "END p;", "/", "BEGIN", "  p;", "END;", "/"});
  Lines script;
  exec.GetScript(script, false);
  EXPECT_THAT(script, ElementsAre("CREATE TABLE t (x NUMBER);", "", "CREATE OR REPLACE PROCEDURE p IS",
                                  "BEGIN", "  NULL;", "END p;", "/", "", "BEGIN", "  p;", "END;", "/", ""));
}

}  // namespace
}  // namespace qln

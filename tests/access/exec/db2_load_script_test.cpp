// TDB2SQLExec loads scripts through the DB2 parser: every statement becomes a
// statement of the list, a compound trigger body with its inner semicolons,
// and a CONNECT TO names the database, user and password the executor
// connects with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/exec/dialect_sql_exec.h"
#include "rtl/text.h"

namespace qln {
namespace {

using ::testing::ElementsAre;

TEST(DB2LoadScriptTest, EachStatementLoadsWholeAndConnectNamesTheDatabase) {
  RegisterStandardBridges();
  TDB2SQLExec exec;
  exec.OnErrorMessage = [](TObject*, const std::string&) {};
  exec.LoadScript(SplitLines(
      "CONNECT TO sample USER u1 USING secret;\n"
      "-- the table\n"
      "CREATE TABLE t (a INT NOT NULL, PRIMARY KEY (a));\n"
      "CREATE TRIGGER tr AFTER INSERT ON t REFERENCING NEW AS n FOR EACH ROW\n"
      "BEGIN ATOMIC\n"
      "  INSERT INTO log VALUES (n.a);\n"
      "  UPDATE c SET k = k + 1;\n"
      "END;\n"
      "INSERT INTO t VALUES (1);\n"
      "COMMIT;"));
  EXPECT_EQ(exec.MsgManager().ErrCount(), 0);
  std::vector<TStatType> types;
  std::vector<std::string> texts;
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    types.push_back(exec.GetStatement(i)->Typ);
    texts.push_back(JoinLines(exec.GetStatement(i)->Text, "\n"));
  }
  using enum TStatType;
  EXPECT_THAT(types, ElementsAre(stConnect, stStatement, stStatement, stInsert, st_Commit));
  EXPECT_EQ(texts[2],
            "CREATE TRIGGER tr AFTER INSERT ON t REFERENCING NEW AS n FOR EACH ROW\nBEGIN ATOMIC\n"
            "  INSERT INTO log VALUES (n.a);\n  UPDATE c SET k = k + 1;\nEND");
  EXPECT_EQ(exec.ConnectionOptions().DatabaseName, "SAMPLE");
  EXPECT_EQ(exec.ConnectionOptions().UserName, "U1");
  EXPECT_EQ(exec.ConnectionOptions().Password, "secret");
}

}  // namespace
}  // namespace qln

// TMySQLExec loads scripts through the MySQL parser: every statement of the
// script becomes a statement of the list, so a run sends all of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/exec/dialect_sql_exec.h"

namespace qln {
namespace {

using Lines = std::vector<std::string>;

TEST(MySQLLoadScriptTest, EveryStatementOfTheScriptIsLoaded) {
  RegisterStandardBridges();
  TMySQLExec exec;
  Lines log;
  exec.OnLogNextLine = [&](TObject*, const std::string& t) { log.push_back(t); };
  exec.OnErrorMessage = [](TObject*, const std::string&) {};
  exec.LoadScript({"CREATE TABLE t (id INT);", "CREATE VIEW v AS SELECT id FROM t;",
                   "ALTER TABLE t ADD COLUMN n INT;", "LOCK TABLES t WRITE;", "SET FOREIGN_KEY_CHECKS = 0;",
                   "DROP VIEW v;", "USE shop;"});
  ASSERT_EQ(exec.StatementsCount(), 7);
  EXPECT_EQ(exec.GetStatement(0)->Text, Lines{"CREATE TABLE t (id INT)"});
  EXPECT_EQ(exec.GetStatement(4)->Text, Lines{"SET FOREIGN_KEY_CHECKS = 0"});
  EXPECT_EQ(exec.GetStatement(5)->Text, Lines{"DROP VIEW v"});
  EXPECT_EQ(exec.ConnectionOptions().DatabaseName, "shop");
  EXPECT_EQ(exec.MsgManager().ErrCount(), 0);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "Script loaded.");
}

}  // namespace
}  // namespace qln

// The update script converges on MariaDB: for each scenario a master and a
// target database are built on the server, both are read by the catalogue
// reader and compared, and the script runs on the target through TMySQLExec.
// Then the server's dump of both schemas is the same (comment lines aside),
// and a second comparison writes nothing but the script's header.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "access/readers/mysql_convergence_live.h"
#include "core/engine/scripted_extract.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using Lines = std::vector<std::string>;

struct TMySQLScenario {
  const char* Name;
  Lines MasterDDL;
  Lines TargetDDL;
};

void PrintTo(const TMySQLScenario& sc, std::ostream* os) {
  *os << sc.Name;
}

std::vector<TMySQLScenario> Scenarios() {
  return {
      {"TableAdded",
       {"create table t1 (id int primary key)", "create table t2 (id int primary key, n varchar(10) not null)"},
       {"create table t1 (id int primary key)"}},
      {"ColumnTypeChanged",
       {"create table t (id int primary key, n varchar(40) default 'x', d decimal(12,3))"},
       {"create table t (id int primary key, n varchar(10) default 'x', d int)"}},
      {"ForeignKeyToNewTable",
       {"create table parent (id int primary key)",
        "create table child (id int primary key, pid int, constraint fk_child_parent foreign key (pid) references "
        "parent (id) on delete cascade)"},
       {"create table child (id int primary key, pid int)"}},
      {"ViewOnChangedView",
       {"create table t (a int, b int)", "create view v_inner as select a, b from t",
        "create view v_outer as select a from v_inner"},
       {"create table t (a int, b int)", "create view v_inner as select a from t",
        "create view v_outer as select a from v_inner"}},
      {"FunctionBodyChanged",
       {"create function f(a integer) returns int deterministic return a + 2"},
       {"create function f(a int) returns int deterministic return a + 1"}},
      {"TriggerAdded",
       {"create table t (id int primary key, n int)", "create table log_t (id int)",
        "create trigger trg_t after insert on t for each row insert into log_t values (new.id)"},
       {"create table t (id int primary key, n int)", "create table log_t (id int)"}},
  };
}

class MySQLConvergenceLiveTest : public TMySQLConvergenceTest,
                                  public ::testing::WithParamInterface<TMySQLScenario> {};

TEST_P(MySQLConvergenceLiveTest, UpdateScriptMakesTheTargetTheMaster) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  const TMySQLScenario& sc = GetParam();
  CreateBoth(sc.Name);
  Build(db_name_, sc.MasterDDL);
  Build(target_db_, sc.TargetDDL);

  auto first = Compare();
  ASSERT_TRUE(first->Errors.empty()) << first->Errors.front();
  const Lines statements = TEngineRig::StatementsOf(first->Exec);
  ASSERT_TRUE(first->Exec.ExecuteScript()) << (first->Errors.empty() ? "" : first->Errors.front()) << "\n"
                                           << JoinLines(statements, "\n----\n");
  EXPECT_EQ(Dump(target_db_), Dump(db_name_)) << JoinLines(statements, "\n----\n");

  // The target now has the master's schema: nothing is left to do.
  auto again = Compare();
  EXPECT_TRUE(again->Errors.empty()) << (again->Errors.empty() ? "" : again->Errors.front());
  EXPECT_EQ(TEngineRig::StatementsOf(again->Exec), Lines{"USE " + target_db_});
}

INSTANTIATE_TEST_SUITE_P(Scenarios, MySQLConvergenceLiveTest, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qln::test

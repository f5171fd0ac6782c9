// The update script converges on MariaDB: for each scenario a master and a
// target database are built on the server, both are read by the catalogue
// reader and compared, and the script runs on the target through TMySQLExec.
// Then the server's dump of both schemas is the same (comment lines aside),
// and a second comparison writes nothing but the script's header. The script
// is also saved and run by the server's own client, as a user runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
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

std::vector<TMySQLScenario> MySQLScenarios() {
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
      // The server changes a generated column's expression in place but not
      // its kind: plain, VIRTUAL and STORED columns are made anew, in place.
      {"GeneratedColumns",
       {"create table t (id int primary key, a int, b int, sum_ab int as (a + b) virtual,\n"
        "  twice int as (a * 2) stored, was_plain int as (b - 1) stored, was_generated int,\n"
        "  was_stored int as (a + 1) virtual unique, last int, added varchar(20) as (concat(a, 'x')))"},
       {"create table t (id int primary key, a int, b int, sum_ab int as (a - b) virtual,\n"
        "  twice int as (a * 2) virtual, was_plain int, was_generated int as (a) virtual,\n"
        "  was_stored int as (a + 1) stored unique, last int)"}},
      // MariaDB refuses to drop the key of an AUTO_INCREMENT column that no
      // other key serves, so the old key and the new one change together.
      {"PrimaryKeyRekeyedOnAutoIncrement",
       {"create table t (id int auto_increment, x int not null, n varchar(10), primary key (id, x))",
        "create table u (id int auto_increment primary key, x int not null)"},
       {"create table t (id int auto_increment primary key, x int not null, n varchar(10))",
        "create table u (id int auto_increment, x int not null, primary key (id, x))"}},
  };
}

class MySQLConvergenceLiveTest : public TMySQLConvergenceTest,
                                  public ::testing::WithParamInterface<TMySQLScenario> {
 protected:
  // Builds the scenario's databases, compares them, has `apply` run the
  // update script on the target, and checks that the target is the master.
  void Converge(const std::function<bool(TRun&, std::string& failure)>& apply) {
    const TMySQLScenario& sc = GetParam();
    CreateBoth(sc.Name);
    Build(db_name_, sc.MasterDDL);
    Build(target_db_, sc.TargetDDL);

    auto first = Compare();
    ASSERT_TRUE(first->Errors.empty()) << first->Errors.front();
    const Lines statements = TEngineRig::StatementsOf(first->Exec);
    std::string failure;
    ASSERT_TRUE(apply(*first, failure)) << failure << "\n" << JoinLines(statements, "\n----\n");
    EXPECT_EQ(Dump(target_db_), Dump(db_name_)) << JoinLines(statements, "\n----\n");

    // The target now has the master's schema: nothing is left to do.
    auto again = Compare();
    EXPECT_TRUE(again->Errors.empty()) << (again->Errors.empty() ? "" : again->Errors.front());
    EXPECT_EQ(TEngineRig::StatementsOf(again->Exec), Lines{"USE " + target_db_});
  }
};

TEST_P(MySQLConvergenceLiveTest, UpdateScriptMakesTheTargetTheMaster) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  Converge([](TRun& run, std::string& failure) {
    const bool ok = run.Exec.ExecuteScript();
    if (!run.Errors.empty()) failure = run.Errors.front();
    return ok;
  });
}

// The script as it is saved, run by the server's own client: what a user
// does with the saved file.
TEST_P(MySQLConvergenceLiveTest, SavedScriptRunsInTheServersClient) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  Converge([this](TRun& run, std::string& failure) {
    std::vector<std::string> lines;
    run.Exec.GetScript(lines, false);
    const std::string file = "/tmp/qln-my-saved-" + target_db_ + ".sql";
    dumps_.push_back(file);
    std::ofstream(file, std::ios::binary) << JoinLines(lines, "\n");
    failure = "the mariadb client refuses the saved script";
    return Load(target_db_, file);
  });
}

INSTANTIATE_TEST_SUITE_P(MySQLScenarios, MySQLConvergenceLiveTest, ::testing::ValuesIn(MySQLScenarios()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qln::test

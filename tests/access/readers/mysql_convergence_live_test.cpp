// The update script converges on MariaDB: for each scenario a master and a
// target database are built on the server, both are read by the catalogue
// reader and compared, and the script runs on the target through TMySQLExec.
// Then the server's dump of both schemas is the same (comment lines aside),
// and a second comparison writes nothing but the script's header.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "access/exec/dialect_sql_exec.h"
#include "access/live_env.h"
#include "access/live_server.h"
#include "access/readers/mysql_db_extract.h"
#include "core/engine/quillon.h"
#include "core/engine/scripted_extract.h"
#include "core/extract/db_structure.h"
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

class MySQLConvergenceLiveTest : public TLiveServerTest, public ::testing::WithParamInterface<TMySQLScenario> {
 protected:
  void TearDown() override {
    if (!target_db_.empty()) {
      auto admin = Make(dbMySQL, "");
      admin->SetConnected(true);
      if (admin->Connected()) Exec(*admin, "drop database if exists " + target_db_);
    }
    TLiveServerTest::TearDown();
  }

  // Both databases, made afresh.
  void CreateBoth() {
    db_name_ = AsciiLower(testing_live::UniqueName(std::string("myconv_") + GetParam().Name));
    CreateDatabase(dbMySQL);
    target_db_ = db_name_ + "_t";
    auto admin = Make(dbMySQL, "");
    admin->SetConnected(true);
    Exec(*admin, "drop database if exists " + target_db_);
    Exec(*admin, "create database " + target_db_);
  }

  void Build(const std::string& database, const Lines& ddl) {
    auto c = Make(dbMySQL, database);
    c->SetConnected(true);
    ASSERT_TRUE(c->Connected());
    for (const std::string& sql : ddl) Exec(*c, sql);
  }

  // One comparison of the master database against the target database; the
  // statements that are not comments, and the script's list in `exec`.
  struct TRun {
    std::unique_ptr<TQLNConnection> MasterConn, TargetConn, ExecConn;
    TDBStructure MasterHolder, TargetHolder;
    TMySQLDBExtract MasterReader, TargetReader;
    TMySQLExec Exec;
    TQuillon Engine;
    Lines Errors;
  };
  std::unique_ptr<TRun> Compare() {
    auto run = std::make_unique<TRun>();
    run->MasterConn = Make(dbMySQL, db_name_);
    run->TargetConn = Make(dbMySQL, target_db_);
    run->ExecConn = Make(dbMySQL, target_db_);
    run->MasterReader.SetQLNConnection(run->MasterConn.get());
    run->TargetReader.SetQLNConnection(run->TargetConn.get());
    run->Exec.SetQLNConnection(run->ExecConn.get());
    run->Engine.Name = "Quillon1";
    run->Engine.SetDBStructureMaster(&run->MasterHolder);
    run->Engine.SetDBStructureTarget(&run->TargetHolder);
    run->Engine.SetExtractorMaster(&run->MasterReader);
    run->Engine.SetExtractorTarget(&run->TargetReader);
    run->Engine.SetSQLExec(&run->Exec);
    TRun* r = run.get();
    const auto error = [r](TObject*, const std::string& text) { r->Errors.push_back(text); };
    run->Engine.OnErrorMessage = error;
    run->MasterReader.OnErrorMessage = error;
    run->TargetReader.OnErrorMessage = error;
    run->Exec.OnErrorMessage = error;
    run->Engine.ExtractAndCompareDatabases();
    return run;
  }

  // The server's dump of a schema without its comment lines. The server keeps
  // the header of a routine and the text of a trigger as their author wrote
  // them, so letter case, back-quotes, blanks and line breaks are folded.
  std::string Dump(const std::string& database) {
    const std::string command = "mariadb-dump --no-data --routines --triggers --skip-comments -h " +
                                testing_live::Env("QLN_TEST_MY_HOST") + " -P " +
                                testing_live::Env("QLN_TEST_MY_PORT") + " -u " +
                                testing_live::Env("QLN_TEST_MY_USER") + " " + database + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "cannot start mariadb-dump";
    std::string raw;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) raw.append(buffer, n);
    ::pclose(pipe);
    std::istringstream lines(raw);
    std::string folded;
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("--")) continue;
      for (char c : AsciiLower(line) + "\n") {
        if (c == '`') continue;
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (blank && (folded.empty() || folded.back() == ' ' || folded.back() == '\n')) continue;
        folded += blank ? ' ' : c;
        if (c == ';') folded += '\n';  // one statement a line, for a readable difference
      }
    }
    return folded;
  }

  std::string target_db_;
};

TEST_P(MySQLConvergenceLiveTest, UpdateScriptMakesTheTargetTheMaster) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  const TMySQLScenario& sc = GetParam();
  CreateBoth();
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

// Rules, operators and operator classes on a real PostgreSQL 15 server: the
// engine compares two models built in code, its script runs on the test's
// database, and the catalogue shows the result.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/exec/dialect_sql_exec.h"
#include "access/live_env.h"
#include "access/live_server.h"
#include "core/engine/scripted_extract.h"
#include "core/model/kind_builders.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;
using enum TDatabaseType;

class PGKindsLiveTest : public TPGDatabaseTest {
 protected:
  // The script that turns the target's model into the master's, run on the
  // test's database; false when a statement failed (script_errors_ says why).
  bool Update(const std::function<void(TObjs&)>& master, const std::function<void(TObjs&)>& target) {
    TPGSQLExec exec;
    exec.Name = "Exec";
    exec.SetQLNConnection(conn_.get());
    exec.OnErrorMessage = [this](TObject*, const std::string& t) { script_errors_.push_back(t); };
    TEngineRig rig(dbPostgreSQL);
    rig.Engine.SetSQLExec(&exec);
    rig.Master.Fill = master;
    rig.Target.Fill = target;
    rig.Engine.ExtractAndCompareDatabases();
    EXPECT_THAT(rig.Errors, ElementsAre());
    script_ = TEngineRig::StatementsOf(exec);
    const bool ok = exec.ExecuteScript();
    rig.Engine.SetSQLExec(nullptr);
    return ok;
  }

  // One value read on a connection of its own, after the script's commit.
  std::string Value(const std::string& sql) {
    auto c = Make(dbPostgreSQL, db_name_);
    c->SetConnected(true);
    if (!c->Connected()) return "<not connected>";
    return Scalar(*c, sql);
  }

  std::vector<std::string> script_;
  std::vector<std::string> script_errors_;
};

// The table's name keeps its letter case only when it is quoted.
TEST_F(PGKindsLiveTest, RuleOnAMixedCaseTable) {
  Exec(*conn_, "create table \"Orders\" (id integer)");
  ASSERT_TRUE(
      Update([](TObjs& m) { AddPGRule(m, "r_ins", "public", "Orders", "new.id < 0"); }, [](TObjs&) {}))
      << ::testing::PrintToString(script_errors_) << ::testing::PrintToString(script_);
  EXPECT_EQ(Value("select count(*) from pg_rules where tablename = 'Orders' and rulename = 'r_ins'"), "1");

  // A changed condition: the rule is dropped from its table and created again.
  ASSERT_TRUE(Update([](TObjs& m) { AddPGRule(m, "r_ins", "public", "Orders", "new.id < 10"); },
                     [](TObjs& m) { AddPGRule(m, "r_ins", "public", "Orders", "new.id < 0"); }))
      << ::testing::PrintToString(script_errors_) << ::testing::PrintToString(script_);
  EXPECT_EQ(Value("select count(*) from pg_rules where tablename = 'Orders' and rulename = 'r_ins' and "
                  "definition like '%< 10)%'"),
            "1");
}

// public.<<<(integer, integer) and the btree class c1 that uses it.
void OperatorAndClass(TObjs& m, bool hashes) {
  AddOperator(m, "<<<", "integer", "integer", "int4lt").Hashes = hashes;
  TOpcData& c = AddOperatorClass(m, "c1", "integer", "btree");
  c.AddOperator(1, "<<<", "integer", "integer");
  c.AddFunction(1, "btint4cmp", {"integer", "integer"});
}

// The server refuses to drop an operator that a class uses: the class is
// taken apart first and created again afterwards.
TEST_F(PGKindsLiveTest, OperatorUsedByAClassChanges) {
  Exec(*conn_, "create operator public.<<< (procedure = int4lt, leftarg = integer, rightarg = integer)");
  Exec(*conn_,
       "create operator class c1 for type integer using btree as operator 1 <<< (integer, integer), "
       "function 1 btint4cmp(integer, integer)");
  ASSERT_TRUE(
      Update([](TObjs& m) { OperatorAndClass(m, true); }, [](TObjs& m) { OperatorAndClass(m, false); }))
      << ::testing::PrintToString(script_errors_) << ::testing::PrintToString(script_);
  EXPECT_EQ(
      Value("select case when oprcanhash then 'hashes' else 'no' end from pg_operator where oprname = '<<<'"),
      "hashes");
  // c1 is there and uses the new operator.
  EXPECT_EQ(Value("select count(*) from pg_opclass c join pg_amop a on a.amopfamily = c.opcfamily "
                  "join pg_operator o on o.oid = a.amopopr where c.opcname = 'c1' and o.oprname = '<<<'"),
            "1");
}

}  // namespace
}  // namespace qln::test

// Rules, operators and operator classes on a real PostgreSQL 15 server: the
// engine compares two models built in code, its script runs on the test's
// database, and the catalogue shows the result.
#include <gtest/gtest.h>

#include "access/exec/pg_engine_live.h"
#include "core/model/kind_builders.h"
#include "core/model/procedure.h"

namespace qln::test {
namespace {

using PGKindsLiveTest = TPGEngineLiveTest;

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

// public.f() returning integer, in PL/pgSQL.
void Function(TObjs& m, std::string_view body) {
  TPrcData& f = AddProcedure(m, "f", body);
  f.SetSchema("public");
  f.Func = true;
  f.RetValue = "integer";
  f.Language = "plpgsql";
}

// The server keeps a body as it is sent: the update gives it the master's
// body to the character, with LF line breaks and its edge whitespace.
TEST_F(PGKindsLiveTest, AFunctionBodyArrivesAsTheMasterHoldsIt) {
  Exec(*conn_, "create function public.f() returns integer as $$begin return 1; end;$$ language plpgsql");
  ASSERT_TRUE(Update([](TObjs& m) { Function(m, "\r\nbegin\r\n\treturn 2;\r\nend;\r\n"); },
                     [](TObjs& m) { Function(m, "begin return 1; end;"); }))
      << ::testing::PrintToString(script_errors_) << ::testing::PrintToString(script_);
  EXPECT_EQ(Value("select replace(replace(prosrc, E'\\r', '<CR>'), E'\\n', '<LF>') from pg_proc "
                  "where proname = 'f'"),
            "<LF>begin<LF>\treturn 2;<LF>end;<LF>");
}

}  // namespace
}  // namespace qln::test

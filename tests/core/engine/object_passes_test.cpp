// An object left out of the comparison is never created, altered or dropped,
// whatever its kind and whichever side of a pair is left out.
#include "core/engine/object_passes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/engine/scripted_extract.h"
#include "core/model/kind_builders.h"

namespace qln::test {
namespace {

using enum TDatabaseType;

// One kind: makes an object of a name and a variant (the variant changes its text).
struct ExcludedKindCase {
  // Becomes the suffix of the test's name through the generator at the end of the suite, so it
  // must be unique there and hold only letters, digits or underscores, as GoogleTest demands.
  const char* Kind;
  TDatabaseType Db;
  // Adds the object to the given model and returns it by reference, so that the caller can set
  // CompExclude on it. Variants 0 and 1 must differ in something the comparison sees, or the
  // changed pair would prove nothing.
  std::function<TDbObj&(TObjs& m, std::string_view name, int variant)> Make;
};

// GoogleTest finds this by argument lookup and prints the kind in its messages; otherwise it would
// dump the struct's raw bytes.
void PrintTo(const ExcludedKindCase& c, std::ostream* os) {
  *os << c.Kind;
}

class ExcludedObjectsTest : public ::testing::TestWithParam<ExcludedKindCase> {};

TEST_P(ExcludedObjectsTest, AreNeverTouched) {
  const ExcludedKindCase& c = GetParam();
  // The script of two empty models: the dialect's header alone.
  TEngineRig empty(c.Db);
  // Neither side has a Fill here, so whatever is dumped comes with the dialect itself and is the
  // baseline for the runs below.
  empty.Engine.ExtractAndCompareDatabases();
  // Run 0 leaves nothing out, as a check that the three objects do make
  // statements; runs 1 and 2 leave them out, the changed pair on one side each.
  for (int run : {0, 1, 2}) {
    SCOPED_TRACE(run);
    TEngineRig rig(c.Db);
    rig.Master.Fill = [&](TObjs& m) {
      // new_one is in the master alone and would be created, gone is in the target alone and would
      // be dropped, changed is in both as variants 0 and 1. In run 1 the master's changed is left
      // out and the target's is not; run 2 turns that round.
      c.Make(m, "new_one", 0).CompExclude = run != 0;
      c.Make(m, "changed", 0).CompExclude = run == 1;
    };
    rig.Target.Fill = [&](TObjs& m) {
      c.Make(m, "changed", 1).CompExclude = run == 2;
      c.Make(m, "gone", 0).CompExclude = run != 0;
    };
    rig.Engine.ExtractAndCompareDatabases();
    // Whole dumps are compared, comments included, so a left-out object may not even leave a
    // section heading behind.
    if (run == 0)
      EXPECT_NE(rig.Dump(), empty.Dump());
    else
      EXPECT_EQ(rig.Dump(), empty.Dump());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ExcludedObjectsTest,
    ::testing::Values(ExcludedKindCase{"MSSQLRule", dbMSSQL,
                                       [](TObjs& m, std::string_view n, int v) -> TDbObj& {
                                         return AddRule(m, n, v == 0 ? "@v > 0" : "@v > 1");
                                       }},
                      ExcludedKindCase{"PostgreSQLRule", dbPostgreSQL,
                                       [](TObjs& m, std::string_view n, int v) -> TDbObj& {
                                         return AddPGRule(m, n, "public", "t",
                                                          v == 0 ? "new.id < 0" : "new.id < 1");
                                       }},
                      ExcludedKindCase{"Default", dbMSSQL,
                                       [](TObjs& m, std::string_view n, int v) -> TDbObj& {
                                         return AddDefault(m, n, v == 0 ? "0" : "1");
                                       }},
                      ExcludedKindCase{"Package", dbOracle,
                                       [](TObjs& m, std::string_view n, int v) -> TDbObj& {
                                         // The variants differ in the package header alone; the
                                         // body is the same in both.
                                         return AddPackage(m, n, v == 0 ? "AS END;" : "IS END;", "AS END;");
                                       }},
                      ExcludedKindCase{"Event", dbSybaseASA,
                                       [](TObjs& m, std::string_view n, int v) -> TDbObj& {
                                         return AddEvent(m, n, v == 0 ? 5 : 10);
                                       }},
                      ExcludedKindCase{"Operator", dbPostgreSQL,
                                       [](TObjs& m, std::string_view n, int v) -> TDbObj& {
                                         // A PostgreSQL operator's name is made of symbols, so the
                                         // three test names are mapped to three distinct
                                         // operators.
                                         TOprData& o = AddOperator(m,
                                                                   n == "new_one"   ? "<<<"
                                                                   : n == "changed" ? "==="
                                                                                    : ">>>",
                                                                   "integer", "integer", "int4lt");
                                         o.Hashes = v == 1;
                                         return o;
                                       }},
                      ExcludedKindCase{"OperatorClass", dbPostgreSQL,
                                       [](TObjs& m, std::string_view n, int v) -> TDbObj& {
                                         TOpcData& c = AddOperatorClass(m, n, "integer", "btree");
                                         c.AddFunction(1, "btint4cmp", {"integer", "integer"});
                                         // The default flag is all that tells the two variants
                                         // apart; type, method and function are equal.
                                         c.DefOpClass = v == 1;
                                         return c;
                                       }}),
    [](const ::testing::TestParamInfo<ExcludedKindCase>& info) { return std::string(info.param.Kind); });

}  // namespace
}  // namespace qln::test

// PostgreSQL operators and operator classes through whole comparisons.
#include "core/engine/operator_passes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/engine/scripted_extract.h"
#include "core/model/kind_builders.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;
using enum TDatabaseType;

// public.<<<(integer, integer) and the btree class c1 that uses it.
void OperatorAndClass(TObjs& m, bool hashes, bool with_class = true) {
  // HASHES is the only thing that can differ between two operators made here, so a true and a
  // false side give a changed pair of the same name and argument types.
  AddOperator(m, "<<<", "integer", "integer", "int4lt").Hashes = hashes;
  if (!with_class) return;
  TOpcData& c = AddOperatorClass(m, "c1", "integer", "btree");
  // Names the operator added above, which is what ties the class to it.
  c.AddOperator(1, "<<<", "integer", "integer");
  c.AddFunction(1, "btint4cmp", {"integer", "integer"});
}

// The full text expected for c1, shared by the test that creates it again and the one that creates
// it new.
constexpr const char* kClass =
    "CREATE OPERATOR CLASS public.c1 FOR TYPE integer USING btree AS\n"
    "OPERATOR 1 <<< (integer, integer),\n"
    "FUNCTION 1 btint4cmp(integer, integer)";

// The server refuses to drop an operator a class still names.
TEST(OperatorPassesTest, ClassUsingAChangedOperatorIsTakenApartAndCreatedAgain) {
  TEngineRig rig(dbPostgreSQL);
  // c1 is equal on both sides; it enters the script only because its operator changes.
  rig.Master.Fill = [](TObjs& m) { OperatorAndClass(m, true); };
  rig.Target.Fill = [](TObjs& m) { OperatorAndClass(m, false); };
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_THAT(rig.Errors, ElementsAre());
  EXPECT_THAT(
      rig.Statements(),
      ElementsAre("DROP OPERATOR CLASS public.c1 USING btree", "DROP OPERATOR public.<<<(integer, integer)",
                  "CREATE OPERATOR public.<<<(\nPROCEDURE = int4lt,\nLEFTARG = integer,\n"
                  "RIGHTARG = integer,\nHASHES)",
                  kClass));
}

TEST(OperatorPassesTest, ClassTheMasterLacksIsNotCreatedAgain) {
  TEngineRig rig(dbPostgreSQL);
  // The master has the operator but no c1, so the class goes before the old operator and the
  // script ends with the new CREATE OPERATOR.
  rig.Master.Fill = [](TObjs& m) { OperatorAndClass(m, true, false); };
  rig.Target.Fill = [](TObjs& m) { OperatorAndClass(m, false); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(
      rig.Statements(),
      ElementsAre("DROP OPERATOR CLASS public.c1 USING btree", "DROP OPERATOR public.<<<(integer, integer)",
                  "CREATE OPERATOR public.<<<(\nPROCEDURE = int4lt,\nLEFTARG = integer,\n"
                  "RIGHTARG = integer,\nHASHES)"));
}

TEST(OperatorPassesTest, NewOnesComeFirstOldOnesGoLastClassesBeforeOperators) {
  TEngineRig rig(dbPostgreSQL);
  rig.Master.Fill = [](TObjs& m) { OperatorAndClass(m, false); };
  rig.Target.Fill = [](TObjs& m) {
    // An empty left type makes a prefix operator, written as NONE in the argument list of its
    // drop.
    AddOperator(m, "~~~", "", "integer", "int4um");
    TOpcData& c = AddOperatorClass(m, "c_old", "integer", "hash");
    c.AddOperator(1, "~~~", "", "integer");
  };
  rig.Engine.ExtractAndCompareDatabases();
  // A class can be created only once its operator exists, and an operator can go only after the
  // class naming it. So creation runs operator then class, and the drops run class then operator.
  EXPECT_THAT(
      rig.Statements(),
      ElementsAre("CREATE OPERATOR public.<<<(\nPROCEDURE = int4lt,\nLEFTARG = integer,\nRIGHTARG = integer)",
                  kClass, "DROP OPERATOR CLASS public.c_old USING hash",
                  "DROP OPERATOR public.~~~(NONE, integer)"));
}

}  // namespace
}  // namespace qln::test

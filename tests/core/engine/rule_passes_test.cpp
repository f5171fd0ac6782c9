// Rules and bound defaults through whole comparisons.
#include "core/engine/rule_passes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/kind_builders.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;
using enum TDatabaseType;

// R is in both models with different bodies, so it takes the alter path; "a]b" is only in the
// master, so it takes the create path. The expected dump fixes the order: creations come before
// the drop and re-creation of R.
TEST(RulePassesTest, MSSQLRuleWhoseBodyChangedIsDroppedAndCreatedAgain) {
  TEngineRig rig(dbMSSQL);
  // Names keep their letter case, so the bracketed name shows as written.
  rig.Engine.MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
  rig.Master.Fill = [](TObjs& m) {
    AddRule(m, "R", "@v > 0", "dbo");
    // The name holds a closing bracket to exercise quoting: inside brackets it is doubled, so a]b
    // is written as [a]]b].
    AddRule(m, "a]b", "@v < 9", "dbo");
  };
  rig.Target.Fill = [](TObjs& m) { AddRule(m, "R", "@v >= 0", "dbo"); };
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_THAT(rig.Errors, ElementsAre());
  // The create pass runs early and again under coRule: one creation only.
  EXPECT_THAT(
      rig.Dump(),
      ElementsAre("stComment|/* Create Rule... */", "stStatement|CREATE RULE [a]]b] AS @v < 9", "stComment|",
                  "stComment|/* Alter Rule... */", "stStatement|/* Drop: R (TRulData) */|DROP RULE R",
                  "stStatement|CREATE RULE [R] AS @v > 0", "stComment|"));
}

// Each name covers one case: D_NEW is only in the master, D_CHG differs (2 against 3), D_OLD and
// R_OLD are only in the target, and R_KEEP is equal on both sides and must give no statement.
TEST(RulePassesTest, MSSQLDefaultsAreCreatedEarlyAndDroppedLate) {
  TEngineRig rig(dbMSSQL);
  rig.Master.Fill = [](TObjs& m) {
    AddDefault(m, "D_NEW", "1");
    AddDefault(m, "D_CHG", "2");
    AddRule(m, "R_KEEP", "@v > 0");
  };
  rig.Target.Fill = [](TObjs& m) {
    AddDefault(m, "D_CHG", "3");
    AddDefault(m, "D_OLD", "4");
    AddRule(m, "R_KEEP", "@v > 0");
    AddRule(m, "R_OLD", "@v > 1");
  };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(),
              ElementsAre("CREATE DEFAULT [D_NEW] AS 1", "/* Drop: D_CHG (TDefData) */\nDROP DEFAULT D_CHG",
                          "CREATE DEFAULT [D_CHG] AS 2", "/* Drop: D_OLD (TDefData) */\nDROP DEFAULT D_OLD",
                          "/* Drop: R_OLD (TRulData) */\nDROP RULE R_OLD"));
}

TEST(RulePassesTest, PostgreSQLRulesAreCreatedThenAlteredAndDroppedLate) {
  TEngineRig rig(dbPostgreSQL);
  rig.Master.Fill = [](TObjs& m) {
    // The mixed-case table name must come out quoted, while public and t stay bare.
    AddPGRule(m, "r_new", "public", "Orders", "new.id < 0");
    AddPGRule(m, "r_chg", "public", "t", "new.id < 10");
  };
  rig.Target.Fill = [](TObjs& m) {
    // Only the condition differs from the master's r_chg (0 against 10), which is enough for a
    // drop and a new creation.
    AddPGRule(m, "r_chg", "public", "t", "new.id < 0");
    AddPGRule(m, "r_old", "public", "t", "new.id < 0");
  };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(
      rig.Statements(),
      ElementsAre("CREATE RULE r_new AS ON INSERT TO public.\"Orders\" WHERE new.id < 0 DO INSTEAD NOTHING",
                  "DROP RULE IF EXISTS r_chg ON public.t",
                  "CREATE RULE r_chg AS ON INSERT TO public.t WHERE new.id < 10 DO INSTEAD NOTHING",
                  "DROP RULE IF EXISTS r_old ON public.t"));
  // Without coRule no rule is created; changes and drops still are.
  rig.Engine.SetCompareObjects(TCmpObjSetType::All().Exclude(TCmpObjType::coRule));
  // The same rig can run twice because each extraction clears its model before Fill builds it
  // again; the list expected below holds the second run's statements alone, without r_new.
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(),
              ElementsAre("DROP RULE IF EXISTS r_chg ON public.t",
                          "CREATE RULE r_chg AS ON INSERT TO public.t WHERE new.id < 10 DO INSTEAD NOTHING",
                          "DROP RULE IF EXISTS r_old ON public.t"));
}

}  // namespace
}  // namespace qln::test

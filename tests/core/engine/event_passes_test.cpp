// SQL Anywhere events through whole comparisons.
#include "core/engine/event_passes.h"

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

// The descriptions the passes ask for, by object name.
class TDescriptionRecorder : public TPlainSQLExec {
 public:
  TDescriptionRecorder() : TPlainSQLExec(dbSybaseASA) {}
  // Notes name and text and calls no base method, so no description statement joins the script and
  // the statement list checked below holds event DDL alone.
  TStatement* AddDescription(const TDbObj& dbObj) override {
    Described.push_back(dbObj.ObjName() + ": " + dbObj.Description);
    return nullptr;
  }
  std::vector<std::string> Described;
};

TEST(EventPassesTest, EventsAreCreatedReplacedAndDropped) {
  TEngineRig rig(dbSybaseASA);
  TDescriptionRecorder exec;
  rig.Engine.SetSQLExec(&exec);
  rig.Master.Fill = [](TObjs& m) {
    // E_CHG differs from the target only in its interval (10 against 30 minutes), E_DESC only in
    // its description, and E_SAME not at all, so the three show a replacement, a description alone
    // and silence.
    AddEvent(m, "E_NEW", 5).Description = "new";
    AddEvent(m, "E_CHG", 10).Description = "kept";
    AddEvent(m, "E_DESC", 15).Description = "changed";
    AddEvent(m, "E_SAME", 20);
  };
  rig.Target.Fill = [](TObjs& m) {
    AddEvent(m, "E_CHG", 30).Description = "kept";
    AddEvent(m, "E_DESC", 15).Description = "before";
    AddEvent(m, "E_SAME", 20);
    AddEvent(m, "E_OLD", 5);
  };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(TEngineRig::StatementsOf(exec),
              ElementsAre("CREATE EVENT E_NEW\n SCHEDULE EVERY 5 MINUTES\n ENABLE\nHANDLER\nBEGIN END",
                          "DROP EVENT E_CHG",
                          "CREATE EVENT E_CHG\n SCHEDULE EVERY 10 MINUTES\n ENABLE\nHANDLER\nBEGIN END",
                          "DROP EVENT E_OLD"));
  // A changed description is written; an event created anew gets its own back.
  EXPECT_THAT(exec.Described, ElementsAre("E_NEW: new", "E_CHG: kept", "E_DESC: changed"));

  // Without coDescription no description is asked for.
  exec.Described.clear();
  // The recorder only appends, so its list was emptied first. The models differ as before, and
  // just the descriptions have to fall silent.
  rig.Engine.SetCompareObjects(TCmpObjSetType::All().Exclude(TCmpObjType::coDescription));
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(exec.Described, ElementsAre());
  // exec is declared after rig and so destroyed before it; detaching it keeps the engine from
  // holding a pointer to a dead object.
  rig.Engine.SetSQLExec(nullptr);
}

}  // namespace
}  // namespace qln::test

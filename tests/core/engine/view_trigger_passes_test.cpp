// The view and trigger passes through whole comparisons of models built in code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/script/statement.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using enum TDatabaseType;
using Strings = std::vector<std::string>;

// The text of the n-th statement named `name` (0 first).
std::string TextOf(const TEngineRig& rig, const std::string& name, int n = 0) {
  for (int i = 0; i < rig.Exec.StatementsCount(); ++i) {
    const TStatement* st = rig.Exec.GetStatement(i);
    if (st->Typ != TStatType::stComment && st->ObjName == name && n-- == 0) return JoinLines(st->Text);
  }
  return "<none>";
}

// The body a trigger gets while it is emptied or stands in as a stub. It names no table or view,
// so nothing it used to read is held by it. The leading space and the line break are part of the
// expected text.
constexpr const char* kEmptyTrigger = " AS Declare variable I integer;\r\nBEGIN I = 0; END";

// V2 has the same text on both sides, yet it is dropped and created, because the V1 it reads
// changes from one column to two.
TEST(ViewPassesTest, AViewOnAChangedViewIsRecreatedAfterIt) {
  TEngineRig rig;
  auto fill = [](bool master) {
    return [master](TObjs& m) {
      TTblData& t = AddTable(m, "T", {"ID", "A"});
      TViwData& v1 = master ? AddView(m, "V1", "SELECT ID, A FROM T", {"ID", "A"})
                            : AddView(m, "V1", "SELECT ID FROM T", {"ID"});
      TViwData& v2 = AddView(m, "V2", "SELECT ID FROM V1", {"ID"});
      // The first argument is the user, the second what it uses. The link from V2 to V1 is what
      // puts the drop of V2 before that of V1.
      m.LinkDepend(&v1, &t);
      m.LinkDepend(&v2, &v1);
    };
  };
  rig.Master.Fill = fill(true);
  rig.Target.Fill = fill(false);
  rig.Engine.ExtractAndCompareDatabases();
  // The user goes with the changed view, and comes back once the views that
  // waited for routines and triggers are created.
  EXPECT_THAT(rig.Captions(), ElementsAre("V2: drop", "V1: drop", "V1: create", "V2: create"));
  // Index 1, since the first statement named V1 is its drop.
  EXPECT_EQ(TextOf(rig, "V1", 1), "CREATE VIEW V1(\r\nID,\r\nA)\r\n AS \r\nSELECT ID, A FROM T");
}

// V3 reads column A, which the target's V1 does not have yet. V1 must be replaced before V3 is
// created, or the server would reject V3.
TEST(ViewPassesTest, CreatingAViewThatUsesAChangedViewRebuildsThatOneFirst) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID", "A"});
    TViwData& v1 = AddView(m, "V1", "SELECT ID, A FROM T");
    m.LinkDepend(&AddView(m, "V3", "SELECT A FROM V1"), &v1);
  };
  rig.Target.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID", "A"});
    AddView(m, "V1", "SELECT ID FROM T");
  };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Captions(), ElementsAre("V1: drop", "V1: create", "V3: create"));
  // These views were added without a column list, so the name is followed directly by AS.
  EXPECT_EQ(TextOf(rig, "V1", 1), "CREATE VIEW V1\r\n AS \r\nSELECT ID, A FROM T");
}

// The target has view V, which the trigger TR on table T reads; the master
// has neither the view nor that use.
void TriggerReadingAView(TObjs& m, bool target) {
  TTblData& t = AddTable(m, "T", {"ID"});
  TTrgData& trg = AddTrigger(m, "TR", "T", 1, target ? "AS BEGIN SELECT 1 FROM V; END" : "AS BEGIN END");
  trg.BefAft = TBefAftType::baFor;
  trg.InsUpdDel = {TInsUpdDelType::iudInsert};
  m.LinkDepend(&trg, &t);
  // The master ends here with T and an empty TR. What follows exists in the target only.
  if (!target) return;
  TViwData& v = AddView(m, "V", "SELECT ID FROM T");
  m.LinkDepend(&v, &t);
  m.LinkDepend(&trg, &v);
}

// InterBase alters TR to an empty body, drops V, then alters TR again to the master's text. ASE
// drops TR, drops V and creates TR.
TEST(ViewPassesTest, DroppingAViewEmptiesTheTriggerThatReadsItOrDropsItOnASE) {
  for (TDatabaseType db : {dbInterBase, dbSybaseASE}) {
    TEngineRig rig(db);
    rig.Master.Fill = [](TObjs& m) { TriggerReadingAView(m, false); };
    rig.Target.Fill = [](TObjs& m) { TriggerReadingAView(m, true); };
    rig.Engine.ExtractAndCompareDatabases();
    if (db == dbInterBase) {
      EXPECT_THAT(rig.Captions(), ElementsAre("TR: alter", "V: drop", "TR: alter")) << ToString(db);
      // The first statement for TR is the emptying one, the second, at index 1, brings the
      // master's body.
      EXPECT_EQ(TextOf(rig, "TR"), std::string("ALTER TRIGGER TR\r\n") + kEmptyTrigger);
      EXPECT_EQ(TextOf(rig, "TR", 1), "ALTER TRIGGER TR\r\nAS BEGIN END");
    } else {
      // The server has no empty trigger body: the trigger goes and comes back.
      EXPECT_THAT(rig.Captions(), ElementsAre("TR: drop", "V: drop", "TR: create")) << ToString(db);
    }
  }
}

// On ASE a trigger and a procedure that read a changed view go with it; the
// master has them unchanged, and they come back after the view.
TEST(ViewPassesTest, WhatGoesWithAChangedViewOnASEComesBack) {
  TEngineRig rig(dbSybaseASE);
  // The view's text is the only thing that differs between the two sides, so each drop and create
  // of TR and P is owed to the view alone.
  auto fill = [](const char* view_body) {
    return [view_body](TObjs& m) {
      TTblData& t = AddTable(m, "T", {"ID"});
      TViwData& v = AddView(m, "V", view_body);
      m.LinkDepend(&v, &t);
      TTrgData& trg = AddTrigger(m, "TR", "T", 0, "begin select 1 from V end");
      trg.BefAft = TBefAftType::baFor;
      trg.InsUpdDel = {TInsUpdDelType::iudInsert};
      m.LinkDepend(&trg, &v);
      m.LinkDepend(&AddProcedure(m, "P", "as select ID from V"), &v);
    };
  };
  rig.Master.Fill = fill("select ID from T where ID > 0");
  rig.Target.Fill = fill("select ID from T");
  rig.Engine.ExtractAndCompareDatabases();
  // The way back mirrors the way down: TR, P, V are dropped, then V, P, TR created, so V exists
  // before anything that reads it.
  EXPECT_THAT(rig.Captions(),
              ElementsAre("TR: drop", "P: drop", "V: drop", "V: create", "P: create", "TR: create"));
}

// The view is created first, then its trigger with an empty body, and the real body comes last,
// when the objects it writes to are in place.
TEST(TriggerPassesTest, ANewViewBringsItsInsteadOfTriggerAsAStubRestoredLater) {
  for (TDatabaseType db : {dbMSSQL, dbInterBase}) {
    TEngineRig rig(db);
    const char* body = db == dbMSSQL ? "insert into T (ID) select ID from inserted"
                                     : "AS BEGIN INSERT INTO T (ID) VALUES (NEW.ID); END";
    rig.Master.Fill = [body](TObjs& m) {
      AddTable(m, "T", {"ID"});
      AddView(m, "V", "SELECT ID FROM T");
      TTrgData& trg = AddTrigger(m, "V_II", "V", 1, body);
      trg.BefAft = TBefAftType::baInsteadOf;
      trg.InsUpdDel = {TInsUpdDelType::iudInsert};
    };
    rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
    rig.Engine.ExtractAndCompareDatabases();
    if (db == dbMSSQL) {
      // MS SQL writes every trigger change with its header: ALTER TRIGGER.
      EXPECT_THAT(rig.Captions(), ElementsAre("V: create", "V_II: create empty", "V_II: create"));
      // Index 0 is the stub. The caption of the second statement says create, but its text is an
      // ALTER, because the stub already exists.
      EXPECT_EQ(TextOf(rig, "V_II", 1),
                "ALTER TRIGGER V_II ON V\r\n INSTEAD OF INSERT\r\n AS\r\ninsert into T (ID) select ID from "
                "inserted");
    } else {
      EXPECT_THAT(rig.Captions(), ElementsAre("V: create", "V_II: create empty", "V_II: alter"));
      // InterBase is given the INSTEAD OF trigger with a BEFORE INSERT header.
      EXPECT_EQ(
          TextOf(rig, "V_II"),
          std::string("CREATE TRIGGER V_II FOR V\r\nACTIVE BEFORE INSERT POSITION 0 \r\n") + kEmptyTrigger);
    }
  }
}

// Only the Active flag differs. It is part of the header, INACTIVE in the new CREATE, and the
// change is made by a drop and a create instead of an ALTER.
TEST(TriggerPassesTest, AFirebirdTriggerSwitchedOffIsDroppedAndCreatedAgain) {
  TEngineRig rig;
  auto fill = [](bool active) {
    return [active](TObjs& m) {
      AddTable(m, "T", {"ID"});
      AddTrigger(m, "TR", "T", 1, "AS BEGIN END").Active = active;
    };
  };
  rig.Master.Fill = fill(false);
  rig.Target.Fill = fill(true);
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Captions(), ElementsAre("TR: drop", "TR: create"));
  EXPECT_EQ(TextOf(rig, "TR", 1),
            "CREATE TRIGGER TR FOR T\r\nINACTIVE BEFORE INSERT POSITION 0 \r\nAS BEGIN END");

  // A body change alone is an ALTER.
  TEngineRig body;
  body.Master.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID"});
    AddTrigger(m, "TR", "T", 1, "AS BEGIN NEW.ID = 2; END");
  };
  // The target is the same active trigger as before, so the body is the one thing that differs.
  body.Target.Fill = fill(true);
  body.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(body.Captions(), ElementsAre("TR: alter"));
}

// A PostgreSQL trigger only names its function: there is no body to empty.
TEST(TriggerPassesTest, TriggersOfAViewTheMasterLacksAreEmptiedAndDroppedFirst) {
  // InterBase takes three steps, PostgreSQL two, as there is no emptying. In both the trigger is
  // gone before its view.
  const struct {
    TDatabaseType Db;
    const char* Body;
    Strings Want;
  } cases[] = {
      {dbInterBase, "AS BEGIN END", {"V_BI: empty before drop", "V_BI: drop", "V: drop"}},
      {dbPostgreSQL, "EXECUTE FUNCTION f()", {"V_BI: drop", "V: drop"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Db));
    TEngineRig rig(c.Db);
    rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
    rig.Target.Fill = [&c](TObjs& m) {
      TTblData& t = AddTable(m, "T", {"ID"});
      m.LinkDepend(&AddView(m, "V", "SELECT ID FROM T"), &t);
      AddTrigger(m, "V_BI", "V", 1, c.Body);
    };
    rig.Engine.ExtractAndCompareDatabases();
    EXPECT_THAT(rig.Captions(), ::testing::ElementsAreArray(c.Want));
  }
}

// The flag works in both directions: the master's excluded objects are not created and the
// target's are not dropped.
TEST(TriggerPassesTest, ExcludedViewsAndTriggersAreNeverTouched) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID"});
    AddTrigger(m, "NEW_TR", "T", 1, "AS BEGIN END").CompExclude = true;
    AddView(m, "NEW_V", "SELECT ID FROM T").CompExclude = true;
  };
  rig.Target.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID"});
    AddTrigger(m, "OLD_TR", "T", 1, "AS BEGIN END").CompExclude = true;
    AddView(m, "OLD_V", "SELECT ID FROM T").CompExclude = true;
  };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Captions(), IsEmpty());
}

TEST(TriggerPassesTest, SQLAnywhereDescriptionOfANewTriggerIsALiteral) {
  TEngineRig rig(dbSybaseASA);
  rig.Master.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID"});
    TTrgData& trg = AddTrigger(m, "TR", "T", 0, "BEGIN END");
    trg.InsUpdDel = {TInsUpdDelType::iudInsert};
    // The description becomes a statement of its own under the name TR. It follows the CREATE,
    // hence index 1 below, and its apostrophe is doubled.
    trg.Description = "it's";
  };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_EQ(TextOf(rig, "TR", 1), "COMMENT ON TRIGGER TR IS 'it''s'");
}

}  // namespace
}  // namespace qln::test

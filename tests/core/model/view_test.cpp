// Views: their texts in each dialect, and what creating and dropping one does
// to the objects around it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/model/model_builder.h"
#include "core/model/view.h"
#include "core/script/statement.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using Steps = std::vector<std::string>;

TEST(ViwDataTest, TextsByDialect) {
  struct Case {
    const char* What;
    TDatabaseType Db;
    void (*SetUp)(TTestView&);
    std::string Want;
  };
  const Case cases[] = {
      {"two columns", dbInterBase,
       [](TTestView& v) {
         // Added fields form the list of column names after the view's name; with none, as in the
         // next case, the parentheses are left out too.
         v.AddField("A");
         v.AddField("B");
       },
       "CREATE VIEW V(\r\nA,\r\nB)\r\n AS \r\nSELECT A, B FROM T"},
      {"no column list", dbInterBase, [](TTestView&) {}, "CREATE VIEW V\r\n AS \r\nSELECT A, B FROM T"},
      {"MS SQL options", dbMSSQL,
       [](TTestView& v) {
         // Several options share one WITH and are separated by commas, and the lower-case schema
         // comes out as DBO.
         v.SetSchema("dbo");
         v.WithSchemaBinding = true;
         v.WithViewMetadata = true;
       },
       "CREATE VIEW DBO.V\r\n  WITH SCHEMABINDING, VIEW_METADATA\r\n AS \r\nSELECT A, B FROM T"},
      {"MS SQL encrypted", dbMSSQL, [](TTestView& v) { v.WithEncryption = true; },
       "CREATE VIEW V\r\n  WITH ENCRYPTION\r\n AS \r\nSELECT A, B FROM T"},
      {"MS SQL without a body keeps the source text", dbMSSQL,
       [](TTestView& v) {
         // With an empty Body, Def returns Text unchanged and builds no header from the name or
         // the options.
         v.Body.clear();
         v.Text = "create view V as select 1";
       },
       "create view V as select 1"},
      {"MySQL", dbMySQL,
       [](TTestView& v) {
         // Algorithm and security go between CREATE and VIEW; the expected text carries no
         // definer.
         v.Algorithm = "MERGE";
         v.SqlSecurity = "INVOKER";
         v.Definer = "root@localhost";
       },
       "CREATE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW V\r\n AS \r\nSELECT A, B FROM T"},
      {"Oracle object view", dbOracle,
       [](TTestView& v) {
         // The type takes the place of a column list, and the identifier columns follow in a
         // clause of their own.
         v.OfType = "T_EMP";
         v.ObjIdentFlds = {"ID"};
       },
       "CREATE OR REPLACE VIEW V OF T_EMP\r\n   WITH OBJECT IDENTIFIER(ID)\r\n   AS \r\nSELECT A, B FROM T"},
  };
  for (const Case& c : cases) {
    TModelBuilder m(c.Db);
    auto& v = m.View("V", "SELECT A, B FROM T");
    c.SetUp(v);
    EXPECT_EQ(v.Def(), c.Want) << c.What;
  }
  TModelBuilder m;
  auto& v = m.View("V");
  EXPECT_EQ(v.DropDef(), "DROP VIEW V");
  // Excluding the view from the comparison turns its drop text into an empty string.
  v.CompExclude = true;
  EXPECT_EQ(v.DropDef(), "");
}

TEST(ViwDataTest, ReCreateIsSharedWithTheCounterpart) {
  TComparePair p;
  auto& m = p.Master.View("V");
  auto& t = p.Target.View("V");
  p.Pair();
  // Set on the target and read on the master, then cleared the other way round, so neither side
  // may hold a value of its own.
  t.SetReCreate(true);
  EXPECT_TRUE(m.ReCreate());
  m.SetReCreate(false);
  EXPECT_FALSE(t.ReCreate());
}

TEST(ViwDataTest, CreatingAViewCreatesItsTriggersAsStubs) {
  TComparePair p;
  auto& v = p.Master.View("V");
  auto& trg = p.Master.Trigger("V_BI");
  trg.SetOwnName("V");
  trg.Typ = 1;
  // Owned by T, so creating the view must neither write it nor mark it as created.
  auto& other = p.Master.Trigger("T_BI");
  other.SetOwnName("T");
  p.Pair();
  v.CreateDependDef();
  EXPECT_EQ(p.Statements(), (Steps{"V: create", "V_BI: create empty"}));
  const TStatement* stub = p.StatementObjects()[1];
  EXPECT_EQ(stub->Typ, TStatType::stTrigger);
  EXPECT_EQ(JoinLines(stub->Text), trg.EmptyDef());
  // The trigger now counts as created, but only as a stub, and this flag records that its real
  // body is still to be written.
  EXPECT_TRUE(trg.RestoreBody());
  EXPECT_TRUE(trg.ObjCreated());
  EXPECT_FALSE(other.ObjCreated());
  EXPECT_EQ(trg.Body, "AS BEGIN NEW.ID = 1; END");  // the trigger alter pass writes it
}

TEST(ViwDataTest, AViewThatUsesAChangedViewRebuildsItFromTheMaster) {
  TComparePair p;
  auto& used = p.Master.View("V1", "SELECT ID, A FROM T");
  auto& user = p.Master.View("V2", "SELECT A FROM V1");
  p.Master.Uses(user, used);
  // The target's V1 lacks column A, which the master's V2 selects, so V2 cannot be created until
  // V1 is replaced.
  auto& old_used = p.Target.View("V1", "SELECT ID FROM T");
  auto& old_user = p.Target.View("V0", "SELECT ID FROM V1");  // another user of the old copy
  p.Target.Uses(old_user, old_used);
  p.Pair();
  p.Master.Objs().SetSourceDefinition();
  p.Target.Objs().SetSourceDefinition();

  user.CreateDependDef();
  // Drops run from the user to the used, so V0 goes before V1, and creation runs the other way. V0
  // is not created again, since the master has no such view.
  EXPECT_EQ(p.Statements(), (Steps{"V0: drop", "V1: drop", "V1: create", "V2: create"}));
  // The target's object must take over the new definition, or it would still describe the view
  // that was just replaced.
  EXPECT_EQ(old_used.CurrentDefinition(), used.CurrentDefinition());
}

TEST(ViwDataTest, DroppingAViewEmptiesItsUsersOrDropsThemOnASE) {
  for (TDatabaseType db : {dbInterBase, dbSybaseASE}) {
    TComparePair p(db);
    auto& v = p.Target.View("V");
    auto& trg = p.Target.Trigger("TR");  // on a table, reading the view
    trg.SetOwnName("T");
    auto& prc = p.Target.Procedure("P");
    // It has no Uses link to the view; the owner name is what ties the two together.
    auto& own = p.Target.Trigger("V_BI");  // the view's own
    own.SetOwnName("V");
    p.Target.Uses(trg, v);
    p.Target.Uses(prc, v);
    p.Pair();
    v.DropDependDef();
    if (db == dbInterBase) {
      // Objects that merely read the view survive with emptied bodies, the trigger by way of
      // ALTER. The view's own trigger cannot outlive it and is dropped just before it.
      EXPECT_EQ(p.Statements(), (Steps{"TR: alter", "P: empty body", "V_BI: drop", "V: drop"}));
      EXPECT_EQ(JoinLines(p.StatementObjects()[0]->Text),
                "ALTER TRIGGER TR\r\n AS Declare variable I integer;\r\nBEGIN I = 0; END");
    } else {
      // Here the two readers are dropped outright, in the same order in which they are emptied
      // elsewhere.
      EXPECT_EQ(p.Statements(), (Steps{"TR: drop", "P: drop", "V_BI: drop", "V: drop"}));
    }
  }
}

// A grant as the grant kind answers the walk.
class TGrantOnName : public TDbObj {
 public:
  TGrantOnName(TCustomObjs* objs, std::string_view on) : TDbObj(objs), On(on) {
    ObjType = TDbObject::dboGrant;
    // The name differs from that of the view, so a grant can be matched to it only through
    // GrantObjectName.
    SetObjName("G_" + On);
  }
  TModelList HomeList() const override { return TModelList::mlGnt; }
  std::string GrantObjectName() const override { return On; }
  std::string On;
};

TEST(ViwDataTest, MasterGrantsOnADroppedViewAreGivenAgain) {
  TComparePair p;
  p.Master.View("V");
  auto& v = p.Target.View("V");
  auto& on_v = p.Master.Add(std::make_unique<TGrantOnName>(&p.Master.Objs(), "V"));
  // The grants on W are the control: dropping V must leave them as they are.
  auto& on_w = p.Master.Add(std::make_unique<TGrantOnName>(&p.Master.Objs(), "W"));
  p.Target.Add(std::make_unique<TGrantOnName>(&p.Target.Objs(), "V"));
  p.Target.Add(std::make_unique<TGrantOnName>(&p.Target.Objs(), "W"));
  p.Pair();
  // Both sides hold the same grant, so after pairing it counts as created. Without this check, the
  // false value expected below could have been there from the start.
  ASSERT_TRUE(on_v.ObjCreated());
  // Dropping a view also removes the grants on it in the database, so the master's grant on V no
  // longer has a match there.
  v.DropDependDef();
  EXPECT_FALSE(on_v.ObjCreated());  // the grant pass gives it again
  EXPECT_TRUE(on_w.ObjCreated());
}

}  // namespace
}  // namespace qln::test

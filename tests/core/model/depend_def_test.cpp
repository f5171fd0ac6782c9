// The order of the update script: what an object uses comes first, what uses an
// object is taken apart first, and a cycle ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/model/db_object.h"
#include "core/model/model_builder.h"
#include "rtl/text.h"

namespace qln {
namespace {

using test::TComparePair;
using Script = std::vector<std::string>;
using enum TDatabaseType;

TEST(CreateDependDef, CreatesAUsedViewFirstAndOnlyOnce) {
  TComparePair p;
  auto& v1 = p.Master.View("V1");
  auto& v2 = p.Master.View("V2", "SELECT * FROM V1");
  p.Master.Uses(v2, v1);
  p.Pair();  // both missing in the target
  ASSERT_FALSE(v1.ObjCreated());

  v2.CreateDependDef();
  EXPECT_EQ(p.Statements(), (Script{"V1: create", "V2: create"}));
  EXPECT_EQ(JoinLines(p.StatementObjects()[1]->Text), "CREATE VIEW V2\r\n AS \r\nSELECT * FROM V1");
  EXPECT_TRUE(v1.ObjCreated());
  EXPECT_TRUE(v2.ObjCreated());

  const int written = p.Exec.StatementsCount();
  v1.CreateDependDef();
  v2.CreateDependDef();
  EXPECT_EQ(p.Exec.StatementsCount(), written);
}

TEST(CreateDependDef, AnObjectWithACounterpartWritesNothing) {
  TComparePair p;
  auto& v1 = p.Master.View("V1");
  auto& v2 = p.Master.View("V2");
  p.Master.Uses(v2, v1);
  p.Target.View("V1");
  p.Pair();
  EXPECT_TRUE(v1.ObjCreated());
  v2.CreateDependDef();
  EXPECT_EQ(p.Statements(), Script{"V2: create"});
}

TEST(CreateDependDef, DependencyCycleEnds) {
  // Views of a bad script that use each other: no valid order exists, but the
  // walk must end and write each object once.
  TComparePair p;
  auto& a = p.Master.View("A");
  auto& b = p.Master.View("B");
  auto& c = p.Master.View("C");
  p.Master.Uses(a, b);
  p.Master.Uses(b, c);
  p.Master.Uses(c, a);
  p.Pair();
  a.CreateDependDef();
  EXPECT_EQ(p.Statements(), (Script{"C: create", "B: create", "A: create"}));
  b.CreateDependDef();
  c.CreateDependDef();
  EXPECT_EQ(p.Statements().size(), 3u);
}

TEST(CreateDependDef, ProceduresCallingEachOtherEnd) {
  // Two routines calling each other (a valid database): on PostgreSQL a used
  // routine is created whole, so the walk goes round the cycle.
  TComparePair p(dbPostgreSQL);
  auto& p1 = p.Master.Procedure("p1");
  auto& p2 = p.Master.Procedure("p2");
  p.Master.Uses(p1, p2);
  p.Master.Uses(p2, p1);
  p.Pair();
  p1.CreateDependDef();
  EXPECT_EQ(p.Script(), (Script{"p2: create", "p1: create"}));
}

TEST(CreateDependDef, MissingCalledProcedureGetsAStubOnFirebirdAndIsCreatedWholeOnPostgres) {
  {
    TComparePair p(dbInterBase);
    auto& p1 = p.Master.Procedure("P1");
    auto& p2 = p.Master.Procedure("P2");
    p.Master.Uses(p1, p2);
    p.Pair();
    p1.CreateDependDef();
    EXPECT_EQ(p.Script(), (Script{"P2: create empty", "P1: create"}));
    EXPECT_EQ(p.Exec.GetStatement(0)->Typ, TStatType::stProcedure);
    EXPECT_EQ(JoinLines(p.Exec.GetStatement(0)->Text), "CREATE PROCEDURE P2 AS\r\n BEGIN EXIT; END");
    EXPECT_TRUE(p2.RestoreBody());  // the alter pass writes the real body later
    EXPECT_TRUE(p2.ObjCreated());
  }
  {
    TComparePair p(dbPostgreSQL);
    auto& p1 = p.Master.Procedure("p1");
    auto& p2 = p.Master.Procedure("p2");
    p.Master.Uses(p1, p2);
    p.Pair();
    p1.CreateDependDef();
    EXPECT_EQ(p.Script(), (Script{"p2: create", "p1: create"}));
    EXPECT_FALSE(p2.RestoreBody());
  }
}

TEST(CreateDependDef, ComputedColumnCreatesItsTableWithoutComputedColumns) {
  TComparePair p;
  auto& t = p.Master.Table("T", {"A"});
  auto& c = t.AddField("C", "A * 2");
  p.Master.Uses(c, t);  // the column reads its own table: that does not force the table
  auto& u = p.Master.Table("U", {"B"});
  p.Master.Uses(c, u);
  p.Pair();
  c.CreateDependDef();
  EXPECT_EQ(p.Script(), (Script{"U: create", "T (C): alter"}));
  EXPECT_EQ(p.Exec.GetStatement(0)->Text.front(), "CREATE TABLE U (B INTEGER)");
  EXPECT_EQ(p.Exec.GetStatement(1)->Text.front(), "ALTER TABLE T ADD C COMPUTED BY (A * 2)");
  EXPECT_FALSE(u.SkipComputedDef);  // restored after the creation
}

TEST(CreateDependDef, DescriptionsFollowWhenCompared) {
  TComparePair p;
  auto& proc = p.Master.Procedure("P");
  proc.Description = "does things";
  proc.AddParam("X").Description = "the input";
  proc.AddParam("Y");
  p.Pair();
  proc.CreateDependDef();
  // The procedure's and the described parameter's; Y has none to write.
  EXPECT_EQ(p.Script(), (Script{"P: create", "P: description", "X: description"}));
  p.Master.Objs().CompareObjects.Exclude(TCmpObjType::coDescription);
  p.Exec.Clear();
  p.Pair();
  proc.CreateDependDef();
  EXPECT_EQ(p.Script(), Script{"P: create"});
}

TEST(DropDependDef, UsersAreTakenApartFirst) {
  TComparePair p;
  auto& t = p.Target.Table("T", {"ID"});
  auto& v = p.Target.View("V", "SELECT ID FROM T");
  auto& w = p.Target.View("W", "SELECT ID FROM V");
  auto& trg = p.Target.Trigger("TRG");
  auto& prc = p.Target.Procedure("PRC");
  p.Target.Uses(v, t);
  p.Target.Uses(w, v);
  p.Target.Uses(trg, t);
  p.Target.Uses(prc, t);
  p.Pair();  // the master has none of them

  t.DropDependDef();
  EXPECT_EQ(p.Script(), (Script{"W: drop", "V: drop", "TRG: empty body", "PRC: empty body", "T: drop"}));
  EXPECT_FALSE(t.ObjCreated());
  EXPECT_FALSE(t.Flds[0]->ObjCreated());
  EXPECT_FALSE(v.ObjCreated());
  EXPECT_EQ(p.Exec.GetStatement(2)->Typ, TStatType::stTrigger);
  EXPECT_EQ(JoinLines(p.Exec.GetStatement(2)->Text),
            "ALTER TRIGGER TRG\r\n AS Declare variable I integer;\r\nBEGIN I = 0; END");
  EXPECT_EQ(p.Exec.GetStatement(4)->Text.back(), "DROP TABLE T");

  t.DropDependDef();  // dropped already
  EXPECT_EQ(p.Exec.StatementsCount(), 5);
}

TEST(DropDependDef, OnPostgresATriggerUsingTheObjectIsDropped) {
  TComparePair p(dbPostgreSQL);
  auto& prc = p.Target.Procedure("f");
  auto& trg = p.Target.Trigger("trg");
  p.Target.Uses(trg, prc);
  p.Pair();
  prc.DropDependDef();
  EXPECT_EQ(p.Script(), (Script{"trg: drop", "f: drop"}));
}

TEST(DropDependDef, TableTheMasterStillHasIsNotDropped) {
  TComparePair p;
  p.Master.Table("T");
  auto& t = p.Target.Table("T");
  p.Pair();
  t.DropDependDef();
  EXPECT_EQ(p.Exec.StatementsCount(), 0);
  EXPECT_TRUE(t.ObjCreated());
}

TEST(DropDependDef, TableTheMasterHasUnderASchemaOrPrefixIsNotDropped) {
  // A routine's table user is dropped with the routine unless the master still
  // has the table; the master files it under its pairing key, not its bare name.
  {
    TComparePair p(dbMSSQL);
    for (test::TModelBuilder* side : {&p.Master, &p.Target}) {
      auto t = std::make_unique<test::TTestTable>(&side->Objs(), "T");
      t->SetSchema("dbo");
      side->Add(std::move(t));
    }
    auto& t = *p.Target.Objs().GetTable("DBO.T");
    auto& prc = p.Target.Procedure("PRC");
    p.Target.Uses(t, prc);  // a computed column calls the routine
    p.Pair();
    prc.DropDependDef();
    EXPECT_EQ(p.Script(), Script{"PRC: drop"});
    EXPECT_TRUE(t.ObjCreated());
  }
  {
    TComparePair p;
    p.Master.Holder.db_prefix = "DEV_";
    p.Target.Holder.db_prefix = "PRD_";
    p.Master.Table("DEV_ORDERS");
    auto& t = p.Target.Table("PRD_ORDERS");
    p.Pair();
    t.DropDependDef();
    EXPECT_EQ(p.Exec.StatementsCount(), 0);
    EXPECT_TRUE(t.ObjCreated());
  }
}

TEST(DropDependDef, DependencyCycleEnds) {
  TComparePair p;
  auto& a = p.Target.View("A");
  auto& b = p.Target.View("B");
  p.Target.Uses(a, b);
  p.Target.Uses(b, a);
  p.Pair();
  a.DropDependDef();
  EXPECT_EQ(p.Script(), (Script{"B: drop", "A: drop"}));
}

TEST(DropDependDef, CreateAndDropCallingEachOtherEnd) {
  // A view dropped while its own creation is under way (a user of a view the
  // view itself uses): the walk stays bounded.
  TComparePair p;
  auto& v1 = p.Master.View("V1");
  auto& v2 = p.Master.View("V2");
  p.Master.Uses(v2, v1);
  p.Master.Uses(v1, v2);
  p.Pair();
  v1.CreateDependDef();
  v1.DropDependDef();
  v1.CreateDependDef();  // V2, dropped with V1, is what V1 uses: it comes first again
  EXPECT_EQ(p.Statements(),
            (Script{"V2: create", "V1: create", "V2: drop", "V1: drop", "V2: create", "V1: create"}));
}

}  // namespace
}  // namespace qln

namespace qln {
namespace {

using test::TComparePair;
using test::TTestField;
using Script = std::vector<std::string>;
using enum TDatabaseType;

TEST(CreateDependDef, TriggerOnAMissingViewCreatesTheViewAndKeepsTheLink) {
  TComparePair p;
  auto& v = p.Master.View("V");
  auto& trg = p.Master.Trigger("TRG");
  TDependObj* link = p.Master.Uses(trg, v);
  p.Pair();
  trg.CreateDependDef();
  EXPECT_EQ(p.Statements(), (Script{"V: create", "TRG: create"}));
  EXPECT_TRUE(link->Active);  // the drop side still needs it
  EXPECT_EQ(trg.CreateBody, trg.Body);
  EXPECT_EQ(p.StatementObjects()[1]->Typ, TStatType::stTrigger);
}

TEST(CreateDependDef, CalledProcedureTheTargetHasIsNotStubbed) {
  TComparePair p;
  auto& p1 = p.Master.Procedure("P1");
  auto& p2 = p.Master.Procedure("P2");
  p.Master.Uses(p1, p2);
  p.Target.Procedure("P2");
  p.Pair();
  p2.SetObjCreated(false);  // as when the target's P2 was dropped earlier in the script
  p1.CreateDependDef();
  EXPECT_EQ(p.Script(), Script{"P1: create"});
}

TEST(CreateDependDef, MSSQLCreatesATableFunctionWholeAndStubsOthers) {
  TComparePair p(dbMSSQL);
  auto& p1 = p.Master.Procedure("P1");
  auto& f = p.Master.Procedure("F");
  auto& p3 = p.Master.Procedure("P3");
  f.ReturnsTable = true;
  p.Master.Uses(p1, f);
  p.Master.Uses(p1, p3);
  p.Pair();
  p1.CreateDependDef();
  EXPECT_EQ(p.Script(), (Script{"F: create", "P3: create empty", "P1: create"}));
}

TEST(CreateDependDef, PostgresSwitchesTheSchemaBeforeEachCreation) {
  TComparePair p(dbPostgreSQL);
  auto& v = p.Master.View("v");
  v.SetSchema("app");
  p.Pair();
  v.CreateDependDef();
  EXPECT_EQ(p.Exec.CurrentSchema(), "app");
}

TEST(DropDependDef, ProcedureUsedByAViewColumnDropsTheViewAndEmptiesItself) {
  TComparePair p;
  auto& prc = p.Target.Procedure("PRC");
  auto& v = p.Target.View("V");
  auto& col = v.AddField("C");
  p.Target.Uses(col, prc);
  p.Pair();
  prc.DropDependDef();
  EXPECT_EQ(p.Script(), (Script{"V: drop", "PRC: drop"}));
  EXPECT_TRUE(prc.HasEmptyBody());
}

TEST(DropDependDef, ComputedColumnReadingAViewIsDroppedFirst) {
  TComparePair p;
  auto& v = p.Target.View("V");
  auto& t = p.Target.Table("T", {"ID"});
  auto& c = t.AddField("C", "(SELECT COUNT(*) FROM V)");
  p.Target.Uses(c, v);
  p.Pair();
  v.DropDependDef();
  EXPECT_EQ(p.Script(), (Script{"T (C): alter", "V: drop"}));
  EXPECT_EQ(p.Exec.GetStatement(0)->Text.back(), "ALTER TABLE T DROP C");
  EXPECT_EQ(p.Exec.GetStatement(0)->OwnName, "T");
  EXPECT_TRUE(t.ObjCreated());
}

TEST(DropDependDef, ASEKeepsTheBodiesOfCallingProcedures) {
  TComparePair p(dbSybaseASE);
  auto& prc = p.Target.Procedure("P");
  auto& caller = p.Target.Procedure("CALLER");
  p.Target.Uses(caller, prc);
  p.Pair();
  prc.DropDependDef();
  EXPECT_EQ(p.Script(), Script{"P: drop"});
  EXPECT_FALSE(caller.HasEmptyBody());
}

class TDependentGrant : public TDbObj {
 public:
  explicit TDependentGrant(TCustomObjs* objs) : TDbObj(objs) {
    ObjType = TDbObject::dboGrant;
    SetObjName("G");
  }
  TModelList HomeList() const override { return TModelList::mlGnt; }
};

TEST(DropDependDef, GrantsOnADroppedObjectAreGivenAgainLater) {
  TComparePair p;
  auto& t = p.Target.Table("T");
  auto& g = p.Target.Add(std::make_unique<TDependentGrant>(&p.Target.Objs()));
  p.Target.Uses(g, t);
  p.Pair();
  t.DropDependDef();
  EXPECT_EQ(p.Script(), Script{"T: drop"});
  EXPECT_FALSE(g.ObjCreated());  // the grant pass writes it again
}

TEST(DropDependDef, UsersAlreadyGoneNeedNothing) {
  TComparePair p;
  auto& t = p.Target.Table("T");
  auto& v = p.Target.View("V");
  TDependObj* link = p.Target.Uses(v, t);
  p.Pair();
  v.SetObjCreated(false);  // dropped earlier in the script
  t.DropDependDef();
  EXPECT_EQ(p.Script(), Script{"T: drop"});
  EXPECT_FALSE(t.UseIn()[0]->Active);
  EXPECT_TRUE(link->Active);  // the user's own side is untouched
}

}  // namespace
}  // namespace qln

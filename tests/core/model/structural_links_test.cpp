#include "core/model/structural_links.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/key_builder.h"
#include "core/model/model_builder.h"

namespace qln::test {
namespace {

using enum TConstraintType;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Strings = std::vector<std::string>;

// ORDERS(ID, CODE) keyed on ID and unique on CODE; ITEMS(ID, ORDER_ID,
// ORDER_CODE, DOUBLED computed from ORDER_ID) with foreign keys on both keys.
struct TOrderModel {
  explicit TOrderModel(TDatabaseType db = TDatabaseType::dbInterBase) : M(db) {
    TObjs& m = M.Objs();
    AddTable(m, "ORDERS", {"ID", "CODE"});
    TTblData& items = AddTable(m, "ITEMS", {"ID", "ORDER_ID", "ORDER_CODE"});
    TFldData& doubled = AddColumn(items, "DOUBLED");
    doubled.Body = "(ORDER_ID * 2)";
    doubled.MutableSourceColumns() = {"ORDER_ID", "NO_SUCH_COLUMN"};
    Pk = &AddConstraint(m, ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
    Uq = &AddConstraint(m, ctUnique, "UQ_ORDERS", "ORDERS", {"CODE"});
    FkId = &AddForeignKey(m, "FK_ITEMS_ID", "ITEMS", {"ORDER_ID"}, "ORDERS", {"ID"});
    FkCode = &AddForeignKey(m, "FK_ITEMS_CODE", "ITEMS", {"ORDER_CODE"}, "ORDERS", {"CODE"});
    FkBare = &AddForeignKey(m, "FK_ITEMS_BARE", "ITEMS", {"ORDER_ID"}, "ORDERS", {});
    Ix = &AddIndex(m, "IX_ITEMS", "ITEMS", {"ORDER_ID", "ORDER_CODE"});
    Doubled = &doubled;
  }
  int LinkCount() const {
    int n = 0;
    for (const TDbObj* obj :
         {static_cast<const TDbObj*>(Pk), static_cast<const TDbObj*>(Uq), static_cast<const TDbObj*>(FkId),
          static_cast<const TDbObj*>(FkCode), static_cast<const TDbObj*>(FkBare),
          static_cast<const TDbObj*>(Ix), static_cast<const TDbObj*>(Doubled)})
      n += static_cast<int>(obj->UseOf().size() + obj->UseIn().size());
    return n;
  }
  TModelBuilder M;
  TCtrData* Pk;
  TCtrData* Uq;
  TCtrData* FkId;
  TCtrData* FkCode;
  TCtrData* FkBare;
  TIdxData* Ix;
  TFldData* Doubled;
};

TEST(LinkStructureTest, KeysIndexesAndComputedColumnsUseWhatTheyName) {
  TOrderModel o;
  LinkStructure(o.M.Objs());
  EXPECT_THAT(UsedNames(*o.Ix), ElementsAre("ITEMS", "ITEMS.ORDER_ID", "ITEMS.ORDER_CODE"));
  EXPECT_THAT(UsedNames(*o.Pk), ElementsAre("ORDERS", "ORDERS.ID"));
  // A foreign key uses its table, the referenced one, and the key on exactly
  // the columns it references: that key is dropped only after it.
  EXPECT_THAT(UsedNames(*o.FkId), ElementsAre("ITEMS", "ITEMS.ORDER_ID", "ORDERS", "ORDERS.ID", "PK_ORDERS"));
  EXPECT_THAT(UsedNames(*o.FkCode),
              ElementsAre("ITEMS", "ITEMS.ORDER_CODE", "ORDERS", "ORDERS.CODE", "UQ_ORDERS"));
  // Naming no columns, it references the primary key.
  EXPECT_THAT(UsedNames(*o.FkBare), ElementsAre("ITEMS", "ITEMS.ORDER_ID", "ORDERS", "PK_ORDERS"));
  // The computed column reads the columns its parser recorded (a name the
  // table lacks links nothing).
  EXPECT_THAT(UsedNames(*o.Doubled), ElementsAre("ITEMS.ORDER_ID"));
  Strings users;
  for (const auto& link : o.Pk->UseIn()) users.push_back(link->Obj->ObjName());
  EXPECT_THAT(users, UnorderedElementsAre("FK_ITEMS_ID", "FK_ITEMS_BARE"));
}

// A reader or a parser may have linked some of these already; the step is run
// once per comparison, and a comparison may run twice on one reading.
TEST(LinkStructureTest, MakesNoLinkTwice) {
  TOrderModel o;
  TObjs& m = o.M.Objs();
  TDbObj* orders = m.GetTable("ORDERS");
  m.LinkDepend(o.Pk, orders);  // as the catalogue reader links a primary key
  m.LinkDepend(o.Pk, orders, "ID");
  LinkStructure(m);
  const int once = o.LinkCount();
  LinkStructure(m);
  EXPECT_EQ(o.LinkCount(), once);
  EXPECT_THAT(UsedNames(*o.Pk), ElementsAre("ORDERS", "ORDERS.ID"));
}

TEST(LinkStructureTest, FindsTablesUnderTheKeysTheirListUses) {
  // PostgreSQL files tables by schema and name.
  TModelBuilder pg(TDatabaseType::dbPostgreSQL);
  TTblData& t = AddTable(pg.Objs(), "orders", {"id"});
  t.SetSchema("sales");
  pg.Objs().Tbl.Rekey();
  TCtrData& pk = AddConstraint(pg.Objs(), ctPKey, "orders_pk", "orders", {"id"});
  pk.SetSchema("sales");
  TCtrData& other =
      AddConstraint(pg.Objs(), ctPKey, "stock_pk", "orders", {"id"});  // no schema: another table
  LinkStructure(pg.Objs());
  EXPECT_THAT(UsedNames(pk), ElementsAre("orders", "orders.id"));
  EXPECT_THAT(UsedNames(other), IsEmpty());
}

// A model is linked again only where it changed since it was linked: what
// decides how a key finds its table (the objects filed and their keys, the
// dialect) makes a linked model stale.
TEST(LinkStructureTest, AModelIsLinkedUntilWhatItsLinksFollowFromChanges) {
  struct TCase {
    const char* Name;
    std::function<void(TOrderModel&)> Change;
    bool StillLinked;
  };
  const TCase cases[] = {
      {"nothing", [](TOrderModel&) {}, true},
      {"links made", [](TOrderModel& o) { o.M.Objs().LinkDepend(o.Ix, o.Pk); }, true},
      {"an index filed", [](TOrderModel& o) { AddIndex(o.M.Objs(), "IX_CODE", "ORDERS", {"CODE"}); }, false},
      {"a key taken out",
       [](TOrderModel& o) { o.M.Objs().Ctr.Extract(static_cast<const TDbObj*>(o.Uq)); }, false},
      {"a table renamed and re-keyed",
       [](TOrderModel& o) {
         o.M.Objs().GetTable("ORDERS")->SetObjName("ORDERS_OLD");
         o.M.Objs().CompleteKeys();
       },
       false},
      {"another dialect", [](TOrderModel& o) { o.M.Objs().SetDatabaseType(TDatabaseType::dbPostgreSQL); }, false},
  };
  for (const TCase& c : cases) {
    TOrderModel o;
    EXPECT_FALSE(o.M.Objs().StructureLinked()) << c.Name;
    LinkStructure(o.M.Objs());
    EXPECT_TRUE(o.M.Objs().StructureLinked()) << c.Name;
    c.Change(o);
    EXPECT_EQ(o.M.Objs().StructureLinked(), c.StillLinked) << c.Name;
  }
}

}  // namespace
}  // namespace qln::test

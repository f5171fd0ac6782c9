#include "core/model/table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/field.h"
#include "core/model/model_builder.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;

// A key or an index of a table as MySQL writes it inline.
class TInlineStandIn : public TDbObj, public TMySQLInlineKey {
 public:
  // home decides both the list the object is filed in and whether it reports itself as an index or
  // a constraint, so the two cannot disagree.
  TInlineStandIn(TCustomObjs* objs, TModelList home, std::string_view name, std::string_view table,
                 TKind kind, std::string_view fields)
      : TDbObj(objs), home_(home), table_(table), kind_(kind), fields_(fields) {
    ObjType = home == TModelList::mlIdx ? TDbObject::dboIndex : TDbObject::dboConstraint;
    SetObjName(name);
  }
  std::string_view ClassName() const override { return "TInlineStandIn"; }
  TModelList HomeList() const override { return home_; }
  std::string TableNameOf() const override { return table_; }
  std::string DropDef() const override { return "DROP " + ObjName(); }
  // A kind of ikNone keeps the key out of CREATE TABLE; the foreign key in the MySQL test relies
  // on that.
  TKind InlineKind() const override { return kind_; }
  std::string InlineFieldsSeq() const override { return fields_; }
  std::string_view InlineIndexKind() const override { return IndexKind; }
  std::string InlineUsing() const override { return Using; }
  // While this and Using are empty the index is written as a plain KEY. With UNIQUE and BTREE set,
  // as on ix2, it becomes UNIQUE KEY with USING BTREE after the name.
  std::string IndexKind;
  std::string Using;

 private:
  TModelList home_;
  std::string table_;
  TKind kind_;
  std::string fields_;
};

// The default column means that Flds[0] exists for the expected texts without each test naming
// one.
TTblData& Table(TModelBuilder& m, std::string_view name,
                std::initializer_list<std::string_view> cols = {"ID"}) {
  return AddTable(m.Objs(), name, cols);
}

TEST(TableTest, WritesCreateTablePerDialect) {
  struct Case {
    const char* Name;
    TDatabaseType Db;
    void (*SetUp)(TTblData&);
    // A function rather than a string, because the expected text needs the column's Def() and the
    // table is built later, inside the loop.
    std::string (*Expected)(const TTblData&);
  };
  const Case cases[] = {
      {"InterBase external file", TDatabaseType::dbInterBase,
       [](TTblData& t) { t.ExternalFile = "/data/o'hara.txt"; },
       [](const TTblData& t) {
         // The quote in the path is doubled inside the SQL literal, so o'hara becomes o''hara, and
         // the file clause stands before the column list.
         return "CREATE TABLE T\r\nEXTERNAL FILE '/data/o''hara.txt'\r\n(" + t.Flds[0]->Def() + ")";
       }},
      {"Oracle global temporary", TDatabaseType::dbOracle,
       [](TTblData& t) {
         t.GlobalTemporary = true;
         t.TblOnCommit = TTblOnCommit::tocDelete;
       },
       [](const TTblData& t) {
         return "CREATE GLOBAL TEMPORARY TABLE T(" + t.Flds[0]->Def() + ")\r\n ON COMMIT DELETE ROWS";
       }},
      {"SQL Anywhere writes no ON COMMIT DELETE ROWS", TDatabaseType::dbSybaseASA,
       [](TTblData& t) {
         // The same two settings as in the Oracle case. The DBA prefix in the expected text
         // appears although this case sets no owner.
         t.GlobalTemporary = true;
         t.TblOnCommit = TTblOnCommit::tocDelete;
       },
       [](const TTblData& t) { return "CREATE GLOBAL TEMPORARY TABLE DBA.T(" + t.Flds[0]->Def() + ")"; }},
      {"Oracle physical options", TDatabaseType::dbOracle,
       [](TTblData& t) {
         t.TableSpace = "USERS";
         t.Compress = true;
         t.NoLogging = true;
         t.Storage = "(INITIAL 64K)";
         // Both partition strings bring their own parentheses, as Storage does; the table adds
         // just the keywords around them.
         t.Partition1 = "(ID)";
         t.Partition2 = "(PARTITION P1 VALUES LESS THAN (10))";
       },
       [](const TTblData& t) {
         return "CREATE TABLE T(" + t.Flds[0]->Def() +
                ")\r\nTABLESPACE USERS\r\nCOMPRESS\r\nNOLOGGING\r\nSTORAGE(INITIAL 64K)\r\n"
                "PARTITION BY RANGE (ID) (PARTITION P1 VALUES LESS THAN (10))";
       }},
      {"PostgreSQL with OIDs in a schema", TDatabaseType::dbPostgreSQL,
       [](TTblData& t) {
         t.SetSchema("sales");
         t.WithOids = true;
       },
       [](const TTblData& t) {
         return "CREATE TABLE " + t.QuoteIdent("sales") + "." + t.QuoteIdent("T") + "(" + t.Flds[0]->Def() +
                ") WITH OIDS";
       }},
      {"a table made from a query", TDatabaseType::dbOracle,
       [](TTblData& t) {
         // With the columns gone the text has no column list at all, so the expected text here
         // must not touch Flds[0].
         t.Flds.clear();
         t.AsSelect = "SELECT * FROM U";
       },
       [](const TTblData&) { return std::string("CREATE TABLE T\r\nAS SELECT * FROM U"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TModelBuilder m(c.Db);
    TTblData& t = Table(m, "T");
    c.SetUp(t);
    EXPECT_EQ(t.Def(), c.Expected(t));
    // For a table without inline keys, CreateDef gives the same text as Def; its side effect on
    // inline keys is checked in the MySQL test.
    EXPECT_EQ(t.CreateDef(), t.Def());
  }
}

TEST(TableTest, ComputedColumnsStayOutWhileSkipped) {
  TModelBuilder m;
  TTblData& t = Table(m, "T", {"ID", "C"});
  // A non-empty Body is what makes C a computed column, and SkipComputedDef then decides whether
  // Def lists it.
  t.Flds[1]->Body = "(ID * 2)";
  t.SkipComputedDef = true;
  // Leaving out the last column must not leave a separator behind the one before it.
  EXPECT_EQ(t.Def(), "CREATE TABLE T(" + t.Flds[0]->Def() + ")");
  t.SkipComputedDef = false;
  EXPECT_EQ(t.Def(), "CREATE TABLE T(" + t.Flds[0]->Def() + ",\r\n" + t.Flds[1]->Def() + ")");
  EXPECT_EQ(t.DropDef(), "DROP TABLE T");
  EXPECT_TRUE(t.HasComputedColumns());
  EXPECT_FALSE(t.HasIdentity());
}

TEST(TableTest, MySQLWritesItsKeysAndIndexesInline) {
  using TKind = TMySQLInlineKey::TKind;
  TModelBuilder m(TDatabaseType::dbMySQL);
  TTblData& t = Table(m, "t", {"id", "code"});
  auto& pk = m.Add(std::make_unique<TInlineStandIn>(&m.Objs(), TModelList::mlCtr, "pk_t", "t",
                                                    TKind::ikPrimaryKey, "`id`"));
  // Having no name, this key is written as a bare UNIQUE(`code`), without the CONSTRAINT part that
  // pk_t gets.
  auto& uq = m.Add(
      std::make_unique<TInlineStandIn>(&m.Objs(), TModelList::mlCtr, "", "t", TKind::ikUnique, "`code`"));
  auto& fk = m.Add(
      std::make_unique<TInlineStandIn>(&m.Objs(), TModelList::mlCtr, "fk_t", "t", TKind::ikNone, "`id`"));
  // This index belongs to table u, so it shows that t picks up nothing but its own.
  auto& other = m.Add(
      std::make_unique<TInlineStandIn>(&m.Objs(), TModelList::mlIdx, "ix_u", "u", TKind::ikIndex, "`id`"));
  auto& ix1 = m.Add(std::make_unique<TInlineStandIn>(&m.Objs(), TModelList::mlIdx, "ix_code", "t",
                                                     TKind::ikIndex, "`code`"));
  auto& ix2 = m.Add(
      std::make_unique<TInlineStandIn>(&m.Objs(), TModelList::mlIdx, "ix_id", "t", TKind::ikIndex, "`id`"));
  ix2.IndexKind = "UNIQUE";
  ix2.Using = "BTREE";
  t.MySQLOptions.Engine = "InnoDB";
  // The flags are cleared first, so that a true value later can only come from CreateDef.
  for (TDbObj* o : {static_cast<TDbObj*>(&pk), static_cast<TDbObj*>(&uq), static_cast<TDbObj*>(&fk),
                    static_cast<TDbObj*>(&other), static_cast<TDbObj*>(&ix1), static_cast<TDbObj*>(&ix2)})
    o->SetObjCreated(false);

  // Keys in the order of the model's constraint list (the unnamed key sorts
  // first), then the indexes.
  const std::string expected = "CREATE TABLE `t`(" + t.Flds[0]->Def() + ",\r\n" + t.Flds[1]->Def() +
                               ",\r\nUNIQUE(`code`),\r\nCONSTRAINT `pk_t` PRIMARY KEY(`id`),\r\n"
                               "KEY `ix_code` (`code`),\r\nUNIQUE KEY `ix_id` USING BTREE (`id`))" +
                               t.MySQLOptions.Def();
  EXPECT_EQ(t.Def(), expected);
  EXPECT_FALSE(pk.ObjCreated());  // rendering alone changes nothing
  // The same text as Def, but this call also marks each key and index it wrote as created.
  EXPECT_EQ(t.CreateDef(), expected);
  // Written inline: their own passes must not create them again.
  EXPECT_TRUE(pk.ObjCreated());
  EXPECT_TRUE(uq.ObjCreated());
  EXPECT_TRUE(ix1.ObjCreated());
  EXPECT_TRUE(ix2.ObjCreated());
  // Neither stood in the text: fk has no inline form and the other index is on table u. Had their
  // flags been raised, a later pass would take them as done.
  EXPECT_FALSE(fk.ObjCreated());
  EXPECT_FALSE(other.ObjCreated());
}

TEST(TableTest, ColumnNamesFoldCaseOnlyOnMSSQL) {
  TModelBuilder ib(TDatabaseType::dbInterBase);
  // A name that differs only in case is not found here, and the lookup answers null.
  EXPECT_EQ(Table(ib, "T", {"Id"}).FindFld("ID"), nullptr);
  TModelBuilder ms(TDatabaseType::dbMSSQL);
  TTblData& t = Table(ms, "T", {"Id"});
  EXPECT_EQ(t.FindFld("id"), t.Flds[0].get());
  EXPECT_EQ(t.FindField("ID"), t.Flds[0].get());
  // The column points back to the table that holds it.
  EXPECT_EQ(t.Flds[0]->OwnObj, &t);
}

TEST(TableTest, ThePositionFlagReachesTheCounterpart) {
  TComparePair p;
  TTblData& m = AddTable(p.Master.Objs(), "T", {"ID"});
  TTblData& t = AddTable(p.Target.Objs(), "T", {"ID"});
  p.Pair();
  // Pair() has joined the two tables named T, so a flag set on the target must be readable on the
  // master.
  t.SetUpdateFieldPosition(true);
  EXPECT_TRUE(m.UpdateFieldPosition());
  m.SetUpdateFieldPosition(false);
  EXPECT_FALSE(m.UpdateFieldPosition());
}

TEST(TableTest, CreatesWithoutComputedColumnsThenAddsThem) {
  TComparePair p;
  TTblData& t = AddTable(p.Master.Objs(), "T", {"ID"});
  TFldData& c = AddColumn(t, "C");
  c.Body = "(ID * 2)";
  p.Pair();
  t.SkipComputedDef = true;
  // The first pass writes the table without C and leaves C unmarked, which is how the second call
  // can tell that it is still to be added.
  t.CreateDependDef();
  t.SkipComputedDef = false;
  EXPECT_FALSE(c.ObjCreated());
  EXPECT_FALSE(t.UpdateFieldPosition());
  // The table already counts as created, so this call adds only the missing column instead of
  // writing CREATE TABLE again.
  t.CreateDependDef();
  EXPECT_TRUE(c.ObjCreated());
  EXPECT_TRUE(t.UpdateFieldPosition());  // the added column stands last
  // The three are CREATE TABLE, a comment and the added column. ASSERT stops the test here,
  // because the following lines index into the statements.
  ASSERT_EQ(p.Exec.StatementsCount(), 3);
  EXPECT_EQ(p.Exec.GetStatement(0)->Text,
            std::vector<std::string>{"CREATE TABLE T(" + t.Flds[0]->Def() + ")"});
  EXPECT_EQ(p.Exec.GetStatement(1)->Typ, TStatType::stComment);
  EXPECT_EQ(p.Exec.GetStatement(2)->ObjType, TDbObject::dboField);
  // Nothing is left to do.
  t.CreateDependDef();
  EXPECT_EQ(p.Exec.StatementsCount(), 3);
}

TEST(TableTest, DroppingATableTakesItsUsersApartFirst) {
  TComparePair p;
  TObjs& target = p.Target.Objs();
  TTblData& t = AddTable(target, "T", {"ID"});
  TFldData& c = AddColumn(t, "C");
  c.Body = "(ID * 2)";
  using TKind = TMySQLInlineKey::TKind;
  // No link is made here for the trigger; naming T as its owner is enough for the drop to find it.
  p.Target.Trigger("T_BI").SetOwnName("T");
  auto& ix_t = p.Target.Add(
      std::make_unique<TInlineStandIn>(&target, TModelList::mlIdx, "IX_T", "T", TKind::ikIndex, "ID"));
  // An index of table U with no link to T, which must therefore not appear among the dropped
  // names.
  p.Target.Add(
      std::make_unique<TInlineStandIn>(&target, TModelList::mlIdx, "IX_U", "U", TKind::ikIndex, "ID"));
  auto& fk = p.Target.Add(
      std::make_unique<TInlineStandIn>(&target, TModelList::mlCtr, "FK_X", "X", TKind::ikNone, ""));
  target.LinkDepend(&ix_t, &t);  // an index on T, linked as LinkStructure links one
  target.LinkDepend(&fk, &t);    // a key of another table references T
  // The link to itself must neither drop T a second time nor send the walk round in a circle.
  target.LinkDepend(&t, &t);   // a table that reads itself
  p.Pair();

  t.DropDependDef();
  std::vector<std::string> names;
  for (int i = 0; i < p.Exec.StatementsCount(); ++i) names.push_back(p.Exec.GetStatement(i)->ObjName);
  // Everything that depends on T goes before it, including the key that belongs to table X. The
  // computed column C gets no statement of its own, since it disappears with the table.
  EXPECT_THAT(names, ElementsAre("T_BI", "IX_T", "FK_X", "T"));
  EXPECT_FALSE(t.ObjCreated());
  // The columns are marked as gone together with their table, although no statement names them.
  EXPECT_FALSE(t.Flds[0]->ObjCreated());
}

TEST(TableTest, MarksTheViewsThatUseItForReCreation) {
  TModelBuilder m;
  TTblData& t = Table(m, "T");
  auto& user = m.View("V1");
  auto& other = m.View("V2");
  // Only V1 is linked to the table, so V2 shows that the flag follows the links and does not reach
  // every view in the model.
  m.Uses(user, t);
  t.SetViewsReCreateFlag();
  EXPECT_TRUE(user.ReCreate());
  EXPECT_FALSE(other.ReCreate());
}

TEST(TableTest, FreeingATableUnlinksItsColumns) {
  TModelBuilder m;
  TTestProc& proc = m.Procedure("P");
  {
    auto t = std::make_unique<TTblData>(&m.Objs());
    t->SetObjName("T");
    AddColumn(*t, "ID");
    // The list takes ownership here, so raw may be used only until the list is cleared.
    TTblData* raw = static_cast<TTblData*>(m.Objs().AddObj(std::move(t)));
    // The link names the column ID, not just the table, so freeing the table has to undo links
    // held through its columns too.
    ASSERT_NE(m.Uses(proc, *raw, "ID"), nullptr);
    EXPECT_EQ(proc.UseOf().size(), 1u);
    // The procedure outlives the table, so a link left in its UseOf would refer to a freed object.
    m.Objs().Tbl.Clear();
  }
  EXPECT_TRUE(proc.UseOf().empty());
}

}  // namespace
}  // namespace qln::test

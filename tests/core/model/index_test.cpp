/*
 * Pins how an index is written and keyed in each supported dialect, and how it appears within a
 * MySQL CREATE TABLE. A table of cases starts from one plain index, changes it and compares the
 * CREATE and DROP texts whole. Further tests cover the defaults, the key an index is filed under,
 * the steps written for a drop, and a table's text when its indexes change after the model was
 * linked.
 */
#include "core/model/index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "core/engine/scripted_extract.h"
#include "core/model/key_builder.h"
#include "core/model/model_builder.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;
using enum TDatabaseType;

// The views point at string literals, which live as long as the program, so the static table can
// hold them without copies.
struct IdxTextCase {
  std::string_view Label;
  TDatabaseType Db;
  std::function<void(TIdxData&)> Build;  // starts as index IX of table T on column A
  std::string_view Def;
  std::string_view Drop;
};

// Makes GoogleTest print a failing case by its label, as the struct has no output operator of its
// own.
void PrintTo(const IdxTextCase& c, std::ostream* os) {
  *os << c.Label;
}

class IdxTextTest : public ::testing::TestWithParam<IdxTextCase> {};

TEST_P(IdxTextTest, WritesCreateAndDrop) {
  const IdxTextCase& c = GetParam();
  TModelBuilder m(c.Db);
  // The index joins the model before Build changes it. Def() and DropDef() therefore have to work
  // from the fields as they are when called, not from anything fixed at the time of adding.
  TIdxData& idx = AddIndex(m.Objs(), "IX", "T", {"A"});
  c.Build(idx);
  EXPECT_EQ(idx.Def(), c.Def);
  EXPECT_EQ(idx.DropDef(), c.Drop);
}

// The DROP forms differ in what must qualify the name: MySQL writes ON and the table, ASE puts the
// table before the index, MSSQL and ASA put the schema or owner before both, and PostgreSQL uses
// the schema without the table. InterBase, Oracle and DB2 share a form that opens with a comment
// line naming the object.
const IdxTextCase kIdxTextCases[] = {
    {"IBPlain", dbInterBase, [](TIdxData&) {}, "CREATE INDEX IX ON T(A)",
     "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX"},
    {"IBUniqueDescending", dbInterBase,
     [](TIdxData& i) {
       i.Unique = true;
       i.Desc = true;
       i.Flds.Add("B");
     },
     "CREATE UNIQUE DESC INDEX IX ON T(A, B)", "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX"},
    {"IBComputedBy", dbInterBase,
     [](TIdxData& i) {
       // An expression index has no columns, so the starting column A is removed first. Body
       // follows COMPUTED BY directly and brings its own leading space.
       i.Flds.Clear();
       i.Body = " (UPPER(NAME))";
     },
     "CREATE INDEX IX ON T COMPUTED BY (UPPER(NAME))", "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX"},
    {"IBQuotesKeywords", dbInterBase,
     [](TIdxData& i) {
       i.TblName = "ORDER";
       i.Flds.Clear();
       i.Flds.Add("VALUE");
     },
     "CREATE INDEX IX ON \"ORDER\"(\"VALUE\")", "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX"},
    {"MSSQLClusteredWithOptions", dbMSSQL,
     [](TIdxData& i) {
       i.SetSchema("dbo");
       i.Clustered = true;
       i.IncludeCols.Add("B");
       // The whole WITH clause is held as text and written as given, after the INCLUDE list and
       // before the file group.
       i.UsingIndex = "WITH (FILLFACTOR = 80)";
       i.FileGroup = "SECONDARY";
     },
     "CREATE CLUSTERED INDEX IX ON DBO.T(A)\r\n  INCLUDE (B)\r\n   WITH (FILLFACTOR = 80)\r\nON SECONDARY",
     "DROP INDEX DBO.T.IX"},
    {"MySQLPrefixLengthBeforeOrder", dbMySQL,
     [](TIdxData& i) {
       // Column A is removed because the columns here need more than a name. In AddIndexColumn(i,
       // "name", 2, 10) the 2 gives DESC and the 10 is the prefix length, written as `name`(10)
       // DESC. Order 1 writes no word, as for `id`.
       i.Flds.Clear();
       AddIndexColumn(i, "name", 2, 10);
       AddIndexColumn(i, "id", 1);
       i.IndexOptions.Using = "BTREE";
     },
     "CREATE INDEX IX USING BTREE ON T(`name`(10) DESC, `id`)", "DROP INDEX IX ON T"},
    {"MySQLFullText", dbMySQL, [](TIdxData& i) { i.FullText = true; }, "CREATE FULLTEXT INDEX IX ON T(A)",
     "DROP INDEX IX ON T"},
    {"PGSchema", dbPostgreSQL,
     [](TIdxData& i) {
       i.SetObjName("ix");
       i.TblName = "t";
       i.SetSchema("sales");
       i.Flds.Clear();
       i.Flds.Add("a");
       i.Unique = true;
     },
     "CREATE UNIQUE INDEX ix ON sales.t(a)", "DROP INDEX sales.ix"},
    {"PGWithoutSchema", dbPostgreSQL,
     [](TIdxData& i) {
       i.SetObjName("ix");
       i.TblName = "t";
       i.Flds.Clear();
       i.Flds.Add("a");
     },
     "CREATE INDEX ix ON t(a)", "DROP INDEX ix"},
    {"PGAccessMethod", dbPostgreSQL,
     [](TIdxData& i) {
       i.SetObjName("ix");
       i.TblName = "t";
       i.SetSchema("public");
       // In PostgreSQL the access method stands after the table, as in USING hash(a), while the
       // MySQL case has USING before ON.
       i.IndexType = "hash";
       i.Flds.Clear();
       i.Flds.Add("a");
     },
     "CREATE INDEX ix ON public.t USING hash(a)", "DROP INDEX public.ix"},
    {"OracleSchemaAndOptions", dbOracle,
     [](TIdxData& i) {
       i.SetSchema("SALES");
       i.Compress = true;
       i.NoLogging = true;
       i.TableSpace = "USERS";
     },
     "CREATE INDEX SALES.IX ON SALES.T(A)\r\nCOMPRESS\r\nNOLOGGING\r\nTABLESPACE USERS",
     "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX"},
    {"DB2ReverseScans", dbDB2, [](TIdxData& i) { i.AllowReverseScans = true; },
     "CREATE INDEX IX ON T(A)\r\n  ALLOW REVERSE SCANS", "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX"},
    {"ASEDrop", dbSybaseASE, [](TIdxData&) {}, "CREATE INDEX IX ON T(A)", "DROP INDEX T.IX"},
    {"ASAOwner", dbSybaseASA, [](TIdxData& i) { i.SetOwnUser("sales"); }, "CREATE INDEX IX ON sales.T(A)",
     "DROP INDEX sales.T.IX"},
};

// The label becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Dialects, IdxTextTest, ::testing::ValuesIn(kIdxTextCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(IdxDataTest, StartsActiveAsAnIndex) {
  // No model is passed, so the defaults must come from the constructor alone.
  TIdxData idx(nullptr);
  EXPECT_TRUE(idx.Active);
  EXPECT_EQ(idx.ObjType, TDbObject::dboIndex);
  EXPECT_EQ(idx.HomeList(), TModelList::mlIdx);
}

TEST(IdxDataTest, ClearFldsEmptiesBothColumnLists) {
  TModelBuilder m(dbMSSQL);
  TIdxData& idx = AddIndex(m.Objs(), "IX", "T", {"A"});
  // Key columns and included columns are two separate lists. A and B go to the first and C to the
  // second, so clearing just one of them would fail here.
  AddIndexColumn(idx, "B", 2);
  idx.IncludeCols.Add("C");
  idx.ClearFlds();
  EXPECT_TRUE(idx.Flds.Empty());
  EXPECT_TRUE(idx.IncludeCols.Empty());
}

TEST(IdxKeyTest, KeysByDialect) {
  const struct {
    TDatabaseType Db;
    std::string_view Schema;
    std::string_view Key;
  } cases[] = {
      {dbMySQL, "", "T.IX"},         // index names are unique per table
      {dbMSSQL, "dbo", "DBO.T.IX"},  // schema.table.name
      {dbPostgreSQL, "", "T.IX"},   {dbInterBase, "", "IX"}, {dbOracle, "SALES", "SALES.IX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToString(c.Db));
    TModelBuilder m(c.Db);
    TIdxData& idx = AddIndex(m.Objs(), "IX", "T", {"A"});
    // The schema is set after the index was added, so ObjKeyDef() must build the key from the
    // current fields. The Oracle key has the schema but no table, and the InterBase key is the
    // bare name.
    idx.SetSchema(c.Schema);
    EXPECT_EQ(idx.ObjKeyDef(), c.Key);
  }
}

TEST(IdxDependTest, InterBaseReconnectsBeforeTheDrop) {
  TComparePair p(dbInterBase);
  AddIndex(p.Target.Objs(), "IX", "T", {"A"});
  p.Pair();
  // The lookup uses the dialect's key, which is the bare name in InterBase but t.ix for PostgreSQL
  // below. The PostgreSQL half shows that RECONNECT is not written for every dialect.
  p.Target.Objs().Idx.Find("IX")->DropDependDef();
  EXPECT_THAT(p.Script(), ElementsAre("RECONNECT", "IX: drop"));

  TComparePair pg(dbPostgreSQL);
  AddIndex(pg.Target.Objs(), "ix", "t", {"a"});
  pg.Pair();
  pg.Target.Objs().Idx.Find("t.ix")->DropDependDef();
  EXPECT_THAT(pg.Script(), ElementsAre("ix: drop"));
}

TEST(IdxDataTest, MySQLIndexesAreWrittenInsideCreateTable) {
  TModelBuilder m(dbMySQL);
  TTblData& t = AddTable(m.Objs(), "orders", {"id", "name"});
  // The index starts without columns because AddIndex takes only names, and this column also needs
  // its prefix length of 8.
  TIdxData& idx = AddIndex(m.Objs(), "ix_name", "orders", {});
  AddIndexColumn(idx, "name", 1, 8);
  idx.Unique = true;
  idx.IndexOptions.Using = "HASH";
  TIdxData& text = AddIndex(m.Objs(), "ix_text", "orders", {"name"});
  text.FullText = true;
  TIdxData& shape = AddIndex(m.Objs(), "ix_shape", "orders", {"id"});
  shape.Spatial = true;
  // The text is taken once all three indexes are complete, as they are written into the table's
  // own definition. Here USING stands between the index name and its columns.
  const std::string def = t.Def();
  EXPECT_NE(def.find("UNIQUE KEY `ix_name` USING HASH (`name`(8))"), std::string::npos) << def;
  // Written as a plain KEY they would be B-tree indexes of another kind.
  EXPECT_NE(def.find("FULLTEXT KEY `ix_text` (`name`)"), std::string::npos) << def;
  EXPECT_NE(def.find("SPATIAL KEY `ix_shape` (`id`)"), std::string::npos) << def;
}

// Once linked, the model files each table's keys and indexes; the table's
// CREATE TABLE must still see the model as it stands after a change since.
TEST(IdxDataTest, MySQLCreateTableWritesItsOwnKeysAndIndexesAsTheModelStands) {
  TModelBuilder m(dbMySQL);
  TTblData& orders = AddTable(m.Objs(), "orders", {"id", "name"});
  // A second table with the same column names shows that indexes are chosen by their table: its
  // index must not appear in the text of orders.
  AddTable(m.Objs(), "items", {"id", "name"});
  AddConstraint(m.Objs(), TConstraintType::ctPKey, "", "orders", {"id"});
  AddIndex(m.Objs(), "ix_orders_name", "orders", {"name"});
  AddIndex(m.Objs(), "ix_items_name", "items", {"name"});
  LinkStructure(m.Objs());
  std::string def = orders.Def();
  EXPECT_NE(def.find("PRIMARY KEY(`id`)"), std::string::npos) << def;
  EXPECT_NE(def.find("KEY `ix_orders_name`"), std::string::npos) << def;
  EXPECT_EQ(def.find("ix_items_name"), std::string::npos) << def;

  // This index is added after LinkStructure, so the lists filed by the link do not know it. The
  // table's text has to notice the change and still include it.
  AddIndex(m.Objs(), "ix_orders_both", "orders", {"id", "name"});  // not linked since
  def = orders.Def();
  EXPECT_NE(def.find("KEY `ix_orders_both`"), std::string::npos) << def;

  // Linking again files both indexes of orders, so the one removed next is certain to be in the
  // filed lists. The result of Extract is not kept, and the table's text must neither name the
  // index nor touch it.
  LinkStructure(m.Objs());
  m.Objs().Idx.Extract(m.Objs().Idx.Find("orders.ix_orders_name"));  // freed: a stale filing would read it
  def = orders.Def();
  EXPECT_EQ(def.find("ix_orders_name"), std::string::npos) << def;
  EXPECT_NE(def.find("KEY `ix_orders_both`"), std::string::npos) << def;
}

}  // namespace
}  // namespace qln::test

#include "core/model/db_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/exception.h"
#include "core/model/model_builder.h"
#include "core/model/objs.h"

namespace qln {
namespace {

using enum TDatabaseType;
using test::TModelBuilder;

// ---- Pairing key

struct KeyCase {
  TDatabaseType Db;
  std::string_view Prefix, Schema, Name;
  std::string_view Key;
};

TEST(ObjKeyDef, ByDialect) {
  const KeyCase cases[] = {
      {dbInterBase, "", "", "ORDERS", "ORDERS"},
      {dbInterBase, "ABC_", "", "ABC_ORDERS", "ORDERS"},      // pairs with another database's prefix
      {dbInterBase, "ABC_", "", "XYZ_ORDERS", "XYZ_ORDERS"},  // not beginning with it: whole name
      {dbInterBase, "ABC_", "", "abc_ORDERS", "abc_ORDERS"},  // the prefix is case-sensitive
      {dbMySQL, "ABC_", "", "ABC_T", "T"},
      {dbPostgreSQL, "", "public", "orders", "public.orders"},
      {dbPostgreSQL, "", "", "orders", "orders"},
      {dbMSSQL, "ABC_", "DBO", "ABC_T", "DBO.ABC_T"},  // no prefix stripping with a schema dialect
      {dbOracle, "", "SCOTT", "EMP", "SCOTT.EMP"},
      {dbSybaseASA, "", "", "T", "T"},
      {dbDB2, "", "DB2INST1", "T", "DB2INST1.T"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.Db)) + " " + std::string(c.Name));
    TModelBuilder m(c.Db);
    m.Holder.db_prefix = c.Prefix;
    auto& t = m.Table(c.Name);
    t.SetSchema(c.Schema);
    EXPECT_EQ(t.ObjKeyDef(), c.Key);
  }
}

// An index's key carries its table on MS SQL and PostgreSQL.
TEST(ObjKeyDef, IndexCarriesItsTableOnMSSQLAndPostgres) {
  for (TDatabaseType db : {dbMSSQL, dbPostgreSQL, dbInterBase}) {
    TModelBuilder m(db);
    m.Objs().MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
    test::TTestIndex idx(&m.Objs(), "IX1", "T");
    idx.SetSchema("dbo");
    EXPECT_EQ(idx.ObjKeyDef(), db == dbInterBase ? "IX1" : "dbo.T.IX1") << ToString(db);
  }
}

TEST(DbObjNames, MSSQLUpperCasesUnlessCaseSensitive) {
  TModelBuilder m(dbMSSQL);
  auto& t = m.Table("orders");
  t.SetSchema("dbo");
  EXPECT_EQ(t.ObjName(), "ORDERS");
  EXPECT_EQ(t.Schema(), "DBO");
  m.Objs().MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
  t.SetObjName("orders");
  EXPECT_EQ(t.ObjName(), "orders");

  TModelBuilder ib(dbInterBase);
  EXPECT_EQ(ib.Table("lower").ObjName(), "lower");
}

TEST(DbObjNames, ShortAndRefNamesSwapThePrefixes) {
  TModelBuilder master, target;
  master.Holder.db_prefix = "DEV_";
  target.Holder.db_prefix = "PRD_";
  master.Objs().SetLinkedObjs(&target.Objs());
  auto& t = master.Table("DEV_ORDERS");
  EXPECT_EQ(t.ShortObjName(), "ORDERS");
  EXPECT_EQ(t.RefObjName(), "PRD_ORDERS");
  EXPECT_EQ(t.Caption(), "ORDERS");
}

TEST(DbObjNames, FullNameQualifiesWhereTheDialectHasSchemas) {
  TModelBuilder pg(dbPostgreSQL);
  auto& t = pg.Table("orders");
  t.SetSchema("sales");
  EXPECT_EQ(t.ObjFullName(), "sales.orders");
  EXPECT_EQ(t.Caption(), "sales.orders");
  EXPECT_EQ(t.AddField("id").ObjFullName(), "id");  // columns are never qualified

  TModelBuilder asa(dbSybaseASA);
  auto& a = asa.Table("T");
  EXPECT_EQ(a.ObjFullName(), "DBA.T");
  a.SetOwnUser("U1");
  EXPECT_EQ(a.Caption(), "U1.T");
}

// ---- Texts

TEST(DropDef, ExceptionUsesTheBaseDropWithItsClassName) {
  TModelBuilder m(dbInterBase);
  auto& e = m.Exception("E1");
  EXPECT_EQ(e.DropDef(), "/* Drop: E1 (TExcData) */\r\nDROP EXCEPTION E1");
  EXPECT_EQ(e.ObjType, TDbObject::dboException);
}

TEST(DropDef, BaseStatementsByKind) {
  TModelBuilder m(dbInterBase);
  auto& t = m.Table("T", {"F"});
  EXPECT_EQ(t.Flds[0]->DropDef(), "/* Drop: F (TTestField) */\r\nALTER TABLE T DROP F");
  TDbObj plain(&m.Objs());
  plain.SetObjName("X");
  plain.ObjType = TDbObject::dboDomain;
  EXPECT_EQ(plain.DropDef(), "/* Drop: X (TDbObj) */\r\nDROP DOMAIN X");
  plain.ObjType = TDbObject::dboView;  // kinds with their own DROP: only the comment here
  EXPECT_EQ(plain.DropDef(), "/* Drop: X (TDbObj) */\r\n");
}

TEST(DbObjTexts, CommentsAndQuoting) {
  TModelBuilder asa(dbSybaseASA);
  auto& a = asa.Table("T");
  EXPECT_EQ(a.GenComment("x"), "% x");
  TModelBuilder ib(dbInterBase);
  auto& t = ib.Table("T");
  EXPECT_EQ(t.GenComment("Create Table..."), "/* Create Table... */");

  TModelBuilder ole(dbCustomOLEDB);
  auto& o = ole.Table("T");
  ole.Objs().IdentQuote = TIdentQuoteType::iqBrackQuote;
  EXPECT_EQ(o.QuoteIdent("a b"), "[a b]");
  ole.Objs().IdentQuote = TIdentQuoteType::iqNoneQuote;
  EXPECT_EQ(o.QuoteIdent("a b"), "a b");

  TDbObj free_standing(nullptr);
  EXPECT_EQ(free_standing.QuoteIdent("a b"), "a b");
  EXPECT_EQ(free_standing.DatabaseType(), dbAbstract);
  EXPECT_EQ(free_standing.CompareObjects().ToMask(), 0x7FFFFFu);
}

TEST(DbObjTexts, CreateDefSwitchesTheSchemaAndSkipsExcludedObjects) {
  TModelBuilder m(dbPostgreSQL);
  auto& v = m.View("v", "SELECT 1");
  v.SetSchema("app");
  EXPECT_EQ(v.CreateDef(), v.Def());
  EXPECT_EQ(m.Exec.CurrentSchema(), "app");
  v.CompExclude = true;
  EXPECT_EQ(v.CreateDef(), "");
}

TEST(DbObjTexts, PostgresViewComparesWordsNotLineLayout) {
  TModelBuilder m(dbPostgreSQL);
  auto& v = m.View("v", "SELECT a,\r\n       b\nFROM t");
  EXPECT_EQ(v.CompareDef(), "CREATE VIEW v AS SELECT a, b FROM t");
  TModelBuilder ib(dbInterBase);
  auto& w = ib.View("V", "SELECT a,\r\n b");
  EXPECT_EQ(w.CompareDef(), w.Def());
}

// ---- Counterparts and links outlive nothing

TEST(DbObjLifetime, ObjCreatedWritesTheCounterpart) {
  TModelBuilder a, b;
  auto& x = a.Table("X");
  auto& y = b.Table("X");
  x.SetRefObj(&y);
  y.SetRefObj(&x);
  x.SetObjCreated(false);
  EXPECT_FALSE(y.ObjCreated());
  y.SetObjCreated(true);
  EXPECT_TRUE(x.ObjCreated());
}

TEST(DbObjLifetime, FreeingAnObjectDetachesLinksAndCounterparts) {
  TModelBuilder m, other;
  auto& t = m.Table("T", {"ID"});
  auto& v = m.View("V");
  m.Uses(v, t);
  m.Uses(v, t, "ID");
  auto& counterpart = other.Table("T");
  counterpart.SetRefObj(&t);
  t.SetRefObj(&counterpart);
  ASSERT_EQ(v.UseOf().size(), 2u);

  std::unique_ptr<TDbObj> gone = m.Objs().Tbl.Extract(&t);
  gone.reset();  // with its column
  EXPECT_TRUE(v.UseOf().empty());
  EXPECT_EQ(counterpart.RefObj(), nullptr);
}

// An object's link lists are made with its first link; losing the last link
// leaves it able to take new ones, and its users list stays apart from the
// list of what it uses.
TEST(DbObjLifetime, AnObjectRelinksAfterLosingItsLastLink) {
  TModelBuilder m;
  auto& t = m.Table("T");
  auto& p = m.Procedure("P");
  EXPECT_TRUE(t.UseIn().empty());
  EXPECT_TRUE(t.UseOf().empty());

  auto& v1 = m.View("V1");
  m.Uses(v1, t);
  m.Objs().Viw.Extract(&v1).reset();
  EXPECT_TRUE(t.UseIn().empty());

  auto& v2 = m.View("V2");
  m.Uses(v2, t);
  m.Uses(t, p);
  ASSERT_EQ(t.UseIn().size(), 1u);
  EXPECT_EQ(t.UseIn()[0]->Obj, &v2);
  ASSERT_EQ(t.UseOf().size(), 1u);
  EXPECT_EQ(t.UseOf()[0]->Obj, &p);
  EXPECT_TRUE(p.UseOf().empty());
  ASSERT_EQ(p.UseIn().size(), 1u);
  EXPECT_EQ(p.UseIn()[0]->Obj, &t);
}

// The owner, the definitions and the path are kept in the record that holds
// the link lists: set before the first link or after the last one went, each
// keeps its own text.
TEST(DbObjLifetime, TextsKeptBesideTheLinksOutliveTheLinks) {
  TModelBuilder m;
  auto& t = m.Table("T");
  auto& v = m.View("V");
  EXPECT_EQ(t.OwnUser(), "");
  t.SetOwnUser("alice");
  v.SetCurrentDefinition("CREATE VIEW V AS SELECT 1 FROM T");
  m.Uses(v, t);
  v.SetSourceDefinition("CREATE VIEW V AS SELECT 1 FROM T;");
  t.SetSchemaPath("SYSIBM, APP");
  EXPECT_EQ(v.CurrentDefinition(), "CREATE VIEW V AS SELECT 1 FROM T");
  EXPECT_EQ(v.SourceDefinition(), "CREATE VIEW V AS SELECT 1 FROM T;");
  EXPECT_EQ(v.OwnUser(), "");
  m.Objs().Viw.Extract(&v).reset();  // T's only link goes with V
  EXPECT_TRUE(t.UseIn().empty());
  EXPECT_EQ(t.OwnUser(), "alice");
  EXPECT_EQ(t.SchemaPath(), "SYSIBM, APP");
  t.SetOwnUser("");
  EXPECT_EQ(t.OwnUser(), "");
  EXPECT_EQ(t.SchemaPath(), "SYSIBM, APP");
}

// Several objects may name one object as their counterpart (RefObj). Whichever
// goes first, none is left pointing at a freed object, and one that turned to
// another counterpart is no longer touched by the first.
TEST(DbObjLifetime, ManyReferrersAreForgottenInAnyOrder) {
  struct OrderCase {
    std::string_view Name;
    std::vector<int> Order;  // 0 is the counterpart, 1..3 the objects naming it
  };
  const OrderCase cases[] = {
      {"counterpart first", {0, 1, 2, 3}},
      {"counterpart last", {3, 2, 1, 0}},
      {"counterpart between", {2, 0, 3, 1}},
      {"down to one referrer, then the counterpart", {1, 3, 0, 2}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TModelBuilder m;
    std::vector<std::unique_ptr<TDbObj>> objs;
    for (int i = 0; i < 4; ++i) objs.push_back(std::make_unique<TDbObj>(&m.Objs()));
    TDbObj other(&m.Objs());  // the counterpart object 2 turns to
    for (int i = 1; i <= 3; ++i) objs[i]->SetRefObj(objs[0].get());
    objs[2]->SetRefObj(&other);
    objs[2]->SetRefObj(objs[0].get());  // and back: it is listed once

    for (int gone : c.Order) {
      objs[gone].reset();
      for (int i = 1; i <= 3; ++i)
        if (objs[i] != nullptr) {
          EXPECT_EQ(objs[i]->RefObj(), objs[0].get()) << "object " << i;
        }
    }
  }
}

TEST(DbObjLifetime, AReferrerThatTurnsToAnotherCounterpartIsLeftAlone) {
  TModelBuilder m;
  auto first = std::make_unique<TDbObj>(&m.Objs());
  TDbObj second(&m.Objs()), a(&m.Objs()), b(&m.Objs()), c(&m.Objs());
  for (TDbObj* r : {&a, &b, &c}) r->SetRefObj(first.get());
  b.SetRefObj(&second);
  c.SetRefObj(&second);
  first.reset();
  EXPECT_EQ(a.RefObj(), nullptr);
  EXPECT_EQ(b.RefObj(), &second);
  EXPECT_EQ(c.RefObj(), &second);
  b.SetRefObj(nullptr);
  EXPECT_EQ(c.RefObj(), &second);
}

TEST(DependObj, CaptionNamesTheObjectOrItsField) {
  TModelBuilder m;
  auto& t = m.Table("T");
  TDependObj link(&t);
  EXPECT_EQ(link.Caption(), "T");
  link.ObjField = "ID";
  EXPECT_EQ(link.Caption(), "T (field: ID)");
  t.SetObjName("RENAMED");  // a link names the object as it is named now
  EXPECT_EQ(link.Caption(), "RENAMED (field: ID)");
}

}  // namespace
}  // namespace qln

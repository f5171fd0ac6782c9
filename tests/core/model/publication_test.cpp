/*
 * Checks how a SQL Anywhere publication writes its articles, and that creating one first creates
 * the tables it depends on. The helpers file a publication in a model and add articles to it, and
 * each article names a table and perhaps some columns. The creation test needs a master and a
 * target that have been paired.
 */
#include "core/model/publication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/engine/scripted_extract.h"
#include "core/model/model_builder.h"

namespace qln::test {
namespace {

TPblData& Publication(TObjs& model, std::string_view name) {
  auto p = std::make_unique<TPblData>(&model);
  p->SetObjName(name);
  p->SetOwnUser("DBA");
  return static_cast<TPblData&>(*model.AddObj(std::move(p)));
}

// Without columns the article covers the table by name alone, and its text has no parentheses.
// AddArticle returns null for a key already held, so this helper needs a new table name each time.
TPblArtData& Article(TPblData& p, std::string_view table, std::initializer_list<std::string_view> cols = {}) {
  auto a = std::make_unique<TPblArtData>(&p);
  a->TblName = table;
  a->OwnUser = "DBA";
  for (auto c : cols) a->Flds.push_back({std::string(c), nullptr});
  return *p.AddArticle(table, std::move(a));
}

TEST(PublicationTest, WritesItsArticles) {
  TModelBuilder m(TDatabaseType::dbSybaseASA);
  TPblData& p = Publication(m.Objs(), "PUB");
  Article(p, "ORDERS", {"ID", "TOTAL"});
  Article(p, "CUSTOMERS");
  // Articles are kept by key in order, whatever order they came in.
  EXPECT_EQ(p.Def(),
            "CREATE PUBLICATION DBA.PUB (\r\n"
            "    TABLE DBA.CUSTOMERS, \r\n"
            "    TABLE DBA.ORDERS(ID, TOTAL)\r\n"
            ")");
  EXPECT_EQ(p.DropDef(), "DROP PUBLICATION DBA.PUB");
  // A second article under a key held already is refused.
  EXPECT_EQ(p.AddArticle("orders", std::make_unique<TPblArtData>(&p)), nullptr);
  EXPECT_EQ(p.Articles().size(), 2u);
}

TEST(PublicationTest, CreatingAPublicationCreatesTheTablesItNames) {
  TComparePair p(TDatabaseType::dbSybaseASA);
  TObjs& master = p.Master.Objs();
  TTblData& t = AddTable(master, "ORDERS", {"ID"});
  TPblData& pub = Publication(master, "PUB");
  Article(pub, "ORDERS");
  // CreateDependDef finds the table through this link; the name in the article is only text.
  master.LinkDepend(&pub, &t);
  p.Pair();
  pub.CreateDependDef();
  ASSERT_EQ(p.Exec.StatementsCount(), 3);
  // The table has to exist before the publication names it, so it comes first and the publication
  // last.
  EXPECT_EQ(p.Exec.GetStatement(0)->ObjName, "ORDERS");
  EXPECT_EQ(p.Exec.GetStatement(2)->ObjType, TDbObject::dboPublication);
  EXPECT_TRUE(t.ObjCreated());
  EXPECT_TRUE(pub.ObjCreated());
}

}  // namespace
}  // namespace qln::test

// The links the T-SQL parser adds once everything is read, and the child
// parser that reads statements held in strings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/bound_default.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/mssql/mssql_parse.h"

namespace qln::test {
namespace {

using Lines = std::vector<std::string>;

TEST(TSqlLinkTest, TriggersIndexedViewsAndBoundDefaults) {
  TMSParse p("CREATE TABLE s.t (a int, b int)\nGO\nCREATE DEFAULT d1 AS 0");
  auto trigger = std::make_unique<TTrgData>(&p.Model);
  trigger->SetObjName("TR");
  trigger->SetSchema("S");
  trigger->SetOwnName("T");
  TDbObj* tr = p.Model.AddObj(std::move(trigger));
  TDbObj* view = p.Model.AddObj([&] {
    auto v = std::make_unique<TViwData>(&p.Model);
    v->SetObjName("V");
    v->SetSchema("S");
    return v;
  }());
  auto index = std::make_unique<TIdxData>(&p.Model);
  index->SetObjName("IV");
  index->SetSchema("S");
  index->TblName = "V";
  TDbObj* iv = p.Model.AddObj(std::move(index));
  p.Column("S.T", "B")->SetDefValue("D1");  // bound by sp_bindefault, as the catalogue gives it
  p.Parser.Link_Depend();
  EXPECT_TRUE(Uses(*tr, p.Table("S.T")));
  EXPECT_TRUE(Uses(*iv, view));
  EXPECT_TRUE(Uses(*p.Column("S.T", "B"), p.Model.Def.Find("D1")));
  EXPECT_FALSE(Uses(*p.Column("S.T", "A"), p.Model.Def.Find("D1")));
}

// The child parser is the owner's business; a test reaches it as a member
// of the family would.
class TChildRig : public TMSSQLParser {
 public:
  using TMSSQLParser::ParseInChildParser;
  using TMSSQLParser::TMSSQLParser;
};

TEST(TSqlChildParserTest, ReadsIntoTheOwnersModelAndReportsIntoItsList) {
  TDBStructure holder;
  TScriptedExtract reader(TDatabaseType::dbMSSQL);
  reader.SetDBStructure(&holder);
  holder.Metadata()->SetDatabaseType(TDatabaseType::dbMSSQL);
  TChildRig parser(&reader);
  Lines events;
  parser.OnErrorMessage = [&](TObject*, const std::string& text) { events.push_back(text); };
  parser.SetScriptFileName("owner.sql");
  parser.ParseInChildParser("CREATE TABLE t2 (a int, b %)");
  EXPECT_NE(holder.Metadata()->GetTable("DBO.T2"), nullptr);
  ASSERT_EQ(parser.MsgManager().ErrCount(), 1);
  EXPECT_EQ(parser.MsgManager().Messages(0).Msg, "Unknown DataType: %");
  EXPECT_EQ(parser.MsgManager().Messages(0).FileName, "owner.sql");
  EXPECT_EQ(events.size(), 1u);

  // Without a reader there is no child: nothing is read.
  TMSParse bare;
  TChildRig alone(nullptr);
  alone.Objs = &bare.Model;
  alone.ParseInChildParser("CREATE TABLE t3 (a int)");
  EXPECT_EQ(bare.Model.Tbl.Count(), 0);
}

}  // namespace
}  // namespace qln::test

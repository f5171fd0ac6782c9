// Rules and bound defaults: their texts per dialect.
#include "core/model/rule.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/model/bound_default.h"
#include "core/model/model_builder.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using enum TInsUpdDelType;

// Sets only the name; the table, the event and the expression are left to each test. The model
// owns the rule after Add.
TRulData& Rule(TModelBuilder& m, std::string_view name) {
  auto r = std::make_unique<TRulData>(&m.Objs());
  r->SetObjName(name);
  return m.Add(std::move(r));
}

// An empty expression makes Def fall back on the statement in Text, which a test can set
// afterwards.
TDefData& Default(TModelBuilder& m, std::string_view name, std::string_view expr) {
  auto d = std::make_unique<TDefData>(&m.Objs());
  d->SetObjName(name);
  d->DefExpr = expr;
  return m.Add(std::move(d));
}

// Setup changes only what its row needs. The loop first gives every rule the same schema and
// table.
struct PGRuleCase {
  const char* Name;
  std::function<void(TRulData&)> Setup;
  std::string Def;
};

TEST(RuleTest, PostgreSQLRuleTexts) {
  const PGRuleCase cases[] = {
      {"instead nothing",
       [](TRulData& r) {
         // No event is set in this row, and the text says INSERT, which is therefore what a new
         // rule starts with.
         r.Cond = "new.id < 0";
         r.Action = "INSTEAD";
         r.Nothing = true;
       },
       "CREATE RULE r_ins AS ON INSERT TO public.t WHERE new.id < 0 DO INSTEAD NOTHING"},
      {"event without a word",
       [](TRulData& r) {
         r.Event = iudInsUpd;
         r.Nothing = true;
       },
       "CREATE RULE r_ins AS ON TO public.t DO NOTHING"},
      {"command",
       [](TRulData& r) {
         r.Event = iudUpdate;
         r.Action = "ALSO";
         // A command goes on a line of its own after the action word, while NOTHING stays on the
         // same line.
         r.RuleExpr = "NOTIFY t_changed";
       },
       "CREATE RULE r_ins AS ON UPDATE TO public.t DO ALSO\r\n NOTIFY t_changed"},
      // A table name the server keeps in mixed case must stay quoted.
      {"quoted table",
       [](TRulData& r) {
         r.TblName = "Orders";
         r.SchName = "Sales";
         r.Event = iudDelete;
         r.Nothing = true;
       },
       "CREATE RULE r_ins AS ON DELETE TO \"Sales\".\"Orders\" DO NOTHING"},
      {"no schema",
       [](TRulData& r) {
         r.SchName.clear();
         r.Event = iudSelect;
         r.Action = "INSTEAD";
         r.RuleExpr = "SELECT * FROM t2";
       },
       "CREATE RULE r_ins AS ON SELECT TO t DO INSTEAD\r\n SELECT * FROM t2"},
  };
  for (const PGRuleCase& c : cases) {
    // Adds the row's name to any failure in this pass of the loop.
    SCOPED_TRACE(c.Name);
    TModelBuilder m(dbPostgreSQL);
    TRulData& r = Rule(m, "r_ins");
    r.SetSchema("public");
    r.TblName = "t";
    r.SchName = "public";
    // Runs after the common values so that a row can replace them or, as the last one does, clear
    // the schema.
    c.Setup(r);
    EXPECT_EQ(r.Def(), c.Def);
  }
}

TEST(RuleTest, PostgreSQLDropNamesTheQuotedTable) {
  TModelBuilder m(dbPostgreSQL);
  TRulData& r = Rule(m, "R1");
  r.SetSchema("public");
  r.TblName = "Orders";
  r.SchName = "public";
  EXPECT_EQ(r.DropDef(), "DROP RULE IF EXISTS \"R1\" ON public.\"Orders\"");
  // Without the table's schema the rule's own is the table's.
  r.SchName.clear();
  EXPECT_EQ(r.DropDef(), "DROP RULE IF EXISTS \"R1\" ON public.\"Orders\"");
}

TEST(RuleTest, MSSQLRuleIsNamedInBracketsWithClosingBracketsDoubled) {
  TModelBuilder m(dbMSSQL);
  TRulData& r = Rule(m, "R");
  r.SetSchema("dbo");
  r.RuleExpr = "@v > 0";
  // The creation text puts the name in brackets even when it needs none, while the drop text
  // leaves a plain R bare. The schema dbo appears in neither.
  EXPECT_EQ(r.Def(), "CREATE RULE [R] AS @v > 0");
  EXPECT_EQ(r.DropDef(), "/* Drop: R (TRulData) */\r\nDROP RULE R");
  // The name is first put in upper case, A]B, then its bracket is doubled and the whole enclosed,
  // giving [A]]B]. The comment before the drop shows the name undoubled, as it is not an
  // identifier there.
  TRulData& odd = Rule(m, "a]b");
  odd.RuleExpr = "@v > 0";
  EXPECT_EQ(odd.Def(), "CREATE RULE [A]]B] AS @v > 0");  // names are upper-cased on MS SQL
  EXPECT_EQ(odd.DropDef(), "/* Drop: A]B (TRulData) */\r\nDROP RULE [A]]B]");
  // Without an expression the statement as read is written.
  TRulData& read = Rule(m, "R2");
  // The text comes back unchanged, in lower case and without added brackets, because nothing is
  // rebuilt from the name.
  read.Text = "create rule R2 as @v in (1, 2)";
  EXPECT_EQ(read.Def(), "create rule R2 as @v in (1, 2)");
}

TEST(RuleTest, OtherDialectsUseTheFullName) {
  TModelBuilder m(dbSybaseASE);
  TRulData& r = Rule(m, "R");
  r.RuleExpr = "@v > 0";
  EXPECT_EQ(r.Def(), "CREATE RULE R AS @v > 0");
}

TEST(RuleTest, DefaultTexts) {
  TModelBuilder ms(dbMSSQL);
  // Bound defaults follow the same bracket rules as rules do: d]1 becomes [D]]1].
  TDefData& d = Default(ms, "d]1", "0");
  EXPECT_EQ(d.Def(), "CREATE DEFAULT [D]]1] AS 0");
  EXPECT_EQ(d.DropDef(), "/* Drop: D]1 (TDefData) */\r\nDROP DEFAULT [D]]1]");
  TDefData& read = Default(ms, "D2", "");
  read.Text = "create default D2 as 1";
  EXPECT_EQ(read.Def(), "create default D2 as 1");

  TModelBuilder ase(dbSybaseASE);
  // The expression is copied as it stands, so a function call is not quoted like a name.
  EXPECT_EQ(Default(ase, "D", "getdate()").Def(), "CREATE DEFAULT D AS getdate()");
}

TEST(RuleTest, ExcludedRulesAndDefaultsWriteNoCreation) {
  TModelBuilder m(dbMSSQL);
  TRulData& r = Rule(m, "R");
  r.RuleExpr = "@v > 0";
  TDefData& d = Default(m, "D", "0");
  r.CompExclude = true;
  d.CompExclude = true;
  EXPECT_EQ(r.CreateDef(), "");
  EXPECT_EQ(d.CreateDef(), "");
  // The flag is read at each call, so clearing it brings the creation text back in full.
  r.CompExclude = false;
  d.CompExclude = false;
  EXPECT_EQ(r.CreateDef(), r.Def());
  EXPECT_EQ(d.CreateDef(), d.Def());
}

}  // namespace
}  // namespace qln::test

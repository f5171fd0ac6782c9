// What DROP and ALTER do to functions, triggers, rules, types, operators,
// operator classes and conversions already read, and what column and domain
// defaults use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/model/conversion.h"
#include "core/model/operator.h"
#include "core/model/operator_class.h"
#include "core/model/procedure.h"
#include "core/model/rule.h"
#include "core/model/trigger.h"
#include "parsers/pg/pg_parse.h"

namespace qln {
namespace {

using test::TPGParse;
using test::WarningTexts;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

std::vector<std::string> UsedKeys(const TDbObj* obj) {
  std::vector<std::string> out;
  for (const auto& d : obj->UseOf())
    if (std::find(out.begin(), out.end(), d->Obj->ObjKeyDef()) == out.end()) out.push_back(d->Obj->ObjKeyDef());
  return out;
}

// One object of each kind, and a second of some, as a script defines them.
constexpr const char* kObjects =
    "CREATE TABLE tab (a integer);\n"
    "CREATE TABLE other (a integer);\n"
    "CREATE FUNCTION f(integer) RETURNS integer AS 'select 1' LANGUAGE sql;\n"
    "CREATE FUNCTION f(text) RETURNS integer AS 'select 1' LANGUAGE sql;\n"
    "CREATE FUNCTION k(a integer, OUT b text) AS 'select 1' LANGUAGE sql;\n"
    "CREATE FUNCTION trg_fn() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;\n"
    "CREATE FUNCTION eq(integer, integer) RETURNS boolean AS 'select true' LANGUAGE sql;\n"
    "CREATE FUNCTION conv_fn(integer, integer, cstring, internal, integer) RETURNS void AS 'x' LANGUAGE C;\n"
    "CREATE TRIGGER tr BEFORE INSERT ON tab FOR EACH ROW EXECUTE FUNCTION trg_fn();\n"
    "CREATE TRIGGER tr_other BEFORE INSERT ON other FOR EACH ROW EXECUTE FUNCTION trg_fn();\n"
    "CREATE RULE r AS ON DELETE TO tab DO INSTEAD NOTHING;\n"
    "CREATE RULE r_other AS ON DELETE TO other DO INSTEAD NOTHING;\n"
    "CREATE TYPE pair AS (a integer, b text);\n"
    "CREATE DOMAIN d integer;\n"
    "CREATE OPERATOR === (LEFTARG = int4, RIGHTARG = int4, PROCEDURE = eq);\n"
    "CREATE OPERATOR !! (RIGHTARG = int4, PROCEDURE = eq);\n"
    "CREATE OPERATOR CLASS c FOR TYPE int4 USING btree AS OPERATOR 3 ===(int4, int4);\n"
    "CREATE CONVERSION cv FOR 'UTF8' TO 'LATIN1' FROM conv_fn;\n";

// DROP takes each kind out of the model by the name the statement gives,
// through the search path, and leaves what it does not name.
TEST(PGDropRoutineTest, DropRemovesEachKindByItsName) {
  struct TCase {
    const char* Drop;
    const TObjList TObjs::*List;
    std::vector<std::string> Left;  // the keys of that list afterwards
  };
  const TCase cases[] = {
      {"DROP FUNCTION IF EXISTS f(int4), missing(int)", &TObjs::Prc,
       {"public.conv_fn(integer, integer, cstring, internal, integer)", "public.eq(integer, integer)",
        "public.f(text)", "public.k(integer, text)", "public.trg_fn()"}},
      // A signature may repeat the names and modes; OUT arguments name nothing.
      {"DROP FUNCTION k(a integer, OUT b text), public.trg_fn RESTRICT", &TObjs::Prc,
       {"public.conv_fn(integer, integer, cstring, internal, integer)", "public.eq(integer, integer)",
        "public.f(integer)", "public.f(text)"}},
      {"DROP TRIGGER IF EXISTS tr ON public.tab", &TObjs::Trg, {"public.tr_other"}},
      {"DROP TRIGGER tr ON other", &TObjs::Trg, {"public.tr", "public.tr_other"}},  // not that table's
      {"DROP RULE r ON tab CASCADE", &TObjs::Rul, {"public.r_other"}},
      {"DROP TYPE pair", &TObjs::Dmn, {"public.d"}},
      {"DROP TYPE d", &TObjs::Dmn, {"public.d", "public.pair"}},  // a domain is no type
      {"DROP DOMAIN pair", &TObjs::Dmn, {"public.d", "public.pair"}},
      {"DROP OPERATOR IF EXISTS === (int4, int4), public.!! (NONE, integer)", &TObjs::Opr, {}},
      {"DROP OPERATOR === (int4, text)", &TObjs::Opr, {"public.!! (NONE, integer)", "public.=== (integer, integer)"}},
      {"DROP OPERATOR CLASS IF EXISTS c USING btree", &TObjs::Opc, {}},
      {"DROP OPERATOR CLASS c USING hash", &TObjs::Opc, {"c(btree)"}},
      {"DROP OPERATOR FAMILY IF EXISTS fam USING btree", &TObjs::Opc, {"c(btree)"}},
      {"DROP CONVERSION IF EXISTS cv", &TObjs::Cnv, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Drop);
    TPGParse p(std::string(kObjects) + c.Drop + ";\nCREATE TABLE after_drop (a integer);\n");
    EXPECT_THAT(p.ErrorTexts(), IsEmpty());
    EXPECT_THAT(WarningTexts(p), IsEmpty());
    EXPECT_EQ(p.Keys(p.Model.*c.List), c.Left);
    // The statement ended where it should: the next one was read.
    EXPECT_NE(p.Table("public.after_drop"), nullptr);
  }
}

TEST(PGDropRoutineTest, AFunctionNameWithoutArgumentsMustNameOneFunction) {
  TPGParse p(std::string(kObjects) + "DROP FUNCTION f;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_NE(p.Model.Prc.Find("public.f(integer)"), nullptr);
  EXPECT_NE(p.Model.Prc.Find("public.f(text)"), nullptr);
  EXPECT_THAT(WarningTexts(p),
              ElementsAre("19: DROP FUNCTION f without argument types names more than one function: none is dropped"));
}

// What goes with a dropped object: a table's triggers and rules always; with
// CASCADE what uses the object, while a column or domain keeps itself and
// loses only the default that used it.
TEST(PGDropRoutineTest, WhatGoesWithTheObject) {
  TPGParse table(std::string(kObjects) + "DROP TABLE tab;\n");
  EXPECT_EQ(table.Keys(table.Model.Trg), std::vector<std::string>{"public.tr_other"});
  EXPECT_EQ(table.Keys(table.Model.Rul), std::vector<std::string>{"public.r_other"});

  const std::string uses =
      "CREATE SEQUENCE s;\n"
      "CREATE TABLE uses (n integer DEFAULT nextval('s'), v integer DEFAULT eq(1, 2)::int, w integer DEFAULT 7);\n"
      "CREATE DOMAIN dd AS integer DEFAULT eq(1, 1)::int;\n";
  TPGParse restrict(std::string(kObjects) + uses + "DROP FUNCTION eq(integer, integer);\n");
  EXPECT_EQ(restrict.Model.Opr.Count(), 2);  // the server would refuse; the model takes the script's word
  EXPECT_EQ(restrict.Column("public.uses", "v")->FDefValue, "eq(1, 2)::integer");
  EXPECT_TRUE((*restrict.Model.Opr.begin())->UseOf().empty());  // its links went with it

  TPGParse cascade(std::string(kObjects) + uses + "DROP FUNCTION eq(integer, integer), trg_fn() CASCADE;\n");
  EXPECT_THAT(cascade.ErrorTexts(), IsEmpty());
  EXPECT_EQ(cascade.Model.Trg.Count(), 0);
  EXPECT_EQ(cascade.Model.Opr.Count(), 0);
  EXPECT_EQ(cascade.Model.Opc.Count(), 0);  // built on === in turn
  EXPECT_EQ(cascade.Keys(cascade.Model.Tbl), (std::vector<std::string>{"public.other", "public.tab", "public.uses"}));
  EXPECT_EQ(cascade.Column("public.uses", "v")->FDefValue, "");
  EXPECT_EQ(cascade.Column("public.uses", "n")->FDefValue, "nextval('public.s')");
  EXPECT_EQ(cascade.Domain("public.dd")->fData->FDefValue, "");

  TPGParse sequence(std::string(kObjects) + uses + "DROP SEQUENCE s CASCADE;\n");
  EXPECT_EQ(sequence.Column("public.uses", "n")->FDefValue, "");
  EXPECT_EQ(sequence.Column("public.uses", "w")->FDefValue, "7");
}

// Tables dropped by turns with other statements take what is theirs as the
// script stands when they go: a table made again under a dropped name with
// an index of a dropped index's name, a sequence whose owner changed, the
// foreign key of another table under CASCADE.
TEST(PGDropRoutineTest, TablesDroppedByTurnsTakeWhatIsTheirsAsTheScriptStandsThen) {
  const std::string made =
      std::string(kObjects) +
      "CREATE TABLE a (id integer PRIMARY KEY, v integer UNIQUE);\n"
      "CREATE INDEX a_v ON a (v);\n"
      "CREATE TABLE b (id integer PRIMARY KEY, a_id integer REFERENCES a);\n"
      "CREATE INDEX b_a ON b (a_id);\n"
      "CREATE SEQUENCE s OWNED BY a.v;\n"
      "CREATE TRIGGER ta BEFORE INSERT ON a FOR EACH ROW EXECUTE FUNCTION trg_fn();\n"
      "CREATE RULE ra AS ON DELETE TO a DO INSTEAD NOTHING;\n"
      "CREATE TABLE keep (x integer PRIMARY KEY);\n"
      "CREATE INDEX keep_x ON keep (x);\n"
      "DROP TABLE b;\n"
      "CREATE TABLE b (id integer PRIMARY KEY, a_id integer CONSTRAINT b_fk REFERENCES a);\n"
      "CREATE INDEX b_a ON b (a_id);\n"
      "ALTER SEQUENCE s OWNED BY b.id;\n"
      "DROP TABLE a CASCADE;\n";
  const auto names = &TPGParse::SortedNames;
  const auto key_tables = [](const TObjList& keys) {  // the keys are unnamed
    std::vector<std::string> out;
    for (const TDbObj* obj : keys) out.push_back(static_cast<const TCtrData*>(obj)->TblName());
    std::sort(out.begin(), out.end());
    return out;
  };
  TPGParse first(made);
  EXPECT_THAT(first.ErrorTexts(), IsEmpty());
  EXPECT_EQ(names(first.Model.Tbl), (std::vector<std::string>{"b", "keep", "other", "tab"}));
  EXPECT_EQ(key_tables(first.Model.Ctr), (std::vector<std::string>{"b", "keep"}));  // b_fk went
  EXPECT_EQ(names(first.Model.Idx), (std::vector<std::string>{"b_a", "keep_x"}));
  EXPECT_EQ(names(first.Model.Gnr), std::vector<std::string>{"s"});
  EXPECT_EQ(names(first.Model.Trg), (std::vector<std::string>{"tr", "tr_other"}));
  EXPECT_EQ(names(first.Model.Rul), (std::vector<std::string>{"r", "r_other"}));
  EXPECT_EQ(first.Model.Opc.Count(), 1);  // nothing of a table's leads to it

  TPGParse second(made + "DROP TABLE b;\nCREATE INDEX keep_x2 ON keep (x);\n");
  EXPECT_THAT(second.ErrorTexts(), IsEmpty());
  EXPECT_EQ(names(second.Model.Tbl), (std::vector<std::string>{"keep", "other", "tab"}));
  EXPECT_EQ(key_tables(second.Model.Ctr), std::vector<std::string>{"keep"});
  EXPECT_EQ(names(second.Model.Idx), (std::vector<std::string>{"keep_x", "keep_x2"}));
  EXPECT_THAT(names(second.Model.Gnr), IsEmpty());
}

// Functions and sequences dropped by turns with CASCADE take the defaults
// that call them as the script stands at each drop: what a statement between
// two drops made uses is found too, though the links found by name are made
// once for drops that follow one another.
TEST(PGDropRoutineTest, FunctionsDroppedByTurnsTakeTheDefaultsOfTheirTime) {
  const std::string made =
      "CREATE SEQUENCE s1;\n"
      "CREATE SEQUENCE s2;\n"
      "CREATE FUNCTION g() RETURNS integer AS 'select 1' LANGUAGE sql;\n"
      "CREATE FUNCTION h() RETURNS integer AS 'select 2' LANGUAGE sql;\n"
      "CREATE TABLE uses (a integer DEFAULT g(), b integer DEFAULT nextval('s1'), c integer DEFAULT 5);\n"
      "DROP FUNCTION g() CASCADE;\n"
      "ALTER TABLE uses ALTER COLUMN c SET DEFAULT h();\n"
      "CREATE TABLE later (d integer DEFAULT nextval('s2'), e integer DEFAULT h());\n"
      "DROP FUNCTION h() CASCADE;\n"
      "DROP SEQUENCE s1 CASCADE;\n"
      "COMMENT ON TABLE later IS 'between';\n"
      "DROP SEQUENCE s2 CASCADE;\n";
  TPGParse p(made);
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  for (const auto& [table, column] : {std::pair{"public.uses", "a"},
                                      {"public.uses", "b"},
                                      {"public.uses", "c"},
                                      {"public.later", "d"},
                                      {"public.later", "e"}}) {
    SCOPED_TRACE(std::string(table) + "." + column);
    ASSERT_NE(p.Column(table, column), nullptr);
    EXPECT_EQ(p.Column(table, column)->FDefValue, "");
  }
  EXPECT_EQ(p.Model.Prc.Count(), 0);
  EXPECT_EQ(p.Model.Gnr.Count(), 0);
}

// ---- ALTER TRIGGER / RULE / CONVERSION

TEST(PGAlterRoutineTest, RenamesAndOwnersReachTheModel) {
  TPGParse p(std::string(kObjects) +
             "ALTER TRIGGER tr ON tab RENAME TO tr_new;\n"
             "ALTER RULE r ON public.tab RENAME TO r_new;\n"
             "ALTER CONVERSION cv RENAME TO cv_new;\n"
             "ALTER CONVERSION cv_new OWNER TO bob;\n"
             "COMMENT ON TRIGGER tr_new ON tab IS 'renamed';\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_THAT(WarningTexts(p), IsEmpty());
  EXPECT_EQ(p.Keys(p.Model.Trg), (std::vector<std::string>{"public.tr_new", "public.tr_other"}));
  EXPECT_EQ(p.Keys(p.Model.Rul), (std::vector<std::string>{"public.r_new", "public.r_other"}));
  ASSERT_EQ(p.Keys(p.Model.Cnv), std::vector<std::string>{"public.cv_new"});
  EXPECT_EQ((*p.Model.Cnv.begin())->OwnUser(), "bob");
  const TDbObj* trg = p.Model.Trg.Find("public.tr_new");
  EXPECT_EQ(trg->Description, "renamed");
  EXPECT_THAT(UsedKeys(trg), ElementsAre("public.trg_fn()"));  // its links stay
}

TEST(PGAlterRoutineTest, WhatTheModelCannotFollowIsNamedAndLeftAsItWas) {
  TPGParse p(std::string(kObjects) +
             "ALTER TRIGGER tr ON tab RENAME TO tr_other;\n"
             "ALTER TRIGGER tr ON tab DEPENDS ON EXTENSION seg;\n"
             "ALTER CONVERSION cv SET SCHEMA app;\n"
             "ALTER TRIGGER missing ON tab RENAME TO m2;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Keys(p.Model.Trg), (std::vector<std::string>{"public.tr", "public.tr_other"}));
  EXPECT_EQ(p.Keys(p.Model.Cnv), std::vector<std::string>{"public.cv"});
  EXPECT_THAT(WarningTexts(p),
              ElementsAre("19: ALTER TRIGGER tr RENAME TO tr_other: another object has that name; the old name is kept",
                          "20: Not held in the model: DEPENDS ON EXTENSION seg of trigger tr",
                          "21: Not held in the model: SET SCHEMA app of conversion public.cv (the old schema is kept)"));
}

// A function renamed takes its calls in defaults and checks, its triggers and
// its operators along. The calls of a function that shares its name with
// another cannot tell the two apart: kept as written, and said.
TEST(PGAlterRoutineTest, ARenamedFunctionTakesWhatNamesItAlong) {
  TPGParse p(std::string(kObjects) +
             "CREATE FUNCTION one() RETURNS integer AS 'select 1' LANGUAGE sql;\n"
             "CREATE TABLE uses (a integer DEFAULT one() CHECK (one() > 0), b integer DEFAULT f(1));\n"
             "ALTER FUNCTION one() RENAME TO uno;\n"                  // 21
             "ALTER FUNCTION trg_fn RENAME TO trg_new;\n"
             "ALTER FUNCTION eq(integer, integer) RENAME TO same;\n"
             "ALTER FUNCTION f(text) RENAME TO f_text;\n"
             "ALTER FUNCTION f RENAME TO g;\n"                        // 25: f(integer) is the only f now
             "ALTER FUNCTION k(integer) RENAME TO g;\n"                  // 26: g(integer) is taken
             "ALTER FUNCTION same(integer, integer) RENAME TO uno;\n");  // 27: uno() takes no integers, so it may
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Column("public.uses", "a")->DefValue(), "public.uno()");
  EXPECT_EQ(p.Column("public.uses", "b")->DefValue(), "public.g(1)");  // the only f by then
  const auto checks = p.Constraints();
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0]->Body, "(public.uno() > 0)");
  EXPECT_EQ(p.Model.Trg.Find("public.tr")->Body, "EXECUTE FUNCTION public.trg_new()");
  for (const TDbObj* op : p.Model.Opr) EXPECT_EQ(static_cast<const TOprData*>(op)->Proc, "uno");
  EXPECT_THAT(p.SortedNames(p.Model.Prc), ElementsAre("conv_fn", "f_text", "g", "k", "trg_new", "uno", "uno"));
  EXPECT_THAT(WarningTexts(p),
              ElementsAre("24: ALTER FUNCTION public.f(text) RENAME TO f_text: another function is named f too; "
                          "what names f in public.uses is kept as written",
                          "26: ALTER FUNCTION public.k(integer, text) RENAME TO g: another object has that name; "
                          "the old name is kept"));
}

// A domain renamed retypes what it types, and the casts to it follow.
TEST(PGAlterRoutineTest, ARenamedDomainRetypesWhatItTypes) {
  TPGParse p(
      "CREATE DOMAIN amount AS integer CHECK (VALUE >= 0);\n"
      "CREATE DOMAIN small AS amount DEFAULT 1;\n"
      "CREATE TABLE t (a amount DEFAULT (0)::amount, b small);\n"
      "CREATE FUNCTION half(x amount) RETURNS amount AS 'select x' LANGUAGE sql;\n"
      "CREATE TABLE taken (id integer);\n"
      "ALTER DOMAIN amount RENAME TO quantity;\n"
      "ALTER TYPE small RENAME TO taken;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Domain("public.amount"), nullptr);
  ASSERT_NE(p.Domain("public.quantity"), nullptr);
  const TFldData* a = p.Column("public.t", "a");
  EXPECT_EQ(a->DomainName.str(), "public.quantity");
  EXPECT_EQ(a->DefValue(), "0::public.quantity");
  EXPECT_EQ(p.Domain("public.small")->fData->DomainName.str(), "public.quantity");
  ASSERT_EQ(p.Model.Prc.Count(), 1);
  EXPECT_EQ((*p.Model.Prc.begin())->ObjKeyDef(), "public.half(public.quantity)");
  EXPECT_THAT(WarningTexts(p), ElementsAre("7: ALTER TYPE public.small RENAME TO taken: another object has that "
                                           "name; the old name is kept"));
}

// ---- Defaults

// A default that calls a function or takes a sequence's next value uses them,
// whichever the script defines first (pg_dump writes sequences after tables).
TEST(PGDefaultUsesTest, ColumnsAndDomainsUseTheirDefaultsSequencesAndFunctions) {
  TPGParse p(
      "CREATE SCHEMA app;\n"
      "CREATE TABLE t (\n"
      "  a integer DEFAULT nextval('app.\"Seq\"'::regclass),\n"
      "  b text DEFAULT app.label(1) || pg_catalog.upper('x'),\n"
      "  c integer DEFAULT 0,\n"
      "  d timestamp DEFAULT now(),\n"
      "  e bigint DEFAULT pg_catalog.nextval('q'),\n"
      "  s serial\n"
      ");\n"
      "CREATE SEQUENCE app.\"Seq\";\n"
      "CREATE SEQUENCE q;\n"
      "CREATE FUNCTION app.label(integer) RETURNS text AS 'select 1' LANGUAGE sql;\n"
      "CREATE FUNCTION app.label(text) RETURNS text AS 'select 1' LANGUAGE sql;\n"
      "CREATE FUNCTION now() RETURNS text AS 'select 1' LANGUAGE sql;\n"
      "CREATE DOMAIN dm AS integer DEFAULT currval('q') NOT NULL;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_THAT(UsedKeys(p.Column("public.t", "a")), ElementsAre("app.Seq"));
  // Both functions of the name: the argument's type is not known.
  EXPECT_THAT(UsedKeys(p.Column("public.t", "b")), UnorderedElementsAre("app.label(integer)", "app.label(text)"));
  EXPECT_THAT(UsedKeys(p.Column("public.t", "c")), IsEmpty());
  // The default was kept as current_timestamp, which calls nothing.
  EXPECT_THAT(UsedKeys(p.Column("public.t", "d")), IsEmpty());
  EXPECT_THAT(UsedKeys(p.Column("public.t", "e")), ElementsAre("public.q"));
  EXPECT_THAT(UsedKeys(p.Column("public.t", "s")), IsEmpty());  // its own sequence is part of it
  EXPECT_THAT(UsedKeys(p.Domain("public.dm")), ElementsAre("public.q"));
}

}  // namespace
}  // namespace qln

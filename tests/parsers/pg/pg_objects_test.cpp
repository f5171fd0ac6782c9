// Indexes, sequences, views, domains, schemas and table options as PostgreSQL
// scripts write them; what DROP takes out; what a reader's masks refuse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/extract/custom_extract.h"
#include "core/extract/db_structure.h"
#include "parsers/pg/pg_parse.h"

namespace qln {
namespace {

using test::TPGParse;
using test::WarningTexts;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

TEST(PGIndexTest, AnIndexIsKeyedWithItsSchemaAndTable) {
  TPGParse p(
      "CREATE UNIQUE INDEX i ON s.t USING btree (a, b);\n"
      "CREATE INDEX j ON s.t USING hash (c);\n"
      "CREATE INDEX ON t (a DESC NULLS FIRST, b ASC);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Keys(p.Model.Idx), (std::vector<std::string>{"public.t.t_a_b_idx", "s.t.i", "s.t.j"}));
  const TIdxData* i = p.Index("s.t.i");
  EXPECT_TRUE(i->Unique);
  EXPECT_EQ(i->Schema(), "s");
  EXPECT_EQ(i->TblName, "t");
  EXPECT_EQ(i->IndexType, "");
  EXPECT_EQ(i->Flds.Names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p.Index("s.t.j")->IndexType, "hash");
  const TIdxData* unnamed = p.Index("public.t.t_a_b_idx");
  ASSERT_NE(unnamed->Flds[0].Fld, nullptr);
  EXPECT_EQ(unnamed->Flds[0].Fld->IndexSortType, 2);
  EXPECT_EQ(unnamed->Flds[1].Fld, nullptr);  // ascending, the default: the name alone
  EXPECT_EQ(unnamed->FieldsSeq(), "a DESC, b");
}

// ALTER INDEX ... RENAME TO and ALTER TABLE ... RENAME CONSTRAINT reach the
// model; the index of a key is the key's, which takes the name. A name
// another object holds is refused with a warning, the old one kept. What
// names the object afterwards finds it under its new name.
TEST(PGIndexTest, IndexesAndKeysTakeTheirNewNames) {
  const std::string made =
      "CREATE TABLE t (id integer PRIMARY KEY, a integer, b integer CONSTRAINT b_positive CHECK (b > 0),\n"
      "  c integer UNIQUE);\n"
      "CREATE TABLE u (t_id integer REFERENCES t);\n"
      "CREATE INDEX t_a ON t (a);\n"
      "CREATE INDEX t_b ON t (b);\n";
  const auto names = &TPGParse::SortedNames;
  TPGParse p(made +
             "ALTER INDEX t_a RENAME TO t_a_new;\n"
             "ALTER INDEX IF EXISTS t_pkey RENAME TO t_key;\n"
             "ALTER INDEX t_c_key RENAME TO t_c_unique;\n"
             "ALTER TABLE t RENAME CONSTRAINT b_positive TO b_above_zero;\n"
             "ALTER TABLE u RENAME CONSTRAINT u_t_id_fkey TO u_t;\n"
             "ALTER INDEX missing RENAME TO nothing;\n"
             "COMMENT ON INDEX t_a_new IS 'renamed';\n"
             "DROP INDEX t_b;\n"
             "ALTER INDEX t_a_new RENAME TO t_key;\n"
             "ALTER TABLE t RENAME CONSTRAINT b_above_zero TO t_c_unique;\n"
             "ALTER TABLE t RENAME CONSTRAINT t_key TO t_a_new;\n"
             "CREATE TABLE after_renames (x integer);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(names(p.Model.Idx), std::vector<std::string>{"t_a_new"});
  ASSERT_NE(p.Index("public.t.t_a_new"), nullptr);
  EXPECT_EQ(p.Index("public.t.t_a_new")->Description, "renamed");
  // A check's name is its table's alone; a key's is its schema's.
  EXPECT_EQ(names(p.Model.Ctr), (std::vector<std::string>{"b_above_zero", "t_c_unique", "t_key", "u_t"}));
  EXPECT_THAT(
      WarningTexts(p),
      ElementsAre(
          "14: ALTER INDEX t_a_new RENAME TO t_key: another object has that name; the old name is kept",
          "15: ALTER TABLE public.t RENAME CONSTRAINT b_above_zero TO t_c_unique: another object has "
          "that name; the old name is kept",
          "16: ALTER TABLE public.t RENAME CONSTRAINT t_key TO t_a_new: another object has that name; "
          "the old name is kept"));
  EXPECT_NE(p.Table("public.after_renames"), nullptr);
}

// ALTER TABLE ... RENAME TO and RENAME COLUMN reach the model as the server
// renames: what hangs on the table follows, a name the server chose stays
// the key's, a name taken is refused, and a view that reads other relations
// too keeps its query, warned.
TEST(PGIndexTest, TablesAndColumnsTakeTheirNewNames) {
  TPGParse p(
      "CREATE TABLE p (id integer PRIMARY KEY, code integer UNIQUE);\n"
      "CREATE SEQUENCE p_seq OWNED BY p.id;\n"
      "CREATE TABLE t (id integer PRIMARY KEY, a integer CHECK (a > 0), b integer GENERATED ALWAYS AS (a * "
      "2) "
      "STORED,\n  pid integer REFERENCES p (id));\n"
      "CREATE INDEX ON t (a);\n"
      "CREATE VIEW v AS SELECT a, b FROM t;\n"
      "CREATE VIEW v_join AS SELECT t.a FROM t JOIN p ON p.id = t.pid;\n"
      "ALTER TABLE t RENAME COLUMN a TO c;\n"
      "ALTER TABLE p RENAME TO parent;\n"
      "ALTER TABLE parent RENAME id TO pid2;\n"
      "ALTER TABLE t RENAME TO parent;\n"            // taken
      "ALTER TABLE t RENAME COLUMN c TO pid;\n"      // taken
      "ALTER TABLE t RENAME COLUMN missing TO x;\n"  // the server refuses it too
      "ALTER TABLE parent RENAME TO p2;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Table("public.p"), nullptr);
  ASSERT_NE(p.Table("public.p2"), nullptr);
  EXPECT_EQ(p.Table("public.p2")->Flds[0]->ObjName(), "pid2");
  EXPECT_EQ(p.Table("public.p2")->Flds[0]->OwnName, "p2");
  ASSERT_NE(p.Sequence("public.p_seq"), nullptr);
  EXPECT_EQ(p.Sequence("public.p_seq")->OwnedBy, "p2.pid2");
  ASSERT_NE(p.Column("public.t", "c"), nullptr);
  EXPECT_EQ(p.Column("public.t", "b")->GeneratedAs(), "c * 2");
  EXPECT_EQ(p.Index("public.t.t_a_idx")->Flds[0].Name, "c");
  const auto columns = [](const TKeyColumns& aColumns) {
    std::string out;
    for (const TKeyColumn& c : aColumns) out += (out.empty() ? "" : ",") + c.Name;
    return out;
  };
  std::vector<std::string> keys;
  for (const TCtrData* k : p.Constraints())
    keys.push_back(k->TblName() + " " + (k->ObjName().empty() ? "(" + k->SysName.str() + ")" : k->ObjName()) +
                   " " + columns(k->Flds) +
                   (k->RefTblName().empty() ? "" : " -> " + k->RefTblName() + " " + columns(k->RefFlds)) +
                   (k->Body.empty() ? "" : " " + k->Body.str()));
  std::sort(keys.begin(), keys.end());
  // The server's names stay: p_pkey, no longer the one it would choose for
  // p2, is the key's own; t_pid_fkey still is.
  EXPECT_THAT(keys, ElementsAre("p2 p_code_key code", "p2 p_pkey pid2", "t (t_pid_fkey) pid -> p2 pid2",
                                "t (t_pkey) id", "t t_a_check c (c > 0)"));
  EXPECT_EQ(p.View("public.v")->Body, "SELECT c AS a, b\r\nFROM public.t");
  EXPECT_THAT(
      WarningTexts(p),
      ElementsAre(
          "8: the view public.v_join reads public.t.a, renamed: its query is kept as written",
          "9: the view public.v_join reads public.p, renamed: its query is kept as written",
          "10: the view public.v_join reads public.parent.id, renamed: its query is kept as written",
          "11: ALTER TABLE public.t RENAME TO parent: another object has that name; the old name is kept",
          "12: ALTER TABLE public.t RENAME COLUMN c TO pid: another column has that name; the old name "
          "is kept",
          "14: the view public.v_join reads public.parent, renamed: its query is kept as written"));
}

// ALTER VIEW ... RENAME TO and RENAME COLUMN, and ALTER TABLE of a view, as
// the server renames: the views that read it alone follow.
TEST(PGIndexTest, ViewsTakeTheirNewNames) {
  TPGParse p(
      "CREATE TABLE t (a integer);\n"
      "CREATE VIEW v AS SELECT a FROM t;\n"
      "CREATE VIEW w AS SELECT a FROM v;\n"
      "CREATE VIEW x AS SELECT v.a FROM v JOIN t ON t.a = v.a;\n"
      "ALTER VIEW v RENAME TO v2;\n"
      "ALTER TABLE w RENAME TO w2;\n"
      "ALTER VIEW w2 RENAME TO t;\n"
      "ALTER VIEW v2 RENAME COLUMN a TO b;\n"
      "ALTER VIEW v2 RENAME COLUMN none TO c;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.View("public.v"), nullptr);
  EXPECT_EQ(p.View("public.w"), nullptr);
  ASSERT_NE(p.View("public.v2"), nullptr);
  ASSERT_NE(p.View("public.w2"), nullptr);
  // w2 keeps its column's name, v2 takes the new one.
  EXPECT_EQ(p.View("public.w2")->Body, "SELECT b AS a\r\nFROM public.v2");
  EXPECT_EQ(p.View("public.v2")->Body, "SELECT a AS b\r\nFROM public.t");
  EXPECT_THAT(
      WarningTexts(p),
      ElementsAre("5: the view public.x reads public.v, renamed: its query is kept as written",
                  "7: ALTER VIEW public.w2 RENAME TO t: another object has that name; the old name is kept",
                  "8: the view public.x reads public.v2.a, renamed: its query is kept as written"));
}

// An index the model would write back wrongly is left out, with a warning at
// the clause that makes it so.
TEST(PGIndexTest, IndexesTheModelCannotHoldAreLeftOut) {
  TPGParse p(
      "CREATE INDEX e ON t (lower(name));\n"
      "CREATE INDEX w ON t (a)\n  WHERE a > 0;\n"
      "CREATE INDEX i ON t (a) INCLUDE (b);\n"
      "CREATE INDEX o ON t (name text_pattern_ops);\n"
      "CREATE INDEX n ON t (a NULLS FIRST);\n"
      "CREATE INDEX kept ON t (a) WITH (fillfactor = 70);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Keys(p.Model.Idx), std::vector<std::string>{"public.t.kept"});
  std::vector<std::string> texts;
  std::vector<int> lines;
  for (const test::TPGMessage& w : p.Warnings()) {
    texts.push_back(w.Text);
    lines.push_back(w.Line);
  }
  EXPECT_THAT(lines, ElementsAre(1, 3, 4, 5, 6, 7));
  EXPECT_EQ(texts[0],
            "Not held in the model: the expression lower(name) of index public.e (the index is left out)");
  EXPECT_EQ(texts[1],
            "Not held in the model: the condition WHERE a > 0 of index public.w (the index is left out)");
  EXPECT_THAT(texts[2], HasSubstr("INCLUDE (b) of index public.i"));
  EXPECT_THAT(texts[3], HasSubstr("the operator class text_pattern_ops of index public.o"));
  EXPECT_THAT(texts[4], HasSubstr("NULLS FIRST of index public.n"));
  EXPECT_THAT(texts[5], HasSubstr("storage options WITH (fillfactor = 70) of index public.kept"));
}

TEST(PGSequenceTest, OptionsAndWhatTheServerGivesForTheRest) {
  TPGParse p(
      "CREATE SEQUENCE a;\n"
      "CREATE SEQUENCE b INCREMENT BY -1 MINVALUE -100 NO MAXVALUE CYCLE CACHE 20;\n"
      "CREATE SEQUENCE c START 5000000000 MAXVALUE 9223372036854775807 OWNED BY t.col;\n"
      "CREATE SEQUENCE s.d OWNED BY s.t.col;\n"
      "CREATE SEQUENCE e\n  AS smallint;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  auto text = [&](const char* key) {
    const TGnrData* s = p.Sequence(key);
    return s->StartWith + " " + s->IncrementBy + " " + s->MinValue + " " + s->MaxValue() + " " + s->Cache() +
           " " + (s->Cycle ? "cycle " : "") + s->OwnedBy;
  };
  // No minimum of 1 and no maximum of 2^63-1: the catalogue reader keeps them so.
  EXPECT_EQ(text("public.a"), "1 1   1 ");
  EXPECT_EQ(text("public.b"), "-1 -1 -100 -1 20 cycle ");
  EXPECT_EQ(text("public.c"), "5000000000 1   1 t.col");
  EXPECT_EQ(text("s.d"), "1 1   1 s.t.col");
  EXPECT_EQ(text("public.e"), "1 1  32767 1 ");
  ASSERT_EQ(p.Warnings().size(), 1u);
  EXPECT_EQ(p.Warnings()[0].Line, 6);
  EXPECT_EQ(p.Warnings()[0].Text,
            "Not held in the model: AS smallint of sequence public.e (its bounds are kept)");
}

TEST(PGSequenceTest, AlterSequenceChangesItsOptions) {
  TPGParse p(
      "CREATE SEQUENCE s;\n"
      "ALTER SEQUENCE s INCREMENT BY 5 RESTART WITH 10;\n"
      "ALTER SEQUENCE s OWNED BY t.c;\n"
      "ALTER SEQUENCE s OWNER TO bob;\n"
      "ALTER SEQUENCE s OWNED BY NONE;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Sequence("public.s")->IncrementBy, "5");
  EXPECT_EQ(p.Sequence("public.s")->OwnUser(), "bob");
  EXPECT_EQ(p.Sequence("public.s")->OwnedBy, "");
}

// A sequence renamed (ALTER SEQUENCE, or ALTER TABLE as migration tools
// write it): the defaults that call it follow, as the server keeps them by
// the sequence itself; a name another relation holds is refused.
TEST(PGSequenceTest, RenamedSequencesAreRenamedInTheDefaultsThatCallThem) {
  TPGParse p(
      "CREATE SEQUENCE s;\n"
      "CREATE SEQUENCE other;\n"
      "CREATE DOMAIN d AS bigint DEFAULT nextval('s');\n"
      "CREATE TABLE t (a integer DEFAULT nextval('public.s'::regclass), b bigint DEFAULT nextval('other'),\n"
      "  id serial PRIMARY KEY);\n"
      "ALTER SEQUENCE s RENAME TO u;\n"
      "ALTER TABLE other RENAME TO u;\n"
      "ALTER TABLE t_id_seq RENAME TO t_key_seq;\n"
      "CREATE TABLE later (c integer DEFAULT nextval('u'));\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Sequence("public.s"), nullptr);
  ASSERT_NE(p.Sequence("public.u"), nullptr);
  EXPECT_EQ(p.Column("public.t", "a")->DefValue(), "nextval('public.u')");
  EXPECT_EQ(p.Column("public.t", "b")->DefValue(), "nextval('public.other')");
  EXPECT_EQ(p.Column("public.later", "c")->DefValue(), "nextval('public.u')");
  EXPECT_EQ(p.Domain("public.d")->fData->DefValue(), "nextval('public.u')");
  // The serial column's sequence is its column's: renamed without a word.
  EXPECT_THAT(WarningTexts(p),
              ElementsAre("7: ALTER SEQUENCE public.other RENAME TO u: another object has that name; the old "
                          "name is kept"));
}

// A table moved to another schema takes what hangs on it along; what names
// it by its schema names the new one. A name the new schema holds for the
// table, an index or a sequence refuses the move.
TEST(PGIndexTest, ATableMovedToAnotherSchemaTakesItsPartsAlong) {
  TPGParse p(
      "CREATE SCHEMA app;\n"
      "CREATE TABLE t (id integer PRIMARY KEY, n integer CHECK (n > 0), p integer REFERENCES t (id));\n"
      "CREATE SEQUENCE t_n_seq OWNED BY public.t.n;\n"
      "ALTER TABLE t ALTER COLUMN n SET DEFAULT nextval('t_n_seq');\n"
      "CREATE INDEX t_n ON t (n);\n"
      "CREATE TABLE c (t_id integer REFERENCES t (id));\n"
      "CREATE VIEW v AS SELECT id FROM t;\n"
      "CREATE TABLE u (id integer);\n"
      "CREATE TABLE app.u (id integer);\n"
      "ALTER TABLE t SET SCHEMA app;\n"
      "ALTER TABLE u SET SCHEMA app;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Table("public.t"), nullptr);
  ASSERT_NE(p.Table("app.t"), nullptr);
  EXPECT_NE(p.Index("app.t.t_n"), nullptr);
  // The sequence moved with its column, whose part it is once the script is read.
  EXPECT_EQ(p.Column("app.t", "n")->FieldType, TDBFieldType::iftSerial);
  EXPECT_THAT(p.SortedNames(p.Model.Gnr), IsEmpty());
  EXPECT_EQ(p.View("public.v")->Body, "SELECT id\r\nFROM app.t");
  for (const TCtrData* key : p.Constraints()) {
    SCOPED_TRACE(key->TblName());
    EXPECT_EQ(key->Schema(), key->TblName() == "c" ? "public" : "app");
    if (key->ctType() == TConstraintType::ctFKey) {
      EXPECT_EQ(key->RefSchema(), "app");
    }
  }
  EXPECT_NE(p.Table("public.u"), nullptr);
  EXPECT_THAT(WarningTexts(p),
              ElementsAre("11: ALTER TABLE public.u SET SCHEMA app: app.u exists; the old schema is kept"));
}

// Views and sequences move as tables do: what reads or calls them follows. An
// owned sequence moves only with its table, as the server refuses it alone.
TEST(PGIndexTest, ViewsAndSequencesMovedToAnotherSchema) {
  TPGParse p(
      "CREATE SCHEMA app;\n"
      "CREATE TABLE t (id integer);\n"
      "CREATE VIEW v AS SELECT id FROM t;\n"
      "CREATE VIEW w AS SELECT id FROM v;\n"
      "CREATE VIEW x AS SELECT id FROM t;\n"
      "CREATE SEQUENCE s;\n"
      "CREATE SEQUENCE owned OWNED BY t.id;\n"
      "CREATE TABLE d (a bigint DEFAULT nextval('s'), b bigint DEFAULT nextval('public.s'::regclass));\n"
      "ALTER VIEW v SET SCHEMA app;\n"
      "ALTER TABLE x SET SCHEMA app;\n"
      "ALTER SEQUENCE s SET SCHEMA app;\n"
      "ALTER SEQUENCE owned SET SCHEMA app;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  ASSERT_NE(p.View("app.v"), nullptr);
  ASSERT_NE(p.View("app.x"), nullptr);
  EXPECT_EQ(p.View("public.w")->Body, "SELECT id\r\nFROM app.v");
  EXPECT_NE(p.Sequence("app.s"), nullptr);
  EXPECT_EQ(p.Column("public.d", "a")->DefValue(), "nextval('app.s')");
  EXPECT_EQ(p.Column("public.d", "b")->DefValue(), "nextval('app.s')");
  EXPECT_NE(p.Sequence("public.owned"), nullptr);
  EXPECT_THAT(WarningTexts(p), ElementsAre("12: ALTER SEQUENCE public.owned SET SCHEMA app: an owned sequence moves "
                                           "only with its table; the old schema is kept"));
}

// A key renamed to the very name the server would give it is the server's
// again, as the catalogue reader reads it; renamed to another, its own.
TEST(PGIndexTest, AKeyRenamedToTheServersNameIsUnnamedAgain) {
  TPGParse p(
      "CREATE TABLE orders (id integer PRIMARY KEY, n integer CONSTRAINT n_positive CHECK (n > 0));\n"
      "ALTER TABLE orders RENAME TO purchases;\n"
      "ALTER INDEX orders_pkey RENAME TO purchases_pkey;\n"
      "ALTER TABLE purchases RENAME CONSTRAINT n_positive TO purchases_check;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  std::vector<std::pair<std::string, std::string>> names;  // own name, server's name
  for (TDbObj* key : p.Model.Ctr) names.emplace_back(key->ObjName(), key->SysName.str());
  EXPECT_THAT(names, UnorderedElementsAre(std::pair<std::string, std::string>{"", "purchases_pkey"},
                                          std::pair<std::string, std::string>{"", "purchases_check"}));
}

TEST(PGViewTest, AViewKeepsItsQueryAndItsColumns) {
  TPGParse p(
      "CREATE VIEW public.v AS\n"
      " SELECT t.a,\n"
      "    t.b\n"
      "   FROM public.t;\n"
      "CREATE OR REPLACE VIEW w (x, y) AS SELECT 1, 2\n"
      "  WITH LOCAL CHECK OPTION;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.View("public.v")->Body, "SELECT a, b\r\nFROM public.t");
  const TViwData* w = p.View("public.w");
  EXPECT_EQ(w->Body, "SELECT 1 AS x, 2 AS y");  // the server names the items by the view's columns
  ASSERT_EQ(w->Flds.size(), 2u);
  EXPECT_EQ(w->Flds[1]->ObjName(), "y");
  ASSERT_EQ(p.Warnings().size(), 1u);
  EXPECT_EQ(p.Warnings()[0].Text, "Not held in the model: WITH LOCAL CHECK OPTION of view public.w");
}

// CREATE OR REPLACE VIEW of a view the script made: the view stays (its
// comment, what uses it), its query, what it reads and its columns are the
// new statement's, whether its first query was read already or not.
TEST(PGViewTest, AViewReplacedKeepsItselfWithTheNewQuery) {
  const std::string made =
      "CREATE TABLE a (id integer, c integer);\n"
      "CREATE TABLE t (id integer, c integer, e integer);\n"
      "CREATE VIEW w AS SELECT id FROM a;\n"
      "CREATE VIEW on_w AS SELECT id FROM w;\n"
      "CREATE VIEW named (x) AS SELECT id FROM a;\n"
      "CREATE VIEW on_named AS SELECT x FROM named;\n"
      "COMMENT ON VIEW w IS 'kept';\n";
  // A link to a column goes to the column: named by its owner here.
  const auto used = [](const TDbObj* obj) {
    std::vector<std::string> out;
    for (const auto& link : obj->UseOf()) {
      const auto* column = dynamic_cast<const TFldData*>(link->Obj);
      out.push_back(column != nullptr ? column->OwnObj->ObjKeyDef() + "." + column->ObjName()
                                      : link->Obj->ObjKeyDef());
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto columns = [](const TViwData* view) {
    std::vector<std::string> out;
    for (const auto& f : view->Flds) out.push_back(f->ObjName());
    return out;
  };
  // A cascade in between reads the views' first queries there and then.
  for (const char* between : {"", "CREATE TABLE gone (id integer);\nDROP TABLE gone CASCADE;\n"}) {
    SCOPED_TRACE(between);
    TPGParse p(made + between +
               "CREATE OR REPLACE VIEW w AS SELECT id, c FROM t;\n"
               "CREATE OR REPLACE VIEW named (x, y) AS SELECT id, c FROM t;\n");
    EXPECT_THAT(p.ErrorTexts(), IsEmpty());
    EXPECT_THAT(WarningTexts(p), IsEmpty());
    const TViwData* w = p.View("public.w");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Body, "SELECT id, c\r\nFROM public.t");
    EXPECT_EQ(w->Description, "kept");
    EXPECT_EQ(columns(w), (std::vector<std::string>{"id", "c"}));
    EXPECT_EQ(used(w), (std::vector<std::string>{"public.t", "public.t.c", "public.t.id"}));
    EXPECT_THAT(used(p.View("public.on_w")), Contains("public.w"));
    const TViwData* named = p.View("public.named");
    EXPECT_EQ(columns(named), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(used(named), (std::vector<std::string>{"public.t", "public.t.c", "public.t.id"}));
    // The column kept its name and stays the one on_named reads.
    EXPECT_THAT(used(p.View("public.on_named")), Contains("public.named.x"));
    // The old query's table takes no longer the view, the new one's does.
    TPGParse dropped_old(made + between +
                         "CREATE OR REPLACE VIEW w AS SELECT id, c FROM t;\nDROP TABLE a CASCADE;\n");
    EXPECT_EQ(dropped_old.Keys(dropped_old.Model.Viw), (std::vector<std::string>{"public.on_w", "public.w"}));
    TPGParse dropped_new(made + between +
                         "CREATE OR REPLACE VIEW w AS SELECT id, c FROM t;\nDROP TABLE t CASCADE;\n");
    EXPECT_EQ(dropped_new.Keys(dropped_new.Model.Viw),
              (std::vector<std::string>{"public.named", "public.on_named"}));
  }
  // Columns named before and taken from the select list now.
  TPGParse listed(made + "CREATE OR REPLACE VIEW named AS SELECT id, c FROM t;\n");
  EXPECT_EQ(columns(listed.View("public.named")), (std::vector<std::string>{"id", "c"}));
}

TEST(PGDomainTest, ADomainHoldsItsTypeDefaultAndCheck) {
  TPGParse p(
      "CREATE DOMAIN app.positive AS integer DEFAULT 5 NOT NULL CONSTRAINT positive_check CHECK ((VALUE > "
      "0));\n"
      "CREATE DOMAIN code varchar(10) COLLATE \"C\";\n"
      "ALTER DOMAIN app.positive OWNER TO bob;\n"
      "ALTER DOMAIN code SET DEFAULT 'x';\n"
      "ALTER DOMAIN code ADD CONSTRAINT code_check CHECK (VALUE <> '') NOT VALID;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  const TDmnData* d = p.Domain("app.positive");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->fData->FieldType, TDBFieldType::iftInteger);
  EXPECT_EQ(d->fData->FDefValue, "5");
  EXPECT_FALSE(d->fData->Nullable);
  EXPECT_EQ(d->fData->CheckDef(), "(value > 0)");
  EXPECT_EQ(d->fData->CtrName(), "positive_check");
  EXPECT_EQ(d->OwnUser(), "bob");
  const TDmnData* code = p.Domain("public.code");
  EXPECT_EQ(code->fData->CharLength, 10);
  EXPECT_EQ(code->fData->Collation, "C");
  EXPECT_EQ(code->fData->FDefValue, "'x'");
  EXPECT_EQ(code->fData->CheckDef(), "(value <> '')");
}

// A serial column a table inherits is a plain integer of the child counting
// with the parent's sequence, as the server makes it.
TEST(PGTableTest, AnInheritedSerialColumnCountsWithItsParentsSequence) {
  TPGParse p(
      "CREATE SCHEMA app;\n"
      "CREATE TABLE app.parent (id bigserial PRIMARY KEY, n serial);\n"
      "CREATE TABLE public.child (extra int) INHERITS (app.parent);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Column("app.parent", "id")->FieldType, TDBFieldType::iftBigSerial);
  const TFldData* id = p.Column("public.child", "id");
  EXPECT_EQ(id->FieldType, TDBFieldType::iftBigInt);
  EXPECT_EQ(id->FDefValue, "nextval('app.parent_id_seq')");
  EXPECT_EQ(id->SeqData, nullptr);
  EXPECT_FALSE(id->Nullable);
  EXPECT_EQ(p.Column("public.child", "n")->FieldType, TDBFieldType::iftInteger);
  EXPECT_EQ(p.Column("public.child", "n")->FDefValue, "nextval('app.parent_n_seq')");
}

TEST(PGTableTest, TableOptionsTheModelLacksAreNamedByWarnings) {
  TPGParse p(
      "SET default_with_oids = true;\n"
      "CREATE TABLE o (a int) WITHOUT OIDS;\n"
      "CREATE TABLE o2 (a int);\n"
      "CREATE UNLOGGED TABLE u (a int);\n"
      "CREATE TABLE parent (id int, name text);\n"
      "CREATE TABLE child (extra int, name text NOT NULL) INHERITS (parent);\n"
      "CREATE TABLE p (id int, at date) PARTITION BY RANGE (at);\n"
      "CREATE TABLE p1 PARTITION OF p FOR VALUES FROM ('2024-01-01') TO ('2025-01-01');\n"
      "CREATE TABLE w (a int) WITH (fillfactor = 70) TABLESPACE fast;\n"
      "ALTER TABLE ONLY w CLUSTER ON w_a;\n"
      "ALTER TABLE w ENABLE ROW LEVEL SECURITY;\n"
      "ALTER TABLE w ADD CONSTRAINT w_a_check CHECK ((a > 0)) NOT VALID;\n"
      "CREATE DOMAIN d AS int;\n"
      "ALTER DOMAIN d ADD CONSTRAINT d_check CHECK ((VALUE > 0)) NOT VALID;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_FALSE(p.Table("public.o")->WithOids);
  EXPECT_TRUE(p.Table("public.o2")->WithOids);
  // The parents' columns first, a column written again merged into them.
  std::vector<std::string> columns;
  for (const auto& f : p.Table("public.child")->Flds) columns.push_back(f->ObjName());
  EXPECT_EQ(columns, (std::vector<std::string>{"id", "name", "extra"}));
  EXPECT_FALSE(p.Column("public.child", "name")->Nullable);
  EXPECT_EQ(p.Table("public.p1")->FldCount(), 2);
  std::vector<std::string> texts;
  for (const test::TPGMessage& w : p.Warnings()) texts.push_back(std::to_string(w.Line) + " " + w.Text);
  EXPECT_THAT(
      texts, ElementsAre(
                 "4 Not held in the model: UNLOGGED of table public.u",
                 "6 Not held in the model: INHERITS (public.parent) of table public.child (read as a table "
                 "with the parents' columns)",
                 "7 Not held in the model: PARTITION BY RANGE (at) of table public.p (read as a plain table)",
                 "8 Not held in the model: PARTITION OF public.p of table public.p1 (read as a plain table)",
                 "9 Not held in the model: storage options WITH (fillfactor = 70) of table public.w",
                 "9 Not held in the model: TABLESPACE fast of table public.w",
                 "10 Not held in the model: CLUSTER ON w_a of table public.w",
                 "11 Not held in the model: ENABLE ROW LEVEL SECURITY of table public.w",
                 "12 Not held in the model: NOT VALID of table public.w (the key is kept without it)",
                 "14 Not held in the model: NOT VALID of domain public.d"));
}

TEST(PGTableTest, OwnerToOnEveryKind) {
  TPGParse p(
      "CREATE SCHEMA s;\n"
      "CREATE TABLE s.t (a int);\n"
      "CREATE VIEW s.v AS SELECT 1;\n"
      "CREATE SEQUENCE s.q;\n"
      "CREATE DOMAIN s.d int;\n"
      "ALTER SCHEMA s OWNER TO o1;\n"
      "ALTER TABLE s.t OWNER TO o2;\n"
      "ALTER TABLE s.v OWNER TO o3;\n"  // pg_dump's way for views and sequences
      "ALTER TABLE s.q OWNER TO o4;\n"
      "ALTER DOMAIN s.d OWNER TO o5;\n"
      "ALTER VIEW s.v OWNER TO o6;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Model.GetSchema("s")->OwnUser(), "o1");
  EXPECT_EQ(p.Table("s.t")->OwnUser(), "o2");
  EXPECT_EQ(p.Sequence("s.q")->OwnUser(), "o4");
  EXPECT_EQ(p.Domain("s.d")->OwnUser(), "o5");
  EXPECT_EQ(p.View("s.v")->OwnUser(), "o6");
}

// DROP takes the object out of the model, with what cannot stand without it.
TEST(PGDropTest, DropRemovesTheObjectAndItsLinks) {
  TPGParse p(
      "CREATE SCHEMA s;\n"
      "CREATE TABLE s.x (a int);\n"
      "CREATE TABLE t (id serial PRIMARY KEY, b int);\n"
      "CREATE TABLE u (t_id int REFERENCES t);\n"
      "CREATE INDEX t_b ON t (b);\n"
      "CREATE SEQUENCE t_b_seq OWNED BY t.b;\n"
      "CREATE VIEW v AS SELECT 1;\n"
      "CREATE DOMAIN d int;\n"
      "CREATE SEQUENCE q;\n"
      "CREATE INDEX u_t ON u (t_id);\n"
      "DROP TABLE IF EXISTS t CASCADE;\n"
      "DROP VIEW v;\n"
      "DROP DOMAIN IF EXISTS d, missing;\n"
      "DROP SEQUENCE q;\n"
      "DROP INDEX u_t;\n"
      "DROP SCHEMA s CASCADE;\n"
      "DROP FUNCTION f(int);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Keys(p.Model.Tbl), std::vector<std::string>{"public.u"});
  EXPECT_TRUE(p.Constraints().empty());  // t's key, and u's foreign key to it
  EXPECT_EQ(p.Model.Idx.Count(), 0);
  EXPECT_EQ(p.Model.Gnr.Count(), 0);
  EXPECT_EQ(p.Model.Viw.Count(), 0);
  EXPECT_EQ(p.Model.Dmn.Count(), 0);
  EXPECT_EQ(p.Keys(p.Model.Sch), std::vector<std::string>{"public"});
  EXPECT_TRUE(p.Table("public.u")->UseOf().empty());
}

// What uses whatever a drop with CASCADE takes goes with it, the views among
// it as the script stands at that point, though the views' queries are
// otherwise read once the whole script is; without CASCADE (which the server
// refuses) the model takes the script's word and keeps them.
TEST(PGDropTest, CascadeTakesTheViewsThatReadWhatGoesAsTheScriptStandsThen) {
  const std::string made =
      "CREATE TABLE a (id integer, c integer);\n"
      "CREATE TABLE t (id integer, c integer);\n"
      "CREATE VIEW on_t AS SELECT id FROM t;\n"
      "CREATE VIEW on_on_t AS SELECT id FROM on_t;\n"
      "CREATE VIEW on_a_c AS SELECT c FROM a;\n"
      "CREATE VIEW on_a AS SELECT id FROM a;\n"
      "CREATE FUNCTION f(integer) RETURNS integer AS 'select 1' LANGUAGE sql;\n"
      "CREATE VIEW calls_f AS SELECT f(id) AS x FROM a;\n";
  struct TCase {
    const char* Then;
    std::vector<std::string> Views;  // left
  };
  const TCase cases[] = {
      {"DROP TABLE t CASCADE;", {"public.calls_f", "public.on_a", "public.on_a_c"}},
      {"DROP TABLE IF EXISTS missing, t CASCADE;", {"public.calls_f", "public.on_a", "public.on_a_c"}},
      {"DROP TABLE t;", {"public.calls_f", "public.on_a", "public.on_a_c", "public.on_on_t", "public.on_t"}},
      {"DROP VIEW on_t CASCADE;", {"public.calls_f", "public.on_a", "public.on_a_c"}},
      {"ALTER TABLE a DROP COLUMN c CASCADE;",
       {"public.calls_f", "public.on_a", "public.on_on_t", "public.on_t"}},
      {"ALTER TABLE a DROP COLUMN c;",
       {"public.calls_f", "public.on_a", "public.on_a_c", "public.on_on_t", "public.on_t"}},
      // Made again under the dropped names after the drop: they stay, on the new table.
      {"DROP TABLE t CASCADE;\nCREATE TABLE t (id integer);\nCREATE VIEW on_t AS SELECT id FROM t;\n"
       "DROP VIEW on_a CASCADE;",
       {"public.calls_f", "public.on_a_c", "public.on_t"}},
      {"DROP FUNCTION f(integer) CASCADE;",
       {"public.on_a", "public.on_a_c", "public.on_on_t", "public.on_t"}},
      {"DROP SCHEMA public CASCADE;", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Then);
    TPGParse p(made + c.Then + "\nCREATE TABLE after_drop (a integer);\n");
    EXPECT_THAT(p.ErrorTexts(), IsEmpty());
    EXPECT_EQ(p.Keys(p.Model.Viw), c.Views);
    // The statement ended where it should: the next one was read.
    EXPECT_NE(p.Table("public.after_drop"), nullptr);
  }
  // The view made again reads the table made again.
  TPGParse again(
      made + "DROP TABLE t CASCADE;\nCREATE TABLE t (id integer);\nCREATE VIEW on_t AS SELECT id FROM t;\n");
  ASSERT_NE(again.View("public.on_t"), nullptr);
  ASSERT_EQ(again.View("public.on_t")->UseOf().size(), 2u);  // the table and its column
  EXPECT_EQ(again.View("public.on_t")->UseOf()[0]->Obj, again.Table("public.t"));
}

// Views read in the middle of the script, for a CASCADE, are read in the
// middle of a statement: the statement goes on from where it stood and is
// handed over as it would be without them.
TEST(PGDropTest, ViewsReadForACascadeLeaveTheStatementWhereItStood) {
  const std::string table = "CREATE TABLE a (id integer, c integer);\n";
  const std::string views =
      "CREATE VIEW on_a AS SELECT c FROM a;\n"
      "CREATE VIEW on_on_a AS\n"
      "  SELECT 'a string', c\n"
      "  FROM on_a;\n";
  const std::string alter = "ALTER TABLE a DROP COLUMN c CASCADE, ADD COLUMN d integer;\n";
  const TPGParse without(table + alter);
  const TPGParse with(table + views + alter);
  EXPECT_THAT(with.ErrorTexts(), IsEmpty());
  EXPECT_EQ(with.Model.Viw.Count(), 0);
  EXPECT_NE(with.Column("public.a", "d"), nullptr);
  EXPECT_EQ(with.Column("public.a", "c"), nullptr);
  ASSERT_FALSE(with.Statements.empty());
  ASSERT_FALSE(without.Statements.empty());
  const test::TPGStatement& read = with.Statements.back();
  const test::TPGStatement& alone = without.Statements.back();
  EXPECT_EQ(read.Text, alone.Text);
  EXPECT_EQ(read.ObjName, alone.ObjName);
  EXPECT_EQ(read.ObjType, alone.ObjType);
  EXPECT_EQ(read.Operation, alone.Operation);
}

// A reader's masks judge indexes and keys by their table: a table the reader
// refuses leaves nothing of its own behind.
TEST(PGMaskTest, ARefusedTableLeavesNoKeyIndexOrSequence) {
  TDBStructure holder;
  TCustomExtract reader;
  reader.SetDBStructure(&holder);
  reader.SetExcludeObjsNames({"t"});
  TObjs& model = *holder.Metadata();
  TPGSQLParser parser(&reader);
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  parser.ParseScript(test::ScriptLines("CREATE TABLE t (id serial PRIMARY KEY, code text UNIQUE);\n"
                                       "CREATE TABLE keep (t_id int REFERENCES t, n int);\n"
                                       "CREATE INDEX t_code ON t (code);\n"
                                       "CREATE INDEX keep_n ON keep (n);\n"
                                       "CREATE SEQUENCE t_n_seq OWNED BY t.id;\n"
                                       "ALTER TABLE ONLY t ADD CONSTRAINT t_c CHECK (id > 0);\n"
                                       "COMMENT ON TABLE t IS 'x';\n"),
                     &model);
  parser.Link_Depend();
  EXPECT_EQ(parser.MsgManager().ErrCount(), 0);
  std::vector<std::string> tables, keys, indexes;
  for (TDbObj* obj : model.Tbl) tables.push_back(obj->ObjKeyDef());
  for (TDbObj* obj : model.Ctr) keys.push_back(obj->TableNameOf());
  for (TDbObj* obj : model.Idx) indexes.push_back(obj->ObjKeyDef());
  EXPECT_EQ(tables, std::vector<std::string>{"public.keep"});
  EXPECT_EQ(keys, std::vector<std::string>{"keep"});  // keep's own foreign key
  EXPECT_EQ(indexes, std::vector<std::string>{"public.keep.keep_n"});
  EXPECT_EQ(model.Gnr.Count(), 0);
  // Every link ends at an object the model holds.
  for (TDbObj* obj : model.Ctr)
    for (const auto& link : obj->UseOf()) EXPECT_NE(link->Obj->ObjName(), "t");
}

}  // namespace
}  // namespace qln

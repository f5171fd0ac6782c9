// Columns as PostgreSQL scripts write them: data types, defaults, identity and
// generated columns, serial columns, and the keys of a table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "parsers/pg/pg_parse.h"

namespace qln {
namespace {

using test::TPGParse;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using enum TDBFieldType;
using enum TConstraintType;

struct TypeCase {
  std::string_view Type;
  TDBFieldType Expected;
  int CharLength = 0, Precision = 0, Scale = 0;
  std::string_view DomainName = {};
  std::vector<TDbArrayBound> Bounds = {};
};

TEST(PGDataTypeTest, TypeWordsGiveTheModelsTypes) {
  const TypeCase cases[] = {
      {"character varying(30)", iftVarchar, 30},
      {"varchar", iftVarchar},
      {"character(5)", iftChar, 5},
      {"character", iftChar, 1},  // the server's character(1)
      {"numeric(10,2)", iftNumeric, 0, 10, 2},
      {"decimal(5)", iftNumeric, 0, 5},  // the server keeps DECIMAL as NUMERIC
      {"integer(5)", iftInteger},
      {"int8", iftBigInt},
      {"double precision", iftDoublePrecision},
      {"float(24)", iftReal},
      {"float", iftDoublePrecision},
      {"timestamp(3) with time zone", iftTimeStampTZ, 0, 3},
      {"timestamp without time zone", iftTimeStamp},
      {"time without time zone", iftTime},
      {"time with time zone", iftTimeTZ},
      {"bit varying(5)", iftVarBit, 5},
      {"boolean", iftBoolean},
      {"pg_catalog.int4", iftInteger},
      {"oid", iftOID},
      {"int4[]", iftInteger, 0, 0, 0, {}, {{1, 0}}},
      {"int4[3][4]", iftInteger, 0, 0, 0, {}, {{1, 3}, {1, 4}}},
      {"integer ARRAY", iftInteger, 0, 0, 0, {}, {{1, 0}}},
      {"mytype", iftDomain, 0, 0, 0, "mytype"},
      {"public.mytype", iftDomain, 0, 0, 0, "public.mytype"},
      {"t.c%type", iftDomain, 0, 0, 0, "t.c%TYPE"},
      {"\"MyType\"", iftDomain, 0, 0, 0, "MyType"},
      {"geometry(Point, 4326)", iftDomain, 0, 0, 0, "geometry(Point, 4326)"},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.Type);
    TPGParse p("CREATE TABLE t (c " + std::string(c.Type) + ");");
    EXPECT_THAT(p.ErrorTexts(), IsEmpty());
    const TFldData* f = p.Column("public.t", "c");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FieldType, c.Expected);
    EXPECT_EQ(f->CharLength, c.CharLength);
    EXPECT_EQ(f->Precision, c.Precision);
    EXPECT_EQ(f->Scale, c.Scale);
    EXPECT_EQ(f->DomainName, c.DomainName);
    EXPECT_EQ(f->ArrayBounds(), c.Bounds);
  }
}

// A domain of the model is named by its key, so a column finds it.
TEST(PGDataTypeTest, AColumnOfADomainNamesItWithItsSchema) {
  TPGParse p("CREATE DOMAIN d AS integer;\nCREATE TABLE t (c d, e public.d);");
  EXPECT_EQ(p.Column("public.t", "c")->DomainName, "public.d");
  EXPECT_NE(p.Column("public.t", "c")->DmnData(), nullptr);
  EXPECT_EQ(p.Column("public.t", "e")->DomainName, "public.d");
}

// The model holds no enum or range type, but a column of one the script made
// names it with the schema the path found it in, as the catalogue does; a
// type the script did not make stays as written.
TEST(PGDataTypeTest, AColumnOfAnEnumOrRangeTypeTheScriptMadeNamesItWithItsSchema) {
  TPGParse p(
      "CREATE SCHEMA app;\n"
      "CREATE TYPE mood AS ENUM ('sad', 'ok');\n"
      "CREATE TYPE app.span AS RANGE (subtype = integer);\n"
      "CREATE TYPE app.mood AS ENUM ('x');\n"
      "CREATE TABLE t (a mood, b mood[], c citext);\n"
      "SET search_path = app, public;\n"
      "CREATE TABLE u (a mood, s span);\n");
  EXPECT_EQ(p.Column("public.t", "a")->DomainName, "public.mood");
  EXPECT_EQ(p.Column("public.t", "b")->DomainName, "public.mood");
  EXPECT_EQ(p.Column("public.t", "c")->DomainName, "citext");
  EXPECT_EQ(p.Column("app.u", "a")->DomainName, "app.mood");
  EXPECT_EQ(p.Column("app.u", "s")->DomainName, "app.span");
}

// A serial column given another integer type keeps counting with its
// sequence; another type ends that.
TEST(PGDataTypeTest, ASerialColumnWidenedStaysSerial) {
  TPGParse p(
      "CREATE TABLE t (a serial, b bigserial, c serial, d serial);\n"
      "ALTER TABLE t ALTER COLUMN a TYPE bigint, ALTER COLUMN b SET DATA TYPE integer USING b::integer,\n"
      "  ALTER COLUMN c TYPE numeric(12,0);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Column("public.t", "a")->FieldType, iftBigSerial);
  EXPECT_EQ(p.Column("public.t", "b")->FieldType, iftSerial);
  EXPECT_EQ(p.Column("public.t", "c")->FieldType, iftNumeric);
  EXPECT_EQ(p.Column("public.t", "d")->FieldType, iftSerial);
}

TEST(PGDataTypeTest, IntervalFieldsAreNamedByAWarning) {
  TPGParse p("CREATE TABLE t (\n  c interval day to second);");
  EXPECT_EQ(p.Column("public.t", "c")->FieldType, iftInterval);
  ASSERT_EQ(p.Warnings().size(), 1u);
  EXPECT_EQ(p.Warnings()[0].Line, 2);
  EXPECT_EQ(p.Warnings()[0].Text, "Not held in the model: INTERVAL DAY TO SECOND of column c");
}

TEST(PGDefaultTest, TheDefaultEndsBeforeWhatFollowsIt) {
  struct Case {
    std::string_view Column;
    std::string_view Default;
    bool Nullable;
  };
  const Case cases[] = {
      {"c text DEFAULT ''::text", "''", true},
      {"c timestamp DEFAULT now()", "CURRENT_TIMESTAMP", true},
      {"c int DEFAULT 0 NOT NULL", "0", false},
      {"c int NOT NULL DEFAULT (1 + 2) CHECK (c > 0)", "1 + 2", false},
      {"c int DEFAULT CASE WHEN 1 IS NOT NULL THEN 1 END NOT NULL", "CASE WHEN 1 IS NOT NULL THEN 1 END",
       false},
      // A literal's cast to the column's own type is the one the server adds.
      {"c varchar DEFAULT 'x'::character varying COLLATE \"C\"", "'x'", true},
      {"c int DEFAULT -1", "-1", true},
      // NULL in any letter case, cast or not, is no default.
      {"c int DEFAULT NULL", "", true},
      {"c int DEFAULT null", "", true},
      {"c varchar DEFAULT NULL::character varying", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Column);
    TPGParse p("CREATE TABLE t (" + std::string(c.Column) + ", d int);");
    EXPECT_THAT(p.ErrorTexts(), IsEmpty());
    const TFldData* f = p.Column("public.t", "c");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FDefValue, c.Default);
    EXPECT_EQ(f->Nullable, c.Nullable);
    EXPECT_NE(p.Column("public.t", "d"), nullptr);
  }
}

// A long script's texts are put in their normal form a share of the tables
// at a time: every table's come out as one table's alone does.
TEST(PGDefaultTest, EveryTableOfALongScriptHasItsTextsInTheirNormalForm) {
  auto table = [](int i) {
    const std::string n = std::to_string(i);
    return "CREATE TABLE t" + n + " (a integer DEFAULT (7)::integer, b varchar(10) DEFAULT 'x'::character varying, " +
           "c integer GENERATED ALWAYS AS ((A) + (1)) STORED, CONSTRAINT k" + n + " CHECK ((A > 0) AND (b <> ''::text)));\n";
  };
  struct TTexts {
    std::string A, B, C, Check;
    bool operator==(const TTexts&) const = default;
  };
  // The texts of table i, its check found by name among the model's checks.
  auto texts = [](const TPGParse& p, const std::map<std::string, const TCtrData*>& checks, int i) {
    const std::string t = "public.t" + std::to_string(i);
    const auto check = checks.find("k" + std::to_string(i));
    const TFldData* a = p.Column(t, "a");
    const TFldData* b = p.Column(t, "b");
    const TFldData* c = p.Column(t, "c");
    if (a == nullptr || b == nullptr || c == nullptr || check == checks.end())
      return TTexts{"table " + t + " incomplete", {}, {}, {}};
    return TTexts{a->FDefValue, b->FDefValue, c->GeneratedAs(), check->second->Body};
  };
  auto checks = [](const TPGParse& p) {
    std::map<std::string, const TCtrData*> out;
    for (const TCtrData* c : p.Constraints()) out.emplace(c->ObjName(), c);
    return out;
  };
  const TPGParse alone(table(0));
  const TPGParse as_written(table(0), false);
  const TTexts normal = texts(alone, checks(alone), 0);
  // Each text's normal form is not the text as written.
  const TTexts written = texts(as_written, checks(as_written), 0);
  ASSERT_NE(normal.A, written.A);
  ASSERT_NE(normal.B, written.B);
  ASSERT_NE(normal.C, written.C);
  ASSERT_NE(normal.Check, written.Check);
  constexpr int kTables = 1500;  // well over what one thread is given
  std::string script;
  for (int i = 0; i < kTables; ++i) script += table(i);
  const TPGParse all(script);
  ASSERT_THAT(all.ErrorTexts(), IsEmpty());
  const auto all_checks = checks(all);
  for (int i = 0; i < kTables; ++i)
    if (texts(all, all_checks, i) != normal) ADD_FAILURE() << "table " << i;
}

TEST(PGDefaultTest, AlterColumnSetsAndDropsTheDefault) {
  TPGParse p(
      "CREATE TABLE t (a int, b int DEFAULT 1);\n"
      "ALTER TABLE ONLY t ALTER COLUMN a SET DEFAULT 5, ALTER COLUMN b DROP DEFAULT;\n"
      "ALTER TABLE t ALTER a SET NOT NULL;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Column("public.t", "a")->FDefValue, "5");
  EXPECT_FALSE(p.Column("public.t", "a")->Nullable);
  EXPECT_EQ(p.Column("public.t", "b")->FDefValue, "");
}

TEST(PGIdentityTest, IdentityAndGeneratedColumns) {
  TPGParse p(
      "CREATE TABLE t (\n"
      "  a bigint GENERATED ALWAYS AS IDENTITY (START WITH 10 INCREMENT BY 5),\n"
      "  b integer GENERATED BY DEFAULT AS IDENTITY,\n"
      "  c numeric GENERATED ALWAYS AS ((amount * (2)::numeric)) STORED,\n"
      "  d integer NOT NULL,\n"
      "  amount numeric);\n"
      "ALTER TABLE public.t ALTER COLUMN d ADD GENERATED BY DEFAULT AS IDENTITY (\n"
      "    SEQUENCE NAME public.t_d_seq START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE 1);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  const TFldData* a = p.Column("public.t", "a");
  EXPECT_TRUE(a->Identity);
  EXPECT_EQ(a->Generated, 'A');
  EXPECT_FALSE(a->Nullable);
  ASSERT_NE(a->SeqData, nullptr);
  EXPECT_EQ(a->SeqData->StartWith, "10");
  EXPECT_EQ(a->SeqData->IncrementBy, "5");
  const TFldData* b = p.Column("public.t", "b");
  EXPECT_TRUE(b->Identity);
  EXPECT_EQ(b->Generated, 'D');
  EXPECT_EQ(b->SeqData->MaxValue(), "2147483647");  // an integer's bound
  const TFldData* c = p.Column("public.t", "c");
  EXPECT_FALSE(c->Identity);
  EXPECT_EQ(c->Generated, 'A');
  EXPECT_EQ(c->GeneratedAs(), "amount * 2");
  const TFldData* d = p.Column("public.t", "d");
  EXPECT_TRUE(d->Identity);
  EXPECT_EQ(d->Generated, 'D');
  EXPECT_EQ(d->SeqData->ObjName(), "t_d_seq");
  // The identity's sequence is part of the column, not an object.
  EXPECT_EQ(p.Model.Gnr.Count(), 0);
}

// An integer column counting with the sequence it owns is a serial column, as
// the catalogue reader reads it; pg_dump writes the parts in any order.
TEST(PGSerialTest, AColumnCountingWithItsOwnSequenceIsSerial) {
  TPGParse p(
      "CREATE TABLE public.t (id integer NOT NULL, big bigint NOT NULL, other integer);\n"
      "CREATE SEQUENCE public.t_id_seq AS integer START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE "
      "1;\n"
      "ALTER SEQUENCE public.t_id_seq OWNED BY public.t.id;\n"
      "ALTER TABLE ONLY public.t ALTER COLUMN id SET DEFAULT nextval('public.t_id_seq'::regclass);\n"
      "CREATE SEQUENCE big_seq OWNED BY t.big;\n"
      "ALTER TABLE t ALTER big SET DEFAULT nextval('big_seq');\n"
      "CREATE SEQUENCE free_seq;\n"
      "ALTER TABLE t ALTER other SET DEFAULT nextval('free_seq');\n"
      "CREATE TABLE u (id serial, n bigserial);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  const TFldData* id = p.Column("public.t", "id");
  EXPECT_EQ(id->FieldType, iftSerial);
  EXPECT_EQ(id->FDefValue, "");
  ASSERT_NE(id->SeqData, nullptr);
  EXPECT_EQ(id->SeqData->ObjName(), "t_id_seq");
  const TFldData* big = p.Column("public.t", "big");
  EXPECT_EQ(big->FieldType, iftBigSerial);
  ASSERT_NE(big->SeqData, nullptr);
  EXPECT_EQ(big->SeqData->ObjName(), "big_seq");
  // Not owned by its column: an integer with its default, and the sequence stays.
  EXPECT_EQ(p.Column("public.t", "other")->FieldType, iftInteger);
  EXPECT_EQ(p.Column("public.t", "other")->FDefValue, "nextval('public.free_seq')");
  EXPECT_EQ(p.Keys(p.Model.Gnr), std::vector<std::string>{"public.free_seq"});
  // The sequence that became part of a column loses nothing: no warning for its AS integer.
  EXPECT_THAT(p.Warnings(), IsEmpty());
  EXPECT_EQ(p.Column("public.u", "id")->FieldType, iftSerial);
  EXPECT_FALSE(p.Column("public.u", "id")->Nullable);
  EXPECT_EQ(p.Column("public.u", "n")->FieldType, iftBigSerial);
}

TEST(PGKeyTest, AColumnReferenceIsAForeignKeyOfItsTable) {
  TPGParse p("SET search_path = app;\nCREATE TABLE c (col int REFERENCES t ON DELETE CASCADE);");
  const std::vector<TCtrData*> keys = p.Constraints();
  ASSERT_EQ(keys.size(), 1u);
  const TCtrData& fk = *keys[0];
  EXPECT_EQ(fk.ctType(), ctFKey);
  EXPECT_EQ(fk.OnDelete, TUDAction::udaCascade);
  EXPECT_EQ(fk.OnUpdate, TUDAction::udaNoAction);
  EXPECT_TRUE(fk.RefFlds.Empty());
  EXPECT_EQ(fk.Flds.Names(), std::vector<std::string>{"col"});
  EXPECT_EQ(fk.Schema(), "app");
  EXPECT_EQ(fk.TblName(), "c");
  EXPECT_EQ(fk.RefTblName(), "t");
  EXPECT_EQ(fk.RefSchema(), "app");
  // The server's own name, kept as such.
  EXPECT_EQ(fk.ObjName(), "");
  EXPECT_EQ(fk.SysName, "c_col_fkey");
}

TEST(PGKeyTest, KeysOfAnotherSchemaKeepBothSchemas) {
  TPGParse p(
      "ALTER TABLE ONLY s.c\n"
      "    ADD CONSTRAINT c_fk FOREIGN KEY (t_id) REFERENCES s2.t(id) ON UPDATE SET NULL ON DELETE SET "
      "DEFAULT;\n"
      "ALTER TABLE ONLY s.c ADD CONSTRAINT c_u UNIQUE (a, b);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  const std::vector<TCtrData*> keys = p.Constraints();
  ASSERT_EQ(keys.size(), 2u);
  const TCtrData& fk = *keys[0];
  EXPECT_EQ(fk.ObjName(), "c_fk");
  EXPECT_EQ(fk.Schema(), "s");
  EXPECT_EQ(fk.TblName(), "c");
  EXPECT_EQ(fk.RefSchema(), "s2");
  EXPECT_EQ(fk.RefFlds.Names(), std::vector<std::string>{"id"});
  EXPECT_EQ(fk.OnUpdate, TUDAction::udaNull);
  EXPECT_EQ(fk.OnDelete, TUDAction::udaDefault);
  EXPECT_EQ(keys[1]->ObjName(), "c_u");
  EXPECT_EQ(keys[1]->Schema(), "s");
  EXPECT_EQ(keys[1]->ctType(), ctUnique);
}

// A key made from a unique index built beforehand takes its columns, and the
// index becomes the key's (an unnamed key takes the index's name). USING
// INDEX TABLESPACE names no index.
TEST(PGKeyTest, AKeyUsingAnIndexTakesItOver) {
  TPGParse p(
      "CREATE TABLE t (a integer, b integer, c integer);\n"
      "CREATE UNIQUE INDEX t_ab ON t (a, b);\n"
      "CREATE UNIQUE INDEX t_c ON t (c);\n"
      "CREATE INDEX t_b ON t (b);\n"
      "ALTER TABLE t ADD CONSTRAINT t_ab_key UNIQUE USING INDEX t_ab DEFERRABLE;\n"
      "ALTER TABLE t ADD PRIMARY KEY USING INDEX t_c;\n"
      "ALTER TABLE t ADD UNIQUE USING INDEX TABLESPACE fast;\n");
  std::vector<std::string> keys;
  for (const TCtrData* k : p.Constraints()) {
    std::string columns;
    for (const std::string& c : k->Flds.Names()) columns += (columns.empty() ? "" : ",") + c;
    keys.push_back(k->ObjName() + "(" + columns + ")");
  }
  EXPECT_THAT(keys, UnorderedElementsAre("t_ab_key(a,b)", "t_c(c)", "t_key()"));
  EXPECT_THAT(p.SortedNames(p.Model.Idx), ElementsAre("t_b"));
  EXPECT_FALSE(p.Column("public.t", "c")->Nullable);  // a primary key's column
}

TEST(PGKeyTest, EveryKeyOfAColumnAndOfATable) {
  TPGParse p(
      "CREATE TABLE t (\n"
      "  id int CONSTRAINT t_key PRIMARY KEY,\n"
      "  code text UNIQUE,\n"
      "  qty int CHECK (qty > 0),\n"
      "  a int, b int,\n"
      "  CHECK (a < b),\n"
      "  UNIQUE (a, b) DEFERRABLE INITIALLY DEFERRED,\n"
      "  FOREIGN KEY (a) REFERENCES u);\n"
      "CREATE TABLE u (x int PRIMARY KEY);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  std::vector<std::string> keys;
  for (const TCtrData* c : p.Constraints())
    keys.push_back(std::to_string(static_cast<int>(c->ctType())) + " " + c->ObjName() + "/" + c->SysName +
                   " (" + ::testing::PrintToString(c->Flds.Names()) + ") " + c->Body +
                   ::testing::PrintToString(c->RefFlds.Names()));
  // Keys the script leaves unnamed have the names the server gives them.
  EXPECT_THAT(
      keys, ::testing::UnorderedElementsAre("0 t_key/ ({ \"id\" }) {}", "1 t_code_key/ ({ \"code\" }) {}",
                                            "3 t_qty_check/ ({ \"qty\" }) (qty > 0){}",
                                            "3 /t_check ({}) (a < b){}", "1 t_a_b_key/ ({ \"a\", \"b\" }) {}",
                                            // completed from u's key once all is read
                                            "2 /t_a_fkey ({ \"a\" }) { \"x\" }", "0 /u_pkey ({ \"x\" }) {}"));
  EXPECT_FALSE(p.Column("public.t", "id")->Nullable);  // a key's columns are NOT NULL
  EXPECT_FALSE(p.Column("public.u", "x")->Nullable);
  for (const TCtrData* c : p.Constraints())
    EXPECT_EQ(c->DeferrableInitiallyDeferred, c->ObjName() == "t_a_b_key") << c->ObjName();
}

// The name the server chooses for an unnamed key is numbered while a key,
// check or index of its schema, or a table, holds it; what a script drops
// frees its names again.
TEST(PGKeyTest, AChosenNameTakenInTheSchemaIsNumbered) {
  struct Case {
    std::string_view Script;
    std::vector<std::string> Names;  // of every key, sorted
  };
  const Case cases[] = {
      {"CREATE TABLE t (a int CHECK (a > 0) CHECK (a < 9));", {"t_a_check", "t_a_check1"}},
      {"CREATE TABLE a_b (c int CHECK (c > 0));\nCREATE TABLE a (b_c int CHECK (b_c > 0));",
       {"a_b_c_check", "a_b_c_check1"}},
      {"CREATE TABLE t (a int);\nCREATE INDEX t_a_check ON t (a);\nALTER TABLE t ADD CHECK (a > 0);",
       {"t_a_check1"}},
      {"CREATE TABLE t_pkey (x int);\nCREATE TABLE t (id int PRIMARY KEY);", {"t_pkey1"}},
      {"CREATE TABLE s.t (a int CHECK (a > 0));\nCREATE TABLE t (a int CHECK (a > 0));",
       {"t_a_check", "t_a_check"}},
      // An object filed between the drop and the next unnamed key.
      {"CREATE TABLE t (a int CHECK (a > 0));\nALTER TABLE t DROP CONSTRAINT t_a_check;\n"
       "CREATE INDEX i ON t (a);\nALTER TABLE t ADD CHECK (a > 1);",
       {"t_a_check"}},
      {"CREATE TABLE t (a int);\nCREATE INDEX t_a_check ON t (a);\nDROP INDEX t_a_check;\n"
       "ALTER TABLE t ADD CHECK (a > 0);",
       {"t_a_check"}},
      {"CREATE TABLE t (a int, b int CHECK (b > 0));\nCREATE INDEX t_a_check ON t (a);\nDROP INDEX "
       "t_a_check;\n"
       "ALTER TABLE t ADD UNIQUE (b);\nALTER TABLE t ADD CHECK (a > 0);",
       {"t_a_check", "t_b_check", "t_b_key"}},
      {"CREATE TABLE t (id int PRIMARY KEY);\nDROP TABLE t;\nCREATE TABLE t (id int PRIMARY KEY);",
       {"t_pkey"}},
      {"CREATE TABLE t (id int PRIMARY KEY);\nCREATE TABLE u (id int PRIMARY KEY);\nDROP TABLE t;\n"
       "CREATE TABLE t (id int PRIMARY KEY, CHECK (id > 0));",
       {"t_id_check", "t_pkey", "u_pkey"}},
  };
  for (const Case& c : cases) {
    TPGParse p(std::string(c.Script));
    EXPECT_THAT(p.ErrorTexts(), IsEmpty()) << c.Script;
    std::vector<std::string> names;
    for (const TCtrData* key : p.Constraints()) names.push_back(key->ObjName() + key->SysName.str());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.Names) << c.Script;
  }
}

TEST(PGKeyTest, AReferenceWithoutColumnsTakesThePrimaryKeyOfItsOwnSchemasTable) {
  TPGParse p(
      "CREATE TABLE s.u (k int PRIMARY KEY);\n"
      "CREATE TABLE u (x int, y int, PRIMARY KEY (x, y));\n"
      "CREATE TABLE v (a int UNIQUE);\n"
      "CREATE TABLE t (a int REFERENCES u, b int REFERENCES s.u, c int REFERENCES v);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  std::map<std::string, std::vector<std::string>> referenced;
  for (const TCtrData* key : p.Constraints())
    if (key->ctType() == ctFKey) referenced[key->Flds.Names().front()] = key->RefFlds.Names();
  EXPECT_EQ(referenced["a"], (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(referenced["b"], std::vector<std::string>{"k"});
  EXPECT_TRUE(referenced["c"].empty());  // a table without a primary key: the columns stay unnamed
}

TEST(PGKeyTest, DroppingKeysAndColumns) {
  TPGParse p(
      "CREATE TABLE t (a int PRIMARY KEY, b int UNIQUE, c int);\n"
      "CREATE INDEX t_c ON t (c);\n"
      "ALTER TABLE t DROP CONSTRAINT t_b_key;\n"
      "ALTER TABLE t DROP COLUMN c;\n"
      "ALTER TABLE t DROP CONSTRAINT IF EXISTS t_pkey;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_TRUE(p.Constraints().empty());
  EXPECT_EQ(p.Model.Idx.Count(), 0);
  EXPECT_EQ(p.Table("public.t")->FldCount(), 2);
}

}  // namespace
}  // namespace qln

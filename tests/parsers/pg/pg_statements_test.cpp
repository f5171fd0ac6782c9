// The PostgreSQL statement loop: the search path, what each statement is
// reported as, errors and where reading goes on, psql commands and COPY data,
// and what the model does not hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/extract/custom_extract.h"
#include "core/extract/db_structure.h"
#include "parsers/pg/pg_parse.h"

namespace qln {
namespace {

using test::TPGParse;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using enum TStatType;
using enum TDbObject;
using enum TDbOperation;

TEST(PGSearchPathTest, NamesTakeTheFirstSchemaOfThePath) {
  struct Case {
    std::string_view Script;
    std::string_view Table;
  };
  const Case cases[] = {
      {"SET SEARCH_PATH = app, public;\nCREATE TABLE t (a int);", "app.t"},
      {"SET search_path TO app, public;\nCREATE TABLE t (a int);", "app.t"},
      {"SET search_path = \"$user\", public;\nCREATE TABLE t (a int);", "public.t"},
      {"SET search_path = \"Sales\";\nCREATE TABLE t (a int);", "Sales.t"},
      // An empty path leaves names in public: pg_dump empties it and qualifies every name.
      {"SELECT pg_catalog.set_config('search_path', '', false);\nCREATE TABLE t (a int);", "public.t"},
      {"SELECT pg_catalog.set_config('search_path', 'app, public', false);\nCREATE TABLE t (a int);",
       "app.t"},
      {"SET search_path = '';\nCREATE TABLE t (a int);", "public.t"},
      {"SET search_path = app;\nCREATE TABLE other.t (a int);", "other.t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    TPGParse p(c.Script);
    EXPECT_THAT(p.ErrorTexts(), IsEmpty());
    EXPECT_EQ(p.Keys(p.Model.Tbl), std::vector<std::string>{std::string(c.Table)});
  }
}

// The parser keeps its path from text to text (the files of one run); a
// reader's next run starts again in public.
TEST(PGSearchPathTest, KeptAcrossTextsAndResetForANewRun) {
  TPGParse p("SET search_path = app;\nCREATE TABLE t (a int);");
  p.Parse("CREATE TABLE u (a int);");
  EXPECT_EQ(p.Keys(p.Model.Tbl), (std::vector<std::string>{"app.t", "app.u"}));
  p.Parser.StartRun();
  p.Parse("CREATE TABLE v (a int);");
  EXPECT_NE(p.Table("public.v"), nullptr);
}

// Unqualified names are looked up through the whole path, as the server does.
TEST(PGSearchPathTest, CommentsFindTheirObjectThroughThePath) {
  TPGParse p(
      "CREATE TABLE public.t (c int);\n"
      "CREATE SEQUENCE public.s;\n"
      "CREATE INDEX t_c ON public.t (c);\n"
      "SET search_path = app, public;\n"
      "COMMENT ON TABLE t IS 'table';\n"
      "COMMENT ON COLUMN t.c IS 'column';\n"
      "COMMENT ON SEQUENCE s IS 'sequence';\n"
      "COMMENT ON INDEX t_c IS 'index';\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Table("public.t")->Description, "table");
  EXPECT_EQ(p.Column("public.t", "c")->Description, "column");
  EXPECT_EQ(p.Sequence("public.s")->Description, "sequence");
  EXPECT_EQ(p.Index("public.t.t_c")->Description, "index");
}

// A dump comments each index and key right after making it: the comment
// finds its object among those made since, those dropped and made again, and
// where a name is held twice, the one the list's order gives last.
TEST(PGSearchPathTest, CommentsOnIndexesAndKeysFindTheirObjectAsTheScriptGoesOn) {
  TPGParse p(
      "CREATE TABLE t (a int, b int CHECK (b > 0));\n"
      "CREATE INDEX t_a ON t (a);\n"
      "COMMENT ON INDEX t_a IS 'first';\n"
      "CREATE TABLE u (a int, CONSTRAINT u_a_key UNIQUE (a));\n"
      "CREATE INDEX u_a ON u (a);\n"
      "COMMENT ON INDEX u_a IS 'second';\n"
      "COMMENT ON CONSTRAINT t_b_check ON t IS 'unnamed';\n"
      "COMMENT ON CONSTRAINT u_a_key ON u IS 'named';\n"
      "DROP INDEX t_a;\n"
      "CREATE INDEX t_a ON t (b);\n"
      "COMMENT ON INDEX t_a IS 'again';\n"
      "CREATE INDEX i ON u (a);\n"
      "COMMENT ON INDEX i IS 'of u';\n"
      "CREATE INDEX i ON t (a);\n"
      "COMMENT ON INDEX i IS 'last';\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_EQ(p.Index("public.u.u_a")->Description, "second");
  EXPECT_EQ(p.Index("public.t.t_a")->Description, "again");
  EXPECT_EQ(p.Index("public.t.t_a")->Flds.Names(), std::vector<std::string>{"b"});
  std::map<std::string, std::string> keys;
  for (const TCtrData* key : p.Constraints()) keys[key->ObjName() + key->SysName.str()] = key->Description;
  EXPECT_EQ(keys["t_b_check"], "unnamed");
  EXPECT_EQ(keys["u_a_key"], "named");
  // Two indexes named i, which the model keys by their tables: t's comes
  // first in the list, u's last, and takes both comments.
  EXPECT_EQ(p.Index("public.u.i")->Description, "last");
  EXPECT_EQ(p.Index("public.t.i")->Description, "");
}

TEST(PGStatementTest, EachStatementIsReportedWithWhatItDoes) {
  TPGParse p(
      "SET default_table_access_method = heap;\n"
      "SET search_path = public;\n"
      "SELECT pg_catalog.setval('s', 1, false);\n"
      "CREATE TABLE t (c int);\n"
      "COMMENT ON COLUMN t.c IS 'x';\n"
      "COMMENT ON TABLE s1.t IS 'y';\n"
      "GRANT SELECT ON TABLE t TO PUBLIC;\n"
      "INSERT INTO t VALUES (1);\n"
      "COMMIT;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_THAT(p.Warnings(), IsEmpty());  // a grant stores nothing, and says nothing
  ASSERT_EQ(p.Statements.size(), 9u);
  EXPECT_EQ(p.Statements[0].Type, stSet);
  EXPECT_EQ(p.Statements[1].Type, stStatement);
  // setval moves a sequence: an executor loading the script must run it.
  EXPECT_EQ(p.Statements[2].Type, stStatement);
  EXPECT_EQ(p.Statements[3].Text, "CREATE TABLE t (c int)");
  EXPECT_EQ(p.Statements[3].ObjType, dboTable);
  EXPECT_EQ(p.Statements[3].Operation, odbCreate);
  EXPECT_EQ(p.Statements[3].ObjName, "t");
  const test::TPGStatement& column = p.Statements[4];
  EXPECT_EQ(column.Type, stDescription);
  EXPECT_EQ(column.ObjType, dboField);
  EXPECT_EQ(column.ObjName, "c");
  EXPECT_EQ(column.OwnName, "t");
  EXPECT_EQ(p.Statements[5].ObjName, "t");
  EXPECT_EQ(p.Statements[5].OwnName, "s1");
  EXPECT_EQ(p.Statements[6].Type, stStatement);
  EXPECT_EQ(p.Statements[8].Type, st_Commit);
  EXPECT_EQ(p.Column("public.t", "c")->Description, "x");
}

// After an error the rest of the statement is read to its terminator, and
// the next statement is read as if nothing had happened.
TEST(PGStatementTest, AfterAnErrorReadingGoesOnAtTheNextTerminator) {
  TPGParse p(
      "FROBNICATE the (table, x);\n"
      "CREATE TABLE t (a int;\n"
      "CREATE TABLE u (b int);\n");
  EXPECT_THAT(p.Errors(), ElementsAre(::testing::Field(&test::TPGMessage::Line, 1),
                                      ::testing::Field(&test::TPGMessage::Line, 2)));
  EXPECT_EQ(p.Errors().front().Text, "Missing: DDL-statement. <Proc: ParseText>");
  EXPECT_NE(p.Table("public.u"), nullptr);
  EXPECT_EQ(p.Statements.size(), 3u);
}

TEST(PGStatementTest, PsqlCommandsAndCopyRowsAreSkipped) {
  TPGParse p(
      "\\restrict Wft9jEOM5F\n"
      "\\echo Use \"CREATE EXTENSION x\" to load this file. \\quit\n"
      "COPY public.t (a, b) FROM stdin;\n"
      "1\tit's; not (sql\n"
      "2\t$$\n"
      "\\.\n"
      "CREATE TABLE u (b int);\n"
      "\\unrestrict Wft9jEOM5F\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  ASSERT_EQ(p.Statements.size(), 2u);
  EXPECT_EQ(p.Statements[0].Text, "COPY public.t (a, b) FROM stdin");
  EXPECT_NE(p.Table("public.u"), nullptr);
}

// What the model does not hold is read to its end and named by one warning at
// its line; nothing is an error.
TEST(PGStatementTest, KindsTheModelLacksAreNamedByAWarning) {
  TPGParse p(
      "CREATE EXTENSION IF NOT EXISTS hstore WITH SCHEMA public;\n"
      "CREATE TYPE mood AS ENUM ('sad', 'ok');\n"
      "CREATE MATERIALIZED VIEW mv AS SELECT 1;\n"
      "CREATE FOREIGN TABLE ft (a int) SERVER s;\n"
      "CREATE POLICY p ON t USING (a > 0);\n"
      "CREATE PROCEDURE pr() AS $$ SELECT 1; $$ LANGUAGE sql;\n"
      "DO $$ BEGIN PERFORM 1; END $$;\n"
      "CREATE TABLE t (a int);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  std::vector<int> lines;
  for (const test::TPGMessage& w : p.Warnings()) lines.push_back(w.Line);
  EXPECT_THAT(lines, ElementsAre(1, 2, 3, 4, 5, 6, 7));
  EXPECT_EQ(
      p.Warnings()[0].Text,
      "Not held in the model, statement skipped: CREATE EXTENSION IF NOT EXISTS hstore WITH SCHEMA public");
  EXPECT_THAT(p.Warnings()[5].Text,
              HasSubstr("Not held in the model, statement skipped: CREATE PROCEDURE pr"));
  EXPECT_EQ(p.Statements.size(), 8u);
  EXPECT_EQ(p.Keys(p.Model.Tbl), std::vector<std::string>{"public.t"});
  EXPECT_EQ(p.Keys(p.Model.Viw), std::vector<std::string>{});
}

// A script read without CREATE SCHEMA still has the schema public, with the
// comment the server gives it (pg_dump leaves that comment out).
TEST(PGStatementTest, ThePublicSchemaIsAlwaysThere) {
  TPGParse p("CREATE SCHEMA IF NOT EXISTS public;\nCREATE SCHEMA app AUTHORIZATION bob;\n");
  EXPECT_THAT(p.Warnings(), IsEmpty());  // no second public
  EXPECT_EQ(p.Keys(p.Model.Sch), (std::vector<std::string>{"app", "public"}));
  EXPECT_EQ(p.Model.GetSchema("public")->Description, "standard public schema");
  EXPECT_EQ(p.Model.GetSchema("app")->OwnUser(), "bob");
}

// The stored SELECT of a view, read again for the catalogue reader: a message
// names the view.
TEST(PGStatementTest, AStoredViewTextIsReadAgainAndErrorsNameTheView) {
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  auto view = std::make_unique<TViwData>(&model);
  view->SetObjName("v");
  view->SetSchema("public");
  view->Body = " SELECT t.a\n   FROM t;";
  TViwData* v = static_cast<TViwData*>(model.AddObj(std::move(view)));
  TPGSQLParser parser(nullptr);
  parser.OnErrorMessage = [](TObject*, const std::string&) {};
  parser.Objs = &model;
  parser.ParseObjText(v);
  EXPECT_EQ(v->Body, "SELECT t.a\r\n   FROM t");
  EXPECT_EQ(parser.MsgManager().Count(), 0u);
  v->Body = "SELECT 'never closed";
  parser.ParseObjText(v);
  ASSERT_EQ(parser.MsgManager().ErrCount(), 1);
  EXPECT_EQ(parser.MsgManager().Messages(0).Msg,
            "View v: String beginning at line 1, column 8 is never closed.");
  EXPECT_EQ(parser.MsgManager().Messages(0).Obj, v);
}

TEST(PGStatementTest, NormalizesTheDefaultsOlderServersStore) {
  struct Case {
    std::string_view Stored, Kept;
  };
  const Case cases[] = {
      {"('now'::text)::date", "current_date"},
      {"''::character varying", "''"},
      {"''::text", "''"},
      {"('now'::text)::timestamp(6) with time zone", "current_timestamp"},
      {"now()", "current_timestamp"},
      {"NOW()", "NOW()"},
      {"0", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(PGNormalizeDefault(c.Stored), c.Kept) << c.Stored;
}

// A read writes a line for each object only when the run asked for the full
// log; the line of the script itself comes either way.
TEST(PGObjectLogTest, ObjectLinesComeOnlyWithTheFullLog) {
  for (const bool full : {true, false}) {
    TDBStructure structure;
    structure.Metadata()->SetDatabaseType(TDatabaseType::dbPostgreSQL);
    TCustomExtract extractor;
    extractor.SetDBStructure(&structure);
    extractor.ShowFullLog = full;
    std::vector<std::string> log;
    extractor.OnLogNextLine = [&](TObject*, const std::string& line) { log.push_back(line); };
    TPGSQLParser parser(&extractor);
    parser.SetScriptFileName("s.sql");
    parser.ParseScript({"CREATE TABLE t (a integer PRIMARY KEY);", "CREATE INDEX ix ON t (a);"},
                       structure.Metadata());
    EXPECT_EQ(structure.Metadata()->Idx.Count(), 1);
    if (full)
      EXPECT_THAT(log, ElementsAre("Parse Script: s.sql", HasSubstr("PRIMARY KEY"), "Table: t", HasSubstr("ix")));
    else
      EXPECT_THAT(log, ElementsAre("Parse Script: s.sql"));
  }
}

// A parser outside a reader writes the object lines to its own listener.
TEST(PGObjectLogTest, AParserOutsideAReaderWritesObjectLinesToItsListener) {
  TObjs model;
  model.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  std::vector<std::string> log;
  TPGSQLParser parser(nullptr);
  parser.OnLogNextLine = [&](TObject*, const std::string& line) { log.push_back(line); };
  parser.SetScriptFileName("s.sql");
  parser.ParseScript({"CREATE TABLE t (a integer PRIMARY KEY);"}, &model);
  EXPECT_THAT(log, ElementsAre("Parse Script: s.sql", HasSubstr("PRIMARY KEY"), "Table: t"));
}

}  // namespace
}  // namespace qln

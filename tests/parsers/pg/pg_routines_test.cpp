// Functions, triggers, rules, types, operators, operator classes and
// conversions as PostgreSQL scripts and pg_dump write them, and what function
// bodies and view queries use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/model/conversion.h"
#include "core/model/operator.h"
#include "core/model/operator_class.h"
#include "core/model/procedure.h"
#include "core/model/rule.h"
#include "core/model/trigger.h"
#include "parsers/pg/pg_parse.h"
#include "rtl/text.h"

namespace qln {
namespace {

using test::TPGParse;
using test::WarningTexts;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// Runs PostgreSQL scripts through the parser and checks the model objects, warnings, errors and
// dependency links that result. A test builds a TPGParse from a script string, looks at its error
// texts, then fetches objects from the model's lists, often by a key such as "public.f(integer)".
// Two helpers serve the tests: Function looks a routine up by its full key and gives null when the
// entry is absent or of another type, and PgUses turns an object's links into strings the matchers
// can compare. The stored-text test takes another path: it fills objects by hand and passes them
// to ParseObjText, with a model that a script has already populated.
TPrcData* Function(const TPGParse& p, std::string_view key) {
  return dynamic_cast<TPrcData*>(p.Model.Prc.Find(key));
}

// What an object uses: "key" for the whole object, "key.column" for a column.
std::vector<std::string> PgUses(const TDbObj* obj) {
  std::vector<std::string> out;
  for (const auto& d : obj->UseOf()) {
    // A column's link names the column; its table or view is beside it.
    const TDbObj* owner = d->Obj->FieldOwner();
    // A link to column x of table t gives the owner's key plus the column name, "public.t" + "." +
    // "x" = "public.t.x"; a link to the table itself has no owner and gives "public.t".
    std::string s = owner != nullptr ? owner->ObjKeyDef() + "." + d->Obj->ObjName() : d->Obj->ObjKeyDef();
    // Repeated strings are dropped and the order of first use is kept, so a test lists a column
    // once however many times the text names it.
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  }
  return out;
}

// Both tables have a column id, while x and name belong to t and y belongs to u. A link such as
// "public.u.id" therefore shows that the parser picked the right table and did not just match a
// column name. Each statement ends in a line break, so a test can append its own script directly.
constexpr const char* kPgTables =
    "CREATE TABLE t (id integer, x integer, name text);\n"
    "CREATE TABLE u (id integer, y integer);\n";

// ---- Functions

TEST(PGFunctionTest, HeaderOptionsAndBodyParsedAfterTheScript) {
  // The first function covers an OUT parameter, SETOF and a dollar-quoted body; the second covers
  // an unnamed parameter, the two-string AS of a C function and the old WITH (isCachable) form.
  TPGParse p(
      "CREATE OR REPLACE FUNCTION f(a integer, OUT b text) RETURNS SETOF record AS $$ BEGIN RETURN; END $$ "
      "LANGUAGE plpgsql STABLE STRICT;\n"
      "CREATE FUNCTION c(integer) RETURNS integer AS 'mylib', 'my_fn' LANGUAGE C WITH (isCachable);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_THAT(WarningTexts(p), IsEmpty());
  // The keys come in alphabetical order, not script order: f is created first but listed second.
  // An OUT parameter counts in the key, hence "f(integer, text)".
  EXPECT_EQ(p.Keys(p.Model.Prc), (std::vector<std::string>{"public.c(integer)", "public.f(integer, text)"}));
  const TPrcData* f = Function(p, "public.f(integer, text)");
  // ASSERT stops the test here when the lookup fails, before the pointer is dereferenced below.
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Params.size(), 2u);
  EXPECT_EQ(f->Params[0]->ObjName(), "a");
  EXPECT_EQ(f->Params[0]->InOut, TParamInOutType::ioIn);
  EXPECT_EQ(f->Params[1]->ObjName(), "b");
  EXPECT_EQ(f->Params[1]->InOut, TParamInOutType::ioOut);
  EXPECT_TRUE(f->Func);
  EXPECT_TRUE(f->RetSetOf);
  EXPECT_EQ(f->RetValue, "record");
  EXPECT_EQ(f->Language, "plpgsql");
  EXPECT_EQ(f->Volatile, "STABLE");
  EXPECT_TRUE(f->ProcStrict);
  // The blanks next to the dollar quotes belong to the body and must survive.
  EXPECT_EQ(f->Body, " BEGIN RETURN; END ");
  // The script first, then the bodies.
  ASSERT_FALSE(p.Log.empty());
  // The statement for c follows the one for f in the script, so f's body as the last log entry
  // shows that bodies wait until the statements have been read.
  EXPECT_EQ(p.Log.back(), "Parse body: public.f");

  const TPrcData* c = Function(p, "public.c(integer)");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Params[0]->ObjName(), "");
  // With two strings after AS, the first is the object file and the second the link symbol;
  // neither is a body, so Body stays empty.
  EXPECT_EQ(c->ObjFile, "mylib");
  EXPECT_EQ(c->LinkSymbol, "my_fn");
  EXPECT_EQ(c->Body, "");
  // Unquoted C is folded to lower case like any other name.
  EXPECT_EQ(c->Language, "c");
  // isCachable is the older spelling of IMMUTABLE and sets the same field.
  EXPECT_EQ(c->Volatile, "IMMUTABLE");
  EXPECT_EQ(c->Returns.size(), 1u);
}

// The server keeps a body as written, its edge whitespace too: a body read
// back from the statement the model writes is the body it was read from.
TEST(PGFunctionTest, ABodyWrittenAndReadAgainIsTheSame) {
  // The sources use LF and the expected bodies CRLF, because the model holds bodies with CRLF. The
  // last two cases are hard to quote again. A body containing $$ would end early between plain $$
  // marks. A body ending in $ would form $$$ with the closing mark, so the string would end one
  // character too soon and lose its last dollar.
  const struct {
    const char* What;
    const char* Source;  // the AS part of the statement
    const char* Body;
  } cases[] = {
      {"edge line breaks", "$$\nbegin\n\treturn 1;\nend;\n$$", "\r\nbegin\r\n\treturn 1;\r\nend;\r\n"},
      {"edge blanks", "' begin return 1; end; '", " begin return 1; end; "},
      {"holds $$", "$_$begin return length('$$'); end;$_$", "begin return length('$$'); end;"},
      {"ends in $", "$f$begin return 1; end; -- $$f$", "begin return 1; end; -- $"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The function takes no parameters in any case, so the key "public.f()" serves for all of
    // them.
    TPGParse p(std::string("CREATE FUNCTION f() RETURNS integer AS ") + c.Source + " LANGUAGE plpgsql;\n");
    ASSERT_THAT(p.ErrorTexts(), IsEmpty());
    const TPrcData* f = Function(p, "public.f()");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Body, c.Body);
    // As a saved PostgreSQL script holds it: LF line breaks.
    TPGParse again(ReplaceAll(f->Def(), "\r\n", "\n") + ";\n");
    // The text just parsed is Def() with its CRLF turned into LF and a semicolon added. A failure
    // here means the model wrote a statement its own parser cannot read, so the message shows that
    // statement.
    ASSERT_THAT(again.ErrorTexts(), IsEmpty()) << f->Def();
    const TPrcData* g = Function(again, "public.f()");
    ASSERT_NE(g, nullptr) << f->Def();
    // The second body is compared with the same literal as the first, so a change made on both
    // passes cannot go unnoticed, as it could if the two bodies were only compared with each
    // other.
    EXPECT_EQ(g->Body, c.Body) << f->Def();
  }
}

// The first three parameters are bare types of several words, so the parser must not take "double"
// or "timestamp" for a parameter name. VARIADIC n integer is the one with a name.
TEST(PGFunctionTest, ParametersWithoutNamesAndReturnedTables) {
  TPGParse p(
      "CREATE FUNCTION g(double precision, character varying, timestamp with time zone, VARIADIC n integer) "
      "RETURNS TABLE(a integer, b text)\n    LANGUAGE sql\n    AS $$ SELECT 1, 'x' $$;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  // Exactly one function must exist, as the next line dereferences begin().
  ASSERT_EQ(p.Model.Prc.Count(), 1);
  const auto* g = static_cast<TPrcData*>(*p.Model.Prc.begin());
  // Types are normalised in the key: "character varying" becomes "varchar". The variadic parameter
  // counts by its type alone, without the keyword or the name.
  EXPECT_EQ(g->ObjKeyDef(),
            "public.g(double precision, varchar, timestamp with time zone, integer)");
  EXPECT_EQ(g->Params[3]->InOut, TParamInOutType::ioVariadic);
  // The columns of RETURNS TABLE stay in the text of the return value and do not become
  // parameters, which is why the key above has four types and not six.
  EXPECT_EQ(g->RetValue, "TABLE(a integer, b text)");
  EXPECT_THAT(g->Def(), HasSubstr("RETURNS TABLE(a integer, b text)"));
}

TEST(PGFunctionTest, OptionsTheModelDoesNotKeepAreNamedOnTheirLine) {
  TPGParse p(
      "CREATE FUNCTION f() RETURNS integer\n"
      "    LANGUAGE sql IMMUTABLE LEAKPROOF\n"
      "    PARALLEL SAFE\n"
      "    SECURITY DEFINER\n"
      "    SET search_path TO 'public', 'pg_temp'\n"
      "    COST 5\n"
      "    AS $$ SELECT 1 $$;\n"
      "CREATE FUNCTION s(a integer DEFAULT 0) RETURNS integer LANGUAGE sql RETURN a;\n"
      "ALTER FUNCTION f() OWNER TO bob;\n"
      "ALTER FUNCTION f() SET work_mem = '1MB';\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  // COST and OWNER TO are absent from this list, so they must pass without a warning. The strings
  // are compared whole, which also fixes how a clause is quoted back, for example both values of
  // search_path.
  EXPECT_THAT(WarningTexts(p),
              ElementsAre("2: Not held in the model: LEAKPROOF of function public.f",
                          "3: Not held in the model: PARALLEL SAFE of function public.f",
                          "4: Not held in the model: SECURITY DEFINER of function public.f",
                          "5: Not held in the model: SET search_path TO 'public', 'pg_temp' of function public.f",
                          "8: Not held in the model: DEFAULT 0 of parameter a of function public.s",
                          "8: Not held in the model: the body RETURN of function public.s (the function is left out)",
                          "10: Not held in the model: SET work_mem = '1MB' of function public.f"));
  // Dropping an option leaves f in the model, but s is left out entirely because its body has the
  // RETURN form.
  EXPECT_EQ(p.Keys(p.Model.Prc), std::vector<std::string>{"public.f()"});
  EXPECT_EQ(Function(p, "public.f()")->OwnUser(), "bob");
  EXPECT_EQ(Function(p, "public.f()")->Volatile, "IMMUTABLE");
}

TEST(PGFunctionTest, CommentOnFunctionFindsItByItsArgumentTypes) {
  // Two overloads of f and a single g cover the three outcomes: found by types, found by name
  // because there is one candidate, and refused because there are two.
  TPGParse p(
      "CREATE FUNCTION f(a integer) RETURNS integer LANGUAGE sql AS 'select 1';\n"
      "CREATE FUNCTION f(a text, OUT b integer) RETURNS integer LANGUAGE sql AS 'select 1';\n"
      "CREATE FUNCTION g() RETURNS integer LANGUAGE sql AS 'select 1';\n"
      "COMMENT ON FUNCTION public.f(a text) IS 'on text';\n"
      "COMMENT ON FUNCTION g IS 'only one';\n"
      "COMMENT ON FUNCTION f IS 'which?';\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  // The comment names f(a text), yet the key is "f(text, integer)": the OUT parameter is part of
  // the key but may be left out of the argument list in COMMENT ON FUNCTION.
  EXPECT_EQ(Function(p, "public.f(text, integer)")->Description, "on text");
  // An empty description shows that neither the comment meant for the text overload nor the
  // ambiguous one landed here.
  EXPECT_EQ(Function(p, "public.f(integer)")->Description, "");
  EXPECT_EQ(Function(p, "public.g()")->Description, "only one");
  EXPECT_THAT(WarningTexts(p), ElementsAre(HasSubstr("6: COMMENT ON FUNCTION f without argument types")));
}

// The functions a statement names are found through a lookup the parser keeps
// while it files functions: an overload made or dropped since is seen.
TEST(PGFunctionTest, AFunctionNamedWithoutTypesIsFoundAsTheScriptStandsThen) {
  TPGParse p(
      "CREATE FUNCTION f(a integer) RETURNS integer LANGUAGE sql AS 'select 1';\n"
      "COMMENT ON FUNCTION f IS 'one';\n"
      "CREATE FUNCTION f(a text) RETURNS integer LANGUAGE sql AS 'select 2';\n"
      "COMMENT ON FUNCTION f IS 'which?';\n"
      "DROP FUNCTION f(text);\n"
      "COMMENT ON FUNCTION f IS 'again one';\n"
      "CREATE SCHEMA s;\n"
      "CREATE FUNCTION s.f(a integer) RETURNS integer LANGUAGE sql AS 'select 3';\n"
      "COMMENT ON FUNCTION s.f IS 'in s';\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_THAT(WarningTexts(p), ElementsAre(HasSubstr("4: COMMENT ON FUNCTION f without argument types")));
  EXPECT_EQ(p.Keys(p.Model.Prc), (std::vector<std::string>{"public.f(integer)", "s.f(integer)"}));
  // "again one" has replaced "one", so the name was unique again after the DROP. The function of
  // the same name in schema s is created later and does not touch this description.
  EXPECT_EQ(Function(p, "public.f(integer)")->Description, "again one");
  EXPECT_EQ(Function(p, "s.f(integer)")->Description, "in s");
}

// ---- What bodies and views use

TEST(PGBodyTest, AViewDependsOnItsSourcesAndTheirColumns) {
  TPGParse p(std::string(kPgTables) +
             "CREATE VIEW v AS SELECT a.x, b.y FROM t a JOIN u b ON a.id = b.id;\n"
             "CREATE VIEW w AS SELECT id, name AS title FROM t;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  // The aliases a and b are resolved to their tables, and columns named only in the join condition
  // count as used too.
  EXPECT_THAT(PgUses(p.View("public.v")), UnorderedElementsAre("public.t", "public.u", "public.t.x",
                                                               "public.u.y", "public.t.id", "public.u.id"));
  const TViwData* w = p.View("public.w");
  std::vector<std::string> fields;
  for (const auto& f : w->Flds) fields.push_back(f->ObjName());
  // The view's own field takes the alias title, while the link checked below goes to the source
  // column, public.t.name.
  EXPECT_EQ(fields, (std::vector<std::string>{"id", "title"}));
  EXPECT_THAT(PgUses(w), UnorderedElementsAre("public.t", "public.t.id", "public.t.name"));
}

// A body the parser could not read used to cost every later view and
// function its column links; only the broken text loses them now.
TEST(PGBodyTest, AnErrorInOneBodyLeavesTheNextViewItsColumnLinks) {
  // The 400 opening parentheses are matched by 400 closing ones, so the text is well formed and
  // its depth alone causes the error.
  std::string deep(400, '(');
  deep += "1" + std::string(400, ')');
  TPGParse p(std::string(kPgTables) +
             "CREATE FUNCTION bad() RETURNS integer LANGUAGE plpgsql AS $$ BEGIN RETURN " + deep +
             "; END $$;\n" + "CREATE VIEW v AS SELECT a.x, b.y FROM t a JOIN u b ON a.id = b.id;\n");
  // Exactly one error is expected: the failure in bad() must not bring further messages from the
  // view that follows.
  ASSERT_THAT(p.ErrorTexts(), ElementsAre(HasSubstr("Nesting too deep")));
  EXPECT_THAT(PgUses(p.View("public.v")), Contains("public.t.x"));
  EXPECT_THAT(PgUses(p.View("public.v")), Contains("public.u.y"));
}

TEST(PGBodyTest, DmlTargetsAreFoundThroughTheSearchPath) {
  TPGParse p(std::string(kPgTables) +
             "CREATE FUNCTION f() RETURNS trigger LANGUAGE plpgsql AS $$\n"
             "DECLARE n integer := 0;\n"
             "BEGIN\n"
             "  INSERT INTO t (id, x) VALUES (NEW.id, 1);\n"
             "  UPDATE u SET y = 2 WHERE id = NEW.id;\n"
             "  DELETE FROM u WHERE y = 0;\n"
             "  RETURN NEW;\n"
             "END $$;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  // The body names t and u without a schema and the links carry public. NEW.id adds no link of its
  // own, and u.y, used by both UPDATE and DELETE, appears once.
  EXPECT_THAT(
      PgUses(Function(p, "public.f()")),
      UnorderedElementsAre("public.t", "public.t.id", "public.t.x", "public.u", "public.u.y", "public.u.id"));
}

// PL/pgSQL and SQL forms a body may use: read for what they use, no error.
TEST(PGBodyTest, PlpgsqlAndSqlFormsReadWithoutError) {
  // The body names columns that neither table has, such as created, owner, flag and ts. The parser
  // must read past them without an error, since it collects uses and does not check that a column
  // exists.
  TPGParse p(
      std::string(kPgTables) +
      "CREATE FUNCTION f(p integer) RETURNS SETOF integer LANGUAGE plpgsql AS $body$\n"
      "<<outer>>\n"
      "DECLARE\n"
      "  r record;\n"
      "  c CURSOR FOR SELECT id FROM u;\n"
      "  arr integer[] := ARRAY[1, 2];\n"
      "BEGIN\n"
      "  RAISE NOTICE 'p is %', p;\n"
      "  PERFORM x FROM t WHERE name ~~ 'a%' AND name IS NOT NULL;\n"
      "  IF p > 0 THEN NEW.x := 1; ELSIF p < 0 THEN p := -p; ELSE NULL; END IF;\n"
      "  FOR i IN REVERSE 10..1 BY 2 LOOP EXIT WHEN i = 3; END LOOP;\n"
      "  FOR r IN SELECT * FROM t ORDER BY id LIMIT 10 OFFSET 2 LOOP RETURN NEXT r.id; END LOOP;\n"
      "  <<inner>> WHILE TRUE LOOP EXIT inner; END LOOP;\n"
      "  CASE p WHEN 1 THEN RETURN QUERY SELECT y FROM u; ELSE RETURN QUERY EXECUTE 'select 1'; END CASE;\n"
      "  EXECUTE format('select %s', p) INTO r USING p;\n"
      "  SELECT count(*) INTO STRICT r FROM t WHERE name::jsonb @> '{}' OR name::json->>'k' = 'v'\n"
      "    AND created > DATE '2020-01-01' AND owner = CURRENT_USER AND flag = FALSE\n"
      "    AND x = ANY (ARRAY[1, 2]) AND ts AT TIME ZONE 'UTC' < now();\n"
      "  GET DIAGNOSTICS p = ROW_COUNT;\n"
      "  RETURN;\n"
      "EXCEPTION\n"
      "  WHEN division_by_zero OR unique_violation THEN RAISE EXCEPTION 'bad' USING ERRCODE = '22012';\n"
      "  WHEN OTHERS THEN NULL;\n"
      "END outer $body$;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  // A superset check, because the body touches much more than this. The listed links come from
  // different forms: public.t.x from PERFORM, for example, and public.u.y from RETURN QUERY.
  EXPECT_THAT(PgUses(Function(p, "public.f(integer)")),
              ::testing::IsSupersetOf({"public.t", "public.u", "public.t.x", "public.u.y", "public.t.name"}));
}

TEST(PGBodyTest, DeepNestingIsAnErrorNotACrash) {
  // Deep enough to overflow the stack of any build where a form has no limit.
  auto repeat = [](std::string_view text) {
    std::string out;
    for (int i = 0; i < 100000; ++i) out += text;
    return out;
  };
  // What is opened 100000 times is never closed, but every statement still ends: the function
  // bodies have their closing $$ and the views a semicolon. The table added after them is thus a
  // statement of its own.
  const std::string cases[] = {
      "CREATE FUNCTION f() RETURNS integer LANGUAGE plpgsql AS $$ BEGIN RETURN " + repeat("(") + " $$;\n",
      "CREATE FUNCTION f() RETURNS integer LANGUAGE plpgsql AS $$ " + repeat("BEGIN ") + " $$;\n",
      "CREATE FUNCTION f() RETURNS integer LANGUAGE plpgsql AS $$ BEGIN " + repeat("IF x THEN ") + " $$;\n",
      "CREATE VIEW v AS SELECT " + repeat("(SELECT ") + ";\n",
      "CREATE VIEW v AS SELECT 1 FROM " + repeat("(") + "t;\n",
  };
  for (const std::string& text : cases) {
    // The trace shows the first 60 characters, as a whole text runs to at least 100000.
    SCOPED_TRACE(text.substr(0, 60));
    TPGParse p(text + "CREATE TABLE after_them (a integer);\n");
    // Other messages may accompany this one, so it is looked for among them and not expected
    // alone.
    EXPECT_THAT(p.ErrorTexts(), Contains(HasSubstr("Nesting too deep")));
    // The parser must recover at the next statement: giving up on the deep text may not cost the
    // table that follows.
    EXPECT_NE(p.Table("public.after_them"), nullptr);
  }
}

// ---- Triggers

TEST(PGTriggerTest, EventsTableFunctionAndArguments) {
  // EXECUTE PROCEDURE is the older spelling of EXECUTE FUNCTION. Both must give the same stored
  // body, written with FUNCTION.
  for (const char* execute : {"EXECUTE FUNCTION trg_fn('x')", "EXECUTE PROCEDURE trg_fn('x')"}) {
    SCOPED_TRACE(execute);
    // The table is in schema s and the function in public, so the checks can tell which of the two
    // a schema came from.
    TPGParse p(std::string("CREATE SCHEMA s;\nCREATE TABLE s.tab (a integer);\n"
                           "CREATE FUNCTION trg_fn() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;\n"
                           "CREATE TRIGGER t BEFORE INSERT OR UPDATE ON s.tab FOR EACH ROW ") +
               execute + ";\n");
    EXPECT_THAT(p.ErrorTexts(), IsEmpty());
    ASSERT_EQ(p.Model.Trg.Count(), 1);
    const auto* t = static_cast<TTrgData*>(*p.Model.Trg.begin());
    EXPECT_EQ(t->ObjName(), "t");
    // A trigger has no schema of its own in PostgreSQL; it takes that of its table.
    EXPECT_EQ(t->Schema(), "s");
    EXPECT_EQ(t->OwnName(), "tab");
    EXPECT_EQ(t->BefAft, TBefAftType::baBefore);
    EXPECT_TRUE(t->InsUpdDel.Contains(TInsUpdDelType::iudInsert));
    EXPECT_TRUE(t->InsUpdDel.Contains(TInsUpdDelType::iudUpdate));
    EXPECT_FALSE(t->InsUpdDel.Contains(TInsUpdDelType::iudDelete));
    EXPECT_TRUE(t->ForEachRow);
    // The function with the schema the search path finds it in, as the server writes it.
    EXPECT_EQ(t->Body, "EXECUTE FUNCTION public.trg_fn('x')");
    // ElementsAre permits nothing else, so the trigger's own table must not appear among its uses.
    EXPECT_THAT(PgUses(t), ElementsAre("public.trg_fn()"));
  }
}

TEST(PGTriggerTest, ClausesTheModelCannotWriteAreNamed) {
  TPGParse p(
      "CREATE TABLE tab (a integer);\n"
      "CREATE TRIGGER w AFTER UPDATE OF a ON tab FOR EACH ROW WHEN (old.a IS DISTINCT FROM new.a) "
      "EXECUTE FUNCTION f();\n"
      "CREATE TRIGGER tr AFTER TRUNCATE ON tab FOR EACH STATEMENT EXECUTE FUNCTION f();\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  // Trigger w is kept without its column list and condition, while tr is left out because TRUNCATE
  // is its one event.
  EXPECT_EQ(p.Keys(p.Model.Trg).size(), 1u);
  // The function f() is not created in this script, and that must give neither an error nor a
  // warning.
  EXPECT_THAT(WarningTexts(p), ElementsAre("2: Not held in the model: UPDATE OF a of trigger w",
                                           "2: Not held in the model: WHEN (old.a IS DISTINCT FROM new.a) of trigger w",
                                           "3: Not held in the model: TRUNCATE of trigger tr (the trigger is left out)"));
}

// A view's trigger runs in place of the statement: written back as it was
// read, never as an AFTER trigger.
TEST(PGTriggerTest, AnInsteadOfTriggerOfAViewKeepsItsTiming) {
  TPGParse p(
      "CREATE TABLE tab (a integer);\n"
      "CREATE VIEW v AS SELECT a FROM tab;\n"
      "CREATE TRIGGER i INSTEAD OF INSERT OR DELETE ON v FOR EACH ROW EXECUTE FUNCTION f();\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  EXPECT_THAT(WarningTexts(p), IsEmpty());
  const auto* t = dynamic_cast<const TTrgData*>(p.Model.Trg.Find(p.Keys(p.Model.Trg).at(0)));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->BefAft, TBefAftType::baInsteadOf);
  // The events are written back in the order of the statement, joined by OR, on a line of their
  // own ending in CRLF.
  EXPECT_THAT(t->Def(), HasSubstr("  INSTEAD OF INSERT OR DELETE\r\n"));
}

// ---- Rules

TEST(PGRuleTest, NothingAndActionLists) {
  // The action list of rule a has a semicolon inside its parentheses, which must not end the
  // CREATE RULE statement.
  TPGParse p(
      "CREATE TABLE t (x integer);\nCREATE TABLE log (x integer);\nCREATE TABLE s (n integer);\n"
      "CREATE RULE r AS ON DELETE TO t DO INSTEAD NOTHING;\n"
      "CREATE RULE a AS ON INSERT TO t WHERE (new.x > 0) DO ALSO (INSERT INTO log VALUES (new.x); UPDATE s SET n = 1);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  ASSERT_EQ(p.Model.Rul.Count(), 2);
  // Searches by the bare rule name, walking the list, and gives null when no rule has it.
  auto rule = [&](std::string_view name) -> TRulData* {
    for (TDbObj* obj : p.Model.Rul)
      if (obj->ObjName() == name) return static_cast<TRulData*>(obj);
    return nullptr;
  };
  const TRulData* r = rule("r");
  EXPECT_TRUE(r->Nothing);
  EXPECT_EQ(r->Action, "INSTEAD");
  // NOTHING is recorded by the flag alone and leaves the expression empty.
  EXPECT_EQ(r->RuleExpr, "");
  EXPECT_EQ(r->Event, TInsUpdDelType::iudDelete);
  EXPECT_EQ(r->TblName, "t");
  EXPECT_EQ(r->SchName, "public");
  const TRulData* a = rule("a");
  EXPECT_FALSE(a->Nothing);
  EXPECT_EQ(a->Action, "ALSO");
  // The condition keeps its own parentheses, as does the action list below, so either can be put
  // back into a statement as it stands.
  EXPECT_EQ(a->Cond, "(new.x > 0)");
  EXPECT_EQ(a->RuleExpr, "(INSERT INTO log VALUES (new.x); UPDATE s SET n = 1)");
  EXPECT_THAT(PgUses(a), ::testing::IsSupersetOf({"public.t", "public.log", "public.s", "public.s.n"}));
}

// ---- Types

TEST(PGTypeTest, ShellBaseAndCompositeTypes) {
  // The order of the first three statements is the one a base type needs: the shell type, then an
  // input function returning it, then the full definition. The last must complete the existing seg
  // and not add a second one.
  TPGParse p(
      "CREATE TYPE seg;\n"
      "CREATE FUNCTION seg_in(cstring) RETURNS seg AS 'MODULE_PATHNAME' LANGUAGE C;\n"
      "CREATE TYPE seg (INTERNALLENGTH = 12, INPUT = seg_in, OUTPUT = public.seg_out, ALIGNMENT = int4, "
      "STORAGE = plain);\n"
      "CREATE TYPE v (INPUT = v_in, OUTPUT = v_out, INTERNALLENGTH = VARIABLE);\n"
      "CREATE TYPE m (INPUT = m_in, OUTPUT = m_out, INTERNALLENGTH = -4);\n"
      "CREATE TYPE pair AS (a integer, b text);\n"
      "CREATE TYPE mood AS ENUM ('sad', 'ok');\n"
      "ALTER TYPE pair OWNER TO bob;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  // One "public.seg" remains after two CREATE TYPE statements, and the enum mood is absent; it
  // shows up in the warning checked below.
  EXPECT_EQ(p.Keys(p.Model.Dmn), (std::vector<std::string>{"public.m", "public.pair", "public.seg", "public.v"}));
  const TDmnData* seg = p.Domain("public.seg");
  EXPECT_TRUE(seg->PGOptions.PGType);
  EXPECT_EQ(seg->PGOptions.InternalLength, 12);
  EXPECT_EQ(seg->PGOptions.Input, "seg_in");
  // The script says public.seg_out, but the schema is dropped from the stored name.
  EXPECT_EQ(seg->PGOptions.Output, "seg_out");
  EXPECT_EQ(seg->PGOptions.Storage, "plain");
  // VARIABLE is stored as -1, whereas an explicit negative length such as -4 is kept as written.
  EXPECT_EQ(p.Domain("public.v")->PGOptions.InternalLength, -1);
  EXPECT_EQ(p.Domain("public.m")->PGOptions.InternalLength, -4);
  const TDmnData* pair = p.Domain("public.pair");
  ASSERT_EQ(pair->PGOptions.Flds.size(), 2u);
  EXPECT_EQ(pair->PGOptions.Flds[1]->ObjName(), "b");
  EXPECT_EQ(pair->OwnUser(), "bob");
  EXPECT_THAT(WarningTexts(p), ElementsAre(HasSubstr("CREATE TYPE mood")));
  // The INPUT option gives a bare name, and the link resolves it to the function's full key,
  // argument type included.
  EXPECT_THAT(PgUses(seg), Contains("public.seg_in(cstring)"));
}

// ---- Operators, classes, conversions

TEST(PGOperatorTest, OperatorsAsWrittenAndAsPgDumpWritesThem) {
  TPGParse p(
      "CREATE OPERATOR === (LEFTARG = int4, RIGHTARG = int4, PROCEDURE = int4eq, COMMUTATOR = ===);\n"
      "CREATE OPERATOR public.<<= (\n    FUNCTION = public.seg_le,\n    LEFTARG = public.seg,\n"
      "    RIGHTARG = public.seg,\n    COMMUTATOR = OPERATOR(public.>=),\n    RESTRICT = scalarlesel, "
      "HASHES, MERGES\n);\n"
      "ALTER OPERATOR public.<<= (public.seg, public.seg) OWNER TO bob;\n"
      "CREATE OPERATOR != (LEFTARG = t, RIGHTARG = t, PROCEDURE = f);\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  // Names and types are normalised in the keys: != becomes <>, int4 becomes integer, and
  // public.seg becomes seg. A lookup has to use these forms.
  EXPECT_EQ(p.Keys(p.Model.Opr), (std::vector<std::string>{"public.<<= (seg, seg)", "public.<> (t, t)",
                                                          "public.=== (integer, integer)"}));
  const auto* eq = static_cast<TOprData*>(p.Model.Opr.Find("public.=== (integer, integer)"));
  EXPECT_EQ(eq->Schema(), "public");
  EXPECT_EQ(eq->ObjName(), "===");
  EXPECT_EQ(eq->Commutator, "===");
  EXPECT_EQ(eq->Proc, "int4eq");
  const auto* le = static_cast<TOprData*>(p.Model.Opr.Find("public.<<= (seg, seg)"));
  // FUNCTION and PROCEDURE both fill Proc, here without the schema.
  EXPECT_EQ(le->Proc, "seg_le");
  // The wrapper OPERATOR(public.>=) is reduced to the operator sign itself.
  EXPECT_EQ(le->Commutator, ">=");
  EXPECT_EQ(le->Restrict, "scalarlesel");
  EXPECT_TRUE(le->Hashes);
  EXPECT_TRUE(le->Merges);
  // ALTER OPERATOR names its types with a schema and must still reach the operator filed under
  // "(seg, seg)".
  EXPECT_EQ(le->OwnUser(), "bob");
}

TEST(PGOperatorTest, OperatorClassMembers) {
  TPGParse p(
      "CREATE OPERATOR CLASS public.seg_ops\n    DEFAULT FOR TYPE public.seg USING btree FAMILY public.fam AS\n"
      "    OPERATOR 1 public.<(public.seg,public.seg) ,\n    OPERATOR 3 = ,\n"
      "    FUNCTION 1 (public.seg, public.seg) public.seg_cmp(public.seg,public.seg),\n"
      "    STORAGE integer;\n"
      "ALTER OPERATOR CLASS public.seg_ops USING btree OWNER TO bob;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  // The key pairs the class name with the index method and has no schema, unlike the operator keys
  // above.
  ASSERT_EQ(p.Keys(p.Model.Opc), std::vector<std::string>{"seg_ops(btree)"});
  const auto* c = static_cast<TOpcData*>(*p.Model.Opc.begin());
  EXPECT_TRUE(c->DefOpClass);
  EXPECT_EQ(c->ForType, "seg");
  EXPECT_EQ(c->IdxMethod, "btree");
  EXPECT_EQ(c->Storage, "integer");
  // The two members cover both ways to write one: OPERATOR 1 gives a schema and argument types,
  // OPERATOR 3 just the sign.
  ASSERT_EQ(c->Opr.size(), 2u);
  EXPECT_EQ(c->Opr[0]->Number, 1);
  EXPECT_EQ(c->Opr[0]->ObjName, "<");
  EXPECT_EQ(c->Opr[0]->lArg, "seg");
  EXPECT_EQ(c->Opr[1]->ObjName, "=");
  ASSERT_EQ(c->Fnc.size(), 1u);
  EXPECT_EQ(c->Fnc[0]->ObjName, "seg_cmp");
  EXPECT_EQ(c->Fnc[0]->Params, (std::vector<std::string>{"seg", "seg"}));
  EXPECT_EQ(c->OwnUser(), "bob");
  // The operator family has no place in the model, so it is named in a warning while the class
  // itself is kept.
  EXPECT_THAT(WarningTexts(p), ElementsAre(HasSubstr("FAMILY public.fam of operator class public.seg_ops")));
}

TEST(PGConversionTest, EncodingsAndFunction) {
  // Neither schema s nor the function s.f is created first; the conversion is still filed without
  // an error.
  TPGParse p("CREATE DEFAULT CONVERSION s.c FOR 'UTF-8' TO 'LATIN1' FROM s.f;\n");
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
  ASSERT_EQ(p.Model.Cnv.Count(), 1);
  const auto* c = static_cast<TCnvData*>(*p.Model.Cnv.begin());
  EXPECT_EQ(c->Schema(), "s");
  EXPECT_EQ(c->ObjName(), "c");
  EXPECT_TRUE(c->DefConv);
  // The hyphen of 'UTF-8' becomes an underscore, while LATIN1 stays as it is.
  EXPECT_EQ(c->ForSource, "UTF_8");
  EXPECT_EQ(c->ToDest, "LATIN1");
  EXPECT_EQ(c->ConvFunc, "f");
}

// ---- Stored texts as the catalogue gives them

TEST(PGStoredTextTest, TriggerRuleFunctionAndViewTexts) {
  TPGParse p(std::string(kPgTables) +
             "CREATE FUNCTION trg_fn() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;\n");
  // This object and the two below live on the stack and are not added to the model's lists. They
  // receive the model so that names in their texts can be resolved against the script's tables and
  // functions.
  TTrgData trg(&p.Model);
  // Body goes in holding the whole CREATE TRIGGER statement. ParseObjText takes the name and table
  // from it and leaves the EXECUTE part in Body, with the function's schema added.
  trg.Body = "CREATE TRIGGER t AFTER DELETE ON public.t FOR EACH ROW EXECUTE FUNCTION trg_fn()";
  p.Parser.ParseObjText(&trg);
  EXPECT_EQ(trg.ObjName(), "t");
  EXPECT_EQ(trg.OwnName(), "t");
  EXPECT_EQ(trg.Body, "EXECUTE FUNCTION public.trg_fn()");
  EXPECT_THAT(PgUses(&trg), ElementsAre("public.trg_fn()"));

  TPrcData fn(&p.Model);
  // A function's stored text is the body alone, so name, schema and language have to be set before
  // parsing.
  fn.SetObjName("g");
  fn.SetSchema("public");
  fn.Language = "plpgsql";
  fn.Body = PGNormalizeBody("\nDECLARE n integer;\nBEGIN\n  SELECT count(*) INTO n FROM u;\nEND;\n");
  p.Parser.ParseObjText(&fn);
  // PGNormalizeBody has turned LF into CRLF, and parsing must leave the body unchanged, with its
  // leading and trailing line breaks.
  EXPECT_EQ(fn.Body, "\r\nDECLARE n integer;\r\nBEGIN\r\n  SELECT count(*) INTO n FROM u;\r\nEND;\r\n");
  // count(*) names no column, so the table is the one link.
  EXPECT_THAT(PgUses(&fn), ElementsAre("public.u"));

  TViwData view(&p.Model);
  view.SetObjName("v");
  view.SetSchema("public");
  view.Body = " SELECT t.id,\n    t.x AS ex\n   FROM t;";
  p.Parser.ParseObjText(&view);
  // The fields come from the select list: id keeps its column name and t.x takes the alias ex.
  ASSERT_EQ(view.Flds.size(), 2u);
  EXPECT_EQ(view.Flds[1]->ObjName(), "ex");
  EXPECT_THAT(PgUses(&view), UnorderedElementsAre("public.t", "public.t.id", "public.t.x"));
  // Checked last so that it covers the script and the three ParseObjText calls together.
  EXPECT_THAT(p.ErrorTexts(), IsEmpty());
}

}  // namespace
}  // namespace qln

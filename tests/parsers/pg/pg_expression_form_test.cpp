// The normal form of PostgreSQL expressions and queries: what the server adds
// or rewrites goes, what changes a meaning stays, and a text the form does
// not understand comes back as written. (That the server stores a text and
// its normal form alike is shown on a real server by the live test of the
// catalogue reader.)
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parsers/pg/pg_expression_form.h"

namespace qln {
namespace {

// Table t of public with one column of each kind the cases read; a user
// function f and a user type money2 in app; sequences found in public.
class TTestScope : public TPGNameScope {
 public:
  std::string ColumnType(std::string_view c) const override {
    for (const auto& [name, type] : Columns())
      if (name == c) return type;
    return {};
  }
  bool FindRelation(std::string_view aSchema, std::string_view aName, TPGRelationInfo& aInfo) const override {
    if ((!aSchema.empty() && aSchema != "public") || (aName != "t" && aName != "u")) return false;
    aInfo.Schema = "public";
    aInfo.Columns = aName == "t" ? Columns() : decltype(aInfo.Columns){{"id", "integer"}, {"t_i", "integer"}};
    aInfo.ColumnsKnown = true;
    return true;
  }
  std::string ObjectSchema(TPGNameKind aKind, std::string_view aName) const override {
    if (aKind == TPGNameKind::pgnSequence || aKind == TPGNameKind::pgnRelation) return "public";
    if ((aKind == TPGNameKind::pgnFunction && aName == "f") || (aKind == TPGNameKind::pgnType && aName == "money2"))
      return "app";
    return {};
  }

 private:
  static std::vector<std::pair<std::string, std::string>> Columns() {
    return {{"i", "integer"},    {"b", "bigint"}, {"v", "character varying"}, {"c", "bpchar"},
            {"n", "numeric"},    {"x", "text"},   {"r", "real"},              {"ok", "boolean"},
            {"dt", "date"},      {"ts", "timestamp without time zone"},  {"tz", "timestamp with time zone"},
            {"value", "integer"}};
  }
};

struct TCase {
  std::string_view Text, Form;
};

TEST(PGExpressionFormTest, WritesWhatTheServerAddsAway) {
  const TTestScope scope;
  const TCase cases[] = {
      // Letter case, quotes, blanks and the parentheses the precedences make.
      {"((I > 0))", "i > 0"},
      {"(\"i\" >= 0) AND ((b) < 10)", "i >= 0 AND b < 10"},
      {"(a + b) * c", "(a + b) * c"},
      {"a + (b * c)", "a + b * c"},
      {"a - (b - c)", "a - (b - c)"},
      {"(a AND b) OR (c AND d)", "a AND b OR c AND d"},
      {"a AND (b OR c)", "a AND (b OR c)"},
      {"NOT (a = b)", "NOT a = b"},
      {"\"Mixed\" <> \"select\"", "\"Mixed\" <> \"select\""},
      // The server's casts of literals, where the other operand's type is its own.
      {"(x <> ''::text)", "x <> ''"},
      {"((v)::text = 'a'::text)", "v = 'a'"},
      {"(c = 'EUR'::bpchar)", "c = 'EUR'"},
      {"(n >= (0)::numeric)", "n >= 0"},
      {"(r > (1.5)::double precision)", "r > 1.5"},
      {"(((i)::numeric / 2.0) > (1)::numeric)", "i / 2.0 > 1"},
      {"(dt > '2024-01-01'::date)", "dt > '2024-01-01'"},
      {"'-1'::integer", "-1"},
      {"'-2.5'::numeric", "-2.5"},
      {"'t'::boolean", "TRUE"},
      // A date or time as the server writes the constant: in full, with a
      // time zone's offset taken to UTC.
      {"ts >= '2024-01-31'", "ts >= '2024-01-31 00:00:00'"},
      {"(tz > '2006-11-10 00:00:00+01'::timestamp with time zone)", "tz > '2006-11-09 23:00:00+00'"},
      {"tz > '2006-11-09T23:00Z'", "tz > '2006-11-09 23:00:00+00'"},
      // Forms the server rewrites.
      {"(v)::text = ANY ((ARRAY['a'::character varying, 'b'::character varying])::text[])", "v IN ('a', 'b')"},
      {"(c = ANY (ARRAY['EUR'::bpchar, 'USD'::bpchar]))", "c IN ('EUR', 'USD')"},
      {"i <> ALL (ARRAY[1, 2])", "i NOT IN (1, 2)"},
      {"x IN ('a')", "x = 'a'"},
      {"i IN (1, b)", "i = 1 OR i = b"},
      {"n BETWEEN 0 AND 100", "n >= 0 AND n <= 100"},
      {"(x ~~ 'a%'::text)", "x LIKE 'a%'"},
      {"x NOT ILIKE 'a%'", "x NOT ILIKE 'a%'"},
      {"a != b", "a <> b"},
      {"x ISNULL", "x IS NULL"},
      {"CAST(i AS int8)", "i::bigint"},
      {"date '2024-01-31'", "'2024-01-31'::date"},
      {"now()", "CURRENT_TIMESTAMP"},
      {"current_date", "CURRENT_DATE"},
      {"CASE WHEN (i > 0) THEN 'p'::text ELSE NULL::text END", "CASE WHEN i > 0 THEN 'p' END"},
      {"(i, b) = (1, 2)", "i = 1 AND b = 2"},
      // Names with the schema the server writes with an empty search path.
      {"nextval('seq'::regclass)", "nextval('public.seq')"},
      {"nextval('\"Seq\"')", "nextval('public.\"Seq\"')"},
      {"f(i)", "app.f(i)"},
      {"pg_catalog.lower(x)", "lower(x)"},
      {"'1'::money2", "'1'::app.money2"},
      {"value > 0", "value > 0"},
      {"E'it\\'s'", "'it''s'"},
      {"$$q$$", "'q'"},
      {"1e3", "'1000'::numeric"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string form = PGExpressionForm(c.Text, scope);
    EXPECT_EQ(form, c.Form);
    EXPECT_EQ(PGExpressionForm(form, scope), form) << "not its own normal form";
  }
}

// Texts that read alike but mean different things keep apart.
TEST(PGExpressionFormTest, KeepsApartWhatMeansSomethingElse) {
  const TTestScope scope;
  const TCase pairs[] = {
      {"i::numeric / b::numeric", "i / b"},         // integer division
      {"r > 0.1::real", "r > 0.1"},                 // a real compared as real, not as double precision
      {"c = 'a '::text", "c = 'a '"},               // char compares without trailing blanks, text with
      {"1::numeric + 2::numeric", "1 + 2"},         // numeric against integer arithmetic
      {"'2024-01-01'::date", "'2024-01-01'"},       // a date, or whatever the context makes of the text
      {"tz > '2024-01-01 10:00'", "tz > '2024-01-01 10:00:00+00'"},  // the storing session's zone
      {"i = 1 OR b = 2 AND x = 'a'", "(i = 1 OR b = 2) AND x = 'a'"},
  };
  for (const TCase& p : pairs) {
    SCOPED_TRACE(std::string(p.Text) + " / " + std::string(p.Form));
    EXPECT_NE(PGExpressionForm(p.Text, scope), PGExpressionForm(p.Form, scope));
  }
}

TEST(PGExpressionFormTest, AStoredValueLosesTheCastToItsColumnsType) {
  const TTestScope scope;
  EXPECT_EQ(PGExpressionForm("'x'::character varying", scope, "character varying(10)"), "'x'");
  EXPECT_EQ(PGExpressionForm("'x'::text", scope, "varchar"), "'x'");
  EXPECT_EQ(PGExpressionForm("'a'::bpchar", scope, "character(1)"), "'a'");
  EXPECT_EQ(PGExpressionForm("'{}'::integer[]", scope, "int4[]"), "'{}'");
  EXPECT_EQ(PGExpressionForm("'t'", scope, "boolean"), "TRUE");
  EXPECT_EQ(PGExpressionForm("'5'", scope, "integer"), "5");
  EXPECT_EQ(PGExpressionForm("'2024-01-31'", scope, "timestamp"), "'2024-01-31 00:00:00'");
  // A cast to another type, or with a modifier, changes the value.
  EXPECT_EQ(PGExpressionForm("'x'::text", scope, "integer"), "'x'::text");
  EXPECT_EQ(PGExpressionForm("1.555::numeric(5,2)", scope, "numeric"), "1.555::numeric(5,2)");
}

// What a column's type text stands for is remembered between texts: the same
// value stored into different types, again, and again after more type texts
// than are kept, gets each type's own form.
TEST(PGExpressionFormTest, EachTypeKeepsItsFormAcrossTexts) {
  const TTestScope scope;
  struct TStored {
    std::string_view Value, Type, Form;
  };
  const TStored cases[] = {
      {"'5'", "integer", "5"},         {"'5'", "INTEGER", "5"},
      {"'5'", "text", "'5'"},          {"'5'", "\"INTEGER\"", "'5'"},
      {"'t'", "boolean", "TRUE"},      {"'t'", "bool[]", "'t'"},
      {"'x'::text", "varchar", "'x'"}, {"'x'::text", "integer", "'x'::text"},
  };
  for (int round = 0; round < 3; ++round) {
    if (round == 2)
      for (int i = 0; i < 1000; ++i) PGExpressionForm("1", scope, "domain_" + std::to_string(i));
    for (const TStored& c : cases) {
      SCOPED_TRACE(std::string(c.Value) + " into " + std::string(c.Type) + ", round " +
                   std::to_string(round));
      EXPECT_EQ(PGExpressionForm(c.Value, scope, c.Type), c.Form);
    }
  }
}

TEST(PGExpressionFormTest, AQueryIsWrittenAsTheServerKeepsIt) {
  const TTestScope scope;
  const TCase cases[] = {
      {"select i, v from t where i > 0", "SELECT i, v\r\nFROM public.t\r\nWHERE i > 0"},
      {" SELECT t.i,\n    t.v\n   FROM public.t\n  WHERE (t.i > 0);", "SELECT i, v\r\nFROM public.t\r\nWHERE i > 0"},
      {"select * from t as t", "SELECT i, b, v, c, n, x, r, ok, dt, ts, tz, value\r\nFROM public.t"},
      {"select i as i, count(*) as count from t group by 1 order by 2 desc nulls first",
       "SELECT i, count(*)\r\nFROM public.t\r\nGROUP BY i\r\nORDER BY count(*) DESC"},
      {"select a.i from t a join u on u.t_i = a.i",
       "SELECT a.i\r\nFROM public.t a JOIN public.u ON u.t_i = a.i"},
      {"SELECT a.i FROM (public.t a JOIN public.u ON ((u.t_i = a.i)))",
       "SELECT a.i\r\nFROM public.t a JOIN public.u ON u.t_i = a.i"},
      {"select i from t where i in (select t_i from u)",
       "SELECT i\r\nFROM public.t\r\nWHERE i IN (SELECT t_i FROM public.u)"},
      // A relation the model does not hold is where the path makes it; the
      // catalogue's own are written without their schema.
      {"select a from other", "SELECT a\r\nFROM public.other"},
      {"select relname from pg_catalog.pg_class", "SELECT relname\r\nFROM pg_class"},
      {"select i from t union select id as i from u", "SELECT i FROM public.t\r\nUNION\r\nSELECT id FROM public.u"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string form = PGQueryForm(c.Text, scope);
    EXPECT_EQ(form, c.Form);
    EXPECT_EQ(PGQueryForm(form, scope), form) << "not its own normal form";
  }
}

// The names a view gives its columns are the aliases the server writes for
// the outermost select list, where they differ from the items' own; the
// columns given are named so too.
TEST(PGExpressionFormTest, AViewsOwnColumnNamesAreTheSelectListsAliases) {
  const TTestScope scope;
  struct TNamed {
    const char* Text;
    std::vector<std::string> Names;
    const char* Form;
    std::vector<std::string> Columns;
  };
  const TNamed cases[] = {
      {"select i, v from t", {"k", "v"}, "SELECT i AS k, v\r\nFROM public.t", {"k", "v"}},
      {"select i as ident, v from t", {"k"}, "SELECT i AS k, v\r\nFROM public.t", {"k", "v"}},
      {"select i as k from t", {"k"}, "SELECT i AS k\r\nFROM public.t", {"k"}},
      {"select * from u", {"a", "b"}, "SELECT id AS a, t_i AS b\r\nFROM public.u", {"a", "b"}},
      {"select i, (select max(t_i) from u) from t",
       {"x", "y"},
       "SELECT i AS x, (SELECT max(t_i) FROM public.u) AS y\r\nFROM public.t",
       {"x", "y"}},
      // Only the first branch of a set operation names the columns.
      {"select i from t union select id from u",
       {"x"},
       "SELECT i AS x FROM public.t\r\nUNION\r\nSELECT id FROM public.u",
       {"x"}},
      // A * whose columns are not known: no name after it can be placed.
      {"select *, i from other", {"a", "b"}, "SELECT *, i\r\nFROM public.other", {}},
  };
  for (const TNamed& c : cases) {
    SCOPED_TRACE(c.Text);
    std::vector<std::pair<std::string, std::string>> columns;
    const std::string form = PGQueryForm(c.Text, scope, &columns, &c.Names);
    EXPECT_EQ(form, c.Form);
    std::vector<std::string> names;
    for (const auto& [name, type] : columns) names.push_back(name);
    EXPECT_EQ(names, c.Columns);
    EXPECT_EQ(PGQueryForm(form, scope, nullptr, &c.Names), form) << "not its own normal form";
    EXPECT_EQ(PGQueryForm(form, scope), form) << "read without the names";
  }
}

TEST(PGExpressionFormTest, WhatItDoesNotUnderstandStaysAsWritten) {
  const TTestScope scope;
  for (std::string_view text : {"x SIMILAR TO 'a%'", "'unclosed", "a +", "OPERATOR(pg_catalog.+)(1, 2)",
                                "U&'\\0041'", "((a)", "with w as (select 1) select * from w"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(PGExpressionForm(std::string(" ") + std::string(text) + " ", scope), text);
  }
  EXPECT_EQ(PGQueryForm("with w as (select 1) select * from w", scope), "with w as (select 1) select * from w");
  EXPECT_EQ(PGCheckForm("((x SIMILAR TO 'a%'))", scope), "((x SIMILAR TO 'a%'))");
  // Nesting beyond what the form reads: left as written, no crash.
  const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
  EXPECT_EQ(PGExpressionForm(deep, scope), deep);
}

// The calls of a text: a name before "(" outside strings and quoted names,
// with its parts and its first argument when that is a string.
TEST(PGCallsInTest, NamesBeforeAParenthesis) {
  struct TCalls {
    std::string_view Text;
    std::vector<std::string> Names;  // each call's parts joined by "."
    std::vector<std::string> FirstTexts;
  };
  const TCalls cases[] = {
      {"0", {}, {}},
      {"CURRENT_TIMESTAMP", {}, {}},
      {"", {}, {}},
      {"nextval('app.seq'::regclass)", {"nextval"}, {"app.seq"}},
      {"App.F(1) + g ( 'x' )", {"app.f", "g"}, {"", "x"}},
      {"'f(x)' || \"g(\"", {}, {}},
      {"\"My Fn\"(a, h(b))", {"My Fn", "h"}, {"", ""}},
      {"f(", {"f"}, {""}},
  };
  for (const TCalls& c : cases) {
    SCOPED_TRACE(std::string(c.Text));
    std::vector<std::string> names, firsts;
    for (const TPGCall& call : PGCallsIn(c.Text)) {
      std::string name;
      for (const std::string& part : call.Name) name += (name.empty() ? "" : ".") + part;
      names.push_back(name);
      firsts.push_back(call.FirstIsText ? call.FirstText : "");
    }
    EXPECT_EQ(names, c.Names);
    EXPECT_EQ(firsts, c.FirstTexts);
  }
}

// A rename reaches the names that stand for what was renamed, and no other.
TEST(PGExpressionFormTest, ARenameReachesOnlyTheNamesThatStandForIt) {
  struct TCase {
    const char* Text;
    TPGRenaming Renaming;
    const char* After;
  };
  const TPGRenaming column{"t", "a", "c"};
  const TCase cases[] = {
      {"(a > 0)", column, "(c > 0)"},
      {"(t.a < b + A)", column, "(t.c < b + c)"},
      {"(\"a\" > 0)", column, "(c > 0)"},
      {"(\"A\" > 0)", column, "(\"A\" > 0)"},  // another name, quoted
      // A function, a type, an alias, another relation's column, a qualifier.
      {"a(a) + x::a + s.a + a.b", column, "a(c) + x::a + s.a + a.b"},
      {"select a as a, 'a' from t", column, "select c as a, 'a' from t"},
      {"(a > 0) -- a", column, "(c > 0) -- a"},
      {"(a > 0)", {"t", "a", "New Name"}, "(\"New Name\" > 0)"},
      // The relation: where it qualifies and where it is read.
      {"select t.a from public.t where t.b > 0", {"t", "", "u"}, "select u.a from public.u where u.b > 0"},
      {"select count(*) from t", {"t", "", "u"}, "select count(*) from u"},
      // What cannot be read stays as it was.
      {"(a > 'unclosed)", column, "(a > 'unclosed)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(PGRenameInText(c.Text, c.Renaming), c.After);
  }
}

TEST(PGExpressionFormTest, ARenamedSequenceIsRenamedInTheCallsThatNameIt) {
  // The renamed sequence is public.s, on the path as s.
  const auto names_s = [](const std::vector<std::string>& aWritten) {
    return aWritten.back() == "s" && (aWritten.size() == 1 || aWritten.front() == "public");
  };
  struct TCase {
    const char* Text;
    const char* NewName;
    std::optional<std::string> After;  // nothing: unchanged
  };
  const TCase cases[] = {
      {"nextval('s')", "u", "nextval('u')"},
      {"nextval('public.s'::regclass)", "u", "nextval('public.u'::regclass)"},
      {"pg_catalog.NEXTVAL('S') + currval('s') * setval('\"s\"', 1)", "u",
       "pg_catalog.NEXTVAL('u') + currval('u') * setval('u', 1)"},
      {"nextval('s')", "New'Name", "nextval('\"New''Name\"')"},
      // Another sequence, a quoted name of other letters, another schema, a
      // function of the user's, a text that is no call's first argument.
      {"nextval('t')", "u", std::nullopt},
      {"nextval('\"S\"')", "u", std::nullopt},
      {"nextval('other.s')", "u", std::nullopt},
      {"app.nextval('s')", "u", std::nullopt},
      {"f('s') || nextval(x, 's')", "u", std::nullopt},
      {"0", "u", std::nullopt},
      {"nextval('s", "u", std::nullopt},  // cannot be read
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(PGRenameSequenceInText(c.Text, names_s, c.NewName), c.After);
  }
}

TEST(PGExpressionFormTest, ARenamedFunctionIsRenamedInItsCallsAndATypeInItsCasts) {
  // The renamed object is public.f (a function), public.d (a type).
  const auto names = [](std::string_view aName) {
    return [aName](const std::vector<std::string>& aWritten) {
      return aWritten.back() == aName && (aWritten.size() == 1 || aWritten.front() == "public");
    };
  };
  struct TCase {
    const char* Text;
    std::optional<std::string> After;  // nothing: unchanged
  };
  const TCase calls[] = {
      {"f(1) + public.f(x, 2)", "g(1) + public.g(x, 2)"},
      {"lower(f((a)::text))", "lower(g((a)::text))"},
      // Not a call: a column, a type's modifiers, an alias's columns, a WITH
      // query's; another schema's function; a name inside a string.
      {"f + 1", std::nullopt},
      {"x::f(3)", std::nullopt},
      {"CAST(x AS f(3))", std::nullopt},
      {"SELECT * FROM t AS f(a, b)", std::nullopt},
      {"WITH f(a) AS (SELECT 1) SELECT a FROM f", std::nullopt},
      {"other.f(1)", std::nullopt},
      {"'f(1)'", std::nullopt},
      {"f('1", std::nullopt},  // cannot be read
  };
  for (const TCase& c : calls) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(PGRenameFunctionInText(c.Text, names("f"), "g"), c.After);
  }
  const TCase casts[] = {
      {"(x)::d", "(x)::e"},
      {"CAST(x AS public.d) = d '1'", "CAST(x AS public.e) = e '1'"},
      {"(0)::d[]", "(0)::e[]"},
      // A column or a function of the name, another schema's type.
      {"d + 1", std::nullopt},
      {"d(1)::integer", std::nullopt},
      {"x::other.d", std::nullopt},
  };
  for (const TCase& c : casts) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(PGRenameTypeInText(c.Text, names("d"), "e"), c.After);
  }
}

TEST(PGExpressionFormTest, ATableMovedToAnotherSchemaIsNamedWithItWhereTheTextQualifiesIt) {
  struct TCase {
    const char* Text;
    std::optional<std::string> After;  // nothing: unchanged
  };
  const TCase cases[] = {
      {"SELECT t.id\r\nFROM public.t", "SELECT t.id\r\nFROM app.t"},
      {"SELECT public.t.id FROM public.t JOIN public.u ON true", "SELECT app.t.id FROM app.t JOIN public.u ON true"},
      {"(x)::public.t", "(x)::app.t"},
      // Another relation, another schema's t, a function called so, a chain.
      {"SELECT 1 FROM public.tt", std::nullopt},
      {"SELECT 1 FROM other.t", std::nullopt},
      {"public.t(1)", std::nullopt},
      {"db.public.t", std::nullopt},
      {"'public.t'", std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(PGMoveRelationInText(c.Text, "public", "t", "app"), c.After);
  }
  // In a view that reads the table, its name unqualified stands for it too.
  const TPGRenaming move{"t", {}, {}, "public", "app"};
  EXPECT_EQ(PGRenameInText("SELECT t.id, x.t FROM t JOIN public.t AS x ON true", move),
            "SELECT t.id, x.t FROM app.t JOIN app.t AS x ON true");
  EXPECT_EQ(PGRenameInText("t", move), "app.t");
  // A sequence moved: named with its new schema.
  const auto names_s = [](const std::vector<std::string>& aWritten) { return aWritten.back() == "s"; };
  EXPECT_EQ(PGRenameSequenceInText("nextval('public.s')", names_s, {}, "app"), "nextval('app.s')");
  EXPECT_EQ(PGRenameSequenceInText("nextval('s')", names_s, "u", "New"), "nextval('\"New\".u')");
}

}  // namespace
}  // namespace qln

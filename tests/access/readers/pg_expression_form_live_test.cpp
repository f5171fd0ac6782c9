// The normal form of PostgreSQL expressions and queries against a real
// server: the normal form of a text means to the server what the text means
// (the server stores both alike), and the text as written and as the server
// gives it back have one normal form.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "access/readers/pg_catalogue_rules.h"
#include "access/readers/pg_script_live.h"
#include "parsers/pg/pg_expression_form.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

// The relations of the test's database, read from its catalogue, as the
// normal form asks for them; unqualified names are found in public.
class TCatalogueScope : public TPGNameScope {
 public:
  std::map<std::string, TPGRelationInfo> Relations;  // by name, all in public
  std::string Table;                                 // whose columns a check reads

  // Only the columns of Table are searched. An unknown table or column gives an empty type rather
  // than an error.
  std::string ColumnType(std::string_view aColumn) const override {
    auto it = Relations.find(Table);
    if (it == Relations.end()) return {};
    for (const auto& [name, type] : it->second.Columns)
      if (name == aColumn) return type;
    return {};
  }
  // On false aInfo is left as it was, so a caller must look at the result first. An empty schema
  // is taken as public, while any other schema, pg_catalog included, finds nothing.
  bool FindRelation(std::string_view aSchema, std::string_view aName, TPGRelationInfo& aInfo) const override {
    if (!aSchema.empty() && aSchema != "public") return false;
    auto it = Relations.find(std::string(aName));
    if (it == Relations.end()) return false;
    aInfo = it->second;
    return true;
  }
  // Every sequence is said to be in public, which holds because the schema below creates its only
  // one there. For functions only twice is known; an empty answer, as for lower, means that no
  // schema is supplied.
  std::string ObjectSchema(TPGNameKind aKind, std::string_view aName) const override {
    if (aKind == TPGNameKind::pgnSequence) return "public";
    if (aKind == TPGNameKind::pgnFunction && aName == "twice") return "public";
    return {};
  }
};

// Converges defaults to true, so a case given as a text alone is checked in full. With false only
// the comparison with the server's own text is skipped; meaning and stability are still checked.
struct TFormCase {
  const char* Text;
  bool Converges = true;  // the server's text of it has the same normal form
};

// Run in this order on the test's database. Table t has a column for each type the cases need,
// since the server adds casts according to type, and "Mixed" needs quotes to keep its capital.
const char* const kPgSchema[] = {
    "create table t (i integer, b bigint, s smallint, n numeric(10,2), r real, d double precision, "
    "v varchar(20), c char(3), x text, dt date, ts timestamp, tz timestamptz, ok boolean, arr integer[], "
    "j jsonb, \"Mixed\" integer)",
    "create table u (id integer primary key, t_i integer, name varchar(20), amount numeric(10,2))",
    "create sequence seq",
    "create function twice(a integer) returns integer language sql immutable as 'select a * 2'",
};

// Each text becomes a check constraint on t, so it may name only columns of t and must give a
// boolean. Many pairs differ in one point, such as varchar against text or integer against bigint,
// because the server stores those with different casts.
const TFormCase kChecks[] = {
    {"i > 0"},
    {"I>0 AND (b<10)"},
    {"n >= 0 and n <= 100"},
    {"n between 0 and 100"},
    {"i not between 1 and 5"},
    {"v in ('a', 'b')"},
    {"v not in ('a', 'b')"},
    {"c in ('EUR', 'USD')"},
    {"x in ('a')"},
    {"i in (1, 2, 3)"},
    {"i in (1, b)"},
    {"i in (1, 2, b)"},
    {"v like 'a%'"},
    {"x ilike '%z'"},
    {"v not like 'a%'"},
    {"length(v) > 2"},
    {"lower(x) <> x"},
    {"x != ''"},
    {"v <> ''"},
    {"c = 'EUR'"},
    {"d > 1.5"},
    {"r > 1.5"},
    {"i / 2.0 > 1"},
    {"i::numeric / 3 > 1"},
    {"(i + b) * 2 > 0"},
    {"i + b * 2 > 0"},
    {"- i < 5"},
    {"i % 2 = 0"},
    {"not ok"},
    {"ok is not true"},
    {"x is not null or v is not null"},
    {"x isnull or i notnull"},
    {"dt > '2020-01-01'"},
    {"ts > dt"},
    {"tz > '2020-01-01 10:00+02'::timestamptz"},
    {"ts >= '2024-01-31'"},
    {"ts < '2024-01-31T10:30'::timestamp"},
    // A time with time zone without an offset means the zone of the session
    // that stores it; the server writes it in its own.
    {"tz > '2020-01-01 10:00'::timestamptz", false},
    {"case when i > 0 then 'p' else 'n' end <> 'z'"},
    {"case i when 1 then 'one' when 2 then 'two' end is not null"},
    {"coalesce(x, '') <> 'q'"},
    {"coalesce(v, 'none') <> 'q'"},
    {"x ~ '^[A-Z]'"},
    {"arr[1] > 0"},
    {"array_length(arr, 1) > 0"},
    {"v || x <> 'ab'"},
    {"i = any (array[1, 2])"},
    {"x is distinct from v"},
    {"extract(year from dt) > 2000"},
    // The operator's own argument type is not known to the normal form.
    {"j ? 'k'", false},
    {"j @> '{}'"},
    {"dt + 1 > dt"},
    {"now() > tz"},
    {"current_date >= dt"},
    {"i = -1 or i = '-2'::integer"},
    {"n <> -2.5"},
    {"i::text <> ''"},
    {"(i, b) <> (1, 2)"},
    {"b > 5000000000"},
    {"x = E'a\\'b'"},
    {"x <> $$q$$"},
    {"\"Mixed\" > 0 AND \"i\" > 0"},
    {"CAST(v AS text) <> 'x'"},
    {"x = 'a' || 'b'"},
    {"i = twice(2)"},
    {"ts > now() - interval '1 day'"},
    {"ts at time zone 'UTC' > now()"},
    {"n * 1.5 < 10"},
    {"s > 1 and s < 100"},
    {"r::numeric > 1"},
    {"x similar to 'a%'", false},
    {"substring(x from 1 for 2) <> 'ab'", false},
    {"position('a' in x) > 0", false},
};

// Column of t and default text. A column may come up several times, as each new default replaces
// the one before.
const std::pair<const char*, const char*> kDefaults[] = {
    {"v", "'x'"},           {"v", "'x'::varchar"},     {"x", "'y'::text"},       {"x", "''"},
    {"c", "'EUR'"},         {"i", "-1"},               {"n", "-2.5"},            {"n", "0"},
    {"n", "1.50"},          {"ok", "'t'"},             {"ok", "false"},          {"dt", "current_date"},
    {"tz", "now()"},        {"tz", "CURRENT_TIMESTAMP"}, {"ts", "localtimestamp"}, {"arr", "'{}'"},
    {"b", "nextval('seq')"}, {"x", "'a' || 'b'"},      {"v", "upper('a')"},      {"i", "twice(3)"},
    {"d", "1e3"},           {"j", "'{}'::jsonb"},      {"ts", "'2024-01-31'"},   {"tz", "'2006-11-10 00:00:00+01'"},
};

// Each query becomes a view, so its output columns need distinct names; that is why sums, counts
// and cases mostly carry an alias. Unqualified tables must resolve to public.
const TFormCase kQueries[] = {
    {"select i, v from t where i > 0"},
    {"select * from t"},
    {"select t.i as i, t.x from t"},
    {"select i as number, count(*) from t group by i"},
    {"select v, sum(n) as total, count(*) as n from t where dt >= '2024-01-01' and v is not null group by v having "
     "sum(n) > 0 order by v"},
    {"select v, count(*) from t group by 1 order by 2 desc"},
    {"select v, sum(n) as total from t group by v order by total desc nulls last"},
    {"select a.i, b.name from t a join u b on a.i = b.t_i"},
    {"select t.i, u.name from t left join u on t.i = u.t_i where u.id is null"},
    {"select i, name from t, u where i = t_i"},
    {"select i from t where i in (select t_i from u)"},
    {"select i from t where exists (select 1 from u where u.t_i = t.i)"},
    {"select (select max(amount) from u where t_i = i) as top from t"},
    {"select distinct v from t"},
    {"select i from t union select id from u"},
    {"select i from t union all select id from u order by 1"},
    {"select 'x' as k, 1 as one"},
    {"select i, case when i > 0 then 'p' else 'n' end as sign from t"},
    {"select coalesce(v, 'none') as v from t limit 10 offset 5"},
    {"select twice(i) as d from t"},
    {"select x from t where v like 'a%' and c in ('EUR', 'USD')"},
    {"select i, row_number() over (partition by v order by i) as r from t"},
    {"select s.k from (select i as k from t) s where s.k > 1"},
    {"select nextval('seq') as next"},
    {"select t.* from t join u on u.t_i = t.i", false},
};

// What the server stores, with now() as CURRENT_TIMESTAMP: the two are one
// function, the transaction's start, which the normal form writes one way.
std::string Stored(const std::string& text) {
  // A plain text replacement, applied to both sides of a comparison, so that the two spellings of
  // the function do not count as a difference.
  return ReplaceAll(text, "now()", "CURRENT_TIMESTAMP");
}

class PGExpressionFormLiveTest : public TPGScriptLiveTest {
 protected:
  // Builds the schema first and then reads the relations back from the catalogue, so that the
  // scope holds the type names exactly as the server writes them.
  void SetUp() override {
    TPGScriptLiveTest::SetUp();
    // Neither a skip nor a fatal failure in the base SetUp stops this function by itself, and
    // without a server the statements below could not run.
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* sql : kPgSchema) ASSERT_TRUE(Run(sql)) << sql << ": " << last_error_;
    auto c = Make(TDatabaseType::dbPostgreSQL, db_name_);
    c->SetConnected(true);
    auto q = c->CreateQuery();
    // A positive attnum leaves out system columns, and dropped columns are excluded because they
    // keep their catalogue row. Ordering by attnum gives the columns in table order.
    q->SetSQLText(
        "select c.relname, a.attname, pg_catalog.format_type(a.atttypid, null) from pg_catalog.pg_attribute a "
        "join pg_catalog.pg_class c on c.oid = a.attrelid join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = 'public' and c.relkind in ('r', 'v') and a.attnum > 0 and not a.attisdropped "
        "order by c.relname, a.attnum");
    q->Open();
    for (; !q->Eof(); q->Next()) {
      // The first row of a relation creates its entry and later rows add to it. Views made
      // afterwards by the tests are not in the scope, since this is read only once.
      TPGRelationInfo& info = scope_.Relations[q->Fields()[0].AsString()];
      info.Schema = "public";
      info.ColumnsKnown = true;
      info.Columns.emplace_back(q->Fields()[1].AsString(), q->Fields()[2].AsString());
    }
    // Checks and defaults belong to t, so bare column names are resolved against it.
    scope_.Table = "t";
  }

  // One value of the server, read with the empty search path pg_dump and the
  // catalogue reader use, so that every name comes with its schema.
  std::string Value(const std::string& sql) {
    // The path is emptied for this one read and set back to public afterwards; the statements of
    // the tests name t, u and twice without a schema and would fail otherwise.
    EXPECT_TRUE(Run("set search_path = ''"));
    std::string value;
    auto q = conn_->CreateQuery();
    // Parameter checking is off because the statements passed here contain :: casts.
    q->SetParamCheck(false);
    q->SetSQLText(sql);
    q->Open();
    // No row leaves the value empty. The value is fetched before the path is set back.
    if (!q->Eof()) value = q->Fields()[0].AsString();
    EXPECT_TRUE(Run("set search_path = public"));
    return value;
  }

  // Looks by constraint name alone, which is enough because each test gives its constraints names
  // of their own.
  std::string CheckDef(const std::string& name) {
    return Value("select pg_catalog.pg_get_constraintdef(oid) from pg_catalog.pg_constraint where conname = '" +
                 name + "'");
  }

  TCatalogueScope scope_;
};

// For each text two constraints are added, one from the text and one from its normal form. If the
// server prints both alike it has parsed them into the same expression; the later checks concern
// the form itself.
TEST_F(PGExpressionFormLiveTest, AChecksNormalFormMeansWhatItsTextMeans) {
  int n = 0;
  for (const TFormCase& c : kChecks) {
    SCOPED_TRACE(c.Text);
    // The first case gives k1 and k1_form, the second k2 and k2_form. All of them stay on t, which
    // has no rows, so no data can make adding a check fail.
    const std::string first = "k" + std::to_string(++n), second = first + "_form";
    // Fatal, because a text the server refuses is a mistake in the case list and leaves nothing to
    // compare with.
    ASSERT_TRUE(Run("alter table t add constraint " + first + " check (" + c.Text + ")")) << last_error_;
    // The text goes in with parentheses around it and the form comes back with its own, which is
    // why the next statement adds none after "check".
    const std::string form = PGCheckForm("(" + std::string(c.Text) + ")", scope_);
    EXPECT_TRUE(Run("alter table t add constraint " + second + " check " + form)) << form << ": " << last_error_;
    const std::string stored = CheckDef(first);
    // Compares the server's two texts with each other, not with the form, so this holds for the
    // cases that do not converge as well.
    EXPECT_EQ(Stored(CheckDef(second)), Stored(stored)) << form;
    // The form must be a fixed point: taking the form of a form may change nothing, or two equal
    // definitions could still look different.
    EXPECT_EQ(PGCheckForm(form, scope_), form) << "not its own normal form";
    if (c.Converges) {
      // The stored definition begins with the word CHECK, so its body is taken out before the form
      // is computed.
      EXPECT_EQ(PGCheckForm(pg_catalogue::CheckBody(stored), scope_), form) << stored;
    }
  }
}

// The same three rules for column defaults. The column's type is passed along, since it decides
// which casts the server adds to a literal, for example 'x' on a varchar column.
TEST_F(PGExpressionFormLiveTest, ADefaultsNormalFormMeansWhatItsTextMeans) {
  for (const auto& [column, text] : kDefaults) {
    SCOPED_TRACE(std::string(column) + " default " + text);
    const std::string type = scope_.ColumnType(column);
    // Runs with an empty search path, so the table is written as public.t. It reads the default
    // the column has at the moment of the call.
    auto stored = [&] {
      return Value(
          "select pg_catalog.pg_get_expr(d.adbin, d.adrelid) from pg_catalog.pg_attrdef d join pg_catalog.pg_attribute "
          "a on a.attrelid = d.adrelid and a.attnum = d.adnum where a.attrelid = 'public.t'::regclass and "
          "a.attname = '" +
          std::string(column) + "'");
    };
    ASSERT_TRUE(Run("alter table t alter " + std::string(column) + " set default " + text)) << last_error_;
    // Has to be read before the form is set, because the second alter replaces the default that
    // the text produced.
    const std::string first = stored();
    const std::string form = PGExpressionForm(PGNormalizeDefault(text), scope_, type);
    EXPECT_TRUE(Run("alter table t alter " + std::string(column) + " set default " + form)) << form << last_error_;
    EXPECT_EQ(Stored(stored()), Stored(first)) << form;
    // The server's own text of the default, casts included, must lead to the same form as the text
    // written in the list.
    EXPECT_EQ(PGExpressionForm(PGNormalizeDefault(first), scope_, type), form) << first;
  }
}

// The same rules for whole queries, with a pair of views in place of constraints. The text of a
// view does not contain the view's name, so the two can be compared directly.
TEST_F(PGExpressionFormLiveTest, AQuerysNormalFormMeansWhatItsTextMeans) {
  int n = 0;
  for (const TFormCase& c : kQueries) {
    SCOPED_TRACE(c.Text);
    const std::string first = "v" + std::to_string(++n), second = first + "_form";
    ASSERT_TRUE(Run("create view " + first + " as " + c.Text)) << last_error_;
    const std::string form = PGQueryForm(c.Text, scope_);
    EXPECT_TRUE(Run("create view " + second + " as " + form)) << form << ": " << last_error_;
    // The schema is written out because Value empties the search path, and a bare view name would
    // not be found.
    auto viewdef = [&](const std::string& view) {
      return Value("select pg_catalog.pg_get_viewdef('public." + view + "'::regclass)");
    };
    const std::string stored = viewdef(first);
    // No query in the list calls now(), so the texts are compared as they are, without Stored.
    EXPECT_EQ(viewdef(second), stored) << form;
    EXPECT_EQ(PGQueryForm(form, scope_), form) << "not its own normal form";
    if (c.Converges) {
      // The server writes its text with layout and qualifiers of its own; the form must remove
      // those differences.
      EXPECT_EQ(PGQueryForm(stored, scope_), form) << stored;
    }
  }
}

}  // namespace
}  // namespace qln::test

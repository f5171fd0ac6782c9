// Column defaults and views that call functions and take sequence values, on
// PostgreSQL 15: master and target are read from scripts, the target's script
// builds the test's database, and the update script the engine writes must
// run there: what a default or a view calls is created before it and dropped
// after it, and a view goes and comes back around a function made again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "access/live_server.h"
#include "core/engine/scripted_extract.h"
#include "parsers/pg/pg_sql_parser.h"

namespace qln::test {
namespace {

using enum TDatabaseType;

// The statements of a script written one to a line (blank lines left out).
std::vector<std::string> NonEmptyLines(std::string_view script) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < script.size()) {
    std::size_t end = script.find('\n', begin);
    if (end == std::string_view::npos) end = script.size();
    if (end > begin) lines.emplace_back(script.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

struct TCallCase {
  const char* Name;
  const char* Master;
  const char* Target;
  const char* Check;   // a query run afterwards
  const char* Answer;  // its answer
};

class PGCallUsesLiveTest : public TPGDatabaseTest, public ::testing::WithParamInterface<TCallCase> {};

TEST_P(PGCallUsesLiveTest, TheUpdateScriptRuns) {
  const TCallCase& c = GetParam();
  for (const std::string& sql : NonEmptyLines(c.Target)) Exec(*conn_, sql);
  auto from_script = [](const char* script) {
    return [script](TObjs& m) {
      TPGSQLParser parser(nullptr);
      parser.ParseScript(NonEmptyLines(script), &m);
      parser.Link_Depend();
      ASSERT_EQ(parser.MsgManager().ErrCount(), 0) << script;
    };
  };
  TEngineRig rig(dbPostgreSQL);
  rig.Master.Fill = from_script(c.Master);
  rig.Target.Fill = from_script(c.Target);
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_TRUE(rig.Errors.empty()) << rig.Errors.front();
  const std::vector<std::string> statements = rig.Statements();
  ASSERT_FALSE(statements.empty());
  for (const std::string& sql : statements) {
    SCOPED_TRACE(::testing::PrintToString(statements));
    errors_.clear();
    EXPECT_NO_THROW(Exec(*conn_, sql)) << sql;
    EXPECT_TRUE(errors_.empty()) << sql << ": " << errors_.front();
  }
  EXPECT_EQ(Scalar(*conn_, c.Check), c.Answer);
}

constexpr const char* kUses =
    "CREATE SEQUENCE s;\n"
    "CREATE FUNCTION f() RETURNS integer AS 'select 41' LANGUAGE sql;\n"
    "CREATE TABLE t (id integer DEFAULT nextval('s'), v integer DEFAULT f() + 1);\n";

INSTANTIATE_TEST_SUITE_P(
    Scripts, PGCallUsesLiveTest,
    ::testing::Values(
        TCallCase{"NewTable", kUses, "CREATE TABLE other (a integer);",
                  "insert into t default values returning id::text || ',' || v::text", "1,42"},
        TCallCase{"TableGone", "CREATE TABLE other (a integer);", kUses,
                  "select count(*)::text from pg_proc where proname = 'f'", "0"},
        TCallCase{"NewColumn",
                  "CREATE FUNCTION f() RETURNS integer AS 'select 41' LANGUAGE sql;\n"
                  "CREATE TABLE t (id integer, v integer DEFAULT f());",
                  "CREATE TABLE t (id integer);", "insert into t (id) values (1) returning v::text", "41"},
        TCallCase{"ChangedDefault",
                  "CREATE SEQUENCE s START WITH 5;\nCREATE TABLE t (id integer DEFAULT nextval('s'));",
                  "CREATE TABLE t (id integer DEFAULT 0);", "insert into t default values returning id::text",
                  "5"},
        // The function goes while the table stays: its default first.
        TCallCase{"FunctionGone", "CREATE TABLE t (v integer DEFAULT 7);",
                  "CREATE FUNCTION f() RETURNS integer AS 'select 41' LANGUAGE sql;\n"
                  "CREATE TABLE t (v integer DEFAULT f());",
                  "insert into t default values returning v::text", "7"},
        // A function whose result type changes is dropped and made again:
        // the view that calls it goes before and comes back after.
        TCallCase{"FunctionMadeAgainUnderAView",
                  "CREATE FUNCTION f(integer) RETURNS bigint AS 'select 1::bigint' LANGUAGE sql;\n"
                  "CREATE TABLE a (id integer);\n"
                  "CREATE VIEW vf AS SELECT f(id) AS x FROM a;",
                  "CREATE FUNCTION f(integer) RETURNS integer AS 'select 1' LANGUAGE sql;\n"
                  "CREATE TABLE a (id integer);\n"
                  "CREATE VIEW vf AS SELECT f(id) AS x FROM a;",
                  "select pg_catalog.format_type(atttypid, null) from pg_attribute "
                  "where attrelid = 'vf'::regclass and attname = 'x'",
                  "bigint"},
        TCallCase{"FunctionGoneWithItsView", "CREATE TABLE a (id integer);",
                  "CREATE FUNCTION f(integer) RETURNS integer AS 'select 1' LANGUAGE sql;\n"
                  "CREATE TABLE a (id integer);\n"
                  "CREATE VIEW vf AS SELECT public.f(id) AS x FROM a;",
                  "select count(*)::text from pg_proc where proname = 'f'", "0"},
        TCallCase{"SequenceGoneWithItsView", "CREATE TABLE a (id integer);",
                  "CREATE SEQUENCE s;\n"
                  "CREATE TABLE a (id integer);\n"
                  "CREATE VIEW vs AS SELECT nextval('s') AS n;",
                  "select count(*)::text from pg_class where relname in ('s', 'vs')", "0"}),
    [](const ::testing::TestParamInfo<TCallCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qln::test

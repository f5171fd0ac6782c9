// Column defaults that call functions and take sequence values, on
// PostgreSQL 15: master and target are read from scripts, the target's script
// builds the test's database, and the update script the engine writes must
// run there: what a default uses is created before it and dropped after it.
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

struct TDefaultCase {
  const char* Name;
  const char* Master;
  const char* Target;
  const char* Check;   // a query run afterwards
  const char* Answer;  // its answer
};

class PGDefaultUsesLiveTest : public TPGDatabaseTest, public ::testing::WithParamInterface<TDefaultCase> {};

TEST_P(PGDefaultUsesLiveTest, TheUpdateScriptRuns) {
  const TDefaultCase& c = GetParam();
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
    Scripts, PGDefaultUsesLiveTest,
    ::testing::Values(
        TDefaultCase{"NewTable", kUses, "CREATE TABLE other (a integer);",
                     "insert into t default values returning id::text || ',' || v::text", "1,42"},
        TDefaultCase{"TableGone", "CREATE TABLE other (a integer);", kUses,
                     "select count(*)::text from pg_proc where proname = 'f'", "0"},
        TDefaultCase{"NewColumn",
                     "CREATE FUNCTION f() RETURNS integer AS 'select 41' LANGUAGE sql;\n"
                     "CREATE TABLE t (id integer, v integer DEFAULT f());",
                     "CREATE TABLE t (id integer);", "insert into t (id) values (1) returning v::text", "41"},
        TDefaultCase{"ChangedDefault",
                     "CREATE SEQUENCE s START WITH 5;\nCREATE TABLE t (id integer DEFAULT nextval('s'));",
                     "CREATE TABLE t (id integer DEFAULT 0);", "insert into t default values returning id::text",
                     "5"},
        // The function goes while the table stays: its default first.
        TDefaultCase{"FunctionGone", "CREATE TABLE t (v integer DEFAULT 7);",
                     "CREATE FUNCTION f() RETURNS integer AS 'select 41' LANGUAGE sql;\n"
                     "CREATE TABLE t (v integer DEFAULT f());",
                     "insert into t default values returning v::text", "7"}),
    [](const ::testing::TestParamInfo<TDefaultCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qln::test

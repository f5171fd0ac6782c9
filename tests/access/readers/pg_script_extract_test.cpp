// The PostgreSQL parser as the access layer's start-up registers it: the
// script reader reads PostgreSQL scripts with it, the executor loads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/exec/dialect_sql_exec.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/script_folder.h"
#include "core/extract/db_structure.h"
#include "core/model/objs.h"
#include "core/script/statement.h"
#include "parsers/framework/custom_parser.h"

namespace qln {
namespace {

using Lines = std::vector<std::string>;

// Checks the registered PostgreSQL parser through its two users. The fixture's reader turns script
// files from a scratch folder into the holder's model, and the tests compare table keys and
// messages with what was written. The executor test stands apart from the fixture and looks at the
// statements a loaded script is split into. Both register the standard bridges before using the
// parser.
class PGScriptExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardBridges();
    reader.Name = "PGReader";
    reader.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    reader.SetDBStructure(&holder);
  }
  // Keys come in the model's own order and include the schema, so a comparison also shows which
  // schema a table landed in.
  Lines Tables() const {
    Lines out;
    for (const TObjList::Entry& e : holder.Metadata()->Tbl.Entries()) out.push_back(e.Key);
    return out;
  }

  test::TScriptFolder dir;
  // Declared before the reader, which is given its address, so that it is destroyed after the
  // reader.
  TDBStructure holder;
  TPGScriptExtract reader;
  Lines errors;
};

// The files of one run share the search path; the next run starts in public.
TEST_F(PGScriptExtractTest, EachRunStartsInPublicAndItsFilesShareThePath) {
  ASSERT_NE(reader.Parser(), nullptr);
  EXPECT_EQ(reader.Parser()->ClassName(), "TPGSQLParser");
  const std::string a = dir.Write("a.sql", "SET search_path = app, public;\nCREATE TABLE a (x int);\n");
  // Has no SET of its own: it lands in app only if the path set by a.sql carries over.
  const std::string b = dir.Write("b.sql", "CREATE TABLE b (x int);\n");
  reader.SetScriptFileNames({a, b});
  ASSERT_TRUE(reader.ExtractDatabase()) << reader.MsgManager().ErrSummary();
  EXPECT_EQ(Tables(), (Lines{"app.a", "app.b"}));
  // The same reader runs again, so the lone public.b shows that both the search path and the
  // earlier tables were dropped.
  reader.SetScriptFileNames({b});
  ASSERT_TRUE(reader.ExtractDatabase()) << reader.MsgManager().ErrSummary();
  EXPECT_EQ(Tables(), Lines{"public.b"});
  EXPECT_TRUE(errors.empty());
}

// Messages name their file and line; an error fails the read.
TEST_F(PGScriptExtractTest, MessagesNameTheirFileAndLine) {
  const std::string a = dir.Write("a.sql", "CREATE TABLE t (a int);\n\nCREATE EXTENSION hstore;\n");
  // The column list is never closed, which gives the error.
  const std::string b = dir.Write("b.sql", "CREATE TABLE u (a int;\n");
  reader.SetScriptFileNames({a, b});
  EXPECT_FALSE(reader.ExtractDatabase());
  const TMsgManager& msgs = reader.MsgManager();
  // Asserted, since the checks below index both messages.
  ASSERT_EQ(msgs.Count(), 2u);
  EXPECT_EQ(msgs.Messages(0).MsgType, TMsgType::mt_Wrn);
  EXPECT_EQ(msgs.Messages(0).FileName, a);
  EXPECT_EQ(msgs.Messages(0).PosY, 3);
  EXPECT_EQ(msgs.Messages(1).MsgType, TMsgType::mt_Err);
  EXPECT_EQ(msgs.Messages(1).FileName, b);
  EXPECT_EQ(msgs.Messages(1).PosY, 1);
  // Two messages were kept, but the callback ran once.
  EXPECT_EQ(errors.size(), 1u);
}

TEST(PGLoadScriptTest, TheExecutorSplitsAScriptIntoItsStatements) {
  RegisterStandardBridges();
  TPGSQLExec exec;
  exec.Name = "Exec";
  // The semicolon inside the $$ body must not end a statement, and \connect yields none, so five
  // input lines give four statements and USE has index 3.
  exec.LoadScript({"SET search_path = app;", "CREATE TABLE t (a int);",
                   "CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql;", "\\connect other",
                   "USE shop;"});
  EXPECT_EQ(exec.MsgManager().ErrCount(), 0) << exec.MsgManager().ErrSummary();
  Lines texts;
  for (int i = 0; i < exec.StatementsCount(); ++i) texts.push_back(exec.GetStatement(i)->Text.front());
  EXPECT_EQ(texts, (Lines{"SET search_path = app", "CREATE TABLE t (a int)",
                          "CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql", "USE shop"}));
  EXPECT_EQ(exec.GetStatement(3)->Typ, TStatType::stConnect);
  // Nothing has been executed: loading alone sets the database name, and the later USE wins over
  // \connect.
  EXPECT_EQ(exec.ConnectionOptions().DatabaseName, "shop");
}

}  // namespace
}  // namespace qln

/*
 * Assigns lambdas to three event types and calls them directly, checking that what a handler
 * writes to its reference parameters shows up in the caller's own variables.
 */
#include "core/vocabulary/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qln {
namespace {

// The parameters a handler may change reach the caller.
TEST(Events, HandlersChangeTheirReferenceParameters) {
  TLoadScriptEvent load = [](TObject*, const std::string& file_name, std::vector<std::string>& script,
                             bool& loaded) {
    script.push_back("-- " + file_name);
    loaded = true;
  };
  std::vector<std::string> script;
  bool loaded = false;
  load(nullptr, "a.sql", script, loaded);
  EXPECT_TRUE(loaded);
  ASSERT_EQ(script.size(), 1u);
  EXPECT_EQ(script[0], "-- a.sql");

  TObject statement;
  // The last parameter is a reference to a pointer, so the handler replaces the caller's null `st`
  // itself; through a plain pointer parameter the check below would still see null.
  TAddStatementEvent add = [&statement](TObject*, const std::string&, TStatType, const std::string&,
                                        TDbObject, TDbOperation, const std::string&,
                                        TObject*& st) { st = &statement; };
  TObject* st = nullptr;
  add(nullptr, "CREATE TABLE T (A INTEGER)", TStatType::stStatement, "T", TDbObject::dboTable,
      TDbOperation::odbCreate, "", st);
  EXPECT_EQ(st, &statement);

  TAcceptObjEvent accept = [](TObject*, const std::string& name, TDbObject, bool& ok) {
    ok = name != "SKIP";
  };
  // Starts as true, so the false seen afterwards can only come from the handler.
  bool ok = true;
  accept(nullptr, "SKIP", TDbObject::dboView, ok);
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace qln

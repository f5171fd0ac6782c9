/*
 * Checks that the header switches of the script options start on, that LocalSQL starts off and the
 * date-time format empty, and that Assign carries all nine values.
 */
#include "core/options/script_options.h"

#include <gtest/gtest.h>

#include "core/options/assign_check.h"

namespace qln {
namespace {

TEST(ScriptOptions, DefaultsWriteEveryHeaderStatement) {
  TScriptOptions o;
  EXPECT_TRUE(o.GenerateScript && o.Connect && o.SQLDialect && o.DBCharSet);
  EXPECT_FALSE(o.LocalSQL);
  EXPECT_EQ(o.DateTimeFormat, "");
}

TEST(ScriptOptions, AssignCopiesAllNine) {
  // Each switch is flipped from its own default, four to false and LocalSQL to true, because the
  // check asserts that a mutator changes something.
  test::ExpectEveryValueSurvivesAssign<TScriptOptions>({
      {"GenerateScript", [](auto& o) { o.GenerateScript = false; }},
      {"Connect", [](auto& o) { o.Connect = false; }},
      {"SQLDialect", [](auto& o) { o.SQLDialect = false; }},
      {"DBCharSet", [](auto& o) { o.DBCharSet = false; }},
      {"LocalSQL", [](auto& o) { o.LocalSQL = true; }},
      {"FloatFormat", [](auto& o) { o.FloatFormat = "0.00"; }},
      {"DateFormat", [](auto& o) { o.DateFormat = "yyyy-mm-dd"; }},
      {"TimeFormat", [](auto& o) { o.TimeFormat = "hh:nn:ss"; }},
      {"DateTimeFormat", [](auto& o) { o.DateTimeFormat = "yyyy-mm-dd hh:nn:ss"; }},
  });
}

}  // namespace
}  // namespace qln

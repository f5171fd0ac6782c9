/*
 * Checks that the ASA server options start with the expected values, that Clear on the outer
 * object restores the nested ones too, and that Assign carries values at both levels.
 */
#include "core/options/asa_options.h"

#include <gtest/gtest.h>

#include "core/options/assign_check.h"

namespace qln {
namespace {

using enum TASAServerVersionType;

TEST(ASAOptions, DefaultsAndClear) {
  TASAServerOptions o;
  EXPECT_EQ(o.SQLServerVersion, st_ASA9);
  EXPECT_FALSE(o.ASACompareOptions().CaseSensitiveIdentifiers);
  EXPECT_TRUE(o.ASADatabaseOptions().QuotedIdentifier);
  EXPECT_TRUE(o.ASADatabaseOptions().AnsiNull);

  // The version and both nested objects leave their defaults first, so the comparison after Clear
  // fails if the reset skips one of them.
  o.SQLServerVersion = st_ASA7;
  o.ASACompareOptions().CaseSensitiveIdentifiers = true;
  o.ASADatabaseOptions().QuotedIdentifier = false;
  o.ASADatabaseOptions().Date_Order = "DMY";
  o.Clear();
  EXPECT_TRUE(o == TASAServerOptions{});
}

TEST(ASAOptions, AssignCopiesEveryValue) {
  test::ExpectEveryValueSurvivesAssign<TASADatabaseOptions>({
      {"QuotedIdentifier", [](auto& o) { o.QuotedIdentifier = false; }},
      {"AnsiNull", [](auto& o) { o.AnsiNull = false; }},
      {"DefaultCollation", [](auto& o) { o.DefaultCollation = "1252LATIN1"; }},
      {"Statistics", [](auto& o) { o.Statistics = 3; }},
      {"Date_Order", [](auto& o) { o.Date_Order = "YMD"; }},
  });
  // One mutator per nested object is enough to show that Assign on the owner reaches into it.
  test::ExpectEveryValueSurvivesAssign<TASAServerOptions>({
      {"SQLServerVersion", [](auto& o) { o.SQLServerVersion = st_ASA5; }},
      {"ASACompareOptions", [](auto& o) { o.ASACompareOptions().CaseSensitiveIdentifiers = true; }},
      {"ASADatabaseOptions", [](auto& o) { o.ASADatabaseOptions().Statistics = 1; }},
  });
}

}  // namespace
}  // namespace qln

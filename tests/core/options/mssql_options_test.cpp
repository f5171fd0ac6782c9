/*
 * Checks the MSSQL compare, database and server options: which values Clear resets, which it
 * keeps, and that Assign carries the values at each level. Both nested classes hold one value back
 * when they are cleared, so a cleared object is not always equal to a new one. The server options
 * own both nested objects and pass Clear and Assign on to them.
 */
#include "core/options/mssql_options.h"

#include <gtest/gtest.h>

#include "core/options/assign_check.h"

namespace qln {
namespace {

using enum TMSSQLServerVersionType;

TEST(MSSQLOptions, ClearKeepsColumnPositionAndCompatibilityLevel) {
  TMSSQLCompareOptions c;
  EXPECT_TRUE(c.IgnoreSysName);
  c.IgnoreFileGroup = c.CaseSensitiveIdentifiers = c.UpdateColumnPosition = true;
  c.IgnoreSysName = false;
  c.Clear();
  // UpdateColumnPosition is the one value expected to survive. IgnoreSysName was set to false and
  // has to return to true, so Clear restores defaults and does not simply switch everything off.
  TMSSQLCompareOptions expected_c;
  expected_c.UpdateColumnPosition = true;
  EXPECT_TRUE(c == expected_c);

  TMSSQLDatabaseOptions d;
  d.Collation = "Latin1_General_CI_AS";
  d.AnsiNullDefault = d.AnsiNullsEnabled = d.QuotedIdentifiersEnabled = d.RecursiveTriggersEnabled = true;
  d.Version = 611;
  d.CompatibilityLevel = 90;
  d.Clear();
  TMSSQLDatabaseOptions expected_d;
  // The level 90 outlives the reset, while the Version 611 set beside it goes back to its default.
  expected_d.CompatibilityLevel = 90;
  EXPECT_TRUE(d == expected_d);
}

TEST(MSSQLOptions, ServerClearResetsEverythingBelowIt) {
  TMSSQLServerOptions o;
  EXPECT_EQ(o.SQLServerVersion, st_MSSQL2000);
  o.SQLServerVersion = st_MSSQL2008;
  o.DBCharSet = "cp1252";  // stored as given: no upper-casing here
  o.Collation = "x";
  // IgnoreFileGroup and Version are among the values the nested Clear does reset, so the whole
  // object can equal a new one afterwards.
  o.MSSQLCompareOptions().IgnoreFileGroup = true;
  o.MSSQLDatabaseOptions().Version = 1;
  EXPECT_EQ(o.DBCharSet, "cp1252");
  o.Clear();
  EXPECT_TRUE(o == TMSSQLServerOptions{});
}

TEST(MSSQLOptions, AssignCopiesEveryValue) {
  test::ExpectEveryValueSurvivesAssign<TMSSQLCompareOptions>({
      {"IgnoreFileGroup", [](auto& o) { o.IgnoreFileGroup = true; }},
      {"IgnoreSysName", [](auto& o) { o.IgnoreSysName = false; }},
      {"CaseSensitiveIdentifiers", [](auto& o) { o.CaseSensitiveIdentifiers = true; }},
      {"UpdateColumnPosition", [](auto& o) { o.UpdateColumnPosition = true; }},
  });
  test::ExpectEveryValueSurvivesAssign<TMSSQLDatabaseOptions>({
      {"Collation", [](auto& o) { o.Collation = "c"; }},
      {"AnsiNullDefault", [](auto& o) { o.AnsiNullDefault = true; }},
      {"AnsiNullsEnabled", [](auto& o) { o.AnsiNullsEnabled = true; }},
      {"QuotedIdentifiersEnabled", [](auto& o) { o.QuotedIdentifiersEnabled = true; }},
      {"RecursiveTriggersEnabled", [](auto& o) { o.RecursiveTriggersEnabled = true; }},
      {"Version", [](auto& o) { o.Version = 661; }},
      {"CompatibilityLevel", [](auto& o) { o.CompatibilityLevel = 100; }},
  });
  test::ExpectEveryValueSurvivesAssign<TMSSQLServerOptions>({
      {"SQLServerVersion", [](auto& o) { o.SQLServerVersion = st_MSSQL2005; }},
      {"DBCharSet", [](auto& o) { o.DBCharSet = "cs"; }},
      {"Collation", [](auto& o) { o.Collation = "co"; }},
      {"MSSQLCompareOptions", [](auto& o) { o.MSSQLCompareOptions().UpdateColumnPosition = true; }},
      {"MSSQLDatabaseOptions", [](auto& o) { o.MSSQLDatabaseOptions().CompatibilityLevel = 80; }},
  });
}

}  // namespace
}  // namespace qln

/*
 * Checks creation, Clear and Assign of the ASE compare, database and server options, and the texts
 * that name the database options. Clear is not a plain return to a new object: on the database
 * options it leaves the option set standing. The Assign cases go through the shared mutator check,
 * and the name test walks the whole option set.
 */
#include "core/options/ase_options.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "core/options/assign_check.h"

namespace qln {
namespace {

using enum TASEDBOption;

TEST(ASEOptions, DatabaseClearKeepsTheOptionSet) {
  TASEDatabaseOptions d;
  d.ServerVersion = "Adaptive Server Enterprise/12.5";
  d.DbSize = 100;
  d.Db_Size = "100 MB";
  d.AnsiNullsEnabled = true;
  d.Version = 12;
  d.ASEDBOptions = {asedboDdlInTran, asedboTruncLogOnChkpt};
  d.Clear();
  TASEDatabaseOptions expected;
  // The set is put back into a fresh object because Clear is expected to keep it; the other five
  // changed values must be at their defaults again for the two to be equal.
  expected.ASEDBOptions = {asedboDdlInTran, asedboTruncLogOnChkpt};
  EXPECT_TRUE(d == expected);
}

TEST(ASEOptions, CreateAndClearGiveTheSameSwitches) {
  TASEServerOptions o;
  EXPECT_TRUE(o.ASECompareOptions().IgnoreSysName);
  EXPECT_TRUE(o.ASECompareOptions().CompareDBOptions);
  // One switch is turned on and one off: a Clear that merely set both to false would leave
  // CompareDBOptions wrong.
  o.ASECompareOptions().IgnoreFileGroup = true;
  o.ASECompareOptions().CompareDBOptions = false;
  o.ASEDatabaseOptions().DbOwner = "dbo";
  o.Clear();
  EXPECT_TRUE(o == TASEServerOptions{});
}

TEST(ASEOptions, AssignCopiesEveryValue) {
  test::ExpectEveryValueSurvivesAssign<TASECompareOptions>({
      {"IgnoreFileGroup", [](auto& o) { o.IgnoreFileGroup = true; }},
      {"IgnoreSysName", [](auto& o) { o.IgnoreSysName = false; }},
      {"CaseSensitiveIdentifiers", [](auto& o) { o.CaseSensitiveIdentifiers = true; }},
      {"CompareDBOptions", [](auto& o) { o.CompareDBOptions = false; }},
  });
  test::ExpectEveryValueSurvivesAssign<TASEDatabaseOptions>({
      {"ServerVersion", [](auto& o) { o.ServerVersion = "v"; }},
      {"DbSize", [](auto& o) { o.DbSize = 1; }},
      {"LogSize", [](auto& o) { o.LogSize = 2; }},
      {"DbOptions", [](auto& o) { o.DbOptions = "o"; }},
      {"Db_Size", [](auto& o) { o.Db_Size = "s"; }},
      {"DbOwner", [](auto& o) { o.DbOwner = "dbo"; }},
      {"DbCreated", [](auto& o) { o.DbCreated = "today"; }},
      {"Collation", [](auto& o) { o.Collation = "bin"; }},
      {"AnsiNullDefault", [](auto& o) { o.AnsiNullDefault = true; }},
      {"AnsiNullsEnabled", [](auto& o) { o.AnsiNullsEnabled = true; }},
      {"QuotedIdentifiersEnabled", [](auto& o) { o.QuotedIdentifiersEnabled = true; }},
      {"RecursiveTriggersEnabled", [](auto& o) { o.RecursiveTriggersEnabled = true; }},
      {"Version", [](auto& o) { o.Version = 12500; }},
      {"ASEDBOptions", [](auto& o) { o.ASEDBOptions.Include(asedboSingleUser); }},
  });
  test::ExpectEveryValueSurvivesAssign<TASEServerOptions>({
      {"ASECompareOptions", [](auto& o) { o.ASECompareOptions().CompareDBOptions = false; }},
      {"ASEDatabaseOptions", [](auto& o) { o.ASEDatabaseOptions().ASEDBOptions.Include(asedboReadOnly); }},
  });
}

TEST(ASEOptions, DBOptionStrGivesTheServersNames) {
  struct Case {
    TASEDBOption Option;
    const char* Text;
  };
  // These texts differ from the enumerator names in spacing, slashes or an underscore, so they are
  // pinned letter for letter.
  const Case cases[] = {
      {asedboAbortTranOnLogFull, "abort tran on log full"},
      {asedboIdentityInNonUniqueIndex, "identity in nonunique index"},
      {asedboSelectIntoBulkCopyPllSort, "select into/bulkcopy/pllsort"},
      {asedboUniqueAutoIdentityIndex, "unique auto_identity index"},
  };
  for (const Case& c : cases) EXPECT_EQ(TASEDatabaseOptions::DBOptionStr(c.Option), c.Text);
  // Every option has a distinct, non-empty name.
  std::set<std::string_view> seen;
  // An option without a text fails inside the walk. The set drops repeats, so two options sharing
  // a name leave its size below kASEDBOptionCount.
  TASEDBOptions::All().ForEach([&](TASEDBOption o) {
    EXPECT_FALSE(TASEDatabaseOptions::DBOptionStr(o).empty());
    seen.insert(TASEDatabaseOptions::DBOptionStr(o));
  });
  EXPECT_EQ(seen.size(), kASEDBOptionCount);
}

}  // namespace
}  // namespace qln

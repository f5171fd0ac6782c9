/*
 * Checks the in-memory profile model without touching the disk: the defaults of a new profile,
 * which pump and compare items count as duplicates, copying between profiles, and the name rules
 * of the profile list. Items go in through the Add calls, which answer with the new index or -1,
 * so the tests read both the outcome and the order from one number. The last test carries one set
 * of database settings into a single connection under three dialects in turn, so what an earlier
 * step left in the connection matters to the later ones.
 */
#include "app/core/profile_data.h"

#include <gtest/gtest.h>

#include "access/connection/connection.h"

namespace qln {
namespace {

// Trailing arguments default to empty, so a call names just what matters to it. InsertSql cannot
// be set here and keeps its own default.
std::unique_ptr<TPumpCfgItem> Pump(TPumpCfgType type, std::string tbl1, std::string tbl2, std::string fld1 = "",
                                   std::string fld2 = "", std::string select = "") {
  auto item = std::make_unique<TPumpCfgItem>();
  item->ItemType = type;
  item->Tbl1 = std::move(tbl1);
  item->Tbl2 = std::move(tbl2);
  item->Fld1 = std::move(fld1);
  item->Fld2 = std::move(fld2);
  item->SelectSql = std::move(select);
  return item;
}

// Takes the object kind apart from the item type, since the duplicate rules weigh the two
// differently. Fld2 is left at its default.
std::unique_ptr<TCompCfgItem> Compare(TCompCfgType type, TDbObject kind, std::string obj1, std::string obj2,
                                      std::string fld1 = "") {
  auto item = std::make_unique<TCompCfgItem>();
  item->ItemType = type;
  item->ObjType = kind;
  item->Obj1 = std::move(obj1);
  item->Obj2 = std::move(obj2);
  item->Fld1 = std::move(fld1);
  return item;
}

TEST(TProfileDataTest, NewProfileHasTheDefaults) {
  const TProfileData p;
  EXPECT_TRUE(p.optEmptyTables);
  EXPECT_FALSE(p.optUpdateGeneratorValues);
  EXPECT_EQ(p.CommitAfterEach, 1000);
  EXPECT_TRUE(p.AllowInsertIntoSelectFrom);
  // 0x7FFFFF has bits 0 to 22 set, which is 23 object kinds, all switched on.
  EXPECT_EQ(p.CompareObjects.ToMask(), 0x7FFFFFu);
  EXPECT_EQ(p.MasterDB.DatabaseType(), TDatabaseType::dbInterBase);
  EXPECT_EQ(p.MasterDB.Protocol(), TQLNProtocol::ptLocal);
  EXPECT_EQ(p.MasterDB.InternalAuthType, 0);  // Windows authentication
  EXPECT_EQ(p.MasterDB.IdentQuote, TIdentQuoteType::iqAutoQuote);
}

// The link between the two options works one way and lives in the setter. Code that bypassed
// SetOptDisableIndexes would leave the foreign key option unchanged.
TEST(TProfileDataTest, DisablingIndexesDisablesForeignKeys) {
  TProfileData p;
  p.SetOptDisableIndexes(true);
  EXPECT_TRUE(p.optDisableFk);
  p.SetOptDisableIndexes(false);
  EXPECT_TRUE(p.optDisableFk);  // switching indexes back on leaves the keys alone
  EXPECT_FALSE(p.optDisableIndexes());
}

// An item is identified by its type, both tables and its fields. A refused item takes up no index:
// after the -1 the next accepted item still gets 1.
TEST(TProfileDataTest, PumpDuplicatesCompareTypeTablesAndFieldsExactly) {
  TProfileData p;
  using enum TPumpCfgType;
  EXPECT_EQ(p.AddPumpCfgItem(Pump(cfpLinkTable, "A", "B")), 0);
  EXPECT_EQ(p.AddPumpCfgItem(Pump(cfpLinkTable, "A", "B", "", "", "other select")), -1);  // SQL does not count
  EXPECT_EQ(p.AddPumpCfgItem(Pump(cfpLinkTable, "a", "B")), 1);                           // case does
  EXPECT_EQ(p.AddPumpCfgItem(Pump(cfpUnlinkTable, "A", "B")), 2);
  EXPECT_EQ(p.AddPumpCfgItem(Pump(cfpLinkTable, "A", "B", "F")), 3);
  // Five items were offered and one refused, so the last index, 3, agrees with a size of 4.
  EXPECT_EQ(p.PumpCfg.size(), 4u);
}

TEST(TProfileDataTest, CompareDuplicatesIncludeAnyTwoLinksOfTheSameTables) {
  TProfileData p;
  using enum TCompCfgType;
  using enum TDbObject;
  EXPECT_EQ(p.AddCompCfgItem(Compare(cfcLinkTable, dboTable, "A", "B")), 0);
  // For table links the table pair alone decides: a different object kind and a field name do not
  // make this a new item.
  EXPECT_EQ(p.AddCompCfgItem(Compare(cfcLinkTable, dboView, "A", "B", "x")), -1);
  EXPECT_EQ(p.AddCompCfgItem(Compare(cfcLinkField, dboField, "A", "B", "F")), 1);
  EXPECT_EQ(p.AddCompCfgItem(Compare(cfcLinkField, dboField, "A", "B", "F")), -1);
  // Field links also compare the field, so G is accepted beside F on the same two tables.
  EXPECT_EQ(p.AddCompCfgItem(Compare(cfcLinkField, dboField, "A", "B", "G")), 2);
  EXPECT_EQ(p.AddCompCfgItem(Compare(cfcExcludeObject, dboTable, "A", "")), 3);
  // Exclusions do look at the object kind, so a table and a view both named A can be excluded side
  // by side.
  EXPECT_EQ(p.AddCompCfgItem(Compare(cfcExcludeObject, dboView, "A", "")), 4);
}

TEST(TProfileDataTest, AssignCopiesSettingsAndReplacesItemsByCopies) {
  TProfileData s;
  s.ProfileName = "src";
  s.CompareMode = true;
  s.MasterDB.DatabaseAlias = "alias";
  s.TargetDB.Password = "pw";
  // Sets optDisableFk as well, which is why the copy is expected to have both options on.
  s.SetOptDisableIndexes(true);
  s.optRecomputeIndexes = true;
  s.fnTargetScriptAfter = "after.sql";
  s.CommitAfterEach = 5;
  s.CompareObjects = TCmpObjSetType{TCmpObjType::coView};
  s.IBCompareOptions.GenerateCOMMIT = true;
  s.MySQLCompareOptions.CaseSensitiveIdentifiers = false;
  s.AddPumpCfgItem(Pump(TPumpCfgType::cfpLinkTable, "A", "B"));
  s.AddCompCfgItem(Compare(TCompCfgType::cfcLinkTable, TDbObject::dboTable, "A", "B"));
  auto var = std::make_unique<TVarData>();
  var->VarName = "v";
  s.VarList.Add("v", std::move(var));

  TProfileData d;
  // Gives the target an item of its own beforehand. If Assign appended instead of replacing, the
  // size check below would find 2 items, not 1.
  d.AddPumpCfgItem(Pump(TPumpCfgType::cfpCustomSQL, "old", ""));
  d.Assign(s);
  EXPECT_EQ(d.ProfileName, "src");
  EXPECT_TRUE(d.CompareMode);
  EXPECT_EQ(d.MasterDB.DatabaseAlias, "alias");
  EXPECT_EQ(d.TargetDB.Password, "pw");
  EXPECT_TRUE(d.optDisableIndexes());
  EXPECT_TRUE(d.optDisableFk);
  EXPECT_TRUE(d.optRecomputeIndexes);
  EXPECT_EQ(d.fnTargetScriptAfter, "after.sql");
  EXPECT_EQ(d.CommitAfterEach, 5);
  EXPECT_EQ(d.CompareObjects, s.CompareObjects);
  EXPECT_TRUE(d.IBCompareOptions.GenerateCOMMIT);
  EXPECT_FALSE(d.MySQLCompareOptions.CaseSensitiveIdentifiers);
  ASSERT_EQ(d.PumpCfg.size(), 1u);
  EXPECT_EQ(*d.PumpCfg[0], *s.PumpCfg[0]);
  // Equal content at a different address: each profile owns its items, so changing or destroying
  // one profile must not reach into the other.
  EXPECT_NE(d.PumpCfg[0].get(), s.PumpCfg[0].get());
  ASSERT_EQ(d.CompCfg.size(), 1u);
  ASSERT_EQ(d.VarList.Count(), 1u);
  EXPECT_NE(d.VarList.Objects(0), s.VarList.Objects(0));
}

// Add returns null when the name is taken in any letter case, and the entry already there stays.
// Sorting ignores case too: by plain byte values "beta" would also follow "Alpha", so the accented
// pair and the IndexOf call carry the proof for case.
TEST(TProfileListTest, NamesAreSortedAndUniqueWithoutRegardToCase) {
  TProfileList list;
  EXPECT_NE(list.Add("beta", std::make_unique<TProfileData>()), nullptr);
  EXPECT_NE(list.Add("Alpha", std::make_unique<TProfileData>()), nullptr);
  EXPECT_EQ(list.Add("BETA", std::make_unique<TProfileData>()), nullptr);
  EXPECT_NE(list.Add("\xC3\x89t\xC3\xA9", std::make_unique<TProfileData>()), nullptr);  // "Été"
  // The two names differ in the bytes 0x89 and 0xA9 of their first letter. Folding ASCII letters
  // alone would take them for different names and let the second one in.
  EXPECT_EQ(list.Add("\xC3\xA9t\xC3\xA9", std::make_unique<TProfileData>()), nullptr);  // "été"
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.Names(0), "Alpha");
  EXPECT_EQ(list.Names(1), "beta");
  EXPECT_EQ(list.IndexOf("ALPHA"), 0);
  EXPECT_EQ(list.IndexOf("gamma"), -1);
  // Removing "Alpha" moves "beta" from index 1 to 0, so indexes held from before a Delete are
  // stale.
  list.Delete(0);
  EXPECT_EQ(list.Names(0), "beta");
  list.Clear();
  EXPECT_TRUE(list.Empty());
}

TEST(TProfileListTest, ANameAnotherProfileHasInAnyCaseIsRefused) {
  const std::vector<std::string> others{"prod", "Test", "\xC3\x89t\xC3\xA9"};  // "Été"
  struct Case {
    const char* Name;
    const char* Clash;  // the name refused for, "" when free
  };
  // Covers a clash in other case, in the same case and beyond ASCII. A longer name, an empty one
  // and a mere prefix such as "Tes" of "Test" are free, so whole names are compared.
  const Case cases[] = {
      {"PROD", "prod"}, {"prod", "prod"}, {"tEST", "Test"}, {"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"},
      {"prod2", ""},    {"", ""},         {"Tes", ""},
  };
  for (const Case& c : cases) {
    const std::string message = ProfileNameClash(others, c.Name);
    if (*c.Clash == '\0') {
      EXPECT_EQ(message, "") << c.Name;
      continue;
    }
    // The message has to quote both spellings, the one typed and the one already present. For
    // "PROD" it must contain "PROD" as well as "prod".
    EXPECT_NE(message.find(std::string("\"") + c.Name + "\""), std::string::npos) << message;
    EXPECT_NE(message.find(std::string("\"") + c.Clash + "\""), std::string::npos) << message;
  }
}

TEST(TDatabaseDataTest, AssignToConnectionGivesEachDialectItsVersionAndCharacterSet) {
  TDatabaseData d;
  d.DatabaseName = "shop";
  d.HostName = "srv";
  d.Port = 3306;
  d.SetProtocol(TQLNProtocol::ptTCP);
  d.UserName = "root";
  d.Password = "pw";
  d.RoleName = "r";
  d.InternalAuthType = 1;
  d.ClientLibrary = "lib";
  d.ConnectionString = "cs";
  d.DbCharSet = "utf8";
  d.SetDatabaseType(TDatabaseType::dbMySQL);
  // The version is stored as a bare integer whose meaning depends on the dialect, so it has to be
  // set anew whenever the database type changes, as is done below.
  d.InternalServerVersion = static_cast<int>(TMySQLServerVersionType::st_MySQL_4x);

  TQLNCustomConnection c;
  // Set beforehand to show that AssignToConnection leaves this field as it finds it.
  c.ConnectionOptions().DBUserName = "kept";
  d.AssignToConnection(c);
  EXPECT_EQ(c.DatabaseType(), TDatabaseType::dbMySQL);
  const TConnectionOptions& co = c.ConnectionOptions();
  EXPECT_EQ(co.DatabaseName, "shop");
  EXPECT_EQ(co.HostName, "srv");
  EXPECT_EQ(co.Port, 3306);
  EXPECT_EQ(co.Protocol, TQLNProtocol::ptTCP);
  EXPECT_EQ(co.UserName, "root");
  EXPECT_EQ(co.Password, "pw");
  EXPECT_EQ(co.RoleName, "r");
  EXPECT_FALSE(co.UseWindowsAuthentication);
  EXPECT_EQ(co.ClientLibrary, "lib");
  EXPECT_EQ(co.ConnectionString, "cs");
  EXPECT_EQ(co.DBUserName, "kept");  // the login credentials are not touched
  EXPECT_EQ(c.MySQLServerOptions().CharSet, "utf8");
  EXPECT_EQ(c.MySQLServerOptions().SQLServerVersion, TMySQLServerVersionType::st_MySQL_4x);

  d.SetDatabaseType(TDatabaseType::dbInterBase);
  d.InternalServerVersion = static_cast<int>(TIBSQLServerVersionType::st_Firebird_25);
  d.InternalAuthType = 0;
  d.AssignToConnection(c);
  // The same "utf8" that MySQL received unchanged arrives in upper case for InterBase.
  EXPECT_EQ(c.IBServerOptions().DBCharSet(), "UTF8");
  EXPECT_EQ(c.IBServerOptions().SQLServerVersion, TIBSQLServerVersionType::st_Firebird_25);
  // Authentication type 0 turns Windows authentication on; type 1 turned it off above.
  EXPECT_TRUE(c.ConnectionOptions().UseWindowsAuthentication);

  d.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  c.PGSQLServerOptions().SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_9x;
  // A version of 0 does not overwrite: the connection keeps the 9x set on it just before.
  d.InternalServerVersion = 0;
  d.AssignToConnection(c);
  EXPECT_EQ(c.PGSQLServerOptions().SQLServerVersion, TPGSQLServerVersionType::st_PostgreSQL_9x);
}

}  // namespace
}  // namespace qln

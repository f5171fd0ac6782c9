#include "app/core/main_state.h"

#include <gtest/gtest.h>

#include "app/core/app_paths.h"
#include "app/core/settings_store.h"
#include "app/test_home.h"

namespace qln {
namespace {

using enum TCmpObjType;

class MainStateTest : public test::ProgramFolderTest {
 protected:
  SettingsStore Store() { return SettingsStore(PathOf("Quillon.ini")); }
};

TEST_F(MainStateTest, AFirstStartTakesTheDefaults) {
  TMainState state;
  state.LoadSettings(SettingsStore(PathOf("none.ini")));
  EXPECT_EQ(state.UpdateScript, (Folder() + "/Result.SQL").toStdString());
  // Each list's newest server, and the "Default" encoding (UTF-8).
  EXPECT_EQ(state.IBServerVersionItem, 10);  // "FireBird 3.0"
  EXPECT_EQ(state.MSSQLServerVersionItem, 2);  // "MS SQL 2008"
  EXPECT_EQ(state.ASAServerVersionItem, 4);  // "ASA 9"
  EXPECT_EQ(state.EncodeValue(), TqlnEncode::encDefault);
  EXPECT_EQ(state.RepeatCount, 3);
  EXPECT_TRUE(state.ShowMetadata && state.RepeatCompareUpdate && state.FullLog && state.LogDate);
  EXPECT_TRUE(state.DbCharSet && state.UpdateFieldPosition && state.ExtractOnlyComparedObjects);
  EXPECT_FALSE(state.DatatypeConversion || state.GenerateCommit || state.BreakOnError);
  EXPECT_TRUE(state.My_CaseSensitiveIdents);
  EXPECT_EQ(state.LogFileNameCmp, "");
  EXPECT_EQ(state.CompareObjects(), TCmpObjSetType::All());
}

TEST_F(MainStateTest, SettingsRoundTripUnderTheirKeys) {
  TMainState state;
  state.Master.Source = kSourceScript;
  state.Master.ScriptFiles = R"("a b.sql" "c.sql")";
  state.Target.Alias = "Prod";
  state.Target.DBTypeItem = 5;
  state.Cmp.Generator = false;
  state.RepeatCount = -1;  // no bounds
  state.Encode = 3;
  state.MS_UpdColPos = true;
  state.UpdateScript = "/out/update.sql";
  state.DBCreateScript = true;  // a mode, never stored
  {
    SettingsStore store = Store();
    state.SaveSettings(store);
  }
  const SettingsStore store = Store();
  EXPECT_EQ(store.ReadInteger("Database", "ExtractFrom_M", -1), kSourceScript);
  EXPECT_EQ(store.ReadString("DataBase", "MasterScript", ""), R"("a b.sql" "c.sql")");
  EXPECT_EQ(store.ReadString("database", "TargetAlias", ""), "Prod");  // one section, any spelling
  EXPECT_FALSE(store.ReadBool("Compare", "CmpCnr", true));             // "Generator"
  EXPECT_TRUE(store.ReadBool("CompareMSSQL", "UpdateColumnPosition", false));
  EXPECT_EQ(store.ReadString("DataBase", "UpdateScript", ""), "/out/update.sql");

  TMainState read;
  read.LoadSettings(store);
  EXPECT_EQ(read.Master.Source, kSourceScript);
  EXPECT_EQ(read.Master.ScriptFiles, state.Master.ScriptFiles);
  EXPECT_EQ(read.Target.Alias, "Prod");
  EXPECT_EQ(read.Target.DBTypeItem, 5);
  EXPECT_FALSE(read.Cmp.Generator);
  EXPECT_EQ(read.RepeatCount, -1);
  EXPECT_EQ(read.EncodeValue(), TqlnEncode::encUTF8);
  EXPECT_FALSE(read.DBCreateScript);
}

// A user's choice of an older server, or of another encoding, is kept.
TEST_F(MainStateTest, AStoredServerVersionAndEncodingAreKept) {
  {
    SettingsStore store = Store();
    store.WriteInteger("Common", "IBServerVersionItem", 5);
    store.WriteInteger("Common", "MSSQLServerVersionItem", 0);
    store.WriteInteger("Common", "Encode", 1);
  }
  TMainState state;
  state.LoadSettings(Store());
  EXPECT_EQ(state.IBServerVersionItem, 5);  // "FireBird 1.5"
  EXPECT_EQ(state.MSSQLServerVersionItem, 0);
  EXPECT_EQ(state.EncodeValue(), TqlnEncode::encANSI);
}

TEST_F(MainStateTest, ItemsOutsideTheirListsAreIgnored) {
  {
    SettingsStore store = Store();
    store.WriteInteger("Common", "IBServerVersionItem", 20);
    store.WriteInteger("Common", "Encode", 9);
    store.WriteInteger("Database", "DatabaseTypeT", 11);
    store.WriteInteger("Database", "ExtractFrom_M", 2);
    store.WriteInteger("Compare", "UpdateDescriptionMode", 3);
  }
  TMainState state;
  state.LoadSettings(Store());
  EXPECT_EQ(state.IBServerVersionItem, 10);  // stays on "FireBird 3.0"
  EXPECT_EQ(state.Encode, 0);
  EXPECT_EQ(state.Target.DBTypeItem, 0);
  EXPECT_EQ(state.Master.Source, kSourceDatabase);
  EXPECT_EQ(state.UpdateDescriptionMode, 0);
}

TEST(MainStateObjects, TheBoxesMakeTheCompareSet) {
  TMainState state;
  state.CheckAllObjects(false);
  EXPECT_EQ(state.CompareObjects(), (TCmpObjSetType{coRule, coDefault, coCtrDefault, coPackage}));
  state.CheckGrant(true);
  EXPECT_EQ(state.CompareObjects(), (TCmpObjSetType{coRule, coDefault, coCtrDefault, coPackage, coGrant, coObjGrant,
                                                     coRoleGrant, coUserGrant}));
  state.CheckAllObjects(true);
  EXPECT_EQ(state.CompareObjects(), TCmpObjSetType::All());
}

TEST(MainStateObjects, TypeListItemsAreDialects) {
  using enum TDatabaseType;
  const std::pair<int, TDatabaseType> items[] = {{0, dbInterBase}, {4, dbMSSQL},      {7, dbSybaseASE},
                                                 {8, dbPervasiveSQL}, {9, dbMSAccess}, {10, dbCustomOLEDB}};
  for (const auto& [item, db] : items) {
    EXPECT_EQ(ComboIndexToDatabaseType(item), db) << item;
    EXPECT_EQ(DatabaseTypeToComboIndex(db), item) << item;
  }
}

}  // namespace
}  // namespace qln

/*
 * Checks the defaults of TMainState, the keys it is saved under, what loading does with items
 * outside their lists, and how the check boxes map to the set of object kinds to compare. The
 * tests that write settings do so through a SettingsStore in an inner block and then open another
 * one on the same file, so that values travel only through the file. The tests of boxes and lists
 * need no file and use a plain suite.
 */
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
  // Each call opens a new store on the same path; nothing but the file links one store to the
  // next.
  SettingsStore Store() { return SettingsStore(PathOf("Quillon.ini")); }
};

TEST_F(MainStateTest, AFirstStartTakesTheDefaults) {
  TMainState state;
  // No test writes this file, so each value has to come from the defaults.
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
  // Encode is an index into the encoding list, not the encoding itself: 3 must come back as
  // encUTF8, while 0 is encDefault and 1 is encANSI.
  state.Encode = 3;
  state.MS_UpdColPos = true;
  state.UpdateScript = "/out/update.sql";
  state.DBCreateScript = true;  // a mode, never stored
  {
    // The block ends the writing store's life before the file is opened again for reading.
    SettingsStore store = Store();
    state.SaveSettings(store);
  }
  const SettingsStore store = Store();
  // The fallback passed to each read differs from the stored value, here -1, so a missing key
  // fails the check and cannot pass by chance.
  EXPECT_EQ(store.ReadInteger("Database", "ExtractFrom_M", -1), kSourceScript);
  EXPECT_EQ(store.ReadString("DataBase", "MasterScript", ""), R"("a b.sql" "c.sql")");
  EXPECT_EQ(store.ReadString("database", "TargetAlias", ""), "Prod");  // one section, any spelling
  EXPECT_FALSE(store.ReadBool("Compare", "CmpCnr", true));             // "Generator"
  EXPECT_TRUE(store.ReadBool("CompareMSSQL", "UpdateColumnPosition", false));
  EXPECT_EQ(store.ReadString("DataBase", "UpdateScript", ""), "/out/update.sql");

  // A fresh object, so no field can keep its value from the state that was saved.
  TMainState read;
  read.LoadSettings(store);
  EXPECT_EQ(read.Master.Source, kSourceScript);
  EXPECT_EQ(read.Master.ScriptFiles, state.Master.ScriptFiles);
  EXPECT_EQ(read.Target.Alias, "Prod");
  EXPECT_EQ(read.Target.DBTypeItem, 5);
  EXPECT_FALSE(read.Cmp.Generator);
  EXPECT_EQ(read.RepeatCount, -1);
  EXPECT_EQ(read.EncodeValue(), TqlnEncode::encUTF8);
  // Saved while true, yet false after loading, because the mode never reaches the file.
  EXPECT_FALSE(read.DBCreateScript);
}

// A user's choice of an older server, or of another encoding, is kept.
TEST_F(MainStateTest, AStoredServerVersionAndEncodingAreKept) {
  {
    SettingsStore store = Store();
    store.WriteInteger("Common", "IBServerVersionItem", 5);
    // Item 0 is a valid choice and must not be taken for "nothing stored", which would give the
    // default item 2.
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
    // Each number written here lies outside its list, and loading must leave the field at its
    // default without clamping it: 20 gives item 10 because that is the default, and source 2
    // gives the database.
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
  // With all boxes cleared, four kinds remain because no box stands for them; a compare set made
  // from the boxes always holds them.
  EXPECT_EQ(state.CompareObjects(), (TCmpObjSetType{coRule, coDefault, coCtrDefault, coPackage}));
  state.CheckGrant(true);
  // One call adds four kinds: the grants themselves, the object grants, and the role and user
  // grants.
  EXPECT_EQ(state.CompareObjects(), (TCmpObjSetType{coRule, coDefault, coCtrDefault, coPackage, coGrant, coObjGrant,
                                                     coRoleGrant, coUserGrant}));
  state.CheckAllObjects(true);
  EXPECT_EQ(state.CompareObjects(), TCmpObjSetType::All());
}

// The boxes of a profile and the set stored for it, both ways.
TEST(MainStateObjects, CompareBoxesMapToAndFromTheSet) {
  // 23 bits, one for each kind; kAlways is bits 18 to 21, the four kinds without a box.
  constexpr TCmpObjSetType::Mask kAll = 0x7FFFFF;
  constexpr TCmpObjSetType::Mask kAlways = 0x3C0000;  // rules, defaults, column defaults, packages
  const auto bit = [](TCmpObjType kind) { return TCmpObjSetType{kind}.ToMask(); };
  struct Case {
    const char* What;
    // A pointer to member lets each row name the box to clear, so one loop serves them all.
    bool TCompareBoxes::*Box;  // the box cleared from all checked
    TCmpObjSetType::Mask Set;  // the set the boxes give
  };
  // Grant is the row that clears two bits, since the object grants follow its box. The "ALL
  // objects" row keeps the full mask: that box sums up the others and has no kind of its own.
  const Case cases[] = {
      {"Role grant", &TCompareBoxes::RoleGrant, kAll & ~bit(coRoleGrant)},
      {"User grant", &TCompareBoxes::UserGrant, kAll & ~bit(coUserGrant)},
      {"Grant takes the object grants along", &TCompareBoxes::Grant, kAll & ~bit(coGrant) & ~bit(coObjGrant)},
      {"Description", &TCompareBoxes::Description, kAll & ~bit(coDescription)},
      {"Domain", &TCompareBoxes::Domain, kAll & ~bit(coDomain)},
      {"Check", &TCompareBoxes::Check, kAll & ~bit(coCheck)},
      {"ALL objects alone adds nothing", &TCompareBoxes::All, kAll},
  };
  for (const Case& c : cases) {
    TCompareBoxes boxes;
    boxes.*c.Box = false;
    const TCmpObjSetType set = CompareBoxesToSet(boxes);
    EXPECT_EQ(set.ToMask(), c.Set) << c.What;
    EXPECT_EQ(set.ToMask() & kAlways, kAlways) << c.What;
    const TCompareBoxes back = CompareBoxesFromSet(set);
    // All is worked out from the set. In the "ALL objects" row it was cleared, but the set is
    // whole, so it comes back checked; that is why the next check leaves this row out.
    EXPECT_EQ(back.All, c.Set == kAll) << c.What;
    if (c.Box != &TCompareBoxes::All) {
      EXPECT_FALSE(back.*c.Box) << c.What;
    }
    // Going from set to boxes and back must lose nothing, or a stored profile would change just by
    // being loaded and saved.
    EXPECT_EQ(CompareBoxesToSet(back), set) << c.What;
  }
}

TEST(MainStateObjects, OnlyTheWholeSetChecksAllObjects) {
  EXPECT_TRUE(CompareBoxesFromSet(TCmpObjSetType::FromMask(0x7FFFFF)).All);
  // Every box checked but a kind without a box missing: not every kind.
  const TCompareBoxes short_of_packages = CompareBoxesFromSet(TCmpObjSetType::All().Exclude(coPackage));
  EXPECT_FALSE(short_of_packages.All);
  EXPECT_TRUE(short_of_packages.Domain && short_of_packages.Check && short_of_packages.Grant);
  // The object grants have no box: the "Grant" box reads the grants alone.
  const TCompareBoxes only_grants = CompareBoxesFromSet(TCmpObjSetType{coGrant});
  // Turning these boxes back into a set would add the object grants and the four kinds without a
  // box, so the round trip above holds for sets that came from boxes, not for any set.
  EXPECT_TRUE(only_grants.Grant);
  EXPECT_FALSE(only_grants.RoleGrant || only_grants.Table || only_grants.All);
  EXPECT_FALSE(CompareBoxesFromSet(TCmpObjSetType{coObjGrant}).Grant);
}

TEST(MainStateObjects, TypeListItemsAreDialects) {
  using enum TDatabaseType;
  // The list position is not the code a database record stores: custom OLE DB is item 10 here,
  // while the record keeps 12 for it. The two must not be mixed.
  const std::pair<int, TDatabaseType> items[] = {{0, dbInterBase}, {4, dbMSSQL},      {7, dbSybaseASE},
                                                 {8, dbPervasiveSQL}, {9, dbMSAccess}, {10, dbCustomOLEDB}};
  // Both directions are checked, so a change to the order of the list has to be made in both
  // functions.
  for (const auto& [item, db] : items) {
    EXPECT_EQ(ComboIndexToDatabaseType(item), db) << item;
    EXPECT_EQ(DatabaseTypeToComboIndex(db), item) << item;
  }
}

}  // namespace
}  // namespace qln

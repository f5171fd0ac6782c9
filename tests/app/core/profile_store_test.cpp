/*
 * Checks how TProfileManager loads and saves the profile file. A test writes bytes for a chosen
 * version, loads them into the fixture's list and compares the result with the defaults or with
 * what was written; one test goes the other way and saves first. The later tests feed unknown
 * versions, cut files and impossible values, then try to save over them. Each Load and Save uses a
 * new manager, so a refusal to overwrite has to outlast the manager that found the problem.
 */
#include "app/core/profile_store.h"

#include <string>
#include <vector>

#include <QFileInfo>

#include <gtest/gtest.h>

#include "app/core/profile_fixture.h"
#include "app/core/scripted_prompter.h"
#include "app/test_home.h"

namespace qln {
namespace {

using test::ProfileFile;
using test::ProfileRecord;
using test::ReadBytes;

// The list and the collected messages live in the fixture and are shared by successive loads and
// saves within one test. Tests that load more than once clear the messages themselves.
class ProfileStoreTest : public test::ProgramFolderTest {
 protected:
  // A manager for one load or save, as the profile picker makes them.
  std::unique_ptr<TProfileManager> Manager() {
    auto m = std::make_unique<TProfileManager>();
    // The handler captures the fixture, so a manager made here must not outlive it.
    m->OnErrorMessage = [this](TObject*, const std::string& text) { errors.push_back(text); };
    return m;
  }
  bool Load() { return Manager()->LoadData(list); }
  bool Save() { return Manager()->SaveData(list); }
  QString File() const { return PathOf("profile.cfg"); }
  bool Write(const test::FixtureBytes& bytes) const { return bytes.WriteTo(File()); }
  // Needs a loaded list with at least one entry; the reference is good until the list changes.
  const TProfileData& Only() const { return *list.Objects(0); }

  // Receives the messages of managers that have no handler of their own.
  test::ScriptedPrompter prompter;
  TProfileList list;
  std::vector<std::string> errors;
};

TEST_F(ProfileStoreTest, MissingFileGivesAnEmptyListWithoutMessage) {
  // Put in first to show that loading empties the list even when there is no file to read.
  list.Add("old", std::make_unique<TProfileData>());
  EXPECT_TRUE(Load());
  EXPECT_TRUE(list.Empty());
  EXPECT_TRUE(errors.empty());
  // A manager built with no settings already points at the file in the program folder, which is
  // why the helpers never pass a path.
  EXPECT_EQ(TProfileManager().FileName, File());
}

TEST_F(ProfileStoreTest, Version16ComparesEveryKindWithTheOptionDefaults) {
  ProfileRecord p;
  p.Name = "nightly";
  p.CompareObjects = 0x0F;  // not in a version 16 file
  ASSERT_TRUE(Write(ProfileFile(16, {p})));
  ASSERT_TRUE(Load());
  ASSERT_EQ(list.Count(), 1u);
  const TProfileData& d = Only();
  EXPECT_EQ(d.ProfileName, "nightly");
  // The mask 0x0F set above would give four kinds. All 23 here mean that the value came from the
  // loader.
  EXPECT_EQ(d.CompareObjects, TCmpObjSetType::All());
  EXPECT_EQ(d.CompareObjects.Size(), 23u);
  EXPECT_FALSE(d.ExtractOnlyComparedObjects);
  EXPECT_EQ(d.IBCompareOptions, TIBCompareOptions());
  EXPECT_EQ(d.ASACompareOptions, TASACompareOptions());
  EXPECT_EQ(d.MSSQLCompareOptions, TMSSQLCompareOptions());
  // Spelled out because the record has false for this option and the next, so true cannot have
  // come from it.
  EXPECT_TRUE(d.MSSQLCompareOptions.IgnoreSysName);
  EXPECT_TRUE(d.MySQLCompareOptions.CaseSensitiveIdentifiers);
  EXPECT_TRUE(d.PumpCfg.empty() && d.CompCfg.empty() && d.VarList.Empty());
}

// A version 1 file holds the name and the two sides and nothing more. Everything checked from
// optEmptyTables on is therefore filled in by the loader.
TEST_F(ProfileStoreTest, OldVersionsFillWhatTheyLackWithFixedDefaults) {
  ProfileRecord p;
  p.Name = "v1";
  p.Master.DatabaseName = "m.fdb";
  p.Target.DatabaseName = "t.fdb";
  p.Target.AuthType = 0;
  ASSERT_TRUE(Write(ProfileFile(1, {p})));
  ASSERT_TRUE(Load());
  const TProfileData& d = Only();
  EXPECT_EQ(d.MasterDB.DatabaseName, "m.fdb");
  // Read from the file, as the authentication type is present in all versions.
  EXPECT_EQ(d.TargetDB.InternalAuthType, 0);
  EXPECT_TRUE(d.optEmptyTables);
  EXPECT_FALSE(d.optDisableTriggers || d.optDisableFk || d.optDisableIndexes());
  // A new profile has this off, so the loader cannot simply keep the defaults of TProfileData for
  // old files.
  EXPECT_TRUE(d.optUpdateGeneratorValues);  // files before version 6 update generators
  EXPECT_EQ(d.CommitAfterEach, 1000);
  EXPECT_TRUE(d.AllowInsertIntoSelectFrom);
  EXPECT_EQ(d.MasterDB.IdentQuote, TIdentQuoteType::iqAutoQuote);
}

TEST_F(ProfileStoreTest, Version12ReadsAnsiTextAndTheFieldsItHas) {
  ProfileRecord p;
  // 0xE9 is é in Windows-1252 and becomes the two bytes C3 A9 in UTF-8. The 0x80 below is the euro
  // sign, which becomes three bytes, E2 82 AC; reading the text as Latin-1 would get that one
  // wrong.
  p.Name = "Caf\xE9";
  p.Master.UserName = "\x80uro";
  p.Master.IdentQuote = 3;
  p.Master.AllowSystemTables = true;
  p.ScriptBefore1 = "before.sql";
  p.DisableIndexes = true;
  p.CommitAfterEach = 250;
  p.Variables = {{"Name\xE9", 2, "value"}};
  ASSERT_TRUE(Write(ProfileFile(12, {p})));
  ASSERT_TRUE(Load());
  const TProfileData& d = Only();
  EXPECT_EQ(d.ProfileName, "Caf\xC3\xA9");
  EXPECT_EQ(list.Names(0), "Caf\xC3\xA9");
  EXPECT_EQ(d.MasterDB.UserName, "\xE2\x82\xACuro");
  // The connection string exists from version 14 on, so here it has to come out empty.
  EXPECT_EQ(d.MasterDB.ConnectionString, "");
  EXPECT_EQ(d.MasterDB.IdentQuote, TIdentQuoteType::iqDoubleQuote);
  EXPECT_TRUE(d.MasterDB.AllowSystemTables);
  EXPECT_EQ(d.fnMasterScriptBefore, "before.sql");
  EXPECT_TRUE(d.optDisableIndexes());
  // The record leaves DisableFk false, so this value follows from the index option and not from
  // the file's own flag.
  EXPECT_TRUE(d.optDisableFk);  // disabling indexes disables foreign keys
  EXPECT_EQ(d.CommitAfterEach, 250);
  ASSERT_NE(d.VarList.Find("NAME\xC3\x89"), nullptr);  // names compare without regard to case
  EXPECT_EQ(d.VarList.Find("name\xC3\xA9")->VarType, 2);
}

// Version 17 is the last without a stored item type, so the loader works it out from which texts
// are empty.
TEST_F(ProfileStoreTest, PumpItemTypesOfOldFilesFollowFromTheirFields) {
  using enum TPumpCfgType;
  struct Case {
    test::PumpRecord Item;
    TPumpCfgType Type;
  };
  // Any SQL text makes the item custom SQL. Without SQL, both fields give a field link and Fld2
  // alone an unlinked field; Fld1 alone fits neither and falls to custom SQL. With no fields, two
  // tables give a link and a missing Tbl1 an unlinked table.
  const Case cases[] = {
      {{0, "A", "B", "", "", "", ""}, cfpLinkTable},
      {{0, "", "B", "", "", "", ""}, cfpUnlinkTable},
      {{0, "A", "B", "F", "G", "", ""}, cfpLinkField},
      {{0, "A", "B", "", "G", "", ""}, cfpUnlinkField},
      {{0, "A", "B", "F", "", "", ""}, cfpCustomSQL},
      {{0, "A", "B", "", "", "select 1", ""}, cfpCustomSQL},
      {{0, "A", "", "", "", "", "insert"}, cfpCustomSQL},
  };
  ProfileRecord p;
  p.Name = "pump";
  for (const Case& c : cases) p.Pump.push_back(c.Item);
  ASSERT_TRUE(Write(ProfileFile(17, {p})));
  ASSERT_TRUE(Load());
  const TProfileData& d = Only();
  // The seven items differ in type, tables or fields, so none is dropped as a duplicate. The loop
  // relies on this to match loaded items with cases by index.
  ASSERT_EQ(d.PumpCfg.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.PumpCfg[i]->ItemType, cases[i].Type);
    EXPECT_EQ(d.PumpCfg[i]->Tbl1, cases[i].Item.Tbl1);
    EXPECT_EQ(d.PumpCfg[i]->InsertSql, cases[i].Item.InsertSql);
  }
}

// The object kinds given as 0 below are not written to a version 19 file. Field items become
// dboField and table items dboTable, while an exclusion gives no hint and becomes dboUnknown.
TEST_F(ProfileStoreTest, Version19DerivesTheObjectKindOfCompareItems) {
  ProfileRecord p;
  p.Name = "cmp";
  p.Compare = {{static_cast<int>(TCompCfgType::cfcExcludeObject), 0, "T1", "", "", ""},
               {static_cast<int>(TCompCfgType::cfcLinkField), 0, "T1", "T2", "A", "B"},
               {static_cast<int>(TCompCfgType::cfcUnlinkTable), 0, "T3", "T4", "", ""}};
  ASSERT_TRUE(Write(ProfileFile(19, {p})));
  ASSERT_TRUE(Load());
  const TProfileData& d = Only();
  ASSERT_EQ(d.CompCfg.size(), 3u);
  EXPECT_EQ(d.CompCfg[0]->ObjType, TDbObject::dboUnknown);
  EXPECT_EQ(d.CompCfg[1]->ObjType, TDbObject::dboField);
  EXPECT_EQ(d.CompCfg[1]->Fld2, "B");
  EXPECT_EQ(d.CompCfg[2]->ObjType, TDbObject::dboTable);
}

// The first entry wins at each level: profiles, compare items and variables. Dropping the rest is
// not an error, so Load still returns true.
TEST_F(ProfileStoreTest, DuplicatesInAFileAreDropped) {
  ProfileRecord first, second;
  first.Name = "Daily";
  first.Compare = {{static_cast<int>(TCompCfgType::cfcLinkTable), static_cast<int>(TDbObject::dboTable), "A", "B", "", ""},
                   {static_cast<int>(TCompCfgType::cfcLinkTable), static_cast<int>(TDbObject::dboView), "A", "B", "", ""}};
  first.Variables = {{"x", 1, "first"}, {"X", 1, "second"}};
  // Same name as the first profile but for case, so this whole profile is dropped.
  second.Name = "DAILY";
  ASSERT_TRUE(Write(ProfileFile(25, {first, second})));
  ASSERT_TRUE(Load());
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.Names(0), "Daily");
  ASSERT_EQ(Only().CompCfg.size(), 1u);
  EXPECT_EQ(Only().CompCfg[0]->ObjType, TDbObject::dboTable);
  ASSERT_EQ(Only().VarList.Count(), 1u);
  EXPECT_EQ(Only().VarList.Objects(0)->VarValue, "first");
}

// Most values set here differ from the defaults where those are known, so a field lost on the way
// shows up in the comparison instead of being hidden by an equal default.
TEST_F(ProfileStoreTest, Version25RoundTripKeepsEverythingButAliasAndInvalid) {
  auto p = std::make_unique<TProfileData>();
  p->ProfileName = "Nightly \xE2\x82\xAC";
  p->CompareMode = true;
  TDatabaseData& m = p->MasterDB;
  m.DatabaseAlias = "prod alias";
  m.DatabaseName = "/db/prod.fdb";
  m.ConnectionString = "Provider=X";
  m.InternalDatabaseType = 5;
  m.InternalServerVersion = 2;
  m.SetProtocol(TQLNProtocol::ptSPX);
  m.HostName = "srv";
  m.Port = 3050;
  m.ClientLibrary = "libfbclient.so";
  m.UserName = "SYSDBA";
  // The length of 10 is needed because of the zero byte inside. Without it the string would end at
  // "mas", and the test would not show that embedded zeros survive.
  m.Password = std::string("mas\0terkey", 10);
  m.RoleName = "RDB$ADMIN";
  m.InternalAuthType = 1;
  m.IdentQuote = TIdentQuoteType::iqBrackQuote;
  m.AllowSystemTables = true;
  m.InclObjsNames = "A%";
  m.ExclObjsNames = "B%";
  m.DbCharSet = "UTF8";
  m.db_prefix = "p_";
  // Copies the master side as filled so far, so the two sides differ just in the database name and
  // a mix-up of them would be noticed.
  p->TargetDB = m;
  p->TargetDB.DatabaseName = "/db/test.fdb";
  // Also switches foreign keys off, and both options are compared after loading.
  p->SetOptDisableIndexes(true);
  p->optDisableTriggers = true;
  p->optEmptyTables = false;
  p->optRecomputeIndexes = true;
  p->optUpdateGeneratorValues = true;
  p->optCaseInsensitiveTblFldRef = true;
  p->fnMasterScriptBefore = "a.sql";
  p->fnMasterScriptAfter = "b.sql";
  p->fnTargetScriptBefore = "c.sql";
  p->fnTargetScriptAfter = "d.sql";
  p->CommitAfterEach = 77;
  p->AllowInsertIntoSelectFrom = false;
  p->CompareObjects = TCmpObjSetType{TCmpObjType::coTable, TCmpObjType::coDescription};
  p->ExtractOnlyComparedObjects = true;
  p->IBCompareOptions.DbCharsetCompare = true;
  p->IBCompareOptions.UpdateDescriptionMode = TUpdateDescriptionType::udComment;
  p->IBCompareOptions.UseRECONNECT = false;
  p->IBCompareOptions.IgnoreIBEObjects = false;
  p->ASACompareOptions.CaseSensitiveIdentifiers = true;
  p->MSSQLCompareOptions.IgnoreSysName = false;
  p->MSSQLCompareOptions.UpdateColumnPosition = true;
  p->MySQLCompareOptions.CaseSensitiveIdentifiers = false;
  auto pump = std::make_unique<TPumpCfgItem>();
  pump->ItemType = TPumpCfgType::cfpUnlinkField;
  pump->Tbl1 = "T1";
  pump->Fld2 = "F2";
  pump->InsertSql = "insert";
  p->AddPumpCfgItem(std::move(pump));
  auto cmp = std::make_unique<TCompCfgItem>();
  cmp->ItemType = TCompCfgType::cfcExcludeObject;
  cmp->ObjType = TDbObject::dboProcedure;
  cmp->Obj1 = "P1";
  // Set so that the comparison at the end can show that this flag is not stored.
  cmp->Invalid = true;
  p->AddCompCfgItem(std::move(cmp));
  auto var = std::make_unique<TVarData>();
  var->VarName = "v";
  var->VarType = 3;
  var->VarValue = "42";
  p->VarList.Add("v", std::move(var));
  // Copied before the profile is moved into the list, because p is empty afterwards.
  const std::string name = p->ProfileName;
  list.Add(name, std::move(p));
  auto another = std::make_unique<TProfileData>();
  another->ProfileName = "another";
  list.Add("another", std::move(another));

  ASSERT_TRUE(Save());
  // A second list keeps the originals in place for comparison.
  TProfileList loaded;
  ASSERT_TRUE(Manager()->LoadData(loaded));
  ASSERT_EQ(loaded.Count(), 2u);
  // Order ignores case: by byte values the capital N of "Nightly" would come before "another".
  EXPECT_EQ(loaded.Names(0), "another");
  const TProfileData& a = *list.Find("Nightly \xE2\x82\xAC");
  const TProfileData& b = *loaded.Find("Nightly \xE2\x82\xAC");

  // The file does not hold the alias, so it is blanked in copies of the expected sides. All other
  // fields can then be compared in one step.
  TDatabaseData master = a.MasterDB, target = a.TargetDB;
  master.DatabaseAlias = target.DatabaseAlias = "";
  EXPECT_EQ(b.MasterDB, master);
  EXPECT_EQ(b.TargetDB, target);
  EXPECT_EQ(b.ProfileName, a.ProfileName);
  EXPECT_EQ(b.CompareMode, a.CompareMode);
  EXPECT_EQ(b.optDisableIndexes(), a.optDisableIndexes());
  EXPECT_EQ(b.optDisableFk, a.optDisableFk);
  EXPECT_EQ(b.optDisableTriggers, a.optDisableTriggers);
  EXPECT_EQ(b.optEmptyTables, a.optEmptyTables);
  EXPECT_EQ(b.optRecomputeIndexes, a.optRecomputeIndexes);
  EXPECT_EQ(b.optUpdateGeneratorValues, a.optUpdateGeneratorValues);
  EXPECT_EQ(b.optCaseInsensitiveTblFldRef, a.optCaseInsensitiveTblFldRef);
  EXPECT_EQ(b.fnMasterScriptBefore, a.fnMasterScriptBefore);
  EXPECT_EQ(b.fnMasterScriptAfter, a.fnMasterScriptAfter);
  EXPECT_EQ(b.fnTargetScriptBefore, a.fnTargetScriptBefore);
  EXPECT_EQ(b.fnTargetScriptAfter, a.fnTargetScriptAfter);
  EXPECT_EQ(b.CommitAfterEach, a.CommitAfterEach);
  EXPECT_EQ(b.AllowInsertIntoSelectFrom, a.AllowInsertIntoSelectFrom);
  EXPECT_EQ(b.CompareObjects, a.CompareObjects);
  EXPECT_EQ(b.ExtractOnlyComparedObjects, a.ExtractOnlyComparedObjects);
  EXPECT_EQ(b.IBCompareOptions, a.IBCompareOptions);
  EXPECT_EQ(b.ASACompareOptions, a.ASACompareOptions);
  EXPECT_EQ(b.MSSQLCompareOptions, a.MSSQLCompareOptions);
  EXPECT_EQ(b.MySQLCompareOptions, a.MySQLCompareOptions);
  ASSERT_EQ(b.PumpCfg.size(), 1u);
  EXPECT_EQ(*b.PumpCfg[0], *a.PumpCfg[0]);
  ASSERT_EQ(b.CompCfg.size(), 1u);
  // Handled like the alias: the expected copy has the one unsaved flag reset.
  TCompCfgItem cmp_saved = *a.CompCfg[0];
  cmp_saved.Invalid = false;
  EXPECT_EQ(*b.CompCfg[0], cmp_saved);
  ASSERT_EQ(b.VarList.Count(), 1u);
  EXPECT_EQ(*b.VarList.Objects(0), *a.VarList.Objects(0));
  // Octal 0600 lets the owner read and write and gives others nothing, which matters as the file
  // contains passwords.
  EXPECT_EQ(test::FileMode(File()), 0600);
}

// A file that cannot be read whole is reported and never written over, by any
// later manager of this run.
class ProfileFileRefusalTest : public ProfileStoreTest {
 protected:
  // Call this after a failed load, with the exact bytes on disk. It adds a profile so that there
  // is something to save, then expects the save to fail, the bytes to be unchanged and one message
  // naming the file. The added profile stays in the list.
  void ExpectKeptAfterSave(const std::string& before) {
    errors.clear();
    list.Add("edited", std::make_unique<TProfileData>());
    EXPECT_FALSE(Save());
    EXPECT_EQ(ReadBytes(File()), before);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(File().toStdString()), std::string::npos) << errors[0];
  }
};

TEST_F(ProfileFileRefusalTest, Version26IsReportedOnceAndKept) {
  ProfileRecord p;
  p.Name = "future";
  ASSERT_TRUE(Write(ProfileFile(25, {p})));
  std::string bytes = ReadBytes(File());
  // The version is the first 32-bit number in the file, lowest byte first, so changing this byte
  // turns 25 into 26 and leaves the rest intact.
  bytes[0] = 26;
  ASSERT_TRUE(test::WriteRaw(File(), bytes));

  // Kept in a variable, unlike in Load, because ReadVer is read from it afterwards.
  auto manager = Manager();
  EXPECT_FALSE(manager->LoadData(list));
  EXPECT_EQ(manager->ReadVer, 26);
  EXPECT_TRUE(list.Empty());
  // Comparing the whole vector also proves that there was just one message.
  EXPECT_EQ(errors, std::vector<std::string>{"Unknown version for file: " + File().toStdString()});
  ExpectKeptAfterSave(bytes);
}

TEST_F(ProfileFileRefusalTest, TruncatedFileKeepsTheWholeProfilesAndIsKept) {
  ProfileRecord a, b;
  a.Name = "alpha";
  b.Name = "beta";
  // Variables are the last thing written, and this value has 28 characters. Cutting 20 bytes off
  // the end therefore lands inside its text, after the first profile is complete.
  b.Variables = {{"v", 1, "a value the cut goes through"}};
  const std::string whole = ProfileFile(25, {a, b}).Bytes();
  const std::string cut = whole.substr(0, whole.size() - 20);
  ASSERT_TRUE(test::WriteRaw(File(), cut));

  EXPECT_FALSE(Load());
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.Names(0), "alpha");
  ASSERT_EQ(errors.size(), 1u);
  // rfind with position 0 can match at the start only, so this is a prefix test. The profile
  // number in the message counts from 1, and the reason after it is left open.
  EXPECT_EQ(errors[0].rfind("Damaged file: " + File().toStdString() + ": profile 2 of 2: ", 0),
            0u)
      << errors[0];
  ExpectKeptAfterSave(cut);
}

// Cut after each of its first 200 bytes, a file gives the profiles read whole
// before the cut, one message naming it, and stays as it is.
TEST_F(ProfileFileRefusalTest, EveryCutInTheFirst200BytesIsReportedAndKept) {
  ProfileRecord a, b;
  a.Name = "alpha";
  a.Master.DatabaseName = "m.fdb";
  b.Name = "beta";
  const std::string whole = ProfileFile(25, {a, b}).Bytes();
  // Makes sure that each cut below really removes something.
  ASSERT_GT(whole.size(), 200u);
  // A cut at 0 leaves an empty file, which has to be reported, whereas a missing file is accepted
  // silently.
  for (std::size_t cut = 0; cut < 200; ++cut) {
    SCOPED_TRACE(cut);
    errors.clear();
    const std::string bytes = whole.substr(0, cut);
    ASSERT_TRUE(test::WriteRaw(File(), bytes));
    EXPECT_FALSE(Load());
    // The second profile can never be whole here, so at most "alpha" is in the list.
    EXPECT_LE(list.Count(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(File().toStdString()), std::string::npos) << errors[0];
    ExpectKeptAfterSave(bytes);
  }
}

TEST_F(ProfileFileRefusalTest, ImpossibleValuesAreDamage) {
  ProfileRecord quote, pump_type, dialect, auth;
  // Each record has one value out of range and is otherwise ordinary, so the failure can be put
  // down to that field.
  quote.Master.IdentQuote = 9;
  pump_type.Pump = {{7, "A", "B", "", "", "", ""}};
  dialect.Target.DatabaseType = -5;
  auth.Master.AuthType = 2;
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  // The hand-built version 3 file is well formed up to the pump count, which claims 0x7FFFFFFF
  // items, and ends there. Reserving memory by that count before reading the items would ask for
  // far too much. The last case has a negative profile count directly after a valid version.
  const Case cases[] = {
      {"quoting", ProfileFile(25, {quote}).Bytes()},
      {"pump item type", ProfileFile(25, {pump_type}).Bytes()},
      {"dialect", ProfileFile(25, {dialect}).Bytes()},
      {"authentication", ProfileFile(25, {auth}).Bytes()},
      {"huge item count", test::FixtureBytes().I32(3).I32(1).Ansi("p").Ansi("").I32(0).I32(0).I32(0).Ansi("")
                              .I32(0).Ansi("").Ansi("").Ansi("").Ansi("").I32(1)
                              .Ansi("").I32(0).I32(0).I32(0).Ansi("").I32(0).Ansi("").Ansi("").Ansi("").Ansi("")
                              .I32(1).I32(0x7FFFFFFF).Bytes()},
      {"negative profile count", test::FixtureBytes().I32(25).I32(-3).Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    errors.clear();
    ASSERT_TRUE(test::WriteRaw(File(), c.Bytes));
    EXPECT_FALSE(Load());
    EXPECT_TRUE(list.Empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Damaged file: " + File().toStdString(), 0), 0u) << errors[0];
    ExpectKeptAfterSave(c.Bytes);
    // ExpectKeptAfterSave left its "edited" profile behind, so the list is emptied before the next
    // case.
    list.Clear();
  }
}

TEST_F(ProfileStoreTest, AManagerWithoutHandlerReportsThroughThePrompter) {
  // 0x1A is 26 in the lowest byte. The length of 4 is given because the zero bytes would otherwise
  // end the text after one byte.
  ASSERT_TRUE(test::WriteRaw(File(), std::string_view("\x1A\0\0\0", 4)));
  // Built directly instead of through Manager(), so OnErrorMessage stays unset and the message
  // goes to the prompter.
  TProfileManager manager;
  EXPECT_FALSE(manager.LoadData(list));
  EXPECT_EQ(prompter.Shown(), std::vector<std::string>{"Unknown version for file: " + File().toStdString()});
}

}  // namespace
}  // namespace qln

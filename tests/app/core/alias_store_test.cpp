/*
 * Checks how TDbManager loads the alias file into a tree and saves it again. Most tests write a
 * file of a chosen version byte by byte, load it, and look at the nodes; others save a tree and
 * compare the bytes, the inode or the permissions of the file. Loading accepts versions 1 to 14,
 * and saving writes version 14. After a load that fails, the file is refused to every manager in
 * the process, so saving depends on what was loaded before; a later load that succeeds lifts the
 * refusal.
 */
#include "app/core/alias_store.h"

#include <limits>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "app/core/alias_fixture.h"
#include "app/core/alias_tree.h"
#include "app/core/scripted_prompter.h"
#include "app/test_home.h"

namespace qln {
namespace {

using test::AliasFile;
using test::AliasRecord;
using test::ReadBytes;

// The base makes the program folder in which the manager finds its file, so its SetUp runs first.
// This manager's messages go into errors; other managers made in the tests have no handler, and
// what they say appears in prompter.
class AliasStoreTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    test::ProgramFolderTest::SetUp();
    manager.OnErrorMessage = [this](TObject*, const std::string& text) { errors.push_back(text); };
  }
  QString CfgFile() const { return manager.CfgFileName(); }
  bool Write(const test::FixtureBytes& bytes) const { return bytes.WriteTo(CfgFile()); }

  test::ScriptedPrompter prompter;  // what a manager without a handler shows
  TDbManager manager;
  TAliasTree tree;
  std::vector<std::string> errors;
};

// Depth and the stored fields of every node in pre-order, to compare two trees.
std::vector<std::string> Shape(const TAliasTree& tree) {
  // Pre-order together with the depth fixes the structure: two trees with equal lists have the
  // same parents and the same order of children.
  std::vector<std::string> out;
  for (const TAliasNode* n : tree.PreOrder()) {
    int depth = 0;
    for (const TAliasNode* p = n->Parent(); p != nullptr; p = p->Parent()) ++depth;
    const TDBInfoData& d = n->Data;
    // Every field that is saved has to be listed here; one left out could be lost in a save
    // without any comparison of trees failing. Linked is not part of the list.
    out.push_back(std::to_string(depth) + "|" + std::to_string(d.ID) + "|" + std::to_string(d.ParentID) + "|" +
                  std::to_string(d.RecType) + "|" + d.Caption + "|" + d.DbAlias + "|" + d.DbPath + "|" +
                  d.ConnectionString + "|" + d.BkpFile + "|" + d.RstFile + "|" + d.RoleName + "|" + d.UserName +
                  "|" + d.Password + "|" + d.HostName + "|" + std::to_string(d.Port) + "|" +
                  std::to_string(d.DbType) + "|" + std::to_string(d.PtType) + "|" + std::to_string(d.WinLogin) +
                  "|" + d.ClientLibrary + "|" + std::to_string(d.ServerVersion) + "|" +
                  std::to_string(d.AllowSystemTables) + "|" + d.InclObjsNames + "|" + d.ExclObjsNames + "|" +
                  d.DbCharSet + "|" + d.db_prefix);
  }
  return out;
}

TEST_F(AliasStoreTest, MissingFileGivesAnEmptyTreeWithoutMessage) {
  // The tree starts with a node in it, to show that loading empties it even when there is no file.
  tree.Add(nullptr, TDBInfoData{});
  EXPECT_TRUE(manager.LoadAliases(tree));
  EXPECT_TRUE(tree.Empty());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(CfgFile(), Folder() + "/Qlnsetup.cfg");
}

TEST_F(AliasStoreTest, VersionOneGivesInterBaseAliasesAtTheRootWithTheOldDefaults) {
  AliasRecord a, b;
  a.DbPath = "C:\\db\\x.fdb";
  a.DbAlias = "zeta";
  a.UserName = "SYSDBA";
  a.Password = "masterkey";
  b.DbPath = "srv:D:\\data\\emp.gdb";
  b.DbAlias = "alpha";
  // Version 1 holds no IDs, parents, kinds, dialects or backup files, so those values checked
  // below are filled in by the load.
  ASSERT_TRUE(Write(AliasFile(1, {a, b})));

  ASSERT_TRUE(manager.LoadAliases(tree));
  EXPECT_EQ(manager.Version, 1);
  EXPECT_EQ(manager.Count, 2);
  ASSERT_EQ(tree.Roots().size(), 2u);
  // The file has zeta first, the tree alpha. IDs are given before the sorting, so alpha, second in
  // the file, is the first root with ID 2.
  const TDBInfoData& alpha = tree.Roots()[0]->Data;  // sorted by name
  const TDBInfoData& zeta = tree.Roots()[1]->Data;
  EXPECT_EQ(alpha.DbAlias, "alpha");
  EXPECT_EQ(alpha.ID, 2);  // IDs by position in the file
  EXPECT_EQ(zeta.ID, 1);
  for (const TDBInfoData* d : {&alpha, &zeta}) {
    SCOPED_TRACE(d->DbAlias);
    EXPECT_EQ(d->ParentID, 0);
    EXPECT_EQ(d->RecType, TDBInfoData::kAlias);
    EXPECT_EQ(d->Caption, d->DbAlias);
    EXPECT_EQ(d->DatabaseType(), TDatabaseType::dbInterBase);
    EXPECT_EQ(d->Protocol(), TQLNProtocol::ptLocal);
    EXPECT_EQ(d->ClientLibrary, "gds32.dll");
    EXPECT_EQ(d->IBSQLServerVersion(), TIBSQLServerVersionType::st_FireBird_15);
    EXPECT_EQ(d->RstFile, d->BkpFile);
    EXPECT_TRUE(d->Linked);
  }
  // Derived from the database path by replacing .fdb with .gbk.
  EXPECT_EQ(zeta.BkpFile, "C:\\db\\x.gbk");
  EXPECT_EQ(alpha.BkpFile, "D:\\data\\emp.gbk");  // the path part of a host:path string
  EXPECT_EQ(zeta.UserName, "SYSDBA");
  EXPECT_EQ(zeta.Password, "masterkey");
}

TEST_F(AliasStoreTest, OldFilesNameTheBackupAfterThePathOfTheDatabase) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\db\\x.fdb", "C:\\db\\x.gbk"},
      {" srv:C:\\db\\x.fdb ", "C:\\db\\x.gbk"},
      {"\\\\srv\\db\\x.fdb", "db\\x.gbk"},
      {"srv@db\\x.fdb", "db\\x.gbk"},
      {"/var/db/emp", "/var/db/emp.gbk"},
      {"/var/db.d/emp", "/var/db.d/emp.gbk"},
  };
  // A host in front of the path is cut off, in the forms srv:, srv@ and \\srv\, and so are outer
  // blanks; a single letter before a colon is a drive and stays. A path without an extension gets
  // .gbk added, and in /var/db.d/emp the dot belongs to the folder, so nothing is cut there.
  for (const auto& [path, backup] : cases) {
    SCOPED_TRACE(path);
    AliasRecord r;
    r.DbPath = path;
    ASSERT_TRUE(Write(AliasFile(1, {r})));
    ASSERT_TRUE(manager.LoadAliases(tree));
    EXPECT_EQ(tree.First()->Data.BkpFile, backup);
    EXPECT_EQ(tree.First()->Data.RstFile, backup);
  }
}

// Files older than version 7 hold no server version: each dialect gets its own.
struct OldDialectCase {
  std::int32_t Version;
  TDatabaseType Dialect;
  std::int32_t ServerVersion;
  const char* ClientLibrary;
};

TEST_F(AliasStoreTest, OldFilesGetTheServerVersionAndClientLibraryOfTheirDialect) {
  using enum TDatabaseType;
  // Version 5 is the first that stores a dialect, and version 6 the first with a client library,
  // so 5 and 6 are the versions that have a dialect but no server version. MSSQL gets 0 as its
  // server version, and InterBase alone gets a library name.
  const OldDialectCase cases[] = {
      {5, dbMySQL, static_cast<int>(TMySQLServerVersionType::st_MySQL_5x), ""},
      {6, dbMySQL, static_cast<int>(TMySQLServerVersionType::st_MySQL_5x), ""},
      {5, dbInterBase, static_cast<int>(TIBSQLServerVersionType::st_FireBird_15), "gds32.dll"},
      {5, dbSybaseASA, static_cast<int>(TASAServerVersionType::st_ASA9), ""},
      {5, dbOracle, static_cast<int>(TOracleServerVersionType::st_Oracle_10x), ""},
      {5, dbPostgreSQL, static_cast<int>(TPGSQLServerVersionType::st_PostgreSQL_8x), ""},
      {5, dbMSSQL, 0, ""},
  };
  for (const OldDialectCase& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.Dialect)) + " in version " + std::to_string(c.Version));
    AliasRecord r;
    r.DbAlias = "a";
    // The file's dialect numbers are one lower than the values of the enum.
    r.DbType = static_cast<std::int32_t>(c.Dialect) - 1;
    r.HostName = "host";
    r.PtType = 1;
    r.Port = 3306;
    ASSERT_TRUE(Write(AliasFile(c.Version, {r})));
    ASSERT_TRUE(manager.LoadAliases(tree));
    // The same manager and tree serve all cases, so a count of 1 also shows that a load replaces
    // the former nodes and does not add to them.
    ASSERT_EQ(tree.Count(), 1u);
    const TDBInfoData& d = tree.First()->Data;
    EXPECT_EQ(d.DatabaseType(), c.Dialect);
    EXPECT_EQ(d.ServerVersion, c.ServerVersion);
    EXPECT_EQ(d.ClientLibrary, c.ClientLibrary);
    EXPECT_EQ(d.Protocol(), TQLNProtocol::ptTCP);
    EXPECT_EQ(d.HostName, "host");
    EXPECT_EQ(d.Port, 3306);
  }
}

TEST_F(AliasStoreTest, AnsiTextOfVersion13IsSavedAgainAsVersion14Utf16) {
  AliasRecord r;
  r.ID = 5;
  r.DbAlias = "Caf\xC3\xA9";  // a wide field: UTF-16 in every version that has it
  r.DbPath = "C:\\caf\xE9.fdb";  // an ANSI field: Windows-1252 "é"
  r.UserName = "\x80uro";        // 0x80 is the euro sign in Windows-1252, a control in Latin-1
  ASSERT_TRUE(Write(AliasFile(13, {r})));

  ASSERT_TRUE(manager.LoadAliases(tree));
  ASSERT_EQ(tree.Count(), 1u);
  EXPECT_EQ(tree.First()->Data.DbPath, "C:\\caf\xC3\xA9.fdb");
  EXPECT_EQ(tree.First()->Data.UserName, "\xE2\x82\xACuro");
  EXPECT_EQ(tree.First()->Data.DbAlias, "Caf\xC3\xA9");

  // Saving turns the old version into the newest, so the ANSI fields must now be written as
  // UTF-16.
  ASSERT_TRUE(manager.SaveAliases(tree));
  // The expected record starts from the one written and changes what the conversion changes. Its
  // text is UTF-8 here, which the fixture writes as UTF-16 for version 14. ClientLibrary is taken
  // from the tree because the load may have filled in a default.
  AliasRecord expected = r;
  expected.DbPath = "C:\\caf\xC3\xA9.fdb";
  expected.UserName = "\xE2\x82\xACuro";
  expected.ClientLibrary = tree.First()->Data.ClientLibrary;
  // Compares the whole file, so a field that is moved, added or written in another form fails
  // here.
  EXPECT_EQ(ReadBytes(CfgFile()), AliasFile(14, {expected}).Bytes());
}

TEST_F(AliasStoreTest, SaveThenLoadKeepsTheTree) {
  // The tree is two folders deep: EU lies in Production. The same variable is changed and added
  // again, so the second folder differs from the first in ID, parent and name.
  TDBInfoData folder;
  folder.ID = 10;
  folder.RecType = TDBInfoData::kFolder;
  folder.DbAlias = folder.Caption = "Production";
  TAliasNode* prod = tree.Add(nullptr, folder);
  folder.ID = 11;
  folder.ParentID = 10;
  folder.DbAlias = folder.Caption = "EU";
  TAliasNode* eu = tree.Add(prod, folder);

  TDBInfoData alias;
  alias.ID = 12;
  alias.ParentID = 11;
  alias.DbAlias = alias.Caption = "orders \xE2\x82\xAC";
  alias.DbPath = "/var/lib/firebird/orders.fdb";
  alias.ConnectionString = "Provider=X";
  alias.BkpFile = "/backup/orders.fbk";
  alias.RstFile = "/backup/restore.fbk";
  alias.RoleName = "ADMIN";
  alias.UserName = "SYSDBA";
  // The length is given because a C string would end at the NUL: 4 + 1 + 4 = 9 bytes.
  alias.Password = std::string("pass\0word", 9);  // kept exactly, NUL included
  alias.HostName = "db.example";
  alias.Port = 3050;
  alias.SetProtocol(TQLNProtocol::ptTCP);
  alias.WinLogin = 1;
  alias.ClientLibrary = "libfbclient.so";
  alias.ServerVersion = static_cast<int>(TIBSQLServerVersionType::st_Firebird_30);
  alias.AllowSystemTables = true;
  alias.InclObjsNames = "ORD%";
  alias.ExclObjsNames = "TMP%";
  alias.DbCharSet = "UTF8";
  alias.db_prefix = "ord_";
  tree.Add(eu, alias);
  // The next two records reuse the filled fields and change ID, parent, dialect and name, so the
  // file holds three dialects, one of them at the root.
  alias.ID = 13;
  alias.ParentID = 0;
  alias.SetDatabaseType(TDatabaseType::dbPostgreSQL);
  alias.DbAlias = alias.Caption = "analytics";
  tree.Add(nullptr, alias);
  alias.ID = 14;
  alias.ParentID = 10;
  alias.SetDatabaseType(TDatabaseType::dbMySQL);
  alias.DbAlias = alias.Caption = "Archive";
  tree.Add(prod, alias);
  // Loading gives linked and sorted nodes. The tree must be brought to the same state first, since
  // Shape depends on the order of siblings.
  LinkAliasTree(tree);
  tree.Sort();

  ASSERT_TRUE(manager.SaveAliases(tree));
  TAliasTree loaded;
  // A new manager does the loading, so what it finds can come from nowhere but the file.
  ASSERT_TRUE(TDbManager().LoadAliases(loaded));
  EXPECT_EQ(Shape(loaded), Shape(tree));
  ASSERT_EQ(loaded.Roots().size(), 2u);
  // By name alone "analytics" would come before "Production", and "Archive" before "EU"; a folder
  // goes ahead of an alias on the same level.
  EXPECT_EQ(loaded.Roots()[0]->Data.DbAlias, "Production");  // folders first
  EXPECT_EQ(loaded.Roots()[0]->Children()[0]->Data.DbAlias, "EU");
  EXPECT_TRUE(errors.empty());
}

TEST_F(AliasStoreTest, SavedFileIsPrivateToItsOwner) {
  TDBInfoData alias;
  alias.DbAlias = "a";
  alias.Password = "secret";
  tree.Add(nullptr, alias);
  ASSERT_TRUE(manager.SaveAliases(tree));
  // Octal 0600: the owner may read and write, nobody else has access. The file holds passwords.
  EXPECT_EQ(test::FileMode(CfgFile()), 0600);
}

// Saving the tree the file holds leaves the file as it is (each comparison
// saves the aliases); a changed tree, or a file others may read, is written.
TEST_F(AliasStoreTest, SavingTheTreeTheFileHoldsLeavesTheFileAsItIs) {
  // A write puts a new file in place of the old one, so an unchanged inode shows that nothing was
  // written.
  auto inode = [this] { return test::FileInode(CfgFile()); };
  TDBInfoData alias;
  alias.Caption = "a";
  alias.DbAlias = "a";
  alias.Password = "secret";
  TAliasNode* node = tree.Add(nullptr, alias);
  ASSERT_TRUE(manager.SaveAliases(tree));
  const ino_t first = inode();
  ASSERT_NE(first, ino_t{0});
  ASSERT_TRUE(manager.SaveAliases(tree));
  EXPECT_EQ(inode(), first);

  // The contents stay the same and only the permissions are widened. That has to be enough for a
  // new write, which makes the file private again.
  ASSERT_TRUE(QFile::setPermissions(CfgFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther));
  ASSERT_TRUE(manager.SaveAliases(tree));
  EXPECT_EQ(test::FileMode(CfgFile()), 0600);
  // The starting point for the next step, because the file was just replaced.
  const ino_t private_again = inode();
  EXPECT_NE(private_again, first);

  node->Data.Password = "changed";
  ASSERT_TRUE(manager.SaveAliases(tree));
  EXPECT_NE(inode(), private_again);
  TAliasTree loaded;
  ASSERT_TRUE(manager.LoadAliases(loaded));
  EXPECT_EQ(Shape(loaded), Shape(tree));
  EXPECT_TRUE(errors.empty());
}

TEST_F(AliasStoreTest, ParentsAreFoundWhateverTheRecordOrder) {
  // Four cases of a parent: child names a folder that comes later in the file, orphan an ID that
  // does not exist, folder has none, and self names its own ID.
  AliasRecord child, orphan, folder, self;
  child.ID = 1;
  child.ParentID = 3;
  child.DbAlias = "child";
  orphan.ID = 2;
  orphan.ParentID = 99;
  orphan.DbAlias = "orphan";
  folder.ID = 3;
  folder.RecType = TDBInfoData::kFolder;
  folder.DbAlias = "folder";
  self.ID = 4;
  self.ParentID = 4;
  self.DbAlias = "self";
  ASSERT_TRUE(Write(AliasFile(14, {child, orphan, folder, self})));

  ASSERT_TRUE(manager.LoadAliases(tree));
  // Orphan and self move to the root with ParentID 0, and child goes below folder. Folder comes
  // first because of its kind, the other two by name.
  ASSERT_EQ(tree.Roots().size(), 3u);
  EXPECT_EQ(tree.Roots()[0]->Data.DbAlias, "folder");
  ASSERT_EQ(tree.Roots()[0]->Children().size(), 1u);
  EXPECT_EQ(tree.Roots()[0]->Children()[0]->Data.DbAlias, "child");
  EXPECT_EQ(tree.Roots()[1]->Data.DbAlias, "orphan");
  EXPECT_EQ(tree.Roots()[1]->Data.ParentID, 0);
  EXPECT_EQ(tree.Roots()[2]->Data.DbAlias, "self");
  EXPECT_EQ(tree.Roots()[2]->Data.ParentID, 0);

  // Saved so: a missing or impossible parent is the root from now on.
  ASSERT_TRUE(manager.SaveAliases(tree));
  TAliasTree again;
  ASSERT_TRUE(manager.LoadAliases(again));
  EXPECT_EQ(Shape(again), Shape(tree));
}

// A file that cannot be read whole is reported by name and never written over.
class AliasFileRefusalTest : public AliasStoreTest {
 protected:
  // To be called after a load of the file has failed; before is the file's content at that time.
  // Two managers try to save: the one without a handler must show its message through the
  // prompter, the fixture's own through errors, both with the same text and neither touching the
  // file.
  void ExpectKeptAfterSave(const std::string& before) {
    errors.clear();
    // Counted relative to what was shown before, as one test calls this several times.
    const std::size_t shown = prompter.Shown().size();
    TAliasTree edited;
    TDBInfoData alias;
    alias.DbAlias = "new";
    edited.Add(nullptr, alias);
    EXPECT_FALSE(TDbManager().SaveAliases(edited));  // another manager: the refusal is the process's
    EXPECT_FALSE(manager.SaveAliases(edited));
    EXPECT_EQ(ReadBytes(CfgFile()), before);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(CfgFile().toStdString()), std::string::npos) << errors[0];
    ASSERT_EQ(prompter.Shown().size(), shown + 1);  // a manager without a handler goes to the prompter
    EXPECT_EQ(prompter.Shown().back(), errors[0]);
  }
};

TEST_F(AliasFileRefusalTest, NewerVersionIsReportedAndKept) {
  AliasRecord r;
  r.DbAlias = "future";
  // One version above the newest known. The fixture gives it the layout of version 14, so the
  // number is the sole reason to refuse it.
  ASSERT_TRUE(Write(AliasFile(15, {r})));
  const std::string before = ReadBytes(CfgFile());

  EXPECT_FALSE(manager.LoadAliases(tree));
  EXPECT_TRUE(tree.Empty());
  EXPECT_EQ(errors, std::vector<std::string>{"Unknown version for file: " + CfgFile().toStdString()});
  ExpectKeptAfterSave(before);
}

TEST_F(AliasFileRefusalTest, TruncatedFileKeepsTheWholeRecordsAndIsKept) {
  AliasRecord a, b;
  a.ID = 1;
  a.DbAlias = "first";
  b.ID = 2;
  b.DbAlias = "second";
  b.Password = "a long password that the cut goes through";
  const std::string whole = AliasFile(14, {a, b}).Bytes();
  // The 40 bytes removed all belong to the second record, so the first remains whole.
  const std::string cut = whole.substr(0, whole.size() - 40);
  ASSERT_TRUE(test::WriteRaw(CfgFile(), cut));

  EXPECT_FALSE(manager.LoadAliases(tree));
  // Records read before the damage stay in the tree, although the load returns false.
  ASSERT_EQ(tree.Count(), 1u);
  EXPECT_EQ(tree.First()->Data.DbAlias, "first");
  ASSERT_EQ(errors.size(), 1u);
  // Fixes the position, record 2 of 2, and leaves the detail after it open.
  EXPECT_EQ(errors[0].rfind("Damaged file: " + CfgFile().toStdString() + ": record 2 of 2: ",
                            0),
            0u)
      << errors[0];
  ExpectKeptAfterSave(cut);
}

TEST_F(AliasFileRefusalTest, ImpossibleValuesAreDamage) {
  struct Case {
    const char* Name;
    test::FixtureBytes Bytes;
  };
  AliasRecord folder_kind, dialect, login;
  // Each of the three records breaks a single field and keeps valid defaults elsewhere, so the
  // refusal can be traced to that field.
  folder_kind.RecType = 7;
  dialect.DbType = 40;
  login.WinLogin = 2;
  // The hand-made files follow the layout: version, count, then for version 14 the ID, the parent,
  // the kind and the length of the path. Version 3 has no IDs, so there the -2 is already the
  // length of the path.
  Case cases[] = {
      {"record type", AliasFile(14, {folder_kind})},
      {"dialect", AliasFile(14, {dialect})},
      {"login", AliasFile(14, {login})},
      {"negative count", test::FixtureBytes().I32(14).I32(-1)},
      {"text longer than the file", test::FixtureBytes().I32(14).I32(1).I32(1).I32(0).I32(0).I32(0x7FFFFFFF)},
      // A name (after an empty path) of 2^31 code units: read as an Int32 it is negative, and no
      // allocation is tried.
      {"name length 2^31",
       test::FixtureBytes().I32(14).I32(1).I32(1).I32(0).I32(0).I32(0).I32(std::numeric_limits<std::int32_t>::min())},
      {"negative text length", test::FixtureBytes().I32(3).I32(1).I32(-2)},
      {"empty file", test::FixtureBytes()},
      {"version zero", test::FixtureBytes().I32(0).I32(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    errors.clear();
    ASSERT_TRUE(Write(c.Bytes));
    EXPECT_FALSE(manager.LoadAliases(tree));
    // No case holds a whole valid record, so nothing remains, and no node of an earlier case
    // either.
    EXPECT_TRUE(tree.Empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(CfgFile().toStdString()), std::string::npos) << errors[0];
    ExpectKeptAfterSave(c.Bytes.Bytes());
  }
}

TEST_F(AliasFileRefusalTest, ARepairedFileMayBeSavedAgain) {
  // The sequence matters: the failed load sets the refusal, and the successful load of the
  // replaced file must lift it before the save.
  ASSERT_TRUE(Write(AliasFile(15, {})));
  EXPECT_FALSE(manager.LoadAliases(tree));
  ASSERT_TRUE(Write(AliasFile(14, {})));
  EXPECT_TRUE(manager.LoadAliases(tree));
  EXPECT_TRUE(manager.SaveAliases(tree));
}

TEST_F(AliasStoreTest, FailedWriteIsReportedAndLeavesTheOldFile) {
  // The old file is 8 bytes long, version and count, far below the limit set later; the new one
  // cannot fit, as its path alone has 4096 characters.
  ASSERT_TRUE(Write(AliasFile(14, {})));
  const std::string before = ReadBytes(CfgFile());
  TDBInfoData alias;
  alias.DbAlias = "a";
  alias.DbPath = std::string(4096, 'x');
  tree.Add(nullptr, alias);
  // Declared outside the block so that the limit is lifted before the checks run, and true at
  // first so that false must come from SaveAliases.
  bool saved = true;
  {
    const test::FileSizeLimit limit(1024);  // the disk is "full" after 1 KiB
    saved = manager.SaveAliases(tree);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadBytes(CfgFile()), before);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Cannot write file: " + CfgFile().toStdString(), 0), 0u) << errors[0];
  EXPECT_EQ(QDir(Folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Qlnsetup.cfg"});  // no temporary left
}

}  // namespace
}  // namespace qln

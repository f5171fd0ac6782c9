/*
 * Checks the INI-backed settings store from the outside: values go in through one store object or
 * a hand-written file, and come back through a new store or the raw text of the file. The tests
 * share a fixture that gives each of them its own temporary folder, so no test sees another's
 * settings. Where a store writes and the file is then examined, the writer sits in an inner block,
 * because its destructor must have run first. The last test uses the default constructor instead
 * and looks only at the path it picks.
 */
#include "app/core/settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/core/fixture_bytes.h"

namespace qln {
namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  QString Ini() const { return dir_.filePath("settings.ini"); }
  // Gives an empty string when the file cannot be opened, so a missing file fails the searches for
  // expected text.
  std::string FileText() const {
    QFile f(Ini());
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  }

  // Qt replaces the X's with random characters and deletes the folder with the fixture.
  QTemporaryDir dir_{QDir::tempPath() + "/qln-app-test-XXXXXX"};
};

TEST_F(SettingsStoreTest, SectionSpellingsDifferingInCaseAreOneSection) {
  {
    SettingsStore store(Ini());
    store.WriteString("DataBase", "MasterAlias", "prod");
    store.WriteInteger("Database", "DatabaseTypeM", 3);  // the other spelling the window uses
    // Replaces "prod" through a third spelling; the read below uses a fourth, so all must reach
    // one entry.
    store.WriteString("DATABASE", "MasterAlias", "test");
    EXPECT_EQ(store.ReadString("database", "MasterAlias", ""), "test");
    EXPECT_EQ(store.ReadInteger("DataBase", "DatabaseTypeM", 0), 3);
  }
  const std::string text = FileText();
  // The spelling written first names the section in the file; the later two leave no header of
  // their own.
  EXPECT_NE(text.find("[DataBase]"), std::string::npos) << text;
  EXPECT_EQ(text.find("[Database]"), std::string::npos) << text;
  EXPECT_EQ(text.find("[DATABASE]"), std::string::npos) << text;
}

TEST_F(SettingsStoreTest, AFileWrittenElsewhereIsReadInAnySpelling) {
  {
    QFile f(Ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two headers differ only in case, and keys from both must be found. The backslash inside a
    // key nests a group, so the last entry belongs to section SQLEditor\History.
    f.write("[Database]\nTargetAlias=shop\n[database]\nScriptAlias=scripts\n[SQLEditor]\nHistory\\History1=select 1\n");
  }
  SettingsStore store(Ini());
  EXPECT_EQ(store.ReadString("DataBase", "TargetAlias", ""), "shop");
  EXPECT_EQ(store.ReadString("DataBase", "ScriptAlias", ""), "scripts");
  EXPECT_EQ(store.ReadString("sqleditor\\HISTORY", "History1", ""), "select 1");
  EXPECT_EQ(store.SectionKeys("SQLEditor\\History"), std::vector<std::string>{"History1"});
  EXPECT_TRUE(store.ValueExists("DATABASE", "TargetAlias"));
  EXPECT_FALSE(store.ValueExists("Common", "TargetAlias"));
}

TEST_F(SettingsStoreTest, ReadsAreTypedAndFallBackToTheDefault) {
  {
    QFile f(Ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Common]\nNumber=12\nBad=twelve\nYes=true\nNo=false\nOne=1\nZero=0\nWord=maybe\n");
  }
  SettingsStore store(Ini());
  EXPECT_EQ(store.ReadInteger("Common", "Number", 5), 12);
  // Text that is no number gives the caller's 5, not 0.
  EXPECT_EQ(store.ReadInteger("Common", "Bad", 5), 5);
  EXPECT_EQ(store.ReadInteger("Common", "Missing", 5), 5);
  EXPECT_EQ(store.ReadInteger("Nowhere", "Number", 7), 7);
  EXPECT_TRUE(store.ReadBool("Common", "Yes", false));
  EXPECT_FALSE(store.ReadBool("Common", "No", true));
  EXPECT_TRUE(store.ReadBool("Common", "One", false));
  EXPECT_FALSE(store.ReadBool("Common", "Zero", true));
  // "maybe" is neither true nor false, so the default decides; a parser taking unknown words as
  // false would fail here.
  EXPECT_TRUE(store.ReadBool("Common", "Word", true));
  EXPECT_FALSE(store.ReadBool("Common", "Missing", false));
  EXPECT_EQ(store.ReadString("Common", "Missing", "default"), "default");
  EXPECT_EQ(store.ReadString("Common", "Number", ""), "12");
}

TEST_F(SettingsStoreTest, ValuesSurviveTheStore) {
  {
    SettingsStore store(Ini());
    store.WriteBool("Compare", "CmpTbl", false);
    store.WriteString("Common", "CurrentProfile", "Nacht \xE2\x82\xAC");
    store.WriteInteger("IBServices", "RestorePageSize", 8192);
  }
  SettingsStore store(Ini());
  EXPECT_FALSE(store.ReadBool("compare", "CmpTbl", true));
  EXPECT_EQ(store.ReadString("COMMON", "CurrentProfile", ""), "Nacht \xE2\x82\xAC");
  EXPECT_EQ(store.ReadInteger("IBServices", "RestorePageSize", 1024), 8192);
}

// A store given the values it holds already is not written back (each
// comparison saves the settings); a changed value is.
TEST_F(SettingsStoreTest, AStoreWithoutChangesIsNotWrittenBack) {
  auto write_all = [](SettingsStore& store, int page_size) {
    store.WriteBool("Compare", "CmpTbl", false);
    // The comma, quotes and non-ASCII bytes need escaping in an INI file, so a comparison of
    // escaped with plain text would wrongly see a change.
    store.WriteString("Common", "CurrentProfile", "a, b \"c\" \xE2\x82\xAC");
    store.WriteInteger("IBServices", "RestorePageSize", page_size);
    store.Sync();
  };
  auto inode = [this] { return test::FileInode(Ini()); };
  {
    SettingsStore store(Ini());
    write_all(store, 8192);
  }
  const std::string written = FileText();
  const ino_t first = inode();
  // Without this, two failed lookups giving zero would pass as an unchanged file.
  ASSERT_NE(first, ino_t{0});
  {
    SettingsStore store(Ini());
    write_all(store, 8192);
  }
  EXPECT_EQ(inode(), first);  // a write replaces the file
  EXPECT_EQ(FileText(), written);
  {
    SettingsStore store(Ini());
    write_all(store, 4096);
  }
  EXPECT_NE(FileText(), written);
  SettingsStore store(Ini());
  EXPECT_EQ(store.ReadInteger("IBServices", "RestorePageSize", 0), 4096);
  EXPECT_EQ(store.ReadString("Common", "CurrentProfile", ""), "a, b \"c\" \xE2\x82\xAC");
}

TEST_F(SettingsStoreTest, TheUsersStoreLivesInTheConfigurationFolder) {
  const SettingsStore store;
  EXPECT_TRUE(store.FileName().endsWith("/Tessaly/Quillon.ini")) << store.FileName().toStdString();
  EXPECT_TRUE(store.FileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")))
      << store.FileName().toStdString();
}

}  // namespace
}  // namespace qln

// The option sets of the service tasks: each bit's caption, line text and
// service flag, the option line, and the defaults kept in "IBServices".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/drivers/fb_service.h"
#include "app/core/service_options.h"
#include "app/core/settings_store.h"
#include "app/test_home.h"

namespace qln {
namespace {

using enum TServiceKind;

// Checks the option tables of backup, restore and validation against a hand-written list, then the
// line and flags made from a set of bits, and last how TServiceSettings loads and saves those
// sets. An option set is an integer in which bit n stands for entry n of its kind's table. The
// flag sent to the server is a separate value, so the list states both.
struct TOptionRow {
  TServiceKind Kind;
  // A position, not a mask: it indexes the table and is shifted to make the set, so bit 4 stands
  // for 16.
  int Bit;
  std::string_view Caption, LineText;
  std::uint32_t Flag;
};

// The dialog captions and line texts users see, and the flags a server takes.
const TOptionRow kRows[] = {
    {skBackup, 0, "Ignore Checksums", "Ignore checksums", 0x01},
    {skBackup, 1, "Ignore Limbo", "Ignore limbo", 0x02},
    {skBackup, 2, "Metadata Only", "Metadata only", 0x04},
    {skBackup, 3, "No Garbage Collection", "No garbage collection", 0x08},
    {skBackup, 4, "Old Metadata Desc", "Old metadata description", 0x10},
    {skBackup, 5, "Non Transportable", "Non transportable", 0x20},
    {skBackup, 6, "Convert Ext Tables", "Convert external tables", 0x40},
    {skRestore, 0, "Deactivate Indexes", "Deactivate indexes", 0x0100},
    {skRestore, 1, "No Shadow", "No shadow", 0x0200},
    {skRestore, 2, "No Validity Check", "No validity check", 0x0400},
    {skRestore, 3, "One Relation At a Time", "One relation at a time", 0x0800},
    {skRestore, 4, "Replace Old Database", "Replace old database", 0x1000},
    {skRestore, 5, "Create New Database", "Create new database", 0x2000},
    {skRestore, 6, "Use All Space", "Use all space", 0x4000},
    {skValidate, 0, "Limbo Transactions", "Limbo Transactions", 0x08},
    {skValidate, 1, "Check DB", "Check DB", 0x10},
    {skValidate, 2, "IgnoreChecksum", "Ignore Checksum", 0x20},
    {skValidate, 3, "Kill Shadows", "Kill Shadows", 0x40},
    {skValidate, 4, "Mend DB", "Mend DB", 0x04},
    {skValidate, 5, "Sweep DB", "Sweep DB", 0x02},
    {skValidate, 6, "Validate DB", "Validate DB", 0x01},
    {skValidate, 7, "Validate Full", "Validate Full", 0x80},
};

TEST(ServiceOptionsTest, EveryBitHasItsCaptionLineTextAndFlag) {
  std::size_t seen = 0;
  for (const TOptionRow& row : kRows) {
    SCOPED_TRACE(row.Caption);
    const auto table = ServiceOptionTable(row.Kind);
    // Stops before the table is indexed past its end when it is shorter than the list.
    ASSERT_LT(static_cast<std::size_t>(row.Bit), table.size());
    const TServiceOption& o = table[static_cast<std::size_t>(row.Bit)];
    EXPECT_EQ(o.Bit, row.Bit);
    EXPECT_EQ(o.Caption, row.Caption);
    EXPECT_EQ(o.LineText, row.LineText);
    EXPECT_EQ(o.Flag, row.Flag);
    // A set of one bit must give just that option's flag: restore bit 4 is the set 16 and gives
    // 0x1000.
    EXPECT_EQ(ServiceOptionFlags(row.Kind, 1u << row.Bit), row.Flag);
    ++seen;
  }
  // The other direction: 7 + 7 + 8 rows make 22, so an option added to a table without a row here
  // fails the test.
  EXPECT_EQ(seen, ServiceOptionTable(skBackup).size() + ServiceOptionTable(skRestore).size() +
                      ServiceOptionTable(skValidate).size());
}

TEST(ServiceOptionsTest, OptionLineNamesTheSetBitsInBitOrder) {
  // 10 is 2 + 8, so bits 1 and 3 are named, lowest first.
  EXPECT_EQ(ServiceOptionLine(skBackup, 10), "   [Ignore limbo, No garbage collection]");
  // 194 is 2 + 64 + 128: bits 1, 6 and 7.
  EXPECT_EQ(ServiceOptionLine(skValidate, 194), "   [Check DB, Validate DB, Validate Full]");
  EXPECT_EQ(ServiceOptionLine(skRestore, 48), "   [Replace old database, Create new database]");
  EXPECT_EQ(ServiceOptionLine(skBackup, 0), "   []");
  // Bits no option stands for name nothing and send nothing.
  EXPECT_EQ(ServiceOptionLine(skRestore, 0x80 | 0x100), "   []");
  // These are bits 7 and 8, while the restore table ends at bit 6.
  EXPECT_EQ(ServiceOptionFlags(skRestore, 0x80 | 0x100), 0u);
}

class ServiceSettingsTest : public test::ProgramFolderTest {};

TEST_F(ServiceSettingsTest, DefaultsRoundTripThroughIBServices) {
  const QString ini = PathOf("Quillon.ini");
  {
    // This store is gone before the next one opens the same path, so the values read below come
    // from the file and not from its memory.
    SettingsStore store(ini);
    TServiceSettings fresh;
    fresh.LoadSettings(store);  // nothing stored: the defaults
    EXPECT_EQ(fresh.BackupOptions, 10u);
    EXPECT_EQ(fresh.RestoreOptions, 48u);
    EXPECT_EQ(fresh.ValidateOptions, 194u);
    EXPECT_EQ(fresh.RestorePageSize, 1024);
    EXPECT_TRUE(fresh.Verbose);
    fresh.SaveSettings(store);
  }
  SettingsStore store(ini);
  // The fallback -1 differs from every default, so a key that was never saved cannot pass as
  // stored.
  EXPECT_EQ(store.ReadInteger("IBServices", "BackupOptions", -1), 10);
  EXPECT_EQ(store.ReadInteger("IBServices", "RestoreOptions", -1), 48);
  EXPECT_EQ(store.ReadInteger("IBServices", "ValidateOptions", -1), 194);
  EXPECT_EQ(store.ReadInteger("IBServices", "RestorePageSize", -1), 1024);

  store.WriteInteger("IBServices", "BackupOptions", 5);
  // 304 is 256 + 32 + 16. Bit 8 has no option, so loading drops it and 48 remains.
  store.WriteInteger("IBServices", "RestoreOptions", 304);  // a member no dialog offers is set
  store.WriteInteger("IBServices", "RestorePageSize", 8192);
  // The log file name is read from "Common", not from the section that holds the options.
  store.WriteString("Common", "LogFileNameSrv", "/tmp/x/qlnService.Log");
  TServiceSettings read;
  read.LoadSettings(store);
  EXPECT_EQ(read.BackupOptions, 5u);
  // Loading sets the current options along with the stored defaults, and it is the current ones
  // that a task runs with.
  EXPECT_EQ(read.CurBackupOptions, 5u);
  EXPECT_EQ(read.RestoreOptions, 48u);
  EXPECT_EQ(read.CurRestoreOptions, 48u);
  EXPECT_EQ(read.RestorePageSize, 8192);
  EXPECT_EQ(read.LogFileNameSrv, "/tmp/x/qlnService.Log");
}

}  // namespace
}  // namespace qln

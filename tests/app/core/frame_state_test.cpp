/*
 * Checks which controls ComputeFrameState shows, enables, forces or empties for a dialect, given
 * whether the connection string is checked and whether the SQL login is chosen. A table holds the
 * expected layout, one row per dialect, and two parameterised tests run on every row: one compares
 * the plain state with the row, the other compares the state with the check on against the state
 * with it off. A last test covers the Windows login, which the table runs leave out.
 */
#include "app/core/frame_state.h"

#include <gtest/gtest.h>

namespace qln {
namespace {

using enum TDatabaseType;
using enum TFrameNameEditor;
using enum TFrameLogin;

// One row of the frame's layout: what a dialect shows with "Connection string"
// unchecked (and "SQL server" chosen where the choice is free).
struct LayoutRow {
  TDatabaseType Dialect;
  // fneConnectString also marks the provider dialects, from which the first test derives the
  // label, server version and credentials it expects.
  TFrameNameEditor Editor;
  bool StringBox;          // "Connection string" shown
  bool ClientLibrary;      // shown (else ComboEditADO is)
  // Separate from being shown: the MySQL row shows the library box but keeps it disabled.
  bool ClientLibraryOn;
  bool CharSet;
  bool ForcedTcp;
  bool Host;               // protocol, host and port enabled
  // flKeep, used for MSSQL, goes with both login buttons enabled; the other rows name the login to
  // set.
  TFrameLogin Login;
  bool WindowsOn, SqlOn;   // the login buttons enabled
  bool QuoteAndSysTables;
};

// GoogleTest finds this through the argument's namespace and prints the dialect's name in place of
// the row's raw bytes.
void PrintTo(const LayoutRow& r, std::ostream* os) { *os << ToString(r.Dialect); }

// StringBox and ClientLibrary are opposites in every row, because the client library and the ADO
// string take turns being shown.
constexpr LayoutRow kLayout[] = {
    {dbInterBase, fneFile, false, true, true, true, true, true, flSqlServer, false, true, false},
    {dbSybaseASA, fneFile, true, false, false, false, false, true, flSqlServer, false, true, false},
    {dbMySQL, fnePlain, false, true, false, true, true, true, flSqlServer, false, true, false},
    {dbOracle, fnePlain, false, true, false, false, false, true, flSqlServer, false, true, false},
    {dbMSSQL, fnePlain, true, false, false, false, false, true, flKeep, true, true, false},
    {dbPostgreSQL, fnePlain, false, true, false, false, false, true, flSqlServer, false, true, false},
    {dbDB2, fnePlain, false, true, false, false, true, true, flSqlServer, false, true, false},
    {dbSybaseASE, fnePlain, true, false, false, false, true, true, flSqlServer, false, true, false},
    {dbPervasiveSQL, fnePlain, true, false, false, false, false, true, flSqlServer, false, true, false},
    {dbMSAccess, fneConnectString, false, true, false, false, false, false, flWindows, false, false, true},
    {dbCustomOLEDB, fneConnectString, false, true, false, false, false, false, flWindows, false, false, true},
};

class FrameLayoutTest : public ::testing::TestWithParam<LayoutRow> {};

TEST_P(FrameLayoutTest, FollowsTheDialectWithoutConnectionString) {
  const LayoutRow& r = GetParam();
  const TFrameState s = ComputeFrameState(r.Dialect, false, true);
  const bool provider = r.Editor == fneConnectString;
  EXPECT_EQ(s.NameEditor, r.Editor);
  EXPECT_TRUE(s.NameEditorShown);
  EXPECT_EQ(s.NameLabel, provider ? "Connect. string" : "Database name");
  EXPECT_EQ(s.ConnectStringBoxShown, r.StringBox);
  EXPECT_FALSE(s.ConnectStringChecked);
  EXPECT_EQ(s.ClientLibraryShown, r.ClientLibrary);
  EXPECT_EQ(s.AdoStringShown, !r.ClientLibrary);
  // Without the check the ADO string may be visible, as for MSSQL, but it cannot be edited.
  EXPECT_FALSE(s.AdoStringEnabled);
  EXPECT_EQ(s.ClientLibraryEnabled, r.ClientLibraryOn);
  EXPECT_EQ(s.CharSetEnabled, r.CharSet);
  EXPECT_EQ(s.ProtocolForcedTcp, r.ForcedTcp);
  EXPECT_EQ(s.HostEnabled, r.Host);
  EXPECT_EQ(s.Login, r.Login);
  EXPECT_EQ(s.WindowsLoginEnabled, r.WindowsOn);
  EXPECT_EQ(s.SqlLoginEnabled, r.SqlOn);
  EXPECT_EQ(s.ServerVersionEnabled, !provider);
  EXPECT_EQ(s.QuoteEnabled, r.QuoteAndSysTables);
  EXPECT_EQ(s.SysTablesEnabled, r.QuoteAndSysTables);
  // Windows authentication (forced for the providers) leaves nothing to type.
  EXPECT_EQ(s.CredentialsEnabled, !provider);
  EXPECT_EQ(s.CredentialsEmptied, provider);
}

TEST_P(FrameLayoutTest, ConnectionStringReplacesNameHostAndCredentials) {
  const LayoutRow& r = GetParam();
  const TFrameState off = ComputeFrameState(r.Dialect, false, true);
  const TFrameState on = ComputeFrameState(r.Dialect, true, true);
  // Seven of the eleven rows end here; the checks below run for Sybase ASA, MSSQL, Sybase ASE and
  // Pervasive.
  if (!r.StringBox) {
    // Without the box the check cannot be on: nothing changes.
    EXPECT_EQ(on, off);
    return;
  }
  EXPECT_TRUE(on.ConnectStringChecked);
  EXPECT_FALSE(on.NameEditorShown);
  EXPECT_FALSE(on.NameLabelEnabled);
  EXPECT_TRUE(on.AdoStringShown);
  EXPECT_TRUE(on.AdoStringEnabled);
  EXPECT_FALSE(on.HostEnabled);
  EXPECT_FALSE(on.CredentialsEnabled);
  EXPECT_TRUE(on.CredentialsEmptied);
  // Compared with the unchecked state because the check must leave these alone: Sybase ASE still
  // forces TCP although its host fields are now disabled.
  EXPECT_EQ(on.ProtocolForcedTcp, off.ProtocolForcedTcp);
  EXPECT_EQ(on.ServerVersionEnabled, off.ServerVersionEnabled);
}

// The names become part of the test names, so ToString must give each dialect a distinct one made
// of characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Dialects, FrameLayoutTest, ::testing::ValuesIn(kLayout),
                         [](const auto& info) { return std::string(ToString(info.param.Dialect)); });

TEST(FrameStateTest, MSSQLWindowsLoginEmptiesTheCredentials) {
  // The last argument, false, means Windows login. The credentials are emptied, but the host stays
  // enabled, unlike with a connection string.
  const TFrameState s = ComputeFrameState(dbMSSQL, false, false);
  EXPECT_TRUE(s.HostEnabled);
  EXPECT_FALSE(s.CredentialsEnabled);
  EXPECT_TRUE(s.CredentialsEmptied);
}

}  // namespace
}  // namespace qln

/*
 * Checks that new connection options and cleared ones differ in exactly one value, the protocol,
 * and that Assign carries each of the thirteen values.
 */
#include "core/options/connection_options.h"

#include <gtest/gtest.h>

#include "core/options/assign_check.h"

namespace qln {
namespace {

using enum TQLNProtocol;

TEST(ConnectionOptions, NewAsksForTcpClearedForLocal) {
  TConnectionOptions o;
  EXPECT_EQ(o.Protocol, ptTCP);
  EXPECT_EQ(o.Port, 0);
  o.DatabaseName = "db";
  o.DBUserName = "u";
  o.Port = 3050;
  o.UseWindowsAuthentication = true;
  o.Clear();
  EXPECT_EQ(o.Protocol, ptLocal);
  // A new object starts at ptTCP, so the expected value is a fresh one with just the protocol
  // moved; the name, user, port and authentication switch set above must be gone.
  TConnectionOptions expected;
  expected.Protocol = ptLocal;
  EXPECT_TRUE(o == expected);
}

TEST(ConnectionOptions, AssignCopiesAllThirteen) {
  // UserName and DBUserName are changed one at a time, so an Assign that crossed the two would
  // make the copy differ.
  test::ExpectEveryValueSurvivesAssign<TConnectionOptions>({
      {"DatabaseName", [](auto& o) { o.DatabaseName = "d"; }},
      {"UserName", [](auto& o) { o.UserName = "u"; }},
      {"Password", [](auto& o) { o.Password = "p"; }},
      {"RoleName", [](auto& o) { o.RoleName = "r"; }},
      {"DBUserName", [](auto& o) { o.DBUserName = "du"; }},
      {"DBPassword", [](auto& o) { o.DBPassword = "dp"; }},
      {"DBRoleName", [](auto& o) { o.DBRoleName = "dr"; }},
      {"Port", [](auto& o) { o.Port = 3050; }},
      {"HostName", [](auto& o) { o.HostName = "h"; }},
      {"Protocol", [](auto& o) { o.Protocol = ptNamedPipe; }},
      {"UseWindowsAuthentication", [](auto& o) { o.UseWindowsAuthentication = true; }},
      {"ConnectionString", [](auto& o) { o.ConnectionString = "c"; }},
      {"ClientLibrary", [](auto& o) { o.ClientLibrary = "l"; }},
  });
}

}  // namespace
}  // namespace qln

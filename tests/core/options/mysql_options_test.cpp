/*
 * Checks the MySQL server options and the text that the table options build for their clauses.
 * Unset values write nothing, and each written clause starts on a new line in a fixed order.
 * Comments, paths, the connection and the password are written as quoted literals, while words
 * such as the engine or the row format stay bare.
 */
#include "core/options/mysql_options.h"

#include <gtest/gtest.h>

#include "core/options/assign_check.h"

namespace qln {
namespace {

using enum TMySQLServerVersionType;

TEST(MySQLOptions, DefaultsAndClear) {
  TMySQLServerOptions o;
  EXPECT_EQ(o.SQLServerVersion, st_MySQL_5x);
  EXPECT_TRUE(o.MySQLCompareOptions().CaseSensitiveIdentifiers);
  o.SQLServerVersion = st_MySQL_4x;
  o.CharSet = "latin1";
  o.Names = "utf8";
  o.MySQLCompareOptions().CaseSensitiveIdentifiers = false;
  o.Clear();
  EXPECT_TRUE(o == TMySQLServerOptions{});
}

TEST(MySQLOptions, AssignCopiesAllFour) {
  test::ExpectEveryValueSurvivesAssign<TMySQLServerOptions>({
      {"SQLServerVersion", [](auto& o) { o.SQLServerVersion = st_MySQL_3x; }},
      {"CharSet", [](auto& o) { o.CharSet = "latin1"; }},
      {"Names", [](auto& o) { o.Names = "utf8"; }},
      {"MySQLCompareOptions", [](auto& o) { o.MySQLCompareOptions().CaseSensitiveIdentifiers = false; }},
  });
}

TEST(MySQLTableOptions, NothingSetWritesNothing) {
  EXPECT_EQ(TMySQLTableOptions{}.Def(), "");
}

TEST(MySQLTableOptions, EngineAndQuotedComment) {
  TMySQLTableOptions t;
  t.Engine = "InnoDB";
  t.Comment = "the user's table";
  EXPECT_EQ(t.Def(), "\r\nENGINE=InnoDB\r\nCOMMENT='the user''s table'");
}

TEST(MySQLTableOptions, EveryClauseInItsOrder) {
  TMySQLTableOptions t;
  t.Engine = "MyISAM";
  t.AvgRowLength = -1;  // any non-zero value is written
  t.DefCharSet = "utf8";
  t.CheckSum = 1;
  t.DefCollate = "utf8_bin";
  t.Comment = "c";
  t.Connection = "mysql://u@h/db/t";
  t.DataDirectory = "/d";
  t.DelayKeyWrite = 1;
  t.IndexDirectory = "/i";
  t.InsertMethod = "LAST";
  t.KeyBlockSize = 8;
  t.MaxRows = 100;
  t.MinRows = 10;
  t.PackKeys = "DEFAULT";
  t.Password = "pw";
  t.RowFormat = "DYNAMIC";
  t.AutoIncrement = 5;  // carried, never written
  // RaidType and Union are filled in too but have no clause in the expected text, just like
  // AutoIncrement.
  t.RaidType = "STRIPED";
  t.Union = "(a,b)";
  EXPECT_EQ(t.Def(),
            "\r\nENGINE=MyISAM\r\nAVG_ROW_LENGTH=-1\r\nDEFAULT CHARSET=utf8\r\nCHECKSUM=1"
            "\r\nDEFAULT COLLATE=utf8_bin\r\nCOMMENT='c'\r\nCONNECTION='mysql://u@h/db/t'"
            "\r\nDATA DIRECTORY='/d'\r\nDELAY_KEY_WRITE=1\r\nINDEX DIRECTORY='/i'\r\nINSERT_METHOD=LAST"
            "\r\nKEY_BLOCK_SIZE=8\r\nMAX_ROWS=100\r\nMIN_ROWS=10\r\nPACK_KEYS=DEFAULT\r\nPASSWORD='pw'"
            "\r\nROW_FORMAT=DYNAMIC");
}

TEST(MySQLTableOptions, NegativeCountsAreNotWritten) {
  TMySQLTableOptions t;
  // AvgRowLength is written even as -1, as the test above shows; these five write nothing for the
  // same value.
  t.CheckSum = t.DelayKeyWrite = t.KeyBlockSize = t.MaxRows = t.MinRows = -1;
  EXPECT_EQ(t.Def(), "");
}

TEST(MySQLTableOptions, BackslashCannotEndTheLiteral) {
  // MySQL reads a backslash as an escape: a trailing one must not eat the quote.
  TMySQLTableOptions t;
  t.DataDirectory = R"(C:\data\)";
  // The value is it's \' and both special characters are doubled: the backslash becomes two, the
  // last quote becomes two, and a third quote then ends the literal.
  t.Comment = R"(it's \')";
  // COMMENT comes first although the directory was set before it: the order of clauses is fixed
  // and does not follow the assignments.
  EXPECT_EQ(t.Def(), "\r\nCOMMENT='it''s \\\\'''\r\nDATA DIRECTORY='C:\\\\data\\\\'");
}

}  // namespace
}  // namespace qln

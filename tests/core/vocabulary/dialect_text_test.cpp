#include "core/vocabulary/dialect_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace qln {
namespace {

using enum TDatabaseType;

struct QuotedStrCase {
  TDatabaseType Db;
  std::string_view In, Out;
};
// Control characters are shown as \xNN so that a case's name stays on one line.
std::string Visible(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string v;
  for (char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 32) {
      v += "\\x";
      v += kHex[u >> 4];
      v += kHex[u & 15];
    } else {
      v += ch;
    }
  }
  return v;
}
void PrintTo(const QuotedStrCase& c, std::ostream* os) {
  *os << ToString(c.Db) << " [" << Visible(c.In) << "] -> [" << Visible(c.Out) << "]";
}

class DBQuotedStrTest : public ::testing::TestWithParam<QuotedStrCase> {};

TEST_P(DBQuotedStrTest, WritesTheDialectsLiteral) {
  EXPECT_EQ(DBQuotedStr(GetParam().In, GetParam().Db), GetParam().Out);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Dialects, DBQuotedStrTest,
    ::testing::Values(
        // The empty text is two quotes everywhere.
        QuotedStrCase{dbMySQL, "", "''"}, QuotedStrCase{dbPostgreSQL, "", "''"},
        QuotedStrCase{dbInterBase, "", "''"}, QuotedStrCase{dbMSSQL, "", "''"},
        // Quote and backslash.
        QuotedStrCase{dbMySQL, R"(a'b\c)", R"('a\'b\\c')"},
        QuotedStrCase{dbPostgreSQL, R"(a'b\c)", R"(E'a''b\\c')"},
        QuotedStrCase{dbInterBase, R"(a'b\c)", R"('a''b\c')"},
        QuotedStrCase{dbOracle, R"(a'b\c)", R"('a''b\c')"},
        // MySQL: line breaks and control characters become visible escapes.
        QuotedStrCase{dbMySQL, "x\r\ny", R"('x\r\ny')"}, QuotedStrCase{dbMySQL, "\"q\"", R"('\"q\"')"},
        QuotedStrCase{dbMySQL, "\b\t\x1A"sv, R"('\b\t\Z')"}, QuotedStrCase{dbMySQL, "a\0b"sv, R"('a\0b')"},
        // PostgreSQL: without a backslash-escaped character the plain form,
        // which every server reads the same way; double quotes and line breaks stay.
        QuotedStrCase{dbPostgreSQL, "it's \"x\"\r\n", "'it''s \"x\"\r\n'"},
        QuotedStrCase{dbPostgreSQL, "a\tb", R"(E'a\tb')"}, QuotedStrCase{dbPostgreSQL, "\b", R"(E'\b')"},
        // NUL cannot be stored in a PostgreSQL text: the escape makes the server
        // refuse the statement rather than store another value.
        QuotedStrCase{dbPostgreSQL, "a\0b"sv, R"(E'a\x00b')"},
        // Multi-byte characters pass unchanged, next to escaped ones.
        QuotedStrCase{dbMySQL, "Ä'€\\", R"('Ä\'€\\')"}, QuotedStrCase{dbPostgreSQL, "Ä'€\\", R"(E'Ä''€\\')"},
        QuotedStrCase{dbInterBase, "Ä'€", "'Ä''€'"}));

TEST(DefaultTermStr, GoForTheSybaseFamiliesSemicolonElsewhere) {
  EXPECT_EQ(DefaultTermStr(dbSybaseASA), "\r\ngo\r\n");
  EXPECT_EQ(DefaultTermStr(dbSybaseASE), "\r\ngo\r\n");
  EXPECT_EQ(DefaultTermStr(dbMSSQL), "\r\nGO\r\n");
  EXPECT_EQ(DefaultTermStr(dbAbstract), ";\r\n");
  EXPECT_EQ(DefaultTermStr(dbDB2), ";\r\n");
  EXPECT_EQ(DefaultTermStr(dbPostgreSQL), ";\r\n");
}

TEST(JoinSchemaName, QualifiesOnlyWithASchema) {
  EXPECT_EQ(JoinSchemaName("", "T1"), "T1");
  EXPECT_EQ(JoinSchemaName("dbo", "T1"), "dbo.T1");
}

TEST(TryStrToInteger, AcceptsWholeIntegersOnly) {
  struct Case {
    std::string_view In;
    bool Ok;
    std::int32_t Value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"+42", true, 42},
      {"-42", true, -42},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"$FF", true, 255},
      {"0x1a", true, 26},
      {"-$10", true, -16},
      {"$7FFFFFFF", true, 2147483647},
      {"", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
      {" 12", false, 0},
      {"12 ", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"$100000000", false, 0},
      {"FF", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.In));
    std::int32_t v = -1;
    EXPECT_EQ(TryStrToInteger(c.In, v), c.Ok);
    if (c.Ok) {
      EXPECT_EQ(v, c.Value);
    }
  }
}

}  // namespace
}  // namespace qln

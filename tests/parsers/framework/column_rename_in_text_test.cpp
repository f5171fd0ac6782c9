#include "parsers/framework/column_rename_in_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "rtl/text.h"

namespace qln {
namespace {

// The renamed column is A: unquoted names fold to upper case, as Oracle's and
// DB2's do.
bool IsA(std::string_view aName, bool aQuoted) {
  return aQuoted ? aName == "A" : AsciiUpper(aName) == "A";
}

TEST(ColumnRenameInTextTest, OnlyANameThatStandsForTheColumnIsRenamed) {
  struct TCase {
    const char* Text;
    std::optional<std::string> After;  // nothing: unchanged
  };
  const TCase cases[] = {
      {"(a > 0)", "(b > 0)"},
      {"(A>0 AND \"A\" < 9 OR a IS NULL)", "(b>0 AND b < 9 OR b IS NULL)"},
      {"(a IN ('a', 'it''s a'))", "(b IN ('a', 'it''s a'))"},
      {"(a /* a */ > 0) -- a\n", "(b /* a */ > 0) -- a\n"},
      // Other letters, a quoted name of small letters, a member, a qualifier,
      // a call, a longer name, a string's prefix, a number's exponent.
      {"(aa > 0 AND ab < 1)", std::nullopt},
      {"(\"a\" > 0)", std::nullopt},
      {"(t.a > 0 AND a.x > 0)", std::nullopt},
      {"(a(1) > 0)", std::nullopt},
      {"(col_a > 0)", std::nullopt},
      {"(x = N'a' AND y > 1e5)", std::nullopt},
      // Left open: read as nothing rather than half renamed.
      {"(a > 'x)", std::nullopt},
      {"(a > \"x)", std::nullopt},
      {"(a /* open", std::nullopt},
      {"", std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(RenameColumnInText(c.Text, IsA, "b"), c.After);
  }
  // The new name goes in as given (quoted by the caller where it must be).
  EXPECT_EQ(RenameColumnInText("(a<>0)", IsA, "\"New\"\"Name\""), "(\"New\"\"Name\"<>0)");
}

}  // namespace
}  // namespace qln

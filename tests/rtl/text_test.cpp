#include "rtl/text.h"

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qln {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLinesTest, SplitsOnEveryBreakKind) {
  struct Case {
    std::string_view In;
    Lines Out;
  };
  const Case cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},  // a break at the very end adds no empty line
      {"a\n", {"a"}},
      {"a\r", {"a"}},
      {"", {}},
      {"\r\n", {""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},  // CR CR is two breaks
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks, not one reversed pair
      {"a\r\n\r\n", {"a", ""}},    // only the last break is dropped
      {"no break", {"no break"}},
      {"\xC3\xA9\r\n\xE2\x82\xAC", {"\xC3\xA9", "\xE2\x82\xAC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.In)));
    EXPECT_EQ(SplitLines(c.In), c.Out);
  }
}

TEST(SplitLinesTest, JoinLinesPutsTheSeparatorBetweenLinesOnly) {
  EXPECT_EQ(JoinLines({"a", "b", "c"}), "a\r\nb\r\nc");
  EXPECT_EQ(JoinLines({"a", ""}), "a\r\n");
  EXPECT_EQ(JoinLines({}), "");
  EXPECT_EQ(JoinLines({"x", "y"}, "\n"), "x\ny");
  // Splitting what JoinLines wrote gives the lines back when the last is not empty.
  const Lines lines = {"select 1", "", "from t"};
  EXPECT_EQ(SplitLines(JoinLines(lines)), lines);
}

TEST(TrimTest, RemovesEveryControlCharacterAndBlank) {
  struct Case {
    std::string In, Both, LeftOnly, RightOnly;
  };
  const std::string_view controls("\x01\x1F\0\t\r\n \x0B", 8);
  const std::string padded = std::string(controls) + "a b" + std::string(controls);
  const Case cases[] = {
      {padded, "a b", "a b" + std::string(controls), std::string(controls) + "a b"},
      {"  x  ", "x", "x  ", "  x"},
      {"", "", "", ""},
      {" \t\r\n", "", "", ""},
      // bytes of non-ASCII characters are above blank and stay
      {" \xC3\xA9 ", "\xC3\xA9", "\xC3\xA9 ", " \xC3\xA9"},
      {"\x7F", "\x7F", "\x7F", "\x7F"},  // DEL is above blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.In));
    EXPECT_EQ(Trim(c.In), c.Both);
    EXPECT_EQ(TrimLeft(c.In), c.LeftOnly);
    EXPECT_EQ(TrimRight(c.In), c.RightOnly);
  }
}

TEST(AsciiCaseTest, FoldsOnlyAsciiLettersWhateverTheLocale) {
  // A locale with other case rules must change nothing.
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  std::setlocale(LC_ALL, "tr_TR.UTF-8");  // may be missing; then "C" stays
  EXPECT_EQ(AsciiUpper("select idx_\xC3\xA9t\xC3\xA9 from t1"), "SELECT IDX_\xC3\xA9T\xC3\xA9 FROM T1");
  EXPECT_EQ(AsciiLower("INSERT INTO \xC3\x89T\xC3\x89"), "insert into \xC3\x89t\xC3\x89");
  EXPECT_EQ(AsciiUpper('i'), 'I');
  EXPECT_EQ(AsciiLower('I'), 'i');
  EXPECT_EQ(AsciiUpper('\xE9'), '\xE9');
  EXPECT_EQ(AsciiLower('@'), '@');
  EXPECT_EQ(AsciiUpper('{'), '{');
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(AsciiCaseTest, ComparesCaseInsensitively) {
  struct Case {
    std::string_view A, B;
    int Sign;
  };
  const Case cases[] = {
      {"Table", "TABLE", 0},
      {"", "", 0},
      {"a", "B", -1},
      {"B", "a", 1},
      {"ab", "ABC", -1},  // a prefix sorts first
      {"abc", "AB", 1},
      {"A_", "AZ", 1},              // folded to upper: '_' (0x5F) is after 'Z'
      {"a_", "az", 1},              // the same whatever the case of the letters
      {"z", "\xC3\xA9", -1},        // bytes compare unsigned: UTF-8 after ASCII
      {"\xC3\xA9", "\xC3\x89", 1},  // non-ASCII letters are not folded
      // A first difference past a common prefix, in letter case only or not.
      {"dbo.Orders", "DBO.ORDERS", 0},
      {"dbo.ORDERS", "dbo.orders_", -1},
      {"dbo.t_1", "dbo.TA1", 1},
      {"dbo.ta1", "dbo.T_1", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " vs " + std::string(c.B));
    const int r = CompareTextAscii(c.A, c.B);
    EXPECT_EQ((r > 0) - (r < 0), c.Sign);
    EXPECT_EQ(SameTextAscii(c.A, c.B), c.Sign == 0);
    if (c.Sign == 0) {
      EXPECT_EQ(AsciiFoldedHash(c.A), AsciiFoldedHash(c.B));
    }
  }
}

// The folded hash and in-place fold agree with AsciiUpper, short texts and
// long ones (a constraint's definition as its key) alike.
TEST(AsciiCaseTest, FoldedHashAndInPlaceFoldMatchTheFoldedCopy) {
  const std::string long_text = "alter table dbo.T000001 add default 0 for [qty] -- " + std::string(200, 'x') + "_y";
  for (const std::string& text : {std::string(), std::string("t000001"), std::string("Idx_\xC3\xA9t\xC3\xA9"), long_text}) {
    SCOPED_TRACE(text.substr(0, 40));
    const std::string folded = AsciiUpper(text);
    EXPECT_EQ(AsciiFoldedHash(text), std::hash<std::string>{}(folded));
    EXPECT_EQ(TAsciiFoldedHash{}(text), AsciiFoldedHash(folded));
    std::string in_place = text;
    AsciiUpperInPlace(in_place);
    EXPECT_EQ(in_place, folded);
    EXPECT_TRUE(TAsciiFoldedEqual{}(text, folded));
  }
  EXPECT_FALSE(TAsciiFoldedEqual{}(long_text, long_text + "z"));
}

TEST(AsciiCaseTest, StartsAndEndsWithIgnoreCase) {
  EXPECT_TRUE(StartsWithText("CREATE TABLE", "create"));
  EXPECT_TRUE(StartsWithText("x", ""));
  EXPECT_FALSE(StartsWithText("cr", "create"));
  EXPECT_FALSE(StartsWithText("", "a"));
  EXPECT_TRUE(EndsWithText("script.SQL", ".sql"));
  EXPECT_FALSE(EndsWithText("sql", ".sql"));
  EXPECT_TRUE(EndsWithText("", ""));
}

TEST(ClampedEditTest, SubstringsNeverThrowOnShortTexts) {
  struct Case {
    std::string_view S;
    std::size_t Pos, Count;
    std::string_view Sub, LeftN, RightN;  // Left and Right take Count
  };
  constexpr auto npos = std::string_view::npos;
  const Case cases[] = {
      {"abcdef", 1, 3, "bcd", "abc", "def"},
      {"abc", 1, 10, "bc", "abc", "abc"},
      {"abc", 3, 1, "", "a", "c"},
      {"abc", 99, 2, "", "ab", "bc"},
      {"abc", 0, npos, "abc", "abc", "abc"},
      {"abc", npos, npos, "", "abc", "abc"},
      {"", 0, 5, "", "", ""},
      {"", 5, 0, "", "", ""},
      {"abc", 0, 0, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.S) + " pos " + std::to_string(c.Pos) + " count " + std::to_string(c.Count));
    EXPECT_EQ(SubStr(c.S, c.Pos, c.Count), c.Sub);
    EXPECT_EQ(Left(c.S, c.Count), c.LeftN);
    EXPECT_EQ(Right(c.S, c.Count), c.RightN);
  }
  EXPECT_EQ(SubStr("abc", 1), "bc");
}

TEST(ClampedEditTest, DeleteAndInsertClampToTheText) {
  struct Case {
    std::string_view S;
    std::size_t Pos, Count;
    std::string_view AfterDelete, AfterInsert;  // Insert puts "XY" at Pos
  };
  constexpr auto npos = std::string_view::npos;
  const Case cases[] = {
      {"abcdef", 1, 2, "adef", "aXYbcdef"},
      {"abc", 2, 99, "ab", "abXYc"},
      {"abc", 3, 1, "abc", "abcXY"},
      {"abc", 50, 1, "abc", "abcXY"},  // past the end: appended
      {"abc", npos, npos, "abc", "abcXY"},
      {"abc", 0, npos, "", "XYabc"},
      {"", 0, 1, "", "XY"},
      {"", 7, 7, "", "XY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.S) + " pos " + std::to_string(c.Pos) + " count " + std::to_string(c.Count));
    std::string d(c.S);
    Delete(d, c.Pos, c.Count);
    EXPECT_EQ(d, c.AfterDelete);
    std::string i(c.S);
    Insert(i, c.Pos, "XY");
    EXPECT_EQ(i, c.AfterInsert);
  }
}

TEST(ReplaceAllTest, ReplacesEveryOccurrenceLeftToRight) {
  struct Case {
    std::string_view S, From, To, Out;
  };
  const Case cases[] = {
      {"a.b.c", ".", "::", "a::b::c"},
      {"aaa", "aa", "b", "ba"},            // non-overlapping, from the left
      {"abab", "ab", "abab", "abababab"},  // the replacement is not searched again
      {"x", "", "y", "x"},                 // nothing to find: unchanged, no endless loop
      {"", "a", "b", ""},
      {"'it''s'", "''", "'", "'it's'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.S));
    EXPECT_EQ(ReplaceAll(c.S, c.From, c.To), c.Out);
  }
}

TEST(ShellQuotedTest, AQuoteInsideCannotEndTheWord) {
  EXPECT_EQ(ShellQuoted("/tmp/it's here"), "'/tmp/it'\\''s here'");
  EXPECT_EQ(ShellQuoted("$HOME `x`"), "'$HOME `x`'");
  EXPECT_EQ(ShellQuoted(""), "''");
}

// "é" is 2 bytes, "€" 3 and "😀" 4: counts must be characters, not bytes.
TEST(CodePointTest, CountsAndCutsCharactersNotBytes) {
  const std::string_view text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  EXPECT_EQ(text.size(), 11u);
  EXPECT_EQ(CodePointCount(text), 5u);
  EXPECT_EQ(CodePointCount(""), 0u);
  EXPECT_EQ(LeftCodePoints(text, 2), "a\xC3\xA9");
  EXPECT_EQ(LeftCodePoints(text, 4), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(LeftCodePoints(text, 0), "");
  EXPECT_EQ(LeftCodePoints(text, 99), text);
  EXPECT_EQ(RightCodePoints(text, 2), "\xF0\x9F\x98\x80z");
  EXPECT_EQ(RightCodePoints(text, 3), "\xE2\x82\xAC\xF0\x9F\x98\x80z");
  EXPECT_EQ(RightCodePoints(text, 0), "");
  EXPECT_EQ(RightCodePoints(text, 99), text);
  EXPECT_EQ(RightCodePoints("", 3), "");
  EXPECT_EQ(ToCodePoints(text), (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600, U'z'}));
  EXPECT_EQ(FromCodePoints(ToCodePoints(text)), text);
}

TEST(CodePointTest, InvalidUtf8DecodesAsReplacementCharacters) {
  struct Case {
    std::string_view In;
    std::u32string Out;
  };
  constexpr char32_t R = 0xFFFD;
  const Case cases[] = {
      {"a\x80z", {U'a', R, U'z'}},  // stray continuation byte
      {"\xC3", {R}},                // cut short at the end
      {"\xE2\x82z", {R, U'z'}},     // cut short: one replacement
      {"\xF0\x9F\x98", {R}},
      {"\xC0\xAF", {R, R}},                // overlong "/"
      {"\xE0\x80\xAF", {R, R, R}},         // overlong, three bytes
      {"\xED\xA0\x80", {R, R, R}},         // an encoded surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}},  // past U+10FFFF
      {"\xFF\xFE", {R, R}},
      {"\xC3\xA9\xC3", {0xE9, R}},
      {"\xC3(", {R, U'('}},  // the breaking byte is kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.In)));
    EXPECT_FALSE(IsValidUtf8(c.In));
    EXPECT_EQ(ToCodePoints(c.In), c.Out);
    EXPECT_EQ(CodePointCount(c.In), c.Out.size());
    EXPECT_TRUE(IsValidUtf8(FromCodePoints(ToCodePoints(c.In))));
  }
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));  // U+10FFFF, the last code point
  EXPECT_TRUE(IsValidUtf8("\xEF\xBB\xBF"));
}

TEST(CodePointTest, FromCodePointsReplacesWhatUtf8CannotHold) {
  EXPECT_EQ(FromCodePoints(std::u32string{0xD800, U'a', 0x110000}),
            "\xEF\xBF\xBD"
            "a\xEF\xBF\xBD");
  EXPECT_EQ(FromCodePoints(std::u32string{0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000}),
            "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80");
}

}  // namespace
}  // namespace qln

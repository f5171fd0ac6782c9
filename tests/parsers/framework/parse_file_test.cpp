// Script files: encodings by byte-order mark and by content, and line breaks of
// any system giving the same symbols and positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "parsers/framework/custom_parser.h"
#include "parsers/framework/script_text.h"
#include "parsers/framework/test_parsers.h"
#include "test_paths.h"

namespace qln {
namespace {

using test::TTestParser;

std::string Fixture(const char* name) {
  return std::string(QLN_FIXTURES_DIR) + "/parsers/" + name;
}

struct FileRun {
  bool Ok = false;
  std::vector<std::string> Statements;
  std::vector<std::string> Symbols;
  std::vector<int> Lines, Cols;
  std::vector<std::string> Log;
  std::string Comment;
  int LinesCount = 0;
  std::size_t Errors = 0;
};

FileRun ParseFixture(const char* name) {
  TTestParser p(TDatabaseType::dbAbstract, true);
  FileRun run;
  p.OnAddStatement = [&](TObject*, const std::string& text, TStatType, const std::string&, TDbObject,
                         TDbOperation, const std::string&, TObject*&) { run.Statements.push_back(text); };
  p.OnLogNextLine = [&](TObject*, const std::string& line) { run.Log.push_back(line); };
  run.Ok = p.ParseFile(Fixture(name), nullptr);
  run.Symbols = p.Symbols;
  run.Lines = p.SymLines;
  run.Cols = p.SymCols;
  run.Comment = p.Comment;
  run.LinesCount = p.LinesCount();
  run.Errors = p.MsgManager().ErrCount();
  return run;
}

TEST(ParseFileTest, EncodingsGiveTheSameText) {
  const std::vector<std::string> statements = {"select 'caf\xC3\xA9' from t", "where x <> 1"};
  for (const char* name : {"utf16le_bom.sql", "utf8_bom.sql", "utf8_no_bom.sql", "windows1252.sql"}) {
    SCOPED_TRACE(name);
    FileRun run = ParseFixture(name);
    ASSERT_TRUE(run.Ok);
    EXPECT_EQ(run.Statements, statements);
    EXPECT_EQ(run.Comment, " \xE2\x82\xAC\r");  // the euro sign: 0x80 in Windows-1252
    EXPECT_EQ(run.Symbols[1], "S:caf\xC3\xA9");
    EXPECT_EQ(run.Errors, 0u);
    // The mark is not part of the text: the first symbol is at column 1.
    ASSERT_FALSE(run.Cols.empty());
    EXPECT_EQ(run.Cols[0], 1);
    EXPECT_EQ(run.LinesCount, 2);
    EXPECT_EQ(run.Log.front(), "Parse file: " + Fixture(name));
  }
}

TEST(ParseFileTest, LfOnlyAndCrLfFilesGiveTheSameSymbolsAndPositions) {
  FileRun lf = ParseFixture("lf_only.sql");
  FileRun crlf = ParseFixture("crlf.sql");
  ASSERT_TRUE(lf.Ok);
  ASSERT_TRUE(crlf.Ok);
  EXPECT_EQ(lf.Symbols, crlf.Symbols);
  EXPECT_EQ(lf.Lines, crlf.Lines);
  EXPECT_EQ(lf.Cols, crlf.Cols);
  EXPECT_EQ(lf.Statements, crlf.Statements);
  EXPECT_EQ(lf.LinesCount, 6);
  // The line comment ends at its own line: the column after it is still read.
  EXPECT_EQ(lf.Statements.front(), "create table a (\r\n  x integer, -- note\r\n  y varchar(10)\r\n)");
  EXPECT_EQ(lf.Symbols.back(), "12");
  EXPECT_EQ(lf.Statements.back(), "select 'two\r\nlines' from a");
  // "y" of the third line, column 3.
  auto it = std::find(lf.Symbols.begin(), lf.Symbols.end(), "I:Y");
  ASSERT_NE(it, lf.Symbols.end());
  const auto i = static_cast<std::size_t>(it - lf.Symbols.begin());
  EXPECT_EQ(lf.Lines[i], 3);
  EXPECT_EQ(lf.Cols[i], 3);
}

TEST(ParseFileTest, MissingFileIsAnErrorNotAnException) {
  TTestParser p;
  p.SetScriptFileName("nope.sql");
  EXPECT_FALSE(p.ParseFile(Fixture("does_not_exist.sql"), nullptr));
  ASSERT_EQ(p.MsgManager().ErrCount(), 1);
  EXPECT_EQ(p.MsgManager().Messages(0).Msg, "Cannot open file \"" + Fixture("does_not_exist.sql") + "\".");
  EXPECT_EQ(p.Events.size(), 1u);
}

TEST(ParseFileTest, TextIsReleasedAfterTheRun) {
  TTestParser p;
  ASSERT_TRUE(p.ParseFile(Fixture("crlf.sql"), nullptr));
  EXPECT_EQ(p.TextLength(), 0);
  EXPECT_TRUE(p.AtEnd());
}

// ---- The byte rules themselves ----

TEST(DecodeScriptBytesTest, MarksAndFallbacks) {
  struct Case {
    std::string Bytes;
    std::u16string Text;
  };
  const Case cases[] = {
      {std::string("\xFF\xFE"
                   "a\0\xE9\0",
                   6),
       u"a\u00e9"},
      {std::string("\xFF\xFE"
                   "a\0b",
                   5),
       u"a"},  // odd last byte dropped
      {std::string("\xFE\xFF\0a\0\xE9", 6), u"a\u00e9"},
      {"\xEF\xBB\xBF"
       "a\xC3\xA9",
       u"a\u00e9"},
      {"a\xC3\xA9", u"a\u00e9"},
      {"a\xE9", u"a\u00e9"},          // not UTF-8: Windows-1252
      {"\x80\x9F", u"\u20ac\u0178"},  // the Windows-1252 range that differs from Latin-1
      {"\xF0\x9F\x99\x82", u"\U0001F642"},
      {"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes);
    EXPECT_EQ(DecodeScriptBytes(c.Bytes), c.Text);
  }
}

TEST(ScriptTextTest, LineBreaksBecomeCrLf) {
  EXPECT_EQ(NormalizeLineBreaks(u"a\nb\r\nc\rd\n\r"), u"a\r\nb\r\nc\r\nd\r\n\r\n");
  EXPECT_EQ(NormalizeLineBreaks(u""), u"");
  // Runs of breaks pair a CR with the LF right after it only.
  const std::pair<std::u16string, std::u16string> runs[] = {
      {u"\r\r\n", u"\r\n\r\n"},     {u"\r\n\n", u"\r\n\r\n"}, {u"\n\r", u"\r\n\r\n"},
      {u"\n\n\n", u"\r\n\r\n\r\n"}, {u"\r", u"\r\n"},         {u"\r\n\r\n", u"\r\n\r\n"},
  };
  for (const auto& [text, normal] : runs) EXPECT_EQ(NormalizeLineBreaks(text), normal);
}

// Breaks are searched several code units at a time: every kind of break at
// every place in a line, two breaks side by side across any boundary, and
// units that only hold the bytes of CR or LF (U+0A0D, U+0D0A) are widened as
// one unit at a time would widen them, in UTF-16 and in file bytes.
TEST(ScriptTextTest, LineBreaksAtEveryPlaceBecomeCrLf) {
  const std::u16string breaks[] = {u"\n", u"\r", u"\r\n", u"\n\r", u"\r\r\n", u"\n\n"};
  const std::u16string filler = u"ab\u0A0Dc\u0D0Adef\u010Agh\U0001F642";
  auto widened = [](std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\r' || text[i] == u'\n') {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        out += u"\r\n";
      } else {
        out += text[i];
      }
    }
    return out;
  };
  for (const std::u16string& brk : breaks) {
    for (std::size_t at = 0; at <= filler.size(); ++at) {
      if (at > 0 && filler[at - 1] >= 0xD800 && filler[at - 1] <= 0xDBFF) continue;  // not inside a pair
      for (std::size_t lines = 1; lines <= 3; ++lines) {
        std::u16string text;
        for (std::size_t k = 0; k < lines; ++k) text += filler.substr(0, at) + brk + filler.substr(at);
        SCOPED_TRACE(Utf16ToUtf8(text));
        EXPECT_EQ(NormalizeLineBreaks(text), widened(text));
        EXPECT_EQ(NormalizeLineBreaks(DecodeScriptBytes(Utf16ToUtf8(text))), widened(text));
      }
    }
  }
}

TEST(ScriptTextTest, FileBytesBrokenByLfReadAsCrLf) {
  for (const std::string bytes : {"a\nb\n", "\357\273\277caf\303\251\rx", "x\r\n\ny", "\x80\n"}) {
    const std::string utf8 = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
    const std::u16string expected = utf8 == "\x80\n" ? u"\u20AC\r\n" : NormalizeLineBreaks(Utf8ToUtf16(utf8));
    EXPECT_EQ(NormalizeLineBreaks(DecodeScriptBytes(bytes)), expected);
  }
}

TEST(ScriptTextTest, Utf16RoundTripAndUnpairedSurrogates) {
  const std::string text = "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"a"),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(UpperText("abc\xC3\xA9\xC3\xBF\xC3\xB7"), "ABC\xC3\x89\xC5\xB8\xC3\xB7");
}

// A script handed over as lines reads as the text of its lines joined with
// CR LF, whatever the lines hold.
TEST(ParseFileTest, ScriptLinesDecodeAsTheirJoinedText) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"select 1", "from t"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "x"},  // two- and four-byte sequences
      {"a\rb", "c\nd", "e\r\n", "f\r"},       // line breaks inside lines
      {"cut \xC3", "\x80 on", "\xFF"},        // ill-formed, one sequence cut by the line end
  };
  for (const std::vector<std::string>& lines : cases) {
    std::string joined;
    for (const std::string& line : lines) joined += line + "\r\n";
    SCOPED_TRACE(joined);
    EXPECT_EQ(LinesToUtf16(lines), NormalizeLineBreaks(Utf8ToUtf16(joined)));
  }
}

}  // namespace
}  // namespace qln

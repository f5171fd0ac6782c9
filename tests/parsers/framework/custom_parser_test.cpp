/*
 * Exercises the scanner and the shared parser helpers through TTestParser, one small text at a
 * time. A test loads text with SetText and then either steps with NextSymbol or lets ScanAll read
 * up to symbol zero and return the symbols as one string. Symbol zero stands for the end of the
 * text but also follows a rejected character, so a further ScanAll continues behind the error.
 * What was read is then compared with the positions, the message list and the fired events, which
 * are three separate records of the same run.
 */
#include "parsers/framework/custom_parser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "parsers/framework/test_parsers.h"

namespace qln {
namespace {

using enum TDatabaseType;
using enum TMsgType;
using test::ScanAll;
using test::TTestMsg;
using test::TTestParser;

// ---- Symbols: text and dialect in, symbols and values out ----

struct ScanCase {
  // Becomes the last part of the test's name, so it has to be unique in the suite and made of
  // letters, digits or underscores, as GoogleTest requires.
  const char* Name;
  TDatabaseType Db;
  bool Sql;  // terminator ";" and SQL comments
  std::string Text;
  // The symbols in reading order, parted by blanks: I: is a name, N: an integer, F: a float, S: a
  // string, K with a number a keyword, and a bare number any other symbol.
  std::string Symbols;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a failed case; without it
// the struct would be printed as raw bytes.
void PrintTo(const ScanCase& c, std::ostream* os) {
  *os << c.Name << ": \"" << c.Text << "\"";
}

class ScanTest : public ::testing::TestWithParam<ScanCase> {};

// Besides the symbols, each case must leave the message list empty. The streamed front() is
// evaluated on failure only, when there is a message to show.
TEST_P(ScanTest, GivesTheSymbols) {
  const ScanCase& c = GetParam();
  TTestParser p(c.Db, c.Sql);
  p.SetText(c.Text);
  EXPECT_EQ(ScanAll(p), c.Symbols);
  EXPECT_TRUE(p.Msgs().empty()) << p.Msgs().front().Text;
}

// "1..5" shows how far a number reaches: the integer stops before the two points, the first point
// is symbol 15, and ".5" is read as a float. "0x1F" has no hexadecimal reading, so it splits into
// the integer 0 and the name X1F. The digits of 12345678901 exceed 32 bits and give the value 0
// without a message. The Ctrl-Z text is put together from two literals because a hex escape would
// otherwise take the following b as one more digit.
INSTANTIATE_TEST_SUITE_P(
    Base, ScanTest,
    ::testing::Values(
        ScanCase{"NotEqualBothForms", dbAbstract, false, "a <> b != c", "I:A 22 I:B 22 I:C"},
        ScanCase{"Comparisons", dbAbstract, false, "< <= > >= = ==", "18 20 19 21 14 23"},
        ScanCase{"SpacedOperatorsAreTwoSymbols", dbAbstract, false, "a < > b < = c > = d",
                 "I:A 18 19 I:B 18 14 I:C 19 14 I:D"},
        ScanCase{"MSSQLSpacedNotEqual", dbMSSQL, false, "a < > b", "I:A 22 I:B"},
        ScanCase{"MSSQLLessEqualOverLineBreak", dbMSSQL, false, "a <\r\n\t= b", "I:A 20 I:B"},
        ScanCase{"MSSQLGreaterEqual", dbMSSQL, false, "a >  = b", "I:A 21 I:B"},
        ScanCase{"MSSQLLessAlone", dbMSSQL, false, "a < b", "I:A 18 I:B"},
        ScanCase{"ASESpacedLessEqual", dbSybaseASE, false, "a < = b", "I:A 20 I:B"},
        ScanCase{"Punctuation", dbAbstract, false, "( ) , - + * / ; : @ [ ] \\ % & .",
                 "5 6 7 8 9 10 11 13 16 26 24 25 27 28 29 15"},
        ScanCase{"RangeStopsBeforeTwoPoints", dbAbstract, false, "1..5", "N:1 15 F:0.5"},
        ScanCase{"FloatWithExponent", dbAbstract, false, "1.5E+3 1.5e-3", "F:1500 F:0.0015"},
        ScanCase{"FloatWithoutLeadingDigit", dbAbstract, false, ".5", "F:0.5"},
        ScanCase{"ExponentWithoutPointIsInteger", dbAbstract, false, "1E5", "N:100000"},
        ScanCase{"IntegerTooLargeKeepsDigitsOnly", dbAbstract, false, "12345678901", "N:0"},
        ScanCase{"IntegersEndAtTheFirstOtherCharacter", dbAbstract, false, "7 42abc 0x1F\r\n2147483647",
                 "N:7 N:42 I:ABC N:0 I:X1F N:2147483647"},
        ScanCase{"DotAfterName", dbAbstract, false, "t.c", "I:T 15 I:C"},
        ScanCase{"DoubledQuote", dbAbstract, false, "'It''s'", "S:It's"},
        ScanCase{"EmptyString", dbAbstract, false, "'' \"\"", "S: S:"},
        ScanCase{"BackslashIsTextOutsideMySQL", dbPostgreSQL, false, "'a\\nb'", "S:a\\nb"},
        ScanCase{"MySQLEscapes", dbMySQL, false, "'a\\nb\\tc\\'d\\\\e\\qf'", "S:a\nb\tc'd\\eqf"},
        ScanCase{"MySQLDoubledQuoteStillWorks", dbMySQL, false, "'It''s'", "S:It's"},
        ScanCase{"CtrlZReadsAsBlank", dbAbstract, false, std::string("a\x1A") + "b\x1A", "I:A I:B"},
        ScanCase{"EmptyText", dbAbstract, false, "", ""},
        ScanCase{"BlanksOnly", dbAbstract, false, " \t\r\n ", ""},
        ScanCase{"CommentsOnly", dbAbstract, true, "/* a */ -- b\r\n  /**/--", ""},
        ScanCase{"IdentifiersUpperCasedKeywordsKeepCase", dbAbstract, false, "select Exec execute abc_1$",
                 "K32:select K31:Exec K31:execute I:ABC_1$"},
        ScanCase{"TerminatorBeforeSemicolon", dbAbstract, true, "a; b ;", "I:A 12 I:B 12"},
        ScanCase{"SemicolonWithoutTerminatorRule", dbAbstract, false, "a;", "I:A 13"},
        ScanCase{"NonAsciiInString", dbAbstract, false, "'h\xC3\xA9llo \xF0\x9F\x99\x82' x",
                 "S:h\xC3\xA9llo \xF0\x9F\x99\x82 I:X"}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.Name); });

// The rejected character ends the first ScanAll like an end of text would, which is why only A is
// in its result and B needs a second call.
TEST(ScanTest, InvalidCharacterStopsAtSymbolZeroWithAnError) {
  TTestParser p;
  p.SetText("a ? b");
  EXPECT_EQ(ScanAll(p), "I:A");
  ASSERT_EQ(p.Msgs().size(), 1u);
  EXPECT_EQ(p.Msgs()[0], (TTestMsg{"Invalid char in source text: \"?\".", 3, 1, mt_Err}));
  // Reading goes on after the rejected character.
  EXPECT_EQ(ScanAll(p), "I:B");
}

// Each rejected character ends one ScanAll, so three calls return nothing before the fourth
// reaches x. Columns count UTF-16 units: the accented letter is 1, the emoji 3 and 4, and the
// exclamation mark 6.
TEST(ScanTest, InvalidCharactersAboveAsciiAreNamedWhole) {
  TTestParser p;
  p.SetText("\xC3\xA9 \xF0\x9F\x99\x82 !x");
  EXPECT_EQ(ScanAll(p), "");
  EXPECT_EQ(ScanAll(p), "");
  EXPECT_EQ(ScanAll(p), "");  // "!" without "="
  EXPECT_EQ(ScanAll(p), "I:X");
  auto msgs = p.Msgs();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[0].Text, "Invalid char in source text: \"\xC3\xA9\".");
  EXPECT_EQ(msgs[1].Text, "Invalid char in source text: \"\xF0\x9F\x99\x82\".");
  EXPECT_EQ(msgs[2].Text, "Invalid char in source text: \"!\".");
  EXPECT_EQ(msgs[2].PosX, 6);  // the emoji takes two UTF-16 positions
}

TEST(ScanTest, DialectIdentifierCharactersAreUpperCasedBeyondAscii) {
  TTestParser p;
  // The set is indexed by character code, not by UTF-8 byte: 0xE9 is the accented letter that the
  // text holds as two bytes.
  p.IdentCharSet[0xE9] = true;
  p.SetText("caf\xC3\xA9 x");
  EXPECT_EQ(ScanAll(p), "I:CAF\xC3\x89 I:X");
}

TEST(ScanTest, DialectCharClassesMakeNewIdentifierStarts) {
  TTestParser p;
  // The class decides what a character starts, the identifier set what may continue a name.
  // "#temp" depends on the first and "a#b" on the second, so a dialect that wants both has to set
  // both.
  p.CharClasses['#'] = TCharClass::Letter;
  p.IdentCharSet['#'] = true;
  p.SetText("#temp a#b");
  EXPECT_EQ(ScanAll(p), "I:#TEMP I:A#B");
}

TEST(ScanTest, EveryQuoteOpensAStringAndIsRemembered) {
  // Dialects turn double-quoted and backquoted strings into identifiers by the quote.
  TTestParser p;
  // Only a doubled opening quote stands for one quote, so the two double quotes between backquotes
  // stay two in the value.
  p.SetText("'a\"b' \"c'd\" `e\"\"f`");
  std::vector<std::pair<std::string, char16_t>> got;
  for (p.NextSymbol(); p.Sy == kSyString; p.NextSymbol()) got.emplace_back(p.StrVal, p.StrQuoteCh);
  EXPECT_EQ(
      got, (std::vector<std::pair<std::string, char16_t>>{{"a\"b", u'\''}, {"c'd", u'"'}, {"e\"\"f", u'`'}}));
  EXPECT_TRUE(p.AtEnd());
}

// Telling a range from a float takes a look past the first point. The scanner must still stand on
// that point afterwards, at column 2, or the next symbol would miss it.
TEST(ScanTest, RangeLeavesTheScannerOnTheFirstPoint) {
  TTestParser p;
  p.SetText("1..5");
  p.NextSymbol();
  EXPECT_EQ(p.Sy, kSyInteger);
  EXPECT_EQ(p.StrVal, "1");
  EXPECT_EQ(p.ch, u'.');
  EXPECT_EQ(p.PosX(), 2);
}

// Symbol 31 has two spellings, and its name is that of the one entered later. Names are looked up
// by number, so the text "exec" is also reported as EXECUTE.
TEST(ScanTest, SymbolNamesPrintTheBaseNamesAndTheLaterSynonym) {
  TTestParser p;
  EXPECT_EQ(p.GetSymbolName(kSyEOF), "<EOF>");
  EXPECT_EQ(p.GetSymbolName(kSyLess), "\"<\"");
  EXPECT_EQ(p.GetSymbolName(kSyNotEqual), "[<>]");
  EXPECT_EQ(p.GetSymbolName(kSyBackslash), "\\");
  EXPECT_EQ(p.GetSymbolName(31), "EXECUTE");
  // Written as two literals because two question marks followed by ">" form a trigraph, which some
  // language modes replace with a brace.
  EXPECT_EQ(p.GetSymbolName(200),
            "<??"
            "?>");
  p.SetText("exec x");
  p.NextSymbol();
  EXPECT_EQ(p.SyResWord.Text(), "EXECUTE");
  EXPECT_EQ("<" + p.SyResWord + std::string(">"), "<EXECUTE>");
  p.NextSymbol();
  EXPECT_EQ(p.SyResWord.Text(), "<Ident>");
}

// ---- Positions ----

TEST(PositionTest, StartOfTextAndLineFeeds) {
  // SetText already reads the first character. ch holds it and PosX gives its column, while ix and
  // ChPos are one ahead: column 1 goes with ChPos 2.
  TTestParser p;
  p.SetText("ab\r\n cd");
  EXPECT_EQ(p.ch, u'a');
  EXPECT_EQ(p.ix, 2);
  EXPECT_EQ(p.Line, 1);
  EXPECT_EQ(p.ChPos, 2);
  EXPECT_EQ(p.PosX(), 1);
  EXPECT_EQ(ScanAll(p), "I:AB I:CD");
  EXPECT_EQ(p.SymLines, (std::vector<int>{1, 2}));
  EXPECT_EQ(p.SymCols, (std::vector<int>{1, 2}));

  // A line feed is column 0 of the line it opens.
  p.SetText("a\r\nb");
  // Reading a name leaves ch on the character behind it, here the carriage return. The line count
  // rises on the line feed, not before, so the first real character of a line gets column 1.
  p.NextSymbol();
  EXPECT_EQ(p.ch, u'\r');
  p.NextCh();
  EXPECT_EQ(p.ch, u'\n');
  EXPECT_EQ(p.Line, 2);
  EXPECT_EQ(p.PosX(), 0);
}

// SyBegPos counts from 1 through the whole text: "cd" starts at 5, and the end of this
// six-character text is 7. GetText cuts a length that reaches too far and gives an empty string
// for a start behind the end.
TEST(PositionTest, EndOfTextAndSymbolBegin) {
  TTestParser p;
  p.SetText("ab  cd");
  p.NextSymbol();
  EXPECT_EQ(p.SyBegPos, 1);
  p.NextSymbol();
  EXPECT_EQ(p.SyBegPos, 5);
  EXPECT_EQ(p.GetText(p.SyBegPos, 2), "cd");
  p.NextSymbol();
  EXPECT_EQ(p.Sy, kSyEOF);
  EXPECT_EQ(p.SyBegPos, 7);
  EXPECT_TRUE(p.AtEnd());
  p.NextSymbol();  // stays at the end
  EXPECT_EQ(p.SyBegPos, 7);
  EXPECT_EQ(p.GetText(5, 100), "cd");
  EXPECT_EQ(p.GetText(8, 1), "");
}

TEST(PositionTest, ErrorAtTheFirstCharacter) {
  TTestParser p;
  p.SetScriptFileName("x.sql");
  p.SetText("?");
  p.NextSymbol();
  ASSERT_EQ(p.Msgs().size(), 1u);
  EXPECT_EQ(p.Msgs()[0].PosX, 1);
  EXPECT_EQ(p.Msgs()[0].PosY, 1);
  ASSERT_EQ(p.Events.size(), 1u);
  // The event's Pos is one higher than the column in the message list, here 2 against 1.
  EXPECT_EQ(p.Events[0], "Invalid char in source text: \"?\".\r\nScript: x.sql Line:1 Pos:2\r\n");
}

// A statement's text ends with its last symbol, so blanks and comments before the terminator are
// left out, while a line break inside the statement is kept. The last statement has no terminator
// and is closed by the end of the text.
TEST(PositionTest, StatementThatEndsALineIsCutBeforeTheBreak) {
  TTestParser p(dbAbstract, true);
  std::vector<std::string> texts;
  p.OnAddStatement = [&](TObject*, const std::string& text, TStatType, const std::string&, TDbObject,
                         TDbOperation, const std::string&, TObject*& st) {
    texts.push_back(text);
    st = nullptr;
  };
  p.SetText("create table a -- note\r\n;\r\n  select b /* c */ ;select\r\nc");
  p.ParseText();
  EXPECT_EQ(texts, (std::vector<std::string>{"create table a", "select b", "select\r\nc"}));
}

// Positions count characters, not UTF-8 bytes: the string covers columns 1 to 4 although it takes
// six bytes, the blank is 5 and x is 6. GetText measures its length in the same way.
TEST(PositionTest, NonAsciiCountsOnePositionPerCharacter) {
  TTestParser p;
  p.SetText("'\xC3\xA9\xC3\xA9' x");
  p.NextSymbol();
  EXPECT_EQ(p.PosX(), 5);
  p.NextSymbol();
  EXPECT_EQ(p.SyBegPos, 6);
  EXPECT_EQ(p.GetText(1, 4), "'\xC3\xA9\xC3\xA9'");
}

TEST(PositionTest, SkipToEOLStandsOnTheCarriageReturn) {
  TTestParser p;
  for (const char* text : {"a b c\r\nd", "a b c\nd"}) {  // a lone LF is made CR LF on load
    SCOPED_TRACE(text);
    p.SetText(text);
    p.NextSymbol();
    // Skipping stops before the line feed, so Line is still 1 and the next scan counts the break
    // itself.
    p.SkipToEOL();
    EXPECT_EQ(p.ch, u'\r');
    EXPECT_EQ(p.Line, 1);
    EXPECT_EQ(p.PosX(), 6);
    EXPECT_EQ(ScanAll(p), "I:D");
  }
}

// Three line feeds give three calls, each with the number of the line just opened. With
// UpdateProgress off, the second text adds none and the count stays at 3.
TEST(PositionTest, ProgressOncePerLine) {
  TTestParser p;
  std::vector<int> lines;
  p.OnProgressUpdate = [&](TObject*, int value, int) { lines.push_back(value); };
  p.SetText("a\r\nb\r\n\r\nc");
  ScanAll(p);
  EXPECT_EQ(lines, (std::vector<int>{2, 3, 4}));
  p.UpdateProgress = false;
  p.SetText("a\r\nb");
  ScanAll(p);
  EXPECT_EQ(lines.size(), 3u);
}

// ---- Reporting ----

TEST(ReportTest, EventFiresOnceForTwoErrorsWhileTheListHoldsBoth) {
  TTestParser p;
  p.SetText("? a\r\n ?");
  ScanAll(p);
  ScanAll(p);
  ASSERT_EQ(p.Events.size(), 1u);
  EXPECT_EQ(p.Msgs(), (std::vector<TTestMsg>{{"Invalid char in source text: \"?\".", 1, 1, mt_Err},
                                             {"Invalid char in source text: \"?\".", 2, 2, mt_Err}}));
  // Once the owner clears the list, the next run's first error fires again.
  p.MsgManager().Clear();
  p.SetText("?");
  ScanAll(p);
  EXPECT_EQ(p.Events.size(), 2u);
}

TEST(ReportTest, WarningsGoToTheListOnly) {
  TTestParser p;
  p.SetText("a");
  p.WrnMsg("careful");
  EXPECT_TRUE(p.Events.empty());
  EXPECT_EQ(p.Msgs(), (std::vector<TTestMsg>{{"careful", 1, 1, mt_Wrn}}));
}

// A failed Check reports but does not move, so FOO is still the current symbol for IsIdent, which
// ignores case. CheckNext tests first and then moves on; NextCheck moves first and then tests,
// which is why its message names the end of the text and not the parenthesis.
TEST(ReportTest, CheckAndMustBeMessages) {
  TTestParser p;
  p.SetText("foo ) ");
  p.NextSymbol();
  EXPECT_FALSE(p.Check(kSyRParen));
  EXPECT_TRUE(p.IsIdent("Foo"));
  p.MustBe("before");
  p.CheckNext(kSyIdent);  // passes and moves on
  EXPECT_EQ(p.Sy, kSyRParen);
  p.NextCheck(kSyTerm);
  p.NextSymbol();
  EXPECT_EQ(p.Sy, kSyEOF);
  auto msgs = p.Msgs();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[0].Text, "Missing: <)> (<Ident>: FOO)");
  EXPECT_EQ(msgs[1].Text, "Must be: BEFORE");
  EXPECT_EQ(msgs[2].Text, "Missing: <TERM> (<EOF>)");
}

// A scan rule that consumes nothing would loop forever. The parser notices that it stands still,
// reports it and gives symbol zero, then gets past the character, so the next ScanAll reaches b.
// The two errors lie at columns 3 and 7, where the "#" characters stand.
TEST(ReportTest, StallIsAnErrorInTheList) {
  class TStallParser : public TTestParser {
   public:
    // Supplies the name that the deadlock message prints.
    std::string_view ClassName() const override { return "TStallParser"; }
    void ScanSymbol() override {
      if (ch != u'#') TTestParser::ScanSymbol();  // a rule that forgets to consume "#"
    }
  };
  TStallParser p;
  p.SetText("a # b #");
  EXPECT_EQ(ScanAll(p), "I:A");
  EXPECT_EQ(ScanAll(p), "I:B");
  EXPECT_EQ(ScanAll(p), "");
  EXPECT_EQ(p.Msgs(), (std::vector<TTestMsg>{{"Parser TStallParser deadlock.", 3, 1, mt_Err},
                                             {"Parser TStallParser deadlock.", 7, 1, mt_Err}}));
  EXPECT_EQ(p.Events.size(), 1u);
}

// The place in front of each entry is line and ChPos after the symbol was read, not where it
// began: 12 fills columns 4 and 5 and is logged with 7. Names are logged in upper case, strings
// with their quotes.
TEST(ReportTest, DebugLogOfSymbols) {
  TTestParser p;
  std::vector<std::string> log;
  p.OnLogNextLine = [&](TObject*, const std::string& line) { log.push_back(line); };
  p.DebugLogOptions.Include(TDebugLogOption::dlSymbol);
  p.SetText("ab 12 'x'");
  ScanAll(p);
  EXPECT_EQ(log, (std::vector<std::string>{"(1,4) <Ident>: 1 =AB", "(1,7) <Integer value>: 4 =12",
                                           "(1,10) <String value>: 3 ='x'"}));
}

// ---- Constructs that are never closed ----

TEST(UnclosedTest, StringRunsToTheEndWithAnErrorWhereItBegan) {
  // The value keeps everything up to the end, line break included, and is still delivered as a
  // string symbol. The message points to the opening quote, as that is where the user has to look.
  TTestParser p;
  p.SetText("a\r\n  'abc\r\ndef");
  EXPECT_EQ(ScanAll(p), "I:A S:abc\r\ndef");
  EXPECT_EQ(p.Msgs(),
            (std::vector<TTestMsg>{{"String beginning at line 2, column 3 is never closed.", 3, 2, mt_Err}}));
  EXPECT_TRUE(p.AtEnd());
}

// The final backslash has nothing left to escape, so it stays in the value, and the open string is
// reported once.
TEST(UnclosedTest, MySQLBackslashBeforeTheEnd) {
  TTestParser p(dbMySQL);
  p.SetText("'ab\\");
  EXPECT_EQ(ScanAll(p), "S:ab\\");
  EXPECT_EQ(p.Msgs().size(), 1u);
}

// An open comment gives no symbol, but its text is kept in Comment up to the end.
TEST(UnclosedTest, BlockComment) {
  TTestParser p(dbAbstract, true);
  p.SetText("a /* b\r\n c");
  EXPECT_EQ(ScanAll(p), "I:A");
  EXPECT_EQ(p.Comment, " b\r\n c");
  EXPECT_EQ(
      p.Msgs(),
      (std::vector<TTestMsg>{{"Comment beginning at line 1, column 3 is never closed.", 3, 1, mt_Err}}));
}

// The message must pass through the virtual ErrMsg for the prefix to appear, and at that moment
// the position must be that of the opening quote, since both the list and the event take it from
// there.
TEST(UnclosedTest, ErrorsGoThroughTheDialectsErrMsgAtWhereTheyBegan) {
  // Dialects override ErrMsg to name the object whose text is being re-read.
  class TPrefixParser : public TTestParser {
   public:
    void ErrMsg(std::string_view msg) override { TTestParser::ErrMsg("View V1: " + std::string(msg)); }
  };
  TPrefixParser p;
  p.SetScriptFileName("v.sql");
  p.SetText("a\r\n  'abc");
  EXPECT_EQ(ScanAll(p), "I:A S:abc");
  EXPECT_EQ(p.Msgs(), (std::vector<TTestMsg>{
                          {"View V1: String beginning at line 2, column 3 is never closed.", 3, 2, mt_Err}}));
  ASSERT_EQ(p.Events.size(), 1u);
  EXPECT_EQ(
      p.Events[0],
      "View V1: String beginning at line 2, column 3 is never closed.\r\nScript: v.sql Line:2 Pos:4\r\n");
  // The scanner itself stays where reading stopped.
  EXPECT_EQ(p.Line, 2);
  // At the end of the text PosX stays on the last character, the c in column 6.
  EXPECT_EQ(p.PosX(), 6);
}

// Comment holds the latest comment read, so the second replaces the first. A line comment runs up
// to the line feed and therefore keeps the carriage return.
TEST(UnclosedTest, ClosedCommentsKeepTheirText) {
  TTestParser p(dbAbstract, true);
  p.SetText("/*x*/a -- rest\r\nb");
  p.NextSymbol();
  EXPECT_EQ(p.Comment, "x");
  p.NextSymbol();
  EXPECT_EQ(p.Comment, " rest\r");
  EXPECT_EQ(p.Ident, "B");
}

// Names and line comments are taken from the text a run at a time: the
// positions after them are those of reading one character at a time.
TEST(PositionTest, NamesAndLineCommentsMoveAsCharacterReading) {
  struct Case {
    std::string Text;
    std::string Symbols;
    std::vector<int> Lines, Cols;
    std::string Comment;
  };
  // In the name with the accented letter that letter counts as one column, so the name fills 1 to
  // 5 and y stands at 7. The octal escape in "ab\032cd" takes at most three digits; a hex escape
  // would also take the c and d. The last case ends with an empty comment, which replaces the one
  // before it.
  const std::vector<Case> cases = {
      {"abc de\r\n  fgh", "I:ABC I:DE I:FGH", {1, 1, 2}, {1, 5, 3}, ""},
      {"ab -- c\x1A d\r\nef", "I:AB I:EF", {1, 2}, {1, 1}, " c  d\r"},  // Ctrl-Z reads as a blank
      {"ab\032cd", "I:AB I:CD", {1, 1}, {1, 4}, ""},
      {"caf\xC3\xA9x y", "I:CAF\xC3\x89X I:Y", {1, 1}, {1, 7}, ""},
      {"x -- to the end", "I:X", {1}, {1}, " to the end"},
      {"--\r\n--", "", {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TTestParser p(dbAbstract, true);
    // Without this entry the accented letter would break the name in two.
    p.IdentCharSet[0xE9] = true;
    p.SetText(c.Text);
    EXPECT_EQ(ScanAll(p), c.Symbols);
    EXPECT_EQ(p.SymLines, c.Lines);
    EXPECT_EQ(p.SymCols, c.Cols);
    EXPECT_EQ(p.Comment, c.Comment);
    EXPECT_TRUE(p.AtEnd());
  }
}

// Strings and block comments are taken a run of plain characters at a time:
// their values and the positions after them are those of reading one
// character at a time (line feeds counted, a Ctrl-Z read as a blank, doubled
// quotes and MySQL escapes read apart).
TEST(PositionTest, StringsAndBlockCommentsMoveAsCharacterReading) {
  struct Case {
    TDatabaseType Db;
    std::string Text;
    std::string Symbols;
    int Line, Col;  // of the last symbol
    std::string Comment;
  };
  // In the first case the line feed restarts the columns: b is 1, the doubled quote 2 and 3, c 4,
  // the Ctrl-Z 5, d 6, the closing quote 7 and x 9. The doubled quote is one character in the
  // value but two in the position. In the last case a star followed by a blank does not close the
  // comment, which ends at column 10.
  const std::vector<Case> cases = {
      {dbAbstract, "'a\r\nb''c\x1A" "d' x", "S:a\r\nb'c d I:X", 2, 9, ""},
      {dbAbstract, "\"q\"\"r\" y", "S:q\"r I:Y", 1, 8, ""},
      {dbMySQL, "'a\\'b\x1A' y", "S:a'b  I:Y", 1, 9, ""},
      {dbMySQL, "'a\\nb' y", "S:a\nb I:Y", 1, 8, ""},
      {dbAbstract, "/* a\r\n*b\x1A */ y", "I:Y", 2, 8, " a\r\n*b  "},
      {dbAbstract, "/**/ y", "I:Y", 1, 6, ""},
      {dbAbstract, "/* ** / */y", "I:Y", 1, 11, " ** / "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TTestParser p(c.Db, true);
    p.SetText(c.Text);
    EXPECT_EQ(ScanAll(p), c.Symbols);
    // Has to stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(p.SymLines.empty());
    EXPECT_EQ(p.SymLines.back(), c.Line);
    EXPECT_EQ(p.SymCols.back(), c.Col);
    EXPECT_EQ(p.Comment, c.Comment);
    EXPECT_TRUE(p.Msgs().empty());
    EXPECT_TRUE(p.AtEnd());
  }
}

// ---- ReadExpression ----

struct ExprCase {
  TDatabaseType Db;
  std::string Text;
  std::string Expr;
  // Shows where reading stopped: anything taken too much or too little from the text changes these
  // symbols.
  std::string Rest;  // symbols after the expression
  std::size_t Errors;
};

TEST(ReadExpressionTest, CopiesBalancedParenthesesSkippingStringLiteralsAndComments) {
  const ExprCase cases[] = {
      {dbAbstract, "  (a + (b)) c", "(a + (b))", "I:C", 0},
      {dbAbstract, "(a = ')' or b = \"(\") c", "(a = ')' or b = \"(\")", "I:C", 0},
      {dbAbstract, "('x''(' || ')''') c", "('x''(' || ')''')", "I:C", 0},
      {dbMySQL, "('a\\')' ) c", "('a\\')' )", "I:C", 0},
      {dbAbstract, "x y", "x", "I:Y", 0},
      {dbAbstract, ") c", ")", "I:C", 0},  // a stray ")" is one character, not the rest of the text
      {dbAbstract, "(a -- don't (\r\n) c", "(a -- don't (\r\n)", "I:C", 0},  // comments are text too
      {dbAbstract, "(a /* it's ) */ ) c", "(a /* it's ) */ )", "I:C", 0},
      {dbAbstract, "(a /**/) c", "(a /**/)", "I:C", 0},
      {dbAbstract, "(a /*/ ) c", "(a /*/ ) c", "", 1},
      {dbAbstract, "(a -- x)", "(a -- x)", "", 1},
      {dbAbstract, "(a (b)", "(a (b)", "", 1},
      {dbAbstract, "(a ')", "(a ')", "", 1},
      {dbAbstract, "", "", "", 0},
  };
  for (const ExprCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TTestParser p(c.Db);
    p.SetText(c.Text);
    std::string expr;
    p.ReadExpression(expr);
    EXPECT_EQ(expr, c.Expr);
    EXPECT_EQ(ScanAll(p), c.Rest);
    EXPECT_EQ(p.Msgs().size(), c.Errors);
  }
  TTestParser p;
  p.SetText("x\r\n  (a\r\n (b)");
  p.NextSymbol();
  std::string expr;
  p.ReadExpression(expr);
  EXPECT_EQ(
      p.Msgs(),
      (std::vector<TTestMsg>{{"Parenthesis beginning at line 2, column 3 is never closed.", 3, 2, mt_Err}}));
}

// ---- Grammar helpers and keywords ----

TEST(GrammarTest, ParsePrecision) {
  TTestParser p;
  // Values the parser would not give, so an output left unset shows up.
  int prec = -1, scale = -1;
  // ParsePrecision reads its first symbol itself, so no NextSymbol comes before it, and it leaves
  // the symbol behind the closing parenthesis current.
  p.SetText("(10, 2) x");
  p.ParsePrecision(prec, scale);
  EXPECT_EQ(prec, 10);
  EXPECT_EQ(scale, 2);
  EXPECT_EQ(p.Ident, "X");
  p.SetText("(7) x");
  p.ParsePrecision(prec, scale);
  EXPECT_EQ(prec, 7);
  EXPECT_EQ(scale, 0);
  // Without a parenthesis the result is 9 and 0, and nothing is consumed or reported, so the
  // caller can go on with x.
  p.SetText("x");
  p.ParsePrecision(prec, scale);
  EXPECT_EQ(prec, 9);
  EXPECT_EQ(scale, 0);
  EXPECT_EQ(p.Sy, kSyIdent);  // the symbol read stays current
  EXPECT_TRUE(p.Msgs().empty());
  p.SetText("(a)");
  p.ParsePrecision(prec, scale);
  EXPECT_EQ(p.Msgs().size(), 1u);
}

TEST(GrammarTest, TerminatorIsCaseSensitiveAndAnyLength) {
  TTestParser p(dbAbstract, true);
  // Once another terminator is set, the semicolon is read as plain symbol 13 and "^" gives the
  // terminator symbol 12.
  p.SetTerm("^");
  p.SetText("a; b^");
  EXPECT_EQ(ScanAll(p), "I:A 13 I:B 12");
  // Only the exact spelling ends a statement; "go" stays a name, shown in upper case like other
  // names.
  p.SetTerm("GO");
  p.SetText("a go GO");
  EXPECT_EQ(ScanAll(p), "I:A I:GO 12");
  EXPECT_EQ(p.TermStr(), "GO");
}

TEST(GrammarTest, GeneratedTerminatorAndComment) {
  TTestParser p;
  EXPECT_EQ(p.GenTerm(), ";");
  EXPECT_EQ(p.GenComment("x"), "/* x */");
}

TEST(ParseScriptTest, JoinsLinesAndCountsThem) {
  TTestParser p(dbAbstract, true);
  std::vector<std::string> texts, log;
  p.OnAddStatement = [&](TObject*, const std::string& text, TStatType, const std::string&, TDbObject,
                         TDbOperation, const std::string&, TObject*&) { texts.push_back(text); };
  p.OnLogNextLine = [&](TObject*, const std::string& line) { log.push_back(line); };
  p.SetScriptFileName("s.sql");
  // The third entry holds a lone line feed. LinesCount still counts three, the entries passed in,
  // while the statement text shows the feed as CR LF. A null model is enough for splitting the
  // script into statements.
  p.ParseScript({"select a", "from b;", "select\nc;"}, nullptr);
  EXPECT_EQ(p.LinesCount(), 3);
  EXPECT_EQ(texts, (std::vector<std::string>{"select a\r\nfrom b", "select\r\nc"}));
  EXPECT_EQ(log, (std::vector<std::string>{"Parse Script: s.sql"}));
}

TEST(AddStatementTextTest, LeavesTheStatementAloneWithoutHandler) {
  TTestParser p;
  TObject marker;
  // A non-null start value tells an untouched pointer from a cleared one: without a handler
  // AddStatementText leaves it alone, whereas AddStatement sets it to null.
  TObject* st = &marker;
  p.AddStatementText("x", TStatType::stStatement, "", TDbObject::dboUnknown, TDbOperation::odbUnknown, "",
                     st);
  EXPECT_EQ(st, &marker);
  p.AddStatement(TStatType::stStatement, "", TDbObject::dboUnknown, TDbOperation::odbUnknown, "", st);
  EXPECT_EQ(st, nullptr);
}

}  // namespace
}  // namespace qln

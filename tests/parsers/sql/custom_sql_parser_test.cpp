// What the SQL parser base adds to the scanner (the terminator before any
// other reading, "||", comments), its text helpers, and the select contexts'
// rewinding of the scanner.
#include "parsers/sql/custom_sql_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/objs.h"
#include "parsers/framework/test_parsers.h"

namespace qln {
namespace {

using enum TDatabaseType;
using test::ScanAll;

// Symbols is the whole scan as one string: names come upper-cased behind I:, numbers behind N:,
// other symbols as their numeric code. Under the term ^ the text a;^ gives 13 for the semicolon
// and 12 for the caret, while under the term ; the semicolon itself gives 12.
struct SqlScanCase {
  std::string_view Term;
  std::string_view Text;
  std::string_view Symbols;
};

TEST(CustomSQLParserTest, ScansTheTerminatorFirstAndConcatenation) {
  const SqlScanCase cases[] = {
      {";", "a;", "I:A 12"},
      {"^", "a;^", "I:A 13 12"},
      {"^", "x=1^^", "I:X 14 N:1 12 12"},
      // A terminator of several characters wins over the symbols it is made of.
      {"!!", "a!!b", "I:A 12 I:B"},
      {"GO", "a GO", "I:A 12"},
      {";", "a||b", "I:A 17 I:B"},
  };
  for (const SqlScanCase& c : cases) {
    SCOPED_TRACE(std::string(c.Term) + " | " + std::string(c.Text));
    TCustomSQLParser p(nullptr);
    p.SetTerm(c.Term);
    p.SetText(c.Text);
    EXPECT_EQ(ScanAll(p), c.Symbols);
  }
}

TEST(CustomSQLParserTest, SkipsCommentsAndLeavesThemOutOfTheStatementText) {
  TCustomSQLParser p(nullptr);
  std::vector<std::string> log;
  p.OnLogNextLine = [&](TObject*, const std::string& line) { log.push_back(line); };
  p.DebugLogOptions.Include(TDebugLogOption::dlComment);
  p.SetText("-- heading\r\nSELECT a || 'x' -- tail\r\n/* before the end */ ;\r\nb");
  p.NextSymbol();
  // The first NextSymbol has already passed the heading comment, so this position is that of
  // SELECT and the heading stays out of the copied text.
  const int begin = p.SyBegPos;
  p.SkipUntil({kSyTerm});
  // The copy ends after 'x', the last symbol before the terminator, and not at the terminator, so
  // both comments in between drop out.
  EXPECT_EQ(p.GetTextFrom(begin), "SELECT a || 'x'");
  EXPECT_EQ(p.Comment, " before the end ");
  // A "--" comment runs up to the LF, which leaves the CR of the line break in its logged text; a
  // block comment ends at its own closing mark.
  EXPECT_EQ(log, (std::vector<std::string>{"Comment:  heading\r", "Comment:  tail\r",
                                           "Comment:  before the end "}));
  p.NextSymbol();
  EXPECT_EQ(p.Ident, "B");
  EXPECT_FALSE(p.MsgManager().IsErr());
}

TEST(CustomSQLParserTest, ACommentNeverClosedIsAnErrorAtItsStart) {
  TCustomSQLParser p(nullptr);
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  p.SetText("a\r\n  /* never closed");
  // The open comment yields no symbol, so the scan ends after A. The error gives the place of the
  // opening mark: two spaces into the second line, hence column 3.
  EXPECT_EQ(ScanAll(p), "I:A");
  ASSERT_EQ(p.MsgManager().Count(), 1);
  EXPECT_EQ(p.MsgManager().Messages(0).Msg, "Comment beginning at line 2, column 3 is never closed.");
}

// SkipUntil looks at the current symbol before it moves. A caller that wants the next match must
// step over the present one with NextSymbol first.
TEST(CustomSQLParserTest, SkipUntilStopsOnTheFirstSymbolOfTheSetOrAtTheEnd) {
  TCustomSQLParser p(nullptr);
  p.SetText("a b, c; d");
  p.NextSymbol();
  p.SkipUntil({kSyComma, kSyTerm});
  EXPECT_EQ(p.Sy, kSyComma);
  p.SkipUntil({kSyComma, kSyTerm});  // already there: not consumed
  EXPECT_EQ(p.Sy, kSyComma);
  p.NextSymbol();
  p.SkipUntil({kSyTerm});
  EXPECT_EQ(p.Sy, kSyTerm);
  // Only d is left and no comma follows. The skip ends at the end of the text though kSyEOF is not
  // in the set, so a caller has to check Sy afterwards.
  p.SkipUntil({kSyComma});
  EXPECT_EQ(p.Sy, kSyEOF);
}

struct ExtractCase {
  std::vector<std::string> Terms;
  std::string_view Text;
  std::string_view Copied;
  char16_t Next;  // `ch` afterwards
};

// The term is not consumed: ch is left on its first character, or is 0 when the text ran out.
// Among several terms the earliest in the text wins, not the first in the list, so "a ;" followed
// by a "/" line stops at the semicolon.
TEST(CustomSQLParserTest, ExtractToTermCopiesUpToTheFirstTerm) {
  const ExtractCase cases[] = {
      {{"$$"}, "BEGIN SET x = 1; END$$ next", "BEGIN SET x = 1; END", u'$'},
      {{"END"}, "begin x; end; y", "begin x; ", u'e'},  // terms compare upper-cased
      // A line beginning "/*" opens a comment; the later "/" line ends the text.
      {{"\r\n/"}, "begin\r\n/* c */\r\nend;\r\n/\r\nnext", "begin\r\n/* c */\r\nend;", u'\r'},
      {{"\r\n/", ";"}, "a ;\r\n/", "a ", u';'},
      {{"$$"}, "no term here", "no term here", 0},  // the rest of the text
  };
  for (const ExtractCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TCustomSQLParser p(nullptr);
    p.SetText(c.Text);
    EXPECT_EQ(p.ExtractToTerm(c.Terms), c.Copied);
    EXPECT_EQ(p.ch, c.Next);
  }
}

// The default owner is added only when the last argument is true and no owner is given. A given
// owner is used as it is, and dialects without a default return the bare name.
TEST(CustomSQLParserTest, QualifiedNameTakesTheDialectsDefaultOwner) {
  struct Case {
    TDatabaseType Db;
    std::string_view Default;
  };
  const Case cases[] = {
      {dbMSSQL, "dbo.T"}, {dbSybaseASE, "dbo.T"}, {dbSybaseASA, "DBA.T"}, {dbPostgreSQL, "public.T"},
      {dbInterBase, "T"}, {dbOracle, "T"},        {dbMySQL, "T"},         {dbDB2, "T"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.Db));
    TCustomSQLParser p(nullptr);
    p.SetDatabaseType(c.Db);
    EXPECT_EQ(p.QualifiedName("T", "", true), c.Default);
    EXPECT_EQ(p.QualifiedName("T", "", false), "T");
    EXPECT_EQ(p.QualifiedName("T", "sales", true), "sales.T");
  }
}

TEST(CustomSQLParserTest, ReadSignedIntegerPutsTheSignBeforeTheDigits) {
  struct Case {
    std::string_view Text;
    std::string_view Result;
    int Value;
  };
  for (const Case& c : {Case{"-5", "-5", -5}, Case{"+7", "+7", 7}, Case{"12", "12", 12}}) {
    SCOPED_TRACE(c.Text);
    TCustomSQLParser p(nullptr);
    p.SetText(c.Text);
    p.NextSymbol();
    // Reading starts at the current symbol, hence the NextSymbol before it. The number is still
    // the current symbol afterwards, with IntVal carrying the sign, and the returned text keeps
    // even a plus.
    EXPECT_EQ(ReadSignedInteger(p), c.Result);
    EXPECT_EQ(p.IntVal, c.Value);
    EXPECT_EQ(p.Sy, kSyInteger);
    EXPECT_FALSE(p.MsgManager().IsErr());
  }
  TCustomSQLParser p(nullptr);
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  p.SetText("- x");
  p.NextSymbol();
  EXPECT_EQ(ReadSignedInteger(p), "");
  ASSERT_EQ(p.MsgManager().Count(), 1);
  EXPECT_EQ(p.MsgManager().Messages(0).Msg, "Missing: <Integer value> (<Ident>: X)");
}

// CR LF, a lone LF and a lone CR each count as one break and come out as CR LF. The empty line
// inside the text stays, while those at its two ends go.
TEST(CustomSQLParserTest, TrimTextLinesTrimsEveryLineAndTheWhole) {
  EXPECT_EQ(TrimTextLines(""), "");
  EXPECT_EQ(TrimTextLines("\r\n  create view V as  \t\r\n\r\nselect 1 \nfrom T\t\rwhere 1=1 \r\n\r\n"),
            "create view V as\r\n\r\nselect 1\r\nfrom T\r\nwhere 1=1");
}

// A pair is removed only while the pair just inside it also encloses the whole text, so one pair
// is left: (((0))) loses two. Unbalanced text comes back unchanged.
TEST(CustomSQLParserTest, StripDoubleParensRemovesOnlyParenthesesAroundTheWholeText) {
  struct Case {
    std::string_view In, Out;
  };
  const Case cases[] = {
      {"((0))", "(0)"},
      {"(((0)))", "(0)"},
      {"(getdate())", "(getdate())"},
      {"((a))+((b))", "((a))+((b))"},  // the ends belong to two expressions
      {"((a)+(b))", "((a)+(b))"},      // one pair around the whole, but not doubled
      {"(('a)('))", "('a)(')"},        // parentheses inside a literal do not count
      {"(('it''s'))", "('it''s')"},
      {"(([x)]))", "([x)])"},
      {"((0)", "((0)"},
      {"((", "(("},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.In);
    EXPECT_EQ(StripDoubleParens(c.In), c.Out);
  }
  // Deep nesting in a stored text costs one pass.
  const std::size_t depth = 200000;
  // Rescanning the text for each pair removed would read about 40 billion characters at this
  // depth.
  EXPECT_EQ(StripDoubleParens(std::string(depth, '(') + "0" + std::string(depth, ')')), "(0)");
}

TEST(CustomSQLParserTest, AScriptThatNamesNoDatabaseLeavesTheModelsConnection) {
  TObjs model;
  model.ConnectionOptions().DatabaseName = "/data/read-from.fdb";
  model.ConnectionOptions().UserName = "ANN";
  TCustomSQLParser p(nullptr);
  EXPECT_NE(p.TempVar, nullptr);
  p.NamedConnection().DatabaseName = "/data/app.fdb";  // what an earlier run named
  p.NamedConnection().UserName = "SYSDBA";
  // The script names no connection, so the values set above must not reach the model; if they did,
  // they would replace both of its own.
  p.ParseScript({"select 1 from RDB$DATABASE;"}, &model);
  EXPECT_EQ(model.ConnectionOptions().DatabaseName, "/data/read-from.fdb");
  EXPECT_EQ(model.ConnectionOptions().UserName, "ANN");
}

TEST(CustomSQLParserTest, ASecondPassReadsTheQueryAgainFromWhereItsContextWasPushed) {
  TCustomSQLParser p(nullptr);
  p.SetText("select a,\r\n 'x', 2\r\nfrom T where b = 1");
  p.NextSymbol();
  std::vector<std::string> first, second;
  {
    // The scope object pops its context when it is destroyed, so the size falls back to 1 and then
    // 0 as the blocks close.
    TCustomSQLParser::TSelectScope outer = p.PushSelectContext();
    EXPECT_EQ(p.SelectCtxSize(), 1);
    // Each turn records the current symbol and then advances. The seven are select, a, comma, 'x',
    // comma, 2 and from, which leaves the scanner on T.
    for (int i = 0; i < 7; ++i, p.NextSymbol()) first.push_back(test::FormatSymbol(p));
    {
      TCustomSQLParser::TSelectScope inner = p.PushSelectContext();
      EXPECT_EQ(p.SelectCtxSize(), 2);
      EXPECT_EQ(p.SelectCtx(1), &*inner);
    }
    EXPECT_EQ(p.SelectCtxSize(), 1);
    const int line = p.Line;
    ASSERT_TRUE(p.BeginSecondPass(*outer));
    EXPECT_TRUE(outer->SecondPass);
    for (int i = 0; i < 7; ++i, p.NextSymbol()) second.push_back(test::FormatSymbol(p));
    // The line counter has to go back with the position; otherwise the two line breaks of the
    // query would be counted twice.
    EXPECT_EQ(p.Line, line);
  }
  EXPECT_EQ(p.SelectCtxSize(), 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(second.front(), "I:SELECT");
  EXPECT_EQ(second.back(), "I:FROM");

  // After an error the query is not read again.
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  TCustomSQLParser::TSelectScope scope = p.PushSelectContext();
  p.ErrMsg("broken");
  // A refused second pass returns false and leaves the flag unset, so the caller must test the
  // result before reading on.
  EXPECT_FALSE(p.BeginSecondPass(*scope));
  EXPECT_FALSE(scope->SecondPass);
}

}  // namespace
}  // namespace qln

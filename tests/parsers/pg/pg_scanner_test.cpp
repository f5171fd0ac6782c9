// The PostgreSQL scanner: strings in dollar quotes and with escapes, $1 as a
// parameter, names folded or kept, nested comments and the operators.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "parsers/framework/test_parsers.h"
#include "parsers/pg/pg_parse.h"
#include "parsers/pg/pg_symbols.h"

namespace qln {
namespace {

using test::ScanAll;

struct PgScanCase {
  std::string_view Text;
  std::string_view Symbols;
};

std::string Scan(std::string_view text, int* errors = nullptr) {
  TPGSQLParser p(nullptr);
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  p.SetText(text);
  std::string out = ScanAll(p);
  if (errors != nullptr) *errors = p.MsgManager().ErrCount();
  return out;
}

TEST(PGScannerTest, ReadsStringsOfEveryForm) {
  const PgScanCase cases[] = {
      {"$$abc$$", "S:abc"},
      {"$fn$abc$fn$", "S:abc"},
      {"$$$$", "S:"},
      // A pair of dollars inside a tagged string is text.
      {"$fn$a $$ b$fn$ x", "S:a $$ b I:x"},
      {"$fn$it's; done$fn$;", "S:it's; done 12"},
      {"E'a''b'", "S:a'b"},
      {"e'line\\nnext\\ttab'", "S:line\nnext\ttab"},
      // The backslash escapes the quote: the string does not end there.
      {"E'it\\'s' x", "S:it's I:x"},
      {"E'\\x41\\101\\u00e9\\\\'", "S:AA\xC3\xA9\\"},
      // Without E a backslash is an ordinary character.
      {"'a\\' x", "S:a\\ I:x"},
  };
  for (const PgScanCase& c : cases) {
    SCOPED_TRACE(c.Text);
    int errors = 0;
    EXPECT_EQ(Scan(c.Text, &errors), c.Symbols);
    EXPECT_EQ(errors, 0);
  }
}

TEST(PGScannerTest, ADollarBeforeADigitIsAParameter) {
  EXPECT_EQ(Scan("$1 + $22"), "I:$1 9 I:$22");
  // Were $1 a tag, the text up to the next $1 would be one string.
  EXPECT_EQ(Scan("select $1, $2 from t where a = $1"),
            "K106:select I:$1 7 I:$2 K68:from I:t K122:where I:a 14 I:$1");
}

TEST(PGScannerTest, FoldsUnquotedNamesAndKeepsQuotedOnes) {
  const PgScanCase cases[] = {
      {"Name name NAME", "I:name I:name I:name"},
      {"\"Name\" \"a\"\"b\"", "I:Name I:a\"b"},
      // A keyword is found in any letter case and keeps its text.
      {"Select TABLE", "K106:Select K111:TABLE"},
      {"caf\xC3\xA9_T\xC3\x89", "I:caf\xC3\xA9_t\xC3\x89"},
  };
  for (const PgScanCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Scan(c.Text), c.Symbols);
  }
  TPGSQLParser p(nullptr);
  p.SetText("\"Select\"");
  p.NextSymbol();
  EXPECT_EQ(p.Sy, kSyIdent);  // a quoted keyword is a name
  EXPECT_TRUE(p.SyQuoted);
}

TEST(PGScannerTest, ReadsOperatorsAndNestedComments) {
  const PgScanCase cases[] = {
      // The scanner's operators are the symbols after the keywords (K = from 30 on).
      {"a::text", "I:a K125: I:text"},
      {"x := 1..5", "I:x K123: N:1 K124: N:5"},
      {"a ~ b !~ c # d ^ e ? f | g ` h",
       "I:a K126: I:b K126: K126: I:c K126: I:d K126: I:e K126: I:f K126: I:g K126: I:h"},
      {"a || b != c % d", "I:a 17 I:b 22 I:c 28 I:d"},
      {"a /* one /* two */ still one */ b", "I:a I:b"},
      {"a /* one\r\n/* t\x1Awo */ * / still one */ b", "I:a I:b"},
      {"a -- to the end\r\nb", "I:a I:b"},
  };
  for (const PgScanCase& c : cases) {
    SCOPED_TRACE(c.Text);
    int errors = 0;
    EXPECT_EQ(Scan(c.Text, &errors), c.Symbols);
    EXPECT_EQ(errors, 0);
  }
}

TEST(PGScannerTest, TextNeverClosedIsAnErrorAtItsStart) {
  struct Case {
    std::string_view Text;
    std::string_view Message;
  };
  const Case cases[] = {
      {"a $fn$ body without end", "String beginning at line 1, column 3 is never closed."},
      {"a\r\n  E'never", "String beginning at line 2, column 4 is never closed."},
      {"a /* outer /* inner */ still open", "Comment beginning at line 1, column 3 is never closed."},
      {"a $ b", "Invalid char in source text: \"$\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TPGSQLParser p(nullptr);
    p.OnErrorMessage = [](TObject*, const std::string&) {};
    p.SetText(c.Text);
    ScanAll(p);
    ASSERT_EQ(p.MsgManager().Count(), 1u);
    EXPECT_EQ(p.MsgManager().Messages(0).Msg, c.Message);
  }
}

// With standard_conforming_strings off, the server reads '...' with escapes too.
TEST(PGScannerTest, StandardConformingStringsOffMakesBackslashesEscapes) {
  test::TPGParse p(
      "SET standard_conforming_strings = off;\n"
      "COMMENT ON SCHEMA public IS 'it\\'s; fine';\n"
      "SET standard_conforming_strings = on;\n"
      "COMMENT ON SCHEMA public IS 'back\\';\n");
  EXPECT_TRUE(p.ErrorTexts().empty()) << p.ErrorTexts().front();
  ASSERT_EQ(p.Statements.size(), 4u);
  EXPECT_EQ(p.Model.GetSchema("public")->Description, "back\\");
  EXPECT_EQ(p.Statements[1].Text, "COMMENT ON SCHEMA public IS 'it\\'s; fine'");
}

// Names, keywords, numbers, parentheses and commas are read by the parser's own
// NextSymbol, without the framework's layers of rules, which the symbol log
// has every symbol go through: each symbol must leave the same behind.
TEST(PGScannerTest, PlainSymbolsLeaveWhatTheLayersLeave) {
  const std::string_view texts[] = {
      "CREATE TABLE public.t (id integer NOT NULL, \"Name\" text DEFAULT E'x\\'y', b int[])",
      "  \r\n\tselect a,b from t;\r\nselect(1)",
      "x--comment\ny/* c */z",
      // An E or e before a quote begins a string; before anything else a name.
      "e'esc' E'x' ee'a' e",
      "caf\xC3\xA9 na\xC3\xAFve _under $1 a$b",
      "a\x1A b, end",
      "t.c::int || 'x' ;",
      "1 12 1.5 1e3 1E+2 3.14e-2x 2..5 .5 007 9999999999 numeric(12,2)",
  };
  const auto extra = [](const TPGSQLParser& q) {
    return std::to_string(q.SyLine) + ":" + std::to_string(q.SyCol) + (q.SyQuoted ? " quoted" : "");
  };
  // Each way on a parser of its own: a symbol's texts outlive the text read.
  const auto both_ways = [&](std::string_view text, std::string_view term) {
    TPGSQLParser layered(nullptr), own(nullptr);
    for (TPGSQLParser* p : {&layered, &own}) {
      p->OnErrorMessage = [](TObject*, const std::string&) {};
      p->SetTerm(term);
    }
    EXPECT_EQ(test::SymbolStates(own, text, false, extra), test::SymbolStates(layered, text, true, extra));
  };
  for (std::string_view text : texts) {
    SCOPED_TRACE(text);
    both_ways(text, ";");
  }
  // A terminator that begins as a name or a parenthesis does is read as the terminator.
  for (std::string_view term : {"go", "("}) {
    SCOPED_TRACE(term);
    both_ways("go gone ( (go", term);
  }
}

}  // namespace
}  // namespace qln

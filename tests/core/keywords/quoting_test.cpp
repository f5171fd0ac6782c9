/*
 * Checks how identifiers are written into SQL for each database: which names go out bare, which
 * need quotes, and which quote characters they get. The parameterised suites send rows of name and
 * expected text through DialectQuoteIdent, which picks the rule by database, release and SQL
 * dialect. The plain tests below call the single rules directly and compare the word lookups
 * behind them, IBFindResWord and IBNeedQuote, with tables of releases. Expected results are
 * written out by hand, so a change in a keyword table or a character set shows up as a failing
 * row.
 */
#include "core/keywords/quoting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core/keywords/pg_keywords.h"
#include "rtl/text.h"

namespace qln {
namespace {

using enum TIBSQLServerVersionType;
using enum TDatabaseType;

// The releases that the reservation test walks through. all_but builds its complement from this
// same list, so a release left out here is neither expected nor checked, and no test fails to
// point that out. A new release has to be added here before its reserved words are covered.
constexpr TIBSQLServerVersionType kAllVersions[] = {
    st_InterBase_4x, st_InterBase_5x, st_InterBase_6x, st_FireBird_1x, st_Yaffil_1x,   st_FireBird_15,
    st_InterBase_7x, st_Firebird_20,  st_Firebird_21,  st_Firebird_25, st_Firebird_30, st_InterBase_75};

// One row of the quoting suites: the name In, written for the given database, release and SQL
// dialect, must come out exactly as Out. A name that needs no quotes has the same text in both.
struct QuoteCase {
  TDatabaseType Db;
  TIBSQLServerVersionType Version;
  TIBSQLDialectType SqlDialect;
  // Both are views onto string literals, which live as long as the program, so the copies of the
  // row that GoogleTest keeps stay valid. A row built from a temporary std::string would dangle by
  // the time the test runs.
  std::string_view In, Out;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QuoteCase. It makes a failing row readable in the report. The cast to int prints the dialect as
// a number even if its type is a character-sized integer.
void PrintTo(const QuoteCase& c, std::ostream* os) {
  *os << ToString(c.Db) << " " << ToString(c.Version) << " dialect " << int(c.SqlDialect) << " [" << c.In
      << "] -> [" << c.Out << "]";
}

// Holds no state; it exists so that the three instantiations below can feed their rows to one test
// body.
class DialectQuoteIdentTest : public ::testing::TestWithParam<QuoteCase> {};

// The comparison is on the whole text, so it catches a missing quote, an unneeded one, the wrong
// quote character and a change of letter case alike.
TEST_P(DialectQuoteIdentTest, WritesTheNameAsTheDialectNeedsIt) {
  const auto& c = GetParam();
  EXPECT_EQ(DialectQuoteIdent(c.In, c.Db, c.Version, c.SqlDialect), c.Out);
}

// In dialect 3 a name is quoted for one of three reasons: its characters, a reserved word of the
// release, or the release's separate quote list. "Customer" fails on its lower-case letters, and
// "1ST" and "_X" on their first character, while "CUST$NO_1" passes. The same word can differ by
// release: ROLE is reserved in InterBase 7 and comes out quoted, but is free in Firebird 2.0 and
// stays bare. In dialects 1 and 2 even "Order Date" goes out untouched, and an empty name gives
// empty text.
INSTANTIATE_TEST_SUITE_P(InterBase, DialectQuoteIdentTest,
                         ::testing::Values(
                             // SQL dialects 1 and 2 have no quoted names at all.
                             QuoteCase{dbInterBase, st_Firebird_25, 1, "Customer", "Customer"},
                             QuoteCase{dbInterBase, st_Firebird_25, 1, "ORDER", "ORDER"},
                             QuoteCase{dbInterBase, st_Firebird_25, 2, "Order Date", "Order Date"},
                             QuoteCase{dbInterBase, st_Firebird_25, 3, "Customer", "\"Customer\""},
                             QuoteCase{dbInterBase, st_Firebird_25, 3, "CUSTOMER", "CUSTOMER"},
                             QuoteCase{dbInterBase, st_Firebird_25, 3, "ORDER", "\"ORDER\""},
                             QuoteCase{dbInterBase, st_Firebird_25, 3, "CUST$NO_1", "CUST$NO_1"},
                             QuoteCase{dbInterBase, st_Firebird_25, 3, "1ST", "\"1ST\""},
                             QuoteCase{dbInterBase, st_Firebird_25, 3, "_X", "\"_X\""},
                             QuoteCase{dbInterBase, st_Firebird_25, 3, "", ""},
                             QuoteCase{dbInterBase, st_Firebird_25, 3, "A\"B", "\"A\"\"B\""},
                             // Release by release.
                             QuoteCase{dbInterBase, st_InterBase_6x, 3, "TIMESTAMP", "\"TIMESTAMP\""},
                             QuoteCase{dbInterBase, st_InterBase_5x, 3, "TIMESTAMP", "TIMESTAMP"},
                             QuoteCase{dbInterBase, st_InterBase_7x, 3, "ROLE", "\"ROLE\""},
                             QuoteCase{dbInterBase, st_Firebird_20, 3, "ROLE", "ROLE"},
                             QuoteCase{dbInterBase, st_InterBase_6x, 3, "WEEKDAY", "\"WEEKDAY\""},
                             QuoteCase{dbInterBase, st_InterBase_7x, 3, "WEEKDAY", "\"WEEKDAY\""},
                             QuoteCase{dbInterBase, st_FireBird_1x, 3, "WEEKDAY", "\"WEEKDAY\""},
                             QuoteCase{dbInterBase, st_FireBird_15, 3, "WEEKDAY", "\"WEEKDAY\""},
                             QuoteCase{dbInterBase, st_InterBase_5x, 3, "WEEKDAY", "WEEKDAY"},
                             QuoteCase{dbInterBase, st_Firebird_20, 3, "WEEKDAY", "WEEKDAY"},
                             QuoteCase{dbInterBase, st_Firebird_30, 3, "DESCRIBE", "\"DESCRIBE\""},
                             QuoteCase{dbInterBase, st_InterBase_75, 3, "DESCRIBE", "\"DESCRIBE\""},
                             QuoteCase{dbInterBase, st_Firebird_25, 3, "DESCRIBE", "DESCRIBE"},
                             QuoteCase{dbInterBase, st_InterBase_7x, 3, "DESCRIBE", "DESCRIBE"},
                             QuoteCase{dbInterBase, st_FireBird_1x, 3, "DESCRIPTOR",
                                       "\"DESCRIPTOR\""},  // quote list, not keyword
                             QuoteCase{dbInterBase, st_InterBase_5x, 3, "RESTRICT", "\"RESTRICT\""},
                             QuoteCase{dbInterBase, st_InterBase_4x, 3, "RESTRICT", "RESTRICT"},
                             QuoteCase{dbInterBase, st_InterBase_4x, 3, "LONG", "\"LONG\""},
                             // Firebird 3 reserves words its predecessors did not (DAY was
                             // quoted for 2.5 but went out bare for 3.0) and frees others.
                             QuoteCase{dbInterBase, st_Firebird_30, 3, "LONG", "\"LONG\""},
                             QuoteCase{dbInterBase, st_Firebird_30, 3, "DAY", "\"DAY\""},
                             QuoteCase{dbInterBase, st_Firebird_30, 3, "START", "\"START\""},
                             QuoteCase{dbInterBase, st_Firebird_30, 3, "OFFSET", "\"OFFSET\""},
                             QuoteCase{dbInterBase, st_Firebird_30, 3, "RDB$RECORD_VERSION",
                                       "\"RDB$RECORD_VERSION\""},
                             QuoteCase{dbInterBase, st_Firebird_25, 3, "START", "START"},
                             QuoteCase{dbInterBase, st_Firebird_30, 3, "WEEKDAY", "WEEKDAY"},
                             QuoteCase{dbInterBase, st_Firebird_30, 3, "READ", "READ"},
                             // Yaffil: only its reserved words and the character rules.
                             QuoteCase{dbInterBase, st_Yaffil_1x, 3, "LONG", "LONG"},
                             QuoteCase{dbInterBase, st_Yaffil_1x, 3, "WEEKDAY", "WEEKDAY"},
                             QuoteCase{dbInterBase, st_Yaffil_1x, 3, "CASE", "\"CASE\""},
                             QuoteCase{dbInterBase, st_Yaffil_1x, 3, "COLUMN", "COLUMN"},
                             QuoteCase{dbInterBase, st_Yaffil_1x, 3, "Customer", "\"Customer\""}));

// The rows share one release and SQL dialect, so differences come from the database and the name
// alone. SQL Server leaves "<new name>" bare despite its blank and doubles only the closing
// bracket: a]b becomes [a]]b]. MySQL accepts a leading digit, as in 1ST$_, but quotes 123, which
// is digits alone. Sybase ASA writes a quoted keyword in upper case, select becoming "SELECT", yet
// keeps the case of "Order Date". Paradox and dBASE quote keywords only, so a blank does not
// matter there.
INSTANTIATE_TEST_SUITE_P(
    OtherDialects, DialectQuoteIdentTest,
    ::testing::Values(
        QuoteCase{dbMSSQL, st_Firebird_25, 3, "Order Date", "[Order Date]"},
        QuoteCase{dbMSSQL, st_Firebird_25, 3, "Customer", "Customer"},
        QuoteCase{dbMSSQL, st_Firebird_25, 3, "1abc", "[1abc]"},
        QuoteCase{dbMSSQL, st_Firebird_25, 3, "select", "[select]"},
        QuoteCase{dbMSSQL, st_Firebird_25, 3, "DUMMY", "[DUMMY]"},
        QuoteCase{dbMSSQL, st_Firebird_25, 3, "a@b#1", "a@b#1"},
        QuoteCase{dbMSSQL, st_Firebird_25, 3, "@a", "[@a]"},
        QuoteCase{dbMSSQL, st_Firebird_25, 3, "<new name>", "<new name>"},
        QuoteCase{dbMSSQL, st_Firebird_25, 3, "Caf\u00e9", "Caf\u00e9"},
        QuoteCase{dbMSSQL, st_Firebird_25, 3, "\u0418\u043c\u044f", "[\u0418\u043c\u044f]"},
        QuoteCase{dbMSSQL, st_Firebird_25, 3, "a]b", "[a]]b]"},
        QuoteCase{dbMSSQL, st_Firebird_25, 3, "a[b c", "[a[b c]"},
        QuoteCase{dbMSSQL, st_Firebird_25, 3, "", ""},
        QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "customer", "customer"},
        QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "Customer", "\"Customer\""},
        QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "user", "\"user\""},
        QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "_a$1", "_a$1"},
        QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "1a", "\"1a\""},
        QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "$a", "\"$a\""},
        QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "user1", "user1"},
        QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "t_000$", "t_000$"},
        QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "a-b", "\"a-b\""},
        QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "ab\u00e9", "\"ab\u00e9\""},
        QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "gr\u00f6\u00dfe", "\"gr\u00f6\u00dfe\""},
        QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "a\"b", "\"a\"\"b\""},
        QuoteCase{dbMySQL, st_Firebird_25, 3, "ORDER", "`ORDER`"},
        QuoteCase{dbMySQL, st_Firebird_25, 3, "Customer", "`Customer`"},
        QuoteCase{dbMySQL, st_Firebird_25, 3, "CUSTOMER", "CUSTOMER"},
        QuoteCase{dbMySQL, st_Firebird_25, 3, "BIT", "BIT"},  // a type word the server does not reserve
        QuoteCase{dbMySQL, st_Firebird_25, 3, "ORDER DATE", "`ORDER DATE`"},
        QuoteCase{dbMySQL, st_Firebird_25, 3, "ORDER-NO", "`ORDER-NO`"},
        QuoteCase{dbMySQL, st_Firebird_25, 3, "123", "`123`"},
        QuoteCase{dbMySQL, st_Firebird_25, 3, "1ST$_", "1ST$_"},
        QuoteCase{dbMySQL, st_Firebird_25, 3, "a`b", "`a``b`"}, QuoteCase{dbMySQL, st_Firebird_25, 3, "", ""},
        QuoteCase{dbSybaseASA, st_Firebird_25, 3, "select", "\"SELECT\""},
        QuoteCase{dbSybaseASA, st_Firebird_25, 3, "backup", "\"BACKUP\""},
        QuoteCase{dbSybaseASA, st_Firebird_25, 3, "Order Date", "\"Order Date\""},
        QuoteCase{dbSybaseASA, st_Firebird_25, 3, "name2", "name2"},
        QuoteCase{dbSybaseASA, st_Firebird_25, 3, "#tmp@1", "#tmp@1"},
        QuoteCase{dbSybaseASA, st_Firebird_25, 3, "a\"b", "\"a\"\"b\""},
        QuoteCase{dbSybaseASA, st_Firebird_25, 3, "Caf\u00e9", "\"Caf\u00e9\""},
        QuoteCase{dbSybaseASA, st_Firebird_25, 3, "", ""},
        QuoteCase{dbOracle, st_Firebird_25, 3, "CUSTOMER", "CUSTOMER"},
        QuoteCase{dbOracle, st_Firebird_25, 3, "Customer", "\"Customer\""},
        QuoteCase{dbOracle, st_Firebird_25, 3, "NUMBER", "\"NUMBER\""},
        QuoteCase{dbOracle, st_Firebird_25, 3, "A#1$_", "A#1$_"},
        QuoteCase{dbOracle, st_Firebird_25, 3, "A@B", "\"A@B\""},
        QuoteCase{dbOracle, st_Firebird_25, 3, "CAF\u00c9", "\"CAF\u00c9\""},
        QuoteCase{dbOracle, st_Firebird_25, 3, "", ""}, QuoteCase{dbDB2, st_Firebird_25, 3, "A@B", "A@B"},
        QuoteCase{dbDB2, st_Firebird_25, 3, "@A", "\"@A\""},
        QuoteCase{dbDB2, st_Firebird_25, 3, "USER", "\"USER\""},
        QuoteCase{dbDB2, st_Firebird_25, 3, "Customer", "\"Customer\""},
        QuoteCase{dbParadox, st_Firebird_25, 3, "Order Date", "Order Date"},
        QuoteCase{dbParadox, st_Firebird_25, 3, "select", "\"select\""},
        QuoteCase{dbDBASE, st_Firebird_25, 3, "IActive", "\"IActive\""},
        QuoteCase{dbDBASE, st_Firebird_25, 3, "ACTIVE", "ACTIVE"},
        // These writers leave every name as it stands.
        QuoteCase{dbSybaseASE, st_Firebird_25, 3, "Order Date", "Order Date"},
        QuoteCase{dbMSAccess, st_Firebird_25, 3, "Order Date", "Order Date"},
        QuoteCase{dbCustomOLEDB, st_Firebird_25, 3, "select", "select"},
        QuoteCase{dbAbstract, st_Firebird_25, 3, "Customer", "Customer"}));

// The bytes next to each character set of the name rules ("@" and "[" around the
// upper-case letters, "`" and "{" around the lower-case ones, "/" and ":" around
// the digits, DEL and bytes beyond ASCII), and keywords in mixed case.
INSTANTIATE_TEST_SUITE_P(
    CharacterSetEdges, DialectQuoteIdentTest,
    ::testing::Values(QuoteCase{dbInterBase, st_Firebird_25, 3, "AZ09$_", "AZ09$_"},
                      QuoteCase{dbInterBase, st_Firebird_25, 3, "A@", "\"A@\""},
                      QuoteCase{dbInterBase, st_Firebird_25, 3, "A[", "\"A[\""},
                      QuoteCase{dbInterBase, st_Firebird_25, 3, "A`", "\"A`\""},
                      QuoteCase{dbInterBase, st_Firebird_25, 3, "A{", "\"A{\""},
                      QuoteCase{dbInterBase, st_Firebird_25, 3, "A/", "\"A/\""},
                      QuoteCase{dbInterBase, st_Firebird_25, 3, "A:", "\"A:\""},
                      QuoteCase{dbInterBase, st_Firebird_25, 3, "A#", "\"A#\""},
                      QuoteCase{dbInterBase, st_Firebird_25, 3, "A\x7f", "\"A\x7f\""},
                      QuoteCase{dbInterBase, st_Firebird_25, 3, "A\u00c9", "\"A\u00c9\""},
                      QuoteCase{dbInterBase, st_Firebird_25, 3, "$A", "\"$A\""},
                      QuoteCase{dbInterBase, st_Firebird_25, 3, "Select", "\"Select\""},
                      QuoteCase{dbInterBase, st_Firebird_25, 3, "rdb$db_key", "\"rdb$db_key\""},
                      QuoteCase{dbInterBase, st_Firebird_25, 3, "RDB$DB_KEY", "\"RDB$DB_KEY\""},
                      QuoteCase{dbInterBase, st_Firebird_25, 3, "RDB$DB_KEY1", "RDB$DB_KEY1"},
                      QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "az09$_", "az09$_"},
                      QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "_", "_"},
                      QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "a@", "\"a@\""},
                      QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "a[", "\"a[\""},
                      QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "a`", "\"a`\""},
                      QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "a{", "\"a{\""},
                      QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "a/", "\"a/\""},
                      QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "a:", "\"a:\""},
                      QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "aZ", "\"aZ\""},
                      QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "a\x7f", "\"a\x7f\""},
                      QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "SELECT", "\"SELECT\""},
                      QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "sElEcT", "\"sElEcT\""},
                      QuoteCase{dbPostgreSQL, st_Firebird_25, 3, "select_", "select_"},
                      QuoteCase{dbOracle, st_Firebird_25, 3, "A#$_9", "A#$_9"},
                      QuoteCase{dbOracle, st_Firebird_25, 3, "A[", "\"A[\""},
                      QuoteCase{dbOracle, st_Firebird_25, 3, "#A", "\"#A\""},
                      QuoteCase{dbOracle, st_Firebird_25, 3, "Number", "\"Number\""},
                      QuoteCase{dbDB2, st_Firebird_25, 3, "A#$_9@", "A#$_9@"},
                      QuoteCase{dbDB2, st_Firebird_25, 3, "A`", "\"A`\""},
                      QuoteCase{dbSybaseASA, st_Firebird_25, 3, "@a#$_9", "@a#$_9"},
                      QuoteCase{dbSybaseASA, st_Firebird_25, 3, "9a", "\"9a\""},
                      QuoteCase{dbSybaseASA, st_Firebird_25, 3, "a{", "\"a{\""},
                      QuoteCase{dbSybaseASA, st_Firebird_25, 3, "a`", "\"a`\""},
                      QuoteCase{dbSybaseASA, st_Firebird_25, 3, "SeLeCt", "\"SELECT\""},
                      QuoteCase{dbMSSQL, st_Firebird_25, 3, "_a#$@9Z", "_a#$@9Z"},
                      QuoteCase{dbMSSQL, st_Firebird_25, 3, "a`", "[a`]"},
                      QuoteCase{dbMSSQL, st_Firebird_25, 3, "a{", "[a{]"},
                      QuoteCase{dbMSSQL, st_Firebird_25, 3, "9a", "[9a]"},
                      QuoteCase{dbMSSQL, st_Firebird_25, 3, "SeLeCt", "[SeLeCt]"},
                      QuoteCase{dbMSSQL, st_Firebird_25, 3, "\u00c0\u00ff", "\u00c0\u00ff"},
                      QuoteCase{dbMSSQL, st_Firebird_25, 3, "a\u00bf", "[a\u00bf]"},
                      QuoteCase{dbMSSQL, st_Firebird_25, 3, "a\u0100", "[a\u0100]"},
                      QuoteCase{dbMSSQL, st_Firebird_25, 3, "\u00e9select", "\u00e9select"},
                      QuoteCase{dbMSSQL, st_Firebird_25, 3, "a\xff", "[a\xff]"}));

// The ASE rule is reached through the ASE parser, not the dispatcher.
TEST(ASEQuoteIdent, BracketsLikeSqlServerButRefusesAccentedLetters) {
  // A blank is enough to need brackets here, whereas the dispatcher rows for dbSybaseASE return
  // the same name unchanged.
  EXPECT_EQ(ASEQuoteIdent("Order Date"), "[Order Date]");
  // The keyword is matched without regard to case, but the name keeps its own letters inside the
  // brackets.
  EXPECT_EQ(ASEQuoteIdent("dummy"), "[dummy]");
  EXPECT_EQ(ASEQuoteIdent("Caf\u00e9"), "[Caf\u00e9]");
  // The same name goes through both rules: ASE brackets it, and SQL Server on the next line
  // accepts its accented letters as they are. If the two rules were merged, one of these lines
  // would fail.
  EXPECT_EQ(ASEQuoteIdent("\u00e9t\u00e9"), "[\u00e9t\u00e9]");
  EXPECT_EQ(MSSQLQuoteIdent("\u00e9t\u00e9"), "\u00e9t\u00e9");
  // A name enclosed in angle brackets is left alone, although its blank would otherwise call for
  // square brackets.
  EXPECT_EQ(ASEQuoteIdent("<x y>"), "<x y>");
  EXPECT_EQ(ASEQuoteIdent("a]b"), "[a]]b]");
  // Neither a plain mixed-case name nor an empty one asks for quotes, so letter case by itself is
  // no reason to quote in this rule.
  EXPECT_FALSE(ASENeedQuote("Customer"));
  EXPECT_FALSE(ASENeedQuote(""));
}

// The PostgreSQL rule looks a name up only when it holds letters and "_"
// alone: no keyword a plain name could spell may hold a digit or "$".
TEST(PGNeedQuote, QuotesEveryKeywordAPlainNameCouldSpell) {
  // Walks the real keyword table instead of a sample, so a keyword added later is covered without
  // touching the test.
  for (const TResWordSymb& word : PGResWords) {
    // The lower-casing matters: the PostgreSQL rule quotes a name for an upper-case letter alone,
    // so an upper-case word would pass here without the keyword lookup ever being exercised.
    const std::string name = AsciiLower(word.Ident);
    // Rows such as ":=" and "::" are dropped, since their characters force quotes anyway and they
    // prove nothing about the lookup. Digits and "$" are let through on purpose: if a keyword
    // containing one were added to the table, the rule would skip its lookup and this test would
    // fail, showing that the shortcut no longer holds.
    const bool plain_chars = std::ranges::all_of(name, [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '_';
    });
    if (plain_chars) {
      EXPECT_TRUE(PGNeedQuote(name)) << name;
    }
  }
}

// Checks the three quote writers by themselves, then several dialect rules that rely on doubling.
// A quote character inside the name must be doubled, or it would end the quoted name early.
TEST(QuoteCharacters, AreDoubledInsideTheName) {
  // The name a"b" has four characters; doubling its two quotes makes six, and the enclosing pair
  // makes eight.
  EXPECT_EQ(DoubleQuoted("a\"b\""), "\"a\"\"b\"\"\"");
  // Only the closing bracket is doubled, because an opening one cannot end the name. Here two of
  // the five characters double, giving seven, and the outer brackets bring it to nine.
  EXPECT_EQ(BracketQuoted("]a[b]"), "[]]a[b]]]");
  // Two back quotes become four, plus one at either end, which makes six.
  EXPECT_EQ(BackQuoted("``"), "``````");
  // The writer itself makes no exception for an empty name and returns a bare pair of quotes. The
  // rows with an empty name above expect empty text, so the rule that calls the writer has to deal
  // with that case first.
  EXPECT_EQ(DoubleQuoted(""), "\"\"");
  // This rule takes a release but no SQL dialect, so the bypass for dialects 1 and 2 is not part
  // of what is tested here.
  EXPECT_EQ(IBQuoteIdent("A\"B", st_InterBase_6x), "\"A\"\"B\"");
  EXPECT_EQ(OracleQuoteIdent("A\"B"), "\"A\"\"B\"");
  EXPECT_EQ(DB2QuoteIdent("A\"B"), "\"A\"\"B\"");
  EXPECT_EQ(LocalSQLQuoteIdent("SELECT"), "\"SELECT\"");
}

// The words whose reservation depends on the release, as the servers document
// them: the releases among the ten older ones that reserve each word. Firebird 3.0
// and InterBase 7.5 reserve every one.
struct ReservationCase {
  // Words with the same set of releases share a row. Each word is still looked up on its own in
  // the loops below.
  std::vector<std::string_view> Words;
  // Leaves out Firebird 3.0 and InterBase 7.5 where a row lists releases by hand, because the test
  // adds both itself. An empty list therefore means reserved in those two alone.
  std::vector<TIBSQLServerVersionType> ReservedIn;
};

// Checks both directions: a word must be found in the releases listed for it and must be an
// ordinary identifier in the others. A word reserved too widely fails just as one reserved too
// narrowly does.
TEST(IBFindResWord, ReservesEachWordInItsReleasesOnly) {
  const std::vector<TIBSQLServerVersionType> fb2x = {st_Firebird_20, st_Firebird_21, st_Firebird_25};
  // Takes the list by value, so the three Firebird 2 releases are appended to a private copy that
  // is then returned. BIGINT, for example, gets Firebird 1.5 plus 2.0, 2.1 and 2.5.
  auto with_fb2x = [&](std::vector<TIBSQLServerVersionType> v) {
    v.insert(v.end(), fb2x.begin(), fb2x.end());
    return v;
  };
  // Returns the releases of kAllVersions that are not in the argument. all_but({}) is thus the
  // full list, and all_but(fb2x) leaves nine of the twelve.
  auto all_but = [](std::vector<TIBSQLServerVersionType> out) {
    std::vector<TIBSQLServerVersionType> v;
    for (auto ver : kAllVersions)
      if (std::find(out.begin(), out.end(), ver) == out.end()) v.push_back(ver);
    return v;
  };
  // DESCRIBE and DESCRIPTOR carry an empty list, so they count as reserved only in the two newest
  // releases. The quoting row that expects DESCRIPTOR quoted for Firebird 1 does not contradict
  // this: that word comes from the quote list, which is separate from reservation.
  const ReservationCase cases[] = {
      {{"SELECT", "ADD", "INTEGER", "INT", "RDB$DB_KEY", "_<charset>"}, all_but({})},
      {{"COLUMN", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "EXTRACT", "TYPE"},
       with_fb2x({st_InterBase_6x, st_InterBase_7x, st_FireBird_1x, st_FireBird_15})},
      {{"TIME", "TIMESTAMP", "YEAR", "YEARDAY"}, all_but({st_InterBase_4x, st_InterBase_5x})},
      {{"ADMIN"}, all_but({st_InterBase_4x})},
      {{"ACTION", "CASCADE", "FREE_IT", "ROLE"},
       {st_InterBase_5x, st_InterBase_6x, st_InterBase_7x, st_FireBird_1x, st_FireBird_15, st_Yaffil_1x}},
      {{"CACHE", "CHECK_POINT_LENGTH"}, all_but(fb2x)},
      {{"BOOLEAN", "GLOBAL", "PERCENT", "TEMPORARY", "TIES"}, {st_InterBase_7x}},
      {{"CLOSE", "CROSS", "FETCH", "OPEN", "USING"}, fb2x},
      {{"RELEASE", "SAVEPOINT"}, with_fb2x({st_InterBase_7x, st_FireBird_15})},
      {{"BIGINT"}, with_fb2x({st_FireBird_15})},
      {{"CASE"}, with_fb2x({st_InterBase_7x, st_FireBird_15, st_Yaffil_1x})},
      {{"ROWS"}, with_fb2x({st_InterBase_6x, st_InterBase_7x})},
      {{"PRESERVE"}, with_fb2x({st_InterBase_7x})},
      {{"RECREATE"}, with_fb2x({st_FireBird_1x, st_FireBird_15})},
      {{"DESCRIBE", "DESCRIPTOR"}, {}},
  };
  for (const auto& c : cases) {
    // A copy, because the row is const and two more releases are appended. Rows made with all_but
    // already contain both; the duplicates do no harm, since the list is only searched for
    // membership.
    auto reserved = c.ReservedIn;
    reserved.push_back(st_Firebird_30);
    reserved.push_back(st_InterBase_75);
    for (std::string_view word : c.Words) {
      for (auto ver : kAllVersions) {
        // One assertion serves many pairs of word and release, so the trace names the pair that
        // failed.
        SCOPED_TRACE(std::string(word) + " in " + std::string(ToString(ver)));
        const bool expected = std::find(reserved.begin(), reserved.end(), ver) != reserved.end();
        // kSyIdent is the answer for a word that is not reserved, so comparing with it turns the
        // symbol into a yes or no. Which number a keyword has is not checked here.
        EXPECT_EQ(IBFindResWord(word, ver) != kSyIdent, expected);
      }
    }
  }
  // The lookup ignores letter case, and a word keeps one symbol across releases: the release
  // decides whether it is found, not which number it gets.
  EXPECT_EQ(IBFindResWord("select", st_InterBase_4x), IBFindResWord("SELECT", st_Firebird_25));
  EXPECT_EQ(IBFindResWord("customer", st_Firebird_30), kSyIdent);
}

// Every word of a release's quote list is quoted in that release; a release
// without the word, and one without any list, leaves it alone.
TEST(IBNeedQuote, FollowsEachReleasesQuoteList) {
  // A word with a release where it is quoted and one where it is not. The pairs show that the list
  // follows no simple progression: COALESCE is quoted for InterBase 7 but not for Firebird 1.5.
  struct Case {
    std::string_view Word;
    TIBSQLServerVersionType Version;
    bool Quoted;
  };
  // The words are written in upper case with valid characters, so the character rules give no
  // reason to quote them. TRANSACTION stays bare for Yaffil and InterBase 7.5, the two releases
  // whose quote lists are empty.
  const Case cases[] = {
      {"TRANSACTION", st_InterBase_4x, true}, {"TRANSACTION", st_Firebird_25, true},
      {"TRANSACTION", st_Yaffil_1x, false},   {"TRANSACTION", st_InterBase_75, false},
      {"DAY", st_InterBase_5x, false},        {"DAY", st_InterBase_6x, true},
      {"COALESCE", st_InterBase_7x, true},    {"COALESCE", st_FireBird_15, false},
      {"SKIP", st_FireBird_1x, true},         {"SKIP", st_FireBird_15, false},
      {"ROW_COUNT", st_FireBird_15, true},    {"ROW_COUNT", st_FireBird_1x, false},
      {"BASE_NAME", st_FireBird_15, true},    {"BASE_NAME", st_Firebird_20, false},
      {"TRIM", st_Firebird_21, true},         {"TRIM", st_FireBird_15, false},
      {"CURRENT_USER", st_FireBird_1x, true}, {"CURRENT_USER", st_InterBase_7x, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Word) + " in " + std::string(ToString(c.Version)));
    // Compares for equality with the flag, so a word quoted without need fails as well as one left
    // bare by mistake.
    EXPECT_EQ(IBNeedQuote(c.Word, c.Version), c.Quoted);
  }
  // An empty name needs no quotes, in line with the dispatcher rows that turn empty input into
  // empty output.
  EXPECT_FALSE(IBNeedQuote("", st_Firebird_25));
}

}  // namespace
}  // namespace qln

/*
 * Guards the keyword tables of the SQL dialects: their order, their size and the symbol number of
 * each word. One parameterised suite applies the same structural checks to nine tables, and the
 * tests after it pin single numbers, spellings and release sets. The numbers matter because
 * scanners and grammars use them directly, so a row inserted in the wrong place or a shifted
 * number would make a parser take one token for another. The static assertions stop the build
 * before any test runs.
 */
#include "core/keywords/res_word.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/keywords/asa_keywords.h"
#include "core/keywords/ase_keywords.h"
#include "core/keywords/db2_keywords.h"
#include "core/keywords/ib_keywords.h"
#include "core/keywords/local_sql_keywords.h"
#include "core/keywords/mssql_keywords.h"
#include "core/keywords/mysql_keywords.h"
#include "core/keywords/oracle_keywords.h"
#include "core/keywords/pg_keywords.h"

namespace qln {
namespace {

// Parsers name their symbols at compile time; these are numbers the scanners of
// the dialects produce themselves, so the tables must keep them.
static_assert(SymbolOf(PGResWords, "all") == 30);
// The mixed-case spelling shows that the compile-time lookup ignores letter case too.
static_assert(SymbolOf(PGResWords, "Where") == 122);
// This word has number 45 here and 44 in the InterBase table, so a symbol means something only
// together with the table it came from.
static_assert(SymbolOf(MySQLResWords, "_<charset>") == 45);
static_assert(SymbolOf(IBResWords, "_<charset>") == 44);

using SynonymSet = std::set<std::set<std::string>>;

// What one table must look like. The values are written by hand and not computed from the table,
// so an edit to a table has to be repeated here on purpose.
struct TableCase {
  const char* Name;
  std::span<const TResWordSymb> Table;
  // Counts words, not symbols; synonyms make it larger than the number of symbols in use.
  std::size_t Rows;
  TSymbol LastSymbol;
  std::set<TSymbol> Unused;  // numbers below LastSymbol no row carries
  SynonymSet Synonyms;       // every group of words sharing a symbol, nothing more
};
// Prints the name alone, which keeps failure reports from dumping the other members.
void PrintTo(const TableCase& c, std::ostream* os) {
  *os << c.Name;
}

class KeywordTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(KeywordTableTest, IsSortedWithoutDuplicateWordsInAnyCase) {
  const auto& t = GetParam().Table;
  EXPECT_EQ(t.size(), GetParam().Rows);
  // The result must be strictly below zero. Zero would mean that two neighbours are the same word
  // apart from letter case, and a search could then return either row.
  for (std::size_t i = 1; i < t.size(); ++i)
    EXPECT_LT(CompareResWord(t[i - 1].Ident, t[i].Ident), 0) << t[i - 1].Ident << " / " << t[i].Ident;
}

// Groups the words by symbol, then compares the groups with the expected range, gaps and synonyms.
TEST_P(KeywordTableTest, NumbersKeywordsDenselyFrom30WithSynonymsSharing) {
  const auto& c = GetParam();
  std::map<TSymbol, std::set<std::string>> by_symbol;
  for (const auto& row : c.Table) {
    EXPECT_GE(row.Sy, kSyFirstKeyword) << row.Ident;
    by_symbol[row.Sy].insert(std::string(row.Ident));
  }
  // Must be an ASSERT, which leaves the test: the next line dereferences rbegin(), which is
  // undefined for an empty map.
  ASSERT_FALSE(by_symbol.empty());
  EXPECT_EQ(by_symbol.rbegin()->first, c.LastSymbol);
  // A symbol must be present exactly once as a map key unless it is listed as unused, in which
  // case it must be absent. For SQL Server the loop runs from 30 to 212 and accepts a gap at 207
  // only.
  for (int sy = kSyFirstKeyword; sy <= c.LastSymbol; ++sy)
    EXPECT_EQ(by_symbol.count(static_cast<TSymbol>(sy)), c.Unused.count(static_cast<TSymbol>(sy)) ? 0u : 1u)
        << "symbol " << sy;
  SynonymSet shared;
  for (const auto& [sy, words] : by_symbol)
    if (words.size() > 1) shared.insert(words);
  // Compares whole sets, so two unrelated words given one number by accident fail just as a lost
  // synonym does.
  EXPECT_EQ(shared, c.Synonyms);
}

TEST_P(KeywordTableTest, EveryRowIsFoundInAnyLetterCase) {
  for (const auto& row : GetParam().Table) {
    std::string lower(row.Ident);
    // Adds 32 to the ASCII letters A to Z only, so the signs, digits and brackets in some rows
    // stay as they are.
    for (char& ch : lower) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
    EXPECT_EQ(FindSymbol(GetParam().Table, lower), row.Sy) << row.Ident;
    EXPECT_EQ(FindSymbol(GetParam().Table, row.Ident), row.Sy) << row.Ident;
  }
  // A word in none of the tables, and the empty string, must both give the identifier symbol and
  // not a neighbouring row.
  EXPECT_EQ(FindSymbol(GetParam().Table, "CUSTOMER"), kSyIdent);
  EXPECT_EQ(FindSymbol(GetParam().Table, ""), kSyIdent);
}

// The figures of a row check each other: rows equal the symbols in use plus one for each synonym
// pair. InterBase has 216 - 30 + 1 = 187 symbols and five pairs, which makes 192 rows. SQL Server
// has 183 numbers, less the unused 207, plus three pairs, which makes 185. The lambda at the end
// puts the name into the test name, so names must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Dialects, KeywordTableTest,
    ::testing::Values(
        TableCase{"IB",
                  IBResWords,
                  192,
                  216,
                  {},
                  {{"ASC", "ASCENDING"},
                   {"CHAR", "CHARACTER"},
                   {"DEC", "DECIMAL"},
                   {"DESC", "DESCENDING"},
                   {"INT", "INTEGER"}}},
        TableCase{"ASA",
                  ASAResWords,
                  125,
                  147,
                  {},
                  {{"CHAR", "CHARACTER"},
                   {"DEC", "DECIMAL"},
                   {"EXEC", "EXECUTE"},
                   {"INT", "INTEGER"},
                   {"PROC", "PROCEDURE"},
                   {"TRAN", "TRANSACTION"},
                   {"UNIQUE", "UNIQUEIDENTIFIER"}}},
        TableCase{"MSSQL",
                  MSSQLResWords,
                  185,
                  212,
                  {207},
                  {{"EXEC", "EXECUTE"}, {"PROC", "PROCEDURE"}, {"TRAN", "TRANSACTION"}}},
        TableCase{"ASE",
                  ASEResWords,
                  186,
                  212,
                  {},
                  {{"EXEC", "EXECUTE"}, {"PROC", "PROCEDURE"}, {"TRAN", "TRANSACTION"}}},
        TableCase{"LocalSQL",
                  LocalSQLResWords,
                  215,
                  239,
                  {},
                  {{"ASC", "ASCENDING"},
                   {"CHAR", "CHARACTER"},
                   {"DEC", "DECIMAL"},
                   {"DESC", "DESCENDING"},
                   {"INT", "INTEGER"}}},
        TableCase{"MySQL",
                  MySQLResWords,
                  75,
                  100,
                  {},
                  {{"INT", "INTEGER"}, {"BOOL", "TINYINT"}, {"DEC", "DECIMAL"}, {"CHAR", "CHARACTER"}}},
        TableCase{"PG", PGResWords, 96, 125, {}, {}}, TableCase{"Oracle", OracleResWords, 112, 141, {}, {}},
        TableCase{"DB2", DB2ResWords, 82, 110, {}, {{"CHAR", "CHARACTER"}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(WordLists, AreSortedWithoutDuplicates) {
  EXPECT_EQ(std::size(ASAReservedWords), 105u);
  EXPECT_EQ(std::size(MySQLReservedWords), 215u);
  EXPECT_EQ(std::size(IBQuoteWords), 114u);
  EXPECT_TRUE(IsStrictlySorted(ASAReservedWords));
  EXPECT_TRUE(IsStrictlySorted(MySQLReservedWords));
  // The rows are structs, so the member pointer tells the check which field to compare.
  EXPECT_TRUE(IsStrictlySorted(IBQuoteWords, &TIBQuoteWord::Ident));
  // The two arrays prove that the check can fail: one is out of order, and the other holds words
  // that are equal once letter case is ignored.
  const std::string_view unsorted[] = {"B", "A"};
  const std::string_view twice[] = {"A", "a"};
  EXPECT_FALSE(IsStrictlySorted(unsorted));
  EXPECT_FALSE(IsStrictlySorted(twice));
}

// The scanners produce these symbols themselves, or test for them (the T-SQL
// scanner looks for CONVERSATION after END); the grammars switch on the numbers.
TEST(PinnedSymbols, MatchWhatTheScannersProduce) {
  struct Pin {
    std::span<const TResWordSymb> Table;
    std::string_view Word;
    TSymbol Sy;
  };
  // A key may be two words: "END CONVERSATION" has its own number, 212, apart from END at 126.
  // Synonyms are listed singly, so INT and INTEGER must both give 30.
  const Pin pins[] = {
      {MSSQLResWords, "<|>", 150},      {MSSQLResWords, "<^>", 151},
      {MSSQLResWords, "<~>", 152},      {MSSQLResWords, "\"!<\"", 153},
      {MSSQLResWords, "\"!>\"", 154},   {MSSQLResWords, "<=*>", 155},
      {MSSQLResWords, "<*=>", 156},     {MSSQLResWords, "<Label:>", 208},
      {MSSQLResWords, "<::>", 209},     {MSSQLResWords, "<{>", 210},
      {MSSQLResWords, "<}>", 211},      {MSSQLResWords, "END CONVERSATION", 212},
      {MSSQLResWords, "END", 126},      {ASEResWords, "END", 126},
      {ASEResWords, "DUMMY", 207},      {MySQLResWords, "INT", 30},
      {MySQLResWords, "INTEGER", 30},   {MySQLResWords, "BOOL", 31},
      {MySQLResWords, "TINYINT", 31},   {MySQLResWords, "DEC", 38},
      {MySQLResWords, "DECIMAL", 38},   {MySQLResWords, "CHAR", 40},
      {MySQLResWords, "CHARACTER", 40}, {PGResWords, ":=", 123},
      {PGResWords, "..", 124},          {PGResWords, "::", 125},
      {OracleResWords, "ACCESS", 30},   {OracleResWords, "WITH", 141},
  };
  for (const auto& p : pins) EXPECT_EQ(FindSymbol(p.Table, p.Word), p.Sy) << p.Word;
}

// Code that switches on SQL Server numbers can serve ASE as long as this holds. ASE has one row
// more, DUMMY, which takes the number 207 that SQL Server leaves unused.
TEST(PinnedSymbols, AseSharesEverySqlServerSymbol) {
  for (const auto& row : MSSQLResWords) EXPECT_EQ(FindSymbol(ASEResWords, row.Ident), row.Sy) << row.Ident;
  EXPECT_EQ(FindSymbol(MSSQLResWords, "DUMMY"), kSyIdent);
}

TEST(IBResWords, SynonymsAreReservedInTheSameReleases) {
  std::map<TSymbol, TIBVersionSet> seen;
  for (const auto& row : IBResWords) {
    // emplace stores the releases of the first word with a symbol and leaves them alone
    // afterwards, so each later synonym is compared with that first one.
    auto [it, fresh] = seen.emplace(row.Sy, row.ReservedIn);
    if (!fresh) {
      EXPECT_EQ(it->second, row.ReservedIn) << row.Ident;
    }
    // The two newest releases reserve every word of the table.
    EXPECT_TRUE(row.ReservedIn.Contains(TIBSQLServerVersionType::st_Firebird_30)) << row.Ident;
    EXPECT_TRUE(row.ReservedIn.Contains(TIBSQLServerVersionType::st_InterBase_75)) << row.Ident;
  }
}

// The servers' own spellings are what the scanners must match, so they stay as
// the servers write them.
TEST(KeywordTables, KeepTheServersOwnSpellings) {
  // The spelling in the table is found and the usual one is not, so tidying up the table would
  // fail here.
  EXPECT_NE(FindSymbol(ASAResWords, "REMAME"), kSyIdent);
  EXPECT_EQ(FindSymbol(ASAResWords, "RENAME"), kSyIdent);
  EXPECT_NE(FindSymbol(LocalSQLResWords, "COMMITED"), kSyIdent);
  EXPECT_NE(FindSymbol(LocalSQLResWords, "IACTIVE"), kSyIdent);
  EXPECT_EQ(FindSymbol(LocalSQLResWords, "ACTIVE"), kSyIdent);
  EXPECT_NE(FindSymbol(IBResWords, "RDB$DB_KEY"), kSyIdent);
}

// Each release's quote list has its own length; a word put in the wrong
// releases changes one of them.
TEST(IBQuoteWords, EachReleaseListsItsWords) {
  using enum TIBSQLServerVersionType;
  // Zero is a real expectation: Yaffil and InterBase 7.5 have no quote list. Adding a word for
  // Firebird 2.0 onwards changes several of these totals at once.
  const std::pair<TIBSQLServerVersionType, int> lengths[] = {
      {st_InterBase_4x, 35}, {st_InterBase_5x, 36}, {st_InterBase_6x, 44}, {st_InterBase_7x, 49},
      {st_FireBird_1x, 52},  {st_FireBird_15, 54},  {st_Firebird_20, 60},  {st_Firebird_21, 60},
      {st_Firebird_25, 60},  {st_Yaffil_1x, 0},     {st_Firebird_30, 61},  {st_InterBase_75, 0},
  };
  for (const auto& [version, length] : lengths) {
    int n = 0;
    for (const TIBQuoteWord& w : IBQuoteWords) n += w.QuotedIn.Contains(version) ? 1 : 0;
    EXPECT_EQ(n, length) << ToString(version);
  }
}

TEST(DialectResWords, GivesEachParserItsTable) {
  using enum TDatabaseType;
  // Comparing data pointers proves that the function hands out the table itself and not an equal
  // copy. Paradox and dBASE must both point to the Local SQL table.
  EXPECT_EQ(DialectResWords(dbInterBase).data(), std::data(IBResWords));
  EXPECT_EQ(DialectResWords(dbSybaseASE).data(), ASEResWords.data());
  EXPECT_EQ(DialectResWords(dbMSSQL).data(), std::data(MSSQLResWords));
  EXPECT_EQ(DialectResWords(dbParadox).data(), std::data(LocalSQLResWords));
  EXPECT_EQ(DialectResWords(dbDBASE).data(), std::data(LocalSQLResWords));
  EXPECT_EQ(DialectResWords(dbPostgreSQL).size(), 96u);
  // A database without a keyword table gives an empty span, which callers can loop over without a
  // special case.
  EXPECT_TRUE(DialectResWords(dbMSAccess).empty());
  EXPECT_TRUE(DialectResWords(dbAbstract).empty());
}

}  // namespace
}  // namespace qln

/*
 * Checks the two-way lookup between keywords and symbol numbers. Small hand-filled lists pin down
 * duplicates, order and synonyms; then each dialect's table is handed to a parser, which must scan
 * its words back to the same numbers.
 */
#include "parsers/framework/res_word_list.h"

#include <gtest/gtest.h>

#include <string>

#include "core/keywords/res_word.h"
#include "parsers/framework/custom_parser.h"

namespace qln {
namespace {

TEST(ResWordListTest, FirstEntryOfAWordWinsWhateverItsCase) {
  TResWordList list;
  list.AddResWord("Select", 30);
  list.AddResWord("SELECT", 31);
  list.AddResWord("select", 32);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetSymbolByWord("sElEcT"), 30);
  EXPECT_EQ(list.GetWordBySymbol(30), "Select");
  EXPECT_EQ(list.GetWordBySymbol(31),
            "<??"
            "?>");
  EXPECT_EQ(list.GetSymbolByWord("absent"), 0);
}

TEST(ResWordListTest, SortedAndNamedByTheLastSynonym) {
  TResWordList list;
  // Second letter R gives 40 to PROCEDURE and PROC; EXECUTE and EXEC get 41. Sorted, index 1 is
  // EXECUTE, the later of the two words for 41.
  for (const char* w : {"PROCEDURE", "EXECUTE", "PROC", "EXEC"}) list.AddResWord(w, w[1] == 'R' ? 40 : 41);
  EXPECT_EQ(list.Word(0), "EXEC");
  EXPECT_EQ(list.Word(3), "PROCEDURE");
  EXPECT_EQ(list.GetSymbol(1), 41);
  EXPECT_EQ(list.GetWordBySymbol(41), "EXECUTE");
  EXPECT_EQ(list.GetWordBySymbol(40), "PROCEDURE");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetWordBySymbol(40),
            "<??"
            "?>");
}

// Upper case only: a lower-case table entry would be skipped by the caller, not tested.
bool IsWord(std::string_view s) {
  if (s.empty() || s[0] < 'A' || s[0] > 'Z') return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$')) return false;
  return true;
}

// Every word of every dialect's keyword table, written in lower case, scans to
// its symbol through the framework.
TEST(ResWordListTest, EveryDialectTableScansToItsSymbols) {
  using enum TDatabaseType;
  for (TDatabaseType db :
       {dbInterBase, dbSybaseASA, dbMSSQL, dbSybaseASE, dbParadox, dbMySQL, dbPostgreSQL, dbOracle, dbDB2}) {
    SCOPED_TRACE(std::string(ToString(db)));
    auto words = DialectResWords(db);
    ASSERT_FALSE(words.empty());
    TCustomParser p(nullptr, words);
    int checked = 0;
    for (const TResWordSymb& w : words) {
      ASSERT_GE(w.Sy, kSyFirstKeyword) << w.Ident;
      if (!IsWord(w.Ident)) continue;  // printable names of dialect symbols
      std::string lower(w.Ident);
      for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
      p.SetText(lower);
      p.NextSymbol();
      EXPECT_EQ(p.Sy, w.Sy) << w.Ident;
      // Ident keeps the spelling of the text, not the table's.
      EXPECT_EQ(p.Ident, lower);
      ++checked;
    }
    // Keeps the test from passing when IsWord skips nearly everything.
    EXPECT_GT(checked, 50);
  }
}

}  // namespace
}  // namespace qln

#include "core/keywords/res_word_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qln {
namespace {

std::string WithCase(std::string_view word, bool lower_every_other) {
  std::string out(word);
  for (std::size_t i = 0; i < out.size(); ++i)
    if ((!lower_every_other || i % 2 == 1) && out[i] >= 'A' && out[i] <= 'Z')
      out[i] = static_cast<char>(out[i] + 32);
  return out;
}

// The hashed index answers as the binary search over the table does, for every
// row in any letter case and for words that only come near a row.
TEST(ResWordIndex, AnswersAsTheSortedTableForEveryDialect) {
  using enum TDatabaseType;
  for (TDatabaseType db :
       {dbInterBase, dbSybaseASA, dbMSSQL, dbSybaseASE, dbParadox, dbMySQL, dbPostgreSQL, dbOracle, dbDB2}) {
    SCOPED_TRACE(std::string(ToString(db)));
    const auto table = DialectResWords(db);
    const TResWordIndex index(table);
    for (const TResWordSymb& row : table) {
      const std::string word(row.Ident);
      for (const std::string& probe : {word, WithCase(word, false), WithCase(word, true), word + "X",
                                       word.substr(0, word.size() - 1), "_" + word}) {
        EXPECT_EQ(index.Find(probe), FindSymbol(table, probe)) << probe;
        EXPECT_EQ(index.Contains(probe), FindResWordEntry(table, probe) != nullptr) << probe;
      }
    }
    EXPECT_EQ(index.Find(""), kSyIdent);
  }
}

// The hash merges bytes that differ only in bit 5; the comparison must still
// tell apart those that ASCII folding does not make one letter.
TEST(FoldedWordTable, FindsWordsInAnyCaseButNoOtherByte) {
  TFoldedWordTable<int> table;
  const std::vector<std::string> words = {"A@",  "A`", "X_",    "X\x7f",    "[K]",
                                          "{K}", "Q1", "Q\x11", "\xc3\xa9", "\xc3\x89"};
  for (std::size_t i = 0; i < words.size(); ++i) table.TryAdd(words[i], static_cast<int>(i));
  EXPECT_EQ(table.Count(), words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    const int* value = table.Find(words[i]);
    ASSERT_NE(value, nullptr) << i;
    EXPECT_EQ(*value, static_cast<int>(i));
  }
  EXPECT_EQ(table.Find("a@"), table.Find("A@"));
  EXPECT_EQ(table.Find("a"), nullptr);
}

TEST(FoldedWordTable, KeepsTheFirstValueOfAWordAndEveryWordAsItGrows) {
  TFoldedWordTable<int> table;
  std::vector<std::string> words;
  for (int i = 0; i < 1000; ++i)
    words.push_back("WORD_" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 13), 'z'));
  for (std::size_t i = 0; i < words.size(); ++i)
    EXPECT_EQ(table.TryAdd(words[i], static_cast<int>(i)), static_cast<int>(i));
  for (std::size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(table.TryAdd(WithCase(words[i], true), -1), static_cast<int>(i));
    const int* value = table.Find(WithCase(words[i], false));
    ASSERT_NE(value, nullptr) << words[i];
    EXPECT_EQ(*value, static_cast<int>(i));
  }
  EXPECT_EQ(table.Count(), words.size());
  table.Clear();
  EXPECT_EQ(table.Find(words[0]), nullptr);
  EXPECT_EQ(table.TryAdd(words[0], 7), 7);
}

}  // namespace
}  // namespace qln

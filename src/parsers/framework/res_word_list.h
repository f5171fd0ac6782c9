// The keyword list of one parser: the names of the base symbols and the dialect's
// keywords, each with its symbol. Lookups ignore letter case (ASCII folding; the
// process locale may be anything). A word already present keeps its first symbol.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/keywords/res_word_index.h"
#include "parsers/framework/symbols.h"

namespace qln {

class TResWordList {
 public:
  TResWordList() = default;
  // The hashed lookup views the list's own copies of its words: a copy would
  // view the original's.
  TResWordList(const TResWordList&) = delete;
  TResWordList& operator=(const TResWordList&) = delete;
  // Adds a word with its symbol, in sorted place; a word already present is left
  // as it is. Returns the index of the word's entry.
  int AddResWord(std::string_view aResWord, TSymbol sy);
  // Adds every row of a keyword table, in table order.
  void AddResWords(std::span<const TResWordSymb> aWords);
  int Count() const { return static_cast<int>(entries_.size()); }
  const std::string& Word(int ix) const { return entries_.at(static_cast<std::size_t>(ix)).Word; }
  TSymbol GetSymbol(int ix) const { return entries_.at(static_cast<std::size_t>(ix)).Sy; }
  // The symbol of a word, 0 when the list does not hold it.
  TSymbol GetSymbolByWord(std::string_view aWord) const;
  // The name of a symbol: of the words that carry it, the last in sorted order
  // (EXECUTE rather than EXEC); "<???>" when none does.
  const std::string& GetWordBySymbol(TSymbol aSy) const;
  void Clear();

 private:
  struct Entry {
    std::string Word;
    TSymbol Sy;
  };
  std::vector<Entry> entries_;  // sorted, case-insensitive
  // The symbol of every word, for the scanner's lookup of each word it reads;
  // it views the words' copies, which a deque keeps in place as it grows.
  TFoldedWordTable<TSymbol> symbols_;
  std::deque<std::string> words_;
  // Kept up to date on every add, because the scanner names every symbol it reads.
  std::array<std::string, 256> names_;
};

}  // namespace qln

// The record type of every dialect's keyword table and the compile-time helpers
// that check and search those tables. A table is a sorted constexpr array; every
// lookup folds ASCII letters only, so the process locale never changes which word
// is a keyword.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "core/vocabulary/server_versions.h"
#include "core/vocabulary/types.h"
#include "rtl/enum_set.h"
#include "rtl/text.h"

namespace qln {

// A scanned symbol. 0 to 29 mean the same in every dialect; from 30 on each
// dialect numbers its own keywords, synonyms sharing one number.
using TSymbol = std::uint8_t;
inline constexpr TSymbol kSyEOF = 0;
inline constexpr TSymbol kSyIdent = 1;  // what a lookup gives for a word that is no keyword
inline constexpr TSymbol kSyFirstKeyword = 30;

using TIBVersionSet = EnumSet<TIBSQLServerVersionType, kIBSQLServerVersionTypeCount>;

// One row of a keyword table. Only the InterBase/Firebird table narrows
// ReservedIn: each of its releases reserves a different set of words, while every
// other dialect reserves its words whatever the server version.
struct TResWordSymb {
  std::string_view Ident;  // upper case, except the printable names of scanner symbols
  TSymbol Sy;
  TIBVersionSet ReservedIn = TIBVersionSet::All();
};

// Orders texts by their ASCII-upper-cased bytes, unsigned; the order of every table.
constexpr int CompareResWord(std::string_view a, std::string_view b) {
  return CompareTextAscii(a, b);
}

struct ResWordLess {
  constexpr bool operator()(std::string_view a, std::string_view b) const { return CompareResWord(a, b) < 0; }
};

// Sorted with no word twice (in any letter case): what binary search relies on.
template <typename Range, typename Proj = std::identity>
constexpr bool IsStrictlySorted(const Range& rows, Proj proj = {}) {
  return std::ranges::adjacent_find(rows, [&](const auto& a, const auto& b) {
           return CompareResWord(std::invoke(proj, a), std::invoke(proj, b)) >= 0;
         }) == std::ranges::end(rows);
}

// The row of `word` (any letter case), nullptr when the table has none.
constexpr const TResWordSymb* FindResWordEntry(std::span<const TResWordSymb> table, std::string_view word) {
  auto it = std::ranges::lower_bound(table, word, ResWordLess{}, &TResWordSymb::Ident);
  return (it != table.end() && CompareResWord(it->Ident, word) == 0) ? &*it : nullptr;
}

// The symbol of `word`, kSyIdent when it is no keyword of the table.
constexpr TSymbol FindSymbol(std::span<const TResWordSymb> table, std::string_view word) {
  const TResWordSymb* e = FindResWordEntry(table, word);
  return e != nullptr ? e->Sy : kSyIdent;
}

constexpr bool ContainsWord(std::span<const std::string_view> words, std::string_view word) {
  auto it = std::ranges::lower_bound(words, word, ResWordLess{});
  return it != words.end() && CompareResWord(*it, word) == 0;
}

// Names a keyword's symbol for a parser at compile time:
//   constexpr TSymbol kSySelect = SymbolOf(PGResWords, "SELECT");
// A word missing from the table stops the build.
consteval TSymbol SymbolOf(std::span<const TResWordSymb> table, std::string_view word) {
  for (const TResWordSymb& e : table)
    if (CompareResWord(e.Ident, word) == 0) return e.Sy;
  throw "SymbolOf: the word is not in this keyword table";
}

// `table` with one more row put in its sorted place.
template <std::size_t N>
consteval std::array<TResWordSymb, N + 1> WithResWord(const TResWordSymb (&table)[N], TResWordSymb extra) {
  std::array<TResWordSymb, N + 1> out{};
  std::size_t j = 0;
  bool placed = false;
  for (const TResWordSymb& e : table) {
    if (!placed && CompareResWord(extra.Ident, e.Ident) < 0) {
      out[j++] = extra;
      placed = true;
    }
    out[j++] = e;
  }
  if (!placed) out[j] = extra;
  return out;
}

// The keyword table a dialect's scanner loads (ASE has its own, Paradox and dBASE
// share the local SQL one); empty for dialects without a parser.
std::span<const TResWordSymb> DialectResWords(TDatabaseType db);

}  // namespace qln

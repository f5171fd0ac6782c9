// A keyword table hashed, for the lookups made in bulk: the scanners ask for
// every word they read and the quoting of names for every name written, where
// a binary search over the table takes about ten case-folding comparisons.
#pragma once

#include <span>
#include <string_view>
#include <unordered_map>

#include "core/keywords/res_word.h"

namespace qln {

class TResWordIndex {
 public:
  explicit TResWordIndex(std::span<const TResWordSymb> table) {
    words_.reserve(table.size());
    // A word the table lists twice is found as its first entry, as a binary search finds it.
    for (const TResWordSymb& e : table) words_.emplace(e.Ident, &e);
  }
  // The symbol of `word` (any letter case), kSyIdent when it is no keyword of the table.
  TSymbol Find(std::string_view word) const {
    const auto it = words_.find(word);
    return it != words_.end() ? it->second->Sy : kSyIdent;
  }
  bool Contains(std::string_view word) const { return words_.contains(word); }

 private:
  // The views and entries are the table's own: keyword tables are static.
  std::unordered_map<std::string_view, const TResWordSymb*, ResWordHash, ResWordEqual> words_;
};

}  // namespace qln

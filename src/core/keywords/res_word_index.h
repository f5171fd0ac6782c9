// Keyword tables hashed, for the lookups made in bulk: the scanners ask for
// every word they read and the quoting of names for every name written, where
// a binary search over the table takes about ten case-folding comparisons.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/keywords/res_word.h"

namespace qln {

namespace res_word_detail {

inline std::uint64_t Load64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline std::uint64_t Load32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A word's first and last bytes in two numbers, overlapping in a word under
// sixteen bytes: every byte of such a word is in one of them, at the same
// place for every word of its length. A word of 1 to 3 bytes holds its first,
// middle and last; the empty word none.
struct TWordEnds {
  std::uint64_t Head = 0;
  std::uint64_t Tail = 0;
  explicit TWordEnds(std::string_view word) {
    const char* p = word.data();
    const std::size_t n = word.size();
    if (n >= 8) {
      Head = Load64(p);
      Tail = Load64(p + n - 8);
    } else if (n >= 4) {
      Head = Load32(p);
      Tail = Load32(p + n - 4);
    } else if (n > 0) {
      Head = static_cast<unsigned char>(p[0]) |
             (static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8);
      Tail = static_cast<unsigned char>(p[n - 1]);
    }
  }
};

}  // namespace res_word_detail

// A hash that ignores ASCII letter case: setting bit 5 of every byte gives
// both cases of a letter one value, so words equal under CompareResWord hash
// equal (others may too, "[" and "{" become one byte: the comparison tells
// them apart). Only the length and the first and last eight bytes count: a
// constant cost whatever the length, and every byte of the words tables are
// probed with, nearly all under sixteen.
inline std::uint64_t FoldedWordHash(std::string_view word) {
  constexpr std::uint64_t kCaseBits = 0x2020202020202020ull;
  const res_word_detail::TWordEnds ends(word);
  const std::uint64_t h = ((ends.Head | kCaseBits) ^ 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull +
                          ((ends.Tail | kCaseBits) ^ word.size()) * 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

// Words with a value each, found in any ASCII letter case: open addressing
// over a power-of-two table at most half full, each slot tagged with bits of
// its word's hash so that a probe compares a word's text only on a likely hit.
// The table holds views: the words' text must outlive it (keyword tables are
// static; a list built at run time keeps its own copies).
template <typename TValue>
class TFoldedWordTable {
 public:
  // Adds `word` unless the table holds it in some letter case; answers the
  // word's value as held, so the first value given for a word stays.
  TValue& TryAdd(std::string_view word, const TValue& value) {
    if ((count_ + 1) * 2 > tags_.size()) Grow();
    const std::uint64_t h = FoldedWordHash(word);
    const std::uint32_t tag = TagOf(h);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      if (tags_[i] == 0) {
        tags_[i] = tag;
        slots_[i] = TSlot{word, value};
        ++count_;
        return slots_[i].Value;
      }
      if (tags_[i] == tag && SameWord(slots_[i].Word, word)) return slots_[i].Value;
    }
  }
  // The value of `word` in any letter case; nullptr when the table has none.
  const TValue* Find(std::string_view word) const {
    if (count_ == 0) return nullptr;
    const std::uint64_t h = FoldedWordHash(word);
    const std::uint32_t tag = TagOf(h);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      if (tags_[i] == 0) return nullptr;
      if (tags_[i] == tag && SameWord(slots_[i].Word, word)) return &slots_[i].Value;
    }
  }
  TValue* Find(std::string_view word) { return const_cast<TValue*>(std::as_const(*this).Find(word)); }
  std::size_t Count() const { return count_; }
  void Clear() {
    tags_.clear();
    slots_.clear();
    count_ = 0;
    mask_ = 0;
  }

 private:
  struct TSlot {
    std::string_view Word;
    TValue Value{};
  };
  // Never 0, which marks an empty slot; other bits than those that index.
  static std::uint32_t TagOf(std::uint64_t h) { return static_cast<std::uint32_t>(h >> 32) | 1u; }
  // Byte for byte first, which keywords written as the tables write them
  // pass without folding.
  static bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() <= 16) {
      const res_word_detail::TWordEnds x(a), y(b);
      if (x.Head == y.Head && x.Tail == y.Tail) return true;
    } else if (std::memcmp(a.data(), b.data(), a.size()) == 0) {
      return true;
    }
    return CompareResWord(a, b) == 0;
  }
  void Grow() {
    std::vector<std::uint32_t> old_tags = std::move(tags_);
    std::vector<TSlot> old_slots = std::move(slots_);
    const std::size_t size = old_tags.empty() ? 16 : old_tags.size() * 2;
    tags_.assign(size, 0);
    slots_.assign(size, TSlot{});
    mask_ = size - 1;
    count_ = 0;
    for (std::size_t i = 0; i < old_tags.size(); ++i)
      if (old_tags[i] != 0) TryAdd(old_slots[i].Word, old_slots[i].Value);
  }

  std::vector<std::uint32_t> tags_;  // 0 for an empty slot
  std::vector<TSlot> slots_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

// A dialect's keyword table, hashed.
class TResWordIndex {
 public:
  explicit TResWordIndex(std::span<const TResWordSymb> table) {
    // A word the table lists twice is found as its first entry, as a binary search finds it.
    for (const TResWordSymb& e : table) words_.TryAdd(e.Ident, &e);
  }
  // The symbol of `word` (any letter case), kSyIdent when it is no keyword of the table.
  TSymbol Find(std::string_view word) const {
    const TResWordSymb* const* e = words_.Find(word);
    return e != nullptr ? (*e)->Sy : kSyIdent;
  }
  bool Contains(std::string_view word) const { return words_.Find(word) != nullptr; }

 private:
  // The views and entries are the table's own: keyword tables are static.
  TFoldedWordTable<const TResWordSymb*> words_;
};

}  // namespace qln

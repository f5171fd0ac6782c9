#include "rtl/interned_string.h"

#include <functional>
#include <mutex>
#include <unordered_set>

namespace qln::interned_string_table {

namespace {

struct THash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// Made once and never destroyed: members of objects destroyed at the
// process's end (static ones among them) still read their texts. A set's
// elements keep their place as it grows.
struct TTable {
  std::mutex Lock;
  std::unordered_set<std::string, THash, std::equal_to<>> Texts;
};

TTable& Table() {
  static TTable* const table = new TTable;
  return *table;
}

}  // namespace

const std::string* Intern(std::string_view text) {
  // The members a reader fills one after another mostly name the same text
  // (every column of one table names the table): those take no lock.
  thread_local const std::string* last = nullptr;
  if (last != nullptr && *last == text) return last;
  TTable& table = Table();
  std::lock_guard lock(table.Lock);
  auto found = table.Texts.find(text);
  if (found == table.Texts.end()) found = table.Texts.emplace(text).first;
  last = &*found;
  return last;
}

}  // namespace qln::interned_string_table

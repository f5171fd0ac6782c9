#include "core/model/obj_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/db_object.h"
#include "rtl/text.h"

namespace qln {

namespace {
constexpr std::size_t kNotPending = static_cast<std::size_t>(-1);
}  // namespace

TObjList::TObjList() = default;

TObjList::~TObjList() {
  Clear();
}

void TObjList::SetCaseSensitive(bool value) {
  if (case_sensitive_ == value) return;
  Settle();
  ++version_;
  case_sensitive_ = value;
  Sort();
}

int TObjList::CompareKeys(std::string_view a, std::string_view b) const {
  if (case_sensitive_) {
    int c = a.compare(b);  // char_traits<char> compares as unsigned bytes
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return CompareTextAscii(a, b);
}

std::size_t TObjList::TKeyHash::operator()(std::string_view key) const {
  return Fold ? AsciiFoldedHash(key) : std::hash<std::string_view>{}(key);
}

bool TObjList::TKeyEqual::operator()(std::string_view a, std::string_view b) const {
  return Fold ? SameTextAscii(a, b) : a == b;
}

TDbObj* TObjList::Objects(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  Settle();
  return entries_[static_cast<std::size_t>(index)].Obj.get();
}

const std::string& TObjList::Keys(int index) const {
  static const std::string kNone;
  if (index < 0 || index >= Count()) return kNone;
  Settle();
  return entries_[static_cast<std::size_t>(index)].Key;
}

std::size_t TObjList::LowerBound(std::string_view key) const {
  // The collation is chosen once for the search, not at every comparison.
  const auto search = [this, key](auto less) {
    return static_cast<std::size_t>(std::lower_bound(entries_.begin(), entries_.end(), key, less) - entries_.begin());
  };
  if (case_sensitive_) return search([](const Entry& e, std::string_view k) { return std::string_view(e.Key) < k; });
  return search([](const Entry& e, std::string_view k) { return CompareTextAscii(e.Key, k) < 0; });
}

int TObjList::IndexOfKey(std::string_view key) const {
  Settle();
  std::size_t i = LowerBound(key);
  if (i < entries_.size() && CompareKeys(entries_[i].Key, key) == 0) return static_cast<int>(i);
  return -1;
}

TDbObj* TObjList::Find(std::string_view key) const {
  if (const std::size_t i = LowerBound(key); i < entries_.size() && CompareKeys(entries_[i].Key, key) == 0)
    return entries_[i].Obj.get();
  if (pending_.empty()) return nullptr;
  const std::size_t at = FindPending(key, PendingTag(key));
  return at == kNotPending ? nullptr : pending_[at].Obj.get();
}

int TObjList::IndexOfObject(const TDbObj* obj) const {
  if (obj == nullptr) return -1;
  Settle();
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].Obj.get() == obj) return static_cast<int>(i);
  return -1;
}

std::unique_ptr<TDbObj> TObjList::Add(std::string key, std::unique_ptr<TDbObj> obj, TDbObj** added) {
  if (added != nullptr) *added = nullptr;
  if (obj == nullptr) return obj;
  // A key after every key of the list (objects read in key order) cannot be
  // in it: no search.
  if (pending_.empty() && (entries_.empty() || CompareKeys(entries_.back().Key, key) < 0)) {
    ++version_;
    if (added != nullptr) *added = obj.get();
    entries_.push_back(Entry{std::move(key), std::move(obj)});
    return nullptr;
  }
  // Out of order: a key already filed, sorted or waiting, keeps its object;
  // the hole of an object taken out under it is filled in place.
  const auto fill = [&](Entry& aHeld) -> std::unique_ptr<TDbObj> {
    if (aHeld.Obj != nullptr) return std::move(obj);
    ++version_;
    --holes_;
    if (added != nullptr) *added = obj.get();
    aHeld = Entry{std::move(key), std::move(obj)};
    return nullptr;
  };
  if (const std::size_t i = LowerBound(key); i < entries_.size() && CompareKeys(entries_[i].Key, key) == 0)
    return fill(entries_[i]);
  const std::uint32_t tag = PendingTag(key);
  if (const std::size_t at = FindPending(key, tag); at != kNotPending) return fill(pending_[at]);
  ++version_;
  if (added != nullptr) *added = obj.get();
  pending_.push_back(Entry{std::move(key), std::move(obj)});
  IndexLastPending(tag);
  return nullptr;
}

std::uint32_t TObjList::PendingTag(std::string_view key) const {
  // Mixed, so that the low bits that choose a slot depend on every bit of the
  // hash.
  return static_cast<std::uint32_t>((KeyHash()(key) * 0x9E3779B97F4A7C15ull) >> 32);
}

std::size_t TObjList::FindPending(std::string_view key, std::uint32_t tag) const {
  if (pending_slots_.empty()) return kNotPending;
  const std::size_t mask = pending_slots_.size() - 1;
  for (std::size_t at = tag & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = pending_slots_[at];
    if (slot == 0) return kNotPending;
    if (static_cast<std::uint32_t>(slot >> 32) != tag) continue;
    const std::size_t index = static_cast<std::uint32_t>(slot) - 1;
    if (KeyEqual()(pending_[index].Key, key)) return index;
  }
}

void TObjList::IndexLastPending(std::uint32_t tag) {
  // At most half full; growing files every pending key again by its tag.
  if (pending_.size() * 2 > pending_slots_.size()) {
    std::size_t size = pending_slots_.empty() ? 16 : pending_slots_.size() * 2;
    while (pending_.size() * 2 > size) size *= 2;
    std::vector<std::uint64_t> old = std::move(pending_slots_);
    pending_slots_.assign(size, 0);
    const std::size_t mask = size - 1;
    for (const std::uint64_t slot : old) {
      if (slot == 0) continue;
      std::size_t at = (slot >> 32) & mask;
      while (pending_slots_[at] != 0) at = (at + 1) & mask;
      pending_slots_[at] = slot;
    }
  }
  const std::size_t mask = pending_slots_.size() - 1;
  std::size_t at = tag & mask;
  while (pending_slots_[at] != 0) at = (at + 1) & mask;
  pending_slots_[at] = (static_cast<std::uint64_t>(tag) << 32) | static_cast<std::uint32_t>(pending_.size());
}

namespace {

// 16 bytes of a key from `offset` on, in the list's collation (folded where the
// list folds), as two numbers that compare as the bytes do; bytes past the
// key's end count as zeros. Sorting on these touches one small record per key
// instead of the key's text far away in memory.
struct TSortKey {
  std::uint64_t High = 0, Low = 0;
  std::size_t Index = 0;
  bool operator<(const TSortKey& other) const { return High != other.High ? High < other.High : Low < other.Low; }
  bool SameBytes(const TSortKey& other) const { return High == other.High && Low == other.Low; }
};

constexpr std::size_t kSortChunk = 16;

void LoadSortBytes(TSortKey& k, std::string_view key, std::size_t offset, bool fold) {
  unsigned char bytes[kSortChunk] = {};
  const std::size_t n = key.size() > offset ? std::min(key.size() - offset, kSortChunk) : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = key[offset + i];
    bytes[i] = static_cast<unsigned char>(fold ? AsciiUpper(c) : c);
  }
  k.High = k.Low = 0;
  for (std::size_t i = 0; i < 8; ++i) k.High = (k.High << 8) | bytes[i];
  for (std::size_t i = 8; i < 16; ++i) k.Low = (k.Low << 8) | bytes[i];
}

}  // namespace

void TObjList::Settle() const {
  if (holes_ != 0) {
    const auto hole = [](const Entry& e) { return e.Obj == nullptr; };
    std::erase_if(entries_, hole);
    // pending_slots_ hold pending_'s positions: MergePending, next, empties
    // both, unless nothing is left to wait.
    if (std::erase_if(pending_, hole) != 0 && pending_.empty()) pending_slots_.clear();
    holes_ = 0;
  }
  MergePending();
}

void TObjList::MergePending() const {
  if (pending_.empty()) return;
  const bool fold = !case_sensitive_;
  std::vector<TSortKey> order(pending_.size());
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    order[i].Index = i;
    LoadSortBytes(order[i], pending_[i].Key, 0, fold);
  }
  // Sorted by 16 bytes at a time: keys that share their first 16 bytes (many
  // do: "ALTER TABLE ..." of unnamed constraints) are sorted again on their
  // next 16, and so on. Each key's text is read once per round instead of at
  // every comparison, which missed the cache throughout on a large model.
  struct TRun {
    std::size_t Begin, End, Offset;
  };
  std::vector<TRun> runs{{0, order.size(), 0}};
  while (!runs.empty()) {
    const TRun run = runs.back();
    runs.pop_back();
    const auto begin = order.begin() + static_cast<std::ptrdiff_t>(run.Begin);
    const auto end = order.begin() + static_cast<std::ptrdiff_t>(run.End);
    if (run.Offset > 0) {
      bool longer = false;
      for (auto it = begin; it != end; ++it) {
        longer = longer || pending_[it->Index].Key.size() > run.Offset;
        LoadSortBytes(*it, pending_[it->Index].Key, run.Offset, fold);
      }
      // Keys that end within the bytes compared so far differ only in length
      // or in zero bytes: the full comparison orders them.
      if (!longer) {
        std::sort(begin, end, [this](const TSortKey& a, const TSortKey& b) {
          return CompareKeys(pending_[a.Index].Key, pending_[b.Index].Key) < 0;
        });
        continue;
      }
    }
    std::sort(begin, end);
    for (std::size_t i = run.Begin; i < run.End;) {
      std::size_t j = i + 1;
      while (j < run.End && order[j].SameBytes(order[i])) ++j;
      if (j - i > 1) runs.push_back({i, j, run.Offset + kSortChunk});
      i = j;
    }
  }
  const std::size_t sorted = entries_.size();
  entries_.reserve(sorted + order.size());
  for (const TSortKey& k : order) entries_.push_back(std::move(pending_[k.Index]));
  pending_.clear();
  pending_slots_.clear();
  const auto less = [this](const Entry& a, const Entry& b) { return CompareKeys(a.Key, b.Key) < 0; };
  std::inplace_merge(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(sorted), entries_.end(), less);
}

std::unique_ptr<TDbObj> TObjList::TakeAt(std::size_t i) {
  ++version_;
  ++holes_;
  return std::move(entries_[i].Obj);
}

std::unique_ptr<TDbObj> TObjList::Extract(const TDbObj* obj) {
  if (obj == nullptr) return nullptr;
  MergePending();
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].Obj.get() == obj) return TakeAt(i);
  return nullptr;
}

std::unique_ptr<TDbObj> TObjList::Extract(const TDbObj* obj, std::string_view aKeyWhenFiled) {
  if (obj == nullptr) return nullptr;
  // Keys are unique across entries_ and pending_, holes' among them: the key
  // leads to one entry, sorted or waiting, and nothing waiting is merged for
  // it (a reader that adds out of order and takes out by turns merged the
  // whole list each time).
  const std::size_t i = LowerBound(aKeyWhenFiled);
  if (i < entries_.size() && entries_[i].Obj.get() == obj) return TakeAt(i);
  if (!pending_.empty()) {
    const std::size_t at = FindPending(aKeyWhenFiled, PendingTag(aKeyWhenFiled));
    if (at != kNotPending && pending_[at].Obj.get() == obj) {
      ++version_;
      ++holes_;
      return std::move(pending_[at].Obj);
    }
  }
  return Extract(obj);
}

std::vector<std::unique_ptr<TDbObj>> TObjList::Extract(const std::unordered_set<const TDbObj*>& objs) {
  std::vector<std::unique_ptr<TDbObj>> out;
  if (objs.empty()) return out;
  Settle();
  std::erase_if(entries_, [&objs, &out](Entry& e) {
    if (!objs.contains(e.Obj.get())) return false;
    out.push_back(std::move(e.Obj));
    return true;
  });
  if (!out.empty()) ++version_;
  return out;
}

void TObjList::Rekey() {
  Settle();
  bool changed = false;
  for (Entry& e : entries_) {
    std::string key = e.Obj->ObjKeyDef();
    if (key == e.Key) continue;
    e.Key = std::move(key);
    changed = true;
  }
  // Keys that stayed as they were need no sort (the models are re-keyed for
  // every comparison).
  if (!changed) return;
  ++version_;
  Sort();
}

void TObjList::Sort() {
  // Stable, so entries whose keys became equal keep their order.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [this](const Entry& a, const Entry& b) { return CompareKeys(a.Key, b.Key) < 0; });
}

void TObjList::Clear() {
  Settle();
  if (!entries_.empty()) ++version_;
  // Objects are freed one by one from the back; each detaches its own links
  // from the objects still alive.
  while (!entries_.empty()) {
    std::unique_ptr<TDbObj> obj = std::move(entries_.back().Obj);
    entries_.pop_back();
    obj.reset();
  }
}

void TObjList::Abandon() {
  // Never freed: the lists let go of stay where the objects are found.
  static auto* abandoned = new std::vector<std::vector<Entry>>;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  ++version_;
  abandoned->push_back(std::move(entries_));
  abandoned->push_back(std::move(pending_));
  entries_.clear();
  pending_.clear();
  pending_slots_.clear();
  holes_ = 0;
}

}  // namespace qln

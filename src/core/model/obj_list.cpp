#include "core/model/obj_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/db_object.h"
#include "rtl/text.h"

namespace qln {

TObjList::TObjList() = default;

TObjList::~TObjList() {
  Clear();
}

void TObjList::SetCaseSensitive(bool value) {
  if (case_sensitive_ == value) return;
  MergePending();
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
  MergePending();
  return entries_[static_cast<std::size_t>(index)].Obj.get();
}

const std::string& TObjList::Keys(int index) const {
  static const std::string kNone;
  if (index < 0 || index >= Count()) return kNone;
  MergePending();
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
  MergePending();
  std::size_t i = LowerBound(key);
  if (i < entries_.size() && CompareKeys(entries_[i].Key, key) == 0) return static_cast<int>(i);
  return -1;
}

TDbObj* TObjList::Find(std::string_view key) const {
  if (const std::size_t i = LowerBound(key); i < entries_.size() && CompareKeys(entries_[i].Key, key) == 0)
    return entries_[i].Obj.get();
  if (pending_.empty()) return nullptr;
  const auto it = pending_keys_.find(PendingKey(key));
  return it == pending_keys_.end() ? nullptr : pending_[it->second].Obj.get();
}

int TObjList::IndexOfObject(const TDbObj* obj) const {
  MergePending();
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
    if (added != nullptr) *added = obj.get();
    entries_.push_back(Entry{std::move(key), std::move(obj)});
    return nullptr;
  }
  // Out of order: a key already filed, sorted or waiting, keeps its object.
  if (const std::size_t i = LowerBound(key); i < entries_.size() && CompareKeys(entries_[i].Key, key) == 0)
    return obj;
  if (!pending_keys_.try_emplace(PendingKey(key), pending_.size()).second) return obj;
  if (added != nullptr) *added = obj.get();
  pending_.push_back(Entry{std::move(key), std::move(obj)});
  return nullptr;
}

std::string TObjList::PendingKey(std::string_view key) const {
  return case_sensitive_ ? std::string(key) : AsciiUpper(key);
}

namespace {

// The first 16 bytes of a key in the list's collation (folded where the list
// folds), as two numbers that compare as the bytes do; shorter keys are padded
// with zeros, so a key sorts before its own extensions. Sorting on these
// touches one small record per key instead of the key's text far away in
// memory; only keys that share these bytes are compared in full.
struct TSortKey {
  std::uint64_t High = 0, Low = 0;
  std::size_t Index = 0;
};

TSortKey SortKeyOf(std::string_view key, bool fold, std::size_t index) {
  unsigned char bytes[16] = {};
  const std::size_t n = std::min<std::size_t>(key.size(), 16);
  for (std::size_t i = 0; i < n; ++i)
    bytes[i] = static_cast<unsigned char>(fold ? AsciiUpper(key[i]) : key[i]);
  TSortKey k;
  for (int i = 0; i < 8; ++i) k.High = (k.High << 8) | bytes[i];
  for (int i = 8; i < 16; ++i) k.Low = (k.Low << 8) | bytes[i];
  k.Index = index;
  return k;
}

}  // namespace

void TObjList::MergePending() const {
  if (pending_.empty()) return;
  std::vector<TSortKey> order;
  order.reserve(pending_.size());
  for (std::size_t i = 0; i < pending_.size(); ++i) order.push_back(SortKeyOf(pending_[i].Key, !case_sensitive_, i));
  std::sort(order.begin(), order.end(), [this](const TSortKey& a, const TSortKey& b) {
    if (a.High != b.High) return a.High < b.High;
    if (a.Low != b.Low) return a.Low < b.Low;
    return CompareKeys(pending_[a.Index].Key, pending_[b.Index].Key) < 0;  // keys are unique
  });
  const std::size_t sorted = entries_.size();
  entries_.reserve(sorted + order.size());
  for (const TSortKey& k : order) entries_.push_back(std::move(pending_[k.Index]));
  pending_.clear();
  pending_keys_.clear();
  const auto less = [this](const Entry& a, const Entry& b) { return CompareKeys(a.Key, b.Key) < 0; };
  std::inplace_merge(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(sorted), entries_.end(), less);
}

std::unique_ptr<TDbObj> TObjList::Extract(const TDbObj* obj) {
  int i = IndexOfObject(obj);
  if (i < 0) return nullptr;
  std::unique_ptr<TDbObj> out = std::move(entries_[static_cast<std::size_t>(i)].Obj);
  entries_.erase(entries_.begin() + i);
  return out;
}

std::vector<std::unique_ptr<TDbObj>> TObjList::Extract(const std::unordered_set<const TDbObj*>& objs) {
  std::vector<std::unique_ptr<TDbObj>> out;
  if (objs.empty()) return out;
  MergePending();
  std::erase_if(entries_, [&objs, &out](Entry& e) {
    if (!objs.contains(e.Obj.get())) return false;
    out.push_back(std::move(e.Obj));
    return true;
  });
  return out;
}

void TObjList::Rekey() {
  MergePending();
  bool changed = false;
  for (Entry& e : entries_) {
    std::string key = e.Obj->ObjKeyDef();
    if (key == e.Key) continue;
    e.Key = std::move(key);
    changed = true;
  }
  // Keys that stayed as they were need no sort (the models are re-keyed for
  // every comparison).
  if (changed) Sort();
}

void TObjList::Sort() {
  // Stable, so entries whose keys became equal keep their order.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [this](const Entry& a, const Entry& b) { return CompareKeys(a.Key, b.Key) < 0; });
}

void TObjList::Clear() {
  MergePending();
  // Objects are freed one by one from the back; each detaches its own links
  // from the objects still alive.
  while (!entries_.empty()) {
    std::unique_ptr<TDbObj> obj = std::move(entries_.back().Obj);
    entries_.pop_back();
    obj.reset();
  }
}

}  // namespace qln

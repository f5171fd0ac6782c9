// A list of owned objects kept sorted by name, names compared without regard to
// case; a name already present is not added again. The profile list and a
// profile's variables are such lists.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qln {

// <0, 0, >0 comparing two UTF-8 names without regard to case (Unicode case
// folding, so "É" and "é" are one name).
int CompareNames(std::string_view a, std::string_view b);

template <typename T>
class TSortedNamedList {
 public:
  struct Entry {
    std::string Name;
    std::unique_ptr<T> Object;  // owned
  };

  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const std::string& Names(std::size_t i) const { return entries_.at(i).Name; }
  T* Objects(std::size_t i) const { return entries_.at(i).Object.get(); }

  // The index of the name, or -1.
  int IndexOf(std::string_view name) const {
    const std::size_t i = LowerBound(name);
    return i < entries_.size() && CompareNames(entries_[i].Name, name) == 0 ? static_cast<int>(i) : -1;
  }
  T* Find(std::string_view name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : entries_[static_cast<std::size_t>(i)].Object.get();
  }

  // Adds the object under the name and returns it; when the name is already
  // present the object is freed and null returned.
  T* Add(std::string_view name, std::unique_ptr<T> object) {
    const std::size_t i = LowerBound(name);
    if (i < entries_.size() && CompareNames(entries_[i].Name, name) == 0) return nullptr;
    T* kept = object.get();
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(i), Entry{std::string(name), std::move(object)});
    return kept;
  }
  void Delete(std::size_t i) { entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i)); }
  void Clear() { entries_.clear(); }

  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::size_t LowerBound(std::string_view name) const {
    std::size_t lo = 0, hi = entries_.size();
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (CompareNames(entries_[mid].Name, name) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }

  std::vector<Entry> entries_;
};

}  // namespace qln

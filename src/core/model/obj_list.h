// A kind list of the model: objects sorted by key, each key once, owning its
// objects. The key is the object's ObjKeyDef (a grant's may be re-keyed later).
//
// The order of a list is the order in which the compare passes visit it, and so
// the order of the update script; it must not depend on the machine or locale:
//   case-sensitive lists:   byte order of the UTF-8 keys (unsigned bytes);
//   case-insensitive lists: byte order after ASCII upper-casing (so "_" sorts
//                           after the letters, as in the upper-case catalogues).
// Which lists are case-insensitive depends on the dialect (TCustomObjs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/model/model_fwd.h"

namespace qln {

class TObjList {
 public:
  struct Entry {
    std::string Key;
    std::unique_ptr<TDbObj> Obj;  // owned
  };

  TObjList();
  ~TObjList();
  TObjList(const TObjList&) = delete;
  TObjList& operator=(const TObjList&) = delete;

  bool CaseSensitive() const { return case_sensitive_; }
  // Switching re-sorts the list under the new collation.
  void SetCaseSensitive(bool value);
  // <0, 0, >0: the collation of this list.
  int CompareKeys(std::string_view a, std::string_view b) const;
  // Hashing and equality of keys as this list compares them (letter case
  // folded or not), for tables keyed by the list's keys.
  struct TKeyHash {
    bool Fold;
    std::size_t operator()(std::string_view key) const;
  };
  struct TKeyEqual {
    bool Fold;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  TKeyHash KeyHash() const { return {!case_sensitive_}; }
  TKeyEqual KeyEqual() const { return {!case_sensitive_}; }

  int Count() const { return static_cast<int>(entries_.size() + pending_.size() - holes_); }
  // Grows whenever an object comes, goes or changes its key, or the order
  // changes.
  std::uint64_t Version() const { return version_; }
  bool Empty() const { return Count() == 0; }
  // The object and key at a 0-based position; nil / empty outside the list.
  TDbObj* Objects(int index) const;
  const std::string& Keys(int index) const;

  // The object under a key, by the list's collation; nil when absent.
  TDbObj* Find(std::string_view key) const;
  int IndexOfKey(std::string_view key) const;  // -1 when absent
  int IndexOfObject(const TDbObj* obj) const;  // -1 when absent

  // Adds obj under key. A key already present keeps its object: the new one is
  // handed back unchanged (and `added` is nil); otherwise the result is empty.
  std::unique_ptr<TDbObj> Add(std::string key, std::unique_ptr<TDbObj> obj, TDbObj** added = nullptr);
  // Takes an object out of the list without freeing it (nil when absent).
  std::unique_ptr<TDbObj> Extract(const TDbObj* obj);
  // The same, found by aKeyWhenFiled (the object's ObjKeyDef when it was
  // filed or last re-keyed) without a walk of the list; walks it when the
  // key does not lead to the object. obj itself is not read.
  std::unique_ptr<TDbObj> Extract(const TDbObj* obj, std::string_view aKeyWhenFiled);
  // Takes every object of objs out of the list in one pass (those absent are
  // passed over) and answers them in list order.
  std::vector<std::unique_ptr<TDbObj>> Extract(const std::unordered_set<const TDbObj*>& objs);
  // Gives every entry its object's current ObjKeyDef and sorts again (after a
  // reader has finished objects whose key depends on fields set late).
  void Rekey();
  // Frees every object.
  void Clear();
  // Lets go of every object without freeing it, for a process that ends next:
  // the system takes its memory back whole, while freeing a large model object
  // by object took a tenth of a command-line compare. The objects stay valid
  // (and reachable, for a leak checker) until the process ends.
  void Abandon();

  // Objects in list order: for (TDbObj* obj : list) ...
  class const_iterator {
   public:
    using Base = std::vector<Entry>::const_iterator;
    using iterator_category = std::forward_iterator_tag;
    using value_type = TDbObj*;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TDbObj*;
    const_iterator() = default;
    explicit const_iterator(Base it) : it_(it) {}
    TDbObj* operator*() const { return it_->Obj.get(); }
    const_iterator& operator++() {
      ++it_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++it_;
      return old;
    }
    bool operator==(const const_iterator& o) const { return it_ == o.it_; }

   private:
    Base it_;
  };
  const_iterator begin() const {
    Settle();
    return const_iterator(entries_.begin());
  }
  const_iterator end() const {
    Settle();
    return const_iterator(entries_.end());
  }
  const std::vector<Entry>& Entries() const {
    Settle();
    return entries_;
  }

 private:
  // First position in entries_ whose key is not less than `key`.
  std::size_t LowerBound(std::string_view key) const;
  void Sort();
  // The position in pending_ of a key equal under the collation, or npos;
  // `tag` is PendingTag(key).
  std::size_t FindPending(std::string_view key, std::uint32_t tag) const;
  // Files pending_'s last entry, whose key has `tag`, in pending_slots_.
  void IndexLastPending(std::uint32_t tag);
  std::uint32_t PendingTag(std::string_view key) const;
  // Sorts the objects added out of order into entries_.
  void MergePending() const;
  // Closes the holes objects taken out left, then merges what is pending:
  // before anything that counts positions or visits every object.
  void Settle() const;
  // Takes the object at a position of entries_ out, leaving a hole.
  std::unique_ptr<TDbObj> TakeAt(std::size_t i);

  // Objects added in key order are appended to entries_. Those that are not
  // wait in pending_ until the order is asked for (by position, iteration or
  // a change of keys): inserting each into the sorted vector at once made
  // reading a script whose objects do not come in name order quadratic.
  // Adding and finding by key never merge, so a reader that looks up before
  // each add stays linear.
  mutable std::vector<Entry> entries_;  // sorted by Key under the collation
  mutable std::vector<Entry> pending_;  // keys unique, none in entries_
  // The pending keys by hash, open addressing: a slot is 0 when free, else
  // the key's tag (32 bits of its hash under the collation) above its
  // position in pending_ plus one. A lookup reads one small record per probe
  // and a key's text only when the tags agree; a node per key with a folded
  // copy of it made the lookups of a large model miss the cache several times.
  mutable std::vector<std::uint64_t> pending_slots_;
  // Entries of entries_ and pending_ whose object was taken out: the entry
  // stays, its object nil and its key in place, until the list is next
  // visited in order (Settle); an add under its key fills it. Closing each gap at once moved
  // the rest of the list each time: a script that dropped thousands of the
  // objects it had made read in a time that grew with their square.
  mutable std::size_t holes_ = 0;
  bool case_sensitive_ = true;
  std::uint64_t version_ = 0;
};

}  // namespace qln

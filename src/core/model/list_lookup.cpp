/*
 * Answers keyed questions about a model list from a hash map built in one walk, and keeps that map
 * usable while its user adds and removes objects. TListLookup stores one object and a count per
 * key, TListGroups stores a key's objects in list order, and TTablePartsLookup asks three such
 * groups. A map is used only while the list's address and version match the remembered pair, so a
 * null list_ makes the next Find rebuild it. Added and Removed run after the list has changed and
 * need the version from just before that change; otherwise they leave the map for Find to rebuild.
 */
#include "core/model/list_lookup.h"

#include <algorithm>

#include "core/model/constraint.h"
#include "core/model/db_object.h"
#include "core/model/index.h"
#include "core/model/obj_list.h"
#include "core/model/objs.h"
#include "core/model/trigger.h"

namespace qln {

// The separator keeps ("ab", "c") apart from ("a", "bc"). Even two empty names give one NUL, so
// the result is never the empty key that marks an object as not held.
std::string LookupKey(std::string_view aFirst, std::string_view aSecond) {
  std::string key;
  key.reserve(aFirst.size() + 1 + aSecond.size());
  key.append(aFirst).push_back('\0');
  key.append(aSecond);
  return key;
}

std::string LookupKey(std::string_view aFirst, std::string_view aSecond, std::string_view aThird) {
  std::string key = LookupKey(aFirst, aSecond);
  key.push_back('\0');
  key.append(aThird);
  return key;
}

std::string TableKeyLookupKey(const TDbObj& aConstraint) {
  const auto* key = dynamic_cast<const TCtrData*>(&aConstraint);
  if (key == nullptr) return {};
  switch (key->ctType()) {
    case TConstraintType::ctPKey: return LookupKey(key->TblName(), "P");
    case TConstraintType::ctUnique: return LookupKey(key->TblName(), "U");
    default: return {};
  }
}

TDbObj* TListLookup::Find(const TObjList& aList, const std::string& aKey) {
  if (list_ != &aList || version_ != aList.Version()) {
    found_.clear();
    for (TDbObj* obj : aList) {
      std::string key = key_of_(*obj);
      if (key.empty()) continue;
      const auto [at, made] = found_.try_emplace(std::move(key), TFound{obj, 1});
      if (made) continue;
      // A repeated key. For objects A, B, C in list order the entry ends as A with count 3 under
      // First and Any, and as C with count 3 under Last.
      ++at->second.Count;
      if (keeps_ == TKeeps::Last) at->second.Obj = obj;
    }
    list_ = &aList;
    version_ = aList.Version();
  }
  const auto found = found_.find(aKey);
  return found != found_.end() ? found->second.Obj : nullptr;
}

void TListLookup::Added(const TObjList& aList, std::uint64_t aVersionBefore, TDbObj* aAdded) {
  // Only an add to the list as the lookup holds it moves its version here.
  if (list_ != &aList || version_ != aVersionBefore || aList.Version() == aVersionBefore || aAdded == nullptr)
    return;
  std::string key = key_of_(*aAdded);
  if (key.empty()) {
    // The map does not hold this object and is still right, so taking the new version avoids a
    // rebuild.
    version_ = aList.Version();
    return;
  }
  const auto [at, made] = found_.try_emplace(std::move(key), TFound{aAdded, 1});
  if (!made) {
    // A second object under a key: which one is first or last depends on
    // the list's order, so the lookup is made again at the next question.
    if (keeps_ != TKeeps::Any) {
      list_ = nullptr;
      return;
    }
    ++at->second.Count;
  }
  version_ = aList.Version();
}

void TListLookup::Removed(const TObjList& aList, std::uint64_t aVersionBefore, const TDbObj* aRemoved) {
  if (list_ != &aList || version_ != aVersionBefore || aList.Version() == aVersionBefore ||
      aRemoved == nullptr)
    return;
  // The key is worked out again from the removed object, so the names it is built from must be the
  // same as when it was filed.
  std::string key = key_of_(*aRemoved);
  if (!key.empty()) {
    const auto at = found_.find(key);
    if (at == found_.end()) {
      list_ = nullptr;  // not where it should be: made anew at the next question
      return;
    }
    TFound& found = at->second;
    // With A held and a count of 2, removing B leaves A with 1. Removing A instead forces a
    // rebuild even under Any, because the map has no pointer to B.
    if (found.Obj == aRemoved && found.Count == 1) {
      found_.erase(at);
    } else if (found.Obj != aRemoved && found.Count > 1) {
      --found.Count;
    } else {
      // The one it answered went and others are left: which of them it
      // answers now depends on the list's order.
      list_ = nullptr;
      return;
    }
  }
  version_ = aList.Version();
}

const TCtrData* ReferencedTableKey(TListLookup& aTableKeys, const TObjList& aKeys, std::string_view aTable) {
  TDbObj* key = aTableKeys.Find(aKeys, LookupKey(aTable, "P"));
  if (key == nullptr) key = aTableKeys.Find(aKeys, LookupKey(aTable, "U"));
  // The cast relies on TableKeyLookupKey, which gives a key to TCtrData objects only; a lookup
  // built on another key function would break it. Null passes through.
  return static_cast<const TCtrData*>(key);
}

// The result refers into the map or to a shared empty vector. A later Added, Removed, Clear or
// rebuild can change or destroy it, so a caller that drops objects while walking needs a copy.
const std::vector<TDbObj*>& TListGroups::Find(const TObjList& aList, const std::string& aKey) {
  if (list_ != &aList || version_ != aList.Version()) {
    groups_.clear();
    // Entries are walked because each one carries the key the list filed the object under, which
    // Added later searches. Objects and ListKeys must stay parallel, index by index.
    for (const TObjList::Entry& entry : aList.Entries()) {
      std::string key = key_of_(*entry.Obj);
      if (key.empty()) continue;
      TGroup& group = groups_[std::move(key)];
      group.Objects.push_back(entry.Obj.get());
      group.ListKeys.push_back(entry.Key);
    }
    list_ = &aList;
    version_ = aList.Version();
  }
  static const std::vector<TDbObj*> kNone;
  const auto found = groups_.find(aKey);
  return found != groups_.end() ? found->second.Objects : kNone;
}

void TListGroups::Added(const TObjList& aList, std::uint64_t aVersionBefore, TDbObj* aAdded) {
  if (list_ != &aList || version_ != aVersionBefore || aList.Version() == aVersionBefore || aAdded == nullptr)
    return;
  version_ = aList.Version();
  std::string key = key_of_(*aAdded);
  if (key.empty()) return;
  // The list files an object under its ObjKeyDef and keeps its objects in
  // the order of those keys.
  TGroup& group = groups_[std::move(key)];
  std::string list_key = aAdded->ObjKeyDef();
  // Needs ListKeys sorted by the list's own comparison. If B joins A and C it lands at offset 1;
  // an equal key goes after those already there.
  const auto at = std::upper_bound(
      group.ListKeys.begin(), group.ListKeys.end(), list_key,
      [&aList](const std::string& a, const std::string& b) { return aList.CompareKeys(a, b) < 0; });
  const auto offset = at - group.ListKeys.begin();
  group.Objects.insert(group.Objects.begin() + offset, aAdded);
  group.ListKeys.insert(at, std::move(list_key));
}

void TListGroups::Removed(const TObjList& aList, std::uint64_t aVersionBefore, const TDbObj* aRemoved) {
  if (list_ != &aList || version_ != aVersionBefore || aList.Version() == aVersionBefore ||
      aRemoved == nullptr)
    return;
  version_ = aList.Version();
  const std::string key = key_of_(*aRemoved);
  if (key.empty()) return;  // an object the lookup does not hold
  const auto held = groups_.find(key);
  const auto at = held != groups_.end()
                      ? std::find(held->second.Objects.begin(), held->second.Objects.end(), aRemoved)
                      : std::vector<TDbObj*>::iterator{};
  // The first test must come first: without a group, the iterator at belongs to no vector and held
  // must not be dereferenced.
  if (held == groups_.end() || at == held->second.Objects.end()) {
    list_ = nullptr;  // not where it should be: made anew at the next question
    return;
  }
  TGroup& group = held->second;
  // ListKeys goes first because the index is computed from at, which erasing from Objects
  // invalidates.
  group.ListKeys.erase(group.ListKeys.begin() + (at - group.Objects.begin()));
  group.Objects.erase(at);
  if (group.Objects.empty()) groups_.erase(held);
}

// For an index the view points into its TblName, so it must not outlive the object or a change of
// that name.
std::optional<std::string_view> TableOfPart(const TDbObj& aPart) {
  if (const auto* key = dynamic_cast<const TCtrData*>(&aPart)) return key->TblName();
  if (const auto* index = dynamic_cast<const TIdxData*>(&aPart)) return index->TblName;
  if (const auto* trigger = dynamic_cast<const TTrgData*>(&aPart)) return trigger->OwnName();
  return std::nullopt;
}

// Changes the part's own field only. A lookup keyed by table name keeps the part under the old
// name until it is rebuilt.
void SetTableOfPart(TDbObj& aPart, std::string_view aTable) {
  if (auto* key = dynamic_cast<TCtrData*>(&aPart))
    key->SetTblName(aTable);
  else if (auto* index = dynamic_cast<TIdxData*>(&aPart))
    index->TblName = aTable;
  else if (auto* trigger = dynamic_cast<TTrgData*>(&aPart))
    trigger->SetOwnName(aTable);
}

// Returns a copy, constraints first, then indexes, then triggers, so the caller can drop parts and
// report them to Removed while walking it. Each group checks its own list's version, so a changed
// index list rebuilds Indexes alone.
std::vector<TDbObj*> TTablePartsLookup::Of(const TCustomObjs& aModel, const std::string& aTable) {
  std::vector<TDbObj*> parts;
  for (const auto& [groups, list] : {std::pair{&Constraints, &aModel.Ctr}, std::pair{&Indexes, &aModel.Idx},
                                     std::pair{&Triggers, &aModel.Trg}}) {
    const std::vector<TDbObj*>& found = groups->Find(*list, aTable);
    parts.insert(parts.end(), found.begin(), found.end());
  }
  return parts;
}

void TListGroups::Clear() {
  groups_ = {};
  // version_ can keep its old value, since with a null list_ Added and Removed return at once
  // until Find builds the map again.
  list_ = nullptr;
}

void TListLookup::Clear() {
  found_ = {};
  list_ = nullptr;
}

}  // namespace qln

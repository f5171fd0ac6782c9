#include "core/model/list_lookup.h"

#include <algorithm>

#include "core/model/constraint.h"
#include "core/model/db_object.h"
#include "core/model/obj_list.h"

namespace qln {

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
      if (keeps_ == TKeeps::Last)
        found_[std::move(key)] = obj;
      else
        found_.try_emplace(std::move(key), obj);
    }
    list_ = &aList;
    version_ = aList.Version();
  }
  const auto found = found_.find(aKey);
  return found != found_.end() ? found->second : nullptr;
}

void TListLookup::Added(const TObjList& aList, std::uint64_t aVersionBefore, TDbObj* aAdded) {
  // Only an add to the list as the lookup holds it moves its version here.
  if (list_ != &aList || version_ != aVersionBefore || aList.Version() == aVersionBefore || aAdded == nullptr)
    return;
  std::string key = key_of_(*aAdded);
  if (key.empty()) {
    version_ = aList.Version();
    return;
  }
  // A second object under a key: which one is first or last depends on the
  // list's order, so the lookup is made again at the next question.
  if (!found_.try_emplace(std::move(key), aAdded).second && keeps_ != TKeeps::Any) {
    list_ = nullptr;
    return;
  }
  version_ = aList.Version();
}

const TCtrData* ReferencedTableKey(TListLookup& aTableKeys, const TObjList& aKeys, std::string_view aTable) {
  TDbObj* key = aTableKeys.Find(aKeys, LookupKey(aTable, "P"));
  if (key == nullptr) key = aTableKeys.Find(aKeys, LookupKey(aTable, "U"));
  return static_cast<const TCtrData*>(key);
}

const std::vector<TDbObj*>& TListGroups::Find(const TObjList& aList, const std::string& aKey) {
  if (list_ != &aList || version_ != aList.Version()) {
    groups_.clear();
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
  TGroup& group = groups_[key];
  const auto at = std::find(group.Objects.begin(), group.Objects.end(), aRemoved);
  if (at == group.Objects.end()) {
    list_ = nullptr;  // not where it should be: made anew at the next question
    return;
  }
  group.ListKeys.erase(group.ListKeys.begin() + (at - group.Objects.begin()));
  group.Objects.erase(at);
}

void TListGroups::Clear() {
  groups_ = {};
  list_ = nullptr;
}

void TListLookup::Clear() {
  found_ = {};
  list_ = nullptr;
}

}  // namespace qln

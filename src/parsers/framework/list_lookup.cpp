#include "parsers/framework/list_lookup.h"

#include "core/model/constraint.h"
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
      if (keeps_ == TKeeps::First)
        found_.try_emplace(std::move(key), obj);
      else
        found_[std::move(key)] = obj;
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
  if (!found_.try_emplace(std::move(key), aAdded).second) {
    list_ = nullptr;
    return;
  }
  version_ = aList.Version();
}

void TListLookup::Clear() {
  found_ = {};
  list_ = nullptr;
}

}  // namespace qln

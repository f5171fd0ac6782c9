// A lookup of one of a model's kind lists by a key the parser chooses, where
// the list's own key does not serve (an index asked for by its schema and
// name, which the list keys by its table too; a table's primary key): the
// first or the last object in list order under each key. A statement that
// names such an object walked the whole list; a script with one such
// statement a table walked it once a table.
//
// The lookup is made from the list at the first question after the list
// changed, and kept in step with the objects the parser adds itself (Added),
// so a script that adds and asks by turns does not make it anew each time.
// The list's version tells any other change (an object gone, keys changed).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/model/model_fwd.h"

namespace qln {

class TObjList;

// Names joined into one key: by NUL, which a name may not hold (a dot it may).
std::string LookupKey(std::string_view aFirst, std::string_view aSecond);
std::string LookupKey(std::string_view aFirst, std::string_view aSecond, std::string_view aThird);
// A table's primary key (its table and "P") and unique keys (its table and
// "U"); empty for any other object: the keys a foreign key written without
// its referenced columns takes them from.
std::string TableKeyLookupKey(const TDbObj& aConstraint);

class TListLookup {
 public:
  // An object's key; empty for an object the lookup does not hold.
  using TKeyOf = std::function<std::string(const TDbObj&)>;
  enum class TKeeps { First, Last };
  explicit TListLookup(TKeyOf aKeyOf, TKeeps aKeeps = TKeeps::Last)
      : key_of_(std::move(aKeyOf)), keeps_(aKeeps) {}

  // The first or last object of the list in its order whose key is aKey;
  // nil when none.
  TDbObj* Find(const TObjList& aList, const std::string& aKey);
  // After the parser added aAdded (nil when refused) to the model, with the
  // list at aVersionBefore before it: a lookup made from the list as it was
  // files the object too.
  void Added(const TObjList& aList, std::uint64_t aVersionBefore, TDbObj* aAdded);
  // Lets go of what the lookup holds: a read ends.
  void Clear();

 private:
  TKeyOf key_of_;
  TKeeps keeps_;
  const TObjList* list_ = nullptr;  // not owned: the list the lookup was made from; nil when none
  std::uint64_t version_ = 0;       // of that list then
  std::unordered_map<std::string, TDbObj*> found_;  // not owned
};

}  // namespace qln

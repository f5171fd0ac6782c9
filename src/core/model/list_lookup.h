// A lookup of one of a model's kind lists by a key its user chooses, where
// the list's own key does not serve (an index asked for by its schema and
// name, which the list keys by its table too; a table's primary key; the
// grants of one object to one grantee): the first or the last object in list
// order under each key, or all of them. A statement that names such an object
// walked the whole list; a script with one such statement a table walked it
// once a table.
//
// The lookup is made from the list at the first question after the list
// changed, and kept in step with the objects its user adds and takes out
// itself (Added, Removed), so a reader that adds, drops and asks by turns
// does not make it anew each time. The list's version tells any other change
// (an object gone another way, keys changed).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

// What is kept in step with the objects added to and taken from a model: by
// the parser frame for a parser's lookups (TCustomParser::KeepInStep), by the
// model for its grants (TCustomObjs::AddGrant).
class TKeptListLookup {
 public:
  virtual ~TKeptListLookup() = default;
  // After aAdded (nil when refused) was added to the model, with the list at
  // aVersionBefore before it: a lookup made from the list as it was files
  // the object too.
  virtual void Added(const TObjList& aList, std::uint64_t aVersionBefore, TDbObj* aAdded) = 0;
  // After aRemoved was taken (still alive) out of the list, with the list at
  // aVersionBefore before it: a lookup made from the list as it was lets go
  // of the object, so a script that drops objects by turns with other
  // statements does not have it made anew each time.
  virtual void Removed(const TObjList& aList, std::uint64_t aVersionBefore, const TDbObj* aRemoved) = 0;
  // Lets go of what the lookup holds: a read ends.
  virtual void Clear() = 0;
};

class TListLookup : public TKeptListLookup {
 public:
  // An object's key; empty for an object the lookup does not hold.
  using TKeyOf = std::function<std::string(const TDbObj&)>;
  // Which object of a key Find answers: the first or the last in list order,
  // or any (whether a key is held at all).
  enum class TKeeps { First, Last, Any };
  explicit TListLookup(TKeyOf aKeyOf, TKeeps aKeeps = TKeeps::Last)
      : key_of_(std::move(aKeyOf)), keeps_(aKeeps) {}

  // The first, last or any object of the list whose key is aKey; nil when none.
  TDbObj* Find(const TObjList& aList, const std::string& aKey);
  void Added(const TObjList& aList, std::uint64_t aVersionBefore, TDbObj* aAdded) override;
  void Removed(const TObjList& aList, std::uint64_t aVersionBefore, const TDbObj* aRemoved) override;
  void Clear() override;

 private:
  struct TFound {
    TDbObj* Obj;  // not owned
    int Count;    // objects of the list under the key: whether one gone leaves others
  };
  TKeyOf key_of_;
  TKeeps keeps_;
  const TObjList* list_ = nullptr;  // not owned: the list the lookup was made from; nil when none
  std::uint64_t version_ = 0;       // of that list then
  std::unordered_map<std::string, TFound> found_;
};

// The key a foreign key written without its referenced columns takes them
// from: the table's primary key, else its first unique key. aTableKeys is a
// lookup of the keys by TableKeyLookupKey that keeps the first.
const TCtrData* ReferencedTableKey(TListLookup& aTableKeys, const TObjList& aKeys, std::string_view aTable);

// Every object of a list under each key, in list order (a table's indexes).
// An object added (Added) takes its place by the key the list files it
// under, so the order stays the list's.
class TListGroups : public TKeptListLookup {
 public:
  using TKeyOf = TListLookup::TKeyOf;
  explicit TListGroups(TKeyOf aKeyOf) : key_of_(std::move(aKeyOf)) {}

  // The objects whose key is aKey, in list order (not owned).
  const std::vector<TDbObj*>& Find(const TObjList& aList, const std::string& aKey);
  void Added(const TObjList& aList, std::uint64_t aVersionBefore, TDbObj* aAdded) override;
  void Removed(const TObjList& aList, std::uint64_t aVersionBefore, const TDbObj* aRemoved) override;
  void Clear() override;

 private:
  struct TGroup {
    std::vector<TDbObj*> Objects;       // not owned
    std::vector<std::string> ListKeys;  // each object's key in the list, which orders it
  };
  TKeyOf key_of_;
  const TObjList* list_ = nullptr;
  std::uint64_t version_ = 0;
  std::unordered_map<std::string, TGroup> groups_;
};

// The name of the table a key or check, an index or a trigger hangs on, as
// the object holds it; none for any other object: what the dialects build
// the keys of TTablePartsLookup from.
std::optional<std::string_view> TableOfPart(const TDbObj& aPart);
// The part hung on the table of that name (its table renamed); any other
// object is left as it is. A key that references its own table is the
// dialect's to follow.
void SetTableOfPart(TDbObj& aPart, std::string_view aTable);

// The keys and checks, indexes and triggers of each table, by a key of the
// table the dialect chooses (its schema and name, or its name as the dialect
// folds it; empty for an object on no table): what a dropped table takes
// with it. A parser keeps them in step (TCustomParser::KeepInStep); a script
// that dropped tables it had made walked each list once a table.
class TTablePartsLookup {
 public:
  explicit TTablePartsLookup(const TListGroups::TKeyOf& aTableOf)
      : Constraints(aTableOf), Indexes(aTableOf), Triggers(aTableOf) {}
  // Every key, index and trigger of the table, in list order, list by list.
  std::vector<TDbObj*> Of(const TCustomObjs& aModel, const std::string& aTable);

  TListGroups Constraints;
  TListGroups Indexes;
  TListGroups Triggers;
};

}  // namespace qln

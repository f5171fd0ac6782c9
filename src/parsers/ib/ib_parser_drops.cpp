// DROP, and the drops of ALTER TABLE: what a script takes out it takes out of
// the model too, as the server does, so that a script that makes an object
// and later drops it compares as the database built from it. A drop the
// server would refuse (a column an index or a view reads, a key another
// table's foreign key references) stops the script there; what it takes out
// of the model then matters to no comparison.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/grant.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/role.h"
#include "core/model/table.h"
#include "parsers/ib/ib_parser.h"
#include "parsers/ib/ib_parser_texts.h"
#include "parsers/ib/ib_symbols.h"

namespace qln {

namespace {

using enum TStatType;
using enum TDbObject;
using enum TDbOperation;
using namespace ib_sy;

}  // namespace

void TIbParser::ParseDrop() {
  NextSymbol();
  const TDbObject kind = ReadKindWords(false);
  std::string name;
  if (kind == dboUnknown) {
    ErrMsg(ib_text::kUnknownDrop);
    SkipUntil({kSyTerm});
  } else {
    ReadName(name);
  }
  // Only a statement read whole drops: one cut short may name another object.
  if (Sy == kSyTerm && !ErrorsInStatement()) DropObject(kind, name);
  EndStatement(stStatement, name, kind, odbDrop);
}

TDbObject TIbParser::ReadKindWords(bool aRecreate) {
  TDbObject kind = dboUnknown;
  int words = 1;  // GLOBAL TEMPORARY TABLE, PACKAGE BODY: more
  switch (Sy) {
    case kTable: kind = dboTable; break;
    case kView: kind = dboView; break;
    case kProcedure: kind = dboProcedure; break;
    case kTrigger: kind = dboTrigger; break;
    case kException: kind = dboException; break;
    case kGenerator: kind = dboGenerator; break;
    // Firebird 3: a PSQL function, in the external functions' name space.
    case kFunction: kind = dboFunction; break;
    case kDomain:
      if (!aRecreate) kind = dboDomain;
      break;
    case kIndex:
      if (!aRecreate) kind = dboIndex;
      break;
    case kExternal:
      if (aRecreate) break;
      NextSymbol();
      if (Sy == kFunction) kind = dboFunction;
      break;
    case kGlobal:  // Firebird 3 reserves it
      if (aRecreate) {
        kind = dboTable;
        words = 3;
      }
      break;
    default:
      if (IsWord("SEQUENCE")) {
        kind = dboGenerator;
      } else if (IsWord("PACKAGE")) {
        kind = dboPackage;
        if (NextWordIs("BODY")) words = 2;
      } else if (!aRecreate && IsWord("ROLE")) {
        kind = dboRole;
      } else if (aRecreate && IsWord("GLOBAL")) {
        kind = dboTable;
        words = 3;
      }
      break;
  }
  if (kind != dboUnknown)
    for (int i = 0; i < words; ++i) NextSymbol();
  return kind;
}

std::string TIbParser::GranteeKey(const TDbObj& aGrant) {
  const auto* grant = dynamic_cast<const TGntData*>(&aGrant);
  return grant != nullptr ? grant->User : std::string();
}

TDbObj* TIbParser::FindDropped(TDbObject aKind, const std::string& aName) const {
  switch (aKind) {
    case dboDomain: return Objs->GetDomain(aName);
    case dboException: return Objs->GetException(aName);
    case dboIndex: return Objs->GetIndex(aName);
    case dboProcedure: return Objs->GetProcedure(aName);
    case dboTable: return Objs->GetTable(aName);
    case dboTrigger: return Objs->GetTrigger(aName);
    case dboView: return Objs->GetView(aName);
    case dboGenerator: return Objs->GetGenerator(aName);
    // An external function and a Firebird 3 function share one name space:
    // DROP FUNCTION of a name the model holds as an external function drops it.
    case dboFunction: return Objs->GetFunction(aName);
    case dboRole: return Objs->GetRole(aName);
    default: return nullptr;  // a package: the model has none
  }
}

void TIbParser::DropObject(TDbObject aKind, const std::string& aName) {
  if (Objs == nullptr) return;
  TDbObj* dropped = FindDropped(aKind, aName);
  if (dropped == nullptr) return;
  std::vector<TDbObj*> gone;
  const TModelList home = dropped->HomeList();
  // A table or view goes with its keys, checks, indexes and triggers, and
  // its triggers with what they were granted.
  if (home == TModelList::mlTbl || home == TModelList::mlViw) {
    gone = table_parts_.Of(*Objs, aName);
    for (std::size_t i = 0, parts = gone.size(); i < parts; ++i)
      if (gone[i]->HomeList() == TModelList::mlTrg) AddGrantsGoingWith(*gone[i], gone);
  }
  AddGrantsGoingWith(*dropped, gone);
  gone.push_back(dropped);
  RemoveObjects(gone);  // freed
}

void TIbParser::AddGrantsGoingWith(const TDbObj& aObj, std::vector<TDbObj*>& aGone) {
  const std::string& name = aObj.ObjName();
  const TModelList home = aObj.HomeList();
  // The server keeps no privilege on, or of, an object that is gone: those
  // on a table, view or procedure, a role's grants to its members, and what
  // a procedure, trigger, view or role was granted.
  for (TDbObj* obj : Objs->GrantsNamed(std::span<const std::string>(&name, 1))) {
    const auto* grant = dynamic_cast<const TGntData*>(obj);
    if (grant == nullptr || grant->GntObjName != name) continue;
    const bool on_it = home == TModelList::mlRol
                           ? grant->GntObjType == dboRole
                           : grant->GntObjType == aObj.ObjType ||
                                 (home == TModelList::mlViw && grant->GntObjType == dboTable);
    if (on_it) aGone.push_back(obj);
  }
  if (!object_grantees_.contains(name)) return;
  for (TDbObj* obj : grants_by_grantee_.Find(Objs->Gnt, name)) {
    const auto* grant = static_cast<const TGntData*>(obj);
    const TDbObject held_by = grant->GntUserType;
    const bool to_it = held_by == aObj.ObjType || (home == TModelList::mlRol && held_by == dboUnknown);
    if (to_it && std::ranges::find(aGone, obj) == aGone.end()) aGone.push_back(obj);
  }
}

void TIbParser::DropColumn(TTblData& aTable, const std::string& aColumn) {
  if (Objs == nullptr) return;
  TFldData* column = aTable.FindFld(aColumn);
  if (column == nullptr) return;
  // The keys on the column go with it (the server drops a key of that column
  // alone and refuses the rest), and the checks that read it.
  std::vector<TDbObj*> gone;
  for (TDbObj* part : table_parts_.Constraints.Find(Objs->Ctr, aTable.ObjName()))
    if (static_cast<const TCtrData*>(part)->Flds.Has(aColumn)) gone.push_back(part);
  for (const auto& link : column->UseIn())
    if (link->Obj->HomeList() == TModelList::mlCtr && std::ranges::find(gone, link->Obj) == gone.end())
      gone.push_back(link->Obj);
  ForgetWaitingBodies(gone, column);
  RemoveObjects(gone);  // freed
  std::erase_if(aTable.Flds, [&](const std::unique_ptr<TFldData>& f) { return f.get() == column; });
}

void TIbParser::DropConstraint(const std::string& aTable, const std::string& aName) {
  if (Objs == nullptr) return;
  for (TDbObj* part : table_parts_.Constraints.Find(Objs->Ctr, aTable)) {
    if (part->ObjName() != aName && part->SysName != aName) continue;
    ForgetWaitingBodies({part}, nullptr);
    RemoveObjects({part});  // freed
    return;
  }
}

void TIbParser::ForgetWaitingBodies(const std::vector<TDbObj*>& aGone, const TDbObj* aColumn) {
  std::erase_if(waiting_bodies_, [&](const TWaitingBody& b) {
    return b.Obj == aColumn || std::ranges::find(aGone, b.Obj) != aGone.end();
  });
}

std::string TIbParser::TablePartKey(const TDbObj& aPart) {
  const std::optional<std::string_view> table = TableOfPart(aPart);
  return table ? std::string(*table) : std::string();
}

}  // namespace qln

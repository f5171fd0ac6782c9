/*
 * Writes the declaration of an external function and clears its users out of the way when it is
 * dropped. Before the drop, the links in UseIn lead to views and computed columns, which are
 * dropped, and each link so handled is made inactive. After the drop, the links whose user is a
 * column are followed again, this time into the master model, and what is not yet created there is
 * created.
 */
#include "core/model/external_function.h"

#include <cstddef>

#include "core/model/objs.h"
#include "core/vocabulary/dialect_text.h"

namespace qln {

namespace {

// Null is a valid argument and answers false, so the result of a failed lookup can be passed
// straight in.
bool IsComputedColumn(const TDbObj* obj) {
  return obj != nullptr && obj->IsFieldObj() && !obj->Body.empty();
}

}  // namespace

TUdfData::TUdfData(TCustomObjs* aObjs) : TDbObj(aObjs), RtnFld(std::make_unique<TFldData>(aObjs)) {
  ObjType = TDbObject::dboFunction;
  RtnFld->OwnObj = this;
}

TUdfData::~TUdfData() = default;

TFldData& TUdfData::AddParam(std::string_view name) {
  auto fld = std::make_unique<TFldData>(Objs());
  fld->ObjType = TDbObject::dboParam;
  fld->OwnObj = this;
  // This copies the function's present name; a later rename does not reach the parameter.
  fld->OwnName = ObjName();
  PrmList.push_back({std::string(name), std::move(fld)});
  return *PrmList.back().Fld;
}

void TUdfData::ForEachParam(const std::function<void(TDbObj&)>& fn) const {
  for (const TParam& p : PrmList) fn(*p.Fld);
  // The return value comes last and is visited even when there are no parameters.
  fn(*RtnFld);
}

TDbObj* TUdfData::FindParam(std::string_view name) const {
  for (const TParam& p : PrmList)
    if (p.Name == name) return p.Fld.get();
  return nullptr;
}

std::string TUdfData::Def() const {
  std::string s = "DECLARE EXTERNAL FUNCTION " + QuoteIdent(ObjName()) + "\r\n";
  // AddParam keeps the name in TParam and leaves the field's own name unset, so Def writes just
  // the type here.
  for (std::size_t i = 0; i < PrmList.size(); ++i) s += (i > 0 ? ", " : "") + PrmList[i].Fld->Def();
  if (!PrmList.empty()) s += "\r\n";
  s += "RETURNS " + RtnFld->Def() + (FreeIt ? " FREE_IT" : "") + "\r\n";
  const TDatabaseType db = TDatabaseType::dbInterBase;
  return s + "ENTRY_POINT " + DBQuotedStr(EntryPoint, db) + " MODULE_NAME " + DBQuotedStr(ModuleName, db);
}

void TUdfData::DoBeforeDrop() {
  TDbObj::DoBeforeDrop();
  TCustomObjs* target = Objs() != nullptr ? Objs()->ObjsTarget() : nullptr;
  for (std::size_t i = 0; i < UseIn().size(); ++i) {
    TDependObj& link = *UseIn()[i];
    TDbObj* user = link.Obj;
    if (!link.Active || user == nullptr) continue;
    if (user->IsFieldObj()) {
      // A view column: the view goes. A computed column: the column goes.
      if (TDbObj* view = target != nullptr ? target->Viw.Find(user->FieldOwnerName()) : nullptr) {
        view->DropDependDef();
        link.Active = false;
      } else if (IsComputedColumn(user) && user->ObjCreated()) {
        user->DropDependDef();
        link.Active = false;
      }
    } else if (user->HomeList() == TModelList::mlTbl && !link.ObjField.empty() && target != nullptr) {
      // A link from a table carries the column's name in ObjField, so the column is looked up in
      // the target's table.
      TDbObj* table = target->Tbl.Find(user->ObjKeyDef());
      TDbObj* column = table != nullptr ? table->FindField(link.ObjField) : nullptr;
      if (IsComputedColumn(column) && column->ObjCreated()) {
        column->DropDependDef();
        link.Active = false;
      }
    }
  }
}

void TUdfData::DoAfterDrop() {
  TDbObj::DoAfterDrop();
  TCustomObjs* master = Objs() != nullptr ? Objs()->ObjsMaster() : nullptr;
  // Without a separate master there is no other form to build from.
  if (master == nullptr || master == Objs()) return;
  for (std::size_t i = 0; i < UseIn().size(); ++i) {
    const TDbObj* user = UseIn()[i]->Obj;
    if (user == nullptr || !user->IsFieldObj()) continue;
    // The link's Active flag is not asked, because DoBeforeDrop may have cleared it; ObjCreated
    // decides instead.
    if (TDbObj* view = master->Viw.Find(user->FieldOwnerName()); view != nullptr && !view->ObjCreated())
      view->CreateDependDef();
    if (!IsComputedColumn(user)) continue;
    // Only into a table the target has at this point of the script.
    TDbObj* table = master->Tbl.Find(user->FieldOwnerName());
    if (table == nullptr || !table->ObjCreated() || table->CompExclude) continue;
    if (TDbObj* column = table->FindField(user->ObjName()); column != nullptr && !column->ObjCreated())
      column->CreateDependDef();
  }
}

}  // namespace qln

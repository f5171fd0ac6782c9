// The dependency walk that puts the update script in a valid order: what an
// object uses is created before it, what uses an object is taken apart before
// the object is dropped, and every step updates ObjCreated, the simulated state
// of the target at that point of the script.
#include <algorithm>
#include <cstddef>

#include "core/model/compare_run.h"
#include "core/model/db_object.h"
#include "core/model/field.h"
#include "core/model/obj_list.h"
#include "core/model/objs.h"
#include "core/model/scoped_value.h"
#include "core/model/view.h"
#include "core/script/sql_exec.h"
#include "core/script/statement.h"

namespace qln {

using enum TDatabaseType;

namespace {

// Marks an object busy for the life of one walk step and clears the mark on
// every way out.
class BusyGuard {
 public:
  explicit BusyGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyGuard() { flag_ = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool& flag_;
};

bool IsComputedField(const TDbObj* obj) {
  return obj != nullptr && obj->IsFieldObj() && !obj->Body.empty();
}

}  // namespace

void TDbObj::CreateDependDef() {
  // Reached again while its own creation is under way: a dependency cycle. The
  // outer call finishes the object; this one adds nothing.
  if (creating_) return;
  BusyGuard busy(creating_);
  DoCreateDependDef();
}

void TDbObj::DropDependDef() {
  if (dropping_) return;  // a cycle of users: the outer call drops it
  BusyGuard busy(dropping_);
  DoDropDependDef();
}

void TDbObj::DropToRebuild() {
  ScopedValue rebuilding(rebuilding_, true);
  DropDependDef();
}

void TDbObj::DoCreateDependDef() {
  DoBeforeCreate();
  if (DatabaseType() == dbPostgreSQL)
    if (TCustomSQLExec* exec = SQLExec()) exec->SetCurrentSchema(Schema());
  if (!ObjCreated()) {
    AddCreateStatement();
    if (CompareObjects().Contains(TCmpObjType::coDescription)) AddCreateDescriptions();
    SetObjCreated(true);
  }
  DoAfterCreate();
}

void TDbObj::AddCreateStatement() {
  switch (HomeList()) {
    case TModelList::mlPrc:
      AddStatement(CreateDef(), TStatType::stProcedure, ObjName(), TDbObject::dboProcedure,
                   TDbOperation::odbCreate);
      break;
    case TModelList::mlTrg:
      AddStatement(CreateDef(), TStatType::stTrigger, ObjName(), TDbObject::dboTrigger,
                   TDbOperation::odbCreate);
      KeepCreateBody();
      for (auto& link : UseIn()) link->Active = false;
      break;
    default: {
      std::string owner = ObjType == TDbObject::dboField ? FieldOwnerName() : std::string();
      std::string text = CreateDef();
      AddStatement(text, DDLStatementType(text), ObjFullName(), ObjType, TDbOperation::odbCreate, owner);
      SetObjCreated(true);
      break;
    }
  }
}

void TDbObj::AddCreateDescriptions() {
  TCustomSQLExec* exec = SQLExec();
  if (exec == nullptr) return;
  if (IsFieldObj()) {
    if (!Description.empty()) exec->AddDescription(*this);
  } else if (HomeList() == TModelList::mlPrc) {
    if (!Description.empty()) exec->AddDescription(*this);
    ForEachParam([exec](TDbObj& param) {
      if (!param.Description.empty()) exec->AddDescription(param);
    });
  }
}

void TDbObj::DoAfterCreate() {
  SetObjCreated(true);
}

void TDbObj::DoBeforeCreate() {
  if (IsFieldObj()) {
    // A computed column that reads its own table does not force the table.
    std::string owner = FieldOwnerName();
    for (auto& link : UseOf())
      if (link->Obj != nullptr && link->Obj->ObjName() == owner) link->Active = false;
  }
  // By index: creating a used object may add statements but never links.
  for (std::size_t i = 0; i < UseOf().size(); ++i) {
    TDependObj& link = *UseOf()[i];
    if (link.Active && link.Obj != nullptr) HandleUseOfForCreate(link);
  }
}

void TDbObj::HandleUseOfForCreate(TDependObj& link) {
  TDbObj* used = link.Obj;
  const TDatabaseType db = DatabaseType();

  // 1. A whole table.
  if (IsOfList(used, TModelList::mlTbl) && link.ObjField.empty()) {
    if (IsComputedField(this)) {
      // The table comes first without its computed columns, unless this column
      // reads another computed column of that table, which must exist first.
      bool reads_computed = std::ranges::any_of(UseOf(), [used](const std::unique_ptr<TDependObj>& l) {
        return IsComputedField(l->Obj) && l->Obj->FieldOwner() == used;
      });
      used->CreateWithComputedSkipped(!reads_computed);
    } else if (!IsOfList(this, TModelList::mlTbl)) {
      used->CreateDependDef();
    } else if (used->ObjName() != ObjName()) {
      used->CreateDependDef();
    }
    link.Active = false;
    return;
  }
  // 2. A column of a table that is missing.
  if (used->IsFieldObj() && IsOfList(used->FieldOwner(), TModelList::mlTbl) && !used->ObjCreated()) {
    used->CreateDependDef();
    link.Active = false;
    return;
  }
  // 3. A trigger on a missing view: the view first; the link stays for the drop side.
  if (IsOfList(this, TModelList::mlTrg) && IsOfList(used, TModelList::mlViw) && !used->ObjCreated()) {
    used->CreateDependDef();
    return;
  }
  // 4. A table and a column (not a table's) named after it.
  if (IsOfList(this, TModelList::mlTbl) && used->IsFieldObj() && !IsOfList(used->FieldOwner(), TModelList::mlTbl) &&
      used->FieldOwnerName() == ObjName()) {
    link.Active = false;
    return;
  }
  // 5. A missing procedure the target does not have either.
  if (IsOfList(used, TModelList::mlPrc) && !used->ObjCreated()) {
    TCustomObjs* target = objs_ != nullptr ? objs_->ObjsTarget() : nullptr;
    if (target == nullptr || target->Prc.Find(used->ObjName()) == nullptr) {
      if (db == dbPostgreSQL || db == dbSybaseASE || (db == dbMSSQL && used->ReturnsTableResult())) {
        used->CreateDependDef();
      } else {
        // A stub first; the procedure alter pass writes the real body later.
        AddStatement(used->EmptyDef(), TStatType::stProcedure, used->ObjName(), TDbObject::dboProcedure,
                     TDbOperation::odbEmptyCreate);
        used->MarkRestoreBody();
        used->SetObjCreated(true);
      }
      link.Active = false;
      return;
    }
  }
  // 6. A missing view.
  if (IsOfList(used, TModelList::mlViw) && !used->ObjCreated()) {
    if (!(IsOfList(this, TModelList::mlViw) && used->ObjName() == ObjName())) used->CreateDependDef();
    link.Active = false;
  }
}

void TDbObj::DoDropDependDef() {
  if (!ObjCreated()) return;
  // A table or generator the master still has is changed, never dropped: that
  // would lose its data. The master files it under the pairing key, which is
  // not the bare name where schemas qualify it or a db_prefix is stripped.
  TCustomObjs* master = objs_ != nullptr ? objs_->ObjsMaster() : nullptr;
  if (master != nullptr && !rebuilding_) {
    auto master_has = [this](const TObjList& list) {
      return list.Find(ObjKeyDef()) != nullptr || list.Find(ObjName()) != nullptr;
    };
    if (ObjType == TDbObject::dboTable && master_has(master->Tbl)) return;
    if (ObjType == TDbObject::dboGenerator && master_has(master->Gnr)) return;
  }
  DoBeforeDrop();
  if (ObjCreated()) {
    ForEachField([](TDbObj& field) { field.SetObjCreated(false); });
    const std::string& name = ObjName().empty() ? SysName : ObjName();
    std::string owner = IsFieldObj() ? FieldOwnerName() : std::string();
    const std::string text = DropDef();
    // A drop the dialect has no statement for is a comment in the script.
    const TStatType type = DDLStatementType(text);
    AddStatement(text, type, name, ObjType,
                 type == TStatType::stComment ? TDbOperation::odbComment : TDbOperation::odbDrop, owner);
    SetObjCreated(false);
    // What the script dropped is on record for the passes that rebuild it.
    if (TCompareRun* run = objs_ != nullptr ? objs_->Run() : nullptr) run->Dropped(*this);
  }
  DoAfterDrop();
}

void TDbObj::DoAfterDrop() {
  SetObjCreated(false);
}

void TDbObj::DoBeforeDrop() {
  const std::string own_name = IsFieldObj() ? FieldOwnerName() : std::string();
  for (std::size_t i = 0; i < UseIn().size(); ++i) {
    TDependObj& link = *UseIn()[i];
    if (link.Obj == nullptr) continue;
    // 1. A column's own table is not one of its users.
    if (IsFieldObj() && link.Obj->ObjName() == own_name) link.Active = false;
    // 2. A created view is taken apart again even when handled before; users
    // that no longer exist need nothing.
    if (IsOfList(link.Obj, TModelList::mlViw) && link.Obj->ObjCreated())
      link.Active = true;
    else if (!link.Obj->ObjCreated())
      link.Active = false;
    if (!link.Active) continue;
    HandleUseInForDrop(link);
  }
  if (IsOfList(this, TModelList::mlPrc)) EmptyProcedureBeforeDrop();
}

void TDbObj::HandleUseInForDrop(TDependObj& link) {
  TDbObj* user = link.Obj;
  const TDatabaseType db = DatabaseType();
  // 3. A routine that calls this object gets an empty body (it is restored later).
  if (IsOfList(user, TModelList::mlPrc)) {
    if (db != dbSybaseASE) user->AssignEmptyBody(true);
    link.Active = false;
    return;
  }
  // 4. A computed column that reads this view.
  if (IsOfList(this, TModelList::mlViw) && IsComputedField(user)) {
    user->DropDependDef();
    link.Active = false;
    return;
  }
  // 5. A view that uses this object: views are dropped and created again.
  if (IsOfList(user, TModelList::mlViw)) {
    // A view already being dropped further up (a cycle) is dropped by that
    // call; marking it gone here would leave it in the target unwritten.
    const bool finished_elsewhere = user->dropping_;
    // That view still reads this one, and the server refuses to drop a view
    // another reads: where it can, the view is first altered to read nothing.
    if (finished_elsewhere)
      if (const auto* view = dynamic_cast<const TViwData*>(user); view != nullptr)
        if (const std::string empty = view->EmptyAlterDef(); !empty.empty())
          AddStatement(empty, DDLStatementType(empty), user->ObjName(), TDbObject::dboView,
                       TDbOperation::odbEmpty);
    user->DropDependDef();
    if (!finished_elsewhere) user->SetObjCreated(false);
    link.Active = false;
    return;
  }
  // 6. A view column that reads this procedure: the view goes.
  if (IsOfList(this, TModelList::mlPrc) && user->IsFieldObj() && IsOfList(user->FieldOwner(), TModelList::mlViw)) {
    user->FieldOwner()->DropDependDef();
    link.Active = false;
    return;
  }
  // 6b. A PostgreSQL column whose default calls this function.
  if (db == dbPostgreSQL && IsOfList(this, TModelList::mlPrc) && IsOfList(user->FieldOwner(), TModelList::mlTbl) &&
      !IsComputedField(user)) {
    if (auto* column = dynamic_cast<TFldData*>(user)) column->LeaveDroppedFunction();
    link.Active = false;
    return;
  }
  // 7. A trigger: dropped where a trigger cannot be altered to an empty body.
  // One left out of the comparison is never touched.
  if (IsOfList(user, TModelList::mlTrg)) {
    if (user->CompExclude) {
      // left as it is
    } else if (db == dbPostgreSQL || db == dbSybaseASE) {
      user->DropDependDef();
    } else if (!user->HasEmptyBody()) {
      user->SetEmptyBody();
      AddStatement(user->AlterDef(), TStatType::stTrigger, user->ObjName(), TDbObject::dboTrigger,
                   TDbOperation::odbEmpty);
    }
    link.Active = false;
    return;
  }
  // 8. A grant is given again by the grant pass.
  if (IsOfList(user, TModelList::mlGnt)) {
    user->SetObjCreated(false);
    link.Active = false;
  }
}

void TDbObj::EmptyProcedureBeforeDrop() {
  if (!HasEmptyBody()) {
    SetEmptyBody();
    for (auto& link : UseOf()) link->Active = false;
  }
  for (std::size_t i = 0; i < UseIn().size(); ++i) {
    TDependObj& link = *UseIn()[i];
    if (!link.Active || link.Obj == nullptr || !link.Obj->ObjCreated()) continue;
    if (link.Obj->IsFieldObj()) {
      TDbObj* view = link.Obj->FieldOwner();
      if (!IsOfList(view, TModelList::mlViw)) continue;
      view->DropDependDef();
    } else {
      link.Obj->DropDependDef();
    }
    link.Active = false;
  }
}

}  // namespace qln

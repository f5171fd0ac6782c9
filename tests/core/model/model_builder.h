// Models built in code for tests (tests/core/model/; include it as
// "core/model/model_builder.h" from any test program of the core layer). Views, procedures and triggers are
// the real kinds, named at construction and given builder helpers; small test kinds stand in for tables and
// their columns: they answer the dependency walk's hooks the way the real kinds do and write short, readable
// DDL ("CREATE TABLE T (ID INTEGER)"), so a test can read the script it gets.
//
//   TModelBuilder m(TDatabaseType::dbInterBase);
//   auto& v1 = m.View("V1");
//   auto& v2 = m.View("V2");
//   m.Uses(v2, v1);                       // V2 selects from V1
//
//   TComparePair p;                       // master and target of one comparison
//   p.Master.View("V1"); ...; p.Pair();   // counterparts and ObjCreated as a run sets them
//   p.Statements()                        // {"V1: create", "V2: create"}
//   p.Script()                            // the same with the comments between them
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/extract/db_structure.h"
#include "core/model/db_object.h"
#include "core/model/domain.h"
#include "core/model/exception.h"
#include "core/model/external_function.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/scoped_value.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/script/plain_sql_exec.h"
#include "core/script/sql_exec.h"

namespace qln::test {

// A column, parameter or data type.
class TTestField : public TDbObj {
 public:
  TTestField(TCustomObjs* objs, TDbObj* owner, std::string_view name) : TDbObj(objs), OwnObj(owner) {
    ObjType = TDbObject::dboField;
    SetObjName(name);
    if (owner != nullptr) OwnName = owner->ObjName();
  }
  std::string_view ClassName() const override { return "TTestField"; }
  bool IsFieldObj() const override { return true; }
  TDbObj* FieldOwner() const override { return OwnObj; }
  std::string FieldOwnerName() const override { return OwnName; }
  std::string Def() const override {
    return QuoteIdent(ObjName()) + (Body.empty() ? " INTEGER" : " COMPUTED BY (" + Body + ")");
  }
  std::string CreateDef() override {
    TDbObj::CreateDef();
    return "ALTER TABLE " + QuoteIdent(OwnName) + " ADD " + Def();
  }

  std::string OwnName;
  TDbObj* OwnObj = nullptr;  // not owned
};

// What tables and views share: an ordered column list.
class TTestFieldOwner : public TDbObj {
 public:
  using TDbObj::TDbObj;
  TTestField& AddField(std::string_view name, std::string_view computed_by = {}) {
    Flds.push_back(std::make_unique<TTestField>(Objs(), this, name));
    Flds.back()->Body = computed_by;
    return *Flds.back();
  }
  void ForEachField(const std::function<void(TDbObj&)>& fn) const override {
    for (auto& f : Flds) fn(*f);
  }
  TDbObj* FindField(std::string_view name) const override {
    for (auto& f : Flds)
      if (f->ObjName() == name) return f.get();
    return nullptr;
  }
  std::vector<std::unique_ptr<TTestField>> Flds;  // owned, in column order
};

class TTestTable : public TTestFieldOwner {
 public:
  TTestTable(TCustomObjs* objs, std::string_view name) : TTestFieldOwner(objs) {
    ObjType = TDbObject::dboTable;
    SetObjName(name);
  }
  std::string_view ClassName() const override { return "TTestTable"; }
  TModelList HomeList() const override { return TModelList::mlTbl; }
  std::string Def() const override {
    std::string cols;
    for (auto& f : Flds) {
      if (SkipComputedDef && !f->Body.empty()) continue;
      cols += (cols.empty() ? "" : ", ") + f->Def();
    }
    return "CREATE TABLE " + QuoteIdent(ObjName()) + " (" + cols + ")";
  }
  std::string DropDef() const override { return TDbObj::DropDef() + "DROP TABLE " + QuoteIdent(ObjName()); }
  void CreateWithComputedSkipped(bool skip) override {
    ScopedValue switched(SkipComputedDef, skip);
    CreateDependDef();
  }
  bool SkipComputedDef = false;
};

// The real view, named at construction, with a column builder.
class TTestView : public TViwData {
 public:
  TTestView(TCustomObjs* objs, std::string_view name) : TViwData(objs) { SetObjName(name); }
  TFldData& AddField(std::string_view name, TDBFieldType type = TDBFieldType::iftInteger) {
    auto f = std::make_unique<TFldData>(Objs());
    f->SetObjName(name);
    f->FieldType = type;
    return *AddFld(std::move(f));
  }
};

// The real procedure, named at construction, with a body that does something
// and builders of parameters and return values (INTEGER unless told).
class TTestProc : public TPrcData {
 public:
  TTestProc(TCustomObjs* objs, std::string_view name) : TPrcData(objs) {
    SetObjName(name);
    Body = "BEGIN SUSPEND; END";
  }
  TFldData& AddParam(std::string_view name, TDBFieldType type = TDBFieldType::iftInteger) {
    return *TPrcData::AddParam(Make(name, type));
  }
  TFldData& AddReturn(std::string_view name, TDBFieldType type = TDBFieldType::iftInteger) {
    return *TPrcData::AddReturn(Make(name, type));
  }

 private:
  std::unique_ptr<TFldData> Make(std::string_view name, TDBFieldType type) {
    auto f = std::make_unique<TFldData>(Objs());
    f->ObjType = TDbObject::dboParam;
    f->SetObjName(name);
    f->FieldType = type;
    return f;
  }
};

// The real trigger, named at construction, with a body that does something;
// its owner is set with SetOwnName.
class TTestTrigger : public TTrgData {
 public:
  TTestTrigger(TCustomObjs* objs, std::string_view name) : TTrgData(objs) {
    SetObjName(name);
    Body = "AS BEGIN NEW.ID = 1; END";
  }
};

// An index, filed by its own name and judged by its table's.
class TTestIndex : public TDbObj {
 public:
  TTestIndex(TCustomObjs* objs, std::string_view name, std::string_view table)
      : TDbObj(objs), TblName(table) {
    ObjType = TDbObject::dboIndex;
    SetObjName(name);
  }
  std::string_view ClassName() const override { return "TTestIndex"; }
  TModelList HomeList() const override { return TModelList::mlIdx; }
  std::string TableNameOf() const override { return TblName; }
  std::string TblName;
};

// A kind the model has no list for.
class TTestStray : public TDbObj {
 public:
  TTestStray(TCustomObjs* objs, std::string_view name) : TDbObj(objs) { SetObjName(name); }
  std::string_view ClassName() const override { return "TTestStray"; }
};

// A domain of the model's dialect whose data type is of `type` (not filed).
inline std::unique_ptr<TDmnData> MakeDomain(TCustomObjs* objs, std::string_view name, TDBFieldType type) {
  auto d = std::make_unique<TDmnData>(objs);
  d->SetObjName(name);
  d->fData->FieldType = type;
  return d;
}

// What an object uses, in link order: "TABLE", "TABLE.COLUMN" or a name.
inline std::vector<std::string> UsedNames(const TDbObj& obj) {
  std::vector<std::string> out;
  for (const auto& link : obj.UseOf()) {
    const TDbObj* used = link->Obj;
    out.push_back(used->IsFieldObj() ? used->FieldOwnerName() + "." + used->ObjName() : used->ObjName());
  }
  return out;
}

// One model in a holder, with a statement list of its dialect.
class TModelBuilder {
 public:
  explicit TModelBuilder(TDatabaseType db = TDatabaseType::dbInterBase) : Exec(db) {
    Objs().SetDatabaseType(db);
    Objs().SetSQLExec(&Exec);
  }

  TObjs& Objs() { return *Holder.Metadata(); }

  TTestTable& Table(std::string_view name, std::initializer_list<std::string_view> columns = {}) {
    auto t = std::make_unique<TTestTable>(&Objs(), name);
    for (auto c : columns) t->AddField(c);
    return Add(std::move(t));
  }
  TTestView& View(std::string_view name, std::string_view select = "SELECT 1 FROM RDB$DATABASE") {
    auto v = std::make_unique<TTestView>(&Objs(), name);
    v->Body = select;
    return Add(std::move(v));
  }
  TTestProc& Procedure(std::string_view name) { return Add(std::make_unique<TTestProc>(&Objs(), name)); }
  TTestTrigger& Trigger(std::string_view name) { return Add(std::make_unique<TTestTrigger>(&Objs(), name)); }
  TExcData& Exception(std::string_view name) {
    auto e = std::make_unique<TExcData>(&Objs());
    e->SetObjName(name);
    return Add(std::move(e));
  }
  TDmnData& Domain(std::string_view name, TDBFieldType type) { return Add(MakeDomain(&Objs(), name, type)); }
  TGnrData& Generator(std::string_view name) {
    auto g = std::make_unique<TGnrData>(&Objs());
    g->SetObjName(name);
    return Add(std::move(g));
  }
  // An external function returning INTEGER BY VALUE, from module "m" at entry point "f".
  TUdfData& Function(std::string_view name) {
    auto f = std::make_unique<TUdfData>(&Objs());
    f->SetObjName(name);
    f->RtnFld->FieldType = TDBFieldType::iftInteger;
    f->RtnFld->FncByValue = true;
    f->EntryPoint = "f";
    f->ModuleName = "m";
    return Add(std::move(f));
  }
  // A free-standing TFldData of this model, owned by the builder (for type texts).
  TFldData& Field(std::string_view name, TDBFieldType type) {
    FreeFields.push_back(std::make_unique<TFldData>(&Objs()));
    FreeFields.back()->SetObjName(name);
    FreeFields.back()->FieldType = type;
    return *FreeFields.back();
  }

  // user uses used (or its column `field`).
  TDependObj* Uses(TDbObj& user, TDbObj& used, std::string_view field = {}) {
    return Objs().LinkDepend(&user, &used, field);
  }

  // Files an object; the test fails loudly when the model refused it.
  template <typename T>
  T& Add(std::unique_ptr<T> obj) {
    TDbObj* filed = Objs().AddObj(std::move(obj));
    if (filed == nullptr) throw std::logic_error("test model refused an object");
    return static_cast<T&>(*filed);
  }

  TDBStructure Holder;                                // holds and owns the model
  TPlainSQLExec Exec;                                 // the statements the model's objects write
  std::vector<std::unique_ptr<TFldData>> FreeFields;  // made by Field, freed before the model
};

// The two models of one comparison, linked, writing into the target's dialect.
class TComparePair {
 public:
  explicit TComparePair(TDatabaseType db = TDatabaseType::dbInterBase) : Master(db), Target(db), Exec(db) {
    Master.Objs().CompareRole = TCompareRoleType::crMasterRole;
    Target.Objs().CompareRole = TCompareRoleType::crTargetRole;
    Master.Objs().SetLinkedObjs(&Target.Objs());
    Target.Objs().SetLinkedObjs(&Master.Objs());
    Master.Objs().SetSQLExec(&Exec);
    Target.Objs().SetSQLExec(&Exec);
  }

  // As a comparison run prepares the models: objects of equal keys become
  // counterparts; a master object exists in the target exactly when it has a
  // counterpart, every target object exists.
  void Pair() {
    for (TModelList l : TCustomObjs::kAllLists) {
      TObjList& m = *Master.Objs().List(l);
      TObjList& t = *Target.Objs().List(l);
      for (TDbObj* obj : m)
        if (TDbObj* other = t.Find(obj->ObjKeyDef())) {
          obj->SetRefObj(other);
          other->SetRefObj(obj);
        }
    }
    auto init = [](TObjs& objs, bool all) {
      for (TModelList l : TCustomObjs::kAllLists)
        for (TDbObj* obj : *objs.List(l)) {
          bool created = all || obj->RefObj() != nullptr;
          obj->SetObjCreated(created);
          obj->ForEachField([created](TDbObj& f) { f.SetObjCreated(created); });
        }
    };
    init(Master.Objs(), false);
    init(Target.Objs(), true);
  }

  // The script as captions ("V1: create"), in order.
  std::vector<std::string> Script() const {
    std::vector<std::string> out;
    for (int i = 0; i < Exec.StatementsCount(); ++i) out.push_back(Exec.GetStatement(i)->Caption());
    return out;
  }
  // The same without the comments.
  std::vector<std::string> Statements() const {
    std::vector<std::string> out;
    for (const TStatement* st : StatementObjects()) out.push_back(st->Caption());
    return out;
  }
  // The statements that are not comments, in order.
  std::vector<const TStatement*> StatementObjects() const {
    std::vector<const TStatement*> out;
    for (int i = 0; i < Exec.StatementsCount(); ++i)
      if (Exec.GetStatement(i)->Typ != TStatType::stComment) out.push_back(Exec.GetStatement(i));
    return out;
  }

  TModelBuilder Master;
  TModelBuilder Target;
  TPlainSQLExec Exec;  // the update script
};

}  // namespace qln::test

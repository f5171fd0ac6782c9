// The compare passes of views.
#include "core/engine/view_passes.h"

#include <string>

#include "core/engine/pass_section.h"
#include "core/engine/quillon.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/view.h"
#include "core/script/sql_exec.h"
#include "rtl/text.h"

namespace qln {

namespace {

TViwData* AsView(TDbObj* obj) {
  return dynamic_cast<TViwData*>(obj);
}

// Column descriptions disappear with a dropped view, so after it is made again they are written
// for each column that has one, whether or not the text changed.
void AddColumnDescriptions(TCustomSQLExec& exec, const TViwData& view) {
  for (const auto& f : view.Flds)
    if (!f->Description.empty()) exec.AddDescription(*f);
}

}  // namespace

void DropViews(TCustomObjs& /*MObjs*/, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
               TCmpObjSetType /*CompareObjects*/) {
  TPassSection section(SQLExec);
  for (TDbObj* obj : TObjs.Viw) {
    TViwData* t = AsView(obj);
    // Views with a master counterpart are left to AlterViews, and those no longer ObjCreated()
    // were already dropped by an earlier step of the script.
    if (t == nullptr || t->CompExclude || t->RefObj() != nullptr || !t->ObjCreated()) continue;
    section.Item(t->GenComment("Drop View..."));
    t->DropDependDef();
    // Keeps the model in step with the script: once dropped, the view has no definition in the
    // target.
    t->SetCurrentDefinition({});
  }
}

void CreateViews(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  const bool descriptions = Quillon.CompareObjects().Contains(TCmpObjType::coDescription);
  TPassSection section(*exec);
  for (TDbObj* obj : master->Viw) {
    TViwData* m = AsView(obj);
    // A view the script created already (as a dependency, or in the first run
    // of this pass) needs nothing more.
    if (m == nullptr || m->CompExclude || m->ObjCreated()) continue;
    // RefObj() is not tested, unlike in CreateTriggers, so a paired view that is missing at this
    // point is made here too.
    section.Item(m->GenComment("Create Views..."));
    m->CreateDependDef();
    // The view is fresh from the master, so a pending request to make it again is met. Left set,
    // it would have AlterViews drop and create the view a second time.
    m->SetReCreate(false);
    if (descriptions && !m->Description.empty()) exec->AddDescription(*m);
    // The counterpart takes over the new definition. With equal definitions and ReCreate()
    // cleared, AlterViews finds such a pair unchanged and looks only at its descriptions.
    if (TDbObj* t = m->RefObj()) t->SetCurrentDefinition(m->CurrentDefinition());
  }
}

void AlterViews(TCustomObjs& MObjs, TCustomObjs& /*TObjs*/, TCustomSQLExec& SQLExec,
                TCmpObjSetType CompareObjects) {
  const bool descriptions = CompareObjects.Contains(TCmpObjType::coDescription);
  TPassSection section(SQLExec);
  for (TDbObj* obj : MObjs.Viw) {
    TViwData* m = AsView(obj);
    TViwData* t = m != nullptr ? AsView(m->RefObj()) : nullptr;
    if (t == nullptr || m->CompExclude || t->CompExclude) continue;
    // Equal definitions do not suffice: a view marked ReCreate goes through the drop and create
    // below even when its text is the same on both sides.
    if (m->CurrentDefinition() == t->CurrentDefinition() && !m->ReCreate()) {
      if (!descriptions) continue;
      if (m->Description != t->Description) {
        SQLExec.AddDescription(*m);
        SQLExec.AddComment(kCrLf);
      }
      for (const auto& f : m->Flds)
        if (const TDbObj* other = f->RefObj(); other != nullptr && other->Description != f->Description)
          SQLExec.AddDescription(*f);
      continue;
    }
    const std::string recreate = m->ReCreate() ? " (recreate)" : "";
    section.Item(m->GenComment("Alter View (Drop, Create)..."));
    SQLExec.AddComment(m->GenComment("Drop altered view: " + t->ObjName() + recreate));
    // The order matters from here on: the target view is dropped and its definition cleared, the
    // master view is marked as not created, and only then is it created. Its creation thus starts
    // from a state in which neither side claims that the view exists.
    t->DropDependDef();
    t->SetCurrentDefinition({});
    m->SetObjCreated(false);
    SQLExec.AddComment(m->GenComment("Create altered view: " + t->ObjName() + recreate));
    m->CreateDependDef();
    // Both sides now hold the same definition, and with ReCreate cleared next, a further run of
    // the pass leaves this pair alone.
    t->SetCurrentDefinition(m->CurrentDefinition());
    m->SetReCreate(false);
    if (descriptions) {
      if (!m->Description.empty()) SQLExec.AddDescription(*m);
      AddColumnDescriptions(SQLExec, *m);
    }
  }
}

}  // namespace qln

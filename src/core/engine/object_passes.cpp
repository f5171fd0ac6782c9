/*
 * Runs each pass over one model list, which the member pointer in `kind` picks out of the master's
 * or the target's objects. Creating and altering walk the master's list, dropping walks the
 * target's; RefObj leads to an object's counterpart, and ObjCreated tells whether it stands at
 * this point of the script. The statements come from the objects' own CreateDependDef and
 * DropDependDef.
 */
#include "core/engine/object_passes.h"

#include "core/engine/pass_section.h"
#include "core/engine/quillon.h"
#include "core/model/db_object.h"
#include "core/model/objs.h"

namespace qln {

std::string PlainComment(const TDbObj& /*by*/, std::string_view text) {
  return "/* " + std::string(text) + " */";
}

std::string DialectComment(const TDbObj& by, std::string_view text) {
  return by.GenComment(text);
}

void CreateObjects(TQuillon& Quillon, const TObjectPasses& kind,
                   const std::function<void(TDbObj& m)>& after) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  TPassSection section(*exec);
  // A pass that runs twice (rules on MS SQL) finds what it created done.
  for (TDbObj* m : master->*kind.List) {
    if (m->CompExclude || m->ObjCreated()) continue;
    section.Item(kind.Header(*m, kind.Create));
    m->CreateDependDef();
    if (after) after(*m);
  }
}

void AlterObjects(
    TQuillon& Quillon, const TObjectPasses& kind,
    const std::function<void(TDbObj& m, TDbObj& t, bool recreated, TPassSection& section)>& after) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  TPassSection section(*exec);
  for (TDbObj* m : master->*kind.List) {
    TDbObj* t = m->RefObj();
    if (t == nullptr || m->CompExclude || t->CompExclude) continue;
    // Taken before the drop and handed to `after`, which can then tell a pair made anew from one
    // left standing.
    const bool recreated = m->Def() != t->Def();
    if (recreated) {
      section.Item(kind.Header(*t, kind.Alter));
      // The drop goes first: the old object has to be gone before its counterpart is made.
      t->DropDependDef();
      m->CreateDependDef();
    }
    if (after) {
      // The header the callback may ask for is made by the target's object too.
      section.SetHeader(kind.Header(*t, kind.Alter));
      after(*m, *t, recreated, section);
    }
  }
}

void DropObjects(TQuillon& Quillon, const TObjectPasses& kind) {
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (target == nullptr || exec == nullptr) return;
  TPassSection section(*exec);
  for (TDbObj* t : target->*kind.List) {
    // An earlier drop may have taken this object along; a second one would name something no
    // longer there.
    if (t->CompExclude || t->RefObj() != nullptr || !t->ObjCreated()) continue;
    section.Item(kind.Header(*t, kind.Drop));
    t->DropDependDef();
  }
}

}  // namespace qln

// The compare passes of grants.
#include "core/engine/grant_passes.h"

#include <string>

#include "core/engine/pass_section.h"
#include "core/engine/quillon.h"
#include "core/model/grant.h"
#include "core/model/objs.h"
#include "core/script/sql_exec.h"
#include "core/vocabulary/dialect_text.h"

namespace qln {

namespace {

using enum TCmpObjType;

TGntData* AsGrant(TDbObj* obj) {
  return dynamic_cast<TGntData*>(obj);
}

// A grant of a kind the compare set leaves out (role, user or object grants)
// is neither given nor revoked; a plain grant goes with the pass itself.
bool Compared(const TGntData& grant, TCmpObjSetType compare) {
  const TCmpObjType kind = grant.CmpGrantType;
  if (kind == coRoleGrant || kind == coUserGrant || kind == coObjGrant) return compare.Contains(kind);
  return true;
}

}  // namespace

void DropGrants(TQuillon& Quillon) {
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (target == nullptr || exec == nullptr) return;
  TPassSection section(*exec);
  for (TDbObj* obj : target->Gnt) {
    TGntData* grant = AsGrant(obj);
    if (grant == nullptr || grant->CompExclude || !Compared(*grant, Quillon.CompareObjects()) ||
        !grant->ObjCreated())
      continue;
    const std::string def = grant->Def();
    if (grant->RefObj() != nullptr && grant->RefObj()->Def() == def) continue;
    section.Item();
    // A text read from the database may hold "*/": the comment must not end early.
    exec->AddComment("/* DROP: -- " + CommentSafe(def) + " */");
    exec->Add(grant->DropDef(), TStatType::stStatement, def, TDbObject::dboGrant, TDbOperation::odbDrop);
    grant->SetObjCreated(false);
  }
}

void CreateGrants(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  TPassSection section(*exec, "/* Create(Add) Crant */");
  for (TDbObj* obj : master->Gnt) {
    TGntData* grant = AsGrant(obj);
    // A grant the target has is still there unless the script took it away
    // (its view dropped and created again clears ObjCreated of the pair).
    if (grant == nullptr || grant->CompExclude || !Compared(*grant, Quillon.CompareObjects()) ||
        grant->ObjCreated())
      continue;
    section.Item();
    exec->Add(grant->CreateDef(), TStatType::stStatement, grant->Def(), TDbObject::dboGrant,
              TDbOperation::odbCreate);
    grant->SetObjCreated(true);
  }
}

}  // namespace qln

/*
 * Writes the script for packages, pairing them by ObjKeyDef in the other model's list rather than
 * through RefObj. Dropping goes through the object's DropDependDef, while creating and altering
 * add the header and body texts straight to the script. A changed package is written over without
 * being dropped first.
 */
#include "core/engine/package_passes.h"

#include <string>

#include "core/engine/pass_section.h"
#include "core/engine/quillon.h"
#include "core/model/objs.h"
#include "core/model/package.h"
#include "core/script/sql_exec.h"

namespace qln {

namespace {

TPkgData* AsPackage(TDbObj* obj) {
  // Gives null for a null pointer too, so a failed Find passes through to the caller's test.
  return dynamic_cast<TPkgData*>(obj);
}

void AddPackageStatement(TCustomSQLExec& exec, const TPkgData& pkg, const std::string& text,
                         TDbOperation op) {
  exec.Add(text, TStatType::stStatement, pkg.ObjName(), TDbObject::dboPackage, op);
}

// The header and the body as statements of their own: as one statement
// the "/" line between them would reach the server.
void AddCreatePackage(TCustomSQLExec& exec, const TPkgData& pkg) {
  AddPackageStatement(exec, pkg, pkg.HeaderDef(), TDbOperation::odbCreate);
  if (!pkg.Body.empty()) AddPackageStatement(exec, pkg, pkg.BodyDef(), TDbOperation::odbCreate);
}

}  // namespace

void DropPackages(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || target == nullptr || exec == nullptr) return;
  TPassSection section(*exec, "/* Drop package... */");
  for (TDbObj* t : target->Pkg) {
    if (t->CompExclude || !t->ObjCreated() || master->Pkg.Find(t->ObjKeyDef()) != nullptr) continue;
    section.Item();
    t->DropDependDef();
  }
}

void AlterPackages(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || target == nullptr || exec == nullptr) return;
  TPassSection section(*exec, "/* Alter package... */");
  for (TDbObj* obj : master->Pkg) {
    TPkgData* m = AsPackage(obj);
    TPkgData* t = m != nullptr ? AsPackage(target->Pkg.Find(m->ObjKeyDef())) : nullptr;
    // A null m gives a null t, so the first test also guards each use of m after it.
    if (t == nullptr || m->CompExclude || t->CompExclude || m->Def() == t->Def()) continue;
    section.Item();
    AddCreatePackage(*exec, *m);
    // Writing the header again does not remove an old body. With only a header in the master and
    // both parts in the target, the script gets the header, then the drop of the body.
    if (m->Body.empty() && !t->Body.empty())
      AddPackageStatement(*exec, *t, t->DropBodyDef(), TDbOperation::odbDrop);
  }
}

void CreatePackages(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || target == nullptr || exec == nullptr) return;
  TPassSection section(*exec, "/* Create package... */");
  for (TDbObj* obj : master->Pkg) {
    TPkgData* m = AsPackage(obj);
    if (m == nullptr || m->CompExclude || target->Pkg.Find(m->ObjKeyDef()) != nullptr) continue;
    section.Item();
    AddCreatePackage(*exec, *m);
    // Set by hand, because the statements went to the script directly and not through
    // CreateDependDef.
    m->SetObjCreated(true);
  }
}

}  // namespace qln

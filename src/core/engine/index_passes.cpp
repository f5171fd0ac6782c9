// The compare passes of indexes.
#include "core/engine/index_passes.h"

#include <string>
#include <string_view>

#include "core/engine/pass_section.h"
#include "core/engine/quillon.h"
#include "core/model/compare_run.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/script/sql_exec.h"
#include "rtl/text.h"

namespace qln {

namespace {

TIdxData* AsIndex(TDbObj* obj) {
  return dynamic_cast<TIdxData*>(obj);
}

// InterBase/Firebird: switches an index on or off.
void AddActiveStatement(TCustomSQLExec& exec, const TIdxData& idx, const std::string& name_text) {
  exec.Add("ALTER INDEX " + name_text + (idx.Active ? " ACTIVE" : " INACTIVE"), TStatType::stStatement,
           idx.ObjName(), TDbObject::dboIndex, TDbOperation::odbAlter);
}

}  // namespace

void DropIndexes(TQuillon& Quillon) {
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (target == nullptr || exec == nullptr) return;
  TPassSection section(*exec, "/* Drop Index... */");
  for (TDbObj* obj : target->Idx) {
    TIdxData* idx = AsIndex(obj);
    if (idx == nullptr || idx->CompExclude || idx->RefObj() != nullptr || !idx->ObjCreated()) continue;
    section.Item();
    idx->DropDependDef();
  }
}

void CreateIndexes(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  const bool descriptions = Quillon.CompareObjects().Contains(TCmpObjType::coDescription);
  TPassSection section(*exec, "/* Create index... */");
  for (TDbObj* obj : master->Idx) {
    TIdxData* idx = AsIndex(obj);
    // Indexes already written (inside a MySQL CREATE TABLE, or paired and
    // present) need nothing.
    if (idx == nullptr || idx->CompExclude || idx->ObjCreated()) continue;
    section.Item();
    idx->CreateDependDef();
    if (!idx->Active) AddActiveStatement(*exec, *idx, Quillon.QuoteIdent(idx->ObjName()));
    if (descriptions && !idx->Description.empty()) exec->AddDescription(*idx);
  }
}

void AlterIndexes(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  const bool descriptions = Quillon.CompareObjects().Contains(TCmpObjType::coDescription);
  // MS SQL compares names without regard to letter case.
  const bool fold_case = target != nullptr && target->DatabaseType() == TDatabaseType::dbMSSQL;
  TPassSection section(*exec, "/* Alter index (Drop, Create)... */");
  for (TDbObj* obj : master->Idx) {
    TIdxData* m = AsIndex(obj);
    if (m == nullptr || m->CompExclude) continue;
    TIdxData* t = AsIndex(m->RefObj());
    if (t == nullptr) continue;
    // An index the script took apart (a column under it dropped or changed)
    // has been created from the master by CreateIndexes already.
    const TCompareRun* run = Quillon.Run();
    const bool rebuilt = run != nullptr && run->WasDropped(t);
    const std::string m_def = m->Def();
    const std::string t_def = t->Def();
    const bool same = rebuilt || (fold_case ? SameTextAscii(m_def, t_def) : m_def == t_def);
    if (!same) {
      section.Item();
      t->DropDependDef();
      m->CreateDependDef();
      // CREATE INDEX makes an active index: the master's inactive state follows.
      if (!m->Active) AddActiveStatement(*exec, *m, Quillon.QuoteIdent(m->ObjName()));
      t->Active = m->Active;
    } else if (m->Active != t->Active && !rebuilt) {
      section.Item();
      AddActiveStatement(*exec, *m, m->ObjFullName());
      t->Active = m->Active;
    }
    if (descriptions && !rebuilt && m->Description != t->Description) exec->AddDescription(*m);
  }
}

}  // namespace qln

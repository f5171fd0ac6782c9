// The compare passes of indexes.
#include "core/engine/index_passes.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/engine/pair_tests.h"
#include "core/engine/pass_section.h"
#include "core/engine/quillon.h"
#include "core/model/compare_run.h"
#include "core/model/constraint.h"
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

// MySQL: the target's foreign keys with columns, by their table (letter
// case folded), in list order: asked for each index of the target alone,
// which walked every key of the model for each such index.
using TForeignKeysByTable = std::unordered_map<std::string, std::vector<const TCtrData*>>;
TForeignKeysByTable ForeignKeysByTable(const TCustomObjs& target) {
  TForeignKeysByTable by_table;
  if (target.DatabaseType() != TDatabaseType::dbMySQL) return by_table;
  for (TDbObj* obj : target.Ctr) {
    const auto* fk = dynamic_cast<const TCtrData*>(obj);
    if (fk != nullptr && fk->ctType() == TConstraintType::ctFKey && !fk->Flds.Empty())
      by_table[AsciiUpper(fk->TblName())].push_back(fk);
  }
  return by_table;
}

// MySQL: whether the index is one a foreign key of the target that stays
// needs (its columns begin with the key's). The server refuses to drop it;
// it goes once the master's indexes are made, one of which serves the key.
bool NeededByForeignKey(const TIdxData& idx, const TForeignKeysByTable& foreign_keys) {
  const auto found = foreign_keys.find(AsciiUpper(idx.TblName));
  if (found == foreign_keys.end()) return false;
  for (const TCtrData* fk : found->second) {
    // Whether it stays is asked now: a drop before this one may have taken it.
    if (!fk->ObjCreated() || idx.Flds.Count() < fk->Flds.Count()) continue;
    bool serves = true;
    for (std::size_t i = 0; i < static_cast<std::size_t>(fk->Flds.Count()); ++i)
      serves = serves && SameTextAscii(idx.Flds[i].Name, fk->Flds[i].Name);
    if (serves) return true;
  }
  return false;
}

// An index of the target alone, still in the database.
bool TargetOnly(const TIdxData* idx) {
  return idx != nullptr && !idx->CompExclude && idx->RefObj() == nullptr && idx->ObjCreated();
}

}  // namespace

void DropIndexes(TQuillon& Quillon) {
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (target == nullptr || exec == nullptr) return;
  TPassSection section(*exec, "/* Drop Index... */");
  const TForeignKeysByTable foreign_keys = ForeignKeysByTable(*target);
  for (TDbObj* obj : target->Idx) {
    TIdxData* idx = AsIndex(obj);
    if (!TargetOnly(idx) || NeededByForeignKey(*idx, foreign_keys)) continue;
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
  // The indexes DropIndexes left to a foreign key go now that the master's
  // serve it; the server drops the one it made for the key by itself.
  if (TCustomObjs* target = Quillon.TargetObjs())
    for (TDbObj* obj : target->Idx)
      if (TIdxData* idx = AsIndex(obj); TargetOnly(idx)) {
        section.Item();
        idx->MayBeGone = true;
        idx->DropDependDef();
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
  std::vector<TPairTests<TIdxData>::TPair> pairs;
  for (TDbObj* obj : master->Idx)
    if (TIdxData* m = AsIndex(obj); m != nullptr && !m->CompExclude)
      if (TIdxData* t = AsIndex(m->RefObj())) pairs.emplace_back(m, t);
  const TPairTests<TIdxData> same_def(Quillon, std::move(pairs),
                                      [fold_case](const TIdxData& m, const TIdxData& t) {
                                        const std::string m_def = m.Def();
                                        const std::string t_def = t.Def();
                                        return fold_case ? SameTextAscii(m_def, t_def) : m_def == t_def;
                                      });
  TPassSection section(*exec, "/* Alter index (Drop, Create)... */");
  const std::vector<TPairTests<TIdxData>::TPair>& tested = same_def.Pairs();
  for (std::size_t place = 0; place < tested.size(); ++place) {
    auto [m, t] = tested[place];
    // An index the script took apart (a column under it dropped or changed)
    // has been created from the master by CreateIndexes already.
    const TCompareRun* run = Quillon.Run();
    const bool rebuilt = run != nullptr && run->WasDropped(t);
    const bool same = same_def(place, *m, *t) || rebuilt;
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

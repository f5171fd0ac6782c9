// The compare passes of table constraints.
#include "core/engine/constraint_passes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/engine/pair_tests.h"
#include "core/engine/quillon.h"
#include "core/model/compare_run.h"
#include "core/model/constraint.h"
#include "core/model/objs.h"
#include "core/script/sql_exec.h"
#include "rtl/text.h"

namespace qln {

using enum TCmpObjType;
using enum TConstraintType;

bool AnyConstraintCompared(TCmpObjSetType co) {
  return co.Contains(coPrimaryKey) || co.Contains(coForeignKey) || co.Contains(coUnique) ||
         co.Contains(coCheck);
}

namespace {

TCtrData* AsConstraint(TDbObj* obj) {
  return dynamic_cast<TCtrData*>(obj);
}

// One group of CreateConstraints. Keys come before the foreign keys that
// reference them, checks and defaults last.
struct TCreateGroup {
  TCmpObjType Gate;
  bool MSSQLOnly;  // the target model must be MS SQL
  TConstraintTypeSet Kinds;
  std::string_view Header;
  bool ReConnect;  // after the header: a new connection sees the new keys
  bool Closing;    // a blank line after the group when it created anything
};

const TCreateGroup kCreateGroups[] = {
    {coCheck, false, {ctNotNull}, "/* Create check(not null)... */", false, false},
    {coCheck, true, {ctDefault}, "/* Create Default... */", false, false},
    {coPrimaryKey, false, {ctPKey}, "/* Create Primary Key... */", false, false},
    {coUnique, false, {ctUnique}, "/* Create Unique... */", false, false},
    {coForeignKey, false, {ctFKey}, "/* Create Foreign Key... */", true, false},
    {coCheck, false, {ctCheck, ctNotNull}, "/* Create Check... */", false, false},
    {coCheck, false, {ctDefault}, "/* Create Default... */", false, true},
};

}  // namespace

void DropConstraints(TQuillon& Quillon) {
  TCustomObjs* target = Quillon.TargetObjs();
  const TCmpObjSetType co = Quillon.CompareObjects();
  if (target == nullptr || !(AnyConstraintCompared(co) || co.Contains(coCtrDefault))) return;
  // A constraint the master has with the same text stays.
  std::vector<TPairTests<TDbObj>::TPair> pairs;
  pairs.reserve(static_cast<std::size_t>(target->Ctr.Count()));
  for (TDbObj* obj : target->Ctr) {
    TCtrData* c = AsConstraint(obj);
    const bool compared = c != nullptr && !c->CompExclude && ConstraintKindCompared(c->ctType(), co);
    pairs.emplace_back(compared ? c->RefObj() : nullptr, compared ? c : nullptr);
  }
  const TPairTests<TDbObj> same(Quillon, std::move(pairs),
                                [](const TDbObj& m, const TDbObj& t) { return m.Def() == t.Def(); });
  // Last to first.
  for (int i = target->Ctr.Count() - 1; i >= 0; --i) {
    TCtrData* c = AsConstraint(target->Ctr.Objects(i));
    if (c == nullptr || c->CompExclude || !ConstraintKindCompared(c->ctType(), co)) continue;
    if (const TDbObj* m = c->RefObj(); m != nullptr && same(static_cast<std::size_t>(i), *m, *c)) continue;
    if (c->ObjCreated()) c->DropDependDef();
  }
}

void CreateConstraints(TQuillon& Quillon, TConstraintTypeSet types) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  const TCmpObjSetType co = Quillon.CompareObjects();
  const bool target_mssql = target != nullptr && target->DatabaseType() == TDatabaseType::dbMSSQL;
  // Keys the script could not drop stay in the target: a new key of the same
  // kind on that table would stand beside the old one (a second primary key
  // the server refuses; a changed foreign key kept twice), so it is not added.
  const bool fold = !master->Ctr.CaseSensitive();
  auto slot = [fold](const TCtrData& c) {
    return (fold ? AsciiUpper(c.TblName()) : c.TblName()) + '\x1f' + std::to_string(static_cast<int>(c.ctType()));
  };
  std::unordered_map<std::string, const TCtrData*> kept;
  if (TCompareRun* run = Quillon.Run())
    for (TDbObj* obj : run->KeptKeys())
      if (const TCtrData* k = AsConstraint(obj)) kept.emplace(slot(*k), k);
  std::unordered_set<const TCtrData*> left_out;
  // The groups walk only the constraints not created yet, found in one pass
  // over the list instead of one per group: on a large model each pass over
  // every constraint was a cache miss per constraint. Creating one constraint
  // can drop another (to rebuild what uses it); then the positions are taken
  // again, so every group still meets every constraint not created when its
  // walk reaches it, in list order.
  const TObjList& list = master->Ctr;
  const std::vector<TObjList::Entry>& entries = list.Entries();
  std::vector<std::size_t> open;
  std::size_t open_from = 0;
  std::uint64_t clears_seen = 0;
  auto find_open = [&](std::size_t from) {
    open.clear();
    open_from = from;
    clears_seen = TDbObj::CreatedClears();
    for (std::size_t i = from; i < entries.size(); ++i)
      if (!entries[i].Obj->ObjCreated()) open.push_back(i);
  };
  find_open(0);
  for (const TCreateGroup& group : kCreateGroups) {
    if (!co.Contains(group.Gate) || (group.MSSQLOnly && !target_mssql)) continue;
    if (open_from != 0 || clears_seen != TDbObj::CreatedClears()) find_open(0);
    bool started = false;
    for (std::size_t k = 0; k < open.size(); ++k) {
      const std::size_t at = open[k];
      TCtrData* c = AsConstraint(entries[at].Obj.get());
      if (c == nullptr || c->CompExclude || c->ObjCreated()) continue;
      if (!group.Kinds.Contains(c->ctType()) || !types.Contains(c->ctType())) continue;
      // A kind the dialect writes nothing for is no item of the group.
      if (c->Def().empty()) continue;
      if (auto kk = kept.find(slot(*c)); kk != kept.end() && c->RefObj() == nullptr) {
        if (left_out.insert(c).second)
          Quillon.Run()->Warn("Key not added beside the key the script could not drop (" + kk->second->Def() +
                              "): " + c->Def());
        continue;
      }
      if (!started) {
        exec->AddComment(group.Header);
        if (group.ReConnect) exec->AddReConnect();
        started = true;
      }
      c->CreateDependDef();
      if (clears_seen != TDbObj::CreatedClears()) {
        // The rest of this group's walk: every position after this one.
        find_open(at + 1);
        k = static_cast<std::size_t>(-1);
      }
    }
    if (started && group.Closing) exec->AddComment(kCrLf);
  }
}

void CreateConstraintsButDefaults(TQuillon& Quillon) {
  CreateConstraints(Quillon, TConstraintTypeSet::All() - TConstraintTypeSet{ctDefault});
}

void CreateConstraintDefaults(TQuillon& Quillon) {
  CreateConstraints(Quillon, {ctDefault});
}

}  // namespace qln

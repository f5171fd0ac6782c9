// The column order of MS SQL tables. The server has no statement that moves a
// column, so a table whose columns stand in another order than the master's is
// copied to a temporary table "qln$" + name, dropped, created again from the
// master and filled back from the copy.
//
// Dropping the table takes with it what the server keeps on it: its keys,
// indexes and triggers, the foreign keys of other tables that reference it and
// the views that read it. The drop runs through the dependency walk, which
// records every object it drops in the run; what it recorded is created again
// once the tables stand, so every kind the walk takes apart comes back the same
// way. No later pass would: the column order is one of the last passes.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/engine/compare_passes.h"
#include "core/engine/quillon.h"
#include "core/model/compare_run.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/script/sql_exec.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TStatType;
using enum TDbObject;
using enum TDbOperation;

constexpr std::string_view kTempTablePrefix = "qln$";

struct TTablePair {
  TTblData* Master;
  TTblData* Target;
};

// Whether the user left the table, one of its columns, or one of the objects
// the drop of the table would take with it out of the comparison. Those are
// never dropped, so such a table keeps its column order.
bool HasExcludedParts(const TTblData& table) {
  auto excluded_user = [](const TDbObj& obj) {
    return std::ranges::any_of(obj.UseIn(), [&obj](const auto& link) {
      return link->Obj != nullptr && link->Obj != &obj && link->Obj->CompExclude;
    });
  };
  if (table.CompExclude || excluded_user(table)) return true;
  for (const auto& f : table.Flds)
    if (f->CompExclude || excluded_user(*f)) return true;
  if (const TCustomObjs* model = table.Objs())
    for (const TDbObj* trg : model->TriggersOf(&table))
      if (trg->CompExclude) return true;
  return false;
}

// The columns copied between the table and its copy: those that store a value
// the rows bring. A computed column computes its own, and the server writes a
// TIMESTAMP (row version) column itself and refuses a value for it.
std::string CopiedColumns(const TQuillon& Quillon, const TTblData& table) {
  std::string columns;
  for (const auto& f : table.Flds) {
    if (f->Computed() || f->FieldType == TDBFieldType::iftTimeStamp) continue;
    if (!columns.empty()) columns += ", ";
    columns += Quillon.QuoteIdent(f->ObjName());
  }
  return columns;
}

// The rows of `from` into `to`; an identity column takes the values copied,
// not new ones.
void CopyRows(TQuillon& Quillon, const TTblData& table, const std::string& from, const std::string& to) {
  TCustomSQLExec& exec = *Quillon.SQLExec();
  const std::string columns = CopiedColumns(Quillon, table);
  const bool identity = table.HasIdentity();
  if (identity) exec.Add("SET IDENTITY_INSERT " + to + " ON", stStatement, to, dboTable, odbUnknown);
  exec.Add("insert into " + to + "(" + columns + ")\r\nselect " + columns + " from " + from, stInsert, to,
           dboTable, odbInsert);
  if (identity) exec.Add("SET IDENTITY_INSERT " + to + " OFF", stStatement, to, dboTable, odbUnknown);
}

void ReCreateTableForColumnOrder(TQuillon& Quillon, TTblData& mt, TTblData& tt) {
  TCustomSQLExec& exec = *Quillon.SQLExec();
  const std::string full_name = mt.ObjFullName();
  Quillon.DoLogNextLine("ReCreate table (upd. column position): " + full_name);
  exec.AddComment(mt.GenComment("ReCreate table (upd. column position): " + full_name));

  // The copy is the master's table under the temporary name.
  std::string temp_name;
  std::string create_temp;
  std::string drop_temp;
  {
    const auto renamed = mt.TemporaryName(std::string(kTempTablePrefix) + mt.ObjName());
    temp_name = mt.ObjFullName();
    create_temp = mt.CreateDef();
    drop_temp = mt.DropDef();
  }
  // From the drop on, the rows live only in the copy: a statement that fails
  // after it and does not stop the script loses them.
  TStatement* copy = exec.Add(create_temp, stStatement, temp_name, dboTable, odbCreate);
  Quillon.WrnScript().Add("Column order of " + full_name + ": the table is copied to " + temp_name +
                              ", dropped and created again; run the script with \"Break on error\" so that "
                              "it stops at its first error, or the rows of the table may be lost",
                          copy);
  CopyRows(Quillon, mt, full_name, temp_name);
  // Dropped although the master has the table; marking it dropped marks the
  // master's table not created, which is then written in the master's order.
  tt.DropToRebuild();
  mt.CreateDependDef();
  AddTableDescriptions(Quillon, mt);
  CopyRows(Quillon, mt, temp_name, full_name);
  exec.Add(drop_temp, stStatement, temp_name, dboTable, odbDrop);
}

bool IsForeignKey(const TDbObj* obj) {
  const auto* ctr = dynamic_cast<const TCtrData*>(obj);
  return ctr != nullptr && ctr->ctType() == TConstraintType::ctFKey;
}

bool OnTable(const TDbObj& key, const std::vector<TTablePair>& tables) {
  for (const TTablePair& p : tables)
    for (const TTblData* t : {p.Master, p.Target})
      if (key.Objs() == t->Objs() && SameTextAscii(key.TableNameOf(), t->ObjName())) return true;
  return false;
}

// Creates again what the drops since `first_dropped` took apart, from the
// master where the object has a counterpart there; an object the comparison
// left alone (its kind not compared) comes back as the target had it. Keys the
// script could not name were not dropped by a statement, but the table took
// them with it: they are created again too.
//
// Order: reverse drop order, which creates what others use before them (a view
// before the view that reads it); foreign keys last, after the keys they
// reference.
void CreateTakenApart(TQuillon& Quillon, std::size_t first_dropped, const std::vector<TTablePair>& tables) {
  TCompareRun* run = Quillon.Run();
  if (run == nullptr) return;
  const TCustomObjs* master = Quillon.MasterObjs();
  std::vector<TDbObj*> todo;
  auto take = [&](TDbObj* obj) {
    if (obj->IsFieldObj() || obj->HomeList() == TModelList::mlTbl) return;  // the tables' own parts
    TDbObj* make = obj->Objs() == master || obj->RefObj() == nullptr ? obj : obj->RefObj();
    if (make->CompExclude || std::ranges::find(todo, make) != todo.end()) return;
    todo.push_back(make);
  };
  const std::vector<TDbObj*>& dropped = run->DroppedObjects();
  for (std::size_t i = dropped.size(); i > first_dropped; --i) take(dropped[i - 1]);
  for (TDbObj* key : run->KeptKeys())
    if (key->ObjCreated() && OnTable(*key, tables)) {
      key->SetObjCreated(false);
      take(key);
    }
  // The iterator form: clang 14 with libstdc++ 12 (the fuzzers' build) cannot
  // instantiate the ranges one.
  std::stable_partition(todo.begin(), todo.end(), [](const TDbObj* obj) { return !IsForeignKey(obj); });
  for (TDbObj* obj : todo) obj->CreateDependDef();
}

}  // namespace

void MSSQLReorderColumns(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr || Quillon.DatabaseType() != TDatabaseType::dbMSSQL ||
      !Quillon.MSSQLServerOptions().MSSQLCompareOptions().UpdateColumnPosition)
    return;
  std::vector<TTablePair> tables;
  for (TDbObj* obj : master->Tbl) {
    auto* mt = dynamic_cast<TTblData*>(obj);
    auto* tt = mt != nullptr ? dynamic_cast<TTblData*>(mt->RefObj()) : nullptr;
    // A table the script created stands in the master's order; one it dropped
    // and created anew too.
    if (tt == nullptr || !mt->UpdateFieldPosition() || !tt->ObjCreated()) continue;
    if (const TCompareRun* run = Quillon.Run(); run != nullptr && run->WasRebuilt(mt)) continue;
    if (HasExcludedParts(*mt) || HasExcludedParts(*tt)) {
      Quillon.WrnScript().Add("Column order of " + mt->ObjFullName() +
                              " not changed: parts of the table are left out of the comparison");
      continue;
    }
    tables.push_back({mt, tt});
  }
  if (tables.empty()) return;

  TCompareRun* run = Quillon.Run();
  const std::size_t first_dropped = run != nullptr ? run->DroppedObjects().size() : 0;
  // What the script created on the master tables so far goes first: the
  // target's drop below knows only what the target had.
  for (const TTablePair& p : tables) p.Master->DoBeforeDrop();
  for (const TTablePair& p : tables) {
    ReCreateTableForColumnOrder(Quillon, *p.Master, *p.Target);
    p.Master->SetUpdateFieldPosition(false);
  }
  CreateTakenApart(Quillon, first_dropped, tables);
  exec->AddComment(kCrLf);
}

}  // namespace qln

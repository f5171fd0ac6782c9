// Constraints and indexes built in code for tests, filed in a model (include it
// as "core/model/key_builder.h" from any test program of the core layer).
//
//   AddTable(m, "ORDERS", {"ID"});                        // scripted_extract.h
//   AddConstraint(m, TConstraintType::ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
//   AddForeignKey(m, "FK_ITEMS", "ITEMS", {"ORDER_ID"}, "ORDERS", {"ID"});
//   AddIndex(m, "IX_ORDERS", "ORDERS", {"ID"}).Active = false;
#pragma once

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"

namespace qln::test {

// Files an object; the test fails loudly when the model refused it.
template <typename T>
T& FileKey(TCustomObjs& model, std::unique_ptr<T> obj) {
  TDbObj* filed = model.AddObj(std::move(obj));
  if (filed == nullptr) throw std::logic_error("test model refused a key or an index");
  return static_cast<T&>(*filed);
}

// A constraint of a table (unlinked).
inline TCtrData& AddConstraint(TCustomObjs& model, TConstraintType type, std::string_view name,
                               std::string_view table, std::initializer_list<std::string_view> cols = {}) {
  auto c = std::make_unique<TCtrData>(&model);
  c->SetctType(type);
  c->SetObjName(name);
  c->SetTblName(table);
  for (auto col : cols) c->Flds.Add(col);
  return FileKey(model, std::move(c));
}

// A foreign key linked as the readers link one: to its table, to the
// referenced table and to the referenced table's primary key (those the model
// holds when it is made).
inline TCtrData& AddForeignKey(TCustomObjs& model, std::string_view name, std::string_view table,
                               std::initializer_list<std::string_view> cols, std::string_view ref_table,
                               std::initializer_list<std::string_view> ref_cols) {
  TCtrData& fk = AddConstraint(model, TConstraintType::ctFKey, name, table, cols);
  fk.SetRefTblName(ref_table);
  for (auto col : ref_cols) fk.RefFlds.Add(col);
  if (TDbObj* t = model.Tbl.Find(fk.TblName())) model.LinkDepend(&fk, t);
  if (TDbObj* r = model.Tbl.Find(fk.RefTblName())) model.LinkDepend(&fk, r);
  for (TDbObj* obj : model.Ctr) {
    auto* key = dynamic_cast<TCtrData*>(obj);
    if (key != nullptr && key->ctType() == TConstraintType::ctPKey && key->TblName() == fk.RefTblName())
      model.LinkDepend(&fk, key);
  }
  return fk;
}

// An index on plain columns, linked to its table when the model holds it.
inline TIdxData& AddIndex(TCustomObjs& model, std::string_view name, std::string_view table,
                          std::initializer_list<std::string_view> cols = {}) {
  auto idx = std::make_unique<TIdxData>(&model);
  idx->SetObjName(name);
  idx->TblName = table;
  for (auto c : cols) idx->Flds.Add(c);
  TIdxData& filed = FileKey(model, std::move(idx));
  if (TDbObj* t = model.Tbl.Find(table)) model.LinkDepend(&filed, t);
  return filed;
}

// An index column with its own field: sort order (2 descending) and MySQL
// prefix length.
inline void AddIndexColumn(TIdxData& idx, std::string_view name, int sort, int prefix = 0) {
  auto f = std::make_unique<TFldData>(idx.Objs());
  f->SetObjName(name);
  f->IndexSortType = sort;
  f->CharLength = prefix;
  idx.Flds.Add(name, std::move(f));
}

}  // namespace qln::test

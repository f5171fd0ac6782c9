// Constraints and indexes built in code for tests, filed in a model (include it
// as "core/model/key_builder.h" from any test program of the core layer).
//
//   AddTable(m, "ORDERS", {"ID"});                        // scripted_extract.h
//   AddConstraint(m, TConstraintType::ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
//   AddForeignKey(m, "FK_ITEMS", "ITEMS", {"ORDER_ID"}, "ORDERS", {"ID"});
//   AddIndex(m, "IX_ORDERS", "ORDERS", {"ID"}).Active = false;
//   LinkStructure(m);                                     // the links, as the engine makes them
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
#include "core/model/structural_links.h"

namespace qln::test {

// Files an object; the test fails loudly when the model refused it.
template <typename T>
T& FileKey(TCustomObjs& model, std::unique_ptr<T> obj) {
  TDbObj* filed = model.AddObj(std::move(obj));
  if (filed == nullptr) throw std::logic_error("test model refused a key or an index");
  return static_cast<T&>(*filed);
}

// Each builder files the object without any dependency link, as a script
// parser hands a key or an index to the model: the links follow from the
// model's structure and are made by LinkStructure (structural_links.h), which
// the engine runs once both models are read. A test of the model alone runs it
// itself.

// A constraint of a table.
inline TCtrData& AddConstraint(TCustomObjs& model, TConstraintType type, std::string_view name,
                               std::string_view table, std::initializer_list<std::string_view> cols = {}) {
  auto c = std::make_unique<TCtrData>(&model);
  c->SetctType(type);
  c->SetObjName(name);
  c->SetTblName(table);
  for (auto col : cols) c->Flds.Add(col);
  return FileKey(model, std::move(c));
}

// A foreign key of a table on the columns of another.
inline TCtrData& AddForeignKey(TCustomObjs& model, std::string_view name, std::string_view table,
                               std::initializer_list<std::string_view> cols, std::string_view ref_table,
                               std::initializer_list<std::string_view> ref_cols) {
  auto fk = std::make_unique<TCtrData>(&model);
  fk->SetctType(TConstraintType::ctFKey);
  fk->SetObjName(name);
  fk->SetTblName(table);
  for (auto col : cols) fk->Flds.Add(col);
  fk->SetRefTblName(ref_table);
  for (auto col : ref_cols) fk->RefFlds.Add(col);
  return FileKey(model, std::move(fk));
}

// An index on plain columns.
inline TIdxData& AddIndex(TCustomObjs& model, std::string_view name, std::string_view table,
                          std::initializer_list<std::string_view> cols = {}) {
  auto idx = std::make_unique<TIdxData>(&model);
  idx->SetObjName(name);
  idx->TblName = table;
  for (auto c : cols) idx->Flds.Add(c);
  return FileKey(model, std::move(idx));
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

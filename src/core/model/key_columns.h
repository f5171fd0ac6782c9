// The column list of a key or an index: the column names in order, each with
// the column's own field when a reader knows more about it than its name (the
// sort order of an index column, a MySQL prefix length).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/field.h"
#include "rtl/text.h"

namespace qln {

struct TKeyColumn {
  std::string Name;
  std::unique_ptr<TFldData> Fld;  // owned; nil when only the name is known
};

class TKeyColumns {
 public:
  TKeyColumn& Add(std::string_view name, std::unique_ptr<TFldData> fld = nullptr) {
    items_.push_back({std::string(name), std::move(fld)});
    return items_.back();
  }
  // An index column in its order: ascending, the default, is its name alone;
  // a descending one has a field that says so (IndexSortType 2).
  TKeyColumn& AddInOrder(std::string_view name, bool descending, TCustomObjs* model) {
    std::unique_ptr<TFldData> fld;
    if (descending) {
      fld = std::make_unique<TFldData>(model);
      fld->SetObjName(name);
      fld->IndexSortType = 2;
    }
    return Add(name, std::move(fld));
  }
  // Frees the attached fields too.
  void Clear() { items_.clear(); }
  bool Empty() const { return items_.empty(); }
  int Count() const { return static_cast<int>(items_.size()); }
  const TKeyColumn& operator[](std::size_t i) const { return items_[i]; }
  TKeyColumn& operator[](std::size_t i) { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  // Whether a column of that name (as written) is among them.
  bool Has(std::string_view name) const {
    for (const auto& c : items_)
      if (c.Name == name) return true;
    return false;
  }
  // A column renamed: each entry of that name (as written) takes the new one.
  void Rename(std::string_view old_name, std::string_view new_name) {
    for (auto& c : items_)
      if (c.Name == old_name) c.Name = new_name;
  }
  // The same, names compared without letter case (MySQL, MS SQL).
  void RenameIgnoringCase(std::string_view old_name, std::string_view new_name) {
    for (auto& c : items_)
      if (SameTextAscii(c.Name, old_name)) c.Name = new_name;
  }
  // The names alone, in order.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (const auto& c : items_) out.push_back(c.Name);
    return out;
  }

 private:
  std::vector<TKeyColumn> items_;
};

}  // namespace qln

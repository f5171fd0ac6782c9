#include "core/model/structural_links.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/operator_class.h"
#include "core/model/table.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDatabaseType;

// The tables of a model by the keys the table list files them under
// (TDbObj::ObjKeyDef), hashed once for the whole step as the list compares
// them (letter case folded or not). The keys are the list's own: no table is
// added or removed while the links are made.
class TTableIndex {
 public:
  explicit TTableIndex(const TCustomObjs& model)
      : db_(model.DatabaseType()),
        prefix_(model.db_prefix()),
        by_key_(0, model.Tbl.KeyHash(), model.Tbl.KeyEqual()) {
    by_key_.reserve(model.Tbl.Entries().size());
    for (const TObjList::Entry& e : model.Tbl.Entries()) by_key_.emplace(e.Key, e.Obj.get());
  }

  // The table a key or an index names: schema-qualified where the dialect
  // qualifies, without the holder's db_prefix where it strips one.
  TDbObj* Find(std::string_view schema, std::string_view owner, std::string_view name) const {
    if (name.empty()) return nullptr;
    switch (db_) {
      case dbMSSQL:
      case dbPostgreSQL:
      case dbOracle:
      case dbDB2: return Lookup(JoinSchemaName(schema, name));
      case dbSybaseASA:
        // SQL Anywhere qualifies by the owning user where the schema is not set.
        if (TDbObj* t = Lookup(JoinSchemaName(schema, name))) return t;
        return owner.empty() ? nullptr : Lookup(JoinSchemaName(owner, name));
      default:
        if (!prefix_.empty() && name.starts_with(prefix_) && name.size() > prefix_.size())
          if (TDbObj* t = Lookup(name.substr(prefix_.size()))) return t;
        return Lookup(name);
    }
  }

 private:
  TDbObj* Lookup(std::string_view key) const {
    auto it = by_key_.find(key);
    return it != by_key_.end() ? it->second : nullptr;
  }

  TDatabaseType db_;
  std::string prefix_;
  std::unordered_map<std::string_view, TDbObj*, TObjList::TKeyHash, TObjList::TKeyEqual> by_key_;
};

// A table and a column list as one text, to find the keys on those columns.
std::string ColumnsKey(const TDbObj& table, const TKeyColumns& columns, bool fold) {
  std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(&table));
  for (const TKeyColumn& c : columns) {
    key += '\x1f';
    const std::size_t at = key.size();
    key += c.Name;
    if (fold)
      for (std::size_t i = at; i < key.size(); ++i) key[i] = AsciiUpper(key[i]);
  }
  return key;
}

void LinkToTableAndColumns(TCustomObjs& model, TDbObj& user, TDbObj* table, const TKeyColumns& columns) {
  if (table == nullptr) return;
  model.LinkDepend(&user, table);
  for (const TKeyColumn& c : columns) model.LinkDepend(&user, table, c.Name);
}

}  // namespace

// An operator class names its operators and support functions by their keys.
// A member without operand types works on the class's own type.
void LinkOperatorClasses(TCustomObjs& model) {
  for (TDbObj* obj : model.Opc) {
    auto* opc = dynamic_cast<TOpcData*>(obj);
    if (opc == nullptr) continue;
    for (const auto& m : opc->Opr) {
      std::string key = m->ObjKeyDef();
      if (m->lArg.empty() && m->rArg.empty()) key += " (" + opc->ForType + ", " + opc->ForType + ")";
      model.LinkDepend(opc, model.Opr.Find(key));
    }
    for (const auto& m : opc->Fnc) model.LinkDepend(opc, model.Prc.Find(m->ObjKeyDef()));
  }
}

void LinkStructure(TCustomObjs& model) {
  const TTableIndex tables(model);
  for (TDbObj* obj : model.Idx)
    if (auto* idx = dynamic_cast<TIdxData*>(obj))
      LinkToTableAndColumns(model, *idx, tables.Find(idx->Schema(), idx->OwnUser(), idx->TblName), idx->Flds);

  // Keys on their columns and the tables of the foreign keys, found once.
  const bool fold = !model.Tbl.CaseSensitive();
  std::unordered_map<std::string, std::vector<TCtrData*>> keys_by_columns;
  std::unordered_map<const TDbObj*, TCtrData*> primary_keys;
  struct TForeignKey {
    TCtrData* Key;
    TDbObj* Referenced;
  };
  std::vector<TForeignKey> foreign_keys;

  for (TDbObj* obj : model.Ctr) {
    auto* ctr = dynamic_cast<TCtrData*>(obj);
    if (ctr == nullptr) continue;
    TDbObj* table = tables.Find(ctr->Schema(), ctr->OwnUser(), ctr->TblName());
    LinkToTableAndColumns(model, *ctr, table, ctr->Flds);
    const TConstraintType type = ctr->ctType();
    if (table != nullptr && (type == TConstraintType::ctPKey || type == TConstraintType::ctUnique)) {
      keys_by_columns[ColumnsKey(*table, ctr->Flds, fold)].push_back(ctr);
      if (type == TConstraintType::ctPKey) primary_keys.emplace(table, ctr);
    }
    if (type == TConstraintType::ctFKey || type == TConstraintType::ctReferences) {
      // The referenced table lives in the referenced schema, else in the key's own.
      const std::string& schema = ctr->RefSchema().empty() ? ctr->Schema() : ctr->RefSchema();
      TDbObj* referenced = tables.Find(schema, ctr->RefUser, ctr->RefTblName());
      LinkToTableAndColumns(model, *ctr, referenced, ctr->RefFlds);
      if (referenced != nullptr && type == TConstraintType::ctFKey) foreign_keys.push_back({ctr, referenced});
    }
  }

  // A foreign key uses the key it references: that key is dropped only after it.
  for (const TForeignKey& fk : foreign_keys) {
    if (fk.Key->RefFlds.Empty()) {
      if (auto it = primary_keys.find(fk.Referenced); it != primary_keys.end())
        model.LinkDepend(fk.Key, it->second);
      continue;
    }
    if (auto it = keys_by_columns.find(ColumnsKey(*fk.Referenced, fk.Key->RefFlds, fold));
        it != keys_by_columns.end())
      for (TCtrData* key : it->second) model.LinkDepend(fk.Key, key);
  }

  for (TDbObj* obj : model.Tbl) {
    auto* table = dynamic_cast<TTblData*>(obj);
    if (table == nullptr) continue;
    for (const auto& field : table->Flds)
      for (const std::string& column : field->SourceColumns())
        if (column != field->ObjName()) model.LinkDepend(field.get(), table, column);
  }
  LinkOperatorClasses(model);
  model.MarkStructureLinked();
}

}  // namespace qln

// The texts of a model in their normal form: a script's defaults, checks,
// generated columns and view queries read as the catalogue of the database
// built from the script gives them back, whichever side they come from.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/model/view.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/pg/pg_expression_form.h"
#include "parsers/pg/pg_sql_parser.h"
#include "rtl/parallel_ranges.h"

namespace qln {

// The names of a text of the model: the columns of its table (or VALUE of its
// domain), the tables and views a query reads, and the schemas the search
// path finds functions, types and sequences in.
class TPGSQLParser::TModelScope : public TPGNameScope {
 public:
  // The columns of views whose queries are in their normal form already,
  // with the types the normal form found.
  using TViewColumns = std::map<const TDbObj*, std::vector<std::pair<std::string, std::string>>>;

  TModelScope(const TPGSQLParser& aParser, const TDbObj* aOwner, const TViewColumns* aViews = nullptr)
      : parser_(aParser), owner_(aOwner), views_(aViews) {}

  std::string ColumnType(std::string_view aColumn) const override {
    if (const auto* table = dynamic_cast<const TTblData*>(owner_))
      if (const TFldData* fld = table->FindFld(aColumn)) return PGFieldTypeName(*fld);
    if (const auto* domain = dynamic_cast<const TDmnData*>(owner_); domain != nullptr && aColumn == "value")
      return PGFieldTypeName(*domain->fData);
    return {};
  }

  bool FindRelation(std::string_view aSchema, std::string_view aName, TPGRelationInfo& aInfo) const override {
    TPGName n;
    n.Schema = aSchema;
    n.Name = aName;
    TDbObj* relation = parser_.Resolve(parser_.Objs->Tbl, n);
    if (relation == nullptr) relation = parser_.Resolve(parser_.Objs->Viw, n);
    if (relation == nullptr) return false;
    aInfo.Schema = relation->Schema();
    relation->ForEachField([&aInfo](TDbObj& column) {
      const auto* fld = dynamic_cast<const TFldData*>(&column);
      aInfo.Columns.emplace_back(column.ObjName(), fld != nullptr ? PGFieldTypeName(*fld) : std::string());
    });
    // A view's column types are those of its query.
    if (views_ != nullptr)
      if (auto it = views_->find(relation); it != views_->end())
        for (std::size_t i = 0; i < it->second.size() && i < aInfo.Columns.size(); ++i)
          aInfo.Columns[i].second = it->second[i].second;
    aInfo.ColumnsKnown = !aInfo.Columns.empty();
    return true;
  }

  std::string ObjectSchema(TPGNameKind aKind, std::string_view aName) const override {
    TPGName n;
    n.Name = aName;
    const TObjs& objs = *parser_.Objs;
    switch (aKind) {
      case TPGNameKind::pgnFunction:
        for (const std::string& schema : parser_.LookupSchemas(n))
          for (TDbObj* fn : objs.Prc)
            if (fn->Schema() == schema && fn->ObjName() == aName) return schema;
        return {};
      case TPGNameKind::pgnType:
        if (const TDbObj* type = parser_.Resolve(objs.Dmn, n)) return type->Schema();
        return {};
      case TPGNameKind::pgnSequence: {
        if (const TDbObj* seq = parser_.Resolve(objs.Gnr, n)) return seq->Schema();
        // A serial column's sequence is held by its column.
        for (const std::string& schema : parser_.LookupSchemas(n))
          for (TDbObj* obj : objs.Tbl)
            for (const auto& fld : static_cast<const TTblData*>(obj)->Flds)
              if (fld->SeqData != nullptr && fld->SeqData->ObjName() == aName &&
                  (fld->SeqData->Schema().empty() ? obj->Schema() : fld->SeqData->Schema()) == schema)
                return schema;
        // The server found it when the default was made: on the path.
        return parser_.CreationSchema();
      }
      case TPGNameKind::pgnRelation: return parser_.CreationSchema();
    }
    return {};
  }

 private:
  const TPGSQLParser& parser_;
  const TDbObj* owner_;           // not owned: the table or domain of the text; nil for a view
  const TViewColumns* views_;     // not owned; nil: no view's types known
};

void TPGSQLParser::NormalizeTexts() {
  // The defaults of the columns and the checks: each text is its own object's
  // and is read with the types and names of the model, which nothing here
  // writes, so they are done on several threads (the lists are put in order
  // first: walking a list that is not yet in order sorts it).
  std::vector<TTblData*> tables;
  std::vector<TCtrData*> checks;
  for (TDbObj* obj : Objs->Tbl) tables.push_back(static_cast<TTblData*>(obj));
  for (TDbObj* obj : Objs->Ctr)
    if (auto* ctr = static_cast<TCtrData*>(obj); ctr->ctType() == TConstraintType::ctCheck && !ctr->Body.empty())
      checks.push_back(ctr);
  for (const TObjList* list : {&Objs->Viw, &Objs->Dmn, &Objs->Gnr, &Objs->Prc}) list->Entries();
  auto normalize_table = [this](TTblData& table) {
    const TModelScope scope(*this, &table);
    for (const auto& fld : table.Flds) {
      // Stored into the column, a value is cast to its type (named only for
      // the few columns with a value: most have none).
      if (fld->FDefValue.empty() && fld->GeneratedAs().empty()) continue;
      const std::string type = PGFieldTypeName(*fld);
      if (!fld->FDefValue.empty()) fld->FDefValue = PGExpressionForm(fld->FDefValue, scope, type);
      if (!fld->GeneratedAs().empty()) fld->SetGeneratedAs(PGExpressionForm(fld->GeneratedAs(), scope, type));
    }
  };
  auto normalize_check = [this](TCtrData& ctr) {
    const TModelScope scope(*this, Objs->GetTable(JoinSchemaName(ctr.Schema(), ctr.TblName())));
    ctr.Body = PGCheckForm(ctr.Body, scope);
  };
  constexpr std::size_t kItemsPerLane = 256;
  ParallelRanges(tables.size() + checks.size(), kItemsPerLane, ModelStepLanes(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i)
      if (i < tables.size())
        normalize_table(*tables[i]);
      else
        normalize_check(*checks[i - tables.size()]);
  });
  for (TDbObj* obj : Objs->Dmn) {
    auto* domain = static_cast<TDmnData*>(obj);
    if (domain->PGOptions.PGType) continue;
    const TModelScope scope(*this, domain);
    TFldData& fld = *domain->fData;
    if (!fld.FDefValue.empty()) fld.FDefValue = PGExpressionForm(fld.FDefValue, scope, PGFieldTypeName(fld));
    if (!fld.CheckDef().empty()) fld.SetCheckDef(PGCheckForm(fld.CheckDef(), scope));
  }
  // Views after the views they read, so that the types of those views'
  // columns are known.
  TModelScope::TViewColumns view_columns;
  const TModelScope views(*this, nullptr, &view_columns);
  std::set<const TDbObj*> done;
  std::function<void(TViwData&)> normalize = [&](TViwData& view) {
    if (!done.insert(&view).second) return;
    for (const auto& d : view.UseOf()) {
      TDbObj* used = d->Obj;
      if (const auto* fld = dynamic_cast<const TFldData*>(used)) used = fld->OwnObj;
      if (auto* other = dynamic_cast<TViwData*>(used)) normalize(*other);
    }
    if (view.Body.empty()) return;
    std::vector<std::pair<std::string, std::string>> columns;
    // Columns the statement named itself rename the select list's items.
    std::vector<std::string> names;
    if (!derived_view_fields_.contains(view.ObjKeyDef()))
      for (const auto& f : view.Flds) names.push_back(f->ObjName());
    view.Body = PGQueryForm(view.Body, views, &columns, names.empty() ? nullptr : &names);
    if (columns.empty()) return;
    view_columns[&view] = columns;
    // Fewer names than the query has columns: the rest keep the query's.
    if (!names.empty())
      for (std::size_t i = view.Flds.size(); i < columns.size(); ++i) {
        auto fld = std::make_unique<TFldData>(Objs);
        fld->SetObjName(columns[i].first);
        view.AddFld(std::move(fld));
      }
    // Columns taken from the select list miss those a * stands for.
    if (derived_view_fields_.contains(view.ObjKeyDef()) && columns.size() != view.Flds.size()) {
      std::vector<std::unique_ptr<TFldData>> old = std::move(view.Flds);
      view.Flds.clear();
      for (const auto& [name, type] : columns) {
        // A structured binding is captured through a plain reference: clang 14,
        // the fuzzers' compiler, does not capture bindings.
        const auto& wanted = name;
        auto it = std::find_if(old.begin(), old.end(), [&wanted](const auto& f) { return f != nullptr && f->ObjName() == wanted; });
        if (it != old.end()) {
          view.AddFld(std::move(*it));
        } else {
          auto fld = std::make_unique<TFldData>(Objs);
          fld->SetObjName(name);
          view.AddFld(std::move(fld));
        }
      }
      for (auto& f : old)
        if (f != nullptr) view.AddFld(std::move(f));
    }
  };
  for (TDbObj* obj : Objs->Viw) normalize(static_cast<TViwData&>(*obj));
  derived_view_fields_.clear();
}

}  // namespace qln

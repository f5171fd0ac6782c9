// The texts of a model in their normal form: a script's defaults, checks,
// generated columns and view queries read as the catalogue of the database
// built from the script gives them back, whichever side they come from.
#include <string>
#include <string_view>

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

namespace qln {

// The names of a text of the model: the columns of its table (or VALUE of its
// domain), the tables and views a query reads, and the schemas the search
// path finds functions, types and sequences in.
class TPGSQLParser::TModelScope : public TPGNameScope {
 public:
  TModelScope(const TPGSQLParser& aParser, const TDbObj* aOwner) : parser_(aParser), owner_(aOwner) {}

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
    }
    return {};
  }

 private:
  const TPGSQLParser& parser_;
  const TDbObj* owner_;  // not owned: the table or domain of the text; nil for a view
};

void TPGSQLParser::NormalizeTexts() {
  for (TDbObj* obj : Objs->Tbl) {
    auto* table = static_cast<TTblData*>(obj);
    const TModelScope scope(*this, table);
    for (const auto& fld : table->Flds) {
      // Stored into the column, a value is cast to its type.
      const std::string type = PGFieldTypeName(*fld);
      if (!fld->FDefValue.empty()) fld->FDefValue = PGExpressionForm(fld->FDefValue, scope, type);
      if (!fld->GeneratedAs.empty()) fld->GeneratedAs = PGExpressionForm(fld->GeneratedAs, scope, type);
    }
  }
  for (TDbObj* obj : Objs->Ctr) {
    auto* ctr = static_cast<TCtrData*>(obj);
    if (ctr->ctType() != TConstraintType::ctCheck || ctr->Body.empty()) continue;
    const TModelScope scope(*this, Objs->GetTable(JoinSchemaName(ctr->Schema(), ctr->TblName())));
    ctr->Body = PGCheckForm(ctr->Body, scope);
  }
  for (TDbObj* obj : Objs->Dmn) {
    auto* domain = static_cast<TDmnData*>(obj);
    if (domain->PGOptions.PGType) continue;
    const TModelScope scope(*this, domain);
    TFldData& fld = *domain->fData;
    if (!fld.FDefValue.empty()) fld.FDefValue = PGExpressionForm(fld.FDefValue, scope, PGFieldTypeName(fld));
    if (!fld.CheckDef.empty()) fld.CheckDef = PGCheckForm(fld.CheckDef, scope);
  }
  const TModelScope views(*this, nullptr);
  for (TDbObj* obj : Objs->Viw)
    if (!obj->Body.empty()) obj->Body = PGQueryForm(obj->Body, views);
}

}  // namespace qln

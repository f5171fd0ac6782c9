/*
 * Turns one column pair into script output: the constructor fixes the table and column names once,
 * the text helpers build on them, and Add, Comment and Warn hand finished text to the engine's
 * lists.
 */
#include "core/engine/column_alteration.h"

#include <utility>

#include "core/engine/quillon.h"
#include "core/model/field.h"
#include "core/model/table.h"
#include "core/script/sql_exec.h"

namespace qln {

// An empty OwnName on the target column makes the master table's RefObjName supply the name.
TColumnAlteration::TColumnAlteration(TQuillon& quillon, TTblData& table, TFldData& m, TFldData& t)
    : Q(quillon),
      Table(table),
      M(m),
      T(t),
      TableName(!t.OwnName.empty() ? t.OwnName : table.RefObjName()),
      ColumnName(t.ObjName()) {}

std::string TColumnAlteration::QTable() const {
  return Q.QuoteIdent(TableName);
}

std::string TColumnAlteration::QColumn() const {
  return Q.QuoteIdent(ColumnName);
}

std::string TColumnAlteration::TableRef() const {
  return M.AlterTableRef();
}

std::string TColumnAlteration::Where() const {
  return "/" + TableName + "(" + ColumnName + ")" + "/";
}

// The text must arrive with its identifiers already quoted; the names filed beside it are the
// unquoted ones.
TStatement* TColumnAlteration::Add(std::string_view text) const {
  TCustomSQLExec* exec = Q.SQLExec();
  if (exec == nullptr) return nullptr;
  return exec->Add(text, TStatType::stStatement, ColumnName, TDbObject::dboField, TDbOperation::odbAlter,
                   TableName);
}

TStatement* TColumnAlteration::Comment(const TFldData& by, std::string_view text) const {
  TCustomSQLExec* exec = Q.SQLExec();
  if (exec == nullptr) return nullptr;
  return exec->AddComment(by.GenComment(text));
}

// Does not look at the statement list, so a warning is still recorded where Add returns null.
void TColumnAlteration::Warn(std::string text, TStatement* statement) const {
  Q.WrnScript().Add(std::move(text), statement);
}

void TColumnAlteration::FlagViews() const {
  Table.SetViewsReCreateFlag();
}

}  // namespace qln

// The MySQL column alterer and the column order. MySQL changes a column with
// MODIFY COLUMN and the column's whole new definition, which also moves it
// (FIRST, AFTER). MODIFY replaces everything the definition does not repeat:
// the column's comment is written again, or MySQL clears it.
#include <string>

#include "core/engine/alter_column.h"
#include "core/engine/column_alteration.h"
#include "core/engine/quillon.h"
#include "core/model/field.h"
#include "core/model/table.h"
#include "core/script/sql_exec.h"
#include "core/vocabulary/dialect_text.h"

namespace qln {

namespace {

// "ALTER TABLE t MODIFY COLUMN c <definition> [COMMENT '...']" for the master
// column m, the names quoted (a keyword such as ORDER fails unquoted).
std::string ModifyColumn(const TQuillon& Quillon, const TFldData& m) {
  const std::string comment =
      m.Description.empty() ? std::string() : " COMMENT " + DBQuotedStr(m.Description, TDatabaseType::dbMySQL);
  return "ALTER TABLE " + m.AlterTableRef() + " MODIFY COLUMN " + Quillon.QuoteIdent(m.ObjName()) + " " +
         m.MySQLFldTypeDef(comment);
}

}  // namespace

void MySQLAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld) {
  if (MFld.TypeDef() == TFld.TypeDef()) return;
  TColumnAlteration c(Quillon, Table, MFld, TFld);
  TStatement* modify = c.Add(ModifyColumn(Quillon, MFld));
  c.Warn("Modify column: " + c.TableName + "(" + c.ColumnName + ")" + "/", modify);
}

void MySQLFixColumnOrder(TQuillon& Quillon, TTblData& MTable, TTblData& TTable) {
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (exec == nullptr || MTable.FldCount() != TTable.FldCount()) return;
  if (MTable.CompExclude || TTable.CompExclude) return;
  // Each master column that stands elsewhere in the target goes right after
  // the master column before it: in master order, that leaves every column in
  // its place. A column the target lacks (left out of the comparison) is no
  // place to move to, and a column left out is not moved.
  const TFldData* previous = nullptr;
  for (int i = 0; i < MTable.FldCount(); ++i) {
    const TFldData& m = *MTable.Flds[static_cast<std::size_t>(i)];
    const TFldData& t = *TTable.Flds[static_cast<std::size_t>(i)];
    const TFldData* counterpart = TTable.FindFld(m.ObjName());
    const bool movable =
        m.ObjCreated() && !m.CompExclude && (counterpart == nullptr || !counterpart->CompExclude);
    if (movable && m.ObjName() != t.ObjName())
      exec->Add(ModifyColumn(Quillon, m) +
                    (previous != nullptr ? " AFTER " + Quillon.QuoteIdent(previous->ObjName()) : " FIRST"),
                TStatType::stStatement, m.ObjName(), TDbObject::dboField, TDbOperation::odbAlter,
                TTable.ObjName());
    if (m.ObjCreated()) previous = &m;
  }
}

}  // namespace qln

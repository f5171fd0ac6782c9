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

// The master column's whole definition with its COMMENT clause.
std::string ColumnDefinition(const TFldData& m) {
  const std::string comment =
      m.Description.empty() ? std::string() : " COMMENT " + DBQuotedStr(m.Description, TDatabaseType::dbMySQL);
  return m.MySQLFldTypeDef(comment);
}

// "ALTER TABLE t MODIFY COLUMN c <definition> [COMMENT '...']" for the master
// column m, the names quoted (a keyword such as ORDER fails unquoted).
std::string ModifyColumn(const TQuillon& Quillon, const TFldData& m) {
  return "ALTER TABLE " + m.AlterTableRef() + " MODIFY COLUMN " + Quillon.QuoteIdent(m.ObjName()) + " " +
         ColumnDefinition(m);
}

// "ALTER TABLE t DROP COLUMN c, ADD COLUMN c <definition> AFTER p" (or
// FIRST): the master column m in the place of the target column t, after the
// target column before it.
std::string RemakeColumn(const TQuillon& Quillon, const TFldData& m, const TFldData& t) {
  std::string place;
  if (const auto* table = dynamic_cast<const TTblData*>(t.OwnObj)) {
    const TFldData* previous = nullptr;
    for (const auto& f : table->Flds) {
      if (f.get() == &t) {
        place = previous != nullptr ? " AFTER " + Quillon.QuoteIdent(previous->ObjName()) : " FIRST";
        break;
      }
      if (f->ObjCreated()) previous = f.get();
    }
  }
  const std::string column = Quillon.QuoteIdent(m.ObjName());
  return "ALTER TABLE " + m.AlterTableRef() + " DROP COLUMN " + column + ", ADD COLUMN " + column + " " +
         ColumnDefinition(m) + place;
}

}  // namespace

void MySQLAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld) {
  if (MFld.TypeDef() == TFld.TypeDef()) return;
  TColumnAlteration c(Quillon, Table, MFld, TFld);
  if (MFld.GeneratedColumn() != TFld.GeneratedColumn() ||
      (MFld.GeneratedColumn() && MFld.Persisted != TFld.Persisted)) {
    // The server modifies a generated column's expression in place, but not
    // its kind (plain, VIRTUAL, STORED): the column is made anew where it
    // stands, in one statement, what depends on it taken down first.
    TFld.DoBeforeDrop();
    TStatement* remake = c.Add(RemakeColumn(Quillon, MFld, TFld));
    c.Warn("Remake column: " + c.TableName + "(" + c.ColumnName + ")" + "/", remake);
    c.FlagViews();
    return;
  }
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

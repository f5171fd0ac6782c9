// The MS SQL column alterer and the conversions ALTER COLUMN can make.
#include <initializer_list>
#include <string>

#include "core/engine/alter_column.h"
#include "core/engine/column_alteration.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/table.h"

namespace qln {

using enum TDBFieldType;

namespace {

// One row of the conversion table: a present type and the types ALTER COLUMN
// turns it into. A type in no row converts to nothing but itself.
struct TConversionRow {
  std::initializer_list<TDBFieldType> Present;
  std::initializer_list<TDBFieldType> To;
};

const TConversionRow kMSSQLConversions[] = {
    {{iftInteger, iftBigInt, iftTinyInt, iftNumeric, iftDecimal, iftSmallInt, iftBit},
     {iftInteger,   iftBigInt,        iftFloat,  iftTinyInt, iftReal,       iftVarchar,   iftChar,
      iftTimeStamp, iftSmallDateTime, iftBinary, iftNumeric, iftDecimal,    iftNChar,     iftNVarChar,
      iftSmallInt,  iftDateTime,      iftBit,    iftMoney,   iftSmallMoney, iftVarBinary, iftSqlVariant}},
    {{iftFloat, iftReal},
     {iftInteger,       iftBigInt, iftFloat,   iftTinyInt,    iftReal,      iftVarchar,   iftChar,
      iftSmallDateTime, iftBinary, iftNumeric, iftDecimal,    iftNChar,     iftNVarChar,  iftSmallInt,
      iftDateTime,      iftBit,    iftMoney,   iftSmallMoney, iftVarBinary, iftSqlVariant}},
    {{iftVarchar, iftChar},
     {iftInteger,       iftBigInt,   iftFloat,   iftTinyInt, iftReal,        iftVarchar,   iftChar,
      iftSmallDateTime, iftNumeric,  iftDecimal, iftText,    iftNChar,       iftNVarChar,  iftNText,
      iftSmallInt,      iftDateTime, iftBit,     iftImage,   iftUniqueIdent, iftSqlVariant}},
    {{iftNChar, iftNVarChar},
     {iftInteger, iftBigInt, iftFloat, iftTinyInt, iftReal, iftVarchar, iftChar, iftSmallDateTime, iftNumeric,
      iftDecimal, iftText, iftNChar, iftNVarChar, iftNText, iftSmallInt, iftDateTime, iftBit, iftUniqueIdent,
      iftSqlVariant}},
    {{iftTimeStamp},
     {iftInteger, iftBigInt, iftTinyInt, iftVarchar, iftChar, iftTimeStamp, iftSmallDateTime, iftBinary,
      iftNumeric, iftDecimal, iftSmallInt, iftDateTime, iftBit, iftMoney, iftSmallMoney, iftVarBinary,
      iftImage}},
    {{iftSmallDateTime, iftDateTime},
     {iftVarchar, iftChar, iftSmallDateTime, iftNChar, iftNVarChar, iftDateTime, iftSqlVariant}},
    {{iftBinary, iftVarBinary},
     {iftInteger, iftBigInt,  iftTinyInt,    iftVarchar,   iftChar,     iftTimeStamp,   iftSmallDateTime,
      iftBinary,  iftNumeric, iftDecimal,    iftNChar,     iftNVarChar, iftSmallInt,    iftDateTime,
      iftBit,     iftMoney,   iftSmallMoney, iftVarBinary, iftImage,    iftUniqueIdent, iftSqlVariant}},
    {{iftText}, {iftVarchar, iftChar, iftNText}},
    {{iftNText}, {iftText, iftNChar, iftNVarChar}},
    {{iftMoney, iftSmallMoney},
     {iftInteger, iftBigInt, iftFloat, iftTinyInt, iftReal, iftTimeStamp, iftSmallDateTime, iftBinary,
      iftNumeric, iftDecimal, iftSmallInt, iftDateTime, iftBit, iftMoney, iftSmallMoney, iftVarBinary,
      iftSqlVariant}},
    {{iftImage}, {iftTimeStamp, iftBinary, iftVarBinary}},
    {{iftUniqueIdent}, {iftVarchar, iftChar, iftBinary, iftNChar, iftNVarChar, iftVarBinary, iftSqlVariant}},
};

bool Holds(std::initializer_list<TDBFieldType> types, TDBFieldType t) {
  for (TDBFieldType x : types)
    if (x == t) return true;
  return false;
}

}  // namespace

bool MSSQLCanConvert(const TFldData& MFld, const TFldData& TFld) {
  if (MFld.FieldType == TFld.FieldType) return true;
  for (const TConversionRow& row : kMSSQLConversions)
    if (Holds(row.Present, TFld.FieldType)) return Holds(row.To, MFld.FieldType);
  return false;
}

void MSSQLAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld) {
  TColumnAlteration c(Quillon, Table, MFld, TFld);
  const TFldData& m = MFld;
  const std::string alter = "ALTER TABLE " + c.TableRef();

  // A column made NOT NULL needs its default in place first, or the server
  // has nothing to give the rows that follow.
  if (!m.Nullable && TFld.Nullable)
    for (std::size_t i = 0; i < m.UseIn().size(); ++i) {  // by index: creating adds no links
      auto* ctr = dynamic_cast<TCtrData*>(m.UseIn()[i]->Obj);
      if (ctr != nullptr && ctr->ctType() == TConstraintType::ctDefault && !ctr->CompExclude)
        ctr->CreateDependDef();
    }

  if (const std::string def = m.DefValue(); def != TFld.DefValue()) {
    // The present default goes with the column's other dependants; a master
    // without a default needs nothing more.
    TFld.DoBeforeDrop();
    if (!def.empty()) c.Add(alter + " ADD DEFAULT " + def + " FOR " + c.QColumn());
    c.FlagViews();
  }

  if (m.FieldTypeDef() != TFld.FieldTypeDef() || m.Collation != TFld.Collation ||
      m.Nullable != TFld.Nullable) {
    TFld.DoBeforeDrop();
    if (m.Computed() || TFld.Computed()) {
      // An expression cannot be altered: the column is made anew (marking the
      // target's dropped marks the master's not created).
      TFld.DropDependDef();
      MFld.CreateDependDef();
      c.FlagViews();
      return;  // the new column has the whole master definition
    }
    std::string text = alter + " ALTER COLUMN " + c.QColumn() + " " + m.FieldTypeDef();
    if (!m.Collation.empty()) text += " COLLATE " + m.Collation;
    text += m.Nullable ? " NULL" : " NOT NULL";
    if (MSSQLCanConvert(m, TFld)) {
      c.Add(text);
      c.FlagViews();
    } else {
      c.Comment(TFld, "Datatype conversion is not allowed: " + TFld.FieldTypeDef() + " -> " +
                          m.FieldTypeDef() + "\r\n" + text);
    }
  }

  if (m.RowGuidCol != TFld.RowGuidCol) {
    c.Add(alter + " ALTER COLUMN " + c.QColumn() + (m.RowGuidCol ? " ADD ROWGUIDCOL" : " DROP ROWGUIDCOL"));
    c.FlagViews();
  }
}

}  // namespace qln

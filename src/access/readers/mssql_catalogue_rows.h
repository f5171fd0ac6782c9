// How the SQL Server catalogue reader reads the values of a row and writes
// the literals of its statements (shared by its two source files). The ASE
// reader, of the same family of catalogues, reads its rows and its servers'
// type names with the same pieces.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "access/connection/connection.h"
#include "core/model/field_types.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln::mssql_rows {

// A text column; empty for NULL.
inline std::string Str(TQLNQuery& q, std::string_view aColumn) {
  return q.FieldByName(aColumn).AsString();
}
// An integer column; 0 for NULL.
inline int Int(TQLNQuery& q, std::string_view aColumn) {
  const auto& f = q.FieldByName(aColumn);
  return f.IsNull() ? 0 : static_cast<int>(f.AsInteger());
}
// A flag column: True when its value is not 0; False for NULL.
inline bool Flag(TQLNQuery& q, std::string_view aColumn) {
  const auto& f = q.FieldByName(aColumn);
  return !f.IsNull() && f.AsBoolean();
}
// A string literal of the statement: 'text', inner quotes doubled.
inline std::string Lit(std::string_view aText) {
  return DBQuotedStr(aText, TDatabaseType::dbMSSQL);
}
// A text the server stored, with CR LF line breaks, trimmed.
inline std::string CrLfTrim(std::string_view aText) {
  return Trim(JoinLines(SplitLines(aText)));
}

inline bool IsOneOf(TDBFieldType aType, std::initializer_list<TDBFieldType> aTypes) {
  return std::find(aTypes.begin(), aTypes.end(), aType) != aTypes.end();
}

// The model's type of a type name both servers of the family know, compared
// exactly (the catalogues write them in lower case); none for another name.
inline std::optional<TDBFieldType> SharedServerType(std::string_view aName) {
  using enum TDBFieldType;
  static constexpr std::pair<std::string_view, TDBFieldType> kTypes[] = {
      {"bigint", iftBigInt},
      {"binary", iftBinary},
      {"bit", iftBit},
      {"char", iftChar},
      {"datetime", iftDateTime},
      {"decimal", iftDecimal},
      {"float", iftFloat},
      {"image", iftImage},
      {"int", iftInteger},
      {"money", iftMoney},
      {"nchar", iftNChar},
      {"ntext", iftNText},
      {"numeric", iftNumeric},
      {"nvarchar", iftNVarChar},
      {"real", iftReal},
      {"smalldatetime", iftSmallDateTime},
      {"smallint", iftSmallInt},
      {"smallmoney", iftSmallMoney},
      {"sql_variant", iftSqlVariant},
      {"sysname", iftSysName},
      {"text", iftText},
      {"timestamp", iftTimeStamp},
      {"tinyint", iftTinyInt},
      {"uniqueidentifier", iftUniqueIdent},
      {"varbinary", iftVarBinary},
      {"varchar", iftVarchar},
  };
  for (const auto& [name, type] : kTypes)
    if (name == aName) return type;
  return std::nullopt;
}

}  // namespace qln::mssql_rows

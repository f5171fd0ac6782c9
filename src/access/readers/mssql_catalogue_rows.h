// How the SQL Server catalogue reader reads the values of a row and writes
// the literals of its statements (shared by its two source files). The ASE
// reader, of the same family of catalogues, reads its rows and its servers'
// type names with the same pieces.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "access/connection/connection.h"
#include "access/readers/catalogue_values.h"
#include "core/model/field_types.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln::mssql_rows {

using catalogue_values::CrLfTrim;
using catalogue_values::Flag;
using catalogue_values::Int;
using catalogue_values::Str;

// A string literal of the statement: 'text', inner quotes doubled.
inline std::string Lit(std::string_view aText) {
  return DBQuotedStr(aText, TDatabaseType::dbMSSQL);
}
// The select-list lines of an object's quoted-identifier and ANSI-nulls
// settings, for the objects of sysobjects (2000) or sys.* (2005+).
inline std::string QuotedIdentLine(std::string_view aId) {
  return "objectproperty(" + std::string(aId) + ", " + Lit("ExecIsQuotedIdentOn") + ") QI,";
}
inline std::string AnsiNullsLine(std::string_view aId, bool aLast) {
  return "objectproperty(" + std::string(aId) + ", " + Lit("ExecIsAnsiNullsOn") + ") AN" + (aLast ? "" : ",");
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

// How the SQL Server catalogue reader reads the values of a row and writes
// the literals of its statements (shared by its two source files). The ASE
// reader, of the same family of catalogues, reads its rows with the same
// readers (Str, Int, Flag, CrLfTrim).
#pragma once

#include <string>
#include <string_view>

#include "access/connection/connection.h"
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

}  // namespace qln::mssql_rows

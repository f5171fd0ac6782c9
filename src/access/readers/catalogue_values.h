// How the catalogue readers read the values of a result row: the same few
// conversions for every server, kept in one place so that a NULL reads alike
// whichever reader meets it.
#pragma once

#include <string>
#include <string_view>

#include "access/connection/connection.h"
#include "rtl/text.h"

namespace qln::catalogue_values {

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
// A text the server stored, with the model's CR LF line breaks.
inline std::string CrLf(std::string_view aText) {
  return JoinLines(SplitLines(aText));
}
// The same, trimmed.
inline std::string CrLfTrim(std::string_view aText) {
  return Trim(CrLf(aText));
}

}  // namespace qln::catalogue_values

// What the steps of the InterBase/Firebird catalogue reader share: building a
// query's lines (optional lines included only when the probe found their
// column), reading a row's values, and the reader's own texts.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/ib_catalogue_rules.h"
#include "access/readers/reader_texts.h"
#include "core/vocabulary/types.h"
#include "rtl/text.h"

namespace qln::ib_catalogue {

// ---- Texts
using reader_text::kFinished;
inline constexpr std::string_view kPsqlFunctionsNotCompared =
    "PSQL functions are not compared, only external functions";
inline constexpr std::string_view kPackagesNotCompared = "packages are not compared";
inline constexpr std::string_view kExternalEngineNotCompared = "routines and triggers of an external engine (";
inline constexpr std::string_view kExternalEngineNotComparedEnd = ") are not compared";
inline constexpr std::string_view kDdlTriggersNotCompared = "DDL triggers are not compared";

// ---- Query lines
using TLines = std::vector<std::string>;

// The line when the condition holds, else none.
inline TLines When(bool aCondition, std::string_view aLine) {
  if (!aCondition) return {};
  return {std::string(aLine)};
}

// The pieces one after the other.
inline TLines Concat(std::initializer_list<TLines> aPieces) {
  TLines out;
  for (const TLines& piece : aPieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

inline void SetLines(TQLNQuery& aQuery, const TLines& aLines) {
  aQuery.SQL() = aLines;
}

// A query of the connection for a step's nested reads.
inline std::unique_ptr<TQLNQuery> NewQuery(TQLNCustomConnection& aConnection) {
  std::unique_ptr<TQLNQuery> query = aConnection.CreateQuery();
  if (query == nullptr) throw EDatabaseError("The connection makes no query.");
  return query;
}

// ---- Row values
// A name or other text column of the current row, trimmed (CHAR columns come padded).
inline std::string Str(TQLNQuery& aQuery, std::string_view aColumn) {
  return Trim(aQuery.FieldByName(aColumn).AsString());
}

// The numeric columns of a type row; aPrecision empty when the query has no
// precision column.
inline TIbNumericValues NumericValues(TQLNQuery& aQuery, std::string_view aType, std::string_view aSubType,
                                      std::string_view aPrecision, std::string_view aScale) {
  TIbNumericValues values;
  values.FieldType = static_cast<int>(aQuery.FieldByName(aType).AsInteger());
  values.SubType = static_cast<int>(aQuery.FieldByName(aSubType).AsInteger());
  if (!aPrecision.empty() && !aQuery.FieldByName(aPrecision).IsNull())
    values.Precision = static_cast<int>(aQuery.FieldByName(aPrecision).AsInteger());
  else if (!aPrecision.empty())
    values.Precision = 0;  // the column exists: a null precision counts as 0
  values.Scale = static_cast<int>(aQuery.FieldByName(aScale).AsInteger());
  return values;
}

// The types whose CharLength counts characters and FieldLength bytes.
inline bool IsIbCharType(TDBFieldType aType) {
  return aType == TDBFieldType::iftVarchar || aType == TDBFieldType::iftChar || aType == TDBFieldType::iftCstring;
}

}  // namespace qln::ib_catalogue

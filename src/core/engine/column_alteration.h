// What the column alterers of every dialect share: the two columns of one
// change, the names the target database knows them by, and the conventions of
// the statements an alteration writes. Every statement is an ALTER of the
// column (stStatement, dboField, odbAlter) owned by its table; comments are
// wrapped as the dialect wraps them; warnings go to the engine's warning list.
#pragma once

#include <string>
#include <string_view>

namespace qln {

class TQuillon;
class TTblData;
class TFldData;
class TStatement;

class TColumnAlteration {
 public:
  TColumnAlteration(TQuillon& quillon, TTblData& table, TFldData& m, TFldData& t);

  TQuillon& Q;
  TTblData& Table;  // the master table
  TFldData& M;      // the definition wanted
  TFldData& T;      // the definition present
  // The names as the target database knows them, unquoted.
  std::string TableName;
  std::string ColumnName;

  std::string QTable() const;
  std::string QColumn() const;
  // The table as ALTER TABLE names it: qualified by schema or owner where the
  // dialect qualifies (TFldData::AlterTableRef).
  std::string TableRef() const;
  // "/T(C)/" as the warning lines name the column.
  std::string Where() const;

  // Appends a statement of the column; nil without a statement list.
  TStatement* Add(std::string_view text) const;
  // Appends a comment, wrapped as `by`'s dialect wraps comments.
  TStatement* Comment(const TFldData& by, std::string_view text) const;
  // A line of the warning list with the statement it concerns (nil when the
  // change appended none).
  void Warn(std::string text, TStatement* statement) const;
  // Views that read the table are dropped and created again by the view passes.
  void FlagViews() const;
};

}  // namespace qln

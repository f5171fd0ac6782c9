// A rule: on MS SQL and Sybase ASE a named condition bound to columns and
// types; on PostgreSQL a rewrite rule of a table (ON event TO table DO ...).
#pragma once

#include <string>
#include <string_view>

#include "core/model/db_object.h"

namespace qln {

class TRulData : public TDbObj {
 public:
  explicit TRulData(TCustomObjs* aObjs);
  ~TRulData() override;

  std::string_view ClassName() const override { return "TRulData"; }
  TModelList HomeList() const override { return TModelList::mlRul; }

  std::string Def() const override;
  // Def, or nothing for a rule left out of the comparison. The current schema
  // is not switched: the PostgreSQL text names its table with the schema.
  std::string CreateDef() override;
  std::string DropDef() const override;

  // MS SQL and ASE: the condition; PostgreSQL: the command text after DO.
  std::string RuleExpr;
  TInsUpdDelType Event = TInsUpdDelType::iudInsert;  // PostgreSQL
  std::string TblName;                               // PostgreSQL: the table
  std::string SchName;                               // PostgreSQL: the table's schema
  std::string Cond;                                  // PostgreSQL: the WHERE condition
  std::string Action;                                // "ALSO", "INSTEAD" or empty
  bool Nothing = false;                              // DO NOTHING
};

}  // namespace qln

/*
 * Writes the CREATE SCHEMA and DROP SCHEMA statements, with the names quoted.
 */
#include "core/model/schema.h"

namespace qln {

TSchData::TSchData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboSchema;
}

TSchData::~TSchData() = default;

std::string TSchData::Def() const {
  std::string s = "CREATE SCHEMA " + QuoteIdent(ObjName());
  // The comparison is case-sensitive: owner Sales of schema sales still gets the clause.
  if (DatabaseType() == TDatabaseType::dbMSSQL && !OwnName.empty() && OwnName != ObjName())
    s += " AUTHORIZATION " + QuoteIdent(OwnName);
  return s;
}

std::string TSchData::DropDef() const {
  return "DROP SCHEMA " + QuoteIdent(ObjName());
}

}  // namespace qln

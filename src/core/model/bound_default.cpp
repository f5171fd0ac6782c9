#include "core/model/bound_default.h"

#include "core/keywords/quoting.h"

namespace qln {

TDefData::TDefData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboDefault;
}

TDefData::~TDefData() = default;

std::string TDefData::Def() const {
  if (DatabaseType() == TDatabaseType::dbMSSQL) {
    // Always in brackets, whatever the name: a "]" in it is doubled.
    if (DefExpr.empty()) return Text;
    return "CREATE DEFAULT " + BracketQuoted(ObjName()) + " AS " + DefExpr;
  }
  return "CREATE DEFAULT " + QuoteIdent(ObjName()) + " AS " + DefExpr;
}

std::string TDefData::CreateDef() {
  if (CompExclude) return {};
  return Def();
}

}  // namespace qln

/*
 * Builds the CREATE and ALTER EXCEPTION statements through one shared helper, which quotes the
 * name as an identifier and the bare message as an InterBase string literal.
 */
#include "core/model/exception.h"

#include "core/vocabulary/dialect_text.h"

namespace qln {

TExcData::TExcData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboException;
}

TExcData::~TExcData() = default;

std::string TExcData::Statement(std::string_view verb) const {
  return std::string(verb) + " EXCEPTION " + QuoteIdent(ObjName()) + " " +
         DBQuotedStr(Msg, TDatabaseType::dbInterBase);
}

std::string TExcData::Def() const {
  return Statement("CREATE");
}

std::string TExcData::AlterDef() {
  return Statement("ALTER");
}

}  // namespace qln

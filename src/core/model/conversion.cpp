/*
 * Writes the PostgreSQL CREATE and DROP CONVERSION statements from the object's fields; both take
 * the conversion's name from one helper, so that they address the same object.
 */
#include "core/model/conversion.h"

#include "core/vocabulary/dialect_text.h"

namespace qln {

TCnvData::TCnvData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboConversion;
}

TCnvData::~TCnvData() = default;

namespace {

std::string Qualified(const TDbObj& obj, std::string_view name) {
  if (obj.Schema().empty()) return obj.QuoteIdent(name);
  return obj.QuoteIdent(obj.Schema()) + "." + obj.QuoteIdent(name);
}

}  // namespace

std::string TCnvData::Def() const {
  const TDatabaseType db = TDatabaseType::dbPostgreSQL;
  // The encodings are written as string literals, while the conversion and its function are
  // identifiers.
  return std::string("CREATE ") + (DefConv ? "DEFAULT " : "") + "CONVERSION " + Qualified(*this, ObjName()) +
         " FOR " + DBQuotedStr(ForSource, db) + " TO " + DBQuotedStr(ToDest, db) + " FROM " +
         Qualified(*this, ConvFunc);
}

std::string TCnvData::DropDef() const {
  return "DROP CONVERSION " + Qualified(*this, ObjName());
}

}  // namespace qln

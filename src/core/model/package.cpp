#include "core/model/package.h"

#include "rtl/text.h"

namespace qln {

TPkgData::TPkgData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboPackage;
}

TPkgData::~TPkgData() = default;

// The name goes through the dialect's quoting: a package named in lower case
// would otherwise be created under its upper-case name.
std::string TPkgData::HeaderDef() const {
  return "CREATE OR REPLACE PACKAGE " + QuoteIdent(ObjName()) + std::string(kCrLf) + HeaderBody;
}

std::string TPkgData::BodyDef() const {
  return "CREATE OR REPLACE PACKAGE BODY " + QuoteIdent(ObjName()) + std::string(kCrLf) + Body;
}

std::string TPkgData::Def() const {
  std::string s = HeaderDef();
  if (!Body.empty()) s += std::string(kCrLf) + "/" + std::string(kCrLf) + std::string(kCrLf) + BodyDef();
  return s;
}

std::string TPkgData::DropDef() const {
  return "DROP PACKAGE " + QuoteIdent(ObjName());
}

std::string TPkgData::DropBodyDef() const {
  return "DROP PACKAGE BODY " + QuoteIdent(ObjName());
}

}  // namespace qln

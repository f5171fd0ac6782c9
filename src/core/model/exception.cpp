#include "core/model/exception.h"

namespace qln {

TExcData::TExcData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboException;
}

TExcData::~TExcData() = default;

}  // namespace qln

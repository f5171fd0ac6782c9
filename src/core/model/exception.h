// An exception (InterBase/Firebird): a named error message that routines raise.
#pragma once

#include <string_view>

#include "core/model/db_object.h"

namespace qln {

class TExcData : public TDbObj {
 public:
  explicit TExcData(TCustomObjs* aObjs);
  ~TExcData() override;

  std::string_view ClassName() const override { return "TExcData"; }
  TModelList HomeList() const override { return TModelList::mlExc; }
};

}  // namespace qln

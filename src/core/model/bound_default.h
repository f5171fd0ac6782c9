// A bound default of MS SQL and Sybase ASE: a named default value that is bound
// to columns and user types.
#pragma once

#include <string>
#include <string_view>

#include "core/model/db_object.h"

namespace qln {

class TDefData : public TDbObj {
 public:
  explicit TDefData(TCustomObjs* aObjs);
  ~TDefData() override;

  std::string_view ClassName() const override { return "TDefData"; }
  TModelList HomeList() const override { return TModelList::mlDef; }

  std::string Def() const override;
  // Def, or nothing for a default left out of the comparison.
  std::string CreateDef() override;

  std::string DefExpr;  // the default's expression
};

}  // namespace qln

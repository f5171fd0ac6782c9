// A PostgreSQL encoding conversion.
#pragma once

#include <string>
#include <string_view>

#include "core/model/db_object.h"

namespace qln {

class TCnvData : public TDbObj {
 public:
  explicit TCnvData(TCustomObjs* aObjs);
  ~TCnvData() override;

  std::string_view ClassName() const override { return "TCnvData"; }
  TModelList HomeList() const override { return TModelList::mlCnv; }

  bool DefConv = false;   // a DEFAULT conversion
  std::string ForSource;  // source encoding
  std::string ToDest;     // destination encoding
  std::string ConvFunc;   // conversion function, in the conversion's schema

  std::string Def() const override;
  std::string DropDef() const override;
};

}  // namespace qln

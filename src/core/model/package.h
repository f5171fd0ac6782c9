// An Oracle package: its header (the declarations) and, when it has one, its body.
#pragma once

#include <string>
#include <string_view>

#include "core/model/db_object.h"

namespace qln {

class TPkgData : public TDbObj {
 public:
  explicit TPkgData(TCustomObjs* aObjs);
  ~TPkgData() override;

  std::string_view ClassName() const override { return "TPkgData"; }
  TModelList HomeList() const override { return TModelList::mlPkg; }

  // CREATE OR REPLACE of the header, and of the body.
  std::string HeaderDef() const;
  std::string BodyDef() const;
  // The header, then, when there is a body, a "/" line and the body:
  // the package as an SQL*Plus script.
  std::string Def() const override;
  std::string DropDef() const override;
  // Drops the body alone, keeping the header.
  std::string DropBodyDef() const;

  std::string HeaderBody;  // the header after its CREATE line
  // Body (TDbObj) holds the package body after its CREATE line; empty when the
  // package has no body.
};

}  // namespace qln

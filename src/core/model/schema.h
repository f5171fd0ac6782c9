// A schema (Oracle, MS SQL, PostgreSQL, DB2): a named container of objects,
// created and dropped on its own.
#pragma once

#include <string>
#include <string_view>

#include "core/model/db_object.h"

namespace qln {

class TSchData : public TDbObj {
 public:
  explicit TSchData(TCustomObjs* aObjs);
  ~TSchData() override;

  std::string_view ClassName() const override { return "TSchData"; }
  TModelList HomeList() const override { return TModelList::mlSch; }

  // "CREATE SCHEMA name", on MS SQL with the AUTHORIZATION of another owner.
  std::string Def() const override;
  std::string DropDef() const override;

  std::string OwnName;  // the owner named in AUTHORIZATION
};

}  // namespace qln

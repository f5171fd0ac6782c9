// An exception (InterBase/Firebird): a named error message that routines raise.
#pragma once

#include <string>
#include <string_view>

#include "core/model/db_object.h"

namespace qln {

class TExcData : public TDbObj {
 public:
  explicit TExcData(TCustomObjs* aObjs);
  ~TExcData() override;

  std::string_view ClassName() const override { return "TExcData"; }
  TModelList HomeList() const override { return TModelList::mlExc; }

  // The message as the server keeps it: the value of the script's literal, or
  // the catalogue's text, without quotes.
  std::string Msg;

  // CREATE EXCEPTION name 'message' (quotes in the message doubled).
  std::string Def() const override;
  // The same with ALTER EXCEPTION: a new message for an exception in use.
  std::string AlterDef() override;
  // Dropping: the base text ("DROP EXCEPTION" after the drop comment).

 private:
  std::string Statement(std::string_view verb) const;
};

}  // namespace qln

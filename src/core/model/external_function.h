// An external function (InterBase/Firebird UDF declaration): parameters and a
// return value typed like columns, the library's entry point and module.
// Dropping one takes apart the views and computed columns that use it and
// builds them again in the master's form.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/db_object.h"
#include "core/model/field.h"

namespace qln {

class TUdfData : public TDbObj {
 public:
  // A parameter: its name (the declaration itself writes none) and its type.
  struct TParam {
    std::string Name;
    std::unique_ptr<TFldData> Fld;  // owned
  };

  // The parameter list starts empty; the return value is made, typeless.
  explicit TUdfData(TCustomObjs* aObjs);
  ~TUdfData() override;

  std::string_view ClassName() const override { return "TUdfData"; }
  TModelList HomeList() const override { return TModelList::mlUdf; }

  std::vector<TParam> PrmList;       // in declaration order
  std::unique_ptr<TFldData> RtnFld;  // the return value; owned
  std::string EntryPoint;
  std::string ModuleName;
  bool FreeIt = false;  // the server frees the result

  // A new parameter of this function, owned by it, at the end of the list.
  TFldData& AddParam(std::string_view name);

  // DECLARE EXTERNAL FUNCTION name, the parameters on one line, RETURNS ...,
  // ENTRY_POINT 'e' MODULE_NAME 'm'. Dropping: the base text.
  std::string Def() const override;

  // Views that read the function through a column, and computed columns that
  // call it, go first.
  void DoBeforeDrop() override;
  // What DoBeforeDrop took apart is made again from the master.
  void DoAfterDrop() override;

  void ForEachParam(const std::function<void(TDbObj&)>& fn) const override;
  TDbObj* FindParam(std::string_view name) const override;
};

}  // namespace qln

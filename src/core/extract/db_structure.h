// The holder of one model. The comparison run keeps one per side and wires each
// to the extractor (reader) that fills it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/model_fwd.h"
#include "core/vocabulary/types.h"
#include "rtl/object.h"

namespace qln {

class TCustomDBStructure : public TObject {
 public:
  TCustomDBStructure();
  // Extractors that still point at the holder forget it.
  ~TCustomDBStructure() override;
  TCustomDBStructure(const TCustomDBStructure&) = delete;
  TCustomDBStructure& operator=(const TCustomDBStructure&) = delete;

  std::string_view ClassName() const override { return "TCustomDBStructure"; }

  // Empties the model (when there is one) and db_prefix.
  virtual void Clear();

  TCustomObjs* Objs() const { return objs_; }               // not owned here
  TCustomExtract* Extractor() const { return extractor_; }  // set by the extractor
  TDatabaseType DatabaseType() const;                       // the model's; dbAbstract without one
  void SetDatabaseType(TDatabaseType value);

  // Objects whose names begin with it pair with the other side's by the rest of
  // the name, and readers keep only such tables, procedures, ...
  std::string db_prefix;
  std::string Name;  // component name, for messages

 protected:
  TCustomObjs* objs_ = nullptr;  // not owned by this base; TDBStructure owns its own

 private:
  friend class TCustomExtract;
  TCustomExtract* extractor_ = nullptr;       // not owned
  std::vector<TCustomExtract*> linked_from_;  // not owned: extractors whose DBStructure is this
};

// The concrete holder: creates and owns a TObjs.
class TDBStructure : public TCustomDBStructure {
 public:
  TDBStructure();
  ~TDBStructure() override;

  std::string_view ClassName() const override { return "TDBStructure"; }

  TCompareRoleType CompareRole() const;
  TObjs* Metadata() const { return model_.get(); }

 private:
  std::unique_ptr<TObjs> model_;  // owned
};

}  // namespace qln

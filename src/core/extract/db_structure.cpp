#include "core/extract/db_structure.h"

#include "core/extract/custom_extract.h"
#include "core/model/objs.h"

namespace qln {

TCustomDBStructure::TCustomDBStructure() = default;

TCustomDBStructure::~TCustomDBStructure() {
  // Nothing may call a freed holder: every extractor still linked
  // to this holder forgets it.
  for (TCustomExtract* extractor : linked_from_) extractor->structure_ = nullptr;
  linked_from_.clear();
  extractor_ = nullptr;
}

void TCustomDBStructure::Clear() {
  if (objs_ != nullptr) objs_->Clear();
  db_prefix.clear();
}

TDatabaseType TCustomDBStructure::DatabaseType() const {
  return objs_ ? objs_->DatabaseType() : TDatabaseType::dbAbstract;
}

void TCustomDBStructure::SetDatabaseType(TDatabaseType value) {
  if (objs_ != nullptr) objs_->SetDatabaseType(value);
}

TDBStructure::TDBStructure() : model_(std::make_unique<TObjs>()) {
  objs_ = model_.get();
  model_->DBStructure = this;
}

TDBStructure::~TDBStructure() {
  // The model goes first, while the holder it points at still exists.
  objs_ = nullptr;
  model_.reset();
}

TCompareRoleType TDBStructure::CompareRole() const {
  return model_ ? model_->CompareRole : TCompareRoleType::crUnknownRole;
}

}  // namespace qln

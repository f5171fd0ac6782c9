// Alias and folder records for tree tests.
#pragma once

#include <cstdint>
#include <string>

#include "app/core/db_info_data.h"

namespace qln::test {

inline TDBInfoData Record(std::int32_t id, std::int32_t parent, std::string name, bool folder = false) {
  TDBInfoData d;
  d.ID = id;
  d.ParentID = parent;
  d.DbAlias = d.Caption = std::move(name);
  d.RecType = folder ? TDBInfoData::kFolder : TDBInfoData::kAlias;
  return d;
}

}  // namespace qln::test

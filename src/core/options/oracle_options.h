// Oracle server options of one component: the server version only.
#pragma once

#include "core/vocabulary/server_versions.h"

namespace qln {

class TOracleServerOptions {
 public:
  TOracleServerOptions() { Clear(); }
  virtual ~TOracleServerOptions() = default;
  TOracleServerOptions(const TOracleServerOptions&) = default;
  TOracleServerOptions& operator=(const TOracleServerOptions&) = default;

  virtual void Assign(const TOracleServerOptions& source);
  void Clear();

  bool operator==(const TOracleServerOptions&) const = default;

  TOracleServerVersionType SQLServerVersion = TOracleServerVersionType::st_Oracle_10x;
};

}  // namespace qln

// DB2 server options of one component: the server version only.
#pragma once

#include "core/vocabulary/server_versions.h"

namespace qln {

class TDB2ServerOptions {
 public:
  TDB2ServerOptions() { Clear(); }
  virtual ~TDB2ServerOptions() = default;
  TDB2ServerOptions(const TDB2ServerOptions&) = default;
  TDB2ServerOptions& operator=(const TDB2ServerOptions&) = default;

  virtual void Assign(const TDB2ServerOptions& source);
  void Clear();

  bool operator==(const TDB2ServerOptions&) const = default;

  TDB2ServerVersionType SQLServerVersion = TDB2ServerVersionType::st_DB2_8x;
};

}  // namespace qln

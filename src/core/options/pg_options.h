// PostgreSQL server options of one component: the server version only.
#pragma once

#include "core/vocabulary/server_versions.h"

namespace qln {

class TPGSQLServerOptions {
 public:
  TPGSQLServerOptions() { Clear(); }
  virtual ~TPGSQLServerOptions() = default;
  TPGSQLServerOptions(const TPGSQLServerOptions&) = default;
  TPGSQLServerOptions& operator=(const TPGSQLServerOptions&) = default;

  virtual void Assign(const TPGSQLServerOptions& source);
  void Clear();

  bool operator==(const TPGSQLServerOptions&) const = default;

  TPGSQLServerVersionType SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_8x;
};

}  // namespace qln

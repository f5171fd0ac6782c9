/*
 * Copies or resets the PostgreSQL server version, the single field these options hold.
 */
#include "core/options/pg_options.h"

namespace qln {

void TPGSQLServerOptions::Assign(const TPGSQLServerOptions& source) {
  SQLServerVersion = source.SQLServerVersion;
}

void TPGSQLServerOptions::Clear() {
  SQLServerVersion = TPGSQLServerVersionType::st_PostgreSQL_8x;
}

}  // namespace qln

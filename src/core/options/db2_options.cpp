/*
 * Copies the DB2 server version, or resets it to the 8x value the constructor starts with.
 */
#include "core/options/db2_options.h"

namespace qln {

void TDB2ServerOptions::Assign(const TDB2ServerOptions& source) {
  SQLServerVersion = source.SQLServerVersion;
}

void TDB2ServerOptions::Clear() {
  SQLServerVersion = TDB2ServerVersionType::st_DB2_8x;
}

}  // namespace qln

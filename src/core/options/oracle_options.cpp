/*
 * Copies or resets the Oracle server version; Clear also runs from the constructor in the header.
 */
#include "core/options/oracle_options.h"

namespace qln {

void TOracleServerOptions::Assign(const TOracleServerOptions& source) {
  SQLServerVersion = source.SQLServerVersion;
}

void TOracleServerOptions::Clear() {
  SQLServerVersion = TOracleServerVersionType::st_Oracle_10x;
}

}  // namespace qln

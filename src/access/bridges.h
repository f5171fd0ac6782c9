// The program's start: the three access bridges in the registry.
#pragma once

#include "access/connection/connection.h"

namespace qln {

// Registers "ADO", "FIB6" and "ZEOS" once (later calls do nothing) and makes
// cnFIB the access layer of InterBase/Firebird.
void RegisterStandardBridges();

}  // namespace qln

// The program's start: the three access bridges in the registry.
#pragma once

#include "access/connection/connection.h"

namespace qln {

// Registers "FIB6", "ZEOS" and "ADO" (names already registered keep their
// bridge) and makes cnFIB the access layer of InterBase/Firebird.
void RegisterStandardBridges();

}  // namespace qln

// The program's start: the three access bridges in the registry, and the
// script executors as the makers of the engine's own statement list.
#pragma once

#include "access/connection/connection.h"

namespace qln {

// Registers "FIB6", "ZEOS" and "ADO" (names already registered keep their
// bridge), makes cnFIB the access layer of InterBase/Firebird, and has the
// comparison engine make the script executor of its dialect as its own list,
// so that list can run as well as collect.
void RegisterStandardBridges();

}  // namespace qln

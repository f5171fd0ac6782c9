// The program's start: the three access bridges in the registry, the script
// executors as the makers of the engine's own statement list, and the plain
// SQL parser.
#pragma once

#include "access/connection/connection.h"

namespace qln {

// Registers "FIB6", "ZEOS" and "ADO" (names already registered keep their
// bridge), makes cnFIB the access layer of InterBase/Firebird, and has the
// comparison engine make the script executor of its dialect as its own list,
// so that list can run as well as collect. The plain SQL parser becomes the
// parser of the plain executor (registered for dbAbstract, unless a parser is
// registered there already).
void RegisterStandardBridges();

}  // namespace qln

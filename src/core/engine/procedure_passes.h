// The compare passes of procedures and functions (procedure_passes.cpp).
//
// A new procedure is created as a stub first and its body written by the
// alter pass, which the engine runs twice: bodies emptied by the passes in
// between (a used view dropped, a used procedure's parameters changed) are
// restored by its second run. An object left out of the comparison
// (CompExclude) is never created, altered, emptied or dropped.
#pragma once

namespace qln {

class TQuillon;

// Target procedures the master lacks: emptied first where they still use
// something (not on Sybase ASE), then dropped.
void DropProcedures(TQuillon& Quillon);
// Master procedures the target lacks: as stubs, marked for their bodies; whole
// on PostgreSQL and Sybase ASE, and for MS SQL functions returning a table.
void CreateProcedures(TQuillon& Quillon);
// Changed procedures: those using one whose parameters change are emptied
// first, then each is altered; bodies still to be written are restored.
void AlterProcedures(TQuillon& Quillon);

}  // namespace qln

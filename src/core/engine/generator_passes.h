// The compare passes of generators and sequences, exceptions and external
// functions (generator_passes.cpp). An object the user excluded from the
// comparison is never created, altered or dropped by them.
#pragma once

#include "core/vocabulary/types.h"

namespace qln {

class TQuillon;
class TCustomObjs;
class TCustomSQLExec;

// ---- Generators and sequences
void CreateGenerators(TQuillon& Quillon);
// Oracle and PostgreSQL: ALTER SEQUENCE for each option that changed.
void AlterGenerators(TQuillon& Quillon);
void DropGenerators(TQuillon& Quillon);

// ---- Exceptions (the two models, the script and the compare set)
void CreateExceptions(TCustomObjs& MObjs, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                      TCmpObjSetType CompareObjects);
// A changed message: ALTER EXCEPTION, which keeps the routines that raise it.
void AlterExceptions(TCustomObjs& MObjs, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                     TCmpObjSetType CompareObjects);
void DropExceptions(TCustomObjs& MObjs, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                    TCmpObjSetType CompareObjects);

// ---- External functions
void CreateExternalFunctions(TCustomObjs& MObjs, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                             TCmpObjSetType CompareObjects);
// A changed declaration is dropped and declared again; what uses the function
// is taken apart first (routine bodies emptied, computed columns and views
// dropped) and built again by the later passes.
void AlterExternalFunctions(TQuillon& Quillon);
// Dropping a function drops the views and computed columns that call it and
// builds them again from the master after the drop.
void DropExternalFunctions(TCustomObjs& MObjs, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                           TCmpObjSetType CompareObjects);

}  // namespace qln

// The compare passes of triggers (trigger_passes.cpp). A trigger whose header
// changed (events, position, ACTIVE/INACTIVE) is dropped and created again; one
// whose body alone changed, or whose body was emptied on the way, is altered
// where the server can alter it. An object left out of the comparison
// (CompExclude) is never created, altered, emptied or dropped.
#pragma once

#include "core/vocabulary/types.h"

namespace qln {

class TQuillon;
class TCustomObjs;
class TCustomSQLExec;

// Target triggers of views the master lacks get an empty body before the drops.
void EmptyViewTriggersBeforeDrop(TCustomObjs& MObjs, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                                 TCmpObjSetType CompareObjects);
// Target triggers the master lacks.
void DropTriggers(TCustomObjs& MObjs, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                  TCmpObjSetType CompareObjects);
// Master triggers the target lacks.
void CreateTriggers(TCustomObjs& MObjs, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                    TCmpObjSetType CompareObjects);
// Changed triggers, and every body still to be written.
void AlterTriggers(TQuillon& Quillon);

}  // namespace qln

// The compare passes of views (view_passes.cpp). A view is never altered in
// place: a changed one, or one marked ReCreate, is dropped and created again
// from the master. An object left out of the comparison (CompExclude) is never
// created or dropped.
#pragma once

#include "core/vocabulary/types.h"

namespace qln {

class TQuillon;
class TCustomObjs;
class TCustomSQLExec;

// Target views the master lacks.
void DropViews(TCustomObjs& MObjs, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
               TCmpObjSetType CompareObjects);
// Master views missing in the target at this point of the script (new ones,
// and those the script has dropped since).
void CreateViews(TQuillon& Quillon);
// Paired views whose texts differ, or marked ReCreate: dropped and created again.
void AlterViews(TCustomObjs& MObjs, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                TCmpObjSetType CompareObjects);

}  // namespace qln

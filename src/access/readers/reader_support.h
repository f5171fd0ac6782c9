// What the script readers and the catalogue readers share: the start of a read
// on the holder's model, and the form of their failure texts.
#pragma once

#include <string>
#include <string_view>

#include "core/vocabulary/types.h"

namespace qln {

class TCustomDBStructure;
class TCustomExtract;

// Empties the holder's model for a new read from aSource in aDatabaseType. The
// holder's db_prefix survives the clearing: it was set for this read, and it
// decides which objects the reader accepts and how they pair.
void ResetModelForRead(TCustomDBStructure& aHolder, TExtractFromType aSource, TDatabaseType aDatabaseType);

// aReader's class name + ".ExtractDatabase(): " + aComplaint.
std::string ExtractFailureText(const TCustomExtract& aReader, std::string_view aComplaint);

}  // namespace qln

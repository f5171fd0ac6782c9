// The conversion of the master model into the target's dialect, run when the
// two sides were read in different dialects. The rules per target dialect grow
// here.
#include "core/engine/quillon.h"

namespace qln {

void TQuillon::ConvertMaster() {}

}  // namespace qln

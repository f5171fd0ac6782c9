// The whole-database script of a model. The writer lives in a file of its own:
// it walks every kind list in the order a database must be built and grows
// with every kind it writes.
#include <string>
#include <vector>

#include "core/model/objs.h"

namespace qln {

void TObjs::ExtractMetadata() {}

void TObjs::ExtractMetadata(const std::vector<std::string>& /*Script*/) {}

}  // namespace qln

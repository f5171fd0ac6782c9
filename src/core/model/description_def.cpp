// The description statements of the dialects live in a file of their own: they
// depend on the kind of object, the dialect and the description mode, and grow
// with every kind that can carry a description.
#include "core/model/db_object.h"

namespace qln {

std::string TDbObj::DescriptionDef() const {
  return {};
}

}  // namespace qln

#include "rtl/object.h"

namespace qln {

// Defined here so that the class's virtual table has one home.
TObject::~TObject() = default;

std::string_view TObject::ClassName() const {
  return "TObject";
}

}  // namespace qln

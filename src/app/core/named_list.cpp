/*
 * Converts both names to QString so that Qt folds their case.
 */
#include "app/core/named_list.h"

#include "app/core/qt_text.h"

namespace qln {

int CompareNames(std::string_view a, std::string_view b) {
  return ToQString(a).compare(ToQString(b), Qt::CaseInsensitive);
}

}  // namespace qln

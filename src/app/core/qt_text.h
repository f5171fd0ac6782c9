// The program's text is UTF-8 in std::string; QString::toStdString gives UTF-8
// back, and this makes a QString of any UTF-8 piece.
#pragma once

#include <string_view>

#include <QString>

namespace qln {

inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace qln

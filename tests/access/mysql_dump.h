// The server's dump of a MariaDB schema as two dumps are compared.
#pragma once

#include <sstream>
#include <string>

#include "rtl/text.h"

namespace qln::test {

// The dump without its comment lines. The server keeps the header of a
// routine and the text of a trigger as their author wrote them, so letter
// case, back-quotes, blanks and line breaks are folded; one statement a line,
// for a readable difference.
inline std::string ComparableMySQLDump(const std::string& raw) {
  std::istringstream lines(raw);
  std::string folded;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("--")) continue;
    for (char c : AsciiLower(line) + "\n") {
      if (c == '`') continue;
      const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
      if (blank && (folded.empty() || folded.back() == ' ' || folded.back() == '\n')) continue;
      folded += blank ? ' ' : c;
      if (c == ';') folded += '\n';
    }
  }
  return folded;
}

}  // namespace qln::test

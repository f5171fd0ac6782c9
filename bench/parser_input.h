// What the parser benchmarks share: a script held as the readers hand it to a
// parser (its lines, once: the process's peak counts the script's own bytes
// too) and the process's peak memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qln::bench {

struct TScriptLines {
  std::vector<std::string> Lines;  // without their line breaks
  std::size_t Bytes = 0;           // of the texts added, line breaks included
  // Appends a text's lines: a LF or a CR LF ends one; what follows the last
  // break is a line of its own.
  void Add(std::string_view text);
};

// The peak resident memory of this process so far, in MB.
double OwnPeakMegabytes();

}  // namespace qln::bench

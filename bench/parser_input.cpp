/*
 * Cuts script text into lines while counting its raw bytes, and reads the process's memory
 * high-water mark.
 */
#include "parser_input.h"

#include <sys/resource.h>

namespace qln::bench {

void TScriptLines::Add(std::string_view text) {
  Bytes += text.size();
  std::size_t start = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', start)) {
    // The at > start test keeps an empty line from looking back past its own start, or before the
    // text.
    const std::size_t end = at > start && text[at - 1] == '\r' ? at - 1 : at;
    Lines.emplace_back(text.substr(start, end - start));
    start = at + 1;
  }
  if (start < text.size()) Lines.emplace_back(text.substr(start));
}

double OwnPeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace qln::bench

// The replay program of the test suite: every input kept for a fuzz target
// (the inputs that once failed, and its seeds) through the target again, built
// with the ordinary compiler under the sanitizers, so a fault once found stays
// fixed.
//
//   qln_fuzz_replay TARGET PATH...   each PATH a file or a folder (read whole,
//                                    folders below it too); a missing PATH is
//                                    skipped, but some input must be found.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace qln::fuzz {

namespace {

std::map<std::string, TFuzzTarget, std::less<>>& Targets() {
  static std::map<std::string, TFuzzTarget, std::less<>> targets;
  return targets;
}

}  // namespace

bool RegisterTarget(std::string_view name, TFuzzTarget target) {
  Targets().emplace(std::string(name), target);
  return true;
}

}  // namespace qln::fuzz

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const auto& targets = qln::fuzz::Targets();
  const auto target = argc > 1 ? targets.find(std::string_view(argv[1])) : targets.end();
  if (target == targets.end()) {
    std::cerr << "usage: qln_fuzz_replay TARGET PATH...\ntargets:";
    for (const auto& [name, run] : targets) std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 2; i < argc; ++i) {
    const fs::path path(argv[i]);
    if (fs::is_regular_file(path)) inputs.push_back(path);
    if (!fs::is_directory(path)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(path))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::cerr << target->first << ": no input found\n";
    return 1;
  }
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::cout << target->first << ": " << input.string() << " (" << bytes.size() << " bytes)" << std::endl;
    target->second(bytes);
  }
  std::cout << target->first << ": " << inputs.size() << " inputs replayed\n";
  return 0;
}

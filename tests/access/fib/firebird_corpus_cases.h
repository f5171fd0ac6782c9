// The Firebird schema pairs of the corpus beside the project that a Firebird 3
// server can build: the cases MANIFEST.tsv marks for any server or for 3.0.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "access/live_env.h"

namespace qln::test {

inline std::string FirebirdPairsDir() {
  return testing_live::CorpusDir() + "/firebird-pairs";
}

// "Category/Name" of each case in manifest order; with `sampled`, only those in
// the sanitizer build's corpus sample.
inline std::vector<std::string> Firebird3Cases(bool sampled) {
  std::vector<std::string> cases;
  std::ifstream manifest(FirebirdPairsDir() + "/MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);  // the heading
  for (int ordinal = 0; std::getline(manifest, line);) {
    std::istringstream fields(line);
    std::string category, name, version;
    std::getline(fields, category, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, version, '\t');
    if (version != "any" && version != ">=3.0") continue;
    if (sampled && !testing_live::InCorpusSample(ordinal++)) continue;
    cases.push_back(category + "/" + name);
  }
  return cases;
}

}  // namespace qln::test

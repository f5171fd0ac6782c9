// The DB2 scripts of the shared corpus, for the tests that read them: a
// fixture that skips (fails under CI) when the corpus is missing, and the
// access layer's parsers registered.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "access/bridges.h"
#include "access/live_env.h"

namespace qln::test {

inline std::filesystem::path DB2Corpus() {
  return std::filesystem::path(testing_live::CorpusDir()) / "db2-scripts";
}

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TDB2CorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(DB2Corpus())) {
      if (testing_live::RequireLive()) FAIL() << "the corpus is missing: " << DB2Corpus();
      GTEST_SKIP() << "the corpus is missing: " << DB2Corpus();
    }
    RegisterStandardBridges();
  }
};

}  // namespace qln::test

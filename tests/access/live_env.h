// Where the live tests find their servers (set by scripts/db-services start) and
// what they do when one is missing: skip on a developer machine, fail in CI
// (QLN_REQUIRE_LIVE=1).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include "test_paths.h"

namespace qln::testing_live {

inline std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

inline bool RequireLive() {
  return Env("QLN_REQUIRE_LIVE") == "1";
}

// A name unique to this test process: ctest runs tests in parallel processes.
inline std::string UniqueName(const std::string& test) {
  return "qln_" + test + "_" + std::to_string(::getpid());
}

// The name of the current test made unique to this process, in lower case: the
// name of its own database on a server (PostgreSQL folds unquoted names) or of
// its file. A parameterised test's "/" and any other sign become "_".
inline std::string CurrentTestDatabaseName() {
  std::string name = UniqueName(::testing::UnitTest::GetInstance()->current_test_info()->name());
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    else if (!(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9'))
      c = '_';
  }
  return name;
}

// The folder for this process's Firebird database files.
#ifdef QLN_CORPUS_DIR
// The schema pairs written elsewhere, beside the project; QLN_CORPUS_DIR in the
// environment moves them.
inline std::string CorpusDir() {
  const std::string dir = Env("QLN_CORPUS_DIR");
  return dir.empty() ? std::string(QLN_CORPUS_DIR) : dir;
}
#endif

// The corpus sample of the sanitizer build: the runnable cases 0, N, 2N, ...
// in corpus order, N from QLN_CORPUS_SANITIZER_SAMPLE (default 5; 1 takes
// every case). Every case in every corpus test would not fit CI's time: the
// corpus runner takes the whole corpus on a release build and this sample on
// the sanitizer build, and the per-case tests of the readers and parsers,
// which build the same databases again for checks of their own, take the
// same sample.
inline int CorpusSampleEvery() {
  const int every = std::atoi(Env("QLN_CORPUS_SANITIZER_SAMPLE").c_str());
  return every > 0 ? every : 5;
}

// Whether the runnable case at `ordinal` (0 for the first) is in the sample.
inline bool InCorpusSample(int ordinal) {
  return ordinal % CorpusSampleEvery() == 0;
}

// How isql-fb and the program's aliases name a Firebird database file of the
// tests: through the private server scripts/db-services starts
// (QLN_TEST_FB_SERVER, "127.0.0.1/port"), which starts the engine once for the
// whole run, or, without it, as the file itself, which every process opens
// through an embedded engine of its own (a second of system time each on a
// busy machine). The program under test keeps its embedded engine for the
// files it is given.
inline std::string FirebirdServed(const std::string& file) {
  const std::string server = Env("QLN_TEST_FB_SERVER");
  return server.empty() ? file : server + ":" + file;
}

inline std::string FirebirdDir() {
  std::string dir = Env("QLN_TEST_FB_DIR");
  if (dir.empty()) dir = (std::filesystem::temp_directory_path() / "qln-access-fb").string();
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace qln::testing_live

// Skips the test (or fails it in CI) when the variable that names a server is unset.
#define QLN_NEED_SERVER(var)                                                  \
  do {                                                                        \
    if (::qln::testing_live::Env(var).empty()) {                              \
      if (::qln::testing_live::RequireLive()) FAIL() << var << " is not set"; \
      GTEST_SKIP() << var << " is not set: start scripts/db-services";        \
    }                                                                         \
  } while (0)

namespace qln::testing_live {

// The value of one key of a libpq conninfo text ("host=... port=..."), or "".
inline std::string ConninfoValue(const std::string& conninfo, const std::string& key) {
  std::size_t i = 0;
  while (i < conninfo.size()) {
    while (i < conninfo.size() && conninfo[i] == ' ') ++i;
    std::size_t eq = conninfo.find('=', i);
    if (eq == std::string::npos) break;
    std::size_t end = conninfo.find(' ', eq + 1);
    if (end == std::string::npos) end = conninfo.size();
    if (conninfo.substr(i, eq - i) == key) return conninfo.substr(eq + 1, end - eq - 1);
    i = end;
  }
  return "";
}

}  // namespace qln::testing_live

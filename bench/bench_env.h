// What the benchmark programs read from their environment: the work folder,
// the sizes to run, the servers the test services started.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qln::bench {

// The variable's value; `fallback` when it is unset or empty.
std::string Env(const char* name, const std::string& fallback = {});
// QLN_BENCH_DIR, else `fallback`: made when missing.
std::filesystem::path BenchWorkDir(const std::string& fallback);
// A comma-separated list of positive sizes from the variable (else `fallback`), ascending.
std::vector<int> SizeList(const char* variable, const std::string& fallback);
// One value of a libpq connection string ("host=/tmp/x port=5 user=u").
std::string ConninfoValue(const std::string& conninfo, const std::string& key);

}  // namespace qln::bench

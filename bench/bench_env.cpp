/*
 * Turns environment variables and connection strings into typed settings, with an empty variable
 * counting as unset.
 */
#include "bench_env.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace qln::bench {

std::string Env(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : fallback;
}

std::filesystem::path BenchWorkDir(const std::string& fallback) {
  std::filesystem::path d = Env("QLN_BENCH_DIR", fallback);
  std::filesystem::create_directories(d);
  return d;
}

std::vector<int> SizeList(const char* variable, const std::string& fallback) {
  std::vector<int> sizes;
  std::stringstream in(Env(variable, fallback));
  // Items atoi reads as zero or less are dropped: "200,x,2000" gives 200 and 2000. The fallback
  // replaces an unset or empty variable, not one without usable items.
  for (std::string item; std::getline(in, item, ',');)
    if (int n = std::atoi(item.c_str()); n > 0) sizes.push_back(n);
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

std::string ConninfoValue(const std::string& conninfo, const std::string& key) {
  std::stringstream in(conninfo);
  // The "=" in the prefix keeps "host" from matching "hostaddr=...".
  for (std::string item; in >> item;)
    if (item.starts_with(key + "=")) return item.substr(key.size() + 1);
  return {};
}

}  // namespace qln::bench

// Debian's sample script employee.sql (package firebird3.0-examples, which
// scripts/setup installs): a real isql script of every classic kind.
//
//   const std::string text = test::EmployeeScript();
//   QLN_NEED_EMPLOYEE_SCRIPT(text);   // skips here, fails in CI, when it is missing
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qln::test {

inline constexpr const char* kEmployeeScriptGz = "/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz";

// The script's text as shipped (LF line ends), or empty when it is missing.
inline std::string EmployeeScript() {
  const std::string command = std::string("zcat '") + kEmployeeScriptGz + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string text;
  char buffer[8192];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  if (::pclose(pipe) != 0) return {};
  return text;
}

// The script with its database created at `path` instead of beside the caller.
inline std::string EmployeeScriptCreating(const std::string& path) {
  std::string text = EmployeeScript();
  const std::string line = "create database 'employee.fdb'";
  if (const std::size_t at = text.find(line); at != std::string::npos)
    text.replace(at, line.size(), "create database '" + path + "'");
  return text;
}

inline bool RequireEmployeeScript() {
  const char* v = std::getenv("QLN_REQUIRE_LIVE");
  return v != nullptr && std::string_view(v) == "1";
}

}  // namespace qln::test

#define QLN_NEED_EMPLOYEE_SCRIPT(text)                                                               \
  do {                                                                                               \
    if ((text).empty()) {                                                                            \
      if (::qln::test::RequireEmployeeScript()) FAIL() << "missing " << ::qln::test::kEmployeeScriptGz; \
      GTEST_SKIP() << "missing " << ::qln::test::kEmployeeScriptGz << " (package firebird3.0-examples)"; \
    }                                                                                                \
  } while (0)

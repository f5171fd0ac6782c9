// Firebird databases built the way a DBA builds them: a script run by isql-fb
// (embedded, in a process of its own), and the stock employee database from
// Debian's firebird3.0-examples.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rtl/text.h"

namespace qln::test {

inline bool IsqlAvailable() {
  return std::system("command -v isql-fb >/dev/null 2>&1") == 0;
}

// Runs a shell command; its output when it fails, else "".
inline std::string RunCommand(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return "cannot start: " + command;
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = ::pclose(pipe);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  return output.empty() ? "failed: " + command : output;
}

inline std::string ShellQuoted(const std::string& text) {
  return "'" + ReplaceAll(text, "'", "'\\''") + "'";
}

// Creates the database file aDatabase and runs the statements of aScriptFile in
// it (isql-fb, stopping at the first failure). The script holds no CREATE
// DATABASE of its own. isql's report on failure, else "".
inline std::string BuildDatabaseWithIsql(const std::string& aScriptFile, const std::string& aDatabase) {
  std::ifstream in(aScriptFile, std::ios::binary);
  if (!in) return "cannot read " + aScriptFile;
  std::ostringstream body;
  body << in.rdbuf();
  const std::string runnable = aDatabase + ".isql";
  {
    std::ofstream out(runnable, std::ios::binary);
    out << "CREATE DATABASE '" << ReplaceAll(aDatabase, "'", "''") << "';\n" << body.str() << "\n";
  }
  std::string error = RunCommand("isql-fb -q -user SYSDBA -bail -i " + ShellQuoted(runnable));
  std::filesystem::remove(runnable);
  return error;
}

// Debian's employee script (package firebird3.0-examples).
inline const char* kEmployeeScriptGz = "/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz";

// The employee script as shipped, with its own CREATE DATABASE line, into
// aScriptFile; "" or what went wrong.
inline std::string UnpackEmployeeScript(const std::string& aScriptFile) {
  if (!std::filesystem::exists(kEmployeeScriptGz)) return std::string(kEmployeeScriptGz) + " is missing";
  return RunCommand("zcat " + ShellQuoted(kEmployeeScriptGz) + " > " + ShellQuoted(aScriptFile));
}

// The employee database built from the shipped script at aDatabase (its
// CREATE DATABASE line is given that path); "" or what went wrong.
inline std::string BuildEmployeeDatabase(const std::string& aDatabase) {
  const std::string script = aDatabase + ".employee.sql";
  if (std::string error = UnpackEmployeeScript(script); !error.empty()) return error;
  std::ifstream in(script, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  in.close();
  const std::string from = "create database 'employee.fdb'";
  std::string sql = text.str();
  const std::size_t at = sql.find(from);
  if (at == std::string::npos) return "no CREATE DATABASE line in " + std::string(kEmployeeScriptGz);
  sql.replace(at, from.size(), "create database '" + ReplaceAll(aDatabase, "'", "''") + "'");
  {
    std::ofstream out(script, std::ios::binary);
    out << sql;
  }
  std::string error = RunCommand("isql-fb -q -user SYSDBA -bail -i " + ShellQuoted(script));
  std::filesystem::remove(script);
  return error;
}

}  // namespace qln::test

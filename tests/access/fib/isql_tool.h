// Firebird's isql tool as the live tests use it: a database built from a
// script, and the metadata extract that tells whether two databases have the
// same schema. Every call runs isql as a child process; a file must not be
// held open by this process while isql opens it (one process per database).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "rtl/text.h"

namespace qln::test {

inline bool IsqlInstalled() {
  return std::system("command -v isql-fb >/dev/null 2>&1") == 0;
}

// Runs a command; its standard output and error together, and whether it
// exited with status 0.
inline bool RunCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// isql -i of a script written to `file`; with `database` empty the script
// makes its database itself. Without -bail: isql goes on after a failed
// statement, and the output names each failure.
inline bool IsqlRunScript(const std::string& database, const std::string& file, const std::string& text,
                          std::string& output) {
  std::ofstream(file, std::ios::binary) << text;
  std::string command = "isql-fb -q -user SYSDBA ";
  if (!database.empty()) command += "'" + database + "' ";
  return RunCommand(command + "-i '" + file + "'", output);
}

// isql's metadata extract of a database no process of ours holds open, without
// the lines that name the file (CREATE DATABASE and CONNECT).
inline std::string MetadataExtract(const std::string& path, std::string& error) {
  std::string raw;
  if (!RunCommand("isql-fb -x -user SYSDBA '" + path + "'", raw)) error = "isql-fb -x failed:\n" + raw;
  std::istringstream lines(raw);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("CREATE DATABASE") != std::string::npos || StartsWithText(line, "CONNECT")) continue;
    if (line.find(path) != std::string::npos) continue;
    // A check's stored source keeps the blank its author put after CHECK; the
    // catalogue reader cuts the word and trims, so the model (and the script
    // written from it) cannot carry that blank, and it means nothing.
    out += ReplaceAll(line, "CHECK (", "CHECK(") + "\n";
  }
  return out;
}

}  // namespace qln::test

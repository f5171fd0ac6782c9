// Firebird's isql tool as the live tests use it: databases built the way a DBA
// builds them (a script run by isql-fb in a process of its own, through the
// tests' Firebird server where one runs; the stock employee database from
// Debian's firebird3.0-examples) and the metadata extract that tells whether
// two databases have the same schema. A file must not be held open by this
// process while isql opens it.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "access/live_env.h"
#include "parsers/ib/employee_script.h"  // kEmployeeScriptGz
#include "rtl/text.h"

namespace qln::test {

// isql-fb as the tests run it: as SYSDBA, with the password a server asks for.
inline const std::string kIsql = "isql-fb -q -user SYSDBA -password masterkey";

// A database file as a script's CREATE DATABASE names it between its quotes:
// through the tests' Firebird server where one runs (an isql-fb that opens the
// file itself starts an engine of its own), its quotes doubled.
inline std::string IsqlDatabaseName(const std::string& file) {
  return ReplaceAll(testing_live::FirebirdServed(file), "'", "''");
}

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

// A database with a LINGER stays open in the tests' Firebird server for that
// long after its last detach, and the embedded engine of a test could not open
// it meanwhile: gfix closes it now (a database without one is closed already).
inline void CloseInServer(const std::string& aDatabase) {
  if (testing_live::Env("QLN_TEST_FB_SERVER").empty()) return;
  std::string ignored;
  RunCommand("gfix -nolinger -user SYSDBA -password masterkey " +
                 ShellQuoted(testing_live::FirebirdServed(aDatabase)),
             ignored);
}

// Runs a shell command; its output when it fails, else "".
inline std::string RunCommand(const std::string& command) {
  std::string output;
  if (RunCommand(command, output)) return {};
  return output.empty() ? "failed: " + command : output;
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
    out << "CREATE DATABASE '" << IsqlDatabaseName(aDatabase) << "';\n" << body.str() << "\n";
  }
  std::string error = RunCommand(kIsql + " -bail -i " + ShellQuoted(runnable));
  // A new database has no linger: the server closes it at isql's detach
  // unless the script set one (gfix is an attachment of its own, about as
  // long as the build of a small schema).
  if (AsciiUpper(body.str()).find("LINGER") != std::string::npos) CloseInServer(aDatabase);
  std::filesystem::remove(runnable);
  return error;
}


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
  sql.replace(at, from.size(), "create database '" + IsqlDatabaseName(aDatabase) + "'");
  {
    std::ofstream out(script, std::ios::binary);
    out << sql;
  }
  std::string error = RunCommand(kIsql + " -bail -i " + ShellQuoted(script));
  CloseInServer(aDatabase);
  std::filesystem::remove(script);
  return error;
}

// isql -i of a script written to `file`; with `database` empty the script
// makes its database itself. Without -bail: isql goes on after a failed
// statement, and the output names each failure.
inline bool IsqlRunScript(const std::string& database, const std::string& file, const std::string& text,
                          std::string& output) {
  std::ofstream(file, std::ios::binary) << text;
  std::string command = kIsql + " ";
  if (database.empty()) return RunCommand(command + "-i '" + file + "'", output);
  const bool ok = RunCommand(command + ShellQuoted(testing_live::FirebirdServed(database)) + " -i '" + file + "'",
                             output);
  CloseInServer(database);
  return ok;
}

// isql's metadata extract of a database, as two extracts are compared: without
// the lines that name the file (CREATE DATABASE and CONNECT).
inline std::string ComparableMetadataExtract(const std::string& path, const std::string& raw) {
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

// isql's metadata extract of a database no process of ours holds open, as it
// writes it (or what it said); false when it fails. The file is let go of
// again, for this process to open.
inline bool IsqlExtract(const std::string& path, std::string& raw) {
  const bool ok = RunCommand(kIsql + " -x " + ShellQuoted(testing_live::FirebirdServed(path)), raw);
  CloseInServer(path);
  return ok;
}

// The comparable extract of a database no process of ours holds open.
inline std::string MetadataExtract(const std::string& path, std::string& error) {
  std::string raw;
  if (!IsqlExtract(path, raw)) error = "isql-fb -x failed:\n" + raw;
  return ComparableMetadataExtract(path, raw);
}

}  // namespace qln::test

// Helpers of the live Firebird tests: a database file of a test through the
// FIB bridge, the statements of an update script that a server runs, and
// Firebird's isql tool (a script run, the metadata extract).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "access/connection/connection.h"
#include "access/connection/data_set.h"
#include "core/engine/scripted_extract.h"
#include "core/script/statement.h"
#include "rtl/text.h"

namespace qln::test {

// One Firebird database file of a test, reached through the FIB bridge in SQL
// dialect 3. The file is removed when the object goes.
class TLiveDatabase {
 public:
  explicit TLiveDatabase(std::string path) : Path(std::move(path)) {
    std::filesystem::remove(Path);
    Conn.Name = "FB";
    Conn.SetDatabaseType(TDatabaseType::dbInterBase);
    Conn.SetConnectionType(TconnectionType::cnFIB);
    Conn.ConnectionOptions().DatabaseName = Path;
    Conn.ConnectionOptions().UserName = "SYSDBA";
    Conn.ConnectionOptions().Password = "masterkey";
    Conn.IBServerOptions().SQLDialect = 3;
    Conn.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
  }
  ~TLiveDatabase() {
    Conn.SetConnected(false);
    std::filesystem::remove(Path);
  }

  // Makes the file and connects; false with LastError() when either fails.
  bool Create() {
    if (!Conn.CreateDatabase()) return false;
    Conn.SetConnected(true);
    return Conn.Connected();
  }

  // The last message the connection posted ("" when none).
  std::string LastError() const { return Errors.empty() ? "" : Errors.back(); }

  // Runs one statement in a transaction of its own; the server's text on failure.
  // A routine's ":name" is a variable, not a parameter, as the executor runs DDL.
  std::string TryExec(const std::string& sql) {
    try {
      auto q = Conn.CreateQuery();
      q->SetParamCheck(false);
      q->SetSQLText(sql);
      q->ExecSQL();
      Conn.Commit();
      return {};
    } catch (const std::exception& e) {
      Conn.Rollback();
      return e.what();
    }
  }
  std::string Scalar(const std::string& sql) {
    try {
      auto q = Conn.CreateQuery();
      q->SetSQLText(sql);
      q->Open();
      std::string v =
          q->Eof() ? "<none>" : (q->Fields()[0].IsNull() ? "<null>" : Trim(q->Fields()[0].AsString()));
      Conn.Commit();
      return v;
    } catch (const std::exception& e) {
      Conn.Rollback();
      return std::string("<error> ") + e.what();
    }
  }

  // Each row of a query, its values trimmed and joined by "|" ("<null>" for
  // NULL); the error text as the only row when the query fails.
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> rows;
    try {
      auto q = Conn.CreateQuery();
      q->SetSQLText(sql);
      q->Open();
      for (; !q->Eof(); q->Next()) {
        std::string row;
        for (int i = 0; i < q->Fields().Count(); ++i) {
          if (i > 0) row += "|";
          row += q->Fields()[i].IsNull() ? "<null>" : Trim(q->Fields()[i].AsString());
        }
        rows.push_back(row);
      }
      Conn.Commit();
    } catch (const std::exception& e) {
      Conn.Rollback();
      rows = {std::string("<error> ") + e.what()};
    }
    return rows;
  }

  std::string Path;
  std::vector<std::string> Errors;
  TQLNConnection Conn;
};

// The statements a script runs, without the isql-only header, the comments and
// the commits (each statement here runs in a transaction of its own). A
// description statement is run as written, as the executor runs it on a
// Firebird 3 database.
inline std::vector<std::string> RunnableStatements(const TEngineRig& rig) {
  std::vector<std::string> out;
  for (int i = 0; i < rig.Exec.StatementsCount(); ++i) {
    const TStatement* st = rig.Exec.GetStatement(i);
    if (st->Typ == TStatType::stStatement || st->Typ == TStatType::stExecuteBlock ||
        st->Typ == TStatType::stProcedure || st->Typ == TStatType::stTrigger ||
        st->Typ == TStatType::stDescription)
      out.push_back(JoinLines(st->Text));
  }
  return out;
}

// ---- isql. Every call runs isql as a child process; a file must not be held
// open by this process while isql opens it (one process per database).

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

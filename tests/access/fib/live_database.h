// Helpers of the live Firebird tests: a database file of a test through the
// FIB bridge and the statements of an update script that a server runs; with
// them, Firebird's isql tool (isql_database.h).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "access/connection/connection.h"
#include "access/fib/isql_database.h"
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

}  // namespace qln::test

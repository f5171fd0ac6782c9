// Runs an update script file on a database with the project's own executor of
// the dialect, as the update page loads and runs a saved script:
//
//   qln_apply_update_script firebird <database file> <script>
//   qln_apply_update_script postgresql "<libpq conninfo>" <script>
//   qln_apply_update_script mysql "host=... port=... user=... dbname=..." <script>
//
// Exits 0 when every statement ran; otherwise prints the first failed statement
// with the server's text (one line) and exits 1; 2 for bad arguments or a
// script that does not load.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/exec/dialect_sql_exec.h"
#include "access/exec/ib_sql_exec.h"
#include "access/live_env.h"
#include "core/script/statement.h"
#include "rtl/text.h"

namespace {

using namespace qln;

// The statement's text and error, each on one line.
std::string OneLine(const std::string& text) {
  std::string line = ReplaceAll(ReplaceAll(text, "\r", " "), "\n", " ");
  return line.size() > 300 ? line.substr(0, 300) + "..." : line;
}

int Apply(const std::string& dialect, const std::string& database, const std::string& script) {
  RegisterStandardBridges();
  TQLNConnection conn;
  conn.Name = "Target";
  std::unique_ptr<TSQLExec> exec;
  auto& co = conn.ConnectionOptions();
  if (dialect == "firebird") {
    conn.SetDatabaseType(TDatabaseType::dbInterBase);
    conn.SetConnectionType(TconnectionType::cnFIB);
    conn.IBServerOptions().SQLDialect = 3;
    conn.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    co.DatabaseName = database;
    co.UserName = "SYSDBA";
    co.Password = "masterkey";
    exec = std::make_unique<TIBSQLExec>();
    exec->IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  } else if (dialect == "postgresql" || dialect == "mysql") {
    const TDatabaseType type = dialect == "mysql" ? TDatabaseType::dbMySQL : TDatabaseType::dbPostgreSQL;
    conn.SetDatabaseType(type);
    conn.SetConnectionType(DefaultConnectionType(type));
    co.HostName = testing_live::ConninfoValue(database, "host");
    co.Port = std::atoi(testing_live::ConninfoValue(database, "port").c_str());
    co.UserName = testing_live::ConninfoValue(database, "user");
    co.Password = testing_live::ConninfoValue(database, "password");
    co.DatabaseName = testing_live::ConninfoValue(database, "dbname");
    exec = CreateDialectSQLExec(type);
  } else {
    std::fprintf(stderr, "unknown dialect: %s\n", dialect.c_str());
    return 2;
  }
  std::string first_error;
  exec->Name = "Update";
  exec->OnErrorMessage = [&first_error](TObject*, const std::string& text) {
    if (first_error.empty()) first_error = text;
  };
  exec->SetQLNConnection(&conn);
  exec->LoadFromFile(script);
  if (!first_error.empty()) {
    std::printf("the script does not load: %s\n", OneLine(first_error).c_str());
    return 2;
  }
  if (exec->ExecuteScript()) return 0;
  for (int i = 0; i < exec->StatementsCount(); ++i) {
    const TStatement* st = exec->GetStatement(i);
    if (st->ErrMsg.empty()) continue;
    std::printf("%s -- %s\n", OneLine(JoinLines(st->Text, " ")).c_str(), OneLine(st->ErrMsg).c_str());
    return 1;
  }
  std::printf("%s\n", OneLine(first_error.empty() ? "the run failed" : first_error).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s firebird|postgresql|mysql <database> <script>\n", argv[0]);
    return 2;
  }
  const int status = Apply(argv[1], argv[2], argv[3]);
  FreeConnections();
  return status;
}

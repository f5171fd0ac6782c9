// One table-data comparison, as the program runs one: the rows of a master
// table against a target table, keyed by ID, read in one ordered pass; the data
// script written (UTF-8) and the comparer's summary printed. The table-data
// benchmark runs it as a child process to time the run and take its peak memory:
//   table_data_compare firebird <master file> <target file> <master table> <target table> <script>
//   table_data_compare postgresql <host> <port> <user> <database> <master table> <target table> <script>
//   table_data_compare mysql <host> <port> <user> <database> <master table> <target table> <script>
// Exits 0 when the comparison ended without an error, 1 when it failed, 2 on
// bad arguments.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/datacmp/table_data_comparer.h"

namespace {

using namespace qln;

int Usage() {
  std::fprintf(stderr,
               "usage: table_data_compare firebird <master file> <target file> <master table> <target table> "
               "<script>\n"
               "       table_data_compare postgresql|mysql <host> <port> <user> <database> <master table> "
               "<target table> <script>\n");
  return 2;
}

void Report(TQLNConnection& c) {
  c.OnErrorMessage = [](TObject*, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
}

std::unique_ptr<TQLNConnection> FirebirdFile(const std::string& file) {
  auto c = std::make_unique<TQLNConnection>();
  c->Name = "Firebird";
  c->SetDatabaseType(TDatabaseType::dbInterBase);
  c->SetConnectionType(TconnectionType::cnFIB);
  c->ConnectionOptions().DatabaseName = file;
  c->ConnectionOptions().UserName = "SYSDBA";
  c->IBServerOptions().SQLDialect = 3;
  c->IBServerOptions().SetDBCharSet("UTF8");
  Report(*c);
  return c;
}

std::unique_ptr<TQLNConnection> Server(TDatabaseType db, char** args) {
  auto c = std::make_unique<TQLNConnection>();
  c->Name = "Server";
  c->SetDatabaseType(db);
  c->SetConnectionType(DefaultConnectionType(db));
  c->ConnectionOptions().HostName = args[0];
  c->ConnectionOptions().Port = std::atoi(args[1]);
  c->ConnectionOptions().UserName = args[2];
  c->ConnectionOptions().DatabaseName = args[3];
  Report(*c);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string dialect = argv[1];
  RegisterStandardBridges();
  std::unique_ptr<TQLNConnection> master, target;
  char** tables = nullptr;
  if (dialect == "firebird" && argc == 7) {
    master = FirebirdFile(argv[2]);
    target = FirebirdFile(argv[3]);
    tables = argv + 4;
  } else if ((dialect == "postgresql" || dialect == "mysql") && argc == 9) {
    // Both tables in one database: both reads on one connection.
    master = Server(dialect == "postgresql" ? TDatabaseType::dbPostgreSQL : TDatabaseType::dbMySQL, argv + 2);
    tables = argv + 6;
  } else {
    return Usage();
  }
  TTableDataComparer comparer;
  comparer.OnErrorMessage = [](TObject*, const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
  };
  comparer.OnLogNextLine = [](TObject*, const std::string& text) { std::printf("%s\n", text.c_str()); };
  comparer.SetQLNConnectionMaster(master.get());
  comparer.SetQLNConnectionTarget(target ? target.get() : master.get());
  comparer.SetTableNameMaster(tables[0]);
  comparer.SetTableNameTarget(tables[1]);
  comparer.TableOptionsMaster().KeyFields = {"ID"};
  comparer.TableOptionsTarget().KeyFields = {"ID"};
  comparer.SetScriptFileName(tables[2]);
  comparer.Encode = TqlnEncode::encUTF8;
  const bool ok = comparer.CompareData() && comparer.Errors() == 0;
  return ok ? 0 : 1;
}

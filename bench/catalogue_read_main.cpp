// Reads one database's catalogue into a model with the project's catalogue
// reader, as a comparison reads a side, and prints what it read. The
// end-to-end benchmark runs it as a child process to time the read and take
// its peak memory:
//   catalogue_read firebird /path/db.fdb
//   catalogue_read postgresql <host> <port> <user> <database>
//   catalogue_read mysql <host> <port> <user> <database>
// Exits 0 when the read ended without an error, 1 when it failed, 2 on bad
// arguments.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/readers/ib_db_extract.h"
#include "access/readers/mysql_db_extract.h"
#include "access/readers/pg_db_extract.h"
#include "core/extract/db_structure.h"
#include "core/model/objs.h"

namespace {

using namespace qln;

int Usage() {
  std::fprintf(stderr,
               "usage: catalogue_read firebird <database file>\n"
               "       catalogue_read postgresql <host> <port> <user> <database>\n"
               "       catalogue_read mysql <host> <port> <user> <database>\n");
  return 2;
}

int Read(TCustomDBExtract& reader, TQLNConnection& connection) {
  TDBStructure holder;
  reader.OnErrorMessage = [](TObject*, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  reader.SetQLNConnection(&connection);
  reader.SetDBStructure(&holder);
  const bool ok = reader.ExtractDatabase() && !reader.MsgManager().IsErr();
  const TObjs& model = *holder.Metadata();
  std::printf("tables %d, views %d, routines %d, indexes %d, constraints %d\n", model.Tbl.Count(), model.Viw.Count(),
              model.Prc.Count(), model.Idx.Count(), model.Ctr.Count());
  if (!ok) std::fprintf(stderr, "%s\n", reader.MsgManager().ErrSummary().c_str());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string dialect = argv[1];
  RegisterStandardBridges();
  TQLNConnection connection;
  connection.Name = "Catalogue";
  connection.OnErrorMessage = [](TObject*, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  TConnectionOptions& options = connection.ConnectionOptions();
  if (dialect == "firebird" && argc == 3) {
    connection.SetDatabaseType(TDatabaseType::dbInterBase);
    connection.SetConnectionType(TconnectionType::cnFIB);
    options.DatabaseName = argv[2];
    options.UserName = "SYSDBA";
    connection.IBServerOptions().SQLDialect = 3;
    TIBDBExtract reader;
    return Read(reader, connection);
  }
  if ((dialect == "postgresql" || dialect == "mysql") && argc == 6) {
    const TDatabaseType db = dialect == "mysql" ? TDatabaseType::dbMySQL : TDatabaseType::dbPostgreSQL;
    connection.SetDatabaseType(db);
    connection.SetConnectionType(DefaultConnectionType(db));
    options.HostName = argv[2];
    options.Port = std::atoi(argv[3]);
    options.UserName = argv[4];
    options.DatabaseName = argv[5];
    if (db == TDatabaseType::dbMySQL) {
      TMySQLDBExtract reader;
      return Read(reader, connection);
    }
    TPGDBExtract reader;
    return Read(reader, connection);
  }
  return Usage();
}

// The table lists the page reads from the test servers, through their own
// access layers and through ODBC as OLE DB sources: a fresh database with a
// few tables (and a view, which is no table) lists exactly those tables. An
// MS Access file lists its tables from its own catalogue.
#include "app/core/table_data_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "access/bridges.h"
#include "access/live_env.h"
#include "access/live_server.h"

namespace qln::test {
namespace {

// A server's database read through its own access layer, or as a custom
// OLE DB source through the server's ODBC driver (the catalogue's tables).
struct TListCase {
  TDatabaseType Server;
  bool Odbc;
};

class TableListLiveTest : public TLiveServerTest, public ::testing::WithParamInterface<TListCase> {};

TEST_P(TableListLiveTest, ListsExactlyTheDatabasesTables) {
  const TDatabaseType db = GetParam().Server;
  const char* server = db == TDatabaseType::dbPostgreSQL ? "QLN_TEST_PG" : "QLN_TEST_MY_HOST";
  QLN_NEED_SERVER(server);
  CreateDatabase(db);
  auto setup = Make(db, db_name_);
  setup->SetConnected(true);
  ASSERT_TRUE(setup->Connected()) << (errors_.empty() ? "" : errors_.back());
  Exec(*setup, "create table zeta (id integer primary key)");
  Exec(*setup, "create table alpha (id integer primary key, name varchar(20))");
  Exec(*setup, "create table mid_table (x integer)");
  // MariaDB's SHOW TABLES lists views as well; the catalogue tells them apart.
  if (db == TDatabaseType::dbPostgreSQL || GetParam().Odbc) Exec(*setup, "create view v_alpha as select id from alpha");
  setup->SetConnected(false);

  std::unique_ptr<TQLNConnection> connection;
  if (GetParam().Odbc) {
    connection = std::make_unique<TQLNConnection>();
    connection->SetDatabaseType(TDatabaseType::dbCustomOLEDB);
    connection->SetConnectionType(TconnectionType::cnADO);
    connection->ConnectionOptions().DatabaseName = OdbcString(db, db_name_);
  } else {
    connection = Make(db, db_name_);
  }
  std::vector<std::string> names = {"old"};
  std::string error;
  ASSERT_TRUE(ReadTableList(*connection, names, error)) << error;
  std::sort(names.begin(), names.end());  // the catalogue's order is the driver's
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "mid_table", "zeta"}));
  EXPECT_FALSE(connection->Connected());
}

INSTANTIATE_TEST_SUITE_P(Servers, TableListLiveTest,
                         ::testing::Values(TListCase{TDatabaseType::dbPostgreSQL, false},
                                           TListCase{TDatabaseType::dbMySQL, false},
                                           TListCase{TDatabaseType::dbPostgreSQL, true},
                                           TListCase{TDatabaseType::dbMySQL, true}),
                         [](const auto& info) {
                           return std::string(info.param.Server == TDatabaseType::dbPostgreSQL ? "PG" : "MariaDB") +
                                  (info.param.Odbc ? "ThroughOdbc" : "");
                         });

// An MS Access file lists its tables, not its linked table; its system
// tables only when the alias allows them.
TEST(TableListAccessTest, TheFilesTablesAndItsSystemTablesWhenAllowed) {
  const std::string file = testing_live::CorpusDir() + "/access-jackcess/linkerTestV2007.accdb";
  if (!std::filesystem::exists(file)) {
    if (testing_live::RequireLive()) FAIL() << "the Access files are missing";
    GTEST_SKIP() << "the Access files are missing: " << file;
  }
  RegisterStandardBridges();
  TQLNConnection connection;
  connection.SetDatabaseType(TDatabaseType::dbMSAccess);
  connection.SetConnectionType(TconnectionType::cnADO);
  connection.ConnectionOptions().DatabaseName = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file;
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(ReadTableList(connection, names, error)) << error;
  EXPECT_EQ(names, std::vector<std::string>{"Table1"});

  ASSERT_TRUE(ReadTableList(connection, names, error, true)) << error;
  for (const char* name : {"Table1", "MSysObjects"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_FALSE(connection.Connected());
}

TEST(TableListTest, AFailedReadKeepsTheListAndSaysWhy) {
  TQLNConnection connection;  // no access layer: the read cannot start
  connection.SetDatabaseType(TDatabaseType::dbInterBase);
  std::vector<std::string> names = {"kept"};
  std::string error;
  EXPECT_FALSE(ReadTableList(connection, names, error));
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace qln::test

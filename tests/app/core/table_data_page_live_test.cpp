// The table lists the page reads from the test servers: a fresh database with
// a few tables (and a view, which is no table) lists exactly those tables.
#include "app/core/table_data_page.h"

#include <gtest/gtest.h>

#include "access/live_server.h"

namespace qln::test {
namespace {

class TableListLiveTest : public TLiveServerTest, public ::testing::WithParamInterface<TDatabaseType> {};

TEST_P(TableListLiveTest, ListsExactlyTheDatabasesTables) {
  const TDatabaseType db = GetParam();
  const char* server = db == TDatabaseType::dbPostgreSQL ? "QLN_TEST_PG" : "QLN_TEST_MY_HOST";
  QLN_NEED_SERVER(server);
  CreateDatabase(db);
  auto setup = Make(db, db_name_);
  setup->SetConnected(true);
  ASSERT_TRUE(setup->Connected()) << (errors_.empty() ? "" : errors_.back());
  Exec(*setup, "create table zeta (id integer primary key)");
  Exec(*setup, "create table alpha (id integer primary key, name varchar(20))");
  Exec(*setup, "create table mid_table (x integer)");
  if (db == TDatabaseType::dbPostgreSQL) Exec(*setup, "create view v_alpha as select id from alpha");
  setup->SetConnected(false);

  auto connection = Make(db, db_name_);
  std::vector<std::string> names = {"old"};
  std::string error;
  ASSERT_TRUE(ReadTableList(*connection, names, error)) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "mid_table", "zeta"}));
  EXPECT_FALSE(connection->Connected());
}

INSTANTIATE_TEST_SUITE_P(Servers, TableListLiveTest,
                         ::testing::Values(TDatabaseType::dbPostgreSQL, TDatabaseType::dbMySQL),
                         [](const auto& info) { return info.param == TDatabaseType::dbPostgreSQL ? "PG" : "MariaDB"; });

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

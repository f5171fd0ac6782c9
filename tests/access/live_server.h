// Live PostgreSQL and MariaDB servers of the tests: each test gets a database
// of its own, made before and dropped after, and connections to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/live_env.h"

namespace qln::test {

// The name of a live suite's case for the server it runs on.
inline std::string ServerName(const ::testing::TestParamInfo<TDatabaseType>& info) {
  switch (info.param) {
    case TDatabaseType::dbInterBase: return "Firebird";
    case TDatabaseType::dbPostgreSQL: return "PostgreSQL";
    default: return "MariaDB";
  }
}

// CreateDatabase makes the test's database (db_name_) and TearDown drops it;
// Make gives a connection to any database of the server.
class TLiveServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardBridges();
    db_name_ = testing_live::CurrentTestDatabaseName();
  }

  std::unique_ptr<TQLNConnection> Make(TDatabaseType db, const std::string& database) {
    auto c = std::make_unique<TQLNConnection>();
    c->Name = "Live";
    c->SetDatabaseType(db);
    c->SetConnectionType(DefaultConnectionType(db));
    auto& co = c->ConnectionOptions();
    if (db == TDatabaseType::dbPostgreSQL) {
      std::string pg = testing_live::Env("QLN_TEST_PG");
      co.HostName = testing_live::ConninfoValue(pg, "host");
      co.Port = std::atoi(testing_live::ConninfoValue(pg, "port").c_str());
      co.UserName = testing_live::ConninfoValue(pg, "user");
      co.Password = testing_live::ConninfoValue(pg, "password");
    } else {
      co.HostName = testing_live::Env("QLN_TEST_MY_HOST");
      co.Port = std::atoi(testing_live::Env("QLN_TEST_MY_PORT").c_str());
      co.UserName = testing_live::Env("QLN_TEST_MY_USER");
    }
    co.DatabaseName = database;
    c->OnErrorMessage = [this](TObject*, const std::string& t) { errors_.push_back(t); };
    c->OnLogNextLine = [this](TObject*, const std::string& t) { log_.push_back(t); };
    return c;
  }

  // The ODBC string of a database of the server, as a user gives it for a
  // custom OLE DB source (unixODBC's PostgreSQL and MariaDB drivers).
  static std::string OdbcString(TDatabaseType db, const std::string& database) {
    if (db == TDatabaseType::dbPostgreSQL) {
      const std::string pg = testing_live::Env("QLN_TEST_PG");
      return "Driver={PostgreSQL Unicode};Server=" + testing_live::ConninfoValue(pg, "host") +
             ";Port=" + testing_live::ConninfoValue(pg, "port") + ";Uid=" + testing_live::ConninfoValue(pg, "user") +
             ";Database=" + database + ";";
    }
    return "Driver={MariaDB Unicode};Server=" + testing_live::Env("QLN_TEST_MY_HOST") +
           ";Port=" + testing_live::Env("QLN_TEST_MY_PORT") + ";Uid=" + testing_live::Env("QLN_TEST_MY_USER") +
           ";Database=" + database + ";";
  }

  void CreateDatabase(TDatabaseType db) {
    db_ = db;
    auto admin = Make(db, db == TDatabaseType::dbPostgreSQL ? "postgres" : "");
    admin->SetConnected(true);
    ASSERT_TRUE(admin->Connected()) << (errors_.empty() ? "" : errors_.back());
    Exec(*admin, "drop database if exists " + db_name_);
    Exec(*admin, "create database " + db_name_);
    created_ = true;
  }

  void TearDown() override {
    if (!created_) return;
    auto admin = Make(db_, db_ == TDatabaseType::dbPostgreSQL ? "postgres" : "");
    admin->SetConnected(true);
    if (admin->Connected())
      Exec(*admin, "drop database if exists " + db_name_ +
                       (db_ == TDatabaseType::dbPostgreSQL ? " with (force)" : ""));
  }

  static void Exec(TQLNConnection& c, const std::string& sql) {
    auto q = c.CreateQuery();
    q->SetSQLText(sql);
    q->ExecSQL();
  }

  static std::string Scalar(TQLNConnection& c, const std::string& sql) {
    auto q = c.CreateQuery();
    q->SetSQLText(sql);
    q->Open();
    return q->Eof() ? "<none>" : q->Fields()[0].AsString();
  }

  TDatabaseType db_ = TDatabaseType::dbAbstract;
  bool created_ = false;
  std::string db_name_;
  std::vector<std::string> errors_;
  std::vector<std::string> log_;
};

// A PostgreSQL test with its database made and a connection to it (conn_).
class TPGDatabaseTest : public TLiveServerTest {
 protected:
  void SetUp() override {
    TLiveServerTest::SetUp();
    QLN_NEED_SERVER("QLN_TEST_PG");
    CreateDatabase(TDatabaseType::dbPostgreSQL);
    conn_ = Make(TDatabaseType::dbPostgreSQL, db_name_);
    conn_->SetConnected(true);
    ASSERT_TRUE(conn_->Connected()) << (errors_.empty() ? "" : errors_.back());
  }
  void TearDown() override {
    conn_.reset();
    TLiveServerTest::TearDown();
  }

  std::unique_ptr<TQLNConnection> conn_;
};

}  // namespace qln::test

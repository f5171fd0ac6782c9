/*
 * Runs the ADO connection type against live PostgreSQL and MariaDB servers through ODBC, and
 * against dialects and servers that cannot be connected to. The fixture makes connections whose
 * callbacks collect errors and log lines, so a test can check what is reported as well as what is
 * read. Tests that need tables create a database named after the running test and note the
 * connection string that can drop it again, which TearDown uses. Passwords containing
 * connection-string syntax check both the quoting and the masking in the log.
 */
#include "access/ado/ado_bridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/ado/ado_connection_string.h"
#include "access/bridges.h"
#include "access/live_env.h"

namespace qln {
namespace {

using enum TDatabaseType;
using enum TconnectionType;
using testing_live::Env;

class ADOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardBridges();
    db_name_ = testing_live::CurrentTestDatabaseName();
  }

  // The connection comes back closed, so a test can still set host, port and user before
  // SetConnected(true).
  std::unique_ptr<TQLNConnection> Make(TDatabaseType db, const std::string& connection_string) {
    auto c = std::make_unique<TQLNConnection>();
    c->Name = "ADO";
    c->SetDatabaseType(db);
    c->SetConnectionType(cnADO);
    c->ConnectionOptions().DatabaseName = connection_string;  // a custom OLE DB source's whole string
    // The callbacks hold a pointer to the fixture, so a connection must not outlive it; those made
    // here are locals of a test or helper.
    c->OnErrorMessage = [this](TObject*, const std::string& t) { errors_.push_back(t); };
    c->OnLogNextLine = [this](TObject*, const std::string& t) { log_.push_back(t); };
    return c;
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

  // Positional parameters, commit on disconnect, and a log line without the password.
  void CheckSource(const std::string& admin_string, const std::string& db_string,
                   const std::string& password) {
    {
      // The inner block closes the administrator's connection before the new database is used.
      auto admin = Make(dbCustomOLEDB, admin_string);
      admin->SetConnected(true);
      ASSERT_TRUE(admin->Connected()) << (errors_.empty() ? "" : errors_.back());
      // A database left by an interrupted run is dropped first. The name goes into the SQL
      // unquoted, so it has to be a plain identifier on both servers.
      Exec(*admin, "drop database if exists " + db_name_);
      Exec(*admin, "create database " + db_name_);
    }
    // Set only once the database exists; until then TearDown has nothing to drop.
    drop_with_ = admin_string;
    auto c = Make(dbCustomOLEDB, db_string);
    c->SetConnected(true);
    ASSERT_TRUE(c->Connected()) << (errors_.empty() ? "" : errors_.back());
    ASSERT_FALSE(log_.empty());
    // Both checks are needed: a line that merely left the password out would pass the first and
    // fail the second.
    for (const auto& line : log_) {
      EXPECT_EQ(line.find(password), std::string::npos) << line;
      EXPECT_NE(line.find("*******"), std::string::npos) << line;
    }
    Exec(*c, "create table t (id integer, name varchar(40), data varchar(10))");
    auto ins = c->CreateQuery();
    ins->SetSQLText("insert into t (id, name, data) values (:id, :name, :data)");
    ASSERT_EQ(ins->Params().Count(), 3);
    ins->Params()[0].SetAsInteger(1);
    // The quote, the semicolon and the non-ASCII letter have to come back unchanged, which they
    // would not if the value were pasted into the SQL text.
    ins->Params()[1].SetAsString("O'Brien; DROP TABLE t ü");
    // A cleared parameter is sent as null, read back below with IsNull().
    ins->Params()[2].Clear();
    c->StartTransaction();
    ins->ExecSQL();
    EXPECT_TRUE(c->InTransaction());
    c->SetConnected(false);  // commits the open transaction

    // A second connection sees the row only if disconnecting the first one committed it.
    auto d = Make(dbCustomOLEDB, db_string);
    d->SetConnected(true);
    ASSERT_TRUE(d->Connected());
    auto q = d->CreateQuery();
    q->SetSQLText("select id, name, data from t where id = :id");
    q->Params()[0].SetAsInteger(1);
    q->Open();
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("id").AsInteger(), 1);
    EXPECT_EQ(q->FieldByName("name").AsString(), "O'Brien; DROP TABLE t ü");
    EXPECT_TRUE(q->FieldByName("data").IsNull());
  }

  // Runs after a failed ASSERT too, when the test's own connections are already gone, so none of
  // them holds the database open.
  void TearDown() override {
    if (drop_with_.empty()) return;
    auto admin = Make(dbCustomOLEDB, drop_with_);
    admin->SetConnected(true);
    if (admin->Connected()) Exec(*admin, "drop database if exists " + db_name_);
  }

  std::string db_name_, drop_with_;
  std::vector<std::string> errors_, log_;
};

// ODBCAttribute quotes the values and ends each with its own semicolon; the port is a plain number
// and is written directly.
std::string PgODBC(const std::string& database, const std::string& password) {
  std::string pg = Env("QLN_TEST_PG");
  return "Driver={PostgreSQL Unicode};" + ODBCAttribute("Server", testing_live::ConninfoValue(pg, "host")) +
         "Port=" + testing_live::ConninfoValue(pg, "port") + ";" + ODBCAttribute("Database", database) +
         ODBCAttribute("Uid", testing_live::ConninfoValue(pg, "user")) + ODBCAttribute("Pwd", password);
}

// An empty database name leaves the attribute out, for the administrator's connection made before
// the test database exists.
std::string MyODBC(const std::string& database, const std::string& password) {
  return "Driver={MariaDB Unicode};" + ODBCAttribute("Server", Env("QLN_TEST_MY_HOST")) +
         "Port=" + Env("QLN_TEST_MY_PORT") + ";" +
         (database.empty() ? "" : ODBCAttribute("Database", database)) +
         ODBCAttribute("Uid", Env("QLN_TEST_MY_USER")) + ODBCAttribute("Pwd", password);
}

// The test servers trust every local login, so a password is accepted whatever
// it holds; one holding ";" and "}" that broke the string would add the
// attribute "Database=postgres" and land in the wrong database.
const std::string kTrickyPassword = "x;Database=postgres}";

TEST_F(ADOTest, PostgreSQLThroughODBCAsACustomSource) {
  QLN_NEED_SERVER("QLN_TEST_PG");
  CheckSource(PgODBC("postgres", kTrickyPassword), PgODBC(db_name_, kTrickyPassword), kTrickyPassword);
  auto c = Make(dbCustomOLEDB, PgODBC(db_name_, kTrickyPassword));
  c->SetConnected(true);
  ASSERT_TRUE(c->Connected());
  // Had the password broken out of its quotes, its "Database=postgres" could have won and this
  // would answer "postgres".
  EXPECT_EQ(Scalar(*c, "select current_database()"), db_name_);
}

TEST_F(ADOTest, MariaDBThroughODBCAsACustomSource) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  // The password is empty here, and an empty text is found in any line, which would fail the log
  // check. A control character that no log line should hold is searched for instead.
  CheckSource(MyODBC("", ""), MyODBC(db_name_, ""), "\x01");
}

TEST_F(ADOTest, PostgreSQLThroughItsProviderStringTranslatedToODBC) {
  QLN_NEED_SERVER("QLN_TEST_PG");
  std::string pg = Env("QLN_TEST_PG");
  // The server trusts local logins, so any password connects; one that broke the
  // provider string would name another driver and land elsewhere.
  const std::string password = "x;Driver={MariaDB Unicode}";
  // For a dialect of its own, the last argument is just the database name, not a whole connection
  // string.
  auto c = Make(dbPostgreSQL, "postgres");
  auto& co = c->ConnectionOptions();
  co.HostName = testing_live::ConninfoValue(pg, "host");
  co.Port = std::atoi(testing_live::ConninfoValue(pg, "port").c_str());
  co.UserName = testing_live::ConninfoValue(pg, "user");
  co.Password = password;
  c->SetConnected(true);
  ASSERT_TRUE(c->Connected()) << (errors_.empty() ? "" : errors_.back());
  EXPECT_EQ(Scalar(*c, "select current_database()"), "postgres");
  // One connect writes one line, and it shows the provider string with the password masked, not
  // the ODBC string it is translated to.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0], "Provider=PostgreSQL;Data Source=" + co.HostName +
                         ";Location=postgres;User ID=" + co.UserName + ";Password=*******;");
  auto q = c->CreateQuery();
  // The parameter markers stand right against PostgreSQL's :: casts, so the parser must find a and
  // b and not take ":int" for a third. 40 + 2 gives 42.
  q->SetSQLText("select :a::int + :b::int as n");
  q->Params()[0].SetAsInteger(40);
  q->Params()[1].SetAsInteger(2);
  q->Open();
  EXPECT_EQ(q->FieldByName("n").AsInteger(), 42);
}

TEST_F(ADOTest, AFailureAfterTheFirstResultIsNotLost) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  {
    auto admin = Make(dbCustomOLEDB, MyODBC("", ""));
    admin->SetConnected(true);
    ASSERT_TRUE(admin->Connected()) << (errors_.empty() ? "" : errors_.back());
    Exec(*admin, "drop database if exists " + db_name_);
    Exec(*admin, "create database " + db_name_);
  }
  drop_with_ = MyODBC("", "");
  auto c = Make(dbCustomOLEDB, MyODBC(db_name_, ""));
  c->SetConnected(true);
  ASSERT_TRUE(c->Connected());
  // The procedure returns a good result first and fails only afterwards, so ExecSQL has to go on
  // past the first result to meet the error.
  Exec(*c, "create procedure boom() begin select 1; signal sqlstate '45000' set message_text = 'boom'; end");
  auto q = c->CreateQuery();
  q->SetSQLText("call boom()");
  EXPECT_THROW(q->ExecSQL(), EDatabaseError);
  // The connection must still be usable after the failure, with nothing of the broken call left
  // pending.
  EXPECT_EQ(Scalar(*c, "select 2"), "2");
}

// Needs no server: the refusal comes before anything is logged, so the log stays empty and the
// message is the only trace.
TEST_F(ADOTest, ADialectTheLayerDoesNotServeIsRefused) {
  auto c = Make(dbMySQL, "Driver={MariaDB Unicode};");
  c->SetConnected(true);
  EXPECT_FALSE(c->Connected());
  EXPECT_EQ(errors_, std::vector<std::string>{"Not supported DatabaseType select."});
  EXPECT_TRUE(log_.empty());
}

TEST_F(ADOTest, UnreachableAndUnavailableServersAreReported) {
  struct Case {
    TDatabaseType Db;
    std::string Expect;
  };
  // The first two are recognised by "08" in the message, the other three by the name of the
  // provider it has to mention.
  for (const Case& k : {Case{dbMSSQL, "08"}, Case{dbSybaseASE, "08"}, Case{dbOracle, "OraOLEDB.Oracle"},
                        Case{dbDB2, "IBMDADB2"}, Case{dbSybaseASA, "ASAProv"}}) {
    SCOPED_TRACE(ToString(k.Db));
    // Emptied for each dialect, so the counts of one below are for this attempt alone.
    errors_.clear();
    log_.clear();
    auto c = Make(k.Db, "SALES");
    c->ConnectionOptions().HostName = "127.0.0.1";
    c->ConnectionOptions().Port = 1;  // nothing listens there
    c->ConnectionOptions().UserName = "sa";
    c->ConnectionOptions().Password = "Secret;1";
    c->SetConnected(true);
    EXPECT_FALSE(c->Connected());
    // ASSERT rather than EXPECT, because the next line reads errors_[0].
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find(k.Expect), std::string::npos) << errors_[0];
    ASSERT_EQ(log_.size(), 1u);
    // Looks for "Secret" and not the whole "Secret;1", so a password cut at its semicolon and only
    // partly masked is caught as well.
    EXPECT_EQ(log_[0].find("Secret"), std::string::npos) << log_[0];
  }
}

}  // namespace
}  // namespace qln

/*
 * Drives connections of type cnZEOS against live PostgreSQL and MariaDB servers, a local Firebird
 * file and servers that cannot be reached. The checks common to both live dialects sit in one
 * fixture; a fixture for each dialect asks for its server and creates a database, which the tests
 * then open by db_name_. A connection that fails to open does not throw: it stays closed and
 * passes its message to a handler, so tests look at Connected() and at the collected messages.
 * Failing statements and commits throw EDatabaseError instead.
 */
#include "access/zeos/zeos_bridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/live_env.h"
#include "access/live_server.h"

namespace qln {
namespace {

using enum TDatabaseType;
using enum TconnectionType;
using testing_live::Env;

// Both checks take the dialect as an argument and open db_name_ themselves, so the derived fixture
// must have created that database in its SetUp.
class LiveServerTest : public test::TLiveServerTest {
 protected:
  // Rollback discards, commit keeps, a reconnect discards what is open and a
  // disconnect commits it.
  void CheckTransactions(TDatabaseType db) {
    auto c = Make(db, db_name_);
    c->SetConnected(true);
    ASSERT_TRUE(c->Connected());
    // Created before the first StartTransaction. PostgreSQL can roll back DDL, so inside the
    // transaction the table would vanish with the Rollback below.
    Exec(*c, "create table tx (id integer)");
    c->StartTransaction();
    EXPECT_TRUE(c->InTransaction());
    // Each transaction inserts its own number, so the final select tells how each one ended: 1 is
    // rolled back, 2 committed, 4 discarded by the reconnect and 3 committed by the disconnect,
    // which leaves 2 and 3.
    Exec(*c, "insert into tx values (1)");
    c->Rollback();
    EXPECT_FALSE(c->InTransaction());
    c->StartTransaction();
    Exec(*c, "insert into tx values (2)");
    c->Commit();
    c->StartTransaction();
    Exec(*c, "insert into tx values (4)");
    c->ReConnect("");
    ASSERT_TRUE(c->Connected());
    EXPECT_FALSE(c->InTransaction());
    c->StartTransaction();
    Exec(*c, "insert into tx values (3)");
    c->SetConnected(false);
    EXPECT_FALSE(c->Connected());
    // A second connection reads the result, so it sees what the server has really committed and
    // not the state of the first session.
    auto d = Make(db, db_name_);
    d->SetConnected(true);
    ASSERT_TRUE(d->Connected());
    auto q = d->CreateQuery();
    q->SetSQLText("select id from tx order by id");
    q->Open();
    std::vector<std::int64_t> ids;
    for (; !q->Eof(); q->Next()) ids.push_back(q->Fields()[0].AsInteger());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 3}));
    // The streamed text is evaluated on failure alone, when the list is not empty, so front() is
    // valid there.
    EXPECT_TRUE(errors_.empty()) << errors_.front();
  }

  // Named parameters, a value holding quotes, backslashes and "?", NULL, and all
  // 256 byte values in a binary column.
  void CheckParameters(TDatabaseType db, const std::string& binary_type) {
    auto c = Make(db, db_name_);
    c->SetConnected(true);
    ASSERT_TRUE(c->Connected());
    Exec(*c, "create table p (id integer, name varchar(60), amount numeric(10,2), data " + binary_type + ")");
    std::string bytes;
    // Covers the zero byte, the quote and the backslash, which break a value that is cut at a NUL
    // or put into the statement unescaped.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // Holds what a parameter scan or an escape could trip over: a quote, a backslash, a question
    // mark, a colon with a name, and a letter outside ASCII. As a value it must arrive unchanged.
    const std::string tricky = "O'Brien \\ \"quoted\" ? :notaparam ü";
    auto ins = c->CreateQuery();
    ins->SetSQLText("insert into p (id, name, amount, data) values (:id, :name, :amount, :data)");
    // The parameters are known as soon as the text is set, before anything is executed.
    ASSERT_EQ(ins->Params().Count(), 4);
    ins->ParamByName("id").SetAsInteger(1);
    ins->ParamByName("name").SetAsString(tricky);
    ins->ParamByName("amount").SetAsFloat(12.5);
    ins->ParamByName("data").SetAsBytes(bytes);
    ins->ExecSQL();
    EXPECT_EQ(ins->RowsAffected(), 1);
    // Runs the same query object again with new values; Clear makes a parameter NULL, which the
    // second select below confirms.
    ins->ParamByName("id").SetAsInteger(2);
    ins->ParamByName("name").Clear();
    ins->ParamByName("data").Clear();
    ins->ExecSQL();

    auto q = c->CreateQuery();
    q->SetSQLText("select id, name, amount, data from p where id = :id or id = :id order by id");
    q->ParamByName("id").SetAsInteger(1);  // both places take the value
    q->Open();
    ASSERT_FALSE(q->Eof());
    // Asked for as "ID" although the column is id: the lookup of fields ignores case.
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(q->FieldByName("name").AsString(), tricky);
    // Sent as the float 12.5 and read with the two decimals of numeric(10,2).
    EXPECT_EQ(q->FieldByName("amount").AsString(), "12.50");
    // Compared inside EXPECT_TRUE, so a failure does not print the 256 raw bytes.
    EXPECT_TRUE(q->FieldByName("data").AsString() == bytes);
    q->Next();
    EXPECT_TRUE(q->Eof());
    // The query is opened again without a Close in between; the new value must take effect and the
    // cursor must stand on the first row again.
    q->ParamByName("id").SetAsInteger(2);
    q->Open();
    ASSERT_FALSE(q->Eof());
    EXPECT_TRUE(q->FieldByName("name").IsNull());
    EXPECT_TRUE(q->FieldByName("data").IsNull());
  }

};

class PostgreSQLTest : public LiveServerTest {
 protected:
  // The order matters: the base is set up first, and the server is asked for before
  // CreateDatabase, which needs it.
  void SetUp() override {
    LiveServerTest::SetUp();
    QLN_NEED_SERVER("QLN_TEST_PG");
    CreateDatabase(dbPostgreSQL);
  }
};

TEST_F(PostgreSQLTest, ConnectsAndReportsTheServer) {
  auto c = Make(dbPostgreSQL, db_name_);
  EXPECT_EQ(c->ConnectionType(), cnZEOS);
  c->SetConnected(true);
  ASSERT_TRUE(c->Connected()) << (errors_.empty() ? "" : errors_.back());
  // rfind with position 0 is a prefix test. It ties the test to major version 15: against another
  // server it fails here.
  EXPECT_EQ(c->TestConnectInfo().rfind("PostgreSQL 15.", 0), 0u) << c->TestConnectInfo();
  EXPECT_EQ(Scalar(*c, "select current_database()"), db_name_);
}

TEST_F(PostgreSQLTest, CastsPassTheParameterScanIntact) {
  auto c = Make(dbPostgreSQL, db_name_);
  c->SetConnected(true);
  ASSERT_TRUE(c->Connected());
  // The second colon of the cast must not start a parameter called int.
  EXPECT_EQ(Scalar(*c, "select '1'::int"), "1");
  auto q = c->CreateQuery();
  // One text with the three uses of a colon: a parameter, a cast directly behind it, and a colon
  // inside a literal. Only v may be replaced, so 41 gives 42 and 'a:b' stays as it is.
  q->SetSQLText("select :v::int + 1 as n, 'a:b' as t");
  q->ParamByName("v").SetAsString("41");
  q->Open();
  EXPECT_EQ(q->FieldByName("n").AsInteger(), 42);
  EXPECT_EQ(q->FieldByName("t").AsString(), "a:b");
}

TEST_F(PostgreSQLTest, ParametersRoundTrip) {
  CheckParameters(dbPostgreSQL, "bytea");
}

TEST_F(PostgreSQLTest, RollbackDiscardsCommitKeepsDisconnectCommits) {
  CheckTransactions(dbPostgreSQL);
}

// After an error PostgreSQL refuses further work in the transaction and answers COMMIT with a
// rollback, without raising an error. The connection has to notice this itself, or the caller
// would believe the row was saved.
TEST_F(PostgreSQLTest, ACommitThatTheServerTurnsIntoARollbackFails) {
  auto c = Make(dbPostgreSQL, db_name_);
  c->SetConnected(true);
  ASSERT_TRUE(c->Connected());
  Exec(*c, "create table tx (id integer)");
  // The commit pass comes first and keeps the connection open; the disconnect pass closes it,
  // which is why it is opened again before the count.
  for (bool by_disconnect : {false, true}) {
    SCOPED_TRACE(by_disconnect ? "disconnect" : "commit");
    errors_.clear();
    if (!c->Connected()) c->SetConnected(true);
    c->StartTransaction();
    Exec(*c, "insert into tx values (1)");
    EXPECT_THROW(Exec(*c, "select * from no_such_table"), EDatabaseError);  // aborts the transaction
    if (by_disconnect) {
      // A disconnect does not throw: the lost transaction is reported through the handler, once,
      // and the connection closes all the same.
      c->SetConnected(false);
      EXPECT_FALSE(c->Connected());
      ASSERT_EQ(errors_.size(), 1u);
      EXPECT_NE(errors_[0].find("rolled back"), std::string::npos) << errors_[0];
    } else {
      // An explicit Commit throws instead, and no transaction is left open after it.
      EXPECT_THROW(c->Commit(), EDatabaseError);
      EXPECT_FALSE(c->InTransaction());
    }
  }
  c->SetConnected(true);
  // Neither pass may have left its row behind.
  EXPECT_EQ(Scalar(*c, "select count(*) from tx"), "0");
}

TEST_F(PostgreSQLTest, AFailedConnectIsReportedAndLeavesTheConnectionClosed) {
  // Nobody created a database with this suffix, so the server itself refuses the connection and
  // its reason must reach the message.
  auto c = Make(dbPostgreSQL, db_name_ + "_missing");
  c->SetConnected(true);
  EXPECT_FALSE(c->Connected());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("does not exist"), std::string::npos) << errors_[0];
}

class MariaDBTest : public LiveServerTest {
 protected:
  // Same order as in the PostgreSQL fixture: base, server, database.
  void SetUp() override {
    LiveServerTest::SetUp();
    QLN_NEED_SERVER("QLN_TEST_MY_PORT");
    CreateDatabase(dbMySQL);
  }
};

TEST_F(MariaDBTest, ConnectsAndReportsTheServer) {
  auto c = Make(dbMySQL, db_name_);
  c->SetConnected(true);
  ASSERT_TRUE(c->Connected()) << (errors_.empty() ? "" : errors_.back());
  std::string report = c->TestConnectInfo();
  // The report begins with the dialect's name, MySQL, even on a MariaDB server; the server's own
  // name follows further on. The prefix ties the test to the 10.11 series.
  EXPECT_EQ(report.rfind("MySQL 10.11.", 0), 0u) << report;
  EXPECT_NE(report.find("MariaDB"), std::string::npos) << report;
}

TEST_F(MariaDBTest, AConfiguredCharacterSetIsLoggedAndTakesEffect) {
  auto c = Make(dbMySQL, db_name_);
  // Set before connecting, because the statement that applies it is sent, and logged, while the
  // connection opens.
  c->MySQLServerOptions().CharSet = "latin1";
  c->SetConnected(true);
  ASSERT_TRUE(c->Connected()) << (errors_.empty() ? "" : errors_.back());
  EXPECT_EQ(log_, std::vector<std::string>{"SET CHARACTER SET latin1"});
  EXPECT_EQ(Scalar(*c, "select @@character_set_client"), "latin1");
  // The session follows: text still goes in and comes out as UTF-8.
  Exec(*c, "create table cs (s varchar(10)) default charset=latin1");
  auto ins = c->CreateQuery();
  ins->SetSQLText("insert into cs values (:s)");
  ins->ParamByName("s").SetAsString("café");
  ins->ExecSQL();
  EXPECT_EQ(Scalar(*c, "select s from cs"), "café");
  // length counts bytes: "café" takes 4 in latin1 and 5 in UTF-8. A result of 5 would mean that
  // UTF-8 bytes had been stored as if they were latin1.
  EXPECT_EQ(Scalar(*c, "select length(s) from cs"), "4");
}

TEST_F(MariaDBTest, AMultiByteCharacterSetIsConvertedBothWays) {
  auto c = Make(dbMySQL, db_name_);
  c->MySQLServerOptions().CharSet = "gbk";
  c->SetConnected(true);
  ASSERT_TRUE(c->Connected()) << (errors_.empty() ? "" : errors_.back());
  // Text goes to the server in GBK and comes back as UTF-8. "乗" is 0x81 0x5C in
  // GBK: its second byte is a backslash to an escape that does not read GBK.
  for (const std::string& value : {std::string("乗"), std::string("乗' or 'a'='a"), std::string("中文 ok")}) {
    SCOPED_TRACE(value);
    auto q = c->CreateQuery();
    // The second column stands behind the value in the statement, so an escape that ends the
    // literal too early or too late damages u or makes the statement fail.
    q->SetSQLText("select :v as t, 'after' as u");
    q->ParamByName("v").SetAsString(value);
    q->Open();
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("t").AsString(), value);
    EXPECT_EQ(q->FieldByName("u").AsString(), "after");
  }
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(MariaDBTest, NamesIsTheClientCodePage) {
  auto c = Make(dbMySQL, db_name_);
  c->MySQLServerOptions().Names = "utf8";
  c->SetConnected(true);
  ASSERT_TRUE(c->Connected());
  // Unlike CharSet, Names writes no statement to the log.
  EXPECT_TRUE(log_.empty());
  // Only the prefix is compared, since the server may report utf8 under a longer name such as
  // utf8mb3.
  EXPECT_EQ(Scalar(*c, "select @@character_set_client").rfind("utf8", 0), 0u);
}

// Both texts deliver a good result first and fail afterwards. The error arrives with a later
// result, so the bridge has to read on to the end; stopping at the first result would hide the
// failure and leave the session busy.
TEST_F(MariaDBTest, AFailureAfterTheFirstResultIsNotLost) {
  auto c = Make(dbMySQL, db_name_);
  c->SetConnected(true);
  ASSERT_TRUE(c->Connected());
  Exec(*c, "create procedure boom() begin select 1; signal sqlstate '45000' set message_text = 'boom'; end");
  for (const char* sql : {"call boom()", "select 1; select * from no_such_table"}) {
    SCOPED_TRACE(sql);
    auto q = c->CreateQuery();
    q->SetSQLText(sql);
    EXPECT_THROW(q->ExecSQL(), EDatabaseError);
    EXPECT_EQ(Scalar(*c, "select 2"), "2");  // the session is ready for the next statement
  }
}

TEST_F(MariaDBTest, BackslashEscapesInLiteralsHideNoParameters) {
  auto c = Make(dbMySQL, db_name_);
  auto q = c->CreateQuery();  // before connecting: scanned by the same rules all the same
  // After C++ unescaping the server sees 'it\'s :x'. A scan that ends the literal at the escaped
  // quote would take :x as the parameter and hide :y in the next literal. That is still one
  // parameter, so the count alone proves little and the name y is used next.
  q->SetSQLText("select 'it\\'s :x' as t, :y as u");
  ASSERT_EQ(q->Params().Count(), 1);
  q->ParamByName("y").SetAsString("v");
  c->SetConnected(true);
  ASSERT_TRUE(c->Connected());
  q->Open();
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->FieldByName("t").AsString(), "it's :x");
  EXPECT_EQ(q->FieldByName("u").AsString(), "v");
}

TEST_F(MariaDBTest, ParametersRoundTrip) {
  CheckParameters(dbMySQL, "blob");
}

TEST_F(MariaDBTest, RollbackDiscardsCommitKeepsDisconnectCommits) {
  CheckTransactions(dbMySQL);
}

// Servers that cannot run here: their failures are reported and the process goes on.
class UnavailableServerTest : public LiveServerTest {};

TEST_F(UnavailableServerTest, OracleHasNoClientLibraryAndSaysSo) {
  // Setting up the connection succeeds without the client library; the failure appears on
  // connecting, as a message and not as an exception.
  auto c = Make(dbOracle, "ORCL");
  EXPECT_EQ(c->ConnectionType(), cnZEOS);
  c->SetConnected(true);
  EXPECT_FALSE(c->Connected());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("oracle"), std::string::npos) << errors_[0];
}

TEST_F(UnavailableServerTest, TDSServersThatDoNotAnswerAreReported) {
  for (TDatabaseType db : {dbMSSQL, dbSybaseASA}) {
    SCOPED_TRACE(ToString(db));
    // Cleared for each dialect, so the size check below counts the messages of one attempt.
    errors_.clear();
    auto c = std::make_unique<TQLNConnection>();
    c->SetDatabaseType(db);
    c->SetConnectionType(cnZEOS);
    c->ConnectionOptions().HostName = "127.0.0.1";
    c->ConnectionOptions().Port = 1;  // nothing listens there
    c->ConnectionOptions().UserName = "sa";
    c->ConnectionOptions().Password = "x";
    c->OnErrorMessage = [this](TObject*, const std::string& t) { errors_.push_back(t); };
    c->SetConnected(true);
    EXPECT_FALSE(c->Connected());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("08"), std::string::npos) << errors_[0];  // an SQLSTATE of class 08
  }
}

// Uses no fixture, so it registers the bridges and collects the messages itself.
TEST(ZEOSFirebirdTest, TheFirebirdProtocolOpensALocalFile) {
  RegisterStandardBridges();
  // A name of its own keeps runs from meeting each other's file; it is removed beforehand as well,
  // so that CreateDatabase finds no file in its place.
  std::string path = testing_live::FirebirdDir() + "/" + testing_live::UniqueName("zeos_fb") + ".fdb";
  std::filesystem::remove(path);
  std::vector<std::string> errors;
  {
    // The file is created through the cnFIB connection type, in a block of its own so that this
    // connection is gone before the ZEOS one opens the file.
    TQLNConnection maker;
    maker.SetDatabaseType(dbInterBase);
    maker.SetConnectionType(cnFIB);
    maker.ConnectionOptions().DatabaseName = path;
    maker.IBServerOptions().SetDBCharSet("UTF8");
    maker.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
    ASSERT_TRUE(maker.CreateDatabase()) << errors.back();
  }
  {
    TQLNConnection c;
    c.SetDatabaseType(dbInterBase);
    c.SetConnectionType(cnZEOS);
    c.ConnectionOptions().DatabaseName = path;
    c.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
    c.SetConnected(true);
    ASSERT_TRUE(c.Connected()) << errors.back();
    auto q = c.CreateQuery();
    q->SetSQLText("select cast(:v as varchar(10)) from rdb$database");
    // "ü" takes two bytes in UTF-8, so it would come back changed if the connection mixed up
    // character sets.
    q->ParamByName("v").SetAsString("ü");
    q->Open();
    EXPECT_EQ(q->Fields()[0].AsString(), "ü");
  }
  std::filesystem::remove(path);
}

// Protocol is called on the class, so the names can be checked without a server or a connection.
TEST(ZEOSProtocolTest, OnePerDialect) {
  EXPECT_EQ(TQLNZEOSDatabase::Protocol(dbInterBase), "firebird-1.5");
  EXPECT_EQ(TQLNZEOSDatabase::Protocol(dbSybaseASA), "sybase");
  EXPECT_EQ(TQLNZEOSDatabase::Protocol(dbMySQL), "mysql");
  EXPECT_EQ(TQLNZEOSDatabase::Protocol(dbOracle), "oracle");
  EXPECT_EQ(TQLNZEOSDatabase::Protocol(dbMSSQL), "mssql");
  EXPECT_EQ(TQLNZEOSDatabase::Protocol(dbPostgreSQL), "postgresql");
  EXPECT_EQ(TQLNZEOSDatabase::Protocol(dbDB2), "");
}

}  // namespace
}  // namespace qln

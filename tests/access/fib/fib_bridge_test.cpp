/*
 * Exercises TQLNConnection and the Firebird bridge on real databases: creating, attaching,
 * parameters, transactions, reports and failures. The fixture hands out unconnected connections
 * that share one file path and one error list; a test usually creates the database through one
 * connection, opens a second and works through it with Exec and Scalar. Connecting writes what it
 * finds back into the connection's options, so character set, dialect and server version are read
 * there as results. A failed connect or create leaves a false state and a text in the error list,
 * while a prepared statement given too few values throws. Table definitions are committed before
 * rows go in.
 */
#include "access/fib/fib_bridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/drivers/fb_session.h"
#include "access/live_env.h"

namespace qln {
namespace {

using enum TDatabaseType;
using enum TconnectionType;

// Each test makes its own database file: the embedded engine lets only one
// process open a file, and ctest runs tests in parallel processes.
class FirebirdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardBridges();
    path_ = testing_live::FirebirdDir() + "/" +
            testing_live::UniqueName(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            ".fdb";
    // CreateDatabase refuses a file that already exists, so one left under this name by an earlier
    // run has to go first.
    std::filesystem::remove(path_);
  }
  void TearDown() override {
    // The connections are destroyed before the file is removed, so it is not deleted under a
    // connection that still holds it.
    conns_.clear();
    std::filesystem::remove(path_);
  }

  // Returns a connection that is set up but not attached; conns_ owns it, and the reference stays
  // good until conns_ is cleared. An empty charset leaves the choice to the connect, which then
  // adopts the database's own set. Changes to the options, such as another DatabaseName, belong
  // between this call and SetConnected.
  TQLNConnection& NewConnection(const std::string& charset = "", int dialect = 3) {
    auto& c = *conns_.emplace_back(std::make_unique<TQLNConnection>());
    c.Name = "FB";
    c.SetDatabaseType(dbInterBase);
    c.SetConnectionType(DefaultConnectionType(dbInterBase));
    c.ConnectionOptions().DatabaseName = path_;
    c.ConnectionOptions().UserName = "SYSDBA";
    c.ConnectionOptions().Password = "masterkey";
    c.IBServerOptions().SetDBCharSet(charset);
    c.IBServerOptions().SQLDialect = static_cast<TIBSQLDialectType>(dialect);
    // Errors arrive here as text, so a failed SetConnected(true) has to be noticed through
    // Connected() or errors_.
    c.OnErrorMessage = [this](TObject*, const std::string& t) { errors_.push_back(t); };
    return c;
  }

  // Makes the database file with a connection of its own, which stays in conns_ for the rest of
  // the test. A failed ASSERT_TRUE returns from this helper only; the test body goes on to its own
  // checks. A page_size of 0 names no particular size.
  void Create(const std::string& charset, int dialect, int page_size = 0) {
    TQLNConnection& c = NewConnection(charset, dialect);
    c.IBServerOptions().IBDatabaseOptions().PageSize = page_size;
    ASSERT_TRUE(c.CreateDatabase()) << (errors_.empty() ? "" : errors_.back());
  }

  // Runs one statement and leaves its transaction open. The caller commits after a CREATE TABLE,
  // because Firebird makes a new table usable to other statements only at commit.
  void Exec(TQLNConnection& c, const std::string& sql) {
    auto q = c.CreateQuery();
    q->SetSQLText(sql);
    q->ExecSQL();
  }

  std::string Scalar(TQLNConnection& c, const std::string& sql) {
    auto q = c.CreateQuery();
    q->SetSQLText(sql);
    q->Open();
    return q->Eof() ? "<none>" : q->Fields()[0].AsString();
  }

  std::string path_;
  // Shared by all connections of a test and not cleared between steps, so a test that expects
  // exactly one message relies on the earlier steps having reported none.
  std::vector<std::string> errors_;
  // Held by pointer so that references from NewConnection survive the vector growing.
  std::vector<std::unique_ptr<TQLNConnection>> conns_;
};

TEST_F(FirebirdTest, EmptyCharacterSetAdoptsTheDatabasesInASecondPass) {
  Create("WIN1251", 3);
  TQLNConnection& c = NewConnection("", 3);
  c.SetConnected(true);
  ASSERT_TRUE(c.Connected()) << (errors_.empty() ? "" : errors_.back());
  EXPECT_EQ(c.IBServerOptions().DBCharSet(), "WIN1251");
  EXPECT_EQ(c.IBServerOptions().SQLDialect, 3);
  // The session now speaks WIN1251: text goes in and comes out as UTF-8, and is
  // stored as one byte per letter.
  Exec(c, "create table t (s varchar(20))");
  c.Commit();
  auto q = c.CreateQuery();
  q->SetSQLText("insert into t (s) values (:S)");
  q->ParamByName("S").SetAsString("Привет");
  q->ExecSQL();
  EXPECT_EQ(Scalar(c, "select s from t"), "Привет");
  // The word has six letters, which take 12 bytes in UTF-8; a length of 6 shows that the column
  // holds WIN1251 and not the UTF-8 bytes passed through unchanged.
  EXPECT_EQ(Scalar(c, "select octet_length(s) from t"), "6");
}

// A connection without a character set attaches once to a database of NONE
// (its first attach is in NONE already) and twice to one of another set: the
// next attachment number is one or two past a connection held open beside it.
TEST_F(FirebirdTest, EmptyCharacterSetAttachesAgainOnlyForAnotherSet) {
  const struct {
    const char* database_set;
    const char* adopted;
    int attaches;
  } cases[] = {{"", "NONE", 1}, {"NONE", "NONE", 1}, {"WIN1251", "WIN1251", 2}, {"UTF8", "UTF8", 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string("database set \"") + k.database_set + "\"");
    // Each case needs a new file under the same path, so the connections of the case before are
    // dropped first; references taken from them end here.
    conns_.clear();
    std::filesystem::remove(path_);
    Create(k.database_set, 3);
    TQLNConnection& held = NewConnection("NONE", 3);  // keeps the database open
    held.SetConnected(true);
    // Read before the second connection attaches, as the count starts from this number. If it is
    // 5, the UTF8 case attaches as 6 in NONE and again as 7, which is 5 + 2; the NONE case stops
    // at 6.
    const int before = std::stoi(Scalar(held, "select current_connection from rdb$database"));
    TQLNConnection& c = NewConnection("", 3);
    c.SetConnected(true);
    ASSERT_TRUE(c.Connected()) << (errors_.empty() ? "" : errors_.back());
    EXPECT_EQ(c.IBServerOptions().DBCharSet(), k.adopted);
    EXPECT_EQ(std::stoi(Scalar(c, "select current_connection from rdb$database")), before + k.attaches);
    // Asks the server which set the live attachment uses, since the option checked above could
    // change without the session following. The name column is padded with blanks, hence the trim.
    EXPECT_EQ(Scalar(c,
                     "select trim(c.rdb$character_set_name) from mon$attachments a join rdb$character_sets c "
                     "on c.rdb$character_set_id = a.mon$character_set_id "
                     "where a.mon$attachment_id = current_connection"),
              k.adopted);
  }
}

// The database is WIN1251, yet the connection stays on UTF8: adoption applies to an empty setting
// only.
TEST_F(FirebirdTest, AConfiguredCharacterSetIsKept) {
  Create("WIN1251", 3);
  TQLNConnection& c = NewConnection("UTF8", 3);
  c.SetConnected(true);
  ASSERT_TRUE(c.Connected());
  EXPECT_EQ(c.IBServerOptions().DBCharSet(), "UTF8");
}

// The connection asks for dialect 3 and the database has 1; after the connect both the session's
// dialect and the recorded database dialect read 1.
TEST_F(FirebirdTest, ADialectOneDatabaseIsAdopted) {
  Create("", 1);
  TQLNConnection& c = NewConnection("NONE", 3);
  c.SetConnected(true);
  ASSERT_TRUE(c.Connected()) << (errors_.empty() ? "" : errors_.back());
  EXPECT_EQ(c.IBServerOptions().SQLDialect, 1);
  EXPECT_EQ(c.IBServerOptions().IBDatabaseOptions().DBSQLDialect, 1);
  // Dialect 1 reads "x" as a string literal.
  EXPECT_EQ(Scalar(c, "select \"x\" from rdb$database"), "x");
}

TEST_F(FirebirdTest, ConnectionReportShowsTheDatabasesFacts) {
  Create("", 3, 8192);
  TQLNConnection& c = NewConnection("NONE", 3);
  EXPECT_EQ(c.TestConnectInfo(), "");  // not connected
  c.SetConnected(true);
  ASSERT_TRUE(c.Connected());
  const auto& facts = c.IBServerOptions().IBDatabaseOptions();
  std::string report = c.TestConnectInfo();
  SCOPED_TRACE(report);
  // rfind with position 0 can match only at the start, so this is a prefix test; what follows
  // "Linux" in the heading is left open.
  EXPECT_EQ(report.rfind(facts.ServerVersion + " (Firebird/Linux", 0), 0u);
  EXPECT_NE(facts.ServerVersion.find("Firebird 3.0"), std::string::npos);
  EXPECT_NE(report.find("\r\nDatabase name : " + path_ + "\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nCharacter set : NONE\r\n"), std::string::npos);
  // ODS 12.0 is the on-disk format of Firebird 3.0, so this line moves together with the server
  // version expected above.
  EXPECT_NE(report.find("\r\nODS version   : 12.0\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nSQL Dialect   : 3\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nSweep interval: 20000\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nPage size     : 8192\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nRead-only     : False\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nForced writes : On\r\n"), std::string::npos);
  ASSERT_GT(facts.NumBuffers, 0);
  // Buffers are counted in pages, and the 8192-byte page asked of Create makes each one 8 Kb: 2048
  // buffers would read "2048 pages (16384 Kb)". Another page size needs another factor here.
  EXPECT_NE(report.find("\r\nBuffers       : " + std::to_string(facts.NumBuffers) + " pages (" +
                        std::to_string(facts.NumBuffers * 8) + " Kb)\r\n"),
            std::string::npos);
}

// Through a server the report names that server's implementation, asked of
// its service manager when the report is made.
TEST_F(FirebirdTest, ConnectionReportThroughAServerNamesItsImplementation) {
  QLN_NEED_SERVER("QLN_TEST_FB_SERVER");
  Create("", 3);
  TQLNConnection& c = NewConnection("NONE", 3);
  // The file was created under its plain path; only this connection reaches it by the served name,
  // so the change must come before the connect.
  c.ConnectionOptions().DatabaseName = testing_live::FirebirdServed(path_);
  c.SetConnected(true);
  ASSERT_TRUE(c.Connected()) << (errors_.empty() ? "" : errors_.back());
  const auto& facts = c.IBServerOptions().IBDatabaseOptions();
  EXPECT_EQ(facts.ServerImplementation, "");  // not asked by the connect itself
  const std::string report = c.TestConnectInfo();
  EXPECT_EQ(report.rfind(facts.ServerVersion + " (Firebird/Linux", 0), 0u) << report;
}

// The text before the separating colon is the server, with any port or service kept:
// "host:/var/db/x.fdb" gives "host". A single letter before the colon is a drive, a name starting
// with a dot or slash is a path, and a bracket that is not closed names no server. The URL form
// also answers with an empty string.
TEST(FirebirdServerOf, NamesTheHostOfADatabaseString) {
  const struct {
    const char* database;
    const char* server;
  } cases[] = {
      {"/var/db/x.fdb", ""},
      {"x.fdb", ""},
      {"./rel:x.fdb", ""},
      {"C:\\db\\x.fdb", ""},
      {"host:/var/db/x.fdb", "host"},
      {"127.0.0.1/31466:/var/db/x.fdb", "127.0.0.1/31466"},
      {"db.example.org/gds_db:C:\\db\\x.fdb", "db.example.org/gds_db"},
      {"[::1]/3050:/var/db/x.fdb", "[::1]/3050"},
      {"[::1:/x.fdb", ""},
      {"inet://host:3050//var/db/x.fdb", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FirebirdServerOf(c.database), c.server) << c.database;
}

TEST_F(FirebirdTest, AMissingDatabaseIsReportedWithTheServersTextAndLeavesNoStaleFacts) {
  TQLNConnection& c = NewConnection("", 3);
  // Planted so that the last check can tell a cleared fact from one that was never set. The file
  // does not exist, as this test skips Create.
  c.IBServerOptions().IBDatabaseOptions().ServerVersion = "another server";
  c.SetConnected(true);
  EXPECT_FALSE(c.Connected());
  // One message, although an empty character set can mean two attaches: the failure is reported
  // once.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("I/O error"), std::string::npos) << errors_[0];
  EXPECT_NE(errors_[0].find(path_), std::string::npos) << errors_[0];
  EXPECT_EQ(c.IBServerOptions().IBDatabaseOptions().ServerVersion, "");
}

TEST_F(FirebirdTest, ParametersTextAndBinaryBlobsRoundTrip) {
  Create("UTF8", 3);
  TQLNConnection& c = NewConnection("UTF8", 3);
  c.SetConnected(true);
  ASSERT_TRUE(c.Connected());
  Exec(
      c,
      "create table t (id integer not null, name varchar(30), amount numeric(10,2), memo blob sub_type text, "
      "data blob sub_type binary, flag boolean, made timestamp)");
  c.Commit();
  std::string binary(1 << 20, '\0');
  // 7919 is odd, so every run of 256 bytes holds each byte value once, zero included: the first
  // three are 0, 239 and 222. Code that stops at a zero byte or converts the data as text would
  // change it.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7919) % 256);
  // Longer than the 65535 bytes one blob segment can carry, and ending in a letter of two UTF-8
  // bytes, so both the splitting of text and its encoding are covered.
  std::string memo(70000, 'm');
  memo += " ü end";
  auto ins = c.CreateQuery();
  ins->SetSQLText(
      "insert into t (id, name, amount, memo, data, flag, made) values (:ID, :NAME, :AMOUNT, :MEMO, :DATA, "
      ":FLAG, "
      ":MADE)");
  ASSERT_EQ(ins->Params().Count(), 7);
  ins->ParamByName("ID").SetAsInteger(7);
  ins->ParamByName("NAME").SetAsString("O'Brien");
  ins->ParamByName("AMOUNT").SetAsString("12.50");
  ins->ParamByName("MEMO").SetAsString(memo);
  ins->ParamByName("DATA").SetAsBytes(binary);
  ins->ParamByName("FLAG").SetAsBoolean(true);
  ins->ParamByName("MADE").SetAsString("2024-12-31 23:59:58");
  ins->ExecSQL();
  EXPECT_EQ(ins->RowsAffected(), 1);
  // The same query runs a second time with new values; Clear sends NULL, which the read of row 8
  // below expects back as IsNull rather than as empty text.
  ins->ParamByName("ID").SetAsInteger(8);
  ins->ParamByName("NAME").Clear();
  ins->ParamByName("DATA").Clear();
  ins->ExecSQL();

  auto q = c.CreateQuery();
  q->SetSQLText("select id, name, amount, memo, data, flag, made from t where id = :ID");
  q->ParamByName("ID").SetAsInteger(7);
  q->Open();
  ASSERT_FALSE(q->Eof());
  // Unquoted names are stored in upper case by Firebird, so the lower-case columns of the select
  // are looked up as "ID", "NAME" and so on.
  EXPECT_EQ(q->FieldByName("ID").AsInteger(), 7);
  EXPECT_EQ(q->FieldByName("NAME").AsString(), "O'Brien");
  EXPECT_EQ(q->FieldByName("AMOUNT").AsString(), "12.50");
  EXPECT_DOUBLE_EQ(q->FieldByName("AMOUNT").AsFloat(), 12.5);
  EXPECT_EQ(q->FieldByName("MEMO").AsString(), memo);
  EXPECT_EQ(q->FieldByName("DATA").Value.Kind(), TFieldKind::fkBytes);
  // Compared inside EXPECT_TRUE, so a mismatch does not print a megabyte of binary data.
  EXPECT_TRUE(q->FieldByName("DATA").AsString() == binary);
  EXPECT_TRUE(q->FieldByName("FLAG").AsBoolean());
  EXPECT_EQ(q->FieldByName("MADE").AsString(), "2024-12-31 23:59:58");
  q->Next();
  EXPECT_TRUE(q->Eof());

  // The query is opened again with another parameter value without a Close in between, and has to
  // deliver the new row.
  q->ParamByName("ID").SetAsInteger(8);
  q->Open();
  ASSERT_FALSE(q->Eof());
  EXPECT_TRUE(q->FieldByName("NAME").IsNull());
  EXPECT_TRUE(q->FieldByName("DATA").IsNull());
}

TEST_F(FirebirdTest, APreparedStatementRunsPerRowAndCommitRetainingKeepsAReadOpen) {
  Create("UTF8", 3);
  TQLNConnection& c = NewConnection("UTF8", 3);
  c.SetConnected(true);
  ASSERT_TRUE(c.Connected());
  Exec(c, "create table t (id bigint, name varchar(10), data blob sub_type binary)");
  c.Commit();
  // The cast to a reference throws if the connection's database object is of another type, which
  // stops the test here.
  auto& fib = dynamic_cast<TQLNFIBDatabase&>(*c.QLNDatabase());
  // Execute takes its values by position: the first entry of a row goes to :P0, the second to :P1,
  // the third to :P2.
  std::unique_ptr<FbStatement> insert = fib.PrepareStatement("insert into t values (:P0, :P1, :P2)");
  // Each row may give a value of another kind, or none, for the same parameter.
  const std::vector<std::vector<TQLNValue>> rows = {
      {TQLNValue::Integer(3000000005), TQLNValue::String("a"), TQLNValue::Bytes(std::string("\0\xff", 2))},
      {TQLNValue::String("2"), TQLNValue::Null(), TQLNValue::Null()},
      {TQLNValue::Integer(1), TQLNValue::String("c"), TQLNValue::Bytes("xyz")},
  };
  for (const auto& row : rows) EXPECT_EQ(insert->Execute(row), 1);
  EXPECT_THROW(insert->Execute({TQLNValue::Integer(1)}), EDatabaseError);  // too few values
  fib.CommitRetaining();

  auto read = c.CreateQuery();
  read->SetUniDirectional(true);
  read->SetSQLText("select id, name, data from t order by id");
  // The rows went in with the ids 3000000005, 2 and 1, so the ordered read returns them in
  // reverse. The largest id does not fit in 32 bits and shows that the value is carried as 64.
  read->Open();
  ASSERT_FALSE(read->Eof());
  EXPECT_EQ(read->Fields()[0].AsInteger(), 1);
  // Comes after the first of three rows, while the cursor is still open; a plain commit would
  // close the cursor and the next two reads would have nothing to go on with.
  fib.CommitRetaining();  // the read goes on in the retained transaction
  read->Next();
  EXPECT_EQ(read->Fields()[0].AsInteger(), 2);
  EXPECT_TRUE(read->Fields()[1].IsNull());
  EXPECT_TRUE(read->Fields()[2].IsNull());
  read->Next();
  EXPECT_EQ(read->Fields()[0].AsInteger(), 3000000005);
  EXPECT_TRUE(read->Fields()[2].AsString() == std::string("\0\xff", 2));
  read->Close();
  // The statement was prepared in this session, so it is released before the session ends.
  insert.reset();
  c.SetConnected(false);  // commits: the rows stay
  c.SetConnected(true);
  // Three rows and not four: the call with too few values inserted nothing.
  EXPECT_EQ(Scalar(c, "select count(*) from t"), "3");
}

TEST_F(FirebirdTest, DisconnectCommitsAndReconnectDiscards) {
  Create("UTF8", 3);
  {
    TQLNConnection& c = NewConnection("UTF8", 3);
    c.SetConnected(true);
    ASSERT_TRUE(c.Connected());
    Exec(c, "create table t (id integer)");
    // Commits the table so that the rollback in the reconnect takes away only the row inserted
    // after it.
    c.Commit();
    Exec(c, "insert into t values (1)");
    EXPECT_TRUE(c.InTransaction());
    // A reconnect with an open transaction rolls it back instead of failing.
    c.ReConnect("");
    ASSERT_TRUE(c.Connected());
    EXPECT_EQ(Scalar(c, "select count(*) from t"), "0");
    Exec(c, "insert into t values (2)");
    c.SetConnected(false);  // commits
    EXPECT_FALSE(c.Connected());
  }
  TQLNConnection& d = NewConnection("UTF8", 3);
  d.SetConnected(true);
  ASSERT_TRUE(d.Connected());
  // A second connection sees committed work only, so "2" shows both halves: row 1 was discarded by
  // the reconnect and row 2 was kept by the disconnect.
  EXPECT_EQ(Scalar(d, "select list(id) from t"), "2");
  // The message is built only when the check fails, and then errors_ has a first entry.
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(FirebirdTest, ScriptStatementsCommitAndProceduresAnswer) {
  Create("UTF8", 3);
  TQLNConnection& c = NewConnection("UTF8", 3);
  c.SetConnected(true);
  ASSERT_TRUE(c.Connected());
  // A script's own COMMIT ends the session's transaction; the next statement
  // starts another.
  Exec(c, "create table t (id integer)");
  Exec(c, "COMMIT WORK");
  EXPECT_FALSE(c.InTransaction());
  Exec(c, "insert into t values (5)");
  EXPECT_TRUE(c.InTransaction());
  Exec(c, "create procedure twice (a integer) returns (b integer) as begin b = a * 2; end");
  // The short lower-case form has to work like COMMIT WORK above; it also makes the procedure
  // available to the call that follows.
  Exec(c, "commit");
  auto q = c.CreateQuery();
  q->SetSQLText("EXECUTE PROCEDURE twice(:A)");
  q->ParamByName("A").SetAsInteger(21);
  // A procedure call is opened like a select, and its output parameter comes back as a field of
  // one row: 21 * 2 = 42.
  q->Open();
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->FieldByName("B").AsInteger(), 42);
  // The leading blanks are deliberate input: the statement must still be taken as a select that
  // returns rows.
  EXPECT_EQ(Scalar(c, "  select count(*) from t"), "1");
}

// Both connections start on path_, then the second is pointed elsewhere. Creating through the
// first must use the first one's name, even though the second was set up later.
TEST_F(FirebirdTest, ASharedBridgeCreatesTheDatabaseOfTheConnectionAsked) {
  TQLNConnection& a = NewConnection("", 3);
  TQLNConnection& b = NewConnection("", 3);  // selected the bridge last
  const std::string other = path_ + ".other.fdb";
  std::filesystem::remove(other);
  b.ConnectionOptions().DatabaseName = other;
  ASSERT_TRUE(a.CreateDatabase()) << (errors_.empty() ? "" : errors_.back());
  EXPECT_TRUE(std::filesystem::exists(path_));
  EXPECT_FALSE(std::filesystem::exists(other));
  // TearDown removes path_ alone, so a file wrongly created under the other name is cleared here.
  std::filesystem::remove(other);
}

// The first create reports nothing, so the single message belongs to the second, which returns
// false and names the file.
TEST_F(FirebirdTest, CreatingOverAnExistingFileIsReported) {
  Create("", 3);
  TQLNConnection& c = NewConnection("", 3);
  EXPECT_FALSE(c.CreateDatabase());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find(path_), std::string::npos) << errors_[0];
}

}  // namespace
}  // namespace qln

// Forward-only reads of every session, on real servers: rows come in batches,
// two reads stay open on one connection while other statements run on it, the
// end of the transaction or of the session ends a read with an error (never a
// crash), and each session's table gives the columns' types.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/drivers/odbc_session.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "access/live_server.h"

namespace qln {
namespace {

using enum TDatabaseType;
using enum TFieldType;

// More rows than a PostgreSQL read fetches at a time.
constexpr int kRows = 2500;

class ForwardOnlyTest : public test::TLiveServerTest, public ::testing::WithParamInterface<TDatabaseType> {
 protected:
  void SetUp() override {
    TLiveServerTest::SetUp();
    db_ = GetParam();
    if (db_ == dbPostgreSQL) QLN_NEED_SERVER("QLN_TEST_PG");
    if (db_ == dbMySQL) QLN_NEED_SERVER("QLN_TEST_MY_HOST");
    if (db_ == dbInterBase) {
      fb_ = std::make_unique<test::TLiveDatabase>(testing_live::FirebirdDir() + "/" + db_name_ + ".fdb");
      fb_->Conn.IBServerOptions().SetDBCharSet("UTF8");
      ASSERT_TRUE(fb_->Create()) << fb_->LastError();
      conn_ = &fb_->Conn;
    } else {
      CreateDatabase(db_);
      own_ = Make(db_, db_name_);
      own_->SetConnected(true);
      ASSERT_TRUE(own_->Connected()) << (errors_.empty() ? "" : errors_.back());
      conn_ = own_.get();
    }
  }
  void TearDown() override {
    own_.reset();
    fb_.reset();
    TLiveServerTest::TearDown();
  }

  void Run(const std::string& sql) {
    auto q = conn_->CreateQuery();
    q->SetParamCheck(false);  // a Firebird block's :i is a variable
    q->SetSQLText(sql);
    q->ExecSQL();
  }

  // Table `name` with ids 1..kRows and a text column.
  void FillTable(const std::string& name) {
    Run("create table " + name + " (id integer, txt varchar(20))");
    if (db_ == dbInterBase) {
      conn_->Commit();
      Run("execute block as declare i integer = 1; begin while (i <= " + std::to_string(kRows) +
          ") do begin insert into " + name + " values (:i, 'row ' || :i); i = i + 1; end end");
      conn_->Commit();
    } else if (db_ == dbPostgreSQL) {
      Run("insert into " + name + " select g, 'row ' || g from generate_series(1, " + std::to_string(kRows) +
          ") g");
    } else {
      Run("insert into " + name + " select seq, concat('row ', seq) from seq_1_to_" + std::to_string(kRows));
    }
  }

  std::unique_ptr<TQLNQuery> OpenForwardOnly(const std::string& sql) {
    auto q = conn_->CreateQuery();
    q->SetUniDirectional(true);
    q->SetSQLText(sql);
    q->Open();
    return q;
  }

  TQLNConnection* conn_ = nullptr;  // not owned
  std::unique_ptr<TQLNConnection> own_;
  std::unique_ptr<test::TLiveDatabase> fb_;
};

TEST_P(ForwardOnlyTest, TwoReadsOpenWhileStatementsRun) {
  FillTable("a");
  FillTable("b");
  Run("create table log_rows (id integer)");
  if (db_ == dbInterBase) conn_->Commit();
  auto qa = OpenForwardOnly("select id, txt from a order by id");
  auto qb = OpenForwardOnly("select id, txt from b order by id desc");
  ASSERT_EQ(qa->Fields().Count(), 2);
  int expected_a = 1, expected_b = kRows;
  while (!qa->Eof() || !qb->Eof()) {
    if (!qa->Eof()) {
      ASSERT_EQ(qa->Fields()[0].AsInteger(), expected_a);
      ASSERT_EQ(qa->FieldByName("TXT").AsString(), "row " + std::to_string(expected_a));
      ++expected_a;
      qa->Next();
    }
    if (!qb->Eof()) {
      ASSERT_EQ(qb->Fields()[0].AsInteger(), expected_b);
      if (expected_b % 500 == 0) Run("insert into log_rows values (" + std::to_string(expected_b) + ")");
      --expected_b;
      qb->Next();
    }
  }
  EXPECT_EQ(expected_a, kRows + 1);
  EXPECT_EQ(expected_b, 0);
  EXPECT_EQ(qa->RecordCount(), kRows);
  EXPECT_THROW(qa->Last(), EDatabaseError);
  qa->Close();
  qb->Close();
  auto count = conn_->CreateQuery();
  count->SetSQLText("select count(*) from log_rows");
  count->Open();
  EXPECT_EQ(count->Fields()[0].AsInteger(), kRows / 500);
}

TEST_P(ForwardOnlyTest, TransactionOrSessionEndEndsRead) {
  FillTable("a");
  if (db_ == dbInterBase) conn_->Commit();
  auto q = OpenForwardOnly("select id from a order by id");
  ASSERT_FALSE(q->Eof());
  EXPECT_NO_THROW(q->First());  // still on the first row
  if (db_ == dbMySQL) {
    // The read has a session of its own: the caller's commit leaves it going.
    conn_->Commit();
    q->Next();
    EXPECT_EQ(q->Fields()[0].AsInteger(), 2);
  } else {
    ASSERT_TRUE(conn_->InTransaction());  // the read runs in one
    conn_->Commit();
    EXPECT_THROW(for (int i = 0; i < kRows; ++i) q->Next(), EDatabaseError);
  }
  auto r = OpenForwardOnly("select id from a order by id");
  r->Next();
  EXPECT_THROW(r->First(), EDatabaseError);
  conn_->SetConnected(false);
  auto read_on = [&] {
    for (int i = 0; i < kRows; ++i) r->Next();
  };
  EXPECT_THROW(read_on(), EDatabaseError);
  // Freed after its session: nothing of the session is touched.
  r.reset();
  q.reset();
}

TEST_P(ForwardOnlyTest, RefusedStatementRaises) {
  EXPECT_THROW(OpenForwardOnly("select nothing from no_such_table"), EDatabaseError);
  if (db_ == dbPostgreSQL) {
    EXPECT_FALSE(conn_->InTransaction());  // the transaction begun for it went too
  }
  FillTable("a");
  auto q = OpenForwardOnly("select count(*) from a");
  EXPECT_EQ(q->Fields()[0].AsInteger(), kRows);
  // An UPDATE reports the rows it matched, also those it left as they were
  // (MariaDB counts only changed rows unless asked).
  auto same = conn_->CreateQuery();
  same->SetSQLText("update a set txt = txt where id <= 2");
  same->ExecSQL();
  EXPECT_EQ(same->RowsAffected(), 2);
}

// A read that is not forward-only holds its whole result, whether as values
// or as the client's own rows made into values when reached: every row is
// there to move to in any order, a null stays null, and the rows outlive the
// statements run after them and the session itself.
TEST_P(ForwardOnlyTest, WholeReadMovesToAnyRow) {
  FillTable("a");
  if (db_ == dbInterBase) conn_->Commit();
  auto q = conn_->CreateQuery();
  q->SetSQLText("select id, case when mod(id, 2) = 0 then txt end as txt from a order by id");
  q->Open();
  ASSERT_EQ(q->RecordCount(), kRows);
  auto row_is = [&](int id) {
    EXPECT_EQ(q->Fields()[0].AsInteger(), id);
    if (id % 2 == 0)
      EXPECT_EQ(q->FieldByName("txt").AsString(), "row " + std::to_string(id));
    else
      EXPECT_TRUE(q->FieldByName("txt").IsNull()) << id;
  };
  q->Last();
  row_is(kRows);
  q->First();
  row_is(1);
  q->Next();
  row_is(2);
  Run("create table b (id integer)");
  if (db_ == dbInterBase) conn_->Commit();
  q->Next();
  row_is(3);
  conn_->SetConnected(false);
  int seen = 3;
  for (q->Next(); !q->Eof(); q->Next()) row_is(++seen);
  EXPECT_EQ(seen, kRows);
  q->Next();  // at the end it stays there
  EXPECT_TRUE(q->Eof());
  q->Close();
  EXPECT_TRUE(q->Eof());
}

// Each session's one table of column types, over the types a table holds.
struct TypeCase {
  TDatabaseType Db;
  std::string Column;  // the column's declaration
  TFieldType Type;
};

class FieldTypeTest : public ForwardOnlyTest {};

TEST_P(FieldTypeTest, EachColumnGetsItsType) {
  const std::vector<TypeCase> cases = {
      {dbInterBase, "c_small smallint", ftSmallint},
      {dbInterBase, "c_int integer", ftInteger},
      {dbInterBase, "c_big bigint", ftLargeint},
      {dbInterBase, "c_num numeric(18,4)", ftBCD},
      {dbInterBase, "c_float float", ftSingle},
      {dbInterBase, "c_double double precision", ftFloat},
      {dbInterBase, "c_char char(3)", ftFixedChar},
      {dbInterBase, "c_varchar varchar(10)", ftString},
      {dbInterBase, "c_octets varchar(10) character set octets", ftVarBytes},
      {dbInterBase, "c_memo blob sub_type text", ftMemo},
      {dbInterBase, "c_blob blob sub_type binary", ftBlob},
      {dbInterBase, "c_date date", ftDate},
      {dbInterBase, "c_time time", ftTime},
      {dbInterBase, "c_ts timestamp", ftDateTime},
      {dbInterBase, "c_bool boolean", ftBoolean},
      {dbPostgreSQL, "c_small smallint", ftSmallint},
      {dbPostgreSQL, "c_int integer", ftInteger},
      {dbPostgreSQL, "c_big bigint", ftLargeint},
      {dbPostgreSQL, "c_num numeric(18,4)", ftFMTBcd},
      {dbPostgreSQL, "c_float real", ftSingle},
      {dbPostgreSQL, "c_double double precision", ftFloat},
      {dbPostgreSQL, "c_char char(3)", ftFixedChar},
      {dbPostgreSQL, "c_varchar varchar(10)", ftString},
      {dbPostgreSQL, "c_memo text", ftMemo},
      {dbPostgreSQL, "c_blob bytea", ftBlob},
      {dbPostgreSQL, "c_date date", ftDate},
      {dbPostgreSQL, "c_time time", ftTime},
      {dbPostgreSQL, "c_ts timestamp", ftDateTime},
      {dbPostgreSQL, "c_bool boolean", ftBoolean},
      {dbPostgreSQL, "c_uuid uuid", ftGuid},
      {dbPostgreSQL, "c_interval interval", ftString},
      {dbMySQL, "c_small smallint", ftSmallint},
      {dbMySQL, "c_int integer", ftInteger},
      {dbMySQL, "c_big bigint", ftLargeint},
      {dbMySQL, "c_num numeric(18,4)", ftFMTBcd},
      {dbMySQL, "c_float float", ftSingle},
      {dbMySQL, "c_double double", ftFloat},
      {dbMySQL, "c_char char(3)", ftFixedChar},
      {dbMySQL, "c_varchar varchar(10)", ftString},
      {dbMySQL, "c_varbinary varbinary(10)", ftVarBytes},
      {dbMySQL, "c_memo text", ftMemo},
      {dbMySQL, "c_blob blob", ftBlob},
      {dbMySQL, "c_date date", ftDate},
      {dbMySQL, "c_time time", ftTime},
      {dbMySQL, "c_ts datetime(3)", ftDateTime},
  };
  std::string columns;
  std::vector<const TypeCase*> mine;
  for (const TypeCase& c : cases) {
    if (c.Db != db_) continue;
    columns += (columns.empty() ? "" : ", ") + c.Column;
    mine.push_back(&c);
  }
  Run("create table types (" + columns + ")");
  if (db_ == dbInterBase) conn_->Commit();
  for (bool forward_only : {false, true}) {
    auto q = conn_->CreateQuery();
    q->SetUniDirectional(forward_only);
    q->SetSQLText("select * from types");
    q->Open();
    ASSERT_EQ(q->Fields().Count(), static_cast<int>(mine.size()));
    for (std::size_t i = 0; i < mine.size(); ++i)
      EXPECT_EQ(ToString(q->Fields()[static_cast<int>(i)].DataType), ToString(mine[i]->Type))
          << mine[i]->Column;
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, ForwardOnlyTest, ::testing::Values(dbInterBase, dbPostgreSQL, dbMySQL),
                         test::ServerName);
INSTANTIATE_TEST_SUITE_P(Sessions, FieldTypeTest, ::testing::Values(dbInterBase, dbPostgreSQL, dbMySQL),
                         test::ServerName);

// The ODBC session over the PostgreSQL driver: a forward-only statement of its
// own, read while other statements run on the connection; its close ends it.
class OdbcForwardOnlyTest : public test::TPGDatabaseTest {};

TEST_F(OdbcForwardOnlyTest, ReadsAStatementOfItsOwnWhileOthersRun) {
  Exec(*conn_, "create table a (id integer, txt varchar(20), amount numeric(10,2))");
  Exec(*conn_, "insert into a select g, 'row ' || g, g / 4.0 from generate_series(1, 300) g");
  Exec(*conn_, "create table b (id integer)");
  const std::string pg = testing_live::Env("QLN_TEST_PG");
  std::unique_ptr<OdbcSession> session;
  try {
    session =
        OdbcSession::Connect("Driver={PostgreSQL Unicode};Server=" + testing_live::ConninfoValue(pg, "host") +
                             ";Port=" + testing_live::ConninfoValue(pg, "port") + ";Database=" + db_name_ +
                             ";Uid=" + testing_live::ConninfoValue(pg, "user") + ";");
  } catch (const EDatabaseError& e) {
    GTEST_SKIP() << "no PostgreSQL ODBC driver: " << e.what();
  }
  auto cursor = session->OpenCursor("select id, txt, amount from a order by id", {});
  ASSERT_EQ(cursor->Columns().size(), 3u);
  EXPECT_EQ(cursor->Columns()[0].Type, ftInteger);
  EXPECT_EQ(cursor->Columns()[1].Type, ftString);
  EXPECT_EQ(cursor->Columns()[2].Type, ftFMTBcd);
  std::vector<TQLNValue> row;
  int n = 0;
  while (cursor->Fetch(row)) {
    ++n;
    ASSERT_EQ(row[0].AsInteger(), n);
    if (n % 100 == 0) {
      TResultSet rs;
      session->Execute("insert into b values (?)", {TQLNValue::Integer(n)}, rs);
    }
  }
  EXPECT_EQ(n, 300);
  EXPECT_EQ(row.size(), 3u);
  auto again = session->OpenCursor("select id from a", {});
  session->Close();
  EXPECT_THROW(again->Fetch(row), EDatabaseError);
  EXPECT_EQ(Scalar(*conn_, "select count(*) from b"), "3");
}

}  // namespace
}  // namespace qln

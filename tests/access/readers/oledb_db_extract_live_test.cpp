// The OLE DB schema reader on live PostgreSQL and MariaDB databases read as
// custom OLE DB sources through their ODBC drivers: keys and indexes, the
// types, a view's text, and only the connected database's tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/live_env.h"
#include "access/live_server.h"
#include "access/readers/oledb_db_extract.h"
#include "access/readers/reader_test_support.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/model/view.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using enum TDatabaseType;
using enum TDBFieldType;

// Takes the parameter through WithParamInterface because TLiveServerTest already brings in the
// test base class; TestWithParam would add a second one.
class OLEDBExtractLiveTest : public TLiveServerTest, public ::testing::WithParamInterface<TDatabaseType> {
 protected:
  void SetUp() override {
    TLiveServerTest::SetUp();
    if (GetParam() == dbPostgreSQL) {
      QLN_NEED_SERVER("QLN_TEST_PG");
    } else {
      QLN_NEED_SERVER("QLN_TEST_MY_HOST");
    }
    // The database has to exist before conn_ connects to it. When the server is missing, the macro
    // above has already left SetUp and neither step runs.
    CreateDatabase(GetParam());
    conn_ = Make(GetParam(), db_name_);
    conn_->SetConnected(true);
    // SetConnected gives no result here, so the state is asked for afterwards and the last error,
    // if there is one, explains a failure.
    ASSERT_TRUE(conn_->Connected()) << (errors_.empty() ? "" : errors_.back());
  }
  // The test's own connection goes first: PostgreSQL refuses to drop a database while a session is
  // open in it. After a skipped SetUp the pointer is null and the reset does nothing.
  void TearDown() override {
    conn_.reset();
    TLiveServerTest::TearDown();
  }
  void Run(const std::vector<std::string>& statements) {
    for (const std::string& s : statements) Exec(*conn_, s);
  }
  // Reads over a second connection. conn_ creates the objects as a PostgreSQL or MySQL client,
  // while source_ sees the same database as a custom OLE DB source through an ODBC string.
  // Whatever the test creates must be there before this call.
  bool Read() {
    source_.Name = "OLEDB";
    source_.SetDatabaseType(dbCustomOLEDB);
    source_.SetConnectionType(TconnectionType::cnADO);
    source_.ConnectionOptions().DatabaseName = OdbcString(GetParam(), db_name_);
    reader_.SetQLNConnection(&source_);
    reader_.SetDBStructure(&holder_);
    reader_.OnErrorMessage = [this](TObject*, const std::string& t) { read_errors_.push_back(t); };
    return reader_.ExtractDatabase();
  }
  TObjs& Model() { return *holder_.Metadata(); }
  const TFldData& Field(const std::string& table, const std::string& column) {
    auto* t = dynamic_cast<TTblData*>(Model().GetTable(table));
    if (t == nullptr || t->FindFld(column) == nullptr) throw std::runtime_error("no " + table + "." + column);
    return *t->FindFld(column);
  }

  std::unique_ptr<TQLNConnection> conn_;
  TQLNConnection source_;
  TDBStructure holder_;
  TOLEDBExtract reader_;
  std::vector<std::string> read_errors_;
};

TEST_P(OLEDBExtractLiveTest, KeysIndexesTypesAndViews) {
  Run({"create table orders (id integer not null primary key, code varchar(50), amount numeric(10,2),"
       " qty smallint, placed date, changed timestamp)",
       "create unique index ux_code on orders (code)", "create index ix_placed on orders (placed)",
       "create view v_orders as select id, code from orders"});
  ASSERT_TRUE(Read()) << ::testing::PrintToString(read_errors_);
  // The exact match also shows that the view v_orders is not taken for a table.
  EXPECT_THAT(Names(Model().Tbl), ElementsAre("orders"));

  ASSERT_EQ(Model().Ctr.Count(), 1);
  // The key's name is not checked, because the servers choose different ones: PostgreSQL
  // orders_pkey, MariaDB PRIMARY.
  const auto* key = dynamic_cast<const TCtrData*>(*Model().Ctr.begin());
  EXPECT_EQ(key->ctType(), TConstraintType::ctPKey);
  EXPECT_EQ(key->TblName(), "orders");
  EXPECT_EQ(key->Flds.Names(), std::vector<std::string>{"id"});
  // Two, not three: the index that backs the primary key is not listed beside it.
  ASSERT_EQ(Model().Idx.Count(), 2);
  // Indexes are looked up by table and index name joined with a dot.
  const auto* unique = dynamic_cast<const TIdxData*>(Model().GetIndex("orders.ux_code"));
  const auto* plain = dynamic_cast<const TIdxData*>(Model().GetIndex("orders.ix_placed"));
  ASSERT_NE(unique, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(unique->Unique);
  EXPECT_FALSE(plain->Unique);
  EXPECT_EQ(plain->Flds.Names(), std::vector<std::string>{"placed"});

  EXPECT_EQ(Field("orders", "id").FieldType, iftInteger);
  EXPECT_FALSE(Field("orders", "id").Nullable);
  EXPECT_EQ(Field("orders", "qty").FieldType, iftSmallInt);
  // MariaDB treats numeric as another word for decimal and reports it so; PostgreSQL reports
  // numeric.
  EXPECT_EQ(Field("orders", "amount").FieldType, GetParam() == dbPostgreSQL ? iftNumeric : iftDecimal);
  EXPECT_EQ(Field("orders", "amount").Precision, 10);
  EXPECT_EQ(Field("orders", "amount").Scale, 2);
  EXPECT_EQ(Field("orders", "code").CharLength, 50);
  EXPECT_TRUE(Field("orders", "code").Nullable);
  EXPECT_EQ(Field("orders", "placed").FieldType, iftDate);
  EXPECT_EQ(Field("orders", "changed").FieldType, iftTimeStamp);

  ASSERT_THAT(Names(Model().Viw), ElementsAre("v_orders"));
  // Each server stores the view in its own wording, so only lower-cased fragments are compared.
  const std::string body = AsciiLower(Model().GetView("v_orders")->Body);
  EXPECT_THAT(body, HasSubstr("select"));
  EXPECT_THAT(body, HasSubstr("orders"));
}

TEST_P(OLEDBExtractLiveTest, OnlyTheConnectedDatabasesTablesAreRead) {
  const std::string other = db_name_ + "_other";
  // PostgreSQL needs a session in some existing database to create another, hence "postgres";
  // MariaDB can do it with none selected.
  auto admin = Make(GetParam(), GetParam() == dbPostgreSQL ? "postgres" : "");
  admin->SetConnected(true);
  // Clears what an interrupted run may have left, or the create would fail.
  Exec(*admin, "drop database if exists " + other);
  Exec(*admin, "create database " + other);
  {
    // The block closes this connection before the read and the drop below.
    auto other_conn = Make(GetParam(), other);
    other_conn->SetConnected(true);
    Exec(*other_conn, "create table elsewhere (id integer)");
  }
  Run({"create table here (id integer)"});
  // The result is kept and checked only after the drop, so a failed read does not leave the second
  // database behind.
  const bool read = Read();
  // In PostgreSQL, force ends sessions still open in that database; MariaDB has no such clause.
  Exec(*admin, "drop database if exists " + other + (GetParam() == dbPostgreSQL ? " with (force)" : ""));
  ASSERT_TRUE(read) << ::testing::PrintToString(read_errors_);
  EXPECT_THAT(Names(Model().Tbl), ElementsAre("here"));
}

INSTANTIATE_TEST_SUITE_P(Live, OLEDBExtractLiveTest, ::testing::Values(dbPostgreSQL, dbMySQL), ServerName);

}  // namespace
}  // namespace qln::test

// The column alteration of PostgreSQL and MariaDB against live servers: the
// comparison writes its statements into the dialect's executor, the executor
// runs them on the test's database, and the catalogue is read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/exec/dialect_sql_exec.h"
#include "access/live_env.h"
#include "access/live_server.h"
#include "core/engine/scripted_extract.h"
#include "core/model/column_setups.h"
#include "core/model/field.h"
#include "core/model/key_builder.h"
#include "core/model/table.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using enum TDBFieldType;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The connection and the executor are members so that they outlive CompareAndRun: the executor is
// handed a raw pointer to the connection, and each test reads the catalogue back through the same
// connection after the script has run. Members are destroyed in reverse order, so exec_ goes
// before the connection it points to.
class AlterColumnLiveTest : public TLiveServerTest {
 protected:
  // Connects to the test's database; false (the test stops) when that fails.
  void Connect(TDatabaseType db) {
    // The database must exist before SetConnected opens it under db_name_.
    CreateDatabase(db);
    conn_ = Make(db, db_name_);
    conn_->SetConnected(true);
    ASSERT_TRUE(conn_->Connected()) << (errors_.empty() ? "" : errors_.back());
  }

  // The comparison of rig, written into the dialect's executor on the test's
  // database and run there.
  std::vector<std::string> CompareAndRun(TEngineRig& rig, TDatabaseType db) {
    exec_ = CreateDialectSQLExec(db);
    exec_->SetQLNConnection(conn_.get());
    exec_->OnErrorMessage = [this](TObject*, const std::string& t) { exec_errors_.push_back(t); };
    // Must come before the comparison, which writes its statements into this executor.
    rig.Engine.SetSQLExec(exec_.get());
    rig.Engine.ExtractAndCompareDatabases();
    // Copied before the run, so the returned list is what the comparison wrote, whether or not the
    // script then succeeds.
    std::vector<std::string> statements = TEngineRig::StatementsOf(*exec_);
    // An EXPECT, since a function that returns a value cannot use ASSERT; after a failure the
    // caller still gets the statements to match. The first error is shown because later ones may
    // follow from it.
    EXPECT_TRUE(exec_->ExecuteScript()) << (exec_errors_.empty() ? "" : exec_errors_.front());
    return statements;
  }

  std::string Value(const std::string& sql) { return Scalar(*conn_, sql); }

  std::unique_ptr<TQLNConnection> conn_;
  std::unique_ptr<TSQLExec> exec_;
  std::vector<std::string> exec_errors_;
};

TEST_F(AlterColumnLiveTest, PostgreSQLChangesTypeDefaultAndNullabilityAndKeepsTheRow) {
  QLN_NEED_SERVER("QLN_TEST_PG");
  Connect(dbPostgreSQL);
  // The quotes keep the capital of Orders, which PostgreSQL would otherwise fold to lower case;
  // that is why the expected statements quote the table but not c.
  Exec(*conn_, "create table \"Orders\" (id integer primary key, c varchar(10) not null default 'x')");
  // Column c is left out, so it takes the default 'x'. That value must still be there after the
  // default is dropped, which gives "1/x" at the end.
  Exec(*conn_, "insert into \"Orders\" (id) values (1)");

  TEngineRig rig(dbPostgreSQL);
  // Builds the filler for both sides from one description, so master and target can differ in the
  // setup of c alone. The key carries the name PostgreSQL gives an unnamed primary key, table name
  // plus _pkey, as the live table has it.
  auto fill = [](TSetup c_setup) {
    return [c_setup](TObjs& m) {
      TTblData& t = AddTable(m, "Orders");
      t.SetSchema("public");
      AddColumn(t, "id").Nullable = false;
      c_setup(AddColumn(t, "c"));
      AddConstraint(m, TConstraintType::ctPKey, "Orders_pkey", "Orders", {"id"}).SetSchema("public");
    };
  };
  rig.Master.Fill = fill(Varchar(20));
  // The target repeats the live column: varchar(10), not null, default 'x'. The master's is
  // varchar(20), nullable and without default, so three properties differ and three statements are
  // expected, in the order type, default, nullability.
  rig.Target.Fill = fill(With(Varchar(10), With(NotNull(), Default("'x'"))));

  EXPECT_THAT(CompareAndRun(rig, dbPostgreSQL),
              ElementsAre("ALTER TABLE public.\"Orders\" ALTER COLUMN c TYPE varchar(20)",
                          "ALTER TABLE public.\"Orders\" ALTER COLUMN c DROP DEFAULT",
                          "ALTER TABLE public.\"Orders\" ALTER COLUMN c DROP NOT NULL"));
  // The common tail of the three catalogue queries below; the name is compared as a string, so its
  // case must match.
  const std::string column =
      " from information_schema.columns where table_schema = 'public' and table_name = 'Orders' and "
      "column_name = 'c'";
  EXPECT_EQ(Value("select character_maximum_length" + column), "20");
  // A dropped default is NULL in the catalogue; coalesce turns it into a text that can be
  // compared.
  EXPECT_EQ(Value("select coalesce(column_default, '<none>')" + column), "<none>");
  EXPECT_EQ(Value("select is_nullable" + column), "YES");
  EXPECT_EQ(Value("select id || '/' || c from \"Orders\""), "1/x");
}

TEST_F(AlterColumnLiveTest, MariaDBPutsTheMastersOrderAndKeepsTheComment) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  Connect(dbMySQL);
  // The columns stand as a, c, b, while the master wants a, b, c, and b is also to be widened. The
  // table name is a reserved word, so it needs backticks throughout.
  Exec(*conn_, "create table `order` (a integer, c integer, b varchar(10) comment 'bb')");
  Exec(*conn_, "insert into `order` (a, c, b) values (1, 3, 'two')");

  TEngineRig rig(dbMySQL);
  // Repeats the live table, with its column order and the comment on b, so the differences found
  // are those the server really has.
  rig.Target.Fill = [](TObjs& m) {
    TTblData& t = AddTable(m, "order");
    AddColumn(t, "a");
    AddColumn(t, "c");
    With(Varchar(10), [](TFldData& f) { f.Description = "bb"; })(AddColumn(t, "b"));
  };
  rig.Master.Fill = [](TObjs& m) {
    TTblData& t = AddTable(m, "order");
    AddColumn(t, "a");
    With(Varchar(20), [](TFldData& f) { f.Description = "bb"; })(AddColumn(t, "b"));
    AddColumn(t, "c");
  };

  // The first statement widens b and moves it behind a, which already gives a, b, c; the second
  // puts c behind b; the third sets the definition of b again without a position. MODIFY COLUMN
  // replaces the whole definition, so a statement for b without COMMENT 'bb' would drop the
  // comment.
  EXPECT_THAT(CompareAndRun(rig, dbMySQL),
              ElementsAre("ALTER TABLE `order` MODIFY COLUMN `b` VARCHAR(20) COMMENT 'bb' AFTER `a`",
                          "ALTER TABLE `order` MODIFY COLUMN `c` INTEGER AFTER `b`",
                          "ALTER TABLE `order` MODIFY COLUMN `b` VARCHAR(20) COMMENT 'bb'"));
  // One warning, for b, whose type changes; c is just moved and gives none.
  EXPECT_THAT(rig.Engine.WrnScript().Texts(), ElementsAre("Modify column: order(b)/"));
  const std::string columns =
      " from information_schema.columns where table_schema = database() and table_name = 'order'";
  EXPECT_EQ(Value("select group_concat(column_name order by ordinal_position separator ',')" + columns),
            "a,b,c");
  EXPECT_EQ(Value("select concat(data_type, '(', character_maximum_length, ') ', column_comment)" + columns +
                  " and column_name = 'b'"),
            "varchar(20) bb");
  // The row was inserted in the order a, c, b, so b holds 'two' and c holds 3; the values must
  // have moved along with their columns.
  EXPECT_EQ(Value("select concat(a, '/', b, '/', c) from `order`"), "1/two/3");
  EXPECT_THAT(exec_errors_, IsEmpty());
}

}  // namespace
}  // namespace qln::test

// A master of InterBase/Firebird converted for live PostgreSQL 15 and MariaDB
// databases: the comparison with an empty target writes the target's DDL, the
// executor runs it there, and the catalogue is read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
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
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Unlike the connection, the rig and the executor live inside CompareAndRun; the tests need
// nothing but the connection to read the catalogue afterwards.
class ConvertMasterServerLiveTest : public TLiveServerTest {
 protected:
  // The Firebird master compared with the empty database of the test, and the
  // update script run there; the statements written.
  std::vector<std::string> CompareAndRun(TDatabaseType db, const std::function<void(TObjs&)>& master) {
    CreateDatabase(db);
    conn_ = Make(db, db_name_);
    conn_->SetConnected(true);
    EXPECT_TRUE(conn_->Connected()) << (errors_.empty() ? "" : errors_.back());
    // The rig starts with the server's dialect for both sides, then the master alone is switched
    // to InterBase, which is what makes the comparison a conversion. Target.Fill stays unset,
    // matching the newly created database, so the master's objects are to be created.
    TEngineRig rig(db);
    rig.Master.SetDialect(dbInterBase);
    rig.Master.Fill = master;
    std::unique_ptr<TSQLExec> exec = CreateDialectSQLExec(db);
    exec->SetQLNConnection(conn_.get());
    std::vector<std::string> exec_errors;
    exec->OnErrorMessage = [&exec_errors](TObject*, const std::string& t) { exec_errors.push_back(t); };
    rig.Engine.SetSQLExec(exec.get());
    rig.Engine.ExtractAndCompareDatabases();
    // Errors of the comparison are kept apart from those of the run: a conversion that reports a
    // problem fails here even if the script it wrote goes through.
    EXPECT_THAT(rig.Errors, IsEmpty());
    EXPECT_TRUE(exec->ExecuteScript()) << (exec_errors.empty() ? "" : exec_errors.front());
    return TEngineRig::StatementsOf(*exec);
  }

  std::string Value(const std::string& sql) { return Scalar(*conn_, sql); }

  std::unique_ptr<TQLNConnection> conn_;
};

// The master's upper-case names are expected in lower case, the form PostgreSQL gives unquoted
// names, and the catalogue queries therefore ask for 'orders' and 'created'.
TEST_F(ConvertMasterServerLiveTest, PostgreSQLGetsTheTableInPublicWithItsOwnTypes) {
  QLN_NEED_SERVER("QLN_TEST_PG");
  const auto statements = CompareAndRun(dbPostgreSQL, [](TObjs& m) {
    TTblData& t = AddTable(m, "ORDERS");
    AddColumn(t, "ID").Nullable = false;
    // The blob of subtype 1, InterBase's text blob, is to be read back as text, not as bytea.
    Blob(1)(AddColumn(t, "NOTE"));
    // 'NOW' has to become CURRENT_TIMESTAMP. Kept as a timestamp literal in a PostgreSQL default,
    // it would be evaluated once, when the table is created, and give later rows that same moment.
    With(Type(iftTimeStamp), Default("'NOW'"))(AddColumn(t, "CREATED"));
  });
  // Just the head of the statement is matched; the columns are judged by what the server made of
  // them.
  EXPECT_THAT(statements, Contains(HasSubstr("CREATE TABLE public.orders")));
  const std::string columns =
      " from information_schema.columns where table_schema = 'public' and table_name = 'orders'";
  EXPECT_EQ(Value("select string_agg(column_name || ' ' || data_type || ' ' || is_nullable, ', ' "
                  "order by ordinal_position)" +
                  columns),
            "id integer NO, note text YES, created timestamp without time zone YES");
  EXPECT_EQ(Value("select column_default" + columns + " and column_name = 'created'"), "CURRENT_TIMESTAMP");
}

TEST_F(ConvertMasterServerLiveTest, MariaDBGetsNamesFreeOfKeywordsAndItsOwnDefaults) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  // The returned statements are dropped on purpose: this test judges the result by the catalogue
  // alone.
  CompareAndRun(dbMySQL, [](TObjs& m) {
    // The table name DATE comes out as date_ and the column "first name" as first_name, so the
    // queries below look for the converted names.
    TTblData& t = AddTable(m, "DATE");
    AddColumn(t, "ID").Nullable = false;
    Varchar(10)(AddColumn(t, "first name"));
    // The two timestamp columns come out differently: CREATED as timestamp, not null, with
    // current_timestamp(), and CHANGED as a nullable datetime whose default is NULL.
    With(Type(iftTimeStamp), Default("'NOW'"))(AddColumn(t, "CREATED"));
    With(Type(iftTimeStamp), Default("CURRENT_TIMESTAMP"))(AddColumn(t, "CHANGED"));
    // The server reports a default in the form of its column: 3 in decimal(10,2) is read back as
    // 3.00, and 2.0 in a double as 2.
    With(Numeric(10, 2, iftBigInt), Default("3"))(AddColumn(t, "PRICE"));
    With(Type(iftDoublePrecision), Default("2.0"))(AddColumn(t, "RATE"));
    With(Type(iftInteger), Default("NULL"))(AddColumn(t, "N"));
    AddConstraint(m, TConstraintType::ctPKey, "PK_DATE", "DATE", {"ID"});
  });
  const std::string columns =
      " from information_schema.columns where table_schema = database() and table_name = 'date_'";
  // MariaDB reports the text NULL as the default of a nullable column without one, but a real NULL
  // for a NOT NULL column without one. So ID shows the '-' of coalesce, while first_name and N
  // show NULL.
  EXPECT_EQ(Value("select group_concat(concat(column_name, ' ', column_type, ' ', is_nullable, ' ', "
                  "coalesce(column_default, '-')) order by ordinal_position separator ', ')" +
                  columns),
            "ID int(11) NO -, first_name varchar(10) YES NULL, CREATED timestamp NO current_timestamp(), "
            "CHANGED datetime YES NULL, PRICE decimal(10,2) YES 3.00, RATE double YES 2, N int(11) YES NULL");
  // MariaDB names a primary key PRIMARY whatever name the constraint was given, so PK_DATE cannot
  // be looked up; the query checks that the key lies on ID.
  EXPECT_EQ(Value("select group_concat(column_name) from information_schema.key_column_usage where "
                  "table_schema = database() and table_name = 'date_' and constraint_name = 'PRIMARY'"),
            "ID");
}

}  // namespace
}  // namespace qln::test

// Cases of the table-data comparer on live databases (Firebird unless the test
// names another server): one side empty or missing, keys of other names, an
// operation not allowed, server collations and selects that do not give the
// merge its order, types that cannot be compared, and the BLOB side file and
// the script's encoding failing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "access/datacmp/data_compare_live.h"
#include "core/script/plain_sql_exec.h"
#include "core/script/statement.h"
#include "rtl/encoding.h"

namespace qln {
namespace {

using enum TDatabaseType;
using test::ServerName;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class FirebirdCaseTest : public test::TDataCompareLiveTest {
 protected:
  void SetUp() override {
    TDataCompareLiveTest::SetUp();
    Open(dbInterBase);
    cmp_->SetSQLExec(&list_);
  }
  void TearDown() override {
    cmp_->SetSQLExec(nullptr);
    TDataCompareLiveTest::TearDown();
  }

  // Tables M and T of ID, NAME and a BLOB, with rows (id, name) and a BLOB
  // of the name's bytes where `blobs` says.
  void Table(const std::string& name, const std::vector<std::pair<int, std::string>>& rows,
             bool blobs = false, const std::string& id_type = "integer") {
    Run("create table " + name + " (ID " + id_type + ", NAME varchar(20), DATA blob sub_type binary)");
    for (const auto& [id, text] : rows)
      Insert(name, {{"ID", TQLNValue::Integer(id)},
                    {"NAME", TQLNValue::String(text)},
                    {"DATA", blobs ? TQLNValue::Bytes(text) : TQLNValue::Null()}});
  }

  void Keys(const std::string& master, const std::string& target) {
    cmp_->TableOptionsMaster().KeyFields = {master};
    cmp_->TableOptionsTarget().KeyFields = {target};
  }

  std::vector<std::string> Statements() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_.StatementsCount(); ++i) out.push_back(JoinLines(list_.GetStatement(i)->Text));
    return out;
  }

  std::string ScriptText() const {
    std::string text;
    if (auto bytes = ReadFileBytes(ScriptFile())) text = *bytes;
    return text;
  }

  TPlainSQLExec list_;
};

TEST_F(FirebirdCaseTest, EmptyMasterGivesDeletesOnly) {
  Table("M", {});
  Table("T", {{1, "a"}, {2, "b"}});
  cmp_->SetTableNameMaster("M");
  cmp_->SetTableNameTarget("T");
  Keys("ID", "ID");
  EXPECT_EQ(Compare(), "Equal: 0, Inserted: 0, Updated: 0, Deleted: 2, All: 2.");
  EXPECT_THAT(Statements(), ElementsAre("SET NAMES UTF8", "SET SQL DIALECT 3", HasSubstr("CONNECT '"),
                                        "SET BLOBFILE 'data.LOB'", "DELETE FROM T WHERE ID = 1",
                                        "DELETE FROM T WHERE ID = 2"));
}

TEST_F(FirebirdCaseTest, WithoutATargetSideEveryRowIsInsertedUnderTheMastersName) {
  Table("M", {{1, "a"}, {1, "a"}, {2, "b"}});
  cmp_->SetQLNConnectionTarget(nullptr);
  cmp_->SetTableNameMaster("M");
  cmp_->SetTableNameTarget("");
  EXPECT_EQ(Compare(), "Equal: 0, Inserted: 3, Updated: 0, Deleted: 0, All: 3.");
  EXPECT_TRUE(cmp_errors_.empty()) << Errors();
  std::vector<std::string> inserts;
  for (const std::string& s : Statements())
    if (StartsWithText(s, "INSERT")) inserts.push_back(s);
  EXPECT_THAT(inserts, ElementsAre("INSERT INTO M (ID, NAME, DATA)\r\nVALUES(1, 'a', Null)",
                                   "INSERT INTO M (ID, NAME, DATA)\r\nVALUES(1, 'a', Null)",
                                   "INSERT INTO M (ID, NAME, DATA)\r\nVALUES(2, 'b', Null)"));
}

// The master's key ID against the target's CODE: the WHERE takes the target
// row's CODE, also when the statements run at once.
TEST_F(FirebirdCaseTest, KeysOfOtherNamesPairTheirRows) {
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "immediate" : "script");
    Run("recreate table M (ID integer, NAME varchar(20))");
    Run("recreate table T (CODE integer, NAME varchar(20))");
    for (const auto& [id, name] :
         std::vector<std::pair<int, std::string>>{{1, "one"}, {2, "two"}, {4, "four"}})
      Insert("M", {{"ID", TQLNValue::Integer(id)}, {"NAME", TQLNValue::String(name)}});
    for (const auto& [id, name] :
         std::vector<std::pair<int, std::string>>{{1, "one"}, {2, "TWO"}, {3, "three"}})
      Insert("T", {{"CODE", TQLNValue::Integer(id)}, {"NAME", TQLNValue::String(name)}});
    cmp_->SetTableNameMaster("M");
    cmp_->SetTableNameTarget("T");
    cmp_->TableOptionsMaster().DataFields = {"ID", "NAME"};
    cmp_->TableOptionsTarget().DataFields = {"CODE", "NAME"};
    Keys("ID", "CODE");
    cmp_->SetUpdateImmediately(immediate);
    std::vector<std::pair<int, int>> progress;
    cmp_->OnProgressUpdateTarget = [&progress](TObject*, int value, int max) {
      progress.emplace_back(value, max);
    };
    EXPECT_EQ(Compare(), "Equal: 1, Inserted: 1, Updated: 1, Deleted: 1, All: 4.");
    EXPECT_TRUE(cmp_errors_.empty()) << Errors();
    EXPECT_EQ(progress.back(), std::make_pair(3, 3));  // rows counted first, then read
    if (!immediate) {
      EXPECT_THAT(Statements(), ::testing::IsSupersetOf({"INSERT INTO T (CODE, NAME)\r\nVALUES(4, 'four')",
                                                         "UPDATE T SET \r\nNAME='two'\r\nWHERE CODE = 2",
                                                         "DELETE FROM T WHERE CODE = 3"}));
    } else {
      EXPECT_TRUE(Statements().empty());
      cmp_->SetUpdateImmediately(false);
      EXPECT_EQ(Compare(), "Equal: 3, Inserted: 0, Updated: 0, Deleted: 0, All: 3.");
    }
    cmp_->OnProgressUpdateTarget = nullptr;
  }
}

// An immediate UPDATE or DELETE by its key must change exactly one row: one
// that changes several or none is undone and reported. The statements are
// rewritten here, before they run, to match several rows and none.
TEST_F(FirebirdCaseTest, AnImmediateStatementChangingOtherThanOneRowIsUndone) {
  Table("M", {{1, "new"}, {2, "b"}});
  Table("T", {{1, "old"}, {2, "b"}, {3, "c"}});
  cmp_->SetTableNameMaster("M");
  cmp_->SetTableNameTarget("T");
  Keys("ID", "ID");
  cmp_->SetUpdateImmediately(true);
  cmp_->BeforeOpen = [](TQLNQuery& q) {
    q.SetSQLText(StartsWithText(q.SQLText(), "UPDATE") ? "update T set NAME = 'x' where ID > 0"
                                                       : "delete from T where ID = -1");
  };
  EXPECT_EQ(Compare(), "Equal: 1, Inserted: 0, Updated: 0, Deleted: 0, All: 1.");
  ASSERT_EQ(cmp_errors_.size(), 2u) << Errors();
  EXPECT_THAT(
      cmp_errors_[0],
      HasSubstr("The statement on table T, key ID = 1 changed 3 rows instead of one; it was undone."));
  EXPECT_THAT(cmp_errors_[1], HasSubstr("key ID = 3 changed 0 rows instead of one"));
  EXPECT_EQ(fb_->Rows("select NAME from T order by ID"), (std::vector<std::string>{"old", "b", "c"}));
}

TEST_F(FirebirdCaseTest, AnUpdateNotAllowedStillAdvances) {
  Table("M", {{1, "new"}, {2, "b"}, {4, "d"}});
  Table("T", {{1, "old"}, {3, "c"}, {4, "d"}});
  cmp_->SetTableNameMaster("M");
  cmp_->SetTableNameTarget("T");
  Keys("ID", "ID");
  cmp_->AllowedOperations = {TDataCompareOperation::dcopInsert, TDataCompareOperation::dcopDelete};
  EXPECT_EQ(Compare(), "Equal: 1, Inserted: 1, Updated: 0, Deleted: 1, All: 3.");
  const std::vector<std::string> statements = Statements();
  EXPECT_THAT(statements, ::testing::Not(::testing::Contains(HasSubstr("UPDATE"))));
  EXPECT_THAT(statements, ::testing::Contains("DELETE FROM T WHERE ID = 3"));
}

// A select that does not give the merge its ascending order, and a target
// holding a key twice (whose DELETE would remove both copies), stop the run:
// one error naming side, table and key, and every statement withdrawn.
TEST_F(FirebirdCaseTest, KeysOutOfOrderStopTheRunAndWithdrawItsStatements) {
  Table("M", {{1, "a"}, {2, "b"}, {3, "c"}});
  Table("T", {{2, "x"}});
  cmp_->SetTableNameMaster("M");
  cmp_->SetTableNameTarget("T");
  Keys("ID", "ID");
  cmp_->OnGetSelectSQL = [](TObject*, std::string& master, std::string& target) {
    master = "select ID, NAME, DATA from M order by ID desc";
    target = "select ID, NAME, DATA from T order by ID";
  };
  Compare();
  ASSERT_EQ(cmp_errors_.size(), 1u) << Errors();
  EXPECT_EQ(cmp_errors_[0],
            "Error: The rows of the master table M come out of key order: ID = 2 after ID = 3. The "
            "comparison stopped "
            "and its statements were withdrawn: its select must give each key once, in ascending order.");
  EXPECT_TRUE(Statements().empty());
  EXPECT_EQ(ScriptText(), "");
  EXPECT_EQ(cmp_->RecInserted() + cmp_->RecUpdated() + cmp_->RecDeleted(), 0);

  cmp_->OnGetSelectSQL = nullptr;
  Run("insert into T values (2, 'x', null)");
  Run("insert into T values (0, 'z', null)");
  Compare();
  ASSERT_EQ(cmp_errors_.size(), 1u) << Errors();
  EXPECT_THAT(cmp_errors_[0], HasSubstr("The rows of the target table T repeat the key ID = 2."));
  EXPECT_TRUE(Statements().empty());  // the DELETE of ID 0 written before went too
  EXPECT_EQ(ScriptText(), "");
}

TEST_F(FirebirdCaseTest, KeyTypesCompareWithinTheirFamily) {
  Table("M", {{1, "a"}, {2, "b"}});
  Table("T", {{1, "a"}, {3, "c"}}, false, "bigint");
  Table("S", {{1, "a"}}, false, "varchar(10)");
  cmp_->SetTableNameMaster("M");
  cmp_->SetTableNameTarget("T");
  Keys("ID", "ID");
  EXPECT_EQ(Compare(), "Equal: 1, Inserted: 1, Updated: 0, Deleted: 1, All: 3.");
  EXPECT_TRUE(cmp_errors_.empty()) << Errors();
  cmp_->SetTableNameTarget("S");
  EXPECT_EQ(Compare(), "<none>");
  ASSERT_EQ(cmp_errors_.size(), 1u) << Errors();
  EXPECT_EQ(
      cmp_errors_[0],
      "Error: Fields of different types cannot be compared: master M.ID (integer), target S.ID (text).");
  EXPECT_TRUE(Statements().empty());
}

TEST_F(FirebirdCaseTest, BlobsGoToTheSideFile) {
  Table("M", {{1, ""}, {2, "bytes"}}, true);
  Table("T", {});
  cmp_->SetTableNameMaster("M");
  cmp_->SetTableNameTarget("T");
  Keys("ID", "ID");
  EXPECT_EQ(Compare(), "Equal: 0, Inserted: 2, Updated: 0, Deleted: 0, All: 2.");
  EXPECT_THAT(
      Statements(),
      ::testing::IsSupersetOf({"SET BLOBFILE 'data.LOB'",
                               "INSERT INTO T (ID, NAME, DATA)\r\nVALUES(1, '', :h00000000_00000000)",
                               "INSERT INTO T (ID, NAME, DATA)\r\nVALUES(2, 'bytes', :h00000000_00000005)"}));
  EXPECT_EQ(*ReadFileBytes(BlobFile()), "bytes");

  // A side file that cannot be made: the rows whose BLOBs it should hold are
  // left out (one error), the others written; nothing says NULL for their BLOBs.
  Run("delete from M where ID = 1");
  Insert("M", {{"ID", TQLNValue::Integer(3)}, {"NAME", TQLNValue::String("no blob")}});
  cmp_->BlobFileName = (folder_ / "missing" / "data.LOB").string();
  EXPECT_EQ(Compare(), "Equal: 0, Inserted: 1, Updated: 0, Deleted: 0, All: 1.");
  ASSERT_EQ(cmp_errors_.size(), 1u) << Errors();
  EXPECT_THAT(cmp_errors_[0], HasSubstr("Cannot create the BLOB file"));
  EXPECT_THAT(cmp_log_,
              ::testing::Contains("Rows left out because their BLOB values could not be saved: 1."));
  EXPECT_THAT(Statements().back(), HasSubstr("VALUES(3, 'no blob', Null)"));
}

TEST_F(FirebirdCaseTest, ACharacterTheScriptsEncodingCannotHoldIsAnError) {
  Table("M", {{1, "caf\xC3\xA9"}, {2, "\xE6\x97\xA5\xE6\x9C\xAC"}, {3, "c"}});
  Table("T", {});
  cmp_->SetTableNameMaster("M");
  cmp_->SetTableNameTarget("T");
  Keys("ID", "ID");
  cmp_->Encode = TqlnEncode::encANSI;  // Windows-1252: é, but no 日本
  Compare();
  ASSERT_EQ(cmp_errors_.size(), 1u) << Errors();
  EXPECT_EQ(cmp_errors_[0],
            "Error: The script's encoding cannot hold a character of table T, key ID = 2: the statement is "
            "left out.");
  const std::string script = ScriptText();
  EXPECT_THAT(script, HasSubstr("VALUES(1, 'caf\xE9'"));  // é in Windows-1252
  EXPECT_THAT(script, ::testing::Not(HasSubstr("VALUES(2,")));
  EXPECT_THAT(script, HasSubstr("VALUES(3, 'c'"));
  EXPECT_THAT(script, ::testing::Not(HasSubstr("?")));
}

// Tables named in another letter case than the catalogue's: PostgreSQL keeps
// unquoted names in lower case, MariaDB on Linux tells names by their case.
// Discovery finds the tables, and every statement of the run (count, select,
// INSERT, UPDATE, DELETE) names them as the catalogue does.
class NamesTest : public test::TDataCompareLiveTest, public ::testing::WithParamInterface<TDatabaseType> {};

TEST_P(NamesTest, NamesGivenInUpperCaseReachTheTables) {
  Open(GetParam());
  Run("create table m (id integer, name varchar(20))");
  Run("create table t (id integer, name varchar(20))");
  Run("insert into m values (1, 'a'), (2, 'new'), (4, 'd')");
  Run("insert into t values (1, 'a'), (2, 'old'), (3, 'c')");
  cmp_->SetTableNameMaster("M");
  cmp_->SetTableNameTarget("T");
  cmp_->TableOptionsMaster().KeyFields = {"ID"};
  cmp_->TableOptionsTarget().KeyFields = {"ID"};
  int counted = 0;
  cmp_->OnProgressUpdateTarget = [&counted](TObject*, int, int max) { counted = max; };
  std::unique_ptr<TSQLExec> list = Executor();
  cmp_->SetSQLExec(list.get());
  EXPECT_EQ(Compare(), "Equal: 1, Inserted: 1, Updated: 1, Deleted: 1, All: 4.");
  EXPECT_TRUE(cmp_errors_.empty()) << Errors();
  EXPECT_EQ(counted, 3);
  const std::string errors = RunScript(list.get());
  EXPECT_TRUE(errors.empty()) << errors;
  EXPECT_EQ(Compare(), "Equal: 3, Inserted: 0, Updated: 0, Deleted: 0, All: 3.");
  if (dialect_ != dbPostgreSQL) return;
  // Every list configured: nothing is discovered, and the name is folded as
  // the columns' names are.
  cmp_->TableOptionsMaster().DataFields = {"ID", "NAME"};
  cmp_->TableOptionsTarget().DataFields = {"ID", "NAME"};
  EXPECT_EQ(Compare(), "Equal: 3, Inserted: 0, Updated: 0, Deleted: 0, All: 3.");
  EXPECT_TRUE(cmp_errors_.empty()) << Errors();
}

INSTANTIATE_TEST_SUITE_P(Live, NamesTest, ::testing::Values(dbPostgreSQL, dbMySQL), ServerName);

// A PostgreSQL or MariaDB database read as an OLE DB source through its ODBC
// driver: the columns come from the driver's catalogue, as ADOX lists them,
// and the statements run on the source at once.
class OleDbSourceTest : public test::TDataCompareLiveTest,
                        public ::testing::WithParamInterface<TDatabaseType> {
 protected:
  std::unique_ptr<TQLNConnection> OdbcSource() const {
    auto c = std::make_unique<TQLNConnection>();
    c->Name = "ODBC";
    c->SetDatabaseType(dbCustomOLEDB);
    c->SetConnectionType(TconnectionType::cnADO);
    const std::string pg = testing_live::Env("QLN_TEST_PG");
    c->ConnectionOptions().DatabaseName =
        dialect_ == dbPostgreSQL
            ? "Driver={PostgreSQL Unicode};Server=" + testing_live::ConninfoValue(pg, "host") +
                  ";Port=" + testing_live::ConninfoValue(pg, "port") +
                  ";Uid=" + testing_live::ConninfoValue(pg, "user") + ";Database=" + db_name_ + ";"
            : "Driver={MariaDB Unicode};Server=" + testing_live::Env("QLN_TEST_MY_HOST") +
                  ";Port=" + testing_live::Env("QLN_TEST_MY_PORT") +
                  ";Uid=" + testing_live::Env("QLN_TEST_MY_USER") + ";Database=" + db_name_ + ";";
    return c;
  }
};

TEST_P(OleDbSourceTest, ColumnsComeFromTheDriversCatalogue) {
  Open(GetParam());
  Run("create table m_1 (id integer, name varchar(20))");
  Run("create table mx1 (other integer)");  // the catalogue's pattern m_1 finds it too
  Run("create table t (id integer, name varchar(20))");
  Run("insert into m_1 values (1, 'a'), (2, 'new'), (4, 'd')");
  Run("insert into t values (1, 'a'), (2, 'old'), (3, 'c')");
  std::unique_ptr<TQLNConnection> source = OdbcSource();
  cmp_->SetQLNConnectionMaster(source.get());
  cmp_->SetQLNConnectionTarget(source.get());
  cmp_->SetTableNameMaster("M_1");
  cmp_->SetTableNameTarget("T");
  cmp_->CustomKeyFields = {"ID"};
  cmp_->SetUpdateImmediately(true);
  EXPECT_EQ(Compare(), "Equal: 1, Inserted: 1, Updated: 1, Deleted: 1, All: 4.");
  EXPECT_TRUE(cmp_errors_.empty()) << Errors();
  EXPECT_THAT(cmp_log_, ::testing::Contains("m_1: id name"));
  cmp_->SetUpdateImmediately(false);
  EXPECT_EQ(Compare(), "Equal: 3, Inserted: 0, Updated: 0, Deleted: 0, All: 3.");
  cmp_->SetTableNameMaster("NONE");
  EXPECT_EQ(Compare(), "<none>");
  ASSERT_FALSE(cmp_errors_.empty());
  EXPECT_THAT(cmp_errors_[0], HasSubstr("Table: NONE not exists."));
}

INSTANTIATE_TEST_SUITE_P(Live, OleDbSourceTest, ::testing::Values(dbPostgreSQL, dbMySQL), ServerName);

// Equal tables keyed by text under a linguistic collation, whose order is not
// the code-point order the merge compares in.
class CollationTest : public test::TDataCompareLiveTest,
                      public ::testing::WithParamInterface<TDatabaseType> {};

TEST_P(CollationTest, LinguisticCollation) {
  Open(GetParam());
  const std::string column = dialect_ == dbPostgreSQL ? "k varchar(10) collate \"und-x-icu\", v integer"
                                                      : "k varchar(10), v integer";
  const std::string suffix = dialect_ == dbMySQL ? " default charset=utf8mb4 collate utf8mb4_general_ci" : "";
  for (const std::string& table : {std::string("m"), std::string("t")}) {
    Run("create table " + table + " (" + column + ")" + suffix);
    for (const char* key : {"a", "B", "\xC3\xA9", "z"})
      Insert(table, {{"K", TQLNValue::String(key)}, {"V", TQLNValue::Integer(1)}});
  }
  cmp_->SetTableNameMaster("m");
  cmp_->SetTableNameTarget("t");
  cmp_->TableOptionsMaster().KeyFields = {"k"};
  cmp_->TableOptionsTarget().KeyFields = {"k"};
  EXPECT_EQ(Compare(), "Equal: 4, Inserted: 0, Updated: 0, Deleted: 0, All: 4.");
  EXPECT_TRUE(cmp_errors_.empty()) << Errors();
}

INSTANTIATE_TEST_SUITE_P(Live, CollationTest, ::testing::Values(dbPostgreSQL, dbMySQL), ServerName);

}  // namespace
}  // namespace qln

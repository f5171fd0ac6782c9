// The table-data comparer live on Firebird 3 (embedded), PostgreSQL 15 and
// MariaDB, on one fixture in each dialect's types: rows equal, changed in one
// column, NULL to value, value to NULL, on the master only and on the target
// only, with text that needs escaping, BLOBs of 100 KB, empty and NULL, dates
// with fractions of a second, exact decimals and floats that 15 digits do not
// hold. The data script, run by the dialect's executor, makes the tables equal
// as the server's own client prints them; a second comparison finds nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "access/datacmp/data_compare_live.h"
#include "core/script/statement.h"

namespace qln {
namespace {

using enum TDatabaseType;
using ::testing::HasSubstr;

using TRow = std::vector<std::pair<std::string, TQLNValue>>;

const std::string kText = "it's \\ a\ttab \xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";  // é 日本 😀

std::string Blob(std::size_t size, int seed) {
  std::string b(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    b[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) % 256);
  return b;
}

// A row with every column filled; callers change what a case needs.
TRow FullRow(int id) {
  return {{"ID", TQLNValue::Integer(id)},
          {"TXT", TQLNValue::String(kText + " " + std::to_string(id))},
          {"MEMO", TQLNValue::String("memo " + std::to_string(id) + " \xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC")},
          {"BIN", TQLNValue::Bytes(Blob(100 * 1024, id))},
          {"D", TQLNValue::DateTime("2024-12-31")},
          {"TS", TQLNValue::DateTime("2024-12-31 23:59:00.1234")},
          {"NUM", TQLNValue::String("12345678901234.5678")},
          {"DBL", TQLNValue::Float(0.1 + 0.2)},
          {"FLT", TQLNValue::Float(0.1)},
          {"FLAG", TQLNValue::Boolean(true)}};
}

TRow With(TRow row, const std::string& column, TQLNValue value) {
  for (auto& [name, v] : row)
    if (name == column) v = std::move(value);
  return row;
}

class FixtureTest : public test::TDataCompareLiveTest, public ::testing::WithParamInterface<TDatabaseType> {
 protected:
  void SetUp() override {
    TDataCompareLiveTest::SetUp();
    Open(GetParam());
  }

  std::string Columns() const {
    switch (dialect_) {
      case dbInterBase:
        return "ID integer, TXT varchar(100) character set UTF8, MEMO blob sub_type text character set UTF8, "
               "BIN blob sub_type binary, D date, TS timestamp, NUM numeric(18,4), DBL double precision, FLT "
               "float, "
               "FLAG boolean";
      case dbPostgreSQL:
        return "id integer, txt varchar(100), memo text, bin bytea, d date, ts timestamp, num numeric(18,4), "
               "dbl double precision, flt real, flag boolean";
      default:
        return "id int, txt varchar(100), memo text, bin longblob, d date, ts datetime(4), num "
               "decimal(18,4), "
               "dbl double, flt float, flag boolean";
    }
  }

  void CreateTable(const std::string& name, const std::string& check = {}) {
    Run("create table " + Name(name) + " (" + Columns() + (check.empty() ? "" : ", check (" + check + ")") +
        ")" + (dialect_ == dbMySQL ? " default charset=utf8mb4" : ""));
  }

  // Master M and target T: 1, 2 and 8 equal; 3 changed in TXT; 4 NULL to a
  // value in NUM; 5 a value to NULL in D; 6 on the master only; 7 on the target only.
  void FillPair(const std::string& master, const std::string& target) {
    const TRow nulls = {{"ID", TQLNValue::Integer(2)},
                        {"BIN", TQLNValue::Bytes("")}};  // an empty BLOB, the rest NULL
    const TRow small = With(With(FullRow(8), "DBL", TQLNValue::Float(1e-300)), "BIN", TQLNValue::Null());
    for (const std::string& table : {master, target}) {
      Insert(table, FullRow(1));
      Insert(table, nulls);
      Insert(table, small);
    }
    Insert(master, With(FullRow(3), "TXT", TQLNValue::String("new " + kText)));
    Insert(target, With(FullRow(3), "TXT", TQLNValue::String("old")));
    Insert(master, FullRow(4));
    Insert(target, With(FullRow(4), "NUM", TQLNValue::Null()));
    Insert(master, With(FullRow(5), "D", TQLNValue::Null()));
    Insert(target, FullRow(5));
    Insert(master, FullRow(6));
    Insert(target, FullRow(7));
  }

  std::string Dump(const std::string& table) {
    const std::string blob = dialect_ == dbInterBase
                                 ? "HASH(BIN), OCTET_LENGTH(BIN), cast(MEMO as varchar(200))"
                                 : "md5(bin), length(bin), memo";
    return NativeDump(table, Name("ID, TXT, ") + blob + Name(", D, TS, NUM, DBL, FLT, FLAG"), Name("ID"));
  }

  // A column as the dialect's statements name it (MySQL quotes every name).
  std::string Quoted(const std::string& upper) const {
    return dialect_ == dbMySQL ? "`" + Name(upper) + "`" : Name(upper);
  }

  void UseTables(const std::string& master, const std::string& target) {
    cmp_->SetTableNameMaster(Name(master));
    cmp_->SetTableNameTarget(Name(target));
  }
};

TEST_P(FixtureTest, ScriptMakesTablesEqual) {
  CreateTable("M");
  CreateTable("T");
  FillPair("M", "T");
  UseTables("M", "T");
  for (TCmpTableOptions* side : {&cmp_->TableOptionsMaster(), &cmp_->TableOptionsTarget()})
    side->KeyFields = {"ID"};
  std::unique_ptr<TSQLExec> list = Executor();
  cmp_->SetSQLExec(list.get());
  EXPECT_EQ(Compare(), "Equal: 3, Inserted: 1, Updated: 3, Deleted: 1, All: 8.");
  EXPECT_TRUE(cmp_errors_.empty()) << Errors();
  // Each UPDATE sets only its changed column.
  std::vector<std::string> updates;
  for (int i = 0; i < list->StatementsCount(); ++i)
    if (list->GetStatement(i)->Typ == TStatType::stUpdate) updates.push_back(list->GetStatement(i)->Text[1]);
  ASSERT_EQ(updates.size(), 3u);
  EXPECT_THAT(updates[0], ::testing::MatchesRegex(Quoted("TXT") + "=E?'new it.*"));
  EXPECT_EQ(updates[1], Quoted("NUM") + "=12345678901234.5678");
  EXPECT_EQ(updates[2], Quoted("D") + "=Null");
  EXPECT_TRUE(std::filesystem::exists(BlobFile()));

  const std::string errors = RunScript(list.get());
  EXPECT_TRUE(errors.empty()) << errors;
  const std::string master = Dump("M");
  EXPECT_THAT(master, HasSubstr("12345678901234.5678"));
  EXPECT_EQ(Dump("T"), master);
  EXPECT_EQ(Compare(), "Equal: 7, Inserted: 0, Updated: 0, Deleted: 0, All: 7.");
  EXPECT_TRUE(cmp_errors_.empty()) << Errors();
}

TEST_P(FixtureTest, EveryColumnAsKey) {
  CreateTable("M");
  CreateTable("T");
  FillPair("M", "T");
  UseTables("M", "T");
  std::unique_ptr<TSQLExec> list = Executor();
  cmp_->SetSQLExec(list.get());
  // No key fields: every column is one, NULLs, dates and floats included. The
  // rows both sides hold are equal, never a DELETE and an INSERT.
  EXPECT_EQ(Compare(), "Equal: 3, Inserted: 4, Updated: 0, Deleted: 4, All: 11.");
  EXPECT_TRUE(cmp_errors_.empty()) << Errors();
  const std::string errors = RunScript(list.get());
  EXPECT_TRUE(errors.empty()) << errors;
  EXPECT_EQ(Compare(), "Equal: 7, Inserted: 0, Updated: 0, Deleted: 0, All: 7.");
  EXPECT_EQ(Dump("T"), Dump("M"));
}

TEST_P(FixtureTest, ImmediateUpdate) {
  CreateTable("M");
  // The target refuses the master-only row 6.
  CreateTable("T", Name("ID") + " <> 6");
  FillPair("M", "T");
  UseTables("M", "T");
  for (TCmpTableOptions* side : {&cmp_->TableOptionsMaster(), &cmp_->TableOptionsTarget()})
    side->KeyFields = {"ID"};
  cmp_->SetUpdateImmediately(true);
  EXPECT_EQ(Compare(), "Equal: 3, Inserted: 0, Updated: 3, Deleted: 1, All: 7.");
  ASSERT_EQ(cmp_errors_.size(), 1u) << Errors();
  EXPECT_THAT(cmp_errors_[0], HasSubstr("INSERT INTO"));
  EXPECT_FALSE(std::filesystem::exists(ScriptFile()));
  EXPECT_FALSE(std::filesystem::exists(BlobFile()));
  // Every other row was applied and committed.
  cmp_->SetUpdateImmediately(false);
  EXPECT_EQ(Compare(), "Equal: 6, Inserted: 1, Updated: 0, Deleted: 0, All: 7.");
}

INSTANTIATE_TEST_SUITE_P(Live, FixtureTest, ::testing::Values(dbInterBase, dbPostgreSQL, dbMySQL),
                         test::ServerName);

}  // namespace
}  // namespace qln

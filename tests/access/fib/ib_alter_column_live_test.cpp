// The column alteration's statements run against a real Firebird 3 database
// (embedded): the statements written for Firebird 3 change the columns, and
// the system-table statements written for older servers name only catalogue
// columns and words the server knows, and find the column's row (Firebird 3
// then refuses the write itself, and only then). The key, check and index
// statements the comparison writes run there too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/connection/data_set.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "core/engine/scripted_extract.h"
#include "core/model/column_setups.h"
#include "core/model/field.h"
#include "core/model/key_builder.h"
#include "core/model/model_builder.h"
#include "core/model/table.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDBFieldType;
using enum TIBSQLServerVersionType;

// Each test makes its own database file: the embedded engine lets only one
// process open a file, and ctest runs tests in parallel processes.
class IBAlterColumnLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardBridges();
    db_ = std::make_unique<TLiveDatabase>(
        testing_live::FirebirdDir() + "/" +
        testing_live::UniqueName(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".fdb");
    ASSERT_TRUE(db_->Create()) << db_->LastError();
    Exec("CREATE DOMAIN D10 AS VARCHAR(10)");
    Exec("CREATE DOMAIN D20 AS VARCHAR(20)");
  }

  std::string TryExec(const std::string& sql) { return db_->TryExec(sql); }
  void Exec(const std::string& sql) {
    std::string error = TryExec(sql);
    ASSERT_TRUE(error.empty()) << sql << "\n" << error;
  }
  std::string Scalar(const std::string& sql) { return db_->Scalar(sql); }

  std::unique_ptr<TLiveDatabase> db_;
};

// A comparison of one table whose columns are set up per side; the domains
// D10 and D20 are in both models, as in the database.
struct TTableChange {
  std::string Table;
  std::vector<std::pair<std::string, std::pair<TSetup, TSetup>>> Columns;  // name, (master, target)
  TIBSQLServerVersionType Version = st_Firebird_30;
  bool Allowed = false;
  bool CharsetCompare = false;

  std::unique_ptr<TEngineRig> Run() const {
    auto rig = std::make_unique<TEngineRig>();
    rig->Engine.IBServerOptions().SQLServerVersion = Version;
    rig->Engine.IBServerOptions().IBCompareOptions().AllowDataTypeConversion = Allowed;
    rig->Engine.IBServerOptions().IBCompareOptions().FldCharsetCompare = CharsetCompare;
    auto fill = [this](bool master) {
      return [this, master](TObjs& m) {
        if (!master) {
          m.IBServerOptions().SQLServerVersion = Version;
          m.IBServerOptions().IBDatabaseOptions().ODSMajorVersion = 12;  // the database Firebird 3 made
        }
        for (const char* name : {"D10", "D20"}) {
          auto d = MakeDomain(&m, name, iftVarchar);
          d->fData->CharLength = d->fData->FieldLength = name[1] == '1' ? 10 : 20;
          m.AddObj(std::move(d));
        }
        TTblData& t = AddTable(m, Table, {"ID"});
        for (const auto& [name, setups] : Columns)
          (master ? setups.first : setups.second)(AddColumn(t, name));
      };
    };
    rig->Master.Fill = fill(true);
    rig->Target.Fill = fill(false);
    rig->Engine.ExtractAndCompareDatabases();
    return rig;
  }
};

TEST_F(IBAlterColumnLiveTest, Firebird3StatementsChangeTheColumnsAndKeepTheData) {
  Exec(
      "CREATE TABLE \"T'Q\" (ID INTEGER, \"C'X\" VARCHAR(10), N INTEGER, D INTEGER DEFAULT 1, "
      "E INTEGER DEFAULT 2, F VARCHAR(10), G INTEGER NOT NULL, A INTEGER [1:3])");
  Exec("INSERT INTO \"T'Q\" (ID, \"C'X\", N, D, E, F, G) VALUES (1, 'a''b', 2, 3, 4, 'f', 7)");
  auto array = [](TDBFieldType type) {
    return [type](TFldData& f) {
      f.FieldType = type;
      f.MutableArrayBounds() = {{1, 3}};
    };
  };

  TTableChange change{.Table = "T'Q",
                      .Columns = {
                          {"C'X", {With(Varchar(20), NotNull()), Varchar(10)}},
                          {"N", {Type(iftBigInt), Type(iftInteger)}},
                          {"D", {With(Type(iftInteger), Default("5")), With(Type(iftInteger), Default("1"))}},
                          {"E", {Type(iftInteger), With(Type(iftInteger), Default("2"))}},
                          {"F", {Domain("D20"), Varchar(10)}},
                          {"G", {Type(iftInteger), With(Type(iftInteger), NotNull())}},
                          // No type change of an array column runs: a comment only.
                          {"A", {array(iftBigInt), array(iftInteger)}},
                      }};
  auto rig = change.Run();
  const std::vector<std::string> statements = RunnableStatements(*rig);
  ASSERT_EQ(statements.size(), 7u);
  for (const std::string& sql : statements) Exec(sql);

  auto field = [this](const char* column, const char* what) {
    return Scalar(std::string("SELECT ") + what +
                  " FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                  "WHERE RF.RDB$RELATION_NAME = 'T''Q' AND RF.RDB$FIELD_NAME = '" +
                  ReplaceAll(column, "'", "''") + "'");
  };
  EXPECT_EQ(field("C'X", "F.RDB$CHARACTER_LENGTH"), "20");
  EXPECT_EQ(field("C'X", "RF.RDB$NULL_FLAG"), "1");
  EXPECT_EQ(field("N", "F.RDB$FIELD_TYPE"), "16");
  EXPECT_EQ(field("D", "RF.RDB$DEFAULT_SOURCE"), "DEFAULT 5");
  EXPECT_EQ(field("E", "RF.RDB$DEFAULT_SOURCE"), "<null>");
  EXPECT_EQ(field("F", "RF.RDB$FIELD_SOURCE"), "D20");
  EXPECT_EQ(field("G", "RF.RDB$NULL_FLAG"), "<null>");
  EXPECT_EQ(Scalar("SELECT \"C'X\" || '/' || N FROM \"T'Q\""), "a'b/2");
}

// The keys, checks and indexes the comparison adds run on Firebird 3, a
// foreign key that restricts (as other dialects write it) included.
TEST_F(IBAlterColumnLiveTest, Firebird3TakesTheConstraintAndIndexStatements) {
  Exec("CREATE TABLE ORDERS (ID INTEGER NOT NULL, CODE INTEGER, \"ORDER\" INTEGER)");
  Exec("CREATE TABLE ITEMS (ID INTEGER NOT NULL, ORDER_ID INTEGER)");
  Exec("CREATE INDEX IX_OLD ON ORDERS(CODE)");

  TEngineRig rig;
  rig.Engine.IBServerOptions().SQLServerVersion = st_Firebird_30;
  auto tables = [](TObjs& m) {
    m.IBServerOptions().SQLServerVersion = st_Firebird_30;
    m.IBServerOptions().IBDatabaseOptions().ODSMajorVersion = 12;
    AddTable(m, "ORDERS", {"ID", "CODE", "ORDER"});
    AddTable(m, "ITEMS", {"ID", "ORDER_ID"});
  };
  rig.Master.Fill = [tables](TObjs& m) {
    tables(m);
    AddConstraint(m, TConstraintType::ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
    AddConstraint(m, TConstraintType::ctPKey, "", "ITEMS", {"ID"});
    TCtrData& uq = AddConstraint(m, TConstraintType::ctUnique, "UQ_CODE", "ORDERS", {"CODE"});
    uq.UsingIndex = "IX_CODE";
    uq.UsingDescIndex = true;
    AddConstraint(m, TConstraintType::ctCheck, "CHK_ORDER", "ORDERS").Body = "(\"ORDER\" > 0)";
    TCtrData& fk = AddForeignKey(m, "FK_ITEMS", "ITEMS", {"ORDER_ID"}, "ORDERS", {"ID"});
    fk.OnUpdate = TUDAction::udaRestrict;
    fk.OnDelete = TUDAction::udaCascade;
    AddIndex(m, "IX_ITEMS", "ITEMS", {"ORDER_ID", "ID"}).Active = false;
  };
  rig.Target.Fill = [tables](TObjs& m) {
    tables(m);
    AddIndex(m, "IX_OLD", "ORDERS", {"CODE"});
  };
  rig.Engine.ExtractAndCompareDatabases();

  const std::vector<std::string> statements = RunnableStatements(rig);
  ASSERT_EQ(statements.size(), 8u);  // drop IX_OLD, four keys, a check, a new index made inactive
  for (const std::string& sql : statements) Exec(sql);
  EXPECT_EQ(
      Scalar("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME IN ('ORDERS', 'ITEMS') "
             "AND RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY', 'CHECK')"),
      "5");
  EXPECT_EQ(Scalar("SELECT RDB$DELETE_RULE FROM RDB$REF_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'FK_ITEMS'"),
            "CASCADE");
  EXPECT_EQ(Scalar("SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_ITEMS'"), "1");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_OLD'"), "0");
}

// Scripts for older servers cannot run on Firebird 3, but the server names
// what stops them: the write to the system table, never an unknown column or
// word of the statement itself.
TEST_F(IBAlterColumnLiveTest, SystemTableStatementsOfOlderServersNameRealCatalogueColumns) {
  auto numeric = [](TFldData& f) {
    f.FieldType = iftNumeric;
    f.Precision = 15;
    f.Scale = 2;
    f.NumericFieldType = iftBigInt;
  };
  auto array = [](int upper) {
    return [upper](TFldData& f) {
      f.FieldType = iftInteger;
      f.MutableArrayBounds() = {{1, upper}};
    };
  };
  auto blob = [](int sub_type, int seg) {
    return [=](TFldData& f) {
      f.FieldType = iftBlob;
      f.BlobSubType = sub_type;
      f.BlobSegSize = seg;
    };
  };
  auto charset = [](const char* cs, const char* collation) {
    return With(Varchar(10), [=](TFldData& f) {
      f.CharSet = cs;
      f.Collation = collation;
    });
  };
  const TTableChange changes[] = {
      {.Table = "A'1",
       .Columns = {{"C'1", {Type(iftBigInt), Type(iftInteger)}},
                   {"C2", {Type(iftDoublePrecision), Type(iftInteger)}},
                   {"C3", {Type(iftFloat), Type(iftInteger)}},
                   {"C4", {Type(iftSmallInt), Type(iftInteger)}},
                   {"C5", {Type(iftDate), Type(iftInteger)}},
                   {"C6", {Type(iftTime), Type(iftInteger)}},
                   {"C7", {With(Varchar(20), NotNull()), Type(iftInteger)}},
                   {"C8", {numeric, Type(iftInteger)}},
                   {"C9", {blob(1, 80), Type(iftInteger)}},
                   {"C10", {Domain("D10"), Type(iftInteger)}},
                   {"C11", {Type(iftInteger), Domain("D10")}},
                   {"C12",
                    {[](TFldData& f) {
                       f.FieldType = iftChar;
                       f.CharLength = f.FieldLength = 10;
                     },
                     Type(iftInteger)}},
                   {"C13",
                    {numeric,
                     [](TFldData& f) {
                       f.FieldType = iftNumeric;
                       f.Precision = 9;
                       f.Scale = 4;
                       f.NumericFieldType = iftInteger;
                     }}}},
       .Version = st_InterBase_5x,
       .Allowed = true},
      {.Table = "A'2",
       .Columns = {{"C'1", {Type(iftTimeStamp), Type(iftDoublePrecision)}},
                   {"C2", {Varchar(5), Varchar(10)}},
                   {"C3", {array(20), array(10)}},
                   {"C4", {blob(1, 100), blob(0, 80)}},
                   {"C5", {Domain("D20"), Domain("D10")}},
                   {"C6", {charset("UTF8", ""), charset("WIN1252", "")}},
                   {"C7", {charset("WIN1252", "PXW_INTL"), charset("WIN1252", "")}},
                   {"C8", {With(Type(iftInteger), NotNull()), Type(iftInteger)}},
                   {"C9", {Varchar(10), charset("UTF8", "")}},
                   {"C10", {charset("WIN1252", ""), charset("WIN1252", "PXW_INTL")}}},
       .Version = st_Firebird_25,
       .Allowed = true,
       .CharsetCompare = true},
      {.Table = "A'3",
       .Columns = {{"C'1", {With(Type(iftInteger), Default("5")), Type(iftInteger)}},
                   {"C2", {With(Domain("D10"), Default("'x'")), Domain("D10")}}},
       .Version = st_FireBird_15},
  };
  for (const TTableChange& change : changes) {
    SCOPED_TRACE(change.Table);
    auto rig = change.Run();
    // The table as the target has it, written by the model itself.
    auto* target_table = static_cast<TTblData*>(rig->TargetModel().GetTable(change.Table));
    ASSERT_NE(target_table, nullptr);
    Exec(target_table->Def());
    int updates = 0;
    for (const std::string& sql : RunnableStatements(*rig)) {
      const std::string error = TryExec(sql);
      if (!StartsWithText(sql, "UPDATE")) {
        EXPECT_EQ(error, "") << sql;  // the temporary domain or column
        continue;
      }
      // Refused only when the WHERE found the column's row: an update that
      // finds no row goes through on Firebird 3 as well.
      ++updates;
      EXPECT_THAT(error, ::testing::HasSubstr("is not allowed for system table")) << sql;
    }
    EXPECT_GT(updates, 0);
  }
}

}  // namespace
}  // namespace qln::test

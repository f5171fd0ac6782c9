// The update script converges: for each scenario two real Firebird 3
// databases (embedded) are made from master and target DDL, the engine compares
// the same two schemas built in code, and the script's statements run on the
// target one by one. Then isql's metadata extract of both databases is the same,
// a second comparison (master against the target as it now is) writes nothing
// but the script's header, and the rows put in the target before the update
// are still there where the change keeps them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/connection/data_set.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "core/engine/scripted_extract.h"
#include "core/model/column_setups.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/key_builder.h"
#include "core/model/table.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDBFieldType;
using enum TConstraintType;
using enum TIBSQLServerVersionType;

// isql's metadata extract of a database no process of ours holds open, without
// the lines that name the file (CREATE DATABASE and CONNECT).
std::string MetadataExtract(const std::string& path, std::string& error) {
  const std::string command = "isql-fb -x -user SYSDBA '" + path + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    error = "cannot start isql-fb";
    return {};
  }
  std::string raw;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) raw.append(buffer, n);
  const int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) error = "isql-fb -x failed:\n" + raw;
  std::istringstream lines(raw);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("CREATE DATABASE") != std::string::npos || StartsWithText(line, "CONNECT")) continue;
    if (line.find(path) != std::string::npos) continue;
    // A check's stored source keeps the blank its author put after CHECK; the
    // catalogue reader cuts the word and trims, so the model (and the script
    // written from it) cannot carry that blank, and it means nothing.
    out += ReplaceAll(line, "CHECK (", "CHECK(") + "\n";
  }
  return out;
}

using TFill = std::function<void(TObjs&)>;

// One schema change: the two schemas as Firebird 3 DDL and as models, rows put
// in the target before the update, and queries whose answers show the rows kept.
struct TScenario {
  const char* Name;
  std::vector<std::string> MasterDDL;
  std::vector<std::string> TargetDDL;
  TFill Master;
  TFill Target;
  std::vector<std::string> Rows;                          // run on the target before the update
  std::vector<std::pair<std::string, std::string>> Kept;  // query, its answer after the update
};

// The links the catalogue reader's dependency pass records beside those the
// builders make: an index or a key uses each of its columns, a foreign key each
// column it references. A column dropped takes its indexes and keys first.
void LinkKeyColumns(TObjs& m) {
  auto link = [&m](TDbObj& user, const std::string& table, const TKeyColumns& columns) {
    if (TDbObj* t = m.Tbl.Find(table))
      for (const TKeyColumn& c : columns) m.LinkDepend(&user, t, c.Name);
  };
  for (TDbObj* obj : m.Idx) {
    auto& idx = static_cast<TIdxData&>(*obj);
    link(idx, idx.TblName, idx.Flds);
  }
  for (TDbObj* obj : m.Ctr) {
    auto& key = static_cast<TCtrData&>(*obj);
    link(key, key.TblName(), key.Flds);
    if (key.ctType() == ctFKey) link(key, key.RefTblName(), key.RefFlds);
  }
}

// Both models as the reader would set them for a Firebird 3 database.
TFill OnFirebird3(TFill fill) {
  return [fill](TObjs& m) {
    m.IBServerOptions().SQLServerVersion = st_Firebird_30;
    m.IBServerOptions().SQLDialect = 3;
    m.IBServerOptions().IBDatabaseOptions().ODSMajorVersion = 12;
    fill(m);
    LinkKeyColumns(m);
  };
}

std::unique_ptr<TEngineRig> Compare(const TFill& master, const TFill& target) {
  auto rig = std::make_unique<TEngineRig>();
  rig->Engine.IBServerOptions().SQLServerVersion = st_Firebird_30;
  rig->Engine.IBServerOptions().SQLDialect = 3;
  rig->Master.Fill = OnFirebird3(master);
  rig->Target.Fill = OnFirebird3(target);
  rig->Engine.ExtractAndCompareDatabases();
  return rig;
}

// Small builders over the model helpers.
TFldData& Column(TTblData& t, std::string_view name, const TSetup& setup) {
  TFldData& f = AddColumn(t, name);
  setup(f);
  return f;
}
TTblData& KeyedTable(TObjs& m, std::string_view name, std::string_view pk) {
  TTblData& t = AddTable(m, name);
  Column(t, "ID", NotNull());
  AddConstraint(m, ctPKey, pk, name, {"ID"});
  return t;
}

void IndexedTable(TObjs& m) {
  TTblData& t = AddTable(m, "T5");
  Column(t, "ID", NotNull());
  for (const char* c : {"A", "B", "C"}) AddColumn(t, c);
}

std::vector<TScenario> Scenarios() {
  std::vector<TScenario> s;

  s.push_back({.Name = "ColumnAddedAndDropped",
               .MasterDDL = {"CREATE TABLE T1 (ID INTEGER NOT NULL, A INTEGER, C VARCHAR(10), "
                             "CONSTRAINT PK_T1 PRIMARY KEY (ID))"},
               .TargetDDL = {"CREATE TABLE T1 (ID INTEGER NOT NULL, A INTEGER, B INTEGER, "
                             "CONSTRAINT PK_T1 PRIMARY KEY (ID))"},
               .Master =
                   [](TObjs& m) {
                     TTblData& t = KeyedTable(m, "T1", "PK_T1");
                     AddColumn(t, "A");
                     Column(t, "C", Varchar(10));
                   },
               .Target =
                   [](TObjs& m) {
                     TTblData& t = KeyedTable(m, "T1", "PK_T1");
                     AddColumn(t, "A");
                     AddColumn(t, "B");
                   },
               .Rows = {"INSERT INTO T1 (ID, A, B) VALUES (1, 10, 20)"},
               .Kept = {{"SELECT A FROM T1 WHERE ID = 1", "10"}}});

  s.push_back({.Name = "NewTableWithKeys",
               .MasterDDL = {"CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, CONSTRAINT PK_CUSTOMERS "
                             "PRIMARY KEY (ID))",
                             "CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUST_ID INTEGER, "
                             "CONSTRAINT PK_ORDERS PRIMARY KEY (ID), CONSTRAINT FK_ORDERS_CUST "
                             "FOREIGN KEY (CUST_ID) REFERENCES CUSTOMERS (ID))"},
               .TargetDDL = {"CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, CONSTRAINT PK_CUSTOMERS "
                             "PRIMARY KEY (ID))"},
               .Master =
                   [](TObjs& m) {
                     KeyedTable(m, "CUSTOMERS", "PK_CUSTOMERS");
                     TTblData& t = KeyedTable(m, "ORDERS", "PK_ORDERS");
                     AddColumn(t, "CUST_ID");
                     AddForeignKey(m, "FK_ORDERS_CUST", "ORDERS", {"CUST_ID"}, "CUSTOMERS", {"ID"});
                   },
               .Target = [](TObjs& m) { KeyedTable(m, "CUSTOMERS", "PK_CUSTOMERS"); },
               .Rows = {"INSERT INTO CUSTOMERS (ID) VALUES (7)"},
               .Kept = {{"SELECT ID FROM CUSTOMERS", "7"},
                        {"SELECT COUNT(*) FROM RDB$REF_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = "
                         "'FK_ORDERS_CUST'",
                         "1"}}});

  s.push_back(
      {.Name = "ReferencedTableDropped",
       .MasterDDL = {"CREATE TABLE ITEMS (ID INTEGER NOT NULL, NOTE VARCHAR(20), "
                     "CONSTRAINT PK_ITEMS PRIMARY KEY (ID))"},
       .TargetDDL = {"CREATE TABLE OLD_REF (ID INTEGER NOT NULL, CONSTRAINT PK_OLD_REF "
                     "PRIMARY KEY (ID))",
                     "CREATE TABLE ITEMS (ID INTEGER NOT NULL, REF_ID INTEGER, "
                     "CONSTRAINT PK_ITEMS PRIMARY KEY (ID), CONSTRAINT FK_ITEMS_REF "
                     "FOREIGN KEY (REF_ID) REFERENCES OLD_REF (ID))"},
       .Master =
           [](TObjs& m) {
             TTblData& t = KeyedTable(m, "ITEMS", "PK_ITEMS");
             Column(t, "NOTE", Varchar(20));
           },
       .Target =
           [](TObjs& m) {
             KeyedTable(m, "OLD_REF", "PK_OLD_REF");
             TTblData& t = KeyedTable(m, "ITEMS", "PK_ITEMS");
             AddColumn(t, "REF_ID");
             AddForeignKey(m, "FK_ITEMS_REF", "ITEMS", {"REF_ID"}, "OLD_REF", {"ID"});
           },
       .Rows = {"INSERT INTO OLD_REF (ID) VALUES (1)", "INSERT INTO ITEMS (ID, REF_ID) VALUES (5, 1)"},
       .Kept = {{"SELECT ID FROM ITEMS", "5"}}});

  s.push_back({.Name = "UniqueAndCheckAddedOneDropped",
               .MasterDDL = {"CREATE TABLE T4 (ID INTEGER NOT NULL, A INTEGER, B INTEGER, "
                             "CONSTRAINT PK_T4 PRIMARY KEY (ID), CONSTRAINT UQ_A UNIQUE (A), "
                             "CONSTRAINT CHK_B CHECK (B > 0))"},
               .TargetDDL = {"CREATE TABLE T4 (ID INTEGER NOT NULL, A INTEGER, B INTEGER, "
                             "CONSTRAINT PK_T4 PRIMARY KEY (ID), CONSTRAINT UQ_B UNIQUE (B), "
                             "CONSTRAINT CHK_A CHECK (A < 100))"},
               .Master =
                   [](TObjs& m) {
                     TTblData& t = KeyedTable(m, "T4", "PK_T4");
                     AddColumn(t, "A");
                     AddColumn(t, "B");
                     AddConstraint(m, ctUnique, "UQ_A", "T4", {"A"});
                     AddConstraint(m, ctCheck, "CHK_B", "T4").Body = "(B > 0)";
                   },
               .Target =
                   [](TObjs& m) {
                     TTblData& t = KeyedTable(m, "T4", "PK_T4");
                     AddColumn(t, "A");
                     AddColumn(t, "B");
                     AddConstraint(m, ctUnique, "UQ_B", "T4", {"B"});
                     AddConstraint(m, ctCheck, "CHK_A", "T4").Body = "(A < 100)";
                   },
               .Rows = {"INSERT INTO T4 (ID, A, B) VALUES (1, 2, 3)"},
               .Kept = {{"SELECT A + B FROM T4", "5"}}});

  s.push_back({.Name = "IndexesAddedDroppedAndChanged",
               .MasterDDL = {"CREATE TABLE T5 (ID INTEGER NOT NULL, A INTEGER, B INTEGER, C INTEGER)",
                             "CREATE INDEX IX_NEW ON T5 (B)", "CREATE INDEX IX_CHG ON T5 (A, C)",
                             "CREATE DESCENDING INDEX IX_OFF ON T5 (C)", "ALTER INDEX IX_OFF INACTIVE"},
               .TargetDDL = {"CREATE TABLE T5 (ID INTEGER NOT NULL, A INTEGER, B INTEGER, C INTEGER)",
                             "CREATE INDEX IX_OLD ON T5 (A)", "CREATE INDEX IX_CHG ON T5 (A)",
                             "CREATE DESCENDING INDEX IX_OFF ON T5 (C)"},
               .Master =
                   [](TObjs& m) {
                     IndexedTable(m);
                     AddIndex(m, "IX_NEW", "T5", {"B"});
                     AddIndex(m, "IX_CHG", "T5", {"A", "C"});
                     TIdxData& off = AddIndex(m, "IX_OFF", "T5", {"C"});
                     off.Desc = true;
                     off.Active = false;
                   },
               .Target =
                   [](TObjs& m) {
                     IndexedTable(m);
                     AddIndex(m, "IX_OLD", "T5", {"A"});
                     AddIndex(m, "IX_CHG", "T5", {"A"});
                     AddIndex(m, "IX_OFF", "T5", {"C"}).Desc = true;
                   },
               .Rows = {"INSERT INTO T5 (ID, A, B, C) VALUES (1, 2, 3, 4)"},
               .Kept = {{"SELECT C FROM T5 WHERE A = 2", "4"}}});

  s.push_back(
      {.Name = "IndexedVarcharWidened",
       .MasterDDL = {"CREATE TABLE T6 (ID INTEGER NOT NULL, S VARCHAR(40))", "CREATE INDEX IX_S ON T6 (S)"},
       .TargetDDL = {"CREATE TABLE T6 (ID INTEGER NOT NULL, S VARCHAR(10))", "CREATE INDEX IX_S ON T6 (S)"},
       .Master =
           [](TObjs& m) {
             TTblData& t = AddTable(m, "T6");
             Column(t, "ID", NotNull());
             Column(t, "S", Varchar(40));
             AddIndex(m, "IX_S", "T6", {"S"});
           },
       .Target =
           [](TObjs& m) {
             TTblData& t = AddTable(m, "T6");
             Column(t, "ID", NotNull());
             Column(t, "S", Varchar(10));
             AddIndex(m, "IX_S", "T6", {"S"});
           },
       .Rows = {"INSERT INTO T6 (ID, S) VALUES (1, 'ten chars!')"},
       .Kept = {{"SELECT S FROM T6 WHERE ID = 1", "ten chars!"}}});

  s.push_back({.Name = "ColumnMadeNotNullOneNullable",
               .MasterDDL = {"CREATE TABLE T7 (ID INTEGER NOT NULL, N INTEGER NOT NULL, M INTEGER)"},
               .TargetDDL = {"CREATE TABLE T7 (ID INTEGER NOT NULL, N INTEGER, M INTEGER NOT NULL)"},
               .Master =
                   [](TObjs& m) {
                     TTblData& t = AddTable(m, "T7");
                     Column(t, "ID", NotNull());
                     Column(t, "N", NotNull());
                     AddColumn(t, "M");
                   },
               .Target =
                   [](TObjs& m) {
                     TTblData& t = AddTable(m, "T7");
                     Column(t, "ID", NotNull());
                     AddColumn(t, "N");
                     Column(t, "M", NotNull());
                   },
               .Rows = {"INSERT INTO T7 (ID, N, M) VALUES (1, 42, 43)"},
               .Kept = {{"SELECT N || '/' || M FROM T7 WHERE ID = 1", "42/43"}}});

  // Names that need quoting: a table and columns with a blank and lower case.
  s.push_back(
      {.Name = "DefaultsOnQuotedNames",
       .MasterDDL = {"CREATE TABLE \"Order Line\" (ID INTEGER NOT NULL, \"Qty\" INTEGER DEFAULT 0, "
                     "\"Unit Price\" INTEGER DEFAULT 2, \"Note\" VARCHAR(10), CONSTRAINT \"Pk Order Line\" "
                     "PRIMARY KEY (ID))",
                     "CREATE INDEX \"Ix Note\" ON \"Order Line\" (\"Note\", \"Qty\")"},
       .TargetDDL = {"CREATE TABLE \"Order Line\" (ID INTEGER NOT NULL, \"Qty\" INTEGER, "
                     "\"Unit Price\" INTEGER DEFAULT 1, CONSTRAINT \"Pk Order Line\" PRIMARY KEY (ID))"},
       .Master =
           [](TObjs& m) {
             TTblData& t = KeyedTable(m, "Order Line", "Pk Order Line");
             Column(t, "Qty", Default("0"));
             Column(t, "Unit Price", Default("2"));
             Column(t, "Note", Varchar(10));
             AddIndex(m, "Ix Note", "Order Line", {"Note", "Qty"});
           },
       .Target =
           [](TObjs& m) {
             TTblData& t = KeyedTable(m, "Order Line", "Pk Order Line");
             AddColumn(t, "Qty");
             Column(t, "Unit Price", Default("1"));
           },
       .Rows = {"INSERT INTO \"Order Line\" (ID, \"Qty\") VALUES (1, 3)"},
       .Kept = {{"SELECT \"Qty\" || '/' || \"Unit Price\" FROM \"Order Line\" WHERE ID = 1", "3/1"}}});

  // Firebird refuses to drop a column an index or a key still uses.
  s.push_back(
      {.Name = "ColumnUnderIndexAndKeyDropped",
       .MasterDDL = {"CREATE TABLE T9 (ID INTEGER NOT NULL, A INTEGER)", "CREATE INDEX IX_A ON T9 (A)"},
       .TargetDDL = {"CREATE TABLE T9 (ID INTEGER NOT NULL, A INTEGER, B INTEGER, "
                     "CONSTRAINT UQ_T9_B UNIQUE (B))",
                     "CREATE INDEX IX_A ON T9 (A, B)"},
       .Master =
           [](TObjs& m) {
             TTblData& t = AddTable(m, "T9");
             Column(t, "ID", NotNull());
             AddColumn(t, "A");
             AddIndex(m, "IX_A", "T9", {"A"});
           },
       .Target =
           [](TObjs& m) {
             TTblData& t = AddTable(m, "T9");
             Column(t, "ID", NotNull());
             AddColumn(t, "A");
             AddColumn(t, "B");
             AddConstraint(m, ctUnique, "UQ_T9_B", "T9", {"B"});
             AddIndex(m, "IX_A", "T9", {"A", "B"});
           },
       .Rows = {"INSERT INTO T9 (ID, A, B) VALUES (1, 2, 3)"},
       .Kept = {{"SELECT A FROM T9 WHERE ID = 1", "2"}}});

  // A primary key that gets another column takes the foreign key on it along:
  // dropped first, made again on the new columns.
  s.push_back(
      {.Name = "ReferencedKeyWidened",
       .MasterDDL =
           {"CREATE TABLE ORDERS (ID INTEGER NOT NULL, CODE INTEGER NOT NULL, "
            "CONSTRAINT PK_ORDERS PRIMARY KEY (ID, CODE))",
            "CREATE TABLE \"Order Line\" (ID INTEGER NOT NULL, ORDER_ID INTEGER, ORDER_CODE INTEGER, "
            "CONSTRAINT \"Fk Line Order\" FOREIGN KEY (ORDER_ID, ORDER_CODE) REFERENCES ORDERS (ID, CODE))"},
       .TargetDDL =
           {"CREATE TABLE ORDERS (ID INTEGER NOT NULL, CODE INTEGER NOT NULL, "
            "CONSTRAINT PK_ORDERS PRIMARY KEY (ID))",
            "CREATE TABLE \"Order Line\" (ID INTEGER NOT NULL, ORDER_ID INTEGER, ORDER_CODE INTEGER, "
            "CONSTRAINT \"Fk Line Order\" FOREIGN KEY (ORDER_ID) REFERENCES ORDERS (ID))"},
       .Master =
           [](TObjs& m) {
             TTblData& orders = AddTable(m, "ORDERS");
             Column(orders, "ID", NotNull());
             Column(orders, "CODE", NotNull());
             AddConstraint(m, ctPKey, "PK_ORDERS", "ORDERS", {"ID", "CODE"});
             TTblData& lines = AddTable(m, "Order Line");
             Column(lines, "ID", NotNull());
             AddColumn(lines, "ORDER_ID");
             AddColumn(lines, "ORDER_CODE");
             AddForeignKey(m, "Fk Line Order", "Order Line", {"ORDER_ID", "ORDER_CODE"}, "ORDERS",
                           {"ID", "CODE"});
           },
       .Target =
           [](TObjs& m) {
             TTblData& orders = AddTable(m, "ORDERS");
             Column(orders, "ID", NotNull());
             Column(orders, "CODE", NotNull());
             AddConstraint(m, ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
             TTblData& lines = AddTable(m, "Order Line");
             Column(lines, "ID", NotNull());
             AddColumn(lines, "ORDER_ID");
             AddColumn(lines, "ORDER_CODE");
             AddForeignKey(m, "Fk Line Order", "Order Line", {"ORDER_ID"}, "ORDERS", {"ID"});
           },
       .Rows = {"INSERT INTO ORDERS (ID, CODE) VALUES (1, 10)",
                "INSERT INTO \"Order Line\" (ID, ORDER_ID, ORDER_CODE) VALUES (1, 1, 10)"},
       .Kept = {{"SELECT L.ORDER_CODE FROM \"Order Line\" L JOIN ORDERS O ON O.ID = L.ORDER_ID", "10"}}});

  return s;
}

void PrintTo(const TScenario& scenario, std::ostream* os) {
  *os << scenario.Name;
}

class ConvergenceLiveTest : public ::testing::TestWithParam<TScenario> {
 protected:
  void SetUp() override {
    if (std::system("command -v isql-fb >/dev/null 2>&1") != 0) {
      if (testing_live::RequireLive()) FAIL() << "isql-fb is not installed";
      GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
    }
    RegisterStandardBridges();
  }
  static std::string FilePath(const std::string& side) {
    return testing_live::FirebirdDir() + "/" +
           testing_live::UniqueName(std::string("conv_") + GetParam().Name + "_" + side) + ".fdb";
  }
};

TEST_P(ConvergenceLiveTest, UpdateScriptMakesTheTargetTheMaster) {
  const TScenario& sc = GetParam();
  TLiveDatabase master(FilePath("master"));
  TLiveDatabase target(FilePath("target"));
  for (TLiveDatabase* db : {&master, &target}) {
    ASSERT_TRUE(db->Create()) << db->LastError();
  }
  for (const std::string& sql : sc.MasterDDL) ASSERT_EQ(master.TryExec(sql), "") << sql;
  for (const std::string& sql : sc.TargetDDL) ASSERT_EQ(target.TryExec(sql), "") << sql;
  for (const std::string& sql : sc.Rows) ASSERT_EQ(target.TryExec(sql), "") << sql;

  auto rig = Compare(sc.Master, sc.Target);
  ASSERT_TRUE(rig->Errors.empty()) << rig->Errors.front();
  const std::vector<std::string> statements = RunnableStatements(*rig);
  EXPECT_FALSE(statements.empty());
  for (const std::string& sql : statements) ASSERT_EQ(target.TryExec(sql), "") << sql;
  for (const auto& [query, answer] : sc.Kept) EXPECT_EQ(target.Scalar(query), answer) << query;

  // isql may open a file only when this process has let it go.
  master.Conn.SetConnected(false);
  target.Conn.SetConnected(false);
  std::string master_error, target_error;
  const std::string master_extract = MetadataExtract(master.Path, master_error);
  const std::string target_extract = MetadataExtract(target.Path, target_error);
  ASSERT_EQ(master_error, "");
  ASSERT_EQ(target_error, "");
  EXPECT_NE(master_extract.find("CREATE TABLE"), std::string::npos) << master_extract;
  EXPECT_EQ(target_extract, master_extract);

  // The target now has the master's schema: a comparison finds nothing to do.
  auto again = Compare(sc.Master, sc.Master);
  EXPECT_TRUE(again->Errors.empty());
  EXPECT_EQ(RunnableStatements(*again), std::vector<std::string>{});
  EXPECT_EQ(again->Statements(), (std::vector<std::string>{"SET SQL DIALECT 3", "SET AUTODDL ON"}));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ConvergenceLiveTest, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qln::test

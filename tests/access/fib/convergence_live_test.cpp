// The update script converges: for each scenario two real Firebird 3
// databases (embedded) are made from master and target DDL, the engine compares
// the same two schemas built in code, and the script's statements run on the
// target one by one. Then isql's metadata extract of both databases is the same,
// a second comparison (master against the target as it now is) writes nothing
// but the script's header, and the rows put in the target before the update
// are still there where the change keeps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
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
#include "core/model/domain.h"
#include "core/model/exception.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/key_builder.h"
#include "core/model/kind_builders.h"
#include "core/model/model_builder.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDBFieldType;
using enum TConstraintType;
using enum TIBSQLServerVersionType;

using TFill = std::function<void(TObjs&)>;

// One schema change: the two schemas as Firebird 3 DDL and as models, rows put
// in the target before the update, and queries whose answers show the rows kept.
// The models are built as a reader or a script parser hands them over: keys and
// indexes without any dependency link, which the engine derives itself.
struct TScenario {
  const char* Name;
  std::vector<std::string> MasterDDL;
  std::vector<std::string> TargetDDL;
  TFill Master;
  TFill Target;
  std::vector<std::string> Rows;                          // run on the target before the update
  std::vector<std::pair<std::string, std::string>> Kept;  // query, its answer after the update
  // The server version the master model was read at (a script read at the
  // default one, for instance); the target is always a Firebird 3 database.
  TIBSQLServerVersionType MasterVersion = st_Firebird_30;
};

// A model as the reader would set it for a database of that server version.
TFill AtVersion(TFill fill, TIBSQLServerVersionType version) {
  return [fill, version](TObjs& m) {
    m.IBServerOptions().SQLServerVersion = version;
    m.IBServerOptions().SQLDialect = 3;
    m.IBServerOptions().IBDatabaseOptions().ODSMajorVersion = 12;
    fill(m);
  };
}

std::unique_ptr<TEngineRig> Compare(const TFill& master, TIBSQLServerVersionType master_version,
                                    const TFill& target) {
  auto rig = std::make_unique<TEngineRig>();
  rig->Engine.IBServerOptions().SQLServerVersion = st_Firebird_30;
  rig->Engine.IBServerOptions().SQLDialect = 3;
  rig->Master.Fill = AtVersion(master, master_version);
  rig->Target.Fill = AtVersion(target, st_Firebird_30);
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

void ParentAndChild(TObjs& m, TDBFieldType key_type) {
  TTblData& parent = AddTable(m, "A_PARENT");
  Column(parent, "ID", With(Type(key_type), NotNull()));
  AddConstraint(m, ctPKey, "PK_A_PARENT", "A_PARENT", {"ID"});
  TTblData& child = KeyedTable(m, "B_CHILD", "PK_B_CHILD");
  Column(child, "PARENT_ID", Type(key_type));
  AddForeignKey(m, "FK_B_PARENT", "B_CHILD", {"PARENT_ID"}, "A_PARENT", {"ID"});
}

std::string CodeParentDDL(const std::string& unique) {
  return "CREATE TABLE P (ID INTEGER NOT NULL, CODE INTEGER NOT NULL, CONSTRAINT PK_P PRIMARY KEY (ID), "
         "CONSTRAINT " + unique + " UNIQUE (CODE))";
}
constexpr const char* kCodeChildDDL =
    "CREATE TABLE C (ID INTEGER NOT NULL, P_CODE INTEGER, CONSTRAINT FK_C_P FOREIGN KEY (P_CODE) REFERENCES P (CODE))";

// P with a key on ID and, when named, a unique key on CODE; C, with a foreign
// key on that code when asked.
void CodeParentAndChild(TObjs& m, std::string_view unique, bool foreign_key) {
  TTblData& p = KeyedTable(m, "P", "PK_P");
  Column(p, "CODE", NotNull());
  if (!unique.empty()) AddConstraint(m, ctUnique, unique, "P", {"CODE"});
  TTblData& c = AddTable(m, "C");
  Column(c, "ID", NotNull());
  AddColumn(c, "P_CODE");
  if (foreign_key) AddForeignKey(m, "FK_C_P", "C", {"P_CODE"}, "P", {"CODE"});
}

void UnnamedKeyTable(TObjs& m, std::initializer_list<std::string_view> key) {
  TTblData& t = AddTable(m, "T");
  Column(t, "ID", NotNull());
  Column(t, "CODE", NotNull());
  AddConstraint(m, ctPKey, "", "T", key);
}

constexpr const char* kUnnamedParentDDL = "CREATE TABLE P (ID INTEGER NOT NULL, PRIMARY KEY (ID))";

void UnnamedForeignKey(TObjs& m, TUDAction on_delete) {
  Column(AddTable(m, "P"), "ID", NotNull());
  AddConstraint(m, ctPKey, "", "P", {"ID"});
  TTblData& c = AddTable(m, "C");
  Column(c, "ID", NotNull());
  AddColumn(c, "P_ID");
  AddForeignKey(m, "", "C", {"P_ID"}, "P", {"ID"}).OnDelete = on_delete;
}

// T(ID, A, C computed by A * 2), with the column C reads recorded as the
// parser of its expression records it.
void ComputedOverA(TObjs& m, const TSetup& a) {
  TTblData& t = AddTable(m, "T");
  Column(t, "ID", NotNull());
  Column(t, "A", a);
  Column(t, "C", Computed("(A * 2)")).MutableSourceColumns() = {"A"};
}

void KeyedAndIndexed(TObjs& m, bool temporary) {
  TTblData& g = KeyedTable(m, "G", "PK_G");
  AddColumn(g, "V");
  g.GlobalTemporary = temporary;
  g.TblOnCommit = temporary ? TTblOnCommit::tocDelete : TTblOnCommit::tocUnknown;
  AddIndex(m, "IX_G_V", "G", {"V"});
}

// A domain of the model whose data type the setup describes.
void AddDomain(TObjs& m, std::string_view name, const TSetup& setup) {
  auto d = MakeDomain(&m, name, iftUnknown);
  setup(*d->fData);
  m.AddObj(std::move(d));
}
TSetup Win1252(TSetup type) {
  return With(std::move(type), [](TFldData& f) { f.CharSet = "WIN1252"; });
}
TSetup Check(const char* text) {
  return [text](TFldData& f) { f.SetCheckDef(text); };
}
// T(ID, C) with C based on the domain D_TEXT, whose data type the setup describes.
void TextDomainTable(TObjs& m, const TSetup& domain) {
  AddDomain(m, "D_TEXT", domain);
  TTblData& t = AddTable(m, "T");
  Column(t, "ID", NotNull());
  Column(t, "C", Domain("D_TEXT"));
}
void GeneratorAndException(TObjs& m, const char* generator, const char* message) {
  Column(AddTable(m, "T"), "ID", NotNull());
  auto g = std::make_unique<TGnrData>(&m);
  g->SetObjName(generator);
  m.AddObj(std::move(g));
  auto e = std::make_unique<TExcData>(&m);
  e->SetObjName("E_MSG");
  e->Msg = message;
  m.AddObj(std::move(e));
}

// The DDL of a procedure with INTEGER parameters and return values, written
// as the model writes it, so the source the server keeps is the same on both
// sides.
std::string ProcedureDDL(const std::string& name, const std::string& params, const std::string& returns,
                         const std::string& body) {
  return "CREATE PROCEDURE " + name + "(" + params + ")\r\n RETURNS(" + returns + ")\r\n AS\r\n" + body;
}

constexpr const char* kOldP = "BEGIN Y = X; SUSPEND; END";
constexpr const char* kNewP = "BEGIN Y = X * K; SUSPEND; END";
constexpr const char* kOldQ = "BEGIN SELECT Y FROM P(:X) INTO :Y; SUSPEND; END";
constexpr const char* kNewQ = "BEGIN SELECT Y FROM P(:X, 2) INTO :Y; SUSPEND; END";
constexpr const char* kOldTrigger = "AS\r\nBEGIN\r\n  SELECT Y FROM P(NEW.ID) INTO NEW.A;\r\nEND";
constexpr const char* kNewTrigger = "AS\r\nBEGIN\r\n  SELECT Y FROM P(NEW.ID, 3) INTO NEW.A;\r\nEND";

std::vector<std::string> CallersOfPDDL(bool master) {
  return {"CREATE TABLE T (ID INTEGER NOT NULL, A INTEGER)",
          master ? ProcedureDDL("P", "X INTEGER,\r\nK INTEGER", "Y INTEGER", kNewP)
                 : ProcedureDDL("P", "X INTEGER", "Y INTEGER", kOldP),
          ProcedureDDL("Q", "X INTEGER", "Y INTEGER", master ? kNewQ : kOldQ),
          std::string("CREATE TRIGGER T_BI FOR T\r\nACTIVE BEFORE INSERT POSITION 0 \r\n") +
              (master ? kNewTrigger : kOldTrigger)};
}

// P, with Q and the trigger on T calling it; the uses recorded as the body
// parser records them.
void CallersOfP(TObjs& m, bool master) {
  TTblData& t = AddTable(m, "T");
  Column(t, "ID", NotNull());
  AddColumn(t, "A");
  TPrcData& p =
      master ? AddProcedure(m, "P", kNewP, {"X", "K"}, {"Y"}) : AddProcedure(m, "P", kOldP, {"X"}, {"Y"});
  TPrcData& q = AddProcedure(m, "Q", master ? kNewQ : kOldQ, {"X"}, {"Y"});
  TTrgData& trg = AddTrigger(m, "T_BI", "T", 1, master ? kNewTrigger : kOldTrigger);
  m.LinkDepend(&q, &p);
  m.LinkDepend(&trg, &p);
  m.LinkDepend(&trg, &t, "A");
}

// V1 over T, V2 over V1, and, in the master only, V3 over V1.
std::vector<std::string> ViewsOnViewsDDL(bool master, bool with_v3) {
  std::vector<std::string> ddl = {"CREATE TABLE T (ID INTEGER NOT NULL, A INTEGER)",
                                  master ? "CREATE VIEW V1(\r\nID,\r\nA)\r\n AS \r\nSELECT ID, A FROM T"
                                         : "CREATE VIEW V1(\r\nID)\r\n AS \r\nSELECT ID FROM T",
                                  "CREATE VIEW V2(\r\nID)\r\n AS \r\nSELECT ID FROM V1"};
  // The metadata extract lists views in the order they were made; the script
  // makes the new one before the one it takes down and puts back.
  if (master && with_v3) ddl.insert(ddl.end() - 1, "CREATE VIEW V3(\r\nA)\r\n AS \r\nSELECT A FROM V1");
  return ddl;
}

void ViewsOnViews(TObjs& m, bool master, bool with_v3) {
  TTblData& t = AddTable(m, "T");
  Column(t, "ID", NotNull());
  AddColumn(t, "A");
  TViwData& v1 = master ? AddView(m, "V1", "SELECT ID, A FROM T", {"ID", "A"})
                        : AddView(m, "V1", "SELECT ID FROM T", {"ID"});
  m.LinkDepend(&v1, &t);
  m.LinkDepend(&AddView(m, "V2", "SELECT ID FROM V1", {"ID"}), &v1);
  if (master && with_v3) m.LinkDepend(&AddView(m, "V3", "SELECT A FROM V1", {"A"}), &v1);
}

// T with a grant kept on both sides; the master adds the role NEW_R with a
// grant to it, the target has a grant WITH GRANT OPTION to U and the role
// OLD_R with a grant of its own, neither of which the master has.
std::vector<std::string> GrantsDDL(bool master) {
  std::vector<std::string> ddl = {"CREATE TABLE T (ID INTEGER NOT NULL, A INTEGER)",
                                  "GRANT INSERT ON T TO KEPT"};
  if (master) {
    ddl.insert(ddl.end(), {"CREATE ROLE NEW_R", "GRANT SELECT, UPDATE ON T TO NEW_R"});
  } else {
    ddl.insert(ddl.end(), {"CREATE ROLE OLD_R", "GRANT SELECT ON T TO U WITH GRANT OPTION",
                           "GRANT DELETE ON T TO OLD_R"});
  }
  return ddl;
}

void Grants(TObjs& m, bool master) {
  using enum TGrantPrivilege;
  TTblData& t = AddTable(m, "T");
  Column(t, "ID", NotNull());
  AddColumn(t, "A");
  AddGrant(m, {.Privileges = {gntInsert}, .Object = "T", .User = "KEPT"});
  if (master) {
    AddRole(m, "NEW_R");
    AddGrant(
        m, {.Privileges = {gntSelect, gntUpdate}, .Object = "T", .To = TDbObject::dboRole, .User = "NEW_R"});
  } else {
    AddRole(m, "OLD_R");
    AddGrant(m, {.Privileges = {gntSelect}, .Object = "T", .User = "U", .Option = 1});
    AddGrant(m, {.Privileges = {gntDelete}, .Object = "T", .To = TDbObject::dboRole, .User = "OLD_R"});
  }
}

// A domain, a table with a column of it and a procedure, each described
// (the master's descriptions are new, changed or gone).
std::vector<std::string> DescribedDDL(bool master) {
  std::vector<std::string> ddl = {"CREATE DOMAIN D_QTY AS INTEGER",
                                  "CREATE TABLE T (ID INTEGER NOT NULL, QTY D_QTY)",
                                  ProcedureDDL("P", "X INTEGER", "Y INTEGER", kOldP)};
  if (master) {
    ddl.insert(ddl.end(),
               {"COMMENT ON TABLE T IS 'the table''s rows'", "COMMENT ON COLUMN T.QTY IS 'how many'",
                "COMMENT ON DOMAIN D_QTY IS 'a quantity'", "COMMENT ON PARAMETER P.X IS 'the input'"});
  } else {
    ddl.insert(ddl.end(), {"COMMENT ON TABLE T IS 'old'", "COMMENT ON COLUMN T.ID IS 'the key'",
                           "COMMENT ON DOMAIN D_QTY IS 'old'"});
  }
  return ddl;
}

void Described(TObjs& m, bool master) {
  AddDomain(m, "D_QTY", Type(iftInteger));
  TTblData& t = AddTable(m, "T");
  Column(t, "ID", NotNull());
  Column(t, "QTY", Domain("D_QTY"));
  TPrcData& p = AddProcedure(m, "P", kOldP, {"X"}, {"Y"});
  if (master) {
    t.Description = "the table's rows";
    t.FindField("QTY")->Description = "how many";
    m.GetDomain("D_QTY")->Description = "a quantity";
    p.FindParam("X")->Description = "the input";
  } else {
    t.Description = "old";
    t.FindField("ID")->Description = "the key";
    m.GetDomain("D_QTY")->Description = "old";
  }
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

  // A parent table that sorts before its child, whose key column (and the
  // child's column on it) is widened: the foreign key goes before the key it
  // references, whatever the order of their names and tables.
  s.push_back(
      {.Name = "ParentSortsFirstWithAWidenedKey",
       .MasterDDL = {"CREATE TABLE A_PARENT (ID BIGINT NOT NULL, CONSTRAINT PK_A_PARENT PRIMARY KEY (ID))",
                     "CREATE TABLE B_CHILD (ID INTEGER NOT NULL, PARENT_ID BIGINT, CONSTRAINT PK_B_CHILD "
                     "PRIMARY KEY (ID), CONSTRAINT FK_B_PARENT FOREIGN KEY (PARENT_ID) REFERENCES A_PARENT (ID))"},
       .TargetDDL = {"CREATE TABLE A_PARENT (ID INTEGER NOT NULL, CONSTRAINT PK_A_PARENT PRIMARY KEY (ID))",
                     "CREATE TABLE B_CHILD (ID INTEGER NOT NULL, PARENT_ID INTEGER, CONSTRAINT PK_B_CHILD "
                     "PRIMARY KEY (ID), CONSTRAINT FK_B_PARENT FOREIGN KEY (PARENT_ID) REFERENCES A_PARENT (ID))"},
       .Master = [](TObjs& m) { ParentAndChild(m, iftBigInt); },
       .Target = [](TObjs& m) { ParentAndChild(m, iftInteger); },
       .Rows = {"INSERT INTO A_PARENT (ID) VALUES (1)", "INSERT INTO B_CHILD (ID, PARENT_ID) VALUES (1, 1)"},
       .Kept = {{"SELECT PARENT_ID FROM B_CHILD WHERE ID = 1", "1"}}});

  // A unique key a foreign key references gets another name: the foreign key
  // goes first and comes back on the renamed key.
  s.push_back({.Name = "ReferencedUniqueKeyRenamed",
               .MasterDDL = {CodeParentDDL("UQ_P_CODE_NEW"), kCodeChildDDL},
               .TargetDDL = {CodeParentDDL("UQ_P_CODE_OLD"), kCodeChildDDL},
               .Master = [](TObjs& m) { CodeParentAndChild(m, "UQ_P_CODE_NEW", true); },
               .Target = [](TObjs& m) { CodeParentAndChild(m, "UQ_P_CODE_OLD", true); },
               .Rows = {"INSERT INTO P (ID, CODE) VALUES (1, 10)", "INSERT INTO C (ID, P_CODE) VALUES (1, 10)"},
               .Kept = {{"SELECT P_CODE FROM C WHERE ID = 1", "10"}}});

  // The master has neither the unique key nor the foreign key on it; the key
  // sorts after the foreign key, so the drops meet the key first.
  s.push_back({.Name = "ReferencedUniqueKeyRemovedWithItsForeignKey",
               .MasterDDL = {"CREATE TABLE P (ID INTEGER NOT NULL, CODE INTEGER NOT NULL, "
                             "CONSTRAINT PK_P PRIMARY KEY (ID))",
                             "CREATE TABLE C (ID INTEGER NOT NULL, P_CODE INTEGER)"},
               .TargetDDL = {CodeParentDDL("UQ_P_CODE"), kCodeChildDDL},
               .Master = [](TObjs& m) { CodeParentAndChild(m, "", false); },
               .Target = [](TObjs& m) { CodeParentAndChild(m, "UQ_P_CODE", true); },
               .Rows = {"INSERT INTO P (ID, CODE) VALUES (1, 10)", "INSERT INTO C (ID, P_CODE) VALUES (1, 10)"},
               .Kept = {{"SELECT P_CODE FROM C WHERE ID = 1", "10"}}});

  // Keys without names, as a script declares them: the target's are dropped by
  // the names the server gave them, found when the script runs.
  s.push_back({.Name = "UnnamedPrimaryKeyChanged",
               .MasterDDL = {"CREATE TABLE T (ID INTEGER NOT NULL, CODE INTEGER NOT NULL, PRIMARY KEY (ID, CODE))"},
               .TargetDDL = {"CREATE TABLE T (ID INTEGER NOT NULL, CODE INTEGER NOT NULL, PRIMARY KEY (ID))"},
               .Master = [](TObjs& m) { UnnamedKeyTable(m, {"ID", "CODE"}); },
               .Target = [](TObjs& m) { UnnamedKeyTable(m, {"ID"}); },
               .Rows = {"INSERT INTO T (ID, CODE) VALUES (1, 2)"},
               .Kept = {{"SELECT CODE FROM T WHERE ID = 1", "2"}}});

  s.push_back({.Name = "UnnamedForeignKeyChanged",
               .MasterDDL = {kUnnamedParentDDL, "CREATE TABLE C (ID INTEGER NOT NULL, P_ID INTEGER, "
                                                "FOREIGN KEY (P_ID) REFERENCES P (ID) ON DELETE CASCADE)"},
               .TargetDDL = {kUnnamedParentDDL,
                             "CREATE TABLE C (ID INTEGER NOT NULL, P_ID INTEGER, FOREIGN KEY (P_ID) REFERENCES P (ID))"},
               .Master = [](TObjs& m) { UnnamedForeignKey(m, TUDAction::udaCascade); },
               .Target = [](TObjs& m) { UnnamedForeignKey(m, TUDAction::udaNoAction); },
               .Rows = {"INSERT INTO P (ID) VALUES (1)", "INSERT INTO C (ID, P_ID) VALUES (1, 1)"},
               .Kept = {{"SELECT P_ID FROM C WHERE ID = 1", "1"},
                        {"SELECT COUNT(*) FROM RDB$REF_CONSTRAINTS WHERE RDB$DELETE_RULE = 'CASCADE'", "1"}}});

  // NOT NULL columns added to a table with rows: the rows get the default, or
  // the type's zero or empty value.
  s.push_back({.Name = "NotNullColumnsAddedToATableWithRows",
               .MasterDDL = {"CREATE TABLE T (ID INTEGER NOT NULL, N INTEGER NOT NULL, D INTEGER DEFAULT 7 NOT NULL, "
                             "S VARCHAR(10) NOT NULL)"},
               .TargetDDL = {"CREATE TABLE T (ID INTEGER NOT NULL)"},
               .Master =
                   [](TObjs& m) {
                     TTblData& t = AddTable(m, "T");
                     Column(t, "ID", NotNull());
                     Column(t, "N", NotNull());
                     Column(t, "D", With(Default("7"), NotNull()));
                     Column(t, "S", With(Varchar(10), NotNull()));
                   },
               .Target = [](TObjs& m) { Column(AddTable(m, "T"), "ID", NotNull()); },
               .Rows = {"INSERT INTO T (ID) VALUES (1)", "INSERT INTO T (ID) VALUES (2)"},
               .Kept = {{"SELECT N || '/' || D || '/' || S || '.' FROM T WHERE ID = 1", "0/7/."},
                        {"SELECT COUNT(*) FROM T", "2"}}});

  // The column a computed column reads changes its type and its default: the
  // computed column is taken down for the type change and built again after.
  s.push_back({.Name = "ComputedColumnOverAChangedColumn",
               .MasterDDL = {"CREATE TABLE T (ID INTEGER NOT NULL, A BIGINT DEFAULT 2, C COMPUTED BY (A * 2))"},
               .TargetDDL = {"CREATE TABLE T (ID INTEGER NOT NULL, A INTEGER DEFAULT 1, C COMPUTED BY (A * 2))"},
               .Master = [](TObjs& m) { ComputedOverA(m, With(Type(iftBigInt), Default("2"))); },
               .Target = [](TObjs& m) { ComputedOverA(m, Default("1")); },
               .Rows = {"INSERT INTO T (ID, A) VALUES (1, 3)"},
               .Kept = {{"SELECT C FROM T WHERE ID = 1", "6"}}});

  // A table that becomes a global temporary one is dropped and made anew with
  // its key and its index; its rows go, as the warning says.
  s.push_back(
      {.Name = "TableBecomesGlobalTemporary",
       .MasterDDL = {"CREATE GLOBAL TEMPORARY TABLE G (ID INTEGER NOT NULL, V INTEGER, CONSTRAINT PK_G PRIMARY KEY "
                     "(ID)) ON COMMIT DELETE ROWS",
                     "CREATE INDEX IX_G_V ON G (V)"},
       .TargetDDL = {"CREATE TABLE G (ID INTEGER NOT NULL, V INTEGER, CONSTRAINT PK_G PRIMARY KEY (ID))",
                     "CREATE INDEX IX_G_V ON G (V)"},
       .Master = [](TObjs& m) { KeyedAndIndexed(m, true); },
       .Target = [](TObjs& m) { KeyedAndIndexed(m, false); },
       .Rows = {"INSERT INTO G (ID, V) VALUES (1, 2)"},
       .Kept = {{"SELECT COUNT(*) FROM G", "0"}}});

  // Words Firebird 3 reserves as column names.
  s.push_back({.Name = "ColumnsNamedByReservedWords",
               .MasterDDL = {"CREATE TABLE CAL (ID INTEGER NOT NULL, \"DAY\" INTEGER, \"MONTH\" INTEGER, "
                             "\"START\" INTEGER, \"ROW\" INTEGER, \"RETURN\" INTEGER)",
                             "CREATE INDEX IX_CAL ON CAL (\"DAY\", \"MONTH\")"},
               .TargetDDL = {"CREATE TABLE CAL (ID INTEGER NOT NULL)"},
               .Master =
                   [](TObjs& m) {
                     TTblData& t = AddTable(m, "CAL");
                     Column(t, "ID", NotNull());
                     for (const char* c : {"DAY", "MONTH", "START", "ROW", "RETURN"}) AddColumn(t, c);
                     AddIndex(m, "IX_CAL", "CAL", {"DAY", "MONTH"});
                   },
               .Target = [](TObjs& m) { Column(AddTable(m, "CAL"), "ID", NotNull()); },
               .Rows = {"INSERT INTO CAL (ID) VALUES (1)"},
               .Kept = {{"SELECT ID FROM CAL", "1"}}});

  // A master script read at the default server version names columns that
  // version lets go bare; the Firebird 3 target needs them quoted.
  s.push_back({.Name = "MasterReadAtFirebird15",
               .MasterDDL = {"CREATE TABLE T (ID INTEGER NOT NULL, \"OPEN\" INTEGER, \"ROWS\" INTEGER)",
                             "CREATE INDEX IX_T_OPEN ON T (\"OPEN\", \"ROWS\")"},
               .TargetDDL = {"CREATE TABLE T (ID INTEGER NOT NULL)"},
               .Master =
                   [](TObjs& m) {
                     TTblData& t = AddTable(m, "T");
                     Column(t, "ID", NotNull());
                     AddColumn(t, "OPEN");
                     AddColumn(t, "ROWS");
                     AddIndex(m, "IX_T_OPEN", "T", {"OPEN", "ROWS"});
                   },
               .Target = [](TObjs& m) { Column(AddTable(m, "T"), "ID", NotNull()); },
               .Rows = {"INSERT INTO T (ID) VALUES (1)"},
               .Kept = {{"SELECT ID FROM T", "1"}},
               .MasterVersion = st_FireBird_15});

  // A domain in use changes its length, nullability, default and check; the
  // character set stays (Firebird 3 would take the database's without it).
  s.push_back({.Name = "DomainInUseChanged",
               .MasterDDL = {"CREATE DOMAIN D_TEXT AS VARCHAR(20) CHARACTER SET WIN1252 DEFAULT 'b' NOT NULL "
                             "CHECK (VALUE <> 'y')",
                             "CREATE TABLE T (ID INTEGER NOT NULL, C D_TEXT)"},
               .TargetDDL = {"CREATE DOMAIN D_TEXT AS VARCHAR(10) CHARACTER SET WIN1252 DEFAULT 'a' "
                             "CHECK (VALUE <> 'x')",
                             "CREATE TABLE T (ID INTEGER NOT NULL, C D_TEXT)"},
               .Master =
                   [](TObjs& m) {
                     TextDomainTable(m, With(Win1252(Varchar(20)),
                                             With(Default("'b'"), With(NotNull(), Check("(VALUE <> 'y')")))));
                   },
               .Target =
                   [](TObjs& m) {
                     TextDomainTable(
                         m, With(Win1252(Varchar(10)), With(Default("'a'"), Check("(VALUE <> 'x')"))));
                   },
               .Rows = {"INSERT INTO T (ID, C) VALUES (1, 'kept')"},
               .Kept = {{"SELECT C FROM T WHERE ID = 1", "kept"},
                        {"SELECT RDB$CHARACTER_SET_NAME FROM RDB$CHARACTER_SETS S JOIN RDB$FIELDS F ON "
                         "F.RDB$CHARACTER_SET_ID = S.RDB$CHARACTER_SET_ID WHERE F.RDB$FIELD_NAME = 'D_TEXT'",
                         "WIN1252"}}});

  s.push_back({.Name = "NewDomainOnANewColumn",
               .MasterDDL = {"CREATE DOMAIN D_QTY AS INTEGER DEFAULT 0 CHECK (VALUE >= 0)",
                             "CREATE TABLE T (ID INTEGER NOT NULL, QTY D_QTY)"},
               .TargetDDL = {"CREATE TABLE T (ID INTEGER NOT NULL)"},
               .Master =
                   [](TObjs& m) {
                     AddDomain(m, "D_QTY", With(Type(iftInteger), With(Default("0"), Check("(VALUE >= 0)"))));
                     TTblData& t = AddTable(m, "T");
                     Column(t, "ID", NotNull());
                     Column(t, "QTY", Domain("D_QTY"));
                   },
               .Target = [](TObjs& m) { Column(AddTable(m, "T"), "ID", NotNull()); },
               .Rows = {"INSERT INTO T (ID) VALUES (1)"},
               .Kept = {{"SELECT COUNT(*) FROM T", "1"}}});

  s.push_back({.Name = "GeneratorsAndAnExceptionMessage",
               .MasterDDL = {"CREATE TABLE T (ID INTEGER NOT NULL)", "CREATE GENERATOR G_NEW",
                             "CREATE EXCEPTION E_MSG 'it''s new'"},
               .TargetDDL = {"CREATE TABLE T (ID INTEGER NOT NULL)", "CREATE GENERATOR G_OLD",
                             "CREATE EXCEPTION E_MSG 'old message'"},
               .Master = [](TObjs& m) { GeneratorAndException(m, "G_NEW", "it's new"); },
               .Target = [](TObjs& m) { GeneratorAndException(m, "G_OLD", "old message"); },
               .Rows = {"INSERT INTO T (ID) VALUES (1)"},
               .Kept = {{"SELECT COUNT(*) FROM T", "1"},
                        {"SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'G_OLD'", "0"}}});

  // The parameter list of P changes while Q and the trigger on T, which holds
  // rows, call it: both are emptied first and written again after P.
  s.push_back({.Name = "ProcedureParametersChangeUnderItsCallers",
               .MasterDDL = CallersOfPDDL(true),
               .TargetDDL = CallersOfPDDL(false),
               .Master = [](TObjs& m) { CallersOfP(m, true); },
               .Target = [](TObjs& m) { CallersOfP(m, false); },
               .Rows = {"INSERT INTO T (ID) VALUES (5)"},
               .Kept = {{"SELECT A FROM T WHERE ID = 5", "5"},
                        {"SELECT Y FROM Q(4)", "8"},
                        {"SELECT Y FROM P(2, 5)", "10"}}});

  // V1 changes under V2: V2 goes with it and comes back.
  s.push_back({.Name = "ViewOnAChangedView",
               .MasterDDL = ViewsOnViewsDDL(true, false),
               .TargetDDL = ViewsOnViewsDDL(false, false),
               .Master = [](TObjs& m) { ViewsOnViews(m, true, false); },
               .Target = [](TObjs& m) { ViewsOnViews(m, false, false); },
               .Rows = {"INSERT INTO T (ID, A) VALUES (1, 2)"},
               .Kept = {{"SELECT A FROM V1", "2"}, {"SELECT ID FROM V2", "1"}}});

  // A new view over the changed V1: V1 is rebuilt before it.
  s.push_back({.Name = "NewViewOnAChangedView",
               .MasterDDL = ViewsOnViewsDDL(true, true),
               .TargetDDL = ViewsOnViewsDDL(false, false),
               .Master = [](TObjs& m) { ViewsOnViews(m, true, true); },
               .Target = [](TObjs& m) { ViewsOnViews(m, false, false); },
               .Rows = {"INSERT INTO T (ID, A) VALUES (1, 2)"},
               .Kept = {{"SELECT A FROM V3", "2"}, {"SELECT ID FROM V2", "1"}}});

  // Two views of the target read each other: neither can be dropped while
  // the other reads it, so one is first altered to read nothing.
  s.push_back(
      {.Name = "ViewsReadingEachOtherAreDropped",
       .MasterDDL = {"CREATE TABLE T (ID INTEGER NOT NULL)"},
       .TargetDDL = {"CREATE TABLE T (ID INTEGER NOT NULL)", "CREATE VIEW V1 (ID) AS SELECT ID FROM T",
                     "CREATE VIEW V2 (ID) AS SELECT ID FROM V1", "ALTER VIEW V1 (ID) AS SELECT ID FROM V2"},
       .Master = [](TObjs& m) { Column(AddTable(m, "T"), "ID", NotNull()); },
       .Target =
           [](TObjs& m) {
             Column(AddTable(m, "T"), "ID", NotNull());
             TViwData& v1 = AddView(m, "V1", "SELECT ID FROM V2", {"ID"});
             TViwData& v2 = AddView(m, "V2", "SELECT ID FROM V1", {"ID"});
             m.LinkDepend(&v1, &v2);
             m.LinkDepend(&v2, &v1);
           },
       .Rows = {"INSERT INTO T (ID) VALUES (3)"},
       .Kept = {{"SELECT ID FROM T", "3"}}});

  // Roles and grants: a new role with a grant to it, and a grant WITH GRANT
  // OPTION and a role of the target only, both revoked.
  s.push_back({.Name = "GrantsAddedAndRevoked",
               .MasterDDL = GrantsDDL(true),
               .TargetDDL = GrantsDDL(false),
               .Master = [](TObjs& m) { Grants(m, true); },
               .Target = [](TObjs& m) { Grants(m, false); },
               .Rows = {"INSERT INTO T (ID, A) VALUES (1, 2)"},
               .Kept = {{"SELECT A FROM T WHERE ID = 1", "2"},
                        {"SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'U'", "0"},
                        {"SELECT COUNT(*) FROM RDB$ROLES WHERE RDB$ROLE_NAME = 'OLD_R'", "0"}}});

  // Descriptions in the default mode, the system tables, which a Firebird 3
  // target takes as COMMENT statements.
  s.push_back({.Name = "DescriptionsChanged",
               .MasterDDL = DescribedDDL(true),
               .TargetDDL = DescribedDDL(false),
               .Master = [](TObjs& m) { Described(m, true); },
               .Target = [](TObjs& m) { Described(m, false); },
               .Rows = {"INSERT INTO T (ID, QTY) VALUES (1, 2)"},
               .Kept = {{"SELECT QTY FROM T WHERE ID = 1", "2"},
                        {"SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'",
                         "the table's rows"}}});

  return s;
}

// The head of each CREATE statement of the DDL up to the object's name
// ("CREATE DESCENDING INDEX IX_OFF", "CREATE TABLE \"Order"): the objects
// the extract of a database made from that DDL must show.
std::vector<std::string> CreatedObjects(const std::vector<std::string>& ddl) {
  static const std::vector<std::string_view> kKinds = {
      "TABLE", "INDEX", "DOMAIN", "GENERATOR", "SEQUENCE", "EXCEPTION", "VIEW", "PROCEDURE", "TRIGGER"};
  std::vector<std::string> heads;
  for (const std::string& sql : ddl) {
    std::istringstream words(sql);
    std::string word, head;
    if (!(words >> word) || word != "CREATE") continue;
    head = word;
    bool kind_seen = false;
    while (words >> word) {
      // A name runs into its column or parameter list: "V1(" names V1.
      if (kind_seen) word = word.substr(0, word.find('('));
      head += " " + word;
      if (kind_seen) break;
      kind_seen = std::find(kKinds.begin(), kKinds.end(), word) != kKinds.end();
    }
    heads.push_back(head);
  }
  return heads;
}

void PrintTo(const TScenario& scenario, std::ostream* os) {
  *os << scenario.Name;
}

class ConvergenceLiveTest : public ::testing::TestWithParam<TScenario> {
 protected:
  void SetUp() override {
    if (!IsqlInstalled()) {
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

  auto rig = Compare(sc.Master, sc.MasterVersion, sc.Target);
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
  // isql writes procedures as CREATE OR ALTER.
  for (const std::string& object : CreatedObjects(sc.MasterDDL))
    EXPECT_TRUE(master_extract.find(object) != std::string::npos ||
                master_extract.find("CREATE OR ALTER " + object.substr(7)) != std::string::npos)
        << object << " in\n"
        << master_extract;
  EXPECT_EQ(target_extract, master_extract);

  // The target now has the master's schema: a comparison finds nothing to do.
  auto again = Compare(sc.Master, sc.MasterVersion, sc.Master);
  EXPECT_TRUE(again->Errors.empty());
  EXPECT_EQ(RunnableStatements(*again), std::vector<std::string>{});
  EXPECT_EQ(again->Statements(), (std::vector<std::string>{"SET SQL DIALECT 3", "SET AUTODDL ON"}));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ConvergenceLiveTest, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qln::test

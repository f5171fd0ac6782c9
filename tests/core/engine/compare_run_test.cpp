// What one comparison run gives both models: the target's render settings, keys
// completed and paired once, and the record the passes rebuild from.
#include "core/model/compare_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/column_setups.h"
#include "core/model/constraint.h"
#include "core/model/index.h"
#include "core/model/key_builder.h"
#include "core/model/model_builder.h"

namespace qln::test {
namespace {

using enum TConstraintType;
using enum TDatabaseType;
using enum TIBSQLServerVersionType;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Strings = std::vector<std::string>;

// The statements after the script header.
Strings Body(const TEngineRig& rig) {
  Strings s = rig.Statements();
  s.erase(s.begin(), s.begin() + 2);  // SET SQL DIALECT 3, SET AUTODDL ON
  return s;
}

// Columns named by words Firebird 3 reserves and 1.5 does not, with an index
// and keys on them, named and unnamed.
void OpenRowsSchema(TObjs& m) {
  TTblData& t = AddTable(m, "T", {"ID", "OPEN", "ROWS"});
  t.Flds[0]->Nullable = false;
  AddConstraint(m, ctPKey, "PK_T", "T", {"ID"});
  AddConstraint(m, ctUnique, "", "T", {"OPEN", "ROWS"});
  AddIndex(m, "IX_T", "T", {"ROWS", "OPEN"});
  AddTable(m, "U", {"T_OPEN", "T_ROWS"});
  AddForeignKey(m, "", "U", {"T_OPEN", "T_ROWS"}, "T", {"OPEN", "ROWS"});
}

TEST(CompareRunTest, TwoModelsThatDifferOnlyInServerVersionWriteNoChange) {
  TEngineRig rig;
  rig.Engine.IBServerOptions().SQLServerVersion = st_Firebird_30;
  rig.Master.Fill = [](TObjs& m) {
    m.IBServerOptions().SQLServerVersion = st_FireBird_15;  // a script read at the default version
    OpenRowsSchema(m);
  };
  rig.Target.Fill = [](TObjs& m) {
    m.IBServerOptions().SQLServerVersion = st_Firebird_30;
    OpenRowsSchema(m);
  };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_FALSE(rig.Exec.IsUpdateScript()) << ::testing::PrintToString(rig.Statements());
  EXPECT_THAT(Body(rig), ElementsAre());
}

TEST(CompareRunTest, TheMasterIsWrittenForTheTargetAndKeepsItsOwnSettings) {
  TEngineRig rig;
  rig.Engine.IBServerOptions().SQLServerVersion = st_Firebird_30;
  rig.Master.Fill = [](TObjs& m) {
    m.IBServerOptions().SQLServerVersion = st_FireBird_15;
    m.IBServerOptions().SQLDialect = 1;  // a dialect-1 script: no name is quoted there
    OpenRowsSchema(m);
  };
  rig.Target.Fill = [](TObjs& m) {
    m.IBServerOptions().SQLServerVersion = st_Firebird_30;
    AddTable(m, "T", {"ID"}).Flds[0]->Nullable = false;
    AddConstraint(m, ctPKey, "PK_T", "T", {"ID"});
  };
  rig.Engine.ExtractAndCompareDatabases();
  const Strings body = Body(rig);
  EXPECT_THAT(body, Contains("ALTER TABLE T ADD \"OPEN\" INTEGER"));
  EXPECT_THAT(body, Contains("CREATE INDEX IX_T ON T(\"ROWS\", \"OPEN\")"));
  EXPECT_THAT(body, Contains("ALTER TABLE T ADD UNIQUE (\"OPEN\", \"ROWS\")"));
  // After the run the master model is as it was read.
  EXPECT_EQ(rig.MasterModel().IBServerOptions().SQLServerVersion, st_FireBird_15);
  EXPECT_EQ(rig.MasterModel().IBServerOptions().SQLDialect, 1);
  EXPECT_EQ(rig.MasterModel().Run(), nullptr);
  EXPECT_EQ(static_cast<TIdxData*>(rig.MasterModel().GetIndex("IX_T"))->Def(),
            "CREATE INDEX IX_T ON T(ROWS, OPEN)");
}

TEST(CompareRunTest, ModelsOfTwoDialectsWithoutAConversionAreAnError) {
  TEngineRig rig(dbOracle);
  rig.Master.SetDialect(dbMySQL);
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "t", {"id"}); };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  EXPECT_FALSE(rig.Engine.ExtractDatabases());
  EXPECT_FALSE(rig.Engine.AllowCompare);
  const std::string text =
      "TQuillon.ConvertMaster(): the master (dbMySQL) cannot be compared with the target (dbOracle): a model "
      "is not converted into the target's dialect.";
  EXPECT_THAT(rig.Errors, ElementsAre(text));
  EXPECT_EQ(rig.Engine.MsgManager().ErrCount(), 1);
  rig.Engine.CompareDatabases();
  EXPECT_EQ(rig.Exec.StatementsCount(), 0);
}

// A reader may finish an object after filing it: here the generated names are
// recognised after AddObj, so the keys the lists were given are names. The
// keys are completed once after reading, and the two keys pair.
TEST(CompareRunTest, KeysFinishedAfterFilingStillPair) {
  TEngineRig rig(dbMSSQL);
  auto fill = [](const char* generated) {
    return [generated](TObjs& m) {
      AddTable(m, "ORDERS", {"ID"});
      TCtrData& pk = AddConstraint(m, ctPKey, generated, "ORDERS", {"ID"});
      pk.MSSQLCheckSysName();
    };
  };
  rig.Master.Fill = fill("PK__ORDERS__0519C6AF");
  rig.Target.Fill = fill("PK__ORDERS__7F60ED59");
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_FALSE(rig.Exec.IsUpdateScript()) << ::testing::PrintToString(rig.Statements());
  EXPECT_EQ(rig.MasterModel().Ctr.Keys(0), "ALTER TABLE ORDERS ADD PRIMARY KEY NONCLUSTERED (ID)");
}

// In SQL dialect 3 "Amount" and AMOUNT are two columns: the data of the one
// dropped is lost, and the user is told which two.
TEST(CompareRunTest, AColumnRenamedInLetterCaseOnlyIsWarnedAbout) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID", "Amount"}); };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID", "AMOUNT"}); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(Body(rig), ElementsAre("ALTER TABLE T ADD \"Amount\" INTEGER", "ALTER TABLE T DROP AMOUNT"));
  EXPECT_THAT(
      rig.Engine.WrnScript().Texts(),
      ElementsAre("Column T.AMOUNT is dropped and T.Amount added: the names differ in letter case only, "
                  "and the data of AMOUNT is lost"));
}

// A NOT NULL column added to a table that may hold rows is added nullable,
// filled and then made NOT NULL; a new table has it NOT NULL at once.
TEST(CompareRunTest, ANotNullColumnAddedToATableIsFilledFirst) {
  struct {
    const char* What;
    TIBSQLServerVersionType Version;
    TSetup Column;
    Strings Want;
  } cases[] = {
      {"Firebird 3, the master's default",
       st_Firebird_30,
       With(With(Type(TDBFieldType::iftInteger), NotNull()), Default("5")),
       {"ALTER TABLE T ADD C INTEGER DEFAULT 5", "UPDATE T SET C = 5 WHERE C IS NULL", "COMMIT WORK;",
        "ALTER TABLE T ALTER COLUMN C SET NOT NULL"}},
      {"Firebird 2.5, a date's zero",
       st_Firebird_25,
       With(Type(TDBFieldType::iftDate), NotNull()),
       {"ALTER TABLE T ADD C DATE", "UPDATE T SET C = '1858-11-17' WHERE C IS NULL", "COMMIT WORK;",
        "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'"}},
      {"the domain's default",
       st_Firebird_30,
       With(Domain("DQTY"), NotNull()),
       {"ALTER TABLE T ADD C DQTY", "UPDATE T SET C = 1 WHERE C IS NULL", "COMMIT WORK;",
        "ALTER TABLE T ALTER COLUMN C SET NOT NULL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TEngineRig rig;
    rig.Engine.IBServerOptions().SQLServerVersion = c.Version;
    auto domain = [](TObjs& m) {
      auto d = MakeDomain(&m, "DQTY", TDBFieldType::iftInteger);
      d->fData->SetDefValue("1");
      m.AddObj(std::move(d));
    };
    rig.Master.Fill = [&](TObjs& m) {
      domain(m);
      TTblData& t = AddTable(m, "T", {"ID"});
      c.Column(AddColumn(t, "C"));
      TTblData& n = AddTable(m, "N", {"ID"});
      c.Column(AddColumn(n, "C"));
    };
    rig.Target.Fill = [&](TObjs& m) {
      domain(m);
      AddTable(m, "T", {"ID"});
    };
    rig.Engine.ExtractAndCompareDatabases();
    Strings body = Body(rig);
    // The new table: NOT NULL at once, nothing to fill.
    ASSERT_FALSE(body.empty());
    EXPECT_THAT(body.front(), HasSubstr("CREATE TABLE N("));
    EXPECT_THAT(body.front(), HasSubstr(" NOT NULL"));
    body.erase(body.begin());
    EXPECT_EQ(body, c.Want);
    EXPECT_THAT(rig.Engine.WrnScript().Texts(), Contains(HasSubstr("/T(C)/ is filled with")));
  }
}

}  // namespace
}  // namespace qln::test

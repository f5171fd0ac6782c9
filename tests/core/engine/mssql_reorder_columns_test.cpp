// The MS SQL column order: a table is copied, dropped, created again in the
// master's order and filled back; what the drop took with it comes back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/key_builder.h"
#include "core/model/model_builder.h"
#include "core/model/table.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Strings = std::vector<std::string>;

// A trigger of a table, as the dependency walk finds triggers: by its owner.

// Table T of columns ID, A, B: the master in the order ID, B, A, the target in
// ID, A, B; Extra adds to both sides.
struct TReorderRun {
  bool UpdateColumnPosition = true;
  std::function<void(TObjs&, TTblData&)> Extra = {};

  void In(TEngineRig& rig) const {
    rig.Engine.MSSQLServerOptions().MSSQLCompareOptions().UpdateColumnPosition = UpdateColumnPosition;
    auto fill = [this](std::vector<std::string_view> columns) {
      return [this, columns](TObjs& m) {
        TTblData& t = AddTable(m, "T");
        for (std::string_view c : columns) AddColumn(t, c);
        if (Extra) Extra(m, t);
      };
    };
    rig.Master.Fill = fill({"ID", "B", "A"});
    rig.Target.Fill = fill({"ID", "A", "B"});
    rig.Engine.ExtractAndCompareDatabases();
  }
};

bool IsMaster(const TObjs& m) {
  return m.CompareRole == TCompareRoleType::crMasterRole;
}

TEST(MSSQLReorderColumnsTest, WithoutIdentityCopiesOutAndBackWithoutIdentityInsert) {
  TEngineRig rig(dbMSSQL);
  TReorderRun{}.In(rig);
  EXPECT_THAT(rig.Errors, IsEmpty());
  EXPECT_THAT(rig.Statements(),
              ElementsAre("CREATE TABLE qln$T(ID INTEGER NULL,\nB INTEGER NULL,\nA INTEGER NULL)",
                          "insert into qln$T(ID, B, A)\nselect ID, B, A from T",  //
                          "DROP TABLE T", "CREATE TABLE T(ID INTEGER NULL,\nB INTEGER NULL,\nA INTEGER NULL)",
                          "insert into T(ID, B, A)\nselect ID, B, A from qln$T",  //
                          "DROP TABLE qln$T"));
  // The copy has its own statement kinds; the table keeps its own name.
  std::vector<const TStatement*> st;
  for (int i = 0; i < rig.Exec.StatementsCount(); ++i)
    if (rig.Exec.GetStatement(i)->Typ != TStatType::stComment) st.push_back(rig.Exec.GetStatement(i));
  ASSERT_EQ(st.size(), 6u);
  EXPECT_EQ(st[0]->ObjName, "qln$T");
  EXPECT_EQ(st[0]->Operation, TDbOperation::odbCreate);
  EXPECT_EQ(st[1]->Typ, TStatType::stInsert);
  EXPECT_EQ(st[1]->Operation, TDbOperation::odbInsert);
  EXPECT_EQ(st[5]->Operation, TDbOperation::odbDrop);
  EXPECT_EQ(rig.MasterModel().GetTable("T")->ObjName(), "T");
  EXPECT_THAT(
      rig.Engine.WrnScript().Texts(),
      ElementsAre("Column order of T: the table is copied to qln$T, dropped and created again; run the "
                  "script with \"Break on error\" so that it stops at its first error, or the rows of the "
                  "table may be lost"));
}

TEST(MSSQLReorderColumnsTest, AnIdentityColumnTakesTheCopiedValues) {
  TEngineRig rig(dbMSSQL);
  TReorderRun{.Extra = [](TObjs&, TTblData& t) {
    t.FindFld("ID")->Identity = true;
    // Computed and row-version columns fill themselves: they are not copied.
    AddColumn(t, "TWICE").Body = "(ID * 2)";
    AddColumn(t, "VER", TDBFieldType::iftTimeStamp);
  }}.In(rig);
  const Strings got = rig.Statements();
  ASSERT_EQ(got.size(), 10u) << JoinLines(got, "\n---\n");
  EXPECT_EQ(got[1], "SET IDENTITY_INSERT qln$T ON");
  EXPECT_EQ(got[2], "insert into qln$T(ID, B, A)\nselect ID, B, A from T");
  EXPECT_EQ(got[3], "SET IDENTITY_INSERT qln$T OFF");
  EXPECT_EQ(got[4], "DROP TABLE T");
  EXPECT_EQ(got[6], "SET IDENTITY_INSERT T ON");
  EXPECT_EQ(got[7], "insert into T(ID, B, A)\nselect ID, B, A from qln$T");
  EXPECT_EQ(got[8], "SET IDENTITY_INSERT T OFF");
  EXPECT_EQ(got[9], "DROP TABLE qln$T");
}

// The drop takes the table's key, index and trigger, the foreign key of
// another table on it and the view that reads it; each is created again once
// the rows are back, the foreign key after the key it references.
TEST(MSSQLReorderColumnsTest, WhatTheDropTookIsCreatedAgain) {
  TEngineRig rig(dbMSSQL);
  TReorderRun{.Extra = [](TObjs& m, TTblData& t) {
    AddTable(m, "ITEMS", {"ID", "T_ID"});
    AddConstraint(m, TConstraintType::ctPKey, "PK_T", "T", {"ID"});
    AddForeignKey(m, "FK_ITEMS_T", "ITEMS", {"T_ID"}, "T", {"ID"});
    AddIndex(m, "IX_A", "T", {"A"});
    m.LinkDepend(&AddView(m, "V", "SELECT A FROM T"), &t);
    AddTrigger(m, "TR", "T", 1, "SET NOCOUNT ON");
  }}.In(rig);
  EXPECT_THAT(rig.Errors, IsEmpty());
  EXPECT_THAT(
      rig.Statements(),
      ElementsAre("DROP TRIGGER TR",  //
                  "DROP INDEX T.IX_A",                               //
                  "ALTER TABLE ITEMS DROP CONSTRAINT FK_ITEMS_T",    //
                  "ALTER TABLE T DROP CONSTRAINT PK_T",              //
                  "DROP VIEW V",
                  "CREATE TABLE qln$T(ID INTEGER NULL,\nB INTEGER NULL,\nA INTEGER NULL)",
                  "insert into qln$T(ID, B, A)\nselect ID, B, A from T",  //
                  "DROP TABLE T", "CREATE TABLE T(ID INTEGER NULL,\nB INTEGER NULL,\nA INTEGER NULL)",
                  "insert into T(ID, B, A)\nselect ID, B, A from qln$T",  //
                  "DROP TABLE qln$T",                                     //
                  "CREATE VIEW V\n AS \nSELECT A FROM T",
                  "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY NONCLUSTERED (ID)",
                  "CREATE INDEX IX_A ON T(A)",  //
                  "CREATE TRIGGER TR ON T\n AS\nSET NOCOUNT ON",
                  "ALTER TABLE ITEMS ADD CONSTRAINT FK_ITEMS_T FOREIGN KEY (T_ID) REFERENCES T (ID)"));
}

TEST(MSSQLReorderColumnsTest, NothingWithoutTheOptionOrWhenPartsAreLeftOut) {
  TEngineRig off(dbMSSQL);
  TReorderRun{.UpdateColumnPosition = false}.In(off);
  EXPECT_THAT(off.Statements(), IsEmpty());

  TEngineRig excluded(dbMSSQL);
  TReorderRun{.Extra = [](TObjs& m, TTblData& t) {
    AddColumn(t, "NOTE").CompExclude = IsMaster(m);  // its data must stay as it is
  }}.In(excluded);
  for (const std::string& s : excluded.Statements()) EXPECT_THAT(s, Not(HasSubstr("qln$"))) << s;
  EXPECT_THAT(excluded.Engine.WrnScript().Texts(),
              Contains("Column order of T not changed: parts of the table are left out of the comparison"));
}

}  // namespace
}  // namespace qln::test

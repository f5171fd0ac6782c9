/*
 * Builds a master and a target model in code, runs the comparison engine over them and checks the
 * script that would turn the target into the master. The Fill callbacks of a TEngineRig describe
 * the two sides, ExtractAndCompareDatabases() reads and compares them, and the outcome is read as
 * text from Statements(), as typed entries from rig.Exec, or from warnings and messages. Fill,
 * dialect and options have to be set before that call. Two tests stop after ExtractDatabases() and
 * call MarkExistingTables() themselves, to see the flags it leaves on the master model. A rig
 * given no database type expects a header of two SET statements.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/engine/compare_passes.h"
#include "core/engine/scripted_extract.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/key_builder.h"
#include "core/model/publication.h"
#include "core/model/schema.h"
#include "core/model/table.h"
#include "rtl/hooks.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

TEST(TablePassesTest, AddsTheColumnTheTargetLacks) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID", "C"}); };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  rig.Engine.ExtractAndCompareDatabases();

  EXPECT_TRUE(rig.Errors.empty());
  // An ASSERT, not an EXPECT: the entries are indexed below, so a script of another length has to
  // end the test here.
  ASSERT_THAT(rig.Statements(),
              ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON", "ALTER TABLE T ADD C INTEGER"));
  // The executor's list also holds comment entries, which would shift the indexes. With those left
  // out, 0 and 1 are the header and 2 is the ALTER TABLE.
  std::vector<const TStatement*> real;
  for (int i = 0; i < rig.Exec.StatementsCount(); ++i)
    if (rig.Exec.GetStatement(i)->Typ != TStatType::stComment) real.push_back(rig.Exec.GetStatement(i));
  EXPECT_EQ(real[0]->Typ, TStatType::stSqlDialect);
  EXPECT_EQ(real[1]->Typ, TStatType::stSet);
  EXPECT_EQ(real[2]->Typ, TStatType::stStatement);
  EXPECT_EQ(real[2]->ObjType, TDbObject::dboField);
  EXPECT_EQ(real[2]->Operation, TDbOperation::odbCreate);
  // For a column's statement OwnName is the table the column belongs to, not the column itself.
  EXPECT_EQ(real[2]->OwnName, "T");
}

TEST(TablePassesTest, DropsTheColumnTheMasterLacks) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID", "C"}); };
  rig.Engine.ExtractAndCompareDatabases();

  Strings got = rig.Statements();
  ASSERT_EQ(got.size(), 3u);
  // Searched for, not compared whole, so the test holds if the entry carries more text around the
  // drop. The full text is printed on a failure.
  EXPECT_NE(got[2].find("ALTER TABLE T DROP C"), std::string::npos) << got[2];
  // Counted from the end, because the number of comment entries before the drop is not fixed here.
  // The blank line is an entry of its own, hence 2 and not 1.
  const TStatement* drop = rig.Exec.GetStatement(rig.Exec.StatementsCount() - 2);  // before the blank line
  EXPECT_EQ(drop->Operation, TDbOperation::odbDrop);
  EXPECT_EQ(drop->ObjType, TDbObject::dboField);
}

// T is the same on both sides and adds nothing to the script. OLD has no counterpart in the
// master, and its drop must come after the RECONNECT, which ends whatever use the session still
// makes of the table.
TEST(TablePassesTest, DropsATableOnlyTheTargetHasAfterAReconnect) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  rig.Target.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID"});
    AddTable(m, "OLD", {"ID"});
  };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(),
              ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON", "RECONNECT", "DROP TABLE OLD"));
}

TEST(TablePassesTest, CreatesATableOnlyTheMasterHasWithItsColumns) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID"});
    AddTable(m, "NEW", {"ID", "NAME"});
  };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(), ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON",
                                            "CREATE TABLE NEW(ID INTEGER,\nNAME INTEGER)"));
  // Its columns exist with it: nothing adds them again, nothing moves them.
  const TStatement* create = rig.Exec.GetStatement(3);
  // GetStatement() counts raw entries, comments included. The CREATE is third in Statements() but
  // has index 3 here, so one further entry stands before it.
  EXPECT_EQ(create->ObjName, "NEW");
  EXPECT_EQ(create->Operation, TDbOperation::odbCreate);
}

// MS SQL cannot add a NOT NULL column to a table with rows unless the column
// brings its default: one statement, and the default is not added again.
TEST(TablePassesTest, MSSQLAddsANotNullColumnWithItsDefault) {
  // The type goes to the rig and the dialect to each side separately, so all three have to be set
  // alike.
  TEngineRig rig(TDatabaseType::dbMSSQL);
  rig.Master.SetDialect(TDatabaseType::dbMSSQL);
  rig.Target.SetDialect(TDatabaseType::dbMSSQL);
  rig.Master.Fill = [](TObjs& m) {
    TTblData& t = AddTable(m, "T", {"ID"});
    AddColumn(t, "QTY").Nullable = false;
    // The default is a constraint object of its own, not a property of the column. It finds its
    // column through TblName and the one name in Flds.
    auto c = std::make_unique<TCtrData>(&m);
    c->SetctType(TConstraintType::ctDefault);
    c->SetObjName("DF_QTY");
    c->SetTblName("T");
    c->Flds.Add("QTY");
    c->Body = "(0)";
    // AddObj() takes the ownership, which leaves c empty after the move. The link below therefore
    // needs the returned pointer.
    TDbObj* dflt = m.AddObj(std::move(c));
    // The third argument narrows the dependency from the whole table T to its column QTY.
    m.LinkDepend(dflt, &t, "QTY");
  };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_TRUE(rig.Errors.empty());
  // The single element proves two things: there is no SET header for MS SQL, and DF_QTY is not
  // written a second time by a separate ADD CONSTRAINT.
  EXPECT_THAT(rig.Statements(),
              ElementsAre("ALTER TABLE T ADD QTY INTEGER NOT NULL CONSTRAINT DF_QTY DEFAULT (0)"));
}

// The master stays empty, so KEEP exists only in the target and would be dropped like OLD above.
// CompExclude on the target's object is what prevents it, and only the header is left.
TEST(TablePassesTest, ATableTheUserExcludedIsNotDropped) {
  TEngineRig rig;
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "KEEP", {"ID"}).CompExclude = true; };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(), ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON"));
}

// Columns of one master table in a new order against the target's order.
struct PositionCase {
  // Decides how a position is written: as ALTER COLUMN ... POSITION for Firebird 1.5, or as an
  // UPDATE of the system table RDB$RELATION_FIELDS for InterBase 5.x.
  TIBSQLServerVersionType Version;
  // The statements that follow the two header lines, in the order they must appear.
  Strings Expected;
};

// The target has ID, B and the master ID, C, B. C is added first, which puts it at the end as ID,
// B, C, and only then can positions be given: ID 1, C 2, B 3. Positions count from 1, and ID gets
// its statement although it already stands first.
TEST(TablePassesTest, WritesColumnPositionsPerServerVersion) {
  const PositionCase cases[] = {
      {TIBSQLServerVersionType::st_FireBird_15,
       {"ALTER TABLE T ADD C INTEGER", "ALTER TABLE T ALTER COLUMN ID POSITION 1",
        "ALTER TABLE T ALTER COLUMN C POSITION 2", "ALTER TABLE T ALTER COLUMN B POSITION 3"}},
      {TIBSQLServerVersionType::st_InterBase_5x,
       {"ALTER TABLE T ADD C INTEGER",
        "UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = 1\n WHERE RDB$RELATION_NAME = 'T' AND "
        "RDB$FIELD_NAME = 'ID'",
        "UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = 2\n WHERE RDB$RELATION_NAME = 'T' AND "
        "RDB$FIELD_NAME = 'C'",
        "UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = 3\n WHERE RDB$RELATION_NAME = 'T' AND "
        "RDB$FIELD_NAME = 'B'"}},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.Version)));
    TEngineRig rig;
    rig.Engine.IBServerOptions().IBCompareOptions().UpdateFieldPosition = true;
    rig.Engine.IBServerOptions().SQLServerVersion = c.Version;
    rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID", "C", "B"}); };
    rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID", "B"}); };
    rig.Engine.ExtractAndCompareDatabases();
    Strings got = rig.Statements();
    // Erasing two elements from a shorter vector is undefined behaviour, so the length is checked
    // with an ASSERT first.
    ASSERT_GE(got.size(), 2u);
    got.erase(got.begin(), got.begin() + 2);  // the header
    EXPECT_EQ(got, c.Expected);
    // No blank entry follows the position statements, so the last raw entry is the one for B, the
    // master's last column.
    const TStatement* last = rig.Exec.GetStatement(rig.Exec.StatementsCount() - 1);
    EXPECT_EQ(last->ObjType, TDbObject::dboField);
    EXPECT_EQ(last->Operation, TDbOperation::odbAlter);
    EXPECT_EQ(last->ObjName, "B");
    EXPECT_EQ(last->OwnName, "T");
    // Written once: the flag is cleared.
    EXPECT_FALSE(static_cast<TTblData*>(rig.MasterModel().GetTable("T"))->UpdateFieldPosition());
  }
}

// Both columns exist on both sides, so nothing is added and the order is the only difference. The
// target's B, A becomes A, B by writing the position of each column, A 1 and B 2, in the master's
// order.
TEST(TablePassesTest, AColumnMovedInsideATableGetsItsPosition) {
  TEngineRig rig;
  rig.Engine.IBServerOptions().IBCompareOptions().UpdateFieldPosition = true;
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"A", "B"}); };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"B", "A"}); };
  rig.Engine.ExtractAndCompareDatabases();
  Strings got = rig.Statements();
  EXPECT_THAT(got,
              ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON", "ALTER TABLE T ALTER COLUMN A POSITION 1",
                          "ALTER TABLE T ALTER COLUMN B POSITION 2"));
}

// The option is on, but CREATE TABLE already lists A and B in the master's order, so position
// statements would only repeat it.
TEST(TablePassesTest, NewTablesGetNoPositionStatements) {
  TEngineRig rig;
  rig.Engine.IBServerOptions().IBCompareOptions().UpdateFieldPosition = true;
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "NEW", {"A", "B"}); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(),
              ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON", "CREATE TABLE NEW(A INTEGER,\nB INTEGER)"));
}

// The pre-pass finds a table changed when any column differs in type, length,
// nullability, domain or default, NOT NULL columns included.
TEST(TablePassesTest, MarkExistingTablesSeesEveryColumnDifference) {
  struct Case {
    const char* Name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*Change)(TFldData&);
  };
  const Case cases[] = {
      {"default of a NOT NULL column", [](TFldData& f) { f.SetDefValue("1"); }},
      {"domain of a NOT NULL column", [](TFldData& f) { f.DomainName = "D"; }},
      {"nullability", [](TFldData& f) { f.Nullable = true; }},
      {"type", [](TFldData& f) { f.FieldType = TDBFieldType::iftSmallInt; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TEngineRig rig;
    rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}).Flds[0]->Nullable = false; };
    // Capturing c by reference is fine because the extraction runs inside the same loop pass,
    // while c is still alive.
    rig.Target.Fill = [&c](TObjs& m) {
      TFldData& f = *AddTable(m, "T", {"ID"}).Flds[0];
      f.Nullable = false;
      c.Change(f);
    };
    // Only the reading is done, not the comparison, so the flags are seen as the pre-pass sets
    // them, before later passes can act on them.
    ASSERT_TRUE(rig.Engine.ExtractDatabases());
    MarkExistingTables(rig.Engine);
    auto& t = static_cast<TTblData&>(*rig.MasterModel().GetTable("T"));
    // Exists says that the target has a table or column of that name, Compare that the two are
    // equal. One unequal column is enough to make Compare false for its table too.
    EXPECT_TRUE(t.Exists);
    EXPECT_TRUE(t.Flds[0]->Exists);
    EXPECT_FALSE(t.Flds[0]->Compare);
    EXPECT_FALSE(t.Compare);
  }
}

// The same columns in another order still count as equal. The order is kept apart in
// PositionTarget, the column's index in the target counted from 0, unlike the positions in the
// statements, which count from 1.
TEST(TablePassesTest, MarkExistingTablesFindsEqualTablesUnchanged) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID", "C"}); };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"C", "ID"}); };
  ASSERT_TRUE(rig.Engine.ExtractDatabases());
  MarkExistingTables(rig.Engine);
  auto& t = static_cast<TTblData&>(*rig.MasterModel().GetTable("T"));
  EXPECT_TRUE(t.Compare);
  EXPECT_EQ(t.Flds[0]->PositionTarget, 1);  // ID stands second in the target
  EXPECT_EQ(t.Flds[1]->PositionTarget, 0);
}

// A computed column that reads a table the target lacks waits for that table.
TEST(TablePassesTest, AComputedColumnWaitsForTheTableItReads) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) {
    TTblData& t = AddTable(m, "A", {"ID"});
    TFldData& c = AddColumn(t, "C");
    c.Body = "(SELECT COUNT(*) FROM B)";
    TTblData& b = AddTable(m, "B", {"ID"});
    // The dependency hangs on the column, not on table A, so that only C has to wait.
    m.LinkDepend(&c, &b);
  };
  rig.Engine.ExtractAndCompareDatabases();
  Strings got = rig.Statements();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[2], "CREATE TABLE A(ID INTEGER)");
  EXPECT_EQ(got[3], "CREATE TABLE B(ID INTEGER)");
  // rfind() from position 0 yields 0 only when the text begins with the prefix. How the computed
  // expression is written after it is left open.
  EXPECT_EQ(got[4].rfind("ALTER TABLE A ADD C ", 0), 0u) << got[4];
}

// A column whose statement cannot be built.
class TBrokenFld : public TFldData {
 public:
  using TFldData::TFldData;
  // Fails while the ADD statement is being built. The text "no type" has to come back at the end
  // of the message the user sees.
  std::string CreateDef() override { throw std::runtime_error("no type"); }
};

TEST(TablePassesTest, AColumnThatCannotBeAddedIsReportedAndTheOthersGoOn) {
  std::vector<std::string> shown;
  // The hook is global and not part of the rig, and the lambda writes to a local vector, so it
  // must be removed before the test ends.
  SetShowMessageProc([&shown](std::string_view text) { shown.emplace_back(text); });
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) {
    TTblData& t = AddTable(m, "T", {"ID"});
    // B stands before C in the master, so the failure comes first and the statement for C shows
    // that the pass went on.
    auto broken = std::make_unique<TBrokenFld>(&m);
    broken->SetObjName("B");
    t.AddFld(std::move(broken));
    AddColumn(t, "C");
  };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  rig.Engine.ExtractAndCompareDatabases();
  // Left installed, the hook would write to a vector that no longer exists when a later test shows
  // a message.
  SetShowMessageProc(nullptr);
  EXPECT_THAT(shown, ElementsAre("Create field: T/B: no type"));
  EXPECT_THAT(rig.Statements(),
              ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON", "ALTER TABLE T ADD C INTEGER"));
}

// A table cannot change between temporary and permanent in place. It is
// dropped through the dependency walk, which takes its key, its index and a
// foreign key of another table on it first, and the passes create those again;
// the user is told that the rows go.
TEST(TablePassesTest, ChangingGlobalTemporaryDropsAndCreatesTheTable) {
  TEngineRig rig;
  // Returns the Fill callback for one side: true builds the master, false the target. The flag is
  // captured by value because the outer lambda's parameter is gone by the time the rig calls the
  // inner one.
  auto fill = [](bool temporary) {
    return [temporary](TObjs& m) {
      TTblData& t = AddTable(m, "T", {"ID", "V"});
      t.GlobalTemporary = temporary;
      // tocPreserve becomes the ON COMMIT PRESERVE ROWS clause of the CREATE. A permanent table
      // has no such clause.
      t.TblOnCommit = temporary ? TTblOnCommit::tocPreserve : TTblOnCommit::tocUnknown;
      AddConstraint(m, TConstraintType::ctPKey, "PK_T", "T", {"ID"});
      AddIndex(m, "IX_V", "T", {"V"});
      // Only the target has U and its foreign key. FK_U has to go before the key of T that it
      // refers to, and it is not created again, since the master has neither. U itself is dropped
      // as a surplus table once T is back.
      if (!temporary) {
        AddTable(m, "U", {"T_ID"});
        AddForeignKey(m, "FK_U", "U", {"T_ID"}, "T", {"ID"});
      }
    };
  };
  rig.Master.Fill = fill(true);
  rig.Target.Fill = fill(false);
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(),
              ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON", "ALTER TABLE U DROP CONSTRAINT FK_U", "RECONNECT",
                          "RECONNECT", "/* Drop: IX_V (TIdxData) */\nDROP INDEX IX_V", "RECONNECT",
                          "ALTER TABLE T DROP CONSTRAINT PK_T", "DROP TABLE T",
                          "CREATE GLOBAL TEMPORARY TABLE T(ID INTEGER,\nV INTEGER)\n ON COMMIT PRESERVE ROWS",
                          "RECONNECT", "DROP TABLE U", "CREATE INDEX IX_V ON T(V)",
                          "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (ID)"));
  // The warning goes into a script of its own and does not show up among the statements.
  EXPECT_THAT(
      rig.Engine.WrnScript().Texts(),
      ElementsAre(
          "Table T becomes GLOBAL TEMPORARY: it is dropped and created again, and its rows are lost"));
  // Created anew, the table's columns are not altered as well.
  for (const std::string& st : rig.Statements()) EXPECT_EQ(st.find("ALTER COLUMN"), std::string::npos) << st;
}

// Both options differ, and each gets its own ALTER TABLE, engine first and character set second.
// The table is neither dropped nor created again, and MySQL has no SET header here.
TEST(TablePassesTest, MySQLTableOptionsAreAlteredInPlace) {
  TEngineRig rig(TDatabaseType::dbMySQL);
  rig.Master.Fill = [](TObjs& m) {
    TTblData& t = AddTable(m, "t", {"id"});
    t.MySQLOptions.Engine = "InnoDB";
    t.MySQLOptions.DefCharSet = "utf8";
  };
  rig.Target.Fill = [](TObjs& m) {
    TTblData& t = AddTable(m, "t", {"id"});
    t.MySQLOptions.Engine = "MyISAM";
    t.MySQLOptions.DefCharSet = "latin1";
  };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(),
              ElementsAre("ALTER TABLE `t` ENGINE=InnoDB", "ALTER TABLE `t` DEFAULT CHARSET=utf8"));
}

// The master leaves both options empty, which means that it states nothing about them, not that
// they should be removed. The target keeps its values and the script stays empty.
TEST(TablePassesTest, MySQLOptionsOnlyOneSideStatesAreNoDifference) {
  TEngineRig rig(TDatabaseType::dbMySQL);
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "t", {"id"}); };
  rig.Target.Fill = [](TObjs& m) {
    TTblData& t = AddTable(m, "t", {"id"});
    t.MySQLOptions.Engine = "InnoDB";
    t.MySQLOptions.DefCharSet = "latin1";
  };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_TRUE(rig.Statements().empty());
}

// Hands the schema to the model and returns a reference to it, so that a test can set further
// fields. The model has to accept the schema, because AddObj() returns null for a refused object.
TSchData& AddSchema(TObjs& m, std::string_view name, std::string_view description = {}) {
  auto s = std::make_unique<TSchData>(&m);
  s->SetObjName(name);
  s->Description = description;
  return static_cast<TSchData&>(*m.AddObj(std::move(s)));
}

// public is on both sides and differs only in its description, so it must yield no statement at
// all. The other two have no counterpart: the master's sales is created before the target's
// archive is dropped.
TEST(TablePassesTest, SchemasAreCreatedAndDroppedButNeverPublic) {
  TEngineRig rig(TDatabaseType::dbPostgreSQL);
  rig.Master.SetDialect(TDatabaseType::dbPostgreSQL);
  rig.Target.SetDialect(TDatabaseType::dbPostgreSQL);
  rig.Master.Fill = [](TObjs& m) {
    AddSchema(m, "public");
    AddSchema(m, "sales");
  };
  rig.Target.Fill = [](TObjs& m) {
    AddSchema(m, "archive");
    AddSchema(m, "public", "standard public schema");
  };
  rig.Engine.ExtractAndCompareDatabases();
  // The server's own comment of public stays when the master states none.
  EXPECT_THAT(rig.Statements(), ElementsAre("CREATE SCHEMA sales", "DROP SCHEMA archive"));
}

// Here the master does state a description, so it replaces the server's text. The apostrophe in it
// is doubled to keep the SQL literal whole.
TEST(TablePassesTest, ACommentTheMasterGivesPublicIsWritten) {
  TEngineRig rig(TDatabaseType::dbPostgreSQL);
  rig.Master.SetDialect(TDatabaseType::dbPostgreSQL);
  rig.Target.SetDialect(TDatabaseType::dbPostgreSQL);
  rig.Master.Fill = [](TObjs& m) { AddSchema(m, "public", "master's words"); };
  rig.Target.Fill = [](TObjs& m) { AddSchema(m, "public", "standard public schema"); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(), ElementsAre("COMMENT ON SCHEMA public IS 'master''s words'"));
}

TEST(TablePassesTest, MSSQLBuiltInSchemasStay) {
  TEngineRig rig(TDatabaseType::dbMSSQL);
  rig.Master.SetDialect(TDatabaseType::dbMSSQL);
  rig.Target.SetDialect(TDatabaseType::dbMSSQL);
  // The master has no schemas, so both of these are surplus. GUEST carries a SysName and stays,
  // OLD has none and is dropped.
  rig.Target.Fill = [](TObjs& m) {
    AddSchema(m, "GUEST").SysName = "GUEST";
    AddSchema(m, "OLD");
  };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(), ElementsAre("DROP SCHEMA OLD"));
}

// The same kind of difference that gives a CREATE and a DROP on PostgreSQL leaves nothing but the
// header here.
TEST(TablePassesTest, InterBaseHasNoSchemaStatements) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) { AddSchema(m, "S"); };
  rig.Target.Fill = [](TObjs& m) { AddSchema(m, "OLD"); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(), ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON"));
}

// Adds a publication with a single article for the given table. Two publications of one name but
// with different tables therefore count as changed.
TPblData& AddPublication(TObjs& m, std::string_view name, std::string_view table) {
  auto p = std::make_unique<TPblData>(&m);
  p->SetObjName(name);
  p->SetOwnUser("U");
  // The article takes the publication as its owner, so p must still hold it here. It is moved into
  // the model only after the article has been added.
  auto a = std::make_unique<TPblArtData>(p.get());
  a->TblName = table;
  a->OwnUser = "U";
  p->AddArticle(table, std::move(a));
  return static_cast<TPblData&>(*m.AddObj(std::move(p)));
}

// CHANGED covers A in the master and B in the target, and is replaced by a drop and a create. GONE
// is dropped before that and FRESH is created last. SAME must not appear.
TEST(TablePassesTest, PublicationsAreDroppedChangedAndCreated) {
  TEngineRig rig(TDatabaseType::dbSybaseASA);
  rig.Master.SetDialect(TDatabaseType::dbSybaseASA);
  rig.Target.SetDialect(TDatabaseType::dbSybaseASA);
  rig.Master.Fill = [](TObjs& m) {
    AddPublication(m, "CHANGED", "A");
    AddPublication(m, "FRESH", "A");
    AddPublication(m, "SAME", "A");
  };
  rig.Target.Fill = [](TObjs& m) {
    AddPublication(m, "CHANGED", "B");
    AddPublication(m, "GONE", "A");
    AddPublication(m, "SAME", "A");
  };
  rig.Engine.ExtractAndCompareDatabases();
  // Reduces each statement to name and operation, as the order matters here and not the SQL text.
  // Whatever is not a drop is labelled as a create.
  std::vector<std::string> what;
  for (int i = 0; i < rig.Exec.StatementsCount(); ++i) {
    const TStatement* st = rig.Exec.GetStatement(i);
    if (st->Typ != TStatType::stComment)
      what.push_back(st->ObjName + (st->Operation == TDbOperation::odbDrop ? " drop" : " create"));
  }
  EXPECT_THAT(what, ElementsAre("GONE drop", "CHANGED drop", "CHANGED create", "FRESH create"));
}

}  // namespace
}  // namespace qln::test

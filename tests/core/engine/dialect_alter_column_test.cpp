// The column alterers of MS SQL, MySQL, PostgreSQL, Oracle, SQL Anywhere and
// Sybase ASE, and the MySQL column order, through whole comparisons of one
// table built in code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/alter_column.h"
#include "core/engine/scripted_extract.h"
#include "core/model/column_setups.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/key_builder.h"
#include "core/model/table.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDBFieldType;
using enum TDatabaseType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Strings = std::vector<std::string>;

// One comparison of table Table (column ID, then the column under test) in a
// dialect; Extra adds more to each side.
struct TDialectRun {
  // A run that names no dialect, table or column is MS SQL on T and C, which is why the MS SQL
  // cases below leave these three out.
  TDatabaseType Db = dbMSSQL;
  std::string Table = "T";
  std::string Column = "C";
  // Master is the wanted state and Target the one the script changes: with Master INTEGER and
  // Target VARCHAR(50) the script turns C into INTEGER.
  TSetup Master = {};
  TSetup Target = {};
  // Called once for the master's model and once for the target's, so a callback meant for one side
  // has to look at the model's CompareRole itself.
  std::function<void(TObjs&, TTblData&, TFldData&)> Extra = {};  // both sides

  // The fill callbacks hold a pointer to this run, so the run must live until the comparison below
  // has finished. A temporary run is fine, because the comparison takes place inside this call.
  // Afterwards the caller reads the script and the warnings from its own rig.
  void In(TEngineRig& rig) const {
    auto fill = [this](const TSetup& setup) {
      return [this, setup](TObjs& m) {
        m.ConnectionOptions().UserName.clear();  // no CONNECT comment in the header
        // Both sides get the same ID column first, so the two tables differ in the column under
        // test and in what Extra changes.
        TTblData& t = AddTable(m, Table, {"ID"});
        TFldData& c = AddColumn(t, Column);
        setup(c);
        // Extra comes last, when table and column are complete, and can therefore add a constraint
        // on the column or override what the setup wrote.
        if (Extra) Extra(m, t, c);
      };
    };
    rig.Master.Fill = fill(Master);
    rig.Target.Fill = fill(Target);
    rig.Engine.ExtractAndCompareDatabases();
  }

  // The statements and comments written, blank lines left out.
  Strings Script() const {
    // A fresh rig for each call keeps statements of one case out of the next, and lets a const run
    // be compared repeatedly.
    TEngineRig rig(Db);
    In(rig);
    return ScriptOf(rig);
  }
  // Static and public so that tests which keep their own rig, because they also read its warnings,
  // can get the script in the same form.
  static Strings ScriptOf(const TEngineRig& rig) {
    Strings out;
    for (int i = 0; i < rig.Exec.StatementsCount(); ++i) {
      std::string text = JoinLines(rig.Exec.GetStatement(i)->Text);
      // Trim only decides whether the entry counts as blank; the text itself is kept untrimmed, so
      // a stray space or line break in a statement still fails a test.
      if (!Trim(text).empty()) out.push_back(text);
    }
    return out;
  }
};

// The statements in want are compared whole and in order. An empty list says that the difference
// must write nothing, not even a comment.
struct TDialectCase {
  const char* what;
  TDialectRun run;
  Strings want;
};

// EXPECT_EQ lets the remaining cases run after a failure, and the trace names the case that
// failed, since all of them share this one line.
void CheckDialectScripts(const std::vector<TDialectCase>& cases) {
  for (const TDialectCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.run.Script(), c.want);
  }
}

// The pointer is captured, not the characters, so the text must outlive the setup; the string
// literals passed in this file do.
TSetup Described(const char* text) {
  return [text](TFldData& f) { f.Description = text; };
}

// ---- MS SQL

TEST(MSSQLAlterColumnTest, TypeDefaultCollationAndRowGuidCol) {
  auto integer = Type(iftInteger);
  // A refused conversion keeps its ALTER inside the comment, so a reader sees what was wanted
  // while the server runs nothing. A computed column has no ALTER form here: when its expression
  // goes from ID * 3 to ID * 2, the column is dropped and then added, in that order because both
  // statements use the name C.
  CheckDialectScripts({
      {"VARCHAR(50) to INTEGER",
       {.Master = integer, .Target = Varchar(50)},
       {"ALTER TABLE T ALTER COLUMN C INTEGER NULL"}},
      {"IMAGE to VARCHAR is refused",
       {.Master = Varchar(10), .Target = Type(iftImage)},
       {"/* Datatype conversion is not allowed: IMAGE -> VARCHAR(10)\r\n"
        "ALTER TABLE T ALTER COLUMN C VARCHAR(10) NULL */"}},
      {"a changed default",
       {.Master = With(integer, Default("7")), .Target = With(integer, Default("5"))},
       {"ALTER TABLE T ADD DEFAULT 7 FOR C"}},
      {"a default added",
       {.Master = With(integer, Default("(0)")), .Target = integer},
       {"ALTER TABLE T ADD DEFAULT (0) FOR C"}},
      // There is nothing to add: no "ADD DEFAULT  FOR" without a value.
      {"a default removed", {.Master = integer, .Target = With(integer, Default("5"))}, {}},
      {"a collation",
       {.Master = With(Varchar(10), [](TFldData& f) { f.Collation = "Latin1_General_CS_AS"; }),
        .Target = Varchar(10)},
       {"ALTER TABLE T ALTER COLUMN C VARCHAR(10) COLLATE Latin1_General_CS_AS NULL"}},
      {"made NOT NULL",
       {.Master = With(integer, NotNull()), .Target = integer},
       {"ALTER TABLE T ALTER COLUMN C INTEGER NOT NULL"}},
      {"ROWGUIDCOL added",
       {.Master = With(Type(iftUniqueIdent), [](TFldData& f) { f.RowGuidCol = true; }),
        .Target = Type(iftUniqueIdent)},
       {"ALTER TABLE T ALTER COLUMN C ADD ROWGUIDCOL"}},
      {"ROWGUIDCOL dropped",
       {.Master = Type(iftUniqueIdent),
        .Target = With(Type(iftUniqueIdent), [](TFldData& f) { f.RowGuidCol = true; })},
       {"ALTER TABLE T ALTER COLUMN C DROP ROWGUIDCOL"}},
      {"a computed column is made anew",
       {.Master = [](TFldData& f) { f.Body = "(ID * 2)"; },
        .Target = [](TFldData& f) { f.Body = "(ID * 3)"; }},
       {"ALTER TABLE T DROP COLUMN C", "ALTER TABLE T ADD C AS (ID * 2)"}},
  });
}

TEST(MSSQLAlterColumnTest, ATableOfASchemaIsNamedWithIt) {
  TDialectRun run{.Master = With(Type(iftInteger), Default("1")), .Target = Type(iftInteger)};
  // Set on both sides, so that the schema is no difference of its own. The lower-case name given
  // here comes out in capitals, as SALES.T.
  run.Extra = [](TObjs&, TTblData& t, TFldData&) { t.SetSchema("sales"); };
  EXPECT_THAT(run.Script(), ElementsAre("ALTER TABLE SALES.T ADD DEFAULT 1 FOR C"));
}

// The server gives a column turned NOT NULL nothing for the rows to come
// unless its default is there first.
TEST(MSSQLAlterColumnTest, AColumnMadeNotNullGetsItsDefaultConstraintFirst) {
  TDialectRun run{.Master = With(Type(iftInteger), NotNull()), .Target = Type(iftInteger)};
  run.Extra = [](TObjs& m, TTblData&, TFldData&) {
    // Extra runs for both models. With the constraint on the master alone it is missing from the
    // target and has to be created; on both sides there would be nothing to put before the ALTER.
    if (m.CompareRole == TCompareRoleType::crMasterRole)
      AddConstraint(m, TConstraintType::ctDefault, "DF_C", "T", {"C"}).Body = "(0)";
  };
  // ElementsAre checks the order as well as the texts, and the order is the point here: the
  // constraint DF_C first, NOT NULL second.
  EXPECT_THAT(run.Script(), ElementsAre("ALTER TABLE T ADD CONSTRAINT DF_C DEFAULT (0) FOR C",
                                        "ALTER TABLE T ALTER COLUMN C INTEGER NOT NULL"));
}

TEST(MSSQLAlterColumnTest, CanConvertFollowsTheServersTable) {
  // The fields belong to no model, hence the null owner, and carry nothing but a type, so the
  // answers below depend on the pair of types alone.
  auto field = [](TDBFieldType type) {
    auto f = std::make_unique<TFldData>(nullptr);
    f->FieldType = type;
    return f;
  };
  struct TPair {
    TDBFieldType present, wanted;
    bool can;
  };
  // The table is not symmetrical, so a pair must be read from left to right, present type first.
  // NTEXT and TEXT convert both ways, and CHAR converts to IMAGE while NCHAR does not. IMAGE to
  // VARCHAR is the same refusal that the script test above shows as a commented statement.
  const TPair pairs[] = {
      {iftVarchar, iftInteger, true},      {iftImage, iftVarchar, false},
      {iftInteger, iftText, false},        {iftInteger, iftTimeStamp, true},
      {iftFloat, iftTimeStamp, false},     {iftText, iftNText, true},
      {iftNText, iftVarchar, false},       {iftNText, iftText, true},
      {iftDateTime, iftInteger, false},    {iftDateTime, iftNVarChar, true},
      {iftMoney, iftVarchar, false},       {iftBit, iftMoney, true},
      {iftUniqueIdent, iftNVarChar, true}, {iftUniqueIdent, iftInteger, false},
      {iftTimeStamp, iftImage, true},      {iftImage, iftVarBinary, true},
      {iftBinary, iftUniqueIdent, true},   {iftNChar, iftImage, false},
      {iftChar, iftImage, true},           {iftSqlVariant, iftInteger, false},
      {iftXml, iftNVarChar, false},        {iftXml, iftXml, true},
  };
  for (const TPair& p : pairs) {
    SCOPED_TRACE(std::string(DBFieldTypeName(p.present)) + " -> " + std::string(DBFieldTypeName(p.wanted)));
    // MSSQLCanConvert takes the wanted field first and the present one second, the reverse of the
    // order in TPair. Swapping them would test the opposite conversion.
    EXPECT_EQ(MSSQLCanConvert(*field(p.wanted), *field(p.present)), p.can);
  }
}

// ---- MySQL

TEST(MySQLAlterColumnTest, ModifyKeepsTheCommentAndIsListed) {
  TEngineRig rig(dbMySQL);
  // The description is equal on both sides and only the length differs. MySQL's MODIFY replaces
  // the whole definition, so a statement without the COMMENT clause would wipe the column's
  // comment.
  TDialectRun{.Db = dbMySQL,
              .Table = "order",
              .Column = "b",
              .Master = With(Varchar(20), Described("it's b")),
              .Target = With(Varchar(10), Described("it's b"))}
      .In(rig);
  // The C++ literal holds one backslash: the apostrophe of "it's b" is escaped as \' within the
  // SQL string. The warning checked next names table and column without the backticks.
  EXPECT_THAT(TDialectRun::ScriptOf(rig),
              ElementsAre("ALTER TABLE `order` MODIFY COLUMN `b` VARCHAR(20) COMMENT 'it\\'s b'"));
  EXPECT_THAT(rig.Engine.WrnScript().Texts(), ElementsAre("Modify column: order(b)/"));
  // The warning carries the statement it concerns.
  ASSERT_NE(rig.Engine.WrnScript().begin()->Statement.Get(), nullptr);
  EXPECT_THAT(JoinLines(rig.Engine.WrnScript().begin()->Statement.Get()->Text), HasSubstr("MODIFY COLUMN `b`"));
  // Without a description there is no COMMENT clause, and the names T and C get no backticks.
  EXPECT_THAT((TDialectRun{.Db = dbMySQL, .Master = Varchar(20), .Target = Varchar(10)}.Script()),
              ElementsAre("ALTER TABLE T MODIFY COLUMN C VARCHAR(20)"));
}

// A column's own check is part of its definition: MODIFY writes it, after
// the comment (the server takes none after it), and one left out drops it.
TEST(MySQLAlterColumnTest, TheColumnsOwnCheckGoesWithItsDefinition) {
  const auto checked = [](const char* body) { return [body](TFldData& f) { f.SetCheckDef(body); }; };
  // Type and comment are equal on both sides, so the added check alone causes the statement, yet
  // all three parts are written, because what MODIFY leaves out is lost.
  EXPECT_THAT((TDialectRun{.Db = dbMySQL,
                           .Master = With(Varchar(20), With(Described("b"), checked("(`C` <> '')"))),
                           .Target = With(Varchar(20), Described("b"))}
                   .Script()),
              ElementsAre("ALTER TABLE T MODIFY COLUMN C VARCHAR(20) COMMENT 'b' CHECK (`C` <> '')"));
  // A removed check needs no DROP: the repeated definition simply does not mention it. The last
  // comparison of this test shows that equal checks cause no statement.
  EXPECT_THAT((TDialectRun{.Db = dbMySQL, .Master = Varchar(20), .Target = With(Varchar(20), checked("(`C` > 0)"))}
                   .Script()),
              ElementsAre("ALTER TABLE T MODIFY COLUMN C VARCHAR(20)"));
  EXPECT_THAT((TDialectRun{.Db = dbMySQL,
                           .Master = With(Varchar(20), checked("(`C` > 0)")),
                           .Target = With(Varchar(20), checked("(`C` > 0)"))}
                   .Script()),
              ElementsAre());
}

// Table "order" with INTEGER columns in the given orders; the master's column
// ExcludedColumn, or the whole master table, left out of the comparison.
struct TOrderRun {
  // The tests fill this struct by position: master order, target order, excluded column, excluded
  // table. Moving a member would change the meaning of those lists.
  std::vector<const char*> Master, Target;
  const char* ExcludedColumn = nullptr;
  bool ExcludedTable = false;

  Strings Script() const {
    TEngineRig rig(dbMySQL);
    auto fill = [](const std::vector<const char*>& columns) {
      // The list is copied into the callback, which therefore does not depend on the vector it was
      // made from.
      return [columns](TObjs& m) {
        TTblData& t = AddTable(m, "order");
        for (const char* c : columns) AddColumn(t, c);
      };
    };
    rig.Target.Fill = fill(Target);
    // Exclusions are set on the master only, after its columns exist; the target is filled
    // plainly.
    rig.Master.Fill = [this, fill](TObjs& m) {
      fill(Master)(m);
      auto& t = static_cast<TTblData&>(*m.GetTable("order"));
      t.CompExclude = ExcludedTable;
      // The result of FindFld is used unchecked, so ExcludedColumn must be one of the names in
      // Master.
      if (ExcludedColumn != nullptr) t.FindFld(ExcludedColumn)->CompExclude = true;
    };
    rig.Engine.ExtractAndCompareDatabases();
    return TDialectRun::ScriptOf(rig);
  }
};

TEST(MySQLFixColumnOrderTest, MovesEachColumnThatStandsElsewhereAfterItsPredecessor) {
  // Places are judged by the target as it was read, not as it is after the earlier moves. From a,
  // c, b the first statement already gives a, b, c, yet c gets its statement too, since it stood
  // second and belongs third. Column a stands first on both sides and is left alone.
  EXPECT_THAT((TOrderRun{{"a", "b", "c"}, {"a", "c", "b"}}.Script()),
              ElementsAre("ALTER TABLE `order` MODIFY COLUMN `b` INTEGER AFTER `a`",
                          "ALTER TABLE `order` MODIFY COLUMN `c` INTEGER AFTER `b`"));
  // A column without a predecessor is placed with FIRST. Names that are a keyword or contain a
  // space are quoted both as the moved column and after AFTER.
  EXPECT_THAT((TOrderRun{{"order", "first name"}, {"first name", "order"}}.Script()),
              ElementsAre("ALTER TABLE `order` MODIFY COLUMN `order` INTEGER FIRST",
                          "ALTER TABLE `order` MODIFY COLUMN `first name` INTEGER AFTER `order`"));
  EXPECT_THAT((TOrderRun{{"a", "b"}, {"a", "b"}}.Script()), IsEmpty());
}

TEST(MySQLFixColumnOrderTest, TablesOfDifferentColumnCountsGetNoOrderStatements) {
  // One run has three master columns against two, the other two against three, so both an added
  // and a dropped column are covered. The common columns a and c stand in opposite order in both
  // runs, which would call for moves if the counts were equal.
  for (const Strings& script :
       {TOrderRun{{"a", "b", "c"}, {"c", "a"}}.Script(), TOrderRun{{"c", "a"}, {"a", "b", "c"}}.Script()}) {
    // Without this check an empty script would pass the loop below without testing anything.
    EXPECT_THAT(script, Not(IsEmpty()));  // the column added or dropped
    for (const std::string& st : script) {
      EXPECT_THAT(st, Not(HasSubstr(" AFTER ")));
      EXPECT_THAT(st, Not(HasSubstr(" FIRST")));
    }
  }
}

// The first run takes the target from c, b, a to a, b, c: a goes from third to first and c from
// first to third. An excluded column gets no statement of its own but still serves as the
// predecessor named in another column's. In the second run the whole table is excluded, so its
// reversed order is left as it is.
TEST(MySQLFixColumnOrderTest, ColumnsLeftOutOfTheComparisonStay) {
  // "b" is left out: it is not moved, and "c" still goes after it.
  EXPECT_THAT((TOrderRun{{"a", "b", "c"}, {"c", "b", "a"}, "b"}.Script()),
              ElementsAre("ALTER TABLE `order` MODIFY COLUMN `a` INTEGER FIRST",
                          "ALTER TABLE `order` MODIFY COLUMN `c` INTEGER AFTER `b`"));
  EXPECT_THAT((TOrderRun{{"a", "b"}, {"b", "a"}, nullptr, true}.Script()), IsEmpty());
}

// ---- PostgreSQL

TEST(PGSQLAlterColumnTest, TypeThenDefaultThenNullability) {
  // Type, default and nullability all differ, and PostgreSQL gets one statement for each. The
  // master has neither default nor NOT NULL, so both are dropped after the type is changed.
  TDialectRun run{.Db = dbPostgreSQL,
                  .Table = "orders",
                  .Column = "c",
                  .Master = Varchar(20),
                  .Target = With(Varchar(10), With(NotNull(), Default("'x'")))};
  run.Extra = [](TObjs&, TTblData& t, TFldData&) { t.SetSchema("public"); };
  EXPECT_THAT(run.Script(), ElementsAre("ALTER TABLE public.orders ALTER COLUMN c TYPE varchar(20)",
                                        "ALTER TABLE public.orders ALTER COLUMN c DROP DEFAULT",
                                        "ALTER TABLE public.orders ALTER COLUMN c DROP NOT NULL"));
  // The opposite direction: the default is set before NOT NULL, and the equal type writes nothing.
  // PostgreSQL folds unquoted names to lower case, so Orders needs its quotes while c does not.
  EXPECT_THAT((TDialectRun{.Db = dbPostgreSQL,
                           .Table = "Orders",
                           .Column = "c",
                           .Master = With(Type(iftInteger), With(NotNull(), Default("1"))),
                           .Target = Type(iftInteger)}
                   .Script()),
              ElementsAre("ALTER TABLE \"Orders\" ALTER COLUMN c SET DEFAULT 1",
                          "ALTER TABLE \"Orders\" ALTER COLUMN c SET NOT NULL"));
}

// ---- Oracle

TEST(OracleAlterColumnTest, TypeAndDefaultQuotedAndNullabilityListed) {
  TEngineRig rig(dbOracle);
  TDialectRun{.Db = dbOracle,
              .Table = "ORDER",
              .Master = With(Type(iftVarChar2), [](TFldData& f) { f.CharLength = 20; }),
              .Target = With(With(Type(iftVarChar2), [](TFldData& f) { f.CharLength = 10; }),
                             With(NotNull(), Default("'x'")))}
      .In(rig);
  // A default that the master lacks is written as DEFAULT NULL. The type has a MODIFY of its own,
  // and the nullability appears in no statement, only in the warning checked next.
  EXPECT_THAT(TDialectRun::ScriptOf(rig), ElementsAre("ALTER TABLE \"ORDER\" MODIFY(C VARCHAR2(20))",
                                                      "ALTER TABLE \"ORDER\" MODIFY(C DEFAULT NULL)"));
  EXPECT_THAT(
      rig.Engine.WrnScript().Texts(),
      ElementsAre("Nullable difference not changed /ORDER(C)/: nullable in the master, NOT NULL in the "
                  "target"));
  EXPECT_THAT(
      (TDialectRun{.Db = dbOracle, .Master = With(Type(iftNumber), Default("7")), .Target = Type(iftNumber)}
           .Script()),
      ElementsAre("ALTER TABLE T MODIFY(C DEFAULT 7)"));
}

// ---- SQL Anywhere and Sybase ASE

TEST(ASAAlterColumnTest, DefaultsTypeAndNullability) {
  auto integer = Type(iftInteger);
  auto owned = [](TObjs&, TTblData& t, TFldData&) { t.SetOwnUser("DBA"); };
  // The form of the default depends on both sides: SET DEFAULT when the target had none, MODIFY
  // with the new value when it had another, DROP DEFAULT when the master has none. Type and
  // nullability are separate MODIFY statements, the type first. The owner, once set, is written
  // before the table name.
  CheckDialectScripts({
      {"a default where there was none",
       {.Db = dbSybaseASA, .Master = With(integer, Default("1")), .Target = integer},
       {"ALTER TABLE T ALTER C SET DEFAULT 1"}},
      {"a default changed",
       {.Db = dbSybaseASA,
        .Master = With(integer, Default("2")),
        .Target = With(integer, Default("1")),
        .Extra = owned},
       {"ALTER TABLE DBA.T MODIFY C DEFAULT 2"}},
      {"a default removed",
       {.Db = dbSybaseASA, .Master = integer, .Target = With(integer, Default("1"))},
       {"ALTER TABLE T ALTER C DROP DEFAULT"}},
      {"type and nullability",
       {.Db = dbSybaseASA, .Master = With(Type(iftBigInt), NotNull()), .Target = integer},
       {"ALTER TABLE T MODIFY C BIGINT", "ALTER TABLE T MODIFY C NOT NULL"}},
  });
}

TEST(ASEAlterColumnTest, OnlyTheDefaultIsReplaced) {
  auto integer = Type(iftInteger);
  // A removed default is replaced by NULL, a changed one by the new value. The type change expects
  // an empty script; that it is reported instead is the subject of the next test.
  CheckDialectScripts({
      {"a default removed",
       {.Db = dbSybaseASE, .Master = integer, .Target = With(integer, Default("1"))},
       {"ALTER TABLE T REPLACE C DEFAULT NULL"}},
      {"a default changed",
       {.Db = dbSybaseASE, .Master = With(integer, Default("2")), .Target = With(integer, Default("1"))},
       {"ALTER TABLE T REPLACE C DEFAULT 2"}},
      {"a type change", {.Db = dbSybaseASE, .Master = Type(iftBigInt), .Target = integer}, {}},
  });
}

// What ASE's script cannot change is listed, so that the run does not pass it
// over in silence; a default changed beside it is still replaced.
TEST(ASEAlterColumnTest, ATypeOrNullabilityChangeIsListed) {
  auto integer = Type(iftInteger);
  // Each warning describes the whole column on both sides, type and nullability together, even
  // when only one of them differs. A default is no part of that text, and a difference in the
  // default alone gives no warning.
  const struct {
    const char* what;
    TDialectRun run;
    Strings script, warnings;
  } cases[] = {
      {"a type change",
       {.Db = dbSybaseASE, .Master = Type(iftBigInt), .Target = integer},
       {},
       {"Column difference not changed /T(C)/: BIGINT NULL in the master, INTEGER NULL in the target"}},
      {"nullability and a default",
       {.Db = dbSybaseASE, .Master = With(integer, With(NotNull(), Default("2"))), .Target = integer},
       {"ALTER TABLE T REPLACE C DEFAULT 2"},
       {"Column difference not changed /T(C)/: INTEGER NOT NULL in the master, INTEGER NULL in the target"}},
      {"only a default", {.Db = dbSybaseASE, .Master = With(integer, Default("2")), .Target = integer},
       {"ALTER TABLE T REPLACE C DEFAULT 2"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TEngineRig rig(dbSybaseASE);
    c.run.In(rig);
    Strings alters;
    // Statements are picked by the kind of object they belong to, so whatever else the script
    // holds does not disturb the comparison.
    for (int i = 0; i < rig.Exec.StatementsCount(); ++i)
      if (rig.Exec.GetStatement(i)->ObjType == TDbObject::dboField)
        alters.push_back(JoinLines(rig.Exec.GetStatement(i)->Text));
    EXPECT_EQ(alters, c.script);
    EXPECT_EQ(rig.Engine.WrnScript().Texts(), c.warnings);
  }
}

// DB2 changes no column in place: the change is listed, naming table and
// column, so that it is not lost from sight.
TEST(AlterTableFieldsTest, DB2ChangesNoColumnAndListsTheChange) {
  TEngineRig rig(dbDB2);
  TDialectRun{.Db = dbDB2, .Master = Type(iftBigInt), .Target = Type(iftInteger)}.In(rig);
  // The loop checks the kind of the statements instead of demanding an empty script, so statements
  // that belong to no column would be accepted.
  for (int i = 0; i < rig.Exec.StatementsCount(); ++i)
    EXPECT_NE(rig.Exec.GetStatement(i)->ObjType, TDbObject::dboField)
        << JoinLines(rig.Exec.GetStatement(i)->Text);
  EXPECT_THAT(rig.Engine.WrnScript().Texts(),
              ElementsAre("Column difference not changed /T(C)/: BIGINT in the master, INTEGER in the target"));
}

// ---- What the user left out

TEST(AlterTableFieldsTest, ExcludedTablesAndColumnsAreNeverAltered) {
  // Seven dialects, table or column, and either side make 28 runs; the trace tells which of them
  // failed.
  for (TDatabaseType db : {dbInterBase, dbMSSQL, dbMySQL, dbPostgreSQL, dbOracle, dbSybaseASA, dbSybaseASE}) {
    for (const bool whole_table : {true, false}) {
      for (const bool on_target : {false, true}) {
        SCOPED_TRACE(std::string(ToString(db)) + (whole_table ? ", table" : ", column") +
                     (on_target ? " excluded on the target" : " excluded on the master"));
        // Type, nullability, default and description all differ, so an alterer that overlooked the
        // exclusion would have something to write or to warn about.
        TDialectRun run{
            .Db = db,
            .Master = With(Type(iftBigInt), With(NotNull(), With(Default("2"), Described("new")))),
            .Target = With(Type(iftInteger), Default("1"))};
        run.Extra = [=](TObjs& m, TTblData& t, TFldData& c) {
          // Extra runs for both models, and this line lets only the chosen side through. With
          // on_target false the target compares true != false and returns, while the master
          // compares false != false and goes on to set the mark.
          if ((m.CompareRole == TCompareRoleType::crTargetRole) != on_target) return;
          (whole_table ? static_cast<TDbObj&>(t) : static_cast<TDbObj&>(c)).CompExclude = true;
        };
        TEngineRig rig(db);
        run.In(rig);
        for (int i = 0; i < rig.Exec.StatementsCount(); ++i)
          EXPECT_NE(rig.Exec.GetStatement(i)->ObjType, TDbObject::dboField)
              << JoinLines(rig.Exec.GetStatement(i)->Text);
        // An exclusion is the user's choice and not a change that failed, so it must not be listed
        // as a warning either.
        EXPECT_THAT(rig.Engine.WrnScript().Texts(), IsEmpty());
      }
    }
  }
}

}  // namespace
}  // namespace qln::test

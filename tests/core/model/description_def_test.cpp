// The description statements: one per dialect and kind of object, and on
// InterBase/Firebird one per description mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/domain.h"
#include "core/model/key_builder.h"
#include "core/model/kind_builders.h"
#include "core/model/model_builder.h"
#include "core/model/schema.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using enum TUpdateDescriptionType;
using enum TIBSQLServerVersionType;

// The quote is there to be escaped: inside an SQL literal the expected texts carry it doubled, as
// 'a''b', while the block-comment form keeps a'b unchanged.
constexpr const char* kText = "a'b";

// The objects of one model whose description a case writes: each maker files
// what it needs and answers the object described.
using TMaker = std::function<TDbObj&(TObjs&)>;

// No schema is set here, and the cases depend on that: InterBase expects the bare name T, and MS
// SQL expects no statement at all. Cases that need a schema set it themselves.
TDbObj& TableMaker(TObjs& m) {
  return AddTable(m, "T", {"C"});
}
// The column belongs to the table filed in the model, so the returned reference holds only while
// that model lives. FindField is dereferenced unchecked; the name asked for must be one of those
// passed to AddTable.
TDbObj& TableColumnMaker(TObjs& m) {
  return *AddTable(m, "T", {"C"}).FindField("C");
}
TDbObj& ViewColumnMaker(TObjs& m) {
  return *AddView(m, "V", "SELECT C FROM T", {"C"}).FindField("C");
}
TDbObj& ProcedureMaker(TObjs& m) {
  return AddProcedure(m, "P", "BEGIN END", {"X"});
}
TDbObj& ParameterMaker(TObjs& m) {
  return *AddProcedure(m, "P", "BEGIN END", {"X"}).FindParam("X");
}
TDbObj& IndexMaker(TObjs& m) {
  AddTable(m, "T", {"C"});
  return AddIndex(m, "IX", "T", {"C"});
}
TDbObj& DomainMaker(TObjs& m) {
  return FileIn(m, MakeDomain(&m, "D", TDBFieldType::iftInteger));
}
// The schema HR is set for Oracle, where the expected name is HR.S. The InterBase case uses the
// same maker and expects plain S, so it also checks that the schema is left out there.
TDbObj& GeneratorMaker(TObjs& m) {
  auto g = std::make_unique<TGnrData>(&m);
  g->SetObjName("S");
  g->SetSchema("HR");
  // Filing moves the pointer into the model, so the object must be reached through FileIn's
  // result; g is null from here on.
  return FileIn(m, std::move(g));
}
// Serves two opposite cases: InterBase in comment mode writes COMMENT ON EXCEPTION, while Oracle
// has no word for this kind and yields a fixed comment in place of a statement.
TDbObj& ExceptionMaker(TObjs& m) {
  auto e = std::make_unique<TExcData>(&m);
  e->SetObjName("E");
  return FileIn(m, std::move(e));
}
TDbObj& TriggerMaker(TObjs& m) {
  AddTable(m, "T", {"C"});
  return AddTrigger(m, "TR", "T", 1, "AS BEGIN END");
}
TDbObj& RoleMaker(TObjs& m) {
  return AddRole(m, "R");
}
// The kind that InterBase has no description statement for. With system tables the text survives
// as a block comment, and in comment mode the result is empty.
TDbObj& CheckMaker(TObjs& m) {
  AddTable(m, "T", {"C"});
  return AddConstraint(m, TConstraintType::ctCheck, "CK", "T");
}

// Every kind a description is written for.
const std::vector<TMaker> kEveryKind = {TableMaker,     TableColumnMaker, ViewColumnMaker, ProcedureMaker,
                                        ParameterMaker, IndexMaker,       DomainMaker,     GeneratorMaker,
                                        ExceptionMaker, TriggerMaker,     RoleMaker,       CheckMaker};

// One row of the tables below, filled by position, so the order of the fields matters. Text is the
// whole expected statement, and an empty one means that nothing is written. Mode and Version reach
// only the InterBase options; rows of other dialects leave them at their defaults and set their
// own server options inside Make.
struct TDescriptionCase {
  // Also becomes the last part of the test's name, so it must be unique within its suite and hold
  // only letters, digits and underscores, as GoogleTest demands.
  const char* What;
  TDatabaseType Db;
  TMaker Make;
  const char* Text;
  TUpdateDescriptionType Mode = udSysTables;
  TIBSQLServerVersionType Version = st_Firebird_25;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TDescriptionCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const TDescriptionCase& c, std::ostream* os) {
  *os << c.What;
}

// Carries no state: each case builds its own model in the test body. Both suites below instantiate
// this one fixture.
class DescriptionDefTest : public ::testing::TestWithParam<TDescriptionCase> {};

TEST_P(DescriptionDefTest, WritesTheStatementOfTheDialect) {
  const TDescriptionCase& c = GetParam();
  TModelBuilder b(c.Db);
  TObjs& m = b.Objs();
  m.IBServerOptions().SQLServerVersion = c.Version;
  m.IBServerOptions().IBCompareOptions().UpdateDescriptionMode = c.Mode;
  // The maker runs after the InterBase options are set and may still change other options of the
  // model. The object stays owned by the model, so b has to outlive the DescriptionDef call.
  TDbObj& obj = c.Make(m);
  obj.Description = kText;
  EXPECT_EQ(obj.DescriptionDef(), c.Text);
}

// Rows that name no mode run with system tables on Firebird 2.5, which gives the UPDATE of an RDB$
// table. The same mode with version 3.0 gives COMMENT ON instead, so in those rows the version
// overrides the mode.
INSTANTIATE_TEST_SUITE_P(
    InterBase, DescriptionDefTest,
    ::testing::Values(
        TDescriptionCase{
            "SysTablesTable", dbInterBase, TableMaker,
            "UPDATE RDB$RELATIONS SET RDB$DESCRIPTION = \r\n'a''b'\r\nWHERE RDB$RELATION_NAME = 'T'"},
        TDescriptionCase{"SysTablesColumn", dbInterBase, TableColumnMaker,
                         "UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION = \r\n'a''b'\r\n"
                         "WHERE RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = 'C'"},
        TDescriptionCase{"SysTablesParameter", dbInterBase, ParameterMaker,
                         "UPDATE RDB$PROCEDURE_PARAMETERS SET RDB$DESCRIPTION = \r\n'a''b'\r\n"
                         "WHERE RDB$PROCEDURE_NAME = 'P' AND RDB$PARAMETER_NAME = 'X'"},
        TDescriptionCase{"SysTablesDomain", dbInterBase, DomainMaker,
                         "UPDATE RDB$FIELDS SET RDB$DESCRIPTION = \r\n'a''b'\r\nWHERE RDB$FIELD_NAME = 'D'"},
        TDescriptionCase{"SysTablesRole", dbInterBase, RoleMaker,
                         "UPDATE RDB$ROLES SET RDB$DESCRIPTION = \r\n'a''b'\r\nWHERE RDB$ROLE_NAME = 'R'"},
        // No system table holds it: the description stays a comment.
        TDescriptionCase{"SysTablesOtherKind", dbInterBase, CheckMaker, "/* a'b */"},
        TDescriptionCase{"Firebird3TargetGetsTheComment", dbInterBase, TableMaker,
                         "COMMENT ON TABLE T IS\r\n'a''b'", udSysTables, st_Firebird_30},
        TDescriptionCase{"Firebird3TargetColumn", dbInterBase, TableColumnMaker,
                         "COMMENT ON COLUMN T.C IS\r\n'a''b'", udSysTables, st_Firebird_30},
        TDescriptionCase{"DescribeTable", dbInterBase, TableMaker, "DESCRIBE TABLE T\r\n'a''b'", udDescribe},
        TDescriptionCase{"DescribeViewColumn", dbInterBase, ViewColumnMaker,
                         "DESCRIBE FIELD C VIEW V\r\n'a''b'", udDescribe},
        TDescriptionCase{"DescribeParameter", dbInterBase, ParameterMaker,
                         "DESCRIBE PARAMETER X PROCEDURE P\r\n'a''b'", udDescribe},
        TDescriptionCase{"DescribeExternalFunction", dbInterBase,
                         [](TObjs& m) -> TDbObj& {
                           // Built in place because no other case needs an external function; it
                           // is not among the kinds of kEveryKind either.
                           auto f = std::make_unique<TUdfData>(&m);
                           f->SetObjName("F");
                           return FileIn(m, std::move(f));
                         },
                         "DESCRIBE FUNCTION F\r\n'a''b'", udDescribe},
        TDescriptionCase{"CommentParameter", dbInterBase, ParameterMaker,
                         "COMMENT ON PARAMETER P.X IS\r\n'a''b'", udComment},
        TDescriptionCase{"CommentIndex", dbInterBase, IndexMaker, "COMMENT ON INDEX IX IS\r\n'a''b'",
                         udComment},
        TDescriptionCase{"CommentViewColumn", dbInterBase, ViewColumnMaker,
                         "COMMENT ON COLUMN V.C IS\r\n'a''b'", udComment},
        TDescriptionCase{"CommentGenerator", dbInterBase, GeneratorMaker,
                         "COMMENT ON GENERATOR S IS\r\n'a''b'", udComment},
        TDescriptionCase{"CommentException", dbInterBase, ExceptionMaker,
                         "COMMENT ON EXCEPTION E IS\r\n'a''b'", udComment},
        TDescriptionCase{"CommentOtherKind", dbInterBase, CheckMaker, "", udComment}),
    [](const auto& info) { return std::string(info.param.What); });

// An MS SQL column: a table of dbo, server 2005.
TDbObj& MSSQLColumn(TObjs& m) {
  // A version must be chosen because the result depends on it: 2005 writes the extended property,
  // 2000 writes nothing. Callers that want another version have to set it after this call, or it
  // is overwritten here.
  m.MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2005;
  TTblData& t = AddTable(m, "T", {"C"});
  // Set in lower case but expected as N'DBO' in the statement, so the cases also pin down that the
  // schema name comes out in upper case.
  t.SetSchema("dbo");
  return *t.FindField("C");
}

INSTANTIATE_TEST_SUITE_P(
    OtherDialects, DescriptionDefTest,
    ::testing::Values(
        TDescriptionCase{"MSSQLColumn", dbMSSQL, MSSQLColumn,
                         "exec sys.sp_addextendedproperty @name=N'MS_Description', @value=N'a''b', "
                         "@level0type=N'SCHEMA', @level0name=N'DBO', @level1type=N'TABLE', @level1name=N'T', "
                         "@level2type=N'COLUMN', @level2name=N'C'"},
        TDescriptionCase{"MSSQLOldCompatibility", dbMSSQL,
                         [](TObjs& m) -> TDbObj& {
                           // Level 80 on a 2005 server changes just the owner of the called
                           // procedure, from sys to dbo; the arguments stay the same. It can be
                           // set before MSSQLColumn, which touches the server version and not this
                           // level.
                           m.MSSQLServerOptions().MSSQLDatabaseOptions().CompatibilityLevel = 80;
                           return MSSQLColumn(m);
                         },
                         "exec dbo.sp_addextendedproperty @name=N'MS_Description', @value=N'a''b', "
                         "@level0type=N'SCHEMA', @level0name=N'DBO', @level1type=N'TABLE', @level1name=N'T', "
                         "@level2type=N'COLUMN', @level2name=N'C'"},
        TDescriptionCase{"MSSQL2000HasNone", dbMSSQL,
                         [](TObjs& m) -> TDbObj& {
                           TDbObj& c = MSSQLColumn(m);
                           // Has to follow MSSQLColumn, which sets 2005 itself. The change still
                           // counts because the version is read when DescriptionDef runs, not when
                           // the column is built.
                           m.MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2000;
                           return c;
                         },
                         ""},
        TDescriptionCase{"MSSQLTriggerWithoutSchema", dbMSSQL,
                         [](TObjs& m) -> TDbObj& {
                           // With no schema the trigger itself takes level 0 and the statement
                           // ends there. A table without a schema, further down, gets no statement
                           // instead.
                           m.MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2008;
                           return TriggerMaker(m);
                         },
                         "exec sys.sp_addextendedproperty @name=N'MS_Description', @value=N'a''b', "
                         "@level0type=N'TRIGGER', @level0name=N'TR'"},
        TDescriptionCase{"MSSQLIndexOfAView", dbMSSQL,
                         [](TObjs& m) -> TDbObj& {
                           m.MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2008;
                           AddView(m, "V", "SELECT 1 AS C", {"C"}).SetSchema("dbo");
                           // The view has its schema before the keys are completed, and the index
                           // that refers to it by the bare name V is added after that. The
                           // expected level 1 type is VIEW, so the index's owner must be
                           // recognised as a view and not taken for a table.
                           m.CompleteKeys();
                           TIdxData& ix = AddIndex(m, "IX", "V", {"C"});
                           ix.SetSchema("dbo");
                           return ix;
                         },
                         "exec sys.sp_addextendedproperty @name=N'MS_Description', @value=N'a''b', "
                         "@level0type=N'SCHEMA', @level0name=N'DBO', @level1type=N'VIEW', @level1name=N'V', "
                         "@level2type=N'INDEX', @level2name=N'IX'"},
        TDescriptionCase{"MSSQLWithoutSchemaHasNoLevelZero", dbMSSQL,
                         [](TObjs& m) -> TDbObj& {
                           m.MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2008;
                           // TableMaker sets no schema, so level 0 has no name to carry and the
                           // result is empty although the server version supports descriptions.
                           return TableMaker(m);
                         },
                         ""},
        TDescriptionCase{"OracleSequence", dbOracle, GeneratorMaker, "COMMENT ON SEQUENCE HR.S IS\r\n'a''b'"},
        TDescriptionCase{"OracleColumnOfASchemasTable", dbOracle,
                         [](TObjs& m) -> TDbObj& {
                           TTblData& t = AddTable(m, "T", {"C"});
                           // With a schema the column's name has three parts, HR.T.C; the Anywhere
                           // column case, whose table has none, expects T.C.
                           t.SetSchema("HR");
                           return *t.FindField("C");
                         },
                         "COMMENT ON COLUMN HR.T.C IS\r\n'a''b'"},
        TDescriptionCase{"OracleKindWithoutAWord", dbOracle, ExceptionMaker, "/* COMMENT ON... */"},
        TDescriptionCase{"AnywhereProcedure", dbSybaseASA, ProcedureMaker,
                         "COMMENT ON PROCEDURE P IS\r\n'a''b'"},
        TDescriptionCase{"AnywhereColumn", dbSybaseASA, TableColumnMaker,
                         "COMMENT ON COLUMN T.C IS\r\n'a''b'"},
        TDescriptionCase{"PostgreSQLTable", dbPostgreSQL,
                         [](TObjs& m) -> TDbObj& {
                           // On PostgreSQL the names keep their lower case and the literal follows
                           // IS on the same line, where the InterBase, Oracle and Anywhere texts
                           // break the line after IS.
                           TDbObj& t = AddTable(m, "t", {"c"});
                           t.SetSchema("public");
                           return t;
                         },
                         "COMMENT ON TABLE public.t IS 'a''b'"},
        TDescriptionCase{"PostgreSQLColumn", dbPostgreSQL,
                         [](TObjs& m) -> TDbObj& {
                           TDbObj& t = AddTable(m, "t", {"c"});
                           t.SetSchema("public");
                           return *t.FindField("c");
                         },
                         "COMMENT ON COLUMN public.t.c IS 'a''b'"},
        // A function is named by its arguments; its result type is no part of the name.
        TDescriptionCase{"PostgreSQLFunction", dbPostgreSQL,
                         [](TObjs& m) -> TDbObj& {
                           // The input a and the output r are both declared so that the expected
                           // signature, f(IN a integer), can show that r is left out.
                           TPrcData& f = AddProcedure(m, "f", "SELECT a", {"a"}, {"r"});
                           f.SetSchema("public");
                           f.Func = true;
                           // The direction supplies the word IN of the signature. InOut is reached
                           // through TFldData, so the cast relies on AddProcedure having made the
                           // parameter as that type.
                           static_cast<TFldData*>(f.FindParam("a"))->InOut = TParamInOutType::ioIn;
                           return f;
                         },
                         "COMMENT ON FUNCTION public.f(IN a integer) IS 'a''b'"},
        TDescriptionCase{"PostgreSQLTrigger", dbPostgreSQL,
                         [](TObjs& m) -> TDbObj& {
                           // The statement names the trigger together with its table, so the table
                           // is filed first. It has no schema here, hence the bare "tr ON t".
                           AddTable(m, "t", {"c"});
                           return AddTrigger(m, "tr", "t", 1, "");
                         },
                         "COMMENT ON TRIGGER tr ON t IS 'a''b'"},
        TDescriptionCase{
            "PostgreSQLViewColumnHasNone", dbPostgreSQL,
            [](TObjs& m) -> TDbObj& { return *AddView(m, "v", "SELECT 1", {"c"}).FindField("c"); }, ""},
        TDescriptionCase{"DB2HasNone", dbDB2, TableMaker, ""},
        TDescriptionCase{"ASEHasNone", dbSybaseASE, TableMaker, ""}),
    [](const auto& info) { return std::string(info.param.What); });

// Runs 6 dialects against 12 kinds, 72 combinations, each with a fresh model so that the fixed
// names T, P or V of one maker never meet those of another.
TEST(DescriptionDef, NoneWithoutDescriptionsComparedOrForAnExcludedObject) {
  for (TDatabaseType db : {dbInterBase, dbMSSQL, dbOracle, dbPostgreSQL, dbMySQL, dbSybaseASA}) {
    for (std::size_t i = 0; i < kEveryKind.size(); ++i) {
      // The makers carry no names, so a failure reports the position in kEveryKind, counted from
      // 0: kind 5 is IndexMaker.
      SCOPED_TRACE(std::string(ToString(db)) + " kind " + std::to_string(i));
      TModelBuilder b(db);
      // Matters for MS SQL: a version such as 2000 writes no descriptions at all, and the checks
      // below would then pass without testing the two switches.
      b.Objs().MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2008;
      TDbObj& obj = kEveryKind[i](b.Objs());
      obj.Description = kText;
      b.Objs().CompareObjects.Exclude(TCmpObjType::coDescription);
      EXPECT_EQ(obj.DescriptionDef(), "");
      // Descriptions are switched on again before the object is excluded, so the second empty
      // result can come from CompExclude and not from the option tested above.
      b.Objs().CompareObjects.Include(TCmpObjType::coDescription);
      obj.CompExclude = true;
      EXPECT_EQ(obj.DescriptionDef(), "");
    }
  }
}

// MySQL takes the comment with the table's or column's definition; a
// backslash in it is doubled, or MySQL would read an escape.
TEST(DescriptionDef, MySQLDoublesABackslash) {
  TModelBuilder b(dbMySQL);
  TTblData& t = AddTable(b.Objs(), "T", {"C"});
  // The C++ literal is the three characters a\b, and the expected text holds a\\b, four
  // characters, between its quotes.
  t.Description = "a\\b";
  EXPECT_EQ(t.DescriptionDef(), "ALTER TABLE T COMMENT = 'a\\\\b'");
  TDbObj& c = *t.FindField("C");
  c.Description = "a\\b";
  // MODIFY COLUMN replaces the whole column definition in MySQL, so the type has to be repeated; a
  // statement with the comment alone would not do.
  EXPECT_EQ(c.DescriptionDef(), "ALTER TABLE T MODIFY COLUMN C INTEGER COMMENT 'a\\\\b'");
  // The server takes the comment only before the column's own check.
  static_cast<TFldData&>(c).SetCheckDef("(`C` > 0)");
  EXPECT_EQ(c.DescriptionDef(), "ALTER TABLE T MODIFY COLUMN C INTEGER COMMENT 'a\\\\b' CHECK (`C` > 0)");
  // A routine's parameter is no table column.
  TDbObj& x = ParameterMaker(b.Objs());
  // The parameter sits in the same model as the table, and its text is not empty, so the empty
  // result comes from the kind of object and not from a missing description.
  x.Description = "a";
  EXPECT_EQ(x.DescriptionDef(), "");
}

TEST(DescriptionDef, ADescriptionLeftAsACommentCannotEndItEarly) {
  // No mode or version is set, so the test relies on the model's defaults leading a check
  // constraint to the block comment, as in the SysTablesOtherKind case.
  TModelBuilder b(dbInterBase);
  TDbObj& check = CheckMaker(b.Objs());
  check.Description = "x */ DROP TABLE T; /*";
  EXPECT_EQ(check.DescriptionDef(), "/* x * / DROP TABLE T; /* */");
}

// The statement runs on the target: a Firebird 3 target gets the COMMENT
// whatever version the master was read at, and a Firebird 2.5 target the
// system-table update even from a Firebird 3 master.
TEST(DescriptionDef, TheTargetsVersionDecidesOnFirebird3) {
  for (bool target_is_3 : {true, false}) {
    // Pair() is not called: a master object reaches the target's options through the link that the
    // pair sets up when it is built.
    TComparePair p(dbInterBase);
    // The two sides get opposite versions in both rounds, so a result taken from the master's
    // version would fail each time. In the first round the master is 2.5 and the target 3.0, and
    // COMMENT is expected.
    p.Master.Objs().IBServerOptions().SQLServerVersion = target_is_3 ? st_Firebird_25 : st_Firebird_30;
    p.Target.Objs().IBServerOptions().SQLServerVersion = target_is_3 ? st_Firebird_30 : st_Firebird_25;
    TDbObj& t = AddTable(p.Master.Objs(), "T");
    t.Description = kText;
    EXPECT_EQ(t.DescriptionDef(), target_is_3 ? "COMMENT ON TABLE T IS\r\n'a''b'"
                                              : "UPDATE RDB$RELATIONS SET RDB$DESCRIPTION = \r\n'a''b'\r\n"
                                                "WHERE RDB$RELATION_NAME = 'T'");
  }
  // A target database of on-disk structure 12 is a Firebird 3 one too.
  TComparePair p(dbInterBase);
  // Only the structure version is set and both server versions keep their defaults, so the 12
  // alone has to bring about the COMMENT form.
  p.Target.Objs().IBServerOptions().IBDatabaseOptions().ODSMajorVersion = 12;
  TDbObj& t = AddTable(p.Master.Objs(), "T");
  t.Description = kText;
  EXPECT_EQ(t.DescriptionDef(), "COMMENT ON TABLE T IS\r\n'a''b'");
}

}  // namespace
}  // namespace qln::test

// Tables, columns, constraints, indexes, user types, rules and defaults of
// T-SQL scripts, and the stored texts of a SQL Server catalogue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/bound_default.h"
#include "parsers/mssql/mssql_parse.h"

namespace qln::test {
namespace {

using enum TDBFieldType;
using enum TConstraintType;
using enum TMsgType;
using Lines = std::vector<std::string>;

// Feeds whole scripts to the SQL Server parser and checks the tables, keys, indexes and types left
// in the model, with the errors and warnings given on the way. The script is usually parsed as the
// TMSParse object is built, after which objects are looked up by keys in upper case that begin
// with the schema, while Constraints() takes the bare table name. The last tests work the other
// way round: they put objects into the model by hand and let the parser read the texts stored in
// them.
Lines Names(const TKeyColumns& columns) {
  return columns.Names();
}

// ---- CREATE TABLE

class TSqlCreateTableTest : public ::testing::Test {
 protected:
  TMSParse p{
      "CREATE TABLE dbo.t (id int IDENTITY(0,0) NOT NULL CONSTRAINT pk PRIMARY KEY CLUSTERED, a int DEFAULT "
      "((0)), "
      "b int UNIQUE, s AS a * 2 PERSISTED, f FLOAT(10), g FLOAT(30), n NVARCHAR(MAX), v VARBINARY, c CHAR, "
      "d datetime2(3), r int REFERENCES u(id) ON DELETE SET NULL, CHECK (a > 0), FOREIGN KEY (b) REFERENCES "
      "s2.w (k))"};
  TFldData* Col(std::string_view name) const { return p.Column("DBO.T", name); }
};

TEST_F(TSqlCreateTableTest, ReadsEveryColumnForm) {
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  TTblData* t = p.Table("DBO.T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Schema(), "DBO");
  ASSERT_EQ(t->FldCount(), 11);
  // Positions count from 0, so the eleventh and last column stands at 10.
  EXPECT_EQ(Col("R")->Position, 10);

  EXPECT_TRUE(Col("ID")->Identity);
  EXPECT_EQ(Col("ID")->IdentitySeed(), 1);  // IDENTITY(0,0) is the server's (1,1)
  EXPECT_EQ(Col("ID")->IdentityIncrement(), 1);
  EXPECT_FALSE(Col("ID")->Nullable);
  // The column's own default stays empty, because the clause is held as a constraint of type
  // ctDefault, which the next test checks.
  EXPECT_EQ(Col("A")->DefValue(), "");
  EXPECT_TRUE(Col("B")->Nullable);  // a unique key allows NULL
  // Expressions keep the case of the script, while names are folded to upper case.
  EXPECT_EQ(Col("S")->Body, "a * 2");
  EXPECT_TRUE(Col("S")->Persisted);
  // SQL Server has two sizes of float: a precision of up to 24 is real, a higher one is float(53).
  // So FLOAT(10) becomes real, and FLOAT(30) is held with 53, not 30.
  EXPECT_EQ(Col("F")->FieldType, iftReal);
  EXPECT_EQ(Col("G")->FieldType, iftFloat);
  EXPECT_EQ(Col("G")->Precision, 53);
  // MAX is held as -1, a VARBINARY without a length as 0 and a CHAR without one as 1.
  EXPECT_EQ(Col("N")->CharLength, -1);
  EXPECT_EQ(Col("V")->CharLength, 0);
  EXPECT_EQ(Col("C")->CharLength, 1);
  // A type without a field type of its own is held like a user type, by its name. The 3 in
  // datetime2(3) is not kept for comparison, and the warning below says so.
  EXPECT_EQ(Col("D")->FieldType, iftDomain);
  EXPECT_EQ(Col("D")->DomainName, "DATETIME2");
  EXPECT_EQ(
      p.Messages(mt_Wrn),
      (std::vector<TMSMessage>{
          {"Type DATETIME2 of column T.D read by its name: its precision is not compared", 1, mt_Wrn}}));
}

TEST_F(TSqlCreateTableTest, ReadsEveryConstraintForm) {
  TCtrData* pk = p.Constraint("DBO.PK");
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->ctType(), ctPKey);
  EXPECT_TRUE(pk->Clustered);
  EXPECT_EQ(Names(pk->Flds), Lines{"ID"});

  const auto defaults = p.Constraints("T", ctDefault);
  ASSERT_EQ(defaults.size(), 1u);
  // One of the two pairs of brackets around ((0)) is taken off.
  EXPECT_EQ(defaults[0]->Body, "(0)");
  EXPECT_EQ(defaults[0]->Schema(), "DBO");
  EXPECT_EQ(Names(defaults[0]->Flds), Lines{"A"});

  const auto uniques = p.Constraints("T", ctUnique);
  ASSERT_EQ(uniques.size(), 1u);
  EXPECT_EQ(uniques[0]->Schema(), "DBO");
  // A unique key is not clustered unless the script asks for it.
  EXPECT_FALSE(uniques[0]->Clustered);

  // Unnamed keys are filed by their definitions.
  const auto fks = p.Constraints("T", ctFKey);
  ASSERT_EQ(fks.size(), 2u);
  // The order of the two keys is not relied on: the one over column R is picked out first, and the
  // other must then be the one over B.
  const TCtrData* on_r = Names(fks[0]->Flds) == Lines{"R"} ? fks[0] : fks[1];
  const TCtrData* on_b = on_r == fks[0] ? fks[1] : fks[0];
  EXPECT_EQ(Names(on_r->Flds), Lines{"R"});
  EXPECT_EQ(on_r->RefTblName(), "U");
  // A referenced table written without a schema is taken to be in DBO, while s2.w below keeps its
  // own.
  EXPECT_EQ(on_r->RefSchema(), "DBO");
  EXPECT_EQ(on_r->OnDelete, TUDAction::udaNull);
  EXPECT_EQ(Names(on_b->Flds), Lines{"B"});
  EXPECT_EQ(on_b->RefTblName(), "W");
  EXPECT_EQ(on_b->RefSchema(), "S2");
  EXPECT_EQ(Names(on_b->RefFlds), Lines{"K"});

  const auto checks = p.Constraints("T", ctCheck);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0]->Body, "(a > 0)");
  EXPECT_EQ(checks[0]->Schema(), "DBO");
}

// The table #t is temporary, so it stays out of the model, but ##t is kept. A column written as
// just "timestamp" takes its type as its name; "timestamp datetime" is an ordinary column that
// happens to have that name.
TEST(TSqlTableTest, TemporaryTablesAndTimestampColumns) {
  TMSParse p(
      "CREATE TABLE #t (a int DEFAULT 0 PRIMARY KEY)\nGO\nCREATE TABLE ##t (a int)\nGO\n"
      "CREATE TABLE x (timestamp, y int)\nGO\nCREATE TABLE z (timestamp datetime NOT NULL)");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  EXPECT_EQ(p.Table("DBO.#T"), nullptr);
  // No other table in the script has a constraint, so zero shows that the default and primary key
  // of #t were left out with it.
  EXPECT_EQ(p.Model.Ctr.Count(), 0);
  EXPECT_NE(p.Table("DBO.##T"), nullptr);
  ASSERT_NE(p.Column("DBO.X", "TIMESTAMP"), nullptr);
  EXPECT_EQ(p.Column("DBO.X", "TIMESTAMP")->FieldType, iftTimeStamp);
  ASSERT_NE(p.Column("DBO.Z", "TIMESTAMP"), nullptr);
  EXPECT_EQ(p.Column("DBO.Z", "TIMESTAMP")->FieldType, iftDateTime);
  EXPECT_FALSE(p.Column("DBO.Z", "TIMESTAMP")->Nullable);
}

TEST(TSqlTableTest, KeysAndDefaults) {
  TMSParse p(
      "CREATE TABLE t (a int, b int, c int DEFAULT ((1))+((2)), d int CONSTRAINT df_d DEFAULT 5,\n"
      "  CONSTRAINT pk PRIMARY KEY CLUSTERED (a, b DESC), UNIQUE NONCLUSTERED (c), CHECK NOT FOR REPLICATION "
      "((d > 0)),\n"
      "  FOREIGN KEY (c) REFERENCES u ON UPDATE CASCADE ON DELETE SET DEFAULT NOT FOR REPLICATION)");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  // The script does not say NOT NULL for a or b; the primary key makes them so. The unique key on
  // c leaves it nullable.
  EXPECT_FALSE(p.Column("DBO.T", "A")->Nullable);
  EXPECT_FALSE(p.Column("DBO.T", "B")->Nullable);
  EXPECT_TRUE(p.Column("DBO.T", "C")->Nullable);
  TCtrData* pk = p.Constraint("DBO.PK");
  ASSERT_NE(pk, nullptr);
  ASSERT_EQ(pk->Flds.Count(), 2);
  EXPECT_EQ(pk->Flds[1].Name, "B");
  ASSERT_NE(pk->Flds[1].Fld, nullptr);
  // Here 2 means descending, as b is written with DESC in the key.
  EXPECT_EQ(pk->Flds[1].Fld->IndexSortType, 2);
  const auto defaults = p.Constraints("T", ctDefault);
  ASSERT_EQ(defaults.size(), 2u);
  // The first and last brackets do not belong together. Taking them off would leave (1))+((2), so
  // the text must stay as written.
  EXPECT_EQ(defaults[0]->Body, "((1))+((2))");
  EXPECT_EQ(defaults[1]->ObjName(), "DF_D");
  // A bare 5 gains a pair of brackets, so that 5, (5) and ((5)) would come to the same body and
  // compare as equal.
  EXPECT_EQ(defaults[1]->Body, "(5)");
  const auto checks = p.Constraints("T", ctCheck);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0]->Body, "(d > 0)");
  EXPECT_TRUE(checks[0]->NotForReplication);
  const auto fks = p.Constraints("T", ctFKey);
  ASSERT_EQ(fks.size(), 1u);
  // The reference names no columns, yet both actions and the replication clause after it must be
  // read.
  EXPECT_EQ(fks[0]->OnUpdate, TUDAction::udaCascade);
  EXPECT_EQ(fks[0]->OnDelete, TUDAction::udaDefault);
  EXPECT_TRUE(fks[0]->NotForReplication);
}

TEST(TSqlTableTest, ConstraintsBelongToTheirTablesSchema) {
  // Two tables of one name in two schemas: each keeps its own keys and columns.
  TMSParse p(
      "CREATE TABLE a.t (x int, y int)\nGO\nCREATE TABLE b.t (x int, y int CONSTRAINT df_y DEFAULT 1 "
      "CONSTRAINT uq_y UNIQUE)\nGO\nALTER TABLE b.t ADD CONSTRAINT pk_b PRIMARY KEY (x)\nGO\n"
      "ALTER TABLE b.t WITH CHECK ADD CONSTRAINT ck_y CHECK (y > 0)");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  // The constraints arrive by two ways, as column clauses and through ALTER TABLE. None is written
  // with a schema, and each must take that of its table.
  for (const char* key : {"B.PK_B", "B.DF_Y", "B.UQ_Y", "B.CK_Y"}) {
    SCOPED_TRACE(key);
    // The full key is used because Constraints() goes by table name alone and would mix a.t with
    // b.t.
    TCtrData* c = p.Constraint(key);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Schema(), "B");
    EXPECT_EQ(c->TblName(), "T");
  }
  EXPECT_TRUE(p.Constraint("B.CK_Y")->WithCheck);
  // The primary key added to b.t makes its own x NOT NULL and must not touch the x of a.t. The
  // unique key and the check leave y nullable.
  EXPECT_FALSE(p.Column("B.T", "X")->Nullable);
  EXPECT_TRUE(p.Column("A.T", "X")->Nullable);
  EXPECT_TRUE(p.Column("B.T", "Y")->Nullable);
}

TEST(TSqlTableTest, TableOptionsAndFileGroups) {
  TMSParse p(
      "CREATE TABLE t (a int NOT NULL, b text COLLATE Latin1_General_CI_AS ROWGUIDCOL,\n"
      " c xml (CONTENT dbo.coll), e numeric, f decimal(10, 2), g char varying(5), h double precision,\n"
      " CONSTRAINT pk PRIMARY KEY NONCLUSTERED (a) WITH (FILLFACTOR = 90, PAD_INDEX = ON) ON [INDEXES],\n"
      " INDEX ix_b UNIQUE CLUSTERED (b))\n"
      "ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  TTblData* t = p.Table("DBO.T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->FileGroup, "PRIMARY");
  EXPECT_EQ(p.Column("DBO.T", "B")->Collation, "LATIN1_GENERAL_CI_AS");
  EXPECT_TRUE(p.Column("DBO.T", "B")->RowGuidCol);
  // The name of the schema collection is folded to upper case, so this text is not a plain copy of
  // the script.
  EXPECT_EQ(p.Column("DBO.T", "C")->XmlBody(), "(CONTENT DBO.COLL)");
  // A numeric without a precision takes the default of 18.
  EXPECT_EQ(p.Column("DBO.T", "E")->Precision, 18);
  EXPECT_EQ(p.Column("DBO.T", "F")->Scale, 2);
  // The two-word types are read as one: char varying(5) is varchar(5), and double precision is
  // float(53).
  EXPECT_EQ(p.Column("DBO.T", "G")->FieldType, iftVarchar);
  EXPECT_EQ(p.Column("DBO.T", "G")->CharLength, 5);
  EXPECT_EQ(p.Column("DBO.T", "H")->FieldType, iftFloat);
  EXPECT_EQ(p.Column("DBO.T", "H")->Precision, 53);
  TCtrData* pk = p.Constraint("DBO.PK");
  ASSERT_NE(pk, nullptr);
  EXPECT_FALSE(pk->Clustered);
  EXPECT_EQ(pk->FillFactor, 90);
  EXPECT_TRUE(pk->IndexOptions.PadIndex);
  // The file group of the key comes from the ON clause behind its own options and must not be
  // confused with the one that ends the table.
  EXPECT_EQ(pk->FileGroup, "INDEXES");
  // The key of an index includes its table, since SQL Server wants index names unique only within
  // a table.
  TIdxData* ix = p.Index("DBO.T.IX_B");
  ASSERT_NE(ix, nullptr);
  EXPECT_TRUE(ix->Unique);
  EXPECT_TRUE(ix->Clustered);
}

TEST(TSqlTableTest, ACollationOfTheServerIsNoCollationOfTheColumn) {
  TMSParse p;
  // The server's collation must be known before the script is read, hence the empty object and the
  // separate Parse. It is given in upper case, the form in which collation names are held.
  p.Model.MSSQLServerOptions().Collation = "LATIN1_GENERAL_CI_AS";
  p.Parse(
      "CREATE TABLE t (a varchar(5) COLLATE Latin1_General_CI_AS, b varchar(5) COLLATE "
      "SQL_Latin1_General_CP1_CS_AS)");
  // Column a names the server's own collation, so it is held as having none; b differs from the
  // server and keeps its collation.
  EXPECT_EQ(p.Column("DBO.T", "A")->Collation, "");
  EXPECT_EQ(p.Column("DBO.T", "B")->Collation, "SQL_LATIN1_GENERAL_CP1_CS_AS");
}

TEST(TSqlTableTest, ErrorsNameTheirPlaceAndReadingGoesOn) {
  TMSParse p(
      "CREATE TABLE t (a int, b %)\nGO\nCREATE TABLE u (a int REFERENCES t ON INSERT)\nGO\n"
      "CREATE TABLE w (a int, b char(x))\nGO\nCREATE TABLE ok (a int)");
  EXPECT_EQ(p.Messages(mt_Err), (std::vector<TMSMessage>{{"Unknown DataType: %", 1, mt_Err},
                                                         {"Must be: UPDATE / DELETE", 3, mt_Err},
                                                         {"Unknown data-length", 5, mt_Err}}));
  EXPECT_NE(p.Table("DBO.OK"), nullptr);
}

// ---- ALTER TABLE

TEST(TSqlAlterTableTest, ChangesTheModelAsTheServerWould) {
  // Each change is a batch of its own and works on the model left by those before it, so the
  // checks below see the sum of all of them.
  TMSParse p(
      "CREATE TABLE t (a int CONSTRAINT df_a DEFAULT 1, b int, c char(5) NULL COLLATE Latin1_General_BIN, "
      "d int, CONSTRAINT pk PRIMARY KEY (b))\nGO\n"
      "ALTER TABLE t ALTER COLUMN c varchar(20) NOT NULL\nGO\n"
      "ALTER TABLE t DROP CONSTRAINT pk\nGO\n"
      "ALTER TABLE t DROP COLUMN a\nGO\n"
      "ALTER TABLE t ADD DEFAULT ((0)) FOR c, e int NULL, CHECK (d > 0)\nGO\n"
      "ALTER TABLE t ADD CONSTRAINT fk FOREIGN KEY (d) REFERENCES u (x) ON DELETE CASCADE\nGO\n"
      "ALTER TABLE t NOCHECK CONSTRAINT fk\nGO\nALTER TABLE t DISABLE TRIGGER ALL");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  TTblData* t = p.Table("DBO.T");
  ASSERT_NE(t, nullptr);
  TFldData* c = t->FindFld("C");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->FieldType, iftVarchar);
  EXPECT_EQ(c->CharLength, 20);
  EXPECT_FALSE(c->Nullable);
  // ALTER COLUMN states the column anew: the collation is not repeated there, so the old one is
  // gone.
  EXPECT_EQ(c->Collation, "");
  EXPECT_EQ(p.Constraint("DBO.PK"), nullptr);
  EXPECT_EQ(t->FindFld("A"), nullptr);
  EXPECT_EQ(p.Constraint("DBO.DF_A"), nullptr);  // the dropped column's default went with it
  // Four columns at first, less a, plus e.
  ASSERT_EQ(t->FldCount(), 4);
  // Column a stood at position 0, so dropping it must move the others up. Positions must again run
  // from 0 to 3 without a gap and match the order of the list.
  for (int i = 0; i < t->FldCount(); ++i) EXPECT_EQ(t->Flds[static_cast<std::size_t>(i)]->Position, i);
  EXPECT_EQ(t->Flds.back()->ObjName(), "E");
  const auto defaults = p.Constraints("T", ctDefault);
  // The only default left is the one added for c; df_a would make it two.
  ASSERT_EQ(defaults.size(), 1u);
  EXPECT_EQ(defaults[0]->Body, "(0)");
  EXPECT_EQ(Names(defaults[0]->Flds), Lines{"C"});
  // The check comes from the same ADD list as the default and column e, which shows that one ADD
  // may mix the three kinds.
  EXPECT_EQ(p.Constraints("T", ctCheck).size(), 1u);
  ASSERT_NE(p.Constraint("DBO.FK"), nullptr);
  // NOCHECK CONSTRAINT and DISABLE TRIGGER are read without an error, and the key stays in the
  // model.
  EXPECT_EQ(p.Constraint("DBO.FK")->OnDelete, TUDAction::udaCascade);
}

TEST(TSqlAlterTableTest, UnknownFormsAreErrors) {
  // The errors come in the order of the statements. Behind WITH NOCHECK only a constraint may be
  // added, so "ADD b int" is refused there although it is a valid ADD by itself.
  TMSParse p(
      "CREATE TABLE t (a int)\nGO\nALTER TABLE t ADD 5\nGO\nALTER TABLE t WITH NOCHECK ADD b int\nGO\n"
      "ALTER TABLE t DROP 5\nGO\nALTER TABLE t REBUILD\nGO\nALTER TABLE t WITH FOO ADD CHECK (a > 0)");
  EXPECT_EQ(p.Errors(), (Lines{"Unknown ALTER TABLE statement.", "Unknown constraint.",
                               "Unknown ALTER TABLE ... DROP statement", "Unknown ALTER TABLE statement.",
                               "Must be: CHECK / NOCHECK."}));
  // The word FOO is reported, but the check behind it is still read, so this error does not end
  // the statement.
  EXPECT_EQ(p.Constraints("T", ctCheck).size(), 1u);
}

// ---- Indexes

TEST(TSqlIndexTest, CreateIndexWithItsOptions) {
  TMSParse p(
      "CREATE UNIQUE NONCLUSTERED INDEX i ON s.t (a, b DESC) INCLUDE (c) WITH (FILLFACTOR = 80, PAD_INDEX = "
      "ON) "
      "ON [PRIMARY]\nGO\nCREATE CLUSTERED INDEX j ON t (a) WITH FILLFACTOR = 70, IGNORE_DUP_KEY\nGO\n"
      "CREATE INDEX k ON t (a) WITH (DATA_COMPRESSION = PAGE)");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  TIdxData* i = p.Index("S.T.I");
  ASSERT_NE(i, nullptr);
  EXPECT_TRUE(i->Unique);
  EXPECT_FALSE(i->Clustered);
  EXPECT_EQ(i->Schema(), "S");
  EXPECT_EQ(i->TblName, "T");
  // The INCLUDE columns are kept in a list of their own and must not turn up among the key
  // columns.
  EXPECT_EQ(Names(i->Flds), (Lines{"A", "B"}));
  EXPECT_EQ(i->Flds[1].Fld->IndexSortType, 2);
  EXPECT_EQ(Names(i->IncludeCols), Lines{"C"});
  // The fill factor is held twice, on the index and in its options, and both must be set.
  EXPECT_EQ(i->FillFactor, 80);
  EXPECT_EQ(i->IndexOptions.FillFactor, 80);
  EXPECT_TRUE(i->IndexOptions.PadIndex);
  EXPECT_EQ(i->FileGroup, "PRIMARY");
  ASSERT_EQ(p.Batches.size(), 3u);
  // The batch carries the bare name of the index, while the model files it as S.T.I.
  EXPECT_EQ(p.Batches[0].ObjType, TDbObject::dboIndex);
  EXPECT_EQ(p.Batches[0].ObjName, "I");
  TIdxData* j = p.Index("DBO.T.J");
  ASSERT_NE(j, nullptr);
  EXPECT_TRUE(j->Clustered);
  // Index j uses the older form of WITH without brackets, where an option named without a value
  // counts as ON.
  EXPECT_TRUE(j->IndexOptions.IgnoreDupKey);
  EXPECT_EQ(j->FillFactor, 70);
  // DATA_COMPRESSION is read without an error, and the index is held all the same.
  EXPECT_NE(p.Index("DBO.T.K"), nullptr);
}

TEST(TSqlIndexTest, XmlIndexes) {
  TMSParse p(
      "CREATE PRIMARY XML INDEX px ON t (x)\nGO\n"
      "CREATE XML INDEX sx ON t (x) USING XML INDEX px FOR PATH WITH (PAD_INDEX = OFF)");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  TIdxData* px = p.Index("DBO.T.PX");
  ASSERT_NE(px, nullptr);
  EXPECT_TRUE(px->Xml);
  EXPECT_TRUE(px->Primary);
  TIdxData* sx = p.Index("DBO.T.SX");
  ASSERT_NE(sx, nullptr);
  EXPECT_FALSE(sx->Primary);
  // The clause is kept as text in upper case and ends before WITH, so the index options do not
  // slip into it.
  EXPECT_EQ(sx->UsingIndex, "USING XML INDEX PX FOR PATH");
}

TEST(TSqlIndexTest, IndexesTheModelCannotHoldAreLeftOutWithAWarning) {
  // An index kept without its WHERE would pass for one over all rows, so it is left out whole. The
  // same goes for an index written inside CREATE TABLE, whose table w must still be created.
  TMSParse p(
      "CREATE INDEX f ON t (a) WHERE (a IS NOT NULL) WITH (ONLINE = ON)\nGO\n"
      "CREATE NONCLUSTERED COLUMNSTORE INDEX cs ON t (a, b)\nGO\nCREATE CLUSTERED COLUMNSTORE INDEX ccs ON "
      "t\nGO\n"
      "CREATE TABLE w (a int, INDEX wf (a) WHERE a > 0)");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  EXPECT_EQ(p.Model.Idx.Count(), 0);
  EXPECT_EQ(p.Warnings(), (Lines{"Not held in the model: filtered index F (the index is left out)",
                                 "Not held in the model: columnstore index CS (the index is left out)",
                                 "Not held in the model: columnstore index CCS (the index is left out)",
                                 "Not held in the model: filtered index WF (the index is left out)"}));
  EXPECT_NE(p.Table("DBO.W"), nullptr);
}

// ---- User types, rules and defaults

TEST(TSqlTypeTest, UserTypesRulesAndBindings) {
  TMSParse p(
      "EXEC sp_addtype udt, 'varchar (10)', 'NOT NULL'\nsp_addtype udt2, 'numeric(8,2)'\nGO\n"
      "CREATE TYPE dbo.ut FROM nvarchar(20) NULL\nGO\n"
      "CREATE RULE r1 AS @v > 0 AND @v < 10\nGO\nCREATE DEFAULT d1 AS 0\nGO\n"
      "CREATE TABLE t (c int, u udt, w dbo.ut)\nGO\n"
      "sp_bindrule 'r1', 'dbo.t.[c]'\nEXEC sp_bindrule 'r1', 'udt'\nEXEC sp_bindrule N'r1', N't.u'\n"
      "EXEC sp_bindrule 'nothing', 'udt'\nEXEC sp_bindrule 'r1', 't.missing'");
  // Only the last two bindings fail, one for the rule and one for the column, and the errors give
  // both names in upper case.
  EXPECT_EQ(p.Errors(),
            (Lines{"Rule not found: NOTHING.", "Table field: T.MISSING not found for rule: R1."}));
  TDmnData* udt = p.Domain("DBO.UDT");
  ASSERT_NE(udt, nullptr);
  // The blank in 'varchar (10)' is dropped and the name folded, so that the same type written in
  // two ways compares as equal.
  EXPECT_EQ(udt->SysDataType, "VARCHAR(10)");
  EXPECT_FALSE(udt->fData->Nullable);
  EXPECT_EQ(udt->fData->FieldType, iftVarchar);
  EXPECT_EQ(udt->fData->CharLength, 10);
  // The later attempt to bind the unknown rule to this type must not undo the binding already
  // made.
  EXPECT_EQ(udt->fData->RuleName(), "R1");
  TDmnData* udt2 = p.Domain("DBO.UDT2");
  ASSERT_NE(udt2, nullptr);  // without EXEC too
  EXPECT_EQ(udt2->SysDataType, "NUMERIC(8,2)");
  TDmnData* ut = p.Domain("DBO.UT");
  ASSERT_NE(ut, nullptr);
  EXPECT_TRUE(ut->MSSQLType);
  EXPECT_EQ(ut->fData->FieldType, iftNVarChar);
  EXPECT_EQ(ut->fData->CharLength, 20);
  // Rules and defaults are found here by their bare names, without a schema.
  TRulData* r1 = p.Rule("R1");
  ASSERT_NE(r1, nullptr);
  // The expression is the text behind AS, kept in the case of the script.
  EXPECT_EQ(r1->RuleExpr, "@v > 0 AND @v < 10");
  ASSERT_NE(p.Model.Def.Find("D1"), nullptr);
  EXPECT_EQ(static_cast<TDefData*>(p.Model.Def.Find("D1"))->DefExpr, "0");

  TFldData* c = p.Column("DBO.T", "C");
  // The target was written 'dbo.t.[c]', so the brackets inside the string must be read as part of
  // a name. The binding of u shows the other form, N't.u', with a prefix and no schema.
  EXPECT_EQ(c->RuleName(), "R1");
  TFldData* u = p.Column("DBO.T", "U");
  EXPECT_EQ(u->FieldType, iftDomain);
  EXPECT_EQ(u->DomainName, "UDT");
  EXPECT_EQ(u->DomainSchema(), "DBO");
  EXPECT_EQ(u->RuleName(), "R1");
  // A column of a user type bound to a rule uses both.
  EXPECT_TRUE(Uses(*u, udt));
  EXPECT_TRUE(Uses(*u, r1));
  EXPECT_TRUE(Uses(*p.Column("DBO.T", "W"), ut));
}

TEST(TSqlTypeTest, TableTypesAreLeftOut) {
  // The column list of the table type, with its PRIMARY KEY, must be passed over without an error
  // and leave neither a type nor a table behind.
  TMSParse p("CREATE TYPE dbo.tt AS TABLE (a int PRIMARY KEY)\nGO\nCREATE TABLE t (a int)");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  EXPECT_EQ(p.Model.Dmn.Count(), 0);
  EXPECT_EQ(p.Warnings(), Lines{"Not held in the model: table type DBO.TT (the type is left out)"});
  EXPECT_NE(p.Table("DBO.T"), nullptr);
}

// ---- Stored texts of a catalogue

// sp_rename renames a table, column or index as the server does: what names
// it follows; in a body it runs later, and a name taken is refused.
TEST(TSqlRenameTest, SpRenameRenamesTablesColumnsAndIndexes) {
  // The order matters, as each rename sees the names left by the one before: once p has become
  // parent, its index must be addressed as 'parent.ix_code'.
  test::TMSParse p(
      "CREATE TABLE p (id int NOT NULL PRIMARY KEY, code int)\nGO\n"
      "CREATE TABLE c (id int, pid int REFERENCES p (id), CONSTRAINT df_c DEFAULT 0 FOR id)\nGO\n"
      "CREATE INDEX ix_code ON p (code)\nGO\n"
      "EXEC sp_rename 'p.id', 'pid2', 'COLUMN'\nGO\n"
      "EXEC sp_rename @objname = 'dbo.p', @newname = 'parent'\nGO\n"
      "EXEC sp_rename 'parent.ix_code', 'ix_parent_code', 'INDEX'\nGO\n"
      "EXEC sp_rename 'c.pid', 'parent_id'\nGO\n"  // a column, as Sybase writes it
      "EXEC sp_rename 'c', 'parent'\nGO\n"         // a name taken: refused
      "CREATE PROCEDURE pr AS EXEC sp_rename 'c', 'child'\nGO\n"
      "EXEC sp_rename 'df_c', 'df_child'\nGO\n"
      "EXEC sp_rename 'dbo.df_child', 'parent', 'OBJECT'\nGO\n"  // a table's name: refused
      "CREATE VIEW v AS SELECT id FROM c\nGO\n"
      "EXEC sp_rename 'v', 'v2'\nGO\n"
      "DECLARE @t sysname = 'c'\nEXEC sp_rename @t, 'child'\nEXEC sp_rename @objname = @t, @newname = "
      "N'child'\nGO\n");
  // A refused rename is not an error, so the list stays empty although two of the calls ask for a
  // name already taken.
  EXPECT_THAT(p.Errors(), ::testing::IsEmpty());
  EXPECT_EQ(p.Table("DBO.P"), nullptr);
  ASSERT_NE(p.Table("DBO.PARENT"), nullptr);
  // Table c keeps its name for three reasons: parent is taken, the call inside procedure pr is not
  // run, and the calls through @t do not give the old name as a literal.
  ASSERT_NE(p.Table("DBO.C"), nullptr);
  EXPECT_NE(p.Column("DBO.PARENT", "PID2"), nullptr);
  EXPECT_NE(p.Column("DBO.C", "PARENT_ID"), nullptr);
  ASSERT_EQ(p.Constraints("PARENT", ctPKey).size(), 1u);
  // The key follows the column rename, and below so does the foreign key of c, both in its own
  // column and in the table and column it refers to.
  EXPECT_EQ(p.Constraints("PARENT", ctPKey)[0]->Flds.Names(), Lines{"PID2"});
  const auto fks = p.Constraints("C", ctFKey);
  ASSERT_EQ(fks.size(), 1u);
  EXPECT_EQ(fks[0]->Flds.Names(), Lines{"PARENT_ID"});
  EXPECT_EQ(fks[0]->RefTblName(), "PARENT");
  EXPECT_EQ(fks[0]->RefFlds.Names(), Lines{"PID2"});
  // Both parts of the key have changed, the table by its own rename and the index by the one after
  // it.
  ASSERT_NE(p.Index("DBO.PARENT.IX_PARENT_CODE"), nullptr);
  // A constraint takes its new name, a name another object holds refused;
  // a view renamed keeps its name (its text still names the old one), warned.
  const auto defaults = p.Constraints("C", ctDefault);
  ASSERT_EQ(defaults.size(), 1u);
  EXPECT_EQ(defaults[0]->ObjName(), "DF_CHILD");
  EXPECT_THAT(p.Warnings(), ::testing::Contains(::testing::HasSubstr("EXEC sp_rename 'v'")));
  // The text df_c is also the start of df_child, so no warning may quote either rename of the
  // default.
  EXPECT_THAT(p.Warnings(), ::testing::Not(::testing::Contains(::testing::HasSubstr("df_c"))));
}

TEST(TSqlObjTextTest, SplitsColumnListsAndStripsStoredDefaults) {
  // The three objects are set up in the form of stored texts: a column list in brackets with its
  // sort order, a default with doubled brackets and a rule as its whole CREATE statement.
  TMSParse p;
  auto index = std::make_unique<TIdxData>(&p.Model);
  index->SetObjName("IX");
  index->TblName = "T";
  // The whole list goes in as a single entry, which ParseObjText must split into two columns.
  index->Flds.Add("[a] ASC, [b] DESC");
  // The model takes over the object and the local pointer is empty after the move, so the test
  // goes on with the pointer AddObj returns.
  TIdxData* ix = static_cast<TIdxData*>(p.Model.AddObj(std::move(index)));
  auto ctr = std::make_unique<TCtrData>(&p.Model);
  ctr->SetctType(ctDefault);
  ctr->SetObjName("DF");
  ctr->SetTblName("T");
  ctr->Body = "((0))";
  ctr->Flds.Add("[a]");
  TCtrData* df = static_cast<TCtrData*>(p.Model.AddObj(std::move(ctr)));
  auto rule = std::make_unique<TRulData>(&p.Model);
  rule->SetObjName("R");
  rule->Text = "CREATE RULE r AS @x IN (1, 2)";
  TRulData* r = static_cast<TRulData*>(p.Model.AddObj(std::move(rule)));

  // ParseObjText is called here without a script having been read, so the parser must be given its
  // model first.
  p.Parser.Objs = &p.Model;
  for (TDbObj* obj : std::vector<TDbObj*>{ix, df, r}) p.Parser.ParseObjText(obj);
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  ASSERT_EQ(ix->Flds.Count(), 2);
  EXPECT_EQ(Names(ix->Flds), (Lines{"A", "B"}));
  EXPECT_EQ(ix->Flds[1].Fld->IndexSortType, 2);
  EXPECT_EQ(df->Body, "(0)");
  EXPECT_EQ(Names(df->Flds), Lines{"A"});
  // Only the part behind AS is left as the expression; the text with CREATE RULE was the input.
  EXPECT_EQ(r->RuleExpr, "@x IN (1, 2)");
}

TEST(TSqlObjTextTest, AnErrorNamesTheObjectRead) {
  TMSParse p;
  auto index = std::make_unique<TIdxData>(&p.Model);
  index->SetObjName("IX");
  // The first column is valid and a number stands where the second name belongs, so the error
  // comes in the middle of the list.
  index->Flds.Add("[a] ASC, 5");
  TIdxData* ix = static_cast<TIdxData*>(p.Model.AddObj(std::move(index)));
  p.Parser.Objs = &p.Model;
  p.Parser.ParseObjText(ix);
  ASSERT_FALSE(p.Errors().empty());
  // The message begins with the kind and name of the object, which tell the reader whose stored
  // text is at fault.
  EXPECT_EQ(p.Errors().front(), "Index IX: Missing: <Ident> (<Integer value>)");
}

}  // namespace
}  // namespace qln::test

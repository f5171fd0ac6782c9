// The DB2 catalogue reader answered with recorded SYSCAT rows: the statements
// and parameter values it sends, what it makes of the rows (types, identity
// and generated columns, index columns, keys and their rules, the stored texts
// of views and triggers), its steps, and how a missing connection, a refused
// query and a real connection without a DB2 client end the run. Last, the
// Chinook schema as a DB2 server keeps it against the script that built it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/readers/db2_corpus.h"
#include "access/readers/db2_db_extract.h"
#include "access/readers/db2_recorded_catalogue.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/model_compare.h"
#include "access/readers/reader_test_support.h"
#include "access/readers/script_folder.h"
#include "access/recording_bridge.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "rtl/text.h"

namespace qln {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using enum TDBFieldType;
using Lines = std::vector<std::string>;
using test::I;
using test::Recorder;
using test::S;
using test::TCatalogueRow;

// Each test gives its rows in catalogue.Rows, calls Read or ReadOrFail, and then looks two ways:
// at Recorder() for the statements and parameters that were sent, and at Model() for what the
// reader built from the answers. The reader's callbacks gather its errors, log lines and progress
// values, so that a failed run can be checked as closely as a good one.
class DB2DBExtractRecordedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardBridges();
    test::StartRecording();
    conn.Name = "Conn";
    conn.SetDatabaseType(TDatabaseType::dbDB2);
    // The recording layer stands in for the DB2 access layer while the database type stays dbDB2,
    // so the reader sends its DB2 statements and no DB2 client is needed.
    conn.SetConnectionType(test::kRecordingLayer);
    reader.SetQLNConnection(&conn);
    reader.SetDBStructure(&holder);
    reader.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    reader.OnLogNextLine = [this](TObject*, const std::string& t) { log.push_back(t); };
    // Only the first number of a progress report is kept; the gate test compares the whole
    // sequence of them.
    reader.OnProgressUpdate = [this](TObject*, int value, int) { progress.push_back(value); };
  }
  // The recorder is shared by the tests of the process, so it is replaced with a fresh one here;
  // otherwise statements of this test would still be found by SentOf and ParamsOf in the next one.
  void TearDown() override { Recorder() = test::TRecordingServer{}; }

  // Installs the rows and runs the reader, giving back the reader's own verdict. Tests that expect
  // a failure call this and not ReadOrFail. A false result does not mean an empty model: what was
  // read before or around the error is still there.
  bool Read() {
    catalogue.Install();
    return reader.ExtractDatabase();
  }
  // Shows the first reader error when the run fails. An ASSERT in a helper leaves only the helper,
  // not the test that called it, so a test that goes on to follow pointers into the model asserts
  // them itself.
  void ReadOrFail() { ASSERT_TRUE(Read()) << (errors.empty() ? "" : errors.front()); }
  TObjs& Model() { return *holder.Metadata(); }
  template <class T>
  T* Find(const TObjList& list, std::string_view key) {
    // Gives null both when the key is not in the list and when the object found is of another
    // class. Keys have the form schema, dot, name, as in "APP.T".
    return dynamic_cast<T*>(list.Find(key));
  }
  // The lines and the parameter values of the first statement of a kind.
  static Lines SentOf(const std::string& kind) {
    // Statements are sorted by KindOf, the same classifier that sorts a kind out of a statement's
    // text elsewhere in these tests. When none matches, the result is empty and a comparison with
    // the expected lines fails. Later statements of the same kind are not looked at.
    for (const std::string& sql : Recorder().statements)
      if (test::TDB2RecordedCatalogue::KindOf(sql) == kind) return SplitLines(sql);
    return {};
  }
  static Lines ParamsOf(const std::string& kind) {
    // Relies on the recorder keeping one params entry per statement at the same index, so that
    // params[i] belongs to statements[i].
    for (std::size_t i = 0; i < Recorder().statements.size(); ++i)
      if (test::TDB2RecordedCatalogue::KindOf(Recorder().statements[i]) == kind) return Recorder().params[i];
    return {};
  }
  // One table APP.T with the columns given.
  void OneTable(std::vector<TCatalogueRow> columns) {
    // Assigns and does not append, so a second call replaces the table list. The columns are filed
    // under the kind and the object, "table columns:APP.T", because the reader asks for the
    // columns of one table at a time.
    catalogue.Rows["tables"] = {{{"TABSCHEMA", S("APP")}, {"TABNAME", S("T")}}};
    catalogue.Rows["table columns:APP.T"] = std::move(columns);
  }

  test::TTerminateGuard terminate_guard;
  // The reader is given the addresses of conn and holder. Members are destroyed in reverse order,
  // so declaring the reader after these two means it goes first and never points at a destroyed
  // object.
  TQLNConnection conn;
  TDBStructure holder;
  TDB2DBExtract reader;
  test::TDB2RecordedCatalogue catalogue;
  Lines errors, log;
  std::vector<int> progress;
};

// One SYSCAT.COLUMNS row for an ordinary column: no identity, not generated, and blanks in the
// flags that do not apply. A test that needs more sets the extra fields on the returned row, as
// the identity and LOB columns do further down.
TCatalogueRow Column(const std::string& name, const std::string& type, int length = 0, int scale = 0,
                     const std::string& nulls = "Y") {
  return {{"COLNAME", S(name)}, {"TYPENAME", S(type)}, {"LENGTH", I(length)}, {"SCALE", I(scale)},
          {"NULLS", S(nulls)}, {"IDENTITY", S("N")}, {"GENERATED", S(" ")}, {"LOGGED", S(" ")},
          {"COMPACT", S(" ")}};
}

// The exact text for the alias o.tabschema, with its leading blank and the two blanks after "and".
// Both matter, since the statements are compared line by line as whole strings. Queries on other
// schema columns are compared with DB2SystemSchemaFilter, whose own text is pinned in the next
// test.
const std::string kFilter =
    " (o.tabschema not like 'SYSCAT%' and  o.tabschema not in ('QSYS2', 'SYSFUN', 'SYSIBM', 'SYSPROC', "
    "'SYSSTAT', 'SYSTOOLS', 'SYSTEM', 'SQLJ'))";

// ---- The texts sent

TEST_F(DB2DBExtractRecordedTest, TheStatementsAndParametersSent) {
  // One table, one primary key and one foreign key are the least that brings out the queries sent
  // per object. Without these rows the column, key column and foreign key column statements would
  // have no object to ask about.
  OneTable({Column("ID", "INTEGER", 4)});
  catalogue.Rows["primary keys"] = {{{"CONSTNAME", S("PK_T")}, {"TABSCHEMA", S("APP")}, {"TABNAME", S("T")}}};
  catalogue.Rows["foreign keys"] = {{{"CONSTNAME", S("FK_T")}, {"TABSCHEMA", S("APP")}, {"TABNAME", S("T")},
                                     {"REFTABNAME", S("P")}}};
  ReadOrFail();
  EXPECT_THAT(SentOf("tables"), ElementsAre("select o.tabschema, o.tabname", " from syscat.tables o",
                                            " where " + kFilter, "and o.type = 'T' "));
  // Continuation lines of the joins are aligned with blanks, here 41 of them, and the blanks are
  // part of the text compared.
  const std::string indent41(41, ' ');
  EXPECT_THAT(SentOf("table columns"),
              ElementsAre("select c.colno, c.colname, c.typename, c.nulls, c.length,",
                          "c.scale, c.default, c.logged, c.compact, c.identity, c.generated, c.text,",
                          "a.seqid, a.start, a.increment, a.minvalue, a.maxvalue, a.cycle, a.cache",
                          "from syscat.columns c",
                          "left join syscat.colidentattributes a on a.tabschema = c.tabschema and",
                          indent41 + "a.tabname = c.tabname and", indent41 + "a.colname = c.colname",
                          "where c.tabschema = ? and c.tabname = ?", "order by c.colno"));
  // Values go in the order of the question marks: schema first, then table.
  EXPECT_THAT(ParamsOf("table columns"), ElementsAre("APP", "T"));
  EXPECT_THAT(SentOf("views"),
              ElementsAre("select o.tabschema, o.tabname, v.text, v.func_path", " from syscat.tables o",
                          " join syscat.views v on v.viewschema = o.tabschema and v.viewname = o.tabname",
                          " where " + kFilter, "and o.type = 'V'  "));
  // The schema column is o.procschema here, so kFilter does not fit and the text is spelled out.
  // The two blanks after "where" are one from the statement and one that begins the filter.
  EXPECT_THAT(SentOf("procedures"),
              ElementsAre("Select o.procschema, o.procname", "from syscat.procedures o",
                          "where  (o.procschema not like 'SYSCAT%' and  o.procschema not in ('QSYS2', 'SYSFUN', "
                          "'SYSIBM', 'SYSPROC', 'SYSSTAT', 'SYSTOOLS', 'SYSTEM', 'SQLJ'))"));
  EXPECT_THAT(SentOf("triggers"),
              ElementsAre("select o.trigschema, o.trigname, o.tabschema, o.tabname, o.text,",
                          "o.trigtime, o.trigevent, o.remarks", "from syscat.triggers o",
                          "where " + DB2SystemSchemaFilter("o.trigschema")));
  const std::string indent31(31, ' ');
  // The left join with "c.constname is null" keeps only indexes that have no constraint of the
  // same name on the same table. The index behind a primary or unique key therefore stays out of
  // this list, and the key itself comes from the constraint queries.
  EXPECT_THAT(SentOf("indexes"),
              ElementsAre("select i.indschema, i.indname, i.tabschema, i.tabname, i.colnames,",
                          "i.colcount, i.unique_colcount, i.remarks, i.reverse_scans", "from syscat.indexes i",
                          "left join syscat.tabconst c on c.constname = i.indname and",
                          indent31 + "c.tabschema = i.tabschema and", indent31 + "c.tabname = i.tabname",
                          "where " + DB2SystemSchemaFilter("i.indschema"), " and c.constname is null"));
  EXPECT_THAT(SentOf("primary keys"), ElementsAre("select o.constname, o.tabschema, o.tabname,", "o.remarks",
                                                  "from syscat.tabconst o", "where o.type = 'P' ",
                                                  "and " + kFilter));
  // Only the type letter is checked for unique constraints: 'U' where the primary key query has
  // 'P'.
  EXPECT_THAT(SentOf("unique constraints"), Contains("where o.type = 'U' "));
  EXPECT_THAT(SentOf("key columns"),
              ElementsAre("select c.colname, c.colseq", "from syscat.keycoluse c",
                          "where c.constname = ? and c.tabschema = ? and c.tabname = ?", "order by c.colseq"));
  // The constraint name comes first here, then schema and table, matching the where clause just
  // above.
  EXPECT_THAT(ParamsOf("key columns"), ElementsAre("PK_T", "APP", "T"));
  EXPECT_THAT(SentOf("foreign keys"),
              ElementsAre("select r.constname, r.tabschema, r.tabname,",
                          "r.refkeyname, r.reftabschema, r.reftabname,", "r.deleterule, r.updaterule",
                          "from syscat.references r", "where " + DB2SystemSchemaFilter("r.tabschema")));
  const std::string indent26(26, ' '), indent28(28, ' ');
  // The two sides of a foreign key are paired by position: c2.colseq = c1.colseq sets the second
  // column of the key beside the second column of the key it refers to. Without that condition a
  // two-column key would give four rows in place of two.
  EXPECT_THAT(SentOf("foreign key columns"),
              ElementsAre("select c1.colname col1, c2.colname col2, c1.colseq", "from syscat.references r",
                          "join syscat.tabconst p on p.constname = r.refkeyname and",
                          indent26 + "p.tabschema = r.reftabschema and", indent26 + "p.tabname = r.reftabname",
                          "join syscat.keycoluse c1 on c1.constname = r.constname and",
                          indent28 + "c1.tabschema = r.tabschema and", indent28 + "c1.tabname = r.tabname",
                          "join syscat.keycoluse c2 on c2.constname = r.refkeyname and",
                          indent28 + "c2.tabschema = r.reftabschema and", indent28 + "c2.tabname = r.reftabname and",
                          indent28 + "c2.colseq = c1.colseq",
                          "where r.constname = ? and r.tabname = ? and r.tabschema = ?", "order by c1.colseq"));
  // The order is name, table, schema, unlike the key column query, which takes the schema before
  // the table. Swapping the last two would ask for a table called APP in schema T.
  EXPECT_THAT(ParamsOf("foreign key columns"), ElementsAre("FK_T", "T", "APP"));
}

// SYSIBM and the SYSCAT views' schemas (SYSCATV82 and any other beginning with
// SYSCAT, SYSCATALOG among them) are left out by the server, in every query.
TEST_F(DB2DBExtractRecordedTest, TheSystemSchemasAreLeftOutOfEveryQuery) {
  EXPECT_EQ(DB2SystemSchemaFilter("x.s"),
            " (x.s not like 'SYSCAT%' and  x.s not in ('QSYS2', 'SYSFUN', 'SYSIBM', 'SYSPROC', 'SYSSTAT', "
            "'SYSTOOLS', 'SYSTEM', 'SQLJ'))");
  OneTable({Column("ID", "INTEGER", 4)});
  ReadOrFail();
  int main_queries = 0;
  for (const std::string& sql : Recorder().statements) {
    const std::string kind = test::TDB2RecordedCatalogue::KindOf(sql);
    // The queries for the columns of one object name that object in their parameters and carry no
    // schema filter, so kinds that end in "columns" are passed over.
    if (kind.ends_with("columns")) continue;
    ++main_queries;
    EXPECT_THAT(sql, HasSubstr("not like 'SYSCAT%'")) << kind;
    EXPECT_THAT(sql, HasSubstr("'SYSIBM'")) << kind;
  }
  // The eight are tables, views, procedures, triggers, indexes, primary keys, unique constraints
  // and foreign keys. The count makes the test fail when a query is dropped, which the loop alone
  // would not notice, and when one is added.
  EXPECT_EQ(main_queries, 8);
}

// ---- What the rows become

TEST_F(DB2DBExtractRecordedTest, ColumnTypesLengthsIdentityAndGeneratedColumns) {
  // An identity column and a computed column both have GENERATED = 'A'. IDENTITY tells them apart:
  // this one takes its START, INCREMENT and other sequence values, while column C below has an
  // expression in TEXT.
  TCatalogueRow identity = Column("ID", "INTEGER", 4, 0, "N");
  identity["IDENTITY"] = S("Y");
  identity["GENERATED"] = S("A");
  identity["START"] = S("100");
  identity["INCREMENT"] = S("1");
  identity["MINVALUE"] = S("100");
  identity["MAXVALUE"] = S("2147483647");
  identity["CACHE"] = S("20");
  identity["CYCLE"] = S("N");
  TCatalogueRow generated = Column("C", "INTEGER", 4);
  generated["GENERATED"] = S("A");
  // The stored text begins with AS. The model keeps only "(A + B)", and Def() puts the AS back
  // after GENERATED ALWAYS.
  generated["TEXT"] = S("AS (A + B)");
  TCatalogueRow lob = Column("L", "BLOB", 1048576);
  // The two flags are set to opposite values, so that a mix-up of LOGGED and COMPACT shows: 'N' is
  // read back as 0 and 'Y' as 1.
  lob["LOGGED"] = S("N");
  lob["COMPACT"] = S("Y");
  // A default is taken over as the text the catalogue holds, here a special register and not a
  // quoted literal.
  TCatalogueRow defaulted = Column("D", "TIMESTAMP", 10, 6, "N");
  defaulted["DEFAULT"] = S("CURRENT TIMESTAMP");
  OneTable({identity, Column("BIG", "BIGINT", 8), Column("DEC", "DECIMAL", 10, 2), Column("NV", "NVARCHAR", 20),
            Column("VG", "VARGRAPHIC", 20), generated, Column("NOGEN", "INTEGER", 4), lob, defaulted});
  ReadOrFail();
  TTblData* t = Find<TTblData>(Model().Tbl, "APP.T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Schema(), "APP");
  TFldData* id = t->FindFld("ID");
  EXPECT_EQ(id->FieldType, iftInteger);
  EXPECT_FALSE(id->Nullable);
  EXPECT_TRUE(id->Identity);
  EXPECT_EQ(id->Generated, 'A');
  // Asserted because the next lines follow the pointer. A column without sequence values has no
  // SeqData at all, as NOGEN shows further down.
  ASSERT_NE(id->SeqData, nullptr);
  EXPECT_EQ(id->SeqData->StartWith, "100");
  EXPECT_EQ(id->SeqData->IncrementBy, "1");
  EXPECT_EQ(id->SeqData->Cache(), "20");
  EXPECT_EQ(t->FindFld("BIG")->FieldType, iftBigInt);
  EXPECT_EQ(t->FindFld("DEC")->FieldType, iftDecimal);
  // For a DECIMAL the catalogue's LENGTH is the precision: a row with length 10 and scale 2 gives
  // Precision 10 and Scale 2.
  EXPECT_EQ(t->FindFld("DEC")->Precision, 10);
  EXPECT_EQ(t->FindFld("DEC")->Scale, 2);
  EXPECT_EQ(t->FindFld("NV")->FieldType, iftNVarChar);
  // The length of an NVARCHAR is halved: the row says 20 and the model has 10. VARGRAPHIC, just
  // below, is also a double-byte type but keeps its 20, so the two must not share one rule.
  EXPECT_EQ(t->FindFld("NV")->CharLength, 10);
  EXPECT_EQ(t->FindFld("VG")->FieldType, iftVarGraphic);
  EXPECT_EQ(t->FindFld("VG")->CharLength, 20);
  EXPECT_EQ(t->FindFld("C")->GeneratedAs(), "(A + B)");
  EXPECT_FALSE(t->FindFld("C")->Identity);
  // A blank GENERATED flag is kept as a blank, and the column has neither an expression nor
  // sequence data.
  EXPECT_EQ(t->FindFld("NOGEN")->Generated, ' ');
  EXPECT_EQ(t->FindFld("NOGEN")->GeneratedAs(), "");
  EXPECT_EQ(t->FindFld("NOGEN")->SeqData, nullptr);
  EXPECT_EQ(t->FindFld("L")->Logged(), 0);
  EXPECT_EQ(t->FindFld("L")->Compact(), 1);
  EXPECT_EQ(t->FindFld("L")->CharLength, 1048576);
  EXPECT_EQ(t->FindFld("D")->DefValue(), "CURRENT TIMESTAMP");
  // Written back, each column reads as the server keeps it.
  EXPECT_EQ(t->FindFld("C")->Def(), "C INTEGER GENERATED ALWAYS AS (A + B)");
  // Guards the length on the way out as well: a VARGRAPHIC of 20 read from the catalogue is
  // written as 20 again.
  EXPECT_EQ(t->FindFld("VG")->Def(), "VG VARGRAPHIC(20)");
}

// The type is named in lower case and the column by table and name without the schema. The unknown
// column comes first in the row list, so that finding ID afterwards proves the reader did not stop
// at it.
TEST_F(DB2DBExtractRecordedTest, AnUnknownTypeIsAnErrorNamingTableAndColumn) {
  OneTable({Column("X", "XML"), Column("ID", "INTEGER", 4)});
  EXPECT_FALSE(Read());
  EXPECT_THAT(errors, ElementsAre("Unknown datatype: xml of column T.X"));
  // The run went on: the rest of the table was read.
  TTblData* t = Find<TTblData>(Model().Tbl, "APP.T");
  ASSERT_NE(t, nullptr);
  // The column is not dropped: it stays in its table with the type iftUnknown.
  EXPECT_EQ(t->FindFld("X")->FieldType, iftUnknown);
  EXPECT_EQ(t->FindFld("ID")->FieldType, iftInteger);
}

TEST_F(DB2DBExtractRecordedTest, IndexColumnsAndTheirOrder) {
  // Builds a two-column index row. UNIQUE_COLCOUNT carries uniqueness: -1 means the index is not
  // unique, and a real count, 2 for IX1, means it is. Only IX1 allows reverse scans, so that both
  // values of that flag are covered.
  const auto index = [](const std::string& name, const std::string& colnames, int unique_colcount) {
    return TCatalogueRow{{"INDSCHEMA", S("APP")}, {"INDNAME", S(name)},       {"TABSCHEMA", S("APP")},
                         {"TABNAME", S("T")},     {"COLNAMES", S(colnames)},  {"COLCOUNT", I(2)},
                         {"UNIQUE_COLCOUNT", I(unique_colcount)},             {"REVERSE_SCANS", S(name == "IX1" ? "Y" : "N")}};
  };
  // COLNAMES is one string in which a sign stands before each name. The three rows put the
  // descending mark nowhere, on the last column and on the first, since the first sign has no name
  // before it to end.
  catalogue.Rows["indexes"] = {index("IX1", "+A+B", 2), index("IX2", "+A-B", -1), index("IX3", "-A+B", -1)};
  ReadOrFail();
  TIdxData* ix1 = Find<TIdxData>(Model().Idx, "APP.IX1");
  TIdxData* ix2 = Find<TIdxData>(Model().Idx, "APP.IX2");
  TIdxData* ix3 = Find<TIdxData>(Model().Idx, "APP.IX3");
  ASSERT_TRUE(ix1 != nullptr && ix2 != nullptr && ix3 != nullptr);
  // The ascending sign leaves no word behind: "+A+B" becomes "A, B", not "A ASC, B ASC".
  EXPECT_EQ(ix1->FieldsSeq(), "A, B");
  EXPECT_TRUE(ix1->Unique);
  EXPECT_TRUE(ix1->AllowReverseScans);
  EXPECT_EQ(ix1->TblName, "T");
  // "-" marks a descending column, as "+" an ascending one.
  EXPECT_EQ(ix2->FieldsSeq(), "A, B DESC");
  EXPECT_FALSE(ix2->Unique);
  EXPECT_FALSE(ix2->AllowReverseScans);
  // The sign belongs to the name after it: "-A+B" gives "A DESC, B". Reading it as a mark after
  // the name would put DESC on the wrong column.
  EXPECT_EQ(ix3->FieldsSeq(), "A DESC, B");
}

TEST_F(DB2DBExtractRecordedTest, KeysTheirNamesAndRules) {
  const auto key = [](const std::string& name) {
    return TCatalogueRow{{"CONSTNAME", S(name)}, {"TABSCHEMA", S("APP")}, {"TABNAME", S("T")}};
  };
  // Three letters and fifteen digits make 18 characters, the form of a name the server makes up
  // for an unnamed constraint.
  catalogue.Rows["primary keys"] = {key("SQL091231120000123")};
  // Two names that must be kept. The first also begins with SQL but has 17 characters, one short
  // of a server-made name. The second begins with PK_ and still has to end up as a unique
  // constraint, since the kind comes from the query that returned the row.
  catalogue.Rows["unique constraints"] = {key("SQL09123112000012"), key("PK_ORDERS")};
  catalogue.Rows["key columns:SQL091231120000123"] = {{{"COLNAME", S("ID")}, {"COLSEQ", I(1)}}};
  catalogue.Rows["key columns:SQL09123112000012"] = {{{"COLNAME", S("A")}, {"COLSEQ", I(1)}},
                                                     {{"COLNAME", S("B")}, {"COLSEQ", I(2)}}};
  catalogue.Rows["key columns:PK_ORDERS"] = {{{"COLNAME", S("C")}, {"COLSEQ", I(1)}}};
  // The rules come as letters, C for cascade and R for restrict. They differ here, so that reading
  // one column into both properties would show.
  catalogue.Rows["foreign keys"] = {{{"CONSTNAME", S("FK_T_P")}, {"TABSCHEMA", S("APP")}, {"TABNAME", S("T")},
                                     {"REFKEYNAME", S("PK_P")}, {"REFTABSCHEMA", S("OTHER")},
                                     {"REFTABNAME", S("P")}, {"DELETERULE", S("C")}, {"UPDATERULE", S("R")}}};
  // One row per column pair: A refers to X and B to Y. The order of the rows is the order of both
  // column lists checked below.
  catalogue.Rows["foreign key columns:FK_T_P"] = {{{"COL1", S("A")}, {"COL2", S("X")}, {"COLSEQ", I(1)}},
                                                  {{"COL1", S("B")}, {"COL2", S("Y")}, {"COLSEQ", I(2)}}};
  ReadOrFail();
  std::vector<const TCtrData*> pk, uq, fk;
  for (TDbObj* obj : Model().Ctr) {
    // The model keeps the constraints of all kinds in one list. Whatever is neither a primary key
    // nor a unique constraint falls into fk, so an unexpected kind would break the count of
    // foreign keys.
    auto* c = static_cast<TCtrData*>(obj);
    (c->ctType() == TConstraintType::ctPKey ? pk : c->ctType() == TConstraintType::ctUnique ? uq : fk).push_back(c);
  }
  ASSERT_EQ(pk.size(), 1u);
  // 18 characters beginning SQL: the server's name, kept apart.
  EXPECT_EQ(pk[0]->ObjName(), "");
  EXPECT_EQ(pk[0]->SysName, "SQL091231120000123");
  EXPECT_EQ(pk[0]->FieldsSeq(), "ID");
  ASSERT_EQ(uq.size(), 2u);
  // Sorted before the comparison, so that the test does not depend on the order in which the model
  // holds the constraints.
  std::vector<std::string> unique_names{uq[0]->ObjName(), uq[1]->ObjName()};
  std::sort(unique_names.begin(), unique_names.end());
  EXPECT_THAT(unique_names, ElementsAre("PK_ORDERS", "SQL09123112000012"));
  ASSERT_EQ(fk.size(), 1u);
  EXPECT_EQ(fk[0]->OnDelete, TUDAction::udaCascade);
  EXPECT_EQ(fk[0]->OnUpdate, TUDAction::udaRestrict);
  EXPECT_EQ(fk[0]->RefTblName(), "P");
  EXPECT_EQ(fk[0]->FieldsSeq(), "A, B");
  EXPECT_EQ(fk[0]->RefFldsSeq(), "X, Y");
}

TEST_F(DB2DBExtractRecordedTest, TheStoredTextsOfViewsAndTriggersAreParsed) {
  OneTable({Column("A", "INTEGER", 4)});
  // The text has blanks at both ends and names the view in lower case without a schema. The view
  // is still found as APP.V, because schema and name are those of the catalogue row, and only the
  // select is kept as the body.
  catalogue.Rows["views"] = {{{"TABSCHEMA", S("APP")}, {"TABNAME", S("V")},
                              {"TEXT", S("  CREATE VIEW v AS SELECT a FROM t  ")},
                              {"FUNC_PATH", S(" \"SYSIBM\",\"SYSFUN\",\"APP\" ")}},
                             {{"TABSCHEMA", S("APP")}, {"TABNAME", S("W")},
                              {"TEXT", S("CREATE VIEW w (x) AS SELECT a FROM t")}}};
  // Column rows are given for both views, though V has no column list in its text. That its Flds
  // stay empty below shows that the text decides and not these rows.
  catalogue.Rows["view columns:APP.V"] = {{{"COLNAME", S("A")}, {"TYPENAME", S("INTEGER")}}};
  catalogue.Rows["view columns:APP.W"] = {{{"COLNAME", S("X")}, {"TYPENAME", S("INTEGER")}}};
  // TRIGTIME and TRIGEVENT are left out of the row, so the timing and the event checked below can
  // only come from parsing TEXT. REMARKS becomes the description.
  catalogue.Rows["triggers"] = {
      {{"TRIGSCHEMA", S("APP")}, {"TRIGNAME", S("TR")}, {"TABSCHEMA", S("APP")}, {"TABNAME", S("T")},
       {"REMARKS", S("counts")},
       {"TEXT", S("CREATE TRIGGER tr AFTER INSERT ON t REFERENCING NEW AS n FOR EACH ROW MODE DB2SQL\n"
                  "BEGIN ATOMIC\n  UPDATE c SET k = k + 1;\n  INSERT INTO log VALUES (n.a);\nEND")}}};
  ReadOrFail();
  TViwData* v = Find<TViwData>(Model().Viw, "APP.V");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Body, "SELECT a FROM t");
  EXPECT_EQ(v->SchemaPath(), "\"SYSIBM\",\"SYSFUN\",\"APP\"");
  // Written as its text is, as the script that made it: with a column list
  // only where the text has one.
  EXPECT_TRUE(v->Flds.empty());
  // The definition is written with the schema from the catalogue and CR LF line ends.
  EXPECT_EQ(v->Def(), "CREATE VIEW APP.V\r\n AS \r\nSELECT a FROM t");
  TViwData* w = Find<TViwData>(Model().Viw, "APP.W");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->Flds.size(), 1u);
  EXPECT_EQ(w->Flds[0]->ObjName(), "X");
  TTrgData* tr = Find<TTrgData>(Model().Trg, "APP.TR");
  ASSERT_NE(tr, nullptr);
  EXPECT_EQ(tr->BefAft, TBefAftType::baAfter);
  EXPECT_TRUE(tr->InsUpdDel.Contains(TInsUpdDelType::iudInsert));
  EXPECT_EQ(tr->OwnName(), "T");
  EXPECT_EQ(tr->Description, "counts");
  // The semicolons inside BEGIN ATOMIC do not end the trigger: the body runs up to the END. The
  // line feeds of the stored text come out as CR LF.
  EXPECT_EQ(tr->Body, "BEGIN ATOMIC\r\n  UPDATE c SET k = k + 1;\r\n  INSERT INTO log VALUES (n.a);\r\nEND");
  EXPECT_THAT(log, Contains("Parsing bodies..."));
  EXPECT_THAT(log, Contains("Linking dependencies..."));
}

// ---- The steps and the ends of a run

TEST_F(DB2DBExtractRecordedTest, EveryGateClearedStillParsesAndReportsEveryStep) {
  // An empty set of object kinds switches off the reading of every kind. The table given on the
  // next line is there to show that it is not asked for.
  reader.SetExtractObjects(TCmpObjSetType{});
  OneTable({Column("A", "INTEGER", 4)});
  ReadOrFail();
  EXPECT_THAT(Recorder().statements, IsEmpty());
  EXPECT_EQ(Model().Tbl.Count(), 0);
  // Steps that read nothing are reported as well: 0 to 13 one by one, then 16 twice. A step added
  // to the reader or taken out of it changes this list.
  EXPECT_THAT(progress, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 16));
  EXPECT_THAT(log, ElementsAre("Parsing bodies...", "Linking dependencies..."));
}

TEST_F(DB2DBExtractRecordedTest, WithoutAConnectionTheRunEndsAtOnce) {
  reader.SetQLNConnection(nullptr);
  EXPECT_FALSE(Read());
  EXPECT_THAT(errors, ElementsAre("TDB2DBExtract.ExtractDatabase(): Connection property not assigned."));
  // Not even an attempt to connect is recorded: the check for the connection comes before any
  // traffic.
  EXPECT_THAT(Recorder().events, IsEmpty());
}

TEST_F(DB2DBExtractRecordedTest, ARefusedQueryEndsTheRunWithItsText) {
  OneTable({Column("A", "INTEGER", 4)});
  // Refuses the statement containing this fragment, which is the query for the views. The tables
  // are read before it, so the run breaks off with part of the model in place.
  catalogue.Refuse = "join syscat.views";
  catalogue.RefusalText = "SQL0551N  \"APP\" does not have the required authorization";
  EXPECT_FALSE(Read());
  // A single error is expected: a refused query stops the run, unlike an unknown column type,
  // after which reading goes on.
  EXPECT_THAT(errors, ElementsAre(HasSubstr("SQL0551N")));
  // What was read before stays for display; the connection is closed again.
  EXPECT_THAT(test::Names(Model().Tbl), ElementsAre("T"));
  EXPECT_FALSE(conn.Connected());
}

// No DB2 client exists here: a connection of the dialect's own access layer
// fails at once, with its reason.
TEST(DB2DBExtractConnectionTest, ARealConnectionFailsAtOnceWithItsReason) {
  // This test stands outside the fixture because it must not use the recording layer. It sets up
  // its own connection with the default connection type for DB2.
  RegisterStandardBridges();
  TQLNConnection conn;
  conn.Name = "Conn";
  conn.SetDatabaseType(TDatabaseType::dbDB2);
  conn.SetConnectionType(DefaultConnectionType(TDatabaseType::dbDB2));
  conn.ConnectionOptions().DatabaseName = "SAMPLE";
  TDBStructure holder;
  TDB2DBExtract reader;
  reader.SetQLNConnection(&conn);
  reader.SetDBStructure(&holder);
  Lines errors;
  reader.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
  EXPECT_FALSE(reader.ExtractDatabase());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("TDB2DBExtract.ExtractDatabase(): Cannot connect to database \"SAMPLE\"."));
  // The message carries the reason of the access layer after the reader's own sentence, and that
  // reason names the database type.
  EXPECT_THAT(errors[0], HasSubstr("dbDB2"));
  EXPECT_EQ(holder.Metadata()->Tbl.Count(), 0);
}

// ---- Chinook: the catalogue against the script that built it

struct TChinookColumn {
  // These views point at string literals, which live as long as the program. A view of a temporary
  // string would dangle once the table is built.
  std::string_view Name, Type;
  // Length is what the catalogue's LENGTH column holds, so its meaning follows the type:
  // characters for VARCHAR, precision for DECIMAL and 4 for both INTEGER and DATE. Scale is 2 for
  // the DECIMAL columns and 0 for the others.
  int Length, Scale;
  bool Nullable;
};
struct TChinookTable {
  std::string_view Name, Key;
  // In key order. The rows made from this list carry no COLSEQ, so their order alone says which
  // column comes first, as in PlaylistTrack with PlaylistId before TrackId.
  std::vector<std::string_view> KeyColumns;
  std::vector<TChinookColumn> Columns;
};
// One column on each side is enough, as no foreign key in the list below has more.
struct TChinookForeignKey {
  std::string_view Name, Table, Column, RefTable, RefColumn;
};
struct TChinookIndex {
  std::string_view Name, Table, Column;
};

// As a DB2 server keeps Chinook_Db2.sql: INT is INTEGER, NUMERIC is DECIMAL,
// names in the letter case the script quoted them in.
const std::vector<TChinookTable> kChinookTables = {
    {"Album", "PK_Album", {"AlbumId"},
     {{"AlbumId", "INTEGER", 4, 0, false}, {"Title", "VARCHAR", 160, 0, false}, {"ArtistId", "INTEGER", 4, 0, false}}},
    {"Artist", "PK_Artist", {"ArtistId"}, {{"ArtistId", "INTEGER", 4, 0, false}, {"Name", "VARCHAR", 120, 0, true}}},
    {"Customer", "PK_Customer", {"CustomerId"},
     {{"CustomerId", "INTEGER", 4, 0, false}, {"FirstName", "VARCHAR", 40, 0, false},
      {"LastName", "VARCHAR", 20, 0, false}, {"Company", "VARCHAR", 80, 0, true}, {"Address", "VARCHAR", 70, 0, true},
      {"City", "VARCHAR", 40, 0, true}, {"State", "VARCHAR", 40, 0, true}, {"Country", "VARCHAR", 40, 0, true},
      {"PostalCode", "VARCHAR", 10, 0, true}, {"Phone", "VARCHAR", 24, 0, true}, {"Fax", "VARCHAR", 24, 0, true},
      {"Email", "VARCHAR", 60, 0, false}, {"SupportRepId", "INTEGER", 4, 0, true}}},
    {"Employee", "PK_Employee", {"EmployeeId"},
     {{"EmployeeId", "INTEGER", 4, 0, false}, {"LastName", "VARCHAR", 20, 0, false},
      {"FirstName", "VARCHAR", 20, 0, false}, {"Title", "VARCHAR", 30, 0, true}, {"ReportsTo", "INTEGER", 4, 0, true},
      {"BirthDate", "DATE", 4, 0, true}, {"HireDate", "DATE", 4, 0, true}, {"Address", "VARCHAR", 70, 0, true},
      {"City", "VARCHAR", 40, 0, true}, {"State", "VARCHAR", 40, 0, true}, {"Country", "VARCHAR", 40, 0, true},
      {"PostalCode", "VARCHAR", 10, 0, true}, {"Phone", "VARCHAR", 24, 0, true}, {"Fax", "VARCHAR", 24, 0, true},
      {"Email", "VARCHAR", 60, 0, true}}},
    {"Genre", "PK_Genre", {"GenreId"}, {{"GenreId", "INTEGER", 4, 0, false}, {"Name", "VARCHAR", 120, 0, true}}},
    {"Invoice", "PK_Invoice", {"InvoiceId"},
     {{"InvoiceId", "INTEGER", 4, 0, false}, {"CustomerId", "INTEGER", 4, 0, false},
      {"InvoiceDate", "DATE", 4, 0, false}, {"BillingAddress", "VARCHAR", 70, 0, true},
      {"BillingCity", "VARCHAR", 40, 0, true}, {"BillingState", "VARCHAR", 40, 0, true},
      {"BillingCountry", "VARCHAR", 40, 0, true}, {"BillingPostalCode", "VARCHAR", 10, 0, true},
      {"Total", "DECIMAL", 10, 2, false}}},
    {"InvoiceLine", "PK_InvoiceLine", {"InvoiceLineId"},
     {{"InvoiceLineId", "INTEGER", 4, 0, false}, {"InvoiceId", "INTEGER", 4, 0, false},
      {"TrackId", "INTEGER", 4, 0, false}, {"UnitPrice", "DECIMAL", 10, 2, false}, {"Quantity", "INTEGER", 4, 0, false}}},
    {"MediaType", "PK_MediaType", {"MediaTypeId"},
     {{"MediaTypeId", "INTEGER", 4, 0, false}, {"Name", "VARCHAR", 120, 0, true}}},
    {"Playlist", "PK_Playlist", {"PlaylistId"},
     {{"PlaylistId", "INTEGER", 4, 0, false}, {"Name", "VARCHAR", 120, 0, true}}},
    {"PlaylistTrack", "PK_PlaylistTrack", {"PlaylistId", "TrackId"},
     {{"PlaylistId", "INTEGER", 4, 0, false}, {"TrackId", "INTEGER", 4, 0, false}}},
    {"Track", "PK_Track", {"TrackId"},
     {{"TrackId", "INTEGER", 4, 0, false}, {"Name", "VARCHAR", 200, 0, false}, {"AlbumId", "INTEGER", 4, 0, true},
      {"MediaTypeId", "INTEGER", 4, 0, false}, {"GenreId", "INTEGER", 4, 0, true},
      {"Composer", "VARCHAR", 220, 0, true}, {"Milliseconds", "INTEGER", 4, 0, false},
      {"Bytes", "INTEGER", 4, 0, true}, {"UnitPrice", "DECIMAL", 10, 2, false}}},
};
// The referenced key is not listed: RecordChinook makes its name from "PK_" and the referenced
// table, so a table named here needs a key of that form in kChinookTables.
const std::vector<TChinookForeignKey> kChinookForeignKeys = {
    {"FK_AlbumArtistId", "Album", "ArtistId", "Artist", "ArtistId"},
    {"FK_CustomerSupportRepId", "Customer", "SupportRepId", "Employee", "EmployeeId"},
    {"FK_EmployeeReportsTo", "Employee", "ReportsTo", "Employee", "EmployeeId"},
    {"FK_InvoiceCustomerId", "Invoice", "CustomerId", "Customer", "CustomerId"},
    {"FK_InvoiceLineInvoiceId", "InvoiceLine", "InvoiceId", "Invoice", "InvoiceId"},
    {"FK_InvoiceLineTrackId", "InvoiceLine", "TrackId", "Track", "TrackId"},
    {"FK_PlaylistTrackPlaylistId", "PlaylistTrack", "PlaylistId", "Playlist", "PlaylistId"},
    {"FK_PlaylistTrackTrackId", "PlaylistTrack", "TrackId", "Track", "TrackId"},
    {"FK_TrackAlbumId", "Track", "AlbumId", "Album", "AlbumId"},
    {"FK_TrackGenreId", "Track", "GenreId", "Genre", "GenreId"},
    {"FK_TrackMediaTypeId", "Track", "MediaTypeId", "MediaType", "MediaTypeId"},
};
const std::vector<TChinookIndex> kChinookIndexes = {
    {"IFK_AlbumArtistId", "Album", "ArtistId"},
    {"IFK_CustomerSupportRepId", "Customer", "SupportRepId"},
    {"IFK_EmployeeReportsTo", "Employee", "ReportsTo"},
    {"IFK_InvoiceCustomerId", "Invoice", "CustomerId"},
    {"IFK_InvoiceLineInvoiceId", "InvoiceLine", "InvoiceId"},
    {"IFK_InvoiceLineTrackId", "InvoiceLine", "TrackId"},
    {"IFK_PlaylistTrackPlaylistId", "PlaylistTrack", "PlaylistId"},
    {"IFK_PlaylistTrackTrackId", "PlaylistTrack", "TrackId"},
    {"IFK_TrackAlbumId", "Track", "AlbumId"},
    {"IFK_TrackGenreId", "Track", "GenreId"},
    {"IFK_TrackMediaTypeId", "Track", "MediaTypeId"},
};

// The schema the script was run in.
constexpr std::string_view kChinookSchema = "CHINOOK";

// Turns the four lists into catalogue rows under the keys the recorded catalogue looks up. Most
// rows are appended, so it is meant for a catalogue that holds no rows yet; a second call would
// double the tables and indexes.
void RecordChinook(test::TDB2RecordedCatalogue& cat) {
  const std::string schema(kChinookSchema);
  for (const TChinookTable& t : kChinookTables) {
    const std::string table(t.Name);
    cat.Rows["tables"].push_back({{"TABSCHEMA", S(schema)}, {"TABNAME", S(table)}});
    // Filed as "table columns:CHINOOK.Album" and so on. The reference is done with before Rows is
    // asked for another key.
    std::vector<TCatalogueRow>& columns = cat.Rows["table columns:" + schema + "." + table];
    for (const TChinookColumn& c : t.Columns)
      columns.push_back(Column(std::string(c.Name), std::string(c.Type), c.Length, c.Scale, c.Nullable ? "Y" : "N"));
    cat.Rows["primary keys"].push_back(
        {{"CONSTNAME", S(std::string(t.Key))}, {"TABSCHEMA", S(schema)}, {"TABNAME", S(table)}});
    // Key columns are filed under the constraint name alone, without schema or table, so the key
    // names must differ from table to table.
    std::vector<TCatalogueRow>& key_columns = cat.Rows["key columns:" + std::string(t.Key)];
    for (std::string_view c : t.KeyColumns) key_columns.push_back({{"COLNAME", S(std::string(c))}});
  }
  for (const TChinookForeignKey& f : kChinookForeignKeys) {
    // The rule letter A is DB2's code for NO ACTION, given for both deleting and updating.
    cat.Rows["foreign keys"].push_back({{"CONSTNAME", S(std::string(f.Name))},
                                        {"TABSCHEMA", S(schema)},
                                        {"TABNAME", S(std::string(f.Table))},
                                        {"REFKEYNAME", S("PK_" + std::string(f.RefTable))},
                                        {"REFTABSCHEMA", S(schema)},
                                        {"REFTABNAME", S(std::string(f.RefTable))},
                                        {"DELETERULE", S("A")},
                                        {"UPDATERULE", S("A")}});
    cat.Rows["foreign key columns:" + std::string(f.Name)] = {
        {{"COL1", S(std::string(f.Column))}, {"COL2", S(std::string(f.RefColumn))}}};
  }
  // A DB2 8 server allows no reverse scans unless told.
  for (const TChinookIndex& x : kChinookIndexes)
    cat.Rows["indexes"].push_back({{"INDSCHEMA", S(schema)},
                                   {"INDNAME", S(std::string(x.Name))},
                                   {"TABSCHEMA", S(schema)},
                                   {"TABNAME", S(std::string(x.Table))},
                                   {"COLNAMES", S("+" + std::string(x.Column))},
                                   {"COLCOUNT", I(1)},
                                   {"UNIQUE_COLCOUNT", I(-1)},
                                   {"REVERSE_SCANS", S("N")}});
}

TEST_F(DB2DBExtractRecordedTest, ChinookAsTheServerKeepsItIsTheModelOfItsScript) {
  const std::filesystem::path script = test::DB2Corpus() / "chinook" / "Chinook_Db2.sql";
  // The fixture does not derive from TDB2CorpusTest, so this test looks for its script itself. The
  // other tests of the fixture need no corpus.
  if (!std::filesystem::exists(script)) GTEST_SKIP() << "the corpus is missing: " << script;
  RecordChinook(catalogue);
  catalogue.Install();
  // The script as it was run: in the schema its session was in.
  test::TScriptFolder dir;
  // The catalogue rows carry the schema CHINOOK. The leading SET CURRENT SCHEMA gives the script's
  // unqualified names the same one; without it the tables would not be found under the same keys
  // in the two models.
  const std::string file =
      dir.Write("chinook.sql", "SET CURRENT SCHEMA = " + std::string(kChinookSchema) + ";\n" + test::ReadText(script));
  TDB2ScriptExtract script_reader;
  script_reader.SetScriptFileName(file);

  // A column difference writes nothing on DB2 (it is only listed): the
  // columns themselves must be the same.
  TDBStructure script_holder;
  // A holder of its own keeps the script's model apart from the one in the fixture, so that both
  // exist at once for the comparison.
  script_reader.SetDBStructure(&script_holder);
  ASSERT_TRUE(script_reader.ExtractDatabase()) << script_reader.MsgManager().ErrSummary();
  ReadOrFail();
  const TObjs& catalogue_model = Model();
  const TObjs& script_model = *script_holder.Metadata();
  // With 11 tables on either side, finding each catalogue table in the script's model is enough;
  // no second pass the other way is needed to notice an extra one.
  ASSERT_EQ(catalogue_model.Tbl.Count(), 11);
  ASSERT_EQ(script_model.Tbl.Count(), 11);
  for (TDbObj* obj : catalogue_model.Tbl) {
    auto* from_catalogue = static_cast<TTblData*>(obj);
    auto* from_script = dynamic_cast<TTblData*>(script_model.GetTable(from_catalogue->ObjKeyDef()));
    ASSERT_NE(from_script, nullptr) << from_catalogue->ObjKeyDef();
    // An assertion and not an expectation, because the loop below uses one index for both field
    // lists and would run past the end of a shorter one.
    ASSERT_EQ(from_script->FldCount(), from_catalogue->FldCount()) << from_catalogue->ObjName();
    for (int i = 0; i < from_catalogue->FldCount(); ++i) {
      // Columns are compared by position and not by name, so a difference in their order fails
      // too.
      const TFldData& c = *from_catalogue->Flds[static_cast<std::size_t>(i)];
      const TFldData& s = *from_script->Flds[static_cast<std::size_t>(i)];
      SCOPED_TRACE(from_catalogue->ObjName() + "." + c.ObjName());
      EXPECT_EQ(s.ObjName(), c.ObjName());
      EXPECT_EQ(s.FieldType, c.FieldType);
      EXPECT_EQ(s.CharLength, c.CharLength);
      EXPECT_EQ(s.Precision, c.Precision);
      EXPECT_EQ(s.Scale, c.Scale);
      EXPECT_EQ(s.Nullable, c.Nullable);
      EXPECT_EQ(s.DefValue(), c.DefValue());
      EXPECT_EQ(s.Identity, c.Identity);
      // The written definition is compared last and takes in what the single properties above do
      // not name. A failure here alone points at such a property.
      EXPECT_EQ(s.Def(), c.Def());
    }
  }
  // And the update script between them, either way round, is the header alone.
  test::ExpectOneSchemaEitherWay(reader, script_reader, TDatabaseType::dbDB2);
}

}  // namespace
}  // namespace qln

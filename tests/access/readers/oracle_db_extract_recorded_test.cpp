// The Oracle catalogue reader answered with recorded rows (no Oracle server or
// client runs here): the statements it sends, what it makes of the rows, what
// it leaves out, how a failure ends the run; and the HR schema read from its
// catalogue compared with the scripts that built it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/model_compare.h"
#include "access/readers/oracle_db_extract.h"
#include "access/readers/oracle_hr_catalogue.h"
#include "access/readers/oracle_recorded_catalogue.h"
#include "access/readers/reader_test_support.h"
#include "access/recording_bridge.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/package.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "rtl/text.h"

namespace qln {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;
using test::I;
using test::Recorder;
using test::S;
using test::TCatalogueRow;

// Drives the Oracle catalogue reader against a recording connection layer that answers its
// statements with rows a test has put in the catalogue. Rows are filed under the kind of query,
// such as "indexes", or under kind and object, such as "index columns:T_IX", for the queries asked
// once per object. A test fills them first, then reads, then looks at the model in the holder, the
// messages, the errors or the statements sent. The recorder is shared beyond one fixture, so it is
// started before each test and reset after it.
class OracleDBExtractRecordedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardBridges();
    test::StartRecording();
    conn.Name = "Conn";
    conn.SetDatabaseType(TDatabaseType::dbOracle);
    // The recording layer takes the place of the real Oracle bridge, so the reader's own
    // connection code still runs but no client library is needed.
    conn.SetConnectionType(test::kRecordingLayer);
    reader.SetQLNConnection(&conn);
    reader.SetDBStructure(&holder);
    reader.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
  }
  // A fresh recorder drops the statements and answers of this test, which would otherwise still be
  // there for the next user of Recorder().
  void TearDown() override { Recorder() = test::TRecordingServer{}; }

  // The catalogue is installed here and not in SetUp, so rows, Refuse and RefusalText have to be
  // set before the call.
  bool Read() {
    catalogue.Install();
    return reader.ExtractDatabase();
  }
  // Returns void because a fatal gtest assertion needs it. A failed assertion leaves only this
  // helper, and the test body goes on with its next line. The first error is looked up only if
  // there is one, since front() on an empty vector is undefined.
  void ReadOrFail() { ASSERT_TRUE(Read()) << (errors.empty() ? "" : errors.front()); }
  TObjs& Model() { return *holder.Metadata(); }
  // The lines of the first statement of a kind that was sent.
  static Lines SentOf(const std::string& kind) {
    // Statements are searched in the order they were sent, so a kind that is sent once per object,
    // such as "index columns", shows its first object only.
    for (const std::string& sql : Recorder().statements)
      if (test::TOracleRecordedCatalogue::KindOf(sql) == kind) return SplitLines(sql);
    // A kind that was never sent gives no lines, so the ElementsAre on it fails and shows an empty
    // list.
    return {};
  }
  template <class T>
  T* Get(const TObjList& list, std::string_view name) {
    // The cast checks the type, so an object of another class under that name comes back as null
    // and not as a wrongly typed pointer.
    return dynamic_cast<T*>(list.Find(name));
  }

  // Members are destroyed in reverse order: the reader goes before the connection and the holder
  // it was given pointers to. Keep those two declared above it.
  test::TTerminateGuard terminate_guard;
  TQLNConnection conn;
  TDBStructure holder;
  TOracleDBExtract reader;
  test::TOracleRecordedCatalogue catalogue;
  Lines errors;
};

// Statements are compared line by line and to the letter: the case of "Select", the line breaks
// and the blank at the end of some lines all count. A change to a query's layout has to be made
// here too.
TEST_F(OracleDBExtractRecordedTest, QueriesAsSent) {
  // The rows exist only to bring out the follow-up queries: source text is asked for per routine,
  // index columns per index and key columns per key. Without P, T_IX and T_PK those three kinds
  // would have no statement to compare.
  catalogue.Rows["procedures"] = {{{"OBJECT_NAME", S("P")}, {"OBJECT_TYPE", S("PROCEDURE")}}};
  catalogue.Rows["source:P"] = {{{"TEXT", S("PROCEDURE p IS BEGIN NULL; END;")}}};
  catalogue.Rows["indexes"] = {{{"INDEX_NAME", S("T_IX")}, {"TABLE_NAME", S("T")}}};
  catalogue.Rows["index columns:T_IX"] = {{{"COLUMN_NAME", S("A")}}};
  catalogue.Rows["primary keys"] = {{{"CONSTRAINT_NAME", S("T_PK")}, {"TABLE_NAME", S("T")}}};
  ReadOrFail();
  EXPECT_THAT(SentOf("types"),
              ElementsAre("select type_name, dbms_metadata.get_ddl('TYPE', type_name) as ddl",
                          "from sys.user_types"));
  // The bounds are fetched as text because they can be larger than a 64-bit integer, which ends at
  // 19 digits; the sequence test below feeds values of 27 and 28.
  EXPECT_THAT(SentOf("sequences"),
              ElementsAre("select s.sequence_name,", "cast(s.min_value as varchar2(100)) min_value,",
                          "Cast(s.max_value as varchar2(100)) max_value,",
                          "cast(s.increment_by as varchar2(100)) increment_by,",
                          "cast(s.last_number as varchar2(100)) last_number,", "s.cycle_flag, s.order_flag,",
                          "s.cache_size", "from sys.user_sequences s", "order by s.sequence_name"));
  // The recycle bin's tables are never asked for their definition.
  EXPECT_THAT(SentOf("tables"), ElementsAre("Select t.table_name, t.tablespace_name,",
                                            "dbms_metadata.get_ddl('TABLE', t.table_name) as DDL",
                                            "from sys.user_tables t", "where t.table_name not like 'BIN$%'"));
  EXPECT_THAT(SentOf("views"),
              ElementsAre("Select v.view_name, v.text,", "DBMS_METADATA.GET_DDL('VIEW', v.view_name) as DDL",
                          "from sys.user_views v"));
  // Standalone routines are known by their type: their PROCEDURE_NAME is null.
  EXPECT_THAT(SentOf("procedures"),
              ElementsAre("Select p.object_name, p.object_type", "from sys.user_procedures p",
                          "where p.object_type in ('PROCEDURE', 'FUNCTION')", "order by p.object_name"));
  // The type in the condition matches the OBJECT_TYPE of the row for P. Each source line is a row
  // of its own, so the order by Line is what keeps the routine's text in sequence.
  EXPECT_THAT(SentOf("source"),
              ElementsAre("select name, type, line, text", "from user_source where type = 'PROCEDURE' ",
                          "and Name = 'P'", "order by Line"));
  // Only PACKAGE is asked for: get_ddl returns the specification and the body together for that
  // type, and the reader splits them.
  EXPECT_THAT(SentOf("packages"),
              ElementsAre("Select t.object_name,", "dbms_metadata.get_ddl('PACKAGE', t.object_name) as DDL",
                          "from sys.user_objects t", "where object_type = 'PACKAGE' "));
  EXPECT_THAT(
      SentOf("triggers"),
      ElementsAre("select t.trigger_name, t.table_name, t.trigger_type,",
                  "t.triggering_event, t.base_object_type, t.column_name,",
                  "t.referencing_names, t.when_clause, t.status,", "t.description, t.trigger_body,",
                  "DBMS_METADATA.GET_DDL('TRIGGER', t.trigger_name) as DDL", "from sys.user_triggers t",
                  "where t.trigger_name not like 'BIN$%'", "order by t.trigger_name"));
  // SYS% indexes and those of keys are not read.
  EXPECT_THAT(
      SentOf("indexes"),
      ElementsAre("select i.index_name, i.index_type, i.table_owner, i.table_name,",
                  "i.table_type, i.uniqueness, i.compression, i.tablespace_name,", "i.logging",
                  "from sys.user_indexes i", "where i.table_type = 'TABLE' and i.index_name not like 'SYS%' ",
                  "and not exists (select c.constraint_name from sys.user_constraints c",
                  "where c.index_name = i.index_name and c.constraint_type in ('P', 'U') )",
                  "order by i.index_name"));
  // A descending column's name stands in its expression.
  EXPECT_THAT(SentOf("index columns"),
              ElementsAre("select c.index_name, c.table_name, c.column_name,",
                          "c.column_position, c.descend, e.column_expression", "from sys.user_ind_columns c",
                          "left join sys.user_ind_expressions e on e.index_name = c.index_name",
                          "  and e.column_position = c.column_position", "where c.index_name = 'T_IX'",
                          "order by c.column_position"));
  EXPECT_THAT(
      SentOf("primary keys"),
      ElementsAre("select c.constraint_name, c.table_name, c.constraint_type", "from sys.user_constraints c",
                  "where c.constraint_type = 'P' ", "order by c.table_name, c.constraint_name"));
  // The order by position matters for a key of several columns, whose order is part of its
  // definition.
  EXPECT_THAT(
      SentOf("key columns"),
      ElementsAre("select c.column_name, c.position", "from sys.user_cons_columns c",
                  "where c.constraint_name = 'T_PK'", "and c.table_name = 'T'", "order by c.position"));
  // The catalogue names only the referenced key, not its table, so the constraints are joined to
  // themselves to get r_table_name. The statement is sent though this test gives no foreign key
  // rows.
  EXPECT_THAT(SentOf("foreign keys"),
              ElementsAre("select c.constraint_name, c.table_name, c.constraint_type,",
                          "c.delete_rule, c.r_constraint_name, c1.table_name r_table_name",
                          "from sys.user_constraints c",
                          "join sys.user_constraints c1 on c1.constraint_name = c.r_constraint_name",
                          "where c.constraint_type = 'R' ", "order by c.table_name, c.constraint_name"));
}

TEST_F(OracleDBExtractRecordedTest, SequencesAsTheCatalogueGivesThem) {
  // The three sequences cover the cases: A has the default ceiling and no cache, B has explicit
  // values throughout, and C has the longer ceiling with several columns left out of its row.
  catalogue.Rows["sequences"] = {
      {{"SEQUENCE_NAME", S("A")},
       {"MIN_VALUE", S("1")},
       {"MAX_VALUE", S("999999999999999999999999999")},
       {"INCREMENT_BY", S("1")},
       {"LAST_NUMBER", S("41")},
       {"CYCLE_FLAG", S("N")},
       {"ORDER_FLAG", S("N")},
       {"CACHE_SIZE", S("0")}},
      {{"SEQUENCE_NAME", S("B")},
       {"MIN_VALUE", S("5")},
       {"MAX_VALUE", S("500")},
       {"INCREMENT_BY", S("5")},
       {"LAST_NUMBER", S("10")},
       {"CYCLE_FLAG", S("Y")},
       {"ORDER_FLAG", S("Y")},
       {"CACHE_SIZE", S("20")}},
      // 12c and later: 28 nines; and the sequence an identity column keeps.
      {{"SEQUENCE_NAME", S("C")}, {"MAX_VALUE", S("9999999999999999999999999999")}, {"CACHE_SIZE", S("20")}},
      {{"SEQUENCE_NAME", S("ISEQ$$_73510")}, {"CACHE_SIZE", S("20")}},
  };
  ReadOrFail();
  // ISEQ$$_73510 is missing from the model: it belongs to an identity column and is no sequence to
  // be created by itself.
  EXPECT_THAT(test::Names(Model().Gnr), ElementsAre("A", "B", "C"));
  const auto* a = Get<TGnrData>(Model().Gnr, "A");
  // CACHE_SIZE 0 is read as NOCACHE.
  EXPECT_TRUE(a->NoCache());
  // The 27 nines are taken as no maximum at all, so the flag is set and the value stays empty,
  // while B's 500 below is kept as written.
  EXPECT_TRUE(a->NoMaxValue);
  EXPECT_EQ(a->MaxValue(), "");
  EXPECT_FALSE(a->Order);
  // The start value comes from LAST_NUMBER, so A starts with 41 although its minimum is 1.
  EXPECT_EQ(a->StartWith, "41");
  const auto* b = Get<TGnrData>(Model().Gnr, "B");
  EXPECT_EQ(b->MaxValue(), "500");
  EXPECT_EQ(b->IncrementBy, "5");
  EXPECT_TRUE(b->Order);
  EXPECT_TRUE(b->Cycle);
  // 28 nines count as no maximum just as 27 do, so the same sequence reads alike from older and
  // newer servers.
  EXPECT_EQ(Get<TGnrData>(Model().Gnr, "C")->MaxValue(), "");
}

TEST_F(OracleDBExtractRecordedTest, KeysIndexesAndTriggersAsTheCatalogueGivesThem) {
  // The recorder does not evaluate the where clause, so a recycle bin table can be handed over
  // here even though the query filters it. This checks that the reader also drops BIN$ names by
  // itself.
  catalogue.Rows["tables"] = {
      {{"TABLE_NAME", S("T")},
       {"DDL", S("CREATE TABLE \"HR\".\"T\" (\"ID\" NUMBER, \"A\" NUMBER, \"B\" NUMBER)")}},
      {{"TABLE_NAME", S("BIN$gqQ0RzU6GkXgU5wBAAqcTg==$0")}, {"DDL", S("CREATE TABLE x (y NUMBER)")}},
  };
  // A key the server named: its name is no name of its own.
  catalogue.Rows["primary keys"] = {{{"CONSTRAINT_NAME", S("SYS_C0011")}, {"TABLE_NAME", S("T")}},
                                    {{"CONSTRAINT_NAME", S("BIN$abc==$0")}, {"TABLE_NAME", S("T")}}};
  catalogue.Rows["key columns:SYS_C0011"] = {{{"COLUMN_NAME", S("ID")}}};
  // The referenced table P is not among the tables given, and the foreign key is still expected in
  // the model.
  catalogue.Rows["foreign keys"] = {{{"CONSTRAINT_NAME", S("T_P_FK")},
                                     {"TABLE_NAME", S("T")},
                                     {"DELETE_RULE", S("SET NULL")},
                                     {"R_TABLE_NAME", S("P")}}};
  // One row serves both sides of the key here: COLUMN_NAME is the column in T, and R_COLUMN_NAME
  // the one it refers to in P.
  catalogue.Rows["key columns:T_P_FK"] = {{{"COLUMN_NAME", S("A")}, {"R_COLUMN_NAME", S("PA")}}};
  catalogue.Rows["indexes"] = {{{"INDEX_NAME", S("T_DESC_IX")}, {"TABLE_NAME", S("T")}},
                               {{"INDEX_NAME", S("T_EXPR_IX")}, {"TABLE_NAME", S("T")}},
                               {{"INDEX_NAME", S("BIN$idx==$0")}, {"TABLE_NAME", S("T")}}};
  // Oracle keeps a descending column as a hidden expression column. The reader has to look past
  // SYS_NC00004$ and take B from the quoted expression.
  catalogue.Rows["index columns:T_DESC_IX"] = {
      {{"COLUMN_NAME", S("A")}, {"DESCEND", S("ASC")}},
      {{"COLUMN_NAME", S("SYS_NC00004$")}, {"DESCEND", S("DESC")}, {"COLUMN_EXPRESSION", S("\"B\"")}}};
  // UPPER("A") is more than a quoted column name, so no column can stand for it; the index is left
  // out with a message.
  catalogue.Rows["index columns:T_EXPR_IX"] = {
      {{"COLUMN_NAME", S("SYS_NC00005$")}, {"DESCEND", S("ASC")}, {"COLUMN_EXPRESSION", S("UPPER(\"A\")")}}};
  // T_TRG is on a table and disabled, with an ALTER TRIGGER following its body. AUDIT_DDL is on
  // the schema and has no table to belong to.
  catalogue.Rows["triggers"] = {
      {{"TRIGGER_NAME", S("T_TRG")},
       {"TABLE_NAME", S("T")},
       {"BASE_OBJECT_TYPE", S("TABLE")},
       {"STATUS", S("DISABLED")},
       {"DESCRIPTION", S("t_trg before insert on t\n")},
       {"DDL", S("CREATE OR REPLACE EDITIONABLE TRIGGER \"HR\".\"T_TRG\" before insert on t\nbegin\n  null;\n"
                 "end;\nALTER TRIGGER \"HR\".\"T_TRG\" DISABLE")}},
      {{"TRIGGER_NAME", S("AUDIT_DDL")},
       {"BASE_OBJECT_TYPE", S("SCHEMA")},
       {"DDL", S("CREATE OR REPLACE TRIGGER audit_ddl AFTER DDL ON SCHEMA BEGIN NULL; END;")}},
  };
  ReadOrFail();
  EXPECT_THAT(test::Names(Model().Tbl), ElementsAre("T"));

  // Two constraints remain of the three rows: the key named BIN$abc==$0 is dropped.
  ASSERT_EQ(Model().Ctr.Count(), 2);
  const TCtrData* pk = nullptr;
  const TCtrData* fk = nullptr;
  for (TDbObj* obj : Model().Ctr) {
    // The conditional picks which pointer to set, and anything but a primary key goes to fk. With
    // two constraints of one kind the other pointer would stay null, which the null checks below
    // catch.
    auto* c = static_cast<TCtrData*>(obj);
    (c->ctType() == TConstraintType::ctPKey ? pk : fk) = c;
  }
  ASSERT_NE(pk, nullptr);
  // A server-made name differs from one database to the next, so it is kept in SysName and the key
  // counts as unnamed.
  EXPECT_EQ(pk->ObjName(), "");
  EXPECT_EQ(pk->SysName, "SYS_C0011");
  EXPECT_THAT(pk->Flds.Names(), ElementsAre("ID"));
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->OnDelete, TUDAction::udaNull);
  // Oracle has no ON UPDATE rule and the query asks for none, so the action stays at its default.
  EXPECT_EQ(fk->OnUpdate, TUDAction::udaNoAction);
  EXPECT_THAT(fk->RefFlds.Names(), ElementsAre("PA"));

  EXPECT_THAT(test::Names(Model().Idx), ElementsAre("T_DESC_IX"));
  const auto* index = Get<TIdxData>(Model().Idx, "T_DESC_IX");
  EXPECT_THAT(index->Flds.Names(), ElementsAre("A", "B"));
  // The value 2 is what the DESC after B in the definition below goes with.
  EXPECT_EQ(index->Flds[1].Fld->IndexSortType, 2);
  EXPECT_EQ(index->Def(), "CREATE INDEX T_DESC_IX ON T(A, B DESC)");

  EXPECT_THAT(test::Names(Model().Trg), ElementsAre("T_TRG"));
  const auto* trigger = Get<TTrgData>(Model().Trg, "T_TRG");
  EXPECT_FALSE(trigger->Active);
  // The body starts after the trigger's header and ends at "end;", without the ALTER TRIGGER
  // statement. Line ends are turned from LF into CRLF.
  EXPECT_EQ(trigger->Body, "begin\r\n  null;\r\nend;");
  // The catalogue's description of a trigger is its header, no comment.
  EXPECT_EQ(trigger->Description, "");
  // ElementsAre fixes both number and order: the schema trigger is reported before the expression
  // index, and the recycle bin's table, key and index are dropped without a message.
  EXPECT_THAT(
      test::MessageTexts(reader.MsgManager()),
      ElementsAre(HasSubstr("Trigger on the schema or the database left out"), HasSubstr("T_EXPR_IX")));
}

TEST_F(OracleDBExtractRecordedTest, RoutinesPackagesAndTypes) {
  catalogue.Rows["procedures"] = {{{"OBJECT_NAME", S("F")}, {"OBJECT_TYPE", S("FUNCTION")}},
                                  {{"OBJECT_NAME", S("P")}, {"OBJECT_TYPE", S("PROCEDURE")}}};
  // Each row carries its own line end, as user_source gives it, so the rows are put together
  // without adding one.
  catalogue.Rows["source:F"] = {{{"TEXT", S("FUNCTION f RETURN NUMBER\n")}},
                                {{"TEXT", S("IS BEGIN RETURN 1; END;\n")}}};
  catalogue.Rows["source:P"] = {{{"TEXT", S("PROCEDURE p(a NUMBER)\n")}},
                                {{"TEXT", S("IS BEGIN NULL; END;\n")}}};
  // PKG's definition holds specification and body one after the other, while SPEC has a
  // specification only. Both cases have to come through the split.
  catalogue.Rows["packages"] = {
      {{"OBJECT_NAME", S("PKG")},
       {"DDL",
        S("\n  CREATE OR REPLACE EDITIONABLE PACKAGE \"HR\".\"PKG\" AS\n  n NUMBER;\nEND pkg;\n"
          "\n  CREATE OR REPLACE EDITIONABLE PACKAGE BODY \"HR\".\"PKG\" AS\nBEGIN\n  n := 1;\nEND pkg;\n")}},
      {{"OBJECT_NAME", S("SPEC")},
       {"DDL", S("\n  CREATE OR REPLACE EDITIONABLE PACKAGE \"HR\".\"SPEC\" AS\n  k CONSTANT NUMBER := 2;\n"
                 "END spec;\n")}}};
  catalogue.Rows["types"] = {
      {{"TYPE_NAME", S("ADDR_T")},
       {"DDL", S("\n  CREATE OR REPLACE EDITIONABLE TYPE \"HR\".\"ADDR_T\" AS OBJECT\n   (\t\"STREET\" "
                 "VARCHAR2(40),\n\t\"CITY\" VARCHAR2(30)\n   )\n")}},
      {{"TYPE_NAME", S("HIDDEN_T")},
       {"DDL", S("CREATE OR REPLACE TYPE \"HR\".\"HIDDEN_T\" AS TABLE OF NUMBER")}}};
  // An excluded type is left out, like any other excluded object.
  reader.SetExcludeObjsNames({"HIDDEN%"});
  ReadOrFail();
  const auto* f = Get<TPrcData>(Model().Prc, "F");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Func);
  // "FUNCTION f" is cut off, but the return type stays as the start of the body. The last line end
  // is trimmed and the one inside becomes CRLF.
  EXPECT_EQ(f->Body, "RETURN NUMBER\r\nIS BEGIN RETURN 1; END;");
  // The parameter list stays with the body in the same way, since only "PROCEDURE p" is removed.
  EXPECT_EQ(Get<TPrcData>(Model().Prc, "P")->Body, "(a NUMBER)\r\nIS BEGIN NULL; END;");
  // The text up to the second CREATE goes to HeaderBody and the rest to Body, each without its
  // CREATE line's opening words and schema name.
  EXPECT_EQ(Get<TPkgData>(Model().Pkg, "PKG")->HeaderBody, "AS\r\n  n NUMBER;\r\nEND pkg;");
  EXPECT_EQ(Get<TPkgData>(Model().Pkg, "PKG")->Body, "AS\r\nBEGIN\r\n  n := 1;\r\nEND pkg;");
  EXPECT_EQ(Get<TPkgData>(Model().Pkg, "SPEC")->HeaderBody, "AS\r\n  k CONSTANT NUMBER := 2;\r\nEND spec;");
  // HIDDEN_T matches the pattern HIDDEN%, where % stands for any run of characters.
  EXPECT_THAT(test::Names(Model().Dmn), ElementsAre("ADDR_T"));
  EXPECT_EQ(Get<TDmnData>(Model().Dmn, "ADDR_T")->OracleObjFlds.size(), 2u);
}

TEST_F(OracleDBExtractRecordedTest, AnEmptyDefinitionFailsTheRunNamingTheObject) {
  // The row itself is there and only its DDL is empty, so the table is known by name but cannot be
  // built.
  catalogue.Rows["tables"] = {{{"TABLE_NAME", S("T")}, {"DDL", S("")}}};
  // Read() is used and not ReadOrFail(), since the run is expected to return false.
  EXPECT_FALSE(Read());
  EXPECT_THAT(test::MessageTexts(reader.MsgManager()),
              ElementsAre("Table T: The server gave no definition text for it."));
}

TEST_F(OracleDBExtractRecordedTest, FailuresEndTheRunWithTheirText) {
  // No connection.
  TOracleDBExtract alone;
  // This reader has its own error list, which keeps the fixture's list empty for the exact
  // comparison at the end of the test.
  Lines alone_errors;
  alone.OnErrorMessage = [&](TObject*, const std::string& t) { alone_errors.push_back(t); };
  alone.SetDBStructure(&holder);
  EXPECT_FALSE(alone.ExtractDatabase());
  EXPECT_THAT(alone_errors,
              ElementsAre("TOracleDBExtract.ExtractDatabase(): Connection property not assigned."));

  // A query the server refuses.
  catalogue.Refuse = "from sys.user_views";
  // Refuse is a fragment of the statement to turn down, here the views query, and RefusalText is
  // what the server answers.
  catalogue.RefusalText = "ORA-00942: table or view does not exist";
  EXPECT_FALSE(Read());
  // The server's text arrives as the one error, with no prefix of the reader's, unlike the missing
  // connection above.
  EXPECT_THAT(errors, ElementsAre("ORA-00942: table or view does not exist"));
}

// Without an Oracle client (none is installed here) the ZEOS bridge cannot
// connect: the run ends at once with the connection's own error.
TEST(OracleDBExtractConnectionTest, ARealConnectionFailsAtOnceWithItsError) {
  // This test stands outside the fixture, so it registers the bridges itself and no recording
  // layer answers in place of the real one.
  RegisterStandardBridges();
  TQLNConnection conn;
  conn.SetDatabaseType(TDatabaseType::dbOracle);
  conn.SetConnectionType(DefaultConnectionType(TDatabaseType::dbOracle));
  // The database name comes back in quotes in the expected error.
  conn.ConnectionOptions().DatabaseName = "orcl";
  conn.ConnectionOptions().UserName = "hr";
  TDBStructure holder;
  TOracleDBExtract reader;
  Lines errors;
  reader.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
  reader.SetQLNConnection(&conn);
  reader.SetDBStructure(&holder);
  EXPECT_FALSE(reader.ExtractDatabase());
  // Has to be fatal: front() on the next line needs at least one error.
  ASSERT_FALSE(errors.empty());
  EXPECT_THAT(errors.front(),
              HasSubstr("TOracleDBExtract.ExtractDatabase(): Cannot connect to database \"orcl\"."));
  EXPECT_EQ(holder.Metadata()->Tbl.Count(), 0);
}

// The HR schema read from its catalogue is the schema its scripts build: the
// comparison either way writes nothing (descriptions left out: the reader
// reads no comments).
TEST_F(OracleDBExtractRecordedTest, HRFromItsCatalogueEqualsHRFromItsScripts) {
  if (!std::filesystem::exists(test::HRScriptPath("hr_create.sql"))) {
    // Where live parts are required a missing corpus is a failure; elsewhere the test is skipped.
    // Both leave the test here, before the scripts are needed.
    if (testing_live::RequireLive()) FAIL() << test::HRScriptPath("hr_create.sql") << " is missing";
    GTEST_SKIP() << "the corpus is missing: set QLN_CORPUS_DIR";
  }
  // Only fills the fixture's catalogue; the rows take effect with the Install() inside
  // ReadOrFail().
  test::InstallHRCatalogue(catalogue);
  // What the catalogue gives: every kind of the schema, no message.
  ReadOrFail();
  EXPECT_THAT(test::MessageTexts(reader.MsgManager()), IsEmpty());
  EXPECT_EQ(Model().Tbl.Count(), 7);
  EXPECT_EQ(Model().Viw.Count(), 1);
  EXPECT_EQ(Model().Gnr.Count(), 3);
  EXPECT_EQ(Model().Prc.Count(), 2);
  EXPECT_EQ(Model().Trg.Count(), 2);
  EXPECT_EQ(Model().Idx.Count(), 11);
  // The sum is 33: 7 primary keys, 1 unique key, 10 foreign keys, 2 checks and 13 named NOT NULLs,
  // the same figures as the HR case of the script corpus test.
  EXPECT_EQ(Model().Ctr.Count(), 7 + 1 + 10 + 2 + 13);

  TOracleScriptExtract scripts;
  scripts.SetScriptFileNames({test::HRScriptPath("hr_create.sql"), test::HRScriptPath("hr_code.sql")});
  // The comparison is given the reader and not the model counted above, so the catalogue is put in
  // place once more to answer it.
  catalogue.Install();
  test::ExpectOneSchemaEitherWay(reader, scripts, TDatabaseType::dbOracle, test::kNewestServerVersion,
                                 [](TQuillon& engine) {
                                   // Starting from the full set and taking out one kind keeps all
                                   // the others under comparison.
                                   TCmpObjSetType compared = TCmpObjSetType::All();
                                   compared.Exclude(TCmpObjType::coDescription);
                                   engine.SetCompareObjects(compared);
                                 });
  // The list has gathered since SetUp, so this covers the first read as well as the comparison.
  EXPECT_THAT(errors, IsEmpty());
}

}  // namespace
}  // namespace qln

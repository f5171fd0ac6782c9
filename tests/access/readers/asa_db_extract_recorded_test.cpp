// The SQL Anywhere catalogue reader answered with recorded rows (no SQL
// Anywhere server or client runs here): the statements it sends for servers
// 7, 8 and 9, what it makes of the rows, how a failure ends the run; and a
// small schema read from its catalogue compared with its script.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/readers/asa_db_extract.h"
#include "access/readers/asa_recorded_catalogue.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/model_compare.h"
#include "access/readers/reader_test_support.h"
#include "access/readers/script_folder.h"
#include "access/recording_bridge.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/event.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/options/asa_options.h"
#include "rtl/text.h"

namespace qln {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Lines = std::vector<std::string>;
using test::I;
using test::Recorder;
using test::S;
using test::TCatalogueRow;
using enum TASAServerVersionType;

// Runs TASADBExtract against a real TQLNConnection whose connection type is the recording layer,
// so the reader's own SQL goes out and canned rows come back. A test fills catalogue.Rows, calls
// Read, then checks the model, the errors, the log, the progress or the statements kept in
// Recorder(). A row key is the kind of the query, followed, where the query is about one parent,
// by its ids: "columns:1" is for table 1, "fk columns:1/5" for foreign key 5 of table 1.
class ASADBExtractRecordedTest : public ::testing::Test {
 protected:
  // Wires the reader once per test to the connection and the model holder. Read can then be called
  // several times in one test on the same objects, and errors, log and progress go on collecting
  // over those calls unless the test clears them.
  void SetUp() override {
    RegisterStandardBridges();
    test::StartRecording();
    conn.Name = "Conn";
    conn.SetDatabaseType(TDatabaseType::dbSybaseASA);
    conn.SetConnectionType(test::kRecordingLayer);
    reader.SetQLNConnection(&conn);
    reader.SetDBStructure(&holder);
    reader.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    reader.OnLogNextLine = [this](TObject*, const std::string& t) { log.push_back(t); };
    reader.OnProgressUpdate = [this](TObject*, int aValue, int) { progress.push_back(aValue); };
  }
  // Recorder() is shared state that outlives the fixture. Putting a fresh TRecordingServer in its
  // place keeps the statements and answers of one test out of the next one in the same process.
  void TearDown() override { Recorder() = test::TRecordingServer{}; }

  // Reads with the model's and the connection's server versions.
  bool Read(TASAServerVersionType aModel = st_ASA9, TASAServerVersionType aConnection = st_ASA9) {
    // The two versions are set apart because the reader asks them different questions: the model's
    // version decides whether procedures are read with their SOURCE column, the connection's
    // whether unique constraints are queried at all.
    holder.Metadata()->ASAServerOptions().SQLServerVersion = aModel;
    conn.ASAServerOptions().SQLServerVersion = aConnection;
    // Installed on each call, after the test has filled the catalogue, because a test may change
    // Rows or Refuse between two reads.
    catalogue.Install();
    return reader.ExtractDatabase();
  }
  TObjs& Model() { return *holder.Metadata(); }
  // Finds the first recorded statement of a kind and splits it into lines, so that a test can
  // compare it line by line; an empty result means none was sent. As the first one wins, a test
  // that reads twice has to clear Recorder().statements in between, or it would look at the
  // statement of the earlier read.
  static Lines SentOf(const std::string& kind) {
    for (const std::string& sql : Recorder().statements)
      if (test::TASARecordedCatalogue::KindOf(sql) == kind) return SplitLines(sql);
    return {};
  }
  // Rests on SentOf giving an empty list for a kind that was not sent.
  static bool Sent(const std::string& kind) { return !SentOf(kind).empty(); }
  // Looks an object up by name and casts it to its model class. The result is null when the object
  // found is of another class, so a test asserts on the pointer before it uses several of its
  // fields.
  template <class T>
  T* Get(const TObjList& list, std::string_view name) {
    return dynamic_cast<T*>(list.Find(name));
  }

  // Members are destroyed in reverse order of declaration: the reader goes before the holder and
  // the connection it was given, and this guard goes last. Keep that order when adding members.
  test::TTerminateGuard terminate_guard;
  TQLNConnection conn;
  TDBStructure holder;
  TASADBExtract reader;
  test::TASARecordedCatalogue catalogue;
  Lines errors, log;
  // Holds the second argument of OnProgressUpdate for each report, in order; the third is dropped.
  std::vector<int> progress;
};

// Pins the statements for a version 9 model and connection. ElementsAre compares whole lines in
// order, so a changed blank or line break in the reader's SQL fails here too; where just one line
// tells the versions apart, Contains checks that line alone.
TEST_F(ASADBExtractRecordedTest, QueriesOfVersion9AsSent) {
  // One table and one primary key are enough to make the reader ask for the columns of a table and
  // the columns of a key, which are separate statements about a given table.
  catalogue.Rows["tables"] = {{{"TABLE_ID", S("1")}, {"TABLE_NAME", S("t")}, {"USER_NAME", S("DBA")}}};
  catalogue.Rows["primary keys"] = {{{"TABLE_ID", S("1")}, {"TABLE_NAME", S("t")}, {"USER_NAME", S("DBA")}}};
  ASSERT_TRUE(Read()) << (errors.empty() ? "" : errors.front());
  // The aliases QI, AN and DC are the column names under which the reader looks for the answers;
  // RowsBecomeObjects gives its option row under the same three.
  EXPECT_THAT(SentOf("options"),
              ElementsAre("SELECT", "(select o1.setting from sysoption o1",
                          "where o1.user_id = U.user_id and o1.\"option\" = 'Quoted_identifier') QI,",
                          "(select o2.setting from sysoption o2",
                          "where o2.user_id=U.user_id and o2.\"option\" = 'Ansinull') AN,",
                          "(select default_collation from SYSINFO) DC", "from SYSUSERPERM U where U.user_name = 'PUBLIC'"));
  EXPECT_THAT(SentOf("rules"), ElementsAre("select o.id, o.name", "from sysobjects o", "where o.type = 'R'", "order by o.name"));
  EXPECT_THAT(SentOf("tables"),
              ElementsAre("select t.table_id, t.table_name, t.remarks, u.user_name,", "t.table_type, t.last_page",
                          "from SYS.SYSTABLE T", "join SYS.SYSUSERPERM u on u.user_id = t.creator",
                          "where t.table_type in('BASE', 'GBL TEMP')",
                          "and u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')"));
  // The table id is a parameter here, sent as "?", while the "pk columns" statement below carries
  // the id in its text.
  EXPECT_THAT(SentOf("columns"),
              ElementsAre("select c.column_id, c.column_name, d.domain_name TYPE_NAME,",
                          "c.nulls NULLABLE, c.width length, c.width prec, c.scale,",
                          "c.remarks, t.type_name UTYPE_NAME, c.\"default\" as DEFVALUE", "from SYS.SYSCOLUMN c",
                          "left outer join SYS.SYSDOMAIN d on d.domain_id = c.domain_id",
                          "left outer join SYS.SYSUSERTYPE t on t.type_id = c.user_type", "where c.table_id = ?",
                          "order by c.column_id"));
  // Version 8 and on: the SOURCE column.
  EXPECT_THAT(SentOf("procedures"),
              ElementsAre("select p.proc_name, u.user_name, p.proc_defn, p.remarks", ", p.source",
                          "from sys.sysprocedure p", "join sys.sysuserperm u on u.user_id = p.creator",
                          "where u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')", "order by 1, 2"));
  EXPECT_THAT(SentOf("indexes"), Contains("(select c.index_id from SYS.SYSCONSTRAINT c"));
  EXPECT_THAT(SentOf("primary keys"), Contains("from SYS.SYSCONSTRAINT c"));
  // The 1 in the text is the TABLE_ID of the primary key row above. The blank after 'Y' belongs to
  // the expected line.
  EXPECT_THAT(SentOf("pk columns"), ElementsAre("select c.column_id,", "c.column_name", "from SYS.SYSCOLUMN c",
                                                "where c.table_id = 1", "and c.pkey = 'Y' ", "order by c.column_id"));
  EXPECT_TRUE(Sent("unique constraints"));
  EXPECT_THAT(SentOf("foreign keys"), Contains("where c.constraint_type = 'F' "));
  EXPECT_THAT(SentOf("checks"), Contains("left join SYS.SYSCHECK k on k.check_id = c.constraint_id"));
}

// With both versions at 7 the reader leaves out the SOURCE columns and finds keys and checks
// without SYSCONSTRAINT: a primary key, for instance, is found through a column whose pkey is 'Y'.
TEST_F(ASADBExtractRecordedTest, Version7ReadsTheOlderCatalogue) {
  ASSERT_TRUE(Read(st_ASA7, st_ASA7));
  EXPECT_THAT(SentOf("procedures"), Not(Contains(", p.source")));
  EXPECT_THAT(SentOf("triggers"), Not(Contains(", tr.source")));
  EXPECT_THAT(SentOf("indexes"), Contains("and i.\"unique\" in ('Y', 'N')"));
  EXPECT_THAT(SentOf("primary keys"),
              Contains("(select c.column_id from SYS.SYSCOLUMN c where c.table_id = t.table_id and c.pkey = 'Y')"));
  EXPECT_THAT(SentOf("foreign keys"), Contains("WHERE u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')"));
  EXPECT_THAT(SentOf("checks"), Contains("and t.view_def is not null"));
  // No unique constraint before version 9.
  EXPECT_FALSE(Sent("unique constraints"));
  // The step is still logged although its query is skipped, so the log alone does not tell whether
  // unique constraints were read.
  EXPECT_THAT(log, Contains("Extracting unique constraints..."));
}

// Mixes the versions to show that neither switch follows the other. The "p.source" line stands for
// the model's switch and the unique constraints query for the connection's; statements are cleared
// between the reads because SentOf takes the first match.
TEST_F(ASADBExtractRecordedTest, TheTwoVersionSwitchesComeFromModelAndConnection) {
  // A version 8 model read through a version 9 connection: SOURCE and SYSCONSTRAINT.
  ASSERT_TRUE(Read(st_ASA8, st_ASA9));
  EXPECT_THAT(SentOf("procedures"), Contains(", p.source"));
  EXPECT_TRUE(Sent("unique constraints"));
  // A version 9 model through a version 7 connection: SOURCE, the older key queries.
  Recorder().statements.clear();
  ASSERT_TRUE(Read(st_ASA9, st_ASA7));
  EXPECT_THAT(SentOf("procedures"), Contains(", p.source"));
  EXPECT_FALSE(Sent("unique constraints"));
  // A version 7 model through a version 9 connection: PROC_DEFN, SYSCONSTRAINT.
  Recorder().statements.clear();
  ASSERT_TRUE(Read(st_ASA7, st_ASA9));
  EXPECT_THAT(SentOf("procedures"), Not(Contains(", p.source")));
  EXPECT_TRUE(Sent("unique constraints"));
}

// One row or more of most kinds, with values chosen so that the reader has to convert them: padded
// texts, a length to halve, a bit mask, one-letter codes, a date with a time.
TEST_F(ASADBExtractRecordedTest, RowsBecomeObjects) {
  // The blanks and the mixed case are deliberate: "On " has to read as true and " 1252LATIN1 " has
  // to lose its blanks.
  catalogue.Rows["options"] = {{{"QI", S("On ")}, {"AN", S("OFF")}, {"DC", S(" 1252LATIN1 ")}}};
  // The ids 1 and 2 tie the later answers to these tables: "columns:1" and "pk columns:1" belong
  // to t, "columns:2" and "pk columns:2" to p.
  catalogue.Rows["tables"] = {{{"TABLE_ID", S("1")}, {"TABLE_NAME", S("t")}, {"USER_NAME", S("DBA")}},
                              {{"TABLE_ID", S("2")}, {"TABLE_NAME", S("p")}, {"USER_NAME", S("DBA")}}};
  catalogue.Rows["columns:1"] = {
      {{"COLUMN_NAME", S("id")}, {"TYPE_NAME", S("integer")}, {"NULLABLE", S("N")}},
      {{"COLUMN_NAME", S("pid")}, {"TYPE_NAME", S("integer")}, {"NULLABLE", S("Y")}},
      {{"COLUMN_NAME", S("x")}, {"TYPE_NAME", S("numeric")}, {"PREC", S("10")}, {"SCALE", S("2")},
       {"NULLABLE", S("Y")}, {"DEFVALUE", S(" 0 ")}},
      {{"COLUMN_NAME", S("n")}, {"TYPE_NAME", S("nvarchar")}, {"LENGTH", S("40")}, {"NULLABLE", S("Y")}}};
  catalogue.Rows["columns:2"] = {{{"COLUMN_NAME", S("id")}, {"TYPE_NAME", S("integer")}, {"NULLABLE", S("N")}}};
  // The two keys differ in how they are named. "ASA85" is taken for a name the server made up and
  // goes to SysName, leaving ObjName empty; "p_pk" is kept as the object's name. The
  // CLUSTERED_OBJ_ID of p_pk is 2, the id of its table, and the key comes out as Clustered.
  catalogue.Rows["primary keys"] = {
      {{"TABLE_ID", S("1")}, {"TABLE_NAME", S("t")}, {"USER_NAME", S("DBA")}, {"CONSTRAINT_NAME", S("ASA85")},
       {"CLUSTERED_OBJ_ID", S("0")}},
      {{"TABLE_ID", S("2")}, {"TABLE_NAME", S("p")}, {"USER_NAME", S("DBA")}, {"CONSTRAINT_NAME", S("p_pk")},
       {"CLUSTERED_OBJ_ID", S("2")}}};
  catalogue.Rows["pk columns:1"] = {{{"COLUMN_NAME", S("id")}}};
  catalogue.Rows["pk columns:2"] = {{{"COLUMN_NAME", S("id")}}};
  // ROLE equals REF_TABLE_NAME here, which the reader treats as no role of its own. D_ACTION "C"
  // becomes udaCascade.
  catalogue.Rows["foreign keys"] = {{{"TABLE_ID", S("1")},
                                     {"TABLE_NAME", S("t")},
                                     {"USER_NAME", S("DBA")},
                                     {"REF_TABLE_NAME", S("p")},
                                     {"REF_USER_NAME", S("DBA")},
                                     {"CONSTRAINT_NAME", S("t_fk")},
                                     {"ROLE", S("p")},
                                     {"FOREIGN_KEY_ID", S("5")},
                                     {"CHECK_ON_COMMIT", S("Y")},
                                     {"D_ACTION", S("C")}}};
  // The key is the table id and FOREIGN_KEY_ID of the row above. One row gives a pair: pid goes to
  // Flds and id to RefFlds, so the two lists stay in step.
  catalogue.Rows["fk columns:1/5"] = {{{"FK_COLUMN_NAME", S("pid")}, {"PK_COLUMN_NAME", S("id")}}};
  catalogue.Rows["checks"] = {{{"TABLE_NAME", S("t")}, {"USER_NAME", S("DBA")}, {"CONSTRAINT_NAME", S("t_chk")},
                               {"CHECK_DEFN", S("check (x>0)")}}};
  catalogue.Rows["events"] = {{{"EVENT_ID", S("7")}, {"EVENT_NAME", S("e")}, {"USER_NAME", S("DBA")},
                               {"LOCATION", S("R")}, {"ACTION", S("BEGIN\nMESSAGE 'x';\nEND")}}};
  // INTERVAL_UNITS "NN" with an amount of 15 has to give EveryMinutes 15. The start time comes
  // with a date and a fraction of a second, both to be dropped, and the start date with dashes
  // that become slashes.
  catalogue.Rows["schedules:7"] = {{{"SCHED_NAME", S("s")},
                                    {"INTERVAL_UNITS", S("NN")},
                                    {"INTERVAL_AMT", S("15")},
                                    {"DAYS_OF_MONTH", S("16385")},
                                    {"START_TIME", S("1900-01-01 01:30:00.000")},
                                    {"START_DATE", S("2024-05-06")}}};
  ASSERT_TRUE(Read()) << (errors.empty() ? "" : errors.front());
  const TASADatabaseOptions& options = Model().ASAServerOptions().ASADatabaseOptions();
  EXPECT_TRUE(options.QuotedIdentifier);
  EXPECT_FALSE(options.AnsiNull);
  EXPECT_EQ(options.DefaultCollation, "1252LATIN1");
  auto* t = Get<TTblData>(Model().Tbl, "t");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Flds.size(), 4u);
  EXPECT_FALSE(t->FindFld("id")->Nullable);
  EXPECT_EQ(t->FindFld("x")->Precision, 10);
  EXPECT_EQ(t->FindFld("x")->DefValue(), "0");
  // The row's LENGTH is 40 and an nvarchar's length is halved to characters: 40 / 2 = 20.
  EXPECT_EQ(t->FindFld("n")->CharLength, 20);
  // A key named by the server: SysName.
  TCtrData* pk = nullptr;
  // The key of t has an empty ObjName, so it can't be looked up by name as p_pk is below; it is
  // found by its type and its table instead.
  for (TDbObj* obj : Model().Ctr)
    if (auto* c = dynamic_cast<TCtrData*>(obj); c->ctType() == TConstraintType::ctPKey && c->TblName() == "t") pk = c;
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->SysName, "ASA85");
  EXPECT_EQ(pk->ObjName(), "");
  EXPECT_TRUE(Get<TCtrData>(Model().Ctr, "p_pk")->Clustered);
  auto* fk = Get<TCtrData>(Model().Ctr, "t_fk");
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->FkRoleName, "");  // the role equal to the referenced table
  EXPECT_TRUE(fk->CheckOnCommit);
  EXPECT_EQ(fk->OnDelete, TUDAction::udaCascade);
  EXPECT_THAT(fk->Flds.Names(), ElementsAre("pid"));
  EXPECT_THAT(fk->RefFlds.Names(), ElementsAre("id"));
  ASSERT_NE(Get<TCtrData>(Model().Ctr, "t_chk"), nullptr);
  // The row's text is "check (x>0)": the leading word is cut off and the brackets stay.
  EXPECT_EQ(Get<TCtrData>(Model().Ctr, "t_chk")->Body, "(x>0)");
  auto* e = Get<TEvtData>(Model().Evt, "e");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->EnableAt, "REMOTE");
  // The stored action has bare "\n" line ends; the body in the model has "\r\n".
  EXPECT_EQ(e->Body, "BEGIN\r\nMESSAGE 'x';\r\nEND");
  ASSERT_EQ(e->Schedules.size(), 1u);
  EXPECT_EQ(e->Schedules[0]->EveryMinutes, 15);
  // 16385 is 16384 + 1, that is 2^14 + 2^0, so bits 14 and 0 are set and the mask is taken over
  // unchanged.
  EXPECT_EQ(e->Schedules[0]->DaysOfMonth, 1u | (1u << 14));
  EXPECT_EQ(e->Schedules[0]->StartTime, "01:30:00");
  EXPECT_EQ(e->Schedules[0]->StartDate, "2024/05/06");
}

// A column that names a user type becomes iftDomain when that type was read into the model, and
// falls back to its base type when domains are not among the kinds to extract.
TEST_F(ASADBExtractRecordedTest, UserTypesAndTheDomainGate) {
  catalogue.Rows["types"] = {{{"TYPE_NAME", S("money_t")}, {"USER_NAME", S("DBA")}, {"DOMAIN_NAME", S("numeric")},
                              {"PREC", S("12")}, {"SCALE", S("2")}, {"NULLABLE", S("Y")}}};
  catalogue.Rows["tables"] = {{{"TABLE_ID", S("1")}, {"TABLE_NAME", S("t")}, {"USER_NAME", S("DBA")}}};
  catalogue.Rows["columns:1"] = {
      {{"COLUMN_NAME", S("m")}, {"TYPE_NAME", S("numeric")}, {"PREC", S("12")}, {"SCALE", S("2")},
       {"UTYPE_NAME", S("money_t")}, {"NULLABLE", S("Y")}}};
  ASSERT_TRUE(Read());
  // The row gives both TYPE_NAME numeric and UTYPE_NAME money_t; with the type known, the user
  // type wins.
  EXPECT_EQ(Get<TTblData>(Model().Tbl, "t")->FindFld("m")->FieldType, TDBFieldType::iftDomain);
  EXPECT_EQ(Get<TDmnData>(Model().Dmn, "money_t")->SysDataType, "NUMERIC");
  // Without coDomain no user type is known: the column keeps its base type.
  TCmpObjSetType kinds = reader.ExtractObjects();
  kinds.Exclude(TCmpObjType::coDomain);
  // kinds is a copy, so excluding coDomain from it changes nothing in the reader until the set is
  // handed back.
  reader.SetExtractObjects(kinds);
  // Reads into the same holder again. The column now has to come out as iftNumeric, so the table
  // of the first read, where it was iftDomain, must not survive this one.
  ASSERT_TRUE(Read());
  EXPECT_EQ(Get<TTblData>(Model().Tbl, "t")->FindFld("m")->FieldType, TDBFieldType::iftNumeric);
}

// Procedures, triggers and views arrive as whole create statements, and their parts (parameters,
// results, timing, position, body) come from parsing that text, not from columns of the row.
TEST_F(ASADBExtractRecordedTest, StoredTextsAreParsed) {
  catalogue.Rows["tables"] = {{{"TABLE_ID", S("1")}, {"TABLE_NAME", S("t")}, {"USER_NAME", S("DBA")}}};
  catalogue.Rows["columns:1"] = {{{"COLUMN_NAME", S("a")}, {"TYPE_NAME", S("integer")}, {"NULLABLE", S("Y")}}};
  // The "DBA." before the name has to be parsed away: the procedure is filed as "p". Its two
  // parameters go to Params in written order and the result column x goes to Returns.
  catalogue.Rows["procedures"] = {
      {{"PROC_NAME", S("p")}, {"USER_NAME", S("DBA")},
       {"SOURCE", S("create procedure DBA.p(in a integer, out b integer)\nresult (x integer)\nbegin\n  select a into b\nend")}}};
  catalogue.Rows["triggers"] = {
      {{"TRG_NAME", S("tr")}, {"TBL_NAME", S("t")}, {"USER_NAME", S("DBA")},
       {"SOURCE", S("create trigger tr before update order 3 on DBA.t\nreferencing new as n\nfor each row\nbegin\n  set n.a = 1\nend")}}};
  catalogue.Rows["views"] = {{{"TABLE_NAME", S("v")}, {"USER_NAME", S("DBA")},
                              {"VIEW_DEF", S("create view DBA.v(a) as select a from DBA.t")}}};
  // Version 8 in the model is enough for the reader to take the texts from SOURCE; with 7 it would
  // not ask for that column.
  ASSERT_TRUE(Read(st_ASA8, st_ASA9)) << (errors.empty() ? "" : errors.front());
  auto* p = Get<TPrcData>(Model().Prc, "p");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Params.size(), 2u);
  EXPECT_EQ(p->Params[1]->InOut, TParamInOutType::ioOut);
  EXPECT_EQ(p->Returns.size(), 1u);
  auto* tr = Get<TTrgData>(Model().Trg, "tr");
  ASSERT_NE(tr, nullptr);
  EXPECT_EQ(tr->BefAft, TBefAftType::baBefore);
  // "before update order 3" feeds three fields: BefAft, InsUpdDel and Position.
  EXPECT_TRUE(tr->InsUpdDel.Contains(TInsUpdDelType::iudUpdate));
  EXPECT_EQ(tr->Position, 3);
  auto* v = Get<TViwData>(Model().Viw, "v");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Flds.size(), 1u);
  // The body is what follows "as", in the letter case it was stored in; the column list (a) before
  // it becomes the single entry of Flds.
  EXPECT_EQ(v->Body, "select a from DBA.t");
}

// Rows is left empty, so the sequence shows that the steps are reported even when the catalogue
// holds nothing.
TEST_F(ASADBExtractRecordedTest, ProgressAndLog) {
  ASSERT_TRUE(Read());
  // The frame reports 0 before and 16 after the driver's steps.
  EXPECT_THAT(progress, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 16));
  EXPECT_THAT(log, Contains("Parsing bodys..."));
  EXPECT_THAT(log, Contains("Linking dependencies..."));
}

// Two ways to fail: a row the reader can't interpret, and a statement the server refuses. Both
// have to give False and leave a message in errors.
TEST_F(ASADBExtractRecordedTest, FailuresEndTheReadWithFalse) {
  catalogue.Rows["tables"] = {{{"TABLE_ID", S("1")}, {"TABLE_NAME", S("t")}, {"USER_NAME", S("DBA")}}};
  catalogue.Rows["columns:1"] = {{{"COLUMN_NAME", S("a")}, {"TYPE_NAME", S("unsigned int")}}};
  EXPECT_FALSE(Read());
  EXPECT_THAT(errors, Contains(HasSubstr("Unknown datatype: unsigned int")));
  // The table and its column are in the model although the read failed, the column as iftUnknown.
  // A filled model is therefore no sign of success; the result of ExtractDatabase is.
  EXPECT_EQ(Get<TTblData>(Model().Tbl, "t")->FindFld("a")->FieldType, TDBFieldType::iftUnknown);

  errors.clear();
  // Without the rows the unknown datatype can't come up again, so the refused statement is what
  // makes the second read fail.
  catalogue.Rows.clear();
  // Refuse holds a piece of the statement to be refused, here from the query on SYSINDEX, and
  // RefusalText the message the reader has to pass on.
  catalogue.Refuse = "from SYS.SYSINDEX i";
  catalogue.RefusalText = "Table 'SYSINDEX' not found";
  EXPECT_FALSE(Read());
  EXPECT_THAT(errors, Contains(HasSubstr("Table 'SYSINDEX' not found")));
}

// A small schema as its script and as the rows a version 9 server gives for
// the database built from it: compared either way, nothing to change.
TEST_F(ASADBExtractRecordedTest, ScriptAndCatalogueCompareEqual) {
  // Each constraint is named, so that it pairs with a CONSTRAINT_NAME in the rows below. The role
  // "parent" differs from the referenced table p; an equal one would be dropped on the catalogue's
  // side.
  const std::string script =
      "CREATE TABLE DBA.p (id INTEGER NOT NULL, CONSTRAINT p_pk PRIMARY KEY (id))\ngo\n"
      "CREATE TABLE DBA.c (id INTEGER NOT NULL, pid INTEGER NULL, code VARCHAR(10) NULL,\n"
      "  CONSTRAINT c_pk PRIMARY KEY (id), CONSTRAINT c_code UNIQUE (code),\n"
      "  CONSTRAINT c_chk CHECK (id > 0),\n"
      "  CONSTRAINT c_fk FOREIGN KEY parent (pid) REFERENCES DBA.p (id) CHECK ON COMMIT)\ngo\n"
      "CREATE INDEX c_pid ON DBA.c (pid)\ngo\n"
      "CREATE VIEW DBA.v AS SELECT id FROM DBA.c\ngo\n"
      "CREATE PROCEDURE DBA.pr (IN a INTEGER) BEGIN SELECT a END\ngo\n"
      "CREATE TRIGGER tr AFTER INSERT ON DBA.c FOR EACH ROW BEGIN MESSAGE 'x' END\ngo\n"
      "CREATE EVENT DBA.e SCHEDULE s START TIME '01:00:00' EVERY 15 MINUTES HANDLER BEGIN MESSAGE 'x' END\ngo\n"
      "CREATE PUBLICATION DBA.pub (TABLE DBA.c (id, code))\ngo\n";
  // Adds the owner to a row. It takes the row by value and returns the changed copy, so it can
  // wrap a row written in place; rows of columns have no owner and go without it.
  auto dba = [](TCatalogueRow row) {
    row["USER_NAME"] = S("DBA");
    return row;
  };
  // Table 1 is p and table 2 is c. The ids in the keys below build on this, so "index columns:2/3"
  // means index 3 of table c.
  catalogue.Rows["tables"] = {dba({{"TABLE_ID", S("1")}, {"TABLE_NAME", S("p")}}),
                              dba({{"TABLE_ID", S("2")}, {"TABLE_NAME", S("c")}})};
  catalogue.Rows["columns:1"] = {{{"COLUMN_NAME", S("id")}, {"TYPE_NAME", S("integer")}, {"NULLABLE", S("N")}}};
  catalogue.Rows["columns:2"] = {
      {{"COLUMN_NAME", S("id")}, {"TYPE_NAME", S("integer")}, {"NULLABLE", S("N")}},
      {{"COLUMN_NAME", S("pid")}, {"TYPE_NAME", S("integer")}, {"NULLABLE", S("Y")}},
      {{"COLUMN_NAME", S("code")}, {"TYPE_NAME", S("varchar")}, {"LENGTH", S("10")}, {"NULLABLE", S("Y")}}};
  catalogue.Rows["primary keys"] = {dba({{"TABLE_ID", S("1")}, {"TABLE_NAME", S("p")}, {"CONSTRAINT_NAME", S("p_pk")}}),
                                    dba({{"TABLE_ID", S("2")}, {"TABLE_NAME", S("c")}, {"CONSTRAINT_NAME", S("c_pk")}})};
  catalogue.Rows["pk columns:1"] = {{{"COLUMN_NAME", S("id")}}};
  catalogue.Rows["pk columns:2"] = {{{"COLUMN_NAME", S("id")}}};
  // A unique constraint brings its INDEX_ID, and its columns are asked for with the same kind of
  // query as those of an index. c_code uses index 3 and the plain index c_pid uses 4, so the two
  // answers stay apart.
  catalogue.Rows["unique constraints"] = {dba({{"TABLE_ID", S("2")}, {"TABLE_NAME", S("c")}, {"INDEX_ID", S("3")},
                                               {"CONSTRAINT_NAME", S("c_code")}})};
  catalogue.Rows["index columns:2/3"] = {{{"COLUMN_NAME", S("code")}, {"ORDER", S("A")}}};
  catalogue.Rows["indexes"] = {dba({{"TABLE_ID", S("2")}, {"INDEX_ID", S("4")}, {"TABLE_NAME", S("c")},
                                    {"INDEX_NAME", S("c_pid")}, {"UNIQUE", S("N")}})};
  catalogue.Rows["index columns:2/4"] = {{{"COLUMN_NAME", S("pid")}, {"ORDER", S("A")}}};
  // No D_ACTION is given, to match the script, which writes no delete action; CHECK_ON_COMMIT "Y"
  // matches its CHECK ON COMMIT.
  catalogue.Rows["foreign keys"] = {dba({{"TABLE_ID", S("2")}, {"TABLE_NAME", S("c")}, {"REF_TABLE_NAME", S("p")},
                                         {"REF_USER_NAME", S("DBA")}, {"CONSTRAINT_NAME", S("c_fk")},
                                         {"ROLE", S("parent")}, {"FOREIGN_KEY_ID", S("1")},
                                         {"CHECK_ON_COMMIT", S("Y")}})};
  catalogue.Rows["fk columns:2/1"] = {{{"FK_COLUMN_NAME", S("pid")}, {"PK_COLUMN_NAME", S("id")}}};
  catalogue.Rows["checks"] = {dba({{"TABLE_NAME", S("c")}, {"CONSTRAINT_NAME", S("c_chk")}, {"CHECK_DEFN", S("check (id > 0)")}})};
  // The views, procedures and triggers carry the script's own statements, so both readers parse
  // the same text and a difference can't come from the wording.
  catalogue.Rows["views"] = {dba({{"TABLE_NAME", S("v")}, {"VIEW_DEF", S("CREATE VIEW DBA.v AS SELECT id FROM DBA.c")}})};
  catalogue.Rows["procedures"] = {
      dba({{"PROC_NAME", S("pr")}, {"SOURCE", S("CREATE PROCEDURE DBA.pr (IN a INTEGER) BEGIN SELECT a END")}})};
  catalogue.Rows["triggers"] = {dba({{"TRG_NAME", S("tr")}, {"TBL_NAME", S("c")},
                                     {"SOURCE", S("CREATE TRIGGER tr AFTER INSERT ON DBA.c FOR EACH ROW BEGIN MESSAGE 'x' END")}})};
  // ACTION holds just the handler's block, without the CREATE EVENT around it; the schedule comes
  // from its own query, keyed by the event id 9.
  catalogue.Rows["events"] = {dba({{"EVENT_ID", S("9")}, {"EVENT_NAME", S("e")}, {"ACTION", S("BEGIN MESSAGE 'x' END")}})};
  catalogue.Rows["schedules:9"] = {{{"SCHED_NAME", S("s")}, {"START_TIME", S("01:00:00")}, {"INTERVAL_UNITS", S("NN")},
                                    {"INTERVAL_AMT", S("15")}}};
  catalogue.Rows["publications"] = {dba({{"PUBLICATION_ID", S("5")}, {"PUBLICATION_NAME", S("pub")}})};
  catalogue.Rows["articles:5"] = {dba({{"TABLE_ID", S("2")}, {"TABLE_NAME", S("c")}})};
  // The key is the publication id and the table id. The two columns are those the script lists for
  // the article, in the same order.
  catalogue.Rows["article columns:5/2"] = {{{"COLUMN_NAME", S("id")}}, {{"COLUMN_NAME", S("code")}}};
  // Read is not used here because ExpectOneSchemaEitherWay is handed the readers themselves, so
  // the catalogue and both versions have to be in place before it. The connection has to be at
  // version 9, or the unique constraint c_code would not be asked for.
  catalogue.Install();
  holder.Metadata()->ASAServerOptions().SQLServerVersion = st_ASA9;
  conn.ASAServerOptions().SQLServerVersion = st_ASA9;

  test::TScriptFolder dir;
  const std::string file = dir.Write("schema.sql", script);
  // The script gets a holder of its own: the comparison needs two models, and the fixture's holder
  // takes the catalogue's.
  TDBStructure script_holder;
  TASAScriptExtract script_reader;
  script_reader.SetDBStructure(&script_holder);
  script_reader.SetScriptFileNames({file});
  test::ExpectOneSchemaEitherWay(reader, script_reader, TDatabaseType::dbSybaseASA);
}

// A new user's first read, through either bridge that offers SQL Anywhere:
// no provider or no server here, so the read ends with False and says why.
TEST(ASADBExtractConnection, AReadWithoutAServerEndsWithFalseAndSaysWhy) {
  RegisterStandardBridges();
  struct TCase {
    TconnectionType Type;
    std::string Named;  // in the error
  };
  // An empty Named skips the check of the wording: the ADO case has to name the provider, while
  // for ZEOS some message is enough.
  for (const TCase& c : {TCase{TconnectionType::cnADO, "ASAProv"}, TCase{TconnectionType::cnZEOS, ""}}) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    TQLNConnection conn;
    conn.SetDatabaseType(TDatabaseType::dbSybaseASA);
    conn.SetConnectionType(c.Type);
    conn.ConnectionOptions().DatabaseName = "demo";
    conn.ConnectionOptions().HostName = "127.0.0.1";
    conn.ConnectionOptions().Port = 1;  // nothing listens there
    conn.ConnectionOptions().UserName = "DBA";
    conn.ConnectionOptions().Password = "sql";
    TDBStructure holder;
    TASADBExtract reader;
    reader.SetQLNConnection(&conn);
    reader.SetDBStructure(&holder);
    Lines errors;
    reader.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
    // The connection gets a copy of the reader's handler, which refers to the same errors list, so
    // a message raised by either object is found there.
    conn.OnErrorMessage = reader.OnErrorMessage;
    EXPECT_FALSE(reader.ExtractDatabase());
    ASSERT_FALSE(errors.empty());
    if (!c.Named.empty()) {
      EXPECT_THAT(JoinLines(errors, "\n"), HasSubstr(c.Named));
    }
    // The read failed before any table was filed, unlike the failure on a datatype above, which
    // leaves its table behind.
    EXPECT_EQ(holder.Metadata()->Tbl.Count(), 0);
  }
}

}  // namespace
}  // namespace qln

// The PostgreSQL catalogue reader answered with recorded rows: on servers
// older than 10, which cannot run here, the statements it sends for each
// server generation and what the probe found, and what it makes of the rows;
// on any server, how a refused query ends the run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/readers/pg_db_extract.h"
#include "access/readers/pg_recorded_catalogue.h"
#include "access/readers/reader_test_support.h"
#include "access/recording_bridge.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/operator.h"
#include "core/model/operator_class.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "rtl/text.h"

namespace qln {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using enum TDBFieldType;
using enum TPGSQLServerVersionType;
using Lines = std::vector<std::string>;
using test::B;
using test::I;
using test::Recorder;
using test::S;

// Linear search by object name. A miss records a test failure and yields null, so the message
// names the object that was expected.
TDbObj* Named(const TObjList& list, const std::string& name) {
  for (TDbObj* obj : list)
    if (obj->ObjName() == name) return obj;
  // ADD_FAILURE is used because FAIL() returns without a value and so compiles only in a void
  // function.
  ADD_FAILURE() << "no object " << name;
  static TDbObj* none = nullptr;
  return none;
}

// Probe codes: 6 pg_authid, 7 pg_shadow, 8 proargmodes.
constexpr std::int64_t kPgClass = 1259, kPgAuthid = 1260, kPgShadow = 12010, kPgProc = 1255;

// Holds a reader wired to a recording connection. A test fills catalogue first, then calls Read or
// ReadOrFail, and afterwards checks Model(), the statements in Recorder(), errors and progress.
class PGDBExtractRecordedTest : public ::testing::Test {
 protected:
  // The bridges are registered and the recording started before the connection is pointed at the
  // recording layer, so no real server is needed. Rows are not installed yet; Read does that,
  // which leaves each test free to edit catalogue.
  void SetUp() override {
    RegisterStandardBridges();
    test::StartRecording();
    conn.Name = "Conn";
    conn.SetDatabaseType(TDatabaseType::dbPostgreSQL);
    conn.SetConnectionType(test::kRecordingLayer);
    reader.SetQLNConnection(&conn);
    reader.SetDBStructure(&holder);
    // Both callbacks only collect, so a test can check the number and order of the calls as well
    // as their content.
    reader.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    reader.OnProgressUpdate = [this](TObject*, int value, int) { progress.push_back(value); };
    // Pairs of probe code and the OID found for it. Codes 6, 7 and 8 are left out, so by default
    // neither owner table nor proargmodes is found; a test that wants one of them appends its
    // pair.
    catalogue.Probe = {{1, kPgClass}, {2, 1247}, {3, kPgProc}, {4, 2606},
                       {5, 2615},     {9, 2607}, {10, 2617},   {11, 2616}};
  }
  // The recorder is shared by the whole process, so it is put back to an empty state here;
  // otherwise statements and answers of one test would reach the next.
  void TearDown() override { test::Recorder() = test::TRecordingServer{}; }

  // The generation goes into the model's options and the rows are installed before the extraction
  // starts. Since both happen on every call, a test can change catalogue and read again, as the
  // tests that loop over cases do.
  bool Read(TPGSQLServerVersionType generation) {
    holder.Metadata()->PGSQLServerOptions().SQLServerVersion = generation;
    catalogue.Install();
    return reader.ExtractDatabase();
  }
  // For tests that need a complete read: a failure prints the first error the reader reported, or
  // nothing if it reported none. ASSERT_TRUE requires the helper to return void.
  void ReadOrFail(TPGSQLServerVersionType generation) {
    ASSERT_TRUE(Read(generation)) << (errors.empty() ? "" : errors.front());
  }
  TObjs& Model() { return *holder.Metadata(); }
  // The lines of the first statement of a kind that was sent.
  static Lines SentOf(const std::string& kind) {
    // Statements are kept in the order sent, so the first match is the earliest one of that kind.
    // Kinds are the same names that key catalogue.Rows, such as "tables".
    for (const std::string& sql : Recorder().statements)
      if (test::TPGRecordedCatalogue::KindOf(sql) == kind) return SplitLines(sql);
    // No lines means that no such statement was sent; TheServerVersionChoosesTheQueries relies on
    // this to tell whether the probe ran.
    return {};
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  test::TTerminateGuard terminate_guard;
  // The connection and the holder stand before the reader because the reader is handed pointers to
  // both: members are destroyed in reverse order, so the reader goes first.
  TQLNConnection conn;
  TDBStructure holder;
  TPGDBExtract reader;
  test::TPGRecordedCatalogue catalogue;
  Lines errors;
  // The second argument of each progress call, in the order of the calls; the third is dropped.
  std::vector<int> progress;
};

// The generation passed to Read is the same for every case, so only the version number the server
// reports can make the difference. The sign of the older path is the probe statement: 90624 must
// send it, 150004 must not.
TEST_F(PGDBExtractRecordedTest, TheServerVersionChoosesTheQueries) {
  struct TCase {
    std::optional<int> VersionNum;
    bool Older;
  };
  // Before 8.2 the setting does not exist: no row.
  for (const TCase& c :
       {TCase{std::nullopt, true}, TCase{80423, true}, TCase{90624, true}, TCase{150004, false}}) {
    // A fresh recording for each case. Without it the probe sent for 90624 would still be found
    // when 150004 is checked.
    test::StartRecording();
    catalogue.VersionNum = c.VersionNum;
    // Only the question of which queries are sent matters here: the newer
    // ones are refused at their first catalogue query.
    catalogue.Refuse = "pg_extension";
    catalogue.RefusalText = "ERROR:  no rows recorded";
    errors.clear();
    // The result is ignored, because the refusal set above ends the read for the newer server, and
    // only the statements sent before that count.
    Read(st_PostgreSQL_9x);
    // With 150004 no probe is sent, so the left side is false and equals Older; with a missing
    // version the probe is sent and both sides are true.
    EXPECT_EQ(!SentOf("probe").empty(), c.Older) << c.VersionNum.value_or(0);
  }
}

// Servers 10 and 11 lack catalogue columns of later ones: a query naming one
// would end the whole read with the server's error.
TEST_F(PGDBExtractRecordedTest, ServersFrom10AskOnlyForColumnsTheyHave) {
  // Absent and Present are plain substrings looked for in everything sent during one read,
  // whichever query they belong to.
  struct TCase {
    int VersionNum;
    std::vector<std::string> Absent, Present;
  };
  // The number is the major version times 10000 plus the minor one, so 100023 is 10.23 and 110022
  // is 11.22. The two differ in the function kind, where proisagg gives way to prokind, and in
  // conparentid; attgenerated is expected only from the last server.
  const std::vector<TCase> cases = {
      {100023, {"attgenerated::text", "prokind", "conparentid"}, {"proisagg", "conislocal"}},
      {110022, {"attgenerated::text", "proisagg"}, {"prokind", "conparentid"}},
      {150004, {"proisagg"}, {"attgenerated::text", "prokind", "conparentid"}},
  };
  for (const TCase& c : cases) {
    test::StartRecording();
    catalogue.VersionNum = c.VersionNum;
    // Errors of the previous case are dropped, so the message on the next line shows the one that
    // belongs to this version.
    errors.clear();
    // EXPECT rather than ASSERT: the texts sent up to a failure are still checked, and the
    // remaining versions still run.
    EXPECT_TRUE(Read(st_PostgreSQL_9x)) << c.VersionNum << ": " << (errors.empty() ? "" : errors.front());
    std::string sent;
    // The line break keeps a match from running across the end of one statement into the start of
    // the next.
    for (const std::string& sql : Recorder().statements) sent += sql + "\n";
    for (const std::string& text : c.Absent) EXPECT_THAT(sent, Not(HasSubstr(text))) << c.VersionNum;
    for (const std::string& text : c.Present) EXPECT_THAT(sent, HasSubstr(text)) << c.VersionNum;
  }
}

// One refused query must have four effects: Read returns false, the server's text arrives as the
// single error, the session setup has still gone out first, and the connection is closed.
TEST_F(PGDBExtractRecordedTest, AQueryTheServerRefusesEndsTheRunWithItsText) {
  catalogue.VersionNum = 150004;
  catalogue.Refuse = "pg_extension";
  catalogue.RefusalText = "ERROR:  permission denied for table pg_extension";
  EXPECT_FALSE(Read(st_PostgreSQL_9x));
  // ElementsAre with one matcher also fixes the count: a second message would fail the test, while
  // extra words around the server's text would not.
  EXPECT_THAT(errors, ElementsAre(HasSubstr("permission denied for table pg_extension")));
  // The session is set as pg_dump sets it before anything is read.
  ASSERT_FALSE(test::Recorder().statements.empty());
  // An empty search path makes the server write names with their schemas, so the setting must come
  // before the first query whose answer holds such names.
  EXPECT_THAT(test::Recorder().statements.front(), HasSubstr("set_config('search_path', ''"));
  EXPECT_FALSE(conn.Connected());
}

// The same rule on the older path, with the refusal coming midway: the table step has already
// filled the model when the function query fails.
TEST_F(PGDBExtractRecordedTest, AQueryAnOlderServerRefusesEndsTheRunWithItsText) {
  // pg_get_functiondef came with 8.4: an 8.3 server refuses the function query.
  catalogue.VersionNum = 80323;
  catalogue.Refuse = "pg_get_functiondef";
  catalogue.RefusalText = "ERROR:  function pg_catalog.pg_get_functiondef(oid) does not exist";
  // One table is recorded so that something has been read before the refusal; the check on
  // Model().Tbl below depends on it.
  catalogue.Rows["tables"] = {{{"tablename", S("t")}, {"schemaname", S("public")}, {"oid", I(16400)}}};
  EXPECT_FALSE(Read(st_PostgreSQL_8x));
  EXPECT_THAT(errors, ElementsAre(HasSubstr("pg_get_functiondef(oid) does not exist")));
  // What was read before stays for display.
  EXPECT_THAT(test::Names(Model().Tbl), ElementsAre("t"));
  // The reader closes the connection after a refusal in the middle of a run too, not only after
  // one at the start.
  EXPECT_FALSE(conn.Connected());
}

// ---- The texts sent

TEST_F(PGDBExtractRecordedTest, A9xTableQueryIsSentLineForLine) {
  // Code 6 reports pg_authid as found, and that is what brings the rolname column and the join to
  // pg_authid into the text below.
  catalogue.Probe.push_back({6, kPgAuthid});
  ReadOrFail(st_PostgreSQL_9x);
  // ElementsAre compares the number of lines, their order and every blank, so a change in spacing
  // fails as well. The 1259 compared with classoid is the OID recorded for probe code 1.
  EXPECT_THAT(
      SentOf("tables"),
      ElementsAre(
          " SELECT n.nspname AS schemaname, c.relname AS tablename, pg_get_userbyid(c.relowner) AS "
          "tableowner,",
          "        t.spcname AS \"tablespace\", c.relhasindex AS hasindexes, c.relhasrules AS hasrules,",
          "        c.relhastriggers AS hastriggers,", "        c.oid, d.description, c.relhasoids",
          ", a.rolname", "   FROM pg_catalog.pg_class c",
          "   LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace",
          "   LEFT JOIN pg_catalog.pg_tablespace t ON t.oid = c.reltablespace",
          "   LEFT JOIN pg_catalog.pg_description d ON d.objoid = c.oid",
          "                                            and (d.objsubid = 0 or d.objsubid is null)",
          "                                            and d.classoid = 1259",
          "LEFT JOIN pg_catalog.pg_authid a on a.oid = c.relowner", "  WHERE c.relkind = 'r' ",
          "  AND n.nspname not in ('information_schema', 'pg_catalog', 'pg_toast', 'pg_temp_1')"));
  // The probe: eleven parts, each but the last followed by union all.
  const Lines probe = SentOf("probe");
  EXPECT_EQ(std::count(probe.begin(), probe.end(), "union all"), 10);
  EXPECT_THAT(probe, Contains("where c.relname = 'pg_authid' and ns.nspname = 'pg_catalog' "));
  EXPECT_THAT(probe, Contains("and cc.attname = 'proargmodes' "));
}

// Two inputs shape the texts. The generation decides the trigger column, the access method column
// of operator classes and the sort operator joins; the probe decides the owner column, its join
// and the argument modes.
TEST_F(PGDBExtractRecordedTest, TheGenerationAndTheProbeShapeTheTexts) {
  struct TCase {
    std::string Name;
    TPGSQLServerVersionType Generation;
    // Appended to the eight pairs from SetUp, as probe code and OID.
    std::vector<std::pair<int, std::int64_t>> Found;  // beyond the plain catalogue OIDs
    // Lines expected in the statements sent. An empty OwnerColumn or OwnerJoin means that neither
    // form of it may appear.
    std::string Triggers, OwnerColumn, OwnerJoin, ClassMethod;
    bool ArgModes, SortOperators;
  };
  // The first case finds both owner tables, the second only pg_shadow and the third none, so each
  // way of choosing the owner is covered once. Only the first finds code 8 and so expects the
  // argument modes.
  const TCase cases[] = {
      // pg_authid wins over pg_shadow, which 8.1 and later keep as a view.
      {"9.x with pg_authid",
       st_PostgreSQL_9x,
       {{6, kPgAuthid}, {7, kPgShadow}, {8, kPgProc}},
       "        c.relhastriggers AS hastriggers,",
       ", a.rolname",
       "LEFT JOIN pg_catalog.pg_authid a on a.oid = c.relowner",
       "o.opcmethod opcmethod,",
       true,
       false},
      {"7.x with pg_shadow",
       st_PostgreSQL_7x,
       {{7, kPgShadow}},
       "        c.reltriggers > 0 AS hastriggers,",
       ", a.usename as rolname",
       "LEFT JOIN pg_catalog.pg_shadow a on a.usesysid = c.relowner",
       "o.opcamid opcmethod,",
       false,
       true},
      // Neither owner table readable: no owner column and no join.
      {"8.x without owners",
       st_PostgreSQL_8x,
       {},
       "        c.reltriggers > 0 AS hastriggers,",
       "",
       "",
       "o.opcamid opcmethod,",
       false,
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::StartRecording();
    // Cuts the probe back to the eight pairs of SetUp. The first case leaves eleven, and without
    // the cut its pg_authid would still be found in the 7.x case.
    catalogue.Probe.resize(8);
    for (const auto& found : c.Found) catalogue.Probe.push_back(found);
    // Functions of an operator class are asked for by the class's OID, so one class must be
    // recorded for a "class functions" statement to be sent at all.
    catalogue.Rows["operator classes"] = {{{"oid", I(16500)}, {"opcname", S("c1")}, {"amname", S("btree")}}};
    ReadOrFail(c.Generation);
    const Lines tables = SentOf("tables");
    EXPECT_THAT(tables, Contains(c.Triggers));
    // These six kinds must treat the owner column alike: all of them carry it or none does.
    for (const char* kind : {"schemas", "tables", "views", "functions", "domains", "operators"}) {
      const Lines sent = SentOf(kind);
      // The count is compared with a bool, which counts as 1 or 0. The column must therefore stand
      // exactly once when expected, and a doubled one fails too.
      EXPECT_EQ(std::count(sent.begin(), sent.end(), ", a.rolname"), c.OwnerColumn == ", a.rolname") << kind;
      EXPECT_EQ(std::count(sent.begin(), sent.end(), ", a.usename as rolname"),
                c.OwnerColumn == ", a.usename as rolname")
          << kind;
    }
    if (c.OwnerJoin.empty()) {
      // Both join forms contain this piece, as in "pg_authid a on a.oid" and "pg_shadow a on
      // a.usesysid", so one pattern excludes both from every statement sent.
      EXPECT_THAT(Recorder().statements, Each(Not(HasSubstr(" a on a."))));
    } else {
      EXPECT_THAT(tables, Contains(c.OwnerJoin));
    }
    // The schema step's owner join comes indented.
    if (!c.OwnerJoin.empty()) {
      EXPECT_THAT(SentOf("schemas"), Contains(HasSubstr("   LEFT JOIN pg_catalog.pg_")));
    }
    // The same line is expected in the query for plain functions and in the one for operator class
    // functions, once in each or in neither.
    const std::string arg_modes = "array_to_string(p.proargmodes, cast(' ' as text)) as argmodes,";
    EXPECT_EQ(std::ranges::count(SentOf("functions"), arg_modes), c.ArgModes);
    EXPECT_EQ(std::ranges::count(SentOf("class functions"), arg_modes), c.ArgModes);
    // The join through oprlsortop belongs to the 7.x and 8.x texts; for 9.x the count must be 0.
    EXPECT_EQ(std::ranges::count(SentOf("operators"),
                                 "left join pg_catalog.pg_operator o3 on o3.oid = o.oprlsortop"),
              c.SortOperators);
    EXPECT_THAT(SentOf("operator classes"), Contains(c.ClassMethod));
  }
}

// The table row holds two candidates for the owner, tableowner and rolname, with different names,
// so the result shows which one the reader takes.
TEST_F(PGDBExtractRecordedTest, OwnersComeFromTheOwnerTableFound) {
  catalogue.Probe.push_back({7, kPgShadow});
  catalogue.Rows["schemas"] = {{{"nspname", S("app")}, {"rolname", S("alice")}}};
  catalogue.Rows["tables"] = {
      {{"tablename", S("t")}, {"schemaname", S("app")}, {"tableowner", S("bob")}, {"rolname", S("carol")}}};
  ReadOrFail(st_PostgreSQL_7x);
  EXPECT_EQ(Model().Sch.Objects(0)->OwnUser(), "alice");
  // The name from the joined owner table wins over the tableowner column, so "bob" is not used.
  EXPECT_EQ(Model().Tbl.Objects(0)->OwnUser(), "carol");
}

// ---- What rows become

TEST_F(PGDBExtractRecordedTest, ColumnsTakeTheTypeMapDefaultsAndTheSerialRule) {
  // The OID ties the table to its columns: the reader's column query for 16400 is answered by the
  // rows under "columns:16400".
  catalogue.Rows["tables"] = {{{"tablename", S("t")}, {"schemaname", S("public")}, {"oid", I(16400)}}};
  // An empty def stands for a column without a default and is recorded as null, the way the
  // catalogue query returns it, not as an empty text.
  auto column = [](std::string name, std::string type, std::string def) {
    return test::TCatalogueRow{{"column_name", S(std::move(name))},
                               {"data_type", S(std::move(type))},
                               {"adsrc", def.empty() ? TQLNValue::Null() : S(std::move(def))}};
  };
  // The three nextval rows differ in the integer type: integer and bigint become serial types and
  // lose the default, while smallint keeps both its type and its default.
  catalogue.Rows["columns:16400"] = {
      column("id", "integer", "nextval('t_id_seq'::regclass)"),
      column("big", "bigint", "nextval('t_big_seq'::regclass)"),
      column("small", "smallint", "nextval('t_small_seq'::regclass)"),
      column("tags", "integer[]", ""),
      column("grid", "text[][]", ""),
      column("day", "date", "('now'::text)::date"),
      column("code", "\"Sales\".\"Code\"", ""),
  };
  // Written out because it needs the length and the not-null flag, which the lambda does not set;
  // adsrc is absent here altogether.
  catalogue.Rows["columns:16400"].push_back({{"column_name", S("name")},
                                             {"data_type", S("character varying")},
                                             {"char_length", I(20)},
                                             {"is_notnull", B(true)}});
  ReadOrFail(st_PostgreSQL_9x);
  auto& t = static_cast<TTblData&>(*Model().Tbl.Objects(0));
  struct TExpected {
    std::string Name;
    TDBFieldType Type;
    std::size_t Dimensions;
    std::string Default;
  };
  // In the same order as the recorded rows, since the loop below pairs the two by position.
  const TExpected expected[] = {
      {"id", iftSerial, 0, ""},
      {"big", iftBigSerial, 0, ""},
      // Kept in the normal form: the sequence with its schema, no cast.
      {"small", iftSmallInt, 0, "nextval('public.t_small_seq')"},
      {"tags", iftInteger, 1, ""},
      {"grid", iftText, 2, ""},
      {"day", iftDate, 0, "CURRENT_DATE"},
      {"code", iftDomain, 0, ""},
      {"name", iftVarchar, 0, ""},
  };
  // Must be fatal: the loop and the checks on Flds[6] and Flds[7] index by position and would read
  // past the end of a shorter list.
  ASSERT_EQ(t.Flds.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const TFldData& f = *t.Flds[i];
    EXPECT_EQ(f.ObjName(), expected[i].Name);
    EXPECT_EQ(f.FieldType, expected[i].Type) << f.ObjName();
    EXPECT_EQ(f.ArrayBounds().size(), expected[i].Dimensions) << f.ObjName();
    // The type text "text[][]" gives the number of dimensions but no sizes, so each dimension gets
    // the same bounds, 1 and 0.
    for (const TDbArrayBound& b : f.ArrayBounds()) EXPECT_EQ(b, (TDbArrayBound{1, 0})) << f.ObjName();
    EXPECT_EQ(f.FDefValue, expected[i].Default) << f.ObjName();
  }
  // A type that is not built in is taken as a domain. Its quotes are removed and schema and name
  // are joined by a dot, with upper and lower case kept.
  EXPECT_EQ(t.Flds[6]->DomainName, "Sales.Code");
  EXPECT_EQ(t.Flds[7]->CharLength, 20);
  EXPECT_FALSE(t.Flds[7]->Nullable);
}

// In tgtype 1 means for each row, 2 before, 4 insert, 8 delete and 16 update. So 7 = 1 + 2 + 4 is
// a row trigger before insert, and 28 = 4 + 8 + 16 has neither of the two low bits and is a
// statement trigger after all three events.
TEST_F(PGDBExtractRecordedTest, TriggerTypeBitsGiveLevelTimeAndEvents) {
  catalogue.Rows["tables"] = {{{"tablename", S("t")}, {"schemaname", S("public")}, {"oid", I(16400)}}};
  // No definition text: the bits alone tell.
  catalogue.Rows["triggers"] = {{{"tgname", S("tr7")}, {"tgtype", I(7)}, {"relname", S("t")}},
                                {{"tgname", S("tr28")}, {"tgtype", I(28)}, {"relname", S("t")}}};
  ReadOrFail(st_PostgreSQL_9x);
  ASSERT_EQ(Model().Trg.Count(), 2);
  // Looked up by name, so the test does not depend on the order of the triggers in the model.
  auto& row_before = static_cast<TTrgData&>(*Named(Model().Trg, "tr7"));
  EXPECT_TRUE(row_before.ForEachRow);
  EXPECT_EQ(row_before.BefAft, TBefAftType::baBefore);
  EXPECT_TRUE(row_before.InsUpdDel.Contains(TInsUpdDelType::iudInsert));
  // Checks that an event whose bit is not set stays out; 7 lacks the 16 for update.
  EXPECT_FALSE(row_before.InsUpdDel.Contains(TInsUpdDelType::iudUpdate));
  EXPECT_EQ(row_before.OwnName(), "t");
  auto& statement_after = static_cast<TTrgData&>(*Named(Model().Trg, "tr28"));
  // Level is held in two separate flags, so both are checked: one must be set and the other clear.
  EXPECT_TRUE(statement_after.ForEachStatement);
  EXPECT_FALSE(statement_after.ForEachRow);
  EXPECT_EQ(statement_after.BefAft, TBefAftType::baAfter);
  for (TInsUpdDelType e : {TInsUpdDelType::iudInsert, TInsUpdDelType::iudDelete, TInsUpdDelType::iudUpdate})
    EXPECT_TRUE(statement_after.InsUpdDel.Contains(e));
}

// The start value 5000000000 is above 4294967295, so a 32-bit number on the way would change it.
// The limits 1 and 9223372036854775807 are the server's defaults for an ascending bigint sequence
// and come out empty.
TEST_F(PGDBExtractRecordedTest, SequencesKeepSixtyFourBitsAndLeaveOutTheUsualLimits) {
  catalogue.Rows["sequences"] = {{{"seqname", S("s")}, {"schemaname", S("public")}, {"seqowner", S("bob")}}};
  // Each sequence's values come from a query of their own, keyed by schema and name; "public.s" is
  // built from the row above.
  catalogue.Rows["sequence:public.s"] = {{{"start_value", S("5000000000")},
                                          {"increment_by", S("5")},
                                          {"min_value", S("1")},
                                          {"max_value", S("9223372036854775807")},
                                          {"cache_value", S("1")},
                                          {"is_cycled", B(false)}}};
  ReadOrFail(st_PostgreSQL_8x);
  ASSERT_EQ(Model().Gnr.Count(), 1);
  auto& s = static_cast<TGnrData&>(*Model().Gnr.Objects(0));
  EXPECT_EQ(s.StartWith, "5000000000");
  EXPECT_EQ(s.IncrementBy, "5");
  EXPECT_EQ(s.MinValue, "");
  EXPECT_EQ(s.MaxValue(), "");
  EXPECT_EQ(s.OwnUser(), "bob");
}

TEST_F(PGDBExtractRecordedTest, IndexesAndForeignKeys) {
  // The second index leaves out the schema, the unique flag and fld2, so it also shows that absent
  // columns do not stop the read.
  catalogue.Rows["indexes"] = {
      {{"index_name", S("t_b_idx")},
       {"table_name", S("t")},
       {"nspname", S("public")},
       {"indisunique", B(true)},
       {"amname", S("btree")},
       {"fld1", S("b")},
       {"fld2", S("c")}},
      {{"index_name", S("t_h_idx")}, {"table_name", S("t")}, {"amname", S("hash")}, {"fld1", S("h")}}};
  // The action letters are those of pg_constraint: d for set default and c for cascade. Update and
  // delete get different letters so that a mix-up would show.
  catalogue.Rows["foreign keys"] = {{{"conname", S("c_t_fkey")},
                                     {"relname", S("c")},
                                     {"nspname", S("public")},
                                     {"relfname", S("t")},
                                     {"fld1", S("t_id")},
                                     {"ffld1", S("id")},
                                     {"confupdtype", S("d")},
                                     {"confdeltype", S("c")}}};
  ReadOrFail(st_PostgreSQL_9x);
  // The server leaves out an index named like any constraint: the query says so.
  const Lines indexes = SentOf("indexes");
  // Together with the "is null" condition checked next, this join leaves out the indexes that find
  // a constraint of their name.
  EXPECT_THAT(indexes, Contains("left join pg_constraint c on c.conname = ic.relname"));
  EXPECT_THAT(indexes, Contains(" and c.conname is null"));
  // The four backslashes in this literal are two in the statement sent.
  EXPECT_THAT(indexes, Contains(" and tc.relname not like 'pg\\\\_%' "));
  // indkey counts from 0, so the first index column, fld1, is read from indkey[0]. The constraint
  // arrays checked further down count from 1.
  EXPECT_THAT(indexes,
              Contains(HasSubstr(
                  " ,(select a1.attname from pg_attribute a1 where a1.attrelid = i.indrelid and a1.attnum = "
                  "i.indkey[0]) as fld1")));
  auto& unique = static_cast<TIdxData&>(*Named(Model().Idx, "t_b_idx"));
  EXPECT_TRUE(unique.Unique);
  // btree is the server's default access method and is stored as an empty type; hash, checked
  // below, is kept by name.
  EXPECT_EQ(unique.IndexType, "");
  // The numbered columns fld1, fld2 and so on become one list in their order; those not recorded
  // add no empty names.
  EXPECT_THAT(unique.Flds.Names(), ElementsAre("b", "c"));
  EXPECT_EQ(static_cast<TIdxData&>(*Named(Model().Idx, "t_h_idx")).IndexType, "hash");

  auto& fk = static_cast<TCtrData&>(*Model().Ctr.Objects(0));
  EXPECT_EQ(fk.RefTblName(), "t");
  EXPECT_THAT(fk.Flds.Names(), ElementsAre("t_id"));
  EXPECT_THAT(fk.RefFlds.Names(), ElementsAre("id"));
  EXPECT_EQ(fk.OnUpdate, TUDAction::udaDefault);
  EXPECT_EQ(fk.OnDelete, TUDAction::udaCascade);
  // Checks the last of the referenced columns: confkey counts from 1, so ffld16 reads confkey[16]
  // and not confkey[15].
  EXPECT_THAT(
      SentOf("foreign keys"),
      Contains(HasSubstr(" ,(select a16.attname from pg_attribute a16 where a16.attrelid = c.confrelid and "
                         "a16.attnum = c.confkey[16]) as ffld16")));
}

// Domains, base types and composite types all end up in Model().Dmn, so they are looked up there
// by name; operator classes have a list of their own.
TEST_F(PGDBExtractRecordedTest, TypeSystemObjects) {
  catalogue.Probe.push_back({8, kPgProc});
  catalogue.Rows["domains"] = {{{"oid", I(16600)},
                                {"typname", S("positive")},
                                {"schname", S("public")},
                                {"data_type", S("integer")},
                                {"typdefault", S("1")},
                                {"typnotnull", B(true)}}};
  // Two checks for one domain, though the model's field has room for one. The later one is kept,
  // and a message naming the domain tells the user.
  catalogue.Rows["domain checks:16600"] = {
      {{"conname", S("positive_check")}, {"consrc", S("(VALUE > 0)")}},
      {{"conname", S("positive_small")}, {"consrc", S("(VALUE < 100)")}}};
  // The base type mixes values that are kept with values that come out empty, and the composite
  // type points to its attributes through typrelid.
  catalogue.Rows["types"] = {{{"typname", S("box3")},
                              {"schemaname", S("public")},
                              {"typtype", S("b")},
                              {"typalign", S("d")},
                              {"typstorage", S("m")},
                              {"typdelim", S(",")},
                              {"typ_input", S("box3_in")},
                              {"typ_output", S("box3_out")},
                              {"typ_receive", S("-")},
                              {"typlen", I(24)}},
                             {{"typname", S("pair")}, {"typtype", S("c")}, {"typrelid", I(16700)}}};
  // Attributes of a composite type are read like table columns, with typrelid 16700 in place of a
  // table's OID. They are recorded as b, a so that sorting by name would show.
  catalogue.Rows["columns:16700"] = {{{"column_name", S("b")}, {"data_type", S("text")}},
                                     {{"column_name", S("a")}, {"data_type", S("integer")}}};
  catalogue.Rows["operator classes"] = {
      {{"oid", I(16500)}, {"opcname", S("box3_ops")}, {"amname", S("btree")}, {"opc_intype", S("box3")}}};
  // A support function whose arguments have no names.
  catalogue.Rows["class functions:16500"] = {
      {{"amprocnum", I(1)}, {"proname", S("box3_cmp")}, {"argtypes", S("23 25")}, {"argmodes", S("i i")}}};
  // The argument types arrive only as OIDs, "23 25", and each is turned into a name by a lookup of
  // its own.
  catalogue.Rows["type:23"] = {{{"typname", S("int4")}}};
  catalogue.Rows["type:25"] = {{{"typname", S("text")}}};
  ReadOrFail(st_PostgreSQL_9x);

  auto& domain = static_cast<TDmnData&>(*Named(Model().Dmn, "positive"));
  EXPECT_EQ(domain.fData->FDefValue, "1");
  EXPECT_FALSE(domain.fData->Nullable);
  EXPECT_EQ(domain.fData->CtrName(), "positive_small");
  EXPECT_THAT(test::MessageTexts(reader.MsgManager()), Contains(HasSubstr("positive")));

  auto& type = static_cast<TDmnData&>(*Named(Model().Dmn, "box3"));
  EXPECT_TRUE(type.PGOptions.PGType);
  EXPECT_EQ(type.PGOptions.Alignment, iftDouble);
  // The storage letter m and the comma as delimiter are both left empty in the model.
  EXPECT_EQ(type.PGOptions.Storage, "");
  EXPECT_EQ(type.PGOptions.Delimiter, "");
  EXPECT_EQ(type.PGOptions.Input, "box3_in");
  // A lone "-" is how the server prints a function reference that is not set, so it must not
  // become a function name.
  EXPECT_EQ(type.PGOptions.Receive, "");
  EXPECT_EQ(type.PGOptions.InternalLength, 24);
  // A composite type's attributes, in the order the server gives them.
  auto& pair = static_cast<TDmnData&>(*Named(Model().Dmn, "pair"));
  std::vector<std::string> attributes;
  for (const auto& f : pair.PGOptions.Flds) attributes.push_back(f->ObjName());
  EXPECT_THAT(attributes, ElementsAre("b", "a"));
  EXPECT_EQ(pair.PGOptions.Flds[1]->FieldType, iftInteger);

  auto& opc = static_cast<TOpcData&>(*Model().Opc.Objects(0));
  ASSERT_EQ(opc.Fnc.size(), 1u);
  EXPECT_EQ(opc.Fnc[0]->ObjName, "box3_cmp");
  // Arguments without names still count: the two OIDs give two parameters.
  EXPECT_EQ(opc.Fnc[0]->Params.size(), 2u);
}

// Pins the exact series of sixteen calls: 6 comes twice, and after 13 the value jumps to 16.
// Anything that draws progress from these values must accept a repeat and a gap.
TEST_F(PGDBExtractRecordedTest, ProgressReportsSixTwice) {
  ReadOrFail(st_PostgreSQL_9x);
  EXPECT_THAT(progress, ElementsAre(0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 12, 13, 16));
}

TEST_F(PGDBExtractRecordedTest, TheParserReadsTheStoredDefinitions) {
  catalogue.Probe.push_back({8, kPgProc});
  // The row has no argument columns, so the parameters checked below can only come from parsing
  // func_defn.
  catalogue.Rows["functions"] = {{{"proname", S("add_one")},
                                  {"nspname", S("public")},
                                  {"lanname", S("sql")},
                                  {"prosrc", S(" select $1 + 1;")},
                                  {"probin", S("-")},
                                  {"func_defn", S("CREATE OR REPLACE FUNCTION public.add_one(a integer, OUT "
                                                  "b integer)\n RETURNS integer\n LANGUAGE sql\n"
                                                  "AS $function$ select $1 + 1 $function$\n")}}};
  ReadOrFail(st_PostgreSQL_9x);
  ASSERT_EQ(Model().Prc.Count(), 1);
  auto& fn = static_cast<TPrcData&>(*Model().Prc.Objects(0));
  EXPECT_TRUE(fn.Func);
  // The "-" in probin means that the function has no library file, so the name stays empty.
  EXPECT_EQ(fn.ObjFile, "");
  // Both arguments count, the OUT one included. The check is fatal because the next lines index
  // the list.
  ASSERT_EQ(fn.Params.size(), 2u);
  EXPECT_EQ(fn.Params[0]->ObjName(), "a");
  EXPECT_EQ(fn.Params[1]->InOut, TParamInOutType::ioOut);
}

}  // namespace
}  // namespace qln

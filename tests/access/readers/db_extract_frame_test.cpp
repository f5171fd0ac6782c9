// The catalogue-reader frame, run by a small reader of tables and exceptions:
// on a real Firebird database through the FIB bridge, and on the recording
// bridge for what a real server will not do on request (refuse a connect, fail
// a catalogue query, be stopped in the middle of a step).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "access/readers/custom_db_extract.h"
#include "access/readers/reader_test_parser.h"
#include "access/readers/reader_test_support.h"
#include "access/recording_bridge.h"
#include "core/engine/scripted_extract.h"
#include "core/extract/db_structure.h"
#include "core/model/exception.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {
namespace {

using Lines = std::vector<std::string>;
using enum TDatabaseType;
using enum TCmpObjType;
using test::MessageTexts;
using test::Names;
using test::Recorder;
using test::TReaderTestParser;
using test::TRegisteredReaderParser;

// The order by gives the name order the tests expect, and the view_blr condition keeps views out
// of the tables. The recording fixture compares incoming SQL with these lines joined, so the text
// also serves as the key that picks the recorded answer.
const Lines kTablesQuery = {"select rdb$relation_name from rdb$relations",
                            "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null", "order by 1"};
const Lines kExceptionsQuery = {"select rdb$exception_name from rdb$exceptions", "order by 1"};

// A catalogue reader of two kinds in a driver of sixteen steps: tables (1),
// exceptions (2), thirteen steps with nothing to read, and the parse and link
// step (16), which has the parser read every table's body.
class TTestDBExtract : public TCustomDBExtract {
 public:
  TTestDBExtract() : TCustomDBExtract(dbInterBase) {}
  std::string_view ClassName() const override { return "TTestDBExtract"; }
  using TCustomDBExtract::StepCaptions;

  // A count rather than a flag, so that a test can tell one copy per read from none, as after a
  // refused connect.
  int ServerInfoCopies = 0;
  bool ConnectedWhenCopied = false;
  // This and SQLDialectSeen are overwritten by each parse step, not added to, so after a second
  // read they describe that read alone.
  Lines BodiesParsed;      // what the parse step had the parser read
  int SQLDialectSeen = 0;  // what the parser was given of the model
  Lines StoredScript;      // read by the parser in the parse step, to give it errors
  std::string Refusal;     // of the connection, as a dialect may refuse one

 protected:
  // An empty text lets the read go on. Any other text ends it and is reported as it stands,
  // without the class and method prefix the frame's own complaints carry.
  std::string ConnectionRefusal() const override { return Refusal; }
  void CopyServerInfo() override {
    ++ServerInfoCopies;
    ConnectedWhenCopied = Connection().Connected();
  }
  // Builds the driver as a list of caption, kind, step number and action, then hands it to
  // RunSteps. The actions capture this and are run from here, while the reader is alive. A step
  // with a kind is skipped when that kind is left out of the extract, yet its number still counts
  // in the progress.
  void ReadCatalogue() override {
    std::vector<TCatalogueStep> steps;
    steps.push_back({"Tables", coTable, 1, [this] { ReadNamed<TTblData>("tables", kTablesQuery); }});
    steps.push_back(
        {"Exceptions", coException, 2, [this] { ReadNamed<TExcData>("exceptions", kExceptionsQuery); }});
    // No kind is given, so these steps do not depend on the set of kinds to extract. They stretch
    // the driver to sixteen, which gives the stop tests steps that must be skipped.
    for (int n = 3; n <= 15; ++n) steps.push_back({"Idle", std::nullopt, n, [] {}});
    steps.push_back({"Parsing bodies", std::nullopt, 16, [this] { ParseBodies(); }});
    RunSteps(steps);
  }
  // The cast is unchecked: it holds only while the parser registered for dbInterBase is a
  // TReaderTestParser, which the fixture's registration has to provide.
  void ParseStoredTexts(TCustomParser& aParser) override {
    auto& parser = static_cast<TReaderTestParser&>(aParser);
    for (TDbObj* table : Model().Tbl) parser.ParseObjBody(table);
    if (!StoredScript.empty()) parser.ParseScript(StoredScript, &Model());
    // Copied into the reader so that a test can look at the results after the read, without access
    // to the parser itself.
    BodiesParsed = parser.BodiesParsed;
    SQLDialectSeen = parser.SQLDialectSeen;
  }

 private:
  template <typename TKind>
  void ReadNamed(std::string_view plural, const Lines& sql) {
    // ReadKind calls the lambda for a row and takes over the object it returns. An object whose
    // name is excluded does not reach the model, so nothing is added to the model here.
    ReadKind(plural, sql, [this](TQLNQuery& q) {
      auto obj = std::make_unique<TKind>(&Model());
      // Without the trim the padding of a CHAR column would become part of the name: the recorded
      // "T1   " has to end up as "T1".
      obj->SetObjName(Trim(q.Fields()[0].AsString()));
      return obj;
    });
  }
};

// A reader wired to a holder, with everything it reports recorded.
class FrameTest : public ::testing::Test {
 protected:
  // The callbacks capture this and append to the fixture's lists, so a test that reads twice sees
  // the reports of both reads unless it clears the lists in between.
  FrameTest() : registered(dbInterBase) {
    reader.Name = "Reader1";
    reader.SetDBStructure(&holder);
    reader.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    reader.OnLogNextLine = [this](TObject*, const std::string& t) { log.push_back(t); };
    reader.OnProgressUpdate = [this](TObject*, int value, int max) {
      progress.push_back(std::to_string(value) + "/" + std::to_string(max));
    };
  }
  // Goes through the holder, not the reader, so the model can still be examined after a test has
  // taken the holder away from the reader.
  TObjs& Model() { return *holder.Metadata(); }
  std::string LastProgress() const { return progress.empty() ? "" : progress.back(); }
  // Eighteen entries: 0/16 to 16/16 make seventeen, and the closing 16/16 comes a second time.
  static Lines ProgressOfAFullRun() {
    Lines out;
    for (int n = 0; n <= 16; ++n) out.push_back(std::to_string(n) + "/16");
    out.push_back("16/16");  // the frame's own, after the driver
    return out;
  }

  test::TTerminateGuard terminate_guard;
  TRegisteredReaderParser registered;
  // Declared before the reader, so it is destroyed after it and the reader's pointer to it stays
  // valid for the reader's whole life.
  TDBStructure holder;
  TTestDBExtract reader;
  Lines errors, log, progress;
};

// ---- On a real database

class LiveFrameTest : public FrameTest {
 protected:
  static void SetUpTestSuite() { RegisterStandardBridges(); }
  LiveFrameTest()
      : db(testing_live::FirebirdDir() + "/" +
           testing_live::UniqueName(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           ".fdb") {}
  // The set-up is done here and not in the constructor because the ASSERT macros return from the
  // function, which a constructor does not allow. T2 is created before T1 so that the sorted
  // result comes from the query and not from creation order, and V1 is there to be left out of the
  // tables. TryExec gives an empty text on success.
  void SetUp() override {
    ASSERT_TRUE(db.Create()) << db.LastError();
    for (const char* ddl : {"create table T2 (ID integer)", "create table T1 (ID integer)",
                            "create view V1 as select ID from T1", "create exception E1 'Out of range'"})
      ASSERT_EQ(db.TryExec(ddl), "") << ddl;
    reader.SetQLNConnection(&db.Conn);
  }

  test::TLiveDatabase db;
};

TEST_F(LiveFrameTest, ReadsTheCatalogueAndLeavesTheConnectionClosed) {
  reader.StepCaptions = true;
  Lines captions;
  reader.OnProgressUpdateEx = [&captions](TObject*, bool detailed, const std::string& text, int value,
                                          int max) {
    EXPECT_FALSE(detailed);
    // Keeps only the first report of a run with the same caption. After "Idle 2/16" the following
    // "Idle" reports begin with the same text and are dropped, so thirteen idle steps leave one
    // entry and the whole run leaves five.
    if (captions.empty() || captions.back().rfind(text, 0) != 0)
      captions.push_back(text + " " + std::to_string(value) + "/" + std::to_string(max));
  };
  ASSERT_TRUE(db.Conn.Connected());

  EXPECT_TRUE(reader.ExtractDatabase());
  // The streamed text is evaluated only when the expectation fails, that is when the list has an
  // entry, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(reader.MsgManager().MsgCount(), 0);
  EXPECT_EQ(Names(Model().Tbl), (Lines{"T1", "T2"}));
  EXPECT_EQ(Names(Model().Exc), Lines{"E1"});
  EXPECT_EQ(Model().ExtractFrom, TExtractFromType::efDatabase);
  EXPECT_EQ(Model().DatabaseType(), dbInterBase);
  EXPECT_EQ(Model().ConnectionOptions().DatabaseName, db.Path);
  EXPECT_EQ(log, (Lines{"Extracting tables...", "---T1", "---T2", "Extracting exceptions...", "---E1",
                        "Parsing bodies...", "Linking dependencies..."}));
  EXPECT_EQ(progress, ProgressOfAFullRun());
  ASSERT_EQ(captions.size(), 5u);
  EXPECT_EQ(captions[0], "Starting 0/16");
  // A caption first appears with the count of steps already done: step 1 starts at 0/16 and step
  // 16 at 15/16.
  EXPECT_EQ(captions[1], "Tables 0/16");
  EXPECT_EQ(captions[2], "Exceptions 1/16");
  EXPECT_EQ(captions[3], "Idle 2/16");
  EXPECT_EQ(captions[4], "Parsing bodies 15/16");
  EXPECT_EQ(reader.ServerInfoCopies, 1);
  EXPECT_TRUE(reader.ConnectedWhenCopied);
  EXPECT_EQ(reader.BodiesParsed, (Lines{"T1", "T2"}));
  EXPECT_EQ(reader.SQLDialectSeen, 3);
  // Disconnected at the end whatever the state was before.
  EXPECT_FALSE(db.Conn.Connected());
  // This second read starts from a closed connection, where the first one started from an open
  // one.
  EXPECT_TRUE(reader.ExtractDatabase());
  EXPECT_FALSE(db.Conn.Connected());
}

// Three filters at once: the kind left out loses its log heading as well as its objects, T2 is
// refused by name, and without the full log the "---" line of T1 is gone. The progress is still
// that of a full run.
TEST_F(LiveFrameTest, KindsLeftOutStillCountAndTheAcceptTestAndFullLogApply) {
  reader.SetExtractObjects(TCmpObjSetType::All().Exclude(coException));
  reader.SetExcludeObjsNames({"T2"});
  reader.ShowFullLog = false;
  EXPECT_TRUE(reader.ExtractDatabase());
  EXPECT_EQ(Names(Model().Tbl), Lines{"T1"});
  EXPECT_EQ(Model().Exc.Count(), 0);
  EXPECT_EQ(log, (Lines{"Extracting tables...", "Parsing bodies...", "Linking dependencies..."}));
  EXPECT_EQ(progress, ProgressOfAFullRun());
}

// ---- On the recording bridge

class RecordedFrameTest : public FrameTest {
 protected:
  RecordedFrameTest() {
    test::StartRecording();
    conn.Name = "Conn1";
    conn.SetDatabaseType(dbInterBase);
    conn.SetConnectionType(test::kRecordingLayer);
    conn.ConnectionOptions().DatabaseName = "/data/orders.fdb";
    conn.OnErrorMessage = [this](TObject*, const std::string& t) { conn_errors.push_back(t); };
    // on_query runs before any row is made, so a test can set the stop flag ahead of the first row
    // or throw in place of an answer. SQL other than the tables query gets the exception rows.
    Recorder().answer = [this](const std::string& sql, TResultSet& rs) {
      if (on_query) on_query(sql);
      const Lines& names = sql == JoinLines(kTablesQuery) ? tables : exceptions;
      rs.Columns = {{"NAME", TFieldKind::fkString}};
      for (const std::string& n : names) rs.Rows.push_back({TQLNValue::String(n + "   ")});  // CHAR padding
      rs.HasRows = true;
    };
    reader.SetQLNConnection(&conn);
  }
  static bool IsTablesQuery(const std::string& sql) { return sql == JoinLines(kTablesQuery); }
  static bool IsExceptionsQuery(const std::string& sql) { return sql == JoinLines(kExceptionsQuery); }
  // The form of the frame's own complaints. Errors of the access layer and refusals by the dialect
  // are expected without this prefix.
  static std::string Failure(const std::string& complaint) {
    return "TTestDBExtract.ExtractDatabase(): " + complaint;
  }

  // As a member of the derived fixture it is destroyed before the reader in the base, so the
  // reader must let go of a connection that is freed first.
  TQLNConnection conn;
  Lines tables{"T1", "T2", "T3"};
  Lines exceptions{"E1"};
  std::function<void(const std::string& sql)> on_query;  // before each answer
  Lines conn_errors;
};

TEST_F(RecordedFrameTest, TheChecksComeFirstAndLeaveTheModelUntouched) {
  struct Case {
    std::string Name;
    std::function<void(TTestDBExtract&, TQLNConnection&)> Setup;
    std::string Error;
  };
  const Case cases[] = {
      {"no connection", [](TTestDBExtract& r, TQLNConnection&) { r.SetQLNConnection(nullptr); },
       Failure("Connection property not assigned.")},
      {"no access layer", [](TTestDBExtract& r, TQLNConnection& none) { r.SetQLNConnection(&none); },
       Failure("ConnectionType in Connection not specified.")},
      {"no holder", [](TTestDBExtract& r, TQLNConnection&) { r.SetDBStructure(nullptr); },
       Failure("DBStructure not assigned.")},
      {"refused by the dialect",
       [](TTestDBExtract& r, TQLNConnection&) { r.Refusal = "Connection.ConnectionType must be: cnADO."; },
       "Connection.ConnectionType must be: cnADO."},
  };
  // The cases share one reader, so each pass first restores a valid connection, holder and
  // refusal, and then Setup breaks one of them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    errors.clear();
    progress.clear();
    // Has no connection type set, which is what the second case needs. It ends with the pass,
    // before the reader is given conn again.
    TQLNConnection without_layer;
    reader.SetQLNConnection(&conn);
    reader.SetDBStructure(&holder);
    reader.Refusal.clear();
    Model().Clear();
    // A marker from an earlier read: if a check came after the model is cleared, READ_BEFORE would
    // be missing below.
    auto old = std::make_unique<TTblData>(&Model());
    old->SetObjName("READ_BEFORE");
    Model().AddObj(std::move(old));
    c.Setup(reader, without_layer);

    EXPECT_FALSE(reader.ExtractDatabase());
    EXPECT_EQ(errors, Lines{c.Error});
    EXPECT_EQ(Names(Model().Tbl), Lines{"READ_BEFORE"});
    // The start is reported before the checks, and a failed check adds no closing 16/16.
    EXPECT_EQ(progress, Lines{"0/16"});
    EXPECT_TRUE(Recorder().events.empty());
  }
}

TEST_F(RecordedFrameTest, OptionsGoFromTheModelToTheConnectionAndBack) {
  // The two sides differ on purpose: dialect 1 of the model must replace the connection's 3, while
  // the database name travels the other way, from the connection to the model.
  Model().IBServerOptions().SQLDialect = 1;
  Model().IBServerOptions().SetDBCharSet("WIN1252");
  conn.IBServerOptions().SQLDialect = 3;
  conn.SetConnected(true);
  EXPECT_TRUE(reader.ExtractDatabase());
  EXPECT_EQ(conn.IBServerOptions().SQLDialect, 1);
  EXPECT_EQ(conn.IBServerOptions().DBCharSet(), "WIN1252");
  EXPECT_EQ(Model().ConnectionOptions().DatabaseName, "/data/orders.fdb");
  EXPECT_EQ(reader.SQLDialectSeen, 1);
  EXPECT_EQ(Names(Model().Tbl), (Lines{"T1", "T2", "T3"}));
  // Reconnected for the read (the options take effect), and closed after it.
  EXPECT_EQ(Recorder().events, (Lines{"CONNECT", "DISCONNECT", "CONNECT", JoinLines(kTablesQuery),
                                      JoinLines(kExceptionsQuery), "DISCONNECT"}));
}

TEST_F(RecordedFrameTest, ARefusedConnectFailsTheReadWithTheServersReason) {
  Recorder().refuse_connect = "Your user name and password are not defined.";
  EXPECT_FALSE(reader.ExtractDatabase());
  EXPECT_EQ(errors, Lines{Failure("Cannot connect to database \"/data/orders.fdb\".\r\n"
                                  "Your user name and password are not defined.")});
  EXPECT_EQ(MessageTexts(reader.MsgManager()), errors);
  EXPECT_TRUE(conn_errors.empty());  // reported once, by the reader, with what it was doing
  EXPECT_TRUE(Recorder().statements.empty());
  EXPECT_EQ(reader.ServerInfoCopies, 0);
  EXPECT_EQ(Model().Tbl.Count(), 0);
  // The origin is set before the connect is tried, so it is there even though nothing was read.
  EXPECT_EQ(Model().ExtractFrom, TExtractFromType::efDatabase);
}

TEST_F(RecordedFrameTest, TheTerminateCommandDuringAStepEndsTheReadAsFailed) {
  on_query = [](const std::string& sql) {
    // The flag is raised before the rows exist, so T1 is still added and the loop ends ahead of T2
    // and T3. Step 1 is counted, then the progress jumps to the closing 16/16.
    if (IsTablesQuery(sql)) TerminateRequested = true;
  };
  EXPECT_FALSE(reader.ExtractDatabase());
  EXPECT_EQ(errors,
            Lines{Failure("Terminated by the user: the model holds only what was read before the stop.")});
  // The row loop stops after the current row; the model stays for display.
  EXPECT_EQ(Names(Model().Tbl), Lines{"T1"});
  EXPECT_EQ(Recorder().statements, Lines{JoinLines(kTablesQuery)});
  EXPECT_EQ(progress, (Lines{"0/16", "1/16", "16/16"}));
  EXPECT_EQ(std::find(log.begin(), log.end(), "Parsing bodies..."), log.end());
  EXPECT_EQ(Recorder().events.back(), "DISCONNECT");
}

TEST_F(RecordedFrameTest, AStopBetweenStepsSkipsTheRestOfTheDriver) {
  on_query = [](const std::string& sql) {
    // The exceptions query has a single row, so step 2 finishes with E1 in the model and the stop
    // takes effect before step 3.
    if (IsExceptionsQuery(sql)) TerminateRequested = true;
  };
  EXPECT_FALSE(reader.ExtractDatabase());
  EXPECT_EQ(Names(Model().Exc), Lines{"E1"});
  EXPECT_EQ(progress, (Lines{"0/16", "1/16", "2/16", "16/16"}));
  EXPECT_EQ(reader.MsgManager().ErrCount(), 1);
}

TEST_F(RecordedFrameTest, ATerminatedMasterNeverReachesTheComparePasses) {
  test::TEngineRig rig;
  // The target has all three tables while the stopped master holds only T1. A compare of the two
  // would take T2 and T3 for tables to be dropped.
  rig.Target.Fill = [](TObjs& m) {
    for (const char* name : {"T1", "T2", "T3"}) test::AddTable(m, name);
  };
  rig.Engine.SetExtractorMaster(&reader);
  on_query = [](const std::string& sql) {
    if (IsTablesQuery(sql)) TerminateRequested = true;
  };

  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_EQ(MessageTexts(rig.Engine.MsgManager()),
            Lines{Failure("Terminated by the user: the model holds only what was read before the stop.")});
  EXPECT_EQ(LastProgress(), "16/16");
  EXPECT_EQ(rig.Exec.StatementsCount(), 0);  // no DROP TABLE T2, T3
}

TEST_F(RecordedFrameTest, AnAccessLayerErrorEndsTheReadWithItsText) {
  on_query = [](const std::string& sql) {
    if (IsExceptionsQuery(sql)) throw EDatabaseError("Dynamic SQL Error\r\nTable unknown\r\nRDB$EXCEPTIONS");
  };
  EXPECT_FALSE(reader.ExtractDatabase());
  // The text of the exception arrives unchanged, and the tables read by the step before it stay in
  // the model.
  EXPECT_EQ(errors, Lines{"Dynamic SQL Error\r\nTable unknown\r\nRDB$EXCEPTIONS"});
  EXPECT_EQ(Names(Model().Tbl), (Lines{"T1", "T2", "T3"}));
  EXPECT_EQ(std::find(log.begin(), log.end(), "Parsing bodies..."), log.end());
  EXPECT_EQ(Recorder().events.back(), "DISCONNECT");

  // The next read starts afresh.
  on_query = nullptr;
  errors.clear();
  EXPECT_TRUE(reader.ExtractDatabase());
  EXPECT_EQ(Names(Model().Exc), Lines{"E1"});
}

TEST_F(RecordedFrameTest, TheParseStepNeedsTheDialectsParserAndPassesOnItsMessages) {
  // One line for a warning and one for an error. The error is expected at position 2, the second
  // line of the script, and the linking still runs after it.
  reader.StoredScript = {"ODD;", "BAD;"};
  EXPECT_FALSE(reader.ExtractDatabase());
  const TMsgManager& msgs = reader.MsgManager();
  ASSERT_EQ(msgs.Count(), 2u);
  EXPECT_EQ(msgs.Messages(0).MsgType, TMsgType::mt_Wrn);
  EXPECT_EQ(msgs.Messages(1).Msg, "Bad statement");
  EXPECT_EQ(msgs.Messages(1).PosY, 2);
  EXPECT_EQ(log.back(), "Linking dependencies...");

  // Registering an empty entry takes the dialect's parser away. The read then fails only in the
  // parse step, so the tables read before it are still in the model.
  RegisterScriptLoadParser(dbInterBase, {});
  reader.StoredScript.clear();
  errors.clear();
  EXPECT_FALSE(reader.ExtractDatabase());
  EXPECT_EQ(errors, Lines{Failure("Stored texts of InterBase/Firebird cannot be parsed: no script parser for "
                                  "this dialect is built in.")});
  EXPECT_EQ(Names(Model().Tbl), (Lines{"T1", "T2", "T3"}));
}

TEST_F(RecordedFrameTest, AFreedConnectionIsForgotten) {
  {
    // Freed at the end of the block while the reader still refers to it. The reader must then hold
    // null, so the next read fails at the connection check instead of using a dead object.
    TQLNConnection other;
    other.SetDatabaseType(dbInterBase);
    other.SetConnectionType(test::kRecordingLayer);
    reader.SetQLNConnection(&other);
    EXPECT_TRUE(reader.ExtractDatabase());
  }
  EXPECT_EQ(reader.QLNConnection(), nullptr);
  EXPECT_FALSE(reader.ExtractDatabase());
  EXPECT_EQ(errors, Lines{Failure("Connection property not assigned.")});
}

}  // namespace
}  // namespace qln

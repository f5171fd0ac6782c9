/*
 * Drives a comparison engine against two in-memory models, a master and a target, and checks what
 * comes out: the order of events, the pairing of objects, the error messages and the update
 * script. Most tests build a TEngineRig, give its scripted readers a Fill callback that puts
 * objects into a model, then call ExtractDatabases and CompareDatabases, or both through
 * ExtractAndCompareDatabases. Options, links and callbacks go in before the step that uses them.
 * The rig keeps its state between calls, which several tests use to compare twice or to read one
 * side again.
 */
#include "core/engine/quillon.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/engine/compare_passes.h"
#include "core/engine/scripted_extract.h"
#include "core/model/field.h"
#include "core/model/key_builder.h"
#include "core/model/structural_links.h"
#include "core/model/model_builder.h"
#include "core/model/table.h"
#include "rtl/hooks.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Strings = std::vector<std::string>;

// Records every event of the engine and every read of an extractor.
struct EventLog {
  // The handlers capture this, so the log must stay where it was built and outlive the runs it
  // records. It takes over the handlers and both Fill callbacks; a test that assigns one of them
  // afterwards replaces the recording and has to push that entry itself.
  explicit EventLog(TEngineRig& rig) {
    // Builds one handler per event name. The name is kept as a pointer, which is enough because
    // the callers pass string literals.
    auto note = [this](const char* name) { return [this, name](TObject*) { Events.push_back(name); }; };
    TQuillon& e = rig.Engine;
    e.OnBeforeExtract = note("BeforeExtract");
    e.OnAfterExtract = note("AfterExtract");
    e.OnBeforeExtractTarget = note("BeforeExtractTarget");
    e.OnAfterExtractTarget = note("AfterExtractTarget");
    e.OnBeforeExtractMaster = note("BeforeExtractMaster");
    e.OnAfterExtractMaster = note("AfterExtractMaster");
    e.OnBeforeCompare = note("BeforeCompare");
    e.OnAfterCompare = note("AfterCompare");
    e.OnLogNextLine = [this](TObject*, const std::string& line) { Events.push_back("log: " + line); };
    // These two leave the models empty, so a run with the plain log compares nothing against
    // nothing and the list shows the bare sequence of a run.
    rig.Target.Fill = [this](TObjs&) { Events.push_back("read target"); };
    rig.Master.Fill = [this](TObjs&) { Events.push_back("read master"); };
  }
  Strings Events;
};

TEST(QuillonTest, OneRunFiresItsEventsInOrder) {
  TEngineRig rig;
  EventLog log(rig);
  // The list is matched in full, so an extra event fails the test as much as a lost one. The
  // target comes first, and the comparison begins only after the event that closes the whole
  // reading.
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(log.Events,
              ElementsAre("BeforeExtract", "BeforeExtractTarget", "read target", "AfterExtractTarget",
                          "BeforeExtractMaster", "read master", "AfterExtractMaster", "AfterExtract",
                          "BeforeCompare", "log: Comparing databases...", "AfterCompare"));
}

// Both sides read at once (MasterReadyBeforeTarget, two readers that read on
// any thread) against one after the other: the same events, log lines,
// progress and errors in the same order, and the same script, whether each
// side succeeds or fails; the master is read on another thread, and while it is
// read neither model reaches the other.
struct AlongsideCase {
  const char* Name;
  // An empty list means that side reads without an error.
  Strings TargetErrors, MasterErrors;
};

TEST(QuillonTest, SidesReadAtOnceReportAsOneAfterTheOther) {
  const AlongsideCase cases[] = {
      {"both read", {}, {}},
      {"the target fails", {"cannot open target"}, {}},
      {"the master fails", {}, {"cannot open master"}},
  };
  for (const AlongsideCase& c : cases) {
    // Both arrays are indexed by the bool alongside: entry 0 holds the run one after the other,
    // entry 1 the run at once.
    Strings runs[2];
    Strings scripts[2];
    for (const bool alongside : {false, true}) {
      TEngineRig rig;
      EventLog log(rig);
      Strings& events = log.Events;
      rig.Engine.MasterReadyBeforeTarget = alongside;
      // Both readers may read on any thread in either run, so MasterReadyBeforeTarget is the
      // single setting that differs between the two.
      rig.Master.OnAnyThread = rig.Target.OnAnyThread = true;
      rig.Master.Errors = c.MasterErrors;
      rig.Target.Errors = c.TargetErrors;
      // Stays at the id of no thread until the master is really read. Such an id differs from that
      // of any running thread, which is why the thread check below is skipped where the master may
      // go unread.
      std::thread::id master_thread;
      const TCustomObjs* master_sees = nullptr;
      // Both sides write into the same list as the engine's own events, so comparing the two runs
      // covers how the reports interleave and not just the order within one side.
      for (TScriptedExtract* side : {&rig.Master, &rig.Target}) {
        side->OnLogNextLine = [&events](TObject*, const std::string& line) {
          events.push_back("reader: " + line);
        };
        side->OnProgressUpdate = [&events](TObject*, int v, int m) {
          events.push_back("progress " + std::to_string(v) + "/" + std::to_string(m));
        };
        side->OnErrorMessage = [&events](TObject*, const std::string& text) {
          events.push_back("error: " + text);
        };
      }
      // Replaces the Fill of the log, so no "read target" entry appears here. The handlers are
      // called through the reader's members at reading time, which means that a handler put in
      // place for the duration of the read is the one that gets the report.
      rig.Target.Fill = [&rig](TObjs& m) {
        for (int i = 1; i <= 3; ++i) {
          rig.Target.OnLogNextLine(&rig.Target, "target line " + std::to_string(i));
          rig.Target.OnProgressUpdate(&rig.Target, i, 3);
        }
        AddTable(m, "T", {"ID"});
      };
      rig.Master.Fill = [&](TObjs& m) {
        // Thread and link are noted inside Fill because they describe the moment of reading; after
        // the run the models are linked in both modes.
        master_thread = std::this_thread::get_id();
        master_sees = m.LinkedObjs();
        for (int i = 1; i <= 3; ++i)
          rig.Master.OnLogNextLine(&rig.Master, "master line " + std::to_string(i));
        // The additional column C makes the two models differ, so the scripts compared at the end
        // have a change to carry when both sides are read.
        AddTable(m, "T", {"ID", "C"});
      };
      rig.Engine.ExtractAndCompareDatabases();
      // Copied out here because the rig and its log end with this pass of the loop, while the
      // comparison needs both passes.
      runs[alongside] = events;
      scripts[alongside] = rig.Statements();
      // With a failing target, the run one after the other does not reach the master, so there is
      // no thread or link to judge. The case of a failing master is still checked, since the
      // master's Fill is expected to run there.
      if (c.TargetErrors.empty()) {
        EXPECT_EQ(master_thread != std::this_thread::get_id(), alongside) << c.Name;
        EXPECT_EQ(master_sees, alongside ? nullptr : rig.Engine.TargetObjs()) << c.Name;
      }
      // Checked for failing sides too: the link that is taken away while reading at once has to be
      // back whatever the outcome, or the next comparison could not get from one model to the
      // other.
      EXPECT_EQ(rig.Engine.MasterObjs()->LinkedObjs(), rig.Engine.TargetObjs()) << c.Name;
      EXPECT_EQ(rig.Engine.TargetObjs()->LinkedObjs(), rig.Engine.MasterObjs()) << c.Name;
    }
    EXPECT_EQ(runs[true], runs[false]) << c.Name;
    EXPECT_EQ(scripts[true], scripts[false]) << c.Name;
  }
}

// The master's progress, held while it is read alongside, is handed on at
// the last value of each run of progress reports: the rest would flash past
// the moment the read ends. Reports between them keep their places.
TEST(QuillonTest, AMasterReadAlongsideHandsOnTheLastOfItsProgress) {
  TEngineRig rig;
  Strings events;
  rig.Engine.MasterReadyBeforeTarget = true;
  rig.Master.OnAnyThread = rig.Target.OnAnyThread = true;
  rig.Master.OnLogNextLine = [&events](TObject*, const std::string& line) {
    events.push_back("reader: " + line);
  };
  rig.Master.OnProgressUpdate = [&events](TObject*, int v, int m) {
    events.push_back("progress " + std::to_string(v) + "/" + std::to_string(m));
  };
  rig.Master.Fill = [&rig](TObjs& m) {
    TScriptedExtract& master = rig.Master;
    // The reports 1 to 40 form one run, ended by the log line, and are handed on as 40/100. The
    // reports 41 to 100 form the next one and arrive as 100/100.
    for (int i = 1; i <= 100; ++i) {
      master.OnProgressUpdate(&master, i, 100);
      if (i == 40) master.OnLogNextLine(&master, "line 40");
    }
    // The sender is the target although the master's handler is called. If runs were told apart by
    // their position alone, this report would swallow 100/100; as it belongs to another sender,
    // both values are handed on.
    master.OnProgressUpdate(&rig.Target, 7, 9);  // another sender's run begins
    AddTable(m, "T", {"ID"});
  };
  // Stops here on a failed read, since the list of events would then say nothing about how
  // progress is merged.
  ASSERT_TRUE(rig.Engine.ExtractDatabases());
  EXPECT_THAT(events, ElementsAre("progress 40/100", "reader: line 40", "progress 100/100", "progress 7/9"));
}

// A master read alongside that raises an exception raises it from
// ExtractDatabases, as a read one after the other does, and leaves the models
// linked for the next run.
TEST(QuillonTest, AnExceptionOfTheMasterReadAlongsideReachesTheCaller) {
  TEngineRig rig;
  rig.Engine.MasterReadyBeforeTarget = true;
  rig.Master.OnAnyThread = rig.Target.OnAnyThread = true;
  // The exception starts on the thread that reads the master. One that left a thread's function
  // uncaught would end the whole program, so it has to be carried over to the thread that called
  // ExtractDatabases.
  rig.Master.Fill = [](TObjs&) { throw std::runtime_error("broken master"); };
  EXPECT_THROW(rig.Engine.ExtractDatabases(), std::runtime_error);
  EXPECT_EQ(rig.Engine.MasterObjs()->LinkedObjs(), rig.Engine.TargetObjs());
  // The same rig reads again with a working master. Success shows that the failed run left behind
  // no state that blocks the next one.
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  EXPECT_TRUE(rig.Engine.ExtractDatabases());
}

// A reader links its model's structure as its last step, and the compare
// does not link it again; a model changed after that is linked again, so an
// index filed late or a table renamed after the links were made still orders
// the script.
TEST(QuillonTest, AModelChangedAfterItsReaderLinkedItIsLinkedAgain) {
  for (const bool alongside : {false, true}) {
    TEngineRig rig;
    rig.Engine.MasterReadyBeforeTarget = alongside;
    // Follows the loop variable here, so the first pass covers readers bound to the calling thread
    // and the second covers readers free to use another.
    rig.Master.OnAnyThread = rig.Target.OnAnyThread = alongside;
    // The pointers are set inside Fill and used after the reading, which works because the objects
    // stay in their model, where the test looks at them again.
    TIdxData* late = nullptr;
    TIdxData* renamed_table_index = nullptr;
    TIdxData* linked = nullptr;
    rig.Master.Fill = [&](TObjs& m) {
      AddTable(m, "T", {"ID"});
      AddTable(m, "OLD_NAME", {"ID"});
      linked = &AddIndex(m, "IX_T", "T", {"ID"});
      // No table is called NEW_NAME when LinkStructure runs below, so this index finds nothing to
      // link to at that point. It can only get its links from a second linking after the rename.
      renamed_table_index = &AddIndex(m, "IX_NEW", "NEW_NAME", {"ID"});
      LinkStructure(m);
      // Both changes come after LinkStructure on purpose: an index added and a table renamed are
      // the two ways in which finished links go out of date here.
      late = &AddIndex(m, "IX_LATE", "T", {"ID"});
      m.GetTable("OLD_NAME")->SetObjName("NEW_NAME");
    };
    // This model is left alone after its linking, so the test has a changed and an unchanged side
    // in the same run.
    rig.Target.Fill = [&](TObjs& m) {
      AddTable(m, "T", {"ID"});
      LinkStructure(m);
    };
    ASSERT_TRUE(rig.Engine.ExtractDatabases());
    // This index was linked before the change and goes through the second linking as well. Its
    // list must still hold the table and the column once, so old links have to be replaced and not
    // added to.
    EXPECT_THAT(UsedNames(*linked), ElementsAre("T", "T.ID")) << alongside;
    EXPECT_THAT(UsedNames(*late), ElementsAre("T", "T.ID")) << alongside;
    // (A column keeps its table's name as it was read: the objects are what count.)
    const auto* renamed = dynamic_cast<const TTblData*>(rig.Engine.MasterObjs()->Tbl.Find("NEW_NAME"));
    ASSERT_NE(renamed, nullptr);
    std::vector<const TDbObj*> used;
    // Collects the linked objects themselves, in link order: the table first, then its column.
    for (const auto& link : renamed_table_index->UseOf()) used.push_back(link->Obj);
    EXPECT_THAT(used, ElementsAre(renamed, renamed->FindFld("ID"))) << alongside;
    EXPECT_TRUE(rig.Engine.MasterObjs()->StructureLinked());
    EXPECT_TRUE(rig.Engine.TargetObjs()->StructureLinked());
  }
}

// Before the passes run, a master object or column is there in the target
// exactly where it has a counterpart, every target object is, and every link
// of both models takes part in the walk; the same on a second comparison of
// the same models, whatever the first left behind.
TEST(QuillonTest, EveryComparisonStartsFromThePairingWithEveryLinkActive) {
  TEngineRig rig;
  // T and its ID are on both sides, while ONLY_MASTER, MASTER_TABLE and the index IX_T exist here
  // alone. That gives a matched and an unmatched example of a table and of a column, and an
  // unmatched index.
  rig.Master.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID", "ONLY_MASTER"});
    AddTable(m, "MASTER_TABLE", {"ID"});
    AddIndex(m, "IX_T", "T", {"ID"});
    LinkStructure(m);
  };
  rig.Target.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID"});
    AddTable(m, "TARGET_TABLE", {"ID"});
    AddIndex(m, "IX_TARGET", "TARGET_TABLE", {"ID"});
    LinkStructure(m);
  };
  // Each object under its name, a column under its table's.
  auto everything = [](const TCustomObjs& model) {
    std::vector<std::pair<std::string, TDbObj*>> out;
    for (TDbObj* t : model.Tbl) {
      out.emplace_back(t->ObjName(), t);
      t->ForEachField([&out, t](TDbObj& f) { out.emplace_back(t->ObjName() + "." + f.ObjName(), &f); });
    }
    for (TDbObj* i : model.Idx) out.emplace_back(i->ObjName(), i);
    return out;
  };
  Strings seen;
  // Looks at the models at the last moment before the passes run. Later the passes themselves
  // would have changed the flags and links that are being checked.
  rig.Engine.OnBeforeCompare = [&](TObject*) {
    for (const TCustomObjs* model : {rig.Engine.MasterObjs(), rig.Engine.TargetObjs()})
      for (const auto& [name, obj] : everything(*model)) {
        // One line per object, such as "T there". A link that is switched off adds its own text to
        // the line, so a single one is enough to make the comparison with the expected list fail.
        std::string line = name + (obj->ObjCreated() ? " there" : " missing");
        for (const auto& link : obj->UseOf())
          if (!link->Active) line += ", a link handled";
        seen.push_back(line);
      }
  };
  ASSERT_TRUE(rig.Engine.ExtractDatabases());
  // The first six lines are the master's, tables with their columns and then the index; the last
  // five are the target's. TARGET_TABLE and IX_TARGET have no counterpart and are still "there",
  // because a target object exists in the target by definition.
  const Strings expected = {"MASTER_TABLE missing",
                            "MASTER_TABLE.ID missing",
                            "T there",
                            "T.ID there",
                            "T.ONLY_MASTER missing",
                            "IX_T missing",
                            "T there",
                            "T.ID there",
                            "TARGET_TABLE there",
                            "TARGET_TABLE.ID there",
                            "IX_TARGET there"};
  for (int run = 1; run <= 2; ++run) {
    // What a comparison leaves: objects created or dropped, links handled.
    for (const TCustomObjs* model : {rig.Engine.MasterObjs(), rig.Engine.TargetObjs()})
      for (const auto& [name, obj] : everything(*model)) {
        // Turns each flag over and switches each link off before both runs, so the engine has to
        // set the values itself and cannot find them right by luck.
        obj->SetOwnObjCreated(!obj->ObjCreated());
        for (const auto& link : obj->UseOf()) link->Active = false;
      }
    // The handler appends, so without this the second run would be compared with the lines of
    // both.
    seen.clear();
    rig.Engine.CompareDatabases();
    EXPECT_EQ(seen, expected) << "run " << run;
  }
}

struct MissingCase {
  const char* Name;
  // A false flag means that this part is set to nullptr in the engine before the run.
  bool MasterExtractor, MasterHolder, TargetExtractor, TargetHolder;
  Strings Messages;
  // The target's two parts are checked and the target is read before the master's are looked at. A
  // gap on the master side is therefore found with the target already read once, a gap on the
  // target side with nothing read.
  bool TargetRead;
};

TEST(QuillonTest, ExtractDatabasesReportsWhatIsMissing) {
  const MissingCase cases[] = {
      {"no target extractor",
       true,
       true,
       false,
       true,
       {"TQuillon(Quillon1): property ExtractorTarget not assigned."},
       false},
      {"no target holder",
       true,
       true,
       true,
       false,
       {"TQuillon(Quillon1): property DBStructureTarget not assigned."},
       false},
      {"neither on the target side",
       true,
       true,
       false,
       false,
       {"TQuillon(Quillon1): property ExtractorTarget not assigned.",
        "TQuillon(Quillon1): property DBStructureTarget not assigned."},
       false},
      {"no master extractor",
       false,
       true,
       true,
       true,
       {"TQuillon(Quillon1): property ExtractorMaster not assigned."},
       true},
      {"no master holder",
       true,
       false,
       true,
       true,
       {"TQuillon(Quillon1): property DBStructureMaster not assigned."},
       true},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEngineRig rig;
    EventLog log(rig);
    // Detaching happens after the log has installed its handlers, so the readers themselves stay
    // able to record and count a call that should not come.
    if (!c.MasterExtractor) rig.Engine.SetExtractorMaster(nullptr);
    if (!c.MasterHolder) rig.Engine.SetDBStructureMaster(nullptr);
    if (!c.TargetExtractor) rig.Engine.SetExtractorTarget(nullptr);
    if (!c.TargetHolder) rig.Engine.SetDBStructureTarget(nullptr);
    rig.Engine.ExtractAndCompareDatabases();
    // The messages must match exactly. CompareDatabases reports an absent holder too, so a run
    // that went on to the comparison after the failed reading would list the same message twice.
    EXPECT_EQ(rig.Errors, c.Messages);
    EXPECT_FALSE(rig.Engine.AllowCompare);
    EXPECT_EQ(rig.Target.Calls, c.TargetRead ? 1 : 0);
    EXPECT_EQ(rig.Master.Calls, 0);
    // The run ends at once: no after-extract event, no comparison.
    EXPECT_EQ(std::count(log.Events.begin(), log.Events.end(), "AfterExtract"), 0);
    EXPECT_EQ(rig.Exec.StatementsCount(), 0);
  }
}

TEST(QuillonTest, CompareDatabasesWithoutAHolderWritesNothing) {
  TEngineRig rig;
  // A successful read comes first, so that what stops the two comparisons below is the absent
  // holder and not a failed reading.
  ASSERT_TRUE(rig.Engine.ExtractDatabases());
  rig.Engine.SetDBStructureTarget(nullptr);
  rig.Engine.CompareDatabases();
  rig.Engine.SetDBStructureMaster(nullptr);
  // The target is put back before the second call, which leaves the master as the one absent part.
  // The error list grows over both calls, hence one message from each.
  rig.Engine.SetDBStructureTarget(&rig.TargetHolder);
  rig.Engine.CompareDatabases();
  EXPECT_THAT(rig.Errors, ElementsAre("TQuillon(Quillon1): property DBStructureTarget not assigned.",
                                      "TQuillon(Quillon1): property DBStructureMaster not assigned."));
  EXPECT_EQ(rig.Exec.StatementsCount(), 0);
}

TEST(QuillonTest, ATargetErrorKeepsTheMasterUnreadAndTheScriptEmpty) {
  TEngineRig rig;
  rig.Target.Errors = {"cannot open target"};
  // The master has a table the target lacks. Had the comparison gone ahead, there would be a
  // statement to write, so an empty script is a real result.
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_EQ(rig.Master.Calls, 0);
  EXPECT_FALSE(rig.Engine.AllowCompare);
  ASSERT_EQ(rig.Engine.MsgManager().ErrCount(), 1);
  EXPECT_EQ(rig.Engine.MsgManager().Messages(0).Msg, "cannot open target");
  // Asked directly, the comparison still refuses to write anything.
  rig.Engine.CompareDatabases();
  EXPECT_EQ(rig.Exec.StatementsCount(), 0);
}

TEST(QuillonTest, AMasterErrorStopsTheComparison) {
  TEngineRig rig;
  rig.Master.Errors = {"bad script"};
  EXPECT_FALSE(rig.Engine.ExtractDatabases());
  EXPECT_FALSE(rig.Engine.AllowCompare);
  // The master was asked once and failed while being read, unlike in the test above, where it is
  // not reached.
  EXPECT_EQ(rig.Master.Calls, 1);
}

TEST(QuillonTest, ASideSwitchedOffByItsBeforeEventIsNotRead) {
  TEngineRig rig;
  EventLog log(rig);
  // Gives the master a dialect of its own, so that the checks at the end can tell which side the
  // engine's settings were taken from.
  rig.Master.SetDialect(TDatabaseType::dbMySQL);
  rig.Master.Fill = [&](TObjs& m) {
    log.Events.push_back("read master");
    m.ConnectionOptions().DatabaseName = "masterdb";
  };
  // The flag is cleared inside the event, so the engine must look at it after firing
  // BeforeExtractTarget. That is why this event is in the list while the read and the
  // AfterExtractTarget event are not.
  rig.Engine.OnBeforeExtractTarget = [&](TObject*) {
    log.Events.push_back("BeforeExtractTarget");
    rig.Engine.AllowExtractTarget = false;
  };
  // A side that is switched off is no failure: the reading still reports success.
  ASSERT_TRUE(rig.Engine.ExtractDatabases());
  EXPECT_THAT(log.Events, ElementsAre("BeforeExtract", "BeforeExtractTarget", "BeforeExtractMaster",
                                      "read master", "AfterExtractMaster", "AfterExtract"));
  EXPECT_EQ(rig.Target.Calls, 0);
  // The script is written for the side that was read.
  EXPECT_EQ(rig.Engine.DatabaseType(), TDatabaseType::dbMySQL);
  EXPECT_EQ(rig.Engine.ConnectionOptions().DatabaseName, "masterdb");
}

TEST(QuillonTest, ASideSwitchedOffBeforeExtractFiresNoneOfItsEvents) {
  TEngineRig rig;
  EventLog log(rig);
  // Clearing the flag this early comes before the engine reaches the master, so not even
  // BeforeExtractMaster fires. The handler replaces the one of the log and records nothing, which
  // is why "BeforeExtract" is not in the list below.
  rig.Engine.OnBeforeExtract = [&](TObject*) { rig.Engine.AllowExtractMaster = false; };
  ASSERT_TRUE(rig.Engine.ExtractDatabases());
  EXPECT_THAT(log.Events,
              ElementsAre("BeforeExtractTarget", "read target", "AfterExtractTarget", "AfterExtract"));
  // The flags are set again by the next run.
  rig.Engine.OnBeforeExtract = nullptr;
  log.Events.clear();
  ASSERT_TRUE(rig.Engine.ExtractDatabases());
  // Calls counts over both runs: none from the first, one from the second.
  EXPECT_EQ(rig.Master.Calls, 1);
}

TEST(QuillonTest, WithoutTablesInTheCompareSetTheHeaderIsStillWritten) {
  TEngineRig rig;
  // Starts from all kinds and takes tables out, so the other kinds are still compared.
  TCmpObjSetType set = TCmpObjSetType::All();
  set.Exclude(TCmpObjType::coTable);
  rig.Engine.SetCompareObjects(set);
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID", "C"}); };
  // The models differ by the column C and by the table OLD. With tables in the set these would
  // lead to statements; here just the two header lines may appear.
  rig.Target.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID"});
    AddTable(m, "OLD", {"ID"});
  };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(), ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON"));
  // The table pre-pass runs in every comparison.
  EXPECT_TRUE(static_cast<TTblData*>(rig.MasterModel().GetTable("T"))->Exists);
}

// A master with a table A whose computed column reads a table B that only the
// master has: a second comparison must again wait for B.
void FillComputedMaster(TObjs& m) {
  TTblData& a = AddTable(m, "A", {"ID"});
  TFldData& c = AddColumn(a, "C");
  c.Body = "(SELECT COUNT(*) FROM B)";
  TTblData& b = AddTable(m, "B", {"ID"});
  // States outright that the column uses B. A comes before B by name, so a script that ignored
  // this link could write the computed column before the table it reads from.
  m.LinkDepend(&c, &b);
  AddTable(m, "T", {"ID", "X"});
}

TEST(QuillonTest, ComparingTwiceGivesTheSameScript) {
  TEngineRig rig;
  // Column positions are switched on so that their flags, which are also state kept in the model,
  // take part in the check that nothing carries over.
  rig.Engine.IBServerOptions().IBCompareOptions().UpdateFieldPosition = true;
  rig.Master.Fill = FillComputedMaster;
  rig.Target.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID"});
    AddTable(m, "OLD", {"ID"});
  };
  rig.Engine.ExtractAndCompareDatabases();
  const Strings first = rig.Dump();
  // Two empty scripts would be equal as well, so the first one has to hold something.
  ASSERT_FALSE(first.empty());
  // Compares again without reading, on models that already carry the marks of the first
  // comparison. The dump must equal the first and not continue it, so the statement list also has
  // to start anew.
  rig.Engine.CompareDatabases();
  EXPECT_EQ(rig.Dump(), first);
}

TEST(QuillonTest, ReadingOnlyTheTargetAgainComparesAgainstTheNewTarget) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID", "C"}); };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID", "C"}); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(), ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON"));

  // The master model is kept; the target is read again, now without T.
  rig.Engine.OnBeforeExtractMaster = [&](TObject*) { rig.Engine.AllowExtractMaster = false; };
  // T is gone and U is new, so the same master that needed no change a moment ago now needs T
  // created and U dropped.
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "U", {"ID"}); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_EQ(rig.Master.Calls, 1);
  EXPECT_THAT(rig.Statements(),
              ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON", "CREATE TABLE T(ID INTEGER,\nC INTEGER)",
                          "RECONNECT", "DROP TABLE U"));
  // What the first comparison found out about T no longer holds.
  auto& t = static_cast<TTblData&>(*rig.MasterModel().GetTable("T"));
  EXPECT_FALSE(t.Exists);
  // Columns are numbered in the order they were added, so index 1 is C. Its mark has to go along
  // with the table's, or the column would count as present in a table that is yet to be created.
  EXPECT_FALSE(t.Flds[1]->Exists);
}

// A run that did not write column positions leaves no position flag behind
// for a later run against a target that needs none.
TEST(QuillonTest, APositionFlagOfAnEarlierRunIsNotWrittenLater) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID", "C"}); };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  // Positions are off in this run. C is added at the end without a position statement, and this is
  // the point where a note about its position could stay behind in the master model.
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(),
              ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON", "ALTER TABLE T ADD C INTEGER"));

  rig.Engine.IBServerOptions().IBCompareOptions().UpdateFieldPosition = true;
  rig.Engine.OnBeforeExtractMaster = [&](TObject*) { rig.Engine.AllowExtractMaster = false; };
  // Both sides now have ID and C in the same order, so with positions switched on there is still
  // nothing to move. A statement about a position could only come from the first run.
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID", "C"}); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(), ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON"));
}

// Counterparts found with one target holder must not survive a switch to another.
TEST(QuillonTest, PairingStartsAfreshWithAnotherTarget) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(), ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON"));

  // Declared after the rig and therefore destroyed before it.
  TDBStructure empty_target;
  rig.Engine.SetDBStructureTarget(&empty_target);
  rig.Engine.CompareDatabases();  // the first target still exists, but is no longer compared
  EXPECT_THAT(rig.Statements(),
              ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON", "CREATE TABLE T(ID INTEGER)"));
  // Tells the engine that the holder is going away, so that it drops its pointer while the holder
  // is still alive. The rig, which ends later, then has no reference to a destroyed object.
  rig.Engine.Notification(&empty_target, TOperation::opRemove);
  EXPECT_EQ(rig.Engine.DBStructureTarget(), nullptr);
}

// Keys present on one side only, before, between and after the shared ones:
// each object meets its counterpart and nothing else.
TEST(QuillonTest, PairingMeetsEqualKeysAcrossGaps) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) {
    // Against B, C, D, G and H the shared names are C and G. A lies before the first target name,
    // E between two pairs and K after the last, so a walk through both lists in parallel has to
    // step over gaps on either side and at both ends.
    for (const char* name : {"A", "C", "E", "G", "K"}) AddTable(m, name, {"ID"});
  };
  rig.Target.Fill = [](TObjs& m) {
    for (const char* name : {"B", "C", "D", "G", "H"}) AddTable(m, name, {"ID"});
  };
  ASSERT_TRUE(rig.Engine.ExtractDatabases());
  for (const char* name : {"A", "C", "E", "G", "K"}) {
    SCOPED_TRACE(name);
    const TDbObj* m = rig.MasterModel().GetTable(name);
    const TDbObj* t = rig.TargetModel().GetTable(name);
    ASSERT_NE(m, nullptr);
    // For A, E and K the target lookup gives nullptr, so this one line checks both that C and G
    // are paired and that the others are not.
    EXPECT_EQ(m->RefObj(), t);
    if (t != nullptr) {
      EXPECT_EQ(m->FindField("ID")->RefObj(), t->FindField("ID"));
    }
  }
  for (const char* name : {"B", "D", "H"}) EXPECT_EQ(rig.TargetModel().GetTable(name)->RefObj(), nullptr) << name;
}

// A table renamed since, paired by hand: the comparison alters it instead of
// creating one table and dropping the other, also when run again.
TEST(QuillonTest, TableLinksReplaceThePairingByName) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) {
    // NOTE is absent from the target's ORDERS, so the altered table has a visible change to write
    // into the script.
    AddTable(m, "ORDERS2", {"ID", "NOTE"});
    AddTable(m, "KEEP", {"ID"});
  };
  rig.Target.Fill = [](TObjs& m) {
    AddTable(m, "ORDERS", {"ID"});
    AddTable(m, "KEEP", {"ID"});
    AddTable(m, "ORDERS2", {"X"});  // a name pair the link takes apart
  };
  // An entry names the master table first and the target table second. GONE is not in the master,
  // so the second entry must have no effect and must not take ORDERS away from the first.
  rig.Engine.TableLinks = {{"ORDERS2", "ORDERS"}, {"GONE", "ORDERS"}};
  ASSERT_TRUE(rig.Engine.ExtractDatabases());
  // The second pass starts with the pairs of the first in place and has to arrive at the same
  // result.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    rig.Engine.CompareDatabases();
    const TDbObj* m = rig.MasterModel().GetTable("ORDERS2");
    const TDbObj* t = rig.TargetModel().GetTable("ORDERS");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->RefObj(), t);
    EXPECT_EQ(t->RefObj(), m);
    // By name this table would belong to the master's ORDERS2. As that one is tied to ORDERS, it
    // is left without a counterpart instead of sharing one.
    EXPECT_EQ(rig.TargetModel().GetTable("ORDERS2")->RefObj(), nullptr);
    // The columns follow the linked tables: ID meets ID although the tables have different names.
    EXPECT_EQ(m->FindField("ID")->RefObj(), t->FindField("ID"));
    EXPECT_EQ(rig.MasterModel().GetTable("KEEP")->RefObj(), rig.TargetModel().GetTable("KEEP"));
    std::string script;
    for (const std::string& st : rig.Statements()) script += st + "\n";
    EXPECT_THAT(script, HasSubstr("NOTE")) << script;
    EXPECT_THAT(script, Not(HasSubstr("CREATE TABLE ORDERS2"))) << script;
  }
}

// The comparison right after the reading reuses its keys, links and pairs;
// whatever changed in between (a link by hand, a counterpart taken away, an
// object renamed) is paired anew, as a comparison run again always is.
TEST(QuillonTest, WhatChangedSinceTheReadingIsPairedAnew) {
  const struct {
    const char* Name;
    // Runs after the reading and before the comparison, the gap in which results of the reading
    // may be reused or have to be given up.
    std::function<void(TEngineRig&)> Between;
    bool OrdersCreated;  // CREATE TABLE ORDERS2 in the script
  } cases[] = {
      {"nothing", [](TEngineRig&) {}, true},
      {"table link", [](TEngineRig& rig) { rig.Engine.TableLinks = {{"ORDERS2", "ORDERS"}}; }, false},
      {"counterpart taken away",
       [](TEngineRig& rig) {
         // Cleared on both sides, so neither model can lead the engine back to the lost pair; it
         // must be found again by name.
         for (TObjs* model : {&rig.MasterModel(), &rig.TargetModel()}) model->GetTable("KEEP")->SetRefObj(nullptr);
       },
       true},
      {"renamed",
       [](TEngineRig& rig) {
         // Changes the name and then files the tables anew, so that a search by key finds the
         // table as ORDERS. It then meets the target's ORDERS, and nothing has to be created.
         rig.MasterModel().GetTable("ORDERS2")->SetObjName("ORDERS");
         rig.MasterModel().Tbl.Rekey();
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TEngineRig rig;
    rig.Master.Fill = [](TObjs& m) {
      AddTable(m, "ORDERS2", {"ID"});
      AddTable(m, "KEEP", {"ID"});
    };
    rig.Target.Fill = [](TObjs& m) {
      AddTable(m, "ORDERS", {"ID"});
      AddTable(m, "KEEP", {"ID"});
    };
    ASSERT_TRUE(rig.Engine.ExtractDatabases());
    c.Between(rig);
    rig.Engine.CompareDatabases();
    std::string script;
    for (const std::string& st : rig.Statements()) script += st + "\n";
    // The search result is turned into a bool and set against the case. With nothing changed, or
    // with KEEP taken apart, ORDERS2 has no partner and is created; a link or a rename gives it
    // one.
    EXPECT_EQ(script.find("CREATE TABLE ORDERS2") != std::string::npos, c.OrdersCreated) << script;
    EXPECT_THAT(script, Not(HasSubstr("CREATE TABLE KEEP"))) << script;
    EXPECT_EQ(rig.MasterModel().GetTable("KEEP")->RefObj(), rig.TargetModel().GetTable("KEEP"));
  }
}

TEST(QuillonTest, FieldLinksPairColumnsAfterTheTables) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "ORDERS", {"ID", "TOTAL"}); };
  rig.Target.Fill = [](TObjs& m) { AddTable(m, "ORDERS", {"ID", "AMOUNT", "TOTAL"}); };
  // The column renamed since, and links naming what the models lack.
  rig.Engine.FieldLinks = {{"ORDERS", "TOTAL", "ORDERS", "AMOUNT"},
                           {"ORDERS", "GONE", "ORDERS", "ID"},
                           {"NOWHERE", "ID", "ORDERS", "ID"}};
  ASSERT_TRUE(rig.Engine.ExtractDatabases());
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    rig.Engine.CompareDatabases();
    const TDbObj* m = rig.MasterModel().GetTable("ORDERS");
    const TDbObj* t = rig.TargetModel().GetTable("ORDERS");
    ASSERT_EQ(m->RefObj(), t);
    EXPECT_EQ(m->FindField("TOTAL")->RefObj(), t->FindField("AMOUNT"));
    EXPECT_EQ(t->FindField("AMOUNT")->RefObj(), m->FindField("TOTAL"));
    // The target's TOTAL lost its partner to the link and must not keep a pointer to it, or two
    // target columns would claim the same master column.
    EXPECT_EQ(t->FindField("TOTAL")->RefObj(), nullptr);
    EXPECT_EQ(m->FindField("ID")->RefObj(), t->FindField("ID"));
  }
}

TEST(QuillonTest, TheScriptsSettingsReadAsTheirLines) {
  // The statement tree names a statement by its caption: the dialect's
  // setting is named "3", which says nothing without its line.
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  rig.Target.Fill = [](TObjs&) {};
  ASSERT_TRUE(rig.Engine.ExtractDatabases());
  rig.Engine.CompareDatabases();
  // Without this flag, a script that has no dialect statement would pass, because the check in the
  // loop would not be reached.
  bool seen = false;
  for (int i = 0; i < rig.Exec.StatementsCount(); ++i) {
    const TStatement* st = rig.Exec.GetStatement(i);
    if (st->Typ != TStatType::stSqlDialect) continue;
    seen = true;
    EXPECT_EQ(st->Caption(), "SET SQL DIALECT 3");
  }
  EXPECT_TRUE(seen);
}

TEST(QuillonTest, WithCheckOptionInAnotherLetterCaseIsNoDifference) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) {
    // The view is built on its own and then moved into the model, which owns it from there on; v
    // is empty afterwards.
    auto v = std::make_unique<TTestView>(&m, "V");
    v->Body = "SELECT ID FROM T WHERE ID > 0 WITH CHECK OPTION";
    m.AddObj(std::move(v));
  };
  rig.Target.Fill = [](TObjs& m) {
    auto v = std::make_unique<TTestView>(&m, "V");
    v->Body = "SELECT ID FROM T WHERE ID > 0 with check option";
    m.AddObj(std::move(v));
  };
  ASSERT_TRUE(rig.Engine.ExtractDatabases());
  // Checked right after the reading, before any comparison: the target's text has taken on the
  // master's spelling of the clause, so both bodies are equal when they are compared as plain
  // text.
  EXPECT_EQ(rig.TargetModel().GetView("V")->Body, "SELECT ID FROM T WHERE ID > 0 WITH CHECK OPTION");
  EXPECT_EQ(rig.MasterModel().GetView("V")->RefObj(), rig.TargetModel().GetView("V"));
}

TEST(QuillonTest, OracleMasterObjectsMoveToTheTargetSchema) {
  TEngineRig rig(TDatabaseType::dbOracle);
  rig.Master.SetDialect(TDatabaseType::dbOracle);
  rig.Target.SetDialect(TDatabaseType::dbOracle);
  rig.Master.Fill = [](TObjs& m) {
    // The master's table has no schema, while the target's is in HR. After the reading the
    // master's is looked up as HR.T.
    TTblData& t = AddTable(m, "T", {"ID"});
    // Three options stand on one side each: Storage and PctFree on the master, TableSpace on the
    // target. After the reading the two texts are blank, while the number 10 has been copied to
    // the target, so in each case the sides agree.
    t.Storage = "(INITIAL 64K)";
    t.TblSpace.PctFree = 10;
  };
  rig.Target.Fill = [](TObjs& m) {
    m.ConnectionOptions().DatabaseName = "HR";
    m.ConnectionOptions().HostName = "orahost";
    TTblData& t = AddTable(m, "T", {"ID"});
    t.SetSchema("HR");
    // The schema is part of the key under which a table is found, so the list has to be keyed anew
    // after the table got its schema.
    m.Tbl.Rekey();
    t.TableSpace = "USERS";
  };
  ASSERT_TRUE(rig.Engine.ExtractDatabases());
  auto* mt = static_cast<TTblData*>(rig.MasterModel().GetTable("HR.T"));
  ASSERT_NE(mt, nullptr);
  auto* tt = static_cast<TTblData*>(rig.TargetModel().GetTable("HR.T"));
  // A physical option only one side states is no difference.
  EXPECT_EQ(mt->Storage, "");
  EXPECT_EQ(tt->TableSpace, "");
  EXPECT_EQ(tt->TblSpace.PctFree, 10);
  // The comparison pairs them under their new keys: nothing to create.
  rig.Engine.CompareDatabases();
  EXPECT_EQ(mt->RefObj(), tt);
  // The header line is all that is left, so neither the schema nor the physical options led to a
  // change.
  EXPECT_THAT(rig.Statements(), ElementsAre("ALTER SESSION SET CURRENT_SCHEMA = HR"));
}

TEST(QuillonTest, HoldersLinkTheirModelsInTheirRoles) {
  TEngineRig rig;
  EXPECT_EQ(rig.MasterModel().CompareRole, TCompareRoleType::crMasterRole);
  EXPECT_EQ(rig.TargetModel().CompareRole, TCompareRoleType::crTargetRole);
  EXPECT_EQ(rig.MasterModel().LinkedObjs(), &rig.TargetModel());
  EXPECT_EQ(rig.TargetModel().LinkedObjs(), &rig.MasterModel());
  TDBStructure other;
  // Swapping a holder touches both models: the old target's link is cut and the master's moves to
  // the new one. If the old target kept its link, it would still point into a comparison it has no
  // part in.
  rig.Engine.SetDBStructureTarget(&other);
  EXPECT_EQ(rig.TargetModel().LinkedObjs(), nullptr);  // the replaced holder lets go
  EXPECT_EQ(rig.MasterModel().LinkedObjs(), other.Metadata());
  // The setting is passed on to the reader, not just kept in the engine.
  rig.Engine.SetShowFullLog(false);
  EXPECT_FALSE(rig.Master.ShowFullLog);
  // The other holder is declared after the rig and destroyed before it, so the engine has to let
  // go of it here.
  rig.Engine.SetDBStructureTarget(nullptr);
}

TEST(QuillonTest, MakesItsOwnStatementListWhenNoneIsSet) {
  TEngineRig rig;
  rig.Engine.SetSQLExec(nullptr);
  // The name is given while the target is read, so the list the engine makes must take its
  // connection data from the model after the reading.
  rig.Target.Fill = [](TObjs& m) { m.ConnectionOptions().DatabaseName = "/data/target.fdb"; };
  rig.Engine.ExtractAndCompareDatabases();
  auto* own = dynamic_cast<TPlainSQLExec*>(rig.Engine.SQLExec());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->DatabaseType(), TDatabaseType::dbInterBase);  // the target's dialect, not an abstract one
  EXPECT_EQ(own->ConnectionOptions().DatabaseName, "/data/target.fdb");
  EXPECT_EQ(rig.TargetModel().SQLExec(), own);
  EXPECT_GT(own->StatementsCount(), 0);
  // It stays for the next run, and goes once another list is set.
  rig.Engine.CompareDatabases();
  EXPECT_EQ(rig.Engine.SQLExec(), own);
  // Setting another list frees the engine's own one. The pointer own is dangling from here on and
  // must not be used below.
  rig.Engine.SetSQLExec(&rig.Exec);
  EXPECT_EQ(rig.Engine.SQLExec(), &rig.Exec);
  EXPECT_EQ(rig.TargetModel().SQLExec(), nullptr);  // the freed list let go of the models
  // A list set from outside belongs to its owner, so the engine has to be told when it goes and
  // then forgets its pointer.
  rig.Engine.Notification(&rig.Exec, TOperation::opRemove);
  EXPECT_EQ(rig.Engine.SQLExec(), nullptr);
}

TEST(QuillonTest, TheOwnStatementListReportsThroughTheEngine) {
  TEngineRig rig;
  rig.Engine.SetSQLExec(nullptr);
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_NE(rig.Engine.SQLExec(), nullptr);
  // The error is raised on the list itself. It arrives in the rig's errors because the engine
  // connects the lists it makes to its own error event.
  rig.Engine.SQLExec()->DoErrorMessage("oops");
  EXPECT_THAT(rig.Errors, ElementsAre("oops"));
}

// ---- Pass order

// Which rows of the pass order run for a dialect and a compare set.
TEST(QuillonTest, EachPassRunsUnderItsOwnCondition) {
  using enum TCmpObjType;
  using enum TDatabaseType;
  const struct {
    const char* Name;
    TDatabaseType Db;
    TCmpObjSetType Set;
    // The numbers of the passes expected to apply, in ascending order. An empty set already gives
    // 1 to 4, 44 and 45, and these are part of each case; what goes beyond them comes from the
    // dialect or the set. Together the cases reach each of the 47 rows.
    std::vector<int> Rows;
  } cases[] = {
      {"nothing compared", dbInterBase, {}, {1, 2, 3, 4, 44, 45}},
      {"PostgreSQL", dbPostgreSQL, {}, {1, 2, 3, 4, 5, 6, 43, 44, 45}},
      // Row 32's default constraints follow the constraint kinds, not the procedures.
      {"MS SQL unique keys", dbMSSQL, {coUnique}, {1, 2, 3, 4, 7, 8, 31, 32, 38, 44, 45}},
      {"Oracle roles and role grants", dbOracle, {coRole, coRoleGrant}, {1, 2, 3, 4, 39, 42, 44, 45, 46, 47}},
      {"procedures", dbInterBase, {coProcedure}, {1, 2, 3, 4, 12, 23, 32, 37, 44, 45}},
      {"tables", dbInterBase, {coTable}, {1, 2, 3, 4, 20, 21, 22, 40, 41, 44, 45}},
      {"domains, functions, exceptions",
       dbInterBase,
       {coDomain, coFunction, coException},
       {1, 2, 3, 4, 9, 10, 16, 17, 18, 19, 24, 30, 44, 45}},
      {"views, triggers, indexes, generators",
       dbInterBase,
       {coView, coTrigger, coIndex, coGenerator},
       {1, 2, 3, 4, 11, 13, 14, 15, 25, 26, 28, 29, 33, 34, 35, 36, 44, 45}},
      {"rules and user grants", dbInterBase, {coRule, coUserGrant}, {1, 2, 3, 4, 27, 44, 45, 46}},
  };
  // One engine serves all cases. This works because each case sets both the dialect and the set,
  // and because the passes are just asked whether they apply and are not run.
  TQuillon engine;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    engine.SetDatabaseType(c.Db);
    engine.SetCompareObjects(c.Set);
    std::vector<int> rows;
    for (const TComparePass& p : ComparePasses())
      if (p.Applies(engine)) rows.push_back(p.No);
    EXPECT_EQ(rows, c.Rows);
  }
  int n = 0;
  // The numbers must count up from 1 without a gap, in the order of the list. The cases above name
  // passes by number, so one inserted in the middle shifts the later ones and their expected rows.
  for (const TComparePass& p : ComparePasses()) EXPECT_EQ(p.No, ++n);
  EXPECT_EQ(n, 47);
}

// ---- Script header

struct HeaderCase {
  const char* Name;
  TDatabaseType Db;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get all they
  // need through the rig. It is called before the reading, since most of the values are set in
  // Fill callbacks.
  void (*SetUp)(TEngineRig&);
  Strings Expected;  // every statement as "type|text"
};

// The whole script is compared, so a case also shows what is left out: dialect 1 gives no dialect
// statement, and PostgreSQL has no header at all.
TEST(QuillonTest, WritesTheScriptHeaderOfEachDialect) {
  const HeaderCase cases[] = {
      {"InterBase",
       TDatabaseType::dbInterBase,
       [](TEngineRig& rig) {
         // With this option on, the SET AUTODDL ON line that other InterBase scripts start with is
         // not in the expected header.
         rig.Engine.IBServerOptions().IBCompareOptions().GenerateCOMMIT = true;
         rig.Target.Fill = [](TObjs& m) {
           m.IBServerOptions().SetDBCharSet("WIN1252");
           m.ConnectionOptions().DatabaseName = "/db/t.fdb";
           m.ConnectionOptions().Password = "pw";
         };
       },
       {"stSetNames|SET NAMES WIN1252", "stSqlDialect|SET SQL DIALECT 3",
        "stConnect|CONNECT '/db/t.fdb' USER 'SYSDBA'"}},  // never the password
      {"InterBase dialect 1",
       TDatabaseType::dbInterBase,
       [](TEngineRig& rig) { rig.Target.Fill = [](TObjs& m) { m.IBServerOptions().SQLDialect = 1; }; },
       {"stSet|SET AUTODDL ON"}},
      {"MySQL",
       TDatabaseType::dbMySQL,
       [](TEngineRig& rig) {
         rig.Target.Fill = [](TObjs& m) {
           m.MySQLServerOptions().CharSet = "utf8";
           m.MySQLServerOptions().Names = "latin1";
           m.ConnectionOptions().DatabaseName = "shop";
         };
       },
       {"stCharSet|SET CHARACTER SET utf8", "stSetNames|SET NAMES latin1", "stConnect|USE shop"}},
      {"Oracle",
       TDatabaseType::dbOracle,
       [](TEngineRig& rig) {
         // The connection appears as a comment with the password replaced by asterisks. It is made
         // from the user and the database; the host name is not in the expected text.
         rig.Target.Fill = [](TObjs& m) {
           m.ConnectionOptions().UserName = "SCOTT";
           m.ConnectionOptions().Password = "tiger";
           m.ConnectionOptions().DatabaseName = "HR";
           m.ConnectionOptions().HostName = "orahost";
         };
       },
       {"stComment|-- CONNECT SCOTT/*****@HR;", "stSet|ALTER SESSION SET CURRENT_SCHEMA = HR"}},
      {"MS SQL",
       TDatabaseType::dbMSSQL,
       [](TEngineRig& rig) {
         rig.Master.Fill = [](TObjs& m) {
           // On for the master and left at its default for the target. The difference becomes an
           // ALTER DATABASE that names the target's database, as that is the one to be changed.
           m.MSSQLServerOptions().MSSQLDatabaseOptions().RecursiveTriggersEnabled = true;
         };
         rig.Target.Fill = [](TObjs& m) {
           m.MSSQLServerOptions().DBCharSet = "iso_1";
           m.MSSQLServerOptions().Collation = "Latin1_General_CI_AS";
           m.ConnectionOptions().DatabaseName = "shop";
         };
       },
       {"stComment|-- Default character set: iso_1", "stComment|-- Default collation: Latin1_General_CI_AS",
        "stConnect|USE shop", "stStatement|ALTER DATABASE shop SET RECURSIVE_TRIGGERS ON"}},
      {"Sybase ASE",
       TDatabaseType::dbSybaseASE,
       [](TEngineRig& rig) {
         rig.Master.Fill = [](TObjs& m) {
           // The master has single user and the target has read only. To bring the target in line,
           // the script turns read only off and single user on, and ends with a checkpoint.
           m.ASEServerOptions().ASEDatabaseOptions().ASEDBOptions.Include(TASEDBOption::asedboSingleUser);
         };
         rig.Target.Fill = [](TObjs& m) {
           TASEDatabaseOptions& o = m.ASEServerOptions().ASEDatabaseOptions();
           o.ServerVersion = "Adaptive Server Enterprise/12.5";
           o.DbOwner = "sa";
           o.ASEDBOptions.Include(TASEDBOption::asedboReadOnly);
           m.ConnectionOptions().DatabaseName = "shop";
         };
       },
       {"stComment|-- Adaptive Server Enterprise/12.5", "stComment|-- Database: shop",
        "stComment|-- Owner   : sa", "stComment|", "stConnect|use shop",
        "stStatement|exec master.dbo.sp_dboption shop, 'read only', False",
        "stStatement|exec master.dbo.sp_dboption shop, 'single user', True", "stStatement|checkpoint"}},
      {"PostgreSQL", TDatabaseType::dbPostgreSQL, [](TEngineRig&) {}, {}},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEngineRig rig(c.Db);
    rig.Master.SetDialect(c.Db);
    rig.Target.SetDialect(c.Db);
    c.SetUp(rig);
    rig.Engine.ExtractAndCompareDatabases();
    EXPECT_TRUE(rig.Errors.empty());
    // Types are compared along with texts, so a line that reads correctly but is filed as another
    // kind of statement also fails.
    EXPECT_EQ(rig.Dump(), c.Expected);
  }
}

TEST(QuillonTest, TheHeaderShowsTheDatabaseInformation) {
  TEngineRig rig;
  rig.Target.Fill = [](TObjs& m) {
    m.IBServerOptions().IBDatabaseOptions().ServerVersion = "LI-V3.0.11.33637 Firebird 3.0";
    m.IBServerOptions().IBDatabaseOptions().ODSMajorVersion = 12;
  };
  rig.Engine.ExtractAndCompareDatabases();
  // Has to stop the test when the script is empty, because the first statement is fetched on the
  // next line.
  ASSERT_GT(rig.Exec.StatementsCount(), 0);
  const TStatement* first = rig.Exec.GetStatement(0);
  EXPECT_EQ(first->Typ, TStatType::stComment);
  // The comment's lines are joined before the search, so the test does not depend on which line
  // the server version is written to.
  std::string text;
  for (const std::string& line : first->Text) text += line + "\n";
  EXPECT_NE(text.find("Firebird 3.0"), std::string::npos) << text;
}

// ---- Default character set

struct CharSetCase {
  const char* Name;
  TIBSQLServerVersionType Version;
  const char* MasterCharSet;
  // Firebird 1.5 and 2.5 are changed through the system table and need a reconnect, Firebird 3
  // through ALTER DATABASE and a commit. In the last case the quote is doubled inside the literal,
  // 'X''Y', while SET NAMES takes the name without quotes and leaves it as it is.
  Strings Expected;  // the statements after the header
};

TEST(QuillonTest, AltersTheDefaultCharacterSetAsTheServerAllows) {
  const CharSetCase cases[] = {
      {"Firebird 2.5",
       TIBSQLServerVersionType::st_Firebird_25,
       "UTF8",
       {"UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = 'UTF8'", "SET NAMES UTF8", "RECONNECT"}},
      {"Firebird 2.5, no character set",
       TIBSQLServerVersionType::st_Firebird_25,
       "",
       {"UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = Null", "SET NAMES NONE", "RECONNECT"}},
      {"Firebird 3",
       TIBSQLServerVersionType::st_Firebird_30,
       "UTF8",
       {"ALTER DATABASE SET DEFAULT CHARACTER SET UTF8", "SET NAMES UTF8", "COMMIT WORK;"}},
      {"Firebird 3, no character set",
       TIBSQLServerVersionType::st_Firebird_30,
       "",
       {"ALTER DATABASE SET DEFAULT CHARACTER SET NONE", "SET NAMES NONE", "COMMIT WORK;"}},
      {"a name that would end the literal",
       TIBSQLServerVersionType::st_FireBird_15,
       "X'Y",
       {"UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = 'X''Y'", "SET NAMES X'Y", "RECONNECT"}},
  };
  for (const CharSetCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEngineRig rig;
    rig.Engine.IBServerOptions().IBCompareOptions().DbCharsetCompare = true;
    rig.Engine.IBServerOptions().SQLServerVersion = c.Version;
    const std::string charset = c.MasterCharSet;
    rig.Master.Fill = [charset](TObjs& m) { m.IBServerOptions().SetDBCharSet(charset); };
    rig.Target.Fill = [](TObjs& m) { m.IBServerOptions().SetDBCharSet("NONE"); };
    // Without a character set in the master, a target of NONE would count as equal and nothing
    // would be written. The target therefore starts from WIN1252, which gives the script a change
    // to make.
    if (charset.empty()) rig.Target.Fill = [](TObjs& m) { m.IBServerOptions().SetDBCharSet("WIN1252"); };
    rig.Engine.ExtractAndCompareDatabases();
    // The loop below drops the header up to the first expected statement. A script without that
    // statement ends up empty and fails the comparison, so the loop cannot hide a lost change.
    Strings got = rig.Statements();
    // After "SET NAMES" of the target (when it has one), the dialect and AUTODDL.
    while (!got.empty() && got.front() != c.Expected.front()) got.erase(got.begin());
    EXPECT_EQ(got, c.Expected);
    // The last statement is the reconnect or the commit, so the SET NAMES of the change is the one
    // before it. Its type sets it apart from the SET NAMES in the header, which is an stSetNames.
    const TStatement* names = rig.Exec.GetStatement(rig.Exec.StatementsCount() - 2);
    EXPECT_EQ(names->Typ, TStatType::stCharSet);
  }
}

TEST(QuillonTest, EqualCharacterSetsOrTheSwitchOffWriteNoChange) {
  for (bool compare : {true, false}) {
    TEngineRig rig;
    rig.Engine.IBServerOptions().IBCompareOptions().DbCharsetCompare = compare;
    // With the comparison on, the names differ in letter case alone and count as equal. With it
    // off, they are really different and are still left alone. Both passes must give the same
    // plain header.
    rig.Master.Fill = [compare](TObjs& m) { m.IBServerOptions().SetDBCharSet(compare ? "utf8" : "WIN1251"); };
    rig.Target.Fill = [](TObjs& m) { m.IBServerOptions().SetDBCharSet("UTF8"); };
    rig.Engine.ExtractAndCompareDatabases();
    EXPECT_THAT(rig.Statements(), ElementsAre("SET NAMES UTF8", "SET SQL DIALECT 3", "SET AUTODDL ON"));
  }
  // A script that sets no character set makes a database whose catalogue says
  // NONE: the two are the same database.
  TEngineRig rig;
  rig.Engine.IBServerOptions().IBCompareOptions().DbCharsetCompare = true;
  // The master states no character set here. Beyond the equality, the expected header shows that a
  // target of NONE gets no SET NAMES line either.
  rig.Target.Fill = [](TObjs& m) { m.IBServerOptions().SetDBCharSet("NONE"); };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(), ElementsAre("SET SQL DIALECT 3", "SET AUTODDL ON"));
}

// Names and texts in any script reach the update script as they are, in
// every dialect's writer: nothing on the way narrows them to one code page.
TEST(QuillonTest, NamesAndTextsInAnyScriptReachTheUpdateScriptUnchanged) {
  // Written as byte escapes, the strings hold the same UTF-8 whatever encoding the compiler
  // assumes for the source. The last one contains a character of four bytes, which an encoding
  // limited to three bytes could not carry.
  const std::string table = "\xE3\x83\x86\xE3\x83\xBC\xE3\x83\x96\xE3\x83\xAB";  // テーブル
  const std::string column = "\xD0\x98\xD0\xBC\xD1\x8F";                                    // Имя
  const std::string text = "\xD0\xBF\xD1\x80\xD0\xB8 \xF0\x9F\x98\x80";                    // при 😀
  using enum TDatabaseType;
  for (TDatabaseType db : {dbInterBase, dbPostgreSQL, dbMySQL, dbMSSQL, dbOracle, dbDB2, dbSybaseASA, dbSybaseASE}) {
    SCOPED_TRACE(std::string(ToString(db)));
    TEngineRig rig(db);
    // Just the master is filled, so the table is new to the target and its name, column and
    // default all have to be written out.
    rig.Master.Fill = [&](TObjs& m) {
      TTblData& t = AddTable(m, table, {"ID"});
      TFldData& c = AddColumn(t, column, TDBFieldType::iftVarchar);
      c.CharLength = c.FieldLength = 20;
      // The quotes are part of the default value, which is kept as SQL text. The search below
      // looks for the text with these quotes around it.
      c.SetDefValue("'" + text + "'");
      t.Description = text;
    };
    rig.Engine.ExtractAndCompareDatabases();
    // The message is built only when the check fails, so front() is called on a list that has at
    // least one error.
    ASSERT_TRUE(rig.Errors.empty()) << rig.Errors.front();
    std::string script;
    for (const std::string& statement : rig.Statements()) script += statement + "\n";
    EXPECT_NE(script.find(table), std::string::npos) << script;
    EXPECT_NE(script.find(column), std::string::npos) << script;
    EXPECT_NE(script.find("'" + text + "'"), std::string::npos) << script;
    // Conversion to a narrow code page commonly puts a question mark in place of what it cannot
    // express. None of the input strings contains one, so finding one would point to such a loss.
    EXPECT_EQ(script.find('?'), std::string::npos) << script;
  }
}

}  // namespace
}  // namespace qln::test

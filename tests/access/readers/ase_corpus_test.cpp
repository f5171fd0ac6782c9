// The Sybase ASE scripts of the shared corpus (Spring Batch, Spring Session
// and Quartz) read by the ASE parser: each script reads without an error and
// gives the tables, keys, indexes and types it writes; each side compared
// with itself writes nothing; the executor splits the Quartz script into its
// batches and takes its database from USE. Each pair converges at model
// level: the update script, read after the target as the rest of the same
// script, leaves nothing to write against the master.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/exec/dialect_sql_exec.h"
#include "access/live_env.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/model_compare.h"
#include "access/readers/script_folder.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "parsers/ase/ase_parser.h"
#include "rtl/text.h"

namespace qln {
namespace {

using ::testing::IsEmpty;
using Lines = std::vector<std::string>;
using enum TConstraintType;
constexpr TDatabaseType kASE = TDatabaseType::dbSybaseASE;

// The result ends in a slash, so callers append a group folder or a "group/pair" name directly.
std::string ASECorpus() {
  return testing_live::CorpusDir() + "/";
}

// This has to be a macro: FAIL and GTEST_SKIP return from the function they stand in, so it works
// only when expanded in the test body itself, ahead of the first read. The ase-quartz folder alone
// is probed and stands for the whole corpus. Its absence fails the test where live runs are
// required and skips it elsewhere.
#define QLN_REQUIRE_ASE_CORPUS()                                                              \
  if (!std::filesystem::exists(ASECorpus() + "ase-quartz")) {                                 \
    if (::qln::testing_live::RequireLive()) FAIL() << ASECorpus() << "ase-quartz is missing"; \
    GTEST_SKIP() << ASECorpus() << "ase-quartz is missing: set QLN_CORPUS_DIR";               \
  }

using test::FileText;

// One script read as a reader reads it: the whole file, then the links.
struct TASEScriptRead {
  // The order matters: the model gets its dialect before anything is parsed into it, and links are
  // resolved only after the whole file is in. The empty message handler keeps errors out of the
  // way here; Errors() picks them up from the parser's message list afterwards.
  explicit TASEScriptRead(const std::string& aPath) {
    model.SetDatabaseType(kASE);
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    parser.SetScriptFileName(aPath);
    parser.StartRun();
    read = parser.ParseFile(aPath, &model);
    parser.Link_Depend();
  }
  // With aClusteredOnly left false the Clustered flag is ignored; with true, a constraint must
  // match both the type and the flag to be counted.
  int Constraints(TConstraintType aType, bool aClusteredOnly = false) const {
    int n = 0;
    for (TDbObj* obj : model.Ctr) {
      const auto* c = static_cast<const TCtrData*>(obj);
      n += c->ctType() == aType && (!aClusteredOnly || c->Clustered) ? 1 : 0;
    }
    return n;
  }
  // Null when the name is not found or the object is of another class, so tests assert on the
  // pointer before using it.
  const TCtrData* Constraint(const std::string& aName) const {
    return dynamic_cast<const TCtrData*>(model.GetConstraint(aName));
  }
  const TFldData* Column(const std::string& aTable, const std::string& aColumn) const {
    auto* t = dynamic_cast<TTblData*>(model.GetTable(aTable));
    return t != nullptr ? t->FindFld(aColumn) : nullptr;
  }
  // Matches the name alone, whichever table the index belongs to, and returns the first hit or
  // null.
  const TIdxData* Index(const std::string& aName) const {
    for (TDbObj* obj : model.Idx)
      if (obj->ObjName() == aName) return static_cast<const TIdxData*>(obj);
    return nullptr;
  }
  // Every error, as "line: text".
  Lines Errors() const {
    Lines out;
    // Messages of other types are dropped, so a script that only draws warnings still counts as
    // read without error.
    for (const TMsgData& m : parser.MsgManager().Messages())
      if (m.MsgType == TMsgType::mt_Err) out.push_back(std::to_string(m.PosY) + ": " + m.Msg);
    return out;
  }

  // Declared before the parser so that it is destroyed after it: the parser is handed a pointer to
  // this model.
  TObjs model;
  TASEParser parser{nullptr};
  bool read = false;
};

// The pairs, as "group/pair" below the corpus folder.
Lines ASEPairDirs() {
  // Runs while the tests are being registered, before any test body could skip, so a missing group
  // folder is passed over and a missing corpus gives an empty list.
  Lines out;
  for (const char* group : {"ase-spring-batch", "ase-spring-session", "ase-quartz"}) {
    const std::filesystem::path dir = std::filesystem::path(ASECorpus()) / group;
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& pair : std::filesystem::directory_iterator(dir))
      if (std::filesystem::exists(pair.path() / "master.sql"))
        out.push_back(std::string(group) + "/" + pair.path().filename().string());
  }
  // Directory iteration has no specified order; sorting keeps the order of the tests the same on
  // every machine.
  std::sort(out.begin(), out.end());
  return out;
}

// The files are read in the order given, which lets a caller put an update script after the script
// it changes.
std::unique_ptr<TASEScriptExtract> ASEScriptReader(const Lines& aFiles) {
  RegisterStandardBridges();
  auto reader = std::make_unique<TASEScriptExtract>();
  reader->SetScriptFileNames(aFiles);
  return reader;
}

class ASECorpusPair : public ::testing::TestWithParam<std::string> {};

TEST_P(ASECorpusPair, EachSideReadsWithoutErrorAndComparesEqualToItself) {
  const std::string dir = ASECorpus() + GetParam();
  for (const std::string side : {"master.sql", "target.sql"}) {
    SCOPED_TRACE(side);
    const std::string path = dir + "/" + side;
    // The direct parse comes first because it reports errors with their line numbers, before the
    // comparison runs on the same file.
    TASEScriptRead r(path);
    ASSERT_TRUE(r.read);
    EXPECT_THAT(r.Errors(), IsEmpty());
    // Two separate readers, so the file is read twice and the comparison covers two independently
    // built models.
    auto a = ASEScriptReader({path}), b = ASEScriptReader({path});
    const test::TCompareOutcome self = test::CompareReaders(*a, *b, kASE);
    EXPECT_THAT(self.Errors, IsEmpty());
    EXPECT_THAT(self.Changes, IsEmpty());
  }
}

TEST_P(ASECorpusPair, TheUpdateScriptReadAfterTheTargetGivesTheMaster) {
  const std::string dir = ASECorpus() + GetParam();
  const std::string master = dir + "/master.sql", target = dir + "/target.sql";
  auto master_reader = ASEScriptReader({master}), target_reader = ASEScriptReader({target});
  const test::TCompareOutcome update_outcome = test::CompareReaders(*master_reader, *target_reader, kASE);
  ASSERT_THAT(update_outcome.Errors, IsEmpty());
  // The statements that turn the target into the master.
  const Lines& script = update_outcome.Changes;
  test::TScriptFolder folder;
  // Each statement becomes its own batch, the last one included: changes A and B give A, GO, B,
  // GO, each on its own line.
  const std::string update = folder.Write("update.sql", JoinLines(script, "\r\nGO\r\n") + "\r\nGO\r\n");
  // New readers are built for the second round, and the update script follows the target so that
  // its statements act on the target's objects.
  auto wanted = ASEScriptReader({master}), updated = ASEScriptReader({target, update});
  const test::TCompareOutcome outcome = test::CompareReaders(*wanted, *updated, kASE);
  EXPECT_THAT(outcome.Errors, IsEmpty()) << "update script:\n" << JoinLines(script, "\n");
  EXPECT_THAT(outcome.Changes, IsEmpty()) << "update script:\n" << JoinLines(script, "\n");
}

INSTANTIATE_TEST_SUITE_P(Corpus, ASECorpusPair, ::testing::ValuesIn(ASEPairDirs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "ase-quartz/2.2-to-2.3" becomes "aseXquartzX2X2XtoX2X3". Pairs must
                           // still differ after this replacement, as GoogleTest rejects duplicate
                           // names.
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = 'X';
                           return name;
                         });
// Without the corpus the list of pairs is empty, which GoogleTest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ASECorpusPair);

TEST(ASECorpusScripts, SpringBatch) {
  QLN_REQUIRE_ASE_CORPUS();
  // Both sides of each upgrade must give the same counts; BATCH_JOB_SEQ, checked below, is an
  // ordinary table here and is among the nine.
  for (const std::string pair : {"2.1-to-2.2", "4.3-to-5.0", "5.2-to-6.0"})
    for (const std::string side : {"master.sql", "target.sql"}) {
      SCOPED_TRACE(pair + "/" + side);
      TASEScriptRead r(ASECorpus() + "ase-spring-batch/" + pair + "/" + side);
      EXPECT_EQ(r.model.Tbl.Count(), 9);
      EXPECT_EQ(r.Constraints(ctFKey), 5);
    }
  TASEScriptRead r(ASECorpus() + "ase-spring-batch/4.3-to-5.0/target.sql");
  const TFldData* value = r.Column("BATCH_JOB_EXECUTION_PARAMS", "DOUBLE_VAL");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->FieldType, TDBFieldType::iftFloat);
  EXPECT_EQ(value->Precision, 53);
  const TFldData* id = r.Column("BATCH_JOB_SEQ", "ID");
  ASSERT_NE(id, nullptr);
  EXPECT_TRUE(id->Identity);
  EXPECT_FALSE(id->Nullable);
}

TEST(ASECorpusScripts, SpringSession) {
  QLN_REQUIRE_ASE_CORPUS();
  TASEScriptRead r(ASECorpus() + "ase-spring-session/1.3-to-2.0/master.sql");
  const TCtrData* pk = r.Constraint("SPRING_SESSION_PK");
  ASSERT_NE(pk, nullptr);
  // Asserted rather than expected, because the next line reads the first field.
  ASSERT_EQ(pk->Flds.Count(), 1);
  EXPECT_EQ(pk->Flds[0].Name, "PRIMARY_ID");
  const TIdxData* ix1 = r.Index("SPRING_SESSION_IX1");
  ASSERT_NE(ix1, nullptr);
  EXPECT_TRUE(ix1->Unique);
  EXPECT_NE(r.Index("SPRING_SESSION_IX2"), nullptr);
  EXPECT_NE(r.Index("SPRING_SESSION_IX3"), nullptr);
  const TCtrData* fk = r.Constraint("SPRING_SESSION_ATTRIBUTES_FK");
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->OnDelete, TUDAction::udaCascade);
}

TEST(ASECorpusScripts, Quartz) {
  QLN_REQUIRE_ASE_CORPUS();
  const std::string path = ASECorpus() + "ase-quartz/2.2-to-2.3/master.sql";
  TASEScriptRead r(path);
  EXPECT_EQ(r.model.Tbl.Count(), 11);
  // Counts clustered keys only, so a primary key whose clustering is lost in reading fails here
  // even though the key itself is present.
  EXPECT_EQ(r.Constraints(ctPKey, true), 11);
  EXPECT_EQ(r.Constraints(ctFKey), 5);
  EXPECT_EQ(r.parser.ConnectionOptions().DatabaseName, "YOUR_DB_NAME_HERE");

  RegisterStandardBridges();
  // The executor splits the raw text on its own, without the parser's model, so the database name
  // is checked on both paths.
  TASESQLExec exec;
  exec.LoadScript(SplitLines(FileText(path)));
  // One statement per "go" batch.
  EXPECT_EQ(exec.StatementsCount(), 55);
  EXPECT_EQ(exec.ConnectionOptions().DatabaseName, "YOUR_DB_NAME_HERE");
}

}  // namespace
}  // namespace qln

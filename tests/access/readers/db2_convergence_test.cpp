// The DB2 corpus at model level, where no DB2 server can take the scripts
// (the pairs themselves run through the program in the corpus run): each
// whole script against an empty one, either way round, converges (the update
// script, read after the target's script as the rest of it, leaves nothing
// to write and gives the master's columns) and writes nothing against
// itself; the project's own upgrade script of each Camunda pair, read after
// the target's script, leaves nothing to write but what the pairs lack.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "access/readers/db2_corpus.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/model_compare.h"
#include "access/readers/script_folder.h"
#include "core/extract/db_structure.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "rtl/text.h"

namespace qln {
namespace {

namespace fs = std::filesystem;

constexpr TDatabaseType kDB2 = TDatabaseType::dbDB2;
using test::DB2Corpus;
using test::ReadText;

class DB2ConvergenceTest : public test::TDB2CorpusTest {
 protected:
  void SetUp() override {
    test::TDB2CorpusTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    empty_ = dir_.Write("empty.sql", "");
  }

  // The statements that turn the target's model into the master's.
  static std::vector<std::string> UpdateOf(const std::string& master, const std::string& target,
                                           std::vector<std::string>& errors) {
    TDB2ScriptExtract m, t;
    m.SetScriptFileName(master);
    t.SetScriptFileName(target);
    test::TCompareOutcome outcome = test::CompareReaders(m, t, kDB2);
    errors.insert(errors.end(), outcome.Errors.begin(), outcome.Errors.end());
    return outcome.Changes;
  }

  // The master's columns that the other script's tables lack or hold otherwise.
  static std::vector<std::string> ColumnDifferences(const std::string& master, const std::string& other) {
    TDBStructure m_holder, o_holder;
    TDB2ScriptExtract m, o;
    m.SetDBStructure(&m_holder);
    o.SetDBStructure(&o_holder);
    m.SetScriptFileName(master);
    o.SetScriptFileName(other);
    std::vector<std::string> out;
    if (!m.ExtractDatabase() || !o.ExtractDatabase()) return {"a script does not read"};
    for (TDbObj* obj : m_holder.Metadata()->Tbl) {
      auto* mt = static_cast<TTblData*>(obj);
      auto* ot = dynamic_cast<TTblData*>(o_holder.Metadata()->GetTable(mt->ObjKeyDef()));
      if (ot == nullptr) continue;  // a missing table is the update script's business
      for (const auto& f : mt->Flds) {
        const TFldData* of = ot->FindFld(f->ObjName());
        if (of == nullptr || of->Def() != f->Def())
          out.push_back(mt->ObjName() + ": " + f->Def() + " / " + (of != nullptr ? of->Def() : "missing"));
      }
    }
    return out;
  }

  // What keeps the update script, read after the target's script, from giving
  // the master's model: empty when nothing does.
  std::string Converge(const std::string& name, const std::string& master, const std::string& target) {
    std::vector<std::string> errors;
    const std::vector<std::string> update = UpdateOf(master, target, errors);
    if (!errors.empty()) return "the compare failed: " + errors.front();
    std::string script = ReadText(target) + "\n";
    for (const std::string& statement : update) script += statement + ";\n";
    const std::string updated = dir_.Write(name + "-updated.sql", script);
    const std::vector<std::string> left = UpdateOf(master, updated, errors);
    if (!errors.empty()) return "the updated target does not read: " + errors.front();
    if (!left.empty()) return "still to write: " + left.front();
    const std::vector<std::string> columns = ColumnDifferences(master, updated);
    if (!columns.empty()) return "a column differs from the master's: " + columns.front();
    return {};
  }

  std::string NothingToDo(const std::string& master, const std::string& target) {
    std::vector<std::string> errors;
    const std::vector<std::string> update = UpdateOf(master, target, errors);
    if (!errors.empty()) return errors.front();
    return update.empty() ? std::string() : update.front();
  }

  // The Camunda pairs, named by their folder below the DB2 corpus.
  static std::vector<std::string> CamundaPairs() {
    std::vector<std::string> pairs;
    for (const auto& entry : fs::directory_iterator(DB2Corpus() / "camunda-pairs"))
      if (entry.is_directory()) pairs.push_back("camunda-pairs/" + entry.path().filename().string());
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }

  test::TScriptFolder dir_;
  std::string empty_;
};

TEST_F(DB2ConvergenceTest, EachScriptConvergesWithAnEmptyOneBothWays) {
  for (const std::string script :
       {"sakila/db2-sakila-schema.sql", "chinook/Chinook_Db2.sql", "camunda-pairs/7.22-to-7.23/master.sql"}) {
    SCOPED_TRACE(script);
    const std::string path = (DB2Corpus() / script).string();
    EXPECT_EQ(Converge("from-empty", path, empty_), "");
    EXPECT_EQ(Converge("to-empty", empty_, path), "");
    EXPECT_EQ(NothingToDo(path, path), "");
  }
}

// Camunda's own upgrade script of each pair, read after the target's script,
// leaves nothing for the comparison to write, but for the indexes of four
// pairs that came with the patch releases of the older version, whose
// scripts the pairs do not hold: those are what is left.
TEST_F(DB2ConvergenceTest, TheCamundaUpgradeScriptsGiveTheMaster) {
  const std::map<std::string, std::vector<std::string>> kLeftByPatchReleases = {
      {"camunda-pairs/7.10-to-7.11", {"CREATE INDEX ACT_IDX_HI_IDENT_LNK_TIMESTAMP "}},
      {"camunda-pairs/7.11-to-7.12", {"CREATE INDEX ACT_IDX_HI_JOB_LOG_JOB_CONF "}},
      {"camunda-pairs/7.12-to-7.13",
       {"DROP INDEX ACT_IDX_HI_ACT_INST_START", "CREATE INDEX ACT_IDX_HI_ACT_INST_START_END "}},
      {"camunda-pairs/7.13-to-7.14",
       {"CREATE INDEX ACT_IDX_HI_INCIDENT_CREATE_TIME ", "CREATE INDEX ACT_IDX_HI_INCIDENT_END_TIME ",
        "CREATE INDEX ACT_IDX_TASK_OWNER "}},
  };
  const std::vector<std::string> pairs = CamundaPairs();
  ASSERT_EQ(pairs.size(), 13u);
  for (const std::string& pair : pairs) {
    SCOPED_TRACE(pair);
    const fs::path folder = DB2Corpus() / pair;
    const std::string upgraded =
        dir_.Write("upgraded.sql", ReadText(folder / "target.sql") + "\n" + ReadText(folder / "expected-diff.sql"));
    std::vector<std::string> errors;
    const std::vector<std::string> left = UpdateOf((folder / "master.sql").string(), upgraded, errors);
    EXPECT_THAT(errors, ::testing::IsEmpty());
    std::vector<::testing::Matcher<std::string>> expected;
    if (const auto known = kLeftByPatchReleases.find(pair); known != kLeftByPatchReleases.end())
      for (const std::string& statement : known->second) expected.push_back(::testing::HasSubstr(statement));
    EXPECT_THAT(left, ::testing::UnorderedElementsAreArray(expected));
  }
}

}  // namespace
}  // namespace qln

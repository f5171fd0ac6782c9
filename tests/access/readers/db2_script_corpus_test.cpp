// The real DB2 scripts of the corpus (Sakila, Chinook, the Camunda engine
// schemas) read by the DB2 script reader: each reads without error and gives
// the objects it holds; the executor loads one statement per statement, each
// trigger whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "access/exec/dialect_sql_exec.h"
#include "access/readers/db2_corpus.h"
#include "access/readers/dialect_script_extracts.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/script/statement.h"
#include "rtl/text.h"

namespace qln {
namespace {

namespace fs = std::filesystem;
using test::DB2Corpus;

// What a script holds, kind by kind.
struct TDB2Counts {
  int Tables = 0, Views = 0, Triggers = 0, Indexes = 0, PrimaryKeys = 0, ForeignKeys = 0, Uniques = 0,
      Checks = 0, IdentityColumns = 0, GeneratedColumns = 0;
  bool operator==(const TDB2Counts&) const = default;
};

void PrintTo(const TDB2Counts& c, std::ostream* os) {
  *os << "tables " << c.Tables << ", views " << c.Views << ", triggers " << c.Triggers << ", indexes "
      << c.Indexes << ", PK " << c.PrimaryKeys << ", FK " << c.ForeignKeys << ", UK " << c.Uniques << ", CK "
      << c.Checks << ", identity " << c.IdentityColumns << ", generated " << c.GeneratedColumns;
}

TDB2Counts DB2CountsOf(const TObjs& model) {
  TDB2Counts c;
  c.Tables = model.Tbl.Count();
  c.Views = model.Viw.Count();
  c.Triggers = model.Trg.Count();
  c.Indexes = model.Idx.Count();
  for (TDbObj* obj : model.Ctr) {
    switch (static_cast<TCtrData*>(obj)->ctType()) {
      case TConstraintType::ctPKey: ++c.PrimaryKeys; break;
      case TConstraintType::ctFKey: ++c.ForeignKeys; break;
      case TConstraintType::ctUnique: ++c.Uniques; break;
      case TConstraintType::ctCheck: ++c.Checks; break;
      default: break;
    }
  }
  for (TDbObj* obj : model.Tbl)
    for (const auto& f : static_cast<TTblData*>(obj)->Flds) {
      if (f->Identity) ++c.IdentityColumns;
      if (!f->GeneratedAs().empty()) ++c.GeneratedColumns;
    }
  return c;
}

class DB2ScriptCorpusTest : public test::TDB2CorpusTest {
 protected:
  void SetUp() override {
    test::TDB2CorpusTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    reader.Name = "DB2Reader";
    reader.OnErrorMessage = [](TObject*, const std::string&) {};
    reader.SetDBStructure(&holder);
  }

  // Reads one script; its warnings are written to the test's output.
  TObjs& Read(const fs::path& script) {
    reader.SetScriptFileNames({script.string()});
    EXPECT_TRUE(reader.ExtractDatabase()) << script << ": " << reader.MsgManager().ErrSummary();
    for (const TMsgData& m : reader.MsgManager().Messages())
      std::cout << "  " << script.filename().string() << ":" << m.PosY << ": " << m.Msg << "\n";
    return *holder.Metadata();
  }

  TDBStructure holder;
  TDB2ScriptExtract reader;
};

TEST_F(DB2ScriptCorpusTest, EachScriptGivesTheObjectsItHolds) {
  struct TCase {
    std::string Script;
    TDB2Counts Expected;
  };
  const std::vector<TCase> cases = {
      {"sakila/db2-sakila-schema.sql", {16, 5, 15, 23, 16, 22, 0, 2, 13, 0}},
      {"chinook/Chinook_Db2.sql", {11, 0, 0, 11, 11, 11, 0, 0, 0, 0}},
      {"camunda-pairs/7.22-to-7.23/master.sql", {43, 0, 0, 222, 43, 37, 2, 13, 0, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Script);
    EXPECT_EQ(DB2CountsOf(Read(DB2Corpus() / c.Script)), c.Expected);
  }
}

// Every side of every pair reads; what it holds of kinds the model lacks is
// listed as a warning, nothing as an error.
TEST_F(DB2ScriptCorpusTest, EveryPairSideReadsWithoutError) {
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::recursive_directory_iterator(DB2Corpus()))
    if (entry.path().extension() == ".sql" && entry.path().filename() != "expected-diff.sql")
      scripts.push_back(entry.path());
  std::sort(scripts.begin(), scripts.end());
  ASSERT_GE(scripts.size(), 30u);
  for (const fs::path& script : scripts) {
    SCOPED_TRACE(script.string());
    Read(script);
    EXPECT_EQ(reader.MsgManager().ErrCount(), 0);
  }
}

TEST_F(DB2ScriptCorpusTest, TheExecutorLoadsSakilaStatementByStatement) {
  const std::string text = test::ReadText(DB2Corpus() / "sakila" / "db2-sakila-schema.sql");
  TDB2SQLExec exec;
  exec.Name = "DB2Exec";
  exec.OnErrorMessage = [](TObject*, const std::string&) {};
  exec.LoadScript(SplitLines(text));
  EXPECT_EQ(exec.MsgManager().ErrCount(), 0);
  ASSERT_EQ(exec.StatementsCount(), 65);
  int triggers = 0;
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    const TStatement* st = exec.GetStatement(i);
    if (st->ObjType != TDbObject::dboTrigger) continue;
    ++triggers;
    // Each trigger whole: its body's statement and the END that closes it.
    const std::string statement = JoinLines(st->Text, "\n");
    EXPECT_THAT(statement, ::testing::HasSubstr("SET new.last_update = current_date;")) << statement;
    EXPECT_TRUE(statement.ends_with("END")) << statement;
  }
  EXPECT_EQ(triggers, 15);
}

}  // namespace
}  // namespace qln

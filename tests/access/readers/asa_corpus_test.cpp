// The SQL Anywhere scripts of the shared corpus (Apache Ranger's) read by
// TASAScriptExtract: each side of the pairs gives as many tables, foreign
// keys, indexes and views as it writes, with the two errors its broken index
// column lists earn; each side compared with itself writes nothing; the
// executor splits a batch of two functions and an index into three
// statements. The pairs' convergence runs in the corpus run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/exec/dialect_sql_exec.h"
#include "access/live_env.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/model_compare.h"
#include "access/readers/script_folder.h"
#include "core/engine/quillon.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "rtl/text.h"

namespace qln {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

std::string ASACorpus() {
  return testing_live::CorpusDir() + "/asa-ranger/";
}

#define QLN_REQUIRE_ASA_CORPUS()                                                    \
  if (!std::filesystem::exists(ASACorpus())) {                                      \
    if (::qln::testing_live::RequireLive()) FAIL() << ASACorpus() << " is missing"; \
    GTEST_SKIP() << ASACorpus() << " is missing: set QLN_CORPUS_DIR";               \
  }

using test::FileText;

// A script reader of the SQL Anywhere dialect over files, its model in its own holder.
class TASAScriptSide {
 public:
  explicit TASAScriptSide(const Lines& aFiles) {
    RegisterStandardBridges();
    reader.SetDBStructure(&holder);
    reader.SetScriptFileNames(aFiles);
  }
  bool Read() { return reader.ExtractDatabase(); }
  TObjs& Model() { return *holder.Metadata(); }
  Lines Messages(TMsgType aType) {
    Lines out;
    for (const TMsgData& m : reader.MsgManager().Messages())
      if (m.MsgType == aType) out.push_back(m.Msg);
    return out;
  }

  TDBStructure holder;
  TASAScriptExtract reader;
};

// The errors a side of the Ranger pairs earns: one per index column list
// written ((a, b) ASC), which the server does not read either, and, in the
// scripts of releases 2.5.0 and 2.7.0, one for the merge conflict marker
// line ("<<<<<<< HEAD") the released file holds.
bool KnownError(const std::string& aMessage) {
  return aMessage.find("Must be: <IDENT>") != std::string::npos ||
         aMessage.find("Missing/Unknown: DDL-statement \"<\"") != std::string::npos;
}

// How many known errors a side has.
int KnownErrors(const std::string& aText) {
  return 2 + (aText.find("\n<<<<<<< HEAD") != std::string::npos ? 1 : 0);
}

// A side without the lines the server refuses (the index column lists
// written ((a, b) ASC) and the merge conflict marker): the schema the
// server builds from the script.
std::string WithoutRefusedLines(const std::string& aText) {
  Lines kept;
  for (const std::string& line : SplitLines(aText))
    if (line.find("((") == std::string::npos && !line.starts_with("<<<<<<<")) kept.push_back(line);
  return JoinLines(kept, "\n") + "\n";
}

TEST(ASACorpusScripts, KmsCoreReadsWithoutAMessage) {
  QLN_REQUIRE_ASA_CORPUS();
  TASAScriptSide side({ASACorpus() + "scripts/kms_core_db_sqlanywhere.sql"});
  EXPECT_TRUE(side.Read());
  EXPECT_THAT(side.reader.MsgManager().Messages(), IsEmpty());
  auto* t = dynamic_cast<TTblData*>(side.Model().GetTable("ranger_masterkey"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Flds.size(), 8u);
  TFldData* id = t->FindFld("id");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->FieldType, TDBFieldType::iftBigInt);
  EXPECT_EQ(id->DefValue(), "autoincrement");
  auto* pk = dynamic_cast<TCtrData*>(side.Model().GetConstraint("ranger_masterkey_PK_id"));
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->ctType(), TConstraintType::ctPKey);
  EXPECT_TRUE(pk->Clustered);
  for (const char* name : {"ranger_masterkey_cipher", "ranger_masterkey_bitlength"}) {
    auto* uq = dynamic_cast<TCtrData*>(side.Model().GetConstraint(name));
    ASSERT_NE(uq, nullptr) << name;
    EXPECT_EQ(uq->ctType(), TConstraintType::ctUnique) << name;
  }
}

// Lines of a script whose upper-cased text holds all the fragments.
int LinesWith(const std::string& aText, std::initializer_list<std::string_view> aFragments) {
  int n = 0;
  for (const std::string& line : SplitLines(aText)) {
    const std::string upper = AsciiUpper(line);
    bool all = true;
    for (std::string_view f : aFragments) all = all && upper.find(f) != std::string::npos;
    n += all ? 1 : 0;
  }
  return n;
}

TEST(ASACorpusScripts, EverySideReadsWhatItWrites) {
  QLN_REQUIRE_ASA_CORPUS();
  for (const char* pair : {"2.3-to-2.4", "2.4-to-2.5", "2.7-to-2.8"}) {
    for (const char* side_name : {"master.sql", "target.sql"}) {
      const std::string file = ASACorpus() + pair + "/" + side_name;
      SCOPED_TRACE(file);
      const std::string text = FileText(file);
      TASAScriptSide side({file});
      side.Read();
      const Lines errors = side.Messages(TMsgType::mt_Err);
      ASSERT_EQ(static_cast<int>(errors.size()), KnownErrors(text)) << JoinLines(errors, "\n");
      for (const std::string& e : errors) EXPECT_TRUE(KnownError(e)) << e;
      const TObjs& m = side.Model();
      EXPECT_EQ(m.Tbl.Count(), LinesWith(text, {"CREATE TABLE"}));
      EXPECT_EQ(m.Viw.Count(), LinesWith(text, {"CREATE VIEW"}));
      // The two indexes whose column lists are broken are not filed.
      EXPECT_EQ(m.Idx.Count(), LinesWith(text, {"CREATE ", " INDEX "}) - 2);
      int foreign_keys = 0;
      for (TDbObj* obj : m.Ctr)
        foreign_keys += static_cast<TCtrData*>(obj)->ctType() == TConstraintType::ctFKey ? 1 : 0;
      // Two foreign keys of x_rms_notification are written into the table
      // before it too, under the same names: a name is one key.
      const int copies = LinesWith(text, {"CONSTRAINT X_RMS_NOTIFICATION_FK_HL_SERVICE_ID FOREIGN KEY"});
      const int twice = copies > 1 ? 2 * (copies - 1) : 0;
      EXPECT_EQ(foreign_keys, LinesWith(text, {"FOREIGN KEY"}) + LinesWith(text, {" REFERENCES "}) -
                                  LinesWith(text, {"FOREIGN KEY", " REFERENCES "}) - twice);
      for (const char* function : {"getXportalUIdByLoginId", "getModulesIdByName"}) {
        auto* f = dynamic_cast<TPrcData*>(m.GetProcedure(function));
        ASSERT_NE(f, nullptr) << function;
        EXPECT_TRUE(f->Func);
      }
    }
  }
}

// Each side compared with itself writes nothing: as it stands the errors
// stop the comparison; without the refused lines it runs and finds nothing.
TEST(ASACorpusScripts, EachSideComparedWithItselfWritesNothing) {
  QLN_REQUIRE_ASA_CORPUS();
  for (const char* pair : {"2.3-to-2.4", "2.4-to-2.5", "2.7-to-2.8"}) {
    for (const char* side_name : {"master.sql", "target.sql"}) {
      const std::string file = ASACorpus() + pair + "/" + side_name;
      SCOPED_TRACE(file);
      TASAScriptSide a({file}), b({file});
      const test::TCompareOutcome as_written =
          test::CompareReaders(a.reader, b.reader, TDatabaseType::dbSybaseASA);
      EXPECT_FALSE(as_written.Errors.empty());
      for (const std::string& e : as_written.Errors) EXPECT_TRUE(KnownError(e)) << e;
      EXPECT_THAT(as_written.Changes, IsEmpty());

      test::TScriptFolder dir;
      const std::string built = dir.Write(side_name, WithoutRefusedLines(FileText(file)));
      TASAScriptSide c({built}), d({built});
      const test::TCompareOutcome outcome = test::CompareReaders(c.reader, d.reader, TDatabaseType::dbSybaseASA);
      EXPECT_THAT(outcome.Errors, IsEmpty());
      EXPECT_THAT(outcome.Changes, IsEmpty());
    }
  }
}

TEST(ASACorpusScripts, LoadScriptGivesOneStatementPerStatement) {
  QLN_REQUIRE_ASA_CORPUS();
  RegisterStandardBridges();
  const std::string file = ASACorpus() + "2.7-to-2.8/master.sql";
  const std::string text = FileText(file);
  TASASQLExec exec;
  exec.LoadScript(SplitLines(text));
  // One statement per GO batch and the closing exit; the batch of the two
  // functions and an index holds three, the three batches that make the
  // x_rms_ tables hold each table with its indexes (one, four and two), and
  // the batch of x_service_resource the table and a unique index written
  // after its ")" without a ";".
  int batches = 0;
  for (const std::string& line : SplitLines(text)) batches += SameTextAscii(Trim(line), "GO") ? 1 : 0;
  EXPECT_EQ(exec.StatementsCount(), batches + 1 + 2 + 1 + 4 + 2 + 1);
  int functions = 0;
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    const std::string statement = JoinLines(exec.GetStatement(i)->Text, "\n");
    if (statement.find("CREATE OR REPLACE FUNCTION") != std::string::npos) {
      ++functions;
      EXPECT_EQ(statement.find("CREATE OR REPLACE FUNCTION"), statement.rfind("CREATE OR REPLACE FUNCTION"));
    }
  }
  EXPECT_EQ(functions, 2);
}

// ---- Convergence at model level

// Each pair without the refused lines: the target followed by the update
// script reads as the master. (The corpus run takes the pairs as they are,
// and lists them with the errors those lines earn.)
TEST(ASACorpusPairs, TheUpdateScriptReadAfterTheTargetGivesTheMaster) {
  QLN_REQUIRE_ASA_CORPUS();
  for (const char* pair : {"2.3-to-2.4", "2.4-to-2.5", "2.7-to-2.8"}) {
    SCOPED_TRACE(pair);
    test::TScriptFolder dir;
    const std::string master = dir.Write("master.sql", WithoutRefusedLines(FileText(ASACorpus() + pair + "/master.sql")));
    const std::string target = dir.Write("target.sql", WithoutRefusedLines(FileText(ASACorpus() + pair + "/target.sql")));
    TASAScriptSide m({master}), t({target});
    Lines errors;
    const Lines script =
        test::SavedUpdateScript<TASASQLExec>(TDatabaseType::dbSybaseASA, m.reader, t.reader, errors);
    ASSERT_THAT(errors, IsEmpty());
    EXPECT_FALSE(script.empty());
    const std::string update = dir.Write("update.sql", JoinLines(script, "\n") + "\n");
    TASAScriptSide updated({target, update}), wanted({master});
    const test::TCompareOutcome outcome =
        test::CompareReaders(wanted.reader, updated.reader, TDatabaseType::dbSybaseASA);
    EXPECT_THAT(outcome.Errors, IsEmpty());
    EXPECT_THAT(outcome.Changes, IsEmpty()) << "update script:\n" << JoinLines(script, "\n");
  }
}

// The executor splits a script as the parser reads it: a statement it does
// not know is one statement, up to its ";" or GO line.
TEST(ASAExecutor, AnUnknownStatementLoadsAsOneStatement) {
  RegisterStandardBridges();
  TASASQLExec exec;
  exec.OnErrorMessage = [](TObject*, const std::string&) {};
  exec.LoadScript({"CREATE TABLE t (a INT)", "go", "frobnicate every table now", "go", "DROP TABLE t", "go"});
  ASSERT_EQ(exec.StatementsCount(), 3);
  EXPECT_EQ(JoinLines(exec.GetStatement(1)->Text, "\n"), "frobnicate every table now");
  EXPECT_EQ(exec.MsgManager().ErrCount(), 1);
}

}  // namespace
}  // namespace qln

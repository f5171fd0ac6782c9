// The benchmarks' generated schema pairs in the T-SQL dialects (MS SQL and
// Sybase ASE), at a size that holds every kind of difference the generator
// makes: each side reads without an error or a warning, the pair's update
// script touches every object that differs, and that script, read after the
// target as the rest of the same script, gives the master's model.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/model_compare.h"
#include "access/readers/script_folder.h"
#include "rtl/text.h"
#include "schema_generator.h"

namespace qln {
namespace {

using bench::TSchemaSide;
using bench::TScriptDialect;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

// Tables 7, 27, ..., 127 carry the seven table changes in turn; view 0 and
// routine 100 differ as well.
constexpr int kTables = 128;

struct TGeneratedDialect {
  const char* Name;
  TScriptDialect Generated;
  TDatabaseType Dialect;
  std::function<std::unique_ptr<TCustomScriptExtract>()> NewReader;
  // What ends a batch, between the target and the update script read after it.
  const char* BatchEnd;
};

void PrintTo(const TGeneratedDialect& d, std::ostream* os) {
  *os << d.Name;
}

const TGeneratedDialect kDialects[] = {
    {"mssql", TScriptDialect::MSSQL, TDatabaseType::dbMSSQL,
     [] { return std::make_unique<TMSSQLScriptExtract>(); }, "\nGO\n"},
    {"ase", TScriptDialect::ASE, TDatabaseType::dbSybaseASE,
     [] { return std::make_unique<TASEScriptExtract>(); }, "\ngo\n"},
};

class GeneratedSchemaScripts : public ::testing::TestWithParam<TGeneratedDialect> {
 protected:
  void SetUp() override {
    RegisterStandardBridges();
    master_ = folder_.Write("master.sql",
                            bench::GenerateSchemaScript(GetParam().Generated, kTables, TSchemaSide::Master));
    target_ = folder_.Write("target.sql",
                            bench::GenerateSchemaScript(GetParam().Generated, kTables, TSchemaSide::Target));
  }

  std::unique_ptr<TCustomScriptExtract> Reader(const Lines& files) const {
    auto reader = GetParam().NewReader();
    reader->SetScriptFileNames(files);
    return reader;
  }

  test::TScriptFolder folder_;
  std::string master_, target_;
};

// Every warning and error a reader's parser reported, as "line: text".
Lines Complaints(TCustomScriptExtract& reader) {
  Lines out;
  for (const TMsgData& m : reader.MsgManager().Messages())
    if (m.MsgType != TMsgType::mt_Inf) out.push_back(std::to_string(m.PosY) + ": " + m.Msg);
  return out;
}

TEST_P(GeneratedSchemaScripts, ReadCleanlyAndTheUpdateScriptTouchesEveryDifferenceAndConverges) {
  auto master = Reader({master_}), target = Reader({target_});
  const test::TCompareOutcome update = test::CompareReaders(*master, *target, GetParam().Dialect);
  EXPECT_THAT(Complaints(*master), IsEmpty());
  EXPECT_THAT(Complaints(*target), IsEmpty());
  ASSERT_THAT(update.Errors, IsEmpty());
  const std::string script = AsciiLower(JoinLines(update.Changes, "\n"));
  // The widened, added and dropped columns, the foreign key, the index, the
  // tables on one side only, the view and the procedure.
  for (const char* name : {"t000007", "t000027", "t000047", "fk_t000067", "ix_t000087_code", "n_t000107",
                           "x_t000127", "v000000", "p000100"})
    EXPECT_NE(script.find(name), std::string::npos) << name << " is not in the update script:\n" << script;

  const std::string joined =
      folder_.Write("update.sql", JoinLines(update.Changes, GetParam().BatchEnd) + GetParam().BatchEnd);
  auto wanted = Reader({master_}), updated = Reader({target_, joined});
  const test::TCompareOutcome again = test::CompareReaders(*wanted, *updated, GetParam().Dialect);
  EXPECT_THAT(again.Errors, IsEmpty()) << "update script:\n" << script;
  EXPECT_THAT(again.Changes, IsEmpty()) << "update script:\n" << script;
}

INSTANTIATE_TEST_SUITE_P(TSql, GeneratedSchemaScripts, ::testing::ValuesIn(kDialects),
                         [](const ::testing::TestParamInfo<TGeneratedDialect>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace qln

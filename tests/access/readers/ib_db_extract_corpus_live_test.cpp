// The Firebird schema pairs of the corpus beside the project (its sample, see
// below): each side that Firebird 3 can run is built into a database by
// isql-fb and read back from its catalogue. The catalogue reader reads every one without an error; and,
// once the InterBase/Firebird script parser is built in, its model compares
// equal with the model the script reader makes of the same script, either way
// round (no CREATE, ALTER or DROP).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/fib/firebird_corpus_cases.h"
#include "access/fib/isql_database.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/ib_db_extract.h"
#include "access/readers/model_compare.h"
#include "access/readers/reader_test_parser.h"
#include "access/readers/reader_test_support.h"
#include "core/extract/db_structure.h"
#include "rtl/text.h"

namespace qln {
namespace {

namespace fs = std::filesystem;

fs::path PairsDir() {
  return test::FirebirdPairsDir();
}

struct TPair {
  std::string Category, Name;  // empty when the corpus is missing
};

// A failure names the pair, not its bytes.
void PrintTo(const TPair& aPair, std::ostream* aOut) { *aOut << aPair.Category << "/" << aPair.Name; }

// The pairs Firebird 3 can run that are in the sanitizer build's corpus
// sample; one empty pair when the corpus is missing, whose case says so.
std::vector<TPair> SampledRunnablePairs() {
  std::vector<TPair> pairs;
  for (const std::string& pair : test::Firebird3Cases(true)) {
    const std::size_t slash = pair.find('/');
    pairs.push_back({pair.substr(0, slash), pair.substr(slash + 1)});
  }
  if (pairs.empty()) pairs.emplace_back();
  return pairs;
}

// Scripts Firebird 3 refuses to run here, with its message (part of it): the
// external engine they name is not installed, or the collation they use
// needs a database character set. A side of these may still build; one that
// fails must fail so.
const std::map<std::string, std::string>& NotBuildableHere() {
  static const std::string kNoEngine = "External engine FBNETEXTERNALENGINE not found";
  static const std::map<std::string, std::string> kRefused = {
      {"BasicPackageExternalProcedure", kNoEngine},
      {"DomainCharVarcharLength_DifferentCollate", "COLLATION UNICODE_CI_AI for CHARACTER SET NONE is not defined"},
      {"ExternalFunctionToSQLFunction", kNoEngine},
      {"FunctionExternalEngine", kNoEngine},
      {"PackageExternalFunctionExternalName", kNoEngine},
      {"PackageExternalFunctionSignature", kNoEngine},
      {"PackageExternalProcedure", kNoEngine},
      {"PackageExternalProcedureSignature", kNoEngine},
      {"ProcedureExternalEngine", kNoEngine},
      {"ProcedureExternalEngineUsedByExistingTrigger", kNoEngine},
      {"SQLFunctionToExternalFunction", kNoEngine},
  };
  return kRefused;
}

// Scripts the InterBase/Firebird script parser refuses, with the message it
// gives (part of it): they are checked to be refused so, and compared no
// further.
const std::map<std::string, std::string>& RefusedByTheParser() {
  static const std::map<std::string, std::string> kRefused = {};
  return kRefused;
}

// Pairs whose script model still differs from the catalogue's, with the
// reason: they are built, read and compared, and what differs is shown, not
// failed.
const std::map<std::string, std::string>& KnownDifferences() {
  // The script model names a view's columns from its select list; a star
  // over a system table stands for columns the model does not hold, so the
  // view is made again.
  static const std::map<std::string, std::string> kDiffer = {
      {"SimpleViewWithCheck", "a view without a column list over select * from a system table"},
  };
  return kDiffer;
}

class CorpusPairLiveTest : public ::testing::TestWithParam<TPair> {
 protected:
  static void SetUpTestSuite() { RegisterStandardBridges(); }

  void SetUp() override {
    if (GetParam().Name.empty()) {
      if (testing_live::RequireLive()) FAIL() << "the corpus is missing: " << PairsDir();
      GTEST_SKIP() << "the corpus is missing: " << PairsDir();
    }
    if (!test::IsqlInstalled()) {
      if (testing_live::RequireLive()) FAIL() << "isql-fb is not installed";
      GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
    }
    parser_built_in = test::IBScriptParserBuiltIn();
    // Without the dialect's parser the catalogue reader's parse step gets the stand-in.
    if (!parser_built_in) stand_in = std::make_unique<test::TRegisteredReaderParser>(TDatabaseType::dbInterBase);
  }

  fs::path Script(const std::string& side) const {
    return PairsDir() / GetParam().Category / GetParam().Name / (side + ".sql");
  }

  // Builds the side's database, reads it back and, with the script parser, compares.
  void CheckSide(const std::string& side) {
    SCOPED_TRACE(side);
    test::TLiveDatabase db(testing_live::FirebirdDir() + "/" +
                           testing_live::UniqueName("corpus_" + GetParam().Name + "_" + side) + ".fdb");
    const std::string build_error = test::BuildDatabaseWithIsql(Script(side).string(), db.Path);
    if (const auto refused = NotBuildableHere().find(GetParam().Name);
        refused != NotBuildableHere().end() && !build_error.empty()) {
      EXPECT_NE(build_error.find(refused->second), std::string::npos) << build_error;
      return;
    }
    ASSERT_EQ(build_error, "");

    TDBStructure holder;
    TIBDBExtract reader;
    reader.SetDBStructure(&holder);
    reader.SetQLNConnection(&db.Conn);
    test::TTerminateGuard terminate_guard;
    std::vector<std::string> errors;
    reader.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
    EXPECT_TRUE(reader.ExtractDatabase()) << (errors.empty() ? "" : errors.front());
    if (!parser_built_in) return;

    TIBScriptExtract script_reader;
    script_reader.SetScriptFileName(Script(side).string());
    const auto refused = RefusedByTheParser().find(GetParam().Name);
    if (refused != RefusedByTheParser().end()) {
      TDBStructure script_holder;
      script_reader.SetDBStructure(&script_holder);
      script_reader.OnErrorMessage = [](TObject*, const std::string&) {};
      EXPECT_FALSE(script_reader.ExtractDatabase());
      const std::vector<std::string> messages = test::MessageTexts(script_reader.MsgManager());
      EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                              [&](const std::string& m) { return m.find(refused->second) != std::string::npos; }))
          << "the parser no longer gives: " << refused->second;
      return;
    }
    const auto known = KnownDifferences().find(GetParam().Name);
    for (bool catalogue_is_master : {true, false}) {
      SCOPED_TRACE(catalogue_is_master ? "catalogue as master" : "script as master");
      const test::TCompareOutcome outcome = catalogue_is_master ? test::CompareReaders(reader, script_reader)
                                                                : test::CompareReaders(script_reader, reader);
      EXPECT_TRUE(outcome.Errors.empty()) << outcome.Errors.front();
      if (known != KnownDifferences().end()) {
        if (!outcome.Changes.empty())
          std::cout << "known difference (" << known->second << "), " << side << ", "
                    << (catalogue_is_master ? "catalogue as master" : "script as master") << ":\n"
                    << JoinLines(outcome.Changes, "\n") << "\n";
        continue;
      }
      EXPECT_TRUE(outcome.Changes.empty()) << JoinLines(outcome.Changes, "\n");
    }
  }

  bool parser_built_in = false;
  std::unique_ptr<test::TRegisteredReaderParser> stand_in;
};

TEST_P(CorpusPairLiveTest, TheCatalogueAndTheScriptGiveTheSameModel) {
  CheckSide("master");
  CheckSide("target");
  if (!parser_built_in)
    GTEST_SKIP() << "both sides were read back from their databases; the comparison with the script's model "
                    "waits for the InterBase/Firebird script parser";
}

std::string PairName(const ::testing::TestParamInfo<TPair>& info) {
  if (info.param.Name.empty()) return "CorpusMissing";
  std::string name = info.param.Category + "_" + info.param.Name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Building both sides with isql-fb and reading them back takes about ten
// seconds a pair, and the corpus runner builds and reads every pair already:
// this comparison of the catalogue's model with the script's runs on the
// runner's sanitizer sample. QLN_CORPUS_SANITIZER_SAMPLE=1, set when the test
// list is made (the build lists the tests for ctest), takes every pair.
INSTANTIATE_TEST_SUITE_P(FirebirdPairs, CorpusPairLiveTest, ::testing::ValuesIn(SampledRunnablePairs()), PairName);

}  // namespace
}  // namespace qln

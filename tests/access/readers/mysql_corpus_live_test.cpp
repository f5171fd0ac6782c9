// The MySQL schema pairs of the shared corpus converge on MariaDB: each side
// built by the server's own client, both read from the catalogue and
// compared, the update script run on the target through TMySQLExec; then the
// server's dumps of both are the same and a second comparison finds nothing
// to do. Cases meant to be refused, written for options of the tool they come
// from, for other servers, or naming a database of their own are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "access/readers/mysql_convergence_live.h"
#include "access/readers/script_folder.h"
#include "core/engine/scripted_extract.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

// The schema pairs beside the project (QLN_CORPUS_DIR in the environment
// moves them, as for a worktree beside another folder).
std::filesystem::path MySQLPairsDir() {
  return std::filesystem::weakly_canonical(std::filesystem::path(testing_live::CorpusDir()) / "mysql-pairs");
}

struct TCorpusCase {
  std::string Group;
  std::string Name;
  std::string Skip;  // why the case is left out; empty when it runs
};

void PrintTo(const TCorpusCase& c, std::ostream* os) {
  *os << c.Group << "/" << c.Name;
}

using test::FileText;

// "10.11" against "5.7": version numbers compared part by part.
bool VersionBelow(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string pa, pb;
  while (true) {
    const bool ha = static_cast<bool>(std::getline(sa, pa, '.'));
    const bool hb = static_cast<bool>(std::getline(sb, pb, '.'));
    if (!ha && !hb) return false;
    const int na = ha ? std::atoi(pa.c_str()) : 0, nb = hb ? std::atoi(pb.c_str()) : 0;
    if (na != nb) return na < nb;
  }
}

constexpr const char* kServerVersion = "10.11";

// Cases that do not converge yet, and why: what the MySQL model or its
// scripts do not carry so far. A case that is not listed must converge.
struct TKnownGap {
  const char* Case;
  const char* Why;
};
constexpr const char* kPartition = "partitioning is not part of the MySQL model yet";
constexpr const char* kColumnOrder = "the column order is kept only with the column-position option";
constexpr TKnownGap kKnownGaps[] = {
    {"partition/PartitionByHash", kPartition},
    {"partition/PartitionByHashWithPartitions", kPartition},
    {"partition/PartitionByKey", kPartition},
    {"partition/PartitionByLinearKey", kPartition},
    {"partition/PartitionByList", kPartition},
    {"partition/PartitionByListAddPartition", kPartition},
    {"partition/PartitionByListAddPartitionWithQuotes", kPartition},
    {"partition/PartitionByListDropPartition", kPartition},
    {"partition/PartitionByRangeColumns", kPartition},
    {"partition/PartitionDropBlockedWhenDisabled", kPartition},
    {"tables/AddColumnAfter", kColumnOrder},
};

std::vector<TCorpusCase> CorpusCases() {
  std::vector<TCorpusCase> cases;
  std::ifstream manifest(MySQLPairsDir() / "MANIFEST.tsv");
  // Without the corpus one case says where it was looked for.
  if (!manifest) return {{"", "CorpusMissing", "no corpus at " + MySQLPairsDir().string()}};
  std::string line;
  std::getline(manifest, line);  // the heading
  while (std::getline(manifest, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string v; std::getline(fields, v, '\t');) f.push_back(v);
    f.resize(7);
    TCorpusCase c{f[0], f[1], {}};
    const std::filesystem::path dir = MySQLPairsDir() / c.Group / c.Name;
    if (!f[5].empty()) {
      c.Skip = "the pair is meant to be refused";
    } else if (!f[6].empty()) {
      c.Skip = "written for options of the tool it comes from";
    } else if (f[2] == "tidb" || f[2] == "mysql") {
      c.Skip = "written for another server";
    } else if (!f[4].empty() && VersionBelow(f[4], kServerVersion)) {
      c.Skip = "written for servers up to " + f[4];
    } else if (auto gap = std::find_if(std::begin(kKnownGaps), std::end(kKnownGaps),
                                       [&](const TKnownGap& g) { return c.Group + "/" + c.Name == g.Case; });
               gap != std::end(kKnownGaps)) {
      c.Skip = std::string("does not converge yet: ") + gap->Why;
    } else if (FileText(dir / "master.sql").find("mysqldef_test") != std::string::npos ||
               FileText(dir / "target.sql").find("mysqldef_test") != std::string::npos) {
      c.Skip = "names a database of its own";
    }
    cases.push_back(c);
  }
  return cases;
}

class MySQLCorpusLiveTest : public TMySQLConvergenceTest, public ::testing::WithParamInterface<TCorpusCase> {};

TEST_P(MySQLCorpusLiveTest, PairConverges) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  const TCorpusCase& c = GetParam();
  if (c.Group.empty() && testing_live::RequireLive()) FAIL() << c.Skip;
  if (!c.Skip.empty()) GTEST_SKIP() << c.Skip;
  const std::filesystem::path dir = MySQLPairsDir() / c.Group / c.Name;
  CreateBoth("corpus");
  if (!Load(db_name_, (dir / "master.sql").string()) || !Load(target_db_, (dir / "target.sql").string()))
    GTEST_SKIP() << "the server refuses a side of the pair";

  auto first = Compare();
  ASSERT_TRUE(first->Errors.empty()) << first->Errors.front();
  const std::vector<std::string> statements = TEngineRig::StatementsOf(first->Exec);
  ASSERT_TRUE(first->Exec.ExecuteScript()) << (first->Errors.empty() ? "" : first->Errors.front()) << "\n"
                                           << JoinLines(statements, "\n----\n");
  EXPECT_EQ(Dump(target_db_), Dump(db_name_)) << JoinLines(statements, "\n----\n");

  auto again = Compare();
  EXPECT_TRUE(again->Errors.empty()) << (again->Errors.empty() ? "" : again->Errors.front());
  EXPECT_EQ(TEngineRig::StatementsOf(again->Exec), std::vector<std::string>{"USE " + target_db_});
}

INSTANTIATE_TEST_SUITE_P(Corpus, MySQLCorpusLiveTest, ::testing::ValuesIn(CorpusCases()),
                         [](const auto& info) {
                           return info.param.Group.empty() ? info.param.Name : info.param.Group + "_" + info.param.Name;
                         });

}  // namespace
}  // namespace qln::test

// The Oracle scripts of the shared corpus read by TOracleScriptExtract: each
// reads without error and gives the objects it defines, its warnings named;
// each against the empty script converges at model level (the update script
// between the two, read after the target as the rest of the same script,
// gives the master's model; each compared with itself writes nothing); and
// the Camunda pairs' own upgrade scripts are held against the masters. The
// corpus's pairs go through the program in the corpus run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>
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
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/package.h"
#include "core/model/table.h"
#include "rtl/text.h"

namespace qln {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

std::string OracleCorpus() {
  return testing_live::CorpusDir() + "/oracle-scripts/";
}

// The corpus lies beside the project; a checkout without it skips these
// tests (CI, which requires every live part, fails them).
#define QLN_REQUIRE_ORACLE_CORPUS()                                                    \
  if (!std::filesystem::exists(OracleCorpus())) {                                      \
    if (::qln::testing_live::RequireLive()) FAIL() << OracleCorpus() << " is missing"; \
    GTEST_SKIP() << OracleCorpus() << " is missing: set QLN_CORPUS_DIR";               \
  }

// What a script gives, by kind.
struct TOracleCounts {
  int Tables = 0, Views = 0, Sequences = 0, Procedures = 0, Triggers = 0, Indexes = 0;
  int PrimaryKeys = 0, ForeignKeys = 0, Uniques = 0, Checks = 0, NamedNotNulls = 0;
  bool operator==(const TOracleCounts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TOracleCounts& c) {
  return os << "tables " << c.Tables << ", views " << c.Views << ", sequences " << c.Sequences
            << ", procedures " << c.Procedures << ", triggers " << c.Triggers << ", indexes " << c.Indexes
            << ", PK " << c.PrimaryKeys << ", FK " << c.ForeignKeys << ", UK " << c.Uniques << ", CK "
            << c.Checks << ", named NOT NULL " << c.NamedNotNulls;
}

TOracleCounts OracleCountsOf(const TObjs& m) {
  TOracleCounts c;
  c.Tables = m.Tbl.Count();
  c.Views = m.Viw.Count();
  c.Sequences = m.Gnr.Count();
  c.Procedures = m.Prc.Count();
  c.Triggers = m.Trg.Count();
  c.Indexes = m.Idx.Count();
  for (TDbObj* obj : m.Ctr) {
    switch (static_cast<TCtrData*>(obj)->ctType()) {
      case TConstraintType::ctPKey: ++c.PrimaryKeys; break;
      case TConstraintType::ctFKey: ++c.ForeignKeys; break;
      case TConstraintType::ctUnique: ++c.Uniques; break;
      case TConstraintType::ctCheck: ++c.Checks; break;
      case TConstraintType::ctNotNull: ++c.NamedNotNulls; break;
      default: break;
    }
  }
  return c;
}

// A script reader of the Oracle dialect over files, its model in its own holder.
class TOracleScriptSide {
 public:
  explicit TOracleScriptSide(const Lines& aFiles) {
    RegisterStandardBridges();
    reader.SetDBStructure(&holder);
    reader.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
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
  TOracleScriptExtract reader;
  Lines errors;
};

// ---- Each script as it reads

struct TScriptCase {
  std::string Name;
  Lines Files;  // under the Oracle corpus folder
  TOracleCounts Counts;
  Lines Warnings;  // a fragment of each warning, in order
};

std::vector<TScriptCase> ScriptCases() {
  const std::string camunda_warning = "index on expressions ACT_";
  return {
      {"HR",
       {"oracle-sample-schemas/human_resources/hr_create.sql",
        "oracle-sample-schemas/human_resources/hr_code.sql"},
       {7, 1, 3, 2, 2, 11, 7, 10, 1, 2, 13},
       {}},
      {"CO", {"oracle-sample-schemas/customer_orders/co_create.sql"}, {7, 4, 0, 0, 0, 7, 7, 9, 4, 4, 0}, {}},
      {"SH",
       {"oracle-sample-schemas/sales_history/sh_create.sql"},
       {9, 1, 0, 0, 0, 0, 7, 10, 0, 0, 0},
       {"MATERIALIZED VIEW CAL_MONTH_SALES_MV", "MATERIALIZED VIEW FWEEK_PSCAT_SALES_MV"}},
      {"Sakila", {"sakila/oracle-sakila-schema.sql"}, {16, 5, 13, 0, 30, 24, 16, 22, 0, 2, 0}, {}},
      {"Chinook", {"chinook/Chinook_Oracle.sql"}, {11, 0, 0, 0, 0, 0, 11, 11, 0, 0, 0}, {}},
      {"Camunda",
       {"camunda-pairs/7.22-to-7.23/master.sql"},
       // Three unique keys: ACT_UNIQ_VARIABLE and two written without a name.
       {43, 0, 0, 0, 0, 219, 43, 37, 3, 13, 0},
       {camunda_warning, camunda_warning, camunda_warning}},
  };
}

TEST(OracleCorpusScripts, EachScriptReadsIntoTheObjectsItDefines) {
  QLN_REQUIRE_ORACLE_CORPUS();
  for (const TScriptCase& c : ScriptCases()) {
    SCOPED_TRACE(c.Name);
    Lines files;
    for (const std::string& f : c.Files) files.push_back(OracleCorpus() + f);
    TOracleScriptSide side(files);
    EXPECT_TRUE(side.Read()) << JoinLines(side.Messages(TMsgType::mt_Err), "\n");
    EXPECT_EQ(OracleCountsOf(side.Model()), c.Counts);
    const Lines warnings = side.Messages(TMsgType::mt_Wrn);
    ASSERT_EQ(warnings.size(), c.Warnings.size()) << JoinLines(warnings, "\n");
    for (std::size_t i = 0; i < warnings.size(); ++i) EXPECT_THAT(warnings[i], HasSubstr(c.Warnings[i]));
  }
}

TEST(OracleCorpusScripts, WhatTheCountsLeaveOut) {
  QLN_REQUIRE_ORACLE_CORPUS();
  // CO: six identity columns.
  TOracleScriptSide co({OracleCorpus() + "oracle-sample-schemas/customer_orders/co_create.sql"});
  ASSERT_TRUE(co.Read());
  int identities = 0;
  for (TDbObj* obj : co.Model().Tbl)
    for (const auto& f : static_cast<TTblData*>(obj)->Flds) identities += f->Identity ? 1 : 0;
  EXPECT_EQ(identities, 6);

  // SH: two range-partitioned tables.
  TOracleScriptSide sh({OracleCorpus() + "oracle-sample-schemas/sales_history/sh_create.sql"});
  ASSERT_TRUE(sh.Read());
  Lines partitioned;
  for (TDbObj* obj : sh.Model().Tbl)
    if (!static_cast<TTblData*>(obj)->Partition1.empty()) partitioned.push_back(obj->ObjName());
  EXPECT_THAT(partitioned, ElementsAre("COSTS", "SALES"));

  // Chinook: three grants.
  TOracleScriptSide chinook({OracleCorpus() + "chinook/Chinook_Oracle.sql"});
  ASSERT_TRUE(chinook.Read());
  EXPECT_EQ(chinook.Model().Gnt.Count(), 3);
}

TEST(OracleCorpusScripts, SakilaPlSqlTypesAndPackages) {
  QLN_REQUIRE_ORACLE_CORPUS();
  TOracleScriptSide side({OracleCorpus() + "sakila/oracle-sakila-schema-pl-sql.sql"});
  EXPECT_TRUE(side.Read()) << JoinLines(side.Messages(TMsgType::mt_Err), "\n");
  int objects = 0, tables = 0;
  for (TDbObj* obj : side.Model().Dmn) {
    const auto type = static_cast<TDmnData*>(obj)->OracleType;
    objects += type == TOracleDataType::odObject ? 1 : 0;
    tables += type == TOracleDataType::odAsTable ? 1 : 0;
  }
  EXPECT_EQ(objects, 10);
  EXPECT_EQ(tables, 5);
  ASSERT_EQ(side.Model().Pkg.Count(), 2);
  for (TDbObj* obj : side.Model().Pkg) {
    SCOPED_TRACE(obj->ObjName());
    EXPECT_FALSE(static_cast<TPkgData*>(obj)->HeaderBody.empty());
    EXPECT_FALSE(static_cast<TPkgData*>(obj)->Body.empty());
  }
}

TEST(OracleCorpusScripts, OrderEntryObjectTypesReadWithTheirSupertypesAttributesAndMembers) {
  QLN_REQUIRE_ORACLE_CORPUS();
  TOracleScriptSide side({OracleCorpus() + "oracle-sample-schemas/order_entry/oc_cre.sql"});
  side.Read();
  const TObjs& m = side.Model();
  EXPECT_EQ(m.Dmn.Count(), 16);
  auto type = [&m](std::string_view name) { return dynamic_cast<TDmnData*>(m.Dmn.Find(name)); };
  ASSERT_NE(type("CATALOG_TYP"), nullptr);
  EXPECT_EQ(type("CATALOG_TYP")->UnderType, "COMPOSITE_CATEGORY_TYP");
  EXPECT_EQ(type("CATALOG_TYP")->MemberPrcs.size(), 2u);
  ASSERT_NE(type("CUSTOMER_TYP"), nullptr);
  // The complete definition replaced the incomplete one.
  EXPECT_EQ(type("CUSTOMER_TYP")->OracleObjFlds.size(), 10u);
  EXPECT_TRUE(type("CUSTOMER_TYP")->TypeDirective.NotFinal);
  ASSERT_NE(type("CATEGORY_TYP"), nullptr);
  EXPECT_TRUE(type("CATEGORY_TYP")->TypeDirective.NotInstantiable);
  EXPECT_EQ(type("ORDER_ITEM_LIST_TYP")->fData->DomainName, "ORDER_ITEM_TYP");
}

// ---- Convergence at model level

// Each corpus script against the empty script, either way round. (The
// corpus's own pairs go through the program in the corpus run.)
struct TEmptyCase {
  std::string Name;
  Lines Master, Target;  // full file names; none: the empty script
};

void PrintTo(const TEmptyCase& c, std::ostream* os) {
  *os << c.Name;
}

std::vector<TEmptyCase> EmptyCases() {
  std::vector<TEmptyCase> cases;
  for (const TScriptCase& c : ScriptCases()) {
    Lines files;
    for (const std::string& f : c.Files) files.push_back(OracleCorpus() + f);
    cases.push_back({c.Name + "-from-empty", files, {}});
    cases.push_back({c.Name + "-to-empty", {}, files});
  }
  return cases;
}

template <class T>
std::string CaseName(const ::testing::TestParamInfo<T>& info) {
  std::string name;
  for (char ch : info.param.Name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

class OracleAgainstEmpty : public ::testing::TestWithParam<TEmptyCase> {};

TEST_P(OracleAgainstEmpty, TheUpdateScriptReadAfterTheTargetGivesTheMaster) {
  QLN_REQUIRE_ORACLE_CORPUS();
  const TEmptyCase& c = GetParam();
  test::TScriptFolder dir;
  const std::string empty = dir.Write("empty.sql", "");
  const Lines master_files = c.Master.empty() ? Lines{empty} : c.Master;
  const Lines target_files = c.Target.empty() ? Lines{empty} : c.Target;

  TOracleScriptSide master(master_files), target(target_files);
  Lines errors;
  const Lines script =
      test::SavedUpdateScript<TOracleSQLExec>(TDatabaseType::dbOracle, master.reader, target.reader, errors);
  ASSERT_THAT(errors, IsEmpty());
  const std::string update = dir.Write("update.sql", JoinLines(script, "\n") + "\n");

  // The script compared with itself writes nothing.
  const Lines& script_files = c.Master.empty() ? target_files : master_files;
  TOracleScriptSide a(script_files), b(script_files);
  const test::TCompareOutcome self = test::CompareReaders(a.reader, b.reader, TDatabaseType::dbOracle);
  EXPECT_THAT(self.Errors, IsEmpty());
  EXPECT_THAT(self.Changes, IsEmpty()) << "compared with itself";

  Lines updated_files = target_files;
  updated_files.push_back(update);
  TOracleScriptSide updated(updated_files), wanted(master_files);
  const test::TCompareOutcome outcome =
      test::CompareReaders(wanted.reader, updated.reader, TDatabaseType::dbOracle);
  EXPECT_THAT(outcome.Errors, IsEmpty());
  EXPECT_THAT(outcome.Changes, IsEmpty()) << "update script:\n" << JoinLines(script, "\n");
}

INSTANTIATE_TEST_SUITE_P(Scripts, OracleAgainstEmpty, ::testing::ValuesIn(EmptyCases()),
                         CaseName<TEmptyCase>);

// The Camunda pairs with the project's own minor-upgrade script: the target
// followed by it gives the master.
struct TUpgradeCase {
  std::string Name;
  std::string Dir;
};

void PrintTo(const TUpgradeCase& c, std::ostream* os) {
  *os << c.Name;
}

std::vector<TUpgradeCase> UpgradeCases() {
  std::vector<TUpgradeCase> cases;
  std::error_code missing;  // no corpus: no cases
  for (const auto& entry : fs::directory_iterator(OracleCorpus() + "camunda-pairs", missing))
    if (entry.is_directory()) cases.push_back({entry.path().filename().string(), entry.path().string()});
  std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
  return cases;
}

// The pairs whose upgrade script leaves the target short of the master: it is
// the minor-upgrade script alone, without the patch-level scripts of the
// release, which make the rest of the change. Quillon's update script brings
// these targets to the master all the same (the corpus run's scripts route).
const std::map<std::string, std::string>& UpgradeScriptFallsShort() {
  static const std::map<std::string, std::string> short_of = {
      {"7.10-to-7.11", "index ACT_IDX_HI_IDENT_LNK_TIMESTAMP"},
      {"7.11-to-7.12", "index ACT_IDX_HI_JOB_LOG_JOB_CONF"},
      {"7.12-to-7.13",
       "ROOT_PROC_INST_ID_ of three tables varchar(64) instead of NVARCHAR2(64); index "
       "ACT_IDX_HI_ACT_INST_START_END in place of ACT_IDX_HI_ACT_INST_START"},
      {"7.13-to-7.14", "ACT_HI_ACTINST.ASSIGNEE_ widened; three indexes"},
      {"7.14-to-7.15", "index ACT_IDX_JOB_HANDLER (on an expression) dropped"},
  };
  return short_of;
}

class OracleCamundaUpgrade : public ::testing::TestWithParam<TUpgradeCase> {};

TEST_P(OracleCamundaUpgrade, TheTargetWithTheProjectsUpgradeScriptIsTheMaster) {
  QLN_REQUIRE_ORACLE_CORPUS();
  const TUpgradeCase& c = GetParam();
  TOracleScriptSide upgraded({c.Dir + "/target.sql", c.Dir + "/expected-diff.sql"}),
      master({c.Dir + "/master.sql"});
  const test::TCompareOutcome outcome =
      test::CompareReaders(master.reader, upgraded.reader, TDatabaseType::dbOracle);
  EXPECT_THAT(outcome.Errors, IsEmpty());
  if (const auto known = UpgradeScriptFallsShort().find(c.Name); known != UpgradeScriptFallsShort().end())
    EXPECT_FALSE(outcome.Changes.empty())
        << "listed as falling short (" << known->second << "), but it does not";
  else
    EXPECT_THAT(outcome.Changes, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Camunda, OracleCamundaUpgrade, ::testing::ValuesIn(UpgradeCases()),
                         CaseName<TUpgradeCase>);

}  // namespace
}  // namespace qln

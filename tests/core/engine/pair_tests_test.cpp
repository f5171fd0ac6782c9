#include "core/engine/pair_tests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/key_builder.h"
#include "core/model/table.h"

namespace qln::test {
namespace {

// Enough pairs for several lanes: the answers must come back at their own
// places whichever thread worked them out.
TEST(PairTestsTest, AnswersEachPairAtItsPlaceAndTestsAnyOtherPairThere) {
  TEngineRig rig;  // no models read: only the lanes
  std::vector<int> masters(5000), targets(5000);
  std::vector<TPairTests<int>::TPair> pairs;
  for (std::size_t i = 0; i < masters.size(); ++i) {
    masters[i] = static_cast<int>(i);
    targets[i] = static_cast<int>(i * 7 % 13);
    pairs.emplace_back(&masters[i], i % 10 == 3 ? nullptr : &targets[i]);
  }
  std::atomic<int> calls{0};
  const TPairTests<int> same(rig.Engine, pairs, [&calls](const int& m, const int& t) {
    ++calls;
    return m % 13 == t;
  });
  EXPECT_EQ(calls, 4500);  // a pair without a counterpart is not tested
  for (std::size_t i = 0; i < masters.size(); ++i) {
    if (i % 10 == 3) continue;
    ASSERT_EQ(same(i, masters[i], targets[i]), masters[i] % 13 == targets[i]) << i;
  }
  EXPECT_EQ(calls, 4500);

  // Another pair than the one tested at a place (the pass's list changed
  // under it), or a place past the end, is tested when asked.
  const int twelve = 12;
  EXPECT_TRUE(same(0, masters[12], twelve));
  EXPECT_FALSE(same(99999, masters[12], targets[0]));
  EXPECT_EQ(calls, 4502);
}

// The columns of table pairs: each master column against the target column
// of its name, a byte each, worked out over several lanes.
TEST(PairTestsTest, AnswersEachColumnOfEachTablePair) {
  TEngineRig rig;
  auto fill = [](bool master) {
    return [master](TObjs& m) {
      for (int i = 0; i < 700; ++i) {
        TTblData& t = AddTable(m, "T" + std::to_string(i), {"ID"});
        AddColumn(t, master && i % 3 == 0 ? "ONLY_HERE" : "A",
                  master && i % 7 == 0 ? TDBFieldType::iftBigInt : TDBFieldType::iftInteger);
      }
    };
  };
  rig.Master.Fill = fill(true);
  rig.Target.Fill = fill(false);
  rig.Engine.ExtractAndCompareDatabases();
  std::vector<TColumnPairTests::TTablePair> tables;
  for (TDbObj* obj : rig.MasterModel().Tbl)
    tables.emplace_back(static_cast<TTblData*>(obj), static_cast<TTblData*>(obj->RefObj()));
  std::atomic<int> calls{0};
  const TColumnPairTests same(rig.Engine, tables, [&calls](const TFldData& m, const TFldData& t) {
    ++calls;
    return m.FieldType == t.FieldType;
  });
  int expected_calls = 0;
  for (std::size_t place = 0; place < tables.size(); ++place) {
    const auto& [mt, tt] = tables[place];
    for (std::size_t c = 0; c < mt->Flds.size(); ++c) {
      const TFldData& mf = *mt->Flds[c];
      const TFldData* tf = tt->FindFld(mf.ObjName());
      if (tf == nullptr) {
        EXPECT_FALSE(same.Answer(place, c));
        continue;
      }
      ++expected_calls;
      ASSERT_EQ(same(place, c, mf, *tf), mf.FieldType == tf->FieldType)
          << mt->ObjName() << "." << mf.ObjName();
    }
  }
  EXPECT_EQ(calls, expected_calls);
  // A column asked for at another table pair's place is tested then.
  const TFldData& id0 = *tables[0].first->Flds[0];
  EXPECT_TRUE(same(1, 0, id0, *tables[0].second->Flds[0]));
  EXPECT_EQ(calls, expected_calls + 1);
}

// A large compare whose column, index and key changes are spread over its
// tables: every changed object is altered, in the passes' own order, and
// nothing else is.
TEST(PairTestsTest, ALargeCompareAltersExactlyWhatChanged) {
  constexpr int kTables = 1500;
  auto name = [](const char* prefix, int i) {
    std::string digits = std::to_string(i);
    return prefix + std::string(4 - digits.size(), '0') + digits;
  };
  auto fill = [&name](bool master) {
    return [&name, master](TObjs& m) {
      for (int i = 0; i < kTables; ++i) {
        const std::string table = name("T", i);
        TTblData& t = AddTable(m, table, {"ID"});
        AddColumn(t, "A", master && i % 97 == 5 ? TDBFieldType::iftBigInt : TDBFieldType::iftInteger);
        // The keys are on the column no table changes: a changed column's
        // keys are taken down and made again for it.
        TIdxData& idx = AddIndex(m, name("IX", i), table, {"ID"});
        if (master && i % 101 == 7) idx.Flds.Add("A");
        TCtrData& key = AddConstraint(m, TConstraintType::ctUnique, name("UQ", i), table, {"ID"});
        if (master && i % 89 == 11) key.Flds.Add("A");
      }
    };
  };
  TEngineRig rig;
  rig.Master.Fill = fill(true);
  rig.Target.Fill = fill(false);
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_TRUE(rig.Errors.empty()) << rig.Errors.front();

  std::vector<std::string> columns, indexes, keys;
  for (const std::string& s : rig.Statements()) {
    if (s.find(" TYPE BIGINT") != std::string::npos) columns.push_back(s.substr(12, 5));
    if (s.rfind("CREATE INDEX ", 0) == 0) indexes.push_back(s.substr(13, 6));
    if (s.find(" DROP CONSTRAINT ") != std::string::npos) keys.push_back(s.substr(s.size() - 6));
  }
  std::vector<std::string> want_columns, want_indexes, want_keys;
  for (int i = 0; i < kTables; ++i) {
    if (i % 97 == 5) want_columns.push_back(name("T", i));
    if (i % 101 == 7) want_indexes.push_back(name("IX", i));
  }
  // Keys are dropped last to first.
  for (int i = kTables - 1; i >= 0; --i)
    if (i % 89 == 11) want_keys.push_back(name("UQ", i));
  EXPECT_EQ(columns, want_columns);
  EXPECT_EQ(indexes, want_indexes);
  EXPECT_EQ(keys, want_keys);
}

}  // namespace
}  // namespace qln::test

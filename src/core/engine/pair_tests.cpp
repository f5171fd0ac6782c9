/*
 * Runs a pass's yes/no tests ahead of it, splitting an index range into lanes. The column class
 * lays the master columns of its table pairs end to end, one answer byte each. Its constructor
 * fills the bytes; later calls look them up.
 */
#include "core/engine/pair_tests.h"

#include <algorithm>
#include <utility>

#include "core/engine/quillon.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "rtl/parallel_ranges.h"

namespace qln {
namespace pair_tests {

namespace {

// A lane's least share: enough tests that their work outweighs starting the
// lane's thread.
constexpr std::size_t kPairsPerLane = 512;

}  // namespace

void RunAhead(TQuillon& Quillon, std::size_t count,
              const std::function<void(std::size_t, std::size_t)>& work) {
  // Below 1024 tests, two lanes cannot both get their least share of 512.
  if (count >= 2 * kPairsPerLane)
    for (TCustomObjs* objs : {Quillon.MasterObjs(), Quillon.TargetObjs()})
      if (objs != nullptr) objs->ForEachList([](TObjList& list) { list.Entries(); });
  ParallelRanges(count, kPairsPerLane, CompareStepLanes(), work);
}

}  // namespace pair_tests

TColumnPairTests::TColumnPairTests(TQuillon& Quillon, std::vector<TTablePair> tables, TTest test)
    : tables_(std::move(tables)), test_(std::move(test)) {
  first_.reserve(tables_.size());
  std::size_t columns = 0;
  for (const auto& [mt, tt] : tables_) {
    // Tables of 3, 0 and 2 master columns start at 0, 3 and 3, with 5 answers in all.
    first_.push_back(columns);
    columns += mt->Flds.size();
  }
  answers_.assign(columns, 0);
  // The lanes split the columns, not the tables: a lane takes the tables whose
  // first column falls in its range.
  pair_tests::RunAhead(Quillon, columns, [this](std::size_t begin, std::size_t end) {
    // With starts 0, 3, 3, lane [0, 2) finishes all of table 0 and lane [2, 5) begins at table 1,
    // so no two lanes write the same byte.
    auto table = std::lower_bound(first_.begin(), first_.end(), begin);
    for (std::size_t t = static_cast<std::size_t>(table - first_.begin());
         t < tables_.size() && first_[t] < end; ++t) {
      const auto& [mt, tt] = tables_[t];
      for (std::size_t c = 0; c < mt->Flds.size(); ++c) {
        const TFldData& mf = *mt->Flds[c];
        if (const TFldData* tf = tt->FindFld(mf.ObjName())) answers_[first_[t] + c] = test_(mf, *tf) ? 1 : 0;
      }
    }
  });
}

bool TColumnPairTests::operator()(std::size_t place, std::size_t column, const TFldData& master,
                                  const TFldData& target) const {
  // The target is checked by its owning table only; matching names is the caller's duty.
  if (place < tables_.size() && column < tables_[place].first->Flds.size() &&
      tables_[place].first->Flds[column].get() == &master && target.OwnObj == tables_[place].second)
    return answers_[first_[place] + column] != 0;
  return test_(master, target);
}

}  // namespace qln

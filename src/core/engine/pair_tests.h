// The tests of a compare pass that only read the two models, worked out for
// all of the pass's pairs at once on several processors before the pass walks
// the pairs in its order and writes the script. The passes compare objects by
// their definitions, texts built afresh for both objects of every pair: on a
// large model that was most of the compare's own time, on one processor while
// the others waited.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace qln {

class TFldData;
class TQuillon;
class TTblData;

namespace pair_tests {

// Runs work(begin, end) over [0, count) on the processors the compare has to
// itself (none beside the calling thread for a small model). Every list of
// both models takes in what was added to it first: a list does that at its
// next lookup, a write the threads must not race on.
void RunAhead(TQuillon& Quillon, std::size_t count,
              const std::function<void(std::size_t, std::size_t)>& work);

}  // namespace pair_tests

// The answers for a pass's pairs (master object, target object), at the
// places the pass gives them. The test must read the models only, and what it
// reads must not change while the pass runs (names, types, texts). A pass that
// meets at a place another pair than the one tested there (its list changed
// under it) has that pair tested then: the answer is always the test's.
template <typename T>
class TPairTests {
 public:
  using TPair = std::pair<T*, T*>;
  using TTest = std::function<bool(const T& master, const T& target)>;

  // A pair with a nil side is not tested (its answer is false).
  TPairTests(TQuillon& Quillon, std::vector<TPair> pairs, TTest test)
      : pairs_(std::move(pairs)), answers_(pairs_.size(), 0), test_(std::move(test)) {
    pair_tests::RunAhead(Quillon, pairs_.size(), [this](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i)
        if (pairs_[i].first != nullptr && pairs_[i].second != nullptr)
          answers_[i] = test_(*pairs_[i].first, *pairs_[i].second) ? 1 : 0;
    });
  }

  // The pairs as given: a pass may walk them instead of its list.
  const std::vector<TPair>& Pairs() const { return pairs_; }

  bool operator()(std::size_t place, const T& master, const T& target) const {
    if (place < pairs_.size() && pairs_[place].first == &master && pairs_[place].second == &target)
      return answers_[place] != 0;
    return test_(master, target);
  }

 private:
  std::vector<TPair> pairs_;
  std::vector<char> answers_;  // not vector<bool>: each thread writes bytes of its own
  TTest test_;
};

// The same for the columns of the tables both sides have: each master column
// against the target table's column of its name (none: false). It keeps a
// byte for each column and no pairs: a model of 20,000 tables has 240,000.
class TColumnPairTests {
 public:
  using TTablePair = std::pair<TTblData*, TTblData*>;
  using TTest = std::function<bool(const TFldData& master, const TFldData& target)>;

  // `tables`: the pairs of tables (master, target) at the pass's places.
  TColumnPairTests(TQuillon& Quillon, std::vector<TTablePair> tables, TTest test);

  // The table pairs as given: a pass may walk them instead of its list.
  const std::vector<TTablePair>& Tables() const { return tables_; }

  // The answer for the master column at `column` of the table pair at `place`
  // against `target`, the target table's column of its name.
  bool operator()(std::size_t place, std::size_t column, const TFldData& master,
                  const TFldData& target) const;
  // The answer as worked out, for a caller that has changed nothing since.
  bool Answer(std::size_t place, std::size_t column) const { return answers_[first_[place] + column] != 0; }

 private:
  std::vector<TTablePair> tables_;
  std::vector<std::size_t> first_;  // each table pair's first answer
  std::vector<char> answers_;
  TTest test_;
};

}  // namespace qln

#include "rtl/parallel_ranges.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qln {
namespace {

using ::testing::Each;
using ::testing::Eq;

// Each item once, whatever the split, in ranges of which the caller does the
// first and threads of their own the rest; a short list is the caller's alone.
TEST(ParallelRangesTest, EveryItemOnceAndShortListsStayOnTheCallingThread) {
  struct Case {
    std::size_t Count, MinPerLane, MaxLanes, Ranges;
  };
  const Case cases[] = {
      {0, 1, 4, 0},      {1, 1, 4, 1},       {7, 1, 4, 4},  {7, 2, 4, 3},  {1000, 256, 4, 3},
      {1024, 256, 4, 4}, {1025, 256, 4, 4}, {5, 10, 4, 1}, {10, 1, 1, 1}, {10, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Count) + " items, " + std::to_string(c.MinPerLane) + " a lane, at most " +
                 std::to_string(c.MaxLanes));
    std::vector<std::atomic<int>> seen(c.Count);
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::size_t> caller_begins;
    std::size_t ranges = 0;
    ParallelRanges(c.Count, c.MinPerLane, c.MaxLanes, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) ++seen[i];
      std::lock_guard lock(mutex);
      ++ranges;
      if (std::this_thread::get_id() == caller) caller_begins.push_back(begin);
    });
    std::vector<int> counts;
    for (const auto& s : seen) counts.push_back(s.load());
    EXPECT_THAT(counts, Each(Eq(1)));
    EXPECT_EQ(ranges, c.Ranges);
    if (c.Count > 0) {
      EXPECT_EQ(caller_begins, std::vector<std::size_t>{0});
    }
  }
}

// A failing range does not leave the others running: they end, and the
// failure reaches the caller.
TEST(ParallelRangesTest, AFailureOnAnyThreadReachesTheCallerOnceAllEnded) {
  for (const std::size_t failing_begin : {std::size_t{0}, std::size_t{300}, std::size_t{900}}) {
    SCOPED_TRACE(failing_begin);
    std::atomic<int> ended{0};
    EXPECT_THROW(ParallelRanges(1200, 300, 4,
                                [&](std::size_t begin, std::size_t) {
                                  if (begin == failing_begin) throw std::runtime_error("bad item");
                                  ++ended;
                                }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 3);
  }
}

// Where several ranges fail, the earliest range's failure is the one thrown,
// whichever thread failed first: the caller sees the same error every run.
TEST(ParallelRangesTest, WhereSeveralFailTheEarliestRangesFailureIsThrown) {
  for (int run = 0; run < 20; ++run) {
    try {
      ParallelRanges(4, 1, 4, [](std::size_t begin, std::size_t) {
        if (begin == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // fails last
        if (begin != 2) throw std::runtime_error("range " + std::to_string(begin));
      });
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "range 0");
    }
  }
}

}  // namespace
}  // namespace qln

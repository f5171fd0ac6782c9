/*
 * Splits [0, count) into near-equal ranges, runs the first on the calling thread and the others on
 * helper threads, and joins the helpers before it looks at any failure. The ranges share one
 * vector of exception slots and each writes only its own, so no lock is needed.
 */
#include "rtl/parallel_ranges.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace qln {

void ParallelRanges(std::size_t count, std::size_t min_per_lane, std::size_t max_lanes,
                    const std::function<void(std::size_t begin, std::size_t end)>& work) {
  if (count == 0) return;
  // With count 10, min_per_lane 3 and max_lanes 8 this gives 10 / 3 = 3 lanes, and bound() then
  // cuts at 0, 4, 7 and 10.
  const std::size_t lanes = std::clamp<std::size_t>(count / std::max<std::size_t>(min_per_lane, 1), 1,
                                                    std::max<std::size_t>(max_lanes, 1));
  if (lanes == 1) {
    work(0, count);
    return;
  }
  // Each range's failure in its own slot: the earliest range's is the one
  // thrown, whichever thread failed first.
  std::vector<std::exception_ptr> failures(lanes);
  auto run = [&](std::size_t lane, std::size_t begin, std::size_t end) {
    try {
      work(begin, end);
    } catch (...) {
      failures[lane] = std::current_exception();
    }
  };
  // Ranges differ by at most one item.
  auto bound = [count, lanes](std::size_t lane) { return count / lanes * lane + std::min(lane, count % lanes); };
  std::vector<std::thread> helpers;
  // Reserved before the first thread starts, so that emplace_back never has to move running
  // threads or fail for want of room.
  helpers.reserve(lanes - 1);
  std::vector<std::size_t> left_to_caller;
  for (std::size_t lane = 1; lane < lanes; ++lane) {
    try {
      helpers.emplace_back(run, lane, bound(lane), bound(lane + 1));
    } catch (const std::system_error&) {
      left_to_caller.push_back(lane);
    }
  }
  run(0, bound(0), bound(1));
  for (std::size_t lane : left_to_caller) run(lane, bound(lane), bound(lane + 1));
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

std::size_t ModelStepLanes() {
  // hardware_concurrency() may answer 0 when the count is unknown; the clamp turns that into 2.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 2, 4);
}

std::size_t CompareStepLanes() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

}  // namespace qln

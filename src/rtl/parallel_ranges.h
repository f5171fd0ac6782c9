// Work over the items of a list split among threads, for the steps of a read
// whose items do not touch each other (each writes only what is its own and
// reads what no other writes).
#pragma once

#include <cstddef>
#include <functional>

namespace qln {

// Calls work(begin, end) on ranges that together cover [0, count) once each:
// the first range on the calling thread, the others on threads of their own,
// at most `max_lanes` ranges of at least `min_per_lane` items each (a short
// list is done by the calling thread alone, with no thread made). Returns once
// every range is done; a range's exception is thrown again here after the
// others have ended (the earliest range's, where several failed). Where no
// thread can be made, the calling thread does that range too.
void ParallelRanges(std::size_t count, std::size_t min_per_lane, std::size_t max_lanes,
                    const std::function<void(std::size_t begin, std::size_t end)>& work);

// The lanes a step of one model's read takes: half the processors, since the
// other side's model is read beside it; two at least, so that a large model
// is split the same way on every machine; four at most.
std::size_t ModelStepLanes();

// The lanes of a step of the compare after both reads: every processor, since
// nothing runs beside it; four at most (eight took more processor time for no
// shorter run: each lane's share of a model of 2,000 tables is a few
// milliseconds, and a new thread's first touches of the model are cache misses).
std::size_t CompareStepLanes();

}  // namespace qln

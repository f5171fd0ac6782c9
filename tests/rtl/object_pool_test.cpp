#include "rtl/object_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace qln::object_pool {
namespace {

struct TItem {
  void* Memory;
  std::size_t Size;
  unsigned char Mark;
};

// Whether `ready` came true within a few seconds (blocks are made ahead on the
// pool's own thread).
template <class F>
bool Eventually(F ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool Holds(const TItem& item) {
  const auto* bytes = static_cast<const unsigned char*>(item.Memory);
  for (std::size_t i = 0; i < item.Size; ++i)
    if (bytes[i] != item.Mark) return false;
  return true;
}

// A model large enough that the pool makes its blocks ready on a thread of
// its own: every object keeps what was written into it (no two share memory),
// is aligned for any type, and freed memory goes to the next object of its
// size.
TEST(ObjectPoolTest, ObjectsOfALargeModelKeepTheirBytesAndFreedMemoryIsReused) {
  TSeparatePool pool;
  const std::size_t sizes[] = {16, 168, 208, 344, 4096};
  std::vector<TItem> items;
  std::size_t bytes = 0;
  for (std::size_t i = 0; bytes < (std::size_t{200} << 20); ++i) {
    const std::size_t size = sizes[i % std::size(sizes)];
    TItem item{pool.Allocate(size), size, static_cast<unsigned char>(i % 251)};
    ASSERT_NE(item.Memory, nullptr);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(item.Memory) % alignof(std::max_align_t), 0u);
    std::memset(item.Memory, item.Mark, size);
    items.push_back(item);
    bytes += size;
  }
  EXPECT_GE(pool.Blocks(), 100u);  // past the point where blocks are made ready ahead
  for (const TItem& item : items) ASSERT_TRUE(Holds(item)) << item.Memory;

  // Every other object freed: the next objects of those sizes take their memory.
  std::set<void*> freed;
  for (std::size_t i = 0; i < items.size(); i += 2) {
    pool.Release(items[i].Memory, items[i].Size);
    freed.insert(items[i].Memory);
  }
  const std::size_t blocks = pool.Blocks();
  for (std::size_t i = 0; i < items.size(); i += 2) {
    void* again = pool.Allocate(items[i].Size);
    EXPECT_EQ(freed.count(again), 1u);
    std::memset(again, 0xEE, items[i].Size);
  }
  EXPECT_EQ(pool.Blocks(), blocks);
  for (std::size_t i = 1; i < items.size(); i += 2) ASSERT_TRUE(Holds(items[i])) << items[i].Memory;
}

// The blocks a large pool makes ready ahead go back to the heap when asked
// (a large model was freed), and are made again once the pool takes a block.
TEST(ObjectPoolTest, BlocksMadeAheadGoBackWhenAskedAndComeAgainWhenNeeded) {
  TSeparatePool pool;
  constexpr std::size_t kSize = 4096;
  std::vector<void*> items;
  auto take_blocks = [&](std::size_t blocks) {
    while (pool.Blocks() < blocks) items.push_back(pool.Allocate(kSize));
  };
  take_blocks(60);  // past the point where blocks are made ahead
  ASSERT_TRUE(Eventually([&] { return pool.ReadyBlocks() > 0; }));
  pool.ReleaseReserve();
  EXPECT_EQ(pool.ReadyBlocks(), 0u);

  take_blocks(pool.Blocks() + 2);
  EXPECT_TRUE(Eventually([&] { return pool.ReadyBlocks() > 0; }));
  for (void* item : items) pool.Release(item, kSize);
}

// Threads' caches: objects made on two threads at once keep their bytes; memory
// one thread takes and another frees is reused, by the freeing thread and,
// once a cache has gone, by a cache made later, so that a program reading one
// model per run on a new thread does not grow run by run.
TEST(ObjectPoolTest, CachesOfThreadsShareNoMemoryAndReuseWhatOthersFreed) {
  TSeparatePool pool;
  const std::size_t sizes[] = {16, 168, 208, 344, 4096};
  constexpr std::size_t kPerThread = 60000;  // some 100 MB in all: the pool makes blocks ahead too
  std::vector<TItem> made[2];
  auto make = [&](int thread) {
    TSeparatePool::TThreadCache cache(pool);
    for (std::size_t i = 0; i < kPerThread; ++i) {
      const std::size_t size = sizes[i % std::size(sizes)];
      TItem item{cache.Allocate(size), size, static_cast<unsigned char>(thread * 100 + i % 97)};
      std::memset(item.Memory, item.Mark, size);
      made[thread].push_back(item);
    }
  };
  std::thread first(make, 0), second(make, 1);
  first.join();
  second.join();
  for (const auto& items : made)
    for (const TItem& item : items) ASSERT_TRUE(Holds(item)) << item.Memory;
  const std::size_t blocks = pool.Blocks();

  // The first thread's objects freed on another thread, whose cache then
  // takes them again for objects of their sizes.
  std::set<void*> freed;
  std::thread([&] {
    TSeparatePool::TThreadCache cache(pool);
    for (const TItem& item : made[0]) {
      cache.Release(item.Memory, item.Size);
      freed.insert(item.Memory);
    }
    for (const TItem& item : made[0]) EXPECT_EQ(freed.count(cache.Allocate(item.Size)), 1u);
    for (const TItem& item : made[0]) cache.Release(item.Memory, item.Size);
  }).join();
  // A cache made after that one went finds the memory it gave back.
  std::thread([&] {
    TSeparatePool::TThreadCache cache(pool);
    std::size_t reused = 0;
    for (const TItem& item : made[0]) reused += freed.count(cache.Allocate(item.Size));
    EXPECT_EQ(reused, made[0].size());
  }).join();
  EXPECT_EQ(pool.Blocks(), blocks);
  for (const TItem& item : made[1]) ASSERT_TRUE(Holds(item)) << item.Memory;
}

}  // namespace
}  // namespace qln::object_pool

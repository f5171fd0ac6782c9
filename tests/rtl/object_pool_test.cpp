#include "rtl/object_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace qln::object_pool {
namespace {

struct TItem {
  void* Memory;
  std::size_t Size;
  unsigned char Mark;
};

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

}  // namespace
}  // namespace qln::object_pool

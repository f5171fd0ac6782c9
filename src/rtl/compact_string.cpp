#include "rtl/compact_string.h"

#include <mutex>
#include <vector>

namespace qln::compact_string_table {

std::atomic<std::string**> blocks[std::size_t{1} << (32 - kBlockBits)];

namespace {

// Made once and never destroyed: texts of objects destroyed at the process's
// end (static ones among them) still find the table.
struct TTable {
  std::mutex Lock;
  std::uint32_t Next = 1;  // 0 stands for no text
  std::vector<std::uint32_t> Free;
};

TTable& Table() {
  static TTable* const table = new TTable;
  return *table;
}

}  // namespace

std::uint32_t Make(std::string text) {
  auto* held = new std::string(std::move(text));
  TTable& table = Table();
  std::uint32_t id;
  std::string** block;
  {
    std::lock_guard lock(table.Lock);
    if (!table.Free.empty()) {
      id = table.Free.back();
      table.Free.pop_back();
      block = blocks[id >> kBlockBits].load(std::memory_order_relaxed);
    } else {
      id = table.Next++;
      block = blocks[id >> kBlockBits].load(std::memory_order_relaxed);
      if (block == nullptr) {
        // Its slots are written before their numbers are handed out: left
        // unset, the block's pages are touched only as its numbers are used.
        block = new std::string*[std::size_t{1} << kBlockBits];
        blocks[id >> kBlockBits].store(block, std::memory_order_release);
      }
    }
    block[id & kBlockMask] = held;
  }
  return id;
}

void Release(std::uint32_t id) noexcept {
  TTable& table = Table();
  std::string* held;
  {
    std::lock_guard lock(table.Lock);
    std::string*& slot = blocks[id >> kBlockBits].load(std::memory_order_relaxed)[id & kBlockMask];
    held = slot;
    slot = nullptr;
    table.Free.push_back(id);
  }
  delete held;
}

}  // namespace qln::compact_string_table

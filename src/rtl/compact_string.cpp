#include "rtl/compact_string.h"

#include <algorithm>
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

// Numbers move between the table and a thread a batch at a time: a model's
// reading makes a text for most of its objects and its freeing lets them all
// go, and a lock for each was a few percent of both.
constexpr std::size_t kBatch = 256;

// The numbers a thread holds free. Trivially destructible, so it can still be
// asked after the thread's end has given its numbers back (`Closed`).
struct TThreadIds {
  std::uint32_t Ids[2 * kBatch];
  std::size_t Count;
  bool Closed;
};
thread_local TThreadIds thread_ids;

// Gives the numbers a thread still holds back to the table when it ends, and
// sends the thread's later calls (objects freed by its thread-local
// destructors) straight to the table.
struct TThreadIdsReturn {
  bool Armed = false;
  ~TThreadIdsReturn() {
    TTable& table = Table();
    std::lock_guard lock(table.Lock);
    table.Free.insert(table.Free.end(), thread_ids.Ids, thread_ids.Ids + thread_ids.Count);
    thread_ids.Count = 0;
    thread_ids.Closed = true;
  }
};
thread_local TThreadIdsReturn thread_ids_return;

// Under the table's lock: a number never handed out, with its block made.
// A block's slots are written before their numbers are used: left unset, its
// pages are touched only as its numbers are used.
std::uint32_t FreshId(TTable& table) {
  const std::uint32_t id = table.Next++;
  if (blocks[id >> kBlockBits].load(std::memory_order_relaxed) == nullptr)
    blocks[id >> kBlockBits].store(new std::string*[std::size_t{1} << kBlockBits], std::memory_order_release);
  return id;
}

std::uint32_t TakeId() {
  TThreadIds& ids = thread_ids;
  if (ids.Count > 0) return ids.Ids[--ids.Count];
  TTable& table = Table();
  std::lock_guard lock(table.Lock);
  if (ids.Closed) {
    if (table.Free.empty()) return FreshId(table);
    const std::uint32_t id = table.Free.back();
    table.Free.pop_back();
    return id;
  }
  thread_ids_return.Armed = true;  // made on first use: its destructor gives the batch back
  const std::size_t reused = std::min(kBatch, table.Free.size());
  for (std::size_t i = 0; i < reused; ++i) ids.Ids[ids.Count++] = table.Free[table.Free.size() - 1 - i];
  table.Free.resize(table.Free.size() - reused);
  // Handed out from the last, so fresh numbers go out in ascending order.
  if (reused == 0) {
    for (std::size_t i = 0; i < kBatch; ++i) ids.Ids[kBatch - 1 - i] = FreshId(table);
    ids.Count = kBatch;
  }
  return ids.Ids[--ids.Count];
}

void GiveId(std::uint32_t id) noexcept {
  TThreadIds& ids = thread_ids;
  if (!ids.Closed && ids.Count < 2 * kBatch) {
    ids.Ids[ids.Count++] = id;
    return;
  }
  TTable& table = Table();
  std::lock_guard lock(table.Lock);
  if (ids.Closed) {
    table.Free.push_back(id);
    return;
  }
  // Full: the older half goes back, the newer half stays for the next texts.
  table.Free.insert(table.Free.end(), ids.Ids, ids.Ids + kBatch);
  std::copy(ids.Ids + kBatch, ids.Ids + 2 * kBatch, ids.Ids);
  ids.Count = kBatch;
  ids.Ids[ids.Count++] = id;
}

}  // namespace

std::uint32_t Make(std::string text) {
  auto* held = new std::string(std::move(text));
  const std::uint32_t id = TakeId();
  blocks[id >> kBlockBits].load(std::memory_order_acquire)[id & kBlockMask] = held;
  return id;
}

void Release(std::uint32_t id) noexcept {
  std::string*& slot = blocks[id >> kBlockBits].load(std::memory_order_acquire)[id & kBlockMask];
  std::string* held = slot;
  slot = nullptr;
  GiveId(id);
  delete held;
}

}  // namespace qln::compact_string_table

#include "rtl/object_pool.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qln::object_pool {

// The pool's parts are not file-local: TPool, which the header names, holds them.
constexpr std::size_t kGrain = alignof(std::max_align_t);  // 16 on x86-64
// Objects above this size are rare (a few kinds with large option records)
// and come from the general heap.
constexpr std::size_t kLargestPooled = 4096;
// The size of a huge page on x86-64 and arm64: a block of this size and
// alignment can be one page.
constexpr std::size_t kBlockSize = std::size_t{2} << 20;

// A freed object's memory. Freed memory moves between a thread's cache and
// the pool in chains (linked by Next); in the pool, each chain's first item
// links the next chain (NextChain). Every pooled size holds both pointers.
struct TFreeItem {
  TFreeItem* Next;
  TFreeItem* NextChain;
};
static_assert(sizeof(TFreeItem) <= kGrain);
constexpr std::size_t kClasses = kLargestPooled / kGrain + 1;

// A thread's cache takes fresh memory from the pool in runs of this size, and
// gives back freed memory a chain of this many objects at a time.
constexpr std::size_t kRunSize = std::size_t{64} << 10;
constexpr std::size_t kChainLength = 64;

// An unused run in the pool (the rest of an ended thread's run, the rest of a
// block): its size is at least the largest pooled object.
struct TSpareRun {
  char* End;
  TSpareRun* Next;
};

// A fresh block costs the kernel a page clear, and on virtual machines often
// the host's work of backing the page: on a large model that was a tenth of
// the run, growing faster than the model. Once a model has taken this many
// blocks, a helper thread makes the next few blocks ready (allocated and
// touched) while the reader goes on, so the clearing runs beside the read. A
// small model never starts the thread and keeps no block in reserve.
constexpr std::size_t kBlocksBeforeReserve = 48;  // 96 MB
constexpr std::size_t kReserveBlocks = 4;

static void* NewHugeBlock() {
  void* block = std::aligned_alloc(kBlockSize, kBlockSize);
  if (block == nullptr) return nullptr;
#if defined(MADV_HUGEPAGE)
  // Only advice: where huge pages are off, the block is ordinary pages.
  madvise(block, kBlockSize, MADV_HUGEPAGE);
#endif
  return block;
}

// Blocks made ready ahead by a thread of its own. Aligned to a cache line of
// its own: the thread's locking must not evict the pool's lock, which every
// allocation takes.
class alignas(64) TBlockReserve {
 public:
  TBlockReserve() = default;
  TBlockReserve(const TBlockReserve&) = delete;
  TBlockReserve& operator=(const TBlockReserve&) = delete;
  // The program's pool is never destroyed; a pool of a test stops the thread.
  ~TBlockReserve() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    for (void* block : ready_) std::free(block);
  }

  // A ready block, or nil when none is ready yet; asks for the reserve to be
  // filled up again.
  void* Take() {
    std::unique_lock lock(mutex_);
    if (!started_) {
      started_ = true;
      // Where no thread can be made, the reader makes its blocks itself.
      try {
        thread_ = std::thread([this] { Fill(); });
      } catch (const std::system_error&) {
        return nullptr;
      }
    }
    void* block = nullptr;
    if (!ready_.empty()) {
      block = ready_.back();
      ready_.pop_back();
    }
    wanted_ = true;
    lock.unlock();
    wake_.notify_one();
    return block;
  }

  // The ready blocks go back to the heap, and a block being made goes too:
  // until the pool needs a block again (Take), nothing is made ahead.
  void Drop() {
    std::vector<void*> blocks;
    {
      std::lock_guard lock(mutex_);
      blocks.swap(ready_);
      wanted_ = false;
      ++drops_;
    }
    for (void* block : blocks) std::free(block);
  }

  std::size_t Ready() {
    std::lock_guard lock(mutex_);
    return ready_.size();
  }

 private:
  void Fill() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return wanted_ || stop_; });
      if (stop_) return;
      wanted_ = false;
      const std::uint64_t drops = drops_;
      while (ready_.size() < kReserveBlocks && !stop_) {
        lock.unlock();
        void* block = NewHugeBlock();
        if (block != nullptr)
          for (std::size_t at = 0; at < kBlockSize; at += 4096) static_cast<volatile char*>(block)[at] = 0;
        lock.lock();
        if (block == nullptr) break;  // the reader will meet the shortage itself
        if (drops_ != drops) {
          std::free(block);  // dropped while it was made
          break;
        }
        ready_.push_back(block);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<void*> ready_;
  std::thread thread_;
  std::uint64_t drops_ = 0;  // Drop calls: a fill that saw one stops
  bool started_ = false;
  bool wanted_ = false;
  bool stop_ = false;
};

class TPool {
 public:
  TPool() = default;
  TPool(const TPool&) = delete;
  TPool& operator=(const TPool&) = delete;
  // Only a test's pool is destroyed: the program's lives as long as the process.
  ~TPool() {
    for (void* block : blocks_) std::free(block);
  }

  static std::size_t Rounded(std::size_t size) { return (size + kGrain - 1) / kGrain * kGrain; }

  // One object, under the lock: for a thread whose cache is gone, and for a
  // test's pool used without one.
  void* Allocate(std::size_t size) {
    const std::size_t rounded = Rounded(size);
    const std::size_t cls = rounded / kGrain;
    std::lock_guard lock(mutex_);
    if (TFreeItem* item = chains_[cls]) {
      if (TFreeItem* next = item->Next) {
        next->NextChain = item->NextChain;
        chains_[cls] = next;
      } else {
        PopChainLocked(cls);
      }
      return item;
    }
    if (static_cast<std::size_t>(end_ - next_) < rounded) NewBlock();
    void* memory = next_;
    next_ += rounded;
    return memory;
  }

  void Release(void* memory, std::size_t size) noexcept {
    const std::size_t cls = Rounded(size) / kGrain;
    auto* item = static_cast<TFreeItem*>(memory);
    std::lock_guard lock(mutex_);
    // The item heads the first chain (or a new one).
    item->Next = chains_[cls];
    item->NextChain = chains_[cls] != nullptr ? chains_[cls]->NextChain : nullptr;
    chains_[cls] = item;
    has_chains_[cls].store(true, std::memory_order_relaxed);
  }

  // ---- For threads' caches
  // Whether a chain of the size class may be there; a hint read without the lock.
  bool MayHaveChain(std::size_t cls) const { return has_chains_[cls].load(std::memory_order_relaxed); }
  // A chain of freed objects of the size class, or nil.
  TFreeItem* TakeChain(std::size_t cls) {
    std::lock_guard lock(mutex_);
    TFreeItem* chain = chains_[cls];
    if (chain != nullptr) PopChainLocked(cls);
    return chain;
  }
  // A chain (ended by a nil Next) of freed objects of the size class.
  void GiveChain(std::size_t cls, TFreeItem* chain) noexcept {
    std::lock_guard lock(mutex_);
    chain->NextChain = chains_[cls];
    chains_[cls] = chain;
    has_chains_[cls].store(true, std::memory_order_relaxed);
  }
  // Fresh memory for a cache: a spare run, else kRunSize bytes of the block.
  std::pair<char*, char*> TakeRun() {
    std::lock_guard lock(mutex_);
    if (TSpareRun* run = spare_runs_) {
      spare_runs_ = run->Next;
      return {reinterpret_cast<char*>(run), run->End};
    }
    if (static_cast<std::size_t>(end_ - next_) < kRunSize) {
      char* const rest = next_;
      char* const rest_end = end_;
      NewBlock();
      KeepSpareLocked(rest, rest_end);
    }
    char* const run = next_;
    next_ += kRunSize;
    return {run, next_};
  }
  // The unused rest of a cache's run.
  void GiveRun(char* begin, char* end) noexcept {
    std::lock_guard lock(mutex_);
    KeepSpareLocked(begin, end);
  }

  std::size_t Blocks() {
    std::lock_guard lock(mutex_);
    return blocks_.size();
  }
  TBlockReserve& Reserve() { return reserve_; }

 private:
  void PopChainLocked(std::size_t cls) {
    chains_[cls] = chains_[cls]->NextChain;
    if (chains_[cls] == nullptr) has_chains_[cls].store(false, std::memory_order_relaxed);
  }
  // A piece too small for the largest object is left unused.
  void KeepSpareLocked(char* begin, char* end) noexcept {
    if (begin == nullptr || static_cast<std::size_t>(end - begin) < kLargestPooled) return;
    auto* run = reinterpret_cast<TSpareRun*>(begin);
    run->End = end;
    run->Next = spare_runs_;
    spare_runs_ = run;
  }

  // The rest of the current block is left to the caller (TakeRun keeps it).
  void NewBlock() {
    blocks_.reserve(blocks_.size() + 1);  // before the block, so that it cannot be lost
    void* block = blocks_.size() >= kBlocksBeforeReserve ? reserve_.Take() : nullptr;
    if (block == nullptr) block = NewHugeBlock();
    if (block == nullptr) throw std::bad_alloc();
    blocks_.push_back(block);
    next_ = static_cast<char*>(block);
    end_ = next_ + kBlockSize;
  }

  std::mutex mutex_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::vector<void*> blocks_;  // owned, for a test's pool to free
  TBlockReserve reserve_;
  std::array<TFreeItem*, kClasses> chains_{};
  std::array<std::atomic<bool>, kClasses> has_chains_{};
  TSpareRun* spare_runs_ = nullptr;
};

// A thread's run of fresh memory and its free lists, in front of a pool: most
// allocations and frees take no lock, and the objects one thread makes lie
// together instead of between another thread's (which would write to the same
// cache lines). Trivially destructible and constant-initialized, so that a
// thread_local one needs no guard.
class TCache {
 public:
  void* Allocate(TPool& pool, std::size_t size) {
    const std::size_t cls = TPool::Rounded(size) / kGrain;
    if (TFreeItem* item = free_[cls]) {
      free_[cls] = item->Next;
      if (count_[cls] > 0) --count_[cls];
      return item;
    }
    return AllocateSlow(pool, size);
  }

  void Release(TPool& pool, void* memory, std::size_t size) noexcept {
    const std::size_t cls = TPool::Rounded(size) / kGrain;
    auto* item = static_cast<TFreeItem*>(memory);
    item->Next = free_[cls];
    free_[cls] = item;
    if (++count_[cls] > 2 * kChainLength) GiveOlder(pool, cls);
  }

  // Everything the cache holds goes back to the pool.
  void GiveBack(TPool& pool) noexcept {
    for (std::size_t cls = 0; cls < kClasses; ++cls) {
      if (free_[cls] != nullptr) pool.GiveChain(cls, free_[cls]);
      free_[cls] = nullptr;
      count_[cls] = 0;
    }
    pool.GiveRun(next_, end_);
    next_ = end_ = nullptr;
  }

 private:
  void* AllocateSlow(TPool& pool, std::size_t size) {
    const std::size_t rounded = TPool::Rounded(size);
    const std::size_t cls = rounded / kGrain;
    if (pool.MayHaveChain(cls))
      if (TFreeItem* chain = pool.TakeChain(cls)) {
        free_[cls] = chain->Next;
        count_[cls] = kChainLength;  // a guess: the counts only decide when to give back
        return chain;
      }
    // A run's rest too small for the object stays unused (less than the
    // largest object).
    if (static_cast<std::size_t>(end_ - next_) < rounded) std::tie(next_, end_) = pool.TakeRun();
    void* memory = next_;
    next_ += rounded;
    return memory;
  }

  // The newest objects stay for the next ones of their size; the older ones
  // go back to the pool, where other threads find them.
  void GiveOlder(TPool& pool, std::size_t cls) noexcept {
    TFreeItem* last_kept = free_[cls];
    for (std::size_t i = 1; i < kChainLength && last_kept->Next != nullptr; ++i) last_kept = last_kept->Next;
    TFreeItem* older = last_kept->Next;
    last_kept->Next = nullptr;
    count_[cls] = kChainLength;
    if (older != nullptr) pool.GiveChain(cls, older);
  }

  char* next_ = nullptr;
  char* end_ = nullptr;
  std::array<TFreeItem*, kClasses> free_{};
  std::array<std::uint32_t, kClasses> count_{};
};

namespace {

// Never destroyed: objects freed during the program's exit (statics holding
// models) still find it.
TPool& Pool() {
  static TPool* pool = new TPool;
  return *pool;
}

// Each thread's cache in front of the program's pool. When the thread ends,
// what its cache holds goes back to the pool (TThreadEnd), and the objects it
// frees after that (in later thread-local destructors) go to the pool itself.
struct TThreadState {
  TCache Cache;
  bool Armed;   // TThreadEnd is made
  bool Closed;  // the cache was given back
};
thread_local TThreadState thread_state;

struct TThreadEnd {
  bool Armed = false;
  ~TThreadEnd() {
    thread_state.Cache.GiveBack(Pool());
    thread_state.Closed = true;
  }
};
thread_local TThreadEnd thread_end;

TThreadState& ArmedThreadState() {
  TThreadState& state = thread_state;
  if (!state.Armed) {
    state.Armed = true;
    thread_end.Armed = true;  // made on first use: its destructor gives the cache back
  }
  return state;
}

}  // namespace

// Under AddressSanitizer every object comes from the general heap, so that a
// use after free or a leak of a model object is still reported. GCC says so
// with __SANITIZE_ADDRESS__, clang (the fuzz tree) only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

TSeparatePool::TSeparatePool() : pool_(std::make_unique<TPool>()) {}

TSeparatePool::~TSeparatePool() = default;

void* TSeparatePool::Allocate(std::size_t size) {
  return pool_->Allocate(size);
}

void TSeparatePool::Release(void* memory, std::size_t size) noexcept {
  pool_->Release(memory, size);
}

std::size_t TSeparatePool::Blocks() const {
  return pool_->Blocks();
}

std::size_t TSeparatePool::ReadyBlocks() const {
  return pool_->Reserve().Ready();
}

void TSeparatePool::ReleaseReserve() {
  pool_->Reserve().Drop();
}

TSeparatePool::TThreadCache::TThreadCache(TSeparatePool& pool)
    : pool_(*pool.pool_), cache_(std::make_unique<TCache>()) {}

TSeparatePool::TThreadCache::~TThreadCache() {
  cache_->GiveBack(pool_);
}

void* TSeparatePool::TThreadCache::Allocate(std::size_t size) {
  return cache_->Allocate(pool_, size);
}

void TSeparatePool::TThreadCache::Release(void* memory, std::size_t size) noexcept {
  cache_->Release(pool_, memory, size);
}

void* Allocate(std::size_t size) {
  if (!kPooled || size > kLargestPooled) return ::operator new(size);
  TThreadState& state = ArmedThreadState();
  if (state.Closed) return Pool().Allocate(size);
  return state.Cache.Allocate(Pool(), size);
}

void Release(void* memory, std::size_t size) noexcept {
  if (memory == nullptr) return;
  if (!kPooled || size > kLargestPooled) {
    // Unsized: clang 14 declares the sized form only with -fsized-deallocation.
    ::operator delete(memory);
    return;
  }
  TThreadState& state = ArmedThreadState();
  if (state.Closed)
    Pool().Release(memory, size);
  else
    state.Cache.Release(Pool(), memory, size);
}

void ReleaseReserve() {
  if (kPooled) Pool().Reserve().Drop();
}

}  // namespace qln::object_pool

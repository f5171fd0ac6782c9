#include "rtl/object_pool.h"

#include <array>
#include <condition_variable>
#include <memory>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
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

struct TFreeItem {
  TFreeItem* Next;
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

 private:
  void Fill() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return wanted_ || stop_; });
      if (stop_) return;
      wanted_ = false;
      while (ready_.size() < kReserveBlocks && !stop_) {
        lock.unlock();
        void* block = NewHugeBlock();
        if (block != nullptr)
          for (std::size_t at = 0; at < kBlockSize; at += 4096) static_cast<volatile char*>(block)[at] = 0;
        lock.lock();
        if (block == nullptr) break;  // the reader will meet the shortage itself
        ready_.push_back(block);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<void*> ready_;
  std::thread thread_;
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

  void* Allocate(std::size_t size) {
    const std::size_t rounded = Rounded(size);
    std::lock_guard lock(mutex_);
    TFreeItem*& head = free_[rounded / kGrain];
    if (head != nullptr) {
      TFreeItem* item = head;
      head = item->Next;
      return item;
    }
    if (static_cast<std::size_t>(end_ - next_) < rounded) NewBlock();
    void* memory = next_;
    next_ += rounded;
    return memory;
  }

  void Release(void* memory, std::size_t size) noexcept {
    auto* item = static_cast<TFreeItem*>(memory);
    std::lock_guard lock(mutex_);
    TFreeItem*& head = free_[Rounded(size) / kGrain];
    item->Next = head;
    head = item;
  }

  std::size_t Blocks() {
    std::lock_guard lock(mutex_);
    return blocks_.size();
  }

 private:
  static std::size_t Rounded(std::size_t size) { return (size + kGrain - 1) / kGrain * kGrain; }

  // The rest of the current block is left unused: at most one object's worth.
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
  std::array<TFreeItem*, kLargestPooled / kGrain + 1> free_{};
};

namespace {

// Never destroyed: objects freed during the program's exit (statics holding
// models) still find it.
TPool& Pool() {
  static TPool* pool = new TPool;
  return *pool;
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

void* Allocate(std::size_t size) {
  if (!kPooled || size > kLargestPooled) return ::operator new(size);
  return Pool().Allocate(size);
}

void Release(void* memory, std::size_t size) noexcept {
  if (memory == nullptr) return;
  if (!kPooled || size > kLargestPooled) {
    // Unsized: clang 14 declares the sized form only with -fsized-deallocation.
    ::operator delete(memory);
    return;
  }
  Pool().Release(memory, size);
}

}  // namespace qln::object_pool

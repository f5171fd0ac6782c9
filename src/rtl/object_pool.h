// Memory for many small objects that live about as long as each other: the
// objects of a schema model (hundreds of thousands of columns, keys and links
// for a large schema). They are carved from large blocks instead of being
// asked of the general heap one by one: most of the cost of building a model
// was the first touch of each fresh page the heap handed out, and large blocks
// can be backed by huge pages, which the kernel maps hundreds of times fewer
// at a time. A freed object's memory goes to a free list of its size and is
// reused by the next object of that size; the blocks stay with the process,
// as the general heap keeps what it grew to.
#pragma once

#include <cstddef>
#include <memory>

namespace qln::object_pool {

// Memory for an object of `size` bytes, aligned for any object type; throws
// std::bad_alloc when there is none. Thread-safe: each thread allocates
// through a cache of its own, and memory freed by another thread than the
// one that took it is reused all the same.
void* Allocate(std::size_t size);
// Gives back what Allocate(size) returned, with the same size.
void Release(void* memory, std::size_t size) noexcept;
// Once a large model has been made, the pool keeps a few blocks ready ahead
// (touched, so resident). This hands them back to the heap: asked when a large
// model was freed, whose memory the pool reuses before it needs a block again,
// which then asks for blocks ahead anew.
void ReleaseReserve();

// Derived from, it makes a class's objects come from the pool (it adds no
// bytes to them): a model's objects, link ends and link lists.
struct TPooled {
  static void* operator new(std::size_t size) { return Allocate(size); }
  static void operator delete(void* memory, std::size_t size) noexcept { Release(memory, size); }
};

// A pool apart from the one above, for the pool's own tests: the sanitizer
// builds, where Allocate and Release go to the general heap, still test it.
// Objects up to 4,096 bytes; its memory goes with it.
class TPool;
class TCache;
class TSeparatePool {
 public:
  TSeparatePool();
  ~TSeparatePool();
  void* Allocate(std::size_t size);
  void Release(void* memory, std::size_t size) noexcept;
  // The 2 MB blocks taken so far.
  std::size_t Blocks() const;
  // The blocks made ready ahead and not taken yet, and ReleaseReserve.
  std::size_t ReadyBlocks() const;
  void ReleaseReserve();

  // A cache in front of this pool, as every thread has one in front of the
  // program's pool: a run of fresh memory and free lists of its own, moving
  // memory to and from the pool in batches. Used by one thread at a time; what
  // it holds goes back to the pool when it goes.
  class TThreadCache {
   public:
    explicit TThreadCache(TSeparatePool& pool);
    ~TThreadCache();
    TThreadCache(const TThreadCache&) = delete;
    TThreadCache& operator=(const TThreadCache&) = delete;
    void* Allocate(std::size_t size);
    void Release(void* memory, std::size_t size) noexcept;

   private:
    TPool& pool_;
    std::unique_ptr<TCache> cache_;
  };

 private:
  std::unique_ptr<TPool> pool_;
};

}  // namespace qln::object_pool

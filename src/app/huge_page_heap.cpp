// Linked into the programs that allocate through jemalloc (the top-level
// CMakeLists.txt, qln_use_program_allocator), never into a library: it sets up
// the heap of the whole process.
//
// A large model's heap is hundreds of MB of fresh memory, and on the virtual
// machines users run us on a fresh 4 KB page costs many times more once a
// process is that large; huge pages (2 MB) take one fault where small ones
// take 512, and miss the TLB less. The heap asks for them from the first
// block it maps once this file's hooks are in place (the few the allocator
// maps while the libraries start stay as they are: advised, they made
// `quillon -?` 15 MB instead of 9): a run too small to fill one maps no more
// for it (`quillon -?` and a compare of two one-table scripts kept their size
// to the 100 KB), while the kernel's work on small pages was a sixth of a
// compare of 2,000 tables when the advice waited until the heap had grown to
// 64 MB.
#include <jemalloc/jemalloc.h>
#include <sys/mman.h>

#include <cstddef>

#include "rtl/hooks.h"

// Large blocks (a script's text, the update script) come from the main
// arena too, not from one of their own that hands its memory back at once:
// there they took fresh pages again for every script read. Every thread
// allocates from that one arena (each through a cache of its own): a side
// read on a thread of its own took an arena without the huge pages below,
// and the kernel's work on its small pages took a tenth of a large compare.
//
// No memory from sbrk (dss:disabled): the heap maps all of it, which the
// merge hook below relies on.
extern "C" {
const char* malloc_conf = "oversize_threshold:0,narenas:1,dss:disabled";
}

namespace {

extent_hooks_t* jemalloc_hooks = nullptr;  // the allocator's own, which do the work
extent_hooks_t advising_hooks;

constexpr std::size_t kHugePage = std::size_t{2} << 20;  // x86-64 and arm64

void* AllocAdvised(extent_hooks_t* /*hooks*/, void* new_addr, std::size_t size, std::size_t alignment, bool* zero,
                   bool* commit, unsigned arena_ind) {
  // The kernel backs only whole aligned 2 MB spans of an advised block with
  // huge pages. The allocator maps its blocks (2, 5, 6, 7 MB, ...) wherever
  // the kernel puts them, often just below a thread's stack and off the
  // boundary: such a block took every one of its pages as a fault of its own,
  // a third of the faults of a compare of 2,000 tables.
  if (new_addr == nullptr && size >= kHugePage && alignment < kHugePage) alignment = kHugePage;
  void* memory = jemalloc_hooks->alloc(jemalloc_hooks, new_addr, size, alignment, zero, commit, arena_ind);
#if defined(MADV_HUGEPAGE)
  // Only advice: where the kernel has huge pages off, nothing changes.
  if (memory != nullptr) madvise(memory, size, MADV_HUGEPAGE);
#endif
  return memory;
}

// Whether two neighbouring blocks may become one: always, since every block
// is mapped (no sbrk). The allocator's own merge asks for the calling
// thread's allocator state first, and a thread whose first call is a free,
// or one that is ending, makes that state then, allocating while it holds
// the heap's locks: with any hooks of our own in place that thread waited on
// itself, and the compare hung (a lookup freed first thing on a thread of
// its own did it). The allocator calls its own merge without that question
// only while its hooks are its own.
bool MergeMapped(extent_hooks_t* /*hooks*/, void* /*addr_a*/, std::size_t /*size_a*/, void* /*addr_b*/,
                 std::size_t /*size_b*/, bool /*committed*/, unsigned /*arena_ind*/) {
  return false;  // false: merged
}

// The pages of what was freed go back to the system now instead of after
// the allocator's decay time: asked once a large model is cleared. The
// calling thread's cache goes back first, so that its pages can go too.
void ReturnFreedPages() {
  static_assert(MALLCTL_ARENAS_ALL == 4096, "the name below spells the number");
  mallctl("thread.tcache.flush", nullptr, nullptr, nullptr, 0);
  mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
}

// The one arena (0) holds nearly all of a model. Its other operations stay
// the allocator's own: they work on any of its extents and ask nothing of
// the calling thread.
struct TInstall {
  TInstall() {
    qln::SetReturnFreedMemoryProc(ReturnFreedPages);
    extent_hooks_t* current = nullptr;
    std::size_t length = sizeof current;
    if (mallctl("arena.0.extent_hooks", &current, &length, nullptr, 0) != 0 || current == nullptr) return;
    jemalloc_hooks = current;
    advising_hooks = *current;
    advising_hooks.alloc = AllocAdvised;
    advising_hooks.merge = MergeMapped;
    extent_hooks_t* ours = &advising_hooks;
    mallctl("arena.0.extent_hooks", nullptr, nullptr, &ours, sizeof ours);
  }
};
const TInstall install;

}  // namespace

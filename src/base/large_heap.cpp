#include "base/large_heap.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tundrix {

void PutHeapOnLargePages(std::size_t reserve) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    // The largest threshold the C library takes: blocks below it come from
    // the heap, which is on large pages, rather than each from a mapping of
    // its own, which is not.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // The heap grows and shrinks in large steps, so that the part advised
    // below is the part used.
    mallopt(M_TOP_PAD, static_cast<int>(reserve));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * reserve));
    // One large block makes the heap grow now, by the block and the step;
    // freed, it stays as the heap's free top.
    void* block = std::malloc(reserve / 4);
    if (!block) return;
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const auto from = (at + kLargePage - 1) / kLargePage * kLargePage;
    const auto to = reinterpret_cast<std::uintptr_t>(::sbrk(0)) / kLargePage * kLargePage;
    std::free(block);
    // Only a block that did come from the heap's top (under a sanitizer's
    // allocator, for one, it does not) marks out the heap's new part.
    if (to <= from || to - from > 2 * reserve) return;
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    // The heap's top now starts where the block did, below the first large
    // page: a block that is kept for good fills it up to that page, so that
    // what the command builds lies on large pages from its first byte. It
    // is only address space; nothing of it is written. (Volatile: a block
    // kept where nothing reads it is otherwise dropped by the compiler,
    // call and all, and the command's first allocations then fall below
    // the large pages after all.)
    static void* volatile filler = nullptr;
    if (from - at > 64) filler = std::malloc(from - at - 8);
#else
    (void)reserve;
#endif
}

}  // namespace tundrix

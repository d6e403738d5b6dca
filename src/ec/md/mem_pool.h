// ec::cMemPool: three pre-sized block classes with a heap fallback.
//
// Each class is one slab (block size x count, starting on a cache line, allocated
// untouched, so unused blocks cost no memory) and a LIFO stack of its free
// blocks. Class 1 is made by Create(); classes 2 and 3 on first use. Alloc(size)
// picks a class by size (see Alloc) and falls back to an exact heap allocation;
// Free() returns a block to the class whose slab holds it, any other block to
// the heap.
//
// Thread-safety: the pool itself is not thread-safe. A shared pool is used only
// through AllocLocked()/FreeLocked(), which take the critical section given to
// Create() (when there is one).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ec/md/critsec.h"

namespace ec {
inline namespace ixomd {

class cMemPool {
public:
    // Class 2 always has this many blocks, whatever Create() is given.
    static constexpr uint32_t kClass2Count = 16384;

    cMemPool() = default;
    ~cMemPool() { Destroy(); }
    cMemPool(const cMemPool&) = delete;
    cMemPool& operator=(const cMemPool&) = delete;

    // Sizes are rounded up to multiples of 16. Allocates class 1 (untouched)
    // and fills its free stack so that consecutive allocations return
    // ascending addresses. `cs` (may be null) guards the locked operations and
    // must outlive the pool. False when class 1 cannot be allocated (the pool
    // then serves from the other classes and the heap).
    bool Create(size_t size1, uint32_t count1, size_t size2, size_t size3, uint32_t count3,
                cCritSec* cs);
    // Frees the slabs and stacks. Heap blocks still out are their owners'.
    void Destroy();

    // A block of at least `size` bytes, or null; `*granted` (may be null)
    // receives the usable size (0 on failure).
    void* Alloc(size_t size, size_t* granted = nullptr);
    // Returns a block; null is ignored.
    void Free(void* block);

    void* AllocLocked(size_t size, size_t* granted = nullptr) {
        cOptLock g(cs_);
        return Alloc(size, granted);
    }
    void FreeLocked(void* block) {
        cOptLock g(cs_);
        Free(block);
    }

    // Batch forms: one lock for `n` blocks. AllocManyLocked fills out[i] with a block
    // of sizes[i] bytes (null where none could be had) and returns how many it got.
    // Both keep the lock only for the stack moves: a shared pool's lock is wanted by
    // every thread that passes blocks on.
    size_t AllocManyLocked(const size_t* sizes, size_t n, void** out);
    void FreeManyLocked(void* const* blocks, size_t n);

    cCritSec* Lock() const { return cs_; }
    // Blocks currently out on the heap.
    int64_t HeapCount() const { return heap_count_; }
    // Free blocks of class 1..3 (0 for a class not yet made).
    uint32_t FreeBlocks(int cls) const;
    size_t BlockSize(int cls) const;

private:
    struct Class {
        size_t size = 0;     // block size, multiple of 16
        uint32_t count = 0;  // blocks in the slab
        char* slab = nullptr;
        void** stack = nullptr;  // free blocks; top is the next to hand out
        uint32_t top = 0;
        bool tried = false;  // creation attempted (success or not)
        // ceil(2^48 / size) when (offset * it) >> 48 is the exact block index of
        // every offset in the slab; 0: divide.
        uint64_t index_mul = 0;
    };

    static bool Make(Class* c);
    static void* Pop(Class* c);
    static bool Owns(const Class& c, const void* p);
    // The start of the block of c's slab that holds p.
    static char* BlockStart(const Class& c, const void* p);

    Class cls_[3];
    cCritSec* cs_ = nullptr;
    int64_t heap_count_ = 0;
};

// The library-wide pool of the dispatch queues: 65536 blocks of 320 bytes,
// 16384 of 640, 512 of 2048, with its own critical section. Made on first use and
// kept to the end of the process, never freed (see SharedBufs).
cMemPool& GlobalPool();

}  // namespace ixomd
}  // namespace ec

// ec::memory: a pool of fixed-size blocks in up to 16 size classes.
//
// Each class is one heap area cut into equal blocks (sizes rounded up to a
// multiple of 16) with a stack of the free ones; Malloc and Free allocate
// nothing themselves. Whatever the pool cannot serve, the caller takes from
// the general heap (malloc/free); ec::mem_free gives a block back wherever it
// came from.
//
// Thread safety: with a lock given to the constructor, AddClass, Malloc, Free,
// BlockSize and Realloc may be called from any thread. Without one, a single
// thread at a time. The destructor takes no lock and frees every class, so
// blocks still in use become invalid: destroy the pool last.
//
//   std::mutex lock;
//   auto pool = std::make_shared<ec::memory>(16384, 64, 262144, 16, 524288, 8, &lock);
//   size_t got = 0;
//   void* p = pool->Malloc(1000, &got);   // a 16384-byte block, got == 16384
//   pool->Free(p);
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace ec {

class memory {
public:
    static constexpr int kMaxClasses = 16;

    // Adds the three classes in this order (a zero size or count adds none).
    // `lock` is owned by the caller and must outlive the pool; may be null.
    memory(size_t size1, size_t count1, size_t size2, size_t count2, size_t size3, size_t count3,
           std::mutex* lock = nullptr);
    ~memory();
    memory(const memory&) = delete;
    memory& operator=(const memory&) = delete;

    // Adds a class of `count` blocks of `size` bytes (rounded up to 16).
    // A zero size or count, a 17th class or a failed allocation adds nothing.
    void AddClass(size_t size, size_t count);

    // A block of the smallest class whose blocks hold `size`, falling back to
    // the next larger class only (at most two classes are tried). Null when
    // neither has a free block or no class is large enough. `*block_size` (if
    // given) gets the size of the block handed out.
    void* Malloc(size_t size, size_t* block_size);

    // Takes a block back. True for null and for a block of one of the classes;
    // false for any other pointer, which the caller then frees to the heap.
    // Giving one block back twice is not detected.
    bool Free(void* p);

    // Block size of the class holding `p`, 0 for a pointer not from the pool.
    size_t BlockSize(const void* p);

    // Resizes pool blocks and heap blocks alike. Size 0 frees `p` and gives
    // null. A pool block that already holds `size` without wasting more than
    // half is kept. On failure the result is null, `*out_size` is 0 and `p` is
    // untouched. `*out_size` gets the usable size of the result.
    void* Realloc(void* p, size_t size, size_t* out_size);

    int class_count() const { return count_; }

private:
    struct Class {
        size_t block_size;
        size_t block_count;
        size_t free_count;
        void** stack;
        uint8_t* area;
        bool Holds(const void* p) const {
            auto* b = static_cast<const uint8_t*>(p);
            return b >= area && b < area + block_size * block_count;
        }
    };

    Class* Find(const void* p) const;  // REQUIRES: the lock is held

    std::mutex* lock_;
    int count_ = 0;
    Class* classes_[kMaxClasses] = {};
};

// Storage helpers used by every buffer of the library: take from the pool
// when one is given and it serves the size, else from the heap; give back to
// the pool when it holds the block, else to the heap.
void* mem_alloc(memory* pool, size_t size, size_t* got);
void mem_free(memory* pool, void* p);

}  // namespace ec

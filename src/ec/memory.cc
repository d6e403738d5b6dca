/*
 * Implements the block pool. Each class owns one malloc'd area and a stack of pointers to its free
 * blocks, and classes_ is kept sorted by block size so Malloc can scan upward for the smallest
 * fit. Every pool operation holds the caller's optional mutex through OptionalLock. Realloc,
 * mem_alloc and mem_free combine the pool with the general heap. They tell the two apart by
 * whether some class's area contains the pointer.
 */
#include "ec/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ec {
namespace {

// Holds the pool's optional lock for one scope.
class OptionalLock {
public:
    explicit OptionalLock(std::mutex* m) : m_(m) {
        if (m_ != nullptr) m_->lock();
    }
    ~OptionalLock() {
        if (m_ != nullptr) m_->unlock();
    }
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    std::mutex* m_;
};

}  // namespace

memory::memory(size_t size1, size_t count1, size_t size2, size_t count2, size_t size3,
               size_t count3, std::mutex* lock)
    : lock_(lock) {
    AddClass(size1, count1);
    AddClass(size2, count2);
    AddClass(size3, count3);
}

memory::~memory() {
    for (int i = 0; i < count_; ++i) {
        free(classes_[i]->area);
        free(classes_[i]->stack);
        delete classes_[i];
    }
}

void memory::AddClass(size_t size, size_t count) {
    if (size == 0 || count == 0) return;
    OptionalLock guard(lock_);
    if (count_ >= kMaxClasses) return;
    // Keeps the rounding below from wrapping. For example, size 1000 rounds to 1008 and 16384
    // stays 16384.
    if (size > SIZE_MAX - 15) return;
    size = (size + 15) & ~static_cast<size_t>(15);
    // Rejects counts whose area or stack size in bytes would overflow size_t.
    if (count > SIZE_MAX / size || count > SIZE_MAX / sizeof(void*)) return;
    auto* area = static_cast<uint8_t*>(malloc(size * count));
    auto** stack = static_cast<void**>(malloc(sizeof(void*) * count));
    // If either allocation or the Class itself fails, no class is added and nothing is kept.
    Class* c = (area != nullptr && stack != nullptr) ? new (std::nothrow) Class : nullptr;
    if (c == nullptr) {
        free(area);
        free(stack);
        return;
    }
    // Block 0 on top, so successive takes go up in address order.
    for (size_t i = 0; i < count; ++i) stack[i] = area + (count - 1 - i) * size;
    *c = Class{size, count, count, stack, area};
    classes_[count_++] = c;
    // Malloc relies on ascending block sizes to reach the smallest fitting class first.
    // stable_sort keeps equal sizes in the order they were added.
    std::stable_sort(classes_, classes_ + count_,
                     [](const Class* a, const Class* b) { return a->block_size < b->block_size; });
}

void* memory::Malloc(size_t size, size_t* block_size) {
    OptionalLock guard(lock_);
    int tried = 0;
    // tried counts only classes big enough for size, so at most the smallest fit and the next
    // larger one are tried. With classes of 16384, 262144 and 524288 bytes, a 1000-byte request
    // never reaches the 524288 class.
    for (int i = 0; i < count_ && tried < 2; ++i) {
        Class* c = classes_[i];
        if (c->block_size < size) continue;
        ++tried;
        if (c->free_count == 0) continue;
        void* p = c->stack[--c->free_count];
        if (block_size != nullptr) *block_size = c->block_size;
        return p;
    }
    return nullptr;
}

memory::Class* memory::Find(const void* p) const {
    for (int i = 0; i < count_; ++i) {
        if (classes_[i]->Holds(p)) return classes_[i];
    }
    return nullptr;
}

bool memory::Free(void* p) {
    if (p == nullptr) return true;
    OptionalLock guard(lock_);
    Class* c = Find(p);
    if (c == nullptr) return false;
    // The bound keeps the free stack within its block_count entries.
    if (c->free_count < c->block_count) c->stack[c->free_count++] = p;
    return true;
}

size_t memory::BlockSize(const void* p) {
    if (p == nullptr) return 0;
    OptionalLock guard(lock_);
    Class* c = Find(p);
    return c == nullptr ? 0 : c->block_size;
}

void* memory::Realloc(void* p, size_t size, size_t* out_size) {
    size_t dummy = 0;
    if (out_size == nullptr) out_size = &dummy;
    if (p == nullptr) {
        void* n = Malloc(size, out_size);
        if (n == nullptr) {
            n = malloc(size);
            *out_size = n != nullptr ? size : 0;
        }
        return n;
    }
    if (size == 0) {
        if (!Free(p)) free(p);
        *out_size = 0;
        return nullptr;
    }
    size_t old_size = BlockSize(p);
    if (old_size == 0) {  // a heap block
        void* n = realloc(p, size);
        *out_size = n != nullptr ? size : 0;
        return n;
    }
    // The block is kept when it fits and is no more than twice the request. A 16384-byte block
    // serves any request from 8193 to 16384 bytes in place.
    if (old_size >= size && old_size / 2 < size) {
        *out_size = old_size;
        return p;
    }
    size_t new_size = 0;
    void* n = Malloc(size, &new_size);
    if (n == nullptr) {
        n = malloc(size);
        new_size = size;
    }
    if (n == nullptr) {
        *out_size = 0;
        return nullptr;
    }
    // Equal sizes mean the new block is no better fit. It goes back wherever it came from, and p
    // stays.
    if (new_size == old_size) {  // no better block than the one we hold
        mem_free(this, n);
        *out_size = old_size;
        return p;
    }
    // Copies only what both blocks can hold, then returns the old block to its class.
    memcpy(n, p, std::min(size, old_size));
    Free(p);
    *out_size = new_size;
    return n;
}

void* mem_alloc(memory* pool, size_t size, size_t* got) {
    size_t dummy = 0;
    if (got == nullptr) got = &dummy;
    if (pool != nullptr) {
        void* p = pool->Malloc(size, got);
        if (p != nullptr) return p;
    }
    // A zero size asks the heap for one byte, so a non-null result still means success while *got
    // reports 0.
    void* p = malloc(size == 0 ? 1 : size);
    *got = p != nullptr ? size : 0;
    return p;
}

void mem_free(memory* pool, void* p) {
    if (p == nullptr) return;
    // Any pointer no class holds is treated as a heap block.
    if (pool != nullptr && pool->Free(p)) return;
    free(p);
}

}  // namespace ec

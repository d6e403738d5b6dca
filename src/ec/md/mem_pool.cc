#include "ec/md/mem_pool.h"

#include <cstdlib>
#include <cstring>

#include "platform/prefetch.h"

namespace ec {
inline namespace ixomd {

namespace {

size_t RoundUp16(size_t n) { return n > SIZE_MAX - 15 ? 0 : (n + 15) & ~static_cast<size_t>(15); }

}  // namespace

bool cMemPool::Make(Class* c) {
    c->tried = true;
    if (c->size == 0 || c->count == 0) return false;
    if (c->size > SIZE_MAX / c->count) return false;
    // A large slab is fresh pages: nothing is touched until a block is used. It
    // starts on a cache line, so a block whose size is a multiple of 64 has lines
    // of its own: blocks are written on one core and read on another, and a line
    // shared with the neighbouring block would move between cores for both.
    void* slab = nullptr;
    if (posix_memalign(&slab, 64, c->size * c->count) != 0) slab = nullptr;
    c->slab = static_cast<char*>(slab);
    c->stack = static_cast<void**>(std::malloc(sizeof(void*) * c->count));
    if (c->slab == nullptr || c->stack == nullptr) {
        std::free(c->slab);
        std::free(c->stack);
        c->slab = nullptr;
        c->stack = nullptr;
        return false;
    }
    // The product is exact while offset * error < 2^48 / size, error < 1: true for
    // every offset when size * size * count < 2^48.
    const unsigned __int128 span = static_cast<unsigned __int128>(c->size) * c->size * c->count;
    c->index_mul = span < (static_cast<unsigned __int128>(1) << 48)
                       ? ((uint64_t{1} << 48) + c->size - 1) / c->size
                       : 0;
    // Highest block at the bottom, lowest on top: pops ascend.
    for (uint32_t i = 0; i < c->count; ++i) c->stack[i] = c->slab + c->size * (c->count - 1 - i);
    c->top = c->count;
    return true;
}

void* cMemPool::Pop(Class* c) {
    if (c->top == 0) return nullptr;
    return c->stack[--c->top];
}

bool cMemPool::Owns(const Class& c, const void* p) {
    if (c.slab == nullptr) return false;
    const char* q = static_cast<const char*>(p);
    return q >= c.slab && q < c.slab + c.size * c.count;
}

bool cMemPool::Create(size_t size1, uint32_t count1, size_t size2, size_t size3, uint32_t count3,
                      cCritSec* cs) {
    Destroy();
    cs_ = cs;
    cls_[0].size = RoundUp16(size1);
    cls_[0].count = count1;
    cls_[1].size = RoundUp16(size2);
    cls_[1].count = kClass2Count;
    cls_[2].size = RoundUp16(size3);
    cls_[2].count = count3;
    return Make(&cls_[0]);
}

void cMemPool::Destroy() {
    for (Class& c : cls_) {
        std::free(c.slab);
        std::free(c.stack);
        c = Class();
    }
}

void* cMemPool::Alloc(size_t size, size_t* granted) {
    Class& c1 = cls_[0];
    Class& c2 = cls_[1];
    Class& c3 = cls_[2];
    void* p = nullptr;
    size_t got = 0;
    if (size <= c1.size && c1.top > 0) {
        p = Pop(&c1);
        got = c1.size;
    } else if (size > c2.size) {
        if (size <= c3.size) {
            if (!c3.tried) Make(&c3);
            if ((p = Pop(&c3)) != nullptr) got = c3.size;
        }
    } else {
        if (!c2.tried) Make(&c2);
        if ((p = Pop(&c2)) != nullptr) {
            got = c2.size;
        } else {
            if (!c3.tried) Make(&c3);
            // Class 3 lends to class-2 requests only while more than half of
            // it is free, so large requests keep their blocks.
            if (static_cast<uint64_t>(c3.top) * 2 > c3.count) {
                p = Pop(&c3);
                got = c3.size;
            }
        }
    }
    if (p == nullptr) {
        p = std::malloc(size == 0 ? 1 : size);
        if (p != nullptr) {
            ++heap_count_;
            got = size;
        } else {
            got = 0;
        }
    }
    if (granted != nullptr) *granted = got;
    return p;
}

char* cMemPool::BlockStart(const Class& c, const void* p) {
    const size_t off = static_cast<size_t>(static_cast<const char*>(p) - c.slab);
    // Returned blocks are counted in the millions a second: no divide.
    const size_t idx = c.index_mul != 0
                           ? static_cast<size_t>((static_cast<unsigned __int128>(off) * c.index_mul) >> 48)
                           : off / c.size;
    return c.slab + idx * c.size;
}

void cMemPool::Free(void* block) {
    if (block == nullptr) return;
    for (Class& c : cls_) {
        if (!Owns(c, block)) continue;
        // A stack that is already full means a double free; dropping it keeps
        // the stack within bounds.
        if (c.top < c.count) c.stack[c.top++] = BlockStart(c, block);
        return;
    }
    std::free(block);
    --heap_count_;
}

size_t cMemPool::AllocManyLocked(const size_t* sizes, size_t n, void** out) {
    cOptLock g(cs_);
    // The requests class 1 serves come off its stack in one run, as Alloc would give them.
    Class& c1 = cls_[0];
    size_t i = 0;
    uint32_t top = c1.top;
    while (i < n && sizes[i] <= c1.size && top > 0) out[i++] = c1.stack[--top];
    c1.top = top;
    size_t got = i;
    for (; i < n; ++i) got += (out[i] = Alloc(sizes[i])) != nullptr;
    return got;
}

void cMemPool::FreeManyLocked(void* const* blocks, size_t n) {
    // Class 1 is made with the pool and does not change while it is shared: its
    // blocks are found before the lock. Classes 2 and 3 are made under the lock.
    constexpr size_t kStep = 256;
    const Class& c1 = cls_[0];
    char* ones[kStep];
    void* others[kStep];
    for (size_t at = 0; at < n; at += kStep) {
        const size_t m = n - at < kStep ? n - at : kStep;
        size_t n1 = 0, n2 = 0;
        for (size_t i = 0; i < m; ++i) {
            void* p = blocks[at + i];
            if (p == nullptr) continue;
            if (Owns(c1, p)) {
                ones[n1++] = BlockStart(c1, p);
            } else {
                others[n2++] = p;
            }
        }
        cOptLock g(cs_);
        Class& c = cls_[0];
        // The stack's top lines were last read by the threads that took blocks:
        // all of them are asked for at once, before any is written.
        const uint32_t top = c.top;
        const size_t room = c.count - top;
        const size_t put = n1 < room ? n1 : room;
        void** dst = c.stack + top;
        for (size_t k = 0; k < put; k += 8) platform::PrefetchLineForWrite(dst + k);
        if (put != 0) platform::PrefetchLineForWrite(dst + put - 1);
        std::memcpy(dst, ones, put * sizeof(void*));
        c.top = static_cast<uint32_t>(top + put);
        for (size_t k = 0; k < n2; ++k) Free(others[k]);
    }
}

uint32_t cMemPool::FreeBlocks(int cls) const {
    return cls >= 1 && cls <= 3 ? cls_[cls - 1].top : 0;
}

size_t cMemPool::BlockSize(int cls) const { return cls >= 1 && cls <= 3 ? cls_[cls - 1].size : 0; }

namespace {

struct GlobalPoolHolder {
    cCritSec cs;  // made before the pool, destroyed after it
    cMemPool pool;
    GlobalPoolHolder() { pool.Create(320, 65536, 640, 2048, 512, &cs); }
};

}  // namespace

cMemPool& GlobalPool() {
    // Never destroyed, as the shared buffers (see SharedBufs): dispatch threads of an
    // object not released free their blocks while static objects are destroyed.
    static GlobalPoolHolder* const holder = new GlobalPoolHolder;
    return holder->pool;
}

}  // namespace ixomd
}  // namespace ec

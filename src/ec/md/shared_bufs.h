// ec::cSharedBufs: fixed-size buffers with a reference count, lent out of one slab.
//
// A session copies a received frame, inflated, into one of these buffers; when the
// frame is a record batch that goes to the dispatch queues, each queued record is a
// reference into the buffer instead of a copy of its own, and the buffer goes back
// once the last of them has been dispatched. When every buffer is lent out, callers
// use buffers of their own (and the records are copied as before): nothing waits for
// a buffer and the memory stays bounded.
//
// The slab (kCount x kBufSize bytes, starting on a page) is allocated untouched on
// the first Take, so buffers never used cost no memory, and kept until the object is
// destroyed; a buffer is found from any pointer into it by its offset (Holder).
//
//   uint8_t* b = bufs.Take();          // one reference: the caller's
//   fill b; bufs.AddRefs(b, n);        // n more, one per record handed on
//   bufs.Release(b);                   // the caller's; the last one returns it
//
// Threads: every member from any thread. Take and the last Release take the lock
// for a stack move; AddRefs, Release and Holder are otherwise lock-free.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ec/md/critsec.h"

namespace ec {
inline namespace ixomd {

class cSharedBufs {
public:
    // Bytes of a buffer: one received frame, header included, at its largest.
    static constexpr size_t kBufSize = 32768;
    static constexpr uint32_t kCount = 512;

    cSharedBufs() = default;
    ~cSharedBufs();
    cSharedBufs(const cSharedBufs&) = delete;
    cSharedBufs& operator=(const cSharedBufs&) = delete;

    // A free buffer (kBufSize bytes, 64-byte aligned) holding one reference, or
    // null when all are lent out or the slab cannot be allocated.
    uint8_t* Take();
    // The start of the buffer that holds `p`, or null when `p` lies in none.
    uint8_t* Holder(const void* p) const {
        const uint8_t* slab = slab_.load(std::memory_order_acquire);
        const uintptr_t off = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(slab);
        if (slab == nullptr || off >= kCount * kBufSize) return nullptr;
        return const_cast<uint8_t*>(slab) + (off & ~(kBufSize - 1));
    }
    // `n` more references to `buf` (a buffer the caller holds a reference to).
    void AddRefs(uint8_t* buf, uint32_t n) {
        refs_[Index(buf)].n.fetch_add(n, std::memory_order_relaxed);
    }
    // Drops `n` references; the last one returns the buffer.
    void Release(uint8_t* buf, uint32_t n = 1);
    // Buffers not lent out (all of them before the first Take).
    uint32_t FreeCount() const;

private:
    struct alignas(64) Refs {
        std::atomic<uint32_t> n{0};
    };
    uint32_t Index(const uint8_t* buf) const {
        return static_cast<uint32_t>((buf - slab_.load(std::memory_order_relaxed)) / kBufSize);
    }

    alignas(64) std::atomic<uint8_t*> slab_{nullptr};
    // On a line of its own: the lock is taken for every buffer lent, while slab_ is
    // read for every record dispatched.
    alignas(64) mutable cCritSec cs_;  // guards the stack, top_ and the slab's creation
    bool tried_ = false;
    uint32_t* stack_ = nullptr;  // free buffer indices; top_ is the next to lend
    uint32_t top_ = 0;
    std::unique_ptr<Refs[]> refs_;
};

// The library-wide buffers of the sessions' inflated frames. Made on first use and
// kept to the end of the process, never freed: threads of an interface object that
// was not released (the application exits without Release) may still touch them
// while static objects are destroyed.
cSharedBufs& SharedBufs();

}  // namespace ixomd
}  // namespace ec

#include "ec/md/shared_bufs.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace ec {
inline namespace ixomd {

static_assert((cSharedBufs::kBufSize & (cSharedBufs::kBufSize - 1)) == 0, "Holder masks offsets");

cSharedBufs::~cSharedBufs() {
    std::free(slab_.load());
    delete[] stack_;
}

uint8_t* cSharedBufs::Take() {
    std::lock_guard<cCritSec> g(cs_);
    if (!tried_) {
        tried_ = true;
        void* mem = nullptr;
        if (posix_memalign(&mem, 4096, static_cast<size_t>(kCount) * kBufSize) != 0) return nullptr;
        stack_ = new (std::nothrow) uint32_t[kCount];
        refs_.reset(new (std::nothrow) Refs[kCount]);
        if (stack_ == nullptr || refs_ == nullptr) {
            std::free(mem);
            return nullptr;
        }
        // The first buffers lent are the first of the slab: a light load touches few pages.
        for (uint32_t i = 0; i < kCount; ++i) stack_[i] = kCount - 1 - i;
        top_ = kCount;
        slab_.store(static_cast<uint8_t*>(mem), std::memory_order_release);
    }
    if (top_ == 0) return nullptr;
    const uint32_t i = stack_[--top_];
    refs_[i].n.store(1, std::memory_order_relaxed);
    return slab_.load(std::memory_order_relaxed) + static_cast<size_t>(i) * kBufSize;
}

void cSharedBufs::Release(uint8_t* buf, uint32_t n) {
    if (buf == nullptr || n == 0) return;
    const uint32_t i = Index(buf);
    // The last holder's reads of the buffer come before its next use.
    if (refs_[i].n.fetch_sub(n, std::memory_order_acq_rel) != n) return;
    std::lock_guard<cCritSec> g(cs_);
    stack_[top_++] = i;
}

uint32_t cSharedBufs::FreeCount() const {
    std::lock_guard<cCritSec> g(cs_);
    return tried_ ? top_ : kCount;
}

cSharedBufs& SharedBufs() {
    // Never destroyed: an application that exits without Release leaves dispatch
    // threads running through static destruction, and they still return buffers.
    static cSharedBufs* const bufs = new cSharedBufs;
    return *bufs;
}

}  // namespace ixomd
}  // namespace ec

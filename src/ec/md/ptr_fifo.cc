/*
 * Implements the bounded pointer ring: Init allocates the slot array and optional lock, and Push,
 * Pop and Count wrap the Unlocked forms under that lock; read_ == write_ means empty.
 */
#include "ec/md/ptr_fifo.h"

#include <cstdlib>
#include <new>

namespace ec {
inline namespace ixomd {

cPtrFifo::~cPtrFifo() {
    std::free(slots_);
    delete cs_;
}

bool cPtrFifo::Init(size_t capacity, bool locked) {
    // Re-initialising drops any pointers still queued and any previous lock.
    std::free(slots_);
    slots_ = nullptr;
    cap_ = read_ = write_ = 0;
    delete cs_;
    cs_ = locked ? new (std::nothrow) cCritSec() : nullptr;
    if (capacity < 2 || capacity > SIZE_MAX / sizeof(void*)) return false;
    slots_ = static_cast<void**>(std::malloc(capacity * sizeof(void*)));
    if (slots_ == nullptr) return false;
    cap_ = capacity;
    return true;
}

int cPtrFifo::PushUnlocked(void* p) {
    if (slots_ == nullptr) return -1;
    const size_t next = (write_ + 1) % cap_;
    // Full when advancing write_ would meet read_: a capacity of 4 holds 3 pointers.
    if (next == read_) return 0;
    slots_[write_] = p;
    write_ = next;
    return 1;
}

bool cPtrFifo::PopUnlocked(void** out) {
    if (slots_ == nullptr || read_ == write_) return false;
    *out = slots_[read_];
    read_ = (read_ + 1) % cap_;
    return true;
}

size_t cPtrFifo::CountUnlocked() const {
    if (slots_ == nullptr) return 0;
    // Adding cap_ keeps the difference non-negative: cap 4, read 3, write 1 gives (1+4-3)%4 = 2.
    return (write_ + cap_ - read_) % cap_;
}

int cPtrFifo::Push(void* p) {
    cOptLock g(cs_);
    return PushUnlocked(p);
}

bool cPtrFifo::Pop(void** out) {
    cOptLock g(cs_);
    return PopUnlocked(out);
}

size_t cPtrFifo::Count() {
    cOptLock g(cs_);
    return CountUnlocked();
}

}  // namespace ixomd
}  // namespace ec

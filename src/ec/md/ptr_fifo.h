// cPtrFifo: a bounded ring of pointers between threads.
//
// It holds at most capacity - 1 pointers (one slot stays empty). The slot
// array is allocated untouched, so a large ring costs memory only as it is
// used. Push/Pop/Count take the FIFO's own critical section when it was made
// with one; the *Unlocked forms are for a caller that holds Lock() across
// several steps (e.g. drop the oldest, then push).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ec/md/critsec.h"

namespace ec {
inline namespace ixomd {

class cPtrFifo {
public:
    cPtrFifo() = default;
    ~cPtrFifo();
    cPtrFifo(const cPtrFifo&) = delete;
    cPtrFifo& operator=(const cPtrFifo&) = delete;

    // Allocates `capacity` slots (at least 2) and, with `locked`, a critical
    // section. False when the allocation fails (the FIFO then has no slots).
    bool Init(size_t capacity, bool locked);

    // 1 pushed, 0 full, -1 no slot array.
    int Push(void* p);
    bool Pop(void** out);
    template <class T>
    bool Pop(T** out) {
        void* v = nullptr;
        if (!Pop(&v)) return false;
        *out = static_cast<T*>(v);
        return true;
    }
    size_t Count();

    int PushUnlocked(void* p);
    bool PopUnlocked(void** out);
    size_t CountUnlocked() const;

    size_t Capacity() const { return cap_; }
    cCritSec* Lock() const { return cs_; }

private:
    void** slots_ = nullptr;
    cCritSec* cs_ = nullptr;
    size_t cap_ = 0;
    size_t read_ = 0;
    size_t write_ = 0;
};

}  // namespace ixomd
}  // namespace ec

// Spin-then-block lock of the market-data library (its "critical section").
//
// Lock() spins on try_lock up to a spin count (0xffff by default) before it
// blocks, so the short sections of the hot paths (pool pop/push, FIFO push)
// rarely sleep. Meets the Lockable requirements: use std::lock_guard.
#pragma once

#include <mutex>

namespace ec {
inline namespace ixomd {

class cCritSec {
public:
    static constexpr unsigned kDefaultSpin = 0xffff;

    explicit cCritSec(unsigned spin = kDefaultSpin) : spin_(spin) {}
    cCritSec(const cCritSec&) = delete;
    cCritSec& operator=(const cCritSec&) = delete;

    void lock() {
        for (unsigned i = 0; i < spin_; ++i) {
            if (mu_.try_lock()) return;
            __builtin_ia32_pause();
        }
        mu_.lock();
    }
    bool try_lock() { return mu_.try_lock(); }
    void unlock() { mu_.unlock(); }

private:
    std::mutex mu_;
    unsigned spin_;
};

// Locks `cs` for the scope when it is not null.
class cOptLock {
public:
    explicit cOptLock(cCritSec* cs) : cs_(cs) {
        if (cs_ != nullptr) cs_->lock();
    }
    ~cOptLock() {
        if (cs_ != nullptr) cs_->unlock();
    }
    cOptLock(const cOptLock&) = delete;
    cOptLock& operator=(const cOptLock&) = delete;

private:
    cCritSec* cs_;
};

}  // namespace ixomd
}  // namespace ec

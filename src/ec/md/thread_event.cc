/*
 * Keeps the flag under one mutex. Set raises it and wakes one waiter. WaitMs tests it before and
 * after a bounded wait, and clears it unless the event is manual-reset.
 */
#include "ec/md/thread_event.h"

#include <chrono>

#include "ec/md/timing.h"

namespace ec {
inline namespace ixomd {

void cThreadEvent::Set() {
    {
        std::lock_guard<std::mutex> g(mu_);
        flag_ = 1;
    }
    cv_.notify_one();
}

void cThreadEvent::Reset() {
    std::lock_guard<std::mutex> g(mu_);
    flag_ = 0;
}

bool cThreadEvent::TestLocked() {
    if (flag_ == 0) return false;
    if (manual_ == 0) flag_ = 0;
    return true;
}

bool cThreadEvent::Wait() { return WaitMs(MdTiming().event_wait_ms.load()); }

bool cThreadEvent::WaitMs(int ms) {
    std::unique_lock<std::mutex> lk(mu_);
    if (TestLocked()) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The predicate absorbs spurious wake-ups, and the second test also catches a flag set right
    // at the deadline.
    cv_.wait_until(lk, deadline, [this] { return flag_ != 0; });
    return TestLocked();
}

}  // namespace ixomd
}  // namespace ec

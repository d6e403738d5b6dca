/*
 * Implements ec::event with one mutex guarding signalled_ and a condition variable that Wait
 * blocks on until Set.
 */
#include "ec/event.h"

#include <chrono>

namespace ec {

bool event::Wait(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!signalled_ && ms > 0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        cv_.wait_until(lock, deadline, [this] { return signalled_; });
    }
    if (!signalled_) return false;
    // An auto-reset event is consumed here, under the lock, so only one waiter takes each Set.
    if (!manual_reset_) signalled_ = false;
    return true;
}

void event::Set() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    if (manual_reset_) {
        cv_.notify_all();
    } else {
        cv_.notify_one();
    }
}

void event::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
}

}  // namespace ec

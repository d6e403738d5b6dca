// ec::event: a flag with timed waits, auto- or manual-reset.
//
// An auto-reset event is cleared by the one wait that sees it set; a
// manual-reset event stays set until Reset and a Set wakes every waiter.
// Waits run on the steady clock and wait out spurious wake-ups: Wait returns
// false only when the flag stayed clear for the whole time.
// All operations are thread-safe.
//
//   ec::event done(true);           // manual reset
//   worker: ...; done.Set();
//   owner:  if (!done.Wait(5000)) { /* timed out */ }
#pragma once

#include <condition_variable>
#include <mutex>

namespace ec {

class event {
public:
    explicit event(bool manual_reset = false, bool initially_set = false)
        : signalled_(initially_set), manual_reset_(manual_reset) {}
    event(const event&) = delete;
    event& operator=(const event&) = delete;

    // True when the flag was or became set within `ms` milliseconds
    // (ms <= 0: only looks).
    bool Wait(int ms);
    void Set();
    void Reset();

private:
    bool signalled_;
    const bool manual_reset_;
    std::mutex mutex_;
    std::condition_variable cv_;
};

}  // namespace ec

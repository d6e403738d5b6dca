// cThreadEvent: a wake-up flag with a bounded wait, auto- or manual-reset.
//
// Any thread may Set(); the waiting thread calls Wait(), which returns true when
// the flag was set (clearing it unless manual-reset) and false after the wait
// limit (200 ms by default, ec::MdTiming().event_wait_ms) without it. The flag
// is read and written under the event's mutex only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ec {
inline namespace ixomd {

class cThreadEvent {
public:
    explicit cThreadEvent(bool manual_reset = false) : manual_(manual_reset ? 1 : 0) {}
    cThreadEvent(const cThreadEvent&) = delete;
    cThreadEvent& operator=(const cThreadEvent&) = delete;

    // Sets the flag and wakes one waiter.
    void Set();
    // Clears the flag (for manual-reset events).
    void Reset();
    // Waits up to the configured limit; true when the flag is (was) set.
    bool Wait();
    // Waits up to `ms` milliseconds.
    bool WaitMs(int ms);

private:
    bool TestLocked();

    std::mutex mu_;
    std::condition_variable cv_;
    uint8_t flag_ = 0;
    uint8_t manual_;
};

}  // namespace ixomd
}  // namespace ec

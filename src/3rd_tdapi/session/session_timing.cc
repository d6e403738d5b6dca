/*
 * Converts the wall clock to and from login-clock seconds, whose length in milliseconds comes from
 * one process-wide timing object.
 */
#include "3rd_tdapi/session/session_timing.h"

#include <chrono>

namespace ZOR {

SessionTiming& GetSessionTiming() {
    static SessionTiming timing;
    return timing;
}

namespace {

int SecondMs() {
    int unit = GetSessionTiming().second_ms.load(std::memory_order_relaxed);
    // A zero or negative unit counts as 1 ms, so the divisions below never divide by zero.
    return unit <= 0 ? 1 : unit;
}

int64_t WallMs() {
    return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count());
}

}  // namespace

int64_t LoginClockNow() { return WallMs() / SecondMs(); }

// Example: with 1000 ms units and the wall clock at 4200 ms, t = 5 gives 5000 - 4200 = 800.
int64_t LoginClockMsUntil(int64_t t) { return t * SecondMs() - WallMs(); }

}  // namespace ZOR

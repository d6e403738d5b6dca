// Timing seam of the session's login retries (internal, not exported).
//
// The retry interval and the login times are counted in "seconds" of
// `second_ms` milliseconds of the wall clock: 1000 in the library; tests
// shrink it so that a 5-second retry interval passes in milliseconds.
#pragma once

#include <atomic>
#include <cstdint>

namespace ZOR {

struct SessionTiming {
    std::atomic<int> second_ms{1000};
};

SessionTiming& GetSessionTiming();

// Wall-clock time in seam seconds (always above 0).
int64_t LoginClockNow();
// Wall-clock milliseconds until seam second `t` begins (negative when past).
int64_t LoginClockMsUntil(int64_t t);

}  // namespace ZOR

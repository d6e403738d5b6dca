// Monotonic time for every time limit and wait in the libraries.
//
// The wall clock can jump (NTP, manual changes); time limits must not. All
// functions here are thread-safe and async-signal-safe.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds of CLOCK_MONOTONIC since an arbitrary start.
int64_t SteadyMs();

// The same clock as a wrapping 32-bit tick; compare two ticks only by their
// unsigned difference (b - a), which stays right across the wrap.
uint32_t TickMs();

}  // namespace platform

// The local wall-clock time, broken down, for file names and log stamps.
// Thread-safe (localtime_r).
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
    int year;           // e.g. 2026
    int month;          // 1..12
    int day;            // 1..31
    int hour;           // 0..23
    int minute;         // 0..59
    int second;         // 0..60
    int usec;           // microseconds 0..999999
    int64_t epoch_sec;  // seconds since 1970 (UTC), for intervals
};

// Fills `out` with the current local time.
void LocalNow(LocalTime* out);

}  // namespace platform

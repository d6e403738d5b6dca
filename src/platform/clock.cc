/*
 * Reads CLOCK_MONOTONIC as milliseconds and truncates it to a wrapping 32-bit tick.
 */
#include "platform/clock.h"

#include <time.h>

namespace platform {

int64_t SteadyMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint32_t TickMs() { return static_cast<uint32_t>(SteadyMs()); }

}  // namespace platform

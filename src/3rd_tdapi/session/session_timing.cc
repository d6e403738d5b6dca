#include "3rd_tdapi/session/session_timing.h"

#include <chrono>

namespace ZOR {

SessionTiming& GetSessionTiming() {
    static SessionTiming timing;
    return timing;
}

int64_t LoginClockNow() {
    int unit = GetSessionTiming().second_ms.load(std::memory_order_relaxed);
    if (unit <= 0) unit = 1;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return static_cast<int64_t>(ms) / unit;
}

}  // namespace ZOR

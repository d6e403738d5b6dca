// Polls a condition with a bound, so that a hang becomes a failure instead
// of a stuck suite. Header-only: each test folder is its own program set.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace ZOR {
namespace test_support {

// True once pred() holds, polled every 5 ms; false when it still does not
// after timeout_ms.
inline bool WaitUntil(const std::function<bool()>& pred, int timeout_ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

}  // namespace test_support
}  // namespace ZOR

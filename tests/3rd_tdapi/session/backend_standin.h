// Test helper: runs tools/standin/trading_backend.py (the stand-in gateway
// with the back end's login) on 127.0.0.1, ephemeral port, and talks to it
// over its stdin/stdout control channel.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../support/standin_process.h"

namespace ZOR {
namespace testing_support {

class BackendStandin {
public:
    BackendStandin();
    ~BackendStandin();

    int port() const { return port_; }
    // Sends one JSON command object (without "id") and waits for its ack.
    bool Command(const std::string& json, int timeout_ms = 10000);
    // Event lines (JSON) whose "ev" is `ev`.
    std::vector<std::string> Events(const std::string& ev);
    // Waits until at least `count` events `ev` arrived.
    bool WaitEvents(const std::string& ev, size_t count, int timeout_ms = 10000);

private:
    int port_ = 0;
    int next_id_ = 1;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::string> events_;
    standin::Process proc_;  // last: its reader thread ends before the members above go
};

// A string member of a JSON object text ("" when absent).
std::string JsonString(const std::string& json, const char* key, const char* sub = nullptr);

// Waits (polling) until pred() holds; true when it did within timeout_ms.
bool Eventually(const std::function<bool()>& pred, int timeout_ms = 10000);

}  // namespace testing_support
}  // namespace ZOR

// Runs tools/standin/order_desk.py (the stand-in gateway with an order desk
// behind it), or a stand-in built on it, on 127.0.0.1, ephemeral port, and
// talks to it over its stdin/stdout control channel. Header-only: the session benchmarks use it too.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "../../support/standin_process.h"

namespace ZOR {
namespace testing_support {

class OrderDeskProcess {
public:
    // `script`: a stand-in of tools/standin built on the order desk (the
    // option desk, for one); `extra`: further command-line arguments.
    explicit OrderDeskProcess(const std::string& script = "order_desk.py",
                              const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {ZOR_PYTHON,
                                         std::string(ZOR_SOURCE_DIR) + "/tools/standin/" + script,
                                         "--py-dir", ZOR_PY_PROTO_DIR, "--control"};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!proc_.Spawn(args)) return;
        port_ = atoi(proc_.ReadLine().c_str());
        proc_.StartReader([this](std::string line) { AddLine(line); });
    }

    ~OrderDeskProcess() { proc_.Stop("{\"cmd\":\"quit\"}\n"); }

    int port() const { return port_; }

    // Sends one command (a JSON object text without "id") and waits for its
    // ack; true when it was carried out.
    bool Command(const std::string& json, int timeout_ms = 10000) {
        if (json.size() < 2) return false;
        int id;
        {
            std::lock_guard<std::mutex> lock(mu_);
            id = next_id_++;
        }
        std::string line =
            json.substr(0, json.size() - 1) + ",\"id\":" + std::to_string(id) + "}\n";
        if (!proc_.Write(line)) return false;
        const std::string key = "\"id\": " + std::to_string(id) + ",";
        std::unique_lock<std::mutex> lock(mu_);
        bool ok = false;
        cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
            for (const std::string& e : events_) {
                if (e.find("\"ev\": \"ack\"") != std::string::npos &&
                    e.find(key) != std::string::npos) {
                    ok = e.find("\"ok\": true") != std::string::npos;
                    return true;
                }
            }
            return false;
        });
        return ok;
    }

    // Event lines seen so far that contain `text`.
    size_t CountEvents(const std::string& text) { return Events(text).size(); }
    std::vector<std::string> Events(const std::string& text) {
        std::lock_guard<std::mutex> lock(mu_);
        std::vector<std::string> out;
        for (const std::string& e : events_)
            if (e.find(text) != std::string::npos) out.push_back(e);
        return out;
    }
    // Waits (at most 5 s) for an event line that contains `text` and `also`;
    // the last such line, or "" when none came.
    std::string WaitEvent(const std::string& text, const std::string& also = "") {
        std::unique_lock<std::mutex> lock(mu_);
        std::string found;
        cv_.wait_for(lock, std::chrono::seconds(5), [&] {
            for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
                if (it->find(text) != std::string::npos && it->find(also) != std::string::npos) {
                    found = *it;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

private:
    void AddLine(const std::string& line) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            // Received envelopes are many and big: keep only their type.
            if (line.find("\"ev\": \"recv\"") != std::string::npos) {
                size_t p = line.find("\"msgtype\": ");
                events_.push_back("recv " + line.substr(p, p == std::string::npos ? 0 : 20));
            } else {
                events_.push_back(line);
            }
        }
        cv_.notify_all();
    }

    int port_ = 0;
    int next_id_ = 1;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::string> events_;
    standin::Process proc_;  // last: its reader thread ends before the members above go
};

}  // namespace testing_support
}  // namespace ZOR

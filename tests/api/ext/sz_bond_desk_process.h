// Runs tools/standin/bond_desk.py (the stand-in gateway with the back end's
// login and a bond desk behind it) for the Shenzhen bond tests, on 127.0.0.1, ephemeral port, and talks to
// it over its stdin/stdout control channel. Header-only test tool.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "support/standin_process.h"

namespace ZOR {
namespace testing_support {

class SZBondDeskProcess {
public:
    SZBondDeskProcess() {
        if (!proc_.Spawn({ZOR_PYTHON, std::string(ZOR_SOURCE_DIR) + "/tools/standin/bond_desk.py",
                          "--py-dir", ZOR_PY_PROTO_DIR, "--control"}))
            return;
        port_ = atoi(proc_.ReadLine().c_str());
        proc_.StartReader([this](std::string line) { AddLine(line); });
    }

    ~SZBondDeskProcess() { proc_.Stop("{\"cmd\":\"quit\"}\n"); }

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

    // The recorded bond requests (event lines) that contain `text`.
    std::vector<std::string> Requests(const std::string& text) {
        std::lock_guard<std::mutex> lock(mu_);
        std::vector<std::string> out;
        for (const std::string& e : events_)
            if (e.find("\"ev\": \"bond_request\"") != std::string::npos &&
                e.find(text) != std::string::npos)
                out.push_back(e);
        return out;
    }

private:
    void AddLine(const std::string& line) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            // Every received envelope is reported twice; keep the bond records only.
            if (line.find("\"ev\": \"recv\"") == std::string::npos) events_.push_back(line);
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

// Captures the trading library's log lines for tests (creates the process
// logger at "debug" when none exists). Header-only: each test folder is its
// own program set.
#pragma once

#include <spdlog/sinks/base_sink.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "3rd_tdapi/transport/logger.h"

namespace ZOR {
namespace test_support {

// Adds a sink to the library's logger. Every thread that logs walks the sink
// list for its line (lines are formatted where they are logged), so growing
// the list under one would free the array it reads: the sink is added once
// per test program, before its first link runs, after a pause for the
// threads of a link that is just ending.
inline void AddSinkWhenIdle(spdlog::logger* log, std::shared_ptr<spdlog::sinks::sink> sink) {
    if (log == nullptr) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log->sinks().push_back(std::move(sink));
}

class LogCapture {
public:
    LogCapture() {
        if (HtppLog() == nullptr) {
            std::string file = "/tmp/zor_trader_test_" + std::to_string(getpid()) + "/zor_trader.log";
            InitHtppLogger(file.c_str(), "debug", "test");
        }
        std::shared_ptr<Sink>& sink = TheSink();
        if (!sink) {
            sink = std::make_shared<Sink>();
            AddSinkWhenIdle(HtppLog(), sink);
        }
    }
    // Lines containing `text` so far.
    int Count(const std::string& text) {
        int n = 0;
        for (const std::string& line : TheSink()->Lines())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    bool Contains(const std::string& text) { return Count(text) > 0; }
    // Lines may be logged on another thread: waits up to 3 s for at least n
    // lines containing `text`, then returns how many there are.
    int WaitCount(const std::string& text, int n) {
        for (int i = 0; i < 300 && Count(text) < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Count(text);
    }
    // Waits up to 3 s for a line containing `text`.
    bool WaitFor(const std::string& text) {
        for (int i = 0; i < 300; ++i) {
            if (Contains(text)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    class Sink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::vector<std::string> Lines() {
            std::lock_guard<std::mutex> lock(lines_mu_);
            return lines_;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            std::lock_guard<std::mutex> lock(lines_mu_);
            lines_.emplace_back(msg.payload.data(), msg.payload.size());
        }
        void flush_() override {}

    private:
        std::mutex lines_mu_;
        std::vector<std::string> lines_;
    };
    static std::shared_ptr<Sink>& TheSink() {
        static std::shared_ptr<Sink> sink;
        return sink;
    }
};

}  // namespace test_support
}  // namespace ZOR

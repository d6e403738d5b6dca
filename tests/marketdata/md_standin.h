// Test helpers shared by the interface object's unit tests and the tests of the
// shared library (header only, public interface only): the stand-in market-data
// server as a child process, and a callback object that records what it receives.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../support/standin_process.h"
#include "IxoMdApi.h"

namespace mdapitest {

// tools/mdserver/md_record_server.py on an ephemeral loopback port.
class StandIn {
public:
    StandIn() {
        if (!proc_.Spawn({ZOR_PYTHON, "-u", std::string(ZOR_SOURCE_DIR) + "/tools/mdserver/md_record_server.py",
                          "--port", "0"}))
            return;
        lines_.Follow(&proc_);
        std::string port = WaitLine("PORT ", 20000);
        if (!port.empty()) port_ = static_cast<uint16_t>(std::atoi(port.c_str() + 5));
    }
    ~StandIn() { proc_.Stop(std::string(), 1000); }  // end of stdin ends the server
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    uint16_t Port() const { return port_; }

    // Sends a command and waits for its acknowledgement.
    bool Cmd(const std::string& line, int timeout_ms = 10000) {
        if (!proc_.Write(line + "\n")) return false;
        return !WaitLine("OK " + line, timeout_ms).empty();
    }

    // Sends a command without waiting for its acknowledgement.
    bool Post(const std::string& line) {
        return proc_.Write(line + "\n");
    }

    // The next unread line starting with `prefix` ("" on time-out); earlier lines that
    // do not match stay unread.
    std::string WaitLine(const std::string& prefix, int timeout_ms = 10000) {
        return lines_.WaitLine(prefix, timeout_ms);
    }

    // Every line starting with `prefix` printed so far (read or not).
    std::vector<std::string> Lines(const std::string& prefix) { return lines_.Lines(prefix); }

private:
    uint16_t port_ = 0;
    standin::LineQueue lines_;
    standin::Process proc_;  // last: its reader thread ends before the members above go
};

// Holds the callbacks that pass it until it is opened (for a stalled callback).
class Gate {
public:
    void Pass() {
        std::unique_lock<std::mutex> g(mu_);
        cv_.wait(g, [&] { return open_; });
    }
    void Open() {
        std::lock_guard<std::mutex> g(mu_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool open_ = false;
};

// One data callback as received.
struct DataCall {
    std::string callback;
    int market;  // -1 for callbacks without a market
    std::string code;
    int32_t first;   // int32 at body offset 0
    int64_t volume;  // int64 at 192 (L2 snapshots only)
    int64_t stamp;   // int64 at 200 (L2 snapshots only)
};

// Records every callback; safe to call from several threads at once.
class RecordingSpi : public api::CIxoMdSpi {
public:
    void OnLog(int level, const char* tag, const char* text) override {
        std::lock_guard<std::mutex> g(mu_);
        logs_.push_back(std::to_string(level) + "|" + tag + "|" + text);
    }
    void OnDisconnect(int server) override {
        std::lock_guard<std::mutex> g(mu_);
        disconnects_.push_back(server);
        cv_.notify_all();
    }
    void OnSubscribeResult(const api::t_subresult* r) override {
        std::lock_guard<std::mutex> g(mu_);
        results_.push_back(*r);
        cv_.notify_all();
    }
    void OnL2Snapshot(int m, const char* c, const char* b) override { Add("OnL2Snapshot", m, c, b, true); }
    void OnType2006(int m, const char* c, const char* b) override { Add("OnType2006", m, c, b); }
    void OnType1005(int m, const char* c, const char* b) override { Add("OnType1005", m, c, b); }
    void OnIndexSnapshot(int m, const char* c, const char* b) override { Add("OnIndexSnapshot", m, c, b); }
    void OnType8002(const char* c, const char* b) override { Add("OnType8002", -1, c, b); }
    void OnType11002(const char* c, const char* b) override { Add("OnType11002", -1, c, b); }
    void OnOrderQueue(int m, const char* c, const char* b) override { Add("OnOrderQueue", m, c, b); }
    void OnSHTrade(const char* c, const char* b) override { Add("OnSHTrade", -1, c, b); }
    void OnSZTrade(const char* c, const char* b) override { Add("OnSZTrade", -1, c, b); }
    void OnSZOrder(const char* c, const char* b) override { Add("OnSZOrder", -1, c, b); }
    void OnType1008(const char* c, const char* b) override { Add("OnType1008", -1, c, b); }
    void OnType2008(const char* c, const char* b) override { Add("OnType2008", -1, c, b); }
    void OnType8001(const char* c, const char* b) override { Add("OnType8001", -1, c, b); }
    void OnType11001(const char* c, const char* b) override { Add("OnType11001", -1, c, b); }
    void OnType3001(int m, const char* c, const char* b) override { Add("OnType3001", m, c, b); }
    void OnType1007(int m, const char* c, const char* b) override { Add("OnType1007", m, c, b); }
    void OnType3002(int m, const char* c, const char* b) override { Add("OnType3002", m, c, b); }
    void OnType1011(int m, const char* c, const char* b) override { Add("OnType1011", m, c, b); }

    // Waits until at least `n` data calls arrived.
    bool WaitCalls(size_t n, int timeout_ms = 10000) {
        std::unique_lock<std::mutex> g(mu_);
        return cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return calls_.size() >= n; });
    }
    bool WaitResults(size_t n, int timeout_ms = 10000) {
        std::unique_lock<std::mutex> g(mu_);
        return cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return results_.size() >= n; });
    }
    std::vector<DataCall> Calls() {
        std::lock_guard<std::mutex> g(mu_);
        return calls_;
    }
    size_t CallCount() {
        std::lock_guard<std::mutex> g(mu_);
        return calls_.size();
    }
    std::vector<api::t_subresult> Results() {
        std::lock_guard<std::mutex> g(mu_);
        return results_;
    }
    std::vector<int> Disconnects() {
        std::lock_guard<std::mutex> g(mu_);
        return disconnects_;
    }
    std::vector<std::string> Logs() {
        std::lock_guard<std::mutex> g(mu_);
        return logs_;
    }
    size_t LogsContaining(const std::string& what) {
        std::lock_guard<std::mutex> g(mu_);
        size_t n = 0;
        for (const std::string& l : logs_) n += l.find(what) != std::string::npos;
        return n;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(mu_);
        calls_.clear();
        results_.clear();
    }

private:
    void Add(const char* cb, int market, const char* code, const char* body, bool l2 = false) {
        DataCall c{cb, market, code, 0, 0, 0};
        std::memcpy(&c.first, body, 4);
        if (l2) {
            std::memcpy(&c.volume, body + 192, 8);
            std::memcpy(&c.stamp, body + 200, 8);
        }
        std::lock_guard<std::mutex> g(mu_);
        calls_.push_back(c);
        cv_.notify_all();
    }

    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<DataCall> calls_;
    std::vector<api::t_subresult> results_;
    std::vector<int> disconnects_;
    std::vector<std::string> logs_;
};

// The records refused in all by the dispatch's refusal lines among `lines`
// ("...push data error: N records refused...").
inline uint64_t RefusalsLogged(const std::vector<std::string>& lines) {
    uint64_t n = 0;
    for (const std::string& l : lines) {
        const size_t at = l.find("push data error: ");
        if (at != std::string::npos) n += std::strtoull(l.c_str() + at + 17, nullptr, 10);
    }
    return n;
}

// "{ip0:127.0.0.1|port0:P[|ip1:127.0.0.1|port1:Q]|connect_mode:NR}"
inline std::string InitText(uint16_t port0, uint16_t port1 = 0) {
    std::string t = "{ip0:127.0.0.1|port0:" + std::to_string(port0);
    if (port1) t += "|ip1:127.0.0.1|port1:" + std::to_string(port1);
    return t + "|connect_mode:NR|username:tester|password:pw}";
}

// A TCP socket bound to an ephemeral loopback port; *port receives the port.
inline int BoundLoopbackSocket(uint16_t* port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

// A loopback port on which nothing listens.
inline uint16_t ClosedPort() {
    uint16_t port = 0;
    close(BoundLoopbackSocket(&port));
    return port;
}

// A loopback port whose connections the kernel completes but nobody answers: a login
// sent there waits for its answer. Open to the end of the process.
inline uint16_t SilentPort() {
    uint16_t port = 0;
    listen(BoundLoopbackSocket(&port), 4);
    return port;
}

}  // namespace mdapitest

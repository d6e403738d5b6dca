// Test helpers: the python stand-in market-data server as a child process, and a
// recorder of a session's messages.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../support/standin_process.h"

namespace mdtest {

// Spawns tools/mdserver/md_server.py on an ephemeral loopback port. Commands go to
// its stdin; its stdout lines are collected by a reader thread.
class MdServer {
public:
    MdServer();
    ~MdServer();
    MdServer(const MdServer&) = delete;
    MdServer& operator=(const MdServer&) = delete;

    uint16_t Port() const { return port_; }
    // Sends one command and waits for its acknowledgement; false on "ERR" or time-out.
    bool Cmd(const std::string& line, int timeout_ms = 10000);
    // Waits for the next unread line starting with `prefix` (lines before it that do
    // not match stay unread); returns it, or "" on time-out.
    std::string WaitLine(const std::string& prefix, int timeout_ms = 10000);
    // True when some unread line starts with `prefix` (no wait).
    bool HasLine(const std::string& prefix);
    std::vector<std::string> AllLines();

private:
    uint16_t port_ = 0;
    standin::LineQueue lines_;
    standin::Process proc_;  // last: its reader thread ends before the members above go
};

// One message passed to a session's callback.
struct Msg {
    uint16_t type;
    int32_t code;                // connection events (log lines: the level)
    std::string text;            // connection events and log lines
    std::vector<uint8_t> bytes;  // whole message (its own length)
};

// Collects messages from any thread; waits with a deadline.
class Recorder {
public:
    static void Callback(const void* msg, void* user);
    void Add(const uint8_t* msg);
    // Waits for the next message of `type` after those already taken by Next.
    bool Next(uint16_t type, Msg* out, int timeout_ms = 10000);
    std::vector<Msg> Snapshot();
    // Hook run on the delivering thread after a message is recorded.
    using Hook = void (*)(const Msg& m, void* arg);
    void SetHook(Hook h, void* arg) {
        std::lock_guard<std::mutex> g(hook_mu_);
        hook_ = h;
        hook_arg_ = arg;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<Msg> msgs_;
    std::mutex hook_mu_;  // held while the hook runs, so SetHook(nullptr) waits for it
    Hook hook_ = nullptr;
    void* hook_arg_ = nullptr;
    size_t taken_[65536] = {0};
};

// Runs python3 with a snippet and returns its stdout (the snippet reads nothing).
std::string RunPython(const std::string& code);

std::string Hex(const uint8_t* p, size_t n);
std::vector<uint8_t> Unhex(const std::string& s);

// Name the login sends for this test program (basename of argv[0], which is what the
// program was started as, independent of /proc/self/exe).
std::string ProgramName();

}  // namespace mdtest

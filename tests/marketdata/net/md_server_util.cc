/*
 * Runs the python market-data server as a child process and collects its stdout lines in a line
 * queue, so tests send commands on stdin and wait for the server's "OK" echo of each one. Recorder
 * stores each session callback message under a mutex and keeps a read position per message type,
 * so a test can wait for the next message of one type. The remaining helpers run python snippets
 * from a temporary script and convert between bytes and hex.
 */
#include "md_server_util.h"

#include <cstdlib>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

extern char* program_invocation_short_name;

namespace mdtest {

MdServer::MdServer() {
    // If the spawn fails, port_ stays 0, and Port() reports that.
    if (!proc_.Spawn({ZOR_PYTHON, "-u", std::string(ZOR_SOURCE_DIR) + "/tools/mdserver/md_server.py", "--port",
                      "0"}))
        return;
    lines_.Follow(&proc_);
    std::string port = WaitLine("PORT ", 20000);
    // A line "PORT 43117" gives atoi of the text after the five-character prefix, 43117; on
    // time-out port_ stays 0.
    if (!port.empty()) port_ = static_cast<uint16_t>(std::atoi(port.c_str() + 5));
}

MdServer::~MdServer() { proc_.Stop(std::string(), 1000); }  // end of stdin ends the server

std::string MdServer::WaitLine(const std::string& prefix, int timeout_ms) {
    return lines_.WaitLine(prefix, timeout_ms);
}

bool MdServer::HasLine(const std::string& prefix) { return lines_.HasLine(prefix); }

std::vector<std::string> MdServer::AllLines() { return lines_.All(); }

bool MdServer::Cmd(const std::string& line, int timeout_ms) {
    if (!proc_.Write(line + "\n")) return false;
    // Trailing spaces are cut before matching, so "push 10014 2  " waits for "OK push 10014 2".
    std::string trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
    std::string ok = WaitLine("OK " + trimmed, timeout_ms);
    return !ok.empty();
}

// ---- Recorder ------------------------------------------------------------------

void Recorder::Callback(const void* msg, void* user) {
    static_cast<Recorder*>(user)->Add(static_cast<const uint8_t*>(msg));
}

void Recorder::Add(const uint8_t* msg) {
    Msg m;
    // Type and length are little-endian 16-bit fields at offsets 0 and 2; bytes keeps exactly len
    // bytes, header included.
    m.type = static_cast<uint16_t>(msg[0] | msg[1] << 8);
    uint16_t len = static_cast<uint16_t>(msg[2] | msg[3] << 8);
    m.bytes.assign(msg, msg + len);
    m.code = 0;
    if (m.type == 1 || m.type == 2) {  // connection event, log line: same layout
        std::memcpy(&m.code, msg + 4, 4);
        m.text = reinterpret_cast<const char*>(msg + 8);
    }
    {
        std::lock_guard<std::mutex> g(mu_);
        msgs_.push_back(m);
        cv_.notify_all();
    }
    // The hook runs after mu_ is released, so a hook may call Next or Snapshot without blocking on
    // mu_.
    std::lock_guard<std::mutex> g(hook_mu_);
    if (hook_) hook_(m, hook_arg_);
}

bool Recorder::Next(uint16_t type, Msg* out, int timeout_ms) {
    std::unique_lock<std::mutex> g(mu_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        size_t seen = 0;
        for (const Msg& m : msgs_) {
            if (m.type != type) continue;
            // taken_[type] counts messages of this type already returned, so the scan skips that
            // many matches; other types are left for their own calls.
            if (seen++ == taken_[type]) {
                ++taken_[type];
                if (out) *out = m;
                return true;
            }
        }
        // The deadline is fixed before the loop, so wake-ups that find nothing new do not extend
        // the total wait.
        if (cv_.wait_until(g, deadline) == std::cv_status::timeout) return false;
    }
}

std::vector<Msg> Recorder::Snapshot() {
    std::lock_guard<std::mutex> g(mu_);
    return msgs_;
}

// ---- misc ----------------------------------------------------------------------

std::string RunPython(const std::string& code) {
    // The pid and a hash of the thread id keep concurrent callers from sharing one script file.
    std::string path = "/tmp/md_net_test_" + std::to_string(getpid()) + "_" +
                       std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id())) +
                       ".py";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return std::string();
    std::fputs(code.c_str(), f);
    std::fclose(f);
    std::string cmd = std::string(ZOR_PYTHON) + " " + path;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    if (p) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    // The script is removed whether or not popen succeeded.
    unlink(path.c_str());
    return out;
}

std::string Hex(const uint8_t* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

std::vector<uint8_t> Unhex(const std::string& s) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        // c | 0x20 lowercases letters, so "A5" and "a5" both give 0xA5; an odd last character is
        // ignored.
        auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        if (s[i] == '\n') break;
        v.push_back(static_cast<uint8_t>(nib(s[i]) << 4 | nib(s[i + 1])));
    }
    return v;
}

std::string ProgramName() { return program_invocation_short_name; }

}  // namespace mdtest

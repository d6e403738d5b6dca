#include "md_server_util.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

extern char* program_invocation_short_name;

namespace mdtest {

MdServer::MdServer() {
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        close(in_pipe[1]);
        close(out_pipe[0]);
        std::string script = std::string(ZOR_SOURCE_DIR) + "/tools/mdserver/md_server.py";
        execl(ZOR_PYTHON, ZOR_PYTHON, "-u", script.c_str(), "--port", "0", (char*)nullptr);
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    in_fd_ = in_pipe[1];
    out_fd_ = out_pipe[0];
    reader_ = new std::thread(&MdServer::ReadLoop, this);
    std::string port = WaitLine("PORT ", 20000);
    if (!port.empty()) port_ = static_cast<uint16_t>(std::atoi(port.c_str() + 5));
}

MdServer::~MdServer() {
    if (in_fd_ >= 0) close(in_fd_);  // end of stdin ends the server
    if (pid_ > 0) {
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (reader_) {
        reader_->join();
        delete reader_;
    }
    if (out_fd_ >= 0) close(out_fd_);
}

void MdServer::ReadLoop() {
    std::string partial;
    char buf[4096];
    for (;;) {
        ssize_t n = read(out_fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        partial.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = partial.find('\n')) != std::string::npos) {
            std::string line = partial.substr(0, nl);
            partial.erase(0, nl + 1);
            std::lock_guard<std::mutex> g(mu_);
            unread_.push_back(line);
            all_.push_back(line);
            cv_.notify_all();
        }
    }
    std::lock_guard<std::mutex> g(mu_);
    eof_ = true;
    cv_.notify_all();
}

std::string MdServer::WaitLine(const std::string& prefix, int timeout_ms) {
    std::unique_lock<std::mutex> g(mu_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        for (auto it = unread_.begin(); it != unread_.end(); ++it) {
            if (it->compare(0, prefix.size(), prefix) == 0) {
                std::string line = *it;
                unread_.erase(it);
                return line;
            }
        }
        if (eof_ || cv_.wait_until(g, deadline) == std::cv_status::timeout) {
            // one last look after a time-out
            for (auto it = unread_.begin(); it != unread_.end(); ++it) {
                if (it->compare(0, prefix.size(), prefix) == 0) {
                    std::string line = *it;
                    unread_.erase(it);
                    return line;
                }
            }
            return std::string();
        }
    }
}

bool MdServer::HasLine(const std::string& prefix) {
    std::lock_guard<std::mutex> g(mu_);
    for (const std::string& l : unread_) {
        if (l.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

std::vector<std::string> MdServer::AllLines() {
    std::lock_guard<std::mutex> g(mu_);
    return all_;
}

bool MdServer::Cmd(const std::string& line, int timeout_ms) {
    std::string l = line + "\n";
    if (write(in_fd_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) return false;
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
    m.type = static_cast<uint16_t>(msg[0] | msg[1] << 8);
    uint16_t len = static_cast<uint16_t>(msg[2] | msg[3] << 8);
    m.bytes.assign(msg, msg + len);
    m.code = 0;
    if (m.type == 1) {
        std::memcpy(&m.code, msg + 4, 4);
        m.text = reinterpret_cast<const char*>(msg + 8);
    }
    {
        std::lock_guard<std::mutex> g(mu_);
        msgs_.push_back(m);
        cv_.notify_all();
    }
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
            if (seen++ == taken_[type]) {
                ++taken_[type];
                if (out) *out = m;
                return true;
            }
        }
        if (cv_.wait_until(g, deadline) == std::cv_status::timeout) return false;
    }
}

std::vector<Msg> Recorder::Snapshot() {
    std::lock_guard<std::mutex> g(mu_);
    return msgs_;
}

// ---- misc ----------------------------------------------------------------------

std::string RunPython(const std::string& code) {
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
        auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        if (s[i] == '\n') break;
        v.push_back(static_cast<uint8_t>(nib(s[i]) << 4 | nib(s[i + 1])));
    }
    return v;
}

std::string ProgramName() { return program_invocation_short_name; }

}  // namespace mdtest

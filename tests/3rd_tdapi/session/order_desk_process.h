// Runs tools/standin/order_desk.py (the stand-in gateway with an order desk
// behind it) on 127.0.0.1, ephemeral port, and talks to it over its
// stdin/stdout control channel. Header-only: the session benchmarks use it too.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZOR {
namespace testing_support {

class OrderDeskProcess {
public:
    OrderDeskProcess() {
        int in_pipe[2], out_pipe[2];
        if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return;
        std::vector<std::string> args = {
            ZOR_PYTHON, std::string(ZOR_SOURCE_DIR) + "/tools/standin/order_desk.py", "--py-dir",
            ZOR_PY_PROTO_DIR, "--control"};
        std::vector<char*> argv;  // built before fork: the child must not allocate
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in_pipe[0], 0);
            dup2(out_pipe[1], 1);
            close(in_pipe[1]);
            close(out_pipe[0]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in_pipe[0]);
        close(out_pipe[1]);
        to_child_ = in_pipe[1];
        from_child_ = out_pipe[0];
        std::string line;
        char c;
        while (read(from_child_, &c, 1) == 1 && c != '\n') line.push_back(c);
        port_ = atoi(line.c_str());
        reader_ = std::thread([this] { ReadLoop(); });
    }

    ~OrderDeskProcess() {
        if (to_child_ >= 0) {
            std::string quit = "{\"cmd\":\"quit\"}\n";
            (void)!write(to_child_, quit.data(), quit.size());
            close(to_child_);
        }
        if (pid_ > 0) {
            for (int i = 0; i < 100 && pid_ > 0; ++i) {
                if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                    pid_ = -1;
                else
                    usleep(20000);
            }
            if (pid_ > 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        if (reader_.joinable()) reader_.join();
        if (from_child_ >= 0) close(from_child_);
    }

    int port() const { return port_; }

    // Sends one command (a JSON object text without "id") and waits for its
    // ack; true when it was carried out.
    bool Command(const std::string& json, int timeout_ms = 10000) {
        if (to_child_ < 0 || json.size() < 2) return false;
        int id;
        {
            std::lock_guard<std::mutex> lock(mu_);
            id = next_id_++;
        }
        std::string line =
            json.substr(0, json.size() - 1) + ",\"id\":" + std::to_string(id) + "}\n";
        if (write(to_child_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return false;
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
    size_t CountEvents(const std::string& text) {
        std::lock_guard<std::mutex> lock(mu_);
        size_t n = 0;
        for (const std::string& e : events_)
            if (e.find(text) != std::string::npos) ++n;
        return n;
    }

private:
    void ReadLoop() {
        std::string line;
        char buf[65536];
        for (;;) {
            ssize_t n = read(from_child_, buf, sizeof(buf));
            if (n <= 0) return;
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] != '\n') {
                    line.push_back(buf[i]);
                    continue;
                }
                {
                    std::lock_guard<std::mutex> lock(mu_);
                    // Received envelopes are many and big: keep only their type.
                    if (line.find("\"ev\": \"recv\"") != std::string::npos) {
                        size_t p = line.find("\"msgtype\": ");
                        events_.push_back("recv " +
                                          line.substr(p, p == std::string::npos ? 0 : 20));
                    } else {
                        events_.push_back(line);
                    }
                }
                cv_.notify_all();
                line.clear();
            }
        }
    }

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    int port_ = 0;
    int next_id_ = 1;
    std::thread reader_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::string> events_;
};

}  // namespace testing_support
}  // namespace ZOR

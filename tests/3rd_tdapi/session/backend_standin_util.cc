#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "backend_standin.h"

namespace ZOR {
namespace testing_support {

BackendStandin::BackendStandin() {
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0) return;
    if (pipe(out_pipe) != 0) {
        close(in_pipe[0]);
        close(in_pipe[1]);
        return;
    }
    std::vector<std::string> args = {
        ZOR_PYTHON, std::string(ZOR_SOURCE_DIR) + "/tools/standin/trading_backend.py", "--py-dir",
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

BackendStandin::~BackendStandin() {
    if (to_child_ >= 0) {
        static const char kQuit[] = "{\"cmd\":\"quit\"}\n";
        (void)!write(to_child_, kQuit, sizeof(kQuit) - 1);
        close(to_child_);
    }
    if (pid_ > 0) {
        bool gone = false;
        for (int i = 0; i < 100 && !gone; ++i) {
            gone = waitpid(pid_, nullptr, WNOHANG) == pid_;
            if (!gone) usleep(20000);
        }
        if (!gone) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (reader_.joinable()) reader_.join();
    if (from_child_ >= 0) close(from_child_);
}

void BackendStandin::ReadLoop() {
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
                events_.push_back(line);
            }
            cv_.notify_all();
            line.clear();
        }
    }
}

bool BackendStandin::Command(const std::string& json, int timeout_ms) {
    if (json.empty() || json.back() != '}') return false;
    int id = next_id_++;
    std::string line = json.substr(0, json.size() - 1) + ",\"id\":" + std::to_string(id) + "}\n";
    if (write(to_child_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return false;
    std::string ok_ack;
    std::unique_lock<std::mutex> lock(mu_);
    bool acked = cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        for (const std::string& e : events_) {
            rapidjson::Document d;
            d.Parse(e.c_str());
            if (d.HasParseError() || !d.IsObject() || !d.HasMember("ev") || !d.HasMember("id"))
                continue;
            if (d["id"].IsInt() && d["id"].GetInt() == id) {
                ok_ack = d["ok"].IsBool() && d["ok"].GetBool() ? "1" : "0";
                return true;
            }
        }
        return false;
    });
    return acked && ok_ack == "1";
}

std::vector<std::string> BackendStandin::Events(const std::string& ev) {
    std::vector<std::string> out;
    std::lock_guard<std::mutex> lock(mu_);
    for (const std::string& e : events_)
        if (JsonString(e, "ev") == ev) out.push_back(e);
    return out;
}

bool BackendStandin::WaitEvents(const std::string& ev, size_t count, int timeout_ms) {
    return Eventually([&] { return Events(ev).size() >= count; }, timeout_ms);
}

std::string JsonString(const std::string& json, const char* key, const char* sub) {
    rapidjson::Document d;
    d.Parse(json.c_str());
    if (d.HasParseError() || !d.IsObject() || !d.HasMember(key)) return "";
    const rapidjson::Value* v = &d[key];
    if (sub != nullptr) {
        if (!v->IsObject() || !v->HasMember(sub)) return "";
        v = &(*v)[sub];
    }
    if (v->IsString()) return v->GetString();
    if (v->IsInt64()) return std::to_string(v->GetInt64());
    if (v->IsBool()) return v->GetBool() ? "true" : "false";
    return "";
}

bool Eventually(const std::function<bool()>& pred, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

}  // namespace testing_support
}  // namespace ZOR

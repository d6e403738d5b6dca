// A stand-in server (a python tool) as a child process for tests: its stdin
// and stdout are pipes, a reader thread hands each stdout line to the owner,
// and the destructor ends the child (optional quit line, end of stdin, a grace
// period, then SIGKILL). Header-only: each test folder is its own program set.
#pragma once

#include <errno.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standin {

class Process {
public:
    using LineFn = std::function<void(std::string line)>;

    Process() = default;
    ~Process() { Stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Runs args[0] with the given arguments; false when the pipes could not be made.
    bool Spawn(const std::vector<std::string>& args) {
        int in_pipe[2], out_pipe[2];
        if (pipe(in_pipe) != 0) return false;
        if (pipe(out_pipe) != 0) {
            close(in_pipe[0]);
            close(in_pipe[1]);
            return false;
        }
        std::vector<char*> argv;  // built before fork: the child must not allocate
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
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
        return true;
    }

    // One line read straight from the child's stdout (without its '\n'); only
    // before StartReader.
    std::string ReadLine() {
        std::string line;
        char c;
        while (from_child_ >= 0 && read(from_child_, &c, 1) == 1 && c != '\n') line.push_back(c);
        return line;
    }

    // Hands every further stdout line to on_line, then calls on_eof (if any)
    // once the child's stdout ends. Both run on the reader thread.
    void StartReader(LineFn on_line, std::function<void()> on_eof = nullptr) {
        reader_ = std::thread([this, on_line = std::move(on_line), on_eof = std::move(on_eof)] {
            std::string partial;
            char buf[65536];
            for (;;) {
                ssize_t n = read(from_child_, buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                partial.append(buf, static_cast<size_t>(n));
                size_t start = 0, nl;
                while ((nl = partial.find('\n', start)) != std::string::npos) {
                    on_line(partial.substr(start, nl - start));
                    start = nl + 1;
                }
                partial.erase(0, start);
            }
            if (on_eof) on_eof();
        });
    }

    // Writes `text` to the child's stdin whole; false when that failed.
    bool Write(const std::string& text) {
        return to_child_ >= 0 &&
               write(to_child_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // Ends the child: sends quit_line (when not empty), closes its stdin, waits
    // up to grace_ms for it to exit, kills it after that, and joins the reader.
    pid_t pid() const { return pid_; }

    void Stop(const std::string& quit_line = std::string(), int grace_ms = 2000) {
        if (to_child_ >= 0) {
            if (!quit_line.empty()) (void)!write(to_child_, quit_line.data(), quit_line.size());
            close(to_child_);
            to_child_ = -1;
        }
        if (pid_ > 0) {
            for (int waited = 0; waited < grace_ms && pid_ > 0; waited += 20) {
                if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                    pid_ = -1;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (pid_ > 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
            }
        }
        if (reader_.joinable()) reader_.join();
        if (from_child_ >= 0) {
            close(from_child_);
            from_child_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::thread reader_;
};

// The lines a stand-in printed, for stand-ins that answer in plain text
// lines: each line can be taken once by WaitLine and stays in All.
class LineQueue {
public:
    // Feeds `proc`'s stdout into this queue.
    void Follow(Process* proc) {
        proc->StartReader([this](std::string line) { Add(std::move(line)); }, [this] { End(); });
    }

    void Add(std::string line) {
        std::lock_guard<std::mutex> g(mu_);
        unread_.push_back(line);
        all_.push_back(std::move(line));
        cv_.notify_all();
    }
    void End() {
        std::lock_guard<std::mutex> g(mu_);
        eof_ = true;
        cv_.notify_all();
    }

    // Takes the next unread line starting with `prefix` (lines before it that
    // do not match stay unread); "" when none came in time or output ended.
    std::string WaitLine(const std::string& prefix, int timeout_ms) {
        std::unique_lock<std::mutex> g(mu_);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            std::string line;
            if (TakeLocked(prefix, &line)) return line;
            if (eof_ || cv_.wait_until(g, deadline) == std::cv_status::timeout) {
                // one last look after a time-out
                return TakeLocked(prefix, &line) ? line : std::string();
            }
        }
    }
    // True when some unread line starts with `prefix` (no wait).
    bool HasLine(const std::string& prefix) {
        std::lock_guard<std::mutex> g(mu_);
        for (const std::string& l : unread_)
            if (l.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }
    // Every line starting with `prefix` printed so far (taken or not).
    std::vector<std::string> Lines(const std::string& prefix) {
        std::lock_guard<std::mutex> g(mu_);
        std::vector<std::string> out;
        for (const std::string& l : all_)
            if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
        return out;
    }
    std::vector<std::string> All() {
        std::lock_guard<std::mutex> g(mu_);
        return all_;
    }

private:
    bool TakeLocked(const std::string& prefix, std::string* line) {
        for (auto it = unread_.begin(); it != unread_.end(); ++it) {
            if (it->compare(0, prefix.size(), prefix) == 0) {
                *line = std::move(*it);
                unread_.erase(it);
                return true;
            }
        }
        return false;
    }

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::string> unread_;
    std::vector<std::string> all_;
    bool eof_ = false;
};

}  // namespace standin

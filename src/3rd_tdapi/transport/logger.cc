#include "3rd_tdapi/transport/logger.h"

#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/base_sink.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

#include "3rd_tdapi/transport/htpp_error.h"
#include "3rd_tdapi/transport/process_state.h"
#include "platform/exe_dir.h"

namespace ZOR {
namespace {

constexpr const char* kLoggerName = "htpp_client_logger";
constexpr const char* kDefaultVersion = "HtppClient.V1.1.5, build: 2022-09-16.17:56:54";
constexpr int kWriteEveryMs = 100;          // the writer's round
constexpr size_t kBatchBytes = 64 * 1024;   // this much waiting wakes the writer at once
constexpr size_t kMaxWaitingBytes = 16 << 20;  // beyond this the logging thread writes itself

// The daily log file: "<base>_YYYY-MM-DD.log", a new file at 00:00 local time.
//
// A line is formatted on the logging thread into memory, and the sink's own
// writer thread writes what gathered to the file: every kWriteEveryMs, at
// once for an error line or once kBatchBytes wait, and on every flush. So an
// ordinary line costs its formatting only: no system call and no wake-up of
// another thread. Lines keep their order. Should the writer fall behind by
// kMaxWaitingBytes, the logging thread writes them itself (nothing is dropped).
// The writer ends with the sink (which writes what is left).
class DailyBatchSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit DailyBatchSink(std::string base) : base_(std::move(base)) {
    OpenFor(spdlog::log_clock::now());
    if (file_ == nullptr)
      throw spdlog::spdlog_ex("cannot open the log file " + file_name_, errno);
    writer_ = std::thread([this] { WriterLoop(); });
  }
  ~DailyBatchSink() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      cv_.notify_one();
    }
    writer_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    WriteWaitingLocked();
    if (file_ != nullptr) fclose(file_);
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (msg.time >= next_day_) {
      WriteWaitingLocked();  // the old day's lines to the old file
      std::lock_guard<std::mutex> file_lock(file_mutex_);
      OpenFor(msg.time);
    }
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    waiting_.append(line.data(), line.size());
    if (waiting_.size() >= kMaxWaitingBytes) {
      WriteWaitingLocked();
    } else if (msg.level >= spdlog::level::err || waiting_.size() >= kBatchBytes) {
      wake_ = true;
      cv_.notify_one();
    }
  }
  void flush_() override { WriteWaitingLocked(); }

 private:
  // mutex_ held. The file lock is taken while mutex_ is still held, so a
  // batch the writer took earlier is on file before this one.
  void WriteWaitingLocked() {
    std::lock_guard<std::mutex> file_lock(file_mutex_);
    WriteOut(waiting_);
    waiting_.clear();
  }

  void WriterLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      cv_.wait_for(lock, std::chrono::milliseconds(kWriteEveryMs), [this] { return stop_ || wake_; });
      wake_ = false;
      if (waiting_.empty()) continue;
      std::unique_lock<std::mutex> file_lock(file_mutex_);
      writing_.swap(waiting_);
      lock.unlock();  // the logging threads go on while the batch is written
      WriteOut(writing_);
      writing_.clear();
      file_lock.unlock();
      lock.lock();
    }
  }

  // file_mutex_ held.
  void WriteOut(const std::string& text) {
    if (text.empty() || file_ == nullptr) return;
    fwrite(text.data(), 1, text.size(), file_);
    fflush(file_);
  }

  // file_mutex_ held (or the constructor): the file of the day of `tp`; on
  // failure the file before stays in use.
  void OpenFor(spdlog::log_clock::time_point tp) {
    const time_t t = spdlog::log_clock::to_time_t(tp);
    tm local{};
    localtime_r(&t, &local);
    std::string name =
        DailyLogFileName(base_, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    ++local.tm_mday;
    local.tm_isdst = -1;
    next_day_ = spdlog::log_clock::from_time_t(mktime(&local));
    if (file_ != nullptr && name == file_name_) return;
    FILE* f = fopen(name.c_str(), "ab");
    file_name_ = name;
    if (f == nullptr) return;
    if (file_ != nullptr) fclose(file_);
    file_ = f;
  }

  const std::string base_;
  std::string waiting_;   // formatted lines not yet handed to the writer (mutex_)
  std::string writing_;   // the batch being written (writer thread)
  bool stop_ = false;     // mutex_
  bool wake_ = false;     // mutex_
  std::condition_variable cv_;
  spdlog::log_clock::time_point next_day_;  // mutex_
  std::mutex file_mutex_;  // after mutex_ when both are taken
  FILE* file_ = nullptr;   // file_mutex_
  std::string file_name_;  // file_mutex_
  std::thread writer_;
};

std::atomic<spdlog::logger*> g_log_ptr{nullptr};

bool MakeDir(const std::string& dir) {
  if (access(dir.c_str(), F_OK) == 0) return true;
  return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

}  // namespace

spdlog::logger* HtppLog() { return g_log_ptr.load(std::memory_order_acquire); }

int ParseHtppLogLevel(const char* level, int current) {
  if (level == nullptr) return current;
  static const struct {
    const char* name;
    int value;
  } kNames[] = {{"debug", kLogDebug}, {"info", kLogInfo},         {"warn", kLogWarn},
                {"error", kLogError}, {"critical", kLogCritical}, {"off", kLogOff}};
  for (const auto& n : kNames)
    if (strncasecmp(level, n.name, strlen(n.name)) == 0) return n.value;
  return current;
}

std::string DailyLogFileName(const std::string& base, int year, int month, int day) {
  return fmt::format("{}_{:04d}-{:02d}-{:02d}.log", base, year, month, day);
}

// Only '/' separates folders here; a backslash is an ordinary file-name
// character on this system.
bool CreateDirectories(const char* path) {
  if (path == nullptr || *path == '\0') return true;
  std::string p(path);
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '/' || i == 0) continue;
    if (!MakeDir(p.substr(0, i + 1))) return false;
  }
  if (p.back() != '/') return MakeDir(p);
  return true;
}

int InitHtppLogger(const char* file, const char* level, const char* version) {
  ClearHtppError();
  ProcessState& ps = Process();
  std::lock_guard<std::mutex> lock(ps.logger_init_mutex);
  ps.htpp_log_level = ParseHtppLogLevel(level, ps.htpp_log_level);
  if (ps.logger || ps.htpp_log_level == kLogOff) return 0;

  spdlog::set_pattern("[%T.%f] [%l] [%t] %v");
  ps.htpp_log_file = (file != nullptr && *file != '\0')
                         ? std::string(file)
                         : platform::ExeDir() + "log/htpp_client.log";
  size_t slash = ps.htpp_log_file.rfind('/');
  ps.htpp_log_dir = slash == std::string::npos ? std::string() : ps.htpp_log_file.substr(0, slash + 1);
  if (!CreateDirectories(ps.htpp_log_dir.c_str())) {
    SetHtppError(kHtppInitFailed, "CreateDirectories fail, log_path:%s", ps.htpp_log_dir.c_str());
    return kHtppInitFailed;
  }
  const char* ver = version != nullptr ? version : kDefaultVersion;

  std::shared_ptr<spdlog::logger> logger;
  try {
    auto sink = std::make_shared<DailyBatchSink>(ps.htpp_log_file);
    logger = std::make_shared<spdlog::logger>(kLoggerName, sink);
    spdlog::initialize_logger(logger);  // registers it with the registry's pattern
  } catch (const std::exception& e) {
    SetHtppError(kHtppInitFailed, "Create logger exception:%s, logfile:%s", e.what(),
                 ps.htpp_log_file.c_str());
    return kHtppInitFailed;
  }
  if (!logger) {
    SetHtppError(kHtppInitFailed, "logger is nullptr, logfile:%s", ps.htpp_log_file.c_str());
    return kHtppInitFailed;
  }
  logger->set_level(static_cast<spdlog::level::level_enum>(ps.htpp_log_level));
  ps.logger = logger;
  g_log_ptr.store(logger.get(), std::memory_order_release);
  logger->info("Create logger succ, logfile:{}, version:{}", ps.htpp_log_file, ver);
  return 0;
}

int HtppLogLevelSetting() {
  std::lock_guard<std::mutex> lock(Process().logger_init_mutex);
  return Process().htpp_log_level;
}

std::string HtppLogFile() {
  std::lock_guard<std::mutex> lock(Process().logger_init_mutex);
  return Process().htpp_log_file;
}

std::string HtppLogDir() {
  std::lock_guard<std::mutex> lock(Process().logger_init_mutex);
  return Process().htpp_log_dir;
}

void StopHtppLogger(ProcessState* ps) {
  g_log_ptr.store(nullptr, std::memory_order_release);
  std::lock_guard<std::mutex> lock(ps->logger_init_mutex);
  if (!ps->logger) return;
  // What waits is written; the sink's writer thread ends with the sink.
  ps->logger->flush();
  ps->logger.reset();
}

void ReleaseHtppLoggerName() {
  if (spdlog::logger* l = HtppLog()) l->flush();
  spdlog::drop(kLoggerName);
}

}  // namespace ZOR

#include "3rd_tdapi/transport/logger.h"

#include <google/protobuf/stubs/logging.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/base_sink.h>
// The compiled logging library instantiates base_sink only for its own
// mutex types.
#include <spdlog/sinks/base_sink-inl.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

#include "3rd_tdapi/transport/htpp_error.h"
#include "3rd_tdapi/transport/process_state.h"
#include "platform/crash.h"
#include "platform/exe_dir.h"
#include "platform/signal_safe.h"

namespace ZOR {

namespace log_internal {
alignas(64) std::atomic<int> g_site_level{spdlog::level::off};
std::atomic<spdlog::logger*> g_logger{nullptr};
// On a line of its own: every written line changes it.
alignas(64) std::atomic<int> g_users{0};
}  // namespace log_internal

namespace {

constexpr const char* kLoggerName = "htpp_client_logger";
constexpr const char* kDefaultVersion = "HtppClient.V1.1.5, build: 2022-09-16.17:56:54";
constexpr int kWriteEveryMs = 100;            // the writer's round
constexpr size_t kBatchBytes = 64 * 1024;     // this much waiting wakes the writer at once
constexpr size_t kWaitingBytes = 4 << 20;     // room for waiting lines; when full the logging thread writes
constexpr int kCrashLockTries = 100;          // the crash handler's tries for a lock, 1 ms apart
constexpr int kStopWaitMs = 2000;             // unload's wait for the uses inside the logger

// A lock whose try_lock is one compare-and-swap, so that a signal handler can
// try it (pthread_mutex_trylock is not async-signal-safe); a thread that has
// to wait sleeps in the kernel as with std::mutex. 0 free, 1 held, 2 held
// with sleepers.
class FutexLock {
 public:
  void lock() {
    int c = 0;
    if (state_.compare_exchange_strong(c, 1, std::memory_order_acquire)) return;
    if (c != 2) c = state_.exchange(2, std::memory_order_acquire);
    while (c != 0) {
      syscall(SYS_futex, reinterpret_cast<int*>(&state_), FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
      c = state_.exchange(2, std::memory_order_acquire);
    }
  }
  bool try_lock() {
    int c = 0;
    return state_.compare_exchange_strong(c, 1, std::memory_order_acquire);
  }
  void unlock() {
    if (state_.exchange(0, std::memory_order_release) == 2)
      syscall(SYS_futex, reinterpret_cast<int*>(&state_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }

 private:
  std::atomic<int> state_{0};
};

// Async-signal-safe: tries `lock` every millisecond, up to kCrashLockTries times.
bool TryLockForCrash(FutexLock& lock) {
  for (int i = 0; i < kCrashLockTries; ++i) {
    if (lock.try_lock()) return true;
    timespec ms{0, 1000 * 1000};
    nanosleep(&ms, nullptr);
  }
  return false;
}

// The daily log file: "<base>_YYYY-MM-DD.log", a new file at 00:00 local time.
//
// A line is formatted on the logging thread into memory, and the sink's own
// writer thread writes what gathered to the file: every kWriteEveryMs, at
// once when kBatchBytes wait, and on every flush. So an ordinary line costs
// its formatting only: no system call and no wake-up of another thread. An
// error or critical line is written through by the logging thread, after the
// lines waiting before it, so it is on file when its log call returns. Lines
// keep their order. Should the writer fall behind by kWaitingBytes, the
// logging thread writes them itself (nothing is dropped). The writer ends
// with the sink (which writes what is left).
//
// The waiting lines sit in one of two buffers of fixed size that never move,
// and each buffer's size is published after a whole line is in it: a crash
// handler can write the whole lines of the waiting buffer with write(2), even
// when it cannot take the locks (a crash inside the logger).
class DailyBatchSink final : public spdlog::sinks::base_sink<FutexLock> {
 public:
  explicit DailyBatchSink(std::string base) : base_(std::move(base)) {
    for (Batch& b : batches_) b.data.reset(new char[kWaitingBytes]);
    waiting_.store(&batches_[0], std::memory_order_relaxed);
    OpenFor(spdlog::log_clock::now());
    if (fd_.load(std::memory_order_relaxed) < 0)
      throw spdlog::spdlog_ex("cannot open the log file " + file_name_, errno);
    writer_ = std::thread([this] { WriterLoop(); });
  }
  ~DailyBatchSink() override {
    {
      std::lock_guard<FutexLock> lock(mutex_);
      stop_ = true;
      cv_.notify_one();
    }
    writer_.join();
    std::lock_guard<FutexLock> lock(mutex_);
    WriteWaitingLocked();
    int fd = fd_.load(std::memory_order_relaxed);
    if (fd >= 0) close(fd);
  }

  // In a signal handler on the crashing thread: writes the waiting lines and
  // leaves a note for the report. Takes the locks by trying only; the lines
  // a thread was adding while it held the line lock may be missing.
  void WriteAtCrash(char* note_buf, size_t cap) {
    platform::SignalSafeText note(note_buf, cap);
    // Either lock keeps the waiting buffer in place: swapping it takes both.
    const bool lines_locked = TryLockForCrash(mutex_);
    const bool file_locked = TryLockForCrash(file_mutex_);
    Batch* w = waiting_.load(std::memory_order_acquire);
    const size_t n = w->size.load(std::memory_order_acquire);
    const int fd = fd_.load(std::memory_order_acquire);
    if (fd >= 0 && n > 0) platform::WriteAll(fd, w->data.get(), n);
    note.Str("log: ").Dec(fd >= 0 ? static_cast<long>(n) : 0).Str(" bytes of waiting lines written");
    if (fd < 0) note.Str(", no log file open");
    if (!lines_locked) note.Str("; line lock held: a line being logged may be missing");
    if (!file_locked) note.Str("; file lock held: lines may be out of order");
    if (lines_locked && file_locked) w->size.store(0, std::memory_order_release);
    if (lines_locked) mutex_.unlock();
    if (file_locked) file_mutex_.unlock();
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (msg.time >= next_day_) {
      WriteWaitingLocked();  // the old day's lines to the old file
      std::lock_guard<FutexLock> file_lock(file_mutex_);
      OpenFor(msg.time);
    }
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    Batch* w = waiting_.load(std::memory_order_relaxed);
    size_t n = w->size.load(std::memory_order_relaxed);
    if (line.size() > kWaitingBytes - n) {
      WriteWaitingLocked();
      n = 0;
      if (line.size() > kWaitingBytes) {  // a line larger than the buffer goes out alone
        std::lock_guard<FutexLock> file_lock(file_mutex_);
        platform::WriteAll(fd_.load(std::memory_order_relaxed), line.data(), line.size());
        return;
      }
    }
    memcpy(w->data.get() + n, line.data(), line.size());
    n += line.size();
    w->size.store(n, std::memory_order_release);
    if (msg.level >= spdlog::level::err) {
      WriteWaitingLocked();
    } else if (n >= kBatchBytes) {
      wake_ = true;
      cv_.notify_one();
    }
  }
  void flush_() override { WriteWaitingLocked(); }

 private:
  struct Batch {
    std::unique_ptr<char[]> data;   // kWaitingBytes
    std::atomic<size_t> size{0};    // whole lines in data; grows under mutex_, cleared under file_mutex_
  };

  // mutex_ held. The file lock is taken while mutex_ is still held, so a
  // batch the writer took earlier is on file before this one.
  void WriteWaitingLocked() {
    std::lock_guard<FutexLock> file_lock(file_mutex_);
    Batch* w = waiting_.load(std::memory_order_relaxed);
    WriteOut(*w);
  }

  void WriterLoop() {
    std::unique_lock<FutexLock> lock(mutex_);
    while (!stop_) {
      cv_.wait_for(lock, std::chrono::milliseconds(kWriteEveryMs), [this] { return stop_ || wake_; });
      wake_ = false;
      Batch* w = waiting_.load(std::memory_order_relaxed);
      if (w->size.load(std::memory_order_relaxed) == 0) continue;
      std::unique_lock<FutexLock> file_lock(file_mutex_);
      // The other buffer is empty: it was written out under the file lock.
      waiting_.store(w == &batches_[0] ? &batches_[1] : &batches_[0], std::memory_order_release);
      lock.unlock();  // the logging threads go on while the batch is written
      WriteOut(*w);
      file_lock.unlock();
      lock.lock();
    }
  }

  // file_mutex_ held: writes the batch and empties it.
  void WriteOut(Batch& b) {
    const size_t n = b.size.load(std::memory_order_relaxed);
    if (n == 0) return;
    const int fd = fd_.load(std::memory_order_relaxed);
    if (fd >= 0) platform::WriteAll(fd, b.data.get(), n);
    b.size.store(0, std::memory_order_release);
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
    const int old = fd_.load(std::memory_order_relaxed);
    if (old >= 0 && name == file_name_) return;
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    file_name_ = name;
    if (fd < 0) return;
    fd_.store(fd, std::memory_order_release);
    if (old >= 0) close(old);
  }

  const std::string base_;
  Batch batches_[2];
  std::atomic<Batch*> waiting_{nullptr};  // lines not yet handed to the writer; changed under both locks
  bool stop_ = false;     // mutex_
  bool wake_ = false;     // mutex_
  std::condition_variable_any cv_;
  spdlog::log_clock::time_point next_day_;  // mutex_
  FutexLock file_mutex_;   // after mutex_ when both are taken
  std::atomic<int> fd_{-1};  // changed under file_mutex_
  std::string file_name_;  // file_mutex_
  std::thread writer_;
};

// The sink the crash handler writes, while the logger exists.
std::atomic<DailyBatchSink*> g_crash_sink{nullptr};

void WriteLogAtCrash(char* note, size_t cap) {
  HtppLogUse use;  // unload does not destroy the sink under this
  if (DailyBatchSink* sink = g_crash_sink.load(std::memory_order_acquire)) sink->WriteAtCrash(note, cap);
}



bool MakeDir(const std::string& dir) {
  if (access(dir.c_str(), F_OK) == 0) return true;
  return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

}  // namespace

spdlog::logger* HtppLog() { return log_internal::g_logger.load(std::memory_order_acquire); }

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
  std::shared_ptr<DailyBatchSink> sink;
  try {
    sink = std::make_shared<DailyBatchSink>(ps.htpp_log_file);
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
  log_internal::g_logger.store(logger.get(), std::memory_order_seq_cst);
  log_internal::g_site_level.store(ps.htpp_log_level, std::memory_order_relaxed);
  g_crash_sink.store(sink.get(), std::memory_order_release);
  platform::SetCrashFlushHook(&WriteLogAtCrash);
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
  // Log sites stop here; a network thread may still be inside the logger
  // when the process exits without Release.
  log_internal::g_site_level.store(spdlog::level::off, std::memory_order_relaxed);
  g_crash_sink.store(nullptr, std::memory_order_seq_cst);
  log_internal::g_logger.store(nullptr, std::memory_order_seq_cst);
  std::lock_guard<std::mutex> lock(ps->logger_init_mutex);
  if (!ps->logger) return;
  for (int waited = 0; log_internal::g_users.load(std::memory_order_seq_cst) != 0; ++waited) {
    if (waited == kStopWaitMs) {
      // A use that does not end (a thread stopped inside a log call): the
      // logger is left to the end of the process rather than destroyed under it.
      static std::shared_ptr<spdlog::logger>* left = new std::shared_ptr<spdlog::logger>(std::move(ps->logger));
      (void)left;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // What waits is written; the sink's writer thread ends with the sink.
  ps->logger->flush();
  ps->logger.reset();
}

namespace {

// The handler in place before the library's (null: the host had silenced
// the runtime). Set at load; read by any thread that raises a message.
std::atomic<google::protobuf::LogHandler*> g_protobuf_handler_before{nullptr};

void WriteProtobufMessage(google::protobuf::LogLevel level, const char* filename, int line,
                          const std::string& message) {
  switch (level) {
    case google::protobuf::LOGLEVEL_INFO:
      ZLOG_INFO("[libprotobuf {}:{}] {}", filename, line, message);
      break;
    case google::protobuf::LOGLEVEL_WARNING:
      ZLOG_WARN("[libprotobuf {}:{}] {}", filename, line, message);
      break;
    case google::protobuf::LOGLEVEL_ERROR:
      ZLOG_ERROR("[libprotobuf {}:{}] {}", filename, line, message);
      break;
    default:  // FATAL (the runtime ends the process or throws after this)
      ZLOG_CRITICAL("[libprotobuf {}:{}] {}", filename, line, message);
      break;
  }
}

// The library's messages go to its log, the host's to the handler before;
// a FATAL one, which explains the abort that follows, to both.
void ProtobufToLog(google::protobuf::LogLevel level, const char* filename, int line,
                   const std::string& message) {
  const bool own = OwnProtobufWork::OnThisThread();
  const bool fatal = level >= google::protobuf::LOGLEVEL_FATAL;
  if (own || fatal) WriteProtobufMessage(level, filename, line, message);
  if (own && !fatal) return;
  if (google::protobuf::LogHandler* before = g_protobuf_handler_before.load(std::memory_order_acquire))
    before(level, filename, line, message);
}

}  // namespace

void InstallProtobufLogHandler() {
  google::protobuf::LogHandler* before = google::protobuf::SetLogHandler(&ProtobufToLog);
  if (before != &ProtobufToLog) g_protobuf_handler_before.store(before, std::memory_order_release);
}

void RemoveProtobufLogHandler() {
  // Only our own handler is taken away: a host may have set its own since.
  google::protobuf::LogHandler* current =
      google::protobuf::SetLogHandler(g_protobuf_handler_before.load(std::memory_order_acquire));
  if (current != &ProtobufToLog) google::protobuf::SetLogHandler(current);
}

void ReleaseHtppLoggerName() {
  {
    HtppLogUse use;
    if (spdlog::logger* l = use.get()) l->flush();
  }
  spdlog::drop(kLoggerName);
}

}  // namespace ZOR

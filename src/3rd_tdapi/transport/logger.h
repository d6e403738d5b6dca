// The library's one logger (internal).
//
// Every part of the trading library logs through the ZLOG_* macros below; a
// line is formatted on the logging thread and written to the daily file in
// batches by the logger's own writer thread (by time); an error or critical
// line is written through before its log call returns, with every line
// logged before it. A fatal signal writes what waits before the crash
// report. While no logger exists (before the first set-up, or with level
// "off") a log site does nothing and evaluates none of its arguments. The
// logger is created once per process by `InitHtppLogger` and destroyed at
// unload only once no log site is inside it.
//
//   ZLOG_INFO("Connected, server:{}:{}", ip, port);
#pragma once

#include <spdlog/spdlog.h>

#include <atomic>
#include <string>

namespace ZOR {

namespace log_internal {
// Level from which a log site goes on to the logger: the logger's level
// while one exists, off (6) otherwise.
extern std::atomic<int> g_site_level;
extern std::atomic<spdlog::logger*> g_logger;
// Log sites inside the logger now (HtppLogUse).
extern std::atomic<int> g_users;
}  // namespace log_internal

// Holds the logger for one use: while an HtppLogUse lives, the logger it
// returned is not destroyed (unload waits for it). The count goes up before
// the pointer is read, and unload clears the pointer before it reads the
// count, so either this use sees null or unload sees the use.
class HtppLogUse {
 public:
  HtppLogUse() : logger_(Enter()) {}
  ~HtppLogUse() { log_internal::g_users.fetch_sub(1, std::memory_order_release); }
  HtppLogUse(const HtppLogUse&) = delete;
  HtppLogUse& operator=(const HtppLogUse&) = delete;
  // The logger, or null while none exists.
  spdlog::logger* get() const { return logger_; }

 private:
  static spdlog::logger* Enter() {
    log_internal::g_users.fetch_add(1, std::memory_order_seq_cst);
    return log_internal::g_logger.load(std::memory_order_seq_cst);
  }
  spdlog::logger* const logger_;
};

// Levels as the logging library numbers them.
enum HtppLogLevel : int {
  kLogDebug = 1,
  kLogInfo = 2,
  kLogWarn = 3,
  kLogError = 4,
  kLogCritical = 5,
  kLogOff = 6,
};

// The logger, or null while none exists. Any thread; a use that may run
// while the process exits holds an HtppLogUse instead.
spdlog::logger* HtppLog();

// The logger set-up behind `HtppClient::InitLogger`: 0, or 14008 with the
// calling thread's HtppError filled. Any argument may be null.
int InitHtppLogger(const char* file, const char* level, const char* version);

// Level name to number: the first of debug, info, warn, error, critical, off
// whose name is a case-insensitive prefix of `level`; `current` when none.
int ParseHtppLogLevel(const char* level, int current);

// Current value of the process-wide level setting.
int HtppLogLevelSetting();
// Path and directory the last set-up chose (empty before one ran).
std::string HtppLogFile();
std::string HtppLogDir();

// Name of the file the daily sink writes for `base` on the given date.
std::string DailyLogFileName(const std::string& base, int year, int month, int day);

// Creates every missing directory along `path` ('/' or '\' separated).
bool CreateDirectories(const char* path);

struct ProcessState;
// At unload: log sites stop reaching the logger, the uses already inside it
// are waited for, what waits is written, and the logger is destroyed.
void StopHtppLogger(ProcessState* ps);

// The protobuf runtime's log handler is process-wide, and the host may use
// protobuf too. Installed at load, the library's handler sends the messages
// of the library's own protobuf work (invalid UTF-8 in a string field, among
// others) to this log at the matching level, and every other message on to
// the handler that was in place before, unchanged (the runtime's default
// writes to stderr; none when the host had silenced it). A FATAL message
// goes to both. At unload the handler found before is put back, unless the
// host has set another one since.
void InstallProtobufLogHandler();
void RemoveProtobufLogHandler();

// Marks the calling thread as doing the library's own protobuf work while
// the object lives (nested marks allowed): the runtime's messages raised on
// it meanwhile are the library's. An application thread is marked where a
// library call serializes or parses on it (the send paths); the network
// thread is marked for its whole life (MarkThreadForLife).
//
//   int Send(...) {
//     OwnProtobufWork own;
//     request.SerializeToString(&data);   // a complaint goes to the library's log
//   }
class OwnProtobufWork {
 public:
  OwnProtobufWork() { ++Depth(); }
  ~OwnProtobufWork() { --Depth(); }
  OwnProtobufWork(const OwnProtobufWork&) = delete;
  OwnProtobufWork& operator=(const OwnProtobufWork&) = delete;

  // For a thread the library owns and runs to its end.
  static void MarkThreadForLife() { ++Depth(); }
  static bool OnThisThread() { return Depth() != 0; }

 private:
  static int& Depth() {
    thread_local int depth = 0;
    return depth;
  }
};

// Removes the logger's name from the registry (the logger stays in use)
// after flushing it.
void ReleaseHtppLoggerName();

}  // namespace ZOR

// The arguments are evaluated only when the line's level is written: a
// line below the logger's level costs one load and one compare, even where
// an argument is expensive (the text form of a whole envelope). A line that
// is written holds the logger (HtppLogUse) while it is formatted.
#define ZLOG_AT_(method, lvl, ...)                                                                \
  do {                                                                                            \
    if (::ZOR::log_internal::g_site_level.load(std::memory_order_relaxed) <= ::spdlog::level::lvl) { \
      ::ZOR::HtppLogUse zlog_use_;                                                                \
      ::spdlog::logger* zlog_ = zlog_use_.get();                                                  \
      if (zlog_ != nullptr && zlog_->should_log(::spdlog::level::lvl)) zlog_->method(__VA_ARGS__); \
    }                                                                                             \
  } while (0)
#define ZLOG_DEBUG(...) ZLOG_AT_(debug, debug, __VA_ARGS__)
#define ZLOG_INFO(...) ZLOG_AT_(info, info, __VA_ARGS__)
#define ZLOG_WARN(...) ZLOG_AT_(warn, warn, __VA_ARGS__)
#define ZLOG_ERROR(...) ZLOG_AT_(error, err, __VA_ARGS__)
#define ZLOG_CRITICAL(...) ZLOG_AT_(critical, critical, __VA_ARGS__)

// The library's one logger (internal).
//
// Every part of the trading library logs through the ZLOG_* macros below; a
// line is formatted on the logging thread and written to the daily file in
// batches by the logger's own writer thread (by time, at once for errors);
// while no logger exists (before the first set-up, or with level "off") a log
// site does nothing and evaluates none of its arguments. The logger is
// created once per process by `InitHtppLogger` and kept until unload.
//
//   ZLOG_INFO("Connected, server:{}:{}", ip, port);
#pragma once

#include <spdlog/spdlog.h>

#include <string>

namespace ZOR {

// Levels as the logging library numbers them.
enum HtppLogLevel : int {
  kLogDebug = 1,
  kLogInfo = 2,
  kLogWarn = 3,
  kLogError = 4,
  kLogCritical = 5,
  kLogOff = 6,
};

// The logger, or null while none exists. Any thread.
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
// At unload: log sites stop reaching the logger, what waits is written,
// and the process state lets go of the logger.
void StopHtppLogger(ProcessState* ps);

// Removes the logger's name from the registry (the logger stays in use)
// after flushing it.
void ReleaseHtppLoggerName();

}  // namespace ZOR

// The arguments are evaluated only when the line's level is written: a
// line below the logger's level costs one load and one compare, even where
// an argument is expensive (the text form of a whole envelope).
#define ZLOG_AT_(method, lvl, ...)                                                    \
  do {                                                                                \
    ::spdlog::logger* zlog_ = ::ZOR::HtppLog();                                       \
    if (zlog_ != nullptr && zlog_->should_log(::spdlog::level::lvl)) zlog_->method(__VA_ARGS__); \
  } while (0)
#define ZLOG_DEBUG(...) ZLOG_AT_(debug, debug, __VA_ARGS__)
#define ZLOG_INFO(...) ZLOG_AT_(info, info, __VA_ARGS__)
#define ZLOG_WARN(...) ZLOG_AT_(warn, warn, __VA_ARGS__)
#define ZLOG_ERROR(...) ZLOG_AT_(error, err, __VA_ARGS__)
#define ZLOG_CRITICAL(...) ZLOG_AT_(critical, critical, __VA_ARGS__)

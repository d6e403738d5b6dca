#include "3rd_tdapi/transport/logger.h"

#include <spdlog/async.h>
#include <spdlog/sinks/daily_file_sink.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>

#include "3rd_tdapi/transport/htpp_error.h"
#include "3rd_tdapi/transport/process_state.h"
#include "platform/exe_dir.h"

namespace ZOR {
namespace {

constexpr const char* kLoggerName = "htpp_client_logger";
constexpr const char* kDefaultVersion = "HtppClient.V1.1.5, build: 2022-09-16.17:56:54";
constexpr size_t kQueueSize = 65536;

// Sink file names: "<base>_YYYY-MM-DD.log", a new file at 00:00 local time.
struct HtppLogFileNameCalc {
  static spdlog::filename_t calc_filename(const spdlog::filename_t& base, const tm& now) {
    return DailyLogFileName(base, now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
  }
};
using HtppDailySink = spdlog::sinks::daily_file_sink<std::mutex, HtppLogFileNameCalc>;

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
    spdlog::init_thread_pool(kQueueSize, 1);
    ps.log_pool = spdlog::thread_pool();
    auto sink = std::make_shared<HtppDailySink>(ps.htpp_log_file, 0, 0);
    logger = std::make_shared<spdlog::async_logger>(kLoggerName, sink, spdlog::thread_pool(),
                                                    spdlog::async_overflow_policy::block);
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
  // The worker flushes after every line: nothing waits for the disk but the worker.
  logger->flush_on(spdlog::level::trace);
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

void ReleaseHtppLoggerName() {
  if (spdlog::logger* l = HtppLog()) l->flush();
  spdlog::drop(kLoggerName);
}

}  // namespace ZOR

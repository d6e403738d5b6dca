/*
 * Process-wide settings and the market name table, shared by every session through one
 * SessionProcessState. That state is a function-local static, and a reference taken in the unnamed
 * namespace forces it to be built at load. The retry settings are relaxed atomics that any thread
 * may read. The log settings are written under login_mutex, the same lock the first login reads
 * them under. Name lookups return 0 until the first login has called MarketCodeTable.
 * NewRequestGuid gives the GUIDs that order entry uses for single and batch requests.
 */
#include "3rd_tdapi/session/process_settings.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

#include "3rd_tdapi/session/request_guid.h"
#include "3rd_tdapi/transport/logger.h"
#include "3rd_tdapi/transport/process_state.h"
#include "platform/exe_dir.h"

namespace ZOR {
namespace {

// The length is computed at compile time, so each lookup can reject a row by length before
// comparing any characters.
struct MarketRow {
  constexpr MarketRow(const char* n, int num) : name(n), number(num), len(std::char_traits<char>::length(n)) {}
  const char* name;
  int number;
  size_t len;
};
constexpr MarketRow kMarkets[] = {
    {"SH", 1},     {"SZ", 2},     {"CFFEX", 3},  {"CZCE", 4},    {"DCE", 5},
    {"SHFE", 6},   {"HK", 7},     {"SGE", 8},    {"CFETS", 9},   {"SHOP", 10},
    {"SZOP", 11},  {"SHHK", 12},  {"SZHK", 13},  {"NEEQ", 15},   {"SSEB", 16},
    {"SZSEB", 17}, {"SSECF", 21}, {"SZSECF", 22}, {"HKEEC", 23},
};

// SameMarketName folds only the caller's text to upper case, so a lower-case letter in a table
// name could never match; the static_assert below turns that into a build error.
constexpr bool NamesAreUpperCase() {
  for (const MarketRow& r : kMarkets)
    for (size_t i = 0; i < r.len; ++i)
      if (r.name[i] >= 'a' && r.name[i] <= 'z') return false;
  return true;
}
static_assert(NamesAreUpperCase(), "market names are compared as upper case");

// Both defaults are 5. Because SetLoginRetryInterval refuses any value below the current one, the
// interval's default also acts as its floor.
std::atomic<int> g_login_retry_count{5};
std::atomic<int> g_login_retry_interval{5};

// Build the state at load, not at first use.
[[maybe_unused]] SessionProcessState& g_session_state_at_load = SessionProcess();

}  // namespace

SessionProcessState& SessionProcess() {
  static SessionProcessState state;
  return state;
}

int LoginRetryCount() { return g_login_retry_count.load(std::memory_order_relaxed); }
int LoginRetryInterval() { return g_login_retry_interval.load(std::memory_order_relaxed); }

void SetLogConfig(const char* path, int level) {
  static const char* const kLevels[] = {"debug", "info", "warn", "error", "critical", "off"};
  SessionProcessState& s = SessionProcess();
  // The first login reads both under login_mutex: write them under it too.
  std::lock_guard<std::mutex> lock(s.login_mutex);
  if (path != nullptr) s.log_path = path;
  // Out-of-range levels keep the previous text: level 2 stores "warn", while -1 and 6 change
  // nothing.
  if (level >= 0 && level <= 5) s.log_level = kLevels[level];
}

void SetLoginRetryCount(int count) { g_login_retry_count.store(count, std::memory_order_relaxed); }

void SetLoginRetryInterval(int seconds) {
  int current = g_login_retry_interval.load(std::memory_order_relaxed);
  // Each accepted value becomes the new floor, so the interval can only rise. After it is set to
  // 10, setting 7 is logged and refused.
  if (seconds >= current) {
    g_login_retry_interval.store(seconds, std::memory_order_relaxed);
    return;
  }
  ZLOG_ERROR("Invalid login_retry_interval:{} < min_interval:{}", seconds, current);
}

void SetCriticalMsgLog(bool enable) { SetCriticalMsgLogFlag(enable); }

void MarketCodeTable() { SessionProcess().market_codes.MakeReady(); }

// The names are upper case: compares in the C locale's way, as strncasecmp
// would, without a library call per row (every order looks its market up).
static bool SameMarketName(const char* upper, const char* name, size_t len) {
  // For example, name "sz" with len 2 folds to 'S','Z' and matches "SZ". Only ASCII a-z is folded.
  for (size_t i = 0; i < len; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

int GetMarketCode(const char* name, size_t len) {
  // Before the first login this gives 0 even for a known name such as "SH".
  if (name == nullptr || SessionProcess().market_codes.empty()) return 0;
  for (const MarketRow& r : kMarkets)
    if (r.len == len && SameMarketName(r.name, name, len)) return r.number;
  return 0;
}

int GetMarketCode(const char* name) { return GetMarketCode(name, name == nullptr ? 0 : strlen(name)); }

const char* GetMarketName(int number) {
  for (const MarketRow& r : kMarkets)
    if (r.number == number) return r.name;
  return "";
}

std::string GetExeDir() { return platform::ExeDir(); }

std::string NewRequestGuid() {
  // The string is sized first so WriteRequestGuid can write kRequestGuidLen characters straight
  // into its buffer.
  std::string out(kRequestGuidLen, '0');
  WriteRequestGuid(&out[0]);
  return out;
}

}  // namespace ZOR

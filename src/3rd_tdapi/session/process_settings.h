// Process-wide state and static settings of the trading session (internal).
//
// The objects here are created when the library is loaded (in the order of
// the members of `SessionProcessState`) and destroyed at unload in reverse
// order. The static setting operations of the three trading interfaces
// forward to the functions below; they may be called at any time, also before
// any interface object exists, and are meant to be called before the first
// login.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace ZOR {

// Target system of the library's micro-service calls.
constexpr const char* kMicroServiceTarget = "27";

// Whether names map to market numbers yet: they do from the first login on.
// Readers on other threads see the flag, never a table being filled.
class MarketCodes {
 public:
  bool empty() const { return !ready_.load(std::memory_order_acquire); }
  void MakeReady() { ready_.store(true, std::memory_order_release); }

 private:
  std::atomic<bool> ready_{false};
};

struct SessionProcessState {
  std::mutex login_mutex;                            // serializes every login
  MarketCodes market_codes;                          // made ready once, by the first login
  std::string log_path;                               // SetLogConfig
  std::string log_level;                              // SetLogConfig; "info" put in by the first login
  std::set<int> login_fail_codes;                     // login_mutex
  std::set<std::string> login_fail_texts;             // login_mutex
  bool logger_created = false;                  // login_mutex
};

SessionProcessState& SessionProcess();

// Settings read by every session's network thread.
int LoginRetryCount();
int LoginRetryInterval();

// Bodies of the static setting operations.
// level: 0 debug, 1 info, 2 warn, 3 error, 4 critical, 5 off; other values
// keep the level. A null path keeps the path (an empty one is stored).
void SetLogConfig(const char* path, int level);
// Any value: 0 never runs out, a negative value allows no retry.
void SetLoginRetryCount(int count);
// Only a value not below the current interval is taken (the floor is the
// default of 5 s); a smaller one is logged and refused.
void SetLoginRetryInterval(int seconds);
// Turns the per-message info lines on or off (on from the start).
void SetCriticalMsgLog(bool enable);

// Market names and numbers.
void MarketCodeTable();              // makes market_codes ready; call under login_mutex
int GetMarketCode(const char* name);  // 0 when unknown (and before the first login)
// The same for the `len` characters at `name`, which need no terminator.
int GetMarketCode(const char* name, size_t len);
const char* GetMarketName(int number);  // "" when unknown

// Folder of the host executable, ending in one '/'.
std::string GetExeDir();

// A new request GUID: a version-4 UUID as 32 lowercase hexadecimal digits,
// from the calling thread's generator (ThreadRandomUuid).
std::string NewRequestGuid();

}  // namespace ZOR

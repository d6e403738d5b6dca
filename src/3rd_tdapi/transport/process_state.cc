/*
 * Builds the single process-wide state and keeps the link's global settings. Process() returns a
 * function-local static, and the reference in the anonymous namespace calls it during static
 * initialization, so the state exists from load. The state's constructor seeds the sequence number
 * and installs the protobuf log handler; its destructor removes the handler and stops the logger.
 */
#include "3rd_tdapi/transport/process_state.h"

#include <ctime>

#include "3rd_tdapi/transport/link_timing.h"
#include "3rd_tdapi/transport/logger.h"
#include "3rd_tdapi/transport/msg_pool.h"
#include "ec/log.h"
#include "ec/memory.h"

namespace ZOR {

uint32_t TimeSeqnoSeed() {
  time_t now = time(nullptr);
  tm local{};
  if (localtime_r(&now, &local) == nullptr) return 0;
  // For example, 14:05:09 gives ((14 × 100 + 5) × 100 + 9) × 1000 = 140509000; if localtime_r
  // fails, the seed is 0.
  return static_cast<uint32_t>(((local.tm_hour * 100 + local.tm_min) * 100 + local.tm_sec) * 1000);
}

// The protobuf runtime's messages go to the library's log from load on.
ProcessState::ProcessState() : seqno(TimeSeqnoSeed()) { InstallProtobufLogHandler(); }

ProcessState::~ProcessState() {
  RemoveProtobufLogHandler();
  StopHtppLogger(this);
}

ProcessState& Process() {
  static ProcessState state;
  return state;
}

namespace {
std::atomic<bool> g_critical_msg_log{true};
ReconnectSettings g_reconnect;
LinkTiming g_timing;
// Build the process-wide state at load, not at first use.
[[maybe_unused]] ProcessState& g_state_at_load = Process();
}  // namespace

bool CriticalMsgLog() { return g_critical_msg_log.load(std::memory_order_relaxed); }
void SetCriticalMsgLogFlag(bool on) { g_critical_msg_log.store(on, std::memory_order_relaxed); }

ReconnectSettings& Reconnect() { return g_reconnect; }

void SetReconnectSettings(int max_connect, int base_wait_sec, int max_wait_sec) {
  // A value below its threshold leaves the current setting unchanged.
  if (max_connect > 0) g_reconnect.max_connect = max_connect;
  if (base_wait_sec >= 5) g_reconnect.base_wait_sec = base_wait_sec;
  if (max_wait_sec >= 6) g_reconnect.max_wait_sec = max_wait_sec;
}

LinkTiming& GetLinkTiming() { return g_timing; }

}  // namespace ZOR

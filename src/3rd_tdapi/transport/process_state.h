// Process-wide objects of the gateway link (internal).
//
// Created when the library is loaded, in the order of the members below, and
// destroyed at unload in the reverse order. Every member says which lock
// guards it; the plain settings are meant to be set before the first login.
#pragma once

#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace ec {
class memory;
class prtlog;
}  // namespace ec

namespace ZOR {

template <typename T>
class GenericObjectPool;
template <typename T>
class PoolableObjectFactory;
class PoolableMsgFactory;
struct Msg;

struct ProcessState {
  ProcessState();
  ~ProcessState();

  std::string htpp_log_dir;   // logger_init_mutex
  std::string htpp_log_file;  // logger_init_mutex
  std::mutex seqno_mutex;
  uint32_t seqno;  // seqno_mutex; handed out as int32
  std::mutex logger_init_mutex;
  int htpp_log_level = 2;  // logger_init_mutex
  std::shared_ptr<spdlog::logger> logger;                   // logger_init_mutex
  std::mutex pools_mutex;
  std::shared_ptr<ec::prtlog> prtlog;     // pools_mutex
  std::mutex mem_pool_lock;               // the block pool's own lock
  std::shared_ptr<ec::memory> mem_pool;   // pools_mutex
  std::shared_ptr<PoolableMsgFactory> msg_factory;      // pools_mutex
  std::shared_ptr<GenericObjectPool<Msg>> msg_pool;     // pools_mutex
  std::mutex adapters_mutex;
};

// The process-wide state (constructed at load).
ProcessState& Process();

// Message logging: on from the start of the process. Any thread.
bool CriticalMsgLog();
void SetCriticalMsgLogFlag(bool on);

// Reconnect settings of every transport object, read without a lock.
struct ReconnectSettings {
  std::atomic<int> max_connect{20};
  std::atomic<int> base_wait_sec{5};
  std::atomic<int> max_wait_sec{30};
};
ReconnectSettings& Reconnect();

// Applies `SetReconnectConfig`: each value changes only when it is above
// 0, at least 5 and at least 6 respectively.
void SetReconnectSettings(int max_connect, int base_wait_sec, int max_wait_sec);

// The time-derived first sequence number: hhmmss × 1000 of the local time now.
uint32_t TimeSeqnoSeed();

}  // namespace ZOR

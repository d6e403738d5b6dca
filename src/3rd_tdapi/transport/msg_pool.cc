#include "3rd_tdapi/transport/msg_pool.h"

#include "3rd_tdapi/transport/process_state.h"

namespace ZOR {

ControlBlockCache& ControlBlockCache::Instance() {
  static ControlBlockCache* cache = new ControlBlockCache();
  return *cache;
}

std::shared_ptr<GenericObjectPool<Msg>> MsgPool(const char** error_text) {
  ProcessState& ps = Process();
  std::lock_guard<std::mutex> lock(ps.pools_mutex);
  try {
    if (!ps.msg_factory) ps.msg_factory = std::make_shared<PoolableMsgFactory>();
  } catch (const std::bad_alloc&) {
    if (error_text != nullptr) *error_text = "No memory to create MsgFactory";
    return nullptr;
  }
  try {
    if (!ps.msg_pool)
      ps.msg_pool = std::make_shared<GenericObjectPool<Msg>>(ps.msg_factory, 128, UINT64_MAX);
  } catch (const std::bad_alloc&) {
    if (error_text != nullptr) *error_text = "No memory to create MsgPool";
    return nullptr;
  }
  return ps.msg_pool;
}

}  // namespace ZOR

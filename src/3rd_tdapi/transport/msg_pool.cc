#include "3rd_tdapi/transport/msg_pool.h"

#include "3rd_tdapi/transport/process_state.h"

#include <algorithm>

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
      ps.msg_pool = std::make_shared<GenericObjectPool<Msg>>(ps.msg_factory, kMaxIdleFrames, UINT64_MAX,
                                                             kMaxIdleFrameBytes);
  } catch (const std::bad_alloc&) {
    if (error_text != nullptr) *error_text = "No memory to create MsgPool";
    return nullptr;
  }
  return ps.msg_pool;
}

namespace {

constexpr size_t kStockBatch = 32;

struct FrameStock {
  std::shared_ptr<GenericObjectPool<Msg>> pool;
  Msg* items[2 * kStockBatch];
  size_t n = 0;

  ~FrameStock() { GiveBack(n); }
  // The last `count` frames of the stock back to the pool.
  void GiveBack(size_t count) {
    if (count == 0) return;
    if (pool) {
      pool->returnBatch(items + (n - count), count);
    } else {
      for (size_t i = n - count; i < n; ++i) delete items[i];
    }
    n -= count;
  }
};

thread_local FrameStock t_stock;

}  // namespace

namespace {

// Asks for the lines of `p` .. `p + n` in writable state without waiting.
void PrefetchForWrite(const void* p, size_t n) {
  const char* c = static_cast<const char*>(p);
  for (size_t off = 0; off < n; off += 64) platform::PrefetchLineForWrite(c + off);
}

void PrefetchStrings(const Msg* m) {
  constexpr size_t kMaxFrameLines = 1024;  // a typical order's frame, not a whole large one
  PrefetchForWrite(m->frame.data(), std::min(m->frame.capacity(), kMaxFrameLines));
  PrefetchForWrite(m->cid.data(), m->cid.capacity());
  PrefetchForWrite(m->msg_guid.data(), m->msg_guid.capacity());
  PrefetchForWrite(m->user_key.data(), m->user_key.capacity());
}

}  // namespace

Msg* TakeFrame(const std::shared_ptr<GenericObjectPool<Msg>>& pool) {
  FrameStock& s = t_stock;
  if (s.pool != pool) {
    s.GiveBack(s.n);
    s.pool = pool;
  }
  if (!pool) return nullptr;
  if (s.n == 0) s.n = pool->borrowBatch(s.items, kStockBatch);
  if (s.n == 0) return nullptr;
  Msg* m = s.items[--s.n];
  // A frame last read by the network thread on another core costs a wait
  // for each line the sender writes. The next frames' lines are asked for
  // now, so that they arrive while this frame is filled: the next frame's
  // buffers (its object came with the call before) and the object after it.
  if (s.n >= 1) PrefetchStrings(s.items[s.n - 1]);
  if (s.n >= 2) PrefetchForWrite(s.items[s.n - 2], sizeof(Msg));
  return m;
}

void KeepFrame(Msg* frame) {
  if (frame == nullptr) return;
  FrameStock& s = t_stock;
  if (s.n == 2 * kStockBatch) s.GiveBack(kStockBatch);
  s.items[s.n++] = frame;
}

void ReturnFrameStock() { t_stock.GiveBack(t_stock.n); }

void FrameReturns::Flush() {
  if (n_ == 0) return;
  if (pool_) {
    pool_->returnBatch(items_, n_);
  } else {
    for (size_t i = 0; i < n_; ++i) delete items_[i];
  }
  n_ = 0;
}

}  // namespace ZOR

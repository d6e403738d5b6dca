// Pooled outgoing frames (internal).
//
// An outgoing frame (`Msg`) comes from the process-wide pool. On the send
// path `HtppClient::SendMsg` takes it from the calling thread's own stock
// (`TakeFrame`), which is filled from the pool a batch at a time; the frame
// is itself the send task that the network thread pops, and the network
// thread gives spent frames back to the pool a batch at a time. So an order
// takes no lock and touches no line shared with other threads but the task
// queue's tail. A returned frame keeps its strings' capacity, so encoding a
// request of a size seen before allocates nothing.
//
//   auto pool = std::make_shared<GenericObjectPool<Msg>>(factory, 128, UINT64_MAX);
//   std::shared_ptr<Msg> m = pool->borrowObject();   // null when none can be made
//   Msg* f = TakeFrame(pool);                        // the thread's stock; null when none
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/prefetch.h"

namespace ZOR {

struct PoolableObject {
  virtual ~PoolableObject() = default;
  bool valid = true;           // a returned object whose flag is false is destroyed
  int32_t activate_count = 0;  // times handed out
};

// A task waiting for the network thread, linked into its queue. A frame is
// its own send task; the other tasks are bare nodes.
struct TaskNode {
  TaskNode() = default;
  // A copy is a node of its own, in no queue.
  TaskNode(const TaskNode& other) : task_type(other.task_type) {}
  TaskNode& operator=(const TaskNode& other) {
    task_type = other.task_type;
    return *this;
  }
  std::atomic<TaskNode*> next_task{nullptr};
  int32_t task_type = 0;
};

// One outgoing frame. Only `frame` goes on the wire; the copies serve the
// logs and the locally built failure answer.
struct Msg : PoolableObject, TaskNode {
  int32_t seqno = 0;
  int32_t msgtype = 0;
  std::string cid;
  std::string msg_guid;
  std::string frame;  // header and payload
  std::string user_key;
};

// Recycled storage for the shared pointers' control blocks of the pool's
// objects, so that handing out an object allocates nothing in steady
// traffic. Blocks are taken on the borrowing thread and given back on
// whichever thread drops the last reference, each under the cache's own
// short lock. Process-wide and never destroyed, because a control block is
// freed after its pool may be gone.
class ControlBlockCache {
 public:
  static constexpr size_t kBlockSize = 128;
  static constexpr size_t kMaxFree = 1024;
  static ControlBlockCache& Instance();

  void* Take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        void* p = free_.back();
        free_.pop_back();
        return p;
      }
    }
    return ::operator new(kBlockSize, std::nothrow);
  }
  void Give(void* p) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (free_.size() < kMaxFree) {
        free_.push_back(p);
        return;
      }
    }
    ::operator delete(p);
  }

 private:
  ControlBlockCache() { free_.reserve(kMaxFree); }
  std::mutex mutex_;
  std::vector<void*> free_;  // capacity kMaxFree from the start: pushing never allocates
};

// The allocator handed to std::shared_ptr for a pooled object's control block.
template <typename U>
struct ControlBlockAllocator {
  using value_type = U;
  ControlBlockAllocator() = default;
  template <typename V>
  ControlBlockAllocator(const ControlBlockAllocator<V>&) {}  // NOLINT: rebinding
  U* allocate(size_t n) {
    if (n == 1 && sizeof(U) <= ControlBlockCache::kBlockSize && alignof(U) <= alignof(std::max_align_t)) {
      if (void* p = ControlBlockCache::Instance().Take()) return static_cast<U*>(p);
      throw std::bad_alloc();
    }
    return static_cast<U*>(::operator new(n * sizeof(U)));
  }
  void deallocate(U* p, size_t n) {
    if (n == 1 && sizeof(U) <= ControlBlockCache::kBlockSize && alignof(U) <= alignof(std::max_align_t))
      ControlBlockCache::Instance().Give(p);
    else
      ::operator delete(p);
  }
  template <typename V>
  bool operator==(const ControlBlockAllocator<V>&) const { return true; }
  template <typename V>
  bool operator!=(const ControlBlockAllocator<V>&) const { return false; }
};

template <typename T>
class PoolableObjectFactory {
 public:
  virtual ~PoolableObjectFactory() = default;
  virtual T* makeObject() { return new (std::nothrow) T(); }
  virtual void destroyObject(T* obj) { delete obj; }
  virtual void passivateObject(T*) {}
  virtual void activateObject(T* obj) { ++obj->activate_count; }
  // Bytes a passivated object keeps while idle, counted against the pool's
  // byte bound (0: the object is not counted).
  virtual uint64_t heldBytes(const T*) const { return 0; }
};

// Idle frames the process keeps for reuse, bounded both in number and in
// the bytes they hold together (objects and buffers): a burst takes its
// frames from the pool without allocating once a burst of that size has run
// before, as long as its frames fit both bounds; 16384 orders hold about
// 11 MiB. A returned frame that does not fit is freed. Both figures are
// stated in TraderApi.h.
constexpr uint64_t kMaxIdleFrames = 32768;
constexpr uint64_t kMaxIdleFrameBytes = uint64_t{64} << 20;
// A frame whose buffer grew beyond this (a large request) gives the buffer
// back when it returns to the pool, so that idle frames hold little memory.
constexpr size_t kMaxKeptFrameBytes = 65536;

// Heap bytes behind a string (0 while it fits in the string itself).
inline uint64_t StringHeapBytes(const std::string& s) {
  static const size_t kInline = std::string().capacity();
  return s.capacity() > kInline ? s.capacity() + 1 : 0;
}

class PoolableMsgFactory : public PoolableObjectFactory<Msg> {
 public:
  void passivateObject(Msg* m) override {
    if (m->frame.capacity() > kMaxKeptFrameBytes) std::string().swap(m->frame);
  }
  uint64_t heldBytes(const Msg* m) const override {
    return sizeof(Msg) + StringHeapBytes(m->frame) + StringHeapBytes(m->cid) +
           StringHeapBytes(m->msg_guid) + StringHeapBytes(m->user_key);
  }
  // The strings are not cleared: the sender assigns each before use.
  void activateObject(Msg* m) override {
    ++m->activate_count;
    m->seqno = 0;
    m->msgtype = 0;
  }
};

// Object pool: first-in first-out idle list of at most `maxIdle` objects that
// hold at most `maxIdleBytes` together (the factory's heldBytes), at most
// `maxActive` live objects. Every member is guarded by the pool's mutex, under
// which the factory's operations also run. Held by a shared pointer; every
// handed-out object keeps the pool alive through its deleter.
template <typename T>
class GenericObjectPool : public std::enable_shared_from_this<GenericObjectPool<T>> {
 public:
  class Deleter {
   public:
    explicit Deleter(std::shared_ptr<GenericObjectPool> pool) : pool_(std::move(pool)) {}
    void operator()(T* obj) const { pool_->returnObject(obj); }

   private:
    std::shared_ptr<GenericObjectPool> pool_;
  };

  GenericObjectPool(std::shared_ptr<PoolableObjectFactory<T>> factory, uint64_t max_idle,
                    uint64_t max_active, uint64_t max_idle_bytes = UINT64_MAX)
      : factory_(factory ? std::move(factory) : std::make_shared<PoolableObjectFactory<T>>()),
        maxIdle_(max_idle),
        maxActive_(max_active),
        maxIdleBytes_(max_idle_bytes) {}

  ~GenericObjectPool() {
    while (numIdle_ != 0) factory_->destroyObject(PopIdle());
  }

  GenericObjectPool(const GenericObjectPool&) = delete;
  GenericObjectPool& operator=(const GenericObjectPool&) = delete;

  std::shared_ptr<T> borrowObject() {
    T* obj = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (numIdle_ != 0) {
        obj = PopIdle();
        factory_->activateObject(obj);
      } else if (numActive_ < maxActive_) {
        obj = factory_->makeObject();
        if (obj != nullptr) {
          ++numActive_;
          factory_->activateObject(obj);
        }
      }
    }
    if (obj == nullptr) return std::shared_ptr<T>();
    try {
      return std::shared_ptr<T>(obj, Deleter(this->shared_from_this()),
                                ControlBlockAllocator<T>());
    } catch (const std::bad_alloc&) {
      return std::shared_ptr<T>();  // the deleter already took the object back
    }
  }

  void returnObject(T* obj) {
    if (obj == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    ReturnLocked(obj);
  }

  // Up to `n` activated objects under one lock: idle ones, or one new one
  // when none is idle. How many were put into `out` (0: none can be made).
  // Each is given back by returnObject or returnBatch.
  size_t borrowBatch(T** out, size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t got = 0;
    while (got < n && numIdle_ != 0) {
      out[got] = PopIdle();
      // Returned objects were last touched on another thread: ask for all of
      // them before activating any, so that their lines arrive together.
      platform::PrefetchLineForWrite(out[got]);
      ++got;
    }
    for (size_t i = 0; i < got; ++i) factory_->activateObject(out[i]);
    if (got == 0 && n != 0 && numActive_ < maxActive_) {
      T* obj = factory_->makeObject();
      if (obj != nullptr) {
        ++numActive_;
        factory_->activateObject(obj);
        out[got++] = obj;
      }
    }
    return got;
  }

  // Gives back `n` objects under one lock, as returnObject gives back each.
  void returnBatch(T* const* objs, size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < n; ++i)
      if (objs[i] != nullptr) ReturnLocked(objs[i]);
  }

  uint64_t numActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return numActive_;
  }
  uint64_t numIdle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return numIdle_;
  }
  // What the idle objects hold together, as the factory counts it.
  uint64_t idleBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return idleBytes_;
  }

 private:
  void ReturnLocked(T* obj) {
    factory_->passivateObject(obj);
    const uint64_t bytes = factory_->heldBytes(obj);
    if (!obj->valid || numIdle_ >= maxIdle_ || bytes > maxIdleBytes_ - idleBytes_ ||
        !PushIdle(obj, bytes)) {
      factory_->destroyObject(obj);
      --numActive_;
    }
  }

  // The idle list is a FIFO ring that grows only when it is full, so that
  // steady traffic borrows and returns without touching the heap. Each entry
  // keeps the bytes it was counted with, so taking it out reads no more of
  // the object than activating it does.
  struct IdleEntry {
    T* obj;
    uint64_t bytes;
  };
  T* PopIdle() {
    const IdleEntry e = ring_[head_];
    head_ = (head_ + 1) % ring_.size();
    --numIdle_;
    idleBytes_ -= e.bytes;
    return e.obj;
  }
  bool PushIdle(T* obj, uint64_t bytes) {
    if (numIdle_ == ring_.size()) {
      try {
        std::vector<IdleEntry> bigger(ring_.empty() ? 16 : ring_.size() * 2);
        for (uint64_t i = 0; i < numIdle_; ++i) bigger[i] = ring_[(head_ + i) % ring_.size()];
        ring_.swap(bigger);
        head_ = 0;
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
    ring_[(head_ + numIdle_) % ring_.size()] = IdleEntry{obj, bytes};
    ++numIdle_;
    idleBytes_ += bytes;
    return true;
  }

  std::shared_ptr<PoolableObjectFactory<T>> factory_;
  uint64_t maxIdle_;
  uint64_t maxActive_;
  uint64_t maxIdleBytes_;
  uint64_t numActive_ = 0;
  uint64_t numIdle_ = 0;
  uint64_t idleBytes_ = 0;  // never above maxIdleBytes_
  std::vector<IdleEntry> ring_;
  uint64_t head_ = 0;
  mutable std::mutex mutex_;
};

// The process-wide frame pool (at most kMaxIdleFrames idle frames holding at
// most kMaxIdleFrameBytes, no limit on live frames),
// created with its factory on first call. Null when memory is exhausted;
// `error_text` then names what failed.
std::shared_ptr<GenericObjectPool<Msg>> MsgPool(const char** error_text = nullptr);

// The calling thread's stock of frames, borrowed from `pool` a batch at a
// time: an activated frame, or null when the pool can make none. The frame
// goes to the network thread (HtppClientImpl::SendMsg), back to the stock
// (KeepFrame) or to its pool.
Msg* TakeFrame(const std::shared_ptr<GenericObjectPool<Msg>>& pool);
// A frame taken by this thread and not sent: back into its stock.
void KeepFrame(Msg* frame);
// Gives the calling thread's stock back to its pool (also done when the
// thread ends).
void ReturnFrameStock();

// Spent frames on their way back to `pool`, given back a batch at a time.
// Used by one thread.
class FrameReturns {
 public:
  explicit FrameReturns(std::shared_ptr<GenericObjectPool<Msg>> pool) : pool_(std::move(pool)) {}
  ~FrameReturns() { Flush(); }
  FrameReturns(const FrameReturns&) = delete;
  FrameReturns& operator=(const FrameReturns&) = delete;
  void Add(Msg* frame) {
    items_[n_++] = frame;
    if (n_ == kBatch) Flush();
  }
  void Flush();

 private:
  static constexpr size_t kBatch = 32;
  std::shared_ptr<GenericObjectPool<Msg>> pool_;  // null: frames are deleted
  Msg* items_[kBatch];
  size_t n_ = 0;
};

}  // namespace ZOR

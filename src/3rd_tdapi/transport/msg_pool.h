// Pooled outgoing frames (internal).
//
// An outgoing frame (`Msg`) is borrowed from the process-wide pool by
// `HtppClient::SendMsg` on an application thread, travels to the network
// thread as a shared pointer inside a send task, and returns to the pool when
// the last owner lets go. A returned frame keeps its strings' capacity, so
// encoding a request of a size seen before allocates nothing.
//
//   auto pool = std::make_shared<GenericObjectPool<Msg>>(factory, 128, UINT64_MAX);
//   std::shared_ptr<Msg> m = pool->borrowObject();   // null when none can be made
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace ZOR {

struct PoolableObject {
  virtual ~PoolableObject() = default;
  bool valid = true;           // a returned object whose flag is false is destroyed
  int32_t activate_count = 0;  // times handed out
};

// One outgoing frame. Only `frame` goes on the wire; the copies serve the
// logs and the locally built failure answer.
struct Msg : PoolableObject {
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
};

class PoolableMsgFactory : public PoolableObjectFactory<Msg> {
 public:
  // The strings are not cleared: the sender assigns each before use.
  void activateObject(Msg* m) override {
    ++m->activate_count;
    m->seqno = 0;
    m->msgtype = 0;
  }
};

// Object pool: first-in first-out idle list of at most `maxIdle` objects, at most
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
                    uint64_t max_active)
      : factory_(factory ? std::move(factory) : std::make_shared<PoolableObjectFactory<T>>()),
        maxIdle_(max_idle),
        maxActive_(max_active) {}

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
    factory_->passivateObject(obj);
    if (!obj->valid || numIdle_ >= maxIdle_) {
      factory_->destroyObject(obj);
      --numActive_;
      return;
    }
    if (!PushIdle(obj)) {
      factory_->destroyObject(obj);
      --numActive_;
    }
  }

  uint64_t numActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return numActive_;
  }
  uint64_t numIdle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return numIdle_;
  }

 private:
  // The idle list is a FIFO ring that grows only when it is full, so that
  // steady traffic borrows and returns without touching the heap.
  T* PopIdle() {
    T* obj = ring_[head_];
    head_ = (head_ + 1) % ring_.size();
    --numIdle_;
    return obj;
  }
  bool PushIdle(T* obj) {
    if (numIdle_ == ring_.size()) {
      try {
        std::vector<T*> bigger(ring_.empty() ? 16 : ring_.size() * 2);
        for (uint64_t i = 0; i < numIdle_; ++i) bigger[i] = ring_[(head_ + i) % ring_.size()];
        ring_.swap(bigger);
        head_ = 0;
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
    ring_[(head_ + numIdle_) % ring_.size()] = obj;
    ++numIdle_;
    return true;
  }

  std::shared_ptr<PoolableObjectFactory<T>> factory_;
  uint64_t maxIdle_;
  uint64_t maxActive_;
  uint64_t numActive_ = 0;
  uint64_t numIdle_ = 0;
  std::vector<T*> ring_;
  uint64_t head_ = 0;
  mutable std::mutex mutex_;
};

// The process-wide frame pool (128 idle frames, no limit on live frames),
// created with its factory on first call. Null when memory is exhausted;
// `error_text` then names what failed.
std::shared_ptr<GenericObjectPool<Msg>> MsgPool(const char** error_text = nullptr);

}  // namespace ZOR

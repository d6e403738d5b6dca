// DeliveryGate: lets a registration wait for the delivery in progress (internal).
//
// A session's network thread delivers one received message or link event
// at a time, and each delivery reads the callback objects once, at its
// start. A registration on another thread stores the new objects and then
// calls AwaitCurrent, which returns once the delivery running at that moment
// (if any) has ended; every later delivery reads the new objects, so the
// previous ones are called no more.
//
//   void OnRecvMsg(const HtppMsg& m) {             // network thread
//     DeliveryGate::Scope delivering(gate_);
//     Spi* spi = spi_.load();  ...every call of the message goes to spi...
//   }
//   void RegisterSpi(Spi* spi) {                   // any thread
//     spi_.store(spi);
//     gate_.AwaitCurrent();
//   }
//
// Threads: Scope on the delivering thread, nested scopes allowed (only the
// outermost counts). AwaitCurrent on any thread; on a thread that is inside
// a delivery of any gate (a callback of any session of this library) it
// returns at once: a callback registering again on its own session would
// wait for its own delivery, and two callbacks registering on each other's
// sessions would wait for each other, neither delivery ever ending. A
// delivery running on another session then finishes on the objects it
// started with; the next one reads the new ones.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace ZOR {

class DeliveryGate {
 public:
  class Scope {
   public:
    explicit Scope(DeliveryGate& gate) : gate_(gate) { gate_.Enter(); }
    ~Scope() { gate_.Leave(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    DeliveryGate& gate_;
  };

  DeliveryGate() = default;
  DeliveryGate(const DeliveryGate&) = delete;
  DeliveryGate& operator=(const DeliveryGate&) = delete;

  // Returns when no delivery that had begun before the call is running; at
  // once inside any delivery (see above).
  void AwaitCurrent() {
    if (InsideAnyDelivery()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t running = deliveries_;
    if (running % 2 == 0) return;
    ++waiters_;
    while (deliveries_ == running) ended_.wait_for(lock, std::chrono::milliseconds(100));
    --waiters_;
  }

 private:
  void Enter() {
    const std::thread::id me = std::this_thread::get_id();
    ++ThreadDepth();
    if (owner_.load(std::memory_order_relaxed) == me) {
      ++depth_;
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ++deliveries_;
    owner_.store(me, std::memory_order_relaxed);
    depth_ = 1;
  }
  void Leave() {
    --ThreadDepth();
    if (--depth_ != 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    ++deliveries_;
    if (waiters_ != 0) ended_.notify_all();
  }

  // How many delivery scopes, of all gates together, the calling thread is
  // inside: one marker for every session of every interface object.
  static int& ThreadDepth() {
    thread_local int depth = 0;
    return depth;
  }
  static bool InsideAnyDelivery() { return ThreadDepth() != 0; }

  std::mutex mutex_;
  std::condition_variable ended_;
  uint64_t deliveries_ = 0;  // mutex_: deliveries begun plus ended; odd while one runs
  uint32_t waiters_ = 0;     // mutex_: threads in AwaitCurrent
  // The delivering thread while a delivery runs, else none. Only that thread
  // stores its own id, so a thread that reads its id here is inside one.
  std::atomic<std::thread::id> owner_{std::thread::id()};
  int depth_ = 0;  // delivering thread, inside a delivery
};

}  // namespace ZOR

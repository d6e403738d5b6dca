// DeliveryGate: lets a registration wait for the delivery in progress (internal).
//
// A session's network thread delivers one received message or link event
// at a time, and each delivery reads the callback objects once, at its
// start. A registration on another thread stores the new objects and then
// calls AwaitCurrent, which returns once every delivery running at that
// moment has ended; every later delivery reads the new objects, so the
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
// Threads: Scope on any thread, on several threads at once, nested scopes
// allowed (a scope inside another of the same gate on the same thread is
// part of that delivery). AwaitCurrent on any thread; on a thread that is
// inside a delivery of any gate (a callback of any session of this library)
// it returns at once: a callback registering again on its own session would
// wait for its own delivery, and two callbacks registering on each other's
// sessions would wait for each other, neither delivery ever ending. A
// delivery running on another session then finishes on the objects it
// started with; the next one reads the new ones. So after a registration
// inside a callback, the previous objects are called no more once an
// AwaitCurrent outside every delivery has returned.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ZOR {

class DeliveryGate {
 public:
  // One delivery on the calling thread, from construction to destruction.
  class Scope {
   public:
    explicit Scope(DeliveryGate& gate) : gate_(gate), outer_(Innermost()) {
      counted_ = !gate_.EnteredBy(outer_);
      if (counted_) ticket_ = gate_.Begin();
      Innermost() = this;
    }
    ~Scope() {
      Innermost() = outer_;
      if (counted_) gate_.End(ticket_);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    friend class DeliveryGate;
    DeliveryGate& gate_;
    Scope* const outer_;  // the scope, of any gate, this one is nested in
    bool counted_ = false;
    uint64_t ticket_ = 0;
  };

  DeliveryGate() { running_.reserve(2); }
  // The owner ends every delivery for good first (it joins the threads that
  // deliver). A thread still in AwaitCurrent then returns within moments:
  // the gate goes only once it has left, so that a registration waiting when
  // its object is released returns without touching a freed gate.
  ~DeliveryGate() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (waiters_ != 0) ended_.wait(lock);
  }
  DeliveryGate(const DeliveryGate&) = delete;
  DeliveryGate& operator=(const DeliveryGate&) = delete;

  // Returns when no delivery that had begun before the call is running; at
  // once inside any delivery (see above).
  void AwaitCurrent() {
    if (Innermost() != nullptr) return;
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t begun = begun_;
    const auto ended = [&] {
      for (uint64_t ticket : running_)
        if (ticket <= begun) return false;
      return true;
    };
    if (ended()) return;
    ++waiters_;
    while (!ended()) ended_.wait_for(lock, std::chrono::milliseconds(100));
    if (--waiters_ == 0) ended_.notify_all();  // the destructor may wait for this
  }

  // True on a thread inside a delivery of this gate (also one nested in a
  // delivery of another gate). It reads only the calling thread's own
  // scopes, so it holds for as long as the delivery runs, whatever happens
  // to the gate's owner meanwhile.
  bool EnteredOnThisThread() const { return EnteredBy(Innermost()); }

 private:
  uint64_t Begin() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_.push_back(++begun_);
    return begun_;
  }
  void End(uint64_t ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (uint64_t& t : running_) {
      if (t == ticket) {
        t = running_.back();
        running_.pop_back();
        break;
      }
    }
    if (waiters_ != 0) ended_.notify_all();
  }

  // True when `scope` or a scope it is nested in belongs to this gate.
  bool EnteredBy(const Scope* scope) const {
    for (; scope != nullptr; scope = scope->outer_)
      if (&scope->gate_ == this) return true;
    return false;
  }

  // The calling thread's innermost delivery scope, of all gates together:
  // one marker for every session of every interface object.
  static Scope*& Innermost() {
    thread_local Scope* innermost = nullptr;
    return innermost;
  }

  std::mutex mutex_;
  std::condition_variable ended_;
  uint64_t begun_ = 0;             // mutex_: deliveries begun so far, the last one's ticket
  std::vector<uint64_t> running_;  // mutex_: tickets of the deliveries running, one per thread
  uint32_t waiters_ = 0;           // mutex_: threads in AwaitCurrent
};

}  // namespace ZOR

// ec::cThread: the worker thread base of the market-data library.
//
// A derived class overrides RunOnce() (one pass of work). Start(event) launches
// the loop: OnStart(); then, until Stop() is asked, RunOnce() back to back, or
// - with an event - RunOnce() each time the event's Wait() returns true and
// AfterRun() after every wait; finally OnStop(). Stop() asks the loop to end,
// waits for the current pass to finish and joins; the object may then be
// started again.
//
// Threading: Start() and Stop() are called by the owner, never from the
// thread itself (Stop() from inside the loop only raises the stop flag).
// A derived class must call Stop() in its own destructor: the base destructor
// also stops, but by then the derived part is gone.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace ec {
inline namespace ixomd {

class cThreadEvent;

class cThread {
public:
    cThread() = default;
    cThread(const cThread&) = delete;
    cThread& operator=(const cThread&) = delete;

    virtual ~cThread();
    // Called on the new thread before the first pass; the result is not used.
    virtual bool OnStart() { return true; }
    // Called on the thread after the last pass.
    virtual void OnStop() {}
    // One pass of work; the default sleeps (ec::MdTiming().idle_pass_ms).
    virtual void RunOnce();
    // Called after every event wait (only when an event is attached).
    virtual void AfterRun() {}

    // Starts the loop when no thread exists. `event` may be null; it must
    // outlive the thread. Returns false when the thread could not be created
    // (or one exists already).
    bool Start(cThreadEvent* event = nullptr);
    // Stops and joins the thread, if there is one.
    void Stop();

    bool IsRunning() const { return running_.load() != 0; }
    // For RunOnce() implementations that loop: true once a stop is asked.
    bool StopRequested() const { return stop_.load() != 0; }
    bool HasThread() const { return th_.joinable(); }

private:
    void ThreadLoop();

    std::atomic<int32_t> running_{0};
    std::atomic<int32_t> stop_{0};
    std::thread th_;
    cThreadEvent* event_ = nullptr;
};

}  // namespace ixomd
}  // namespace ec

// ec::cThread: base class of an object that owns one worker thread running a
// job in a loop.
//
// Start(wake, job, arg) starts the thread once. Each pass of the loop:
//   - with a wake event: waits up to 100 ms for it; a pass whose wait timed
//     out skips the job;
//   - runs the job: job(arg) when a job function was given (false ends the
//     loop), else the virtual RunOnce (default: sleep 100 ms);
//   - with a wake event: calls AfterRun (also after a skipped job).
// OnStart runs before the first pass and OnStop after the last, on the
// worker thread.
//
// Stopping: Stop() (or the destructor) asks the loop to end and joins the
// thread. A derived class whose RunOnce/OnStop use its own members must call
// Stop() in its own destructor: by the time the base destructor runs, the
// derived parts are gone. Neither may run on the worker thread itself
// (Stop() then throws std::system_error with resource_deadlock_would_occur).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace ec {

class event;

class cThread {
public:
    using job_function = bool (*)(void* arg);

    cThread() = default;
    virtual ~cThread();
    cThread(const cThread&) = delete;
    cThread& operator=(const cThread&) = delete;

    virtual bool OnStart() { return true; }
    virtual void OnStop() {}
    virtual void RunOnce();
    virtual void AfterRun() {}

    // Starts the worker thread; does nothing when one was started before.
    // `wake` is not owned and must outlive the thread.
    void Start(event* wake, job_function job, void* arg);

    // Asks the loop to end and joins the worker thread. Safe to call more than
    // once and before Start; the object cannot be started again.
    void Stop();

    bool IsRunning() const { return running_.load() != 0; }
    bool StopRequested() const { return stop_.load() != 0; }

protected:
    void ThreadLoop();

private:
    bool OnWorkerThread() const { return worker_id_.load() == std::this_thread::get_id(); }

    std::atomic<int32_t> running_{0};
    std::atomic<int32_t> stop_{0};
    std::unique_ptr<std::thread> thread_;       // touched by the owner's threads only
    bool started_ = false;                      // a thread runs only once per object
    std::atomic<std::thread::id> worker_id_{};  // set by the worker itself
    event* wake_ = nullptr;
    void* job_arg_ = nullptr;
    job_function job_ = nullptr;
};

}  // namespace ec

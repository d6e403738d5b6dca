#include "ec/thread.h"

#include <chrono>
#include <system_error>

#include "ec/event.h"
#include "platform/crash.h"

namespace ec {

constexpr int kWakeWaitMs = 100;
constexpr int kIdleSleepMs = 100;

cThread::~cThread() {
    if (thread_ == nullptr) return;
    stop_.exchange(1);
    if (thread_->joinable()) {
        if (OnWorkerThread()) {
            // Destroyed by its own worker: joining would deadlock.
            thread_->detach();
        } else {
            thread_->join();
        }
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
    }
    thread_.reset();
}

void cThread::RunOnce() { std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs)); }

void cThread::Start(event* wake, job_function job, void* arg) {
    if (started_) return;
    started_ = true;
    wake_ = wake;
    job_ = job;
    job_arg_ = arg;
    // Cleared here, not in the loop: a Stop() that comes before the new
    // thread's first pass must not be lost.
    stop_.exchange(0);
    thread_ = std::make_unique<std::thread>([this] { ThreadLoop(); });
}

void cThread::Stop() {
    // Checked before thread_ is read: the worker may run before Start has
    // even stored its thread object.
    if (OnWorkerThread()) {
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    }
    if (thread_ == nullptr) return;
    stop_.exchange(1);
    if (thread_->joinable()) thread_->join();
    // Joined: the destructor has nothing left to wait for.
    thread_.reset();
}

void cThread::ThreadLoop() {
    worker_id_.store(std::this_thread::get_id());
    platform::EnsureAltSignalStack();
    OnStart();
    running_.exchange(1);
    while (stop_.load() == 0) {
        bool run = wake_ == nullptr || wake_->Wait(kWakeWaitMs);
        if (run) {
            if (job_ == nullptr) {
                RunOnce();
            } else if (!job_(job_arg_)) {
                if (wake_ != nullptr) AfterRun();
                break;
            }
        }
        if (wake_ != nullptr) AfterRun();
    }
    OnStop();
    running_.exchange(0);
    worker_id_.store(std::thread::id());  // ids of ended threads get reused
}

}  // namespace ec

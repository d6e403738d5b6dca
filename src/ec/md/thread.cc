#include "ec/md/thread.h"

#include <chrono>
#include <system_error>

#include "ec/md/thread_event.h"
#include "ec/md/timing.h"

namespace ec {
inline namespace ixomd {

namespace {
// The cThread whose loop runs on this thread, so that Stop() from inside the
// loop never touches the thread object its owner is writing.
thread_local const cThread* tl_self = nullptr;
}  // namespace

cThread::~cThread() { Stop(); }

void cThread::RunOnce() {
    std::this_thread::sleep_for(std::chrono::milliseconds(MdTiming().idle_pass_ms.load()));
}

bool cThread::Start(cThreadEvent* event) {
    if (th_.joinable()) return false;
    event_ = event;
    // The flags are set before the thread exists, so a Stop() that follows at
    // once is never undone by the new thread clearing the stop flag.
    stop_.store(0);
    running_.store(1);
    try {
        th_ = std::thread(&cThread::ThreadLoop, this);
    } catch (const std::system_error&) {
        running_.store(0);
        return false;
    }
    return true;
}

void cThread::Stop() {
    if (tl_self == this) {  // from inside the loop: it cannot join itself
        stop_.store(1);
        return;
    }
    if (!th_.joinable()) return;
    stop_.store(1);
    th_.join();
    th_ = std::thread();
    running_.store(0);
    stop_.store(0);
}

void cThread::ThreadLoop() {
    tl_self = this;
    OnStart();
    while (stop_.load() == 0) {
        if (event_ == nullptr) {
            RunOnce();
            continue;
        }
        if (event_->Wait()) RunOnce();
        AfterRun();
    }
    OnStop();
    tl_self = nullptr;
    running_.store(0);
}

}  // namespace ixomd
}  // namespace ec

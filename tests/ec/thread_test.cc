/*
 * Tests the start, loop and stop cycle of ec::cThread from the outside. Worker counts each hook
 * call in atomic counters. Job supplies the plain job function with its void* argument. The worker
 * thread runs on its own schedule, so each test polls the counters with WaitUntil instead of
 * checking them at once. The cases cover a second Start, a wake event, a Stop issued from the
 * worker's own thread, and destroying a Worker right after Start or without a start.
 */
#include "ec/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <system_error>
#include <thread>

#include "ec/event.h"

namespace {

using namespace std::chrono_literals;

// Checks cond about once per millisecond until it holds or the limit has passed, so the default
// 3000 ms allows roughly 3000 checks. A false result lets the ASSERT fail instead of the test
// hanging.
bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit = 3000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class Worker : public ec::cThread {
public:
    // The derived destructor runs before its atomic members are destroyed, so the thread must be
    // stopped here while the hooks it calls still find live counters.
    ~Worker() override { Stop(); }
    bool OnStart() override {
        ++starts;
        return true;
    }
    void OnStop() override { ++stops; }
    void RunOnce() override {
        ++runs;
        // The 1 ms pause keeps the loop from spinning at full speed while the test waits for three
        // passes.
        std::this_thread::sleep_for(1ms);
    }
    void AfterRun() override { ++after; }

    // The worker thread writes these counters while the test thread reads them, hence atomics.
    std::atomic<int> starts{0}, stops{0}, runs{0}, after{0};
};

struct Job {
    std::atomic<int> calls{0};
    int limit = 3;
    // Returns true while the count is below limit: with limit 3 the calls return true, true,
    // false, so the loop ends after exactly three calls.
    static bool Run(void* arg) {
        auto* j = static_cast<Job*>(arg);
        return ++j->calls < j->limit;
    }
};

TEST(EcThread, RunOnceLoopsUntilStopAndHooksRunOnce) {
    Worker w;
    EXPECT_FALSE(w.IsRunning());
    w.Start(nullptr, nullptr, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return w.runs >= 3; }));
    EXPECT_TRUE(w.IsRunning());
    w.Stop();
    EXPECT_FALSE(w.IsRunning());
    EXPECT_EQ(w.starts, 1);
    EXPECT_EQ(w.stops, 1);
    EXPECT_EQ(w.after, 0) << "AfterRun runs only with a wake event";
    // Snapshot after Stop, then wait 20 ms: an unchanged count shows that no pass runs once Stop
    // has returned.
    int runs = w.runs;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(w.runs, runs);
}

TEST(EcThread, JobReturningFalseEndsLoopAndOnStopStillRuns) {
    Worker w;
    Job job;
    w.Start(nullptr, &Job::Run, &job);
    // OnStop still runs when the job function ends the loop by returning false.
    ASSERT_TRUE(WaitUntil([&] { return w.stops == 1; }));
    EXPECT_EQ(job.calls, 3);
    EXPECT_EQ(w.runs, 0) << "RunOnce is not called when a job function is given";
    // IsRunning can lag behind the stops counter, so it is polled rather than checked once.
    EXPECT_TRUE(WaitUntil([&] { return !w.IsRunning(); }));
}

TEST(EcThread, SecondStartDoesNothing) {
    Worker w;
    Job job;
    job.limit = 1000000;
    w.Start(nullptr, nullptr, nullptr);
    // Arrives while the first Start is running and must be ignored: the job is never called and
    // OnStart counts only once.
    w.Start(nullptr, &Job::Run, &job);
    ASSERT_TRUE(WaitUntil([&] { return w.runs >= 2; }));
    w.Stop();
    EXPECT_EQ(job.calls, 0);
    EXPECT_EQ(w.starts, 1);
}

TEST(EcThread, WakeEventGatesTheJobAndAfterRunFollowsEveryPass) {
    Worker w;
    ec::event wake;
    w.Start(&wake, nullptr, nullptr);
    // Waits of 100 ms time out: passes without the job, each followed by AfterRun.
    ASSERT_TRUE(WaitUntil([&] { return w.after >= 2; }));
    EXPECT_EQ(w.runs, 0);
    // One Set lets exactly one pass run the job, and the 150 ms sleep below covers more than one
    // 100 ms wait.
    wake.Set();
    ASSERT_TRUE(WaitUntil([&] { return w.runs == 1; }));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(w.runs, 1) << "one Set runs the job once (auto-reset)";
    w.Stop();
    EXPECT_GE(w.after, 3);
}

// Stop right after Start must not be lost when the new thread starts late.
TEST(EcThread, StopRightAfterStartNeverHangs) {
    // Each Worker is destroyed right after Start, so the destructor's Stop races the thread's
    // start-up; 200 rounds make a lost Stop likely to show up as a hang.
    for (int i = 0; i < 200; ++i) {
        Worker w;
        w.Start(nullptr, nullptr, nullptr);
    }
    SUCCEED();
}

TEST(EcThread, StopOnItsOwnThreadIsRefused) {
    struct Self : ec::cThread {
        ~Self() override { Stop(); }
        // Stop is called from the worker's own thread; the error is caught here, because an
        // exception escaping RunOnce would leave the worker thread.
        void RunOnce() override {
            try {
                Stop();
            } catch (const std::system_error& e) {
                code = e.code();
            }
            done = true;
            std::this_thread::sleep_for(5ms);
        }
        std::error_code code;
        std::atomic<bool> done{false};
    } s;
    s.Start(nullptr, nullptr, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return s.done.load(); }));
    s.Stop();
    // Stop from the thread itself fails with resource_deadlock_would_occur instead of joining
    // itself; the later Stop from the test thread succeeds.
    EXPECT_EQ(s.code, std::make_error_code(std::errc::resource_deadlock_would_occur));
}

TEST(EcThread, DestructorOfUnstartedObjectReturnsAtOnce) {
    auto t0 = std::chrono::steady_clock::now();
    { Worker w; }
    // No thread was started, so the Stop in the destructor returns well within 50 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 50ms);
}

}  // namespace

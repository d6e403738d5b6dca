/*
 * Tests the cThread run loop through subclasses whose overridden hooks count their calls in
 * atomics that the test thread reads. The cases are start then stop at once, stop during a pass,
 * passes driven by an event, and stop from inside a pass. It also tests the auto-reset and
 * manual-reset cThreadEvent. A Watchdog around each test that could hang ends the process if its
 * scope outlives the limit.
 */
#include "ec/md/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "ec/md/thread_event.h"
#include "ec/md/timing.h"

namespace ec {
namespace {

using namespace std::chrono_literals;

// Fails the test program when a scope takes longer than `limit` (a hung Stop
// would otherwise stall the whole suite).
class Watchdog {
public:
    // If done_ is not set within the limit, the watchdog reports a failure and calls _Exit. That
    // ends the process without destructors, so a stuck join cannot block the exit.
    explicit Watchdog(std::chrono::milliseconds limit)
        : th_([this, limit] {
              std::unique_lock<std::mutex> lk(mu_);
              if (!cv_.wait_for(lk, limit, [this] { return done_; })) {
                  ADD_FAILURE() << "watchdog: operation hung";
                  std::_Exit(1);
              }
          }) {}
    // done_ is set under the mutex before notifying, so the waiting thread cannot miss the change;
    // then it is joined.
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> g(mu_);
            done_ = true;
        }
        cv_.notify_one();
        th_.join();
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread th_;
};

class CountingThread : public cThread {
public:
    // Stopping in the derived destructor ends the loop while these overrides still exist.
    ~CountingThread() override { Stop(); }
    bool OnStart() override {
        ++starts;
        return true;
    }
    void OnStop() override { ++stops; }
    // in_pass is true for the whole sleep, so a test can wait until a pass is under way.
    void RunOnce() override {
        in_pass = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(pass_ms));
        ++passes;
        in_pass = false;
    }
    void AfterRun() override { ++after_runs; }

    int pass_ms = 0;
    std::atomic<int> starts{0}, stops{0}, passes{0}, after_runs{0};
    std::atomic<bool> in_pass{false};
};

TEST(MdEcThread, StopRightAfterStartStops) {
    Watchdog wd(20s);
    CountingThread t;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(t.Start());
        t.Stop();
        ASSERT_FALSE(t.IsRunning());
        ASSERT_FALSE(t.HasThread());
    }
    // Every loop that started also ran its OnStop.
    EXPECT_EQ(t.starts.load(), 300);
    EXPECT_EQ(t.stops.load(), 300);
}

TEST(MdEcThread, StopWaitsForThePassInProgress) {
    Watchdog wd(10s);
    CountingThread t;
    t.pass_ms = 100;
    ASSERT_TRUE(t.Start());
    while (!t.in_pass) std::this_thread::yield();
    EXPECT_TRUE(t.IsRunning());
    EXPECT_FALSE(t.Start());  // one thread at a time
    t.Stop();
    EXPECT_FALSE(t.in_pass);
    EXPECT_GE(t.passes.load(), 1);
    EXPECT_EQ(t.stops.load(), 1);
    // It may be started anew.
    ASSERT_TRUE(t.Start());
    while (t.passes.load() < 2) std::this_thread::yield();
    t.Stop();
    EXPECT_EQ(t.starts.load(), 2);
    EXPECT_EQ(t.stops.load(), 2);
}

TEST(MdEcThread, WithAnEventRunsOnlyWhenSignalled) {
    Watchdog wd(10s);
    // Waits time out after 5 ms, so AfterRun counts mount quickly while no pass runs. The old
    // value is restored at the end.
    const int saved = MdTiming().event_wait_ms.exchange(5);
    cThreadEvent ev;
    CountingThread t;
    ASSERT_TRUE(t.Start(&ev));
    while (t.after_runs.load() < 3) std::this_thread::yield();
    EXPECT_EQ(t.passes.load(), 0);  // waits timed out: no pass
    ev.Set();
    while (t.passes.load() < 1) std::this_thread::yield();
    t.Stop();
    EXPECT_EQ(t.passes.load(), 1);  // auto-reset: one Set, one pass
    MdTiming().event_wait_ms = saved;
}

class SelfStopping : public cThread {
public:
    ~SelfStopping() override { Stop(); }
    void RunOnce() override {
        if (++passes == 3) Stop();  // only raises the flag from inside
    }
    std::atomic<int> passes{0};
};

TEST(MdEcThread, StopFromInsideEndsTheLoopWithoutDeadlock) {
    Watchdog wd(10s);
    SelfStopping t;
    ASSERT_TRUE(t.Start());
    while (t.IsRunning()) std::this_thread::yield();
    EXPECT_EQ(t.passes.load(), 3);
    // Stop from inside the pass only ended the loop, so the thread is joined here.
    t.Stop();  // joins the finished thread
    EXPECT_FALSE(t.HasThread());
}

TEST(MdEcThreadEvent, AutoAndManualReset) {
    cThreadEvent autoev;
    autoev.Set();
    EXPECT_TRUE(autoev.WaitMs(0));
    // An auto-reset event is cleared by the wait that sees it.
    EXPECT_FALSE(autoev.WaitMs(1));  // consumed

    cThreadEvent manual(true);
    manual.Set();
    EXPECT_TRUE(manual.WaitMs(0));
    EXPECT_TRUE(manual.WaitMs(0));  // stays set
    manual.Reset();
    EXPECT_FALSE(manual.WaitMs(1));
}

TEST(MdEcThreadEvent, SetFromAnotherThreadWakesTheWaiter) {
    Watchdog wd(10s);
    cThreadEvent ev;
    std::thread setter([&ev] {
        std::this_thread::sleep_for(20ms);
        ev.Set();
    });
    EXPECT_TRUE(ev.WaitMs(5000));
    setter.join();
}

}  // namespace
}  // namespace ec

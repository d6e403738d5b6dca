#include "ec/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

TEST(EcEvent, ResetModesTable) {
    struct Case {
        bool manual;
        bool set_before;
        int wait_ms;
        bool first, second;  // results of two successive waits
    };
    const Case cases[] = {
        {false, false, 0, false, false},  // clear: false at once
        {false, true, 0, true, false},    // auto: the wait that sees it clears it
        {true, true, 0, true, true},      // manual: stays set
        {true, false, 0, false, false},
        {false, true, -5, true, false},  // negative wait only looks
    };
    for (const Case& c : cases) {
        ec::event e(c.manual);
        if (c.set_before) e.Set();
        auto t0 = Clock::now();
        EXPECT_EQ(e.Wait(c.wait_ms), c.first) << "manual " << c.manual << " set " << c.set_before;
        EXPECT_EQ(e.Wait(c.wait_ms), c.second) << "manual " << c.manual << " set " << c.set_before;
        EXPECT_LT(MsSince(t0), 1000) << "a wait of 0 ms or less must not block";
    }
    ec::event e(true);
    e.Set();
    e.Reset();
    EXPECT_FALSE(e.Wait(0));
}

TEST(EcEvent, TimedWaitRunsToItsDeadline) {
    ec::event e;
    auto t0 = Clock::now();
    EXPECT_FALSE(e.Wait(120));
    EXPECT_GE(MsSince(t0), 119);
}

TEST(EcEvent, SetFromAnotherThreadWakesTheWaiter) {
    ec::event e;
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        e.Set();
    });
    auto t0 = Clock::now();
    EXPECT_TRUE(e.Wait(5000));
    EXPECT_LT(MsSince(t0), 2000);
    t.join();
    EXPECT_FALSE(e.Wait(0)) << "auto reset";
}

// A wake-up that finds the flag clear again (here: another thread took the
// flag between the Set and the waiter's turn, which looks to the waiter like
// a spurious wake-up) must not end the wait before its deadline.
TEST(EcEvent, NoEarlyFalseOnWakeUpWithFlagClear) {
    for (int round = 0; round < 5; ++round) {
        ec::event e(false);
        std::thread thief([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            e.Set();
            e.Wait(0);
        });
        auto t0 = Clock::now();
        bool r = e.Wait(150);
        int64_t elapsed = MsSince(t0);
        thief.join();
        if (!r) {
            EXPECT_GE(elapsed, 149) << "a false result came before the deadline";
        }
    }
}

TEST(EcEvent, ManualResetSetWakesEveryWaiter) {
    ec::event e(true);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            if (e.Wait(4000)) ++woken;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto t0 = Clock::now();
    e.Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken, 4);
    EXPECT_LT(MsSince(t0), 2000) << "waiters were left to their deadline";
}

TEST(EcEvent, AutoResetSetReleasesExactlyOneWaiter) {
    ec::event e(false);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (e.Wait(300)) ++woken;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    e.Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken, 1);
}

}  // namespace

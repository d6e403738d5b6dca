// The gate a registration waits at: AwaitCurrent outside every delivery
// returns once each delivery that had begun before it has ended, whichever
// threads deliver and however their scopes nest, and returns at once inside
// a delivery of any gate. Every wait is bounded, so a gate that waits for
// good fails the test instead of hanging the suite.
#include "3rd_tdapi/session/delivery_gate.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZOR {
namespace {

// A thread that stays inside the scopes its body opens until told to leave.
class Deliverer {
public:
    // enter(leave): opens the scopes, calls leave() (which blocks until Leave()), closes them.
    explicit Deliverer(std::function<void(const std::function<void()>&)> enter) {
        thread_ = std::thread([this, enter] {
            enter([this] {
                std::unique_lock<std::mutex> lock(mu_);
                inside_ = true;
                cv_.notify_all();
                cv_.wait_for(lock, std::chrono::seconds(5), [this] { return leave_; });
            });
            std::lock_guard<std::mutex> lock(mu_);
            done_ = true;
            cv_.notify_all();
        });
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait_for(lock, std::chrono::seconds(5), [this] { return inside_; });
    }
    ~Deliverer() {
        Leave();
        thread_.join();
    }
    // Ends the delivery and waits until its scopes are closed.
    void Leave() {
        std::unique_lock<std::mutex> lock(mu_);
        leave_ = true;
        cv_.notify_all();
        cv_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; });
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool inside_ = false;
    bool leave_ = false;
    bool done_ = false;
    std::thread thread_;
};

// AwaitCurrent on a thread of its own; the gate outlives it even when it
// never returns.
class Waiter {
public:
    explicit Waiter(std::shared_ptr<DeliveryGate> gate) : gate_(std::move(gate)) {
        auto returned = returned_;
        auto g = gate_;
        std::thread([g, returned] {
            g->AwaitCurrent();
            returned->store(true);
        }).detach();
    }
    bool Returned() const { return returned_->load(); }
    // True once it has returned, false when it has not within 5 s.
    bool ReturnsSoon() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Returned() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Returned();
    }
    // Gives a waiter that should not return time to do so wrongly.
    bool StillWaiting() const {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !Returned();
    }

private:
    std::shared_ptr<DeliveryGate> gate_;
    std::shared_ptr<std::atomic<bool>> returned_ = std::make_shared<std::atomic<bool>>(false);
};

std::function<void(const std::function<void()>&)> InsideOne(DeliveryGate* gate) {
    return [gate](const std::function<void()>& hold) {
        DeliveryGate::Scope delivering(*gate);
        hold();
    };
}

// Two threads delivering on one gate at once (each may deliver, in any
// order): a registration waits for both, and the gate is left clean, so the
// next registration does not wait for a delivery that has ended.
TEST(DeliveryGate, WaitsForEveryDeliveryRunningOnAnyThread) {
    for (bool first_leaves_first : {true, false}) {
        SCOPED_TRACE(first_leaves_first ? "first in leaves first" : "last in leaves first");
        auto gate = std::make_shared<DeliveryGate>();
        auto first = std::make_unique<Deliverer>(InsideOne(gate.get()));
        auto second = std::make_unique<Deliverer>(InsideOne(gate.get()));
        Waiter waiter(gate);
        EXPECT_TRUE(waiter.StillWaiting()) << "returned while two deliveries run";
        (first_leaves_first ? first : second)->Leave();
        EXPECT_TRUE(waiter.StillWaiting()) << "returned while one delivery runs";
        (first_leaves_first ? second : first)->Leave();
        EXPECT_TRUE(waiter.ReturnsSoon()) << "still waiting after both deliveries ended";

        Waiter idle(gate);
        EXPECT_TRUE(idle.ReturnsSoon()) << "waits with no delivery running";
    }
}

// A delivery that begins after the call is not waited for, one that began
// before is, whatever its thread.
TEST(DeliveryGate, ADeliveryBegunAfterTheCallIsNotWaitedFor) {
    auto gate = std::make_shared<DeliveryGate>();
    auto before = std::make_unique<Deliverer>(InsideOne(gate.get()));
    Waiter waiter(gate);
    ASSERT_TRUE(waiter.StillWaiting());
    Deliverer after(InsideOne(gate.get()));
    before->Leave();
    EXPECT_TRUE(waiter.ReturnsSoon()) << "waits for a delivery that began after the call";
}

// Nested scopes: of the same gate (one delivery until the outermost ends)
// and of another gate (a callback of one session delivering on another).
// Inside any of them AwaitCurrent returns at once on every gate.
TEST(DeliveryGate, NestedScopesAreOneDeliveryAndNeverWait) {
    auto gate = std::make_shared<DeliveryGate>();
    auto other = std::make_shared<DeliveryGate>();
    std::atomic<bool> inner_closed{false};
    std::atomic<bool> awaited_inside{false};
    Deliverer nested([&](const std::function<void()>& hold) {
        DeliveryGate::Scope outer(*gate);
        {
            DeliveryGate::Scope on_other(*other);
            DeliveryGate::Scope inner(*gate);
            gate->AwaitCurrent();
            other->AwaitCurrent();
            awaited_inside = true;
        }
        inner_closed = true;
        hold();
    });
    ASSERT_TRUE(inner_closed.load());
    EXPECT_TRUE(awaited_inside.load());
    Waiter on_gate(gate);
    EXPECT_TRUE(on_gate.StillWaiting()) << "the inner scope's end counted as the delivery's";
    Waiter on_other(other);
    EXPECT_TRUE(on_other.ReturnsSoon()) << "waits for a scope that has ended";
    nested.Leave();
    EXPECT_TRUE(on_gate.ReturnsSoon());
}

// True once thread `tid` of this process sleeps (state S in /proc): a
// thread that announced it calls AwaitCurrent then waits inside it.
bool SleepsSoon(pid_t tid) {
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream in(path);
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t paren = stat.rfind(')');
        if (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'S') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The owner ends its deliveries for good and destroys the gate right away
// (an interface object released while a registration on another thread
// waits for its callback): the gate goes only once that registration has
// left AwaitCurrent, which returns without touching a freed gate. The
// registration's thread shares the owner's processor at the lowest
// priority, so that, woken by the delivery's end, it runs only once the
// owner waits: a gate that does not wait for it is freed under it.
TEST(DeliveryGate, GoesOnlyOnceNoRegistrationWaitsAtIt) {
    cpu_set_t owner_cpus;
    ASSERT_EQ(sched_getaffinity(0, sizeof(owner_cpus), &owner_cpus), 0);
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &owner_cpus)) ++cpu;
    ASSERT_LT(cpu, CPU_SETSIZE);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);

    auto* gate = new DeliveryGate;
    std::atomic<pid_t> tid{0};
    auto returned = std::make_shared<std::atomic<bool>>(false);  // outlives a hung thread
    std::thread registration;
    {
        DeliveryGate::Scope delivering(*gate);
        registration = std::thread([gate, &tid, returned] {
            sched_param idle{};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
            tid = static_cast<pid_t>(syscall(SYS_gettid));
            gate->AwaitCurrent();
            returned->store(true);
        });
        while (tid.load() == 0) std::this_thread::yield();
        EXPECT_TRUE(SleepsSoon(tid.load())) << "the registration does not wait";
        EXPECT_FALSE(returned->load());
    }
    delete gate;
    sched_setaffinity(0, sizeof(owner_cpus), &owner_cpus);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!returned->load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!returned->load()) {
        ADD_FAILURE() << "the registration never returned: its gate was freed under it";
        registration.detach();
        return;
    }
    registration.join();
}

}  // namespace
}  // namespace ZOR

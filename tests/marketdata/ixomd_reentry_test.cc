// Start, Stop and Release called from every kind of callback, on every thread:
// refused, and the object goes on; no callback after Stop, no thread after Release.
// Start, Stop and Release from two application threads at once, and Start on a
// started object. Kept apart from the other interface tests so that it also runs
// under ThreadSanitizer quickly.
#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "marketdata/ixomd.h"
#include "marketdata/md_api_timing.h"
#include "marketdata/md_standin.h"
#include "marketdata/net/net_timing.h"

namespace {

using mdapitest::Gate;
using mdapitest::InitText;
using mdapitest::RecordingSpi;
using mdapitest::StandIn;

const char kStartRefused[] = "10|TEST|Start refused: called from a callback of this library";
const char kStopRefused[] = "10|TEST|Stop refused: called from a callback of this library";
const char kReleaseRefused[] = "10|TEST|Release refused: called from a callback of this library";

// The callback that calls into its own object. kOnDisconnect: the OnDisconnect made
// inside Stop, or that of a lost connection.
enum class Hook {
    kOnDisconnect,
    kOnLogInInit,
    kOnLogInStop,
    kOnLogReleasing,
    kOnSubscribeResultInCall,
    kData,
    kDataDuringStop,  // a data callback that waits until an application thread is in Stop
};
// What the armed callback calls.
enum class Action { kStopAndRelease, kStart };

// The threads of the process.
size_t ThreadCount() {
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// Polls `done` every 2 ms for up to 5 s.
template <typename Fn>
bool Eventually(Fn done) {
    for (int i = 0; i < 2500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// The kernel's run state of thread `tid` of this process ('R', 'S', ...).
char ThreadState(pid_t tid) {
    std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(f, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

// Binds the calling thread to `cpu`.
void RunOn(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// The calling thread runs only when nothing of normal priority wants its processor.
void RunWhenIdle() {
    sched_param p{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &p);
}

// The first processor the process may run on.
int FirstCpu() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &set)) return c;
        }
    }
    return 0;
}

// Calls Stop and then Release, or Start, from the armed callback, once; records the
// thread and the results. Level-2 snapshots wait at a gate while it is closed.
class ReenteringSpi : public RecordingSpi {
public:
    explicit ReenteringSpi(Hook hook, Action action = Action::kStopAndRelease)
        : hook_(hook), action_(action) {}

    void OnLog(int level, const char* tag, const char* text) override {
        RecordingSpi::OnLog(level, tag, text);
        if ((hook_ == Hook::kOnLogInInit && std::strncmp(text, "{ip0:", 5) == 0) ||
            (hook_ == Hook::kOnLogInStop && std::strcmp(text, "stop success") == 0) ||
            (hook_ == Hook::kOnLogReleasing && std::strcmp(text, "cIxomd releasing...") == 0)) {
            Reenter();
        }
    }
    void OnDisconnect(int server) override {
        RecordingSpi::OnDisconnect(server);
        if (hook_ == Hook::kOnDisconnect) Reenter();
        if (hook_ == Hook::kDataDuringStop) {
            std::lock_guard<std::mutex> g(gate_mu_);
            in_stop_ = true;
            gate_cv_.notify_all();
        }
    }
    void OnSubscribeResult(const api::t_subresult* r) override {
        RecordingSpi::OnSubscribeResult(r);
        // The block of the keys that could not be sent, not a server's reply.
        if (hook_ == Hook::kOnSubscribeResultInCall && r->code == api::IXOE_DISCONNECT) {
            OpenGate();  // the outer call must not wait for a stalled dispatch thread
            Reenter();
        }
    }
    void OnL2Snapshot(int m, const char* c, const char* b) override {
        {
            std::unique_lock<std::mutex> g(gate_mu_);
            gate_cv_.wait(g, [&] { return gate_open_; });
        }
        RecordingSpi::OnL2Snapshot(m, c, b);
        if (hook_ == Hook::kData) Reenter();
        if (hook_ == Hook::kDataDuringStop && armed_.load()) {
            std::unique_lock<std::mutex> g(gate_mu_);
            in_data_ = true;
            gate_cv_.notify_all();
            gate_cv_.wait_for(g, std::chrono::seconds(20), [&] { return in_stop_; });
            g.unlock();
            Reenter();
        }
    }

    void Arm(api::CIxoMdApi* api) {
        api_ = api;
        armed_.store(true);
    }
    void CloseGate() {
        std::lock_guard<std::mutex> g(gate_mu_);
        gate_open_ = false;
    }
    void OpenGate() {
        std::lock_guard<std::mutex> g(gate_mu_);
        gate_open_ = true;
        gate_cv_.notify_all();
    }
    // Waits until a data callback of kDataDuringStop waits for Stop.
    bool WaitInData() {
        std::unique_lock<std::mutex> g(gate_mu_);
        return gate_cv_.wait_for(g, std::chrono::seconds(20), [&] { return in_data_; });
    }
    int Reentries() const { return reentries_.load(); }
    int StopResult() const { return stop_rc_.load(); }
    int StartResult() const { return start_rc_.load(); }
    // Every callback so far.
    size_t Callbacks() {
        return Logs().size() + CallCount() + Disconnects().size() + Results().size();
    }
    std::thread::id Thread() {
        std::lock_guard<std::mutex> g(gate_mu_);
        return thread_;
    }

private:
    void Reenter() {
        if (!armed_.exchange(false)) return;
        {
            std::lock_guard<std::mutex> g(gate_mu_);
            thread_ = std::this_thread::get_id();
        }
        if (action_ == Action::kStart) {
            start_rc_.store(api_->Start());
        } else {
            stop_rc_.store(api_->Stop());
            api_->Release();
        }
        reentries_.fetch_add(1);
    }

    const Hook hook_;
    const Action action_;
    api::CIxoMdApi* api_ = nullptr;
    std::atomic<bool> armed_{false};
    std::atomic<int> stop_rc_{-100};
    std::atomic<int> start_rc_{-100};
    bool in_data_ = false;  // under gate_mu_
    bool in_stop_ = false;
    std::atomic<int> reentries_{0};
    std::mutex gate_mu_;
    std::condition_variable gate_cv_;
    bool gate_open_ = true;
    std::thread::id thread_;
};

class IxomdReentry : public ::testing::Test {
protected:
    void SetUp() override {
        md::ApiTiming().start_wait_ms.store(8000);
        md::ApiTiming().subscribe_wait_ms.store(50);
        md::ApiTiming().queue_wait_ms.store(20);
        ZAV::Timing().refused_login_delay_ms.store(10);
    }
    void TearDown() override {
        md::MdApiTiming& t = md::ApiTiming();
        t.start_wait_ms.store(12000);
        t.relogin_min_ms.store(1000);
        t.relogin_max_ms.store(4000);
        t.disconnect_notice_ms.store(12000);
        t.subscribe_wait_ms.store(500);
        t.queue_wait_ms.store(100);
        t.queue_capacity.store(0);
        t.full_queue_wait_ms.store(5000);
        ZAV::Timing().refused_login_delay_ms.store(1000);
    }
};

// Each row's callback calls Stop and Release of its own object: both are refused
// with their log line, the call that made the callback finishes, and the object can
// be started again and is released once, at the end. The callbacks made on the
// application's thread inside its own call are those that used to free the object
// under the running call.
TEST_F(IxomdReentry, StopAndReleaseFromEveryCallbackAreRefused) {
    struct Row {
        const char* name;
        Hook hook;
        bool on_callers_thread;
    };
    const Row rows[] = {
        {"OnDisconnect inside Stop", Hook::kOnDisconnect, true},
        {"OnLog inside Init", Hook::kOnLogInInit, true},
        {"OnLog inside Stop", Hook::kOnLogInStop, true},
        {"OnSubscribeResult inside a subscription call", Hook::kOnSubscribeResultInCall, true},
        {"data callback", Hook::kData, false},
    };
    const char* const codes[] = {"600000", "600001", "600002", "600003"};
    StandIn a;  // each row's object logs in anew
    ASSERT_NE(a.Port(), 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The subscription row needs a second server: there a full dispatch queue holds
        // the first server's receive thread, so that its closed connection is found only
        // by the subscription's own sends.
        const bool two = r.hook == Hook::kOnSubscribeResultInCall;
        md::ApiTiming().queue_capacity.store(two ? 8 : 0);
        md::ApiTiming().full_queue_wait_ms.store(two ? 60000 : 5000);
        std::unique_ptr<StandIn> b_owner(two ? new StandIn : nullptr);
        ReenteringSpi spi(r.hook);
        api::cIxomd* md = static_cast<api::cIxomd*>(api::CIxoMdApi::Register(&spi));
        const std::thread::id caller = std::this_thread::get_id();
        if (r.hook == Hook::kOnLogInInit) spi.Arm(md);
        const std::string text = two ? InitText(a.Port(), b_owner->Port()) : InitText(a.Port());
        ASSERT_EQ(md->Init(text.c_str()), 0);
        ASSERT_EQ(md->Start(), 0);
        switch (r.hook) {
            case Hook::kOnLogInInit:
                break;  // the outer call was Init
            case Hook::kOnDisconnect:
            case Hook::kOnLogInStop:
                spi.Arm(md);
                EXPECT_EQ(md->Stop(), 0);
                break;
            case Hook::kOnSubscribeResultInCall: {
                ASSERT_TRUE(b_owner->Cmd("subreply off"));
                spi.CloseGate();
                ASSERT_TRUE(a.Post("stamped 40 0"));
                for (int i = 0; i < 1000 && md->Dispatch().Pending() < 8; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ASSERT_GE(md->Dispatch().Pending(), 8u);  // a's receive thread waits for room
                ASSERT_TRUE(a.Cmd("close"));
                ASSERT_NE(a.WaitLine("CLOSED"), "");
                spi.Arm(md);
                md->SubscribeL2(api::IXO_MKT_SHSZ, codes, 4);
                spi.OpenGate();
                break;
            }
            case Hook::kData:
                spi.Arm(md);
                ASSERT_TRUE(a.Post("stamped 1 0"));
                for (int i = 0; i < 1000 && spi.Reentries() == 0; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                break;
            case Hook::kOnLogReleasing:
            case Hook::kDataDuringStop:
                FAIL() << "not a row of this table";
        }
        ASSERT_EQ(spi.Reentries(), 1);
        if (r.on_callers_thread) {
            EXPECT_EQ(spi.Thread(), caller);
        }
        EXPECT_EQ(spi.StopResult(), 1);
        EXPECT_EQ(spi.LogsContaining(kStopRefused), 1u);
        EXPECT_EQ(spi.LogsContaining(kReleaseRefused), 1u);
        // The object goes on: stopped (again) and started anew.
        EXPECT_EQ(md->Stop(), 0);
        EXPECT_EQ(md->Start(), 0);
        EXPECT_EQ(md->LoginState(0), 1);
        EXPECT_EQ(spi.LogsContaining("cIxomd destruct"), 0u);
        md->Release();
        EXPECT_EQ(spi.LogsContaining("cIxomd destruct"), 1u);
    }
}

// An OnLog that calls Stop and Release on every line, the refusals' own lines
// included: each call from a line of the library is refused with one line, the calls
// from a refusal's line without one, and nothing recurses.
TEST_F(IxomdReentry, AnOnLogThatReleasesOnEveryLineDoesNotRecurse) {
    class EveryLineSpi : public RecordingSpi {
    public:
        void OnLog(int level, const char* tag, const char* text) override {
            RecordingSpi::OnLog(level, tag, text);
            if (depth.fetch_add(1) > 8) {
                runaway.store(true);
            } else if (api::CIxoMdApi* md = api.load()) {
                md->Stop();
                md->Release();
            }
            depth.fetch_sub(1);
        }
        std::atomic<api::CIxoMdApi*> api{nullptr};
        std::atomic<int> depth{0};
        std::atomic<bool> runaway{false};
    } spi;
    api::cIxomd* md = static_cast<api::cIxomd*>(api::CIxoMdApi::Register(&spi));
    spi.api.store(md);
    EXPECT_EQ(md->Init("{username:u}"), 0);
    EXPECT_EQ(md->Start(), 0);
    const char* const one[] = {"600000"};
    EXPECT_EQ(md->SubscribeL2(api::IXO_MKT_SH, one, 1), 0);
    EXPECT_EQ(md->Stop(), 0);
    md->Release();
    EXPECT_FALSE(spi.runaway.load());
    // The library's own lines after Register: the Init text, "stop success" of Stop
    // and of Release, "cIxomd releasing..." and "cIxomd destruct".
    const size_t own = spi.Logs().size() - 1 - spi.LogsContaining("refused: called from");
    EXPECT_EQ(own, 5u);
    EXPECT_EQ(spi.LogsContaining(kStopRefused), own);
    EXPECT_EQ(spi.LogsContaining(kReleaseRefused), own);
    EXPECT_EQ(spi.LogsContaining("cIxomd destruct"), 1u);
}

// Start from a callback: refused with its line, like Stop and Release, also where no
// Stop or Release runs (a lost connection's OnDisconnect: the library logs in again by
// itself). Start, Stop and Release never overlap: once Stop has returned no callback
// comes (records keep arriving at the server's end), and once Stop or Release has
// returned none of the object's threads is left.
TEST_F(IxomdReentry, StartFromACallbackIsRefusedAndNothingRunsOnAfterStop) {
    enum class Outer { kStop, kStopFromTest, kRelease, kNone };
    struct Row {
        const char* name;
        Hook hook;
        Outer outer;  // the call the callback runs in (kNone: a lost connection)
        bool two;     // two servers: the data callbacks run on the dispatch threads
    };
    const Row rows[] = {
        {"OnLog stop success inside Release", Hook::kOnLogInStop, Outer::kRelease, false},
        {"OnLog releasing inside Release", Hook::kOnLogReleasing, Outer::kRelease, false},
        {"OnDisconnect inside Stop", Hook::kOnDisconnect, Outer::kStop, false},
        {"data callback while the application's thread stops", Hook::kDataDuringStop,
         Outer::kStopFromTest, true},
        {"OnDisconnect of a lost connection", Hook::kOnDisconnect, Outer::kNone, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        StandIn a;
        std::unique_ptr<StandIn> b(r.two ? new StandIn : nullptr);
        ASSERT_NE(a.Port(), 0);
        const size_t threads_before = ThreadCount();
        ReenteringSpi spi(r.hook, Action::kStart);
        api::cIxomd* md = static_cast<api::cIxomd*>(api::CIxoMdApi::Register(&spi));
        const std::string text = r.two ? InitText(a.Port(), b->Port()) : InitText(a.Port());
        ASSERT_EQ(md->Init(text.c_str()), 0);
        ASSERT_EQ(md->Start(), 0);
        spi.Arm(md);
        // Records go on arriving whenever a session is logged in (with two servers
        // the first only is new: the later ones repeat its values). Not while a lost
        // connection logs in again: the stand-in's two writers would mix their frames.
        if (r.outer != Outer::kNone) {
            ASSERT_TRUE(a.Cmd("every 2 0 stamped 1 0"));
            if (b) {
                ASSERT_TRUE(b->Cmd("every 2 0 stamped 1 0"));
            }
            ASSERT_TRUE(spi.WaitCalls(1));
        }
        switch (r.outer) {
            case Outer::kRelease:
                md->Release();
                break;
            case Outer::kStop:
                EXPECT_EQ(md->Stop(), 0);
                break;
            case Outer::kStopFromTest:
                ASSERT_TRUE(spi.WaitInData());
                EXPECT_EQ(md->Stop(), 0);
                break;
            case Outer::kNone: {
                const size_t threads_running = ThreadCount();
                ASSERT_TRUE(a.Cmd("close"));
                for (int i = 0; i < 1000 && spi.Reentries() == 0; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ASSERT_EQ(spi.Reentries(), 1);
                // Logged in again by the library's own re-login, with no second one.
                auto in_again = [&] {
                    return a.Lines("LOGIN ok").size() >= 2 && md->LoginState(0) == 1 &&
                           ThreadCount() == threads_running;
                };
                for (int i = 0; i < 1000 && !in_again(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                EXPECT_GE(a.Lines("LOGIN ok").size(), 2u);
                EXPECT_EQ(md->LoginState(0), 1);
                EXPECT_EQ(ThreadCount(), threads_running);
                EXPECT_EQ(md->Stop(), 0);
                break;
            }
        }
        ASSERT_EQ(spi.Reentries(), 1);
        EXPECT_EQ(spi.StartResult(), 1);
        EXPECT_EQ(spi.LogsContaining(kStartRefused), 1u);
        // Stopped (or released): no thread of the object left, no callback any more.
        EXPECT_EQ(ThreadCount(), threads_before);
        const size_t at_end = spi.Callbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(spi.Callbacks(), at_end);
        if (r.outer != Outer::kRelease) {
            EXPECT_EQ(md->LoginState(0), 2);
            md->Release();
            EXPECT_EQ(ThreadCount(), threads_before);
        }
        EXPECT_EQ(spi.LogsContaining("cIxomd destruct"), 1u);
    }
}

// A Stop on one application thread while Start on another waits for its login:
// Stop ends that wait, Start returns 7 (the login was not answered) before Stop
// goes on, and no thread of the object is left.
TEST_F(IxomdReentry, StopEndsTheLoginWaitOfAStartInProgress) {
    StandIn a;
    ASSERT_NE(a.Port(), 0);
    ASSERT_TRUE(a.Cmd("reply none"));
    // Long enough that a Stop waiting the login wait out shows; Stop ends the wait.
    md::ApiTiming().start_wait_ms.store(30000);
    const size_t threads_before = ThreadCount();
    RecordingSpi spi;
    api::cIxomd* md = static_cast<api::cIxomd*>(api::CIxoMdApi::Register(&spi));
    ASSERT_EQ(md->Init(InitText(a.Port()).c_str()), 0);
    std::atomic<int> start_rc{-100};
    std::atomic<bool> start_returned{false};
    std::thread starter([&] {
        start_rc.store(md->Start());
        start_returned.store(true);
    });
    EXPECT_NE(a.WaitLine("LOGIN"), "");  // Start waits for the answer now
    const auto stop_at = std::chrono::steady_clock::now();
    EXPECT_EQ(md->Stop(), 0);
    EXPECT_TRUE(start_returned.load());
    EXPECT_LT(std::chrono::steady_clock::now() - stop_at, std::chrono::seconds(15))
        << "Stop waited out Start's login wait";
    starter.join();
    EXPECT_EQ(start_rc.load(), api::IXOE_CONSVRFAIL);
    EXPECT_EQ(ThreadCount(), threads_before);
    md->Release();
    EXPECT_EQ(ThreadCount(), threads_before);
}

// A refusal's line whose OnLog throws: the next refusal on the thread is logged again
// (the mark that keeps a refusal's own OnLog from logging a refusal is gone).
TEST_F(IxomdReentry, ARefusalLineWhoseOnLogThrowsLeavesNoMark) {
    class ThrowingSpi : public RecordingSpi {
    public:
        void OnLog(int level, const char* tag, const char* text) override {
            RecordingSpi::OnLog(level, tag, text);
            if (std::strcmp(text, "{username:u}") == 0) {
                try {
                    api->Stop();
                } catch (const std::runtime_error&) {
                    ++caught;
                }
            } else if (std::strstr(text, "Stop refused") && throw_once.exchange(false)) {
                throw std::runtime_error("from OnLog");
            }
        }
        api::CIxoMdApi* api = nullptr;
        std::atomic<bool> throw_once{true};
        std::atomic<int> caught{0};
    } spi;
    api::cIxomd* md = static_cast<api::cIxomd*>(api::CIxoMdApi::Register(&spi));
    spi.api = md;
    EXPECT_EQ(md->Init("{username:u}"), 0);
    EXPECT_EQ(spi.caught.load(), 1);
    EXPECT_EQ(md->Init("{username:u}"), 0);
    EXPECT_EQ(spi.caught.load(), 1);
    EXPECT_EQ(spi.LogsContaining(kStopRefused), 2u);
    EXPECT_EQ(md->Stop(), 0);
    md->Release();
    EXPECT_EQ(spi.LogsContaining("cIxomd destruct"), 1u);
}

// Stop on one application thread, held in its last callback with the lifecycle lock,
// and Release on another, which waits for that lock: Release frees the object only
// once Stop has let go of it. Let go, the Stop thread runs at idle priority on the
// Release thread's processor, so that after its unlock it goes on only once Release
// has run (or waits): a write of Stop's into the freed object is then a use after
// free for the sanitizers, and a race with the free for ThreadSanitizer.
TEST_F(IxomdReentry, ReleaseWaitingForStopFreesTheObjectOnlyAfterStopReturned) {
    class HoldingSpi : public RecordingSpi {
    public:
        void OnLog(int level, const char* tag, const char* text) override {
            RecordingSpi::OnLog(level, tag, text);
            if (std::strcmp(text, "stop success") == 0 && std::this_thread::get_id() == holder.load()) {
                held.store(true);
                gate.Pass();
                RunWhenIdle();
            }
        }
        std::atomic<std::thread::id> holder{};
        std::atomic<bool> held{false};
        Gate gate;
    };
    const int cpu = FirstCpu();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        HoldingSpi spi;
        api::CIxoMdApi* md = api::CIxoMdApi::Register(&spi);
        ASSERT_EQ(md->Init("{username:u}"), 0);
        ASSERT_EQ(md->Start(), 0);
        std::atomic<int> stop_rc{-100};
        std::thread stopper([&] {
            RunOn(cpu);
            spi.holder.store(std::this_thread::get_id());
            stop_rc.store(md->Stop());
        });
        const bool held = Eventually([&] { return spi.held.load(); });
        std::atomic<pid_t> release_tid{0};
        std::thread releaser([&] {
            RunOn(cpu);
            release_tid.store(static_cast<pid_t>(syscall(SYS_gettid)));
            md->Release();
        });
        // Release sleeps on the lock that the held Stop keeps.
        const bool waits = Eventually([&] {
            const pid_t tid = release_tid.load();
            return tid != 0 && ThreadState(tid) == 'S';
        });
        spi.gate.Open();
        stopper.join();
        releaser.join();
        ASSERT_TRUE(held);
        EXPECT_TRUE(waits);
        EXPECT_EQ(stop_rc.load(), 0);
        EXPECT_EQ(spi.LogsContaining("cIxomd destruct"), 1u);
    }
}

// Start on a started object leaves a logged-in server as it is (no new login, 0 at
// once) and logs in a server that is down: a second Start on the same thread or on
// another one, and a Start after a 7 once the server is up, before or after the
// library's own re-login got there. Each leaves the object logged in once; a
// subscription made afterwards reaches the server, and its records arrive.
TEST_F(IxomdReentry, StartOnAStartedObjectLeavesItLoggedIn) {
    enum class Again { kSameThread, kTwoThreads, kAfterSevenServerUp, kAfterSevenLoggedInAgain };
    struct Row {
        const char* name;
        Again again;
    };
    const Row rows[] = {
        {"second Start on the same thread", Again::kSameThread},
        {"Start on two threads at once", Again::kTwoThreads},
        {"Start after a 7, the server up again", Again::kAfterSevenServerUp},
        {"Start after a 7, the re-login in already", Again::kAfterSevenLoggedInAgain},
    };
    const char* const codes[] = {"600000"};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        StandIn s;
        ASSERT_NE(s.Port(), 0);
        RecordingSpi spi;
        api::cIxomd* md = static_cast<api::cIxomd*>(api::CIxoMdApi::Register(&spi));
        ASSERT_EQ(md->Init(InitText(s.Port()).c_str()), 0);
        switch (r.again) {
            case Again::kSameThread:
                ASSERT_EQ(md->Start(), 0);
                EXPECT_EQ(md->Start(), 0);
                break;
            case Again::kTwoThreads: {
                std::atomic<int> rc[2] = {{-100}, {-100}};
                std::thread t0([&] { rc[0].store(md->Start()); });
                std::thread t1([&] { rc[1].store(md->Start()); });
                t0.join();
                t1.join();
                EXPECT_EQ(rc[0].load(), 0);
                EXPECT_EQ(rc[1].load(), 0);
                break;
            }
            case Again::kAfterSevenServerUp:
            case Again::kAfterSevenLoggedInAgain: {
                // A re-login every 20 ms, or none within the test.
                const int pause = r.again == Again::kAfterSevenServerUp ? 600000 : 20;
                md::ApiTiming().relogin_min_ms.store(pause);
                md::ApiTiming().relogin_max_ms.store(pause);
                md::ApiTiming().start_wait_ms.store(300);
                ASSERT_TRUE(s.Cmd("unlisten"));
                ASSERT_EQ(md->Start(), api::IXOE_CONSVRFAIL);
                ASSERT_TRUE(s.Cmd("listen"));
                if (r.again == Again::kAfterSevenLoggedInAgain) {
                    ASSERT_TRUE(Eventually([&] { return md->LoginState(0) == 1; }));
                }
                md::ApiTiming().start_wait_ms.store(8000);
                EXPECT_EQ(md->Start(), 0);
                break;
            }
        }
        EXPECT_EQ(md->LoginState(0), 1);
        EXPECT_EQ(md->SubscribeL2(api::IXO_MKT_SH, codes, 1), 0);
        EXPECT_NE(s.WaitLine("SUB SH.600000.L2 all=0", 5000), "");
        EXPECT_EQ(s.Lines("LOGIN ok").size(), 1u);  // printed before the SUB line
        ASSERT_TRUE(s.Cmd("stamped 1 0"));
        EXPECT_TRUE(spi.WaitCalls(1, 5000));
        EXPECT_EQ(md->Stop(), 0);
        md->Release();
    }
}

// A lost connection whose OnDisconnect takes a while (about 50 ms) and an application
// thread that calls Start meanwhile, as one that restarts on a lost connection does:
// Start finds the library's re-login on its way and waits for it, or makes it in its
// place. Either way the server sees one login per connection, and none of the
// sequence-numbered records it sends right after each login (taken slowly, so that
// they queue up) is lost. Rows: the first loss, whose re-login goes out at once, and
// a loss soon after another, whose re-login waits for the pause. Start returns 0, and
// a subscription made afterwards reaches the server.
TEST_F(IxomdReentry, StartDuringTheOnDisconnectOfALostConnectionLogsInOnceAndLosesNoRecord) {
    class HoldingSpi : public RecordingSpi {
    public:
        void OnL2Snapshot(int m, const char* c, const char* b) override {
            RecordingSpi::OnL2Snapshot(m, c, b);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        void OnDisconnect(int server) override {
            RecordingSpi::OnDisconnect(server);
            if (!armed.exchange(false)) return;
            {
                std::lock_guard<std::mutex> g(mu);
                lost = true;
            }
            cv.notify_all();
            // Held until the Start of the other thread has made its login or sleeps
            // waiting for one.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            held_for_start.store(Eventually([&] {
                const pid_t tid = starter_tid.load();
                return in_start.load() && tid != 0 && ThreadState(tid) == 'S';
            }));
        }
        bool WaitLost() {
            std::unique_lock<std::mutex> g(mu);
            return cv.wait_for(g, std::chrono::seconds(10), [&] { return lost; });
        }
        std::atomic<bool> armed{false};
        std::atomic<pid_t> starter_tid{0};
        std::atomic<bool> in_start{false};
        std::atomic<bool> held_for_start{false};
        std::mutex mu;
        std::condition_variable cv;
        bool lost = false;
    };
    struct Row {
        const char* name;
        int losses_before;  // losses handled by the library alone before the held one
    };
    const Row rows[] = {
        {"first loss: the re-login goes out at once", 0},
        {"a loss soon after another: the re-login waits for the pause", 1},
    };
    constexpr int kRecords = 500;  // sent after each login
    const char* const codes[] = {"600036"};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        md::ApiTiming().disconnect_notice_ms.store(0);
        md::ApiTiming().relogin_min_ms.store(30);
        md::ApiTiming().relogin_max_ms.store(60000);  // a second loss waits the pause
        md::ApiTiming().start_wait_ms.store(5000);
        StandIn s;
        ASSERT_NE(s.Port(), 0);
        ASSERT_TRUE(s.Cmd("loginstamped " + std::to_string(kRecords)));
        HoldingSpi spi;
        api::cIxomd* md = static_cast<api::cIxomd*>(api::CIxoMdApi::Register(&spi));
        ASSERT_EQ(md->Init(InitText(s.Port()).c_str()), 0);
        ASSERT_EQ(md->Start(), 0);
        size_t logins = 1;
        ASSERT_TRUE(spi.WaitCalls(kRecords, 5000));
        for (int k = 0; k < r.losses_before; ++k) {
            ASSERT_TRUE(s.Cmd("close"));
            ++logins;
            ASSERT_TRUE(spi.WaitCalls(logins * kRecords, 5000));
        }
        std::atomic<int> start_rc{-100};
        std::thread starter([&] {
            spi.starter_tid.store(static_cast<pid_t>(syscall(SYS_gettid)));
            if (!spi.WaitLost()) return;
            spi.in_start.store(true);
            start_rc.store(md->Start());
        });
        spi.armed.store(true);
        ASSERT_TRUE(s.Cmd("close"));
        starter.join();
        ++logins;
        EXPECT_TRUE(spi.held_for_start.load());
        EXPECT_EQ(start_rc.load(), 0);
        EXPECT_TRUE(spi.WaitCalls(logins * kRecords, 5000));
        EXPECT_EQ(md->LoginState(0), 1);
        EXPECT_EQ(md->SubscribeL2(api::IXO_MKT_SH, codes, 1), 0);
        EXPECT_NE(s.WaitLine("SUB SH.600036.L2 all=0", 5000), "");
        // Every record of every connection, in order: 1..kRecords after each login.
        const std::vector<mdapitest::DataCall> calls = spi.Calls();
        EXPECT_EQ(calls.size(), logins * kRecords);
        size_t out_of_place = 0;
        for (size_t i = 0; i < calls.size(); ++i)
            out_of_place += calls[i].first != static_cast<int32_t>(i % kRecords + 1);
        EXPECT_EQ(out_of_place, 0u);
        EXPECT_EQ(s.Lines("ACCEPT").size(), logins);
        EXPECT_EQ(s.Lines("LOGIN ok").size(), logins);
        EXPECT_EQ(spi.Disconnects().size(), logins - 1);
        EXPECT_EQ(md->Stop(), 0);
        md->Release();
    }
}

}  // namespace

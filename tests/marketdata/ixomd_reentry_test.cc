// Stop and Release called from every kind of callback, on every thread: refused, and
// the object goes on. Kept apart from the other interface tests so that it also runs
// under ThreadSanitizer quickly.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "marketdata/ixomd.h"
#include "marketdata/md_api_timing.h"
#include "marketdata/md_standin.h"
#include "marketdata/net/net_timing.h"

namespace {

using mdapitest::InitText;
using mdapitest::RecordingSpi;
using mdapitest::StandIn;

const char kStopRefused[] = "10|TEST|Stop refused: called from a callback of this library";
const char kReleaseRefused[] = "10|TEST|Release refused: called from a callback of this library";

// The callback that calls Stop and Release of its own object.
enum class Hook { kOnDisconnectInStop, kOnLogInInit, kOnLogInStop, kOnSubscribeResultInCall, kData };

// Calls Stop and then Release from the armed callback, once; records the thread and
// Stop's result. Level-2 snapshots wait at a gate while it is closed.
class ReenteringSpi : public RecordingSpi {
public:
    explicit ReenteringSpi(Hook hook) : hook_(hook) {}

    void OnLog(int level, const char* tag, const char* text) override {
        RecordingSpi::OnLog(level, tag, text);
        if ((hook_ == Hook::kOnLogInInit && std::strncmp(text, "{ip0:", 5) == 0) ||
            (hook_ == Hook::kOnLogInStop && std::strcmp(text, "stop success") == 0)) {
            Reenter();
        }
    }
    void OnDisconnect(int server) override {
        RecordingSpi::OnDisconnect(server);
        if (hook_ == Hook::kOnDisconnectInStop) Reenter();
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
    int Reentries() const { return reentries_.load(); }
    int StopResult() const { return stop_rc_.load(); }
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
        stop_rc_.store(api_->Stop());
        api_->Release();
        reentries_.fetch_add(1);
    }

    const Hook hook_;
    api::CIxoMdApi* api_ = nullptr;
    std::atomic<bool> armed_{false};
    std::atomic<int> stop_rc_{-100};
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
        {"OnDisconnect inside Stop", Hook::kOnDisconnectInStop, true},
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
            case Hook::kOnDisconnectInStop:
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

}  // namespace

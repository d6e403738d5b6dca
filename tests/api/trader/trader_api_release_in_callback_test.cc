// Release called from a callback of the same object while the object is
// already being released: only the public headers, linked against
// libzor_trader_api.so, against the stand-in gateway with its order desk on
// 127.0.0.1.
//
// Object B's callback object is inside OnOrderRsp on B's network thread when
// B is released by someone else: by another application thread, or from a
// callback of another object A (on A's network thread), which the headers
// allow. That Release has let go of B's link and waits for B's network
// thread. Now B's own callback calls B->Release(): it must be refused with
// 14001 and a text, like every Release from a callback of the same object,
// and B is freed once, by the Release that was first. (Freeing it again on
// its own network thread would run the rest of the delivery in freed memory:
// AddressSanitizer reports that, and ThreadSanitizer the use after free.)
// The three interfaces share this; each is run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ExtTraderApi.h"
#include "OptionTraderApi.h"
#include "TraderApi.h"
#include "api/option/option_example_support.h"  // test tools: the stand-in, the login answers
#include "sample_account.h"

namespace {

using ZOR::ErrorInfo;

bool WaitUntil(const std::function<bool()>& pred) { return option_example::WaitUntil(pred, 10000); }

// Runs a hook once, inside the first order answer; counts the logins.
template <typename SpiBase>
class HookSpi : public SpiBase {
public:
    std::atomic<int> logins{0};
    std::function<void()> on_order;

    void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override {
        if (e->errcode == 0) ++logins;
    }
    void OnOrderRsp(ZOR::OrderRsp*, ErrorInfo*, int, bool) override {
        std::function<void()> h;
        h.swap(on_order);
        if (h) h();
    }
};

// One interface object as the test drives it.
class Target {
public:
    virtual ~Target() = default;
    virtual bool LogIn(int port) = 0;
    virtual int Order(int request_id) = 0;
    virtual void Release() = 0;
    virtual ErrorInfo* LastError() = 0;
    // True once a Release has let go of the object's link (its local
    // address is gone): the Release then waits for the network thread.
    virtual bool LinkGone() = 0;
    virtual std::function<void()>& OnOrder() = 0;
};

template <typename Api, typename SpiBase>
class TargetOf : public Target {
public:
    explicit TargetOf(Api* api) : api_(api) { api_->RegisterSpi(&spi_); }
    bool LogIn(int port) override {
        ZOR::AccountInfo account = SampleAccount();
        if (api_->Login("127.0.0.1", port, &account, "terminal") != 0) return false;
        return WaitUntil([&] { return spi_.logins.load() > 0; });
    }
    int Order(int request_id) override {
        ZOR::OrderReq order = SampleOrder();
        return api_->Order(&order, request_id);
    }
    void Release() override { api_->Release(); }
    ErrorInfo* LastError() override { return api_->GetLastErrorInfo(); }
    bool LinkGone() override {
        // A probe of the test: the application itself makes no call once
        // Release has begun, but the object lives until its network thread
        // has ended, and this one is held inside a callback.
        ZOR::LocalAddr addr{};
        api_->GetLocalAddr(&addr);
        return addr.ip[0] == '\0';
    }
    std::function<void()>& OnOrder() override { return spi_.on_order; }

private:
    Api* api_;
    HookSpi<SpiBase> spi_;
};

struct Interface {
    const char* name;
    std::function<std::unique_ptr<Target>()> make;
};

const Interface kInterfaces[] = {
    {"TraderApi",
     [] {
         return std::unique_ptr<Target>(new TargetOf<ZOR::TraderApi, ZOR::TraderSpi>(
             ZOR::TraderApi::CreateTraderApi()));
     }},
    {"OptionTraderApi",
     [] {
         return std::unique_ptr<Target>(new TargetOf<ZOR::OptionTraderApi, ZOR::OptionTraderSpi>(
             ZOR::OptionTraderApi::CreateOptionTraderApi()));
     }},
    {"ExtTraderApi",
     [] {
         return std::unique_ptr<Target>(new TargetOf<ZOR::ExtTraderApi, ZOR::ExtTraderSpi>(
             ZOR::ExtTraderApi::CreateExtTraderApi()));
     }},
};

enum class FirstRelease { kAnotherThread, kAnotherObjectsCallback };

// What B's own callback saw of its Release.
struct Refusal {
    std::atomic<bool> inside{false};
    std::atomic<bool> link_gone{false};
    std::atomic<bool> done{false};
    int code = -1;
    std::string text;
};

// B's callback waits until the first Release has let go of B's link, then
// calls B->Release() itself.
void ReleaseFromOwnCallbackOnceReleasing(Target* b, const std::atomic<bool>* releasing,
                                         Refusal* r) {
    b->OnOrder() = [b, releasing, r] {
        r->inside = true;
        r->link_gone = WaitUntil([&] { return releasing->load() && b->LinkGone(); });
        b->Release();
        r->code = b->LastError()->errcode;
        r->text = b->LastError()->errmsg;
        r->done = true;
    };
}

void ReleaseTwice(const Interface& itf, FirstRelease first, int port) {
    std::unique_ptr<Target> b = itf.make();
    ASSERT_TRUE(b->LogIn(port)) << "no login";
    std::unique_ptr<Target> a;
    if (first == FirstRelease::kAnotherObjectsCallback) {
        a = kInterfaces[0].make();
        ASSERT_TRUE(a->LogIn(port)) << "no login of A";
    }

    std::atomic<bool> releasing{false};
    std::atomic<bool> released{false};
    Refusal refusal;
    ReleaseFromOwnCallbackOnceReleasing(b.get(), &releasing, &refusal);

    ASSERT_EQ(b->Order(7), 0) << b->LastError()->errmsg;
    ASSERT_TRUE(WaitUntil([&] { return refusal.inside.load(); }));
    std::thread releaser;
    Target* raw_b = b.get();
    if (first == FirstRelease::kAnotherThread) {
        releaser = std::thread([&] {
            releasing = true;
            raw_b->Release();
            released = true;
        });
    } else {
        a->OnOrder() = [&] {
            releasing = true;
            raw_b->Release();
            released = true;
        };
        ASSERT_EQ(a->Order(8), 0) << a->LastError()->errmsg;
    }
    const bool returned = WaitUntil([&] { return released.load(); });
    if (releaser.joinable()) releaser.join();
    ASSERT_TRUE(returned) << "the first Release did not return";
    // B is gone; its callback object too once the test's part goes.
    EXPECT_TRUE(refusal.done.load());
    EXPECT_TRUE(refusal.link_gone.load());
    EXPECT_EQ(refusal.code, 14001);
    EXPECT_NE(refusal.text.find("Release"), std::string::npos) << refusal.text;
    if (a) a->Release();
}

TEST(TraderApiReleaseInCallback, RefusedWhileAnotherThreadReleasesTheObject) {
    ZOR::testing_support::OrderDeskProcess desk;
    ASSERT_GT(desk.port(), 0);
    ASSERT_TRUE(option_example::ScriptLogin(desk));
    for (const Interface& itf : kInterfaces) {
        SCOPED_TRACE(itf.name);
        ReleaseTwice(itf, FirstRelease::kAnotherThread, desk.port());
    }
}

TEST(TraderApiReleaseInCallback, RefusedWhileAnotherObjectsCallbackReleasesTheObject) {
    ZOR::testing_support::OrderDeskProcess desk;
    ASSERT_GT(desk.port(), 0);
    ASSERT_TRUE(option_example::ScriptLogin(desk));
    for (const Interface& itf : kInterfaces) {
        SCOPED_TRACE(itf.name);
        ReleaseTwice(itf, FirstRelease::kAnotherObjectsCallback, desk.port());
    }
}

}  // namespace

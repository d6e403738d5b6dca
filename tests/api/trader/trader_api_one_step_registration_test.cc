// Two registrations that overlap leave the object whole on one callback
// object: only the public headers, linked against libzor_trader_api.so,
// against the stand-in gateway with its order desk on 127.0.0.1.
//
// The application detaches B's callback object X (RegisterSpi(nullptr)) on
// its own thread while X's callback, inside an answer of B, registers Y on
// B. The two calls overlap: the detach prints its line on standard output
// while it is under way, and standard output is the test's stream here,
// which holds that print until Y's registration has returned. Whichever of
// the two counts last, every later answer of the interface (a list) and
// every later common callback (OnOrderRsp, OnLogin, OnDisconnect) must reach
// the same object, never the answers one and the common callbacks the other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OptionTraderApi.h"
#include "TraderApi.h"
#include "api/option/option_example_support.h"  // test tools: the stand-in, hand-written wire bytes
#include "support/call_log.h"
#include "sample_account.h"

namespace {

using option_example::Field;
using option_example::Hex;
using ZOR::ErrorInfo;

bool WaitUntil(const std::function<bool()>& pred) { return option_example::WaitUntil(pred, 10000); }

struct Call {
    const char* object;
    const char* what;  // "list", "order", "login", "disconnect"
    int request_id;
};

class CallLog : public ZOR::test_support::CallLog<Call> {
public:
    // The objects that received `what` (of request_id, when not 0).
    std::vector<std::string> Receivers(const std::string& what, int request_id = 0) {
        std::vector<std::string> out;
        for (const Call& c : Calls())
            if (what == c.what && (request_id == 0 || c.request_id == request_id))
                out.push_back(c.object);
        return out;
    }
};

// The calls of both interfaces' callback objects, noted by name; a hook runs
// once inside the first order answer.
struct Recorder {
    Recorder(const char* n, CallLog* l) : name(n), log(l) {}
    const char* name;
    CallLog* log;
    std::function<void()> on_order;

    void Note(const char* what, int id) { log->Add({name, what, id}); }
    void Order(int id) {
        Note("order", id);
        std::function<void()> h;
        h.swap(on_order);
        if (h) h();
    }
};

class StockSpi : public ZOR::TraderSpi, public Recorder {
public:
    using Recorder::Recorder;
    void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override {
        if (e->errcode == 0) Note("login", 0);
    }
    void OnDisconnect() override { Note("disconnect", 0); }
    void OnOrderRsp(ZOR::OrderRsp*, ErrorInfo*, int id, bool) override { Order(id); }
    void OnQueryPositionRsp(ZOR::PositionDetail*, ErrorInfo*, int id, bool, const char*) override {
        Note("list", id);
    }
};

class OptionSpi : public ZOR::OptionTraderSpi, public Recorder {
public:
    using Recorder::Recorder;
    void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override {
        if (e->errcode == 0) Note("login", 0);
    }
    void OnDisconnect() override { Note("disconnect", 0); }
    void OnOrderRsp(ZOR::OrderRsp*, ErrorInfo*, int id, bool) override { Order(id); }
    void OnQueryPositionRsp(ZOR::OptionPositionDetail*, ErrorInfo*, int id, bool) override {
        Note("list", id);
    }
};

// One interface object with its three callback objects X, Y (and none).
class Target {
public:
    virtual ~Target() = default;
    virtual int LogIn(int port) = 0;
    virtual int Order(int request_id) = 0;
    virtual int QueryList(int request_id) = 0;
    virtual void Register(const char* which) = 0;  // "X", "Y" or nullptr
    virtual void Release() = 0;
    virtual const char* LastText() = 0;
    virtual Recorder& X() = 0;
};

template <typename Api, typename Spi>
class TargetOf : public Target {
public:
    TargetOf(Api* api, CallLog* log) : api_(api), x_("X", log), y_("Y", log) {
        api_->RegisterSpi(&x_);
    }
    int LogIn(int port) override {
        ZOR::AccountInfo account = SampleAccount();
        return api_->Login("127.0.0.1", port, &account, "terminal");
    }
    int Order(int request_id) override {
        ZOR::OrderReq order = SampleOrder();
        return api_->Order(&order, request_id);
    }
    int QueryList(int request_id) override {
        ZOR::QueryPositionListReq req{};
        req.query_num = 10;
        return api_->QueryPositionList(&req, request_id);
    }
    void Register(const char* which) override {
        api_->RegisterSpi(which == nullptr ? nullptr : which[0] == 'X' ? &x_ : &y_);
    }
    void Release() override { api_->Release(); }
    const char* LastText() override { return api_->GetLastErrorInfo()->errmsg; }
    Recorder& X() override { return x_; }

private:
    Api* api_;
    Spi x_;
    Spi y_;
};

// Standard output as a stream whose writes the test can hold: a write made
// on the armed thread runs the hook first. Unbuffered, so that a print
// reaches it at once.
class HeldStdout {
public:
    HeldStdout() {
        cookie_io_functions_t fns{};
        fns.write = &HeldStdout::Write;
        stream_ = fopencookie(this, "w", fns);
        if (stream_ == nullptr) return;
        setvbuf(stream_, nullptr, _IONBF, 0);
        fflush(stdout);
        saved_ = stdout;
        stdout = stream_;
    }
    ~HeldStdout() {
        if (stream_ == nullptr) return;
        stdout = saved_;
        fclose(stream_);
    }
    bool ok() const { return stream_ != nullptr; }
    // The next write on this thread runs `hook` before it is written.
    void ArmOnThisThread(std::function<void()> hook) {
        std::lock_guard<std::mutex> lock(mu_);
        armed_ = std::this_thread::get_id();
        hook_ = std::move(hook);
    }

private:
    static ssize_t Write(void* cookie, const char* buf, size_t n) {
        auto* self = static_cast<HeldStdout*>(cookie);
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(self->mu_);
            if (self->armed_ == std::this_thread::get_id()) {
                hook.swap(self->hook_);
                self->armed_ = std::thread::id();
            }
        }
        if (hook) hook();
        return ::write(1, buf, n);
    }

    FILE* stream_ = nullptr;
    FILE* saved_ = nullptr;
    std::mutex mu_;
    std::thread::id armed_;
    std::function<void()> hook_;
};

struct Interface {
    const char* name;
    std::function<std::unique_ptr<Target>(CallLog*)> make;
};

const Interface kInterfaces[] = {
    {"TraderApi",
     [](CallLog* log) {
         return std::unique_ptr<Target>(
             new TargetOf<ZOR::TraderApi, StockSpi>(ZOR::TraderApi::CreateTraderApi(), log));
     }},
    {"OptionTraderApi",
     [](CallLog* log) {
         return std::unique_ptr<Target>(new TargetOf<ZOR::OptionTraderApi, OptionSpi>(
             ZOR::OptionTraderApi::CreateOptionTraderApi(), log));
     }},
};

bool ScriptDesk(ZOR::testing_support::OrderDeskProcess& desk) {
    // A two-record position list for every list query.
    const std::string list = Field(2, "P") + Field(6, "") + Field(6, "");
    return desk.port() > 0 && desk.Command("{\"cmd\":\"desk\",\"pushes\":false}") &&
           option_example::ScriptLogin(desk) &&
           desk.Command("{\"cmd\":\"answer\",\"msgtype\":900024,\"reply\":{\"msgtype\":900025,"
                        "\"data\":\"" +
                        Hex(list) + "\"}}");
}

TEST(TraderApiOneStepRegistration, OverlappingRegistrationsLeaveEverythingOnOneObject) {
    ZOR::testing_support::OrderDeskProcess desk;
    ASSERT_TRUE(ScriptDesk(desk));
    HeldStdout out;
    ASSERT_TRUE(out.ok());
    for (const Interface& itf : kInterfaces) {
        SCOPED_TRACE(itf.name);
        CallLog log;
        std::unique_ptr<Target> b = itf.make(&log);
        ASSERT_EQ(b->LogIn(desk.port()), 0) << b->LastText();
        ASSERT_TRUE(WaitUntil([&] { return !log.Receivers("login").empty(); })) << "no login";

        std::atomic<bool> inside{false};
        std::atomic<bool> printing{false};
        std::atomic<bool> y_registered{false};
        Target* raw = b.get();
        b->X().on_order = [&, raw] {
            inside = true;
            // The detach is under way on the application's thread.
            if (!WaitUntil([&] { return printing.load(); })) return;
            raw->Register("Y");  // inside a callback: returns at once
            y_registered = true;
        };
        ASSERT_EQ(b->Order(1), 0) << b->LastText();
        ASSERT_TRUE(WaitUntil([&] { return inside.load(); }));
        out.ArmOnThisThread([&] {
            printing = true;
            WaitUntil([&] { return y_registered.load(); });
        });
        b->Register(nullptr);
        ASSERT_TRUE(y_registered.load()) << "the registrations did not overlap";
        const size_t logins_before = log.Receivers("login").size();

        // A common answer, then an answer of the interface: once the list
        // has reached an object, the order answer sent before it has been
        // delivered too.
        ASSERT_EQ(b->Order(2), 0) << b->LastText();
        ASSERT_EQ(b->QueryList(3), 0) << b->LastText();
        ASSERT_TRUE(WaitUntil([&] { return !log.Receivers("list", 3).empty(); }))
            << "the list reached no object";
        const std::string holder = log.Receivers("list", 3).front();
        EXPECT_EQ(log.Receivers("order", 2), std::vector<std::string>{holder})
            << "the list went to " << holder;

        // A new login and a lost link reach the same object.
        ASSERT_EQ(b->LogIn(desk.port()), 0) << b->LastText();
        ASSERT_TRUE(WaitUntil([&] { return log.Receivers("login").size() > logins_before; }));
        std::vector<std::string> logins = log.Receivers("login");
        EXPECT_EQ(logins.back(), holder);
        ASSERT_TRUE(desk.Command("{\"cmd\":\"drop\"}"));
        ASSERT_TRUE(WaitUntil([&] { return !log.Receivers("disconnect").empty(); }));
        EXPECT_EQ(log.Receivers("disconnect").front(), holder);
        b->Release();
    }
}

}  // namespace

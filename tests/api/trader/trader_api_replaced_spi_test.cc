// When an application may delete a callback object it replaced from inside a
// callback: only the public header, linked against libzor_trader_api.so,
// against the stand-in gateway with its order desk on 127.0.0.1.
//
// Object B's network thread is delivering a two-record list to its callback
// object X when a callback replaces X by Y on B: a callback of another
// object A (on A's network thread), or X's own callback. That registration
// returns at once and the list finishes on X. Then the application, outside
// every callback, calls B->RegisterSpi(Y) or B->Release() while the list is
// still being delivered; once that call has returned it deletes X. X must
// receive no call after that point (under AddressSanitizer a late call is a
// use after free), and every record of the list reaches X or Y, once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TraderApi.h"
#include "api/option/option_example_support.h"  // test tools: the stand-in, hand-written wire bytes
#include "support/call_log.h"
#include "sample_account.h"

namespace {

using option_example::Field;
using option_example::Hex;
using ZOR::ErrorInfo;
using ZOR::TraderApi;

bool WaitUntil(const std::function<bool()>& pred) { return option_example::WaitUntil(pred, 5000); }

struct Call {
    const char* object;
    int request_id;
    bool is_last;
    bool after_point;  // the application had passed the point where it deletes X
};

// Every call of every callback object, kept outside the objects so that it
// outlives a deleted one.
class CallLog : public ZOR::test_support::CallLog<Call> {
public:
    std::atomic<bool> point_passed{false};

    void Note(const char* object, int id, bool last) { Add({object, id, last, point_passed.load()}); }
    std::vector<Call> Of(int request_id) {
        std::vector<Call> out;
        for (const Call& c : Calls())
            if (c.request_id == request_id) out.push_back(c);
        return out;
    }
    int AfterPoint(const std::string& object) {
        int n = 0;
        for (const Call& c : Calls()) n += c.after_point && object == c.object;
        return n;
    }
};

class ListSpi : public ZOR::TraderSpi {
public:
    ListSpi(const char* name, CallLog* log) : name_(name), log_(log) {}

    std::atomic<int> logins{0};
    // Runs once, inside the first position record or the first order answer.
    std::function<void()> on_first_record;
    std::function<void()> on_order;

    void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override {
        if (e->errcode == 0) ++logins;
    }
    void OnQueryPositionRsp(ZOR::PositionDetail*, ErrorInfo*, int id, bool last,
                            const char*) override {
        log_->Note(name_, id, last);
        RunOnce(on_first_record);
    }
    void OnOrderRsp(ZOR::OrderRsp*, ErrorInfo*, int, bool) override { RunOnce(on_order); }

private:
    static void RunOnce(std::function<void()>& hook) {
        std::function<void()> h;
        h.swap(hook);
        if (h) h();
    }
    const char* name_;
    CallLog* log_;
};

class Desk {
public:
    Desk() {
        // A two-record position list for every list query.
        const std::string list = Field(2, "P") + Field(6, "") + Field(6, "");
        ok = desk.port() > 0 && desk.Command("{\"cmd\":\"desk\",\"pushes\":false}") &&
             option_example::ScriptLogin(desk) && Answer(900024, 900025, list);
    }
    bool Answer(int request, int reply, const std::string& data) {
        return desk.Command("{\"cmd\":\"answer\",\"msgtype\":" + std::to_string(request) +
                            ",\"reply\":{\"msgtype\":" + std::to_string(reply) +
                            ",\"data\":\"" + Hex(data) + "\"}}");
    }
    // A new object logged in with `spi` registered.
    TraderApi* LoggedIn(ListSpi* spi) {
        TraderApi* api = TraderApi::CreateTraderApi();
        api->RegisterSpi(spi);
        ZOR::AccountInfo account = SampleAccount();
        EXPECT_EQ(api->Login("127.0.0.1", desk.port(), &account, "terminal"), 0)
            << api->GetLastErrorInfo()->errmsg;
        EXPECT_TRUE(WaitUntil([&] { return spi->logins.load() > 0; })) << "no login";
        return api;
    }

    ZOR::testing_support::OrderDeskProcess desk;
    bool ok = false;
};

int QueryList(TraderApi* api, int request_id) {
    ZOR::QueryPositionListReq req{};
    req.query_num = 10;
    return api->QueryPositionList(&req, request_id);
}

int SendOrder(TraderApi* api, int request_id) {
    ZOR::OrderReq order = SampleOrder();
    return api->Order(&order, request_id);
}

enum class Replacer { kOtherObjectsCallback, kOwnCallback };
enum class Point { kRegisterSpi, kRelease };

struct Variant {
    const char* name;
    Replacer replacer;
    Point point;
};

TEST(TraderApiReplacedSpi, OldObjectMayBeDeletedOnceAnOutsideCallHasReturned) {
    const Variant variants[] = {
        {"A's callback replaces, then RegisterSpi", Replacer::kOtherObjectsCallback, Point::kRegisterSpi},
        {"A's callback replaces, then Release", Replacer::kOtherObjectsCallback, Point::kRelease},
        {"X's own callback replaces, then RegisterSpi", Replacer::kOwnCallback, Point::kRegisterSpi},
        {"X's own callback replaces, then Release", Replacer::kOwnCallback, Point::kRelease},
    };
    Desk desk;
    ASSERT_TRUE(desk.ok);
    TraderApi::SetLoginRetryCount(1);
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        CallLog log;
        ListSpi spi_a("A", &log);
        ListSpi* x = new ListSpi("X", &log);
        ListSpi y("Y", &log);
        TraderApi* a = desk.LoggedIn(&spi_a);
        TraderApi* b = desk.LoggedIn(x);

        std::atomic<bool> replaced{false};       // the inside RegisterSpi has returned
        std::atomic<bool> outside_called{false};  // the application is about to call B
        std::atomic<bool> x_inside{false};
        std::atomic<bool> x_saw_replacement{false};
        spi_a.on_order = [&] {
            b->RegisterSpi(&y);  // returns at once: B's delivery is held by X's callback
            replaced = true;
        };
        x->on_first_record = [&] {
            if (v.replacer == Replacer::kOwnCallback) {
                b->RegisterSpi(&y);
                replaced = true;
            }
            x_inside = true;
            x_saw_replacement = WaitUntil([&] { return replaced.load(); });
            // Keeps the list in delivery until the application's call is
            // under way, so that the call has a delivery to wait for.
            WaitUntil([&] { return outside_called.load(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        };

        ASSERT_EQ(QueryList(b, 1), 0) << b->GetLastErrorInfo()->errmsg;
        ASSERT_TRUE(WaitUntil([&] { return x_inside.load(); }));
        if (v.replacer == Replacer::kOtherObjectsCallback) {
            ASSERT_EQ(SendOrder(a, 7), 0) << a->GetLastErrorInfo()->errmsg;
        }
        ASSERT_TRUE(WaitUntil([&] { return replaced.load(); })) << "the inside RegisterSpi waited";
        outside_called = true;
        if (v.point == Point::kRegisterSpi) {
            b->RegisterSpi(&y);
        } else {
            b->Release();
        }
        log.point_passed = true;
        delete x;  // a later call into X is a use after free

        EXPECT_TRUE(x_saw_replacement.load());
        if (v.point == Point::kRegisterSpi) {
            // The next list goes whole to Y: it also shows what one list delivers.
            ASSERT_EQ(QueryList(b, 2), 0) << b->GetLastErrorInfo()->errmsg;
            ASSERT_TRUE(WaitUntil([&] {
                std::vector<Call> next = log.Of(2);
                return !next.empty() && next.back().is_last;
            }));
            b->Release();
        }
        EXPECT_EQ(log.AfterPoint("X"), 0);
        const std::vector<Call> first = log.Of(1);
        ASSERT_EQ(first.size(), 2u);  // each record once, to one of the two objects
        EXPECT_FALSE(first[0].is_last);
        EXPECT_TRUE(first[1].is_last);
        for (const Call& c : first) EXPECT_STREQ(c.object, "X");  // the list began on X
        if (v.point == Point::kRegisterSpi) {
            const std::vector<Call> next = log.Of(2);
            ASSERT_EQ(next.size(), 2u);
            for (const Call& c : next) EXPECT_STREQ(c.object, "Y");
        }
        a->Release();
    }
    TraderApi::SetLoginRetryCount(5);
}

}  // namespace

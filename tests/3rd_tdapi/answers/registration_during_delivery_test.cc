// A callback that changes the registration while its own answer is being
// delivered: the rest of that answer still reaches the object it started
// with, nothing is called through null, and the next answer follows the new
// registration. A registration outside every callback returns once the
// answer being delivered has been delivered; one inside a callback of any
// object never waits. One list answer of each family of the three interfaces.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "3rd_tdapi/ext/ext_trader_api_impl.h"
#include "3rd_tdapi/option/option_trader_api_impl.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/trader/trader_api_impl.h"
#include "biz_adapter.pb.h"
#include "biz_adapter_block.pb.h"
#include "biz_adapter_option.pb.h"
#include "htpp.pb.h"
#include "microservice.pb.h"
#include "support/fake_link.h"

namespace ZOR {
namespace {

using test_support::FakeLink;

struct Seen {
    int request_id;
    bool is_last;
    bool after_registration;  // RegisterSpi had returned on another thread
};

// What one callback object received; `on_call` runs once, inside the first call.
class Recorder {
public:
    std::function<void()> on_call;
    const std::atomic<bool>* registered = nullptr;  // set when a RegisterSpi has returned

    void Note(int request_id, bool is_last) {
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(mu_);
            seen_.push_back({request_id, is_last, registered != nullptr && registered->load()});
            hook.swap(on_call);
        }
        if (hook) hook();
    }
    std::vector<Seen> Of(int request_id) {
        std::lock_guard<std::mutex> lock(mu_);
        std::vector<Seen> out;
        for (const Seen& s : seen_)
            if (s.request_id == request_id) out.push_back(s);
        return out;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mu_);
        return seen_.size();
    }
    std::vector<Seen> All() {
        std::lock_guard<std::mutex> lock(mu_);
        return seen_;
    }

private:
    std::mutex mu_;
    std::vector<Seen> seen_;
};

class StockSpi : public TraderSpi, public Recorder {
public:
    void OnQueryPositionRsp(PositionDetail*, ErrorInfo*, int id, bool last, const char*) override {
        Note(id, last);
    }
    void OnQueryBankInfoRsp(BankInfoDetail*, ErrorInfo*, int id, bool last) override { Note(id, last); }
};

class OptionSpi : public OptionTraderSpi, public Recorder {
public:
    void OnQueryLockPositionListRsp(PositionDetail*, ErrorInfo*, int id, bool last) override {
        Note(id, last);
    }
};

class ExtSpi : public ExtTraderSpi, public Recorder {
public:
    void OnQueryBlockPreOrderRsp(BlockPreOrderDetail*, ErrorInfo*, int id, bool last,
                                 const char*) override {
        Note(id, last);
    }
    void OnQueryHKYesterdaySettleSpotRateRsp(HKYesterdaySettleSpotRateRecord*, ErrorInfo*, int id,
                                             bool last, const char*) override {
        Note(id, last);
    }
};

zor::Htpp Envelope(int msgtype, int seqno, const google::protobuf::MessageLite& data) {
    zor::Htpp htpp;
    htpp.set_msgtype(msgtype);
    htpp.set_seqno(seqno);
    htpp.set_cid("S1");
    htpp.set_msg_guid("00000000000000000000000000000001");
    data.SerializeToString(htpp.mutable_data());
    return htpp;
}

// A successful micro-service answer whose first list holds `list`.
zor::Htpp MsEnvelope(int msgtype, int seqno, const google::protobuf::MessageLite& list) {
    microservice::MicroServiceCommRsp rsp;
    rsp.set_callstatus(true);
    rsp.set_errorcode("0");
    list.SerializeToString(rsp.mutable_responselistfirst());
    return Envelope(msgtype, seqno, rsp);
}

// Two-record list answers, one per family.
zor::Htpp StockPositionList(int seqno) {
    biz_adapter::QueryPositionListResponse rsp;
    rsp.add_details()->set_code("600000");
    rsp.add_details()->set_code("600001");
    rsp.set_pos_str("P");
    return Envelope(biz_adapter::kQueryPositionListResponse, seqno, rsp);
}
zor::Htpp StockBankInfo(int seqno) {
    microservice::QueryBankInfoResponse list;
    list.add_responselistfirst()->set_bankcode("B1");
    list.add_responselistfirst()->set_bankcode("B2");
    return MsEnvelope(910031, seqno, list);
}
zor::Htpp OptionLockPositionList(int seqno) {
    biz_adapter::QueryLockPositionListResponse rsp;
    rsp.add_details()->set_code("10000001");
    rsp.add_details()->set_code("10000002");
    return Envelope(biz_adapter::kQueryLockPositionListResponse, seqno, rsp);
}
zor::Htpp ExtBlockPreOrderList(int seqno) {
    biz_adapter_block::QueryBlockPreOrderResponse rsp;
    rsp.add_details();
    rsp.add_details();
    rsp.set_pos_str("P");
    return Envelope(942004, seqno, rsp);
}
zor::Htpp ExtHKSpotRatePage(int seqno) {
    microservice::QueryHKYesterdaySettleSpotRateResponse list;
    list.add_responselistfirst()->set_nextqueryindex("1");
    list.add_responselistfirst()->set_nextqueryindex("2");
    return MsEnvelope(910057, seqno, list);
}

void FillMarketTable() {
    SessionProcessState& proc = SessionProcess();
    std::lock_guard<std::mutex> lock(proc.login_mutex);
    if (proc.market_codes.empty()) MarketCodeTable();
}

// One interface object over a fake link, with two callback objects.
class Harness {
public:
    virtual ~Harness() = default;
    virtual Recorder& First() = 0;
    virtual Recorder& Second() = 0;
    // 0: the first object, 1: the second, -1: none.
    virtual void Register(int which) = 0;
    // A two-record list answer with this request id, as the network thread hands it.
    virtual void Deliver(int seqno) = 0;
};

template <typename Api, typename Spi, typename RegisterAs>
class HarnessOf : public Harness {
public:
    explicit HarnessOf(std::function<zor::Htpp(int)> answer) : answer_(std::move(answer)) {
        FillMarketTable();
        api_ = new Api(std::make_unique<FakeLink>());
        api_->RegisterSpi(&first_);
    }
    ~HarnessOf() override { api_->Release(); }
    Recorder& First() override { return first_; }
    Recorder& Second() override { return second_; }
    void Register(int which) override {
        RegisterAs* spi = which == 0 ? &first_ : which == 1 ? &second_ : nullptr;
        api_->RegisterSpi(spi);
    }
    void Deliver(int seqno) override { api_->session().HandleEnvelope(answer_(seqno)); }

private:
    std::function<zor::Htpp(int)> answer_;
    Api* api_;
    Spi first_;
    Spi second_;
};

using StockHarness = HarnessOf<TraderApiImpl, StockSpi, TraderSpi>;
using OptionHarness = HarnessOf<OptionTraderApiImpl, OptionSpi, OptionTraderSpi>;
using ExtHarness = HarnessOf<ExtTraderApiImpl, ExtSpi, TraderSpi>;

struct FamilyCase {
    const char* family;
    std::function<std::unique_ptr<Harness>()> make;
    bool null_refused;  // the extended interface refuses a null registration
};

std::vector<FamilyCase> Families() {
    return {
        {"stock query", [] { return std::make_unique<StockHarness>(StockPositionList); }, false},
        {"stock micro-service list", [] { return std::make_unique<StockHarness>(StockBankInfo); }, false},
        {"option list", [] { return std::make_unique<OptionHarness>(OptionLockPositionList); }, false},
        {"extended list", [] { return std::make_unique<ExtHarness>(ExtBlockPreOrderList); }, true},
        {"extended micro-service page", [] { return std::make_unique<ExtHarness>(ExtHKSpotRatePage); }, true},
    };
}

TEST(RegistrationDuringDelivery, TheAnswerStaysWithItsObjectAndTheNextFollowsTheRegistration) {
    for (const FamilyCase& fc : Families()) {
        for (int target : {-1, 1}) {  // detach, or switch to the second object
            SCOPED_TRACE(std::string(fc.family) + (target < 0 ? ", detach" : ", switch"));
            // What the answer delivers when no one changes the registration.
            std::vector<Seen> undisturbed;
            {
                std::unique_ptr<Harness> h = fc.make();
                h->Deliver(1);
                undisturbed = h->First().Of(1);
            }
            ASSERT_EQ(undisturbed.size(), 2u);
            ASSERT_TRUE(undisturbed.back().is_last);

            std::unique_ptr<Harness> h = fc.make();
            Harness* raw = h.get();
            bool refused = false;
            h->First().on_call = [raw, target, &refused] {
                try {
                    raw->Register(target);
                } catch (const std::invalid_argument&) {
                    refused = true;
                }
            };
            h->Deliver(1);
            const std::vector<Seen> got = h->First().Of(1);
            ASSERT_EQ(got.size(), undisturbed.size());
            for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].is_last, undisturbed[i].is_last) << i;
            EXPECT_EQ(h->Second().Count(), 0u);
            EXPECT_EQ(refused, target < 0 && fc.null_refused);

            h->Deliver(2);
            if (refused) {
                // A refused registration changes nothing.
                EXPECT_EQ(h->First().Of(2).size(), undisturbed.size());
            } else {
                EXPECT_TRUE(h->First().Of(2).empty());
                EXPECT_EQ(h->Second().Of(2).size(), target == 1 ? undisturbed.size() : 0u);
            }
        }
    }
}

// RegisterSpi on another thread while an answer is being delivered: it
// returns once that answer has been delivered whole, so the previous object
// gets no call after it returns (the application may delete it then), and
// the next answer follows the new registration.
TEST(RegistrationDuringDelivery, RegisteringFromAnotherThreadReturnsAfterTheAnswer) {
    for (const FamilyCase& fc : Families()) {
        for (int target : {-1, 1}) {
            if (target < 0 && fc.null_refused) continue;  // refused at once, changes nothing
            SCOPED_TRACE(std::string(fc.family) + (target < 0 ? ", detach" : ", switch"));
            std::unique_ptr<Harness> h = fc.make();
            std::atomic<bool> returned{false};
            std::thread registrar;
            h->First().registered = &returned;
            h->First().on_call = [&] {
                registrar = std::thread([&] {
                    h->Register(target);
                    returned = true;
                });
                // Time for a registration that does not wait to return while
                // this answer is still being delivered.
                for (int i = 0; i < 100 && !returned.load(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
            h->Deliver(1);
            if (registrar.joinable()) registrar.join();
            const std::vector<Seen> got = h->First().Of(1);
            ASSERT_EQ(got.size(), 2u);
            for (const Seen& s : got) EXPECT_FALSE(s.after_registration);
            EXPECT_TRUE(got.back().is_last);
            EXPECT_EQ(h->Second().Count(), 0u);

            h->Deliver(2);
            EXPECT_TRUE(h->First().Of(2).empty());
            EXPECT_EQ(h->Second().Of(2).size(), target == 1 ? 2u : 0u);
        }
    }
}

// Two objects, each delivering an answer on its own network thread, whose
// callbacks register on each other at the same moment (a failover set-up
// where both links drop together). Neither registration waits for the
// other's delivery: both return, each answer finishes on the object it began
// with, and the next answer of each object goes to the new registration.
// Different interfaces on purpose: being inside a callback is one marker
// for every object of the library.
TEST(RegistrationDuringDelivery, CallbacksRegisteringOnEachOtherDoNotWaitForEachOther) {
    struct Shared {
        std::unique_ptr<Harness> a = std::make_unique<StockHarness>(StockPositionList);
        std::unique_ptr<Harness> b = std::make_unique<OptionHarness>(OptionLockPositionList);
        std::atomic<int> inside{0};
        std::atomic<int> returned{0};
    };
    auto s = std::make_shared<Shared>();
    // Both callbacks are inside their delivery before either registers.
    auto meet_then_register_on = [s](Harness* other) {
        s->inside.fetch_add(1);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (s->inside.load() < 2 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
        other->Register(1);
        s->returned.fetch_add(1);
    };
    Harness* a = s->a.get();
    Harness* b = s->b.get();
    a->First().on_call = [=] { meet_then_register_on(b); };
    b->First().on_call = [=] { meet_then_register_on(a); };
    std::atomic<int>* delivered = new std::atomic<int>(0);  // outlives a hung thread
    std::thread net_a([a, delivered] { a->Deliver(1); delivered->fetch_add(1); });
    std::thread net_b([b, delivered] { b->Deliver(1); delivered->fetch_add(1); });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (delivered->load() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (delivered->load() < 2) {
        // The registrations wait for each other for good: leave both threads
        // and what they use behind rather than hang the suite.
        ADD_FAILURE() << "the two registrations wait for each other";
        net_a.detach();
        net_b.detach();
        new std::shared_ptr<Shared>(s);
        return;
    }
    net_a.join();
    net_b.join();
    delete delivered;
    EXPECT_EQ(s->returned.load(), 2);
    EXPECT_EQ(a->First().Of(1).size(), 2u);
    EXPECT_EQ(b->First().Of(1).size(), 2u);
    EXPECT_EQ(a->Second().Count(), 0u);
    EXPECT_EQ(b->Second().Count(), 0u);

    a->Deliver(2);
    b->Deliver(2);
    EXPECT_TRUE(a->First().Of(2).empty());
    EXPECT_TRUE(b->First().Of(2).empty());
    EXPECT_EQ(a->Second().Of(2).size(), 2u);
    EXPECT_EQ(b->Second().Of(2).size(), 2u);
}

// Registration toggled from another thread while micro-service list answers
// arrive: each answer reaches the object whole or not at all, and nothing is
// read while it is written (part of the thread-sanitizer run).
TEST(RegistrationDuringDelivery, TogglingFromAnotherThreadWhileListsArrive) {
    StockHarness h(StockBankInfo);
    std::atomic<bool> stop{false};
    std::atomic<int> answers{0};
    std::thread network([&] {
        for (int n = 1; !stop.load(); ++n) {
            h.Deliver(n);
            answers = n;
        }
    });
    for (int i = 0; i < 2000 || answers.load() < 200; ++i) h.Register(i % 2 == 0 ? -1 : 0);
    stop = true;
    network.join();

    const std::vector<Seen> all = h.First().All();
    ASSERT_EQ(all.size() % 2, 0u);
    for (size_t i = 0; i < all.size(); i += 2) {
        EXPECT_EQ(all[i].request_id, all[i + 1].request_id) << i;
        EXPECT_FALSE(all[i].is_last) << i;
        EXPECT_TRUE(all[i + 1].is_last) << i;
    }
}

}  // namespace
}  // namespace ZOR

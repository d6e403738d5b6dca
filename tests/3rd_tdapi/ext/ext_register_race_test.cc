// Registering another ExtTraderSpi while answers are being delivered: every
// answer reaches one of the two objects whole, and nothing is read while it
// is being written (this test is part of the thread-sanitizer run).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "biz_adapter.pb.h"
#include "ext_fixture.h"

namespace ZOR {
namespace ext_test {
namespace {

TEST(ExtRegistrationRace, RegisteringWhileAnswersArrive) {
    ExtApiUnderTest t;
    RecordingExtSpi second;
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    // Stands in for the network thread: extended and common answers.
    std::thread network([&] {
        int n = 0;
        while (!stop.load()) {
            ++n;
            t.Deliver(AnswerEnvelope(942010, n, -1, "x"));                  // OnBlockOrderRsp
            t.Deliver(AnswerEnvelope(biz_adapter::kOrderResponse, n, -1, "x"));  // OnOrderRsp
            delivered += 2;
        }
    });
    for (int i = 0; i < 400 || delivered.load() < 200; ++i)
        t.api->RegisterSpi(i % 2 == 0 ? static_cast<TraderSpi*>(&second) : &t.spi);
    stop = true;
    network.join();
    t.api->RegisterSpi(&t.spi);
    EXPECT_EQ(t.spi.Calls().size() + second.Calls().size(), static_cast<size_t>(delivered.load()));
}

// Notes, for each extended answer it receives, whether the common callback
// object of that same message (the one its common calls go to) is itself.
class PairCheckingSpi : public ExtTraderSpi {
public:
    explicit PairCheckingSpi(ExtTraderApiImpl* api) : api_(api) {}
    void OnBlockOrderRsp(BlockOrderRsp*, ErrorInfo*, int) override {
        ++calls;
        if (api_->spi() != this) ++paired_with_other;
    }
    std::atomic<int> calls{0};
    std::atomic<int> paired_with_other{0};

private:
    ExtTraderApiImpl* api_;
};

// One message reads its common and its extended callback object together:
// registering again from another thread never pairs the previous common
// object with the new extended one within a message.
TEST(ExtRegistrationRace, OneMessageNeverPairsTwoObjects) {
    ExtApiUnderTest t;
    PairCheckingSpi a(t.api), b(t.api);
    t.api->RegisterSpi(&a);
    const zor::Htpp answer = AnswerEnvelope(942010, 1, -1, "x");  // OnBlockOrderRsp
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    std::thread network([&] {
        while (!stop.load()) {
            t.Deliver(answer);
            ++delivered;
        }
    });
    for (int i = 0; i < 20000 || delivered.load() < 20000; ++i)
        t.api->RegisterSpi(i % 2 == 0 ? &b : &a);
    stop = true;
    network.join();
    t.api->RegisterSpi(&t.spi);
    EXPECT_EQ(a.calls.load() + b.calls.load(), delivered.load());
    EXPECT_EQ(0, a.paired_with_other.load());
    EXPECT_EQ(0, b.paired_with_other.load());
}

}  // namespace
}  // namespace ext_test
}  // namespace ZOR

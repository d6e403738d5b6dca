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

}  // namespace
}  // namespace ext_test
}  // namespace ZOR

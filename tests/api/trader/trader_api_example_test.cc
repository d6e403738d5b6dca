// An application's view of the trading library: only the public header,
// linked against libzor_trader_api.so, against the stand-in gateway with its
// order desk on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "3rd_tdapi/session/order_desk_process.h"  // test tool: runs the stand-in
#include "TraderApi.h"

namespace {

using ZOR::ErrorInfo;
using ZOR::TraderApi;

bool WaitUntil(const std::function<bool()>& pred, int timeout_ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

// Protobuf wire bytes written by hand (the application has no schema
// classes): a tag byte, then a varint or a length and the bytes.
std::string Field(int number, const std::string& bytes) {
    return std::string(1, static_cast<char>(number << 3 | 2)) + static_cast<char>(bytes.size()) +
           bytes;
}
std::string Flag(int number) { return std::string(1, static_cast<char>(number << 3)) + '\x01'; }
std::string Hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

class AppSpi : public ZOR::TraderSpi {
public:
    TraderApi* api = nullptr;
    std::mutex mu;
    std::vector<int> login_codes;
    std::vector<std::pair<int, int>> order_rsps;  // (request id, code)
    std::vector<int> stock_back_ids;
    int release_refused_code = -1;
    std::string release_refused_text;
    std::atomic<bool> release_inside{false};
    std::atomic<int> disconnects{0};

    void OnDisconnect() override { ++disconnects; }

    void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override {
        std::lock_guard<std::mutex> l(mu);
        login_codes.push_back(e->errcode);
    }
    void OnOrderRsp(ZOR::OrderRsp*, ErrorInfo* e, int id, bool) override {
        if (release_inside) {
            // Ending the object from its own network thread must be refused, not crash.
            api->Release();
            std::lock_guard<std::mutex> l(mu);
            release_refused_code = api->GetLastErrorInfo()->errcode;
            release_refused_text = api->GetLastErrorInfo()->errmsg;
        }
        std::lock_guard<std::mutex> l(mu);
        order_rsps.emplace_back(id, e->errcode);
    }
    void OnCreditStockBackRsp(ZOR::CreditStockBackRsp*, ErrorInfo*, int id) override {
        std::lock_guard<std::mutex> l(mu);
        stock_back_ids.push_back(id);
    }
    size_t Orders() {
        std::lock_guard<std::mutex> l(mu);
        return order_rsps.size();
    }
};

TEST(TraderApiExample, CreateRegisterLoginOperateRelease) {
    ZOR::testing_support::OrderDeskProcess desk;
    ASSERT_GT(desk.port(), 0);
    // The back end's answers to the login flow: the account-server query
    // (a micro-service answer marked internal) and the business login.
    std::string located =
        Flag(1) +
        Field(5, "[{\"gt_serverid\":\"S1\",\"gt_sysnodeid\":\"3\",\"asset_prop\":\"0\"}]") +
        Flag(8);
    ASSERT_TRUE(desk.Command(
        "{\"cmd\":\"answer\",\"msgtype\":900182,\"reply\":{\"msgtype\":900183,\"data\":\"" +
        Hex(located) + "\"}}"));
    ASSERT_TRUE(desk.Command(
        "{\"cmd\":\"answer\",\"msgtype\":900002,\"reply\":{\"msgtype\":900003,\"data\":\"\"}}"));

    TraderApi::SetLoginRetryCount(1);
    TraderApi* api = TraderApi::CreateTraderApi();
    ASSERT_NE(api, nullptr);
    AppSpi spi;
    spi.api = api;

    // Before the login the link is down: 14009 with its text, nothing sent.
    ZOR::OrderReq order{};
    strcpy(order.cl_order_id, "CL1");
    strcpy(order.symbol, "SH.600000");
    order.order_type = 1;
    order.side = 1;
    order.volume = 100;
    order.price = 10000;
    EXPECT_EQ(api->Order(&order, 1), 14009);
    EXPECT_EQ(std::string(api->GetLastErrorInfo()->errmsg).rfind("TraderApi not connected", 0), 0u)
        << api->GetLastErrorInfo()->errmsg;

    api->RegisterSpi(&spi);
    ZOR::AccountInfo account{};
    strcpy(account.account_id, "8001");
    account.account_type = 1;
    strcpy(account.account_pwd, "pw123456");
    strcpy(account.cust_orgid, "12");
    strcpy(account.cust_branchid, "0101");
    strcpy(account.cl_system_id, "SYS1");
    ASSERT_EQ(api->Login("127.0.0.1", desk.port(), &account, "terminal"), 0)
        << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> l(spi.mu);
        return !spi.login_codes.empty();
    }));
    {
        std::lock_guard<std::mutex> l(spi.mu);
        EXPECT_EQ(spi.login_codes[0], 0);
    }

    // Session operations.
    ZOR::SecurityAccount accounts[10];
    int count = 10;
    EXPECT_EQ(api->GetSecuids(accounts, &count), 0);
    count = 5;
    EXPECT_EQ(api->GetSecuids(accounts, &count), 14031);
    EXPECT_EQ(count, 10);
    ZOR::LocalAddr addr{};
    EXPECT_EQ(api->GetLocalAddr(&addr), 0);
    EXPECT_EQ(api->GetLocalAddr(nullptr), 14001);

    // An order answered by the desk through the callback.
    ASSERT_EQ(api->Order(&order, 101), 0) << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(WaitUntil([&] { return spi.Orders() == 1; }));

    // The stock-back answer is told from a no-trade answer by its GUID.
    ASSERT_TRUE(desk.Command(
        "{\"cmd\":\"answer\",\"msgtype\":900054,\"reply\":{\"msgtype\":900055,\"data\":\"\"}}"));
    ZOR::CreditNoTradeReq back{};
    strcpy(back.symbol, "SH.600000");
    back.volume = 100;
    ASSERT_EQ(api->CreditStockBack(&back, 202), 0) << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> l(spi.mu);
        return spi.stock_back_ids.size() == 1;
    }));
    EXPECT_EQ(spi.stock_back_ids[0], 202);

    // Release from inside a callback is refused and the object lives on.
    spi.release_inside = true;
    ASSERT_EQ(api->Order(&order, 102), 0);
    ASSERT_TRUE(WaitUntil([&] { return spi.Orders() == 2; }));
    spi.release_inside = false;
    {
        std::lock_guard<std::mutex> l(spi.mu);
        EXPECT_EQ(spi.release_refused_code, 14001);
        EXPECT_EQ(spi.release_refused_text,
                  "TraderApi::Release must not be called inside a callback of the same object");
    }
    ASSERT_EQ(api->Order(&order, 103), 0);
    ASSERT_TRUE(WaitUntil([&] { return spi.Orders() == 3; }));

    api->Release();                        // returns once the network thread has ended
    EXPECT_EQ(spi.disconnects.load(), 0);  // ending the object is no lost connection
    TraderApi::SetLoginRetryCount(5);
}

TEST(TraderApiExample, StaticsAreExportedAndReleaseWithoutLoginIsClean) {
    EXPECT_STREQ(TraderApi::GetApiVersion(), "ZOR.TraderApi.V2.3.6, build: 2022-09-16.17:56:54");
    TraderApi::SetReconnectConfig(0, 4, 5);  // all out of range: nothing changes, nothing breaks
    TraderApi::SetCriticalMsgLog(true);
    TraderApi::SetLoginRetryInterval(3);  // below the floor: refused
    TraderApi* api = TraderApi::CreateTraderApi();
    EXPECT_EQ(api->GetTradeSystemType(), 0);
    api->Release();
}

}  // namespace

// An application's view of the extended interface: only the public header,
// linked against libzor_trader_api.so, against the stand-in gateway with its
// order desk on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "3rd_tdapi/session/order_desk_process.h"  // test tool: runs the stand-in
#include "ExtTraderApi.h"

namespace {

using ZOR::ErrorInfo;
using ZOR::ExtTraderApi;

// Drives ExtTraderApi the way an application would, against a local order-desk process. The first
// test scripts the desk's replies, logs in, places orders, and has the desk push a block-order
// answer. It also checks that Release called inside a callback is refused and that the object
// keeps working afterwards. Callbacks arrive on the library's network thread while the test thread
// polls with WaitUntil, so AppSpi records everything under its mutex. The second test calls the
// static settings and two operations on an object that has not logged in.
bool WaitUntil(const std::function<bool()>& pred, int timeout_ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check after the deadline, so a condition that became true during the final sleep
    // still counts.
    return pred();
}

// Protobuf wire bytes written by hand (the application has no schema classes).
std::string Field(int number, const std::string& bytes) {
    // Length-delimited field (wire type 2) with a one-byte tag and a one-byte length, so it holds
    // only for field numbers up to 15 and payloads up to 127 bytes; Field(5, "ab") gives 0x2a 0x02
    // 'a' 'b'.
    return std::string(1, static_cast<char>(number << 3 | 2)) + static_cast<char>(bytes.size()) +
           bytes;
}
// Varint field (wire type 0) whose value is 1, written as the single byte 0x01; Flag(8) gives 0x40
// 0x01.
std::string Flag(int number) { return std::string(1, static_cast<char>(number << 3)) + '\x01'; }
// One-byte tag, then the value seven bits at a time with the low bits first and the top bit set on
// every byte but the last: Varint(12, 5001) gives 0x60 0x89 0x27, since 5001 & 0x7F is 9 (0x89
// with the continuation bit) and 5001 >> 7 is 39 (0x27).
std::string Varint(int number, unsigned value) {
    std::string out(1, static_cast<char>(number << 3));
    // do-while so a value of 0 still writes one byte.
    do {
        unsigned char b = value & 0x7F;
        value >>= 7;
        out += static_cast<char>(value ? (b | 0x80) : b);
    } while (value);
    return out;
}
// Lower-case hex, two digits per byte with the high nibble first, because the desk's JSON commands
// carry binary data as text; "\x0a\xff" becomes "0aff".
std::string Hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

class AppSpi : public ZOR::ExtTraderSpi {
public:
    // Set before any callback can need it; OnBlockOrderRsp uses it to call Release on the very
    // object that is calling back.
    ExtTraderApi* api = nullptr;
    std::mutex mu;
    std::vector<int> login_codes;
    std::vector<std::pair<int, int>> order_rsps;        // (request id, code)
    std::vector<std::pair<int, int>> block_order_rsps;  // (request id, code)
    std::string block_account;
    // Stays -1 until a block-order callback tries Release while release_inside is set.
    int release_refused_code = -1;
    // Atomic because the test thread flips it while the network thread reads it.
    std::atomic<bool> release_inside{false};

    void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override {
        std::lock_guard<std::mutex> l(mu);
        login_codes.push_back(e->errcode);
    }
    void OnOrderRsp(ZOR::OrderRsp*, ErrorInfo* e, int id, bool) override {
        std::lock_guard<std::mutex> l(mu);
        order_rsps.emplace_back(id, e->errcode);
    }
    void OnBlockOrderRsp(ZOR::BlockOrderRsp* rsp, ErrorInfo* e, int id) override {
        if (release_inside) {
            api->Release();  // from the network thread: refused, the object lives on
            std::lock_guard<std::mutex> l(mu);
            // Read right after the refused Release, before anything else on this thread calls the
            // API.
            release_refused_code = api->GetLastErrorInfo()->errcode;
        }
        // The first lock ended with the if block, so taking mu again here does not deadlock.
        std::lock_guard<std::mutex> l(mu);
        block_order_rsps.emplace_back(id, e->errcode);
        block_account = rsp->account_id;
    }
    size_t Orders() {
        std::lock_guard<std::mutex> l(mu);
        return order_rsps.size();
    }
    size_t BlockOrders() {
        std::lock_guard<std::mutex> l(mu);
        return block_order_rsps.size();
    }
};

// A TraderSpi that is not an ExtTraderSpi, used only to check that RegisterSpi rejects it.
class NotExtSpi : public ZOR::TraderSpi {};

TEST(ExtTraderApiExample, CreateRegisterLoginAnswerRelease) {
    ZOR::testing_support::OrderDeskProcess desk;
    ASSERT_GT(desk.port(), 0);
    // Reply bytes: varint field 1 set to 1, a JSON text in field 5, and varint field 8 set to 1.
    std::string located =
        Flag(1) +
        Field(5, "[{\"gt_serverid\":\"S1\",\"gt_sysnodeid\":\"3\",\"asset_prop\":\"0\"}]") +
        Flag(8);
    // Tells the desk to answer a 900182 request with a 900183 envelope carrying those bytes; both
    // answers are set before Login so they are in place when its requests arrive.
    ASSERT_TRUE(desk.Command(
        "{\"cmd\":\"answer\",\"msgtype\":900182,\"reply\":{\"msgtype\":900183,\"data\":\"" +
        Hex(located) + "\"}}"));
    ASSERT_TRUE(desk.Command(
        "{\"cmd\":\"answer\",\"msgtype\":900002,\"reply\":{\"msgtype\":900003,\"data\":\"\"}}"));

    // One retry keeps a failed login short. The setting is shared by the whole process, so it is
    // restored to 5 at the end.
    ExtTraderApi::SetLoginRetryCount(1);
    ExtTraderApi* api = ExtTraderApi::CreateExtTraderApi();
    ASSERT_NE(api, nullptr);

    // Only an ExtTraderSpi is accepted.
    NotExtSpi plain;
    EXPECT_THROW(api->RegisterSpi(&plain), std::invalid_argument);
    EXPECT_THROW(api->RegisterSpi(nullptr), std::invalid_argument);
    AppSpi spi;
    spi.api = api;
    api->RegisterSpi(&spi);

    ZOR::AccountInfo account{};
    strcpy(account.account_id, "8001");
    account.account_type = 1;
    strcpy(account.account_pwd, "pw123456");
    strcpy(account.cust_orgid, "12");
    strcpy(account.cust_branchid, "0101");
    strcpy(account.cl_system_id, "SYS1");
    // A 0 here only means the login was sent; its outcome arrives later through OnLogin, hence the
    // wait.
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

    // A TraderApi operation answered through the ExtTraderSpi.
    ZOR::OrderReq order{};
    strcpy(order.cl_order_id, "CL1");
    strcpy(order.symbol, "SH.600000");
    order.order_type = 1;
    order.side = 1;
    order.volume = 100;
    order.price = 10000;
    ASSERT_EQ(api->Order(&order, 101), 0) << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(WaitUntil([&] { return spi.Orders() == 1; }));

    // An extended answer (a refused block-trade order, 942010) pushed by the
    // gateway reaches its callback with its request id and the account head.
    std::string refused = Field(1, Varint(12, 5001));  // fix_param { ret_code: 5001 }
    // The envelope's seqno, 77, is what the callback receives as its request id.
    std::string push = "{\"cmd\":\"push\",\"env\":{\"seqno\":77,\"msgtype\":942010,"
                       "\"data\":\"" + Hex(refused) + "\"}}";
    ASSERT_TRUE(desk.Command(push));
    ASSERT_TRUE(WaitUntil([&] { return spi.BlockOrders() == 1; }));
    {
        std::lock_guard<std::mutex> l(spi.mu);
        // The account id was never in the pushed bytes; it comes from the account that logged in.
        EXPECT_EQ(spi.block_order_rsps[0], std::make_pair(77, 5001));
        EXPECT_EQ(spi.block_account, "8001");
    }

    // Release from inside a callback is refused and the object lives on.
    spi.release_inside = true;
    // The same envelope, seqno included, is pushed again and delivered again, which raises the
    // count to 2.
    ASSERT_TRUE(desk.Command(push));
    ASSERT_TRUE(WaitUntil([&] { return spi.BlockOrders() == 2; }));
    spi.release_inside = false;
    {
        std::lock_guard<std::mutex> l(spi.mu);
        EXPECT_EQ(spi.release_refused_code, 14001);
    }
    // A fresh order after the refused Release shows the object is still logged in and answering.
    ASSERT_EQ(api->Order(&order, 102), 0) << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(WaitUntil([&] { return spi.Orders() == 2; }));

    api->Release();
    ExtTraderApi::SetLoginRetryCount(5);
}

TEST(ExtTraderApiExample, StaticsForwardToTheSharedSettings) {
    EXPECT_STREQ(ExtTraderApi::GetApiVersion(), ZOR::TraderApi::GetApiVersion());
    ExtTraderApi::SetReconnectConfig(0, 4, 5);  // out of range: nothing changes
    ExtTraderApi::SetCriticalMsgLog(true);
    ExtTraderApi::SetLoginRetryInterval(3);
    ExtTraderApi* api = ExtTraderApi::CreateExtTraderApi();
    // With no Login yet, the trade-system type reads 0.
    EXPECT_EQ(api->GetTradeSystemType(), 0);
    ZOR::BondOrderReq req{};
    EXPECT_EQ(api->BondOrder(&req, 5, "t"), 14009);  // not connected yet
    api->Release();
}

}  // namespace

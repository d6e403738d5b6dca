// The gateway link as an application drives it through the public header,
// against the stand-in gateway with its order desk on 127.0.0.1: a login
// retried from a callback while the object is released, a login with
// another address while the link is up, and a host that uses protobuf too.
#include <ftw.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "3rd_tdapi/session/order_desk_process.h"  // test tool: runs the stand-in
#include "TraderApi.h"
#include "sample_account.h"
#include "support/stderr_to_file.h"

namespace {

using ZOR::ErrorInfo;
using ZOR::TraderApi;
using ZOR::testing_support::OrderDeskProcess;

bool WaitUntil(const std::function<bool()>& pred, int timeout_ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

std::string Hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// The back end's answers to the login flow: the account-server query (a
// micro-service answer marked internal, written by hand: call_status, the
// JSON list, internal_req) and an empty, successful business login.
bool AnswerLogins(OrderDeskProcess& desk) {
    const std::string json = "[{\"gt_serverid\":\"S1\",\"gt_sysnodeid\":\"3\",\"asset_prop\":\"0\"}]";
    const std::string located = std::string("\x08\x01", 2) + "\x2a" +
                                static_cast<char>(json.size()) + json + std::string("\x40\x01", 2);
    return desk.Command(
               "{\"cmd\":\"answer\",\"msgtype\":900182,\"reply\":{\"msgtype\":900183,\"data\":\"" +
               Hex(located) + "\"}}") &&
           desk.Command(
               "{\"cmd\":\"answer\",\"msgtype\":900002,\"reply\":{\"msgtype\":900003,\"data\":\"\"}}");
}

class LinkSpi : public ZOR::TraderSpi {
public:
    std::mutex mu;
    std::vector<int> login_codes;
    std::vector<int> order_codes;
    std::atomic<int> disconnects{0};
    // Runs inside the first OnLogin when set.
    std::function<void()> in_first_login;

    void OnDisconnect() override { ++disconnects; }
    void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override {
        bool first;
        {
            std::lock_guard<std::mutex> l(mu);
            login_codes.push_back(e->errcode);
            first = login_codes.size() == 1;
        }
        if (first && in_first_login) in_first_login();
    }
    void OnOrderRsp(ZOR::OrderRsp*, ErrorInfo* e, int, bool) override {
        std::lock_guard<std::mutex> l(mu);
        order_codes.push_back(e->errcode);
    }
    size_t SuccessfulLogins() {
        std::lock_guard<std::mutex> l(mu);
        size_t n = 0;
        for (int c : login_codes) n += c == 0;
        return n;
    }
    size_t Orders() {
        std::lock_guard<std::mutex> l(mu);
        return order_codes.size();
    }
};

// A common retry pattern logs in again from OnLogin. When that happens while
// another thread releases the object, Release still returns, the late login
// fails with a code and a text, and other objects of the process can log in.
TEST(TraderApiLink, LoginFromACallbackDuringReleaseNeitherHangsNorBlocksOthers) {
    OrderDeskProcess desk;
    ASSERT_GT(desk.port(), 0);
    ASSERT_TRUE(AnswerLogins(desk));
    ZOR::AccountInfo account = SampleAccount();

    TraderApi* api = TraderApi::CreateTraderApi();
    LinkSpi spi;
    std::atomic<bool> in_callback{false}, releasing{false}, retried{false};
    std::atomic<int> retry_code{-1};
    std::string retry_text;
    spi.in_first_login = [&] {
        in_callback = true;
        while (!releasing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Release is under way: it waits for this very thread to end.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        retry_code = api->Login("127.0.0.1", desk.port(), &account, "terminal");
        retry_text = api->GetLastErrorInfo()->errmsg;
        retried = true;
    };
    api->RegisterSpi(&spi);
    ASSERT_EQ(api->Login("127.0.0.1", desk.port(), &account, "terminal"), 0)
        << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(WaitUntil([&] { return in_callback.load(); }));

    std::atomic<bool> released{false};
    releasing = true;
    std::thread releaser([&] {
        api->Release();
        released = true;
    });
    if (!WaitUntil([&] { return released.load(); }, 30000)) {
        ADD_FAILURE() << "Release did not return: the callback's login waits for it";
        fflush(stdout);
        _exit(1);  // the hung threads cannot be joined
    }
    releaser.join();
    ASSERT_TRUE(retried);
    if (retry_code != 0) {  // the usual order: the login came after Release began
        EXPECT_EQ(retry_code, 14008);
        EXPECT_EQ(retry_text, "HtppClient is shut down, no new start");
    }

    TraderApi* other = TraderApi::CreateTraderApi();
    LinkSpi other_spi;
    other->RegisterSpi(&other_spi);
    std::atomic<bool> login_returned{false};
    std::thread login([&] {
        EXPECT_EQ(other->Login("127.0.0.1", desk.port(), &account, "terminal"), 0);
        login_returned = true;
    });
    if (!WaitUntil([&] { return login_returned.load(); }, 30000)) {
        ADD_FAILURE() << "Login of another object hangs";
        fflush(stdout);
        _exit(1);
    }
    login.join();
    EXPECT_TRUE(WaitUntil([&] { return other_spi.SuccessfulLogins() == 1; }));
    other->Release();
}

// A login with another address while the link is up moves the link: the old
// one is closed (the application hears OnDisconnect), the new server is
// logged in to, and operations work over it.
TEST(TraderApiLink, LoginWithAnotherAddressMovesAnOpenLink) {
    OrderDeskProcess first, second;
    ASSERT_GT(first.port(), 0);
    ASSERT_GT(second.port(), 0);
    ASSERT_TRUE(AnswerLogins(first));
    ASSERT_TRUE(AnswerLogins(second));
    ZOR::AccountInfo account = SampleAccount();
    ZOR::OrderReq order = SampleOrder();

    TraderApi* api = TraderApi::CreateTraderApi();
    LinkSpi spi;
    api->RegisterSpi(&spi);
    ASSERT_EQ(api->Login("127.0.0.1", first.port(), &account, "terminal"), 0);
    ASSERT_TRUE(WaitUntil([&] { return spi.SuccessfulLogins() == 1; }));
    ASSERT_EQ(api->Order(&order, 1), 0) << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(WaitUntil([&] { return spi.Orders() == 1; }));

    ASSERT_EQ(api->Login("127.0.0.1", second.port(), &account, "terminal"), 0)
        << api->GetLastErrorInfo()->errmsg;
    EXPECT_TRUE(WaitUntil([&] { return spi.SuccessfulLogins() == 2; }));
    EXPECT_EQ(spi.disconnects.load(), 1);
    EXPECT_TRUE(WaitUntil([&] { return first.CountEvents("\"ev\": \"closed\"") == 1; }));
    ASSERT_EQ(api->Order(&order, 2), 0) << api->GetLastErrorInfo()->errmsg;
    EXPECT_TRUE(WaitUntil([&] { return spi.Orders() == 2; }));
    EXPECT_EQ(second.CountEvents("\"msgtype\": 900004"), 1u);
    EXPECT_EQ(first.CountEvents("\"msgtype\": 900004"), 1u);
    {
        std::lock_guard<std::mutex> l(spi.mu);
        EXPECT_EQ(spi.order_codes, (std::vector<int>{0, 0}));
    }
    api->Release();
}

// The host's own protobuf work: invalid UTF-8 in a proto3 string field of a
// message of the runtime's own, which makes the runtime complain.
void HostSerializesInvalidUtf8() {
    google::protobuf::StringValue value;
    value.set_value("\xC4\xE3\xBA\xC3");  // CP936 text, not UTF-8
    std::string out;
    value.SerializeToString(&out);
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

size_t Count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// The scenario of the test below, in a child process of its own (the log
// is set up once per process): "" when it holds, else what failed.
std::string HostMessagesScenario(const std::string& dir) {
    const std::string err_path = dir + "/stderr.txt";
    TraderApi::SetLogConfig(dir.c_str(), ZOR::LogLevel_Info);
    OrderDeskProcess desk;
    if (desk.port() <= 0 || !AnswerLogins(desk)) return "no stand-in";
    // The order's answer carries invalid UTF-8: the library's parse on its
    // network thread makes the runtime complain.
    if (!desk.Command("{\"cmd\":\"corrupt\",\"msgtype\":900005,\"how\":\"utf8\"}")) return "no corrupt";
    ZOR::AccountInfo account = SampleAccount();
    ZOR::OrderReq order = SampleOrder();
    LinkSpi spi;
    {
        ZOR::test_support::StderrToFile to_file(err_path);
        HostSerializesInvalidUtf8();  // before Login
        TraderApi* api = TraderApi::CreateTraderApi();
        api->RegisterSpi(&spi);
        if (api->Login("127.0.0.1", desk.port(), &account, "terminal") != 0 ||
            !WaitUntil([&] { return spi.SuccessfulLogins() == 1; }))
            return "no login";
        HostSerializesInvalidUtf8();  // while logged in
        if (api->Order(&order, 1) != 0 || !WaitUntil([&] { return spi.Orders() == 1; }))
            return "no order answer";
        api->Release();
        HostSerializesInvalidUtf8();  // after Release
    }
    const std::string err = ReadAll(err_path);
    if (Count(err, "String field 'google.protobuf.StringValue.value' contains invalid UTF-8") != 3)
        return "the host's messages are not on stderr:\n" + err;
    if (err.find("when parsing") != std::string::npos) return "the library's message is on stderr:\n" + err;
    {
        std::lock_guard<std::mutex> l(spi.mu);
        if (spi.order_codes != std::vector<int>{14006}) return "the order answer parsed";
    }
    time_t now = time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    char day[32];
    strftime(day, sizeof day, "_%Y-%m-%d.log", &t);
    const std::string log = ReadAll(dir + "/zor_trader.log" + day);
    if (log.find("contains invalid UTF-8 data when parsing") == std::string::npos)
        return "the library's message is not in its log";
    if (log.find("StringValue") != std::string::npos) return "a host message is in the library's log";
    return "";
}

// A host that uses protobuf itself: its own runtime messages keep going where
// they went without the library (the runtime's default handler writes them
// to stderr) before Login, while logged in and after Release; the library's
// own messages go to its log and nothing of them to stderr.
TEST(TraderApiLink, TheHostsProtobufMessagesStayOnStderr) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            char dir[] = "/tmp/zor_host_protobuf_XXXXXX";
            if (mkdtemp(dir) == nullptr) _exit(2);
            const std::string failure = HostMessagesScenario(dir);
            nftw(dir, [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
                 FTW_DEPTH | FTW_PHYS);
            fputs(failure.c_str(), stderr);
            _exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

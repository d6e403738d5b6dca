// The pinned gateway certificate "vur_gw.cer" beside the executable, as an
// application meets it through the public header, against the stand-in
// gateway with its order desk on 127.0.0.1. This program is built into a
// folder of its own, so the pin file it writes concerns no other test.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "3rd_tdapi/session/order_desk_process.h"  // test tool: runs the stand-in
#include "TraderApi.h"
#include "sample_account.h"

namespace {

using ZOR::ErrorInfo;
using ZOR::TraderApi;
using ZOR::testing_support::OrderDeskProcess;

const std::string kData = std::string(ZOR_SOURCE_DIR) + "/tests/ec/tls/data/";

bool WaitUntil(const std::function<bool()>& pred, int timeout_ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

std::string PinPath() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/') + 1) + "vur_gw.cer";
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void WritePin(const std::string& bytes) {
    std::ofstream(PinPath(), std::ios::binary | std::ios::trunc) << bytes;
}

std::string PemOf(const std::string& der_path) {
    std::string out = std::string("/tmp/zor_pin_pem_") + std::to_string(getpid()) + ".cer";
    std::string cmd = "openssl x509 -inform der -in " + der_path + " -outform pem -out " + out;
    if (std::system(cmd.c_str()) != 0) return "";
    std::string pem = ReadFile(out);
    std::remove(out.c_str());
    return pem;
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

class PinSpi : public ZOR::TraderSpi {
public:
    std::mutex mu;
    std::vector<std::pair<int, std::string>> logins;
    std::atomic<int> disconnects{0};

    void OnDisconnect() override { ++disconnects; }
    void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override {
        std::lock_guard<std::mutex> l(mu);
        logins.emplace_back(e->errcode, e->errmsg);
    }
    size_t Count() {
        std::lock_guard<std::mutex> l(mu);
        return logins.size();
    }
    std::pair<int, std::string> Last() {
        std::lock_guard<std::mutex> l(mu);
        return logins.empty() ? std::pair<int, std::string>{-1, ""} : logins.back();
    }
};

// Releases the object when the scope ends, also when an assertion returns
// early: a live object must never outlive its callback object.
struct Released {
    TraderApi* api;
    ~Released() { api->Release(); }
};

// One test: the pin file beside the executable is shared by everything this
// program runs, so its cases must not run as parallel processes.
class PinFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::remove(PinPath().c_str());
        ASSERT_GT(desk_.port(), 0);
        ASSERT_TRUE(AnswerLogins(desk_));
    }
    void TearDown() override { std::remove(PinPath().c_str()); }
    size_t Established() { return desk_.CountEvents("\"ev\": \"established\""); }
    void ConnectsWithTheRightPinOrNoneAndTakesAPinThatAppears();

    // The stand-in presents the certificate of rsa2048.der.
    OrderDeskProcess desk_{"order_desk.py",
                           {"--cert", kData + "rsa2048.der", "--key", kData + "rsa2048.key.pem"}};
    ZOR::AccountInfo account_ = SampleAccount();
};

// A pin file that is there but cannot be used must not turn into no pin at
// all: the connection attempt fails, the application hears why, and the
// gateway never sees the client.
TEST_F(PinFile, UnusablePinFailsTheConnectionUsableOrNoPinConnects) {
    const std::string der = ReadFile(kData + "rsa2048.der");
    ASSERT_GT(der.size(), 100u);
    const std::string pem = PemOf(kData + "rsa2048.der");
    ASSERT_EQ(pem.rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
    struct Row {
        const char* name;
        std::string bytes;
    } const rows[] = {
        {"PEM instead of DER", pem},
        {"damaged", der.substr(0, der.size() / 2)},
        {"too large", der + std::string(9000, '\0')},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WritePin(r.bytes);
        PinSpi spi;
        {
            Released api{TraderApi::CreateTraderApi()};
            api.api->RegisterSpi(&spi);
            ASSERT_EQ(api.api->Login("127.0.0.1", desk_.port(), &account_, "terminal"), 0)
                << api.api->GetLastErrorInfo()->errmsg;
            ASSERT_TRUE(WaitUntil([&] { return spi.Count() >= 1 && spi.disconnects >= 1; }));
            EXPECT_EQ(spi.Last().first, 14021);
            EXPECT_EQ(spi.Last().second,
                      "Pinned certificate could not be read, cert_file:" + PinPath());
        }
        EXPECT_EQ(Established(), 0u);
    }
    std::remove(PinPath().c_str());
    ConnectsWithTheRightPinOrNoneAndTakesAPinThatAppears();
}

// The right pin connects; without a pin file the link connects as well; a
// pin file that appears between two logins moves the link onto a pinned
// connection (the open one is closed first).
void PinFile::ConnectsWithTheRightPinOrNoneAndTakesAPinThatAppears() {
    PinSpi spi;
    Released guard{TraderApi::CreateTraderApi()};
    TraderApi* api = guard.api;
    api->RegisterSpi(&spi);
    ASSERT_EQ(api->Login("127.0.0.1", desk_.port(), &account_, "terminal"), 0);
    ASSERT_TRUE(WaitUntil([&] { return spi.Count() == 1; }));
    EXPECT_EQ(spi.Last().first, 0) << spi.Last().second;

    WritePin(ReadFile(kData + "rsa2048.der"));
    ASSERT_EQ(api->Login("127.0.0.1", desk_.port(), &account_, "terminal"), 0);
    ASSERT_TRUE(WaitUntil([&] { return spi.Count() == 2; }));
    EXPECT_EQ(spi.Last().first, 0) << spi.Last().second;
    EXPECT_EQ(spi.disconnects.load(), 1);
    EXPECT_EQ(Established(), 2u);

    // A pin of another key: the handshake refuses the stand-in.
    WritePin(ReadFile(kData + "rsa2048_otherkey.der"));
    PinSpi other_spi;
    Released other{TraderApi::CreateTraderApi()};
    other.api->RegisterSpi(&other_spi);
    ASSERT_EQ(other.api->Login("127.0.0.1", desk_.port(), &account_, "terminal"), 0);
    EXPECT_TRUE(WaitUntil([&] { return other_spi.disconnects >= 1; }));
    EXPECT_EQ(other_spi.Count(), 0u);
    EXPECT_EQ(Established(), 2u);
}

}  // namespace

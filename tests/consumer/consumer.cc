// A small application of the SDK, compiled against the installed headers and linked
// against the installed shared libraries only:
//  - logs in through TraderApi to a gateway;
//  - creates an ExtTraderApi and an OptionTraderApi: the extended object is reached
//    from its TraderApi base with dynamic_cast, and a callback object of the wrong kind
//    is refused with std::invalid_argument, so type information and exceptions cross
//    the library boundary; the option object refuses an operation before its login
//    with an error text;
//  - logs in to a market-data server through CIxoMdApi and waits for a record.
//
//   consumer --gateway-port P --md-port Q --log-dir DIR
//
// Exit code 0 when every step passed; each failed step prints a line "FAIL ...".
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "ExtTraderApi.h"
#include "IxoMdApi.h"
#include "OptionTraderApi.h"
#include "TraderApi.h"

namespace {

template <size_t N>
void Put(char (&dst)[N], const char* s) {
    std::snprintf(dst, N, "%s", s);
}

// A flag that a callback sets and the main thread waits for.
class Event {
public:
    void Set(bool ok) {
        std::lock_guard<std::mutex> g(mu_);
        done_ = true;
        ok_ = ok;
        cv_.notify_all();
    }
    bool Wait(int seconds) {
        std::unique_lock<std::mutex> lock(mu_);
        return cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; }) && ok_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool done_ = false;
    bool ok_ = false;
};

class LoginSpi : public ZOR::TraderSpi {
public:
    Event login;
    void OnLogin(ZOR::LoginRsp* rsp, ZOR::ErrorInfo* e) override {
        if (e != nullptr && e->errcode != 0) {
            std::printf("login refused: %d %s\n", e->errcode, e->errmsg);
            login.Set(false);
            return;
        }
        std::printf("logged in: account %s\n", rsp->account_id);
        login.Set(true);
    }
};

class ExtSpi : public ZOR::ExtTraderSpi {};
class OptionSpi : public ZOR::OptionTraderSpi {};

class MdSpi : public api::CIxoMdSpi {
public:
    std::atomic<int> records{0};
    void OnL2Snapshot(int market, const char* code, const char*) override {
        std::printf("record: L2 snapshot of %d.%s\n", market, code);
        ++records;
    }
};

int failures = 0;

void Check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

void TraderLogin(int port) {
    ZOR::TraderApi* api = ZOR::TraderApi::CreateTraderApi();
    Check(api != nullptr, "TraderApi::CreateTraderApi");
    if (api == nullptr) return;
    LoginSpi spi;
    api->RegisterSpi(&spi);
    ZOR::AccountInfo account;
    std::memset(&account, 0, sizeof account);
    Put(account.account_id, "10000001");
    account.account_type = 1;
    Put(account.account_pwd, "123456");
    Put(account.cust_orgid, "0001");
    Put(account.cust_branchid, "0101");
    Put(account.cl_system_id, "consumer");
    const bool queued = api->Login("127.0.0.1", port, &account, "consumer") == 0;
    Check(queued, "TraderApi::Login queued");
    if (queued) Check(spi.login.Wait(30), "TraderApi login answered");
    api->Release();
}

void ExtAcrossTheBoundary() {
    ZOR::TraderApi* base = ZOR::ExtTraderApi::CreateExtTraderApi();
    Check(base != nullptr, "ExtTraderApi::CreateExtTraderApi");
    if (base == nullptr) return;
    ZOR::ExtTraderApi* ext = dynamic_cast<ZOR::ExtTraderApi*>(base);
    Check(ext != nullptr, "dynamic_cast from TraderApi to ExtTraderApi");
    if (ext == nullptr) return;
    LoginSpi plain;
    bool refused = false;
    try {
        ext->RegisterSpi(&plain);
    } catch (const std::invalid_argument& e) {
        refused = std::strstr(e.what(), "ExtTraderSpi") != nullptr;
    }
    Check(refused, "ExtTraderApi::RegisterSpi refuses a TraderSpi with std::invalid_argument");
    ExtSpi spi;
    bool accepted = true;
    try {
        ext->RegisterSpi(&spi);
    } catch (const std::exception&) {
        accepted = false;
    }
    Check(accepted, "ExtTraderApi::RegisterSpi takes an ExtTraderSpi");
    ext->Release();
}

void OptionBeforeLogin() {
    ZOR::OptionTraderApi* api = ZOR::OptionTraderApi::CreateOptionTraderApi();
    Check(api != nullptr, "OptionTraderApi::CreateOptionTraderApi");
    if (api == nullptr) return;
    OptionSpi spi;
    api->RegisterSpi(&spi);
    ZOR::ExerciseReq req;
    std::memset(&req, 0, sizeof req);
    Put(req.symbol, "SHOP.10004321");
    const int rc = api->Exercise(&req, 1);
    ZOR::ErrorInfo* e = api->GetLastErrorInfo();
    std::printf("Exercise before login: %d %s\n", rc, e != nullptr ? e->errmsg : "(none)");
    Check(rc != 0 && e != nullptr && e->errcode == rc && e->errmsg[0] != '\0',
          "OptionTraderApi refuses an operation before its login, with its text");
    api->Release();
}

void MarketData(int port) {
    MdSpi spi;
    api::CIxoMdApi* md = api::CIxoMdApi::Register(&spi);
    Check(md != nullptr, "CIxoMdApi::Register");
    if (md == nullptr) return;
    const std::string init = "{ip0:127.0.0.1|port0:" + std::to_string(port) +
                             "|connect_mode:NR|username:demo|password:demo}";
    Check(md->Init(init.c_str()) == api::IXO_OK, "CIxoMdApi::Init");
    const bool started = md->Start() == api::IXO_OK;
    Check(started, "CIxoMdApi::Start logged in");
    if (started) {
        const char* codes[] = {"600000"};
        Check(md->SubscribeL2(api::IXO_MKT_SH, codes, 1) == api::IXO_OK, "CIxoMdApi::SubscribeL2");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (spi.records.load() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Check(spi.records.load() > 0, "a market-data record arrived");
    }
    md->Stop();
    md->Release();
}

}  // namespace

int main(int argc, char** argv) {
    int gateway_port = 0;
    int md_port = 0;
    const char* log_dir = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--gateway-port") == 0) gateway_port = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--md-port") == 0) md_port = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--log-dir") == 0) log_dir = argv[i + 1];
    }
    if (gateway_port <= 0 || md_port <= 0 || log_dir == nullptr) {
        std::fprintf(stderr, "usage: consumer --gateway-port P --md-port Q --log-dir DIR\n");
        return 2;
    }
    std::printf("trading library %s\n", ZOR::TraderApi::GetApiVersion());
    ZOR::TraderApi::SetLogConfig(log_dir, ZOR::LogLevel_Info);
    TraderLogin(gateway_port);
    ExtAcrossTheBoundary();
    OptionBeforeLogin();
    MarketData(md_port);
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}

// Cost of the session's order path before the transport: SendReq building
// and serializing an order with its full header, and ParseRsp of an answer.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/session_templates.h"

namespace {

using namespace ZOR;

// A link that only takes the envelope (the transport's own cost is measured
// by its benchmarks).
class NullLink : public SessionLink {
public:
    // Start returns success without connecting, and SendMsg only reads the envelope's data size,
    // so the timed path stops at the envelope handed to the link.
    int Start(const char*, int, const GatewayLoginInfo*, bool) override { return 0; }
    int SendMsg(zor::Htpp& envelope) override {
        benchmark::DoNotOptimize(envelope.data().size());
        return 0;
    }
    const char* LastErrorMsg() override { return ""; }
    int InitLogger(const char*, const char*, const char*) override { return 0; }
    // Both state checks report true and the getters return fixed values, so every run reads
    // identical link data.
    bool IsConnected() override { return true; }
    bool IsLoginGW() override { return true; }
    int GetLoginGWError() override { return 0; }
    std::string GetServerAddr() override { return "127.0.0.1:9000"; }
    std::string GetCounterId() override { return ""; }
    std::string GetOperway() override { return "e"; }
    std::string GetTerminalSource() override { return "TS1"; }
    std::string GetPeerIp() override { return "10.1.2.3"; }
    int GetPeerPort() override { return 40001; }
    std::string GetRole() override { return "0"; }
    int GetSysShbondType() override { return 3; }
    std::string GetClSystemId() override { return "SYS1"; }
    std::string GetLocalIp() override { return "192.168.1.10"; }
    std::string GetLocalMac() override { return "00:11:22:33:44:55"; }
};

// Builds one session on the first call and hands the same one to every benchmark; the static's
// initializer runs only once, and the session is never deleted.
TraderCommonImpl& LoggedInSession() {
    static TraderCommonImpl* session = [] {
        {
            // The market_codes check and the MarketCodeTable call happen under the process's
            // login_mutex, and that lock is released before the session is constructed.
            std::lock_guard<std::mutex> lock(SessionProcess().login_mutex);
            if (SessionProcess().market_codes.empty()) MarketCodeTable();
        }
        auto* s = new TraderCommonImpl(std::make_unique<NullLink>());
        // The login fields are written through UpdateLoginState's callback; each snprintf with
        // sizeof truncates its value to the field and NUL-terminates it.
        s->UpdateLoginState([](LoginState& st) {
            LoginRsp& b = st.login_rsp;
            snprintf(b.account_id, sizeof(b.account_id), "%s", "1234567890");
            snprintf(b.cust_orgid, sizeof(b.cust_orgid), "%s", "1234");
            snprintf(b.cust_branchid, sizeof(b.cust_branchid), "%s", "0101");
            snprintf(b.cust_id, sizeof(b.cust_id), "%s", "CUST1");
            snprintf(b.user_code, sizeof(b.user_code), "%s", "UC1");
            snprintf(b.gt_serverid, sizeof(b.gt_serverid), "%s", "04002001");
            // Four accounts alternate markets by index parity: 0 and 2 get SH, 1 and 3 get SZ;
            // "A%09d" yields A000000000 through A000000003.
            for (int i = 0; i < 4; ++i) {
                snprintf(b.accounts[i].market, sizeof(b.accounts[i].market), "%s",
                         i % 2 ? "SZ" : "SH");
                snprintf(b.accounts[i].secuid, sizeof(b.accounts[i].secuid), "A%09d", i);
                b.accounts[i].stkholder_status = '0';
                b.accounts[i].gt_secucls = 'b';
            }
            st.account_pwd = "pw123456";
            st.terminal_info = "PC;IIP=10.1.2.3;MAC=001122334455";
        });
        return s;
    }();
    return *session;
}

// The request is rebuilt each iteration, so the timed cost covers filling the protobuf as well as
// SendReq; DoNotOptimize keeps the return value alive.
void BM_SendOrder(benchmark::State& state) {
    TraderCommonImpl& s = LoggedInSession();
    for (auto _ : state) {
        biz_adapter::OrderRequest req;
        biz_adapter::OrderDetailReq* d = req.mutable_detail();
        d->set_market(1);
        d->set_code("600000");
        d->set_side(1);
        d->set_order_type(1);
        d->set_price(105000);
        d->set_qty(100);
        d->set_cl_order_id("cl-1");
        benchmark::DoNotOptimize(SendReq(&s, req, 900004, 1));
    }
}
BENCHMARK(BM_SendOrder);

// The answer envelope is serialized once before the loop, so each iteration times ParseRsp plus
// constructing a fresh out and zeroed err.
void BM_ParseOrderAnswer(benchmark::State& state) {
    biz_adapter::OrderResponse rsp;
    rsp.mutable_fix_param()->set_account_id("1234567890");
    rsp.mutable_detail()->set_counter_order_id("ORDER-123456");
    rsp.mutable_detail()->set_cl_order_id("cl-1");
    zor::Htpp htpp;
    htpp.set_msgtype(900005);
    htpp.set_data(rsp.SerializeAsString());
    for (auto _ : state) {
        biz_adapter::OrderResponse out;
        ErrorInfo err{};
        benchmark::DoNotOptimize(ParseRsp(htpp, &out, &err));
    }
}
BENCHMARK(BM_ParseOrderAnswer);

// Shares the logged-in session; passing out.account_type to DoNotOptimize keeps FillAccount's
// result from being discarded.
void BM_FillAccount(benchmark::State& state) {
    TraderCommonImpl& s = LoggedInSession();
    for (auto _ : state) {
        OrderRsp out;
        FillAccount(&s, &out);
        benchmark::DoNotOptimize(out.account_type);
    }
}
BENCHMARK(BM_FillAccount);

}  // namespace

// Supplies main, which runs the three registered benchmarks.
BENCHMARK_MAIN();

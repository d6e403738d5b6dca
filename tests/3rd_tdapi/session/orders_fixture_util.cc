/*
 * Records each order-related callback as an OrderCall copy under one mutex, so a test can read
 * them back with Calls after the session has called in. OrderSession builds a session around a
 * FakeLink and keeps a raw pointer to that link while the session owns it. It fills the
 * process-wide market table if it is still empty, then writes a logged-in state straight into the
 * session without running a login. SetTradeSystemType runs the gateway-login handler and then
 * discards what that login sent and recorded, so each test starts from empty records.
 */
#include <cstdio>

#include "3rd_tdapi/session/process_settings.h"
#include "orders_fixture.h"

namespace ZOR {
namespace testing_support {

// Returns a copy taken under the lock, so a test can walk it while the session may still be adding
// calls.
std::vector<OrderCall> OrderSpi::Calls() {
    std::lock_guard<std::mutex> lock(mu_);
    return calls_;
}

size_t OrderSpi::Count() {
    std::lock_guard<std::mutex> lock(mu_);
    return calls_.size();
}

void OrderSpi::Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    calls_.clear();
}

// Every handler builds its OrderCall and hands it here, which is the only place calls_ grows.
void OrderSpi::Add(OrderCall c) {
    std::lock_guard<std::mutex> lock(mu_);
    calls_.push_back(std::move(c));
}

// Handlers dereference every record and ErrorInfo pointer they get, so the session must pass
// non-null ones; only the position string is checked for null.
void OrderSpi::OnError(ErrorInfo* e, int id) {
    OrderCall c;
    c.kind = "error";
    c.err = *e;
    c.request_id = id;
    Add(c);
}

void OrderSpi::OnLogin(LoginRsp* r, ErrorInfo* e) {
    OrderCall c;
    c.kind = "login";
    c.login = *r;
    c.err = *e;
    Add(c);
}

void OrderSpi::OnRiskNotify(RiskNotify* n) {
    OrderCall c;
    c.kind = "risk";
    c.risk = *n;
    Add(c);
}

void OrderSpi::OnFailBackNotify(FailBackNotify* n) {
    OrderCall c;
    c.kind = "failback";
    c.failback = *n;
    Add(c);
}

void OrderSpi::OnTradeReport(TradeDetail* d) {
    OrderCall c;
    c.kind = "trade_report";
    c.trade = *d;
    Add(c);
}

void OrderSpi::OnOrderStatus(OrderDetail* d) {
    OrderCall c;
    c.kind = "order_status";
    c.order = *d;
    Add(c);
}

void OrderSpi::OnOrderRsp(OrderRsp* r, ErrorInfo* e, int id, bool last) {
    OrderCall c;
    c.kind = "order_rsp";
    c.order_rsp = *r;
    c.err = *e;
    c.request_id = id;
    c.is_last = last;
    Add(c);
}

void OrderSpi::OnCancelRsp(CancelRsp* r, ErrorInfo* e, int id, bool last) {
    OrderCall c;
    c.kind = "cancel_rsp";
    c.cancel_rsp = *r;
    c.err = *e;
    c.request_id = id;
    c.is_last = last;
    Add(c);
}

void OrderSpi::OnQueryOrderRsp(OrderDetail* d, ErrorInfo* e, int id, bool last, const char* pos) {
    OrderCall c;
    c.kind = "query_order";
    c.order = *d;
    c.err = *e;
    c.request_id = id;
    c.is_last = last;
    // A null position is stored as "(null)" so a test can tell it apart from the empty position
    // that no-data and single-record answers report.
    c.pos_str = pos != nullptr ? pos : "(null)";
    Add(c);
}

void OrderSpi::OnQueryTradeRsp(TradeDetail* d, ErrorInfo* e, int id, bool last, const char* pos) {
    OrderCall c;
    c.kind = "query_trade";
    c.trade = *d;
    c.err = *e;
    c.request_id = id;
    c.is_last = last;
    c.pos_str = pos != nullptr ? pos : "(null)";
    Add(c);
}

void OrderSpi::OnQueryJZJYFundRsp(int64_t v, ErrorInfo* e, int id) {
    OrderCall c;
    c.kind = "jzjy_fund";
    c.value = v;
    c.err = *e;
    c.request_id = id;
    Add(c);
}

void OrderSpi::OnTransferFundRsp(int64_t v, ErrorInfo* e, int id) {
    OrderCall c;
    c.kind = "transfer_fund";
    c.value = v;
    c.err = *e;
    c.request_id = id;
    Add(c);
}

void OrderSpi::OnQueryTransferFundHistoryRsp(TransferFundDetail* d, ErrorInfo* e, int id,
                                             bool last) {
    OrderCall c;
    c.kind = "transfer_history";
    c.transfer = *d;
    c.err = *e;
    c.request_id = id;
    c.is_last = last;
    Add(c);
}

OrderSession::OrderSession() {
    auto fake = std::make_unique<FakeLink>();
    // The raw pointer stays valid only while session, which owns the link, is alive.
    link = fake.get();
    session = std::make_unique<TraderCommonImpl>(std::move(fake));
    // session is declared after spi, so it is destroyed first and cannot call into a destroyed
    // spi.
    session->SetCommonCallback(&spi);
    {
        // Emptiness is checked under the login mutex, and the table is filled only when empty, so
        // a table filled earlier in the process is reused; symbols such as "SH.600000" need it.
        std::lock_guard<std::mutex> lock(SessionProcess().login_mutex);
        if (SessionProcess().market_codes.empty()) MarketCodeTable();
    }
    // These head fields are what the query answers copy into every record, whatever account the
    // answer itself names.
    session->UpdateLoginState([](LoginState& s) {
        LoginRsp& b = s.login_rsp;
        snprintf(b.account_id, sizeof(b.account_id), "8001");
        b.account_type = 1;
        snprintf(b.cust_orgid, sizeof(b.cust_orgid), "12");
        snprintf(b.cust_branchid, sizeof(b.cust_branchid), "0101");
        snprintf(b.accounts[0].market, sizeof(b.accounts[0].market), "SH");
        snprintf(b.accounts[0].secuid, sizeof(b.accounts[0].secuid), "A001");
        snprintf(b.accounts[1].market, sizeof(b.accounts[1].market), "SZ");
        snprintf(b.accounts[1].secuid, sizeof(b.accounts[1].secuid), "0002");
        s.account_pwd = "pw";
    });
}

void OrderSession::SetTradeSystemType(int type) {
    // A gateway login reports the back end's system type as its counter id.
    link->counter_id = std::to_string(type);
    // OnLoginGW reads counter_id from the link; clearing the sent envelopes and calls afterwards
    // keeps that login out of the test's expectations.
    session->OnLoginGW(0, "");
    link->ClearSent();
    spi.Clear();
}

std::string IconvToCp936(const std::string& utf8) {
    // Converts by piping the text through iconv; the output is compared byte for byte with the
    // session's own conversion.
    return RunCommand("iconv -f UTF-8 -t CP936", utf8);
}

}  // namespace testing_support
}  // namespace ZOR

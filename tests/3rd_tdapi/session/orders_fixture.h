// Fixtures of the order-entry, answer, query and dispatch tests: a session
// over the in-process fake link with a logged-in account, and a callback
// object that records every order-related callback it receives.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "3rd_tdapi/session/trader_common_impl.h"
#include "ZorTraderCommon.h"
#include "biz_adapter.pb.h"
#include "htpp.pb.h"
#include "session_fixture.h"

namespace ZOR {
namespace testing_support {

// One callback as the application saw it (copies of everything passed).
struct OrderCall {
    std::string kind;  // "order_rsp", "cancel_rsp", "query_order", "query_trade", "error", ...
    ErrorInfo err{};
    int request_id = 0;
    bool is_last = false;
    std::string pos_str;
    OrderRsp order_rsp{};
    CancelRsp cancel_rsp{};
    OrderDetail order{};
    TradeDetail trade{};
    TransferFundDetail transfer{};
    RiskNotify risk{};
    FailBackNotify failback{};
    LoginRsp login{};
    int64_t value = 0;
};

class OrderSpi {
public:
    std::vector<OrderCall> Calls();
    size_t Count();
    void Clear();

    void OnDisconnect() {}
    void OnError(ErrorInfo* e, int id);
    void OnLogin(LoginRsp* r, ErrorInfo* e);
    void OnRiskNotify(RiskNotify* n);
    void OnFailBackNotify(FailBackNotify* n);
    void OnTradeReport(TradeDetail* d);
    void OnOrderStatus(OrderDetail* d);
    void OnOrderRsp(OrderRsp* r, ErrorInfo* e, int id, bool last);
    void OnCancelRsp(CancelRsp* r, ErrorInfo* e, int id, bool last);
    void OnQueryOrderRsp(OrderDetail* d, ErrorInfo* e, int id, bool last, const char* pos);
    void OnQueryTradeRsp(TradeDetail* d, ErrorInfo* e, int id, bool last, const char* pos);
    void OnQueryJZJYFundRsp(int64_t v, ErrorInfo* e, int id);
    void OnTransferFundRsp(int64_t v, ErrorInfo* e, int id);
    void OnQueryTransferFundHistoryRsp(TransferFundDetail* d, ErrorInfo* e, int id, bool last);
    void OnMicroServiceRsp(MicroServiceRsp*, int) {}

private:
    void Add(OrderCall c);
    std::mutex mu_;
    std::vector<OrderCall> calls_;
};

// Receives the message types the session hands on.
struct RecordingDispatcher {
    std::vector<int> msgtypes;
    void OnMsg(const zor::Htpp& h) { msgtypes.push_back(h.msgtype()); }
};

// A session over a fake link, logged in to account 8001 of org 12 branch
// 0101 with shareholder accounts SH A001 and SZ 0002.
struct OrderSession {
    FakeLink* link;
    OrderSpi spi;
    std::unique_ptr<TraderCommonImpl> session;
    OrderSession();
    // Sets the back-end system type the way a gateway login does.
    void SetTradeSystemType(int type);
};

// The request message carried by a sent envelope.
template <typename Msg>
Msg SentMessage(const zor::Htpp& env) {
    Msg m;
    m.ParseFromString(env.data());
    return m;
}

// `utf8` in the ANSI code page, by iconv (the oracle).
std::string IconvToCp936(const std::string& utf8);

}  // namespace testing_support
}  // namespace ZOR

/*
 * Implements TraderApiImpl's operations, most of which pass straight to the owned TraderCommonImpl
 * session with the same arguments. CreditNoTrade and CreditStockBack share one body that checks
 * the input and builds a credit no-trade request. On the stock-back path it also records a fresh
 * GUID with its send time in the pending map, so the network thread can tell that answer apart.
 * AppointContractSellStockRepay builds its own message: it splits the symbol at the first dot and
 * adds the market's shareholder account when the session has one.
 */
#include "3rd_tdapi/trader/trader_api_impl.h"

#include <ctime>
#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/validators.h"
#include "3rd_tdapi/trader/trader_messages.h"
#include "3rd_tdapi/transport/logger.h"

namespace ZOR {

TraderApiImpl::TraderApiImpl() = default;

TraderApiImpl::TraderApiImpl(std::unique_ptr<SessionLink> link) : _session(std::move(link)) {}

TraderApiImpl::~TraderApiImpl() {
    // The network thread dispatches into this object: join it before the
    // pending-GUID map and the session's bindings go.
    _session.Shutdown();
}

// ---------------------------------------------------------------- object

void TraderApiImpl::Release() {
    // delete this ends the object, so no member may be touched after it. When BeginRelease returns
    // false the object stays alive.
    if (_session.BeginRelease("TraderApi")) delete this;
}

ErrorInfo* TraderApiImpl::GetLastErrorInfo() { return ZOR::GetLastErrorInfo(); }

void TraderApiImpl::RegisterSpi(TraderSpi* spi) {
    _session.Register(&_cb_spi, spi, this);
}

int TraderApiImpl::Login(const char* ip, int port, AccountInfo* account_info,
                         const char* terminal_info) {
    const int rc = _session.Login(ip, port, account_info, terminal_info);
    // Also when the link did not start: the session took the new identity
    // all the same (a refused call changed nothing, and nothing goes).
    ForgetEarlierPasswordChanges();
    // The session's return code is passed back unchanged, after the earlier password changes are
    // forgotten.
    return rc;
}

int TraderApiImpl::GetTradeSystemType() {
    int32_t type = _session.trade_system_type();
    // A type of 1000 or more keeps only its thousands, by integer division: 2005 gives 2, while 7
    // stays 7.
    return type >= 1000 ? type / 1000 : type;
}

int TraderApiImpl::GetSecuids(SecurityAccount* secuids, int* count) {
    return _session.GetSecuids(secuids, count, true);
}

int TraderApiImpl::GetAllSecuids(SecurityAccount* secuids, int* count) {
    // This is the same session call as GetSecuids, differing only in its last argument, false
    // here.
    return _session.GetSecuids(secuids, count, false);
}

int TraderApiImpl::GetLocalAddr(LocalAddr* localAddr) { return _session.GetLocalAddr(localAddr); }

// ---------------------------------------------------------------- session operations

int TraderApiImpl::Order(OrderReq* req, int request_id) { return _session.Order(req, request_id); }
int TraderApiImpl::BatchOrder(OrderReq* orders, int count, int request_id) {
    return _session.BatchOrder(orders, count, request_id);
}
int TraderApiImpl::Cancel(CancelReq* req, int request_id) {
    return _session.Cancel(req, request_id);
}
int TraderApiImpl::BatchCancel(CancelReq* cancels, int count, int request_id) {
    return _session.BatchCancel(cancels, count, request_id);
}
int TraderApiImpl::BatchCancelAll(BatchCancelAllReq* req, int request_id) {
    return _session.BatchCancelAll(req, request_id);
}
int TraderApiImpl::QueryOrder(QueryOrderReq* req, int request_id) {
    return _session.QueryOrder(req, request_id);
}
int TraderApiImpl::QueryOrderList(QueryOrderListBySymbolReq* req, int request_id) {
    return _session.QueryOrderList(req, request_id);
}
int TraderApiImpl::QueryOrderList(QueryOrderListReq* req, int request_id) {
    return _session.QueryOrderList(req, request_id);
}
int TraderApiImpl::QueryTradeListByOrder(QueryTradeListByOrderReq* req, int request_id) {
    return _session.QueryTradeListByOrder(req, request_id);
}
int TraderApiImpl::QueryTradeList(QueryTradeListBySymbolReq* req, int request_id) {
    return _session.QueryTradeList(req, request_id);
}
int TraderApiImpl::QueryTradeList(QueryTradeListReq* req, int request_id) {
    return _session.QueryTradeList(req, request_id);
}
int TraderApiImpl::QueryPosition(const char* symbol, int request_id) {
    return _session.QueryPosition(symbol, request_id);
}
int TraderApiImpl::QueryPositionList(QueryPositionListReq* req, int request_id) {
    return _session.QueryPositionList(req, request_id, true);
}
int TraderApiImpl::QueryFund(const char* market, int request_id) {
    return _session.QueryFund(market, request_id);
}
int TraderApiImpl::QueryJZJYFund(int request_id) { return _session.QueryJZJYFund(request_id); }
int TraderApiImpl::TransferFundInAndOut(TransferFundInAndOutReq* req, int request_id) {
    return _session.TransferFundInAndOut(req, request_id);
}
int TraderApiImpl::QueryTransferFundHistory(int request_id) {
    return _session.QueryTransferFundHistory(request_id);
}
int TraderApiImpl::MicroService(MicroServiceReq* req, int request_id) {
    return _session.MicroService(req, request_id);
}

// ---------------------------------------------------------------- credit no-trade and stock-back

int TraderApiImpl::CreditNoTrade(CreditNoTradeReq* req, int request_id) {
    // Sends with stock_back false, so req->side must be 24 or 25 and the counterparty fields are
    // sent.
    return SendCreditNoTrade(req, request_id, false);
}

int TraderApiImpl::CreditStockBack(CreditNoTradeReq* req, int request_id) {
    // Sends with stock_back true: req->side is not checked and is replaced by the stock-back side.
    return SendCreditNoTrade(req, request_id, true);
}

int TraderApiImpl::SendCreditNoTrade(CreditNoTradeReq* req, int request_id, bool stock_back) {
    ClearLastError();
    // A nonzero result from CheckSession stops the call and is returned as is, before req is even
    // looked at.
    if (int rc = CheckSession(&_session, request_id)) return rc;
    if (req == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, req is null");
    // This check applies only to the no-trade path. For example, side 23 is refused, while 24 and
    // 25 pass.
    if (!stock_back && req->side != 24 && req->side != 25)
        return RaiseError(kErrInvalidParam, "Invalid param, req.side:%d is not %d or %d", req->side,
                          24, 25);
    // A volume of 0 or less is refused.
    if (req->volume <= 0)
        return RaiseError(kErrInvalidParam, "Invalid param, req.volume:%d <= 0", req->volume);
    std::vector<std::string> parts;
    // The code below reads parts[0] as the market name and parts[1] as the code. It therefore
    // relies on a zero return leaving at least two parts.
    if (int rc = CheckSymbol(RawField(req->symbol).c_str(), &parts, true)) return rc;

    biz_adapter::CreditNoTradeRequest msg;
    biz_adapter::CreditNoTradeDetailReq* detail = msg.mutable_detail();
    detail->set_market(GetMarketCode(parts[0].c_str()));
    detail->set_code(Utf8Text(parts[1]));
    detail->set_qty(req->volume);
    detail->set_cl_order_id(Utf8Field(req->cl_order_id));
    // The no-trade request carries its side and counterparty accounts and is sent without a GUID.
    // Its answer is therefore the one not found in the pending map.
    if (!stock_back) {
        detail->set_side(req->side);
        detail->set_opp_fundid(Utf8Field(req->opp_fundid));
        detail->set_opp_secuid(Utf8Field(req->opp_secuid));
        return SendReq(&_session, msg, biz_adapter::kCreditNoTradeRequest, request_id);
    }

    // The stock-back answer is told from a no-trade answer by this GUID.
    detail->set_side(biz_common::kOrderSide_Margin_StockBack);
    std::string guid = NewRequestGuid();
    int64_t now = static_cast<int64_t>(time(nullptr));
    // The entry is stored before SendReq, so it already exists if the answer arrives on the
    // network thread before SendReq returns. An entry whose send fails stays until it is pruned.
    _pending_guids.Put(guid, now);
    int rc = SendReq(&_session, msg, biz_adapter::kCreditNoTradeRequest, request_id, guid.c_str());
    // Pruning starts only past 100 entries and compares each entry with this call's time. For
    // example, an entry put at 1000 is removed at now 1011 (11 > 10) but kept at now 1010.
    if (_pending_guids.Size() > kPendingGuidPruneSize) {
        _pending_guids.EraseIf(
            [now](const std::string&, int64_t t) { return now - t > kPendingGuidMaxAgeSec; });
    }
    // The send result is returned whether or not pruning ran.
    return rc;
}

// ---------------------------------------------------------------- sell stock to repay

int TraderApiImpl::AppointContractSellStockRepay(AppointContractSellStockRepayReq* req,
                                                 int request_id) {
    ClearLastError();
    if (int rc = CheckSession(&_session, request_id)) return rc;
    if (req == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, req is null");
    std::string order_id = RawField(req->order_id);
    if (int rc = CheckNotEmpty(order_id.c_str(), "order_id")) return rc;
    if (req->order_date <= 0)
        return RaiseError(kErrInvalidParam, "Invalid param, order_date:%d <= 0", req->order_date);
    // The request is checked as one order item, at index 0.
    if (int rc = CheckOrderItem(req, 0)) return rc;

    std::string symbol = RawField(req->symbol);
    std::string::size_type dot = symbol.find('.');
    std::string market_name = symbol.substr(0, dot);
    // The symbol is split at its first dot: "AB.123" gives market "AB" and code "123". With no
    // dot, the whole text becomes the market name and the code is empty.
    std::string code = dot == std::string::npos ? std::string() : symbol.substr(dot + 1);
    int market = GetMarketCode(market_name.c_str());

    biz_adapter::AppointContractSellStockRepayRequest msg;
    msg.set_order_id(Utf8Text(order_id));
    msg.set_order_date(req->order_date);
    biz_adapter::OrderDetailReq* detail = msg.mutable_detail();
    detail->set_market(market);
    detail->set_code(code);
    detail->set_side(req->side);
    detail->set_order_type(req->order_type);
    detail->set_price(req->price);
    detail->set_qty(req->volume);
    detail->set_cl_order_id(Utf8Field(req->cl_order_id));
    // Each call sends a newly made GUID as the order's uuid.
    detail->set_order_uuid(NewRequestGuid());
    std::string secuid;
    // A nonzero return clears secuid, so the request goes out with an empty shareholder account.
    if (_session.GetSecuid(market, &secuid) != 0) secuid.clear();
    ClearLastError();  // no shareholder account of that market is not a failure here
    detail->set_secuid(secuid);
    return SendReq(&_session, msg, biz_adapter::kAppointContractSellStockRepayRequest, request_id);
}

}  // namespace ZOR

// The option interface object: lifetime, registration, the operations it
// forwards to the session.
#include "3rd_tdapi/option/option_trader_api_impl.h"

#include "3rd_tdapi/session/error_info.h"

namespace ZOR {

// The dispatcher is bound from the start, so that a message arriving before
// any registration is logged rather than dropped without a trace.
OptionTraderApiImpl::OptionTraderApiImpl() { _session.SetMsgCallback(this); }

// Builds the session over the given link and binds the dispatcher the same way as the default
// constructor, so messages from an in-process fake reach OnMsg too.
OptionTraderApiImpl::OptionTraderApiImpl(std::unique_ptr<SessionLink> link)
    : _session(std::move(link)) {
    _session.SetMsgCallback(this);
}

OptionTraderApiImpl::~OptionTraderApiImpl() {
    // The network thread dispatches into this object: join it before the
    // session's bindings go.
    _session.Shutdown();
}

// ---------------------------------------------------------------- object

void OptionTraderApiImpl::Release() {
    // BeginRelease refuses a Release made from a callback of this object, including one that
    // another thread's Release is waiting on; then the object stays alive. Only when it agrees is
    // the object deleted, and the pointer must not be used after that.
    if (_session.BeginRelease("OptionTraderApi")) delete this;
}

// Returns the calling thread's ErrorInfo, which is where the operations below leave their error
// text.
ErrorInfo* OptionTraderApiImpl::GetLastErrorInfo() { return ZOR::GetLastErrorInfo(); }

void OptionTraderApiImpl::RegisterSpi(OptionTraderSpi* spi) {
    // The session stores the new callback object in _spi. Outside a callback, it returns only once
    // the message being delivered has ended, so no older object is called after this returns.
    _session.Register(&_spi, spi, this);
}

int OptionTraderApiImpl::Login(const char* ip, int port, AccountInfo* account_info,
                               const char* terminal_info) {
    // As with every forwarded operation here, the return code is the session's own, and any
    // failure text goes into the calling thread's ErrorInfo.
    return _session.Login(ip, port, account_info, terminal_info);
}

int OptionTraderApiImpl::GetTradeSystemType() {
    int32_t type = _session.trade_system_type();
    // Types of 1000 or more are reduced by integer division to their thousands, for example 2003
    // and 2999 both give 2. Smaller values pass through unchanged, for example 5 gives 5.
    return type >= 1000 ? type / 1000 : type;
}

// ---------------------------------------------------------------- session operations

int OptionTraderApiImpl::GetSecuids(SecurityAccount* secuids, int* count) {
    return _session.GetSecuids(secuids, count, true);
}
int OptionTraderApiImpl::GetLocalAddr(LocalAddr* localAddr) {
    return _session.GetLocalAddr(localAddr);
}
int OptionTraderApiImpl::Order(OrderReq* req, int request_id) {
    return _session.Order(req, request_id);
}
int OptionTraderApiImpl::BatchOrder(OrderReq* orders, int count, int request_id) {
    return _session.BatchOrder(orders, count, request_id);
}
int OptionTraderApiImpl::Cancel(CancelReq* req, int request_id) {
    return _session.Cancel(req, request_id);
}
int OptionTraderApiImpl::BatchCancel(CancelReq* cancels, int count, int request_id) {
    return _session.BatchCancel(cancels, count, request_id);
}
int OptionTraderApiImpl::QueryOrder(QueryOrderReq* req, int request_id) {
    return _session.QueryOrder(req, request_id);
}
int OptionTraderApiImpl::QueryOrderList(QueryOrderListBySymbolReq* req, int request_id) {
    return _session.QueryOrderList(req, request_id);
}
int OptionTraderApiImpl::QueryOrderList(QueryOrderListReq* req, int request_id) {
    return _session.QueryOrderList(req, request_id);
}
int OptionTraderApiImpl::QueryTradeList(QueryTradeListBySymbolReq* req, int request_id) {
    return _session.QueryTradeList(req, request_id);
}
int OptionTraderApiImpl::QueryTradeList(QueryTradeListReq* req, int request_id) {
    return _session.QueryTradeList(req, request_id);
}
int OptionTraderApiImpl::QueryPosition(const char* symbol, int request_id) {
    return _session.QueryPosition(symbol, request_id);
}
int OptionTraderApiImpl::QueryPositionList(QueryPositionListReq* req, int request_id) {
    // The option back end takes any page size.
    return _session.QueryPositionList(req, request_id, false);
}
int OptionTraderApiImpl::QueryFund(const char* market, int request_id) {
    return _session.QueryFund(market, request_id);
}
int OptionTraderApiImpl::QueryJZJYFund(int request_id) {
    return _session.QueryJZJYFund(request_id);
}
int OptionTraderApiImpl::TransferFundInAndOut(TransferFundInAndOutReq* req, int request_id) {
    return _session.TransferFundInAndOut(req, request_id);
}
int OptionTraderApiImpl::QueryTransferFundHistory(int request_id) {
    return _session.QueryTransferFundHistory(request_id);
}
int OptionTraderApiImpl::MicroService(MicroServiceReq* req, int request_id) {
    return _session.MicroService(req, request_id);
}

}  // namespace ZOR

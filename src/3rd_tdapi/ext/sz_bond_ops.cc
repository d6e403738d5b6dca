// Operations of the extended interface: Shenzhen bond trading.
//
// Each one clears the calling thread's error record, runs the session and
// request check, then its own checks and mapping (sz_bond_requests.h), and
// sends the request under its row's type. The six orders also carry the
// login's Shenzhen shareholder account (empty when it has none: the back end
// judges) and a fresh dashed order UUID; the cancel a fresh cancel UUID.
#include <string>

#include "3rd_tdapi/ext/ext_text.h"
#include "3rd_tdapi/ext/ext_trader_api_impl.h"
#include "3rd_tdapi/ext/sz_bond_requests.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/validators.h"

namespace ZOR {
namespace {

namespace bb = biz_adapter_bond;

// Used by the fifteen queries and by the cancel. It returns the first nonzero code from
// CheckRequest or from build. It dereferences req only after CheckRequest returns 0. The message
// is built fresh on each call, so nothing carries over from one request to the next.
template <typename Msg, typename Req, typename Build>
int SendQuery(TraderCommonImpl* session, Req* req, int request_id, int32_t type, Build build) {
    // Clearing comes first, so a later failure leaves only its own code and text in the thread's
    // record, not one left over from an earlier call.
    ClearLastError();
    if (int rc = CheckRequest(session, req, request_id)) return rc;
    Msg msg;
    if (int rc = build(*req, &msg)) return rc;
    return SendReq(session, msg, type, request_id);
}

// Works the same as SendQuery, but stamps the detail only after build returns 0. A request refused
// by its checks never looks up the shareholder account and never draws a UUID.
template <typename Msg, typename Req, typename Build>
int SendOrder(TraderCommonImpl* session, Req* req, int request_id, int32_t type, Build build) {
    ClearLastError();
    if (int rc = CheckRequest(session, req, request_id)) return rc;
    Msg msg;
    if (int rc = build(*req, &msg)) return rc;
    std::string secuid;
    // The return value of GetSecuid is not looked at, so a missing account does not stop the send.
    session->GetSecuid(kSZBondMarket, &secuid);  // none: sent empty all the same
    // NewDashedUuid is called once per call, so sending the same req twice gives two different
    // order UUIDs.
    StampSZBondOrder(msg.mutable_detail(), secuid, NewDashedUuid());
    return SendReq(session, msg, type, request_id);
}

// The build step of an order that takes the caller's terminal information.
template <typename Req, typename Msg>
auto WithTerminal(int (*build)(const Req&, const char*, Msg*), const char* terminal_info) {
    // The lambda keeps the caller's pointer, not a copy of the text. That pointer is only read
    // inside SendOrder, during the same call, and a null pointer is passed on to build unchanged.
    return [build, terminal_info](const Req& req, Msg* msg) { return build(req, terminal_info, msg); };
}

}  // namespace

// ---------------------------------------------------------------- orders

int ExtTraderApiImpl::SZBondQuotationOrder(SZBondQuotationOrderReq* req, int request_id) {
    // Only the message type is written out; Req and Build are deduced from the arguments.
    return SendOrder<bb::SZBondQuotationOrderRequest>(&session(), req, request_id,
                                                      bb::kSZBondQuotationOrderRequest,
                                                      BuildSZBondQuotationOrder);
}

int ExtTraderApiImpl::SZBondQuotationReplyOrder(SZBondQuotationReplyOrderReq* req,
                                                int request_id) {
    return SendOrder<bb::SZBondQuotationReplyOrderRequest>(&session(), req, request_id,
                                                           bb::kSZBondQuotationReplyOrderRequest,
                                                           BuildSZBondQuotationReplyOrder);
}

int ExtTraderApiImpl::SZBondInquiryOrder(SZBondInquiryOrderReq* req, int request_id) {
    return SendOrder<bb::SZBondInquiryOrderRequest>(&session(), req, request_id,
                                                    bb::kSZBondInquiryOrderRequest,
                                                    BuildSZBondInquiryOrder);
}

// The three operations that take terminal_info bind it through WithTerminal, so their builders fit
// the two-argument build step SendOrder expects.
int ExtTraderApiImpl::SZBondNegotiatedTradeOrder(SZBondNegotiatedTradeOrderReq* req,
                                                 int request_id, const char* terminal_info) {
    return SendOrder<bb::SZBondNegotiatedTradeOrderRequest>(
        &session(), req, request_id, bb::kSZBondNegotiatedTradeOrderRequest,
        WithTerminal(BuildSZBondNegotiatedTradeOrder, terminal_info));
}

int ExtTraderApiImpl::SZBondAuctionsTradeSendOrder(SZBondAuctionsTradeSendOrderReq* req,
                                                   int request_id, const char* terminal_info) {
    return SendOrder<bb::SZBondAuctionsTradeSendOrderRequest>(
        &session(), req, request_id, bb::kSZBondAuctionsTradeSendOrderRequest,
        WithTerminal(BuildSZBondAuctionsTradeSendOrder, terminal_info));
}

int ExtTraderApiImpl::SZBondAuctionsTradeReplyOrder(SZBondAuctionsTradeReplyOrderReq* req,
                                                    int request_id, const char* terminal_info) {
    return SendOrder<bb::SZBondAuctionsTradeReplyOrderRequest>(
        &session(), req, request_id, bb::kSZBondAuctionsTradeReplyOrderRequest,
        WithTerminal(BuildSZBondAuctionsTradeReplyOrder, terminal_info));
}

// The cancel goes through SendQuery, so it gets no shareholder account and no order stamp. Its
// builder always returns 0, so a cancel can fail only in CheckRequest or SendReq. The cancel UUID
// is drawn only after CheckRequest passes.
int ExtTraderApiImpl::SZBondOrderCancel(SZBondOrderCancelReq* req, int request_id) {
    return SendQuery<bb::SZBondOrderCancelRequest>(
        &session(), req, request_id, bb::kSZBondOrderCancelRequest,
        [](const SZBondOrderCancelReq& r, bb::SZBondOrderCancelRequest* msg) {
            BuildSZBondOrderCancel(r, NewDashedUuid(), msg);
            return 0;
        });
}

// ---------------------------------------------------------------- queries

#define ZOR_SZ_BOND_QUERY(Op)                                                               \
    int ExtTraderApiImpl::Op(Op##Req* req, int request_id) {                                \
        return SendQuery<bb::Op##Request>(&session(), req, request_id, bb::k##Op##Request, \
                                          Build##Op);                                       \
    }

// Each use needs four names derived from Op to exist: Op##Req, bb::Op##Request, bb::k##Op##Request
// and Build##Op. A new query added here fails to compile if any of the four is missing.
ZOR_SZ_BOND_QUERY(QuerySZBondOrder)
ZOR_SZ_BOND_QUERY(QuerySZBondOrderExtendInfo)
ZOR_SZ_BOND_QUERY(QuerySZBondHisOrder)
ZOR_SZ_BOND_QUERY(QueryBondHistoryTradingDetails)
ZOR_SZ_BOND_QUERY(QueryBondHisOrderExtInfo)
ZOR_SZ_BOND_QUERY(QuerySZBondNegotiatedTradeOrder)
ZOR_SZ_BOND_QUERY(QuerySZBondTradeList)
ZOR_SZ_BOND_QUERY(QuerySZBondMarketBidAppointment)
ZOR_SZ_BOND_QUERY(QuerySZBondCustomerBidAppointment)
ZOR_SZ_BOND_QUERY(QuerySZBondForwardInquiry)
ZOR_SZ_BOND_QUERY(QuerySZBondForwardQuotation)
ZOR_SZ_BOND_QUERY(QuerySZBondPerOrderInfoOfClickDeal)
ZOR_SZ_BOND_QUERY(QuerySZBondTradingBusinessReferenceInfo)
ZOR_SZ_BOND_QUERY(QueryBondAuctionsTradeHisAppointment)
ZOR_SZ_BOND_QUERY(QuerySZBondAuctionsTradeBidMarketOrder)

#undef ZOR_SZ_BOND_QUERY

}  // namespace ZOR

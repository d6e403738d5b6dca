// Operations of the bond family: bond orders, private placement bonds,
// negotiated repurchase, contract buy-back, pledge and bond reverse
// repurchase. Each clears the thread's error record, checks the session
// (and the request), builds its request with its builder (bond_requests.h:
// the checks of the operation and the mapping) and sends it under its row's
// request type (ext_rows_bond.h). The answers come back through
// bond_answers.cc.
#include "3rd_tdapi/ext/bond_requests.h"
#include "3rd_tdapi/ext/ext_trader_api_impl.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/validators.h"

namespace ZOR {
namespace {

// An operation that takes a request struct.
template <typename Row, typename Req, typename Build>
int SendBondRequest(TraderCommonImpl* session, Req* req, int request_id, Build build) {
    // Cleared before any check, so every early return below happens after this call has already
    // reset the record.
    ClearLastError();
    // A non-zero code from the check is returned as is, the builder never runs and nothing is
    // sent; zero lets the call go on.
    if (int rc = CheckRequest(session, req, request_id)) return rc;
    // A fresh message for each call, default-constructed; only the builder writes its fields.
    typename Row::Request msg;
    // The builder holds the operation's own checks: its non-zero code is returned unchanged and
    // the half-built message is discarded unsent.
    if (int rc = build(req, &msg)) return rc;
    // The message type and the request type both come from Row, so a row cannot send one
    // operation's message under another's type; SendReq's code becomes the operation's result.
    return SendReq(session, msg, Row::kRequestType, request_id);
}

// An operation that takes the request id only: the request is its header.
template <typename Row>
int SendBondHeaderOnly(TraderCommonImpl* session, int request_id) {
    // Cleared first here too, ahead of the session check, which is the only step that can return
    // before the send.
    ClearLastError();
    // There is no struct to check, so only the session is checked; a non-zero code returns before
    // any message is built.
    if (int rc = CheckSession(session, request_id)) return rc;
    typename Row::Request msg;
    // No builder runs: the message is handed to SendReq as default construction leaves it, and
    // request_id is the only caller value passed on.
    return SendReq(session, msg, Row::kRequestType, request_id);
}

// A builder that needs the struct only.
template <typename Req, typename Msg>
auto Plain(int (*build)(const Req&, Msg*)) {
    // Adapts a builder that takes const Req& to the (Req*, Msg*) form SendBondRequest calls; it
    // dereferences req, and SendBondRequest reaches it only after CheckRequest has returned zero.
    return [build](Req* req, Msg* msg) { return build(*req, msg); };
}

}  // namespace

// ---- bond order and private placement bonds ----

int ExtTraderApiImpl::BondOrder(BondOrderReq* req, int request_id, const char* terminal_info) {
    // The lambda runs inside SendBondRequest before that returns, so the captured session pointer
    // and terminal_info need to live only for this call.
    TraderCommonImpl* s = &session();
    return SendBondRequest<ext_rows::BondOrder>(
        s, req, request_id, [s, terminal_info](BondOrderReq* r, auto* msg) {
            // This builder also needs the session and terminal_info, which Plain cannot pass, so a
            // capturing lambda is used instead of Plain.
            return BuildBondOrder(s, *r, terminal_info, msg);
        });
}

// Unlike the other builders that take the session, this one receives the request pointer r itself
// rather than *r.
int ExtTraderApiImpl::NewPrivatePlacementBondOrder(NewPrivatePlacementBondOrderReq* req,
                                                   int request_id) {
    TraderCommonImpl* s = &session();
    return SendBondRequest<ext_rows::NewPrivatePlacementBondOrder>(
        s, req, request_id, [s](NewPrivatePlacementBondOrderReq* r, auto* msg) {
            return BuildNewPrivatePlacementBondOrder(s, r, msg);
        });
}

int ExtTraderApiImpl::NewPrivatePlacementBondCancelOrder(NewPrivatePlacementBondCancelOrderReq* req,
                                                         int request_id) {
    // Plain is enough here, because the builder needs only the struct and the message, with no
    // session or extra argument.
    return SendBondRequest<ext_rows::NewPrivatePlacementBondCancelOrder>(
        &session(), req, request_id, Plain(BuildNewPrivatePlacementBondCancelOrder));
}

int ExtTraderApiImpl::QueryNewPrivateBondAviCancelOrder(QueryNewPrivateBondAviCancelOrderReq* req,
                                                        int request_id) {
    return SendBondRequest<ext_rows::QueryNewPrivateBondAviCancelOrder>(
        &session(), req, request_id, Plain(BuildQueryNewPrivateBondAviCancelOrder));
}

int ExtTraderApiImpl::QuerySolidChargeOrder(QuerySolidChargeOrderReq* req, int request_id) {
    return SendBondRequest<ext_rows::QuerySolidChargeOrder>(&session(), req, request_id,
                                                            Plain(BuildQuerySolidChargeOrder));
}

// ---- negotiated repurchase ----

int ExtTraderApiImpl::QueryQuotation(QueryQuotationReq* req, int request_id) {
    // Same shape as every Plain operation: check, build from the struct alone, then send under
    // this row's request type.
    return SendBondRequest<ext_rows::QueryQuotation>(&session(), req, request_id,
                                                     Plain(BuildQueryQuotation));
}

int ExtTraderApiImpl::QueryNegotiatedRepurchaseOrder(QueryNegotiatedRepurchaseOrderReq* req,
                                                     int request_id) {
    return SendBondRequest<ext_rows::QueryNegotiatedRepurchaseOrder>(
        &session(), req, request_id, Plain(BuildQueryNegotiatedRepurchaseOrder));
}

// This operation takes no struct, so it goes through SendBondHeaderOnly: a session check, then the
// default message.
int ExtTraderApiImpl::QueryNegotiatedRepurchaseDealper(int request_id) {
    return SendBondHeaderOnly<ext_rows::QueryNegotiatedRepurchaseDealper>(&session(), request_id);
}

int ExtTraderApiImpl::NegotiatedRepurchaseOrderCancel(NegotiatedRepurchaseOrderCancelReq* req,
                                                      int request_id) {
    return SendBondRequest<ext_rows::NegotiatedRepurchaseOrderCancel>(
        &session(), req, request_id, Plain(BuildNegotiatedRepurchaseOrderCancel));
}

int ExtTraderApiImpl::NegotiatedRepurchaseReject(NegotiatedRepurchaseRejectReq* req,
                                                 int request_id) {
    return SendBondRequest<ext_rows::NegotiatedRepurchaseReject>(
        &session(), req, request_id, Plain(BuildNegotiatedRepurchaseReject));
}

// Header-only, like the dealer query above; a failed session check returns its code and nothing is
// sent.
int ExtTraderApiImpl::QueryRepurchaseIndex(int request_id) {
    return SendBondHeaderOnly<ext_rows::QueryRepurchaseIndex>(&session(), request_id);
}

int ExtTraderApiImpl::QueryUnexpiredRepurchaseContract(QueryUnexpiredRepurchaseContractReq* req,
                                                       int request_id) {
    return SendBondRequest<ext_rows::QueryUnexpiredRepurchaseContract>(
        &session(), req, request_id, Plain(BuildQueryUnexpiredRepurchaseContract));
}

// Captures the session for the builder as BondOrder does, but passes no terminal_info.
int ExtTraderApiImpl::NegotiatedRepurchaseOrder(NegotiatedRepurchaseOrderReq* req, int request_id) {
    TraderCommonImpl* s = &session();
    return SendBondRequest<ext_rows::NegotiatedRepurchaseOrder>(
        s, req, request_id, [s](NegotiatedRepurchaseOrderReq* r, auto* msg) {
            return BuildNegotiatedRepurchaseOrder(s, *r, msg);
        });
}

// The Shenzhen order follows the same pattern as the order above, with its own row and builder.
int ExtTraderApiImpl::SZNegotiatedRepurchaseOrder(SZNegotiatedRepurchaseOrderReq* req,
                                                  int request_id) {
    TraderCommonImpl* s = &session();
    return SendBondRequest<ext_rows::SZNegotiatedRepurchaseOrder>(
        s, req, request_id, [s](SZNegotiatedRepurchaseOrderReq* r, auto* msg) {
            return BuildSZNegotiatedRepurchaseOrder(s, *r, msg);
        });
}

int ExtTraderApiImpl::SZNegotiatedRepurchaseOrderCancel(SZNegotiatedRepurchaseOrderCancelReq* req,
                                                        int request_id) {
    return SendBondRequest<ext_rows::SZNegotiatedRepurchaseOrderCancel>(
        &session(), req, request_id, Plain(BuildSZNegotiatedRepurchaseOrderCancel));
}

// ---- contract buy-back, pledge and bond reverse repurchase ----

int ExtTraderApiImpl::QueryContractBuyBackUnexpiredAmt(int request_id) {
    // Header-only: only the session is checked, and the default message is sent.
    return SendBondHeaderOnly<ext_rows::QueryContractBuyBackUnexpiredAmt>(&session(), request_id);
}

int ExtTraderApiImpl::QueryContractBuyBackUnsettledInfo(QueryContractBuyBackUnsettledInfoReq* req,
                                                        int request_id) {
    return SendBondRequest<ext_rows::QueryContractBuyBackUnsettledInfo>(
        &session(), req, request_id, Plain(BuildQueryContractBuyBackUnsettledInfo));
}

int ExtTraderApiImpl::QuerySZBondContractBuyBackTransmitTrade(
    QuerySZBondContractBuyBackTransmitTradeReq* req, int request_id) {
    return SendBondRequest<ext_rows::QuerySZBondContractBuyBackTransmitTrade>(
        &session(), req, request_id, Plain(BuildQuerySZBondContractBuyBackTransmitTrade));
}

// The pledge queries from here on each pair one row with the builder of the same name, through
// Plain.
int ExtTraderApiImpl::QuerySZBondContractBuyBackPledgeAvailableStk(
    QuerySZBondContractBuyBackPledgeAvailableStkReq* req, int request_id) {
    return SendBondRequest<ext_rows::QuerySZBondContractBuyBackPledgeAvailableStk>(
        &session(), req, request_id, Plain(BuildQuerySZBondContractBuyBackPledgeAvailableStk));
}

int ExtTraderApiImpl::QuerySZBondContractBuyBackPledgeMember(
    QuerySZBondContractBuyBackPledgeMemberReq* req, int request_id) {
    return SendBondRequest<ext_rows::QuerySZBondContractBuyBackPledgeMember>(
        &session(), req, request_id, Plain(BuildQuerySZBondContractBuyBackPledgeMember));
}

int ExtTraderApiImpl::QuerySZBondContractBuyBackPledgeUnexpired(
    QuerySZBondContractBuyBackPledgeUnexpiredReq* req, int request_id) {
    return SendBondRequest<ext_rows::QuerySZBondContractBuyBackPledgeUnexpired>(
        &session(), req, request_id, Plain(BuildQuerySZBondContractBuyBackPledgeUnexpired));
}

int ExtTraderApiImpl::QuerySZBondContractBuyBackPledgeStk(
    QuerySZBondContractBuyBackPledgeStkReq* req, int request_id) {
    return SendBondRequest<ext_rows::QuerySZBondContractBuyBackPledgeStk>(
        &session(), req, request_id, Plain(BuildQuerySZBondContractBuyBackPledgeStk));
}

int ExtTraderApiImpl::QueryBondContractBuyBackPledgeOccupyDays(
    QueryBondContractBuyBackPledgeOccupyDaysReq* req, int request_id) {
    return SendBondRequest<ext_rows::QueryBondContractBuyBackPledgeOccupyDays>(
        &session(), req, request_id, Plain(BuildQueryBondContractBuyBackPledgeOccupyDays));
}

// Another header-only query, sent under its own row's request type.
int ExtTraderApiImpl::QueryCustStandardNewBond(int request_id) {
    return SendBondHeaderOnly<ext_rows::QueryCustStandardNewBond>(&session(), request_id);
}

int ExtTraderApiImpl::QueryBondReverseTradeList(QueryBondReverseTradeListReq* req, int request_id) {
    return SendBondRequest<ext_rows::QueryBondReverseTradeList>(
        &session(), req, request_id, Plain(BuildQueryBondReverseTradeList));
}

int ExtTraderApiImpl::QueryUnexpiredBondReverseInfo(QueryUnexpiredBondReverseInfoReq* req,
                                                    int request_id) {
    return SendBondRequest<ext_rows::QueryUnexpiredBondReverseInfo>(
        &session(), req, request_id, Plain(BuildQueryUnexpiredBondReverseInfo));
}

int ExtTraderApiImpl::QueryBondPledgeAvailableDiscount(QueryBondPledgeAvailableDiscountReq* req,
                                                       int request_id) {
    // Like the other Plain operations, the builder here sees only the struct and the message.
    return SendBondRequest<ext_rows::QueryBondPledgeAvailableDiscount>(
        &session(), req, request_id, Plain(BuildQueryBondPledgeAvailableDiscount));
}

}  // namespace ZOR

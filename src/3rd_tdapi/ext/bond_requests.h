// Request builders of the bond family (internal): for each operation the
// checks that follow the session check, in their order, and the mapping of
// the caller's struct into its biz_adapter_bond request.
//
// Convention (that of the validators): 0 when the message was built; else
// the first failing check's code, with its text in the calling thread's
// ErrorInfo (logged at error level) and `out` not to be sent. The caller has
// already cleared the record and run CheckRequest / CheckSession.
//
// Every char array of a caller's struct is read within its declared width,
// also where it goes to a check; every text reaches its string field in
// UTF-8 (ASCII unchanged), so the receiver can always parse the request.
// One-character codes become one-character texts (NUL included). The text
// helpers and the dashed order and cancel UUIDs are those of ext_text.h.
//
// Builders run on the calling application thread. Those that look up the
// shareholder account take the session (its mutex, inside GetSecuid, which
// also resets the thread's ErrorInfo); those that draw an order or cancel
// UUID draw it from the calling thread's generator.
//
//   ClearLastError();
//   if (int rc = CheckRequest(session, req, request_id)) return rc;
//   biz_adapter_bond::QuerySolidChargeOrderRequest msg;
//   if (int rc = BuildQuerySolidChargeOrder(*req, &msg)) return rc;
//   return SendReq(session, msg, biz_adapter_bond::kQuerySolidChargeOrderRequest, request_id);
#pragma once

#include <cstddef>
#include <string>

#include "3rd_tdapi/ext/ext_text.h"
#include "3rd_tdapi/session/error_info.h"
#include "ExtTraderApi.h"
#include "biz_adapter_bond.pb.h"

namespace ZOR {

class TraderCommonImpl;

// ---- private placement bonds and the bond order ----

// `terminal_info` goes into the request's fix_param (UTF-8), so that the
// sender keeps it instead of the login's.
int BuildBondOrder(TraderCommonImpl* session, const BondOrderReq& req, const char* terminal_info,
                   biz_adapter_bond::BondOrderRequest* out);
// May cut req->cl_order_id to 32 characters (the order check does).
int BuildNewPrivatePlacementBondOrder(TraderCommonImpl* session,
                                      NewPrivatePlacementBondOrderReq* req,
                                      biz_adapter_bond::NewPrivatePlacementBondOrderRequest* out);
int BuildNewPrivatePlacementBondCancelOrder(
    const NewPrivatePlacementBondCancelOrderReq& req,
    biz_adapter_bond::NewPrivatePlacementBondCancelOrderRequest* out);
int BuildQueryNewPrivateBondAviCancelOrder(
    const QueryNewPrivateBondAviCancelOrderReq& req,
    biz_adapter_bond::QueryNewPrivateBondAviCancelOrderRequest* out);
int BuildQuerySolidChargeOrder(const QuerySolidChargeOrderReq& req,
                               biz_adapter_bond::QuerySolidChargeOrderRequest* out);

// ---- negotiated repurchase ----

int BuildQueryQuotation(const QueryQuotationReq& req, biz_adapter_bond::QueryQuotationRequest* out);
int BuildQueryNegotiatedRepurchaseOrder(
    const QueryNegotiatedRepurchaseOrderReq& req,
    biz_adapter_bond::QueryNegotiatedRepurchaseOrderRequest* out);
int BuildNegotiatedRepurchaseOrderCancel(
    const NegotiatedRepurchaseOrderCancelReq& req,
    biz_adapter_bond::NegotiatedRepurchaseOrderCancelRequest* out);
int BuildSZNegotiatedRepurchaseOrderCancel(
    const SZNegotiatedRepurchaseOrderCancelReq& req,
    biz_adapter_bond::SZNegotiatedRepurchaseOrderCancelRequest* out);
int BuildNegotiatedRepurchaseReject(const NegotiatedRepurchaseRejectReq& req,
                                    biz_adapter_bond::NegotiatedRepurchaseRejectRequest* out);
int BuildQueryUnexpiredRepurchaseContract(
    const QueryUnexpiredRepurchaseContractReq& req,
    biz_adapter_bond::QueryUnexpiredRepurchaseContractRequest* out);
int BuildNegotiatedRepurchaseOrder(TraderCommonImpl* session,
                                   const NegotiatedRepurchaseOrderReq& req,
                                   biz_adapter_bond::NegotiatedRepurchaseOrderRequest* out);
int BuildSZNegotiatedRepurchaseOrder(TraderCommonImpl* session,
                                     const SZNegotiatedRepurchaseOrderReq& req,
                                     biz_adapter_bond::SZNegotiatedRepurchaseOrderRequest* out);

// ---- contract buy-back, pledge and bond reverse repurchase ----

int BuildQueryContractBuyBackUnsettledInfo(
    const QueryContractBuyBackUnsettledInfoReq& req,
    biz_adapter_bond::QueryContractBuyBackUnsettledInfoRequest* out);
int BuildQuerySZBondContractBuyBackTransmitTrade(
    const QuerySZBondContractBuyBackTransmitTradeReq& req,
    biz_adapter_bond::QuerySZBondContractBuyBackTransmitTradeRequest* out);
int BuildQuerySZBondContractBuyBackPledgeAvailableStk(
    const QuerySZBondContractBuyBackPledgeAvailableStkReq& req,
    biz_adapter_bond::QuerySZBondContractBuyBackPledgeAvailableStkRequest* out);
int BuildQuerySZBondContractBuyBackPledgeMember(
    const QuerySZBondContractBuyBackPledgeMemberReq& req,
    biz_adapter_bond::QuerySZBondContractBuyBackPledgeMemberRequest* out);
int BuildQuerySZBondContractBuyBackPledgeUnexpired(
    const QuerySZBondContractBuyBackPledgeUnexpiredReq& req,
    biz_adapter_bond::QuerySZBondContractBuyBackPledgeUnexpiredRequest* out);
int BuildQuerySZBondContractBuyBackPledgeStk(
    const QuerySZBondContractBuyBackPledgeStkReq& req,
    biz_adapter_bond::QuerySZBondContractBuyBackPledgeStkRequest* out);
int BuildQueryBondContractBuyBackPledgeOccupyDays(
    const QueryBondContractBuyBackPledgeOccupyDaysReq& req,
    biz_adapter_bond::QueryBondContractBuyBackPledgeOccupyDaysRequest* out);
int BuildQueryBondReverseTradeList(const QueryBondReverseTradeListReq& req,
                                   biz_adapter_bond::QueryBondReverseTradeListRequest* out);
int BuildQueryUnexpiredBondReverseInfo(const QueryUnexpiredBondReverseInfoReq& req,
                                       biz_adapter_bond::QueryUnexpiredBondReverseInfoRequest* out);
int BuildQueryBondPledgeAvailableDiscount(
    const QueryBondPledgeAvailableDiscountReq& req,
    biz_adapter_bond::QueryBondPledgeAvailableDiscountRequest* out);

}  // namespace ZOR

// Operations of the extended interface: bonds, repurchase, buy-back and pledge.
// Interim bodies: each clears the thread's error record, runs the session
// and request checks and refuses with 14030 (see RefuseExtOperation).
#include "3rd_tdapi/ext/ext_trader_api_impl.h"

namespace ZOR {

int ExtTraderApiImpl::NewPrivatePlacementBondOrder(NewPrivatePlacementBondOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "NewPrivatePlacementBondOrder");
}

int ExtTraderApiImpl::NewPrivatePlacementBondCancelOrder(NewPrivatePlacementBondCancelOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "NewPrivatePlacementBondCancelOrder");
}

int ExtTraderApiImpl::QueryNewPrivateBondAviCancelOrder(QueryNewPrivateBondAviCancelOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryNewPrivateBondAviCancelOrder");
}

int ExtTraderApiImpl::QuerySolidChargeOrder(QuerySolidChargeOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySolidChargeOrder");
}

int ExtTraderApiImpl::QueryQuotation(QueryQuotationReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryQuotation");
}

int ExtTraderApiImpl::QueryNegotiatedRepurchaseOrder(QueryNegotiatedRepurchaseOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryNegotiatedRepurchaseOrder");
}

int ExtTraderApiImpl::QueryNegotiatedRepurchaseDealper(int request_id) {
    return RefuseExtOperation(nullptr, false, request_id, "QueryNegotiatedRepurchaseDealper");
}

int ExtTraderApiImpl::NegotiatedRepurchaseOrderCancel(NegotiatedRepurchaseOrderCancelReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "NegotiatedRepurchaseOrderCancel");
}

int ExtTraderApiImpl::NegotiatedRepurchaseReject(NegotiatedRepurchaseRejectReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "NegotiatedRepurchaseReject");
}

int ExtTraderApiImpl::QueryRepurchaseIndex(int request_id) {
    return RefuseExtOperation(nullptr, false, request_id, "QueryRepurchaseIndex");
}

int ExtTraderApiImpl::QueryUnexpiredRepurchaseContract(QueryUnexpiredRepurchaseContractReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryUnexpiredRepurchaseContract");
}

int ExtTraderApiImpl::QueryContractBuyBackUnexpiredAmt(int request_id) {
    return RefuseExtOperation(nullptr, false, request_id, "QueryContractBuyBackUnexpiredAmt");
}

int ExtTraderApiImpl::QueryContractBuyBackUnsettledInfo(QueryContractBuyBackUnsettledInfoReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryContractBuyBackUnsettledInfo");
}

int ExtTraderApiImpl::NegotiatedRepurchaseOrder(NegotiatedRepurchaseOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "NegotiatedRepurchaseOrder");
}

int ExtTraderApiImpl::QuerySZBondContractBuyBackTransmitTrade(QuerySZBondContractBuyBackTransmitTradeReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondContractBuyBackTransmitTrade");
}

int ExtTraderApiImpl::QuerySZBondContractBuyBackPledgeAvailableStk(QuerySZBondContractBuyBackPledgeAvailableStkReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondContractBuyBackPledgeAvailableStk");
}

int ExtTraderApiImpl::QuerySZBondContractBuyBackPledgeMember(QuerySZBondContractBuyBackPledgeMemberReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondContractBuyBackPledgeMember");
}

int ExtTraderApiImpl::QuerySZBondContractBuyBackPledgeUnexpired(QuerySZBondContractBuyBackPledgeUnexpiredReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondContractBuyBackPledgeUnexpired");
}

int ExtTraderApiImpl::QuerySZBondContractBuyBackPledgeStk(QuerySZBondContractBuyBackPledgeStkReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondContractBuyBackPledgeStk");
}

int ExtTraderApiImpl::SZNegotiatedRepurchaseOrder(SZNegotiatedRepurchaseOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "SZNegotiatedRepurchaseOrder");
}

int ExtTraderApiImpl::SZNegotiatedRepurchaseOrderCancel(SZNegotiatedRepurchaseOrderCancelReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "SZNegotiatedRepurchaseOrderCancel");
}

int ExtTraderApiImpl::QueryBondContractBuyBackPledgeOccupyDays(QueryBondContractBuyBackPledgeOccupyDaysReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryBondContractBuyBackPledgeOccupyDays");
}

int ExtTraderApiImpl::QueryCustStandardNewBond(int request_id) {
    return RefuseExtOperation(nullptr, false, request_id, "QueryCustStandardNewBond");
}

int ExtTraderApiImpl::QueryBondReverseTradeList(QueryBondReverseTradeListReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryBondReverseTradeList");
}

int ExtTraderApiImpl::QueryUnexpiredBondReverseInfo(QueryUnexpiredBondReverseInfoReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryUnexpiredBondReverseInfo");
}

int ExtTraderApiImpl::BondOrder(BondOrderReq* req, int request_id, const char* terminal_info) {
    (void)terminal_info;
    return RefuseExtOperation(req, true, request_id, "BondOrder");
}

int ExtTraderApiImpl::QueryBondPledgeAvailableDiscount(QueryBondPledgeAvailableDiscountReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryBondPledgeAvailableDiscount");
}

}  // namespace ZOR

// Operations of the extended interface: block trades, Hong Kong, ETF, IPO, tender offers and NEEQ.
// Interim bodies: each clears the thread's error record, runs the session
// and request checks and refuses with 14030 (see RefuseExtOperation).
#include "3rd_tdapi/ext/ext_trader_api_impl.h"

namespace ZOR {

int ExtTraderApiImpl::TenderOfferOrder(TenderOfferOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "TenderOfferOrder");
}

int ExtTraderApiImpl::QueryTenderOfferInfo(QueryTenderOfferInfoReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryTenderOfferInfo");
}

int ExtTraderApiImpl::QueryTransferSharesInvestorLimitedStock(QueryTransferSharesInvestorLimitedStockReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryTransferSharesInvestorLimitedStock");
}

int ExtTraderApiImpl::QueryPreOffereeUsableOrderQty(QueryPreOffereeUsableOrderQtyReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryPreOffereeUsableOrderQty");
}

int ExtTraderApiImpl::NEEQOrder(NEEQOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "NEEQOrder");
}

int ExtTraderApiImpl::NEEQDelistOrder(NEEQDelistOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "NEEQDelistOrder");
}

int ExtTraderApiImpl::NEEQTransactionOrder(NEEQTransactionOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "NEEQTransactionOrder");
}

int ExtTraderApiImpl::NEEQDelistTransactionOrder(NEEQDelistTransactionOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "NEEQDelistTransactionOrder");
}

int ExtTraderApiImpl::NEEQBlockTradeOrder(NEEQBlockTradeOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "NEEQBlockTradeOrder");
}

int ExtTraderApiImpl::NEEQTenderOfferOrder(NEEQTenderOfferOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "NEEQTenderOfferOrder");
}

int ExtTraderApiImpl::QueryNEEQSharesDetail(QueryNEEQSharesDetailReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryNEEQSharesDetail");
}

int ExtTraderApiImpl::QueryNEEQSubscriptionResultsOfIPO(QueryNEEQSubscriptionResultsOfIPOReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryNEEQSubscriptionResultsOfIPO");
}

int ExtTraderApiImpl::QueryTenderOfferUser(QueryTenderOfferUserReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryTenderOfferUser");
}

int ExtTraderApiImpl::BlockPreOrder(BlockPreOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "BlockPreOrder");
}

int ExtTraderApiImpl::QueryBlockPreOrder(QueryBlockPreOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryBlockPreOrder");
}

int ExtTraderApiImpl::CancelBlockPreOrder(CancelBlockPreOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "CancelBlockPreOrder");
}

int ExtTraderApiImpl::QueryBlockPreOrderDeptRights(QueryBlockPreOrderDeptRightsReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryBlockPreOrderDeptRights");
}

int ExtTraderApiImpl::BlockOrder(BlockOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "BlockOrder");
}

int ExtTraderApiImpl::CancelBlockOrder(CancelBlockOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "CancelBlockOrder");
}

int ExtTraderApiImpl::QueryBlockMarketData(QueryBlockMarketDataReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryBlockMarketData");
}

int ExtTraderApiImpl::HKCompanyBusinessApply(HKCompanyBusinessApplyReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "HKCompanyBusinessApply");
}

int ExtTraderApiImpl::QueryHKCorporateActionAndVote(QueryHKCorporateActionAndVoteReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryHKCorporateActionAndVote");
}

int ExtTraderApiImpl::ETFOfflineSubscribe(ETFOfflineSubscribeReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "ETFOfflineSubscribe");
}

int ExtTraderApiImpl::QueryETFStkSubscribeAbleQty(QueryETFStkSubscribeAbleQtyReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryETFStkSubscribeAbleQty");
}

int ExtTraderApiImpl::QueryETFSubscribeInfo(QueryETFSubscribeInfoReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryETFSubscribeInfo");
}

int ExtTraderApiImpl::IPOLotteryAbandon(IPOLotteryAbandonReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "IPOLotteryAbandon");
}

int ExtTraderApiImpl::HKStockVote(HKStockVoteReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "HKStockVote");
}

}  // namespace ZOR

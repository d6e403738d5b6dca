// Operations of the extended interface: funds and retained-account queries.
// Interim bodies: each clears the thread's error record, runs the session
// and request checks and refuses with 14030 (see RefuseExtOperation).
#include "3rd_tdapi/ext/ext_trader_api_impl.h"

namespace ZOR {

int ExtTraderApiImpl::FundReDeposit(FundReDepositReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "FundReDeposit");
}

int ExtTraderApiImpl::SZLOFDividendMethodSet(SZLOFDividendMethodSetReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "SZLOFDividendMethodSet");
}

int ExtTraderApiImpl::PrivateOfferingPurchase(PrivateOfferingPurchaseReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "PrivateOfferingPurchase");
}

int ExtTraderApiImpl::FundPurchase(FundPurchaseReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "FundPurchase");
}

int ExtTraderApiImpl::FundRedeem(FundRedeemReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "FundRedeem");
}

int ExtTraderApiImpl::FundOrderCancel(FundOrderCancelReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "FundOrderCancel");
}

int ExtTraderApiImpl::FundTransform(FundTransformReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "FundTransform");
}

int ExtTraderApiImpl::FundSetBonusType(FundSetBonusTypeReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "FundSetBonusType");
}

int ExtTraderApiImpl::QueryFundBonusType(int request_id) {
    return RefuseExtOperation(nullptr, false, request_id, "QueryFundBonusType");
}

int ExtTraderApiImpl::QueryOfOrder(QueryOfOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryOfOrder");
}

int ExtTraderApiImpl::QueryOfPosition(QueryOfPositionReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryOfPosition");
}

int ExtTraderApiImpl::QueryFundMarketData(QueryFundMarketDataReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryFundMarketData");
}

int ExtTraderApiImpl::CreatFundAccount(CreatFundAccountReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "CreatFundAccount");
}

int ExtTraderApiImpl::QueryFundAccountInfo(QueryFundAccountInfoReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryFundAccountInfo");
}

int ExtTraderApiImpl::QueryRetainedTotalAssets(QueryRetainedTotalAssetsReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryRetainedTotalAssets");
}

int ExtTraderApiImpl::QueryRetainedTotalAssetsType(QueryRetainedTotalAssetsTypeReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryRetainedTotalAssetsType");
}

int ExtTraderApiImpl::QueryFundByRetained(QueryFundByRetainedReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryFundByRetained");
}

int ExtTraderApiImpl::QueryPositionListByRetained(QueryPositionListByRetainedReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryPositionListByRetained");
}

int ExtTraderApiImpl::QueryOrderListByRetained(QueryOrderListByRetainedReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryOrderListByRetained");
}

int ExtTraderApiImpl::QueryRetainedCancelOrderList(QueryRetainedCancelOrderListReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryRetainedCancelOrderList");
}

int ExtTraderApiImpl::QueryRetainedTradeList(QueryRetainedTradeListReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryRetainedTradeList");
}

int ExtTraderApiImpl::QueryRetainedTradeListTotal(QueryRetainedTradeListTotalReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryRetainedTradeListTotal");
}

int ExtTraderApiImpl::QueryTotalFundAssetDetail(QueryTotalFundAssetDetailReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryTotalFundAssetDetail");
}

int ExtTraderApiImpl::QueryFundConfirmInfoJZ(QueryFundConfirmInfoJZReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryFundConfirmInfoJZ");
}

int ExtTraderApiImpl::QueryFundSettleMent(QueryFundSettleMentReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryFundSettleMent");
}

int ExtTraderApiImpl::QueryFundHisTransac(QueryFundHisTransacReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryFundHisTransac");
}

int ExtTraderApiImpl::SignFundRiskGgreement(SignFundRiskGgreementReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "SignFundRiskGgreement");
}

}  // namespace ZOR

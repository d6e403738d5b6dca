// Operations of the extended interface: micro-service operations.
// Interim bodies: each clears the thread's error record, runs the session
// and request checks and refuses with 14030 (see RefuseExtOperation).
#include "3rd_tdapi/ext/ext_trader_api_impl.h"

namespace ZOR {

int ExtTraderApiImpl::QueryHKYesterdaySettleSpotRate(QueryHKYesterdaySettleSpotRateReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryHKYesterdaySettleSpotRate");
}

int ExtTraderApiImpl::QueryHGTNoticeInforn(QueryHGTNoticeInfornReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryHGTNoticeInforn");
}

int ExtTraderApiImpl::QueryHKCompanyHisBehavior(QueryHKCompanyHisBehaviorReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryHKCompanyHisBehavior");
}

int ExtTraderApiImpl::QueryHKRegisDateRightsQty(QueryHKRegisDateRightsQtyReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryHKRegisDateRightsQty");
}

int ExtTraderApiImpl::QueryFundConfirmInfo(QueryFundConfirmInfoReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryFundConfirmInfo");
}

int ExtTraderApiImpl::QueryTotalAssetDetail(QueryTotalAssetDetailReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryTotalAssetDetail");
}

int ExtTraderApiImpl::QueryIPOLotteryDeductSeq(QueryIPOLotteryDeductSeqReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryIPOLotteryDeductSeq");
}

int ExtTraderApiImpl::SetIPOLotteryDeductSeq(SetIPOLotteryDeductSeqReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "SetIPOLotteryDeductSeq");
}

int ExtTraderApiImpl::QueryCustRiskAssessmentInfo(QueryCustRiskAssessmentInfoReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryCustRiskAssessmentInfo");
}

int ExtTraderApiImpl::QCQueryVoucher(QCQueryVoucherReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QCQueryVoucher");
}

int ExtTraderApiImpl::QytSubscribeOrder(QytSubscribeOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QytSubscribeOrder");
}

int ExtTraderApiImpl::QueryQytSubscribeOrderList(QueryQytSubscribeOrderListReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryQytSubscribeOrderList");
}

int ExtTraderApiImpl::CancelQytSubscribeOrder(CancelQytSubscribeOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "CancelQytSubscribeOrder");
}

int ExtTraderApiImpl::QueryQytSubscribeTradeList(QueryQytSubscribeTradeListReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryQytSubscribeTradeList");
}

int ExtTraderApiImpl::QCQueryVoucherSummary(QCQueryVoucherSummaryReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QCQueryVoucherSummary");
}

int ExtTraderApiImpl::QytExtensionPreJudge(QytExtensionPreJudgeReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QytExtensionPreJudge");
}

int ExtTraderApiImpl::QytExtensionOrder(QytExtensionOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QytExtensionOrder");
}

int ExtTraderApiImpl::QueryQytExtensionOrderList(QueryQytExtensionOrderListReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryQytExtensionOrderList");
}

int ExtTraderApiImpl::CancelQytExtensionOrder(CancelQytExtensionOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "CancelQytExtensionOrder");
}

int ExtTraderApiImpl::QCQueryAppointmentContract(QCQueryAppointmentContractReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QCQueryAppointmentContract");
}

int ExtTraderApiImpl::QytForecastOrder(QytForecastOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QytForecastOrder");
}

int ExtTraderApiImpl::QytDirectOrder(QytDirectOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QytDirectOrder");
}

}  // namespace ZOR

// Micro-service rows of the extended interface (internal).
// Columns and their use: ext_rows.h.
#pragma once

// Lists the micro-service rows of the extended interface as X-macro entries of six columns: a
// slot, the operation name, its request message type, the callback, the record or answer struct,
// and a letter A or B. Expanded with a handler declaration, each row declares On<Op>Response. The
// dispatcher names only the first three columns, and an answer arriving as the request type plus
// one reaches that handler: QueryHKYesterdaySettleSpotRate, sent as 910056, is answered on 910057.
// The slot numbers skip 84 to 105, which the Shenzhen bond rows use. Each type plus one becomes a
// case label in the same switch as the business rows, so a repeated type would not compile.
#define ZOR_EXT_ROWS_MICRO_SERVICE(X) \
    X(22, QueryHKYesterdaySettleSpotRate, 910056, OnQueryHKYesterdaySettleSpotRateRsp, HKYesterdaySettleSpotRateRecord, B) \
    X(23, QueryHGTNoticeInforn, 910070, OnQueryHGTNoticeInfornRsp, HGTNoticeInfornDetail, B) \
    X(24, QueryHKCompanyHisBehavior, 910058, OnQueryHKCompanyHisBehaviorRsp, HKCompanyHisBehaviorRecord, B) \
    X(25, QueryHKRegisDateRightsQty, 910060, OnQueryHKRegisDateRightsQtyRsp, HKRegisDateRightsQtyRecord, B) \
    X(40, QueryFundConfirmInfo, 910054, OnQueryFundConfirmInfoRsp, FundConfirmInfoDetail, A) \
    X(71, QueryTotalAssetDetail, 910078, OnQueryTotalAssetDetailRsp, QueryTotalAssetDetailRsp, A) \
    X(80, QueryIPOLotteryDeductSeq, 910066, OnQueryIPOLotteryDeductSeqRsp, IPOLotteryDeductSeqDetail, B) \
    X(81, SetIPOLotteryDeductSeq, 910068, OnSetIPOLotteryDeductSeqRsp, SetIPOLotteryDeductSeqRsp, B) \
    X(106, QueryCustRiskAssessmentInfo, 910086, OnQueryCustRiskAssessmentInfoRsp, CustRiskAssessmentInfoRecord, A) \
    X(107, QCQueryVoucher, 912002, OnQCQueryVoucherRsp, QueryVoucherRspDetail, B) \
    X(108, QytSubscribeOrder, 911002, OnQytSubscribeOrderRsp, QytSubscribeOrderRsp, B) \
    X(109, QueryQytSubscribeOrderList, 911004, OnQueryQytSubscribeOrderListRsp, QytSubscribeOrderRecord, B) \
    X(110, CancelQytSubscribeOrder, 911006, OnCancelQytSubscribeOrderRsp, CancelQytSubscribeOrderRsp, B) \
    X(111, QueryQytSubscribeTradeList, 911010, OnQueryQytSubscribeTradeListRsp, QytSubscribeTradeDetail, B) \
    X(112, QCQueryVoucherSummary, 912004, OnQCQueryVoucherSummaryRsp, QueryVoucherSummaryRspDetail, B) \
    X(113, QytExtensionPreJudge, 911012, OnQytExtensionPreJudgeRsp, QytExtensionPreJudgeRsp, B) \
    X(114, QytExtensionOrder, 911014, OnQytExtensionOrderRsp, QytExtensionOrderRsp, B) \
    X(115, QueryQytExtensionOrderList, 911016, OnQueryQytExtensionOrderListRsp, QytExtensionOrderRecord, B) \
    X(116, CancelQytExtensionOrder, 911018, OnCancelQytExtensionOrderRsp, CancelQytExtensionOrderRsp, B) \
    X(117, QCQueryAppointmentContract, 912006, OnQCQueryAppointmentContractRsp, QQueryAppointmentContractRspDetail, B) \
    X(118, QytForecastOrder, 911020, OnQytForecastOrderRsp, QytForecastOrderRsp, B) \
    X(119, QytDirectOrder, 911022, OnQytDirectOrderRsp, QytDirectOrderRsp, B)

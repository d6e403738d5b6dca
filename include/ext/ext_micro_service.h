// public: request and answer structs of ExtTraderApi for the extended micro-service operations (Qyt orders, QC vouchers, Hong Kong information, fund confirmation, IPO lottery deduction, total assets, risk assessment).
// Included by ExtTraderApi.h. Text is NUL-terminated ANSI (GBK); the library
// reads a caller's char array only up to its declared width.
#pragma once

#include <cstdint>

#include "../TraderApi.h"
#include "ext_account_head.h"

namespace ZOR {

// ===================== requests =====================

struct QueryHKYesterdaySettleSpotRateReq {};

struct QueryHGTNoticeInfornReq {};

struct QueryHKCompanyHisBehaviorReq {};

struct QueryHKRegisDateRightsQtyReq {};

struct QueryFundConfirmInfoReq {};

struct QueryTotalAssetDetailReq {};

struct QueryIPOLotteryDeductSeqReq {};

struct SetIPOLotteryDeductSeqReq {};

struct QueryCustRiskAssessmentInfoReq {};

struct QCQueryVoucherReq {};

struct QytSubscribeOrderReq {};

struct QueryQytSubscribeOrderListReq {};

struct CancelQytSubscribeOrderReq {};

struct QueryQytSubscribeTradeListReq {};

struct QCQueryVoucherSummaryReq {};

struct QytExtensionPreJudgeReq {};

struct QytExtensionOrderReq {};

struct QueryQytExtensionOrderListReq {};

struct CancelQytExtensionOrderReq {};

struct QCQueryAppointmentContractReq {};

struct QytForecastOrderReq {};

struct QytDirectOrderReq {};

// ===================== answers =====================

struct HKYesterdaySettleSpotRateRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct HGTNoticeInfornDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct HKCompanyHisBehaviorRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct HKRegisDateRightsQtyRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct FundConfirmInfoDetail {
    ZOR_ACCOUNT_HEAD;
};

struct QueryTotalAssetDetailRsp {
    ZOR_ACCOUNT_HEAD;
};

struct IPOLotteryDeductSeqDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct SetIPOLotteryDeductSeqRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct CustRiskAssessmentInfoRecord {
    ZOR_ACCOUNT_HEAD;
};

struct QueryVoucherRspDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QytSubscribeOrderRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QytSubscribeOrderRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct CancelQytSubscribeOrderRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QytSubscribeTradeDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QueryVoucherSummaryRspDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QytExtensionPreJudgeRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QytExtensionOrderRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QytExtensionOrderRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct CancelQytExtensionOrderRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QQueryAppointmentContractRspDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QytForecastOrderRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QytDirectOrderRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

}  // namespace ZOR

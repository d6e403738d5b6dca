// public: request and answer structs of ExtTraderApi for open-end funds, fund queries and the retained-account queries.
// Included by ExtTraderApi.h. Text is NUL-terminated ANSI (GBK); the library
// reads a caller's char array only up to its declared width.
#pragma once

#include <cstdint>

#include "../TraderApi.h"
#include "ext_account_head.h"

namespace ZOR {

// ===================== requests =====================

struct FundReDepositReq {};

struct SZLOFDividendMethodSetReq {};

struct PrivateOfferingPurchaseReq {};

struct FundPurchaseReq {};

struct FundRedeemReq {};

struct FundOrderCancelReq {};

struct FundTransformReq {};

struct FundSetBonusTypeReq {};

struct QueryOfOrderReq {};

struct QueryOfPositionReq {};

struct QueryFundMarketDataReq {};

struct CreatFundAccountReq {};

struct QueryFundAccountInfoReq {};

struct QueryRetainedTotalAssetsReq {};

struct QueryRetainedTotalAssetsTypeReq {};

struct QueryFundByRetainedReq {};

struct QueryPositionListByRetainedReq {};

struct QueryOrderListByRetainedReq {};

struct QueryRetainedCancelOrderListReq {};

struct QueryRetainedTradeListReq {};

struct QueryRetainedTradeListTotalReq {};

struct QueryTotalFundAssetDetailReq {};

struct QueryFundConfirmInfoJZReq {};

struct QueryFundSettleMentReq {};

struct QueryFundHisTransacReq {};

struct SignFundRiskGgreementReq {};

// ===================== answers =====================

struct FundReDepositRsp {
    ZOR_ACCOUNT_HEAD;
};

struct SZLOFDividendMethodSetRsp {
    ZOR_ACCOUNT_HEAD;
};

struct FundOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct FundPurchaseRsp {
    ZOR_ACCOUNT_HEAD;
};

struct FundTransformRsp {
    ZOR_ACCOUNT_HEAD;
};

struct QueryFundBonusTypeDetail {
    ZOR_ACCOUNT_HEAD;  // never filled: the head stays zero
};

struct OfOrderDetail {
    ZOR_ACCOUNT_HEAD;
};

struct OfPositionDetail {
    ZOR_ACCOUNT_HEAD;
};

struct FundMarketDataDetail {
    ZOR_ACCOUNT_HEAD;
};

struct CreatFundAccountRsp {
    ZOR_ACCOUNT_HEAD;
};

struct FundAccountInfoDetail {
    ZOR_ACCOUNT_HEAD;
};

struct RetainedFundDetail {
    ZOR_ACCOUNT_HEAD;
};

struct RetainedFundTypeDetail {
    ZOR_ACCOUNT_HEAD;
};

struct FundDetailByRetained {
    ZOR_ACCOUNT_HEAD;
};

struct PositionDetailByRetained {
    ZOR_ACCOUNT_HEAD;
};

struct OrderStatusDetailByRetained {
    ZOR_ACCOUNT_HEAD;
};

struct RetainedCancelOrderDetail {
    ZOR_ACCOUNT_HEAD;
};

struct RetainedTradeDetail {
    ZOR_ACCOUNT_HEAD;
};

struct RetainedTradeListTotalDetail {
    ZOR_ACCOUNT_HEAD;
};

struct TotalFundAssetDetailRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QueryFundConfirmInfoJZDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QueryFundSettleMentDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QueryFundHisTransacDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct SignFundRiskGgreementRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

}  // namespace ZOR

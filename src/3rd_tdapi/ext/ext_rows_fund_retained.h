// Business rows of the extended interface: funds and retained-account queries (internal).
// Columns and their use: ext_rows.h.
#pragma once

// Rows 31, 33 and 34 share FundOrderRsp and are SingleAlways, so even a refused answer's struct
// carries the head and the converted fields. Rows 35 and 36 share FundTransformRsp but are Single,
// so a refusal there fills only the head. Row 37 is the only row here with Head None, and its
// struct QueryFundBonusTypeDetail is correctly absent from ZOR_EXT_HEAD_STRUCTS, so no head filler
// is instantiated for it. Unmarked rows 72 to 74 make one callback per record with no is_last. Row
// 0's request type 920002 gets answer type 920003.
#define ZOR_EXT_ROWS_FUND_RETAINED(X) \
    X(0, FundReDeposit, biz_adapter_boost, FundReDeposit, 920002, OnFundReDepositRsp, FundReDepositRsp, A, Single, Empty) \
    X(30, SZLOFDividendMethodSet, biz_adapter_boost, SZLOFDividendMethodSet, 920060, OnSZLOFDividendMethodSetRsp, SZLOFDividendMethodSetRsp, A, Single, Empty) \
    X(31, PrivateOfferingPurchase, biz_adapter_boost, PrivateOfferingPurchase, 920012, OnPrivateOfferingPurchaseRsp, FundOrderRsp, A, SingleAlways, Empty) \
    X(32, FundPurchase, biz_adapter_boost, FundPurchase, 920014, OnFundPurchaseRsp, FundPurchaseRsp, A, SingleAlways, Empty) \
    X(33, FundRedeem, biz_adapter_boost, FundRedeem, 920016, OnFundRedeemRsp, FundOrderRsp, A, SingleAlways, Empty) \
    X(34, FundOrderCancel, biz_adapter_boost, FundOrderCancel, 920018, OnFundOrderCancelRsp, FundOrderRsp, A, SingleAlways, Empty) \
    X(35, FundTransform, biz_adapter_boost, FundTransform, 920020, OnFundTransformRsp, FundTransformRsp, A, Single, Empty) \
    X(36, FundSetBonusType, biz_adapter_boost, FundSetBonusType, 920022, OnFundSetBonusTypeRsp, FundTransformRsp, A, Single, Empty) \
    X(37, QueryFundBonusType, biz_adapter_boost, QueryFundBonusType, 920038, OnQueryFundBonusTypeRsp, QueryFundBonusTypeDetail, None, Finished, Empty) \
    X(38, QueryOfOrder, biz_adapter_boost, QueryOfOrder, 920046, OnQueryOfOrderRsp, OfOrderDetail, A, Finished, Answer) \
    X(39, QueryOfPosition, biz_adapter_boost, QueryOfPosition, 920048, OnQueryOfPositionRsp, OfPositionDetail, A, Finished, Answer) \
    X(41, QueryFundMarketData, biz_adapter_boost, QueryFundMarketData, 920044, OnQueryFundMarketDataRsp, FundMarketDataDetail, A, Finished, Answer) \
    X(42, CreatFundAccount, biz_adapter_boost, CreatFundAccount, 920032, OnCreatFundAccountRsp, CreatFundAccountRsp, A, Single, Empty) \
    X(43, QueryFundAccountInfo, biz_adapter_boost, QueryFundAccountInfo, 920036, OnQueryFundAccountInfoRsp, FundAccountInfoDetail, A, Finished, Answer) \
    X(72, QueryRetainedTotalAssets, biz_adapter_boost, QueryRetainedTotalAssets, 920070, OnQueryRetainedTotalAssetsRsp, RetainedFundDetail, A, Unmarked, Empty) \
    X(73, QueryRetainedTotalAssetsType, biz_adapter_boost, QueryRetainedTotalAssetsType, 920072, OnQueryRetainedTotalAssetsTypeRsp, RetainedFundTypeDetail, A, Unmarked, Empty) \
    X(74, QueryFundByRetained, biz_adapter_boost, QueryFundByRetained, 920074, OnQueryFundByRetainedRsp, FundDetailByRetained, A, Unmarked, Empty) \
    X(75, QueryPositionListByRetained, biz_adapter_boost, QueryPositionListByRetained, 920076, OnQueryPositionListByRetainedRsp, PositionDetailByRetained, A, Finished, Answer) \
    X(76, QueryOrderListByRetained, biz_adapter_boost, QueryOrderListByRetained, 920078, OnQueryOrderListByRetainedRsp, OrderStatusDetailByRetained, A, Finished, Answer) \
    X(77, QueryRetainedCancelOrderList, biz_adapter_boost, QueryRetainedCancelOrderList, 920082, OnQueryRetainedCancelOrderListRsp, RetainedCancelOrderDetail, A, Finished, Answer) \
    X(78, QueryRetainedTradeList, biz_adapter_boost, QueryRetainedTradeList, 920084, OnQueryRetainedTradeListRsp, RetainedTradeDetail, A, Finished, Answer) \
    X(79, QueryRetainedTradeListTotal, biz_adapter_boost, QueryRetainedTradeListTotal, 920086, OnQueryRetainedTradeListTotalRsp, RetainedTradeListTotalDetail, A, Finished, Answer) \
    X(120, QueryTotalFundAssetDetail, biz_adapter, QueryTotalFundAssetDetail, 900292, OnQueryTotalFundAssetDetailRsp, TotalFundAssetDetailRecord, B, Finished, Empty) \
    X(121, QueryFundConfirmInfoJZ, biz_adapter_boost, QueryFundConfirmInfoJZ, 920088, OnQueryFundConfirmInfoJZRsp, QueryFundConfirmInfoJZDetail, B, Last, Empty) \
    X(122, QueryFundSettleMent, biz_adapter_boost, QueryFundSettleMent, 920090, OnQueryFundSettleMentRsp, QueryFundSettleMentDetail, B, Last, Empty) \
    X(123, QueryFundHisTransac, biz_adapter_boost, QueryFundHisTransac, 920092, OnQueryFundHisTransacRsp, QueryFundHisTransacDetail, B, Last, Empty) \
    X(124, SignFundRiskGgreement, biz_adapter_boost, SignFundRiskGgreement, 920094, OnSignFundRiskGgreementRsp, SignFundRiskGgreementRsp, B, Single, Empty)

// Business rows of the extended interface: block trades, Hong Kong, ETF, IPO, tender offers and NEEQ (internal).
// Columns and their use: ext_rows.h.
#pragma once

// QueryTenderOfferInfo and QueryHKCorporateActionAndVote mark their last
// record; a finished answer still ends with the closing 14020 call, so that
// record goes out without is_last (one call in each answer carries it, the
// last): they are Finished lists.

#define ZOR_EXT_ROWS_BLOCK_HK_ETF_NEEQ(X) \
    X(1, TenderOfferOrder, biz_adapter_boost, TenderOfferOrder, 920008, OnTenderOfferOrderRsp, TenderOfferOrderRsp, A, Single, Empty) \
    X(2, QueryTenderOfferInfo, biz_adapter_boost, QueryTenderOfferInfo, 920010, OnQueryTenderOfferInfoRsp, TenderOfferInfoRecord, A, Finished, Answer) \
    X(3, QueryTransferSharesInvestorLimitedStock, biz_adapter_boost, QueryTransferSharesInvestorLimitedStock, 920026, OnQueryTransferSharesInvestorLimitedStockRsp, TFSInvestorLimitedStockRecord, A, Finished, Answer) \
    X(4, QueryPreOffereeUsableOrderQty, biz_adapter_boost, QueryPreOffereeUsableOrderQty, 920028, OnQueryPreOffereeUsableOrderQtyRsp, QueryPreOffereeUsableOrderQtyRsp, A, Single, Empty) \
    X(5, NEEQOrder, biz_adapter_boost, NEEQOrder, 920030, OnNEEQOrderRsp, NEEQOrderRsp, A, SingleAlways, Empty) \
    X(6, NEEQDelistOrder, biz_adapter_boost, NEEQDelistOrder, 920068, OnNEEQDelistOrderRsp, NEEQDelistOrderRsp, A, SingleAlways, Empty) \
    X(7, NEEQTransactionOrder, biz_adapter_boost, NEEQTransactionOrder, 920052, OnNEEQTransactionOrderRsp, NEEQTransactionOrderRsp, A, SingleAlways, Empty) \
    X(8, NEEQDelistTransactionOrder, biz_adapter_boost, NEEQDelistTransactionOrder, 920066, OnNEEQDelistTransactionOrderRsp, NEEQDelistTransactionOrderRsp, A, SingleAlways, Empty) \
    X(9, NEEQBlockTradeOrder, biz_adapter_boost, NEEQBlockTradeOrder, 920054, OnNEEQBlockTradeOrderRsp, NEEQBlockTradeOrderRsp, A, SingleAlways, Empty) \
    X(10, NEEQTenderOfferOrder, biz_adapter_boost, NEEQTenderOfferOrder, 920056, OnNEEQTenderOfferOrderRsp, NEEQTenderOfferOrderRsp, A, SingleAlways, Empty) \
    X(11, QueryNEEQSharesDetail, biz_adapter_boost, QueryNEEQSharesDetail, 920034, OnQueryNEEQSharesDetailRsp, NEEQSharesDetailRecord, A, Finished, Answer) \
    X(12, QueryNEEQSubscriptionResultsOfIPO, biz_adapter_boost, QueryNEEQSubscriptionResultsOfIPO, 920040, OnQueryNEEQSubscriptionResultsOfIPORsp, NEEQSubscriptionResultsOfIPORecord, A, Finished, Answer) \
    X(13, QueryTenderOfferUser, biz_adapter_boost, QueryTenderOfferUser, 920064, OnQueryTenderOfferUserRsp, TenderOfferUserDetail, A, Finished, Empty) \
    X(14, BlockPreOrder, biz_adapter_block, BlockPreOrder, 942001, OnBlockPreOrderRsp, BlockPreOrderRsp, A, Single, Empty) \
    X(15, QueryBlockPreOrder, biz_adapter_block, QueryBlockPreOrder, 942003, OnQueryBlockPreOrderRsp, BlockPreOrderDetail, A, Finished, Answer) \
    X(16, CancelBlockPreOrder, biz_adapter_block, CancelBlockPreOrder, 942005, OnCancelBlockPreOrderRsp, CancelBlockPreOrderRsp, A, Single, Empty) \
    X(17, QueryBlockPreOrderDeptRights, biz_adapter_block, QueryBlockPreOrderDeptRights, 942007, OnQueryBlockPreOrderDeptRightsRsp, DeptRightsDetail, A, Last, Empty) \
    X(18, BlockOrder, biz_adapter_block, BlockOrder, 942009, OnBlockOrderRsp, BlockOrderRsp, A, Single, Empty) \
    X(19, CancelBlockOrder, biz_adapter_block, CancelBlockOrder, 942011, OnCancelBlockOrderRsp, CancelBlockOrderRsp, A, Single, Empty) \
    X(20, QueryBlockMarketData, biz_adapter_block, QueryBlockMarketData, 942013, OnQueryBlockMarketDataRsp, BlockMarketDataDetail, A, Finished, Empty) \
    X(21, HKCompanyBusinessApply, biz_adapter_hkex, HKCompanyBusinessApply, 940002, OnHKCompanyBusinessApplyRsp, HKCompanyBusinessApplyRsp, A, Single, Empty) \
    X(26, QueryHKCorporateActionAndVote, biz_adapter_hkex, QueryHKCorporateActionAndVote, 940008, OnQueryHKCorporateActionAndVoteRsp, HKCorporateActionAndVoteRecord, A, Finished, Answer) \
    X(27, ETFOfflineSubscribe, biz_adapter_boost, ETFOfflineSubscribe, 920058, OnETFOfflineSubscribeRsp, ETFOfflineSubscribeRsp, A, Single, Empty) \
    X(28, QueryETFStkSubscribeAbleQty, biz_adapter, QueryETFStkSubscribeAbleQty, 900275, OnQueryETFStkSubscribeAbleQtyRsp, ETFStkSubscribeAbleQtyDetail, A, Finished, Empty) \
    X(29, QueryETFSubscribeInfo, biz_adapter, QueryETFSubscribeInfo, 900277, OnQueryETFSubscribeInfoRsp, QueryETFSubscribeInfoDetail, A, Finished, Empty) \
    X(82, IPOLotteryAbandon, biz_adapter, IPOLotteryAbandon, 900271, OnIPOLotteryAbandonRsp, IPOLotteryAbandonRsp, A, Single, Empty) \
    X(83, HKStockVote, biz_adapter_hkex, HKStockVote, 940006, OnHKStockVoteRsp, HKStockVoteRsp, A, Single, Empty)

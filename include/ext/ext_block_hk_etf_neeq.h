// public: request and answer structs of ExtTraderApi for block trades, Hong Kong corporate actions and votes, ETF offline subscription, IPO lottery abandonment, tender offers and NEEQ shares.
// Included by ExtTraderApi.h. Text is NUL-terminated ANSI (GBK); the library
// reads a caller's char array only up to its declared width.
#pragma once

#include <cstdint>

#include "../TraderApi.h"
#include "ext_account_head.h"

namespace ZOR {

// ===================== requests =====================

struct TenderOfferOrderReq {};

struct QueryTenderOfferInfoReq {};

struct QueryTransferSharesInvestorLimitedStockReq {};

struct QueryPreOffereeUsableOrderQtyReq {};

struct NEEQOrderReq {};

struct NEEQDelistOrderReq {};

struct NEEQTransactionOrderReq {};

struct NEEQDelistTransactionOrderReq {};

struct NEEQBlockTradeOrderReq {};

struct NEEQTenderOfferOrderReq {};

struct QueryNEEQSharesDetailReq {};

struct QueryNEEQSubscriptionResultsOfIPOReq {};

struct QueryTenderOfferUserReq {};

struct BlockPreOrderReq {};

struct QueryBlockPreOrderReq {};

struct CancelBlockPreOrderReq {};

struct QueryBlockPreOrderDeptRightsReq {};

struct BlockOrderReq {};

struct CancelBlockOrderReq {};

struct QueryBlockMarketDataReq {};

struct HKCompanyBusinessApplyReq {};

struct QueryHKCorporateActionAndVoteReq {};

struct ETFOfflineSubscribeReq {};

struct QueryETFStkSubscribeAbleQtyReq {};

struct QueryETFSubscribeInfoReq {};

struct IPOLotteryAbandonReq {};

struct HKStockVoteReq {};

// ===================== answers =====================

struct TenderOfferOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct TenderOfferInfoRecord {
    ZOR_ACCOUNT_HEAD;
};

struct TFSInvestorLimitedStockRecord {
    ZOR_ACCOUNT_HEAD;
};

struct QueryPreOffereeUsableOrderQtyRsp {
    ZOR_ACCOUNT_HEAD;
};

struct NEEQOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct NEEQDelistOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct NEEQTransactionOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct NEEQDelistTransactionOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct NEEQBlockTradeOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct NEEQTenderOfferOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct NEEQSharesDetailRecord {
    ZOR_ACCOUNT_HEAD;
};

struct NEEQSubscriptionResultsOfIPORecord {
    ZOR_ACCOUNT_HEAD;
};

struct TenderOfferUserDetail {
    ZOR_ACCOUNT_HEAD;
};

struct BlockPreOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct BlockPreOrderDetail {
    ZOR_ACCOUNT_HEAD;
};

struct CancelBlockPreOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct DeptRightsDetail {
    ZOR_ACCOUNT_HEAD;
};

struct BlockOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct CancelBlockOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct BlockMarketDataDetail {
    ZOR_ACCOUNT_HEAD;
};

struct HKCompanyBusinessApplyRsp {
    ZOR_ACCOUNT_HEAD;
};

struct HKCorporateActionAndVoteRecord {
    ZOR_ACCOUNT_HEAD;
};

struct ETFOfflineSubscribeRsp {
    ZOR_ACCOUNT_HEAD;
};

struct ETFStkSubscribeAbleQtyDetail {
    ZOR_ACCOUNT_HEAD;
};

struct QueryETFSubscribeInfoDetail {
    ZOR_ACCOUNT_HEAD;
};

struct IPOLotteryAbandonRsp {
    ZOR_ACCOUNT_HEAD;
};

struct HKStockVoteRsp {
    ZOR_ACCOUNT_HEAD;
};

}  // namespace ZOR

// public: request and answer structs of ExtTraderApi for Shenzhen bond trading: orders, cancels and the Shenzhen bond queries.
// Included by ExtTraderApi.h. Text is NUL-terminated ANSI (GBK); the library
// reads a caller's char array only up to its declared width.
#pragma once

#include <cstdint>

#include "../TraderApi.h"
#include "ext_account_head.h"
#include "ext_bond.h"  // BondOrderRsp answers the Shenzhen bond orders too

namespace ZOR {

// ===================== requests =====================

struct SZBondQuotationOrderReq {};

struct SZBondQuotationReplyOrderReq {};

struct SZBondInquiryOrderReq {};

struct QuerySZBondOrderReq {};

struct QuerySZBondOrderExtendInfoReq {};

struct QuerySZBondHisOrderReq {};

struct QuerySZBondMarketBidAppointmentReq {};

struct QuerySZBondCustomerBidAppointmentReq {};

struct QueryBondHistoryTradingDetailsReq {};

struct SZBondOrderCancelReq {};

struct QuerySZBondForwardInquiryReq {};

struct QuerySZBondForwardQuotationReq {};

struct QuerySZBondPerOrderInfoOfClickDealReq {};

struct QuerySZBondTradingBusinessReferenceInfoReq {};

struct SZBondNegotiatedTradeOrderReq {};

struct SZBondAuctionsTradeSendOrderReq {};

struct SZBondAuctionsTradeReplyOrderReq {};

struct QueryBondHisOrderExtInfoReq {};

struct QuerySZBondNegotiatedTradeOrderReq {};

struct QuerySZBondTradeListReq {};

struct QueryBondAuctionsTradeHisAppointmentReq {};

struct QuerySZBondAuctionsTradeBidMarketOrderReq {};

// ===================== answers =====================

struct SZBondOrderDetail {
    ZOR_ACCOUNT_HEAD;
};

struct SZBondOrderExtendInfoDetail {
    ZOR_ACCOUNT_HEAD;
};

struct SZBondHisOrderDetail {
    ZOR_ACCOUNT_HEAD;
};

struct SZBondMarketBidAppointmentDetail {
    ZOR_ACCOUNT_HEAD;
};

struct SZBondCustomerBidAppointmentDetail {
    ZOR_ACCOUNT_HEAD;
};

struct BondHistoryTradingDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct SZBondOrderCancelRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct SZBondForwardInquiryDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct SZBondForwardQuotationDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct SZBondPerOrderInfoOfClickDealDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct SZBondTradingBusinessReferenceInfoDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct BondHisOrderExtInfoRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct SZBondNegotiatedTradeOrderRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct SZBondTradeListRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct BondAuctionsTradeHisAppointmentRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct SZBondAuctionsTradeBidMarketOrderRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

}  // namespace ZOR

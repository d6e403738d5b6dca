// Business rows of the extended interface: Shenzhen bond trading (internal).
// Columns and their use: ext_rows.h.
#pragma once

#define ZOR_EXT_ROWS_SZ_BOND(X) \
    X(84, SZBondQuotationOrder, biz_adapter_bond, SZBondQuotationOrder, 930076, OnBondOrderRsp, BondOrderRsp, A, Single, Empty) \
    X(85, SZBondQuotationReplyOrder, biz_adapter_bond, SZBondQuotationReplyOrder, 930078, OnBondOrderRsp, BondOrderRsp, A, Single, Empty) \
    X(86, SZBondInquiryOrder, biz_adapter_bond, SZBondInquiryOrder, 930080, OnBondOrderRsp, BondOrderRsp, A, Single, Empty) \
    X(87, QuerySZBondOrder, biz_adapter_bond, QuerySZBondOrder, 930082, OnQuerySZBondOrderRsp, SZBondOrderDetail, A, Finished, Answer) \
    X(88, QuerySZBondOrderExtendInfo, biz_adapter_bond, QuerySZBondOrderExtendInfo, 930084, OnQuerySZBondOrderExtendInfoRsp, SZBondOrderExtendInfoDetail, A, Finished, Answer) \
    X(89, QuerySZBondHisOrder, biz_adapter_bond, QuerySZBondHisOrder, 930086, OnQuerySZBondHisOrderRsp, SZBondHisOrderDetail, A, Finished, Answer) \
    X(90, QuerySZBondMarketBidAppointment, biz_adapter_bond, QuerySZBondMarketBidAppointment, 930088, OnQuerySZBondMarketBidAppointmentRsp, SZBondMarketBidAppointmentDetail, A, Finished, Answer) \
    X(91, QuerySZBondCustomerBidAppointment, biz_adapter_bond, QuerySZBondCustomerBidAppointment, 930090, OnQuerySZBondCustomerBidAppointmentRsp, SZBondCustomerBidAppointmentDetail, A, Finished, Empty) \
    X(92, QueryBondHistoryTradingDetails, biz_adapter_bond, QueryBondHistoryTradingDetails, 930092, OnQueryBondHistoryTradingDetailsRsp, BondHistoryTradingDetail, B, Finished, Answer) \
    X(93, SZBondOrderCancel, biz_adapter_bond, SZBondOrderCancel, 930094, OnSZBondOrderCancelRsp, SZBondOrderCancelRsp, B, Single, Empty) \
    X(94, QuerySZBondForwardInquiry, biz_adapter_bond, QuerySZBondForwardInquiry, 930096, OnQuerySZBondForwardInquiryRsp, SZBondForwardInquiryDetail, B, Finished, Empty) \
    X(95, QuerySZBondForwardQuotation, biz_adapter_bond, QuerySZBondForwardQuotation, 930098, OnQuerySZBondForwardQuotationRsp, SZBondForwardQuotationDetail, B, Finished, Empty) \
    X(96, QuerySZBondPerOrderInfoOfClickDeal, biz_adapter_bond, QuerySZBondPerOrderInfoOfClickDeal, 930100, OnQuerySZBondPerOrderInfoOfClickDealRsp, SZBondPerOrderInfoOfClickDealDetail, B, Finished, Answer) \
    X(97, QuerySZBondTradingBusinessReferenceInfo, biz_adapter_bond, QuerySZBondTradingBusinessReferenceInfo, 930102, OnQuerySZBondTradingBusinessReferenceInfoRsp, SZBondTradingBusinessReferenceInfoDetail, B, Finished, Empty) \
    X(98, SZBondNegotiatedTradeOrder, biz_adapter_bond, SZBondNegotiatedTradeOrder, 930060, OnBondOrderRsp, BondOrderRsp, A, Single, Empty) \
    X(99, SZBondAuctionsTradeSendOrder, biz_adapter_bond, SZBondAuctionsTradeSendOrder, 930062, OnBondOrderRsp, BondOrderRsp, A, Single, Empty) \
    X(100, SZBondAuctionsTradeReplyOrder, biz_adapter_bond, SZBondAuctionsTradeReplyOrder, 930064, OnBondOrderRsp, BondOrderRsp, A, Single, Empty) \
    X(101, QueryBondHisOrderExtInfo, biz_adapter_bond, QueryBondHisOrderExtInfo, 930066, OnQueryBondHisOrderExtInfoRsp, BondHisOrderExtInfoRecord, B, Finished, Answer) \
    X(102, QuerySZBondNegotiatedTradeOrder, biz_adapter_bond, QuerySZBondNegotiatedTradeOrder, 930068, OnQuerySZBondNegotiatedTradeOrderRsp, SZBondNegotiatedTradeOrderRecord, B, Finished, Empty) \
    X(103, QuerySZBondTradeList, biz_adapter_bond, QuerySZBondTradeList, 930070, OnQuerySZBondTradeListRsp, SZBondTradeListRecord, B, Finished, Answer) \
    X(104, QueryBondAuctionsTradeHisAppointment, biz_adapter_bond, QueryBondAuctionsTradeHisAppointment, 930072, OnQueryBondAuctionsTradeHisAppointmentRsp, BondAuctionsTradeHisAppointmentRecord, B, Finished, Answer) \
    X(105, QuerySZBondAuctionsTradeBidMarketOrder, biz_adapter_bond, QuerySZBondAuctionsTradeBidMarketOrder, 930074, OnQuerySZBondAuctionsTradeBidMarketOrderRsp, SZBondAuctionsTradeBidMarketOrderRecord, B, Finished, Answer)

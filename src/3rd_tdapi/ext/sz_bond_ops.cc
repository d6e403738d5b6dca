// Operations of the extended interface: Shenzhen bond trading.
// Interim bodies: each clears the thread's error record, runs the session
// and request checks and refuses with 14030 (see RefuseExtOperation).
#include "3rd_tdapi/ext/ext_trader_api_impl.h"

namespace ZOR {

int ExtTraderApiImpl::SZBondQuotationOrder(SZBondQuotationOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "SZBondQuotationOrder");
}

int ExtTraderApiImpl::SZBondQuotationReplyOrder(SZBondQuotationReplyOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "SZBondQuotationReplyOrder");
}

int ExtTraderApiImpl::SZBondInquiryOrder(SZBondInquiryOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "SZBondInquiryOrder");
}

int ExtTraderApiImpl::QuerySZBondOrder(QuerySZBondOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondOrder");
}

int ExtTraderApiImpl::QuerySZBondOrderExtendInfo(QuerySZBondOrderExtendInfoReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondOrderExtendInfo");
}

int ExtTraderApiImpl::QuerySZBondHisOrder(QuerySZBondHisOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondHisOrder");
}

int ExtTraderApiImpl::QuerySZBondMarketBidAppointment(QuerySZBondMarketBidAppointmentReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondMarketBidAppointment");
}

int ExtTraderApiImpl::QuerySZBondCustomerBidAppointment(QuerySZBondCustomerBidAppointmentReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondCustomerBidAppointment");
}

int ExtTraderApiImpl::QueryBondHistoryTradingDetails(QueryBondHistoryTradingDetailsReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryBondHistoryTradingDetails");
}

int ExtTraderApiImpl::SZBondOrderCancel(SZBondOrderCancelReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "SZBondOrderCancel");
}

int ExtTraderApiImpl::QuerySZBondForwardInquiry(QuerySZBondForwardInquiryReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondForwardInquiry");
}

int ExtTraderApiImpl::QuerySZBondForwardQuotation(QuerySZBondForwardQuotationReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondForwardQuotation");
}

int ExtTraderApiImpl::QuerySZBondPerOrderInfoOfClickDeal(QuerySZBondPerOrderInfoOfClickDealReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondPerOrderInfoOfClickDeal");
}

int ExtTraderApiImpl::QuerySZBondTradingBusinessReferenceInfo(QuerySZBondTradingBusinessReferenceInfoReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondTradingBusinessReferenceInfo");
}

int ExtTraderApiImpl::SZBondNegotiatedTradeOrder(SZBondNegotiatedTradeOrderReq* req, int request_id, const char* terminal_info) {
    (void)terminal_info;
    return RefuseExtOperation(req, true, request_id, "SZBondNegotiatedTradeOrder");
}

int ExtTraderApiImpl::SZBondAuctionsTradeSendOrder(SZBondAuctionsTradeSendOrderReq* req, int request_id, const char* terminal_info) {
    (void)terminal_info;
    return RefuseExtOperation(req, true, request_id, "SZBondAuctionsTradeSendOrder");
}

int ExtTraderApiImpl::SZBondAuctionsTradeReplyOrder(SZBondAuctionsTradeReplyOrderReq* req, int request_id, const char* terminal_info) {
    (void)terminal_info;
    return RefuseExtOperation(req, true, request_id, "SZBondAuctionsTradeReplyOrder");
}

int ExtTraderApiImpl::QueryBondHisOrderExtInfo(QueryBondHisOrderExtInfoReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryBondHisOrderExtInfo");
}

int ExtTraderApiImpl::QuerySZBondNegotiatedTradeOrder(QuerySZBondNegotiatedTradeOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondNegotiatedTradeOrder");
}

int ExtTraderApiImpl::QuerySZBondTradeList(QuerySZBondTradeListReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondTradeList");
}

int ExtTraderApiImpl::QueryBondAuctionsTradeHisAppointment(QueryBondAuctionsTradeHisAppointmentReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QueryBondAuctionsTradeHisAppointment");
}

int ExtTraderApiImpl::QuerySZBondAuctionsTradeBidMarketOrder(QuerySZBondAuctionsTradeBidMarketOrderReq* req, int request_id) {
    return RefuseExtOperation(req, true, request_id, "QuerySZBondAuctionsTradeBidMarketOrder");
}

}  // namespace ZOR

// Request builders of the Shenzhen bond trading operations (internal).
//
// Each Build function runs the checks of its operation that follow the
// session and request check, in the operation's order, and on success fills
// the request message. Contract shared by all of them:
//  - 0 on success; on the first failing check the code (14001, or 14027 from
//    the query count) with its text in the calling thread's ErrorInfo, logged
//    at error level, and the message left in an unspecified state (the caller
//    sends nothing then);
//  - they never clear the thread's ErrorInfo: the operation does that first;
//  - every char array of the request is read within its declared width, also
//    where it is checked or printed into an error text;
//  - every text goes into the message as UTF-8: caller texts are ANSI (GBK)
//    and are converted, which leaves ASCII as it is;
//  - fields the operations do not map keep their proto3 defaults.
//
// The six orders leave `secuid` and `order_uuid` of their detail to the
// operation, which knows the session (StampSZBondOrder); the terminal-info
// orders write the caller's terminal_info into fix_param.
//
// They read the market table and run on any application thread.
//
//   biz_adapter_bond::SZBondQuotationOrderRequest msg;
//   if (int rc = BuildSZBondQuotationOrder(*req, &msg)) return rc;
//   StampSZBondOrder(msg.mutable_detail(), secuid, NewOrderUuid());
#pragma once

#include <string>

#include "biz_adapter_bond.pb.h"
#include "ext/ext_sz_bond.h"

namespace ZOR {

// Market number of Shenzhen, the only market of these orders.
constexpr int kSZBondMarket = 2;

// ---- orders ----
int BuildSZBondQuotationOrder(const SZBondQuotationOrderReq& req,
                              biz_adapter_bond::SZBondQuotationOrderRequest* msg);
int BuildSZBondQuotationReplyOrder(const SZBondQuotationReplyOrderReq& req,
                                   biz_adapter_bond::SZBondQuotationReplyOrderRequest* msg);
int BuildSZBondInquiryOrder(const SZBondInquiryOrderReq& req,
                            biz_adapter_bond::SZBondInquiryOrderRequest* msg);
int BuildSZBondNegotiatedTradeOrder(const SZBondNegotiatedTradeOrderReq& req,
                                    const char* terminal_info,
                                    biz_adapter_bond::SZBondNegotiatedTradeOrderRequest* msg);
int BuildSZBondAuctionsTradeSendOrder(const SZBondAuctionsTradeSendOrderReq& req,
                                      const char* terminal_info,
                                      biz_adapter_bond::SZBondAuctionsTradeSendOrderRequest* msg);
int BuildSZBondAuctionsTradeReplyOrder(const SZBondAuctionsTradeReplyOrderReq& req,
                                       const char* terminal_info,
                                       biz_adapter_bond::SZBondAuctionsTradeReplyOrderRequest* msg);

// The values an order takes from the session: the Shenzhen shareholder
// account (empty when the login holds none; sent all the same) and a fresh
// 36-character order UUID.
template <typename Detail>
void StampSZBondOrder(Detail* detail, const std::string& secuid, const std::string& order_uuid) {
    detail->set_secuid(secuid);
    detail->set_order_uuid(order_uuid);
}

// The cancel has no check of its own; cancel_uuid is the caller's to draw.
void BuildSZBondOrderCancel(const SZBondOrderCancelReq& req, const std::string& cancel_uuid,
                            biz_adapter_bond::SZBondOrderCancelRequest* msg);

// ---- order and trade queries ----
int BuildQuerySZBondOrder(const QuerySZBondOrderReq& req,
                          biz_adapter_bond::QuerySZBondOrderRequest* msg);
int BuildQuerySZBondOrderExtendInfo(const QuerySZBondOrderExtendInfoReq& req,
                                    biz_adapter_bond::QuerySZBondOrderExtendInfoRequest* msg);
int BuildQuerySZBondHisOrder(const QuerySZBondHisOrderReq& req,
                             biz_adapter_bond::QuerySZBondHisOrderRequest* msg);
int BuildQueryBondHistoryTradingDetails(
    const QueryBondHistoryTradingDetailsReq& req,
    biz_adapter_bond::QueryBondHistoryTradingDetailsRequest* msg);
int BuildQueryBondHisOrderExtInfo(const QueryBondHisOrderExtInfoReq& req,
                                  biz_adapter_bond::QueryBondHisOrderExtInfoRequest* msg);
int BuildQuerySZBondNegotiatedTradeOrder(
    const QuerySZBondNegotiatedTradeOrderReq& req,
    biz_adapter_bond::QuerySZBondNegotiatedTradeOrderRequest* msg);
int BuildQuerySZBondTradeList(const QuerySZBondTradeListReq& req,
                              biz_adapter_bond::QuerySZBondTradeListRequest* msg);

// ---- quotation, auction and reference queries ----
int BuildQuerySZBondMarketBidAppointment(
    const QuerySZBondMarketBidAppointmentReq& req,
    biz_adapter_bond::QuerySZBondMarketBidAppointmentRequest* msg);
int BuildQuerySZBondCustomerBidAppointment(
    const QuerySZBondCustomerBidAppointmentReq& req,
    biz_adapter_bond::QuerySZBondCustomerBidAppointmentRequest* msg);
int BuildQuerySZBondForwardInquiry(const QuerySZBondForwardInquiryReq& req,
                                   biz_adapter_bond::QuerySZBondForwardInquiryRequest* msg);
int BuildQuerySZBondForwardQuotation(const QuerySZBondForwardQuotationReq& req,
                                     biz_adapter_bond::QuerySZBondForwardQuotationRequest* msg);
int BuildQuerySZBondPerOrderInfoOfClickDeal(
    const QuerySZBondPerOrderInfoOfClickDealReq& req,
    biz_adapter_bond::QuerySZBondPerOrderInfoOfClickDealRequest* msg);
int BuildQuerySZBondTradingBusinessReferenceInfo(
    const QuerySZBondTradingBusinessReferenceInfoReq& req,
    biz_adapter_bond::QuerySZBondTradingBusinessReferenceInfoRequest* msg);
int BuildQueryBondAuctionsTradeHisAppointment(
    const QueryBondAuctionsTradeHisAppointmentReq& req,
    biz_adapter_bond::QueryBondAuctionsTradeHisAppointmentRequest* msg);
int BuildQuerySZBondAuctionsTradeBidMarketOrder(
    const QuerySZBondAuctionsTradeBidMarketOrderReq& req,
    biz_adapter_bond::QuerySZBondAuctionsTradeBidMarketOrderRequest* msg);

}  // namespace ZOR

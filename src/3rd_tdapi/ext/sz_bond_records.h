// Converters of the Shenzhen bond answers into the application's structs
// (internal).
//
// Each writes the record fields of its struct and leaves the account head to
// the caller, which zeroes the struct and fills the head first. The list
// converters take the answer's pos_str as well (written only into structs
// that have a pos_str member) so that every list row has one shape:
//
//   SZBondOrderDetail out{};
//   FillAccount(session, &out);
//   FillSZBondOrderDetail(rsp.details(i), rsp.pos_str(), &out);
//
// Copy rules: texts are cut to the array size minus one and end with NUL;
// free texts (names, remarks, messages) go from UTF-8 to the ANSI code page,
// ids and codes are copied byte for byte; a symbol is "<market name>.<code>"
// cut to its array; narrower integers take the low bits of the record's; a
// time of the back end divided by 1000 keeps the whole 64-bit quotient
// (toward zero) in an int64 member.
//
// They take no lock and read only the record and the market table; they run
// on the network thread.
#pragma once

#include <string>

#include "biz_adapter_bond.pb.h"
#include "ExtTraderApi.h"

namespace ZOR {

// ---- single answer of the cancel ----
// Texts are cut to 32 characters without code-page conversion.
void FillSZBondOrderCancelRsp(const biz_adapter_bond::SZBondOrderCancelDetailRsp& in,
                              SZBondOrderCancelRsp* out);

// ---- list records ----
void FillSZBondOrderDetail(const biz_adapter_bond::SZBondOrderDetail& in,
                           const std::string& pos_str, SZBondOrderDetail* out);
void FillSZBondOrderExtendInfoDetail(const biz_adapter_bond::SZBondOrderExtendInfoDetail& in,
                                     const std::string& pos_str,
                                     SZBondOrderExtendInfoDetail* out);
void FillSZBondHisOrderDetail(const biz_adapter_bond::SZBondHisOrderDetail& in,
                              const std::string& pos_str, SZBondHisOrderDetail* out);
void FillBondHistoryTradingDetail(const biz_adapter_bond::BondHistoryTradingDetails& in,
                                  const std::string& pos_str, BondHistoryTradingDetail* out);
void FillBondHisOrderExtInfoRecord(const biz_adapter_bond::BondHisOrderExtInfoRecord& in,
                                   const std::string& pos_str, BondHisOrderExtInfoRecord* out);
void FillSZBondNegotiatedTradeOrderRecord(
    const biz_adapter_bond::SZBondNegotiatedTradeOrderRecord& in, const std::string& pos_str,
    SZBondNegotiatedTradeOrderRecord* out);
void FillSZBondTradeListRecord(const biz_adapter_bond::SZBondTradeListRecord& in,
                               const std::string& pos_str, SZBondTradeListRecord* out);
void FillSZBondMarketBidAppointmentDetail(
    const biz_adapter_bond::SZBondMarketBidAppointmentDetail& in, const std::string& pos_str,
    SZBondMarketBidAppointmentDetail* out);
void FillSZBondCustomerBidAppointmentDetail(
    const biz_adapter_bond::SZBondCustomerBidAppointmentDetail& in, const std::string& pos_str,
    SZBondCustomerBidAppointmentDetail* out);
void FillSZBondForwardInquiryDetail(const biz_adapter_bond::SZBondForwardInquiryDetail& in,
                                    const std::string& pos_str, SZBondForwardInquiryDetail* out);
void FillSZBondForwardQuotationDetail(const biz_adapter_bond::SZBondForwardQuotationRsp& in,
                                      const std::string& pos_str,
                                      SZBondForwardQuotationDetail* out);
void FillSZBondPerOrderInfoOfClickDealDetail(
    const biz_adapter_bond::SZBondPerOrderInfoOfClickDealRsp& in, const std::string& pos_str,
    SZBondPerOrderInfoOfClickDealDetail* out);
void FillSZBondTradingBusinessReferenceInfoDetail(
    const biz_adapter_bond::SZBondTradingBusinessReferenceInfoRsp& in,
    const std::string& pos_str, SZBondTradingBusinessReferenceInfoDetail* out);
void FillBondAuctionsTradeHisAppointmentRecord(
    const biz_adapter_bond::BondAuctionsTradeHisAppointmentRecord& in,
    const std::string& pos_str, BondAuctionsTradeHisAppointmentRecord* out);
void FillSZBondAuctionsTradeBidMarketOrderRecord(
    const biz_adapter_bond::SZBondAuctionsTradeBidMarketOrderRecord& in,
    const std::string& pos_str, SZBondAuctionsTradeBidMarketOrderRecord* out);

}  // namespace ZOR

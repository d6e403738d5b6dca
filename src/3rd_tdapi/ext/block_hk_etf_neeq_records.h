// Answer converters of the block-trade, Hong Kong, ETF and IPO, tender-offer
// and NEEQ operations of the extended interface (internal): one protobuf
// answer or record into its answer struct.
//
// Each writes the fields after the account head and leaves the head to the
// caller, which zeroes the struct and fills the head first. Conversions:
// texts are cut to the array size minus one and end with NUL; names and
// free texts go from UTF-8 to the ANSI code page (per-thread buffer, copied
// at once), ids are copied as received; an instrument is "<market
// name>.<code>" (".<code>" for an unknown market number); int16 fields take
// the low 16 bits; a back-end time divided by 1000 keeps its whole 64-bit
// quotient (toward zero).
//
// They read only the message and the market table and take no lock; they
// run on the network thread.
#pragma once

#include <string>

#include "biz_adapter.pb.h"
#include "biz_adapter_block.pb.h"
#include "biz_adapter_boost.pb.h"
#include "biz_adapter_hkex.pb.h"
#include "ext/ext_block_hk_etf_neeq.h"

namespace ZOR {

// ---- block trades ----
void ConvertBlockPreOrderRsp(const biz_adapter_block::BlockPreOrderResponse& in,
                             BlockPreOrderRsp* out);
void ConvertCancelBlockPreOrderRsp(const biz_adapter_block::CancelBlockPreOrderResponse& in,
                                   CancelBlockPreOrderRsp* out);
// From the answer's detail (an absent detail reads as empty).
void ConvertBlockOrderRsp(const biz_adapter_block::BlockOrderResponse& in, BlockOrderRsp* out);
void ConvertCancelBlockOrderRsp(const biz_adapter_block::CancelBlockOrderResponse& in,
                                CancelBlockOrderRsp* out);
void ConvertBlockPreOrderDetail(const biz_adapter_block::BlockPreOrderDetail& in,
                                BlockPreOrderDetail* out);
void ConvertDeptRightsDetail(const biz_adapter_block::DeptRightsDetail& in, DeptRightsDetail* out);
void ConvertBlockMarketDataDetail(const biz_adapter_block::BlockMarketData& in,
                                  BlockMarketDataDetail* out);

// ---- Hong Kong corporate actions ----
void ConvertHKCompanyBusinessApplyRsp(const biz_adapter_hkex::HKCompanyBusinessApplyResponse& in,
                                      HKCompanyBusinessApplyRsp* out);
void ConvertHKStockVoteRsp(const biz_adapter_hkex::HKStockVoteResponse& in, HKStockVoteRsp* out);
void ConvertHKCorporateActionAndVoteRecord(const biz_adapter_hkex::HKCorporateActionAndVoteRecord& in,
                                           HKCorporateActionAndVoteRecord* out);

// ---- ETF and IPO ----
void ConvertETFOfflineSubscribeRsp(const biz_adapter_boost::ETFOfflineSubscribeResponse& in,
                                   ETFOfflineSubscribeRsp* out);
void ConvertETFStkSubscribeAbleQtyDetail(const biz_adapter::ETFStkSubscribeAbleQtyDetail& in,
                                         ETFStkSubscribeAbleQtyDetail* out);
void ConvertQueryETFSubscribeInfoDetail(const biz_adapter::QueryETFSubscribeInfoDetail& in,
                                        QueryETFSubscribeInfoDetail* out);
void ConvertIPOLotteryAbandonRsp(const biz_adapter::IPOLotteryAbandonResponse& in,
                                 IPOLotteryAbandonRsp* out);

// ---- tender offers and NEEQ ----
// The order answers share one layout: counter_date, counter_order_id,
// cl_order_id, contract_id, ex_order_id from the answer's detail.
void ConvertTenderOfferOrderRsp(const biz_adapter_boost::TenderOfferOrderResponse& in,
                                TenderOfferOrderRsp* out);
// One instance per NEEQ order answer struct; Response is the answer message.
template <typename Response, typename Out>
void ConvertNEEQOrderRsp(const Response& in, Out* out);
void ConvertQueryPreOffereeUsableOrderQtyRsp(
    const biz_adapter_boost::QueryPreOffereeUsableOrderQtyResponse& in,
    QueryPreOffereeUsableOrderQtyRsp* out);
void ConvertTenderOfferInfoRecord(const biz_adapter_boost::TenderOfferInfoRecord& in,
                                  TenderOfferInfoRecord* out);
void ConvertTFSInvestorLimitedStockRecord(const biz_adapter_boost::TFSInvestorLimitedStockRecord& in,
                                          TFSInvestorLimitedStockRecord* out);
// answer_pos: the answer's pos_str, which the struct carries (not the
// record's own).
void ConvertNEEQSharesDetailRecord(const biz_adapter_boost::NEEQSharesDetailRecord& in,
                                   const std::string& answer_pos, NEEQSharesDetailRecord* out);
void ConvertNEEQSubscriptionResultsOfIPORecord(
    const biz_adapter_boost::NEEQSubscriptionResultsOfIPORecord& in, const std::string& answer_pos,
    NEEQSubscriptionResultsOfIPORecord* out);
void ConvertTenderOfferUserDetail(const biz_adapter_boost::TenderOfferUserDetail& in,
                                  TenderOfferUserDetail* out);

}  // namespace ZOR

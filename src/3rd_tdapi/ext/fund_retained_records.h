// Answer converters of the fund, retained-account and total-asset answers of
// the extended interface (internal): answer message or record into the
// application's struct.
//
// Each writes the fields after the account head and leaves the head to the
// handler, which zeroes the struct and fills the head first. A list
// converter overwrites every field it maps, so one struct serves all the
// records of an answer.
//
//   RetainedTradeDetail out{};
//   FillAccount(session, &out);
//   for (const auto& r : rsp.details()) { FillRetainedTrade(r, rsp.pos_str(), &out); ... }
//
// Conversions: texts are cut to the array size minus one and end with NUL;
// the fields that carry free text (names, remarks, messages) go from UTF-8 to
// the ANSI code page, the others are copied as received; a char field takes
// the first byte of its text (0 when empty, ' ' for a trade's oper_way);
// int16 fields take the low 16 bits; an instrument is "<market name>.<code>";
// a time in milliseconds becomes whole seconds (the full 64-bit quotient).
//
// They take no lock and read only their input and the market table; they run
// on the network thread.
#pragma once

#include <string>

#include "biz_adapter.pb.h"
#include "biz_adapter_boost.pb.h"
#include "ext/ext_fund_retained.h"

namespace ZOR {
namespace fund_retained {

// ---- single answers of the fund orders and settings ----
// The client order id of a fund order answer: copied whatever the answer's
// return code (empty when the answer has no detail).
void FillClOrderId(const biz_adapter_boost::FundOrderDetailRsp& in, FundOrderRsp* out);
void FillClOrderId(const biz_adapter_boost::FundPurchaseDetailRsp& in, FundPurchaseRsp* out);
// The rest, only for an answer that succeeded.
void FillFundOrderRsp(const biz_adapter_boost::FundOrderDetailRsp& in, FundOrderRsp* out);
void FillFundPurchaseRsp(const biz_adapter_boost::FundPurchaseDetailRsp& in,
                         FundPurchaseRsp* out);
void FillFundTransformRsp(const biz_adapter_boost::FundTransformResponse& in,
                          FundTransformRsp* out);
void FillFundTransformRsp(const biz_adapter_boost::FundSetBonusTypeResponse& in,
                          FundTransformRsp* out);
void FillFundReDepositRsp(const biz_adapter_boost::FundReDepositRspDetail& in,
                          FundReDepositRsp* out);
void FillCreatFundAccountRsp(const biz_adapter_boost::CreatFundAccountResponse& in,
                             CreatFundAccountRsp* out);
void FillSignFundRiskGgreementRsp(const biz_adapter_boost::SignFundRiskGgreementResponse& in,
                                  SignFundRiskGgreementRsp* out);
void FillSZLOFDividendMethodSetRsp(const biz_adapter_boost::SZLOFDividendMethodSetDetailRsp& in,
                                   SZLOFDividendMethodSetRsp* out);

// ---- records of the fund queries ----
void FillQueryFundBonusType(const biz_adapter_boost::QueryFundBonusTypeDetail& in,
                            QueryFundBonusTypeDetail* out);
void FillOfOrder(const biz_adapter_boost::OfOrderDetail& in, OfOrderDetail* out);
void FillOfPosition(const biz_adapter_boost::OfPositionDetail& in, OfPositionDetail* out);
void FillFundMarketData(const biz_adapter_boost::FundMarketDataDetail& in,
                        FundMarketDataDetail* out);
void FillFundAccountInfo(const biz_adapter_boost::FundAccountInfoDetail& in,
                         FundAccountInfoDetail* out);
void FillFundConfirmInfoJZ(const biz_adapter_boost::QueryFundConfirmInfoJZDetail& in,
                           QueryFundConfirmInfoJZDetail* out);
void FillFundSettleMent(const biz_adapter_boost::QueryFundSettleMentDetail& in,
                        QueryFundSettleMentDetail* out);
void FillFundHisTransac(const biz_adapter_boost::QueryFundHisTransacDetail& in,
                        QueryFundHisTransacDetail* out);

// ---- records of the total-asset breakdown ----
void FillTotalFundAsset(const biz_adapter::TotalFundAssetDetailRecord& in,
                        TotalFundAssetDetailRecord* out);

// ---- records of the retained-account queries ----
void FillRetainedFund(const biz_adapter_boost::RetainedFundDetail& in, RetainedFundDetail* out);
void FillRetainedFundType(const biz_adapter_boost::RetainedFundTypeDetail& in,
                          RetainedFundTypeDetail* out);
void FillFundByRetained(const biz_adapter_boost::FundDetailByRetained& in,
                        FundDetailByRetained* out);
void FillPositionByRetained(const biz_adapter_boost::PositionDetailByRetained& in,
                            PositionDetailByRetained* out);
void FillOrderByRetained(const biz_adapter_boost::OrderStatusDetailByRetained& in,
                         OrderStatusDetailByRetained* out);
// pos_str: the answer's paging position, which every record carries.
void FillRetainedCancelOrder(const biz_adapter_boost::RetainedCancelOrderDetail& in,
                             const std::string& pos_str, RetainedCancelOrderDetail* out);
void FillRetainedTrade(const biz_adapter_boost::RetainedTradeDetail& in,
                       const std::string& pos_str, RetainedTradeDetail* out);
void FillRetainedTradeTotal(const biz_adapter_boost::RetainedTradeListTotalDetail& in,
                            const std::string& pos_str, RetainedTradeListTotalDetail* out);

}  // namespace fund_retained
}  // namespace ZOR

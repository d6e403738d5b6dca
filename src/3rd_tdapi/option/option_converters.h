// Converters of the option answers, pushes and their records into the
// application's structs (internal).
//
// Each writes every field after the account head from one message (or one
// record of it); the caller zeroes the struct and fills the head first
// (ResetAnswer). Rules, as for the other interfaces' records: ids are copied
// as sent, cut to the array; free texts go from UTF-8 to the ANSI code page;
// an instrument is "<market name>.<code>" (".<code>" for a market number
// without a name); int16 fields take the low 16 bits of the message value;
// times are divided by 1000 toward zero and cut to 32 bits; msg is empty
// when ret_code is 0.
//
// They read only the message and the market table and take no lock; they
// run on the network thread. The record converters also serve the query
// answers whose records are these messages.
#pragma once

#include "3rd_tdapi/session/record_converters.h"
#include "OptionTraderApi.h"
#include "biz_adapter.pb.h"
#include "biz_adapter_option.pb.h"

namespace ZOR {

// ---- push records ----
void FillExercisePushDetail(const biz_adapter::ExercisePushDetail& in, ExercisePushDetail* out);
void FillCombOrderDetail(const biz_adapter::CombOrderDetail& in, CombOrderDetail* out);
void FillCombExerciseDetail(const biz_adapter::CombExerciseDetail& in, CombExerciseDetail* out);
void FillLockOrderDetail(const biz_adapter::LockOrderDetail& in, LockOrderDetail* out);
void FillTransferStockPositionRecord(const biz_adapter::TransferStockPositionRecord& in,
                                     TransferStockPositionRecord* out);

// ---- single answers ----
void FillExerciseRsp(const biz_adapter::ExerciseResponse& in, ExerciseRsp* out);
void FillCancelRsp(const biz_adapter::CancelExerciseResponse& in, CancelExerciseRsp* out);
void FillCancelRsp(const biz_adapter::CancelCombExerciseResponse& in, CancelCombExerciseRsp* out);
void FillCombOrderRsp(const biz_adapter::CombOrderResponse& in, CombOrderRsp* out);
void FillCombExerciseRsp(const biz_adapter::CombExerciseResponse& in, CombExerciseRsp* out);
void FillLockStockRsp(const biz_adapter::LockStockResponse& in, LockStockRsp* out);
void FillTransferStockPositionRsp(const biz_adapter::TransferStockPositionResponse& in,
                                  TransferStockPositionRsp* out);

// ---- the session's fund answer in its option form ----
void FillOptionFundDetail(const biz_adapter::FundDetail& in, OptionFundDetail* out);

// Current-day query answers.
void FillPositionLimitsDetail(const biz_adapter::PositionLimitsDetail& in, PositionLimitsDetail* out);
void FillQueryAmountLimitsRsp(const biz_adapter::QueryAmountLimitsResponse& in,
                              QueryAmountLimitsRsp* out);
void FillQueryOptionMarginRiskRsp(const biz_adapter::QueryOptionMarginRiskResponse& in,
                                  QueryOptionMarginRiskRsp* out);
void FillQueryOptionMaxOrderVolumeRsp(const biz_adapter::QueryOptionMaxOrderVolumeResponse& in,
                                      QueryOptionMaxOrderVolumeRsp* out);

void FillContractInfoDetail(const biz_adapter::ContractInfo& in, ContractInfoDetail* out);
void FillCombContractInfoDetail(const biz_adapter::CombContractInfo& in,
                                CombContractInfoDetail* out);
void FillCombPositionDetail(const biz_adapter::CombPositionDetail& in, CombPositionDetail* out);
void FillCombPositionSubDetail(const biz_adapter::CombPositionSubDetail& in,
                               CombPositionSubDetail* out);
void FillSplitCombMarginDifferenceRsp(const biz_adapter::QuerySplitCombMarginDifferenceResponse& in,
                                      QuerySplitCombMarginDifferenceRsp* out);
void FillExerciseAppointmentDetail(const biz_adapter::ExerciseAppointmentDetail& in,
                                   ExerciseAppointmentDetail* out);

// History query records: every field from the message field of its name.
void FillQueryOptionOrderHistoryDetail(const biz_adapter::QueryOptionOrderHistoryDetail& in, QueryOptionOrderHistoryDetail* out);
void FillQueryOptionTradeHistoryDetail(const biz_adapter::QueryOptionTradeHistoryDetail& in, QueryOptionTradeHistoryDetail* out);
void FillQueryExerciseAppointmentHistoryDetail(const biz_adapter::QueryExerciseAppointmentHistoryDetail& in, QueryExerciseAppointmentHistoryDetail* out);
void FillQueryOptionDeliveryHistoryDetail(const biz_adapter::QueryOptionDeliveryHistoryDetail& in, QueryOptionDeliveryHistoryDetail* out);
void FillQueryExerciseDeliveryHistoryDetail(const biz_adapter::QueryExerciseDeliveryHistoryDetail& in, QueryExerciseDeliveryHistoryDetail* out);
void FillQueryOptionContractAssetHistoryDetail(const biz_adapter::QueryOptionContractAssetHistoryDetail& in, QueryOptionContractAssetHistoryDetail* out);
void FillQueryOptionDeliveryNettingHistoryDetail(const biz_adapter::QueryOptionDeliveryNettingHistoryDetail& in, QueryOptionDeliveryNettingHistoryDetail* out);
void FillQueryOptionCombPositionHistoryDetail(const biz_adapter::QueryOptionCombPositionHistoryDetail& in, QueryOptionCombPositionHistoryDetail* out);
void FillQueryOptionSettlementHistoryDetail(const biz_adapter::QueryOptionSettlementHistoryDetail& in, QueryOptionSettlementHistoryDetail* out);
void FillQueryOptionCombStrategyFileDetail(const biz_adapter::QueryOptionCombStrategyFileDetail& in, QueryOptionCombStrategyFileDetail* out);

}  // namespace ZOR

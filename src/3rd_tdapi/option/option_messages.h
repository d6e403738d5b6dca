// The business messages of the option interface as tables (internal): which
// request class each operation sends, and which answer class, answer struct,
// callback and list ending each received type has. The senders, the
// parsers, the dispatcher and the tests are all driven by these rows.
//
// All option messages (and the three fund and position answers of the
// session's own requests) live in package biz_adapter. A request row X(Name)
// stands for biz_adapter::Name##Request sent as biz_adapter::k##Name##Request;
// its answer is biz_adapter::Name##Response, type k##Name##Response.
//
// Adding a query: one request row, one answer row (the ending and the
// converter say everything the handler does), and the operation's body.
#pragma once

#include "biz_adapter.pb.h"
#include "biz_adapter_option.pb.h"

// The requests the option interface builds itself.
#define ZOR_OPTION_REQUEST_ROWS(X) \
    X(Exercise)                    \
    X(CancelExercise)              \
    X(CombOrder)                   \
    X(CombExercise)                \
    X(CancelCombExercise)          \
    X(LockStock)                   \
    X(TransferStockPosition)       \
    X(QueryExercise)               \
    X(QueryExerciseList)           \
    X(QueryLockStockList)          \
    X(QueryCombOrderList)          \
    X(QueryCombExerciseList)       \
    X(QueryStockPosition)          \
    X(QueryLockPositionList)       \
    X(QueryOptionInquiryStockPositions) \
    X(QueryPositionLimits)         \
    X(QueryAmountLimits)           \
    X(QueryOptionMarginRisk)       \
    X(QueryOptionMaxOrderVolume)   \
    X(QueryContractInfo)           \
    X(QueryCombContractInfo)       \
    X(QueryCombPositionList)       \
    X(QueryCombPositionSubDetailList) \
    X(QuerySplitCombMarginDifference) \
    X(QueryExerciseAppointment)    \
    X(QueryOptionOrderHistory) \
    X(QueryOptionTradeHistory) \
    X(QueryExerciseAppointmentHistory) \
    X(QueryOptionDeliveryHistory) \
    X(QueryExerciseDeliveryHistory) \
    X(QueryOptionContractAssetHistory) \
    X(QueryOptionCombPositionHistory) \
    X(QueryOptionSettlementHistory) \
    X(QueryOptionDeliveryNettingHistory) \
    X(QueryOptionCombStrategyFile) \
    X(QueryTransferStockPositionHistory)

// The answers of the dispatcher: X(Name, Struct, Callback, Ending, Failure,
// Fill). Ending (OptionShape, option_dispatch.cc) says how many calls an
// answer makes and which carries is_last; Failure (OnRefusal) what a single
// answer's struct holds after a refusal; Fill converts the answer (kSingle) or one record (the others)
// into the struct after its account head.
#define ZOR_OPTION_ANSWER_ROWS(X)                                                                  \
    X(QueryFund, OptionFundDetail, OnQueryFundRsp, kFirstRecord, kHeadOnly, FillOptionFundDetail)  \
    X(QueryPositionList, OptionPositionDetail, OnQueryPositionRsp, kStreamed, kHeadOnly,           \
      FillOptionPositionDetail)                                                                    \
    X(QueryPosition, OptionPositionDetail, OnQueryPositionRsp, kSingleRecord, kHeadOnly,           \
      FillOptionPositionDetail)                                                                    \
    X(Exercise, ExerciseRsp, OnExerciseRsp, kSingle, kFieldsWithoutHead, FillExerciseRsp)          \
    X(CancelExercise, CancelExerciseRsp, OnCancelExerciseRsp, kSingle, kHeadOnly, FillCancelRsp)   \
    X(CombOrder, CombOrderRsp, OnCombOrderRsp, kSingle, kHeadAndFields, FillCombOrderRsp)          \
    X(CombExercise, CombExerciseRsp, OnCombExerciseRsp, kSingle, kHeadAndFields,                   \
      FillCombExerciseRsp)                                                                         \
    X(CancelCombExercise, CancelCombExerciseRsp, OnCancelCombExerciseRsp, kSingle, kHeadAndFields, \
      FillCancelRsp)                                                                               \
    X(LockStock, LockStockRsp, OnLockStockRsp, kSingle, kHeadAndFields, FillLockStockRsp)          \
    X(TransferStockPosition, TransferStockPositionRsp, OnTransferStockPositionRsp, kSingle,        \
      kHeadAndFields, FillTransferStockPositionRsp)                                               \
    X(QueryExercise, ExercisePushDetail, OnQueryExerciseRsp, kSingleRecord, kHeadOnly,             \
      FillExercisePushDetail)                                                                      \
    X(QueryExerciseList, ExercisePushDetail, OnQueryExerciseRsp, kPagedClosing, kHeadOnly,         \
      FillExercisePushDetail)                                                                      \
    X(QueryLockStockList, LockOrderDetail, OnQueryLockStockListRsp, kPagedClosing, kHeadOnly,      \
      FillLockOrderDetail)                                                                         \
    X(QueryCombOrderList, CombOrderDetail, OnQueryCombOrderRsp, kCombOrderList, kHeadOnly,         \
      FillCombOrderDetail)                                                                         \
    X(QueryCombExerciseList, CombExerciseDetail, OnQueryCombExerciseRsp, kPagedClosing, kHeadOnly, \
      FillCombExerciseDetail)                                                                      \
    X(QueryStockPosition, PositionDetail, OnQueryStockPositionRsp, kPlainList, kHeadOnly,          \
      FillPositionDetail)                                                                          \
    X(QueryLockPositionList, PositionDetail, OnQueryLockPositionListRsp, kPlainList, kHeadOnly,    \
      FillPositionDetail)                                                                          \
    X(QueryOptionInquiryStockPositions, PositionDetail, OnQueryOptionInquiryStockPositionsRsp,     \
      kPlainList, kHeadOnly, FillPositionDetail)                                                   \
    X(QueryPositionLimits, PositionLimitsDetail, OnQueryPositionLimitsRsp, kPlainList, kHeadOnly,  \
      FillPositionLimitsDetail)                                                                    \
    X(QueryAmountLimits, QueryAmountLimitsRsp, OnQueryAmountLimitsRsp, kSingle, kHeadOnly,         \
      FillQueryAmountLimitsRsp)                                                                    \
    X(QueryOptionMarginRisk, QueryOptionMarginRiskRsp, OnQueryOptionMarginRiskRsp, kSingle,        \
      kHeadOnly, FillQueryOptionMarginRiskRsp)                                                     \
    X(QueryOptionMaxOrderVolume, QueryOptionMaxOrderVolumeRsp, OnQueryOptionMaxOrderVolumeRsp,     \
      kSingle, kHeadOnly, FillQueryOptionMaxOrderVolumeRsp)                                        \
    X(QueryContractInfo, ContractInfoDetail, OnQueryContractInfoRsp, kStreamed, kHeadOnly,         \
      FillContractInfoDetail)                                                                      \
    X(QueryCombContractInfo, CombContractInfoDetail, OnQueryCombContractInfoRsp, kStreamed,        \
      kHeadOnly, FillCombContractInfoDetail)                                                       \
    X(QueryCombPositionList, CombPositionDetail, OnQueryCombPositionListRsp, kPlainList,           \
      kHeadOnly, FillCombPositionDetail)                                                           \
    X(QueryCombPositionSubDetailList, CombPositionSubDetail, OnQueryCombPositionSubDetailListRsp,  \
      kPlainList, kHeadOnly, FillCombPositionSubDetail)                                            \
    X(QuerySplitCombMarginDifference, QuerySplitCombMarginDifferenceRsp,                           \
      OnQuerySplitCombMarginDifferenceRsp, kSingle, kHeadOnly, FillSplitCombMarginDifferenceRsp)   \
    X(QueryExerciseAppointment, ExerciseAppointmentDetail, OnQueryExerciseAppointmentRsp,          \
      kPlainList, kHeadOnly, FillExerciseAppointmentDetail) \
    X(QueryOptionOrderHistory, QueryOptionOrderHistoryDetail, OnQueryOptionOrderHistoryRsp, kPlainList, kHeadOnly, FillQueryOptionOrderHistoryDetail) \
    X(QueryOptionTradeHistory, QueryOptionTradeHistoryDetail, OnQueryOptionTradeHistoryRsp, kPlainList, kHeadOnly, FillQueryOptionTradeHistoryDetail) \
    X(QueryExerciseAppointmentHistory, QueryExerciseAppointmentHistoryDetail, OnQueryExerciseAppointmentHistoryRsp, kPlainList, kHeadOnly, FillQueryExerciseAppointmentHistoryDetail) \
    X(QueryOptionDeliveryHistory, QueryOptionDeliveryHistoryDetail, OnQueryOptionDeliveryHistoryRsp, kPlainList, kHeadOnly, FillQueryOptionDeliveryHistoryDetail) \
    X(QueryExerciseDeliveryHistory, QueryExerciseDeliveryHistoryDetail, OnQueryExerciseDeliveryHistoryRsp, kPlainList, kHeadOnly, FillQueryExerciseDeliveryHistoryDetail) \
    X(QueryOptionContractAssetHistory, QueryOptionContractAssetHistoryDetail, OnQueryOptionContractAssetHistoryRsp, kPlainList, kHeadOnly, FillQueryOptionContractAssetHistoryDetail) \
    X(QueryOptionCombPositionHistory, QueryOptionCombPositionHistoryDetail, OnQueryOptionCombPositionHistoryRsp, kPlainList, kHeadOnly, FillQueryOptionCombPositionHistoryDetail) \
    X(QueryOptionSettlementHistory, QueryOptionSettlementHistoryDetail, OnQueryOptionSettlementHistoryRsp, kPlainList, kHeadOnly, FillQueryOptionSettlementHistoryDetail) \
    X(QueryOptionDeliveryNettingHistory, QueryOptionDeliveryNettingHistoryDetail, OnQueryOptionDeliveryNettingHistoryRsp, kPlainList, kHeadOnly, FillQueryOptionDeliveryNettingHistoryDetail) \
    X(QueryOptionCombStrategyFile, QueryOptionCombStrategyFileDetail, OnQueryOptionCombStrategyFileRsp, kListClosing, kHeadOnly, FillQueryOptionCombStrategyFileDetail) \
    X(QueryTransferStockPositionHistory, TransferStockPositionRecord, OnQueryTransferStockPositionHistoryRsp, kPlainList, kHeadOnly, FillTransferStockPositionRecord)

// The pushes: X(Name, Struct, Callback, Fill); biz_adapter::Name arrives as
// biz_adapter::k##Name and carries one record in `detail`.
#define ZOR_OPTION_PUSH_ROWS(X)                                                              \
    X(ExercisePush, ExercisePushDetail, OnExerciseStatus, FillExercisePushDetail)            \
    X(CombOrderPush, CombOrderDetail, OnCombOrderStatus, FillCombOrderDetail)                \
    X(CombExercisePush, CombExerciseDetail, OnCombExerciseStatus, FillCombExerciseDetail)    \
    X(LockStockPush, LockOrderDetail, OnLockStockStatus, FillLockOrderDetail)                \
    X(TransferStockPositionPush, TransferStockPositionRecord, OnTransferStockPositionStatus, \
      FillTransferStockPositionRecord)

// The business messages of the stock and credit interface as tables
// (internal): which request class each operation sends under which message
// type, and which answer class, answer struct and callback each received
// type reaches. Every table is an X-macro so that the senders, the parsers,
// the dispatcher and the tests are all driven by the same rows.
//
// A request row X(ns, Name) stands for the class ns::Name##Request sent as
// message type ns::k##Name##Request; its answer is ns::Name##Response with
// type ns::k##Name##Response (one more).
#pragma once

#include "biz_adapter.pb.h"
#include "biz_adapter_boost.pb.h"

// The 46 requests the interface builds itself (the session builds the rest).
#define ZOR_TRADER_REQUEST_ROWS(X)                   \
    X(biz_adapter, QueryETFBasicInfo)                \
    X(biz_adapter, QueryETFBasketInfo)               \
    X(biz_adapter, QueryIPOStock)                    \
    X(biz_adapter, QueryIPOMaxPurchase)              \
    X(biz_adapter, QueryHKRate)                      \
    X(biz_adapter, QueryHKStock)                     \
    X(biz_adapter, QueryHKFund)                      \
    X(biz_adapter, QueryHKMinPriceUnit)              \
    X(biz_adapter, QueryHKTradeCalendar)             \
    X(biz_adapter, CreditNoTrade)                    \
    X(biz_adapter, CreditPayBack)                    \
    X(biz_adapter, QueryCreditStock)                 \
    X(biz_adapter, QueryCreditAssets)                \
    X(biz_adapter, QueryCreditFinance)               \
    X(biz_adapter, QueryCreditShortsell)             \
    X(biz_adapter, QueryCreditRepayAmount)           \
    X(biz_adapter, QueryCreditRepayStock)            \
    X(biz_adapter, QueryOrderMaxCount)               \
    X(biz_adapter, QueryStockHolderAccountLevel)     \
    X(biz_adapter, QueryCreditMortgageHold)          \
    X(biz_adapter, ExtendLockSecurity)               \
    X(biz_adapter, QueryLockSecurityDetail)          \
    X(biz_adapter, QueryLockSecurityExtension)       \
    X(biz_adapter, AppointContractDirectRepay)       \
    X(biz_adapter, TransferFundBetweenSecuids)       \
    X(biz_adapter, QueryCreditSecurityQty)           \
    X(biz_adapter, QueryETFTradeList)                \
    X(biz_adapter, QueryCreditDebtsCollect)          \
    X(biz_adapter, QueryCustMarginAvl)               \
    X(biz_adapter, QueryCreditStkLock)               \
    X(biz_adapter, QueryCreditContract)              \
    X(biz_adapter, QueryCreditPreMaturityDebts)      \
    X(biz_adapter, CreditDebtsDelayApply)            \
    X(biz_adapter, QueryCreditDebtsDelayApplyResult) \
    X(biz_adapter, QueryCreditVote)                  \
    X(biz_adapter, QueryCreditVoteCount)             \
    X(biz_adapter, QuerySecurityBaseInfo)            \
    X(biz_adapter, QueryVotingProposal)              \
    X(biz_adapter, QueryCreditDebtsFlow)             \
    X(biz_adapter, AppointContractSellStockRepay)    \
    X(biz_adapter, QueryCreditDebts)                 \
    X(biz_adapter, QueryCreditAssetFlow)             \
    X(biz_adapter, QueryStkConcentration)            \
    X(biz_adapter, QueryFundMaxWithdraw)             \
    X(biz_adapter_boost, QueryNetVoteOrder)          \
    X(biz_adapter_boost, ETFSubscriptCancel)

// The answers the dispatcher reads as business messages with fix_param:
// X(ns, Name, Struct, Callback). Struct is what the callback receives
// (int64_t for the transfer amount). 900055 is not here: its two callbacks
// are told apart by the pending-GUID map.
#define ZOR_TRADER_ANSWER_ROWS(X)                                                                  \
    X(biz_adapter, QueryFund, FundDetail, OnQueryFundRsp)                                          \
    X(biz_adapter, QueryPositionList, PositionDetail, OnQueryPositionRsp)                          \
    X(biz_adapter, QueryPosition, PositionDetail, OnQueryPositionRsp)                              \
    X(biz_adapter, QueryETFBasicInfo, ETFBasicInfoDetail, OnQueryETFBasicInfoRsp)                  \
    X(biz_adapter, QueryETFBasketInfo, ETFBasketInfoDetail, OnQueryETFBasketInfoRsp)               \
    X(biz_adapter, QueryIPOStock, IPOStockDetail, OnQueryIPOStockRsp)                              \
    X(biz_adapter, QueryIPOMaxPurchase, IPOMaxPurchaseDetail, OnQueryIPOMaxPurchaseRsp)            \
    X(biz_adapter, QueryHKRate, HKRateDetail, OnQueryHKRateRsp)                                    \
    X(biz_adapter, QueryHKStock, HKStockDetail, OnQueryHKStockRsp)                                 \
    X(biz_adapter, QueryHKFund, HKFundDetail, OnQueryHKFundRsp)                                    \
    X(biz_adapter, QueryHKMinPriceUnit, HKMinPriceUnitDetail, OnQueryHKMinPriceUnitRsp)            \
    X(biz_adapter, QueryHKTradeCalendar, HKTradeCalendarDetail, OnQueryHKTradeCalendarRsp)         \
    X(biz_adapter, CreditPayBack, CreditPayBackRsp, OnCreditPayBackRsp)                            \
    X(biz_adapter, QueryCreditStock, CreditStockDetail, OnQueryCreditStockRsp)                     \
    X(biz_adapter, QueryCreditAssets, CreditAssetsDetail, OnQueryCreditAssetsRsp)                  \
    X(biz_adapter, QueryCreditFinance, CreditFinanceDetail, OnQueryCreditFinanceRsp)               \
    X(biz_adapter, QueryCreditShortsell, CreditShortsellDetail, OnQueryCreditShortsellRsp)         \
    X(biz_adapter, QueryCreditRepayAmount, QueryCreditRepayAmountRsp, OnQueryCreditRepayAmountRsp) \
    X(biz_adapter, QueryCreditRepayStock, CreditRepayStockDetail, OnQueryCreditRepayStockRsp)      \
    X(biz_adapter, QueryOrderMaxCount, QueryOrderMaxCountRsp, OnQueryOrderMaxCountRsp)             \
    X(biz_adapter, QueryStockHolderAccountLevel, QueryStockHolderAccountLevelRsp,                  \
      OnQueryStockHolderAccountLevelRsp)                                                           \
    X(biz_adapter, QueryCreditMortgageHold, MortgageHoldDetail, OnQueryCreditMortgageHoldRsp)      \
    X(biz_adapter, ExtendLockSecurity, ExtendLockSecurityRsp, OnExtendLockSecurityRsp)             \
    X(biz_adapter, QueryLockSecurityDetail, LockSecurityDetail, OnQueryLockSecurityDetailRsp)      \
    X(biz_adapter, QueryLockSecurityExtension, LockSecurityExtensionDetail,                        \
      OnQueryLockSecurityExtensionRsp)                                                             \
    X(biz_adapter, AppointContractDirectRepay, CreditPayBackRsp, OnAppointContractDirectRepayRsp)  \
    X(biz_adapter, TransferFundBetweenSecuids, int64_t, OnTransferFundBetweenSecuidsRsp)           \
    X(biz_adapter, QueryCreditSecurityQty, CreditSecurityQtyDetail, OnQueryCreditSecurityQtyRsp)   \
    X(biz_adapter, QueryETFTradeList, TradeDetail, OnQueryTradeRsp)                                \
    X(biz_adapter, QueryCreditDebtsCollect, CreditDebtsCollectDetail,                              \
      OnQueryCreditDebtsCollectRsp)                                                                \
    X(biz_adapter, QueryCustMarginAvl, QueryCustMarginAvlRsp, OnQueryCustMarginAvlRsp)             \
    X(biz_adapter, QueryCreditStkLock, CreditStkLockDetail, OnQueryCreditStkLockRsp)               \
    X(biz_adapter, QueryCreditContract, QueryCreditContractRsp, OnQueryCreditContractRsp)          \
    X(biz_adapter, QueryCreditPreMaturityDebts, CreditPreMaturityDebtsDetail,                      \
      OnQueryCreditPreMaturityDebtsRsp)                                                            \
    X(biz_adapter, CreditDebtsDelayApply, CreditDebtsDelayApplyRsp, OnCreditDebtsDelayApplyRsp)    \
    X(biz_adapter, QueryCreditDebtsDelayApplyResult, CreditDebtsDelayApplyResultDetail,            \
      OnQueryCreditDebtsDelayApplyResultRsp)                                                       \
    X(biz_adapter, QueryCreditVote, CreditVoteResultDetail, OnQueryCreditVoteRsp)                  \
    X(biz_adapter, QueryCreditVoteCount, QueryCreditVoteCountRsp, OnQueryCreditVoteCountRsp)       \
    X(biz_adapter, QuerySecurityBaseInfo, SecurityBaseInfoDetail, OnQuerySecurityBaseInfoRsp)      \
    X(biz_adapter, QueryVotingProposal, VotingProposalDetail, OnQueryVotingProposalRsp)            \
    X(biz_adapter, QueryCreditDebtsFlow, CreditDebtsFlowRecord, OnQueryCreditDebtsFlowRsp)         \
    X(biz_adapter, QueryCreditDebts, CreditDebtsRecord, OnQueryCreditDebtsRsp)                     \
    X(biz_adapter, QueryCreditAssetFlow, CreditAssetFlowRecord, OnQueryCreditAssetFlowRsp)         \
    X(biz_adapter, QueryStkConcentration, StkConcentrationDetail, OnQueryStkConcentrationRsp)      \
    X(biz_adapter, QueryFundMaxWithdraw, WithdrawDetail, OnQueryFundMaxWithdrawRsp)                \
    X(biz_adapter, QueryTradeListTotal, TradeDetail, OnQueryTradeListTotalRsp)                     \
    X(biz_adapter_boost, QueryNetVoteOrder, QryNetVoteOrderRspRecord, OnQueryNetVoteOrderRsp)      \
    X(biz_adapter_boost, ETFSubscriptCancel, ETFSubscriptCancelRsp, OnETFSubscriptCancelRsp)

// The micro-service answers of this interface: X(msgtype, Struct, Callback).
#define ZOR_TRADER_MS_ANSWER_ROWS(X)                                              \
    X(910001, PHXXDetail, OnQueryPHXXRsp)                                         \
    X(910005, HisTranListDetail, OnQueryHisTranListRsp)                           \
    X(910007, MarkDeliveOrderDetail, OnQueryMarkDeliveOrderRsp)                   \
    X(910009, StateOrderDetail, OnQueryStateOrderRsp)                             \
    X(910011, LSWTCXDetail, OnQueryHisOrderListRsp)                               \
    X(910013, BankSecTransferRsp, OnBankSecTransferRsp)                           \
    X(910015, QueryBankBalanceRsp, OnQueryBankBalanceRsp)                         \
    X(910017, BankSecurTransferDetail, OnQueryBankSecurTransferRsp)               \
    X(910019, HisBankSecurTransDetail, OnQueryHisBankSecurTransRsp)               \
    X(910021, AvailableAmtTransferRsp, OnAvailableAmtTransferRsp)                 \
    X(910023, DayAdversInquireDetail, OnQueryDayAdversInquireRsp)                 \
    X(910031, BankInfoDetail, OnQueryBankInfoRsp)                                 \
    X(910033, ZQXXDetail, OnQueryZQXXRsp)                                         \
    X(910041, PasswordModifyRsp, OnPasswordModifyRsp)                             \
    X(910043, OnlineVotingRightsDetail, OnQueryOnlineVotingRightsRsp)             \
    X(910045, OnlineVotingResultDetail, OnQueryOnlineVotingResultRsp)             \
    X(910047, OnlineAvailableVotingNumDetail, OnQueryOnlineAvailableVotingNumRsp) \
    X(910053, HKHisOrderRecord, OnQueryHKHisOrderListRsp)                         \
    X(910063, ExchangeListsNewRecord, OnQueryExchangeListsNewRsp)                 \
    X(910075, NetVotingOrderNewRsp, OnNetVotingOrderNewRsp)                       \
    X(910077, CreditVoteNewRsp, OnCreditVoteNewRsp)                               \
    X(910081, MSCashRecord, OnQueryMSCashRsp)                                     \
    X(910083, MSPositionsRecord, OnQueryMSPositionsRsp)                           \
    X(910085, MSCreditDebtsFlowRecord, OnQueryMSCreditDebtsFlowRsp)

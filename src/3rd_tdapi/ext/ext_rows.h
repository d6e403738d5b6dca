// The binding table of the extended interface (internal): one row per
// operation, kept as X-macro tables in one file per business family
// (ext_rows_<family>.h) so that the dispatcher, the sender and parser
// instances, the declarations of the handlers and the tests are all driven by
// the same rows.
//
// A business row X(Slot, Op, Ns, Msg, Type, Callback, Struct, Head, Shape, FailPos):
//
//   | column   | meaning                                                        |
//   |----------|----------------------------------------------------------------|
//   | Slot     | the operation's place among ExtTraderApi's own operations      |
//   | Op       | operation; its handler is ExtTraderApiImpl::On<Op>Response     |
//   | Ns, Msg  | request Ns::Msg##Request, answer Ns::Msg##Response             |
//   | Type     | request message type; the answer's is Type + 1                 |
//   | Callback | the ExtTraderSpi callback of the answer                        |
//   | Struct   | the answer struct the callback receives                        |
//   | Head     | account head order: A, B, or None (never filled)               |
//   | Shape    | how the answer is delivered (ExtShape, ext_answers.h)    |
//   | FailPos  | pos_str of a failed list answer: Answer (its own) or Empty     |
//
// A micro-service row X(Slot, Op, Type, Callback, Struct, Head): the request
// travels as a micro-service call of message type Type, the answer as Type + 1.
//
// For every row, ext_rows::<Op> holds the row's columns as types and
// constants (the row traits) that the shapes and the tests use.
#pragma once

#include <cstdint>

#include "3rd_tdapi/ext/ext_rows_block_hk_etf_neeq.h"
#include "3rd_tdapi/ext/ext_rows_bond.h"
#include "3rd_tdapi/ext/ext_rows_fund_retained.h"
#include "3rd_tdapi/ext/ext_rows_micro_service.h"
#include "3rd_tdapi/ext/ext_rows_sz_bond.h"
#include "3rd_tdapi/session/session_templates.h"
#include "ExtTraderApi.h"
#include "biz_adapter.pb.h"
#include "biz_adapter_block.pb.h"
#include "biz_adapter_bond.pb.h"
#include "biz_adapter_boost.pb.h"
#include "biz_adapter_hkex.pb.h"
#include "microservice.pb.h"

// The 103 business rows.
#define ZOR_EXT_BUSINESS_ROWS(X)         \
    ZOR_EXT_ROWS_BLOCK_HK_ETF_NEEQ(X)    \
    ZOR_EXT_ROWS_FUND_RETAINED(X)        \
    ZOR_EXT_ROWS_BOND(X)                 \
    ZOR_EXT_ROWS_SZ_BOND(X)

// The 90 answer structs that receive an account head (one head filler each).
#define ZOR_EXT_HEAD_STRUCTS(X) \
    X(FundReDepositRsp) \
    X(TenderOfferOrderRsp) \
    X(TenderOfferInfoRecord) \
    X(TFSInvestorLimitedStockRecord) \
    X(QueryPreOffereeUsableOrderQtyRsp) \
    X(NEEQOrderRsp) \
    X(NEEQDelistOrderRsp) \
    X(NEEQTransactionOrderRsp) \
    X(NEEQDelistTransactionOrderRsp) \
    X(NEEQBlockTradeOrderRsp) \
    X(NEEQTenderOfferOrderRsp) \
    X(NEEQSharesDetailRecord) \
    X(NEEQSubscriptionResultsOfIPORecord) \
    X(TenderOfferUserDetail) \
    X(BlockPreOrderRsp) \
    X(BlockPreOrderDetail) \
    X(CancelBlockPreOrderRsp) \
    X(DeptRightsDetail) \
    X(BlockOrderRsp) \
    X(CancelBlockOrderRsp) \
    X(BlockMarketDataDetail) \
    X(HKCompanyBusinessApplyRsp) \
    X(HKCorporateActionAndVoteRecord) \
    X(ETFOfflineSubscribeRsp) \
    X(ETFStkSubscribeAbleQtyDetail) \
    X(QueryETFSubscribeInfoDetail) \
    X(SZLOFDividendMethodSetRsp) \
    X(FundOrderRsp) \
    X(FundPurchaseRsp) \
    X(FundTransformRsp) \
    X(OfOrderDetail) \
    X(OfPositionDetail) \
    X(FundMarketDataDetail) \
    X(CreatFundAccountRsp) \
    X(FundAccountInfoDetail) \
    X(NewPrivatePlacementBondOrderRsp) \
    X(NewPrivatePlacementBondCancelOrderRsp) \
    X(NewPrivateBondAviCancelOrderRecord) \
    X(SolidChargeOrderRecord) \
    X(QueryQuotationDetail) \
    X(NegotiatedRepurchaseOrderDetail) \
    X(NegotiatedRepurchaseDealperDetail) \
    X(NegotiatedRepurchaseOrderCancelRsp) \
    X(NegotiatedRepurchaseRejectRsp) \
    X(RepurchaseIndexDetail) \
    X(UnexpiredRepurchaseContractDetail) \
    X(QueryContractBuyBackUnexpiredAmtRsp) \
    X(QueryContractBuyBackUnsettledInfoDetail) \
    X(BondOrderRsp) \
    X(QuerySZBondContractBuyBackTransmitTradeDetail) \
    X(QuerySZBondContractBuyBackPledgeAvailableStkDetail) \
    X(QuerySZBondContractBuyBackPledgeMemberDetail) \
    X(QuerySZBondContractBuyBackPledgeUnexpiredDetail) \
    X(QuerySZBondContractBuyBackPledgeStkDetail) \
    X(BondContractBuyBackPledgeOccupyDaysDetail) \
    X(QueryCustStandardNewBondDetail) \
    X(QueryBondReverseTradeListDetail) \
    X(QueryUnexpiredBondReverseInfoDetail) \
    X(QueryBondPledgeAvailableDiscountDetail) \
    X(RetainedFundDetail) \
    X(RetainedFundTypeDetail) \
    X(FundDetailByRetained) \
    X(PositionDetailByRetained) \
    X(OrderStatusDetailByRetained) \
    X(RetainedCancelOrderDetail) \
    X(RetainedTradeDetail) \
    X(RetainedTradeListTotalDetail) \
    X(IPOLotteryAbandonRsp) \
    X(HKStockVoteRsp) \
    X(SZBondOrderDetail) \
    X(SZBondOrderExtendInfoDetail) \
    X(SZBondHisOrderDetail) \
    X(SZBondMarketBidAppointmentDetail) \
    X(SZBondCustomerBidAppointmentDetail) \
    X(BondHistoryTradingDetail) \
    X(SZBondOrderCancelRsp) \
    X(SZBondForwardInquiryDetail) \
    X(SZBondForwardQuotationDetail) \
    X(SZBondPerOrderInfoOfClickDealDetail) \
    X(SZBondTradingBusinessReferenceInfoDetail) \
    X(BondHisOrderExtInfoRecord) \
    X(SZBondNegotiatedTradeOrderRecord) \
    X(SZBondTradeListRecord) \
    X(BondAuctionsTradeHisAppointmentRecord) \
    X(SZBondAuctionsTradeBidMarketOrderRecord) \
    X(TotalFundAssetDetailRecord) \
    X(QueryFundConfirmInfoJZDetail) \
    X(QueryFundSettleMentDetail) \
    X(QueryFundHisTransacDetail) \
    X(SignFundRiskGgreementRsp)

namespace ZOR {

// Order of the account head in an answer struct.
enum class ExtHead { A, B, None };

// How a row's answer reaches its callback (ext_answers.h has the rules).
enum class ExtShape {
    Single,           // one call; fields copied on success
    SingleAlways,     // one call; the converter runs whatever the result
    Finished,         // list: is_last on the last record unless finished; closing call when finished
    Last,             // list: is_last on the last record; no closing call
    Closing,          // list: no record is_last; closing call after every non-empty list
    Unmarked,         // list whose callback has no is_last: one call per record
};

// The pos_str passed with a failed list answer.
enum class ExtFailPos { Empty, Answer };

namespace ext_rows {

#define ZOR_EXT_ROW_TRAITS(Slot, Op, Ns, Msg, Type, Callback, StructT, HeadT, ShapeT, FailPosT) \
    struct Op {                                                                                \
        static constexpr int kSlot = Slot;                                                      \
        static constexpr const char* kName = #Op;                                               \
        static constexpr const char* kPackage = #Ns;                                            \
        static constexpr const char* kMessage = #Msg;                                           \
        static constexpr int32_t kRequestType = Type;                                           \
        static constexpr int32_t kAnswerType = Type + 1;                                        \
        using Request = Ns::Msg##Request;                                                       \
        using Response = Ns::Msg##Response;                                                     \
        using Struct = StructT;                                                                 \
        static constexpr auto kCallback = &ExtTraderSpi::Callback;                              \
        static constexpr const char* kCallbackName = #Callback;                                 \
        static constexpr ExtHead kHead = ExtHead::HeadT;                                        \
        static constexpr ExtShape kShape = ExtShape::ShapeT;                                    \
        static constexpr ExtFailPos kFailPos = ExtFailPos::FailPosT;                            \
    };
ZOR_EXT_BUSINESS_ROWS(ZOR_EXT_ROW_TRAITS)
#undef ZOR_EXT_ROW_TRAITS

#define ZOR_EXT_MS_ROW_TRAITS(Slot, Op, Type, Callback, StructT, HeadT) \
    struct Op {                                                        \
        static constexpr int kSlot = Slot;                              \
        static constexpr const char* kName = #Op;                       \
        static constexpr int32_t kRequestType = Type;                   \
        static constexpr int32_t kAnswerType = Type + 1;                \
        using Struct = StructT;                                         \
        static constexpr auto kCallback = &ExtTraderSpi::Callback;      \
        static constexpr const char* kCallbackName = #Callback;         \
        static constexpr ExtHead kHead = ExtHead::HeadT;                \
    };
ZOR_EXT_ROWS_MICRO_SERVICE(ZOR_EXT_MS_ROW_TRAITS)
#undef ZOR_EXT_MS_ROW_TRAITS

}  // namespace ext_rows

// One sender and one parser per business row and one head filler per answer
// struct, instantiated once in ext_bindings.cc.
#define ZOR_EXT_EXTERN_SEND_PARSE(Slot, Op, Ns, Msg, Type, Callback, Struct, Head, Shape, FailPos) \
    extern template int SendReq<Ns::Msg##Request>(TraderCommonImpl*, Ns::Msg##Request&, int32_t,  \
                                                  int32_t, const char*);                          \
    extern template int ParseRsp<Ns::Msg##Response>(const zor::Htpp&, Ns::Msg##Response*,         \
                                                    ErrorInfo*);
ZOR_EXT_BUSINESS_ROWS(ZOR_EXT_EXTERN_SEND_PARSE)
#undef ZOR_EXT_EXTERN_SEND_PARSE
#define ZOR_EXT_EXTERN_FILL(Struct) extern template void FillAccount<Struct>(TraderCommonImpl*, Struct*);
ZOR_EXT_HEAD_STRUCTS(ZOR_EXT_EXTERN_FILL)
#undef ZOR_EXT_EXTERN_FILL

}  // namespace ZOR

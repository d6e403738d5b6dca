// ExtTraderApiImpl: the object behind every ExtTraderApi (internal).
//
// It is a TraderApiImpl (one session, every TraderApi operation with its
// body there) that also implements ExtTraderApi's 125 operations and
// dispatches the extended answers: TraderApiImpl::OnMsg hands every type it
// does not know to OnOtherMsg, which switches over the rows of ext_rows.h to
// the handler On<Op>Response of each row.
//
// Who writes what:
//   - this file and ext_trader_api_impl.cc: the object, registration,
//     release and the dispatcher;
//   - <family>_ops.cc: the operations of a family (checks, request mapping,
//     then SendReq with the row's request type);
//   - <family>_answers.cc: the handlers of a family, as a rule one call of
//     DeliverExtAnswer<ext_rows::Op> with the row's converter
//     (ext_answers.h).
//
// Threads: operations run on application threads; OnOtherMsg, the handlers
// and the callbacks on the session's network thread. The callback object is
// the one TraderApiImpl keeps (always an ExtTraderSpi here) and reads once
// per message, so the common and the extended callbacks of one message go
// to the same object, also while another thread registers again.
//
// Lifetime: created by ExtTraderApi::CreateExtTraderApi, ended by Release,
// which is refused on the network thread (inside a callback).
#pragma once

#include <memory>

#include "3rd_tdapi/ext/ext_rows.h"
#include "3rd_tdapi/trader/trader_api_impl.h"
#include "ExtTraderApi.h"
#include "htpp.pb.h"

namespace ZOR {

class ExtTraderApiImpl : public ExtTraderApi, public TraderApiImpl {
public:
    // A session over its own gateway link.
    ExtTraderApiImpl();
    // A session over another link (tests: an in-process fake).
    explicit ExtTraderApiImpl(std::unique_ptr<SessionLink> link);
    ~ExtTraderApiImpl() override;

    // The callback object of the message being delivered (spi()) as the
    // ExtTraderSpi it is: RegisterSpi accepts nothing else (network thread,
    // inside a message only).
    ExtTraderSpi* ext_spi() const { return static_cast<ExtTraderSpi*>(spi()); }

    // ---- TraderApi slots with a body of their own ----
    // Refused on the network thread (the object stays alive); otherwise stops
    // the session and deletes the object.
    void Release() override;
    // Takes only an ExtTraderSpi: anything else, null included, is refused
    // with std::invalid_argument and changes nothing.
    void RegisterSpi(TraderSpi* spi) override;

    // The dispatcher of the extended answers (network thread).
    void OnOtherMsg(const zor::Htpp& htpp) override;

    // ---- ExtTraderApi ----
    int FundReDeposit(FundReDepositReq* req, int request_id) override;
    int TenderOfferOrder(TenderOfferOrderReq* req, int request_id) override;
    int QueryTenderOfferInfo(QueryTenderOfferInfoReq* req, int request_id) override;
    int QueryTransferSharesInvestorLimitedStock(QueryTransferSharesInvestorLimitedStockReq* req, int request_id) override;
    int QueryPreOffereeUsableOrderQty(QueryPreOffereeUsableOrderQtyReq* req, int request_id) override;
    int NEEQOrder(NEEQOrderReq* req, int request_id) override;
    int NEEQDelistOrder(NEEQDelistOrderReq* req, int request_id) override;
    int NEEQTransactionOrder(NEEQTransactionOrderReq* req, int request_id) override;
    int NEEQDelistTransactionOrder(NEEQDelistTransactionOrderReq* req, int request_id) override;
    int NEEQBlockTradeOrder(NEEQBlockTradeOrderReq* req, int request_id) override;
    int NEEQTenderOfferOrder(NEEQTenderOfferOrderReq* req, int request_id) override;
    int QueryNEEQSharesDetail(QueryNEEQSharesDetailReq* req, int request_id) override;
    int QueryNEEQSubscriptionResultsOfIPO(QueryNEEQSubscriptionResultsOfIPOReq* req, int request_id) override;
    int QueryTenderOfferUser(QueryTenderOfferUserReq* req, int request_id) override;
    int BlockPreOrder(BlockPreOrderReq* req, int request_id) override;
    int QueryBlockPreOrder(QueryBlockPreOrderReq* req, int request_id) override;
    int CancelBlockPreOrder(CancelBlockPreOrderReq* req, int request_id) override;
    int QueryBlockPreOrderDeptRights(QueryBlockPreOrderDeptRightsReq* req, int request_id) override;
    int BlockOrder(BlockOrderReq* req, int request_id) override;
    int CancelBlockOrder(CancelBlockOrderReq* req, int request_id) override;
    int QueryBlockMarketData(QueryBlockMarketDataReq* req, int request_id) override;
    int HKCompanyBusinessApply(HKCompanyBusinessApplyReq* req, int request_id) override;
    int QueryHKYesterdaySettleSpotRate(QueryHKYesterdaySettleSpotRateReq* req, int request_id) override;
    int QueryHGTNoticeInforn(QueryHGTNoticeInfornReq* req, int request_id) override;
    int QueryHKCompanyHisBehavior(QueryHKCompanyHisBehaviorReq* req, int request_id) override;
    int QueryHKRegisDateRightsQty(QueryHKRegisDateRightsQtyReq* req, int request_id) override;
    int QueryHKCorporateActionAndVote(QueryHKCorporateActionAndVoteReq* req, int request_id) override;
    int ETFOfflineSubscribe(ETFOfflineSubscribeReq* req, int request_id) override;
    int QueryETFStkSubscribeAbleQty(QueryETFStkSubscribeAbleQtyReq* req, int request_id) override;
    int QueryETFSubscribeInfo(QueryETFSubscribeInfoReq* req, int request_id) override;
    int SZLOFDividendMethodSet(SZLOFDividendMethodSetReq* req, int request_id) override;
    int PrivateOfferingPurchase(PrivateOfferingPurchaseReq* req, int request_id) override;
    int FundPurchase(FundPurchaseReq* req, int request_id) override;
    int FundRedeem(FundRedeemReq* req, int request_id) override;
    int FundOrderCancel(FundOrderCancelReq* req, int request_id) override;
    int FundTransform(FundTransformReq* req, int request_id) override;
    int FundSetBonusType(FundSetBonusTypeReq* req, int request_id) override;
    int QueryFundBonusType(int request_id) override;
    int QueryOfOrder(QueryOfOrderReq* req, int request_id) override;
    int QueryOfPosition(QueryOfPositionReq* req, int request_id) override;
    int QueryFundConfirmInfo(QueryFundConfirmInfoReq* req, int request_id) override;
    int QueryFundMarketData(QueryFundMarketDataReq* req, int request_id) override;
    int CreatFundAccount(CreatFundAccountReq* req, int request_id) override;
    int QueryFundAccountInfo(QueryFundAccountInfoReq* req, int request_id) override;
    int NewPrivatePlacementBondOrder(NewPrivatePlacementBondOrderReq* req, int request_id) override;
    int NewPrivatePlacementBondCancelOrder(NewPrivatePlacementBondCancelOrderReq* req, int request_id) override;
    int QueryNewPrivateBondAviCancelOrder(QueryNewPrivateBondAviCancelOrderReq* req, int request_id) override;
    int QuerySolidChargeOrder(QuerySolidChargeOrderReq* req, int request_id) override;
    int QueryQuotation(QueryQuotationReq* req, int request_id) override;
    int QueryNegotiatedRepurchaseOrder(QueryNegotiatedRepurchaseOrderReq* req, int request_id) override;
    int QueryNegotiatedRepurchaseDealper(int request_id) override;
    int NegotiatedRepurchaseOrderCancel(NegotiatedRepurchaseOrderCancelReq* req, int request_id) override;
    int NegotiatedRepurchaseReject(NegotiatedRepurchaseRejectReq* req, int request_id) override;
    int QueryRepurchaseIndex(int request_id) override;
    int QueryUnexpiredRepurchaseContract(QueryUnexpiredRepurchaseContractReq* req, int request_id) override;
    int QueryContractBuyBackUnexpiredAmt(int request_id) override;
    int QueryContractBuyBackUnsettledInfo(QueryContractBuyBackUnsettledInfoReq* req, int request_id) override;
    int NegotiatedRepurchaseOrder(NegotiatedRepurchaseOrderReq* req, int request_id) override;
    int QuerySZBondContractBuyBackTransmitTrade(QuerySZBondContractBuyBackTransmitTradeReq* req, int request_id) override;
    int QuerySZBondContractBuyBackPledgeAvailableStk(QuerySZBondContractBuyBackPledgeAvailableStkReq* req, int request_id) override;
    int QuerySZBondContractBuyBackPledgeMember(QuerySZBondContractBuyBackPledgeMemberReq* req, int request_id) override;
    int QuerySZBondContractBuyBackPledgeUnexpired(QuerySZBondContractBuyBackPledgeUnexpiredReq* req, int request_id) override;
    int QuerySZBondContractBuyBackPledgeStk(QuerySZBondContractBuyBackPledgeStkReq* req, int request_id) override;
    int SZNegotiatedRepurchaseOrder(SZNegotiatedRepurchaseOrderReq* req, int request_id) override;
    int SZNegotiatedRepurchaseOrderCancel(SZNegotiatedRepurchaseOrderCancelReq* req, int request_id) override;
    int QueryBondContractBuyBackPledgeOccupyDays(QueryBondContractBuyBackPledgeOccupyDaysReq* req, int request_id) override;
    int QueryCustStandardNewBond(int request_id) override;
    int QueryBondReverseTradeList(QueryBondReverseTradeListReq* req, int request_id) override;
    int QueryUnexpiredBondReverseInfo(QueryUnexpiredBondReverseInfoReq* req, int request_id) override;
    int BondOrder(BondOrderReq* req, int request_id, const char* terminal_info) override;
    int QueryBondPledgeAvailableDiscount(QueryBondPledgeAvailableDiscountReq* req, int request_id) override;
    int QueryTotalAssetDetail(QueryTotalAssetDetailReq* req, int request_id) override;
    int QueryRetainedTotalAssets(QueryRetainedTotalAssetsReq* req, int request_id) override;
    int QueryRetainedTotalAssetsType(QueryRetainedTotalAssetsTypeReq* req, int request_id) override;
    int QueryFundByRetained(QueryFundByRetainedReq* req, int request_id) override;
    int QueryPositionListByRetained(QueryPositionListByRetainedReq* req, int request_id) override;
    int QueryOrderListByRetained(QueryOrderListByRetainedReq* req, int request_id) override;
    int QueryRetainedCancelOrderList(QueryRetainedCancelOrderListReq* req, int request_id) override;
    int QueryRetainedTradeList(QueryRetainedTradeListReq* req, int request_id) override;
    int QueryRetainedTradeListTotal(QueryRetainedTradeListTotalReq* req, int request_id) override;
    int QueryIPOLotteryDeductSeq(QueryIPOLotteryDeductSeqReq* req, int request_id) override;
    int SetIPOLotteryDeductSeq(SetIPOLotteryDeductSeqReq* req, int request_id) override;
    int IPOLotteryAbandon(IPOLotteryAbandonReq* req, int request_id) override;
    int HKStockVote(HKStockVoteReq* req, int request_id) override;
    int SZBondQuotationOrder(SZBondQuotationOrderReq* req, int request_id) override;
    int SZBondQuotationReplyOrder(SZBondQuotationReplyOrderReq* req, int request_id) override;
    int SZBondInquiryOrder(SZBondInquiryOrderReq* req, int request_id) override;
    int QuerySZBondOrder(QuerySZBondOrderReq* req, int request_id) override;
    int QuerySZBondOrderExtendInfo(QuerySZBondOrderExtendInfoReq* req, int request_id) override;
    int QuerySZBondHisOrder(QuerySZBondHisOrderReq* req, int request_id) override;
    int QuerySZBondMarketBidAppointment(QuerySZBondMarketBidAppointmentReq* req, int request_id) override;
    int QuerySZBondCustomerBidAppointment(QuerySZBondCustomerBidAppointmentReq* req, int request_id) override;
    int QueryBondHistoryTradingDetails(QueryBondHistoryTradingDetailsReq* req, int request_id) override;
    int SZBondOrderCancel(SZBondOrderCancelReq* req, int request_id) override;
    int QuerySZBondForwardInquiry(QuerySZBondForwardInquiryReq* req, int request_id) override;
    int QuerySZBondForwardQuotation(QuerySZBondForwardQuotationReq* req, int request_id) override;
    int QuerySZBondPerOrderInfoOfClickDeal(QuerySZBondPerOrderInfoOfClickDealReq* req, int request_id) override;
    int QuerySZBondTradingBusinessReferenceInfo(QuerySZBondTradingBusinessReferenceInfoReq* req, int request_id) override;
    int SZBondNegotiatedTradeOrder(SZBondNegotiatedTradeOrderReq* req, int request_id, const char* terminal_info) override;
    int SZBondAuctionsTradeSendOrder(SZBondAuctionsTradeSendOrderReq* req, int request_id, const char* terminal_info) override;
    int SZBondAuctionsTradeReplyOrder(SZBondAuctionsTradeReplyOrderReq* req, int request_id, const char* terminal_info) override;
    int QueryBondHisOrderExtInfo(QueryBondHisOrderExtInfoReq* req, int request_id) override;
    int QuerySZBondNegotiatedTradeOrder(QuerySZBondNegotiatedTradeOrderReq* req, int request_id) override;
    int QuerySZBondTradeList(QuerySZBondTradeListReq* req, int request_id) override;
    int QueryBondAuctionsTradeHisAppointment(QueryBondAuctionsTradeHisAppointmentReq* req, int request_id) override;
    int QuerySZBondAuctionsTradeBidMarketOrder(QuerySZBondAuctionsTradeBidMarketOrderReq* req, int request_id) override;
    int QueryCustRiskAssessmentInfo(QueryCustRiskAssessmentInfoReq* req, int request_id) override;
    int QCQueryVoucher(QCQueryVoucherReq* req, int request_id) override;
    int QytSubscribeOrder(QytSubscribeOrderReq* req, int request_id) override;
    int QueryQytSubscribeOrderList(QueryQytSubscribeOrderListReq* req, int request_id) override;
    int CancelQytSubscribeOrder(CancelQytSubscribeOrderReq* req, int request_id) override;
    int QueryQytSubscribeTradeList(QueryQytSubscribeTradeListReq* req, int request_id) override;
    int QCQueryVoucherSummary(QCQueryVoucherSummaryReq* req, int request_id) override;
    int QytExtensionPreJudge(QytExtensionPreJudgeReq* req, int request_id) override;
    int QytExtensionOrder(QytExtensionOrderReq* req, int request_id) override;
    int QueryQytExtensionOrderList(QueryQytExtensionOrderListReq* req, int request_id) override;
    int CancelQytExtensionOrder(CancelQytExtensionOrderReq* req, int request_id) override;
    int QCQueryAppointmentContract(QCQueryAppointmentContractReq* req, int request_id) override;
    int QytForecastOrder(QytForecastOrderReq* req, int request_id) override;
    int QytDirectOrder(QytDirectOrderReq* req, int request_id) override;
    int QueryTotalFundAssetDetail(QueryTotalFundAssetDetailReq* req, int request_id) override;
    int QueryFundConfirmInfoJZ(QueryFundConfirmInfoJZReq* req, int request_id) override;
    int QueryFundSettleMent(QueryFundSettleMentReq* req, int request_id) override;
    int QueryFundHisTransac(QueryFundHisTransacReq* req, int request_id) override;
    int SignFundRiskGgreement(SignFundRiskGgreementReq* req, int request_id) override;

    // ---- answer handlers, one per row (network thread) ----
#define ZOR_EXT_HANDLER_DECL(Slot, Op, ...) void On##Op##Response(const zor::Htpp& htpp);
    ZOR_EXT_BUSINESS_ROWS(ZOR_EXT_HANDLER_DECL)
    ZOR_EXT_ROWS_MICRO_SERVICE(ZOR_EXT_HANDLER_DECL)
#undef ZOR_EXT_HANDLER_DECL
};

}  // namespace ZOR

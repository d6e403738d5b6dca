// public: the extended trading interface of libzor_trader_api.
//
// ExtTraderApi offers everything TraderApi offers and adds 125 operations for
// the extended businesses: open-end funds, NEEQ shares and tender offers,
// block trades, Hong Kong corporate actions and votes, ETF offline
// subscription, bonds with private placement, pledges and negotiated
// repurchase, Shenzhen bond trading, the retained-account queries, the IPO
// lottery, total assets and a set of micro-service queries.
//
// Call sequence:
//
//   class MySpi : public ZOR::ExtTraderSpi {         // override what you need
//     void OnLogin(ZOR::LoginRsp* rsp, ZOR::ErrorInfo* err) override { ... }
//     void OnBondOrderRsp(ZOR::BondOrderRsp* rsp, ZOR::ErrorInfo* err, int id) override { ... }
//   };
//
//   ZOR::ExtTraderApi* api = ZOR::ExtTraderApi::CreateExtTraderApi();
//   MySpi spi;
//   api->RegisterSpi(&spi);      // must be an ExtTraderSpi, else std::invalid_argument
//   api->Login("10.0.0.5", 8443, &account, "terminal info");
//   ...
//   if (api->BondOrder(&req, 1001, "terminal info") != 0) puts(api->GetLastErrorInfo()->errmsg);
//   ...
//   api->Release();              // the last call; not from a callback of this object
//
// Rules (beside those of TraderApi.h, which hold here too):
//  - RegisterSpi takes only an ExtTraderSpi. Any other object, a null pointer
//    included, is refused with std::invalid_argument ("spi is not derived
//    from ExtTraderSpi"); a refused registration changes nothing, so an
//    earlier accepted object keeps receiving every answer. An accepted one
//    takes effect as TraderApi.h says, for the TraderSpi and the extended
//    callbacks alike: each message goes whole to one object, the one
//    registered when its delivery began. Inside a callback of any interface
//    object it returns at once and takes effect from the next message.
//    Outside every callback it waits until the callback running on this
//    object (if any) returns; from then on the previous object is never
//    called and may be deleted. Because of that wait, a thread that a
//    running callback waits for (a lock the callback takes, a GUI thread it
//    hands work to and waits on) must not call RegisterSpi, the same rule as
//    for Release. After a RegisterSpi made inside a callback, the previous
//    object may be deleted once an accepted RegisterSpi on the same
//    interface object made outside every callback, or its Release, has
//    returned; not before, not even after the callback that replaced it has
//    returned. A refused RegisterSpi throws without that wait.
//  - Release is TraderApi's: refused with 14001 from a callback of the same
//    object, also while a Release of it on another thread waits for that
//    callback; from a callback of another interface object it goes ahead and
//    waits for the callback running on this one. It is the object's last
//    call, as TraderApi.h says: no call may begin once it has begun, and a
//    RegisterSpi of another thread waiting for a callback when it begins is
//    waited for.
//  - Every operation clears the calling thread's ErrorInfo first, returns 0
//    when its request was queued, else an error code with its text there.
//  - Answers arrive on the registered ExtTraderSpi, on the object's network
//    thread, with the request id of the operation they answer. Several
//    operations share one callback (OnBondOrderRsp answers nine of them,
//    OnNegotiatedRepurchaseOrderCancelRsp two): the request id tells them apart.
//  - List answers: one callback per record. Depending on the list, the last
//    record carries is_last, or a closing call with code 14020 and is_last
//    follows a finished list; an empty list is one call with code 14020.
//  - A request that was queued but could not be sent comes back through its
//    callback with code 14003 (once, with is_last where the callback has it).
//  - Text in the structs is NUL-terminated ANSI (GBK). The library reads a
//    caller's char array only up to its declared width (an array without
//    NUL is read as its full width) and writes every text cut to the array
//    size minus one.
//  - Every text the library sends goes out in UTF-8. The application's
//    text is converted from CP936 by the system's iconv (the glibc gconv
//    modules); the server's texts that the session keeps from the login
//    answer (customer id, user code, token, server id, shareholder
//    accounts) go back as the server sent them, cut to their arrays in
//    UTF-8 between characters (the token and its serial number whole), also
//    when the application passes back the copy it got of one; a copy that
//    stands for several shareholder accounts that differ is refused with
//    14001 naming the field, and nothing is sent (see ZorTraderCommon.h). On a
//    machine without that converter Login fails with 14008 and a text
//    saying so, even for ASCII-only identities, and nothing is sent.
//    Text the session keeps and sends again (Login's account, password,
//    organisation, branch, system id and terminal text; the passwords of
//    PasswordModify) must convert exactly: a byte that is no CP936 text
//    refuses the call with 14001 naming the field, and nothing is sent.
//  - Objects end through Release only; the destructor is not public.
#pragma once

#include <cstdint>

#include "TraderApi.h"
#include "ext/ext_account_head.h"
#include "ext/ext_block_hk_etf_neeq.h"
#include "ext/ext_bond.h"
#include "ext/ext_fund_retained.h"
#include "ext/ext_micro_service.h"
#include "ext/ext_sz_bond.h"
#include "zor_trader_export.h"

namespace ZOR {

// The application's callback object of an ExtTraderApi: the TraderSpi
// callbacks and one callback per extended answer, all with empty bodies.
class ZOR_TRADER_API ExtTraderSpi : public TraderSpi {
public:
    virtual void OnFundReDepositRsp(FundReDepositRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnTenderOfferOrderRsp(TenderOfferOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryTenderOfferInfoRsp(TenderOfferInfoRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryTransferSharesInvestorLimitedStockRsp(TFSInvestorLimitedStockRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryPreOffereeUsableOrderQtyRsp(QueryPreOffereeUsableOrderQtyRsp* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnNEEQOrderRsp(NEEQOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnNEEQDelistOrderRsp(NEEQDelistOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnNEEQTransactionOrderRsp(NEEQTransactionOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnNEEQDelistTransactionOrderRsp(NEEQDelistTransactionOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnNEEQBlockTradeOrderRsp(NEEQBlockTradeOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnNEEQTenderOfferOrderRsp(NEEQTenderOfferOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryNEEQSharesDetailRsp(NEEQSharesDetailRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryNEEQSubscriptionResultsOfIPORsp(NEEQSubscriptionResultsOfIPORecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryTenderOfferUserRsp(TenderOfferUserDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnBlockPreOrderRsp(BlockPreOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryBlockPreOrderRsp(BlockPreOrderDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnCancelBlockPreOrderRsp(CancelBlockPreOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryBlockPreOrderDeptRightsRsp(DeptRightsDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnBlockOrderRsp(BlockOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnCancelBlockOrderRsp(CancelBlockOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryBlockMarketDataRsp(BlockMarketDataDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnHKCompanyBusinessApplyRsp(HKCompanyBusinessApplyRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryHKYesterdaySettleSpotRateRsp(HKYesterdaySettleSpotRateRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryHGTNoticeInfornRsp(HGTNoticeInfornDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryHKCompanyHisBehaviorRsp(HKCompanyHisBehaviorRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryHKRegisDateRightsQtyRsp(HKRegisDateRightsQtyRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryHKCorporateActionAndVoteRsp(HKCorporateActionAndVoteRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnETFOfflineSubscribeRsp(ETFOfflineSubscribeRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryETFStkSubscribeAbleQtyRsp(ETFStkSubscribeAbleQtyDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryETFSubscribeInfoRsp(QueryETFSubscribeInfoDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnSZLOFDividendMethodSetRsp(SZLOFDividendMethodSetRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnPrivateOfferingPurchaseRsp(FundOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnFundPurchaseRsp(FundPurchaseRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnFundRedeemRsp(FundOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnFundOrderCancelRsp(FundOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnFundTransformRsp(FundTransformRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnFundSetBonusTypeRsp(FundTransformRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryFundBonusTypeRsp(QueryFundBonusTypeDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQueryOfOrderRsp(OfOrderDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryOfPositionRsp(OfPositionDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryFundConfirmInfoRsp(FundConfirmInfoDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryFundMarketDataRsp(FundMarketDataDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnCreatFundAccountRsp(CreatFundAccountRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryFundAccountInfoRsp(FundAccountInfoDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnNewPrivatePlacementBondOrderRsp(NewPrivatePlacementBondOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnNewPrivatePlacementBondCancelOrderRsp(NewPrivatePlacementBondCancelOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryNewPrivateBondAviCancelOrderRsp(NewPrivateBondAviCancelOrderRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQuerySolidChargeOrderRsp(SolidChargeOrderRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryQuotationRsp(QueryQuotationDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQueryNegotiatedRepurchaseOrderRsp(NegotiatedRepurchaseOrderDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryNegotiatedRepurchaseDealperRsp(NegotiatedRepurchaseDealperDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnNegotiatedRepurchaseOrderCancelRsp(NegotiatedRepurchaseOrderCancelRsp* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnNegotiatedRepurchaseRejectRsp(NegotiatedRepurchaseRejectRsp* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQueryRepurchaseIndexRsp(RepurchaseIndexDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQueryUnexpiredRepurchaseContractRsp(UnexpiredRepurchaseContractDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQueryContractBuyBackUnexpiredAmtRsp(QueryContractBuyBackUnexpiredAmtRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryContractBuyBackUnsettledInfoRsp(QueryContractBuyBackUnsettledInfoDetail* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQuerySZBondContractBuyBackTransmitTradeRsp(QuerySZBondContractBuyBackTransmitTradeDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQuerySZBondContractBuyBackPledgeAvailableStkRsp(QuerySZBondContractBuyBackPledgeAvailableStkDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQuerySZBondContractBuyBackPledgeMemberRsp(QuerySZBondContractBuyBackPledgeMemberDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQuerySZBondContractBuyBackPledgeUnexpiredRsp(QuerySZBondContractBuyBackPledgeUnexpiredDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQuerySZBondContractBuyBackPledgeStkRsp(QuerySZBondContractBuyBackPledgeStkDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQueryBondContractBuyBackPledgeOccupyDaysRsp(BondContractBuyBackPledgeOccupyDaysDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryCustStandardNewBondRsp(QueryCustStandardNewBondDetail* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryBondReverseTradeListRsp(QueryBondReverseTradeListDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryUnexpiredBondReverseInfoRsp(QueryUnexpiredBondReverseInfoDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnBondOrderRsp(BondOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryBondPledgeAvailableDiscountRsp(QueryBondPledgeAvailableDiscountDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryTotalAssetDetailRsp(QueryTotalAssetDetailRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryRetainedTotalAssetsRsp(RetainedFundDetail* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryRetainedTotalAssetsTypeRsp(RetainedFundTypeDetail* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryFundByRetainedRsp(FundDetailByRetained* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryPositionListByRetainedRsp(PositionDetailByRetained* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryOrderListByRetainedRsp(OrderStatusDetailByRetained* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryRetainedCancelOrderListRsp(RetainedCancelOrderDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryRetainedTradeListRsp(RetainedTradeDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryRetainedTradeListTotalRsp(RetainedTradeListTotalDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryIPOLotteryDeductSeqRsp(IPOLotteryDeductSeqDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnSetIPOLotteryDeductSeqRsp(SetIPOLotteryDeductSeqRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnIPOLotteryAbandonRsp(IPOLotteryAbandonRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnHKStockVoteRsp(HKStockVoteRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQuerySZBondOrderRsp(SZBondOrderDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQuerySZBondOrderExtendInfoRsp(SZBondOrderExtendInfoDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQuerySZBondHisOrderRsp(SZBondHisOrderDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQuerySZBondMarketBidAppointmentRsp(SZBondMarketBidAppointmentDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQuerySZBondCustomerBidAppointmentRsp(SZBondCustomerBidAppointmentDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQueryBondHistoryTradingDetailsRsp(BondHistoryTradingDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnSZBondOrderCancelRsp(SZBondOrderCancelRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQuerySZBondForwardInquiryRsp(SZBondForwardInquiryDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQuerySZBondForwardQuotationRsp(SZBondForwardQuotationDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQuerySZBondPerOrderInfoOfClickDealRsp(SZBondPerOrderInfoOfClickDealDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQuerySZBondTradingBusinessReferenceInfoRsp(SZBondTradingBusinessReferenceInfoDetail* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQueryBondHisOrderExtInfoRsp(BondHisOrderExtInfoRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQuerySZBondNegotiatedTradeOrderRsp(SZBondNegotiatedTradeOrderRecord* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQuerySZBondTradeListRsp(SZBondTradeListRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryBondAuctionsTradeHisAppointmentRsp(BondAuctionsTradeHisAppointmentRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQuerySZBondAuctionsTradeBidMarketOrderRsp(SZBondAuctionsTradeBidMarketOrderRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryCustRiskAssessmentInfoRsp(CustRiskAssessmentInfoRecord* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQCQueryVoucherRsp(QueryVoucherRspDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQytSubscribeOrderRsp(QytSubscribeOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryQytSubscribeOrderListRsp(QytSubscribeOrderRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnCancelQytSubscribeOrderRsp(CancelQytSubscribeOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryQytSubscribeTradeListRsp(QytSubscribeTradeDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQCQueryVoucherSummaryRsp(QueryVoucherSummaryRspDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQytExtensionPreJudgeRsp(QytExtensionPreJudgeRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQytExtensionOrderRsp(QytExtensionOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryQytExtensionOrderListRsp(QytExtensionOrderRecord* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnCancelQytExtensionOrderRsp(CancelQytExtensionOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQCQueryAppointmentContractRsp(QQueryAppointmentContractRspDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQytForecastOrderRsp(QytForecastOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQytDirectOrderRsp(QytDirectOrderRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
    virtual void OnQueryTotalFundAssetDetailRsp(TotalFundAssetDetailRecord* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnQueryFundConfirmInfoJZRsp(QueryFundConfirmInfoJZDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryFundSettleMentRsp(QueryFundSettleMentDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnQueryFundHisTransacRsp(QueryFundHisTransacDetail* rsp, ErrorInfo* error, int request_id, bool is_last,
                    const char* pos_str) {
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;
    }
    virtual void OnSignFundRiskGgreementRsp(SignFundRiskGgreementRsp* rsp, ErrorInfo* error, int request_id) {
        (void)rsp, (void)error, (void)request_id;
    }
};

class ZOR_TRADER_API ExtTraderApi : public virtual TraderApi {
public:
    // ---- process-wide statics (the same settings as TraderApi's) ----
    // A new object: not connected, no callback object. Never null.
    static ExtTraderApi* CreateExtTraderApi();
    static const char* GetApiVersion();
    static void SetLogConfig(const char* log_path, LogLevel level);
    static void SetLoginRetryCount(int login_retry_count);
    static void SetLoginRetryInterval(int login_retry_interval);
    static void SetReconnectConfig(int max_connect, int base_wait_sec, int max_wait_sec);
    static void SetCriticalMsgLog(bool enable);

    ExtTraderApi() {}
    ExtTraderApi(const ExtTraderApi&) : TraderApi() {}
    ExtTraderApi& operator=(const ExtTraderApi&) { return *this; }

    // ---- the extended operations, in their fixed order ----
    virtual int FundReDeposit(FundReDepositReq* req, int request_id) = 0;
    virtual int TenderOfferOrder(TenderOfferOrderReq* req, int request_id) = 0;
    virtual int QueryTenderOfferInfo(QueryTenderOfferInfoReq* req, int request_id) = 0;
    virtual int QueryTransferSharesInvestorLimitedStock(QueryTransferSharesInvestorLimitedStockReq* req, int request_id) = 0;
    virtual int QueryPreOffereeUsableOrderQty(QueryPreOffereeUsableOrderQtyReq* req, int request_id) = 0;
    virtual int NEEQOrder(NEEQOrderReq* req, int request_id) = 0;
    virtual int NEEQDelistOrder(NEEQDelistOrderReq* req, int request_id) = 0;
    virtual int NEEQTransactionOrder(NEEQTransactionOrderReq* req, int request_id) = 0;
    virtual int NEEQDelistTransactionOrder(NEEQDelistTransactionOrderReq* req, int request_id) = 0;
    virtual int NEEQBlockTradeOrder(NEEQBlockTradeOrderReq* req, int request_id) = 0;
    virtual int NEEQTenderOfferOrder(NEEQTenderOfferOrderReq* req, int request_id) = 0;
    virtual int QueryNEEQSharesDetail(QueryNEEQSharesDetailReq* req, int request_id) = 0;
    virtual int QueryNEEQSubscriptionResultsOfIPO(QueryNEEQSubscriptionResultsOfIPOReq* req, int request_id) = 0;
    virtual int QueryTenderOfferUser(QueryTenderOfferUserReq* req, int request_id) = 0;
    virtual int BlockPreOrder(BlockPreOrderReq* req, int request_id) = 0;
    virtual int QueryBlockPreOrder(QueryBlockPreOrderReq* req, int request_id) = 0;
    virtual int CancelBlockPreOrder(CancelBlockPreOrderReq* req, int request_id) = 0;
    virtual int QueryBlockPreOrderDeptRights(QueryBlockPreOrderDeptRightsReq* req, int request_id) = 0;
    virtual int BlockOrder(BlockOrderReq* req, int request_id) = 0;
    virtual int CancelBlockOrder(CancelBlockOrderReq* req, int request_id) = 0;
    virtual int QueryBlockMarketData(QueryBlockMarketDataReq* req, int request_id) = 0;
    virtual int HKCompanyBusinessApply(HKCompanyBusinessApplyReq* req, int request_id) = 0;
    virtual int QueryHKYesterdaySettleSpotRate(QueryHKYesterdaySettleSpotRateReq* req, int request_id) = 0;
    virtual int QueryHGTNoticeInforn(QueryHGTNoticeInfornReq* req, int request_id) = 0;
    virtual int QueryHKCompanyHisBehavior(QueryHKCompanyHisBehaviorReq* req, int request_id) = 0;
    virtual int QueryHKRegisDateRightsQty(QueryHKRegisDateRightsQtyReq* req, int request_id) = 0;
    virtual int QueryHKCorporateActionAndVote(QueryHKCorporateActionAndVoteReq* req, int request_id) = 0;
    virtual int ETFOfflineSubscribe(ETFOfflineSubscribeReq* req, int request_id) = 0;
    virtual int QueryETFStkSubscribeAbleQty(QueryETFStkSubscribeAbleQtyReq* req, int request_id) = 0;
    virtual int QueryETFSubscribeInfo(QueryETFSubscribeInfoReq* req, int request_id) = 0;
    virtual int SZLOFDividendMethodSet(SZLOFDividendMethodSetReq* req, int request_id) = 0;
    virtual int PrivateOfferingPurchase(PrivateOfferingPurchaseReq* req, int request_id) = 0;
    virtual int FundPurchase(FundPurchaseReq* req, int request_id) = 0;
    virtual int FundRedeem(FundRedeemReq* req, int request_id) = 0;
    virtual int FundOrderCancel(FundOrderCancelReq* req, int request_id) = 0;
    virtual int FundTransform(FundTransformReq* req, int request_id) = 0;
    virtual int FundSetBonusType(FundSetBonusTypeReq* req, int request_id) = 0;
    virtual int QueryFundBonusType(int request_id) = 0;
    virtual int QueryOfOrder(QueryOfOrderReq* req, int request_id) = 0;
    virtual int QueryOfPosition(QueryOfPositionReq* req, int request_id) = 0;
    virtual int QueryFundConfirmInfo(QueryFundConfirmInfoReq* req, int request_id) = 0;
    virtual int QueryFundMarketData(QueryFundMarketDataReq* req, int request_id) = 0;
    virtual int CreatFundAccount(CreatFundAccountReq* req, int request_id) = 0;
    virtual int QueryFundAccountInfo(QueryFundAccountInfoReq* req, int request_id) = 0;
    virtual int NewPrivatePlacementBondOrder(NewPrivatePlacementBondOrderReq* req, int request_id) = 0;
    virtual int NewPrivatePlacementBondCancelOrder(NewPrivatePlacementBondCancelOrderReq* req, int request_id) = 0;
    virtual int QueryNewPrivateBondAviCancelOrder(QueryNewPrivateBondAviCancelOrderReq* req, int request_id) = 0;
    virtual int QuerySolidChargeOrder(QuerySolidChargeOrderReq* req, int request_id) = 0;
    virtual int QueryQuotation(QueryQuotationReq* req, int request_id) = 0;
    virtual int QueryNegotiatedRepurchaseOrder(QueryNegotiatedRepurchaseOrderReq* req, int request_id) = 0;
    virtual int QueryNegotiatedRepurchaseDealper(int request_id) = 0;
    virtual int NegotiatedRepurchaseOrderCancel(NegotiatedRepurchaseOrderCancelReq* req, int request_id) = 0;
    virtual int NegotiatedRepurchaseReject(NegotiatedRepurchaseRejectReq* req, int request_id) = 0;
    virtual int QueryRepurchaseIndex(int request_id) = 0;
    virtual int QueryUnexpiredRepurchaseContract(QueryUnexpiredRepurchaseContractReq* req, int request_id) = 0;
    virtual int QueryContractBuyBackUnexpiredAmt(int request_id) = 0;
    virtual int QueryContractBuyBackUnsettledInfo(QueryContractBuyBackUnsettledInfoReq* req, int request_id) = 0;
    virtual int NegotiatedRepurchaseOrder(NegotiatedRepurchaseOrderReq* req, int request_id) = 0;
    virtual int QuerySZBondContractBuyBackTransmitTrade(QuerySZBondContractBuyBackTransmitTradeReq* req, int request_id) = 0;
    virtual int QuerySZBondContractBuyBackPledgeAvailableStk(QuerySZBondContractBuyBackPledgeAvailableStkReq* req, int request_id) = 0;
    virtual int QuerySZBondContractBuyBackPledgeMember(QuerySZBondContractBuyBackPledgeMemberReq* req, int request_id) = 0;
    virtual int QuerySZBondContractBuyBackPledgeUnexpired(QuerySZBondContractBuyBackPledgeUnexpiredReq* req, int request_id) = 0;
    virtual int QuerySZBondContractBuyBackPledgeStk(QuerySZBondContractBuyBackPledgeStkReq* req, int request_id) = 0;
    virtual int SZNegotiatedRepurchaseOrder(SZNegotiatedRepurchaseOrderReq* req, int request_id) = 0;
    virtual int SZNegotiatedRepurchaseOrderCancel(SZNegotiatedRepurchaseOrderCancelReq* req, int request_id) = 0;
    virtual int QueryBondContractBuyBackPledgeOccupyDays(QueryBondContractBuyBackPledgeOccupyDaysReq* req, int request_id) = 0;
    virtual int QueryCustStandardNewBond(int request_id) = 0;
    virtual int QueryBondReverseTradeList(QueryBondReverseTradeListReq* req, int request_id) = 0;
    virtual int QueryUnexpiredBondReverseInfo(QueryUnexpiredBondReverseInfoReq* req, int request_id) = 0;
    virtual int BondOrder(BondOrderReq* req, int request_id, const char* terminal_info) = 0;
    virtual int QueryBondPledgeAvailableDiscount(QueryBondPledgeAvailableDiscountReq* req, int request_id) = 0;
    virtual int QueryTotalAssetDetail(QueryTotalAssetDetailReq* req, int request_id) = 0;
    virtual int QueryRetainedTotalAssets(QueryRetainedTotalAssetsReq* req, int request_id) = 0;
    virtual int QueryRetainedTotalAssetsType(QueryRetainedTotalAssetsTypeReq* req, int request_id) = 0;
    virtual int QueryFundByRetained(QueryFundByRetainedReq* req, int request_id) = 0;
    virtual int QueryPositionListByRetained(QueryPositionListByRetainedReq* req, int request_id) = 0;
    virtual int QueryOrderListByRetained(QueryOrderListByRetainedReq* req, int request_id) = 0;
    virtual int QueryRetainedCancelOrderList(QueryRetainedCancelOrderListReq* req, int request_id) = 0;
    virtual int QueryRetainedTradeList(QueryRetainedTradeListReq* req, int request_id) = 0;
    virtual int QueryRetainedTradeListTotal(QueryRetainedTradeListTotalReq* req, int request_id) = 0;
    virtual int QueryIPOLotteryDeductSeq(QueryIPOLotteryDeductSeqReq* req, int request_id) = 0;
    virtual int SetIPOLotteryDeductSeq(SetIPOLotteryDeductSeqReq* req, int request_id) = 0;
    virtual int IPOLotteryAbandon(IPOLotteryAbandonReq* req, int request_id) = 0;
    virtual int HKStockVote(HKStockVoteReq* req, int request_id) = 0;
    virtual int SZBondQuotationOrder(SZBondQuotationOrderReq* req, int request_id) = 0;
    virtual int SZBondQuotationReplyOrder(SZBondQuotationReplyOrderReq* req, int request_id) = 0;
    virtual int SZBondInquiryOrder(SZBondInquiryOrderReq* req, int request_id) = 0;
    virtual int QuerySZBondOrder(QuerySZBondOrderReq* req, int request_id) = 0;
    virtual int QuerySZBondOrderExtendInfo(QuerySZBondOrderExtendInfoReq* req, int request_id) = 0;
    virtual int QuerySZBondHisOrder(QuerySZBondHisOrderReq* req, int request_id) = 0;
    virtual int QuerySZBondMarketBidAppointment(QuerySZBondMarketBidAppointmentReq* req, int request_id) = 0;
    virtual int QuerySZBondCustomerBidAppointment(QuerySZBondCustomerBidAppointmentReq* req, int request_id) = 0;
    virtual int QueryBondHistoryTradingDetails(QueryBondHistoryTradingDetailsReq* req, int request_id) = 0;
    virtual int SZBondOrderCancel(SZBondOrderCancelReq* req, int request_id) = 0;
    virtual int QuerySZBondForwardInquiry(QuerySZBondForwardInquiryReq* req, int request_id) = 0;
    virtual int QuerySZBondForwardQuotation(QuerySZBondForwardQuotationReq* req, int request_id) = 0;
    virtual int QuerySZBondPerOrderInfoOfClickDeal(QuerySZBondPerOrderInfoOfClickDealReq* req, int request_id) = 0;
    virtual int QuerySZBondTradingBusinessReferenceInfo(QuerySZBondTradingBusinessReferenceInfoReq* req, int request_id) = 0;
    virtual int SZBondNegotiatedTradeOrder(SZBondNegotiatedTradeOrderReq* req, int request_id, const char* terminal_info) = 0;
    virtual int SZBondAuctionsTradeSendOrder(SZBondAuctionsTradeSendOrderReq* req, int request_id, const char* terminal_info) = 0;
    virtual int SZBondAuctionsTradeReplyOrder(SZBondAuctionsTradeReplyOrderReq* req, int request_id, const char* terminal_info) = 0;
    virtual int QueryBondHisOrderExtInfo(QueryBondHisOrderExtInfoReq* req, int request_id) = 0;
    virtual int QuerySZBondNegotiatedTradeOrder(QuerySZBondNegotiatedTradeOrderReq* req, int request_id) = 0;
    virtual int QuerySZBondTradeList(QuerySZBondTradeListReq* req, int request_id) = 0;
    virtual int QueryBondAuctionsTradeHisAppointment(QueryBondAuctionsTradeHisAppointmentReq* req, int request_id) = 0;
    virtual int QuerySZBondAuctionsTradeBidMarketOrder(QuerySZBondAuctionsTradeBidMarketOrderReq* req, int request_id) = 0;
    virtual int QueryCustRiskAssessmentInfo(QueryCustRiskAssessmentInfoReq* req, int request_id) = 0;
    virtual int QCQueryVoucher(QCQueryVoucherReq* req, int request_id) = 0;
    virtual int QytSubscribeOrder(QytSubscribeOrderReq* req, int request_id) = 0;
    virtual int QueryQytSubscribeOrderList(QueryQytSubscribeOrderListReq* req, int request_id) = 0;
    virtual int CancelQytSubscribeOrder(CancelQytSubscribeOrderReq* req, int request_id) = 0;
    virtual int QueryQytSubscribeTradeList(QueryQytSubscribeTradeListReq* req, int request_id) = 0;
    virtual int QCQueryVoucherSummary(QCQueryVoucherSummaryReq* req, int request_id) = 0;
    virtual int QytExtensionPreJudge(QytExtensionPreJudgeReq* req, int request_id) = 0;
    virtual int QytExtensionOrder(QytExtensionOrderReq* req, int request_id) = 0;
    virtual int QueryQytExtensionOrderList(QueryQytExtensionOrderListReq* req, int request_id) = 0;
    virtual int CancelQytExtensionOrder(CancelQytExtensionOrderReq* req, int request_id) = 0;
    virtual int QCQueryAppointmentContract(QCQueryAppointmentContractReq* req, int request_id) = 0;
    virtual int QytForecastOrder(QytForecastOrderReq* req, int request_id) = 0;
    virtual int QytDirectOrder(QytDirectOrderReq* req, int request_id) = 0;
    virtual int QueryTotalFundAssetDetail(QueryTotalFundAssetDetailReq* req, int request_id) = 0;
    virtual int QueryFundConfirmInfoJZ(QueryFundConfirmInfoJZReq* req, int request_id) = 0;
    virtual int QueryFundSettleMent(QueryFundSettleMentReq* req, int request_id) = 0;
    virtual int QueryFundHisTransac(QueryFundHisTransacReq* req, int request_id) = 0;
    virtual int SignFundRiskGgreement(SignFundRiskGgreementReq* req, int request_id) = 0;

protected:
    // Objects end through Release, never through delete.
    ~ExtTraderApi() override {}
};

}  // namespace ZOR

#undef ZOR_ACCOUNT_HEAD
#undef ZOR_ACCOUNT_HEAD_TYPE_LAST

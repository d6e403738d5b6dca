// Answer handlers of the extended interface: block trades, Hong Kong
// corporate actions, ETF and IPO, tender offers and NEEQ. Each hands its
// row's converter to the row's delivery shape (ext_answers.h).
#include "3rd_tdapi/ext/block_hk_etf_neeq_records.h"
#include "3rd_tdapi/ext/ext_answers.h"

namespace ZOR {

namespace {

// The NEEQ order answers carry their ids also when the order was refused:
// the detail is copied whatever the return code, as far as it came. An
// answer that did not parse gives nothing of the message but the failure.
template <typename Row>
void DeliverNeeqOrderAnswer(ExtTraderApiImpl* api, const zor::Htpp& htpp) {
    ExtTraderSpi* spi = ExtSpiOrLog(api);
    if (spi == nullptr) return;
    DeliverSingleAnswer<typename Row::Response, typename Row::Struct>(
        &api->session(), spi, htpp, Row::kCallback, OnRefusal::kHeadAndFields,
        [](const typename Row::Response& rsp, typename Row::Struct* out) { ConvertNEEQOrderRsp(rsp, out); });
}

// Records that carry the answer's own paging position.
template <typename Rsp, typename Record, typename Out>
void WithAnswerPos(void (*convert)(const Record&, const std::string&, Out*), const Rsp& rsp,
                   const Record& in, Out* out) {
    convert(in, rsp.pos_str(), out);
}

}  // namespace

#define ZOR_EXT_ANSWER(Op, Convert)                                        \
    void ExtTraderApiImpl::On##Op##Response(const zor::Htpp& htpp) {      \
        DeliverExtAnswer<ext_rows::Op>(this, htpp, Convert);               \
    }
#define ZOR_EXT_NEEQ_ORDER_ANSWER(Op)                                 \
    void ExtTraderApiImpl::On##Op##Response(const zor::Htpp& htpp) { \
        DeliverNeeqOrderAnswer<ext_rows::Op>(this, htpp);             \
    }

// block trades
ZOR_EXT_ANSWER(BlockPreOrder, ConvertBlockPreOrderRsp)
ZOR_EXT_ANSWER(QueryBlockPreOrder, ConvertBlockPreOrderDetail)
ZOR_EXT_ANSWER(CancelBlockPreOrder, ConvertCancelBlockPreOrderRsp)
ZOR_EXT_ANSWER(QueryBlockPreOrderDeptRights, ConvertDeptRightsDetail)
ZOR_EXT_ANSWER(BlockOrder, ConvertBlockOrderRsp)
ZOR_EXT_ANSWER(CancelBlockOrder, ConvertCancelBlockOrderRsp)
ZOR_EXT_ANSWER(QueryBlockMarketData, ConvertBlockMarketDataDetail)
// Hong Kong corporate actions
ZOR_EXT_ANSWER(HKCompanyBusinessApply, ConvertHKCompanyBusinessApplyRsp)
ZOR_EXT_ANSWER(HKStockVote, ConvertHKStockVoteRsp)
ZOR_EXT_ANSWER(QueryHKCorporateActionAndVote, ConvertHKCorporateActionAndVoteRecord)
// ETF and IPO
ZOR_EXT_ANSWER(ETFOfflineSubscribe, ConvertETFOfflineSubscribeRsp)
ZOR_EXT_ANSWER(QueryETFStkSubscribeAbleQty, ConvertETFStkSubscribeAbleQtyDetail)
ZOR_EXT_ANSWER(QueryETFSubscribeInfo, ConvertQueryETFSubscribeInfoDetail)
ZOR_EXT_ANSWER(IPOLotteryAbandon, ConvertIPOLotteryAbandonRsp)
// tender offers and NEEQ
ZOR_EXT_ANSWER(TenderOfferOrder, ConvertTenderOfferOrderRsp)
ZOR_EXT_ANSWER(QueryTenderOfferInfo, ConvertTenderOfferInfoRecord)
ZOR_EXT_ANSWER(QueryTransferSharesInvestorLimitedStock, ConvertTFSInvestorLimitedStockRecord)
ZOR_EXT_ANSWER(QueryPreOffereeUsableOrderQty, ConvertQueryPreOffereeUsableOrderQtyRsp)
ZOR_EXT_ANSWER(QueryTenderOfferUser, ConvertTenderOfferUserDetail)
ZOR_EXT_NEEQ_ORDER_ANSWER(NEEQOrder)
ZOR_EXT_NEEQ_ORDER_ANSWER(NEEQDelistOrder)
ZOR_EXT_NEEQ_ORDER_ANSWER(NEEQTransactionOrder)
ZOR_EXT_NEEQ_ORDER_ANSWER(NEEQDelistTransactionOrder)
ZOR_EXT_NEEQ_ORDER_ANSWER(NEEQBlockTradeOrder)
ZOR_EXT_NEEQ_ORDER_ANSWER(NEEQTenderOfferOrder)

void ExtTraderApiImpl::OnQueryNEEQSharesDetailResponse(const zor::Htpp& htpp) {
    using Rsp = ext_rows::QueryNEEQSharesDetail::Response;
    DeliverExtAnswer<ext_rows::QueryNEEQSharesDetail>(
        this, htpp,
        [](const Rsp& rsp, const biz_adapter_boost::NEEQSharesDetailRecord& in,
           NEEQSharesDetailRecord* out) { WithAnswerPos(ConvertNEEQSharesDetailRecord, rsp, in, out); });
}

void ExtTraderApiImpl::OnQueryNEEQSubscriptionResultsOfIPOResponse(const zor::Htpp& htpp) {
    using Rsp = ext_rows::QueryNEEQSubscriptionResultsOfIPO::Response;
    DeliverExtAnswer<ext_rows::QueryNEEQSubscriptionResultsOfIPO>(
        this, htpp,
        [](const Rsp& rsp, const biz_adapter_boost::NEEQSubscriptionResultsOfIPORecord& in,
           NEEQSubscriptionResultsOfIPORecord* out) {
            WithAnswerPos(ConvertNEEQSubscriptionResultsOfIPORecord, rsp, in, out);
        });
}

#undef ZOR_EXT_ANSWER
#undef ZOR_EXT_NEEQ_ORDER_ANSWER

}  // namespace ZOR

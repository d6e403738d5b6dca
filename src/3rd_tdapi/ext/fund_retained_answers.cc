// Answer handlers of the extended interface: open-end funds, retained-account
// queries and the total-asset breakdown.
//
// Most rows are delivered by their shape (ext_answers.h) with the
// converters of fund_retained_records.h. Three kinds need their own rules:
//  - fund orders (PrivateOfferingPurchase, FundPurchase, FundRedeem,
//    FundOrderCancel): the client order id reaches the callback also with a
//    back-end refusal (not after an answer that did not parse);
//  - QueryFundMarketData: every record call carries the answer's pos_str in
//    the ANSI code page, converted once before the records (whose own
//    conversions reuse the thread's buffer);
//  - confirmations, settlements and history: each record call carries that
//    record's own poststr, and no closing call follows.
// Network thread.
#include <string>

#include "3rd_tdapi/ext/ext_answers.h"
#include "3rd_tdapi/ext/fund_retained_records.h"
#include "ec/text.h"

namespace ZOR {
namespace {

namespace fr = fund_retained;

// A refusal that parsed still brings the client order id.
template <typename Row, typename Fill>
void DeliverFundOrder(ExtTraderApiImpl* api, const zor::Htpp& htpp, Fill fill) {
    // A null result ends the answer here, before anything is parsed or delivered.
    ExtTraderSpi* spi = ExtSpiOrLog(api);
    if (spi == nullptr) return;
    // With OnRefusal::kHeadAndFields, the lambda also runs for a back-end refusal, with ok false,
    // so the callback still receives fields taken from the refused answer.
    DeliverSingleAnswer<typename Row::Response, typename Row::Struct>(
        &api->session(), spi, htpp, Row::kCallback, OnRefusal::kHeadAndFields,
        [&](const typename Row::Response& rsp, typename Row::Struct* out, bool ok) {
            if (ok) {
                fill(rsp.detail(), out);
            } else {
                // Only the client order id is taken from a refusal, so the application can match
                // the refusal to the order it sent. The other fields stay as DeliverSingleAnswer
                // handed the struct over.
                fr::FillClOrderId(rsp.detail(), out);
            }
        });
}

// A list whose record calls carry pos(rsp, out), called after each record's
// conversion.
template <typename Row, typename Convert, typename Pos>
void DeliverListWithPos(ExtTraderApiImpl* api, const zor::Htpp& htpp, Convert convert, Pos pos) {
    // Adapts pos to the three-argument form that DeliverExtAnswer calls and drops the record
    // index, so pos sees only the answer and the converted record.
    DeliverExtAnswer<Row>(api, htpp, convert,
                          [&](const typename Row::Response& rsp, int, const typename Row::Struct& out) {
                              return pos(rsp, out);
                          });
}

// Ignores the answer and returns a string copy of the record's own poststr, so each record call
// carries its own position and not the answer's pos_str.
template <typename Rsp, typename S>
std::string OwnPostStr(const Rsp&, const S& out) {
    return std::string(out.poststr);
}

}  // namespace

// ---- single answers ----
void ExtTraderApiImpl::OnFundReDepositResponse(const zor::Htpp& htpp) {
    // These single answers take their converter's input from rsp.detail(); FundTransform and
    // FundSetBonusType below pass the whole response instead.
    DeliverExtAnswer<ext_rows::FundReDeposit>(
        this, htpp, [](const auto& rsp, FundReDepositRsp* out) { fr::FillFundReDepositRsp(rsp.detail(), out); });
}
void ExtTraderApiImpl::OnSZLOFDividendMethodSetResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::SZLOFDividendMethodSet>(
        this, htpp, [](const auto& rsp, SZLOFDividendMethodSetRsp* out) {
            fr::FillSZLOFDividendMethodSetRsp(rsp.detail(), out);
        });
}
// Private offering, redeem and cancel share FillFundOrderRsp; only FundPurchase has a converter of
// its own.
void ExtTraderApiImpl::OnPrivateOfferingPurchaseResponse(const zor::Htpp& htpp) {
    DeliverFundOrder<ext_rows::PrivateOfferingPurchase>(this, htpp, fr::FillFundOrderRsp);
}
void ExtTraderApiImpl::OnFundPurchaseResponse(const zor::Htpp& htpp) {
    DeliverFundOrder<ext_rows::FundPurchase>(this, htpp, fr::FillFundPurchaseRsp);
}
void ExtTraderApiImpl::OnFundRedeemResponse(const zor::Htpp& htpp) {
    DeliverFundOrder<ext_rows::FundRedeem>(this, htpp, fr::FillFundOrderRsp);
}
void ExtTraderApiImpl::OnFundOrderCancelResponse(const zor::Htpp& htpp) {
    DeliverFundOrder<ext_rows::FundOrderCancel>(this, htpp, fr::FillFundOrderRsp);
}
void ExtTraderApiImpl::OnFundTransformResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::FundTransform>(
        this, htpp, [](const auto& rsp, FundTransformRsp* out) { fr::FillFundTransformRsp(rsp, out); });
}
void ExtTraderApiImpl::OnFundSetBonusTypeResponse(const zor::Htpp& htpp) {
    // The bonus-type answer is delivered in a FundTransformRsp, filled by the same converter as
    // FundTransform.
    DeliverExtAnswer<ext_rows::FundSetBonusType>(
        this, htpp, [](const auto& rsp, FundTransformRsp* out) { fr::FillFundTransformRsp(rsp, out); });
}
void ExtTraderApiImpl::OnCreatFundAccountResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::CreatFundAccount>(this, htpp, fr::FillCreatFundAccountRsp);
}
void ExtTraderApiImpl::OnSignFundRiskGgreementResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::SignFundRiskGgreement>(this, htpp, fr::FillSignFundRiskGgreementRsp);
}

// ---- fund query lists ----
void ExtTraderApiImpl::OnQueryFundBonusTypeResponse(const zor::Htpp& htpp) {
    // These lists pass only a converter and no position function, unlike the ones that use
    // DeliverListWithPos further down.
    DeliverExtAnswer<ext_rows::QueryFundBonusType>(this, htpp, fr::FillQueryFundBonusType);
}
void ExtTraderApiImpl::OnQueryOfOrderResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryOfOrder>(this, htpp, fr::FillOfOrder);
}
void ExtTraderApiImpl::OnQueryOfPositionResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryOfPosition>(this, htpp, fr::FillOfPosition);
}
void ExtTraderApiImpl::OnQueryFundAccountInfoResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryFundAccountInfo>(this, htpp, fr::FillFundAccountInfo);
}
void ExtTraderApiImpl::OnQueryFundMarketDataResponse(const zor::Htpp& htpp) {
    // Captured by reference, so the text converted for the first record is reused for every later
    // record of the same answer.
    std::string ansi_pos;  // converted once, kept apart from the records' conversions
    DeliverListWithPos<ext_rows::QueryFundMarketData>(
        this, htpp, fr::FillFundMarketData, [&ansi_pos](const auto& rsp, const FundMarketDataDetail&) {
            // Converts once, and only for a non-empty pos_str. An answer with three records makes
            // one Utf8ToAnsi call and returns the same text three times. An empty pos_str makes
            // every call return empty text.
            if (ansi_pos.empty() && !rsp.pos_str().empty()) ansi_pos = ec::Utf8ToAnsi(rsp.pos_str());
            // The lambda returns std::string by value, so each record call gets its own copy,
            // which later conversions cannot alter.
            return ansi_pos;
        });
}
void ExtTraderApiImpl::OnQueryFundConfirmInfoJZResponse(const zor::Htpp& htpp) {
    // OwnPostStr needs its answer and detail types spelled out, because an uninstantiated template
    // cannot be passed as a function argument.
    DeliverListWithPos<ext_rows::QueryFundConfirmInfoJZ>(this, htpp, fr::FillFundConfirmInfoJZ,
                                                         OwnPostStr<biz_adapter_boost::QueryFundConfirmInfoJZResponse, QueryFundConfirmInfoJZDetail>);
}
void ExtTraderApiImpl::OnQueryFundSettleMentResponse(const zor::Htpp& htpp) {
    // Settlement and history lists use the same per-record poststr as the confirmations.
    DeliverListWithPos<ext_rows::QueryFundSettleMent>(this, htpp, fr::FillFundSettleMent,
                                                      OwnPostStr<biz_adapter_boost::QueryFundSettleMentResponse, QueryFundSettleMentDetail>);
}
void ExtTraderApiImpl::OnQueryFundHisTransacResponse(const zor::Htpp& htpp) {
    DeliverListWithPos<ext_rows::QueryFundHisTransac>(this, htpp, fr::FillFundHisTransac,
                                                      OwnPostStr<biz_adapter_boost::QueryFundHisTransacResponse, QueryFundHisTransacDetail>);
}

// ---- total-asset breakdown ----
void ExtTraderApiImpl::OnQueryTotalFundAssetDetailResponse(const zor::Htpp& htpp) {
    // The total-asset breakdown is delivered through the row's shape like the lists, with no
    // position rule of its own.
    DeliverExtAnswer<ext_rows::QueryTotalFundAssetDetail>(this, htpp, fr::FillTotalFundAsset);
}

// ---- retained-account lists ----
void ExtTraderApiImpl::OnQueryRetainedTotalAssetsResponse(const zor::Htpp& htpp) {
    // These retained-account converters take only the record; the last three take the answer as
    // well.
    DeliverExtAnswer<ext_rows::QueryRetainedTotalAssets>(this, htpp, fr::FillRetainedFund);
}
void ExtTraderApiImpl::OnQueryRetainedTotalAssetsTypeResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryRetainedTotalAssetsType>(this, htpp, fr::FillRetainedFundType);
}
void ExtTraderApiImpl::OnQueryFundByRetainedResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryFundByRetained>(this, htpp, fr::FillFundByRetained);
}
void ExtTraderApiImpl::OnQueryPositionListByRetainedResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryPositionListByRetained>(this, htpp, fr::FillPositionByRetained);
}
void ExtTraderApiImpl::OnQueryOrderListByRetainedResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryOrderListByRetained>(this, htpp, fr::FillOrderByRetained);
}
void ExtTraderApiImpl::OnQueryRetainedCancelOrderListResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryRetainedCancelOrderList>(
        this, htpp, [](const auto& rsp, const auto& record, RetainedCancelOrderDetail* out) {
            // Each record's converter receives the answer's pos_str directly, instead of getting a
            // position through a separate function.
            fr::FillRetainedCancelOrder(record, rsp.pos_str(), out);
        });
}
void ExtTraderApiImpl::OnQueryRetainedTradeListResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryRetainedTradeList>(
        this, htpp, [](const auto& rsp, const auto& record, RetainedTradeDetail* out) {
            // Same form as the cancel-order list: the record and the answer's pos_str go to the
            // converter together.
            fr::FillRetainedTrade(record, rsp.pos_str(), out);
        });
}
void ExtTraderApiImpl::OnQueryRetainedTradeListTotalResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryRetainedTradeListTotal>(
        this, htpp, [](const auto& rsp, const auto& record, RetainedTradeListTotalDetail* out) {
            // The totals list uses the same three-argument form and passes record and pos_str on
            // unchanged.
            fr::FillRetainedTradeTotal(record, rsp.pos_str(), out);
        });
}

}  // namespace ZOR

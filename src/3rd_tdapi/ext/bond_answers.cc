// Answer handlers of the bond family: bond orders, private placement bonds,
// negotiated repurchase, contract buy-back, pledge and bond reverse
// repurchase. The rows (callback, struct, head, shape) are in
// ext_rows_bond.h, the member conversions in bond_records.h.
//
// Besides the shapes of ext_answer_shapes.h, two deliveries of this family:
//   - the private placement order and cancel answers keep the detail's ids
//     also when the back end refused (not after an answer that does not parse);
//   - the paged lists (finished-marked, or marked by the position of their last
//     record) pass no position of an answer that does not parse;
// In every list exactly one call carries is_last, the last one, and the
// struct of a 14020 call holds the account head and nothing else.
#include "3rd_tdapi/ext/bond_answers.h"

#include <string>

namespace ZOR {
namespace {

namespace pb = biz_adapter_bond;

// Parses like ParseRsp, telling an answer that does not parse (14006, nothing
// of it may be used) from one the back end refused.
template <typename Response>
int ParseBondAnswer(const zor::Htpp& htpp, Response* rsp, ErrorInfo* err, bool* parsed) {
    *parsed = rsp->ParseFromString(htpp.data());
    if (!*parsed) return ReportParseFailure(htpp, err);
    return CheckRetCode(htpp, rsp->fix_param(), err);
}

// Slots 132 and 133: one call; the detail's members also with a back-end code.
template <typename Row>
void DeliverPrivatePlacementAnswer(ExtTraderApiImpl* api, const zor::Htpp& htpp) {
    ExtTraderSpi* spi = ExtSpiOrLog(api);
    if (spi == nullptr) return;
    typename Row::Struct out;
    ResetExtAnswer<Row>(api, &out);
    ErrorInfo err{};
    typename Row::Response rsp;
    bool parsed = false;
    ParseBondAnswer(htpp, &rsp, &err, &parsed);
    if (parsed) FillBondRecord(rsp.detail(), &out);
    CallExtSpi(spi, Row::kCallback, &out, &err, htpp.seqno(), true, "");
}

// How a list of this family ends.
enum class BondListEnd {
    Finished,    // the answer's finished: a closing call; else the last record is_last
    LastRecord,  // the last record is_last; every call passes the last record's posstr
};

template <typename Row, typename Convert>
void DeliverBondList(ExtTraderApiImpl* api, const zor::Htpp& htpp, BondListEnd end,
                     Convert convert) {
    ExtTraderSpi* spi = ExtSpiOrLog(api);
    if (spi == nullptr) return;
    typename Row::Struct out;
    ResetExtAnswer<Row>(api, &out);
    ErrorInfo err{};
    typename Row::Response rsp;
    bool parsed = false;
    const int rc = ParseBondAnswer(htpp, &rsp, &err, &parsed);
    const int id = htpp.seqno();
    auto call = [&](bool is_last, const char* pos) {
        CallExtSpi(spi, Row::kCallback, &out, &err, id, is_last, pos);
    };
    if (rc != 0) {
        const bool own_pos = parsed && Row::kFailPos == ExtFailPos::Answer;
        call(true, own_pos ? ExtAnswerPos(rsp) : "");
        return;
    }
    const auto& records = rsp.details();
    if (records.empty()) {
        SetNoData(&err);
        call(true, "");
        return;
    }
    std::string pos;
    bool closing = false;
    if (end == BondListEnd::Finished) {
        pos = ExtAnswerPos(rsp);
        closing = ExtAnswerFinished(rsp);
    } else if (end == BondListEnd::LastRecord) {
        if constexpr (std::is_same_v<typename Row::Response,
                                     pb::QueryNegotiatedRepurchaseOrderResponse>)
            pos = records.Get(records.size() - 1).posstr();
    }
    const int n = records.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0) ResetExtAnswer<Row>(api, &out);
        convert(rsp, records.Get(i), &out);
        call(!closing && i + 1 == n, pos.c_str());
    }
    if (!closing) return;
    ResetExtAnswer<Row>(api, &out);
    SetNoData(&err);
    call(true, "");
}

// A list converter that needs only the record.
template <typename S>
auto ByRecord() {
    return [](const auto&, const auto& record, S* out) { FillBondRecord(record, out); };
}
// The private placement records also take the answer's pos_str.
template <typename S>
auto WithAnswerPos() {
    return [](const auto& rsp, const auto& record, S* out) {
        FillBondRecord(record, rsp.pos_str(), out);
    };
}
// A single answer filled from its detail.
template <typename S>
auto ByDetail() {
    return [](const auto& rsp, S* out) { FillBondRecord(rsp.detail(), out); };
}

}  // namespace

// ---- bond order and private placement bonds ----

void ExtTraderApiImpl::OnBondOrderResponse(const zor::Htpp& htpp) {
    DeliverBondOrderAnswer<ext_rows::BondOrder>(this, htpp);
}

void ExtTraderApiImpl::OnNewPrivatePlacementBondOrderResponse(const zor::Htpp& htpp) {
    DeliverPrivatePlacementAnswer<ext_rows::NewPrivatePlacementBondOrder>(this, htpp);
}

void ExtTraderApiImpl::OnNewPrivatePlacementBondCancelOrderResponse(const zor::Htpp& htpp) {
    DeliverPrivatePlacementAnswer<ext_rows::NewPrivatePlacementBondCancelOrder>(this, htpp);
}

void ExtTraderApiImpl::OnQueryNewPrivateBondAviCancelOrderResponse(const zor::Htpp& htpp) {
    DeliverBondList<ext_rows::QueryNewPrivateBondAviCancelOrder>(
        this, htpp, BondListEnd::Finished, WithAnswerPos<NewPrivateBondAviCancelOrderRecord>());
}

void ExtTraderApiImpl::OnQuerySolidChargeOrderResponse(const zor::Htpp& htpp) {
    DeliverBondList<ext_rows::QuerySolidChargeOrder>(this, htpp, BondListEnd::Finished,
                                                     WithAnswerPos<SolidChargeOrderRecord>());
}

// ---- negotiated repurchase ----

void ExtTraderApiImpl::OnQueryQuotationResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryQuotation>(this, htpp, ByRecord<QueryQuotationDetail>());
}

void ExtTraderApiImpl::OnQueryNegotiatedRepurchaseOrderResponse(const zor::Htpp& htpp) {
    DeliverBondList<ext_rows::QueryNegotiatedRepurchaseOrder>(
        this, htpp, BondListEnd::LastRecord, ByRecord<NegotiatedRepurchaseOrderDetail>());
}

void ExtTraderApiImpl::OnQueryNegotiatedRepurchaseDealperResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryNegotiatedRepurchaseDealper>(
        this, htpp, ByRecord<NegotiatedRepurchaseDealperDetail>());
}

void ExtTraderApiImpl::OnNegotiatedRepurchaseOrderCancelResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::NegotiatedRepurchaseOrderCancel>(
        this, htpp, ByDetail<NegotiatedRepurchaseOrderCancelRsp>());
}

void ExtTraderApiImpl::OnNegotiatedRepurchaseRejectResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::NegotiatedRepurchaseReject>(
        this, htpp, ByDetail<NegotiatedRepurchaseRejectRsp>());
}

void ExtTraderApiImpl::OnQueryRepurchaseIndexResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryRepurchaseIndex>(this, htpp, ByRecord<RepurchaseIndexDetail>());
}

void ExtTraderApiImpl::OnQueryUnexpiredRepurchaseContractResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryUnexpiredRepurchaseContract>(
        this, htpp, ByRecord<UnexpiredRepurchaseContractDetail>());
}

void ExtTraderApiImpl::OnNegotiatedRepurchaseOrderResponse(const zor::Htpp& htpp) {
    DeliverBondOrderAnswer<ext_rows::NegotiatedRepurchaseOrder>(this, htpp);
}

void ExtTraderApiImpl::OnSZNegotiatedRepurchaseOrderResponse(const zor::Htpp& htpp) {
    DeliverBondOrderAnswer<ext_rows::SZNegotiatedRepurchaseOrder>(this, htpp);
}

void ExtTraderApiImpl::OnSZNegotiatedRepurchaseOrderCancelResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::SZNegotiatedRepurchaseOrderCancel>(
        this, htpp, ByDetail<NegotiatedRepurchaseOrderCancelRsp>());
}

// ---- contract buy-back, pledge and bond reverse repurchase ----

void ExtTraderApiImpl::OnQueryContractBuyBackUnexpiredAmtResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryContractBuyBackUnexpiredAmt>(
        this, htpp,
        [](const pb::QueryContractBuyBackUnexpiredAmtResponse& rsp,
           QueryContractBuyBackUnexpiredAmtRsp* out) { FillBondRecord(rsp, out); });
}

void ExtTraderApiImpl::OnQueryContractBuyBackUnsettledInfoResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryContractBuyBackUnsettledInfo>(
        this, htpp, ByRecord<QueryContractBuyBackUnsettledInfoDetail>());
}

void ExtTraderApiImpl::OnQuerySZBondContractBuyBackTransmitTradeResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QuerySZBondContractBuyBackTransmitTrade>(
        this, htpp, ByRecord<QuerySZBondContractBuyBackTransmitTradeDetail>());
}

void ExtTraderApiImpl::OnQuerySZBondContractBuyBackPledgeAvailableStkResponse(
    const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QuerySZBondContractBuyBackPledgeAvailableStk>(
        this, htpp, ByRecord<QuerySZBondContractBuyBackPledgeAvailableStkDetail>());
}

void ExtTraderApiImpl::OnQuerySZBondContractBuyBackPledgeMemberResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QuerySZBondContractBuyBackPledgeMember>(
        this, htpp, ByRecord<QuerySZBondContractBuyBackPledgeMemberDetail>());
}

void ExtTraderApiImpl::OnQuerySZBondContractBuyBackPledgeUnexpiredResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QuerySZBondContractBuyBackPledgeUnexpired>(
        this, htpp, ByRecord<QuerySZBondContractBuyBackPledgeUnexpiredDetail>());
}

void ExtTraderApiImpl::OnQuerySZBondContractBuyBackPledgeStkResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QuerySZBondContractBuyBackPledgeStk>(
        this, htpp, ByRecord<QuerySZBondContractBuyBackPledgeStkDetail>());
}

void ExtTraderApiImpl::OnQueryBondContractBuyBackPledgeOccupyDaysResponse(const zor::Htpp& htpp) {
    DeliverBondList<ext_rows::QueryBondContractBuyBackPledgeOccupyDays>(
        this, htpp, BondListEnd::Finished, ByRecord<BondContractBuyBackPledgeOccupyDaysDetail>());
}

void ExtTraderApiImpl::OnQueryCustStandardNewBondResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::QueryCustStandardNewBond>(
        this, htpp, ByRecord<QueryCustStandardNewBondDetail>());
}

void ExtTraderApiImpl::OnQueryBondReverseTradeListResponse(const zor::Htpp& htpp) {
    DeliverBondList<ext_rows::QueryBondReverseTradeList>(
        this, htpp, BondListEnd::Finished, ByRecord<QueryBondReverseTradeListDetail>());
}

void ExtTraderApiImpl::OnQueryUnexpiredBondReverseInfoResponse(const zor::Htpp& htpp) {
    DeliverBondList<ext_rows::QueryUnexpiredBondReverseInfo>(
        this, htpp, BondListEnd::Finished, ByRecord<QueryUnexpiredBondReverseInfoDetail>());
}

void ExtTraderApiImpl::OnQueryBondPledgeAvailableDiscountResponse(const zor::Htpp& htpp) {
    DeliverBondList<ext_rows::QueryBondPledgeAvailableDiscount>(
        this, htpp, BondListEnd::Finished, ByRecord<QueryBondPledgeAvailableDiscountDetail>());
}

}  // namespace ZOR

// Answer handlers of the bond family: bond orders, private placement bonds,
// negotiated repurchase, contract buy-back, pledge and bond reverse
// repurchase. The rows (callback, struct, head, shape) are in
// ext_rows_bond.h, the member conversions in bond_records.h.
//
// Besides the shapes of ext_answers.h, two deliveries of this family:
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

// Slots 132 and 133: one call; the detail's members also with a back-end code.
template <typename Row>
void DeliverPrivatePlacementAnswer(ExtTraderApiImpl* api, const zor::Htpp& htpp) {
    ExtTraderSpi* spi = ExtSpiOrLog(api);
    if (spi == nullptr) return;
    DeliverSingleAnswer<typename Row::Response, typename Row::Struct>(
        &api->session(), spi, htpp, Row::kCallback, OnRefusal::kHeadAndFields,
        [](const typename Row::Response& rsp, typename Row::Struct* out) {
            FillBondRecord(rsp.detail(), out);
        });
}

// How a list of this family ends.
enum class BondListEnd {
    Finished,    // the answer's finished: a closing call; else the last record is_last
    LastRecord,  // the last record is_last; every call passes the last record's posstr
};

template <typename Row, typename Convert>
void DeliverBondList(ExtTraderApiImpl* api, const zor::Htpp& htpp, BondListEnd end,
                     Convert convert) {
    using Rsp = typename Row::Response;
    ListRule rule = ExtListRule<Row>();
    rule.ending = end == BondListEnd::Finished ? Ending::kPaged : Ending::kList;
    DeliverExtAnswer<Row>(
        api, htpp, convert,
        [end](const Rsp& rsp, int, const typename Row::Struct&) -> const char* {
            if (end == BondListEnd::Finished) return PosOf(rsp);
            if constexpr (std::is_same_v<Rsp, pb::QueryNegotiatedRepurchaseOrderResponse>) {
                return rsp.details(rsp.details_size() - 1).posstr().c_str();
            }
            return "";
        },
        rule);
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

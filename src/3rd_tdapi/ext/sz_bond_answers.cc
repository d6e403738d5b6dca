// Answer handlers of the extended interface: Shenzhen bond trading.
//
// The six orders answer as one BondOrderRsp each through the delivery they
// share with the bond orders (bond_answers.h; the Shenzhen details have no
// ex_order_id, which stays empty). The cancel answers as one
// SZBondOrderCancelRsp (ext_answer_shapes.h, shape Single), the fifteen
// queries as finished-marked lists whose records carry the answer's pos_str.
#include "3rd_tdapi/ext/bond_answers.h"
#include "3rd_tdapi/ext/ext_answer_shapes.h"
#include "3rd_tdapi/ext/sz_bond_records.h"
#include "3rd_tdapi/session/session_templates.h"

namespace ZOR {
namespace {

// The finished-marked list of these queries. It is the Finished shape of
// ext_answer_shapes.h with one difference: after an answer that did not
// parse, nothing of it reaches the caller, not even a pos_str the parser
// had read before it failed; after the back end's refusal the answer's
// pos_str comes with the failure.
template <typename Row, typename Record>
void DeliverSZBondList(ExtTraderApiImpl* api, const zor::Htpp& htpp,
                       void (*fill)(const Record&, const std::string&, typename Row::Struct*)) {
    using Rsp = typename Row::Response;
    ExtTraderSpi* spi = ExtSpiOrLog(api);
    if (spi == nullptr) return;
    typename Row::Struct out;
    ResetExtAnswer<Row>(api, &out);
    ErrorInfo err{};
    Rsp rsp;
    const bool parsed = rsp.ParseFromString(htpp.data());
    const int rc = parsed ? CheckRetCode(htpp, rsp.fix_param(), &err) : ReportParseFailure(htpp, &err);
    auto call = [&](bool is_last, const char* pos) {
        CallExtSpi(spi, Row::kCallback, &out, &err, htpp.seqno(), is_last, pos);
    };
    if (rc != 0) {
        call(true, parsed ? ExtAnswerPos(rsp) : "");
        return;
    }
    const auto& records = rsp.details();
    if (records.empty()) {
        SetNoData(&err);
        call(true, "");
        return;
    }
    const bool finished = ExtAnswerFinished(rsp);
    const std::string pos = ExtAnswerPos(rsp);
    const int n = records.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0) ResetExtAnswer<Row>(api, &out);
        fill(records.Get(i), pos, &out);
        call(i + 1 == n && !finished, pos.c_str());
    }
    if (!finished) return;
    ResetExtAnswer<Row>(api, &out);
    SetNoData(&err);
    call(true, "");
}

}  // namespace

#define ZOR_SZ_BOND_ORDER_ANSWER(Op)                                  \
    void ExtTraderApiImpl::On##Op##Response(const zor::Htpp& htpp) { \
        DeliverBondOrderAnswer<ext_rows::Op>(this, htpp);            \
    }
ZOR_SZ_BOND_ORDER_ANSWER(SZBondQuotationOrder)
ZOR_SZ_BOND_ORDER_ANSWER(SZBondQuotationReplyOrder)
ZOR_SZ_BOND_ORDER_ANSWER(SZBondInquiryOrder)
ZOR_SZ_BOND_ORDER_ANSWER(SZBondNegotiatedTradeOrder)
ZOR_SZ_BOND_ORDER_ANSWER(SZBondAuctionsTradeSendOrder)
ZOR_SZ_BOND_ORDER_ANSWER(SZBondAuctionsTradeReplyOrder)
#undef ZOR_SZ_BOND_ORDER_ANSWER

void ExtTraderApiImpl::OnSZBondOrderCancelResponse(const zor::Htpp& htpp) {
    DeliverExtAnswer<ext_rows::SZBondOrderCancel>(
        this, htpp, [](const biz_adapter_bond::SZBondOrderCancelResponse& rsp,
                       SZBondOrderCancelRsp* out) { FillSZBondOrderCancelRsp(rsp.detail(), out); });
}

#define ZOR_SZ_BOND_LIST_ANSWER(Op, Fill)                             \
    void ExtTraderApiImpl::On##Op##Response(const zor::Htpp& htpp) { \
        DeliverSZBondList<ext_rows::Op>(this, htpp, Fill);           \
    }
ZOR_SZ_BOND_LIST_ANSWER(QuerySZBondOrder, FillSZBondOrderDetail)
ZOR_SZ_BOND_LIST_ANSWER(QuerySZBondOrderExtendInfo, FillSZBondOrderExtendInfoDetail)
ZOR_SZ_BOND_LIST_ANSWER(QuerySZBondHisOrder, FillSZBondHisOrderDetail)
ZOR_SZ_BOND_LIST_ANSWER(QueryBondHistoryTradingDetails, FillBondHistoryTradingDetail)
ZOR_SZ_BOND_LIST_ANSWER(QueryBondHisOrderExtInfo, FillBondHisOrderExtInfoRecord)
ZOR_SZ_BOND_LIST_ANSWER(QuerySZBondNegotiatedTradeOrder, FillSZBondNegotiatedTradeOrderRecord)
ZOR_SZ_BOND_LIST_ANSWER(QuerySZBondTradeList, FillSZBondTradeListRecord)
ZOR_SZ_BOND_LIST_ANSWER(QuerySZBondMarketBidAppointment, FillSZBondMarketBidAppointmentDetail)
ZOR_SZ_BOND_LIST_ANSWER(QuerySZBondCustomerBidAppointment, FillSZBondCustomerBidAppointmentDetail)
ZOR_SZ_BOND_LIST_ANSWER(QuerySZBondForwardInquiry, FillSZBondForwardInquiryDetail)
ZOR_SZ_BOND_LIST_ANSWER(QuerySZBondForwardQuotation, FillSZBondForwardQuotationDetail)
ZOR_SZ_BOND_LIST_ANSWER(QuerySZBondPerOrderInfoOfClickDeal, FillSZBondPerOrderInfoOfClickDealDetail)
ZOR_SZ_BOND_LIST_ANSWER(QuerySZBondTradingBusinessReferenceInfo,
                        FillSZBondTradingBusinessReferenceInfoDetail)
ZOR_SZ_BOND_LIST_ANSWER(QueryBondAuctionsTradeHisAppointment,
                        FillBondAuctionsTradeHisAppointmentRecord)
ZOR_SZ_BOND_LIST_ANSWER(QuerySZBondAuctionsTradeBidMarketOrder,
                        FillSZBondAuctionsTradeBidMarketOrderRecord)
#undef ZOR_SZ_BOND_LIST_ANSWER

}  // namespace ZOR

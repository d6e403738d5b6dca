// Answer handlers of the extended interface: Shenzhen bond trading.
//
// The six orders answer as one BondOrderRsp each through the delivery they
// share with the bond orders (bond_answers.h; the Shenzhen details have no
// ex_order_id, which stays empty). The cancel answers as one
// SZBondOrderCancelRsp, the fifteen queries as finished-marked lists whose
// records carry the answer's pos_str (ext_answers.h; a refused list
// answer comes with its pos_str where the callback takes one).
#include "3rd_tdapi/ext/bond_answers.h"
#include "3rd_tdapi/ext/ext_answers.h"
#include "3rd_tdapi/ext/sz_bond_records.h"
#include "3rd_tdapi/session/session_templates.h"

namespace ZOR {
namespace {

// The list converters also take the answer's pos_str ("" for the answers
// without one), which the structs with a pos_str member keep.
template <typename Record, typename S>
auto WithAnswerPos(void (*fill)(const Record&, const std::string&, S*)) {
    return [fill](const auto& rsp, const Record& record, S* out) {
        fill(record, PosOf(rsp), out);
    };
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

#define ZOR_SZ_BOND_LIST_ANSWER(Op, Fill)                                 \
    void ExtTraderApiImpl::On##Op##Response(const zor::Htpp& htpp) {     \
        DeliverExtAnswer<ext_rows::Op>(this, htpp, WithAnswerPos(Fill)); \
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

// Answer delivery of the bond family that other families share (internal).
//
// OnBondOrderRsp answers nine order operations, whose answers all carry the
// order identifiers in their `detail`: BondOrder, NegotiatedRepurchaseOrder,
// SZNegotiatedRepurchaseOrder here and the Shenzhen bond orders. Their
// handlers are one line each:
//
//   void ExtTraderApiImpl::OnSZBondQuotationOrderResponse(const zor::Htpp& htpp) {
//       DeliverBondOrderAnswer<ext_rows::SZBondQuotationOrder>(this, htpp);
//   }
//
// Runs on the network thread, like every handler.
#pragma once

#include <type_traits>

#include "3rd_tdapi/ext/bond_records.h"
#include "3rd_tdapi/ext/ext_answers.h"

namespace ZOR {

// One call of the row's callback with BondOrderRsp: the account head (order
// A), and the identifiers of the answer's `detail` when it parsed without a
// back-end code; else the failure (a local 14003 answer included) with the
// head only.
template <typename Row>
void DeliverBondOrderAnswer(ExtTraderApiImpl* api, const zor::Htpp& htpp) {
    static_assert(std::is_same_v<typename Row::Struct, BondOrderRsp>,
                  "the row's answer struct is BondOrderRsp");
    DeliverExtAnswer<Row>(api, htpp, [](const typename Row::Response& rsp, BondOrderRsp* out) {
        FillBondRecord(rsp.detail(), out);
    });
}

}  // namespace ZOR

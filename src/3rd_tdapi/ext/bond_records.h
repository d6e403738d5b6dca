// Converters of the bond family's answers into the application's structs
// (internal): one FillBondRecord overload per answer struct, from the
// biz_adapter_bond record (or answer detail) it is filled from.
//
// Each writes every member after the account head and leaves the head to the
// caller, which zeroes the struct and fills the head first; a list handler
// reuses the struct, and every member is written again for each record.
//
// Conversions: texts are cut to the array size minus one and end with NUL;
// names and free texts go from UTF-8 to the ANSI code page, ids and codes
// are copied byte for byte; `symbol` is "<market name>.<code>"; int16
// members take the low 16 bits of their int32 field; a first-character
// member takes byte 0 of its text (NUL for an empty one).
//
// Times the back end sends in milliseconds: into an int64 member the whole
// quotient of /1000 (toward zero), into an int32 member its low 32 bits.
//
// They read only the record and the market table, take no lock, and run on
// the network thread.
#pragma once

#include <string>
#include <type_traits>

#include "3rd_tdapi/session/record_converters.h"
#include "ExtTraderApi.h"
#include "biz_adapter_bond.pb.h"

namespace ZOR {

// ---- numbers ----

// A millisecond time into an int64 member: the whole quotient toward zero.
inline int64_t MillisToSeconds64(int64_t value) { return value / 1000; }

// An int32 times 10, computed in 64 bits and held at the int32 limits.
int32_t TimesTenSaturated(int32_t value);

// ---- the order identifiers of an order answer ----

namespace bond_detail {
template <typename T, typename = void>
struct HasExOrderId : std::false_type {};
template <typename T>
struct HasExOrderId<T, std::void_t<decltype(std::declval<const T&>().ex_order_id())>>
    : std::true_type {};
}  // namespace bond_detail

// BondOrderRsp from the detail of any order answer that carries the order
// identifiers (BondOrderDetailRsp and the Shenzhen order details); a detail
// without ex_order_id leaves that member empty.
template <typename Detail>
void FillBondRecord(const Detail& in, BondOrderRsp* out) {
    out->counter_date = in.counter_date();
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    CopyText(out->contract_id, in.contract_id().c_str());
    if constexpr (bond_detail::HasExOrderId<Detail>::value) {
        CopyText(out->ex_order_id, in.ex_order_id().c_str());
    } else {
        out->ex_order_id[0] = '\0';
    }
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
    out->cl_order_date = in.cl_order_date();
    CopyText(out->order_uuid, in.order_uuid().c_str());
}

void FillBondRecord(const biz_adapter_bond::BondCancelDetailRsp& in,
                    NegotiatedRepurchaseOrderCancelRsp* out);

// ---- private placement bonds ----

void FillBondRecord(const biz_adapter_bond::BondOrderDetailRsp& in,
                    NewPrivatePlacementBondOrderRsp* out);
void FillBondRecord(const biz_adapter_bond::BondCancelDetailRsp& in,
                    NewPrivatePlacementBondCancelOrderRsp* out);
// pos_str is the answer's, the same in every record.
void FillBondRecord(const biz_adapter_bond::NewPrivateBondAviCancelOrderRecord& in,
                    const std::string& pos_str, NewPrivateBondAviCancelOrderRecord* out);
void FillBondRecord(const biz_adapter_bond::SolidChargeOrderRecord& in, const std::string& pos_str,
                    SolidChargeOrderRecord* out);

// ---- negotiated repurchase ----

void FillBondRecord(const biz_adapter_bond::QueryQuotationDetail& in, QueryQuotationDetail* out);
void FillBondRecord(const biz_adapter_bond::NegotiatedRepurchaseOrder& in,
                    NegotiatedRepurchaseOrderDetail* out);
void FillBondRecord(const biz_adapter_bond::NegotiatedRepurchaseDealper& in,
                    NegotiatedRepurchaseDealperDetail* out);
void FillBondRecord(const biz_adapter_bond::BondOrderDetailRsp& in,
                    NegotiatedRepurchaseRejectRsp* out);
void FillBondRecord(const biz_adapter_bond::QueryRepurchaseIndex& in, RepurchaseIndexDetail* out);
void FillBondRecord(const biz_adapter_bond::QueryUnexpiredRepurchaseContract& in,
                    UnexpiredRepurchaseContractDetail* out);

// ---- contract buy-back, pledge and bond reverse repurchase ----

// From the answer's own top-level amounts.
void FillBondRecord(const biz_adapter_bond::QueryContractBuyBackUnexpiredAmtResponse& in,
                    QueryContractBuyBackUnexpiredAmtRsp* out);
void FillBondRecord(const biz_adapter_bond::QueryContractBuyBackUnsettledInfoDetail& in,
                    QueryContractBuyBackUnsettledInfoDetail* out);
void FillBondRecord(const biz_adapter_bond::QuerySZBondContractBuyBackTransmitTradeDetail& in,
                    QuerySZBondContractBuyBackTransmitTradeDetail* out);
void FillBondRecord(const biz_adapter_bond::QuerySZBondContractBuyBackPledgeAvailableStkDetail& in,
                    QuerySZBondContractBuyBackPledgeAvailableStkDetail* out);
void FillBondRecord(const biz_adapter_bond::QuerySZBondContractBuyBackPledgeMemberDetail& in,
                    QuerySZBondContractBuyBackPledgeMemberDetail* out);
void FillBondRecord(const biz_adapter_bond::QuerySZBondContractBuyBackPledgeUnexpiredDetail& in,
                    QuerySZBondContractBuyBackPledgeUnexpiredDetail* out);
void FillBondRecord(const biz_adapter_bond::QuerySZBondContractBuyBackPledgeStkDetail& in,
                    QuerySZBondContractBuyBackPledgeStkDetail* out);
void FillBondRecord(const biz_adapter_bond::BondContractBuyBackPledgeOccupyDaysDetail& in,
                    BondContractBuyBackPledgeOccupyDaysDetail* out);
void FillBondRecord(const biz_adapter_bond::QueryCustStandardNewBondDetail& in,
                    QueryCustStandardNewBondDetail* out);
void FillBondRecord(const biz_adapter_bond::QueryBondReverseTradeListDetail& in,
                    QueryBondReverseTradeListDetail* out);
void FillBondRecord(const biz_adapter_bond::QueryUnexpiredBondReverseInfoDetail& in,
                    QueryUnexpiredBondReverseInfoDetail* out);
void FillBondRecord(const biz_adapter_bond::QueryBondPledgeAvailableDiscountDetail& in,
                    QueryBondPledgeAvailableDiscountDetail* out);

}  // namespace ZOR

// public: request and answer structs of ExtTraderApi for bond orders, private-placement bonds, negotiated repurchase, contract buy-back, pledge and reverse-repurchase queries.
// Included by ExtTraderApi.h. Text is NUL-terminated ANSI (GBK); the library
// reads a caller's char array only up to its declared width.
#pragma once

#include <cstdint>

#include "../TraderApi.h"
#include "ext_account_head.h"

namespace ZOR {

// ===================== requests =====================

struct NewPrivatePlacementBondOrderReq {};

struct NewPrivatePlacementBondCancelOrderReq {};

struct QueryNewPrivateBondAviCancelOrderReq {};

struct QuerySolidChargeOrderReq {};

struct QueryQuotationReq {};

struct QueryNegotiatedRepurchaseOrderReq {};

struct NegotiatedRepurchaseOrderCancelReq {};

struct NegotiatedRepurchaseRejectReq {};

struct QueryUnexpiredRepurchaseContractReq {};

struct QueryContractBuyBackUnsettledInfoReq {};

struct NegotiatedRepurchaseOrderReq {};

struct QuerySZBondContractBuyBackTransmitTradeReq {};

struct QuerySZBondContractBuyBackPledgeAvailableStkReq {};

struct QuerySZBondContractBuyBackPledgeMemberReq {};

struct QuerySZBondContractBuyBackPledgeUnexpiredReq {};

struct QuerySZBondContractBuyBackPledgeStkReq {};

struct SZNegotiatedRepurchaseOrderReq {};

struct SZNegotiatedRepurchaseOrderCancelReq {};

struct QueryBondContractBuyBackPledgeOccupyDaysReq {};

struct QueryBondReverseTradeListReq {};

struct QueryUnexpiredBondReverseInfoReq {};

struct BondOrderReq {};

struct QueryBondPledgeAvailableDiscountReq {};

// ===================== answers =====================

struct NewPrivatePlacementBondOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct NewPrivatePlacementBondCancelOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct NewPrivateBondAviCancelOrderRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct SolidChargeOrderRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QueryQuotationDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct NegotiatedRepurchaseOrderDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct NegotiatedRepurchaseDealperDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct NegotiatedRepurchaseOrderCancelRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct NegotiatedRepurchaseRejectRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct RepurchaseIndexDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct UnexpiredRepurchaseContractDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QueryContractBuyBackUnexpiredAmtRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QueryContractBuyBackUnsettledInfoDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct BondOrderRsp {
    ZOR_ACCOUNT_HEAD;
};

struct QuerySZBondContractBuyBackTransmitTradeDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QuerySZBondContractBuyBackPledgeAvailableStkDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QuerySZBondContractBuyBackPledgeMemberDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QuerySZBondContractBuyBackPledgeUnexpiredDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct QuerySZBondContractBuyBackPledgeStkDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

struct BondContractBuyBackPledgeOccupyDaysDetail {
    ZOR_ACCOUNT_HEAD;
};

struct QueryCustStandardNewBondDetail {
    ZOR_ACCOUNT_HEAD;
};

struct QueryBondReverseTradeListDetail {
    ZOR_ACCOUNT_HEAD;
};

struct QueryUnexpiredBondReverseInfoDetail {
    ZOR_ACCOUNT_HEAD;
};

struct QueryBondPledgeAvailableDiscountDetail {
    ZOR_ACCOUNT_HEAD;
};

}  // namespace ZOR

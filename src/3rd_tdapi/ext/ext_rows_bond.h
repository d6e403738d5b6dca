// Business rows of the extended interface: bonds, repurchase, buy-back and pledge (internal).
// Columns and their use: ext_rows.h.
#pragma once

// Each X(...) line is one business row, with columns as laid out in ext_rows.h, and its answer
// type is Type + 1 (for example 930054 gets 930055). OnBondOrderRsp with BondOrderRsp serves rows
// 57, 63 and 69, and OnNegotiatedRepurchaseOrderCancelRsp serves rows 51 and 64, so a change to
// either struct affects every row that shares it. Closing rows (58, 59, 61, 62) never set is_last
// and send a closing 14020 call after each non-empty list. Only the Finished rows with FailPos
// Answer (46, 47, 67, 68, 70) pass the answer's pos_str on failure.
#define ZOR_EXT_ROWS_BOND(X) \
    X(44, NewPrivatePlacementBondOrder, biz_adapter_bond, NewPrivatePlacementBondOrder, 930046, OnNewPrivatePlacementBondOrderRsp, NewPrivatePlacementBondOrderRsp, A, SingleAlways, Empty) \
    X(45, NewPrivatePlacementBondCancelOrder, biz_adapter_bond, NewPrivatePlacementBondCancelOrder, 930048, OnNewPrivatePlacementBondCancelOrderRsp, NewPrivatePlacementBondCancelOrderRsp, A, SingleAlways, Empty) \
    X(46, QueryNewPrivateBondAviCancelOrder, biz_adapter_bond, QueryNewPrivateBondAviCancelOrder, 930028, OnQueryNewPrivateBondAviCancelOrderRsp, NewPrivateBondAviCancelOrderRecord, B, Finished, Answer) \
    X(47, QuerySolidChargeOrder, biz_adapter_bond, QuerySolidChargeOrder, 930030, OnQuerySolidChargeOrderRsp, SolidChargeOrderRecord, B, Finished, Answer) \
    X(48, QueryQuotation, biz_adapter_bond, QueryQuotation, 930014, OnQueryQuotationRsp, QueryQuotationDetail, B, Last, Empty) \
    X(49, QueryNegotiatedRepurchaseOrder, biz_adapter_bond, QueryNegotiatedRepurchaseOrder, 930016, OnQueryNegotiatedRepurchaseOrderRsp, NegotiatedRepurchaseOrderDetail, B, Last, Empty) \
    X(50, QueryNegotiatedRepurchaseDealper, biz_adapter_bond, QueryNegotiatedRepurchaseDealper, 930018, OnQueryNegotiatedRepurchaseDealperRsp, NegotiatedRepurchaseDealperDetail, B, Last, Empty) \
    X(51, NegotiatedRepurchaseOrderCancel, biz_adapter_bond, NegotiatedRepurchaseOrderCancel, 930020, OnNegotiatedRepurchaseOrderCancelRsp, NegotiatedRepurchaseOrderCancelRsp, B, Single, Empty) \
    X(52, NegotiatedRepurchaseReject, biz_adapter_bond, NegotiatedRepurchaseReject, 930022, OnNegotiatedRepurchaseRejectRsp, NegotiatedRepurchaseRejectRsp, B, Single, Empty) \
    X(53, QueryRepurchaseIndex, biz_adapter_bond, QueryRepurchaseIndex, 930024, OnQueryRepurchaseIndexRsp, RepurchaseIndexDetail, B, Last, Empty) \
    X(54, QueryUnexpiredRepurchaseContract, biz_adapter_bond, QueryUnexpiredRepurchaseContract, 930026, OnQueryUnexpiredRepurchaseContractRsp, UnexpiredRepurchaseContractDetail, B, Last, Empty) \
    X(55, QueryContractBuyBackUnexpiredAmt, biz_adapter_bond, QueryContractBuyBackUnexpiredAmt, 930032, OnQueryContractBuyBackUnexpiredAmtRsp, QueryContractBuyBackUnexpiredAmtRsp, B, Single, Empty) \
    X(56, QueryContractBuyBackUnsettledInfo, biz_adapter_bond, QueryContractBuyBackUnsettledInfo, 930034, OnQueryContractBuyBackUnsettledInfoRsp, QueryContractBuyBackUnsettledInfoDetail, B, Unmarked, Empty) \
    X(57, NegotiatedRepurchaseOrder, biz_adapter_bond, NegotiatedRepurchaseOrder, 930054, OnBondOrderRsp, BondOrderRsp, A, Single, Empty) \
    X(58, QuerySZBondContractBuyBackTransmitTrade, biz_adapter_bond, QuerySZBondContractBuyBackTransmitTrade, 930036, OnQuerySZBondContractBuyBackTransmitTradeRsp, QuerySZBondContractBuyBackTransmitTradeDetail, B, Closing, Empty) \
    X(59, QuerySZBondContractBuyBackPledgeAvailableStk, biz_adapter_bond, QuerySZBondContractBuyBackPledgeAvailableStk, 930038, OnQuerySZBondContractBuyBackPledgeAvailableStkRsp, QuerySZBondContractBuyBackPledgeAvailableStkDetail, B, Closing, Empty) \
    X(60, QuerySZBondContractBuyBackPledgeMember, biz_adapter_bond, QuerySZBondContractBuyBackPledgeMember, 930040, OnQuerySZBondContractBuyBackPledgeMemberRsp, QuerySZBondContractBuyBackPledgeMemberDetail, B, Last, Empty) \
    X(61, QuerySZBondContractBuyBackPledgeUnexpired, biz_adapter_bond, QuerySZBondContractBuyBackPledgeUnexpired, 930042, OnQuerySZBondContractBuyBackPledgeUnexpiredRsp, QuerySZBondContractBuyBackPledgeUnexpiredDetail, B, Closing, Empty) \
    X(62, QuerySZBondContractBuyBackPledgeStk, biz_adapter_bond, QuerySZBondContractBuyBackPledgeStk, 930044, OnQuerySZBondContractBuyBackPledgeStkRsp, QuerySZBondContractBuyBackPledgeStkDetail, B, Closing, Empty) \
    X(63, SZNegotiatedRepurchaseOrder, biz_adapter_bond, SZNegotiatedRepurchaseOrder, 930050, OnBondOrderRsp, BondOrderRsp, A, Single, Empty) \
    X(64, SZNegotiatedRepurchaseOrderCancel, biz_adapter_bond, SZNegotiatedRepurchaseOrderCancel, 930052, OnNegotiatedRepurchaseOrderCancelRsp, NegotiatedRepurchaseOrderCancelRsp, B, Single, Empty) \
    X(65, QueryBondContractBuyBackPledgeOccupyDays, biz_adapter_bond, QueryBondContractBuyBackPledgeOccupyDays, 930056, OnQueryBondContractBuyBackPledgeOccupyDaysRsp, BondContractBuyBackPledgeOccupyDaysDetail, A, Finished, Empty) \
    X(66, QueryCustStandardNewBond, biz_adapter_bond, QueryCustStandardNewBond, 930004, OnQueryCustStandardNewBondRsp, QueryCustStandardNewBondDetail, A, Unmarked, Empty) \
    X(67, QueryBondReverseTradeList, biz_adapter_bond, QueryBondReverseTradeList, 930006, OnQueryBondReverseTradeListRsp, QueryBondReverseTradeListDetail, A, Finished, Answer) \
    X(68, QueryUnexpiredBondReverseInfo, biz_adapter_bond, QueryUnexpiredBondReverseInfo, 930008, OnQueryUnexpiredBondReverseInfoRsp, QueryUnexpiredBondReverseInfoDetail, A, Finished, Answer) \
    X(69, BondOrder, biz_adapter_bond, BondOrder, 930002, OnBondOrderRsp, BondOrderRsp, A, Single, Empty) \
    X(70, QueryBondPledgeAvailableDiscount, biz_adapter_bond, QueryBondPledgeAvailableDiscount, 930012, OnQueryBondPledgeAvailableDiscountRsp, QueryBondPledgeAvailableDiscountDetail, A, Finished, Answer)

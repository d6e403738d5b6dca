// public: request and answer structs of the extended interface's block-trade,
// Hong Kong corporate-action, ETF and IPO, tender-offer and NEEQ operations
// (included by ExtTraderApi.h).
//
// Text is NUL-terminated ANSI (GBK). The library reads every char array of a
// request only up to its declared width, so an array filled to its last byte
// without a NUL is read as exactly that many characters; answer texts are cut
// to the array size minus one. Every answer struct opens with the account
// head in the order of ZOR_ACCOUNT_HEAD (account_id, account_type,
// cust_orgid, cust_branchid), copied from the session's login.
//
// Instruments are "<market name>.<code>" (SH.600000, NEEQ.430047,
// SZHK.00700); market names are those of the market table (SH, SZ, HK, SHHK,
// SZHK, NEEQ, ...), any letter case. Prices and amounts are the back end's
// scaled integers, passed on unchanged unless a field says otherwise.
#pragma once

#include <cstdint>

#include "../TraderApi.h"
#include "ext_account_head.h"

namespace ZOR {

// ============================== block trades ==============================

// Block-trade pre-order. side: 28, 29 or 43..50; the intent sides 45 and 46
// need contactor and contactor_info instead of volume and price.
struct BlockPreOrderReq {
    char symbol[33];
    int16_t side;
    int64_t volume;
    int64_t price;
    char promise_sno[17];
    char target_pbu_id[9];
    char restrict_flag;  // '0' or '1'
    char contactor[17];
    char contactor_info[33];
};

struct BlockPreOrderRsp {
    ZOR_ACCOUNT_HEAD;
    char apply_sno[33];
    int32_t apply_date;
};

// Pre-orders; both dates yyyymmdd (each only when > 0), market name and code
// optional, apply_status 0 (all) to 5.
struct QueryBlockPreOrderReq {
    int32_t begin_date;
    int32_t end_date;
    char market[9];
    char code[17];
    int16_t apply_status;
    char pos_str[33];
    int32_t query_num;  // 1..500
};

struct BlockPreOrderDetail {
    ZOR_ACCOUNT_HEAD;
    int32_t apply_date;
    char apply_sno[33];
    int32_t oper_date;
    int32_t oper_time;
    char symbol[33];
    char name[33];
    int16_t side;
    int64_t price;
    int64_t qty;
    char order_id[33];
    int32_t order_date;
    char promise_sno[17];
    char target_pbu_id[9];
    char secuid[33];
    char restrict_flag;  // NUL when the back end gives none
    int16_t apply_status;
    int16_t deal_status;
    char contract_id[33];
    char contactor[17];
    char contactor_info[33];
    char check_operator[17];
    char order_err_msg[257];
};

struct CancelBlockPreOrderReq {
    int32_t apply_date;  // > 0
    char apply_sno[33];
};

struct CancelBlockPreOrderRsp {
    ZOR_ACCOUNT_HEAD;
    int32_t apply_date;
    char apply_sno[33];
};

struct QueryBlockPreOrderDeptRightsReq {
    bool get_all;
};

struct DeptRightsDetail {
    ZOR_ACCOUNT_HEAD;
    char branch_id[9];
    int32_t open_date;
    bool privileged;
};

// Block-trade order: price comes before volume here, and side, price and
// volume are unsigned.
struct BlockOrderReq {
    char symbol[33];
    uint16_t side;
    uint64_t price;
    uint64_t volume;
    char promise_sno[17];
    char target_pbu_id[9];
    char restrict_flag;  // '0' or '1'
    char cl_order_id[33];
    char contactor[17];
    char contactor_info[33];
    int32_t price_property;
    int32_t policy_id;
};

struct BlockOrderRsp {
    ZOR_ACCOUNT_HEAD;
    char counter_order_id[33];
    int32_t counter_date;
    char contract_id[33];
    char cl_order_id[33];
};

struct CancelBlockOrderReq {
    char order_id[33];  // the counter's order id, required
    char cl_order_id[33];
    char cl_cancel_id[33];
};

struct CancelBlockOrderRsp {
    ZOR_ACCOUNT_HEAD;
    char counter_id[33];
    char cl_order_id[33];
    char cl_cancel_id[33];
    char cancel_counter_id[33];
    char ex_order_id[33];
};

// Market data of block trades; side 0 (all) or 43..50, symbol optional.
struct QueryBlockMarketDataReq {
    char symbol[33];
    int16_t side;
    char promise_sno[17];
    char pos_str[33];
    int32_t return_num;  // 1..500
};

struct BlockMarketDataDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    int16_t block_busi_type;
    int64_t order_qty;
    int64_t order_price;
    int64_t order_time;  // the back end's value divided by 1000
    char promise_sno[17];
    char serial_no[17];
    char link_man[33];
};

// ===================== Hong Kong corporate actions =====================

// business_type: a character code of the Hong Kong business types ('>' and
// 'S' are refused); report_type 1, 2, 11, 12 or 13. On SZHK a report_type 13
// needs cancel_accept_sno and a report_num above 0.
struct HKCompanyBusinessApplyReq {
    char symbol[17];
    char gxdm[33];
    int32_t business_type;
    int32_t report_type;
    int32_t report_num;
    char cancel_accept_sno[33];
};

struct HKCompanyBusinessApplyRsp {
    ZOR_ACCOUNT_HEAD;
    char apply_sno[33];
    int32_t apply_date;
};

// The three vote counts are scaled by 100; the request carries count / 100
// (toward zero).
struct HKStockVoteReq {
    char symbol[17];
    int32_t business_type;
    int32_t report_type;
    char isin[33];
    char note_proposal[33];
    char voting_proposal[33];
    int64_t affirmative_votes;
    int64_t negative_votes;
    int64_t abstention_votes;
};

struct HKStockVoteRsp {
    ZOR_ACCOUNT_HEAD;
    char apply_sno[33];
    int32_t apply_date;
};

struct QueryHKCorporateActionAndVoteReq {
    char market[33];  // market name, required
    char stk_code[17];
    int16_t business_type;
    int16_t report_type;
    char apply_sno[33];
    int32_t apply_date;
    char pos_str[33];
    int32_t return_num;  // 1..500
};

struct HKCorporateActionAndVoteRecord {
    ZOR_ACCOUNT_HEAD;
    char apply_sno[33];
    int32_t oper_date;
    char symbol[33];
    char gxdm[33];
    int16_t business_type;
    int16_t report_type;
    int16_t security_type;
    int64_t order_qty;
    int64_t order_price;
    int64_t order_amt;
    char clear_no[33];
    int16_t order_status;
    char isin[33];
    char note_proposal[33];
    char voting_proposal[33];
    int64_t affirmative_votes;  // as the back end gives them (not scaled)
    int64_t negative_votes;
    int64_t abstention_votes;
    char accept_sno[33];
    int64_t accept_time;  // the back end's value divided by 1000
    char result_code[17];
    char result_desc[129];
    char cancel_orgin_sno[33];
};

// ============================== ETF and IPO ==============================

// Offline ETF subscription. symbol may be empty; side 96 (with cash) or 97
// (with stock); qty > 0.
struct ETFOfflineSubscribeReq {
    char cl_order_id[33];
    char symbol[33];
    int16_t side;
    int64_t qty;
    int64_t price;
    uint16_t policy_id;
    char stk_market[9];  // market name of the component stock
    char stk_code[17];
};

struct ETFOfflineSubscribeRsp {
    ZOR_ACCOUNT_HEAD;
    int32_t counter_date;
    char counter_order_id[33];
    char cl_order_id[33];
    char contract_id[33];
    char ex_order_id[33];
};

struct QueryETFStkSubscribeAbleQtyReq {
    char symbol[17];  // the ETF, required
    char pos_str[33];
    int32_t qry_num;
};

struct ETFStkSubscribeAbleQtyDetail {
    ZOR_ACCOUNT_HEAD;
    char etf_code[17];  // "<market>.<code>"
    char stk_code[17];  // "<market>.<code>"
    int64_t max_order_qty;
};

struct QueryETFSubscribeInfoReq {
    char pos_str[33];
    int32_t qry_num;
};

struct QueryETFSubscribeInfoDetail {
    ZOR_ACCOUNT_HEAD;
    char sno[33];
    int64_t sysdate;
    int64_t operdate;
    int64_t opertime;
    char ofcode[17];
    char ofname[33];
    int32_t moneytype;
    int32_t market;  // the market number
    char stkcode[17];
    char stkname[33];
    int32_t side;
    int64_t orderqty;
    int64_t orderprice;
    int64_t orderfrzamt;
    int32_t cancelflag;
    int32_t status;
    char frzcode[17];
    char frzname[33];
    int64_t orderdate;
    char ordersno[33];
    char seat[9];
    int64_t commissionrate;
    int64_t matchdate;
    char matchsno[33];
    int32_t marketstk;
};

// Gives up an IPO allotment. market is checked only; the request's market
// comes from symbol.
struct IPOLotteryAbandonReq {
    char market[9];
    char symbol[33];
};

struct IPOLotteryAbandonRsp {
    ZOR_ACCOUNT_HEAD;
    char sno[33];
};

// ====================== tender offers and NEEQ ======================

// side 41 (tender) or 42 (withdraw); volume > 0; symbol may be empty.
struct TenderOfferOrderReq {
    char cl_order_id[33];
    char symbol[33];
    int16_t side;
    int64_t volume;
    uint16_t policy_id;
    char tenderer[33];
};

// The answer of a tender-offer order and of the six NEEQ orders.
struct TenderOfferOrderRsp {
    ZOR_ACCOUNT_HEAD;
    int32_t counter_date;
    char counter_order_id[33];
    char cl_order_id[33];
    char contract_id[33];
    char ex_order_id[33];
};

struct QueryTenderOfferInfoReq {
    char symbol[33];  // required
    char pos_str[33];
    int32_t return_num;  // 1..500
};

struct TenderOfferInfoRecord {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    char stk_name[33];
    char underlying_code[17];
    int32_t transfer_unit;
    int64_t sg_qty;
    int32_t begin_date;
    int32_t end_date;
    int64_t max_qty;
    int64_t sg_price;
    int64_t buy_unit;
    int64_t sale_unit;
    int32_t min_qty;
    char transfer_type;  // ' ' when the back end gives none
    char delist_flag;    // ' ' when the back end gives none
    char offer_period;   // ' ' when the back end gives none
    char reserved[33];   // stays zero
};

struct QueryTransferSharesInvestorLimitedStockReq {
    char market[33];  // market name, required
    char stk_code[17];
    char pos_str[33];
    int32_t return_num;
    char secuid[33];
};

struct TFSInvestorLimitedStockRecord {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    char stk_name[33];
    char secuid[33];
    char reserved[33];  // stays zero
};

struct QueryPreOffereeUsableOrderQtyReq {
    char symbol[33];  // required
    int16_t side;
    int16_t share_nature;
};

struct QueryPreOffereeUsableOrderQtyRsp {
    ZOR_ACCOUNT_HEAD;
    int64_t max_order_qty;
};

// The fields shared by the six NEEQ orders. An empty secuid takes the
// session's shareholder account of the symbol's market (or stays empty).
#define ZOR_NEEQ_ORDER_FIELDS \
    char cl_order_id[33];     \
    char symbol[33];          \
    int16_t order_type;       \
    int16_t side;             \
    int64_t volume;           \
    int64_t price;            \
    uint16_t policy_id;       \
    char secuid[33]

#define ZOR_NEEQ_TRANSACTION_FIELDS \
    char target_pbu_id[9];          \
    char target_account_id[17];     \
    char promise_sno[17]

struct NEEQOrderReq {
    ZOR_NEEQ_ORDER_FIELDS;
};

struct NEEQDelistOrderReq {
    ZOR_NEEQ_ORDER_FIELDS;
};

struct NEEQTransactionOrderReq {
    ZOR_NEEQ_ORDER_FIELDS;
    ZOR_NEEQ_TRANSACTION_FIELDS;
};

struct NEEQDelistTransactionOrderReq {
    ZOR_NEEQ_ORDER_FIELDS;
    ZOR_NEEQ_TRANSACTION_FIELDS;
};

struct NEEQBlockTradeOrderReq {
    ZOR_NEEQ_ORDER_FIELDS;
    ZOR_NEEQ_TRANSACTION_FIELDS;
};

struct NEEQTenderOfferOrderReq {
    ZOR_NEEQ_ORDER_FIELDS;
    int32_t share_nature;
};

#undef ZOR_NEEQ_ORDER_FIELDS
#undef ZOR_NEEQ_TRANSACTION_FIELDS

// One layout for the answers of the six NEEQ orders; the ids of a refused
// order still arrive as far as the back end gave them.
#define ZOR_NEEQ_ORDER_RSP_FIELDS \
    ZOR_ACCOUNT_HEAD;             \
    int32_t counter_date;         \
    char counter_order_id[33];    \
    char cl_order_id[33];         \
    char contract_id[33];         \
    char ex_order_id[33]

struct NEEQOrderRsp {
    ZOR_NEEQ_ORDER_RSP_FIELDS;
};
struct NEEQDelistOrderRsp {
    ZOR_NEEQ_ORDER_RSP_FIELDS;
};
struct NEEQTransactionOrderRsp {
    ZOR_NEEQ_ORDER_RSP_FIELDS;
};
struct NEEQDelistTransactionOrderRsp {
    ZOR_NEEQ_ORDER_RSP_FIELDS;
};
struct NEEQBlockTradeOrderRsp {
    ZOR_NEEQ_ORDER_RSP_FIELDS;
};
struct NEEQTenderOfferOrderRsp {
    ZOR_NEEQ_ORDER_RSP_FIELDS;
};

#undef ZOR_NEEQ_ORDER_RSP_FIELDS

// symbol optional; qry_flag '0' or '1'.
struct QueryNEEQSharesDetailReq {
    char symbol[33];
    int16_t share_nature;
    char qry_flag;
    char pos_str[33];
    int32_t return_num;
    char secuid[33];
};

struct NEEQSharesDetailRecord {
    ZOR_ACCOUNT_HEAD;
    char pos_str[33];  // the answer's paging position
    char cust_id[17];
    char symbol[33];
    char stk_name[33];
    int16_t currency_type;
    char secuid[17];
    char pbu_id[65];
    int64_t stk_bal;
    int64_t stk_avl;
    int16_t share_nature;
    char share_nature_desc[129];
    int64_t stk_buy;
    int64_t stk_sell;
    int64_t stk_uncome_buy;
    int64_t stk_uncome_sell;
    char seat[17];
    int64_t fix_price;
};

struct QueryNEEQSubscriptionResultsOfIPOReq {
    char market[33];  // market name, required
    char stk_code[17];
    char underlying_code[17];
    int32_t order_date;
    char pos_str[33];
    int32_t return_num;  // 1..500
    char qry_flag;       // '0' or '1'
    char secuid[33];
};

struct NEEQSubscriptionResultsOfIPORecord {
    ZOR_ACCOUNT_HEAD;
    char pos_str[33];  // the answer's paging position
    int32_t order_date;
    char counter_order_id[33];
    char symbol[33];
    char underlying_code[17];
    char secuid[17];
    char cust_id[17];
    int32_t reg_date;
    int64_t reg_qty;
    int64_t reg_price;
    int16_t reg_result;
    int64_t reg_qty2;
    int32_t insert_date;
};

// market: a market name or empty (all markets; code is then not sent).
struct QueryTenderOfferUserReq {
    char market[9];
    char code[17];
    char pos_str[33];
    int32_t qry_num;  // 1..500
};

struct TenderOfferUserDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    char tenderer_id[33];
    char tenderer_name[65];
    int64_t offering_price;
    int64_t start_date;
    int64_t end_date;
};

}  // namespace ZOR

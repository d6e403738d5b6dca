// public: request and answer structs of the extended interface for open-end
// funds, retained-account queries and the total-asset breakdown
// (ExtTraderApi, included by ExtTraderApi.h).
//
// Conventions (those of ZorTraderCommon.h):
//  - char arrays hold NUL-terminated ANSI (GBK) text. The library reads every
//    array of a request struct only up to its declared width, so a field
//    filled to its last byte without a NUL is read as that many bytes.
//    Request texts travel as UTF-8 (ASCII unchanged).
//  - A single char field holds a one-character code; in a request it is sent
//    as a one-character text (a zero char as a text holding the byte 0), in
//    an answer it is the first byte of the answer's text (0 when empty).
//  - Answer structs open with the session's account head in one of two
//    orders: order A (account_id, account_type, cust_orgid, cust_branchid)
//    or order B (account_type last); each struct says which.
//  - Amounts, prices, quantities and ratios are the back end's integers,
//    unscaled.
//
// The field orders and widths below are the binary interface: do not
// reorder them.
#pragma once

#include <cstdint>

#include "../TraderApi.h"
#include "ext_account_head.h"

namespace ZOR {

// ===================== open-end fund orders and settings =====================
// A fund is named by its transfer agent (ta_code), the investor's account at
// that agent (ta_account), the trading account (trans_account) and the fund
// code (ofcode).

// Re-deposit of fund shares held at another organisation.
struct FundReDepositReq {
    int64_t ta_code;
    char ta_account[17];
    char trans_account[17];
    char security_id[33];
    int32_t agent_id;
    char other_dbt_id[17];
    char other_org_id[17];
    char other_trans_account[33];
    int64_t order_qty;
    char cl_order_id[33];  // the caller's own reference
};

// Dividend method of a listed open-end fund.
struct SZLOFDividendMethodSetReq {
    char symbol[33];  // "market.code"; empty: no instrument
    int16_t divid_method;
};

struct PrivateOfferingPurchaseReq {
    int64_t ta_code;
    char trans_account[33];
    char ta_account[17];
    char ofcode[9];
    int16_t share_class;
    int32_t order_side;
    int32_t order_type;
    int64_t order_amt;
    int64_t fund_order_qty;
    int32_t frozen_date;
    int64_t frozen_no;
    int16_t pass_flag;
    char ctrl_kinds[17];
    char cl_order_id[33];
};

struct FundPurchaseReq {
    int64_t ta_code;
    char trans_account[33];
    char ta_account[17];
    char ofcode[9];
    int16_t share_class;
    int32_t order_side;
    int32_t order_type;
    int64_t order_amt;
    int64_t fund_order_qty;
    int32_t tsbz_type;
    char tsbz[257];
    int16_t pass_flag;
    char ctrl_kinds[17];
    char cl_order_id[33];
};

struct FundRedeemReq {
    char old_order_sno[33];
    int32_t old_order_date;
    int64_t ta_code;
    char trans_account[33];
    char ta_account[17];
    char ofcode[9];
    int16_t share_class;
    int32_t order_side;
    int32_t order_type;
    int64_t order_amt;
    int64_t fund_order_qty;
    int16_t redeem_type;
    int16_t pass_flag;
    char ctrl_kinds[17];
    char cl_order_id[33];
};

struct FundOrderCancelReq {
    char order_sno[33];
    int32_t order_date;
    int64_t ta_code;
    char trans_account[33];
    char ta_account[17];
    int32_t order_side;
    char cl_order_id[33];
};

// Conversion into another fund.
struct FundTransformReq {
    int64_t ta_code;
    char trans_account[33];
    char ta_account[17];
    char ofcode[9];
    int16_t share_class;
    int32_t order_side;
    int32_t order_type;
    int64_t order_amt;
    int64_t fund_order_qty;
    int32_t redeem_type;
    int32_t old_order_date;
    char old_order_sno[33];
    char other_security_id[33];  // the fund converted into
};

// Choice of a fund's dividend method.
struct FundSetBonusTypeReq {
    int64_t ta_code;
    char trans_account[33];
    char ta_account[17];
    char ofcode[9];
    int16_t share_class;
    int32_t order_side;
    int32_t order_type;
    int16_t divid_method;
    int64_t divid_ratio;
};

// Opening of a fund account.
struct CreatFundAccountReq {
    int64_t ta_code;
    char ta_account[17];
    char trans_account[17];
    char name[17];
    char fullname[65];
    int32_t account_flag;
    int32_t id_type;
    char id_no[33];
    int32_t sex_type;
    char deputy_name[33];
    int32_t deputy_id_type;
    char deputy_id_no[33];
    char sh_secu_id[17];
    char sz_secu_id[17];
    int32_t birth_day;
    char addr[65];
    char post_id[17];
    char tel_no[33];
    char home_tel_no[33];
    char work_tel_no[33];
    char fax[33];
    char mobil_no[33];
    char call[33];
    char email[33];
};

// Signing of a fund's risk agreement.
struct SignFundRiskGgreementReq {
    int64_t tacode;  // greater than 0
    char ofcode[17];  // not empty
};

// Answer of PrivateOfferingPurchase, FundRedeem and FundOrderCancel (order A).
// cl_order_id is delivered also with a failed answer.
struct FundOrderRsp {
    ZOR_ACCOUNT_HEAD;
    int32_t counter_date;
    char counter_order_id[33];
    char cl_order_id[33];
};

// Answer of FundPurchase (order A). cl_order_id is delivered also with a
// failed answer.
struct FundPurchaseRsp {
    ZOR_ACCOUNT_HEAD;
    int32_t counter_date;
    char counter_order_id[33];
    char cl_order_id[33];
    int16_t night_status;
};

// Answer of FundTransform and FundSetBonusType (order A).
struct FundTransformRsp {
    ZOR_ACCOUNT_HEAD;
    int32_t order_date;
    char order_sno[33];
};

// Answer of FundReDeposit (order A).
struct FundReDepositRsp {
    ZOR_ACCOUNT_HEAD;
    char sno[33];
    char security_id[33];
    int64_t order_qty;
    char cl_order_id[33];
};

// Answer of CreatFundAccount (order A).
struct CreatFundAccountRsp {
    ZOR_ACCOUNT_HEAD;
    char sno[33];
    int64_t ta_code;
    char ta_account[17];
    char trans_account[17];
};

// Answer of SignFundRiskGgreement (order B).
struct SignFundRiskGgreementRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t sysdate;
    char sno[33];
};

// Answer of SZLOFDividendMethodSet (order A).
struct SZLOFDividendMethodSetRsp {
    ZOR_ACCOUNT_HEAD;
    int32_t counter_date;
    char counter_order_id[33];
    char contract_id[33];
    char ex_order_id[33];
};

// ===================== open-end fund queries =====================
// count and query_num: records wanted; pos_str, post_str and poststr: the
// paging position, empty for the first page.

struct QueryOfOrderReq {
    int64_t ta_code;
    char trans_account[33];
    char ta_account[17];
    char ofcode[9];
    int16_t share_class;
    int32_t trdid;
    int32_t count;
    int32_t tsbz_type;
    char tsbz[33];
    char post_str[33];
};

struct QueryOfPositionReq {
    int64_t ta_code;
    char trans_account[33];
    char ta_account[17];
    char ofcode[9];
    int16_t share_class;
    int32_t count;
    char post_str[33];
};

struct QueryFundMarketDataReq {
    int64_t ta_code;
    char ofcode[9];
    int32_t risk_level;
    char query_flag;
    int32_t query_num;
    char pos_str[33];
};

struct QueryFundAccountInfoReq {
    int64_t ta_code;
    int32_t query_num;
    char query_flag;
    char pos_str[33];
};

// count: 1 to 500.
struct QueryFundConfirmInfoJZReq {
    char poststr[33];
    int32_t count;
    int32_t enddate;
    int32_t strdate;
    int64_t tacode;
    char taacc[17];
    char transacc[33];
    char ofcode[17];
    int16_t shareclass;
    int32_t matchdate;
    int32_t matchsno;
    int32_t orderdate;
    int32_t ordersno;
    char tsbztype;
    char qryflag;
    char tsbz[257];
};

// count: 1 to 500.
struct QueryFundHisTransacReq {
    char poststr[33];
    int32_t count;
    int32_t enddate;
    int32_t strdate;
    int32_t trdid;
    int64_t tacode;
    char taacc[17];
    char transacc[33];
    char ofcode[17];
    int16_t shareclass;
    char tsbztype;
    char qryflag;
    char tsbz[257];
};

// count: 1 to 500.
struct QueryFundSettleMentReq {
    char poststr[33];
    int32_t count;
    int32_t enddate;
    int32_t strdate;
    int32_t settledate;
    int64_t tacode;
    char taacc[17];
    char transacc[33];
    char ofcode[17];
    int16_t shareclass;
    int32_t orderdate;
    int32_t ordersno;
    char qryflag;
};

// One record of QueryFundBonusType. The head (order A) is never filled: it
// stays zero in every callback.
struct QueryFundBonusTypeDetail {
    ZOR_ACCOUNT_HEAD;
    int64_t ta_code;
    char ta_name[17];
    char trans_account[33];
    char ta_account[17];
    char ofcode[9];
    char ofname[17];
    int32_t divid_method;
    char dividmethodname[33];
    int32_t remark1;
    int64_t remark2;
};

// One fund order (order A).
struct OfOrderDetail {
    ZOR_ACCOUNT_HEAD;
    int32_t predate;
    char extstr2[257];
    int32_t oper_date;
    int32_t oper_time;
    int32_t order_date;
    char sno[33];
    int32_t redeemtype;
    int64_t tacode;
    char taacc[17];
    char tran_sacc[33];
    char ofcode[9];
    char ofname[17];
    int32_t share_class;
    int32_t trdid;
    int32_t cancel_flag;
    int32_t order_status;
    char err_info[33];
    int32_t divid_method;
    int64_t orderamt;
    int64_t fund_order_qty;
    int64_t fund_matched_qty;
    char other_taacc[17];
    char other_transacc[33];
    char other_ofcode[9];
    int64_t back_fee;
    int32_t old_oper_date;
    char old_sno[33];
};

// One fund position (order A).
struct OfPositionDetail {
    ZOR_ACCOUNT_HEAD;
    int64_t ta_code;
    char trans_account_id[33];
    char security_id[9];
    char security_symbol[17];
    int32_t share_class;
    int64_t of_last_bal;
    int64_t of_bal;
    int64_t of_avl;
    int64_t of_trd_frz;
    int64_t of_long_frz;
    int64_t current_cost;
    int64_t last_cost;
    int64_t profit;
    int64_t market_value;
    int64_t nav;
    int32_t status;
    int32_t otc_flag;
    int32_t of_kind;
    int32_t ztg_flag;
    int32_t divid_method;
    int32_t update_date;
};

// One fund product (order A).
struct FundMarketDataDetail {
    ZOR_ACCOUNT_HEAD;
    int64_t ta_code;
    char ta_name[33];
    char security_id[9];
    char security_symbol[33];
    int32_t status;
    char status_name[33];
    int64_t nav;
    int64_t face_price;
    int32_t update_date;
    char rpt_ta_code[33];
    int32_t share_class;
    char risk_level;
    char risk_level_name[33];
    int64_t p_buy_low;
    int64_t d_buy_low;
    int64_t p_min_amt;
    int64_t d_min_amt;
    int64_t p_add_min_amt;
    int64_t d_add_min_amt;
    int32_t begin_date;
    int32_t end_date;
    int64_t fund_income;
    int64_t yield;
    char price_flag;
    char fm_flag;
    char of_kind;
    int32_t contract;
    int32_t contract_type;
    int32_t p_risk_level;
    int32_t prod_kind;
    char prod_term;
    char prod_video;
    int32_t prod_other;
    char p_ctrl_flag;
    char p_ctrl_kinds[33];
    char p_profe_invest[33];
    char p_min_level;
    char p_buy_flow;
    int64_t p_calm_hours;
    int64_t risk_ver;
    int64_t p_per_limit;
    int64_t redeem_top;
    int64_t redeem_low;
    int64_t min_hold_qty;
    int64_t redeem_days;
};

// One fund account (order A).
struct FundAccountInfoDetail {
    ZOR_ACCOUNT_HEAD;
    int64_t ta_code;
    char ta_account[17];
    char trans_account[17];
    char name[17];
    char fullname[65];
    int32_t account_flag;
    int32_t id_type;
    char id_no[33];
    int32_t sex_type;
    char deputy_name[33];
    int32_t deputy_id_type;
    char deputy_id_no[33];
    char sh_secu_id[17];
    char sz_secu_id[17];
    int32_t birth_day;
    char addr[65];
    char post_id[17];
    char tel_no[33];
    char home_tel_no[33];
    char work_tel_no[33];
    char fax[33];
    char mobil_no[33];
    char call[33];
    char email[33];
    int32_t open_date;
    char status[9];
    char multi_flag[9];
};

// One fund business confirmation (order B).
struct QueryFundConfirmInfoJZDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char poststr[33];
    int64_t transqty;
    int32_t matchdate;
    int32_t sno;
    int64_t discratio;
    int64_t tacode;
    char taacc[17];
    char transacc[33];
    char ofcode[17];
    char ofname[33];
    int32_t orderdate;
    int32_t ordersno;
    int32_t trdid;
    char trdidname[33];
    int16_t dividmethod;
    int64_t orderamt;
    int64_t orderqty;
    int64_t matchqty;
    int64_t matchamt;
    int64_t nav;
    char othertaacc[17];
    char othertransacc[33];
    char otherofcode[17];
    char errcode[9];
    int64_t fee;
    int64_t backfare;
    int64_t feestamptax;
    int64_t agentfee;
    int64_t otherfee;
    int64_t confirmedamt;
    char errmsg[65];
    char extstr2[257];
};

// One fund business history entry (order B).
struct QueryFundHisTransacDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char poststr[33];
    int32_t predate;
    int32_t operdate;
    int32_t opertime;
    int32_t orderdate;
    int32_t sno;
    int64_t backfee;
    char redeemtype;
    int32_t oldoperdate;
    char oldsn[33];
    int64_t tacode;
    char taacc[17];
    char transacc[33];
    char ofcode[17];
    char ofname[33];
    int16_t shareclass;
    int32_t trdid;
    char trdidname[33];
    int32_t cancelflag;
    int32_t status;
    char entrustname[33];
    char errinfo[33];
    int16_t dividmethod;
    int64_t orderamt;
    int64_t orderqty;
    int64_t havematchqty;
    char othertaacc[17];
    char othertransacc[33];
    char otherofcode[17];
};

// One fund settlement (order B).
struct QueryFundSettleMentDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char poststr[33];
    int32_t bizdate;
    int32_t sno;
    char remark[129];
    int64_t tacode;
    char taacc[17];
    char transacc[33];
    char ofcode[17];
    char ofname[33];
    int32_t orderdate;
    int32_t ordersno;
    int32_t trdid;
    char trdidname[33];
    int64_t fee;
    int64_t backfee;
    int64_t feestamptax;
    int64_t agentfee;
    int64_t otherfee;
    int64_t confirmedamt;
};

// ===================== total-asset breakdown =====================

struct QueryTotalFundAssetDetailReq {
    int16_t currency_type;  // 0 to 3
    char market[9];         // market name; empty: every market
};

// One fund account's assets by kind (order B).
struct TotalFundAssetDetailRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char fundname[129];
    int16_t currency_type;
    int64_t fundassettotal;
    int64_t fundassettotalnew;
    int64_t fundasset;
    int64_t fundassetbal;
    int64_t fundassetavl;
    int64_t fundassetggt;
    int64_t fundassetstktotal;
    int64_t fundassetstk;
    int64_t fundassetbondtotal;
    int64_t fundassetbond;
    int64_t fundassetrzgh;
    int64_t fundassetrqgh;
    int64_t fundassetstkzy;
    int64_t fundassetrzcs;
    int64_t fundassetrqcs;
    int64_t fundassetstkxyzy;
    int64_t fundassetadjust;
    int64_t fundassetoftotal;
    int64_t fundassetof;
    int64_t fundassetbjhgsh;
    int64_t fundassetbjhgsz;
    int64_t fundassetofuncome;
    int64_t fundassetxjgj;
    int64_t fundassetzfzz;
    int64_t fundassetjdlsec;
    int64_t fundassetfjjj;
    int64_t fundassetcurdayrqgh;
    int64_t fundassetcurdayrzgh;
    int64_t fundassetotcend;
    int64_t debtstotal;
    int64_t zy_mtkvalue;
    int64_t zy_debts;
    int64_t en_mktvalue;
    int64_t en_debts;
    int64_t zywymktvalue;
    int64_t fundassetmatchrqgh;
    int64_t sumprofitamt;
    int64_t fundassetstkwxxj;
    int64_t fundassetadjust_xsf;
    int64_t fundassetadjust_qt;
    int64_t fundassetadjust_hgt;
    int64_t fundassetadjust_b2h;
};

// ===================== retained-account queries =====================
// qry_num: 1 to 500 where the operation checks it.

struct QueryRetainedTotalAssetsReq {
    int16_t currency_type;
};

struct QueryRetainedTotalAssetsTypeReq {
    int16_t currency_type;
};

struct QueryFundByRetainedReq {
    int16_t currency_type;
};

struct QueryPositionListByRetainedReq {
    char market[9];  // market name
    char code[17];
    char pos_str[33];
    int32_t qry_num;
};

struct QueryOrderListByRetainedReq {
    char market[9];  // market name
    char code[17];
    char pos_str[33];
    int32_t qry_num;
};

struct QueryRetainedCancelOrderListReq {
    int32_t order_date;
    char symbol[33];  // "market.code", may be empty
    int16_t currency_type;  // 0 to 3
    char counter_order_id[33];
    char bjsflag;  // '1', or anything else for "0"
    char pos_str[33];
    int32_t qry_num;
};

struct QueryRetainedTradeListReq {
    char symbol[33];  // "market.code", may be empty
    char counter_order_id[33];
    char pos_str[33];
    int32_t qry_num;
};

struct QueryRetainedTradeListTotalReq {
    char symbol[33];  // "market.code", may be empty
    int16_t currency_type;  // 0 to 3
    char counter_order_id[33];
    char bjsflag;  // '1', or anything else for "0"
    char pos_str[33];
    int32_t qry_num;
};

// Total assets of one currency (order A).
struct RetainedFundDetail {
    ZOR_ACCOUNT_HEAD;
    int16_t currency_type;
    int64_t fund_asset_total;
    int64_t fund_asset;
    int64_t fund_asset_stk;
    int64_t fund_asset_of;
    int64_t fund_asset_bond;
    int64_t fund_asset_rzgh;
    int64_t fund_asset_rqgh;
    int64_t fund_asset_stkzy;
    int64_t fund_asset_bjhg;
    int64_t fund_asset_szbjhg;
    int64_t fund_asset_rzcs;
    int64_t fund_asset_rqcs;
    int64_t fund_asset_stkxyzy;
    int64_t fund_asset_otcend;
    int32_t custtype;
    char status;
};

// Total assets by kind (order A).
struct RetainedFundTypeDetail {
    ZOR_ACCOUNT_HEAD;
    int16_t currency_type;
    char status[5];
    int64_t fund_asset_adjust_qt;
    int64_t fund_asset_adjust_hgt;
    int32_t custtype;
    int64_t fund_asset_bal;
    int64_t fund_asset_avl;
    int64_t fund_asset_total;
    int64_t fund_asset_totalnew;
    int64_t fund_asset;
    int64_t fund_asset_ggt;
    int64_t fund_asset_stktotal;
    int64_t fund_asset_stk;
    int64_t fund_asset_bondtotal;
    int64_t fund_asset_bond;
    int64_t fund_asset_rzgh;
    int64_t fund_asset_rqgh;
    int64_t fund_asset_stkzy;
    int64_t fund_asset_rzcs;
    int64_t fund_asset_rqcs;
    int64_t fund_asset_stkxyzy;
    int64_t fund_asset_adjust;
    int64_t fund_asset_oftotal;
    int64_t fund_asset_of;
    int64_t fund_asset_bjhgsh;
    int64_t fund_asset_bjhgsz;
    int64_t fund_asset_ofuncome;
    int64_t fund_asset_xjgj;
    int64_t fund_asset_zfzz;
    int64_t fund_asset_jdlsec;
    int64_t fund_asset_fjjj;
    int64_t fund_asset_curdayrqgh;
    int64_t fund_asset_curdayrzgh;
    int64_t fund_asset_otcend;
    int64_t debts_total;
    int64_t zy_mtkvalue;
    int64_t zy_debts;
    int64_t en_mktvalue;
    int64_t en_debts;
    int64_t zywy_mkt_value;
    int64_t fund_asset_matchrqgh;
    int64_t sumprofitamt;
    int64_t fund_asset_stkwxxj;
    int64_t fund_asset_adjust_xsf;
};

// Funds (order A).
struct FundDetailByRetained {
    ZOR_ACCOUNT_HEAD;
    int64_t balance;
    int64_t fund_avl;
    int64_t fund_buy;
    int64_t fund_sale;
    int64_t market_value;
    int64_t fund;
    int64_t stk_value;
    int64_t maxdraw;
    char bank_code[5];
    char bank_name[33];
    int64_t fund_bjhg_avl;
};

// One position (order A).
struct PositionDetailByRetained {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    char secuid[33];
    char linkstk[33];
    char stkname[33];
    char stkfullname[65];
    int32_t currency_type;
    int64_t stkbal;
    int64_t stkavl;
    int64_t buycost;
    int64_t costprice;
    int64_t mktval;
    int64_t income;
    int64_t proincome;
    int64_t stkqty;
    int64_t lastprice;
    int64_t extlastprice;
    int32_t stktype;
    int64_t stkdiff;
    int64_t stkcantrans;
    int64_t stklastbal;
    int64_t stkfrz;
    int64_t stkunfrz;
    int64_t closeprice;
    int32_t custtype;
    char seat[9];
    int64_t stkuncomebuy;
    int64_t stkuncomesale;
    int64_t stkbuy;
    int64_t stksale;
    int64_t bondintr;
};

// One order (order A).
struct OrderStatusDetailByRetained {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    int32_t retainedbstype;
    int64_t orderdate;
    char ordersno[33];
    int32_t currency_type;
    char secuid[33];
    int32_t side;
    int32_t order_type;
    char orderid[33];
    int64_t reporttime;
    int64_t opertime;
    char stkname[33];
    char stkfullname[65];
    int64_t orderprice;
    int64_t orderqty;
    int64_t orderfrzamt;
    int64_t matchqty;
    int64_t matchamt;
    int64_t cancelqty;
    int32_t status;
    char seat[9];
    int32_t cancelflag;
    char remark[65];
    char bankfrzsno[33];
    char oppseat[9];
    int64_t matchprice;
    int64_t fundavl;
    int64_t operdate;
    int32_t credit_type;
    int64_t extqty1;
};

// One cancellable order (order A). order_time is in seconds.
struct RetainedCancelOrderDetail {
    ZOR_ACCOUNT_HEAD;
    char pos_str[33];  // the answer's paging position
    char counter_order_id[33];
    char order_group[33];
    char contract_id[33];
    int32_t order_date;
    int64_t order_time;
    char secuid[17];
    char symbol[33];
    char stk_name[33];
    int16_t order_side;
    int64_t order_price;
    int64_t order_qty;
    int64_t match_qty;
    int64_t match_amt;
    int16_t order_status;
    char creditdigest_name[65];
    int64_t refer_rate;
};

// One trade (order A). match_time is in seconds.
struct RetainedTradeDetail {
    ZOR_ACCOUNT_HEAD;
    char pos_str[33];  // the answer's paging position
    int32_t match_date;
    char secuid[17];
    int16_t order_side;
    char counter_order_id[33];
    char contract_id[33];
    char symbol[33];
    char stk_name[33];
    int64_t match_time;
    char match_code[33];
    int64_t match_price;
    int64_t match_qty;
    int64_t match_amt;
    int64_t order_price;
    int64_t order_qty;
    char order_group[33];
    int16_t currency_type;
    char oper_way;  // ' ' when the back end gives none
    char seat[33];
    char sno[33];
};

// One trade of the totals (order A): RetainedTradeDetail and a remark.
struct RetainedTradeListTotalDetail {
    ZOR_ACCOUNT_HEAD;
    char pos_str[33];  // the answer's paging position
    int32_t match_date;
    char secuid[17];
    int16_t order_side;
    char counter_order_id[33];
    char contract_id[33];
    char symbol[33];
    char stk_name[33];
    int64_t match_time;
    char match_code[33];
    int64_t match_price;
    int64_t match_qty;
    int64_t match_amt;
    int64_t order_price;
    int64_t order_qty;
    char order_group[33];
    int16_t currency_type;
    char oper_way;  // ' ' when the back end gives none
    char seat[33];
    char sno[33];
    char remark[129];
};

}  // namespace ZOR

// public: request and answer structs of the bond family of ExtTraderApi:
// bond orders, private placement bonds, negotiated repurchase, contract
// buy-back, pledge and bond reverse repurchase.
//
// Included by ExtTraderApi.h; include that header, not this one.
//
// Rules of every struct here (those of TraderApi.h):
//  - Text is NUL-terminated ANSI (GBK). The library reads a request's char
//    array only up to its declared width: an array filled to its last byte
//    is taken whole and the next member is never read.
//  - Answer texts are cut to the array size minus one.
//  - Every answer struct opens with the account head, in one of two orders:
//    account_type second (after account_id) or last (after cust_branchid),
//    as each struct shows.
//  - Prices, quantities, amounts and rates are the back end's integers,
//    unscaled.
//  - A member marked "not read" is never looked at by the library.
#pragma once

#include <cstdint>

#include "../TraderApi.h"
#include "ext_account_head.h"

namespace ZOR {

// ============================ shared order answers ============================

// Answer of BondOrder, NegotiatedRepurchaseOrder, SZNegotiatedRepurchaseOrder
// and the Shenzhen bond orders (OnBondOrderRsp).
struct BondOrderRsp {
    ZOR_ACCOUNT_HEAD;
    int32_t counter_date;
    char counter_order_id[33];
    char contract_id[33];
    char ex_order_id[33];
    char cl_order_id[33];
    int32_t cl_order_date;
    char order_uuid[33];
};

// Answer of both negotiated repurchase cancels.
struct NegotiatedRepurchaseOrderCancelRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char cl_order_id[33];
    int32_t cl_order_date;
    char cl_cancel_id[33];
    char counter_id[33];
    char cancel_uuid[33];
    char cancel_counter_id[33];
};

// ================== bond order and private placement bonds ==================

// BondOrder: only the bond distribution side (56) is taken.
struct BondOrderReq {
    char symbol[33];  // market name and code joined by a dot, e.g. SH.110059
    int16_t order_type;
    int16_t side;
    int64_t price;   // not negative
    int64_t volume;  // greater than 0
    uint16_t policy_id;
    char cl_order_id[33];
    int32_t cl_order_date;
};

struct NewPrivatePlacementBondOrderReq {
    char cl_order_id[33];  // an id filling all 33 bytes is cut to 32 characters
    char symbol[33];
    int16_t order_type;
    int16_t side;
    int64_t price;
    int64_t volume;
    uint16_t policy_id;
    int32_t pricetype;
    int32_t extkind1;
    char seat_tar[9];
    char name_tar[33];
    char tele_tar[33];
    char name_src[33];
    char tele_src[33];
    char firmid[17];
    int32_t jsdate;
    char jsspeed[17];
    char jsplace[17];
    char firstjysno[33];
    char ptjysno[33];
    int32_t xjdirection;
    int32_t custtype;
};

struct NewPrivatePlacementBondCancelOrderReq {
    char order_id[33];   // the counter's id of the order to cancel; required
    int32_t order_date;  // its date; greater than 0
    char cl_order_id[33];
    char cl_cancel_id[33];
};

struct QueryNewPrivateBondAviCancelOrderReq {
    char ordersno[33];
    int32_t orderdate;
    char market[33];  // market name (SH, SZ, ...); may be empty
    char stkcode[17];
    char pos_str[33];  // paging position
    int32_t count;     // records wanted, 1..500
};

struct QuerySolidChargeOrderReq {
    char ordersno[33];
    char market[33];  // market name; may be empty
    char stkcode[17];
    char pos_str[33];
    int32_t count;  // 1..500
};

struct NewPrivatePlacementBondOrderRsp {
    ZOR_ACCOUNT_HEAD;
    int32_t counter_date;
    char counter_order_id[33];
    char cl_order_id[33];
    char contract_id[33];
    char ex_order_id[33];
};

struct NewPrivatePlacementBondCancelOrderRsp {
    ZOR_ACCOUNT_HEAD;
    char counter_id[33];
    char cl_order_id[33];
    char cl_cancel_id[33];
    char cancel_counter_id[33];
    char ex_order_id[33];
};

// A private placement order that can still be cancelled.
struct NewPrivateBondAviCancelOrderRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char pos_str[17];  // the answer's paging position
    char serverid[17];
    char ordersno[33];
    int32_t ordergroup;
    char orderid[17];
    int32_t orderdate;
    int32_t operdate;
    int32_t opertime;  // the back end's time / 1000
    char custid[17];
    char custname[129];
    char orgname[65];
    int16_t moneytype;
    char secuid[17];
    char symbol[33];
    char stkname[17];
    char seat[17];
    int64_t orderprice;
    int64_t bondintr;
    int16_t bsflag;
    int16_t orderstatus;
    int64_t orderqty;
    int64_t matchqty;
    int64_t cancelqty;
    int64_t tradefee;
    int64_t orderfrzamt;
    int64_t clearamt;
    int64_t matchamt;
    int16_t cancelflag;
    char seat_src[17];
    char seat_tar[17];
    char secuid_tar[17];
    char name_src[33];
    char tele_src[17];
    char firmid[17];
    char jsspeed[9];
    char jsplace[17];
    char firstjysno[33];
    char ptjysno[33];
    int16_t xjdirection;
    char name_tar[33];
    char tele_tar[17];
    int16_t pricetype;
    int32_t jsdate;
    char remark[257];
    int16_t extkind1;
};

struct SolidChargeOrderRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char pos_str[17];  // the answer's paging position
    char serverid[17];
    char ordersno[33];
    int32_t ordergroup;
    char orderid[17];
    int32_t orderdate;
    int32_t operdate;
    int32_t opertime;  // the back end's time / 1000
    char custid[17];
    char custname[129];
    int16_t moneytype;
    char secuid[17];
    char symbol[33];
    char stkname[17];
    char seat[17];
    int64_t orderprice;
    int64_t bondintr;
    int16_t bsflag;
    int16_t orderstatus;
    int64_t orderqty;
    int64_t matchqty;
    int64_t cancelqty;
    int64_t tradefee;
    int64_t orderfrzamt;
    int64_t clearamt;
    int64_t matchamt;
    int16_t cancelflag;
    char orgname[65];
    char seat_src[17];
    char seat_tar[17];
    char secuid_tar[17];
    char name_src[33];
    char tele_src[17];
    char firmid[17];
    char jsspeed[9];
    char jsplace[17];
    char firstjysno[33];
    char ptjysno[33];
    int16_t xjdirection;
    char name_tar[33];
    char tele_tar[17];
    int16_t pricetype;
    int32_t jsdate;
    char remark[257];
};

// =========================== negotiated repurchase ===========================

struct QueryQuotationReq {
    int32_t orderside;
    char oppdealperid[9];
};

struct QueryNegotiatedRepurchaseOrderReq {
    int32_t begindate;
    int32_t enddate;
    int32_t ordersno;
    int32_t orderside;
    char stkcode[9];
    char posstr[33];  // paging position
    int32_t qrynum;
};

struct NegotiatedRepurchaseOrderCancelReq {
    char cl_order_id[33];
    int32_t cl_order_date;
    char cl_cancel_id[33];
    char counter_id[33];
    int32_t counter_date;
};

struct SZNegotiatedRepurchaseOrderCancelReq {
    char cl_order_id[33];
    int32_t cl_order_date;
    char cl_cancel_id[33];
    char counter_id[33];
    int32_t counter_date;
};

struct NegotiatedRepurchaseRejectReq {
    int32_t orderside;
    int32_t side;
    int32_t matchdate;
    int64_t matchid;
    char stkcode[9];
    char bankcode[5];
    char quotestatus;  // a digit '0'..'9', or NUL for none
    char quoterefid[17];
    int64_t orderprice;
    int64_t orderqty;
    int32_t enddate;
    int64_t pledgerate;
    int32_t hgxztype;
    int32_t ghdays;
    int32_t realdays;
    int32_t settleday1;
    int32_t settleday2;
    int64_t matchamt;
    int64_t ghintr;
    int64_t endamt;
    int64_t lastqty;
    char oppocomponycode[5];
    char oppocomponyname[17];
    char oppotradercode[9];
    char pawneename[33];
    char remark[129];
    char cl_order_id[33];
    int32_t cl_order_date;
    char origcomponycode[9];
    char origtradercode[9];
};

struct QueryUnexpiredRepurchaseContractReq {
    char market[17];  // market name; may be empty (all markets)
    char stkcode[9];
    int32_t status;
};

struct NegotiatedRepurchaseOrderReq {
    int32_t orderside;
    int64_t orderprice;
    int64_t orderqty;
    char symbol[33];  // market name and code joined by a dot
    char bankcode[9];
    int32_t side;
    int32_t enddate;
    int64_t pledgerate;
    int32_t hgxztype;
    char thedealerid[5];
    char thedealperid[9];
    char oppdealerid[5];
    char oppdealname[17];
    char oppdealperid[9];
    char oppdealpname[33];
    int64_t execid;
    int32_t tradedate;
    char quotestatus;  // a digit '0'..'9', or NUL for none
    int64_t dqhgintr;
    char remark[129];
    int32_t ghdays;
    int32_t realdays;
    int32_t settleday1;
    int32_t settleday2;
    int64_t matchamt;
    int32_t ghintr;
    int64_t endamt;
    int64_t lastqty;
    char quoterefid[17];
    char pawneename[33];
    char orignseat[9];
    char orignsecuid[33];
    int32_t acceptsubterm;
    char cl_order_id[33];
    int32_t cl_order_date;
};

struct SZNegotiatedRepurchaseOrderReq {
    char bankcode[9];
    int32_t side;
    int64_t stkprice;
    int32_t ghdays;
    int64_t orderamt;
    int32_t orderside;
    char symbol[33];  // market name and code joined by a dot
    int64_t stkqty;
    char origcomponycode[9];
    char origtradercode[9];
    char oppocomponycode[9];
    char oppotradercode[9];
    char investorid[17];
    char oppoinvestorid[17];
    int32_t acceptsubterm;
    char seat[9];
    char secuname[17];
    int32_t orderrestrictions;
    char trdmatchid[17];
    char quoterefid[17];
    char remark[257];
    int32_t stkprop;
    char newstkcode[9];
    int64_t newstkqty;
    char newstkprop[5];
    char cl_order_id[33];
    int32_t cl_order_date;
    char order_uuid[37];  // not read: the library draws a fresh UUID for every order
    int32_t changetype;
};

struct QueryQuotationDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char quoterefid[17];
    char stkcode[17];
    char stkname[17];
    int32_t orderside;
    int32_t side;
    int64_t orderprice;
    int64_t orderqty;
    int64_t pledgerate;
    int32_t ghdays;
    int32_t realdays;
    int64_t matchamt;
    int32_t settleday1;
    int32_t enddate;
    int32_t settleday2;
    int64_t ghintr;
    int64_t endamt;
    int64_t lastqty;
    int32_t hgxztype;
    char oldstkcode[17];
    int64_t oldmatchamt;
    int32_t matchdate;
    int64_t matchid;
    char thedealerid[9];
    char oppdealername[33];
    char oppacctname[33];
    char oppdealperid[9];
    int32_t isstklist;
    char othertxt[513];
};

struct NegotiatedRepurchaseOrderDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t orderdate;
    int32_t ordersno;
    char orderid[17];
    int32_t opertime;  // the back end's value times 10, held at the int32 limits
    int32_t custid;
    char symbol[33];
    char orgid[17];
    char brhid[17];
    char stkname[17];
    int64_t orderprice;
    int64_t orderqty;
    int64_t reportqty;
    int64_t matchqty;
    int64_t cancelqty;
    int64_t tradefee;
    int64_t orderfrzamt;
    int64_t clearamt;
    int32_t orderside;
    int64_t matchid;
    int32_t ghdays;
    int32_t realdays;
    int32_t settleday1;
    int32_t enddate;
    int32_t settleday2;
    int64_t lastqty;
    int64_t pledgerate;
    int64_t matchamt;
    int64_t ghintr;
    int64_t endamt;
    int32_t bb_matchdate;
    int64_t bb_matchid;
    int32_t hgxztype;
    char thedealerid[9];
    char thedealname[17];
    char thedealperid[9];
    char thedealpname[17];
    char investorid[17];
    char investortype[17];
    char theseat[9];
    char pawneename[33];
    char oppdealerid[9];
    char oppdealname[17];
    char oppdealperid[9];
    char oppdealpname[17];
    char oppinvestorid[17];
    char oppinvestortype[17];
    char oppseat[9];
    char oppsecuid[17];
    char othertxt[257];
    int32_t cancelflag;
    int32_t orderstatus;
    char bankorderid[17];
    char errmsg[65];
    char trdmatchid[65];
    int32_t stkprop;
};

struct NegotiatedRepurchaseDealperDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char dealerid[5];
    char dealername[17];
    char dealperid[9];
    char dealpername[33];
    int32_t status;
};

struct NegotiatedRepurchaseRejectRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char cl_order_id[33];
    int32_t cl_order_date;
    char counter_order_id[33];
    int32_t counter_date;
    char contract_id[33];
    char order_uuid[33];
};

struct RepurchaseIndexDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t custid;
    char custname[33];
    int64_t shhbhg_fzrate;
    int64_t shzyhg_fzrate;
    int64_t shxyhg_fzrate;
    int64_t shhb_rate;
    int64_t shzy_rate;
    int64_t shxy_rate;
    int64_t szhbhg_fzrate;
    int64_t szzyhg_fzrate;
    int64_t szxyhg_fzrate;
    int64_t szhb_rate;
    int64_t szzy_rate;
    int64_t szxy_rate;
    int64_t zyhg_limitamt;
    int64_t shzy_unpaidamt;
    int64_t szzy_unpaidamt;
    int64_t shxy_unpaidamt;
    int64_t szxy_unpaidamt;
    int64_t shbondassetdep;
    int64_t szbondassetdep;
};

struct UnexpiredRepurchaseContractDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t orderdate;
    char sno[33];
    char orderid[17];
    int32_t custid;
    int32_t matchdate;
    char secuid[17];
    int32_t status;
    char symbol[33];
    char stkname[17];
    int32_t bsstatus;
    int64_t orderprice;
    int64_t orderqty;
    int64_t matchqty;
    int32_t orderside;
    int64_t matchid;
    char bb_matchid[17];
    int32_t ghdays;
    int32_t realdays;
    int32_t settleday1;
    int32_t enddate;
    int32_t settleday2;
    int64_t lastqty;
    int64_t pledgerate;
    int64_t matchamt;
    int64_t ghintr;
    int64_t endamt;
    int32_t bb_matchdate;
    char thedealerid[9];
    char thedealname[33];
    char thedealperid[9];
    char thedealpname[33];
    char theseat[9];
    char pawneename[17];
    char oppdealerid[9];
    char oppdealname[33];
    char oppdealperid[9];
    char oppdealpname[33];
    char oppseat[9];
    char oppsecuid[17];
    char othertxt[257];  // as the back end sent it (UTF-8)
    int32_t contracttype;
};

// ================== contract buy-back, pledge, reverse repurchase ==================

struct QueryContractBuyBackUnsettledInfoReq {
    char symbol[17];  // market name and code joined by a dot; may be empty
    int32_t qrytype;
    int32_t status;
};

struct QuerySZBondContractBuyBackTransmitTradeReq {
    int32_t trdtype;
    char stkcode[17];
    char memberid[33];
    char tradercode[33];
    char investorid[33];
    int32_t changetype;
};

struct QuerySZBondContractBuyBackPledgeAvailableStkReq {
    char symbol[17];  // may be empty
    int32_t stkprop;
};

struct QuerySZBondContractBuyBackPledgeMemberReq {
    char qrytype;
    char memberid[33];
    char tradercode[33];
    char isdefaulttrader;
    char investorid[33];
    int32_t investortype;
};

struct QuerySZBondContractBuyBackPledgeUnexpiredReq {
    char symbol[17];  // may be empty
    char trdmatchid[33];
    int32_t status;
    int32_t bsstatus;
    int32_t contracttype;
};

struct QuerySZBondContractBuyBackPledgeStkReq {
    char trdmatchid[33];
    int32_t market;  // not read: the request goes without a market
    int64_t orderdate;
    int32_t shareproperty;
    int32_t status;
};

struct QueryBondContractBuyBackPledgeOccupyDaysReq {
    char market[9];  // market name; may be empty
    char code[17];
    char pos_str[33];
    int32_t qry_num;
};

struct QueryBondReverseTradeListReq {
    char symbol[17];  // may be empty
    char order_sno[33];
    char query_flag;
    int32_t query_num;
    char pos_str[33];
};

struct QueryUnexpiredBondReverseInfoReq {
    int32_t query_num;
    char pos_str[33];
};

struct QueryBondPledgeAvailableDiscountReq {
    int32_t query_num;
    char pos_str[33];
};

struct QueryContractBuyBackUnexpiredAmtRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int64_t shzy_unpaidamt;
    int64_t szzy_unpaidamt;
    int64_t shxy_unpaidamt;
    int64_t szxy_unpaidamt;
};

struct QueryContractBuyBackUnsettledInfoDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int64_t bb_matchdate;
    char bb_matchid[33];
    int64_t contracttype;
    int64_t orderprice;
    int64_t enddate;
    int64_t settleday2;
    int64_t ghdays;
    int64_t realdays;
    char stkcode[17];
    char stkname[33];
    int64_t stkqty;
    int64_t lastqty;
    int64_t pledgerate;
    int64_t matchamt;
    int64_t endamt;
    int64_t ghintr;
    int32_t unsettletype;
    int32_t status;
    char thedealerid[33];
    char thedealname[33];
    char thedealperid[33];
    char theseat[33];
    char thesecuid[33];
    char oppdealerid[33];
    char oppdealname[33];
    char oppdealperid[33];
    char oppseat[33];
    char oppsecuid[33];
    char pawneename[33];
};

struct QuerySZBondContractBuyBackTransmitTradeDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int64_t sysdate;
    char execid[33];
    char tradereportid[33];
    int32_t ownertype;
    int32_t trdtype;
    int32_t trdsubtype;
    char tradereportrefid[33];
    int64_t transacttime;  // the back end's time / 1000
    int64_t pbuid;
    int32_t side;
    char memberid[33];
    char investorid[33];
    int32_t investortype;
    char investorname[513];
    char tradercode[33];
    char cpmemberid[33];
    char cpinvestorid[33];
    int32_t cpinvestortype;
    char cptradercode[33];
    int64_t lastpx;
    int64_t cashorderqty;
    int64_t settlcurramt;
    int64_t expirationdays;
    char trdmatchid[33];
    char stkcode[17];
    int64_t orderqty;
    int32_t shareproperty;
    char newstkcode[17];
    int64_t neworderqty;
    int32_t newshareproperty;
    int32_t status;
    char memo[257];
    char stkdetail[4097];  // as the back end sent it (UTF-8)
};

struct QuerySZBondContractBuyBackPledgeAvailableStkDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char symbol[17];
    char stkname[33];
    int64_t ticketprice;
    int64_t stkavl;
    int32_t stkprop;
};

struct QuerySZBondContractBuyBackPledgeMemberDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char memberid[33];
    char membername[257];
    char memberfullname[257];
    char investorid[33];
    char investorname[513];
    char investorshortname[513];
    int32_t investortype;
    char tradercode[33];
    char tradername[257];
    char isdefaulttrader;  // first character of the back end's text
};

struct QuerySZBondContractBuyBackPledgeUnexpiredDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int64_t orderdate;
    char sno[33];
    char orderid[33];
    int64_t matchdate;
    int32_t market;  // market number
    int32_t status;
    int32_t bsstatus;
    int64_t orderprice;
    int32_t bsflag;
    char matchid[33];
    char mateno[33];
    int64_t ghdays;
    int64_t realdays;
    int64_t settleday1;
    int64_t enddate;
    int64_t settleday2;
    int64_t extamt1;
    int64_t pledgerate;
    int64_t matchamt;
    int64_t ghintr;
    int64_t endamt;
    int64_t bb_matchdate;
    char bb_matchid[33];
    int32_t hgxztype;
    char thedealerid[33];
    char thedealname[257];
    char thedealperid[33];
    char thedealpname[257];
    char theseat[33];
    char pawneename[257];
    char investorid[33];
    int32_t investortype;
    char oppdealerid[33];
    char oppdealname[257];
    char oppdealperid[33];
    char oppdealpname[257];
    char oppinvestorid[33];
    int32_t oppinvestortype;
    char oppseat[33];
    char oppsecuid[33];
    char othertxt[257];
    int32_t contracttype;
};

struct QuerySZBondContractBuyBackPledgeStkDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char serverid[33];
    int64_t orderdate;
    char trdmatchid[33];
    char busikind;  // first character of the back end's text
    char symbol[17];
    char stkname[33];
    int64_t zyqty;
    int32_t shareproperty;
    int32_t status;
    int64_t remainvalue;
    int64_t frzprincipal;
    int64_t frzinterest;
};

struct BondContractBuyBackPledgeOccupyDaysDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    int64_t order_date;
    int64_t occupy_days;
};

struct QueryCustStandardNewBondDetail {
    ZOR_ACCOUNT_HEAD;
    int32_t market;  // market number
    int32_t stktype;
    int64_t bondmarket;
    int64_t bondsecu;
    int64_t bbback;
    int64_t bbfrz;
    int64_t bbavlmarket;
    int64_t bbavlsecu;
    int64_t llzbondmarket;
    int64_t llzbondsecu;
    int64_t llzbbback;
    int64_t llzbbfrz;
    int64_t llzbbavlmarket;
    int64_t llzbbavlsecu;
    int64_t xyzbondmarket;
    int64_t xyzbondsecu;
    int64_t xyzbondthree;
    int64_t xyzbbback;
    int64_t xyzbbfrz;
    int64_t xyzbbavlmarket;
    int64_t xyzbbavlsecu;
    int64_t xyzbbavlthree;
};

struct QueryBondReverseTradeListDetail {
    ZOR_ACCOUNT_HEAD;
    int64_t orderdate;
    char ordersno[33];
    int32_t moneytype;
    char symbol[17];
    char stkname[33];
    int64_t gh_days;
    int64_t orderprice;
    int64_t orderqty;
    int64_t orderfrzamt;
    int64_t matchqty;
    int64_t matchamt;
    int64_t cancelqty;
    int64_t avgmatchprice;
};

struct QueryUnexpiredBondReverseInfoDetail {
    ZOR_ACCOUNT_HEAD;
    int64_t orderdate;
    int64_t ordertime;  // the back end's time / 1000
    char sno[33];
    char symbol[17];
    char stkname[33];
    int32_t moneytype;
    int32_t side;
    int64_t orderprice;
    int64_t orderqty;
    int64_t matchamt;
    int64_t matchdate;
    int32_t stktype;
    int64_t bb_matchdate;
    int64_t bb_matchclearamt;
    int64_t matchprice;
    int64_t gh_days;
    char secuid[33];
};

struct QueryBondPledgeAvailableDiscountDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[17];
    int64_t exchrate;
    int64_t bondsecu;
    int64_t bondlastbal;
    int64_t bondbal;
    int64_t bondavl;
    int64_t bondbaln;
    int64_t bondavln;
    char issuer_no[33];
    char issuer_name[33];
    int64_t credit_bond_jzd;
};

}  // namespace ZOR

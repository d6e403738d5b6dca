// public: request and answer structs of the Shenzhen bond trading business of
// ExtTraderApi (included by ExtTraderApi.h; not meant to be included alone).
//
// Orders (quotation, quotation reply, inquiry, negotiated trade, auction send
// and auction reply) trade on the Shenzhen market only: `symbol` is "SZ." and
// the bond code, the market name in any letter case. Their answers arrive as
// a BondOrderRsp (ext_bond.h) through ExtTraderSpi::OnBondOrderRsp; the cancel
// has its own SZBondOrderCancelRsp. The queries answer as lists, one struct
// per record, closed as TraderApi.h describes.
//
// Texts are NUL-terminated ANSI (GBK). The library reads every char array of
// a request only up to its declared width, so an array filled to its last
// byte is read as that many characters. Prices and quantities are integers in
// the units of the back end. Paging: pass the pos_str of one answer as
// posstr / poststr / pos_str of the next request (empty for the first page).
//
// Every answer struct opens with the account head in one of two orders:
// ZOR_ACCOUNT_HEAD (account_type second) or ZOR_ACCOUNT_HEAD_TYPE_LAST.
#pragma once

#include <cstdint>

#include "../TraderApi.h"
#include "ext_account_head.h"
#include "ext_bond.h"  // BondOrderRsp answers the Shenzhen bond orders too

namespace ZOR {

// ============================ order requests ============================

// Click-trade or inquiry-trade quotation. side: 106, 107, 112 or 113.
struct SZBondQuotationOrderReq {
    char cl_order_id[33];
    int32_t cl_order_date;
    char symbol[33];
    int16_t side;
    int64_t price;   // >= 0
    int64_t volume;  // > 0
    char quotereqid[17];
    char remark[129];
    int32_t pretradeanonymity;
    int32_t acceptsubterm;
    char origcomponycode[9];
    char origtradercode[17];
    char originvestorid[17];
    char secuname[65];
    char oppocomponycode[9];
    char oppotradercode[17];
    char oppoinvestorid[17];
};

// Reply to a quotation. side: 108, 109, 114 or 115.
struct SZBondQuotationReplyOrderReq {
    char cl_order_id[33];
    int32_t cl_order_date;
    char symbol[33];
    int16_t side;
    int16_t noquotecount;
    char noquotestr[1025];
    char origcomponycode[9];
    char origtradercode[17];
    char originvestorid[17];
    char secuname[65];
};

// Inquiry seed order. side: 110 or 111.
struct SZBondInquiryOrderReq {
    char cl_order_id[33];
    int32_t cl_order_date;
    char symbol[33];
    int16_t side;
    int64_t volume;  // > 0
    char remark[129];
    int32_t pretradeanonymity;
    int32_t oppdatacount;
    char oppdatastr[513];
    char linkman[17];
    char linkway[33];
    char origcomponycode[9];
    char origtradercode[17];
    char originvestorid[17];
    char secuname[65];
};

// Cancel of a Shenzhen bond order.
struct SZBondOrderCancelReq {
    char cl_order_id[33];
    int32_t cl_order_date;
    char cl_cancel_id[33];
    int32_t orderdate;
    char ordersno[33];
};

// Negotiated trade order, confirmation or rejection. side: 100..105.
struct SZBondNegotiatedTradeOrderReq {
    char cl_order_id[33];
    int32_t cl_order_date;
    char symbol[33];
    int16_t side;
    int64_t price;   // >= 0
    int64_t volume;  // > 0
    bool acceptsubterm;
    char origcomponycode[9];
    char origtradercode[17];
    char oppocomponycode[9];
    char oppotradercode[17];
    char originvestorid[17];
    char oppoinvestorid[17];
    char seat[9];
    char secuname[65];
    char quoterefid[17];
    char confirmid[17];
    char remark[129];
};

// Auction subscription (side 116, tradedate > 0) or send order (side 117,
// secondaryorderid not empty). bidexecinsttype: 1..3.
struct SZBondAuctionsTradeSendOrderReq {
    char cl_order_id[33];
    int32_t cl_order_date;
    char symbol[33];
    int16_t side;
    int32_t tradedate;
    char secondaryorderid[33];
    int16_t bidexecinsttype;
    int64_t price;
    int64_t highlimitprice;
    int64_t volume;  // > 0
    int64_t minqty;
    char bankcode[9];
    char remark[129];
    bool pretradeanonymity;
    bool acceptsubterm;
    char origcomponycode[9];
    char origtradercode[17];
    char originvestorid[17];
    char secuname[65];
};

// Auction reply order. side: 118; bidexecinsttype: 1..3.
struct SZBondAuctionsTradeReplyOrderReq {
    char cl_order_id[33];
    int32_t cl_order_date;
    char symbol[33];
    int16_t side;
    char secondaryorderid[33];
    int16_t bidexecinsttype;
    int64_t price;
    int64_t volume;  // > 0
    bool pretradeanonymity;
    bool acceptsubterm;
    char bankcode[9];
    char remark[129];
    char origcomponycode[9];
    char origtradercode[17];
    char originvestorid[17];
    char secuname[65];
};

// ============================ query requests ============================
// market: a market name; qryflag: '0' or '1'; qrynum / count: 1..500.

struct QuerySZBondOrderReq {
    char market[9];  // SZ
    char ordersno[33];
    char bondside[257];
    int32_t cancelflag;
    char stkcode[33];
    char qryflag;
    char posstr[33];
    int32_t qrynum;
};

struct QuerySZBondOrderExtendInfoReq {
    char market[9];  // SZ
    char ordersno[33];
    char bondside[257];
    int32_t cancelflag;
    char stkcode[33];
    char qryflag;
    char posstr[33];
    int32_t qrynum;
};

struct QuerySZBondHisOrderReq {
    int32_t begindate;
    int32_t enddate;
    char market[9];  // SZ
    char ordersno[33];
    char bondside[257];
    int32_t cancelflag;
    char stkcode[33];
    char qryflag;
    char posstr[33];
    int32_t qrynum;
};

struct QueryBondHistoryTradingDetailsReq {
    char market[9];  // empty: every market
    char stkcode[17];
    char ordersno[33];
    char bsflag[257];  // order sides separated by ','
    int32_t matchtype;
    char bankcode[9];
    char qryflag;  // NUL, '0' or '1'
    char matchsno[33];
    int32_t begindate;
    int32_t enddate;
    int32_t count;
    char poststr[33];
};

struct QueryBondHisOrderExtInfoReq {
    char market[33];  // SZ
    char stkcode[17];
    int32_t begindate;
    int32_t enddate;
    char ordersno[33];
    int16_t bondside;
    int16_t cancelflag;
    char qryflag;
    char posstr[33];
    int32_t qrynum;
};

struct QuerySZBondNegotiatedTradeOrderReq {
    int16_t applid;  // 411 or 430
    char stkcode[17];
    char memberid[9];
    char tradercode[17];
    char investorid[17];
    int16_t busiside;
};

struct QuerySZBondTradeListReq {
    char market[33];  // empty: every market
    char stkcode[17];
    char ordersno[33];
    int16_t bondside;
    int16_t matchtype;
    int32_t trddate;
    char matchsno[17];
    char qryflag;
    char poststr[33];
    int32_t count;
};

struct QuerySZBondMarketBidAppointmentReq {
    char market[9];  // SZ
    char secondaryorderid[33];
    char stkcode[33];
    int64_t tradebegindate;
    int64_t tradeenddate;
    int32_t bidexecinsttype;  // 0 (any) or 1..3
    int64_t lowlimitprice;
    int64_t highlimitprice;
    char componycode[9];
    int32_t investortype;
    char qryflag;
    char posstr[33];
    int32_t qrynum;
};

struct QuerySZBondCustomerBidAppointmentReq {
    char market[9];  // SZ
    char bondside[257];
    char secondaryorderid[33];
    char stkcode[33];
    int64_t tradebegindate;
    int64_t tradeenddate;
    int32_t bidexecinsttype;  // 0 (any) or 1..3
    int64_t lowlimitprice;
    int64_t highlimitprice;
};

struct QuerySZBondForwardInquiryReq {
    char market[9];  // empty: every market
    char stkcode[17];
    int32_t applid;
    int32_t side;
    char seat[9];
    char clordid[33];
    char quotereqid[33];
    int32_t status;
    int32_t quoterequeststatus;
};

struct QuerySZBondForwardQuotationReq {
    char market[9];  // empty: every market
    char stkcode[17];
    int32_t applid;
    int32_t side;
    char quoteid[33];
    char seat[9];
    char clordid[33];
    int32_t status;
    char quotereqid[33];
};

struct QuerySZBondPerOrderInfoOfClickDealReq {
    char stkcode[33];
    int32_t bsflag;
    char quoteid[33];
    char memberid[9];
    char tradecode[17];
    char pos_str[33];
};

struct QuerySZBondTradingBusinessReferenceInfoReq {
    int32_t busitype;  // 0 or 1
    char securityid[33];
    char market[9];
    int32_t tradingtype;
};

struct QueryBondAuctionsTradeHisAppointmentReq {
    char market[33];  // SZ
    char secondaryorderid[17];
    char stkcode[17];
    int32_t begindate;
    int32_t enddate;
    int16_t bidexecinsttype;
    int64_t lowlimitprice;
    int64_t highlimitprice;
    char qryflag;
    char posstr[33];
    int32_t qrynum;
};

struct QuerySZBondAuctionsTradeBidMarketOrderReq {
    char secondaryorderid[33];
    char stkcode[17];
    char pos_str[33];
};

// ================================ answers ================================

// Answer of SZBondOrderCancel.
struct SZBondOrderCancelRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char cl_order_id[33];
    int32_t cl_order_date;
    char cl_cancel_id[33];
    char cancel_uuid[33];
    int32_t orderdate;
    char ordersno[33];
    char orderid[33];
};

// One current-day order (QuerySZBondOrder). opertime in seconds of the back
// end's clock form.
struct SZBondOrderDetail {
    ZOR_ACCOUNT_HEAD;
    int32_t orderdate;
    int64_t opertime;
    char ordersno[33];
    char cl_order_id[33];
    char orderid[33];
    char custid[17];
    char secuid[33];
    char rptsecuid[33];
    char stkcode[33];
    char stkname[33];
    int64_t orderprice;
    int64_t orderqty;
    int64_t reportqty;
    int64_t matchprice;
    int64_t matchqty;
    int64_t cancelqty;
    int64_t tradefee;
    int64_t orderfrzamt;
    int64_t clearamt;
    int32_t bsflag;
    char matchid[33];
    char thedealerid[33];
    char thedealname[257];
    char thedealperid[33];
    char thedealpname[257];
    char theinvestorid[17];
    int32_t theinvestortype;
    char theseat[33];
    char thesecuname[257];
    char oppdealerid[33];
    char oppdealname[257];
    char oppdealperid[33];
    char oppdealpname[257];
    char oppinvestorid[17];
    int32_t oppinvestortype;
    char oppseat[33];
    int32_t cancelflag;
    int32_t orderstatus;
    char oldorderid[33];
    char errmsg[129];
    char confirmid[17];
    char quotestr[4097];
    char remark[257];
    int32_t pretradeanonymity;
    int32_t privatequote;
    int32_t settltype;
    int32_t settlperiod;
    int32_t recnum;
    int32_t maxfloor;
    char pos_str[33];
};

// Extension information of a current-day order (QuerySZBondOrderExtendInfo).
struct SZBondOrderExtendInfoDetail {
    ZOR_ACCOUNT_HEAD;
    int32_t orderdate;
    char ordersno[33];
    char cl_order_id[33];
    char orderid[33];
    int32_t bsflag;
    char busistr[129];
    int64_t orderqty;
    int64_t orderprice;
    int32_t investtype;
    char investorid[17];
    char tradercode[33];
    char pos_str[33];
};

// One history order (QuerySZBondHisOrder). opertime as the back end sends it.
struct SZBondHisOrderDetail {
    ZOR_ACCOUNT_HEAD;
    int32_t orderdate;
    int64_t opertime;
    char ordersno[33];
    char orderid[33];
    char custid[17];
    char secuid[33];
    char rptsecuid[33];
    char stkcode[33];
    char stkname[33];
    int64_t orderprice;
    int64_t orderqty;
    int64_t reportqty;
    int64_t matchprice;
    int64_t matchqty;
    int64_t cancelqty;
    int64_t tradefee;
    int64_t orderfrzamt;
    int64_t clearamt;
    int32_t bsflag;
    char matchid[33];
    char thedealerid[33];
    char thedealname[257];
    char thedealperid[33];
    char thedealpname[257];
    char theinvestorid[17];
    int32_t theinvestortype;
    char theseat[33];
    char thesecuname[257];
    char oppdealerid[33];
    char oppdealname[257];
    char oppdealperid[33];
    char oppdealpname[257];
    char oppinvestorid[17];
    int32_t oppinvestortype;
    char oppseat[33];
    int32_t cancelflag;
    int32_t orderstatus;
    char oldorderid[33];
    char errmsg[129];
    char confirmid[17];
    char quotestr[4097];
    char remark[257];
    int32_t pretradeanonymity;
    int32_t privatequote;
    int32_t settltype;
    int32_t settlperiod;
    int32_t recnum;
    int32_t maxfloor;
    char pos_str[33];
};

// One bond trade of the history (QueryBondHistoryTradingDetails).
struct BondHistoryTradingDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char pos_str[17];
    int32_t trddate;
    char matchcode[65];
    char secuid[17];
    char bsflag[257];
    char orderid[33];
    char ordersno[33];
    char stkname[17];
    char symbol[17];
    int32_t stktype;
    int64_t matchtime;
    int64_t matchprice;
    int64_t matchqty;
    int64_t matchamt;
    int32_t matchtype;
    int64_t orderqty;
    int64_t orderprice;
    char thedealerid[9];
    char thedealperid[9];
    char theinvestorid[17];
    int32_t theinvestortype;
    char oppdealerid[9];
    char oppdealperid[9];
    char oppinvestorid[17];
    int32_t oppinvestortype;
    char oppseat[9];
    char netaddr[17];
    char ordergroup[33];
    int32_t moneytype;
    int32_t operway;
    char seat[9];
    char sno[33];
    int32_t creditdigestid;
    char remark[257];
};

// Extension information of a history order (QueryBondHisOrderExtInfo).
struct BondHisOrderExtInfoRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char pos_str[17];
    int32_t orderdate;
    char ordersno[33];
    int16_t bondside;
    char busistr[129];
    int64_t orderqty;
    int64_t orderprice;
    int16_t investtype;
    char investorid[17];
    char tradercode[17];
};

// One negotiated trade order (QuerySZBondNegotiatedTradeOrder).
struct SZBondNegotiatedTradeOrderRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char symbol[33];
    char stkname[33];
    char serverid[17];
    int32_t sysdate;
    char execid[33];
    char tradereportid[17];
    int16_t applid;
    int16_t ownertype;
    char tradereportrefid[17];
    int64_t transacttime;
    char pbuid[17];
    char seat[17];
    int16_t busiside;
    char memberid[9];
    char investorid[17];
    int16_t investortype;
    char investorname[257];
    char tradercode[17];
    char cpmemberid[9];
    char cpinvestorid[17];
    int16_t cpinvestortype;
    char cptradercode[17];
    char cpseat[9];
    int64_t lastpx;
    int64_t orderqty;
    char confirmid[17];
    int16_t cashmargin;
    int16_t settltype;
    int16_t settlperiod;
    int16_t scbondstatus;
    char remark[513];
};

// One trade (QuerySZBondTradeList). operway: one character, blank when none.
struct SZBondTradeListRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char pos_str[33];
    char symbol[33];
    char stkname[33];
    char ordersno[17];
    int32_t trddate;
    char matchcode[17];
    char secuid[17];
    int16_t bondside;
    char orderid[17];
    int32_t stktype;
    int64_t matchtime;
    int64_t matchprice;
    int64_t matchqty;
    int64_t matchamt;
    int16_t matchtype;
    int64_t orderqty;
    int64_t orderprice;
    char thedealerid[9];
    char thedealperid[17];
    char theinvestorid[17];
    int16_t theinvestortype;
    char oppdealerid[9];
    char oppdealperid[17];
    char oppinvestorid[17];
    int16_t oppinvestortype;
    char oppseat[9];
    char netaddr[17];
    char ordergroup[17];
    int16_t moneytype;
    char operway;
    char seat[9];
    char sno[17];
    int16_t creditdigestid;
    char remark[513];
};

// One auction appointment of the market (QuerySZBondMarketBidAppointment).
struct SZBondMarketBidAppointmentDetail {
    ZOR_ACCOUNT_HEAD;
    char serverid[33];
    char bidid[33];
    char securityid[33];
    char stkname[33];
    int32_t tradedate;
    int64_t qty;
    int64_t minqty;
    int32_t bidexecinsttype;
    int32_t anonymityflag;
    char memberid[9];
    int32_t investortype;
    int64_t lowlimitprice;
    int64_t highlimitprice;
    int32_t settltype;
    int32_t settlperiod;
    char pos_str[33];
};

// One auction appointment of the customer (QuerySZBondCustomerBidAppointment).
struct SZBondCustomerBidAppointmentDetail {
    ZOR_ACCOUNT_HEAD;
    char serverid[33];
    int32_t orderdate;
    int64_t opertime;
    char ordersno[33];
    char orderid[33];
    char custid[17];
    char secuid[33];
    char rptsecuid[33];
    char stkcode[33];
    char stkname[33];
    int64_t orderqty;
    int32_t canceldate;
    char cancelorderid[33];
    int64_t cancelqty;
    char bidid[33];
    int32_t tradedate;
    int64_t minqty;
    int32_t bidexecinsttype;
    int64_t highlimitprice;
    int64_t lowlimitprice;
    int32_t settltype;
    int32_t settlperiod;
    int32_t bondside;
    int32_t pretradeanonymity;
    char matchid[33];
    char jysorderid[33];
    char thedealerid[33];
    char thedealname[257];
    char thedealperid[33];
    char thedealpname[257];
    char theinvestorid[17];
    int32_t theinvestortype;
    char theseat[33];
    char thesecuname[257];
    int32_t orderstatus;
    char remark[257];
};

// One forward inquiry (QuerySZBondForwardInquiry).
struct SZBondForwardInquiryDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t serverid;
    int32_t sysdate;
    int64_t systime;
    int32_t applid;
    char quotereqid[33];
    char clordid[33];
    char execid[33];
    int32_t quotetype;
    int32_t ownertype;
    char symbol[17];
    char stkname[17];
    char seat[9];
    int64_t orderqty;
    int32_t side;
    int64_t price;
    int32_t quoterequesttranstype;
    int32_t quoterequesttype;
    int32_t quoterequeststatus;
    int32_t privatequote;
    int32_t quotepricetype;
    char memo[257];
    char thedealerid[9];
    char thetradercode[9];
    char theinvestorid[17];
    int32_t theinvestortype;
    char thesecuname[33];
    char oppdealerid[9];
    int32_t oppinvestortype;
    int32_t settltype;
    int32_t settlperiod;
    int32_t status;
    char text[257];
};

// One forward quotation (QuerySZBondForwardQuotation).
struct SZBondForwardQuotationDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t serverid;
    int32_t sysdate;
    int64_t systime;
    int32_t applid;
    char clordid[33];
    int32_t ownertype;
    char quotereqid[33];
    char quoteid[33];
    int32_t quotetype;
    char symbol[17];
    char stkname[17];
    char seat[9];
    int64_t bidsize;
    int64_t bidpx;
    int64_t offersize;
    int64_t offerpx;
    int32_t side;
    char orderid[33];
    char execid[33];
    int32_t pricetype;
    char memo[257];
    char thedealerid[9];
    char thetradercode[9];
    char theinvestorid[17];
    int32_t theinvestortype;
    char thesecuname[33];
    char oppdealerid[9];
    char oppdealperid[17];
    char oppinvestorid[9];
    int32_t oppinvestortype;
    int32_t settltype;
    int32_t settlperiod;
    int64_t maxfloor;
    int64_t minqty;
    char ordersno[33];
    int32_t status;
    char text[257];
};

// One quotation open to a click deal (QuerySZBondPerOrderInfoOfClickDeal).
struct SZBondPerOrderInfoOfClickDealDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int64_t JLH;
    char ZQDM[33];
    char ZQMC[33];
    int64_t SBJG;
    int64_t SBSL;
    int32_t YWLB;
    char BJJLH[33];
    char JYSDM[9];
    int32_t JYZTLX;
    char JYZTDM[9];
    char KHMC[33];
    char JYYDM[17];
    int32_t JSZQ;
    int32_t JSFZ;
    char BZ[257];
    char RECNO[33];
};

// Trading reference data of a bond (QuerySZBondTradingBusinessReferenceInfo).
struct SZBondTradingBusinessReferenceInfoDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t serverid;
    int32_t busitype;
    char symbol[33];
    int32_t tradingtype;
    int64_t pricetick;
    int64_t priceupperlimit;
    int64_t pricelowerlimit;
    int64_t buyqtyupperlimit;
    int64_t sellqtyupperlimit;
    int64_t buyqtylowerlimit;
    int64_t sellqtylowerlimit;
    int64_t buyqtyunit;
    int64_t sellqtyunit;
    int32_t upddate;
};

// One auction appointment of the history (QueryBondAuctionsTradeHisAppointment).
// posstr is the record's own position; the callback's pos_str is the page's.
struct BondAuctionsTradeHisAppointmentRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char posstr[33];
    char symbol[33];
    char stkname[33];
    int32_t orderdate;
    char ordersno[17];
    char serverid[17];
    char orderid[17];
    int64_t opertime;
    int32_t backupdate;
    char custid[17];
    char orgid[9];
    char brhid[9];
    char fundid[17];
    char secuid[17];
    char rptsecuid[17];
    int64_t orderqty;
    int32_t canceldate;
    char cancelorderid[17];
    int64_t cancelqty;
    char bidid[33];
    int32_t tradedate;
    int64_t qty;
    int64_t minqty;
    int16_t bidexecinsttype;
    int64_t highlimitprice;
    int64_t lowlimitprice;
    int16_t settltype;
    int16_t settlperiod;
    int16_t bondside;
    bool pretradeanonymity;
    char matchid[33];
    char jysorderid[33];
    char thedealerid[9];
    char thedealname[257];
    char thedealperid[17];
    char thedealpname[257];
    char theinvestorid[17];
    int16_t theinvestortype;
    char theseat[9];
    char thesecuname[65];
    int16_t orderstatus;
    char remark[1025];
};

// One order of the auction bid market (QuerySZBondAuctionsTradeBidMarketOrder).
struct SZBondAuctionsTradeBidMarketOrderRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char JLH[33];
    char stkcode[17];
    char stkname[33];
    int64_t price;
    int64_t qty;
    int16_t YWLB;
    char secondaryorderid[33];
    char memberid[9];
    int16_t investortype;
    char investorid[17];
    char custname[257];
    char tradecode[17];
    int16_t settlperiod;
    int16_t settltype;
    int16_t bidtranstype;
    int16_t bidexecinsttype;
    int64_t minqty;
    int64_t highlimitprice;
    int64_t lowlimitprice;
    int16_t ishaveyjsb;
    char remark[513];
    char RECNO[17];
};

}  // namespace ZOR

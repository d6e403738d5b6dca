// Answer records of the Shenzhen bond trading business into their structs.
#include "3rd_tdapi/ext/sz_bond_records.h"

#include <cstdint>
#include <type_traits>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/record_converters.h"

namespace ZOR {
namespace {

// An id or code, byte for byte.
template <size_t N>
void Copy(char (&dst)[N], const std::string& src) {
    // CopyText receives only c_str(), which carries no length, so a NUL byte inside src ends the
    // copy. The width N reaches CopyText through the array reference, not as a separate count.
    CopyText(dst, src.c_str());
}

// A back-end time in milliseconds as whole seconds, the 64-bit quotient.
int64_t Seconds(int64_t value) { return value / 1000; }

// The order records of the current day and of the history share their
// fields; only the current day's carry cl_order_id and a time in
// milliseconds.
template <typename Record, typename Out>
void FillBondOrderFields(const Record& in, const std::string& pos_str, Out* out) {
    // Only SZBondOrderDetail takes the current-day branch; every other Out type takes the else
    // branch. Because the branch is if constexpr, the cl_order_id line is never compiled for the
    // history struct, which has no such member.
    constexpr bool kCurrentDay = std::is_same_v<Out, SZBondOrderDetail>;
    out->orderdate = in.orderdate();
    Copy(out->ordersno, in.ordersno());
    if constexpr (kCurrentDay) {
        // Integer division truncates toward zero: 12345 ms gives 12, 999 gives 0 and -1500 gives
        // -1.
        out->opertime = Seconds(in.opertime());
        Copy(out->cl_order_id, in.cl_order_id());
    } else {
        // The history time is stored as it arrives, with no division by 1000, so the two structs'
        // opertime values are on different scales.
        out->opertime = in.opertime();
    }
    Copy(out->orderid, in.orderid());
    Copy(out->custid, in.custid());
    Copy(out->secuid, in.secuid());
    Copy(out->rptsecuid, in.rptsecuid());
    Copy(out->stkcode, in.stkcode());
    // Names and free text such as stkname, the dealer and counterparty names, errmsg and remark go
    // through CopyAnsi. Ids and codes go through Copy, byte for byte.
    CopyAnsi(out->stkname, in.stkname());
    out->orderprice = in.orderprice();
    out->orderqty = in.orderqty();
    out->reportqty = in.reportqty();
    out->matchprice = in.matchprice();
    out->matchqty = in.matchqty();
    out->cancelqty = in.cancelqty();
    out->tradefee = in.tradefee();
    out->orderfrzamt = in.orderfrzamt();
    out->clearamt = in.clearamt();
    out->bsflag = in.bsflag();
    Copy(out->matchid, in.matchid());
    Copy(out->thedealerid, in.thedealerid());
    CopyAnsi(out->thedealname, in.thedealname());
    Copy(out->thedealperid, in.thedealperid());
    CopyAnsi(out->thedealpname, in.thedealpname());
    Copy(out->theinvestorid, in.theinvestorid());
    out->theinvestortype = in.theinvestortype();
    Copy(out->theseat, in.theseat());
    CopyAnsi(out->thesecuname, in.thesecuname());
    Copy(out->oppdealerid, in.oppdealerid());
    CopyAnsi(out->oppdealname, in.oppdealname());
    Copy(out->oppdealperid, in.oppdealperid());
    CopyAnsi(out->oppdealpname, in.oppdealpname());
    Copy(out->oppinvestorid, in.oppinvestorid());
    out->oppinvestortype = in.oppinvestortype();
    Copy(out->oppseat, in.oppseat());
    out->cancelflag = in.cancelflag();
    out->orderstatus = in.orderstatus();
    Copy(out->oldorderid, in.oldorderid());
    CopyAnsi(out->errmsg, in.errmsg());
    Copy(out->confirmid, in.confirmid());
    Copy(out->quotestr, in.quotestr());
    CopyAnsi(out->remark, in.remark());
    out->pretradeanonymity = in.pretradeanonymity();
    out->privatequote = in.privatequote();
    out->settltype = in.settltype();
    out->settlperiod = in.settlperiod();
    out->recnum = in.recnum();
    out->maxfloor = in.maxfloor();
    // pos_str is the answer's, not the record's, so every record of one answer carries the same
    // value.
    Copy(out->pos_str, pos_str);
}

}  // namespace

// The cancel answer is a single record with no pos_str. Its fields are copied straight over, with
// no scaling or narrowing.
void FillSZBondOrderCancelRsp(const biz_adapter_bond::SZBondOrderCancelDetailRsp& in,
                              SZBondOrderCancelRsp* out) {
    Copy(out->cl_order_id, in.cl_order_id());
    out->cl_order_date = in.cl_order_date();
    Copy(out->cl_cancel_id, in.cl_cancel_id());
    Copy(out->cancel_uuid, in.cancel_uuid());
    out->orderdate = in.orderdate();
    Copy(out->ordersno, in.ordersno());
    Copy(out->orderid, in.orderid());
}

// The only differences from the history filler are the cl_order_id copy and opertime being divided
// by 1000; both are chosen inside FillBondOrderFields.
void FillSZBondOrderDetail(const biz_adapter_bond::SZBondOrderDetail& in,
                           const std::string& pos_str, SZBondOrderDetail* out) {
    FillBondOrderFields(in, pos_str, out);
}

void FillSZBondHisOrderDetail(const biz_adapter_bond::SZBondHisOrderDetail& in,
                              const std::string& pos_str, SZBondHisOrderDetail* out) {
    FillBondOrderFields(in, pos_str, out);
}

// busistr here goes through Copy byte for byte, while the history extension record at
// FillBondHisOrderExtInfoRecord takes it through CopyAnsi.
void FillSZBondOrderExtendInfoDetail(const biz_adapter_bond::SZBondOrderExtendInfoDetail& in,
                                     const std::string& pos_str,
                                     SZBondOrderExtendInfoDetail* out) {
    out->orderdate = in.orderdate();
    Copy(out->ordersno, in.ordersno());
    Copy(out->cl_order_id, in.cl_order_id());
    Copy(out->orderid, in.orderid());
    out->bsflag = in.bsflag();
    Copy(out->busistr, in.busistr());
    out->orderqty = in.orderqty();
    out->orderprice = in.orderprice();
    out->investtype = in.investtype();
    Copy(out->investorid, in.investorid());
    Copy(out->tradercode, in.tradercode());
    Copy(out->pos_str, pos_str);
}

// There is no stkcode member: the symbol is formed from the record's market and stkcode together.
// bsflag is copied as text here, whereas the order records assign it.
void FillBondHistoryTradingDetail(const biz_adapter_bond::BondHistoryTradingDetails& in,
                                  const std::string& pos_str, BondHistoryTradingDetail* out) {
    Copy(out->pos_str, pos_str);
    out->trddate = in.trddate();
    Copy(out->matchcode, in.matchcode());
    Copy(out->secuid, in.secuid());
    Copy(out->bsflag, in.bsflag());
    Copy(out->orderid, in.orderid());
    Copy(out->ordersno, in.ordersno());
    CopyAnsi(out->stkname, in.stkname());
    FormatSymbol(out->symbol, in.market(), in.stkcode());
    out->stktype = in.stktype();
    // matchtime arrives in milliseconds and is kept as whole seconds, for example 45600 becomes
    // 45.
    out->matchtime = Seconds(in.matchtime());
    out->matchprice = in.matchprice();
    out->matchqty = in.matchqty();
    out->matchamt = in.matchamt();
    out->matchtype = in.matchtype();
    out->orderqty = in.orderqty();
    out->orderprice = in.orderprice();
    Copy(out->thedealerid, in.thedealerid());
    Copy(out->thedealperid, in.thedealperid());
    Copy(out->theinvestorid, in.theinvestorid());
    out->theinvestortype = in.theinvestortype();
    Copy(out->oppdealerid, in.oppdealerid());
    Copy(out->oppdealperid, in.oppdealperid());
    Copy(out->oppinvestorid, in.oppinvestorid());
    out->oppinvestortype = in.oppinvestortype();
    Copy(out->oppseat, in.oppseat());
    Copy(out->netaddr, in.netaddr());
    Copy(out->ordergroup, in.ordergroup());
    out->moneytype = in.moneytype();
    out->operway = in.operway();
    Copy(out->seat, in.seat());
    Copy(out->sno, in.sno());
    out->creditdigestid = in.creditdigestid();
    CopyAnsi(out->remark, in.remark());
}

// bondside and investtype are passed through Low16 before assignment, whereas the current-day
// extension filler assigns investtype directly.
void FillBondHisOrderExtInfoRecord(const biz_adapter_bond::BondHisOrderExtInfoRecord& in,
                                   const std::string& pos_str, BondHisOrderExtInfoRecord* out) {
    Copy(out->pos_str, pos_str);
    out->orderdate = in.orderdate();
    Copy(out->ordersno, in.ordersno());
    out->bondside = Low16(in.bondside());
    CopyAnsi(out->busistr, in.busistr());
    out->orderqty = in.orderqty();
    out->orderprice = in.orderprice();
    out->investtype = Low16(in.investtype());
    Copy(out->investorid, in.investorid());
    Copy(out->tradercode, in.tradercode());
}

// The unnamed second parameter means the answer's pos_str is ignored; this record type keeps none.
void FillSZBondNegotiatedTradeOrderRecord(
    const biz_adapter_bond::SZBondNegotiatedTradeOrderRecord& in, const std::string&,
    SZBondNegotiatedTradeOrderRecord* out) {
    FormatSymbol(out->symbol, in.market(), in.stkcode());
    CopyAnsi(out->stkname, in.stkname());
    Copy(out->serverid, in.serverid());
    out->sysdate = in.sysdate();
    Copy(out->execid, in.execid());
    Copy(out->tradereportid, in.tradereportid());
    out->applid = Low16(in.applid());
    out->ownertype = Low16(in.ownertype());
    Copy(out->tradereportrefid, in.tradereportrefid());
    // transacttime is divided by 1000 like the other millisecond times. The small enum-like fields
    // below all pass through Low16.
    out->transacttime = Seconds(in.transacttime());
    Copy(out->pbuid, in.pbuid());
    Copy(out->seat, in.seat());
    out->busiside = Low16(in.busiside());
    Copy(out->memberid, in.memberid());
    Copy(out->investorid, in.investorid());
    out->investortype = Low16(in.investortype());
    CopyAnsi(out->investorname, in.investorname());
    Copy(out->tradercode, in.tradercode());
    Copy(out->cpmemberid, in.cpmemberid());
    Copy(out->cpinvestorid, in.cpinvestorid());
    out->cpinvestortype = Low16(in.cpinvestortype());
    Copy(out->cptradercode, in.cptradercode());
    Copy(out->cpseat, in.cpseat());
    out->lastpx = in.lastpx();
    out->orderqty = in.orderqty();
    Copy(out->confirmid, in.confirmid());
    out->cashmargin = Low16(in.cashmargin());
    out->settltype = Low16(in.settltype());
    out->settlperiod = Low16(in.settlperiod());
    out->scbondstatus = Low16(in.scbondstatus());
    CopyAnsi(out->remark, in.remark());
}

void FillSZBondTradeListRecord(const biz_adapter_bond::SZBondTradeListRecord& in,
                               const std::string& pos_str, SZBondTradeListRecord* out) {
    Copy(out->pos_str, pos_str);
    FormatSymbol(out->symbol, in.market(), in.stkcode());
    CopyAnsi(out->stkname, in.stkname());
    Copy(out->ordersno, in.ordersno());
    out->trddate = in.trddate();
    Copy(out->matchcode, in.matchcode());
    Copy(out->secuid, in.secuid());
    out->bondside = Low16(in.bondside());
    Copy(out->orderid, in.orderid());
    out->stktype = in.stktype();
    out->matchtime = Seconds(in.matchtime());
    out->matchprice = in.matchprice();
    out->matchqty = in.matchqty();
    out->matchamt = in.matchamt();
    out->matchtype = Low16(in.matchtype());
    out->orderqty = in.orderqty();
    out->orderprice = in.orderprice();
    Copy(out->thedealerid, in.thedealerid());
    Copy(out->thedealperid, in.thedealperid());
    Copy(out->theinvestorid, in.theinvestorid());
    out->theinvestortype = Low16(in.theinvestortype());
    Copy(out->oppdealerid, in.oppdealerid());
    Copy(out->oppdealperid, in.oppdealperid());
    Copy(out->oppinvestorid, in.oppinvestorid());
    out->oppinvestortype = Low16(in.oppinvestortype());
    Copy(out->oppseat, in.oppseat());
    Copy(out->netaddr, in.netaddr());
    Copy(out->ordergroup, in.ordergroup());
    out->moneytype = Low16(in.moneytype());
    // Only the first byte of operway is kept: "AB" gives 'A', and an empty string gives a space
    // rather than a NUL.
    out->operway = in.operway().empty() ? ' ' : in.operway()[0];
    Copy(out->seat, in.seat());
    Copy(out->sno, in.sno());
    out->creditdigestid = Low16(in.creditdigestid());
    CopyAnsi(out->remark, in.remark());
}

// The answer's pos_str is stored last. Every other field is copied or assigned as it arrives, with
// no scaling.
void FillSZBondMarketBidAppointmentDetail(
    const biz_adapter_bond::SZBondMarketBidAppointmentDetail& in, const std::string& pos_str,
    SZBondMarketBidAppointmentDetail* out) {
    Copy(out->serverid, in.serverid());
    Copy(out->bidid, in.bidid());
    Copy(out->securityid, in.securityid());
    CopyAnsi(out->stkname, in.stkname());
    out->tradedate = in.tradedate();
    out->qty = in.qty();
    out->minqty = in.minqty();
    out->bidexecinsttype = in.bidexecinsttype();
    out->anonymityflag = in.anonymityflag();
    Copy(out->memberid, in.memberid());
    out->investortype = in.investortype();
    out->lowlimitprice = in.lowlimitprice();
    out->highlimitprice = in.highlimitprice();
    out->settltype = in.settltype();
    out->settlperiod = in.settlperiod();
    Copy(out->pos_str, pos_str);
}

// pos_str is ignored here. opertime is assigned as it arrives, unlike the history appointment
// record, which divides it by 1000.
void FillSZBondCustomerBidAppointmentDetail(
    const biz_adapter_bond::SZBondCustomerBidAppointmentDetail& in, const std::string&,
    SZBondCustomerBidAppointmentDetail* out) {
    Copy(out->serverid, in.serverid());
    out->orderdate = in.orderdate();
    out->opertime = in.opertime();
    Copy(out->ordersno, in.ordersno());
    Copy(out->orderid, in.orderid());
    Copy(out->custid, in.custid());
    Copy(out->secuid, in.secuid());
    Copy(out->rptsecuid, in.rptsecuid());
    Copy(out->stkcode, in.stkcode());
    CopyAnsi(out->stkname, in.stkname());
    out->orderqty = in.orderqty();
    out->canceldate = in.canceldate();
    Copy(out->cancelorderid, in.cancelorderid());
    out->cancelqty = in.cancelqty();
    Copy(out->bidid, in.bidid());
    out->tradedate = in.tradedate();
    out->minqty = in.minqty();
    out->bidexecinsttype = in.bidexecinsttype();
    out->highlimitprice = in.highlimitprice();
    out->lowlimitprice = in.lowlimitprice();
    out->settltype = in.settltype();
    out->settlperiod = in.settlperiod();
    out->bondside = in.bondside();
    out->pretradeanonymity = in.pretradeanonymity();
    Copy(out->matchid, in.matchid());
    Copy(out->jysorderid, in.jysorderid());
    Copy(out->thedealerid, in.thedealerid());
    CopyAnsi(out->thedealname, in.thedealname());
    Copy(out->thedealperid, in.thedealperid());
    CopyAnsi(out->thedealpname, in.thedealpname());
    Copy(out->theinvestorid, in.theinvestorid());
    out->theinvestortype = in.theinvestortype();
    Copy(out->theseat, in.theseat());
    CopyAnsi(out->thesecuname, in.thesecuname());
    out->orderstatus = in.orderstatus();
    CopyAnsi(out->remark, in.remark());
}

// serverid is assigned rather than copied with Copy, and systime is divided by 1000. The symbol is
// formed from market and securityid. The answer's pos_str is not used.
void FillSZBondForwardInquiryDetail(const biz_adapter_bond::SZBondForwardInquiryDetail& in,
                                    const std::string&, SZBondForwardInquiryDetail* out) {
    out->serverid = in.serverid();
    out->sysdate = in.sysdate();
    out->systime = Seconds(in.systime());
    out->applid = in.applid();
    Copy(out->quotereqid, in.quotereqid());
    Copy(out->clordid, in.clordid());
    Copy(out->execid, in.execid());
    out->quotetype = in.quotetype();
    out->ownertype = in.ownertype();
    FormatSymbol(out->symbol, in.market(), in.securityid());
    CopyAnsi(out->stkname, in.stkname());
    Copy(out->seat, in.seat());
    out->orderqty = in.orderqty();
    out->side = in.side();
    out->price = in.price();
    out->quoterequesttranstype = in.quoterequesttranstype();
    out->quoterequesttype = in.quoterequesttype();
    out->quoterequeststatus = in.quoterequeststatus();
    out->privatequote = in.privatequote();
    out->quotepricetype = in.quotepricetype();
    Copy(out->memo, in.memo());
    Copy(out->thedealerid, in.thedealerid());
    Copy(out->thetradercode, in.thetradercode());
    Copy(out->theinvestorid, in.theinvestorid());
    out->theinvestortype = in.theinvestortype();
    CopyAnsi(out->thesecuname, in.thesecuname());
    Copy(out->oppdealerid, in.oppdealerid());
    out->oppinvestortype = in.oppinvestortype();
    out->settltype = in.settltype();
    out->settlperiod = in.settlperiod();
    out->status = in.status();
    Copy(out->text, in.text());
}

// Laid out the same way as the forward inquiry, with systime divided by 1000. memo and text go
// through CopyAnsi here, whereas the inquiry filler uses Copy for both.
void FillSZBondForwardQuotationDetail(const biz_adapter_bond::SZBondForwardQuotationRsp& in,
                                      const std::string&, SZBondForwardQuotationDetail* out) {
    out->serverid = in.serverid();
    out->sysdate = in.sysdate();
    out->systime = Seconds(in.systime());
    out->applid = in.applid();
    Copy(out->clordid, in.clordid());
    out->ownertype = in.ownertype();
    Copy(out->quotereqid, in.quotereqid());
    Copy(out->quoteid, in.quoteid());
    out->quotetype = in.quotetype();
    FormatSymbol(out->symbol, in.market(), in.securityid());
    CopyAnsi(out->stkname, in.stkname());
    Copy(out->seat, in.seat());
    out->bidsize = in.bidsize();
    out->bidpx = in.bidpx();
    out->offersize = in.offersize();
    out->offerpx = in.offerpx();
    out->side = in.side();
    Copy(out->orderid, in.orderid());
    Copy(out->execid, in.execid());
    out->pricetype = in.pricetype();
    CopyAnsi(out->memo, in.memo());
    Copy(out->thedealerid, in.thedealerid());
    Copy(out->thetradercode, in.thetradercode());
    Copy(out->theinvestorid, in.theinvestorid());
    out->theinvestortype = in.theinvestortype();
    CopyAnsi(out->thesecuname, in.thesecuname());
    Copy(out->oppdealerid, in.oppdealerid());
    Copy(out->oppdealperid, in.oppdealperid());
    Copy(out->oppinvestorid, in.oppinvestorid());
    out->oppinvestortype = in.oppinvestortype();
    out->settltype = in.settltype();
    out->settlperiod = in.settlperiod();
    out->maxfloor = in.maxfloor();
    out->minqty = in.minqty();
    Copy(out->ordersno, in.ordersno());
    out->status = in.status();
    CopyAnsi(out->text, in.text());
}

// Each upper-case member is filled from the accessor of the same name in lower case. The answer's
// pos_str is unused.
void FillSZBondPerOrderInfoOfClickDealDetail(
    const biz_adapter_bond::SZBondPerOrderInfoOfClickDealRsp& in, const std::string&,
    SZBondPerOrderInfoOfClickDealDetail* out) {
    out->JLH = in.jlh();
    Copy(out->ZQDM, in.zqdm());
    CopyAnsi(out->ZQMC, in.zqmc());
    out->SBJG = in.sbjg();
    out->SBSL = in.sbsl();
    out->YWLB = in.ywlb();
    Copy(out->BJJLH, in.bjjlh());
    Copy(out->JYSDM, in.jysdm());
    out->JYZTLX = in.jyztlx();
    Copy(out->JYZTDM, in.jyztdm());
    CopyAnsi(out->KHMC, in.khmc());
    Copy(out->JYYDM, in.jyydm());
    out->JSZQ = in.jszq();
    out->JSFZ = in.jsfz();
    CopyAnsi(out->BZ, in.bz());
    Copy(out->RECNO, in.recno());
}

// Every field except the symbol is a plain assignment; the record has no text copied through Copy
// or CopyAnsi.
void FillSZBondTradingBusinessReferenceInfoDetail(
    const biz_adapter_bond::SZBondTradingBusinessReferenceInfoRsp& in, const std::string&,
    SZBondTradingBusinessReferenceInfoDetail* out) {
    out->serverid = in.serverid();
    out->busitype = in.busitype();
    FormatSymbol(out->symbol, in.market(), in.securityid());
    out->tradingtype = in.tradingtype();
    out->pricetick = in.pricetick();
    out->priceupperlimit = in.priceupperlimit();
    out->pricelowerlimit = in.pricelowerlimit();
    out->buyqtyupperlimit = in.buyqtyupperlimit();
    out->sellqtyupperlimit = in.sellqtyupperlimit();
    out->buyqtylowerlimit = in.buyqtylowerlimit();
    out->sellqtylowerlimit = in.sellqtylowerlimit();
    out->buyqtyunit = in.buyqtyunit();
    out->sellqtyunit = in.sellqtyunit();
    out->upddate = in.upddate();
}

// The answer's pos_str parameter is unused; this record's position comes from its own posstr field
// instead.
void FillBondAuctionsTradeHisAppointmentRecord(
    const biz_adapter_bond::BondAuctionsTradeHisAppointmentRecord& in, const std::string&,
    BondAuctionsTradeHisAppointmentRecord* out) {
    Copy(out->posstr, in.posstr());  // the record's own, not the page's
    FormatSymbol(out->symbol, in.market(), in.stkcode());
    CopyAnsi(out->stkname, in.stkname());
    out->orderdate = in.orderdate();
    Copy(out->ordersno, in.ordersno());
    Copy(out->serverid, in.serverid());
    Copy(out->orderid, in.orderid());
    // opertime is divided by 1000 here, so this struct's value is in seconds, while
    // SZBondCustomerBidAppointmentDetail keeps the raw value.
    out->opertime = Seconds(in.opertime());
    out->backupdate = in.backupdate();
    Copy(out->custid, in.custid());
    Copy(out->orgid, in.orgid());
    Copy(out->brhid, in.brhid());
    Copy(out->fundid, in.fundid());
    Copy(out->secuid, in.secuid());
    Copy(out->rptsecuid, in.rptsecuid());
    out->orderqty = in.orderqty();
    out->canceldate = in.canceldate();
    Copy(out->cancelorderid, in.cancelorderid());
    out->cancelqty = in.cancelqty();
    Copy(out->bidid, in.bidid());
    out->tradedate = in.tradedate();
    out->qty = in.qty();
    out->minqty = in.minqty();
    out->bidexecinsttype = Low16(in.bidexecinsttype());
    out->highlimitprice = in.highlimitprice();
    out->lowlimitprice = in.lowlimitprice();
    out->settltype = Low16(in.settltype());
    out->settlperiod = Low16(in.settlperiod());
    out->bondside = Low16(in.bondside());
    out->pretradeanonymity = in.pretradeanonymity();
    Copy(out->matchid, in.matchid());
    Copy(out->jysorderid, in.jysorderid());
    Copy(out->thedealerid, in.thedealerid());
    CopyAnsi(out->thedealname, in.thedealname());
    Copy(out->thedealperid, in.thedealperid());
    CopyAnsi(out->thedealpname, in.thedealpname());
    Copy(out->theinvestorid, in.theinvestorid());
    out->theinvestortype = Low16(in.theinvestortype());
    Copy(out->theseat, in.theseat());
    CopyAnsi(out->thesecuname, in.thesecuname());
    out->orderstatus = Low16(in.orderstatus());
    CopyAnsi(out->remark, in.remark());
}

// JLH is copied here as text through Copy, while the click-deal record assigns its JLH. The
// answer's pos_str is not used.
void FillSZBondAuctionsTradeBidMarketOrderRecord(
    const biz_adapter_bond::SZBondAuctionsTradeBidMarketOrderRecord& in, const std::string&,
    SZBondAuctionsTradeBidMarketOrderRecord* out) {
    Copy(out->JLH, in.jlh());
    Copy(out->stkcode, in.stkcode());
    CopyAnsi(out->stkname, in.stkname());
    out->price = in.price();
    out->qty = in.qty();
    out->YWLB = Low16(in.ywlb());
    Copy(out->secondaryorderid, in.secondaryorderid());
    Copy(out->memberid, in.memberid());
    out->investortype = Low16(in.investortype());
    Copy(out->investorid, in.investorid());
    CopyAnsi(out->custname, in.custname());
    Copy(out->tradecode, in.tradecode());
    out->settlperiod = Low16(in.settlperiod());
    out->settltype = Low16(in.settltype());
    out->bidtranstype = Low16(in.bidtranstype());
    out->bidexecinsttype = Low16(in.bidexecinsttype());
    out->minqty = in.minqty();
    out->highlimitprice = in.highlimitprice();
    out->lowlimitprice = in.lowlimitprice();
    out->ishaveyjsb = Low16(in.ishaveyjsb());
    CopyAnsi(out->remark, in.remark());
    // RECNO is copied byte for byte from the recno accessor, as in the click-deal record.
    Copy(out->RECNO, in.recno());
}

}  // namespace ZOR

/*
 * Implements the FillBondRecord overloads that bond_records.h declares out of line. Each one
 * copies a single back-end record or answer detail into an application struct, member by member,
 * through local macros that name each field once for both sides. The two private placement record
 * types share FillPrivatePlacementRecord for their common members, and the cancel-list record then
 * adds extkind1. Every overload only writes members, so the caller's zeroing and head filling must
 * come before the call. The macros are undefined at the end, so they stay local to these
 * definitions.
 */
#include "3rd_tdapi/ext/bond_records.h"

#include <cinttypes>
#include <cstdio>
#include <limits>

namespace ZOR {
namespace {

namespace pb = biz_adapter_bond;

// One member from the same-named field of `in`:
#define TXT(m) CopyText(out->m, in.m().c_str())  // text, byte for byte
#define ANSI(m) CopyAnsi(out->m, in.m())         // text, UTF-8 to ANSI
#define NUM(m) out->m = in.m()                   // number, same or wider type
// LOW16 narrows to int16 by the header's rule: 70000 (0x11170) keeps its low 16 bits and arrives
// as 4464 (0x1170).
#define LOW16(m) out->m = Low16(in.m())          // int32 into int16
// FIRST reads the text twice, once for the empty test and once for byte 0: "AB" gives 'A', and an
// empty text gives NUL without indexing into it.
#define FIRST(m) out->m = in.m().empty() ? '\0' : in.m()[0]

// "%lld" of an int64 into a char array.
template <size_t N>
void DecimalText(char (&dst)[N], int64_t value) {
    // The cast to long long matches %lld whichever type int64_t aliases; snprintf writes at most N
    // bytes and always ends with NUL, so a number longer than the array loses its trailing digits.
    snprintf(dst, N, "%lld", static_cast<long long>(value));
}

// The members both private placement records have, with their conversions.
template <typename In, typename Out>
void FillPrivatePlacementRecord(const In& in, const std::string& pos_str, Out* out) {
    CopyText(out->pos_str, pos_str.c_str());
    TXT(serverid);
    // The back end sends ordersno as a number while the struct holds text, so it is printed in
    // decimal: 1024 becomes "1024".
    DecimalText(out->ordersno, in.ordersno());
    // Going through uint32_t keeps the low 32 bits and reads them as signed, so 4294967295
    // (0xFFFFFFFF) arrives as -1.
    out->ordergroup = static_cast<int32_t>(static_cast<uint32_t>(in.ordergroup()));
    TXT(orderid);
    NUM(orderdate);
    NUM(operdate);
    out->opertime = BackendTime(in.opertime());
    TXT(custid);
    ANSI(custname);
    ANSI(orgname);
    LOW16(moneytype);
    TXT(secuid);
    // The symbol joins the record's market and stkcode; neither of these is copied to a member of
    // its own here.
    FormatSymbol(out->symbol, in.market(), in.stkcode());
    ANSI(stkname);
    TXT(seat);
    NUM(orderprice);
    NUM(bondintr);
    LOW16(bsflag);
    LOW16(orderstatus);
    NUM(orderqty);
    NUM(matchqty);
    NUM(cancelqty);
    NUM(tradefee);
    NUM(orderfrzamt);
    NUM(clearamt);
    NUM(matchamt);
    LOW16(cancelflag);
    TXT(seat_src);
    TXT(seat_tar);
    TXT(secuid_tar);
    ANSI(name_src);
    TXT(tele_src);
    TXT(firmid);
    TXT(jsspeed);
    ANSI(jsplace);
    TXT(firstjysno);
    TXT(ptjysno);
    LOW16(xjdirection);
    ANSI(name_tar);
    TXT(tele_tar);
    LOW16(pricetype);
    NUM(jsdate);
    ANSI(remark);
}

}  // namespace

// The 64-bit product cannot overflow, since any int32 times 10 stays below 2^35, and only after
// that is it clamped: 300000000 gives 3000000000, which is above INT32_MAX, so 2147483647 is
// returned; -7 gives -70 unchanged.
int32_t TimesTenSaturated(int32_t value) {
    const int64_t product = static_cast<int64_t>(value) * 10;
    if (product > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (product < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(product);
}

// The negotiated repurchase cancel answer takes six members from the cancel detail, and
// cl_order_date is the only number among them.
void FillBondRecord(const pb::BondCancelDetailRsp& in, NegotiatedRepurchaseOrderCancelRsp* out) {
    TXT(cl_order_id);
    NUM(cl_order_date);
    TXT(cl_cancel_id);
    TXT(counter_id);
    TXT(cancel_uuid);
    TXT(cancel_counter_id);
}

// ---- private placement bonds ----

void FillBondRecord(const pb::BondOrderDetailRsp& in, NewPrivatePlacementBondOrderRsp* out) {
    // The same detail type also fills NegotiatedRepurchaseRejectRsp below with a different set of
    // members; this one takes neither order_uuid nor cl_order_date.
    NUM(counter_date);
    TXT(counter_order_id);
    TXT(cl_order_id);
    TXT(contract_id);
    TXT(ex_order_id);
}

// Shares BondCancelDetailRsp with the negotiated repurchase cancel above, but takes ex_order_id in
// place of cl_order_date and cancel_uuid.
void FillBondRecord(const pb::BondCancelDetailRsp& in, NewPrivatePlacementBondCancelOrderRsp* out) {
    TXT(counter_id);
    TXT(cl_order_id);
    TXT(cl_cancel_id);
    TXT(cancel_counter_id);
    TXT(ex_order_id);
}

void FillBondRecord(const pb::NewPrivateBondAviCancelOrderRecord& in, const std::string& pos_str,
                    NewPrivateBondAviCancelOrderRecord* out) {
    FillPrivatePlacementRecord(in, pos_str, out);
    // Only the cancel-list record gets extkind1; the solid charge record below takes the shared
    // members alone.
    LOW16(extkind1);
}

void FillBondRecord(const pb::SolidChargeOrderRecord& in, const std::string& pos_str,
                    SolidChargeOrderRecord* out) {
    FillPrivatePlacementRecord(in, pos_str, out);
}

// ---- negotiated repurchase ----

void FillBondRecord(const pb::QueryQuotationDetail& in, QueryQuotationDetail* out) {
    // Ids and codes such as quoterefid and stkcode are copied byte for byte, while names and
    // othertxt go through ANSI; stkcode stays a bare code here, and no symbol is built.
    TXT(quoterefid);
    TXT(stkcode);
    ANSI(stkname);
    NUM(orderside);
    NUM(side);
    NUM(orderprice);
    NUM(orderqty);
    NUM(pledgerate);
    NUM(ghdays);
    NUM(realdays);
    NUM(matchamt);
    NUM(settleday1);
    NUM(enddate);
    NUM(settleday2);
    NUM(ghintr);
    NUM(endamt);
    NUM(lastqty);
    NUM(hgxztype);
    TXT(oldstkcode);
    NUM(oldmatchamt);
    NUM(matchdate);
    NUM(matchid);
    TXT(thedealerid);
    ANSI(oppdealername);
    ANSI(oppacctname);
    TXT(oppdealperid);
    NUM(isstklist);
    ANSI(othertxt);
}

void FillBondRecord(const pb::NegotiatedRepurchaseOrder& in, NegotiatedRepurchaseOrderDetail* out) {
    NUM(orderdate);
    NUM(ordersno);
    TXT(orderid);
    // opertime is scaled by ten with saturation instead of going through BackendTime as in the
    // private placement records: 93015123 becomes 930151230, and any value above 214748364 is held
    // at INT32_MAX.
    out->opertime = TimesTenSaturated(in.opertime());
    NUM(custid);
    FormatSymbol(out->symbol, in.market(), in.stkcode());
    TXT(orgid);
    TXT(brhid);
    ANSI(stkname);
    NUM(orderprice);
    NUM(orderqty);
    NUM(reportqty);
    NUM(matchqty);
    NUM(cancelqty);
    NUM(tradefee);
    NUM(orderfrzamt);
    NUM(clearamt);
    NUM(orderside);
    NUM(matchid);
    NUM(ghdays);
    NUM(realdays);
    NUM(settleday1);
    NUM(enddate);
    NUM(settleday2);
    NUM(lastqty);
    NUM(pledgerate);
    NUM(matchamt);
    NUM(ghintr);
    NUM(endamt);
    NUM(bb_matchdate);
    NUM(bb_matchid);
    NUM(hgxztype);
    TXT(thedealerid);
    ANSI(thedealname);
    TXT(thedealperid);
    ANSI(thedealpname);
    TXT(investorid);
    TXT(investortype);
    TXT(theseat);
    ANSI(pawneename);
    TXT(oppdealerid);
    ANSI(oppdealname);
    TXT(oppdealperid);
    ANSI(oppdealpname);
    TXT(oppinvestorid);
    TXT(oppinvestortype);
    TXT(oppseat);
    TXT(oppsecuid);
    ANSI(othertxt);
    NUM(cancelflag);
    NUM(orderstatus);
    TXT(bankorderid);
    ANSI(errmsg);
    TXT(trdmatchid);
    NUM(stkprop);
}

void FillBondRecord(const pb::NegotiatedRepurchaseDealper& in,
                    NegotiatedRepurchaseDealperDetail* out) {
    TXT(dealerid);
    ANSI(dealername);
    TXT(dealperid);
    ANSI(dealpername);
    NUM(status);
}

void FillBondRecord(const pb::BondOrderDetailRsp& in, NegotiatedRepurchaseRejectRsp* out) {
    TXT(cl_order_id);
    NUM(cl_order_date);
    TXT(counter_order_id);
    NUM(counter_date);
    TXT(contract_id);
    TXT(order_uuid);
}

// Every member here is a number except custname, so no id text or symbol is involved.
void FillBondRecord(const pb::QueryRepurchaseIndex& in, RepurchaseIndexDetail* out) {
    NUM(custid);
    ANSI(custname);
    NUM(shhbhg_fzrate);
    NUM(shzyhg_fzrate);
    NUM(shxyhg_fzrate);
    NUM(shhb_rate);
    NUM(shzy_rate);
    NUM(shxy_rate);
    NUM(szhbhg_fzrate);
    NUM(szzyhg_fzrate);
    NUM(szxyhg_fzrate);
    NUM(szhb_rate);
    NUM(szzy_rate);
    NUM(szxy_rate);
    NUM(zyhg_limitamt);
    NUM(shzy_unpaidamt);
    NUM(szzy_unpaidamt);
    NUM(shxy_unpaidamt);
    NUM(szxy_unpaidamt);
    NUM(shbondassetdep);
    NUM(szbondassetdep);
}

void FillBondRecord(const pb::QueryUnexpiredRepurchaseContract& in,
                    UnexpiredRepurchaseContractDetail* out) {
    NUM(orderdate);
    TXT(sno);
    TXT(orderid);
    NUM(custid);
    NUM(matchdate);
    TXT(secuid);
    NUM(status);
    FormatSymbol(out->symbol, in.market(), in.stkcode());
    ANSI(stkname);
    NUM(bsstatus);
    NUM(orderprice);
    NUM(orderqty);
    NUM(matchqty);
    NUM(orderside);
    NUM(matchid);
    TXT(bb_matchid);
    NUM(ghdays);
    NUM(realdays);
    NUM(settleday1);
    NUM(enddate);
    NUM(settleday2);
    NUM(lastqty);
    NUM(pledgerate);
    NUM(matchamt);
    NUM(ghintr);
    NUM(endamt);
    NUM(bb_matchdate);
    TXT(thedealerid);
    ANSI(thedealname);
    TXT(thedealperid);
    ANSI(thedealpname);
    TXT(theseat);
    ANSI(pawneename);
    ANSI(oppdealerid);
    ANSI(oppdealname);
    TXT(oppdealperid);
    ANSI(oppdealpname);
    TXT(oppseat);
    TXT(oppsecuid);
    TXT(othertxt);
    NUM(contracttype);
}

// ---- contract buy-back, pledge and bond reverse repurchase ----

void FillBondRecord(const pb::QueryContractBuyBackUnexpiredAmtResponse& in,
                    QueryContractBuyBackUnexpiredAmtRsp* out) {
    // Reads the answer itself rather than a list detail, so besides its head the struct gets
    // exactly these four amounts.
    NUM(shzy_unpaidamt);
    NUM(szzy_unpaidamt);
    NUM(shxy_unpaidamt);
    NUM(szxy_unpaidamt);
}

void FillBondRecord(const pb::QueryContractBuyBackUnsettledInfoDetail& in,
                    QueryContractBuyBackUnsettledInfoDetail* out) {
    NUM(bb_matchdate);
    TXT(bb_matchid);
    NUM(contracttype);
    NUM(orderprice);
    NUM(enddate);
    NUM(settleday2);
    NUM(ghdays);
    NUM(realdays);
    // stkcode is kept as a bare code, since this record builds no symbol.
    TXT(stkcode);
    ANSI(stkname);
    NUM(stkqty);
    NUM(lastqty);
    NUM(pledgerate);
    NUM(matchamt);
    NUM(endamt);
    NUM(ghintr);
    NUM(unsettletype);
    NUM(status);
    TXT(thedealerid);
    ANSI(thedealname);
    TXT(thedealperid);
    TXT(theseat);
    TXT(thesecuid);
    TXT(oppdealerid);
    ANSI(oppdealname);
    TXT(oppdealperid);
    TXT(oppseat);
    TXT(oppsecuid);
    ANSI(pawneename);
}

void FillBondRecord(const pb::QuerySZBondContractBuyBackTransmitTradeDetail& in,
                    QuerySZBondContractBuyBackTransmitTradeDetail* out) {
    NUM(sysdate);
    TXT(execid);
    TXT(tradereportid);
    NUM(ownertype);
    NUM(trdtype);
    NUM(trdsubtype);
    TXT(tradereportrefid);
    // transacttime arrives in milliseconds, and the int64 member gets the quotient toward zero:
    // 12345 becomes 12, and -1500 becomes -1.
    out->transacttime = MillisToSeconds64(in.transacttime());
    NUM(pbuid);
    NUM(side);
    TXT(memberid);
    TXT(investorid);
    NUM(investortype);
    ANSI(investorname);
    TXT(tradercode);
    TXT(cpmemberid);
    TXT(cpinvestorid);
    NUM(cpinvestortype);
    TXT(cptradercode);
    NUM(lastpx);
    NUM(cashorderqty);
    NUM(settlcurramt);
    NUM(expirationdays);
    TXT(trdmatchid);
    TXT(stkcode);
    NUM(orderqty);
    NUM(shareproperty);
    TXT(newstkcode);
    NUM(neworderqty);
    NUM(newshareproperty);
    NUM(status);
    ANSI(memo);
    TXT(stkdetail);
}

void FillBondRecord(const pb::QuerySZBondContractBuyBackPledgeAvailableStkDetail& in,
                    QuerySZBondContractBuyBackPledgeAvailableStkDetail* out) {
    // The symbol is built from market and stkcode, and no bare stkcode member is filled.
    FormatSymbol(out->symbol, in.market(), in.stkcode());
    ANSI(stkname);
    NUM(ticketprice);
    NUM(stkavl);
    NUM(stkprop);
}

void FillBondRecord(const pb::QuerySZBondContractBuyBackPledgeMemberDetail& in,
                    QuerySZBondContractBuyBackPledgeMemberDetail* out) {
    TXT(memberid);
    ANSI(membername);
    ANSI(memberfullname);
    TXT(investorid);
    ANSI(investorname);
    ANSI(investorshortname);
    NUM(investortype);
    TXT(tradercode);
    ANSI(tradername);
    // isdefaulttrader keeps only the first byte of its text, so "10" gives '1'.
    FIRST(isdefaulttrader);
}

void FillBondRecord(const pb::QuerySZBondContractBuyBackPledgeUnexpiredDetail& in,
                    QuerySZBondContractBuyBackPledgeUnexpiredDetail* out) {
    NUM(orderdate);
    TXT(sno);
    TXT(orderid);
    NUM(matchdate);
    // market is copied as a number and no symbol is built, unlike the pledge stock record below.
    NUM(market);
    NUM(status);
    NUM(bsstatus);
    NUM(orderprice);
    NUM(bsflag);
    TXT(matchid);
    TXT(mateno);
    NUM(ghdays);
    NUM(realdays);
    NUM(settleday1);
    NUM(enddate);
    NUM(settleday2);
    NUM(extamt1);
    NUM(pledgerate);
    NUM(matchamt);
    NUM(ghintr);
    NUM(endamt);
    NUM(bb_matchdate);
    TXT(bb_matchid);
    NUM(hgxztype);
    TXT(thedealerid);
    ANSI(thedealname);
    TXT(thedealperid);
    ANSI(thedealpname);
    TXT(theseat);
    ANSI(pawneename);
    TXT(investorid);
    NUM(investortype);
    TXT(oppdealerid);
    ANSI(oppdealname);
    TXT(oppdealperid);
    ANSI(oppdealpname);
    TXT(oppinvestorid);
    NUM(oppinvestortype);
    TXT(oppseat);
    TXT(oppsecuid);
    ANSI(othertxt);
    NUM(contracttype);
}

void FillBondRecord(const pb::QuerySZBondContractBuyBackPledgeStkDetail& in,
                    QuerySZBondContractBuyBackPledgeStkDetail* out) {
    TXT(serverid);
    NUM(orderdate);
    TXT(trdmatchid);
    // busikind keeps byte 0 of its text, or NUL when the text is empty.
    FIRST(busikind);
    FormatSymbol(out->symbol, in.market(), in.stkcode());
    ANSI(stkname);
    NUM(zyqty);
    NUM(shareproperty);
    NUM(status);
    NUM(remainvalue);
    NUM(frzprincipal);
    NUM(frzinterest);
}

void FillBondRecord(const pb::BondContractBuyBackPledgeOccupyDaysDetail& in,
                    BondContractBuyBackPledgeOccupyDaysDetail* out) {
    // The code comes from the field named code, not stkcode as in the other records that build a
    // symbol.
    FormatSymbol(out->symbol, in.market(), in.code());
    NUM(order_date);
    NUM(occupy_days);
}

void FillBondRecord(const pb::QueryCustStandardNewBondDetail& in,
                    QueryCustStandardNewBondDetail* out) {
    // Every member is a plain number copy; no text or symbol conversion happens in this record.
    NUM(market);
    NUM(stktype);
    NUM(bondmarket);
    NUM(bondsecu);
    NUM(bbback);
    NUM(bbfrz);
    NUM(bbavlmarket);
    NUM(bbavlsecu);
    NUM(llzbondmarket);
    NUM(llzbondsecu);
    NUM(llzbbback);
    NUM(llzbbfrz);
    NUM(llzbbavlmarket);
    NUM(llzbbavlsecu);
    NUM(xyzbondmarket);
    NUM(xyzbondsecu);
    NUM(xyzbondthree);
    NUM(xyzbbback);
    NUM(xyzbbfrz);
    NUM(xyzbbavlmarket);
    NUM(xyzbbavlsecu);
    NUM(xyzbbavlthree);
}

void FillBondRecord(const pb::QueryBondReverseTradeListDetail& in,
                    QueryBondReverseTradeListDetail* out) {
    NUM(orderdate);
    // ordersno is copied as text here, while the private placement records print a number into it.
    TXT(ordersno);
    NUM(moneytype);
    FormatSymbol(out->symbol, in.market(), in.stkcode());
    ANSI(stkname);
    NUM(gh_days);
    NUM(orderprice);
    NUM(orderqty);
    NUM(orderfrzamt);
    NUM(matchqty);
    NUM(matchamt);
    NUM(cancelqty);
    NUM(avgmatchprice);
}

void FillBondRecord(const pb::QueryUnexpiredBondReverseInfoDetail& in,
                    QueryUnexpiredBondReverseInfoDetail* out) {
    NUM(orderdate);
    // ordertime goes from milliseconds to whole seconds toward zero, so 93000999 becomes 93000.
    out->ordertime = MillisToSeconds64(in.ordertime());
    TXT(sno);
    FormatSymbol(out->symbol, in.market(), in.stkcode());
    ANSI(stkname);
    NUM(moneytype);
    NUM(side);
    NUM(orderprice);
    NUM(orderqty);
    NUM(matchamt);
    NUM(matchdate);
    NUM(stktype);
    NUM(bb_matchdate);
    NUM(bb_matchclearamt);
    NUM(matchprice);
    NUM(gh_days);
    TXT(secuid);
}

void FillBondRecord(const pb::QueryBondPledgeAvailableDiscountDetail& in,
                    QueryBondPledgeAvailableDiscountDetail* out) {
    FormatSymbol(out->symbol, in.market(), in.stkcode());
    NUM(exchrate);
    NUM(bondsecu);
    NUM(bondlastbal);
    NUM(bondbal);
    NUM(bondavl);
    NUM(bondbaln);
    NUM(bondavln);
    TXT(issuer_no);
    ANSI(issuer_name);
    NUM(credit_bond_jzd);
}

#undef TXT
#undef ANSI
#undef NUM
#undef LOW16
#undef FIRST

}  // namespace ZOR

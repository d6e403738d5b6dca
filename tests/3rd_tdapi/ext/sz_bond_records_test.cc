// Answer records of the Shenzhen bond business into their structs: every
// member against its record field, with the rule of its kind (byte copy, ANSI,
// symbol, /1000, low 16 bits, the answer's pos_str).
#include "3rd_tdapi/ext/sz_bond_records.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "3rd_tdapi/session/process_settings.h"
#include "sz_bond_samples.h"

namespace ZOR {
namespace {

namespace bb = biz_adapter_bond;
namespace pb = google::protobuf;
using sz_bond_samples::FillDistinct;

// UTF-8 to GBK by iconv, an oracle of its own for the ANSI members.
std::string Gbk(const std::string& utf8) {
    // Converts UTF-8 to CP936 (GBK) with iconv. The output buffer is sized at twice the input plus
    // four bytes, so the conversion has room to write its bytes in one call.
    iconv_t cd = iconv_open("CP936", "UTF-8");
    std::string in = utf8, out(utf8.size() * 2 + 4, '\0');
    // iconv takes non-const char pointers and moves them forward as it works, so it runs on a
    // local copy of the input rather than on the caller's string.
    char* src = in.data();
    char* dst = out.data();
    size_t left = in.size(), room = out.size();
    // On return, src and dst have moved past the bytes used, left counts the input bytes not
    // converted, and room counts the output bytes still free.
    iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    // Trims out to the bytes iconv actually wrote. For example, "债" is 3 UTF-8 bytes, so out
    // starts at 10 bytes; if 2 bytes are written, room is 8 and out shrinks to 2.
    out.resize(out.size() - room);
    return out;
}

// Reads a fixed char array up to its first NUL, or as all N bytes when there is none. An array
// filled to its last byte is still read only within its bounds: char[4] "ab\0x" gives "ab", and
// "abcd" gives "abcd".
template <size_t N>
std::string Bounded(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Keeps at most width - 1 bytes, which leaves the array's last byte for the terminating NUL. For
// example, a width of 33 cuts a 40-byte text to 32 bytes, while a shorter text is returned whole.
std::string Cut(const std::string& text, size_t width) { return text.substr(0, width - 1); }

// The GBK form of the most whole characters of a UTF-8 text that fit the
// array: a character is never split.
std::string GbkCut(const std::string& utf8, size_t width) {
    // fits holds the GBK bytes of the longest whole-character prefix found so far. It stays empty
    // if even the first character is too wide.
    std::string fits;
    // i always stands at the lead byte of a UTF-8 character, so each pass adds exactly one whole
    // character.
    for (size_t i = 0; i < utf8.size();) {
        // n counts the lead byte plus the continuation bytes that follow it, that is, the bytes
        // whose top two bits are 10.
        size_t n = 1;
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
        // Converts the whole prefix up to and including this character rather than adding up
        // per-character sizes, so the size compared is the size of the actual converted text.
        const std::string longer = Gbk(utf8.substr(0, i + n));
        // Stops at the first character that would push past width - 1 bytes. With a width of 5 and
        // the text "债券A", "债" gives 2 bytes and "债券" gives 4, both of which fit. "债券A" gives 5,
        // which is more than 4, so the result is the 4 bytes of "债券".
        if (longer.size() > width - 1) break;
        fits = longer;
        i += n;
    }
    return fits;
}

// Selects how Expected derives a member's value from the record. Each struct member in the tables
// below names one rule.
enum class Rule { Byte, Ansi, Int, Low16, Div1000, Symbol, PosStr, Operway };

// One struct member under check: the record field it comes from, the rule that derives it, and a
// reader that turns its filled value into text, so every kind is compared as a string.
template <typename S>
struct Member {
    const char* field;  // record field (the code field for a symbol)
    // Decides which case of Expected computes the value this member must hold.
    Rule rule;
    // Stays 0 for numeric members (NUM), which no rule cuts.
    size_t width;  // of a char array
    // Reads the member out of the filled struct as text. Char arrays go through Bounded, and
    // numbers go through std::to_string.
    std::function<std::string(const S&)> get;
};

// Takes the record field's name from the member's name by stringizing, and the width from sizeof.
// This needs an alias S for the struct under check in scope where the macro is used.
#define TXT(m, rule) \
    Member<S> { #m, Rule::rule, sizeof(S::m), [](const S& s) { return Bounded(s.m); } }
// For a member whose name differs from its record field. For example, symbol is derived from the
// stkcode or securityid field.
#define TXT_FROM(m, field, rule) \
    Member<S> { field, Rule::rule, sizeof(S::m), [](const S& s) { return Bounded(s.m); } }
// std::to_string prints the member in its own C++ type. That lets a Low16 expectation match an
// int16_t member, or a Div1000 expectation match the quotient stored in the member.
#define NUM(m, rule) \
    Member<S> { #m, Rule::rule, 0, [](const S& s) { return std::to_string(s.m); } }

// Reads an int32, int64 or bool field through protobuf reflection, widened to long long, so the
// numeric rules can share one path. Any other field type fails the check and yields 0.
long long IntValue(const pb::Message& rec, const pb::FieldDescriptor* f) {
    const pb::Reflection* r = rec.GetReflection();
    switch (f->cpp_type()) {
        case pb::FieldDescriptor::CPPTYPE_INT32:
            return r->GetInt32(rec, f);
        case pb::FieldDescriptor::CPPTYPE_INT64:
            return r->GetInt64(rec, f);
        case pb::FieldDescriptor::CPPTYPE_BOOL:
            return r->GetBool(rec, f);
        default:
            ADD_FAILURE() << f->name() << " is not a number";
            return 0;
    }
}

template <typename S>
std::string Expected(const pb::Message& rec, const std::string& pos_str, const Member<S>& m) {
    // Looks the field up by its name in the record's descriptor. The result is null when no field
    // has that name.
    const pb::FieldDescriptor* f = rec.GetDescriptor()->FindFieldByName(m.field);
    // Handled before the null check because the page's pos_str is an argument of the fill, not a
    // record field, and it is cut to the member's width like any byte copy.
    if (m.rule == Rule::PosStr) return Cut(pos_str, m.width);
    // A misspelt or missing field name in a table fails the check by name instead of silently
    // comparing against an empty text.
    if (f == nullptr) {
        ADD_FAILURE() << "no record field " << m.field;
        return "";
    }
    const pb::Reflection* r = rec.GetReflection();
    switch (m.rule) {
        case Rule::Byte:
            // A byte copy of the string field, cut to width - 1 bytes.
            return Cut(r->GetString(rec, f), m.width);
        case Rule::Ansi:
            // The UTF-8 text converted to GBK, keeping only whole characters that fit in width - 1
            // bytes.
            return GbkCut(r->GetString(rec, f), m.width);
        case Rule::Symbol: {
            // The symbol is the market's name, a dot, then the code field, all cut together to
            // width - 1 bytes. Market 2 with code "12345678901234" gives "SZ.1234567890123", which
            // is 16 bytes.
            const pb::FieldDescriptor* market = rec.GetDescriptor()->FindFieldByName("market");
            return Cut(std::string(GetMarketName(r->GetInt32(rec, market))) + "." +
                           r->GetString(rec, f),
                       m.width);
        }
        case Rule::Int:
            // The number as it stands in the record, int32, int64 or bool alike.
            return std::to_string(IntValue(rec, f));
        case Rule::Low16:
            // The cast to int16_t keeps the low 16 bits as a signed value. For example, 65537
            // becomes 1 and 40000 becomes -25536.
            return std::to_string(static_cast<int16_t>(IntValue(rec, f)));
        case Rule::Div1000:
            // Integer division truncates toward zero, so 1999 gives 1 and -1999 gives -1, and a
            // 64-bit value keeps its whole quotient.
            return std::to_string(IntValue(rec, f) / 1000);
        case Rule::Operway: {
            // Operway members hold the character code of the field's first byte. An empty text
            // gives a space, and "7x" gives the code of '7', which is 55.
            const std::string text = r->GetString(rec, f);
            return std::to_string(static_cast<int>(text.empty() ? ' ' : text[0]));
        }
        default:
            // Reached by no listed rule, since PosStr already returned above.
            return "";
    }
}

// Fills one struct from one record with the given fill function, then compares every listed member
// with its expected value. The struct's head is checked separately.
template <typename Rec, typename S>
void CheckMembers(void (*fill)(const Rec&, const std::string&, S*),
                  const std::vector<Member<S>>& members) {
    Rec rec;
    // The record is filled by FillDistinct before the mapping, and the expectations are read back
    // from that same record.
    FillDistinct(&rec);
    // Value-initialized, so every member the fill leaves untouched stays zero or NUL. The head
    // checks below depend on that.
    S out{};
    // A fixed page position passed to the fill. It is also the value every PosStr member is
    // expected to hold, after its cut.
    const std::string pos_str = "page-position-of-the-answer-0123456789";
    // The fill receives the record, the page's pos_str and the struct to fill, in that order.
    fill(rec, pos_str, &out);
    // Every listed member is compared, and a failure names the record field it came from.
    for (const Member<S>& m : members)
        EXPECT_EQ(m.get(out), Expected(rec, pos_str, m)) << "member for " << m.field;
    // The head is the handler's to fill.
    EXPECT_EQ(out.account_id[0], '\0');
    // account_type is not set by the fill, so it keeps its value-initialized 0.
    EXPECT_EQ(out.account_type, 0);
}

class SZBondRecords : public ::testing::Test {
protected:
    // Runs before each test, so the market names are in place before any fill or GetMarketName
    // call.
    void SetUp() override { sz_bond_samples::EnsureMarketTable(); }
};

template <typename S>
std::vector<Member<S>> OrderMembers(bool current_day) {
    // Any member missing from this table goes unchecked, so a member added to the structs must be
    // listed here too.
    std::vector<Member<S>> m = {
        NUM(orderdate, Int),     TXT(ordersno, Byte),       TXT(orderid, Byte),
        TXT(custid, Byte),       TXT(secuid, Byte),         TXT(rptsecuid, Byte),
        TXT(stkcode, Byte),      TXT(stkname, Ansi),        NUM(orderprice, Int),
        NUM(orderqty, Int),      NUM(reportqty, Int),       NUM(matchprice, Int),
        NUM(matchqty, Int),      NUM(cancelqty, Int),       NUM(tradefee, Int),
        NUM(orderfrzamt, Int),   NUM(clearamt, Int),        NUM(bsflag, Int),
        TXT(matchid, Byte),      TXT(thedealerid, Byte),    TXT(thedealname, Ansi),
        TXT(thedealperid, Byte), TXT(thedealpname, Ansi),   TXT(theinvestorid, Byte),
        NUM(theinvestortype, Int), TXT(theseat, Byte),      TXT(thesecuname, Ansi),
        TXT(oppdealerid, Byte),  TXT(oppdealname, Ansi),    TXT(oppdealperid, Byte),
        TXT(oppdealpname, Ansi), TXT(oppinvestorid, Byte),  NUM(oppinvestortype, Int),
        TXT(oppseat, Byte),      NUM(cancelflag, Int),      NUM(orderstatus, Int),
        TXT(oldorderid, Byte),   TXT(errmsg, Ansi),         TXT(confirmid, Byte),
        TXT(quotestr, Byte),     TXT(remark, Ansi),         NUM(pretradeanonymity, Int),
        NUM(privatequote, Int),  NUM(settltype, Int),       NUM(settlperiod, Int),
        NUM(recnum, Int),        NUM(maxfloor, Int),        TXT(pos_str, PosStr),
    };
    // The current day's time comes in milliseconds; the history's as it is.
    m.push_back(current_day ? NUM(opertime, Div1000) : NUM(opertime, Int));
    // Returned by value, so each caller can append its own members without touching the other
    // table.
    return m;
}

TEST_F(SZBondRecords, OrderAndExtensionRecords) {
    {
        using S = SZBondOrderDetail;
        // Built with current_day set to true, which makes opertime the record's value divided by
        // 1000.
        auto members = OrderMembers<S>(true);
        // Only the current-day order struct carries cl_order_id, so it is appended here and not in
        // OrderMembers.
        members.push_back(TXT(cl_order_id, Byte));
        // Takes the fill function's address. Its parameters fix the record type and the struct
        // type of CheckMembers.
        CheckMembers(&FillSZBondOrderDetail, members);
    }
    {
        using S = SZBondHisOrderDetail;
        // With current_day false, opertime is expected exactly as it stands in the record.
        CheckMembers(&FillSZBondHisOrderDetail, OrderMembers<S>(false));
    }
    {
        using S = SZBondOrderExtendInfoDetail;
        // The current-day extension keeps bsflag and investtype as plain numbers and busistr as a
        // byte copy.
        CheckMembers(&FillSZBondOrderExtendInfoDetail,
                     std::vector<Member<S>>{
                         NUM(orderdate, Int), TXT(ordersno, Byte), TXT(cl_order_id, Byte),
                         TXT(orderid, Byte), NUM(bsflag, Int), TXT(busistr, Byte),
                         NUM(orderqty, Int), NUM(orderprice, Int), NUM(investtype, Int),
                         TXT(investorid, Byte), TXT(tradercode, Byte), TXT(pos_str, PosStr)});
    }
    {
        using S = BondHisOrderExtInfoRecord;
        // Unlike the current-day extension, bondside and investtype keep only their low 16 bits
        // here, and busistr is converted to GBK.
        CheckMembers(&FillBondHisOrderExtInfoRecord,
                     std::vector<Member<S>>{
                         TXT(pos_str, PosStr), NUM(orderdate, Int), TXT(ordersno, Byte),
                         NUM(bondside, Low16), TXT(busistr, Ansi), NUM(orderqty, Int),
                         NUM(orderprice, Int), NUM(investtype, Low16), TXT(investorid, Byte),
                         TXT(tradercode, Byte)});
    }
}

TEST_F(SZBondRecords, TradeRecords) {
    {
        using S = BondHistoryTradingDetail;
        // In this struct, operway is the plain number of the record field (Int), while the trade
        // list below takes the first character of a text (Operway).
        CheckMembers(
            &FillBondHistoryTradingDetail,
            std::vector<Member<S>>{
                TXT(pos_str, PosStr),   NUM(trddate, Int),         TXT(matchcode, Byte),
                TXT(secuid, Byte),      TXT(bsflag, Byte),         TXT(orderid, Byte),
                TXT(ordersno, Byte),    TXT(stkname, Ansi),        TXT_FROM(symbol, "stkcode", Symbol),
                NUM(stktype, Int),      NUM(matchtime, Div1000),   NUM(matchprice, Int),
                NUM(matchqty, Int),     NUM(matchamt, Int),        NUM(matchtype, Int),
                NUM(orderqty, Int),     NUM(orderprice, Int),      TXT(thedealerid, Byte),
                TXT(thedealperid, Byte), TXT(theinvestorid, Byte), NUM(theinvestortype, Int),
                TXT(oppdealerid, Byte), TXT(oppdealperid, Byte),   TXT(oppinvestorid, Byte),
                NUM(oppinvestortype, Int), TXT(oppseat, Byte),     TXT(netaddr, Byte),
                TXT(ordergroup, Byte),  NUM(moneytype, Int),       NUM(operway, Int),
                TXT(seat, Byte),        TXT(sno, Byte),            NUM(creditdigestid, Int),
                TXT(remark, Ansi)});
    }
    {
        using S = SZBondNegotiatedTradeOrderRecord;
        // Most enumerated fields of the negotiated trade order record keep their low 16 bits, and
        // transacttime is divided by 1000.
        CheckMembers(
            &FillSZBondNegotiatedTradeOrderRecord,
            std::vector<Member<S>>{
                TXT_FROM(symbol, "stkcode", Symbol), TXT(stkname, Ansi), TXT(serverid, Byte),
                NUM(sysdate, Int),          TXT(execid, Byte),          TXT(tradereportid, Byte),
                NUM(applid, Low16),         NUM(ownertype, Low16),      TXT(tradereportrefid, Byte),
                NUM(transacttime, Div1000), TXT(pbuid, Byte),           TXT(seat, Byte),
                NUM(busiside, Low16),       TXT(memberid, Byte),        TXT(investorid, Byte),
                NUM(investortype, Low16),   TXT(investorname, Ansi),    TXT(tradercode, Byte),
                TXT(cpmemberid, Byte),      TXT(cpinvestorid, Byte),    NUM(cpinvestortype, Low16),
                TXT(cptradercode, Byte),    TXT(cpseat, Byte),          NUM(lastpx, Int),
                NUM(orderqty, Int),         TXT(confirmid, Byte),       NUM(cashmargin, Low16),
                NUM(settltype, Low16),      NUM(settlperiod, Low16),    NUM(scbondstatus, Low16),
                TXT(remark, Ansi)});
    }
    {
        using S = SZBondTradeListRecord;
        // The same trade fields as the history trading detail, but the enumerated ones keep only
        // their low 16 bits and operway comes from the first character of a text.
        CheckMembers(
            &FillSZBondTradeListRecord,
            std::vector<Member<S>>{
                TXT(pos_str, PosStr),       TXT_FROM(symbol, "stkcode", Symbol), TXT(stkname, Ansi),
                TXT(ordersno, Byte),        NUM(trddate, Int),          TXT(matchcode, Byte),
                TXT(secuid, Byte),          NUM(bondside, Low16),       TXT(orderid, Byte),
                NUM(stktype, Int),          NUM(matchtime, Div1000),    NUM(matchprice, Int),
                NUM(matchqty, Int),         NUM(matchamt, Int),         NUM(matchtype, Low16),
                NUM(orderqty, Int),         NUM(orderprice, Int),       TXT(thedealerid, Byte),
                TXT(thedealperid, Byte),    TXT(theinvestorid, Byte),   NUM(theinvestortype, Low16),
                TXT(oppdealerid, Byte),     TXT(oppdealperid, Byte),    TXT(oppinvestorid, Byte),
                NUM(oppinvestortype, Low16), TXT(oppseat, Byte),        TXT(netaddr, Byte),
                TXT(ordergroup, Byte),      NUM(moneytype, Low16),      NUM(operway, Operway),
                TXT(seat, Byte),            TXT(sno, Byte),             NUM(creditdigestid, Low16),
                TXT(remark, Ansi)});
    }
}

TEST_F(SZBondRecords, AppointmentRecords) {
    {
        using S = SZBondMarketBidAppointmentDetail;
        // All numbers of the market bid appointment are copied whole, and stkname is the only text
        // converted to GBK.
        CheckMembers(&FillSZBondMarketBidAppointmentDetail,
                     std::vector<Member<S>>{
                         TXT(serverid, Byte), TXT(bidid, Byte), TXT(securityid, Byte),
                         TXT(stkname, Ansi), NUM(tradedate, Int), NUM(qty, Int), NUM(minqty, Int),
                         NUM(bidexecinsttype, Int), NUM(anonymityflag, Int), TXT(memberid, Byte),
                         NUM(investortype, Int), NUM(lowlimitprice, Int), NUM(highlimitprice, Int),
                         NUM(settltype, Int), NUM(settlperiod, Int), TXT(pos_str, PosStr)});
    }
    {
        using S = SZBondCustomerBidAppointmentDetail;
        // No pos_str member is listed for this struct, and opertime is copied as it stands, not
        // divided.
        CheckMembers(
            &FillSZBondCustomerBidAppointmentDetail,
            std::vector<Member<S>>{
                TXT(serverid, Byte),     NUM(orderdate, Int),      NUM(opertime, Int),
                TXT(ordersno, Byte),     TXT(orderid, Byte),       TXT(custid, Byte),
                TXT(secuid, Byte),       TXT(rptsecuid, Byte),     TXT(stkcode, Byte),
                TXT(stkname, Ansi),      NUM(orderqty, Int),       NUM(canceldate, Int),
                TXT(cancelorderid, Byte), NUM(cancelqty, Int),     TXT(bidid, Byte),
                NUM(tradedate, Int),     NUM(minqty, Int),         NUM(bidexecinsttype, Int),
                NUM(highlimitprice, Int), NUM(lowlimitprice, Int), NUM(settltype, Int),
                NUM(settlperiod, Int),   NUM(bondside, Int),       NUM(pretradeanonymity, Int),
                TXT(matchid, Byte),      TXT(jysorderid, Byte),    TXT(thedealerid, Byte),
                TXT(thedealname, Ansi),  TXT(thedealperid, Byte),  TXT(thedealpname, Ansi),
                TXT(theinvestorid, Byte), NUM(theinvestortype, Int), TXT(theseat, Byte),
                TXT(thesecuname, Ansi),  NUM(orderstatus, Int),    TXT(remark, Ansi)});
    }
    {
        using S = BondAuctionsTradeHisAppointmentRecord;
        // opertime is divided by 1000 here, unlike the customer bid appointment, and the
        // enumerated fields keep their low 16 bits.
        CheckMembers(
            &FillBondAuctionsTradeHisAppointmentRecord,
            std::vector<Member<S>>{
                TXT(posstr, Byte),  // the record's own, not the page's
                TXT_FROM(symbol, "stkcode", Symbol), TXT(stkname, Ansi), NUM(orderdate, Int),
                TXT(ordersno, Byte),     TXT(serverid, Byte),      TXT(orderid, Byte),
                NUM(opertime, Div1000),  NUM(backupdate, Int),     TXT(custid, Byte),
                TXT(orgid, Byte),        TXT(brhid, Byte),         TXT(fundid, Byte),
                TXT(secuid, Byte),       TXT(rptsecuid, Byte),     NUM(orderqty, Int),
                NUM(canceldate, Int),    TXT(cancelorderid, Byte), NUM(cancelqty, Int),
                TXT(bidid, Byte),        NUM(tradedate, Int),      NUM(qty, Int),
                NUM(minqty, Int),        NUM(bidexecinsttype, Low16), NUM(highlimitprice, Int),
                NUM(lowlimitprice, Int), NUM(settltype, Low16),    NUM(settlperiod, Low16),
                NUM(bondside, Low16),    NUM(pretradeanonymity, Int), TXT(matchid, Byte),
                TXT(jysorderid, Byte),   TXT(thedealerid, Byte),   TXT(thedealname, Ansi),
                TXT(thedealperid, Byte), TXT(thedealpname, Ansi),  TXT(theinvestorid, Byte),
                NUM(theinvestortype, Low16), TXT(theseat, Byte),   TXT(thesecuname, Ansi),
                NUM(orderstatus, Low16), TXT(remark, Ansi)});
    }
    {
        using S = SZBondAuctionsTradeBidMarketOrderRecord;
        // No pos_str member is listed. JLH and RECNO are byte copies, and the enumerated fields
        // keep their low 16 bits.
        CheckMembers(
            &FillSZBondAuctionsTradeBidMarketOrderRecord,
            std::vector<Member<S>>{
                TXT(JLH, Byte),          TXT(stkcode, Byte),       TXT(stkname, Ansi),
                NUM(price, Int),         NUM(qty, Int),            NUM(YWLB, Low16),
                TXT(secondaryorderid, Byte), TXT(memberid, Byte),  NUM(investortype, Low16),
                TXT(investorid, Byte),   TXT(custname, Ansi),      TXT(tradecode, Byte),
                NUM(settlperiod, Low16), NUM(settltype, Low16),    NUM(bidtranstype, Low16),
                NUM(bidexecinsttype, Low16), NUM(minqty, Int),     NUM(highlimitprice, Int),
                NUM(lowlimitprice, Int), NUM(ishaveyjsb, Low16),   TXT(remark, Ansi),
                TXT(RECNO, Byte)});
    }
}

TEST_F(SZBondRecords, QuotationAndReferenceRecords) {
    {
        using S = SZBondForwardInquiryDetail;
        // serverid is a number here, not a text, and systime is divided by 1000. The symbol is
        // built from securityid.
        CheckMembers(
            &FillSZBondForwardInquiryDetail,
            std::vector<Member<S>>{
                NUM(serverid, Int),       NUM(sysdate, Int),        NUM(systime, Div1000),
                NUM(applid, Int),         TXT(quotereqid, Byte),    TXT(clordid, Byte),
                TXT(execid, Byte),        NUM(quotetype, Int),      NUM(ownertype, Int),
                TXT_FROM(symbol, "securityid", Symbol), TXT(stkname, Ansi), TXT(seat, Byte),
                NUM(orderqty, Int),       NUM(side, Int),           NUM(price, Int),
                NUM(quoterequesttranstype, Int), NUM(quoterequesttype, Int),
                NUM(quoterequeststatus, Int), NUM(privatequote, Int), NUM(quotepricetype, Int),
                TXT(memo, Byte),          TXT(thedealerid, Byte),   TXT(thetradercode, Byte),
                TXT(theinvestorid, Byte), NUM(theinvestortype, Int), TXT(thesecuname, Ansi),
                TXT(oppdealerid, Byte),   NUM(oppinvestortype, Int), NUM(settltype, Int),
                NUM(settlperiod, Int),    NUM(status, Int),         TXT(text, Byte)});
    }
    {
        using S = SZBondForwardQuotationDetail;
        // Unlike the inquiry, memo and text are converted to GBK here rather than copied byte for
        // byte.
        CheckMembers(
            &FillSZBondForwardQuotationDetail,
            std::vector<Member<S>>{
                NUM(serverid, Int),      NUM(sysdate, Int),        NUM(systime, Div1000),
                NUM(applid, Int),        TXT(clordid, Byte),       NUM(ownertype, Int),
                TXT(quotereqid, Byte),   TXT(quoteid, Byte),       NUM(quotetype, Int),
                TXT_FROM(symbol, "securityid", Symbol), TXT(stkname, Ansi), TXT(seat, Byte),
                NUM(bidsize, Int),       NUM(bidpx, Int),          NUM(offersize, Int),
                NUM(offerpx, Int),       NUM(side, Int),           TXT(orderid, Byte),
                TXT(execid, Byte),       NUM(pricetype, Int),      TXT(memo, Ansi),
                TXT(thedealerid, Byte),  TXT(thetradercode, Byte), TXT(theinvestorid, Byte),
                NUM(theinvestortype, Int), TXT(thesecuname, Ansi), TXT(oppdealerid, Byte),
                TXT(oppdealperid, Byte), TXT(oppinvestorid, Byte), NUM(oppinvestortype, Int),
                NUM(settltype, Int),     NUM(settlperiod, Int),    NUM(maxfloor, Int),
                NUM(minqty, Int),        TXT(ordersno, Byte),      NUM(status, Int),
                TXT(text, Ansi)});
    }
    {
        using S = SZBondPerOrderInfoOfClickDealDetail;
        // No pos_str member is listed. JLH is a number in this struct.
        CheckMembers(&FillSZBondPerOrderInfoOfClickDealDetail,
                     std::vector<Member<S>>{
                         NUM(JLH, Int), TXT(ZQDM, Byte), TXT(ZQMC, Ansi), NUM(SBJG, Int),
                         NUM(SBSL, Int), NUM(YWLB, Int), TXT(BJJLH, Byte), TXT(JYSDM, Byte),
                         NUM(JYZTLX, Int), TXT(JYZTDM, Byte), TXT(KHMC, Ansi), TXT(JYYDM, Byte),
                         NUM(JSZQ, Int), NUM(JSFZ, Int), TXT(BZ, Ansi), TXT(RECNO, Byte)});
    }
    {
        using S = SZBondTradingBusinessReferenceInfoDetail;
        // The reference record has no texts besides the symbol, which is built from securityid.
        CheckMembers(&FillSZBondTradingBusinessReferenceInfoDetail,
                     std::vector<Member<S>>{
                         NUM(serverid, Int), NUM(busitype, Int),
                         TXT_FROM(symbol, "securityid", Symbol), NUM(tradingtype, Int),
                         NUM(pricetick, Int), NUM(priceupperlimit, Int),
                         NUM(pricelowerlimit, Int), NUM(buyqtyupperlimit, Int),
                         NUM(sellqtyupperlimit, Int), NUM(buyqtylowerlimit, Int),
                         NUM(sellqtylowerlimit, Int), NUM(buyqtyunit, Int), NUM(sellqtyunit, Int),
                         NUM(upddate, Int)});
    }
}

// The cancel's texts are cut to 32 characters and not converted.
TEST_F(SZBondRecords, CancelAnswerIsCopiedByteForByte) {
    // The cancel answer's fill takes no pos_str, so it is checked field by field here instead of
    // through CheckMembers.
    bb::SZBondOrderCancelDetailRsp in;
    FillDistinct(&in);
    // Value-initialized, so every text array ends at a NUL wherever the fill stops writing.
    SZBondOrderCancelRsp out{};
    FillSZBondOrderCancelRsp(in, &out);
    // A width of 33 means at most 32 bytes of the record's text are kept.
    EXPECT_EQ(Bounded(out.cl_order_id), Cut(in.cl_order_id(), 33));
    // Numbers pass through unchanged.
    EXPECT_EQ(out.cl_order_date, in.cl_order_date());
    EXPECT_EQ(Bounded(out.cl_cancel_id), Cut(in.cl_cancel_id(), 33));
    EXPECT_EQ(Bounded(out.cancel_uuid), Cut(in.cancel_uuid(), 33));
    EXPECT_EQ(out.orderdate, in.orderdate());
    EXPECT_EQ(Bounded(out.ordersno), Cut(in.ordersno(), 33));
    EXPECT_EQ(Bounded(out.orderid), Cut(in.orderid(), 33));
    // This holds only when the record's orderid has at least 32 bytes, so the cut is actually
    // exercised.
    EXPECT_EQ(strlen(out.orderid), 32u);
}

// The back end's times divided by 1000 keep the whole 64-bit quotient,
// truncated toward zero, also where the text once cut them to 32 bits.
TEST_F(SZBondRecords, TimesKeepTheWhole64BitQuotient) {
    // One opertime, matchtime or systime value with the quotient the current-day structs must
    // hold.
    struct Case {
        int64_t in, out;
    };
    // 1999 and -1999 show truncation toward zero, since a floor would give -2. The third value
    // exceeds 32 bits both before and after the division.
    for (const Case c : {Case{1999, 1}, Case{-1999, -1}, Case{20240102093000123, 20240102093000}}) {
        SCOPED_TRACE(c.in);
        // Only the time field is set, so the fill runs on an otherwise empty record.
        bb::SZBondOrderDetail order;
        order.set_opertime(c.in);
        SZBondOrderDetail o{};
        // An empty pos_str is passed, since only the time is checked.
        FillSZBondOrderDetail(order, "", &o);
        // The current-day order time is divided by 1000.
        EXPECT_EQ(o.opertime, c.out);

        bb::SZBondHisOrderDetail his;
        his.set_opertime(c.in);
        SZBondHisOrderDetail h{};
        FillSZBondHisOrderDetail(his, "", &h);
        EXPECT_EQ(h.opertime, c.in);  // history times are kept as they come

        bb::BondHistoryTradingDetails trade;
        trade.set_matchtime(c.in);
        BondHistoryTradingDetail t{};
        FillBondHistoryTradingDetail(trade, "", &t);
        // History trading detail times are divided by 1000, unlike history order times.
        EXPECT_EQ(t.matchtime, c.out);

        bb::SZBondForwardInquiryDetail inquiry;
        inquiry.set_systime(c.in);
        SZBondForwardInquiryDetail i{};
        FillSZBondForwardInquiryDetail(inquiry, "", &i);
        // The forward inquiry's systime is divided by 1000.
        EXPECT_EQ(i.systime, c.out);

        bb::SZBondForwardQuotationRsp quote;
        quote.set_systime(c.in);
        SZBondForwardQuotationDetail q{};
        FillSZBondForwardQuotationDetail(quote, "", &q);
        // The forward quotation's systime is divided by 1000 as well.
        EXPECT_EQ(q.systime, c.out);
    }
}

TEST_F(SZBondRecords, SymbolsAndOperway) {
    bb::SZBondForwardInquiryDetail inquiry;
    // Market 2 gives the prefix "SZ.", as the expectation below shows.
    inquiry.set_market(2);
    // A 14-digit code pushes the symbol past its array width, so the tail is cut.
    inquiry.set_securityid("12345678901234");
    SZBondForwardInquiryDetail i{};
    FillSZBondForwardInquiryDetail(inquiry, "", &i);
    EXPECT_STREQ(i.symbol, "SZ.1234567890123");  // 16 characters

    bb::SZBondTradeListRecord trade;
    trade.set_market(99);  // unknown: the symbol starts with the dot
    // Only market and stkcode are set, so operway starts out empty.
    trade.set_stkcode("110001");
    SZBondTradeListRecord t{};
    FillSZBondTradeListRecord(trade, "", &t);
    EXPECT_STREQ(t.symbol, ".110001");
    // An empty operway text becomes a space.
    EXPECT_EQ(t.operway, ' ');
    // Only the first byte of the text is kept.
    trade.set_operway("7x");
    // The same struct is filled again, so the fill rewrites operway over the earlier space.
    FillSZBondTradeListRecord(trade, "", &t);
    EXPECT_EQ(t.operway, '7');
}

}  // namespace
}  // namespace ZOR

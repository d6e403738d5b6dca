// The answer structs of the bond family as tables of their members, written
// from the answer descriptions: each member with the record field it comes
// from and its conversion. With a record whose every field holds a distinct
// value (FillDistinct), ExpectMembers compares every member of a converted
// struct with what its row says, and checks that nothing outside the rows
// (and the account head) was written.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "3rd_tdapi/session/process_settings.h"
#include "ExtTraderApi.h"

namespace ZOR {
namespace bond_test {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// The kinds fall in two groups. Text, Ansi, Symbol, Decimal and Pos are compared as NUL-terminated
// strings cut to width minus one. First, Int, Div1000 and Times10 are compared as signed numbers
// read from the member's bytes.
enum class Kind {
    Text,     // text byte for byte, cut to the width minus one
    Ansi,     // text converted from UTF-8 to GBK, then cut
    Int,      // number, widened or cut to the member's width (low bits)
    Div1000,  // number / 1000 toward zero, then as Int
    // Unlike Int and Div1000, the clamped value is not cut further to the member's width.
    Times10,  // number * 10, held at the int32 limits
    Symbol,   // "<market name>.<code field>"
    Decimal,  // "%lld" of the number
    First,    // first byte of the text (NUL for none)
    Pos,      // the answer's pos_str given to the converter
};

// One row of a table: where a struct member lies (offset, size), how its value is derived, and
// from which record field. code_field is null except in Symbol rows.
struct Member {
    const char* name;
    size_t offset;
    size_t size;
    Kind kind;
    const char* field;       // the record field (the member's name unless given)
    const char* code_field;  // Symbol: the code field
};

// Rows inside a function that has `using S = <struct>;`.
#define ZB_M(m, k) \
    Member { #m, offsetof(S, m), sizeof(S::m), Kind::k, #m, nullptr }
// Like ZB_M, but for a record field f whose name differs from the member's.
#define ZB_F(m, k, f) \
    Member { #m, offsetof(S, m), sizeof(S::m), Kind::k, f, nullptr }
// A Symbol row always reads the market from the record's "market" field. For example,
// ZB_SYM(symbol, "stkcode") expects GetMarketName(market) + "." + the stkcode text.
#define ZB_SYM(m, code) \
    Member { #m, offsetof(S, m), sizeof(S::m), Kind::Symbol, "market", code }

// The account head's members (the converters leave them alone).
template <typename S>
std::vector<std::pair<size_t, size_t>> HeadOf() {
    // The spans of the four head members. ExpectMembers clears these spans before its zero check,
    // since the converters leave them alone.
    return {{offsetof(S, account_id), sizeof(S::account_id)},
            {offsetof(S, account_type), sizeof(S::account_type)},
            {offsetof(S, cust_orgid), sizeof(S::cust_orgid)},
            {offsetof(S, cust_branchid), sizeof(S::cust_branchid)}};
}

// ---- values of a record ----

// GBK of a UTF-8 text by iconv.
inline std::string Gbk(const std::string& utf8) {
    // CP936 is iconv's name for the GBK code page.
    iconv_t cd = iconv_open("CP936", "UTF-8");
    // The output buffer is twice the input plus four bytes. That is room for the texts
    // FillDistinct makes, whose GBK form is no longer than their UTF-8.
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char* o = &out[0];
    size_t out_left = out.size();
    // iconv advances o and lowers out_left by each byte it writes.
    iconv(cd, &in, &in_left, &o, &out_left);
    iconv_close(cd);
    // Drops the unused tail, leaving exactly the converted bytes.
    out.resize(out.size() - out_left);
    return out;
}

// Field n of record i: texts of about 50 bytes (longer than most widths),
// non-ASCII in the odd fields; numbers that differ per field and record,
// beyond 32 bits for the 64-bit fields; market 1 in record 0, 2 in record 1.
inline void FillDistinct(Message* msg, int index) {
    const google::protobuf::Reflection* r = msg->GetReflection();
    const google::protobuf::Descriptor* d = msg->GetDescriptor();
    for (int k = 0; k < d->field_count(); ++k) {
        const FieldDescriptor* f = d->field(k);
        // Repeated fields, such as a response's details list, are skipped; callers fill list
        // records one at a time.
        if (f->is_repeated()) continue;
        const int n = f->number();
        switch (f->cpp_type()) {
            case FieldDescriptor::CPPTYPE_STRING:
                // Bytes fields stay empty.
                if (f->type() == FieldDescriptor::TYPE_BYTES) break;
                // For example, field 3 of record 1 becomes
                // "F3-1债券回购abcdefghijklmnopqrstuvwxyz0123456789", 52 bytes in UTF-8, and field 4
                // of record 0 becomes a 40-byte ASCII text. Every text starts with "F".
                r->SetString(msg, f,
                             "F" + std::to_string(n) + "-" + std::to_string(index) +
                                 (n % 2 ? "债券回购" : "") +
                                 "abcdefghijklmnopqrstuvwxyz0123456789");
                break;
            case FieldDescriptor::CPPTYPE_INT32:
                // A field named market gets index + 1 so that it names a market. Any other int32
                // gets (index + 1) * 1000 + its number, e.g. 2007 for field 7 of record 1.
                r->SetInt32(msg, f, f->name() == "market" ? index + 1 : (index + 1) * 1000 + n);
                break;
            case FieldDescriptor::CPPTYPE_INT64:
                // For example, field 5 of record 0 is 10000000005, beyond 32 bits, so a 4-byte
                // member shows whether only the low bits were kept.
                r->SetInt64(msg, f, (index + 1) * 10000000000LL + n);
                break;
            case FieldDescriptor::CPPTYPE_BOOL:
                r->SetBool(msg, f, true);
                break;
            // Fields of any other type, floats, doubles and enums among them, stay at their
            // defaults.
            default:
                break;
        }
    }
}

// Reads an int32, int64 or bool field as int64, a bool as 0 or 1. A missing or non-numeric field
// adds a test failure and yields 0, so the remaining rows are still compared.
inline int64_t NumberOf(const Message& msg, const char* field) {
    const FieldDescriptor* f = msg.GetDescriptor()->FindFieldByName(field);
    if (f == nullptr) {
        ADD_FAILURE() << "no field " << field << " in " << msg.GetTypeName();
        return 0;
    }
    const google::protobuf::Reflection* r = msg.GetReflection();
    switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            return r->GetInt32(msg, f);
        case FieldDescriptor::CPPTYPE_INT64:
            return r->GetInt64(msg, f);
        case FieldDescriptor::CPPTYPE_BOOL:
            return r->GetBool(msg, f);
        default:
            ADD_FAILURE() << field << " is no number";
            return 0;
    }
}

// Reads a string field. A missing or non-string field adds a failure and yields an empty text.
inline std::string TextOf(const Message& msg, const char* field) {
    const FieldDescriptor* f = msg.GetDescriptor()->FindFieldByName(field);
    if (f == nullptr || f->cpp_type() != FieldDescriptor::CPPTYPE_STRING) {
        ADD_FAILURE() << "no text field " << field << " in " << msg.GetTypeName();
        return "";
    }
    return msg.GetReflection()->GetString(msg, f);
}

// Keeps the low bytes of v for a 1, 2 or 4-byte member and reads them as signed, the same way
// MemberNumber reads the member. For example, 10000000005 at size 4 gives 1410065413. Any other
// size returns v unchanged.
inline int64_t Truncated(int64_t v, size_t size) {
    switch (size) {
        case 1:
            return static_cast<int8_t>(v);
        case 2:
            return static_cast<int16_t>(static_cast<uint16_t>(v));
        case 4:
            return static_cast<int32_t>(static_cast<uint32_t>(v));
        default:
            return v;
    }
}

// Reads the member at its offset as a signed number of its size, with memcpy so the member need
// not be aligned. Any size other than 1, 2 or 4 is read as 8 bytes.
inline int64_t MemberNumber(const char* base, const Member& m) {
    switch (m.size) {
        case 1: {
            int8_t v;
            memcpy(&v, base + m.offset, 1);
            return v;
        }
        case 2: {
            int16_t v;
            memcpy(&v, base + m.offset, 2);
            return v;
        }
        case 4: {
            int32_t v;
            memcpy(&v, base + m.offset, 4);
            return v;
        }
        default: {
            int64_t v;
            memcpy(&v, base + m.offset, 8);
            return v;
        }
    }
}

// Compares every row of `members` in the struct at `base` (of `struct_size`
// bytes) with record `rec`; then the bytes outside the rows and the head
// must be zero (the struct was zeroed before the conversion).
inline void ExpectMembers(const char* what, const std::vector<Member>& members,
                          const std::vector<std::pair<size_t, size_t>>& head, const char* base,
                          size_t struct_size, const Message& rec, const std::string& pos) {
    SCOPED_TRACE(what);
    for (const Member& m : members) {
        SCOPED_TRACE(m.name);
        const char* p = base + m.offset;
        // Decimal and Pos produce text too, so they share the terminated-string check.
        const bool text = m.kind == Kind::Text || m.kind == Kind::Ansi || m.kind == Kind::Symbol ||
                          m.kind == Kind::Decimal || m.kind == Kind::Pos;
        if (text) {
            // strnlen never looks past the member, so a length equal to the width means there is
            // no NUL inside it.
            size_t len = strnlen(p, m.size);
            // An ASSERT returns from ExpectMembers, so an unterminated member skips every
            // remaining row and the zero check.
            ASSERT_LT(len, m.size) << "not terminated";
            std::string want;
            switch (m.kind) {
                case Kind::Text:
                    want = TextOf(rec, m.field);
                    break;
                case Kind::Ansi:
                    want = Gbk(TextOf(rec, m.field));
                    break;
                case Kind::Symbol:
                    // The record's market number goes through GetMarketName; record 0 has market 1
                    // and record 1 has market 2.
                    want = std::string(GetMarketName(static_cast<int>(NumberOf(rec, m.field)))) +
                           "." + TextOf(rec, m.code_field);
                    break;
                case Kind::Decimal:
                    // std::to_string of an int64 prints the same text as "%lld".
                    want = std::to_string(NumberOf(rec, m.field));
                    break;
                default:
                    // Only Pos reaches here. It takes the pos_str given by the caller, not a
                    // record field.
                    want = pos;
                    break;
            }
            // Texts are cut to width minus one to leave room for the NUL, e.g. 20 bytes in a
            // 21-byte member. For Ansi the cut is counted in GBK bytes.
            if (want.size() > m.size - 1) want.resize(m.size - 1);
            EXPECT_EQ(std::string(p, len), want);
            continue;
        }
        int64_t want = 0;
        switch (m.kind) {
            case Kind::First: {
                std::string t = TextOf(rec, m.field);
                // The first byte is read as signed, as a 1-byte member is; FillDistinct's texts
                // give 'F', which is 70.
                want = t.empty() ? 0 : static_cast<int8_t>(t[0]);
                break;
            }
            case Kind::Div1000:
                // Integer division truncates toward zero: the int32 1008 gives 1, and the int64
                // 10000000008 gives 10000000, which is then cut to the width.
                want = Truncated(NumberOf(rec, m.field) / 1000, m.size);
                break;
            case Kind::Times10: {
                // For example, 1005 gives 10050, while an int64 such as 10000000005 times ten
                // clamps to 2147483647.
                int64_t v = NumberOf(rec, m.field) * 10;
                if (v > std::numeric_limits<int32_t>::max())
                    v = std::numeric_limits<int32_t>::max();
                if (v < std::numeric_limits<int32_t>::min())
                    v = std::numeric_limits<int32_t>::min();
                want = v;
                break;
            }
            default:
                // Int: the number cut to the member's width, as Truncated does.
                want = Truncated(NumberOf(rec, m.field), m.size);
                break;
        }
        EXPECT_EQ(MemberNumber(base, m), want);
    }
    // Copies the whole struct, then clears each row's span and the head's spans. Whatever is left,
    // padding included, must be zero, which holds only if the converter wrote nothing else into a
    // zeroed struct.
    std::string rest(base, struct_size);
    // Overlapping rows clear the same bytes twice, which changes nothing.
    for (const Member& m : members) memset(&rest[m.offset], 0, m.size);
    for (const auto& [off, size] : head) memset(&rest[off], 0, size);
    EXPECT_EQ(rest, std::string(struct_size, '\0')) << "bytes written outside the members";
}

// ---- the tables ----

inline std::vector<Member> BondOrderRspMembers() {
    using S = BondOrderRsp;
    // Every row here uses the member's own name as its record field.
    return {ZB_M(counter_date, Int), ZB_M(counter_order_id, Text), ZB_M(contract_id, Text),
            ZB_M(ex_order_id, Text), ZB_M(cl_order_id, Text),      ZB_M(cl_order_date, Int),
            ZB_M(order_uuid, Text)};
}

inline std::vector<Member> NegotiatedRepurchaseOrderCancelRspMembers() {
    using S = NegotiatedRepurchaseOrderCancelRsp;
    return {ZB_M(cl_order_id, Text), ZB_M(cl_order_date, Int), ZB_M(cl_cancel_id, Text),
            ZB_M(counter_id, Text),  ZB_M(cancel_uuid, Text),  ZB_M(cancel_counter_id, Text)};
}

// Only ids and dates, each copied as text or cut to the member's width.
inline std::vector<Member> NewPrivatePlacementBondOrderRspMembers() {
    using S = NewPrivatePlacementBondOrderRsp;
    return {ZB_M(counter_date, Int), ZB_M(counter_order_id, Text), ZB_M(cl_order_id, Text),
            ZB_M(contract_id, Text), ZB_M(ex_order_id, Text)};
}

inline std::vector<Member> NewPrivatePlacementBondCancelOrderRspMembers() {
    using S = NewPrivatePlacementBondCancelOrderRsp;
    return {ZB_M(counter_id, Text), ZB_M(cl_order_id, Text), ZB_M(cl_cancel_id, Text),
            ZB_M(cancel_counter_id, Text), ZB_M(ex_order_id, Text)};
}

// The members both private placement records share (their own orders).
template <typename S>
std::vector<Member> PrivatePlacementMembers() {
    // Built inside a template so that offsetof and sizeof apply to whichever record struct S is.
    // pos_str takes the answer's pos_str rather than a record field, ordersno becomes decimal
    // text, opertime is divided by 1000, and symbol joins the market name with stkcode.
    std::vector<Member> v = {
        ZB_M(pos_str, Pos),     ZB_M(serverid, Text),      ZB_M(ordersno, Decimal),
        ZB_M(ordergroup, Int),  ZB_M(orderid, Text),       ZB_M(orderdate, Int),
        ZB_M(operdate, Int),    ZB_M(opertime, Div1000),   ZB_M(custid, Text),
        ZB_M(custname, Ansi),   ZB_M(orgname, Ansi),       ZB_M(moneytype, Int),
        ZB_M(secuid, Text),     ZB_SYM(symbol, "stkcode"), ZB_M(stkname, Ansi),
        ZB_M(seat, Text),       ZB_M(orderprice, Int),     ZB_M(bondintr, Int),
        ZB_M(bsflag, Int),      ZB_M(orderstatus, Int),    ZB_M(orderqty, Int),
        ZB_M(matchqty, Int),    ZB_M(cancelqty, Int),      ZB_M(tradefee, Int),
        ZB_M(orderfrzamt, Int), ZB_M(clearamt, Int),       ZB_M(matchamt, Int),
        ZB_M(cancelflag, Int),  ZB_M(seat_src, Text),      ZB_M(seat_tar, Text),
        ZB_M(secuid_tar, Text), ZB_M(name_src, Ansi),      ZB_M(tele_src, Text),
        ZB_M(firmid, Text),     ZB_M(jsspeed, Text),       ZB_M(jsplace, Ansi),
        ZB_M(firstjysno, Text), ZB_M(ptjysno, Text),       ZB_M(xjdirection, Int),
        ZB_M(name_tar, Ansi),   ZB_M(tele_tar, Text),      ZB_M(pricetype, Int),
        ZB_M(jsdate, Int),      ZB_M(remark, Ansi)};
    return v;
}

inline std::vector<Member> NewPrivateBondAviCancelOrderRecordMembers() {
    using S = NewPrivateBondAviCancelOrderRecord;
    // The avi-cancel record has the shared members plus extkind1.
    std::vector<Member> v = PrivatePlacementMembers<S>();
    v.push_back(ZB_M(extkind1, Int));
    return v;
}

inline std::vector<Member> SolidChargeOrderRecordMembers() {
    // The solid charge record has exactly the shared members.
    return PrivatePlacementMembers<SolidChargeOrderRecord>();
}

inline std::vector<Member> QueryQuotationDetailMembers() {
    using S = QueryQuotationDetail;
    // Names are converted to GBK and every other text is copied as is.
    return {ZB_M(quoterefid, Text),  ZB_M(stkcode, Text),      ZB_M(stkname, Ansi),
            ZB_M(orderside, Int),    ZB_M(side, Int),          ZB_M(orderprice, Int),
            ZB_M(orderqty, Int),     ZB_M(pledgerate, Int),    ZB_M(ghdays, Int),
            ZB_M(realdays, Int),     ZB_M(matchamt, Int),      ZB_M(settleday1, Int),
            ZB_M(enddate, Int),      ZB_M(settleday2, Int),    ZB_M(ghintr, Int),
            ZB_M(endamt, Int),       ZB_M(lastqty, Int),       ZB_M(hgxztype, Int),
            ZB_M(oldstkcode, Text),  ZB_M(oldmatchamt, Int),   ZB_M(matchdate, Int),
            ZB_M(matchid, Int),      ZB_M(thedealerid, Text),  ZB_M(oppdealername, Ansi),
            ZB_M(oppacctname, Ansi), ZB_M(oppdealperid, Text), ZB_M(isstklist, Int),
            ZB_M(othertxt, Ansi)};
}

inline std::vector<Member> NegotiatedRepurchaseOrderDetailMembers() {
    using S = NegotiatedRepurchaseOrderDetail;
    // The symbol's code field here is spelled "Stkcode". FindFieldByName matches names exactly, so
    // the record must have a field with that spelling. opertime is multiplied by ten here rather
    // than divided.
    return {ZB_M(orderdate, Int),        ZB_M(ordersno, Int),      ZB_M(orderid, Text),
            ZB_M(opertime, Times10),     ZB_M(custid, Int),        ZB_SYM(symbol, "Stkcode"),
            ZB_M(orgid, Text),           ZB_M(brhid, Text),        ZB_M(stkname, Ansi),
            ZB_M(orderprice, Int),       ZB_M(orderqty, Int),      ZB_M(reportqty, Int),
            ZB_M(matchqty, Int),         ZB_M(cancelqty, Int),     ZB_M(tradefee, Int),
            ZB_M(orderfrzamt, Int),      ZB_M(clearamt, Int),      ZB_M(orderside, Int),
            ZB_M(matchid, Int),          ZB_M(ghdays, Int),        ZB_M(realdays, Int),
            ZB_M(settleday1, Int),       ZB_M(enddate, Int),       ZB_M(settleday2, Int),
            ZB_M(lastqty, Int),          ZB_M(pledgerate, Int),    ZB_M(matchamt, Int),
            ZB_M(ghintr, Int),           ZB_M(endamt, Int),        ZB_M(bb_matchdate, Int),
            ZB_M(bb_matchid, Int),       ZB_M(hgxztype, Int),      ZB_M(thedealerid, Text),
            ZB_M(thedealname, Ansi),     ZB_M(thedealperid, Text), ZB_M(thedealpname, Ansi),
            ZB_M(investorid, Text),      ZB_M(investortype, Text), ZB_M(theseat, Text),
            ZB_M(pawneename, Ansi),      ZB_M(oppdealerid, Text),  ZB_M(oppdealname, Ansi),
            ZB_M(oppdealperid, Text),    ZB_M(oppdealpname, Ansi), ZB_M(oppinvestorid, Text),
            ZB_M(oppinvestortype, Text), ZB_M(oppseat, Text),      ZB_M(oppsecuid, Text),
            ZB_M(othertxt, Ansi),        ZB_M(cancelflag, Int),    ZB_M(orderstatus, Int),
            ZB_M(bankorderid, Text),     ZB_M(errmsg, Ansi),       ZB_M(trdmatchid, Text),
            ZB_M(stkprop, Int)};
}

inline std::vector<Member> NegotiatedRepurchaseDealperDetailMembers() {
    using S = NegotiatedRepurchaseDealperDetail;
    // Two GBK names beside the ids and one status number.
    return {ZB_M(dealerid, Text), ZB_M(dealername, Ansi), ZB_M(dealperid, Text),
            ZB_M(dealpername, Ansi), ZB_M(status, Int)};
}

inline std::vector<Member> NegotiatedRepurchaseRejectRspMembers() {
    using S = NegotiatedRepurchaseRejectRsp;
    return {ZB_M(cl_order_id, Text), ZB_M(cl_order_date, Int), ZB_M(counter_order_id, Text),
            ZB_M(counter_date, Int), ZB_M(contract_id, Text),  ZB_M(order_uuid, Text)};
}

inline std::vector<Member> RepurchaseIndexDetailMembers() {
    using S = RepurchaseIndexDetail;
    // Every member except custname is a number; custid is an Int here.
    return {ZB_M(custid, Int),         ZB_M(custname, Ansi),      ZB_M(shhbhg_fzrate, Int),
            ZB_M(shzyhg_fzrate, Int),  ZB_M(shxyhg_fzrate, Int),  ZB_M(shhb_rate, Int),
            ZB_M(shzy_rate, Int),      ZB_M(shxy_rate, Int),      ZB_M(szhbhg_fzrate, Int),
            ZB_M(szzyhg_fzrate, Int),  ZB_M(szxyhg_fzrate, Int),  ZB_M(szhb_rate, Int),
            ZB_M(szzy_rate, Int),      ZB_M(szxy_rate, Int),      ZB_M(zyhg_limitamt, Int),
            ZB_M(shzy_unpaidamt, Int), ZB_M(szzy_unpaidamt, Int), ZB_M(shxy_unpaidamt, Int),
            ZB_M(szxy_unpaidamt, Int), ZB_M(shbondassetdep, Int), ZB_M(szbondassetdep, Int)};
}

inline std::vector<Member> UnexpiredRepurchaseContractDetailMembers() {
    using S = UnexpiredRepurchaseContractDetail;
    // Here oppdealerid is converted as Ansi and othertxt is copied as Text.
    return {ZB_M(orderdate, Int),     ZB_M(sno, Text),           ZB_M(orderid, Text),
            ZB_M(custid, Int),        ZB_M(matchdate, Int),      ZB_M(secuid, Text),
            ZB_M(status, Int),        ZB_SYM(symbol, "stkcode"), ZB_M(stkname, Ansi),
            ZB_M(bsstatus, Int),      ZB_M(orderprice, Int),     ZB_M(orderqty, Int),
            ZB_M(matchqty, Int),      ZB_M(orderside, Int),      ZB_M(matchid, Int),
            ZB_M(bb_matchid, Text),   ZB_M(ghdays, Int),         ZB_M(realdays, Int),
            ZB_M(settleday1, Int),    ZB_M(enddate, Int),        ZB_M(settleday2, Int),
            ZB_M(lastqty, Int),       ZB_M(pledgerate, Int),     ZB_M(matchamt, Int),
            ZB_M(ghintr, Int),        ZB_M(endamt, Int),         ZB_M(bb_matchdate, Int),
            ZB_M(thedealerid, Text),  ZB_M(thedealname, Ansi),   ZB_M(thedealperid, Text),
            ZB_M(thedealpname, Ansi), ZB_M(theseat, Text),       ZB_M(pawneename, Ansi),
            ZB_M(oppdealerid, Ansi),  ZB_M(oppdealname, Ansi),   ZB_M(oppdealperid, Text),
            ZB_M(oppdealpname, Ansi), ZB_M(oppseat, Text),       ZB_M(oppsecuid, Text),
            ZB_M(othertxt, Text),     ZB_M(contracttype, Int)};
}

inline std::vector<Member> QueryContractBuyBackUnexpiredAmtRspMembers() {
    using S = QueryContractBuyBackUnexpiredAmtRsp;
    return {ZB_M(shzy_unpaidamt, Int), ZB_M(szzy_unpaidamt, Int), ZB_M(shxy_unpaidamt, Int),
            ZB_M(szxy_unpaidamt, Int)};
}

inline std::vector<Member> QueryContractBuyBackUnsettledInfoDetailMembers() {
    using S = QueryContractBuyBackUnsettledInfoDetail;
    // bb_matchid is text here, while matchid-like fields in other tables are numbers.
    return {ZB_M(bb_matchdate, Int), ZB_M(bb_matchid, Text),   ZB_M(contracttype, Int),
            ZB_M(orderprice, Int),   ZB_M(enddate, Int),       ZB_M(settleday2, Int),
            ZB_M(ghdays, Int),       ZB_M(realdays, Int),      ZB_M(stkcode, Text),
            ZB_M(stkname, Ansi),     ZB_M(stkqty, Int),        ZB_M(lastqty, Int),
            ZB_M(pledgerate, Int),   ZB_M(matchamt, Int),      ZB_M(endamt, Int),
            ZB_M(ghintr, Int),       ZB_M(unsettletype, Int),  ZB_M(status, Int),
            ZB_M(thedealerid, Text), ZB_M(thedealname, Ansi),  ZB_M(thedealperid, Text),
            ZB_M(theseat, Text),     ZB_M(thesecuid, Text),    ZB_M(oppdealerid, Text),
            ZB_M(oppdealname, Ansi), ZB_M(oppdealperid, Text), ZB_M(oppseat, Text),
            ZB_M(oppsecuid, Text),   ZB_M(pawneename, Ansi)};
}

inline std::vector<Member> QuerySZBondContractBuyBackTransmitTradeDetailMembers() {
    using S = QuerySZBondContractBuyBackTransmitTradeDetail;
    // transacttime is divided by 1000; memo is the only GBK text besides investorname.
    return {ZB_M(sysdate, Int),
            ZB_M(execid, Text),
            ZB_M(tradereportid, Text),
            ZB_M(ownertype, Int),
            ZB_M(trdtype, Int),
            ZB_M(trdsubtype, Int),
            ZB_M(tradereportrefid, Text),
            ZB_M(transacttime, Div1000),
            ZB_M(pbuid, Int),
            ZB_M(side, Int),
            ZB_M(memberid, Text),
            ZB_M(investorid, Text),
            ZB_M(investortype, Int),
            ZB_M(investorname, Ansi),
            ZB_M(tradercode, Text),
            ZB_M(cpmemberid, Text),
            ZB_M(cpinvestorid, Text),
            ZB_M(cpinvestortype, Int),
            ZB_M(cptradercode, Text),
            ZB_M(lastpx, Int),
            ZB_M(cashorderqty, Int),
            ZB_M(settlcurramt, Int),
            ZB_M(expirationdays, Int),
            ZB_M(trdmatchid, Text),
            ZB_M(stkcode, Text),
            ZB_M(orderqty, Int),
            ZB_M(shareproperty, Int),
            ZB_M(newstkcode, Text),
            ZB_M(neworderqty, Int),
            ZB_M(newshareproperty, Int),
            ZB_M(status, Int),
            ZB_M(memo, Ansi),
            ZB_M(stkdetail, Text)};
}

inline std::vector<Member> QuerySZBondContractBuyBackPledgeAvailableStkDetailMembers() {
    using S = QuerySZBondContractBuyBackPledgeAvailableStkDetail;
    // The symbol joins the market name with stkcode; the other members are a GBK name and three
    // numbers.
    return {ZB_SYM(symbol, "stkcode"), ZB_M(stkname, Ansi), ZB_M(ticketprice, Int),
            ZB_M(stkavl, Int), ZB_M(stkprop, Int)};
}

inline std::vector<Member> QuerySZBondContractBuyBackPledgeMemberDetailMembers() {
    using S = QuerySZBondContractBuyBackPledgeMemberDetail;
    // isdefaulttrader keeps only the first byte of its text.
    return {ZB_M(memberid, Text),        ZB_M(membername, Ansi),   ZB_M(memberfullname, Ansi),
            ZB_M(investorid, Text),      ZB_M(investorname, Ansi), ZB_M(investorshortname, Ansi),
            ZB_M(investortype, Int),     ZB_M(tradercode, Text),   ZB_M(tradername, Ansi),
            ZB_M(isdefaulttrader, First)};
}

inline std::vector<Member> QuerySZBondContractBuyBackPledgeUnexpiredDetailMembers() {
    using S = QuerySZBondContractBuyBackPledgeUnexpiredDetail;
    // market is a plain Int here rather than part of a Symbol.
    return {ZB_M(orderdate, Int),      ZB_M(sno, Text),
            ZB_M(orderid, Text),       ZB_M(matchdate, Int),
            ZB_M(market, Int),         ZB_M(status, Int),
            ZB_M(bsstatus, Int),       ZB_M(orderprice, Int),
            ZB_M(bsflag, Int),         ZB_M(matchid, Text),
            ZB_M(mateno, Text),        ZB_M(ghdays, Int),
            ZB_M(realdays, Int),       ZB_M(settleday1, Int),
            ZB_M(enddate, Int),        ZB_M(settleday2, Int),
            ZB_M(extamt1, Int),        ZB_M(pledgerate, Int),
            ZB_M(matchamt, Int),       ZB_M(ghintr, Int),
            ZB_M(endamt, Int),         ZB_M(bb_matchdate, Int),
            ZB_M(bb_matchid, Text),    ZB_M(hgxztype, Int),
            ZB_M(thedealerid, Text),   ZB_M(thedealname, Ansi),
            ZB_M(thedealperid, Text),  ZB_M(thedealpname, Ansi),
            ZB_M(theseat, Text),       ZB_M(pawneename, Ansi),
            ZB_M(investorid, Text),    ZB_M(investortype, Int),
            ZB_M(oppdealerid, Text),   ZB_M(oppdealname, Ansi),
            ZB_M(oppdealperid, Text),  ZB_M(oppdealpname, Ansi),
            ZB_M(oppinvestorid, Text), ZB_M(oppinvestortype, Int),
            ZB_M(oppseat, Text),       ZB_M(oppsecuid, Text),
            ZB_M(othertxt, Ansi),      ZB_M(contracttype, Int)};
}

inline std::vector<Member> QuerySZBondContractBuyBackPledgeStkDetailMembers() {
    using S = QuerySZBondContractBuyBackPledgeStkDetail;
    // busikind keeps only its text's first byte.
    return {ZB_M(serverid, Text),   ZB_M(orderdate, Int),      ZB_M(trdmatchid, Text),
            ZB_M(busikind, First),  ZB_SYM(symbol, "stkcode"), ZB_M(stkname, Ansi),
            ZB_M(zyqty, Int),       ZB_M(shareproperty, Int),  ZB_M(status, Int),
            ZB_M(remainvalue, Int), ZB_M(frzprincipal, Int),   ZB_M(frzinterest, Int)};
}

inline std::vector<Member> BondContractBuyBackPledgeOccupyDaysDetailMembers() {
    using S = BondContractBuyBackPledgeOccupyDaysDetail;
    // This symbol takes its code from a field named "code".
    return {ZB_SYM(symbol, "code"), ZB_M(order_date, Int), ZB_M(occupy_days, Int)};
}

inline std::vector<Member> QueryCustStandardNewBondDetailMembers() {
    using S = QueryCustStandardNewBondDetail;
    // Every member is a plain number cut to its width.
    return {ZB_M(market, Int),         ZB_M(stktype, Int),        ZB_M(bondmarket, Int),
            ZB_M(bondsecu, Int),       ZB_M(bbback, Int),         ZB_M(bbfrz, Int),
            ZB_M(bbavlmarket, Int),    ZB_M(bbavlsecu, Int),      ZB_M(llzbondmarket, Int),
            ZB_M(llzbondsecu, Int),    ZB_M(llzbbback, Int),      ZB_M(llzbbfrz, Int),
            ZB_M(llzbbavlmarket, Int), ZB_M(llzbbavlsecu, Int),   ZB_M(xyzbondmarket, Int),
            ZB_M(xyzbondsecu, Int),    ZB_M(xyzbondthree, Int),   ZB_M(xyzbbback, Int),
            ZB_M(xyzbbfrz, Int),       ZB_M(xyzbbavlmarket, Int), ZB_M(xyzbbavlsecu, Int),
            ZB_M(xyzbbavlthree, Int)};
}

inline std::vector<Member> QueryBondReverseTradeListDetailMembers() {
    using S = QueryBondReverseTradeListDetail;
    return {ZB_M(orderdate, Int),      ZB_M(ordersno, Text), ZB_M(moneytype, Int),
            ZB_SYM(symbol, "stkcode"), ZB_M(stkname, Ansi),  ZB_M(gh_days, Int),
            ZB_M(orderprice, Int),     ZB_M(orderqty, Int),  ZB_M(orderfrzamt, Int),
            ZB_M(matchqty, Int),       ZB_M(matchamt, Int),  ZB_M(cancelqty, Int),
            ZB_M(avgmatchprice, Int)};
}

inline std::vector<Member> QueryUnexpiredBondReverseInfoDetailMembers() {
    using S = QueryUnexpiredBondReverseInfoDetail;
    // ordertime is divided by 1000.
    return {ZB_M(orderdate, Int),      ZB_M(ordertime, Div1000),    ZB_M(sno, Text),
            ZB_SYM(symbol, "stkcode"), ZB_M(stkname, Ansi),         ZB_M(moneytype, Int),
            ZB_M(side, Int),           ZB_M(orderprice, Int),       ZB_M(orderqty, Int),
            ZB_M(matchamt, Int),       ZB_M(matchdate, Int),        ZB_M(stktype, Int),
            ZB_M(bb_matchdate, Int),   ZB_M(bb_matchclearamt, Int), ZB_M(matchprice, Int),
            ZB_M(gh_days, Int),        ZB_M(secuid, Text)};
}

inline std::vector<Member> QueryBondPledgeAvailableDiscountDetailMembers() {
    using S = QueryBondPledgeAvailableDiscountDetail;
    // The symbol joins the market name with stkcode; issuer_name is the only GBK text.
    return {ZB_SYM(symbol, "stkcode"), ZB_M(exchrate, Int),       ZB_M(bondsecu, Int),
            ZB_M(bondlastbal, Int),    ZB_M(bondbal, Int),        ZB_M(bondavl, Int),
            ZB_M(bondbaln, Int),       ZB_M(bondavln, Int),       ZB_M(issuer_no, Text),
            ZB_M(issuer_name, Ansi),   ZB_M(credit_bond_jzd, Int)};
}

#undef ZB_M
#undef ZB_F
#undef ZB_SYM

}  // namespace bond_test
}  // namespace ZOR

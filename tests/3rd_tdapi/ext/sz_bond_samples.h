// Sample requests of the Shenzhen bond operations, every field with its own
// value, and what protoc decodes from the request each one maps to (without
// the session's header fields, secuid and the UUIDs, which the tests check on
// their own). Shared by the builder tests and the operation tables.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "3rd_tdapi/session/process_settings.h"
#include "ext/ext_sz_bond.h"
#include "google/protobuf/message.h"

namespace ZOR {
namespace sz_bond_samples {

// "债券" in the ANSI code page (GBK) and as protoc prints its UTF-8 form.
constexpr const char kGbkBond[] = "\xd5\xae\xc8\xaf";
constexpr const char kUtf8BondEscaped[] = R"(\345\200\272\345\210\270)";

// Copies text into a fixed-size char array. snprintf is bounded by the array size N, so a longer
// text is cut to N-1 bytes and still ends with a NUL; for example, char[4] given "ABCDE" holds
// "ABC". Passing the text through "%s" keeps any percent signs in it from being read as format
// directives.
template <size_t N>
void Set(char (&field)[N], const char* text) {
    snprintf(field, N, "%s", text);
}

// The market table is filled by the first login of a process.
inline void EnsureMarketTable() {
    // Takes the process-wide session state, the same object whose login_mutex serializes logins.
    SessionProcessState& proc = SessionProcess();
    // Holding login_mutex for both the emptiness check and the fill keeps a concurrent login and
    // this call from filling market_codes at the same time.
    std::lock_guard<std::mutex> lock(proc.login_mutex);
    // MarketCodeTable is called only while market_codes is still empty, so calling
    // EnsureMarketTable again after a login or a previous call does nothing.
    if (proc.market_codes.empty()) MarketCodeTable();
}

// protoc's text form of `bytes` read as biz_adapter_bond.<type>; an oracle
// independent of the generated classes. "" when protoc fails.
inline std::string ProtocDecode(const std::string& type, const std::string& bytes) {
    // mkstemp rewrites the trailing XXXXXX in place, so the template must be a writable array
    // rather than a string literal.
    char path[] = "/tmp/sz_bond_decode_XXXXXX";
    const int fd = mkstemp(path);
    // Failing to create the temporary file yields the same empty result as a failed write.
    if (fd < 0) return "";
    // A short or failed write counts as failure. The half-written file is removed so no temporary
    // file is left behind.
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        close(fd);
        unlink(path);
        return "";
    }
    // The descriptor is closed before protoc runs; protoc reads the bytes back through the shell's
    // input redirection from the same path.
    close(fd);
    // ZOR_SOURCE_DIR is joined with the neighbouring literals at compile time, and type and path
    // are appended at run time. The 2>&1 sends protoc's error messages into the captured output,
    // so a failure shows up in the returned text.
    const std::string cmd = "protoc --proto_path=" ZOR_SOURCE_DIR "/proto --decode=biz_adapter_bond." +
                            type + " biz_adapter_bond.proto < " + path + " 2>&1";
    std::string out;
    // If popen itself fails, out stays empty and only the temporary file is removed.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // A nonzero exit status keeps protoc's messages but puts "protoc failed: " in front of
        // them, so the result can never equal any expected sample text.
        if (pclose(p) != 0) out = "protoc failed: " + out;
    }
    // The file is unlinked only after pclose, once protoc has finished reading it.
    unlink(path);
    return out;
}

// The decoded text without the lines the session or the draw writes:
// the fix_param block (except terminal_info when kept), secuid and the UUIDs.
inline std::string WithoutSessionFields(const std::string& decoded, bool keep_terminal = true) {
    // Works line by line on protoc's text layout. A block opens with "name {" at column 0, closes
    // with "}" at column 0, and its fields are indented by two spaces. Every kept line is written
    // back with a trailing newline, matching the sample texts.
    std::istringstream in(decoded);
    std::string line, out;
    // in_fix is true between a column-0 "fix_param {" and the next column-0 "}". Lines kept from
    // that block collect in fix.
    bool in_fix = false;
    std::string fix;
    while (std::getline(in, line)) {
        if (line == "fix_param {") {
            in_fix = true;
            fix.clear();
            continue;
        }
        if (in_fix) {
            // Only a column-0 "}" ends the block. A nested message inside fix_param closes with an
            // indented brace, so its lines are dropped along with everything else in the block.
            if (line == "}") {
                in_fix = false;
                // The fix_param block is written back only if it kept a line. With keep_terminal
                // false, or with no terminal_info line, the whole block disappears. For example,
                // "fix_param {", "  x: 1", "  terminal_info: \"T\"", "}" becomes "fix_param {", "
                // terminal_info: \"T\"", "}".
                if (!fix.empty()) out += "fix_param {\n" + fix + "}\n";
            } else if (keep_terminal && line.find("  terminal_info:") == 0) {
                fix += line + "\n";
            }
            continue;
        }
        if (line.find("  secuid:") == 0 || line.find("  order_uuid:") == 0 ||
            line.find("  cancel_uuid:") == 0)
            continue;
        // The secuid and UUID checks above match only at two-space indentation, that is, inside a
        // block such as detail. The same names at column 0 in a flat query decode would be kept.
        out += line + "\n";
    }
    return out;
}

// Every field of the record with a value of its own: texts open with their
// field name and run on in Chinese past the narrow widths; int32 values
// exceed 16 bits, int64 values 32 bits after the division by 1000.
inline void FillDistinct(google::protobuf::Message* rec) {
    // Reflection is used so that one routine fills any generated record type. Only the record's
    // own top-level fields are visited.
    const google::protobuf::Descriptor* d = rec->GetDescriptor();
    const google::protobuf::Reflection* r = rec->GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const google::protobuf::FieldDescriptor* f = d->field(i);
        const int n = f->number();
        // Fields of any other C++ type, such as messages, enums, floating-point or unsigned
        // numbers, fall into the default branch and stay unset.
        switch (f->cpp_type()) {
            case google::protobuf::FieldDescriptor::CPPTYPE_STRING:
                // Starting with the field name makes each text distinct per field. The repeated
                // Chinese suffix is longer than narrow fixed-width fields, so any truncation or
                // encoding change shows.
                r->SetString(rec, f, f->name() + "-债券债券债券债券债券债券债券债券");
                break;
            case google::protobuf::FieldDescriptor::CPPTYPE_INT32:
                // For field number 1 this gives 100010, already above 65535. Each field number
                // gets its own value.
                r->SetInt32(rec, f, n * 100003 + 7);
                break;
            case google::protobuf::FieldDescriptor::CPPTYPE_INT64:
                // For field number 1 this gives 10000000002006. Divided by 1000 that is
                // 10000000002, still above 2^32 = 4294967296.
                r->SetInt64(rec, f, n * int64_t{10000000000007} + 1999);
                break;
            case google::protobuf::FieldDescriptor::CPPTYPE_BOOL:
                r->SetBool(rec, f, true);
                break;
            default:
                break;
        }
    }
    // After the loop, a field named market is set to 2, the value the Shenzhen samples decode to,
    // replacing its distinct value. FindFieldByName returns null for records without such a field,
    // which leaves them untouched.
    if (const google::protobuf::FieldDescriptor* m = d->FindFieldByName("market")) r->SetInt32(rec, m, 2);
}

// ---------------------------------------------------------------- orders

inline SZBondQuotationOrderReq QuotationOrder() {
    // Value-initialization zeroes every field that the sample does not set.
    SZBondQuotationOrderReq r{};
    Set(r.cl_order_id, "Q-CL1");
    r.cl_order_date = 20240102;
    // The lower-case "sz." prefix still decodes to market 2 with code "110001", the same as the
    // "SZ." prefix in the other samples.
    Set(r.symbol, "sz.110001");
    r.side = 106;
    r.price = 1005;
    r.volume = 300;
    Set(r.quotereqid, "QR1");
    // The GBK remark is expected back as kUtf8BondEscaped, so the text is converted between
    // encodings on the way to the request.
    Set(r.remark, kGbkBond);
    r.pretradeanonymity = 1;
    r.acceptsubterm = 2;
    Set(r.origcomponycode, "OC1");
    Set(r.origtradercode, "OT1");
    Set(r.originvestorid, "OI1");
    Set(r.secuname, "SN1");
    Set(r.oppocomponycode, "PC1");
    Set(r.oppotradercode, "PT1");
    Set(r.oppoinvestorid, "PI1");
    return r;
}
inline std::string QuotationOrderText() {
    // volume appears as qty and symbol as the pair market and code. The GBK constant is spliced in
    // between raw-string pieces.
    return std::string(R"(detail {
  cl_order_id: "Q-CL1"
  cl_order_date: 20240102
  market: 2
  code: "110001"
  side: 106
  price: 1005
  qty: 300
  quotereqid: "QR1"
  remark: ")") + kUtf8BondEscaped + R"("
  pretradeanonymity: 1
  acceptsubterm: 2
  origcomponycode: "OC1"
  origtradercode: "OT1"
  originvestorid: "OI1"
  secuname: "SN1"
  oppocomponycode: "PC1"
  oppotradercode: "PT1"
  oppoinvestorid: "PI1"
}
)";
}

inline SZBondQuotationReplyOrderReq QuotationReplyOrder() {
    SZBondQuotationReplyOrderReq r{};
    Set(r.cl_order_id, "R-CL1");
    r.cl_order_date = 20240103;
    Set(r.symbol, "SZ.110002");
    r.side = 108;
    r.noquotecount = 3;
    Set(r.noquotestr, "NQ1");
    Set(r.origcomponycode, "OC2");
    Set(r.origtradercode, "OT2");
    Set(r.originvestorid, "OI2");
    // Here secuname carries the GBK text, so the conversion is checked on a different field than
    // in QuotationOrder.
    Set(r.secuname, kGbkBond);
    return r;
}
inline std::string QuotationReplyOrderText() {
    return std::string(R"(detail {
  cl_order_id: "R-CL1"
  cl_order_date: 20240103
  market: 2
  code: "110002"
  side: 108
  noquotecount: 3
  noquotestr: "NQ1"
  origcomponycode: "OC2"
  origtradercode: "OT2"
  originvestorid: "OI2"
  secuname: ")") + kUtf8BondEscaped + R"("
}
)";
}

inline SZBondInquiryOrderReq InquiryOrder() {
    SZBondInquiryOrderReq r{};
    Set(r.cl_order_id, "I-CL1");
    r.cl_order_date = 20240104;
    Set(r.symbol, "SZ.110003");
    r.side = 110;
    r.volume = 400;
    Set(r.remark, "RM3");
    r.pretradeanonymity = 1;
    r.oppdatacount = 2;
    Set(r.oppdatastr, "OD3");
    // linkman carries the GBK text in this sample.
    Set(r.linkman, kGbkBond);
    Set(r.linkway, "LW3");
    Set(r.origcomponycode, "OC3");
    Set(r.origtradercode, "OT3");
    Set(r.originvestorid, "OI3");
    Set(r.secuname, "SN3");
    return r;
}
inline std::string InquiryOrderText() {
    return std::string(R"(detail {
  cl_order_id: "I-CL1"
  cl_order_date: 20240104
  market: 2
  code: "110003"
  side: 110
  qty: 400
  remark: "RM3"
  pretradeanonymity: 1
  oppdatacount: 2
  oppdatastr: "OD3"
  linkman: ")") + kUtf8BondEscaped + R"("
  linkway: "LW3"
  origcomponycode: "OC3"
  origtradercode: "OT3"
  originvestorid: "OI3"
  secuname: "SN3"
}
)";
}

inline SZBondNegotiatedTradeOrderReq NegotiatedTradeOrder() {
    SZBondNegotiatedTradeOrderReq r{};
    Set(r.cl_order_id, "N-CL1");
    r.cl_order_date = 20240105;
    Set(r.symbol, "SZ.110004");
    r.side = 100;
    r.price = 2005;
    r.volume = 500;
    // acceptsubterm is given as true here, and the expected text shows it as true. In
    // QuotationOrder the value 2 is expected back as 2.
    r.acceptsubterm = true;
    Set(r.origcomponycode, "OC4");
    Set(r.origtradercode, "OT4");
    Set(r.oppocomponycode, "PC4");
    Set(r.oppotradercode, "PT4");
    Set(r.originvestorid, "OI4");
    Set(r.oppoinvestorid, "PI4");
    Set(r.seat, "ST4");
    Set(r.secuname, "SN4");
    Set(r.quoterefid, "QF4");
    Set(r.confirmid, "CF4");
    Set(r.remark, kGbkBond);
    return r;
}
// terminal_info "TI-98" in the ANSI code page.
inline std::string NegotiatedTradeOrderText() {
    // Lines follow protoc's text output, which lists fields in field-number order. That is why
    // price comes before side and code here but after them in QuotationOrderText.
    return std::string(R"(fix_param {
  terminal_info: "TI-98"
}
detail {
  cl_order_id: "N-CL1"
  cl_order_date: 20240105
  market: 2
  price: 2005
  side: 100
  code: "110004"
  qty: 500
  acceptsubterm: true
  origcomponycode: "OC4"
  origtradercode: "OT4"
  oppocomponycode: "PC4"
  oppotradercode: "PT4"
  originvestorid: "OI4"
  oppoinvestorid: "PI4"
  seat: "ST4"
  secuname: "SN4"
  quoterefid: "QF4"
  confirmid: "CF4"
  remark: ")") + kUtf8BondEscaped + R"("
}
)";
}

inline SZBondAuctionsTradeSendOrderReq AuctionsTradeSendOrder() {
    SZBondAuctionsTradeSendOrderReq r{};
    Set(r.cl_order_id, "S-CL1");
    r.cl_order_date = 20240106;
    Set(r.symbol, "SZ.110005");
    r.side = 117;
    r.tradedate = 20240107;
    Set(r.secondaryorderid, "SO5");
    r.bidexecinsttype = 2;
    // The expected text carries -7 unchanged.
    r.price = -7;  // the auction orders send the price unchecked
    r.highlimitprice = 3005;
    r.volume = 600;
    r.minqty = 100;
    Set(r.bankcode, "BK5");
    Set(r.remark, "RM5");
    r.pretradeanonymity = true;
    r.acceptsubterm = true;
    Set(r.origcomponycode, "OC5");
    Set(r.origtradercode, "OT5");
    Set(r.originvestorid, "OI5");
    // secuname holds the GBK text, and the expected fix_param terminal_info and secuname both show
    // the UTF-8 escaped form.
    Set(r.secuname, kGbkBond);
    return r;
}
// terminal_info: the GBK bond text, which goes out in UTF-8.
inline std::string AuctionsTradeSendOrderText() {
    return std::string(R"(fix_param {
  terminal_info: ")") + kUtf8BondEscaped + R"("
}
detail {
  cl_order_id: "S-CL1"
  cl_order_date: 20240106
  market: 2
  code: "110005"
  side: 117
  tradedate: 20240107
  secondaryorderid: "SO5"
  bidexecinsttype: 2
  price: -7
  highlimitprice: 3005
  qty: 600
  minqty: 100
  bankcode: "BK5"
  remark: "RM5"
  pretradeanonymity: true
  acceptsubterm: true
  origcomponycode: "OC5"
  origtradercode: "OT5"
  originvestorid: "OI5"
  secuname: ")" + kUtf8BondEscaped + R"("
}
)";
}

inline SZBondAuctionsTradeReplyOrderReq AuctionsTradeReplyOrder() {
    SZBondAuctionsTradeReplyOrderReq r{};
    Set(r.cl_order_id, "A-CL1");
    r.cl_order_date = 20240108;
    Set(r.symbol, "SZ.110006");
    r.side = 118;
    Set(r.secondaryorderid, "SO6");
    r.bidexecinsttype = 3;
    r.price = 4006;
    r.volume = 700;
    r.pretradeanonymity = true;
    // The expected text has no acceptsubterm line for this false value, while pretradeanonymity
    // true does appear.
    r.acceptsubterm = false;
    Set(r.bankcode, "BK6");
    Set(r.remark, kGbkBond);
    Set(r.origcomponycode, "OC6");
    Set(r.origtradercode, "OT6");
    Set(r.originvestorid, "OI6");
    Set(r.secuname, "SN6");
    return r;
}
// terminal_info "T" (one character is enough).
inline std::string AuctionsTradeReplyOrderText() {
    return std::string(R"(fix_param {
  terminal_info: "T"
}
detail {
  cl_order_id: "A-CL1"
  cl_order_date: 20240108
  market: 2
  code: "110006"
  side: 118
  secondaryorderid: "SO6"
  bidexecinsttype: 3
  price: 4006
  qty: 700
  pretradeanonymity: true
  bankcode: "BK6"
  remark: ")") + kUtf8BondEscaped + R"("
  origcomponycode: "OC6"
  origtradercode: "OT6"
  originvestorid: "OI6"
  secuname: "SN6"
}
)";
}

inline SZBondOrderCancelReq OrderCancel() {
    // A cancel sets no symbol, and its expected text has no market or code line.
    SZBondOrderCancelReq r{};
    Set(r.cl_order_id, "C-CL1");
    r.cl_order_date = 20240109;
    Set(r.cl_cancel_id, "CC1");
    r.orderdate = 20240110;
    Set(r.ordersno, "OS1");
    return r;
}
inline std::string OrderCancelText() {
    return R"(detail {
  cl_order_id: "C-CL1"
  cl_order_date: 20240109
  cl_cancel_id: "CC1"
  orderdate: 20240110
  ordersno: "OS1"
}
)";
}

// ---------------------------------------------------------------- queries

template <typename Req>
void FillOrderQuery(Req* r, const char* market, const char* n, int cancelflag, int qrynum) {
    // The market text maps to a number in the decode: "sz" and "SZ" both give 2.
    Set(r->market, market);
    // n becomes a suffix of three fields. For n "07": ordersno "OS07", stkcode "110007", posstr
    // "P07".
    Set(r->ordersno, (std::string("OS") + n).c_str());
    Set(r->bondside, "106,107");
    r->cancelflag = cancelflag;
    Set(r->stkcode, (std::string("1100") + n).c_str());
    // qryflag is set as the character '1', and the decode shows the number 1, so the digit is
    // converted rather than sent as its character code.
    r->qryflag = '1';
    Set(r->posstr, (std::string("P") + n).c_str());
    r->qrynum = qrynum;
}

inline QuerySZBondOrderReq QueryOrder() {
    QuerySZBondOrderReq r{};
    // Lower-case "sz" here and upper-case "SZ" in the next two samples cover both spellings.
    FillOrderQuery(&r, "sz", "07", 1, 50);
    return r;
}
inline std::string QueryOrderText() {
    return R"(market: 2
ordersno: "OS07"
bondside: "106,107"
cancelflag: 1
stkcode: "110007"
qryflag: 1
posstr: "P07"
qrynum: 50
)";
}

inline QuerySZBondOrderExtendInfoReq QueryOrderExtendInfo() {
    QuerySZBondOrderExtendInfoReq r{};
    FillOrderQuery(&r, "SZ", "08", 2, 60);
    return r;
}
inline std::string QueryOrderExtendInfoText() {
    return R"(market: 2
ordersno: "OS08"
bondside: "106,107"
cancelflag: 2
stkcode: "110008"
qryflag: 1
posstr: "P08"
qrynum: 60
)";
}

inline QuerySZBondHisOrderReq QueryHisOrder() {
    QuerySZBondHisOrderReq r{};
    r.begindate = 20240201;
    // The expected text keeps both dates as given.
    r.enddate = 20240101;  // before begindate: sent unchecked
    FillOrderQuery(&r, "SZ", "09", 3, 70);
    return r;
}
inline std::string QueryHisOrderText() {
    return R"(market: 2
begindate: 20240201
enddate: 20240101
ordersno: "OS09"
bondside: "106,107"
cancelflag: 3
stkcode: "110009"
qryflag: 1
posstr: "P09"
qrynum: 70
)";
}

inline QueryBondHistoryTradingDetailsReq QueryHistoryTradingDetails() {
    QueryBondHistoryTradingDetailsReq r{};
    Set(r.market, "SZ");
    Set(r.stkcode, "110010");
    Set(r.ordersno, "OS10");
    // The space inside "1, 2" is expected back unchanged.
    Set(r.bsflag, "1, 2");
    r.matchtype = 4;
    Set(r.bankcode, "BK10");
    r.qryflag = '1';
    Set(r.matchsno, "MS10");
    r.begindate = 20240101;
    r.enddate = 20240131;
    r.count = 80;
    Set(r.poststr, "PS10");
    return r;
}
inline std::string QueryHistoryTradingDetailsText() {
    return R"(market: 2
stkcode: "110010"
ordersno: "OS10"
bsflag: "1, 2"
matchtype: 4
bankcode: "BK10"
qryflag: 1
matchsno: "MS10"
begindate: 20240101
enddate: 20240131
count: 80
poststr: "PS10"
)";
}

inline QueryBondHisOrderExtInfoReq QueryHisOrderExtInfo() {
    QueryBondHisOrderExtInfoReq r{};
    Set(r.market, "SZ");
    Set(r.stkcode, "110011");
    r.begindate = 20240101;
    r.enddate = 20240102;
    Set(r.ordersno, "OS11");
    // The integer bondside -1 is expected as the string "-1", so the value is converted to text.
    r.bondside = -1;
    r.cancelflag = 5;
    r.qryflag = '1';
    Set(r.posstr, "P11");
    r.qrynum = 90;
    return r;
}
inline std::string QueryHisOrderExtInfoText() {
    return R"(market: 2
begindate: 20240101
enddate: 20240102
ordersno: "OS11"
bondside: "-1"
cancelflag: 5
stkcode: "110011"
qryflag: 1
posstr: "P11"
qrynum: 90
)";
}

inline QuerySZBondNegotiatedTradeOrderReq QueryNegotiatedTradeOrder() {
    QuerySZBondNegotiatedTradeOrderReq r{};
    r.applid = 430;
    Set(r.stkcode, "110012");
    Set(r.memberid, "MB12");
    Set(r.tradercode, "TC12");
    Set(r.investorid, "IV12");
    r.busiside = -3;
    return r;
}
inline std::string QueryNegotiatedTradeOrderText() {
    return R"(applid: 430
memberid: "MB12"
tradercode: "TC12"
investorid: "IV12"
stkcode: "110012"
busiside: -3
)";
}

inline QuerySZBondTradeListReq QueryTradeList() {
    QuerySZBondTradeListReq r{};
    // An "SH" market maps to 1, and stkcode "600013" passes with it.
    Set(r.market, "SH");  // no Shenzhen check here: sent as 1
    Set(r.stkcode, "600013");
    Set(r.ordersno, "OS13");
    // The integer 7 is expected as the string "7", as in QueryHisOrderExtInfo.
    r.bondside = 7;
    r.matchtype = 2;
    r.trddate = 20240113;
    Set(r.matchsno, "MS13");
    r.qryflag = '1';
    Set(r.poststr, "PS13");
    r.count = 100;
    return r;
}
inline std::string QueryTradeListText() {
    return R"(market: 1
stkcode: "600013"
ordersno: "OS13"
bondside: "7"
matchtype: 2
qryflag: 1
trddate: 20240113
matchsno: "MS13"
count: 100
poststr: "PS13"
)";
}

inline QuerySZBondMarketBidAppointmentReq QueryMarketBidAppointment() {
    QuerySZBondMarketBidAppointmentReq r{};
    Set(r.market, "sz");
    Set(r.secondaryorderid, "SO14");
    Set(r.stkcode, "110014");
    r.tradebegindate = 20240101;
    r.tradeenddate = 20240201;
    // Zero has no line in the expected text; the nonzero values 1 and 7 in the other bid samples
    // do appear.
    r.bidexecinsttype = 0;  // optional: any
    r.lowlimitprice = 10;
    r.highlimitprice = 20;
    Set(r.componycode, "CP14");
    r.investortype = 3;
    r.qryflag = '1';
    Set(r.posstr, "P14");
    r.qrynum = 110;
    return r;
}
inline std::string QueryMarketBidAppointmentText() {
    return R"(market: 2
secondaryorderid: "SO14"
stkcode: "110014"
tradebegindate: 20240101
tradeenddate: 20240201
lowlimitprice: 10
highlimitprice: 20
componycode: "CP14"
investortype: 3
qryflag: 1
posstr: "P14"
qrynum: 110
)";
}

inline QuerySZBondCustomerBidAppointmentReq QueryCustomerBidAppointment() {
    QuerySZBondCustomerBidAppointmentReq r{};
    Set(r.market, "SZ");
    Set(r.bondside, "116,117");
    Set(r.secondaryorderid, "SO15");
    Set(r.stkcode, "110015");
    r.tradebegindate = 20240301;
    r.tradeenddate = 20240302;
    r.bidexecinsttype = 1;
    r.lowlimitprice = 11;
    r.highlimitprice = 21;
    return r;
}
inline std::string QueryCustomerBidAppointmentText() {
    return R"(market: 2
bondside: "116,117"
secondaryorderid: "SO15"
stkcode: "110015"
tradebegindate: 20240301
tradeenddate: 20240302
bidexecinsttype: 1
lowlimitprice: 11
highlimitprice: 21
)";
}

inline QuerySZBondForwardInquiryReq QueryForwardInquiry() {
    QuerySZBondForwardInquiryReq r{};
    // With an empty market text the expected output has no market line.
    Set(r.market, "");  // every market: sent as 0
    Set(r.stkcode, "110016");
    r.applid = 410;
    r.side = 1;
    Set(r.seat, "SE16");
    Set(r.clordid, "CO16");
    Set(r.quotereqid, "QR16");
    r.status = 2;
    r.quoterequeststatus = 3;
    return r;
}
inline std::string QueryForwardInquiryText() {
    return R"(stkcode: "110016"
applid: 410
side: 1
seat: "SE16"
clordid: "CO16"
quotereqid: "QR16"
status: 2
quoterequeststatus: 3
)";
}

inline QuerySZBondForwardQuotationReq QueryForwardQuotation() {
    QuerySZBondForwardQuotationReq r{};
    Set(r.market, "SZ");
    Set(r.stkcode, "110017");
    r.applid = 411;
    r.side = 2;
    Set(r.quoteid, "QI17");
    Set(r.seat, "SE17");
    Set(r.clordid, "CO17");
    r.status = 4;
    Set(r.quotereqid, "QR17");
    return r;
}
inline std::string QueryForwardQuotationText() {
    return R"(market: 2
stkcode: "110017"
applid: 411
side: 2
quoteid: "QI17"
seat: "SE17"
clordid: "CO17"
status: 4
quotereqid: "QR17"
)";
}

// This request sets no market, and its expected text has none.
inline QuerySZBondPerOrderInfoOfClickDealReq QueryPerOrderInfoOfClickDeal() {
    QuerySZBondPerOrderInfoOfClickDealReq r{};
    Set(r.stkcode, "110018");
    r.bsflag = 1;
    Set(r.quoteid, "QI18");
    Set(r.memberid, "MB18");
    Set(r.tradecode, "TC18");
    Set(r.pos_str, "P18");
    return r;
}
inline std::string QueryPerOrderInfoOfClickDealText() {
    return R"(stkcode: "110018"
bsflag: 1
quoteid: "QI18"
memberid: "MB18"
tradecode: "TC18"
pos_str: "P18"
)";
}

inline QuerySZBondTradingBusinessReferenceInfoReq QueryTradingBusinessReferenceInfo() {
    QuerySZBondTradingBusinessReferenceInfoReq r{};
    r.busitype = 1;
    Set(r.securityid, "110019");
    Set(r.market, "SZ");
    r.tradingtype = 5;
    return r;
}
inline std::string QueryTradingBusinessReferenceInfoText() {
    return R"(busitype: 1
securityid: "110019"
market: 2
tradingtype: 5
)";
}

inline QueryBondAuctionsTradeHisAppointmentReq QueryAuctionsTradeHisAppointment() {
    QueryBondAuctionsTradeHisAppointmentReq r{};
    Set(r.market, "SZ");
    Set(r.secondaryorderid, "SO20");
    Set(r.stkcode, "110020");
    r.begindate = 20240101;
    // The expected text keeps this enddate, which is before begindate, unchanged.
    r.enddate = 20231231;   // not tested
    r.bidexecinsttype = 7;  // not tested
    r.lowlimitprice = 12;
    r.highlimitprice = 22;
    r.qryflag = '1';
    Set(r.posstr, "P20");
    r.qrynum = 120;
    return r;
}
inline std::string QueryAuctionsTradeHisAppointmentText() {
    return R"(market: 2
secondaryorderid: "SO20"
stkcode: "110020"
begindate: 20240101
enddate: 20231231
bidexecinsttype: 7
lowlimitprice: 12
highlimitprice: 22
qryflag: 1
posstr: "P20"
qrynum: 120
)";
}

inline QuerySZBondAuctionsTradeBidMarketOrderReq QueryAuctionsTradeBidMarketOrder() {
    QuerySZBondAuctionsTradeBidMarketOrderReq r{};
    Set(r.secondaryorderid, "SO21");
    Set(r.stkcode, "110021");
    Set(r.pos_str, "P21");
    return r;
}
inline std::string QueryAuctionsTradeBidMarketOrderText() {
    // stkcode comes before secondaryorderid in the expected text even though the builder sets them
    // the other way round, because protoc prints fields in field-number order.
    return R"(stkcode: "110021"
secondaryorderid: "SO21"
pos_str: "P21"
)";
}

}  // namespace sz_bond_samples
}  // namespace ZOR

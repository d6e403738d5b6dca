// The operations of the bond family through the interface object over the
// fake link: what each sends (read back with protoc), and what each refuses,
// with the whole text, before anything is sent.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ext_fixture.h"

namespace ZOR {
namespace ext_test {
namespace {

// Copies text into a fixed char array. The array is first zeroed, then at most N-1 bytes are
// copied, so the result is always NUL-terminated. For example, with char[4] and "ABCDE", only
// "ABC" is copied and the last byte stays 0. An empty text leaves the whole array zero.
template <size_t N>
void Put(char (&dst)[N], const std::string& text) {
    memset(dst, 0, N);
    memcpy(dst, text.data(), std::min(text.size(), N - 1));
}

// The top-level field numbers of a message, by `protoc --decode_raw`.
std::set<int> RawTopFields(const std::string& bytes) {
    // mkstemp rewrites the trailing XXXXXX in place, so the path must be a writable array, not a
    // string literal pointer.
    char path[] = "/tmp/zor_bond_raw_XXXXXX";
    int fd = mkstemp(path);
    std::set<int> fields;
    // If no temp file can be made, the empty set is returned. It then differs from every row's
    // expected top set, so the test fails instead of the helper aborting.
    if (fd < 0) return fields;
    // A short write counts as failure. In that case protoc is never run, `out` stays empty, and
    // the function returns the empty set.
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    std::string out;
    if (ok) {
        // stderr is merged into the same pipe. The parse below therefore sees protoc's error text
        // as well, and keeps only lines that begin with a digit.
        std::string cmd = std::string("protoc --decode_raw < ") + path + " 2>&1";
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
            pclose(p);
        }
    }
    // The temp file is removed whether or not protoc ran or succeeded.
    unlink(path);
    size_t start = 0;
    // decode_raw prints top-level fields unindented, as "N: value" or "N {", and nested fields
    // indented. Keeping only lines whose first character is a digit therefore collects top-level
    // field numbers only. For example, "4 {" yields 4, "  1: 5" is skipped, and atoi stops at the
    // ':' or space.
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        if (!line.empty() && line[0] >= '0' && line[0] <= '9')
            fields.insert(std::atoi(line.c_str()));
        // For a last line with no newline, end equals out.size(), so start becomes size+1 and the
        // loop ends.
        start = end + 1;
    }
    return fields;
}

using Call = std::function<int(ExtTraderApiImpl*, int)>;

// One operation: its call with a valid request, the message type and class
// it travels as, lines protoc must show, line starts it must not show (fields
// the operation leaves unset; two blanks: inside detail), and the top-level
// fields of the wire.
struct BondRequestRow {
    // Shown by SCOPED_TRACE, so a failure names the operation it came from.
    const char* name;
    // Receives the interface object and the request id, and returns the call's result code; 0 is
    // expected for every row here.
    Call call;
    // Compared with the msgtype of the single message that reaches the fake link.
    int msgtype;
    // Full protobuf message name handed to ProtocDecode to turn the sent bytes into text.
    const char* type;
    // Each entry must appear as a whole line of the decoded text, indentation included. Unindented
    // entries are top-level fields; entries with two leading blanks sit one level inside a nested
    // block.
    std::vector<std::string> lines;
    // Entries starting with two blanks are looked for only inside the detail block. Other entries
    // are looked for in the whole text, and none may appear as a line start.
    std::vector<std::string> unset;
    std::set<int> top;  // empty: not checked
};

const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

// Builds the table of 27 rows, one per bond operation; the test asserts that count. Each lambda
// builds its own request on the stack, so rows share no request state.
std::vector<BondRequestRow> BondRequestRows() {
    return {
        {"BondOrder",
         [](ExtTraderApiImpl* a, int id) {
             // Value-initialized, so every field the lambda does not set is zero or an empty
             // string. That is what leaves order_flag and designation_trans_type out of the sent
             // detail.
             BondOrderReq r{};
             // The market.code symbol is split. Per the expected lines, "SH.110059" is sent as
             // market 1 and code "110059".
             Put(r.symbol, "SH.110059");
             r.order_type = 1;
             r.side = 56;
             r.price = 1005;
             r.volume = 10;
             r.policy_id = 7;
             Put(r.cl_order_id, "C1");
             r.cl_order_date = 20240105;
             // The terminal text is passed as GBK. For this operation only, the caller's terminal,
             // rather than the login's, must appear as terminal_info (see the check skipped for
             // msgtype 930002).
             return a->BondOrder(&r, id, ToGbk("债券终端").c_str());
         },
         930002,
         "biz_adapter_bond.BondOrderRequest",
         {"  terminal_info: \"\\345\\200\\272\\345\\210\\270\\347\\273\\210\\347\\253\\257\"",
          "  market: 1", "  code: \"110059\"", "  side: 56", "  order_type: 1", "  price: 1005",
          "  qty: 10", "  cl_order_id: \"C1\"", "  cl_order_date: 20240105", "  secuid: \"A100\"",
          "  policy_id: 7"},
         {"  order_flag:", "  designation_trans_type:"},
         {1, 2}},
        {"NewPrivatePlacementBondOrder",
         [](ExtTraderApiImpl* a, int id) {
             // An SZ symbol gives market 2. Fields checked without indentation, such as pricetype
             // or custtype, are expected as top-level fields of this message rather than inside
             // detail, which matches the longer top set.
             NewPrivatePlacementBondOrderReq r{};
             Put(r.cl_order_id, "C2");
             Put(r.symbol, "SZ.131810");
             r.order_type = 1;
             r.side = 2;
             r.price = 99;
             r.volume = 5;
             r.policy_id = 3;
             r.pricetype = 11;
             r.extkind1 = 12;
             Put(r.seat_tar, "ST");
             Put(r.name_tar, ToGbk("对方"));
             Put(r.tele_tar, "TT");
             Put(r.name_src, "NS");
             Put(r.tele_src, "TS");
             Put(r.firmid, "FI");
             r.jsdate = 20240106;
             Put(r.jsspeed, "JS");
             Put(r.jsplace, "JP");
             Put(r.firstjysno, "FJ");
             Put(r.ptjysno, "PJ");
             r.xjdirection = 13;
             r.custtype = 14;
             return a->NewPrivatePlacementBondOrder(&r, id);
         },
         930046,
         "biz_adapter_bond.NewPrivatePlacementBondOrderRequest",
         {"  market: 2",
          "  code: \"131810\"",
          "  side: 2",
          "  order_type: 1",
          "  price: 99",
          "  qty: 5",
          "  cl_order_id: \"C2\"",
          "  policy_id: 3",
          "pricetype: 11",
          "extkind1: 12",
          "seat_tar: \"ST\"",
          "name_tar: \"\\345\\257\\271\\346\\226\\271\"",
          "tele_tar: \"TT\"",
          "name_src: \"NS\"",
          "tele_src: \"TS\"",
          "firmid: \"FI\"",
          "jsdate: 20240106",
          "jsspeed: \"JS\"",
          "jsplace: \"JP\"",
          "firstjysno: \"FJ\"",
          "ptjysno: \"PJ\"",
          "xjdirection: 13",
          "custtype: 14"},
         {"  cl_order_date:", "  secuid:"},  // the login named no SZ account
         {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19}},
        {"NewPrivatePlacementBondCancelOrder",
         [](ExtTraderApiImpl* a, int id) {
             // The caller's order_id and order_date are expected to travel as counter_id and
             // counter_date. The row also requires that cl_order_date, counter_type and market
             // stay unset.
             NewPrivatePlacementBondCancelOrderReq r{};
             Put(r.order_id, "O9");
             r.order_date = 20240107;
             Put(r.cl_order_id, "C3");
             Put(r.cl_cancel_id, "X3");
             return a->NewPrivatePlacementBondCancelOrder(&r, id);
         },
         930048,
         "biz_adapter_bond.NewPrivatePlacementBondCancelOrderRequest",
         {"  counter_id: \"O9\"", "  counter_date: 20240107", "  cl_order_id: \"C3\"",
          "  cl_cancel_id: \"X3\""},
         {"  cl_order_date:", "  counter_type:", "  market:"},
         {1, 2}},
        {"QueryNewPrivateBondAviCancelOrder",
         [](ExtTraderApiImpl* a, int id) {
             QueryNewPrivateBondAviCancelOrderReq r{};
             Put(r.ordersno, "S1");
             r.orderdate = 20240108;
             // The lower-case market name "sz" is expected to be sent as market 2, the same number
             // the "SZ." symbol prefix yields elsewhere.
             Put(r.market, "sz");
             Put(r.stkcode, "131810");
             Put(r.pos_str, "P5");
             r.count = 500;
             return a->QueryNewPrivateBondAviCancelOrder(&r, id);
         },
         930028,
         "biz_adapter_bond.QueryNewPrivateBondAviCancelOrderRequest",
         {"ordersno: \"S1\"", "orderdate: 20240108", "market: 2", "stkcode: \"131810\"",
          "count: 500", "pos_str: \"P5\""},
         {},
         {1, 4, 5, 6, 7, 8, 9}},
        {"QuerySolidChargeOrder",
         [](ExtTraderApiImpl* a, int id) {
             // Only four fields are set. The market name is left empty, and the row requires no
             // market line at all in the sent text.
             QuerySolidChargeOrderReq r{};
             Put(r.ordersno, "S2");
             Put(r.stkcode, "110059");
             Put(r.pos_str, "P6");
             r.count = 1;
             return a->QuerySolidChargeOrder(&r, id);
         },
         930030,
         "biz_adapter_bond.QuerySolidChargeOrderRequest",
         {"ordersno: \"S2\"", "stkcode: \"110059\"", "count: 1", "pos_str: \"P6\""},
         {"market:"},  // empty name: all markets
         {1, 4, 6, 7, 8}},
        {"QueryQuotation",
         [](ExtTraderApiImpl* a, int id) {
             // A two-field query; the expected top set is the header field plus these two.
             QueryQuotationReq r{};
             r.orderside = 3;
             Put(r.oppdealperid, "DP");
             return a->QueryQuotation(&r, id);
         },
         930014,
         "biz_adapter_bond.QueryQuotationRequest",
         {"orderside: 3", "oppdealperid: \"DP\""},
         {},
         {1, 4, 5}},
        {"QueryNegotiatedRepurchaseOrder",
         [](ExtTraderApiImpl* a, int id) {
             // Here ordersno is numeric and is expected as a bare number, unlike the quoted string
             // ordersno of the other queries.
             QueryNegotiatedRepurchaseOrderReq r{};
             r.begindate = 20240101;
             r.enddate = 20240102;
             r.ordersno = 4;
             r.orderside = 5;
             Put(r.stkcode, "204001");
             Put(r.posstr, "PS");
             r.qrynum = 6;
             return a->QueryNegotiatedRepurchaseOrder(&r, id);
         },
         930016,
         "biz_adapter_bond.QueryNegotiatedRepurchaseOrderRequest",
         {"begindate: 20240101", "enddate: 20240102", "ordersno: 4", "orderside: 5",
          "stkcode: \"204001\"", "posstr: \"PS\"", "qrynum: 6"},
         {},
         {1, 4, 5, 6, 7, 8, 9, 10}},
        {"QueryNegotiatedRepurchaseDealper",
         [](ExtTraderApiImpl* a, int id) { return a->QueryNegotiatedRepurchaseDealper(id); },
         930018,
         "biz_adapter_bond.QueryNegotiatedRepurchaseDealperRequest",
         {},
         {},
         {1}},
        {"NegotiatedRepurchaseOrderCancel",
         [](ExtTraderApiImpl* a, int id) {
             // A cancel carrying counter id and date straight through. The row checks that market
             // and counter_type inside detail are left unset.
             NegotiatedRepurchaseOrderCancelReq r{};
             Put(r.cl_order_id, "C4");
             r.cl_order_date = 20240109;
             Put(r.cl_cancel_id, "X4");
             Put(r.counter_id, "O4");
             r.counter_date = 20240110;
             return a->NegotiatedRepurchaseOrderCancel(&r, id);
         },
         930020,
         "biz_adapter_bond.NegotiatedRepurchaseOrderCancelRequest",
         {"  cl_order_id: \"C4\"", "  cl_order_date: 20240109", "  cl_cancel_id: \"X4\"",
          "  counter_id: \"O4\"", "  counter_date: 20240110"},
         {"  market:", "  counter_type:"},
         {1, 4}},
        {"NegotiatedRepurchaseReject",
         [](ExtTraderApiImpl* a, int id) {
             NegotiatedRepurchaseRejectReq r{};
             r.orderside = 1;
             r.side = 2;
             r.matchdate = 20240111;
             // 5000000000 is larger than the 32-bit maximum of 2147483647. The expected "matchid:
             // 5000000000" line therefore checks that the value reaches the wire without
             // truncation.
             r.matchid = 5000000000LL;
             Put(r.stkcode, "204001");
             Put(r.bankcode, "BK");
             // A single-character status is expected as a one-character string, "3", not as the
             // number 51.
             r.quotestatus = '3';
             Put(r.quoterefid, "QR");
             r.orderprice = 101;
             r.orderqty = 102;
             r.enddate = 20240112;
             r.pledgerate = 103;
             r.hgxztype = 104;
             r.ghdays = 105;
             r.realdays = 106;
             r.settleday1 = 107;
             r.settleday2 = 108;
             r.matchamt = 109;
             r.ghintr = 110;
             r.endamt = 111;
             r.lastqty = 112;
             Put(r.oppocomponycode, "OC");
             // A GBK-encoded name, checked against the escaped bytes in the expected
             // oppocomponyname line.
             Put(r.oppocomponyname, ToGbk("公司"));
             Put(r.oppotradercode, "OT");
             Put(r.pawneename, "PN");
             Put(r.remark, "RM");
             Put(r.cl_order_id, "C5");
             r.cl_order_date = 20240113;
             Put(r.origcomponycode, "GC");
             Put(r.origtradercode, "GT");
             return a->NegotiatedRepurchaseReject(&r, id);
         },
         930022,
         "biz_adapter_bond.NegotiatedRepurchaseRejectRequest",
         {"  orderside: 1",
          "  side: 2",
          "  matchdate: 20240111",
          "  matchid: 5000000000",
          "  stkcode: \"204001\"",
          "  bankcode: \"BK\"",
          "  quotestatus: \"3\"",
          "  quoterefid: \"QR\"",
          "  orderprice: 101",
          "  orderqty: 102",
          "  enddate: 20240112",
          "  pledgerate: 103",
          "  hgxztype: 104",
          "  ghdays: 105",
          "  realdays: 106",
          "  settleday1: 107",
          "  settleday2: 108",
          "  matchamt: 109",
          "  ghintr: 110",
          "  endamt: 111",
          "  lastqty: 112",
          "  oppocomponycode: \"OC\"",
          "  oppocomponyname: \"\\345\\205\\254\\345\\217\\270\"",
          "  oppotradercode: \"OT\"",
          "  pawneename: \"PN\"",
          "  remark: \"RM\"",
          "  cl_order_id: \"C5\"",
          "  cl_order_date: 20240113",
          "  origcomponycode: \"GC\"",
          "  origtradercode: \"GT\""},
         {"  origcomponyname:", "  origseat:", "  origsecuid:"},
         {1, 4}},
        {"QueryRepurchaseIndex",
         [](ExtTraderApiImpl* a, int id) { return a->QueryRepurchaseIndex(id); },
         930024,
         "biz_adapter_bond.QueryRepurchaseIndexRequest",
         {},
         {},
         {1}},
        {"QueryUnexpiredRepurchaseContract",
         [](ExtTraderApiImpl* a, int id) {
             QueryUnexpiredRepurchaseContractReq r{};
             // The market is given as the text "SH", and the expected line requires it to be sent
             // as market 1.
             Put(r.market, "SH");
             Put(r.stkcode, "204001");
             r.status = 2;
             return a->QueryUnexpiredRepurchaseContract(&r, id);
         },
         930026,
         "biz_adapter_bond.QueryUnexpiredRepurchaseContractRequest",
         {"market: 1", "stkcode: \"204001\"", "status: 2"},
         {},
         {1, 4, 5, 6}},
        {"QueryContractBuyBackUnexpiredAmt",
         [](ExtTraderApiImpl* a, int id) { return a->QueryContractBuyBackUnexpiredAmt(id); },
         930032,
         "biz_adapter_bond.QueryContractBuyBackUnexpiredAmtRequest",
         {},
         {},
         {1}},
        {"QueryContractBuyBackUnsettledInfo",
         [](ExtTraderApiImpl* a, int id) {
             QueryContractBuyBackUnsettledInfoReq r{};
             // The symbol is split into market 2 and code "131810", both checked as top-level
             // lines.
             Put(r.symbol, "SZ.131810");
             r.qrytype = 2;
             r.status = 3;
             return a->QueryContractBuyBackUnsettledInfo(&r, id);
         },
         930034,
         "biz_adapter_bond.QueryContractBuyBackUnsettledInfoRequest",
         {"market: 2", "stkcode: \"131810\"", "qrytype: 2", "status: 3"},
         {},
         {1, 4, 5, 6, 7}},
        {"NegotiatedRepurchaseOrder",
         [](ExtTraderApiImpl* a, int id) {
             NegotiatedRepurchaseOrderReq r{};
             // The symbol is "SH." and the login's account 0 is an SH account, so secuid "A100" is
             // expected inside detail. The SZ private-placement row shows no secuid.
             r.orderside = 1;
             r.orderprice = 201;
             r.orderqty = 202;
             Put(r.symbol, "SH.204001");
             Put(r.bankcode, "BK");
             r.side = 2;
             r.enddate = 20240114;
             r.pledgerate = 203;
             r.hgxztype = 204;
             Put(r.thedealerid, "TD");
             Put(r.thedealperid, "TP");
             Put(r.oppdealerid, "OD");
             Put(r.oppdealname, ToGbk("对手"));
             Put(r.oppdealperid, "OP");
             Put(r.oppdealpname, "ON");
             r.execid = 205;
             r.tradedate = 20240115;
             // '0' is accepted and sent as "0". The refusal test shows that a blank quote status
             // is refused with code 14001.
             r.quotestatus = '0';
             r.dqhgintr = 206;
             Put(r.remark, "RM");
             r.ghdays = 207;
             r.realdays = 208;
             r.settleday1 = 209;
             r.settleday2 = 210;
             r.matchamt = 211;
             r.ghintr = 212;
             r.endamt = 213;
             r.lastqty = 214;
             Put(r.quoterefid, "QR");
             Put(r.pawneename, "PN");
             Put(r.orignseat, "OS");
             Put(r.orignsecuid, "OU");
             r.acceptsubterm = 215;
             Put(r.cl_order_id, "C6");
             r.cl_order_date = 20240116;
             return a->NegotiatedRepurchaseOrder(&r, id);
         },
         930054,
         "biz_adapter_bond.NegotiatedRepurchaseOrderRequest",
         {"  market: 1",
          "  secuid: \"A100\"",
          "  orderside: 1",
          "  orderprice: 201",
          "  orderqty: 202",
          "  stkcode: \"204001\"",
          "  bankcode: \"BK\"",
          "  side: 2",
          "  enddate: 20240114",
          "  pledgerate: 203",
          "  hgxztype: 204",
          "  thedealerid: \"TD\"",
          "  thedealperid: \"TP\"",
          "  oppdealerid: \"OD\"",
          "  oppdealname: \"\\345\\257\\271\\346\\211\\213\"",
          "  oppdealperid: \"OP\"",
          "  oppdealpname: \"ON\"",
          "  execid: 205",
          "  tradedate: 20240115",
          "  quotestatus: \"0\"",
          "  dqhgintr: 206",
          "  remark: \"RM\"",
          "  ghdays: 207",
          "  realdays: 208",
          "  settleday1: 209",
          "  settleday2: 210",
          "  matchamt: 211",
          "  ghintr: 212",
          "  endamt: 213",
          "  lastqty: 214",
          "  quoterefid: \"QR\"",
          "  pawneename: \"PN\"",
          "  orignseat: \"OS\"",
          "  orignsecuid: \"OU\"",
          "  acceptsubterm: 215",
          "  cl_order_id: \"C6\"",
          "  cl_order_date: 20240116"},
         {},
         {1, 4}},
        {"QuerySZBondContractBuyBackTransmitTrade",
         [](ExtTraderApiImpl* a, int id) {
             // A six-field query whose fields are all expected as top-level lines, with no detail
             // block.
             QuerySZBondContractBuyBackTransmitTradeReq r{};
             r.trdtype = 1;
             Put(r.stkcode, "131810");
             Put(r.memberid, "MB");
             Put(r.tradercode, "TC");
             Put(r.investorid, "IV");
             r.changetype = 2;
             return a->QuerySZBondContractBuyBackTransmitTrade(&r, id);
         },
         930036,
         "biz_adapter_bond.QuerySZBondContractBuyBackTransmitTradeRequest",
         {"trdtype: 1", "stkcode: \"131810\"", "memberid: \"MB\"", "tradercode: \"TC\"",
          "investorid: \"IV\"", "changetype: 2"},
         {},
         {1, 4, 5, 6, 7, 8, 9}},
        {"QuerySZBondContractBuyBackPledgeAvailableStk",
         [](ExtTraderApiImpl* a, int id) {
             QuerySZBondContractBuyBackPledgeAvailableStkReq r{};
             // Only stkprop is set; the expected top set is the header field and one more.
             r.stkprop = 3;
             return a->QuerySZBondContractBuyBackPledgeAvailableStk(&r, id);
         },
         930038,
         "biz_adapter_bond.QuerySZBondContractBuyBackPledgeAvailableStkRequest",
         {"stkprop: 3"},
         {},
         {1, 6}},  // no symbol: neither market nor code
        {"QuerySZBondContractBuyBackPledgeMember",
         [](ExtTraderApiImpl* a, int id) {
             QuerySZBondContractBuyBackPledgeMemberReq r{};
             // Character fields are expected as one-character strings; qrytype '1' is sent as "1".
             r.qrytype = '1';
             Put(r.memberid, "MB");
             Put(r.tradercode, "TC");
             // Even a NUL character is expected on the wire, as the one-byte string "\000", rather
             // than being dropped.
             r.isdefaulttrader = '\0';
             Put(r.investorid, "IV");
             r.investortype = 4;
             return a->QuerySZBondContractBuyBackPledgeMember(&r, id);
         },
         930040,
         "biz_adapter_bond.QuerySZBondContractBuyBackPledgeMemberRequest",
         {"qrytype: \"1\"", "memberid: \"MB\"", "tradercode: \"TC\"", "isdefaulttrader: \"\\000\"",
          "investorid: \"IV\"", "investortype: 4"},
         {},
         {1, 4, 5, 6, 7, 8, 9}},
        {"QuerySZBondContractBuyBackPledgeUnexpired",
         [](ExtTraderApiImpl* a, int id) {
             QuerySZBondContractBuyBackPledgeUnexpiredReq r{};
             // The symbol yields market 2 and code; the other five fields pass through unchanged.
             Put(r.symbol, "SZ.131810");
             Put(r.trdmatchid, "TM");
             r.status = 1;
             r.bsstatus = 2;
             r.contracttype = 3;
             return a->QuerySZBondContractBuyBackPledgeUnexpired(&r, id);
         },
         930042,
         "biz_adapter_bond.QuerySZBondContractBuyBackPledgeUnexpiredRequest",
         {"market: 2", "stkcode: \"131810\"", "trdmatchid: \"TM\"", "status: 1", "bsstatus: 2",
          "contracttype: 3"},
         {},
         {1, 4, 5, 6, 7, 8, 9}},
        {"QuerySZBondContractBuyBackPledgeStk",
         [](ExtTraderApiImpl* a, int id) {
             QuerySZBondContractBuyBackPledgeStkReq r{};
             Put(r.trdmatchid, "TM");
             r.market = 2;  // not read
             r.orderdate = 20240117;
             r.shareproperty = 5;
             r.status = 6;
             return a->QuerySZBondContractBuyBackPledgeStk(&r, id);
         },
         930044,
         "biz_adapter_bond.QuerySZBondContractBuyBackPledgeStkRequest",
         {"trdmatchid: \"TM\"", "orderdate: 20240117", "shareproperty: 5", "status: 6"},
         {},
         {1, 4, 6, 8, 9}},
        {"SZNegotiatedRepurchaseOrder",
         [](ExtTraderApiImpl* a, int id) {
             // The symbol here is "SH.", so market 1 and the login's SH secuid "A100" are both
             // expected in detail.
             SZNegotiatedRepurchaseOrderReq r{};
             Put(r.bankcode, "BK");
             r.side = 1;
             r.stkprice = 301;
             r.ghdays = 302;
             r.orderamt = 303;
             r.orderside = 2;
             Put(r.symbol, "SH.204001");
             r.stkqty = 304;
             Put(r.origcomponycode, "GC");
             Put(r.origtradercode, "GT");
             Put(r.oppocomponycode, "OC");
             Put(r.oppotradercode, "OT");
             Put(r.investorid, "IV");
             Put(r.oppoinvestorid, "OI");
             r.acceptsubterm = 305;
             Put(r.seat, "SE");
             Put(r.secuname, ToGbk("名称"));
             r.orderrestrictions = 306;
             Put(r.trdmatchid, "TM");
             Put(r.quoterefid, "QR");
             Put(r.remark, ToGbk("备注"));
             r.stkprop = 307;
             Put(r.newstkcode, "NC");
             r.newstkqty = 308;
             Put(r.newstkprop, "NP");
             Put(r.cl_order_id, "C7");
             r.cl_order_date = 20240118;
             // The caller's order_uuid must not be copied. The row lists it as an unset line, and
             // the uuid that is sent must match the v4 pattern checked in the test.
             Put(r.order_uuid, "not-read");
             r.changetype = 309;
             return a->SZNegotiatedRepurchaseOrder(&r, id);
         },
         930050,
         "biz_adapter_bond.SZNegotiatedRepurchaseOrderRequest",
         {"  secuid: \"A100\"",
          "  market: 1",
          "  bankcode: \"BK\"",
          "  side: 1",
          "  stkprice: 301",
          "  ghdays: 302",
          "  orderamt: 303",
          "  orderside: 2",
          "  stkcode: \"204001\"",
          "  stkqty: 304",
          "  origcomponycode: \"GC\"",
          "  origtradercode: \"GT\"",
          "  oppocomponycode: \"OC\"",
          "  oppotradercode: \"OT\"",
          "  investorid: \"IV\"",
          "  oppoinvestorid: \"OI\"",
          "  acceptsubterm: 305",
          "  seat: \"SE\"",
          "  secuname: \"\\345\\220\\215\\347\\247\\260\"",
          "  orderrestrictions: 306",
          "  trdmatchid: \"TM\"",
          "  quoterefid: \"QR\"",
          "  remark: \"\\345\\244\\207\\346\\263\\250\"",
          "  stkprop: 307",
          "  newstkcode: \"NC\"",
          "  newstkqty: 308",
          "  newstkprop: \"NP\"",
          "  cl_order_id: \"C7\"",
          "  cl_order_date: 20240118",
          "  changetype: 309"},
         {"  order_uuid: \"not-read\""},
         {1, 2}},
        {"SZNegotiatedRepurchaseOrderCancel",
         [](ExtTraderApiImpl* a, int id) {
             SZNegotiatedRepurchaseOrderCancelReq r{};
             // Cancel fields pass straight through; only market inside detail must stay unset.
             Put(r.cl_order_id, "C8");
             r.cl_order_date = 20240119;
             Put(r.cl_cancel_id, "X8");
             Put(r.counter_id, "O8");
             r.counter_date = 20240120;
             return a->SZNegotiatedRepurchaseOrderCancel(&r, id);
         },
         930052,
         "biz_adapter_bond.SZNegotiatedRepurchaseOrderCancelRequest",
         {"  cl_order_id: \"C8\"", "  cl_order_date: 20240119", "  cl_cancel_id: \"X8\"",
          "  counter_id: \"O8\"", "  counter_date: 20240120"},
         {"  market:"},
         {1, 4}},
        {"QueryBondContractBuyBackPledgeOccupyDays",
         [](ExtTraderApiImpl* a, int id) {
             QueryBondContractBuyBackPledgeOccupyDaysReq r{};
             // The market text "SZ" is expected to be sent as market 2.
             Put(r.market, "SZ");
             Put(r.code, "131810");
             Put(r.pos_str, "P7");
             r.qry_num = 8;
             return a->QueryBondContractBuyBackPledgeOccupyDays(&r, id);
         },
         930056,
         "biz_adapter_bond.QueryBondContractBuyBackPledgeOccupyDaysRequest",
         {"market: 2", "code: \"131810\"", "pos_str: \"P7\"", "qry_num: 8"},
         {},
         {1, 4, 5, 6, 7}},
        {"QueryCustStandardNewBond",
         [](ExtTraderApiImpl* a, int id) { return a->QueryCustStandardNewBond(id); },
         930004,
         "biz_adapter_bond.QueryCustStandardNewBondRequest",
         {},
         {},
         {1}},
        {"QueryBondReverseTradeList",
         [](ExtTraderApiImpl* a, int id) {
             QueryBondReverseTradeListReq r{};
             // "SH.600000" gives market 1 and code "600000"; query_flag '0' is expected as the
             // string "0".
             Put(r.symbol, "SH.600000");
             Put(r.order_sno, "SN");
             r.query_flag = '0';
             r.query_num = 9;
             Put(r.pos_str, "P8");
             return a->QueryBondReverseTradeList(&r, id);
         },
         930006,
         "biz_adapter_bond.QueryBondReverseTradeListRequest",
         {"market: 1", "code: \"600000\"", "order_sno: \"SN\"", "query_flag: \"0\"", "query_num: 9",
          "pos_str: \"P8\""},
         {},
         {1, 4, 5, 6, 7, 8, 9}},
        {"QueryUnexpiredBondReverseInfo",
         [](ExtTraderApiImpl* a, int id) {
             QueryUnexpiredBondReverseInfoReq r{};
             // A paging-only query: a count and a position string.
             r.query_num = 10;
             Put(r.pos_str, "P9");
             return a->QueryUnexpiredBondReverseInfo(&r, id);
         },
         930008,
         "biz_adapter_bond.QueryUnexpiredBondReverseInfoRequest",
         {"query_num: 10", "pos_str: \"P9\""},
         {},
         {1, 4, 5}},
        {"QueryBondPledgeAvailableDiscount",
         [](ExtTraderApiImpl* a, int id) {
             QueryBondPledgeAvailableDiscountReq r{};
             // Same shape as the previous row: a count and a position string.
             r.query_num = 11;
             Put(r.pos_str, "PA");
             return a->QueryBondPledgeAvailableDiscount(&r, id);
         },
         930012,
         "biz_adapter_bond.QueryBondPledgeAvailableDiscountRequest",
         {"query_num: 11", "pos_str: \"PA\""},
         {},
         {1, 4, 5}},
    };
}

// The uuid texts of a decoded request ("order_uuid: ..." / "cancel_uuid: ...").
std::vector<std::string> Uuids(const std::string& text) {
    // Collects the quoted value of every order_uuid and cancel_uuid line, at any depth. Capture
    // group 2 is the text between the quotes.
    std::vector<std::string> out;
    std::regex re("(order|cancel)_uuid: \"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it)
        out.push_back((*it)[2]);
    return out;
}

// For each row, a fresh fixture is built and the call is made. The test then checks the single
// sent message's header, the decoded body, the top-level fields, the terminal text, and that each
// uuid is well formed and never reused across rows.
TEST(BondOps, EveryOperationSendsItsRequest) {
    const std::vector<BondRequestRow> rows = BondRequestRows();
    // Keeps the table and the expected uuid count in step. A row added to BondRequestRows must
    // also change this number.
    ASSERT_EQ(rows.size(), 27u);
    std::set<std::string> uuids;
    // Incremented before each call, so the rows use ids 701 to 727. Each message's seqno must
    // equal its own row's id.
    int id = 700;
    for (const BondRequestRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new fixture for each row, so Sent() holds only this row's message.
        ExtApiUnderTest t;
        // Account 0 is set to market SH with secuid "A100". SH operations are therefore expected
        // to send that secuid, while SZ ones send none.
        t.api->session().UpdateLoginState([](LoginState& s) {
            CopyText(s.login_rsp.accounts[0].market, "SH");
            CopyText(s.login_rsp.accounts[0].secuid, "A100");
        });
        // An earlier failure never survives a call.
        RaiseError(14001, "earlier failure");
        ++id;
        // ASSERT ends this row at once on a nonzero result and prints the thread's error text.
        ASSERT_EQ(row.call(t.api, id), 0) << GetLastErrorInfo()->errmsg;
        // Combined with the RaiseError above, these two checks require a successful call to clear
        // the thread's error record, both code and message.
        EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
        EXPECT_STREQ(GetLastErrorInfo()->errmsg, "");
        std::vector<zor::Htpp> sent = t.link->Sent();
        // Each operation must send exactly one message.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].msgtype(), row.msgtype);
        EXPECT_EQ(sent[0].seqno(), id);
        // The message guid must be exactly 32 lower-case hex digits.
        EXPECT_TRUE(std::regex_match(sent[0].msg_guid(), std::regex("[0-9a-f]{32}")))
            << sent[0].msg_guid();
        // A newline is prefixed so that the first line also matches the "\n" + line + "\n"
        // pattern. That pattern forces whole-line matches, so "  qty: 10" cannot match a longer
        // value.
        const std::string text = "\n" + ProtocDecode(row.type, sent[0].data());
        for (const std::string& line : row.lines)
            EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos)
                << "missing: " << line << "\n"
                << text;
        // Fields of the detail are looked for after "detail {" (fix_param has
        // fields of the same names).
        const size_t detail_at = text.find("\ndetail {");
        // Everything from "detail {" to the end of the text. With no detail block this is empty,
        // and every two-blank unset entry then passes.
        const std::string detail = detail_at == std::string::npos ? "" : text.substr(detail_at);
        for (const std::string& unset : row.unset) {
            // rfind with position 0 is a starts-with test: two leading blanks select the detail
            // text, otherwise the whole text.
            const std::string& where = unset.rfind("  ", 0) == 0 ? detail : text;
            EXPECT_EQ(where.find("\n" + unset), std::string::npos) << "set: " << unset << "\n"
                                                                   << text;
        }
        // Top-level field numbers of the raw bytes must equal the row's set exactly, as parsed by
        // RawTopFields.
        EXPECT_EQ(RawTopFields(sent[0].data()), row.top) << text;
        // The terminal text: the caller's for the bond order, else the login's.
        if (row.msgtype != 930002) {
            // The fixture's login terminal text is expected inside the nested block of every other
            // operation.
            EXPECT_NE(text.find("  terminal_info: \"login terminal\"\n"), std::string::npos)
                << text;
        }
        for (const std::string& u : Uuids(text)) {
            // Each uuid must be lower-case hex in the 8-4-4-4-12 form, with version digit 4 and
            // variant digit 8, 9, a or b.
            EXPECT_TRUE(std::regex_match(u, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-"
                                                       "[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
                << u;
            // insert's second member is false when the uuid was already seen, so a uuid reused
            // across any two rows fails here.
            EXPECT_TRUE(uuids.insert(u).second) << "reused: " << u;
        }
    }
    // Every order, reject and cancel draws one: 44, 45, 51, 52, 57, 63, 64, 69.
    EXPECT_EQ(uuids.size(), 8u);
}

// One refused call: the code and the whole text of the thread's record.
struct FailRow {
    // Shown by SCOPED_TRACE to identify which refusal failed.
    const char* name;
    Call call;
    // Expected both as the call's return value and as the thread's recorded error code.
    int code;
    // Compared with the whole recorded error message, not a substring.
    std::string text;
};

// Each row makes one refused call. Row names pair the check that must win with the one it
// precedes. After all rows, a call on a disconnected link is refused too, and the test requires
// that nothing was sent at any point.
TEST(BondOps, RefusalsComeInTheirOrderAndSendNothing) {
    // This order is invalid in more than one way; its symbol has no dot. Which message appears
    // depends on which check the code reaches first.
    BondOrderReq order{};
    Put(order.symbol, "SH110059");
    order.side = 1;
    NegotiatedRepurchaseRejectReq reject{};
    // 'x' is character 120, which the expected text reports as "quotestatus:120".
    reject.quotestatus = 'x';
    NegotiatedRepurchaseOrderReq nro{};
    Put(nro.symbol, "SH.204001");
    // A blank is character 32, hence "quotestatus:32" in the expected text.
    nro.quotestatus = ' ';
    QueryUnexpiredRepurchaseContractReq contract{};
    // "SHX" must be refused even though "SH" is accepted in the request test.
    Put(contract.market, "SHX");
    QueryBondContractBuyBackPledgeOccupyDaysReq days{};
    // "ZZ" is an unknown market name for the occupy-days query.
    Put(days.market, "ZZ");
    QuerySolidChargeOrderReq solid{};
    Put(solid.market, "hk");
    // 600 is over the limit of 500 named in the expected text. The expected message is about the
    // count, not about the "hk" market.
    solid.count = 600;
    const std::vector<FailRow> rows = {
        {"request id before the request",
         [&](ExtTraderApiImpl* a, int) { return a->BondOrder(nullptr, 0, nullptr); }, 14001,
         "Invalid param, request_id:0"},
        {"request before the terminal",
         [&](ExtTraderApiImpl* a, int id) { return a->BondOrder(nullptr, id, nullptr); }, 14001,
         "Invalid param, req is null"},
        {"terminal before the symbol",
         [&](ExtTraderApiImpl* a, int id) { return a->BondOrder(&order, id, ""); }, 14001,
         "Invalid param, len(terminal_info):0"},
        {"symbol before the side",
         [&](ExtTraderApiImpl* a, int id) { return a->BondOrder(&order, id, "T"); }, 14001,
         "Invalid symbol:SH110059, format is market.code, for example SH.600000"},
        {"header-only query: the session",
         [&](ExtTraderApiImpl* a, int) { return a->QueryCustStandardNewBond(0); }, 14001,
         "Invalid param, request_id:0"},
        {"reject: quote status",
         [&](ExtTraderApiImpl* a, int id) { return a->NegotiatedRepurchaseReject(&reject, id); },
         14001, "Invalid param, quotestatus:120"},
        {"order: quote status",
         [&](ExtTraderApiImpl* a, int id) { return a->NegotiatedRepurchaseOrder(&nro, id); }, 14001,
         "Invalid param, quotestatus:32"},
        {"contracts: market",
         [&](ExtTraderApiImpl* a, int id) {
             return a->QueryUnexpiredRepurchaseContract(&contract, id);
         },
         14001, "Invalid market param:SHX"},
        {"occupy days: market",
         [&](ExtTraderApiImpl* a, int id) {
             return a->QueryBondContractBuyBackPledgeOccupyDays(&days, id);
         },
         14001, "Invalid market param:ZZ"},
        {"solid charge: count",
         [&](ExtTraderApiImpl* a, int id) { return a->QuerySolidChargeOrder(&solid, id); }, 14027,
         "Exceed max num, query_num:600 > max:500"},
    };
    // One fixture serves every refusal, so the final Sent() check covers all ten refused calls and
    // the disconnected one.
    ExtApiUnderTest t;
    for (const FailRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Id 77 is passed, but the request-id rows ignore it and pass 0 to reach that check.
        EXPECT_EQ(row.call(t.api, 77), row.code);
        EXPECT_EQ(GetLastErrorInfo()->errcode, row.code);
        EXPECT_EQ(GetLastErrorInfo()->errmsg, row.text);
    }
    // With the fake link marked disconnected, a header-only query must return 14009.
    t.link->connected = false;
    EXPECT_EQ(t.api->QueryRepurchaseIndex(5), 14009);
    // No refused call may put anything on the link.
    EXPECT_TRUE(t.link->Sent().empty());
}

}  // namespace
}  // namespace ext_test
}  // namespace ZOR

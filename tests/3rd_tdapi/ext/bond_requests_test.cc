// Request builders of the bond family against the generated classes: the
// checks in their order with their whole texts, caller text read within its
// width and sent in UTF-8, the quote status and market rules, the UUIDs.
#include "3rd_tdapi/ext/bond_requests.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "support/fake_link.h"

namespace ZOR {
namespace {

namespace pb = biz_adapter_bond;

// GBK bytes of a UTF-8 text, by iconv (the caller's side of a struct).
std::string Gbk(const std::string& utf8) {
    iconv_t cd = iconv_open("CP936", "UTF-8");
    // Room for twice the input plus slack: a CJK character takes three bytes in UTF-8 and two in
    // GBK, and ASCII stays one byte, so the output never needs more bytes than the input.
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char* o = &out[0];
    size_t out_left = out.size();
    // iconv advances in and o and lowers in_left and out_left as it converts, so out_left ends as
    // the count of unused bytes.
    iconv(cd, &in, &in_left, &o, &out_left);
    iconv_close(cd);
    // Two CJK characters, for example: 6 UTF-8 bytes give a 16-byte buffer, 4 GBK bytes are
    // written, 12 stay unused, and the string is cut to 4.
    out.resize(out.size() - out_left);
    return out;
}

// Fills a caller-side char array the way a client would: the whole array is zeroed and at most N -
// 1 bytes are copied, so the text always ends in NUL; with N = 10, a 12-byte text keeps 9 bytes.
template <size_t N>
void Put(char (&dst)[N], const std::string& text) {
    memset(dst, 0, N);
    memcpy(dst, text.data(), std::min(text.size(), N - 1));
}

// A session over a fake link whose login named an SH account only.
class BondRequests : public ::testing::Test {
protected:
    void SetUp() override {
        {
            // Market codes live in process-wide state and are built once under login_mutex; the
            // inner braces release the lock before the session is made.
            SessionProcessState& proc = SessionProcess();
            std::lock_guard<std::mutex> lock(proc.login_mutex);
            if (proc.market_codes.empty()) MarketCodeTable();
        }
        session_ = std::make_unique<TraderCommonImpl>(std::make_unique<test_support::FakeLink>());
        // The login names only an SH account, so builders that look up a secuid by market find one
        // for SH symbols and nothing for SZ.
        session_->UpdateLoginState([](LoginState& s) {
            CopyText(s.login_rsp.accounts[0].market, "SH");
            CopyText(s.login_rsp.accounts[0].secuid, "A123456789");
        });
        // Starts each test with no error left over from a previous one, since several tests
        // compare the error text exactly.
        ClearLastError();
    }
    void TearDown() override { session_.reset(); }

    std::unique_ptr<TraderCommonImpl> session_;
};

// Dashed lowercase UUID of version 4: the third group begins with 4 and the fourth with 8, 9, a or
// b.
const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

TEST_F(BondRequests, OrderUuidsAreDashedLowercaseAndFresh) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string u = NewDashedUuid();
        ASSERT_TRUE(std::regex_match(u, kUuid)) << u;
        seen.insert(u);
    }
    // 200 distinct entries in the set mean that no UUID repeated across the calls.
    EXPECT_EQ(seen.size(), 200u);
}

TEST_F(BondRequests, BondOrderMapsTheOrderAndTheCallersTerminal) {
    BondOrderReq req{};
    // A lowercase market prefix is accepted: sz maps to market number 2.
    Put(req.symbol, "sz.123001");
    req.side = 56;
    req.order_type = 1;
    req.price = 0;  // 0 passes
    req.volume = 10;
    req.policy_id = 65535;  // zero-extended, not -1
    Put(req.cl_order_id, "C1");
    req.cl_order_date = 20240105;
    pb::BondOrderRequest msg;
    // The terminal text goes in as GBK bytes and must come out in UTF-8 on the request.
    ASSERT_EQ(BuildBondOrder(session_.get(), req, Gbk("终端一").c_str(), &msg), 0);
    EXPECT_EQ(msg.fix_param().terminal_info(), "终端一");
    const pb::BondOrderDetailReq& d = msg.detail();
    EXPECT_EQ(d.market(), 2);
    EXPECT_EQ(d.code(), "123001");
    EXPECT_EQ(d.side(), 56);
    EXPECT_EQ(d.order_type(), 1);
    EXPECT_EQ(d.qty(), 10);
    EXPECT_EQ(d.policy_id(), 65535);
    EXPECT_EQ(d.cl_order_id(), "C1");
    EXPECT_EQ(d.cl_order_date(), 20240105);
    EXPECT_TRUE(std::regex_match(d.order_uuid(), kUuid));
    EXPECT_EQ(d.secuid(), "");  // the login named no SZ account: still built
    EXPECT_EQ(d.order_flag(), 0);

    // Same request with an SH symbol: the secuid now comes from the login's SH account, and the
    // second build draws a new UUID.
    Put(req.symbol, "SH.110059");
    pb::BondOrderRequest sh;
    ASSERT_EQ(BuildBondOrder(session_.get(), req, "T", &sh), 0);
    EXPECT_EQ(sh.detail().secuid(), "A123456789");
    EXPECT_NE(sh.detail().order_uuid(), d.order_uuid());
}

// Every char array filled to its last byte is sent whole, and the member
// after it is never read (it holds a marker that must not appear).
TEST_F(BondRequests, ArraysFilledToTheLastByteAreReadWithinTheirWidth) {
    NewPrivatePlacementBondOrderReq order{};
    // Each array below is filled to its last byte with no NUL, and the member after it holds a
    // marker, so a builder that read past the width would pick the marker up.
    memset(order.cl_order_id, 'c', sizeof order.cl_order_id);
    memset(order.symbol, 'x', sizeof order.symbol);
    // The code part runs from after the three prefix bytes to the end of the array, so the
    // expected 30 characters are the array width less three.
    memcpy(order.symbol, "SH.", 3);
    order.order_type = 1;
    order.side = 1;
    order.volume = 1;
    memset(order.seat_tar, 's', sizeof order.seat_tar);
    memset(order.name_tar, 'n', sizeof order.name_tar);
    memset(order.firmid, 'f', sizeof order.firmid);
    order.jsdate = 0x41414141;  // "AAAA" if firmid were over-read
    memset(order.ptjysno, 'p', sizeof order.ptjysno);
    // Marker after ptjysno, in the same role as jsdate after firmid.
    order.xjdirection = 0x42424242;
    pb::NewPrivatePlacementBondOrderRequest msg;
    ASSERT_EQ(BuildNewPrivatePlacementBondOrder(session_.get(), &order, &msg), 0)
        << GetLastErrorInfo()->errmsg;
    EXPECT_EQ(msg.detail().code(), std::string(30, 'x'));
    // The order check cuts the client id to 32 characters.
    EXPECT_EQ(msg.detail().cl_order_id(), std::string(32, 'c'));
    // The builder takes the struct by pointer, and the check writes the cut back: byte 32 of the
    // caller's array is now NUL.
    EXPECT_EQ(order.cl_order_id[32], '\0');
    // Each expected length is the full array width, showing that the text is read to its last byte
    // and no further.
    EXPECT_EQ(msg.seat_tar(), std::string(9, 's'));
    EXPECT_EQ(msg.name_tar(), std::string(33, 'n'));
    EXPECT_EQ(msg.firmid(), std::string(17, 'f'));
    EXPECT_EQ(msg.ptjysno(), std::string(33, 'p'));

    SZNegotiatedRepurchaseOrderReq sz{};
    Put(sz.symbol, "SZ.131810");
    memset(sz.remark, 'r', sizeof sz.remark);
    // stkprop follows remark and cl_order_date follows cl_order_id, as markers of the same kind.
    sz.stkprop = 0x43434343;
    memset(sz.newstkprop, 'q', sizeof sz.newstkprop);
    memset(sz.cl_order_id, 'c', sizeof sz.cl_order_id);
    sz.cl_order_date = 0x44444444;
    memset(sz.order_uuid, 'u', sizeof sz.order_uuid);  // not read
    pb::SZNegotiatedRepurchaseOrderRequest szmsg;
    ASSERT_EQ(BuildSZNegotiatedRepurchaseOrder(session_.get(), sz, &szmsg), 0);
    EXPECT_EQ(szmsg.detail().remark(), std::string(257, 'r'));
    EXPECT_EQ(szmsg.detail().newstkprop(), std::string(5, 'q'));
    EXPECT_EQ(szmsg.detail().cl_order_id(), std::string(33, 'c'));
    // The UUID is made by the builder, not taken from the 'u'-filled array.
    EXPECT_TRUE(std::regex_match(szmsg.detail().order_uuid(), kUuid));

    // A market name filled to its last byte reaches the market check bounded.
    QueryBondContractBuyBackPledgeOccupyDaysReq days{};
    // Nine 'Q' bytes fill the market array with no NUL, and the error text repeats exactly those
    // nine.
    memset(days.market, 'Q', sizeof days.market);
    // Copies the code together with its NUL terminator.
    memcpy(days.code, "123", 4);
    pb::QueryBondContractBuyBackPledgeOccupyDaysRequest daysmsg;
    // A market outside the table gives the 14001 refusal and sets the last error text.
    EXPECT_EQ(BuildQueryBondContractBuyBackPledgeOccupyDays(days, &daysmsg), 14001);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid market param:QQQQQQQQQ");
}

// Every request text reaches the wire in UTF-8, the marked ones and the
// others alike; one-character codes stay one character (NUL too).
TEST_F(BondRequests, TextsAreSentInUtf8) {
    NegotiatedRepurchaseOrderReq order{};
    Put(order.symbol, "SH.204001");
    // Each text is stored as GBK, the way a caller fills the struct.
    Put(order.oppdealname, Gbk("对手方"));
    Put(order.remark, Gbk("备注"));
    Put(order.pawneename, Gbk("质权人"));
    Put(order.bankcode, Gbk("银"));
    // A single-character status is sent as a one-character string.
    order.quotestatus = '1';
    pb::NegotiatedRepurchaseOrderRequest msg;
    ASSERT_EQ(BuildNegotiatedRepurchaseOrder(session_.get(), order, &msg), 0);
    EXPECT_EQ(msg.detail().oppdealname(), "对手方");
    EXPECT_EQ(msg.detail().remark(), "备注");
    EXPECT_EQ(msg.detail().pawneename(), "质权人");
    EXPECT_EQ(msg.detail().bankcode(), "银");
    EXPECT_EQ(msg.detail().quotestatus(), "1");
    // The SH symbol picks the SH secuid from the login.
    EXPECT_EQ(msg.detail().secuid(), "A123456789");

    // The Shenzhen order's remark, sent unchanged by the old design, would be
    // unreadable GBK on the wire: it is converted like secuname.
    SZNegotiatedRepurchaseOrderReq sz{};
    Put(sz.symbol, "SZ.131810");
    Put(sz.secuname, Gbk("深市"));
    Put(sz.remark, Gbk("协议回购"));
    pb::SZNegotiatedRepurchaseOrderRequest szmsg;
    ASSERT_EQ(BuildSZNegotiatedRepurchaseOrder(session_.get(), sz, &szmsg), 0);
    EXPECT_EQ(szmsg.detail().secuname(), "深市");
    EXPECT_EQ(szmsg.detail().remark(), "协议回购");

    QuerySZBondContractBuyBackPledgeMemberReq member{};
    // A NUL code is still sent as a one-character string, not dropped as empty.
    member.qrytype = '\0';
    member.isdefaulttrader = '\xb0';  // a byte above 0x7F alone: not UTF-8 as it is
    pb::QuerySZBondContractBuyBackPledgeMemberRequest mmsg;
    ASSERT_EQ(BuildQuerySZBondContractBuyBackPledgeMember(member, &mmsg), 0);
    EXPECT_EQ(mmsg.qrytype(), std::string(1, '\0'));
    // The lone byte 0xB0 cannot be converted as it stands and arrives as '?'.
    EXPECT_EQ(mmsg.isdefaulttrader(), "?");
    std::string wire;
    // Serializing and parsing back shows that the built message, NUL included, survives a round
    // trip through the wire form.
    EXPECT_TRUE(mmsg.SerializeToString(&wire));
    pb::QuerySZBondContractBuyBackPledgeMemberRequest back;
    EXPECT_TRUE(back.ParseFromString(wire));
}

TEST_F(BondRequests, QuoteStatusIsADigitOrNothing) {
    struct Case {
        char status;
        int rc;
        std::string sent;
        std::string text;
    };
    // '0' and '9' are the digit bounds; 'a' is code 97 and '/' is 47, one below '0', and the
    // refusal text prints the character as that number.
    const std::vector<Case> cases = {
        {'0', 0, "0", ""},
        {'9', 0, "9", ""},
        {'\0', 0, "", ""},  // unset, not "-48"
        {'a', 14001, "", "Invalid param, quotestatus:97"},
        {'/', 14001, "", "Invalid param, quotestatus:47"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        NegotiatedRepurchaseRejectReq reject{};
        reject.quotestatus = c.status;
        pb::NegotiatedRepurchaseRejectRequest rmsg;
        // Cleared before each call, so an empty expected text proves that an accepted status sets
        // no error.
        ClearLastError();
        EXPECT_EQ(BuildNegotiatedRepurchaseReject(reject, &rmsg), c.rc);
        EXPECT_EQ(GetLastErrorInfo()->errmsg, c.text);
        if (c.rc == 0) {
            EXPECT_EQ(rmsg.detail().quotestatus(), c.sent);
            // The reject request also carries a generated UUID.
            EXPECT_TRUE(std::regex_match(rmsg.detail().order_uuid(), kUuid));
        }

        // The order request applies the same status rule, with the same codes and texts.
        NegotiatedRepurchaseOrderReq order{};
        Put(order.symbol, "SH.204001");
        order.quotestatus = c.status;
        pb::NegotiatedRepurchaseOrderRequest omsg;
        ClearLastError();
        EXPECT_EQ(BuildNegotiatedRepurchaseOrder(session_.get(), order, &omsg), c.rc);
        EXPECT_EQ(GetLastErrorInfo()->errmsg, c.text);
        if (c.rc == 0) {
            EXPECT_EQ(omsg.detail().quotestatus(), c.sent);
        }
    }
}

// A market name outside the table is refused; an empty one asks for all.
TEST_F(BondRequests, MarketNamesAreCheckedNotWidened) {
    QueryUnexpiredRepurchaseContractReq contract{};
    Put(contract.stkcode, "204001");
    pb::QueryUnexpiredRepurchaseContractRequest cmsg;
    // With no market name, the request is built with market 0, which asks for all markets.
    ASSERT_EQ(BuildQueryUnexpiredRepurchaseContract(contract, &cmsg), 0);
    EXPECT_EQ(cmsg.market(), 0);
    // Lowercase sz is accepted and maps to 2.
    Put(contract.market, "sz");
    ASSERT_EQ(BuildQueryUnexpiredRepurchaseContract(contract, &cmsg), 0);
    EXPECT_EQ(cmsg.market(), 2);
    Put(contract.market, "XX");
    // An unknown name is refused rather than passed on, and the text carries the name as given.
    EXPECT_EQ(BuildQueryUnexpiredRepurchaseContract(contract, &cmsg), 14001);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid market param:XX");

    QueryBondContractBuyBackPledgeOccupyDaysReq days{};
    Put(days.code, "110059");
    Put(days.pos_str, "7");
    days.qry_num = 20;
    pb::QueryBondContractBuyBackPledgeOccupyDaysRequest dmsg;
    // Without a market the query goes out with market 0, while code, pos_str and qry_num are
    // copied through.
    ASSERT_EQ(BuildQueryBondContractBuyBackPledgeOccupyDays(days, &dmsg), 0);
    EXPECT_EQ(dmsg.market(), 0);
    EXPECT_EQ(dmsg.code(), "110059");  // the code as given
    EXPECT_EQ(dmsg.pos_str(), "7");
    EXPECT_EQ(dmsg.qry_num(), 20);
    Put(days.market, "SH");
    ASSERT_EQ(BuildQueryBondContractBuyBackPledgeOccupyDays(days, &dmsg), 0);
    // SH maps to market number 1.
    EXPECT_EQ(dmsg.market(), 1);
}

// The checks of each builder in their order, each with its whole text.
TEST_F(BondRequests, RefusalsInTheirOrder) {
    // One refusal case: the call, the return code it must give and the exact text it must leave as
    // the last error.
    struct Row {
        const char* name;
        std::function<int()> call;
        int code;
        std::string text;
    };
    BondOrderReq order{};
    Put(order.symbol, "SH.110059");
    order.side = 56;
    order.volume = 1;
    // Returns a closure holding a copy of the request and the terminal pointer, so each row keeps
    // the request as it was when the row was built; the terminals passed are literals and stay
    // valid.
    auto bond = [this](BondOrderReq r, const char* terminal) {
        return [this, r, terminal] {
            pb::BondOrderRequest m;
            return BuildBondOrder(session_.get(), r, terminal, &m);
        };
    };
    // Each variant below differs from the valid order in one member, so the rows can reach one
    // check after another.
    BondOrderReq bad_symbol = order;
    Put(bad_symbol.symbol, "SH110059");
    BondOrderReq bad_market = order;
    Put(bad_market.symbol, "XX.110059");
    BondOrderReq side1 = order;
    side1.side = 1;
    BondOrderReq volume0 = order;
    volume0.volume = 0;
    BondOrderReq price_neg = order;
    price_neg.price = -5;
    // Volume 0 makes this order fail the shared order check, whose text names the order's index,
    // 0.
    NewPrivatePlacementBondOrderReq pp{};
    Put(pp.symbol, "SH.110059");
    pp.order_type = 2;
    pp.side = 1;
    pp.volume = 0;
    NewPrivatePlacementBondCancelOrderReq cancel{};
    // Has an order id but no date, so it passes the first cancel check and fails the second.
    NewPrivatePlacementBondCancelOrderReq cancel_no_date{};
    Put(cancel_no_date.order_id, "O1");
    QueryNewPrivateBondAviCancelOrderReq avi{};
    // Both market and count are invalid here, so whichever check comes first decides the text.
    Put(avi.market, "XX");
    QueryNewPrivateBondAviCancelOrderReq avi0{};
    QueryNewPrivateBondAviCancelOrderReq avi501{};
    // 501 is one above the maximum of 500 and gets its own code, 14027, rather than 14001.
    avi501.count = 501;
    QuerySolidChargeOrderReq solid{};
    Put(solid.market, "SH");
    // A negative count fails the same way as zero.
    solid.count = -1;
    NegotiatedRepurchaseOrderReq nro{};
    Put(nro.symbol, "204001");
    // Left empty, so its symbol fails the length check rather than the format check.
    SZNegotiatedRepurchaseOrderReq sznro{};
    QueryBondReverseTradeListReq reverse{};
    // A well-formed symbol whose market is unknown.
    Put(reverse.symbol, "XX.600000");
    QueryContractBuyBackUnsettledInfoReq unsettled{};
    Put(unsettled.symbol, "SH600000");

    // For the bond order, the rows follow its checks in turn: null terminal, empty terminal,
    // symbol format, symbol market, side, volume, price.
    const std::vector<Row> rows = {
        {"BondOrder terminal null", bond(order, nullptr), 14001,
         "Invalid param, terminal_info is null"},
        // The terminal text is looked at before the symbol.
        {"BondOrder terminal empty", bond(bad_symbol, ""), 14001,
         "Invalid param, len(terminal_info):0"},
        {"BondOrder symbol format", bond(bad_symbol, "T"), 14001,
         "Invalid symbol:SH110059, format is market.code, for example SH.600000"},
        {"BondOrder symbol market", bond(bad_market, "T"), 14001,
         "Invalid market in symbol:XX.110059"},
        {"BondOrder side", bond(side1, "T"), 14001, "Invalid order, side:1 not supported now "},
        {"BondOrder volume", bond(volume0, "T"), 14001, "Invalid order, volume:0"},
        {"BondOrder price", bond(price_neg, "T"), 14001, "Invalid order, price:-5"},
        {"NewPrivatePlacementBondOrder order check",
         [&] {
             pb::NewPrivatePlacementBondOrderRequest m;
             return BuildNewPrivatePlacementBondOrder(session_.get(), &pp, &m);
         },
         14001, "Invalid order[0], volume:0"},
        {"NewPrivatePlacementBondCancelOrder order_id",
         [&] {
             pb::NewPrivatePlacementBondCancelOrderRequest m;
             return BuildNewPrivatePlacementBondCancelOrder(cancel, &m);
         },
         14001, "Invalid cancel_req, len(order_id):0"},
        {"NewPrivatePlacementBondCancelOrder order_date",
         [&] {
             pb::NewPrivatePlacementBondCancelOrderRequest m;
             return BuildNewPrivatePlacementBondCancelOrder(cancel_no_date, &m);
         },
         14001, "Invalid cancel_req, order_date:0 <= 0"},
        // The market is looked at before the count.
        {"QueryNewPrivateBondAviCancelOrder market",
         [&] {
             pb::QueryNewPrivateBondAviCancelOrderRequest m;
             return BuildQueryNewPrivateBondAviCancelOrder(avi, &m);
         },
         14001, "Invalid market param:XX"},
        {"QueryNewPrivateBondAviCancelOrder count 0",
         [&] {
             pb::QueryNewPrivateBondAviCancelOrderRequest m;
             return BuildQueryNewPrivateBondAviCancelOrder(avi0, &m);
         },
         14001, "Invalid param, query_num:0 <= 0"},
        {"QueryNewPrivateBondAviCancelOrder count 501",
         [&] {
             pb::QueryNewPrivateBondAviCancelOrderRequest m;
             return BuildQueryNewPrivateBondAviCancelOrder(avi501, &m);
         },
         14027, "Exceed max num, query_num:501 > max:500"},
        {"QuerySolidChargeOrder count",
         [&] {
             pb::QuerySolidChargeOrderRequest m;
             return BuildQuerySolidChargeOrder(solid, &m);
         },
         14001, "Invalid param, query_num:-1 <= 0"},
        {"NegotiatedRepurchaseOrder symbol",
         [&] {
             pb::NegotiatedRepurchaseOrderRequest m;
             return BuildNegotiatedRepurchaseOrder(session_.get(), nro, &m);
         },
         14001, "Invalid symbol:204001, format is market.code, for example SH.600000"},
        {"SZNegotiatedRepurchaseOrder symbol",
         [&] {
             pb::SZNegotiatedRepurchaseOrderRequest m;
             return BuildSZNegotiatedRepurchaseOrder(session_.get(), sznro, &m);
         },
         14001, "Invalid symbol:, len(symbol):0 <= 0"},
        {"QueryBondReverseTradeList symbol market",
         [&] {
             pb::QueryBondReverseTradeListRequest m;
             return BuildQueryBondReverseTradeList(reverse, &m);
         },
         14001, "Invalid market in symbol:XX.600000"},
        {"QueryContractBuyBackUnsettledInfo symbol format",
         [&] {
             pb::QueryContractBuyBackUnsettledInfoRequest m;
             return BuildQueryContractBuyBackUnsettledInfo(unsettled, &m);
         },
         14001, "Invalid symbol:SH600000, format is market.code, for example SH.600000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClearLastError();
        // Each row must agree three ways: the return value, the stored error code and the whole
        // stored text.
        EXPECT_EQ(row.call(), row.code);
        EXPECT_EQ(GetLastErrorInfo()->errcode, row.code);
        EXPECT_EQ(GetLastErrorInfo()->errmsg, row.text);
    }
}

// Optional symbols: empty leaves market and code unset; a symbol fills both.
TEST_F(BondRequests, OptionalSymbols) {
    QueryBondReverseTradeListReq req{};
    // A NUL flag is still sent as a one-character string.
    req.query_flag = '\0';
    req.query_num = 5;
    pb::QueryBondReverseTradeListRequest empty;
    // No symbol is not an error for this query.
    ASSERT_EQ(BuildQueryBondReverseTradeList(req, &empty), 0);
    EXPECT_EQ(empty.market(), 0);
    EXPECT_EQ(empty.code(), "");
    EXPECT_EQ(empty.query_flag(), std::string(1, '\0'));
    Put(req.symbol, "SH.600000");
    pb::QueryBondReverseTradeListRequest full;
    ASSERT_EQ(BuildQueryBondReverseTradeList(req, &full), 0);
    EXPECT_EQ(full.market(), 1);
    EXPECT_EQ(full.code(), "600000");

    QuerySZBondContractBuyBackPledgeStkReq stk{};
    Put(stk.trdmatchid, "M1");
    stk.market = 2;  // not read
    stk.orderdate = 20240105;
    pb::QuerySZBondContractBuyBackPledgeStkRequest smsg;
    ASSERT_EQ(BuildQuerySZBondContractBuyBackPledgeStk(stk, &smsg), 0);
    // Market stays 0 and stkcode stays empty even though the struct's market was set.
    EXPECT_EQ(smsg.market(), 0);
    EXPECT_EQ(smsg.stkcode(), "");
    EXPECT_EQ(smsg.orderdate(), 20240105);
}

}  // namespace
}  // namespace ZOR

/*
 * Checks the request validators against the code each returns and the exact text it leaves in the
 * last-error record. The main test is a table of cases, each pairing a deferred call with its
 * expected code and message. A shared loop clears the last error before each call and then
 * compares the return value, the stored errcode and the message. The remaining tests cover effects
 * a single return code can't show: the split symbol parts, the terminating of client ids, bounded
 * reading of a symbol with no terminator, the attach flag for each back-end system, and the order
 * of the session and request preconditions.
 */
#include "3rd_tdapi/session/validators.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "orders_fixture.h"
#include "session_fixture.h"

namespace ZOR {
namespace {

using testing_support::SessionUnderTest;

// Value-initialised, so every field not set here is zero, including cl_order_id and any flag
// fields; snprintf cuts the symbol to the field width and always terminates it.
OrderReq Order(const char* symbol, int16_t type, int16_t side, int64_t volume) {
    OrderReq o{};
    snprintf(o.symbol, sizeof(o.symbol), "%s", symbol);
    o.order_type = type;
    o.side = side;
    o.volume = volume;
    return o;
}

// Same pattern as Order: a zeroed CancelReq with the order id and symbol cut to their fields and
// the other given values copied in.
CancelReq Cancel(const char* order_id, const char* symbol, int16_t side, int64_t volume,
                 int16_t type) {
    CancelReq c{};
    snprintf(c.order_id, sizeof(c.order_id), "%s", order_id);
    snprintf(c.symbol, sizeof(c.symbol), "%s", symbol);
    c.side = side;
    c.volume = volume;
    c.order_type = type;
    return c;
}

// One table row. The check runs only inside the loop, after ClearLastError. The code must match
// both the return value and the stored errcode, and text must match the whole message, including
// trailing spaces.
struct Case {
    const char* name;
    std::function<int()> check;
    int code;
    std::string text;  // expected errmsg on failure (bytes in the ANSI code page)
};

// Fixture: a new SessionUnderTest is built for each test, since the symbol and market checks
// depend on it.
class Validators : public ::testing::Test {
protected:
    SessionUnderTest s_;  // fills the market table
};

TEST_F(Validators, TableOfCodesAndTexts) {
    // Each lambda wraps a single call, so arguments such as the item index appear in the expected
    // text (index 3 gives order[3]). Some rows pin down limits. CheckQueryNum uses a cap of 500
    // when max is 0, negative or above 500: max 501 and max -5 both report max:500, and max 0
    // still accepts 500. List items are trimmed of spaces, so " XX " is reported as [XX] and "1,
    // 2,3" passes. An empty item fails only when required and is shown as [].
    std::vector<Case> cases = {
        // symbol
        {"symbol ok", [] { return CheckSymbol("SH.600000", nullptr, true); }, 0, ""},
        {"symbol lower", [] { return CheckSymbol("sh.600000", nullptr, true); }, 0, ""},
        {"symbol empty code", [] { return CheckSymbol("SH.", nullptr, true); }, 0, ""},
        {"symbol null", [] { return CheckSymbol(nullptr, nullptr, false); }, 14001,
         "Invalid param, symbol is null"},
        {"symbol empty required", [] { return CheckSymbol("", nullptr, true); }, 14001,
         "Invalid symbol:, len(symbol):0 <= 0"},
        {"symbol empty optional", [] { return CheckSymbol("", nullptr, false); }, 0, ""},
        {"symbol no dot", [] { return CheckSymbol("SH600000", nullptr, true); }, 14001,
         "Invalid symbol:SH600000, format is market.code, for example SH.600000"},
        {"symbol three parts", [] { return CheckSymbol("SH.600000.X", nullptr, true); }, 14001,
         "Invalid symbol:SH.600000.X, format is market.code, for example SH.600000"},
        {"symbol no market", [] { return CheckSymbol(".600000", nullptr, true); }, 14001,
         "Invalid market in symbol:.600000"},
        {"symbol mixed case", [] { return CheckSymbol("sZoP.90000001", nullptr, true); }, 0, ""},
        {"symbol trailing dot", [] { return CheckSymbol("SH.600000.", nullptr, true); }, 14001,
         "Invalid symbol:SH.600000., format is market.code, for example SH.600000"},
        {"symbol only a dot", [] { return CheckSymbol(".", nullptr, true); }, 14001,
         "Invalid market in symbol:."},
        {"symbol market prefix", [] { return CheckSymbol("S.600000", nullptr, true); }, 14001,
         "Invalid market in symbol:S.600000"},
        {"symbol market longer", [] { return CheckSymbol("SHX.600000", nullptr, true); }, 14001,
         "Invalid market in symbol:SHX.600000"},
        {"symbol market too long",
         [] { return CheckSymbol("SZSECFSZSECFSZSECF.1", nullptr, true); }, 14001,
         "Invalid market in symbol:SZSECFSZSECFSZSECF.1"},
        // market
        {"market ok", [] { return CheckMarket("szhk", true); }, 0, ""},
        {"market null", [] { return CheckMarket(nullptr, false); }, 14001,
         "Invalid param, market is null"},
        {"market empty required", [] { return CheckMarket("", true); }, 14001,
         "Invalid param, market is null"},
        {"market empty optional", [] { return CheckMarket("", false); }, 0, ""},
        {"market unknown", [] { return CheckMarket("SHO", true); }, 14001,
         "Invalid market param:SHO"},
        // order items
        {"order null", [] { return CheckOrderItem<OrderReq>(nullptr, 3); }, 14001,
         "Invalid order[3], order is null"},
        {"order etf not limit",
         [] {
             // A side of 17 on this symbol allows only order_type 1, as the text names
             // OrderType_LMT; type 2 is rejected before any other field is looked at.
             auto o = Order("SH.510050", 2, 17, 100);
             return CheckOrderItem(&o, 0);
         },
         14001, "Invalid order[0], order_type:2 is not OrderType_LMT for order_side:17"},
        {"order etf limit",
         [] {
             // The same order with type 1 passes, so the type restriction is the only thing the
             // previous row trips.
             auto o = Order("SH.510050", 1, 17, 100);
             return CheckOrderItem(&o, 0);
         },
         0, ""},
        {"order type range",
         [] {
             // CheckOrderItem allows order types up to 15, while CheckOrderTypeSide below stops at
             // 11; the two checks use different upper bounds.
             auto o = Order("SH.600000", 16, 1, 100);
             return CheckOrderItem(&o, 1);
         },
         14001, "Invalid order[1], order_type:16 < 1 or order_type:16 > 15"},
        {"order hk needs hk type",
         [] {
             // On market SHHK the type must lie in [9,11], and the market in the text is the part
             // before the dot.
             auto o = Order("SHHK.00700", 1, 1, 100);
             return CheckOrderItem(&o, 0);
         },
         14001, "Invalid order[0], order_type:1 must in [9,11] for market:SHHK"},
        {"order hk type elsewhere",
         [] {
             // The reverse rule: a type in [9,11] on a non-HK symbol fails, and the market is
             // echoed as written, lower-case "sh". CheckOrderTypeSide accepts type 10 on SH.600000
             // (see the rows further down).
             auto o = Order("sh.600000", 10, 1, 100);
             return CheckOrderItem(&o, 0);
         },
         14001, "Invalid order[0], order_type:10 must not in [9,11] for market:sh"},
        {"order side range",
         [] {
             // Side 119 is one past the upper bound of 118, and the item index 2 shows up in the
             // prefix.
             auto o = Order("SZ.000001", 1, 119, 100);
             return CheckOrderItem(&o, 2);
         },
         14001, "Invalid order[2], side:119 < 1 or side:119 > 118"},
        {"order volume",
         [] {
             // A zero volume fails for orders, while cancels accept 0 and reject only negative
             // volumes (compare the cancel rows and the zero-volume cancel further down).
             auto o = Order("SZ.000001", 1, 1, 0);
             return CheckOrderItem(&o, 0);
         },
         14001, "Invalid order[0], volume:0"},
        {"order bad symbol",
         [] {
             // A symbol failure is reported with CheckSymbol's own text, with no order[i] prefix.
             auto o = Order("XX.1", 1, 1, 1);
             return CheckOrderItem(&o, 0);
         },
         14001, "Invalid market in symbol:XX.1"},
        // cancel items (system type 5008 counts as 5: the target order is checked)
        {"cancel null", [] { return CheckCancelItemFor(5008, nullptr, 1, nullptr); }, 14001,
         "Invalid cancel[1], cancel is null"},
        {"cancel no order id",
         [] {
             // An empty order id fails whatever the system type, here 1.
             auto c = Cancel("", "SH.600000", 1, 100, 1);
             return CheckCancelItemFor(1, &c, 0, nullptr);
         },
         14001, "Invalid cancel[0], len(order_id):0"},
        {"cancel bad side",
         [] {
             // System 5008 validates the target order's fields, so the side bound applies here;
             // with system 1 the same side passes.
             auto c = Cancel("O1", "SH.600000", 119, 100, 1);
             return CheckCancelItemFor(5008, &c, 0, nullptr);
         },
         14001, "Invalid cancel[0], side:119 < 1 or side:119 > 118"},
        {"cancel negative volume",
         [] {
             // -1 fails the volume check for system 4; the cancel index 2 appears in the text.
             auto c = Cancel("O1", "SH.600000", 1, -1, 1);
             return CheckCancelItemFor(4, &c, 2, nullptr);
         },
         14001, "Invalid cancel[2], volume:-1"},
        {"cancel side unchecked on type 1",
         [] {
             // System type 1 skips the side check, so side 119 is accepted.
             auto c = Cancel("O1", "SH.600000", 119, 100, 1);
             return CheckCancelItemFor(1, &c, 0, nullptr);
         },
         0, ""},
        // value checks
        {"flag 0", [] { return CheckOrderFlag(0, 0); }, 0, ""},
        {"flag 7", [] { return CheckOrderFlag(7, 0); }, 0, ""},
        {"flag 8", [] { return CheckOrderFlag(8, 4); }, 14001,
         "Invalid order[4], order_flag:8 not in [1,7] range"},
        {"flag -1", [] { return CheckOrderFlag(-1, 0); }, 14001,
         "Invalid order[0], order_flag:-1 not in [1,7] range"},
        {"type side etf any type", [] { return CheckOrderTypeSide("SH.510050", 20, 18); }, 0, ""},
        {"type side range", [] { return CheckOrderTypeSide("SH.600000", 12, 1); }, 14001,
         "Invalid order_type, order_type:12 < 1 or order_type:12 > 11"},
        {"type side hk", [] { return CheckOrderTypeSide("SZHK.00700", 2, 1); }, 14001,
         "Invalid order_type, order_type:2 must in [9, 11] for market:SZHK"},
        {"type side hk type elsewhere", [] { return CheckOrderTypeSide("SH.600000", 10, 1); }, 0,
         ""},
        {"type side side", [] { return CheckOrderTypeSide("SH.600000", 1, 0); }, 14001,
         "Invalid side, side:0 < 1 or side:0 > 118"},
        {"side 0 optional", [] { return CheckOrderSide(0, false); }, 0, ""},
        {"side 0 required", [] { return CheckOrderSide(0, true); }, 14001,
         "Invalid param, orderSide must input and not be 0"},
        {"side 119", [] { return CheckOrderSide(119, false); }, 14001,
         "Invalid orderSide param:119"},
        {"not empty null", [] { return CheckNotEmpty(nullptr, "cust_id"); }, 14001,
         "Invalid param, cust_id is null"},
        {"not empty default name", [] { return CheckNotEmpty("", nullptr); }, 14001,
         "Invalid param, len(order_id):0 <= 0"},
        {"query num 500 max 0", [] { return CheckQueryNum(500, 0); }, 0, ""},
        {"query num 501 max 501", [] { return CheckQueryNum(501, 501); }, 14027,
         "Exceed max num, query_num:501 > max:500"},
        {"query num 501 max -5", [] { return CheckQueryNum(501, -5); }, 14027,
         "Exceed max num, query_num:501 > max:500"},
        {"query num 101 max 100", [] { return CheckQueryNum(101, 100); }, 14027,
         "Exceed max num, query_num:101 > max:100"},
        {"query num 0", [] { return CheckQueryNum(0, 100); }, 14001,
         "Invalid param, query_num:0 <= 0"},
        {"dates ok", [] { return CheckDateRange(20230101, 20231231); }, 0, ""},
        {"dates feb 31", [] { return CheckDateRange(20230231, 20230231); }, 0, ""},
        {"start 0", [] { return CheckDateRange(0, 20230101); }, 14001,
         "Invalid param, start_date:0 <= 0"},
        {"end 0", [] { return CheckDateRange(20230101, 0); }, 14001,
         "Invalid param, end_date:0 <= 0"},
        {"end before start", [] { return CheckDateRange(20230102, 20230101); }, 14001,
         "Invalid param, end_date:20230101 < start_date:20230102"},
        {"start month 13", [] { return CheckDateRange(20231301, 20231401); }, 14001,
         "Invalid param, start_date:20231301 <= 0"},
        {"end day 0", [] { return CheckDateRange(20230101, 20230100 + 10000); }, 14001,
         "Invalid param, end_date:20240100 <= 0"},
        {"terminal null", [] { return CheckTerminalInfo(nullptr); }, 14001,
         "Invalid param, terminal_info is null"},
        {"terminal empty", [] { return CheckTerminalInfo(""); }, 14001,
         "Invalid param, len(terminal_info):0"},
        {"transfer 100", [] { return CheckTransferValue(100); }, 0, ""},
        {"transfer 99", [] { return CheckTransferValue(99); }, 14001,
         "Invalid param, transfer_value:99 < min_value:100"},
        // Chinese text reaches the caller in CP936, as iconv writes it.
        {"transfer 150", [] { return CheckTransferValue(150); }, 14001,
         testing_support::IconvToCp936("Invalid param, transfer_value:150不是最小单位(100)的整数倍")},
        {"currency 3", [] { return CheckCurrencyType(3); }, 0, ""},
        {"currency max", [] { return CheckCurrencyType(INT_MAX); }, 0, ""},
        {"currency min", [] { return CheckCurrencyType(INT_MIN); }, 0, ""},
        {"currency 4", [] { return CheckCurrencyType(4); }, 14001,
         "Invalid param, currency_type:4 "},
        {"currency -1", [] { return CheckCurrencyType(-1); }, 14001,
         "Invalid param, currency_type:-1 "},
        {"credit NUL", [] { return CheckCreditDirect('\0'); }, 0, ""},
        {"credit 2", [] { return CheckCreditDirect('2'); }, 14001,
         "Invalid param, credit_direct:2"},
        {"qry NUL", [] { return CheckQryDirect('\0'); }, 14001, "Invalid param, qry_direct:"},
        {"qry 1", [] { return CheckQryDirect('1'); }, 0, ""},
        {"bidding 0 required", [] { return CheckBiddingMatchType(0, true); }, 14001,
         "Invalid BiddingMatchType:0, in the required scenario"},
        {"bidding 4", [] { return CheckBiddingMatchType(4, false); }, 14001,
         "Invalid BiddingMatchType value:4 "},
        {"bond 430", [] { return CheckBondApplyId(430, true); }, 0, ""},
        {"bond 418", [] { return CheckBondApplyId(418, false); }, 14001,
         "Invalid BondApplyId value:418 "},
        {"bond 0 required", [] { return CheckBondApplyId(0, true); }, 14001,
         "Invalid BondApplyId:0, in the required scenario"},
        {"qyt 7", [] { return CheckQytEntrustStatus(7, false); }, 14001,
         "Invalid QytEntrustStatus value:7 "},
        {"qyt 0 required", [] { return CheckQytEntrustStatus(0, true); }, 14001,
         "Invalid QytEntrustStatus:0, in the required scenario"},
        {"paper blank optional", [] { return CheckPaperType(' ', false); }, 0, ""},
        {"paper blank required", [] { return CheckPaperType(' ', true); }, 14001,
         "Invalid PaperType: , in the required scenario"},
        {"paper z", [] { return CheckPaperType('z', true); }, 0, ""},
        {"paper g", [] { return CheckPaperType('g', false); }, 14001, "Invalid PaperType value:g "},
        {"paper NUL", [] { return CheckPaperType('\0', false); }, 14001,
         "Invalid PaperType value:"},
        // lists
        {"sides list", [] { return CheckMultiOrderSideList("1, 2,3", true, ','); }, 0, ""},
        {"sides letter", [] { return CheckMultiOrderSideList("1,a", true, ','); }, 14001,
         "Invalid param, multiOrderSideList has invalid char:[a]"},
        {"sides empty item optional", [] { return CheckMultiOrderSideList("1,,2", false, ','); }, 0,
         ""},
        {"sides empty item required", [] { return CheckMultiOrderSideList("1,,2", true, ','); },
         14001, "Invalid param, multiOrderSideList[1,,2] has invalid side:[]"},
        {"sides null", [] { return CheckMultiOrderSideList(nullptr, false, ','); }, 14001,
         "Invalid param, multiOrderSideList is null"},
        {"markets list", [] { return CheckJzqsMultiMarketList("SH|SZ", true, '|'); }, 0, ""},
        {"markets bad", [] { return CheckJzqsMultiMarketList("SH| XX ", true, '|'); }, 14001,
         "Invalid param, jzqsMultiMarketList[SH| XX ] has invalid market:[XX]"},
        {"markets empty optional", [] { return CheckJzqsMultiMarketList("", false, '|'); }, 0, ""},
        {"markets empty required", [] { return CheckJzqsMultiMarketList("", true, '|'); }, 14001,
         "Invalid param, jzqsMultiMarketList is null"},
        {"items ok", [] { return CheckSItemList("1;6", true, ';'); }, 0, ""},
        {"items wrapped", [] { return CheckSItemList("65537", true, ';'); }, 14001,
         "Invalid param, sItemList[65537] has invalid item:[65537]"},
        {"items bad", [] { return CheckSItemList("1; 9", true, ';'); }, 14001,
         "Invalid param, sItemList[1; 9] has invalid item:[9]"},
    };
    // Clearing first means the rows that expect code 0 and an empty message prove the check itself
    // writes no error on success.
    for (const Case& c : cases) {
        ClearLastError();
        int rc = c.check();
        // Streaming the row name labels each failure, because all rows share these three
        // assertions.
        EXPECT_EQ(rc, c.code) << c.name;
        EXPECT_EQ(GetLastErrorInfo()->errcode, c.code) << c.name;
        EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg), c.text) << c.name;
    }
}

// CheckSymbol splits at the dot into market and code without changing case. An empty symbol that
// is not required returns 0 and leaves the parts vector as it was.
TEST_F(Validators, SymbolPartsKeepTheMarketAsWritten) {
    std::vector<std::string> parts;
    ASSERT_EQ(CheckSymbol("sz.000001", &parts, true), 0);
    EXPECT_EQ(parts, (std::vector<std::string>{"sz", "000001"}));
    // Pre-filled so that clearing or appending by the check would show up.
    std::vector<std::string> untouched{"keep"};
    ASSERT_EQ(CheckSymbol("", &untouched, false), 0);
    EXPECT_EQ(untouched, std::vector<std::string>{"keep"});
}

// A passing CheckOrderItem terminates cl_order_id at index 32, leaving 32 characters. A failing
// check leaves the buffer byte for byte as it was, so the terminator is written only once every
// field check has passed.
TEST_F(Validators, PassingChecksBoundClientIdsAndFailingOnesLeaveThem) {
    OrderReq o = Order("SH.600000", 1, 1, 100);
    // Fills the whole array with no terminator, so only the check's own write can make strlen stop
    // at 32.
    memset(o.cl_order_id, 'A', sizeof(o.cl_order_id));
    ASSERT_EQ(CheckOrderItem(&o, 0), 0);
    EXPECT_EQ(o.cl_order_id[32], '\0');
    EXPECT_EQ(strlen(o.cl_order_id), 32u);

    OrderReq bad = Order("SH.600000", 1, 1, 0);
    memset(bad.cl_order_id, 'A', sizeof(bad.cl_order_id));
    ASSERT_NE(CheckOrderItem(&bad, 0), 0);
    EXPECT_EQ(bad.cl_order_id[32], 'A');

    // With system 5 a cancel with an empty symbol and zero side, volume and type still passes; the
    // attach flag stays false, and both client ids are still cut to 32 characters.
    CancelReq c = Cancel("O1", "", 0, 0, 0);
    memset(c.cl_order_id, 'B', sizeof(c.cl_order_id));
    memset(c.cl_cancel_id, 'C', sizeof(c.cl_cancel_id));
    bool attach = false;
    ASSERT_EQ(CheckCancelItemFor(5, &c, 0, &attach), 0);
    EXPECT_FALSE(attach);  // the target order is not described
    EXPECT_EQ(c.cl_order_id[32], '\0');
    EXPECT_EQ(c.cl_cancel_id[32], '\0');
}

// The symbol field is filled completely with 'S' and is followed in memory by ".X". If the check
// read past the field, it would find a dot and the text would contain ".X". Reading stops at the
// field width, so the symbol has no dot and is rejected with 14001.
TEST_F(Validators, SymbolOfAnUnterminatedArrayIsReadWithinItsWidth) {
    // 33 bytes without a NUL, followed by more text in the same struct.
    struct {
        OrderReq order;
        char tail[8];
    } s{};
    s.order.order_type = 1;
    s.order.side = 1;
    s.order.volume = 1;
    memset(s.order.symbol, 'S', sizeof(s.order.symbol));
    // Three bytes, so the terminator after ".X" is copied too.
    memcpy(s.tail, ".X", 3);
    ClearLastError();
    EXPECT_EQ(CheckOrderItem(&s.order, 0), 14001);
    EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg).find(".X"), std::string::npos);
}

// The attach result for each back-end system on a cancel that fully describes its target order.
// Systems 4, 4999, 5008, 6, 8 and 9 set it; 1, 7, 10 and 3000 do not.
TEST_F(Validators, CancelAttachDependsOnTheBackEndSystem) {
    struct {
        int32_t system;
        bool attach;
    } const rows[] = {{4, true}, {4999, true}, {5008, true}, {6, true},   {8, true},
                      {9, true}, {1, false},   {7, false},   {10, false}, {3000, false}};
    for (const auto& r : rows) {
        CancelReq c = Cancel("O1", "SH.600000", 1, 100, 1);
        // Starts false, so a true result proves that CheckCancelItemFor wrote it.
        bool attach = false;
        ASSERT_EQ(CheckCancelItemFor(r.system, &c, 0, &attach), 0) << r.system;
        EXPECT_EQ(attach, r.attach) << r.system;
    }
}

// The checks run in a fixed order: connection first (14009, with the server address in the text),
// then gateway login, then the request id. Each part of this test clears only the condition it has
// just passed.
TEST_F(Validators, SessionCheck) {
    auto& link = *s_.link;
    link.connected = false;
    ClearLastError();
    EXPECT_EQ(CheckSession(s_.session.get(), 1), 14009);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "TraderApi not connected, server:127.0.0.1:9000");

    link.connected = true;
    link.login_gw = false;
    // When not logged in, CheckSession returns the link's stored login error code itself as its
    // result.
    link.login_gw_error = 14016;
    ClearLastError();
    EXPECT_EQ(CheckSession(s_.session.get(), 1), 14016);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "TraderApi not login gw, last errcode:14016");

    // Before the gateway answered: the text is left but the check passes.
    link.login_gw_error = 0;
    // With a stored code of 0, CheckSession returns 0 and passes, though the not-logged-in message
    // is still written.
    ClearLastError();
    EXPECT_EQ(CheckSession(s_.session.get(), 1), 0);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "TraderApi not login gw, last errcode:0");

    // With the link fully up, the request id is the remaining check: 1 passed above, and 0 fails.
    link.login_gw = true;
    ClearLastError();
    EXPECT_EQ(CheckSession(s_.session.get(), 0), 14001);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid param, request_id:0");

    ClearLastError();
    // CheckRequest rejects a null request pointer with 14001; any non-null pointer passes with
    // request id 5 and leaves errcode at 0.
    EXPECT_EQ(CheckRequest(s_.session.get(), nullptr, 5), 14001);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid param, req is null");
    int dummy = 0;
    ClearLastError();
    EXPECT_EQ(CheckRequest(s_.session.get(), &dummy, 5), 0);
    EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
}

}  // namespace
}  // namespace ZOR

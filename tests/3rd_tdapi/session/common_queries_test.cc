// The common query and fund operations: argument refusals with their codes
// and texts, and the fields that go out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "3rd_tdapi/session/error_info.h"
#include "TraderApi.h"
#include "orders_fixture.h"

namespace ZOR {
namespace testing_support {
namespace {

// snprintf cuts the text to N-1 bytes and always terminates it, so a case cannot overrun a fixed
// field.
template <size_t N>
void Put(char (&dst)[N], const char* text) {
    snprintf(dst, N, "%s", text);
}

// name labels a failing case, call makes one request on a fresh session, code is the expected
// return value and text the expected last-error message.
struct Refusal {
    const char* name;
    std::function<int(TraderCommonImpl*)> call;
    int code;
    std::string text;  // bytes in the ANSI code page
};

TEST(CommonQueries, RefusalsGiveTheirCodesAndTexts) {
    const Refusal cases[] = {
        {"order query, option market",
         [](TraderCommonImpl* s) {
             QueryOrderReq r{};
             Put(r.order_id, "O1");
             // An option market is refused for a single order query, though the order list accepts
             // "SZOP" below.
             Put(r.market, "SHOP");
             return s->QueryOrder(&r, 1);
         },
         14001, "Invalid specified market:SHOP, market must be SH, SZ, HK, SHHK, SZHK or NEEQ)"},
        {"order query, null", [](TraderCommonImpl* s) { return s->QueryOrder(nullptr, 1); }, 14001,
         "Invalid param, order_id is null"},
        {"trades by order, empty id",
         [](TraderCommonImpl* s) {
             QueryTradeListByOrderReq r{};
             return s->QueryTradeListByOrder(&r, 1);
         },
         14001, "Invalid param, len(order_id):0 <= 0"},
        {"order list, flag 3",
         [](TraderCommonImpl* s) {
             QueryOrderListReq r{};
             r.query_num = 10;
             // query_flag must lie in [0,2]; both 3 and -1 are refused with the flag's value in
             // the text.
             r.query_flag = 3;
             return s->QueryOrderList(&r, 1);
         },
         14001, "Invalid param, query_flag:3 is not in [0,2] range"},
        {"order list, flag -1",
         [](TraderCommonImpl* s) {
             QueryOrderListReq r{};
             r.query_num = 10;
             r.query_flag = -1;
             return s->QueryOrderList(&r, 1);
         },
         14001, "Invalid param, query_flag:-1 is not in [0,2] range"},
        {"order list, 501",
         [](TraderCommonImpl* s) {
             QueryOrderListReq r{};
             // 500 is the largest page accepted; 501 gives the separate code 14027.
             r.query_num = 501;
             return s->QueryOrderList(&r, 1);
         },
         14027, "Exceed max num, query_num:501 > max:500"},
        {"order list by symbol, null",
         [](TraderCommonImpl* s) {
             // The cast picks the by-symbol overload for the null pointer.
             return s->QueryOrderList(static_cast<QueryOrderListBySymbolReq*>(nullptr), 1);
         },
         14001, "Invalid param, symbol is null"},
        {"trade list, 0",
         [](TraderCommonImpl* s) {
             QueryTradeListReq r{};
             return s->QueryTradeList(&r, 1);
         },
         14001, "Invalid param, query_num:0 <= 0"},
        {"trade list, unknown market",
         [](TraderCommonImpl* s) {
             QueryTradeListReq r{};
             r.query_num = 5;
             Put(r.market, "XX");
             return s->QueryTradeList(&r, 1);
         },
         14001, "Invalid market param:XX"},
        {"position list, 0 checked",
         [](TraderCommonImpl* s) {
             QueryPositionListReq r{};
             // With checking on, page size 0 is refused; the same request with checking off is
             // sent below.
             return s->QueryPositionList(&r, 1, true);
         },
         14001, "Invalid param, query_num:0 <= 0"},
        {"fund, HK", [](TraderCommonImpl* s) { return s->QueryFund("HK", 1); }, 14001,
         "Invalid specified market:HK, market must be SH or SZ"},
        {"transfer, side 3 before the amount",
         [](TraderCommonImpl* s) {
             TransferFundInAndOutReq r{};
             // The side is checked before the amount, so side 3 with the invalid 150 reports the
             // side.
             r.transfer_side = 3;
             r.transfer_value = 150;
             return s->TransferFundInAndOut(&r, 1);
         },
         14001, "Invalid param, transfer_side:3"},
        {"transfer, 150",
         [](TraderCommonImpl* s) {
             TransferFundInAndOutReq r{};
             r.transfer_side = 1;
             // 150 is not a multiple of the 100 unit, so the amount is refused.
             r.transfer_value = 150;
             return s->TransferFundInAndOut(&r, 1);
         },
         // Chinese text reaches the caller in CP936, as iconv writes it.
         14001,
         testing_support::IconvToCp936("Invalid param, transfer_value:150不是最小单位(100)的整数倍")},
        {"transfer, HK",
         [](TraderCommonImpl* s) {
             TransferFundInAndOutReq r{};
             r.transfer_side = 2;
             r.transfer_value = 200;
             Put(r.market, "HK");
             return s->TransferFundInAndOut(&r, 1);
         },
         14001, "Invalid specified market:HK, market must be SH, SZ"},
        {"micro-service, no content",
         [](TraderCommonImpl* s) {
             MicroServiceReq r{};
             Put(r.function_id, "F1");
             Put(r.tar_sys, "27");
             r.request_content = "x";
             // Length 0 is refused even though the content pointer is set.
             r.request_len = 0;
             return s->MicroService(&r, 1);
         },
         14001, "Invalid param, request_content is null or request_len:0 <= 0"},
        {"micro-service, no target",
         [](TraderCommonImpl* s) {
             MicroServiceReq r{};
             Put(r.function_id, "F1");
             // A function id alone is not enough; an empty tar_sys is refused.
             return s->MicroService(&r, 1);
         },
         14001, "Invalid param, len(tar_sys):0 <= 0"},
        {"request id 0", [](TraderCommonImpl* s) { return s->QueryJZJYFund(0); }, 14001,
         "Invalid param, request_id:0"},
    };
    for (const Refusal& c : cases) {
        OrderSession t;
        // A fresh session per case, so the link's sent count and the last error start clean.
        EXPECT_EQ(c.code, c.call(t.session.get())) << c.name;
        EXPECT_EQ(c.text, std::string(GetLastErrorInfo()->errmsg)) << c.name;
        // Each refusal happens before anything reaches the link.
        EXPECT_EQ(0u, t.link->SentCount()) << c.name;
    }
}

TEST(CommonQueries, RequestsCarryTheirFields) {
    OrderSession t;
    QueryOrderReq qo{};
    Put(qo.order_id, "O77");
    // Lower-case "hk" is accepted and sent as market 7; an empty market is sent as 0.
    Put(qo.market, "hk");
    ASSERT_EQ(0, t.session->QueryOrder(&qo, 11));
    auto o = SentMessage<biz_adapter::QueryOrderRequest>(t.link->LastSent());
    EXPECT_EQ(900028, t.link->LastSent().msgtype());
    EXPECT_EQ("O77", o.counter_id());
    EXPECT_EQ(7, o.market());
    Put(qo.market, "");
    ASSERT_EQ(0, t.session->QueryOrder(&qo, 11));
    EXPECT_EQ(0, SentMessage<biz_adapter::QueryOrderRequest>(t.link->LastSent()).market());

    QueryOrderListBySymbolReq bs{};
    // The symbol is split into market 2 and code "000001"; the by-symbol form sets sdk_page and
    // the market form does not.
    Put(bs.symbol, "SZ.000001");
    Put(bs.pos_str, "P1");
    // The maximum page of 500 is accepted.
    bs.query_num = 500;
    ASSERT_EQ(0, t.session->QueryOrderList(&bs, 12));
    auto l = SentMessage<biz_adapter::QueryOrderListRequest>(t.link->LastSent());
    EXPECT_EQ(900020, t.link->LastSent().msgtype());
    EXPECT_EQ(2, l.market());
    EXPECT_EQ("000001", l.code());
    EXPECT_EQ("P1", l.pos_str());
    EXPECT_EQ(500, l.qry_num());
    EXPECT_TRUE(l.sdk_page());

    QueryOrderListReq bm{};
    bm.query_num = 20;
    bm.query_flag = 2;
    // "SZOP" maps to market 11 for the list, and the flag 2 goes out unchanged.
    Put(bm.market, "SZOP");
    ASSERT_EQ(0, t.session->QueryOrderList(&bm, 13));
    l = SentMessage<biz_adapter::QueryOrderListRequest>(t.link->LastSent());
    EXPECT_EQ(11, l.market());
    EXPECT_EQ(2, l.qry_flag());
    EXPECT_FALSE(l.sdk_page());

    QueryTradeListReq tl{};
    tl.query_num = 5;
    tl.filter_etf = 1;
    Put(tl.order_id, "O9");
    // Lower-case "cffex" maps to market 3, and filter_etf 1 becomes true.
    Put(tl.market, "cffex");
    ASSERT_EQ(0, t.session->QueryTradeList(&tl, 14));
    auto tr = SentMessage<biz_adapter::QueryTradeListRequest>(t.link->LastSent());
    EXPECT_EQ(900014, t.link->LastSent().msgtype());
    EXPECT_EQ(3, tr.market());
    EXPECT_TRUE(tr.filter_etf());
    EXPECT_EQ("O9", tr.counter_order_id());

    QueryPositionListReq pl{};  // page size 0: sent when not checked
    // With checking off, page size 0 goes out as type 900024.
    ASSERT_EQ(0, t.session->QueryPositionList(&pl, 15, false));
    EXPECT_EQ(900024, t.link->LastSent().msgtype());
    // The symbol form of the position query splits "SH.600000" into market 1 and code "600000".
    ASSERT_EQ(0, t.session->QueryPosition("SH.600000", 16));
    auto p = SentMessage<biz_adapter::QueryPositionRequest>(t.link->LastSent());
    EXPECT_EQ(1, p.market());
    EXPECT_EQ("600000", p.code());

    TransferFundInAndOutReq tf{};
    tf.transfer_side = 1;
    // 300 is a whole multiple of 100 and "SZ" maps to market 2, so the transfer goes out.
    tf.transfer_value = 300;
    Put(tf.market, "SZ");
    ASSERT_EQ(0, t.session->TransferFundInAndOut(&tf, 17));
    auto f = SentMessage<biz_adapter::TransferFundInAndOutRequest>(t.link->LastSent());
    EXPECT_EQ(300, f.transfer_value());
    EXPECT_EQ(2, f.market());

    // A null market is accepted for the fund query, where "HK" is refused.
    ASSERT_EQ(0, t.session->QueryFund(nullptr, 18));
    EXPECT_EQ(900022, t.link->LastSent().msgtype());
    ASSERT_EQ(0, t.session->QueryTransferFundHistory(19));
    EXPECT_EQ(900124, t.link->LastSent().msgtype());

    // The pass-through call: request id 0 goes out, the content byte for byte.
    MicroServiceReq ms{};
    Put(ms.function_id, "300060112099");
    Put(ms.tar_sys, "27");
    // The embedded NUL shows the content is copied by request_len, not up to the first zero byte.
    const char content[] = {'{', '\0', '}'};
    ms.request_content = content;
    ms.request_len = 3;
    ASSERT_EQ(0, t.session->MicroService(&ms, 0));
    zor::Htpp env = t.link->LastSent();
    auto m = SentMessage<biz_adapter::MicroServiceRequest>(env);
    EXPECT_EQ(900182, env.msgtype());
    EXPECT_EQ(std::string(content, 3), m.request_content());
    EXPECT_EQ("192.168.1.10", m.req_ip());
    EXPECT_EQ("27", m.tar_sys());
    EXPECT_FALSE(m.internal_req());
    // The request's msg_id is the envelope's msg_guid, and internal_req stays false for a caller's
    // request.
    EXPECT_EQ(env.msg_guid(), m.msg_id());
}

}  // namespace
}  // namespace testing_support
}  // namespace ZOR

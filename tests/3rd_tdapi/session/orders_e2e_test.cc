// Orders, batches, queries and notices over the session's real gateway link
// against the stand-in order desk (tools/standin/order_desk.py) on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/session_timing.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/transport/link_timing.h"
#include "order_desk_process.h"
#include "orders_fixture.h"

namespace ZOR {
namespace testing_support {
namespace {

// Polls pred every 5 ms until it holds or timeout_ms passes. It then checks once more, so a
// condition that turned true during the last sleep still counts.
bool WaitUntil(const std::function<bool()>& pred, int timeout_ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

// Collects the recorded calls of one kind in the order the spy returns them. The tests index into
// the result, so they first wait until the count they need is reached.
std::vector<OrderCall> CallsOf(OrderSpi& spi, const std::string& kind) {
    std::vector<OrderCall> out;
    for (auto& c : spi.Calls())
        if (c.kind == kind) out.push_back(c);
    return out;
}

// Unlike the unit tests' order helper, this leaves order_flag, policy_id and share_property at
// zero.
OrderReq Order(const char* symbol, int16_t side, const char* cl_id) {
    OrderReq o{};
    snprintf(o.cl_order_id, sizeof(o.cl_order_id), "%s", cl_id);
    snprintf(o.symbol, sizeof(o.symbol), "%s", symbol);
    o.order_type = 1;
    o.side = side;
    o.volume = 200;
    o.price = 10500;
    return o;
}

class OrdersEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The shortened timing is put back to 1000 in TearDown, so later tests see the normal
        // value.
        GetLinkTiming().second_ms = 20;  // quick reconnect waits and release
        ASSERT_GT(desk_.port(), 0);
        session_ = std::make_unique<TraderCommonImpl>();
        session_->SetCommonCallback(&spi_);
        AccountInfo a = TestAccount();
        ASSERT_EQ(0, session_->Login("127.0.0.1", desk_.port(), &a, "terminal"))
            << GetLastErrorInfo()->errmsg;
        // A 0 from Login is not the end of logging in: the test polls IsLoginGW before sending
        // anything.
        ASSERT_TRUE(WaitUntil([&] { return session_->IsLoginGW(); }));
    }
    void TearDown() override {
        session_.reset();
        GetLinkTiming().second_ms = 1000;
    }

    size_t Count(const std::string& kind) { return CallsOf(spi_, kind).size(); }

    // Declared first, so the desk process is started before SetUp runs and is destroyed after the
    // session that talks to it.
    OrderDeskProcess desk_;
    OrderSpi spi_;
    std::unique_ptr<TraderCommonImpl> session_;
};

// Expects the default desk to answer one order with a response, a status push and a trade push.
// The Chinese texts arrive converted to CP936, and the times arrive as integers such as 93015.
TEST_F(OrdersEndToEnd, OrderAnswerStatusAndTradeReachTheCallbacksConverted) {
    OrderReq o = Order("SH.600000", 1, "CL1");
    ASSERT_EQ(0, session_->Order(&o, 101)) << GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(WaitUntil([&] {
        return Count("order_rsp") == 1 && Count("order_status") == 1 && Count("trade_report") == 1;
    }));
    OrderCall rsp = CallsOf(spi_, "order_rsp")[0];
    EXPECT_EQ(0, rsp.err.errcode);
    EXPECT_EQ(101, rsp.request_id);
    EXPECT_TRUE(rsp.is_last);
    EXPECT_STREQ("O1", rsp.order_rsp.order_id);
    EXPECT_STREQ("CL1", rsp.order_rsp.cl_order_id);
    EXPECT_STREQ("8001", rsp.order_rsp.account_id);

    OrderDetail st = CallsOf(spi_, "order_status")[0].order;
    EXPECT_STREQ("SH.600000", st.symbol);
    EXPECT_EQ(93015, st.order_time);
    EXPECT_EQ(8, st.order_status);
    EXPECT_EQ(IconvToCp936("全部成交"), st.msg);
    EXPECT_EQ(IconvToCp936("浦发银行"), st.name);
    TradeDetail tr = CallsOf(spi_, "trade_report")[0].trade;
    EXPECT_STREQ("SH.600000", tr.symbol);
    EXPECT_EQ(93015, tr.trade_time);
    EXPECT_EQ(200, tr.trade_volume);
    EXPECT_STREQ("MO1", tr.report_no);
}

// Runs the same three-item batch under both desk batch modes. In each mode, the two valid items
// yield two order_rsp calls with is_last set only on the second.
TEST_F(OrdersEndToEnd, BatchAnswersCarryTheRightIsLastFlagsBothWays) {
    for (const char* mode : {"each", "one"}) {
        spi_.Clear();
        ASSERT_TRUE(desk_.Command(std::string("{\"cmd\":\"desk\",\"batch\":\"") + mode +
                                  "\",\"pushes\":false}"));
        OrderReq orders[3] = {Order("SH.600000", 1, "A"), Order("SH.600001", 0, "B"),
                              Order("SZ.000001", 2, "C")};
        ASSERT_EQ(0, session_->BatchOrder(orders, 3, 202)) << GetLastErrorInfo()->errmsg;
        ASSERT_TRUE(WaitUntil([&] { return Count("order_rsp") == 2; })) << mode;
        auto calls = CallsOf(spi_, "order_rsp");
        EXPECT_FALSE(calls[0].is_last) << mode;
        EXPECT_TRUE(calls[1].is_last) << mode;
        EXPECT_STREQ("A", calls[0].order_rsp.cl_order_id) << mode;
        EXPECT_STREQ("C", calls[1].order_rsp.cl_order_id) << mode;
        EXPECT_EQ(202, calls[1].request_id);
        // Once the last answer is counted, the batch record leaves the map, so the map empties.
        EXPECT_TRUE(WaitUntil([&] { return session_->batch_rsp_map().Size() == 0; })) << mode;
    }
}

// A page size of 2 returns two rows with is_last on the second, and that row's pos_str "2" fetches
// the rest. The final page ends with an extra call that carries 14020, is_last set and an empty
// pos_str.
TEST_F(OrdersEndToEnd, PagedOrderListFromTheDesk) {
    ASSERT_TRUE(desk_.Command("{\"cmd\":\"desk\",\"batch\":\"one\",\"pushes\":false}"));
    OrderReq orders[3] = {Order("SH.600000", 1, "A"), Order("SH.600001", 1, "B"),
                          Order("SZ.000001", 2, "C")};
    ASSERT_EQ(0, session_->BatchOrder(orders, 3, 1));
    ASSERT_TRUE(WaitUntil([&] { return Count("order_rsp") == 3; }));

    // Page of 2 (not the last), then the rest (finished: closed by 14020).
    biz_adapter::QueryOrderListRequest q;
    q.set_qry_num(2);
    ASSERT_EQ(0, SendReq(session_.get(), q, 900020, 301));
    ASSERT_TRUE(WaitUntil([&] { return Count("query_order") == 2; }));
    q.set_pos_str(CallsOf(spi_, "query_order")[1].pos_str);
    ASSERT_EQ(0, SendReq(session_.get(), q, 900020, 302));
    ASSERT_TRUE(WaitUntil([&] { return Count("query_order") == 4; }));
    auto calls = CallsOf(spi_, "query_order");
    EXPECT_FALSE(calls[0].is_last);
    EXPECT_TRUE(calls[1].is_last);
    EXPECT_EQ("2", calls[1].pos_str);
    EXPECT_STREQ("SH.600001", calls[1].order.symbol);
    EXPECT_FALSE(calls[2].is_last);
    EXPECT_STREQ("C", calls[2].order.cl_order_id);
    EXPECT_EQ(14020, calls[3].err.errcode);
    EXPECT_TRUE(calls[3].is_last);
    EXPECT_EQ("", calls[3].pos_str);
    EXPECT_EQ(302, calls[3].request_id);
}

// The desk pushes notices without any request. risk_control and gw_error arrive as error callbacks
// whose request_id is the notice's seqno (7 and 8). risk_notify and failback go to their own
// callbacks, and failback carries the first detail's node_id.
TEST_F(OrdersEndToEnd, NoticesErrorsAndBrokenAnswers) {
    ASSERT_TRUE(desk_.Command(
        "{\"cmd\":\"notice\",\"kind\":\"risk_control\",\"order\":\"DISABLE\",\"seqno\":7}"));
    ASSERT_TRUE(
        desk_.Command("{\"cmd\":\"notice\",\"kind\":\"risk_notify\",\"fields\":{\"secuid\":"
                      "\"A001\",\"alarm_status\":\"DISABLE\"}}"));
    ASSERT_TRUE(
        desk_.Command("{\"cmd\":\"notice\",\"kind\":\"gw_error\",\"ret_code\":228,\"seqno\":8}"));
    ASSERT_TRUE(
        desk_.Command("{\"cmd\":\"notice\",\"kind\":\"failback\",\"details\":[{\"system_id\":\"1\","
                      "\"node_id\":\"2\",\"status\":\"A\"},"
                      "{\"system_id\":\"1\",\"node_id\":\"0\"}]}"));
    ASSERT_TRUE(WaitUntil(
        [&] { return Count("error") == 2 && Count("risk") == 1 && Count("failback") == 1; }));
    auto errors = CallsOf(spi_, "error");
    EXPECT_EQ(14024, errors[0].err.errcode);
    EXPECT_EQ(7, errors[0].request_id);
    EXPECT_EQ(14012, errors[1].err.errcode);
    EXPECT_EQ(8, errors[1].request_id);
    EXPECT_STREQ("DISABLE", CallsOf(spi_, "risk")[0].risk.alarm_status);
    EXPECT_STREQ("2", CallsOf(spi_, "failback")[0].failback.node_id);

    // A request the back end does not know, then answers it cannot read.
    ASSERT_TRUE(desk_.Command("{\"cmd\":\"unknown\",\"msgtype\":900008}"));
    CancelReq c{};
    snprintf(c.order_id, sizeof(c.order_id), "O1");
    ASSERT_EQ(0, session_->Cancel(&c, 401));
    ASSERT_TRUE(desk_.Command("{\"cmd\":\"desk\",\"pushes\":false}"));
    // Answers of type 900005 are spoiled first with bad UTF-8, then with garbage. Each still
    // reaches order_rsp, with code 14006, is_last set and an empty order id.
    ASSERT_TRUE(desk_.Command("{\"cmd\":\"corrupt\",\"msgtype\":900005,\"how\":\"utf8\"}"));
    OrderReq o = Order("SH.600000", 1, "U");
    ASSERT_EQ(0, session_->Order(&o, 402));
    ASSERT_TRUE(WaitUntil([&] { return Count("order_rsp") == 1; }));
    ASSERT_TRUE(desk_.Command("{\"cmd\":\"corrupt\",\"msgtype\":900005,\"how\":\"garbage\"}"));
    ASSERT_EQ(0, session_->Order(&o, 403));
    ASSERT_TRUE(WaitUntil([&] { return Count("error") == 3 && Count("order_rsp") == 2; }));
    EXPECT_EQ(14030, CallsOf(spi_, "error")[2].err.errcode);
    EXPECT_EQ(401, CallsOf(spi_, "error")[2].request_id);
    for (const OrderCall& r : CallsOf(spi_, "order_rsp")) {
        EXPECT_EQ(14006, r.err.errcode);
        EXPECT_TRUE(r.is_last);
        EXPECT_STREQ("", r.order_rsp.order_id);
    }
}

}  // namespace
}  // namespace testing_support
}  // namespace ZOR

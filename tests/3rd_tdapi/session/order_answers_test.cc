// Answers to orders and cancels, single and batch, and the order-status and
// trade pushes, driven through the session's dispatch.
#include <gtest/gtest.h>

#include <cstring>

#include "3rd_tdapi/session/error_info.h"
#include "orders_fixture.h"

namespace ZOR {
namespace testing_support {
namespace {

// Wraps Envelope and adds the message guid, which is how an answer is tied to a batch record: test
// 506 passes the guid of the batch request, while "plain" guids match no record.
zor::Htpp Answer(int msgtype, const google::protobuf::Message& msg, int seqno,
                 const std::string& guid) {
    zor::Htpp h = Envelope(msgtype, msg, seqno);
    h.set_msg_guid(guid);
    return h;
}

// Only the detail is filled, with a fixed date and contract and exchange ids. The header code
// stays unset, so the answer reports success, and the account and branch the tests expect come
// from the session rather than from here.
biz_adapter::OrderResponse OrderAnswer(const std::string& counter_id, const std::string& cl_id) {
    biz_adapter::OrderResponse r;
    r.mutable_detail()->set_counter_order_id(counter_id);
    r.mutable_detail()->set_cl_order_id(cl_id);
    r.mutable_detail()->set_counter_date(20240105);
    r.mutable_detail()->set_contract_id("K1");
    r.mutable_detail()->set_ex_order_id("E1");
    return r;
}

// Three orders sent as one batch with request id 21 leave a record under the batch guid. Each
// single answer carrying that guid counts against it, and the answer that completes the count is
// marked last and removes the record.
TEST(OrderAnswers, SingleAnswersOfABatchMarkTheLastOne) {
    OrderSession t;
    OrderReq orders[3] = {};
    for (int i = 0; i < 3; ++i) {
        snprintf(orders[i].symbol, sizeof(orders[i].symbol), "SH.60000%d", i);
        orders[i].order_type = 1;
        orders[i].side = 1;
        orders[i].volume = 100;
    }
    ASSERT_EQ(0, t.session->BatchOrder(orders, 3, 21));
    const std::string guid = t.link->LastSent().msg_guid();
    // Four answers for three orders. The fourth arrives after the record is removed, so it matches
    // nothing and is treated as a plain answer, which is always last.
    for (int i = 0; i < 4; ++i)
        t.session->HandleEnvelope(
            Answer(900005, OrderAnswer("O" + std::to_string(i), "C"), 21, guid));
    auto calls = t.spi.Calls();
    ASSERT_EQ(4u, calls.size());
    EXPECT_FALSE(calls[0].is_last);
    EXPECT_FALSE(calls[1].is_last);
    EXPECT_TRUE(calls[2].is_last);
    EXPECT_TRUE(calls[3].is_last);  // the record is gone: a late answer is last
    EXPECT_EQ(0u, t.session->batch_rsp_map().Size());
    EXPECT_EQ(21, calls[0].request_id);
    EXPECT_STREQ("O1", calls[1].order_rsp.order_id);
    // Not set in OrderAnswer: account and branch are filled from the session that OrderSession
    // sets up.
    EXPECT_STREQ("8001", calls[1].order_rsp.account_id);
    EXPECT_STREQ("0101", calls[1].order_rsp.cust_branchid);
    EXPECT_EQ(20240105, calls[1].order_rsp.order_date);
    EXPECT_STREQ("E1", calls[1].order_rsp.ex_order_id);
}

TEST(OrderAnswers, PlainAnswersAreLastAndReportTheHeaderResultOnly) {
    OrderSession t;
    auto ok = OrderAnswer("O9", "C9");
    // An item code of 77 with a callback errcode of 0 shows that single answers take their error
    // from the envelope header only.
    ok.mutable_detail()->set_ret_code(77);  // the item's own code is not looked at
    t.session->HandleEnvelope(Answer(900005, ok, 3, "plain"));

    biz_adapter::CancelResponse refused;
    refused.mutable_fix_param()->set_ret_code(-1);
    refused.mutable_fix_param()->set_ret_msg("撤单失败");
    refused.mutable_detail()->set_counter_id("O9");
    refused.mutable_detail()->set_cancel_counter_id("X9");
    t.session->HandleEnvelope(Answer(900009, refused, 4, "plain2"));

    // Data that fails to parse still yields a callback with code 14006. The text names seqno,
    // msgtype and the envelope's cid, and the record keeps the session's account with an empty
    // order id.
    zor::Htpp garbage = Answer(900005, ok, 5, "plain3");
    garbage.set_data("\xff\xff\xff");
    t.session->HandleEnvelope(garbage);

    auto calls = t.spi.Calls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(0, calls[0].err.errcode);
    EXPECT_TRUE(calls[0].is_last);
    EXPECT_STREQ("O9", calls[0].order_rsp.order_id);
    EXPECT_EQ("cancel_rsp", calls[1].kind);
    EXPECT_EQ(-1, calls[1].err.errcode);
    // The header text arrives as UTF-8 and reaches the application in CP936.
    EXPECT_EQ(IconvToCp936("撤单失败"), calls[1].err.errmsg);
    EXPECT_STREQ("X9", calls[1].cancel_rsp.cancel_id);
    EXPECT_STREQ("O9", calls[1].cancel_rsp.order_id);
    EXPECT_TRUE(calls[1].is_last);
    EXPECT_EQ(14006, calls[2].err.errcode);
    EXPECT_STREQ("Parse failed, seqno:5, msgtype:900005, cid:S1", calls[2].err.errmsg);
    EXPECT_STREQ("", calls[2].order_rsp.order_id);
    EXPECT_STREQ("8001", calls[2].order_rsp.account_id);
    EXPECT_TRUE(calls[2].is_last);
}

// A batch answer with two items, the first refused with a UTF-8 text.
template <typename Rsp>
Rsp TwoItemBatch(int header_code) {
    Rsp r;
    // With a code of 0 the header is left unset, so the batch carries no header failure at all.
    if (header_code != 0) {
        r.mutable_fix_param()->set_ret_code(header_code);
        r.mutable_fix_param()->set_ret_msg("header failed");
    }
    auto* a = r.add_details();
    a->set_ret_code(1001);
    a->set_msg("资金不足");
    auto* b = r.add_details();
    b->set_ret_code(0);
    return r;
}

TEST(OrderAnswers, BatchAnswersReportEachItem) {
    struct Case {
        int msgtype;
        int header;
        int second_code;  // what the second (good) item reports
    } cases[] = {
        {900007, 0, 0},
        {900007, 2000, 2000},  // an order item without its own failure takes the header's
        {900011, 0, 0},
        {900011, 2000, 0},  // the cancel twin reports none
    };
    // A fresh session per case, so calls and the batch map start empty.
    for (const Case& c : cases) {
        OrderSession t;
        // A pending record under guid "bg" stands in for the one a batch request would leave. The
        // two items of the answer end it, as the Size check of 0 shows.
        t.session->batch_rsp_map().Put("bg", BatchRspRecord{0, BatchRspNow(), 2});
        if (c.msgtype == 900007) {
            t.session->HandleEnvelope(Answer(
                c.msgtype, TwoItemBatch<biz_adapter::BatchOrderResponse>(c.header), 8, "bg"));
        } else {
            t.session->HandleEnvelope(Answer(
                c.msgtype, TwoItemBatch<biz_adapter::BatchCancelResponse>(c.header), 8, "bg"));
        }
        auto calls = t.spi.Calls();
        ASSERT_EQ(2u, calls.size()) << c.msgtype << " " << c.header;
        EXPECT_EQ(0u, t.session->batch_rsp_map().Size());
        EXPECT_EQ(1001, calls[0].err.errcode);
        EXPECT_EQ(IconvToCp936("资金不足"), calls[0].err.errmsg);
        EXPECT_FALSE(calls[0].is_last);
        // The first item always reports its own 1001 and CP936 text. The second item has code 0,
        // so an order batch gives it the header's 2000 and "header failed", while a cancel batch
        // reports 0 and an empty text.
        EXPECT_EQ(c.second_code, calls[1].err.errcode) << c.msgtype << " " << c.header;
        EXPECT_STREQ(c.second_code ? "header failed" : "", calls[1].err.errmsg);
        EXPECT_TRUE(calls[1].is_last);
        // The request id is the envelope's seqno, 8 here.
        EXPECT_EQ(8, calls[1].request_id);
    }
}

TEST(OrderAnswers, BatchAnswerWithoutItems) {
    OrderSession t;
    // An order batch with no items and no header failure is reported once, as 14042 with the
    // library's own text, and still carries the session's account.
    t.session->HandleEnvelope(Answer(900007, biz_adapter::BatchOrderResponse(), 2, "x"));
    biz_adapter::BatchCancelResponse failed;
    failed.mutable_fix_param()->set_ret_code(3100);
    failed.mutable_fix_param()->set_ret_msg("busy");
    // A cancel batch with no items but a failed header reports the header's code and text once.
    t.session->HandleEnvelope(Answer(900011, failed, 3, "y"));
    auto calls = t.spi.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(14042, calls[0].err.errcode);
    EXPECT_STREQ(ErrorText(14042), calls[0].err.errmsg);
    EXPECT_TRUE(calls[0].is_last);
    EXPECT_STREQ("8001", calls[0].order_rsp.account_id);
    EXPECT_EQ(3100, calls[1].err.errcode);
    EXPECT_STREQ("busy", calls[1].err.errmsg);
    EXPECT_TRUE(calls[1].is_last);
}

// Hands one more envelope to the session from inside the first order answer's
// callback, as an application's callback that leads to more input would.
struct ReenteringSpi : OrderSpi {
    TraderCommonImpl* session = nullptr;
    zor::Htpp inner;
    bool pending = false;
    // Records the call through the base class first, then re-enters at most once. Clearing pending
    // before the call stops the inner answer's own callback from re-entering again.
    void OnOrderRsp(OrderRsp* r, ErrorInfo* e, int id, bool last) {
        OrderSpi::OnOrderRsp(r, e, id, last);
        if (!pending) return;
        pending = false;
        session->HandleEnvelope(inner);
    }
};

TEST(OrderAnswers, BatchAnswersCarryOnlyTheirOwnItems) {
    OrderSession t;
    ReenteringSpi spi;
    spi.session = t.session.get();
    t.session->SetCommonCallback(&spi);
    // Full items and a failed header, then a bare answer of one item.
    biz_adapter::BatchOrderResponse full = TwoItemBatch<biz_adapter::BatchOrderResponse>(2000);
    for (int i = 0; i < 2; ++i) {
        auto* d = full.mutable_details(i);
        d->set_counter_order_id("F" + std::to_string(i));
        d->set_cl_order_id("FC");
        d->set_counter_date(20240105);
        d->set_ex_order_id("FE");
    }
    biz_adapter::BatchOrderResponse bare;
    bare.add_details()->set_counter_order_id("B0");
    // The bare one arrives again while the full one's first item is delivered.
    spi.inner = Answer(900007, bare, 2, "b");
    spi.pending = true;
    t.session->HandleEnvelope(Answer(900007, full, 1, "f"));
    t.session->HandleEnvelope(Answer(900007, bare, 3, "b"));
    auto calls = spi.Calls();
    ASSERT_EQ(4u, calls.size());
    const struct {
        int request_id;
        const char* order_id;
        const char* ex_order_id;
        int date;
        int errcode;
    } expected[] = {
        {1, "F0", "FE", 20240105, 1001},
        {2, "B0", "", 0, 0},  // handled inside the first item's callback
        {1, "F1", "FE", 20240105, 2000},
        {3, "B0", "", 0, 0},
    };
    // The inner answer lands between F0 and F1 yet reports no ex id, date or error. F1 afterwards
    // still has its own fields and the header's 2000, so each answer's items are converted from
    // that answer alone, even when the session is re-entered.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].request_id, calls[i].request_id);
        EXPECT_STREQ(expected[i].order_id, calls[i].order_rsp.order_id);
        EXPECT_STREQ(expected[i].ex_order_id, calls[i].order_rsp.ex_order_id);
        EXPECT_EQ(expected[i].date, calls[i].order_rsp.order_date);
        EXPECT_EQ(expected[i].errcode, calls[i].err.errcode);
    }
    EXPECT_STREQ("", calls[3].order_rsp.cl_order_id);
    EXPECT_STREQ("", calls[3].err.errmsg);
}

TEST(OrderAnswers, TradePushIsConverted) {
    OrderSession t;
    biz_adapter::MatchPush push;
    auto* d = push.mutable_detail();
    d->set_market(2);
    d->set_code("000001");
    d->set_counter_order_id("O5");
    d->set_cl_order_id("C5");
    d->set_match_id("成交1");
    d->set_match_time(93015123);
    d->set_match_date(20240105);
    // The value 0x10002 keeps only its low 16 bits, so report_type becomes 2.
    d->set_match_type(0x10002);  // int16 fields take the low 16 bits
    d->set_match_qty(300);
    d->set_match_price(123400);
    d->set_match_amt(37020000);
    d->set_name("平安银行");
    d->set_order_price(123500);
    d->set_order_qty(500);
    d->set_margin_amt_type(3);
    d->set_ex_match_id("EM");
    t.session->HandleEnvelope(Envelope(900012, push, 0));
    // Market 99 gets no prefix, so the symbol starts with a bare dot. A time of -1500 divided by
    // 1000 gives -1: the division truncates toward zero.
    d->set_market(99);
    d->set_match_time(-1500);
    t.session->HandleEnvelope(Envelope(900012, push, 0));

    auto calls = t.spi.Calls();
    ASSERT_EQ(2u, calls.size());
    const TradeDetail& a = calls[0].trade;
    EXPECT_EQ("trade_report", calls[0].kind);
    EXPECT_STREQ("SZ.000001", a.symbol);
    // 93015123 / 1000 = 93015: the push time carries milliseconds that are dropped.
    EXPECT_EQ(93015, a.trade_time);
    EXPECT_EQ(20240105, a.trade_date);
    EXPECT_EQ(2, a.report_type);
    EXPECT_EQ(IconvToCp936("成交1"), a.report_no);
    EXPECT_EQ(IconvToCp936("平安银行"), a.name);
    EXPECT_STREQ("O5", a.order_id);
    EXPECT_STREQ("EM", a.ex_report_no);
    EXPECT_EQ(300, a.trade_volume);
    EXPECT_EQ(37020000, a.trade_amount);
    EXPECT_EQ(500, a.order_volume);
    EXPECT_EQ(3, a.margin_amt_type);
    EXPECT_STREQ("8001", a.account_id);
    EXPECT_STREQ(".000001", calls[1].trade.symbol);
    EXPECT_EQ(-1, calls[1].trade.trade_time);  // divided toward zero
}

TEST(OrderAnswers, OrderStatusPushIsConvertedAndCut) {
    OrderSession t;
    biz_adapter::OrderPush push;
    auto* d = push.mutable_detail();
    d->set_market(1);
    d->set_code("600000");
    d->set_status(8);
    d->set_counter_order_id("O7");
    d->set_counter_orig_order_id("O6");
    d->set_counter_order_time(145959999);
    d->set_counter_order_date(20240105);
    d->set_qty(1000);
    d->set_filled_qty(400);
    d->set_cancel_qty(600);
    d->set_freeze_amt(-5);
    std::string long_msg;
    // In CP936 the 100 characters take 200 bytes, so the 256-byte limit falls at 56 z's. The cut
    // lands on single-byte text, and a plain substr of 256 is the expected result.
    for (int i = 0; i < 100; ++i) long_msg += "废";  // 300 bytes in UTF-8, 200 in CP936
    long_msg += std::string(100, 'z');
    d->set_msg(long_msg);
    // 40 characters go in and only 32 are kept in the field.
    d->set_contract_id(std::string(40, 'k'));
    t.session->HandleEnvelope(Envelope(900018, push, 0));
    auto calls = t.spi.Calls();
    ASSERT_EQ(1u, calls.size());
    const OrderDetail& o = calls[0].order;
    EXPECT_STREQ("SH.600000", o.symbol);
    EXPECT_EQ(8, o.order_status);
    EXPECT_EQ(145959, o.order_time);
    EXPECT_STREQ("O6", o.orig_order_id);
    EXPECT_EQ(600, o.cancel_volume);
    EXPECT_EQ(-5, o.freeze_amt);
    EXPECT_EQ(IconvToCp936(long_msg).substr(0, 256), std::string(o.msg));
    EXPECT_EQ(std::string(32, 'k'), o.contract_id);
}

TEST(OrderAnswers, UnreadablePushesGoToOnError) {
    OrderSession t;
    zor::Htpp bad;
    bad.set_msgtype(900018);
    bad.set_seqno(12);
    bad.set_cid("S1");
    // The bytes parse as a protobuf structure, but the string field fails UTF-8 validation, so the
    // parse as a whole fails.
    bad.set_data(std::string("\x12\x05\x12\x03\xff\xfe\xfd", 7));  // detail.code with invalid UTF-8
    t.session->HandleEnvelope(bad);
    bad.set_msgtype(900012);
    // The data is cut short inside its first field, so the trade push cannot be read.
    bad.set_data("\x0a\xff");
    t.session->HandleEnvelope(bad);
    auto calls = t.spi.Calls();
    ASSERT_EQ(2u, calls.size());
    // Unreadable pushes have no answer callback of their own, so they go to the error callback
    // with 14006, and the envelope seqno 12 is used as the request id.
    for (const auto& c : calls) {
        EXPECT_EQ("error", c.kind);
        EXPECT_EQ(14006, c.err.errcode);
        EXPECT_EQ(12, c.request_id);
    }
    EXPECT_STREQ("Parse failed, seqno:12, msgtype:900018, cid:S1", calls[0].err.errmsg);
}

// No callback is bound, so answers and pushes are dropped without a crash. The batch answer still
// removes its record, since the Size check shows 0.
TEST(OrderAnswers, UnboundCallbacksDropTheAnswerButTheBatchAnswerStillEndsTheRecord) {
    auto fake = std::make_unique<FakeLink>();
    TraderCommonImpl session(std::move(fake));
    session.batch_rsp_map().Put("g", BatchRspRecord{0, BatchRspNow(), 2});
    session.HandleEnvelope(Envelope(900005, OrderAnswer("O", "C"), 1));  // nothing bound: no crash
    session.HandleEnvelope(Envelope(900018, biz_adapter::OrderPush(), 1));
    zor::Htpp batch = Envelope(900007, biz_adapter::BatchOrderResponse(), 1);
    batch.set_msg_guid("g");
    session.HandleEnvelope(batch);
    EXPECT_EQ(0u, session.batch_rsp_map().Size());
}

}  // namespace
}  // namespace testing_support
}  // namespace ZOR

// Answers to the common queries: the call sequences of paged and plain
// lists, the no-data codes, and the fund answers.
#include <gtest/gtest.h>

#include "3rd_tdapi/session/error_info.h"
#include "orders_fixture.h"

namespace ZOR {
namespace testing_support {
namespace {

// One expected callback: code, is_last, pos_str, order id of the record.
struct Expect {
    int code;
    bool is_last;
    const char* pos;
    const char* order_id;
};

// records is the number of detail records in the answer; finished and qry_num fill its paging
// fields; a nonzero header_code puts a failure into fix_param.
struct PagedCase {
    const char* name;
    int msgtype;  // 900021 orders or 900015 trades
    int records;
    bool finished;
    int qry_num;
    int header_code;
    std::vector<Expect> calls;
};

// Any msgtype other than 900021 builds a trade list; both kinds carry position "P9", records "O0"
// to "On-1" and request id 31.
zor::Htpp PagedAnswer(const PagedCase& c) {
    if (c.msgtype == 900021) {
        biz_adapter::QueryOrderListResponse r;
        r.set_pos_str("P9");
        r.set_finished(c.finished);
        r.set_qry_num(c.qry_num);
        if (c.header_code) {
            r.mutable_fix_param()->set_ret_code(c.header_code);
            r.mutable_fix_param()->set_ret_msg("bad");
        }
        for (int i = 0; i < c.records; ++i) {
            auto* d = r.add_details();
            d->set_counter_order_id("O" + std::to_string(i));
            d->set_market(1);
            d->set_code("600000");
        }
        return Envelope(900021, r, 31);
    }
    biz_adapter::QueryTradeListResponse r;
    r.set_pos_str("P9");
    r.set_finished(c.finished);
    r.set_qry_num(c.qry_num);
    if (c.header_code) {
        r.mutable_fix_param()->set_ret_code(c.header_code);
        r.mutable_fix_param()->set_ret_msg("bad");
    }
    for (int i = 0; i < c.records; ++i)
        r.add_details()->set_counter_order_id("O" + std::to_string(i));
    return Envelope(900015, r, 31);
}

// In these cases each record gives one call with code 0 and position "P9". A finished answer with
// a nonzero qry_num closes with an extra no-data call (14020, last, empty position). An unfinished
// answer, or one with qry_num 0, marks its own last record instead. An empty answer gives only the
// no-data call. A failed header gives one last call with its code and "P9", and none of its
// records.
TEST(QueryAnswers, PagedListsGiveTheDocumentedCallSequences) {
    const PagedCase cases[] = {
        {"finished page closes with 14020",
         900021,
         3,
         true,
         3,
         0,
         {{0, false, "P9", "O0"},
          {0, false, "P9", "O1"},
          {0, false, "P9", "O2"},
          {14020, true, "", ""}}},
        {"unfinished page marks its last record",
         900021,
         3,
         false,
         3,
         0,
         {{0, false, "P9", "O0"}, {0, false, "P9", "O1"}, {0, true, "P9", "O2"}}},
        {"finished without page size marks its last record",
         900021,
         3,
         true,
         0,
         0,
         {{0, false, "P9", "O0"}, {0, false, "P9", "O1"}, {0, true, "P9", "O2"}}},
        {"empty answer", 900021, 0, false, 0, 0, {{14020, true, "", ""}}},
        {"empty finished answer", 900021, 0, true, 5, 0, {{14020, true, "", ""}}},
        {"failed answer keeps its position", 900021, 2, true, 2, 4012, {{4012, true, "P9", ""}}},
        {"trades: finished page",
         900015,
         2,
         true,
         2,
         0,
         {{0, false, "P9", "O0"}, {0, false, "P9", "O1"}, {14020, true, "", ""}}},
        {"trades: unfinished page", 900015, 1, false, 2, 0, {{0, true, "P9", "O0"}}},
        {"trades: empty", 900015, 0, true, 0, 0, {{14020, true, "", ""}}},
    };
    for (const PagedCase& c : cases) {
        // A fresh session per case keeps each case's calls apart.
        OrderSession t;
        t.session->HandleEnvelope(PagedAnswer(c));
        auto calls = t.spi.Calls();
        ASSERT_EQ(c.calls.size(), calls.size()) << c.name;
        for (size_t i = 0; i < calls.size(); ++i) {
            const Expect& e = c.calls[i];
            const OrderCall& got = calls[i];
            EXPECT_EQ(c.msgtype == 900021 ? "query_order" : "query_trade", got.kind) << c.name;
            EXPECT_EQ(e.code, got.err.errcode) << c.name << " call " << i;
            EXPECT_EQ(e.is_last, got.is_last) << c.name << " call " << i;
            EXPECT_EQ(e.pos, got.pos_str) << c.name << " call " << i;
            EXPECT_EQ(31, got.request_id);
            const char* order_id = c.msgtype == 900021 ? got.order.order_id : got.trade.order_id;
            const char* account = c.msgtype == 900021 ? got.order.account_id : got.trade.account_id;
            EXPECT_STREQ(e.order_id, order_id) << c.name << " call " << i;
            // The account comes from the session's login state, so even no-data and failure calls
            // carry "8001".
            EXPECT_STREQ("8001", account) << c.name << " call " << i;
            if (e.code == 14020) {
                EXPECT_STREQ(ErrorText(14020), got.err.errmsg);
            }
        }
        // Market 1 and code "600000" become the symbol "SH.600000".
        if (c.msgtype == 900021 && c.records > 0 && c.header_code == 0) {
            EXPECT_STREQ("SH.600000", calls[0].order.symbol) << c.name;
        }
    }
}

// Codes 4011 and 12032, and code 0 with no records, all turn into the no-data code 14020; 4012
// passes through with the header text; records under code 0 give one call each.
TEST(QueryAnswers, TradesByOrderAndSingleOrderTreatEmptyResultCodesAsNoData) {
    struct Case {
        int msgtype;
        int header_code;
        int records;
        int want_code;
        size_t want_calls;
    } cases[] = {
        {900017, 4011, 0, 14020, 1},  {900017, 12032, 0, 14020, 1}, {900017, 4012, 0, 4012, 1},
        {900017, 0, 0, 14020, 1},     {900017, 0, 2, 0, 2},         {900029, 4011, 0, 14020, 1},
        {900029, 12032, 0, 14020, 1}, {900029, 4012, 0, 4012, 1},   {900029, 0, 0, 14020, 1},
        {900029, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        OrderSession t;
        zor::Htpp env;
        if (c.msgtype == 900017) {
            biz_adapter::QueryTradeListByOrderResponse r;
            // The position is set only to show that these answers always report an empty one.
            r.set_pos_str("ignored");
            r.mutable_fix_param()->set_ret_code(c.header_code);
            r.mutable_fix_param()->set_ret_msg("header text");
            for (int i = 0; i < c.records; ++i)
                r.add_details()->set_match_id("M" + std::to_string(i));
            env = Envelope(c.msgtype, r, 4);
        } else {
            biz_adapter::QueryOrderResponse r;
            r.mutable_fix_param()->set_ret_code(c.header_code);
            r.mutable_fix_param()->set_ret_msg("header text");
            if (c.records) r.mutable_detail()->set_counter_order_id("O1");
            env = Envelope(c.msgtype, r, 4);
        }
        t.session->HandleEnvelope(env);
        auto calls = t.spi.Calls();
        ASSERT_EQ(c.want_calls, calls.size()) << c.msgtype << "/" << c.header_code;
        EXPECT_EQ(c.want_code, calls[0].err.errcode) << c.msgtype << "/" << c.header_code;
        if (c.want_code == 4012) {
            EXPECT_STREQ("header text", calls[0].err.errmsg);
        }
        if (c.want_code == 14020) {
            EXPECT_STREQ(ErrorText(14020), calls[0].err.errmsg);
        }
        for (size_t i = 0; i < calls.size(); ++i) {
            // Only the final call is marked last.
            EXPECT_EQ(i + 1 == calls.size(), calls[i].is_last);
            EXPECT_EQ("", calls[i].pos_str);
        }
        if (c.msgtype == 900017 && c.records == 2) {
            // The answer's match_id is reported as report_no.
            EXPECT_STREQ("M1", calls[1].trade.report_no);
        }
        if (c.msgtype == 900029 && c.records == 1) {
            EXPECT_STREQ("O1", calls[0].order.order_id);
        }
    }
}

TEST(QueryAnswers, FundAnswersAndTransferHistory) {
    OrderSession t;
    biz_adapter::QueryJZJYFundResponse fund;
    fund.mutable_detail()->set_avail_balance(123456);
    t.session->HandleEnvelope(Envelope(900127, fund, 41));
    biz_adapter::TransferFundInAndOutResponse moved;
    moved.set_transfer_value(500);
    // The transfer answer passes its header code 7 through alongside the value 500.
    moved.mutable_fix_param()->set_ret_code(7);
    moved.mutable_fix_param()->set_ret_msg("partly");
    t.session->HandleEnvelope(Envelope(900121, moved, 42));
    zor::Htpp unreadable = Envelope(900127, fund, 43);
    // A payload that fails to parse still gives a fund callback, with value 0 and code 14006.
    unreadable.set_data("\xff");
    t.session->HandleEnvelope(unreadable);

    biz_adapter::QueryTransferFundHistoryResponse hist;
    auto* rec = hist.add_details();
    rec->set_serial_number("SN1");
    // Ignored: the record's head is the session's (account 8001, type 1, branch 0101).
    rec->set_account_id("someone else");
    // Reported as 153045, the value divided by 1000.
    rec->set_transact_time(153045000);
    rec->set_transact_date(20240105);
    rec->set_transfer_value(1000);
    rec->set_transfer_side(2);
    rec->set_transfer_status(1);
    // The remark is converted to CP936 and compared with iconv's output.
    rec->set_remark("转出");
    hist.add_details()->set_serial_number("SN2");
    t.session->HandleEnvelope(Envelope(900125, hist, 44));
    // An empty history list gives a single no-data call marked last.
    t.session->HandleEnvelope(
        Envelope(900125, biz_adapter::QueryTransferFundHistoryResponse(), 45));

    auto calls = t.spi.Calls();
    // Six calls: fund, transfer, the unparseable fund answer, two history records and the empty
    // history.
    ASSERT_EQ(6u, calls.size());
    EXPECT_EQ("jzjy_fund", calls[0].kind);
    EXPECT_EQ(123456, calls[0].value);
    EXPECT_EQ(0, calls[0].err.errcode);
    EXPECT_EQ(41, calls[0].request_id);
    EXPECT_EQ("transfer_fund", calls[1].kind);
    EXPECT_EQ(500, calls[1].value);
    EXPECT_EQ(7, calls[1].err.errcode);
    EXPECT_EQ(0, calls[2].value);
    EXPECT_EQ(14006, calls[2].err.errcode);

    const TransferFundDetail& d = calls[3].transfer;
    EXPECT_STREQ("8001", d.account_id);  // the head is the session's
    EXPECT_EQ(1, d.account_type);
    EXPECT_STREQ("0101", d.cust_branchid);
    EXPECT_STREQ("SN1", d.serial_number);
    EXPECT_EQ(153045, d.transact_time);
    EXPECT_EQ(2, d.transfer_side);
    EXPECT_EQ(IconvToCp936("转出"), d.remark);
    EXPECT_FALSE(calls[3].is_last);
    EXPECT_TRUE(calls[4].is_last);
    EXPECT_STREQ("SN2", calls[4].transfer.serial_number);
    EXPECT_EQ(14020, calls[5].err.errcode);
    EXPECT_TRUE(calls[5].is_last);
}

}  // namespace
}  // namespace testing_support
}  // namespace ZOR

// Answers of the fund, retained-account and total-asset rows through the
// dispatcher over the fake link: the exact call sequence of each answer type
// and the fields that reach the callback.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "biz_adapter.pb.h"
#include "biz_adapter_boost.pb.h"
#include "ext_fixture.h"
#include "fund_samples.h"

namespace ZOR {
namespace ext_test {
namespace {

namespace pb = biz_adapter_boost;

// One expected callback.
struct FundWant {
    // The callback name expected at this position of the sequence.
    const char* name;
    // Expected errcode; 14020 marks the extra closing call some lists send.
    int code;
    // Compared only when the callback takes is_last (see the loop in the test); otherwise ignored.
    bool is_last;
    // Always compared; a callback without pos_str records it as empty.
    std::string pos;
    // Rows that give a fifth value override this; the bonus-type rows pass an empty text, so their
    // callbacks are expected to carry no account head.
    std::string account_id = kAccountId;
};

// One delivered envelope, the callbacks it must produce in order, and an optional check of the
// recorded structs that runs once the count has matched.
struct AnswerRow {
    const char* name;
    zor::Htpp envelope;
    std::vector<FundWant> calls;
    std::function<void(const std::vector<ExtCall>&)> check = nullptr;
};

// Takes the message by value, so the builder passed in stays unrefused and can be reused for
// another row.
template <typename Msg>
Msg Refused(Msg msg, int code, const std::string& text) {
    msg.mutable_fix_param()->set_ret_code(code);
    msg.mutable_fix_param()->set_ret_msg(text);
    return msg;
}

using fund_samples::kFundUtf8;

// Each row uses its own seqno (11 to 40) because every call's request_id is checked against the
// envelope's seqno.
std::vector<AnswerRow> Rows() {
    std::vector<AnswerRow> rows;
    {
        pb::FundRedeemResponse a;
        a.mutable_detail()->set_cl_order_id("C5");
        a.mutable_detail()->set_counter_order_id("K5");
        a.mutable_detail()->set_counter_date(20240101);
        // The refusal keeps only cl_order_id: although the answer carried K5 and 20240101, the
        // check expects counter_order_id empty and counter_date 0.
        rows.push_back({"redeem refused keeps cl_order_id", MessageEnvelope(920017, 11, Refused(a, 5, "no")),
                        {{"OnFundRedeemRsp", 5, false, ""}},
                        [](const std::vector<ExtCall>& c) {
                            FundOrderRsp r = c[0].As<FundOrderRsp>();
                            EXPECT_STREQ(r.cl_order_id, "C5");
                            EXPECT_STREQ(r.counter_order_id, "");
                            EXPECT_EQ(r.counter_date, 0);
                        }});
    }
    {
        pb::FundPurchaseResponse a;
        a.mutable_detail()->set_cl_order_id("C6");
        // 65537 is 65536 + 1 and the check expects 1, so only the low 16 bits of night_status
        // reach the struct.
        a.mutable_detail()->set_counter_order_id("K6");
        a.mutable_detail()->set_night_status(65537);
        rows.push_back({"purchase", MessageEnvelope(920015, 12, a), {{"OnFundPurchaseRsp", 0, false, ""}},
                        [](const std::vector<ExtCall>& c) {
                            FundPurchaseRsp r = c[0].As<FundPurchaseRsp>();
                            EXPECT_STREQ(r.cl_order_id, "C6");
                            EXPECT_STREQ(r.counter_order_id, "K6");
                            EXPECT_EQ(r.night_status, 1);
                        }});
        pb::FundPurchaseResponse none;
        // A refused answer with no detail still gives one call carrying the code, with an empty
        // struct.
        rows.push_back({"purchase refused without detail", MessageEnvelope(920015, 13, Refused(none, 9, "x")),
                        {{"OnFundPurchaseRsp", 9, false, ""}},
                        [](const std::vector<ExtCall>& c) { EXPECT_STREQ(c[0].As<FundPurchaseRsp>().cl_order_id, ""); }});
    }
    {
        pb::PrivateOfferingPurchaseResponse a;
        a.mutable_detail()->set_counter_order_id("K7");
        // Private-offering and cancel answers arrive in the same FundOrderRsp struct the redeem
        // row uses.
        rows.push_back({"private offering", MessageEnvelope(920013, 14, a), {{"OnPrivateOfferingPurchaseRsp", 0, false, ""}},
                        [](const std::vector<ExtCall>& c) { EXPECT_STREQ(c[0].As<FundOrderRsp>().counter_order_id, "K7"); }});
        pb::FundOrderCancelResponse b;
        b.mutable_detail()->set_counter_date(3);
        rows.push_back({"cancel", MessageEnvelope(920019, 15, b), {{"OnFundOrderCancelRsp", 0, false, ""}},
                        [](const std::vector<ExtCall>& c) { EXPECT_EQ(c[0].As<FundOrderRsp>().counter_date, 3); }});
    }
    {
        pb::FundTransformResponse a;
        a.set_order_sno("T1");
        a.set_order_date(8);
        // Transform and bonus-type answers share FundTransformRsp.
        rows.push_back({"transform", MessageEnvelope(920021, 16, a), {{"OnFundTransformRsp", 0, false, ""}},
                        [](const std::vector<ExtCall>& c) {
                            EXPECT_STREQ(c[0].As<FundTransformRsp>().order_sno, "T1");
                            EXPECT_EQ(c[0].As<FundTransformRsp>().order_date, 8);
                        }});
        pb::FundSetBonusTypeResponse b;
        b.set_order_sno("B1");
        rows.push_back({"bonus type", MessageEnvelope(920023, 17, b), {{"OnFundSetBonusTypeRsp", 0, false, ""}},
                        [](const std::vector<ExtCall>& c) { EXPECT_STREQ(c[0].As<FundTransformRsp>().order_sno, "B1"); }});
    }
    {
        pb::FundReDepositResponse a;
        a.mutable_detail()->set_sno("R1");
        a.mutable_detail()->set_order_qty(9);
        rows.push_back({"re-deposit", MessageEnvelope(920003, 18, a), {{"OnFundReDepositRsp", 0, false, ""}},
                        [](const std::vector<ExtCall>& c) {
                            EXPECT_STREQ(c[0].As<FundReDepositRsp>().sno, "R1");
                            EXPECT_EQ(c[0].As<FundReDepositRsp>().order_qty, 9);
                        }});
        pb::CreatFundAccountResponse b;
        b.set_ta_account("TA");
        rows.push_back({"account opening", MessageEnvelope(920033, 19, b), {{"OnCreatFundAccountRsp", 0, false, ""}},
                        [](const std::vector<ExtCall>& c) { EXPECT_STREQ(c[0].As<CreatFundAccountRsp>().ta_account, "TA"); }});
        pb::SignFundRiskGgreementResponse s;
        s.set_sno("G1");
        s.set_sysdate(20240102);
        // Besides the answer's fields, the check reads account_type and cust_orgid, which come
        // from the login state rather than from the answer.
        rows.push_back({"risk agreement", MessageEnvelope(920095, 20, s), {{"OnSignFundRiskGgreementRsp", 0, false, ""}},
                        [](const std::vector<ExtCall>& c) {
                            SignFundRiskGgreementRsp r = c[0].As<SignFundRiskGgreementRsp>();
                            EXPECT_STREQ(r.sno, "G1");
                            EXPECT_EQ(r.sysdate, 20240102);
                            EXPECT_EQ(r.account_type, kAccountType);
                            EXPECT_STREQ(r.cust_orgid, kCustOrgid);
                        }});
        pb::SZLOFDividendMethodSetResponse z;
        z.mutable_detail()->set_ex_order_id("E1");
        rows.push_back({"listed fund", MessageEnvelope(920061, 21, z), {{"OnSZLOFDividendMethodSetRsp", 0, false, ""}},
                        [](const std::vector<ExtCall>& c) { EXPECT_STREQ(c[0].As<SZLOFDividendMethodSetRsp>().ex_order_id, "E1"); }});
    }
    {
        pb::QueryFundBonusTypeResponse a;
        a.add_details()->set_ofcode("F1");
        a.add_details()->set_dividmethodname(kFundUtf8);
        // Two details and no finished flag give two calls, the second marked last; the callback
        // has no pos_str and dividmethodname arrives converted to GBK.
        rows.push_back({"bonus types not finished", MessageEnvelope(920039, 22, a),
                        {{"OnQueryFundBonusTypeRsp", 0, false, "", ""}, {"OnQueryFundBonusTypeRsp", 0, true, "", ""}},
                        [](const std::vector<ExtCall>& c) {
                            EXPECT_FALSE(c[0].has_pos);
                            EXPECT_STREQ(c[0].As<QueryFundBonusTypeDetail>().ofcode, "F1");
                            EXPECT_EQ(std::string(c[1].As<QueryFundBonusTypeDetail>().dividmethodname), ToGbk(kFundUtf8));
                        }});
        // The same builder, now finished, adds a third call with 14020 and is_last, and neither
        // detail call is marked last.
        a.set_finished(true);
        rows.push_back({"bonus types finished", MessageEnvelope(920039, 23, a),
                        {{"OnQueryFundBonusTypeRsp", 0, false, "", ""},
                         {"OnQueryFundBonusTypeRsp", 0, false, "", ""},
                         {"OnQueryFundBonusTypeRsp", 14020, true, "", ""}}});
    }
    {
        pb::QueryOfOrderResponse a;
        a.set_pos_str("n3");
        a.set_finished(true);
        for (int i = 0; i < 3; ++i) a.add_details()->set_sno("S" + std::to_string(i));
        // Each detail call carries the answer's pos_str n3; the closing 14020 call has an empty
        // pos_str and an empty struct, as the check on sno shows.
        rows.push_back({"fund orders finished", MessageEnvelope(920047, 24, a),
                        {{"OnQueryOfOrderRsp", 0, false, "n3"},
                         {"OnQueryOfOrderRsp", 0, false, "n3"},
                         {"OnQueryOfOrderRsp", 0, false, "n3"},
                         {"OnQueryOfOrderRsp", 14020, true, ""}},
                        [](const std::vector<ExtCall>& c) {
                            EXPECT_STREQ(c[2].As<OfOrderDetail>().sno, "S2");
                            EXPECT_STREQ(c[3].As<OfOrderDetail>().sno, "");
                        }});
        pb::QueryOfPositionResponse p;
        p.set_pos_str("pp");
        // A refused paged list gives one call marked last that still carries the answer's pos_str.
        rows.push_back({"fund positions refused", MessageEnvelope(920049, 25, Refused(p, -3, "bad")),
                        {{"OnQueryOfPositionRsp", -3, true, "pp"}}});
        pb::QueryFundAccountInfoResponse e;
        // An empty list with no finished flag gives a single 14020 call marked last.
        rows.push_back({"fund accounts empty", MessageEnvelope(920037, 26, e), {{"OnQueryFundAccountInfoRsp", 14020, true, ""}}});
    }
    {
        pb::QueryFundMarketDataResponse a;
        // A pos_str holding UTF-8 text reaches the callback converted to GBK, like the text
        // fields.
        a.set_pos_str(kFundUtf8 + "9");
        a.add_details()->set_ta_name(kFundUtf8 + "a");
        a.add_details()->set_risk_level("R3");
        // risk_level "R3" lands in a one-character field, so only 'R' is kept.
        rows.push_back({"fund products keep the converted pos_str", MessageEnvelope(920045, 27, a),
                        {{"OnQueryFundMarketDataRsp", 0, false, ToGbk(kFundUtf8 + "9")},
                         {"OnQueryFundMarketDataRsp", 0, true, ToGbk(kFundUtf8 + "9")}},
                        [](const std::vector<ExtCall>& c) {
                            EXPECT_EQ(std::string(c[0].As<FundMarketDataDetail>().ta_name), ToGbk(kFundUtf8 + "a"));
                            EXPECT_EQ(c[1].As<FundMarketDataDetail>().risk_level, 'R');
                        }});
    }
    {
        pb::QueryFundHisTransacResponse a;
        a.add_details()->set_poststr("p1");
        a.add_details()->set_poststr("p2");
        // Here each call's pos_str is its record's own poststr, not an answer-level value.
        rows.push_back({"history: each record its own poststr", MessageEnvelope(920093, 28, a),
                        {{"OnQueryFundHisTransacRsp", 0, false, "p1"}, {"OnQueryFundHisTransacRsp", 0, true, "p2"}},
                        [](const std::vector<ExtCall>& c) { EXPECT_EQ(c[1].As<QueryFundHisTransacDetail>().account_type, kAccountType); }});
        pb::QueryFundConfirmInfoJZResponse b;
        // 65538 is 65536 + 2 and the check expects 2, as with night_status above.
        b.add_details()->set_dividmethod(65538);
        rows.push_back({"confirmations", MessageEnvelope(920089, 29, b), {{"OnQueryFundConfirmInfoJZRsp", 0, true, ""}},
                        [](const std::vector<ExtCall>& c) { EXPECT_EQ(c[0].As<QueryFundConfirmInfoJZDetail>().dividmethod, 2); }});
        pb::QueryFundSettleMentResponse e;
        rows.push_back({"settlements empty", MessageEnvelope(920091, 30, e), {{"OnQueryFundSettleMentRsp", 14020, true, ""}}});
    }
    {
        pb::QueryRetainedTotalAssetsResponse a;
        for (int i = 0; i < 3; ++i) a.add_details()->set_fund_asset(i + 1);
        // This callback has no is_last, so the three details give three plain calls and the false
        // flags in the wants are never compared.
        rows.push_back({"retained totals: three unmarked calls", MessageEnvelope(920071, 31, a),
                        {{"OnQueryRetainedTotalAssetsRsp", 0, false, ""},
                         {"OnQueryRetainedTotalAssetsRsp", 0, false, ""},
                         {"OnQueryRetainedTotalAssetsRsp", 0, false, ""}},
                        [](const std::vector<ExtCall>& c) {
                            EXPECT_FALSE(c[2].has_is_last);
                            EXPECT_EQ(c[2].As<RetainedFundDetail>().fund_asset, 3);
                            // An unset status text arrives as '\0'.
                            EXPECT_EQ(c[2].As<RetainedFundDetail>().status, '\0');
                        }});
        pb::QueryRetainedTotalAssetsResponse none;
        // Even with no details and no is_last, one call with 14020 is made.
        rows.push_back({"retained totals: none", MessageEnvelope(920071, 32, none), {{"OnQueryRetainedTotalAssetsRsp", 14020, false, ""}}});
        pb::QueryRetainedTotalAssetsTypeResponse t;
        t.add_details()->set_status("ab");
        // Only the callback name and count are checked for the two-character status.
        rows.push_back({"retained totals by kind", MessageEnvelope(920073, 33, t), {{"OnQueryRetainedTotalAssetsTypeRsp", 0, false, ""}}});
        pb::QueryFundByRetainedResponse f;
        rows.push_back({"retained funds refused", MessageEnvelope(920075, 34, Refused(f, 8, "no")), {{"OnQueryFundByRetainedRsp", 8, false, ""}}});
    }
    {
        pb::QueryPositionListByRetainedResponse p;
        p.set_pos_str("q");
        p.add_details()->set_stkcode("000001");
        // One detail with pos_str q gives a single call marked last carrying q.
        rows.push_back({"retained positions", MessageEnvelope(920077, 35, p), {{"OnQueryPositionListByRetainedRsp", 0, true, "q"}}});
        pb::QueryOrderListByRetainedResponse o;
        o.set_pos_str("oo");
        // As with fund positions, the refusal keeps the answer's pos_str.
        rows.push_back({"retained orders refused keep the answer's pos_str", MessageEnvelope(920079, 36, Refused(o, 4, "x")),
                        {{"OnQueryOrderListByRetainedRsp", 4, true, "oo"}}});
        pb::QueryRetainedCancelOrderListResponse c;
        c.set_pos_str("cp");
        // The check expects 5000000000: the value divided by 1000 with the remainder 999 dropped.
        c.add_details()->set_order_time(5000000000999LL);
        rows.push_back({"retained cancels", MessageEnvelope(920083, 37, c), {{"OnQueryRetainedCancelOrderListRsp", 0, true, "cp"}},
                        [](const std::vector<ExtCall>& k) {
                            RetainedCancelOrderDetail r = k[0].As<RetainedCancelOrderDetail>();
                            // The struct's own pos_str field is filled from the answer's pos_str.
                            EXPECT_STREQ(r.pos_str, "cp");
                            EXPECT_EQ(r.order_time, 5000000000LL);
                        }});
        pb::QueryRetainedTradeListResponse tr;
        tr.set_pos_str("tp");
        tr.set_finished(false);
        // The record's own pos_str own1 is replaced by the answer's tp in both structs, and the
        // empty oper_way arrives as a space.
        tr.add_details()->set_pos_str("own1");
        tr.add_details()->set_oper_way("");
        rows.push_back({"retained trades", MessageEnvelope(920085, 38, tr),
                        {{"OnQueryRetainedTradeListRsp", 0, false, "tp"}, {"OnQueryRetainedTradeListRsp", 0, true, "tp"}},
                        [](const std::vector<ExtCall>& k) {
                            EXPECT_STREQ(k[0].As<RetainedTradeDetail>().pos_str, "tp");
                            EXPECT_STREQ(k[1].As<RetainedTradeDetail>().pos_str, "tp");
                            EXPECT_EQ(k[1].As<RetainedTradeDetail>().oper_way, ' ');
                        }});
        pb::QueryRetainedTradeListTotalResponse tt;
        tt.set_finished(true);
        // -1999 divided by 1000 truncates toward zero, giving the expected -1.
        tt.add_details()->set_match_time(-1999);
        rows.push_back({"retained trade totals finished", MessageEnvelope(920087, 39, tt),
                        {{"OnQueryRetainedTradeListTotalRsp", 0, false, ""}, {"OnQueryRetainedTradeListTotalRsp", 14020, true, ""}},
                        [](const std::vector<ExtCall>& k) { EXPECT_EQ(k[0].As<RetainedTradeListTotalDetail>().match_time, -1); }});
    }
    {
        biz_adapter::QueryTotalFundAssetDetailResponse a;
        // This pos_str is not passed on: the callback has no pos_str, as has_pos false shows.
        a.set_pos_str("unused");
        // 123456789012 exceeds the 32-bit range and is expected whole, so the field keeps 64 bits.
        a.add_details()->set_fundassettotal(123456789012LL);
        a.add_details()->set_fundname(kFundUtf8);
        rows.push_back({"total assets", MessageEnvelope(900293, 40, a),
                        {{"OnQueryTotalFundAssetDetailRsp", 0, false, ""}, {"OnQueryTotalFundAssetDetailRsp", 0, true, ""}},
                        [](const std::vector<ExtCall>& c) {
                            EXPECT_FALSE(c[0].has_pos);
                            EXPECT_EQ(c[0].As<TotalFundAssetDetailRecord>().fundassettotal, 123456789012LL);
                            EXPECT_EQ(std::string(c[1].As<TotalFundAssetDetailRecord>().fundname), ToGbk(kFundUtf8));
                            EXPECT_STREQ(c[1].As<TotalFundAssetDetailRecord>().cust_branchid, kCustBranchid);
                        }});
    }
    return rows;
}

TEST(FundRetainedAnswers, EachAnswerGivesItsCallSequence) {
    for (const AnswerRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        // A fresh fixture per row, so Calls holds only this envelope's callbacks.
        ExtApiUnderTest t;
        t.Deliver(row.envelope);
        std::vector<ExtCall> calls = t.spi.Calls();
        ASSERT_EQ(calls.size(), row.calls.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(calls[i].name, row.calls[i].name);
            EXPECT_EQ(calls[i].errcode, row.calls[i].code) << calls[i].errmsg;
            if (calls[i].has_is_last) {
                EXPECT_EQ(calls[i].is_last, row.calls[i].is_last);
            }
            EXPECT_EQ(calls[i].pos_str, row.calls[i].pos);
            EXPECT_EQ(calls[i].account_id, row.calls[i].account_id);
            // Every call of one answer carries the envelope's seqno as its request id.
            EXPECT_EQ(calls[i].request_id, row.envelope.seqno());
        }
        if (row.check && calls.size() == row.calls.size()) row.check(calls);
    }
}

// An answer that does not parse delivers the head only, with 14006: not
// even a fund order's client order id.
TEST(FundRetainedAnswers, UnparsableFundOrderAnswerCopiesNothing) {
    ExtApiUnderTest t;
    // The detail parses before the broken field that follows it.
    pb::FundRedeemResponse a;
    a.mutable_detail()->set_cl_order_id("C9");
    zor::Htpp env = MessageEnvelope(920017, 41, a);
    // The appended bytes make the whole parse fail even though cl_order_id C9 was read before
    // them.
    env.mutable_data()->append("\x0a\xff garbage");
    t.Deliver(env);
    std::vector<ExtCall> calls = t.spi.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].errcode, 14006);
    // The struct comes out empty despite C9; only the head from the login state is filled, as the
    // account_id check shows.
    EXPECT_STREQ(calls[0].As<FundOrderRsp>().cl_order_id, "");
    EXPECT_EQ(calls[0].account_id, kAccountId);
}

// A list whose failure carries the answer's pos_str hands it out after a back-end
// refusal, but never after an answer that did not parse: what was read before the
// fault is not the answer's.
TEST(FundRetainedAnswers, UnparsableListAnswerHasNoPosStr) {
    struct Case {
        bool broken;
        int code;
        const char* pos;
    };
    // The intact refusal keeps p9 with its code 77; the broken answer gives 14006 and no pos_str.
    for (const Case& c : {Case{false, 77, "p9"}, Case{true, 14006, ""}}) {
        ExtApiUnderTest t;
        pb::QueryOfOrderResponse a;
        a.set_pos_str("p9");
        a.mutable_fix_param()->set_ret_code(77);
        zor::Htpp env = MessageEnvelope(920047, 42, a);
        if (c.broken) {
            // The broken case resets the code to 0, so the 14006 can only come from the parse
            // fault, not from the back end.
            a.mutable_fix_param()->set_ret_code(0);
            env = MessageEnvelope(920047, 42, a);
            env.mutable_data()->append("\x0a\xff garbage");
        }
        t.Deliver(env);
        std::vector<ExtCall> calls = t.spi.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].errcode, c.code);
        // In both cases the single call is the last one of the list.
        EXPECT_TRUE(calls[0].is_last);
        EXPECT_EQ(calls[0].pos_str, c.pos);
        EXPECT_EQ(calls[0].account_id, kAccountId);
    }
}

}  // namespace
}  // namespace ext_test
}  // namespace ZOR

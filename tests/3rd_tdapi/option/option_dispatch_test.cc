// The option dispatcher over a fake link: every answer type it handles and
// every push, for success, a back-end refusal, undecodable data and the
// transport's local answer; the list endings; and what it drops.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "3rd_tdapi/session/answer_path.h"
#include "biz_adapter.pb.h"
#include "biz_adapter_option.pb.h"
#include "option_fixture.h"

namespace ZOR {
namespace option_test {
namespace {

// A UTF-8 text in CP936, by iconv.
std::string Cp936(const std::string& utf8) {
    // The text is passed to the shell between single quotes, so it must not contain one. If popen
    // fails the result is empty, and the dispatch test asserts against that. The dispatcher hands
    // Chinese fields to callbacks in CP936, and this produces the expected bytes.
    std::string cmd = "printf '%s' '" + utf8 + "' | iconv -f UTF-8 -t CP936";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The refusal text used by every refused answer; one push also uses it as its message.
const char kRefusal[] = "拒绝委托";

// ---------------------------------------------------------------- the 10 answers

// One answer type: builds its message with fields (refused or not) and
// checks the struct the callback got after a success or a refusal.
struct AnswerRow {
    // msgtype picks the dispatcher's handler. callback is the SPI method name expected in the
    // single call.
    int msgtype;
    const char* callback;
    // make builds either the success envelope or the refused envelope for a given seqno.
    std::function<zor::Htpp(int seqno, bool refused)> make;
    std::function<void(const Call&)> check_ok;
    std::function<void(const Call&)> check_refused;
    // head_after_failure says whether the account head has to be filled in for the garbage and
    // local-failure variants. The checks for those variants compare it against the first bytes of
    // the struct.
    bool head_after_failure;
};

template <typename Msg>
zor::Htpp Make(int msgtype, int seqno, bool refused, const Msg& msg) {
    // A refused answer carries code 2001 and the refusal text, with the same body as the success
    // answer. So any field still seen after a refusal was copied despite the error code.
    return refused ? Refused(msgtype, seqno, msg, 2001, kRefusal) : Envelope(msgtype, seqno, msg);
}

template <typename S>
void ExpectHead(const S& s, bool present) {
    // The filled values come from the fixture's session, and an absent head is all empty strings
    // and zeros.
    EXPECT_STREQ(s.account_id, present ? "10001234" : "");
    EXPECT_EQ(s.account_type, present ? 1 : 0);
    EXPECT_STREQ(s.cust_orgid, present ? "0001" : "");
    EXPECT_STREQ(s.cust_branchid, present ? "0101" : "");
}

biz_adapter::ExerciseResponse ExerciseAnswer() {
    biz_adapter::ExerciseResponse m;
    // The callback receives 1, which shows that only the low 16 bits are kept.
    m.set_exercise_type(0x10001);  // low 16 bits: 1
    // A 42-character id. The check expects "CE" plus 30 nines, so the struct holds 32 characters.
    m.set_counter_order_id("CE" + std::string(40, '9'));
    m.set_cl_order_id("E1");
    m.set_cl_order_date(20240105);
    return m;
}
template <typename M>
M CancelAnswer() {
    M m;
    m.set_counter_order_id("K9");
    m.set_cl_order_id("C1");
    m.set_cl_cancel_id("D1");
    return m;
}
biz_adapter::CombOrderResponse CombAnswer() {
    biz_adapter::CombOrderResponse m;
    // A negative combination type has to come through unchanged.
    m.set_comb_type(-2);
    m.set_counter_order_id("CB1");
    m.set_exchange_comb_id("EX1");
    m.set_cl_order_id("B1");
    return m;
}
biz_adapter::CombExerciseResponse CombExerciseAnswer() {
    biz_adapter::CombExerciseResponse m;
    m.set_counter_order_id("CX1");
    m.set_cl_order_id("X1");
    return m;
}
biz_adapter::LockStockResponse LockAnswer() {
    biz_adapter::LockStockResponse m;
    m.set_lock_type(2);
    m.set_counter_order_id("CL1");
    m.set_cl_order_id("L1");
    return m;
}
biz_adapter::TransferStockPositionResponse TransferAnswer() {
    biz_adapter::TransferStockPositionResponse m;
    // Market 2 gives the "SZ." prefix seen in the symbol check.
    m.set_market(2);
    m.set_code("000001");
    m.set_transfer_qty(500);
    m.set_transfer_type(4);
    m.set_transfer_side(9);
    return m;
}
// Each amount is set to its position, 1 to 13, so the check can compare the struct fields in
// order. currency_type 0x20003 becomes 3 through its low 16 bits. total_value is never checked.
biz_adapter::QueryFundResponse FundAnswer() {
    biz_adapter::QueryFundResponse m;
    biz_adapter::FundDetail* d = m.add_details();
    d->set_currency_type(0x20003);
    d->set_prev_balance(1);
    d->set_balance(2);
    d->set_avail_balance(3);
    d->set_fetch_balance(4);
    d->set_frozen_balance(5);
    d->set_current_margin(6);
    d->set_exercise_frozen(7);
    d->set_deposit_amount(8);
    d->set_withdraw_amount(9);
    d->set_royalty_in(10);
    d->set_royalty_out(11);
    d->set_commission(12);
    d->set_frozen_commission(13);
    d->set_total_value(99);
    // The callback is expected to receive only the first record, with balance 2 and not 777.
    m.add_details()->set_balance(777);  // a second record is ignored
    return m;
}
biz_adapter::PositionDetail Position(const std::string& code) {
    biz_adapter::PositionDetail p;
    // Market 10 gives the "SHOP." prefix in CheckPosition.
    p.set_market(10);
    p.set_code(code);
    p.set_pos_side(2);
    p.set_volume(30);
    p.set_avail_volume(20);
    p.set_margin(1234);
    p.set_secuid("A123");
    return p;
}

void CheckPosition(const Call& c, const std::string& code) {
    OptionPositionDetail p = c.As<OptionPositionDetail>();
    ExpectHead(p, true);
    EXPECT_EQ(std::string(p.code), "SHOP." + code);
    EXPECT_EQ(p.pos_side, 2);
    EXPECT_EQ(p.volume, 30);
    EXPECT_EQ(p.avail_volume, 20);
    EXPECT_EQ(p.margin, 1234);
    EXPECT_STREQ(p.secuid, "A123");
}

template <typename S>
void CheckCancelIds(const Call& c, bool ids) {
    // ids false is the refused shape of 900131, where the ids stay empty. The 900147 row passes
    // true for both outcomes, so its ids survive a refusal.
    S s = c.As<S>();
    ExpectHead(s, true);
    EXPECT_STREQ(s.counter_order_id, ids ? "K9" : "");
    EXPECT_STREQ(s.cl_order_id, ids ? "C1" : "");
    EXPECT_STREQ(s.cl_cancel_id, ids ? "D1" : "");
}

// A list answer with one record and the given page marks.
template <typename Rsp>
Rsp OneRecordList(typename std::remove_reference<decltype(*Rsp().add_details())>::type record) {
    // The record type is taken from what add_details() points to, so one template serves every
    // list response whose repeated field is named details.
    Rsp m;
    *m.add_details() = record;
    return m;
}
biz_adapter::ExercisePushDetail ExerciseRecord(const std::string& id) {
    // Market 10 and code 10004321 give the symbol "SHOP.10004321" in the exercise checks.
    biz_adapter::ExercisePushDetail d;
    d.set_market(10);
    d.set_code("10004321");
    d.set_counter_order_id(id);
    d.set_volume(3);
    return d;
}
biz_adapter::CombOrderDetail CombOrderRecord(const std::string& id) {
    // Market 11 gives the "SZOP." prefix.
    biz_adapter::CombOrderDetail d;
    d.set_market(11);
    d.set_code("90000001");
    d.set_comb_strategy(7);
    d.set_counter_order_id(id);
    return d;
}
biz_adapter::CombExerciseDetail CombExerciseRecord(const std::string& id) {
    biz_adapter::CombExerciseDetail d;
    d.set_market(10);
    d.set_call_code("C1");
    d.set_put_code("P1");
    d.set_counter_order_id(id);
    return d;
}
biz_adapter::LockOrderDetail LockRecord(const std::string& id) {
    // Market 1 gives "SH.510050" in the lock checks.
    biz_adapter::LockOrderDetail d;
    d.set_market(1);
    d.set_code("510050");
    d.set_volume(100);
    d.set_counter_order_id(id);
    return d;
}

biz_adapter::PositionDetail StockRecord(int market, const std::string& code) {
    // pos_side 0x10002 is expected as 2, its low 16 bits. The Chinese name has to arrive converted
    // to CP936.
    biz_adapter::PositionDetail d;
    d.set_market(market);
    d.set_code(code);
    d.set_pos_side(0x10002);
    d.set_volume(300);
    d.set_avail_volume(200);
    d.set_secuid("A123");
    d.set_name("华夏");
    return d;
}
void CheckStockRecord(const Call& c, const char* symbol) {
    PositionDetail p = c.As<PositionDetail>();
    ExpectHead(p, true);
    EXPECT_STREQ(p.symbol, symbol);
    EXPECT_EQ(p.pos_side, 2);
    EXPECT_EQ(p.volume, 300);
    EXPECT_EQ(p.avail_volume, 200);
    EXPECT_STREQ(p.secuid, "A123");
    EXPECT_EQ(std::string(p.name), Cp936("华夏"));
    // Every stock-position row delivers a single record, so that record is the last call.
    EXPECT_TRUE(c.is_last);
}

std::vector<AnswerRow> AnswerRows() {
    // One row per handled answer type. In each row, the first lambda builds the message, the
    // second checks success and the third checks refusal.
    return {
        {900129, "OnExerciseRsp",
         [](int s, bool r) { return Make(900129, s, r, ExerciseAnswer()); },
         [](const Call& c) {
             // The exercise answer is the one case where a refusal gives a zero head while the
             // answer's own fields are still copied. Its head_after_failure is false.
             ExerciseRsp e = c.As<ExerciseRsp>();
             ExpectHead(e, true);
             EXPECT_STREQ(e.cl_order_id, "E1");
             EXPECT_EQ(std::string(e.counter_order_id), "CE" + std::string(30, '9'));
             EXPECT_EQ(e.exercise_type, 1);
         },
         [](const Call& c) {  // a zero head, the answer's fields
             ExerciseRsp e = c.As<ExerciseRsp>();
             ExpectHead(e, false);
             EXPECT_STREQ(e.cl_order_id, "E1");
             EXPECT_EQ(e.exercise_type, 1);
         },
         false},
        {900131, "OnCancelExerciseRsp",
         [](int s, bool r) {
             return Make(900131, s, r, CancelAnswer<biz_adapter::CancelExerciseResponse>());
         },
         [](const Call& c) { CheckCancelIds<CancelExerciseRsp>(c, true); },
         [](const Call& c) { CheckCancelIds<CancelExerciseRsp>(c, false); }, true},
        {900147, "OnCancelCombExerciseRsp",
         [](int s, bool r) {
             return Make(900147, s, r, CancelAnswer<biz_adapter::CancelCombExerciseResponse>());
         },
         [](const Call& c) { CheckCancelIds<CancelCombExerciseRsp>(c, true); },
         [](const Call& c) { CheckCancelIds<CancelCombExerciseRsp>(c, true); }, true},
        {900141, "OnCombOrderRsp", [](int s, bool r) { return Make(900141, s, r, CombAnswer()); },
         [](const Call& c) {
             CombOrderRsp o = c.As<CombOrderRsp>();
             ExpectHead(o, true);
             EXPECT_EQ(o.comb_type, -2);
             EXPECT_STREQ(o.counter_order_id, "CB1");
             EXPECT_STREQ(o.cl_order_id, "B1");
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) {
             CombOrderRsp o = c.As<CombOrderRsp>();
             ExpectHead(o, true);
             EXPECT_STREQ(o.counter_order_id, "CB1");
             EXPECT_TRUE(c.is_last);
         },
         true},
        {900145, "OnCombExerciseRsp",
         [](int s, bool r) { return Make(900145, s, r, CombExerciseAnswer()); },
         [](const Call& c) {
             CombExerciseRsp o = c.As<CombExerciseRsp>();
             ExpectHead(o, true);
             EXPECT_STREQ(o.cl_order_id, "X1");
             EXPECT_STREQ(o.counter_order_id, "CX1");
         },
         [](const Call& c) { EXPECT_STREQ(c.As<CombExerciseRsp>().counter_order_id, "CX1"); },
         true},
        {900161, "OnLockStockRsp", [](int s, bool r) { return Make(900161, s, r, LockAnswer()); },
         [](const Call& c) {
             LockStockRsp o = c.As<LockStockRsp>();
             ExpectHead(o, true);
             EXPECT_EQ(o.lock_type, 2);
             EXPECT_STREQ(o.counter_order_id, "CL1");
             EXPECT_STREQ(o.cl_order_id, "L1");
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) { EXPECT_STREQ(c.As<LockStockRsp>().cl_order_id, "L1"); }, true},
        {900171, "OnTransferStockPositionRsp",
         [](int s, bool r) { return Make(900171, s, r, TransferAnswer()); },
         [](const Call& c) {
             TransferStockPositionRsp o = c.As<TransferStockPositionRsp>();
             ExpectHead(o, true);
             EXPECT_STREQ(o.symbol, "SZ.000001");
             EXPECT_EQ(o.transfer_type, 4);
             EXPECT_EQ(o.transfer_side, 9);
             EXPECT_EQ(o.transfer_qty, 500);
         },
         [](const Call& c) { EXPECT_STREQ(c.As<TransferStockPositionRsp>().symbol, "SZ.000001"); },
         true},
        // The order queries: one record, not finished, so one call that ends.
        {900135, "OnQueryExerciseRsp",
         [](int s, bool r) {
             // A single-detail query produces exactly one call, and that call ends it.
             biz_adapter::QueryExerciseResponse m;
             *m.mutable_detail() = ExerciseRecord("CE1");
             return Make(900135, s, r, m);
         },
         [](const Call& c) {
             ExercisePushDetail e = c.As<ExercisePushDetail>();
             ExpectHead(e, true);
             EXPECT_STREQ(e.symbol, "SHOP.10004321");
             EXPECT_STREQ(e.counter_order_id, "CE1");
             EXPECT_EQ(e.volume, 3);
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) {
             EXPECT_STREQ(c.As<ExercisePushDetail>().counter_order_id, "");
             EXPECT_TRUE(c.is_last);
         },
         true},
        {900137, "OnQueryExerciseRsp",
         [](int s, bool r) {
             // 900137 uses the same callback as 900135, but its body is a list rather than one
             // detail.
             return Make(900137, s, r,
                         OneRecordList<biz_adapter::QueryExerciseListResponse>(
                             ExerciseRecord("CE2")));
         },
         [](const Call& c) {
             ExercisePushDetail e = c.As<ExercisePushDetail>();
             ExpectHead(e, true);
             EXPECT_STREQ(e.symbol, "SHOP.10004321");
             EXPECT_STREQ(e.counter_order_id, "CE2");
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) {
             EXPECT_STREQ(c.As<ExercisePushDetail>().counter_order_id, "");
             EXPECT_TRUE(c.is_last);
         },
         true},
        {900165, "OnQueryLockStockListRsp",
         [](int s, bool r) {
             return Make(900165, s, r,
                         OneRecordList<biz_adapter::QueryLockStockListResponse>(LockRecord("CL1")));
         },
         [](const Call& c) {
             LockOrderDetail o = c.As<LockOrderDetail>();
             ExpectHead(o, true);
             EXPECT_STREQ(o.symbol, "SH.510050");
             EXPECT_STREQ(o.counter_order_id, "CL1");
             EXPECT_EQ(o.volume, 100);
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) {
             EXPECT_STREQ(c.As<LockOrderDetail>().symbol, "");
             EXPECT_TRUE(c.is_last);
         },
         true},
        {900149, "OnQueryCombOrderRsp",
         [](int s, bool r) {
             return Make(900149, s, r,
                         OneRecordList<biz_adapter::QueryCombOrderListResponse>(
                             CombOrderRecord("CB1")));
         },
         [](const Call& c) {
             CombOrderDetail o = c.As<CombOrderDetail>();
             ExpectHead(o, true);
             EXPECT_STREQ(o.symbol, "SZOP.90000001");
             EXPECT_EQ(o.comb_strategy, 7);
             EXPECT_STREQ(o.counter_order_id, "CB1");
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) {
             EXPECT_STREQ(c.As<CombOrderDetail>().symbol, "");
             EXPECT_TRUE(c.is_last);
         },
         true},
        {900151, "OnQueryCombExerciseRsp",
         [](int s, bool r) {
             return Make(900151, s, r,
                         OneRecordList<biz_adapter::QueryCombExerciseListResponse>(
                             CombExerciseRecord("CX1")));
         },
         [](const Call& c) {
             CombExerciseDetail o = c.As<CombExerciseDetail>();
             ExpectHead(o, true);
             EXPECT_STREQ(o.call_symbol, "SHOP.C1");
             EXPECT_STREQ(o.put_symbol, "SHOP.P1");
             EXPECT_STREQ(o.counter_order_id, "CX1");
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) {
             EXPECT_STREQ(c.As<CombExerciseDetail>().call_symbol, "");
             EXPECT_TRUE(c.is_last);
         },
         true},
        // underlying positions: plain lists of the stock position record
        {900169, "OnQueryStockPositionRsp",
         [](int s, bool r) {
             return Make(900169, s, r,
                         OneRecordList<biz_adapter::QueryStockPositionResponse>(
                             StockRecord(1, "510050")));
         },
         [](const Call& c) { CheckStockRecord(c, "SH.510050"); },
         [](const Call& c) { EXPECT_STREQ(c.As<PositionDetail>().symbol, ""); }, true},
        {900167, "OnQueryLockPositionListRsp",
         [](int s, bool r) {
             return Make(900167, s, r,
                         OneRecordList<biz_adapter::QueryLockPositionListResponse>(
                             StockRecord(77, "510050")));
         },
         [](const Call& c) { CheckStockRecord(c, ".510050"); },
         [](const Call& c) { EXPECT_STREQ(c.As<PositionDetail>().symbol, ""); }, true},
        {900260, "OnQueryOptionInquiryStockPositionsRsp",
         [](int s, bool r) {
             return Make(900260, s, r,
                         OneRecordList<biz_adapter::QueryOptionInquiryStockPositionsResponse>(
                             StockRecord(2, "159919")));
         },
         [](const Call& c) { CheckStockRecord(c, "SZ.159919"); },
         [](const Call& c) {
             EXPECT_STREQ(c.As<PositionDetail>().symbol, "");
             EXPECT_TRUE(c.is_last);
         },
         true},
        {900157, "OnQueryPositionLimitsRsp",
         [](int s, bool r) {
             // Fields 3 to 22 are set through reflection to 100 + field number, so field 3 becomes
             // 103.
             biz_adapter::QueryPositionLimitsResponse m;
             biz_adapter::PositionLimitsDetail* d = m.add_details();
             d->set_market(10);
             d->set_code("10004321");
             const google::protobuf::Reflection* refl = d->GetReflection();
             const google::protobuf::Descriptor* desc = d->GetDescriptor();
             for (int f = 3; f <= 22; ++f)
                 refl->SetInt64(d, desc->FindFieldByNumber(f), 100 + f);
             return Make(900157, s, r, m);
         },
         [](const Call& c) {
             PositionLimitsDetail p = c.As<PositionLimitsDetail>();
             ExpectHead(p, true);
             EXPECT_STREQ(p.code, "SHOP.10004321");
             // The check reads the twenty int64 fields from avail_total_limit onward as one array.
             // Index i must equal 103 + i, so the struct has to keep these fields in the same
             // order as the message.
             const int64_t* v = &p.avail_total_limit;  // twenty int64 in message order
             for (int i = 0; i < 20; ++i) EXPECT_EQ(v[i], 103 + i) << i;
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) {
             EXPECT_EQ(c.As<PositionLimitsDetail>().total_limit, 0);
             EXPECT_TRUE(c.is_last);
         },
         true},
        // single results: after a refusal only the account head
        {900223, "OnQueryAmountLimitsRsp",
         [](int s, bool r) {
             // 2^40 checks that the amount is kept as 64 bits, and -5 checks that the sign
             // survives.
             biz_adapter::QueryAmountLimitsResponse m;
             m.set_market(11);
             m.set_long_amount_limit(1LL << 40);
             m.set_avail_long_amount_limit(-5);
             return Make(900223, s, r, m);
         },
         [](const Call& c) {
             QueryAmountLimitsRsp o = c.As<QueryAmountLimitsRsp>();
             ExpectHead(o, true);
             EXPECT_STREQ(o.market, "SZOP");
             EXPECT_EQ(o.long_amount_limit, 1LL << 40);
             EXPECT_EQ(o.avail_long_amount_limit, -5);
         },
         [](const Call& c) {
             QueryAmountLimitsRsp o = c.As<QueryAmountLimitsRsp>();
             ExpectHead(o, true);
             // After a refusal the head is kept and the market and amounts are zero.
             EXPECT_STREQ(o.market, "");
             EXPECT_EQ(o.long_amount_limit, 0);
         },
         true},
        {900238, "OnQueryOptionMarginRiskRsp",
         [](int s, bool r) {
             biz_adapter::QueryOptionMarginRiskResponse m;
             m.set_rt_risk_rate(8765);
             return Make(900238, s, r, m);
         },
         [](const Call& c) {
             QueryOptionMarginRiskRsp o = c.As<QueryOptionMarginRiskRsp>();
             ExpectHead(o, true);
             EXPECT_EQ(o.rt_risk_rate, 8765);
         },
         [](const Call& c) { EXPECT_EQ(c.As<QueryOptionMarginRiskRsp>().rt_risk_rate, 0); }, true},
        {900240, "OnQueryOptionMaxOrderVolumeRsp",
         [](int s, bool r) {
             biz_adapter::QueryOptionMaxOrderVolumeResponse m;
             m.set_max_volume(321);
             return Make(900240, s, r, m);
         },
         [](const Call& c) {
             QueryOptionMaxOrderVolumeRsp o = c.As<QueryOptionMaxOrderVolumeRsp>();
             ExpectHead(o, true);
             EXPECT_EQ(o.max_volume, 321);
         },
         [](const Call& c) { EXPECT_EQ(c.As<QueryOptionMaxOrderVolumeRsp>().max_volume, 0); },
         true},
        // contracts: no account head; one record, finished, ends the stream
        {900139, "OnQueryContractInfoRsp",
         [](int s, bool r) {
             // Every field from 7 to 34 is filled according to its C++ type. int64 fields get 2^33
             // + f, which a 32-bit copy would lose, and int32 fields get f. Each expectation then
             // names the field number it should come from, for example volume_multiplier = 21.
             biz_adapter::QueryContractInfoResponse m;
             biz_adapter::ContractInfo* d = m.add_details();
             const google::protobuf::Reflection* refl = d->GetReflection();
             const google::protobuf::Descriptor* desc = d->GetDescriptor();
             for (int f = 7; f <= 34; ++f) {
                 const google::protobuf::FieldDescriptor* fd = desc->FindFieldByNumber(f);
                 if (fd->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_INT64) {
                     refl->SetInt64(d, fd, (1LL << 33) + f);
                 } else {
                     refl->SetInt32(d, fd, f);
                 }
             }
             d->set_market(10);
             d->set_contract_id("10004321");
             d->set_exch_contract_id("510050C2403M02500");
             d->set_contract_name("50ETF购3月2500");
             d->set_underlying_contract_id("510050");
             d->set_underlying_contract_name("华夏上证50ETF");
             m.set_finished(true);
             return Make(900139, s, r, m);
         },
         [](const Call& c) {
             ContractInfoDetail o = c.As<ContractInfoDetail>();
             // The ids get the market prefix but underlying_contract_id does not. Contracts carry
             // no account head, so ExpectHead is not called here.
             EXPECT_STREQ(o.contract_id, "SHOP.10004321");
             EXPECT_STREQ(o.exch_contract_id, "SHOP.510050C2403M02500");
             EXPECT_EQ(std::string(o.contract_name), Cp936("50ETF购3月2500"));
             EXPECT_STREQ(o.underlying_contract_id, "510050");
             EXPECT_EQ(std::string(o.underlying_contract_name), Cp936("华夏上证50ETF"));
             EXPECT_EQ(o.underlying_multiplier, 7);
             EXPECT_EQ(o.volume_multiplier, 21);
             EXPECT_EQ(o.price_tick, (1LL << 33) + 22);
             EXPECT_EQ(o.security_status, 23);
             EXPECT_EQ(o.strike_price, (1LL << 33) + 24);
             EXPECT_EQ(o.deliv_date, 29);
             EXPECT_EQ(o.is_up_down_limit, 30);
             EXPECT_EQ(o.margin_unit, (1LL << 33) + 31);
             EXPECT_EQ(o.underlying_pre_close_price, (1LL << 33) + 34);
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) {
             EXPECT_STREQ(c.As<ContractInfoDetail>().contract_id, "");
             EXPECT_TRUE(c.is_last);
         },
         false},
        {900155, "OnQueryCombContractInfoRsp",
         [](int s, bool r) {
             biz_adapter::QueryCombContractInfoResponse m;
             biz_adapter::CombContractInfo* d = m.add_details();
             // Market 99 has no name, so the codes come out with a bare "." prefix.
             d->set_market(99);  // no name
             d->set_contract_id("C7");
             // comb_strategy 0x10007 becomes 7 through its low 16 bits. Negative leg sides stay
             // negative.
             d->set_comb_strategy(0x10007);
             d->set_leg1_code("L1");
             d->set_leg1_name("认购");
             d->set_leg1_side(-1);
             d->set_leg2_code("L2");
             d->set_leg2_name("认沽");
             d->set_leg2_side(2);
             m.set_finished(true);
             return Make(900155, s, r, m);
         },
         [](const Call& c) {
             CombContractInfoDetail o = c.As<CombContractInfoDetail>();
             EXPECT_STREQ(o.contract_id, ".C7");
             EXPECT_EQ(o.comb_strategy, 7);
             EXPECT_STREQ(o.leg1_code, ".L1");
             EXPECT_EQ(std::string(o.leg1_name), Cp936("认购"));
             EXPECT_EQ(o.leg1_side, -1);
             EXPECT_STREQ(o.leg2_code, ".L2");
             EXPECT_EQ(std::string(o.leg2_name), Cp936("认沽"));
             EXPECT_EQ(o.leg2_side, 2);
         },
         [](const Call& c) { EXPECT_STREQ(c.As<CombContractInfoDetail>().contract_id, ""); },
         false},
        {900153, "OnQueryCombPositionListRsp",
         [](int s, bool r) {
             biz_adapter::QueryCombPositionListResponse m;
             biz_adapter::CombPositionDetail* d = m.add_details();
             d->set_market(10);
             d->set_code("C1");
             d->set_comb_strategy(3);
             d->set_avail_volume(4);
             d->set_volume(5);
             d->set_yesterday_volume(6);
             d->set_today_avail_volume(9);
             d->set_frozen_commission(13);
             d->set_secuid("A1");
             return Make(900153, s, r, m);
         },
         [](const Call& c) {
             CombPositionDetail o = c.As<CombPositionDetail>();
             ExpectHead(o, true);
             EXPECT_STREQ(o.code, "SHOP.C1");
             EXPECT_EQ(o.comb_strategy, 3);
             EXPECT_EQ(o.volume, 5);  // by name, not by position
             EXPECT_EQ(o.avail_volume, 4);
             EXPECT_EQ(o.yesterday_volume, 6);
             EXPECT_EQ(o.today_avail_volume, 9);
             EXPECT_EQ(o.frozen_commission, 13);
             EXPECT_STREQ(o.secuid, "A1");
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) { EXPECT_STREQ(c.As<CombPositionDetail>().code, ""); }, true},
        {900215, "OnQueryCombPositionSubDetailListRsp",
         [](int s, bool r) {
             biz_adapter::QueryCombPositionSubDetailListResponse m;
             biz_adapter::CombPositionSubDetail* d = m.add_details();
             d->set_market(11);
             d->set_code("C2");
             // 0x20005 becomes 5 through its low 16 bits.
             d->set_comb_strategy(0x20005);
             d->set_exchange_comb_id("EX9");
             d->set_volume(1);
             d->set_comb_date(20240105);
             d->set_comb_time(-93015999);
             d->set_comb_status(2);
             d->set_secuid("S1");
             d->set_legs_num(2);
             d->set_leg1_code("L1");
             d->set_leg1_today_volume(14);
             d->set_leg1_option_type(1);
             d->set_leg2_code("L2");
             d->set_leg2_pos_side(-2);
             d->set_leg2_today_split_frozen_volume(28);
             return Make(900215, s, r, m);
         },
         [](const Call& c) {
             CombPositionSubDetail o = c.As<CombPositionSubDetail>();
             ExpectHead(o, true);
             EXPECT_STREQ(o.code, "SZOP.C2");
             EXPECT_EQ(o.comb_strategy, 5);
             EXPECT_STREQ(o.exchange_comb_id, "EX9");
             EXPECT_EQ(o.comb_date, 20240105);
             // The millisecond time is divided by 1000: -93015999 becomes -93015.
             EXPECT_EQ(o.comb_time, -93015);  // toward zero
             EXPECT_EQ(o.comb_status, 2);
             EXPECT_STREQ(o.secuid, "S1");
             EXPECT_EQ(o.legs_num, 2);
             EXPECT_STREQ(o.leg1_code, "SZOP.L1");
             EXPECT_EQ(o.leg1_today_volume, 14);
             EXPECT_EQ(o.leg1_option_type, 1);
             EXPECT_STREQ(o.leg2_code, "SZOP.L2");
             EXPECT_EQ(o.leg2_pos_side, -2);
             EXPECT_EQ(o.leg2_today_split_frozen_volume, 28);
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) { EXPECT_STREQ(c.As<CombPositionSubDetail>().code, ""); }, true},
        {900234, "OnQuerySplitCombMarginDifferenceRsp",
         [](int s, bool r) {
             biz_adapter::QuerySplitCombMarginDifferenceResponse m;
             m.set_market(10);
             m.set_contract_id("10004321");
             m.set_exchange_comb_id("EX1");
             // secuid is set but never checked in this row.
             m.set_secuid("not copied");
             m.set_comb_strategy(4);
             m.set_volume(2);
             m.set_left_leg_pos_margin(8);
             m.set_comb_pos_live_margin(13);
             m.set_margin_live_difference(15);
             return Make(900234, s, r, m);
         },
         [](const Call& c) {
             QuerySplitCombMarginDifferenceRsp o = c.As<QuerySplitCombMarginDifferenceRsp>();
             ExpectHead(o, true);
             // Market 10 becomes "SHOP", and contract_id gets the same prefix.
             EXPECT_STREQ(o.market, "SHOP");
             EXPECT_STREQ(o.contract_id, "SHOP.10004321");
             EXPECT_STREQ(o.exchange_comb_id, "EX1");
             EXPECT_EQ(o.comb_strategy, 4);
             EXPECT_EQ(o.volume, 2);
             EXPECT_EQ(o.left_leg_pos_margin, 8);
             EXPECT_EQ(o.comb_pos_live_margin, 13);
             EXPECT_EQ(o.margin_live_difference, 15);
         },
         [](const Call& c) {
             QuerySplitCombMarginDifferenceRsp o = c.As<QuerySplitCombMarginDifferenceRsp>();
             // After a refusal this answer keeps the head but clears its fields.
             ExpectHead(o, true);
             EXPECT_STREQ(o.contract_id, "");
             EXPECT_EQ(o.volume, 0);
         },
         true},
        {900236, "OnQueryExerciseAppointmentRsp",
         [](int s, bool r) {
             biz_adapter::QueryExerciseAppointmentResponse m;
             biz_adapter::ExerciseAppointmentDetail* d = m.add_details();
             d->set_market(11);
             d->set_contract_id("90000001");
             d->set_counter_order_date(20240105);
             d->set_secuid("S2");
             d->set_options_type(1);
             d->set_option_unit(10000);
             d->set_underlying_contract_id("159919");
             d->set_volume(3);
             d->set_exercise_price(4200);
             d->set_exercise_side(2);
             d->set_cover_flag(1);
             return Make(900236, s, r, m);
         },
         [](const Call& c) {
             ExerciseAppointmentDetail o = c.As<ExerciseAppointmentDetail>();
             ExpectHead(o, true);
             EXPECT_STREQ(o.market, "SZOP");
             EXPECT_STREQ(o.contract_id, "SZOP.90000001");
             EXPECT_EQ(o.counter_order_date, 20240105);
             EXPECT_STREQ(o.secuid, "S2");
             EXPECT_EQ(o.options_type, 1);
             EXPECT_EQ(o.option_unit, 10000);
             EXPECT_STREQ(o.underlying_contract_id, "159919");
             EXPECT_EQ(o.volume, 3);
             EXPECT_EQ(o.exercise_price, 4200);
             EXPECT_EQ(o.exercise_side, 2);
             EXPECT_EQ(o.cover_flag, 1);
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) { EXPECT_STREQ(c.As<ExerciseAppointmentDetail>().market, ""); }, true},
        // history: one record each
        {900242, "OnQueryOptionOrderHistoryRsp",
         [](int s, bool r) {
             biz_adapter::QueryOptionOrderHistoryResponse m;
             biz_adapter::QueryOptionOrderHistoryDetail* d = m.add_details();
             d->set_trade_date(20240105);
             // order_time and contract_id arrive as sent: no division and no prefix.
             d->set_order_time(93015123);
             d->set_contract_id("10004321");
             d->set_market(10);
             d->set_option_name("50ETF购");
             // comb_strategy and currency_type both lose their upper 16 bits, becoming 2 and 1.
             d->set_comb_strategy(0x10002);
             d->set_currency_type(0x20001);
             d->set_price(1500);
             d->set_leg4_side(4);
             d->set_leg4_name("腿");
             // counter_order_id is filled but never checked.
             d->set_counter_order_id("not delivered");
             return Make(900242, s, r, m);
         },
         [](const Call& c) {
             QueryOptionOrderHistoryDetail o = c.As<QueryOptionOrderHistoryDetail>();
             ExpectHead(o, true);
             EXPECT_EQ(o.trade_date, 20240105);
             EXPECT_EQ(o.order_time, 93015123);
             EXPECT_STREQ(o.contract_id, "10004321");
             EXPECT_STREQ(o.market, "SHOP");
             EXPECT_EQ(std::string(o.option_name), Cp936("50ETF购"));
             EXPECT_EQ(o.comb_strategy, 2);
             EXPECT_EQ(o.currency_type, 1);
             EXPECT_EQ(o.price, 1500);
             EXPECT_EQ(o.leg4_side, 4);
             EXPECT_EQ(std::string(o.leg4_name), Cp936("腿"));
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) { EXPECT_STREQ(c.As<QueryOptionOrderHistoryDetail>().market, ""); },
         true},
        {900258, "OnQueryOptionSettlementHistoryRsp",
         [](int s, bool r) {
             biz_adapter::QueryOptionSettlementHistoryResponse m;
             biz_adapter::QueryOptionSettlementHistoryDetail* d = m.add_details();
             // Market 99 gives an empty market name. This row does not check the head.
             d->set_market(99);
             d->set_currency_type(0x20001);  // 32 bits wide here
             d->set_fund_bln(7);
             return Make(900258, s, r, m);
         },
         [](const Call& c) {
             QueryOptionSettlementHistoryDetail o = c.As<QueryOptionSettlementHistoryDetail>();
             EXPECT_STREQ(o.market, "");
             // Unlike the other records, this currency type keeps all 32 bits.
             EXPECT_EQ(o.currency_type, 0x20001);
             EXPECT_EQ(o.fund_bln, 7);
         },
         [](const Call& c) { EXPECT_EQ(c.As<QueryOptionSettlementHistoryDetail>().fund_bln, 0); },
         true},
        {900254, "OnQueryOptionDeliveryNettingHistoryRsp",
         [](int s, bool r) {
             biz_adapter::QueryOptionDeliveryNettingHistoryResponse m;
             biz_adapter::QueryOptionDeliveryNettingHistoryDetail* d = m.add_details();
             d->set_settlement_date(20240105);
             d->set_market(11);
             d->set_option_account("OA1");
             d->set_settlement_amt(-99);
             return Make(900254, s, r, m);
         },
         [](const Call& c) {
             QueryOptionDeliveryNettingHistoryDetail o =
                 c.As<QueryOptionDeliveryNettingHistoryDetail>();
             ExpectHead(o, true);
             EXPECT_EQ(o.settlement_date, 20240105);
             EXPECT_STREQ(o.market, "SZOP");
             EXPECT_STREQ(o.option_account, "OA1");
             EXPECT_EQ(o.settlement_amt, -99);
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) {
             EXPECT_EQ(c.As<QueryOptionDeliveryNettingHistoryDetail>().settlement_date, 0);
         },
         true},
        {900173, "OnQueryTransferStockPositionHistoryRsp",
         [](int s, bool r) {
             biz_adapter::QueryTransferStockPositionHistoryResponse m;
             biz_adapter::TransferStockPositionRecord* d = m.add_details();
             d->set_serial_number("TS1");
             d->set_market(2);
             d->set_code("159919");
             d->set_yesterday_volume(500);
             return Make(900173, s, r, m);
         },
         [](const Call& c) {
             TransferStockPositionRecord o = c.As<TransferStockPositionRecord>();
             ExpectHead(o, true);
             EXPECT_STREQ(o.serial_number, "TS1");
             EXPECT_STREQ(o.symbol, "SZ.159919");
             EXPECT_EQ(o.yesterday_volume, 500);
             // A plain list ends on its last record, with no closing call.
             EXPECT_TRUE(c.is_last);  // a plain list: its last record ends it
         },
         [](const Call& c) {
             EXPECT_STREQ(c.As<TransferStockPositionRecord>().symbol, "");
             EXPECT_TRUE(c.is_last);
         },
         true},
        {900023, "OnQueryFundRsp", [](int s, bool r) { return Make(900023, s, r, FundAnswer()); },
         [](const Call& c) {
             OptionFundDetail f = c.As<OptionFundDetail>();
             ExpectHead(f, true);
             EXPECT_EQ(f.currency_type, 3);
             const int64_t want[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
             const int64_t got[] = {f.prev_balance,     f.balance,        f.avail_balance,
                                    f.fetch_balance,    f.frozen_balance, f.current_margin,
                                    f.exercise_frozen,  f.deposit_amount, f.withdraw_amount,
                                    f.royalty_in,       f.royalty_out,    f.commission,
                                    f.frozen_commission};
             for (int i = 0; i < 13; ++i) EXPECT_EQ(got[i], want[i]) << i;
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) {
             EXPECT_EQ(c.As<OptionFundDetail>().balance, 0);
             EXPECT_TRUE(c.is_last);
         },
         true},
        {900031, "OnQueryPositionRsp",
         [](int s, bool r) {
             // 900031 and 900025 share a callback: one carries a single detail, the other a
             // finished list.
             biz_adapter::QueryPositionResponse m;
             *m.mutable_detail() = Position("10004321");
             return Make(900031, s, r, m);
         },
         [](const Call& c) {
             CheckPosition(c, "10004321");
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) {
             EXPECT_STREQ(c.As<OptionPositionDetail>().code, "");
             EXPECT_TRUE(c.is_last);
         },
         true},
        {900025, "OnQueryPositionRsp",
         [](int s, bool r) {
             biz_adapter::QueryPositionListResponse m;
             *m.add_details() = Position("10004321");
             m.set_finished(true);
             return Make(900025, s, r, m);
         },
         [](const Call& c) {
             CheckPosition(c, "10004321");
             EXPECT_TRUE(c.is_last);
         },
         [](const Call& c) {
             EXPECT_STREQ(c.As<OptionPositionDetail>().code, "");
             EXPECT_TRUE(c.is_last);
         },
         true},
    };
}

// Every row is delivered four ways: success, refusal, undecodable data and the transport's local
// failure. Each delivery must produce exactly one call to the row's callback, with the envelope's
// seqno as request_id and an empty pos_str.
TEST(OptionDispatch, EachAnswerReachesItsCallbackForSuccessRefusalGarbageAndLocalFailure) {
    ApiUnderTest t;
    t.api->RegisterSpi(&t.spi);
    // The assertion stops the test if iconv produced nothing; otherwise the CP936 comparisons
    // below would compare against empty strings.
    const std::string refusal = Cp936(kRefusal);
    ASSERT_FALSE(refusal.empty());
    // Each delivery takes the next seqno, so every request_id check can tell which envelope
    // produced the call.
    int seqno = 100;
    for (const AnswerRow& row : AnswerRows()) {
        SCOPED_TRACE(row.msgtype);
        struct Variant {
            const char* name;
            zor::Htpp env;
            int code;
            std::string text;
        };
        // The garbage message names the seqno, the msgtype and cid S1 from the fixture. The local
        // failure has code 14003 and a CP936 text.
        const Variant variants[] = {
            {"success", row.make(++seqno, false), 0, ""},
            {"refused", row.make(++seqno, true), 2001, refusal},
            {"garbage", Garbage(row.msgtype, ++seqno), 14006,
             "Parse failed, seqno:" + std::to_string(seqno) +
                 ", msgtype:" + std::to_string(row.msgtype) + ", cid:S1"},
            {"local failure", LocalFailure(row.msgtype, ++seqno), 14003, Cp936("消息发送失败")},
        };
        for (const Variant& v : variants) {
            SCOPED_TRACE(v.name);
            // Clear before each delivery so Calls() holds only this envelope's calls.
            t.spi.Clear();
            t.Deliver(v.env);
            std::vector<Call> calls = t.spi.Calls();
            ASSERT_EQ(calls.size(), 1u);
            const Call& c = calls[0];
            EXPECT_EQ(c.name, row.callback);
            EXPECT_EQ(c.request_id, v.env.seqno());
            EXPECT_EQ(c.errcode, v.code);
            EXPECT_EQ(c.errmsg, v.text);
            EXPECT_EQ(c.pos_str, "");
            // Code 0 and code 2001 go to the row's own checks. 14006 and 14003 go to the byte
            // checks below.
            if (v.code == 0) {
                row.check_ok(c);
            } else if (v.code == 2001) {
                row.check_refused(c);
            } else {
                // Nothing of an undecodable or unsent answer is copied: every
                // byte after the 38 of the account head is zero.
                EXPECT_EQ(c.bytes.find_first_not_of('\0', 38), std::string::npos);
                // The nine bytes compared are "10001234" with its terminating NUL. The account id
                // is therefore present only when the row says a head is filled after a failure.
                EXPECT_EQ(c.bytes.compare(0, 9, std::string("10001234", 9)) == 0,
                          row.head_after_failure);
            }
        }
    }
}

TEST(OptionDispatch, FundPositionAndPositionListEndings) {
    ApiUnderTest t;
    t.api->RegisterSpi(&t.spi);
    struct Case {
        const char* name;
        zor::Htpp env;
        std::vector<std::pair<int, bool>> calls;  // (code, is_last)
    };
    // unfinished and finished hold the same two records and differ only in the finished flag.
    biz_adapter::QueryPositionListResponse unfinished;
    *unfinished.add_details() = Position("1");
    *unfinished.add_details() = Position("2");
    biz_adapter::QueryPositionListResponse finished = unfinished;
    finished.set_finished(true);
    biz_adapter::QueryPositionResponse no_detail;
    // An empty fund answer or a missing position detail turns into one closing call with 14020.
    // Refusals 4011 and 12032 on a position become 14020 too, while 4012 keeps its code and text.
    // A finished list marks its last record as last. An unfinished list marks nothing as last,
    // unless it is empty.
    const Case cases[] = {
        {"fund without records",
         Envelope(900023, 1, biz_adapter::QueryFundResponse()),
         {{14020, true}}},
        {"fund with two records", Envelope(900023, 1, FundAnswer()), {{0, true}}},
        {"position without detail", Envelope(900031, 1, no_detail), {{14020, true}}},
        {"position 4011", Refused(900031, 1, no_detail, 4011, "none"), {{14020, true}}},
        {"position 12032", Refused(900031, 1, no_detail, 12032, "none"), {{14020, true}}},
        {"position 4012", Refused(900031, 1, no_detail, 4012, "other"), {{4012, true}}},
        {"list not finished", Envelope(900025, 1, unfinished), {{0, false}, {0, false}}},
        {"list finished", Envelope(900025, 1, finished), {{0, false}, {0, true}}},
        {"empty list, not finished",
         Envelope(900025, 1, biz_adapter::QueryPositionListResponse()),
         {{14020, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.spi.Clear();
        t.Deliver(c.env);
        std::vector<Call> calls = t.spi.Calls();
        ASSERT_EQ(calls.size(), c.calls.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].errcode, c.calls[i].first);
            EXPECT_EQ(calls[i].is_last, c.calls[i].second);
            // 14020 always carries the CP936 text checked here.
            if (calls[i].errcode == 14020) {
                EXPECT_EQ(calls[i].errmsg, Cp936("未查到数据或全部数据查询完毕"));
            }
            if (calls[i].errcode == 4012) {
                EXPECT_EQ(calls[i].errmsg, "other");
            }
        }
    }
    // The list's records in order, each in its own call.
    t.spi.Clear();
    t.Deliver(Envelope(900025, 1, finished));
    ASSERT_EQ(t.spi.Calls().size(), 2u);
    // The second call carries the second record, code 2, which shows the records are delivered in
    // order.
    EXPECT_STREQ(t.spi.Calls()[1].As<OptionPositionDetail>().code, "SHOP.2");
}

// ---------------------------------------------------------------- order query endings

// The query answers end by their kind, pos_str on every call of the paged
// kinds and "" for the others. The inquiry positions are a plain list: the
// caller sees the end of the answer.
TEST(OptionDispatch, QueryAnswersEndByTheirKind) {
    // Each case gives the exact sequence of (errcode, is_last, pos_str) the dispatcher must
    // produce for one envelope, all with request_id 7.
    ApiUnderTest t;
    t.api->RegisterSpi(&t.spi);
    using Calls = std::vector<std::tuple<int, bool, std::string>>;
    struct Case {
        const char* name;
        zor::Htpp env;
        Calls calls;
    };
    // Three records with pos_str PG2. The finished flag decides whether a closing call follows or
    // the third record ends the list.
    auto exercises = [](bool finished) {
        biz_adapter::QueryExerciseListResponse m;
        for (const char* id : {"1", "2", "3"}) *m.add_details() = ExerciseRecord(id);
        m.set_pos_str("PG2");
        m.set_finished(finished);
        return m;
    };
    // Comb orders end by count. Finished with qry_num 0, the last record ends; with qry_num 20, a
    // closing call follows.
    auto combs = [](bool finished, int qry_num) {
        biz_adapter::QueryCombOrderListResponse m;
        for (const char* id : {"1", "2"}) *m.add_details() = CombOrderRecord(id);
        m.set_pos_str("PC");
        m.set_finished(finished);
        m.set_qry_num(qry_num);
        return m;
    };
    // Empty but with a pos_str, to show the empty call carries it.
    biz_adapter::QueryLockStockListResponse empty_locks;
    empty_locks.set_pos_str("PL");
    biz_adapter::QueryCombExerciseListResponse refused_page;
    refused_page.set_pos_str("PX");
    biz_adapter::QueryExerciseResponse no_detail;
    biz_adapter::QueryOptionInquiryStockPositionsResponse inquiry, empty_inquiry;
    *inquiry.add_details() = StockRecord(1, "510050");
    *inquiry.add_details() = StockRecord(1, "510300");
    biz_adapter::QueryStockPositionResponse stocks;
    *stocks.add_details() = StockRecord(1, "510050");
    *stocks.add_details() = StockRecord(1, "510300");
    biz_adapter::QueryOptionOrderHistoryResponse orders;
    orders.add_details()->set_trade_date(1);
    orders.add_details()->set_trade_date(2);
    orders.set_pos_str("P9");
    // The trade history has a pos_str, but its empty and refused calls are expected to carry "".
    biz_adapter::QueryOptionTradeHistoryResponse no_trades;
    no_trades.set_pos_str("P1");
    // The strategy file always ends with a closing call, whether records came, no records came, or
    // it was refused.
    biz_adapter::QueryOptionCombStrategyFileResponse strategies, no_strategies;
    strategies.add_details()->set_comb_strategy(1);
    strategies.add_details()->set_comb_strategy(2);
    biz_adapter::QueryTransferStockPositionHistoryResponse transfers, no_transfers;
    transfers.add_details()->set_serial_number("1");
    transfers.add_details()->set_serial_number("2");
    biz_adapter::QueryContractInfoResponse contracts, no_contracts;
    contracts.add_details()->set_contract_id("1");
    contracts.add_details()->set_contract_id("2");
    biz_adapter::QueryCombContractInfoResponse comb_contracts;
    comb_contracts.add_details()->set_contract_id("1");
    comb_contracts.set_finished(true);
    // Contracts that are not finished never report is_last. The inquiry, stock and transfer lists
    // end on their last record. For 900135, refusals 12032 and 4011 become 14020, but 4012 passes
    // through.
    const Case cases[] = {
        {"exercise list finished: closing call",
         Envelope(900137, 7, exercises(true)),
         {{0, false, "PG2"}, {0, false, "PG2"}, {0, false, "PG2"}, {14020, true, "PG2"}}},
        {"exercise list not finished: the last record ends",
         Envelope(900137, 7, exercises(false)),
         {{0, false, "PG2"}, {0, false, "PG2"}, {0, true, "PG2"}}},
        {"empty lock list", Envelope(900165, 7, empty_locks), {{14020, true, "PL"}}},
        {"refused comb exercise page keeps pos_str",
         Refused(900151, 7, refused_page, 4012, "x"),
         {{4012, true, "PX"}}},
        {"comb order with qry_num 0: no closing call",
         Envelope(900149, 7, combs(true, 0)),
         {{0, false, "PC"}, {0, true, "PC"}}},
        {"comb order with qry_num 20: closing call",
         Envelope(900149, 7, combs(true, 20)),
         {{0, false, "PC"}, {0, false, "PC"}, {14020, true, "PC"}}},
        {"inquiry positions end on their last record",
         Envelope(900260, 7, inquiry),
         {{0, false, ""}, {0, true, ""}}},
        {"empty inquiry positions end", Envelope(900260, 7, empty_inquiry), {{14020, true, ""}}},
        {"refused inquiry positions end",
         Refused(900260, 7, empty_inquiry, 4011, "x"),
         {{4011, true, ""}}},
        {"stock positions over two records",
         Envelope(900169, 7, stocks),
         {{0, false, ""}, {0, true, ""}}},
        {"contracts not finished: no end", Envelope(900139, 7, contracts), {{0, false, ""}, {0, false, ""}}},
        {"empty contracts, not finished", Envelope(900139, 7, no_contracts), {{14020, true, ""}}},
        {"combination contracts finished", Envelope(900155, 7, comb_contracts), {{0, true, ""}}},
        {"order history: pos_str on records",
         Envelope(900242, 7, orders),
         {{0, false, "P9"}, {0, true, "P9"}}},
        {"empty trade history: no pos_str", Envelope(900244, 7, no_trades), {{14020, true, ""}}},
        {"refused trade history: no pos_str",
         Refused(900244, 7, no_trades, 4011, "x"),
         {{4011, true, ""}}},
        {"strategy file: exactly one end",
         Envelope(900280, 7, strategies),
         {{0, false, ""}, {0, false, ""}, {14020, true, ""}}},
        {"empty strategy file", Envelope(900280, 7, no_strategies), {{14020, true, ""}}},
        {"refused strategy file",
         Refused(900280, 7, no_strategies, 2001, "x"),
         {{2001, true, ""}}},
        {"transfer history ends on its last record",
         Envelope(900173, 7, transfers),
         {{0, false, ""}, {0, true, ""}}},
        {"empty transfer history", Envelope(900173, 7, no_transfers), {{14020, true, ""}}},
        {"exercise 12032", Refused(900135, 7, no_detail, 12032, "gone"), {{14020, true, ""}}},
        {"exercise 4011", Refused(900135, 7, no_detail, 4011, "gone"), {{14020, true, ""}}},
        {"exercise 4012", Refused(900135, 7, no_detail, 4012, "other"), {{4012, true, ""}}},
        {"exercise without detail", Envelope(900135, 7, no_detail), {{14020, true, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.spi.Clear();
        t.Deliver(c.env);
        Calls got;
        for (const Call& call : t.spi.Calls()) {
            got.emplace_back(call.errcode, call.is_last, call.pos_str);
            EXPECT_EQ(call.request_id, 7);
            // Every 14020 call, closing or empty, carries the same CP936 text.
            if (call.errcode == 14020) {
                EXPECT_EQ(call.errmsg, Cp936("未查到数据或全部数据查询完毕"));
            }
        }
        EXPECT_EQ(got, c.calls);
    }
    // The strategy file's record, its 1024-byte underlying list, and the
    // closing call's struct refilled with the head only.
    {
        biz_adapter::QueryOptionCombStrategyFileResponse file;
        biz_adapter::QueryOptionCombStrategyFileDetail* d = file.add_details();
        // Market 11 becomes "SZOP" and comb_strategy 0x10003 becomes 3. The 1500-character list is
        // expected back as its first 1024 characters. A negative leg position is kept.
        d->set_market(11);
        d->set_comb_strategy(0x10003);
        d->set_comb_strategy_name("跨式");
        d->set_opt_underlying_codes(std::string(1500, 'u'));
        d->set_leg_count(2);
        d->set_leg4_position(-8);
        t.spi.Clear();
        t.Deliver(Envelope(900280, 7, file));
        std::vector<Call> got = t.spi.Calls();
        ASSERT_EQ(got.size(), 2u);
        QueryOptionCombStrategyFileDetail rec = got[0].As<QueryOptionCombStrategyFileDetail>();
        ExpectHead(rec, true);
        EXPECT_STREQ(rec.market, "SZOP");
        EXPECT_EQ(rec.comb_strategy, 3);
        EXPECT_EQ(std::string(rec.comb_strategy_name), Cp936("跨式"));
        EXPECT_EQ(std::string(rec.opt_underlying_codes), std::string(1024, 'u'));
        EXPECT_EQ(rec.leg_count, 2);
        EXPECT_EQ(rec.leg4_position, -8);
        QueryOptionCombStrategyFileDetail closing = got[1].As<QueryOptionCombStrategyFileDetail>();
        ExpectHead(closing, true);
        // The closing call reuses the struct type but holds only the account head, so market and
        // leg_count are empty.
        EXPECT_STREQ(closing.market, "");
        EXPECT_EQ(closing.leg_count, 0);
    }
    // Records arrive in order; the closing call's struct holds only the head.
    t.spi.Clear();
    t.Deliver(Envelope(900137, 7, exercises(true)));
    std::vector<Call> calls = t.spi.Calls();
    ASSERT_EQ(calls.size(), 4u);
    // The third record arrives third. The fourth call is the closing one, with no record fields.
    EXPECT_STREQ(calls[2].As<ExercisePushDetail>().counter_order_id, "3");
    ExercisePushDetail closing = calls[3].As<ExercisePushDetail>();
    ExpectHead(closing, true);
    EXPECT_STREQ(closing.counter_order_id, "");
    EXPECT_STREQ(closing.symbol, "");
}

// ---------------------------------------------------------------- list endings

// The endings every list answer of the dispatcher goes through: (code,
// is_last, pos_str) of each call for n records.
TEST(OptionDispatch, ListEndingsGiveExactlyTheirCalls) {
    using E = Ending;
    // every: the option pages, whose empty and closing calls carry the position too.
    struct Case {
        // every decides whether empty_pos and closing_pos are "P", which is how the paged kinds
        // put the position on their empty and closing calls. records is the number of fund records
        // fed in. finished and qry_num go into ListState as given.
        Ending ending;
        bool every;
        int records;
        bool finished;
        int qry_num;
        std::vector<std::tuple<int, bool, std::string>> calls;
    };
    // kList ends on its last record. kStreamed ends only when finished. kPaged adds a closing call
    // when finished. kPagedByCount adds one when finished and qry_num is nonzero. kClosing always
    // adds one, whose pos_str is "" even though each record carries "P". Zero records always give
    // one 14020 call.
    const Case cases[] = {
        {E::kList, false, 2, false, 0, {{0, false, "P"}, {0, true, "P"}}},
        {E::kList, false, 0, false, 0, {{14020, true, ""}}},
        {E::kStreamed, false, 2, false, 0, {{0, false, "P"}, {0, false, "P"}}},
        {E::kStreamed, false, 2, true, 0, {{0, false, "P"}, {0, true, "P"}}},
        {E::kStreamed, false, 0, false, 0, {{14020, true, ""}}},
        {E::kPaged,
         true,
         3,
         true,
         0,
         {{0, false, "P"}, {0, false, "P"}, {0, false, "P"}, {14020, true, "P"}}},
        {E::kPaged, true, 3, false, 0, {{0, false, "P"}, {0, false, "P"}, {0, true, "P"}}},
        {E::kPaged, true, 0, true, 0, {{14020, true, "P"}}},
        {E::kPagedByCount, true, 2, true, 0, {{0, false, "P"}, {0, true, "P"}}},
        {E::kPagedByCount, true, 2, true, 20, {{0, false, "P"}, {0, false, "P"}, {14020, true, "P"}}},
        {E::kPagedByCount, true, 2, false, 20, {{0, false, "P"}, {0, true, "P"}}},
        {E::kClosing, false, 1, false, 0, {{0, false, "P"}, {14020, true, ""}}},
        {E::kClosing, false, 0, false, 0, {{14020, true, ""}}},
    };
    ApiUnderTest t;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ending));
        SCOPED_TRACE(c.records);
        google::protobuf::RepeatedPtrField<biz_adapter::FundDetail> records;
        // Record i gets balance i + 1, so a nonzero balance in a call shows it came from a record.
        for (int i = 0; i < c.records; ++i) records.Add()->set_balance(i + 1);
        std::vector<std::tuple<int, bool, std::string>> got;
        std::vector<int64_t> balances;
        ListState state;
        state.ending = c.ending;
        state.finished = c.finished;
        state.qry_num = c.qry_num;
        state.empty_pos = state.closing_pos = c.every ? "P" : "";
        // DeliverRecords is called directly, with no envelope and no registered SPI. Each record
        // goes through the converter, the position function gives "P" for every record, and the
        // last lambda receives every call.
        DeliverRecords<OptionFundDetail>(
            AnswerHead{&t.api->session()}, state, records,
            [](const biz_adapter::FundDetail& in, OptionFundDetail* out) {
                out->balance = in.balance();
            },
            [](int, const OptionFundDetail&) { return "P"; },
            [&](OptionFundDetail* s, ErrorInfo* e, bool last, const char* pos) {
                got.emplace_back(e->errcode, last, pos);
                balances.push_back(s->balance);
                // Every call, the empty and closing ones included, must carry the session's
                // account id.
                EXPECT_STREQ(s->account_id, "10001234");
            });
        EXPECT_EQ(got, c.calls);
        // Record calls carry balances 1..n and the trailing closing call carries 0, so its struct
        // is the head only.
        for (size_t i = 0; i < balances.size(); ++i)
            EXPECT_EQ(balances[i],
                      i < static_cast<size_t>(c.records) ? static_cast<int64_t>(i + 1) : 0);
    }
}

// ---------------------------------------------------------------- pushes

struct PushRow {
    // data is the serialized push body placed into an envelope whose header is left empty. check
    // verifies every converted field of the single callback.
    int msgtype;
    const char* callback;
    std::string data;
    std::function<void(const Call&)> check;
};

std::vector<PushRow> PushRows() {
    std::vector<PushRow> rows;
    {
        biz_adapter::ExercisePush p;
        biz_adapter::ExercisePushDetail* d = p.mutable_detail();
        // Market 99 has no name, so the symbol is ".10004321".
        d->set_market(99);  // no name
        d->set_code("10004321");
        d->set_counter_order_id("CE1");
        d->set_exercise_type(1);
        d->set_volume(3);
        d->set_volume_canceled(1);
        d->set_exercise_status(2);
        d->set_oper_status(5);
        d->set_counter_order_date(20240105);
        // Times come in milliseconds and are divided by 1000 toward zero: 93015999 becomes 93015
        // and -1999 becomes -1. The msg text is set here but the callback is expected to see "".
        d->set_counter_order_time(93015999);
        d->set_counter_cancel_time(-1999);
        d->set_ret_code(0);
        d->set_msg("ignored");
        d->set_cl_order_id("E1");
        p.mutable_fix_param()->set_ret_code(7);  // a push's header is not read
        rows.push_back({900132, "OnExerciseStatus", p.SerializeAsString(), [](const Call& c) {
                            ExercisePushDetail e = c.As<ExercisePushDetail>();
                            ExpectHead(e, true);
                            EXPECT_STREQ(e.symbol, ".10004321");
                            EXPECT_EQ(e.exercise_type, 1);
                            EXPECT_STREQ(e.cl_order_id, "E1");
                            EXPECT_STREQ(e.counter_order_id, "CE1");
                            EXPECT_EQ(e.counter_order_date, 20240105);
                            EXPECT_EQ(e.counter_order_time, 93015);
                            EXPECT_EQ(e.counter_cancel_time, -1);
                            EXPECT_EQ(e.exercise_status, 2);
                            EXPECT_EQ(e.oper_status, 5);
                            EXPECT_EQ(e.volume, 3);
                            EXPECT_EQ(e.volume_canceled, 1);
                            EXPECT_EQ(e.ret_code, 0);
                            EXPECT_STREQ(e.msg, "");
                        }});
    }
    {
        biz_adapter::CombOrderPush p;
        biz_adapter::CombOrderDetail* d = p.mutable_detail();
        d->set_market(11);
        d->set_code("90000001");
        d->set_comb_type(2);
        d->set_comb_strategy(7);
        // The volume of 2^40 has to survive as 64 bits. The status 0x10008 becomes 8, and the
        // refusal message arrives in CP936.
        d->set_volume(1LL << 40);
        d->set_volume_canceled(2);
        d->set_cl_order_id("B1");
        d->set_exchange_comb_id("EX1");
        d->set_counter_order_id("CB1");
        d->set_counter_order_date(20240105);
        // 100000123 ms becomes 100000, and 100001000 becomes 100001.
        d->set_counter_order_time(100000123);
        d->set_counter_cancel_time(100001000);
        d->set_status(0x10008);
        d->set_oper_status(3);
        d->set_ret_code(5);
        d->set_msg(kRefusal);
        rows.push_back({900158, "OnCombOrderStatus", p.SerializeAsString(), [](const Call& c) {
                            CombOrderDetail o = c.As<CombOrderDetail>();
                            ExpectHead(o, true);
                            EXPECT_STREQ(o.symbol, "SZOP.90000001");
                            EXPECT_STREQ(o.exchange_comb_id, "EX1");
                            EXPECT_EQ(o.comb_type, 2);
                            EXPECT_EQ(o.comb_strategy, 7);
                            EXPECT_STREQ(o.cl_order_id, "B1");
                            EXPECT_STREQ(o.counter_order_id, "CB1");
                            EXPECT_EQ(o.counter_order_date, 20240105);
                            EXPECT_EQ(o.counter_order_time, 100000);
                            EXPECT_EQ(o.counter_cancel_time, 100001);
                            EXPECT_EQ(o.status, 8);
                            EXPECT_EQ(o.oper_status, 3);
                            EXPECT_EQ(o.volume, 1LL << 40);
                            EXPECT_EQ(o.volume_canceled, 2);
                            EXPECT_EQ(o.ret_code, 5);
                            EXPECT_EQ(std::string(o.msg), Cp936(kRefusal));
                        }});
    }
    {
        biz_adapter::CombExercisePush p;
        biz_adapter::CombExerciseDetail* d = p.mutable_detail();
        d->set_market(10);
        d->set_call_code("C1");
        d->set_put_code("P1");
        d->set_volume(6);
        d->set_volume_canceled(1);
        d->set_cl_order_id("X1");
        d->set_counter_order_id("CX1");
        d->set_counter_order_date(20240106);
        // 1000 and 2999 ms become 1 and 2, which shows truncation rather than rounding.
        d->set_counter_order_time(1000);
        d->set_counter_cancel_time(2999);
        d->set_exercise_status(4);
        d->set_oper_status(1);
        d->set_ret_code(0);
        rows.push_back({900159, "OnCombExerciseStatus", p.SerializeAsString(), [](const Call& c) {
                            CombExerciseDetail o = c.As<CombExerciseDetail>();
                            ExpectHead(o, true);
                            EXPECT_STREQ(o.call_symbol, "SHOP.C1");
                            EXPECT_STREQ(o.put_symbol, "SHOP.P1");
                            EXPECT_STREQ(o.cl_order_id, "X1");
                            EXPECT_STREQ(o.counter_order_id, "CX1");
                            EXPECT_EQ(o.counter_order_date, 20240106);
                            EXPECT_EQ(o.counter_order_time, 1);
                            EXPECT_EQ(o.counter_cancel_time, 2);
                            EXPECT_EQ(o.exercise_status, 4);
                            EXPECT_EQ(o.oper_status, 1);
                            EXPECT_EQ(o.volume, 6);
                            EXPECT_EQ(o.volume_canceled, 1);
                            EXPECT_EQ(o.ret_code, 0);
                        }});
    }
    {
        biz_adapter::LockStockPush p;
        biz_adapter::LockOrderDetail* d = p.mutable_detail();
        d->set_market(1);
        d->set_code("510050");
        d->set_lock_type(1);
        d->set_lock_status(2);
        d->set_volume(100);
        d->set_volume_canceled(10);
        d->set_cl_order_id("L1");
        d->set_counter_order_id("CL1");
        d->set_counter_order_date(20240107);
        // 145959999 becomes 145959. The ASCII message "bad" is kept as is.
        d->set_counter_order_time(145959999);
        d->set_counter_cancel_time(0);
        d->set_ret_code(9);
        d->set_msg("bad");
        rows.push_back({900174, "OnLockStockStatus", p.SerializeAsString(), [](const Call& c) {
                            LockOrderDetail o = c.As<LockOrderDetail>();
                            ExpectHead(o, true);
                            EXPECT_STREQ(o.symbol, "SH.510050");
                            EXPECT_STREQ(o.cl_order_id, "L1");
                            EXPECT_STREQ(o.counter_order_id, "CL1");
                            EXPECT_EQ(o.counter_order_date, 20240107);
                            EXPECT_EQ(o.counter_order_time, 145959);
                            EXPECT_EQ(o.counter_cancel_time, 0);
                            EXPECT_EQ(o.lock_type, 1);
                            EXPECT_EQ(o.lock_status, 2);
                            EXPECT_EQ(o.volume, 100);
                            EXPECT_EQ(o.volume_canceled, 10);
                            EXPECT_EQ(o.ret_code, 9);
                            EXPECT_STREQ(o.msg, "bad");
                        }});
    }
    {
        biz_adapter::TransferStockPositionPush p;
        biz_adapter::TransferStockPositionRecord* d = p.mutable_detail();
        d->set_serial_number("SN1");
        d->set_market(2);
        d->set_code("000001");
        d->set_transact_date(20240108);
        // -5000 ms becomes -5. The 70-character status message comes back as its first 64
        // characters, and stock_serial_number is never checked.
        d->set_transact_time(-5000);
        d->set_transfer_type(3);
        d->set_transfer_side(6);
        d->set_transfer_status(1);
        d->set_status_msg(std::string(70, 'm'));
        d->set_yesterday_volume(1);
        d->set_today_bs_volume(2);
        d->set_today_pr_volume(3);
        d->set_stock_cust_id("CU1");
        d->set_stock_secuid("SE1");
        d->set_stock_serial_number("not delivered");
        rows.push_back(
            {900175, "OnTransferStockPositionStatus", p.SerializeAsString(), [](const Call& c) {
                 TransferStockPositionRecord o = c.As<TransferStockPositionRecord>();
                 ExpectHead(o, true);
                 EXPECT_STREQ(o.serial_number, "SN1");
                 EXPECT_STREQ(o.symbol, "SZ.000001");
                 EXPECT_EQ(o.transact_date, 20240108);
                 EXPECT_EQ(o.transact_time, -5);
                 EXPECT_EQ(o.transfer_type, 3);
                 EXPECT_EQ(o.transfer_side, 6);
                 EXPECT_EQ(o.transfer_status, 1);
                 EXPECT_EQ(o.yesterday_volume, 1);
                 EXPECT_EQ(o.today_bs_volume, 2);
                 EXPECT_EQ(o.today_pr_volume, 3);
                 EXPECT_STREQ(o.stock_cust_id, "CU1");
                 EXPECT_STREQ(o.stock_secuid, "SE1");
                 EXPECT_EQ(std::string(o.status_msg), std::string(64, 'm'));
             }});
    }
    return rows;
}

// For every push type: a full body must give one callback with every field converted, an empty
// body must still give one callback with a default record, and undecodable data must give one
// OnError.
TEST(OptionDispatch, EachPushConvertsEveryFieldAndAnUndecodablePushIsOneError) {
    ApiUnderTest t;
    t.api->RegisterSpi(&t.spi);
    for (const PushRow& row : PushRows()) {
        SCOPED_TRACE(row.callback);
        t.spi.Clear();
        // Pushes use seqno 0, and the empty header is replaced by the push body on the next line.
        zor::Htpp env = Envelope(row.msgtype, 0, biz_common::FixParamHeader());
        env.set_data(row.data);
        t.Deliver(env);
        ASSERT_EQ(t.spi.Calls().size(), 1u);
        EXPECT_EQ(t.spi.Calls()[0].name, row.callback);
        row.check(t.spi.Calls()[0]);

        // Without a detail: the default record.
        t.spi.Clear();
        // An empty body decodes as a default message, so the callback still fires exactly once.
        env.set_data("");
        t.Deliver(env);
        ASSERT_EQ(t.spi.Calls().size(), 1u);
        EXPECT_EQ(t.spi.Calls()[0].name, row.callback);

        t.spi.Clear();
        t.Deliver(Garbage(row.msgtype, 44));
        std::vector<Call> calls = t.spi.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "OnError");
        EXPECT_EQ(calls[0].errcode, 14006);
        // The error text names the garbage envelope's seqno 44, yet request_id is expected to be
        // 0.
        EXPECT_EQ(calls[0].errmsg,
                  "Parse failed, seqno:44, msgtype:" + std::to_string(row.msgtype) + ", cid:S1");
        EXPECT_EQ(calls[0].request_id, 0);
    }
}

// ---------------------------------------------------------------- what is dropped

TEST(OptionDispatch, UnhandledTypesAndMessagesBeforeRegistrationAreLoggedAndDropped) {
    // The capture must exist before the API so that its log lines are recorded.
    LogCapture log;
    ApiUnderTest t;
    // Before any registration.
    t.Deliver(Envelope(900280, 3, biz_common::FixParamHeader()));
    EXPECT_TRUE(
        log.WaitFor("TraderSpi callback object not register, seqno:3, msgtype:900280, "
                    "msg_guid:0000000000000000000000000000abcd, cid:S1"));
    t.Deliver(Envelope(900132, 4, biz_adapter::ExercisePush()));
    EXPECT_TRUE(log.WaitFor("TraderSpi callback object not register, seqno:4, msgtype:900132"));

    t.api->RegisterSpi(&t.spi);
    // These three types have no handler. Each is logged once as unsupported, and the line must not
    // be preceded by the "[TraderApi] " tag.
    for (int type : {900143, 900163, 900284}) {
        t.Deliver(Envelope(type, 9, biz_common::FixParamHeader()));
        EXPECT_TRUE(log.WaitFor("Receive unsupported msgtype:" + std::to_string(type) +
                                ", seqno:9, msg_guid:0000000000000000000000000000abcd, cid:S1"));
        EXPECT_FALSE(
            log.Contains("[TraderApi] Receive unsupported msgtype:" + std::to_string(type)));
    }
    // Neither the unregistered deliveries nor the unsupported types reached the SPI.
    EXPECT_TRUE(t.spi.Calls().empty());
}

}  // namespace
}  // namespace option_test
}  // namespace ZOR

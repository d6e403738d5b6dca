// An application's view of the option queries: only the public header, linked
// against libzor_trader_api.so, against the stand-in gateway with its option
// desk on 127.0.0.1. Every query family is asked, the lists page, stream and
// end as the application relies on: exactly one call with is_last per answer
// (per list, for a list streamed over several answers).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "OptionTraderApi.h"
#include "option_example_support.h"

namespace {

using option_example::WaitUntil;
using ZOR::ErrorInfo;
using ZOR::OptionTraderApi;

// One callback as the application saw it.
struct Call {
    // The id the callback reported. For the margin risk query sent with id 0 this is the sequence
    // number the transport drew, which the test reads back and expects to be nonzero.
    int request_id;
    // For example, a paged record that is not the last, with pos_str "2", is stored as "EX1
    // SHOP.10004321 3 @2"; an error answer that ends a list with pos_str "3" becomes "#14020 last
    // @3".
    std::string line;  // record text or "#code", then " last", then " @pos_str"
    // The raw pos_str of the call, kept apart from the line so the next page can take it without
    // parsing. It is empty for list and single callbacks, which pass no pos_str.
    std::string pos;
};

// Widens every integer field to int64_t, so one std::to_string overload serves the int, int64 and
// enum-like fields alike.
std::string Num(int64_t n) { return std::to_string(n); }

// Records every query answer callback as a line of its request id.
class QuerySpi : public ZOR::OptionTraderSpi {
public:
    // Copies the calls of one request id under the lock, in arrival order, since calls_ is only
    // ever appended to. The test thread polls this while answers may still be arriving.
    std::vector<Call> Of(int request_id) {
        std::lock_guard<std::mutex> l(mu_);
        std::vector<Call> out;
        for (const Call& c : calls_)
            if (c.request_id == request_id) out.push_back(c);
        return out;
    }
    // Finds calls by callback name, for answers whose request id is not known in advance. It
    // relies on names_ and calls_ being parallel, which holds because Add pushes to both under one
    // lock.
    std::vector<Call> Named(const std::string& name) {
        std::lock_guard<std::mutex> l(mu_);
        std::vector<Call> out;
        for (size_t i = 0; i < calls_.size(); ++i)
            if (names_[i] == name) out.push_back(calls_[i]);
        return out;
    }
    // True only once OnLogin has stored errcode 0; before any answer login_code_ is -1, so this
    // stays false.
    bool LoggedIn() {
        std::lock_guard<std::mutex> l(mu_);
        return login_code_ == 0;
    }
    // The test waits on this first and checks LoggedIn afterwards, so a refused login fails at
    // once instead of waiting out the timeout.
    bool LoginAnswered() {
        std::lock_guard<std::mutex> l(mu_);
        return login_code_ != -1;
    }

    // Only the error code is kept; the login record is ignored, and e is read on every call.
    void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override {
        std::lock_guard<std::mutex> l(mu_);
        login_code_ = e->errcode;
    }

// Each macro expands to an override whose signature matches one callback shape. #Name turns the
// method name into the string that Named searches for. The text expression is built from r before
// Add runs, so r is dereferenced on every call, even when e carries an error code and the text is
// then dropped.
#define ZOR_PAGED(Name, Struct, text)                                                   \
    void Name(ZOR::Struct* r, ErrorInfo* e, int id, bool last, const char* pos) override { \
        Add(#Name, id, e, last, pos, text);                                              \
    }
// List callbacks have no pos_str, so nullptr is passed: the line gets no " @" suffix and the
// stored pos stays empty.
#define ZOR_LIST(Name, Struct, text)                                   \
    void Name(ZOR::Struct* r, ErrorInfo* e, int id, bool last) override { \
        Add(#Name, id, e, last, nullptr, text);                        \
    }
// Single-result callbacks have no is_last flag, so each one is recorded as last. Their lines
// therefore always end in " last", as in "201 last".
#define ZOR_SINGLE(Name, Struct, text)                       \
    void Name(ZOR::Struct* r, ErrorInfo* e, int id) override { \
        Add(#Name, id, e, true, nullptr, text);              \
    }
    // The text of each callback is a few identifying fields joined by spaces. For example,
    // exercise EX2 on SHOP.10004321 for 3 gives "EX2 SHOP.10004321 3", which the steps below
    // expect.
    ZOR_PAGED(OnQueryExerciseRsp, ExercisePushDetail,
              std::string(r->counter_order_id) + " " + r->symbol + " " + Num(r->volume))
    ZOR_LIST(OnQueryContractInfoRsp, ContractInfoDetail,
             std::string(r->contract_id) + " " + r->exch_contract_id + " " + r->contract_name)
    ZOR_LIST(OnQueryStockPositionRsp, PositionDetail,
             std::string(r->symbol) + " " + Num(r->volume))
    ZOR_LIST(OnQueryTransferStockPositionHistoryRsp, TransferStockPositionRecord,
             std::string(r->serial_number) + " " + r->symbol + " " + Num(r->transfer_side))
    ZOR_PAGED(OnQueryLockStockListRsp, LockOrderDetail,
              std::string(r->counter_order_id) + " " + r->symbol)
    ZOR_LIST(OnQueryLockPositionListRsp, PositionDetail,
             std::string(r->symbol) + " " + Num(r->volume))
    ZOR_PAGED(OnQueryCombOrderRsp, CombOrderDetail,
              std::string(r->counter_order_id) + " " + r->symbol)
    ZOR_PAGED(OnQueryCombExerciseRsp, CombExerciseDetail,
              std::string(r->counter_order_id) + " " + r->call_symbol + " " + r->put_symbol)
    ZOR_LIST(OnQueryCombPositionListRsp, CombPositionDetail,
             std::string(r->code) + " " + Num(r->comb_strategy) + " " + Num(r->volume))
    ZOR_LIST(OnQueryCombContractInfoRsp, CombContractInfoDetail,
             std::string(r->contract_id) + " " + r->leg1_code + " " + r->leg2_code)
    ZOR_LIST(OnQueryCombPositionSubDetailListRsp, CombPositionSubDetail,
             std::string(r->code) + " " + r->exchange_comb_id + " " + Num(r->comb_time))
    ZOR_LIST(OnQueryPositionLimitsRsp, PositionLimitsDetail,
             std::string(r->code) + " " + Num(r->avail_total_limit))
    ZOR_SINGLE(OnQueryAmountLimitsRsp, QueryAmountLimitsRsp,
               std::string(r->market) + " " + Num(r->avail_long_amount_limit))
    ZOR_SINGLE(OnQuerySplitCombMarginDifferenceRsp, QuerySplitCombMarginDifferenceRsp,
               std::string(r->contract_id) + " " + r->exchange_comb_id + " " +
                   Num(r->margin_difference))
    ZOR_LIST(OnQueryExerciseAppointmentRsp, ExerciseAppointmentDetail,
             std::string(r->contract_id) + " " + Num(r->volume))
    ZOR_SINGLE(OnQueryOptionMarginRiskRsp, QueryOptionMarginRiskRsp, Num(r->rt_risk_rate))
    ZOR_SINGLE(OnQueryOptionMaxOrderVolumeRsp, QueryOptionMaxOrderVolumeRsp,
               Num(r->max_volume))
    ZOR_LIST(OnQueryOptionInquiryStockPositionsRsp, PositionDetail,
             std::string(r->symbol) + " " + Num(r->volume))
    ZOR_PAGED(OnQueryOptionOrderHistoryRsp, QueryOptionOrderHistoryDetail,
              Num(r->trade_date) + " " + r->contract_id + " " + Num(r->qty))
    ZOR_PAGED(OnQueryOptionTradeHistoryRsp, QueryOptionTradeHistoryDetail,
              Num(r->trade_date) + " " + r->match_id + " " + Num(r->match_qty))
    ZOR_PAGED(OnQueryExerciseAppointmentHistoryRsp, QueryExerciseAppointmentHistoryDetail,
              Num(r->counter_order_date) + " " + r->option_num + " " + Num(r->volume))
    ZOR_PAGED(OnQueryOptionDeliveryHistoryRsp, QueryOptionDeliveryHistoryDetail,
              Num(r->settlement_date) + " " + r->counter_order_id + " " + Num(r->match_qty))
    ZOR_PAGED(OnQueryExerciseDeliveryHistoryRsp, QueryExerciseDeliveryHistoryDetail,
              Num(r->settlement_date) + " " + Num(r->serial_number) + " " + Num(r->volume))
    ZOR_PAGED(OnQueryOptionContractAssetHistoryRsp, QueryOptionContractAssetHistoryDetail,
              Num(r->occur_date) + " " + r->market + " " + r->option_code + " " +
                  Num(r->option_bln))
    ZOR_LIST(OnQueryOptionDeliveryNettingHistoryRsp, QueryOptionDeliveryNettingHistoryDetail,
             Num(r->settlement_date) + " " + r->market + " " + Num(r->settlement_amt))
    ZOR_PAGED(OnQueryOptionCombPositionHistoryRsp, QueryOptionCombPositionHistoryDetail,
              Num(r->occur_date) + " " + r->comb_num + " " + r->comb_strategy_name)
    ZOR_PAGED(OnQueryOptionSettlementHistoryRsp, QueryOptionSettlementHistoryDetail,
              Num(r->settlement_date) + " " + r->counter_order_id + " " + Num(r->match_qty))
    ZOR_LIST(OnQueryOptionCombStrategyFileRsp, QueryOptionCombStrategyFileDetail,
             std::string(r->market) + " " + Num(r->comb_strategy) + " " + Num(r->leg_count))
#undef ZOR_PAGED
#undef ZOR_LIST
#undef ZOR_SINGLE

private:
    // Builds the line in three parts: the text, or "#code" when errcode is nonzero, then " last",
    // then " @pos". Paged callbacks always pass a pointer, so an empty pos_str still adds " @".
    // That is why lines such as "EX2 SHOP.10004321 3 last @" end in a bare "@".
    void Add(const char* name, int id, ErrorInfo* e, bool last, const char* pos,
             const std::string& text) {
        // The string is built before the lock is taken, so the lock covers only the pushes.
        std::string line = e->errcode != 0 ? "#" + Num(e->errcode) : text;
        if (last) line += " last";
        if (pos != nullptr) line += std::string(" @") + pos;
        std::lock_guard<std::mutex> l(mu_);
        // An empty string stands in for a null pos, so that Call::pos is always a valid string for
        // pos_of to copy.
        calls_.push_back({id, line, pos != nullptr ? pos : ""});
        // Pushed under the same lock as calls_, keeping index i of both vectors in step for Named.
        names_.push_back(name);
    }

    // Guards calls_, names_ and login_code_ between the callbacks that write them and the test's
    // polling reads.
    std::mutex mu_;
    std::vector<Call> calls_;
    std::vector<std::string> names_;
    // -1 means no login answer yet; any errcode the callback stores replaces it.
    int login_code_ = -1;
};

// One query of the flow: an optional desk command first, the call, the
// request type it sends, and the calls its answer gives, in order.
struct Step {
    // The label printed with each failure. It is also the key under which pos_of stores the step's
    // last pos_str.
    const char* what;
    // A control message sent to the desk just before the call when it is not empty, such as a
    // refusal or a split of the answer.
    std::string command;
    // Makes the query with the given request id and returns the API's immediate result, which must
    // be 0.
    std::function<int(OptionTraderApi*, int)> call;
    // The type the recorded request must have; it selects the protoc class in the final decode
    // check.
    int msgtype;
    // The exact lines the request id must collect, in order, by the end of the test.
    std::vector<std::string> want;
};

// Value-initializes T, so every number is 0 and every char array holds an empty string, before
// fill sets the fields a step needs. A step with an empty fill therefore sends an all-default
// request.
template <class T>
T Filled(std::function<void(T&)> fill) {
    T t{};
    fill(t);
    return t;
}

// Login, then eight submissions that give the desk records to list, then one query per step, each
// on its own request id. The collected calls and the requests the desk recorded are both compared
// at the end.
TEST(OptionQueryExample, EveryQueryFamilyReachesItsCallbackWithOneEndPerAnswer) {
    // The pid in the name keeps concurrent runs apart. The unlink removes a file left over from an
    // earlier run, so the decode sees only this run's requests.
    std::string record = "/tmp/zor_option_query_record_" + std::to_string(getpid()) + ".jsonl";
    unlink(record.c_str());
    // The desk writes each request it receives as one JSON line to the record file, which
    // DecodeRecorded reads after the run.
    ZOR::testing_support::OrderDeskProcess desk("option_desk.py", {"--record", record});
    // A port of 0 or less means the desk process did not come up, and nothing after this could
    // connect.
    ASSERT_GT(desk.port(), 0);
    // The login answers are scripted before Login is called, so they are in place when the API's
    // requests arrive.
    ASSERT_TRUE(option_example::ScriptLogin(desk));

    // This is set on the class before the API is created and set back to 5 after Release, because
    // the setting outlives this test.
    OptionTraderApi::SetLoginRetryCount(1);
    OptionTraderApi* api = OptionTraderApi::CreateOptionTraderApi();
    ASSERT_NE(api, nullptr);
    QuerySpi spi;
    // The spi must outlive the API; it is declared after api but stays in scope past
    // api->Release().
    api->RegisterSpi(&spi);

    // Before any login the margin risk, which skips the session check, gets
    // the transport's refusal.
    EXPECT_EQ(api->QueryOptionMarginRisk(0), 14011);
    // The refusal code is both returned and left in the last error info.
    EXPECT_EQ(api->GetLastErrorInfo()->errcode, 14011);
    EXPECT_STREQ(api->GetLastErrorInfo()->errmsg,  // CP936 of the transport's text
                 "\xbf\xcd\xbb\xa7\xb6\xcb\xce\xb4\xb3\xf5\xca\xbc\xbb\xaf");

    // Zero-initialized so each strcpy'd field stays terminated and every field not set is 0.
    ZOR::AccountInfo account{};
    strcpy(account.account_id, "8001");
    account.account_type = 1;
    strcpy(account.account_pwd, "pw123456");
    strcpy(account.cust_orgid, "12");
    strcpy(account.cust_branchid, "0101");
    strcpy(account.cl_system_id, "SYS1");
    // A return of 0 only means the login was started; its outcome arrives through OnLogin, hence
    // the wait below.
    ASSERT_EQ(api->Login("127.0.0.1", desk.port(), &account, "terminal"), 0)
        << api->GetLastErrorInfo()->errmsg;
    // WaitUntil polls every 5 ms for up to 10 s and then checks the predicate one last time.
    ASSERT_TRUE(WaitUntil([&] { return spi.LoginAnswered(); }));
    // A nonzero login code stops the test here, since every query below needs a session.
    ASSERT_TRUE(spi.LoggedIn());

    // What the desk takes and then lists: three exercises (EX1..EX3), two
    // combination orders (CB4, CB5), a combination exercise (CX6), a lock
    // (LK7) and a transfer (TS8). Their answers and pushes are not looked at.
    ASSERT_TRUE(desk.Command("{\"cmd\":\"desk\",\"pushes\":false}"));
    // The same request is sent three times with request ids 1, 2 and 3; going by the comment
    // above, the desk names them EX1 to EX3, each on SHOP.10004321 for 3.
    ZOR::ExerciseReq exercise{};
    strcpy(exercise.cl_order_id, "E1");
    strcpy(exercise.symbol, "SHOP.10004321");
    exercise.qty = 3;
    exercise.exercise_type = 1;
    // Each submission is sent with a request id below 100, the first step id, so these answers
    // never mix with a step's calls.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(api->Exercise(&exercise, 1 + i), 0);
    // The struct is reused for both orders. The first, strategy 1 and volume 2, shows up later as
    // the position "SHOP.10004321 1 2".
    ZOR::CombOrderReq comb{};
    strcpy(comb.symbol, "SHOP.10004321");
    comb.comb_type = 1;
    comb.comb_strategy = 1;
    comb.volume = 2;
    ASSERT_EQ(api->CombOrder(&comb, 4), 0);
    // The second order changes symbol, strategy and volume, which gives the position
    // "SHOP.10004322 2 4" and the strategy 2 filter result.
    strcpy(comb.symbol, "SHOP.10004322");
    comb.comb_strategy = 2;
    comb.volume = 4;
    ASSERT_EQ(api->CombOrder(&comb, 5), 0);
    ZOR::CombExerciseReq comb_exercise{};
    strcpy(comb_exercise.call_symbol, "SHOP.10004321");
    strcpy(comb_exercise.put_symbol, "SHOP.10004322");
    comb_exercise.qty = 1;
    // Call and put legs are the two contracts used above, as the later by-id query expects "CX6
    // SHOP.10004321 SHOP.10004322".
    ASSERT_EQ(api->CombExercise(&comb_exercise, 6), 0);
    ZOR::LockStockReq lock{};
    strcpy(lock.symbol, "SH.510050");
    lock.lock_type = 1;
    lock.volume = 10000;
    // The lock shows up later as "LK7 SH.510050" in the lock order lists.
    ASSERT_EQ(api->LockStock(&lock, 7), 0);
    ZOR::TransferStockPositionReq transfer{};
    strcpy(transfer.symbol, "SH.510050");
    transfer.transfer_type = 1;
    transfer.transfer_side = 2;
    transfer.transfer_qty = 500;
    // transfer_side 2 is echoed back as "TS8 SH.510050 2", while the history query for side 1
    // finds nothing.
    ASSERT_EQ(api->TransferStockPosition(&transfer, 8), 0);
    // The queries start only after the desk has logged at least one event of msgtype 900170.
    ASSERT_TRUE(WaitUntil([&] { return desk.CountEvents("\"msgtype\": 900170") >= 1; }));

    // The pos_str that the calls of an earlier step passed.
    std::map<std::string, std::string> pos_of;
    // operator[] inserts an empty string for an unknown step name, so a mistyped name sends an
    // empty pos_str rather than failing.
    auto PosOf = [&](const std::string& what) { return pos_of[what]; };

    // The string is declared here but is not read by any step below.
    const std::string kDates = "20240101..20240131";
    // The literal is split after each hex escape because a following digit would otherwise be read
    // as part of the escape: "\xba3" would be one escape, not two characters. The bytes are
    // compared as they are, with no decoding.
    const std::string kName = "50ETF\xb9\xba" "3\xd4\xc2" "2500";  // CP936
    // Expected byte for byte in the combination position history line.
    const std::string kStrategy = "\xc8\xcf\xb9\xba\xc5\xa3\xca\xd0\xbc\xdb\xb2\xee";
    // Steps run in this order and some depend on earlier ones: each later page reads the pos_str
    // that its previous page's calls passed.
    std::vector<Step> steps = {
        // Current day: single records, paged lists with their closing call.
        {"exercise by id", "", [](OptionTraderApi* a, int id) { return a->QueryExercise("EX2", id); },
         900134, {"EX2 SHOP.10004321 3 last @"}},
        {"exercise by an unknown id", "",
         [](OptionTraderApi* a, int id) { return a->QueryExercise("EX99", id); }, 900134,
         {"#14020 last @"}},
        {"exercises, page 1", "",
         [](OptionTraderApi* a, int id) {
             // With a page of 2 the answer holds EX1 and EX2, the second carrying last and the
             // pos_str "2".
             auto r = Filled<ZOR::QueryExerciseListReq>([](auto& q) { q.query_num = 2; });
             return a->QueryExerciseList(&r, id);
         },
         900136, {"EX1 SHOP.10004321 3 @2", "EX2 SHOP.10004321 3 last @2"}},
        {"exercises, page 2", "",
         [&](OptionTraderApi* a, int id) {
             // Page 1 passed "2", so this page starts after EX2: EX3, then a closing error call,
             // both with pos_str "3".
             auto r = Filled<ZOR::QueryExerciseListReq>([&](auto& q) {
                 strcpy(q.pos_str, PosOf("exercises, page 1").c_str());
                 q.query_num = 2;
             });
             return a->QueryExerciseList(&r, id);
         },
         900136, {"EX3 SHOP.10004321 3 @3", "#14020 last @3"}},
        {"lock orders of a symbol", "",
         [](OptionTraderApi* a, int id) { return a->QueryLockStockList("SH.510050", id); }, 900164,
         {"LK7 SH.510050 @1", "#14020 last @1"}},
        {"lock orders, a page of ten", "",
         [](OptionTraderApi* a, int id) {
             // A page size larger than the list still gives one record followed by the closing
             // call, both with pos_str "1".
             auto r = Filled<ZOR::QueryLockStockListReq>([](auto& q) { q.query_num = 10; });
             return a->QueryLockStockList(&r, id);
         },
         900164, {"LK7 SH.510050 @1", "#14020 last @1"}},
        {"lock orders of a symbol locked nowhere", "",
         [](OptionTraderApi* a, int id) { return a->QueryLockStockList("SZ.159919", id); }, 900164,
         {"#14020 last @0"}},
        {"combination order by id, answered with qry_num 0", "",
         [](OptionTraderApi* a, int id) { return a->QueryCombOrder("CB5", id); }, 900148,
         {"CB5 SHOP.10004322 last @1"}},
        {"combination orders of a symbol", "",
         [](OptionTraderApi* a, int id) { return a->QueryCombOrderList("SHOP.10004321", id); },
         900148, {"CB4 SHOP.10004321 last @1"}},
        {"combination orders, a page of twenty", "",
         [](OptionTraderApi* a, int id) {
             // Twenty covers both orders; the list ends with a separate closing call carrying
             // pos_str "2".
             auto r = Filled<ZOR::QueryCombOrderListReq>([](auto& q) { q.query_num = 20; });
             return a->QueryCombOrderList(&r, id);
         },
         900148, {"CB4 SHOP.10004321 @2", "CB5 SHOP.10004322 @2", "#14020 last @2"}},
        {"combination exercise by id", "",
         [](OptionTraderApi* a, int id) { return a->QueryCombExercise("CX6", id); }, 900150,
         {"CX6 SHOP.10004321 SHOP.10004322 @1", "#14020 last @1"}},
        {"combination exercises, a page not finished", "{\"cmd\":\"query\",\"finished\":false}",
         [](OptionTraderApi* a, int id) {
             // The desk was told to leave finished false, and the single record then carries last
             // itself, with no separate closing error call.
             auto r = Filled<ZOR::QueryCombExerciseListReq>([](auto& q) { q.query_num = 5; });
             return a->QueryCombExerciseList(&r, id);
         },
         900150, {"CX6 SHOP.10004321 SHOP.10004322 last @1"}},
        // Streamed lists: one end for the whole list, on the answer with finished.
        {"contracts streamed over two answers", "{\"cmd\":\"query\",\"finished\":null,\"split\":2}",
         [](OptionTraderApi* a, int id) { return a->QueryContractInfo(id, ""); }, 900138,
         {"SHOP.10004321 SHOP.X10004321 " + kName, "SHOP.10004322 SHOP.X10004322 50ETF\xb9\xc1" "3\xd4\xc2" "2500",
          "SZOP.90000001 SZOP.X90000001 300ETF\xb9\xba" "3\xd4\xc2" "4000 last"}},
        {"one contract", "{\"cmd\":\"query\",\"split\":1}",
         [](OptionTraderApi* a, int id) { return a->QueryContractInfo(id, "szop.90000001"); },
         900138, {"SZOP.90000001 SZOP.X90000001 300ETF\xb9\xba" "3\xd4\xc2" "4000 last"}},
        {"combination contracts of strategy 1", "",
         [](OptionTraderApi* a, int id) { return a->QueryCombContractInfo(id, nullptr, 1); }, 900154,
         {"SHOP.10004321 SHOP.10004321 SHOP.10004323",
          "SZOP.90000001 SZOP.90000001 SZOP.90000002 last"}},
        {"combination contracts of an unknown contract", "",
         [](OptionTraderApi* a, int id) { return a->QueryCombContractInfo(id, "SHOP.1", 0); },
         900154, {"#14020 last"}},
        // Plain lists.
        {"underlying positions", "",
         [](OptionTraderApi* a, int id) { return a->QueryStockPosition(id, nullptr); }, 900168,
         {"SH.510050 100000", "SZ.159919 20000 last"}},
        {"lock positions of a symbol", "",
         [](OptionTraderApi* a, int id) { return a->QueryLockPositionList(id, "SZ.159919"); },
         900166, {"SZ.159919 20000 last"}},
        {"inquiry positions", "",
         [](OptionTraderApi* a, int id) { return a->QueryOptionInquiryStockPositions(id, "SH.510050"); },
         900259, {"SH.510050 100000 last"}},
        {"inquiry positions, none", "",
         [](OptionTraderApi* a, int id) { return a->QueryOptionInquiryStockPositions(id, "SZ.000001"); },
         900259, {"#14020 last"}},
        {"combination positions", "",
         [](OptionTraderApi* a, int id) { return a->QueryCombPositionList(id, nullptr, 0); }, 900152,
         {"SHOP.10004321 1 2", "SHOP.10004322 2 4 last"}},
        {"combination positions of strategy 2", "",
         [](OptionTraderApi* a, int id) { return a->QueryCombPositionList(id, "", 2); }, 900152,
         {"SHOP.10004322 2 4 last"}},
        {"combination sub-details", "",
         [](OptionTraderApi* a, int id) {
             // A strategy of 0 is sent here, as in the unfiltered combination position query; the
             // one sub-detail comes back with its exchange id EXCCB4.
             return a->QueryCombPositionSubDetailList(id, "SHOP.10004321", 0);
         },
         900214, {"SHOP.10004321 EXCCB4 93015123 last"}},
        {"position limits", "",
         [](OptionTraderApi* a, int id) { return a->QueryPositionLimits(id, nullptr); }, 900156,
         {"SHOP.10004321 4970", "SHOP.10004322 4990", "SZOP.90000001 4995 last"}},
        {"exercise appointments", "",
         [](OptionTraderApi* a, int id) {
             // An all-default request asks for every appointment: both markets come back.
             auto r = Filled<ZOR::QueryExerciseAppointmentReq>([](auto&) {});
             return a->QueryExerciseAppointment(&r, id);
         },
         900235, {"SHOP.10004321 3", "SZOP.90000001 7 last"}},
        {"exercise appointments, the symbol's market wins", "",
         [](OptionTraderApi* a, int id) {
             // The market and the symbol disagree; the step name and the expected line show that
             // only the SZOP contract comes back.
             auto r = Filled<ZOR::QueryExerciseAppointmentReq>([](auto& q) {
                 strcpy(q.market, "SHOP");
                 strcpy(q.symbol, "SZOP.90000001");
             });
             return a->QueryExerciseAppointment(&r, id);
         },
         900235, {"SZOP.90000001 7 last"}},
        {"transfer history of a symbol", "",
         [](OptionTraderApi* a, int id) {
             // A side of 0 together with the symbol finds the one transfer, TS8.
             return a->QueryTransferStockPositionHistory(id, "SH.510050", 0);
         },
         900172, {"TS8 SH.510050 2 last"}},
        {"transfer history of another side", "",
         [](OptionTraderApi* a, int id) { return a->QueryTransferStockPositionHistory(id, nullptr, 1); },
         900172, {"#14020 last"}},
        // Single results.
        {"amount limits", "", [](OptionTraderApi* a, int id) { return a->QueryAmountLimits("szop", id); },
         900222, {"SZOP 9000011 last"}},
        {"margin difference", "",
         [](OptionTraderApi* a, int id) {
             // The margin difference is asked for the combination CB4 placed above, by its
             // exchange id EXCCB4 and its volume 2.
             auto r = Filled<ZOR::QuerySplitCombMarginDifferenceReq>([](auto& q) {
                 strcpy(q.symbol, "SHOP.10004321");
                 q.comb_strategy = 1;
                 q.volume = 2;
                 strcpy(q.exch_comb_id, "EXCCB4");
             });
             return a->QuerySplitCombMarginDifference(&r, id);
         },
         900233, {"SHOP.10004321 EXCCB4 600 last"}},
        {"maximum order volume", "",
         [](OptionTraderApi* a, int id) {
             // The answer is one line, the maximum volume, marked last by ZOR_SINGLE.
             auto r = Filled<ZOR::QueryOptionMaxOrderVolumeReq>([](auto& q) {
                 strcpy(q.symbol, "SHOP.10004321");
                 q.side = 2;
                 q.order_type = 1;
             });
             return a->QueryOptionMaxOrderVolume(&r, id);
         },
         900239, {"201 last"}},
        // History: pages asked with the pos_str their calls passed, until empty.
        {"order history, page 1", "",
         [](OptionTraderApi* a, int id) {
             // Starting at pos_str "1" with a page of 2 gives two records and the pos_str "3" for
             // the next page.
             auto r = Filled<ZOR::QueryOptionOrderHistoryReq>([](auto& q) {
                 q.begin_date = 20240101;
                 q.end_date = 20240131;
                 strcpy(q.pos_str, "1");
                 q.query_num = 2;
             });
             return a->QueryOptionOrderHistory(&r, id);
         },
         900241, {"20240102 10004321 1 @3", "20240103 10004321 2 last @3"}},
        {"order history, page 2", "",
         [&](OptionTraderApi* a, int id) {
             // Page 1 passed "3", so this page returns the one remaining record and the pos_str
             // "4".
             auto r = Filled<ZOR::QueryOptionOrderHistoryReq>([&](auto& q) {
                 q.begin_date = 20240101;
                 q.end_date = 20240131;
                 strcpy(q.pos_str, PosOf("order history, page 1").c_str());
                 q.query_num = 2;
             });
             return a->QueryOptionOrderHistory(&r, id);
         },
         900241, {"20240104 10004321 3 last @4"}},
        {"order history, page 3", "",
         [&](OptionTraderApi* a, int id) {
             // Starting at "4" nothing is left: one error call with last and an empty pos_str,
             // shown as "#14020 last @".
             auto r = Filled<ZOR::QueryOptionOrderHistoryReq>([&](auto& q) {
                 q.begin_date = 20240101;
                 q.end_date = 20240131;
                 strcpy(q.pos_str, PosOf("order history, page 2").c_str());
                 q.query_num = 2;
             });
             return a->QueryOptionOrderHistory(&r, id);
         },
         900241, {"#14020 last @"}},
        {"trade history", "",
         [](OptionTraderApi* a, int id) {
             // The range starts on 20240103, so the first expected record is dated 20240103 and
             // page 1 returns two records with the pos_str "3".
             auto r = Filled<ZOR::QueryOptionTradeHistoryReq>([](auto& q) {
                 q.begin_date = 20240103;
                 q.end_date = 20240131;
                 strcpy(q.pos_str, "1");
                 q.query_num = 10;
             });
             return a->QueryOptionTradeHistory(&r, id);
         },
         900243, {"20240103 M2 2 @3", "20240104 M3 3 last @3"}},
        {"exercise appointment history", "",
         [](OptionTraderApi* a, int id) {
             // A two-day range gives one record, last, with the next pos_str "2".
             auto r = Filled<ZOR::QueryExerciseAppointmentHistoryReq>([](auto& q) {
                 q.begin_date = 20240101;
                 q.end_date = 20240102;
                 strcpy(q.pos_str, "1");
                 q.query_num = 10;
             });
             return a->QueryExerciseAppointmentHistory(&r, id);
         },
         900245, {"20240102 10004321 1 last @2"}},
        {"delivery history", "",
         [](OptionTraderApi* a, int id) {
             // Starting at pos_str "3" gives only the record OH3 and the pos_str "4".
             auto r = Filled<ZOR::QueryOptionDeliveryHistoryReq>([](auto& q) {
                 q.begin_date = 20240101;
                 q.end_date = 20240131;
                 strcpy(q.pos_str, "3");
                 q.query_num = 10;
             });
             return a->QueryOptionDeliveryHistory(&r, id);
         },
         900247, {"20240104 OH3 3 last @4"}},
        {"exercise delivery history", "",
         [](OptionTraderApi* a, int id) {
             // Two records in range; the second is last, and both pass the pos_str "3".
             auto r = Filled<ZOR::QueryExerciseDeliveryHistoryReq>([](auto& q) {
                 q.begin_date = 20240101;
                 q.end_date = 20240103;
                 strcpy(q.pos_str, "1");
                 q.query_num = 10;
             });
             return a->QueryExerciseDeliveryHistory(&r, id);
         },
         900249, {"20240102 7000 1 @3", "20240103 7001 2 last @3"}},
        {"contract asset history", "",
         [](OptionTraderApi* a, int id) {
             // A page size of 1 on a one-day range gives one record with the pos_str "2".
             auto r = Filled<ZOR::QueryOptionContractAssetHistoryReq>([](auto& q) {
                 q.begin_date = 20240104;
                 q.end_date = 20240104;
                 strcpy(q.pos_str, "1");
                 q.query_num = 1;
             });
             return a->QueryOptionContractAssetHistory(&r, id);
         },
         900251, {"20240104 SZOP 90000001 3 last @2"}},
        {"delivery netting history", "",
         [](OptionTraderApi* a, int id) {
             // No pos_str or page size is set; this list callback has no pos_str, and the last of
             // three records ends it.
             auto r = Filled<ZOR::QueryOptionDeliveryNettingHistoryReq>([](auto& q) {
                 q.begin_date = 20240101;
                 q.end_date = 20240131;
             });
             return a->QueryOptionDeliveryNettingHistory(&r, id);
         },
         900253, {"20240102 SHOP 1", "20240103 SHOP 2", "20240104 SHOP 3 last"}},
        {"combination position history", "",
         [](OptionTraderApi* a, int id) {
             // One record in the one-day range; its strategy name is compared as the kStrategy
             // bytes.
             auto r = Filled<ZOR::QueryOptionCombPositionHistoryReq>([](auto& q) {
                 q.begin_date = 20240102;
                 q.end_date = 20240102;
                 strcpy(q.pos_str, "1");
                 q.query_num = 10;
             });
             return a->QueryOptionCombPositionHistory(&r, id);
         },
         900255, {"20240102 C1 " + kStrategy + " last @2"}},
        {"settlement history from an empty pos_str", "",
         [](OptionTraderApi* a, int id) {
             // An empty pos_str gets the first page, just as "1" does in the steps above.
             auto r = Filled<ZOR::QueryOptionSettlementHistoryReq>([](auto& q) {
                 q.begin_date = 20240101;
                 q.end_date = 20240131;
                 q.query_num = 2;
             });
             return a->QueryOptionSettlementHistory(&r, id);
         },
         900257, {"20240102 OH1 1 @3", "20240103 OH2 2 last @3"}},
        // The strategy file: the last record, then the one closing end.
        {"strategy file of shop", "",
         [](OptionTraderApi* a, int id) {
             // The market is sent in lower case, and the expected lines show it in upper case.
             auto r = Filled<ZOR::QueryOptionCombStrategyFileReq>(
                 [](auto& q) { strcpy(q.market, "shop"); });
             return a->QueryOptionCombStrategyFile(&r, id);
         },
         900279, {"SHOP 1 2", "SHOP 2 2", "SHOP 5 2", "#14020 last"}},
        {"strategy file of one strategy", "",
         [](OptionTraderApi* a, int id) {
             // Filtering one strategy of SZOP leaves one record before the closing call.
             auto r = Filled<ZOR::QueryOptionCombStrategyFileReq>([](auto& q) {
                 strcpy(q.market, "SZOP");
                 q.comb_strategy = 1;
             });
             return a->QueryOptionCombStrategyFile(&r, id);
         },
         900279, {"SZOP 1 2", "#14020 last"}},
        {"strategy file, no such strategy", "",
         [](OptionTraderApi* a, int id) {
             // An unknown strategy with no market gets only the closing error call.
             auto r = Filled<ZOR::QueryOptionCombStrategyFileReq>(
                 [](auto& q) { q.comb_strategy = 9; });
             return a->QueryOptionCombStrategyFile(&r, id);
         },
         900279, {"#14020 last"}},
        // Refusals of the back end: one call, the last, with its code.
        {"exercises refused",
         "{\"cmd\":\"refuse\",\"msgtype\":900136,\"ret_code\":2001,\"ret_msg\":\"busy\"}",
         [](OptionTraderApi* a, int id) {
             // The desk refuses this type with ret_code 2001, so the only call is that code with
             // last and an empty pos_str.
             auto r = Filled<ZOR::QueryExerciseListReq>([](auto& q) { q.query_num = 2; });
             return a->QueryExerciseList(&r, id);
         },
         900136, {"#2001 last @"}},
        {"contracts refused",
         "{\"cmd\":\"refuse\",\"msgtype\":900138,\"ret_code\":2002,\"ret_msg\":\"busy\"}",
         [](OptionTraderApi* a, int id) { return a->QueryContractInfo(id, nullptr); }, 900138,
         {"#2002 last"}},
        {"trade history refused",
         "{\"cmd\":\"refuse\",\"msgtype\":900243,\"ret_code\":2003,\"ret_msg\":\"busy\"}",
         [](OptionTraderApi* a, int id) {
             // The same kind of trade history request as above, now refused: the single call
             // passes an empty pos_str.
             auto r = Filled<ZOR::QueryOptionTradeHistoryReq>([](auto& q) {
                 q.begin_date = 20240101;
                 q.end_date = 20240131;
                 strcpy(q.pos_str, "1");
                 q.query_num = 10;
             });
             return a->QueryOptionTradeHistory(&r, id);
         },
         900243, {"#2003 last @"}},
        {"strategy file refused",
         "{\"cmd\":\"refuse\",\"msgtype\":900279,\"ret_code\":2004,\"ret_msg\":\"busy\"}",
         [](OptionTraderApi* a, int id) {
             // An all-default request is enough here, since the desk refuses the type whatever it
             // asks.
             auto r = Filled<ZOR::QueryOptionCombStrategyFileReq>([](auto&) {});
             return a->QueryOptionCombStrategyFile(&r, id);
         },
         900279, {"#2004 last"}},
    };

    // Maps each query msgtype to the protobuf class protoc decodes it as. It also includes 900237
    // for the margin risk query sent after the loop.
    std::map<int, std::string> classes = {
        {900134, "QueryExerciseRequest"},
        {900136, "QueryExerciseListRequest"},
        {900138, "QueryContractInfoRequest"},
        {900148, "QueryCombOrderListRequest"},
        {900150, "QueryCombExerciseListRequest"},
        {900152, "QueryCombPositionListRequest"},
        {900154, "QueryCombContractInfoRequest"},
        {900156, "QueryPositionLimitsRequest"},
        {900164, "QueryLockStockListRequest"},
        {900166, "QueryLockPositionListRequest"},
        {900168, "QueryStockPositionRequest"},
        {900172, "QueryTransferStockPositionHistoryRequest"},
        {900214, "QueryCombPositionSubDetailListRequest"},
        {900222, "QueryAmountLimitsRequest"},
        {900233, "QuerySplitCombMarginDifferenceRequest"},
        {900235, "QueryExerciseAppointmentRequest"},
        {900237, "QueryOptionMarginRiskRequest"},
        {900239, "QueryOptionMaxOrderVolumeRequest"},
        {900241, "QueryOptionOrderHistoryRequest"},
        {900243, "QueryOptionTradeHistoryRequest"},
        {900245, "QueryExerciseAppointmentHistoryRequest"},
        {900247, "QueryOptionDeliveryHistoryRequest"},
        {900249, "QueryExerciseDeliveryHistoryRequest"},
        {900251, "QueryOptionContractAssetHistoryRequest"},
        {900253, "QueryOptionDeliveryNettingHistoryRequest"},
        {900255, "QueryOptionCombPositionHistoryRequest"},
        {900257, "QueryOptionSettlementHistoryRequest"},
        {900259, "QueryOptionInquiryStockPositionsRequest"},
        {900279, "QueryOptionCombStrategyFileRequest"},
    };
    // Built in sending order, because DecodeRecorded prints its lines in the order the desk
    // recorded the requests.
    std::vector<std::string> want_requests;

    // Each step waits for as many calls as it wants, so the next page can take
    // the pos_str of the last; the calls are compared at the end, after the
    // answers of every later step, so a stray extra call would show.
    const int kFirstId = 100;
    // Each step gets its own id from 100 up, so its calls can be picked out by Of.
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        int id = kFirstId + static_cast<int>(i);
        if (!s.command.empty()) {
            ASSERT_TRUE(desk.Command(s.command)) << s.what;
        }
        // An immediate failure stops the test, since later steps may need this step's pos_str.
        ASSERT_EQ(s.call(api, id), 0) << s.what << ": " << api->GetLastErrorInfo()->errmsg;
        EXPECT_EQ(api->GetLastErrorInfo()->errcode, 0) << s.what;
        // Waits for at least as many calls as the step expects; the exact list is checked only at
        // the end.
        ASSERT_TRUE(WaitUntil([&] { return spi.Of(id).size() >= s.want.size(); }))
            << s.what << ": " << spi.Of(id).size() << " calls";
        // want always has at least one entry, so after the wait there is a last call whose pos_str
        // the next page can take.
        pos_of[s.what] = spi.Of(id).back().pos;
        // The expected seqno is the request id, so the decode check proves that each request
        // carried its id.
        want_requests.push_back(Num(s.msgtype) + " " + classes[s.msgtype] + " ok " + Num(id));
    }

    // The margin risk with request id 0: the transport draws the sequence
    // number, and the answer comes back under it.
    ASSERT_EQ(api->QueryOptionMarginRisk(0), 0) << api->GetLastErrorInfo()->errmsg;
    // The request id is drawn by the transport, so the answer is found by callback name instead.
    ASSERT_TRUE(WaitUntil([&] { return !spi.Named("OnQueryOptionMarginRiskRsp").empty(); }));
    Call risk = spi.Named("OnQueryOptionMarginRiskRsp")[0];
    EXPECT_NE(risk.request_id, 0);
    // The rt_risk_rate comes back as 4567, with " last" added by ZOR_SINGLE.
    EXPECT_EQ(risk.line, "4567 last");
    // The drawn id must also appear as the recorded seqno, so the expected list holds a single
    // 900237 request; the call refused before login must not appear among the recorded requests.
    want_requests.push_back("900237 QueryOptionMarginRiskRequest ok " + Num(risk.request_id));

    // Compared only now, after every later step has been answered, so a stray extra call to an
    // earlier id shows up as a mismatch.
    for (size_t i = 0; i < steps.size(); ++i) {
        std::vector<std::string> got;
        for (const Call& c : spi.Of(kFirstId + static_cast<int>(i))) got.push_back(c.line);
        EXPECT_EQ(got, steps[i].want) << steps[i].what;
    }

    api->Release();
    // Puts back the class-wide retry count that was changed before the API was created.
    OptionTraderApi::SetLoginRetryCount(5);

    // Every query request decodes as its class and carries its request id.
    std::vector<std::string> decoded = option_example::DecodeRecorded(record, classes);
    // Requests of types outside classes, such as the login and the submissions, are skipped by the
    // decode, so only the query requests are compared, in sending order.
    EXPECT_EQ(decoded, want_requests);
    // Removed only at the end, so the file is still there for the decode just above.
    unlink(record.c_str());
}

}  // namespace

// An application's view of the option interface: only the public header,
// linked against libzor_trader_api.so, against the stand-in gateway with its
// option desk on 127.0.0.1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "OptionTraderApi.h"
#include "option_example_support.h"

namespace {

using ZOR::ErrorInfo;
using ZOR::OptionTraderApi;

using option_example::WaitUntil;

// One callback as the application saw it.
struct Seen {
    // Push callbacks use the defaults: request id 0, not last, and empty texts where a callback
    // has none.
    Seen(std::string name_, int code_, std::string text_, int request_id_ = 0,
         bool is_last_ = false, std::string a_ = "", std::string b_ = "", int64_t n_ = 0)
        : name(std::move(name_)),
          code(code_),
          text(std::move(text_)),
          request_id(request_id_),
          is_last(is_last_),
          a(std::move(a_)),
          b(std::move(b_)),
          n(n_) {}
    std::string name;
    int code;
    std::string text;
    int request_id;
    bool is_last;
    std::string a, b;  // two texts of the struct, per callback
    int64_t n;         // a number of the struct, per callback
};

// Records each callback under `mu_`. It can also call `Release` from inside the cancel answer to
// check that the library refuses it.
class AppSpi : public ZOR::OptionTraderSpi {
public:
    // Set by the test before any request, because the cancel answer uses it.
    OptionTraderApi* api = nullptr;
    // Armed by the test thread and consumed on the callback thread, hence atomic.
    std::atomic<bool> release_inside{false};
    // Stays -1 until the armed callback has run.
    int release_code = -1;
    std::string release_text;

    // Copy of the recorded callbacks with that name, in arrival order.
    std::vector<Seen> Named(const std::string& name) {
        std::lock_guard<std::mutex> l(mu_);
        std::vector<Seen> out;
        for (const Seen& s : seen_)
            if (s.name == name) out.push_back(s);
        return out;
    }
    // Waits up to the helper's timeout for at least `count` calls of that name.
    bool Has(const std::string& name, size_t count = 1) {
        return WaitUntil([&] { return Named(name).size() >= count; });
    }

    void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override { Add({"OnLogin", e->errcode, e->errmsg}); }
    void OnOrderRsp(ZOR::OrderRsp* r, ErrorInfo* e, int id, bool last) override {
        Add({"OnOrderRsp", e->errcode, e->errmsg, id, last, r->order_id});
    }
    void OnOrderStatus(ZOR::OrderDetail* d) override {
        Add({"OnOrderStatus", 0, "", 0, false, d->order_id});
    }
    void OnTradeReport(ZOR::TradeDetail* d) override {
        Add({"OnTradeReport", 0, "", 0, false, d->order_id});
    }
    void OnExerciseRsp(ZOR::ExerciseRsp* r, ErrorInfo* e, int id) override {
        Add({"OnExerciseRsp", e->errcode, e->errmsg, id, true, r->counter_order_id,
             r->cl_order_id});
    }
    void OnExerciseStatus(ZOR::ExercisePushDetail* d) override {
        Add({"OnExerciseStatus", 0, "", 0, false, d->counter_order_id, d->symbol, d->volume});
    }
    void OnCombOrderRsp(ZOR::CombOrderRsp* r, ErrorInfo* e, int id, bool last) override {
        Add({"OnCombOrderRsp", e->errcode, e->errmsg, id, last, r->counter_order_id, r->cl_order_id,
             r->comb_type});
    }
    void OnCombOrderStatus(ZOR::CombOrderDetail* d) override {
        Add({"OnCombOrderStatus", 0, "", 0, false, d->counter_order_id, d->symbol, d->volume});
    }
    void OnCombExerciseRsp(ZOR::CombExerciseRsp* r, ErrorInfo* e, int id) override {
        Add({"OnCombExerciseRsp", e->errcode, e->errmsg, id, true, r->counter_order_id});
    }
    void OnCombExerciseStatus(ZOR::CombExerciseDetail* d) override {
        Add({"OnCombExerciseStatus", 0, "", 0, false, d->call_symbol, d->put_symbol, d->volume});
    }
    void OnCancelCombExerciseRsp(ZOR::CancelCombExerciseRsp* r, ErrorInfo* e, int id) override {
        // `exchange` clears the flag, so one arming triggers only one attempt.
        if (release_inside.exchange(false)) {
            // Ending the object from its own network thread must be refused, not crash.
            api->Release();
            // The refusal is read back through the error info right after the call.
            release_code = api->GetLastErrorInfo()->errcode;
            release_text = api->GetLastErrorInfo()->errmsg;
        }
        // Recorded only after `release_code` and `release_text` are written. Once the test sees
        // this callback under the lock, both values are in place.
        Add({"OnCancelCombExerciseRsp", e->errcode, e->errmsg, id, true, r->counter_order_id,
             r->cl_cancel_id});
    }
    void OnLockStockRsp(ZOR::LockStockRsp* r, ErrorInfo* e, int id, bool last) override {
        Add({"OnLockStockRsp", e->errcode, e->errmsg, id, last, r->counter_order_id, "",
             r->lock_type});
    }
    void OnLockStockStatus(ZOR::LockOrderDetail* d) override {
        Add({"OnLockStockStatus", 0, "", 0, false, d->counter_order_id, d->symbol, d->volume});
    }
    void OnTransferStockPositionRsp(ZOR::TransferStockPositionRsp* r, ErrorInfo* e,
                                    int id) override {
        Add({"OnTransferStockPositionRsp", e->errcode, e->errmsg, id, true, r->symbol, "",
             r->transfer_qty});
    }
    void OnTransferStockPositionStatus(ZOR::TransferStockPositionRecord* d) override {
        Add({"OnTransferStockPositionStatus", 0, "", 0, false, d->serial_number, d->symbol,
             d->yesterday_volume});
    }
    void OnQueryFundRsp(ZOR::OptionFundDetail* f, ErrorInfo* e, int id, bool last) override {
        Add({"OnQueryFundRsp", e->errcode, e->errmsg, id, last, f->account_id, "", f->balance});
    }
    void OnQueryPositionRsp(ZOR::OptionPositionDetail* p, ErrorInfo* e, int id,
                            bool last) override {
        Add({"OnQueryPositionRsp", e->errcode, e->errmsg, id, last, p->code, p->secuid, p->volume});
    }

private:
    // Every callback funnels through here, so `seen_` is only touched with `mu_` held.
    void Add(Seen s) {
        std::lock_guard<std::mutex> l(mu_);
        seen_.push_back(std::move(s));
    }
    std::mutex mu_;
    std::vector<Seen> seen_;
};

TEST(OptionApiExample, LoginTradeExerciseCombineLockTransferQueryRelease) {
    // A per-process file name keeps concurrent runs apart; unlinking first drops any file left by
    // an earlier run.
    std::string record = "/tmp/zor_option_record_" + std::to_string(getpid()) + ".jsonl";
    unlink(record.c_str());
    // The desk writes each request it receives to the record file, which is decoded at the end.
    ZOR::testing_support::OrderDeskProcess desk("option_desk.py", {"--record", record});
    ASSERT_GT(desk.port(), 0);
    ASSERT_TRUE(option_example::ScriptLogin(desk));

    // One login attempt only, reset to 5 after Release.
    OptionTraderApi::SetLoginRetryCount(1);
    OptionTraderApi* api = OptionTraderApi::CreateOptionTraderApi();
    ASSERT_NE(api, nullptr);
    AppSpi spi;
    // Must be set before `RegisterSpi` so the cancel callback never sees a null api.
    spi.api = api;
    api->RegisterSpi(&spi);
    ZOR::AccountInfo account{};
    strcpy(account.account_id, "8001");
    account.account_type = 1;
    strcpy(account.account_pwd, "pw123456");
    strcpy(account.cust_orgid, "12");
    strcpy(account.cust_branchid, "0101");
    strcpy(account.cl_system_id, "SYS1");
    ASSERT_EQ(api->Login("127.0.0.1", desk.port(), &account, "terminal"), 0)
        << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(spi.Has("OnLogin"));
    ASSERT_EQ(spi.Named("OnLogin")[0].code, 0) << spi.Named("OnLogin")[0].text;

    // An option order through the session, with its answer and pushes.
    ZOR::OrderReq order{};
    strcpy(order.cl_order_id, "CL1");
    strcpy(order.symbol, "SHOP.10004321");
    order.order_type = 1;
    order.side = 1;
    order.volume = 2;
    order.price = 1500;
    ASSERT_EQ(api->Order(&order, 101), 0) << api->GetLastErrorInfo()->errmsg;
    // Each `Has` waits on its own, so the three callbacks may arrive in any order.
    ASSERT_TRUE(spi.Has("OnOrderRsp") && spi.Has("OnOrderStatus") && spi.Has("OnTradeReport"));
    EXPECT_EQ(spi.Named("OnOrderRsp")[0].request_id, 101);

    // Exercise: the answer, then the status push.
    ZOR::ExerciseReq exercise{};
    strcpy(exercise.cl_order_id, "E1");
    strcpy(exercise.symbol, "SHOP.10004321");
    exercise.qty = 3;
    exercise.exercise_type = 1;
    ASSERT_EQ(api->Exercise(&exercise, 102), 0) << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(spi.Has("OnExerciseRsp") && spi.Has("OnExerciseStatus"));
    Seen rsp = spi.Named("OnExerciseRsp")[0];
    EXPECT_EQ(rsp.code, 0);
    EXPECT_EQ(rsp.request_id, 102);
    EXPECT_EQ(rsp.b, "E1");
    Seen status = spi.Named("OnExerciseStatus")[0];
    // The status push carries the same counter order id as the answer.
    EXPECT_EQ(status.a, rsp.a);
    EXPECT_EQ(status.b, "SHOP.10004321");
    EXPECT_EQ(status.n, 3);

    // A combination order: its one answer call is the last.
    ZOR::CombOrderReq comb{};
    strcpy(comb.cl_order_id, "B1");
    strcpy(comb.symbol, "SHOP.10004321");
    comb.comb_type = 1;
    comb.comb_strategy = 1;
    comb.volume = 2;
    ASSERT_EQ(api->CombOrder(&comb, 103), 0) << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(spi.Has("OnCombOrderRsp") && spi.Has("OnCombOrderStatus"));
    Seen comb_rsp = spi.Named("OnCombOrderRsp")[0];
    EXPECT_EQ(comb_rsp.code, 0);
    EXPECT_TRUE(comb_rsp.is_last);
    EXPECT_EQ(comb_rsp.b, "B1");
    // `n` holds `comb_type`, echoed back as 1.
    EXPECT_EQ(comb_rsp.n, 1);
    EXPECT_EQ(spi.Named("OnCombOrderStatus")[0].a, comb_rsp.a);
    // The status push carries the combination's volume of 2.
    EXPECT_EQ(spi.Named("OnCombOrderStatus")[0].n, 2);

    // Combination exercise and its cancel; Release inside that answer is refused.
    ZOR::CombExerciseReq comb_exercise{};
    strcpy(comb_exercise.cl_order_id, "X1");
    strcpy(comb_exercise.call_symbol, "SHOP.10004321");
    strcpy(comb_exercise.put_symbol, "shop.10004322");
    comb_exercise.qty = 1;
    ASSERT_EQ(api->CombExercise(&comb_exercise, 104), 0) << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(spi.Has("OnCombExerciseRsp") && spi.Has("OnCombExerciseStatus"));
    EXPECT_EQ(spi.Named("OnCombExerciseStatus")[0].a, "SHOP.10004321");
    // The put symbol was sent in lower case and comes back in upper case.
    EXPECT_EQ(spi.Named("OnCombExerciseStatus")[0].b, "SHOP.10004322");
    ZOR::CancelCombExerciseReq cancel{};
    // Cancels by the counter order id the exercise answer returned.
    strcpy(cancel.counter_order_id, spi.Named("OnCombExerciseRsp")[0].a.c_str());
    strcpy(cancel.cl_cancel_id, "D1");
    // Armed before the request so the cancel answer attempts the Release.
    spi.release_inside = true;
    ASSERT_EQ(api->CancelCombExercise(&cancel, 105), 0) << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(spi.Has("OnCancelCombExerciseRsp"));
    EXPECT_EQ(spi.Named("OnCancelCombExerciseRsp")[0].a, cancel.counter_order_id);
    EXPECT_EQ(spi.Named("OnCancelCombExerciseRsp")[0].b, "D1");
    // The refused Release reports 14001 with this text, and the object keeps working for the steps
    // below.
    EXPECT_EQ(spi.release_code, 14001);
    EXPECT_EQ(spi.release_text,
              "OptionTraderApi::Release must not be called inside a callback of the same object");

    // Lock of the underlying, then a transfer of stock position: the object lives on.
    ZOR::LockStockReq lock{};
    strcpy(lock.cl_order_id, "L1");
    strcpy(lock.symbol, "SH.510050");
    lock.lock_type = 1;
    lock.volume = 10000;
    ASSERT_EQ(api->LockStock(&lock, 106), 0) << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(spi.Has("OnLockStockRsp") && spi.Has("OnLockStockStatus"));
    // The lock answer arrives as a single call marked last.
    EXPECT_TRUE(spi.Named("OnLockStockRsp")[0].is_last);
    EXPECT_EQ(spi.Named("OnLockStockStatus")[0].b, "SH.510050");
    EXPECT_EQ(spi.Named("OnLockStockStatus")[0].n, 10000);

    ZOR::TransferStockPositionReq transfer{};
    strcpy(transfer.symbol, "SH.510050");
    transfer.transfer_type = 1;
    transfer.transfer_side = 1;
    transfer.transfer_qty = 500;
    ASSERT_EQ(api->TransferStockPosition(&transfer, 107), 0) << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(spi.Has("OnTransferStockPositionRsp") && spi.Has("OnTransferStockPositionStatus"));
    EXPECT_EQ(spi.Named("OnTransferStockPositionRsp")[0].a, "SH.510050");
    EXPECT_EQ(spi.Named("OnTransferStockPositionRsp")[0].n, 500);
    EXPECT_EQ(spi.Named("OnTransferStockPositionStatus")[0].b, "SH.510050");

    // The fund and the positions in their option form.
    ASSERT_EQ(api->QueryFund(nullptr, 108), 0) << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(spi.Has("OnQueryFundRsp"));
    Seen fund = spi.Named("OnQueryFundRsp")[0];
    EXPECT_EQ(fund.code, 0);
    EXPECT_TRUE(fund.is_last);
    EXPECT_EQ(fund.a, "8001");
    EXPECT_EQ(fund.n, 1005000);
    ZOR::QueryPositionListReq positions{};
    positions.query_num = 0;  // the option back end takes any page size
    ASSERT_EQ(api->QueryPositionList(&positions, 109), 0) << api->GetLastErrorInfo()->errmsg;
    // The desk returns three positions; only the third call is marked last.
    ASSERT_TRUE(spi.Has("OnQueryPositionRsp", 3));
    std::vector<Seen> pos = spi.Named("OnQueryPositionRsp");
    EXPECT_EQ(pos[0].a, "SHOP.10004321");
    EXPECT_EQ(pos[0].b, "A00001");
    EXPECT_EQ(pos[0].n, 30);
    EXPECT_EQ(pos[2].a, "SZOP.90000001");
    EXPECT_FALSE(pos[0].is_last);
    EXPECT_TRUE(pos[2].is_last);

    // An exercise the desk refuses reaches the answer callback with its code and text.
    ASSERT_TRUE(desk.Command(
        "{\"cmd\":\"refuse\",\"msgtype\":900128,\"ret_code\":2001,\"ret_msg\":\"not now\"}"));
    // Reuses the earlier exercise request under a new id.
    ASSERT_EQ(api->Exercise(&exercise, 110), 0);
    ASSERT_TRUE(spi.Has("OnExerciseRsp", 2));
    Seen refused = spi.Named("OnExerciseRsp")[1];
    EXPECT_EQ(refused.request_id, 110);
    EXPECT_EQ(refused.code, 2001);
    EXPECT_EQ(refused.text, "not now");
    EXPECT_EQ(spi.Named("OnExerciseStatus").size(), 1u);  // a refusal has no push

    // Released before decoding, after which the record file is complete.
    api->Release();
    OptionTraderApi::SetLoginRetryCount(5);

    // Every request the stand-in recorded decodes as its class.
    std::vector<std::string> decoded = option_example::DecodeRecorded(
        record, {{900004, "OrderRequest"},
                 {900128, "ExerciseRequest"},
                 {900140, "CombOrderRequest"},
                 {900144, "CombExerciseRequest"},
                 {900146, "CancelCombExerciseRequest"},
                 {900160, "LockStockRequest"},
                 {900170, "TransferStockPositionRequest"},
                 {900022, "QueryFundRequest"},
                 {900024, "QueryPositionListRequest"}});
    const char* want[] = {"900004 OrderRequest ok 101",
                          "900128 ExerciseRequest ok 102",
                          "900140 CombOrderRequest ok 103",
                          "900144 CombExerciseRequest ok 104",
                          "900146 CancelCombExerciseRequest ok 105",
                          "900160 LockStockRequest ok 106",
                          "900170 TransferStockPositionRequest ok 107",
                          "900022 QueryFundRequest ok 108",
                          "900024 QueryPositionListRequest ok 109",
                          "900128 ExerciseRequest ok 110"};
    // Ten requests were recorded in sending order, including the refused exercise under id 110.
    ASSERT_EQ(decoded.size(), sizeof(want) / sizeof(want[0]));
    for (size_t i = 0; i < decoded.size(); ++i) EXPECT_EQ(decoded[i], want[i]);
    // Removes the record file once it has been checked.
    unlink(record.c_str());
}

}  // namespace

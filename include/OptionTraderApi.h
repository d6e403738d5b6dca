// public: the stock-option trading interface of libzor_trader_api.
//
// Call sequence:
//
//   class MySpi : public ZOR::OptionTraderSpi {       // override what you need
//     void OnLogin(ZOR::LoginRsp* rsp, ZOR::ErrorInfo* err) override { ... }
//     void OnExerciseRsp(ZOR::ExerciseRsp* rsp, ZOR::ErrorInfo* err, int id) override { ... }
//     void OnExerciseStatus(ZOR::ExercisePushDetail* d) override { ... }
//   };
//
//   ZOR::OptionTraderApi::SetLogConfig("/var/log/app", ZOR::LogLevel_Info);  // optional
//   ZOR::OptionTraderApi* api = ZOR::OptionTraderApi::CreateOptionTraderApi();
//   MySpi spi;
//   api->RegisterSpi(&spi);                          // before Login
//   api->Login("10.0.0.5", 8443, &account, "terminal info");  // outcome in OnLogin
//   ...
//   ZOR::ExerciseReq req{};                          // "SHOP.10004321", exercise_type 1
//   if (api->Exercise(&req, 1001) != 0) puts(api->GetLastErrorInfo()->errmsg);
//   ...
//   api->Release();              // the last call; not from a callback of this object
//
// Rules:
//  - OptionTraderApi stands beside TraderApi: its own operations and its own
//    callback interface, the same session underneath. The static settings
//    are the ones of TraderApi (process-wide, shared by every interface).
//  - Every operation returns 0 when its request was queued, else an error
//    code whose text is in the calling thread's ErrorInfo (GetLastErrorInfo).
//    A queued request is answered through the callback its operation names,
//    carrying the operation's request_id (which must not be 0).
//  - Register the callback object before Login. RegisterSpi(nullptr)
//    detaches the earlier object (it prints a line on standard output).
//    A registration, null included, takes effect as TraderApi.h says: each
//    message goes whole to the object registered when its delivery began.
//    Inside a callback of any interface object it returns at once and takes
//    effect from the next message (the rest of the current one still
//    reaches the previous object). Outside every callback it waits until
//    the callback running on this object (if any) returns, and from then on
//    no callback of any kind reaches the previous object. Because of that
//    wait, a thread that a running callback waits for (a lock the callback
//    takes, a GUI thread it hands work to and waits on) must not call
//    RegisterSpi, the same rule as for Release. After a RegisterSpi made
//    inside a callback, the previous object may be deleted once a
//    RegisterSpi on the same interface object made outside every callback,
//    or its Release, has returned; not before, not even after the callback
//    that replaced it has returned.
//  - All callbacks of one object run on that object's single network thread,
//    one at a time. Pointer arguments are valid only during the call: copy
//    what you keep. A callback that blocks holds back every later answer.
//  - Release stops and joins the network thread, so it waits for the
//    callback running on the object to return: a thread that a running
//    callback waits for must not call it. Called from a callback of the
//    same object it is refused with 14001 (the call changes nothing,
//    GetLastErrorInfo tells why), for the object's whole life: also while
//    a Release of the object on another thread waits for that callback.
//    Called from a callback of another interface object it goes ahead and
//    waits as above, so two objects' callbacks must not release each other.
//  - Release is the object's last call: once it has begun, no call of the
//    object may begin (a call that begins then may find the object freed),
//    except in a callback still running on the object, which may call
//    Release (refused, as above) and GetLastErrorInfo. A RegisterSpi of
//    another thread that is waiting for a callback of the object when
//    Release begins is waited for: the object is freed only once that
//    RegisterSpi has returned. Every other call of the object must have
//    returned before Release is called.
//  - Text in the structs is NUL-terminated ANSI (GBK). The library reads a
//    caller's char array only up to its declared width and writes every text
//    cut to the array size minus one. CombOrder writes a NUL into the last
//    byte of the caller's cl_order_id (ids are at most 32 characters).
//  - Every text the library sends goes out in UTF-8. The application's
//    text is converted from CP936 by the system's iconv (the glibc gconv
//    modules); the server's texts that the session keeps from the login
//    answer (customer id, user code, token, server id, shareholder
//    accounts) go back as the server sent them, cut to their arrays in
//    UTF-8 between characters (the token and its serial number whole), also
//    when the application passes back the copy it got of one; a copy that
//    stands for several shareholder accounts that differ is refused with
//    14001 naming the field, and nothing is sent (see ZorTraderCommon.h). On a
//    machine without that converter Login fails with 14008 and a text
//    saying so, even for ASCII-only identities, and nothing is sent.
//    Text the session keeps and sends again (Login's account, password,
//    organisation, branch, system id and terminal text) must convert
//    exactly: a byte that is no CP936 text
//    refuses the call with 14001 naming the field, and nothing is sent.
//  - Instruments are "MARKET.CODE" ("SHOP.10004321"); market names compare in
//    any letter case.
//  - List answers: one callback per record, is_last on the last one; an empty
//    list is one call with code 14020 and is_last set.
#pragma once

#include <cstdint>

#include "TraderApi.h"
#include "ZorTraderCommon.h"
#include "zor_trader_export.h"

namespace ZOR {

// The account head that opens the option answer structs.
#define ZOR_OPTION_ACCOUNT_HEAD \
    char account_id[17];        \
    int16_t account_type;       \
    char cust_orgid[9];         \
    char cust_branchid[9]

// ===================== exercise, combination, lock, transfer: requests =====================

struct ExerciseReq {
    char cl_order_id[33];
    char symbol[33];  // the option contract, "MARKET.CODE"
    int64_t qty;
    int16_t exercise_type;  // 1 (execute) only
};

struct CancelExerciseReq {
    char counter_order_id[33];  // the back end's id of the exercise; required
    char cl_order_id[33];       // optional
    char cl_cancel_id[33];      // optional
};

struct CancelCombExerciseReq {
    char counter_order_id[33];
    char cl_order_id[33];
    char cl_cancel_id[33];
};

struct CombOrderReq {
    char cl_order_id[33];  // the library writes NUL into the last byte
    char symbol[33];
    int16_t comb_type;      // 1 combine, 2 split, 3 forced split
    int16_t comb_strategy;  // 1..7
    int64_t volume;         // > 0
    char exch_comb_id[33];  // the exchange's combination id; required to split
};

struct CombExerciseReq {
    char cl_order_id[33];
    char call_symbol[33];  // the call leg
    char put_symbol[33];   // the put leg, on the same market
    int64_t qty;
};

struct LockStockReq {
    char cl_order_id[33];
    char symbol[33];    // the underlying stock
    int16_t lock_type;  // 1 or 2
    int64_t volume;     // > 0
};

struct TransferStockPositionReq {
    char symbol[33];
    int16_t transfer_type;  // 1..4
    int16_t transfer_side;  // 1..9
    int64_t transfer_qty;   // > 0
};

// ===================== exercise, combination, lock, transfer: answers =====================

struct ExerciseRsp {
    ZOR_OPTION_ACCOUNT_HEAD;
    char cl_order_id[33];
    char counter_order_id[33];
    int16_t exercise_type;
};

struct CancelExerciseRsp {
    ZOR_OPTION_ACCOUNT_HEAD;
    char counter_order_id[33];
    char cl_order_id[33];
    char cl_cancel_id[33];
};

struct CancelCombExerciseRsp {
    ZOR_OPTION_ACCOUNT_HEAD;
    char counter_order_id[33];
    char cl_order_id[33];
    char cl_cancel_id[33];
};

struct CombOrderRsp {
    ZOR_OPTION_ACCOUNT_HEAD;
    int16_t comb_type;
    char counter_order_id[33];
    char cl_order_id[33];
};

struct CombExerciseRsp {
    ZOR_OPTION_ACCOUNT_HEAD;
    char cl_order_id[33];
    char counter_order_id[33];
};

struct LockStockRsp {
    ZOR_OPTION_ACCOUNT_HEAD;
    int16_t lock_type;
    char counter_order_id[33];
    char cl_order_id[33];
};

struct TransferStockPositionRsp {
    ZOR_OPTION_ACCOUNT_HEAD;
    char symbol[33];
    int16_t transfer_type;
    int16_t transfer_side;
    int64_t transfer_qty;
};

// ===================== push records (also records of query answers) =====================

// Times are the back end's divided by 1000; msg is empty when ret_code is 0.
struct ExercisePushDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    int16_t exercise_type;
    char cl_order_id[33];
    char counter_order_id[33];
    int32_t counter_order_date;
    int32_t counter_order_time;
    int32_t counter_cancel_time;
    int32_t exercise_status;
    int32_t oper_status;
    char symbol[33];
    int32_t volume;
    int32_t volume_canceled;
    int32_t ret_code;
    char msg[257];
};

struct CombOrderDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    char symbol[33];
    char exchange_comb_id[33];
    int16_t comb_type;
    int16_t comb_strategy;
    char cl_order_id[33];
    char counter_order_id[33];
    int32_t counter_order_date;
    int32_t counter_order_time;
    int32_t counter_cancel_time;
    int16_t status;
    int16_t oper_status;
    int64_t volume;
    int64_t volume_canceled;
    int32_t ret_code;
    char msg[257];
};

// Both legs are on the record's one market.
struct CombExerciseDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    char call_symbol[33];
    char put_symbol[33];
    char cl_order_id[33];
    char counter_order_id[33];
    int32_t counter_order_date;
    int32_t counter_order_time;
    int32_t counter_cancel_time;
    int16_t exercise_status;
    int16_t oper_status;
    int64_t volume;
    int64_t volume_canceled;
    int32_t ret_code;
    char msg[257];
};

struct LockOrderDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    char symbol[33];
    char cl_order_id[33];
    char counter_order_id[33];
    int32_t counter_order_date;
    int32_t counter_order_time;
    int32_t counter_cancel_time;
    int16_t lock_type;
    int16_t lock_status;
    int64_t volume;
    int64_t volume_canceled;
    int32_t ret_code;
    char msg[257];
};

struct TransferStockPositionRecord {
    ZOR_OPTION_ACCOUNT_HEAD;
    char serial_number[33];
    char symbol[33];
    int32_t transact_date;
    int32_t transact_time;
    int16_t transfer_type;
    int16_t transfer_side;
    int16_t transfer_status;
    int64_t yesterday_volume;
    int64_t today_bs_volume;
    int64_t today_pr_volume;
    char stock_cust_id[33];
    char stock_secuid[33];
    char status_msg[65];
};

// ===================== current-day queries: requests =====================

struct QueryExerciseListReq {
    char pos_str[33];   // empty for the first page
    int32_t query_num;  // 1..500
};

struct QueryLockStockListReq {
    char pos_str[33];
    int32_t query_num;
};

struct QueryCombOrderListReq {
    char pos_str[33];
    int32_t query_num;
};

struct QueryCombExerciseListReq {
    char pos_str[33];
    int32_t query_num;
};

struct QuerySplitCombMarginDifferenceReq {
    char symbol[33];
    int16_t comb_strategy;  // 1..7
    int64_t volume;         // > 0
    char exch_comb_id[33];  // required
};

struct QueryExerciseAppointmentReq {
    char market[9];   // may be empty
    char symbol[33];  // may be empty
};

struct QueryOptionMaxOrderVolumeReq {
    char symbol[33];
    int16_t side;        // 1..38
    int16_t order_type;  // not 9..11
    int16_t order_flag;  // 0..7
    int64_t price;
};

// ===================== current-day queries: answers =====================

struct QueryAmountLimitsRsp {
    ZOR_OPTION_ACCOUNT_HEAD;
    int64_t long_amount_limit;
    int64_t avail_long_amount_limit;
    char market[9];
};

struct QueryOptionMarginRiskRsp {
    ZOR_OPTION_ACCOUNT_HEAD;
    int64_t rt_risk_rate;
};

struct QueryOptionMaxOrderVolumeRsp {
    ZOR_OPTION_ACCOUNT_HEAD;
    int64_t max_volume;
};

struct QuerySplitCombMarginDifferenceRsp {
    ZOR_OPTION_ACCOUNT_HEAD;
    char market[9];
    char contract_id[33];
    char exchange_comb_id[33];
    int16_t comb_strategy;
    int64_t volume;
    int64_t left_leg_pos_margin;
    int64_t left_leg_pos_live_margin;
    int64_t right_leg_pos_margin;
    int64_t right_leg_pos_live_margin;
    int64_t comb_pos_margin;
    int64_t comb_pos_live_margin;
    int64_t margin_difference;
    int64_t margin_live_difference;
};

struct OptionFundDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    int16_t currency_type;
    int64_t prev_balance;
    int64_t balance;
    int64_t avail_balance;
    int64_t fetch_balance;
    int64_t frozen_balance;
    int64_t current_margin;
    int64_t exercise_frozen;
    int64_t deposit_amount;
    int64_t withdraw_amount;
    int64_t royalty_in;
    int64_t royalty_out;
    int64_t commission;
    int64_t frozen_commission;
};

struct OptionPositionDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    char code[33];  // "MARKET.CODE"
    int16_t pos_side;
    int64_t init_volume;
    int64_t yesterday_avail_volume;
    int64_t init_comb_volume;
    int64_t volume;
    int64_t avail_volume;
    int64_t comb_volume;
    int64_t open_volume;
    int64_t close_volume;
    int64_t exercise_frozen_volume;
    int64_t buy_cost;
    char secuid[17];
    int64_t margin;
    int64_t frozen_margin;
    int64_t commission;
    int64_t frozen_commission;
    int64_t exercise_frozen_amount;
    int64_t frozen_amount;
    int64_t today_close_profit;
    int64_t buy_quota_used;
};

// No account head.
struct ContractInfoDetail {
    char contract_id[33];
    char exch_contract_id[33];
    char contract_name[33];
    char underlying_contract_id[33];
    char underlying_contract_name[33];
    int32_t underlying_multiplier;
    int32_t strike_mode;
    int32_t options_type;
    int32_t order_unit;
    int32_t buy_trading_unit;
    int32_t sell_trading_unit;
    int32_t max_market_order_buy_volume;
    int32_t min_market_order_buy_volume;
    int32_t max_limit_order_buy_volume;
    int32_t min_limit_order_buy_volume;
    int32_t max_market_order_sell_volume;
    int32_t min_market_order_sell_volume;
    int32_t max_limit_order_sell_volume;
    int32_t min_limit_order_sell_volume;
    int32_t volume_multiplier;
    int64_t price_tick;
    int32_t security_status;
    int64_t strike_price;
    int32_t first_date;
    int32_t last_date;
    int32_t strike_date;
    int32_t expire_date;
    int32_t deliv_date;
    int32_t is_up_down_limit;
    int64_t margin_unit;
    int64_t pre_settlement_price;
    int64_t pre_close_price;
    int64_t underlying_pre_close_price;
};

// No account head.
struct CombContractInfoDetail {
    char contract_id[33];
    int16_t comb_strategy;
    char leg1_code[33];
    char leg1_name[33];
    int16_t leg1_side;
    char leg2_code[33];
    char leg2_name[33];
    int16_t leg2_side;
};

struct CombPositionDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    char code[33];
    int16_t comb_strategy;
    int64_t volume;
    int64_t avail_volume;
    int64_t yesterday_volume;
    int64_t yesterday_avail_volume;
    int64_t today_volume;
    int64_t today_avail_volume;
    int64_t margin;
    int64_t frozen_margin;
    int64_t commission;
    int64_t frozen_commission;
    char secuid[17];
};

struct CombPositionSubDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    char code[33];
    int16_t comb_strategy;
    char exchange_comb_id[33];
    int64_t volume;
    int64_t yesterday_volume;
    int64_t today_volume;
    int32_t comb_date;
    int32_t comb_time;
    int16_t comb_status;
    char secuid[17];
    int32_t legs_num;
    char leg1_code[33];
    int64_t leg1_yesterday_volume;
    int64_t leg1_today_volume;
    int16_t leg1_pos_side;
    int16_t leg1_option_type;
    char leg2_code[33];
    int64_t leg2_yesterday_volume;
    int64_t leg2_today_volume;
    int16_t leg2_pos_side;
    int16_t leg2_option_type;
    int64_t yesterday_split_frozen_volume;
    int64_t today_split_frozen_volume;
    int64_t leg1_yesterday_split_frozen_volume;
    int64_t leg1_today_split_frozen_volume;
    int64_t leg2_yesterday_split_frozen_volume;
    int64_t leg2_today_split_frozen_volume;
};

struct PositionLimitsDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    char code[33];
    int64_t avail_total_limit;
    int64_t avail_long_limit;
    int64_t avail_today_open_limit;
    int64_t avail_today_buy_open_limit;
    int64_t avail_today_sell_open_limit;
    int64_t avail_today_covered_open_limit;
    int64_t avail_long_call_limit;
    int64_t avail_long_put_limit;
    int64_t avail_long_underlying_limit;
    int64_t avail_short_underlying_limit;
    int64_t total_limit;
    int64_t long_limit;
    int64_t today_open_limit;
    int64_t today_buy_open_limit;
    int64_t today_sell_open_limit;
    int64_t today_covered_open_limit;
    int64_t long_call_limit;
    int64_t long_put_limit;
    int64_t long_underlying_limit;
    int64_t short_underlying_limit;
};

struct ExerciseAppointmentDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    char market[9];
    char contract_id[33];
    int32_t counter_order_date;
    char secuid[17];
    int32_t options_type;
    int64_t option_unit;
    char underlying_contract_id[33];
    int64_t volume;
    int64_t exercise_price;
    int32_t exercise_side;
    int32_t cover_flag;
};

// ===================== history queries: requests =====================

// Dates are yyyymmdd; pos_str is a positive decimal number.
struct QueryOptionOrderHistoryReq {
    int32_t begin_date;
    int32_t end_date;
    char pos_str[33];
    int32_t query_num;  // 1..500
};

struct QueryOptionTradeHistoryReq {
    int32_t begin_date;
    int32_t end_date;
    char pos_str[33];
    int32_t query_num;
};

struct QueryOptionDeliveryHistoryReq {
    int32_t begin_date;
    int32_t end_date;
    char pos_str[33];
    int32_t query_num;
};

struct QueryExerciseDeliveryHistoryReq {
    int32_t begin_date;
    int32_t end_date;
    char pos_str[33];
    int32_t query_num;
};

struct QueryOptionContractAssetHistoryReq {
    int32_t begin_date;
    int32_t end_date;
    char pos_str[33];
    int32_t query_num;
};

struct QueryOptionCombPositionHistoryReq {
    int32_t begin_date;
    int32_t end_date;
    char pos_str[33];
    int32_t query_num;
};

struct QueryOptionSettlementHistoryReq {
    int32_t begin_date;
    int32_t end_date;
    char pos_str[33];  // may be empty
    int32_t query_num;
};

struct QueryExerciseAppointmentHistoryReq {
    int32_t currency_type;
    int32_t begin_date;
    int32_t end_date;
    char pos_str[33];
    int32_t query_num;
};

struct QueryOptionDeliveryNettingHistoryReq {
    int32_t begin_date;
    int32_t end_date;
};

struct QueryOptionCombStrategyFileReq {
    char market[9];  // empty, or a name of SHOP or SZOP
    int16_t comb_strategy;
};

// ===================== history queries: answers =====================

struct QueryOptionOrderHistoryDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    int32_t trade_date;
    int32_t order_date;
    int64_t order_time;
    char contract_id[33];
    int32_t status;
    char market[9];
    char secuid[33];
    char option_account[33];
    int32_t option_security_type;
    char option_num[33];
    char option_code[33];
    char option_name[33];
    char comb_num[33];
    int16_t comb_strategy;
    char leg1_num[33];
    char leg2_num[33];
    char leg3_num[33];
    char leg4_num[33];
    int16_t currency_type;
    int64_t price;
    int32_t qty;
    int64_t order_amt;
    int64_t order_frozen_amt;
    int64_t order_unfrozen_amt;
    int32_t offer_qty;
    int64_t offer_time;
    int64_t cancel_qty;
    int64_t match_qty;
    int64_t match_amt;
    int32_t cancel_flag;
    char underlying_code[33];
    char underlying_name[33];
    int64_t underlying_frozen_qty;
    int64_t underlying_unfrozen_qty;
    int64_t underlying_cancel_qty;
    int32_t leg1_side;
    int32_t leg2_side;
    int32_t leg3_side;
    int32_t leg4_side;
    char leg1_name[33];
    char leg2_name[33];
    char leg3_name[33];
    char leg4_name[33];
};

struct QueryOptionTradeHistoryDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    int32_t trade_date;
    int64_t trade_time;
    int32_t order_date;
    char counter_order_id[33];
    char contract_id[33];
    char match_id[33];
    char market[9];
    char secuid[33];
    char option_account[33];
    int32_t option_security_type;
    int32_t option_security_action;
    char option_num[33];
    char option_name[33];
    char comb_num[33];
    int16_t comb_strategy;
    char leg1_num[33];
    char leg2_num[33];
    char leg3_num[33];
    char leg4_num[33];
    int16_t currency_type;
    char underlying_code[33];
    char underlying_name[33];
    int64_t price;
    int32_t qty;
    int64_t order_frozen_amt;
    int64_t match_price;
    int64_t match_qty;
    int64_t match_amt;
    int32_t leg1_side;
    int32_t leg2_side;
    int32_t leg3_side;
    int32_t leg4_side;
    char leg1_name[33];
    char leg2_name[33];
    char leg3_name[33];
    char leg4_name[33];
};

struct QueryExerciseAppointmentHistoryDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    int32_t counter_order_date;
    int16_t currency_type;
    char market[9];
    char secuid[33];
    char option_account[33];
    char option_num[33];
    char option_name[33];
    int32_t options_type;
    char underlying_code[33];
    int32_t cover_flag;
    int64_t volume;
    int64_t underlying_volume;
    int64_t exercise_amt;
    int64_t exercise_price;
    int32_t exercise_side;
    int64_t comb_volume;
};

struct QueryOptionDeliveryHistoryDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    int64_t settlement_id;
    int32_t settlement_date;
    char counter_order_id[33];
    char contract_id[33];
    char market[9];
    char option_account[33];
    int32_t option_security_type;
    int32_t option_security_action;
    char option_num[33];
    char option_name[33];
    char comb_num[33];
    int16_t comb_strategy;
    char leg1_num[33];
    char leg2_num[33];
    char leg3_num[33];
    char leg4_num[33];
    int16_t currency_type;
    char underlying_code[33];
    char underlying_name[33];
    int64_t price;
    int32_t qty;
    int64_t order_amt;
    int64_t match_price;
    int64_t match_qty;
    int64_t match_amt;
    int32_t match_cnt;
    int64_t stamp_duty;
    int64_t handle_fee;
    int64_t secu_regu_fee;
    int64_t trd_regu_fee;
    int64_t clearing_fee;
    int64_t exch_trans_fee;
    int64_t trans_fee;
    int64_t exe_trans_fee;
    int64_t paidin_com;
    int64_t settlement_amt;
    int32_t leg1_side;
    int32_t leg2_side;
    int32_t leg3_side;
    int32_t leg4_side;
    char leg1_name[33];
    char leg2_name[33];
    char leg3_name[33];
    char leg4_name[33];
};

struct QueryExerciseDeliveryHistoryDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    int64_t serial_number;
    int32_t settlement_date;
    int64_t occur_time;
    char market[9];
    int16_t currency_type;
    char option_account[33];
    int32_t option_security_type;
    int32_t option_security_action;
    int64_t biz_amt;
    int64_t fund_bln;
    int64_t fund_avl;
    int64_t frozen_margin;
    int64_t unfrozen_margin;
    char underlying_code[33];
    int64_t underlying_volume;
    int64_t stamp_duty;
    int64_t handle_fee;
    int64_t secu_regu_fee;
    int64_t trd_regu_fee;
    int64_t clearing_fee;
    int64_t venture_fee;
    int64_t trans_fee;
    int64_t exe_trans_fee;
    int64_t paidin_com;
    int64_t fee_amt;
    int64_t volume;
    int64_t comb_volume;
    int32_t biz_code;
};

struct QueryOptionContractAssetHistoryDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    int32_t occur_date;
    char market[9];
    int16_t currency_type;
    char option_account[33];
    char option_num[33];
    char option_code[33];
    char option_name[33];
    int32_t options_type;
    int32_t option_side;
    int32_t cover_flag;
    char underlying_code[33];
    int64_t option_prebln;
    int64_t option_bln;
    int64_t option_avl;
    int64_t option_margin;
    int64_t comb_volume;
};

struct QueryOptionDeliveryNettingHistoryDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    int32_t settlement_date;
    char market[9];
    char option_account[33];
    int64_t stamp_duty;
    int64_t handle_fee;
    int64_t secu_regu_fee;
    int64_t trd_regu_fee;
    int64_t clearing_fee;
    int64_t exch_trans_fee;
    int64_t trans_fee;
    int64_t exe_trans_fee;
    int64_t paidin_com;
    int64_t settlement_amt;
};

struct QueryOptionCombPositionHistoryDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    int32_t occur_date;
    char market[9];
    int16_t currency_type;
    char secuid[33];
    char option_account[33];
    char comb_num[33];
    int16_t comb_strategy;
    char comb_strategy_name[33];
    int64_t comb_prebln;
    int64_t comb_bln;
    int64_t comb_avl;
    int64_t comb_trade_frz;
    int64_t comb_trade_ufz;
    int64_t comb_trade_otd;
    int64_t comb_trade_bln;
    int64_t comb_clearing_frz;
    int64_t comb_clearing_ufz;
    int64_t comb_clearing_otd;
    int64_t comb_margin_unit;
    int64_t comb_margin;
    int32_t leg_count;
    char leg1_num[33];
    int32_t leg1_type;
    int32_t leg1_side;
    int64_t leg1_position;
    char leg2_num[33];
    int32_t leg2_type;
    int32_t leg2_side;
    int64_t leg2_position;
    char leg3_num[33];
    int32_t leg3_type;
    int32_t leg3_side;
    int64_t leg3_position;
    char leg4_num[33];
    int32_t leg4_type;
    int32_t leg4_side;
    int64_t leg4_position;
    char leg1_name[33];
    char leg2_name[33];
    char leg3_name[33];
    char leg4_name[33];
};

struct QueryOptionSettlementHistoryDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    int32_t settlement_date;
    int32_t trade_date;
    int64_t trade_time;
    char counter_order_id[33];
    char market[9];
    int32_t currency_type;  // 32 bits here
    char option_account[33];
    int32_t option_security_type;
    int32_t option_security_action;
    char option_num[33];
    char option_name[33];
    int32_t option_side;
    int64_t match_price;
    int64_t match_qty;
    int64_t match_amt;
    int64_t option_bln;
    int64_t handle_fee;
    int64_t clearing_fee;
    int64_t trans_fee;
    int64_t exe_trans_fee;
    int64_t paidin_com;
    int64_t fee_amt;
    int64_t biz_amt;
    int64_t fund_bln;
};

struct QueryOptionCombStrategyFileDetail {
    ZOR_OPTION_ACCOUNT_HEAD;
    char market[9];
    int16_t comb_strategy;
    char comb_strategy_name[33];
    int16_t same_expdate;
    int16_t same_underlying;
    char auto_split_day[33];
    char opt_underlying_codes[1025];
    int32_t leg_count;
    int32_t leg1_type;
    int32_t leg1_side;
    int32_t leg1_exeprc_seq;
    int32_t leg1_expdate_seq;
    int64_t leg1_position;
    int32_t leg2_type;
    int32_t leg2_side;
    int32_t leg2_exeprc_seq;
    int32_t leg2_expdate_seq;
    int64_t leg2_position;
    int32_t leg3_type;
    int32_t leg3_side;
    int32_t leg3_exeprc_seq;
    int32_t leg3_expdate_seq;
    int64_t leg3_position;
    int32_t leg4_type;
    int32_t leg4_side;
    int32_t leg4_exeprc_seq;
    int32_t leg4_expdate_seq;
    int64_t leg4_position;
};

#undef ZOR_OPTION_ACCOUNT_HEAD

// ===================== callback interface =====================

// Implemented by the application; every callback runs on the object's
// network thread. The default bodies do nothing.
class ZOR_TRADER_API OptionTraderSpi {
public:
#define ZOR_OPTION_SPI_LIST(Name, Struct)                                            \
    virtual void Name(Struct* rsp, ErrorInfo* error, int request_id, bool is_last) { \
        (void)rsp, (void)error, (void)request_id, (void)is_last;                     \
    }
#define ZOR_OPTION_SPI_PAGED(Name, Struct)                                         \
    virtual void Name(Struct* rsp, ErrorInfo* error, int request_id, bool is_last, \
                      const char* pos_str) {                                       \
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;    \
    }
#define ZOR_OPTION_SPI_SINGLE(Name, Struct)                            \
    virtual void Name(Struct* rsp, ErrorInfo* error, int request_id) { \
        (void)rsp, (void)error, (void)request_id;                      \
    }
#define ZOR_OPTION_SPI_PUSH(Name, Struct) \
    virtual void Name(Struct* detail) { (void)detail; }

    // ---- slots 0..56 ----
    virtual void OnDisconnect() {}
    virtual void OnError(ErrorInfo* error, int request_id) { (void)error, (void)request_id; }
    virtual void OnRiskNotify(RiskNotify* notify) { (void)notify; }
    virtual void OnFailBackNotify(FailBackNotify* notify) { (void)notify; }
    virtual void OnLogin(LoginRsp* rsp, ErrorInfo* error) { (void)rsp, (void)error; }
    virtual void OnTradeReport(TradeDetail* trade) { (void)trade; }
    virtual void OnOrderStatus(OrderDetail* order) { (void)order; }
    ZOR_OPTION_SPI_LIST(OnOrderRsp, OrderRsp)
    ZOR_OPTION_SPI_LIST(OnCancelRsp, CancelRsp)
    ZOR_OPTION_SPI_PAGED(OnQueryOrderRsp, OrderDetail)
    ZOR_OPTION_SPI_PAGED(OnQueryTradeRsp, TradeDetail)
    ZOR_OPTION_SPI_LIST(OnQueryPositionRsp, OptionPositionDetail)
    ZOR_OPTION_SPI_LIST(OnQueryFundRsp, OptionFundDetail)
    virtual void OnQueryJZJYFundRsp(int64_t value, ErrorInfo* error, int request_id) {
        (void)value, (void)error, (void)request_id;
    }
    virtual void OnTransferFundRsp(int64_t value, ErrorInfo* error, int request_id) {
        (void)value, (void)error, (void)request_id;
    }
    ZOR_OPTION_SPI_SINGLE(OnExerciseRsp, ExerciseRsp)
    ZOR_OPTION_SPI_SINGLE(OnCancelExerciseRsp, CancelExerciseRsp)
    ZOR_OPTION_SPI_PUSH(OnExerciseStatus, ExercisePushDetail)
    ZOR_OPTION_SPI_PAGED(OnQueryExerciseRsp, ExercisePushDetail)
    ZOR_OPTION_SPI_LIST(OnQueryContractInfoRsp, ContractInfoDetail)
    ZOR_OPTION_SPI_LIST(OnQueryStockPositionRsp, PositionDetail)
    ZOR_OPTION_SPI_PUSH(OnTransferStockPositionStatus, TransferStockPositionRecord)
    ZOR_OPTION_SPI_SINGLE(OnTransferStockPositionRsp, TransferStockPositionRsp)
    ZOR_OPTION_SPI_LIST(OnQueryTransferStockPositionHistoryRsp, TransferStockPositionRecord)
    ZOR_OPTION_SPI_PUSH(OnLockStockStatus, LockOrderDetail)
    ZOR_OPTION_SPI_LIST(OnLockStockRsp, LockStockRsp)
    ZOR_OPTION_SPI_PAGED(OnQueryLockStockListRsp, LockOrderDetail)
    ZOR_OPTION_SPI_LIST(OnQueryLockPositionListRsp, PositionDetail)
    ZOR_OPTION_SPI_PUSH(OnCombOrderStatus, CombOrderDetail)
    ZOR_OPTION_SPI_LIST(OnCombOrderRsp, CombOrderRsp)
    ZOR_OPTION_SPI_PUSH(OnCombExerciseStatus, CombExerciseDetail)
    ZOR_OPTION_SPI_SINGLE(OnCombExerciseRsp, CombExerciseRsp)
    ZOR_OPTION_SPI_SINGLE(OnCancelCombExerciseRsp, CancelCombExerciseRsp)
    ZOR_OPTION_SPI_PAGED(OnQueryCombOrderRsp, CombOrderDetail)
    ZOR_OPTION_SPI_PAGED(OnQueryCombExerciseRsp, CombExerciseDetail)
    ZOR_OPTION_SPI_LIST(OnQueryCombPositionListRsp, CombPositionDetail)
    ZOR_OPTION_SPI_LIST(OnQueryCombContractInfoRsp, CombContractInfoDetail)
    ZOR_OPTION_SPI_LIST(OnQueryTransferFundHistoryRsp, TransferFundDetail)
    ZOR_OPTION_SPI_LIST(OnQueryCombPositionSubDetailListRsp, CombPositionSubDetail)
    virtual void OnMicroServiceRsp(MicroServiceRsp* rsp, int request_id) {
        (void)rsp, (void)request_id;
    }
    ZOR_OPTION_SPI_LIST(OnQueryPositionLimitsRsp, PositionLimitsDetail)
    ZOR_OPTION_SPI_SINGLE(OnQueryAmountLimitsRsp, QueryAmountLimitsRsp)
    ZOR_OPTION_SPI_SINGLE(OnQuerySplitCombMarginDifferenceRsp, QuerySplitCombMarginDifferenceRsp)
    ZOR_OPTION_SPI_LIST(OnQueryExerciseAppointmentRsp, ExerciseAppointmentDetail)
    ZOR_OPTION_SPI_SINGLE(OnQueryOptionMarginRiskRsp, QueryOptionMarginRiskRsp)
    ZOR_OPTION_SPI_SINGLE(OnQueryOptionMaxOrderVolumeRsp, QueryOptionMaxOrderVolumeRsp)
    ZOR_OPTION_SPI_LIST(OnQueryOptionInquiryStockPositionsRsp, PositionDetail)
    ZOR_OPTION_SPI_PAGED(OnQueryOptionOrderHistoryRsp, QueryOptionOrderHistoryDetail)
    ZOR_OPTION_SPI_PAGED(OnQueryOptionTradeHistoryRsp, QueryOptionTradeHistoryDetail)
    ZOR_OPTION_SPI_PAGED(OnQueryExerciseAppointmentHistoryRsp,
                         QueryExerciseAppointmentHistoryDetail)
    ZOR_OPTION_SPI_PAGED(OnQueryOptionDeliveryHistoryRsp, QueryOptionDeliveryHistoryDetail)
    ZOR_OPTION_SPI_PAGED(OnQueryExerciseDeliveryHistoryRsp, QueryExerciseDeliveryHistoryDetail)
    ZOR_OPTION_SPI_PAGED(OnQueryOptionContractAssetHistoryRsp,
                         QueryOptionContractAssetHistoryDetail)
    ZOR_OPTION_SPI_LIST(OnQueryOptionDeliveryNettingHistoryRsp,
                        QueryOptionDeliveryNettingHistoryDetail)
    ZOR_OPTION_SPI_PAGED(OnQueryOptionCombPositionHistoryRsp, QueryOptionCombPositionHistoryDetail)
    ZOR_OPTION_SPI_PAGED(OnQueryOptionSettlementHistoryRsp, QueryOptionSettlementHistoryDetail)
    ZOR_OPTION_SPI_LIST(OnQueryOptionCombStrategyFileRsp, QueryOptionCombStrategyFileDetail)

#undef ZOR_OPTION_SPI_LIST
#undef ZOR_OPTION_SPI_PAGED
#undef ZOR_OPTION_SPI_SINGLE
#undef ZOR_OPTION_SPI_PUSH

    virtual ~OptionTraderSpi() {}  // never called by the library
};

// ===================== interface =====================

// Created by CreateOptionTraderApi, ended by Release. Operations return 0
// when the request was queued, else an error code (text in
// GetLastErrorInfo()).
class ZOR_TRADER_API OptionTraderApi {
public:
    // ---- process-wide statics (the same settings as TraderApi's) ----
    // A new object: not connected, no callback object. Never null.
    static OptionTraderApi* CreateOptionTraderApi();
    static const char* GetApiVersion();
    static void SetLogConfig(const char* log_path, LogLevel level);
    static void SetLoginRetryCount(int login_retry_count);
    static void SetLoginRetryInterval(int login_retry_interval);
    static void SetReconnectConfig(int max_connect, int base_wait_sec, int max_wait_sec);
    static void SetCriticalMsgLog(bool enable);

    OptionTraderApi() {}
    OptionTraderApi(const OptionTraderApi&) {}
    OptionTraderApi& operator=(const OptionTraderApi&) { return *this; }

    // ---- slots 0..62 ----
    // Ends the object; refused inside its own callbacks (see the rules above).
    virtual void Release() = 0;
    virtual ErrorInfo* GetLastErrorInfo() = 0;
    // Replaces the callback object. The previous one may be deleted once this
    // call has returned outside every callback; after a call made inside a
    // callback, once a later one outside every callback, or Release, has.
    virtual void RegisterSpi(OptionTraderSpi* spi) = 0;
    virtual int Login(const char* ip, int port, AccountInfo* account_info,
                      const char* terminal_info) = 0;
    // The back end's system type; a stored value of 1000 or more divided by 1000.
    virtual int GetTradeSystemType() = 0;
    // Needs room for 10 entries (else 14031 and *count = 10).
    virtual int GetSecuids(SecurityAccount* secuids, int* count) = 0;
    virtual int GetLocalAddr(LocalAddr* localAddr) = 0;
    virtual int Order(OrderReq* req, int request_id) = 0;
    virtual int BatchOrder(OrderReq* orders, int count, int request_id) = 0;
    virtual int Cancel(CancelReq* req, int request_id) = 0;
    virtual int BatchCancel(CancelReq* cancels, int count, int request_id) = 0;
    virtual int Exercise(ExerciseReq* req, int request_id) = 0;
    virtual int CancelExercise(CancelExerciseReq* req, int request_id) = 0;
    virtual int QueryOrder(QueryOrderReq* req, int request_id) = 0;
    virtual int QueryOrderList(QueryOrderListBySymbolReq* req, int request_id) = 0;
    virtual int QueryOrderList(QueryOrderListReq* req, int request_id) = 0;
    virtual int QueryTradeList(QueryTradeListBySymbolReq* req, int request_id) = 0;
    virtual int QueryTradeList(QueryTradeListReq* req, int request_id) = 0;
    virtual int QueryPosition(const char* symbol, int request_id) = 0;
    // The page size is not range-tested here.
    virtual int QueryPositionList(QueryPositionListReq* req, int request_id) = 0;
    virtual int QueryFund(const char* market, int request_id) = 0;
    virtual int QueryJZJYFund(int request_id) = 0;
    virtual int TransferFundInAndOut(TransferFundInAndOutReq* req, int request_id) = 0;
    virtual int QueryExercise(const char* order_id, int request_id) = 0;
    virtual int QueryExerciseList(QueryExerciseListReq* req, int request_id) = 0;
    virtual int QueryContractInfo(int request_id, const char* symbol) = 0;
    virtual int QueryStockPosition(int request_id, const char* symbol) = 0;
    virtual int TransferStockPosition(TransferStockPositionReq* req, int request_id) = 0;
    virtual int QueryTransferStockPositionHistory(int request_id, const char* symbol,
                                                  int16_t transfer_side) = 0;
    virtual int LockStock(LockStockReq* req, int request_id) = 0;
    virtual int QueryLockStockList(const char* symbol, int request_id) = 0;
    virtual int QueryLockStockList(QueryLockStockListReq* req, int request_id) = 0;
    virtual int QueryLockPositionList(int request_id, const char* symbol) = 0;
    virtual int CombOrder(CombOrderReq* req, int request_id) = 0;
    virtual int CombExercise(CombExerciseReq* req, int request_id) = 0;
    virtual int CancelCombExercise(CancelCombExerciseReq* req, int request_id) = 0;
    virtual int QueryCombOrder(const char* order_id, int request_id) = 0;
    virtual int QueryCombOrderList(const char* symbol, int request_id) = 0;
    virtual int QueryCombOrderList(QueryCombOrderListReq* req, int request_id) = 0;
    virtual int QueryCombExercise(const char* order_id, int request_id) = 0;
    virtual int QueryCombExerciseList(QueryCombExerciseListReq* req, int request_id) = 0;
    virtual int QueryCombPositionList(int request_id, const char* symbol,
                                      int16_t comb_strategy) = 0;
    virtual int QueryCombContractInfo(int request_id, const char* symbol, int comb_strategy) = 0;
    virtual int QueryTransferFundHistory(int request_id) = 0;
    virtual int QueryCombPositionSubDetailList(int request_id, const char* symbol,
                                               int16_t comb_strategy) = 0;
    virtual int MicroService(MicroServiceReq* req, int request_id) = 0;
    virtual int QueryPositionLimits(int request_id, const char* symbol) = 0;
    virtual int QueryAmountLimits(const char* market, int request_id) = 0;
    virtual int QuerySplitCombMarginDifference(QuerySplitCombMarginDifferenceReq* req,
                                               int request_id) = 0;
    virtual int QueryExerciseAppointment(QueryExerciseAppointmentReq* req, int request_id) = 0;
    virtual int QueryOptionMarginRisk(int request_id) = 0;
    virtual int QueryOptionMaxOrderVolume(QueryOptionMaxOrderVolumeReq* req, int request_id) = 0;
    virtual int QueryOptionInquiryStockPositions(int request_id, const char* symbol) = 0;
    virtual int QueryOptionOrderHistory(QueryOptionOrderHistoryReq* req, int request_id) = 0;
    virtual int QueryOptionTradeHistory(QueryOptionTradeHistoryReq* req, int request_id) = 0;
    virtual int QueryExerciseAppointmentHistory(QueryExerciseAppointmentHistoryReq* req,
                                                int request_id) = 0;
    virtual int QueryOptionDeliveryHistory(QueryOptionDeliveryHistoryReq* req, int request_id) = 0;
    virtual int QueryExerciseDeliveryHistory(QueryExerciseDeliveryHistoryReq* req,
                                             int request_id) = 0;
    virtual int QueryOptionContractAssetHistory(QueryOptionContractAssetHistoryReq* req,
                                                int request_id) = 0;
    virtual int QueryOptionDeliveryNettingHistory(QueryOptionDeliveryNettingHistoryReq* req,
                                                  int request_id) = 0;
    virtual int QueryOptionCombPositionHistory(QueryOptionCombPositionHistoryReq* req,
                                               int request_id) = 0;
    virtual int QueryOptionSettlementHistory(QueryOptionSettlementHistoryReq* req,
                                             int request_id) = 0;
    virtual int QueryOptionCombStrategyFile(QueryOptionCombStrategyFileReq* req,
                                            int request_id) = 0;

protected:
    // Objects end through Release, never through delete.
    virtual ~OptionTraderApi() {}
};

}  // namespace ZOR

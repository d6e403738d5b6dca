// public: the stock and margin-credit trading interface of libzor_trader_api.
//
// Call sequence:
//
//   class MySpi : public ZOR::TraderSpi {            // override what you need
//     void OnLogin(ZOR::LoginRsp* rsp, ZOR::ErrorInfo* err) override { ... }
//     void OnOrderRsp(ZOR::OrderRsp* rsp, ZOR::ErrorInfo* err, int id, bool last) override { ... }
//   };
//
//   ZOR::TraderApi::SetLogConfig("/var/log/app", ZOR::LogLevel_Info);  // optional
//   ZOR::TraderApi* api = ZOR::TraderApi::CreateTraderApi();
//   MySpi spi;
//   api->RegisterSpi(&spi);                           // before Login
//   api->Login("10.0.0.5", 8443, &account, "terminal info");  // outcome in OnLogin
//   ...
//   if (api->Order(&req, 1001) != 0) puts(api->GetLastErrorInfo()->errmsg);
//   ...
//   api->Release();              // the last call; not from a callback of this object
//
// Rules:
//  - Every operation returns 0 when its request was queued, else an error
//    code whose text is in the calling thread's ErrorInfo (GetLastErrorInfo).
//    A queued request is answered through the callback its operation names,
//    carrying the operation's request_id (which must not be 0).
//  - Operations may be called from any thread once the link is up and the
//    gateway login has succeeded; before that they return 14009.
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
//  - RegisterSpi is best called before Login, but may be called at any time.
//    Each answer, push or notice goes whole to the object registered when
//    its delivery began; a registration takes effect from the next message.
//    Called inside a callback of any interface object of this library, it
//    returns at once: the message being delivered on the object registered
//    on (this callback's own or another object's) finishes on the previous
//    callback object, so do not delete that one from inside the callback.
//    Called outside every callback, it waits until the callback running on
//    that object (if any) returns: from then on the previous object is never
//    called and may be deleted. Because of that wait, a thread that a
//    running callback waits for (a lock the callback takes, a GUI thread it
//    hands work to and waits on) must not call RegisterSpi, the same rule as
//    for Release. After a RegisterSpi made inside a callback, the previous
//    object may be deleted once a RegisterSpi on the same interface object
//    made outside every callback, or its Release, has returned; not before,
//    not even after the callback that replaced it has returned. Each
//    registration is one step: two RegisterSpi calls that overlap (one in
//    a callback, one on another thread) leave every later answer, push and
//    notice, OnLogin and OnDisconnect included, on one of the two objects.
//  - The static settings are process-wide, shared with the option and
//    extended interfaces, and are best set before the first login.
//  - The protobuf runtime's messages raised by the library's own work (on
//    its network threads, callbacks included, or inside one of its calls)
//    go to its log file; the application's own go on to the handler that
//    was set before the library was loaded (the runtime's default writes to
//    stderr). A FATAL message goes to both. An application that sets its
//    own handler (google::protobuf::SetLogHandler) after the library has
//    loaded replaces the library's: from then on its handler receives the
//    library's messages too, and the library's log file none.
//  - Text in the structs is NUL-terminated ANSI (GBK). The library reads a
//    caller's char array only up to its declared width and writes every text
//    cut to the array size minus one.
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
//    organisation, branch, system id and terminal text; the passwords of
//    PasswordModify) must convert exactly: a byte that is no CP936 text
//    refuses the call with 14001 naming the field, and nothing is sent.
//  - List answers: one callback per record; is_last marks the last one; an
//    empty or finished list is closed by a call with code 14020.
//  - Memory: each request is framed in a buffer that is kept for reuse once
//    it is sent. The buffers a burst needed stay, up to 32768 idle ones in
//    the process (shared by every interface object), each keeping at most
//    64 KiB and all of them together at most 64 MiB; so steady bursts of
//    requests allocate nothing while they fit both bounds (16384 orders
//    need about 11 MiB).
#pragma once

#include <cstdint>

#include "ZorTraderCommon.h"
#include "zor_trader_export.h"

namespace ZOR {

// Level of the library's log file, passed to SetLogConfig.
enum LogLevel {
    LogLevel_Debug = 0,
    LogLevel_Info = 1,
    LogLevel_Warn = 2,
    LogLevel_Error = 3,
    LogLevel_Critical = 4,
    LogLevel_Off = 5,
};

// The account head that opens most answer structs (the order of LoginRsp).
#define ZOR_ACCOUNT_HEAD  \
    char account_id[17];  \
    int16_t account_type; \
    char cust_orgid[9];   \
    char cust_branchid[9]
// The same four fields with account_type last.
#define ZOR_ACCOUNT_HEAD_TYPE_LAST \
    char account_id[17];           \
    char cust_orgid[9];            \
    char cust_branchid[9];         \
    int16_t account_type

// ===================== requests of the common queries =====================

struct QueryOrderReq {
    char order_id[33];  // the back end's order id
    char market[9];
};

struct QueryTradeListByOrderReq {
    char order_id[33];
    char market[9];
};

struct QueryOrderListBySymbolReq {
    char symbol[33];  // "market.code"
    char pos_str[33];
    int32_t query_num;
};

struct QueryTradeListBySymbolReq {
    char symbol[33];
    char pos_str[33];
    int32_t query_num;
};

struct QueryOrderListReq {
    char pos_str[33];
    int32_t query_num;
    int32_t query_flag;  // 0..2
    char market[9];
};

struct QueryPositionListReq {
    char pos_str[33];
    int32_t query_num;
    char market[9];
};

struct QueryTradeListReq {
    char pos_str[33];
    int32_t query_num;
    char market[9];
    char filter_etf;  // non-zero: leave ETF trades out
    char order_id[33];
};

struct TransferFundInAndOutReq {
    int32_t transfer_side;  // 1 in, 2 out
    int64_t transfer_value;
    char market[9];
};

// An application's own micro-service call. The request_len bytes of
// request_content are the application's text (JSON) in ANSI: they are sent
// converted to UTF-8 like every text, NUL bytes kept as they are.
struct MicroServiceReq {
    char reserved[35];  // not read
    char function_id[33];
    char tar_sys[33];
    const char* request_content;
    int32_t request_len;
};

// ===================== ETF =====================

struct QueryETFBasicInfoReq {
    char pos_str[33];
    int32_t qry_num;  // 1..500
};

struct QueryETFBasketInfoReq {
    char symbol[33];      // the ETF, "market.code"
    int32_t sz_ksc_type;  // 0 or 1
    char pos_str[33];
    int32_t qry_num;
};

struct QueryETFTradeListReq {
    char pos_str[33];
    int32_t qry_num;
    char market[9];  // empty: all markets
    char counter_order_id[33];
    char result_order;  // written by the library, not sent
};

struct ETFSubscriptCancelReq {
    int32_t order_date;
    char order_id[33];  // required
    char cl_order_id[33];
    char cl_cancel_id[33];
};

struct ETFBasicInfoDetail {
    ZOR_ACCOUNT_HEAD;
    char name[33];
    char first_code[33];
    char second_code[33];
    int32_t trade_unit;
    int64_t cash_component;
    int64_t max_cash_ratio;
    int32_t trade_state;
    int32_t record_num;
    int32_t trade_day;
    int32_t pre_trade_day;
    int64_t nav_percu;
    int64_t nav;
    int64_t creation_limituser;
    int64_t redemption_limituser;
    int64_t net_creation_limituser;
    int64_t net_redemption_limituser;
    int64_t creation_limit;
    int64_t redemption_limit;
    int64_t net_creation_limit;
    int64_t net_redemption_limit;
    int32_t etf_type;
    int64_t cash_component_t1;
    int32_t internal_trade_state;
};

struct ETFBasketInfoDetail {
    ZOR_ACCOUNT_HEAD;
    char first_code[33];  // the ETF
    char name[33];
    char code[33];  // the component
    int32_t qty;
    int16_t replace_flag;
    int64_t over_price_rate;
    int64_t replace_amt;
};

struct ETFSubscriptCancelRsp {
    ZOR_ACCOUNT_HEAD;
    int32_t counter_date;
    char counter_id[33];
    char cl_order_id[33];
    char cl_cancel_id[33];
};

// ===================== funds, positions, securities =====================

struct TransferFundBetweenSecuidsReq {
    char fund_out_market[9];  // SH or SZ
    char fund_in_market[9];
    int64_t transfer_value;  // >= 100, a multiple of 100
};

struct QueryOrderMaxCountReq {
    char symbol[33];
    int16_t order_type;
    int16_t side;
    int64_t price;
};

struct QueryStockHolderAccountLevelReq {
    char market[9];
    int16_t secuid_right;  // 1..11
};

struct StkConcentrationReq {
    char pos_str[65];
    int32_t return_num;
    char symbol[17];  // optional
    char market[9];   // optional
};

struct FundDetail {
    ZOR_ACCOUNT_HEAD;
    int16_t currency_type;
    int64_t balance;
    int64_t avail_balance;
    int64_t total_value;
    int64_t market_value;
    int64_t prev_balance;
    int64_t fetch_balance;
};

struct PositionDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    int16_t pos_side;
    int64_t volume;
    int64_t avail_volume;
    int64_t init_volume;
    int64_t market_value;
    int64_t today_buy_volume;
    int64_t today_sell_volume;
    char secuid[17];
    int64_t cost_price;
    int64_t buy_cost;
    int64_t last_price;
    int64_t income;
    int64_t total_income;
    int64_t profit_cost;
    int64_t today_avail_pr_volume;
    int32_t market;
    int32_t security_type;
    int64_t freeze_volume;
    char name[33];
    int32_t currency_type;
    int32_t security_type_apex;
    int64_t profit_price;
};

struct WithdrawDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int16_t currency_type;
    int64_t total_value;
    int64_t balance;
    int64_t avail_balance;
    int64_t fetch_balance;
};

struct SecurityBaseInfoDetail {
    char symbol[33];
    char name[33];
    int32_t security_type;
    int32_t security_status;
    int64_t price_tick;
    int64_t limit_up;
    int64_t limit_down;
    int64_t max_qty;
    int64_t min_qty;
    int64_t buy_tick;
    int64_t sale_tick;
    int32_t has_price_limit;
    int32_t limit_up_rate;
    int32_t is_registration;
    int32_t limit_down_rate;
};

struct QueryOrderMaxCountRsp {
    ZOR_ACCOUNT_HEAD;
    int64_t max_qty_new;
    int64_t actual_max_qty_new;
    int64_t max_pay_amt_new;
    int64_t max_pay_qty_new;
    int64_t prem_qty_new;
};

struct QueryStockHolderAccountLevelRsp {
    ZOR_ACCOUNT_HEAD;
    char market[9];
    int16_t secu_right;
    bool signflag;
};

struct StkConcentrationDetail {
    int32_t market;
    char symbol[17];
    char name[33];
    int64_t keep_rate_begin;
    int64_t keep_rate_end;
    int64_t debt_begin;
    int64_t debt_end;
    int64_t ctrl_rate;
};

// ===================== Hong Kong and IPO =====================

struct QueryHKStockReq {
    char market[9];  // SHHK or SZHK
    char pos_str[33];
    int32_t qry_num;
};

struct QueryHKMinPriceUnitReq {
    char market[33];
    char code[23];
    int64_t price;
    char pos_str[33];
    int32_t qry_num;
};

struct QueryHKTradeCalendarReq {
    int32_t begin_date;
    int32_t end_date;
};

struct QueryIPOStockReq {
    int16_t query_flag;  // 1 or 2
    char pos_str[33];
    int32_t qry_num;
};

struct HKRateDetail {
    char market[9];
    int64_t buy_rate;
    int64_t sale_rate;
    int64_t mid_rate;
    int64_t set_rate;
    int32_t sys_date;
};

struct HKStockDetail {
    char symbol[33];
    char name[33];
    int16_t stktype;
    int16_t currency_type;
    int32_t stktype_dyc;
};

struct HKFundDetail {
    ZOR_ACCOUNT_HEAD;
    int16_t currency_type;
    int64_t fund_uncomeavl;
    int64_t fund_buy;
    int64_t fund_sale;
    int64_t fund_uncomebuy;
    int64_t fund_uncomesale;
};

struct HKMinPriceUnitDetail {
    ZOR_ACCOUNT_HEAD;
    int16_t stktype;
    int64_t begin_price;
    int64_t end_price;
    int32_t price_unit;
};

struct HKTradeCalendarDetail {
    int32_t date;
    int16_t business_flag;
    int16_t commit_flag;
};

struct IPOMaxPurchaseDetail {
    ZOR_ACCOUNT_HEAD;
    char market[9];
    int64_t maxqty;
    int64_t stib_maxqty;
    char secuid[33];
};

struct IPOStockDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    char name[33];
    int16_t currency_type;
    int64_t fix_price;
    int64_t max_num;
    int64_t min_num;
    int32_t security_type;
};

// ===================== credit trading =====================

// Request of CreditNoTrade and CreditStockBack.
struct CreditNoTradeReq {
    char cl_order_id[33];
    char symbol[33];
    int16_t side;
    int32_t volume;
    char opp_fundid[33];
    char opp_secuid[33];
};

struct CreditPayBackReq {
    int64_t back_amt;
    char cl_order_id[33];
};

struct AppointContractDirectRepayReq {
    char sno[33];
    int32_t order_date;
    int64_t back_amt;
    char cl_order_id[33];
    int32_t credit_type;  // 2 or 3
};

struct AppointContractSellStockRepayReq {
    int32_t order_date;
    char order_id[33];
    char cl_order_id[33];
    char symbol[33];
    int16_t order_type;
    int16_t side;
    int64_t volume;
    int64_t price;
};

struct ExtendLockSecurityReq {
    int32_t sys_date;
    char sno[33];
    int32_t apply_delay_days;
    int64_t apply_used_fee_rate;
    int64_t apply_unused_fee_rate;
    int32_t apply_delay_qty;
    char symbol[33];
};

struct CreditDebtsDelayApplyReq {
    int32_t sys_date;
    char sno[33];
};

struct CreditNoTradeRsp {
    ZOR_ACCOUNT_HEAD;
    char cl_order_id[33];
    char counter_order_id[33];
    char contract_id[33];
};

struct CreditStockBackRsp {
    ZOR_ACCOUNT_HEAD;
    char cl_order_id[33];
    char counter_order_id[33];
    char contract_id[33];
};

// Answer of CreditPayBack and AppointContractDirectRepay.
struct CreditPayBackRsp {
    ZOR_ACCOUNT_HEAD;
    int64_t real_back_amt;
    char cl_order_id[33];
};

struct ExtendLockSecurityRsp {
    ZOR_ACCOUNT_HEAD;
    int32_t apply_date;
    char apply_sno[33];
};

struct CreditDebtsDelayApplyRsp {
    ZOR_ACCOUNT_HEAD;
    int32_t apply_date;
    char apply_sno[33];
};

// ===================== credit account queries =====================

// The paging request shared by several credit queries.
struct QueryCreditPageReq {
    char pos_str[33];
    int32_t query_num;  // 1..500
};
typedef QueryCreditPageReq QueryCreditStockReq;
typedef QueryCreditPageReq QueryCreditMortgageHoldReq;
typedef QueryCreditPageReq QueryCreditFinanceReq;
typedef QueryCreditPageReq QueryCreditShortsellReq;
typedef QueryCreditPageReq QueryCreditDebtsFlowReq;
typedef QueryCreditPageReq QueryCreditAssetFlowReq;

struct QueryCreditRepayStockReq {
    char market[33];  // empty: all markets
    char code[17];
    char pos_str[33];
    int32_t query_num;
};
typedef QueryCreditRepayStockReq QueryCreditSecurityQtyReq;

struct QueryCustMarginAvlReq {
    char symbol[33];
    char credit_direct;  // '0', '1' or 0
};

struct CreditAssetsDetail {
    ZOR_ACCOUNT_HEAD;
    int16_t currency_type;
    int64_t avail_balance;
    int64_t fetch_balance;
    int64_t frozen_balance;
    int64_t stock_balance;
    int64_t fund_balance;
    int64_t asset_balance;
    int64_t avail_margin;
    int64_t credit_quota;
    int64_t finance_quota;
    int64_t shortsell_quota;
    int64_t assure_ratio;
    int64_t total_debt;
    int64_t fund_debt;
    int64_t stock_debt;
    int64_t fund_interest_fee;
    int64_t stock_interest_fee;
    int64_t shortsell_total_balance;
    int64_t shortsell_avail_balance;
    int64_t shortsell_frozen_balance;
    int64_t enbuyback_avail_balance;
    int64_t fund_margin_profit;
    int64_t stock_margin_profit;
    int64_t fund_interest;
    int64_t stock_interest;
    int64_t fund_margin_balance;
    int64_t stock_margin_balance;
    int64_t fund_floating_deficit;
    int64_t stock_floating_deficit;
    int64_t fund_margin_profit_conversion;
    int64_t stock_margin_profit_conversion;
    int64_t hbjj_bal;
};

struct CreditStockDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    char name[33];
    int16_t currency_type;
    char credit_fund_ctrl;
    char credit_stk_ctrl;
    int64_t margin_rate_fund;
    int64_t margin_rate_stk;
    int32_t sep_rem_qty;
};

struct MortgageHoldDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    char name[33];
    int16_t currency_type;
    int64_t pledge_rate;
};

struct CreditFinanceDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    char name[33];
    char counter_order_id[33];
    int16_t currency_type;
    int16_t debt_status;
    int32_t occur_date;
    int64_t total_balance;
    int64_t cur_balance;
    int64_t total_interest_fee;
    int64_t cur_interest_fee;
    int64_t interest_rate;
    int64_t repayable_balance;
    int64_t f_deal_bal;
    int64_t f_exp_cet_intr;
    int64_t credit_repay_unfrz;
    int64_t all_fee_unfrz;
    int32_t market;
};

struct CreditShortsellDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    char name[33];
    char counter_order_id[33];
    int16_t currency_type;
    int16_t debt_status;
    int32_t occur_date;
    int64_t total_qty;
    int64_t cur_qty;
    int64_t total_interest_fee;
    int64_t cur_interest_fee;
    int64_t interest_rate;
    int64_t d_stk_bal;
    int32_t market;
    int64_t all_fee_unfrz;
    int64_t stk_repay_unfrz;
    int32_t end_date;
    int64_t init_cost_price;
};

struct QueryCreditRepayAmountRsp {
    ZOR_ACCOUNT_HEAD;
    int64_t max_back_amt;
};

struct CreditRepayStockDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    char name[33];
    int64_t total_qty;
    int64_t max_back_qty;
    int64_t returned_qty;
};

struct CreditSecurityQtyDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    int64_t total_qty;
    int64_t avail_qty;
};

struct QueryCreditContractRsp {
    ZOR_ACCOUNT_HEAD;
    int64_t f_credit_rate;
    int64_t f_year_mg_fee;
    int64_t f_year_sr_fee;
    int64_t d_credit_rate;
    int64_t d_year_mg_fee;
    int64_t d_year_sr_fee;
    int32_t cancel_date;
    int16_t currency_type;
    int32_t contract_limit;
    int32_t contract_status;
    int32_t begin_date;
    int32_t end_date;
    int64_t f_prate;
    int64_t d_prate;
    char contract_no[33];
};

struct QueryCustMarginAvlRsp {
    ZOR_ACCOUNT_HEAD;
    int16_t currency_type;
    char symbol[33];
    char name[33];
    char credit_direct;
    int64_t margin_avl;
    int64_t credit_bal;
    int64_t credit_avl;
    int64_t margin_rate;
    int64_t debts_bal;
    int64_t max_amt;
    int64_t fund_avl;
    int64_t credit_fund_avl;
    int64_t g_dis_market_avl;
    int64_t mar_stk_val;
    int64_t total_dis_f_mk_val;
    int64_t mar_fund_profit;
    int64_t mar_stk_profit;
    int64_t total_rate_f_debts_bal;
    int64_t mar_fund_margin;
    int64_t mar_fund_margin_frz;
    int64_t total_rate_d_sale_bal;
    int64_t mar_stk_margin;
    int64_t mar_stk_margin_frz;
    int64_t total_fee;
};

// ===================== lock-security and voting queries =====================

struct QueryLockSecurityDetailReq {
    int32_t beg_date;
    int32_t end_date;
    char market[9];
    char code[17];
    char pos_str[33];
    int32_t query_num;
};

struct QueryLockSecurityExtensionReq {
    int32_t begin_date;
    int32_t end_date;
    char pos_str[33];
    int32_t query_num;
};

struct QueryVotingProposalReq {
    char base_security_id[33];
    char symbol[33];
};

struct QueryCreditVoteCountReq {
    char symbol[33];
    char meeting_seq[33];
    char voting_proposal[33];
};

struct QueryCreditVoteReq {
    char pos_str[33];
    int32_t query_num;
    char code[17];
    char voting_proposal[33];
};

struct QueryNetVoteOrderReq {
    char market[33];
    char general_meeting_code[33];
    char voting_proposal_id[17];
    char stk_code[17];
    char pos_str[33];
    int32_t qry_num;
};

struct LockSecurityDetail {
    ZOR_ACCOUNT_HEAD;
    int32_t sys_date;
    char sno[33];
    char symbol[33];
    char name[33];
    int16_t lock_type;
    int64_t used_fee_rate;
    int64_t unused_fee_rate;
    int32_t lock_qty;
    int32_t used_qty;
    int32_t back_qty;
    int32_t begin_date;
    int32_t back_date;
    int32_t end_date;
    int16_t hs_status;
    int16_t wy_status;
};

struct LockSecurityExtensionDetail {
    ZOR_ACCOUNT_HEAD;
    int32_t apply_date;
    char apply_sno[33];
    int32_t sys_date;
    char sno[33];
    char symbol[33];
    char name[33];
    int32_t apply_end_date;
    int32_t apply_delay_qty;
    int64_t approval_used_fee_rate;
    int64_t approval_unused_fee_rate;
    int16_t approval_status;
    char approval_remark[129];
    int32_t old_end_date;
    int64_t old_used_fee_rate;
    int64_t old_unused_fee_rate;
    int64_t old_left_qty;
    int64_t old_violate_fee_rate;
    int16_t old_hs_status;
    int64_t apply_used_fee_rate;
    int64_t apply_unused_fee_rate;
    int32_t apply_delay_days;
    int32_t approval_end_date;
    int64_t approval_violate_fee_rate;
    int64_t approval_delay_qty;
    int32_t approval_delay_days;
    int16_t hs_status;
    int16_t wy_status;
    int64_t lock_qty;
    int64_t used_qty;
    int64_t back_qty;
    int64_t delay_qty;
    int32_t oper_date;
    int32_t oper_time;
    int16_t back_type;
    int64_t lock_price;
    int32_t begin_date;
    int32_t end_date;
    int32_t real_date;
    int32_t last_date;
    int64_t deal_back_qty;
    char secuid[33];
    int32_t chk_date;
    int32_t chk_time;
    int16_t deal_flag;
    int32_t deal_date;
};

struct VotingProposalDetail {
    ZOR_ACCOUNT_HEAD;
    char base_security_id[33];
    char stk_name[33];
    char symbol[33];
    char voting_symbol[33];
    int32_t begin_date;
    int32_t end_date;
    char meeting_type[41];
    char meeting_desc[513];
    char general_meeting_code[33];
    char voting_proposal_code[17];
    char voting_prososal_desc[1025];
    char voting_proposal_type;
    int64_t cum_voting_chosen_num;
    char share_holder_role[65];
    char proposal_relation[129];
    char share_class[33];
    int32_t reg_date;
};

struct QueryCreditVoteCountRsp {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    char voting_proposal[17];
    int64_t rest_qty;
    char security_symbol[33];
};

struct CreditVoteResultDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    char secuid[17];
    int32_t sys_date;
    int32_t oper_date;
    int32_t oper_time;
    char link_security_id[17];
    char voting_proposal[17];
    int16_t voting_preference;
    int64_t stk_bal;
    char security_symbol[33];
    char link_security_symbol[33];
    char general_meeting_code[33];
    char meeting_desc[513];
    char voting_proposal_type;
    char voting_prososal_desc[1025];
    char key_error_code[33];
    char key_error_msg[513];
};

struct QryNetVoteOrderRspRecord {
    ZOR_ACCOUNT_HEAD;
    int64_t order_sno;
    int64_t order_group;
    char contract_id[33];
    int32_t order_date;
    char cust_id[17];
    char cust_name[129];
    int32_t currency_type;
    char symbol[33];
    char stk_name[33];
    int16_t stk_type;
    int16_t side;
    char general_meeting_code[33];
    char voting_proposal_id[17];
    int64_t voting_preference;
    char voting_segment[9];
    int64_t total_qty;
    int32_t counter_order_time;
    int16_t order_status;
    char secuid[33];
    char remark[257];
};

// ===================== credit debt, flow and lock queries =====================

struct QueryCreditDebtsReq {
    char credit_direct;  // '0', '1' or 0 for both
    char qry_direct;     // '0' or '1'
    int32_t sys_date;
    char debts_sno[33];
    int16_t currency;
    char symbol[33];
    char pos_str[33];
    int32_t query_num;
};

struct QueryCreditStkLockReq {
    char pos_str[33];
    int32_t query_num;
    char symbol[33];
    char status[33];
};

struct QueryCreditDebtsCollectReq {
    char pos_str[33];
    int32_t query_num;
    char symbol[33];
};

struct QueryCreditPreMaturityDebtsReq {
    char pos_str[33];
    int32_t query_num;
    int32_t begin_date;
    int32_t end_date;
    char symbol[33];
};
typedef QueryCreditPreMaturityDebtsReq QueryCreditDebtsDelayApplyResultReq;

struct CreditDebtsFlowRecord {
    ZOR_ACCOUNT_HEAD;
    int16_t currency_type;
    char debt_type;
    char effect_direct;
    char repay_way;
    char code[17];
    char name[33];
    char details_sno[33];
    int32_t relate_sys_date;
    char relate_sno[33];
    int32_t market;
    int64_t fund_effect;
    int64_t stk_effect;
};

struct CreditAssetFlowRecord {
    ZOR_ACCOUNT_HEAD;
    int32_t biz_date;
    char details_sno[33];
    int32_t oper_date;
    int32_t oper_time;
    int32_t digest_id;
    char digest_name[129];
    int16_t currency_type;
    char fund_account_id[33];  // the record's own account_id
    int32_t market_id;
    int64_t fund_effect;
    int64_t fund_bal;
    int64_t stk_bal;
    char stk_code[17];
    char stk_name[33];
    char business_type[17];
    int16_t side;
    int64_t match_price;
    int64_t match_qty;
    int64_t match_amt;
    char cl_ord_no[33];
    char pos_str[33];
};

struct CreditDebtsRecord {
    ZOR_ACCOUNT_HEAD;
    int32_t sys_date;
    int32_t end_date;
    char debts_sno[33];
    int16_t currency;
    char symbol[33];
    char security_symbol[33];
    int32_t order_date;
    int64_t cl_ord_no;
    char debts_account_id[17];  // the record's own account_id
    int16_t life_status;
    int64_t d_stk_bal;
    int64_t f_deal_bal;
    int64_t f_deal_avl;
    int64_t init_cost_price;
    int64_t prof_cost_price;
    int64_t profit_cost;
    int64_t stk_repay_unfrz;
    int64_t fee_unfrz;
    int64_t over_due_fee_unfrz;
    int64_t puni_fee_unfrz;
    int64_t over_due_rights_unfrz;
    int64_t puni_rights_unfrz;
    int64_t puni_debts_unfrz;
    int64_t all_fee_unfrz;
    int64_t relese_amt;
    int64_t relese_amt_unfrz;
    int64_t credit_repay_unfrz;
    int64_t f_exp_cet_intr;
    int64_t f_debt_qty;
    int64_t d_stk_avl;
    int64_t last_price;
    int64_t mkt_val;
    int64_t buy_cost;
    int64_t exp_cet_intr;
    char pos_str[33];
    char credit_direct;
    int64_t match_qty;
    int64_t stk_repay;
    int64_t clear_amt;
    int64_t credit_repay;
};

struct CreditStkLockDetail {
    ZOR_ACCOUNT_HEAD;
    int32_t sys_date;
    int32_t begin_date;
    int32_t close_date;
    char symbol[33];
    char name[33];
    char status;
    char secuid[17];
    int16_t lock_type;
    int16_t first_in_mode;
    int64_t reserve_qty;
    int64_t stk_bal;
    int64_t stk_avl;
    int64_t stk_used_qty;
    int64_t stk_sale;
    int64_t stk_sale_frz;
    int64_t stk_repay;
    int64_t used_fee_rate;
    int64_t used_fee;
    int64_t unused_fee_rate;
    int64_t unused_fee;
    int64_t over_used_fee;
    int64_t over_unused_fee;
    int64_t puni_used_fee;
    int64_t puni_unused_fee;
    int64_t violate_fee_rate;
    int64_t violate_fee;
    int64_t over_violate_fee;
    int64_t puni_violate_fee;
    char cust_id[17];
};

struct CreditDebtsCollectDetail {
    ZOR_ACCOUNT_HEAD;
    int16_t currency_type;
    char symbol[33];
    char name[33];
    int64_t clear_amt;
    int64_t match_qty;
    int64_t credit_repay;
    int64_t stk_repay;
    int64_t credit_repay_unfrz;
    int64_t stk_repay_unfrz;
    int64_t credit_bal;
    int64_t stk_bal;
    int64_t last_price;
    int64_t market_value;
    int64_t credit_avl;
    int64_t debts_profit;
    int64_t profit2;
    int64_t credit_fee;
    int64_t stk_debts_avl;
};

struct CreditPreMaturityDebtsDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    char name[33];
    char secuid[17];
    int16_t currency_type;
    char credit_direct;
    int16_t life_status;
    int32_t sys_date;
    char sno[33];
    char order_sno[33];
    int32_t order_date;
    int64_t match_qty;
    int64_t clear_amt;
    int64_t leave_amt;
    int64_t leave_qty;
    int64_t all_fee;
    int16_t apply_status;
    int32_t apply_date;
    char apply_sno[33];
    int32_t append_date;
    int32_t oper_date;
    int32_t oper_time;
    char chk_remark[129];
};

struct CreditDebtsDelayApplyResultDetail {
    ZOR_ACCOUNT_HEAD;
    char symbol[33];
    char name[33];
    char secuid[17];
    int16_t currency_type;
    char credit_direct;
    int16_t life_status;
    int16_t apply_status;
    int32_t sys_date;
    int32_t apply_date;
    char apply_sno[33];
    char sno[33];
    int32_t order_date;
    char order_sno[33];
    int64_t match_qty;
    int64_t clear_amt;
    int64_t leave_amt;
    int64_t leave_value;
    char chk_remark[129];
    char cfm_ans[257];
    int64_t leave_qty;
};

// ===================== bank-securities transfers (micro-service) =====================

struct BankSecTransferReq {
    int32_t currency_type;  // 1 CNY, 2 HKD, 3 USD
    char bank_code[5];
    char busi_type;       // '1' or '2' ('2' needs gm_fund_pwd)
    int64_t fund_effect;  // > 0
    char gm_fund_pwd[17];
    char bank_pwd[33];
};

struct QueryBankBalanceReq {
    int32_t currency_type;
    char bank_code[5];
};

struct QueryBankInfoReq {
    int32_t currency_type;
};

struct QueryBankSecurTransferReq {
    int32_t currency_type;
    int64_t sno;
};

struct QueryHisBankSecurTransReq {
    int32_t begin_date;
    int32_t end_date;
    int32_t currency_type;
    char qry_direct;  // '0' or '1'
    int32_t query_num;
    char pos_str[33];
};

struct AvailableAmtTransferReq {
    char in_orgid[9];
    char in_fund_id[17];
    char out_orgid[9];
    char out_fund_id[17];
    int32_t currency_type;
    int64_t fund_effect;  // > 0
    char remark[129];
};

struct BankSecTransferRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int64_t sno;
    char busitype;
    int64_t fundeffect;
    int64_t fundbal;
    char status;
};

struct QueryBankBalanceRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char status;
    int64_t sno;
    int64_t fundbal;
};

struct BankInfoDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char custid[17];
    int32_t currency_type;
    char bankcode[5];
    char bankname[65];
    char bankid[65];
    char bankpwdflag;
    char qrybankfund;
    char status;
    char banktype;
    char sourcetype;
    char custodystate;
    char custodyflag;
    char confirmflag;
};

struct BankSecurTransferDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t operdate;
    int64_t opertime;
    int32_t currency_type;
    char custid[17];
    char bankcode[5];
    char bankname[33];
    char busitype;
    int64_t sno;
    int64_t fundeffect;
    int64_t fundbal;
    char remark[129];
    char status;
    char bankmsgid[17];
    char bankmsg[129];
    int64_t syserrid;
};

struct HisBankSecurTransDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char posstr[33];
    int32_t sysdate;
    int32_t operdate;
    int64_t opertime;
    int64_t sno;
    char fundid[17];
    int32_t currency_type;
    char custid[17];
    char custfullname[33];
    char bankcode[5];
    char bankname[33];
    char busitype;
    int64_t fundeffect;
    int64_t fundbal;
    char remark[129];
    char status;
    char sourcetype;
    char strikeflag;
    char bankmsgid[17];
    char bankmsg[129];
    int64_t syserrid;
};

struct AvailableAmtTransferRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
};

// ===================== history and statement queries (micro-service) =====================

struct QueryDayAdversInquireReq {
    char reserved;  // not read; a non-null pointer is required
};

struct QueryHisOrderListReq {
    char pos_str[33];
    int32_t query_num;
    int32_t begin_date;
    int32_t end_date;
    char market[9];  // comma-separated market names
    char stkcode[17];
    char orderid[33];
    int32_t orderdate;
    char qry_direct;
};

struct QueryHisTranListReq {
    char pos_str[33];
    int32_t query_num;
    char market[33];
    char stkcode[33];
    int32_t begin_date;
    int32_t end_date;
    char qry_direct;
};

struct QueryMarkDeliveOrderReq {
    char pos_str[33];
    int32_t query_num;
    char qry_direct;
    int32_t begin_date;
    int32_t end_date;
    char market[33];
    char stkcode[17];
};

struct QueryStateOrderReq {
    char pos_str[33];
    int32_t query_num;
    char market[9];
    int32_t begin_date;
    int32_t end_date;
    char qry_direct;
    char stkcode[17];
    int16_t currency_type;
};

struct QueryExchangeListsNewReq {
    char pos_str[33];
    int32_t query_num;
    char qry_direct;
    int32_t begin_date;
    int32_t end_date;
};

struct QueryPHXXReq {
    int64_t queryindex;
    int64_t query_num;
    char stkcode[17];
    char secuid[33];
    int32_t begin_date;
    int32_t end_date;
    char qry_direct;
};

struct QueryZQXXReq {
    int64_t queryindex;
    int64_t query_num;
    char stkcode[17];
    char secuid[33];
    int32_t begin_date;
    int32_t end_date;
    char qry_direct;
    char market[33];
};

struct QueryHKHisOrderListReq {
    char pos_str[33];
    int32_t query_num;
    int32_t begin_date;
    int32_t end_date;
    char market[33];
    char secuid[33];
    char stkcode[17];
    char ordersno[33];
    char bankcode[5];
    char qry_direct;
};

struct DayAdversInquireDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t sysdate;
    int32_t operdate;
    int64_t opertime;
    char bankname[33];
    char digestid[17];
    int32_t currency_type;
    int64_t fundeffect;
    char remark[129];
};

struct LSWTCXDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char symbol[33];
    int32_t operdate;
    int32_t orderdate;
    char trdflowid[33];
    char custid[17];
    int16_t currency_type;
    char secuid[33];
    int16_t side;
    char orderid[33];
    char stkname[33];
    int64_t orderprice;
    int64_t orderqty;
    int64_t opertime;
    int64_t orderfrzamt;
    int64_t matchqty;
    int64_t matchprice;
    int64_t matchamt;
    int64_t cancelqty;
    int32_t order_status;
    char seat[17];
    char operway;
    int16_t cancelflag;
    int64_t extqty1;
    char remark[129];
    int32_t totalnum;
    int16_t order_type;
};

struct HisTranListDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char symbol[33];
    char busiflowid[33];
    char custid[17];
    int32_t currency_type;
    char secuid[33];
    char mainseat[17];
    char trdseat[17];
    int16_t stkproperty;
    char busitype[17];
    char businame[33];
    char stkname[33];
    int32_t orderdate;
    char applycode[33];
    char matchcode[33];
    char matchtime[33];
    int64_t matchamt;
    int64_t matchqty;
    int64_t matchprice;
    int64_t orderqty;
    int64_t orderprice;
    int64_t intramt;
    char stktype[5];
    int16_t side;
    int32_t operdate;
    int32_t matchdate;
    int64_t stkbal;
    int32_t totalnum;
    int16_t order_type;
};

struct MarkDeliveOrderDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char symbol[33];
    int32_t bizdate;
    char sno[33];
    char busitype[17];
    char businame[33];
    int32_t currency_type;
    char stkname[33];
    char secuid[33];
    char mainseat[17];
    char tacode[17];
    char transacct[33];
    char taacct[17];
    int32_t orderdate;
    int64_t ordertime;
    int16_t side;
    char applycode[33];
    int64_t orderqty;
    int64_t orderprice;
    int64_t matchtime;
    int64_t matchqty;
    int64_t matchprice;
    int64_t matchamt;
    int64_t fundeffect;
    int64_t fundbal;
    int64_t stkeffect;
    int64_t stkbal;
    int64_t feeseat;
    int64_t feeyjf;
    int64_t feeyhs;
    int64_t feejsf;
    int64_t feeghf;
    int64_t feezgf;
    int64_t feesxf;
    int64_t feeqsf;
    int64_t feejggf;
    int64_t feeother;
    int64_t feejsxf;
    int64_t feejygf;
    int64_t feefront;
    int32_t totalnum;
    int64_t clearexchrate;
};

struct StateOrderDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char symbol[33];
    int32_t bizdate;
    int32_t cleardate;
    char sno[33];
    char busitype[17];
    char businame[33];
    int32_t currency_type;
    char stkname[33];
    char secuid[33];
    char mainseat[17];
    char tacode[17];
    char transacct[33];
    char taacct[17];
    int32_t orderdate;
    int32_t ordertime;
    int16_t side;
    char applycode[33];
    int64_t orderqty;
    int64_t orderprice;
    int32_t matchtime;
    int64_t matchqty;
    int64_t matchprice;
    int64_t matchamt;
    int64_t fundeffect;
    int64_t fundbal;
    int64_t stkeffect;
    int64_t stkbal;
    int32_t totalnum;
};

struct ExchangeListsNewRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char nextqueryindex[33];
    int32_t cleardate;
    int32_t bizdate;
    int32_t orderdate;
    int64_t ordertime;
    int32_t busitype;
    char businame[129];
    int32_t currency_type;
    char symbol[33];
    char secuid[33];
    char custname[129];
    char applycode[33];
    char sno[33];
    char stkname[33];
    int16_t side;
    int64_t matchtime;
    char matchcode[33];
    int64_t matchtimes;
    int64_t matchqty;
    int64_t matchprice;
    int64_t matchamt;
    int64_t fundeffect;
    int64_t feeyhs;
    int64_t feejsxf;
    int64_t feesxf;
    int64_t feeghf;
    int64_t feeqsf;
    int64_t feejygf;
    int64_t feefront;
    int64_t feejsf;
    int64_t feezgf;
    int64_t feeother;
    int64_t fundbal;
    int64_t stkbal;
    int64_t orderqty;
    int64_t orderprice;
    char sourcetype;
    char bankcode[5];
    char bankid[33];
    char orderid[33];
};

struct PHXXDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t busidate;
    char market[9];
    char secuid[33];
    char stkname[33];
    char stkcode[17];
    int64_t matchqty;
    char mateno[33];
    int16_t currency_type;
    char busitype[17];
    char linkstkcode[17];
    int64_t nextqueryindex;
    int64_t totalnum;
    char issuestktype;
    int32_t orderdate;
};

struct ZQXXDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t busidate;
    char market[9];
    char secuid[33];
    char stkname[33];
    char stkcode[17];
    char stktype[5];
    int64_t hitqty;
    int64_t matchprice;
    int32_t orderdate;
    char orderid[33];
    char mateno[33];
    int16_t currency_type;
    char busitype[17];
    int64_t nextqueryindex;
    int64_t totalnum;
    char issuestktype;
};

struct HKHisOrderRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t sysdate;
    char sno[33];
    char orderid[33];
    int32_t order_status;
    int16_t currency_type;
    char symbol[33];
    char secuid[33];
    int64_t orderqty;
    int64_t orderprice;
    int64_t orderamt;
    int64_t trdfee;
    int64_t settfee;
    int64_t netprice;
    int64_t returnrate;
    int64_t totalbondintr;
    int32_t settdays;
    int32_t endorderdate;
    int32_t settdate;
    int16_t settmode;
    int16_t pricetype;
    int16_t matchtype;
    char stkname[33];
    int32_t operdate;
    int64_t opertime;
    int64_t matchprice;
    int64_t matchqty;
    int64_t cancelqty;
    int16_t side;
    char contractsno[33];
    int64_t referrate;
    char pos_str[33];
    int32_t totalnum;
    char mainseat[33];
    int64_t matchamt;
    char remark[257];
    int64_t reporttime;
    char custid[17];
    char custname[129];
};

// ===================== voting and password change (micro-service) =====================

struct PasswordModifyReq {
    char old_password[33];
    char new_password[33];
    int16_t password_type;  // 1 or 2
};

struct NetVotingOrderNewReq {
    char symbol[33];
    char stkcode[17];
    int64_t serial_no;
    int32_t reg_date;
    char meeting_seq[33];
    char voting_proposal[17];
    int16_t votingpreference;
    char votingsegment[9];
};

struct CreditVoteNewReq {
    char symbol[33];
    char stkcode[17];
    int32_t busi_date;
    int16_t currency_type;
    int64_t order_qty;
    char meeting_seq[33];
    char voting_proposal[17];
    int16_t votepreference;
};

struct QueryOnlineVotingRightsReq {
    char pos_str[33];
    int32_t query_num;
    char market[33];
    char stkcode[17];
};

struct QueryOnlineVotingResultReq {
    char pos_str[33];
    int32_t query_num;
    int32_t begin_date;
    int32_t end_date;
    char market[33];
    char stkcode[17];
};

struct QueryOnlineAvailableVotingNumReq {
    char secuid[33];
    char symbol[33];
    char vote_code[33];
    int32_t reg_date;
};

struct PasswordModifyRsp {
    ZOR_ACCOUNT_HEAD;
};

struct NetVotingOrderNewRsp {
    ZOR_ACCOUNT_HEAD;
    char clorderid[33];
    int64_t clientorderno;
    int16_t order_status;
    int64_t transacttime;
    char custid[17];
    char secuid[33];
    char symbol[33];
    char code[17];
    char msg[129];
    int32_t ordergroup;
};

struct CreditVoteNewRsp {
    ZOR_ACCOUNT_HEAD;
    char code[17];
    char msg[129];
    char level[9];
    char custid[17];
    char secuid[33];
    char symbol[33];
};

struct OnlineVotingRightsDetail {
    ZOR_ACCOUNT_HEAD;
    char custid[17];
    char secuid[33];
    char symbol[33];
    char stkname[33];
    char meetingseq[33];
    int32_t regdate;
    char vid[17];
    char vrelation[129];
    int32_t totalnum;
};

struct OnlineVotingResultDetail {
    ZOR_ACCOUNT_HEAD;
    int32_t busidate;
    char applycode[33];
    char symbol[33];
    char meetingseq[33];
    char custid[17];
    char fundid[17];
    char secuid[33];
    int64_t voteqty;
    int64_t voteqty_real;
    char vid[17];
    char vinfo[129];
    char vtype;
    int32_t totalnum;
    char votename[33];
};

struct OnlineAvailableVotingNumDetail {
    ZOR_ACCOUNT_HEAD;
    int64_t voteqty;
};

// ===================== account statements (micro-service) =====================

struct QueryMSCashReq {
    char pos_str[33];
    int32_t query_num;
    char qry_direct;
};
typedef QueryMSCashReq QueryMSPositionsReq;

struct QueryMSCreditDebtsFlowReq {
    int32_t begin_date;
    int32_t end_date;
    char market[33];
    char stkcode[17];
    char pos_str[33];
    int32_t query_num;
    char qry_direct;
};

struct QueryTradeListTotalReq {
    char pos_str[33];
    int32_t qry_num;
    char counter_id[33];
    char market[9];
    char code[17];
};

struct MSCashRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char nextqueryindex[33];
    int32_t busidate;
    char custid[33];
    char fundunit[33];
    int32_t currency_type;
    char subjectcode[65];
    char settbody[65];
    char orgid[33];
    char brhid[33];
    char trdsysid[9];
    char coreid[33];
    char fundid[33];
    char subjectname[257];
    int64_t startbal;
    int64_t endbal;
    int64_t fundrealcommit;
    int64_t awardamt;
    int64_t punishamt;
    int64_t totalnum;
};

struct MSPositionsRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char nextqueryindex[33];
    char custid[33];
    char fundunit[33];
    char stkholdunit[33];
    char secuid[33];
    char mainseat[17];
    char symbol[33];
    char stkid[33];
    char subjectcode[65];
    char settbody[33];
    char trdsysid[9];
    char coreid[33];
    char schemeid[65];
    char subjectname[257];
    char tacode[17];
    char transacct[33];
    char taacct[17];
    char linkstkid[33];
    char extchar[9];
    char extstr[257];
};

struct MSCreditDebtsFlowRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char nextqueryindex[33];
    int32_t busidate;
    int32_t operdate;
    int32_t sysdate;
    char logno[33];
    char custid[33];
    char creditdebtstype;
    char lifekind;
    char direct;
    char paykind;
    int64_t fundeffect;
    int64_t fundbal;
    int64_t stkeffect;
    int64_t stkbal;
    int32_t reladate;
    char relasno[33];
    char symbol[33];
    char remark[513];
    int32_t bizdate;
    char logassetsno[33];
    int64_t totalnum;
};

#undef ZOR_ACCOUNT_HEAD
#undef ZOR_ACCOUNT_HEAD_TYPE_LAST

// ===================== callback interface =====================

// Implemented by the application; every callback runs on the object's
// network thread. The default bodies do nothing.
class ZOR_TRADER_API TraderSpi {
public:
    virtual ~TraderSpi() {}  // never called by the library

    virtual void OnDisconnect() {}
    virtual void OnError(ErrorInfo* error, int request_id) { (void)error, (void)request_id; }
    virtual void OnRiskNotify(RiskNotify* notify) { (void)notify; }
    virtual void OnFailBackNotify(FailBackNotify* notify) { (void)notify; }
    virtual void OnLogin(LoginRsp* rsp, ErrorInfo* error) { (void)rsp, (void)error; }
    virtual void OnTradeReport(TradeDetail* trade) { (void)trade; }
    virtual void OnOrderStatus(OrderDetail* order) { (void)order; }
    virtual void OnOrderRsp(OrderRsp* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }
    virtual void OnCancelRsp(CancelRsp* rsp, ErrorInfo* error, int request_id, bool is_last) {
        (void)rsp, (void)error, (void)request_id, (void)is_last;
    }

#define ZOR_SPI_LIST(Name, Struct)                                                   \
    virtual void Name(Struct* rsp, ErrorInfo* error, int request_id, bool is_last) { \
        (void)rsp, (void)error, (void)request_id, (void)is_last;                     \
    }
#define ZOR_SPI_PAGED(Name, Struct)                                                \
    virtual void Name(Struct* rsp, ErrorInfo* error, int request_id, bool is_last, \
                      const char* pos_str) {                                       \
        (void)rsp, (void)error, (void)request_id, (void)is_last, (void)pos_str;    \
    }
#define ZOR_SPI_SINGLE(Name, Struct)                                   \
    virtual void Name(Struct* rsp, ErrorInfo* error, int request_id) { \
        (void)rsp, (void)error, (void)request_id;                      \
    }

    ZOR_SPI_PAGED(OnQueryOrderRsp, OrderDetail)
    ZOR_SPI_PAGED(OnQueryTradeRsp, TradeDetail)
    ZOR_SPI_PAGED(OnQueryPositionRsp, PositionDetail)
    ZOR_SPI_SINGLE(OnQueryFundRsp, FundDetail)
    virtual void OnQueryJZJYFundRsp(int64_t avail_balance, ErrorInfo* error, int request_id) {
        (void)avail_balance, (void)error, (void)request_id;
    }
    virtual void OnTransferFundRsp(int64_t transfer_value, ErrorInfo* error, int request_id) {
        (void)transfer_value, (void)error, (void)request_id;
    }
    virtual void OnTransferFundBetweenSecuidsRsp(int64_t transfer_value, ErrorInfo* error,
                                                 int request_id) {
        (void)transfer_value, (void)error, (void)request_id;
    }
    ZOR_SPI_PAGED(OnQueryETFBasicInfoRsp, ETFBasicInfoDetail)
    ZOR_SPI_PAGED(OnQueryETFBasketInfoRsp, ETFBasketInfoDetail)
    ZOR_SPI_SINGLE(OnQueryOrderMaxCountRsp, QueryOrderMaxCountRsp)
    ZOR_SPI_LIST(OnQueryIPOMaxPurchaseRsp, IPOMaxPurchaseDetail)
    ZOR_SPI_PAGED(OnQueryIPOStockRsp, IPOStockDetail)
    ZOR_SPI_LIST(OnQuerySecurityBaseInfoRsp, SecurityBaseInfoDetail)
    ZOR_SPI_SINGLE(OnCreditNoTradeRsp, CreditNoTradeRsp)
    ZOR_SPI_SINGLE(OnCreditStockBackRsp, CreditStockBackRsp)
    ZOR_SPI_SINGLE(OnCreditPayBackRsp, CreditPayBackRsp)
    ZOR_SPI_SINGLE(OnAppointContractDirectRepayRsp, CreditPayBackRsp)
    ZOR_SPI_PAGED(OnQueryCreditStockRsp, CreditStockDetail)
    ZOR_SPI_PAGED(OnQueryCreditMortgageHoldRsp, MortgageHoldDetail)
    ZOR_SPI_SINGLE(OnQueryCreditAssetsRsp, CreditAssetsDetail)
    ZOR_SPI_PAGED(OnQueryCreditFinanceRsp, CreditFinanceDetail)
    ZOR_SPI_PAGED(OnQueryCreditShortsellRsp, CreditShortsellDetail)
    ZOR_SPI_SINGLE(OnQueryCreditRepayAmountRsp, QueryCreditRepayAmountRsp)
    ZOR_SPI_PAGED(OnQueryCreditRepayStockRsp, CreditRepayStockDetail)
    ZOR_SPI_PAGED(OnQueryCreditSecurityQtyRsp, CreditSecurityQtyDetail)
    ZOR_SPI_SINGLE(OnQueryStockHolderAccountLevelRsp, QueryStockHolderAccountLevelRsp)
    ZOR_SPI_LIST(OnQueryHKRateRsp, HKRateDetail)
    ZOR_SPI_PAGED(OnQueryHKStockRsp, HKStockDetail)
    ZOR_SPI_SINGLE(OnQueryHKFundRsp, HKFundDetail)
    ZOR_SPI_PAGED(OnQueryHKMinPriceUnitRsp, HKMinPriceUnitDetail)
    ZOR_SPI_LIST(OnQueryHKTradeCalendarRsp, HKTradeCalendarDetail)
    ZOR_SPI_PAGED(OnQueryLockSecurityDetailRsp, LockSecurityDetail)
    ZOR_SPI_SINGLE(OnExtendLockSecurityRsp, ExtendLockSecurityRsp)
    ZOR_SPI_PAGED(OnQueryLockSecurityExtensionRsp, LockSecurityExtensionDetail)
    ZOR_SPI_LIST(OnQueryTransferFundHistoryRsp, TransferFundDetail)
    ZOR_SPI_PAGED(OnQueryCreditDebtsFlowRsp, CreditDebtsFlowRecord)
    ZOR_SPI_PAGED(OnQueryCreditAssetFlowRsp, CreditAssetFlowRecord)
    ZOR_SPI_PAGED(OnQueryCreditDebtsRsp, CreditDebtsRecord)
    virtual void OnMicroServiceRsp(MicroServiceRsp* rsp, int request_id) {
        (void)rsp, (void)request_id;
    }
    ZOR_SPI_SINGLE(OnQueryBankBalanceRsp, QueryBankBalanceRsp)
    ZOR_SPI_LIST(OnQueryBankInfoRsp, BankInfoDetail)
    ZOR_SPI_SINGLE(OnBankSecTransferRsp, BankSecTransferRsp)
    ZOR_SPI_LIST(OnQueryBankSecurTransferRsp, BankSecurTransferDetail)
    ZOR_SPI_PAGED(OnQueryHisBankSecurTransRsp, HisBankSecurTransDetail)
    ZOR_SPI_SINGLE(OnAvailableAmtTransferRsp, AvailableAmtTransferRsp)
    ZOR_SPI_SINGLE(OnQueryDayAdversInquireRsp, DayAdversInquireDetail)
    ZOR_SPI_PAGED(OnQueryHisOrderListRsp, LSWTCXDetail)
    ZOR_SPI_PAGED(OnQueryHisTranListRsp, HisTranListDetail)
    ZOR_SPI_PAGED(OnQueryMarkDeliveOrderRsp, MarkDeliveOrderDetail)
    ZOR_SPI_PAGED(OnQueryStateOrderRsp, StateOrderDetail)
    ZOR_SPI_PAGED(OnQueryExchangeListsNewRsp, ExchangeListsNewRecord)
    ZOR_SPI_SINGLE(OnPasswordModifyRsp, PasswordModifyRsp)
    ZOR_SPI_PAGED(OnQueryPHXXRsp, PHXXDetail)
    ZOR_SPI_PAGED(OnQueryZQXXRsp, ZQXXDetail)
    ZOR_SPI_PAGED(OnQueryCreditStkLockRsp, CreditStkLockDetail)
    ZOR_SPI_SINGLE(OnQueryCreditContractRsp, QueryCreditContractRsp)
    ZOR_SPI_PAGED(OnQueryCreditDebtsCollectRsp, CreditDebtsCollectDetail)
    ZOR_SPI_SINGLE(OnQueryCustMarginAvlRsp, QueryCustMarginAvlRsp)
    ZOR_SPI_PAGED(OnQueryCreditPreMaturityDebtsRsp, CreditPreMaturityDebtsDetail)
    ZOR_SPI_SINGLE(OnCreditDebtsDelayApplyRsp, CreditDebtsDelayApplyRsp)
    ZOR_SPI_PAGED(OnQueryCreditDebtsDelayApplyResultRsp, CreditDebtsDelayApplyResultDetail)
    ZOR_SPI_LIST(OnQueryVotingProposalRsp, VotingProposalDetail)
    ZOR_SPI_SINGLE(OnQueryCreditVoteCountRsp, QueryCreditVoteCountRsp)
    ZOR_SPI_PAGED(OnQueryCreditVoteRsp, CreditVoteResultDetail)
    ZOR_SPI_PAGED(OnQueryOnlineVotingRightsRsp, OnlineVotingRightsDetail)
    ZOR_SPI_PAGED(OnQueryOnlineVotingResultRsp, OnlineVotingResultDetail)
    ZOR_SPI_LIST(OnQueryOnlineAvailableVotingNumRsp, OnlineAvailableVotingNumDetail)
    ZOR_SPI_PAGED(OnQueryStkConcentrationRsp, StkConcentrationDetail)
    ZOR_SPI_PAGED(OnQueryHKHisOrderListRsp, HKHisOrderRecord)
    ZOR_SPI_SINGLE(OnQueryFundMaxWithdrawRsp, WithdrawDetail)  // once per record
    ZOR_SPI_PAGED(OnQueryNetVoteOrderRsp, QryNetVoteOrderRspRecord)
    ZOR_SPI_PAGED(OnQueryTradeListTotalRsp, TradeDetail)
    ZOR_SPI_SINGLE(OnETFSubscriptCancelRsp, ETFSubscriptCancelRsp)
    ZOR_SPI_SINGLE(OnNetVotingOrderNewRsp, NetVotingOrderNewRsp)
    ZOR_SPI_SINGLE(OnCreditVoteNewRsp, CreditVoteNewRsp)
    ZOR_SPI_PAGED(OnQueryMSCashRsp, MSCashRecord)
    ZOR_SPI_PAGED(OnQueryMSPositionsRsp, MSPositionsRecord)
    ZOR_SPI_PAGED(OnQueryMSCreditDebtsFlowRsp, MSCreditDebtsFlowRecord)

#undef ZOR_SPI_LIST
#undef ZOR_SPI_PAGED
#undef ZOR_SPI_SINGLE
};

// ===================== interface =====================

// Created by CreateTraderApi, ended by Release. Operations return 0 when the
// request was queued, else an error code (text in GetLastErrorInfo()).
class ZOR_TRADER_API TraderApi {
public:
    // ---- process-wide statics ----
    // A new object: not connected, no callback object.
    static TraderApi* CreateTraderApi();
    static const char* GetApiVersion();
    // Log folder (null keeps the current one) and level; used when the first
    // login of the process creates the logger.
    static void SetLogConfig(const char* log_path, LogLevel level);
    // Business-login retries over an object's life: 0 no limit, < 0 none.
    static void SetLoginRetryCount(int login_retry_count);
    // Seconds between login retries; only raised, never below 5.
    static void SetLoginRetryInterval(int login_retry_interval);
    // Each value is taken only when max_connect > 0, base_wait_sec >= 5,
    // max_wait_sec >= 6 (defaults 20, 5, 30).
    static void SetReconnectConfig(int max_connect, int base_wait_sec, int max_wait_sec);
    // Per-message info log lines (on from the start).
    static void SetCriticalMsgLog(bool enable);

    TraderApi() {}
    TraderApi(const TraderApi&) {}
    TraderApi& operator=(const TraderApi&) { return *this; }

    // ---- slots 0..97 ----
    // Ends the object; refused inside its own callbacks (see the rules above).
    virtual void Release() = 0;
    virtual ErrorInfo* GetLastErrorInfo() = 0;
    // Replaces the callback object. The previous one may be deleted once this
    // call has returned outside every callback; after a call made inside a
    // callback, once a later one outside every callback, or Release, has.
    virtual void RegisterSpi(TraderSpi* spi) = 0;
    virtual int Login(const char* ip, int port, AccountInfo* account_info,
                      const char* terminal_info) = 0;
    virtual int GetTradeSystemType() = 0;
    virtual int GetSecuids(SecurityAccount* secuids, int* count) = 0;
    virtual int GetAllSecuids(SecurityAccount* secuids, int* count) = 0;
    virtual int GetLocalAddr(LocalAddr* localAddr) = 0;
    virtual int Order(OrderReq* req, int request_id) = 0;
    virtual int BatchOrder(OrderReq* orders, int count, int request_id) = 0;
    virtual int Cancel(CancelReq* req, int request_id) = 0;
    virtual int BatchCancel(CancelReq* cancels, int count, int request_id) = 0;
    virtual int BatchCancelAll(BatchCancelAllReq* req, int request_id) = 0;
    virtual int QueryOrder(QueryOrderReq* req, int request_id) = 0;
    virtual int QueryOrderList(QueryOrderListBySymbolReq* req, int request_id) = 0;
    virtual int QueryOrderList(QueryOrderListReq* req, int request_id) = 0;
    virtual int QueryTradeListByOrder(QueryTradeListByOrderReq* req, int request_id) = 0;
    virtual int QueryTradeList(QueryTradeListBySymbolReq* req, int request_id) = 0;
    virtual int QueryTradeList(QueryTradeListReq* req, int request_id) = 0;
    virtual int QueryETFTradeList(QueryETFTradeListReq* req, int request_id) = 0;
    virtual int QueryPosition(const char* symbol, int request_id) = 0;
    virtual int QueryPositionList(QueryPositionListReq* req, int request_id) = 0;
    virtual int QueryFund(const char* market, int request_id) = 0;
    virtual int QueryJZJYFund(int request_id) = 0;
    virtual int TransferFundInAndOut(TransferFundInAndOutReq* req, int request_id) = 0;
    virtual int TransferFundBetweenSecuids(TransferFundBetweenSecuidsReq* req, int request_id) = 0;
    virtual int QueryETFBasicInfo(QueryETFBasicInfoReq* req, int request_id) = 0;
    virtual int QueryETFBasketInfo(QueryETFBasketInfoReq* req, int request_id) = 0;
    virtual int QueryOrderMaxCount(QueryOrderMaxCountReq* req, int request_id) = 0;
    virtual int QueryIPOMaxPurchase(int request_id) = 0;
    virtual int QueryIPOStock(QueryIPOStockReq* req, int request_id) = 0;
    virtual int QuerySecurityBaseInfo(const char* symbol, int request_id) = 0;
    virtual int CreditNoTrade(CreditNoTradeReq* req, int request_id) = 0;
    virtual int CreditStockBack(CreditNoTradeReq* req, int request_id) = 0;
    virtual int CreditPayBack(CreditPayBackReq* req, int request_id) = 0;
    virtual int AppointContractDirectRepay(AppointContractDirectRepayReq* req, int request_id) = 0;
    virtual int QueryCreditStock(QueryCreditStockReq* req, int request_id) = 0;
    virtual int QueryCreditMortgageHold(QueryCreditMortgageHoldReq* req, int request_id) = 0;
    virtual int QueryCreditAssets(int request_id) = 0;
    virtual int QueryCreditFinance(QueryCreditFinanceReq* req, int request_id) = 0;
    virtual int QueryCreditShortsell(QueryCreditShortsellReq* req, int request_id) = 0;
    virtual int QueryCreditRepayAmount(int request_id) = 0;
    virtual int QueryCreditRepayStock(QueryCreditRepayStockReq* req, int request_id) = 0;
    virtual int QueryCreditSecurityQty(QueryCreditSecurityQtyReq* req, int request_id) = 0;
    virtual int QueryStockHolderAccountLevel(QueryStockHolderAccountLevelReq* req,
                                             int request_id) = 0;
    virtual int QueryHKRate(const char* market, int request_id) = 0;
    virtual int QueryHKStock(QueryHKStockReq* req, int request_id) = 0;
    virtual int QueryHKFund(int request_id) = 0;
    virtual int QueryHKMinPriceUnit(QueryHKMinPriceUnitReq* req, int request_id) = 0;
    virtual int QueryHKTradeCalendar(QueryHKTradeCalendarReq* req, int request_id) = 0;
    virtual int QueryLockSecurityDetail(QueryLockSecurityDetailReq* req, int request_id) = 0;
    virtual int ExtendLockSecurity(ExtendLockSecurityReq* req, int request_id) = 0;
    virtual int QueryLockSecurityExtension(QueryLockSecurityExtensionReq* req, int request_id) = 0;
    virtual int QueryTransferFundHistory(int request_id) = 0;
    virtual int QueryCreditDebtsFlow(QueryCreditDebtsFlowReq* req, int request_id) = 0;
    virtual int QueryCreditAssetFlow(QueryCreditAssetFlowReq* req, int request_id) = 0;
    virtual int QueryCreditDebts(QueryCreditDebtsReq* req, int request_id) = 0;
    virtual int MicroService(MicroServiceReq* req, int request_id) = 0;
    virtual int QueryBankBalance(QueryBankBalanceReq* req, int request_id) = 0;
    virtual int QueryBankInfo(QueryBankInfoReq* req, int request_id) = 0;
    virtual int BankSecTransfer(BankSecTransferReq* req, int request_id) = 0;
    virtual int QueryBankSecurTransfer(QueryBankSecurTransferReq* req, int request_id) = 0;
    virtual int QueryHisBankSecurTrans(QueryHisBankSecurTransReq* req, int request_id) = 0;
    virtual int AvailableAmtTransfer(AvailableAmtTransferReq* req, int request_id) = 0;
    virtual int QueryDayAdversInquire(QueryDayAdversInquireReq* req, int request_id) = 0;
    virtual int QueryHisOrderList(QueryHisOrderListReq* req, int request_id) = 0;
    virtual int QueryHisTranList(QueryHisTranListReq* req, int request_id) = 0;
    virtual int QueryMarkDeliveOrder(QueryMarkDeliveOrderReq* req, int request_id) = 0;
    virtual int QueryStateOrder(QueryStateOrderReq* req, int request_id) = 0;
    virtual int QueryExchangeListsNew(QueryExchangeListsNewReq* req, int request_id) = 0;
    virtual int PasswordModify(PasswordModifyReq* req, int request_id) = 0;
    virtual int QueryPHXX(QueryPHXXReq* req, int request_id) = 0;
    virtual int QueryZQXX(QueryZQXXReq* req, int request_id) = 0;
    virtual int QueryCreditStkLock(QueryCreditStkLockReq* req, int request_id) = 0;
    virtual int QueryCreditContract(int request_id) = 0;
    virtual int QueryCreditDebtsCollect(QueryCreditDebtsCollectReq* req, int request_id) = 0;
    virtual int QueryCustMarginAvl(QueryCustMarginAvlReq* req, int request_id) = 0;
    virtual int QueryCreditPreMaturityDebts(QueryCreditPreMaturityDebtsReq* req,
                                            int request_id) = 0;
    virtual int CreditDebtsDelayApply(CreditDebtsDelayApplyReq* req, int request_id) = 0;
    virtual int QueryCreditDebtsDelayApplyResult(QueryCreditDebtsDelayApplyResultReq* req,
                                                 int request_id) = 0;
    virtual int QueryVotingProposal(QueryVotingProposalReq* req, int request_id) = 0;
    virtual int QueryCreditVoteCount(QueryCreditVoteCountReq* req, int request_id) = 0;
    virtual int QueryCreditVote(QueryCreditVoteReq* req, int request_id) = 0;
    virtual int QueryOnlineVotingRights(QueryOnlineVotingRightsReq* req, int request_id) = 0;
    virtual int QueryOnlineVotingResult(QueryOnlineVotingResultReq* req, int request_id) = 0;
    virtual int QueryOnlineAvailableVotingNum(QueryOnlineAvailableVotingNumReq* req,
                                              int request_id) = 0;
    virtual int AppointContractSellStockRepay(AppointContractSellStockRepayReq* req,
                                              int request_id) = 0;
    virtual int QueryStkConcentration(StkConcentrationReq* req, int request_id) = 0;
    virtual int QueryHKHisOrderList(QueryHKHisOrderListReq* req, int request_id) = 0;
    virtual int QueryFundMaxWithdraw(const char* market, int request_id) = 0;
    virtual int QueryTradeListTotal(QueryTradeListTotalReq* req, int request_id) = 0;
    virtual int ETFSubscriptCancel(ETFSubscriptCancelReq* cancel, int request_id) = 0;
    virtual int QueryNetVoteOrder(QueryNetVoteOrderReq* req, int request_id) = 0;
    virtual int NetVotingOrderNew(NetVotingOrderNewReq* req, int request_id,
                                  const char* terminal_info) = 0;
    virtual int CreditVoteNew(CreditVoteNewReq* req, int request_id, const char* terminal_info) = 0;
    virtual int QueryMSCash(QueryMSCashReq* req, int request_id) = 0;
    virtual int QueryMSPositions(QueryMSPositionsReq* req, int request_id) = 0;
    virtual int QueryMSCreditDebtsFlow(QueryMSCreditDebtsFlowReq* req, int request_id) = 0;

protected:
    // Objects end through Release, never through delete.
    virtual ~TraderApi() {}
};

}  // namespace ZOR

/*
 * Converts the option back end's biz_adapter protobuf messages (pushes, single answers and the
 * records of list answers) into the flat structs that the option callbacks hand to the
 * application, with one Fill function per message type. Each Fill writes only the fields it names
 * and never clears the struct, so OptionAnswer and OptionPush run ResetAnswer before each call,
 * and any field a converter skips keeps its reset value. Record converters run once per element of
 * an answer's details. Rsp converters run once per single answer, and also on a back end's refusal
 * when the row's Failure keeps fields. Text goes through CopyText or CopyAnsi, symbols through
 * FormatSymbol, market names through GetMarketName, and the small enum fields mostly through
 * Low16.
 */
#include "3rd_tdapi/option/option_converters.h"

#include "3rd_tdapi/session/error_info.h"

namespace ZOR {

namespace {

// The record's message: its text in ANSI when ret_code says a failure,
// empty otherwise.
template <size_t N>
void CopyStatusMsg(char (&dst)[N], int32_t ret_code, const std::string& msg) {
    // N is deduced from the array reference, so only a real char array fits and it has at least
    // one element. The test is on the record's ret_code, not on whether msg is empty. So ret_code
    // 0 with msg "ok" still gives an empty field, and ret_code 5 hands msg to CopyAnsi as it is,
    // even when it is empty.
    if (ret_code != 0) {
        CopyAnsi(dst, msg);
    } else {
        // Writing the first byte alone makes the field read as an empty string; the bytes after it
        // keep the zeros that the reset left.
        dst[0] = '\0';
    }
}

}  // namespace

// Converter for the exercise push. OptionPush passes push.detail(), which is the default instance
// when the push carries none. In that case every number reads zero, every id is empty, and
// ret_code 0 clears msg. The two counter times go through BackendTime, while counter_order_date is
// copied as sent.
void FillExercisePushDetail(const biz_adapter::ExercisePushDetail& in, ExercisePushDetail* out) {
    // exercise_type passes through Low16. The two status fields further down are assigned as they
    // arrive.
    out->exercise_type = Low16(in.exercise_type());
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    out->counter_order_date = in.counter_order_date();
    out->counter_order_time = BackendTime(in.counter_order_time());
    out->counter_cancel_time = BackendTime(in.counter_cancel_time());
    out->exercise_status = in.exercise_status();
    out->oper_status = in.oper_status();
    // FormatSymbol takes market and code together to build the single symbol field; this struct
    // stores neither of them separately.
    FormatSymbol(out->symbol, in.market(), in.code());
    out->volume = in.volume();
    out->volume_canceled = in.volume_canceled();
    out->ret_code = in.ret_code();
    // The same ret_code stored on the line above decides, inside CopyStatusMsg, whether msg is
    // kept or cleared. A reader of the struct therefore finds message text only beside a non-zero
    // ret_code.
    CopyStatusMsg(out->msg, in.ret_code(), in.msg());
}

// Converts one combination-order record with the same id, time, volume and message handling as the
// exercise push. It adds the exchange combination id, and here comb_type, comb_strategy, status
// and oper_status all pass through Low16.
void FillCombOrderDetail(const biz_adapter::CombOrderDetail& in, CombOrderDetail* out) {
    FormatSymbol(out->symbol, in.market(), in.code());
    CopyText(out->exchange_comb_id, in.exchange_comb_id().c_str());
    out->comb_type = Low16(in.comb_type());
    out->comb_strategy = Low16(in.comb_strategy());
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    out->counter_order_date = in.counter_order_date();
    out->counter_order_time = BackendTime(in.counter_order_time());
    out->counter_cancel_time = BackendTime(in.counter_cancel_time());
    out->status = Low16(in.status());
    out->oper_status = Low16(in.oper_status());
    out->volume = in.volume();
    out->volume_canceled = in.volume_canceled();
    out->ret_code = in.ret_code();
    CopyStatusMsg(out->msg, in.ret_code(), in.msg());
}

// Converts one combination-exercise record. The one market field serves both call_code and
// put_code, so the two symbols always carry the same market.
void FillCombExerciseDetail(const biz_adapter::CombExerciseDetail& in, CombExerciseDetail* out) {
    FormatSymbol(out->call_symbol, in.market(), in.call_code());
    FormatSymbol(out->put_symbol, in.market(), in.put_code());
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    out->counter_order_date = in.counter_order_date();
    out->counter_order_time = BackendTime(in.counter_order_time());
    out->counter_cancel_time = BackendTime(in.counter_cancel_time());
    out->exercise_status = Low16(in.exercise_status());
    out->oper_status = Low16(in.oper_status());
    out->volume = in.volume();
    out->volume_canceled = in.volume_canceled();
    out->ret_code = in.ret_code();
    CopyStatusMsg(out->msg, in.ret_code(), in.msg());
}

// Converts one lock-order record with the same id, time, volume and status-message handling as the
// other order records; lock_type and lock_status pass through Low16.
void FillLockOrderDetail(const biz_adapter::LockOrderDetail& in, LockOrderDetail* out) {
    FormatSymbol(out->symbol, in.market(), in.code());
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    out->counter_order_date = in.counter_order_date();
    out->counter_order_time = BackendTime(in.counter_order_time());
    out->counter_cancel_time = BackendTime(in.counter_cancel_time());
    out->lock_type = Low16(in.lock_type());
    out->lock_status = Low16(in.lock_status());
    out->volume = in.volume();
    out->volume_canceled = in.volume_canceled();
    out->ret_code = in.ret_code();
    CopyStatusMsg(out->msg, in.ret_code(), in.msg());
}

// Converts one stock-position transfer record. No ret_code gates the message here, so status_msg
// is always copied through CopyAnsi, whatever the transfer status.
void FillTransferStockPositionRecord(const biz_adapter::TransferStockPositionRecord& in,
                                     TransferStockPositionRecord* out) {
    CopyText(out->serial_number, in.serial_number().c_str());
    FormatSymbol(out->symbol, in.market(), in.code());
    out->transact_date = in.transact_date();
    // transact_time goes through BackendTime while transact_date is copied as sent. Order records
    // split date and time the same way.
    out->transact_time = BackendTime(in.transact_time());
    out->transfer_type = Low16(in.transfer_type());
    out->transfer_side = Low16(in.transfer_side());
    out->transfer_status = Low16(in.transfer_status());
    // The three volumes are kept apart as the back end reports them; nothing here adds them up or
    // checks them against each other.
    out->yesterday_volume = in.yesterday_volume();
    out->today_bs_volume = in.today_bs_volume();
    out->today_pr_volume = in.today_pr_volume();
    CopyText(out->stock_cust_id, in.stock_cust_id().c_str());
    CopyText(out->stock_secuid, in.stock_secuid().c_str());
    CopyAnsi(out->status_msg, in.status_msg());
}

// Fills the answer to an exercise request. As a single answer it can also run on a back end's
// refusal when its row's Failure keeps fields. It then copies whatever ids the refusal carried,
// which are empty strings when none were sent.
void FillExerciseRsp(const biz_adapter::ExerciseResponse& in, ExerciseRsp* out) {
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    out->exercise_type = Low16(in.exercise_type());
}

namespace {

// Shared by both cancel answers. Any Response with counter_order_id, cl_order_id and cl_cancel_id
// accessors fits, as does any Struct with matching char fields. A type that lacks one of them
// fails to compile rather than leaving a field unset.
template <typename Response, typename Struct>
void FillCancelIds(const Response& in, Struct* out) {
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
    CopyText(out->cl_cancel_id, in.cl_cancel_id().c_str());
}

}  // namespace

// The two FillCancelRsp overloads differ only in their parameter types and both forward to
// FillCancelIds. Another cancel answer carrying the same three ids needs only one more overload
// like these.
void FillCancelRsp(const biz_adapter::CancelExerciseResponse& in, CancelExerciseRsp* out) {
    FillCancelIds(in, out);
}

void FillCancelRsp(const biz_adapter::CancelCombExerciseResponse& in, CancelCombExerciseRsp* out) {
    FillCancelIds(in, out);
}

// Only comb_type and the two order ids are written; every other field of CombOrderRsp keeps its
// reset value, even on a refusal that is filled.
void FillCombOrderRsp(const biz_adapter::CombOrderResponse& in, CombOrderRsp* out) {
    out->comb_type = Low16(in.comb_type());
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
}

// Writes just the two order ids. The rest of CombExerciseRsp stays as ResetAnswer, or the zeroing
// of a kFieldsWithoutHead row, left it.
void FillCombExerciseRsp(const biz_adapter::CombExerciseResponse& in, CombExerciseRsp* out) {
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
}

// Same shape as the combination-order answer: lock_type through Low16, then the counter and client
// order ids.
void FillLockStockRsp(const biz_adapter::LockStockResponse& in, LockStockRsp* out) {
    out->lock_type = Low16(in.lock_type());
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
}

// Fills a transfer answer. The symbol is rebuilt from market and code, and transfer_qty is copied
// as sent, with no comparison against anything the request asked for.
void FillTransferStockPositionRsp(const biz_adapter::TransferStockPositionResponse& in,
                                  TransferStockPositionRsp* out) {
    FormatSymbol(out->symbol, in.market(), in.code());
    out->transfer_type = Low16(in.transfer_type());
    out->transfer_side = Low16(in.transfer_side());
    out->transfer_qty = in.transfer_qty();
}

// Reads the shared fund detail message (biz_adapter::FundDetail) into the option fund struct.
// Every balance, margin, royalty and commission figure is copied as sent, none is derived from
// another, and only currency_type passes through Low16.
void FillOptionFundDetail(const biz_adapter::FundDetail& in, OptionFundDetail* out) {
    out->currency_type = Low16(in.currency_type());
    out->prev_balance = in.prev_balance();
    out->balance = in.balance();
    out->avail_balance = in.avail_balance();
    out->fetch_balance = in.fetch_balance();
    out->frozen_balance = in.frozen_balance();
    out->current_margin = in.current_margin();
    out->exercise_frozen = in.exercise_frozen();
    out->deposit_amount = in.deposit_amount();
    out->withdraw_amount = in.withdraw_amount();
    out->royalty_in = in.royalty_in();
    out->royalty_out = in.royalty_out();
    out->commission = in.commission();
    out->frozen_commission = in.frozen_commission();
}

// ---------------------------------------------------------------- current-day queries

void FillPositionLimitsDetail(const biz_adapter::PositionLimitsDetail& in,
                              PositionLimitsDetail* out) {
    // The code field holds the formatted symbol, not the raw code. Each avail_ limit is copied
    // beside its total rather than computed from it: total_limit 100 and avail_total_limit 40
    // arrive as 100 and 40, and no usage figure is derived.
    FormatSymbol(out->code, in.market(), in.code());
    out->avail_total_limit = in.avail_total_limit();
    out->avail_long_limit = in.avail_long_limit();
    out->avail_today_open_limit = in.avail_today_open_limit();
    out->avail_today_buy_open_limit = in.avail_today_buy_open_limit();
    out->avail_today_sell_open_limit = in.avail_today_sell_open_limit();
    out->avail_today_covered_open_limit = in.avail_today_covered_open_limit();
    out->avail_long_call_limit = in.avail_long_call_limit();
    out->avail_long_put_limit = in.avail_long_put_limit();
    out->avail_long_underlying_limit = in.avail_long_underlying_limit();
    out->avail_short_underlying_limit = in.avail_short_underlying_limit();
    out->total_limit = in.total_limit();
    out->long_limit = in.long_limit();
    out->today_open_limit = in.today_open_limit();
    out->today_buy_open_limit = in.today_buy_open_limit();
    out->today_sell_open_limit = in.today_sell_open_limit();
    out->today_covered_open_limit = in.today_covered_open_limit();
    out->long_call_limit = in.long_call_limit();
    out->long_put_limit = in.long_put_limit();
    out->long_underlying_limit = in.long_underlying_limit();
    out->short_underlying_limit = in.short_underlying_limit();
}

void FillQueryAmountLimitsRsp(const biz_adapter::QueryAmountLimitsResponse& in,
                              QueryAmountLimitsRsp* out) {
    out->long_amount_limit = in.long_amount_limit();
    out->avail_long_amount_limit = in.avail_long_amount_limit();
    // The numeric market is turned into its name by GetMarketName and stored as text; this answer
    // builds no symbol.
    CopyText(out->market, GetMarketName(in.market()));
}

void FillQueryOptionMarginRiskRsp(const biz_adapter::QueryOptionMarginRiskResponse& in,
                                  QueryOptionMarginRiskRsp* out) {
    // The only field: on a refusal that is filled it takes the refusal's rt_risk_rate, which is
    // zero when the back end sent none.
    out->rt_risk_rate = in.rt_risk_rate();
}

void FillQueryOptionMaxOrderVolumeRsp(const biz_adapter::QueryOptionMaxOrderVolumeResponse& in,
                                      QueryOptionMaxOrderVolumeRsp* out) {
    // Copied as sent; the converter neither clamps nor checks the volume.
    out->max_volume = in.max_volume();
}

// Contract info: contract_id and exch_contract_id are both built with FormatSymbol from the one
// market, while underlying_contract_id is copied as raw text with no market added. The names go
// through CopyAnsi, and ids through CopyText.
void FillContractInfoDetail(const biz_adapter::ContractInfo& in, ContractInfoDetail* out) {
    FormatSymbol(out->contract_id, in.market(), in.contract_id());
    FormatSymbol(out->exch_contract_id, in.market(), in.exch_contract_id());
    CopyAnsi(out->contract_name, in.contract_name());
    CopyText(out->underlying_contract_id, in.underlying_contract_id().c_str());
    CopyAnsi(out->underlying_contract_name, in.underlying_contract_name());
    // The trading rules below (units, order volume bounds, tick, dates and prices) are copied one
    // to one with no conversion, so their units are the back end's.
    out->underlying_multiplier = in.underlying_multiplier();
    out->strike_mode = in.strike_mode();
    out->options_type = in.options_type();
    out->order_unit = in.order_unit();
    out->buy_trading_unit = in.buy_trading_unit();
    out->sell_trading_unit = in.sell_trading_unit();
    out->max_market_order_buy_volume = in.max_market_order_buy_volume();
    out->min_market_order_buy_volume = in.min_market_order_buy_volume();
    out->max_limit_order_buy_volume = in.max_limit_order_buy_volume();
    out->min_limit_order_buy_volume = in.min_limit_order_buy_volume();
    out->max_market_order_sell_volume = in.max_market_order_sell_volume();
    out->min_market_order_sell_volume = in.min_market_order_sell_volume();
    out->max_limit_order_sell_volume = in.max_limit_order_sell_volume();
    out->min_limit_order_sell_volume = in.min_limit_order_sell_volume();
    out->volume_multiplier = in.volume_multiplier();
    out->price_tick = in.price_tick();
    out->security_status = in.security_status();
    out->strike_price = in.strike_price();
    out->first_date = in.first_date();
    out->last_date = in.last_date();
    out->strike_date = in.strike_date();
    out->expire_date = in.expire_date();
    out->deliv_date = in.deliv_date();
    out->is_up_down_limit = in.is_up_down_limit();
    out->margin_unit = in.margin_unit();
    out->pre_settlement_price = in.pre_settlement_price();
    out->pre_close_price = in.pre_close_price();
    out->underlying_pre_close_price = in.underlying_pre_close_price();
}

void FillCombContractInfoDetail(const biz_adapter::CombContractInfo& in,
                                CombContractInfoDetail* out) {
    // All three symbols of a combination contract (the contract and both legs) are built with the
    // contract's market, so both legs always carry that market.
    FormatSymbol(out->contract_id, in.market(), in.contract_id());
    out->comb_strategy = Low16(in.comb_strategy());
    FormatSymbol(out->leg1_code, in.market(), in.leg1_code());
    CopyAnsi(out->leg1_name, in.leg1_name());
    out->leg1_side = Low16(in.leg1_side());
    FormatSymbol(out->leg2_code, in.market(), in.leg2_code());
    CopyAnsi(out->leg2_name, in.leg2_name());
    out->leg2_side = Low16(in.leg2_side());
}

// code holds the formatted symbol; secuid is copied as raw text. The margins and commissions are
// copied as sent, not derived from the volumes.
void FillCombPositionDetail(const biz_adapter::CombPositionDetail& in, CombPositionDetail* out) {
    FormatSymbol(out->code, in.market(), in.code());
    out->comb_strategy = Low16(in.comb_strategy());
    out->volume = in.volume();
    out->avail_volume = in.avail_volume();
    out->yesterday_volume = in.yesterday_volume();
    out->yesterday_avail_volume = in.yesterday_avail_volume();
    out->today_volume = in.today_volume();
    out->today_avail_volume = in.today_avail_volume();
    out->margin = in.margin();
    out->frozen_margin = in.frozen_margin();
    out->commission = in.commission();
    out->frozen_commission = in.frozen_commission();
    CopyText(out->secuid, in.secuid().c_str());
}

void FillCombPositionSubDetail(const biz_adapter::CombPositionSubDetail& in,
                               CombPositionSubDetail* out) {
    // The same market builds code and both leg codes. comb_time is the only value here that goes
    // through BackendTime; comb_date is copied as sent.
    FormatSymbol(out->code, in.market(), in.code());
    out->comb_strategy = Low16(in.comb_strategy());
    CopyText(out->exchange_comb_id, in.exchange_comb_id().c_str());
    out->volume = in.volume();
    out->yesterday_volume = in.yesterday_volume();
    out->today_volume = in.today_volume();
    out->comb_date = in.comb_date();
    out->comb_time = BackendTime(in.comb_time());
    out->comb_status = Low16(in.comb_status());
    CopyText(out->secuid, in.secuid().c_str());
    // legs_num is copied but does not limit what follows. Both leg blocks are always written, so a
    // record that reports one leg still gets leg2 fields, zero or empty if the back end left them
    // unset.
    out->legs_num = in.legs_num();
    FormatSymbol(out->leg1_code, in.market(), in.leg1_code());
    out->leg1_yesterday_volume = in.leg1_yesterday_volume();
    out->leg1_today_volume = in.leg1_today_volume();
    out->leg1_pos_side = Low16(in.leg1_pos_side());
    out->leg1_option_type = Low16(in.leg1_option_type());
    FormatSymbol(out->leg2_code, in.market(), in.leg2_code());
    out->leg2_yesterday_volume = in.leg2_yesterday_volume();
    out->leg2_today_volume = in.leg2_today_volume();
    out->leg2_pos_side = Low16(in.leg2_pos_side());
    out->leg2_option_type = Low16(in.leg2_option_type());
    // The split-frozen volumes for the combination and for each leg are copied side by side; none
    // is computed from the others.
    out->yesterday_split_frozen_volume = in.yesterday_split_frozen_volume();
    out->today_split_frozen_volume = in.today_split_frozen_volume();
    out->leg1_yesterday_split_frozen_volume = in.leg1_yesterday_split_frozen_volume();
    out->leg1_today_split_frozen_volume = in.leg1_today_split_frozen_volume();
    out->leg2_yesterday_split_frozen_volume = in.leg2_yesterday_split_frozen_volume();
    out->leg2_today_split_frozen_volume = in.leg2_today_split_frozen_volume();
}

void FillSplitCombMarginDifferenceRsp(const biz_adapter::QuerySplitCombMarginDifferenceResponse& in,
                                      QuerySplitCombMarginDifferenceRsp* out) {
    // The market is used twice: as its name in market, and folded into contract_id by
    // FormatSymbol.
    CopyText(out->market, GetMarketName(in.market()));
    FormatSymbol(out->contract_id, in.market(), in.contract_id());
    CopyText(out->exchange_comb_id, in.exchange_comb_id().c_str());
    out->comb_strategy = Low16(in.comb_strategy());
    out->volume = in.volume();
    // The leg and combination margins and both differences arrive from the back end and are copied
    // as sent. So margin_difference is not recomputed from the leg and combination margins.
    out->left_leg_pos_margin = in.left_leg_pos_margin();
    out->left_leg_pos_live_margin = in.left_leg_pos_live_margin();
    out->right_leg_pos_margin = in.right_leg_pos_margin();
    out->right_leg_pos_live_margin = in.right_leg_pos_live_margin();
    out->comb_pos_margin = in.comb_pos_margin();
    out->comb_pos_live_margin = in.comb_pos_live_margin();
    out->margin_difference = in.margin_difference();
    out->margin_live_difference = in.margin_live_difference();
}

void FillExerciseAppointmentDetail(const biz_adapter::ExerciseAppointmentDetail& in,
                                   ExerciseAppointmentDetail* out) {
    // As in the margin-difference answer, the market is stored both as a name and inside the
    // contract symbol. The underlying id stays raw text.
    CopyText(out->market, GetMarketName(in.market()));
    FormatSymbol(out->contract_id, in.market(), in.contract_id());
    out->counter_order_date = in.counter_order_date();
    CopyText(out->secuid, in.secuid().c_str());
    // options_type, exercise_side and cover_flag are assigned as they come.
    out->options_type = in.options_type();
    out->option_unit = in.option_unit();
    CopyText(out->underlying_contract_id, in.underlying_contract_id().c_str());
    out->volume = in.volume();
    out->exercise_price = in.exercise_price();
    out->exercise_side = in.exercise_side();
    out->cover_flag = in.cover_flag();
}

// ---------------------------------------------------------------- history queries

void FillQueryOptionOrderHistoryDetail(const biz_adapter::QueryOptionOrderHistoryDetail& in, QueryOptionOrderHistoryDetail* out) {
    // History records differ from the current-day ones. contract_id and the leg numbers are copied
    // as raw text with no FormatSymbol, and order_time and offer_time are copied as sent, not
    // through BackendTime.
    out->trade_date = in.trade_date();
    out->order_date = in.order_date();
    out->order_time = in.order_time();
    CopyText(out->contract_id, in.contract_id().c_str());
    out->status = in.status();
    CopyText(out->market, GetMarketName(in.market()));
    CopyText(out->secuid, in.secuid().c_str());
    CopyText(out->option_account, in.option_account().c_str());
    out->option_security_type = in.option_security_type();
    CopyText(out->option_num, in.option_num().c_str());
    CopyText(out->option_code, in.option_code().c_str());
    CopyAnsi(out->option_name, in.option_name());
    // Up to four legs are carried. Each leg's num, side and name are written on every record,
    // whatever the order's strategy, so unused legs are empty or zero only when the back end
    // leaves them unset.
    CopyText(out->comb_num, in.comb_num().c_str());
    out->comb_strategy = Low16(in.comb_strategy());
    CopyText(out->leg1_num, in.leg1_num().c_str());
    CopyText(out->leg2_num, in.leg2_num().c_str());
    CopyText(out->leg3_num, in.leg3_num().c_str());
    CopyText(out->leg4_num, in.leg4_num().c_str());
    out->currency_type = Low16(in.currency_type());
    out->price = in.price();
    out->qty = in.qty();
    out->order_amt = in.order_amt();
    out->order_frozen_amt = in.order_frozen_amt();
    out->order_unfrozen_amt = in.order_unfrozen_amt();
    out->offer_qty = in.offer_qty();
    out->offer_time = in.offer_time();
    out->cancel_qty = in.cancel_qty();
    out->match_qty = in.match_qty();
    out->match_amt = in.match_amt();
    out->cancel_flag = in.cancel_flag();
    CopyText(out->underlying_code, in.underlying_code().c_str());
    CopyAnsi(out->underlying_name, in.underlying_name());
    out->underlying_frozen_qty = in.underlying_frozen_qty();
    out->underlying_unfrozen_qty = in.underlying_unfrozen_qty();
    out->underlying_cancel_qty = in.underlying_cancel_qty();
    out->leg1_side = in.leg1_side();
    out->leg2_side = in.leg2_side();
    out->leg3_side = in.leg3_side();
    out->leg4_side = in.leg4_side();
    CopyAnsi(out->leg1_name, in.leg1_name());
    CopyAnsi(out->leg2_name, in.leg2_name());
    CopyAnsi(out->leg3_name, in.leg3_name());
    CopyAnsi(out->leg4_name, in.leg4_name());
}

// Trade history: trade_time is copied as sent, and match_id, contract_id and counter_order_id stay
// raw text. The market becomes its name through GetMarketName.
void FillQueryOptionTradeHistoryDetail(const biz_adapter::QueryOptionTradeHistoryDetail& in, QueryOptionTradeHistoryDetail* out) {
    out->trade_date = in.trade_date();
    out->trade_time = in.trade_time();
    out->order_date = in.order_date();
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    CopyText(out->contract_id, in.contract_id().c_str());
    CopyText(out->match_id, in.match_id().c_str());
    CopyText(out->market, GetMarketName(in.market()));
    CopyText(out->secuid, in.secuid().c_str());
    CopyText(out->option_account, in.option_account().c_str());
    out->option_security_type = in.option_security_type();
    out->option_security_action = in.option_security_action();
    CopyText(out->option_num, in.option_num().c_str());
    CopyAnsi(out->option_name, in.option_name());
    CopyText(out->comb_num, in.comb_num().c_str());
    out->comb_strategy = Low16(in.comb_strategy());
    CopyText(out->leg1_num, in.leg1_num().c_str());
    CopyText(out->leg2_num, in.leg2_num().c_str());
    CopyText(out->leg3_num, in.leg3_num().c_str());
    CopyText(out->leg4_num, in.leg4_num().c_str());
    out->currency_type = Low16(in.currency_type());
    CopyText(out->underlying_code, in.underlying_code().c_str());
    CopyAnsi(out->underlying_name, in.underlying_name());
    out->price = in.price();
    out->qty = in.qty();
    out->order_frozen_amt = in.order_frozen_amt();
    out->match_price = in.match_price();
    out->match_qty = in.match_qty();
    out->match_amt = in.match_amt();
    out->leg1_side = in.leg1_side();
    out->leg2_side = in.leg2_side();
    out->leg3_side = in.leg3_side();
    out->leg4_side = in.leg4_side();
    CopyAnsi(out->leg1_name, in.leg1_name());
    CopyAnsi(out->leg2_name, in.leg2_name());
    CopyAnsi(out->leg3_name, in.leg3_name());
    CopyAnsi(out->leg4_name, in.leg4_name());
}

// Exercise appointment history: volume, underlying_volume and comb_volume are copied side by side,
// and exercise_amt is not derived from volume and exercise_price.
void FillQueryExerciseAppointmentHistoryDetail(const biz_adapter::QueryExerciseAppointmentHistoryDetail& in, QueryExerciseAppointmentHistoryDetail* out) {
    out->counter_order_date = in.counter_order_date();
    out->currency_type = Low16(in.currency_type());
    CopyText(out->market, GetMarketName(in.market()));
    CopyText(out->secuid, in.secuid().c_str());
    CopyText(out->option_account, in.option_account().c_str());
    CopyText(out->option_num, in.option_num().c_str());
    CopyAnsi(out->option_name, in.option_name());
    out->options_type = in.options_type();
    CopyText(out->underlying_code, in.underlying_code().c_str());
    out->cover_flag = in.cover_flag();
    out->volume = in.volume();
    out->underlying_volume = in.underlying_volume();
    out->exercise_amt = in.exercise_amt();
    out->exercise_price = in.exercise_price();
    out->exercise_side = in.exercise_side();
    out->comb_volume = in.comb_volume();
}

// Delivery history: each fee part, paidin_com and settlement_amt arrive separately and are copied
// as sent. The fees are never summed here, so whatever relation the back end keeps between parts
// and totals is passed on unchanged.
void FillQueryOptionDeliveryHistoryDetail(const biz_adapter::QueryOptionDeliveryHistoryDetail& in, QueryOptionDeliveryHistoryDetail* out) {
    out->settlement_id = in.settlement_id();
    out->settlement_date = in.settlement_date();
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    CopyText(out->contract_id, in.contract_id().c_str());
    CopyText(out->market, GetMarketName(in.market()));
    CopyText(out->option_account, in.option_account().c_str());
    out->option_security_type = in.option_security_type();
    out->option_security_action = in.option_security_action();
    CopyText(out->option_num, in.option_num().c_str());
    CopyAnsi(out->option_name, in.option_name());
    CopyText(out->comb_num, in.comb_num().c_str());
    out->comb_strategy = Low16(in.comb_strategy());
    CopyText(out->leg1_num, in.leg1_num().c_str());
    CopyText(out->leg2_num, in.leg2_num().c_str());
    CopyText(out->leg3_num, in.leg3_num().c_str());
    CopyText(out->leg4_num, in.leg4_num().c_str());
    out->currency_type = Low16(in.currency_type());
    CopyText(out->underlying_code, in.underlying_code().c_str());
    CopyAnsi(out->underlying_name, in.underlying_name());
    out->price = in.price();
    out->qty = in.qty();
    out->order_amt = in.order_amt();
    out->match_price = in.match_price();
    out->match_qty = in.match_qty();
    out->match_amt = in.match_amt();
    out->match_cnt = in.match_cnt();
    out->stamp_duty = in.stamp_duty();
    out->handle_fee = in.handle_fee();
    out->secu_regu_fee = in.secu_regu_fee();
    out->trd_regu_fee = in.trd_regu_fee();
    out->clearing_fee = in.clearing_fee();
    out->exch_trans_fee = in.exch_trans_fee();
    out->trans_fee = in.trans_fee();
    out->exe_trans_fee = in.exe_trans_fee();
    out->paidin_com = in.paidin_com();
    out->settlement_amt = in.settlement_amt();
    out->leg1_side = in.leg1_side();
    out->leg2_side = in.leg2_side();
    out->leg3_side = in.leg3_side();
    out->leg4_side = in.leg4_side();
    CopyAnsi(out->leg1_name, in.leg1_name());
    CopyAnsi(out->leg2_name, in.leg2_name());
    CopyAnsi(out->leg3_name, in.leg3_name());
    CopyAnsi(out->leg4_name, in.leg4_name());
}

// serial_number is assigned directly rather than through CopyText as in the transfer record, and
// occur_time is copied without BackendTime.
void FillQueryExerciseDeliveryHistoryDetail(const biz_adapter::QueryExerciseDeliveryHistoryDetail& in, QueryExerciseDeliveryHistoryDetail* out) {
    out->serial_number = in.serial_number();
    out->settlement_date = in.settlement_date();
    out->occur_time = in.occur_time();
    CopyText(out->market, GetMarketName(in.market()));
    out->currency_type = Low16(in.currency_type());
    CopyText(out->option_account, in.option_account().c_str());
    out->option_security_type = in.option_security_type();
    out->option_security_action = in.option_security_action();
    out->biz_amt = in.biz_amt();
    out->fund_bln = in.fund_bln();
    out->fund_avl = in.fund_avl();
    out->frozen_margin = in.frozen_margin();
    out->unfrozen_margin = in.unfrozen_margin();
    CopyText(out->underlying_code, in.underlying_code().c_str());
    out->underlying_volume = in.underlying_volume();
    out->stamp_duty = in.stamp_duty();
    out->handle_fee = in.handle_fee();
    out->secu_regu_fee = in.secu_regu_fee();
    out->trd_regu_fee = in.trd_regu_fee();
    out->clearing_fee = in.clearing_fee();
    out->venture_fee = in.venture_fee();
    out->trans_fee = in.trans_fee();
    out->exe_trans_fee = in.exe_trans_fee();
    out->paidin_com = in.paidin_com();
    out->fee_amt = in.fee_amt();
    out->volume = in.volume();
    out->comb_volume = in.comb_volume();
    out->biz_code = in.biz_code();
}

// Contract asset history: option_code stays raw text and option_name goes through CopyAnsi. The
// previous balance, balance, available amount and margin are copied as sent.
void FillQueryOptionContractAssetHistoryDetail(const biz_adapter::QueryOptionContractAssetHistoryDetail& in, QueryOptionContractAssetHistoryDetail* out) {
    out->occur_date = in.occur_date();
    CopyText(out->market, GetMarketName(in.market()));
    out->currency_type = Low16(in.currency_type());
    CopyText(out->option_account, in.option_account().c_str());
    CopyText(out->option_num, in.option_num().c_str());
    CopyText(out->option_code, in.option_code().c_str());
    CopyAnsi(out->option_name, in.option_name());
    out->options_type = in.options_type();
    out->option_side = in.option_side();
    out->cover_flag = in.cover_flag();
    CopyText(out->underlying_code, in.underlying_code().c_str());
    out->option_prebln = in.option_prebln();
    out->option_bln = in.option_bln();
    out->option_avl = in.option_avl();
    out->option_margin = in.option_margin();
    out->comb_volume = in.comb_volume();
}

// Delivery netting history carries only the date, market, account and fee totals for one
// settlement, with no contract or leg fields.
void FillQueryOptionDeliveryNettingHistoryDetail(const biz_adapter::QueryOptionDeliveryNettingHistoryDetail& in, QueryOptionDeliveryNettingHistoryDetail* out) {
    out->settlement_date = in.settlement_date();
    CopyText(out->market, GetMarketName(in.market()));
    CopyText(out->option_account, in.option_account().c_str());
    out->stamp_duty = in.stamp_duty();
    out->handle_fee = in.handle_fee();
    out->secu_regu_fee = in.secu_regu_fee();
    out->trd_regu_fee = in.trd_regu_fee();
    out->clearing_fee = in.clearing_fee();
    out->exch_trans_fee = in.exch_trans_fee();
    out->trans_fee = in.trans_fee();
    out->exe_trans_fee = in.exe_trans_fee();
    out->paidin_com = in.paidin_com();
    out->settlement_amt = in.settlement_amt();
}

// Four leg blocks, each with num, type, side and position, come first, followed by the four names.
// leg_count is copied but does not limit which legs are written.
void FillQueryOptionCombPositionHistoryDetail(const biz_adapter::QueryOptionCombPositionHistoryDetail& in, QueryOptionCombPositionHistoryDetail* out) {
    out->occur_date = in.occur_date();
    CopyText(out->market, GetMarketName(in.market()));
    out->currency_type = Low16(in.currency_type());
    CopyText(out->secuid, in.secuid().c_str());
    CopyText(out->option_account, in.option_account().c_str());
    CopyText(out->comb_num, in.comb_num().c_str());
    out->comb_strategy = Low16(in.comb_strategy());
    CopyAnsi(out->comb_strategy_name, in.comb_strategy_name());
    out->comb_prebln = in.comb_prebln();
    out->comb_bln = in.comb_bln();
    out->comb_avl = in.comb_avl();
    out->comb_trade_frz = in.comb_trade_frz();
    out->comb_trade_ufz = in.comb_trade_ufz();
    out->comb_trade_otd = in.comb_trade_otd();
    out->comb_trade_bln = in.comb_trade_bln();
    out->comb_clearing_frz = in.comb_clearing_frz();
    out->comb_clearing_ufz = in.comb_clearing_ufz();
    out->comb_clearing_otd = in.comb_clearing_otd();
    out->comb_margin_unit = in.comb_margin_unit();
    out->comb_margin = in.comb_margin();
    out->leg_count = in.leg_count();
    CopyText(out->leg1_num, in.leg1_num().c_str());
    out->leg1_type = in.leg1_type();
    out->leg1_side = in.leg1_side();
    out->leg1_position = in.leg1_position();
    CopyText(out->leg2_num, in.leg2_num().c_str());
    out->leg2_type = in.leg2_type();
    out->leg2_side = in.leg2_side();
    out->leg2_position = in.leg2_position();
    CopyText(out->leg3_num, in.leg3_num().c_str());
    out->leg3_type = in.leg3_type();
    out->leg3_side = in.leg3_side();
    out->leg3_position = in.leg3_position();
    CopyText(out->leg4_num, in.leg4_num().c_str());
    out->leg4_type = in.leg4_type();
    out->leg4_side = in.leg4_side();
    out->leg4_position = in.leg4_position();
    CopyAnsi(out->leg1_name, in.leg1_name());
    CopyAnsi(out->leg2_name, in.leg2_name());
    CopyAnsi(out->leg3_name, in.leg3_name());
    CopyAnsi(out->leg4_name, in.leg4_name());
}

// Settlement history: trade_date and trade_time are copied as sent. The fee parts, fee_amt,
// biz_amt and fund_bln are copied one to one, none recomputed.
void FillQueryOptionSettlementHistoryDetail(const biz_adapter::QueryOptionSettlementHistoryDetail& in, QueryOptionSettlementHistoryDetail* out) {
    out->settlement_date = in.settlement_date();
    out->trade_date = in.trade_date();
    out->trade_time = in.trade_time();
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    CopyText(out->market, GetMarketName(in.market()));
    out->currency_type = in.currency_type();
    CopyText(out->option_account, in.option_account().c_str());
    out->option_security_type = in.option_security_type();
    out->option_security_action = in.option_security_action();
    CopyText(out->option_num, in.option_num().c_str());
    CopyAnsi(out->option_name, in.option_name());
    out->option_side = in.option_side();
    out->match_price = in.match_price();
    out->match_qty = in.match_qty();
    out->match_amt = in.match_amt();
    out->option_bln = in.option_bln();
    out->handle_fee = in.handle_fee();
    out->clearing_fee = in.clearing_fee();
    out->trans_fee = in.trans_fee();
    out->exe_trans_fee = in.exe_trans_fee();
    out->paidin_com = in.paidin_com();
    out->fee_amt = in.fee_amt();
    out->biz_amt = in.biz_amt();
    out->fund_bln = in.fund_bln();
}

// A strategy file record describes the rules of a combination rather than a holding. same_expdate
// and same_underlying pass through Low16, auto_split_day and opt_underlying_codes are copied as
// raw text, and all four legs get type, side, exeprc_seq, expdate_seq and position, whatever
// leg_count says.
void FillQueryOptionCombStrategyFileDetail(const biz_adapter::QueryOptionCombStrategyFileDetail& in, QueryOptionCombStrategyFileDetail* out) {
    CopyText(out->market, GetMarketName(in.market()));
    out->comb_strategy = Low16(in.comb_strategy());
    CopyAnsi(out->comb_strategy_name, in.comb_strategy_name());
    out->same_expdate = Low16(in.same_expdate());
    out->same_underlying = Low16(in.same_underlying());
    CopyText(out->auto_split_day, in.auto_split_day().c_str());
    CopyText(out->opt_underlying_codes, in.opt_underlying_codes().c_str());
    out->leg_count = in.leg_count();
    out->leg1_type = in.leg1_type();
    out->leg1_side = in.leg1_side();
    out->leg1_exeprc_seq = in.leg1_exeprc_seq();
    out->leg1_expdate_seq = in.leg1_expdate_seq();
    out->leg1_position = in.leg1_position();
    out->leg2_type = in.leg2_type();
    out->leg2_side = in.leg2_side();
    out->leg2_exeprc_seq = in.leg2_exeprc_seq();
    out->leg2_expdate_seq = in.leg2_expdate_seq();
    out->leg2_position = in.leg2_position();
    out->leg3_type = in.leg3_type();
    out->leg3_side = in.leg3_side();
    out->leg3_exeprc_seq = in.leg3_exeprc_seq();
    out->leg3_expdate_seq = in.leg3_expdate_seq();
    out->leg3_position = in.leg3_position();
    out->leg4_type = in.leg4_type();
    out->leg4_side = in.leg4_side();
    out->leg4_exeprc_seq = in.leg4_exeprc_seq();
    out->leg4_expdate_seq = in.leg4_expdate_seq();
    out->leg4_position = in.leg4_position();
}

}  // namespace ZOR

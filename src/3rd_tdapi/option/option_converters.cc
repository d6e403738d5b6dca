#include "3rd_tdapi/option/option_converters.h"

#include "3rd_tdapi/session/error_info.h"

namespace ZOR {

namespace {

// The record's message: its text in ANSI when ret_code says a failure,
// empty otherwise.
template <size_t N>
void CopyStatusMsg(char (&dst)[N], int32_t ret_code, const std::string& msg) {
    if (ret_code != 0) {
        CopyAnsi(dst, msg);
    } else {
        dst[0] = '\0';
    }
}

}  // namespace

void FillExercisePushDetail(const biz_adapter::ExercisePushDetail& in, ExercisePushDetail* out) {
    out->exercise_type = Low16(in.exercise_type());
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    out->counter_order_date = in.counter_order_date();
    out->counter_order_time = BackendTime(in.counter_order_time());
    out->counter_cancel_time = BackendTime(in.counter_cancel_time());
    out->exercise_status = in.exercise_status();
    out->oper_status = in.oper_status();
    FormatSymbol(out->symbol, in.market(), in.code());
    out->volume = in.volume();
    out->volume_canceled = in.volume_canceled();
    out->ret_code = in.ret_code();
    CopyStatusMsg(out->msg, in.ret_code(), in.msg());
}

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

void FillTransferStockPositionRecord(const biz_adapter::TransferStockPositionRecord& in,
                                     TransferStockPositionRecord* out) {
    CopyText(out->serial_number, in.serial_number().c_str());
    FormatSymbol(out->symbol, in.market(), in.code());
    out->transact_date = in.transact_date();
    out->transact_time = BackendTime(in.transact_time());
    out->transfer_type = Low16(in.transfer_type());
    out->transfer_side = Low16(in.transfer_side());
    out->transfer_status = Low16(in.transfer_status());
    out->yesterday_volume = in.yesterday_volume();
    out->today_bs_volume = in.today_bs_volume();
    out->today_pr_volume = in.today_pr_volume();
    CopyText(out->stock_cust_id, in.stock_cust_id().c_str());
    CopyText(out->stock_secuid, in.stock_secuid().c_str());
    CopyAnsi(out->status_msg, in.status_msg());
}

void FillExerciseRsp(const biz_adapter::ExerciseResponse& in, ExerciseRsp* out) {
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    out->exercise_type = Low16(in.exercise_type());
}

namespace {

template <typename Response, typename Struct>
void FillCancelIds(const Response& in, Struct* out) {
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
    CopyText(out->cl_cancel_id, in.cl_cancel_id().c_str());
}

}  // namespace

void FillCancelRsp(const biz_adapter::CancelExerciseResponse& in, CancelExerciseRsp* out) {
    FillCancelIds(in, out);
}

void FillCancelRsp(const biz_adapter::CancelCombExerciseResponse& in, CancelCombExerciseRsp* out) {
    FillCancelIds(in, out);
}

void FillCombOrderRsp(const biz_adapter::CombOrderResponse& in, CombOrderRsp* out) {
    out->comb_type = Low16(in.comb_type());
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
}

void FillCombExerciseRsp(const biz_adapter::CombExerciseResponse& in, CombExerciseRsp* out) {
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
}

void FillLockStockRsp(const biz_adapter::LockStockResponse& in, LockStockRsp* out) {
    out->lock_type = Low16(in.lock_type());
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
}

void FillTransferStockPositionRsp(const biz_adapter::TransferStockPositionResponse& in,
                                  TransferStockPositionRsp* out) {
    FormatSymbol(out->symbol, in.market(), in.code());
    out->transfer_type = Low16(in.transfer_type());
    out->transfer_side = Low16(in.transfer_side());
    out->transfer_qty = in.transfer_qty();
}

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
    CopyText(out->market, GetMarketName(in.market()));
}

void FillQueryOptionMarginRiskRsp(const biz_adapter::QueryOptionMarginRiskResponse& in,
                                  QueryOptionMarginRiskRsp* out) {
    out->rt_risk_rate = in.rt_risk_rate();
}

void FillQueryOptionMaxOrderVolumeRsp(const biz_adapter::QueryOptionMaxOrderVolumeResponse& in,
                                      QueryOptionMaxOrderVolumeRsp* out) {
    out->max_volume = in.max_volume();
}

}  // namespace ZOR

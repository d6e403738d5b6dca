/*
 * Fills the application's order, trade and fund-transfer structs from answer records, field by
 * field. FormatSymbol builds the instrument text from the market number and the code. Times go
 * through BackendTime, int16 fields through Low16, free texts through CopyAnsi and ids through
 * CopyText. None of these functions touches the account head.
 */
#include "3rd_tdapi/session/record_converters.h"

namespace ZOR {

void FormatSymbol(char* dst, size_t size, int market, const std::string& code) {
    // With a zero size there is no room even for the NUL, so nothing is written. Otherwise
    // snprintf cuts the text at size minus one: market 2 with code "000001" gives "SZ.000001", and
    // market 14 gives ".000001".
    if (size == 0) return;
    snprintf(dst, size, "%s.%s", GetMarketName(market), code.c_str());
}

void FillOrderDetail(const biz_adapter::OrderStatusDetail& in, OrderDetail* out) {
    CopyText(out->order_id, in.counter_order_id().c_str());
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
    CopyText(out->orig_order_id, in.counter_orig_order_id().c_str());
    FormatSymbol(out->symbol, in.market(), in.code());
    // Low16 keeps only the low 16 bits, so a status of 65537 arrives as 1.
    out->order_status = Low16(in.status());
    out->order_type = Low16(in.order_type());
    out->side = Low16(in.side());
    out->volume = in.qty();
    out->price = in.price();
    out->filled_volume = in.filled_qty();
    out->filled_amt = in.filled_amt();
    out->avg_filled_price = in.avg_filled_price();
    out->cancel_volume = in.cancel_qty();
    out->cancel_flag = Low16(in.cancel_flag());
    out->order_date = in.counter_order_date();
    // BackendTime divides by 1000 toward zero: 93015123 becomes 93015.
    out->order_time = BackendTime(in.counter_order_time());
    out->ret_code = in.ret_code();
    CopyAnsi(out->msg, in.msg());
    CopyText(out->secuid, in.secuid().c_str());
    CopyAnsi(out->name, in.name());
    out->freeze_amt = in.freeze_amt();
    CopyText(out->contract_id, in.contract_id().c_str());
    CopyText(out->ex_order_id, in.ex_order_id().c_str());
}

void FillTradeDetail(const biz_adapter::MatchPushDetail& in, TradeDetail* out) {
    CopyText(out->order_id, in.counter_order_id().c_str());
    CopyText(out->cl_order_id, in.cl_order_id().c_str());
    FormatSymbol(out->symbol, in.market(), in.code());
    out->order_type = Low16(in.order_type());
    out->side = Low16(in.side());
    out->report_type = Low16(in.match_type());
    // Unlike the other ids, which CopyText copies byte for byte, match_id goes through the ANSI
    // conversion.
    CopyAnsi(out->report_no, in.match_id());
    out->trade_volume = in.match_qty();
    out->trade_price = in.match_price();
    out->trade_amount = in.match_amt();
    out->trade_date = in.match_date();
    out->trade_time = BackendTime(in.match_time());
    out->ret_code = in.ret_code();
    CopyAnsi(out->msg, in.msg());
    CopyText(out->secuid, in.secuid().c_str());
    CopyAnsi(out->name, in.name());
    CopyText(out->contract_id, in.contract_id().c_str());
    CopyText(out->ex_report_no, in.ex_match_id().c_str());
    CopyText(out->ex_order_id, in.ex_order_id().c_str());
    out->margin_amt_type = Low16(in.margin_amt_type());
    out->order_price = in.order_price();
    out->order_volume = in.order_qty();
}

void FillTransferFundDetail(const biz_adapter::TransferFundRecord& in, TransferFundDetail* out) {
    CopyText(out->serial_number, in.serial_number().c_str());
    out->transact_date = in.transact_date();
    // The same conversion as order_time: a value of 143000999 is stored as 143000.
    out->transact_time = BackendTime(in.transact_time());
    out->transfer_value = in.transfer_value();
    out->transfer_side = Low16(in.transfer_side());
    out->transfer_status = Low16(in.transfer_status());
    CopyAnsi(out->remark, in.remark());
}

}  // namespace ZOR

// Answers to order entry (900005, 900007, 900009, 900011) and the two
// pushes of an order's life (trade report 900012, order status 900018).
// All run on the network thread; the structs handed to the callbacks live
// only during the call.
#include <string>

#include "3rd_tdapi/session/batch_rsp_map.h"
#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/record_converters.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/transport/logger.h"
#include "3rd_tdapi/transport/process_state.h"
#include "3rd_tdapi/transport/reused_message.h"
#include "biz_adapter.pb.h"

namespace ZOR {
namespace {

// Logs the envelope identifiers of a message dropped because its callback is not set.
#define ZOR_UNBOUND_LOG(name, h)                                                           \
    ZLOG_ERROR(name " is nullptr, seqno:{}, msgtype:{}, msg_guid:{}, cid:{}", (h).seqno(), \
               (h).msgtype(), (h).msg_guid(), (h).cid())

// Copies the detail's ids into the callback struct; CopyText cuts each one to its array's size.
void FillOrderRsp(const biz_adapter::OrderDetailRsp& d, OrderRsp* out) {
    out->order_date = d.counter_date();
    CopyText(out->order_id, d.counter_order_id().c_str());
    CopyText(out->cl_order_id, d.cl_order_id().c_str());
    CopyText(out->contract_id, d.contract_id().c_str());
    CopyText(out->ex_order_id, d.ex_order_id().c_str());
}

void FillCancelRsp(const biz_adapter::CancelDetailRsp& d, CancelRsp* out) {
    CopyText(out->order_id, d.counter_id().c_str());
    CopyText(out->cl_order_id, d.cl_order_id().c_str());
    CopyText(out->cl_cancel_id, d.cl_cancel_id().c_str());
    CopyText(out->cancel_id, d.cancel_counter_id().c_str());
    CopyText(out->ex_order_id, d.ex_order_id().c_str());
}

// Parses an answer; a part-parsed message is cleared so that an unreadable
// answer reaches the application with empty fields.
template <typename Response>
int ParseAnswer(const zor::Htpp& htpp, Response* rsp, ErrorInfo* err) {
    int r = ParseRsp(htpp, rsp, err);
    // Only an unpack failure clears the message; any other failure keeps what was parsed.
    if (r == kErrUnpackFailed) rsp->Clear();
    return r;
}

// The item's own failure (code and text in the ANSI code page).
void SetItemError(ErrorInfo* err, int32_t code, const std::string& msg) {
    // The back-end message is converted by ec::Utf8ToAnsiCStr before SetErrorInfo cuts it for
    // errmsg.
    SetErrorInfo(err, code, ec::Utf8ToAnsiCStr(msg.c_str()));
}

}  // namespace

void TraderCommonImpl::OnOrderResponse(const zor::Htpp& htpp) {
    // Callbacks are read once here, so every call made for this message goes to this set.
    const auto cb = Callbacks();
    // Without the callback the answer is dropped before parsing, and the batch count for its
    // msg_guid is not touched.
    if (!cb->on_order_rsp) {
        ZOR_UNBOUND_LOG("_on_order_rsp", htpp);
        return;
    }
    ErrorInfo err{};
    OrderRsp out{};
    biz_adapter::OrderResponse rsp;
    // The return value is not used: a failure is already in err, and an unpack failure leaves rsp
    // cleared, so out gets empty fields.
    ParseAnswer(htpp, &rsp, &err);
    // CountAnswer on this msg_guid gives the last flag passed to the callback.
    const bool is_last = _batch_rsp_map.CountAnswer(htpp.msg_guid());
    FillAccount(this, &out);
    // Only the answer-level result is reported: the detail's own ret_code is not.
    FillOrderRsp(rsp.detail(), &out);
    cb->on_order_rsp(&out, &err, htpp.seqno(), is_last);
}

void TraderCommonImpl::OnCancelResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_cancel_rsp) {
        ZOR_UNBOUND_LOG("_on_cancel_rsp", htpp);
        return;
    }
    ErrorInfo err{};
    CancelRsp out{};
    biz_adapter::CancelResponse rsp;
    ParseAnswer(htpp, &rsp, &err);
    const bool is_last = _batch_rsp_map.CountAnswer(htpp.msg_guid());
    FillAccount(this, &out);
    FillCancelRsp(rsp.detail(), &out);
    cb->on_cancel_rsp(&out, &err, htpp.seqno(), is_last);
}

void TraderCommonImpl::OnBatchOrderResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    // The batch answer ends the counting of single answers either way.
    _batch_rsp_map.Erase(htpp.msg_guid());
    if (!cb->on_order_rsp) {
        ZOR_UNBOUND_LOG("_on_order_rsp", htpp);
        return;
    }
    ErrorInfo answer_err{};
    ReusedMessage<biz_adapter::BatchOrderResponse> reused(htpp.data().size());
    const biz_adapter::BatchOrderResponse& rsp = *reused;
    const int r = ParseAnswer(htpp, reused.get(), &answer_err);
    OrderRsp out{};
    // With no items there is one callback, with the last flag set. If the parse succeeded the
    // error becomes kErrEmptyAnswer; otherwise the parse failure is passed on.
    if (rsp.details_size() == 0) {
        FillAccount(this, &out);
        if (r == 0) SetErrorInfo(&answer_err, kErrEmptyAnswer, ErrorText(kErrEmptyAnswer));
        cb->on_order_rsp(&out, &answer_err, htpp.seqno(), true);
        return;
    }
    const int n = rsp.details_size();
    for (int i = 0; i < n; ++i) {
        const biz_adapter::OrderDetailRsp& d = rsp.details(i);
        // Reset for each item so no field of the previous item carries into this one.
        out = OrderRsp{};
        ErrorInfo err{};
        // An item's own ret_code wins; otherwise a non-zero answer-level result is copied.
        // Example: three items with r 0, the second with ret_code 5, give errors 0, 5 and 0, with
        // the last flag true only on the third.
        if (d.ret_code() != 0) {
            SetItemError(&err, d.ret_code(), d.msg());
        } else if (r != 0) {
            err = answer_err;
        }
        FillAccount(this, &out);
        FillOrderRsp(d, &out);
        cb->on_order_rsp(&out, &err, htpp.seqno(), i == n - 1);
    }
}

void TraderCommonImpl::OnBatchCancelResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    // Erased before the callback check, so the count ends even when the answer is dropped.
    _batch_rsp_map.Erase(htpp.msg_guid());
    if (!cb->on_cancel_rsp) {
        ZOR_UNBOUND_LOG("_on_cancel_rsp", htpp);
        return;
    }
    ErrorInfo answer_err{};
    ReusedMessage<biz_adapter::BatchCancelResponse> reused(htpp.data().size());
    const biz_adapter::BatchCancelResponse& rsp = *reused;
    const int r = ParseAnswer(htpp, reused.get(), &answer_err);
    CancelRsp out{};
    if (rsp.details_size() == 0) {
        FillAccount(this, &out);
        // Same empty-answer rule as the order batch: the error becomes kErrEmptyAnswer only when
        // the parse succeeded.
        if (r == 0) SetErrorInfo(&answer_err, kErrEmptyAnswer, ErrorText(kErrEmptyAnswer));
        cb->on_cancel_rsp(&out, &answer_err, htpp.seqno(), true);
        return;
    }
    const int n = rsp.details_size();
    for (int i = 0; i < n; ++i) {
        const biz_adapter::CancelDetailRsp& d = rsp.details(i);
        out = CancelRsp{};
        // Unlike the order twin, an item without its own failure reports none,
        // whatever the answer's header said.
        ErrorInfo err{};
        if (d.ret_code() != 0) SetItemError(&err, d.ret_code(), d.msg());
        FillAccount(this, &out);
        FillCancelRsp(d, &out);
        cb->on_cancel_rsp(&out, &err, htpp.seqno(), i == n - 1);
    }
}

void TraderCommonImpl::OnMatchPush(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    // Both callbacks are required because a push that fails to parse goes to on_error instead of
    // on_trade_report.
    if (!cb->on_error || !cb->on_trade_report) {
        ZOR_UNBOUND_LOG("_on_error or _on_trade_report", htpp);
        return;
    }
    biz_adapter::MatchPush push;
    if (!push.ParseFromString(htpp.data())) {
        ErrorInfo err{};
        // ReportParseFailure fills err for on_error, and no trade report is sent.
        ReportParseFailure(htpp, &err);
        cb->on_error(&err, htpp.seqno());
        return;
    }
    TradeDetail out{};
    FillAccount(this, &out);
    FillTradeDetail(push.detail(), &out);
    // out is still live after the call, so the log below reads the same fields the application
    // received.
    cb->on_trade_report(&out);
    // Logged only when CriticalMsgLog is on, and only after the callback has returned.
    if (CriticalMsgLog()) {
        ZLOG_INFO(
            "OnTradeReport msg_guid:{}, account_id:{}, order_id:{}, cl_order_id:{}, symbol:{}, "
            "report_type:{}, "
            "report_no:{}, trade_date:{}, trade_time:{}",
            htpp.msg_guid(), out.account_id, out.order_id, out.cl_order_id, out.symbol,
            out.report_type, out.report_no, out.trade_date, out.trade_time);
    }
}

void TraderCommonImpl::OnOrderPush(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    // As for trade reports, both callbacks are checked before parsing, because a parse failure
    // goes to on_error.
    if (!cb->on_error || !cb->on_order_status) {
        ZOR_UNBOUND_LOG("_on_error or _on_order_status", htpp);
        return;
    }
    biz_adapter::OrderPush push;
    if (!push.ParseFromString(htpp.data())) {
        ErrorInfo err{};
        ReportParseFailure(htpp, &err);
        cb->on_error(&err, htpp.seqno());
        return;
    }
    OrderDetail out{};
    FillAccount(this, &out);
    FillOrderDetail(push.detail(), &out);
    // The log below reads out after this call, so it shows the fields the application received.
    cb->on_order_status(&out);
    if (CriticalMsgLog()) {
        ZLOG_INFO(
            "OnOrderStatus msg_guid:{}, account_id:{}, order_id:{}, cl_order_id:{}, symbol:{}, "
            "order_status:{}, "
            "order_date:{}, order_time:{}",
            htpp.msg_guid(), out.account_id, out.order_id, out.cl_order_id, out.symbol,
            out.order_status, out.order_date, out.order_time);
    }
}

}  // namespace ZOR

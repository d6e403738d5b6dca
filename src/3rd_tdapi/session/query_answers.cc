// Answers to the common queries (orders, trades, fund-transfer history) and
// to the two fund operations. Run on the network thread; no handler calls
// _on_error: every failure reaches the query's own callback.
//
// List answers come as one callback per record. A paged list answer marked
// `finished` with a page size (qry_num) is closed by an extra 14020 call
// with is_last and an empty position; otherwise its last record carries
// is_last. An empty answer is a single 14020 call with is_last.
#include <string>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/record_converters.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/transport/logger.h"
#include "biz_adapter.pb.h"

namespace ZOR {
namespace {

#define ZOR_UNBOUND_LOG(name, h)                                                           \
    ZLOG_ERROR(name " is nullptr, seqno:{}, msgtype:{}, msg_guid:{}, cid:{}", (h).seqno(), \
               (h).msgtype(), (h).msg_guid(), (h).cid())

// Back-end codes that mean an empty result.
bool IsEmptyResultCode(int code) { return code == 4011 || code == 12032; }

void SetNoData(ErrorInfo* err) { SetErrorInfo(err, kErrNoData, ErrorText(kErrNoData)); }

template <typename Response>
int ParseAnswer(const zor::Htpp& htpp, Response* rsp, ErrorInfo* err) {
    int r = ParseRsp(htpp, rsp, err);
    if (r == kErrUnpackFailed) rsp->Clear();  // no half-read records
    return r;
}

// Delivers a paged list answer. `records` is the repeated field, `fill`
// converts one record, `call(out, err, is_last, pos_str)` calls the user.
template <typename Out, typename Records, typename Fill, typename Call>
void DeliverPaged(TraderCommonImpl* session, int r, ErrorInfo* err, const std::string& pos_str,
                  int32_t qry_num, bool finished, const Records& records, Fill fill, Call call) {
    Out out{};
    FillAccount(session, &out);
    if (r != 0) {
        call(&out, err, true, pos_str.c_str());
        return;
    }
    const int n = records.size();
    const bool closing = n == 0 || (finished && qry_num != 0);
    for (int i = 0; i < n; ++i) {
        fill(records.Get(i), &out);
        call(&out, err, i == n - 1 && !closing, pos_str.c_str());
    }
    if (!closing) return;
    if (n > 0) {
        out = Out{};
        FillAccount(session, &out);
    }
    SetNoData(err);
    call(&out, err, true, "");
}

// A list answer without paging: 4011 and 12032 read as "no data".
template <typename Out, typename Records, typename Fill, typename Call>
void DeliverList(TraderCommonImpl* session, int r, ErrorInfo* err, const Records& records,
                 Fill fill, Call call) {
    Out out{};
    FillAccount(session, &out);
    if (r != 0 || records.size() == 0) {
        if (r == 0 || IsEmptyResultCode(r)) SetNoData(err);
        call(&out, err, true);
        return;
    }
    const int n = records.size();
    for (int i = 0; i < n; ++i) {
        fill(records.Get(i), &out);
        call(&out, err, i == n - 1);
    }
}

}  // namespace

void TraderCommonImpl::OnQueryOrderListResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_query_order_rsp) {
        ZOR_UNBOUND_LOG("_on_query_order_rsp", htpp);
        return;
    }
    ErrorInfo err{};
    biz_adapter::QueryOrderListResponse rsp;
    const int r = ParseAnswer(htpp, &rsp, &err);
    const int id = htpp.seqno();
    DeliverPaged<OrderDetail>(this, r, &err, rsp.pos_str(), rsp.qry_num(), rsp.finished(),
                              rsp.details(), FillOrderDetail,
                              [&](OrderDetail* o, ErrorInfo* e, bool last, const char* pos) {
                                  cb->on_query_order_rsp(o, e, id, last, pos);
                              });
}

void TraderCommonImpl::OnQueryTradeListResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_query_trade_rsp) {
        ZOR_UNBOUND_LOG("_on_query_trade_rsp", htpp);
        return;
    }
    ErrorInfo err{};
    biz_adapter::QueryTradeListResponse rsp;
    const int r = ParseAnswer(htpp, &rsp, &err);
    const int id = htpp.seqno();
    DeliverPaged<TradeDetail>(this, r, &err, rsp.pos_str(), rsp.qry_num(), rsp.finished(),
                              rsp.details(), FillTradeDetail,
                              [&](TradeDetail* o, ErrorInfo* e, bool last, const char* pos) {
                                  cb->on_query_trade_rsp(o, e, id, last, pos);
                              });
}

void TraderCommonImpl::OnQueryTradeListByOrderResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_query_trade_rsp) {
        ZOR_UNBOUND_LOG("_on_query_trade_rsp", htpp);
        return;
    }
    ErrorInfo err{};
    biz_adapter::QueryTradeListByOrderResponse rsp;
    const int r = ParseAnswer(htpp, &rsp, &err);
    const int id = htpp.seqno();
    DeliverList<TradeDetail>(
        this, r, &err, rsp.details(), FillTradeDetail,
        [&](TradeDetail* o, ErrorInfo* e, bool last) { cb->on_query_trade_rsp(o, e, id, last, ""); });
}

void TraderCommonImpl::OnQueryOrderResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_query_order_rsp) {
        ZOR_UNBOUND_LOG("_on_query_order_rsp", htpp);
        return;
    }
    ErrorInfo err{};
    OrderDetail out{};
    FillAccount(this, &out);
    biz_adapter::QueryOrderResponse rsp;
    const int r = ParseAnswer(htpp, &rsp, &err);
    if (IsEmptyResultCode(r)) {
        SetNoData(&err);
    } else if (r == 0 && rsp.has_detail()) {
        FillOrderDetail(rsp.detail(), &out);
    } else if (r == 0) {
        SetNoData(&err);
    }
    cb->on_query_order_rsp(&out, &err, htpp.seqno(), true, "");
}

void TraderCommonImpl::OnQueryJZJYFundResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_query_jzjy_fund_rsp) {
        ZOR_UNBOUND_LOG("_on_query_jzjy_fund_rsp", htpp);
        return;
    }
    ErrorInfo err{};
    biz_adapter::QueryJZJYFundResponse rsp;
    ParseAnswer(htpp, &rsp, &err);
    cb->on_query_jzjy_fund_rsp(rsp.detail().avail_balance(), &err, htpp.seqno());
}

void TraderCommonImpl::OnTransferFundInAndOutResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_transfer_fund_rsp) {
        ZOR_UNBOUND_LOG("_on_transfer_fund_rsp", htpp);
        return;
    }
    ErrorInfo err{};
    biz_adapter::TransferFundInAndOutResponse rsp;
    ParseAnswer(htpp, &rsp, &err);
    cb->on_transfer_fund_rsp(rsp.transfer_value(), &err, htpp.seqno());
}

void TraderCommonImpl::OnQueryTransferFundHistoryResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_query_transfer_fund_history_rsp) {
        ZOR_UNBOUND_LOG("_on_query_transfer_fund_history_rsp", htpp);
        return;
    }
    ErrorInfo err{};
    biz_adapter::QueryTransferFundHistoryResponse rsp;
    const int r = ParseAnswer(htpp, &rsp, &err);
    TransferFundDetail out{};
    FillAccount(this, &out);
    if (r != 0 || rsp.details_size() == 0) {
        if (r == 0) SetNoData(&err);
        cb->on_query_transfer_fund_history_rsp(&out, &err, htpp.seqno(), true);
        return;
    }
    const int n = rsp.details_size();
    for (int i = 0; i < n; ++i) {
        FillTransferFundDetail(rsp.details(i), &out);
        cb->on_query_transfer_fund_history_rsp(&out, &err, htpp.seqno(), i == n - 1);
    }
}

}  // namespace ZOR

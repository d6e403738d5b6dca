// Answers to the common queries (orders, trades, fund-transfer history) and
// to the two fund operations. Run on the network thread; no handler calls
// _on_error: every failure reaches the query's own callback.
//
// List answers come as one callback per record. A paged list answer marked
// `finished` with a page size (qry_num) is closed by an extra 14020 call
// with is_last and an empty position; otherwise its last record carries
// is_last. An empty answer is a single 14020 call with is_last.
#include <string>

#include "3rd_tdapi/session/answer_path.h"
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

// The order and trade lists: paged, closed by a 14020 call only when
// finished with a page size; a refusal keeps the answer's position.
ListRule PagedByCount() {
    ListRule rule;
    rule.ending = Ending::kPagedByCount;
    rule.failure_pos = true;
    return rule;
}

// A list answer of a common query into one of the bound callbacks
// cb(S*, ErrorInfo*, int, bool, const char*); fill(record, S*); pos(rsp, i, S)
// the record calls' pos_str.
template <typename Rsp, typename S, typename Fill, typename Pos, typename Callback>
void DeliverQueryList(TraderCommonImpl* session, const zor::Htpp& htpp, const ListRule& rule, Fill fill, Pos pos,
                      const Callback& cb) {
    const int id = htpp.seqno();
    DeliverListAnswer<Rsp, S>(
        session, htpp, rule, [](const Rsp& r) -> const auto& { return r.details(); },
        [&](const Rsp&, const auto& in, S* out) { fill(in, out); }, pos,
        [&](S* o, ErrorInfo* e, bool last, const char* pos) { cb(o, e, id, last, pos); });
}

// A list without paging: the back end's 4011 and 12032 read as "no data".
ListRule PlainList() {
    ListRule rule;
    rule.no_data_codes = true;
    return rule;
}

}  // namespace

void TraderCommonImpl::OnQueryOrderListResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_query_order_rsp) {
        ZOR_UNBOUND_LOG("_on_query_order_rsp", htpp);
        return;
    }
    DeliverQueryList<biz_adapter::QueryOrderListResponse, OrderDetail>(this, htpp, PagedByCount(),
                                                                      FillOrderDetail, AnswerPos{},
                                                                      cb->on_query_order_rsp);
}

void TraderCommonImpl::OnQueryTradeListResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_query_trade_rsp) {
        ZOR_UNBOUND_LOG("_on_query_trade_rsp", htpp);
        return;
    }
    DeliverQueryList<biz_adapter::QueryTradeListResponse, TradeDetail>(this, htpp, PagedByCount(),
                                                                       FillTradeDetail, AnswerPos{},
                                                                       cb->on_query_trade_rsp);
}

void TraderCommonImpl::OnQueryTradeListByOrderResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_query_trade_rsp) {
        ZOR_UNBOUND_LOG("_on_query_trade_rsp", htpp);
        return;
    }
    // Every call passes "" as pos_str, whatever the answer holds.
    DeliverQueryList<biz_adapter::QueryTradeListByOrderResponse, TradeDetail>(this, htpp, PlainList(),
                                                                              FillTradeDetail, NoPos{},
                                                                              cb->on_query_trade_rsp);
}

void TraderCommonImpl::OnQueryOrderResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_query_order_rsp) {
        ZOR_UNBOUND_LOG("_on_query_order_rsp", htpp);
        return;
    }
    const int id = htpp.seqno();
    DeliverDetailAnswer<biz_adapter::QueryOrderResponse, OrderDetail>(
        this, htpp, [](const biz_adapter::OrderStatusDetail& in, OrderDetail* out) { FillOrderDetail(in, out); },
        [&](OrderDetail* o, ErrorInfo* e, bool last, const char* pos) {
            cb->on_query_order_rsp(o, e, id, last, pos);
        });
}

void TraderCommonImpl::OnQueryJZJYFundResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_query_jzjy_fund_rsp) {
        ZOR_UNBOUND_LOG("_on_query_jzjy_fund_rsp", htpp);
        return;
    }
    ErrorInfo err{};
    biz_adapter::QueryJZJYFundResponse rsp;
    if (!ParseAnswer(htpp, &rsp, &err).whole) rsp.Clear();  // nothing half-read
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
    if (!ParseAnswer(htpp, &rsp, &err).whole) rsp.Clear();  // nothing half-read
    cb->on_transfer_fund_rsp(rsp.transfer_value(), &err, htpp.seqno());
}

void TraderCommonImpl::OnQueryTransferFundHistoryResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_query_transfer_fund_history_rsp) {
        ZOR_UNBOUND_LOG("_on_query_transfer_fund_history_rsp", htpp);
        return;
    }
    using Rsp = biz_adapter::QueryTransferFundHistoryResponse;
    const int id = htpp.seqno();
    ListRule rule;
    DeliverListAnswer<Rsp, TransferFundDetail>(
        this, htpp, rule, [](const Rsp& r) -> const auto& { return r.details(); },
        [](const Rsp&, const biz_adapter::TransferFundRecord& in, TransferFundDetail* out) {
            FillTransferFundDetail(in, out);
        },
        NoPos{},
        [&](TransferFundDetail* o, ErrorInfo* e, bool last, const char*) {
            cb->on_query_transfer_fund_history_rsp(o, e, id, last);
        });
}

}  // namespace ZOR

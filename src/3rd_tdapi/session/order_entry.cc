// Order entry of the trading session: one order, one cancel, batches of
// orders and cancels, and the cancel of all open orders. Each runs on the
// caller's thread up to a queued request and returns 0 or an error code
// (text in the calling thread's ErrorInfo).
#include <string>

#include "3rd_tdapi/session/batch_rsp_map.h"
#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/request_guid.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/session/validators.h"
#include "3rd_tdapi/transport/logger.h"
#include "biz_adapter.pb.h"
#include "ec/text.h"

namespace ZOR {
namespace {

constexpr int32_t kOrderRequestType = 900004;
constexpr int32_t kBatchOrderRequestType = 900006;
constexpr int32_t kCancelRequestType = 900008;
constexpr int32_t kBatchCancelRequestType = 900010;
constexpr int32_t kBatchCancelAllRequestType = 900230;
constexpr int kMaxBatchItems = 500;
constexpr int32_t kExtTypeOrigOrderReq = 2;  // kMsgExtType_OrigOrderReq

// Market number and code (UTF-8) of a checked "market.code" symbol, read
// within the field's width.
template <size_t N>
void SplitSymbol(const char (&field)[N], int32_t* market, std::string* code) {
    const FieldText<N> symbol(field);
    SymbolView parts;
    SplitSymbolView(symbol.c_str(), &parts);
    *market = parts.market_code;
    AssignUtf8(code, parts.code, parts.code_len);
}


void FillOrderDetailReq(const HeaderSnapshot& snap, const OrderReq& req,
                        biz_adapter::OrderDetailReq* detail) {
    int32_t market = 0;
    SplitSymbol(req.symbol, &market, detail->mutable_code());
    detail->set_market(market);
    detail->set_side(req.side);
    detail->set_order_type(req.order_type);
    detail->set_order_flag(req.order_flag);
    detail->set_price(req.price);
    detail->set_qty(req.volume);
    AssignField(detail->mutable_cl_order_id(), req.cl_order_id);
    // An account without a shareholder account of that market still sends.
    FindSecuidOfMarket(snap, market, detail->mutable_secuid());
    detail->set_policy_id(static_cast<int32_t>(req.policy_id));
}

void FillCancelDetailReq(const CancelReq& req, bool attach, biz_adapter::CancelDetailReq* detail) {
    AssignField(detail->mutable_cl_order_id(), req.cl_order_id);
    AssignField(detail->mutable_cl_cancel_id(), req.cl_cancel_id);
    AssignField(detail->mutable_counter_id(), req.order_id);
    if (!attach) return;
    // The back end of this account needs the order being cancelled.
    detail->set_ext_type(kExtTypeOrigOrderReq);
    biz_adapter::OrderDetailReq target;
    int32_t market = 0;
    SplitSymbol(req.symbol, &market, target.mutable_code());
    target.set_market(market);
    target.set_side(req.side);
    target.set_order_type(req.order_type);
    target.set_price(req.price);
    target.set_qty(req.volume);
    OwnProtobufWork own;  // a runtime complaint here is the library's
    target.SerializeToString(detail->mutable_ext_param());
}

template <typename Request>
int RecordAndSendBatch(TraderCommonImpl* session, const HeaderSnapshot& snap,
                       const std::string& guid, int accepted, Request& request, int32_t msgtype,
                       int request_id) {
    // The record goes in before the send: the first answer may come back
    // before SendMsg returns. It stays after a failed send and expires.
    BatchRspMap& map = session->batch_rsp_map();
    map.Put(guid, BatchRspRecord{0, BatchRspNow(), accepted});
    int rc = SendOwnReq(session, snap, request, msgtype, request_id, guid.c_str());
    if (map.Size() > kBatchRspPruneAbove) {
        const int64_t now = BatchRspNow();
        map.EraseIf(
            [now](const std::string&, const BatchRspRecord& r) { return BatchRspExpired(now, r); });
    }
    return rc;
}

}  // namespace

int TraderCommonImpl::Order(OrderReq* req, int request_id) {
    ClearLastError();
    if (int rc = CheckSession(this, request_id)) return rc;
    if (int rc = CheckOrderItem(req, 0)) return rc;
    if (int rc = CheckOrderFlag(req->order_flag, 0)) return rc;
    // One request per thread, cleared and refilled: its strings keep their
    // storage from call to call. (Clearing the message itself would free
    // the detail.) The header is not part of it: SendOwnReq puts the
    // session's serialized header in front.
    thread_local biz_adapter::OrderRequest msg;
    biz_adapter::OrderDetailReq* detail = msg.mutable_detail();
    detail->Clear();
    // One snapshot of the session's login state for the whole request.
    const HeaderSnapshot& snap = CurrentHeader(this);
    FillOrderDetailReq(snap, *req, detail);
    AssignRequestGuid(detail->mutable_order_uuid());
    detail->set_share_property(req->share_property);
    return SendOwnReq(this, snap, msg, kOrderRequestType, request_id);
}

int TraderCommonImpl::Cancel(CancelReq* req, int request_id) {
    ClearLastError();
    if (int rc = CheckSession(this, request_id)) return rc;
    bool attach = false;
    if (int rc = CheckCancelItem(this, req, 0, &attach)) return rc;
    thread_local biz_adapter::CancelRequest msg;  // storage kept, as for orders
    biz_adapter::CancelDetailReq* detail = msg.mutable_detail();
    detail->Clear();
    FillCancelDetailReq(*req, attach, detail);
    AssignRequestGuid(detail->mutable_cancel_uuid());
    return SendOwnReq(this, CurrentHeader(this), msg, kCancelRequestType, request_id);
}

int TraderCommonImpl::BatchOrder(OrderReq* orders, int count, int request_id) {
    ClearLastError();
    if (int rc = CheckSession(this, request_id)) return rc;
    if (orders == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, orders is null");
    if (count <= 0) return RaiseError(kErrInvalidParam, "Invalid param, count:%d <= 0", count);
    if (count > kMaxBatchItems)
        return RaiseError(kErrExceedMax, "Exceed max order num, count:%d > max:%d", count,
                          kMaxBatchItems);

    const std::string guid = NewRequestGuid();
    const HeaderSnapshot& snap = CurrentHeader(this);
    biz_adapter::BatchOrderRequest msg;
    int accepted = 0;
    for (int i = 0; i < count; ++i) {
        // A failing item is skipped; its text stays in the log (and in the
        // calling thread's record, so the caller can learn of it).
        if (CheckOrderItem(&orders[i], i) != 0) continue;
        if (CheckOrderFlag(orders[i].order_flag, i) != 0) continue;
        biz_adapter::OrderDetailReq* detail = msg.add_details();
        FillOrderDetailReq(snap, orders[i], detail);
        detail->set_order_uuid(guid + "_" + std::to_string(accepted));
        ++accepted;
    }
    if (accepted <= 0)
        return RaiseError(kErrInvalidParam, "No valid order, validOrderNum:%d <= 0", accepted);
    return RecordAndSendBatch(this, snap, guid, accepted, msg, kBatchOrderRequestType,
                              request_id);
}

int TraderCommonImpl::BatchCancel(CancelReq* cancels, int count, int request_id) {
    ClearLastError();
    if (int rc = CheckSession(this, request_id)) return rc;
    if (cancels == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, cancels is null");
    if (count <= 0) return RaiseError(kErrInvalidParam, "Invalid param, count:%d <= 0", count);
    if (count > kMaxBatchItems)
        return RaiseError(kErrExceedMax, "Exceed max cancel num, count:%d > max:%d", count,
                          kMaxBatchItems);

    const std::string guid = NewRequestGuid();
    biz_adapter::BatchCancelRequest msg;
    int accepted = 0;
    for (int i = 0; i < count; ++i) {
        bool attach = false;
        if (CheckCancelItem(this, &cancels[i], i, &attach) != 0) continue;
        biz_adapter::CancelDetailReq* detail = msg.add_details();
        FillCancelDetailReq(cancels[i], attach, detail);
        detail->set_cancel_uuid(guid + "_" + std::to_string(accepted));
        ++accepted;
    }
    if (accepted <= 0)
        return RaiseError(kErrInvalidParam, "No valid order, validCancelNum:%d <= 0", accepted);
    return RecordAndSendBatch(this, CurrentHeader(this), guid, accepted, msg,
                              kBatchCancelRequestType, request_id);
}

int TraderCommonImpl::BatchCancelAll(BatchCancelAllReq* req, int request_id) {
    ClearLastError();
    if (req == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, cancels is null");
    if (int rc = CheckSession(this, request_id)) return rc;
    biz_adapter::BatchCancelAllRequest msg;
    // Ids the application may hand back as the login answer gave them.
    if (int rc = PassedBackField(KeptKind::kCustId, "cust_id", req->cust_id, msg.mutable_cust_id()))
        return rc;
    if (int rc = PassedBackField(KeptKind::kSecuid, "secu_id", req->secu_id, msg.mutable_secu_id()))
        return rc;
    msg.set_market(req->market);
    const std::string symbol = RawField(req->symbol);
    if (!symbol.empty()) {
        // Only the code goes out; the market part just has to be valid.
        SymbolView parts;
        if (int rc = CheckSymbolView(symbol.c_str(), true, &parts)) return rc;
        AssignUtf8(msg.mutable_code(), parts.code, parts.code_len);
    }
    return SendOwnReq(this, CurrentHeader(this), msg, kBatchCancelAllRequestType, request_id);
}

}  // namespace ZOR

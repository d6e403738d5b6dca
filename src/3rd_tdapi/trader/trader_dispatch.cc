// The answer dispatcher of the stock and credit interface and its handlers
// (network thread).
#include <string>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/trader/answer_delivery.h"
#include "3rd_tdapi/trader/stock_credit_answers.h"
#include "3rd_tdapi/trader/trader_api_impl.h"
#include "3rd_tdapi/trader/trader_messages.h"
#include "3rd_tdapi/transport/logger.h"

namespace ZOR {

void TraderApiImpl::OnMsg(const zor::Htpp& htpp) {
    if (spi() == nullptr) {
        ZLOG_ERROR(
            "TraderSpi callback object not register, seqno:{}, msgtype:{}, msg_guid:{}, cid:{}",
            htpp.seqno(), htpp.msgtype(), htpp.msg_guid(), htpp.cid());
        return;
    }
    if (OnMicroServiceMsg(htpp)) return;                // the micro-service answers
    if (DispatchStockCreditAnswer(this, htpp)) return;  // ETF, fund, HK, IPO and credit answers
    // The rows below catch what those handlers leave: no answer of the
    // interface's types is dropped or passed on as an empty success.
    switch (htpp.msgtype()) {
        case biz_adapter::kCreditNoTradeResponse:
            return OnCreditNoTradeResponse(htpp);
#define ZOR_ANSWER_CASE(ns, Name, Struct, Callback) \
    case ns::k##Name##Response:                     \
        return OnUnconvertedAnswer<ns::Name##Response, Struct>(htpp, &TraderSpi::Callback);
            ZOR_TRADER_ANSWER_ROWS(ZOR_ANSWER_CASE)
#undef ZOR_ANSWER_CASE
#define ZOR_MS_ANSWER_CASE(Type, Struct, Callback) \
    case Type:                                     \
        return OnMicroServiceAnswer<Struct>(htpp, &TraderSpi::Callback);
            ZOR_TRADER_MS_ANSWER_ROWS(ZOR_MS_ANSWER_CASE)
#undef ZOR_MS_ANSWER_CASE
        default:
            return OnOtherMsg(htpp);
    }
}

void TraderApiImpl::OnOtherMsg(const zor::Htpp& htpp) {
    ZLOG_ERROR("[TraderApi] Receive unsupported msgtype:{}, seqno:{}, msg_guid:{}, cid:{}",
               htpp.msgtype(), htpp.seqno(), htpp.msg_guid(), htpp.cid());
}

// 900055 answers both CreditNoTrade and CreditStockBack; the GUIDs that
// CreditStockBack recorded tell them apart.
void TraderApiImpl::OnCreditNoTradeResponse(const zor::Htpp& htpp) {
    ErrorInfo err{};
    biz_adapter::CreditNoTradeResponse rsp;
    ParseRsp(htpp, &rsp, &err);  // its ErrorInfo travels with the answer either way
    auto fill = [&](auto* out) {
        ResetAnswer(&_session, out);
        CopyText(out->cl_order_id, rsp.cl_order_id().c_str());
        CopyText(out->counter_order_id, rsp.counter_order_id().c_str());
        CopyText(out->contract_id, rsp.contract_id().c_str());
    };
    TraderSpi* cb = spi();
    if (!_pending_guids.Contains(htpp.msg_guid())) {
        CreditNoTradeRsp out;
        fill(&out);
        cb->OnCreditNoTradeRsp(&out, &err, htpp.seqno());
        return;
    }
    _pending_guids.Erase(htpp.msg_guid());
    CreditStockBackRsp out;
    fill(&out);
    cb->OnCreditStockBackRsp(&out, &err, htpp.seqno());
}

// An answer whose record conversion is not part of this build: the parse
// and the back end's failures reach the callback as they are; a successful
// answer reaches it as 14030, never as an empty success.
template <typename Response, typename Struct, typename Callback>
void TraderApiImpl::OnUnconvertedAnswer(const zor::Htpp& htpp, Callback callback) {
    Struct out;
    ResetAnswer(&_session, &out);
    ErrorInfo err{};
    Response rsp;
    if (ParseRsp(htpp, &rsp, &err) == 0) {
        FormatErrorInfo(&err, kErrNotSupported, "Answer msgtype:%d is not converted by this build",
                        htpp.msgtype());
        ZLOG_ERROR("Answer msgtype:{} is not converted by this build, seqno:{}", htpp.msgtype(),
                   htpp.seqno());
    }
    CallSpi(spi(), callback, &out, &err, htpp.seqno(), true, "");
}

// A micro-service answer of this interface goes to the micro-service
// handlers; one they do not take (or all, in a build without them) reaches
// its callback as not decoded rather than being lost.
template <typename Struct, typename Callback>
void TraderApiImpl::OnMicroServiceAnswer(const zor::Htpp& htpp, Callback callback) {
    Struct out;
    ResetAnswer(&_session, &out);
    ErrorInfo err{};
    FormatErrorInfo(&err, kErrNotSupported,
                    "Micro-service answer msgtype:%d is not decoded by this build", htpp.msgtype());
    ZLOG_ERROR("Micro-service answer msgtype:{} is not decoded by this build, seqno:{}",
               htpp.msgtype(), htpp.seqno());
    CallSpi(spi(), callback, &out, &err, htpp.seqno(), true, "");
}

}  // namespace ZOR

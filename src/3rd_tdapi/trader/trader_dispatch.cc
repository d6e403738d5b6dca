// The answer dispatcher of the stock and credit interface and its handlers
// (network thread).
#include <string>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/answer_path.h"
#include "3rd_tdapi/trader/stock_credit_answers.h"
#include "3rd_tdapi/trader/trader_api_impl.h"
#include "3rd_tdapi/transport/logger.h"

namespace ZOR {

void TraderApiImpl::OnMsg(const zor::Htpp& htpp) {
    // One read per message: every call this message makes goes to this object.
    _msg_spi = registered_spi();
    if (_msg_spi == nullptr) {
        ZLOG_ERROR(
            "TraderSpi callback object not register, seqno:{}, msgtype:{}, msg_guid:{}, cid:{}",
            htpp.seqno(), htpp.msgtype(), htpp.msg_guid(), htpp.cid());
        return;
    }
    if (OnMicroServiceMsg(htpp)) return;                // the micro-service answers
    if (DispatchStockCreditAnswer(this, htpp)) return;  // ETF, fund, HK, IPO and credit answers
    if (htpp.msgtype() == biz_adapter::kCreditNoTradeResponse) return OnCreditNoTradeResponse(htpp);
    OnOtherMsg(htpp);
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
    // Its ErrorInfo travels with the answer either way; the ids too, unless
    // the answer did not parse.
    const bool whole = ParseAnswer(htpp, &rsp, &err).whole;
    auto fill = [&](auto* out) {
        ResetAnswer(&_session, out);
        if (!whole) return;
        CopyText(out->cl_order_id, rsp.cl_order_id().c_str());
        CopyText(out->counter_order_id, rsp.counter_order_id().c_str());
        CopyText(out->contract_id, rsp.contract_id().c_str());
    };
    if (!_pending_guids.Contains(htpp.msg_guid())) {
        CreditNoTradeRsp out;
        fill(&out);
        CallSpi(spi(), &TraderSpi::OnCreditNoTradeRsp, &out, &err, htpp.seqno(), true, "");
        return;
    }
    _pending_guids.Erase(htpp.msg_guid());
    CreditStockBackRsp out;
    fill(&out);
    CallSpi(spi(), &TraderSpi::OnCreditStockBackRsp, &out, &err, htpp.seqno(), true, "");
}

}  // namespace ZOR

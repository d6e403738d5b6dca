// The session's handlers of the gateway's own messages and of the common
// notices: gateway errors (502), risk control (90), risk notices (92),
// fail-back pushes (900001) and the answer to a request the back end does
// not know (900117). All run on the network thread.
#include <strings.h>

#include <cstdlib>
#include <string>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/transport/logger.h"
#include "ec/text.h"
#include "biz_adapter.pb.h"
#include "htpp.pb.h"

namespace ZOR {
namespace {

// Compared with the inner message type of a gateway error: when the refused request was of this
// type, OnGWErrorRsp answers through on_login instead of on_error.
constexpr int32_t kLoginRequestType = 900002;

// Logs the identity fields of the envelope h when a needed callback is unbound; name is pasted
// into the format as a string literal, so it must be one.
#define ZOR_UNBOUND_LOG(name, h)                                                           \
    ZLOG_ERROR(name " is nullptr, seqno:{}, msgtype:{}, msg_guid:{}, cid:{}", (h).seqno(), \
               (h).msgtype(), (h).msg_guid(), (h).cid())

// Fills err with the fixed text ErrorText gives for code, used wherever no server text is carried.
void SetFixedError(ErrorInfo* err, int code) { SetErrorInfo(err, code, ErrorText(code)); }

// A decimal text as the C library reads it, saturated to 64 bits.
long long DecimalValue(const std::string& text) { return strtoll(text.c_str(), nullptr, 10); }

}  // namespace

// Maps the gateway's own error numbers 225 to 230 onto the session's codes; any other number
// passes through unchanged, which ParseGWErrorRsp uses to tell whether a fixed text exists.
// Example: 229 gives kErrGWCannotHandle, while 500 stays 500 and keeps the gateway's message.
int GatewayErrorCode(int ret_code) {
    switch (ret_code) {
        case 225:  // kGWErrorNo_RouteError
        case 228:  // kGWErrorNo_PBDecodeError: reported as a routing failure
            return kErrGWRoute;
        case 226:  // kGWErrorNo_LogicError
            return kErrGWLogic;
        case 227:  // kGWErrorNo_KeyFieldError
            return kErrGWKeyField;
        case 229:  // kGWErrorNo_UnknownMsgError
            return kErrGWCannotHandle;
        case 230:  // kGWErrorNo_UpLimitError
            return kErrGWFlowLimit;
        default:
            return ret_code;
    }
}

int ParseGWErrorRsp(const zor::Htpp& htpp, int* inner_msgtype, ErrorInfo* error) {
    zor::GWErrorRsp rsp;
    // On a failed decode inner_msgtype is left untouched, so a caller that preset it to 0 sends
    // the error through on_error.
    if (!rsp.ParseFromString(htpp.data())) {
        ZLOG_ERROR("Decode GWErrorRsp failed, htpp: {}", htpp.ShortDebugString());
        SetFixedError(error, kErrUnpackFailed);
        return kErrUnpackFailed;
    }
    if (inner_msgtype != nullptr) *inner_msgtype = rsp.msgtype();
    ZLOG_ERROR("GW return GWErrorRsp, htppRsp: {}", htpp.ShortDebugString());
    const int code = GatewayErrorCode(rsp.ret_code());
    // A changed code means a known gateway error with a fixed text; an unchanged one keeps the
    // gateway's own ret_msg.
    if (code != rsp.ret_code()) {
        SetFixedError(error, code);
    } else {
        // The gateway writes UTF-8; the caller reads every text in the ANSI code page.
        SetErrorInfo(error, code, ec::Utf8ToAnsiCStr(rsp.ret_msg().c_str()));
    }
    return code;
}

void TraderCommonImpl::OnGWErrorRsp(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    // Both callbacks must be bound before either is used, since which one answers is known only
    // after decoding; otherwise the message is only logged.
    if (!cb->on_error || !cb->on_login) {
        ZOR_UNBOUND_LOG("_on_error or _on_login", htpp);
        return;
    }
    ErrorInfo err{};
    int inner = 0;
    ParseGWErrorRsp(htpp, &inner, &err);
    if (inner == kLoginRequestType) {
        // The gateway refused the business login itself.
        LoginRsp out{};
        // The login answer is filled by FillAccount from this session before the error goes out
        // with it.
        FillAccount(this, &out);
        cb->on_login(&out, &err);
        return;
    }
    cb->on_error(&err, htpp.seqno());
}

void TraderCommonImpl::OnRiskControlMsg(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_error) {
        ZOR_UNBOUND_LOG("_on_error", htpp);
        return;
    }
    ErrorInfo err{};
    zor::RiskControlMsg msg;
    if (!msg.ParseFromString(htpp.data())) {
        ZLOG_ERROR("Decode RiskControlMsg failed, htpp: {}", htpp.ShortDebugString());
        SetFixedError(&err, kErrUnpackFailed);
    } else if (msg.order().size() >= 7 && strncasecmp(msg.order().c_str(), "disable", 7) == 0) {
        SetFixedError(&err, kErrAccountDisabled);
    } else {
        // Any other order is logged and dropped: no callback runs.
        ZLOG_ERROR("GW return unsupported RiskControlMsg, htppRsp: {}", htpp.ShortDebugString());
        return;
    }
    cb->on_error(&err, htpp.seqno());
}

void TraderCommonImpl::OnRiskNotifyMsg(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_error || !cb->on_risk_notify) {
        ZOR_UNBOUND_LOG("_on_error or _on_risk_notify", htpp);
        return;
    }
    zor::RiskNotifyMsg msg;
    if (!msg.ParseFromString(htpp.data())) {
        ZLOG_ERROR("Decode RiskNotifyMsg failed, htpp: {}", htpp.ShortDebugString());
        ErrorInfo err{};
        SetFixedError(&err, kErrUnpackFailed);
        cb->on_error(&err, htpp.seqno());
        return;
    }
    // Copied as received (no code-page conversion).
    RiskNotify out{};
    CopyText(out.secuid, msg.secuid().c_str());
    CopyText(out.alarm_score, msg.alarm_score().c_str());
    CopyText(out.alarm_status, msg.alarm_status().c_str());
    CopyText(out.rule_name, msg.rule_name().c_str());
    CopyText(out.alarm_date_time, msg.alarm_date_time().c_str());
    CopyText(out.detail_msg, msg.detail_msg().c_str());
    cb->on_risk_notify(&out);
}

void TraderCommonImpl::OnFailBackPush(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_error || !cb->on_failback_notify) {
        ZOR_UNBOUND_LOG("_on_error or _on_failback_notify", htpp);
        return;
    }
    biz_adapter::FailBackPush push;
    if (!push.ParseFromString(htpp.data())) {
        ZLOG_ERROR("Decode FailBackPush failed, htpp: {}", htpp.ShortDebugString());
        ErrorInfo err{};
        SetFixedError(&err, kErrUnpackFailed);
        cb->on_error(&err, htpp.seqno());
        return;
    }
    // One struct is reused for every detail and handed to one callback per kept detail; a push
    // with no usable detail produces no callback and no error.
    FailBackNotify out{};
    for (const biz_adapter::FailBackDetail& d : push.details()) {
        // strtoll reads non-numeric text as 0, so a detail whose id is empty, "abc" or "0" is
        // skipped, while "12x" reads as 12 and is kept.
        if (DecimalValue(d.system_id()) == 0 || DecimalValue(d.node_id()) == 0) {
            ZLOG_DEBUG("system_id or node_id err, FailBackDetail:{}", d.ShortDebugString());
            continue;
        }
        CopyText(out.system_id, d.system_id().c_str());
        CopyText(out.node_id, d.node_id().c_str());
        // An absent one-character flag is sent as a blank.
        out.status = d.status().empty() ? ' ' : d.status()[0];
        out.credit_node_flag = d.credit_node_flag().empty() ? ' ' : d.credit_node_flag()[0];
        out.urgent_flag = d.urgent_flag().empty() ? ' ' : d.urgent_flag()[0];
        // update_source comes from the push, the same for every detail.
        CopyText(out.update_source, push.update_source().c_str());
        cb->on_failback_notify(&out);
    }
}

void TraderCommonImpl::OnUnknownRequestResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    // The error goes out first, even when the answer cannot be read.
    if (cb->on_error) {
        ErrorInfo err{};
        SetFixedError(&err, kErrNotSupported);
        cb->on_error(&err, htpp.seqno());
    } else {
        ZOR_UNBOUND_LOG("_on_error", htpp);
    }
    biz_adapter::UnknownRequestResponse rsp;
    ErrorInfo ignored{};
    // The decoded fields serve only the log below; the outcome of ParseRsp and its error are
    // discarded.
    ParseRsp(htpp, &rsp, &ignored);
    ZLOG_ERROR("Unsupported request msgtype:{}, remark:{}, seqno:{}, msg_guid:{}, cid:{}",
               rsp.msg_type(), rsp.remark(), htpp.seqno(), htpp.msg_guid(), htpp.cid());
}

}  // namespace ZOR

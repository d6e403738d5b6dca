#include <cstdio>
#include <string>

#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/transport/logger.h"
#include "ec/text.h"

namespace ZOR {
namespace {

std::string UserKey(const LoginRsp& b) {
    std::string key(b.cust_orgid);
    key += '_';
    key += b.cust_branchid;
    key += '_';
    key += b.account_id;
    return key;
}

// Envelope fields and route values every request shares.
void FillEnvelopeHead(TraderCommonImpl* session, zor::Htpp* env, int32_t msgtype,
                      int32_t request_id) {
    env->set_msgtype(msgtype);
    env->set_seqno(request_id);
    env->set_fid(zor::Htpp::get);
    env->set_encode(zor::Htpp::bin);
    env->set_destid(kBusinessDestination);
    SessionLink& link = session->link();
    zor::RouteParam* route = env->mutable_route();
    route->set_input_system_type(kInputSystemType);
    route->set_terminal_source(link.GetTerminalSource());
    route->set_cl_system_id(link.GetClSystemId());
    route->set_cl_system_role(link.GetRole());
    route->set_sys_shbond_type(link.GetSysShbondType());
}

std::string AccessSysInfo(SessionLink& link) {
    char buf[256];
    snprintf(buf, sizeof(buf), "IIP:%s;IPORT:%d;LIP:%s;MAC:%s", link.GetPeerIp().c_str(),
             link.GetPeerPort(), link.GetLocalIp().c_str(), link.GetLocalMac().c_str());
    return buf;
}

// Serializes into the envelope and hands it to the link; the calling
// thread's ErrorInfo gets the failure.
int SerializeAndSend(TraderCommonImpl* session, const google::protobuf::MessageLite& request,
                     zor::Htpp* env, int32_t msgtype, int32_t request_id) {
    if (!request.SerializeToString(env->mutable_data()))
        return RaiseError(kErrPackFailed, "Serialize failed, msgtype:%d, seqno:%d", msgtype,
                          request_id);
    int rc = session->link().SendMsg(*env);
    if (rc != 0) SetErrorInfo(GetLastErrorInfo(), rc, session->link().LastErrorMsg());
    return rc;
}

}  // namespace

void FillSecuidInfo(TraderCommonImpl* /*session*/, biz_common::FixParam* fix,
                    const LoginRsp& login_rsp) {
    for (const SecurityAccount& a : login_rsp.accounts) {
        if (a.secuid[0] == '\0') continue;
        biz_common::SecuidInfo* info = fix->add_secuid_info();
        info->set_market(GetMarketCode(FieldStr(a.market).c_str()));
        info->set_secuid(FieldStr(a.secuid));
        info->set_stkholder_status(std::string(1, a.stkholder_status));
        info->set_gt_secucls(std::string(1, a.gt_secucls));
    }
}

int SendWithHeader(TraderCommonImpl* session, const google::protobuf::MessageLite& request,
                   biz_common::FixParam* fix, int32_t msgtype, int32_t request_id,
                   const char* msg_guid) {
    zor::Htpp env;
    FillEnvelopeHead(session, &env, msgtype, request_id);
    env.set_msg_guid(msg_guid != nullptr && msg_guid[0] != '\0' ? std::string(msg_guid)
                                                                : NewRequestGuid());
    env.mutable_route()->set_trade_system_type(session->trade_system_type());

    session->WithLoginState([&](const LoginState& s) {
        const LoginRsp& b = s.login_rsp;
        env.mutable_route()->set_user_key(UserKey(b));
        if (b.gt_serverid[0] != '\0') {
            env.set_gt_serverid(b.gt_serverid);
            env.mutable_route()->set_gt_serverid(b.gt_serverid);
        }
        fix->set_login_system_type(session->trade_system_type());
        fix->set_account_id(b.account_id);
        fix->set_account_type(b.account_type);
        fix->set_cust_orgid(b.cust_orgid);
        fix->set_cust_branchid(b.cust_branchid);
        fix->set_cust_id(b.cust_id);
        if (fix->terminal_info().empty()) fix->set_terminal_info(s.terminal_info);
        fix->set_user_code(b.user_code);
        fix->set_account_pwd(s.account_pwd);
        // Entry 1 stands in for a free entry 0, even when it is free too.
        fix->set_secuid(b.accounts[0].secuid[0] != '\0' ? b.accounts[0].secuid
                                                        : b.accounts[1].secuid);
        FillSecuidInfo(session, fix, b);
    });

    SessionLink& link = session->link();
    fix->set_operway(link.GetOperway());
    fix->set_access_sys_info(AccessSysInfo(link));
    return SerializeAndSend(session, request, &env, msgtype, request_id);
}

template <>
int SendReq<biz_adapter::MicroServiceRequest>(TraderCommonImpl* session,
                                              biz_adapter::MicroServiceRequest& request,
                                              int32_t msgtype, int32_t request_id,
                                              const char* /*msg_guid*/) {
    zor::Htpp env;
    FillEnvelopeHead(session, &env, msgtype, request_id);
    std::string guid = NewRequestGuid();
    env.set_msg_guid(guid);
    request.set_msg_id(guid);
    env.mutable_route()->set_user_key(
        session->WithLoginState([](const LoginState& s) { return UserKey(s.login_rsp); }));
    int rc = SerializeAndSend(session, request, &env, msgtype, request_id);
    if (rc == 0 && request.internal_req()) {
        ZLOG_INFO(
            "Send QueryAccountServerId success, seqno:{}, msgtype:{}, cid:{}, msg_guid:{}, "
            "user_key:{}",
            env.seqno(), env.msgtype(), env.cid(), env.msg_guid(), env.route().user_key());
    }
    return rc;
}

int ReportParseFailure(const zor::Htpp& htpp, ErrorInfo* error) {
    FormatErrorInfo(error, kErrUnpackFailed, "Parse failed, seqno:%d, msgtype:%d, cid:%s",
                    htpp.seqno(), htpp.msgtype(), htpp.cid().c_str());
    ZLOG_ERROR("Parse failed, rsp:{}", htpp.ShortDebugString());
    return kErrUnpackFailed;
}

int CheckRetCode(const zor::Htpp& htpp, const biz_common::FixParam& fix, ErrorInfo* error) {
    if (fix.ret_code() == 0) return 0;
    const char* text = ec::Utf8ToAnsiCStr(fix.ret_msg().c_str());
    SetErrorInfo(error, fix.ret_code(), text);
    ZLOG_ERROR("Rsp failed: {}:{}, msg_guid:{}, seqno:{}, msgtype:{}, cid:{}", fix.ret_code(), text,
               htpp.msg_guid(), htpp.seqno(), htpp.msgtype(), htpp.cid());
    return fix.ret_code();
}

}  // namespace ZOR

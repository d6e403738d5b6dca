#include <cstdio>
#include <cstring>
#include <string>

#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/request_guid.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/transport/logger.h"
#include "ec/text.h"

namespace ZOR {
namespace {

template <size_t N>
void AssignField(std::string* dst, const char (&field)[N]) {
    dst->assign(field, FieldLen(field));
}

void AssignUserKey(std::string* key, const LoginRsp& b) {
    AssignField(key, b.cust_orgid);
    key->push_back('_');
    key->append(b.cust_branchid, FieldLen(b.cust_branchid));
    key->push_back('_');
    key->append(b.account_id, FieldLen(b.account_id));
}

// The link's values that every request copies. They change only when the
// link logs in again (network thread) or gets a new identity, so each
// sending thread keeps its own copy, with the access text already
// formatted, and reads them again only when the link's version moves. The
// version is read before the values: a change during the read moves it
// again and the next request reads afresh.
struct LinkValues {
    uint64_t version = 0;
    std::string terminal_source;
    std::string cl_system_id;
    std::string role;
    int32_t sys_shbond_type = 0;
    std::string operway;
    std::string access_sys_info;
};

const LinkValues& CurrentLinkValues(SessionLink& link) {
    thread_local LinkValues v;
    const uint64_t version = link.ValuesVersion();
    if (version != 0 && version == v.version) return v;
    v.terminal_source = link.GetTerminalSource();
    v.cl_system_id = link.GetClSystemId();
    v.role = link.GetRole();
    v.sys_shbond_type = link.GetSysShbondType();
    v.operway = link.GetOperway();
    char buf[256];
    snprintf(buf, sizeof(buf), "IIP:%s;IPORT:%d;LIP:%s;MAC:%s", link.GetPeerIp().c_str(),
             link.GetPeerPort(), link.GetLocalIp().c_str(), link.GetLocalMac().c_str());
    v.access_sys_info.assign(buf);
    v.version = version;
    return v;
}

// The envelope of one send. Each thread reuses one envelope, emptied but
// with its strings' storage kept, so a request of a size seen before
// allocates nothing here; a send started while that one is in use (a link
// that answers inside SendMsg and a handler that sends) gets its own.
class SendEnvelope {
public:
    SendEnvelope() {
        if (t_busy) {
            env_ = &own_;
            return;
        }
        t_busy = true;
        reused_ = true;
        env_ = &t_env;
        // Clear() would free the route; keep it and clear it in place.
        zor::RouteParam* route = env_->has_route() ? env_->release_route() : nullptr;
        env_->Clear();
        if (route != nullptr) {
            route->Clear();
            env_->set_allocated_route(route);
        }
    }
    ~SendEnvelope() {
        if (reused_) t_busy = false;
    }
    SendEnvelope(const SendEnvelope&) = delete;
    SendEnvelope& operator=(const SendEnvelope&) = delete;
    zor::Htpp* get() { return env_; }

private:
    static thread_local zor::Htpp t_env;
    static thread_local bool t_busy;
    zor::Htpp own_;
    zor::Htpp* env_ = nullptr;
    bool reused_ = false;
};
thread_local zor::Htpp SendEnvelope::t_env;
thread_local bool SendEnvelope::t_busy = false;

// Envelope fields and route values every request shares.
void FillEnvelopeHead(const LinkValues& lv, zor::Htpp* env, int32_t msgtype,
                      int32_t request_id) {
    env->set_msgtype(msgtype);
    env->set_seqno(request_id);
    env->set_fid(zor::Htpp::get);
    env->set_encode(zor::Htpp::bin);
    env->set_destid(kBusinessDestination);
    zor::RouteParam* route = env->mutable_route();
    route->set_input_system_type(kInputSystemType);
    route->set_terminal_source(lv.terminal_source);
    route->set_cl_system_id(lv.cl_system_id);
    route->set_cl_system_role(lv.role);
    route->set_sys_shbond_type(lv.sys_shbond_type);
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

// GetMarketCode for a shareholder entry's market name, remembered per
// thread: the process table does not change once filled, so a known name
// keeps its number (an unknown one, 0, is looked up again each time).
template <size_t N>
int32_t MarketCodeOf(const char (&name)[N]) {
    struct Known {
        char name[N];
        int32_t code;
    };
    thread_local Known known[8];
    thread_local size_t count = 0;
    char key[N] = {};
    memcpy(key, name, FieldLen(name));
    for (size_t i = 0; i < count; ++i)
        if (memcmp(known[i].name, key, N) == 0) return known[i].code;
    char text[N + 1];
    memcpy(text, key, N);
    text[N] = '\0';
    const int32_t code = GetMarketCode(text);
    if (code != 0) {
        if (count == 8) count = 0;  // more names than slots: start over
        memcpy(known[count].name, key, N);
        known[count].code = code;
        ++count;
    }
    return code;
}

}  // namespace

void FillSecuidInfo(TraderCommonImpl* /*session*/, biz_common::FixParam* fix,
                    const LoginRsp& login_rsp) {
    for (const SecurityAccount& a : login_rsp.accounts) {
        if (a.secuid[0] == '\0') continue;
        biz_common::SecuidInfo* info = fix->add_secuid_info();
        info->set_market(MarketCodeOf(a.market));
        AssignField(info->mutable_secuid(), a.secuid);
        info->mutable_stkholder_status()->assign(1, a.stkholder_status);
        info->mutable_gt_secucls()->assign(1, a.gt_secucls);
    }
}

int SendWithHeader(TraderCommonImpl* session, const google::protobuf::MessageLite& request,
                   biz_common::FixParam* fix, int32_t msgtype, int32_t request_id,
                   const char* msg_guid) {
    const LinkValues& lv = CurrentLinkValues(session->link());
    SendEnvelope scoped;
    zor::Htpp* env = scoped.get();
    FillEnvelopeHead(lv, env, msgtype, request_id);
    if (msg_guid != nullptr && msg_guid[0] != '\0')
        env->set_msg_guid(msg_guid);
    else
        AssignRequestGuid(env->mutable_msg_guid());
    zor::RouteParam* route = env->mutable_route();
    route->set_trade_system_type(session->trade_system_type());

    // The login state is copied under the session mutex and the header built
    // from the copy, so that senders on other threads wait only for the copy.
    thread_local LoginState s;
    int32_t login_system_type = 0;
    session->WithLoginState([&](const LoginState& state) {
        s.login_rsp = state.login_rsp;
        s.account_pwd = state.account_pwd;
        s.terminal_info = state.terminal_info;
        login_system_type = session->trade_system_type();
    });
    const LoginRsp& b = s.login_rsp;
    AssignUserKey(route->mutable_user_key(), b);
    if (b.gt_serverid[0] != '\0') {
        AssignField(env->mutable_gt_serverid(), b.gt_serverid);
        AssignField(route->mutable_gt_serverid(), b.gt_serverid);
    }
    fix->set_login_system_type(login_system_type);
    AssignField(fix->mutable_account_id(), b.account_id);
    fix->set_account_type(b.account_type);
    AssignField(fix->mutable_cust_orgid(), b.cust_orgid);
    AssignField(fix->mutable_cust_branchid(), b.cust_branchid);
    AssignField(fix->mutable_cust_id(), b.cust_id);
    if (fix->terminal_info().empty()) fix->set_terminal_info(s.terminal_info);
    AssignField(fix->mutable_user_code(), b.user_code);
    fix->set_account_pwd(s.account_pwd);
    // Entry 1 stands in for a free entry 0, even when it is free too.
    if (b.accounts[0].secuid[0] != '\0')
        AssignField(fix->mutable_secuid(), b.accounts[0].secuid);
    else
        AssignField(fix->mutable_secuid(), b.accounts[1].secuid);
    FillSecuidInfo(session, fix, b);

    fix->set_operway(lv.operway);
    fix->set_access_sys_info(lv.access_sys_info);
    return SerializeAndSend(session, request, env, msgtype, request_id);
}

template <>
int SendReq<biz_adapter::MicroServiceRequest>(TraderCommonImpl* session,
                                              biz_adapter::MicroServiceRequest& request,
                                              int32_t msgtype, int32_t request_id,
                                              const char* /*msg_guid*/) {
    const LinkValues& lv = CurrentLinkValues(session->link());
    SendEnvelope scoped;
    zor::Htpp* env = scoped.get();
    FillEnvelopeHead(lv, env, msgtype, request_id);
    AssignRequestGuid(env->mutable_msg_guid());
    request.set_msg_id(env->msg_guid());
    session->WithLoginState(
        [&](const LoginState& s) { AssignUserKey(env->mutable_route()->mutable_user_key(), s.login_rsp); });
    int rc = SerializeAndSend(session, request, env, msgtype, request_id);
    if (rc == 0 && request.internal_req()) {
        ZLOG_INFO(
            "Send QueryAccountServerId success, seqno:{}, msgtype:{}, cid:{}, msg_guid:{}, "
            "user_key:{}",
            env->seqno(), env->msgtype(), env->cid(), env->msg_guid(), env->route().user_key());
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

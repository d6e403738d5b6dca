#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/request_guid.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/transport/logger.h"
#include "ec/text.h"

namespace ZOR {
void AssignUserKey(std::string* key, const LoginRsp& b) {
    AssignField(key, b.cust_orgid);
    key->push_back('_');
    key->append(Utf8Field(b.cust_branchid));
    key->push_back('_');
    key->append(Utf8Field(b.account_id));
}

void AssignMainSecuid(std::string* secuid, const LoginRsp& b) {
    // Entry 1 stands in for a free entry 0, even when it is free too.
    AssignKept(secuid, b.accounts[0].secuid[0] != '\0' ? b.accounts[0].secuid : b.accounts[1].secuid);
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

namespace {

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
        if (lent_) {
            // The lent route goes back to its owner; the envelope's own is kept.
            env_->unsafe_arena_release_route();
            if (kept_route_ != nullptr) env_->set_allocated_route(kept_route_);
        }
        if (reused_) t_busy = false;
    }
    SendEnvelope(const SendEnvelope&) = delete;
    SendEnvelope& operator=(const SendEnvelope&) = delete;
    zor::Htpp* get() { return env_; }

    // Sends with `route` as the envelope's route, without copying it, when the
    // envelope is the thread's reused one; else copies it. The link completes
    // the route in place, so `route` must outlive this object and be the
    // calling thread's.
    void UseRoute(zor::RouteParam* route) {
        if (!reused_) {
            env_->mutable_route()->CopyFrom(*route);
            return;
        }
        kept_route_ = env_->has_route() ? env_->release_route() : nullptr;
        env_->unsafe_arena_set_allocated_route(route);
        lent_ = true;
    }

private:
    static thread_local zor::Htpp t_env;
    static thread_local bool t_busy;
    zor::Htpp own_;
    zor::Htpp* env_ = nullptr;
    zor::RouteParam* kept_route_ = nullptr;
    bool reused_ = false;
    bool lent_ = false;
};
thread_local zor::Htpp SendEnvelope::t_env;
thread_local bool SendEnvelope::t_busy = false;

// Envelope fields and route values every request shares.
void FillEnvelopeFields(zor::Htpp* env, int32_t msgtype, int32_t request_id) {
    env->set_msgtype(msgtype);
    env->set_seqno(request_id);
    env->set_fid(zor::Htpp::get);
    env->set_encode(zor::Htpp::bin);
    env->set_destid(kBusinessDestination);
}

void FillRouteValues(const LinkValues& lv, zor::RouteParam* route) {
    route->set_input_system_type(kInputSystemType);
    route->set_terminal_source(lv.terminal_source);
    route->set_cl_system_id(lv.cl_system_id);
    route->set_cl_system_role(lv.role);
    route->set_sys_shbond_type(lv.sys_shbond_type);
}

void FillEnvelopeHead(const LinkValues& lv, zor::Htpp* env, int32_t msgtype,
                      int32_t request_id) {
    FillEnvelopeFields(env, msgtype, request_id);
    FillRouteValues(lv, env->mutable_route());
}

// Serializes into the envelope and hands it to the link; the calling
// thread's ErrorInfo gets the failure.
int SerializeAndSend(TraderCommonImpl* session, const google::protobuf::MessageLite& request,
                     zor::Htpp* env, int32_t msgtype, int32_t request_id) {
    OwnProtobufWork own;  // a runtime complaint here is the library's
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
        info->set_market(GetMarketCode(a.market, FieldLen(a.market)));
        AssignKept(info->mutable_secuid(), a.secuid);
        AssignUtf8(info->mutable_stkholder_status(), &a.stkholder_status, 1);
        AssignUtf8(info->mutable_gt_secucls(), &a.gt_secucls, 1);
    }
}

// What every request of one session copies from its login state and its
// link. Each sending thread keeps a few of them and builds one again only
// when the session's login version, the link's version or the back-end
// system type moves, so that a request reads no lock of the session and
// serializes the header only once per change.
constexpr size_t kSnapshotAccounts = 10;

struct HeaderSnapshot {
    uint64_t login_version = 0;  // 0: the slot is empty
    uint64_t link_version = 0;
    int32_t trade_system_type = 0;
    LinkValues link;  // the link's values the snapshot was built with
    std::string user_key;
    std::string gt_serverid;  // empty: not sent
    // The header as SendReq writes it into an empty fix_param, and the same
    // serialized as field 1 of a request (FixParamHeader).
    biz_common::FixParamHeader header;
    std::string header_bytes;
    // The envelope's route as every request of this snapshot carries it; lent
    // to the thread's envelope, where the link completes it in place (with
    // the same values every time).
    mutable zor::RouteParam route;
    // The first shareholder list, for the order items' account lookup, and
    // the market number of each entry with a shareholder account (0: none).
    SecurityAccount accounts[kSnapshotAccounts];
    int32_t account_market[kSnapshotAccounts];
    // The envelope heads of the message types sent with this snapshot, as
    // the link prepared them (msgtype 0: the place is free).
    struct Prepared {
        int32_t msgtype = 0;
        PreparedHead head;
    };
    static constexpr unsigned kPreparedTypes = 4;
    mutable Prepared prepared[kPreparedTypes];
    mutable unsigned next_prepared = 0;
};

namespace {

constexpr unsigned kSnapshotSlots = 4;

void BuildSnapshot(TraderCommonImpl* session, const LinkValues& lv, uint64_t link_version,
                   int32_t trade_system_type, HeaderSnapshot* snap) {
    // Copied under the session mutex; the version read there belongs to
    // exactly this state.
    thread_local LoginState s;
    uint64_t login_version = 0;
    session->WithLoginState([&](const LoginState& state) {
        s.login_rsp = state.login_rsp;
        s.account_pwd = state.account_pwd;
        s.terminal_info = state.terminal_info;
        login_version = session->login_version();
    });
    const LoginRsp& b = s.login_rsp;
    AssignUserKey(&snap->user_key, b);
    // The caller's ids are converted; what the server answered goes back as it came.
    AssignKept(&snap->gt_serverid, b.gt_serverid);
    biz_common::FixParam* fix = snap->header.mutable_fix_param();
    fix->Clear();
    fix->set_login_system_type(trade_system_type);
    AssignField(fix->mutable_account_id(), b.account_id);
    fix->set_account_type(b.account_type);
    AssignField(fix->mutable_cust_orgid(), b.cust_orgid);
    AssignField(fix->mutable_cust_branchid(), b.cust_branchid);
    AssignKept(fix->mutable_cust_id(), b.cust_id);
    fix->set_terminal_info(s.terminal_info);
    AssignKept(fix->mutable_user_code(), b.user_code);
    fix->set_account_pwd(s.account_pwd);  // UTF-8 already
    AssignMainSecuid(fix->mutable_secuid(), b);
    FillSecuidInfo(session, fix, b);
    snap->link = lv;
    zor::RouteParam* route = &snap->route;
    route->Clear();
    FillRouteValues(lv, route);
    route->set_trade_system_type(trade_system_type);
    route->set_user_key(snap->user_key);
    if (!snap->gt_serverid.empty()) route->set_gt_serverid(snap->gt_serverid);
    fix->set_operway(lv.operway);
    fix->set_access_sys_info(lv.access_sys_info);
    OwnProtobufWork own;  // a runtime complaint here is the library's
    snap->header.SerializeToString(&snap->header_bytes);
    static_assert(sizeof(snap->accounts) == sizeof(b.accounts), "one shareholder list");
    memcpy(snap->accounts, b.accounts, sizeof(snap->accounts));
    for (size_t i = 0; i < kSnapshotAccounts; ++i) {
        const SecurityAccount& a = snap->accounts[i];
        snap->account_market[i] =
            a.secuid[0] == '\0' ? 0 : GetMarketCode(a.market, FieldLen(a.market));
    }
    for (HeaderSnapshot::Prepared& p : snap->prepared) p.msgtype = 0;
    snap->trade_system_type = trade_system_type;
    snap->link_version = link_version;
    snap->login_version = login_version;
}

}  // namespace

const HeaderSnapshot& CurrentHeader(TraderCommonImpl* session) {
    const LinkValues& lv = CurrentLinkValues(session->link());
    thread_local HeaderSnapshot slots[kSnapshotSlots];
    thread_local HeaderSnapshot scratch;
    thread_local unsigned next = 0;
    const uint64_t link_version = session->link().ValuesVersion();
    const uint64_t login_version = session->login_version();
    const int32_t trade_system_type = session->trade_system_type();
    if (link_version == 0 || link_version != lv.version) {
        BuildSnapshot(session, lv, 0, trade_system_type, &scratch);
        return scratch;
    }
    for (HeaderSnapshot& slot : slots) {
        if (slot.login_version == login_version && slot.link_version == link_version &&
            slot.trade_system_type == trade_system_type)
            return slot;
    }
    HeaderSnapshot& slot = slots[next++ % kSnapshotSlots];
    BuildSnapshot(session, lv, link_version, trade_system_type, &slot);
    return slot;
}

namespace {

// The envelope with its route as every request with a header carries it.
zor::Htpp* StartEnvelope(SendEnvelope* scoped, const HeaderSnapshot& snap, int32_t msgtype,
                         int32_t request_id, const char* msg_guid) {
    zor::Htpp* env = scoped->get();
    FillEnvelopeFields(env, msgtype, request_id);
    scoped->UseRoute(&snap.route);  // the link's route values and the session's
    if (msg_guid != nullptr && msg_guid[0] != '\0')
        env->set_msg_guid(msg_guid);
    else
        AssignRequestGuid(env->mutable_msg_guid());
    if (!snap.gt_serverid.empty()) env->set_gt_serverid(snap.gt_serverid);
    return env;
}

}  // namespace

int SendWithHeader(TraderCommonImpl* session, const google::protobuf::MessageLite& request,
                   biz_common::FixParam* fix, int32_t msgtype, int32_t request_id,
                   const char* msg_guid) {
    const HeaderSnapshot& snap = CurrentHeader(session);
    SendEnvelope scoped;
    zor::Htpp* env = StartEnvelope(&scoped, snap, msgtype, request_id, msg_guid);

    // Every field of the header is set from the session, in its order, but
    // a terminal text the caller set stays and the caller's shareholder
    // entries stay in front of the session's.
    const biz_common::FixParam& h = snap.header.fix_param();
    fix->set_login_system_type(h.login_system_type());
    fix->set_account_id(h.account_id());
    fix->set_account_type(h.account_type());
    fix->set_cust_orgid(h.cust_orgid());
    fix->set_cust_branchid(h.cust_branchid());
    fix->set_cust_id(h.cust_id());
    if (fix->terminal_info().empty()) fix->set_terminal_info(h.terminal_info());
    fix->set_user_code(h.user_code());
    fix->set_account_pwd(h.account_pwd());
    fix->set_secuid(h.secuid());
    for (const biz_common::SecuidInfo& info : h.secuid_info()) *fix->add_secuid_info() = info;
    fix->set_operway(h.operway());
    fix->set_access_sys_info(h.access_sys_info());
    return SerializeAndSend(session, request, env, msgtype, request_id);
}

namespace {

// The head of `msgtype`'s envelopes with this snapshot, prepared by the link
// on first use: the envelope StartEnvelope builds, without seqno and GUID.
const PreparedHead& PreparedHeadOf(TraderCommonImpl* session, const HeaderSnapshot& snap,
                                   int32_t msgtype) {
    for (const HeaderSnapshot::Prepared& p : snap.prepared)
        if (p.msgtype == msgtype) return p.head;
    HeaderSnapshot::Prepared& p =
        snap.prepared[snap.next_prepared++ % HeaderSnapshot::kPreparedTypes];
    zor::Htpp head;
    FillEnvelopeFields(&head, msgtype, 0);
    *head.mutable_route() = snap.route;
    if (!snap.gt_serverid.empty()) head.set_gt_serverid(snap.gt_serverid);
    session->link().PrepareHead(head, &p.head);
    p.msgtype = msgtype;
    return p.head;
}

}  // namespace

int SendWithSharedHeader(TraderCommonImpl* session, const HeaderSnapshot& snap,
                         const google::protobuf::MessageLite& request, int32_t msgtype,
                         int32_t request_id, const char* msg_guid) {
    // The header is field 1 and a serializer writes fields in their order:
    // its bytes followed by the request's own are the request serialized
    // with the header in it, byte for byte.
    OwnProtobufWork own;  // a runtime complaint here is the library's
    if (snap.link_version != 0) {
        // A snapshot kept across requests: the envelope's fixed part is
        // serialized once, and only seqno, GUID and data are written per send.
        const PreparedHead& head = PreparedHeadOf(session, snap, msgtype);
        char fresh[kRequestGuidLen];
        size_t guid_len;
        if (msg_guid != nullptr && msg_guid[0] != '\0') {
            guid_len = strlen(msg_guid);
        } else {
            WriteRequestGuid(fresh);
            msg_guid = fresh;
            guid_len = sizeof(fresh);
        }
        int rc = session->link().SendPrepared(head, request_id, msg_guid, guid_len,
                                              snap.header_bytes, request);
        if (rc != 0) SetErrorInfo(GetLastErrorInfo(), rc, session->link().LastErrorMsg());
        return rc;
    }
    SendEnvelope scoped;
    zor::Htpp* env = StartEnvelope(&scoped, snap, msgtype, request_id, msg_guid);
    std::string* data = env->mutable_data();
    data->assign(snap.header_bytes);
    if (!request.AppendToString(data))
        return RaiseError(kErrPackFailed, "Serialize failed, msgtype:%d, seqno:%d", msgtype,
                          request_id);
    int rc = session->link().SendMsg(*env);
    if (rc != 0) SetErrorInfo(GetLastErrorInfo(), rc, session->link().LastErrorMsg());
    return rc;
}

bool FindSecuidOfMarket(const HeaderSnapshot& snap, int32_t market, std::string* secuid) {
    secuid->clear();
    if (market == 0) return false;
    // The last entry of that market wins, as in GetSecuid.
    for (size_t i = kSnapshotAccounts; i-- > 0;) {
        if (snap.account_market[i] == market) {
            const SecurityAccount& a = snap.accounts[i];
            AssignKept(secuid, a.secuid);
            return true;
        }
    }
    return false;
}

template <>
int SendReq<biz_adapter::MicroServiceRequest>(TraderCommonImpl* session,
                                              biz_adapter::MicroServiceRequest& request,
                                              int32_t msgtype, int32_t request_id,
                                              const char* msg_guid) {
    const LinkValues& lv = CurrentLinkValues(session->link());
    SendEnvelope scoped;
    zor::Htpp* env = scoped.get();
    FillEnvelopeHead(lv, env, msgtype, request_id);
    if (msg_guid != nullptr && msg_guid[0] != '\0')
        env->set_msg_guid(msg_guid);
    else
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

// The session's login to the back end: the login operation, the reactions
// to the gateway login, to the account-server answer (900183) and to the
// business login answer (900003), the idle retry and the final refusals.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/login_mapping.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/request_guid.h"
#include "3rd_tdapi/session/server_text.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/session_timing.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/session/validators.h"
#include "3rd_tdapi/transport/logger.h"
#include "biz_adapter.pb.h"
#include "ec/crash_dump.h"
#include "ec/digest.h"
#include "ec/text.h"
#include "platform/codepage.h"

namespace ZOR {
namespace {

constexpr int32_t kLoginRequestType = 900002;
constexpr int32_t kMicroServiceRequestType = 900182;
constexpr const char* kAccountServerFunction = "300060112001";
constexpr const char* kLoggerVersion = "ZOR.TraderApi.V2.3.6, build: 2022-09-16.17:56:54";
constexpr const char* kClientVersion = "2.3.6";
// Account-server queries remembered as pending: the retries of one login.
constexpr size_t kMaxPendingQueries = 16;

// Back-end refusals that end all retries and re-logins until the next login call.
constexpr int kLoginFailCodes[] = {1021, 1025, 1026, 1027, 1028, 1029};
constexpr const char* kLoginFailTexts[] = {"Code=E0012", "Code=E0013", "Code=E0014",
                                           "Code=E0018", "Code=E0027", "Code=E0036"};

// The role mismatch text, handed out in the ANSI code page.
const char* RoleMismatchText() {
    static const std::string text =
        ec::Utf8ToAnsi("SystemId配置的角色与当前使用的SDK不匹配，请联系运维核实");
    return text.c_str();
}

int DecimalInt(const std::string& text) {
    long long v = strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

bool IsFinalRefusal(int ret_code, const std::string& ret_msg) {
    for (int code : kLoginFailCodes)
        if (code == ret_code) return true;
    for (const char* text : kLoginFailTexts)
        if (ret_msg.find(text) != std::string::npos) return true;
    return false;
}

void FillSecurityAccount(const biz_adapter::SecurityAccount& in, SecurityAccount* out) {
    CopyText(out->market, GetMarketName(in.market()));
    CopyServerText(out->secuid, in.secuid());
    CopyServerText(out->fund_id, in.fund_id());
    out->account_type = static_cast<int16_t>(
        AssetPropToAccountType(in.asset_prop().empty() ? 0 : in.asset_prop()[0]));
    out->stkholder_status = in.stkholder_status().empty() ? ' ' : in.stkholder_status()[0];
    out->gt_secucls = in.gt_secucls().empty() ? ' ' : in.gt_secucls()[0];
}

// Hands a login block to OnLogin as the application reads it: the server's
// texts in ANSI (the session's block keeps them as the server sent them).
void DeliverLogin(const CommonCallbacks& cb, LoginRsp block, ErrorInfo* err) {
    ShowServerTextInAnsi(&block);
    cb.on_login(&block, err);
}

std::string EnvelopeKeys(const zor::Htpp& h) {
    return "seqno:" + std::to_string(h.seqno()) + ", msgtype:" + std::to_string(h.msgtype()) +
           ", msg_guid:" + h.msg_guid() + ", cid:" + h.cid();
}

}  // namespace

// ---------------------------------------------------------------- Login

int TraderCommonImpl::Login(const char* ip, int port, const AccountInfo* account_info,
                            const char* terminal_info) {
    ClearLastError();
    _login_fatal = false;
    ec::InstallCrashDumpFilter();

    SessionProcessState& proc = SessionProcess();
    std::lock_guard<std::mutex> login_lock(proc.login_mutex);
    if (proc.market_codes.empty()) MarketCodeTable();
    proc.login_fail_codes.insert(std::begin(kLoginFailCodes), std::end(kLoginFailCodes));
    proc.login_fail_texts.insert(std::begin(kLoginFailTexts), std::end(kLoginFailTexts));

    if (!proc.logger_created) {
        std::string file = proc.log_path.empty() ? GetExeDir() + "log/zor_trader.log"
                                                 : proc.log_path + "/zor_trader.log";
        if (proc.log_level.empty()) proc.log_level = "info";
        int rc = link_->InitLogger(file.c_str(), proc.log_level.c_str(), kLoggerVersion);
        if (rc != 0) {
            SetErrorInfo(GetLastErrorInfo(), rc, link_->LastErrorMsg());
            return rc;
        }
        proc.logger_created = true;
    }

    if (account_info == nullptr) return RaiseError(kErrInvalidParam, "account_info is null");
    const AccountInfo& a = *account_info;
    struct Required {
        size_t len;
        const char* text;
    } const required[] = {
        {FieldLen(a.account_id), "account_info.account_id length:%zu <= 0"},
        {FieldLen(a.account_pwd), "account_info.account_pwd length:%zu <= 0"},
        {FieldLen(a.cust_orgid), "account_info.cust_orgid length:%zu <= 0"},
        {FieldLen(a.cust_branchid), "account_info.cust_branchid length:%zu <= 0"},
        {FieldLen(a.cl_system_id), "account_info.cl_system_id length:%zu <= 0"},
    };
    for (const Required& r : required) {
        if (r.len == 0) return RaiseError(kErrInvalidParam, r.text, r.len);
    }
    if (int rc = CheckTerminalInfo(terminal_info)) return rc;
    // Every caller text goes out in UTF-8; without the converter a password,
    // a remark or an order id would go out unreadable or empty.
    if (!platform::AnsiConverterAvailable()) {
        return RaiseError(kErrInitFailed,
                          "Login refused: this machine cannot convert the ANSI code page "
                          "(CP936) to UTF-8, iconv has no CP936 converter (glibc gconv modules)");
    }

    // The texts the session keeps and sends again go out exactly as given or
    // the login is refused: '?' in place of a character would be another
    // password, account or system in every later request.
    std::string account_id, cust_orgid, cust_branchid, account_pwd, cl_system_id, terminal;
    const struct {
        const char* name;
        std::string text;
        std::string* utf8;
    } kept[] = {
        {"account_info.account_id", RawField(a.account_id), &account_id},
        {"account_info.account_pwd", RawField(a.account_pwd), &account_pwd},
        {"account_info.cust_orgid", RawField(a.cust_orgid), &cust_orgid},
        {"account_info.cust_branchid", RawField(a.cust_branchid), &cust_branchid},
        {"account_info.cl_system_id", RawField(a.cl_system_id), &cl_system_id},
        {"terminal_info", terminal_info != nullptr ? terminal_info : "", &terminal},
    };
    for (const auto& k : kept) {
        if (int rc = RequireUtf8Text(k.name, k.text, k.utf8,
                                     "Login refused: no CP936 converter on this thread to convert the account texts to UTF-8"))
            return rc;
    }

    // The gateway login carries the identity in UTF-8, in fields wide enough
    // for the longest conversion of the caller's arrays.
    static_assert(sizeof(GatewayLoginInfo::client_system_id) >= Utf8Width(sizeof(a.cl_system_id)),
                  "client_system_id holds the widest cl_system_id");
    static_assert(sizeof(GatewayLoginInfo::trade_account_id) >=
                      Utf8Width(sizeof(a.cust_orgid)) + Utf8Width(sizeof(a.account_id)),
                  "trade_account_id holds the widest cust_orgid_account_id ('_' and one NUL)");
    GatewayLoginInfo gw{};
    const std::string trade_account_id = cust_orgid + "_" + account_id;
    CopyText(gw.trade_account_id, trade_account_id.c_str());
    CopyText(gw.client_system_id, cl_system_id.c_str());
    CopyText(gw.client_version, kClientVersion);

    // The identity goes into the login block before the link starts: the
    // gateway login it triggers reads it for the account-server query.
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const LoginStateChange change(this);
        ++_state.login_serial;
        _state.account_pwd = std::move(account_pwd);
        _state.account_pwd_ansi = RawField(a.account_pwd);
        LoginRsp& b = _state.login_rsp;
        b.account_type = a.account_type;
        CopyText(b.account_id, RawField(a.account_id).c_str());
        CopyText(b.cust_orgid, RawField(a.cust_orgid).c_str());
        CopyText(b.cust_branchid, RawField(a.cust_branchid).c_str());
        _state.terminal_info = std::move(terminal);
    }

    int rc = link_->Start(ip, port, &gw, false);
    if (rc != 0) {
        SetErrorInfo(GetLastErrorInfo(), rc, link_->LastErrorMsg());
        return rc;
    }

    if (link_->IsConnected() && link_->IsLoginGW()) {
        _last_login_time = LoginClockNow();
        if (_has_server_id) {
            if (int c = SendLoginRequest())
                return RaiseError(c, "Send LoginRequest failed:%s", ErrorText(c));
        } else {
            AccountInfo info{};
            GetAccountInfo(&info);
            if (int c = QueryAccountServerId(&info))
                return RaiseError(c, "Send QueryAccountServerId failed:%s", ErrorText(c));
        }
    }
    return 0;
}

// ---------------------------------------------------------------- requests

int TraderCommonImpl::QueryAccountServerId(const AccountInfo* info) {
    biz_adapter::MicroServiceRequest req;
    req.set_req_ip(link_->GetLocalIp());
    req.set_function_id(kAccountServerFunction);
    req.set_tar_sys(kMicroServiceTarget);
    // The fund id is formatted (and cut) from the caller's text, then converted.
    req.set_request_content(AccountServerQueryBody(
        Utf8Field(info->cust_branchid),
        Utf8Text(AccountServerFundId(RawField(info->cust_orgid), RawField(info->account_id)))));
    req.set_internal_req(true);
    // Pending before the send: the network thread may handle the answer
    // before the send returns.
    std::string guid;
    AssignRequestGuid(&guid);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::vector<std::string>& pending = _state.query_guids;
        if (pending.size() >= kMaxPendingQueries) pending.erase(pending.begin());
        pending.push_back(guid);
    }
    int rc = SendReq<biz_adapter::MicroServiceRequest>(this, req, kMicroServiceRequestType, 0,
                                                       guid.c_str());
    if (rc != 0) {
        std::lock_guard<std::mutex> lock(_mutex);
        std::vector<std::string>& pending = _state.query_guids;
        pending.erase(std::remove(pending.begin(), pending.end(), guid), pending.end());
    }
    return rc;
}

int TraderCommonImpl::SendLoginRequest() {
    biz_adapter::LoginRequest req;
    return SendReq(this, req, kLoginRequestType, 0);
}

void TraderCommonImpl::ReportLoginFailure(const CommonCallbacks& cb, int code, const char* text) {
    LoginRsp rsp{};
    FillAccount(this, &rsp);
    ErrorInfo err{};
    SetErrorInfo(&err, code, text);
    if (cb.on_login) cb.on_login(&rsp, &err);
}

bool TraderCommonImpl::TakePendingQuery(const std::string& msg_guid) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::string>& pending = _state.query_guids;
    const bool match = msg_guid.empty()
                           ? !pending.empty()
                           : std::find(pending.begin(), pending.end(), msg_guid) != pending.end();
    if (match) pending.clear();
    return match;
}

// ---------------------------------------------------------------- gateway login

void TraderCommonImpl::OnLoginGW(int code, const char* text) {
    DeliveryGate::Scope delivering(_delivery);
    const auto cb = Callbacks();
    if (!cb->on_login) {
        ZLOG_ERROR("_on_login is nullptr");
        return;
    }
    if (code != 0) {
        ReportLoginFailure(*cb, code, text);
        return;
    }
    if (DecimalInt(link_->GetRole()) != 0) {
        ZLOG_ERROR("{}", RoleMismatchText());
        ReportLoginFailure(*cb, kErrInvalidParam, RoleMismatchText());
        return;
    }
    std::string counter = link_->GetCounterId();
    if (!counter.empty()) _trade_system_type = DecimalInt(counter);
    if (_login_fatal) return;

    _last_login_time = LoginClockNow();
    AccountInfo info{};
    GetAccountInfo(&info);
    if (int c = QueryAccountServerId(&info)) {
        char text_buf[257];
        snprintf(text_buf, sizeof(text_buf), "Send QueryAccountServerId failed:%s", ErrorText(c));
        ZLOG_ERROR("{}", text_buf);
        ReportLoginFailure(*cb, c, text_buf);
    }
}

// ---------------------------------------------------------------- account server

void TraderCommonImpl::OnMicroServiceResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    biz_adapter::MicroServiceResponse rsp;
    ErrorInfo err{};
    const bool parsed = rsp.ParseFromString(htpp.data());
    if (!parsed) ReportParseFailure(htpp, &err);

    // The answer to the library's own query: flagged by the back end, or
    // recognised by its GUID when the flag could not be read.
    bool internal = parsed && rsp.internal_req();
    if (!parsed && !htpp.msg_guid().empty()) {
        internal = WithLoginState([&](const LoginState& s) {
            return std::find(s.query_guids.begin(), s.query_guids.end(), htpp.msg_guid()) !=
                   s.query_guids.end();
        });
    }
    if (internal) {
        if (parsed) {
            // Only the answer to a pending query locates the server: a late or
            // repeated one would wipe the login block of a logged-in session.
            if (!TakePendingQuery(htpp.msg_guid())) {
                ZLOG_WARN("OnQueryAccountServerId, answer to no pending query dropped, is_login:{}, {}",
                          _is_login.load(), EnvelopeKeys(htpp));
                return;
            }
            OnQueryAccountServerId(htpp, rsp, cb.get());
        } else if (cb->on_login) {
            LoginRsp out{};
            FillAccount(this, &out);
            cb->on_login(&out, &err);
        } else {
            ZLOG_ERROR("_on_login is nullptr, {}", EnvelopeKeys(htpp));
        }
        return;
    }

    if (!cb->on_micro_service_rsp) {
        ZLOG_ERROR("_on_micro_service_rsp is nullptr, {}", EnvelopeKeys(htpp));
        return;
    }
    MicroServiceRsp out{};
    FillAccount(this, &out);
    if (parsed) {
        // The server's UTF-8, as the two lists are: cut before a character
        // that does not fit whole.
        out.call_status = rsp.call_status();
        CopyServerText(out.error_code, rsp.error_code());
        CopyServerText(out.error_info, rsp.error_info());
        CopyServerText(out.error_extra, rsp.error_extra());
        out.response_list_first = rsp.response_list_first().data();
        out.response_list_first_len = static_cast<int32_t>(rsp.response_list_first().size());
        out.response_list_second = rsp.response_list_second().data();
        out.response_list_second_len = static_cast<int32_t>(rsp.response_list_second().size());
    } else {
        out.call_status = false;
        snprintf(out.error_code, sizeof(out.error_code), "%d", err.errcode);
        CopyText(out.error_info, err.errmsg);
    }
    cb->on_micro_service_rsp(&out, htpp.seqno());
}

void TraderCommonImpl::OnQueryAccountServerId(const zor::Htpp& htpp,
                                              const biz_adapter::MicroServiceResponse& rsp,
                                              const CommonCallbacks* cb) {
    if (!cb->on_login) {
        ZLOG_ERROR("_on_login is nullptr, {}", EnvelopeKeys(htpp));
        return;
    }
    LoginRsp block{};
    FillAccount(this, &block);
    block.gt_clearchange_flag = ' ';
    block.gt_tradechange_flag = ' ';

    // A failed call or unreadable data still leads to the business login,
    // without a located server: some back ends route without one.
    if (!rsp.call_status()) {
        ZLOG_INFO("OnQueryAccountServerId failed, msRsp:{}", rsp.ShortDebugString());
    } else {
        const std::string& json = rsp.response_list_first();
        AccountServerAnswer ans = ParseAccountServerAnswer(json);
        if (!ans.valid) {
            ZLOG_INFO(
                "OnQueryAccountServerId, Parse error:{} or document is invalid json array, "
                "response_list_first:{}",
                ans.parse_error, json);
        } else if (ans.invalid_text != nullptr) {
            // Sent back in every envelope, such a text would make a strict
            // peer refuse every later request: the login stops here, and
            // for good, as after a final refusal: asked again, the server
            // would locate the account the same way. Marked before the
            // callback, so that a Login made inside it starts afresh.
            ErrorInfo err{};
            FormatErrorInfo(&err, kErrServerAnswerInvalid,
                            "OnQueryAccountServerId: %s of the answer is not valid UTF-8, login stopped",
                            ans.invalid_text);
            ZLOG_ERROR("{}, response_list_first:{}", err.errmsg, json);
            _login_fatal = true;
            DeliverLogin(*cb, block, &err);
            return;
        } else {
            for (int i = 0; i < ans.missing_count; ++i) {
                ZLOG_INFO(
                    "OnQueryAccountServerId, {} not exist or invalid type, response_list_first:{}",
                    ans.missing[i], json);
            }
            CopyServerText(block.gt_serverid, ans.gt_serverid);
            block.gt_sysnodeid = ans.gt_sysnodeid;
            block.gt_clearchange_flag = ans.gt_clearchange_flag;
            block.gt_tradechange_flag = ans.gt_tradechange_flag;
            if (int type = AssetPropToAccountType(ans.asset))
                block.account_type = static_cast<int16_t>(type);
            if (block.gt_sysnodeid > 0 && ans.asset != 0) {
                if (int t =
                        TradeSystemTypeFromNode(block.gt_sysnodeid, ans.asset, block.gt_serverid))
                    _trade_system_type = t;
            }
            ZLOG_INFO("OnQueryAccountServerId success, route:{}, response_list_first:{}",
                      htpp.route().ShortDebugString(), json);
        }
    }
    if (block.gt_sysnodeid > 0) _has_server_id = true;

    UpdateLoginState([&block](LoginState& s) {
        s.login_rsp = block;
        s.query_guids.clear();
    });

    if (int c = SendLoginRequest()) {
        ErrorInfo err{};
        FormatErrorInfo(&err, c, "Send LoginRequest failed:%s", ErrorText(c));
        ZLOG_ERROR("{}", err.errmsg);
        DeliverLogin(*cb, block, &err);
    }
}

// ---------------------------------------------------------------- business login

void TraderCommonImpl::OnLoginResponse(const zor::Htpp& htpp) {
    const auto cb = Callbacks();
    if (!cb->on_login) {
        ZLOG_ERROR("_on_login is nullptr, {}", EnvelopeKeys(htpp));
        return;
    }
    LoginRsp block{};
    std::string pwd;
    WithLoginState([&](const LoginState& s) {
        block = s.login_rsp;
        pwd = s.account_pwd_ansi;
    });

    biz_adapter::LoginResponse rsp;
    if (!rsp.ParseFromString(htpp.data())) {
        ZLOG_ERROR("Decode LoginResponse failed, htpp: {}", htpp.ShortDebugString());
        ErrorInfo err{};
        SetErrorInfo(&err, kErrBadPacket, ErrorText(kErrBadPacket));
        DeliverLogin(*cb, block, &err);
        return;
    }
    // No password reaches the log.
    biz_common::FixParam* fix = rsp.mutable_fix_param();
    fix->clear_login_account_pwd();
    fix->clear_account_pwd();

    if (fix->ret_code() != 0) {
        ZLOG_ERROR("LoginResponse failed, loginRsp: {}", rsp.ShortDebugString());
        ErrorInfo err{};
        SetErrorInfo(&err, fix->ret_code(), ec::Utf8ToAnsiCStr(fix->ret_msg().c_str()));
        // Marked before the callback, so that a Login made inside it starts
        // afresh instead of having its retries stopped by this refusal.
        if (IsFinalRefusal(fix->ret_code(), fix->ret_msg())) _login_fatal = true;
        DeliverLogin(*cb, block, &err);
        return;
    }

    // The answer replaces both shareholder lists whole: nothing of an earlier
    // login may survive beyond the answer's count.
    for (SecurityAccount& e : block.accounts) e = SecurityAccount{};
    for (SecurityAccount& e : block.ext_accounts) e = SecurityAccount{};
    block.cust_name[0] = '\0';

    // Kept as the server sent them (UTF-8) and sent back byte for byte.
    CopyServerText(block.cust_id, fix->cust_id());
    CopyServerText(block.user_code, rsp.user_code());
    CopyServerText(block.user_token, rsp.user_token());
    CopyServerText(block.token_serial_no, rsp.token_serial_no());
    CopyServerText(block.cif_account, rsp.cif_account());
    CopyServerText(block.branch_no, rsp.branch_no());
    block.sys_shbond_type = static_cast<int16_t>(link_->GetSysShbondType());
    if (!rsp.user_code().empty()) {
        std::string digest = ec::PasswordDigest(rsp.user_code().data(), rsp.user_code().size(),
                                                pwd.data(), pwd.size());
        CopyText(block.password_digest, digest.c_str());
    }
    std::string cust_name;  // the first account's that names one
    for (int i = 0; i < rsp.accounts_size(); ++i) {
        const biz_adapter::SecurityAccount& in = rsp.accounts(i);
        if (i < 10) FillSecurityAccount(in, &block.accounts[i]);
        if (!in.cust_name().empty() && cust_name.empty()) {
            cust_name.assign(in.cust_name().c_str());
            CopyAnsiText(block.cust_name, ec::Utf8ToAnsiCStr(cust_name.c_str()));
        }
    }
    for (int i = 0; i < rsp.ext_accounts_size() && i < 10; ++i)
        FillSecurityAccount(rsp.ext_accounts(i), &block.ext_accounts[i]);
    std::string operway = link_->GetOperway();
    if (!operway.empty()) block.operway = operway[0];

    UpdateLoginState([&block, &cust_name, &rsp](LoginState& s) {
        s.login_rsp = block;
        s.cust_name_utf8 = std::move(cust_name);
        s.user_token = rsp.user_token();
        s.token_serial_no = rsp.token_serial_no();
    });
    // The application's copy carries only the first list; GetSecuids has both.
    for (SecurityAccount& e : block.ext_accounts) e = SecurityAccount{};
    _is_login = true;
    ZLOG_INFO("LoginResponse success, seqno:{}, cid:{}, msg_guid:{}, user_key:{}, loginRsp:{}",
              htpp.seqno(), htpp.cid(), htpp.msg_guid(), htpp.route().user_key(),
              rsp.ShortDebugString());
    ErrorInfo ok{};
    DeliverLogin(*cb, block, &ok);
}

// ---------------------------------------------------------------- retry

bool TraderCommonImpl::LoginRetryDue() const {
    if (_is_login || _login_fatal) return false;
    const int limit = LoginRetryCount();
    if (limit != 0 && _login_retry_times >= limit) return false;
    const int64_t last = _last_login_time;
    if (last <= 0) return false;
    return LoginClockNow() - last >= LoginRetryInterval();
}

void TraderCommonImpl::OnIdle() {
    if (!LoginRetryDue()) return;
    DeliveryGate::Scope delivering(_delivery);  // a failed step is reported to the application
    ++_login_retry_times;
    _last_login_time = LoginClockNow();
    SendPendingStep();
}

// When the login retry of OnIdle comes due, so that the network thread can
// sleep until then.
int TraderCommonImpl::NextIdleMs() {
    if (_is_login || _login_fatal) return -1;
    const int limit = LoginRetryCount();
    if (limit != 0 && _login_retry_times >= limit) return -1;
    const int64_t last = _last_login_time;
    if (last <= 0) return -1;
    const int64_t ms = LoginClockMsUntil(last + LoginRetryInterval());
    if (ms <= 0) return 0;
    return ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms);
}

void TraderCommonImpl::SendPendingStep() {
    const bool located = _has_server_id;
    int c = 0;
    if (located) {
        c = SendLoginRequest();
    } else {
        AccountInfo info{};
        GetAccountInfo(&info);
        c = QueryAccountServerId(&info);
    }
    if (c == 0) return;
    char text[257];
    snprintf(text, sizeof(text),
             located ? "Send LoginRequest failed:%s" : "Send QueryAccountServerId failed:%s",
             ErrorText(c));
    ZLOG_ERROR("{}", text);
    ReportLoginFailure(*Callbacks(), c, text);
}

}  // namespace ZOR

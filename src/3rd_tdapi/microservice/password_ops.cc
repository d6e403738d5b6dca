// Password change. The new password travels to the answer handler in
// inner_param, which the back end echoes ("<PWD_TYPE>:<new password>"); a
// successful change of the account password (type 2, PWD_TYPE "5") replaces
// the password, user code and digest the session logs in with. The UTF-8
// form that the request carried is kept until the answer comes, so the
// session stores exactly the password the back end took. A change belongs to
// the login it was sent under: once Login took another identity, its answer
// stores nothing and is reported as one that matches no change.
#include <algorithm>

#include "3rd_tdapi/microservice/ms_answers.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/trader/trader_api_impl.h"
#include "ec/digest.h"

namespace ZOR {

namespace {

// Password changes sent and not answered yet that one session remembers;
// the oldest goes first (its answer then leaves the password unchanged).
constexpr size_t kMaxPendingPasswords = 16;

// The text of a password change the session cannot take up.
constexpr const char* kUnknownPasswordText =
    "OnPasswordModifyResponse: the answer matches no password change sent by this session: the session keeps "
    "the previous password";

// Under the session mutex: the new password (as given and in the UTF-8 of
// the request) and its digest; the user code too when the answer carried
// one (else the old one stays and makes the digest). Nothing, and false, when
// the session no longer runs the login the change was sent under: checked
// under the same lock as the store, so a Login on another thread either
// comes after the store (and replaces it) or makes it a no-op.
bool StoreModifiedPassword(TraderCommonImpl* session, uint64_t login_serial, const std::string& new_password,
                           std::string utf8, const std::string& user_code) {
  if (new_password.empty()) return false;
  return session->UpdateLoginState([&](LoginState& s) {
    if (s.login_serial != login_serial) return false;
    LoginRsp& b = s.login_rsp;
    if (!user_code.empty()) CopyText(b.user_code, user_code.c_str());
    std::string code = RawField(b.user_code);
    s.account_pwd_ansi = new_password;
    s.account_pwd = std::move(utf8);
    std::string digest = ec::PasswordDigest(code.data(), code.size(), new_password.data(), new_password.size());
    CopyText(b.password_digest, digest.c_str());
    return true;
  });
}

}  // namespace

void TraderApiImpl::RememberPassword(const std::string& guid, const std::string& ansi, const std::string& utf8,
                                     uint64_t login_serial) {
  std::lock_guard<std::mutex> lock(_pending_passwords_mutex);
  if (_pending_passwords.size() >= kMaxPendingPasswords) _pending_passwords.erase(_pending_passwords.begin());
  _pending_passwords.push_back(PendingPassword{guid, ansi, utf8, login_serial});
}

void TraderApiImpl::ForgetEarlierPasswordChanges() {
  // Read first and let go: the session mutex is never taken inside this
  // list's. Only earlier logins' changes go; one that a still later Login
  // (another thread) sent in between stays. A forgotten change keeps its
  // GUID (and its place among the 16): its answer, found by the GUID, must
  // not be taken by its echo for a change of the current login.
  const uint64_t current = _session.WithLoginState([](const LoginState& s) { return s.login_serial; });
  std::lock_guard<std::mutex> lock(_pending_passwords_mutex);
  for (PendingPassword& p : _pending_passwords) {
    if (p.login_serial >= current) continue;
    p.ansi.clear();
    p.utf8.clear();
  }
}

bool TraderApiImpl::TakePassword(const std::string& guid, const std::string* echo, PendingPassword* out) {
  std::lock_guard<std::mutex> lock(_pending_passwords_mutex);
  auto it = std::find_if(_pending_passwords.begin(), _pending_passwords.end(), [&](const PendingPassword& p) {
    return (!guid.empty() && p.guid == guid) || (echo != nullptr && !p.ansi.empty() && p.ansi == *echo);
  });
  if (it == _pending_passwords.end()) return false;
  *out = std::move(*it);
  _pending_passwords.erase(it);
  return true;
}

int TraderApiImpl::PasswordModify(PasswordModifyReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "W12101002", kTarSysPassword, ms, req)) return rc;
  std::string old_password = RawField(req->old_password);
  std::string new_password = RawField(req->new_password);
  if (old_password.empty()) return RaiseError(kErrInvalidParam, "Invalid param, req.old_password is empty");
  if (new_password.empty()) return RaiseError(kErrInvalidParam, "Invalid param, req.new_password is empty");
  if (req->password_type != 1 && req->password_type != 2)
    return RaiseError(kErrInvalidParam, "Invalid param, req.password_type:%d", req->password_type);

  // Both passwords go out whole or not at all: '?' for their characters
  // would make the back end check, or set, a password nobody knows.
  std::string old_utf8, new_utf8;
  const struct {
    const char* name;
    const std::string& text;
    std::string* utf8;
  } passwords[] = {{"req.old_password", old_password, &old_utf8}, {"req.new_password", new_password, &new_utf8}};
  for (const auto& p : passwords) {
    if (int rc = RequireUtf8Text(p.name, p.text, p.utf8,
                                 "PasswordModify refused: no CP936 converter on this thread to convert the passwords to UTF-8"))
      return rc;
  }

  microservice::PasswordModifyRequest content;
  uint64_t login_serial = 0;
  FillPasswordModifyCommon(&_session, req->password_type, &content, &login_serial);
  content.set_func_id("W12101002");
  content.set_password(old_utf8);
  content.set_new_password(new_utf8);
  content.set_pwd_type(req->password_type == 1 ? "1" : "5");
  if (int rc = PutMsContent(content, ms, FormatString("Serialize requestcontent failed, seqno:%d", request_id)))
    return rc;
  ms.set_inner_param(content.pwd_type() + ":" + new_password);
  // Remembered before the send: the answer may come before it returns.
  const std::string guid = NewRequestGuid();
  RememberPassword(guid, new_password, new_utf8, login_serial);
  int rc = SendMsReqWithGuid(&_session, ms, microservice::kPasswordModifyRequest, request_id, guid);
  if (rc != 0) {
    PendingPassword unsent;
    TakePassword(guid, nullptr, &unsent);
  }
  return rc;
}

void TraderApiImpl::OnPasswordModifyResponse(const zor::Htpp& htpp) {
  PasswordModifyRsp out;
  ResetAnswer(&_session, &out);
  ErrorInfo err{};
  // Any answer ends the change it answers, a failed one too.
  PendingPassword sent;
  bool known = TakePassword(htpp.msg_guid(), nullptr, &sent);
  microservice::MicroServiceCommRsp rsp;
  microservice::PasswordModifyResponse list;
  if (ParseMsRsp(htpp, &rsp, &err) == 0 && ParseListFirst(rsp, &list, &err) == 0) {
    // "<type>:<password>": the type never holds ':', so everything behind
    // the first one is the password, ':' included.
    const std::string& echo = rsp.inner_param();
    std::string::size_type colon = echo.find(':');
    std::string kind = colon == std::string::npos ? echo : echo.substr(0, colon);
    std::string new_password = colon == std::string::npos ? std::string() : echo.substr(colon + 1);
    if (new_password.empty()) {
      SetErrorInfo(&err, kErrNewPasswordMissing, "OnPasswordModifyResponse get new password failed");
      ZLOG_ERROR("OnPasswordModifyResponse get new password failed, seqno:{}", htpp.seqno());
    } else if (kind == "5") {
      // The UTF-8 made for the request, never a conversion here: what the
      // back end took is what every later request carries. An answer
      // without the request's GUID is matched by the password it echoes.
      // A change of an earlier login (a Login came between) stores nothing:
      // forgotten, it has no password left to match; still pending in the
      // session's eyes, the store refuses it.
      if (!known) known = TakePassword(std::string(), &new_password, &sent);
      bool stored = false;
      if (known && sent.ansi == new_password) {
        int64_t code = list.responselistfirst(0).user_code();
        stored = StoreModifiedPassword(&_session, sent.login_serial, new_password, std::move(sent.utf8),
                                       code != 0 ? std::to_string(code) : std::string());
      }
      if (!stored) {
        SetErrorInfo(&err, kErrNewPasswordMissing, kUnknownPasswordText);
        ZLOG_ERROR("{}, seqno:{}, msg_guid:{}", kUnknownPasswordText, htpp.seqno(), htpp.msg_guid());
      }
    }
  }
  spi()->OnPasswordModifyRsp(&out, &err, htpp.seqno());
}

bool TraderApiImpl::OnMicroServiceMsg(const zor::Htpp& htpp) {
  switch (htpp.msgtype()) {
    case microservice::kBankSecTransferResponse: OnBankSecTransferResponse(htpp); return true;
    case microservice::kQueryBankBalanceResponse: OnQueryBankBalanceResponse(htpp); return true;
    case microservice::kQueryBankSecurTransferResponse: OnQueryBankSecurTransferResponse(htpp); return true;
    case microservice::kQueryHisBankSecurTransResponse: OnQueryHisBankSecurTransResponse(htpp); return true;
    case microservice::kAvailableAmtTransferResponse: OnAvailableAmtTransferResponse(htpp); return true;
    case microservice::kQueryBankInfoResponse: OnQueryBankInfoResponse(htpp); return true;
    case microservice::kPasswordModifyResponse: OnPasswordModifyResponse(htpp); return true;
    case microservice::kQueryMSCashResponse: OnQueryMSCashResponse(htpp); return true;
    case microservice::kQueryMSPositionsResponse: OnQueryMSPositionsResponse(htpp); return true;
    case microservice::kQueryMSCreditDebtsFlowResponse: OnQueryMSCreditDebtsFlowResponse(htpp); return true;
    case microservice::kNetVotingOrderNewResponse: OnNetVotingOrderNewResponse(htpp); return true;
    case microservice::kCreditVoteNewResponse: OnCreditVoteNewResponse(htpp); return true;
    case microservice::kQueryOnlineVotingRightsResponse: OnQueryOnlineVotingRightsResponse(htpp); return true;
    case microservice::kQueryOnlineVotingResultResponse: OnQueryOnlineVotingResultResponse(htpp); return true;
    case microservice::kQueryOnlineAvailableVotingNumResponse:
      OnQueryOnlineAvailableVotingNumResponse(htpp);
      return true;
    case microservice::kQueryDayAdversInquireResponse: OnQueryDayAdversInquireResponse(htpp); return true;
    case microservice::kQueryHisOrderListResponse: OnQueryHisOrderListResponse(htpp); return true;
    case microservice::kQueryDetailHisTranListResponse: OnQueryDetailHisTranListResponse(htpp); return true;
    case microservice::kQueryMarkDeliveOrderResponse: OnQueryMarkDeliveOrderResponse(htpp); return true;
    case microservice::kQueryStateOrderResponse: OnQueryStateOrderResponse(htpp); return true;
    case microservice::kQueryExchangeListsNewResponse: OnQueryExchangeListsNewResponse(htpp); return true;
    case microservice::kQueryPHXXResponse: OnQueryPHXXResponse(htpp); return true;
    case microservice::kQueryZQXXResponse: OnQueryZQXXResponse(htpp); return true;
    case microservice::kQueryHKHisOrderListResponse: OnQueryHKHisOrderListResponse(htpp); return true;
    case biz_adapter::kQueryTradeListTotalResponse: OnQueryTradeListTotalResponse(htpp); return true;
    default: return false;
  }
}

}  // namespace ZOR

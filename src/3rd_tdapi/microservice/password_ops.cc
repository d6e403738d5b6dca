// Password change. The new password travels to the answer handler in
// inner_param, which the back end echoes ("<PWD_TYPE>:<new password>"); a
// successful change of the account password (type 2, PWD_TYPE "5") replaces
// the password, user code and digest the session logs in with.
#include "3rd_tdapi/microservice/ms_answers.h"
#include "3rd_tdapi/trader/trader_api_impl.h"
#include "ec/digest.h"

namespace ZOR {

namespace {

// The text of a password change the session cannot take up.
constexpr const char* kUnconvertedPasswordText =
    "OnPasswordModifyResponse cannot convert the new password to UTF-8 (no CP936 converter on this "
    "thread): the session keeps the previous password";

// Under the session mutex: the new password and its digest; the user code
// too when the answer carried one (else the old one stays and makes the
// digest). False, with nothing changed, when this thread cannot convert the
// password to the UTF-8 that every later request carries: '?' in place of
// its characters would be a wrong password in every request.
bool StoreModifiedPassword(TraderCommonImpl* session, const std::string& new_password, const std::string& user_code) {
  if (new_password.empty()) return true;
  std::string utf8;
  if (!TryUtf8Text(new_password, &utf8)) return false;
  session->UpdateLoginState([&](LoginState& s) {
    LoginRsp& b = s.login_rsp;
    if (!user_code.empty()) CopyText(b.user_code, user_code.c_str());
    std::string code = RawField(b.user_code);
    s.account_pwd_ansi = new_password;
    s.account_pwd = std::move(utf8);
    std::string digest = ec::PasswordDigest(code.data(), code.size(), new_password.data(), new_password.size());
    CopyText(b.password_digest, digest.c_str());
  });
  return true;
}

}  // namespace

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
  if (!TryUtf8Text(old_password, &old_utf8) || !TryUtf8Text(new_password, &new_utf8))
    return RaiseError(kErrInitFailed, "PasswordModify refused: no CP936 converter on this thread to convert the passwords to UTF-8");

  microservice::PasswordModifyRequest content;
  FillPasswordModifyCommon(&_session, req->password_type, &content);
  content.set_func_id("W12101002");
  content.set_password(old_utf8);
  content.set_new_password(new_utf8);
  content.set_pwd_type(req->password_type == 1 ? "1" : "5");
  if (int rc = PutMsContent(content, ms, FormatString("Serialize requestcontent failed, seqno:%d", request_id)))
    return rc;
  ms.set_inner_param(content.pwd_type() + ":" + new_password);
  return SendMsReq(&_session, ms, microservice::kPasswordModifyRequest, request_id);
}

void TraderApiImpl::OnPasswordModifyResponse(const zor::Htpp& htpp) {
  PasswordModifyRsp out;
  ResetAnswer(&_session, &out);
  ErrorInfo err{};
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
      int64_t code = list.responselistfirst(0).user_code();
      if (!StoreModifiedPassword(&_session, new_password, code != 0 ? std::to_string(code) : std::string())) {
        SetErrorInfo(&err, kErrInitFailed, kUnconvertedPasswordText);
        ZLOG_ERROR("{}, seqno:{}", kUnconvertedPasswordText, htpp.seqno());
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

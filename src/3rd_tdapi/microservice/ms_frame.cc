/*
 * Builds, sends and unpacks micro-service requests for a trading session. A request usually starts
 * with PrepareMsReqAddress, which clears the last error, checks the request and sets the
 * addressing fields. One of the Fill helpers then copies login-state fields into the content or a
 * shared parameter block, and PutMsContent and PutMsFixParam serialize those into the common
 * request. SendMsReq wraps the request in an Htpp envelope with a fresh guid and sends it over the
 * session link. Answers go through ParseMsRsp, and the RedactedText overloads keep inner_param and
 * the raw payload out of logs.
 */
#include "3rd_tdapi/microservice/ms_frame.h"

#include <strings.h>

#include <cstdlib>

#include "3rd_tdapi/session/answer_path.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/transport/logger.h"
#include "ec/text.h"

namespace ZOR {

// A nonzero code from CheckRequest is returned before req is touched, so a rejected request leaves
// req unchanged; the route id is always sent empty.
int PrepareMsReqAddress(TraderCommonImpl* session, int32_t request_id, const char* function_id,
                        const char* tar_sys, microservice::MicroServiceCommReq& req, const void* sdk_req) {
  ClearLastError();
  if (int rc = CheckRequest(session, sdk_req, request_id)) return rc;
  req.set_reqip(session->link().GetLocalIp());
  req.set_reouteid("");
  req.set_functionid(function_id);
  req.set_tarsys(tar_sys);
  return 0;
}

// Takes a snapshot of login fields so callers can build requests later without holding the session
// lock; everything but operway comes from one WithLoginState call and so from one consistent login
// state.
MsCommonValues ReadMsCommon(TraderCommonImpl* session) {
  MsCommonValues v;
  // Read before WithLoginState so the link's lock is never taken inside the session callback.
  v.operway = session->link().GetOperway();  // the link's lock, outside the session mutex
  session->WithLoginState([&v](const LoginState& s) {
    const LoginRsp& b = s.login_rsp;
    v.password = KeptField(b.password_digest);  // hex digits
    v.cifaccount = KeptField(b.cif_account);
    v.custid = FormatUserCode(KeptField(b.cust_id).c_str());
    v.terminalinfo = s.terminal_info;
    v.branch = Utf8Field(b.cust_branchid);
    // The fund id combines the raw account id and org id, then converts the result to UTF-8.
    v.fund_id = Utf8Text(FormatFundId(RawField(b.account_id).c_str(), RawField(b.cust_orgid).c_str()));
  });
  return v;
}

namespace {

// The operator fields that the password change and the asset detail share;
// `more(state, user code)` writes each one's own fields under the same lock.
template <typename Content, typename More>
void FillOperatorFields(TraderCommonImpl* session, Content* content, More more) {
  SessionLink& link = session->link();
  content->set_op_way(link.GetOperway());
  // The IP and MAC are read here, before the callback, for the same lock order as ReadMsCommon.
  std::string ip = link.GetLocalIp();
  std::string mac = link.GetLocalMac();
  session->WithLoginState([&](const LoginState& s) {
    const LoginRsp& b = s.login_rsp;
    std::string user = FormatUserCode(KeptField(b.cust_id).c_str());  // UTF-8 as the server sent it
    content->set_op_branch_no(Utf8Field(b.cust_orgid));
    content->set_branch_no(Utf8Field(b.cust_branchid));
    content->set_password(s.account_pwd);
    content->set_op_code(user);
    content->set_op_site(ip);
    content->set_op_program(mac);
    content->set_user_code(KeptField(b.user_code));
    content->set_user_token(s.user_token);
    content->set_token_serial_no(s.token_serial_no);
    content->set_terminal_info(s.terminal_info);
    // Runs last, so any field that `more` sets replaces the shared value written above.
    more(s, user);
  });
}

}  // namespace

int FillPasswordModifyCommon(TraderCommonImpl* session, int kind, microservice::PasswordModifyRequest* content,
                             uint64_t* login_serial) {
  FillOperatorFields(session, content, [&](const LoginState& s, const std::string& user) {
    const LoginRsp& b = s.login_rsp;
    // Optional; with a null pointer the serial is simply not reported.
    if (login_serial != nullptr) *login_serial = s.login_serial;
    // Kind 1 sends the formatted fund id with account type "1"; every other kind sends the user
    // code with type "5".
    if (kind == 1) {
      content->set_acct_type("1");
      content->set_acct_code(Utf8Text(FormatFundId(RawField(b.account_id).c_str(), RawField(b.cust_orgid).c_str())));
    } else {
      content->set_acct_type("5");
      content->set_acct_code(user);
    }
  });
  // Always 0; the Fill helpers here report no failure of their own.
  return 0;
}

int FillTotalAssetDetailCommon(TraderCommonImpl* session, microservice::QueryTotalAssetDetailRequest* content) {
  FillOperatorFields(session, content, [&](const LoginState& s, const std::string& user) {
    content->set_cif_account(KeptField(s.login_rsp.cif_account));
    content->set_cust_code(user);
  });
  return 0;
}

int FillCustRiskAssessmentCommon(TraderCommonImpl* session, microservice::QueryCustRiskAssessmentInfoRequest* content,
                                 std::string* fund_id_out) {
  content->set_operway(session->link().GetOperway());
  session->WithLoginState([&](const LoginState& s) {
    const LoginRsp& b = s.login_rsp;
    // The station is the MAC entry of the terminal information, behind its "^" when it has one.
    std::string mac = GetTerminalInfoValue(s.terminal_info, "MAC", ";", false);
    content->set_op_station(SubstrBetween(mac, "^", ";", false));
    content->set_password(s.account_pwd);
    content->set_gt_iwm_id(s.token_serial_no);
    content->set_user_token(s.user_token);
    content->set_branch_no(Utf8Field(b.cust_branchid));
    content->set_cif_account(KeptField(b.cif_account));
    // Filled only when the caller passes somewhere to put it.
    if (fund_id_out != nullptr)
      *fund_id_out = Utf8Text(FormatFundId(RawField(b.account_id).c_str(), RawField(b.cust_orgid).c_str()));
  });
  return 0;
}

int FillQytCommonParam(TraderCommonImpl* session, microservice::QytAdminCommonReqParam* param) {
  SessionLink& link = session->link();
  std::string mac = link.GetLocalMac();
  std::string ip = link.GetLocalIp();
  session->WithLoginState([&](const LoginState& s) {
    const LoginRsp& b = s.login_rsp;
    param->set_op_branch_no(Utf8Field(b.cust_orgid));
    // Parsed as base-10 text with strtol, so "0012" gives 12 and text without leading digits gives
    // 0.
    param->set_branch_no(static_cast<int32_t>(strtol(RawField(b.cust_branchid).c_str(), nullptr, 10)));
    param->set_password(s.account_pwd);
    // A NUL operway means none was recorded, and it is sent as an empty string.
    param->set_operway(b.operway != '\0' ? Utf8Char(b.operway) : std::string());
    param->set_op_station(mac);
    param->set_op_program(ip);
    param->set_user_code(KeptField(b.user_code));
    param->set_user_token(s.user_token);
    param->set_gt_iwm_id(s.token_serial_no);
    param->set_terminalinfo(s.terminal_info);
    param->set_cif_account(KeptField(b.cif_account));
    param->set_client_id(FormatUserCode(KeptField(b.cust_id).c_str()));
    param->set_busin_account(Utf8Text(FormatFundId(RawField(b.account_id).c_str(), RawField(b.cust_orgid).c_str())));
    // The server's name as it came; a login block set without an answer has only its
    // ANSI form.
    param->set_clientname(!s.cust_name_utf8.empty() ? s.cust_name_utf8 : Utf8Field(b.cust_name));
    param->set_channel("S");
  });
  return 0;
}

int FillMsFixParam(TraderCommonImpl* session, biz_common::FixParam* fix) {
  std::string operway = session->link().GetOperway();
  int32_t system_type = session->trade_system_type();
  session->WithLoginState([&](const LoginState& s) {
    const LoginRsp& b = s.login_rsp;
    fix->set_login_system_type(system_type);
    fix->set_account_id(Utf8Field(b.account_id));
    fix->set_account_type(b.account_type);
    fix->set_cust_orgid(Utf8Field(b.cust_orgid));
    fix->set_cust_branchid(Utf8Field(b.cust_branchid));
    fix->set_cust_id(KeptField(b.cust_id));
    // A terminal info that the caller already put into fix is kept; the login one only fills an
    // empty field.
    if (fix->terminal_info().empty()) fix->set_terminal_info(s.terminal_info);
    fix->set_user_code(KeptField(b.user_code));  // the gateway matches it against the login answer
    fix->set_account_pwd(s.account_pwd);
    AssignMainSecuid(fix->mutable_secuid(), b);
    FillSecuidInfo(session, fix, b);
  });
  // Set after the callback from the value read before it, so the link is never queried under the
  // session lock.
  fix->set_operway(operway);
  return 0;
}

void PutMsFixParam(TraderCommonImpl* session, microservice::MicroServiceCommReq& req, bool into_inner,
                   bool into_fix) {
  // With neither target there is nothing to fill or serialize.
  if (!into_inner && !into_fix) return;
  biz_common::FixParam fix;
  FillMsFixParam(session, &fix);
  // Serialized straight into its field; a copy only when both fields take it.
  OwnProtobufWork own;  // a runtime complaint here is the library's
  std::string* first = into_inner ? req.mutable_inner_param() : req.mutable_fix_param();
  // AppendToString appends, so the field is cleared first to drop any earlier contents.
  first->clear();
  fix.AppendToString(first);
  // With both flags the message is serialized once into inner_param and then copied into
  // fix_param; with only into_fix it goes straight into fix_param.
  if (into_inner && into_fix) req.set_fix_param(*first);
}

int PutMsContent(const google::protobuf::MessageLite& content, microservice::MicroServiceCommReq& req,
                 const std::string& failure_text) {
  OwnProtobufWork own;  // a runtime complaint here is the library's
  // Failure raises kErrPackFailed with the caller's text as the message.
  if (!content.SerializeToString(req.mutable_requestcontent()))
    return RaiseError(kErrPackFailed, "%s", failure_text.c_str());
  return 0;
}

int SendMsReqWithGuid(TraderCommonImpl* session, microservice::MicroServiceCommReq& req, int32_t msgtype,
                      int32_t request_id, const std::string& guid) {
  // The envelope carries the serialized request in its data field; seqno is the caller's request
  // id.
  zor::Htpp env;
  env.set_msgtype(msgtype);
  env.set_seqno(request_id);
  env.set_fid(zor::Htpp::get);
  env.set_encode(zor::Htpp::bin);
  env.set_destid(kBusinessDestination);
  env.set_msg_guid(guid);
  // Envelope and request carry the same guid.
  req.set_msgid(guid);
  SessionLink& link = session->link();
  zor::RouteParam* route = env.mutable_route();
  route->set_input_system_type(kInputSystemType);
  route->set_terminal_source(link.GetTerminalSource());
  route->set_cl_system_id(link.GetClSystemId());
  route->set_cl_system_role(link.GetRole());
  route->set_sys_shbond_type(link.GetSysShbondType());
  std::string* user_key = route->mutable_user_key();
  // Only the user key pointer is captured; it is written under the session lock.
  session->WithLoginState([user_key](const LoginState& s) { AssignUserKey(user_key, s.login_rsp); });
  OwnProtobufWork own;  // a runtime complaint here is the library's
  if (!req.SerializeToString(env.mutable_data()))
    return RaiseError(kErrPackFailed, "Serialize failed, msgtype:%d, seqno:%d", msgtype, request_id);
  int rc = link.SendMsg(env);
  // On a send failure the link's last message is copied into the thread's last error, and the
  // link's code is returned unchanged.
  if (rc != 0) SetErrorInfo(GetLastErrorInfo(), rc, link.LastErrorMsg());
  return rc;
}

int SendMsReq(TraderCommonImpl* session, microservice::MicroServiceCommReq& req, int32_t msgtype,
              int32_t request_id) {
  // Each call gets a new guid.
  return SendMsReqWithGuid(session, req, msgtype, request_id, NewRequestGuid());
}

std::string RedactedText(const microservice::MicroServiceCommRsp& rsp) {
  // Works on a copy so the caller's answer is untouched; an empty inner_param stays empty instead
  // of showing the marker.
  microservice::MicroServiceCommRsp copy(rsp);
  if (!copy.inner_param().empty()) copy.set_inner_param("<redacted>");
  return copy.ShortDebugString();
}

std::string RedactedText(const zor::Htpp& htpp) {
  zor::Htpp copy(htpp);
  // The byte count is kept for the log, but the payload itself is dropped.
  size_t n = copy.data().size();
  copy.clear_data();
  return copy.ShortDebugString() + " data: <" + std::to_string(n) + " bytes>";
}

int ParseMsRsp(const zor::Htpp& answer, microservice::MicroServiceCommRsp* rsp, ErrorInfo* error) {
  // On a parse failure both the error info and the log name seqno, msgtype and cid, and the log
  // gets only the redacted envelope.
  if (!rsp->ParseFromString(answer.data())) {
    FormatErrorInfo(error, kErrUnpackFailed, "Parse failed, seqno:%d, msgtype:%d, cid:%s", answer.seqno(),
                    answer.msgtype(), answer.cid().c_str());
    ZLOG_ERROR("Parse failed, htpp:{}", RedactedText(answer));
    return kErrUnpackFailed;
  }
  const std::string& code = rsp->errorcode();
  // An empty code or "0" means success. Any other code, e.g. "E7", becomes the message "E7|"
  // followed by errorinfo and errorextra with no separator between them, converted from UTF-8 to
  // ANSI.
  if (code.empty() || strcasecmp(code.c_str(), "0") == 0) return 0;
  std::string utf8 = code + "|" + rsp->errorinfo() + rsp->errorextra();
  SetErrorInfo(error, kErrMicroService, ec::Utf8ToAnsiCStr(utf8.c_str()));
  ZLOG_ERROR("MicroServiceCommRsp return failed: {}:{}msg_guid:{}, seqno:{}, msgtype:{}, cid:{}", kErrMicroService,
             error->errmsg, answer.msg_guid(), answer.seqno(), answer.msgtype(), answer.cid());
  return kErrMicroService;
}

// Logs the whole answer with inner_param masked and reports kErrUnpackFailed.
int ReportListParseFailure(const microservice::MicroServiceCommRsp& rsp, ErrorInfo* error) {
  SetErrorInfo(error, kErrUnpackFailed, "Parse responselistfirst failed");
  ZLOG_ERROR("Parse responselistfirst failed, objCommRsp:{}", RedactedText(rsp));
  return kErrUnpackFailed;
}

// Marks the error info as no data and returns the matching code, so callers can return the result
// directly.
int ReportNoData(ErrorInfo* error) {
  SetNoData(error);
  return kErrNoData;
}

}  // namespace ZOR

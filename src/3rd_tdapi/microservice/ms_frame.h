// The micro-service call frame (internal).
//
// Operations that reach the back end as a micro-service call build a
// MicroServiceCommReq addressed by a function id and a target system, put
// their serialized content message in it and send it in an Htpp envelope;
// the answer is a MicroServiceCommRsp whose responseListFirst holds the
// serialized list message. Request path (caller's thread):
//
//   microservice::MicroServiceCommReq req;
//   if (int rc = PrepareMsReq(&session, request_id, "200080410606", kTarSysBank, req, sdk_req)) return rc;
//   ... operation's checks ...
//   microservice::QueryBankBalanceRequest content;
//   FillMsCommon(&session, &content, &branch, &fund_id);
//   ... serialize into req.requestContent, FillMsFixParam into req.fix_param ...
//   return SendMsReq(&session, req, 910014, request_id);
//
// Reply path (network thread): ParseMsRsp, then ParseListFirst<ListMsg>.
//
// Every filler takes the session mutex for the copying alone and reads the
// link's values before it, never while holding it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/session/validators.h"
#include "3rd_tdapi/transport/logger.h"
#include "3rd_tdapi/microservice/ms_values.h"
#include "biz_common.pb.h"
#include "htpp.pb.h"
#include "microservice.pb.h"

namespace ZOR {

// Codes of the micro-service answers.
constexpr int kErrMicroService = 14037;         // the back end's errorCode was not "0"
constexpr int kErrNewPasswordMissing = 14038;   // a password answer without the new password

// Target systems.
constexpr const char* kTarSysBank = "130";
constexpr const char* kTarSysAccount = "129";
constexpr const char* kTarSysQyt = "104";
constexpr const char* kTarSysPassword = "10";
constexpr const char* kTarSysRisk = "27";

// Session check (and null request), then the call's address. Nothing is set
// when the check fails.
int PrepareMsReqAddress(TraderCommonImpl* session, int32_t request_id, const char* function_id,
                        const char* tar_sys, microservice::MicroServiceCommReq& req, const void* sdk_req);

template <typename SdkReq>
int PrepareMsReq(TraderCommonImpl* session, int32_t request_id, const char* function_id, const char* tar_sys,
                 microservice::MicroServiceCommReq& req, const SdkReq* sdk_req) {
  return PrepareMsReqAddress(session, request_id, function_id, tar_sys, req, sdk_req);
}

// The login-block values the common content fields are made of.
struct MsCommonValues {
  std::string operway;
  std::string password;  // the digest computed at login
  std::string cifaccount;
  std::string custid;  // FormatUserCode(cust_id)
  std::string terminalinfo;
  std::string branch;   // cust_branchid
  std::string fund_id;  // FormatFundId(account_id, cust_orgid)
};
MsCommonValues ReadMsCommon(TraderCommonImpl* session);

template <typename Content>
int FillMsCommon(TraderCommonImpl* session, Content* content, std::string* branch_out, std::string* fund_id_out) {
  MsCommonValues v = ReadMsCommon(session);
  content->set_operway(std::move(v.operway));
  content->set_password(std::move(v.password));
  content->set_cifaccount(std::move(v.cifaccount));
  content->set_custid(std::move(v.custid));
  content->set_terminalinfo(std::move(v.terminalinfo));
  if (branch_out != nullptr) *branch_out = std::move(v.branch);
  if (fund_id_out != nullptr) *fund_id_out = std::move(v.fund_id);
  return 0;
}

// *login_serial (when given): the login the fields were read from, under the
// same lock (LoginState::login_serial).
int FillPasswordModifyCommon(TraderCommonImpl* session, int kind, microservice::PasswordModifyRequest* content,
                             uint64_t* login_serial = nullptr);
int FillTotalAssetDetailCommon(TraderCommonImpl* session, microservice::QueryTotalAssetDetailRequest* content);
int FillCustRiskAssessmentCommon(TraderCommonImpl* session, microservice::QueryCustRiskAssessmentInfoRequest* content,
                                 std::string* fund_id_out);
int FillQytCommonParam(TraderCommonImpl* session, microservice::QytAdminCommonReqParam* param);
int FillMsFixParam(TraderCommonImpl* session, biz_common::FixParam* fix);
// fix_param (and, where asked, inner_param) = a freshly filled FixParam.
void PutMsFixParam(TraderCommonImpl* session, microservice::MicroServiceCommReq& req, bool into_inner,
                   bool into_fix);

// Serializes the content into requestContent; on failure 14005 with the
// operation's text (already formatted), logged.
int PutMsContent(const google::protobuf::MessageLite& content, microservice::MicroServiceCommReq& req,
                 const std::string& failure_text);

// Draws a new GUID, copies it into msgId, wraps req in an envelope and
// queues it. 0, 14005 or the link's code (its text in the thread's ErrorInfo).
int SendMsReq(TraderCommonImpl* session, microservice::MicroServiceCommReq& req, int32_t msgtype,
              int32_t request_id);
// The same with a GUID the caller drew (so that it can remember it first).
int SendMsReqWithGuid(TraderCommonImpl* session, microservice::MicroServiceCommReq& req, int32_t msgtype,
                      int32_t request_id, const std::string& guid);

// 0, 14006 (unparsable) or 14037 (the back end's errorCode); error filled.
int ParseMsRsp(const zor::Htpp& answer, microservice::MicroServiceCommRsp* rsp, ErrorInfo* error);

int ReportListParseFailure(const microservice::MicroServiceCommRsp& rsp, ErrorInfo* error);
int ReportNoData(ErrorInfo* error);

template <typename ListMsg>
int ParseListFirst(const microservice::MicroServiceCommRsp& rsp, ListMsg* list, ErrorInfo* error) {
  if (!list->ParseFromString(rsp.responselistfirst())) return ReportListParseFailure(rsp, error);
  if (list->responselistfirst_size() == 0) return ReportNoData(error);
  return 0;
}

// One-line texts for the log with the secrets taken out: a micro-service
// answer without inner_param (it may echo a password), an envelope without
// its data.
std::string RedactedText(const microservice::MicroServiceCommRsp& rsp);
std::string RedactedText(const zor::Htpp& htpp);

}  // namespace ZOR

#include "3rd_tdapi/transport/local_answer.h"

#include <string>

#include "3rd_tdapi/transport/htpp_error.h"
#include "3rd_tdapi/transport/htpp_pack.h"
#include "biz_adapter.pb.h"
#include "biz_common.pb.h"

namespace ZOR {
namespace {

constexpr int32_t kMicroServiceRequest = 900182;
constexpr int32_t kRidorLogRequest = 900220;

bool InRange(int32_t t, int32_t lo, int32_t hi) { return t >= lo && t <= hi; }

// Request types whose answer carries the common business header as field 1:
// the adapter and option schemas, the extended businesses, bonds, Hong Kong
// corporate actions and block trades.
bool AnswerHasFixParam(int32_t t) {
  if (InRange(t, 900000, 909999)) return t != kMicroServiceRequest && t != kRidorLogRequest;
  return InRange(t, 920000, 929999) || InRange(t, 930000, 939999) || InRange(t, 940000, 940999) ||
         InRange(t, 942000, 942999);
}

// Whether the failed frame was one of the library's own micro-service calls.
bool InternalMicroServiceCall(const Msg& msg) {
  if (msg.frame.size() <= kFrameHeaderSize) return false;
  zor::Htpp env;
  if (!env.ParseFromArray(msg.frame.data() + kFrameHeaderSize,
                          static_cast<int>(msg.frame.size() - kFrameHeaderSize)))
    return false;
  biz_adapter::MicroServiceRequest req;
  return req.ParseFromString(env.data()) && req.internal_req();
}

}  // namespace

void FillLocalFailureAnswer(const Msg& msg, zor::Htpp* env) {
  env->set_ver(100);
  env->set_fid(zor::Htpp::ret);
  env->set_seqno(msg.seqno);
  env->set_cid(msg.cid);
  env->set_msgtype(static_cast<int32_t>(static_cast<uint32_t>(msg.msgtype) + 1u));
  env->set_msg_guid(msg.msg_guid);
  env->mutable_route()->set_user_key(msg.user_key);
  const int32_t t = msg.msgtype;
  const char* text = HtppErrorTextUtf8(kHtppSendFailed);
  if (AnswerHasFixParam(t)) {
    biz_common::FixParamHeader header;
    header.mutable_fix_param()->set_ret_code(kHtppSendFailed);
    header.mutable_fix_param()->set_ret_msg(text);
    header.SerializeToString(env->mutable_data());
  } else if (t == kMicroServiceRequest || InRange(t, 910000, 919999)) {
    biz_adapter::MicroServiceResponse rsp;
    rsp.set_call_status(false);
    rsp.set_error_code(std::to_string(kHtppSendFailed));
    rsp.set_error_info(text);
    // The library's own account-server query gets its answer back on the
    // login path, never in the application's micro-service callback.
    if (t == kMicroServiceRequest) rsp.set_internal_req(InternalMicroServiceCall(msg));
    rsp.SerializeToString(env->mutable_data());
  }
}

}  // namespace ZOR

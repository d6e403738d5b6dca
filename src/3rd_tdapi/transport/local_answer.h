// The answer the network thread builds itself for a request whose frame
// could not be sent (internal). It reaches the session's receive callback
// like the gateway's answer, so every request gets exactly one answer.
//
//   | field    | value                                                  |
//   |----------|--------------------------------------------------------|
//   | ver, fid | 100, ret                                               |
//   | seqno, cid, msg_guid, route.user_key | the failed request's       |
//   | msgtype  | the request's + 1                                      |
//   | data     | see FillLocalFailureAnswer                             |
#pragma once

#include "3rd_tdapi/transport/msg_pool.h"
#include "htpp.pb.h"

namespace ZOR {

// Fills `env` as the local answer to `msg` with code 14003. The data is a
// FixParamHeader (ret_code 14003 and its text) for every request type whose
// answer carries the business header as field 1 (9000xx-9099xx except the
// micro-service call and the client log record, 92xxxx, 93xxxx, 940xxx,
// 942xxx); a MicroServiceResponse (call_status false, error_code "14003",
// error_info the text) for the micro-service call 900182, carrying the
// request's internal_req, and for the micro-service schema (91xxxx); empty
// otherwise.
void FillLocalFailureAnswer(const Msg& msg, zor::Htpp* env);

}  // namespace ZOR

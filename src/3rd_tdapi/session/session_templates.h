// The request and response templates every trading interface goes through
// (internal): SendReq turns a filled request into a queued gateway message,
// ParseRsp reads an answer and its return code, FillAccount copies the
// session's account head into an answer struct.
//
// SendReq runs on the calling thread (application thread, or the network
// thread for the session's own requests) and writes that thread's ErrorInfo
// only on failure. ParseRsp and FillAccount run in the answer handlers on the
// network thread; ParseRsp writes only the ErrorInfo it is given.
//
// Envelope of a business request as SendReq builds it (the link then adds
// version, cid, a drawn seqno when 0, and completes the route):
//
//   | Htpp field  | value                                             |
//   |-------------|---------------------------------------------------|
//   | msgtype     | the request's message type                        |
//   | seqno       | the caller's request id (0: the link draws one)   |
//   | fid, encode | get (1), bin (0)                                  |
//   | destid      | "axqfs5qh"                                        |
//   | msg_guid    | the caller's GUID, else a fresh 32-hex-digit one  |
//   | gt_serverid | the located server, only when known              |
//   | route       | input_system_type 22, trade_system_type, terminal |
//   |             | source, cl_system_id, role, sys_shbond_type,      |
//   |             | user_key "orgid_branchid_accountid", gt_serverid  |
//   | data        | the serialized request                            |
#pragma once

#include <cstdint>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "biz_adapter.pb.h"
#include "biz_common.pb.h"
#include "htpp.pb.h"

namespace ZOR {

// Destination of every business request.
constexpr const char* kBusinessDestination = "axqfs5qh";
// input_system_type of every request route (kSystemType_3RD_TRADER_API).
constexpr int32_t kInputSystemType = 22;

// The non-template body of SendReq: fills the envelope, the route and `fix`
// (the request's own header), serializes `request` and sends it.
int SendWithHeader(TraderCommonImpl* session, const google::protobuf::MessageLite& request,
                   biz_common::FixParam* fix, int32_t msgtype, int32_t request_id,
                   const char* msg_guid);

// Sends a request that carries `fix_param` as field 1. msg_guid null or
// empty: a fresh GUID. 0 when queued, else the code (calling thread's
// ErrorInfo holds code and text). The caller still owns `request`; its
// fix_param keeps what the template wrote.
template <typename Request>
int SendReq(TraderCommonImpl* session, Request& request, int32_t msgtype, int32_t request_id,
            const char* msg_guid = nullptr) {
    return SendWithHeader(session, request, request.mutable_fix_param(), msgtype, request_id,
                          msg_guid);
}

// The session's header as the calling thread keeps it: built from the login
// state and the link's values, then reused until the session's login
// version, the link's version or the back-end system type moves. Valid until
// the thread's next call of CurrentHeader.
struct HeaderSnapshot;
const HeaderSnapshot& CurrentHeader(TraderCommonImpl* session);

// The body of SendOwnReq: the header is not written into `request`.
int SendWithSharedHeader(TraderCommonImpl* session, const HeaderSnapshot& snap,
                         const google::protobuf::MessageLite& request, int32_t msgtype,
                         int32_t request_id, const char* msg_guid);

// SendReq for a request that the operation builds for itself and that no
// one reads after the send (the order entry): the same envelope and the same
// bytes on the wire, but the header is not written into `request`, whose
// fix_param must be absent. The header comes serialized from `snap` and its
// bytes go in front of the request's own. An operation takes one snapshot
// and builds the whole request from it (shareholder accounts included), so
// a new login block never reaches half a request.
template <typename Request>
int SendOwnReq(TraderCommonImpl* session, const HeaderSnapshot& snap, const Request& request,
               int32_t msgtype, int32_t request_id, const char* msg_guid = nullptr) {
    if (request.has_fix_param()) {
        Request copy(request);
        return SendReq(session, copy, msgtype, request_id, msg_guid);
    }
    return SendWithSharedHeader(session, snap, request, msgtype, request_id, msg_guid);
}

// The shareholder account of `market` in the snapshot's first list (the last
// matching entry wins, as in GetSecuid) into *secuid, emptied when there is
// none. Takes no lock and leaves the thread's error record alone.
bool FindSecuidOfMarket(const HeaderSnapshot& snap, int32_t market, std::string* secuid);

// The micro-service request has no common header: only the route's
// user_key comes from the session, no gt_serverid is set, and the GUID
// (msg_guid, or a fresh one when it is null or empty) also becomes the
// request's msg_id.
template <>
int SendReq<biz_adapter::MicroServiceRequest>(TraderCommonImpl* session,
                                              biz_adapter::MicroServiceRequest& request,
                                              int32_t msgtype, int32_t request_id,
                                              const char* msg_guid);

// The route's user_key, "orgid_branchid_accountid" of the login block in
// UTF-8. The caller holds the session mutex.
void AssignUserKey(std::string* key, const LoginRsp& login_rsp);
// fix_param.secuid: the first shareholder entry, or the second when the
// first is free, in UTF-8. The caller holds the session mutex.
void AssignMainSecuid(std::string* secuid, const LoginRsp& login_rsp);

// Appends the occupied entries of the first shareholder list of `login_rsp`
// to fix->secuid_info. The caller holds the session mutex.
void FillSecuidInfo(TraderCommonImpl* session, biz_common::FixParam* fix,
                    const LoginRsp& login_rsp);

// 14006 with "Parse failed, seqno:%d, msgtype:%d, cid:%s" in `error`, and the
// envelope logged.
int ReportParseFailure(const zor::Htpp& htpp, ErrorInfo* error);
// 0, or the header's ret_code with ret_msg (in the ANSI code page) in `error`.
int CheckRetCode(const zor::Htpp& htpp, const biz_common::FixParam& fix, ErrorInfo* error);

// Parses the envelope's data into `response` and checks its return code:
// 0 (error untouched), 14006 when the data does not parse, or the back
// end's ret_code with `error` filled. An answer without fix_param is a success.
template <typename Response>
int ParseRsp(const zor::Htpp& htpp, Response* response, ErrorInfo* error) {
    if (!response->ParseFromString(htpp.data())) return ReportParseFailure(htpp, error);
    return CheckRetCode(htpp, response->fix_param(), error);
}

// Copies the session's account head into the same-named fields of `out`
// (either field order); other fields untouched.
template <typename Struct>
void FillAccount(TraderCommonImpl* session, Struct* out) {
    session->WithLoginState([out](const LoginState& s) {
        CopyText(out->account_id, s.login_rsp.account_id);
        out->account_type = s.login_rsp.account_type;
        CopyText(out->cust_orgid, s.login_rsp.cust_orgid);
        CopyText(out->cust_branchid, s.login_rsp.cust_branchid);
    });
}

}  // namespace ZOR

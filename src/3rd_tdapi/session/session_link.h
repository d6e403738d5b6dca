// What the trading session uses of its gateway link (internal).
//
// In the library the link is the session's own HtppClient part; session
// tests put an in-process fake here that records the envelopes sent and
// answers the accessors, and then drive the session's link callbacks
// (OnLoginGW, OnIdle, OnDisconnect, HandleEnvelope) themselves.
//
// Every operation may be called from any thread; the implementation guards
// its own state.
#pragma once

#include <cstdint>
#include <string>

#include "3rd_tdapi/transport/htpp_client_impl.h"  // GatewayLoginInfo
#include "3rd_tdapi/transport/htpp_error.h"        // kHtppPackFailed
#include "3rd_tdapi/transport/htpp_pack.h"         // PreparedHead
#include "htpp.pb.h"

namespace ZOR {

class SessionLink {
public:
    virtual ~SessionLink() = default;

    // Starts the link with the gateway-login identity; 0 or an error code with
    // its text in LastErrorMsg().
    virtual int Start(const char* ip, int port, const GatewayLoginInfo* info, bool wait) = 0;
    // Completes, frames and queues the envelope; 0 or an error code with its
    // text in LastErrorMsg(). The envelope keeps the changes made.
    virtual int SendMsg(zor::Htpp& envelope) = 0;
    // Keeps `head` (an envelope without seqno, msg_guid and data) for
    // SendPrepared; a link may complete and serialize it once here. The
    // default keeps it as it is.
    virtual void PrepareHead(const zor::Htpp& head, PreparedHead* out) {
        out->source = head;
        out->version = 0;
    }
    // Sends the envelope `head` with `seqno`, `msg_guid` and, as its data,
    // `data_prefix` followed by `request` serialized: the same as SendMsg of
    // that envelope, which is what the default does.
    virtual int SendPrepared(const PreparedHead& head, int32_t seqno, const char* msg_guid,
                             size_t guid_len, const std::string& data_prefix,
                             const google::protobuf::MessageLite& request) {
        zor::Htpp envelope;
        if (!HtppPack::assemble(head, seqno, msg_guid, guid_len, data_prefix, request, &envelope))
            return kHtppPackFailed;
        return SendMsg(envelope);
    }
    // Text of the calling thread's last link failure.
    virtual const char* LastErrorMsg() = 0;
    // The process-wide logger set-up: 0 or an error code.
    virtual int InitLogger(const char* file, const char* level, const char* version) = 0;

    virtual bool IsConnected() = 0;
    virtual bool IsLoginGW() = 0;
    virtual int GetLoginGWError() = 0;
    virtual std::string GetServerAddr() = 0;
    virtual std::string GetCounterId() = 0;
    virtual std::string GetOperway() = 0;
    virtual std::string GetTerminalSource() = 0;
    virtual std::string GetPeerIp() = 0;
    virtual int GetPeerPort() = 0;
    virtual std::string GetRole() = 0;
    virtual int GetSysShbondType() = 0;
    virtual std::string GetClSystemId() = 0;
    virtual std::string GetLocalIp() = 0;
    virtual std::string GetLocalMac() = 0;
    // Non-zero while the values read by the accessors from GetOperway to
    // GetLocalMac stay unchanged, unique to that state: request senders
    // cache those values per thread and read them again only when this
    // moves. 0 (the default): nothing may be cached.
    virtual uint64_t ValuesVersion() { return 0; }
};

}  // namespace ZOR

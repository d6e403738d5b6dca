// Shared fixture of the extended interface tests (the core's and the
// families'): an ExtTraderApiImpl over a fake gateway link, a callback object
// that records every ExtTraderSpi callback with a copy of its struct, answer
// envelopes, the log capture and the protoc oracle.
//
//   ExtApiUnderTest t;                               // logged in to the gateway, head set
//   t.Deliver(AnswerEnvelope(942004, 7, -7, "..."));  // as the session would
//   auto calls = t.spi.Calls();                      // one ExtCall per callback
//   auto rec = calls[0].As<BlockPreOrderDetail>();   // the struct as received
//   t.api->QueryBlockPreOrder(&req, 8);
//   zor::Htpp sent = t.link->LastSent();             // the envelope as sent
#pragma once

#include <any>
#include <cstdint>
#include <cstring>
#include <string>

#include "3rd_tdapi/ext/ext_trader_api_impl.h"
#include "ExtTraderApi.h"
#include "htpp.pb.h"
#include "support/call_log.h"
#include "support/fake_link.h"
#include "support/log_capture.h"
#include "support/protoc_decode.h"

namespace ZOR {
namespace ext_test {

using test_support::FakeLink;
using test_support::LogCapture;
using test_support::ProtocDecode;

// The account head the fixture's session carries.
constexpr const char* kAccountId = "10001234";
constexpr int16_t kAccountType = 1;
constexpr const char* kCustOrgid = "0001";
constexpr const char* kCustBranchid = "0101";

// One callback as received.
struct ExtCall {
    std::string name;  // callback name, e.g. "OnBondOrderRsp"
    int slot = -1;     // its ExtTraderSpi slot (88..203); -1 for a TraderSpi callback
    int errcode = 0;
    std::string errmsg;
    int request_id = 0;
    bool has_is_last = false;  // the callback has is_last
    bool is_last = false;
    bool has_pos = false;  // the callback has pos_str
    std::string pos_str;
    // The struct's account head (either order), read by field name.
    std::string account_id;
    int16_t account_type = 0;
    std::string cust_orgid;
    std::string cust_branchid;
    std::any record;  // a copy of the struct

    template <typename S>
    S As() const {
        return std::any_cast<S>(record);
    }
};

// Records every ExtTraderSpi callback, and OnOrderRsp and OnLogin of TraderSpi.
class RecordingExtSpi : public ExtTraderSpi, public test_support::CallLog<ExtCall> {
public:
#define ZOR_EXT_REC_SINGLE(Slot, Name, S)                  \
    void Name(S* rsp, ErrorInfo* e, int id) override {     \
        Record(#Name, Slot, rsp, e, id, 0, false, nullptr); \
    }
#define ZOR_EXT_REC_LIST(Slot, Name, S)                               \
    void Name(S* rsp, ErrorInfo* e, int id, bool last) override {     \
        Record(#Name, Slot, rsp, e, id, 1, last, nullptr);            \
    }
#define ZOR_EXT_REC_PAGED(Slot, Name, S)                                           \
    void Name(S* rsp, ErrorInfo* e, int id, bool last, const char* pos) override { \
        Record(#Name, Slot, rsp, e, id, 2, last, pos);                             \
    }
#include "ext_spi_rows.inc"
#undef ZOR_EXT_REC_SINGLE
#undef ZOR_EXT_REC_LIST
#undef ZOR_EXT_REC_PAGED

    void OnOrderRsp(OrderRsp* rsp, ErrorInfo* e, int id, bool last) override {
        Record("OnOrderRsp", -1, rsp, e, id, 1, last, nullptr);
    }
    void OnLogin(LoginRsp* rsp, ErrorInfo* e) override {
        Record("OnLogin", -1, rsp, e, 0, 0, false, nullptr);
    }

protected:
    // form: 0 single, 1 with is_last, 2 with is_last and pos_str.
    template <typename S>
    void Record(const char* name, int slot, S* rsp, ErrorInfo* e, int id, int form, bool last,
                const char* pos) {
        ExtCall c;
        c.name = name;
        c.slot = slot;
        c.errcode = e->errcode;
        c.errmsg = e->errmsg;
        c.request_id = id;
        c.has_is_last = form >= 1;
        c.is_last = last;
        c.has_pos = form == 2;
        c.pos_str = pos == nullptr ? "" : pos;
        c.account_id = std::string(rsp->account_id, strnlen(rsp->account_id, sizeof(rsp->account_id)));
        c.account_type = rsp->account_type;
        c.cust_orgid = std::string(rsp->cust_orgid, strnlen(rsp->cust_orgid, sizeof(rsp->cust_orgid)));
        c.cust_branchid =
            std::string(rsp->cust_branchid, strnlen(rsp->cust_branchid, sizeof(rsp->cust_branchid)));
        c.record = *rsp;
        Add(std::move(c));
    }
};

// An ExtTraderApiImpl over a fake link that is connected and logged in to the
// gateway, with the account head above and `spi` registered.
struct ExtApiUnderTest {
    FakeLink* link;  // owned by the object
    ExtTraderApiImpl* api;
    RecordingExtSpi spi;
    ExtApiUnderTest();
    ~ExtApiUnderTest();
    // Hands an envelope to the session's dispatch as the network thread would.
    void Deliver(const zor::Htpp& htpp);
};

// An envelope of `msgtype` and `seqno` whose data is a FixParamHeader with
// this code and (UTF-8) text.
zor::Htpp AnswerEnvelope(int msgtype, int seqno, int ret_code, const std::string& ret_msg);

// An envelope of `msgtype` and `seqno` carrying `answer` serialized.
zor::Htpp MessageEnvelope(int msgtype, int seqno, const google::protobuf::MessageLite& answer);

// The CP936 (GBK) form of a UTF-8 text, by iconv.
std::string ToGbk(const std::string& utf8);

}  // namespace ext_test
}  // namespace ZOR

// Shared fixtures of the option interface tests: the interface object over
// a fake gateway link, a callback object that records every callback with a
// copy of its struct, a capture of the library's log lines, the protoc
// oracle, and envelope builders.
#pragma once

#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "3rd_tdapi/option/option_trader_api_impl.h"
#include "OptionTraderApi.h"
#include "htpp.pb.h"
#include "support/call_log.h"
#include "support/fake_link.h"

namespace ZOR {
namespace option_test {

// The fake link, with the counter id the gateway login reports.
class OptionFakeLink : public test_support::FakeLink {
public:
    std::string counter_id;
    std::string GetCounterId() override { return counter_id; }
};

// One callback as received.
struct Call {
    std::string name;
    int errcode = 0;
    std::string errmsg;
    int request_id = 0;
    bool is_last = false;
    std::string pos_str;
    std::string bytes;  // a copy of the struct the callback got (empty when none)

    template <typename S>
    S As() const {
        S s{};
        if (bytes.size() == sizeof(S)) memcpy(&s, bytes.data(), sizeof(S));
        return s;
    }
};

// Records every callback of OptionTraderSpi by name.
class RecordingSpi : public OptionTraderSpi, public test_support::CallLog<Call> {
public:
#define ZOR_REC_NONE(Name) \
    void Name() override { Keep(#Name, static_cast<int*>(nullptr), nullptr, 0, false, nullptr); }
#define ZOR_REC_ERROR(Name)                                             \
    void Name(ErrorInfo* e, int id) override {                          \
        Keep(#Name, static_cast<int*>(nullptr), e, id, false, nullptr); \
    }
#define ZOR_REC_PUSH(Name, S) \
    void Name(S* d) override { Keep(#Name, d, nullptr, 0, false, nullptr); }
#define ZOR_REC_LOGIN(Name) \
    void Name(LoginRsp* r, ErrorInfo* e) override { Keep(#Name, r, e, 0, false, nullptr); }
#define ZOR_REC_VALUE(Name) \
    void Name(int64_t v, ErrorInfo* e, int id) override { Keep(#Name, &v, e, id, false, nullptr); }
#define ZOR_REC_MICRO(Name) \
    void Name(MicroServiceRsp* r, int id) override { Keep(#Name, r, nullptr, id, false, nullptr); }
#define ZOR_REC_SINGLE(Name, S) \
    void Name(S* r, ErrorInfo* e, int id) override { Keep(#Name, r, e, id, true, nullptr); }
#define ZOR_REC_LIST(Name, S)                                   \
    void Name(S* r, ErrorInfo* e, int id, bool last) override { \
        Keep(#Name, r, e, id, last, nullptr);                   \
    }
#define ZOR_REC_PAGED(Name, S)                                                   \
    void Name(S* r, ErrorInfo* e, int id, bool last, const char* pos) override { \
        Keep(#Name, r, e, id, last, pos);                                        \
    }
#include "option_spi_rows.inc"
#undef ZOR_REC_NONE
#undef ZOR_REC_ERROR
#undef ZOR_REC_PUSH
#undef ZOR_REC_LOGIN
#undef ZOR_REC_VALUE
#undef ZOR_REC_MICRO
#undef ZOR_REC_SINGLE
#undef ZOR_REC_LIST
#undef ZOR_REC_PAGED

    // The callbacks received under one name.
    std::vector<Call> Named(const std::string& name) {
        std::vector<Call> out;
        for (const Call& c : Calls())
            if (c.name == name) out.push_back(c);
        return out;
    }

private:
    template <typename S>
    void Keep(const char* name, S* s, ErrorInfo* e, int id, bool last, const char* pos) {
        Call c;
        c.name = name;
        if (e != nullptr) {
            c.errcode = e->errcode;
            c.errmsg = e->errmsg;
        }
        c.request_id = id;
        c.is_last = last;
        c.pos_str = pos == nullptr ? "" : pos;
        if (s != nullptr) c.bytes.assign(reinterpret_cast<const char*>(s), sizeof(S));
        Add(std::move(c));
    }
};

// Captures the library's log lines (creates the process logger at "debug"
// when none exists).
class LogCapture {
public:
    LogCapture();
    // Waits up to 3 s for a line containing `text`.
    bool WaitFor(const std::string& text);
    bool Contains(const std::string& text);
};

// An option interface object over a fake link, logged in to the gateway,
// with the account head 10001234 / 1 / 0001 / 0101.
struct ApiUnderTest {
    OptionFakeLink* link;  // owned by the object
    OptionTraderApiImpl* api;
    RecordingSpi spi;
    ApiUnderTest();
    ~ApiUnderTest();
    // Hands an envelope to the session's receive path.
    void Deliver(const zor::Htpp& htpp) { api->session().HandleEnvelope(htpp); }
};

// `protoc --decode=<type>` of bytes against the project's schemas.
std::string ProtocDecode(const std::string& type, const std::string& bytes);
// The top-level field numbers of a message, by `protoc --decode_raw`.
std::set<int> RawTopFields(const std::string& bytes);

// An envelope around a message.
template <typename Msg>
zor::Htpp Envelope(int msgtype, int seqno, const Msg& msg) {
    zor::Htpp htpp;
    htpp.set_msgtype(msgtype);
    htpp.set_seqno(seqno);
    htpp.set_cid("S1");
    htpp.set_msg_guid("0000000000000000000000000000abcd");
    msg.SerializeToString(htpp.mutable_data());
    return htpp;
}
// The same message refused by the back end.
template <typename Msg>
zor::Htpp Refused(int msgtype, int seqno, Msg msg, int code, const std::string& text) {
    msg.mutable_fix_param()->set_ret_code(code);
    msg.mutable_fix_param()->set_ret_msg(text);
    return Envelope(msgtype, seqno, msg);
}
// Data that is no message at all.
zor::Htpp Garbage(int msgtype, int seqno);
// The answer the network thread builds for a request it could not write.
zor::Htpp LocalFailure(int msgtype, int seqno);

}  // namespace option_test
}  // namespace ZOR

// Shared fixtures of the stock and credit interface tests: a fake gateway
// link that records what the session sends, a callback object that records
// every callback by name, a capture of the library's log lines, and the
// protoc oracle.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "3rd_tdapi/session/answer_path.h"
#include "3rd_tdapi/trader/trader_api_impl.h"
#include "TraderApi.h"
#include "htpp.pb.h"
#include "support/call_log.h"
#include "support/fake_link.h"

namespace ZOR {
namespace trader_test {

using test_support::FakeLink;

// One callback as received.
struct Call {
    std::string name;
    int errcode = 0;
    std::string errmsg;
    int request_id = 0;
    bool is_last = false;
    std::string pos_str;
    std::string account_id;  // of the struct, where it has one
};

// Records every callback of TraderSpi by name.
class RecordingSpi : public TraderSpi, public test_support::CallLog<Call> {
public:

#define ZOR_REC_SINGLE(Name, S) \
    void Name(S* rsp, ErrorInfo* e, int id) override { Record(#Name, rsp, e, id, true, nullptr); }
#define ZOR_REC_LIST(Name, S)                                     \
    void Name(S* rsp, ErrorInfo* e, int id, bool last) override { \
        Record(#Name, rsp, e, id, last, nullptr);                 \
    }
#define ZOR_REC_PAGED(Name, S)                                                     \
    void Name(S* rsp, ErrorInfo* e, int id, bool last, const char* pos) override { \
        Record(#Name, rsp, e, id, last, pos);                                      \
    }
#include "trader_spi_rows.inc"
#undef ZOR_REC_SINGLE
#undef ZOR_REC_LIST
#undef ZOR_REC_PAGED
    void OnTransferFundBetweenSecuidsRsp(int64_t v, ErrorInfo* e, int id) override {
        Record("OnTransferFundBetweenSecuidsRsp", &v, e, id, true, nullptr);
    }

protected:
    // Keeps one callback. Defined here so that every test program that emits
    // this class's table also has the instances it refers to.
    template <typename S>
    void Record(const char* name, S* rsp, ErrorInfo* e, int id, bool last, const char* pos) {
        Call c;
        c.name = name;
        c.errcode = e->errcode;
        c.errmsg = e->errmsg;
        c.request_id = id;
        c.is_last = last;
        c.pos_str = pos == nullptr ? "" : pos;
        if constexpr (HasAccountHead<S>::value) c.account_id = rsp->account_id;
        Add(std::move(c));
    }
};

// Captures the library's log lines (creates the process logger at "debug"
// when none exists).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // Waits up to 3 s for a line containing `text`.
    bool WaitFor(const std::string& text);
    bool Contains(const std::string& text);
};

// An interface object over a fake link, logged in to the gateway.
struct ApiUnderTest {
    FakeLink* link;  // owned by the object
    TraderApiImpl* api;
    RecordingSpi spi;
    ApiUnderTest();
    ~ApiUnderTest();
    // Hands an envelope to the dispatcher as the session would.
    void Deliver(const zor::Htpp& htpp) { api->session().HandleEnvelope(htpp); }
};

// An envelope of `msgtype` whose data is a bare fix_param with this code.
zor::Htpp AnswerEnvelope(int msgtype, int seqno, int ret_code, const std::string& ret_msg,
                         const std::string& guid = "");

// `protoc --decode=<type>` of bytes against the project's schemas.
std::string ProtocDecode(const std::string& type, const std::string& bytes);

// Decodes each (message type name, bytes) with the python classes generated
// from the same schemas and returns, one line per item, the python
// expression `expr` evaluated on the parsed message `m` (or the error text).
std::vector<std::string> PythonDecode(const std::vector<std::pair<std::string, std::string>>& items,
                                      const std::string& expr);

}  // namespace trader_test
}  // namespace ZOR

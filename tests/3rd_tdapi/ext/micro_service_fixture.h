// Fixture of the extended interface's micro-service tests: a logged-in
// session over a fake gateway link that keeps the sent envelopes, recorders
// that keep every call of an answer, and builders of answer envelopes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "3rd_tdapi/ext/micro_service_replies.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "htpp.pb.h"
#include "microservice.pb.h"
#include "support/fake_link.h"

namespace ZOR {
namespace ms_ext_test {

// A session whose login block is filled as after a business login:
// account 10001234, org 0001, branch 0101, type 1, customer 123456,
// SH account A000001, SZ account 0000002, SHHK account H000005.
struct MsSession {
  test_support::FakeLink* link;  // owned by the session
  std::unique_ptr<TraderCommonImpl> session;
  MsSession();
  TraderCommonImpl* get() { return session.get(); }
  size_t SentCount() { return link->Sent().size(); }
  // The micro-service call inside the i-th sent envelope.
  microservice::MicroServiceCommReq SentCall(size_t i);
};

// One call of an answer as the sink saw it.
template <typename S>
struct Got {
  S rec;
  int errcode;
  std::string errmsg;
  int id;
  bool is_last;
  std::string pos;
};

template <typename S>
struct Recorder {
  std::vector<Got<S>> calls;
  MsPagedSink<S> Paged() {
    return [this](S* r, ErrorInfo* e, int id, bool last, const char* pos) {
      calls.push_back({*r, e->errcode, e->errmsg, id, last, pos == nullptr ? "(null)" : pos});
    };
  }
  MsSingleSink<S> Single() {
    return [this](S* r, ErrorInfo* e, int id) { calls.push_back({*r, e->errcode, e->errmsg, id, true, ""}); };
  }
  MsLastSink<S> Last() {
    return [this](S* r, ErrorInfo* e, int id, bool last) {
      calls.push_back({*r, e->errcode, e->errmsg, id, last, ""});
    };
  }
};

// An answer envelope of msgtype with this MicroServiceCommRsp (cid "S1").
zor::Htpp MsAnswer(int msgtype, int seqno, const microservice::MicroServiceCommRsp& rsp);
// A successful MicroServiceCommRsp whose responseListFirst holds msg.
microservice::MicroServiceCommRsp MsRsp(const google::protobuf::MessageLite& msg, const std::string& inner = "");
// A failed one.
microservice::MicroServiceCommRsp MsFailure(const std::string& code, const std::string& info,
                                            const std::string& extra);

// `protoc --decode` of bytes of a microservice.proto type, e.g. "microservice.QCQueryVoucherRequest".
std::string ProtocDecode(const std::string& type, const std::string& bytes);

// The text in CP936, as iconv writes it.
std::string Cp936(const std::string& utf8);

}  // namespace ms_ext_test
}  // namespace ZOR

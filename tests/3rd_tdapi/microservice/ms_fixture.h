// Shared fixtures of the micro-service tests: a fake gateway link that keeps
// what the session sends, a callback object that keeps every callback with
// the fields the tests look at, a capture of the library's log lines, the
// protoc and openssl oracles, and builders of answer envelopes.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "3rd_tdapi/trader/trader_api_impl.h"
#include "TraderApi.h"
#include "htpp.pb.h"
#include "microservice.pb.h"
#include "support/call_log.h"
#include "support/fake_link.h"

namespace ZOR {
namespace ms_test {

using test_support::FakeLink;

// One callback as received.
struct Call {
  std::string name;
  int errcode = 0;
  std::string errmsg;
  int request_id = 0;
  bool is_last = false;
  std::string pos_str;
  std::string account_id;
  int64_t sno = 0;        // transfer and balance answers
  int64_t fundbal = 0;
  char status = 0;
  std::string text;       // a per-callback field the tests look at (symbol, posstr, ...)
};

class RecordingSpi : public TraderSpi, public test_support::CallLog<Call> {
 public:
  // Callbacks whose name is `name`.
  std::vector<Call> Named(const std::string& name);

  void OnLogin(LoginRsp* r, ErrorInfo* e) override;
  void OnBankSecTransferRsp(BankSecTransferRsp* r, ErrorInfo* e, int id) override;
  void OnQueryBankBalanceRsp(QueryBankBalanceRsp* r, ErrorInfo* e, int id) override;
  void OnQueryBankInfoRsp(BankInfoDetail* r, ErrorInfo* e, int id, bool last) override;
  void OnQueryBankSecurTransferRsp(BankSecurTransferDetail* r, ErrorInfo* e, int id, bool last) override;
  void OnQueryHisBankSecurTransRsp(HisBankSecurTransDetail* r, ErrorInfo* e, int id, bool last,
                                   const char* pos) override;
  void OnAvailableAmtTransferRsp(AvailableAmtTransferRsp* r, ErrorInfo* e, int id) override;
  void OnPasswordModifyRsp(PasswordModifyRsp* r, ErrorInfo* e, int id) override;
  void OnQueryDayAdversInquireRsp(DayAdversInquireDetail* r, ErrorInfo* e, int id) override;
  void OnQueryHisOrderListRsp(LSWTCXDetail* r, ErrorInfo* e, int id, bool last, const char* pos) override;
  void OnQueryHisTranListRsp(HisTranListDetail* r, ErrorInfo* e, int id, bool last, const char* pos) override;
  void OnQueryMarkDeliveOrderRsp(MarkDeliveOrderDetail* r, ErrorInfo* e, int id, bool last,
                                 const char* pos) override;
  void OnQueryStateOrderRsp(StateOrderDetail* r, ErrorInfo* e, int id, bool last, const char* pos) override;
  void OnQueryExchangeListsNewRsp(ExchangeListsNewRecord* r, ErrorInfo* e, int id, bool last,
                                  const char* pos) override;
  void OnQueryPHXXRsp(PHXXDetail* r, ErrorInfo* e, int id, bool last, const char* pos) override;
  void OnQueryZQXXRsp(ZQXXDetail* r, ErrorInfo* e, int id, bool last, const char* pos) override;
  void OnQueryHKHisOrderListRsp(HKHisOrderRecord* r, ErrorInfo* e, int id, bool last, const char* pos) override;
  void OnQueryOnlineVotingRightsRsp(OnlineVotingRightsDetail* r, ErrorInfo* e, int id, bool last,
                                    const char* pos) override;
  void OnQueryOnlineVotingResultRsp(OnlineVotingResultDetail* r, ErrorInfo* e, int id, bool last,
                                    const char* pos) override;
  void OnQueryOnlineAvailableVotingNumRsp(OnlineAvailableVotingNumDetail* r, ErrorInfo* e, int id,
                                          bool last) override;
  void OnNetVotingOrderNewRsp(NetVotingOrderNewRsp* r, ErrorInfo* e, int id) override;
  void OnCreditVoteNewRsp(CreditVoteNewRsp* r, ErrorInfo* e, int id) override;
  void OnQueryMSCashRsp(MSCashRecord* r, ErrorInfo* e, int id, bool last, const char* pos) override;
  void OnQueryMSPositionsRsp(MSPositionsRecord* r, ErrorInfo* e, int id, bool last, const char* pos) override;
  void OnQueryMSCreditDebtsFlowRsp(MSCreditDebtsFlowRecord* r, ErrorInfo* e, int id, bool last,
                                   const char* pos) override;
  void OnQueryTradeListTotalRsp(TradeDetail* r, ErrorInfo* e, int id, bool last, const char* pos) override;
};

// Captures the library's log lines.
class LogCapture {
 public:
  LogCapture();
  bool Contains(const std::string& text);
  // The logger may write on its own thread: waits up to 3 s for the text.
  bool WaitFor(const std::string& text);
  std::string All();
};

// An interface object over a fake link, logged in (login block filled).
struct ApiUnderTest {
  FakeLink* link;
  TraderApiImpl* api;
  RecordingSpi spi;
  ApiUnderTest();
  ~ApiUnderTest();
  void Deliver(const zor::Htpp& htpp) { api->session().HandleEnvelope(htpp); }
  // The micro-service call inside the i-th sent envelope.
  microservice::MicroServiceCommReq SentCall(size_t i);
};

// An answer envelope of msgtype with this MicroServiceCommRsp.
zor::Htpp MsAnswer(int msgtype, int seqno, const microservice::MicroServiceCommRsp& rsp,
                   const std::string& guid = "00000000000000000000000000000001");
// A MicroServiceCommRsp whose list holds `list` serialized.
microservice::MicroServiceCommRsp MsRsp(const google::protobuf::MessageLite& list, const std::string& inner = "");

// Command-line oracles.
std::string RunCommand(const std::string& cmd, const std::string& input = "");
std::string ProtocDecode(const std::string& type, const std::string& bytes);
// hex(SM3(hex(SM3(a)) b)) computed by `openssl dgst -sm3`.
std::string OpensslPasswordDigest(const std::string& a, const std::string& b);

}  // namespace ms_test
}  // namespace ZOR

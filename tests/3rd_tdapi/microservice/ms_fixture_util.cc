/*
 * Implements the shared micro-service test fixtures: a recording callback object, a log capture,
 * an interface object over a fake link, answer-envelope builders and command-line oracles. Each
 * RecordingSpi callback copies the common fields through Make, adds one or two fields of its own
 * type, and appends the Call to the log that Named filters by callback name. LogCapture attaches
 * one process-wide sink to the library logger, creating the logger first if none exists yet.
 * ApiUnderTest hands its FakeLink to a TraderApiImpl and writes the login state directly, so tests
 * can Deliver envelopes built by MsAnswer and MsRsp without a login exchange.
 */
#include <spdlog/sinks/base_sink.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <memory>

#include "support/log_capture.h"
#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/transport/logger.h"
#include "ms_fixture.h"

namespace ZOR {
namespace ms_test {

// Copies of every recorded call with this name; empty while none has arrived, which is the
// condition the tests poll on.
std::vector<Call> RecordingSpi::Named(const std::string& name) {
  std::vector<Call> out;
  for (const Call& c : Calls())
    if (c.name == name) out.push_back(c);
  return out;
}

namespace {

// Reads e->errcode, e->errmsg and r->account_id unconditionally, so each response type passed in
// must have account_id and e must be non-null; a null pos becomes an empty pos_str.
template <typename S>
Call Make(const char* name, S* r, ErrorInfo* e, int id, bool last, const char* pos) {
  Call c;
  c.name = name;
  c.errcode = e->errcode;
  c.errmsg = e->errmsg;
  c.request_id = id;
  c.is_last = last;
  c.pos_str = pos == nullptr ? "" : pos;
  c.account_id = r->account_id;
  return c;
}

}  // namespace

void RecordingSpi::OnLogin(LoginRsp* r, ErrorInfo* e) {
  // Login is recorded with request id 0 and last true; text keeps user_code for the digest checks
  // of the tests.
  Call c = Make(__func__, r, e, 0, true, nullptr);
  c.text = r->user_code;
  Add(c);
}
void RecordingSpi::OnBankSecTransferRsp(BankSecTransferRsp* r, ErrorInfo* e, int id) {
  Call c = Make(__func__, r, e, id, true, nullptr);
  c.sno = r->sno;
  c.fundbal = r->fundbal;
  c.status = r->status;
  // busitype is a single char, kept as a one-character string; the transfer test expects "2".
  c.text = std::string(1, r->busitype);
  Add(c);
}
void RecordingSpi::OnQueryBankBalanceRsp(QueryBankBalanceRsp* r, ErrorInfo* e, int id) {
  Call c = Make(__func__, r, e, id, true, nullptr);
  c.sno = r->sno;
  c.fundbal = r->fundbal;
  c.status = r->status;
  Add(c);
}
void RecordingSpi::OnQueryBankInfoRsp(BankInfoDetail* r, ErrorInfo* e, int id, bool last) {
  Call c = Make(__func__, r, e, id, last, nullptr);
  c.text = r->bankname;
  Add(c);
}
void RecordingSpi::OnQueryBankSecurTransferRsp(BankSecurTransferDetail* r, ErrorInfo* e, int id, bool last) {
  Call c = Make(__func__, r, e, id, last, nullptr);
  c.sno = r->sno;
  c.fundbal = r->fundbal;
  c.status = r->status;
  // opertime is numeric and is stored as its decimal text.
  c.text = std::to_string(r->opertime);
  Add(c);
}
void RecordingSpi::OnQueryHisBankSecurTransRsp(HisBankSecurTransDetail* r, ErrorInfo* e, int id, bool last,
                                               const char* pos) {
  Call c = Make(__func__, r, e, id, last, pos);
  c.sno = r->sno;
  c.text = r->posstr;
  Add(c);
}
void RecordingSpi::OnAvailableAmtTransferRsp(AvailableAmtTransferRsp* r, ErrorInfo* e, int id) {
  Add(Make(__func__, r, e, id, true, nullptr));
}
void RecordingSpi::OnPasswordModifyRsp(PasswordModifyRsp* r, ErrorInfo* e, int id) {
  Add(Make(__func__, r, e, id, true, nullptr));
}
void RecordingSpi::OnQueryDayAdversInquireRsp(DayAdversInquireDetail* r, ErrorInfo* e, int id) {
  Call c = Make(__func__, r, e, id, true, nullptr);
  c.fundbal = r->fundeffect;
  Add(c);
}
void RecordingSpi::OnQueryHisOrderListRsp(LSWTCXDetail* r, ErrorInfo* e, int id, bool last, const char* pos) {
  Call c = Make(__func__, r, e, id, last, pos);
  c.text = r->symbol;
  // side is stored as an integer in sno.
  c.sno = r->side;
  Add(c);
}
void RecordingSpi::OnQueryHisTranListRsp(HisTranListDetail* r, ErrorInfo* e, int id, bool last, const char* pos) {
  Call c = Make(__func__, r, e, id, last, pos);
  c.text = r->symbol;
  Add(c);
}
void RecordingSpi::OnQueryMarkDeliveOrderRsp(MarkDeliveOrderDetail* r, ErrorInfo* e, int id, bool last,
                                             const char* pos) {
  Call c = Make(__func__, r, e, id, last, pos);
  c.text = r->symbol;
  Add(c);
}
void RecordingSpi::OnQueryStateOrderRsp(StateOrderDetail* r, ErrorInfo* e, int id, bool last, const char* pos) {
  Call c = Make(__func__, r, e, id, last, pos);
  c.text = r->symbol;
  Add(c);
}
void RecordingSpi::OnQueryExchangeListsNewRsp(ExchangeListsNewRecord* r, ErrorInfo* e, int id, bool last,
                                              const char* pos) {
  Call c = Make(__func__, r, e, id, last, pos);
  c.text = r->nextqueryindex;
  Add(c);
}
void RecordingSpi::OnQueryPHXXRsp(PHXXDetail* r, ErrorInfo* e, int id, bool last, const char* pos) {
  Call c = Make(__func__, r, e, id, last, pos);
  c.sno = r->nextqueryindex;
  Add(c);
}
void RecordingSpi::OnQueryZQXXRsp(ZQXXDetail* r, ErrorInfo* e, int id, bool last, const char* pos) {
  Add(Make(__func__, r, e, id, last, pos));
}
void RecordingSpi::OnQueryHKHisOrderListRsp(HKHisOrderRecord* r, ErrorInfo* e, int id, bool last,
                                            const char* pos) {
  Call c = Make(__func__, r, e, id, last, pos);
  c.sno = r->referrate;
  // Joins symbol, the record's own pos_str and cust_branchid with "|" so one string check covers
  // all three; Call::pos_str keeps the pos argument instead.
  c.text = std::string(r->symbol) + "|" + r->pos_str + "|" + r->cust_branchid;
  Add(c);
}
void RecordingSpi::OnQueryOnlineVotingRightsRsp(OnlineVotingRightsDetail* r, ErrorInfo* e, int id, bool last,
                                                const char* pos) {
  Add(Make(__func__, r, e, id, last, pos));
}
void RecordingSpi::OnQueryOnlineVotingResultRsp(OnlineVotingResultDetail* r, ErrorInfo* e, int id, bool last,
                                                const char* pos) {
  Add(Make(__func__, r, e, id, last, pos));
}
void RecordingSpi::OnQueryOnlineAvailableVotingNumRsp(OnlineAvailableVotingNumDetail* r, ErrorInfo* e, int id,
                                                      bool last) {
  Call c = Make(__func__, r, e, id, last, nullptr);
  c.sno = r->voteqty;
  Add(c);
}
void RecordingSpi::OnNetVotingOrderNewRsp(NetVotingOrderNewRsp* r, ErrorInfo* e, int id) {
  Call c = Make(__func__, r, e, id, true, nullptr);
  c.text = r->clorderid;
  c.sno = r->transacttime;
  Add(c);
}
void RecordingSpi::OnCreditVoteNewRsp(CreditVoteNewRsp* r, ErrorInfo* e, int id) {
  Call c = Make(__func__, r, e, id, true, nullptr);
  c.text = r->symbol;
  Add(c);
}
void RecordingSpi::OnQueryMSCashRsp(MSCashRecord* r, ErrorInfo* e, int id, bool last, const char* pos) {
  Call c = Make(__func__, r, e, id, last, pos);
  c.text = r->nextqueryindex;
  Add(c);
}
void RecordingSpi::OnQueryMSPositionsRsp(MSPositionsRecord* r, ErrorInfo* e, int id, bool last, const char* pos) {
  Call c = Make(__func__, r, e, id, last, pos);
  c.text = r->symbol;
  Add(c);
}
void RecordingSpi::OnQueryMSCreditDebtsFlowRsp(MSCreditDebtsFlowRecord* r, ErrorInfo* e, int id, bool last,
                                               const char* pos) {
  Call c = Make(__func__, r, e, id, last, pos);
  c.sno = r->lifekind;
  c.text = r->symbol;
  Add(c);
}
void RecordingSpi::OnQueryTradeListTotalRsp(TradeDetail* r, ErrorInfo* e, int id, bool last, const char* pos) {
  Add(Make(__func__, r, e, id, last, pos));
}

// ---------------------------------------------------------------- log capture

namespace {

// Keeps each log message payload plus a newline in one string. base_sink locks its own mutex only
// around sink_it_, while All is called from test threads, so lines_mu_ guards text_ on both sides.
class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::string All() {
    std::lock_guard<std::mutex> lock(lines_mu_);
    return text_;
  }

 protected:
  // Only the payload is kept, not the formatted line, so Contains matches message text without
  // timestamp or level.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::lock_guard<std::mutex> lock(lines_mu_);
    text_.append(msg.payload.data(), msg.payload.size());
    text_ += '\n';
  }
  // Everything already sits in text_, so flush has nothing to write.
  void flush_() override {}

 private:
  std::mutex lines_mu_;
  std::string text_;
};

// A function-local static gives one sink per process, shared by every LogCapture; it stays
// attached after a LogCapture goes away, so text accumulates across tests.
std::shared_ptr<CaptureSink>& Sink() {
  static std::shared_ptr<CaptureSink> sink;
  return sink;
}

}  // namespace

LogCapture::LogCapture() {
  // When no logger exists yet, one is created at debug level writing under a /tmp directory named
  // by the process id, so separate test processes keep separate files.
  if (HtppLog() == nullptr) {
    std::string file = "/tmp/zor_ms_test_" + std::to_string(getpid()) + "/zor_trader.log";
    InitHtppLogger(file.c_str(), "debug", "test");
  }
  // The sink is created and handed to AddSinkWhenIdle only once; later LogCapture objects reuse
  // it.
  if (!Sink()) {
    Sink() = std::make_shared<CaptureSink>();
    test_support::AddSinkWhenIdle(HtppLog(), Sink());
  }
}

bool LogCapture::Contains(const std::string& text) { return All().find(text) != std::string::npos; }

// 300 tries 10 ms apart give the 3 s bound; each try reads the whole captured text again.
bool LogCapture::WaitFor(const std::string& text) {
  for (int i = 0; i < 300; ++i) {
    if (Contains(text)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Before any LogCapture has been built there is no sink, and the text is empty.
std::string LogCapture::All() { return Sink() ? Sink()->All() : std::string(); }

// ---------------------------------------------------------------- object under test

ApiUnderTest::ApiUnderTest() {
  {
    // MarketCodeTable runs only while market_codes is still empty, under login_mutex.
    SessionProcessState& proc = SessionProcess();
    std::lock_guard<std::mutex> lock(proc.login_mutex);
    if (proc.market_codes.empty()) MarketCodeTable();
  }
  auto owned = std::make_unique<FakeLink>();
  owned->local_ip = "192.0.2.7";
  owned->local_mac = "00E04C680001";
  // The interface object owns the link after the move; link is a borrowed pointer and must not be
  // used after the destructor's Release.
  link = owned.get();
  api = new TraderApiImpl(std::move(owned));
  api->RegisterSpi(&spi);
  // Writes the login answer and credentials straight into the session state, so the object acts as
  // logged in as 10001234 without any login exchange; the 64-character digest and "pw1" are what
  // its requests will carry.
  api->session().UpdateLoginState([](LoginState& s) {
    LoginRsp& b = s.login_rsp;
    CopyText(b.account_id, "10001234");
    CopyText(b.cust_orgid, "0001");
    CopyText(b.cust_branchid, "0101");
    b.account_type = 1;
    CopyText(b.cust_id, "123456");
    CopyText(b.cif_account, "CIF77");
    CopyText(b.user_code, "UC1");
    CopyText(b.user_token, "TOKEN");
    CopyText(b.token_serial_no, "TSN");
    CopyText(b.password_digest, std::string(64, 'd').c_str());
    CopyText(b.accounts[0].market, "SH");
    CopyText(b.accounts[0].secuid, "A000001");
    CopyText(b.accounts[1].market, "SZ");
    CopyText(b.accounts[1].secuid, "0000002");
    s.account_pwd = "pw1";
    s.user_token = "TOKEN";
    s.token_serial_no = "TSN";
    s.terminal_info = "MAC:00E04C680001^PC1;IIP:1.2.3.4";
  });
}

ApiUnderTest::~ApiUnderTest() { api->Release(); }

// An index past the sent envelopes gives a default request, so a test sees empty fields instead of
// reading out of range.
microservice::MicroServiceCommReq ApiUnderTest::SentCall(size_t i) {
  microservice::MicroServiceCommReq req;
  std::vector<zor::Htpp> sent = link->Sent();
  if (i < sent.size()) req.ParseFromString(sent[i].data());
  return req;
}

// cid is always "S1" and the guid defaults to a fixed value; the answer is serialized into data,
// the same field SentCall parses for requests.
zor::Htpp MsAnswer(int msgtype, int seqno, const microservice::MicroServiceCommRsp& rsp, const std::string& guid) {
  zor::Htpp htpp;
  htpp.set_msgtype(msgtype);
  htpp.set_seqno(seqno);
  htpp.set_cid("S1");
  htpp.set_msg_guid(guid);
  rsp.SerializeToString(htpp.mutable_data());
  return htpp;
}

// Always a success answer: callstatus true and errorcode "0", with list serialized into
// responselistfirst and inner into inner_param.
microservice::MicroServiceCommRsp MsRsp(const google::protobuf::MessageLite& list, const std::string& inner) {
  microservice::MicroServiceCommRsp rsp;
  rsp.set_callstatus(true);
  rsp.set_errorcode("0");
  rsp.set_inner_param(inner);
  list.SerializeToString(rsp.mutable_responselistfirst());
  return rsp;
}

// ---------------------------------------------------------------- oracles

std::string RunCommand(const std::string& cmd, const std::string& input) {
  // Input goes through a mkstemp file and shell redirection because popen with "r" only reads
  // output; stderr is merged into the result. A failed create or short write returns empty without
  // running the command.
  char in_path[] = "/tmp/zor_ms_in_XXXXXX";
  int fd = mkstemp(in_path);
  if (fd < 0) return "";
  if (write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    close(fd);
    return "";
  }
  close(fd);
  std::string out;
  if (FILE* p = popen((cmd + " < " + in_path + " 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    pclose(p);
  }
  // The input file is removed only after pclose, once the command has finished reading it.
  unlink(in_path);
  return out;
}

std::string ProtocDecode(const std::string& type, const std::string& bytes) {
  // The schema file is named after the package: loading one file, not all, keeps protoc quick.
  std::string file = type.substr(0, type.find('.')) + ".proto";
  return RunCommand(std::string("protoc --proto_path=") + ZOR_SOURCE_DIR + "/proto --decode=" + type + " " + file,
                    bytes);
}

namespace {
std::string Sm3Hex(const std::string& data) {
  // With -r openssl prints the hex digest, a space, then the input name, so the text before the
  // first space is the digest.
  std::string out = RunCommand("openssl dgst -sm3 -r", data);
  return out.substr(0, out.find(' '));
}
}  // namespace

// The hex digest of a is joined as text with b and digested again, matching the formula given in
// the header.
std::string OpensslPasswordDigest(const std::string& a, const std::string& b) { return Sm3Hex(Sm3Hex(a) + b); }

}  // namespace ms_test
}  // namespace ZOR

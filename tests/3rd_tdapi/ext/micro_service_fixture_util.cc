/*
 * Builds the shared fixtures of the micro-service reply tests: a session whose login state is
 * filled in as if logged in, over a fake link whose sent envelopes can be read back, plus builders
 * of gateway answers. MsAnswer wraps a MicroServiceCommRsp made by MsRsp or MsFailure into the
 * Htpp envelope the reply handlers take. ProtocDecode and Cp936 pipe bytes through the protoc and
 * iconv command-line tools via a temporary file. Tests that use them need both tools on the PATH
 * and a writable /tmp.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "micro_service_fixture.h"

namespace ZOR {
namespace ms_ext_test {

// The market code table is process-wide state. It is built under the login mutex and only while it
// is empty, so many sessions in one test binary share one table.
MsSession::MsSession() {
  {
    SessionProcessState& proc = SessionProcess();
    std::lock_guard<std::mutex> lock(proc.login_mutex);
    if (proc.market_codes.empty()) MarketCodeTable();
  }
  // The link is created here so its raw pointer can be kept before ownership moves into the
  // session. That pointer stays valid only as long as session lives.
  auto owned = std::make_unique<test_support::FakeLink>();
  owned->local_ip = "192.0.2.7";
  owned->local_mac = "00E04C680001";
  link = owned.get();
  session = std::make_unique<TraderCommonImpl>(std::move(owned));
  // These are the values ExpectHead in the reply tests checks: account_id, account_type, org and
  // branch reappear at the head of every converted record, including failure and closing calls.
  session->UpdateLoginState([](LoginState& s) {
    LoginRsp& b = s.login_rsp;
    CopyText(b.account_id, "10001234");
    CopyText(b.cust_orgid, "0001");
    CopyText(b.cust_branchid, "0101");
    b.account_type = 1;
    CopyText(b.cust_id, "123456");
    CopyText(b.cust_name, "\xd5\xc5\xc8\xfd");  // a CP936 name
    CopyText(b.cif_account, "CIF77");
    CopyText(b.user_code, "UC1");
    CopyText(b.user_token, "TOKEN");
    CopyText(b.token_serial_no, "TSN");
    // A digest of 64 'd' characters.
    CopyText(b.password_digest, std::string(64, 'd').c_str());
    b.operway = 'e';
    // Three market accounts, in slots 0 to 2.
    CopyText(b.accounts[0].market, "SH");
    CopyText(b.accounts[0].secuid, "A000001");
    CopyText(b.accounts[1].market, "SZ");
    CopyText(b.accounts[1].secuid, "0000002");
    CopyText(b.accounts[2].market, "SHHK");
    CopyText(b.accounts[2].secuid, "H000005");
    s.account_pwd = "pw1";
    s.user_token = "TOKEN";
    s.token_serial_no = "TSN";
    s.terminal_info = "MAC:00E04C680001^PC1;IIP:1.2.3.4";
  });
}

// An index past the sent envelopes, or a payload that does not parse, yields a default-constructed
// request rather than an error. Check SentCount first when the count matters.
microservice::MicroServiceCommReq MsSession::SentCall(size_t i) {
  microservice::MicroServiceCommReq req;
  std::vector<zor::Htpp> sent = link->Sent();
  if (i < sent.size()) req.ParseFromString(sent[i].data());
  return req;
}

// Every answer carries cid "S1" and a fixed guid, and the parse-failure text checked in the reply
// tests names this cid. The seqno becomes the id each sink reports.
zor::Htpp MsAnswer(int msgtype, int seqno, const microservice::MicroServiceCommRsp& rsp) {
  zor::Htpp htpp;
  htpp.set_msgtype(msgtype);
  htpp.set_seqno(seqno);
  htpp.set_cid("S1");
  htpp.set_msg_guid("00000000000000000000000000000001");
  rsp.SerializeToString(htpp.mutable_data());
  return htpp;
}

// Success needs callstatus true and errorcode "0". inner is stored as inner_param, where the list
// handlers read their page or the number asked, e.g. "2|100" or "3".
microservice::MicroServiceCommRsp MsRsp(const google::protobuf::MessageLite& msg, const std::string& inner) {
  microservice::MicroServiceCommRsp rsp;
  rsp.set_callstatus(true);
  rsp.set_errorcode("0");
  rsp.set_inner_param(inner);
  msg.SerializeToString(rsp.mutable_responselistfirst());
  return rsp;
}

// callstatus is left unset, while MsRsp sets it true. The handlers report such an answer as code
// 14037 with "code|info" followed directly by extra, as in "E9|refusedX".
microservice::MicroServiceCommRsp MsFailure(const std::string& code, const std::string& info,
                                            const std::string& extra) {
  microservice::MicroServiceCommRsp rsp;
  rsp.set_errorcode(code);
  rsp.set_errorinfo(info);
  rsp.set_errorextra(extra);
  return rsp;
}

namespace {
// Writes input to a mkstemp file, runs cmd with stdin redirected from it and stderr merged into
// stdout, and returns everything the command printed. It returns "" if the temp file cannot be
// made or fully written, and also when popen fails. A tool's error text ends up in the result, so
// a failed decode shows up as a mismatched string.
std::string RunWithInput(const std::string& cmd, const std::string& input) {
  char in_path[] = "/tmp/zor_msx_in_XXXXXX";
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
  // The file is removed only after pclose has waited for the child.
  unlink(in_path);
  return out;
}
}  // namespace

// ZOR_SOURCE_DIR must be defined at compile time. microservice.proto is looked up in its proto
// directory.
std::string ProtocDecode(const std::string& type, const std::string& bytes) {
  return RunWithInput(std::string("protoc --proto_path=") + ZOR_SOURCE_DIR + "/proto --decode=" + type +
                          " microservice.proto",
                      bytes);
}

// Gives the reference bytes for expected error texts, which the handlers hand to sinks in CP936.
std::string Cp936(const std::string& utf8) { return RunWithInput("iconv -f UTF-8 -t CP936", utf8); }

}  // namespace ms_ext_test
}  // namespace ZOR

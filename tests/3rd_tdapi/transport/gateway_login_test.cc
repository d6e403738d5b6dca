// Gateway login against the stand-in gateway over loopback: the request's
// fields (checked with protoc), the logged copy, the answer's values and
// every refusal code's outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <thread>

#include "3rd_tdapi/transport/htpp_client.h"
#include "3rd_tdapi/transport/local_adapters.h"
#include "link_fixture.h"

namespace testing_gw {
namespace {

class GatewayLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestLogFile();
    ASSERT_TRUE(gw_.ok());
  }
  FastTiming timing_{20};  // login resend every 100 ms
  StandinGateway gw_;
};

TEST_F(GatewayLoginTest, RequestCarriesIdentityAndAddressesAndAnswerValuesAreKept) {
  // Scripts the gateway's next login answer. The answer's operway is empty, which the GetOperway
  // check below relies on.
  ASSERT_TRUE(gw_.Command(R"({"cmd":"login","answers":[{"mode":"ok","cid":"S-77",
      "fields":{"counter_id":"C9","peer_ip":"10.1.2.3","peer_port":51000,"role":"r1",
      "operway":"","terminal_source":"TSX","sys_shbond_type":4}}]})"));
  RecordingClient client;
  ZOR::GatewayLoginInfo info = TestLoginInfo();
  ASSERT_EQ(0, client.Start("127.0.0.1", gw_.port(), &info, true)) << ZOR::HtppClient::GetLastErrorMsg();

  EXPECT_TRUE(client.IsConnected());
  EXPECT_TRUE(client.IsLoginGW());
  EXPECT_EQ(0, client.GetLoginGWError());
  EXPECT_EQ("S-77", client.GetSessionId());
  EXPECT_EQ("C9", client.GetCounterId());
  EXPECT_EQ("10.1.2.3", client.GetPeerIp());
  EXPECT_EQ(51000, client.GetPeerPort());
  EXPECT_EQ("r1", client.GetRole());
  EXPECT_EQ("7", client.GetOperway());  // an answer without operway
  EXPECT_EQ("TSX", client.GetTerminalSource());
  EXPECT_EQ(4, client.GetSysShbondType());
  EXPECT_EQ("SYS-SECRET-42", client.GetClSystemId());
  EXPECT_EQ("127.0.0.1:" + std::to_string(gw_.port()), client.GetServerAddr());
  // The login callback is polled rather than read right after Start. It holds the pair of error
  // code and text, with 0 and an empty string on success.
  ASSERT_TRUE(client.WaitUntil([&] { return client.logins.size() == 1; }));
  EXPECT_EQ(0, client.logins[0].first);
  EXPECT_EQ("", client.logins[0].second);

  ASSERT_TRUE(gw_.WaitEnvelopes(12, 1));  // the stand-in's record may trail its answer
  auto logins = gw_.Envelopes(12);
  // A single type-12 envelope shows that the accepted login was not resent.
  ASSERT_EQ(1u, logins.size());
  const rapidjson::Document& env = *logins[0];
  EXPECT_EQ(100, env["ver"].GetInt());
  EXPECT_STREQ("get", env["fid"].GetString());
  EXPECT_STREQ("gateway", env["destid"].GetString());
  EXPECT_STREQ("", env["cid"].GetString());
  EXPECT_STREQ("", env["msg_guid"].GetString());
  EXPECT_EQ(22, env["route"]["input_system_type"].GetInt());
  EXPECT_EQ(7, env["route"]["trade_system_type"].GetInt());
  // The route carries exactly these two members and nothing else.
  EXPECT_EQ(2u, env["route"].MemberCount());

  // The request as the gateway sees it, decoded by protoc.
  std::string text = ProtocDecode("zor.ClientLoginGW", FromHex(env["data"].GetString()));
  EXPECT_NE(std::string::npos, text.find("client_system_id: \"SYS-SECRET-42\"")) << text;
  EXPECT_NE(std::string::npos, text.find("trade_account_id: \"0101_880001234\"")) << text;
  EXPECT_NE(std::string::npos, text.find("client_version: \"2.3.6\"")) << text;
  EXPECT_EQ(std::string::npos, text.find("ret_code")) << text;
  // Compares the request against the local adapters in both directions. Example: two adapters with
  // three addresses in total must produce exactly three ip_list lines and two mac_list lines, so
  // no entry is missing or added.
  size_t ips = 0, macs = 0;
  for (const auto& a : *ZOR::LocalAdapters()) {
    ips += a.ips.size();
    ++macs;
    EXPECT_NE(std::string::npos, text.find("mac_list: \"" + a.mac + "\"")) << text;
    for (const auto& ip : a.ips) EXPECT_NE(std::string::npos, text.find("ip_list: \"" + ip + "\"")) << text;
  }
  auto count = [&](const std::string& key) {
    size_t n = 0;
    // Restarts the search one past each match to count every occurrence of the key.
    for (size_t p = text.find(key); p != std::string::npos; p = text.find(key, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(ips, count("ip_list:"));
  EXPECT_EQ(macs, count("mac_list:"));

  // The logged copy of the request never shows the client system id.
  std::string log = WaitLogContains("LoginGW send ret:0");
  std::smatch m;
  // The regex stops at the newline, so only the send line itself is checked for the system id and
  // the account.
  ASSERT_TRUE(std::regex_search(log, m, std::regex("LoginGW send ret:0[^\n]*")));
  EXPECT_EQ(std::string::npos, m.str().find("SYS-SECRET-42")) << m.str();
  EXPECT_NE(std::string::npos, m.str().find("0101_880001234")) << m.str();
}

// ret_code is what the gateway answers. error is the code expected in the login callback and in
// GetLoginGWError. final_refusal tells whether resends must stop.
struct RefusalCase {
  int ret_code;
  int error;
  bool final_refusal;
};

TEST_F(GatewayLoginTest, EachRefusalCodeGivesItsErrorAndOnlyNonFinalOnesAreResent) {
  // Every row makes Start return 14010, and only the callback's error differs. The codes -1 and 7,
  // which have no entry of their own, expect the same error as -104 and are also resent.
  const RefusalCase cases[] = {
      {-100, 14016, true},  {-101, 14017, true},  {-102, 14018, true}, {-103, 14019, true},
      {-104, 14010, false}, {-105, 14024, true},  {-106, 14043, false}, {-107, 14025, true},
      {-108, 14026, true},  {-109, 14029, true},  {-1, 14010, false},  {7, 14010, false},
  };
  ZOR::GatewayLoginInfo info = TestLoginInfo();
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.ret_code);
    ASSERT_TRUE(gw_.Command(R"({"cmd":"login","answers":[{"mode":"refuse","ret_code":)" +
                            std::to_string(c.ret_code) + "}]}"));
    // A fresh client per case opens a new connection, while the gateway's envelope record builds
    // up over all cases. That is why the count below looks only at the newest connection.
    RecordingClient client;
    EXPECT_EQ(14010, client.Start("127.0.0.1", gw_.port(), &info, true));
    EXPECT_NE(nullptr, strstr(ZOR::HtppClient::GetLastErrorMsg(), "Login failed:"));
    ASSERT_TRUE(client.WaitUntil([&] { return !client.logins.empty(); }));
    EXPECT_EQ(c.error, client.logins[0].first);
    EXPECT_STREQ(ZOR::HtppErrorText(c.error), client.logins[0].second.c_str());
    EXPECT_EQ(c.error, client.GetLoginGWError());
    EXPECT_FALSE(client.IsLoginGW());
    // Resends come every 100 ms here; a final refusal stops them. Counted on
    // this client's connection (the newest one).
    auto on_newest = [&] {
      int newest = 0;
      size_t n = 0;
      // Takes the largest conn number as this client's connection and counts only the envelopes
      // sent on it.
      for (const auto& e : gw_.Envelopes(12)) newest = std::max(newest, (*e)["conn"].GetInt());
      for (const auto& e : gw_.Envelopes(12)) n += (*e)["conn"].GetInt() == newest;
      return n;
    };
    if (c.final_refusal) {
      // 450 ms spans more than four 100 ms resend periods, so any resend would appear before the
      // count of exactly one.
      std::this_thread::sleep_for(std::chrono::milliseconds(450));
      EXPECT_EQ(1u, on_newest());
    } else {
      auto deadline = Clock::now() + std::chrono::seconds(5);
      // At least three envelopes means the first send plus two resends. The 5 s deadline keeps a
      // broken case from hanging.
      while (on_newest() < 3 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_GE(on_newest(), 3u);
    }
  }
}

TEST_F(GatewayLoginTest, FinalRefusalStillLogsInOnceAfterReconnectAndNewStartClearsIt) {
  ASSERT_TRUE(gw_.Command(R"({"cmd":"login","answers":[{"mode":"refuse","ret_code":-100}]})"));
  RecordingClient client;
  ZOR::GatewayLoginInfo info = TestLoginInfo();
  EXPECT_EQ(14010, client.Start("127.0.0.1", gw_.port(), &info, true));
  // Dropping the link makes the client reconnect. The checks below expect each new connection to
  // send the login exactly once, even after a final refusal.
  ASSERT_TRUE(gw_.Command(R"({"cmd":"drop"})"));
  // After the lost link the next connection sends the login once more, and
  // no connection sends it twice.
  ASSERT_TRUE(gw_.WaitEnvelopes(12, 2));
  // Leaves time for any further resend to arrive before the per-connection counts are checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::map<int, int> per_connection;
  for (const auto& env : gw_.Envelopes(12)) ++per_connection[(*env)["conn"].GetInt()];
  EXPECT_GE(per_connection.size(), 2u);
  for (const auto& [conn, n] : per_connection) EXPECT_EQ(1, n) << "connection " << conn;
  // A new start (the session's next login call) sends it again.
  ASSERT_TRUE(gw_.Command(R"({"cmd":"login","answers":[{"mode":"ok"}]})"));
  // With the gateway now accepting, a new Start sends the login again and succeeds.
  EXPECT_EQ(0, client.Start("127.0.0.1", gw_.port(), &info, true)) << ZOR::HtppClient::GetLastErrorMsg();
  EXPECT_TRUE(client.IsLoginGW());
}

TEST_F(GatewayLoginTest, GatewayErrorForLoginIsResentAndSilenceTimesOut) {
  // Two scripted answers: a gateway error with 225 for the first send, then success for the
  // resend.
  ASSERT_TRUE(gw_.Command(R"({"cmd":"login","answers":[{"mode":"gwerror","ret_code":225},{"mode":"ok"}]})"));
  RecordingClient client;
  ZOR::GatewayLoginInfo info = TestLoginInfo();
  EXPECT_EQ(14010, client.Start("127.0.0.1", gw_.port(), &info, true));
  EXPECT_EQ(14010, client.GetLoginGWError());
  // Not final: the resend is answered with success.
  ASSERT_TRUE(client.WaitUntil([&] { return client.logins.size() >= 2; }));
  EXPECT_EQ(0, client.logins[1].first);
  EXPECT_TRUE(client.IsLoginGW());

  ASSERT_TRUE(gw_.Command(R"({"cmd":"login","answers":[{"mode":"silent"}]})"));
  // A 300 ms wait with a 1000 ms resend period means a silent gateway produces a timeout and not a
  // resend. The wait appears in the error text.
  ZOR::GetLinkTiming().login_wait_ms = 300;
  ZOR::GetLinkTiming().second_ms = 1000;  // no resend inside the wait
  RecordingClient silent;
  EXPECT_EQ(14010, silent.Start("127.0.0.1", gw_.port(), &info, true));
  EXPECT_STREQ("LoginGW timedout, timeout:300ms", ZOR::HtppClient::GetLastErrorMsg());
  // Sending while connected but not logged in.
  zor::Htpp env;
  env.set_msgtype(900004);
  // Any send is refused with 14010 while connected but not logged in. The last-error text becomes
  // that code's standard text.
  EXPECT_EQ(14010, silent.SendMsg(env));
  EXPECT_STREQ(ZOR::HtppErrorText(14010), ZOR::HtppClient::GetLastErrorMsg());
}

TEST_F(GatewayLoginTest, LateLogicErrorIsDroppedWhileLoggedInAndAnswerOfTypePutIsNotALogin) {
  RecordingClient client;
  ZOR::GatewayLoginInfo info = TestLoginInfo();
  ASSERT_EQ(0, client.Start("127.0.0.1", gw_.port(), &info, true));
  // A stale refusal (226) of the login while logged in with a session id: dropped.
  zor::GWErrorRsp stale;
  stale.set_ret_code(226);
  // A gateway error naming message type 12, the login type recorded above, with code 226.
  stale.set_msgtype(12);
  ASSERT_TRUE(gw_.Command(R"({"cmd":"push","env":{"fid":"ret","msgtype":502,"data":")" +
                          ToHex(stale.SerializeAsString()) + "\"}}"));
  // A type-13 push is an ordinary message for the session.
  zor::ClientLoginGW refusal;
  refusal.set_ret_code(-100);
  ASSERT_TRUE(gw_.Command(R"({"cmd":"push","env":{"fid":"put","msgtype":13,"seqno":5,"data":")" +
                          ToHex(refusal.SerializeAsString()) + "\"}}"));
  ASSERT_TRUE(client.WaitUntil([&] { return !client.received.empty(); }));
  EXPECT_EQ(13, client.received[0].msgtype());
  EXPECT_EQ(5, client.received[0].seqno());
  EXPECT_TRUE(client.IsLoginGW());
  EXPECT_EQ(1u, client.logins.size());
  // The same logic error while not settled counts as a refusal.
  ASSERT_TRUE(gw_.Command(R"({"cmd":"push","env":{"fid":"ret","msgtype":830021,"data":")" +
                          ToHex(refusal.SerializeAsString()) + "\"}}"));
  ASSERT_TRUE(client.WaitUntil([&] { return client.logins.size() == 2; }));
  // 14016 is the error the refusal table gives for -100. The ret push of the login body is treated
  // as a login answer, and the client drops out of the logged-in state.
  EXPECT_EQ(14016, client.logins[1].first);
  EXPECT_FALSE(client.IsLoginGW());
  // Now that the client is not logged in, the stale 226 error is no longer dropped. It produces a
  // third login result with 14010.
  ASSERT_TRUE(gw_.Command(R"({"cmd":"push","env":{"fid":"ret","msgtype":502,"data":")" +
                          ToHex(stale.SerializeAsString()) + "\"}}"));
  ASSERT_TRUE(client.WaitUntil([&] { return client.logins.size() == 3; }));
  EXPECT_EQ(14010, client.logins[2].first);
}

}  // namespace
}  // namespace testing_gw

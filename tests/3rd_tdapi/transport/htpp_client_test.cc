// The gateway link end to end against the stand-in gateway over loopback:
// sending and its completion of the envelope, frames as the gateway cuts
// them, failed sends answered locally, reconnect back-off and the budget of
// connections, stopping.
#include "3rd_tdapi/transport/htpp_client.h"

#include <gtest/gtest.h>
#include <time.h>

#include <regex>
#include <thread>

#include "3rd_tdapi/transport/process_state.h"
#include "biz_adapter.pb.h"
#include "ec/socket.h"
#include "link_fixture.h"

namespace testing_gw {
namespace {

using ZOR::HtppClient;

class HtppClientTest : public ::testing::Test {
 protected:
  void SetUp() override { TestLogFile(); }
  void TearDown() override { ZOR::SetReconnectSettings(20, 5, 30); }

  // Starts `client` against `gw` and waits for the gateway login.
  void LogIn(RecordingClient& client, StandinGateway& gw) {
    ZOR::GatewayLoginInfo info = TestLoginInfo();
    ASSERT_EQ(0, client.Start("127.0.0.1", gw.port(), &info, true)) << HtppClient::GetLastErrorMsg();
  }
  // Logs `client` in to `gw`, which answers this login with session CID-A
  // (role R-A, terminal source TS-A) and the next one with CID-B (R-B, TS-B).
  void LogInWithTwoSessions(RecordingClient& client, StandinGateway& gw) {
    ASSERT_TRUE(gw.ok());
    ASSERT_TRUE(gw.Command(R"({"cmd":"login","answers":[
        {"mode":"ok","cid":"CID-A","fields":{"role":"R-A","terminal_source":"TS-A"}},
        {"mode":"ok","cid":"CID-B","fields":{"role":"R-B","terminal_source":"TS-B"}}]})"));
    LogIn(client, gw);
  }
  FastTiming timing_{20};
};

TEST_F(HtppClientTest, StartRefusesBadAddressesAndSendNeedsALink) {
  RecordingClient client;
  zor::Htpp env;
  EXPECT_EQ(14011, client.SendMsg(env));
  EXPECT_STREQ(ZOR::HtppErrorText(14011), HtppClient::GetLastErrorMsg());
  for (int port : {0, -1, 65536, 70000}) {
    EXPECT_EQ(14001, client.Start("127.0.0.1", port, nullptr, false)) << port;
    EXPECT_NE(nullptr, strstr(HtppClient::GetLastErrorMsg(), "Invalid ip:")) << port;
  }
  EXPECT_EQ(14001, client.Start(nullptr, 80, nullptr, false));
  EXPECT_EQ(14001, client.Start("", 80, nullptr, false));
  EXPECT_STREQ("empty ip:", HtppClient::GetLastErrorMsg());
  EXPECT_EQ(nullptr, client.impl());
  EXPECT_FALSE(client.IsConnected());
  EXPECT_EQ("", client.GetServerAddr());
}

TEST_F(HtppClientTest, SendCompletesTheEnvelopeAndTheAnswerComesBack) {
  StandinGateway gw;
  ASSERT_TRUE(gw.ok());
  ASSERT_TRUE(gw.Command(R"({"cmd":"login","answers":[{"mode":"ok","cid":"CID-1",
      "fields":{"role":"ROLE-9","terminal_source":"GW-TS"}}]})"));
  ASSERT_TRUE(gw.Command(R"({"cmd":"answer","msgtype":900004,"reply":{"data":"0a03600102"}})"));
  RecordingClient client;
  LogIn(client, gw);

  zor::Htpp first;  // the session's own request: no seqno, no GUID, no route
  first.set_msgtype(900004);
  first.set_cid("caller-cid");
  first.set_data("payload-1");
  ASSERT_EQ(0, client.SendMsg(first));
  EXPECT_EQ(100, first.ver());
  EXPECT_NE(0, first.seqno());
  EXPECT_EQ("CID-1", first.cid());
  EXPECT_EQ("axqfs5qh", first.destid());
  EXPECT_TRUE(std::regex_match(first.msg_guid(), std::regex("[0-9a-f]{32}")));
  EXPECT_EQ(22, first.route().input_system_type());
  EXPECT_EQ(7, first.route().trade_system_type());
  EXPECT_EQ("GW-TS", first.route().terminal_source());  // the login answer's
  EXPECT_EQ("SYS-SECRET-42", first.route().cl_system_id());
  EXPECT_EQ("ROLE-9", first.route().cl_system_role());

  zor::Htpp second;  // a caller's request id, GUID and route are kept
  second.set_msgtype(900004);
  second.set_seqno(77);
  second.set_destid("other");
  second.set_msg_guid("g-2");
  second.mutable_route()->set_user_key("UK-2");
  second.mutable_route()->set_terminal_source("MINE");
  second.mutable_route()->set_cl_system_id("forged");
  second.mutable_route()->set_cl_system_role("forged");
  second.mutable_route()->set_input_system_type(9);
  ASSERT_EQ(0, client.SendMsg(second));
  EXPECT_EQ(77, second.seqno());
  EXPECT_EQ("other", second.destid());
  EXPECT_EQ("MINE", second.route().terminal_source());
  EXPECT_EQ("SYS-SECRET-42", second.route().cl_system_id());
  EXPECT_EQ("ROLE-9", second.route().cl_system_role());
  EXPECT_EQ(9, second.route().input_system_type());

  ASSERT_TRUE(gw.WaitEnvelopes(900004, 2));
  auto sent = gw.Envelopes(900004);
  // What went over the wire is exactly the completed envelope.
  EXPECT_EQ(ToHex(first.SerializeAsString()), sent[0]->operator[]("payload").GetString());
  EXPECT_EQ(ToHex(second.SerializeAsString()), sent[1]->operator[]("payload").GetString());

  ASSERT_TRUE(client.WaitUntil([&] { return client.received.size() == 2; }));
  EXPECT_EQ(900005, client.received[0].msgtype());
  EXPECT_EQ(first.seqno(), client.received[0].seqno());
  EXPECT_EQ(77, client.received[1].seqno());
  EXPECT_EQ("UK-2", client.received[1].route().user_key());
  EXPECT_EQ(FromHex("0a03600102"), client.received[1].data());
}

// Frames from several sending threads all reach the gateway; each one goes
// back to the pool once the network thread is done with it, and the threads'
// stocks go back when the threads end.
TEST_F(HtppClientTest, FramesOfManySendersAreSentAndAllGoBackToThePool) {
  StandinGateway gw;
  ASSERT_TRUE(gw.ok());
  RecordingClient client;
  LogIn(client, gw);
  constexpr int kThreads = 3, kEach = 40;
  const uint64_t done_before = client.impl()->FramesDone();
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&client, t] {
      for (int i = 0; i < kEach; ++i) {
        zor::Htpp env;
        env.set_msgtype(900004);
        env.set_seqno(t * 1000 + i + 1);
        env.set_data(std::string(static_cast<size_t>(50 + 37 * i), 'd'));
        EXPECT_EQ(0, client.SendMsg(env));
      }
    });
  }
  for (auto& s : senders) s.join();
  ASSERT_TRUE(client.WaitUntil(
      [&] { return client.impl()->FramesDone() == done_before + kThreads * kEach; }));
  ASSERT_TRUE(gw.WaitEnvelopes(900004, kThreads * kEach));
  // A frame written by its sender goes back to that thread's stock: so
  // does the test thread's own stock (earlier tests sent from it).
  ZOR::ReturnFrameStock();
  auto pool = ZOR::MsgPool();
  EXPECT_EQ(pool->numActive(), pool->numIdle());
  // Each sender's frames arrived in the order it sent them.
  std::vector<int> last(kThreads, 0);
  for (const auto& e : gw.Envelopes(900004)) {
    zor::Htpp got;
    ASSERT_TRUE(got.ParseFromString(FromHex((*e)["payload"].GetString())));
    const int t = got.seqno() / 1000, i = got.seqno() % 1000;
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(last[t] + 1, i);
    EXPECT_EQ(static_cast<size_t>(50 + 37 * (i - 1)), got.data().size());
    last[t] = i;
  }
}

// On an idle link the sending thread writes its frame itself; a frame the
// socket cannot take at once is finished by the network thread, and the
// frames behind it wait in the queue. One sender's frames, small and large
// mixed, reach the gateway in the order sent (its answers come back in
// the order it read them).
TEST_F(HtppClientTest, DirectAndQueuedFramesOfOneSenderKeepTheirOrder) {
  StandinGateway gw;
  ASSERT_TRUE(gw.ok());
  ASSERT_TRUE(gw.Command(R"({"cmd":"answer","msgtype":900004,"reply":{"quiet":true,"data":"0a00"}})"));
  RecordingClient client;
  LogIn(client, gw);
  constexpr int kFrames = 60;
  for (int32_t seqno = 1; seqno <= kFrames; ++seqno) {
    zor::Htpp env;
    env.set_msgtype(900004);
    env.set_seqno(seqno);
    env.set_data(std::string(seqno % 7 == 0 ? (3 << 20) : 100, 'd'));
    ASSERT_EQ(0, client.SendMsg(env));
    if (seqno % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // idle again
  }
  ASSERT_TRUE(client.WaitUntil([&] { return client.received.size() == kFrames; }, 30000));
  for (int32_t i = 0; i < kFrames; ++i) EXPECT_EQ(i + 1, client.received[i].seqno());
  EXPECT_TRUE(client.disconnects.empty());
}

// While logged in the network thread sleeps in poll. With its longest sleep
// made ten minutes, only a wake-up by the queued frame, by the arriving
// answer or by the idle callback's own timer can move anything along.
TEST_F(HtppClientTest, LoggedInThreadWakesForQueuedFramesAnswersAndIdleTimers) {
  class TimedClient : public RecordingClient {
   public:
    ~TimedClient() override { Shutdown(); }  // NextIdleMs runs on the network thread
    int NextIdleMs() override { return next_idle_ms.load(); }
    std::atomic<int> next_idle_ms{-1};
  };
  StandinGateway gw;
  ASSERT_TRUE(gw.ok());
  ASSERT_TRUE(gw.Command(R"({"cmd":"answer","msgtype":900004,"reply":{"data":"0a00"}})"));
  ZOR::GetLinkTiming().ready_wait_ms = 600000;
  TimedClient client;
  LogIn(client, gw);

  auto round_trip = [&](int32_t seqno) {
    zor::Htpp env;
    env.set_msgtype(900004);
    env.set_seqno(seqno);
    ASSERT_EQ(0, client.SendMsg(env));
    ASSERT_TRUE(client.WaitUntil([&] { return client.received.size() == static_cast<size_t>(seqno); }))
        << seqno;
    EXPECT_EQ(seqno, client.received.back().seqno());
  };
  for (int32_t seqno : {1, 2, 3}) round_trip(seqno);  // each one finds the thread asleep

  // The idle callback's timer ends the sleep: it runs again and again. The
  // thread reads the timer when it goes to sleep, as it is only ever set
  // from the thread's own callbacks or along with a queued request.
  const int before = client.idles.load();
  client.next_idle_ms = 5;
  round_trip(4);
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (client.idles.load() < before + 5 && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GE(client.idles.load(), before + 5);
  client.next_idle_ms = -1;
}

TEST_F(HtppClientTest, FramesCutAtEveryByteOrMergedArriveInOrder) {
  StandinGateway gw;
  ASSERT_TRUE(gw.ok());
  RecordingClient client;
  LogIn(client, gw);
  auto push = [](int seqno) {
    return R"({"fid":"put","msgtype":900006,"seqno":)" + std::to_string(seqno) + R"(,"data":"0a00"})";
  };
  // Three frames, each byte in its own TLS record.
  ASSERT_TRUE(gw.Command(R"({"cmd":"send_frames","record_size":1,"frames":[)" + push(1) + "," + push(2) + "," +
                         push(3) + "]}"));
  // Sixty frames in one record, with a frame of the other kind and a frame of
  // length 0 in between: both are stepped over.
  std::string frames;
  for (int i = 4; i <= 63; ++i) frames += (i > 4 ? "," : "") + push(i);
  ASSERT_TRUE(gw.Command(R"({"cmd":"send_frames","frames":[)" + frames + "]}"));
  ASSERT_TRUE(gw.Command(R"({"cmd":"send_frames","raw":["f51100000003010203","f51000000000"]})"));
  ASSERT_TRUE(gw.Command(R"({"cmd":"send_frames","record_size":7,"frames":[)" + push(64) + "]}"));
  ASSERT_TRUE(client.WaitUntil([&] { return client.received.size() >= 64; }));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(i + 1, client.received[i].seqno());
  // An invalid first byte empties the buffer with the frame behind it; the
  // link stays up and the next frame is read.
  ASSERT_TRUE(gw.Command(R"({"cmd":"send_frames","raw":["00"]})"));
  ASSERT_TRUE(gw.Command(R"({"cmd":"send_frames","frames":[)" + push(65) + "]}"));
  ASSERT_NE(std::string::npos, WaitLogContains("Invalid pkg, nbytes:").find("Invalid pkg, nbytes:"));
  ASSERT_TRUE(gw.Command(R"({"cmd":"send_frames","frames":[)" + push(66) + "]}"));
  ASSERT_TRUE(client.WaitUntil([&] {
    return !client.received.empty() && client.received.back().seqno() == 66;
  }));
  EXPECT_EQ(65u, client.received.size());
  EXPECT_TRUE(client.IsLoginGW());
  EXPECT_TRUE(client.disconnects.empty());
}

TEST_F(HtppClientTest, ShortTlsSendClosesTheLinkAndAnswersLocally) {
  StandinGateway gw;
  ASSERT_TRUE(gw.ok());
  RecordingClient client;
  LogIn(client, gw);
  ASSERT_TRUE(gw.Command(R"({"cmd":"stall","seconds":3})"));
  ec::TcpTiming().send_limit_ms = 300;
  zor::Htpp big;
  big.set_msgtype(900004);
  big.set_seqno(31);
  big.set_data(std::string(48 << 20, 'b'));  // far more than the socket buffers hold
  ASSERT_EQ(0, client.SendMsg(big));
  ASSERT_TRUE(client.WaitUntil([&] { return !client.received.empty(); }, 15000));
  const zor::Htpp& a = client.received[0];
  EXPECT_EQ(900005, a.msgtype());
  EXPECT_EQ(31, a.seqno());
  EXPECT_EQ(zor::Htpp::ret, a.fid());
  biz_adapter::OrderResponse rsp;
  ASSERT_TRUE(rsp.ParseFromString(a.data()));
  EXPECT_EQ(14003, rsp.fix_param().ret_code());
  ASSERT_TRUE(client.WaitUntil([&] { return !client.disconnects.empty(); }));
}

// A send that fails takes the link down; the frames queued behind it are
// answered at once, not after the reconnect back-off (5 s here).
TEST_F(HtppClientTest, FailedSendAnswersTheWholeQueueBeforeTheBackOff) {
  StandinGateway gw;
  ASSERT_TRUE(gw.ok());
  ZOR::GetLinkTiming().second_ms = 1000;
  RecordingClient client;
  LogIn(client, gw);
  ASSERT_TRUE(gw.Command(R"({"cmd":"stall","seconds":3})"));
  ec::TcpTiming().send_limit_ms = 300;
  zor::Htpp big;
  big.set_msgtype(900004);
  big.set_seqno(1);
  big.set_data(std::string(48 << 20, 'b'));
  ASSERT_EQ(0, client.SendMsg(big));
  for (int32_t seqno = 2; seqno <= 4; ++seqno) {
    zor::Htpp small;
    small.set_msgtype(900004);
    small.set_seqno(seqno);
    ASSERT_EQ(0, client.SendMsg(small));
  }
  const auto t0 = Clock::now();
  ASSERT_TRUE(client.WaitUntil([&] { return client.received.size() == 4; }, 4000));
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(4000));
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(i + 1, client.received[i].seqno());
    biz_adapter::OrderResponse rsp;
    ASSERT_TRUE(rsp.ParseFromString(client.received[i].data()));
    EXPECT_EQ(14003, rsp.fix_param().ret_code());
  }
}

// A gateway that answers with blocking writes stops reading once the client
// takes no answers. A burst far larger than both ends' socket buffers still
// goes through: the link reads while its send waits for room.
TEST_F(HtppClientTest, BurstAgainstAGatewayWithBlockingAnswersIsAnsweredWhole) {
  StandinGateway gw;
  ASSERT_TRUE(gw.ok());
  const std::string answer_data(400, 'a');  // hex: 200 bytes per answer
  ASSERT_TRUE(gw.Command(R"({"cmd":"answer","msgtype":900004,"reply":{"quiet":true,"data":")" +
                         answer_data + R"("}})"));
  RecordingClient client;
  LogIn(client, gw);
  constexpr int kOrders = 50000;
  for (int32_t seqno = 1; seqno <= kOrders; ++seqno) {
    zor::Htpp env;
    env.set_msgtype(900004);
    env.set_seqno(seqno);
    env.set_data(std::string(120, 'o'));
    ASSERT_EQ(0, client.SendMsg(env)) << seqno;
  }
  ASSERT_TRUE(gw.Command(R"({"cmd":"wait_envelopes","count":50001,"timeout":60})", 65000));
  ASSERT_TRUE(client.WaitUntil([&] { return client.received.size() >= kOrders; }, 60000))
      << client.received.size();
  std::vector<int> answers(kOrders + 1, 0);
  std::lock_guard<std::mutex> lock(client.mu);
  for (const zor::Htpp& a : client.received) {
    ASSERT_EQ(900005, a.msgtype());
    ASSERT_EQ(FromHex(answer_data), a.data()) << a.seqno();  // not a local failure answer
    ASSERT_TRUE(a.seqno() >= 1 && a.seqno() <= kOrders);
    ++answers[a.seqno()];
  }
  for (int32_t seqno = 1; seqno <= kOrders; ++seqno) ASSERT_EQ(1, answers[seqno]) << seqno;
  EXPECT_TRUE(client.disconnects.empty());
  EXPECT_TRUE(client.IsLoginGW());
}

TEST_F(HtppClientTest, FrameQueuedWhileTheLinkIsDownIsAnsweredWithoutTouchingTheNextLink) {
  StandinGateway gw;
  ASSERT_TRUE(gw.ok());
  RecordingClient client;
  LogIn(client, gw);
  std::atomic<bool> injected{false};
  // Inside the disconnect callback the link is down; queue frames there as an
  // application thread would have done just before the loss.
  client.SetHook(client.on_disconnect_hook, [&] {
    if (injected.exchange(true)) return;
    for (int32_t t : {900004, 920006, 910010}) {
      ZOR::Msg* msg = ZOR::TakeFrame(ZOR::MsgPool());
      ASSERT_NE(nullptr, msg);
      msg->seqno = t % 1000;
      msg->msgtype = t;
      zor::Htpp env;
      env.set_msgtype(t);
      ZOR::HtppPack::encode(env, msg->frame);
      client.impl()->SendMsg(msg);
    }
  });
  ASSERT_TRUE(gw.Command(R"({"cmd":"drop"})"));
  ASSERT_TRUE(client.WaitUntil([&] { return client.received.size() == 3; }));
  EXPECT_EQ(900005, client.received[0].msgtype());
  EXPECT_EQ(920007, client.received[1].msgtype());
  EXPECT_EQ(910011, client.received[2].msgtype());
  // The link comes back and logs in; no frame went to the gateway.
  ASSERT_TRUE(client.WaitUntil([&] { return client.logins.size() == 2; }));
  EXPECT_EQ(0, client.logins[1].first);
  EXPECT_EQ(1u, client.disconnects.size());
  EXPECT_EQ(0u, gw.CountEnvelopes(900004));
  EXPECT_TRUE(gw.WaitEnvelopes(12, 2));  // the stand-in's record may trail its answer
}

TEST_F(HtppClientTest, FrameQueuedDuringTheHandshakeIsAnsweredAndTheHandshakeGoesOn) {
  StandinGateway gw;
  ASSERT_TRUE(gw.ok());
  RecordingClient client;
  LogIn(client, gw);
  ASSERT_TRUE(gw.Command(R"({"cmd":"handshake_delay","seconds":1.0})"));
  ASSERT_TRUE(gw.Command(R"({"cmd":"drop"})"));
  // The reconnection's TCP link is up and its handshake is held back.
  ASSERT_TRUE(gw.WaitFor([](const std::vector<std::string>& evs) {
    int n = 0;
    for (auto& e : evs) n += e.find("\"connected\"") != std::string::npos;
    return n >= 2;
  }));
  ZOR::Msg* msg = ZOR::TakeFrame(ZOR::MsgPool());
  ASSERT_NE(nullptr, msg);
  msg->seqno = 12;
  msg->msgtype = 900004;
  zor::Htpp env;
  env.set_msgtype(900004);
  ZOR::HtppPack::encode(env, msg->frame);
  client.impl()->SendMsg(msg);
  ASSERT_TRUE(client.WaitUntil([&] { return !client.received.empty(); }));
  EXPECT_EQ(900005, client.received[0].msgtype());
  EXPECT_EQ(12, client.received[0].seqno());
  EXPECT_EQ(1u, client.logins.size());  // answered before the handshake ended
  // That connection was left alone: its handshake finishes and it logs in.
  ASSERT_TRUE(client.WaitUntil([&] { return client.logins.size() == 2; }));
  EXPECT_EQ(0, client.logins[1].first);
  EXPECT_EQ(1u, client.disconnects.size());
  EXPECT_EQ(0u, gw.CountEnvelopes(900004));
}

TEST_F(HtppClientTest, LostLinkReportsReconnectsBeforeTheNewLoginAndClearsSessionValues) {
  StandinGateway gw;
  ASSERT_TRUE(gw.ok());
  ASSERT_TRUE(gw.Command(R"({"cmd":"login","answers":[{"mode":"ok","cid":"A","fields":{"counter_id":"C1"}},
      {"mode":"silent"}]})"));
  RecordingClient client;
  LogIn(client, gw);
  EXPECT_EQ(0, client.reconnects);  // not for the first session
  ASSERT_TRUE(gw.Command(R"({"cmd":"drop"})"));
  ASSERT_TRUE(client.WaitUntil([&] { return client.reconnects == 1; }));
  EXPECT_EQ(1u, client.disconnects.size());
  EXPECT_EQ(1u, client.reconnect_before_login[0]);  // before any answer to the second login
  EXPECT_TRUE(client.IsConnected());
  EXPECT_FALSE(client.IsLoginGW());
  EXPECT_EQ("", client.GetSessionId());
  EXPECT_EQ("", client.GetCounterId());
  EXPECT_EQ(2, client.impl()->connect_count());
}

// Senders keep the link's send values per thread: after a new gateway login
// the next envelope of the same thread carries the new session's values.
TEST_F(HtppClientTest, ASenderThreadTakesTheValuesOfTheNextGatewayLogin) {
  StandinGateway gw;
  RecordingClient client;
  LogInWithTwoSessions(client, gw);
  zor::Htpp before;
  before.set_msgtype(900004);
  ASSERT_EQ(0, client.SendMsg(before));
  EXPECT_EQ("CID-A", before.cid());
  EXPECT_EQ("R-A", before.route().cl_system_role());

  ASSERT_TRUE(gw.Command(R"({"cmd":"drop"})"));
  ASSERT_TRUE(client.WaitUntil([&] { return client.logins.size() == 2 && client.IsLoginGW(); }));
  zor::Htpp after;
  after.set_msgtype(900004);
  ASSERT_EQ(0, client.SendMsg(after));
  EXPECT_EQ("CID-B", after.cid());
  EXPECT_EQ("R-B", after.route().cl_system_role());
  EXPECT_EQ("TS-B", after.route().terminal_source());
}

// A request sent from a prepared head is, on the wire, the envelope SendMsg
// completes from the same fields; a head prepared before the next gateway
// login goes out with that login's values; a zero seqno and an empty GUID
// are drawn as SendMsg draws them.
TEST_F(HtppClientTest, PreparedSendsCarryTheEnvelopeOfTheCurrentLogin) {
  StandinGateway gw;
  RecordingClient client;
  LogInWithTwoSessions(client, gw);

  zor::Htpp head;
  head.set_msgtype(900004);
  head.set_fid(zor::Htpp::get);
  head.mutable_route()->set_user_key("UK-1");
  head.mutable_route()->set_input_system_type(22);
  head.set_gt_serverid("04002001");
  biz_adapter::OrderRequest request;
  request.mutable_detail()->set_code("600000");
  request.mutable_detail()->set_qty(100);
  const std::string prefix = "\x0a\x02\x10\x01";  // a header as field 1
  const std::string guid = "0123456789abcdef0123456789abcdef";
  ZOR::PreparedHead prepared;
  client.PrepareHead(head, &prepared);
  EXPECT_NE(0u, prepared.version);

  const auto whole = [&](int32_t seqno, const std::string& g) {
    zor::Htpp env = head;
    env.set_seqno(seqno);
    env.set_msg_guid(g);
    env.set_data(prefix + request.SerializeAsString());
    return env;
  };
  zor::Htpp expected_a = whole(41, guid);
  ASSERT_EQ(0, client.SendMsg(expected_a));
  ASSERT_EQ(0, client.SendPrepared(prepared, 41, guid.data(), guid.size(), prefix, request));
  ASSERT_EQ(0, client.SendPrepared(prepared, 0, nullptr, 0, prefix, request));
  ASSERT_TRUE(gw.WaitEnvelopes(900004, 3));
  auto sent = gw.Envelopes(900004);
  EXPECT_EQ(ToHex(expected_a.SerializeAsString()), sent[1]->operator[]("payload").GetString());
  zor::Htpp drawn;
  ASSERT_TRUE(drawn.ParseFromString(FromHex(sent[2]->operator[]("payload").GetString())));
  EXPECT_NE(0, drawn.seqno());
  EXPECT_TRUE(std::regex_match(drawn.msg_guid(), std::regex("[0-9a-f]{32}")));
  EXPECT_EQ("CID-A", drawn.cid());
  EXPECT_EQ(request.detail().SerializeAsString(), [&] {
    biz_adapter::OrderRequest back;
    EXPECT_TRUE(back.ParseFromString(drawn.data()));
    EXPECT_TRUE(back.has_fix_param());
    return back.detail().SerializeAsString();
  }());

  ASSERT_TRUE(gw.Command(R"({"cmd":"drop"})"));
  ASSERT_TRUE(client.WaitUntil([&] { return client.logins.size() == 2 && client.IsLoginGW(); }));
  zor::Htpp expected_b = whole(42, guid);
  ASSERT_EQ(0, client.SendMsg(expected_b));
  EXPECT_EQ("CID-B", expected_b.cid());
  ASSERT_EQ(0, client.SendPrepared(prepared, 42, guid.data(), guid.size(), prefix, request));
  ASSERT_TRUE(gw.WaitEnvelopes(900004, 5));
  sent = gw.Envelopes(900004);
  EXPECT_EQ(ToHex(expected_b.SerializeAsString()), sent[4]->operator[]("payload").GetString());
}

// Reads the back-off waits logged for connections to `port`, once `count`
// of them reached the log (the logger writes its file in batches).
std::vector<int> LoggedWaits(int port, size_t count) {
  std::regex line("Connect failed, server:127\\.0\\.0\\.1:" + std::to_string(port) +
                  ", session_id:, wait_count:\\d+, wait_sec:(\\d+)");
  std::vector<int> waits;
  for (int attempt = 0; attempt < 100 && waits.size() < count; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string log = WaitLogContains("127.0.0.1:" + std::to_string(port));
    waits.clear();
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
      waits.push_back(std::stoi((*it)[1]));
  }
  return waits;
}

TEST_F(HtppClientTest, RefusedConnectionsBackOffByThreeAndStopAfterTheBudget) {
  ZOR::SetReconnectSettings(4, 5, 30);
  const int port = ClosedPort();
  RecordingClient client;
  ASSERT_EQ(0, client.Start("127.0.0.1", port, nullptr, false));
  // max_connect 4: five connections in the object's life, each failure reported.
  ASSERT_TRUE(client.WaitUntil([&] { return client.disconnects.size() == 5; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(5u, client.disconnects.size());
  EXPECT_EQ(5, client.impl()->connect_count());
  // Waits of base + 3n "seconds" (20 ms each here) separate the attempts.
  const int expected_ms[] = {100, 160, 220, 280};
  for (int i = 0; i < 4; ++i) {
    auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(client.disconnects[i + 1] -
                                                                       client.disconnects[i]).count();
    EXPECT_GE(gap, expected_ms[i] - 5) << i;
    EXPECT_LT(gap, expected_ms[i] * 2 + 100) << i;  // loose: the machine may be busy
  }
  EXPECT_EQ((std::vector<int>{5, 8, 11, 14, 17}), LoggedWaits(port, 5));
  // The budget is spent: a new login says so instead of returning 0.
  EXPECT_EQ(14008, client.Start("127.0.0.1", port, nullptr, false));
  EXPECT_NE(nullptr, strstr(HtppClient::GetLastErrorMsg(), "No connection attempts left"));
}

TEST_F(HtppClientTest, WaitsRestartAtTheBaseOnceAboveTheMaximum) {
  ZOR::GetLinkTiming().second_ms = 2;
  ZOR::SetReconnectSettings(11, 5, 30);
  const int port = ClosedPort();
  RecordingClient client;
  ASSERT_EQ(0, client.Start("127.0.0.1", port, nullptr, false));
  ASSERT_TRUE(client.WaitUntil([&] { return client.disconnects.size() == 12; }));
  EXPECT_EQ((std::vector<int>{5, 8, 11, 14, 17, 20, 23, 26, 29, 5, 8, 11}), LoggedWaits(port, 12));
}

TEST_F(HtppClientTest, ConnectThatFailsAtOnceTakesTheFailurePathWithItsWait) {
  ZOR::SetReconnectSettings(2, 5, 30);
  RecordingClient client;
  // Not a dotted IPv4 address: the open fails before any socket exists.
  ASSERT_EQ(0, client.Start("256.1.1.1", 9, nullptr, false));
  ASSERT_TRUE(client.WaitUntil([&] { return client.disconnects.size() == 3; }));
  auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(client.disconnects[1] -
                                                                     client.disconnects[0]).count();
  EXPECT_GE(gap, 95);  // the 5-"second" wait, not an immediate retry
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(3u, client.disconnects.size());
  EXPECT_EQ(14008, client.Start("256.1.1.1", 9, nullptr, false));
}

double ProcessCpuMs() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

TEST_F(HtppClientTest, StopIsPromptIdleLinkDoesNotSpinAndReleaseInCallbackIsRefused) {
  StandinGateway gw;
  ASSERT_TRUE(gw.ok());
  ZOR::GetLinkTiming().second_ms = 1000;  // the real 5 s back-off
  ZOR::GetLinkTiming().destroy_grace_ms = 100;
  auto client = std::make_unique<RecordingClient>();
  std::atomic<int> refused{0};
  client->on_login_hook = [&](int) {
    if (client->OnNetworkThread() && !client->Shutdown()) ++refused;
  };
  LogIn(*client, gw);
  ASSERT_TRUE(client->WaitUntil([&] { return !client->logins.empty(); }));
  EXPECT_EQ(1, refused.load());
  EXPECT_FALSE(client->OnNetworkThread());
  EXPECT_TRUE(client->IsLoginGW());  // the refused release changed nothing

  // Stopped and idle: the network thread waits instead of spinning.
  client->Stop();
  ASSERT_TRUE(gw.WaitFor([](const std::vector<std::string>& evs) {
    for (auto& e : evs)
      if (e.find("\"closed\"") != std::string::npos) return true;
    return false;
  }));
  double cpu0 = ProcessCpuMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_LT(ProcessCpuMs() - cpu0, 100.0);
  EXPECT_TRUE(client->disconnects.empty());  // no disconnect callback while stopping

  // A link that is up is released without sleeping the 5 s back-off.
  RecordingClient* raw = client.get();
  raw->SetHook(raw->on_login_hook, nullptr);
  ZOR::GatewayLoginInfo info = TestLoginInfo();
  ASSERT_EQ(0, raw->Start("127.0.0.1", gw.port(), &info, true));
  auto t0 = Clock::now();
  client.reset();
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
  EXPECT_LT(took, 2000);
}

}  // namespace
}  // namespace testing_gw

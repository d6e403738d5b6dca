// Gateway link benchmarks.
//
// BM_SendMsg: HtppClient::SendMsg on an application thread against the
//   stand-in gateway over loopback (which drops what it receives): time per
//   call and heap allocations per call on the sending thread.
// BM_ReassembleDecode: frames per second through CSession_PkgMsg and
//   HtppPack::decodeHtpp on a recorded stream of small pushes, cut into
//   TLS-record-sized chunks as the network thread receives them.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "../../../tests/3rd_tdapi/transport/standin_gateway.h"
#include "../../../tests/3rd_tdapi/transport/standin_gateway_util.cc"  // NOLINT: shared helper
#include "3rd_tdapi/transport/htpp_client.h"
#include "3rd_tdapi/transport/htpp_pack.h"
#include "3rd_tdapi/transport/logger.h"
#include "3rd_tdapi/transport/msg_pool.h"
#include "3rd_tdapi/transport/process_state.h"
#include "biz_adapter.pb.h"

#include "../../alloc_counter.h"  // counts heap allocations per thread

namespace {

// An order request of ordinary size: envelope with route and a filled header.
zor::Htpp OrderEnvelope() {
  biz_adapter::OrderRequest req;
  auto* fp = req.mutable_fix_param();
  fp->set_login_system_type(7);
  fp->set_account_id("880001234");
  fp->set_account_type(1);
  fp->set_account_pwd("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
  fp->set_cust_orgid("0101");
  fp->set_cust_branchid("0101");
  fp->set_cust_id("1200001234");
  fp->set_access_sys_info("IIP:10.1.2.3;IPORT:51000;LIP:192.168.1.9;MAC:001A2B3C4D5E");
  fp->set_secuid("A123456789");
  fp->set_operway("e");
  zor::Htpp env;
  env.set_msgtype(900004);
  env.set_gt_serverid("S01");
  env.mutable_route()->set_user_key("0101_880001234");
  env.set_data(req.SerializeAsString());
  return env;
}

class LinkSession : public ZOR::HtppClient {
 public:
  ~LinkSession() override { Shutdown(); }
};

void BM_SendMsg(benchmark::State& state) {
  testing_gw::StandinGateway gw;
  if (!gw.ok()) {
    state.SkipWithError("stand-in gateway did not start");
    return;
  }
  ZOR::SetCriticalMsgLogFlag(false);  // measure the link, not the log line
  LinkSession client;
  ZOR::GatewayLoginInfo info{};
  strcpy(info.client_system_id, "BENCH");
  strcpy(info.client_version, "2.3.6");
  if (client.Start("127.0.0.1", gw.port(), &info, true) != 0) {
    state.SkipWithError(ZOR::HtppClient::GetLastErrorMsg());
    return;
  }
  gw.Command(R"({"cmd":"sink"})");
  const zor::Htpp proto = OrderEnvelope();
  zor::Htpp warm = proto;
  client.SendMsg(warm);
  auto pool = ZOR::MsgPool();
  auto drain = [&] {  // every frame sent and back in the pool
    while (pool->numActive() != pool->numIdle()) std::this_thread::yield();
  };
  drain();
  // Batches of fresh envelopes (as the request templates build them), built
  // and drained outside the timed part.
  constexpr int kBatch = 256;
  std::vector<zor::Htpp> batch(kBatch);
  uint64_t calls = 0, allocs = 0;
  int seqno = 1;
  for (auto _ : state) {
    state.PauseTiming();
    drain();
    for (auto& e : batch) {
      e = proto;
      e.set_seqno(seqno++);
    }
    t_allocs = 0;
    t_counting = true;
    state.ResumeTiming();
    for (auto& e : batch)
      if (client.SendMsg(e) != 0) state.SkipWithError("SendMsg failed");
    state.PauseTiming();
    t_counting = false;
    allocs += t_allocs;
    calls += kBatch;
    state.ResumeTiming();
  }
  drain();
  state.SetItemsProcessed(static_cast<int64_t>(calls));
  state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(allocs) / calls);
  state.counters["ns_per_call"] = benchmark::Counter(
      static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  ZOR::SetCriticalMsgLogFlag(true);
}
BENCHMARK(BM_SendMsg)->UseRealTime();

// Push envelopes as the gateway sends them: trade reports of ordinary size.
std::string RecordedPushStream(int count) {
  std::string stream;
  for (int i = 0; i < count; ++i) {
    biz_adapter::MatchPush push;
    push.mutable_fix_param()->set_account_id("880001234");
    push.mutable_fix_param()->set_cust_orgid("0101");
    auto* d = push.mutable_detail();
    d->set_market(1);
    d->set_code("600000");
    d->set_side(1);
    d->set_cl_order_id("CL" + std::to_string(100000 + i));
    d->set_counter_order_id(std::to_string(7000000 + i));
    d->set_match_id("M" + std::to_string(900000 + i));
    d->set_match_date(20221216);
    d->set_match_time(93015123);
    d->set_match_price(102300);
    d->set_match_qty(100 * (i % 9 + 1));
    d->set_match_amt(10230000);
    d->set_secuid("A123456789");
    zor::Htpp env;
    env.set_ver(100);
    env.set_fid(zor::Htpp::put);
    env.set_seqno(i);
    env.set_cid("sess-1");
    env.set_msgtype(900012);
    env.mutable_route()->set_user_key("0101_880001234");
    env.set_data(push.SerializeAsString());
    std::string frame;
    ZOR::HtppPack::encode(env, frame);
    stream += frame;
  }
  return stream;
}

struct CountingRouter : ZOR::HtppRouter {
  uint64_t delivered = 0;
  bool LoginGWSettled() const override { return true; }
  void OnLoginGWRsp(const zor::Htpp&) override {}
  void OnLoginGWError(const zor::GWErrorRsp&) override {}
  void OnRecvEnvelope(const ZOR::HtppMsg& msg) override { delivered += msg.GetHtpp().seqno() >= 0; }
};

void BM_ReassembleDecode(benchmark::State& state) {
  ZOR::SetCriticalMsgLogFlag(false);
  const std::string stream = RecordedPushStream(4096);
  const size_t chunk = static_cast<size_t>(state.range(0));
  ZOR::CSession_PkgMsg pkg;
  ec::bytes payload;
  payload.Reserve(262144);
  CountingRouter router;
  for (auto _ : state) {
    for (size_t off = 0; off < stream.size(); off += chunk) {
      size_t n = std::min(chunk, stream.size() - off);
      int r = pkg.Append(stream.data() + off, static_cast<int>(n), payload);
      while (r == 1) {
        ZOR::HtppPack::decodeHtpp(payload, router);
        r = pkg.Extract(payload);
      }
    }
  }
  if (router.delivered != 4096ull * state.iterations()) state.SkipWithError("frames lost");
  state.SetItemsProcessed(static_cast<int64_t>(router.delivered));
  state.SetBytesProcessed(static_cast<int64_t>(stream.size() * state.iterations()));
  state.counters["frame_bytes"] = static_cast<double>(stream.size()) / 4096;
  ZOR::SetCriticalMsgLogFlag(true);
}
BENCHMARK(BM_ReassembleDecode)->Arg(16384)->Arg(1500);

}  // namespace

BENCHMARK_MAIN();

// The order path through the session's own gateway link, beside its floor in
// the same run.
//
// BM_OrderToQueuedFrame: TraderCommonImpl::Order over the session's own
//   HtppClient, logged in to the stand-in gateway (which drops what it
//   receives): checks, request, header, envelope, HtppClient::SendMsg framing
//   it into a pooled frame and queuing it for the network thread. Orders are
//   timed in bursts of 128, 1,024 and 16,384 (burst:N) over all calling
//   threads; between bursts, untimed, the network thread sends what was
//   queued. One burst runs untimed first, so that the frame pool holds what
//   a burst of that size needs. 1, 2, 4 and 8 calling threads:
//   items_per_second is the orders per second of all threads together.
//   allocs_per_call: heap allocations per order on the calling thread
//   (target: 0 at every burst size). The per-message log line is off, as in
//   BM_SendMsg; the _Logged variant has it on (the library's default).
// BM_SerializeOrderAlone: the floor: the same OrderRequest, header included,
//   serialized into the data of the same envelope and the envelope framed,
//   each into storage kept from call to call (no copies).
// BM_OrderToWire: one calling thread; each batch is timed until the network
//   thread has encrypted every frame as a TLS record and written it to the
//   loopback socket.
// BM_SerializeEncryptAlone: its floor on one thread: serialize and frame as
//   BM_SerializeOrderAlone, encrypt the frame as one TLS record of the
//   suite the link negotiated, and write it into a socketpair that a thread
//   drains.
//
// The target: BM_OrderToQueuedFrame/threads:1 within 1.2x of
// BM_SerializeOrderAlone/threads:1 with 0 allocations per call, and at 8
// threads at least 4x the orders per second of 1 thread.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "../../../tests/3rd_tdapi/transport/standin_gateway.h"
#include "../../../tests/3rd_tdapi/transport/standin_gateway_util.cc"  // NOLINT: shared helper
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/session_link.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/transport/htpp_pack.h"
#include "3rd_tdapi/transport/msg_pool.h"
#include "3rd_tdapi/transport/process_state.h"
#include "biz_adapter.pb.h"
#include "ec/tls/sessionclient.h"

#include "../../alloc_counter.h"  // counts heap allocations per thread

namespace {

using namespace ZOR;

constexpr int kFramesInFlight = 128;  // the frame pool's idle size

void FillLoginBlock(LoginState& st) {
    LoginRsp& b = st.login_rsp;
    snprintf(b.account_id, sizeof(b.account_id), "%s", "1234567890");
    b.account_type = 1;
    snprintf(b.cust_orgid, sizeof(b.cust_orgid), "%s", "1234");
    snprintf(b.cust_branchid, sizeof(b.cust_branchid), "%s", "0101");
    snprintf(b.cust_id, sizeof(b.cust_id), "%s", "CUST1");
    snprintf(b.user_code, sizeof(b.user_code), "%s", "UC1");
    snprintf(b.gt_serverid, sizeof(b.gt_serverid), "%s", "04002001");
    for (int i = 0; i < 4; ++i) {
        snprintf(b.accounts[i].market, sizeof(b.accounts[i].market), "%s", i % 2 ? "SZ" : "SH");
        snprintf(b.accounts[i].secuid, sizeof(b.accounts[i].secuid), "A%09d", i);
        b.accounts[i].stkholder_status = '0';
        b.accounts[i].gt_secucls = '0';
    }
    st.account_pwd = "pw123456";
    st.terminal_info = "PC;IIP=10.1.2.3;MAC=001122334455";
}

OrderReq BenchOrder() {
    OrderReq o{};
    snprintf(o.cl_order_id, sizeof(o.cl_order_id), "%s", "CL000001");
    snprintf(o.symbol, sizeof(o.symbol), "%s", "SH.600000");
    o.order_type = 1;
    o.side = 1;
    o.volume = 100;
    o.price = 105000;
    return o;
}

// A link that only records the envelope, answering the accessors with the
// values of a real link: the requests it sees are those of the real session.
class CaptureLink : public SessionLink {
public:
    explicit CaptureLink(HtppClient* real) : real_(real) {}
    int Start(const char*, int, const GatewayLoginInfo*, bool) override { return 0; }
    int SendMsg(zor::Htpp& envelope) override {
        captured = envelope;
        return 0;
    }
    const char* LastErrorMsg() override { return ""; }
    int InitLogger(const char*, const char*, const char*) override { return 0; }
    bool IsConnected() override { return true; }
    bool IsLoginGW() override { return true; }
    int GetLoginGWError() override { return 0; }
    std::string GetServerAddr() override { return real_->GetServerAddr(); }
    std::string GetCounterId() override { return real_->GetCounterId(); }
    std::string GetOperway() override { return real_->GetOperway(); }
    std::string GetTerminalSource() override { return real_->GetTerminalSource(); }
    std::string GetPeerIp() override { return real_->GetPeerIp(); }
    int GetPeerPort() override { return real_->GetPeerPort(); }
    std::string GetRole() override { return real_->GetRole(); }
    int GetSysShbondType() override { return real_->GetSysShbondType(); }
    std::string GetClSystemId() override { return real_->GetClSystemId(); }
    std::string GetLocalIp() override { return real_->GetLocalIp(); }
    std::string GetLocalMac() override { return real_->GetLocalMac(); }

    zor::Htpp captured;

private:
    HtppClient* real_;
};

// The stand-in gateway and a session logged in to it (the link only: the
// login block is put in place directly), made by the first benchmark.
struct Rig {
    testing_gw::StandinGateway gw;
    std::unique_ptr<TraderCommonImpl> session;
    std::shared_ptr<GenericObjectPool<Msg>> pool;
    zor::Htpp envelope;                // as the link sends it, data cleared
    biz_adapter::OrderRequest request;  // as sent, header included
    uint16_t suite = 0;
    std::string error;

    Rig() {
        {
            std::lock_guard<std::mutex> lock(SessionProcess().login_mutex);
            if (SessionProcess().market_codes.empty()) MarketCodeTable();
        }
        if (!gw.ok()) {
            error = "stand-in gateway did not start";
            return;
        }
        session = std::make_unique<TraderCommonImpl>();
        GatewayLoginInfo info{};
        snprintf(info.trade_account_id, sizeof(info.trade_account_id), "%s", "1234_1234567890");
        snprintf(info.client_system_id, sizeof(info.client_system_id), "%s", "BENCH");
        snprintf(info.client_version, sizeof(info.client_version), "%s", "2.3.6");
        if (session->Start("127.0.0.1", gw.port(), &info, true) != 0) {
            error = HtppClient::GetLastErrorMsg();
            return;
        }
        session->UpdateLoginState(FillLoginBlock);
        gw.Command(R"({"cmd":"sink"})");
        pool = MsgPool();
        suite = session->impl()->session().cipher_suite();

        // What the real session sends for the bench order, completed as
        // HtppClient::SendMsg completes it.
        auto capture = std::make_unique<CaptureLink>(session.get());
        CaptureLink* link = capture.get();
        TraderCommonImpl twin(std::move(capture));
        twin.UpdateLoginState(FillLoginBlock);
        OrderReq o = BenchOrder();
        if (twin.Order(&o, 1) != 0) {
            error = "capture order refused";
            return;
        }
        envelope = link->captured;
        envelope.set_ver(100);
        envelope.set_cid(session->GetSessionId());
        envelope.mutable_route()->set_cl_system_id(session->GetClSystemId());
        envelope.mutable_route()->set_cl_system_role(session->GetRole());
        request.ParseFromString(envelope.data());
        envelope.clear_data();
        frames_base = session->impl()->FramesDone();
    }
    ~Rig() { session.reset(); }

    // Orders queued so far, one counter per calling thread (each written
    // by its own thread only, so counting adds no shared line to the path).
    struct alignas(64) Queued {
        std::atomic<uint64_t> n{0};
    };
    Queued queued[8];
    uint64_t frames_base = 0;

    int Order(int slot, OrderReq* o) {
        int rc = session->Order(o, 1);
        if (rc == 0) queued[slot].n.store(queued[slot].n.load(std::memory_order_relaxed) + 1,
                                          std::memory_order_release);
        return rc;
    }

    // Every frame queued before the call (by any thread) is sent: the
    // network thread finishes frames in queue order.
    void Drain() const {
        uint64_t target = frames_base;
        for (const Queued& q : queued) target += q.n.load(std::memory_order_acquire);
        while (session->impl()->FramesDone() < target)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
};

Rig& TheRig() {
    static Rig rig;
    return rig;
}

void ReportAllocs(benchmark::State& state, uint64_t allocs) {
    state.counters["allocs_per_call"] = benchmark::Counter(
        static_cast<double>(allocs) / static_cast<double>(state.iterations()),
        benchmark::Counter::kAvgThreads);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void OrdersInBatches(benchmark::State& state, bool log_line) {
    Rig& rig = TheRig();
    if (!rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    if (state.thread_index() == 0) SetCriticalMsgLogFlag(log_line);
    OrderReq o = BenchOrder();
    const int slot = state.thread_index();
    // The thread's first order makes its per-thread state (GUID generator,
    // header snapshot, request storage, stock of frames): not counted.
    if (rig.Order(slot, &o) != 0) {
        state.SkipWithError("order refused");
        return;
    }
    rig.Drain();
    const int batch = static_cast<int>(state.range(0)) / state.threads();
    for (int i = 0; i < batch; ++i) {
        if (rig.Order(slot, &o) != 0) {
            state.SkipWithError("order refused");
            return;
        }
    }
    rig.Drain();
    int in_batch = 0;
    t_allocs = 0;
    t_counting = true;
    for (auto _ : state) {
        if (rig.Order(slot, &o) != 0) {
            state.SkipWithError("order refused");
            break;
        }
        if (++in_batch == batch) {
            state.PauseTiming();
            t_counting = false;
            rig.Drain();
            t_counting = true;
            in_batch = 0;
            state.ResumeTiming();
        }
    }
    t_counting = false;
    ReportAllocs(state, t_allocs);
    rig.Drain();
    if (state.thread_index() == 0) SetCriticalMsgLogFlag(true);
}

void BM_OrderToQueuedFrame(benchmark::State& state) { OrdersInBatches(state, false); }
BENCHMARK(BM_OrderToQueuedFrame)
    ->ArgName("burst")
    ->Arg(128)
    ->Arg(1024)
    ->Arg(16384)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime();

void BM_OrderToQueuedFrame_Logged(benchmark::State& state) { OrdersInBatches(state, true); }
BENCHMARK(BM_OrderToQueuedFrame_Logged)->ArgName("burst")->Arg(128)->Threads(1)->UseRealTime();

// Per thread: its own copy of the request and the envelope, and a frame.
struct SerializeFloor {
    biz_adapter::OrderRequest request;
    zor::Htpp envelope;
    std::string frame;
    explicit SerializeFloor(const Rig& rig) : request(rig.request), envelope(rig.envelope) {}
    void Run() {
        request.SerializeToString(envelope.mutable_data());
        HtppPack::encode(envelope, frame);
        benchmark::DoNotOptimize(frame.data());
    }
};

void BM_SerializeOrderAlone(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    SerializeFloor floor(rig);
    floor.Run();
    t_allocs = 0;
    t_counting = true;
    for (auto _ : state) floor.Run();
    t_counting = false;
    ReportAllocs(state, t_allocs);
}
BENCHMARK(BM_SerializeOrderAlone)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

void BM_OrderToWire(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    SetCriticalMsgLogFlag(false);
    OrderReq o = BenchOrder();
    rig.Order(0, &o);
    rig.Drain();
    int in_batch = 0;
    for (auto _ : state) {
        if (rig.Order(0, &o) != 0) {
            state.SkipWithError("order refused");
            break;
        }
        if (++in_batch == kFramesInFlight) {
            rig.Drain();  // timed: until the last frame is on the socket
            in_batch = 0;
        }
    }
    rig.Drain();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    SetCriticalMsgLogFlag(true);
}
BENCHMARK(BM_OrderToWire)->UseRealTime();

// The client's record layer with fixed keys (as the link's after a handshake).
class RecordWriter : public ec::tls::sessionclient {
public:
    explicit RecordWriter(uint16_t suite) : sessionclient(0, nullptr, nullptr) {
        cipher_suite_ = suite;
        memset(master_secret_, 0x42, sizeof master_secret_);
        memset(client_random_, 0xC1, sizeof client_random_);
        memset(server_random_, 0x5E, sizeof server_random_);
        KeyExpansion();
        read_encrypted_ = write_encrypted_ = established_ = true;
    }
};

void BM_SerializeEncryptAlone(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        state.SkipWithError("no socketpair");
        return;
    }
    std::thread reader([fd = fds[1]] {
        std::unique_ptr<char[]> buf(new char[1 << 20]);
        while (read(fd, buf.get(), 1 << 20) > 0) {
        }
    });
    SerializeFloor floor(rig);
    RecordWriter writer(rig.suite != 0 ? rig.suite : 0x3D);
    ec::bytes record;
    record.Reserve(4096);
    for (auto _ : state) {
        floor.Run();
        record.clear();
        if (writer.EncryptRecord(&record, ec::tls::kApplicationData, floor.frame.data(),
                                 floor.frame.size()) <= 0 ||
            send(fds[0], record.data(), record.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(record.size())) {
            state.SkipWithError("record not written");
            break;
        }
    }
    close(fds[0]);
    reader.join();
    close(fds[1]);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["suite"] = rig.suite;
}
BENCHMARK(BM_SerializeEncryptAlone)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

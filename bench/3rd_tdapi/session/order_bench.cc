// Order path of the trading session.
//
// BM_SessionOrder: TraderCommonImpl::Order (checks, request, header, envelope,
//   serialization) over a link that serializes the envelope as the framing
//   does; ns and heap allocations per call, with 1 and 8 calling threads.
// BM_SerializeOrderAlone: the same OrderRequest serialized into the same
//   Htpp and the envelope serialized, both into storage kept from call to
//   call: the floor the session is measured against. (The order path through
//   the real link is order_path_bench.)
// BM_OrderRoundTrip: Order to OnOrderRsp over loopback TLS with the python
//   stand-in order desk; p50 and p99 in microseconds. The desk's own time
//   (hundreds of microseconds) dominates: it shows the whole integration
//   path, not the library. The library's round trip is measured against the
//   native gateway in round_trip_bench.
// BM_TcpRoundTrip: the same request and answer bytes over a plain TCP
//   loopback connection (echoing peer thread); p50 and p99.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "../../../tests/3rd_tdapi/session/order_desk_process.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/transport/link_timing.h"
#include "biz_adapter.pb.h"

#include "../../alloc_counter.h"  // counts heap allocations per thread

namespace {

using namespace ZOR;

// Takes the envelope the way the framing does: serialized into a buffer.
class SerializingLink : public SessionLink {
public:
    // Start opens no socket and reports success, so the session treats the link as started without
    // any connection.
    int Start(const char*, int, const GatewayLoginInfo*, bool) override { return 0; }
    // The frame string is thread_local, so each benchmark thread has its own buffer, and the
    // string keeps its capacity from call to call on that thread; the lock is taken only while
    // capture_ is set, not on the timed path.
    int SendMsg(zor::Htpp& envelope) override {
        thread_local std::string frame;
        envelope.SerializeToString(&frame);
        // DoNotOptimize keeps the serialized bytes observable so the serialization is not
        // optimized away.
        benchmark::DoNotOptimize(frame.data());
        // capture_ starts true, so the first order sent through the link is kept; callers set it
        // again before an order whose envelope they want, and the copy turns it off.
        if (capture_) {
            std::lock_guard<std::mutex> lock(mu_);
            // Copied under mu_ because Captured reads it from another call, possibly on another
            // thread.
            captured_ = envelope;
            capture_ = false;
        }
        return 0;
    }
    const char* LastErrorMsg() override { return ""; }
    int InitLogger(const char*, const char*, const char*) override { return 0; }
    bool IsConnected() override { return true; }
    bool IsLoginGW() override { return true; }
    int GetLoginGWError() override { return 0; }
    std::string GetServerAddr() override { return "127.0.0.1:9000"; }
    std::string GetCounterId() override { return ""; }
    std::string GetOperway() override { return "e"; }
    std::string GetTerminalSource() override { return "TS1"; }
    std::string GetPeerIp() override { return "10.1.2.3"; }
    int GetPeerPort() override { return 40001; }
    std::string GetRole() override { return "0"; }
    int GetSysShbondType() override { return 3; }
    std::string GetClSystemId() override { return "SYS1"; }
    std::string GetLocalIp() override { return "192.168.1.10"; }
    std::string GetLocalMac() override { return "00:11:22:33:44:55"; }
    // Its values never change, as a logged-in link's between logins.
    uint64_t ValuesVersion() override { return version_; }

    // Returns a copy taken under the lock, so the caller can change it without touching the link's
    // copy.
    zor::Htpp Captured() {
        std::lock_guard<std::mutex> lock(mu_);
        return captured_;
    }

    std::atomic<bool> capture_{true};

private:
    // Taken once at construction and const, so ValuesVersion returns the same number for the whole
    // life of the link.
    const uint64_t version_ = NextValuesVersion();
    std::mutex mu_;
    zor::Htpp captured_;
};

// snprintf with sizeof truncates to each field and always ends it with a null. The four accounts
// alternate SH for even i and SZ for odd i, and secuid is A plus nine digits, e.g. A000000003 for
// i = 3.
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

// link is declared before session, so link(l.get()) runs before session(std::move(l)) empties l;
// reordering these members would leave link null. The session owns the link, so the raw pointer is
// valid as long as session lives.
struct LocalSession {
    SerializingLink* link;
    TraderCommonImpl session;
    explicit LocalSession(std::unique_ptr<SerializingLink> l)
        : link(l.get()), session(std::move(l)) {
        // Puts the login block in place directly, so Order works without any gateway login.
        session.UpdateLoginState(FillLoginBlock);
    }
};

// The function-local static is built once even when eight threads call Local together, and it is
// never deleted. The market code table is filled under login_mutex, only when it is still empty.
LocalSession& Local() {
    static LocalSession* s = [] {
        std::lock_guard<std::mutex> lock(SessionProcess().login_mutex);
        if (SessionProcess().market_codes.empty()) MarketCodeTable();
        return new LocalSession(std::make_unique<SerializingLink>());
    }();
    return *s;
}

// Every call gives the same order, including the same cl_order_id, so repeated orders send
// identical content.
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

void BM_SessionOrder(benchmark::State& state) {
    LocalSession& s = Local();
    OrderReq o = BenchOrder();
    // t_allocs and t_counting belong to the calling thread, so each benchmark thread counts only
    // its own allocations; kAvgThreads then averages the per-call figure over the threads.
    t_allocs = 0;
    t_counting = true;
    for (auto _ : state) {
        // The same order and request id 1 are sent on every iteration.
        int rc = s.session.Order(&o, 1);
        benchmark::DoNotOptimize(rc);
    }
    t_counting = false;
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(t_allocs) / static_cast<double>(state.iterations()),
                           benchmark::Counter::kAvgThreads);
}
// UseRealTime reports wall-clock time, so time a thread spends waiting on shared state counts
// against it.
BENCHMARK(BM_SessionOrder)->Threads(1)->Threads(8)->UseRealTime();

// Setup runs on each benchmark thread: one real Order fills the envelope and request, and only the
// loop is counted.
void BM_SerializeOrderAlone(benchmark::State& state) {
    LocalSession& s = Local();
    OrderReq o = BenchOrder();
    s.link->capture_ = true;
    s.session.Order(&o, 1);
    zor::Htpp captured = s.link->Captured();
    biz_adapter::OrderRequest req;
    req.ParseFromString(captured.data());
    // The envelope's data is cleared so env starts with the header only; each iteration then
    // writes the request into it.
    captured.clear_data();
    std::string frame;
    // The envelope is filled once and only its data replaced per call: the
    // floor has no copies in it.
    zor::Htpp env = captured;
    t_allocs = 0;
    t_counting = true;
    for (auto _ : state) {
        // SerializeToString replaces the data field's contents, reusing env's storage rather than
        // building a new envelope.
        req.SerializeToString(env.mutable_data());
        env.SerializeToString(&frame);
        benchmark::DoNotOptimize(frame.data());
    }
    t_counting = false;
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(t_allocs) / static_cast<double>(state.iterations()),
                           benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_SerializeOrderAlone)->Threads(1)->Threads(8)->UseRealTime();

// ---- round trips ---------------------------------------------------------------

void ReportPercentiles(benchmark::State& state, std::vector<double>& us) {
    // With no samples, e.g. a skip on the first iteration, no counters are set.
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    // For 2000 samples p50 is the element at index 1000 and p99 the one at 1980 after sorting.
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// Counts order answers.
struct AnswerSpi {
    std::mutex mu;
    std::condition_variable cv;
    uint64_t answers = 0;
    // The counter is raised and waiters are woken while mu is held.
    void OnOrderRsp(OrderRsp*, ErrorInfo*, int, bool) {
        std::lock_guard<std::mutex> lock(mu);
        ++answers;
        cv.notify_all();
    }
    void OnDisconnect() {}
    void OnError(ErrorInfo*, int) {}
    void OnLogin(LoginRsp*, ErrorInfo*) {}
    void OnRiskNotify(RiskNotify*) {}
    void OnFailBackNotify(FailBackNotify*) {}
    void OnTradeReport(TradeDetail*) {}
    void OnOrderStatus(OrderDetail*) {}
    void OnCancelRsp(CancelRsp*, ErrorInfo*, int, bool) {}
    void OnQueryOrderRsp(OrderDetail*, ErrorInfo*, int, bool, const char*) {}
    void OnQueryTradeRsp(TradeDetail*, ErrorInfo*, int, bool, const char*) {}
    void OnQueryJZJYFundRsp(int64_t, ErrorInfo*, int) {}
    void OnTransferFundRsp(int64_t, ErrorInfo*, int) {}
    void OnQueryTransferFundHistoryRsp(TransferFundDetail*, ErrorInfo*, int, bool) {}
    void OnMicroServiceRsp(MicroServiceRsp*, int) {}
};

void BM_OrderRoundTrip(benchmark::State& state) {
    GetLinkTiming().second_ms = 20;  // quick release at the end
    testing_support::OrderDeskProcess desk;
    // A desk with no port, or one that rejects the JSON command, skips the benchmark.
    if (desk.port() <= 0 || !desk.Command("{\"cmd\":\"desk\",\"pushes\":false}")) {
        state.SkipWithError("stand-in order desk did not start");
        return;
    }
    AnswerSpi spi;
    auto session = std::make_unique<TraderCommonImpl>();
    session->SetCommonCallback(&spi);
    AccountInfo a{};
    snprintf(a.account_id, sizeof(a.account_id), "%s", "8001");
    a.account_type = 1;
    snprintf(a.account_pwd, sizeof(a.account_pwd), "%s", "pw");
    snprintf(a.cust_orgid, sizeof(a.cust_orgid), "%s", "12");
    snprintf(a.cust_branchid, sizeof(a.cust_branchid), "%s", "0101");
    snprintf(a.cl_system_id, sizeof(a.cl_system_id), "%s", "SYS1");
    if (session->Login("127.0.0.1", desk.port(), &a, "bench") != 0) {
        state.SkipWithError("login refused");
        return;
    }
    // Polls up to 1000 times at 10 ms, about 10 s, and goes on even if the gateway login never
    // completes; Order then fails and the run is skipped.
    for (int i = 0; i < 1000 && !session->IsLoginGW(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    OrderReq o = BenchOrder();
    std::vector<double> us;
    int id = 1;
    for (auto _ : state) {
        uint64_t before;
        {
            std::lock_guard<std::mutex> lock(spi.mu);
            before = spi.answers;
        }
        auto t0 = std::chrono::steady_clock::now();
        // The id grows by one per iteration: 1, 2, 3 and so on.
        if (session->Order(&o, id++) != 0) {
            state.SkipWithError("order refused");
            break;
        }
        std::unique_lock<std::mutex> lock(spi.mu);
        // The predicate form ignores spurious wake-ups; five seconds with no new answer skips the
        // run.
        if (!spi.cv.wait_for(lock, std::chrono::seconds(5), [&] { return spi.answers > before; })) {
            state.SkipWithError("no answer");
            break;
        }
        auto t1 = std::chrono::steady_clock::now();
        double d = std::chrono::duration<double>(t1 - t0).count();
        // UseManualTime makes the benchmark report only these measured times.
        state.SetIterationTime(d);
        us.push_back(d * 1e6);
    }
    ReportPercentiles(state, us);
    // The session is destroyed while second_ms is still 20, before the value goes back to 1000.
    session.reset();
    GetLinkTiming().second_ms = 1000;
}
BENCHMARK(BM_OrderRoundTrip)->UseManualTime()->Iterations(2000);

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        // send can write fewer bytes than asked, hence the loop; MSG_NOSIGNAL makes a closed peer
        // return an error instead of raising SIGPIPE.
        ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool ReadAll(int fd, char* p, size_t n) {
    while (n > 0) {
        ssize_t r = recv(fd, p, n, 0);
        // recv returns 0 when the other end closes, which makes ReadAll fail and ends the loops
        // that use it.
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

void BM_TcpRoundTrip(benchmark::State& state) {
    // The same bytes the session sends for an order, and an answer of the
    // size the desk sends back (framed).
    LocalSession& s = Local();
    OrderReq o = BenchOrder();
    s.link->capture_ = true;
    // Captures the envelope the session really sends for the bench order.
    s.session.Order(&o, 1);
    std::string request = s.link->Captured().SerializeAsString();
    biz_adapter::OrderResponse rsp;
    rsp.mutable_detail()->set_cl_order_id("CL000001");
    rsp.mutable_detail()->set_counter_order_id("O1");
    rsp.mutable_detail()->set_counter_date(20240105);
    // The answer starts as a copy of the request envelope, so its header fields match; only
    // msgtype and data are replaced.
    zor::Htpp answer = s.link->Captured();
    answer.set_msgtype(900005);
    answer.set_data(rsp.SerializeAsString());
    std::string reply = answer.SerializeAsString();
    // Both strings get six zero bytes in front; their contents are never checked, because each
    // side reads an exact byte count.
    request.insert(0, 6, '\0');
    reply.insert(0, 6, '\0');

    // The address has port 0, so the kernel picks a free port; getsockname writes it back into
    // addr, which connect then uses.
    int lfd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (lfd < 0 || bind(lfd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(lfd, 1) != 0 || getsockname(lfd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        state.SkipWithError("no loopback listener");
        return;
    }
    // The peer reads exactly request.size() bytes, answers with the whole reply, and stops when
    // the client closes.
    std::thread peer([&] {
        int fd = accept(lfd, nullptr, nullptr);
        if (fd < 0) return;
        int one = 1;
        // TCP_NODELAY on both ends keeps these small writes from being held back for coalescing.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        std::vector<char> buf(request.size());
        while (ReadAll(fd, buf.data(), buf.size()) && WriteAll(fd, reply.data(), reply.size())) {
        }
        close(fd);
    });
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        state.SkipWithError("connect failed");
        close(lfd);
        peer.join();
        return;
    }
    // Sized to the reply, so ReadAll returns only when the whole answer has arrived.
    std::vector<char> in(reply.size());
    std::vector<double> us;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!WriteAll(fd, request.data(), request.size()) || !ReadAll(fd, in.data(), in.size())) {
            state.SkipWithError("loopback failed");
            break;
        }
        double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(d);
        us.push_back(d * 1e6);
    }
    // Closing the client socket first makes the peer's ReadAll fail, so its loop ends and join
    // returns.
    close(fd);
    peer.join();
    close(lfd);
    ReportPercentiles(state, us);
    // Both byte counts include the six leading bytes.
    state.counters["request_bytes"] = static_cast<double>(request.size());
    state.counters["answer_bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_TcpRoundTrip)->UseManualTime()->Iterations(2000);

}  // namespace

// Each file defines its own main, so each builds into a separate benchmark program.
BENCHMARK_MAIN();

// The trading session against the native stand-in gateway (tools/native_gateway)
// over loopback TLS, beside a bare TCP round trip of the same bytes.
//
// BM_TcpRoundTrip: the framed order request and the framed answer the native
//   gateway sends back, over a plain TCP connection to an echoing child
//   process; p50, p99 and the client's CPU per round trip.
// BM_TcpRoundTripHandOff: the same, with the answer read by a second thread
//   that hands it to the sending thread (mutex and condition variable), as
//   an application waits for its callback: the floor of a library with a
//   network thread.
// BM_NativeOrderRoundTrip/log:1 and /log:0: TraderCommonImpl::Order to
//   OnOrderRsp, logged in through the native gateway (gateway login,
//   account-server query, business login), with the per-message log lines on
//   (the default) and off; p50, p99, client CPU per round trip (this
//   process: the calling thread, the network thread and the logger; the
//   gateway is a child), and p50 and CPU over the bare TCP round trip of the
//   same run, and CPU over the hand-off round trip of the same run (the
//   floor: what the library adds to it). Targets: CPU with the log on at
//   most 1.2x the same with it off; with it off at most 2.5x the bare round
//   trip; p50 at most 2x the bare one.
// Every round-trip row also gives the client's user-mode CPU, the peer's
// CPU, and the sleeps (voluntary switches) and preemptions of both sides per
// round trip: where the time goes beside the bare rows.
// BM_IdleCpu: CPU of this process, from /proc (schedstat of each thread), while one logged-in
//   object sits idle for 2 s, in percent of one core (target: below 2).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../../tests/support/standin_process.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/transport/htpp_pack.h"
#include "3rd_tdapi/transport/process_state.h"
#include "biz_adapter.pb.h"

namespace {

using namespace ZOR;

// ---- CPU clocks -----------------------------------------------------------------

double ProcessCpuUs() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e6 + ru.ru_utime.tv_usec +
           ru.ru_stime.tv_usec;
}

// The user-mode part of it: the rest is the kernel's (system calls, the
// loopback's delivery, wake-ups).
double ProcessUserCpuUs() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec * 1e6 + ru.ru_utime.tv_usec;
}

// Run time (ns) and context switches of every thread of a process, from
// /proc/<pid>/task/*/schedstat (run time, wait time, time slices) and the
// voluntary and involuntary switch counts of .../status; "self" for this one.
// Where the kernel keeps no schedstat, the run time falls back to utime +
// stime of /proc/<pid>/stat (clock ticks).
struct TaskClock {
    double run_ns = 0;
    double sleeps = 0;       // voluntary switches: the thread blocked
    double preemptions = 0;  // involuntary ones: another thread took the core
};

TaskClock ReadTaskClock(const std::string& pid) {
    TaskClock c;
    bool any = false;
    const std::string base = "/proc/" + pid;
    if (DIR* d = opendir((base + "/task").c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            const std::string task = base + "/task/" + e->d_name;
            std::ifstream f(task + "/schedstat");
            double ns = 0;
            if (f >> ns) {
                c.run_ns += ns;
                any = true;
            }
            std::ifstream st(task + "/status");
            std::string line;
            while (std::getline(st, line)) {
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                    c.sleeps += atof(line.c_str() + line.find(':') + 1);
                else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                    c.preemptions += atof(line.c_str() + line.find(':') + 1);
            }
        }
        closedir(d);
    }
    if (any) return c;
    std::ifstream f(base + "/stat");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t p = text.rfind(')');
    if (p == std::string::npos) return c;
    std::istringstream in(text.substr(p + 2));
    std::string field;
    double ticks = 0;
    // Fields after the name: state is field 3; utime and stime are 14 and 15.
    for (int i = 3; i <= 15 && in >> field; ++i)
        if (i == 14 || i == 15) ticks += atof(field.c_str());
    c.run_ns = ticks * 1e9 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return c;
}

double ProcCpuNs() { return ReadTaskClock("self").run_ns; }

// The client's user-mode CPU, the peer's CPU and both sides' context
// switches per round trip, between two readings taken around the timed loop.
struct SideClocks {
    TaskClock self, peer;
    double self_user_us;
    static SideClocks Read(pid_t peer) {
        return SideClocks{ReadTaskClock("self"), ReadTaskClock(std::to_string(peer)),
                          ProcessUserCpuUs()};
    }
};

void ReportSides(benchmark::State& state, const SideClocks& a, const SideClocks& b, size_t n) {
    if (n == 0) return;
    const double rt = static_cast<double>(n);
    state.counters["user_us_per_rt"] = (b.self_user_us - a.self_user_us) / rt;
    state.counters["peer_cpu_us_per_rt"] = (b.peer.run_ns - a.peer.run_ns) / 1e3 / rt;
    state.counters["sleeps_per_rt"] = (b.self.sleeps - a.self.sleeps) / rt;
    state.counters["preempt_per_rt"] = (b.self.preemptions - a.self.preemptions) / rt;
    state.counters["peer_sleeps_per_rt"] = (b.peer.sleeps - a.peer.sleeps) / rt;
    state.counters["peer_preempt_per_rt"] = (b.peer.preemptions - a.peer.preemptions) / rt;
}

void ReportPercentiles(benchmark::State& state, std::vector<double>& us, double cpu_us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    state.counters["cpu_us_per_rt"] = cpu_us / static_cast<double>(us.size());
}

// p50 and CPU of the TCP round trip of this run, for the session's ratios.
double g_tcp_p50_us = 0;
double g_tcp_cpu_us = 0;
// CPU of the hand-off round trip of this run.
double g_handoff_cpu_us = 0;

// ---- the native gateway -----------------------------------------------------------

class NativeGateway {
public:
    NativeGateway() {
        if (!proc_.Spawn({ZOR_NATIVE_GATEWAY, "--watch-stdin"})) return;
        port_ = atoi(proc_.ReadLine().c_str());
        proc_.StartReader([](std::string) {});
    }
    ~NativeGateway() { proc_.Stop("quit\n"); }
    int port() const { return port_; }
    pid_t pid() const { return proc_.pid(); }

private:
    int port_ = 0;
    standin::Process proc_;
};

struct Spi {
    std::mutex mu;
    std::condition_variable cv;
    uint64_t answers = 0;
    int login_code = -1;
    // The waiter is woken after the lock is let go, so that it does not
    // wake only to wait for the lock (as in BM_TcpRoundTripHandOff).
    void OnOrderRsp(OrderRsp*, ErrorInfo*, int, bool) {
        {
            std::lock_guard<std::mutex> lock(mu);
            ++answers;
        }
        cv.notify_all();
    }
    void OnLogin(LoginRsp*, ErrorInfo* err) {
        std::lock_guard<std::mutex> lock(mu);
        login_code = err->errcode;
        cv.notify_all();
    }
    void OnDisconnect() {}
    void OnError(ErrorInfo*, int) {}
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

// A session logged in to the native gateway (the whole login: gateway,
// account server, business login). Null after a SkipWithError.
std::unique_ptr<TraderCommonImpl> LoggedIn(benchmark::State& state, const NativeGateway& gw,
                                           Spi* spi) {
    if (gw.port() <= 0) {
        state.SkipWithError("native gateway did not start");
        return nullptr;
    }
    auto session = std::make_unique<TraderCommonImpl>();
    session->SetCommonCallback(spi);
    AccountInfo a{};
    snprintf(a.account_id, sizeof(a.account_id), "%s", "8001");
    a.account_type = 1;
    snprintf(a.account_pwd, sizeof(a.account_pwd), "%s", "pw");
    snprintf(a.cust_orgid, sizeof(a.cust_orgid), "%s", "12");
    snprintf(a.cust_branchid, sizeof(a.cust_branchid), "%s", "0101");
    snprintf(a.cl_system_id, sizeof(a.cl_system_id), "%s", "SYS1");
    if (session->Login("127.0.0.1", gw.port(), &a, "bench") != 0) {
        state.SkipWithError("login refused");
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(spi->mu);
    if (!spi->cv.wait_for(lock, std::chrono::seconds(10), [&] { return spi->login_code >= 0; }) ||
        spi->login_code != 0) {
        state.SkipWithError("no login");
        return nullptr;
    }
    return session;
}

// ---- bare TCP ------------------------------------------------------------------------

// Takes the envelope the session builds, as the gateway link would frame it.
class CapturingLink : public SessionLink {
public:
    int Start(const char*, int, const GatewayLoginInfo*, bool) override { return 0; }
    int SendMsg(zor::Htpp& envelope) override {
        envelope.set_ver(100);
        envelope.set_seqno(12345);
        envelope.set_cid("sess-1");
        envelope.set_destid("axqfs5qh");
        envelope.set_msg_guid("0123456789abcdef0123456789abcdef");
        envelope.mutable_route()->set_cl_system_id("SYS1");
        envelope.mutable_route()->set_cl_system_role("trader");
        captured = envelope;
        return 0;
    }
    const char* LastErrorMsg() override { return ""; }
    int InitLogger(const char*, const char*, const char*) override { return 0; }
    bool IsConnected() override { return true; }
    bool IsLoginGW() override { return true; }
    int GetLoginGWError() override { return 0; }
    std::string GetServerAddr() override { return "127.0.0.1:9000"; }
    std::string GetCounterId() override { return "C01"; }
    std::string GetOperway() override { return "e"; }
    std::string GetTerminalSource() override { return "TS1"; }
    std::string GetPeerIp() override { return "127.0.0.1"; }
    int GetPeerPort() override { return 40000; }
    std::string GetRole() override { return "trader"; }
    int GetSysShbondType() override { return 3; }
    std::string GetClSystemId() override { return "SYS1"; }
    std::string GetLocalIp() override { return "127.0.0.1"; }
    std::string GetLocalMac() override { return "00:11:22:33:44:55"; }
    zor::Htpp captured;
};

// The framed request of BenchOrder and the framed answer the native gateway
// gives it, built as both ends build them.
void OrderFrames(std::string* request, std::string* answer) {
    auto own = std::make_unique<CapturingLink>();
    CapturingLink* link = own.get();
    {
        std::lock_guard<std::mutex> lock(SessionProcess().login_mutex);
        if (SessionProcess().market_codes.empty()) MarketCodeTable();
    }
    TraderCommonImpl session(std::move(own));
    session.UpdateLoginState([](LoginState& st) {
        LoginRsp& b = st.login_rsp;
        snprintf(b.account_id, sizeof(b.account_id), "%s", "8001");
        b.account_type = 1;
        snprintf(b.cust_orgid, sizeof(b.cust_orgid), "%s", "12");
        snprintf(b.cust_branchid, sizeof(b.cust_branchid), "%s", "0101");
        snprintf(b.cust_id, sizeof(b.cust_id), "%s", "CUST1");
        snprintf(b.user_code, sizeof(b.user_code), "%s", "UC1");
        snprintf(b.gt_serverid, sizeof(b.gt_serverid), "%s", "04002001");
        for (int i = 0; i < 2; ++i) {
            snprintf(b.accounts[i].market, sizeof(b.accounts[i].market), "%s", i ? "SZ" : "SH");
            snprintf(b.accounts[i].secuid, sizeof(b.accounts[i].secuid), "A00%d", i);
            b.accounts[i].stkholder_status = '0';
            b.accounts[i].gt_secucls = 'b';
        }
        st.account_pwd = "pw";
        st.terminal_info = "bench";
    });
    OrderReq o = BenchOrder();
    session.Order(&o, 1);
    const zor::Htpp& req = link->captured;
    biz_adapter::OrderRequest order;
    order.ParseFromString(req.data());
    biz_adapter::OrderResponse rsp;
    biz_adapter::OrderDetailRsp* d = rsp.mutable_detail();
    d->set_cl_order_id(order.detail().cl_order_id());
    d->set_counter_order_id("O1");
    d->set_counter_date(20240105);
    d->set_order_uuid(order.detail().order_uuid());
    d->set_qty(order.detail().qty());
    d->set_market(order.detail().market());
    d->set_ex_order_id("EO1");
    zor::Htpp env;
    env.set_ver(100);
    env.set_fid(zor::Htpp::ret);
    env.set_seqno(req.seqno());
    env.set_cid(req.cid());
    env.set_msg_guid(req.msg_guid());
    env.set_msgtype(900005);
    env.mutable_route()->set_user_key(req.route().user_key());
    env.set_data(rsp.SerializeAsString());
    zor::Htpp sent = req;
    HtppPack::encode(sent, *request);
    HtppPack::encode(env, *answer);
}

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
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
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// A connected loopback socket to a child that answers every `request_size`
// bytes with `reply`; -1 when none could be made.
int EchoPeer(size_t request_size, const std::string& reply, pid_t* child) {
    int lfd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (lfd < 0 || bind(lfd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(lfd, 1) != 0 || getsockname(lfd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (lfd >= 0) close(lfd);
        return -1;
    }
    std::vector<char> buf(request_size);
    *child = fork();
    if (*child == 0) {
        int fd = accept(lfd, nullptr, nullptr);
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        while (fd >= 0 && ReadAll(fd, buf.data(), buf.size()) &&
               WriteAll(fd, reply.data(), reply.size())) {
        }
        _exit(0);
    }
    close(lfd);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    if (*child < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        close(fd);
        if (*child > 0) waitpid(*child, nullptr, 0);
        return -1;
    }
    return fd;
}

void BM_TcpRoundTrip(benchmark::State& state) {
    std::string request, reply;
    OrderFrames(&request, &reply);
    // The peer is a child process, as the gateway is: this process's CPU is
    // the client's alone.
    pid_t child = -1;
    const int fd = request.empty() ? -1 : EchoPeer(request.size(), reply, &child);
    if (fd < 0) {
        state.SkipWithError("no loopback peer");
        return;
    }
    std::vector<char> in(reply.size());
    std::vector<double> us;
    const SideClocks sides0 = SideClocks::Read(child);
    const double cpu0 = ProcessCpuUs();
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
    const double cpu = ProcessCpuUs() - cpu0;
    const SideClocks sides1 = SideClocks::Read(child);
    close(fd);
    waitpid(child, nullptr, 0);
    ReportPercentiles(state, us, cpu);
    ReportSides(state, sides0, sides1, us.size());
    if (!us.empty()) {
        g_tcp_p50_us = us[us.size() / 2];
        g_tcp_cpu_us = cpu / static_cast<double>(us.size());
    }
    state.counters["request_bytes"] = static_cast<double>(request.size());
    state.counters["answer_bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_TcpRoundTrip)->UseManualTime()->Iterations(5000);

void BM_TcpRoundTripHandOff(benchmark::State& state) {
    std::string request, reply;
    OrderFrames(&request, &reply);
    pid_t child = -1;
    const int fd = request.empty() ? -1 : EchoPeer(request.size(), reply, &child);
    if (fd < 0) {
        state.SkipWithError("no loopback peer");
        return;
    }
    std::mutex mu;
    std::condition_variable cv;
    uint64_t answers = 0;
    // The reader blocks in recv as a network thread blocks in poll, and hands
    // each whole answer over.
    std::thread reader([&] {
        std::vector<char> in(reply.size());
        while (ReadAll(fd, in.data(), in.size())) {
            {
                std::lock_guard<std::mutex> lock(mu);
                ++answers;
            }
            cv.notify_all();
        }
    });
    std::vector<double> us;
    const SideClocks sides0 = SideClocks::Read(child);
    const double cpu0 = ProcessCpuUs();
    for (auto _ : state) {
        uint64_t before;
        {
            std::lock_guard<std::mutex> lock(mu);
            before = answers;
        }
        auto t0 = std::chrono::steady_clock::now();
        if (!WriteAll(fd, request.data(), request.size())) {
            state.SkipWithError("loopback failed");
            break;
        }
        std::unique_lock<std::mutex> lock(mu);
        if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return answers > before; })) {
            state.SkipWithError("no answer");
            break;
        }
        double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(d);
        us.push_back(d * 1e6);
    }
    const double cpu = ProcessCpuUs() - cpu0;
    const SideClocks sides1 = SideClocks::Read(child);
    shutdown(fd, SHUT_RDWR);
    reader.join();
    close(fd);
    waitpid(child, nullptr, 0);
    ReportPercentiles(state, us, cpu);
    ReportSides(state, sides0, sides1, us.size());
    if (!us.empty()) g_handoff_cpu_us = cpu / static_cast<double>(us.size());
    if (!us.empty() && g_tcp_p50_us > 0) {
        state.counters["p50_vs_tcp"] = us[us.size() / 2] / g_tcp_p50_us;
        state.counters["cpu_vs_tcp"] = cpu / static_cast<double>(us.size()) / g_tcp_cpu_us;
    }
}
BENCHMARK(BM_TcpRoundTripHandOff)->UseManualTime()->Iterations(5000);

// ---- the session ---------------------------------------------------------------------

void BM_NativeOrderRoundTrip(benchmark::State& state) {
    NativeGateway gw;
    Spi spi;
    auto session = LoggedIn(state, gw, &spi);
    if (!session) return;
    SetCriticalMsgLogFlag(state.range(0) != 0);
    // A few round trips first: the threads' first orders make their state.
    OrderReq warm = BenchOrder();
    for (int i = 0; i < 50; ++i) {
        uint64_t before;
        {
            std::lock_guard<std::mutex> lock(spi.mu);
            before = spi.answers;
        }
        if (session->Order(&warm, 1) != 0) break;
        std::unique_lock<std::mutex> lock(spi.mu);
        spi.cv.wait_for(lock, std::chrono::seconds(5), [&] { return spi.answers > before; });
    }
    OrderReq o = BenchOrder();
    std::vector<double> us;
    int id = 1;
    const SideClocks sides0 = SideClocks::Read(gw.pid());
    const double cpu0 = ProcessCpuUs();
    for (auto _ : state) {
        uint64_t before;
        {
            std::lock_guard<std::mutex> lock(spi.mu);
            before = spi.answers;
        }
        auto t0 = std::chrono::steady_clock::now();
        if (session->Order(&o, id++) != 0) {
            state.SkipWithError("order refused");
            break;
        }
        std::unique_lock<std::mutex> lock(spi.mu);
        if (!spi.cv.wait_for(lock, std::chrono::seconds(5), [&] { return spi.answers > before; })) {
            state.SkipWithError("no answer");
            break;
        }
        double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(d);
        us.push_back(d * 1e6);
    }
    const double cpu = ProcessCpuUs() - cpu0;
    const SideClocks sides1 = SideClocks::Read(gw.pid());
    ReportPercentiles(state, us, cpu);
    ReportSides(state, sides0, sides1, us.size());
    if (!us.empty() && g_tcp_p50_us > 0) {
        state.counters["p50_vs_tcp"] = us[us.size() / 2] / g_tcp_p50_us;
        state.counters["cpu_vs_tcp"] = cpu / static_cast<double>(us.size()) / g_tcp_cpu_us;
    }
    if (!us.empty() && g_handoff_cpu_us > 0)
        state.counters["cpu_vs_handoff"] = cpu / static_cast<double>(us.size()) / g_handoff_cpu_us;
    SetCriticalMsgLogFlag(true);
    session.reset();
}
BENCHMARK(BM_NativeOrderRoundTrip)->ArgName("log")->Arg(1)->Arg(0)->UseManualTime()->Iterations(5000);

void BM_IdleCpu(benchmark::State& state) {
    NativeGateway gw;
    Spi spi;
    auto session = LoggedIn(state, gw, &spi);
    if (!session) return;
    // Let the login's own work settle before measuring.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    double pct = 0;
    for (auto _ : state) {
        const double c0 = ProcCpuNs();
        auto w0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double c1 = ProcCpuNs();
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        state.SetIterationTime(wall);
        pct = (c1 - c0) / (wall * 1e9) * 100.0;
    }
    state.counters["idle_cpu_pct"] = pct;
    session.reset();
}
BENCHMARK(BM_IdleCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

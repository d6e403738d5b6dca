// Multicast feed benchmarks.
//
//  * BM_LatencyBareUdp / BM_LatencyFpgaWorker: one datagram in flight over
//    loopback multicast; time from sendto() to the receiver (a bare blocking
//    recv, or the worker's decode and callback). Counters p50_us, p99_us.
//  * BM_ChannelStep, BM_Process{Plain,Lzo,Lz4}, BM_StepAndProcess{Lzo,Lz4}:
//    packages per second through the channel reorder step and the processing
//    (decompress, filter, re-batch) of packages built by the python sender.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "marketdata/feed/chn_buf.h"
#include "marketdata/feed/mcb_worker_set.h"
#include "marketdata/feed/pkg_proc.h"
#include "platform/udp_mcast.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Parses a file of records, each a 4-byte length in host byte order followed by that many bytes.
// It stops once fewer than 4 bytes remain, and a missing file yields an empty vector.
std::vector<Bytes> ReadFrames(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<Bytes> out;
    size_t pos = 0;
    while (pos + 4 <= all.size()) {
        uint32_t n;
        std::memcpy(&n, all.data() + pos, 4);
        pos += 4;
        out.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(pos),
                         all.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    }
    return out;
}

// Datagrams from the python sender (cached per argument string).
std::vector<Bytes> Generated(const std::string& feed, const std::string& args) {
    char dir[64];
    // The pid and the hash of args go into the prefix, so separate runs and different argument
    // strings write separate files.
    std::snprintf(dir, sizeof(dir), "/tmp/md_feed_bench_%d", static_cast<int>(getpid()));
    std::string prefix =
        std::string(dir) + "_" + feed + "_" + std::to_string(std::hash<std::string>()(args));
    std::string cmd = std::string(ZOR_PYTHON) + " " + ZOR_SOURCE_DIR +
                      "/tools/mcast/mcast_sender.py gen " + feed + " --out " + prefix + " " + args;
    // A non-zero exit from the python sender yields an empty vector, which ProcessBench turns into
    // a skipped benchmark.
    if (std::system(cmd.c_str()) != 0) return {};
    return ReadFrames(prefix + ".dgrams");
}

// One filter entry whose market and kind begin with '*'; every other byte is zero.
mcb::t_mcbfilter AcceptAll() {
    mcb::t_mcbfilter f;
    std::memset(&f, 0, sizeof(f));
    f.count = 1;
    f.ent[0].market[0] = '*';
    f.ent[0].kind[0] = '*';
    return f;
}

void NoOp(const void* msg, void* user) {
    benchmark::DoNotOptimize(msg);
    benchmark::DoNotOptimize(user);
}

// ---- latency ---------------------------------------------------------------------

constexpr const char* kGroup = "239.255.77.1";

// The sender's multicast leaves by the loopback interface with TTL 0, and looping is on so that
// receivers on this host get each datagram.
int SenderSocket() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    in_addr lo;
    inet_pton(AF_INET, "127.0.0.1", &lo);
    setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, &lo, sizeof(lo));
    int ttl = 0, loop = 1;
    setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof(ttl));
    setsockopt(s, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof(loop));
    return s;
}

sockaddr_in GroupAddr(uint16_t port) {
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, kGroup, &a.sin_addr);
    return a;
}

// Shared by the sending thread and the receiving side: the sender stores sent_ns, the receiver
// stores got_ns and then increments seen.
struct Ping {
    std::atomic<int64_t> sent_ns{0};
    std::atomic<int64_t> got_ns{0};
    std::atomic<uint32_t> seen{0};
};

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

void Report(benchmark::State& state, std::vector<double>* us) {
    if (us->empty()) return;
    std::sort(us->begin(), us->end());
    state.counters["p50_us"] = (*us)[us->size() / 2];
    // p50 is the element at size/2 and p99 the one at min(size - 1, size * 99 / 100); for 20000
    // samples these are 10000 and 19800. With no samples, no counters are set.
    state.counters["p99_us"] = (*us)[std::min(us->size() - 1, us->size() * 99 / 100)];
}

// Sends one datagram and waits until the receiver has counted it.
bool PingOnce(int s, const sockaddr_in& to, const Bytes& d, Ping* p, std::vector<double>* us) {
    // Taken before sending, so a change in seen means this datagram arrived. The wait spins rather
    // than sleeps, keeping wake-up delay out of the measurement.
    uint32_t before = p->seen.load();
    p->sent_ns.store(NowNs());
    sendto(s, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    auto limit = Clock::now() + std::chrono::milliseconds(200);
    while (p->seen.load() == before) {
        // A datagram lost for 200 ms adds no sample, so there can be fewer samples than
        // iterations.
        if (Clock::now() > limit) return false;  // lost: not counted
    }
    // got_ns is stored before seen is incremented, so once seen has moved it holds this arrival's
    // time.
    us->push_back(static_cast<double>(p->got_ns.load() - p->sent_ns.load()) / 1000.0);
    return true;
}

void BM_LatencyBareUdp(benchmark::State& state) {
    // The port is offset by the pid into 41000-41999 (the worker benchmark uses 42000-42999), so
    // concurrent runs use different ports.
    const uint16_t port = static_cast<uint16_t>(41000 + getpid() % 1000);
    int r = platform::McastSocket();
    platform::McastBind(r, port);
    platform::McastJoin(r, kGroup, "127.0.0.1", 3);
    platform::McastSetRecvTimeout(r, 100);
    Ping p;
    std::atomic<bool> stop{false};
    std::thread rx([&] {
        uint8_t buf[32768];
        while (!stop.load()) {
            if (platform::McastRecv(r, buf, sizeof(buf)) > 0) {
                p.got_ns.store(NowNs());
                p.seen.fetch_add(1);
            }
        }
    });
    // One generated trade datagram is reused for every iteration.
    Bytes d = Generated("fpga-sz", "--seed 1 --count 1 --kinds trade")[0];
    int s = SenderSocket();
    sockaddr_in to = GroupAddr(port);
    std::vector<double> us;
    for (auto _ : state) PingOnce(s, to, d, &p, &us);
    // Set after timing ends; the receive loop checks it between receives and then exits.
    stop = true;
    rx.join();
    close(s);
    platform::McastClose(r);
    Report(state, &us);
}
BENCHMARK(BM_LatencyBareUdp)->Iterations(20000)->UseRealTime();

// The worker's callback, given the Ping as user; it plays the role the rx thread plays in the bare
// benchmark.
void OnBatch(const void* msg, void* user) {
    benchmark::DoNotOptimize(msg);
    auto* p = static_cast<Ping*>(user);
    p->got_ns.store(NowNs());
    p->seen.fetch_add(1);
}

void BM_LatencyFpgaWorker(benchmark::State& state) {
    const uint16_t port = static_cast<uint16_t>(42000 + getpid() % 1000);
    Ping p;
    mcb::cMcbWorkerSet set;
    set.SetCallback(&OnBatch, &p);
    ec::t_mcbitem item;
    std::memset(&item, 0, sizeof(item));
    item.mport = port;
    std::snprintf(item.mip, sizeof(item.mip), "%s", kGroup);
    std::snprintf(item.localip, sizeof(item.localip), "127.0.0.1");
    item.channels[0] = 199;
    set.StartFromItems(mcb::kModeFpgaMcb, &item, 1, AcceptAll(), nullptr);
    // Waits up to 300 x 10 ms for the worker to join the group. Timing starts even if it has not
    // joined, and early pings may then time out.
    for (int i = 0; i < 300 && !set.Worker(0)->Joined(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Bytes d = Generated("fpga-sz", "--seed 1 --count 1 --kinds trade")[0];
    int s = SenderSocket();
    sockaddr_in to = GroupAddr(port);
    std::vector<double> us;
    for (auto _ : state) PingOnce(s, to, d, &p, &us);
    close(s);
    set.StopAll();
    Report(state, &us);
}
BENCHMARK(BM_LatencyFpgaWorker)->Iterations(20000)->UseRealTime();

// ---- throughput -----------------------------------------------------------------

struct PkgSet {
    std::vector<Bytes> pkgs;
    // Generates 64 packages of 20 records each on channel 1, using the compression mode given.
    explicit PkgSet(int compress) {
        pkgs = Generated("chn", "--seed 7 --count 64 --records 20 --channel 1 --compress " +
                                    std::to_string(compress));
    }
};

const PkgSet& Pkgs(int compress) {
    // All three statics are constructed the first time control passes this line, whichever set is
    // asked for, and each is generated only once per process.
    static PkgSet plain(0), lzo(1), lz4(2);
    return compress == 0 ? plain : compress == 1 ? lzo : lz4;
}

// Sequence numbers start at 1 and rise by one per Step, so every package reaches the channel in
// order and is passed on at once.
struct StepRig {
    ec::cCritSec cs;
    ec::cMemPool pool;
    mcb::cChnBuf chn{1, nullptr, &pool};
    mcb::PkgList out{1024};
    uint32_t seq = 0;
    StepRig() { pool.Create(8192, 1024, 16384, 32768, 64, &cs); }
    // One package through the channel step; returns it (passed in sequence).
    uint8_t* Step(const Bytes& d) {
        // Each block is an 8-byte zeroed prefix followed by a copy of the package. The running seq
        // is then written over the package's bytes 4-7 (p + 12), replacing the sequence the sender
        // generated.
        auto* p = static_cast<uint8_t*>(pool.AllocLocked(d.size() + 8));
        std::memset(p, 0, 8);
        std::memcpy(p + 8, d.data(), d.size());
        ++seq;
        std::memcpy(p + 12, &seq, 4);
        out.Clear();
        chn.Step(p, 0, &out);
        // Returns the block itself when exactly one package came out, otherwise null; the caller
        // frees it with FreeLocked.
        return out.Count() == 1 ? out[0] : nullptr;
    }
};

void BM_ChannelStep(benchmark::State& state) {
    StepRig rig;
    const auto& pk = Pkgs(0).pkgs;
    size_t i = 0;
    for (auto _ : state) {
        uint8_t* p = rig.Step(pk[i++ % pk.size()]);
        // Each stepped block is returned straight away, so pool usage does not grow over the run.
        rig.pool.FreeLocked(p);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ChannelStep);

void ProcessBench(benchmark::State& state, int compress, bool with_step) {
    const auto& pk = Pkgs(compress).pkgs;
    if (pk.empty()) {
        state.SkipWithError("python sender failed");
        return;
    }
    auto proc = std::make_unique<mcb::cPkgProc>();
    proc->SetCallback(&NoOp, nullptr);
    mcb::t_mcbfilter all = AcceptAll();
    StepRig rig;
    size_t i = 0;
    for (auto _ : state) {
        const Bytes& d = pk[i++ % pk.size()];
        if (with_step) {
            uint8_t* p = rig.Step(d);
            // With the step, the package is processed from just past the 8-byte prefix, with its
            // original length.
            proc->Process(p + 8, d.size(), &all);
            rig.pool.FreeLocked(p);
        } else {
            proc->Process(d.data(), d.size(), &all);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// compression 0, 1 and 2 select the plain, LZO and LZ4 sets of Pkgs.
void BM_ProcessPlain(benchmark::State& s) { ProcessBench(s, 0, false); }
void BM_ProcessLzo(benchmark::State& s) { ProcessBench(s, 1, false); }
void BM_ProcessLz4(benchmark::State& s) { ProcessBench(s, 2, false); }
void BM_StepAndProcessLzo(benchmark::State& s) { ProcessBench(s, 1, true); }
void BM_StepAndProcessLz4(benchmark::State& s) { ProcessBench(s, 2, true); }
BENCHMARK(BM_ProcessPlain);
BENCHMARK(BM_ProcessLzo);
BENCHMARK(BM_ProcessLz4);
BENCHMARK(BM_StepAndProcessLzo);
BENCHMARK(BM_StepAndProcessLz4);

}  // namespace

BENCHMARK_MAIN();

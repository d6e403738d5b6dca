// Market-data dispatch: records per second through DispatchBatch to a no-op callback
// with one server (direct calls) and two servers (queues, de-duplication, dispatch
// threads); heap allocations per record in steady state; latency from the stand-in
// server's send to the callback (p50, p99) with one and two servers.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/marketdata/md_standin.h"
#include "marketdata/dispatch.h"
#include "marketdata/ixomd.h"
#include "marketdata/md_api_timing.h"
#include "marketdata/record/md_batch.h"

// ---- heap allocation counter -------------------------------------------------------
// The replacement pair is malloc/free on both sides; g++ cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

static std::atomic<long long> g_allocs{0};

void* operator new(size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

class NullSpi : public api::CIxoMdSpi {
public:
    void OnL2Snapshot(int, const char*, const char* body) override {
        benchmark::DoNotOptimize(body);
        delivered.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<long long> delivered{0};
};

constexpr int kRecordsPerBatch = 90;  // 90 x 316 bytes: within one frame

// A batch of L2 snapshots of 90 instruments; Bump() makes every record newer.
struct L2Batch {
    uint8_t buf[30688];
    size_t size = 0;
    std::vector<uint8_t*> bodies;
    L2Batch() {
        md::MdBatchBuilder b(buf, sizeof buf);
        for (int i = 0; i < kRecordsPerBatch; ++i) {
            char key[24];  // AddRecord cannot fail: the sizes are fixed above
            std::snprintf(key, sizeof key, "SH.%06d.L2", 600000 + i);
            bodies.push_back(b.AddRecord(key, 1004, 276));
        }
        size = b.Size();
    }
    void Bump(int64_t volume) {
        for (uint8_t* body : bodies) md::MdStore<int64_t>(body + 192, volume);
    }
};

void BM_DispatchBatch(benchmark::State& state) {
    const int servers = static_cast<int>(state.range(0));
    md::ApiTiming().queue_wait_ms.store(5);
    NullSpi spi;
    md::Dispatcher d(&spi, nullptr, nullptr);
    d.Start();
    L2Batch batch;
    int64_t volume = 0;
    auto one_round = [&] {
        batch.Bump(++volume);
        for (int s = 0; s < servers; ++s) d.DispatchBatch(batch.buf, batch.size, servers, "bench");
        // Keep the queue within the pool's fixed blocks.
        while (d.Pending() > 20000) std::this_thread::yield();
    };
    for (int i = 0; i < 200; ++i) one_round();  // warm-up: keys, queue nodes
    while (d.Pending() > 0) std::this_thread::yield();
    long long delivered0 = spi.delivered.load();
    long long allocs0 = g_allocs.load();
    for (auto _ : state) one_round();
    while (d.Pending() > 0) std::this_thread::yield();
    long long allocs = g_allocs.load() - allocs0;
    long long delivered = spi.delivered.load() - delivered0;
    d.Stop();
    // Items: distinct records; with two servers each of them is dispatched twice.
    state.SetItemsProcessed(state.iterations() * kRecordsPerBatch);
    state.counters["delivered"] = static_cast<double>(delivered);
    state.counters["allocs_per_record"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations() * kRecordsPerBatch);
    md::ApiTiming().queue_wait_ms.store(100);
}
BENCHMARK(BM_DispatchBatch)->ArgName("servers")->Arg(1)->Arg(2)->UseRealTime();

// ---- stand-in send -> callback latency ----------------------------------------------

class LatencySpi : public api::CIxoMdSpi {
public:
    explicit LatencySpi(size_t n) { ns.reserve(n); }
    void OnL2Snapshot(int, const char*, const char* body) override {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        int64_t sent;
        std::memcpy(&sent, body + 200, 8);
        int64_t d = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec - sent;
        std::lock_guard<std::mutex> g(mu);
        if (ns.size() < ns.capacity()) ns.push_back(d);
    }
    std::mutex mu;
    std::vector<int64_t> ns;
};

void BM_StandinToCallbackLatency(benchmark::State& state) {
    const int servers = static_cast<int>(state.range(0));
    constexpr int kCount = 2000;
    md::ApiTiming().queue_wait_ms.store(100);
    for (auto _ : state) {
        mdapitest::StandIn a, b;
        LatencySpi spi(kCount);
        api::CIxoMdApi* md = api::CIxoMdApi::Register(&spi);
        md->Init(mdapitest::InitText(a.Port(), servers == 2 ? b.Port() : 0).c_str());
        if (md->Start() != 0) {
            state.SkipWithError("login to the stand-in failed");
            md->Release();
            break;
        }
        std::string cmd = "stamped " + std::to_string(kCount) + " 200";
        a.Post(cmd);
        if (servers == 2) b.Post(cmd);
        a.WaitLine("STAMPED", 60000);
        if (servers == 2) b.WaitLine("STAMPED", 60000);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        md->Release();
        std::vector<int64_t> v = spi.ns;
        if (v.empty()) {
            state.SkipWithError("no record arrived");
            break;
        }
        std::sort(v.begin(), v.end());
        state.counters["records"] = static_cast<double>(v.size());
        state.counters["p50_us"] = v[v.size() / 2] / 1000.0;
        state.counters["p99_us"] = v[v.size() * 99 / 100] / 1000.0;
    }
}
BENCHMARK(BM_StandinToCallbackLatency)
    ->ArgName("servers")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

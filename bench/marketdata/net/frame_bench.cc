// Frames per second through reassembly, header CRC and LZO decoding for a recorded
// stream of record batches, beside lzo1x_decompress_safe alone on the same payloads;
// and heap allocations per frame in steady state (counter "allocs_per_frame").
//
// The stream: 2000 frames of L2-snapshot batches (1 to 48 records of 316 bytes,
// prices and volumes moving by small steps, as a feed does), LZO1X-1 compressed,
// read back in 16384-byte slices as the receive thread does.
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "marketdata/net/frame.h"
#include "marketdata/net/msg_client.h"

// ---- allocation counting: glibc's allocator behind thin counting wrappers --------
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}
static std::atomic<uint64_t> g_allocs{0};
extern "C" void* malloc(size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t m) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, m);
}
extern "C" void* realloc(void* p, size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
extern "C" void free(void* p) { __libc_free(p); }

namespace {

using namespace ZAV;

struct Recorded {
    std::vector<uint8_t> stream;                 // frames back to back
    std::vector<std::vector<uint8_t>> payloads;  // compressed payloads alone
    size_t frames = 0;
};

void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x) { StoreU32(v.data() + at, x); }

const Recorded& Stream() {
    static Recorded rec = [] {
        Recorded r;
        CFrameCodec codec;
        CGrowBuf frame(32768);
        uint32_t rng = 12345;
        auto next = [&rng] { return rng = rng * 1103515245u + 12345u; };
        int32_t price[48], vol[48];
        for (int i = 0; i < 48; ++i) price[i] = 100000 + i * 1000, vol[i] = 1000;
        for (int f = 0; f < 2000; ++f) {
            size_t n = 1 + next() % 48;
            std::vector<uint8_t> p(8 + n * 316, 0);
            StoreU16(p.data(), 10014);
            StoreU16(p.data() + 2, static_cast<uint16_t>(p.size()));
            PutU32(p, 4, static_cast<uint32_t>(n));
            for (size_t i = 0; i < n; ++i) {
                uint8_t* rec = p.data() + 8 + i * 316;
                std::snprintf(reinterpret_cast<char*>(rec), 36, "SH.%06zu.L2", 600000 + i);
                StoreU16(rec + 36, 1004);
                StoreU16(rec + 38, 276);
                uint8_t* body = rec + 40;
                price[i] += static_cast<int32_t>(next() % 21) - 10;
                vol[i] += static_cast<int32_t>(next() % 50);
                StoreU32(body, 93000000u + static_cast<uint32_t>(f) * 3);
                for (int lvl = 0; lvl < 10; ++lvl) {
                    StoreU32(body + 28 + lvl * 4, static_cast<uint32_t>(price[i] + lvl * 10));
                    StoreU32(body + 68 + lvl * 4, static_cast<uint32_t>(vol[i] + lvl * 100));
                    StoreU32(body + 108 + lvl * 4, static_cast<uint32_t>(price[i] - lvl * 10));
                    StoreU32(body + 148 + lvl * 4, static_cast<uint32_t>(vol[i] + lvl * 70));
                }
                StoreU32(body + 192, static_cast<uint32_t>(vol[i]) * 31u);
            }
            if (!codec.Encode(p.data(), p.size(), static_cast<uint32_t>(f + 1), &frame))
                std::abort();
            r.stream.insert(r.stream.end(), frame.Data(), frame.Data() + frame.Size());
            r.payloads.emplace_back(frame.Data() + kFrameHeaderSize, frame.Data() + frame.Size());
            ++r.frames;
        }
        return r;
    }();
    return rec;
}

void BM_LzoDecompressOnly(benchmark::State& state) {
    const Recorded& r = Stream();
    std::vector<uint8_t> out(kCodecBufferSize);
    for (auto _ : state) {
        for (const auto& p : r.payloads) {
            lzo_uint n = out.size();
            lzo1x_decompress_safe(p.data(), p.size(), out.data(), &n, nullptr);
            benchmark::DoNotOptimize(n);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * r.frames));
}
BENCHMARK(BM_LzoDecompressOnly);

// Reassembly from 16 KiB reads, header CRC, LZO decoding into the frame buffer.
void BM_ReassembleCrcLzo(benchmark::State& state) {
    const Recorded& r = Stream();
    CFrameAssembler assembler;
    CFrameCodec codec;
    CGrowBuf decoded(32768);
    uint64_t frames = 0, allocs_steady = 0;
    bool warm = false;
    for (auto _ : state) {
        uint64_t before = g_allocs.load();
        for (size_t off = 0; off < r.stream.size(); off += 16384) {
            size_t n = std::min<size_t>(16384, r.stream.size() - off);
            assembler.Append(r.stream.data() + off, n);
            const uint8_t* f;
            size_t size;
            while (assembler.Extract(&f, &size) == kExtractFrame) {
                if (!codec.Decode(f, size, &decoded)) std::abort();
                ++frames;
            }
        }
        if (warm) allocs_steady += g_allocs.load() - before;
        warm = true;
    }
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs_steady) /
        static_cast<double>(r.frames * (state.iterations() - 1) + 1);
}
BENCHMARK(BM_ReassembleCrcLzo);

// The whole receive path of the client: reassembly, CRC, LZO, the message entry
// stored in the event ring, and the event thread's pop (done here in line). The
// argument is the ring's capacity: 16 entries in mode NR, 1024 in mode LNK.
class BenchClient : public CMsgClient {
public:
    using CMsgClient::OnReceive;
    RingEntry* entry = new RingEntry;
    ~BenchClient() override { delete entry; }
    size_t Drain() {
        size_t n = 0;
        while (Ring().Pop(entry)) ++n;
        return n;
    }

protected:
    int BuildLoginRequest(const uint8_t**) override { return 0; }
    int OnLoginReply(const uint8_t*, size_t) override { return 0; }
    void OnMessage(uint8_t*, size_t) override {}
    void OnDisconnected(const RingEntry&) override {}
    void OnErrorText(const RingEntry&) override {}
    void OnConnected(int) override {}
    void OnConnectFailed(int) override {}
};

void BM_ClientReceivePath(benchmark::State& state) {
    const Recorded& r = Stream();
    BenchClient client;
    client.ResizeRing(static_cast<uint32_t>(state.range(0)));  // as a login sizes it
    uint64_t frames = 0, allocs_steady = 0;
    bool warm = false;
    for (auto _ : state) {
        uint64_t before = g_allocs.load();
        for (size_t off = 0; off < r.stream.size(); off += 16384) {
            size_t n = std::min<size_t>(16384, r.stream.size() - off);
            client.OnReceive(r.stream.data() + off, n);
            frames += client.Drain();
        }
        if (warm) allocs_steady += g_allocs.load() - before;
        warm = true;
    }
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs_steady) /
        static_cast<double>(r.frames * (state.iterations() - 1) + 1);
}
BENCHMARK(BM_ClientReceivePath)->Arg(16)->Arg(1024)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();

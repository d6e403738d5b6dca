// Costs on the order path: pool blocks, buffer appends, text conversion of
// answer fields, the password digest.
#include <benchmark/benchmark.h>

#include <string>

#include "ec/bytes.h"
#include "ec/digest.h"
#include "ec/memory.h"
#include "ec/text.h"

namespace {

// Each iteration takes one 1000-byte block from a pool built with fixed size arguments and a
// mutex, then returns it, so the loop times one Malloc/Free pair.
void BM_PoolMallocFree(benchmark::State& state) {
    std::mutex lock;
    ec::memory pool(16384, 64, 262144, 16, 524288, 8, &lock);
    for (auto _ : state) {
        size_t got = 0;
        void* p = pool.Malloc(1000, &got);
        benchmark::DoNotOptimize(p);
        pool.Free(p);
    }
}
BENCHMARK(BM_PoolMallocFree);

// Registered for 64- and 4096-byte frames (state.range(0)); clearing first means every Append
// starts from an empty buffer.
void BM_BytesAppendFrame(benchmark::State& state) {
    ec::bytes b;
    std::string frame(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        b.clear();
        b.Append(frame.data(), frame.size());
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_BytesAppendFrame)->Arg(64)->Arg(4096);

void BM_Utf8ToAnsiCStr(benchmark::State& state) {
    const std::string text = "委托已报，成交回报：股票代码600000，成交数量100";
    for (auto _ : state) benchmark::DoNotOptimize(ec::Utf8ToAnsiCStr(text.c_str()));
}
BENCHMARK(BM_Utf8ToAnsiCStr);

// Both inputs are fixed, so every iteration digests the same bytes; DoNotOptimize keeps the result
// from being dropped.
void BM_PasswordDigest(benchmark::State& state) {
    const std::string a = "123456", b = "20240307";
    for (auto _ : state)
        benchmark::DoNotOptimize(ec::PasswordDigest(a.data(), a.size(), b.data(), b.size()));
}
BENCHMARK(BM_PasswordDigest);

}  // namespace

BENCHMARK_MAIN();

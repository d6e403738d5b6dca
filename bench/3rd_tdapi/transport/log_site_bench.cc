// Cost of a log site on the logging thread.
//
// BM_LogSiteBelowLevel: a debug line under the info level (its arguments are
//   not evaluated).
// BM_LogSiteInfo: an info line of the length of a per-message line, written
//   (formatted into the sink's waiting lines), on 1 and 2 threads as the
//   calling thread and the network thread log on the order path.
// BM_LogSiteError: an error line, written through to the file before the
//   call returns.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "3rd_tdapi/transport/logger.h"

namespace {

// The logger on a file that is removed at once: the lines go to an open
// file that leaves nothing behind.
void EnsureLogger() {
  static const bool made = [] {
    std::string dir = "/tmp/zor_log_site_bench_" + std::to_string(getpid());
    std::string file = dir + "/bench.log";
    if (ZOR::InitHtppLogger(file.c_str(), "info", "bench") != 0) return false;
    time_t now = time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    unlink(ZOR::DailyLogFileName(file, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday).c_str());
    rmdir(dir.c_str());
    return true;
  }();
  if (!made) abort();
}

void BM_LogSiteBelowLevel(benchmark::State& state) {
  EnsureLogger();
  int n = 0;
  for (auto _ : state) ZLOG_DEBUG("debug line {}", ++n);
  benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_LogSiteBelowLevel);

void BM_LogSiteInfo(benchmark::State& state) {
  EnsureLogger();
  const std::string guid = "0123456789abcdef0123456789abcdef";
  int seqno = 0;
  for (auto _ : state)
    ZLOG_INFO("SendMsg succ, msgtype:{}, seqno:{}, cid:{}, msg_guid:{}, user_key:{}", 900100, ++seqno,
              "cid-1", guid, "user-key-1");
}
BENCHMARK(BM_LogSiteInfo)->Threads(1)->Threads(2)->UseRealTime()->Iterations(200000);

void BM_LogSiteError(benchmark::State& state) {
  EnsureLogger();
  int n = 0;
  for (auto _ : state) ZLOG_ERROR("Order fail, errcode:{}, errmsg:{}", ++n, "invalid param");
}
BENCHMARK(BM_LogSiteError)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();

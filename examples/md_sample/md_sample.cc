// Market-data sample: logs in to a market-data server, subscribes level-2
// snapshots, trades and index snapshots of a few instruments and prints every
// record it receives.
//
//   md_sample [--host 127.0.0.1] [--port 9000] [--user demo] [--password demo]
//             [--codes 600000,000001] [--records N] [--seconds S]
//
// It stops after N records (default 20) or S seconds (default 30), whichever
// comes first. Exit code 0 when at least one record arrived.
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "IxoMdApi.h"

namespace {

// Bodies are byte-packed: read their fields with memcpy.
template <class T>
T Field(const char* body, size_t offset) {
  // Copying into a local avoids unaligned reads from the packed body. The bytes are taken in the
  // host's byte order.
  T v;
  std::memcpy(&v, body + offset, sizeof v);
  return v;
}

// Prices travel in units of 0.0001.
double Price(int64_t v) { return static_cast<double>(v) / 10000.0; }

const char* MarketName(int market) {
  switch (market) {
    case api::IXO_SH: return "SH";
    case api::IXO_SZ: return "SZ";
    default: return "??";
  }
}

class Printer : public api::CIxoMdSpi {
 public:
  // Incremented by every data callback and polled by main from its own thread, hence atomic.
  std::atomic<int> records{0};

  void OnLog(int level, const char* tag, const char* text) override {
    // Only log entries of level 30 or lower are printed; the rest are dropped.
    if (level <= 30) Print("log   [%s] %s", tag, text);
  }
  void OnDisconnect(int server) override { Print("disconnected from server %d", server); }
  // A code of 0 means accepted; any other code is printed with the server's text.
  void OnSubscribeResult(const api::t_subresult* r) override {
    if (r->code == 0)
      Print("subscription accepted by server %u (%u keys)", r->server, r->count);
    else
      Print("subscription refused: %s code %d (%u keys)", r->text, r->code, r->count);
  }
  // Prints only the first level of each side: the bid price at 108 with volume at 148, and the ask
  // price at 28 with volume at 68.
  void OnL2Snapshot(int market, const char* code, const char* b) override {
    // time 0, last 24, ask prices 28, ask volumes 68, bid prices 108, bid volumes 148,
    // total volume 192
    Print("L2    %s.%-8s time %09d last %.4f  bid %.4f x %d  ask %.4f x %d  volume %" PRId64,
          MarketName(market), code, Field<int32_t>(b, 0), Price(Field<int32_t>(b, 24)),
          Price(Field<int32_t>(b, 108)), Field<int32_t>(b, 148), Price(Field<int32_t>(b, 28)),
          Field<int32_t>(b, 68), Field<int64_t>(b, 192));
    ++records;
  }
  void OnIndexSnapshot(int market, const char* code, const char* b) override {
    // time 0, last 16, volume 20
    Print("index %s.%-8s time %09d last %.4f  volume %" PRId64, MarketName(market), code,
          Field<int32_t>(b, 0), Price(Field<int32_t>(b, 16)), Field<int64_t>(b, 20));
    ++records;
  }
  void OnSHTrade(const char* code, const char* b) override {
    // time 8, price 12, volume 16
    Print("trade SH.%-8s time %09d price %.4f volume %" PRId64, code, Field<int32_t>(b, 8),
          Price(Field<int32_t>(b, 12)), Field<int64_t>(b, 16));
    ++records;
  }
  // Price, volume and time here are 64-bit values at offsets that are not multiples of 8, which is
  // why Field reads them through memcpy.
  void OnSZTrade(const char* code, const char* b) override {
    // price 41, volume 49, time 58
    Print("trade SZ.%-8s time %09" PRId64 " price %.4f volume %" PRId64, code,
          Field<int64_t>(b, 58), Price(Field<int64_t>(b, 41)), Field<int64_t>(b, 49));
    ++records;
  }

 private:
  // Callbacks may run on several threads: one line at a time.
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    std::lock_guard<std::mutex> g(mu_);
    std::printf("[md] ");
    va_list ap;
    va_start(ap, format);
    std::vprintf(format, ap);
    va_end(ap);
    std::printf("\n");
    std::fflush(stdout);
  }
  std::mutex mu_;
};

struct Options {
  std::string host = "127.0.0.1";
  int port = 9000;
  std::string user = "demo";
  std::string password = "demo";
  std::string codes = "600000,000001";
  int records = 20;
  int seconds = 30;
};

void Usage() {
  std::fprintf(stderr,
               "usage: md_sample [--host H] [--port P] [--user U] [--password W]\n"
               "                 [--codes C1,C2,...] [--records N] [--seconds S]\n");
}

// Every option needs a value after it; help, a missing value or an unknown option returns false.
// Only the port is range-checked. A non-numeric records or seconds becomes 0, which makes main
// stop waiting at once.
bool ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") return false;
    if (i + 1 >= argc) return false;
    std::string v = argv[++i];
    if (a == "--host") o->host = v;
    else if (a == "--port") o->port = std::atoi(v.c_str());
    else if (a == "--user") o->user = v;
    else if (a == "--password") o->password = v;
    else if (a == "--codes") o->codes = v;
    else if (a == "--records") o->records = std::atoi(v.c_str());
    else if (a == "--seconds") o->seconds = std::atoi(v.c_str());
    else return false;
  }
  return o->port > 0 && o->port < 65536;
}

// SH codes start with 6 (shares) or 000 (indexes are subscribed separately); the
// rest are SZ codes.
bool IsShCode(const std::string& c) { return !c.empty() && c[0] == '6'; }

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, &o)) {
    Usage();
    return 2;
  }
  std::vector<std::string> sh, sz;
  // Uses <= so the segment after the last comma is read too. For "600000,000001": pos 0 finds
  // comma 6 and 600000 goes to sh. pos 7 finds none, so comma becomes 13 and 000001 goes to sz.
  // pos 14 ends the loop.
  for (size_t pos = 0; pos <= o.codes.size();) {
    size_t comma = o.codes.find(',', pos);
    if (comma == std::string::npos) comma = o.codes.size();
    std::string c = o.codes.substr(pos, comma - pos);
    // Empty segments from doubled, leading or trailing commas are skipped.
    if (!c.empty()) (IsShCode(c) ? sh : sz).push_back(c);
    pos = comma + 1;
  }

  Printer spi;
  // On a null result nothing else has been set up yet, so there is nothing to release.
  api::CIxoMdApi* md = api::CIxoMdApi::Register(&spi);
  if (md == nullptr) {
    std::fprintf(stderr, "md_sample: Register failed\n");
    return 1;
  }
  std::printf("[md] library %s\n", md->GetVersion());
  const std::string init = "{ip0:" + o.host + "|port0:" + std::to_string(o.port) +
                           "|connect_mode:NR|username:" + o.user + "|password:" + o.password + "}";
  int rc = md->Init(init.c_str());
  if (rc != api::IXO_OK) {
    std::fprintf(stderr, "md_sample: Init failed with %d\n", rc);
    md->Release();
    return 1;
  }
  std::printf("[md] logging in to %s:%d as %s\n", o.host.c_str(), o.port, o.user.c_str());
  rc = md->Start();
  // A return of 0 from Start is reported as logged in; any other value releases the API and exits
  // with 1.
  std::printf("[md] Start: %d%s\n", rc, rc == 0 ? " (logged in)" : "");
  if (rc != api::IXO_OK) {
    md->Release();
    return 1;
  }

  // Applies one subscribe member function to one market's codes and does nothing for an empty
  // list. The pointer array lives only for this call, and the strings it points into stay owned by
  // codes.
  auto subscribe = [&](const char* what, int market, const std::vector<std::string>& codes,
                       int (api::CIxoMdApi::*op)(int, const char* const[], int)) {
    if (codes.empty()) return;
    std::vector<const char*> p;
    for (const auto& c : codes) p.push_back(c.c_str());
    int r = (md->*op)(market, p.data(), static_cast<int>(p.size()));
    std::printf("[md] subscribe %s %s (%zu codes): %d\n", what, MarketName(market), p.size(), r);
  };
  subscribe("L2", api::IXO_MKT_SH, sh, &api::CIxoMdApi::SubscribeL2);
  subscribe("L2", api::IXO_MKT_SZ, sz, &api::CIxoMdApi::SubscribeL2);
  subscribe("trades", api::IXO_MKT_SH, sh, &api::CIxoMdApi::SubscribeZC);
  subscribe("trades", api::IXO_MKT_SZ, sz, &api::CIxoMdApi::SubscribeZC);
  // Index snapshots are subscribed for every SH index, not only the listed codes.
  int zk = md->SubscribeAllZK(api::IXO_MKT_SH);
  std::printf("[md] subscribe index SH (all): %d\n", zk);
  std::printf("[md] waiting for records ...\n");
  std::fflush(stdout);

  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(o.seconds);
  // Polls every 20 ms until enough records have arrived or the deadline passes.
  while (spi.records.load() < o.records && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  // Read once before Stop, so records counted during shutdown are not reported.
  const int got = spi.records.load();
  md->Stop();
  md->Release();
  std::printf("[md] %d records received; stopped\n", got);
  // Exit code 0 only when at least one record arrived, even if fewer than requested came before
  // the deadline.
  return got > 0 ? 0 : 1;
}

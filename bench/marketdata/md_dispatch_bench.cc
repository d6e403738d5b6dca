// Market-data dispatch: records per second through DispatchBatch to a no-op callback
// with one server (direct calls) and two servers (queues, de-duplication, dispatch
// threads, one queue busy or all six); heap allocations per record in steady state;
// records per second from a native TCP sender's socket, and from its multicast
// packages, to a counting callback beside bare readers of the same streams; latency
// from the stand-in server's send to the callback (p50, p99) with one and two servers.
//
// The library's rows and the baselines they are compared with:
//   BM_TcpFeedToCallback lzo:L servers:1    BM_TcpFeedBareReader lzo:L
//       one thread reads the socket in 1 MiB reads and walks every frame: header
//       magic and CRC, LZO inflation of a compressed payload into a buffer of its
//       own, every record header of the batch (counted, not delivered).
//   BM_TcpFeedToCallback lzo:L servers:2    BM_TcpFeedBareReaderTwoStreams lzo:L
//       two such readers, a thread per socket, the two senders sending the same
//       stream; records seen once = the further reader's count (the streams are
//       alike). The one-stream reader above stays as a second reference. With
//       handoff:1 the floor of any reader that hands both streams' records to one
//       thread (as two servers' dispatch does): the readers copy each inflated
//       batch into a shared buffer and queue it, one thread reads each record's
//       header and volume (see HandOff).
//   BM_McastFeedToCallback compression:C servers:1    BM_McastFeedBareReceiver C
//       one thread receives the datagrams, checks each package header, inflates an
//       LZ4 payload and walks every record header of the batch.
//   BM_McastFeedToCallback compression:C servers:2
//                                          BM_McastFeedBareReceiverTwoStreams C
//       two such receivers on two groups carrying the same packages, a thread each;
//       records seen once = the further receiver's count.
// No baseline does what a library adds on top: sequence reordering, subscription
// filtering, copies into record blocks, de-duplication, the callbacks. In the rows
// with windowed:1 every sender keeps a window of frames (packages) ahead of what its
// receiving side reports; with windowed:0 (two servers) it sends as fast as its
// socket takes the data, and delivered_pct says how much of the stream arrived.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "../../tests/marketdata/md_standin.h"
#include "native_feed.h"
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
    void Count(const char* body) {
        benchmark::DoNotOptimize(body);
        delivered.fetch_add(1, std::memory_order_relaxed);
    }
    void OnL2Snapshot(int, const char*, const char* body) override { Count(body); }
    void OnType1005(int, const char*, const char* body) override { Count(body); }
    void OnType1007(int, const char*, const char* body) override { Count(body); }
    void OnType3002(int, const char*, const char* body) override { Count(body); }
    void OnIndexSnapshot(int, const char*, const char* body) override { Count(body); }
    std::atomic<long long> delivered{0};
};

constexpr int kRecordsPerBatch = 90;  // 90 x 316 bytes: within one frame

// One record type per dispatch queue, with the offset of the value that makes a
// record newer (what Bump writes).
struct SpreadType {
    uint16_t type;
    const char* prefix;
    int value_off;
    int value_width;
};
constexpr SpreadType kOneQueue[] = {{1004, "SH.", 192, 8}};
constexpr SpreadType kSixQueues[] = {
    {1004, "SH.", 192, 8}, {2005, "SZ.", 112, 8}, {1007, "SH.", 4, 4},
    {3002, "CFFEX.", 40, 8}, {2000, "SZ.", 28, 8}, {1005, "SH.", 112, 8},
};

// A batch of 90 records of 90 instruments, their types taken in turn from `types`;
// Bump() makes every record newer.
struct Batch {
    uint8_t buf[30688];
    size_t size = 0;
    struct Slot {
        uint8_t* body;
        int off;
        int width;
    };
    std::vector<Slot> slots;
    template <size_t N>
    explicit Batch(const SpreadType (&types)[N]) {
        md::MdBatchBuilder b(buf, sizeof buf);
        for (int i = 0; i < kRecordsPerBatch; ++i) {
            const SpreadType& t = types[i % N];
            char key[40];  // AddRecord cannot fail: the sizes are fixed above
            std::snprintf(key, sizeof key, "%s%06d.L2", t.prefix, 600000 + i);
            slots.push_back({b.AddRecord(key, t.type, 276), t.value_off, t.value_width});
        }
        size = b.Size();
    }
    void Bump(int64_t value) {
        for (const Slot& s : slots) {
            if (s.width == 8) md::MdStore<int64_t>(s.body + s.off, value);
            else md::MdStore<int32_t>(s.body + s.off, static_cast<int32_t>(value));
        }
    }
};

// Records per second through DispatchBatch. Arguments: servers (1: direct calls on
// the delivering thread; 2: the dispatch queues, each record dispatched by both
// servers), queues (1: every record in one queue; 6: spread over the six).
void BM_DispatchBatch(benchmark::State& state) {
    const int servers = static_cast<int>(state.range(0));
    const bool spread = state.range(1) == 6;
    md::ApiTiming().queue_wait_ms.store(5);
    NullSpi spi;
    md::Dispatcher d(&spi, nullptr, nullptr);
    d.Start();
    Batch batch = spread ? Batch(kSixQueues) : Batch(kOneQueue);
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
    // The last records may still be inside their callbacks.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
BENCHMARK(BM_DispatchBatch)
    ->ArgNames({"servers", "queues"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({2, 6})
    ->UseRealTime();

// ---- socket to callback, against a native sender ------------------------------------

// Counts the records it gets; with two servers a record of the stream reaches it once
// at most (the other server's copy, or an older record after a newer one of its key,
// is dropped), so a run is complete once every key's last record has arrived.
class CountingSpi : public api::CIxoMdSpi {
public:
    explicit CountingSpi(int64_t final_volume) : final_volume_(final_volume) {}
    void OnL2Snapshot(int, const char*, const char* body) override {
        // One thread delivers all of them (the session's, or the one dispatch queue):
        // counting needs no locked add, which the bare readers do not pay either.
        count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        int64_t volume;
        std::memcpy(&volume, body + 192, 8);
        if (volume > newest.load(std::memory_order_relaxed))
            newest.store(volume, std::memory_order_relaxed);
        if (volume == final_volume_) finals.fetch_add(1, std::memory_order_relaxed);
    }
    // "push data error: N records refused ..." (a server's refusals since its last
    // line: a second apart at most, when a stream's refusals end, and at Stop).
    void OnLog(int, const char*, const char* text) override {
        static const char kPrefix[] = "push data error: ";
        if (std::strncmp(text, kPrefix, sizeof kPrefix - 1) == 0)
            refused.fetch_add(std::strtoll(text + sizeof kPrefix - 1, nullptr, 10));
    }
    bool Complete() const { return finals.load() >= mdbench::kRecordsPerFrame; }
    // Records of the stream passed, as far as the receiving side has got.
    long long Consumed() const {
        return newest.load(std::memory_order_relaxed) * mdbench::kRecordsPerFrame;
    }
    std::atomic<long long> count{0};
    std::atomic<int64_t> newest{0};
    std::atomic<int> finals{0};
    std::atomic<long long> refused{0};  // records a full dispatch queue refused

private:
    int64_t final_volume_;
};

bool WaitFor(const std::function<bool()>& done, int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// Runs `round` once untimed (first connections, first touch of buffers), then once per
// iteration; `round` returns the seconds it measured or a negative value after
// reporting an error.
void TimedRounds(benchmark::State& state, const std::function<double()>& round) {
    if (round() < 0) return;
    for (auto _ : state) {
        double secs = round();
        if (secs < 0) break;
        state.SetIterationTime(secs);
    }
}

constexpr int kStreamFrames = 3000;
// Timed rounds of every stream row, the library's and the baselines' alike. A round
// lasts 10 to 40 ms, and this machine's speed drifts over a few hundred: 20 rounds
// average a row over more of that drift than 5 did, so that the ratio of two rows
// measured one after the other says more about the code than about the moment.
constexpr int kTimedRoundsPerRow = 20;
// Frames (or packages) a sender keeps ahead of the receiving side in the windowed
// rows. The rows with window 0 send as fast as the socket takes the stream: a TCP
// sender is then held back by flow control alone (the library waits for room in a
// full dispatch queue), a multicast sender by nothing.
constexpr int kWindowOneServer = 160;
constexpr int kWindowTwoServers = 64;
constexpr int kNoWindow = 1 << 30;

// The window of a row's `windowed` argument.
int WindowOf(bool windowed, int servers) {
    if (!windowed) return kNoWindow;
    return servers == 2 ? kWindowTwoServers : kWindowOneServer;
}

// Waits until `complete`, or - for a lossy feed - until the delivered count has not
// moved for a second once `sent` is true; false after 60 s. `*end`: when the last
// record arrived (the second of waiting is not the stream's).
bool WaitDelivered(const std::function<bool()>& complete, const std::function<bool()>& sent,
                   const std::atomic<long long>& count, std::chrono::steady_clock::time_point* end) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    long long last = -1;
    auto since = std::chrono::steady_clock::now();
    while (!complete()) {
        auto now = std::chrono::steady_clock::now();
        if (now > limit) return false;
        long long c = count.load(std::memory_order_relaxed);
        if (c != last || !sent()) {
            if (c != last) since = now;
            last = c;
        } else if (now - since > std::chrono::seconds(1)) {
            *end = since;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    *end = std::chrono::steady_clock::now();
    return true;
}

constexpr long long kStreamRecords = static_cast<long long>(kStreamFrames) * mdbench::kRecordsPerFrame;

const std::vector<uint8_t>& Stream(bool lzo) {
    static const std::vector<uint8_t> plain = mdbench::MakeStream(kStreamFrames, false);
    static const std::vector<uint8_t> packed = mdbench::MakeStream(kStreamFrames, true);
    return lzo ? packed : plain;
}

// Records per second from the sender's socket to a callback that only counts, through
// the public interface (TCP frames of 90 records; arguments: lzo 0/1, servers 1/2,
// both servers sending the same stream, windowed 1: each at most a window of frames
// ahead of the callback, 0: as fast as the socket takes it). Items: the stream's
// records. Counters: delivered_pct, records of the stream that reached the callback
// (each once), and refused, records a full dispatch queue refused.
void BM_TcpFeedToCallback(benchmark::State& state) {
    const bool lzo = state.range(0) != 0;
    const int servers = static_cast<int>(state.range(1));
    const bool windowed = state.range(2) != 0;
    const std::vector<uint8_t>& stream = Stream(lzo);
    md::ApiTiming().queue_wait_ms.store(100);
    long long delivered = 0, refused = 0, rounds = 0;
    TimedRounds(state, [&]() -> double {
        mdbench::Sender a(&stream), b(&stream);
        CountingSpi spi(kStreamFrames);
        api::CIxoMdApi* md = api::CIxoMdApi::Register(&spi);
        md->Init(mdapitest::InitText(a.Port(), servers == 2 ? b.Port() : 0).c_str());
        if (md->Start() != 0 ||
            !WaitFor([&] { return a.LoggedIn() && (servers == 1 || b.LoggedIn()); }, 10000)) {
            state.SkipWithError("login to the native sender failed");
            md->Release();
            return -1;
        }
        auto t0 = std::chrono::steady_clock::now();
        const int window = WindowOf(windowed, servers);
        if (windowed) {
            a.Go([&] { return spi.Consumed(); }, window);
            if (servers == 2) b.Go([&] { return spi.Consumed(); }, window);
        } else {
            a.Go();
            if (servers == 2) b.Go();
        }
        // TCP loses nothing: the run ends when the stream's last records have arrived.
        bool all = WaitFor([&] { return spi.Complete(); }, 60000);
        auto t1 = std::chrono::steady_clock::now();
        // Refused while the stream was delivered (Release refuses what the slower
        // server still has in flight: copies of records delivered already).
        long long refused_in_round = spi.refused.load();
        md->Release();
        if (!all || (servers == 1 && spi.count.load() != kStreamRecords)) {
            state.SkipWithError("not every record arrived");
            return -1;
        }
        delivered += spi.count.load();
        refused += refused_in_round;
        ++rounds;
        return std::chrono::duration<double>(t1 - t0).count();
    });
    state.SetItemsProcessed(state.iterations() * kStreamRecords);
    // Over all rounds, the untimed first one included.
    state.counters["delivered_pct"] = 100.0 * static_cast<double>(delivered) / static_cast<double>(rounds * kStreamRecords);
    state.counters["refused"] = static_cast<double>(refused);
}
BENCHMARK(BM_TcpFeedToCallback)
    ->ArgNames({"lzo", "servers", "windowed"})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Args({0, 2, 1})
    ->Args({1, 2, 1})
    ->Args({0, 2, 0})
    ->Args({1, 2, 0})
    ->Iterations(kTimedRoundsPerRow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The baseline: the same stream read by a bare socket reader that walks every frame
// and record header (LZO inflated when compressed).
void BM_TcpFeedBareReader(benchmark::State& state) {
    const bool lzo = state.range(0) != 0;
    const std::vector<uint8_t>& stream = Stream(lzo);
    TimedRounds(state, [&]() -> double {
        mdbench::Sender a(&stream);
        long long got = 0;
        std::atomic<long long> progress{0};
        std::thread reader([&] { got = mdbench::BareRead(a.Port(), kStreamRecords, &progress); });
        WaitFor([&] { return a.LoggedIn(); }, 10000);
        auto t0 = std::chrono::steady_clock::now();
        a.Go([&] { return progress.load(std::memory_order_relaxed); }, kWindowOneServer);
        reader.join();
        auto t1 = std::chrono::steady_clock::now();
        if (got != kStreamRecords) {
            state.SkipWithError("the bare reader lost records");
            return -1;
        }
        return std::chrono::duration<double>(t1 - t0).count();
    });
    state.SetItemsProcessed(state.iterations() * kStreamRecords);
}
BENCHMARK(BM_TcpFeedBareReader)
    ->ArgName("lzo")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kTimedRoundsPerRow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The floor of handing records to another thread: the two bare readers copy each
// inflated batch into a buffer of a shared set (512 of 32 KiB, the one given back
// last taken first, as the library's shared buffers are) and queue it; one thread takes
// the batches of both streams in turn and reads each record's header and volume (the
// lines a de-duplication reads), then gives the buffer back. Records seen once: as
// many as it has read of the further stream.
class HandOff {
public:
    HandOff() : slab_(kBufs * kBufBytes) {
        for (int i = kBufs - 1; i >= 0; --i) free_.push_back(i);
        reader_ = std::thread([this] { Run(); });
    }
    ~HandOff() {
        stop_.store(true);
        reader_.join();
    }
    // The hand-on of one stream's reader.
    mdbench::BatchFn For(int stream) {
        return [this, stream](const uint8_t* batch, size_t size) { Put(stream, batch, size); };
    }
    long long Seen() const { return std::max(seen_[0].load(std::memory_order_relaxed), seen_[1].load(std::memory_order_relaxed)); }

private:
    static constexpr int kBufs = 512;
    static constexpr size_t kBufBytes = 32768;
    struct Item {
        int buf;
        int stream;
        size_t size;
    };
    void Put(int stream, const uint8_t* batch, size_t size) {
        int buf = -1;
        while (buf < 0) {
            {
                std::lock_guard<std::mutex> g(mu_);
                if (!free_.empty()) {
                    buf = free_.back();
                    free_.pop_back();
                }
            }
            if (buf < 0) std::this_thread::yield();
        }
        size = std::min(size, kBufBytes);
        std::memcpy(slab_.data() + static_cast<size_t>(buf) * kBufBytes, batch, size);
        std::lock_guard<std::mutex> g(mu_);
        queue_.push_back(Item{buf, stream, size});
    }
    void Run() {
        std::vector<Item> items;
        while (!stop_.load(std::memory_order_relaxed)) {
            {
                std::lock_guard<std::mutex> g(mu_);
                items.assign(queue_.begin(), queue_.end());
                queue_.clear();
            }
            if (items.empty()) {
                std::this_thread::yield();
                continue;
            }
            for (const Item& it : items) {
                const uint8_t* p = slab_.data() + static_cast<size_t>(it.buf) * kBufBytes;
                long long n = 0;
                for (size_t off = 8; off + 40 <= it.size; ++n) {
                    const size_t body = p[off + 38] | p[off + 39] << 8;
                    int64_t volume = 0;
                    if (off + 40 + 200 <= it.size) std::memcpy(&volume, p + off + 40 + 192, 8);
                    if (volume > newest_ && p[off] != 0) newest_ = volume;
                    off += 40 + body;
                }
                seen_[it.stream].fetch_add(n, std::memory_order_relaxed);
            }
            std::lock_guard<std::mutex> g(mu_);
            for (const Item& it : items) free_.push_back(it.buf);
        }
    }
    std::vector<uint8_t> slab_;
    std::mutex mu_;
    std::vector<int> free_;
    std::deque<Item> queue_;
    std::atomic<long long> seen_[2] = {{0}, {0}};
    std::atomic<bool> stop_{false};
    long long newest_ = 0;  // the reading thread's, so that its reads are kept
    std::thread reader_;
};

// The baseline of two servers: both streams read as a simple client would, one bare
// reader thread per socket, each walking every frame of its stream as above; the
// streams carry the same records in the same order, so the records seen once are as
// many as the further reader has got. Both senders keep their window ahead of that,
// and the run ends once every record has been seen, as with the library (windowed 0:
// both send as fast as their sockets take it). With handoff 1 the readers hand their
// batches to one thread as HandOff does, and the records seen are those it has read.
// Items: the stream's records (each arrives twice).
void BM_TcpFeedBareReaderTwoStreams(benchmark::State& state) {
    const bool lzo = state.range(0) != 0;
    const bool windowed = state.range(1) != 0;
    const bool handoff = state.range(2) != 0;
    const std::vector<uint8_t>& stream = Stream(lzo);
    TimedRounds(state, [&]() -> double {
        mdbench::Sender a(&stream), b(&stream);
        long long got[2] = {0, 0};
        std::atomic<long long> progress[2];
        progress[0] = 0;
        progress[1] = 0;
        std::unique_ptr<HandOff> hand(handoff ? new HandOff : nullptr);
        const mdbench::BatchFn hand_a = hand ? hand->For(0) : mdbench::BatchFn();
        const mdbench::BatchFn hand_b = hand ? hand->For(1) : mdbench::BatchFn();
        std::thread ra([&] { got[0] = mdbench::BareRead(a.Port(), kStreamRecords, &progress[0], hand ? &hand_a : nullptr); });
        std::thread rb([&] { got[1] = mdbench::BareRead(b.Port(), kStreamRecords, &progress[1], hand ? &hand_b : nullptr); });
        WaitFor([&] { return a.LoggedIn() && b.LoggedIn(); }, 10000);
        auto seen = [&] {
            if (hand) return hand->Seen();
            return std::max(progress[0].load(std::memory_order_relaxed),
                            progress[1].load(std::memory_order_relaxed));
        };
        auto t0 = std::chrono::steady_clock::now();
        if (windowed) {
            a.Go(seen, kWindowTwoServers);
            b.Go(seen, kWindowTwoServers);
        } else {
            a.Go();
            b.Go();
        }
        bool all = WaitFor([&] { return seen() >= kStreamRecords; }, 60000);
        auto t1 = std::chrono::steady_clock::now();
        ra.join();
        rb.join();
        if (!all || got[0] != kStreamRecords || got[1] != kStreamRecords) {
            state.SkipWithError("a bare reader lost records");
            return -1;
        }
        return std::chrono::duration<double>(t1 - t0).count();
    });
    state.SetItemsProcessed(state.iterations() * kStreamRecords);
}
BENCHMARK(BM_TcpFeedBareReaderTwoStreams)
    ->ArgNames({"lzo", "windowed", "handoff"})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Iterations(kTimedRoundsPerRow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

constexpr int kMcastPackages = 3000;
constexpr long long kMcastRecords = static_cast<long long>(kMcastPackages) * mdbench::kRecordsPerFrame;

const std::vector<std::vector<uint8_t>>& Packages(int compression) {
    static const auto plain = mdbench::MakePackages(kMcastPackages, 0);
    static const auto lz4 = mdbench::MakePackages(kMcastPackages, 2);
    return compression == 2 ? lz4 : plain;
}

// Records per second from the sender's multicast packages to a callback that only
// counts, through the public interface in the channelised multicast mode (packages of
// 90 records on channel 1; arguments: compression 0 none / 2 LZ4, servers 1/2, each
// server's feed on a group of its own, carrying the same packages; windowed 1: each
// sender at most a window of packages ahead of the callback, 0: no window). Counters:
// delivered_pct as above; refused_pct, records a full dispatch queue refused, of all
// the records both servers sent.
void BM_McastFeedToCallback(benchmark::State& state) {
    const int compression = static_cast<int>(state.range(0));
    const int servers = static_cast<int>(state.range(1));
    const bool windowed = state.range(2) != 0;
    const auto& pkgs = Packages(compression);
    md::ApiTiming().queue_wait_ms.store(100);
    char dir[] = "/tmp/md_mcb_bench_XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    static int group_round = 0;
    long long delivered = 0, refused = 0, rounds = 0;
    const std::vector<uint8_t> start = mdbench::McbStartStream();
    TimedRounds(state, [&]() -> double {
        std::string group[2], ini[2];
        uint16_t port[2] = {0, 0};
        for (int s = 0; s < servers; ++s) {
            mdbench::PickGroup(group_round * 2 + s, &group[s], &port[s]);
            ini[s] = std::string(dir) + "/feed" + std::to_string(s) + ".ini";
            mdbench::WriteMcbIni(ini[s], group[s], port[s]);
        }
        ++group_round;
        mdbench::Sender a(&start, mdbench::McbLoginAnswer()), b(&start, mdbench::McbLoginAnswer());
        CountingSpi spi(kMcastPackages);
        api::CIxoMdApi* md = api::CIxoMdApi::Register(&spi);
        std::string text = "{ip0:127.0.0.1," + ini[0] + "|port0:" + std::to_string(a.Port());
        if (servers == 2) text += "|ip1:127.0.0.1," + ini[1] + "|port1:" + std::to_string(b.Port());
        text += "|connect_mode:SRCMCB|username:tester|password:pw}";
        md->Init(text.c_str());
        bool up = md->Start() == 0 &&
                  WaitFor([&] { return a.LoggedIn() && (servers == 1 || b.LoggedIn()); }, 10000);
        a.Go();
        if (servers == 2) b.Go();
        up = up && WaitFor([&] {
                 return mdbench::JoinedOnLoopback(group[0]) &&
                        (servers == 1 || mdbench::JoinedOnLoopback(group[1]));
             }, 10000);
        if (!up) {
            state.SkipWithError("the multicast session did not start");
            md->Release();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // processing threads up
        auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> senders;
        std::atomic<int> sent{0};
        for (int s = 0; s < servers; ++s) {
            senders.emplace_back([&, s] {
                mdbench::SendPackages(pkgs, group[s], port[s], [&] { return spi.Consumed(); },
                                      WindowOf(windowed, servers));
                sent.fetch_add(1);
            });
        }
        std::chrono::steady_clock::time_point t1;
        bool all = WaitDelivered([&] { return spi.Complete(); }, [&] { return sent.load() == servers; },
                                 spi.count, &t1);
        for (std::thread& t : senders) t.join();
        md->Release();  // reports the refusals not reported yet
        if (!all || (servers == 1 && windowed && spi.count.load() != kMcastRecords)) {
            state.SkipWithError("not every record arrived (a datagram lost?)");
            return -1;
        }
        delivered += spi.count.load();
        refused += spi.refused.load();
        ++rounds;
        return std::chrono::duration<double>(t1 - t0).count();
    });
    std::string cmd = std::string("rm -rf ") + dir;
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("temporary directory left");
    state.SetItemsProcessed(state.iterations() * kMcastRecords);
    // Over all rounds, the untimed first one included.
    state.counters["delivered_pct"] = 100.0 * static_cast<double>(delivered) / static_cast<double>(rounds * kMcastRecords);
    state.counters["refused_pct"] =
        100.0 * static_cast<double>(refused) / static_cast<double>(rounds * servers * kMcastRecords);
}
BENCHMARK(BM_McastFeedToCallback)
    ->ArgNames({"compression", "servers", "windowed"})
    ->Args({0, 1, 1})
    ->Args({2, 1, 1})
    ->Args({0, 2, 1})
    ->Args({2, 2, 1})
    ->Args({0, 2, 0})
    ->Args({2, 2, 0})
    ->Iterations(kTimedRoundsPerRow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The baseline: the same packages taken by a bare receiver that checks each header,
// inflates LZ4 payloads and walks every record header.
void BM_McastFeedBareReceiver(benchmark::State& state) {
    const int compression = static_cast<int>(state.range(0));
    const auto& pkgs = Packages(compression);
    static int group_round = 0;
    TimedRounds(state, [&]() -> double {
        std::string group;
        uint16_t port;
        mdbench::PickGroup(100 + group_round++, &group, &port);
        mdbench::BareMcastReceiver r(group, port);
        if (!r.Ok()) {
            state.SkipWithError("the bare receiver could not join");
            return -1;
        }
        auto t0 = std::chrono::steady_clock::now();
        std::thread sender([&] {
            mdbench::SendPackages(pkgs, group, port, [&] { return r.Records(); },
                                  kWindowOneServer);
        });
        bool all = WaitFor([&] { return r.Records() >= kMcastRecords; }, 60000);
        auto t1 = std::chrono::steady_clock::now();
        sender.join();
        if (!all || r.Failed()) {
            state.SkipWithError("the bare receiver lost records or saw a broken package");
            return -1;
        }
        return std::chrono::duration<double>(t1 - t0).count();
    });
    state.SetItemsProcessed(state.iterations() * kMcastRecords);
}
BENCHMARK(BM_McastFeedBareReceiver)
    ->ArgName("compression")
    ->Arg(0)
    ->Arg(2)
    ->Iterations(kTimedRoundsPerRow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The baseline of two servers: the same packages sent to two groups, taken by two bare
// receivers (a thread each) that do what the one above does; the records seen once
// are as many as the further receiver has counted. Both senders keep their window
// ahead of that, and the run ends once every record has been seen, as with the
// library. Items: the packages' records (each arrives twice).
void BM_McastFeedBareReceiverTwoStreams(benchmark::State& state) {
    const int compression = static_cast<int>(state.range(0));
    const bool windowed = state.range(1) != 0;
    const auto& pkgs = Packages(compression);
    static int group_round = 0;
    long long received = 0, rounds = 0;
    TimedRounds(state, [&]() -> double {
        std::string group[2];
        uint16_t port[2];
        for (int s = 0; s < 2; ++s) mdbench::PickGroup(200 + group_round * 2 + s, &group[s], &port[s]);
        ++group_round;
        mdbench::BareMcastReceiver ra(group[0], port[0]), rb(group[1], port[1]);
        if (!ra.Ok() || !rb.Ok()) {
            state.SkipWithError("a bare receiver could not join");
            return -1;
        }
        auto seen = [&] { return std::max(ra.Records(), rb.Records()); };
        auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> senders;
        std::atomic<int> sent{0};
        for (int s = 0; s < 2; ++s) {
            senders.emplace_back([&, s] {
                mdbench::SendPackages(pkgs, group[s], port[s], seen, WindowOf(windowed, 2));
                sent.fetch_add(1);
            });
        }
        std::atomic<long long> seen_count{0};
        std::chrono::steady_clock::time_point t1;
        bool all = WaitDelivered(
            [&] {
                seen_count = seen();
                return seen_count.load() >= kMcastRecords;
            },
            [&] { return sent.load() == 2; }, seen_count, &t1);
        received += seen();
        ++rounds;
        for (std::thread& t : senders) t.join();
        if (!all || ra.Failed() || rb.Failed() || (windowed && seen() < kMcastRecords)) {
            state.SkipWithError("the bare receivers lost records or saw a broken package");
            return -1;
        }
        return std::chrono::duration<double>(t1 - t0).count();
    });
    state.SetItemsProcessed(state.iterations() * kMcastRecords);
    state.counters["delivered_pct"] =
        100.0 * static_cast<double>(received) / static_cast<double>(rounds * kMcastRecords);
}
BENCHMARK(BM_McastFeedBareReceiverTwoStreams)
    ->ArgNames({"compression", "windowed"})
    ->Args({0, 1})
    ->Args({2, 1})
    ->Args({0, 0})
    ->Args({2, 0})
    ->Iterations(kTimedRoundsPerRow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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

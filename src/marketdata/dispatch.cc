#include "marketdata/dispatch.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ec/md/mem_pool.h"
#include "marketdata/md_api_timing.h"
#include "marketdata/record/md_batch.h"

namespace md {
namespace {

// Market number of a callback: the type's thousands (1 SH .. 6 SHFE).
int MarketOfType(uint16_t type) { return type / 1000; }

struct ReaderCtx {
    const Dispatcher* d;
    const char* tag;
};

}  // namespace

int QueueIdOfType(uint16_t type) {
    switch (type) {
        case 3002: case 4002: case 5002: case 6002:
            return 1;
        case 1007: case 1008: case 1009: case 1011: case 2006: case 2007: case 2008:
        case 3001: case 4001: case 5001: case 6001: case 8001: case 8003: case 8007:
        case 11001:
            return 3;
        case 1000: case 1001: case 1002: case 1004: case 1010:
            return 4;
        case 1005: case 8002:
            return 5;
        case 2000: case 2001: case 2002: case 2003: case 2004:
            return 6;
        case 2005: case 11002:
            return 7;
        default:
            return 0;
    }
}

int QueueIndexOfId(int id) {
    switch (id) {
        case 1: return 0;
        case 3: return 1;
        case 4: return 2;
        case 5: return 3;
        case 6: return 4;
        case 7: return 5;
        default: return -1;
    }
}

namespace {

// The callback of the record's type, with its code.
inline bool CallSpi(api::CIxoMdSpi* spi, const MdRecView& r, const char* code) {
    const char* body = reinterpret_cast<const char*>(r.body);
    const int m = MarketOfType(r.type);
    switch (r.type) {
        case 1004: case 2004: spi->OnL2Snapshot(m, code, body); return true;
        case 2006: spi->OnType2006(m, code, body); return true;
        case 1005: case 2005: spi->OnType1005(m, code, body); return true;
        case 1000: case 2000: spi->OnIndexSnapshot(m, code, body); return true;
        case 8002: spi->OnType8002(code, body); return true;
        case 11002: spi->OnType11002(code, body); return true;
        case 1002: case 2002: spi->OnOrderQueue(m, code, body); return true;
        case 1001: case 1010: spi->OnSHTrade(code, body); return true;
        case 2001: spi->OnSZTrade(code, body); return true;
        case 2003: spi->OnSZOrder(code, body); return true;
        case 1008: spi->OnType1008(code, body); return true;
        case 2008: spi->OnType2008(code, body); return true;
        case 8001: spi->OnType8001(code, body); return true;
        case 11001: spi->OnType11001(code, body); return true;
        case 3001: case 4001: case 5001: case 6001: spi->OnType3001(m, code, body); return true;
        case 1007: case 2007: spi->OnType1007(m, code, body); return true;
        case 3002: case 4002: case 5002: case 6002: spi->OnType3002(m, code, body); return true;
        case 1011: spi->OnType1011(m, code, body); return true;
        default: return false;
    }
}

}  // namespace

bool DeliverRecord(api::CIxoMdSpi* spi, const MdRecView& r) {
    if (!spi) return false;
    char code[kMdKeySize];
    if (!MdRecCode(r, code, sizeof code)) return false;
    return CallSpi(spi, r, code);
}

bool DeliverRecord(api::CIxoMdSpi* spi, const MdRecView& r, MdCodeSpan span) {
    if (!spi) return false;
    char code[kMdKeySize];
    MdCopyCode(r, span, code);
    return CallSpi(spi, r, code);
}

// ---- CallbackScope -------------------------------------------------------------------

namespace {
// The innermost scope of the calling thread; each names the one around it.
thread_local const CallbackScope* tls_callback_scope = nullptr;
// The owner of a thread that runs only its callbacks.
thread_local const void* tls_thread_owner = nullptr;
}  // namespace

CallbackScope::CallbackScope(const void* owner) : owner_(owner), outer_(tls_callback_scope) {
    tls_callback_scope = this;
}

CallbackScope::~CallbackScope() { tls_callback_scope = outer_; }

bool CallbackScope::Inside(const void* owner) {
    if (owner == nullptr) return false;
    if (tls_thread_owner == owner) return true;
    for (const CallbackScope* s = tls_callback_scope; s != nullptr; s = s->outer_) {
        if (s->owner_ == owner) return true;
    }
    return false;
}

void CallbackScope::MarkThread(const void* owner) { tls_thread_owner = owner; }

// ---- QueueLoop ---------------------------------------------------------------------

namespace {

// Room a record takes in its block: its size rounded up to 16 bytes, the unit of
// CopyIntoBlock (never past a pool class, whose sizes are multiples of 16).
size_t BlockBytes(size_t size) { return (size + 15) & ~static_cast<size_t>(15); }

// Blocks the dispatch thread returns to the pool under one lock.
constexpr size_t kFreeRun = 256;
// How long the dispatch thread keeps looking at an empty queue before it sleeps:
// longer than the gap between two frames of a busy feed, so that under a steady
// stream it is not put to sleep and woken for every run. Bounded by time, not by a
// count of pauses, whose length differs tenfold between processors. After a few
// pauses it looks between yields: on a machine with more busy threads than cores,
// a spinning dispatch thread would hold a core that the threads filling its queue
// need.
constexpr auto kSpinBeforeSleep = std::chrono::microseconds(50);
constexpr int kPausesBeforeYield = 64;

// Records ahead of the one being dispatched whose first five lines (a level-2
// snapshot record) are prefetched; the ring cells that name them are asked for
// further ahead still, since a cell must arrive before its record can be asked for.
// The records were streamed to memory by their producers: at 8 ahead the dispatch
// thread still waited on them, at 16 it did not.
constexpr size_t kPrefetchDistance = 16;
constexpr size_t kCellPrefetchDistance = 32;
// Records ahead of the one being dispatched whose keys are hashed and whose
// de-duplication slots are prefetched.
constexpr size_t kJudgeAhead = 4;

}  // namespace

QueueLoop::QueueLoop(Dispatcher* owner)
    : owner_(owner), pool_(ec::GlobalPool()), shared_(ec::SharedBufs()) {}

class QueueLoop::Releaser {
public:
    explicit Releaser(QueueLoop* q) : pool_(q->pool_), shared_(q->shared_) {}
    ~Releaser() { Flush(); }
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;
    void Add(uint8_t* block) {
        if (uint8_t* buf = shared_.Holder(block)) {
            if (buf != held_) {
                if (held_ != nullptr) shared_.Release(held_, refs_);
                held_ = buf;
                refs_ = 0;
            }
            ++refs_;
            return;
        }
        to_free_[nfree_++] = block;
        if (nfree_ == kFreeRun) FreeBlocks();
    }
    // True when blocks went back to the pool since the last call.
    bool Freed() {
        bool freed = freed_;
        freed_ = false;
        return freed;
    }
    void Flush() {
        if (nfree_ > 0) FreeBlocks();
        if (held_ != nullptr) shared_.Release(held_, refs_);
        held_ = nullptr;
        refs_ = 0;
    }

private:
    void FreeBlocks() {
        pool_.FreeManyLocked(to_free_, nfree_);
        nfree_ = 0;
        freed_ = true;
    }
    ec::cMemPool& pool_;
    ec::cSharedBufs& shared_;
    void* to_free_[kFreeRun];
    size_t nfree_ = 0;
    bool freed_ = false;
    uint8_t* held_ = nullptr;
    uint32_t refs_ = 0;
};

bool QueueLoop::OnStart() {
    // The thread runs only this loop: every callback it makes is the owner's.
    CallbackScope::MarkThread(owner_);
    return true;
}

void QueueLoop::Resize(size_t capacity) {
    if (capacity == 0 || capacity == ring_.Capacity()) return;
    std::vector<uint8_t*> kept;
    uint8_t* block;
    while ((block = ring_.Peek()) != nullptr) {
        ring_.PopRelease();
        kept.push_back(block);
    }
    ring_.Reallocate(capacity < kept.size() ? kept.size() : capacity);
    ring_.PushRun(kept.data(), kept.size());
}

QueueLoop::~QueueLoop() {
    Halt();
    Drain();
}

size_t QueueLoop::PushRun(uint8_t* const* blocks, size_t n) {
    // Read right after each claim of the ring's tail, a locked exchange that already
    // orders it: either the consumer sees the claim before it sleeps (and waits for
    // the run instead), or we see it sleeping and wake it once the run is in. No
    // fence of its own, which would wait for the cells' lines to come from the
    // consumer's core.
    bool sleeping = false;
    size_t done = ring_.PushRun(blocks, n, [&] { sleeping |= sleeping_.load(std::memory_order_seq_cst); });
    if (sleeping) event_.Set();
    return done;
}

void QueueLoop::RunOnce() {
    Releaser release(this);
    int done = 0;
    // The records a few places ahead are read and their de-duplication slots asked
    // for while earlier ones are dispatched: ahead[(done + k) % 8] holds the record k
    // places after the next one, for k < prepared.
    struct Ahead {
        bool ok;
        MdRecView r;
        DedupTables::Judgement j;
    };
    static_assert(kJudgeAhead < 8, "the current record and those ahead fit the ring");
    Ahead ahead[8];
    size_t prepared = 0;
    uint8_t* block;
    while (done < 1024 && (block = ring_.Peek()) != nullptr) {
        // The records were written on another core: ask for a later one's lines now so
        // that they are on their way while this one is dispatched.
        ring_.PrefetchCell(kCellPrefetchDistance);
        if (uint8_t* later = ring_.PeekAhead(kPrefetchDistance)) {
            for (int line = 0; line < 5; ++line) __builtin_prefetch(later + 64 * line);
        }
        while (prepared <= kJudgeAhead) {
            uint8_t* b = prepared == 0 ? block : ring_.PeekAhead(prepared);
            if (b == nullptr) break;
            Ahead& a = ahead[(done + prepared) & 7];
            a.ok = MdParseRecord(b, kMdRecHeaderSize + MdLoad<uint16_t>(b + 38), &a.r);
            if (a.ok) {
                DedupTables::Prepare(a.r, &a.j);
                tables_.Prefetch(a.j);
            }
            ++prepared;
        }
        ring_.PopRelease();
        const Ahead& cur = ahead[done & 7];
        --prepared;
        if (cur.ok && tables_.Judge(cur.j)) owner_->Deliver(cur.r);
        release.Add(block);
        ++done;
        // Producers waiting for room look at the published head.
        if (release.Freed() || (done & 255) == 0) ring_.PublishHead();
    }
    release.Flush();
    ring_.PublishHead();
    if (done > 0) {
        recently_busy_ = true;
        return;
    }
    if (halting_.load()) return;
    // Refusals of a feed that has gone quiet since are reported from here.
    owner_->ReportRefusals();
    // Spin only right after a run went dry: a queue that stays idle sleeps at once
    // instead of burning a core every wait period.
    if (recently_busy_) {
        recently_busy_ = false;
        const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
        for (int i = 0;; ++i) {
            if (!ring_.Empty() || halting_.load(std::memory_order_relaxed)) return;
            if (i < kPausesBeforeYield) {
                __builtin_ia32_pause();
                continue;
            }
            if (std::chrono::steady_clock::now() >= until) break;
            std::this_thread::yield();
        }
    }
    // A claimed run not written yet keeps the thread awake: its producer read
    // sleeping_ before it wrote the cells (see PushRun).
    sleeping_.store(true, std::memory_order_seq_cst);
    if (!ring_.Claimed() && !halting_.load()) event_.WaitMs(ApiTiming().queue_wait_ms.load());
    sleeping_.store(false, std::memory_order_relaxed);
}

void QueueLoop::Halt() {
    halting_.store(true);
    event_.Set();
    Stop();
    halting_.store(false);
    event_.Reset();
}

void QueueLoop::Drain() {
    Releaser release(this);
    uint8_t* block;
    while ((block = ring_.Peek()) != nullptr) {
        ring_.PopRelease();
        release.Add(block);
    }
    release.Flush();
    ring_.PublishHead();
}

size_t QueueLoop::Unshare() {
    size_t k = 0;
    uint8_t* block;
    while ((block = ring_.PeekAhead(k)) != nullptr && shared_.Holder(block) == nullptr) ++k;
    if (block == nullptr) return 0;  // nothing lent to this queue
    std::vector<uint8_t*> kept;
    kept.reserve(ring_.Size());
    size_t dropped = 0;
    Releaser release(this);
    while ((block = ring_.Peek()) != nullptr) {
        ring_.PopRelease();
        if (shared_.Holder(block) == nullptr) {
            kept.push_back(block);
            continue;
        }
        // Padded as a copy of DispatchBatch's: zeros up to the block's 16-byte unit.
        const size_t size = kMdRecHeaderSize + MdLoad<uint16_t>(block + 38);
        const size_t padded = BlockBytes(size);
        if (uint8_t* copy = static_cast<uint8_t*>(pool_.AllocLocked(padded))) {
            std::memcpy(copy, block, size);
            std::memset(copy + size, 0, padded - size);
            kept.push_back(copy);
        } else {
            ++dropped;
        }
        release.Add(block);
    }
    release.Flush();
    ring_.PublishHead();
    // The ring was emptied above and nobody else pushes while the owner stops it.
    const size_t in = ring_.PushRun(kept.data(), kept.size());
    if (in < kept.size()) {
        for (size_t i = in; i < kept.size(); ++i) release.Add(kept[i]);
        release.Flush();
        dropped += kept.size() - in;
    }
    return dropped;
}

// ---- Dispatcher --------------------------------------------------------------------

Dispatcher::Dispatcher(api::CIxoMdSpi* spi, DispatchLogFn log, void* log_user)
    : pool_(ec::GlobalPool()), shared_(ec::SharedBufs()), spi_(spi), log_(log), log_user_(log_user) {
    for (auto& q : queues_) q.reset(new QueueLoop(this));
}

Dispatcher::~Dispatcher() {
    for (auto& q : queues_) q.reset();
}

void Dispatcher::Log(int level, const char* tag, const char* text) const {
    if (log_) log_(log_user_, level, tag, text);
}

void Dispatcher::ReaderLog(void* user, int level, const char* text) {
    const ReaderCtx* ctx = static_cast<const ReaderCtx*>(user);
    ctx->d->Log(level, ctx->tag, text);
}

namespace {

// Records of a batch copied at once: their blocks come from the pool under one lock
// and enter each queue as one run.
constexpr size_t kChunk = 128;
// A wait for room at least this long is logged: the application's callbacks hold
// the servers back.
constexpr long long kLongWaitMs = 1000;

// Copies a record of `size` bytes into a block of at least BlockBytes(size) bytes.
// The block's lines were last used on other cores (the dispatch thread read them,
// or another delivering thread wrote them), and reading each one for ownership
// before writing it cost more than the copy itself; streaming stores write whole
// lines without reading them. They are weakly ordered: the caller fences
// (FenceCopies) before it publishes the blocks.
void CopyIntoBlock(uint8_t* block, const uint8_t* rec, size_t size) {
#if defined(__SSE2__)
    if ((reinterpret_cast<uintptr_t>(block) & 15) == 0) {
        size_t k = 0;
        for (; k + 16 <= size; k += 16) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(block + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(rec + k)));
        }
        if (k < size) {
            // The record's last t bytes, zero-padded, assembled in registers from
            // loads that end with the record (it has at least its 40-byte header,
            // and the source may end with it): a copy through memory would make
            // the 16-byte load wait for the smaller stores before it.
            const size_t t = size - k;
            uint64_t lo, hi = 0;
            if (t >= 8) {
                std::memcpy(&lo, rec + k, 8);
                if (t > 8) {
                    std::memcpy(&hi, rec + size - 8, 8);
                    hi >>= 8 * (16 - t);
                }
            } else {
                std::memcpy(&lo, rec + size - 8, 8);
                lo >>= 8 * (8 - t);
            }
            _mm_stream_si128(reinterpret_cast<__m128i*>(block + k),
                             _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo)));
        }
        return;
    }
#endif
    std::memcpy(block, rec, size);
}

// Orders the streaming stores of CopyIntoBlock before the stores that follow.
void FenceCopies() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

}  // namespace

void Dispatcher::DispatchBatch(const uint8_t* batch, size_t received, int servers,
                               const char* tag, OnFull on_full, int server) {
    ReaderCtx ctx{this, tag};
    MdBatchReader reader(batch, received, &Dispatcher::ReaderLog, &ctx);
    if (servers < 2) {
        MdRecView r;
        MdCodeSpan span;
        while (reader.Next(&r, &span)) DeliverRecord(spi_, r, span);
        return;
    }
    if (on_full == OnFull::kWait && server >= 0 && server < 2 &&
        given_up_[server].load(std::memory_order_relaxed) != 0) {
        Reconsider(server);
    }
    // A batch a session inflated into a shared buffer is queued by reference: the
    // session holds the buffer for the call, each queued record until its dispatch.
    uint8_t* const held = shared_.Holder(batch);
    MdRecView recs[kChunk];
    int8_t queue_of[kChunk];
    size_t refused = 0;
    bool more = true;
    while (more) {
        size_t n = 0;
        while (n < kChunk && (more = reader.Next(&recs[n]))) {
            int index = QueueIndexOfId(QueueIdOfType(recs[n].type));
            if (index < 0) continue;  // not queued: dropped
            queue_of[n++] = static_cast<int8_t>(index);
        }
        if (n > 0) refused += QueueChunk(recs, queue_of, n, on_full, tag, held, server);
    }
    if (refused > 0) Refused(on_full, server, tag, refused);
    if (on_full != OnFull::kRefuse && server >= 0 && server < 2 &&
        tallies_[TallyOf(on_full)][server].unreported.load(std::memory_order_relaxed) != 0) {
        ReportTally(TallyOf(on_full), server, false);
    }
}

size_t Dispatcher::QueueChunk(const MdRecView* recs, const int8_t* queue_of, size_t n,
                              OnFull on_full, const char* tag, uint8_t* held, int server) {
    ec::cMemPool& pool = pool_;
    if (n == 0 || n > kChunk) return 0;  // callers pass 1..kChunk records
    // Per queue, in record order.
    uint8_t* run[kQueueCount][kChunk];
    size_t run_len[kQueueCount] = {};
    size_t refused = 0;
    if (held != nullptr) {
        // One reference per record, taken before any of them can be dispatched.
        shared_.AddRefs(held, static_cast<uint32_t>(n));
        for (size_t i = 0; i < n; ++i) {
            int q = queue_of[i];
            run[q][run_len[q]++] = const_cast<uint8_t*>(recs[i].rec);
        }
    } else {
        size_t sizes[kChunk];
        void* blocks[kChunk];
        for (size_t i = 0; i < n; ++i) sizes[i] = BlockBytes(recs[i].Size());
        pool.AllocManyLocked(sizes, n, blocks);
        for (size_t i = 0; i < n; ++i) {
            if (!blocks[i]) {
                ++refused;
                continue;
            }
            CopyIntoBlock(static_cast<uint8_t*>(blocks[i]), recs[i].rec, recs[i].Size());
            int q = queue_of[i];
            run[q][run_len[q]++] = static_cast<uint8_t*>(blocks[i]);
        }
        // The ring's release store must not pass the copies.
        FenceCopies();
    }
    for (int q = 0; q < kQueueCount; ++q) {
        size_t len = run_len[q];
        if (len == 0) continue;
        size_t in = queues_[q]->PushRun(run[q], len);
        if (in < len && on_full == OnFull::kWait) in += WaitOrGiveUp(q, run[q] + in, len - in, tag, server);
        if (in < len) {
            if (held != nullptr) {
                shared_.Release(held, static_cast<uint32_t>(len - in));
            } else {
                pool.FreeManyLocked(reinterpret_cast<void* const*>(run[q] + in), len - in);
            }
            refused += len - in;
        }
    }
    return refused;
}

size_t Dispatcher::WaitOrGiveUp(int q, uint8_t* const* blocks, size_t n, const char* tag, int server) {
    if (server < 0 || server > 1) return WaitAndPush(queues_[q].get(), blocks, n, tag);
    std::atomic<uint8_t>& given_up = given_up_[server];
    const uint8_t bit = static_cast<uint8_t>(1u << q);
    // This queue has waited its bound for the stream: it refuses at once until it has
    // room again (Reconsider). The stream's other queues still make it wait.
    if (given_up.load(std::memory_order_relaxed) & bit) return 0;
    size_t in = WaitAndPush(queues_[q].get(), blocks, n, tag);
    if (in < n && !end_waits_.load(std::memory_order_relaxed)) given_up.fetch_or(bit, std::memory_order_relaxed);
    return in;
}

void Dispatcher::Reconsider(int server) {
    std::atomic<uint8_t>& given_up = given_up_[server];
    const uint8_t marked = given_up.load(std::memory_order_relaxed);
    uint8_t room = 0;
    for (int q = 0; q < kQueueCount; ++q) {
        if ((marked >> q & 1) && queues_[q]->Pending() < queues_[q]->Capacity())
            room = static_cast<uint8_t>(room | 1u << q);
    }
    if (room == 0) return;
    const uint8_t before =
        given_up.fetch_and(static_cast<uint8_t>(~room), std::memory_order_relaxed);
    // The stream's refusals have ended: what it refused since the last line is
    // logged now rather than with the next refusal, which may never come.
    if ((before & ~room) == 0) ReportTally(kStreamTally, server, true);
}

size_t Dispatcher::WaitAndPush(QueueLoop* q, uint8_t* const* blocks, size_t n, const char* tag) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    const Clock::time_point until = began + std::chrono::milliseconds(ApiTiming().full_queue_wait_ms.load());
    size_t in = 0;
    int polls = 0;
    while (in < n && !end_waits_.load(std::memory_order_relaxed)) {
        // The dispatch thread frees places one by one: push again once the rest of the
        // run fits (or half the ring is free), so that it goes in as one run or a few.
        // Pending counts from the place the dispatch thread last published: never less
        // than what the ring holds.
        const size_t cap = q->Capacity(), pending = q->Pending();
        const size_t room = cap > pending ? cap - pending : 0;
        if (room >= n - in || room >= cap / 2) {
            in += q->PushRun(blocks + in, n - in);
            if (in == n) break;
        }
        if (Clock::now() >= until) break;
        // The queue drains within microseconds unless the callbacks are slow: look again
        // at once a few times, then sleep in short slices.
        if (++polls < 64) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
    if (waited >= kLongWaitMs) {
        char text[128];
        std::snprintf(text, sizeof text, "dispatch queue full: waited %lld ms for room", static_cast<long long>(waited));
        Log(30, tag, text);
    }
    return in;
}

void Dispatcher::Refused(OnFull on_full, int server, const char* tag, size_t n) {
    if (on_full != OnFull::kRefuse && server >= 0 && server < 2) {
        Tally& t = tallies_[TallyOf(on_full)][server];
        t.tag.store(tag, std::memory_order_relaxed);
        t.total.fetch_add(n, std::memory_order_relaxed);
        t.unreported.fetch_add(n, std::memory_order_relaxed);
        return;
    }
    char text[96];
    std::snprintf(text, sizeof text, "push data error: %zu records refused, dispatch queue full", n);
    Log(10, tag, text);
}

void Dispatcher::ReportTally(int kind, int server, bool force) {
    Tally& t = tallies_[kind][server];
    if (t.unreported.load(std::memory_order_relaxed) == 0) return;
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count();
    int64_t last = t.reported_ms.load(std::memory_order_relaxed);
    if (!force && last != 0 && now - last < 1000) return;
    // One line per second even when several threads of the server deliver at once.
    if (!t.reported_ms.compare_exchange_strong(last, now)) return;
    uint64_t n = t.unreported.exchange(0);
    if (n == 0) return;
    char text[160];
    std::snprintf(text, sizeof text,
                  "push data error: %llu %s refused, dispatch queue full (%llu in all)",
                  static_cast<unsigned long long>(n),
                  kind == kStreamTally ? "records" : "multicast records",
                  static_cast<unsigned long long>(t.total.load(std::memory_order_relaxed)));
    const char* tag = t.tag.load(std::memory_order_relaxed);
    Log(10, tag ? tag : "", text);
}

void Dispatcher::ReportRefusals() {
    for (int kind = 0; kind < kTallyKinds; ++kind) {
        for (int s = 0; s < 2; ++s) {
            if (tallies_[kind][s].unreported.load(std::memory_order_relaxed) != 0)
                ReportTally(kind, s, false);
        }
    }
}

uint64_t Dispatcher::Refused(int server, OnFull on_full) const {
    if (on_full == OnFull::kRefuse || server < 0 || server > 1) return 0;
    return tallies_[TallyOf(on_full)][server].total.load();
}

void Dispatcher::Resize(size_t capacity) {
    for (auto& q : queues_) {
        if (!q->IsRunning()) q->Resize(capacity);
    }
}

void Dispatcher::Start(size_t capacity) {
    Resize(capacity);
    end_waits_.store(false);
    given_up_[0].store(0);
    given_up_[1].store(0);
    for (auto& q : queues_) {
        if (!q->IsRunning()) q->Start(nullptr);
    }
}

void Dispatcher::EndWaits() { end_waits_.store(true); }

void Dispatcher::Stop() {
    EndWaits();
    size_t dropped = 0;
    for (auto& q : queues_) {
        q->Halt();
        dropped += q->Unshare();
    }
    for (int kind = 0; kind < kTallyKinds; ++kind) {
        for (int s = 0; s < 2; ++s) ReportTally(kind, s, true);
    }
    if (dropped > 0) {
        char text[96];
        std::snprintf(text, sizeof text, "push data error: %zu queued records dropped at stop, no memory", dropped);
        Log(10, "TEST", text);
    }
}

size_t Dispatcher::Pending() const {
    size_t n = 0;
    for (const auto& q : queues_) n += q->Pending();
    return n;
}

}  // namespace md

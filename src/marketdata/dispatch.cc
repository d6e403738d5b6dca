#include "marketdata/dispatch.h"

#include <time.h>

#include "ec/md/mem_pool.h"
#include "marketdata/md_api_timing.h"
#include "marketdata/record/md_batch.h"

namespace md {
namespace {

// How a family's value is read from the body.
struct FamilyRule {
    int first_off;
    int first_width;   // 8 or 4
    int second_off;    // -1: no second value
    bool daily;        // once per key and day
};

constexpr FamilyRule kFamilies[kDedupFamilies] = {
    {28, 8, -1, false},   // 0  1000 2000
    {192, 8, 0, false},   // 1  1004 2004
    {188, 8, 0, false},   // 2  2006
    {112, 8, 0, false},   // 3  1005 2005
    {236, 8, 0, false},   // 4  8002 11002
    {40, 8, 0, false},    // 5  3002 4002 5002 6002
    {0, 4, -1, false},    // 6  1011
    {4, 4, -1, false},    // 7  1002 2002
    {2, 8, -1, false},    // 8  2003
    {0, 4, -1, false},    // 9  1001 1010
    {2, 8, -1, false},    // 10 2001
    {4, 4, -1, false},    // 11 1007 2007
    {0, 0, -1, true},     // 12 reference data
};

int64_t ReadValue(const uint8_t* body, int off, int width) {
    return width == 8 ? MdLoad<int64_t>(body + off) : MdLoad<int32_t>(body + off);
}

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

int DedupFamilyOfType(uint16_t type) {
    switch (type) {
        case 1000: case 2000: return 0;
        case 1004: case 2004: return 1;
        case 2006: return 2;
        case 1005: case 2005: return 3;
        case 8002: case 11002: return 4;
        case 3002: case 4002: case 5002: case 6002: return 5;
        case 1011: return 6;
        case 1002: case 2002: return 7;
        case 2003: return 8;
        case 1001: case 1010: return 9;
        case 2001: return 10;
        case 1007: case 2007: return 11;
        case 1008: case 2008: case 3001: case 4001: case 5001: case 6001: case 8001:
        case 11001:
            return 12;
        default: return -1;
    }
}

int TodayYmd() {
    int forced = ApiTiming().today_override.load(std::memory_order_relaxed);
    if (forced != 0) return forced;
    // localtime_r is not cheap: recompute once a second per thread.
    thread_local time_t last_sec = -1;
    thread_local int last_ymd = 0;
    time_t now = ::time(nullptr);
    if (now != last_sec) {
        struct tm tm;
        localtime_r(&now, &tm);
        last_ymd = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
        last_sec = now;
    }
    return last_ymd;
}

bool DeliverRecord(api::CIxoMdSpi* spi, const MdRecView& r) {
    if (!spi) return false;
    char code[kMdKeySize];
    if (!MdRecCode(r, code, sizeof code)) return false;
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

// ---- DedupTables -------------------------------------------------------------------

size_t DedupTables::KeyHash::operator()(const KeyText& k) const {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (size_t i = 0; i < sizeof k.s && k.s[i]; ++i) {
        h ^= static_cast<uint8_t>(k.s[i]);
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

DedupTables::DedupTables() {}

bool DedupTables::Admit(const MdRecView& r) {
    int fam = DedupFamilyOfType(r.type);
    if (fam < 0) return true;
    const FamilyRule& rule = kFamilies[fam];
    Stamp now;
    if (rule.daily) {
        now.first = TodayYmd();
        now.second = 0;
    } else {
        size_t need = static_cast<size_t>(rule.first_off + rule.first_width);
        if (rule.second_off >= 0 && need < static_cast<size_t>(rule.second_off + 4))
            need = static_cast<size_t>(rule.second_off + 4);
        if (r.length < need) return false;  // cannot be judged: never delivered twice
        now.first = ReadValue(r.body, rule.first_off, rule.first_width);
        now.second = rule.second_off >= 0 ? ReadValue(r.body, rule.second_off, 4) : 0;
    }
    KeyText k;
    std::memset(k.s, 0, sizeof k.s);
    std::memcpy(k.s, r.key, MdKeyLen(r.key));
    auto& map = maps_[fam];
    if (map.empty()) map.reserve(fam == 1 || fam == 9 || fam == 10 ? 12288 : 2048);
    auto it = map.find(k);
    if (it == map.end()) {
        map.emplace(k, now);
        return true;
    }
    Stamp& last = it->second;
    bool newer;
    if (rule.daily) {
        newer = last.first < now.first;
    } else {
        newer = now.first > last.first || (now.first == last.first && now.second > last.second);
    }
    if (newer) last = now;
    return newer;
}

// ---- QueueLoop ---------------------------------------------------------------------

QueueLoop::QueueLoop(Dispatcher* owner) : owner_(owner) {}

QueueLoop::~QueueLoop() {
    Halt();
    Drain();
}

bool QueueLoop::Push(uint8_t* block) {
    if (!queue_.push(block)) return false;
    pending_.fetch_add(1, std::memory_order_relaxed);
    // Pairs with the fence in RunOnce: either the consumer sees the record before it
    // sleeps, or we see it sleeping and wake it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (sleeping_.load(std::memory_order_relaxed)) event_.Set();
    return true;
}

void QueueLoop::RunOnce() {
    uint8_t* block = nullptr;
    int done = 0;
    ec::cMemPool& pool = ec::GlobalPool();
    while (done < 1024 && queue_.pop(block)) {
        pending_.fetch_sub(1, std::memory_order_relaxed);
        MdRecView r;
        uint16_t length = MdLoad<uint16_t>(block + 38);
        if (MdParseRecord(block, kMdRecHeaderSize + length, &r)) owner_->DispatchRecord(r, 2, &tables_);
        pool.FreeLocked(block);
        ++done;
    }
    if (done > 0 || halting_.load()) return;
    // A short spin first: under a steady stream the next record comes within
    // microseconds, and a sleep would cost the producer a wake-up call.
    for (int i = 0; i < 256; ++i) {
        if (!queue_.empty()) return;
        __builtin_ia32_pause();
    }
    sleeping_.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (queue_.empty() && !halting_.load()) event_.WaitMs(ApiTiming().queue_wait_ms.load());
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
    uint8_t* block = nullptr;
    while (queue_.pop(block)) {
        pending_.fetch_sub(1, std::memory_order_relaxed);
        ec::GlobalPool().FreeLocked(block);
    }
}

// ---- Dispatcher --------------------------------------------------------------------

Dispatcher::Dispatcher(api::CIxoMdSpi* spi, DispatchLogFn log, void* log_user)
    : spi_(spi), log_(log), log_user_(log_user) {
    ec::GlobalPool();  // made before the queues, so destroyed after them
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

bool Dispatcher::DispatchRecord(const MdRecView& r, int servers, DedupTables* tables) {
    if (servers >= 2 && tables && !tables->Admit(r)) return false;
    return DeliverRecord(spi_, r);
}

void Dispatcher::DispatchBatch(const uint8_t* batch, size_t received, int servers,
                               const char* tag) {
    ReaderCtx ctx{this, tag};
    MdBatchReader reader(batch, received, &Dispatcher::ReaderLog, &ctx);
    MdRecView r;
    if (servers < 2) {
        while (reader.Next(&r)) DispatchRecord(r, servers, nullptr);
        return;
    }
    ec::cMemPool& pool = ec::GlobalPool();
    while (reader.Next(&r)) {
        int index = QueueIndexOfId(QueueIdOfType(r.type));
        if (index < 0) continue;  // not queued: dropped
        uint8_t* block = static_cast<uint8_t*>(pool.AllocLocked(r.Size()));
        if (!block) {
            Log(10, tag, "push data error");
            continue;
        }
        std::memcpy(block, r.rec, r.Size());
        if (!queues_[index]->Push(block)) {
            pool.FreeLocked(block);
            Log(10, tag, "push data error");
        }
    }
}

void Dispatcher::Start() {
    for (auto& q : queues_) {
        if (!q->IsRunning()) q->Start(nullptr);
    }
}

void Dispatcher::Stop() {
    for (auto& q : queues_) q->Halt();
}

size_t Dispatcher::Pending() const {
    size_t n = 0;
    for (const auto& q : queues_) n += q->Pending();
    return n;
}

}  // namespace md

/*
 * Decides, per record, whether it is newer than the last one delivered for its key, keeping one
 * open-addressing table per record family. Prepare maps the type to a family with
 * DedupFamilyOfType, reads the family's values from the body (or today's date), and packs and
 * hashes the key. Judge then finds or inserts the key's slot through Find, which grows or retires
 * the table first. A newly inserted key takes its stamp from the previous generation when FindOld
 * finds it there. Admit is simply Prepare followed by Judge.
 */
#include "marketdata/dedup.h"

#include <time.h>

#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "marketdata/md_api_timing.h"

namespace md {
namespace {

// How a family's value is read from the body.
struct FamilyRule {
    // Byte offset into the record body of the value compared first; its width is read by
    // ReadValue.
    int first_off;
    int first_width;   // 8 or 4
    int second_off;    // -1: no second value
    // For daily rows the offsets and widths are never read: Prepare uses the date instead.
    bool daily;        // once per key and day
};

// Indexed by the family number that DedupFamilyOfType returns, so the rows and the switch cases
// must stay in the same order.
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

// Slots of a family's table when it first takes a key, and after it retires.
constexpr size_t kDedupFirstSlots = 4096;

// A 4-byte value is read as int32 and widened, so a negative value stays negative when Judge
// compares it.
int64_t ReadValue(const uint8_t* body, int off, int width) {
    return width == 8 ? MdLoad<int64_t>(body + off) : MdLoad<int32_t>(body + off);
}

}  // namespace

// Family -1 makes Prepare return kTake, so records of unlisted types are never dropped.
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

// A nonzero override wins. Otherwise the date is computed as year*10000 + month*100 + day. The
// thread_local cache means each thread calls localtime_r at most once per wall-clock second.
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

// ---- DedupTables -------------------------------------------------------------------

void DedupTables::LoadKey(const char* key, KeyImage* out) {
    // All 36 key bytes are read whatever the terminator's position, so the key buffer must always
    // have 36 readable bytes.
    static_assert(sizeof(KeyImage) >= kMdKeySize && kMdKeySize == 36, "five words hold a key");
    uint32_t last;  // bytes 32..35
    std::memcpy(&last, key + 32, 4);
#if defined(__SSE2__)
    // Two 16-byte loads find the terminator and keep what lies before it in one go.
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + 16));
    const __m128i zero = _mm_setzero_si128();
    const uint32_t zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lo, zero))) |
                           static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(hi, zero))) << 16;
    // Each zero byte sets one bit of `zeros` (low half from `lo`, high half from `hi`). For key
    // "AB" followed by a zero, bit 2 is the lowest set bit, so len is 2.
    size_t len = zeros != 0 ? static_cast<size_t>(__builtin_ctz(zeros)) : 32;
    const __m128i below = _mm_set1_epi8(static_cast<char>(len));
    const __m128i at_lo = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i at_hi = _mm_add_epi8(at_lo, _mm_set1_epi8(16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&out->w[0]),
                     _mm_and_si128(lo, _mm_cmpgt_epi8(below, at_lo)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&out->w[2]),
                     _mm_and_si128(hi, _mm_cmpgt_epi8(below, at_hi)));
#else
    size_t len = strnlen(key, 32);
    std::memset(out->w, 0, 32);
    std::memcpy(out->w, key, len);
#endif
    // The fifth word stays zero unless the first 32 bytes hold no terminator.
    out->w[4] = 0;
    if (len == 32) {
        // The terminator (if any) is among the last four bytes.
        unsigned char tail[4];
        std::memcpy(tail, &last, 4);
        size_t n = 0;
        while (n < 4 && tail[n] != 0) ++n;
        std::memcpy(&out->w[4], tail, n);
    }
}

uint64_t DedupTables::Hash(const KeyImage& key) {
    // The words folded into two, then one product folded to 64 bits: a few cycles
    // whatever the key's length. Keys that collide are told apart by the comparison.
    const uint64_t a = key.w[0] ^ (key.w[2] << 17 | key.w[2] >> 47) ^ (key.w[4] << 41 | key.w[4] >> 23);
    const uint64_t b = key.w[1] ^ (key.w[3] << 29 | key.w[3] >> 35);
    const unsigned __int128 m = static_cast<unsigned __int128>(a ^ 0xa0761d6478bd642full) *
                                (b ^ 0xe7037ed1a0b428dbull);
    // OR-ing in 1 keeps every real hash nonzero, so it can never be mistaken for an empty slot.
    return (static_cast<uint64_t>(m) ^ static_cast<uint64_t>(m >> 64)) | 1;  // 0: empty slot
}

// A bound of 0 is raised to 1, so Find's retire test can still be reached.
DedupTables::DedupTables(size_t generation_keys)
    : generation_keys_(generation_keys < 1 ? 1 : generation_keys) {}

DedupTables::~DedupTables() {
    for (Table& t : tables_) {
        std::free(t.slots);
        std::free(t.old);
    }
}

size_t DedupTables::SlotCount(int family) const {
    if (family < 0 || family >= kDedupFamilies) return 0;
    const Table& t = tables_[family];
    return (t.slots ? t.mask + 1 : 0) + (t.old ? t.old_mask + 1 : 0);
}

// For example, with 4096 slots and 65536 generation keys grow_at is 2048. Once the table reaches
// 131072 slots, half equals 65536, so the next trigger retires the table instead of doubling it.
void DedupTables::SetGrowAt(Table* t) const {
    // At most half full, so every probe ends at an empty slot; at most a generation.
    size_t half = t->slots ? (t->mask + 1) / 2 : 0;
    t->grow_at = half < generation_keys_ ? half : generation_keys_;
}

// If the new table cannot be allocated, slots stays null and Find returns null, so Judge delivers.
// The retired table still serves FindOld.
bool DedupTables::Retire(Table* t) {
    std::free(t->old);
    t->old = t->slots;
    t->old_mask = t->mask;
    t->slots = nullptr;
    t->mask = 0;
    t->used = 0;
    return Grow(t, kDedupFirstSlots);
}

// Probing ends because a retired table was at most half full, so an empty slot is always reached.
const DedupTables::Slot* DedupTables::FindOld(const Table& t, uint64_t hash, const KeyImage& key) {
    if (t.old == nullptr) return nullptr;
    size_t i = hash & t.old_mask;
    for (;;) {
        const Slot& s = t.old[i];
        if (s.hash == 0) return nullptr;
        if (s.hash == hash && std::memcmp(s.key.w, key.w, sizeof key.w) == 0) return &s;
        i = (i + 1) & t.old_mask;
    }
}

// `capacity` must be a power of two, since the mask is capacity - 1. On allocation failure the old
// table is left as it was and false is returned.
bool DedupTables::Grow(Table* t, size_t capacity) {
    void* mem = nullptr;
    if (posix_memalign(&mem, alignof(Slot), capacity * sizeof(Slot)) != 0) return false;
    Slot* slots = static_cast<Slot*>(mem);
    std::memset(static_cast<void*>(slots), 0, capacity * sizeof(Slot));
    Table bigger;
    bigger.slots = slots;
    bigger.mask = capacity - 1;
    // Entries are re-inserted by linear probing from their hash. This is correct only because
    // slots are never deleted.
    for (size_t i = 0; t->slots && i <= t->mask; ++i) {
        const Slot& old = t->slots[i];
        if (old.hash == 0) continue;
        size_t j = old.hash & bigger.mask;
        while (slots[j].hash != 0) j = (j + 1) & bigger.mask;
        slots[j] = old;
        ++bigger.used;
    }
    std::free(t->slots);
    t->slots = bigger.slots;
    t->mask = bigger.mask;
    t->used = bigger.used;
    SetGrowAt(t);
    return true;
}

DedupTables::Slot* DedupTables::Find(Table* t, uint64_t hash, const KeyImage& key) {
    if (t->used >= t->grow_at) {
        // Full for this generation, or half full (every probe then ends at an empty
        // slot). A table that cannot grow takes keys while one slot stays empty.
        bool ok = t->slots != nullptr && t->used >= generation_keys_
                      ? Retire(t)
                      : Grow(t, t->slots ? (t->mask + 1) * 2 : kDedupFirstSlots);
        // When growth fails, an insertion is still allowed if one slot stays empty. With mask
        // 4095, used 4094 passes the test while used 4095 gets null.
        if (!ok && (t->slots == nullptr || t->used + 1 > t->mask)) return nullptr;
    }
    size_t i = hash & t->mask;
    for (;;) {
        Slot& s = t->slots[i];
        if (s.hash == 0) return &s;
        if (s.hash == hash) {
            const uint64_t* a = s.key.w;
            const uint64_t* b = key.w;
            // The XOR-OR form compares all five words without branching; it is the same test
            // FindOld makes with memcmp.
            if (((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3]) | (a[4] ^ b[4])) == 0)
                return &s;
        }
        i = (i + 1) & t->mask;
    }
}

void DedupTables::Prepare(const MdRecView& r, Judgement* j) {
    j->family = static_cast<int8_t>(DedupFamilyOfType(r.type));
    if (j->family < 0) {
        j->verdict = kTake;
        return;
    }
    j->verdict = kLookUp;
    const FamilyRule& rule = kFamilies[j->family];
    if (rule.daily) {
        j->now.first = TodayYmd();
        j->now.second = 0;
    } else {
        // The bytes needed run to the end of the furthest value. For family 1 that is 192+8=200,
        // which beats the 0+4 of the second value, so a body shorter than 200 bytes gets kDrop.
        size_t need = static_cast<size_t>(rule.first_off + rule.first_width);
        if (rule.second_off >= 0 && need < static_cast<size_t>(rule.second_off + 4))
            need = static_cast<size_t>(rule.second_off + 4);
        if (r.length < need) {
            j->verdict = kDrop;  // cannot be judged: never delivered twice
            return;
        }
        j->now.first = ReadValue(r.body, rule.first_off, rule.first_width);
        j->now.second = rule.second_off >= 0 ? ReadValue(r.body, rule.second_off, 4) : 0;
    }
    LoadKey(r.key, &j->key);
    j->hash = Hash(j->key);
}

// The prefetch is issued for writing, because Judge may store into the key's home slot. A table
// without slots yet is skipped.
void DedupTables::Prefetch(const Judgement& j) const {
    if (j.verdict != kLookUp) return;
    const Table& t = tables_[j.family];
    if (t.slots != nullptr) __builtin_prefetch(&t.slots[j.hash & t.mask], 1);
}

bool DedupTables::Judge(const Judgement& j) {
    if (j.verdict != kLookUp) return j.verdict == kTake;
    Table& t = tables_[j.family];
    Slot* s = Find(&t, j.hash, j.key);
    if (s == nullptr) return true;  // no memory to remember it: deliver rather than lose
    // An empty slot means the key is new to the current generation. It is inserted here before any
    // comparison is made.
    if (s->hash == 0) {
        s->hash = j.hash;
        s->key = j.key;
        ++t.used;
        // A key of the previous generation is carried over with its last value.
        const Slot* before = FindOld(t, j.hash, j.key);
        if (before == nullptr) {
            s->stamp = j.now;
            return true;
        }
        // Once the old stamp is carried over, a record equal to the one delivered in the previous
        // generation is still dropped below.
        s->stamp = before->stamp;
    }
    Stamp& last = s->stamp;
    bool newer;
    if (kFamilies[j.family].daily) {
        // Daily keys are compared by date only, so the second record of a key on the same day is
        // dropped.
        newer = last.first < j.now.first;
    } else {
        // Values are compared in order: the first decides, and the second only breaks a tie.
        newer = j.now.first > last.first || (j.now.first == last.first && j.now.second > last.second);
    }
    // The stamp moves only forward, so an older or repeated record never lowers it.
    if (newer) last = j.now;
    return newer;
}

bool DedupTables::Admit(const MdRecView& r) {
    Judgement j;
    Prepare(r, &j);
    return Judge(j);
}

}  // namespace md

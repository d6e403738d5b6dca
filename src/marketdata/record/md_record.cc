#include "marketdata/record/md_record.h"

#include <cinttypes>
#include <cstdio>

#include "marketdata/record/md_bodies.h"

namespace md {

namespace {

// Every record type the library knows: the length of its key's market prefix
// with the dot, and the least body it needs (the whole body of the types the
// library builds; for the server's own types, as far as the fields the
// de-duplication compares; order queues are checked against their count).
struct TypeRow {
    uint16_t type;
    uint8_t prefix;
    uint16_t min_body;
};

constexpr TypeRow kTypes[] = {
    {1000, 3, kMdIndexBodyLen},
    {1001, 3, kMdShTradeBodyLen},
    {1002, 3, 4 + kMdQueueEntryLen},
    {1004, 3, kMdL2BodyLen},
    {1005, 3, 112 + 8},
    {1007, 3, 4 + 4},
    {1008, 3, 0},
    {1009, 3, 0},
    {1010, 3, 4},
    {1011, 3, 4},
    {2000, 3, kMdIndexBodyLen},
    {2001, 3, kMdSzTradeBodyLen},
    {2002, 3, 4 + kMdQueueEntryLen},
    {2003, 3, kMdSzOrderBodyLen},
    {2004, 3, kMdL2BodyLen},
    {2005, 3, 112 + 8},
    {2006, 3, 188 + 8},
    {2007, 3, 4 + 4},
    {2008, 3, 0},
    {3001, 6, 0},
    {3002, 6, 40 + 8},
    {4001, 5, 0},
    {4002, 5, 40 + 8},
    {5001, 4, 0},
    {5002, 4, 40 + 8},
    {6001, 5, 0},
    {6002, 5, 40 + 8},
    {8001, 5, 0},
    {8002, 5, 236 + 8},
    {8003, 5, 0},
    {8007, 5, 0},
    {11001, 5, 0},
    {11002, 5, 236 + 8},
};

// The rows by type: every listed type is a thousand (1 to 11) and a rest
// below twelve, so (thousands, rest) index a small table directly. The
// check runs several times per record on the feed's hot path, where a scan
// of the list showed.
constexpr unsigned kThousands = 12;
constexpr unsigned kRests = 12;

struct TypeIndex {
    TypeRow rows[kThousands * kRests] = {};
    constexpr TypeIndex() {
        for (const TypeRow& r : kTypes) rows[(r.type / 1000) * kRests + r.type % 1000] = r;
    }
};
constexpr TypeIndex kTypeIndex;

constexpr bool IndexHoldsEveryType() {
    for (const TypeRow& r : kTypes) {
        if (r.type / 1000 >= kThousands || r.type % 1000 >= kRests) return false;
        const TypeRow& at = kTypeIndex.rows[(r.type / 1000) * kRests + r.type % 1000];
        if (at.type != r.type) return false;
    }
    return true;
}
static_assert(IndexHoldsEveryType(), "every listed type has its own place in the index");

constexpr size_t LongestPrefix() {
    size_t most = 0;
    for (const TypeRow& r : kTypes) most = r.prefix > most ? r.prefix : most;
    return most;
}

// The row of `type`; a row of zeros (type 0) when the type is not listed.
inline const TypeRow& RowOf(uint16_t type) {
    static constexpr TypeRow kNone = {};
    const unsigned thousands = type / 1000u;
    const unsigned rest = type - thousands * 1000u;
    if (thousands >= kThousands || rest >= kRests) return kNone;
    const TypeRow& r = kTypeIndex.rows[thousands * kRests + rest];
    return r.type == type ? r : kNone;
}

}  // namespace

size_t MdMarketPrefixLen(uint16_t type) { return RowOf(type).prefix; }

size_t MdMinBodyLength(uint16_t type) { return RowOf(type).min_body; }

bool MdParseRecord(const uint8_t* p, size_t avail, MdRecView* out) {
    if (avail < kMdRecHeaderSize) return false;
    const uint16_t type = MdLoad<uint16_t>(p + 36);
    const uint16_t length = MdLoad<uint16_t>(p + 38);
    if (avail - kMdRecHeaderSize < length) return false;
    out->rec = p;
    out->key = reinterpret_cast<const char*>(p);
    out->type = type;
    out->length = length;
    out->body = p + kMdRecHeaderSize;
    return true;
}

const char* MdRecShortReason(const MdRecView& r, char* buf, size_t cap) {
    const size_t klen = MdKeyLen(r.key);
    const TypeRow& row = RowOf(r.type);
    const bool queue = r.type == kMdShQueue || r.type == kMdSzQueue;
    // The usual record: a terminated key long enough and a body at least the
    // type's least; only order queues need a look at their count.
    if (klen < kMdKeySize && klen >= row.prefix + 3u && r.length >= row.min_body && !queue)
        return nullptr;
    if (klen == kMdKeySize) {
        std::snprintf(buf, cap, "drop record type %u: key not terminated", r.type);
        return buf;
    }
    if (klen < row.prefix + 3u) {
        std::snprintf(buf, cap, "drop record type %u key '%s': key too short", r.type, r.key);
        return buf;
    }
    size_t need = row.min_body;
    if (queue && r.length >= 4) {
        const uint32_t n = MdQueueCount(r.body);
        // 64-bit arithmetic: a count from the wire cannot wrap the product.
        const uint64_t want = 4 + static_cast<uint64_t>(kMdQueueEntryLen) * (n == 0 ? 1 : n);
        need = want > UINT16_MAX ? SIZE_MAX : static_cast<size_t>(want);
    }
    if (r.length < need) {
        if (need == SIZE_MAX)
            std::snprintf(buf, cap, "drop record type %u key '%s': %u queue entries in %u bytes",
                          r.type, r.key, MdQueueCount(r.body), r.length);
        else
            std::snprintf(buf, cap, "drop record type %u key '%s': body %u bytes, needs %zu",
                          r.type, r.key, r.length, need);
        return buf;
    }
    if (queue && MdQueueCount(r.body) == 0) {
        std::snprintf(buf, cap, "drop record type %u key '%s': queue without entries", r.type,
                      r.key);
        return buf;
    }
    return nullptr;
}

bool MdRecCode(const MdRecView& r, char* out, size_t cap) {
    if (cap == 0) return false;
    out[0] = '\0';
    const size_t klen = MdKeyLen(r.key);
    const size_t prefix = RowOf(r.type).prefix;
    if (klen == kMdKeySize || klen < prefix + 3) return false;
    size_t n = klen - prefix - 3;
    if (n > cap - 1) n = cap - 1;
    static_assert(kMdKeySize - 1 - 3 <= 32 && LongestPrefix() + 32 <= kMdRecHeaderSize,
                  "a code fits 32 bytes, and 32 bytes from any prefix stay in the header");
    if (cap >= 33) {
        // A code is at most 32 characters (36 less a prefix and ".XX"): two
        // 16-byte moves from inside the 40-byte header, then the terminator.
        std::memcpy(out, r.key + prefix, 32);
    } else {
        std::memcpy(out, r.key + prefix, n);
    }
    out[n] = '\0';
    return true;
}

}  // namespace md

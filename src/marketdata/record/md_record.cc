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

constexpr bool PrefixesFitTheCodeCopy() {
    for (const TypeRow& r : kTypes)
        if (r.prefix > kMdRecHeaderSize - 32) return false;
    return true;
}
static_assert(PrefixesFitTheCodeCopy(), "MdCopyCode reads 32 bytes from the prefix's end");

const TypeRow* FindType(uint16_t type) {
    for (const TypeRow& r : kTypes)
        if (r.type == type) return &r;
    return nullptr;
}

}  // namespace

size_t MdMarketPrefixLen(uint16_t type) {
    const TypeRow* r = FindType(type);
    return r == nullptr ? 0 : r->prefix;
}

size_t MdMinBodyLength(uint16_t type) {
    const TypeRow* r = FindType(type);
    return r == nullptr ? 0 : r->min_body;
}

const char* MdRecShortReason(const MdRecView& r, char* buf, size_t cap, MdCodeSpan* span) {
    const size_t klen = MdKeyLen(r.key);
    const TypeRow* row = FindType(r.type);
    const size_t prefix = row == nullptr ? 0 : row->prefix;
    const size_t min_body = row == nullptr ? 0 : row->min_body;
    const bool queue = r.type == kMdShQueue || r.type == kMdSzQueue;
    // The usual record: a terminated key long enough and a body at least the
    // type's least, found with one look at the type list; only order queues
    // need a look at their count.
    if (klen < kMdKeySize && klen >= prefix + 3 && r.length >= min_body && !queue) {
        if (span) *span = MdCodeSpan{static_cast<uint8_t>(prefix), static_cast<uint8_t>(klen - prefix - 3)};
        return nullptr;
    }
    if (klen == kMdKeySize) {
        std::snprintf(buf, cap, "drop record type %u: key not terminated", r.type);
        return buf;
    }
    if (klen < prefix + 3) {
        std::snprintf(buf, cap, "drop record type %u key '%s': key too short", r.type, r.key);
        return buf;
    }
    size_t need = min_body;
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
    if (span) *span = MdCodeSpan{static_cast<uint8_t>(prefix), static_cast<uint8_t>(klen - prefix - 3)};
    return nullptr;
}

bool MdRecCode(const MdRecView& r, char* out, size_t cap) {
    if (cap == 0) return false;
    out[0] = '\0';
    const size_t klen = MdKeyLen(r.key);
    const size_t prefix = MdMarketPrefixLen(r.type);
    if (klen == kMdKeySize || klen < prefix + 3) return false;
    size_t n = klen - prefix - 3;
    if (cap >= kMdKeySize) {
        MdCopyCode(r, MdCodeSpan{static_cast<uint8_t>(prefix), static_cast<uint8_t>(n)}, out);
        return true;
    }
    if (n > cap - 1) n = cap - 1;
    std::memcpy(out, r.key + prefix, n);
    out[n] = '\0';
    return true;
}

}  // namespace md

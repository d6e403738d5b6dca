#include "marketdata/record/md_record.h"

#include <cinttypes>
#include <cstdio>

#include "marketdata/record/md_bodies.h"

namespace md {

size_t MdMarketPrefixLen(uint16_t type) {
    switch (type) {
        case 1000: case 1001: case 1002: case 1004: case 1005: case 1007: case 1008:
        case 1009: case 1010: case 1011:
        case 2000: case 2001: case 2002: case 2003: case 2004: case 2005: case 2006:
        case 2007: case 2008:
            return 3;  // "SH." / "SZ."
        case 5001: case 5002:
            return 4;  // "DCE."
        case 4001: case 4002: case 6001: case 6002: case 8001: case 8002: case 8003:
        case 8007: case 11001: case 11002:
            return 5;  // "CZCE." "SHFE." "SHOP." "SZOP."
        case 3001: case 3002:
            return 6;  // "CFFEX."
        default:
            return 0;
    }
}

size_t MdMinBodyLength(uint16_t type) {
    switch (type) {
        case 1000: case 2000: return kMdIndexBodyLen;
        case 1004: case 2004: return kMdL2BodyLen;
        case 1002: case 2002: return MdQueueBodyLen(1);
        case 1001: return kMdShTradeBodyLen;
        case 2001: return kMdSzTradeBodyLen;
        case 2003: return kMdSzOrderBodyLen;
        // Server-defined bodies: as far as the fields the library compares.
        case 1005: case 2005: return 112 + 8;
        case 2006: return 188 + 8;
        case 3002: case 4002: case 5002: case 6002: return 40 + 8;
        case 8002: case 11002: return 236 + 8;
        case 1010: case 1011: return 4;
        case 1007: case 2007: return 4 + 4;
        default: return 0;
    }
}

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
    if (klen == kMdKeySize) {
        std::snprintf(buf, cap, "drop record type %u: key not terminated", r.type);
        return buf;
    }
    if (klen < MdMarketPrefixLen(r.type) + 3) {
        std::snprintf(buf, cap, "drop record type %u key '%s': key too short", r.type, r.key);
        return buf;
    }
    size_t need = MdMinBodyLength(r.type);
    if ((r.type == kMdShQueue || r.type == kMdSzQueue) && r.length >= 4) {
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
    if ((r.type == kMdShQueue || r.type == kMdSzQueue) && MdQueueCount(r.body) == 0) {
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
    const size_t prefix = MdMarketPrefixLen(r.type);
    if (klen == kMdKeySize || klen < prefix + 3) return false;
    size_t n = klen - prefix - 3;
    if (n > cap - 1) n = cap - 1;
    std::memcpy(out, r.key + prefix, n);
    out[n] = '\0';
    return true;
}

}  // namespace md

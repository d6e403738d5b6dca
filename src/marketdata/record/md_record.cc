/*
 * Answers per-record questions from the kMdTypes table: a type's market-prefix length and least
 * body, the reason a record must be dropped, and the record's code. MdRecShortReason tries the
 * inline MdRecPassesAtOnce first. It repeats the checks in a fixed order only when that fast path
 * fails, so the text names the first check that fails.
 */
#include "marketdata/record/md_record.h"

#include <cinttypes>
#include <cstdio>

#include "marketdata/record/md_bodies.h"
#include "marketdata/record/md_types.h"

namespace md {

namespace {

// This check runs at compile time and proves every table prefix is at most 40 - 32 = 8 bytes, so
// MdCopyCode's 32-byte read from key + prefix stays inside the 40-byte header. Adding a type with
// a longer prefix fails the build.
constexpr bool PrefixesFitTheCodeCopy() {
    for (const MdTypeRow& r : kMdTypes)
        if (r.prefix > kMdRecHeaderSize - 32) return false;
    return true;
}
static_assert(PrefixesFitTheCodeCopy(), "MdCopyCode reads 32 bytes from the prefix's end");

}  // namespace

size_t MdMarketPrefixLen(uint16_t type) {
    const MdTypeRow* r = MdFindType(type);
    return r == nullptr ? 0 : r->prefix;
}

size_t MdMinBodyLength(uint16_t type) {
    const MdTypeRow* r = MdFindType(type);
    return r == nullptr ? 0 : r->min_body;
}

const char* MdRecShortReason(const MdRecView& r, char* buf, size_t cap, MdCodeSpan* span) {
    if (MdRecPassesAtOnce(r, span)) return nullptr;
    const size_t klen = MdKeyLen(r.key);
    const MdTypeRow* row = MdFindType(r.type);
    const size_t prefix = row == nullptr ? 0 : row->prefix;
    const size_t min_body = row == nullptr ? 0 : row->min_body;
    const bool queue = r.type == kMdShQueue || r.type == kMdSzQueue;
    // This check comes before any message prints the key with %s, because a key that fills all 36
    // bytes has no terminator.
    if (klen == kMdKeySize) {
        std::snprintf(buf, cap, "drop record type %u: key not terminated", r.type);
        return buf;
    }
    if (klen < prefix + 3) {
        std::snprintf(buf, cap, "drop record type %u key '%s': key too short", r.type, r.key);
        return buf;
    }
    size_t need = min_body;
    // A queue's need comes from its own count: count 2 gives 4 + 820 x 2 = 1644. A count of 0 is
    // sized as 1, so a zero count with enough body falls through to the empty-queue drop below.
    // With under 4 bytes the table's 824 applies.
    if (queue && r.length >= 4) {
        const uint32_t n = MdQueueCount(r.body);
        // 64-bit arithmetic: a count from the wire cannot wrap the product.
        const uint64_t want = 4 + static_cast<uint64_t>(kMdQueueEntryLen) * (n == 0 ? 1 : n);
        // SIZE_MAX marks a count no 16-bit length can hold (80 entries need 65604 bytes). The
        // length check below then always fails and picks the count message.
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
    // Only queue records reach here, because any other record that failed the fast path fails one
    // of the checks above. For example, "SH.600000.WD" gives at 3, len 6.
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
    // With room for 36 bytes, the wide copy's 33 written bytes fit. Smaller buffers take the cut
    // copy instead, so cap 4 turns code 600000 into "600".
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

// The record types the library knows, and the checks every record passes on the
// dispatch path: inline, as they run once per record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "marketdata/record/md_bodies.h"
#include "marketdata/record/md_record.h"

namespace md {

// Every record type the library knows: the length of its key's market prefix
// with the dot, and the least body it needs (the whole body of the types the
// library builds; for the server's own types, as far as the fields the
// de-duplication compares; order queues are checked against their count).
struct MdTypeRow {
    uint16_t type;
    uint8_t prefix;
    uint16_t min_body;
};

inline constexpr MdTypeRow kMdTypes[] = {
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

inline const MdTypeRow* MdFindType(uint16_t type) {
    for (const MdTypeRow& r : kMdTypes)
        if (r.type == type) return &r;
    return nullptr;
}

// The usual record, judged with one look at the key and the type list: a terminated
// key long enough for its market prefix plus ".XX", a body at least its type's least,
// and not an order queue (whose entry count needs a look of its own). True when the
// record passes on those grounds, with `span` (when given) where its code lies;
// false leaves the verdict and the reason to MdRecShortReason.
inline bool MdRecPassesAtOnce(const MdRecView& r, MdCodeSpan* span) {
    const size_t klen = MdKeyLen(r.key);
    const MdTypeRow* row = MdFindType(r.type);
    const size_t prefix = row == nullptr ? 0 : row->prefix;
    const size_t min_body = row == nullptr ? 0 : row->min_body;
    const bool queue = r.type == kMdShQueue || r.type == kMdSzQueue;
    if (klen == kMdKeySize || klen < prefix + 3 || r.length < min_body || queue) return false;
    if (span) *span = MdCodeSpan{static_cast<uint8_t>(prefix), static_cast<uint8_t>(klen - prefix - 3)};
    return true;
}

}  // namespace md

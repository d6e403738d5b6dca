// The session's subscription filter table and the test every multicast
// decoder applies to the records it builds.
//
// Layout (as the login answer carries it): u32 count (at most 64 are used),
// then 64 entries {char market[9], char kind[3]}, NUL-terminated texts; a text
// beginning with '*' matches everything. The code part of a key is never
// compared.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mcb {

constexpr size_t kFilterEntries = 64;

struct t_mcbfilterent {
    char market[9];
    char kind[3];
};

struct t_mcbfilter {
    uint32_t count;
    t_mcbfilterent ent[kFilterEntries];
};
static_assert(sizeof(t_mcbfilter) == 4 + 64 * 12, "filter table is 772 bytes");

// True when the record key ("MARKET.CODE.KIND", at most its first 23
// characters are considered) matches an entry of `table`. A key with fewer
// than two dots or an empty kind never matches; a null table matches nothing.
bool MatchSubscription(const t_mcbfilter* table, const char* key);

}  // namespace mcb

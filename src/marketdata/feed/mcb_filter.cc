#include "marketdata/feed/mcb_filter.h"

#include <cstdint>
#include <cstring>

namespace mcb {
namespace {

// Compares a filter text of width `w` with [s, s+n).
bool FieldMatches(const char* field, size_t w, const char* s, size_t n) {
    if (field[0] == '*') return true;
    size_t len = strnlen(field, w);
    return len == n && std::memcmp(field, s, n) == 0;
}

}  // namespace

bool MatchSubscription(const t_mcbfilter* table, const char* key) {
    if (table == nullptr || key == nullptr) return false;
    // One pass over the first 23 characters: the end and the first two dots. Called
    // for every record of a multicast feed, so no copy and no library call.
    const size_t kNone = SIZE_MAX;
    size_t n = 0, d1 = kNone, d2 = kNone;
    for (; n < 23 && key[n] != '\0'; ++n) {
        if (key[n] != '.') continue;
        if (d1 == kNone) {
            d1 = n;
        } else if (d2 == kNone) {
            d2 = n;
        }
    }
    if (d2 == kNone || d2 + 1 >= n) return false;
    const char* kind = key + d2 + 1;
    size_t klen = n - d2 - 1;
    uint32_t count = table->count < kFilterEntries ? table->count : kFilterEntries;
    for (uint32_t i = 0; i < count; ++i) {
        const t_mcbfilterent& e = table->ent[i];
        if (FieldMatches(e.market, sizeof(e.market), key, d1) &&
            FieldMatches(e.kind, sizeof(e.kind), kind, klen)) {
            return true;
        }
    }
    return false;
}

}  // namespace mcb

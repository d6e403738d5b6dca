#include "marketdata/feed/mcb_filter.h"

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
    char k[24];
    size_t n = strnlen(key, 23);
    std::memcpy(k, key, n);
    k[n] = '\0';
    const char* d1 = static_cast<const char*>(std::memchr(k, '.', n));
    if (d1 == nullptr) return false;
    const char* d2 =
        static_cast<const char*>(std::memchr(d1 + 1, '.', static_cast<size_t>(k + n - (d1 + 1))));
    if (d2 == nullptr || d2 + 1 >= k + n) return false;
    size_t mlen = static_cast<size_t>(d1 - k);
    const char* kind = d2 + 1;
    size_t klen = static_cast<size_t>(k + n - kind);
    uint32_t count = table->count < kFilterEntries ? table->count : kFilterEntries;
    for (uint32_t i = 0; i < count; ++i) {
        const t_mcbfilterent& e = table->ent[i];
        if (FieldMatches(e.market, sizeof(e.market), k, mlen) &&
            FieldMatches(e.kind, sizeof(e.kind), kind, klen)) {
            return true;
        }
    }
    return false;
}

}  // namespace mcb

/*
 * Builds the dotted record key into a zero-filled fixed buffer.
 */
#include "marketdata/feed/batch_writer.h"

namespace mcb {

void MakeKey(char* key, const char* market, const uint8_t* code, size_t code_max,
             const char* kind) {
    std::memset(key, 0, kKeySize);
    size_t pos = 0;
    auto put = [&](const char* s, size_t n) {
        // Copying stops at n, a NUL or byte 35, so the key always keeps a zero final byte even
        // when it is cut short.
        for (size_t i = 0; i < n && s[i] != '\0' && pos < kKeySize - 1; ++i) key[pos++] = s[i];
    };
    put(market, kKeySize);
    put(".", 1);
    put(reinterpret_cast<const char*>(code), code_max);
    put(".", 1);
    put(kind, kKeySize);
}

}  // namespace mcb

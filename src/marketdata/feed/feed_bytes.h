// Unaligned little- and big-endian field access for the feed decoders.
//
// Feed layouts put 8-byte fields at odd offsets and records are byte-packed,
// so every field is read and written through memcpy, never through a cast.
// Callers check bounds before they call these.
#pragma once

#include <cstdint>
#include <cstring>

namespace mcb {

template <class T>
inline T LoadLe(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;  // x86-64 is little-endian
}

template <class T>
inline T LoadBe(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    if constexpr (sizeof(T) == 2) {
        return static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(v)));
    } else if constexpr (sizeof(T) == 4) {
        return static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(v)));
    } else if constexpr (sizeof(T) == 8) {
        return static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(v)));
    } else {
        return v;
    }
}

template <class T>
inline void StoreLe(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof(T));
}

// int32 field from a wider value: the low 32 bits, as a C++ narrowing keeps them.
inline int32_t Low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
inline int32_t Low32(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// A signed 32-bit field scaled by `k`, kept to 32 bits as a wrapping multiply
// would: a value from the wire may be far beyond any real price or time.
inline int32_t Scaled32(int32_t v, int32_t k) { return Low32(static_cast<int64_t>(v) * k); }

// An exchange time stamp YYYYMMDDHHMMSSmmm as a time of day HHMMSSmmm.
inline int32_t TimeOfDay(int64_t stamp) { return static_cast<int32_t>(stamp % 1000000000); }

}  // namespace mcb

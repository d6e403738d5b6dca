// ec::fixbuf<N>: a fixed-capacity byte buffer with big-endian writers.
//
// Layout is exactly {size, position, data[N]} (16 + N bytes, no storage
// elsewhere), so several can be placed in one block. `size` is the high-water
// mark of bytes written, `position` where the next positional Put goes; both
// are read and set directly, Reset() zeroes both. A write that would end
// beyond N throws std::out_of_range ("out of range") before writing anything.
// Not thread-safe.
//
//   ec::fixbuf<1024> msg;
//   msg.PutU8(1);                   // type
//   msg.PutU16(0x0303);             // version, most significant byte first
//   msg.PutBytes(random, 32);
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace ec {

template <size_t N>
class fixbuf {
public:
    static constexpr size_t capacity() { return N; }

    uint8_t* Data() { return data; }
    const uint8_t* Data() const { return data; }
    void Reset() { size = position = 0; }

    void PutU8(uint8_t v) { PutBytes(&v, 1); }
    void PutU16(uint16_t v) {
        uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        PutBytes(b, 2);
    }
    void PutU64(uint64_t v) {
        uint8_t b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
        PutBytes(b, 8);
    }
    // Writes `n` bytes at the position.
    void PutBytes(const void* src, size_t n) {
        if (src == nullptr || n == 0) return;
        Check(position, n);
        memmove(data + position, src, n);
        position += n;
        if (size < position) size = position;
    }
    // Writes `n` bytes at the end (size); the position stays.
    void Append(const void* src, size_t n) {
        if (src == nullptr || n == 0) return;
        Check(size, n);
        memmove(data + size, src, n);
        size += n;
    }

    uint64_t size = 0;
    uint64_t position = 0;
    uint8_t data[N];

private:
    static void Check(uint64_t at, size_t n) {
        if (at > N || n > N - at) throw std::out_of_range("out of range");
    }
};

}  // namespace ec

#include "3rd_tdapi/transport/thread_uuid.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/uuid/random_generator.hpp>
#include <sys/random.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace ZOR {
namespace {
constexpr char kHex[] = "0123456789abcdef";

#if !defined(__SSE2__)
// The two digits of every byte value, so that a byte is one two-byte copy.
struct HexPairs {
  char digits[256][2];
  constexpr HexPairs() : digits() {
    for (int b = 0; b < 256; ++b) {
      digits[b][0] = kHex[b >> 4];
      digits[b][1] = kHex[b & 0x0F];
    }
  }
};
constexpr HexPairs kHexPairs;
#endif
}  // namespace

namespace {

// A 64-bit Mersenne twister whose whole state (312 words) comes from the
// system's random source.
struct SeededTwister {
  boost::random::mt19937_64 engine;
  SeededTwister() {
    // The engine's seed takes 32 bits per element, two per state word.
    constexpr size_t kWords = 2 * boost::random::mt19937_64::state_size;
    uint32_t state[kWords];
    if (!FillRandom(state, sizeof(state))) {
      // No getrandom: the generator boost seeds from the same source.
      boost::uuids::random_generator fallback;
      for (size_t i = 0; i < kWords; i += 4) {
        boost::uuids::uuid u = fallback();
        memcpy(&state[i], u.data, sizeof(u.data));
      }
    }
    uint32_t* first = state;
    engine.seed(first, state + kWords);
  }
  static bool FillRandom(void* out, size_t n) {
    auto* p = static_cast<char*>(out);
    while (n != 0) {
      ssize_t got = getrandom(p, n, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      p += got;
      n -= static_cast<size_t>(got);
    }
    return true;
  }
};

}  // namespace

boost::uuids::uuid ThreadRandomUuid() {
  // Made on the thread's first draw. Two 64-bit draws give the 128 bits
  // directly, without a distribution in between.
  thread_local SeededTwister gen;
  uint64_t w[2] = {gen.engine(), gen.engine()};
  // Version 4 (the high nibble of byte 6) and the RFC 4122 variant (the top
  // two bits of byte 8), set in the words: byte stores followed by the word
  // loads of the return would stall on every GUID.
  w[0] = (w[0] & ~(uint64_t{0xF0} << 48)) | (uint64_t{0x40} << 48);
  w[1] = (w[1] & ~uint64_t{0xC0}) | uint64_t{0x80};
  boost::uuids::uuid u;
  memcpy(u.data, w, sizeof(w));
  return u;
}

void WriteUuidHex(const boost::uuids::uuid& u, char* out) {
#if defined(__SSE2__)
  // Every order writes two GUIDs: all 32 digits at once, each nibble made a
  // digit or a letter by a compare instead of a table lookup per byte.
  // Two 8-byte loads: a GUID just returned in two registers sits in memory
  // as two 8-byte stores, which one 16-byte load could not take over.
  uint64_t w[2];
  memcpy(w, u.data, sizeof(w));
  const __m128i bytes = _mm_set_epi64x(static_cast<long long>(w[1]), static_cast<long long>(w[0]));
  const __m128i low_nibble = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), low_nibble);
  const __m128i low = _mm_and_si128(bytes, low_nibble);
  const auto digits = [](__m128i nibbles) {
    const __m128i letter = _mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9));
    const __m128i base = _mm_add_epi8(nibbles, _mm_set1_epi8('0'));
    return _mm_add_epi8(base, _mm_and_si128(letter, _mm_set1_epi8('a' - '0' - 10)));
  };
  // High nibble first within each byte.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digits(_mm_unpacklo_epi8(high, low)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), digits(_mm_unpackhi_epi8(high, low)));
#else
  for (uint8_t b : u) {
    memcpy(out, kHexPairs.digits[b], 2);
    out += 2;
  }
#endif
}

void WriteUuidDashed(const boost::uuids::uuid& u, char* out) {
  int i = 0;
  for (uint8_t b : u) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
    *out++ = kHex[b >> 4];
    *out++ = kHex[b & 0x0F];
    ++i;
  }
}

}  // namespace ZOR

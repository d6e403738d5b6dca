// SM3 digest (GB/T 32905, through OpenSSL) and the password digest built on
// it. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ec {

constexpr size_t kSm3Size = 32;

// Writes the 32-byte SM3 digest of `n` bytes to `out`. Returns false (with
// `out` zeroed) only when the crypto library offers no SM3.
bool Sm3Digest(const void* data, size_t n, uint8_t out[kSm3Size]);

// 2 * n lowercase hexadecimal characters, high half of each byte first.
std::string HexLower(const void* data, size_t n);

// hex(SM3(hex(SM3(a)) followed by b)): 64 lowercase hexadecimal characters.
std::string PasswordDigest(const char* a, size_t a_len, const char* b, size_t b_len);

}  // namespace ec

/*
 * Computes SM3 through the OpenSSL EVP interface with one method object fetched on first use, and
 * turns digests into lowercase hex. PasswordDigest chains the two: it takes the hex SM3 of a,
 * follows it with b, then applies SM3 and hex once more.
 */
#include "ec/digest.h"

#include <openssl/evp.h>

#include <cstring>

namespace ec {
namespace {

const EVP_MD* Sm3() {
    // Fetched once; the fetched method is shared read-only by all threads.
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SM3", nullptr);
    return md;
}

}  // namespace

bool Sm3Digest(const void* data, size_t n, uint8_t out[kSm3Size]) {
    const EVP_MD* md = Sm3();
    unsigned int len = 0;
    static const uint8_t kEmpty = 0;
    // EVP_Digest gets a real address even for empty input.
    if (data == nullptr) data = &kEmpty;  // only valid with n == 0
    if (md == nullptr || EVP_Digest(data, n, out, &len, md, nullptr) != 1 || len != kSm3Size) {
        memset(out, 0, kSm3Size);
        return false;
    }
    return true;
}

std::string HexLower(const void* data, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    const auto* p = static_cast<const uint8_t*>(data);
    std::string out(2 * n, '\0');
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = kDigits[p[i] >> 4];
        out[2 * i + 1] = kDigits[p[i] & 0x0F];
    }
    return out;
}

std::string PasswordDigest(const char* a, size_t a_len, const char* b, size_t b_len) {
    uint8_t d[kSm3Size];
    // A null a is digested as empty input.
    Sm3Digest(a, a == nullptr ? 0 : a_len, d);
    std::string inner = HexLower(d, kSm3Size);
    if (b != nullptr) inner.append(b, b_len);
    Sm3Digest(inner.data(), inner.size(), d);
    return HexLower(d, kSm3Size);
}

}  // namespace ec

/*
 * Implements the suite table, the TLS 1.2 PRF, the reusable HMAC and AES-CBC key objects and the
 * log hex dump on OpenSSL 3 EVP calls. hmac_key and cbc_key keep their OpenSSL contexts for the
 * life of a key: SetKey builds or re-keys them, Begin restarts a record without re-keying, and
 * Update feeds data, with Final giving the HMAC tag. tls_prf drives a local hmac_key keyed once
 * with the secret. cbc_key's encrypting side also keeps an ECB context with the same key, which
 * Begin uses to steer the running chain onto each record's IV.
 */
#include "ec/tls/crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstring>

namespace ec {
namespace tls {

const suite_params kSuites[4] = {
    {kRsaAes256CbcSha256, 32, 32, true},
    {kRsaAes128CbcSha256, 32, 16, true},
    {kRsaAes256CbcSha, 20, 32, false},
    {kRsaAes128CbcSha, 20, 16, false},
};

// Linear search over the four entries; the pointer returned points into the static table and stays
// valid for the whole process.
const suite_params* FindSuite(uint16_t id) {
    for (const auto& s : kSuites)
        if (s.id == id) return &s;
    return nullptr;
}

namespace {

// Fetched once per process and kept until exit.
EVP_MAC* HmacAlgorithm() {
    // A function-local static fetches once, with the language's thread-safe initialisation; a
    // failed fetch stays null and every later SetKey that needs a new context fails.
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr);
    return mac;
}

}  // namespace

// ---- hmac_key -------------------------------------------------------------

hmac_key::~hmac_key() { EVP_MAC_CTX_free(ctx_); }

// The context is freed, so the next SetKey builds a new one.
void hmac_key::Clear() {
    EVP_MAC_CTX_free(ctx_);
    ctx_ = nullptr;
    keyed_ = false;
    mac_len_ = 0;
}

bool hmac_key::SetKey(const void* key, size_t len, bool sha256) {
    // Cleared first so any failure below leaves the object unkeyed, and Begin then refuses it.
    keyed_ = false;
    if (ctx_ == nullptr) {
        if (HmacAlgorithm() == nullptr) return false;
        ctx_ = EVP_MAC_CTX_new(HmacAlgorithm());
        if (ctx_ == nullptr) return false;
    }
    // The name goes in a writable local buffer because OSSL_PARAM_construct_utf8_string takes a
    // non-const char*; 8 bytes hold "SHA256" with its terminator.
    char digest[8];
    strcpy(digest, sha256 ? "SHA256" : "SHA1");
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    if (EVP_MAC_init(ctx_, static_cast<const unsigned char*>(key), len, params) != 1) return false;
    // Matches the digest output size; Final checks the tag length against it.
    mac_len_ = sha256 ? 32 : 20;
    keyed_ = true;
    return true;
}

bool hmac_key::Begin() {
    // A null key re-initialises the context with the key it already holds.
    return keyed_ && EVP_MAC_init(ctx_, nullptr, 0, nullptr) == 1;
}

bool hmac_key::Update(const void* data, size_t n) {
    // A zero-length update succeeds without calling OpenSSL, so null data is accepted when n is 0.
    return n == 0 || EVP_MAC_update(ctx_, static_cast<const unsigned char*>(data), n) == 1;
}

bool hmac_key::Final(uint8_t* out) {
    size_t got = 0;
    // The output size passed is mac_len_, and a tag of any other length counts as failure; `out`
    // must hold mac_len() bytes.
    return EVP_MAC_final(ctx_, out, &got, mac_len_) == 1 && got == mac_len_;
}

// ---- cbc_key --------------------------------------------------------------

cbc_key::~cbc_key() { Clear(); }

void cbc_key::Clear() {
    // OpenSSL free functions accept null, so Clear also works on an unkeyed or already cleared
    // object.
    EVP_CIPHER_CTX_free(ctx_);
    EVP_CIPHER_CTX_free(block_decrypt_);
    ctx_ = nullptr;
    block_decrypt_ = nullptr;
    OPENSSL_cleanse(last_, sizeof last_);
    keyed_ = false;
}

namespace {

// Keys `*ctx` (made when null, reset otherwise) with `cipher`, a zero IV and
// padding off.
bool KeyContext(EVP_CIPHER_CTX** ctx, const EVP_CIPHER* cipher, const void* key, bool encrypt) {
    if (*ctx == nullptr) {
        *ctx = EVP_CIPHER_CTX_new();
        if (*ctx == nullptr) return false;
    } else {
        // An existing context is reset and reused instead of allocating a new one on re-key.
        EVP_CIPHER_CTX_reset(*ctx);
    }
    // The zero IV only starts the chain; each record's real IV is steered in later by
    // cbc_key::Begin.
    static const uint8_t kZeroIv[16] = {};
    if (EVP_CipherInit_ex(*ctx, cipher, nullptr, static_cast<const unsigned char*>(key), kZeroIv,
                          encrypt ? 1 : 0) != 1)
        return false;
    // With padding off, input must be whole blocks and the output is exactly as long as the input,
    // which Run checks.
    EVP_CIPHER_CTX_set_padding(*ctx, 0);
    return true;
}

}  // namespace

bool cbc_key::SetKey(const void* key, size_t len, bool encrypt) {
    keyed_ = false;
    // The key length picks the AES variant: 32 bytes give AES-256, 16 give AES-128, and any other
    // length fails before a context is touched.
    const EVP_CIPHER* cipher = len == 32   ? EVP_aes_256_cbc()
                               : len == 16 ? EVP_aes_128_cbc()
                                           : nullptr;
    if (cipher == nullptr) return false;
    if (!KeyContext(&ctx_, cipher, key, encrypt)) return false;
    // Only encryption needs the raw block decryption Begin uses; a decrypting key frees any such
    // context left from an earlier encrypting use.
    if (encrypt) {
        if (!KeyContext(&block_decrypt_, len == 32 ? EVP_aes_256_ecb() : EVP_aes_128_ecb(), key,
                        false))
            return false;
    } else {
        EVP_CIPHER_CTX_free(block_decrypt_);
        block_decrypt_ = nullptr;
    }
    memset(last_, 0, sizeof last_);  // the chain starts from the zero IV
    encrypt_ = encrypt;
    keyed_ = true;
    return true;
}

bool cbc_key::Run(EVP_CIPHER_CTX* ctx, const uint8_t* in, size_t n, uint8_t* out) {
    int got = 0;
    // With padding off, one update must emit exactly n bytes; anything else is a failure.
    return EVP_CipherUpdate(ctx, out, &got, in, static_cast<int>(n)) == 1 &&
           static_cast<size_t>(got) == n;
}

bool cbc_key::Begin(const uint8_t* iv) {
    if (!keyed_) return false;
    uint8_t block[16];
    uint8_t dropped[16];
    if (encrypt_) {
        if (!Run(block_decrypt_, iv, 16, block)) return false;
        for (int i = 0; i < 16; ++i) block[i] ^= last_[i];
        // E(D(iv) xor last xor last) = iv: the chain now stands at `iv`.
        if (!Run(ctx_, block, 16, dropped)) return false;
        // last_ now equals the chain value, ready for the first Update or another Begin.
        memcpy(last_, iv, 16);
    } else {
        // A ciphertext block becomes the chain value of the block after it.
        if (!Run(ctx_, iv, 16, dropped)) return false;
    }
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(dropped, sizeof dropped);
    return true;
}

bool cbc_key::Update(const uint8_t* in, size_t n, uint8_t* out) {
    if (n == 0) return true;
    // A partial block would stay buffered in the context and shift the chain.
    if (!keyed_ || n % 16 != 0 || n > 0x7fffffff) return false;
    if (!Run(ctx_, in, n, out)) return false;
    // The last ciphertext block is the chain value for the next Begin; with out == in it is read
    // after Run has overwritten it with ciphertext.
    if (encrypt_) memcpy(last_, out + n - 16, 16);
    return true;
}

// ---- PRF ------------------------------------------------------------------

bool tls_prf(const void* secret, size_t secret_len, const void* seed, size_t seed_len, void* out,
             size_t out_len) {
    hmac_key h;
    if (!h.SetKey(secret, secret_len, true)) return false;
    uint8_t a[32];  // A(i)
    uint8_t block[32];
    auto* dst = static_cast<uint8_t*>(out);
    // A(1) = HMAC(secret, seed)
    if (!h.Begin() || !h.Update(seed, seed_len) || !h.Final(a)) return false;
    size_t done = 0;
    // For out_len 48 the loop runs twice: 32 bytes from the first block, 16 from the second, with
    // A advanced once between them.
    while (done < out_len) {
        // HMAC(secret, A(i) + seed)
        if (!h.Begin() || !h.Update(a, sizeof a) || !h.Update(seed, seed_len) || !h.Final(block))
            return false;
        size_t take = out_len - done < sizeof block ? out_len - done : sizeof block;
        memcpy(dst + done, block, take);
        done += take;
        // A(i+1) is computed only while more output is needed, so the last pass saves one HMAC.
        if (done < out_len) {
            // A(i+1) = HMAC(secret, A(i))
            if (!h.Begin() || !h.Update(a, sizeof a) || !h.Final(a)) return false;
        }
    }
    return true;
}

// ---- dump_hex -------------------------------------------------------------

char* dump_hex(const void* data, long n, char* text, size_t size) {
    if (text == nullptr) return nullptr;
    // With room for at least one byte the text is emptied first, so the early return below still
    // leaves a valid empty string.
    if (size > 0) text[0] = '\0';
    if (size <= 5 || n <= 0 || data == nullptr) return text;
    static const char kHex[] = "0123456789ABCDEF";
    const auto* p = static_cast<const uint8_t*>(data);
    size_t used = 0;
    for (long off = 0; off < n; off += 16) {
        // Room for a tab, 16 three-character hex columns, two three-blank gaps, up to 16 printable
        // characters and the newline: 1 + 48 + 6 + 16 + 1 = 72 of 73 bytes.
        char line[16 * 3 + 6 + 16 + 3];
        size_t k = 0;
        line[k++] = '\t';
        for (int c = 0; c < 16; ++c) {
            if (off + c < n) {
                line[k++] = kHex[p[off + c] >> 4];
                line[k++] = kHex[p[off + c] & 15];
                line[k++] = ' ';
            } else {
                // Columns past the data keep their width, so the printable part of a short last
                // line lines up with full lines.
                line[k++] = ' ';
                line[k++] = ' ';
                line[k++] = ' ';
            }
            if (c == 7 || c == 15) {
                line[k++] = ' ';
                line[k++] = ' ';
                line[k++] = ' ';
            }
        }
        // Only bytes actually present appear here, so a short last line ends earlier.
        for (int c = 0; c < 16 && off + c < n; ++c) {
            uint8_t b = p[off + c];
            line[k++] = (b >= 0x20 && b < 0x7f) ? static_cast<char>(b) : '.';
        }
        line[k++] = '\n';
        // The line and its terminator must fit; with size 100 the first 72-byte line fits, the
        // second would need 145 and ends the dump, so only whole lines appear.
        if (used + k + 1 > size) break;
        memcpy(text + used, line, k);
        used += k;
        text[used] = '\0';
    }
    return text;
}

}  // namespace tls
}  // namespace ec

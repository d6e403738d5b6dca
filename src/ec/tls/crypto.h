// Cryptographic building blocks of the gateway TLS client, over OpenSSL 3 libcrypto.
//
// - suite_params: the four AES-CBC suites the client offers, with their key
//   and MAC sizes.
// - tls_prf: the TLS 1.2 PRF (P_SHA256), whatever the suite.
// - hmac_key: one keyed HMAC context, re-initialised per use without re-keying.
// - cbc_key: one keyed AES-CBC context (padding off); only the IV changes per
//   record.
// - dump_hex: the hex dump used in the record layer's log lines.
//
// None of these take locks; an object is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct evp_mac_ctx_st EVP_MAC_CTX;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace ec {
namespace tls {

// Cipher suites, in the order the ClientHello offers them.
constexpr uint16_t kRsaAes256CbcSha256 = 0x003D;
constexpr uint16_t kRsaAes128CbcSha256 = 0x003C;
constexpr uint16_t kRsaAes256CbcSha = 0x0035;
constexpr uint16_t kRsaAes128CbcSha = 0x002F;

struct suite_params {
    uint16_t id;
    uint8_t mac_len;  // 20 (HMAC-SHA1) or 32 (HMAC-SHA256); also the MAC key size
    uint8_t key_len;  // AES key bytes: 16 or 32
    bool sha256;      // record MAC digest
};

// The four suites of the offer, in offer order.
extern const suite_params kSuites[4];

// Parameters of an offered suite; null for any other value.
const suite_params* FindSuite(uint16_t id);

// TLS 1.2 PRF with HMAC-SHA256: P_SHA256(secret, seed) cut to `out_len`
// bytes. The seed starts with the ASCII label (no terminator). False when
// an HMAC step fails.
bool tls_prf(const void* secret, size_t secret_len, const void* seed, size_t seed_len, void* out,
             size_t out_len);

// One HMAC key kept in a context for the life of a connection direction.
class hmac_key {
public:
    hmac_key() = default;
    ~hmac_key();
    hmac_key(const hmac_key&) = delete;
    hmac_key& operator=(const hmac_key&) = delete;

    // Keys the context with SHA-256 or SHA-1. False on failure (context unkeyed).
    bool SetKey(const void* key, size_t len, bool sha256);
    void Clear();
    bool keyed() const { return keyed_; }
    size_t mac_len() const { return mac_len_; }

    // Starts a new MAC with the same key; then Update any number of times and
    // Final into `out` (mac_len() bytes).
    bool Begin();
    bool Update(const void* data, size_t n);
    bool Final(uint8_t* out);

private:
    EVP_MAC_CTX* ctx_ = nullptr;
    bool keyed_ = false;
    size_t mac_len_ = 0;
};

// One AES-CBC key (128 or 256 bits) kept in a context, padding off.
//
// A record's IV is not loaded by initialising the context again (in OpenSSL 3
// that costs more than sealing a small record): the context runs as one CBC
// chain over every record, and Begin steers the chain so that the next block
// is chained to `iv`, as if the context had just been started with it.
// Decrypting, the IV is fed as one more ciphertext block (its output is
// dropped). Encrypting, the block fed is D(iv) xor the last ciphertext block,
// whose encryption is `iv` itself (dropped); D is the same key's block
// decryption, kept in a second context. The output is the same bytes as a
// fresh context started with `iv`.
class cbc_key {
public:
    cbc_key() = default;
    ~cbc_key();
    cbc_key(const cbc_key&) = delete;
    cbc_key& operator=(const cbc_key&) = delete;

    bool SetKey(const void* key, size_t len, bool encrypt);
    void Clear();
    bool keyed() const { return keyed_; }

    // Starts a record under `iv` (16 bytes); the key stays.
    bool Begin(const uint8_t* iv);
    // Processes whole 16-byte blocks: `n` must be a multiple of 16 (else
    // false, nothing processed). `out` may equal `in` but must not overlap it
    // otherwise.
    bool Update(const uint8_t* in, size_t n, uint8_t* out);

private:
    bool Run(EVP_CIPHER_CTX* ctx, const uint8_t* in, size_t n, uint8_t* out);

    EVP_CIPHER_CTX* ctx_ = nullptr;
    EVP_CIPHER_CTX* block_decrypt_ = nullptr;  // encrypting keys only: ECB, same key
    uint8_t last_[16] = {};                    // encrypting: the last ciphertext block
    bool keyed_ = false;
    bool encrypt_ = true;
};

// Hex dump for log lines. Empties `text` and fills it with lines of 16 bytes:
// a tab, each byte as two upper-case hex digits and a blank (three blanks past
// the end), three more blanks after the 8th and the 16th column, then the
// printable bytes (others as '.'), then a line end. Stops at the first line
// that would not fit `size` with its terminator. Returns `text`, unchanged when
// size <= 5 or n <= 0.
char* dump_hex(const void* data, long n, char* text, size_t size);

}  // namespace tls
}  // namespace ec

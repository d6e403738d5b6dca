// Record protection of the gateway TLS client per record, beside a plain
// OpenSSL EVP AES-CBC + HMAC baseline doing the same work (random IV, MAC over
// sequence number, header and content, least padding) in the same binary.
//
// Arguments: content bytes (64, 512, 16384) and suite (0x3D AES-256/SHA-256,
// 0x2F AES-128/SHA-1).
#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <cstring>
#include <vector>

#include "ec/tls/crypto.h"
#include "ec/tls/sessionclient.h"

namespace {

// Both roles over one set of secrets, so that one writes what the other reads.
#define INSTALL_KEYS()                                            \
    void Install(uint16_t suite) {                                \
        cipher_suite_ = suite;                                    \
        memset(master_secret_, 0x42, sizeof master_secret_);      \
        memset(client_random_, 0xC1, sizeof client_random_);      \
        memset(server_random_, 0x5E, sizeof server_random_);      \
        KeyExpansion();                                           \
        read_encrypted_ = write_encrypted_ = established_ = true; \
    }

// The writing role: Install (from INSTALL_KEYS) derives its keys from the same fixed secrets as
// Server, so what it encrypts Server can decrypt.
class Client : public ec::tls::sessionclient {
public:
    Client() : sessionclient(0, nullptr, nullptr) {}
    INSTALL_KEYS()
    const uint8_t* client_mac() const { return client_mac_key_; }
    const uint8_t* client_key() const { return client_write_key_; }
};

// The reading role; OnRecord does nothing and returns 0, so only DecryptRecord is exercised.
class Server : public ec::tls::session {
public:
    Server() : session(true, 1, nullptr, nullptr) {}
    INSTALL_KEYS()
    void RewindRead() { read_seq_ = 0; }
    int OnRecord(const uint8_t*, size_t, ec::bytes*, ec::bytes*) override { return 0; }
};

// Dereferences FindSuite's result unchecked, so the second argument must be a known suite; Sizes
// registers only 0x3D and 0x2F.
const ec::tls::suite_params& Suite(const benchmark::State& st) {
    return *ec::tls::FindSuite(static_cast<uint16_t>(st.range(1)));
}

// ---- plain EVP baseline ------------------------------------------------------

struct Baseline {
    EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
    EVP_MAC* mac_alg = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* mac = EVP_MAC_CTX_new(mac_alg);
    // HMAC bytes per record, taken from the suite.
    size_t mac_len;
    uint64_t seq = 0;
    // Staging area for content, MAC and padding: 16384 + 64 covers the largest content plus at
    // most 32 MAC bytes and 16 padding bytes.
    std::vector<uint8_t> plain = std::vector<uint8_t>(16384 + 64);
    uint8_t ivs[1024];
    // Starting at sizeof ivs makes the first NextIv refill the pool.
    size_t iv_used = sizeof ivs;

    // IVs from RAND_bytes a kilobyte at a time, as the client draws them (one
    // RAND_bytes call per record would cost more than the record).
    void NextIv(uint8_t* iv) {
        // Refills once fewer than 16 bytes remain, so one RAND_bytes call serves 64 IVs.
        if (iv_used + 16 > sizeof ivs) {
            RAND_bytes(ivs, sizeof ivs);
            iv_used = 0;
        }
        memcpy(iv, ivs + iv_used, 16);
        iv_used += 16;
    }

    Baseline(const ec::tls::suite_params& s, const uint8_t* key, const uint8_t* mac_key)
        : mac_len(s.mac_len) {
        // Cipher and key are fixed here; only the IV changes per record. Padding is off on both
        // contexts because Encrypt adds TLS padding itself, which keeps every length a multiple of
        // 16.
        const EVP_CIPHER* c = s.key_len == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc();
        EVP_EncryptInit_ex(enc, c, nullptr, key, nullptr);
        EVP_CIPHER_CTX_set_padding(enc, 0);
        EVP_DecryptInit_ex(dec, c, nullptr, key, nullptr);
        EVP_CIPHER_CTX_set_padding(dec, 0);
        char digest[8];
        // OSSL_PARAM_construct_utf8_string takes a non-const char*, hence the writable copy; 8
        // bytes hold "SHA256" and its terminator.
        strcpy(digest, s.sha256 ? "SHA256" : "SHA1");
        OSSL_PARAM p[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                          OSSL_PARAM_construct_end()};
        EVP_MAC_init(mac, mac_key, s.mac_len, p);
    }
    ~Baseline() {
        EVP_CIPHER_CTX_free(enc);
        EVP_CIPHER_CTX_free(dec);
        EVP_MAC_CTX_free(mac);
        EVP_MAC_free(mac_alg);
    }

    // Builds the 13-byte MAC header: big-endian sequence, type, version 3.3 and content length.
    // For example, seq 1 and n 512 give 00..01 17 03 03 02 00.
    void Mac(uint8_t type, const uint8_t* content, size_t n, uint8_t* out) {
        uint8_t head[13];
        for (int i = 0; i < 8; ++i) head[i] = static_cast<uint8_t>(seq >> (56 - 8 * i));
        head[8] = type;
        head[9] = 3;
        head[10] = 3;
        head[11] = static_cast<uint8_t>(n >> 8);
        head[12] = static_cast<uint8_t>(n);
        size_t got;
        // A null key restarts the MAC with the key given in the constructor.
        EVP_MAC_init(mac, nullptr, 0, nullptr);
        EVP_MAC_update(mac, head, sizeof head);
        EVP_MAC_update(mac, content, n);
        EVP_MAC_final(mac, out, &got, mac_len);
    }

    // header | IV | AES-CBC(content | MAC | padding)
    size_t Encrypt(const uint8_t* content, size_t n, uint8_t* rec) {
        memcpy(plain.data(), content, n);
        Mac(23, content, n, plain.data() + n);
        // Padding fills up to a 16-byte boundary with pad + 1 bytes of value pad. For n 64 and MAC
        // 32, 96 % 16 = 0 gives pad 15 and len 112; for n 512 and MAC 20, 532 % 16 = 4 gives pad
        // 11 and len 544.
        size_t pad = 15 - (n + mac_len) % 16;
        memset(plain.data() + n + mac_len, static_cast<int>(pad), pad + 1);
        size_t len = n + mac_len + pad + 1;
        rec[0] = 23;
        rec[1] = rec[2] = 3;
        // The record length counts the 16-byte IV before the ciphertext.
        rec[3] = static_cast<uint8_t>((len + 16) >> 8);
        rec[4] = static_cast<uint8_t>(len + 16);
        NextIv(rec + 5);
        int out = 0;
        // Re-initialised with only the IV. Ciphertext goes after the 5-byte header and 16-byte IV,
        // hence rec + 21.
        EVP_EncryptInit_ex(enc, nullptr, nullptr, nullptr, rec + 5);
        EVP_EncryptUpdate(enc, rec + 21, &out, plain.data(), static_cast<int>(len));
        // The sequence advances per record, as in the client, so each iteration MACs a new header.
        ++seq;
        return 21 + len;
    }

    // Decrypts in place, reads pad from the last plaintext byte and strips pad + 1 and mac_len to
    // find the content length. It recomputes the MAC at the current seq and compares with
    // CRYPTO_memcmp; m holds the largest MAC, 32 bytes.
    bool Decrypt(uint8_t* rec, size_t len) {
        int out = 0;
        uint8_t* body = rec + 21;
        size_t clen = len - 21;
        EVP_DecryptInit_ex(dec, nullptr, nullptr, nullptr, rec + 5);
        EVP_DecryptUpdate(dec, body, &out, body, static_cast<int>(clen));
        size_t pad = body[clen - 1];
        size_t n = clen - pad - 1 - mac_len;
        uint8_t m[32];
        Mac(23, body, n, m);
        return CRYPTO_memcmp(m, body + n, mac_len) == 0;
    }
};

// A deterministic byte pattern (i * 31, truncated) so both implementations encrypt the same
// content.
std::vector<uint8_t> Content(size_t n) {
    std::vector<uint8_t> c(n);
    for (size_t i = 0; i < n; ++i) c[i] = static_cast<uint8_t>(i * 31);
    return c;
}

void SetCounters(benchmark::State& st) {
    // Throughput counts content bytes only, not header, IV, MAC or padding.
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * st.range(0));
}

// ---- benchmarks --------------------------------------------------------------

void BM_TlsEncrypt(benchmark::State& st) {
    Client c;
    c.Install(static_cast<uint16_t>(st.range(1)));
    auto content = Content(static_cast<size_t>(st.range(0)));
    ec::bytes out;
    // Reserved once before timing for one record plus its overhead; each iteration clears the
    // buffer and writes a single record.
    out.Reserve(content.size() + ec::tls::kRecordOverhead);
    for (auto _ : st) {
        out.clear();
        benchmark::DoNotOptimize(c.EncryptRecord(&out, 23, content.data(), content.size()));
    }
    SetCounters(st);
}

void BM_EvpEncrypt(benchmark::State& st) {
    Client c;
    c.Install(static_cast<uint16_t>(st.range(1)));
    Baseline b(Suite(st), c.client_key(), c.client_mac());
    auto content = Content(static_cast<size_t>(st.range(0)));
    // Encrypt writes 21 + len bytes, so kRecordOverhead must cover the header, IV, MAC and
    // padding.
    std::vector<uint8_t> rec(content.size() + ec::tls::kRecordOverhead);
    for (auto _ : st)
        benchmark::DoNotOptimize(b.Encrypt(content.data(), content.size(), rec.data()));
    SetCounters(st);
}

// One record from the client, decrypted by the server role again and again
// (its copy restored each time: decryption works in place).
void BM_TlsDecrypt(benchmark::State& st) {
    Client c;
    c.Install(static_cast<uint16_t>(st.range(1)));
    Server s;
    s.Install(static_cast<uint16_t>(st.range(1)));
    auto content = Content(static_cast<size_t>(st.range(0)));
    ec::bytes wire;
    // Encrypted once, at the client's sequence 0, before timing.
    c.EncryptRecord(&wire, 23, content.data(), content.size());
    std::vector<uint8_t> work(wire.size());
    for (auto _ : st) {
        // Decryption overwrites the ciphertext, so the record is copied back first.
        memcpy(work.data(), wire.data(), wire.size());
        s.RewindRead();
        const uint8_t* plain;
        size_t plain_len;
        if (!s.DecryptRecord(work.data(), work.size(), &plain, &plain_len)) st.SkipWithError("MAC");
        benchmark::DoNotOptimize(plain);
    }
    SetCounters(st);
}

void BM_EvpDecrypt(benchmark::State& st) {
    Client c;
    c.Install(static_cast<uint16_t>(st.range(1)));
    Baseline b(Suite(st), c.client_key(), c.client_mac());
    auto content = Content(static_cast<size_t>(st.range(0)));
    std::vector<uint8_t> wire(content.size() + ec::tls::kRecordOverhead);
    // Encrypting once leaves b.seq at 1; the loop resets it to 0 so Decrypt's MAC uses the
    // sequence this record was sent with.
    size_t len = b.Encrypt(content.data(), content.size(), wire.data());
    std::vector<uint8_t> work(len);
    for (auto _ : st) {
        memcpy(work.data(), wire.data(), len);
        b.seq = 0;
        if (!b.Decrypt(work.data(), len)) st.SkipWithError("MAC");
    }
    SetCounters(st);
}

// Registers six {content bytes, suite} pairs: three sizes for each suite.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t suite : {0x3D, 0x2F})
        for (int64_t n : {64, 512, 16384}) b->Args({n, suite});
}

BENCHMARK(BM_TlsEncrypt)->Apply(Sizes);
BENCHMARK(BM_EvpEncrypt)->Apply(Sizes);
BENCHMARK(BM_TlsDecrypt)->Apply(Sizes);
BENCHMARK(BM_EvpDecrypt)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();

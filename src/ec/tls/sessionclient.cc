/*
 * Runs the client half of a TLS 1.2 RSA handshake on top of the session's record layer.
 * ParseRecords hands each whole record to OnRecord, which routes ChangeCipherSpec, alerts,
 * handshake payloads and application data. OnHandshake reassembles handshake messages in hs_buf_
 * across records and passes each whole one to OnMessage, which checks it against step_ and
 * dispatches it. Accepted messages are copied into the handshake store so VerifyData can hash the
 * transcript. MakeClientHello must run first to set the client random and store the ClientHello; a
 * verified server Finished frees the store and marks the session established.
 */
#include "ec/tls/sessionclient.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstring>

#include "ec/log.h"

namespace ec {
namespace tls {

namespace {

// Initial capacity of hs_buf_: room for the largest accepted message (16384-byte body plus 4-byte
// header) with slack. OnHandshake calls Shrink once the capacity has grown past it.
constexpr size_t kHandshakeBufferReserve = 18432;
// A header announcing a longer body fails at once, without waiting for the rest of the message.
constexpr size_t kMaxHandshakeBody = 16384;

// Handshake message types.
constexpr uint8_t kServerHello = 2;
constexpr uint8_t kCertificate = 11;
constexpr uint8_t kServerKeyExchange = 12;
constexpr uint8_t kCertificateRequest = 13;
constexpr uint8_t kServerHelloDone = 14;
constexpr uint8_t kClientKeyExchange = 16;
constexpr uint8_t kFinished = 20;

// Sent by CheckServerFinished when the server's verify data does not match.
constexpr uint8_t kAlertHandshakeFailure = 40;

// Reads the 24-bit big-endian length of handshake headers; for example 00 01 02 gives 258.
inline size_t U24(const uint8_t* p) {
    return (static_cast<size_t>(p[0]) << 16) | (static_cast<size_t>(p[1]) << 8) | p[2];
}

// Replaces the slot's contents with the message. When len exceeds the slot, it returns false and
// leaves the slot untouched, e.g. a 300-byte ServerHello against the 256-byte slot.
template <size_t N>
bool Store(fixbuf<N>* buf, const uint8_t* msg, size_t len) {
    if (len > N) return false;
    buf->Reset();
    buf->Append(msg, len);
    return true;
}

}  // namespace

sessionclient::sessionclient(uint32_t ucid, memory* pool, ilog* log)
    : session(false, ucid, pool, log), hs_buf_(pool) {
    // Reserved up front so the handshake messages fit without the buffer growing.
    hs_buf_.Reserve(kHandshakeBufferReserve);
}

// Releases the OpenSSL certificate and key still held; the base destructor does the rest.
sessionclient::~sessionclient() { DropServerKey(); }

// EVP_PKEY_free and X509_free do nothing on null, and the pointers are cleared, so repeated calls
// from Reset, the destructor and OnCertificate are harmless.
void sessionclient::DropServerKey() {
    EVP_PKEY_free(server_pkey_);
    server_pkey_ = nullptr;
    X509_free(server_cert_);
    server_cert_ = nullptr;
}

void sessionclient::Reset() {
    session::Reset();
    DropServerKey();
    hs_buf_.clear();
    // Back to expecting a ServerHello, which needs a new MakeClientHello to have set the client
    // random and stored the ClientHello.
    step_ = step::server_hello;
    seen_key_exchange_ = false;
    seen_cert_request_ = false;
}

// A zero len installs no pin in effect, since OnCertificate checks only when pin_len_ is above
// zero.
bool sessionclient::SetPin(const uint8_t* key, size_t len) {
    if (len > kMaxPinnedKey) return false;
    memcpy(pin_, key, len);
    pin_len_ = static_cast<uint32_t>(len);
    return true;
}

// ---- records --------------------------------------------------------------

int sessionclient::OnRecord(const uint8_t* rec, size_t len, bytes* out, bytes* app) {
    // Relies on len covering the 5-byte header; n is already the plain content length when reading
    // is encrypted.
    const uint8_t* content = rec + kRecordHeader;
    const size_t n = len - kRecordHeader;
    switch (rec[0]) {
        case kChangeCipherSpec:
            // Only once, right after our flight, and not inside a handshake message.
            if (step_ != step::change_cipher_spec || !hs_buf_.empty()) {
                if (log_ != nullptr)
                    log_->Add(kLogErr, "TLS client change_cipher_spec out of order, size=%zu", len);
                return kParseFailed;
            }
            // From here ParseRecords decrypts with the read keys. The read sequence restarts at
            // zero, so the server Finished is authenticated with sequence 0.
            read_encrypted_ = true;
            read_seq_ = 0;
            step_ = step::finished;
            if (log_ != nullptr) log_->Add(kLogDbg, "TLS client server change_cipher_spec");
            return kParseNothing;
        case kAlert:
            // A peer's alert, fatal or not, is only logged; its close follows.
            if (log_ != nullptr) {
                char text[512];
                // A -1 stands for a level or description byte missing from a short alert.
                log_->Add(kLogWrn,
                          "TLS client Alert level = %d, AlertDescription = %d,size = %zu\n%s",
                          n > 0 ? content[0] : -1, n > 1 ? content[1] : -1, len,
                          dump_hex(rec, static_cast<long>(len), text, sizeof text));
            }
            return kParseNothing;
        case kHandshake:
            return OnHandshake(content, n, out);
        default:  // kApplicationData: only from an authenticated, finished handshake
            if (!established_) {
                if (log_ != nullptr)
                    log_->Add(kLogErr, "TLS client application data before the handshake, size=%zu",
                              len);
                return kParseFailed;
            }
            // Reached only after CheckServerFinished succeeded, since established_ is set nowhere
            // else in this code.
            app->Append(content, n);
            return kParseAppData;
    }
}

int sessionclient::OnHandshake(const uint8_t* payload, size_t n, bytes* out) {
    // store_ is null once CheckServerFinished freed it, so no transcript could be kept for a new
    // message.
    if (step_ == step::done || store_ == nullptr) {
        if (log_ != nullptr)
            log_->Add(kLogErr, "TLS client handshake record after the handshake, size=%zu", n);
        return kParseFailed;
    }
    // The payload is appended first because one message may span records and one record may hold
    // several messages.
    hs_buf_.Append(payload, n);
    int result = kParseNothing;
    size_t off = 0;
    // Example: 51 bytes of ServerHello followed by 3 bytes of the next header. The first pass
    // handles the ServerHello, the 3-byte remainder ends the loop, and Erase keeps it for the next
    // record.
    while (hs_buf_.size() - off >= 4) {
        const uint8_t* msg = hs_buf_.data() + off;
        const size_t body = U24(msg + 1);
        if (body > kMaxHandshakeBody) {
            if (log_ != nullptr)
                log_->Add(kLogErr, "TLS client handshake message too long, size=%zu", body + 4);
            hs_buf_.clear();
            return kParseFailed;
        }
        if (hs_buf_.size() - off < body + 4) break;
        int r = OnMessage(msg, body + 4, out);
        // The partial buffer is discarded; `out` may already hold the alert written by
        // CheckServerFinished.
        if (r < 0) {
            hs_buf_.clear();
            return kParseFailed;
        }
        // kParseFinished is kept over later results. Any message after the Finished in the same
        // buffer fails, since step_ is then done.
        if (r == kParseFinished) result = kParseFinished;
        off += body + 4;
    }
    hs_buf_.Erase(0, off);
    // Runs only while bytes remain pending; the buffer keeps its larger capacity otherwise.
    if (!hs_buf_.empty() && hs_buf_.capacity() > kHandshakeBufferReserve) hs_buf_.Shrink();
    return result;
}

int sessionclient::OnMessage(const uint8_t* msg, size_t len, bytes* out) {
    // Used for the log lines only.
    const unsigned size = static_cast<unsigned>(len);
    const uint8_t type = msg[0];
    bool in_order;
    switch (type) {
        case kServerHello:
            in_order = step_ == step::server_hello;
            break;
        case kCertificate:
            in_order = step_ == step::certificate;
            break;
        case kServerKeyExchange:
            // ServerKeyExchange comes at most once and only before a CertificateRequest, which
            // itself comes once. Neither moves step_, so ServerHelloDone is still expected.
            in_order =
                step_ == step::server_hello_done && !seen_key_exchange_ && !seen_cert_request_;
            break;
        case kCertificateRequest:
            in_order = step_ == step::server_hello_done && !seen_cert_request_;
            break;
        case kServerHelloDone:
            in_order = step_ == step::server_hello_done;
            break;
        case kFinished:
            in_order = step_ == step::finished;
            break;
        default:
            if (log_ != nullptr) log_->Add(kLogErr, "TLS client unkown msgtype = %u", type);
            return kParseFailed;
    }
    if (!in_order) {
        if (log_ != nullptr)
            log_->Add(kLogErr, "TLS client handshake msgtype = %u out of order, size=%u", type,
                      size);
        return kParseFailed;
    }
    switch (type) {
        case kServerHello:
            if (!OnServerHello(msg, len)) {
                if (log_ != nullptr)
                    log_->Add(kLogDbg, "TLS client sever hello package error, size=%u", size);
                return kParseFailed;
            }
            step_ = step::certificate;
            return kParseNothing;
        case kCertificate:
            if (!OnCertificate(msg, len)) return kParseFailed;
            step_ = step::server_hello_done;
            return kParseNothing;
        case kServerKeyExchange:
            // Not stored and not hashed: such a server cannot finish the handshake.
            seen_key_exchange_ = true;
            if (log_ != nullptr)
                log_->Add(kLogDbg, "TLS client hsk_server_key_exchange size=%u", size);
            return kParseNothing;
        case kCertificateRequest:
            seen_cert_request_ = true;
            if (log_ != nullptr)
                log_->Add(kLogDbg, "TLS client hsk_certificate_request size=%u", size);
            return kParseNothing;
        case kServerHelloDone:
            if (!OnServerHelloDone(msg, len, out)) return kParseFailed;
            step_ = step::change_cipher_spec;
            return kParseNothing;
        default:  // kFinished
            if (log_ != nullptr) log_->Add(kLogDbg, "TLS client hsk_finished size=%u", size);
            if (!CheckServerFinished(msg, len, out)) return kParseFailed;
            if (log_ != nullptr) log_->Add(kLogDbg, "TLS client server hsk_finished chech success");
            // established_ lets OnRecord accept application data, and ParseRecords reports
            // kParseFinished.
            established_ = true;
            step_ = step::done;
            return kParseFinished;
    }
}

// ---- client messages --------------------------------------------------------

bool sessionclient::MakeClientHello(bytes* out) {
    // Each call draws a fresh client random, even when the store is missing.
    if (RAND_bytes(client_random_, sizeof client_random_) != 1) return false;
    if (store_ == nullptr) return false;
    auto& ch = store_->client_hello;
    ch.Reset();
    // 6 header bytes, 32 random and 13 tail bytes make 51: the body length 0x2F (47) plus the
    // 4-byte header.
    static const uint8_t kHead[6] = {1, 0, 0, 0x2F, 3, 3};
    static const uint8_t kTail[13] = {0,    0,    8,    0x00, 0x3D, 0x00, 0x3C,
                                      0x00, 0x35, 0x00, 0x2F, 0x00, 0x10};
    ch.PutBytes(kHead, sizeof kHead);
    ch.PutBytes(client_random_, sizeof client_random_);
    ch.PutBytes(kTail, sizeof kTail);
    // Goes out encrypted only when write keys are already active, otherwise as a plain record.
    return write_encrypted_ ? WriteEncrypted(out, kHandshake, ch.Data(), ch.size)
                            : WritePlain(out, kHandshake, ch.Data(), ch.size);
}

bool sessionclient::OnServerHello(const uint8_t* msg, size_t len) {
    // Stored whole before parsing so the transcript hash covers the exact received bytes.
    if (!Store(&store_->server_hello, msg, len)) return false;
    // header 4, version 2, random 32, session id length 1, session id, suite 2
    if (len < 39) return false;
    const size_t sid = msg[38];
    // The suite sits at offsets 39+sid and 40+sid; a 32-byte session id needs at least 73 bytes.
    if (len < 41 + sid) return false;
    memcpy(server_random_, msg + 6, sizeof server_random_);
    cipher_suite_ = static_cast<uint16_t>((msg[39 + sid] << 8) | msg[40 + sid]);
    // Rejects any suite the lookup does not know, so SplitKeyBlock and the record keys only see
    // known suites.
    if (FindSuite(cipher_suite_) == nullptr) {
        if (log_ != nullptr)
            log_->Add(kLogErr, "TLS client server chose cipher suite 0x%04X, not offered",
                      cipher_suite_);
        return false;
    }
    return true;
}

bool sessionclient::OnCertificate(const uint8_t* msg, size_t len) {
    if (!Store(&store_->certificate, msg, len)) return false;
    // header 4, list length 3 (unused), first certificate length 3, DER
    if (len < 10) return false;
    const size_t cert_len = U24(msg + 7);
    // After the check above, len - 10 cannot wrap. The first certificate must fit within the
    // message; the list length at bytes 4-6 is ignored.
    if (cert_len > len - 10) return false;
    const unsigned char* der = msg + 10;
    // From here on, every failing path frees cert.
    X509* cert = d2i_X509(nullptr, &der, static_cast<long>(cert_len));
    if (cert == nullptr) return false;
    if (pin_len_ > 0) {
        // Only the public-key bits are compared, so any certificate carrying the pinned key
        // passes.
        const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(cert);
        if (bits == nullptr || static_cast<uint32_t>(bits->length) != pin_len_ ||
            memcmp(bits->data, pin_, pin_len_) != 0) {
            if (log_ != nullptr) log_->Add(kLogErr, "TLS client server key does not match the pin");
            X509_free(cert);
            return false;
        }
    }
    // X509_get_pubkey returns a new reference, owned from here and released by DropServerKey.
    EVP_PKEY* key = X509_get_pubkey(cert);
    if (key == nullptr || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        if (log_ != nullptr) log_->Add(kLogErr, "TLS client server key is not RSA");
        EVP_PKEY_free(key);
        X509_free(cert);
        return false;
    }
    // The previous key is dropped only once the new one is fully accepted.
    DropServerKey();
    server_cert_ = cert;
    server_pkey_ = key;
    return true;
}

bool sessionclient::OnServerHelloDone(const uint8_t* msg, size_t len, bytes* out) {
    // Order matters: MakeClientKeyExchange derives the master secret and keys, and
    // MakeClientFinished hashes the stored ClientKeyExchange before switching write encryption on.
    // So the flight is ClientKeyExchange and ChangeCipherSpec plain, then the encrypted Finished.
    if (!Store(&store_->server_hello_done, msg, len)) return false;
    if (!MakeClientKeyExchange(out)) return false;
    static const uint8_t kChange = 1;
    WritePlain(out, kChangeCipherSpec, &kChange, 1);
    return MakeClientFinished(out);
}

bool sessionclient::MakeClientKeyExchange(bytes* out) {
    uint8_t premaster[48];
    // The premaster starts with the version bytes 03 03, followed by 46 random bytes.
    premaster[0] = 3;
    premaster[1] = 3;
    if (RAND_bytes(premaster + 2, 46) != 1) return false;
    static const char kLabel[] = "master secret";
    // Label (13 bytes), client random, then server random: 77 bytes.
    uint8_t seed[sizeof kLabel - 1 + 64];
    memcpy(seed, kLabel, sizeof kLabel - 1);
    memcpy(seed + sizeof kLabel - 1, client_random_, 32);
    memcpy(seed + sizeof kLabel - 1 + 32, server_random_, 32);
    // The master secret and key block are derived before the server key is checked; a missing key
    // still fails below.
    bool ok = tls_prf(premaster, sizeof premaster, seed, sizeof seed, master_secret_,
                      sizeof master_secret_) &&
              KeyExpansion();
    if (!ok || server_pkey_ == nullptr) {
        OPENSSL_cleanse(premaster, sizeof premaster);
        return false;
    }
    // The RSA output must fit the message store: keys above 4096 bits are
    // refused before encrypting.
    const int key_size = EVP_PKEY_get_size(server_pkey_);
    if (key_size <= 0 || static_cast<size_t>(key_size) > kMaxRsaOutput) {
        if (log_ != nullptr)
            log_->Add(kLogErr, "TLS client server RSA key of %d bytes is above %zu", key_size,
                      kMaxRsaOutput);
        OPENSSL_cleanse(premaster, sizeof premaster);
        return false;
    }
    // 10 | length (3) | RSA output, without the 2-byte length of RFC 5246.
    uint8_t msg[4 + kMaxRsaOutput];
    size_t enc_len = kMaxRsaOutput;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(server_pkey_, nullptr);
    // PKCS#1 v1.5 padding; enc_len goes in as the room available and comes back as the output
    // length.
    ok = ctx != nullptr && EVP_PKEY_encrypt_init(ctx) == 1 &&
         EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
         EVP_PKEY_encrypt(ctx, msg + 4, &enc_len, premaster, sizeof premaster) == 1 &&
         enc_len <= kMaxRsaOutput;
    EVP_PKEY_CTX_free(ctx);
    // The premaster is wiped on every path once it has been used.
    OPENSSL_cleanse(premaster, sizeof premaster);
    if (!ok) return false;
    msg[0] = kClientKeyExchange;
    // The 24-bit body length is the RSA output length, e.g. 256 for a 2048-bit key, giving 00 01
    // 00.
    msg[1] = static_cast<uint8_t>(enc_len >> 16);
    msg[2] = static_cast<uint8_t>(enc_len >> 8);
    msg[3] = static_cast<uint8_t>(enc_len);
    if (!Store(&store_->client_key_exchange, msg, 4 + enc_len)) return false;
    return WritePlain(out, kHandshake, msg, 4 + enc_len);
}

bool sessionclient::VerifyData(const char* label, bool with_client_finished, uint8_t* out) {
    // Both labels are 15 bytes, so the label and the 32-byte hash fill 47 of the 64 bytes.
    uint8_t seed[32 + 32];
    const size_t label_len = strlen(label);
    memcpy(seed, label, label_len);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    unsigned hash_len = 0;
    bool ok = md != nullptr && EVP_DigestInit_ex(md, EVP_sha256(), nullptr) == 1;
    const handshake_store& s = *store_;
    // Once a step fails, ok stays false and later updates are skipped.
    auto add = [&](const auto& buf) { ok = ok && EVP_DigestUpdate(md, buf.Data(), buf.size) == 1; };
    // Transcript order. ServerKeyExchange and CertificateRequest are never stored, so they are not
    // hashed.
    add(s.client_hello);
    add(s.server_hello);
    add(s.certificate);
    add(s.server_hello_done);
    add(s.client_key_exchange);
    // The server Finished covers the client Finished; the client's own verify data does not.
    if (with_client_finished) add(s.client_finished);
    ok = ok && EVP_DigestFinal_ex(md, seed + label_len, &hash_len) == 1 && hash_len == 32;
    EVP_MD_CTX_free(md);
    uint8_t full[32];
    ok = ok && tls_prf(master_secret_, sizeof master_secret_, seed, label_len + 32, full, 32);
    // Only the first 12 bytes of the 32-byte PRF output become verify data.
    if (ok) memcpy(out, full, 12);
    return ok;
}

bool sessionclient::MakeClientFinished(bytes* out) {
    // Type 20 with body length 12: 16 bytes in all.
    uint8_t msg[16] = {kFinished, 0, 0, 12};
    if (!VerifyData("client finished", false, msg + 4)) return false;
    // The sequence reset and write encryption come before EncryptRecord, so the Finished is the
    // first encrypted record, with sequence 0.
    write_seq_ = 0;
    write_encrypted_ = true;
    if (EncryptRecord(out, kHandshake, msg, sizeof msg) < 0) return false;
    // Stored after encryption so CheckServerFinished can include it in the server hash.
    return Store(&store_->client_finished, msg, sizeof msg);
}

bool sessionclient::CheckServerFinished(const uint8_t* msg, size_t len, bytes* out) {
    uint8_t want[12];
    if (!VerifyData("server finished", true, want)) return false;
    // A short message fails like a mismatch. CRYPTO_memcmp compares in time independent of where
    // the bytes differ.
    if (len < 16 || CRYPTO_memcmp(msg + 4, want, sizeof want) != 0) {
        PutAlert(out, kAlertHandshakeFailure);
        return false;
    }
    // With the store freed, any later handshake record fails in OnHandshake.
    FreeHandshakeStore();
    return true;
}

// ---- pinning ----------------------------------------------------------------

bool load_pinned_key(const char* path, fixbuf<8192>* key) {
    if (path == nullptr) return false;
    FILE* f = fopen(path, "rb");
    if (f == nullptr) return false;
    static constexpr size_t kMax = 8192;
    auto* buf = new (std::nothrow) unsigned char[kMax];
    if (buf == nullptr) {
        fclose(f);
        return false;
    }
    const size_t n = fread(buf, 1, kMax, f);
    fclose(f);
    bool ok = false;
    // A read filling all 8192 bytes is refused, since the file may be longer.
    if (n > 0 && n < kMax) {
        const unsigned char* p = buf;
        X509* cert = d2i_X509(nullptr, &p, static_cast<long>(n));
        if (cert != nullptr) {
            const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(cert);
            // Only a non-empty key that fits the 8192-byte buffer is copied.
            if (bits != nullptr && bits->length > 0 && static_cast<size_t>(bits->length) <= kMax) {
                key->Reset();
                key->Append(bits->data, static_cast<size_t>(bits->length));
                ok = true;
            }
            X509_free(cert);
        }
    }
    delete[] buf;
    return ok;
}

bool initca(sessionclient* client, const char* path) {
    if (client == nullptr) return false;
    auto* key = new (std::nothrow) fixbuf<8192>();
    if (key == nullptr) return false;
    // SetPin refuses keys over 1024 bytes even when loading succeeded; the earlier pin then stays.
    bool ok = load_pinned_key(path, key) && client->SetPin(key->Data(), key->size);
    delete key;
    return ok;
}

}  // namespace tls
}  // namespace ec

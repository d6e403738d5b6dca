/*
 * Runs the TLS 1.2 record layer of one connection: incoming bytes are buffered into whole records,
 * decrypted and MAC-checked once read protection is on, and each plain record goes to OnRecord;
 * outgoing data is framed as plain or AES-CBC plus HMAC records. The handshake transcript lives in
 * a handshake_store placed in pool memory, freed by the destructor and reset or re-created by
 * Reset between connections. KeyExpansion stretches the master secret with the PRF into a key
 * block, splits it by the chosen suite and keys the two MAC and two cipher objects by role.
 * Per-direction sequence numbers feed every MAC.
 */
#include "ec/tls/session.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "ec/log.h"
#include "ec/memory.h"

namespace ec {
namespace tls {

// The store is allocated as one pool block of this size, so a change in its layout fails the build
// here.
static_assert(sizeof(handshake_store) == 19168, "handshake store is one 19168-byte block");

namespace {

constexpr size_t kRecordBufferReserve = 20480;
constexpr size_t kIvLen = 16;
constexpr size_t kMinEncryptedRecord = 53;  // header, IV and one 32-byte ciphertext

// Only the low 16 bits of v are written, high byte first.
inline void PutU16(uint8_t* p, size_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

// Record header: type, version bytes 3 and 3 (TLS 1.2) and the 16-bit length.
inline void PutHeader(uint8_t* p, uint8_t type, size_t len) {
    p[0] = type;
    p[1] = 3;
    p[2] = 3;
    PutU16(p + 3, len);
}

}  // namespace

void handshake_store::ResetAll() {
    server_hello.Reset();
    certificate.Reset();
    server_hello_done.Reset();
    client_hello.Reset();
    client_key_exchange.Reset();
    client_finished.Reset();
}

session::session(bool server_role, uint32_t ucid, memory* pool, ilog* log)
    : ucid_(ucid), pool_(pool), log_(log), server_role_(server_role), record_(pool) {
    // Reserved up front so typical records do not make the buffer reallocate; a failed store
    // allocation leaves store_ null for Reset to retry.
    record_.Reserve(kRecordBufferReserve);
    AllocHandshakeStore();
}

session::~session() {
    FreeHandshakeStore();
    ClearSecrets();
}

bool session::AllocHandshakeStore() {
    if (store_ != nullptr) return true;
    void* p = mem_alloc(pool_, sizeof(handshake_store), nullptr);
    if (p == nullptr) return false;
    // Placement new on pool memory: the store must be destroyed explicitly and its block returned
    // with mem_free, as FreeHandshakeStore does.
    store_ = new (p) handshake_store();
    return true;
}

void session::FreeHandshakeStore() {
    if (store_ == nullptr) return;
    // The store keeps the handshake transcript, premaster-derived data never.
    store_->~handshake_store();
    mem_free(pool_, store_);
    store_ = nullptr;
}

void session::ClearSecrets() {
    // OPENSSL_cleanse wipes the key material in a way the compiler cannot drop; the randoms are
    // zeroed with plain memset.
    OPENSSL_cleanse(key_block_, sizeof key_block_);
    OPENSSL_cleanse(client_mac_key_, sizeof client_mac_key_);
    OPENSSL_cleanse(server_mac_key_, sizeof server_mac_key_);
    OPENSSL_cleanse(client_write_key_, sizeof client_write_key_);
    OPENSSL_cleanse(server_write_key_, sizeof server_write_key_);
    OPENSSL_cleanse(master_secret_, sizeof master_secret_);
    memset(server_random_, 0, sizeof server_random_);
    memset(client_random_, 0, sizeof client_random_);
    write_mac_.Clear();
    read_mac_.Clear();
    write_cipher_.Clear();
    read_cipher_.Clear();
}

void session::Reset() {
    established_ = false;
    read_encrypted_ = false;
    write_encrypted_ = false;
    write_seq_ = 0;
    read_seq_ = 0;
    cipher_suite_ = 0;
    record_.clear();
    iv_used_ = sizeof iv_pool_;  // a new connection starts from fresh random bytes
    // A store that failed to allocate earlier gets another try here.
    if (store_ != nullptr)
        store_->ResetAll();
    else
        AllocHandshakeStore();
    ClearSecrets();
}

void session::PutAlert(bytes* out, uint8_t description) {
    // Alert record: header of type kAlert, version 3.3, length 2, then level 2 (fatal) and the
    // description; it replaces whatever `out` held.
    const uint8_t alert[7] = {kAlert, 3, 3, 0, 2, 2, description};
    out->clear();
    out->Append(alert, sizeof alert);
    // Tells the failure path of ParseRecords to keep this alert in `out`.
    alert_out_ = true;
}

// ---- input ----------------------------------------------------------------

void session::RecordError(size_t offset, bytes* out) {
    if (log_ != nullptr) {
        char text[1024];
        // Logs up to 128 bytes from the bad record on; an alert is produced only while reads are
        // still unencrypted.
        size_t left = record_.size() - offset;
        log_->Add(kLogDbg, "ucid(%u) TLS record error top128 %d bytes.\n%s", ucid_,
                  static_cast<int>(left),
                  dump_hex(record_.data() + offset, static_cast<long>(std::min<size_t>(left, 128)),
                           text, sizeof text));
    }
    if (!read_encrypted_) PutAlert(out, 70);  // protocol_version
}

int session::ParseRecords(const void* data, size_t n, bytes* out, bytes* app) {
    // Cleared per call so the failure path knows whether this call produced an alert.
    alert_out_ = false;
    const size_t out_before = out->size();
    // On a failure the peer gets the alert, if one was made, and nothing else.
    auto fail = [&] {
        // The buffered bytes are dropped, and output appended during this call is rolled back
        // unless an alert replaced it.
        record_.clear();
        if (!alert_out_) out->set_size(out_before);
        return kParseFailed;
    };
    // New bytes join any partial record left from the previous call; consumed records are erased
    // only once, after the loop.
    record_.Append(data, n);
    const size_t app_before = app->size();
    bool finished = false;
    size_t off = 0;
    while (record_.size() - off >= kRecordHeader) {
        uint8_t* rec = record_.data() + off;
        const size_t frag = (static_cast<size_t>(rec[3]) << 8) | rec[4];
        // The type range, major version 3, minor at most 3 and a length within kMaxReadFragment
        // are checked before waiting for the body, so a bad header fails at once instead of
        // stalling.
        if (rec[0] < kChangeCipherSpec || rec[0] > kApplicationData || rec[1] != 3 ||
            frag > kMaxReadFragment || rec[2] > 3) {
            RecordError(off, out);
            return fail();
        }
        // An incomplete record stays buffered for the next call.
        if (record_.size() - off < kRecordHeader + frag) break;
        const size_t whole = kRecordHeader + frag;
        const uint8_t* plain = rec;
        size_t plain_len = whole;
        if (read_encrypted_) {
            // The record is decrypted in place: keep its head for the log line.
            uint8_t head[128];
            const size_t head_len = std::min<size_t>(whole, sizeof head);
            // Decryption overwrites the record in place, so its first bytes are copied beforehand
            // when there is a log to write them to.
            if (log_ != nullptr) memcpy(head, rec, head_len);
            if (!DecryptRecord(rec, whole, &plain, &plain_len)) {
                if (log_ != nullptr) {
                    char text[1024];
                    log_->Add(kLogDbg,
                              "ucid(%u) Alert decode_error(50) : record size %u, top128\n%s", ucid_,
                              static_cast<unsigned>(whole),
                              dump_hex(head, static_cast<long>(head_len), text, sizeof text));
                }
                return fail();
            }
        }
        // Handlers always get a plain record with its header; a negative result fails the whole
        // call, while application bytes already appended to app stay there.
        int r = OnRecord(plain, plain_len, out, app);
        if (r < 0) return fail();
        if (r == kParseFinished) finished = true;
        off += whole;
    }
    record_.Erase(0, off);
    // Keep the reserved storage between calls; give back only what a burst of
    // large records made it grow beyond.
    if (!record_.empty() && record_.capacity() > kRecordBufferReserve) record_.Shrink();
    if (finished) return kParseFinished;
    // kParseFinished takes precedence; otherwise the result says whether this call appended any
    // application bytes.
    return app->size() > app_before ? kParseAppData : kParseNothing;
}

bool session::RecordMac(hmac_key* key, uint8_t type, uint64_t seq, const void* content, size_t n,
                        uint8_t* mac) {
    uint8_t head[13];
    // MAC input: the sequence number as 8 big-endian bytes, then a record header carrying the
    // content length, then the content.
    for (int i = 0; i < 8; ++i) head[i] = static_cast<uint8_t>(seq >> (56 - 8 * i));
    PutHeader(head + 8, type, n);
    return key->Begin() && key->Update(head, sizeof head) && key->Update(content, n) &&
           key->Final(mac);
}

bool session::DecryptRecord(uint8_t* rec, size_t len, const uint8_t** plain, size_t* plain_len) {
    if (!read_cipher_.keyed() || !read_mac_.keyed()) return false;
    const size_t mac_len = read_mac_.mac_len();
    if (len < kMinEncryptedRecord) return false;
    // A 69-byte record gives 69 - 5 - 16 = 48 cipher bytes, three blocks.
    const size_t cipher_len = len - kRecordHeader - kIvLen;
    // Only whole blocks can be CBC-decrypted; anything else is refused unread.
    if (cipher_len % 16 != 0) return false;
    uint8_t* body = rec + kRecordHeader + kIvLen;
    // The explicit IV steers the read chain; the body is then decrypted over itself.
    if (!read_cipher_.Begin(rec + kRecordHeader) || !read_cipher_.Update(body, cipher_len, body))
        return false;
    // The last plaintext byte is the padding count p; with cipher_len 48, a 20-byte MAC and p 11,
    // the content is 48 - 1 - 11 - 20 = 16 bytes.
    const size_t pad = body[cipher_len - 1];
    if (pad > 15) return false;
    if (cipher_len < 1 + pad + mac_len) return false;
    const size_t content_len = cipher_len - 1 - pad - mac_len;
    if (content_len > kMaxPlainContent) return false;
    uint8_t mac[32];
    if (!RecordMac(&read_mac_, rec[0], read_seq_, body, content_len, mac)) return false;
    // CRYPTO_memcmp takes the same time wherever the tags differ.
    if (CRYPTO_memcmp(mac, body + content_len, mac_len) != 0) return false;
    // The plain record sits right before the content: type, version, length.
    uint8_t* head = body - kRecordHeader;
    // The header lands in the last five IV bytes, so the plain record is passed on as one
    // contiguous block without a copy.
    head[0] = rec[0];
    head[1] = rec[1];
    head[2] = rec[2];
    PutU16(head + 3, content_len);
    *plain = head;
    *plain_len = kRecordHeader + content_len;
    // The sequence advances only for records that passed the MAC check.
    ++read_seq_;
    return true;
}

// ---- output ---------------------------------------------------------------

long session::EncryptRecord(bytes* out, uint8_t type, const void* content, size_t n) {
    if (!write_cipher_.keyed() || !write_mac_.keyed() || n > kMaxPlainContent) return -1;
    const size_t mac_len = write_mac_.mac_len();
    // Least padding that makes content + MAC + padding whole blocks: p + 1
    // bytes holding p.
    const size_t pad_count = 16 - (n + mac_len) % 16;
    const size_t plain_len = n + mac_len + pad_count;
    const size_t rec_len = kRecordHeader + kIvLen + plain_len;

    out->Grow(rec_len);
    // The record is written past the current size and counted only at the end, so a failure leaves
    // the visible size of `out` unchanged.
    uint8_t* rec = out->data() + out->size();
    PutHeader(rec, type, kIvLen + plain_len);
    uint8_t* iv = rec + kRecordHeader;
    if (!NextIv(iv)) return -1;

    // The tail holds the content's last partial block, the MAC and the padding.
    uint8_t tail[15 + 32 + 16];
    const auto* src = static_cast<const uint8_t*>(content);
    // Whole content blocks are encrypted straight from the caller's buffer; only the remainder is
    // copied, and rest + mac_len + pad_count always comes to whole blocks.
    const size_t whole = n - n % 16;
    const size_t rest = n - whole;
    if (rest > 0) memcpy(tail, src + whole, rest);
    if (!RecordMac(&write_mac_, type, write_seq_, content, n, tail + rest)) return -1;
    // Every padding byte holds pad_count - 1, the padding length value the reader checks as p.
    memset(tail + rest + mac_len, static_cast<int>(pad_count - 1), pad_count);

    uint8_t* body = iv + kIvLen;
    // Begin steers the chain to the fresh IV; the two updates then run as one CBC stream, whole
    // content blocks first, then the tail.
    if (!write_cipher_.Begin(iv) || !write_cipher_.Update(src, whole, body) ||
        !write_cipher_.Update(tail, rest + mac_len + pad_count, body + whole))
        return -1;
    out->set_size(out->size() + rec_len);
    ++write_seq_;
    return static_cast<long>(rec_len);
}

bool session::NextIv(uint8_t* iv) {
    // When fewer than 16 unused bytes remain, the pool is refilled from RAND_bytes; a refill
    // failure fails the record.
    if (iv_used_ + kIvLen > sizeof iv_pool_) {
        if (RAND_bytes(iv_pool_, sizeof iv_pool_) != 1) return false;
        iv_used_ = 0;
    }
    memcpy(iv, iv_pool_ + iv_used_, kIvLen);
    // Each IV is handed out once.
    OPENSSL_cleanse(iv_pool_ + iv_used_, kIvLen);
    iv_used_ += kIvLen;
    return true;
}

bool session::WritePlain(bytes* out, uint8_t type, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t off = 0; off < n;) {
        // Data beyond kMaxWriteContent is split across several records; n of 0 writes no record.
        size_t chunk = std::min(kMaxWriteContent, n - off);
        uint8_t head[kRecordHeader];
        PutHeader(head, type, chunk);
        out->Append(head, sizeof head);
        out->Append(p + off, chunk);
        off += chunk;
    }
    return true;
}

bool session::WriteEncrypted(bytes* out, uint8_t type, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t off = 0; off < n;) {
        // Each chunk becomes its own record with its own IV, MAC and sequence number.
        size_t chunk = std::min(kMaxWriteContent, n - off);
        if (EncryptRecord(out, type, p + off, chunk) < 0) return false;
        off += chunk;
    }
    return true;
}

// ---- keys -----------------------------------------------------------------

bool session::KeyExpansion() {
    static const char kLabel[] = "key expansion";
    // The label's 13 bytes without its terminator, then the server random, then the client random:
    // 77 bytes.
    uint8_t seed[sizeof kLabel - 1 + 64];
    memcpy(seed, kLabel, sizeof kLabel - 1);
    memcpy(seed + sizeof kLabel - 1, server_random_, 32);
    memcpy(seed + sizeof kLabel - 1 + 32, client_random_, 32);
    // The whole key_block_ is filled whatever the suite; SplitKeyBlock takes only what the suite
    // needs from its front.
    if (!tls_prf(master_secret_, sizeof master_secret_, seed, sizeof seed, key_block_,
                 sizeof key_block_))
        return false;
    SplitKeyBlock();
    const suite_params* s = FindSuite(cipher_suite_);
    // An unknown suite also made SplitKeyBlock copy nothing, so no key is set.
    if (s == nullptr) return false;
    // A client writes with client keys and reads with server keys; a server does the reverse.
    const uint8_t* my_mac = server_role_ ? server_mac_key_ : client_mac_key_;
    const uint8_t* peer_mac = server_role_ ? client_mac_key_ : server_mac_key_;
    const uint8_t* my_key = server_role_ ? server_write_key_ : client_write_key_;
    const uint8_t* peer_key = server_role_ ? client_write_key_ : server_write_key_;
    // All four objects must key successfully; a failure part-way leaves the earlier ones keyed.
    return write_mac_.SetKey(my_mac, s->mac_len, s->sha256) &&
           read_mac_.SetKey(peer_mac, s->mac_len, s->sha256) &&
           write_cipher_.SetKey(my_key, s->key_len, true) &&
           read_cipher_.SetKey(peer_key, s->key_len, false);
}

void session::SplitKeyBlock() {
    // client MAC | server MAC | client AES | server AES, each of the suite's size.
    const suite_params* s = FindSuite(cipher_suite_);
    if (s == nullptr) return;
    const uint8_t* p = key_block_;
    // kRsaAes256CbcSha256 uses 32 + 32 + 32 + 32 = 128 bytes of the block; kRsaAes128CbcSha uses
    // 20 + 20 + 16 + 16 = 72.
    memcpy(client_mac_key_, p, s->mac_len);
    p += s->mac_len;
    memcpy(server_mac_key_, p, s->mac_len);
    p += s->mac_len;
    memcpy(client_write_key_, p, s->key_len);
    p += s->key_len;
    memcpy(server_write_key_, p, s->key_len);
}

}  // namespace tls
}  // namespace ec

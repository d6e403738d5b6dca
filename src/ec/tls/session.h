// ec::tls::session: per-connection TLS 1.2 state and the record layer of the
// gateway client.
//
// The session collects received bytes into records, checks their headers,
// decrypts and authenticates them once the peer switched to encryption, and
// hands each record to OnRecord (the handshake side, ec::tls::sessionclient).
// It writes plain and encrypted records.
//
// Record on the wire (TLS 1.2, block cipher):
//
//   | bytes | meaning                                                         |
//   |-------|-----------------------------------------------------------------|
//   | 0     | type: 20 change_cipher_spec, 21 alert, 22 handshake, 23 app data |
//   | 1-2   | version: written 03 03; read: major 3, minor 0..3               |
//   | 3-4   | fragment length, big-endian; at most 16448 when read            |
//   | 5..   | plain: content. Encrypted: 16-byte IV, then AES-CBC over        |
//   |       | content + MAC + padding (n+1 bytes holding n)                   |
//
// MAC input: sequence number (8 bytes BE) | type | 03 03 | length (2 bytes BE)
// | content; HMAC-SHA1 or HMAC-SHA256 by suite. Each direction keeps one keyed
// HMAC context and one AES-CBC key (ec::tls::cbc_key) for the connection,
// keyed once by KeyExpansion; only the IV changes per record.
//
// Two output buffers are kept apart: `out` receives what must be written to
// the peer (handshake flight, alerts), `app` the decrypted application data.
// On a failure `out` holds at most the alert to send and `app` keeps the data
// of the records authenticated before it.
//
// Not thread-safe: the thread that polls the connection drives the session.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ec/bytes.h"
#include "ec/fixbuf.h"
#include "ec/tls/crypto.h"

namespace ec {

class memory;
class ilog;

namespace tls {

// Record content types.
constexpr uint8_t kChangeCipherSpec = 20;
constexpr uint8_t kAlert = 21;
constexpr uint8_t kHandshake = 22;
constexpr uint8_t kApplicationData = 23;

constexpr size_t kRecordHeader = 5;
constexpr size_t kMaxWriteContent = 16292;  // content bytes per written record
constexpr size_t kMaxReadFragment = 16448;  // fragment length accepted on input
constexpr size_t kMaxPlainContent = 16384;  // decrypted content per record
constexpr size_t kRecordOverhead = kRecordHeader + 16 + 32 + 16;  // header, IV, MAC, padding

// Results of ParseRecords and OnHandshake.
constexpr int kParseFailed = -1;   // close the connection (after sending `out`)
constexpr int kParseNothing = 0;   // nothing for the owner (maybe `out` to send)
constexpr int kParseFinished = 2;  // the handshake finished in this call
constexpr int kParseAppData = 3;   // application data was appended to `app`

// Every handshake message the Finished hashes cover, each whole with its
// 4-byte header. One block from the pool (19168 bytes), freed once the server
// Finished is verified.
struct handshake_store {
    fixbuf<256> server_hello;
    fixbuf<16384> certificate;
    fixbuf<256> server_hello_done;
    fixbuf<1024> client_hello;
    fixbuf<640> client_key_exchange;
    fixbuf<512> client_finished;

    void ResetAll();
};

class session {
public:
    // `pool` (may be null: heap) gives the record buffer and the handshake
    // store; `log` (may be null: no logging) must outlive the session.
    session(bool server_role, uint32_t ucid, memory* pool, ilog* log);
    virtual ~session();
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // Back to the state of a new connection: flags, sequence numbers, suite,
    // keys and randoms cleared, record buffer and handshake store emptied (the
    // store allocated again when it was released).
    virtual void Reset();

    // One whole record (header included; decrypted when reading is encrypted).
    // Returns kParseFailed, kParseNothing, kParseFinished or kParseAppData.
    virtual int OnRecord(const uint8_t* rec, size_t len, bytes* out, bytes* app) = 0;

    // Feeds received bytes. Whole records are dispatched in order; a partial
    // record stays buffered for the next call. Returns kParseFailed (close the
    // connection once `out` is sent), kParseFinished when the handshake
    // finished during this call (`app` may hold data that followed it),
    // kParseAppData when `app` grew, else kParseNothing.
    int ParseRecords(const void* data, size_t n, bytes* out, bytes* app);

    // Appends one encrypted record of `n` <= 16384 content bytes under the
    // write keys and a fresh random IV. Returns the record's size or -1.
    long EncryptRecord(bytes* out, uint8_t type, const void* content, size_t n);

    // Decrypts and authenticates the encrypted record `rec` of `len` bytes
    // (header included) in place. On success `*plain` points at the plain
    // record (header with the content length, then the content) inside `rec`
    // and the read sequence number grows by one; on failure nothing else
    // changes and `rec` is no longer usable.
    bool DecryptRecord(uint8_t* rec, size_t len, const uint8_t** plain, size_t* plain_len);

    // MAC of one record's content under a keyed HMAC context.
    static bool RecordMac(hmac_key* key, uint8_t type, uint64_t seq, const void* content, size_t n,
                          uint8_t* mac);

    // Records of at most 16292 content bytes each. WritePlain always succeeds;
    // WriteEncrypted is false when a record fails (earlier records stay).
    bool WritePlain(bytes* out, uint8_t type, const void* data, size_t n);
    bool WriteEncrypted(bytes* out, uint8_t type, const void* data, size_t n);

    // Key block from the master secret and the randoms (PRF "key expansion"),
    // then SplitKeyBlock and the keyed contexts of both directions.
    bool KeyExpansion();
    // Copies the MAC and AES keys out of the key block by suite; nothing for a
    // suite outside the offer.
    void SplitKeyBlock();

    bool established() const { return established_; }
    bool read_encrypted() const { return read_encrypted_; }
    bool write_encrypted() const { return write_encrypted_; }
    uint16_t cipher_suite() const { return cipher_suite_; }
    uint64_t write_seq() const { return write_seq_; }
    uint64_t read_seq() const { return read_seq_; }
    bool has_handshake_store() const { return store_ != nullptr; }
    uint32_t ucid() const { return ucid_; }

protected:
    bool AllocHandshakeStore();
    void FreeHandshakeStore();
    void RecordError(size_t offset, bytes* out);
    void ClearSecrets();

    // Replaces whatever `out` holds with a plain fatal alert record (plain also
    // after write encryption began). On a failure `out` keeps nothing else.
    void PutAlert(bytes* out, uint8_t description);

    uint32_t ucid_;
    memory* pool_;
    ilog* log_;
    bool server_role_;
    bool read_encrypted_ = false;
    bool write_encrypted_ = false;
    bool established_ = false;
    uint64_t write_seq_ = 0;
    uint64_t read_seq_ = 0;
    uint16_t cipher_suite_ = 0;
    bool alert_out_ = false;  // PutAlert ran in this ParseRecords call
    bytes record_;            // received bytes not yet parsed
    uint8_t key_block_[128] = {};
    uint8_t client_mac_key_[32] = {};
    uint8_t server_mac_key_[32] = {};
    uint8_t client_write_key_[32] = {};
    uint8_t server_write_key_[32] = {};
    handshake_store* store_ = nullptr;
    uint8_t server_random_[32] = {};
    uint8_t client_random_[32] = {};
    uint8_t master_secret_[48] = {};

    // Random bytes for record IVs, drawn from RAND_bytes a kilobyte at a time:
    // one RAND_bytes call costs microseconds, far more than the record itself.
    bool NextIv(uint8_t* iv);
    uint8_t iv_pool_[1024];
    size_t iv_used_ = sizeof iv_pool_;

    // Keyed per direction by KeyExpansion.
    hmac_key write_mac_;
    hmac_key read_mac_;
    cbc_key write_cipher_;
    cbc_key read_cipher_;
};

}  // namespace tls
}  // namespace ec

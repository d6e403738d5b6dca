// ec::tls::sessionclient: the client side of the gateway's TLS 1.2 handshake.
//
// RSA key exchange, the four AES-CBC suites of kSuites, no extensions, no
// resumption, no chain validation; optionally the server certificate's public
// key must equal a pinned one (initca). The gateway expects two departures
// from RFC 5246, kept on purpose:
//   - the ClientHello ends in 00 10 where a compression-method list stands;
//   - the ClientKeyExchange carries the RSA output without a 2-byte length.
//
// ClientHello (51 bytes, one plain handshake record 16 03 03 00 33 ...):
//
//   | bytes | value                   | meaning                          |
//   |-------|-------------------------|----------------------------------|
//   | 0     | 01                      | client_hello                     |
//   | 1-3   | 00 00 2F                | body length 47                   |
//   | 4-5   | 03 03                   | TLS 1.2                          |
//   | 6-37  | random                  | 32 bytes from RAND_bytes         |
//   | 38    | 00                      | no session id                    |
//   | 39-40 | 00 08                   | suites length                    |
//   | 41-48 | 00 3D 00 3C 00 35 00 2F | the offer, in this order         |
//   | 49-50 | 00 10                   | (not a compression list)         |
//
// Server messages are accepted in protocol order only, each once:
// ServerHello, Certificate, [ServerKeyExchange], [CertificateRequest] (both
// only logged), ServerHelloDone; then the server's ChangeCipherSpec and an
// encrypted Finished. Anything else, and any handshake record after the
// handshake, fails and closes the connection.
//
// The pin survives Reset, so it holds across reconnects. Driven by the thread
// that polls the connection; initca is called on that thread before opening.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ec/bytes.h"
#include "ec/fixbuf.h"
#include "ec/tls/session.h"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace ec {
namespace tls {

constexpr size_t kMaxPinnedKey = 1024;
constexpr size_t kMaxRsaOutput = 512;  // server keys of up to 4096 bits

class sessionclient : public session {
public:
    sessionclient(uint32_t ucid, memory* pool, ilog* log);
    ~sessionclient() override;

    // The session's Reset, then the server's certificate and key are dropped
    // and the handshake buffer emptied. The pin stays.
    void Reset() override;
    int OnRecord(const uint8_t* rec, size_t len, bytes* out, bytes* app) override;

    // Fresh client random, the ClientHello stored and written to `out` as one
    // plain handshake record. False without a handshake store.
    bool MakeClientHello(bytes* out);

    // Payload of one handshake record. Returns kParseFailed, kParseNothing or
    // kParseFinished; the client flight or an alert is appended to `out`.
    int OnHandshake(const uint8_t* payload, size_t n, bytes* out);

    // Installs the pinned public key (bit-string contents of the certificate's
    // subjectPublicKey); false above 1024 bytes, the previous pin then stays.
    bool SetPin(const uint8_t* key, size_t len);
    uint32_t pin_len() const { return pin_len_; }

protected:
    // Where the handshake stands; each message moves it forward once.
    enum class step : uint8_t {
        server_hello,       // ClientHello sent
        certificate,        // ServerHello accepted
        server_hello_done,  // Certificate accepted (ServerKeyExchange, CertificateRequest may come)
        change_cipher_spec,  // client flight sent, waiting for the server's ChangeCipherSpec
        finished,            // reading encrypted, waiting for the server Finished
        done,                // established; the handshake store is gone
    };

    int OnMessage(const uint8_t* msg, size_t len, bytes* out);
    bool OnServerHello(const uint8_t* msg, size_t len);
    bool OnCertificate(const uint8_t* msg, size_t len);
    bool OnServerHelloDone(const uint8_t* msg, size_t len, bytes* out);
    bool MakeClientKeyExchange(bytes* out);
    bool MakeClientFinished(bytes* out);
    bool CheckServerFinished(const uint8_t* msg, size_t len, bytes* out);
    // First 12 bytes of PRF(master, label + SHA-256 of the stored messages).
    bool VerifyData(const char* label, bool with_client_finished, uint8_t* out);
    void DropServerKey();

    step step_ = step::server_hello;
    bool seen_key_exchange_ = false;
    bool seen_cert_request_ = false;
    EVP_PKEY* server_pkey_ = nullptr;  // public key of the server certificate
    X509* server_cert_ = nullptr;      // first certificate of the server's chain
    uint32_t pin_len_ = 0;             // 0: no pin
    uint8_t pin_[kMaxPinnedKey] = {};
    bytes hs_buf_;  // record payloads until whole messages are there
};

// Reads a DER certificate file (< 8192 bytes) and copies its public-key
// bit-string contents into `key`. False when the file cannot be read, is 8192
// bytes or more, or does not decode.
bool load_pinned_key(const char* path, fixbuf<8192>* key);

// load_pinned_key, then SetPin. On false the previous pin stays.
bool initca(sessionclient* client, const char* path);

}  // namespace tls
}  // namespace ec

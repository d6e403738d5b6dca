// Encrypted records from the gateway: decryption, padding and MAC checks,
// the server Finished, and what arrives after the handshake (application
// data, alerts, stray handshake or ChangeCipherSpec records).
//
// The client is put where a handshake leaves it, with keys derived from fixed
// secrets; a server-side session with the same secrets encrypts what the
// input asks for.
//
// Input: byte 0 = suite (bits 0-1) and whether the server Finished is still
// awaited (bit 2); then operations, each starting with a byte:
//   0 mod 4: a well-formed record: u8 type, u16 length (mod 16385), content
//   1 mod 4: a record of raw AES-CBC output under the server key: u8 type,
//            u8 blocks, 16-byte IV, blocks x 16 plain bytes (padding and MAC
//            as they come)
//   2 mod 4: raw bytes: u16 length, bytes
//   3 mod 4: the server Finished, correct or (odd second byte) one bit off
// The bytes of each operation reach the client in one call.
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ec/bytes.h"
#include "ec/tls/crypto.h"
#include "ec/tls/session.h"
#include "ec/tls/sessionclient.h"
#include "fuzz_log.h"

namespace {

void FixedSecrets(uint8_t* master, uint8_t* client_random, uint8_t* server_random) {
  std::memset(master, 0x4D, 48);
  std::memset(client_random, 0x43, 32);
  std::memset(server_random, 0x53, 32);
}

class Client : public ec::tls::sessionclient {
 public:
  explicit Client(ec::ilog* log) : sessionclient(7, nullptr, log) {}
  bool Establish(uint16_t suite, bool await_finished) {
    Reset();
    cipher_suite_ = suite;
    FixedSecrets(master_secret_, client_random_, server_random_);
    if (!KeyExpansion()) return false;
    read_encrypted_ = true;
    write_encrypted_ = true;
    if (await_finished) {
      step_ = step::finished;
    } else {
      established_ = true;
      step_ = step::done;
      FreeHandshakeStore();
    }
    return true;
  }
  // The verify data the client expects in the server Finished.
  bool ServerVerify(uint8_t* out) {
    return has_handshake_store() && VerifyData("server finished", true, out);
  }
};

class Server : public ec::tls::session {
 public:
  Server() : session(true, 8, nullptr, nullptr) {}
  int OnRecord(const uint8_t*, size_t, ec::bytes*, ec::bytes*) override {
    return ec::tls::kParseNothing;
  }
  bool Key(uint16_t suite) {
    Reset();
    cipher_suite_ = suite;
    FixedSecrets(master_secret_, client_random_, server_random_);
    return KeyExpansion();
  }
  const uint8_t* WriteKey() const { return server_write_key_; }
};

// AES-CBC without padding under the server's write key.
bool RawCbc(const uint8_t* key, size_t key_len, const uint8_t* iv, const uint8_t* in, size_t n,
            uint8_t* out) {
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  int len = 0;
  bool ok = c != nullptr &&
            EVP_EncryptInit_ex(c, key_len == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc(), nullptr,
                               key, iv) == 1 &&
            EVP_CIPHER_CTX_set_padding(c, 0) == 1 &&
            EVP_EncryptUpdate(c, out, &len, in, static_cast<int>(n)) == 1 &&
            static_cast<size_t>(len) == n;
  EVP_CIPHER_CTX_free(c);
  return ok;
}

struct Reader {
  const uint8_t* p;
  size_t left;
  bool Take(size_t n, const uint8_t** out) {
    if (n > left) return false;
    *out = p;
    p += n;
    left -= n;
    return true;
  }
  bool U8(uint8_t* v) {
    const uint8_t* q;
    if (!Take(1, &q)) return false;
    *v = q[0];
    return true;
  }
  bool U16(uint16_t* v) {
    const uint8_t* q;
    if (!Take(2, &q)) return false;
    *v = static_cast<uint16_t>(q[0] << 8 | q[1]);
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const uint16_t kSuiteIds[4] = {0x003D, 0x003C, 0x0035, 0x002F};
  const uint16_t suite = kSuiteIds[data[0] & 3];
  const bool await_finished = (data[0] & 4) != 0;
  const ec::tls::suite_params* params = ec::tls::FindSuite(suite);
  if (params == nullptr) __builtin_trap();

  static fuzz::FormatLog log;
  static Client client(&log);
  static Server server;
  if (!client.Establish(suite, await_finished) || !server.Key(suite)) __builtin_trap();

  ec::bytes wire(nullptr);
  ec::bytes out(nullptr);
  ec::bytes app(nullptr);
  std::string expected;  // application data the client must have handed on
  bool clean = true;     // only well-formed records so far: `expected` is exact
  Reader in{data + 1, size - 1};
  uint8_t op;
  while (in.U8(&op)) {
    wire.clear();
    switch (op % 4) {
      case 0: {
        uint8_t type;
        uint16_t len;
        const uint8_t* content;
        if (!in.U8(&type) || !in.U16(&len)) return 0;
        len = static_cast<uint16_t>(len % (ec::tls::kMaxPlainContent + 1));
        if (!in.Take(len, &content)) return 0;
        type = static_cast<uint8_t>(ec::tls::kChangeCipherSpec + type % 4);
        if (server.EncryptRecord(&wire, type, content, len) < 0) __builtin_trap();
        if (type == ec::tls::kApplicationData && client.established())
          expected.append(reinterpret_cast<const char*>(content), len);
        break;
      }
      case 1: {
        uint8_t type, blocks;
        const uint8_t *iv, *plain;
        if (!in.U8(&type) || !in.U8(&blocks) || !in.Take(16, &iv)) return 0;
        const size_t n = (static_cast<size_t>(blocks) + 1) * 16;
        if (!in.Take(n, &plain)) return 0;
        uint8_t rec[5 + 16 + 256 * 16];
        rec[0] = static_cast<uint8_t>(ec::tls::kChangeCipherSpec + type % 4);
        rec[1] = 3;
        rec[2] = 3;
        rec[3] = static_cast<uint8_t>((16 + n) >> 8);
        rec[4] = static_cast<uint8_t>(16 + n);
        std::memcpy(rec + 5, iv, 16);
        if (!RawCbc(server.WriteKey(), params->key_len, iv, plain, n, rec + 21)) __builtin_trap();
        wire.Append(rec, 21 + n);
        clean = false;
        break;
      }
      case 2: {
        uint16_t len;
        const uint8_t* raw;
        if (!in.U16(&len) || !in.Take(len, &raw)) return 0;
        wire.Append(raw, len);
        clean = false;
        break;
      }
      default: {
        uint8_t how;
        if (!in.U8(&how)) return 0;
        uint8_t msg[16] = {20, 0, 0, 12};
        if (!client.ServerVerify(msg + 4)) std::memset(msg + 4, 0x5A, 12);
        if (how & 1) msg[4 + (how >> 1) % 12] ^= static_cast<uint8_t>(1u << (how % 8));
        if (server.EncryptRecord(&wire, ec::tls::kHandshake, msg, sizeof msg) < 0)
          __builtin_trap();
        break;
      }
    }
    out.clear();
    const size_t app_before = app.size();
    const int r = client.ParseRecords(wire.data(), wire.size(), &out, &app);
    // Only authenticated application data reaches the owner, in order.
    if (clean && (app.size() != expected.size() ||
                  (!expected.empty() &&
                   std::memcmp(app.data(), expected.data(), expected.size()) != 0)))
      __builtin_trap();
    if (app.size() > app_before && !client.established()) __builtin_trap();
    if (r == ec::tls::kParseFailed) {
      // Once reading is encrypted no plain alert may go back for a bad record,
      // except a refused Finished.
      if (out.size() != 0 && out.size() != 7) __builtin_trap();
      break;
    }
  }
  return 0;
}

// Native stand-in gateway for the benchmarks (127.0.0.1 only).
//
// The python stand-ins of tools/standin stay the peers of the tests; they
// spend a few hundred microseconds of their own on every answer, which hides
// the library in a latency figure. This one answers at once, from C++:
//
//   - the server side of the gateway's TLS 1.2 variant (a ClientHello that
//     ends in 00 10 where a compression list stands, a ClientKeyExchange
//     without the two-byte length in front of the RSA output, AES-CBC records
//     with a random IV each and HMAC-SHA1 or HMAC-SHA256), with a fresh RSA
//     key and a self-signed certificate;
//   - frames of one serialized zor.Htpp each (F5 10, big-endian length);
//   - the gateway login (12 -> 13), the account-server query (900182 with
//     internal_req -> 900183), the business login (900002 -> 900003) and
//     orders (900004 -> 900005, no pushes). Answers copy seqno, cid,
//     msg_guid and route.user_key of the request; anything else is dropped.
//
//   native_gateway [--port N] [--suite 0x3d] [--watch-stdin]
//
// The first line of stdout is the listening port. With --watch-stdin the
// process ends when its standard input closes or a line says quit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "biz_adapter.pb.h"
#include "htpp.pb.h"

namespace {

using Bytes = std::string;

// Record content types, numbered 20 to 23, followed by handshake message types; NextRecord rejects
// any record type outside the 20..23 range.
constexpr uint8_t kChangeCipherSpec = 20;
constexpr uint8_t kAlert = 21;
constexpr uint8_t kHandshake = 22;
constexpr uint8_t kApplicationData = 23;
constexpr uint8_t kClientHello = 1;
constexpr uint8_t kServerHello = 2;
constexpr uint8_t kCertificate = 11;
constexpr uint8_t kServerHelloDone = 14;
constexpr uint8_t kClientKeyExchange = 16;
constexpr uint8_t kFinished = 20;
// kMaxContent is the most plaintext one record carries, and Send cuts frames into pieces of this
// size. A frame header is F5, a kind byte and a 4-byte big-endian length, six bytes in all. Frames
// accepts kind 0x10 or 0x11, and it drops the connection when a declared length exceeds
// kMaxPayload.
constexpr size_t kMaxContent = 16384;
constexpr uint8_t kFrameMagic = 0xF5;
constexpr uint8_t kFrameKind = 0x10;
constexpr size_t kFrameHeader = 6;
constexpr uint32_t kMaxPayload = 104857600;

// id is echoed in ServerHello, key_len is the AES key size in bytes (16 or 32), md is the HMAC
// digest, and mac_len is the length of the MAC tag in bytes.
struct Suite {
  uint16_t id;
  size_t key_len;
  const EVP_MD* (*md)();
  size_t mac_len;
};

// main picks a row by --suite and defaults to the first row.
const Suite kSuites[] = {
    {0x003D, 32, EVP_sha256, 32},
    {0x003C, 16, EVP_sha256, 32},
    {0x0035, 32, EVP_sha1, 20},
    {0x002F, 16, EVP_sha1, 20},
};

// Returns a pointer into the static table, so it stays valid for the whole process; nullptr makes
// main exit with 2.
const Suite* FindSuite(uint16_t id) {
  for (const Suite& s : kSuites)
    if (s.id == id) return &s;
  return nullptr;
}

// One Key is shared by every connection: pkey decrypts the ClientKeyExchange and cert_der is sent
// in the Certificate message.
struct Key {
  EVP_PKEY* pkey = nullptr;
  Bytes cert_der;
};

// ---- crypto -------------------------------------------------------------------

Bytes Hmac(const EVP_MD* md, const Bytes& key, const Bytes& data) {
  // n receives the digest size, 20 or 32 bytes for the digests used here.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(md, key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &n);
  return Bytes(reinterpret_cast<char*>(out), n);
}

// TLS 1.2 PRF: P_SHA256 over label + seed.
Bytes Prf(const Bytes& secret, const char* label, const Bytes& seed, size_t n) {
  // A(0) is label+seed and each round sets A = HMAC(secret, A), then appends HMAC(secret, A +
  // label + seed). SHA-256 is used whatever the suite. For n=48 two 32-byte rounds give 64 bytes,
  // which are cut to 48.
  const Bytes ls = Bytes(label) + seed;
  Bytes out;
  Bytes a = ls;
  while (out.size() < n) {
    a = Hmac(EVP_sha256(), secret, a);
    out += Hmac(EVP_sha256(), secret, a + ls);
  }
  out.resize(n);
  return out;
}

// Hashes the handshake transcript for the two Finished messages.
Bytes Sha256(const Bytes& data) {
  unsigned char out[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
  return Bytes(reinterpret_cast<char*>(out), sizeof(out));
}

// A failure of the generator ends the process instead of returning an error.
Bytes RandomBytes(size_t n) {
  Bytes b(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&b[0]), static_cast<int>(n)) != 1) {
    fprintf(stderr, "RAND_bytes failed\n");
    exit(1);
  }
  return b;
}

// Big-endian, so 0x003D becomes the bytes 00 3D.
void PutU16(Bytes* b, uint16_t v) {
  b->push_back(static_cast<char>(v >> 8));
  b->push_back(static_cast<char>(v));
}

// Three-byte big-endian length, as handshake messages and certificate lists use.
void PutU24(Bytes* b, size_t v) {
  b->push_back(static_cast<char>(v >> 16));
  b->push_back(static_cast<char>(v >> 8));
  b->push_back(static_cast<char>(v));
}

// Unencrypted record: type, version bytes 03 03, then a two-byte body length. It is used for the
// first server flight and for ChangeCipherSpec.
Bytes Record(uint8_t type, const Bytes& body) {
  Bytes r;
  r.push_back(static_cast<char>(type));
  r += "\x03\x03";
  PutU16(&r, static_cast<uint16_t>(body.size()));
  return r + body;
}

// Handshake header: a one-byte type plus a three-byte body length.
Bytes HandshakeMsg(uint8_t type, const Bytes& body) {
  Bytes m(1, static_cast<char>(type));
  PutU24(&m, body.size());
  return m + body;
}

// Random bytes for the record IVs, drawn from the generator a few kilobytes
// at a time rather than per record.
class IvSource {
 public:
  // Hands out 16 bytes per call, so one 4096-byte refill serves 256 IVs. pos_ starts at the end of
  // the pool, which makes the first call fill it.
  void Take(unsigned char* out) {
    if (pos_ == sizeof(pool_)) {
      if (RAND_bytes(pool_, sizeof(pool_)) != 1) {
        fprintf(stderr, "RAND_bytes failed\n");
        exit(1);
      }
      pos_ = 0;
    }
    memcpy(out, pool_ + pos_, 16);
    pos_ += 16;
  }

 private:
  unsigned char pool_[4096];
  size_t pos_ = sizeof(pool_);
};

// Fetched once in a function-local static and shared by every connection thread. A nullptr result
// makes CipherState exit.
EVP_MAC* HmacAlgorithm() {
  static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  return mac;
}

// One direction of record protection: AES-CBC with an explicit IV + HMAC.
// The cipher and the MAC are keyed once; every record only sets its IV and
// restarts the MAC, as a gateway serving many messages a second does.
class CipherState {
 public:
  // AES-128 is chosen for a 16-byte key and AES-256 otherwise. The digest name is picked by
  // comparing md with EVP_sha1. The 8-byte buffer holds "SHA256" plus its terminator. Any setup
  // failure ends the process.
  CipherState(const Suite& suite, const Bytes& mac_key, const Bytes& aes_key, bool encrypt)
      : suite_(suite), cipher_(EVP_CIPHER_CTX_new()), encrypt_(encrypt) {
    const EVP_CIPHER* c = aes_key.size() == 16 ? EVP_aes_128_cbc() : EVP_aes_256_cbc();
    char digest[8];
    snprintf(digest, sizeof(digest), "%s", suite.md == EVP_sha1 ? "SHA1" : "SHA256");
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0),
                           OSSL_PARAM_construct_end()};
    mac_ = HmacAlgorithm() != nullptr ? EVP_MAC_CTX_new(HmacAlgorithm()) : nullptr;
    if (cipher_ == nullptr || mac_ == nullptr ||
        EVP_CipherInit_ex(cipher_, c, nullptr, reinterpret_cast<const unsigned char*>(aes_key.data()),
                          nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_MAC_init(mac_, reinterpret_cast<const unsigned char*>(mac_key.data()), mac_key.size(),
                     params) != 1) {
      fprintf(stderr, "cipher setup failed\n");
      exit(1);
    }
    // Padding is off because Seal and Open add and check the record padding themselves, so every
    // Crypt call covers whole 16-byte blocks.
    EVP_CIPHER_CTX_set_padding(cipher_, 0);
  }
  ~CipherState() {
    EVP_CIPHER_CTX_free(cipher_);
    EVP_MAC_CTX_free(mac_);
  }
  CipherState(const CipherState&) = delete;
  CipherState& operator=(const CipherState&) = delete;

  // Appends the record of `n` bytes of content to *out.
  bool Seal(uint8_t type, const char* content, size_t n, Bytes* out) {
    // Content, MAC and at least one padding byte, rounded up to a multiple of 16. Example: n=100
    // with a 32-byte MAC gives 132/16*16+16 = 144, so pad = 144-100-32-1 = 11.
    const size_t plain_len = (n + suite_.mac_len) / 16 * 16 + 16;
    const size_t at = out->size();
    // The record is a 5-byte header, a 16-byte explicit IV and the ciphertext, and its length
    // field counts the IV plus plain_len.
    out->resize(at + 5 + 16 + plain_len);
    auto* rec = reinterpret_cast<unsigned char*>(&(*out)[at]);
    rec[0] = type;
    rec[1] = 3;
    rec[2] = 3;
    rec[3] = static_cast<unsigned char>((16 + plain_len) >> 8);
    rec[4] = static_cast<unsigned char>(16 + plain_len);
    unsigned char* iv = rec + 5;
    ivs_.Take(iv);
    unsigned char* plain = iv + 16;
    // The content is copied into the output, then MACed, padded and encrypted in place.
    memcpy(plain, content, n);
    if (!Mac(type, plain, n, plain + n)) return false;
    const size_t pad = plain_len - n - suite_.mac_len - 1;
    // pad+1 bytes, each holding the value pad; in the example above, 12 bytes of value 11.
    memset(plain + n + suite_.mac_len, static_cast<int>(pad), pad + 1);
    if (!Crypt(iv, plain, plain_len, plain)) return false;
    // The sequence number advances only after a record has been sealed in full. Each direction
    // counts from 0, starting at the state's creation.
    ++seq_;
    return true;
  }

  // Returns an empty string on failure, and Handshake appends that as is.
  Bytes Seal(uint8_t type, const Bytes& content) {
    Bytes out;
    if (!Seal(type, content.data(), content.size(), &out)) return Bytes();
    return out;
  }

  // False when the record does not decrypt or authenticate.
  bool Open(uint8_t type, const char* body, size_t n, Bytes* content) {
    // The body is the IV plus the ciphertext: at least one block after the IV, and the ciphertext
    // a multiple of 16.
    if (n < 32 || (n - 16) % 16 != 0) return false;
    content->resize(n - 16);
    auto* plain = reinterpret_cast<unsigned char*>(&(*content)[0]);
    if (!Crypt(reinterpret_cast<const unsigned char*>(body),
               reinterpret_cast<const unsigned char*>(body) + 16, n - 16, plain))
      return false;
    // The last decrypted byte gives the padding length. The padding and the MAC must fit inside
    // the plaintext, and every padding byte must equal pad.
    const size_t pad = plain[n - 17];
    if (pad + 1 + suite_.mac_len > n - 16) return false;
    for (size_t i = n - 16 - pad - 1; i < n - 16; ++i)
      if (plain[i] != pad) return false;
    // Length of the content. Example: n=160 gives 144 bytes of plaintext; with pad 11 and a
    // 32-byte MAC, end = 144-12-32 = 100.
    const size_t end = n - 16 - pad - 1 - suite_.mac_len;
    unsigned char mac[EVP_MAX_MD_SIZE];
    // The MAC is recomputed over the content under this state's sequence number and compared with
    // the tag that follows the content.
    if (!Mac(type, plain, end, mac) || memcmp(mac, plain + end, suite_.mac_len) != 0) return false;
    content->resize(end);
    ++seq_;
    return true;
  }

  bool Open(uint8_t type, const Bytes& body, Bytes* content) {
    return Open(type, body.data(), body.size(), content);
  }

 private:
  // The MAC input is an 8-byte big-endian sequence number, the type, version 3.3, a two-byte
  // content length, then the content. Re-initialising with a null key keeps the key set in the
  // constructor, and the tag must come out exactly mac_len long.
  bool Mac(uint8_t type, const unsigned char* content, size_t n, unsigned char* out) {
    unsigned char head[13];
    for (int i = 0; i < 8; ++i) head[i] = static_cast<unsigned char>(seq_ >> (8 * (7 - i)));
    head[8] = type;
    head[9] = 3;
    head[10] = 3;
    head[11] = static_cast<unsigned char>(n >> 8);
    head[12] = static_cast<unsigned char>(n);
    size_t got = 0;
    return EVP_MAC_init(mac_, nullptr, 0, nullptr) == 1 &&
           EVP_MAC_update(mac_, head, sizeof(head)) == 1 &&
           (n == 0 || EVP_MAC_update(mac_, content, n) == 1) &&
           EVP_MAC_final(mac_, out, &got, EVP_MAX_MD_SIZE) == 1 && got == suite_.mac_len;
  }

  // Only the IV is re-set, and the key is kept. With padding off, one update call turns n bytes
  // into n bytes, so no final call is made.
  bool Crypt(const unsigned char* iv, const unsigned char* in, size_t n, unsigned char* out) {
    if (EVP_CipherInit_ex(cipher_, nullptr, nullptr, nullptr, iv, encrypt_ ? 1 : 0) != 1)
      return false;
    int got = 0;
    return EVP_CipherUpdate(cipher_, out, &got, in, static_cast<int>(n)) == 1 &&
           static_cast<size_t>(got) == n;
  }

  // Refers to a row of kSuites through the reference that Connection holds.
  const Suite& suite_;
  EVP_CIPHER_CTX* cipher_;
  EVP_MAC_CTX* mac_ = nullptr;
  const bool encrypt_;
  IvSource ivs_;
  uint64_t seq_ = 0;
};

// Makes a 2048-bit RSA key and a self-signed certificate: version value 2, serial 1, valid for
// 3650 days from now. Any failure ends the process.
Key MakeKey() {
  Key k;
  k.pkey = EVP_RSA_gen(2048);
  X509* x = X509_new();
  if (k.pkey == nullptr || x == nullptr) {
    fprintf(stderr, "key generation failed\n");
    exit(1);
  }
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  X509_gmtime_adj(X509_getm_notBefore(x), 0);
  X509_gmtime_adj(X509_getm_notAfter(x), 3650L * 24 * 3600);
  X509_set_pubkey(x, k.pkey);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("standin.gateway.test"), -1, -1, 0);
  X509_set_issuer_name(x, name);
  if (X509_sign(x, k.pkey, EVP_sha256()) == 0) {
    fprintf(stderr, "certificate signing failed\n");
    exit(1);
  }
  // Two-pass DER encoding: the first call returns the size, and the second writes the bytes and
  // advances p.
  int n = i2d_X509(x, nullptr);
  k.cert_der.resize(static_cast<size_t>(n));
  auto* p = reinterpret_cast<unsigned char*>(&k.cert_der[0]);
  i2d_X509(x, &p);
  X509_free(x);
  return k;
}

// ---- one connection ----------------------------------------------------------------

class Connection {
 public:
  // The connection owns fd and closes it when it is destroyed.
  Connection(int fd, const Key& key, const Suite& suite, int id)
      : fd_(fd), key_(key), suite_(suite), id_(id) {}
  ~Connection() { close(fd_); }

  // After the handshake, every record must be application data that authenticates, or the
  // connection ends. Content is gathered in frames_, because a frame may span records and a record
  // may hold several frames.
  void Serve() {
    if (!Handshake()) return;
    Bytes content;
    for (;;) {
      uint8_t type;
      const char* body;
      size_t len;
      if (!NextRecord(&type, &body, &len)) return;
      if (type != kApplicationData || !read_->Open(type, body, len, &content)) return;
      frames_ += content;
      if (!Frames()) return;
    }
  }

 private:
  // ---- I/O ----
  // At least n unread bytes in the input buffer (n is at most one record).
  bool Fill(size_t n) {
    // Unread bytes are moved to the front before each recv so that the buffer end has room. The
    // buffer is 128 KiB, above the 5+16384+2048 bytes of the largest record accepted. End of
    // stream or an error gives false.
    while (in_end_ - in_pos_ < n) {
      if (in_pos_ > 0) {
        memmove(in_.get(), in_.get() + in_pos_, in_end_ - in_pos_);
        in_end_ -= in_pos_;
        in_pos_ = 0;
      }
      ssize_t r = recv(fd_, in_.get() + in_end_, kInputBuffer - in_end_, 0);
      if (r <= 0) return false;
      in_end_ += static_cast<size_t>(r);
    }
    return true;
  }

  // The next record's type and body, which stays in the input buffer until
  // the next read.
  bool NextRecord(uint8_t* type, const char** body, size_t* len) {
    // The header must carry a type from 20 to 23, major version 3 and a length of at most
    // kMaxContent+2048. The body pointer stays valid only until a later Fill moves the bytes, and
    // an Alert ends the connection.
    if (!Fill(5)) return false;
    const auto* h = reinterpret_cast<const uint8_t*>(in_.get() + in_pos_);
    *type = h[0];
    *len = (size_t{h[3]} << 8) | h[4];
    if (*type < kChangeCipherSpec || *type > kApplicationData || h[1] != 3 ||
        *len > kMaxContent + 2048)
      return false;
    if (!Fill(5 + *len)) return false;
    *body = in_.get() + in_pos_ + 5;
    in_pos_ += 5 + *len;
    return *type != kAlert;
  }

  // Copies the body, because handshake bytes must outlive the next read.
  bool ReadRecord(uint8_t* type, Bytes* body) {
    const char* p;
    size_t len;
    if (!NextRecord(type, &p, &len)) return false;
    body->assign(p, len);
    return true;
  }

  // Loops over partial sends. MSG_NOSIGNAL makes a closed peer an error return and not a SIGPIPE.
  bool WriteAll(const Bytes& b) {
    size_t off = 0;
    while (off < b.size()) {
      ssize_t w = send(fd_, b.data() + off, b.size() - off, MSG_NOSIGNAL);
      if (w <= 0) return false;
      off += static_cast<size_t>(w);
    }
    return true;
  }

  // One whole handshake message (header included), reassembled from records.
  bool ReadHandshake(Bytes* msg, bool encrypted) {
    // hs_ collects handshake bytes across records. Bytes past one whole message stay in hs_ for
    // the next call. Only the client Finished is read with encrypted set.
    for (;;) {
      if (hs_.size() >= 4) {
        const auto* p = reinterpret_cast<const uint8_t*>(hs_.data());
        const size_t n = (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | p[3];
        if (hs_.size() >= 4 + n) {
          *msg = hs_.substr(0, 4 + n);
          hs_.erase(0, 4 + n);
          return true;
        }
      }
      uint8_t type;
      Bytes body;
      if (!ReadRecord(&type, &body) || type != kHandshake) return false;
      if (encrypted) {
        Bytes plain;
        if (!read_->Open(type, body, &plain)) return false;
        body.swap(plain);
      }
      hs_ += body;
    }
  }

  // ---- handshake ----
  bool Handshake() {
    // The minimum ClientHello is a 4-byte header, 2 version bytes, 32 random bytes and a
    // session-id length byte. The random starts at offset 6. The transcript begins with the whole
    // message, header included.
    Bytes ch;
    if (!ReadHandshake(&ch, false) || static_cast<uint8_t>(ch[0]) != kClientHello ||
        ch.size() < 4 + 2 + 32 + 1)
      return false;
    const Bytes client_random = ch.substr(6, 32);
    Bytes transcript = ch;

    // ServerHello holds the version, a fresh random, an empty session id, the suite from --suite
    // whatever the client offered, and compression 0.
    const Bytes server_random = RandomBytes(32);
    Bytes hello_body = "\x03\x03" + server_random;
    hello_body.push_back('\0');  // no session id
    PutU16(&hello_body, suite_.id);
    hello_body.push_back('\0');  // no compression
    // Certificate body: a three-byte list length, then one entry made of a three-byte length and
    // the DER bytes.
    Bytes certs;
    PutU24(&certs, key_.cert_der.size());
    certs += key_.cert_der;
    Bytes cert_body;
    PutU24(&cert_body, certs.size());
    cert_body += certs;
    const Bytes msgs[] = {HandshakeMsg(kServerHello, hello_body),
                          HandshakeMsg(kCertificate, cert_body),
                          HandshakeMsg(kServerHelloDone, Bytes())};
    // Each of the three messages goes into its own plaintext record; all are sent in one write and
    // added to the transcript in order.
    Bytes flight;
    for (const Bytes& m : msgs) {
      transcript += m;
      flight += Record(kHandshake, m);
    }
    if (!WriteAll(flight)) return false;

    Bytes cke;
    if (!ReadHandshake(&cke, false) || static_cast<uint8_t>(cke[0]) != kClientKeyExchange)
      return false;
    transcript += cke;
    Bytes pre;
    // The ClientKeyExchange body after the 4-byte header is the RSA ciphertext itself. The
    // premaster secret must be 48 bytes beginning 03 03.
    if (!Decrypt(cke.substr(4), &pre) || pre.size() != 48 || pre[0] != 3 || pre[1] != 3)
      return false;
    const Bytes master = Prf(pre, "master secret", client_random + server_random, 48);

    uint8_t type;
    Bytes body;
    // ChangeCipherSpec must be exactly the byte 01. The read state is built right after it, so the
    // next record, the client Finished, is decrypted with sequence number 0.
    if (!ReadRecord(&type, &body) || type != kChangeCipherSpec || body != "\x01") return false;
    // The key block is split as client MAC key, server MAC key, client AES key, then server AES
    // key. 128 bytes covers the largest row, 32+32+32+32; a row with a 20-byte MAC and a 16-byte
    // key uses 72.
    const Bytes block = Prf(master, "key expansion", server_random + client_random, 128);
    size_t o = 0;
    const Bytes cmac = block.substr(o, suite_.mac_len);
    o += suite_.mac_len;
    const Bytes smac = block.substr(o, suite_.mac_len);
    o += suite_.mac_len;
    const Bytes ckey = block.substr(o, suite_.key_len);
    o += suite_.key_len;
    const Bytes skey = block.substr(o, suite_.key_len);
    read_.reset(new CipherState(suite_, cmac, ckey, false));

    Bytes fin;
    if (!ReadHandshake(&fin, true)) return false;
    // Expected verify data is PRF(master, "client finished", SHA-256 of the transcript through
    // ClientKeyExchange), 12 bytes. It is compared against the whole message, header included.
    const Bytes want = Prf(master, "client finished", Sha256(transcript), 12);
    if (fin != HandshakeMsg(kFinished, want)) return false;
    transcript += fin;

    // The server's verify data also covers the client Finished.
    const Bytes verify = Prf(master, "server finished", Sha256(transcript), 12);
    // The write state is created only now, so the server Finished is sealed with sequence number
    // 0.
    write_.reset(new CipherState(suite_, smac, skey, true));
    Bytes out = Record(kChangeCipherSpec, "\x01");
    out += write_->Seal(kHandshake, HandshakeMsg(kFinished, verify));
    return WriteAll(out);
  }

  bool Decrypt(const Bytes& in, Bytes* out) {
    // RSA with PKCS#1 v1.5 padding. The first decrypt call gives a size bound, the second writes
    // the secret, and the result is cut to the real length.
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key_.pkey, nullptr);
    bool ok = ctx != nullptr && EVP_PKEY_decrypt_init(ctx) == 1 &&
              EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1;
    size_t n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    ok = ok && EVP_PKEY_decrypt(ctx, nullptr, &n, p, in.size()) == 1;
    if (ok) {
      out->assign(n, '\0');
      ok = EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(&(*out)[0]), &n, p, in.size()) == 1;
      out->resize(n);
    }
    EVP_PKEY_CTX_free(ctx);
    return ok;
  }

  // ---- frames ----
  bool Frames() {
    // Whole frames are taken from frames_, and the consumed prefix is erased once at the end.
    // Example: 10 buffered bytes whose header declares 20 bytes stop the loop and stay buffered. A
    // bad magic or kind, or an oversized length, ends the connection; a payload that does not
    // parse is skipped.
    size_t pos = 0;
    while (frames_.size() - pos >= kFrameHeader) {
      const auto* h = reinterpret_cast<const uint8_t*>(frames_.data() + pos);
      if (h[0] != kFrameMagic || (h[1] != 0x10 && h[1] != 0x11)) return false;
      const uint32_t n = (uint32_t{h[2]} << 24) | (uint32_t{h[3]} << 16) | (uint32_t{h[4]} << 8) | h[5];
      if (n > kMaxPayload) return false;
      if (frames_.size() - pos < kFrameHeader + n) break;
      if (request_.ParseFromArray(frames_.data() + pos + kFrameHeader, static_cast<int>(n)) &&
          !Answer(request_))
        return false;
      pos += kFrameHeader + n;
    }
    frames_.erase(0, pos);
    return true;
  }

  // The answer envelope, built in the one the connection keeps: its
  // strings keep their buffers from one answer to the next.
  zor::Htpp& Reply(const zor::Htpp& req, int msgtype, const google::protobuf::Message& body) {
    // Copies seqno, cid and msg_guid, and copies user_key only when it is set and not empty. The
    // returned reference is reply_, which the next Reply overwrites.
    zor::Htpp& rsp = reply_;
    rsp.Clear();
    rsp.set_ver(100);
    rsp.set_fid(zor::Htpp::ret);
    rsp.set_seqno(req.seqno());
    rsp.set_cid(req.cid());
    rsp.set_msg_guid(req.msg_guid());
    rsp.set_msgtype(msgtype);
    if (req.has_route() && !req.route().user_key().empty())
      rsp.mutable_route()->set_user_key(req.route().user_key());
    body.SerializeToString(rsp.mutable_data());
    return rsp;
  }

  // One frame in records of at most kMaxContent bytes, written at once.
  bool Send(const zor::Htpp& env) {
    // Writes a big-endian length header, serializes straight into the buffer, and seals pieces
    // into one buffer for a single WriteAll. Example: a 40000-byte frame becomes records of 16384,
    // 16384 and 7232 bytes.
    const size_t n = env.ByteSizeLong();
    frame_out_.resize(kFrameHeader + n);
    frame_out_[0] = static_cast<char>(kFrameMagic);
    frame_out_[1] = static_cast<char>(kFrameKind);
    for (int i = 0; i < 4; ++i) frame_out_[2 + i] = static_cast<char>(n >> (8 * (3 - i)));
    if (!env.SerializeToArray(&frame_out_[kFrameHeader], static_cast<int>(n))) return false;
    records_out_.clear();
    for (size_t off = 0; off < frame_out_.size(); off += kMaxContent) {
      const size_t piece = std::min(kMaxContent, frame_out_.size() - off);
      if (!write_->Seal(kApplicationData, frame_out_.data() + off, piece, &records_out_))
        return false;
    }
    return WriteAll(records_out_);
  }

  // Returns false only when a Send fails. Unknown message types and bodies that do not parse
  // return true, so the request gets no answer.
  bool Answer(const zor::Htpp& req) {
    switch (req.msgtype()) {
      case 12: {
        zor::ClientLoginGW body;
        body.set_counter_id("C01");
        body.set_peer_ip("127.0.0.1");
        body.set_peer_port(40000);
        body.set_role("trader");
        body.set_operway("e");
        body.set_terminal_source("TS1");
        body.set_sys_shbond_type(3);
        body.set_ret_msg("ok");
        zor::Htpp& rsp = Reply(req, 13, body);
        // After Reply has copied the request fields, cid becomes "sess-" plus the connection id,
        // and msg_guid and route are removed.
        rsp.set_cid("sess-" + std::to_string(id_));
        rsp.clear_msg_guid();
        rsp.clear_route();
        return Send(rsp);
      }
      case 900182: {
        biz_adapter::MicroServiceRequest q;
        // A query without internal_req is dropped without an answer.
        if (!q.ParseFromString(req.data()) || !q.internal_req()) return true;
        biz_adapter::MicroServiceResponse rsp;
        rsp.set_internal_req(true);
        rsp.set_call_status(true);
        rsp.set_response_list_first(
            R"([{"gt_serverid": "04002001", "gt_sysnodeid": "40", "asset_prop": "0", )"
            R"("gt_clearchange_flag": "Y", "gt_tradechange_flag": "N"}])");
        return Send(Reply(req, 900183, rsp));
      }
      case 900002: {
        biz_adapter::LoginRequest q;
        if (!q.ParseFromString(req.data())) return true;
        biz_adapter::LoginResponse rsp;
        rsp.mutable_fix_param()->set_cust_id("CUST1");
        rsp.set_user_code("UC1");
        rsp.set_user_token("TOKEN1");
        rsp.set_token_serial_no("TSN1");
        rsp.set_cif_account("CIF1");
        rsp.set_branch_no("B01");
        // Two accounts are built: A000 on market 1 and A001 on market 2.
        for (int i = 0; i < 2; ++i) {
          biz_adapter::SecurityAccount* a = rsp.add_accounts();
          a->set_market(i % 2 == 0 ? 1 : 2);
          a->set_secuid("A00" + std::to_string(i));
          a->set_fund_id("F" + std::to_string(i));
          a->set_asset_prop("0");
          a->set_stkholder_status("0");
          a->set_gt_secucls("b");
          a->set_cust_name("\xe5\xbc\xa0\xe4\xb8\x89");  // a name in UTF-8
        }
        biz_adapter::SecurityAccount* x = rsp.add_ext_accounts();
        x->set_market(1);
        x->set_secuid("X000");
        return Send(Reply(req, 900003, rsp));
      }
      case 900004: {
        // Orders come many a second: the messages are the connection's, reused.
        biz_adapter::OrderRequest& q = order_req_;
        if (!q.ParseFromString(req.data())) return true;
        char id[24];
        // orders_ counts per connection from 1. Example: for "EO1", ex_order_id is "EO1" and
        // counter_order_id is "O1", the id without its first character.
        const int id_len = snprintf(id, sizeof(id), "EO%llu", static_cast<unsigned long long>(++orders_));
        biz_adapter::OrderResponse& rsp = order_rsp_;
        rsp.Clear();
        biz_adapter::OrderDetailRsp* d = rsp.mutable_detail();
        d->set_cl_order_id(q.detail().cl_order_id());
        d->set_counter_order_id(id + 1, static_cast<size_t>(id_len - 1));
        d->set_counter_date(20240105);
        d->set_order_uuid(q.detail().order_uuid());
        d->set_qty(q.detail().qty());
        d->set_market(q.detail().market());
        d->set_ex_order_id(id, static_cast<size_t>(id_len));
        return Send(Reply(req, 900005, rsp));
      }
      default:
        return true;
    }
  }

  int fd_;
  const Key& key_;
  const Suite& suite_;
  const int id_;
  static constexpr size_t kInputBuffer = 1 << 17;  // room for any record and more
  std::unique_ptr<char[]> in_{new char[kInputBuffer]};
  size_t in_pos_ = 0;
  size_t in_end_ = 0;
  Bytes hs_;
  Bytes frames_;
  zor::Htpp request_;
  zor::Htpp reply_;
  biz_adapter::OrderRequest order_req_;
  biz_adapter::OrderResponse order_rsp_;
  Bytes frame_out_;
  Bytes records_out_;
  std::unique_ptr<CipherState> read_;
  std::unique_ptr<CipherState> write_;
  uint64_t orders_ = 0;
};

// Ends the process at end of input or at any line containing "quit", such as "please quit". _exit
// does not wait for the detached connection threads.
void WatchStdin() {
  std::string line;
  while (std::getline(std::cin, line))
    if (line.find("quit") != std::string::npos) break;
  _exit(0);
}

}  // namespace

// Any unknown argument prints usage and returns 2. --suite is read with base 0, so both "0x3d" and
// "61" work.
int main(int argc, char** argv) {
  int port = 0;
  uint16_t suite_id = 0x003D;
  bool watch_stdin = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      port = atoi(argv[++i]);
    } else if (a == "--suite" && i + 1 < argc) {
      suite_id = static_cast<uint16_t>(strtoul(argv[++i], nullptr, 0));
    } else if (a == "--watch-stdin") {
      watch_stdin = true;
    } else {
      fprintf(stderr, "usage: %s [--port N] [--suite 0x3d] [--watch-stdin]\n", argv[0]);
      return 2;
    }
  }
  const Suite* suite = FindSuite(suite_id);
  if (suite == nullptr) {
    fprintf(stderr, "unsupported suite 0x%04x\n", suite_id);
    return 2;
  }
  // A static Key, so the references held by detached connection threads stay valid. It is made
  // only after the arguments have been checked.
  static const Key key = MakeKey();

  // Binds to loopback. Port 0 lets the kernel choose, and getsockname then reads the chosen port
  // back.
  int lfd = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof(addr);
  if (lfd < 0 || bind(lfd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      listen(lfd, 16) != 0 || getsockname(lfd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    perror("listen");
    return 1;
  }
  // The port is the first stdout line, flushed so that a reader on a pipe gets it at once.
  printf("%d\n", ntohs(addr.sin_port));
  fflush(stdout);
  if (watch_stdin) std::thread(WatchStdin).detach();

  // Each accepted socket is served on its own detached thread with the next id, and failed accepts
  // are retried. TCP_NODELAY sends small answers without delay.
  std::atomic<int> next_id{1};
  for (;;) {
    int fd = accept(lfd, nullptr, nullptr);
    if (fd < 0) continue;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    const int id = next_id++;
    std::thread([fd, suite, id] {
      Connection c(fd, key, *suite, id);
      c.Serve();
    }).detach();
  }
}

// Record layer and handshake reader of the TLS client, driven with bytes (no
// sockets): header checks, reassembly, record protection edges, protocol
// order, ServerHello/Certificate limits, pinning and the log dump.
#include "ec/tls/session.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ec/tls/crypto.h"
#include "ec/tls/sessionclient.h"
#include "tls_util.h"

using namespace tlstest;
using ec::tls::kParseAppData;
using ec::tls::kParseFailed;
using ec::tls::kParseFinished;
using ec::tls::kParseNothing;

namespace {

// A fatal alert record: type 0x15, version 3.3, two-byte body with level 2 and description 0x46.
const Bytes kProtocolVersionAlert = {0x15, 0x03, 0x03, 0x00, 0x02, 0x02, 0x46};




// Body: version 3.3, 32 random bytes of 0x5A, sid_len session id bytes of 0x11, the suite, and
// compression 0. With no session id the message is 4 + 38 = 42 bytes; with 32 it is 74.
Bytes ServerHello(uint16_t suite, size_t sid_len = 0) {
    Bytes body = {3, 3};
    Bytes random(32, 0x5A);
    body.insert(body.end(), random.begin(), random.end());
    body.push_back(static_cast<uint8_t>(sid_len));
    body.insert(body.end(), sid_len, 0x11);
    body.push_back(static_cast<uint8_t>(suite >> 8));
    body.push_back(static_cast<uint8_t>(suite));
    body.push_back(0);
    return Hs(2, body);
}

// Each certificate gets a 3-byte length and the list gets a 3-byte total. For one 1000-byte
// certificate the list is 1003 bytes and the message body 1006.
Bytes Certificate(const std::vector<Bytes>& chain) {
    Bytes list;
    for (const auto& c : chain) list = Cat({list, U24(c.size()), c});
    return Hs(11, Cat({U24(list.size()), list}));
}

Bytes Done() { return Hs(14, {}); }

Bytes Head(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); }

// Copies an ec::bytes into a Bytes so it can be compared with EXPECT_EQ and Hex.
Bytes Out(const ec::bytes& b) { return Bytes(b.data(), b.data() + b.size()); }

// A client whose keys are installed directly (as if the handshake ran), and a
// server-role session over the same secrets for the opposite direction.
class KeyedClient : public ec::tls::sessionclient {
public:
    KeyedClient() : sessionclient(0, nullptr, nullptr) {}
    // The same fixed master secret and randoms as Peer::Install, so both sides derive the same key
    // block. Freeing the handshake store and setting step done make the client behave as after a
    // finished handshake.
    void Install(uint16_t suite) {
        cipher_suite_ = suite;
        memset(master_secret_, 0x42, sizeof master_secret_);
        memset(client_random_, 0xC1, sizeof client_random_);
        memset(server_random_, 0x5E, sizeof server_random_);
        ASSERT_TRUE(KeyExpansion());
        read_encrypted_ = write_encrypted_ = established_ = true;
        step_ = step::done;
        FreeHandshakeStore();
    }
    const uint8_t* server_key() const { return server_write_key_; }
    const uint8_t* server_mac_key() const { return server_mac_key_; }
};

class Peer : public ec::tls::session {
public:
    Peer() : session(true, 9, nullptr, nullptr) {}
    // Unlike KeyedClient, it keeps its step and handshake store, and it only serves to write and
    // read records over the shared keys.
    void Install(uint16_t suite) {
        cipher_suite_ = suite;
        memset(master_secret_, 0x42, sizeof master_secret_);
        memset(client_random_, 0xC1, sizeof client_random_);
        memset(server_random_, 0x5E, sizeof server_random_);
        ASSERT_TRUE(KeyExpansion());
        read_encrypted_ = write_encrypted_ = established_ = true;
    }
    // Gets each record after its protection is removed, with the 5-byte header in front. It logs
    // the content length and hands the content up, which is how WritesSplitAt16292ContentBytes
    // sees the record sizes.
    int OnRecord(const uint8_t* rec, size_t len, ec::bytes*, ec::bytes* app) override {
        lengths.push_back(len - 5);
        app->Append(rec + 5, len - 5);
        return kParseAppData;
    }
    std::vector<size_t> lengths;
};

// An encrypted record built from raw parts under the client's read keys
// (the server's write keys), for the cases a well-behaved writer never makes.
Bytes SealRaw(const KeyedClient& c, size_t key_len, uint8_t type, const Bytes& plain) {
    // Fixed IV and no padding from the cipher: the caller supplies content, MAC and padding
    // itself, so records with bad padding or a bad MAC can be built. The input must be whole
    // blocks for all of it to come out of EncryptUpdate.
    Bytes iv(16, 0x3C);
    Bytes body(plain.size());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, key_len == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc(), nullptr,
                       c.server_key(), iv.data());
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    EVP_EncryptUpdate(ctx, body.data(), &n, plain.data(), static_cast<int>(plain.size()));
    EVP_CIPHER_CTX_free(ctx);
    return Rec(type, Cat({iv, body}));
}

// The MAC the client checks, made with the server's MAC key through the library's own RecordMac.
// Passing another type or sequence number gives a MAC the client must refuse.
Bytes ServerMac(const KeyedClient& c, const ec::tls::suite_params& s, uint8_t type, uint64_t seq,
                const Bytes& content) {
    ec::tls::hmac_key k;
    EXPECT_TRUE(k.SetKey(c.server_mac_key(), s.mac_len, s.sha256));
    Bytes mac(s.mac_len);
    EXPECT_TRUE(
        ec::tls::session::RecordMac(&k, type, seq, content.data(), content.size(), mac.data()));
    return mac;
}

}  // namespace

// ---- record protection ---------------------------------------------------------

// AES-CBC of `in` under `iv` by a context made for this one record: what
// every record must equal, whatever the keyed context processed before.
Bytes FreshCbc(bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, key.size() == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc(), nullptr,
                      key.data(), iv.data(), encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    Bytes out(in.size());
    int n = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

TEST(TlsCbcKey, EveryRecordEqualsAFreshContextUnderItsIv) {
    // Both AES key sizes in both directions, each with its own random key.
    for (size_t key_len : {16, 32}) {
        for (bool encrypt : {true, false}) {
            SCOPED_TRACE(std::to_string(key_len) + (encrypt ? " encrypt" : " decrypt"));
            Bytes key(key_len);
            ASSERT_EQ(RAND_bytes(key.data(), static_cast<int>(key.size())), 1);
            ec::tls::cbc_key cbc;
            ASSERT_TRUE(cbc.SetKey(key.data(), key.size(), encrypt));
            Bytes iv(16);
            for (size_t rec = 0; rec < 200; ++rec) {
                // Random IVs, and now and then the IV of the record before.
                if (rec % 17 != 5) {
                    ASSERT_EQ(RAND_bytes(iv.data(), 16), 1);
                }
                // Between 1 and 23 blocks: record 1 gives 1 + 37 % 23 = 15 blocks.
                const size_t blocks = 1 + rec * 37 % 23;
                Bytes in(blocks * 16);
                ASSERT_EQ(RAND_bytes(in.data(), static_cast<int>(in.size())), 1);
                // Records in two pieces, as the content and its MAC tail are.
                const size_t first = std::min(rec % 3 * 16, in.size());
                Bytes out = in;  // in place, as records are opened
                ASSERT_TRUE(cbc.Begin(iv.data()));
                ASSERT_TRUE(cbc.Update(out.data(), first, out.data()));
                ASSERT_TRUE(cbc.Update(out.data() + first, out.size() - first, out.data() + first));
                ASSERT_EQ(out, FreshCbc(encrypt, key, iv, in)) << "record " << rec;
            }
            // A partial block is refused, not buffered into the next record.
            uint8_t odd[20] = {};
            ASSERT_TRUE(cbc.Begin(odd));
            EXPECT_FALSE(cbc.Update(odd, sizeof odd, odd));
            Bytes in(32, 0x17), out(32);
            iv.assign(16, 0x42);
            // After the refused update a new Begin must give exactly the reference output, so none
            // of the four stray bytes carried over.
            ASSERT_TRUE(cbc.Begin(iv.data()));
            ASSERT_TRUE(cbc.Update(in.data(), in.size(), out.data()));
            EXPECT_EQ(out, FreshCbc(encrypt, key, iv, in));
        }
    }
}

// ---- record headers and reassembly -------------------------------------------

TEST(TlsRecord, BadHeaderWhileReadingPlainSendsProtocolVersionAlertOnly) {
    struct Case {
        const char* what;
        Bytes header;
    } cases[] = {
        {"type 24", {24, 3, 3, 0, 4}},
        {"type 19", {19, 3, 3, 0, 4}},
        {"version 02 03", {22, 2, 3, 0, 4}},
        {"version 03 04", {22, 3, 4, 0, 4}},
        {"length 16449", {22, 3, 3, 0x40, 0x41}},
    };
    // Type 24 and 19 lie outside the accepted record types, versions 2.3 and 3.4 outside the
    // accepted range, and 0x4041 = 16449 is one past the length limit.
    for (const auto& c : cases) {
        ec::tls::sessionclient s(0, nullptr, nullptr);
        ec::bytes out, app;
        // The expected output below is the alert alone, so this junk must be dropped.
        out.Append("junk", 4);  // whatever was there is replaced by the alert
        EXPECT_EQ(s.ParseRecords(c.header.data(), c.header.size(), &out, &app), kParseFailed)
            << c.what;
        EXPECT_EQ(Out(out), kProtocolVersionAlert) << c.what;
        EXPECT_TRUE(app.empty());
    }
    // The limits themselves are accepted: version 03 00 and length 16448 wait
    // for the rest of the record.
    ec::tls::sessionclient s(0, nullptr, nullptr);
    ec::bytes out, app;
    // Version 3.0 and length 0x4040 = 16448 pass the header checks; with no body yet, nothing is
    // written.
    Bytes ok = {22, 3, 0, 0x40, 0x40};
    EXPECT_EQ(s.ParseRecords(ok.data(), ok.size(), &out, &app), kParseNothing);
    EXPECT_TRUE(out.empty());
}

TEST(TlsRecord, BadHeaderWhileReadingEncryptedClosesWithoutAlert) {
    KeyedClient c;
    c.Install(ec::tls::kRsaAes128CbcSha);
    ec::bytes out, app;
    // The same bad type as the plain case, but once reading is encrypted the failure writes no
    // alert at all.
    Bytes bad = {24, 3, 3, 0, 4, 0, 0, 0, 0};
    EXPECT_EQ(c.ParseRecords(bad.data(), bad.size(), &out, &app), kParseFailed);
    EXPECT_TRUE(out.empty());
}

TEST(TlsRecord, FlightFedByteByByteGivesTheSameClientFlight) {
    // ServerHello, Certificate and ServerHelloDone in their own records, in one
    // record, and split over records; fed whole or one byte per call.
    Bytes der = ReadFile(DataPath("rsa2048.der"));
    Bytes msgs = Cat({ServerHello(ec::tls::kRsaAes128CbcSha256), Certificate({der}), Done()});
    Bytes per_record = Cat({Rec(22, ServerHello(ec::tls::kRsaAes128CbcSha256)),
                            Rec(22, Certificate({der})), Rec(22, Done())});
    Bytes split;
    // Records of 5 message bytes each, the last shorter, so record edges cut through the handshake
    // headers.
    for (size_t i = 0; i < msgs.size(); i += 5)
        split = Cat(
            {split, Rec(22, Bytes(msgs.begin() + i, msgs.begin() + std::min(i + 5, msgs.size())))});
    // Three framings, each fed whole and byte by byte, six runs that must give the same client
    // flight.
    for (const Bytes& input : {per_record, split, Rec(22, msgs)}) {
        for (bool bytewise : {false, true}) {
            ec::tls::sessionclient s(0, nullptr, nullptr);
            ec::bytes hello, out, app;
            ASSERT_TRUE(s.MakeClientHello(&hello));
            if (bytewise) {
                for (size_t i = 0; i < input.size(); ++i)
                    ASSERT_EQ(s.ParseRecords(&input[i], 1, &out, &app), kParseNothing);
            } else {
                ASSERT_EQ(s.ParseRecords(input.data(), input.size(), &out, &app), kParseNothing);
            }
            // ClientKeyExchange (4 + 256), ChangeCipherSpec, Finished (16 + 32 MAC + 16 pad)
            Bytes o = Out(out);
            // ClientKeyExchange: 4-byte header plus 256-byte RSA output. ChangeCipherSpec: 6
            // bytes. Finished: 16 IV bytes plus 64, where 16 message + 32 MAC + 1 = 49 is padded
            // up to 64.
            ASSERT_EQ(o.size(), (5 + 260) + 6 + (5 + 16 + 64u));
            // Record length 0x0104 = 260, then handshake type 16 with length 0x000100 = 256.
            EXPECT_EQ(Bytes(o.begin(), o.begin() + 9), (Bytes{22, 3, 3, 1, 4, 16, 0, 1, 0}));
            EXPECT_EQ(Bytes(o.begin() + 265, o.begin() + 271), (Bytes{20, 3, 3, 0, 1, 1}));
            EXPECT_EQ(Bytes(o.begin() + 271, o.begin() + 276), (Bytes{22, 3, 3, 0, 80}));
            EXPECT_TRUE(s.write_encrypted());
            // The client's Finished used write sequence 0. Reading stays plain until the server's
            // ChangeCipherSpec arrives.
            EXPECT_EQ(s.write_seq(), 1u);
            EXPECT_FALSE(s.read_encrypted());
            EXPECT_EQ(s.cipher_suite(), ec::tls::kRsaAes128CbcSha256);
        }
    }
}

// ---- record protection ----------------------------------------------------------

TEST(TlsRecord, PaddingIsTheLeastThatFillsBlocksAndRoundTrips) {
    struct Case {
        uint16_t suite;
        size_t content;
        size_t record;
    } cases[] = {
        {ec::tls::kRsaAes128CbcSha, 10, 53},     // 10 + 20 + 1 = 31: pad 01 01
        {ec::tls::kRsaAes128CbcSha256, 15, 69},  // 15 + 32 + 1 = 48: pad 00
        {ec::tls::kRsaAes256CbcSha, 11, 53},     // exactly two blocks with one pad byte
        {ec::tls::kRsaAes256CbcSha256, 0, 69},   // empty content: MAC and padding only
        {ec::tls::kRsaAes256CbcSha256, 16384, 5 + 16 + 16384 + 48},
    };
    for (const auto& c : cases) {
        KeyedClient client;
        client.Install(c.suite);
        Peer peer;
        peer.Install(c.suite);
        Bytes content(c.content);
        for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 13);
        ec::bytes wire, out, app;
        EXPECT_EQ(client.EncryptRecord(&wire, 23, content.data(), content.size()),
                  static_cast<long>(c.record));
        EXPECT_EQ(peer.ParseRecords(wire.data(), wire.size(), &out, &app),
                  c.content ? kParseAppData : kParseNothing);
        EXPECT_EQ(Out(app), content);
        EXPECT_EQ(peer.read_seq(), 1u);
    }
}

TEST(TlsRecord, WritesSplitAt16292ContentBytes) {
    KeyedClient client;
    client.Install(ec::tls::kRsaAes256CbcSha);
    Peer peer;
    peer.Install(ec::tls::kRsaAes256CbcSha);
    Bytes data(40000, 0x77);
    ec::bytes wire, out, app;
    // 40000 = 16292 + 16292 + 7416 content bytes, one record each, checked through the Peer's log.
    ASSERT_TRUE(client.WriteEncrypted(&wire, 23, data.data(), data.size()));
    EXPECT_EQ(peer.ParseRecords(wire.data(), wire.size(), &out, &app), kParseAppData);
    EXPECT_EQ(peer.lengths, (std::vector<size_t>{16292, 16292, 7416}));
    EXPECT_EQ(Out(app), data);

    ec::bytes plain;
    ASSERT_TRUE(client.WritePlain(&plain, 22, data.data(), data.size()));
    Bytes p = Out(plain);
    // WritePlain splits at the same size: three 5-byte headers. The first length is 0x3FA4 =
    // 16292, and the third header starts at 2 × (16292 + 5) with length 0x1CF8 = 7416.
    ASSERT_EQ(p.size(), 40000u + 3 * 5);
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 5), (Bytes{22, 3, 3, 0x3F, 0xA4}));
    EXPECT_EQ(Bytes(p.begin() + 16292 * 2 + 10, p.begin() + 16292 * 2 + 15),
              (Bytes{22, 3, 3, 0x1C, 0xF8}));
}

TEST(TlsRecord, DecryptRefusesMalformedRecordsWithoutAlert) {
    const auto& suite = ec::tls::kSuites[3];  // AES-128, HMAC-SHA1
    Bytes content = Str("0123456789");
    struct Case {
        const char* what;
        std::function<Bytes(const KeyedClient&)> make;
    } cases[] = {
        {"52-byte record",
         [&](const KeyedClient& c) {
             // 32 ciphertext bytes minus the last one, with the length field lowered to match: 31
             // bytes, not whole blocks.
             Bytes r = SealRaw(c, 16, 23, Bytes(32, 1));
             r.pop_back();
             r[4] -= 1;
             return r;
         }},
        {"ciphertext not a multiple of 16",
         [&](const KeyedClient& c) {
             // 48 + 1 = 49 ciphertext bytes, with the length field raised to match.
             Bytes r = SealRaw(c, 16, 23, Bytes(48, 1));
             r.push_back(0);
             r[4] += 1;
             return r;
         }},
        {"padding byte 16",
         [&](const KeyedClient& c) {
             Bytes mac = ServerMac(c, suite, 23, 0, Bytes(11, 'x'));
             // 11 + 20 + 17 = 48 bytes, three blocks, and all 17 padding bytes read 16: refused
             // although they agree with each other.
             return SealRaw(c, 16, 23, Cat({Bytes(11, 'x'), mac, Bytes(17, 16)}));
         }},
        {"padding longer than the record",
         [&](const KeyedClient& c) { return SealRaw(c, 16, 23, Bytes(32, 15)); }},
        {"flipped MAC bit",
         [&](const KeyedClient& c) {
             Bytes mac = ServerMac(c, suite, 23, 0, content);
             // Flips the top bit of the MAC's last byte; 10 + 20 + 2 = 32 keeps the record two
             // blocks with padding 1.
             mac[19] ^= 0x80;
             return SealRaw(c, 16, 23, Cat({content, mac, Bytes{1, 1}}));
         }},
        {"MAC of another sequence number",
         [&](const KeyedClient& c) {
             // MAC made for sequence number 1 while the client expects 0.
             Bytes mac = ServerMac(c, suite, 23, 1, content);
             return SealRaw(c, 16, 23, Cat({content, mac, Bytes{1, 1}}));
         }},
        {"MAC of another type",
         [&](const KeyedClient& c) {
             // MAC made for type 22 but sent in a type-23 record.
             Bytes mac = ServerMac(c, suite, 22, 0, content);
             return SealRaw(c, 16, 23, Cat({content, mac, Bytes{1, 1}}));
         }},
    };
    for (const auto& tc : cases) {
        KeyedClient c;
        c.Install(suite.id);
        Bytes rec = tc.make(c);
        ec::bytes out, app;
        EXPECT_EQ(c.ParseRecords(rec.data(), rec.size(), &out, &app), kParseFailed) << tc.what;
        EXPECT_TRUE(out.empty()) << tc.what;
        EXPECT_TRUE(app.empty()) << tc.what;
        // A refused record does not advance the read sequence number.
        EXPECT_EQ(c.read_seq(), 0u) << tc.what;
    }
    // The well-formed record of the same shape passes: the fixture is sound.
    KeyedClient c;
    c.Install(suite.id);
    Bytes good =
        SealRaw(c, 16, 23, Cat({content, ServerMac(c, suite, 23, 0, content), Bytes{1, 1}}));
    ec::bytes out, app;
    EXPECT_EQ(c.ParseRecords(good.data(), good.size(), &out, &app), kParseAppData);
    EXPECT_EQ(Out(app), content);
    // The same record again is a replay: its MAC is for sequence number 0.
    app.clear();
    // read_seq is now 1, so the same bytes no longer authenticate.
    EXPECT_EQ(c.ParseRecords(good.data(), good.size(), &out, &app), kParseFailed);
}

TEST(TlsRecord, DataBeforeAFailingRecordStaysForDelivery) {
    KeyedClient client;
    client.Install(ec::tls::kRsaAes256CbcSha256);
    Peer peer;
    peer.Install(ec::tls::kRsaAes256CbcSha256);
    // server -> client: two good records, then one with a damaged ciphertext,
    // all in one read; the first two are kept in `app`, `out` stays empty.
    ec::bytes wire;
    peer.WriteEncrypted(&wire, 23, "first ", 6);
    peer.WriteEncrypted(&wire, 23, "second", 6);
    peer.WriteEncrypted(&wire, 23, "third!", 6);
    // Flips a bit in the last ciphertext block of the third record (69 bytes under this suite),
    // which spoils its padding or MAC after CBC decryption.
    wire.data()[wire.size() - 20] ^= 1;
    ec::bytes out, app;
    EXPECT_EQ(client.ParseRecords(wire.data(), wire.size(), &out, &app), kParseFailed);
    // The first two records were delivered before the failure and stay in app for the caller.
    EXPECT_EQ(std::string(app.data(), app.data() + app.size()), "first second");
    EXPECT_TRUE(out.empty());
}

TEST(TlsRecord, AlertsAreOnlyLoggedAndApplicationDataNeedsTheHandshake) {
    ec::tls::sessionclient s(0, nullptr, nullptr);
    ec::bytes out, app;
    Bytes alert = Rec(21, {2, 40});
    // A two-byte alert is accepted with nothing written, and so is an empty one.
    EXPECT_EQ(s.ParseRecords(alert.data(), alert.size(), &out, &app), kParseNothing);
    Bytes truncated_alert = Rec(21, {});
    EXPECT_EQ(s.ParseRecords(truncated_alert.data(), truncated_alert.size(), &out, &app),
              kParseNothing);
    // Plain application data from a peer that never finished the handshake is
    // not handed up.
    Bytes data = Rec(23, Str("forged"));
    // Type 23 before the handshake is refused and nothing is handed up.
    EXPECT_EQ(s.ParseRecords(data.data(), data.size(), &out, &app), kParseFailed);
    EXPECT_TRUE(app.empty());
    EXPECT_TRUE(out.empty());
}

// ---- handshake order and message limits --------------------------------------

TEST(TlsHandshake, MessagesOutOfOrderOrRepeatedFail) {
    Bytes der = ReadFile(DataPath("rsa2048.der"));
    Bytes hello = ServerHello(ec::tls::kRsaAes256CbcSha256);
    Bytes cert = Certificate({der});
    Bytes ske = Hs(12, Bytes(8, 1));
    Bytes creq = Hs(13, Bytes(4, 1));
    Bytes fin = Hs(20, Bytes(12, 0));
    struct Case {
        const char* what;
        Bytes records;
        int result;
    } cases[] = {
        {"ServerHelloDone first", Rec(22, Done()), kParseFailed},
        {"Certificate before ServerHello", Rec(22, cert), kParseFailed},
        {"ServerHello twice", Rec(22, Cat({hello, hello})), kParseFailed},
        {"Certificate twice", Rec(22, Cat({hello, cert, cert})), kParseFailed},
        {"plain Finished without ChangeCipherSpec", Rec(22, Cat({hello, cert, Done(), fin})),
         kParseFailed},
        {"ChangeCipherSpec before the client flight", Cat({Rec(22, hello), Rec(20, {1})}),
         kParseFailed},
        {"ChangeCipherSpec inside a handshake message",
         Cat({Rec(22, Cat({hello, cert, Done(), Bytes{20, 0}})), Rec(20, {1})}), kParseFailed},
        {"ServerKeyExchange before Certificate", Rec(22, Cat({hello, ske})), kParseFailed},
        {"CertificateRequest then ServerKeyExchange", Rec(22, Cat({hello, cert, creq, ske})),
         kParseFailed},
        {"unknown type 0", Rec(22, Cat({hello, Hs(0, {})})), kParseFailed},
        {"body above 16384", Rec(22, Bytes{2, 0, 0x40, 0x01}), kParseFailed},
        {"ServerKeyExchange and CertificateRequest are skipped",
         Rec(22, Cat({hello, cert, ske, creq})), kParseNothing},
    };
    for (const auto& c : cases) {
        ec::tls::sessionclient s(0, nullptr, nullptr);
        ec::bytes hello_out, out, app;
        ASSERT_TRUE(s.MakeClientHello(&hello_out));
        EXPECT_EQ(s.ParseRecords(c.records.data(), c.records.size(), &out, &app), c.result)
            << c.what;
        // On every failure here nothing is written to out, not even an alert.
        if (c.result == kParseFailed) {
            EXPECT_TRUE(out.empty()) << c.what;
        }
    }
}

TEST(TlsHandshake, HandshakeRecordAfterTheHandshakeCloses) {
    KeyedClient c;
    c.Install(ec::tls::kRsaAes128CbcSha);
    Peer peer;
    peer.Install(ec::tls::kRsaAes128CbcSha);
    ec::bytes wire, out, app;
    Bytes fin = Hs(20, Bytes(12, 0));
    peer.WriteEncrypted(&wire, 22, fin.data(), fin.size());
    // A handshake record after the handshake is refused, and the freed handshake store is not
    // created again.
    EXPECT_EQ(c.ParseRecords(wire.data(), wire.size(), &out, &app), kParseFailed);
    EXPECT_FALSE(c.has_handshake_store());
}

TEST(TlsHandshake, ServerHelloLimits) {
    struct Case {
        const char* what;
        Bytes msg;
        bool ok;
    } cases[] = {
        {"32-byte session id, 73 bytes", Head(ServerHello(0x002F, 32), 73), true},
        {"32-byte session id, 72 bytes", Head(ServerHello(0x002F, 32), 72), false},
        {"no session id, 40 bytes", Head(ServerHello(0x002F), 40), false},
        {"suite not offered", ServerHello(0x009C), false},
        {"suite 0x0000", ServerHello(0x0000), false},
        {"257 bytes", Cat({ServerHello(0x002F), Bytes(257 - 42, 0)}), false},
    };
    // Taken by value because its length bytes are rewritten below.
    for (auto c : cases) {
        // fix the body length to what the case holds
        size_t body = c.msg.size() - 4;
        c.msg[1] = static_cast<uint8_t>(body >> 16);
        c.msg[2] = static_cast<uint8_t>(body >> 8);
        c.msg[3] = static_cast<uint8_t>(body);
        ec::tls::sessionclient s(0, nullptr, nullptr);
        ec::bytes hello, out, app;
        ASSERT_TRUE(s.MakeClientHello(&hello));
        Bytes rec = Rec(22, c.msg);
        EXPECT_EQ(s.ParseRecords(rec.data(), rec.size(), &out, &app),
                  c.ok ? kParseNothing : kParseFailed)
            << c.what;
    }
}

TEST(TlsHandshake, CertificateAndKeyChecks) {
    Bytes rsa = ReadFile(DataPath("rsa2048.der"));
    Bytes chain_tail = ReadFile(DataPath("chain_root.der"));
    Bytes hello = ServerHello(ec::tls::kRsaAes128CbcSha);
    Bytes bad_der = rsa;
    // Changes the outer DER tag so the certificate no longer decodes.
    bad_der[0] = 0x31;
    Bytes outside = Certificate({rsa});
    // Bytes 7 to 9 hold the first certificate's 3-byte length after the 4-byte header and 3-byte
    // list length; raising the low byte points past the message.
    outside[9] += 1;  // first certificate one byte longer than the message
    // 16385 bytes with its header: one more than the Certificate store holds
    Bytes huge = Hs(11, Cat({U24(16378), U24(16375), Bytes(16375, 0)}));
    struct Case {
        const char* what;
        Bytes cert;
        int result;
        size_t out_size;
    } cases[] = {
        {"RSA 2048, chain of two (second not decoded)", Certificate({rsa, Bytes(40, 0xEE)}),
         kParseNothing, 5 + 260 + 6 + 69},
        {"RSA 4096", Certificate({ReadFile(DataPath("rsa4096.der")), chain_tail}), kParseNothing,
         5 + 516 + 6 + 69},
        // the RSA output would not fit: refused before encrypting, nothing written
        {"RSA 8192", Certificate({ReadFile(DataPath("rsa8192.der"))}), kParseFailed, 0},
        {"EC key", Certificate({ReadFile(DataPath("ec256.der"))}), kParseFailed, 0},
        {"DER that does not decode", Certificate({bad_der}), kParseFailed, 0},
        {"certificate outside the message", outside, kParseFailed, 0},
        {"message above 16384 bytes", huge, kParseFailed, 0},
        {"empty message", Hs(11, {}), kParseFailed, 0},
    };
    for (const auto& c : cases) {
        ec::tls::sessionclient s(0, nullptr, nullptr);
        ec::bytes ch, out, app;
        ASSERT_TRUE(s.MakeClientHello(&ch));
        Bytes input = Cat({Rec(22, hello), Rec(22, c.cert), Rec(22, Done())});
        EXPECT_EQ(s.ParseRecords(input.data(), input.size(), &out, &app), c.result) << c.what;
        // Each failure writes nothing to out.
        EXPECT_EQ(out.size(), c.out_size) << c.what;
    }
}

// ---- pinning ----------------------------------------------------------------

TEST(TlsPinFile, LoadRulesAndThePreviousPinStays) {
    TempDir dir;
    Bytes der = ReadFile(DataPath("rsa2048.der"));
    Bytes exactly_8192 = der;
    // The zeros after the DER make the file exactly 8192 bytes, which the loader refuses; 8191
    // bytes are accepted below.
    exactly_8192.resize(8192, 0);
    WriteFile(dir.File("8192.cer"), exactly_8192);
    Bytes below_8192 = der;
    below_8192.resize(8191, 0);  // trailing bytes after the DER are not read
    WriteFile(dir.File("8191.cer"), below_8192);
    WriteFile(dir.File("text.cer"), Str("-----BEGIN CERTIFICATE-----\n"));

    ec::fixbuf<8192> key;
    EXPECT_FALSE(ec::tls::load_pinned_key(dir.File("8192.cer").c_str(), &key));
    EXPECT_FALSE(ec::tls::load_pinned_key(dir.File("missing.cer").c_str(), &key));
    EXPECT_FALSE(ec::tls::load_pinned_key(dir.File("text.cer").c_str(), &key));
    ASSERT_TRUE(ec::tls::load_pinned_key(dir.File("8191.cer").c_str(), &key));
    EXPECT_EQ(key.size, 270u);  // RSAPublicKey of a 2048-bit key
    // The buffer holds an 8192-bit key of more than 1024 bytes, which initca still refuses to pin
    // below.
    ASSERT_TRUE(ec::tls::load_pinned_key(DataPath("rsa8192.der").c_str(), &key));
    EXPECT_GT(key.size, 1024u);

    ec::tls::sessionclient s(0, nullptr, nullptr);
    EXPECT_FALSE(ec::tls::initca(&s, dir.File("8192.cer").c_str()));
    EXPECT_EQ(s.pin_len(), 0u);
    ASSERT_TRUE(ec::tls::initca(&s, DataPath("rsa4096.der").c_str()));
    // The RSAPublicKey of the 4096-bit key is 526 bytes.
    EXPECT_EQ(s.pin_len(), 526u);
    // a key above 1024 bytes cannot be pinned; the previous pin stays
    EXPECT_FALSE(ec::tls::initca(&s, DataPath("rsa8192.der").c_str()));
    EXPECT_FALSE(ec::tls::initca(&s, dir.File("missing.cer").c_str()));
    EXPECT_EQ(s.pin_len(), 526u);
    // Reset keeps the pin.
    s.Reset();
    EXPECT_EQ(s.pin_len(), 526u);
}

TEST(TlsPinFile, PinComparesTheFirstCertificateKeyOnly) {
    Bytes leaf = ReadFile(DataPath("rsa2048.der"));
    Bytes other = ReadFile(DataPath("rsa2048_otherkey.der"));
    struct Case {
        const char* pin;
        std::vector<Bytes> chain;
        int result;
    } cases[] = {
        {"rsa2048_samekey.der", {leaf}, kParseNothing},
        {"rsa2048_samekey.der", {leaf, other}, kParseNothing},
        {"rsa2048_otherkey.der", {leaf, other}, kParseFailed},
        {"rsa2048.der", {other, leaf}, kParseFailed},
    };
    for (const auto& c : cases) {
        ec::tls::sessionclient s(0, nullptr, nullptr);
        ASSERT_TRUE(ec::tls::initca(&s, DataPath(c.pin).c_str()));
        ec::bytes ch, out, app;
        ASSERT_TRUE(s.MakeClientHello(&ch));
        Bytes input = Rec(22, Cat({ServerHello(0x003D), Certificate(c.chain), Done()}));
        EXPECT_EQ(s.ParseRecords(input.data(), input.size(), &out, &app), c.result) << c.pin;
        if (c.result == kParseFailed) {
            EXPECT_TRUE(out.empty());
        }
    }
}

// ---- reset and ClientHello ----------------------------------------------------

TEST(TlsHandshake, ClientHelloIsExactAndResetStartsOver) {
    ec::tls::sessionclient s(0, nullptr, nullptr);
    ec::bytes first, second;
    ASSERT_TRUE(s.MakeClientHello(&first));
    Bytes a = Out(first);
    ASSERT_EQ(a.size(), 56u);
    // Record type 0x16, version 3.3, length 0x33 = 51, then ClientHello type 1 with body length
    // 0x2F = 47 and version 3.3.
    EXPECT_EQ(Hex(Bytes(a.begin(), a.begin() + 11)), "16030300330100002f0303");
    // After the 32 random bytes: a zero-length session id, then a 0x0008-byte suite list with
    // 003D, 003C, 0035, 002F in that order.
    EXPECT_EQ(Hex(Bytes(a.begin() + 43, a.end())), "000008003d003c0035002f0010");

    // A handshake that got as far as the client flight, then Reset.
    Bytes input = Rec(
        22, Cat({ServerHello(0x0035), Certificate({ReadFile(DataPath("rsa2048.der"))}), Done()}));
    ec::bytes out, app;
    ASSERT_EQ(s.ParseRecords(input.data(), input.size(), &out, &app), kParseNothing);
    ASSERT_TRUE(s.write_encrypted());
    // Reset returns write state, sequence and suite to zero and recreates the handshake store,
    // while a new ClientHello gets a fresh random.
    s.Reset();
    EXPECT_FALSE(s.write_encrypted());
    EXPECT_EQ(s.write_seq(), 0u);
    EXPECT_EQ(s.cipher_suite(), 0);
    EXPECT_TRUE(s.has_handshake_store());
    ASSERT_TRUE(s.MakeClientHello(&second));
    Bytes b = Out(second);
    EXPECT_NE(Bytes(a.begin() + 11, a.begin() + 43), Bytes(b.begin() + 11, b.begin() + 43));
    out.clear();
    EXPECT_EQ(s.ParseRecords(input.data(), input.size(), &out, &app), kParseNothing);
    // The repeated flight must have the same 5 + 260 + 6 + 69 shape as the first one.
    EXPECT_EQ(out.size(), 5 + 260 + 6 + 69u);
}

// ---- log dump -------------------------------------------------------------------

TEST(TlsDump, HexLinesAndTheSizeLimit) {
    Bytes data = Str("ABCDEFGHIJKLMNOPQR");
    // 0x00 and 0x7F show as '.' in the text column.
    data[2] = 0x00;
    data[17] = 0x7F;
    char text[256];
    std::string got =
        ec::tls::dump_hex(data.data(), static_cast<long>(data.size()), text, sizeof text);
    std::string line1 =
        "\t41 42 00 44 45 46 47 48    49 4A 4B 4C 4D 4E 4F 50    AB.DEFGHIJKLMNOP\n";
    // The 14 missing bytes take three spaces each, followed by the same two gaps.
    std::string line2 = "\t51 7F " + std::string(14 * 3, ' ') + "   " + "   " + "Q.\n";
    EXPECT_EQ(got, line1 + line2);
    // Only whole lines that fit with the terminator are written.
    EXPECT_EQ(std::string(ec::tls::dump_hex(data.data(), 18, text, line1.size() + 1)), line1);
    // One byte short of line and terminator gives an empty string.
    EXPECT_EQ(std::string(ec::tls::dump_hex(data.data(), 18, text, line1.size())), "");
    EXPECT_EQ(std::string(ec::tls::dump_hex(data.data(), 18, text, 5)), "");
    EXPECT_EQ(std::string(ec::tls::dump_hex(data.data(), 0, text, sizeof text)), "");
    // With no buffer the result is nullptr.
    EXPECT_EQ(ec::tls::dump_hex(data.data(), 18, nullptr, 10), nullptr);
}

// Known answers from the openssl command line: the PRF, and a whole handshake
// per suite whose every secret and record is recomputed by openssl (RSA
// decryption of the premaster, TLS1-PRF for master secret, key block and
// Finished, enc -nopad for the records, dgst -mac HMAC for their MACs).
#include <gtest/gtest.h>

#include <string>

#include "ec/tls/crypto.h"
#include "ec/tls/sessionclient.h"
#include "tls_util.h"

using namespace tlstest;

namespace {

Bytes Sub(const Bytes& b, size_t off, size_t n) {
    return Bytes(b.begin() + off, b.begin() + off + n);
}

Bytes U16(size_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }




Bytes Seq(uint64_t n) {
    Bytes b(8);
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(n >> (56 - 8 * i));
    return b;
}

Bytes Ours(const ec::bytes& b) { return Bytes(b.data(), b.data() + b.size()); }

// The key-block layout: client MAC, server MAC, client AES, server AES.
struct Keys {
    Bytes client_mac, server_mac, client_key, server_key;
};

Keys Split(const Bytes& block, size_t mac_len, size_t key_len) {
    Keys k;
    k.client_mac = Sub(block, 0, mac_len);
    k.server_mac = Sub(block, mac_len, mac_len);
    k.client_key = Sub(block, 2 * mac_len, key_len);
    k.server_key = Sub(block, 2 * mac_len + key_len, key_len);
    return k;
}

// Opens one encrypted record with openssl; checks padding and MAC there too.
Bytes OpenWithOpenssl(const Bytes& rec, const Bytes& key, const Bytes& mac_key, bool sha256,
                      uint64_t seq) {
    const size_t mac_len = sha256 ? 32 : 20;
    Bytes iv = Sub(rec, 5, 16);
    Bytes plain = OpensslCbc(true, key, iv, Bytes(rec.begin() + 21, rec.end()));
    EXPECT_EQ(plain.size(), rec.size() - 21);
    if (plain.size() < mac_len + 1) return {};
    const size_t pad = plain.back();
    EXPECT_LE(pad, 15u);
    EXPECT_EQ(Bytes(plain.end() - pad - 1, plain.end()), Bytes(pad + 1, static_cast<uint8_t>(pad)))
        << "padding bytes";
    // The least padding: content + MAC + padding fills the last block exactly.
    EXPECT_LT(pad + 1, 17u);
    const size_t content_len = plain.size() - pad - 1 - mac_len;
    Bytes content = Sub(plain, 0, content_len);
    Bytes mac = Sub(plain, content_len, mac_len);
    Bytes mac_input = Cat({Seq(seq), Bytes{rec[0], 3, 3}, U16(content_len), content});
    EXPECT_EQ(mac, OpensslHmac(sha256, mac_key, mac_input)) << "record MAC";
    return content;
}

// Seals one record with openssl (MAC by dgst, CBC by enc).
Bytes SealWithOpenssl(uint8_t type, const Bytes& content, const Bytes& key, const Bytes& mac_key,
                      bool sha256, uint64_t seq) {
    Bytes mac = OpensslHmac(sha256, mac_key,
                            Cat({Seq(seq), Bytes{type, 3, 3}, U16(content.size()), content}));
    Bytes plain = Cat({content, mac});
    const size_t pad = 15 - plain.size() % 16;
    plain.insert(plain.end(), pad + 1, static_cast<uint8_t>(pad));
    Bytes iv = {0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78,
                0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0};
    return Rec(type, Cat({iv, OpensslCbc(false, key, iv, plain)}));
}

}  // namespace

TEST(TlsKnownAnswer, PrfMatchesOpenssl) {
    struct Case {
        Bytes secret;
        Bytes seed;
        size_t len;
    } cases[] = {
        {Bytes(48, 0xAB), Cat({Str("master secret"), Bytes(64, 0x01)}), 48},
        {Bytes(48, 0x17), Cat({Str("key expansion"), Bytes(64, 0x99)}), 128},
        {Bytes(48, 0x00), Cat({Str("client finished"), Bytes(32, 0x5C)}), 12},
        {Str("s"), Str("seed"), 100},    // not a multiple of the 32-byte block
        {Bytes(80, 0x33), Str("x"), 1},  // secret longer than the 64-byte HMAC block
    };
    for (const auto& c : cases) {
        Bytes ours(c.len);
        ASSERT_TRUE(ec::tls::tls_prf(c.secret.data(), c.secret.size(), c.seed.data(), c.seed.size(),
                                     ours.data(), ours.size()));
        EXPECT_EQ(Hex(ours), Hex(OpensslPrf(c.secret, c.seed, c.len))) << c.len;
    }
}

// The suites with their sizes as the gateway defines them (not read from the
// library's own table).
struct Suite {
    uint16_t id;
    size_t mac_len;
    size_t key_len;
    bool sha256;
};
const Suite kExpected[] = {
    {0x003D, 32, 32, true},
    {0x003C, 32, 16, true},
    {0x0035, 20, 32, false},
    {0x002F, 20, 16, false},
};

class HandshakeKnownAnswer : public ::testing::TestWithParam<Suite> {};

TEST_P(HandshakeKnownAnswer, EverySecretAndRecordAgreesWithOpenssl) {
    const Suite& suite = GetParam();
    const std::string key_pem = DataPath("rsa2048.key.pem");
    const Bytes der = ReadFile(DataPath("rsa2048.der"));
    ec::tls::sessionclient client(0, nullptr, nullptr);

    // ClientHello
    ec::bytes hello_out;
    ASSERT_TRUE(client.MakeClientHello(&hello_out));
    Bytes hello_rec = Ours(hello_out);
    ASSERT_EQ(hello_rec.size(), 56u);
    Bytes client_hello = Sub(hello_rec, 5, 51);
    Bytes client_random = Sub(client_hello, 6, 32);

    // Server flight, built here
    Bytes server_random(32);
    for (size_t i = 0; i < 32; ++i) server_random[i] = static_cast<uint8_t>(0xA0 + i);
    Bytes server_hello =
        Hs(2, Cat({Bytes{3, 3}, server_random, Bytes{0}, U16(suite.id), Bytes{0}}));
    Bytes certificate = Hs(11, Cat({U24(der.size() + 3), U24(der.size()), der}));
    Bytes done = Hs(14, {});
    Bytes flight = Cat({Rec(22, server_hello), Rec(22, certificate), Rec(22, done)});
    ec::bytes out, app;
    ASSERT_EQ(client.ParseRecords(flight.data(), flight.size(), &out, &app),
              ec::tls::kParseNothing);
    Bytes o = Ours(out);

    // ClientKeyExchange: 10, 3-byte length, RSA output with no 2-byte length
    ASSERT_GE(o.size(), 5u + 260);
    EXPECT_EQ(Hex(Sub(o, 0, 9)),
              "1603030104"
              "10000100");
    Bytes client_key_exchange = Sub(o, 5, 260);
    Bytes premaster = OpensslRsaDecrypt(key_pem, Sub(o, 9, 256));
    ASSERT_EQ(premaster.size(), 48u);
    EXPECT_EQ(premaster[0], 3);
    EXPECT_EQ(premaster[1], 3);

    Bytes master =
        OpensslPrf(premaster, Cat({Str("master secret"), client_random, server_random}), 48);
    Bytes block =
        OpensslPrf(master, Cat({Str("key expansion"), server_random, client_random}), 128);
    Keys k = Split(block, suite.mac_len, suite.key_len);

    // ChangeCipherSpec, then the Finished encrypted under the client keys, seq 0
    EXPECT_EQ(Hex(Sub(o, 265, 6)), "140303000101");
    Bytes fin_rec(o.begin() + 271, o.end());
    ASSERT_EQ(fin_rec.size(), 5u + (fin_rec[3] << 8 | fin_rec[4]));
    Bytes client_finished = OpenWithOpenssl(fin_rec, k.client_key, k.client_mac, suite.sha256, 0);
    Bytes transcript = Cat({client_hello, server_hello, certificate, done, client_key_exchange});
    Bytes client_verify =
        OpensslPrf(master, Cat({Str("client finished"), OpensslSha256(transcript)}), 12);
    EXPECT_EQ(Hex(client_finished), "1400000c" + Hex(client_verify));

    // The server's ChangeCipherSpec and Finished, made by openssl; verified here.
    Bytes server_verify = OpensslPrf(
        master, Cat({Str("server finished"), OpensslSha256(Cat({transcript, client_finished}))}),
        12);
    Bytes server_fin = SealWithOpenssl(22, Cat({Bytes{20, 0, 0, 12}, server_verify}), k.server_key,
                                       k.server_mac, suite.sha256, 0);
    Bytes answer = Cat({Rec(20, {1}), server_fin});
    out.clear();
    ASSERT_EQ(client.ParseRecords(answer.data(), answer.size(), &out, &app),
              ec::tls::kParseFinished);
    EXPECT_TRUE(client.established());
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(client.has_handshake_store());

    // Application data both ways, sequence numbers 1.
    const std::string ping = "ping from the client, seventeen+";
    ec::bytes data_out;
    ASSERT_TRUE(client.WriteEncrypted(&data_out, 23, ping.data(), ping.size()));
    EXPECT_EQ(OpenWithOpenssl(Ours(data_out), k.client_key, k.client_mac, suite.sha256, 1),
              Str(ping));
    Bytes pong = SealWithOpenssl(23, Str("pong"), k.server_key, k.server_mac, suite.sha256, 1);
    ASSERT_EQ(client.ParseRecords(pong.data(), pong.size(), &out, &app), ec::tls::kParseAppData);
    EXPECT_EQ(Ours(app), Str("pong"));

    // More records both ways on the same keys: each one is what openssl makes
    // and reads under the record's own IV, whatever records came before it.
    Bytes from_server, expected;
    uint64_t seq = 2;
    for (size_t size : {0, 4097, 16384}) {
        Bytes content(size);
        for (size_t i = 0; i < size; ++i) content[i] = static_cast<uint8_t>(i * 7 + size);
        ec::bytes rec;
        ASSERT_GT(client.EncryptRecord(&rec, 23, content.data(), content.size()), 0);
        EXPECT_EQ(OpenWithOpenssl(Ours(rec), k.client_key, k.client_mac, suite.sha256, seq),
                  content)
            << size;
        from_server = Cat({from_server, SealWithOpenssl(23, content, k.server_key, k.server_mac,
                                                        suite.sha256, seq)});
        expected = Cat({expected, content});
        ++seq;
    }
    app.clear();
    ASSERT_EQ(client.ParseRecords(from_server.data(), from_server.size(), &out, &app),
              ec::tls::kParseAppData);
    EXPECT_EQ(Ours(app), expected);
    EXPECT_EQ(client.read_seq(), seq);
    EXPECT_EQ(client.write_seq(), seq);
}

TEST(TlsKnownAnswer, WrongServerFinishedGetsHandshakeFailureAlert) {
    const Suite& suite = kExpected[0];
    const Bytes der = ReadFile(DataPath("rsa2048.der"));
    ec::tls::sessionclient client(0, nullptr, nullptr);
    ec::bytes hello_out, out, app;
    ASSERT_TRUE(client.MakeClientHello(&hello_out));
    Bytes client_random = Sub(Ours(hello_out), 11, 32);
    Bytes server_random(32, 0x44);
    Bytes flight =
        Rec(22, Cat({Hs(2, Cat({Bytes{3, 3}, server_random, Bytes{0}, U16(suite.id), Bytes{0}})),
                     Hs(11, Cat({U24(der.size() + 3), U24(der.size()), der})), Hs(14, {})}));
    ASSERT_EQ(client.ParseRecords(flight.data(), flight.size(), &out, &app),
              ec::tls::kParseNothing);
    Bytes premaster = OpensslRsaDecrypt(DataPath("rsa2048.key.pem"), Sub(Ours(out), 9, 256));
    Bytes master =
        OpensslPrf(premaster, Cat({Str("master secret"), client_random, server_random}), 48);
    Keys k =
        Split(OpensslPrf(master, Cat({Str("key expansion"), server_random, client_random}), 128),
              suite.mac_len, suite.key_len);
    // A Finished that decrypts and authenticates, but with the wrong verify data.
    Bytes fin = SealWithOpenssl(22, Cat({Bytes{20, 0, 0, 12}, Bytes(12, 0)}), k.server_key,
                                k.server_mac, true, 0);
    Bytes answer = Cat({Rec(20, {1}), fin});
    out.clear();
    EXPECT_EQ(client.ParseRecords(answer.data(), answer.size(), &out, &app), ec::tls::kParseFailed);
    EXPECT_EQ(Hex(Ours(out)), "15030300020228");
    EXPECT_FALSE(client.established());
}

INSTANTIATE_TEST_SUITE_P(TlsSuites, HandshakeKnownAnswer, ::testing::ValuesIn(kExpected),
                         [](const auto& info) {
                             char name[16];
                             snprintf(name, sizeof name, "suite_%04X", info.param.id);
                             return std::string(name);
                         });

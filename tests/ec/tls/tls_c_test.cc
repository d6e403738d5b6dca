// End-to-end tests of ec::tls_c against the python stand-in server on
// 127.0.0.1 (ephemeral ports).
#include "ec/tls/tls_c.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <tuple>

#include "ec/log.h"
#include "ec/memory.h"
#include "ec/tls/sessionclient.h"
#include "tls_util.h"

using namespace tlstest;

namespace {

bool Established(Client& c) { return c.established > 0; }

// Waits for the handshake, exchanges one message each way through the echo.
void ExpectEchoRoundTrip(Client& c, Standin& s, const std::string& msg) {
    size_t before = c.app.size();
    ASSERT_GT(c.Send(msg.data(), static_cast<int>(msg.size())), static_cast<int>(msg.size()));
    EXPECT_EQ(s.Wait("app"), Hex(Str(msg)));
    ASSERT_TRUE(c.PollUntil([&] { return c.app.size() >= before + msg.size(); }));
    EXPECT_EQ(std::string(c.app.begin() + before, c.app.end()), msg);
}

}  // namespace

TEST(TlsClient, ClientHelloRecordOnTheWireIsExact) {
    Standin s(ServerArgs("rsa2048"));
    Client c;
    ASSERT_TRUE(c.Connect(s.port()));
    ASSERT_TRUE(c.PollUntil([&] { return Established(c); }));
    std::string hello = s.Wait("client_hello");
    ASSERT_EQ(hello.size(), 2u * 56);
    // record header, handshake header, version | 32 random bytes | no session
    // id, 8 bytes of suites 3D 3C 35 2F, then 00 10 and nothing more.
    EXPECT_EQ(hello.substr(0, 22), "16030300330100002f0303");
    EXPECT_EQ(hello.substr(86), "000008003d003c0035002f0010");
    EXPECT_EQ(s.Wait("client_random"), hello.substr(22, 64));
}

// Every suite completes with every framing of the server flight and carries
// data both ways, including a server greeting that follows the handshake.
class SuiteAndFlight : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(SuiteAndFlight, HandshakeAndDataBothWays) {
    const char* suite = std::get<0>(GetParam());
    const char* flight = std::get<1>(GetParam());
    Standin s(ServerArgs("rsa2048", {"--suite", suite, "--flight", flight, "--split-size", "37",
                                     "--greeting", "welcome"}));
    Client c;
    ASSERT_TRUE(c.Connect(s.port()));
    ASSERT_TRUE(c.PollUntil([&] { return Established(c) && c.app.size() >= 7; }));
    EXPECT_EQ(s.Wait("established"), std::string("00") + (suite + 2));
    EXPECT_EQ(c.tls_state(), ec::tls_c::kTlsEstablished);
    EXPECT_EQ(c.session().cipher_suite(), strtol(suite, nullptr, 16));
    EXPECT_EQ(std::string(c.app.begin(), c.app.end()), "welcome");
    ExpectEchoRoundTrip(c, s, std::string("order over ") + suite);
    EXPECT_EQ(c.disconnected, 0);
}

INSTANTIATE_TEST_SUITE_P(TlsEverySuite, SuiteAndFlight,
                         ::testing::Combine(::testing::Values("0x3d", "0x3c", "0x35", "0x2f"),
                                            ::testing::Values("per_record", "one_record",
                                                              "split")));

TEST(TlsClient, RecordsSplitAcrossReadsOnPooledBuffers) {
    // The server writes 7 bytes at a time: records and handshake messages
    // arrive in fragments; the buffers come from a pool like the library's.
    std::mutex lock;
    ec::memory pool(16384, 8, 262144, 8, 524288, 2, &lock);
    Standin s(ServerArgs("rsa2048", {"--segment", "7", "--segment-delay", "0.001", "--suite",
                                     "0x35", "--session-id-len", "32"}));
    Client c(&pool);
    ASSERT_TRUE(c.Connect(s.port()));
    ASSERT_TRUE(c.PollUntil([&] { return Established(c); }));
    ExpectEchoRoundTrip(c, s, "split reads");
}

TEST(TlsClient, LargeSendIsSplitIntoRecordsSentAtOnce) {
    Standin s(ServerArgs("rsa2048", {"--suite", "0x3c"}));
    Client c;
    ASSERT_TRUE(c.Connect(s.port()));
    ASSERT_TRUE(c.PollUntil([&] { return Established(c); }));
    std::string data(40000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + (i >> 8));
    // 16292 + 16292 + 7416 content bytes; each record adds header, IV, MAC and padding.
    int sent = c.Send(data.data(), static_cast<int>(data.size()));
    EXPECT_GT(sent, 40000);
    EXPECT_LT(sent, 40000 + 3 * 69 + 1);
    EXPECT_EQ(s.Wait("app").size(), 2u * 16292);
    EXPECT_EQ(s.Wait("app").size(), 2u * 16292);
    EXPECT_EQ(s.Wait("app").size(), 2u * 7416);
    ASSERT_TRUE(c.PollUntil([&] { return c.app.size() >= data.size(); }));
    EXPECT_EQ(std::string(c.app.begin(), c.app.end()), data);
}

TEST(TlsClient, SendBeforeTheHandshakeGoesOutRaw) {
    // TLS state 0: the bytes are written as they are, without a record header.
    // (The server answers with a fatal alert, which the client only logs, and
    // reports every byte the client sent after its hello.)
    Standin s(ServerArgs("rsa2048", {"--fault", "fatal_alert", "--hold", "0.3"}));
    Client c;
    ASSERT_TRUE(c.Connect(s.port()));
    ASSERT_TRUE(c.PollUntil([&] { return c.state() == ec::tcp_c::kConnected; }));
    ASSERT_NE(s.Wait("client_hello"), "<timeout>");
    EXPECT_EQ(c.Send("RAW", 3), 3);
    EXPECT_EQ(s.Wait("client_bytes"), "524157");
    EXPECT_TRUE(c.PollUntil([&] { return c.disconnected > 0; }));
}

// Certificate chains and server keys.
struct KeyCase {
    const char* name;
    std::vector<std::string> args;
    bool completes;
};

class ServerKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ServerKeys, HandshakeCompletesOnlyWithUsableRsaKeys) {
    const KeyCase& k = GetParam();
    Standin s(k.args);
    Client c;
    ASSERT_TRUE(c.Connect(s.port()));
    if (k.completes) {
        ASSERT_TRUE(c.PollUntil([&] { return Established(c); }));
        ExpectEchoRoundTrip(c, s, k.name);
    } else {
        // Refused before anything is sent: no ClientKeyExchange, no alert.
        ASSERT_TRUE(c.PollUntil([&] { return c.disconnected > 0; }));
        EXPECT_EQ(s.Wait("client_bytes"), "");
        EXPECT_TRUE(s.Saw("peer_closed"));
        EXPECT_EQ(c.established, 0);
        EXPECT_EQ(c.disconnected, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TlsChains, ServerKeys,
    ::testing::Values(
        KeyCase{"rsa2048_one_cert", ServerArgs("rsa2048"), true},
        KeyCase{"rsa2048_two_certs",
                ServerArgs("rsa2048", {"--cert", DataPath("chain_intermediate.der")}), true},
        KeyCase{"rsa2048_three_certs",
                ServerArgs("rsa2048", {"--cert", DataPath("chain_intermediate.der"), "--cert",
                                       DataPath("chain_root.der"), "--flight", "split"}),
                true},
        KeyCase{"rsa4096_three_certs",
                ServerArgs("rsa4096", {"--cert", DataPath("chain_intermediate.der"), "--cert",
                                       DataPath("chain_root.der")}),
                true},
        KeyCase{"rsa8192_output_too_large", ServerArgs("rsa8192"), false},
        KeyCase{"ec_key_is_not_rsa", ServerArgs("ec256"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- pinning ----------------------------------------------------------------

TEST(TlsPin, MatchingKeyCompletesAndHoldsAcrossReconnect) {
    // The pin file is another certificate over the server's key: only the key
    // is compared.
    Standin s(ServerArgs("rsa2048", {"--connections", "2"}));
    Client c;
    ASSERT_TRUE(ec::tls::initca(&c.session(), DataPath("rsa2048_samekey.der").c_str()));
    ASSERT_TRUE(c.Connect(s.port()));
    ASSERT_TRUE(c.PollUntil([&] { return Established(c); }));
    std::string first_random = s.Wait("client_random");
    c.Close();
    EXPECT_EQ(c.disconnected, 1);
    EXPECT_EQ(c.tls_state(), ec::tls_c::kTlsNone);

    ASSERT_TRUE(c.Connect(s.port()));
    ASSERT_TRUE(c.PollUntil([&] { return c.established == 2; }));
    std::string second_random = s.Wait("client_random");
    EXPECT_NE(first_random, second_random);
    EXPECT_EQ(c.session().pin_len(), 270u);
    ExpectEchoRoundTrip(c, s, "second connection");
}

TEST(TlsPin, MismatchClosesWithoutAlertAlsoAfterReconnect) {
    Client c;
    ASSERT_TRUE(ec::tls::initca(&c.session(), DataPath("rsa2048.der").c_str()));
    {
        Standin good(ServerArgs("rsa2048"));
        ASSERT_TRUE(c.Connect(good.port()));
        ASSERT_TRUE(c.PollUntil([&] { return Established(c); }));
        c.Close();
    }
    // Same object, next connection, a server with another key: the pin still
    // holds and refuses it; nothing is sent after the ClientHello.
    Standin other(ServerArgs("rsa4096"));
    ASSERT_TRUE(c.Connect(other.port()));
    ASSERT_TRUE(c.PollUntil([&] { return c.disconnected == 2; }));
    EXPECT_EQ(c.established, 1);
    EXPECT_EQ(other.Wait("client_bytes"), "");
    EXPECT_TRUE(other.Saw("peer_closed"));
}

TEST(TlsPin, OtherKeyOfSameSizeIsRefused) {
    Standin s(ServerArgs("rsa2048"));
    Client c;
    ASSERT_TRUE(ec::tls::initca(&c.session(), DataPath("rsa2048_otherkey.der").c_str()));
    ASSERT_TRUE(c.Connect(s.port()));
    ASSERT_TRUE(c.PollUntil([&] { return c.disconnected > 0; }));
    EXPECT_EQ(c.established, 0);
    EXPECT_EQ(s.Wait("client_bytes"), "");
}

// ---- scripted failures ------------------------------------------------------

struct FaultCase {
    const char* name;
    std::vector<std::string> args;
    const char* client_bytes;  // what the client wrote after the fault (hex)
    int established;           // OnTlsEstablished reports
    const char* app;           // application data delivered before the close
};

class ServerFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ServerFaults, EndAsSpecifiedWithExactAlertBytes) {
    const FaultCase& f = GetParam();
    Standin s(ServerArgs("rsa2048", f.args));
    Client c;
    ASSERT_TRUE(c.Connect(s.port()));
    ASSERT_TRUE(c.PollUntil([&] { return c.disconnected > 0; }));
    EXPECT_EQ(s.Wait("client_bytes"), f.client_bytes);
    EXPECT_EQ(c.established, f.established);
    EXPECT_EQ(std::string(c.app.begin(), c.app.end()), f.app);
    EXPECT_EQ(c.disconnected, 1);
    EXPECT_EQ(c.state(), ec::tcp_c::kClosed);
    EXPECT_EQ(c.tls_state(), ec::tls_c::kTlsNone);
}

INSTANTIATE_TEST_SUITE_P(
    TlsScripted, ServerFaults,
    ::testing::Values(
        // handshake_failure (40), sent plain although writing is encrypted
        FaultCase{"wrong_finished", {"--fault", "wrong_finished"}, "15030300020228", 0, ""},
        // protocol_version (70) while reading is plain
        FaultCase{"bad_header_type", {"--fault", "bad_header_type"}, "15030300020246", 0, ""},
        FaultCase{"bad_header_version", {"--fault", "bad_header_version"}, "15030300020246", 0, ""},
        FaultCase{"bad_header_length", {"--fault", "bad_header_length"}, "15030300020246", 0, ""},
        // once reading is encrypted a bad header closes without an alert
        FaultCase{"bad_header_encrypted", {"--fault", "bad_header_encrypted"}, "", 1, ""},
        // the record before the bad one is still delivered; no alert
        FaultCase{"flip_mac",
                  {"--fault", "flip_mac", "--greeting", "first", "--greeting", "second"},
                  "",
                  1,
                  "first"},
        FaultCase{"short_ciphertext",
                  {"--fault", "short_ciphertext", "--greeting", "first", "--greeting", "second"},
                  "",
                  1,
                  "first"},
        FaultCase{"suite_not_offered", {"--suite", "0x9c"}, "", 0, ""},
        FaultCase{"hello_twice", {"--fault", "hello_twice"}, "", 0, ""},
        FaultCase{"done_before_certificate", {"--fault", "done_before_certificate"}, "", 0, ""},
        FaultCase{"finished_after_handshake", {"--fault", "finished_twice"}, "", 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TlsClient, FatalAlertFromPeerIsOnlyLogged) {
    ec::prtlog log(40);
    Standin s(ServerArgs("rsa2048", {"--fault", "fatal_alert", "--hold", "0.4"}));
    Client c(nullptr, &log);
    ASSERT_TRUE(c.Connect(s.port()));
    // The client keeps the connection until the server closes it.
    ASSERT_TRUE(c.PollUntil([&] { return c.disconnected > 0; }));
    EXPECT_EQ(s.Wait("client_bytes"), "");
    EXPECT_TRUE(s.Saw("peer_open"));
    EXPECT_EQ(c.established, 0);
}

TEST(TlsClient, ApplicationDataInTheFinishedSegmentIsDeliveredAfterEstablished) {
    Standin s(ServerArgs("rsa2048", {"--greeting", "in the same segment", "--greeting",
                                     "and a second record", "--greeting-with-finished"}));
    Client c;
    std::vector<uint8_t> app_at_established;
    c.on_established = [&] { app_at_established = c.app; };
    ASSERT_TRUE(c.Connect(s.port()));
    ASSERT_TRUE(c.PollUntil([&] { return c.app.size() >= 38; }));
    EXPECT_EQ(c.established, 1);
    EXPECT_TRUE(app_at_established.empty());
    EXPECT_EQ(std::string(c.app.begin(), c.app.end()), "in the same segmentand a second record");
    EXPECT_EQ(c.app_established_at_call.front(), 1);
    ExpectEchoRoundTrip(c, s, "after");
}

TEST(TlsClient, HandlerThatClosesStopsTheRestOfTheChunk) {
    // The owner closes from OnTlsEstablished (a failed login, say): the data
    // that came in the same segment is not handed to a closed connection.
    Standin s(ServerArgs("rsa2048", {"--greeting", "late", "--greeting-with-finished"}));
    Client c;
    c.on_established = [&] { c.Close(); };
    ASSERT_TRUE(c.Connect(s.port()));
    ASSERT_TRUE(c.PollUntil([&] { return c.disconnected > 0; }));
    EXPECT_EQ(c.established, 1);
    EXPECT_EQ(c.app_calls, 0);
    EXPECT_EQ(c.disconnected, 1);
    EXPECT_TRUE(s.Saw("peer_closed"));
}

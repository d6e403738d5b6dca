/*
 * Exercises the market-data object that CIxoMdApi::Register returns. Without a server, the tests
 * cover init-text parsing, subscription bookkeeping, decoding of hand-built subscribe replies, and
 * the refusal of Stop and Release from inside a callback. Against StandIn servers, they cover
 * record delivery, resending the list after a re-login, Stop behaviour, and back-pressure on the
 * dispatch queues. The fixture writes process-wide timings in md::ApiTiming and ZAV::Timing, so
 * tests share that state and depend on SetUp and TearDown running around each one. RecordingSpi
 * gathers the callbacks, subscribe results, disconnects and log lines that every assertion reads.
 */
#include "marketdata/ixomd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "marketdata/md_api_timing.h"
#include "marketdata/md_standin.h"
#include "marketdata/net/net_timing.h"

namespace {

using mdapitest::ClosedPort;
using mdapitest::DataCall;
using mdapitest::Gate;
using mdapitest::InitText;
using mdapitest::RecordingSpi;
using mdapitest::StandIn;
using Clock = std::chrono::steady_clock;

// Truncates to whole milliseconds on the steady clock, so the bounds on how long Start or Stop
// block are immune to wall-clock changes.
long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Shortened timings; each test gets the defaults back.
class IxomdTest : public ::testing::Test {
protected:
    // Re-login pauses of 100 to 300 ms and a 10 ms refused-login delay let reconnect tests finish
    // quickly. Tests that need other values store them after SetUp has run.
    void SetUp() override {
        md::ApiTiming().start_wait_ms.store(8000);
        md::ApiTiming().relogin_min_ms.store(100);
        md::ApiTiming().relogin_max_ms.store(300);
        md::ApiTiming().queue_wait_ms.store(20);
        ZAV::Timing().refused_login_delay_ms.store(10);
    }
    // Releases the object first, then writes fixed values back, including fields SetUp leaves
    // alone but tests change. full_queue_wait_ms is not restored here, so the test that sets it
    // restores it itself.
    void TearDown() override {
        if (api_) api_->Release();
        md::MdApiTiming& t = md::ApiTiming();
        t.start_wait_ms.store(12000);
        t.subscribe_wait_ms.store(500);
        t.disconnect_notice_ms.store(12000);
        t.relogin_min_ms.store(1000);
        t.relogin_max_ms.store(4000);
        t.queue_wait_ms.store(100);
        t.queue_capacity.store(0);
        ZAV::Timing().refused_login_delay_ms.store(1000);
    }
    // The cast exposes inspection members such as ServerCount, LoginState, HandleMessage and
    // Dispatch. The pointer is kept so that TearDown releases it.
    api::cIxomd* Make() {
        api_ = static_cast<api::cIxomd*>(api::CIxoMdApi::Register(&spi_));
        return api_;
    }

    // Outlives the object because TearDown releases api_ before the fixture's members are
    // destroyed.
    RecordingSpi spi_;
    api::cIxomd* api_ = nullptr;
};

// One code, always passed with a count of 1.
const char* const kOne[] = {"600000"};

// Runs `fn` at the end of the scope (a test's object whose callback object is local
// must be released before it).
class AtScopeEnd {
public:
    explicit AtScopeEnd(std::function<void()> fn) : fn_(std::move(fn)) {}
    // Runs fn_ exactly once, because copying is deleted. An empty fn_ would throw
    // std::bad_function_call here.
    ~AtScopeEnd() { fn_(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    std::function<void()> fn_;
};

// ---- without a server ----------------------------------------------------------

TEST_F(IxomdTest, InitConfiguresServersAndCountsEveryCall) {
    api::cIxomd* md = Make();
    EXPECT_STREQ(md->GetVersion(), "1.0.0");
    // Both a null text and an empty text are rejected with 18, and no server is configured by
    // either.
    EXPECT_EQ(md->Init(nullptr), 18);
    EXPECT_EQ(md->Init(""), 18);
    // The mode "lnk" yields Mode 1, the space in "a b" is dropped from the user name, and the
    // quotes around the password are stripped.
    EXPECT_EQ(md->Init("{ip0:10.1.2.3|port0:9000|connect_mode:lnk|username:a b|password:\"pw\"}"), 0);
    EXPECT_EQ(md->ServerCount(), 1);
    EXPECT_EQ(md->Mode(), 1);
    EXPECT_STREQ(md->User(), "ab");
    EXPECT_STREQ(md->Password(), "pw");
    EXPECT_STREQ(md->AddressText(0), "10.1.2.3:9000");
    // -1 means no login has been tried yet, since Start has not run.
    EXPECT_EQ(md->LoginState(0), -1);
    // A second text with one host counts it again: two servers, queued dispatch.
    EXPECT_EQ(md->Init("{ip0:10.1.2.3|port0:9001|connect_mode:bogus}"), 0);
    // The address at index 0 now shows the newer port, and the unknown mode "bogus" leaves Mode at
    // 1.
    EXPECT_EQ(md->ServerCount(), 2);
    EXPECT_EQ(md->Mode(), 1);
    EXPECT_STREQ(md->AddressText(0), "10.1.2.3:9001");
    EXPECT_STREQ(md->GetVersion(), "1.0.0");
    // Matched by substring, so the init text only needs to appear somewhere in one log entry.
    EXPECT_GE(spi_.LogsContaining("40|TEST|cIxomd construct"), 1u);
    EXPECT_GE(spi_.LogsContaining("40|TEST|{ip0:10.1.2.3|port0:9001"), 1u);
}

TEST_F(IxomdTest, StartWithoutHostsReturnsAtOnce) {
    api::cIxomd* md = Make();
    // Sets only a user name, so no server is configured.
    EXPECT_EQ(md->Init("{username:x}"), 0);
    Clock::time_point t = Clock::now();
    EXPECT_EQ(md->Start(), 0);
    // Start returns well inside the 8 s start wait, because there is nothing to wait for.
    EXPECT_LT(MsSince(t), 2000);
    EXPECT_EQ(md->LoginState(0), -1);
    EXPECT_EQ(md->Stop(), 0);
    EXPECT_TRUE(spi_.Disconnects().empty());
}

TEST_F(IxomdTest, FirstStageLoginFailuresAreReportedByStart) {
    // A non-numeric port gives 150. Both MCB modes give 157, whether the INI path after the comma
    // does not exist or no path is given at all.
    const struct {
        const char* text;
        int want;
    } cases[] = {
        {"{ip0:127.0.0.1|port0:notaport}", 150},
        {"{ip0:127.0.0.1,/nonexistent/mcb.ini|port0:9000|connect_mode:SRCMCB}", 157},
        {"{ip0:127.0.0.1|port0:9000|connect_mode:TACMCB}", 157},  // no INI path
    };
    for (const auto& c : cases) {
        // Each case has its own object, released in the loop, so the fixture's api_ stays null.
        api::CIxoMdApi* md = api::CIxoMdApi::Register(&spi_);
        md->Init(c.text);
        EXPECT_EQ(md->Start(), c.want) << c.text;
        EXPECT_EQ(md->Stop(), 0);
        md->Release();
    }
}

TEST_F(IxomdTest, SubscriptionsWithoutServerAreKept) {
    api::cIxomd* md = Make();
    md::ApiTiming().subscribe_wait_ms.store(50);
    EXPECT_EQ(md->SubscribeL2(1, kOne, 1), 0);
    EXPECT_EQ(md->SubscribeAllJC(20), 0);
    // Nine entries: the one L2 key plus the eight market keys that SubscribeAllJC(20) sends, as
    // the operations test lists.
    EXPECT_EQ(md->SubscriptionCount(), 9u);
    // Unsubscribing with no server connected leaves the list alone.
    EXPECT_EQ(md->UnSubscribeL2(1, kOne, 1), 0);
    EXPECT_EQ(md->SubscriptionCount(), 9u);
    // JJ with market 2 and UnSubscribeFuturesL1 with market 1 return 21, and a null code array
    // returns 124. SubscribeZW(1) returns 0 but adds nothing to the list.
    EXPECT_EQ(md->SubscribeJJ(2, kOne, 1), 21);
    EXPECT_EQ(md->SubscribeZW(1, kOne, 1), 0);
    EXPECT_EQ(md->SubscribeL2(1, nullptr, 1), 124);
    EXPECT_EQ(md->UnSubscribeFuturesL1(1, kOne, 1), 21);
    EXPECT_EQ(md->SubscriptionCount(), 9u);
    // No server ever replied, so no subscribe result is reported.
    EXPECT_TRUE(spi_.Results().empty());
}

// A 10012 reply with `n` in its head and `entries` entries in its payload.
std::vector<uint8_t> SubReply(uint32_t n, uint32_t entries, int32_t code, const char* key) {
    // The head holds a 2-byte type, a 2-byte total length and a 4-byte count. Each 28-byte entry
    // holds a zero-padded key of at most 24 bytes and a 4-byte code, all in host byte order. For
    // example, 2 entries make 64 bytes, and 1500 entries make 42008 bytes, which still fits the
    // 16-bit length.
    std::vector<uint8_t> m(8 + 28 * entries, 0);
    uint16_t type = 10012, len = static_cast<uint16_t>(m.size());
    std::memcpy(&m[0], &type, 2);
    std::memcpy(&m[2], &len, 2);
    std::memcpy(&m[4], &n, 4);
    for (uint32_t i = 0; i < entries; ++i) {
        std::memcpy(&m[8 + 28 * i], key, strnlen(key, 24));
        std::memcpy(&m[8 + 28 * i + 24], &code, 4);
    }
    return m;
}

TEST_F(IxomdTest, SubscribeReplyIsBoundedByPayloadAndBlock) {
    api::cIxomd* md = Make();
    md->Init("{ip1:10.0.0.2|port1:7000}");
    struct {
        uint32_t n, entries;
        uint32_t want;
    } cases[] = {{5000, 2, 2}, {1500, 1500, 1000}, {1, 1, 1}, {0, 3, 0}};
    for (const auto& c : cases) {
        spi_.Clear();
        std::vector<uint8_t> m = SubReply(c.n, c.entries, 192, "CFFEX.IF2406.L1");
        // Server index 1 matches the ip1/port1 entry, whose address begins the result text.
        md->HandleMessage(1, m.data());
        std::vector<api::t_subresult> r = spi_.Results();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].count, c.want) << c.n << "/" << c.entries;
        EXPECT_EQ(r[0].server, 1u);
        // With no entries, the code stays 0 even though the payload carries 192.
        EXPECT_EQ(r[0].code, c.want ? 192 : 0);
        EXPECT_STREQ(r[0].text, "10.0.0.2:7000: subscribe failed:");
        if (c.want) {
            // The key "CFFEX.IF2406.L1" is split into market 3, kind 8 and code "IF2406", checked
            // on the last entry filled.
            EXPECT_EQ(r[0].markets[c.want - 1], 3u);
            EXPECT_EQ(r[0].kinds[c.want - 1], 8u);
            EXPECT_STREQ(r[0].codes[c.want - 1], "IF2406");
        }
    }
    // A message too short for its head: an empty result, no read past it.
    spi_.Clear();
    // Shorter than the 8-byte head that SubReply builds.
    uint8_t tiny[4] = {0x1c, 0x27, 4, 0};
    md->HandleMessage(1, tiny);
    ASSERT_EQ(spi_.Results().size(), 1u);
    EXPECT_EQ(spi_.Results()[0].count, 0u);
}

// ---- Stop and Release from a callback ---------------------------------------------

// A callback that calls Stop or Release of its own object: refused with a log line,
// and the object goes on (with two servers on a dispatch thread, with one on the
// thread that delivers the batch).
TEST_F(IxomdTest, StopAndReleaseFromACallbackAreRefused) {
    // Calls Stop or Release on its own object from inside OnL2Snapshot, then records the call so
    // WaitCalls sees it.
    class CallingSpi : public RecordingSpi {
    public:
        void OnL2Snapshot(int m, const char* c, const char* b) override {
            if (release) {
                api->Release();
            } else {
                stop_rc = api->Stop();
            }
            RecordingSpi::OnL2Snapshot(m, c, b);
        }
        api::CIxoMdApi* api = nullptr;
        bool release = false;
        // Starts at -100, so a Stop that did run is told apart from one that returned 1.
        std::atomic<int> stop_rc{-100};
    };
    struct Row {
        bool release;
        int servers;
    };
    const Row rows[] = {{false, 1}, {true, 1}, {false, 2}, {true, 2}};
    // With 50 ms, Start against a closed port gives up quickly.
    md::ApiTiming().start_wait_ms.store(50);
    // 324 bytes: an 8-byte head of type 10014 with the total length and a record count of 1 at
    // byte 4, then one record. The record is a 36-byte key area, a type/length pair of 1004/276 at
    // offset 36, and 276 zero payload bytes.
    std::vector<uint8_t> batch(8 + 40 + 276, 0);
    const uint16_t head[2] = {10014, static_cast<uint16_t>(batch.size())};
    std::memcpy(batch.data(), head, 4);
    batch[4] = 1;
    std::memcpy(batch.data() + 8, "SH.600000.L2", 12);
    const uint16_t rec[2] = {1004, 276};
    std::memcpy(batch.data() + 8 + 36, rec, 4);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.release ? "Release" : "Stop") + " servers " + std::to_string(r.servers));
        // Local to the loop body. md is released at the end of each pass, before spi is destroyed.
        CallingSpi spi;
        api::cIxomd* md = static_cast<api::cIxomd*>(api::CIxoMdApi::Register(&spi));
        spi.api = md;
        spi.release = r.release;
        uint16_t closed = ClosedPort();
        std::string text = r.servers == 2 ? InitText(closed, closed) : InitText(closed);
        ASSERT_EQ(md->Init(text.c_str()), 0);
        // 7 is what Start returns when nobody answers. The object stays started, so records can
        // still be handed in.
        EXPECT_EQ(md->Start(), 7);  // nobody listens; the dispatch threads run
        // Fed directly as if from server 0, although no session is connected.
        md->HandleMessage(0, batch.data());
        ASSERT_TRUE(spi.WaitCalls(1));
        std::string what = r.release ? "Release" : "Stop";
        EXPECT_EQ(spi.LogsContaining("10|TEST|" + what + " refused: called from a callback of this library"), 1u);
        if (!r.release) {
            EXPECT_EQ(spi.stop_rc.load(), 1);
        }
        // Still alive and started: the next record arrives too.
        EXPECT_EQ(spi.LogsContaining("stop success"), 0u);
        std::vector<uint8_t> newer = batch;
        // Payload offset 192 is where the OneServer test's "192:8:77" shows up as volume, so this
        // record differs from the first.
        newer[8 + 40 + 192] = 2;
        md->HandleMessage(0, newer.data());
        ASSERT_TRUE(spi.WaitCalls(2));
        md->Release();
    }
}

// ---- against the stand-in server -------------------------------------------------

TEST_F(IxomdTest, OneServerDeliversRecordsToTheirCallbacks) {
    StandIn s;
    // A port of 0 would mean StandIn is not listening.
    ASSERT_NE(s.Port(), 0);
    api::cIxomd* md = Make();
    ASSERT_EQ(md->Init(InitText(s.Port()).c_str()), 0);
    ASSERT_EQ(md->Start(), 0);
    EXPECT_EQ(md->LoginState(0), 1);
    EXPECT_EQ(md->SubscribeL2(1, kOne, 1), 0);
    // WaitLine returns an empty string when the line does not appear in time.
    EXPECT_NE(s.WaitLine("SUB SH.600000.L2 all=0"), "");
    ASSERT_TRUE(spi_.WaitResults(1));
    EXPECT_EQ(spi_.Results()[0].code, 0);  // the server's reply, also on success
    // Each rec command gives a type, a key, a payload length and offset:size:value fields.
    // sendrecs sends every queued record.
    ASSERT_TRUE(s.Cmd("rec 1004 SH.600000.L2 276 0:4:93000000 192:8:77"));
    ASSERT_TRUE(s.Cmd("rec 2004 SZ.000001.L2 276"));
    ASSERT_TRUE(s.Cmd("rec 3002 CFFEX.IF2406.L1 48 0:4:5"));
    ASSERT_TRUE(s.Cmd("rec 5001 DCE.m2409.JC 8 0:4:6"));
    ASSERT_TRUE(s.Cmd("rec 2003 SZ.000001.ZW 51 0:4:7"));
    // This type-1009 record with kind XX reaches no callback. The seven calls are the five records
    // above plus the two from push.
    ASSERT_TRUE(s.Cmd("rec 1009 SH.600000.XX 8"));
    ASSERT_TRUE(s.Cmd("sendrecs"));
    ASSERT_TRUE(s.Cmd("push 10034 2"));  // relabelled batches arrive too
    ASSERT_TRUE(spi_.WaitCalls(7));
    std::vector<DataCall> c = spi_.Calls();
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0].callback, "OnL2Snapshot");
    EXPECT_EQ(c[0].market, 1);
    EXPECT_EQ(c[0].code, "600000");
    EXPECT_EQ(c[0].first, 93000000);
    EXPECT_EQ(c[0].volume, 77);
    // Type 2004 also arrives as OnL2Snapshot, with the SZ key mapped to market 2.
    EXPECT_EQ(c[1].market, 2);
    EXPECT_EQ(c[1].code, "000001");
    EXPECT_EQ(c[2].callback, "OnType3002");
    EXPECT_EQ(c[2].market, 3);
    EXPECT_EQ(c[2].code, "IF2406");
    // Type 5001 arrives through OnType3001, with DCE mapped to market 5.
    EXPECT_EQ(c[3].callback, "OnType3001");
    EXPECT_EQ(c[3].market, 5);
    EXPECT_EQ(c[3].code, "m2409");
    EXPECT_EQ(c[4].callback, "OnSZOrder");
    EXPECT_EQ(c[4].first, 7);
    EXPECT_EQ(c[5].code, "600000");  // the stand-in's own batch: SH.600000.L2, SH.600001.L2
    EXPECT_EQ(c[6].code, "600001");
}

// One operation to run, its expected return code, and the lines StandIn must print for it.
struct OpRow {
    const char* name;
    std::function<int(api::CIxoMdApi*)> op;
    int want_rc;
    std::vector<std::string> lines;  // SUB / UNSUB lines the stand-in prints, in order
};

TEST_F(IxomdTest, OperationsSendTheirKeys) {
    StandIn s;
    api::cIxomd* md = Make();
    ASSERT_EQ(md->Init(InitText(s.Port()).c_str()), 0);
    ASSERT_EQ(md->Start(), 0);
    const char* const two[] = {"A1", "B2"};
    std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    // A 20-character code goes out whole in the key, as the SubscribeZK row shows.
    const char* const long_code[] = {twenty.c_str()};
    // Worked counts: SubscribeZC(0) sends ZC and PC keys for both SH and SZ, so 2 codes × 2 kinds
    // × 2 markets = 8 lines. SubscribeZC(1, two, 1) uses only the first code. Wildcard keys carry
    // all=1. Rows returning 21 print nothing.
    const std::vector<OpRow> rows = {
        {"SubscribeL2 1", [](api::CIxoMdApi* a) { return a->SubscribeL2(1, kOne, 1); }, 0,
         {"SUB SH.600000.L2 all=0"}},
        {"SubscribeAllJC 20", [](api::CIxoMdApi* a) { return a->SubscribeAllJC(20); }, 0,
         {"SUB SH.*.JC all=1", "SUB SZ.*.JC all=1", "SUB SHOP.*.JC all=1", "SUB SZOP.*.JC all=1",
          "SUB CFFEX.*.JC all=1", "SUB CZCE.*.JC all=1", "SUB DCE.*.JC all=1", "SUB SHFE.*.JC all=1"}},
        {"SubscribeZC 0", [&](api::CIxoMdApi* a) { return a->SubscribeZC(0, two, 2); }, 0,
         {"SUB SH.A1.ZC all=0", "SUB SH.B2.ZC all=0", "SUB SH.A1.PC all=0", "SUB SH.B2.PC all=0",
          "SUB SZ.A1.ZC all=0", "SUB SZ.B2.ZC all=0", "SUB SZ.A1.PC all=0", "SUB SZ.B2.PC all=0"}},
        {"SubscribeZC 1", [&](api::CIxoMdApi* a) { return a->SubscribeZC(1, two, 1); }, 0,
         {"SUB SH.A1.ZC all=0"}},
        {"SubscribeZW 1", [](api::CIxoMdApi* a) { return a->SubscribeZW(1, kOne, 1); }, 0, {}},
        {"SubscribeAllZW 20", [](api::CIxoMdApi* a) { return a->SubscribeAllZW(20); }, 0,
         {"SUB SZ.*.ZW all=1"}},
        {"SubscribeJJ 2", [](api::CIxoMdApi* a) { return a->SubscribeJJ(2, kOne, 1); }, 21, {}},
        {"SubscribeAllL1 11", [](api::CIxoMdApi* a) { return a->SubscribeAllL1(11); }, 0,
         {"SUB SZOP.*.L1 all=1"}},
        {"SubscribeFuturesL1 7", [](api::CIxoMdApi* a) { return a->SubscribeFuturesL1(7, kOne, 1); }, 0,
         {"SUB CFFEX.600000.L1 all=0", "SUB CZCE.600000.L1 all=0", "SUB DCE.600000.L1 all=0",
          "SUB SHFE.600000.L1 all=0"}},
        {"SubscribeWD 2", [](api::CIxoMdApi* a) { return a->SubscribeWD(2, kOne, 1); }, 0,
         {"SUB SZ.600000.WD all=0"}},
        {"SubscribeAllFK 0", [](api::CIxoMdApi* a) { return a->SubscribeAllFK(0); }, 0,
         {"SUB SH.*.FK all=1", "SUB SZ.*.FK all=1"}},
        {"SubscribeZK 20 long code", [&](api::CIxoMdApi* a) { return a->SubscribeZK(20, long_code, 1); }, 0,
         {"SUB SH.ABCDEFGHIJKLMNOPQRST all=0", "SUB SZ.ABCDEFGHIJKLMNOPQRST all=0"}},
        {"UnSubscribeL2 2", [](api::CIxoMdApi* a) { return a->UnSubscribeL2(2, kOne, 1); }, 0,
         {"UNSUB SZ.600000.L2"}},
        {"UnSubscribeAllJJ 1", [](api::CIxoMdApi* a) { return a->UnSubscribeAllJJ(1); }, 0,
         {"UNSUB SH.*.JJ"}},
        {"UnSubscribeAllL2 7", [](api::CIxoMdApi* a) { return a->UnSubscribeAllL2(7); }, 21, {}},
    };
    // The totals are kept apart by each line's first letter, S for SUB and U for UNSUB.
    size_t sub_total = 0, unsub_total = 0;
    for (const OpRow& r : rows) {
        EXPECT_EQ(r.op(md), r.want_rc) << r.name;
        for (const std::string& line : r.lines) {
            EXPECT_NE(s.WaitLine(line), "") << r.name << ": " << line;
            (line[0] == 'S' ? sub_total : unsub_total)++;
        }
    }
    // The server's sleep gives any surplus SUB or UNSUB line time to arrive before the totals are
    // compared.
    ASSERT_TRUE(s.Cmd("sleep 100"));
    EXPECT_EQ(s.Lines("SUB ").size(), sub_total);
    EXPECT_EQ(s.Lines("UNSUB ").size(), unsub_total);
    EXPECT_TRUE(s.Lines("FRAME bad").empty());
    // The list size equals the SUB total, so the two UNSUB rows, whose keys were never subscribed,
    // left the list unchanged.
    EXPECT_EQ(md->SubscriptionCount(), sub_total);
    // Unsubscribing a listed key takes it out of the list.
    EXPECT_EQ(md->UnSubscribeAllFK(1), 0);
    EXPECT_NE(s.WaitLine("UNSUB SH.*.FK"), "");
    // SubscribeAllFK(0) listed SH.*.FK and SZ.*.FK, and only the SH key is removed here.
    EXPECT_EQ(md->SubscriptionCount(), sub_total - 1);
}

TEST_F(IxomdTest, RefusedKeyFillsTheResultBlock) {
    StandIn s;
    // From now on, StandIn answers every subscribe with code 192.
    ASSERT_TRUE(s.Cmd("subreply 192"));
    api::cIxomd* md = Make();
    ASSERT_EQ(md->Init(InitText(s.Port()).c_str()), 0);
    ASSERT_EQ(md->Start(), 0);
    // The server's refusal code becomes the return value.
    EXPECT_EQ(md->SubscribeAllWD(1), 192);  // the only connected server refused
    std::vector<api::t_subresult> r = spi_.Results();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].server, 0u);
    EXPECT_EQ(r[0].code, 192);
    EXPECT_EQ(std::string(r[0].text), md->AddressText(0) + std::string(": subscribe failed:"));
    ASSERT_EQ(r[0].count, 1u);
    // The sent key SH.*.WD is split into market 1, kind 4 and code "*".
    EXPECT_EQ(r[0].markets[0], 1u);
    EXPECT_EQ(r[0].kinds[0], 4u);
    EXPECT_STREQ(r[0].codes[0], "*");
}

TEST_F(IxomdTest, ListIsSentAgainAfterReconnectAndFirstLogin) {
    StandIn s;
    api::cIxomd* md = Make();
    ASSERT_EQ(md->Init(InitText(s.Port()).c_str()), 0);
    // Subscribed before the first login: sent once the login succeeds.
    EXPECT_EQ(md->SubscribeL2(1, kOne, 1), 0);
    ASSERT_EQ(md->Start(), 0);
    EXPECT_NE(s.WaitLine("SUB SH.600000.L2 all=0"), "");
    EXPECT_EQ(md->SubscribeAllZK(2), 0);
    EXPECT_NE(s.WaitLine("SUB SZ.*.ZK all=1"), "");
    // Connection lost and the server not accepting for a moment.
    ASSERT_TRUE(s.Cmd("unlisten"));
    ASSERT_TRUE(s.Cmd("close"));
    // Polls for up to 2 s while the state is still 1. A value of 2 means the link was lost.
    for (int i = 0; i < 200 && md->LoginState(0) == 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(md->LoginState(0), 2);
    EXPECT_EQ(md->SubscribeL1(2, kOne, 1), 0);  // kept for the next login
    ASSERT_TRUE(s.Cmd("listen"));
    // After the new login, the whole list goes out again in the order it was subscribed.
    EXPECT_NE(s.WaitLine("LOGIN ok"), "");
    EXPECT_NE(s.WaitLine("SUB SH.600000.L2 all=0"), "");
    EXPECT_NE(s.WaitLine("SUB SZ.*.ZK all=1"), "");
    EXPECT_NE(s.WaitLine("SUB SZ.600000.L1 all=0"), "");
    // The loss is reported once, for server 0, although several attempts may fail before listen.
    ASSERT_EQ(spi_.Disconnects().size(), 1u);
    EXPECT_EQ(spi_.Disconnects()[0], 0);
}

// A short server restart costs one reconnection, not a pause first: the first
// re-login after a loss goes out at once. Only repeated failures wait, and a
// server that drops the link again right after a login does not get a second
// immediate attempt (here a minute's wait, beyond the test's patience).
TEST_F(IxomdTest, FirstReloginAfterALossGoesOutAtOnce) {
    // With every pause set to 60 s, any login the test sees within its timeouts must be one sent
    // without a pause.
    md::ApiTiming().relogin_min_ms.store(60000);
    md::ApiTiming().relogin_max_ms.store(60000);
    StandIn s;
    api::cIxomd* md = Make();
    ASSERT_EQ(md->Init(InitText(s.Port()).c_str()), 0);
    ASSERT_EQ(md->Start(), 0);
    EXPECT_NE(s.WaitLine("LOGIN ok"), "");
    ASSERT_TRUE(s.Cmd("close"));
    EXPECT_NE(s.WaitLine("LOGIN ok", 20000), "");
    for (int i = 0; i < 500 && md->LoginState(0) != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(md->LoginState(0), 1);
    ASSERT_TRUE(s.Cmd("close"));
    // No login within 500 ms: a second loss right after a login gets the paused attempt.
    EXPECT_EQ(s.WaitLine("LOGIN ok", 500), "");
    // Stop returns 0 even in the middle of the 60 s pause.
    EXPECT_EQ(md->Stop(), 0);
}

TEST_F(IxomdTest, ClosedPortGivesResultAndEventsWithoutBusyLoop) {
    md::ApiTiming().start_wait_ms.store(1500);
    md::ApiTiming().relogin_min_ms.store(200);
    md::ApiTiming().relogin_max_ms.store(400);
    api::cIxomd* md = Make();
    ASSERT_EQ(md->Init(InitText(ClosedPort()).c_str()), 0);
    Clock::time_point t = Clock::now();
    EXPECT_EQ(md->Start(), 7);
    // Start waited out the 1500 ms start wait. The 100 ms slack is for timer granularity.
    EXPECT_GE(MsSince(t), 1400);
    // One OnDisconnect (and its log line) in the 12 s window, while the attempts go on
    // with pauses of 200, 400, 400 ... ms: a handful of attempts, not thousands. Every
    // attempt logs the failure's code name.
    size_t attempts = spi_.LogsContaining("IXOE_TCPCONNECTERR");
    EXPECT_GE(attempts, 2u);
    EXPECT_LE(attempts, 10u);
    EXPECT_EQ(spi_.Disconnects(), std::vector<int>{0});
    // The single server-lost log line goes with the single OnDisconnect.
    EXPECT_EQ(spi_.LogsContaining("IXOE_CONSVRFAIL"), 1u);
    EXPECT_EQ(md->LoginState(0), 2);
    EXPECT_EQ(md->Stop(), 0);
    size_t after_stop = spi_.LogsContaining("IXOE_TCPCONNECTERR");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(spi_.LogsContaining("IXOE_TCPCONNECTERR"), after_stop);  // no retries after Stop
    EXPECT_EQ(spi_.Disconnects(), std::vector<int>{0});            // Stop: was not connected
}

TEST_F(IxomdTest, StopEndsTheReloginPause) {
    md::ApiTiming().start_wait_ms.store(300);
    md::ApiTiming().relogin_min_ms.store(60000);
    md::ApiTiming().relogin_max_ms.store(60000);
    api::cIxomd* md = Make();
    ASSERT_EQ(md->Init(InitText(ClosedPort()).c_str()), 0);
    EXPECT_EQ(md->Start(), 7);
    Clock::time_point t = Clock::now();
    EXPECT_EQ(md->Stop(), 0);
    // Stop cuts the 60 s pause short, well within 10 s.
    EXPECT_LT(MsSince(t), 10000);
}

TEST_F(IxomdTest, StopClosesAConnectingSession) {
    StandIn s;
    ASSERT_TRUE(s.Cmd("reply none"));  // the login is never answered
    md::ApiTiming().start_wait_ms.store(500);
    api::cIxomd* md = Make();
    ASSERT_EQ(md->Init(InitText(s.Port()).c_str()), 0);
    EXPECT_EQ(md->Start(), 7);
    EXPECT_NE(s.WaitLine("LOGIN"), "");
    EXPECT_EQ(md->Stop(), 0);
    // The server sees its accepted connection closed.
    EXPECT_NE(s.WaitLine("CLOSED", 5000), "");
    // A login answer now would only matter if a new connection came in.
    ASSERT_TRUE(s.Cmd("reply 10002 0"));
    ASSERT_TRUE(s.Cmd("sleep 300"));
    // Still one accepted connection, so Stop left no reconnect behind.
    EXPECT_EQ(s.Lines("ACCEPT").size(), 1u);
    EXPECT_NE(md->LoginState(0), 1);
}

TEST_F(IxomdTest, NoRecordReachesACallbackAfterStop) {
    StandIn s;
    api::cIxomd* md = Make();
    ASSERT_EQ(md->Init(InitText(s.Port()).c_str()), 0);
    ASSERT_EQ(md->Start(), 0);
    // A long stamped stream, so Stop arrives while records are still flowing.
    ASSERT_TRUE(s.Post("stamped 20000 50"));
    ASSERT_TRUE(spi_.WaitCalls(20));
    EXPECT_EQ(md->Stop(), 0);
    size_t at_stop = spi_.CallCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The count frozen at Stop does not grow during the next 300 ms.
    EXPECT_EQ(spi_.CallCount(), at_stop);
    EXPECT_EQ(spi_.Disconnects(), std::vector<int>{0});  // Stop reports the connected server
    // Start again: logged in anew, records flow again.
    ASSERT_EQ(md->Start(), 0);
    ASSERT_TRUE(s.Cmd("stamped 3 0"));
    // Records from the restarted session reach callbacks again.
    EXPECT_TRUE(spi_.WaitCalls(at_stop + 3));
}

TEST_F(IxomdTest, TwoServersDeliverEachNewerRecordOnce) {
    StandIn a, b;
    api::cIxomd* md = Make();
    ASSERT_EQ(md->Init(InitText(a.Port(), b.Port()).c_str()), 0);
    ASSERT_EQ(md->ServerCount(), 2);
    ASSERT_EQ(md->Start(), 0);
    EXPECT_EQ(md->SubscribeL2(1, kOne, 1), 0);
    EXPECT_NE(a.WaitLine("SUB SH.600000.L2 all=0"), "");
    EXPECT_NE(b.WaitLine("SUB SH.600000.L2 all=0"), "");
    constexpr int kCount = 500;
    const std::string cmd = "stamped " + std::to_string(kCount) + " 0";
    // Both servers send the same 500 records, so each one arrives twice.
    ASSERT_TRUE(a.Post(cmd));
    ASSERT_TRUE(b.Post(cmd));
    EXPECT_NE(a.WaitLine("STAMPED"), "");
    EXPECT_NE(b.WaitLine("STAMPED"), "");
    ASSERT_TRUE(spi_.WaitCalls(kCount));
    // Late duplicates get time to show up before the exact count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<DataCall> c = spi_.Calls();
    ASSERT_EQ(c.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        // Volumes 1..500 in order: each record is delivered once, from whichever server was first.
        ASSERT_EQ(c[i].volume, i + 1);
        EXPECT_EQ(c[i].callback, "OnL2Snapshot");
        EXPECT_EQ(c[i].code, "600000");
    }
}

// Two servers and a callback that stalls: the queue fills, and the TCP stream's
// records wait for room instead of being refused; every record arrives once.
TEST_F(IxomdTest, AFullQueueHoldsATcpStreamBackAndLosesNothing) {
    class StallingSpi : public RecordingSpi {
    public:
        void OnL2Snapshot(int m, const char* c, const char* b) override {
            // Only the first snapshot sleeps, which is long enough for the 64-place queue to fill.
            if (first.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            RecordingSpi::OnL2Snapshot(m, c, b);
        }
        std::atomic<bool> first{true};
    } spi;
    md::ApiTiming().queue_capacity.store(64);
    StandIn a, b;
    api::cIxomd* md = static_cast<api::cIxomd*>(api::CIxoMdApi::Register(&spi));
    AtScopeEnd release([md] { md->Release(); });
    ASSERT_EQ(md->Init(InitText(a.Port(), b.Port()).c_str()), 0);
    ASSERT_EQ(md->Start(), 0);
    ASSERT_EQ(md->Dispatch().Capacity(), 64u);
    // 2000 records far exceed the 64 places, so the stream must wait for room.
    constexpr int kCount = 2000;
    ASSERT_TRUE(a.Post("stamped " + std::to_string(kCount) + " 0"));
    EXPECT_NE(a.WaitLine("STAMPED", 20000), "");
    ASSERT_TRUE(spi.WaitCalls(kCount, 20000));
    std::vector<DataCall> c = spi.Calls();
    ASSERT_EQ(c.size(), static_cast<size_t>(kCount));
    // Volumes 1..2000 in order: nothing was refused, lost or repeated.
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(c[i].volume, i + 1);
    EXPECT_EQ(spi.LogsContaining("push data error"), 0u);
}

// Two servers; one server's frames each hold one record of type 1007 and 90 level-2
// snapshots, on queues of 64 places, so that every frame's snapshots wait for their
// dispatch thread. The 1007 callback stalls: its queue gives up on the stream, while
// every snapshot arrives. The refusals are logged at most once a second, and the rest
// when the stalled queue has room again.
TEST_F(IxomdTest, AStalledCallbackCostsTheOtherRecordTypesNothing) {
    class Spi : public RecordingSpi {
    public:
        // Blocks in Pass until Open is called. Snapshots are only counted, not recorded.
        void OnType1007(int, const char*, const char*) override {
            gate.Pass();
            ++stalled;
        }
        void OnL2Snapshot(int, const char*, const char*) override { ++healthy; }
        void Open() { gate.Open(); }
        Gate gate;
        std::atomic<uint64_t> stalled{0}, healthy{0};
    } spi;
    // Polls every 5 ms for up to 10 s, then returns a final check of done.
    auto wait_for = [](const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    md::ApiTiming().queue_capacity.store(64);
    md::ApiTiming().full_queue_wait_ms.store(40);
    StandIn a, b;
    api::cIxomd* md = static_cast<api::cIxomd*>(api::CIxoMdApi::Register(&spi));
    // Open comes before Release so that the blocked callback returns and Release can finish.
    // full_queue_wait_ms is restored here because TearDown does not restore it.
    AtScopeEnd release([&] {
        spi.Open();
        md->Release();
        md::ApiTiming().full_queue_wait_ms.store(5000);
    });
    ASSERT_EQ(md->Init(InitText(a.Port(), b.Port()).c_str()), 0);
    ASSERT_EQ(md->Start(), 0);
    constexpr uint64_t kFrames = 200, kSnapshots = 90;
    const auto t0 = Clock::now();
    // 200 frames × 90 snapshots = 18000 snapshots expected.
    ASSERT_TRUE(a.Post("mixed " + std::to_string(kFrames) + " " + std::to_string(kSnapshots)));
    EXPECT_NE(a.WaitLine("MIXED", 20000), "");
    EXPECT_TRUE(wait_for([&] { return spi.healthy.load() >= kFrames * kSnapshots; }));
    const long long elapsed_s = MsSince(t0) / 1000;
    EXPECT_EQ(spi.healthy.load(), kFrames * kSnapshots);
    const uint64_t refused = md->Dispatch().Refused(0, md::Dispatcher::OnFull::kWait);
    EXPECT_GT(refused, 0u);
    // Refusals are logged at most once a second, hence at most the whole seconds elapsed plus one.
    EXPECT_LE(spi.LogsContaining("push data error"), static_cast<size_t>(elapsed_s) + 1);

    // The stalled callback goes on; the next frame finds room and ends the refusals.
    spi.Open();
    // Waits until each frame's 1007 record has been either delivered or refused.
    ASSERT_TRUE(wait_for([&] { return spi.stalled.load() + refused >= kFrames; }));
    ASSERT_TRUE(a.Post("mixed 1 " + std::to_string(kSnapshots) + " " + std::to_string(kFrames)));
    // 201 type-1007 records were sent in all, and every one that was not refused arrives,
    // including the new frame's.
    EXPECT_TRUE(wait_for([&] { return spi.stalled.load() == kFrames + 1 - refused; }));
    // The refused counts reported in the log add up to the counter's value.
    EXPECT_TRUE(wait_for([&] { return mdapitest::RefusalsLogged(spi.Logs()) == refused; }));
    EXPECT_EQ(mdapitest::RefusalsLogged(spi.Logs()), refused);
    EXPECT_EQ(md->Dispatch().Refused(0, md::Dispatcher::OnFull::kWait), refused);
}

// Two servers: a batch handed on by any other thread than a session's event thread
// (a multicast worker's) is not held back by a full queue; what does not fit is
// counted for its server and reported through the log.
TEST_F(IxomdTest, AFullQueueCountsMulticastRefusalsPerServer) {
    class StalledSpi : public RecordingSpi {
    public:
        void OnL2Snapshot(int m, const char* c, const char* b) override {
            gate.Pass();
            RecordingSpi::OnL2Snapshot(m, c, b);
        }
        void Open() { gate.Open(); }
        Gate gate;
    } spi;
    // Eight places, so the 20-record batch cannot fit.
    md::ApiTiming().queue_capacity.store(8);
    md::ApiTiming().start_wait_ms.store(50);
    api::cIxomd* md = static_cast<api::cIxomd*>(api::CIxoMdApi::Register(&spi));
    AtScopeEnd release([&] {
        spi.Open();
        md->Release();
    });
    uint16_t closed = ClosedPort();
    ASSERT_EQ(md->Init(InitText(closed, closed).c_str()), 0);
    EXPECT_EQ(md->Start(), 7);
    constexpr int kRecords = 20;
    // 8 + 20 × 316 = 6328 bytes, with a record count of 20 at byte 4.
    std::vector<uint8_t> batch(8 + kRecords * (40 + 276), 0);
    const uint16_t head[2] = {10014, static_cast<uint16_t>(batch.size())};
    std::memcpy(batch.data(), head, 4);
    batch[4] = kRecords;
    for (int i = 0; i < kRecords; ++i) {
        uint8_t* rec = batch.data() + 8 + i * (40 + 276);
        // Distinct keys SH.600000.L2 to SH.600019.L2, each kept within the 36-byte key area.
        std::snprintf(reinterpret_cast<char*>(rec), 36, "SH.%06d.L2", 600000 + i);
        const uint16_t type_len[2] = {1004, 276};
        std::memcpy(rec + 36, type_len, 4);
    }
    auto t0 = Clock::now();
    // Called on the test thread, not a session's event thread, so the refused records are counted
    // rather than waited for.
    md->HandleMessage(1, batch.data());  // the first record stalls its dispatch thread
    EXPECT_LT(MsSince(t0), 1000);        // not held back
    // 20 records minus 8 places minus the one the stalled thread took gives 11. It is 12 if the
    // queue filled before that record was taken.
    EXPECT_GE(md->RefusedRecords(1), 11u);
    EXPECT_LE(md->RefusedRecords(1), 12u);
    EXPECT_EQ(md->RefusedRecords(0), 0u);
    spi.Open();
    // Only the records that were queued arrive.
    ASSERT_TRUE(spi.WaitCalls(kRecords - md->RefusedRecords(1)));
    // Polls for up to 2 s for the refusal log line to appear.
    for (int i = 0; i < 100 && spi.LogsContaining("multicast records refused") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // One log line for server 1, at level 10 and prefixed with its address, carrying the exact
    // refused count.
    EXPECT_EQ(spi.LogsContaining("10|127.0.0.1:" + std::to_string(closed) + "|push data error: " +
                                 std::to_string(md->RefusedRecords(1)) + " multicast records refused"),
              1u);
}

}  // namespace

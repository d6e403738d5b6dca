// The market-data session end to end against the python stand-in server over
// loopback: login checked byte for byte, each answer type, split and merged frames,
// both codecs, broken frames, subscriptions, reconnect with re-subscription, and the
// multicast start on 10036.
#include "marketdata/net/session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ec/md/shared_bufs.h"
#include "marketdata/feed/mcb_worker_set.h"
#include "marketdata/net/net_timing.h"
#include "md_server_util.h"
#include "support/dir_text.h"

namespace {

using mdtest::Msg;

struct Resubscriber;

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZAV::NetTiming& t = ZAV::Timing();
        t.handshake_recv_ms = 8000;  // generous under a loaded machine; one case shortens it
        t.refused_login_delay_ms = 10;
        t.connect_timeout_s = 2;
        t.recv_poll_ms = 20;
        t.event_wait_ms = 20;
        ASSERT_NE(server.Port(), 0);
        session = std::make_unique<md::CUiCls>(&mdtest::Recorder::Callback, &rec);
    }
    void TearDown() override {
        if (session) session->Disconnect();
        session.reset();
        for (const std::string& l : server.AllLines()) {
            EXPECT_EQ(l.rfind("FRAME bad", 0), std::string::npos) << l;
        }
    }

    int Login(int mode = md::kModeNR, const char* user = "alice", const char* password = "secret",
              const std::string& host = "127.0.0.1") {
        return session->Login(host.c_str(), server.Port(), user, password, mode);
    }
    // The next connection event; its code.
    int NextEvent(std::string* text = nullptr) {
        Msg m;
        if (!rec.Next(md::kMsgConnEvent, &m)) return -999;
        if (text) *text = m.text;
        return m.code;
    }
    // Logs in and waits for the logged-in event and the server's check.
    void LoginOk(int mode = md::kModeNR) {
        ASSERT_EQ(Login(mode), 0);
        ASSERT_EQ(NextEvent(), 15);
        ASSERT_NE(server.WaitLine("LOGIN ok"), "");
    }
    // Pushes a batch and returns the CRC the server printed for bytes 2.. of it.
    uint32_t Push(const std::string& args) {
        EXPECT_TRUE(server.Cmd("push " + args));
        std::string l = server.WaitLine("PUSHED");
        size_t at = l.find("crc=");
        return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(l.substr(at + 4)));
    }
    static uint32_t CrcAfterType(const Msg& m) {
        return static_cast<uint32_t>(
            crc32(0L, m.bytes.data() + 2, static_cast<uInt>(m.bytes.size() - 2)));
    }
    static uint32_t Count(const Msg& m) {
        return m.bytes[4] | m.bytes[5] << 8 | m.bytes[6] << 16 | uint32_t(m.bytes[7]) << 24;
    }

    mdtest::MdServer server;
    mdtest::Recorder rec;
    std::unique_ptr<md::CUiCls> session;
};

TEST_F(SessionTest, LoginRequestIsCheckedByteForByte) {
    std::string program = mdtest::ProgramName();
    struct Case {
        int mode;
        const char* user;
        const char* password;  // null: no password given
        int mode_field;
        uint32_t ring;
    } cases[] = {
        {md::kModeNR, "alice", "secret", 0, 16},
        {md::kModeLNK, "a-user-name-of-21-chr", "", 1, 1024},  // cut to 15; MD5 of ""
        {md::kModeNR, "bob", nullptr, 0, 16},                  // digest stays zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(server.Cmd(std::string("expect user ") + c.user));
        ASSERT_TRUE(server.Cmd("expect mode " + std::to_string(c.mode_field)));
        ASSERT_TRUE(server.Cmd("expect program " + program));
        if (c.password) {
            ASSERT_TRUE(server.Cmd(std::string("expect password ") + c.password));
        } else {
            ASSERT_TRUE(server.Cmd("expect nopassword"));
        }
        ASSERT_EQ(session->Login("127.0.0.1", server.Port(), c.user, c.password, c.mode), 0);
        EXPECT_EQ(NextEvent(), 15);
        std::string line = server.WaitLine("LOGIN");
        EXPECT_EQ(line.rfind("LOGIN ok", 0), 0u) << line;
        EXPECT_EQ(session->RingCapacity(), c.ring);
        session->Disconnect();
        ASSERT_NE(server.WaitLine("CLOSED"), "");
    }
}

TEST_F(SessionTest, EachLoginAnswerGivesItsEventAndCode) {
    struct Case {
        const char* reply;
        int code;
        const char* text;
    } cases[] = {
        {"reply 10002 0", 15, "IXOE_OK"},
        {"reply 2 0", 15, "IXOE_OK"},
        {"reply 10202 0", 15, "IXOE_OK"},
        {"reply 10102 0", 15, "IXOE_OK"},
        {"reply 10002 122", 16, "IXOE_USERAUTH"},
        {"reply 10202 143", 16, "IXOE_USEREXDATE"},
        {"reply 10002 11", 16, "IXOE_TIMEOUT"},
        {"reply 10002 999", 16, "NULL"},
        {"reply 4242 0", 16, "IXOE_VERSION"},
        {"reply 10002 0 4", 16, "IXOE_TCPMSGERR"},  // too short to hold a code
        {"reply none", 16, "IXOE_TCPIOERR"},        // nothing within the wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        bool silent = std::string(c.reply) == "reply none";
        ZAV::Timing().handshake_recv_ms = silent ? 600 : 8000;
        ASSERT_TRUE(server.Cmd(c.reply));
        ASSERT_EQ(Login(), 0);
        std::string text;
        int code = NextEvent(&text);
        if (c.code == 16) {
            EXPECT_EQ(code, 7);  // the attempt failed...
            EXPECT_EQ(text, "IXOE_CONSVRFAIL");
            code = NextEvent(&text);  // ...with this code
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(session->IsConnected(), c.code == 15);
        session->Disconnect();
        ASSERT_NE(server.WaitLine("CLOSED"), "");
    }
}

// A server that never answers the login does not hold up Disconnect for the whole
// login wait: the wait gives way as soon as the session is told to stop.
TEST_F(SessionTest, DisconnectDuringASilentLoginReturnsWithoutWaitingItOut) {
    ZAV::Timing().handshake_recv_ms = 120000;
    ASSERT_TRUE(server.Cmd("reply none"));
    ASSERT_EQ(Login(), 0);
    ASSERT_NE(server.WaitLine("LOGIN ok"), "");  // the request is there, no answer comes
    auto start = std::chrono::steady_clock::now();
    session->Disconnect();
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(60));  // a liveness bound, far below the wait
    EXPECT_FALSE(session->IsConnected());
    ASSERT_NE(server.WaitLine("CLOSED"), "");
}

TEST_F(SessionTest, LoginBlockIsKeptOnlyAsFarAsTheAnswerGoes) {
    ASSERT_TRUE(server.Cmd("filter SH L2"));
    ASSERT_TRUE(server.Cmd("filter * ZC"));
    ASSERT_TRUE(server.Cmd("filterflags 0x11 0x22"));
    ASSERT_TRUE(server.Cmd("reply 10102 0"));
    LoginOk();
    const uint8_t* block = session->LoginBlock();
    EXPECT_EQ(block[44], 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 48), "SH");
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 57), "L2");
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 60), "*");
    EXPECT_EQ(block[816], 0x11);
    EXPECT_EQ(block[820], 0x22);
    session->Disconnect();
    ASSERT_NE(server.WaitLine("CLOSED"), "");

    ASSERT_TRUE(server.Cmd("reply 10202 0 60"));  // 60 bytes: count and one entry
    LoginOk();
    block = session->LoginBlock();
    EXPECT_EQ(block[44], 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 48), "SH");
    for (size_t i = 60; i < md::kLoginBlockSize; ++i) ASSERT_EQ(block[i], 0) << "byte " << i;
}

TEST_F(SessionTest, LoginAnswerSplitIntoSingleBytesOrMergedWithABatch) {
    ASSERT_TRUE(server.Cmd("write bytes"));
    LoginOk();
    uint32_t crc = Push("10014 2");
    Msg m;
    ASSERT_TRUE(rec.Next(md::kMsgBatch, &m));
    EXPECT_EQ(CrcAfterType(m), crc);
    session->Disconnect();
    ASSERT_NE(server.WaitLine("CLOSED"), "");

    ASSERT_TRUE(server.Cmd("write normal"));
    ASSERT_TRUE(server.Cmd("loginpush 10014 3"));  // in the same write as the answer
    LoginOk();
    ASSERT_TRUE(rec.Next(md::kMsgBatch, &m));
    EXPECT_EQ(Count(m), 3u);
}

TEST_F(SessionTest, BatchesOfEveryTypeAndCompressionArriveWholeAndInOrder) {
    LoginOk();
    for (const char* how : {"lzo1", "lzo999", "none"}) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(server.Cmd(std::string("compress ") + how));
        ASSERT_TRUE(server.Cmd("write merge"));  // all of them in one write
        std::vector<uint32_t> crcs;
        crcs.push_back(Push("10014 1"));
        crcs.push_back(Push("10034 2"));
        crcs.push_back(Push("10036 3"));
        Push("10036 0");                   // no records: not passed on
        crcs.push_back(Push("10014 90"));  // 28448 bytes, near the limit
        ASSERT_TRUE(server.Cmd("flush"));
        ASSERT_TRUE(server.Cmd("write normal"));
        std::vector<uint32_t> counts = {1, 2, 3, 90};
        for (size_t i = 0; i < crcs.size(); ++i) {
            Msg m;
            ASSERT_TRUE(rec.Next(md::kMsgBatch, &m)) << i;
            EXPECT_EQ(m.type, md::kMsgBatch);  // 10034 and 10036 relabelled
            EXPECT_EQ(Count(m), counts[i]);
            EXPECT_EQ(CrcAfterType(m), crcs[i]);  // the type field is not covered
        }
    }
    ASSERT_TRUE(server.Cmd("write bytes"));
    uint32_t crc = Push("10014 1");
    Msg m;
    ASSERT_TRUE(rec.Next(md::kMsgBatch, &m));
    EXPECT_EQ(CrcAfterType(m), crc);
    EXPECT_FALSE(rec.Next(md::kMsgBatch, &m, 200));  // the empty 10036s never came
}

// A session whose owner queues the records for its dispatch threads passes every
// batch on from the receive thread, where it was decoded: batches of every type, from
// compressed and plain frames, arrive whole and in the stream's order; subscription
// replies still come on the event thread. Without direct batches everything comes on
// the event thread, as before.
TEST_F(SessionTest, DirectBatchesArriveOnTheReceiveThreadWholeAndInOrder) {
    struct Where {
        md::CUiCls* session;
        std::mutex mu;
        std::vector<std::pair<uint16_t, bool>> seen;  // type, on the receive thread
        static void Hook(const Msg& m, void* arg) {
            Where* w = static_cast<Where*>(arg);
            std::lock_guard<std::mutex> g(w->mu);
            w->seen.emplace_back(m.type, w->session->OnReceiveThread());
        }
    } where{session.get(), {}, {}};
    ASSERT_TRUE(server.Cmd("subreply 0"));
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "through the event thread");
        session->SetDirectBatches(direct);
        LoginOk();
        rec.SetHook(&Where::Hook, &where);
        for (const char* how : {"lzo1", "none"}) {
            SCOPED_TRACE(how);
            ASSERT_TRUE(server.Cmd(std::string("compress ") + how));
            ASSERT_TRUE(server.Cmd("write merge"));
            std::vector<uint32_t> crcs;
            crcs.push_back(Push("10014 1"));
            crcs.push_back(Push("10036 3"));
            Push("10036 0");  // no records: not passed on
            crcs.push_back(Push("10034 2"));
            crcs.push_back(Push("10014 90"));
            ASSERT_TRUE(server.Cmd("flush"));
            ASSERT_TRUE(server.Cmd("write normal"));
            const uint32_t counts[] = {1, 3, 2, 90};
            for (size_t i = 0; i < crcs.size(); ++i) {
                Msg m;
                ASSERT_TRUE(rec.Next(md::kMsgBatch, &m)) << i;
                EXPECT_EQ(Count(m), counts[i]);
                EXPECT_EQ(CrcAfterType(m), crcs[i]);
            }
        }
        EXPECT_EQ(session->SendSubscribe("SH.600000.L2", false), 0);
        Msg m;
        ASSERT_TRUE(rec.Next(md::kMsgSubscribeReply, &m));
        rec.SetHook(nullptr, nullptr);
        {
            std::lock_guard<std::mutex> g(where.mu);
            size_t batches = 0;
            for (const auto& [type, on_receive] : where.seen) {
                if (type == md::kMsgBatch) {
                    ++batches;
                    EXPECT_EQ(on_receive, direct);
                } else if (type == md::kMsgSubscribeReply) {
                    EXPECT_FALSE(on_receive);
                }
            }
            EXPECT_EQ(batches, 8u);
            where.seen.clear();
        }
        session->Disconnect();
        ASSERT_NE(server.WaitLine("CLOSED"), "");
    }
}

// With every shared buffer lent out, a compressed batch handed on directly comes
// from the session's own buffer, whole; and once buffers are free again, from one of
// them, which goes back after the call.
TEST_F(SessionTest, DirectBatchesArriveWholeWithOrWithoutASharedBuffer) {
    ec::cSharedBufs& shared = ec::SharedBufs();
    std::vector<uint8_t*> taken;
    // Given back however the test ends: later tests of the process need them.
    struct GiveBack {
        std::vector<uint8_t*>* bufs;
        ~GiveBack() {
            for (uint8_t* b : *bufs) ec::SharedBufs().Release(b);
        }
    } give_back{&taken};
    while (uint8_t* b = shared.Take()) taken.push_back(b);
    session->SetDirectBatches(true);
    LoginOk();
    ASSERT_TRUE(server.Cmd("compress lzo1"));
    for (bool lent_out : {true, false}) {
        SCOPED_TRACE(lent_out ? "no shared buffer" : "shared buffers free");
        if (!lent_out) {
            for (uint8_t* b : taken) shared.Release(b);
            taken.clear();
        }
        const uint32_t crc = Push("10014 90");
        Msg m;
        ASSERT_TRUE(rec.Next(md::kMsgBatch, &m));
        EXPECT_EQ(Count(m), 90u);
        EXPECT_EQ(CrcAfterType(m), crc);
    }
    // Given back once the receive thread's call is over.
    for (int i = 0; i < 100 && shared.FreeCount() != ec::cSharedBufs::kCount; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(shared.FreeCount(), ec::cSharedBufs::kCount);
    session->Disconnect();
    ASSERT_NE(server.WaitLine("CLOSED"), "");
}

TEST_F(SessionTest, BadMagicOrCrcDropsTheConnectionAndReloginRecovers) {
    for (const char* bad : {"bad magic", "bad crc"}) {
        SCOPED_TRACE(bad);
        LoginOk();
        ASSERT_TRUE(server.Cmd(bad));
        std::string text;
        EXPECT_EQ(NextEvent(&text), 5);
        EXPECT_EQ(text, "IXOE_DISCONNECT");
        ASSERT_NE(server.WaitLine("CLOSED"), "");
        LoginOk();
        uint32_t crc = Push("10014 1");
        Msg m;
        ASSERT_TRUE(rec.Next(md::kMsgBatch, &m));
        EXPECT_EQ(CrcAfterType(m), crc);
        session->Disconnect();
        ASSERT_NE(server.WaitLine("CLOSED"), "");
    }
}

// A compressed payload inflating beyond 30720 bytes, a batch whose own length is
// below its head (the plain 30721-byte frame) and messages claiming more bytes than
// arrived are dropped; the connection and the stream go on.
TEST_F(SessionTest, OversizedOrOverlongMessagesAreDroppedAndTheStreamGoesOn) {
    LoginOk();
    ASSERT_TRUE(server.Cmd("oversize plain"));
    ASSERT_TRUE(server.Cmd("oversize lzo"));
    ASSERT_TRUE(server.Cmd("badlen 10014"));
    ASSERT_TRUE(server.Cmd("badlen 10036"));
    ASSERT_TRUE(server.Cmd("badlen 10012"));
    uint32_t crc = Push("10014 1");
    Msg m;
    ASSERT_TRUE(rec.Next(md::kMsgBatch, &m));
    EXPECT_EQ(CrcAfterType(m), crc);
    EXPECT_EQ(Count(m), 1u);
    EXPECT_TRUE(session->IsConnected());
    EXPECT_FALSE(rec.Next(md::kMsgConnEvent, &m, 100));
    EXPECT_FALSE(rec.Next(md::kMsgSubscribeReply, &m, 50));
}

// An uncompressed frame is used as it came as long as it fits one event-ring entry
// (32768 bytes with its header); a longer one is dropped with a log line that
// reaches the interface in every mode, and the stream goes on.
TEST_F(SessionTest, UncompressedFramesUpToTheRingEntryAreDelivered) {
    LoginOk();
    struct Row {
        size_t total;
        bool delivered;
    } const rows[] = {{24 + 30721, true}, {32768, true}, {32769, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.total);
        ASSERT_TRUE(server.Cmd("bigplain " + std::to_string(r.total) + " 90"));
        std::string l = server.WaitLine("PUSHED");
        uint32_t crc = static_cast<uint32_t>(std::stoul(l.substr(l.find("crc=") + 4)));
        Msg m;
        if (r.delivered) {
            ASSERT_TRUE(rec.Next(md::kMsgBatch, &m));
            EXPECT_EQ(Count(m), 90u);
            EXPECT_EQ(CrcAfterType(m), crc);
        } else {
            ASSERT_TRUE(rec.Next(md::kMsgLogText, &m));
            EXPECT_EQ(m.code, 10);
            EXPECT_NE(m.text.find("undecodable frame dropped (32769 bytes"), std::string::npos)
                << m.text;
            uint32_t next = Push("10014 2");
            ASSERT_TRUE(rec.Next(md::kMsgBatch, &m));
            EXPECT_EQ(CrcAfterType(m), next);
        }
    }
    EXPECT_TRUE(session->IsConnected());
    EXPECT_FALSE(rec.Next(md::kMsgConnEvent, nullptr, 50));
}

TEST_F(SessionTest, SubscribeAndUnsubscribeMessages) {
    EXPECT_EQ(session->SendSubscribe("SH.600000.L2", false), 5);  // not connected
    ASSERT_TRUE(server.Cmd("subreply 124"));
    LoginOk();
    EXPECT_EQ(session->SendSubscribe("SH.600000.L2", false), 0);
    EXPECT_NE(server.WaitLine("SUB SH.600000.L2 all=0"), "");
    Msg m;
    ASSERT_TRUE(rec.Next(md::kMsgSubscribeReply, &m));
    ASSERT_EQ(m.bytes.size(), 8u + 28u);
    EXPECT_STREQ(reinterpret_cast<const char*>(m.bytes.data() + 8), "SH.600000.L2");
    EXPECT_EQ(m.bytes[32], 124);

    EXPECT_EQ(session->SendSubscribe("SZ.*.L2", true), 0);
    EXPECT_NE(server.WaitLine("SUB SZ.*.L2 all=1"), "");
    EXPECT_EQ(session->SendSubscribe("CFFEX.ABCDEFGHIJKLMNOPQRSTUVWXYZ.L1", false), 0);
    EXPECT_NE(server.WaitLine("SUB CFFEX.ABCDEFGHIJKLMNOPQ all=0"), "");  // 23 characters
    EXPECT_EQ(session->SendUnsubscribe("SH.600000.L2"), 0);
    EXPECT_NE(server.WaitLine("UNSUB SH.600000.L2"), "");
}

// Does what the interface object does on connection events: log in again after a
// loss, and subscribe the keys again once logged in.
struct Resubscriber {
    md::CUiCls* session;
    uint16_t port;
    std::vector<std::string> keys;
    std::atomic<bool> lost{false};
    static void Hook(const Msg& m, void* arg) {
        auto* self = static_cast<Resubscriber*>(arg);
        if (m.type != md::kMsgConnEvent) return;
        if (m.code == 5 || m.code == 7) {
            self->lost = true;
            self->session->Login("127.0.0.1", self->port, "alice", "secret", md::kModeNR);
        } else if (m.code == 15 && self->lost.exchange(false)) {
            for (const std::string& k : self->keys) self->session->SendSubscribe(k.c_str(), false);
        }
    }
};

TEST_F(SessionTest, AfterTheServerClosesTheSessionLogsInAndSubscribesAgain) {
    Resubscriber r{session.get(), server.Port(), {"SH.600000.L2", "SZ.000001.ZC"}};
    rec.SetHook(&Resubscriber::Hook, &r);
    LoginOk();
    for (const std::string& k : r.keys) ASSERT_EQ(session->SendSubscribe(k.c_str(), false), 0);
    for (const std::string& k : r.keys) ASSERT_NE(server.WaitLine("SUB " + k), "");
    uint32_t seq_before = session->LastSequence();

    ASSERT_TRUE(server.Cmd("close"));
    ASSERT_NE(server.WaitLine("CLOSED"), "");
    EXPECT_EQ(NextEvent(), 5);
    EXPECT_EQ(NextEvent(), 15);
    EXPECT_NE(server.WaitLine("LOGIN ok seq=" + std::to_string(seq_before + 1)), "");
    for (const std::string& k : r.keys) EXPECT_NE(server.WaitLine("SUB " + k), "") << k;
    uint32_t crc = Push("10014 1");
    Msg m;
    ASSERT_TRUE(rec.Next(md::kMsgBatch, &m));
    EXPECT_EQ(CrcAfterType(m), crc);
    rec.SetHook(nullptr, nullptr);
}

// A login asked while the connection is up, with batches received and waiting in the
// event ring, or while it is being made (the login answer outstanding): the session
// leaves the connection as it is and says so. Nothing it received is dropped, the
// server sees no second login, and the connection goes on (or its attempt ends with
// its own events).
TEST_F(SessionTest, LoginWhileTheConnectionIsUpOrBeingMadeLeavesItAsItIs) {
    // Exposes how many entries wait in the event ring.
    class ProbedSession : public md::CUiCls {
    public:
        using md::CUiCls::CUiCls;
        uint32_t Queued() { return Ring().Used(); }
    };
    // Holds the event thread in the first batch until opened.
    struct Holder {
        std::mutex mu;
        std::condition_variable cv;
        bool held = false;
        bool open = false;
        static void Hook(const Msg& m, void* arg) {
            auto* self = static_cast<Holder*>(arg);
            if (m.type != md::kMsgBatch) return;
            std::unique_lock<std::mutex> g(self->mu);
            self->held = true;
            self->cv.notify_all();
            self->cv.wait(g, [&] { return self->open; });
        }
        bool WaitHeld() {
            std::unique_lock<std::mutex> g(mu);
            return cv.wait_for(g, std::chrono::seconds(10), [&] { return held; });
        }
        void Open() {
            std::lock_guard<std::mutex> g(mu);
            open = true;
            cv.notify_all();
        }
    };
    session.reset();
    auto owned = std::make_unique<ProbedSession>(&mdtest::Recorder::Callback, &rec);
    ProbedSession* probed = owned.get();
    session = std::move(owned);
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "connection up, batches waiting" : "connection being made");
        if (up) {
            Holder holder;
            rec.SetHook(&Holder::Hook, &holder);
            // Also when an assertion below ends the test: no hook is left on the holder.
            struct Unhook {
                mdtest::Recorder& rec;
                Holder& holder;
                ~Unhook() {
                    holder.Open();
                    rec.SetHook(nullptr, nullptr);
                }
            } unhook{rec, holder};
            LoginOk();
            std::vector<uint32_t> crcs;
            crcs.push_back(Push("10014 1 600000"));
            ASSERT_TRUE(holder.WaitHeld());
            for (int i = 1; i <= 8; ++i)
                crcs.push_back(Push("10014 1 " + std::to_string(600000 + i)));
            bool queued = false;
            for (int i = 0; i < 2500 && !queued; ++i) {
                queued = probed->Queued() >= 8;
                if (!queued) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ASSERT_TRUE(queued);
            EXPECT_EQ(Login(), md::kRcLoginUnderWay);
            holder.Open();
            for (uint32_t crc : crcs) {
                Msg m;
                ASSERT_TRUE(rec.Next(md::kMsgBatch, &m, 5000));
                EXPECT_EQ(CrcAfterType(m), crc);
            }
            EXPECT_TRUE(session->IsConnected());
            EXPECT_EQ(session->SendSubscribe("SH.600000.L2", false), 0);
            EXPECT_NE(server.WaitLine("SUB SH.600000.L2 all=0"), "");
        } else {
            ZAV::Timing().handshake_recv_ms = 1500;  // outlasts a slow test thread
            ASSERT_TRUE(server.Cmd("reply none"));
            ASSERT_EQ(Login(), 0);
            ASSERT_NE(server.WaitLine("LOGIN ok"), "");  // the answer is awaited now
            while (server.HasLine("ACCEPT")) server.WaitLine("ACCEPT");
            EXPECT_EQ(Login(), md::kRcLoginUnderWay);
            ASSERT_TRUE(server.Cmd("reply 10002 0"));
            // The attempt ends with its own two events, and no other attempt follows.
            std::string text;
            EXPECT_EQ(NextEvent(), 7);
            EXPECT_EQ(NextEvent(&text), 16);
            EXPECT_EQ(text, "IXOE_TCPIOERR");
            EXPECT_EQ(server.WaitLine("ACCEPT", 1000), "");
            EXPECT_FALSE(session->IsConnected());
            // A login once the attempt has ended is made.
            LoginOk();
        }
        session->Disconnect();
        ASSERT_NE(server.WaitLine("CLOSED"), "");
    }
}

TEST_F(SessionTest, ServerNotListeningGivesConnectFailure) {
    ASSERT_TRUE(server.Cmd("unlisten"));
    ASSERT_EQ(Login(), 0);
    std::string text;
    EXPECT_EQ(NextEvent(&text), 7);
    EXPECT_EQ(NextEvent(&text), 16);
    EXPECT_EQ(text, "IXOE_TCPCONNECTERR");
    ASSERT_TRUE(server.Cmd("listen"));
    LoginOk();
}

TEST_F(SessionTest, BadArgumentsAndUnusableMulticastHostTexts) {
    EXPECT_EQ(session->Login(nullptr, server.Port(), "u", "p", md::kModeNR), 150);
    EXPECT_EQ(session->Login("", server.Port(), "u", "p", md::kModeNR), 150);
    EXPECT_EQ(session->Login("127.0.0.1", 0, "u", "p", md::kModeNR), 150);
    for (const char* host :
         {"127.0.0.1", "127.0.0.1,", "127.0.0.1 , ", "127.0.0.1,/no/such/file.ini"}) {
        EXPECT_EQ(Login(md::kModeSRCMCB, "u", "p", host), 157) << host;
    }
    EXPECT_FALSE(server.HasLine("ACCEPT"));
}

TEST(HostToken, SplitsAddressAndPath) {
    struct Case {
        const char* text;
        bool ok1;
        const char* first;
        bool ok2;
        const char* second;
    } cases[] = {
        {"10.1.2.3 , /etc/md.ini", true, "10.1.2.3", true, "/etc/md.ini"},
        {",,\t10.1.2.3\r\n,\n/a b.ini  ,x", true, "10.1.2.3", true, "/a b.ini"},
        {"10.1.2.3", true, "10.1.2.3", false, ""},
        {"10.1.2.3,", true, "10.1.2.3", false, ""},
        {"10.1.2.3,  ", true, "10.1.2.3", false, ""},
        {"123456789012345678901234,x", false, "", false, ""},  // 24 characters: too long
        {"12345678901234567890123,x", true, "12345678901234567890123", true, "x"},
    };
    for (const Case& c : cases) {
        size_t pos = 0;
        char a[24], b[256];
        ASSERT_EQ(md::ReadHostToken(c.text, &pos, a, sizeof a), c.ok1) << c.text;
        if (!c.ok1) continue;
        EXPECT_STREQ(a, c.first);
        ASSERT_EQ(md::ReadHostToken(c.text, &pos, b, sizeof b), c.ok2) << c.text;
        if (c.ok2) {
            EXPECT_STREQ(b, c.second);
        }
    }
}

// ---- multicast start -------------------------------------------------------------

struct FakeSet : md::IMcbWorkerSet {
    static std::mutex mu;  // the event thread calls, the test reads
    static std::vector<std::string>* calls;
    static std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> g(mu);
        return *calls;
    }
    bool Add(const std::string& what) {
        std::lock_guard<std::mutex> g(mu);
        calls->push_back(what);
        ++count;
        return true;
    }
    bool AddChannelWorker(const char*, const char* g, uint16_t p, const uint8_t* ch, size_t n,
                          ec::cLog* log) override {
        return Add("channel " + std::string(g) + ":" + std::to_string(p) + " first " +
                   std::to_string(ch[0]) + " n " + std::to_string(n) + (log ? " log" : ""));
    }
    bool AddFpgaSzWorker(const char*, const char* g, uint16_t, ec::cLog*) override {
        return Add("fpga-sz " + std::string(g));
    }
    bool AddFpgaShWorker(const char*, const char* g, uint16_t, ec::cLog*) override {
        return Add("fpga-sh " + std::string(g));
    }
    bool AddTacSzWorker(const char*, const char* g, uint16_t, ec::cLog*) override {
        return Add("tac-sz " + std::string(g));
    }
    bool AddTacShWorker(const char*, const char* g, uint16_t, ec::cLog*) override {
        return Add("tac-sh " + std::string(g));
    }
    bool AddMdgwWorker(const char*, const char* g, uint16_t, ec::cLog*) override {
        return Add("mdgw " + std::string(g));
    }
    void SetChannelFilter(uint32_t f, uint32_t v) override {
        std::lock_guard<std::mutex> g(mu);
        calls->push_back("filter " + std::to_string(f) + " " + std::to_string(v));
    }
    void SetFilter(const mcb::t_mcbfilter& t) override {
        std::lock_guard<std::mutex> g(mu);
        table = t;
    }
    uint32_t TableCount() {
        std::lock_guard<std::mutex> g(mu);
        return table.count;
    }
    mcb::t_mcbfilter table{};
    size_t WorkerCount() const override {
        std::lock_guard<std::mutex> g(mu);
        return count;
    }
    void StopAll() override {
        std::lock_guard<std::mutex> g(mu);
        if (count) calls->push_back("stop all");
        count = 0;
    }
    size_t count = 0;
    static std::atomic<FakeSet*> last;
    static md::IMcbWorkerSet* Make(md::MdMessageFn, void*) { return last = new FakeSet(); }
};
std::vector<std::string>* FakeSet::calls = nullptr;
std::atomic<FakeSet*> FakeSet::last{nullptr};
std::mutex FakeSet::mu;

// The session adds its workers through the feed library's one choice of kind
// (mode and first channel), here item by item on a recording set.
TEST(McbItemWorker, KindFollowsTheModeAndTheFirstChannel) {
    std::vector<std::string> calls;
    FakeSet::calls = &calls;
    FakeSet set;
    struct Row {
        int mode;
        std::vector<uint8_t> channels;
        const char* want;
    } const rows[] = {
        {md::kModeSRCMCB, {199, 2}, "channel 239.9.9.9:7000 first 199 n 2"},
        {md::kModeFPGAMCB, {199}, "fpga-sz 239.9.9.9"},
        {md::kModeFPGAMCB, {200, 1}, "fpga-sh 239.9.9.9"},
        {md::kModeFPGAMCB, {7, 8, 9}, "channel 239.9.9.9:7000 first 7 n 3"},
        {md::kModeTACMCB, {199}, "tac-sz 239.9.9.9"},
        {md::kModeTACMCB, {200}, "tac-sh 239.9.9.9"},
        {md::kModeTACMCB, {1}, "channel 239.9.9.9:7000 first 1 n 1"},
        {md::kModeMDGWMCB, {199}, "mdgw 239.9.9.9"},
        {md::kModeMDGWMCB, {200}, "channel 239.9.9.9:7000 first 200 n 1"},
    };
    for (const Row& r : rows) {
        ec::t_mcbitem it;
        std::memset(&it, 0, sizeof it);
        std::snprintf(it.mip, sizeof it.mip, "239.9.9.9");
        it.mport = 7000;
        std::copy(r.channels.begin(), r.channels.end(), it.channels);
        calls.clear();
        EXPECT_TRUE(mcb::AddItemWorker(set, r.mode, it, nullptr));
        EXPECT_EQ(calls, std::vector<std::string>{r.want}) << r.mode;
    }
    // A group address that fills its field is cut to 23 characters, not read past.
    ec::t_mcbitem full;
    std::memset(&full, 'x', sizeof full);
    full.mport = 7000;
    std::memset(full.channels, 5, sizeof full.channels);
    calls.clear();
    EXPECT_TRUE(mcb::AddItemWorker(set, md::kModeSRCMCB, full, nullptr));
    EXPECT_EQ(calls, std::vector<std::string>{"channel " + std::string(23, 'x') +
                                              ":7000 first 5 n 128"});
    FakeSet::calls = nullptr;
}

TEST_F(SessionTest, MulticastModeStartsOneWorkerPerIniItemOnTheFirst10036) {
    std::vector<std::string> calls;
    FakeSet::calls = &calls;
    md::SetMcbWorkerSetFactory(&FakeSet::Make);
    char dir[] = "/tmp/md_mcb_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string ini = std::string(dir) + "/feeds.ini";
    std::ofstream(ini) << "[log]\nlevel = msg\npath = " << dir << "/log\n"
                       << "[mcb]\nmip = 239.1.1.1\nmport = 5001\nchannels = 199\n"
                       << "[mcb]\nmip = 239.1.1.2\nmport = 5002\nchannels = 200, 3\n"
                       << "[mcb]\nmip = 239.1.1.3\nmport = 5003\nchannels = 7, 8, 9\n";
    ASSERT_TRUE(server.Cmd("expect mode 3"));
    ASSERT_TRUE(server.Cmd("filter SZ *"));
    ASSERT_TRUE(server.Cmd("reply 10102 0"));
    ASSERT_EQ(Login(md::kModeFPGAMCB, "alice", "secret", "127.0.0.1 ," + ini), 0);
    ASSERT_EQ(NextEvent(), 15);
    ASSERT_NE(server.WaitLine("LOGIN ok"), "");

    Push("10036 0");
    Push("10036 2");  // a second 10036 starts nothing more
    Msg m;
    ASSERT_TRUE(rec.Next(md::kMsgBatch, &m));
    EXPECT_EQ(Count(m), 2u);
    EXPECT_EQ(FakeSet::Calls(),
              (std::vector<std::string>{"fpga-sz 239.1.1.1", "fpga-sh 239.1.1.2",
                                        "channel 239.1.1.3:5003 first 7 n 3 log"}));
    mcb::t_mcbfilter table = session->FilterTable();
    EXPECT_EQ(table.count, 1u);
    EXPECT_STREQ(table.ent[0].market, "SZ");
    ASSERT_NE(FakeSet::last.load(), nullptr);
    EXPECT_EQ(FakeSet::last.load()->TableCount(), 1u);  // the workers got the table too
    EXPECT_TRUE(md::CUiCls::MatchSubscription(&table, "SZ.000001.L2"));
    EXPECT_FALSE(md::CUiCls::MatchSubscription(&table, "SH.600000.L2"));

    ASSERT_TRUE(server.Cmd("close"));
    EXPECT_EQ(NextEvent(), 5);
    EXPECT_EQ(FakeSet::Calls().back(), "stop all");

    // The file log got the load line and the disconnect line.
    std::string text = test_support::DirText(std::string(dir) + "/log");
    EXPECT_NE(text.find("load " + ini + " success."), std::string::npos) << text;
    EXPECT_NE(text.find("disconnect!"), std::string::npos) << text;
    md::SetMcbWorkerSetFactory(&md::MakeFeedWorkerSet);
    std::string cmd = std::string("rm -rf ") + dir;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace

namespace {

// With the feed library's own worker set: the workers exist from the first 10036
// until the connection is lost.
TEST_F(SessionTest, FeedWorkerSetLivesFromThe10036ToTheLoss) {
    char dir[] = "/tmp/md_mcb_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string ini = std::string(dir) + "/feeds.ini";
    std::ofstream(ini) << "[mcb]\nmip = 239.255.10.1\nlocalip = 127.0.0.1\nmport = 35001\n"
                       << "channels = 1\n[mcb]\nmip = 239.255.10.2\nlocalip = 127.0.0.1\n"
                       << "mport = 35002\nchannels = 2, 3\n";
    ASSERT_TRUE(server.Cmd("reply 10202 0"));
    ASSERT_EQ(Login(md::kModeSRCMCB, "alice", "secret", std::string("127.0.0.1,") + ini), 0);
    ASSERT_EQ(NextEvent(), 15);
    EXPECT_EQ(session->McbWorkerCount(), 0u);
    Push("10036 0");
    for (int i = 0; i < 200 && session->McbWorkerCount() < 2; ++i) usleep(10000);
    EXPECT_EQ(session->McbWorkerCount(), 2u);
    ASSERT_TRUE(server.Cmd("close"));
    EXPECT_EQ(NextEvent(), 5);
    EXPECT_EQ(session->McbWorkerCount(), 0u);
    std::string cmd = std::string("rm -rf ") + dir;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace

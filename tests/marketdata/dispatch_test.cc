#include "marketdata/dispatch.h"
#include "marketdata/block_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ec/md/mem_pool.h"
#include "ec/md/shared_bufs.h"
#include "marketdata/md_api_timing.h"
#include "marketdata/md_batch_util.h"
#include "marketdata/md_standin.h"
#include "marketdata/record/md_batch.h"

namespace {

using mdapitest::DataCall;
using mdapitest::RecordingSpi;

using mdtest::Batch;

TEST(DispatchTables, TypeToQueue) {
    const std::vector<std::pair<int, std::vector<uint16_t>>> table = {
        {1, {3002, 4002, 5002, 6002}},
        {3, {1007, 1008, 1009, 1011, 2006, 2007, 2008, 3001, 4001, 5001, 6001, 8001, 8003, 8007, 11001}},
        {4, {1000, 1001, 1002, 1004, 1010}},
        {5, {1005, 8002}},
        {6, {2000, 2001, 2002, 2003, 2004}},
        {7, {2005, 11002}},
    };
    int listed = 0;
    for (const auto& row : table) {
        for (uint16_t t : row.second) {
            EXPECT_EQ(md::QueueIdOfType(t), row.first) << t;
            ++listed;
        }
    }
    int queued = 0;
    for (int t = 0; t < 65536; ++t) queued += md::QueueIdOfType(static_cast<uint16_t>(t)) != 0;
    EXPECT_EQ(queued, listed);
    EXPECT_EQ(md::QueueIndexOfId(2), -1);
    EXPECT_EQ(md::QueueIndexOfId(8), -1);
}

TEST(DispatchOneServer, RecordsReachTheirCallbackWithMarketAndCode) {
    struct Row {
        const char* key;
        uint16_t type;
        uint16_t len;
        const char* callback;
        int market;
        const char* code;
    };
    const Row rows[] = {
        {"SH.600000.L2", 1004, 276, "OnL2Snapshot", 1, "600000"},
        {"SZ.000001.L2", 2004, 276, "OnL2Snapshot", 2, "000001"},
        {"SZ.000002.XX", 2006, 196, "OnType2006", 2, "000002"},
        {"SH.600001.XX", 1005, 120, "OnType1005", 1, "600001"},
        {"SZ.000003.XX", 2005, 120, "OnType1005", 2, "000003"},
        {"SH.000001.ZK", 1000, 40, "OnIndexSnapshot", 1, "000001"},
        {"SZ.399001.ZK", 2000, 40, "OnIndexSnapshot", 2, "399001"},
        {"SHOP.10000001.L1", 8002, 244, "OnType8002", -1, "10000001"},
        {"SZOP.90000001.L1", 11002, 244, "OnType11002", -1, "90000001"},
        {"SH.600000.WD", 1002, 824, "OnOrderQueue", 1, "600000"},
        {"SZ.000001.WD", 2002, 824, "OnOrderQueue", 2, "000001"},
        {"SH.600000.ZC", 1001, 52, "OnSHTrade", -1, "600000"},
        {"SH.600002.PC", 1010, 8, "OnSHTrade", -1, "600002"},
        {"SZ.000001.ZC", 2001, 66, "OnSZTrade", -1, "000001"},
        {"SZ.000001.ZW", 2003, 51, "OnSZOrder", -1, "000001"},
        {"SH.600000.JC", 1008, 8, "OnType1008", -1, "600000"},
        {"SZ.000001.JC", 2008, 8, "OnType2008", -1, "000001"},
        {"SHOP.10000001.JC", 8001, 8, "OnType8001", -1, "10000001"},
        {"SZOP.90000001.JC", 11001, 8, "OnType11001", -1, "90000001"},
        {"CFFEX.IF2406.JC", 3001, 8, "OnType3001", 3, "IF2406"},
        {"CZCE.SR409.JC", 4001, 8, "OnType3001", 4, "SR409"},
        {"DCE.m2409.JC", 5001, 8, "OnType3001", 5, "m2409"},
        {"SHFE.cu2409.JC", 6001, 8, "OnType3001", 6, "cu2409"},
        {"SH.600000.FK", 1007, 8, "OnType1007", 1, "600000"},
        {"SZ.000001.FK", 2007, 8, "OnType1007", 2, "000001"},
        {"CFFEX.IF2406.L1", 3002, 48, "OnType3002", 3, "IF2406"},
        {"CZCE.SR409.L1", 4002, 48, "OnType3002", 4, "SR409"},
        {"DCE.m2409.L1", 5002, 48, "OnType3002", 5, "m2409"},
        {"SHFE.cu2409.L1", 6002, 48, "OnType3002", 6, "cu2409"},
        {"SH.510050.JJ", 1011, 8, "OnType1011", 1, "510050"},
    };
    Batch b;
    // Body value at 0: the row number, or the entry count 1 of an order queue.
    auto first_of = [](const Row& r, int n) { return r.type == 1002 || r.type == 2002 ? 1 : n; };
    int n = 0;
    for (const Row& r : rows) b.Add(r.key, r.type, r.len, first_of(r, ++n));
    // Types without a callback: nothing, and the walk goes on.
    b.Add("SH.600000.XX", 1009, 8).Add("SHOP.1.XX", 8003, 8).Add("SHOP.1.XX", 8007, 8).Add("SH.1.XX", 4242, 8);
    b.Add("SH.600000.L2", 1004, 276, 999);  // a second identical-looking record: delivered
    RecordingSpi spi;
    md::Dispatcher d(&spi, nullptr, nullptr);
    d.DispatchBatch(b.Data(), b.Size(), 1, "x");
    std::vector<DataCall> calls = spi.Calls();
    ASSERT_EQ(calls.size(), sizeof rows / sizeof rows[0] + 1);
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        EXPECT_EQ(calls[i].callback, rows[i].callback) << rows[i].key;
        EXPECT_EQ(calls[i].market, rows[i].market) << rows[i].key;
        EXPECT_EQ(calls[i].code, rows[i].code) << rows[i].key;
        EXPECT_EQ(calls[i].first, first_of(rows[i], static_cast<int>(i + 1))) << rows[i].key;
    }
    EXPECT_EQ(calls.back().first, 999);
}

TEST(DispatchOneServer, MalformedRecordsAreSkippedAndLogged) {
    Batch b;
    b.Add("SH.600000.L2", 1004, 100);  // body too short for an L2 snapshot
    b.Add("SH.600001.L2", 1004, 276, 7);
    std::vector<uint8_t> bytes(b.Data(), b.Data() + b.Size());
    RecordingSpi spi;
    std::vector<std::string> logs;
    md::Dispatcher d(&spi, [](void* u, int level, const char* tag, const char* text) {
        static_cast<std::vector<std::string>*>(u)->push_back(std::to_string(level) + tag + text);
    }, &logs);
    d.DispatchBatch(bytes.data(), bytes.size(), 1, "h:1");
    ASSERT_EQ(spi.CallCount(), 1u);
    EXPECT_EQ(spi.Calls()[0].code, "600001");
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs[0].substr(0, 5), "10h:1");
    // A batch cut short: the walk stops at the bytes received.
    spi.Clear();
    d.DispatchBatch(bytes.data(), bytes.size() - 10, 1, "h:1");
    EXPECT_EQ(spi.CallCount(), 0u);
    d.DispatchBatch(bytes.data(), 4, 1, "h:1");
    EXPECT_EQ(spi.CallCount(), 0u);
}

class TwoServerDispatch : public ::testing::Test {
protected:
    void SetUp() override { md::ApiTiming().queue_wait_ms.store(20); }
    void TearDown() override { md::ApiTiming().queue_wait_ms.store(100); }
};

TEST_F(TwoServerDispatch, SameBatchFromBothServersDeliveredOnce) {
    RecordingSpi spi;
    md::Dispatcher d(&spi, nullptr, nullptr);
    d.Start();
    Batch b;
    b.L2("SH.600000.L2", 100, 1).L2("SZ.000001.L2", 5, 1).Add("SH.000001.ZK", 1000, 40);
    b.Add("SH.600000.XX", 1009, 8);  // queued, reaches nothing
    std::thread other([&] { d.DispatchBatch(b.Data(), b.Size(), 2, "b:2"); });
    d.DispatchBatch(b.Data(), b.Size(), 2, "a:1");
    other.join();
    ASSERT_TRUE(spi.WaitCalls(3));
    Batch newer;
    newer.L2("SH.600000.L2", 101, 1);
    d.DispatchBatch(newer.Data(), newer.Size(), 2, "a:1");
    d.DispatchBatch(newer.Data(), newer.Size(), 2, "b:2");
    ASSERT_TRUE(spi.WaitCalls(4));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    d.Stop();
    std::vector<DataCall> calls = spi.Calls();
    ASSERT_EQ(calls.size(), 4u);
    int sh = 0, sz = 0, zk = 0;
    for (const DataCall& c : calls) {
        sh += c.callback == "OnL2Snapshot" && c.market == 1;
        sz += c.callback == "OnL2Snapshot" && c.market == 2;
        zk += c.callback == "OnIndexSnapshot";
    }
    EXPECT_EQ(sh, 2);
    EXPECT_EQ(sz, 1);
    EXPECT_EQ(zk, 1);
    EXPECT_EQ(d.Pending(), 0u);
}

TEST_F(TwoServerDispatch, ASleepingDispatchThreadIsWokenByThePush) {
    md::ApiTiming().queue_wait_ms.store(20000);  // only a wake-up can deliver in time
    RecordingSpi spi;
    md::Dispatcher d(&spi, nullptr, nullptr);
    d.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the threads sleep now
    for (int round = 1; round <= 3; ++round) {
        Batch b;
        b.L2("SZ.000001.L2", round, 1).Add("SH.600000.ZC", 1001, 52, round);
        d.DispatchBatch(b.Data(), b.Size(), 2, "a:1");
        ASSERT_TRUE(spi.WaitCalls(2 * round, 5000)) << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    d.Stop();
}

TEST_F(TwoServerDispatch, RecordsQueuedWhileStoppedAreDeliveredAfterStart) {
    RecordingSpi spi;
    ec::cMemPool& pool = ec::GlobalPool();
    uint32_t free_before = pool.FreeBlocks(1);
    {
        md::Dispatcher d(&spi, nullptr, nullptr);
        Batch b;
        b.L2("SH.600000.L2", 1, 1).L2("SH.600001.L2", 1, 1);
        d.DispatchBatch(b.Data(), b.Size(), 2, "a:1");
        EXPECT_EQ(d.Pending(), 2u);
        EXPECT_EQ(pool.FreeBlocks(1), free_before - 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(spi.CallCount(), 0u);
        d.Start();
        ASSERT_TRUE(spi.WaitCalls(2));
        d.Stop();
        EXPECT_EQ(pool.FreeBlocks(1), free_before);
        // Left in the queue at destruction: the blocks go back to the pool.
        d.DispatchBatch(b.Data(), b.Size(), 2, "a:1");
        EXPECT_EQ(pool.FreeBlocks(1), free_before - 2);
    }
    EXPECT_EQ(pool.FreeBlocks(1), free_before);
}

TEST_F(TwoServerDispatch, ManyProducersEachNewerRecordOnce) {
    RecordingSpi spi;
    md::Dispatcher d(&spi, nullptr, nullptr);
    d.Start();
    constexpr int kRecords = 2000;
    auto produce = [&](const char* tag) {
        for (int i = 1; i <= kRecords; ++i) {
            Batch b;
            b.L2("SZ.000001.L2", i, 1);
            d.DispatchBatch(b.Data(), b.Size(), 2, tag);
        }
    };
    std::thread a(produce, "a:1"), c(produce, "b:2");
    a.join();
    c.join();
    // Wait until the last record has been judged (its volume is the highest).
    for (int i = 0; i < 500 && d.Pending() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    d.Stop();
    std::vector<DataCall> calls = spi.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_LE(calls.size(), static_cast<size_t>(kRecords));
    for (size_t i = 1; i < calls.size(); ++i) ASSERT_GT(calls[i].volume, calls[i - 1].volume);
    EXPECT_EQ(calls.back().volume, kRecords);
}

// Records of every length modulo 16 and of every pool class (a class-1 block filled
// to its last byte, the smallest class-2 record, class 2 and 3 exactly, one beyond
// the classes from the heap) reach the callback byte for byte through the queues.
TEST_F(TwoServerDispatch, QueuedRecordsArriveByteForByte) {
    std::vector<uint16_t> lengths;
    for (uint16_t len = 52; len < 68; ++len) lengths.push_back(len);
    for (uint16_t len : {280, 281, 600, 2008, 3000}) lengths.push_back(len);

    class BodySpi : public api::CIxoMdSpi {
    public:
        explicit BodySpi(const std::vector<uint16_t>& lengths) : lengths_(lengths) {}
        void OnSHTrade(const char*, const char* body) override {
            std::lock_guard<std::mutex> g(mu_);
            bodies_.emplace_back(body, lengths_.at(bodies_.size()));
        }
        std::vector<std::string> Bodies() {
            std::lock_guard<std::mutex> g(mu_);
            return bodies_;
        }

    private:
        const std::vector<uint16_t>& lengths_;
        std::mutex mu_;
        std::vector<std::string> bodies_;
    } spi(lengths);

    static uint8_t buf[16000];
    md::MdBatchBuilder b(buf, sizeof buf);
    std::vector<std::string> sent;
    for (size_t i = 0; i < lengths.size(); ++i) {
        char key[24];
        std::snprintf(key, sizeof key, "SH.%06zu.ZC", 600000 + i);
        uint8_t* body = b.AddRecord(key, 1001, lengths[i]);
        ASSERT_NE(body, nullptr);
        for (size_t k = 0; k < lengths[i]; ++k) body[k] = static_cast<uint8_t>(k * 7 + i + 1);
        sent.emplace_back(reinterpret_cast<const char*>(body), lengths[i]);
    }
    md::Dispatcher d(&spi, nullptr, nullptr);
    d.Start();
    d.DispatchBatch(b.Data(), b.Size(), 2, "a:1");
    for (int i = 0; i < 500 && spi.Bodies().size() < sent.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    d.Stop();
    std::vector<std::string> got = spi.Bodies();
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(got[i], sent[i]) << "body of " << lengths[i];
}

// A batch as a session hands it on from a shared buffer (its frame copied there,
// header first): the session holds the buffer for the call.
uint8_t* InSharedBuffer(const Batch& b) {
    uint8_t* buf = ec::SharedBufs().Take();
    EXPECT_NE(buf, nullptr);
    if (buf != nullptr) std::memcpy(buf + 24, b.Data(), b.Size());
    return buf;
}

// Its records are queued by reference, not copied into pool blocks; the buffer goes
// back once the last of them has been dispatched, or dropped with the queue.
TEST_F(TwoServerDispatch, ABatchInASharedBufferIsQueuedByReference) {
    ec::cSharedBufs& shared = ec::SharedBufs();
    ec::cMemPool& pool = ec::GlobalPool();
    RecordingSpi spi;
    Batch b;  // three queues
    b.L2("SH.600000.L2", 7, 1).L2("SZ.000001.L2", 8, 1).Add("SH.600000.ZC", 1001, 52, 5);
    uint8_t* buf = InSharedBuffer(b);
    ASSERT_NE(buf, nullptr);
    const uint32_t free_bufs = shared.FreeCount();  // ours is lent
    const uint32_t free_blocks = pool.FreeBlocks(1);
    {
        md::Dispatcher d(&spi, nullptr, nullptr);
        d.DispatchBatch(buf + 24, b.Size(), 2, "a:1");
        EXPECT_EQ(d.Pending(), 3u);
        EXPECT_EQ(pool.FreeBlocks(1), free_blocks);  // nothing copied
        shared.Release(buf);  // the session's call is over
        EXPECT_EQ(shared.FreeCount(), free_bufs);  // held by the queued records
        d.Start();
        ASSERT_TRUE(spi.WaitCalls(3));
        d.Stop();
        EXPECT_EQ(shared.FreeCount(), free_bufs + 1);

        Batch later;
        later.L2("SH.600000.L2", 9, 1);
        buf = InSharedBuffer(later);
        ASSERT_NE(buf, nullptr);
        d.DispatchBatch(buf + 24, later.Size(), 2, "a:1");
        shared.Release(buf);
        EXPECT_EQ(d.Pending(), 1u);
        EXPECT_EQ(shared.FreeCount(), free_bufs);
    }
    EXPECT_EQ(shared.FreeCount(), free_bufs + 1);  // left queued: dropped with the queue
    std::vector<DataCall> calls = spi.Calls();
    ASSERT_EQ(calls.size(), 3u);  // each queue keeps its order, not the queues theirs
    int sh = 0, sz = 0, trades = 0;
    for (const DataCall& c : calls) {
        sh += c.callback == "OnL2Snapshot" && c.market == 1 && c.volume == 7 && c.code == "600000";
        sz += c.callback == "OnL2Snapshot" && c.market == 2 && c.volume == 8 && c.code == "000001";
        trades += c.callback == "OnSHTrade" && c.first == 5 && c.code == "600000";
    }
    EXPECT_EQ(sh, 1);
    EXPECT_EQ(sz, 1);
    EXPECT_EQ(trades, 1);
}

// Stop copies the records still queued out of a shared buffer, which goes back at
// once (the buffers serve every object of the process); they are delivered after the
// next Start as they were.
TEST_F(TwoServerDispatch, StopGivesTheSharedBuffersBack) {
    ec::cSharedBufs& shared = ec::SharedBufs();
    RecordingSpi spi;
    Batch b;
    b.L2("SH.600000.L2", 7, 1).Add("SH.600000.ZC", 1001, 52, 5).L2("SH.600001.L2", 9, 2);
    uint8_t* buf = InSharedBuffer(b);
    ASSERT_NE(buf, nullptr);
    const uint32_t free_bufs = shared.FreeCount();  // ours is lent
    md::Dispatcher d(&spi, nullptr, nullptr);
    d.Start();
    d.Stop();  // queued while stopped, as after a Stop
    d.DispatchBatch(buf + 24, b.Size(), 2, "a:1");
    shared.Release(buf);
    EXPECT_EQ(shared.FreeCount(), free_bufs);  // held by the queued records
    d.Stop();
    EXPECT_EQ(shared.FreeCount(), free_bufs + 1);
    EXPECT_EQ(d.Pending(), 3u);
    std::memset(buf, 0xee, ec::cSharedBufs::kBufSize);  // lent again and written over
    d.Start();
    ASSERT_TRUE(spi.WaitCalls(3));
    d.Stop();
    std::vector<DataCall> calls = spi.Calls();
    ASSERT_EQ(calls.size(), 3u);
    // One queue: in batch order.
    EXPECT_EQ(calls[0].callback, "OnL2Snapshot");
    EXPECT_EQ(calls[0].code, "600000");
    EXPECT_EQ(calls[0].volume, 7);
    EXPECT_EQ(calls[1].callback, "OnSHTrade");
    EXPECT_EQ(calls[1].first, 5);
    EXPECT_EQ(calls[2].code, "600001");
    EXPECT_EQ(calls[2].volume, 9);
    EXPECT_EQ(calls[2].first, 2);
}

// ---- full dispatch queues -------------------------------------------------------------

// Log lines of a dispatcher.
struct LogSink {
    static void Fn(void* user, int level, const char* tag, const char* text) {
        LogSink* self = static_cast<LogSink*>(user);
        std::lock_guard<std::mutex> g(self->mu);
        self->lines.push_back(std::to_string(level) + "|" + tag + "|" + text);
    }
    std::vector<std::string> Matching(const std::string& what) {
        std::lock_guard<std::mutex> g(mu);
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.find(what) != std::string::npos) out.push_back(l);
        return out;
    }
    std::mutex mu;
    std::vector<std::string> lines;
};

// The records refused in all by the log lines matching `what`.
uint64_t RefusalsLogged(LogSink& log, const std::string& what) {
    return mdapitest::RefusalsLogged(log.Matching(what));
}

// `n` L2 snapshots of n instruments.
void Snapshots(int n, Batch* b) {
    char key[24];
    for (int i = 0; i < n; ++i) {
        std::snprintf(key, sizeof key, "SH.%06d.L2", 600000 + i);
        b->L2(key, 1, 1);
    }
}

class FullQueue : public ::testing::Test {
protected:
    void SetUp() override {
        md::ApiTiming().queue_wait_ms.store(20);
        // Queues of 8 places whose threads do not run: the ninth record finds them full.
        d_.Resize(8);
    }
    void TearDown() override {
        md::ApiTiming().queue_wait_ms.store(100);
        md::ApiTiming().full_queue_wait_ms.store(5000);
    }
    using OnFull = md::Dispatcher::OnFull;

    RecordingSpi spi_;
    LogSink log_;
    md::Dispatcher d_{&spi_, &LogSink::Fn, &log_};
};

TEST_F(FullQueue, RefusalIsLoggedOncePerBatchWithTheCount) {
    Batch b;
    Snapshots(20, &b);
    d_.DispatchBatch(b.Data(), b.Size(), 2, "a:1");
    EXPECT_EQ(d_.Pending(), 8u);
    EXPECT_EQ(log_.Matching("push data error"),
              std::vector<std::string>{"10|a:1|push data error: 12 records refused, dispatch queue full"});
}

TEST_F(FullQueue, MulticastRefusalsAreCountedPerServerAndReportedOnceASecond) {
    Batch b;
    Snapshots(20, &b);
    for (int i = 0; i < 3; ++i) d_.DispatchBatch(b.Data(), b.Size(), 2, "m:2", OnFull::kCount, 1);
    EXPECT_EQ(d_.Refused(1), 12u + 20u + 20u);
    EXPECT_EQ(d_.Refused(0), 0u);
    // The first refusal at once, the rest within the same second wait for a later line.
    EXPECT_EQ(log_.Matching("push data error").size(), 1u);
    EXPECT_NE(log_.Matching("12 multicast records refused").size(), 0u);
    d_.Stop();  // reports what is left
    EXPECT_EQ(log_.Matching("|m:2|push data error: 40 multicast records refused, dispatch queue "
                            "full (52 in all)")
                  .size(),
              1u);
}

TEST_F(FullQueue, AStreamWaitsForRoomAndLosesNothing) {
    Batch b;
    Snapshots(20, &b);
    std::atomic<bool> returned{false};
    std::thread producer([&] {
        d_.DispatchBatch(b.Data(), b.Size(), 2, "a:1", OnFull::kWait, 0);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());  // held back while the queue is full
    d_.Start();
    producer.join();
    ASSERT_TRUE(spi_.WaitCalls(20));
    EXPECT_TRUE(log_.Matching("push data error").empty());
    d_.Stop();
}

// Records of a shared buffer that a full queue refuses give up their references at
// once: the buffer goes back when the queued ones have been dispatched.
TEST_F(FullQueue, RefusedRecordsOfASharedBufferLetItGo) {
    ec::cSharedBufs& shared = ec::SharedBufs();
    const uint32_t free_bufs = shared.FreeCount();
    Batch b;
    Snapshots(20, &b);
    uint8_t* buf = InSharedBuffer(b);
    ASSERT_NE(buf, nullptr);
    d_.DispatchBatch(buf + 24, b.Size(), 2, "a:1");
    shared.Release(buf);
    EXPECT_EQ(d_.Pending(), 8u);
    EXPECT_EQ(log_.Matching("push data error: 12 records refused").size(), 1u);
    EXPECT_EQ(shared.FreeCount(), free_bufs - 1);
    d_.Start();
    ASSERT_TRUE(spi_.WaitCalls(8));
    d_.Stop();
    EXPECT_EQ(shared.FreeCount(), free_bufs);
}

TEST_F(FullQueue, TheWaitIsBoundedAndEndedByStop) {
    // Bounded: what does not fit by then is refused and logged.
    md::ApiTiming().full_queue_wait_ms.store(30);
    Batch b;
    Snapshots(20, &b);
    auto t0 = std::chrono::steady_clock::now();
    d_.DispatchBatch(b.Data(), b.Size(), 2, "a:1", OnFull::kWait, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
    EXPECT_EQ(log_.Matching("push data error: 12 records refused").size(), 1u);

    // Ended by Stop long before the bound (the other server's stream: the queue has
    // given up on the first one, which no longer waits for it).
    md::ApiTiming().full_queue_wait_ms.store(60000);
    std::thread producer([&] { d_.DispatchBatch(b.Data(), b.Size(), 2, "b:2", OnFull::kWait, 1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    t0 = std::chrono::steady_clock::now();
    d_.Stop();
    producer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(log_.Matching("b:2|push data error: 20 records refused").size(), 1u);
}

// A callback object whose data callbacks of the chosen kinds are held until opened;
// counts what it delivered per kind.
class GatedSpi : public RecordingSpi {
public:
    enum Kind { kL2, k1005, k1007, k3002, kKinds };
    void OnL2Snapshot(int m, const char* c, const char* b) override {
        Pass(kL2);
        RecordingSpi::OnL2Snapshot(m, c, b);
    }
    void OnType1005(int m, const char* c, const char* b) override {
        Pass(k1005);
        RecordingSpi::OnType1005(m, c, b);
    }
    void OnType1007(int m, const char* c, const char* b) override {
        Pass(k1007);
        RecordingSpi::OnType1007(m, c, b);
    }
    void OnType3002(int m, const char* c, const char* b) override {
        Pass(k3002);
        RecordingSpi::OnType3002(m, c, b);
    }
    // Holds (false) or lets through (true) the callbacks of `kind`, or of every kind.
    void Open(Kind kind, bool open) {
        std::lock_guard<std::mutex> g(mu_);
        open_[kind] = open;
        cv_.notify_all();
    }
    void OpenAll(bool open) {
        for (int k = 0; k < kKinds; ++k) Open(static_cast<Kind>(k), open);
    }
    uint64_t Delivered(Kind kind) const { return delivered_[kind].load(); }
    // Waits (up to 10 s) until `kind` has delivered `n` records.
    bool WaitDelivered(Kind kind, uint64_t n) const {
        for (int i = 0; i < 10000 && Delivered(kind) < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Delivered(kind) >= n;
    }

    // Lets every callback through at the end of a scope (declared after the
    // dispatcher, whose threads then end even when the test fails early).
    struct OpenAtEnd {
        GatedSpi& spi;
        ~OpenAtEnd() { spi.OpenAll(true); }
    };

private:
    void Pass(Kind kind) {
        {
            std::unique_lock<std::mutex> g(mu_);
            cv_.wait(g, [&] { return open_[kind]; });
        }
        delivered_[kind].fetch_add(1);
    }
    std::mutex mu_;
    std::condition_variable cv_;
    bool open_[kKinds] = {true, true, true, true};
    std::atomic<uint64_t> delivered_[kKinds] = {};
};

// A stream waits for each full queue at most one bound, until that queue has room
// again: a frame over six full queues waits once for each; the next one (the queues
// still full) not at all; once one queue has drained, that queue makes the stream wait
// again and the five still full refuse at once. Every dispatch thread is held in its
// first callback meanwhile.
TEST(FullQueueBound, AStreamWaitsOneBoundPerQueueUntilItDrains) {
    GatedSpi spi;
    spi.OpenAll(false);
    constexpr int kBoundMs = 60;
    md::ApiTiming().queue_wait_ms.store(20);
    md::ApiTiming().full_queue_wait_ms.store(kBoundMs);
    LogSink log;
    md::Dispatcher d(&spi, &LogSink::Fn, &log);
    GatedSpi::OpenAtEnd open_at_end{spi};
    d.Start(8);
    // 20 new keys for each of the six queues, one record type each.
    static const struct {
        const char* key_format;
        uint16_t type;
        uint16_t body;
    } kQueues[] = {{"CFFEX.IF%04d.L1", 3002, 48}, {"SH.%06d.XX", 1007, 8},  {"SH.%06d.L2", 1004, 276},
                   {"SH.%06d.ZB", 1005, 120},    {"SZ.%06d.L2", 2004, 276}, {"SZ.%06d.ZB", 2005, 120}};
    constexpr int kPerQueue = 20;
    int frame = 0;
    auto frame_ms = [&] {
        Batch b;
        char key[40];
        for (int i = 0; i < kPerQueue; ++i) {
            for (const auto& q : kQueues) {
                std::snprintf(key, sizeof key, q.key_format, frame * 100 + i);
                b.Add(key, q.type, q.body);
            }
        }
        ++frame;
        const auto t0 = std::chrono::steady_clock::now();
        d.DispatchBatch(b.Data(), b.Size(), 2, "a:1", md::Dispatcher::OnFull::kWait, 0);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    };
    EXPECT_GE(frame_ms(), 6 * kBoundMs);  // each queue its bound
    EXPECT_GE(d.Pending(), 6u * 8u);      // every queue full
    EXPECT_LT(frame_ms(), kBoundMs);      // still full: refused at once
    // The 1007 queue drains; its thread is held again by the next 1007 record.
    const uint64_t queued_1007 = d.Pending() / 6;  // the one in its callback included
    spi.Open(GatedSpi::k1007, true);
    ASSERT_TRUE(spi.WaitDelivered(GatedSpi::k1007, queued_1007));
    spi.Open(GatedSpi::k1007, false);
    const long long third = frame_ms();
    EXPECT_GE(third, kBoundMs);     // the drained queue makes it wait again
    EXPECT_LT(third, 6 * kBoundMs);  // the others do not
    // Every record is delivered or counted as refused, and the log lines' counts add
    // up to the refusals (at most one line a second, the rest at Stop).
    spi.OpenAll(true);
    for (int i = 0; i < 2000 && d.Pending() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    d.Stop();
    const uint64_t refused = d.Refused(0, md::Dispatcher::OnFull::kWait);
    EXPECT_EQ(spi.CallCount() + refused, 3u * 6u * kPerQueue);
    EXPECT_EQ(RefusalsLogged(log, "a:1|push data error"), refused);
    md::ApiTiming().full_queue_wait_ms.store(5000);
    md::ApiTiming().queue_wait_ms.store(100);
}

// One TCP stream whose frames each hold one record of type 1007 and 90 level-2
// snapshots, on queues of 64 places: every frame's snapshots overrun their queue and
// wait for its dispatch thread. The 1007 callback stalls; the snapshot callback keeps
// up and loses nothing. The stalled type's refusals are logged at most once a second;
// those not logged yet when its queue has room again are logged then, and at Stop.
TEST(StalledType, AHealthyTypeBesideAStalledOneLosesNothing) {
    GatedSpi spi;
    spi.Open(GatedSpi::k1007, false);
    md::ApiTiming().queue_wait_ms.store(20);
    md::ApiTiming().full_queue_wait_ms.store(40);
    LogSink log;
    md::Dispatcher d(&spi, &LogSink::Fn, &log);
    GatedSpi::OpenAtEnd open_at_end{spi};
    d.Start(64);
    constexpr int kSnapshots = 90;
    int frames = 0;
    auto send = [&](int n) {
        char key[24];
        for (int f = 0; f < n; ++f, ++frames) {
            Batch b;
            std::snprintf(key, sizeof key, "SH.%06d.FK", frames);
            b.Add(key, 1007, 8);
            for (int i = 0; i < kSnapshots; ++i) {
                std::snprintf(key, sizeof key, "SH.%06d.L2", 600000 + i);
                b.L2(key, frames + 1, 1);
            }
            d.DispatchBatch(b.Data(), b.Size(), 2, "a:1", md::Dispatcher::OnFull::kWait, 0);
        }
    };
    const char* kLines = "a:1|push data error";
    const auto t0 = std::chrono::steady_clock::now();
    send(200);
    const auto elapsed_s = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::steady_clock::now() - t0)
                               .count();
    EXPECT_TRUE(spi.WaitDelivered(GatedSpi::kL2, 200u * kSnapshots));
    EXPECT_EQ(spi.Delivered(GatedSpi::kL2), 200u * kSnapshots);
    const uint64_t refused = d.Refused(0, md::Dispatcher::OnFull::kWait);
    EXPECT_GT(refused, 100u);
    EXPECT_LE(log.Matching(kLines).size(), static_cast<size_t>(elapsed_s) + 1);

    // The queue has room again: the next frame ends the refusals and logs the rest.
    spi.Open(GatedSpi::k1007, true);
    ASSERT_TRUE(spi.WaitDelivered(GatedSpi::k1007, 200 - refused));
    send(1);
    EXPECT_EQ(RefusalsLogged(log, kLines), refused);
    ASSERT_TRUE(spi.WaitDelivered(GatedSpi::k1007, 201 - refused));

    // Stalled again: what is refused after the last line is logged at Stop.
    spi.Open(GatedSpi::k1007, false);
    send(100);
    const uint64_t again = d.Refused(0, md::Dispatcher::OnFull::kWait) - refused;
    EXPECT_GT(again, 0u);
    spi.Open(GatedSpi::k1007, true);
    EXPECT_TRUE(spi.WaitDelivered(GatedSpi::kL2, 301u * kSnapshots));
    d.Stop();
    EXPECT_EQ(RefusalsLogged(log, kLines), refused + again);
    EXPECT_EQ(spi.Delivered(GatedSpi::kL2), 301u * kSnapshots);
    md::ApiTiming().full_queue_wait_ms.store(5000);
    md::ApiTiming().queue_wait_ms.store(100);
}

}  // namespace

// Two producers push numbered runs of different lengths into one small ring while
// the consumer drains it: every block arrives once, each producer's in its order, and
// the blocks of one run stay together.
TEST(BlockRing, TwoProducersLoseAndReorderNothing) {
    md::BlockRing ring(64);
    constexpr uintptr_t kPerProducer = 200000;
    auto produce = [&](uintptr_t tag) {
        uintptr_t next = 0;
        size_t run = 1;
        while (next < kPerProducer) {
            uint8_t* blocks[16];
            size_t n = 0;
            for (; n < run && next + n < kPerProducer; ++n)
                blocks[n] = reinterpret_cast<uint8_t*>((tag << 40) | (next + n) << 8 | n);
            size_t in = 0;
            while (in < n) {
                in += ring.PushRun(blocks + in, n - in);
                if (in < n) std::this_thread::yield();
            }
            next += n;
            run = run % 16 + 1;
        }
    };
    std::thread a(produce, uintptr_t{1}), b(produce, uintptr_t{2});
    uintptr_t expect[3] = {0, 0, 0};
    uintptr_t got = 0;
    while (got < 2 * kPerProducer) {
        uint8_t* p = ring.Peek();
        if (!p) {
            std::this_thread::yield();
            continue;
        }
        ring.PopRelease();
        uintptr_t v = reinterpret_cast<uintptr_t>(p);
        uintptr_t tag = v >> 40;
        ASSERT_TRUE(tag == 1 || tag == 2);
        ASSERT_EQ((v >> 8) & 0xFFFFFFFF, expect[tag]) << "producer " << tag;
        ++expect[tag];
        ++got;
        if (got % 64 == 0) ring.PublishHead();
    }
    a.join();
    b.join();
    ring.PublishHead();
    EXPECT_EQ(expect[1], kPerProducer);
    EXPECT_EQ(expect[2], kPerProducer);
    EXPECT_EQ(ring.Size(), 0u);
    EXPECT_EQ(ring.Peek(), nullptr);
}

// A full ring takes what fits one by one and refuses the rest, which stays the
// caller's; after the consumer has made room, pushing works again.
TEST(BlockRing, FullRingTakesWhatFits) {
    md::BlockRing ring(8);
    uint8_t* blocks[12];
    for (uintptr_t i = 0; i < 12; ++i) blocks[i] = reinterpret_cast<uint8_t*>(i + 1);
    EXPECT_EQ(ring.PushRun(blocks, 5), 5u);
    EXPECT_EQ(ring.PushRun(blocks + 5, 5), 3u);
    EXPECT_EQ(ring.PushRun(blocks + 8, 1), 0u);
    EXPECT_EQ(ring.Size(), 8u);
    for (uintptr_t i = 0; i < 2; ++i) {
        ASSERT_EQ(ring.Peek(), blocks[i]);
        ring.PopRelease();
    }
    ring.PublishHead();
    EXPECT_EQ(ring.PushRun(blocks + 8, 2), 2u);
    for (uintptr_t i = 2; i < 10; ++i) {
        ASSERT_EQ(ring.Peek(), blocks[i]);
        ring.PopRelease();
    }
    EXPECT_EQ(ring.Peek(), nullptr);
}

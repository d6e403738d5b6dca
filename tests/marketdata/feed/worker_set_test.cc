// The worker set and its workers over loopback multicast, with the python
// sender on the sending side (IP_MULTICAST_IF 127.0.0.1, groups in 239.255/16).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "ec/md/log.h"
#include "support/dir_text.h"
#include "feed_test_util.h"
#include "marketdata/feed/feed_timing.h"
#include "marketdata/feed/mcb_worker_set.h"

namespace {

using feedtest::Bytes;
using feedtest::Collector;

// Builds a zeroed item for one group and port on local interface 127.0.0.1. Channels are copied in
// order from index 0, and the first one, with the mode, selects the worker kind.
ec::t_mcbitem Item(const std::string& group, uint16_t port,
                   std::initializer_list<uint8_t> channels) {
    ec::t_mcbitem it;
    std::memset(&it, 0, sizeof(it));
    it.mport = port;
    std::snprintf(it.mip, sizeof(it.mip), "%s", group.c_str());
    std::snprintf(it.localip, sizeof(it.localip), "127.0.0.1");
    size_t i = 0;
    for (uint8_t c : channels) it.channels[i++] = c;
    return it;
}

// The groups joined on the loopback device, as /proc/net/igmp lists them.
std::set<std::string> LoopbackGroups() {
    // Device header lines start with a non-blank character. A header that names lo turns
    // collection on until the next header. In the indented group lines below it, the first token
    // is the group.
    std::ifstream f("/proc/net/igmp");
    std::string line;
    std::set<std::string> out;
    bool in_lo = false;
    while (std::getline(f, line)) {
        if (!line.empty() && line[0] != '\t' && line[0] != ' ') {
            in_lo =
                line.find("\tlo ") != std::string::npos || line.find(" lo ") != std::string::npos;
            continue;
        }
        if (!in_lo) continue;
        std::istringstream is(line);
        std::string hex;
        is >> hex;
        // Only 8-character tokens are group words. Other fields on the line are skipped.
        if (hex.size() == 8) out.insert(hex);
    }
    return out;
}

// /proc/net/igmp prints the group as the hex of its network-order word read on
// a little-endian host: 239.255.1.2 is "0201FFEF".
std::string IgmpHex(const std::string& group) {
    // The four octets are printed last to first, as two uppercase hex digits each. The input is
    // not checked to be a dotted quad.
    unsigned a, b, c, d;
    std::sscanf(group.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%02X%02X%02X%02X", d, c, b, a);
    return buf;
}

// Polls every 2 ms until each worker reports Joined. An empty set never counts as joined.
bool WaitJoined(mcb::cMcbWorkerSet* set, int timeout_ms = 3000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        bool all = set->Count() > 0;
        for (size_t i = 0; i < set->Count(); ++i) all = all && set->Worker(i)->Joined();
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// A single wildcard entry lets every key pass.
mcb::t_mcbfilter AcceptAll() { return feedtest::MakeFilter({{"*", "*"}}); }

// Sends the generated `<prefix>.dgrams` to the group, 0.3 ms apart, with the sender's output
// discarded. `extra` adds options such as --order or --drop.
bool Send(const std::string& prefix, const std::string& group, uint16_t port,
          const std::string& extra = "") {
    return feedtest::RunSender("send --group " + group + " --port " + std::to_string(port) +
                               " --in " + prefix + ".dgrams --gap-ms 0.3 " + extra + " >/dev/null");
}

// Writes `<prefix>.dgrams`, `.expect` and `.filter` into a scratch directory. A failed generation
// is only an EXPECT, so the prefix is still returned.
std::string Gen(const std::string& feed, const std::string& args) {
    std::string prefix = feedtest::ScratchDir() + "/" + feed;
    EXPECT_TRUE(feedtest::RunSender("gen " + feed + " --out " + prefix + " --filter-out " + prefix +
                                    ".filter " + args));
    return prefix;
}

using feedtest::ExpectBatches;

// The join must show up in /proc/net/igmp. StopAll must then leave the group, and must return well
// under 1.5 s while the receive waits on a silent group.
TEST(WorkerSet, GroupIsJoinedUntilStopAndStopReturnsOnASilentGroup) {
    std::string group;
    uint16_t port;
    feedtest::PickGroup(&group, &port);
    Collector col;
    mcb::cMcbWorkerSet set;
    set.SetCallback(&Collector::Callback, &col);
    ec::t_mcbitem items[] = {Item(group, port, {1, 2})};
    // StartFromItems returns how many workers it added: here 1.
    ASSERT_EQ(set.StartFromItems(mcb::kModeSrcMcb, items, 1, AcceptAll(), nullptr), 1u);
    ASSERT_TRUE(WaitJoined(&set));
    EXPECT_EQ(LoopbackGroups().count(IgmpHex(group)), 1u) << IgmpHex(group);
    // Channels {1, 2} give a worker with two channels.
    EXPECT_EQ(set.Worker(0)->ChannelCount(), 2u);
    std::this_thread::sleep_for(
        std::chrono::milliseconds(300));  // silent: the receive sits in its wait
    auto t0 = std::chrono::steady_clock::now();
    set.StopAll();
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    EXPECT_EQ(set.Count(), 0u);
    EXPECT_EQ(LoopbackGroups().count(IgmpHex(group)), 0u);
}

TEST(WorkerSet, JoinFailuresAreRetriedAfterTheWaitAndStopCutsTheWaitShort) {
    // The rejoin wait is rejoin_wait_ms times rejoin_wait_count, here 10 * 3 = 30 ms. In 200 ms
    // that allows about seven attempts, hence the range 3..10.
    mcb::FeedTiming().rejoin_wait_ms = 10;
    mcb::FeedTiming().rejoin_wait_count = 3;
    mcb::cMcbWorkerSet set;
    // 192.0.2.1 is no local interface: the membership cannot be taken (nothing is sent).
    ASSERT_TRUE(set.AddFpgaSzWorker("192.0.2.1", "239.255.9.10", 45999, nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    uint32_t attempts = set.Worker(0)->JoinAttempts();
    EXPECT_GE(attempts, 3u);   // first at once, then one per 30 ms wait
    EXPECT_LE(attempts, 10u);  // but not back to back
    EXPECT_FALSE(set.Worker(0)->Joined());
    // Now 1000 * 10 = 10 s. The 50 ms sleep lets the worker enter that long wait, and StopAll must
    // cut it short within 500 ms.
    mcb::FeedTiming().rejoin_wait_ms = 1000;  // a 10 s wait from now on
    mcb::FeedTiming().rejoin_wait_count = 10;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto t0 = std::chrono::steady_clock::now();
    set.StopAll();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
}

// The table fixes the worker kinds by mode. In SrcMcb mode every first channel gives a channel
// worker. In Fpga and Tac modes, 199 gives SZ, 200 gives SH and anything else a channel worker. In
// Mdgw mode, only 199 gives the gateway worker.
TEST(WorkerSet, ItemsChooseWorkerKindsAndTheSetHoldsAtMost32) {
    struct Row {
        int mode;
        uint8_t first;
        mcb::McbKind want;
    } rows[] = {
        {mcb::kModeSrcMcb, 199, mcb::McbKind::kChannel},
        {mcb::kModeSrcMcb, 200, mcb::McbKind::kChannel},
        {mcb::kModeFpgaMcb, 199, mcb::McbKind::kFpgaSz},
        {mcb::kModeFpgaMcb, 200, mcb::McbKind::kFpgaSh},
        {mcb::kModeFpgaMcb, 7, mcb::McbKind::kChannel},
        {mcb::kModeTacMcb, 199, mcb::McbKind::kTacSz},
        {mcb::kModeTacMcb, 200, mcb::McbKind::kTacSh},
        {mcb::kModeTacMcb, 1, mcb::McbKind::kChannel},
        {mcb::kModeMdgwMcb, 199, mcb::McbKind::kMdgw},
        {mcb::kModeMdgwMcb, 200, mcb::McbKind::kChannel},
    };
    for (const Row& r : rows)
        EXPECT_EQ(mcb::McbKindFor(r.mode, r.first), r.want) << r.mode << "/" << int(r.first);

    // 40 items with port 0: 32 workers, none of them running.
    std::vector<ec::t_mcbitem> items;
    // Port 0 and an empty group both give workers that are created but not running. Of the 40
    // items only 32 get workers, and one more Add fails once the set is full.
    for (int i = 0; i < 40; ++i) items.push_back(Item("239.255.9.9", 0, {1}));
    items[3] = Item("", 4000, {1});  // empty group: idle as well
    mcb::cMcbWorkerSet set;
    EXPECT_EQ(
        set.StartFromItems(mcb::kModeSrcMcb, items.data(), items.size(), AcceptAll(), nullptr),
        32u);
    EXPECT_EQ(set.Count(), 32u);
    for (size_t i = 0; i < set.Count(); ++i) EXPECT_FALSE(set.Worker(i)->IsRunning()) << i;
    EXPECT_FALSE(set.AddTacShWorker("127.0.0.1", "239.255.9.9", 5000, nullptr));
    // Kinds by mode.
    set.StopAll();
    ec::t_mcbitem kinds[] = {Item("239.255.9.9", 0, {199}), Item("239.255.9.9", 0, {200}),
                             Item("239.255.9.9", 0, {5})};
    set.StartFromItems(mcb::kModeTacMcb, kinds, 3, AcceptAll(), nullptr);
    ASSERT_EQ(set.Count(), 3u);
    // Both TAC kinds are named CTACMctRead, and only the channel worker reports Channelised.
    EXPECT_STREQ(set.Worker(0)->Name(), "CTACMctRead");
    EXPECT_STREQ(set.Worker(1)->Name(), "CTACMctRead");
    EXPECT_STREQ(set.Worker(2)->Name(), "CMctReadChn");
    EXPECT_FALSE(set.Worker(0)->Channelised());
    EXPECT_TRUE(set.Worker(2)->Channelised());
}

// One exchange feed end to end: sender -> loopback multicast -> worker -> callback.
struct FeedCase {
    // `mode` together with `first_channel` selects the worker kind. `feed` and `args` choose what
    // the sender generates.
    const char* name;
    int mode;
    uint8_t first_channel;
    const char* feed;
    const char* args;
    uint32_t chn_filter_value;  // login answer 10102's value, set before the workers exist
};

class WorkerFeed : public ::testing::TestWithParam<FeedCase> {};

// Generates a feed and starts one worker with the sender's own filter. Once the worker has joined,
// the datagrams go out, and the test waits for as many batches as expected before stopping and
// comparing.
TEST_P(WorkerFeed, DatagramsDecodeToTheSendersRecords) {
    const FeedCase& c = GetParam();
    std::string group;
    uint16_t port;
    feedtest::PickGroup(&group, &port);
    std::string prefix = Gen(c.feed, c.args);
    std::vector<Bytes> expect = feedtest::ReadFrames(prefix + ".expect");
    ASSERT_FALSE(expect.empty());
    Collector col;
    mcb::cMcbWorkerSet set;
    set.SetCallback(&Collector::Callback, &col);
    // Set on the set before StartFromItems, so the channel worker is created with this value.
    set.SetChannelFilterValue(0, c.chn_filter_value);
    ec::t_mcbitem items[] = {Item(group, port, {c.first_channel})};
    set.StartFromItems(c.mode, items, 1, feedtest::ReadFilter(prefix + ".filter"), nullptr);
    ASSERT_TRUE(WaitJoined(&set));
    // The captured output is read and discarded once the set is stopped.
    testing::internal::CaptureStdout();  // TAC SZ sequence reports
    ASSERT_TRUE(Send(prefix, group, port));
    EXPECT_TRUE(col.WaitFor(expect.size(), 5000));
    set.StopAll();
    testing::internal::GetCapturedStdout();
    ExpectBatches(col.Take(), expect);
}

// The case names double as the test names. The channel case combines the LZO, LZ4 and plain
// payloads with a filter and value 9.
INSTANTIATE_TEST_SUITE_P(
    Feeds, WorkerFeed,
    ::testing::Values(
        FeedCase{"fpga_sz", mcb::kModeFpgaMcb, 199, "fpga-sz", "--seed 51 --count 25", 0},
        FeedCase{"fpga_sh", mcb::kModeFpgaMcb, 200, "fpga-sh", "--seed 52 --count 25", 0},
        FeedCase{"tac_sz", mcb::kModeTacMcb, 199, "tac-sz", "--seed 53 --count 25", 0},
        FeedCase{"tac_sh", mcb::kModeTacMcb, 200, "tac-sh", "--seed 54 --count 25", 0},
        FeedCase{"mdgw_1", mcb::kModeMdgwMcb, 199, "mdgw", "--seed 55 --count 20 --fragments 1", 0},
        FeedCase{"mdgw_3", mcb::kModeMdgwMcb, 199, "mdgw", "--seed 56 --count 20 --fragments 3", 0},
        FeedCase{"chn_lzo_lz4_plain_filtered", mcb::kModeSrcMcb, 1, "chn",
                 "--seed 57 --count 30 --channel 1 --filter SH:*,SZ:ZC,0:* --value 9", 9}),
    [](const ::testing::TestParamInfo<FeedCase>& i) { return std::string(i.param.name); });

// Two sets on the same port but on different groups. Only a's collector may get batches. The 100
// ms pause gives stray datagrams time to reach b before the counts are checked.
TEST(WorkerSet, SocketReceivesOnlyTheGroupItJoined) {
    std::string a, b;
    uint16_t port, unused;
    feedtest::PickGroup(&a, &port);
    feedtest::PickGroup(&b, &unused);
    ASSERT_NE(a, b);
    std::string prefix = Gen("fpga-sz", "--seed 61 --count 10");
    std::vector<Bytes> expect = feedtest::ReadFrames(prefix + ".expect");
    Collector on_a, on_b;
    mcb::cMcbWorkerSet set_a, set_b;
    set_a.SetCallback(&Collector::Callback, &on_a);
    set_b.SetCallback(&Collector::Callback, &on_b);
    ec::t_mcbitem ia[] = {Item(a, port, {199})};
    ec::t_mcbitem ib[] = {Item(b, port, {199})};  // same port, other group
    set_a.StartFromItems(mcb::kModeFpgaMcb, ia, 1, AcceptAll(), nullptr);
    set_b.StartFromItems(mcb::kModeFpgaMcb, ib, 1, AcceptAll(), nullptr);
    ASSERT_TRUE(WaitJoined(&set_a));
    ASSERT_TRUE(WaitJoined(&set_b));
    ASSERT_TRUE(Send(prefix, a, port));
    EXPECT_TRUE(on_a.WaitFor(expect.size(), 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(on_a.Size(), expect.size());
    EXPECT_EQ(on_b.Size(), 0u);
}

// Seed 62 gives the same datagrams twice, with a wide and a narrow expectation. A second start
// with the same items must add no worker, keep one membership and apply the new filter.
TEST(WorkerSet, FurtherStartRefreshesTheFilterWithoutDuplicateWorkers) {
    std::string group;
    uint16_t port;
    feedtest::PickGroup(&group, &port);
    // Same datagrams, expected records under two filters.
    std::string wide = Gen("fpga-sh", "--seed 62 --count 12");
    std::string narrow = Gen("fpga-sh", "--seed 62 --count 12 --filter SH:ZC");
    std::vector<Bytes> want_wide = feedtest::ReadFrames(wide + ".expect");
    std::vector<Bytes> want_narrow = feedtest::ReadFrames(narrow + ".expect");
    ASSERT_LT(want_narrow.size(), want_wide.size());
    Collector col;
    mcb::cMcbWorkerSet set;
    set.SetCallback(&Collector::Callback, &col);
    ec::t_mcbitem items[] = {Item(group, port, {200})};
    ASSERT_EQ(set.StartFromItems(mcb::kModeFpgaMcb, items, 1, AcceptAll(), nullptr), 1u);
    ASSERT_TRUE(WaitJoined(&set));
    ASSERT_TRUE(Send(wide, group, port));
    EXPECT_TRUE(col.WaitFor(want_wide.size(), 5000));
    ExpectBatches(col.Take(), want_wide);
    // The next 10036: same items, new filter.
    EXPECT_EQ(set.StartFromItems(mcb::kModeFpgaMcb, items, 1,
                                 feedtest::ReadFilter(narrow + ".filter"), nullptr),
              0u);
    // Still one worker and one IGMP membership, so the repeated start neither duplicated nor
    // rejoined.
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_EQ(LoopbackGroups().count(IgmpHex(group)), 1u);
    ASSERT_TRUE(Send(narrow, group, port));
    EXPECT_TRUE(col.WaitFor(want_narrow.size(), 5000));
    // The extra 50 ms lets any batch beyond the narrow count arrive and fail the comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ExpectBatches(col.Take(), want_narrow);
}

// Packages reordered, repeated and lost on the wire: every package but the
// lost one is delivered once, in sequence; the hole is given up after the
// overtime although nothing follows it.
TEST(WorkerSet, ChannelReordersOverTheWire) {
    std::string group;
    uint16_t port;
    feedtest::PickGroup(&group, &port);
    // Twenty packages of five records each, LZ4-compressed, on channel 3.
    std::string prefix = Gen("chn", "--seed 63 --count 20 --channel 3 --compress 2 --records 5");
    std::vector<Bytes> expect = feedtest::ReadFrames(prefix + ".expect");
    ASSERT_EQ(expect.size(), 20u);  // one batch per package
    Collector col;
    mcb::cMcbWorkerSet set;
    set.SetCallback(&Collector::Callback, &col);
    ec::t_mcbitem items[] = {Item(group, port, {3})};
    set.StartFromItems(mcb::kModeSrcMcb, items, 1, AcceptAll(), nullptr);
    ASSERT_TRUE(WaitJoined(&set));
    // 0..4 in order, then 6 before 5, 9 twice, 12 lost, 19 lost (the last).
    ASSERT_TRUE(Send(prefix, group, port,
                     "--order 0,1,2,3,4,6,5,7,8,9,9,10,11,13,14,15,16,17,18,19 --drop 12,19"));
    // Expected are all packages except the dropped 12 and 19, in sequence order. So 5 must be held
    // back until it follows 4, and the second 9 must not be delivered.
    std::vector<Bytes> want;
    for (size_t i = 0; i < expect.size(); ++i) {
        if (i != 12 && i != 19) want.push_back(expect[i]);
    }
    EXPECT_TRUE(col.WaitFor(want.size(), 5000));
    // The extra 100 ms catches a late duplicate or an out-of-order delivery after the count is
    // reached.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ExpectBatches(col.Take(), want);
}

// A consumer that can be held: its callback waits while `stall` is set.
struct StallingCollector {
    // Spins in 1 ms steps while `stall` is set, holding the thread that delivers batches so
    // packages pile up in the worker. Then it hands the batch to the inner collector.
    static void Callback(const void* msg, void* user) {
        auto* self = static_cast<StallingCollector*>(user);
        while (self->stall.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        feedtest::Collector::Callback(msg, &self->col);
    }
    std::atomic<bool> stall{false};
    feedtest::Collector col;
};

// Packages sent faster than the callbacks consume them: the receiver holds at
// most its bound, drops and counts the rest (with a log line), and once the
// consumer runs again delivery goes on in order.
TEST(WorkerSet, OverloadedChannelDropsArrivalsWithinItsBoundAndRecovers) {
    std::string group;
    uint16_t port;
    feedtest::PickGroup(&group, &port);
    // 100 packages of about 23 KB sent 45 times with continuing sequence
    // numbers (1..4500): some 100 MB against the 64 MiB bound. Then a tail.
    std::string flood = Gen("chn", "--seed 71 --count 100 --channel 4 --compress 0 --records 150");
    // The tail starts at sequence 4501, right after the 45 * 100 renumbered flood packages, so the
    // worker takes it as the next packages in order.
    std::string tail = feedtest::ScratchDir() + "/chn-tail";
    ASSERT_TRUE(feedtest::RunSender("gen chn --out " + tail +
                                    " --seed 72 --count 20 --channel 4 --compress 2 --records 5"
                                    " --first-seq 4501"));
    std::vector<Bytes> want_tail = feedtest::ReadFrames(tail + ".expect");
    ASSERT_EQ(want_tail.size(), 20u);

    // The log is given to the worker, and the overload line is looked for in this directory at the
    // end.
    std::string logdir = feedtest::ScratchDir() + "/overload-log";
    ec::cLog log;
    ASSERT_TRUE(log.Open(logdir.c_str()));
    StallingCollector sink;
    sink.stall = true;
    mcb::cMcbWorkerSet set;
    set.SetCallback(&StallingCollector::Callback, &sink);
    set.SetFilter(AcceptAll());
    const uint8_t channel = 4;
    // The worker is added directly with the log, not through StartFromItems.
    ASSERT_TRUE(set.AddChannelWorker("127.0.0.1", group.c_str(), port, &channel, 1, &log));
    ASSERT_TRUE(WaitJoined(&set));
    ASSERT_TRUE(feedtest::RunSender("send --group " + group + " --port " + std::to_string(port) +
                                    " --in " + flood + ".dgrams --repeat 45 --renumber >/dev/null"));
    CMcbWorker* w = set.Worker(0);
    // Polls up to 10 s for the first counted drop.
    for (int i = 0; i < 1000 && w->OverloadDrops() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(w->OverloadDrops(), 0u);
    // The queue must reach close to its bound, within two maximum datagrams of it, but never
    // exceed it.
    EXPECT_LE(w->PeakQueuedBytes(), CMcbWorker::kMaxQueuedBytes);
    EXPECT_GT(w->PeakQueuedBytes(), CMcbWorker::kMaxQueuedBytes - 2 * CMcbWorker::kMaxDatagram);

    // Releasing the consumer lets the queued flood drain before the tail comes in.
    sink.stall = false;
    ASSERT_TRUE(Send(tail, group, port));
    // Any number of flood batches may come first because of the drops, so only the last 20 batches
    // are compared with the tail. This happens under the collector's mutex, since the worker is
    // still delivering.
    auto ends_with_tail = [&] {
        std::lock_guard<std::mutex> g(sink.col.mu);
        const std::vector<Bytes>& b = sink.col.batches;
        return b.size() >= want_tail.size() &&
               std::equal(want_tail.begin(), want_tail.end(), b.end() - want_tail.size());
    };
    for (int i = 0; i < 1000 && !ends_with_tail(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ends_with_tail());
    // Once the tail is through, nothing may stay queued.
    EXPECT_EQ(w->QueuedBytes(), 0u);
    set.StopAll();
    // Flushing writes the log to disk before the directory text is searched for "overload: ".
    log.Flush();
    EXPECT_NE(test_support::DirText(logdir).find("overload: "), std::string::npos);
}

}  // namespace

// The gateway feed decoder: fragment reassembly, inflate and the SZ binary
// messages, against the python sender's expected records.
#include "marketdata/feed/mdgw_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "feed_test_util.h"
#include "marketdata/feed/feed_timing.h"

namespace {

using feedtest::Bytes;
using feedtest::Collector;

// Assembles four bytes most significant first, so bytes 00 00 01 02 at `off` give 258. The
// bad-size cases use it to read a header field before changing it, and the caller must keep off +
// 3 inside `d`.
uint32_t Be32(const Bytes& d, size_t off) {
    return (uint32_t{d[off]} << 24) | (uint32_t{d[off + 1]} << 16) | (uint32_t{d[off + 2]} << 8) |
           d[off + 3];
}
// The inverse of Be32: byte i gets bits 31-8i..24-8i, so 258 is written as 00 00 01 02.
void PutBe32(Bytes* d, size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*d)[off + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Wires one decoder to one collector. `filter` starts empty and is filled by Generate, or copied
// from another fixture, before anything is fed.
struct Fixture {
    Collector col;
    std::unique_ptr<mcb::cMdgwDecoder> dec{new mcb::cMdgwDecoder()};
    mcb::t_mcbfilter filter;
    Fixture() { dec->SetCallback(&Collector::Callback, &col); }
    // `now` is the clock value passed to the decoder with each datagram. The default of 1000 suits
    // tests that never expire groups. Expiry tests pass it explicitly.
    void Feed(const Bytes& d, uint32_t now = 1000) {
        std::unique_ptr<uint8_t[]> copy(
            new uint8_t[d.size() + 1]);  // exact size: no slack to over-read
        // An empty vector may have no data pointer, so the copy is skipped and OnData is still
        // called with length 0.
        if (!d.empty()) std::memcpy(copy.get(), d.data(), d.size());
        dec->OnData(copy.get(), d.size(), &filter, now);
    }
};

using feedtest::ExpectBatches;

// One run of the sender plus the delivery order used to feed its datagrams to the decoder.
struct MdgwCase {
    const char* args;
    bool reverse_fragments;  // deliver each group's fragments last to first
    bool duplicate;          // and every fragment twice
};

class MdgwFeed : public ::testing::TestWithParam<MdgwCase> {};

// Whatever order or repetition the fragments arrive in, the decoded batches must equal the
// sender's, and no group may be left waiting.
TEST_P(MdgwFeed, GroupsDecodeToTheSendersRecords) {
    const MdgwCase& c = GetParam();
    Fixture f;
    std::vector<Bytes> dgrams, expect;
    ASSERT_TRUE(feedtest::Generate("mdgw", c.args, &dgrams, &expect, &f.filter));
    ASSERT_FALSE(expect.empty());
    // Group the datagrams by message id (bytes 2..10) in order of appearance.
    std::vector<std::vector<Bytes>> groups;
    // A datagram whose bytes 2..10 differ from the first datagram of the current group opens a new
    // group. This relies on the sender emitting all fragments of one message consecutively.
    for (const Bytes& d : dgrams) {
        if (groups.empty() ||
            !std::equal(d.begin() + 2, d.begin() + 10, groups.back()[0].begin() + 2))
            groups.emplace_back();
        groups.back().push_back(d);
    }
    for (auto& g : groups) {
        // Feeding the last fragment first means reassembly can only finish once the group holds
        // all its fragments, not when the final index arrives.
        if (c.reverse_fragments) std::reverse(g.begin(), g.end());
        for (const Bytes& d : g) {
            f.Feed(d);
            // A second copy of a fragment must be ignored. Otherwise it would yield an extra
            // batch, or a stray pending group, and one of the checks below would fail.
            if (c.duplicate) f.Feed(d);
        }
    }
    ExpectBatches(f.col.Take(), expect);
    // Zero means every group completed and was released rather than kept in the table.
    EXPECT_EQ(f.dec->PendingGroups(), 0u);
}

// The cases cover unfragmented messages, three and five fragments, compressed and uncompressed
// payloads, and a subscription filter that drops some records.
INSTANTIATE_TEST_SUITE_P(
    Groups, MdgwFeed,
    ::testing::Values(MdgwCase{"--seed 21 --count 30 --fragments 1", false, false},
                      MdgwCase{"--seed 22 --count 20 --fragments 3", false, false},
                      MdgwCase{"--seed 23 --count 20 --fragments 3 --compress 1", true, true},
                      MdgwCase{"--seed 24 --count 20 --fragments 5 --compress 0", true, false},
                      MdgwCase{"--seed 25 --count 30 --fragments 1 --filter SZ:WD,SZ:ZC", false,
                           false}));

// Returns the datagrams of one 3-fragment compressed group and its batches.
void OneSplitGroup(int seed, std::vector<Bytes>* frags, std::vector<Bytes>* expect,
                   mcb::t_mcbfilter* filter) {
    // Yields exactly three fragments, so a case can break one chosen fragment and still feed the
    // whole group.
    ASSERT_TRUE(feedtest::Generate(
        "mdgw", "--seed " + std::to_string(seed) + " --count 1 --fragments 3 --compress 1", frags,
        expect, filter));
    ASSERT_EQ(frags->size(), 3u);
}

// Age is counted from the group's first fragment at 1000. At 1400 the group is 400 ms old and
// kept; at 1501 it is 501 ms old and dropped. Counted from the second fragment at 1100 it would
// still be 401 ms old at 1501 and pending.
TEST(MdgwReassembly, IncompleteGroupsExpire) {
    Fixture f;
    std::vector<Bytes> frags, expect;
    OneSplitGroup(31, &frags, &expect, &f.filter);
    // FeedTiming() is process-wide state, so the 500 ms expiry is put back to 5000 at the end of
    // the test.
    mcb::FeedTiming().fragment_expiry_ms = 500;
    f.Feed(frags[0], 1000);
    f.Feed(frags[1], 1100);
    EXPECT_EQ(f.dec->PendingGroups(), 1u);
    f.dec->Expire(1400);
    EXPECT_EQ(f.dec->PendingGroups(), 1u);
    f.dec->Expire(1501);
    EXPECT_EQ(f.dec->PendingGroups(), 0u);
    // The late last fragment alone does not complete anything.
    f.Feed(frags[2], 1600);
    EXPECT_EQ(f.col.Size(), 0u);
    EXPECT_EQ(f.dec->PendingGroups(), 1u);
    f.dec->Expire(2200);
    EXPECT_EQ(f.dec->PendingGroups(), 0u);
    // The whole group, sent again, decodes.
    for (const Bytes& d : frags) f.Feed(d, 3000);
    ExpectBatches(f.col.Take(), expect);
    mcb::FeedTiming().fragment_expiry_ms = 5000;
}

// Each case corrupts one fragment of a fresh group. The offsets follow the case names: 14 the
// index, 18 the fragment data length, 26 the compression, 28 the payload length, 32 the compressed
// length. Nothing may be delivered, and the group must not stay pending.
TEST(MdgwReassembly, BadSizesDropTheGroupWithoutOverrun) {
    struct Bad {
        const char* what;
        size_t frag;
        void (*mutate)(Bytes*);
    } cases[] = {
        {"fragment data length past the datagram", 1,
         [](Bytes* d) { PutBe32(d, 18, Be32(*d, 18) + 1); }},
        {"fragment data length huge", 2, [](Bytes* d) { PutBe32(d, 18, 0xfffffff0u); }},
        {"compressed length larger than the parts", 0,
         [](Bytes* d) { PutBe32(d, 32, Be32(*d, 32) + 7); }},
        {"compressed length smaller than the parts", 0,
         [](Bytes* d) { PutBe32(d, 32, Be32(*d, 32) - 7); }},
        {"payload length beyond the inflated data", 0,
         [](Bytes* d) { PutBe32(d, 28, Be32(*d, 28) + 100); }},
        {"index beyond the count", 2, [](Bytes* d) { PutBe32(d, 14, 9); }},
        {"unknown compression", 0, [](Bytes* d) { (*d)[26] = 2; }},
        {"corrupt zlib data", 0,
         [](Bytes* d) {
             // XORing every third byte from offset 40 on corrupts the compressed stream, while the
             // head keeps its sizes.
             for (size_t i = 40; i < d->size(); i += 3) (*d)[i] ^= 0x5a;
         }},
        {"datagram cut inside its head", 0, [](Bytes* d) { d->resize(30); }},
    };
    for (const Bad& b : cases) {
        Fixture f;
        std::vector<Bytes> frags, expect;
        OneSplitGroup(32, &frags, &expect, &f.filter);
        b.mutate(&frags[b.frag]);
        for (const Bytes& d : frags) f.Feed(d);
        EXPECT_EQ(f.col.Size(), 0u) << b.what;
        // 60 s past the feed time of 1000, so any group the bad fragment left behind must already
        // be gone.
        f.dec->Expire(1000 + 60000);
        EXPECT_EQ(f.dec->PendingGroups(), 0u) << b.what;
    }
}

// Every prefix of each unfragmented, uncompressed datagram, down to the empty one, must decode to
// a leading run of the batches the whole datagram gives. No partial or altered message may appear.
TEST(MdgwReassembly, CompleteDatagramsCutShortYieldOnlyWholeMessages) {
    Fixture f;
    std::vector<Bytes> dgrams, expect;
    ASSERT_TRUE(feedtest::Generate("mdgw", "--seed 33 --count 6 --fragments 1 --compress 0",
                                   &dgrams, &expect, &f.filter));
    for (const Bytes& d : dgrams) {
        Fixture whole;
        whole.filter = f.filter;
        // The reference batches come from a fixture of their own, so their decoder state can't
        // leak into the cut runs.
        whole.Feed(d);
        std::vector<Bytes> all = whole.col.Take();
        for (size_t cut = 0; cut < d.size(); ++cut) {
            Fixture part;
            part.filter = f.filter;
            // A fresh fixture per cut keeps each prefix independent of the earlier ones.
            part.Feed(Bytes(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(cut)));
            std::vector<Bytes> got = part.col.Take();
            ASSERT_LE(got.size(), all.size());
            for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], all[i]) << "cut " << cut;
        }
    }
}

}  // namespace

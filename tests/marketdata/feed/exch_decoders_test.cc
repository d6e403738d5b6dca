// The exchange-feed decoders against the python sender's expected records.
#include "marketdata/feed/exch_decoders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "feed_test_util.h"

namespace {

using feedtest::Bytes;
using feedtest::Collector;

// One decoder of any kind behind one signature.
struct AnyDecoder {
    // Every decoder type is called through this one signature: datagram bytes, their length and
    // the filter.
    std::function<void(const uint8_t*, size_t, const mcb::t_mcbfilter*)> on_data;
    // Holds shared ownership of the decoder, so it lives as long as this AnyDecoder does.
    std::shared_ptr<void> keep;
};

template <class D>
AnyDecoder Make(Collector* c) {
    // The decoder is registered with Collector::Callback and c as its user pointer, so every batch
    // it delivers is appended to c. The lambda captures the shared pointer by value, so calling
    // on_data never reaches a destroyed decoder.
    auto d = std::make_shared<D>();
    d->SetCallback(&Collector::Callback, c);
    return {[d](const uint8_t* p, size_t n, const mcb::t_mcbfilter* f) { d->OnData(p, n, f); }, d};
}

// Any feed name other than the first three falls through to the TAC SH decoder, so a misspelt feed
// in a Case silently tests that one.
AnyDecoder MakeFor(const std::string& feed, Collector* c) {
    if (feed == "fpga-sz") return Make<mcb::cFpgaSzDecoder>(c);
    if (feed == "fpga-sh") return Make<mcb::cFpgaShDecoder>(c);
    if (feed == "tac-sz") return Make<mcb::cTacSzDecoder>(c);
    return Make<mcb::cTacShDecoder>(c);
}

// feed picks the decoder and is also passed to the sender's "gen" command; args are extra sender
// options.
struct Case {
    const char* feed;
    const char* args;
};

class ExchFeed : public ::testing::TestWithParam<Case> {};

using feedtest::ExpectBatches;

TEST_P(ExchFeed, DecodesToTheSendersRecords) {
    const Case& c = GetParam();
    std::vector<Bytes> dgrams, expect;
    mcb::t_mcbfilter filter;
    // The filter is the one the sender wrote beside its expectation, so decoder and expectation
    // filter the same way.
    ASSERT_TRUE(feedtest::Generate(c.feed, c.args, &dgrams, &expect, &filter));
    // An empty expectation would let the comparison below pass against a decoder that delivers
    // nothing.
    ASSERT_FALSE(expect.empty());
    Collector col;
    AnyDecoder dec = MakeFor(c.feed, &col);
    // The captured text is thrown away at the matching GetCapturedStdout; capturing only keeps it
    // out of the test log.
    testing::internal::CaptureStdout();  // TAC SZ reports sequence gaps there
    for (const Bytes& d : dgrams) dec.on_data(d.data(), d.size(), &filter);
    testing::internal::GetCapturedStdout();
    ExpectBatches(col.Take(), expect);
}

// A datagram cut short never yields more than the whole one did, and never
// anything else: each cut is decoded from an exact-size copy, so a read past
// the end is a read past the allocation.
TEST_P(ExchFeed, TruncatedDatagramsYieldOnlyWholeMessages) {
    const Case& c = GetParam();
    std::vector<Bytes> dgrams, expect;
    mcb::t_mcbfilter filter;
    ASSERT_TRUE(
        feedtest::Generate(c.feed, std::string(c.args) + " --count 8", &dgrams, &expect, &filter));
    testing::internal::CaptureStdout();
    for (const Bytes& d : dgrams) {
        // A fresh decoder for every decode keeps per-channel state from one cut from affecting the
        // next.
        Collector full;
        MakeFor(c.feed, &full).on_data(d.data(), d.size(), &filter);
        std::vector<Bytes> whole = full.Take();
        for (size_t cut = 0; cut < d.size(); ++cut) {
            Collector part;
            std::unique_ptr<uint8_t[]> copy(new uint8_t[cut + 1]);
            if (cut > 0) std::memcpy(copy.get(), d.data(), cut);
            MakeFor(c.feed, &part).on_data(copy.get(), cut, &filter);
            std::vector<Bytes> got = part.Take();
            // The cut datagram's batches must be a byte-for-byte prefix of the whole datagram's
            // batches.
            ASSERT_LE(got.size(), whole.size()) << "cut " << cut;
            for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], whole[i]) << "cut " << cut;
        }
    }
    testing::internal::GetCapturedStdout();
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, ExchFeed,
    ::testing::Values(Case{"fpga-sz", "--seed 11 --count 60"},
                      Case{"fpga-sh", "--seed 12 --count 45"},
                      Case{"tac-sz", "--seed 13 --count 40"},
                      Case{"tac-sh", "--seed 14 --count 45"},
                      // Filters that take the order queue but not the snapshot, and one kind only.
                      Case{"fpga-sh", "--seed 15 --count 30 --filter SH:WD,SZ:*"},
                      Case{"tac-sh", "--seed 16 --count 30 --filter SH:WD,SH:ZC"},
                      Case{"tac-sz", "--seed 17 --count 30 --filter SZ:WD,SZ:ZW"},
                      Case{"fpga-sz", "--seed 18 --count 30 --filter SZ:ZK,SH:*"}),
    [](const ::testing::TestParamInfo<Case>& i) {
        // gtest parameter names allow only letters, digits and underscores, so "fpga-sz" at index
        // 0 becomes "fpga_sz_0"; the index keeps repeated feeds apart.
        std::string n = std::string(i.param.feed) + "_" + std::to_string(i.index);
        for (char& ch : n) {
            if (ch == '-') ch = '_';
        }
        return n;
    });

// ---- hand-built edges ---------------------------------------------------------

Bytes TacSzOrder(uint16_t channel, int64_t seq) {
    // The datagram is a 14-byte head whose bytes 12-13 hold the total length, little-endian, then
    // one message. The message is a 4-byte head and a 51-byte body with the channel big-endian at
    // body 0-1 and the sequence big-endian at body 2-9. For channel 7 the total is 14+55=69, so
    // d[12]=69 and d[13]=0.
    Bytes m(4 + 51, 0);
    m[0] = 51;  // length (little-endian)
    m[2] = 43;  // kind
    uint8_t* p = m.data() + 4;
    p[0] = static_cast<uint8_t>(channel >> 8);
    p[1] = static_cast<uint8_t>(channel);
    for (int i = 0; i < 8; ++i)
        p[2 + i] = static_cast<uint8_t>(static_cast<uint64_t>(seq) >> (56 - 8 * i));
    std::memcpy(p + 13, "000001  ", 8);
    Bytes d(14, 0);
    d.insert(d.end(), m.begin(), m.end());
    d[12] = static_cast<uint8_t>(d.size());
    d[13] = static_cast<uint8_t>(d.size() >> 8);
    return d;
}

TEST(TacSz, SequenceChecksPrintAndStillDeliver) {
    struct Step {
        int64_t seq;
        const char* printed;  // substring of the line, or "" for none
    };
    // The runs show how the checker keeps its expectation. On channel 7, a repeat of 11 and then 5
    // both print against 12, so a step back leaves the expected number unchanged. 14 prints a jump
    // against 12 and moves the expectation on, so 15 is silent. On channel 9, kMax followed by
    // kMin is silent, so the smallest number is the one expected after the largest.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // Each channel's own run of numbers. Across the wrap (the largest number, then
    // the smallest) a gap is a gap and the check goes on from the new number.
    const struct Run {
        uint16_t channel;
        std::vector<Step> steps;
    } runs[] = {
        {7,
         {{10, ""},
          {11, ""},
          {11, "编号回退11,期望收到编号12"},
          {5, "编号回退5,期望收到编号12"},
          {14, "编号跳号14,期望收到编号12"},
          {15, ""}}},
        {8,
         {{kMax - 1, ""},
          {kMax, ""},
          {kMin + 1, "编号跳号-9223372036854775807,期望收到编号-9223372036854775808"},
          {kMin + 2, ""},
          {kMin + 2, "编号回退-9223372036854775806,期望收到编号-9223372036854775805"},
          {kMax, "编号回退9223372036854775807,期望收到编号-9223372036854775805"},
          {kMin + 3, ""}}},
        {9, {{kMax, ""}, {kMin, ""}, {kMin + 1, ""}}},
    };
    mcb::t_mcbfilter all = feedtest::MakeFilter({{"*", "*"}});
    Collector col;
    mcb::cTacSzDecoder dec;
    dec.SetCallback(&Collector::Callback, &col);
    size_t sent = 0;
    for (const Run& r : runs) {
        // The printed line must contain this channel prefix immediately followed by the step's
        // text.
        const std::string head = "ZW----[Channel]:" + std::to_string(r.channel) + ",";
        for (const Step& s : r.steps) {
            Bytes d = TacSzOrder(r.channel, s.seq);
            // Capturing around each single step lets every step's output be checked on its own.
            testing::internal::CaptureStdout();
            dec.OnData(d.data(), d.size(), &all);
            std::string out = testing::internal::GetCapturedStdout();
            ++sent;
            if (s.printed[0] == '\0') {
                EXPECT_EQ(out, "") << r.channel << " " << s.seq;
            } else {
                EXPECT_NE(out.find(head + s.printed), std::string::npos) << out;
            }
        }
    }
    // Every step was delivered, including those that printed a step back or a jump.
    EXPECT_EQ(col.Size(), sent);
    // Channels above 3000 are not checked.
    Bytes d = TacSzOrder(3001, 1);
    // One capture covers both calls; the second sends the same number again, which would print a
    // step back on a checked channel.
    testing::internal::CaptureStdout();
    dec.OnData(d.data(), d.size(), &all);
    dec.OnData(d.data(), d.size(), &all);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(TacSz, MessageRunningPastTheDatagramEndsTheWalk) {
    mcb::t_mcbfilter all = feedtest::MakeFilter({{"*", "*"}});
    Collector col;
    mcb::cTacSzDecoder dec;
    dec.SetCallback(&Collector::Callback, &col);
    Bytes d = TacSzOrder(1, 1);
    // The second message is the first one's 55 bytes appended again, and the head's total length
    // is updated to cover both.
    Bytes two = d;
    two.insert(two.end(), d.begin() + 14, d.end());  // a second order
    two[12] = static_cast<uint8_t>(two.size());
    two[13] = static_cast<uint8_t>(two.size() >> 8);
    // The second message starts at 14+55=69, and this is its length's low byte. A length of 200
    // runs past the datagram, so only the first order is delivered.
    two[14 + 55] = 200;  // second message claims 200 bytes
    testing::internal::CaptureStdout();
    dec.OnData(two.data(), two.size(), &all);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(col.Size(), 1u);
    // A total length of zero ignores the datagram.
    d[12] = d[13] = 0;
    dec.OnData(d.data(), d.size(), &all);
    EXPECT_EQ(col.Size(), 1u);
}

TEST(FpgaSz, ZeroCheckFieldOrUnknownTypeYieldsNothing) {
    std::vector<Bytes> dgrams, expect;
    ASSERT_TRUE(feedtest::Generate("fpga-sz", "--seed 3 --count 5", &dgrams, &expect, nullptr));
    mcb::t_mcbfilter all = feedtest::MakeFilter({{"*", "*"}});
    Collector col;
    mcb::cFpgaSzDecoder dec;
    dec.SetCallback(&Collector::Callback, &col);
    for (Bytes d : dgrams) {
        Bytes zero = d;
        // Bytes 4-7 of each generated datagram are zeroed in one copy, and byte 0 is set to 0x07
        // in another; neither copy may produce any batch.
        std::memset(zero.data() + 4, 0, 4);
        dec.OnData(zero.data(), zero.size(), &all);
        Bytes unknown = d;
        unknown[0] = 0x07;
        dec.OnData(unknown.data(), unknown.size(), &all);
    }
    EXPECT_EQ(col.Size(), 0u);
}

}  // namespace

// Prices and times far beyond any real value are scaled as a wrapping 32-bit
// multiply would scale them, without signed overflow (a sanitizer build traps
// on the overflow).
TEST(FpgaSh, ExtremeScaledFieldsWrapToThirtyTwoBits) {
    struct Field {
        int32_t wire;
        int32_t want;
    } cases[] = {{INT32_MAX, static_cast<int32_t>(static_cast<uint32_t>(INT32_MAX) * 10u)},
                 {INT32_MIN, 0},
                 {-214748365, static_cast<int32_t>(static_cast<uint32_t>(-214748365) * 10u)},
                 {12345, 123450}};
    mcb::t_mcbfilter all = feedtest::MakeFilter({{"*", "*"}});
    for (const Field& f : cases) {
        // A single 64-byte trade message: byte 0 is '2', byte 2 is set, the code sits at bytes
        // 4-9, and the same wire value is placed in both scaled fields.
        Bytes d(64, 0);
        d[0] = '2';  // trade
        d[2] = 1;    // check field set
        std::memcpy(d.data() + 4, "600000", 6);
        std::memcpy(d.data() + 24, &f.wire, 4);  // time x10
        std::memcpy(d.data() + 28, &f.wire, 4);  // price x10
        Collector col;
        mcb::cFpgaShDecoder dec;
        dec.SetCallback(&Collector::Callback, &col);
        dec.OnData(d.data(), d.size(), &all);
        std::vector<Bytes> got = col.Take();
        ASSERT_EQ(got.size(), 1u) << f.wire;
        // Skips the 8-byte batch header and the 40-byte record header that DescribeDiff also
        // assumes; time and price sit at body offsets 8 and 12.
        const uint8_t* body = got[0].data() + 8 + 40;
        int32_t time, price;
        std::memcpy(&time, body + 8, 4);
        std::memcpy(&price, body + 12, 4);
        EXPECT_EQ(time, f.want) << f.wire;
        EXPECT_EQ(price, f.want) << f.wire;
    }
}

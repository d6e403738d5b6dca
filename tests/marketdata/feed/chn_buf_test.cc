// Per-channel reordering of the channelised feed.
#include "marketdata/feed/chn_buf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "marketdata/feed/feed_timing.h"

namespace {

struct Pool {
    ec::cCritSec cs;
    ec::cMemPool pool;
    Pool() { pool.Create(64, 4096, 128, 256, 16, &cs); }
};

uint8_t* MakePkg(ec::cMemPool* pool, uint32_t seq, uint32_t tick) {
    auto* p = static_cast<uint8_t*>(pool->AllocLocked(8 + 8));
    std::memcpy(p, &tick, 4);
    std::memset(p + 4, 0, 4);
    p[8] = 1;  // channel
    p[9] = 0;
    uint16_t len = 8;
    std::memcpy(p + 10, &len, 2);
    std::memcpy(p + 12, &seq, 4);
    return p;
}

// One scripted arrival: sequence (or -1: only run Expire) at a time.
struct Arrival {
    int64_t seq;
    uint32_t at_ms;
};

std::vector<uint32_t> Play(const std::vector<Arrival>& script, size_t* left_buffered = nullptr) {
    Pool p;
    mcb::cChnBuf chn(1, nullptr, &p.pool);
    mcb::PkgList out(1024);
    std::vector<uint32_t> delivered;
    for (const Arrival& a : script) {
        out.Clear();
        if (a.seq < 0) {
            chn.Expire(a.at_ms, &out);
        } else {
            chn.Step(MakePkg(&p.pool, static_cast<uint32_t>(a.seq), a.at_ms), a.at_ms, &out);
        }
        for (uint8_t* pkg : out) {
            delivered.push_back(mcb::PkgSeq(pkg));
            p.pool.FreeLocked(pkg);
        }
    }
    if (left_buffered != nullptr) *left_buffered = chn.Buffered();
    return delivered;
}

std::vector<uint32_t> Range(uint32_t a, uint32_t b) {
    std::vector<uint32_t> v;
    for (uint32_t i = a; i <= b; ++i) v.push_back(i);
    return v;
}

std::vector<Arrival> At(std::initializer_list<int64_t> seqs, uint32_t t = 0) {
    std::vector<Arrival> v;
    for (int64_t s : seqs) v.push_back({s, t});
    return v;
}

std::vector<uint32_t> Cat(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ChnBuf, ReorderScriptsGiveTheDocumentedDeliveries) {
    mcb::FeedTiming().reorder_overtime_ms = 51;
    std::vector<Arrival> over128 = At({1});
    for (uint32_t s = 3; s <= 131; ++s) over128.push_back({s, 0});  // 129 behind a hole at 2
    struct Case {
        const char* name;
        std::vector<Arrival> script;
        std::vector<uint32_t> want;
    } cases[] = {
        // The first package passes whatever its number; 7 waits for 6 and
        // leaves the buffer as soon as 6 has passed.
        {"5,7,6", At({4, 5, 7, 6}), {4, 5, 6, 7}},
        {"duplicates", At({1, 2, 2, 3, 5, 5, 4, 3, 1, 5}), {1, 2, 3, 4, 5}},
        {"repeat of a buffered package", At({1, 3, 3, 2}), {1, 2, 3}},
        // A reset clears the buffer (4 is lost) and the next package passes.
        {"reset", At({1, 2, 4, 0, 9, 10, 8}), {1, 2, 9, 10}},
        {"reset before anything", At({0, 7, 8}), {7, 8}},
        // 129 packages behind a hole: the full buffer gives up 2 and delivers the rest.
        {"more than 128 buffered", over128, Cat({1}, Range(3, 131))},
        // A hole older than the overtime is given up at the next arrival...
        {"hole longer than the overtime, seen by an arrival",
         {{1, 0}, {3, 10}, {4, 20}, {6, 70}, {-1, 120}, {-1, 121}},
         {1, 3, 4, 6}},
        // ...or by the periodic expiry when nothing more arrives; a late
        // package of a given-up hole is dropped.
        {"hole longer than the overtime, silent channel",
         {{1, 0}, {3, 10}, {4, 20}, {-1, 40}, {-1, 61}, {2, 62}},
         {1, 3, 4}},
        {"two holes given up one after the other",
         {{1, 0}, {3, 0}, {6, 30}, {-1, 51}, {-1, 60}, {-1, 81}, {7, 82}},
         {1, 3, 6, 7}},
        {"hole filled before the overtime", {{1, 0}, {3, 10}, {-1, 50}, {2, 55}}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        size_t left = 0;
        std::vector<uint32_t> got = Play(c.script, &left);
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(left, 0u) << c.name;  // nothing is held forever
    }
}

TEST(ChnBuf, FullBufferWithArrivalInsideTheHoleKeepsTheRest) {
    // The buffer is full (200..327 behind a hole at 2..199) when 150 arrives:
    // the hole below 150 is given up and 150 passes; 200..327 still wait for
    // 151..199 and are delivered once that hole is given up too.
    std::vector<Arrival> v = At({1});
    for (uint32_t s = 200; s < 328; ++s) v.push_back({s, 0});
    v.push_back({150, 0});
    v.push_back({-1, 100});
    size_t left = 1;
    std::vector<uint32_t> got = Play(v, &left);
    ASSERT_EQ(got.size(), 2u + 128u);
    EXPECT_EQ(got[1], 150u);
    EXPECT_EQ(got[2], 200u);
    EXPECT_EQ(got.back(), 327u);
    EXPECT_EQ(left, 0u);
}

TEST(ChnBuf, ResetFreesBufferedPackagesToThePool) {
    Pool p;
    uint32_t free_before = p.pool.FreeBlocks(1);
    {
        mcb::cChnBuf chn(1, nullptr, &p.pool);
        mcb::PkgList out(1024);
        chn.Step(MakePkg(&p.pool, 1, 0), 0, &out);
        for (uint32_t s = 3; s < 40; ++s) chn.Step(MakePkg(&p.pool, s, 0), 0, &out);
        EXPECT_EQ(chn.Buffered(), 37u);
        for (uint8_t* pkg : out) p.pool.FreeLocked(pkg);
        chn.Step(MakePkg(&p.pool, 0, 0), 0, &out);
        EXPECT_EQ(chn.Buffered(), 0u);
        EXPECT_EQ(chn.Last(), 0u);
        chn.Step(MakePkg(&p.pool, 50, 0), 0, &out);
        chn.Step(MakePkg(&p.pool, 52, 0), 0, &out);
    }                                                  // destruction frees what is still buffered
    EXPECT_EQ(p.pool.FreeBlocks(1), free_before - 1);  // only package 50 is out
}

}  // namespace

// Processing of channelised packages: plain, LZO and LZ4 payloads (compressed
// by the python sender's codecs), filtering and re-batching.
#include "marketdata/feed/pkg_proc.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <cstring>
#include <memory>

#include "feed_test_util.h"

namespace {

using feedtest::Bytes;
using feedtest::Collector;

// `flags` and `value` go to SetFilterValue. They must match the `--flags`/`--value` arguments so
// that the sender's expected batches agree with the processor.
struct PkgCase {
    const char* name;
    const char* args;
    uint32_t flags, value;
};

class PkgProc : public ::testing::TestWithParam<PkgCase> {};

// Every channel datagram of one sender run goes through Process, and the delivered batches must
// equal the sender's expectation, batch by batch.
TEST_P(PkgProc, PackagesReachTheCallbackFiltered) {
    const PkgCase& c = GetParam();
    std::vector<Bytes> dgrams, expect;
    mcb::t_mcbfilter filter;
    ASSERT_TRUE(feedtest::Generate("chn", c.args, &dgrams, &expect, &filter));
    Collector col;
    auto proc = std::make_unique<mcb::cPkgProc>();
    proc->SetCallback(&Collector::Callback, &col);
    proc->SetFilterValue(c.flags, c.value);
    for (const Bytes& d : dgrams) proc->Process(d.data(), d.size(), &filter);
    std::vector<Bytes> got = col.Take();
    ASSERT_EQ(got.size(), expect.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expect[i]) << "batch " << i;
}

// The lambda turns each case's `name` into the test's name suffix.
INSTANTIATE_TEST_SUITE_P(
    Compression, PkgProc,
    ::testing::Values(
        PkgCase{"plain", "--seed 41 --count 12 --compress 0", 0, 0},
        PkgCase{"lzo", "--seed 42 --count 12 --compress 1 --filter SH:*,0:*,SZ:ZC --value 7", 0, 7},
        PkgCase{"lz4", "--seed 43 --count 12 --compress 2 --filter *:L2,0:XX", 0, 0},
        PkgCase{"lz4_zero_records_pass_with_flag", "--seed 44 --count 12 --compress 2 --flags 256",
             0x100, 0},
        PkgCase{"mixed", "--seed 45 --count 30 --records 60", 0, 0}),
    [](const ::testing::TestParamInfo<PkgCase>& i) { return std::string(i.param.name); });

// ---- hand-built payloads ---------------------------------------------------------

// A plain package holding `n` records of `body` bytes each under key "SH.<i>.L2".
Bytes PlainPackage(size_t n, size_t body, uint32_t count_field = 0xffffffff) {
    // The layout is an 8-byte package head, a batch head and the records. In the package head,
    // byte 0 is 1, byte 1 is the compression (0 here) and bytes 2..3 are the total length. In the
    // batch head, bytes 0..1 are type 10014, bytes 2..3 the batch size and bytes 4..7 the count.
    // Each record is a 36-byte key, a u16 type of 1004, a u16 body length and the body. For n=2
    // and body=20: records of 60 bytes, a batch of 128 and a package of 136, all in host byte
    // order.
    Bytes batch(8, 0);
    for (size_t i = 0; i < n; ++i) {
        Bytes r(40 + body, 0);
        // The key, with its terminating NUL, stays inside the 36 key bytes. The rest of them stay
        // zero.
        std::snprintf(reinterpret_cast<char*>(r.data()), 36, "SH.%06zu.L2", i);
        uint16_t type = 1004, len = static_cast<uint16_t>(body);
        std::memcpy(r.data() + 36, &type, 2);
        std::memcpy(r.data() + 38, &len, 2);
        batch.insert(batch.end(), r.begin(), r.end());
    }
    uint16_t t = 10014, total = static_cast<uint16_t>(batch.size());
    // The sentinel 0xffffffff stands for "write the real count n". Any other value lets a case
    // write a count that differs from the records present.
    uint32_t count = count_field == 0xffffffff ? static_cast<uint32_t>(n) : count_field;
    std::memcpy(batch.data(), &t, 2);
    std::memcpy(batch.data() + 2, &total, 2);
    std::memcpy(batch.data() + 4, &count, 4);
    Bytes pkg(8, 0);
    pkg[0] = 1;
    uint16_t len = static_cast<uint16_t>(8 + batch.size());
    std::memcpy(pkg.data() + 2, &len, 2);
    pkg.insert(pkg.end(), batch.begin(), batch.end());
    return pkg;
}

// Reads a delivered batch's record count from bytes 4..7, in host order.
uint32_t CountOf(const Bytes& b) {
    uint32_t c;
    std::memcpy(&c, b.data() + 4, 4);
    return c;
}

// The filter reads market and kind of a key's first 23 characters only: the market
// before the first dot, the kind after the second, never empty. (Expectations as the
// python sender's filter gives them.)
TEST(SubscriptionFilter, MarketAndKindOfTheFirst23Characters) {
    // Three entries: market SH with kind L2, any market with kind ZC, and market SZ with any kind.
    mcb::t_mcbfilter f = feedtest::MakeFilter({{"SH", "L2"}, {"*", "ZC"}, {"SZ", "*"}});
    struct {
        const char* key;
        bool match;
    } cases[] = {
        {"SH.600000.L2", true},
        {"SH.600000.L1", false},
        {"SHX.600000.L2", false},  // market compared whole
        {"S.600000.L2", false},
        {"CFFEX.IF2612.ZC", true},  // any market for ZC
        {"SZ.000001.WD", true},     // any kind for SZ
        {"SZ.000001.", false},      // empty kind
        {"SZ.000001", false},       // one dot
        {"SZ", false},
        {"", false},
        {"SH.600000.L2.", false},              // kind "L2."
        {"SH.12345678901234567.L2", true},     // 23 characters
        {"SH.123456789012345678.L2", false},   // cut to kind "L"
        {"SZ.1234567890123456789.L2", false},  // cut after the second dot: no kind
        {"SZ.12345678901234567890.L2", false},  // no second dot in 23 characters
    };
    // Each key is checked on its own against the same table.
    for (const auto& c : cases) EXPECT_EQ(mcb::MatchSubscription(&f, c.key), c.match) << c.key;
    // A null table or a null key never matches.
    EXPECT_FALSE(mcb::MatchSubscription(nullptr, "SH.600000.L2"));
    EXPECT_FALSE(mcb::MatchSubscription(&f, nullptr));
}

// Each case is one hand-built package fed to a new processor with a match-all filter. It yields
// either one batch with a given record count or no batch at all.
TEST(PkgProcWalk, LimitsAndMalformedPayloads) {
    mcb::t_mcbfilter all = feedtest::MakeFilter({{"*", "*"}});
    struct Bad {
        const char* what;
        Bytes pkg;
        int want_records;  // -1: nothing delivered
    };
    std::vector<Bad> cases;
    // A delivered batch holds at most 255 records, even when the package carries 300.
    cases.push_back({"300 records yield 255", PlainPackage(300, 4), 255});
    // When the count field says 3, only the first three of the ten records are walked.
    cases.push_back({"count field smaller than the records", PlainPackage(10, 4, 3), 3});
    {
        // A count of 1000 is cut down to the ten records actually present.
        Bad b{"count field larger than the records", PlainPackage(10, 4, 1000), 10};
        cases.push_back(b);
    }
    {
        // A record of 40 + 8200 = 8240 bytes is above 8208. The whole package is then dropped, not
        // just that record.
        Bad b{"record above 8208 bytes abandons the package", PlainPackage(3, 8200), -1};
        cases.push_back(b);
    }
    {
        Bad b{"record running past the batch total", PlainPackage(3, 20), -1};
        // The batch total now ends 5 bytes before the end of the third record, so that record
        // crosses the total and nothing is delivered.
        uint16_t total = static_cast<uint16_t>(b.pkg.size() - 8 - 5);  // cut inside the last record
        std::memcpy(b.pkg.data() + 8 + 2, &total, 2);
        cases.push_back(b);
    }
    {
        // A total of 60000 is limited to the bytes actually present. After the 5-byte cut, the
        // last record runs past them and the package is dropped.
        Bad b{"batch total beyond the payload is bounded by the payload", PlainPackage(3, 20), -1};
        uint16_t total = 60000;
        std::memcpy(b.pkg.data() + 8 + 2, &total, 2);
        b.pkg.resize(b.pkg.size() - 5);  // the last record now runs past the payload
        cases.push_back(b);
    }
    {
        Bad b{"unknown compression", PlainPackage(3, 20), -1};
        // Compression byte 3 matches none of the codecs, so nothing is delivered.
        b.pkg[1] = 3;
        cases.push_back(b);
    }
    {
        Bad b{"LZO garbage", PlainPackage(3, 20), -1};
        // Marking plain bytes as LZO makes decompression fail.
        b.pkg[1] = 1;
        cases.push_back(b);
    }
    {
        Bad b{"LZ4 garbage", PlainPackage(3, 20), -1};
        b.pkg[1] = 2;
        // A payload of 0xff bytes doesn't decode as LZ4.
        for (size_t i = 8; i < b.pkg.size(); ++i) b.pkg[i] = 0xff;
        cases.push_back(b);
    }
    {
        // PlainPackage(0, 0) gives 16 bytes. Cutting it to 8 leaves a package head with no batch.
        Bad b{"header only", PlainPackage(0, 0), -1};
        b.pkg.resize(8);
        cases.push_back(b);
    }
    for (const Bad& b : cases) {
        Collector col;
        auto proc = std::make_unique<mcb::cPkgProc>();
        proc->SetCallback(&Collector::Callback, &col);
        // An exact-size heap copy puts any read past the package outside the allocation.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[b.pkg.size()]);
        std::memcpy(copy.get(), b.pkg.data(), b.pkg.size());
        proc->Process(copy.get(), b.pkg.size(), &all);
        std::vector<Bytes> got = col.Take();
        // -1 means no batch may reach the callback.
        if (b.want_records < 0) {
            EXPECT_TRUE(got.empty()) << b.what;
        } else {
            ASSERT_EQ(got.size(), 1u) << b.what;
            EXPECT_EQ(CountOf(got[0]), static_cast<uint32_t>(b.want_records)) << b.what;
        }
    }
}

// A payload whose records all pass is handed on uncopied: what the callback gets must
// still be the batch the copies would have made, whatever the payload's header says
// and wherever a filtered record stands.
TEST(PkgProcWalk, BatchOfPassingRecordsIsTheOneTheCopiesMake) {
    // Only SH keys pass this filter, so turning a key into SZ filters that record out.
    mcb::t_mcbfilter only_sh = feedtest::MakeFilter({{"SH", "*"}});
    // Records 0..n-1 of PlainPackage(n, 20), keys SH.<i>.L2; `sz` turns keys to SZ.
    auto package = [](size_t n, std::vector<size_t> sz) {
        // Record i starts at 8 + 8 + i*60, and key byte 1 is the H of "SH". For i=3, byte 197
        // becomes 'Z', which gives "SZ.000003.L2".
        Bytes pkg = PlainPackage(n, 20);
        for (size_t i : sz) pkg[8 + 8 + i * 60 + 1] = 'Z';
        return pkg;
    };
    // Rebuilds the batch expected from the original records listed in `keep`, always with type
    // 10014 and count keep.size(). `keep` must therefore list only indices below n.
    auto batch_of = [](const Bytes& pkg, size_t n, std::vector<size_t> keep) {
        Bytes b(8, 0);
        for (size_t i : keep) {
            if (i >= n) continue;
            const uint8_t* r = pkg.data() + 16 + i * 60;
            b.insert(b.end(), r, r + 60);
        }
        uint16_t t = 10014, total = static_cast<uint16_t>(b.size());
        uint32_t count = static_cast<uint32_t>(keep.size());
        std::memcpy(b.data(), &t, 2);
        std::memcpy(b.data() + 2, &total, 2);
        std::memcpy(b.data() + 4, &count, 4);
        return b;
    };
    struct PkgCase {
        const char* what;
        Bytes pkg;
        std::vector<size_t> keep;
    };
    std::vector<PkgCase> cases;
    cases.push_back({"all pass", package(5, {}), {0, 1, 2, 3, 4}});
    cases.push_back({"first filtered", package(5, {0}), {1, 2, 3, 4}});
    cases.push_back({"last filtered", package(5, {4}), {0, 1, 2, 3}});
    cases.push_back({"middle filtered", package(5, {1, 3}), {0, 2, 4}});
    {
        // The input batch type 10034 is not copied: the delivered batch still carries 10014.
        PkgCase c{"another batch type is sent as 10014", package(5, {}), {0, 1, 2, 3, 4}};
        uint16_t t = 10034;
        std::memcpy(c.pkg.data() + 8, &t, 2);
        cases.push_back(c);
    }
    {
        // A count of 9 over five records still gives exactly the five records.
        PkgCase c{"count larger than the records", package(5, {}), {0, 1, 2, 3, 4}};
        uint32_t count = 9;
        std::memcpy(c.pkg.data() + 12, &count, 4);
        cases.push_back(c);
    }
    {
        // Seven bytes past the batch total, covered by the updated package length, must not show
        // up in the delivered batch.
        PkgCase c{"bytes after the batch total", package(5, {}), {0, 1, 2, 3, 4}};
        c.pkg.insert(c.pkg.end(), 7, 0xee);
        uint16_t len = static_cast<uint16_t>(c.pkg.size());
        std::memcpy(c.pkg.data() + 2, &len, 2);
        cases.push_back(c);
    }
    {
        // A count of 3 limits the walk to records 0..2, even though all five pass the filter.
        PkgCase c{"count smaller than the records", package(5, {}), {0, 1, 2}};
        uint32_t count = 3;
        std::memcpy(c.pkg.data() + 12, &count, 4);
        cases.push_back(c);
    }
    // Every case runs twice: as stored, and with everything after the 8-byte head compressed by
    // LZ4. The expected batch is always built from the uncompressed c.pkg.
    for (int compression : {0, 2}) {
        for (const PkgCase& c : cases) {
            Bytes pkg = c.pkg;
            if (compression == 2) {
                // LZ4_compressBound gives the worst-case output size, so compression can't run out
                // of room.
                Bytes packed(LZ4_compressBound(static_cast<int>(pkg.size() - 8)));
                int n = LZ4_compress_default(reinterpret_cast<const char*>(pkg.data() + 8),
                                             reinterpret_cast<char*>(packed.data()),
                                             static_cast<int>(pkg.size() - 8),
                                             static_cast<int>(packed.size()));
                ASSERT_GT(n, 0);
                pkg.resize(8);
                pkg.insert(pkg.end(), packed.begin(), packed.begin() + n);
                // Byte 1 = 2 selects LZ4, and bytes 2..3 take the new, compressed package length.
                pkg[1] = 2;
                uint16_t len = static_cast<uint16_t>(pkg.size());
                std::memcpy(pkg.data() + 2, &len, 2);
            }
            Collector col;
            auto proc = std::make_unique<mcb::cPkgProc>();
            proc->SetCallback(&Collector::Callback, &col);
            // kDelivered is returned whenever at least one record reaches the callback.
            EXPECT_EQ(proc->Process(pkg.data(), pkg.size(), &only_sh), mcb::cPkgProc::kDelivered)
                << c.what;
            std::vector<Bytes> got = col.Take();
            ASSERT_EQ(got.size(), 1u) << c.what;
            EXPECT_EQ(got[0], batch_of(c.pkg, 5, c.keep)) << c.what << ", compression " << compression;
        }
    }
    // Nothing passes: nothing is delivered.
    Collector col;
    auto proc = std::make_unique<mcb::cPkgProc>();
    proc->SetCallback(&Collector::Callback, &col);
    // All three keys turned to SZ: Process returns kFiltered and the callback never runs.
    Bytes none = package(3, {0, 1, 2});
    EXPECT_EQ(proc->Process(none.data(), none.size(), &only_sh), mcb::cPkgProc::kFiltered);
    EXPECT_TRUE(col.Take().empty());
}

TEST(PkgProcWalk, OutputBatchStaysWithinItsSize) {
    // 4 records of 7640 bytes fit one 30688-byte batch; 4 of 8140 do not, and
    // the record that does not fit is skipped.
    mcb::t_mcbfilter all = feedtest::MakeFilter({{"*", "*"}});
    // The records are 40 + 7600 = 7640 bytes, so 8 + 4*7640 = 30568 fits 30688. With 8100-byte
    // bodies the records are 8140 bytes, still under 8208. Three take 24428 bytes and a fourth
    // would reach 32568, so it is skipped rather than the package dropped.
    Bytes pkg = PlainPackage(4, 7600);
    Collector col;
    auto proc = std::make_unique<mcb::cPkgProc>();
    proc->SetCallback(&Collector::Callback, &col);
    proc->Process(pkg.data(), pkg.size(), &all);
    std::vector<Bytes> got = col.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(CountOf(got[0]), 4u);
    Bytes big = PlainPackage(4, 8100);
    proc->Process(big.data(), big.size(), &all);
    got = col.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(CountOf(got[0]), 3u);
    EXPECT_LE(got[0].size(), 30688u);
}

}  // namespace

#include "marketdata/dedup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "marketdata/md_api_timing.h"
#include "marketdata/md_batch_util.h"
#include "marketdata/record/md_record.h"

namespace {

using mdtest::Batch;
using mdtest::View;

TEST(Dedup, SnapshotsComparedByVolumeThenTime) {
    Batch b;
    b.L2("SH.600000.L2", 100, 93000000)   // 0 first: delivered
        .L2("SH.600000.L2", 100, 93000000)   // 1 same: dropped
        .L2("SH.600000.L2", 100, 93000003)   // 2 same volume, later: delivered
        .L2("SH.600000.L2", 90, 93000009)    // 3 smaller volume, later time: dropped
        .L2("SH.600000.L2", 101, 92000000)   // 4 larger volume, earlier time: delivered
        .L2("SZ.600000.L2", 1, 1);           // 5 another key: delivered
    md::DedupTables t;
    const bool want[] = {true, false, true, false, true, true};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t.Admit(View(b, i)), want[i]) << i;
}

// A key is its bytes up to the terminator, whatever follows it in the 36-byte field;
// lengths around the tables' 16- and 32-byte steps, and a key without a terminator.
TEST(Dedup, KeysAreTheirBytesUpToTheTerminator) {
    const std::string text = "SH.600000.L2-abcdefghijklmnopqrstuvwxyz";
    const size_t lengths[] = {4, 12, 15, 16, 17, 31, 32, 33, 35, 36};
    auto record = [&](size_t len, uint8_t filler, int64_t volume) {
        std::vector<uint8_t> rec(md::kMdRecHeaderSize + 276, 0);
        std::memcpy(rec.data(), text.data(), len);
        for (size_t i = len; i < md::kMdKeySize; ++i) rec[i] = i == len ? 0 : filler;
        md::MdStore<uint16_t>(rec.data() + 36, 1004);
        md::MdStore<uint16_t>(rec.data() + 38, 276);
        md::MdStore<int64_t>(rec.data() + md::kMdRecHeaderSize + 192, volume);
        return rec;
    };
    auto admit = [](md::DedupTables& t, const std::vector<uint8_t>& rec) {
        md::MdRecView v;
        EXPECT_TRUE(md::MdParseRecord(rec.data(), rec.size(), &v));
        return t.Admit(v);
    };
    md::DedupTables t;
    for (size_t len : lengths) EXPECT_TRUE(admit(t, record(len, 0x5a, 1))) << "first of " << len;
    for (size_t len : lengths) EXPECT_FALSE(admit(t, record(len, 0xa7, 1))) << "again " << len;
    for (size_t len : lengths) EXPECT_TRUE(admit(t, record(len, 0x01, 2))) << "newer " << len;
}

// Thousands of keys: the tables grow and keep every key's last value.
TEST(Dedup, ManyKeysSurviveGrowth) {
    md::DedupTables t;
    char key[32];
    for (int pass = 1; pass <= 2; ++pass) {
        for (int i = 0; i < 5000; ++i) {
            Batch b;
            std::snprintf(key, sizeof key, "SH.%06d.L2", i);
            b.L2(key, pass, 1).L2(key, pass, 1);
            EXPECT_TRUE(t.Admit(View(b, 0))) << key;
            EXPECT_FALSE(t.Admit(View(b, 1))) << key;
        }
    }
}

TEST(Dedup, FamiliesReadTheirOwnFields) {
    struct Step {
        const char* key;
        uint16_t type;
        uint16_t len;
        int off;
        int width;
        int64_t value;
        bool want;
    };
    const Step steps[] = {
        {"SZ.000001.ZW", 2003, 51, 2, 8, 5000000000LL, true},   // i64 at odd offset 2
        {"SZ.000001.ZW", 2003, 51, 2, 8, 4999999999LL, false},
        {"SZ.000001.ZW", 2003, 51, 2, 8, 5000000001LL, true},
        {"SZ.000001.ZC", 2001, 66, 2, 8, 1, true},              // its own table
        {"SH.000001.ZK", 1000, 40, 28, 8, 10, true},
        {"SH.000001.ZK", 1000, 40, 28, 8, 10, false},
        {"SH.600000.WD", 1002, 824, 4, 4, 93000000, true},
        {"SH.600000.WD", 1002, 824, 4, 4, 93000000, false},
        {"SH.600000.ZC", 1001, 52, 0, 4, 7, true},
        {"SH.600000.ZC", 1010, 8, 0, 4, 7, false},              // 1010 shares 1001's table
        {"SH.600000.ZC", 1010, 8, 0, 4, 8, true},
        {"SH.600000.FK", 1007, 8, 4, 4, 3, true},
        {"SH.600000.FK", 1007, 8, 4, 4, 2, false},
        {"SH.510050.JJ", 1011, 8, 0, 4, 1, true},
        {"SH.510050.JJ", 1011, 8, 0, 4, 1, false},
        {"SH.600000.XX", 1009, 8, 0, 4, 1, true},               // no family: always
        {"SH.600000.XX", 1009, 8, 0, 4, 1, true},
    };
    md::DedupTables t;
    for (const Step& s : steps) {
        Batch b;
        uint8_t* body = nullptr;
        b.Add(s.key, s.type, s.len, s.type == 1002 ? 1 : 0);  // one queue entry
        md::MdRecView v = View(b, 0);
        body = const_cast<uint8_t*>(v.body);
        if (s.width == 8) md::MdStore<int64_t>(body + s.off, s.value);
        else md::MdStore<int32_t>(body + s.off, static_cast<int32_t>(s.value));
        EXPECT_EQ(t.Admit(v), s.want) << s.key << " " << s.type << " " << s.value;
    }
}

TEST(Dedup, ReferenceDataOncePerKeyAndDay) {
    md::ApiTiming().today_override.store(20260105);
    md::DedupTables t;
    Batch b;
    b.Add("SHOP.10000001.JC", 8001, 8, 1).Add("SHOP.10000002.JC", 8001, 8, 1);
    EXPECT_TRUE(t.Admit(View(b, 0)));
    EXPECT_FALSE(t.Admit(View(b, 0)));
    EXPECT_TRUE(t.Admit(View(b, 1)));
    md::ApiTiming().today_override.store(20260106);
    EXPECT_TRUE(t.Admit(View(b, 0)));
    EXPECT_FALSE(t.Admit(View(b, 0)));
    md::ApiTiming().today_override.store(0);
    int today = md::TodayYmd();
    EXPECT_GT(today, 20200101);
    EXPECT_LT(today, 21000101);
}

// ---- bounded de-duplication tables ---------------------------------------------------

// A table whose generations hold 8 keys: memory stays bounded however many keys come,
// keys in use stay judged across a change of generation, and a key unseen for two
// generations is new again.
TEST(DedupBound, GenerationsBoundTheTablesAndKeepKeysInUse) {
    md::DedupTables t(8);
    auto judge = [](md::DedupTables& tables, const char* key, int64_t volume) {
        Batch b;  // the view points into it
        b.L2(key, volume, 1);
        return tables.Admit(View(b, 0));
    };
    auto admit = [&](const char* key, int64_t volume) { return judge(t, key, volume); };
    char key[24];
    for (int i = 0; i < 5000; ++i) {
        std::snprintf(key, sizeof key, "SH.%06d.L2", i);
        ASSERT_TRUE(admit(key, 1)) << key;
    }
    // Both generations together: two tables of the first size at most.
    EXPECT_LE(t.SlotCount(1), 2u * 4096u);

    struct Step {
        const char* key;
        int64_t volume;
        bool delivered;
    };
    md::DedupTables u(8);
    auto admit_u = [&](const char* k, int64_t volume) { return judge(u, k, volume); };
    auto fill = [&](int from, int n) {  // n keys never seen before
        for (int i = from; i < from + n; ++i) {
            std::snprintf(key, sizeof key, "SZ.%06d.L2", i);
            ASSERT_TRUE(admit_u(key, 1));
        }
    };
    const Step before[] = {{"SH.600000.L2", 10, true}, {"SH.600001.L2", 10, true}};
    for (const Step& s : before) EXPECT_EQ(admit_u(s.key, s.volume), s.delivered) << s.key;
    fill(0, 8);  // 600000 and 600001 now belong to the previous generation
    // Seen again in time: carried over with its value, so the other server's copy of
    // the same snapshot is still dropped, and a newer one delivered.
    EXPECT_FALSE(admit_u("SH.600000.L2", 10));
    EXPECT_TRUE(admit_u("SH.600000.L2", 11));
    fill(100, 16);  // two more generations: 600001 idle all along, 600000 too
    EXPECT_TRUE(admit_u("SH.600001.L2", 10));  // forgotten: new again
    EXPECT_LE(u.SlotCount(1), 2u * 4096u);
}

}  // namespace

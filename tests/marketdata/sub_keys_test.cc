/*
 * Drives md::BuildSubKeys, which turns a category, a market number and a list of codes into
 * subscription entries, and the reply-side pair md::KindOfKey and md::RecordSubKey, which read
 * such a key back into a kind, a market and a code inside an api::t_subresult block. The cases pin
 * several things: which markets each category accepts, the order in which key formats come out,
 * the return codes for refused markets (21) and bad code lists (124), the 23-character key limit
 * and the block's capacity.
 */
#include "marketdata/sub_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using md::SubCategory;

// Calls BuildSubKeys and keeps only each entry's key, so a case can compare the ordered key list
// as a whole. The return code goes to rc when rc is given, and all is passed through as the
// all-codes flag.
std::vector<std::string> Keys(SubCategory cat, int market, std::vector<const char*> codes,
                              int* rc = nullptr, bool all = false) {
    std::vector<md::SubEntry> out;
    int r = md::BuildSubKeys(cat, market, codes.data(), static_cast<int>(codes.size()), all, &out);
    if (rc) *rc = r;
    std::vector<std::string> keys;
    for (const auto& e : out) keys.push_back(e.key);
    return keys;
}

struct KeyCase {
    SubCategory cat;
    int market;
    std::vector<const char*> codes;
    std::vector<std::string> want;
};

// Each row traces the nesting: for L2 with market 0 the outer loop takes the formats SH then SZ
// and the inner loop the codes A then B, giving SH.A, SH.B, SZ.A, SZ.B. The suffix follows the
// category, except that ZC with market 0 also yields PC keys and FuturesL1 keys end in L1. A row
// with an empty want, such as ZW with market 1, still expects return code 0.
TEST(SubKeys, MarketSelectsFormatsInTableOrderThenCodes) {
    const KeyCase cases[] = {
        {SubCategory::L2, 1, {"600000"}, {"SH.600000.L2"}},
        {SubCategory::L2, 0, {"A", "B"}, {"SH.A.L2", "SH.B.L2", "SZ.A.L2", "SZ.B.L2"}},
        {SubCategory::L1, 20, {"X"}, {"SH.X.L1", "SZ.X.L1", "SHOP.X.L1", "SZOP.X.L1"}},
        {SubCategory::L1, 11, {"X"}, {"SZOP.X.L1"}},
        {SubCategory::ZK, 2, {"399001"}, {"SZ.399001.ZK"}},
        {SubCategory::WD, 20, {"X"}, {"SH.X.WD", "SZ.X.WD"}},
        {SubCategory::ZC, 1, {"X"}, {"SH.X.ZC"}},
        {SubCategory::ZC, 2, {"X"}, {"SZ.X.ZC"}},
        {SubCategory::ZC, 0, {"X"}, {"SH.X.ZC", "SH.X.PC", "SZ.X.ZC", "SZ.X.PC"}},
        {SubCategory::ZW, 0, {"X"}, {"SZ.X.ZW"}},
        {SubCategory::ZW, 1, {"X"}, {}},
        {SubCategory::JC, 7, {"X"}, {"CFFEX.X.JC", "CZCE.X.JC", "DCE.X.JC", "SHFE.X.JC"}},
        {SubCategory::JC, 8, {"X"}, {"SHOP.X.JC"}},
        {SubCategory::JC, 20, {"*"},
         {"SH.*.JC", "SZ.*.JC", "SHOP.*.JC", "SZOP.*.JC", "CFFEX.*.JC", "CZCE.*.JC", "DCE.*.JC",
          "SHFE.*.JC"}},
        {SubCategory::FK, 2, {"X"}, {"SZ.X.FK"}},
        {SubCategory::FuturesL1, 5, {"m2405"}, {"DCE.m2405.L1"}},
        {SubCategory::FuturesL1, 20, {"X"}, {"CFFEX.X.L1", "CZCE.X.L1", "DCE.X.L1", "SHFE.X.L1"}},
        {SubCategory::JJ, 1, {"X"}, {"SH.X.JJ"}},
    };
    for (const KeyCase& c : cases) {
        // Starts at -99 so that a helper which never stores the code cannot pass the check against
        // 0.
        int rc = -99;
        EXPECT_EQ(Keys(c.cat, c.market, c.codes, &rc), c.want)
            << "category " << static_cast<int>(c.cat) << " market " << c.market;
        EXPECT_EQ(rc, 0);
    }
}

TEST(SubKeys, EntriesCarryFlagMarketAndKind) {
    std::vector<md::SubEntry> out;
    const char* all[] = {"*"};
    // With all set to true, each of the eight JC keys for market 20 carries all_codes 1, flag -1,
    // the market as passed and kind 6.
    ASSERT_EQ(md::BuildSubKeys(SubCategory::JC, 20, all, 1, true, &out), 0);
    ASSERT_EQ(out.size(), 8u);
    for (const auto& e : out) {
        EXPECT_EQ(e.all_codes, 1);
        EXPECT_EQ(e.flag, -1);
        EXPECT_EQ(e.market, 20);
        EXPECT_EQ(e.kind, 6);
    }
    // ZW records market 2 whatever the argument.
    ASSERT_EQ(md::BuildSubKeys(SubCategory::ZW, 20, all, 1, false, &out), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].market, 2);
    EXPECT_EQ(out[0].kind, 7);
    EXPECT_EQ(out[0].all_codes, 0);
}

TEST(SubKeys, RefusedMarketsAndCodes) {
    struct {
        SubCategory cat;
        int market;
    } refused[] = {{SubCategory::JJ, 2},  {SubCategory::L2, 3},        {SubCategory::L1, 7},
                   {SubCategory::ZW, 8},  {SubCategory::FuturesL1, 0}, {SubCategory::JC, 9},
                   {SubCategory::ZC, -1}, {SubCategory::FK, 11}};
    // Each pair is a category with a market it does not accept: the call returns 21 and produces
    // no keys.
    for (const auto& r : refused) {
        int rc = 0;
        EXPECT_TRUE(Keys(r.cat, r.market, {"X"}, &rc).empty());
        EXPECT_EQ(rc, 21) << static_cast<int>(r.cat) << "/" << r.market;
    }
    std::vector<md::SubEntry> out;
    const char* none[] = {nullptr};
    const char* second_null[] = {"A", nullptr};
    const char* one[] = {"A"};
    // 124 covers a null array, a null first or later code, and a count of zero or below.
    EXPECT_EQ(md::BuildSubKeys(SubCategory::L2, 1, nullptr, 1, false, &out), 124);
    EXPECT_EQ(md::BuildSubKeys(SubCategory::L2, 1, none, 1, false, &out), 124);
    EXPECT_EQ(md::BuildSubKeys(SubCategory::L2, 1, one, 0, false, &out), 124);
    EXPECT_EQ(md::BuildSubKeys(SubCategory::L2, 1, one, -3, false, &out), 124);
    EXPECT_EQ(md::BuildSubKeys(SubCategory::L2, 1, second_null, 2, false, &out), 124);
    // The market is checked before the codes.
    EXPECT_EQ(md::BuildSubKeys(SubCategory::L2, 9, nullptr, 0, false, &out), 21);
}

TEST(SubKeys, LongCodeIsCutTo23Characters) {
    // The 20-character code plus the three-character SH. prefix reaches exactly 23, so the .L2
    // suffix is dropped entirely.
    auto keys = Keys(SubCategory::L2, 1, {"ABCDEFGHIJKLMNOPQRST"});  // 20 characters
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], "SH.ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(keys[0].size(), 23u);
    // A code far longer than a key is read only as far as the key needs.
    std::string huge(5000, 'Z');
    // CFFEX. takes six characters, leaving room for seventeen of the 5000 Z's.
    keys = Keys(SubCategory::FuturesL1, 3, {huge.c_str()});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], "CFFEX." + std::string(17, 'Z'));
}

TEST(SubKeys, ReplyKeysGiveMarketKindAndCode) {
    struct {
        const char* key;
        uint32_t market, kind;
        const char* code;
    } cases[] = {
        {"CFFEX.IF2406.L1", 3, 8, "IF2406"}, {"SH.600000.L2", 1, 0, "600000"},
        {"SZ.000001.ZW", 2, 7, "000001"},    {"SHOP.10004567.L1", 8, 1, "10004567"},
        {"SZOP.90000001.JC", 11, 6, "90000001"}, {"CZCE.SR409.JC", 4, 6, "SR409"},
        {"CZCE.SR409.L1", 4, 8, "SR409"},    {"DCE.m2409.L1", 5, 8, "m2409"},
        {"SHFE.cu2409.JC", 6, 6, "cu2409"},  {"SH.*.PC", 1, 3, "*"},
        {"SZ.159919.JJ", 2, 9, "159919"},    {"SH.600000.FK", 1, 5, "600000"},
        {"SH.x", 1, 0, ""},
    };
    // KindOfKey reads the kind from the key alone, and for L1 the prefix matters: SHOP gives 1,
    // while CFFEX, CZCE and DCE give 8. RecordSubKey maps the prefix to a market number and stores
    // the code part. SH.x has no second dot, so it records market 1 with an empty code and kind 0.
    for (const auto& c : cases) {
        api::t_subresult block;
        // Zeroing leaves count at 0, so each case expects its entry at index 0.
        std::memset(&block, 0, sizeof block);
        uint32_t kind = md::KindOfKey(c.key);
        EXPECT_EQ(kind, c.kind) << c.key;
        ASSERT_TRUE(md::RecordSubKey(&block, c.key, kind));
        EXPECT_EQ(block.count, 1u);
        EXPECT_EQ(block.markets[0], c.market) << c.key;
        EXPECT_STREQ(block.codes[0], c.code) << c.key;
    }
}

TEST(SubKeys, KeyReadWithin24BytesAndBlockBounded) {
    api::t_subresult block;
    std::memset(&block, 0, sizeof block);
    // Twenty-four bytes with no terminator: both functions must stop within them. The code
    // recorded after SZ. is expected to be 18 characters, that is 24 minus the prefix and three
    // more.
    char unterminated[24];
    std::memset(unterminated, 'A', sizeof unterminated);
    std::memcpy(unterminated, "SZ.", 3);
    EXPECT_EQ(md::KindOfKey(unterminated), 0u);
    ASSERT_TRUE(md::RecordSubKey(&block, unterminated, 0));
    EXPECT_EQ(std::strlen(block.codes[0]), 24u - 3 - 3);
    // The unterminated key took slot 0, so kIxoSubResultMax-1 more calls fill the block. The next
    // call returns false and leaves count at the maximum.
    for (unsigned i = 1; i < api::kIxoSubResultMax; ++i) ASSERT_TRUE(md::RecordSubKey(&block, "SH.1.L2", 0));
    EXPECT_FALSE(md::RecordSubKey(&block, "SH.2.L2", 0));
    EXPECT_EQ(block.count, api::kIxoSubResultMax);
}

}  // namespace

/*
 * Turns a subscription request (category, market argument, codes) into fixed-width keys, and reads
 * the keys of a reply back into market, kind and code. kCategories maps each category and market
 * argument to indices into kFormats. BuildSubKeys then expands every selected format with every
 * code through FillKey. KindOfKey, MarketOfKey and RecordSubKey parse key text by its dots and
 * leading letters. All tables are constant, so calls share no state.
 */
#include "marketdata/sub_keys.h"

#include <cstring>

namespace md {
namespace {

constexpr const char* kFormats[kKeyFormatCount] = {
    "SH.%s.L2",    "SZ.%s.L2",   "SH.%s.L1",   "SZ.%s.L1",    "SHOP.%s.L1",  "SZOP.%s.L1",
    "SH.%s.ZK",    "SZ.%s.ZK",   "CFFEX.%s.L1", "CZCE.%s.L1", "DCE.%s.L1",   "SHFE.%s.L1",
    "SH.%s.WD",    "SZ.%s.WD",   "SH.%s.ZC",   "SH.%s.PC",    "SZ.%s.ZC",    "SZ.%s.PC",
    "SZ.%s.ZW",    "SH.%s.JC",   "SZ.%s.JC",   "SHOP.%s.JC",  "SZOP.%s.JC",  "CFFEX.%s.JC",
    "CZCE.%s.JC",  "DCE.%s.JC",  "SHFE.%s.JC", "SH.%s.FK",    "SZ.%s.FK",    "SH.%s.JJ",
    "SZ.%s.JJ",
};

constexpr int kMaxFormatsPerRow = 8;

// The first n entries of formats are indices into kFormats. Entries past n are zero and never
// read.
struct MarketRow {
    int market;
    int n;
    int formats[kMaxFormatsPerRow];
};

struct CategoryRow {
    SubCategory cat;
    int kind;
    int recorded_market;  // -1: the market argument itself
    int nrows;
    MarketRow rows[12];
};

// Market argument -> key formats, per category.
constexpr CategoryRow kCategories[] = {
    {SubCategory::L2, 0, -1, 4, {{0, 2, {0, 1}}, {20, 2, {0, 1}}, {1, 1, {0}}, {2, 1, {1}}}},
    {SubCategory::L1, 1, -1, 6,
     {{0, 2, {2, 3}}, {1, 1, {2}}, {2, 1, {3}}, {8, 1, {4}}, {11, 1, {5}}, {20, 4, {2, 3, 4, 5}}}},
    {SubCategory::ZK, 2, -1, 4, {{0, 2, {6, 7}}, {20, 2, {6, 7}}, {1, 1, {6}}, {2, 1, {7}}}},
    {SubCategory::WD, 4, -1, 4, {{0, 2, {12, 13}}, {20, 2, {12, 13}}, {1, 1, {12}}, {2, 1, {13}}}},
    {SubCategory::ZC, 3, -1, 4,
     {{0, 4, {14, 15, 16, 17}}, {20, 4, {14, 15, 16, 17}}, {1, 1, {14}}, {2, 1, {16}}}},
    {SubCategory::ZW, 7, 2, 4, {{0, 1, {18}}, {2, 1, {18}}, {20, 1, {18}}, {1, 0, {}}}},
    {SubCategory::JC, 6, -1, 11,
     {{0, 2, {19, 20}},
      {1, 1, {19}},
      {2, 1, {20}},
      {3, 1, {23}},
      {4, 1, {24}},
      {5, 1, {25}},
      {6, 1, {26}},
      {7, 4, {23, 24, 25, 26}},
      {8, 1, {21}},
      {11, 1, {22}},
      {20, 8, {19, 20, 21, 22, 23, 24, 25, 26}}}},
    {SubCategory::FK, 5, -1, 4, {{0, 2, {27, 28}}, {20, 2, {27, 28}}, {1, 1, {27}}, {2, 1, {28}}}},
    {SubCategory::FuturesL1, 8, -1, 6,
     {{3, 1, {8}}, {4, 1, {9}}, {5, 1, {10}}, {6, 1, {11}}, {7, 4, {8, 9, 10, 11}},
      {20, 4, {8, 9, 10, 11}}}},
    {SubCategory::JJ, 9, -1, 1, {{1, 1, {29}}}},
};

const CategoryRow* FindCategory(SubCategory cat) {
    for (const CategoryRow& c : kCategories) {
        if (c.cat == cat) return &c;
    }
    return nullptr;
}

// "PRE.%s.KK" with the code in place of %s, cut to 23 characters.
void FillKey(const char* format, const char* code, char* out) {
    // The buffer has room for the longest prefix and suffix around a code read up to 24 bytes. The
    // result is then cut to 23 characters so out keeps its terminator. For example, "SH.%s.L2"
    // with 600000 gives "SH.600000.L2".
    char buf[kSubKeyWidth * 2 + 8];
    size_t n = 0;
    const char* pct = std::strstr(format, "%s");
    size_t pre = static_cast<size_t>(pct - format);
    std::memcpy(buf, format, pre);
    n = pre;
    size_t clen = strnlen(code, kSubKeyWidth);
    std::memcpy(buf + n, code, clen);
    n += clen;
    size_t post = std::strlen(pct + 2);
    std::memcpy(buf + n, pct + 2, post);
    n += post;
    if (n > kSubKeyWidth - 1) n = kSubKeyWidth - 1;
    std::memset(out, 0, kSubKeyWidth);
    std::memcpy(out, buf, n);
}

bool Contains(const char* key, const char* what) { return std::strstr(key, what) != nullptr; }

// The tests look for substrings anywhere in the key, code included: "SH.600000.L1" gives 1 and
// "DCE.a2401.L1" gives 8.
uint32_t L1Kind(const char* key) {
    return (Contains(key, "SH.") || Contains(key, "SHOP") || Contains(key, "SZ") ||
            Contains(key, "SZOP"))
               ? 1
               : 8;
}

struct KindName {
    const char* name;
    uint32_t kind;
};
// The order of this table decides KindOfKey's fallback search. Kind 1 is a marker that is replaced
// by L1Kind, and PC shares kind 3 with ZC.
constexpr KindName kKinds[] = {{"L1", 1}, {"L2", 0}, {"ZK", 2}, {"WD", 4}, {"ZC", 3},
                               {"PC", 3}, {"ZW", 7}, {"JC", 6}, {"FK", 5}, {"JJ", 9}};

// The market comes from the second and third characters: "SH." gives 1, "SZ." 2, "SHOP" 8 and
// "SZOP" 11. Otherwise the second letter decides: CFFEX 3, CZCE 4, DCE 5, SHFE 6. These match the
// market arguments in kCategories. Keys shorter than 3 give 0.
uint32_t MarketOfKey(const char* key, size_t len) {
    if (len < 3) return 0;
    if (key[2] == '.') return key[1] == 'H' ? 1 : key[1] == 'Z' ? 2 : 0;
    if (key[2] == 'O') return key[1] == 'H' ? 8 : key[1] == 'Z' ? 11 : 0;
    switch (key[1]) {
        case 'F': return 3;
        case 'Z': return 4;
        case 'C': return 5;
        case 'H': return 6;
        default: return 0;
    }
}

}  // namespace

const char* KeyFormat(int index) {
    return index >= 0 && index < kKeyFormatCount ? kFormats[index] : nullptr;
}

// out is cleared first, so every error leaves it empty. The market is checked before the codes, so
// an unknown market is reported even when codes is null.
int BuildSubKeys(SubCategory cat, int market, const char* const codes[], int count,
                 bool all_codes, std::vector<SubEntry>* out) {
    out->clear();
    const CategoryRow* c = FindCategory(cat);
    const MarketRow* row = nullptr;
    for (int i = 0; c && i < c->nrows; ++i) {
        if (c->rows[i].market == market) row = &c->rows[i];
    }
    if (!row) return api::IXOE_MARKET;
    if (!codes || count <= 0 || !codes[0]) return api::IXOE_NOTAG;
    for (int i = 0; i < count; ++i) {
        if (!codes[i]) return api::IXOE_NOTAG;
    }
    out->reserve(static_cast<size_t>(row->n) * static_cast<size_t>(count));
    // Keys come out in format-major order: L2 with market 0 and codes A and B gives SH.A.L2,
    // SH.B.L2, SZ.A.L2, SZ.B.L2. A row with n 0, such as ZW with market 1, returns 0 with no keys.
    for (int f = 0; f < row->n; ++f) {
        for (int i = 0; i < count; ++i) {
            SubEntry e;
            FillKey(kFormats[row->formats[f]], codes[i], e.key);
            e.all_codes = all_codes ? 1 : 0;
            e.flag = -1;
            e.market = c->recorded_market >= 0 ? c->recorded_market : market;
            e.kind = c->kind;
            out->push_back(e);
        }
    }
    return 0;
}

uint32_t KindOfKey(const char* key) {
    // The key is copied, up to 24 bytes, into a terminated buffer so that a key filling its whole
    // width can still go through the C string functions.
    char k[kSubKeyWidth + 1];
    size_t len = strnlen(key, kSubKeyWidth);
    std::memcpy(k, key, len);
    k[len] = '\0';
    const char* dot = std::strrchr(k, '.');
    // An exact two-letter suffix after the last dot wins. Otherwise the first kind found anywhere
    // in the key decides: "SH.600000.L2X" matches L2 and returns 0, the same value as finding no
    // kind.
    if (dot && std::strlen(dot + 1) == 2) {
        for (const KindName& kn : kKinds) {
            if (std::strcmp(dot + 1, kn.name) == 0) return kn.kind == 1 ? L1Kind(k) : kn.kind;
        }
    }
    for (const KindName& kn : kKinds) {
        if (Contains(k, kn.name)) return kn.kind == 1 ? L1Kind(k) : kn.kind;
    }
    return 0;
}

bool RecordSubKey(api::t_subresult* block, const char* key, uint32_t kind) {
    if (block->count >= api::kIxoSubResultMax) return false;
    size_t len = strnlen(key, kSubKeyWidth);
    uint32_t i = block->count;
    block->markets[i] = MarketOfKey(key, len);
    block->kinds[i] = kind;
    char* code = block->codes[i];
    std::memset(code, 0, sizeof block->codes[i]);
    // The code runs from just after the first dot to three characters before the end:
    // "SH.600000.L2" (length 12) gives bytes 3..8, "600000". With no dot, or a key too short to
    // hold both, the code stays empty.
    const char* dot = static_cast<const char*>(std::memchr(key, '.', len));
    if (dot) {
        size_t from = static_cast<size_t>(dot - key) + 1;
        size_t to = len >= 3 ? len - 3 : 0;
        if (to > from) std::memcpy(code, key + from, to - from);
    }
    block->count = i + 1;
    return true;
}

}  // namespace md

// Subscription keys: the categories of the subscription operations, which key formats
// a market argument selects, and the reading of keys back into result entries.
//
// A key is "MARKET.CODE.KIND" (the form of the record keys), cut to 23 characters:
//   idx format        idx format         idx format          idx format
//    0  SH.%s.L2       8  CFFEX.%s.L1    16  SZ.%s.ZC         24  CZCE.%s.JC
//    1  SZ.%s.L2       9  CZCE.%s.L1     17  SZ.%s.PC         25  DCE.%s.JC
//    2  SH.%s.L1      10  DCE.%s.L1      18  SZ.%s.ZW         26  SHFE.%s.JC
//    3  SZ.%s.L1      11  SHFE.%s.L1     19  SH.%s.JC         27  SH.%s.FK
//    4  SHOP.%s.L1    12  SH.%s.WD       20  SZ.%s.JC         28  SZ.%s.FK
//    5  SZOP.%s.L1    13  SZ.%s.WD       21  SHOP.%s.JC       29  SH.%s.JJ
//    6  SH.%s.ZK      14  SH.%s.ZC       22  SZOP.%s.JC       30  SZ.%s.JJ (unused)
//    7  SZ.%s.ZK      15  SH.%s.PC       23  CFFEX.%s.JC
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "IxoMdApi.h"

namespace md {

enum class SubCategory { L2, L1, ZK, WD, ZC, ZW, JC, FK, FuturesL1, JJ };

constexpr size_t kSubKeyWidth = 24;  // key text incl. terminator
constexpr int kKeyFormatCount = 31;

// One entry of the subscription list.
struct SubEntry {
    char key[kSubKeyWidth];  // NUL-terminated, zero-filled
    int32_t all_codes;       // 1 from the operations for all codes
    int32_t flag;            // -1, as sent
    int32_t market;          // market argument of the operation (2 for ZW)
    int32_t kind;            // kind number
};

// The key format of index 0..30 (null outside).
const char* KeyFormat(int index);

// Builds the keys of one operation: every format the market selects, in table
// order, and within a format every code in the given order. Returns 0 (keys in
// `out`, possibly none), 21 when the category does not accept the market, or 124
// when `codes` is null, count is not positive or a code pointer is null.
int BuildSubKeys(SubCategory cat, int market, const char* const codes[], int count,
                 bool all_codes, std::vector<SubEntry>* out);

// The kind number of a key as a subscription reply names it: the two letters after
// the key's last dot when they are a kind, else the first kind found in the key in
// the order L1, L2, ZK, WD, ZC, PC, ZW, JC, FK, JJ; 0 when none is found. L1 is kind 1
// for keys of SH, SZ, SHOP and SZOP and 8 otherwise.
uint32_t KindOfKey(const char* key);

// Appends the key (read within 24 bytes) to the block: market number from the
// prefix, the kind, and the code between the first dot and the last three
// characters. False when the block is full (1000 entries).
bool RecordSubKey(api::t_subresult* block, const char* key, uint32_t kind);

}  // namespace md

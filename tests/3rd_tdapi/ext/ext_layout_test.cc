// Layout of the extended answer structs: every struct of a row opens with the
// account head in its row's order, so the head filler writes the right bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

#include "3rd_tdapi/ext/ext_rows.h"

namespace ZOR {
namespace {

struct HeadOffsets {
    size_t account_id, account_type, cust_orgid, cust_branchid;
};

template <typename S>
HeadOffsets OffsetsOf() {
    static_assert(sizeof(S::account_id) == 17 && sizeof(S::cust_orgid) == 9 &&
                      sizeof(S::cust_branchid) == 9,
                  "head text widths");
    static_assert(std::is_same_v<decltype(S::account_type), int16_t>, "account_type is int16");
    return {offsetof(S, account_id), offsetof(S, account_type), offsetof(S, cust_orgid),
            offsetof(S, cust_branchid)};
}

template <typename Row>
void ExpectHead(std::set<std::string>* seen) {
    using S = typename Row::Struct;
    HeadOffsets o = OffsetsOf<S>();
    EXPECT_EQ(o.account_id, 0u) << Row::kName;
    if (Row::kHead == ExtHead::B) {
        EXPECT_EQ(o.cust_orgid, 17u) << Row::kName;
        EXPECT_EQ(o.cust_branchid, 26u) << Row::kName;
        EXPECT_EQ(o.account_type, 36u) << Row::kName;
    } else {  // A, and the never-filled head, which keeps order A
        EXPECT_EQ(o.account_type, 18u) << Row::kName;
        EXPECT_EQ(o.cust_orgid, 20u) << Row::kName;
        EXPECT_EQ(o.cust_branchid, 29u) << Row::kName;
    }
    seen->insert(typeid(S).name() + std::string(Row::kHead == ExtHead::B ? "B" : "A"));
}

TEST(ExtLayout, BusinessAnswerStructsOpenWithTheirRowsHead) {
    std::set<std::string> seen;
#define ZOR_ROW(Slot, Op, ...) ExpectHead<ext_rows::Op>(&seen);
    ZOR_EXT_BUSINESS_ROWS(ZOR_ROW)
#undef ZOR_ROW
    // 91 structs, none claimed by two rows in different orders.
    EXPECT_EQ(seen.size(), 91u);
    int b = 0;
    for (const std::string& s : seen) b += s.back() == 'B';
    EXPECT_EQ(b, 32);
}

TEST(ExtLayout, MicroServiceAnswerStructsOpenWithTheirRowsHead) {
    std::set<std::string> seen;
#define ZOR_ROW(Slot, Op, ...) ExpectHead<ext_rows::Op>(&seen);
    ZOR_EXT_ROWS_MICRO_SERVICE(ZOR_ROW)
#undef ZOR_ROW
    EXPECT_EQ(seen.size(), 22u);
}

}  // namespace
}  // namespace ZOR

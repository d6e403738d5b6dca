// The answer variants every list handler of the interface delivers by: which
// calls an answer with n records gives, with which is_last, code and paging
// text, and that each call's struct holds its own record and the head only.
#include "3rd_tdapi/trader/answer_delivery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "biz_adapter.pb.h"
#include "trader_fixture.h"

namespace ZOR {
namespace trader_test {
namespace {

struct Seen {
    std::string symbol;
    std::string account_id;
    int code;
    bool is_last;
    std::string pos;
};

google::protobuf::RepeatedPtrField<biz_adapter::CreditStockDetail> Records(int n) {
    google::protobuf::RepeatedPtrField<biz_adapter::CreditStockDetail> out;
    for (int i = 0; i < n; ++i) out.Add()->set_code("60000" + std::to_string(i));
    return out;
}

enum class Variant { kPagedOpen, kPagedFinished, kList, kFirst, kPerRecord };

std::vector<Seen> Deliver(TraderCommonImpl* session, Variant v, int n) {
    std::vector<Seen> seen;
    auto convert = [](const biz_adapter::CreditStockDetail& r, CreditStockDetail* out) {
        CopyText(out->symbol, r.code().c_str());
    };
    auto call = [&](CreditStockDetail* s, ErrorInfo* e, bool last, const char* pos) {
        seen.push_back({s->symbol, s->account_id, e->errcode, last, pos});
    };
    auto records = Records(n);
    switch (v) {
        case Variant::kPagedOpen:
            DeliverPaged<CreditStockDetail>(session, records, "P9", false, convert, call);
            break;
        case Variant::kPagedFinished:
            DeliverPaged<CreditStockDetail>(session, records, "P9", true, convert, call);
            break;
        case Variant::kList:
            DeliverList<CreditStockDetail>(session, records, convert, call);
            break;
        case Variant::kFirst:
            DeliverFirstRecord<CreditStockDetail>(session, records, convert, call);
            break;
        case Variant::kPerRecord:
            DeliverPerRecord<CreditStockDetail>(session, records, convert, call);
            break;
    }
    return seen;
}

TEST(AnswerDelivery, CallSequencesOfTheFiveVariants) {
    ApiUnderTest t;
    struct Case {
        const char* name;
        Variant variant;
        int records;
        std::vector<Seen> want;  // account_id is checked separately
    };
    const Case cases[] = {
        {"paged, more to come",
         Variant::kPagedOpen,
         2,
         {{"600000", "", 0, false, "P9"}, {"600001", "", 0, true, "P9"}}},
        {"paged, finished",
         Variant::kPagedFinished,
         2,
         {{"600000", "", 0, false, "P9"},
          {"600001", "", 0, false, "P9"},
          {"", "", 14020, true, ""}}},
        {"paged, empty", Variant::kPagedOpen, 0, {{"", "", 14020, true, ""}}},
        {"list",
         Variant::kList,
         3,
         {{"600000", "", 0, false, ""}, {"600001", "", 0, false, ""}, {"600002", "", 0, true, ""}}},
        {"list, empty", Variant::kList, 0, {{"", "", 14020, true, ""}}},
        {"first record", Variant::kFirst, 2, {{"600000", "", 0, true, ""}}},
        {"first record, empty", Variant::kFirst, 0, {{"", "", 14020, true, ""}}},
        {"per record",
         Variant::kPerRecord,
         2,
         {{"600000", "", 0, true, ""}, {"600001", "", 0, true, ""}}},
        {"per record, empty", Variant::kPerRecord, 0, {{"", "", 14020, true, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Seen> got = Deliver(&t.api->session(), c.variant, c.records);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].symbol,
                      c.want[i].symbol);  // a closing call never repeats the last record
            EXPECT_EQ(got[i].code, c.want[i].code);
            EXPECT_EQ(got[i].is_last, c.want[i].is_last);
            EXPECT_EQ(got[i].pos, c.want[i].pos);
            EXPECT_EQ(got[i].account_id, "10001234");  // every call, the closing one too
        }
    }
}

}  // namespace
}  // namespace trader_test
}  // namespace ZOR

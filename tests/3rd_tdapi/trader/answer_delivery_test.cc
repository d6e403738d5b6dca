// The list endings every list handler of the three interfaces delivers by: which
// calls an answer with n records gives, with which is_last, code and paging
// text, and that each call's struct holds its own record and the head only.
#include "3rd_tdapi/session/answer_path.h"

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

struct Variant {
    Ending ending;
    bool finished;
    int32_t qry_num;
};
constexpr Variant kPagedOpen{Ending::kPaged, false, 0};
constexpr Variant kPagedFinished{Ending::kPaged, true, 0};
constexpr Variant kList{Ending::kList, true, 0};
constexpr Variant kFirst{Ending::kFirstRecord, true, 0};
constexpr Variant kByCountUnsized{Ending::kPagedByCount, true, 0};
constexpr Variant kByCountSized{Ending::kPagedByCount, true, 50};
constexpr Variant kStreamedOpen{Ending::kStreamed, false, 0};
constexpr Variant kClosing{Ending::kClosing, false, 0};

std::vector<Seen> Deliver(TraderCommonImpl* session, Variant v, int n) {
    std::vector<Seen> seen;
    auto convert = [](const biz_adapter::CreditStockDetail& r, CreditStockDetail* out) {
        CopyText(out->symbol, r.code().c_str());
    };
    auto call = [&](CreditStockDetail* s, ErrorInfo* e, bool last, const char* pos) {
        seen.push_back({s->symbol, s->account_id, e->errcode, last, pos});
    };
    auto records = Records(n);
    ListState state;
    state.ending = v.ending;
    state.finished = v.finished;
    state.qry_num = v.qry_num;
    const bool paged = v.ending != Ending::kList && v.ending != Ending::kFirstRecord;
    DeliverRecords<CreditStockDetail>(AnswerHead{session}, state, records, convert,
                                      [&](int, const CreditStockDetail&) { return paged ? "P9" : ""; },
                                      call);
    return seen;
}

TEST(AnswerDelivery, CallSequencesOfTheListEndings) {
    ApiUnderTest t;
    struct Case {
        const char* name;
        Variant variant;
        int records;
        std::vector<Seen> want;  // account_id is checked separately
    };
    const Case cases[] = {
        {"paged, more to come",
         kPagedOpen,
         2,
         {{"600000", "", 0, false, "P9"}, {"600001", "", 0, true, "P9"}}},
        {"paged, finished",
         kPagedFinished,
         2,
         {{"600000", "", 0, false, "P9"},
          {"600001", "", 0, false, "P9"},
          {"", "", 14020, true, ""}}},
        {"paged, empty", kPagedOpen, 0, {{"", "", 14020, true, ""}}},
        {"list",
         kList,
         3,
         {{"600000", "", 0, false, ""}, {"600001", "", 0, false, ""}, {"600002", "", 0, true, ""}}},
        {"list, empty", kList, 0, {{"", "", 14020, true, ""}}},
        {"first record", kFirst, 2, {{"600000", "", 0, true, ""}}},
        {"first record, empty", kFirst, 0, {{"", "", 14020, true, ""}}},
        // Finished, but without a page size: the last record ends the list.
        {"by count, unsized", kByCountUnsized, 2, {{"600000", "", 0, false, "P9"}, {"600001", "", 0, true, "P9"}}},
        {"by count, sized",
         kByCountSized,
         1,
         {{"600000", "", 0, false, "P9"}, {"", "", 14020, true, ""}}},
        // Not finished: more messages of the request follow, none of these is the last.
        {"streamed, more to come", kStreamedOpen, 2, {{"600000", "", 0, false, "P9"}, {"600001", "", 0, false, "P9"}}},
        {"closing", kClosing, 1, {{"600000", "", 0, false, "P9"}, {"", "", 14020, true, ""}}},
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

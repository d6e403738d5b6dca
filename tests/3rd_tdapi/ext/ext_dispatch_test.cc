// The dispatcher of the extended interface over the fake link: every answer
// type of the binding table reaches its row's callback exactly once, types
// without a row reach none, and registration keeps the last accepted object.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "3rd_tdapi/ext/ext_answers.h"
#include "3rd_tdapi/transport/local_answer.h"
#include "biz_adapter.pb.h"
#include "ext_fixture.h"

namespace ZOR {
namespace ext_test {
namespace {

// The ExtTraderSpi slot that answers each ExtTraderApi operation (by the
// operation's slot), as the interface's published tables give them.
constexpr int kCallbackSlot[125] = {
    88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105,
    106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,
    124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141,
    142, 143, 144, 154, 145, 146, 147, 148, 149, 154, 139, 150, 151, 152, 153, 154, 155, 156,
    157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 154, 154, 154, 169, 170, 171,
    172, 173, 174, 175, 176, 177, 178, 179, 154, 154, 154, 180, 181, 182, 183, 184, 185, 186,
    187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203};

// The slot of each callback by name, from the recorder's own list.
std::map<std::string, int> CallbackSlots() {
    std::map<std::string, int> slots;
#define ZOR_EXT_REC_SINGLE(Slot, Name, S) slots[#Name] = Slot;
#define ZOR_EXT_REC_LIST(Slot, Name, S) slots[#Name] = Slot;
#define ZOR_EXT_REC_PAGED(Slot, Name, S) slots[#Name] = Slot;
#include "ext_spi_rows.inc"
#undef ZOR_EXT_REC_SINGLE
#undef ZOR_EXT_REC_LIST
#undef ZOR_EXT_REC_PAGED
    return slots;
}

struct RowInfo {
    int slot;
    const char* op;
    int answer_type;
    const char* callback;
    ExtHead head;
};

std::vector<RowInfo> BusinessRows() {
    std::vector<RowInfo> rows;
#define ZOR_ROW(Slot, Op, ...)                                                      \
    rows.push_back({Slot, #Op, ext_rows::Op::kAnswerType, ext_rows::Op::kCallbackName, \
                    ext_rows::Op::kHead});
    ZOR_EXT_BUSINESS_ROWS(ZOR_ROW)
#undef ZOR_ROW
    return rows;
}

std::vector<RowInfo> MicroServiceRows() {
    std::vector<RowInfo> rows;
#define ZOR_ROW(Slot, Op, ...)                                                      \
    rows.push_back({Slot, #Op, ext_rows::Op::kAnswerType, ext_rows::Op::kCallbackName, \
                    ext_rows::Op::kHead});
    ZOR_EXT_ROWS_MICRO_SERVICE(ZOR_ROW)
#undef ZOR_ROW
    return rows;
}

void ExpectHead(const ExtCall& c, ExtHead head, const std::string& where) {
    if (head == ExtHead::None) {
        EXPECT_EQ(c.account_id, "") << where;
        EXPECT_EQ(c.account_type, 0) << where;
        EXPECT_EQ(c.cust_orgid, "") << where;
        EXPECT_EQ(c.cust_branchid, "") << where;
        return;
    }
    EXPECT_EQ(c.account_id, kAccountId) << where;
    EXPECT_EQ(c.account_type, kAccountType) << where;
    EXPECT_EQ(c.cust_orgid, kCustOrgid) << where;
    EXPECT_EQ(c.cust_branchid, kCustBranchid) << where;
}

TEST(ExtDispatch, TableCoversEveryOperationOnce) {
    std::vector<RowInfo> rows = BusinessRows();
    std::vector<RowInfo> ms = MicroServiceRows();
    EXPECT_EQ(rows.size(), 103u);
    EXPECT_EQ(ms.size(), 22u);
    rows.insert(rows.end(), ms.begin(), ms.end());
    std::vector<int> seen(125, 0);
    std::map<std::string, int> slots = CallbackSlots();
    for (const RowInfo& r : rows) {
        ASSERT_GE(r.slot, 0);
        ASSERT_LT(r.slot, 125);
        ++seen[r.slot];
        EXPECT_EQ(slots[r.callback], kCallbackSlot[r.slot]) << r.op;
    }
    for (int s = 0; s < 125; ++s) EXPECT_EQ(seen[s], 1) << "slot " << s;
}

// A refused answer of every business row reaches the row's callback once,
// with the back end's code, its text in CP936, the request id, is_last and
// the session's account head.
TEST(ExtDispatch, RefusalOfEveryBusinessRowReachesItsCallbackOnce) {
    ExtApiUnderTest t;
    const std::string gbk = ToGbk("拒绝");
    ASSERT_FALSE(gbk.empty());
    std::map<std::string, int> slots = CallbackSlots();
    int seqno = 100;
    for (const RowInfo& r : BusinessRows()) {
        t.spi.Clear();
        ++seqno;
        t.Deliver(AnswerEnvelope(r.answer_type, seqno, -7, "拒绝"));
        std::vector<ExtCall> calls = t.spi.Calls();
        ASSERT_EQ(calls.size(), 1u) << r.op;
        const ExtCall& c = calls[0];
        EXPECT_EQ(c.name, r.callback) << r.op;
        EXPECT_EQ(c.slot, kCallbackSlot[r.slot]) << r.op;
        EXPECT_EQ(slots[c.name], c.slot) << r.op;
        EXPECT_EQ(c.errcode, -7) << r.op;
        EXPECT_EQ(c.errmsg, gbk) << r.op;
        EXPECT_EQ(c.request_id, seqno) << r.op;
        EXPECT_TRUE(!c.has_is_last || c.is_last) << r.op;
        EXPECT_EQ(c.pos_str, "") << r.op;
        ExpectHead(c, r.head, r.op);
    }
}

// Each micro-service answer type reaches its own callback, with its request id.
TEST(ExtDispatch, MicroServiceTypesReachTheirCallbacks) {
    ExtApiUnderTest t;
    int seqno = 300;
    for (const RowInfo& r : MicroServiceRows()) {
        t.spi.Clear();
        ++seqno;
        zor::Htpp htpp;
        htpp.set_msgtype(r.answer_type);
        htpp.set_seqno(seqno);
        htpp.set_cid("S1");
        htpp.set_data("\x0a\x01");  // not a valid answer: parse failure
        t.Deliver(htpp);
        std::vector<ExtCall> calls = t.spi.Calls();
        ASSERT_FALSE(calls.empty()) << r.op;
        for (const ExtCall& c : calls) {
            EXPECT_EQ(c.name, r.callback) << r.op;
            EXPECT_EQ(c.slot, kCallbackSlot[r.slot]) << r.op;
            EXPECT_EQ(c.request_id, seqno) << r.op;
            EXPECT_NE(c.errcode, 0) << r.op;
        }
    }
}

// Types of the extended schemas that no row binds are logged and dropped.
TEST(ExtDispatch, TypesWithoutRowAreLoggedAndDropped) {
    LogCapture log;
    ExtApiUnderTest t;
    for (int type : {920005, 920043, 920051, 920063, 920081, 930011, 940005, 942015, 942016}) {
        t.spi.Clear();
        zor::Htpp htpp = AnswerEnvelope(type, 77, 0, "");
        htpp.set_msg_guid("g" + std::to_string(type));
        htpp.set_cid("c9");
        t.Deliver(htpp);
        EXPECT_TRUE(t.spi.Calls().empty()) << type;
        std::string line = "[ExtTraderApi] Receive unsupported msgtype:" + std::to_string(type) +
                           ", seqno:77, msg_guid:g" + std::to_string(type) + ", cid:c9";
        EXPECT_EQ(log.WaitCount(line, 1), 1) << line;
    }
}

// The answer the transport builds for a request it could not send reaches
// the row's callback once with 14003: a list row with is_last, never as an
// empty list (14020) or an empty success.
TEST(ExtDispatch, UnsentRequestOfEverySchemaComesBackAs14003) {
    struct Case {
        int request_type;
        const char* callback;
    };
    const Case cases[] = {
        {920010, "OnQueryTenderOfferInfoRsp"},         // boost, list
        {920002, "OnFundReDepositRsp"},                // boost, single
        {940008, "OnQueryHKCorporateActionAndVoteRsp"},  // hkex, list
        {942003, "OnQueryBlockPreOrderRsp"},           // block, list
        {942009, "OnBlockOrderRsp"},                   // block, single
        {930006, "OnQueryBondReverseTradeListRsp"},    // bond, list
        {930002, "OnBondOrderRsp"},                    // bond, single
        {900271, "OnIPOLotteryAbandonRsp"},            // biz_adapter
        {900275, "OnQueryETFStkSubscribeAbleQtyRsp"},  // biz_adapter, list
    };
    ExtApiUnderTest t;
    for (const Case& c : cases) {
        t.spi.Clear();
        Msg msg;
        msg.seqno = 41;
        msg.msgtype = c.request_type;
        msg.cid = "S1";
        msg.msg_guid = "0123456789abcdef0123456789abcdef";
        zor::Htpp answer;
        FillLocalFailureAnswer(msg, &answer);
        t.Deliver(answer);
        std::vector<ExtCall> calls = t.spi.Calls();
        ASSERT_EQ(calls.size(), 1u) << c.request_type;
        EXPECT_EQ(calls[0].name, c.callback);
        EXPECT_EQ(calls[0].errcode, kErrSendFailed) << c.request_type;
        EXPECT_EQ(calls[0].errmsg, ErrorText(kErrSendFailed)) << c.request_type;
        EXPECT_EQ(calls[0].request_id, 41);
        EXPECT_TRUE(!calls[0].has_is_last || calls[0].is_last) << c.request_type;
    }
}

// ---------------------------------------------------------------- registration

class PlainSpi : public TraderSpi {};

void ExpectRefused(ExtTraderApiImpl* api, TraderSpi* spi, LogCapture& log) {
    int before = log.WaitCount("spi is not derived from ExtTraderSpi", 0);
    testing::internal::CaptureStdout();
    try {
        api->RegisterSpi(spi);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "spi is not derived from ExtTraderSpi");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "spi is not derived from ExtTraderSpi\n");
    EXPECT_EQ(log.WaitCount("spi is not derived from ExtTraderSpi", before + 1), before + 1);
}

TEST(ExtRegistration, RefusesNullAndPlainTraderSpi) {
    LogCapture log;
    ExtApiUnderTest t;
    PlainSpi plain;
    ExpectRefused(t.api, nullptr, log);
    ExpectRefused(t.api, &plain, log);
}

TEST(ExtRegistration, RefusedRegistrationKeepsTheAcceptedObject) {
    LogCapture log;
    ExtApiUnderTest t;  // t.spi accepted
    PlainSpi plain;
    ExpectRefused(t.api, &plain, log);
    ExpectRefused(t.api, nullptr, log);

    // A common answer (order) and an extended answer still reach t.spi.
    t.Deliver(AnswerEnvelope(biz_adapter::kOrderResponse, 5, -3, "x"));
    t.Deliver(AnswerEnvelope(942010, 6, -4, "y"));
    std::vector<ExtCall> calls = t.spi.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "OnOrderRsp");
    EXPECT_EQ(calls[0].request_id, 5);
    EXPECT_EQ(calls[1].name, "OnBlockOrderRsp");
    EXPECT_EQ(calls[1].request_id, 6);
}

TEST(ExtRegistration, SecondAcceptedObjectTakesOver) {
    ExtApiUnderTest t;
    RecordingExtSpi second;
    t.api->RegisterSpi(&second);
    t.Deliver(AnswerEnvelope(942010, 6, -4, "y"));
    t.Deliver(AnswerEnvelope(biz_adapter::kOrderResponse, 5, -3, "x"));
    EXPECT_TRUE(t.spi.Calls().empty());
    ASSERT_EQ(second.Calls().size(), 2u);
    t.api->RegisterSpi(&t.spi);  // the fixture's object outlives `second`'s use
}

}  // namespace
}  // namespace ext_test
}  // namespace ZOR

// Order entry through the session: single orders and cancels, batches with
// invalid items, the batch limits, the pending-batch map and its pruning,
// and the cancel-all.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "3rd_tdapi/session/batch_rsp_map.h"
#include "3rd_tdapi/session/error_info.h"
#include "orders_fixture.h"

namespace ZOR {
namespace testing_support {
namespace {

// Builds an order with fixed volume, price, policy_id and share_property, so each test changes
// only the field it checks. cl_id defaults to "C1". snprintf bounds each copy to its field and
// always ends it with a NUL, so a symbol that is too long is cut rather than overrun.
OrderReq MakeOrder(const char* symbol, int16_t side, const char* cl_id = "C1") {
    OrderReq o{};
    snprintf(o.cl_order_id, sizeof(o.cl_order_id), "%s", cl_id);
    snprintf(o.symbol, sizeof(o.symbol), "%s", symbol);
    o.order_type = 1;
    o.side = side;
    o.volume = 100;
    o.price = 105000;
    o.order_flag = 0;
    o.policy_id = 65535;
    o.share_property = -2;
    return o;
}

// Derives the client order id and the cancel id from order_id with the "CL-" and "CX-" prefixes,
// so a test can check the sent ids against the target. For example, "ORD1" gives cl_cancel_id
// "CX-ORD1".
CancelReq MakeCancel(const char* order_id) {
    CancelReq c{};
    snprintf(c.order_id, sizeof(c.order_id), "%s", order_id);
    snprintf(c.cl_order_id, sizeof(c.cl_order_id), "CL-%s", order_id);
    snprintf(c.cl_cancel_id, sizeof(c.cl_cancel_id), "CX-%s", order_id);
    return c;
}

// Matches exactly 32 lowercase hex characters, the form these tests expect for envelope GUIDs and
// for order and cancel uuids. A dashed or uppercase form fails.
bool IsGuid(const std::string& s) { return std::regex_match(s, std::regex("[0-9a-f]{32}")); }

// The request id becomes the envelope seqno, and the symbol is split into market and code. The
// body's order uuid is a GUID of its own, distinct from the envelope's. A single order adds no
// batch record.
TEST(OrderEntry, SingleOrderCarriesItsFieldsAndAnOwnUuid) {
    OrderSession t;
    OrderReq o = MakeOrder("sh.600000", 1);
    memset(o.cl_order_id, 'x', sizeof(o.cl_order_id));  // no NUL: the check bounds it
    ASSERT_EQ(0, t.session->Order(&o, 77));
    // After Order returns, the caller's buffer has a terminator at index 32, so only 32 of the
    // filled bytes reach the wire, as the decoded text below shows.
    EXPECT_EQ('\0', o.cl_order_id[32]);

    // LastSent is the envelope of the latest send; with one send so far, it is this order's.
    zor::Htpp env = t.link->LastSent();
    EXPECT_EQ(900004, env.msgtype());
    EXPECT_EQ(77, env.seqno());
    // protoc is the oracle for what went on the wire.
    std::string text = ProtocDecode("biz_adapter.OrderRequest", env.data());
    EXPECT_NE(std::string::npos, text.find("market: 1\n")) << text;
    EXPECT_NE(std::string::npos, text.find("code: \"600000\"")) << text;
    EXPECT_NE(std::string::npos, text.find("secuid: \"A001\"")) << text;
    EXPECT_NE(std::string::npos, text.find("policy_id: 65535")) << text;
    EXPECT_NE(std::string::npos, text.find("share_property: -2")) << text;
    EXPECT_NE(std::string::npos, text.find("cl_order_id: \"" + std::string(32, 'x') + "\""))
        << text;
    auto msg = SentMessage<biz_adapter::OrderRequest>(env);
    EXPECT_TRUE(IsGuid(msg.detail().order_uuid()));
    EXPECT_TRUE(IsGuid(env.msg_guid()));
    // Both values are GUIDs, but they are generated separately and must differ.
    EXPECT_NE(msg.detail().order_uuid(), env.msg_guid());
    EXPECT_EQ(0u, t.session->batch_rsp_map().Size());

    // The next order on the same thread carries only its own values.
    OrderReq second = MakeOrder("SZ.000001", 2, "C2");
    // With share_property 0 here, the second body shows it does not carry over the first order's
    // -2.
    second.share_property = 0;
    ASSERT_EQ(0, t.session->Order(&second, 78));
    auto next = SentMessage<biz_adapter::OrderRequest>(t.link->LastSent());
    EXPECT_EQ(2, next.fix_param().secuid_info_size());  // not appended to the first order's
    EXPECT_EQ("0002", next.detail().secuid());
    EXPECT_EQ("C2", next.detail().cl_order_id());
    EXPECT_EQ(0, next.detail().share_property());
    EXPECT_NE(msg.detail().order_uuid(), next.detail().order_uuid());
}

// Each call is refused with a code and an error text: side 0 falls below the range 1..118,
// order_flag 8 is rejected, and so are a null order and request id 0. A disconnected link gives a
// different code.
TEST(OrderEntry, OrderRefusalsLeaveCodeAndTextAndSendNothing) {
    OrderSession t;
    OrderReq bad_side = MakeOrder("SH.600000", 0);
    EXPECT_EQ(14001, t.session->Order(&bad_side, 1));
    EXPECT_STREQ("Invalid order[0], side:0 < 1 or side:0 > 118", GetLastErrorInfo()->errmsg);
    OrderReq bad_flag = MakeOrder("SH.600000", 1);
    bad_flag.order_flag = 8;
    EXPECT_EQ(14001, t.session->Order(&bad_flag, 1));
    EXPECT_EQ(14001, t.session->Order(nullptr, 1));
    EXPECT_STREQ("Invalid order[0], order is null", GetLastErrorInfo()->errmsg);
    OrderReq good = MakeOrder("SH.600000", 1);
    EXPECT_EQ(14001, t.session->Order(&good, 0));  // request id 0
    t.link->connected = false;
    EXPECT_EQ(14009, t.session->Order(&good, 1));
    // SentCount stays zero across all five calls, so every check runs before anything is written
    // to the link.
    EXPECT_EQ(0u, t.link->SentCount());
}

// Only the two valid items are sent. Their uuids are the envelope GUID plus their position among
// the sent items, so C gets "_1", not "_2".
TEST(OrderEntry, BatchSkipsTheInvalidMiddleItemAndNumbersTheRest) {
    OrderSession t;
    OrderReq orders[3] = {MakeOrder("SH.600000", 1, "A"), MakeOrder("SH.600001", 0, "B"),
                          MakeOrder("SZ.000001", 2, "C")};
    ASSERT_EQ(0, t.session->BatchOrder(orders, 3, 5));
    // The skipped item's text is left for the caller.
    EXPECT_STREQ("Invalid order[1], side:0 < 1 or side:0 > 118", GetLastErrorInfo()->errmsg);

    zor::Htpp env = t.link->LastSent();
    EXPECT_EQ(900006, env.msgtype());
    auto msg = SentMessage<biz_adapter::BatchOrderRequest>(env);
    ASSERT_EQ(2, msg.details_size());
    EXPECT_EQ(env.msg_guid() + "_0", msg.details(0).order_uuid());
    EXPECT_EQ(env.msg_guid() + "_1", msg.details(1).order_uuid());
    EXPECT_EQ("A", msg.details(0).cl_order_id());
    EXPECT_EQ("C", msg.details(1).cl_order_id());
    EXPECT_EQ(2, msg.details(1).market());
    EXPECT_EQ("0002", msg.details(1).secuid());
    EXPECT_EQ(0, msg.details(1).share_property());  // single orders only
    EXPECT_TRUE(IsGuid(env.msg_guid()));

    // A batch send records its GUID with rsp_count 0 and total_count equal to the number of items
    // sent (2, not 3), so the answers can be counted until the last one.
    BatchRspRecord rec{};
    ASSERT_TRUE(t.session->batch_rsp_map().Find(env.msg_guid(), &rec));
    EXPECT_EQ(0, rec.rsp_count);
    EXPECT_EQ(2, rec.total_count);
}

// Covers the 500-item ceiling for orders and cancels, zero or null input, and batches in which no
// item is valid.
TEST(OrderEntry, BatchLimitsAndEmptyBatches) {
    OrderSession t;
    std::vector<OrderReq> many(501, MakeOrder("SH.600000", 1));
    EXPECT_EQ(14027, t.session->BatchOrder(many.data(), 501, 1));
    EXPECT_STREQ("Exceed max order num, count:501 > max:500", GetLastErrorInfo()->errmsg);
    // Exactly 500 is accepted and all 500 items go out, so the limit is inclusive.
    EXPECT_EQ(0, t.session->BatchOrder(many.data(), 500, 1));
    EXPECT_EQ(500, SentMessage<biz_adapter::BatchOrderRequest>(t.link->LastSent()).details_size());
    EXPECT_EQ(14001, t.session->BatchOrder(many.data(), 0, 1));
    EXPECT_STREQ("Invalid param, count:0 <= 0", GetLastErrorInfo()->errmsg);
    EXPECT_EQ(14001, t.session->BatchOrder(nullptr, 3, 1));
    EXPECT_STREQ("Invalid param, orders is null", GetLastErrorInfo()->errmsg);

    std::vector<CancelReq> cancels(501, MakeCancel("9"));
    EXPECT_EQ(14027, t.session->BatchCancel(cancels.data(), 501, 1));
    EXPECT_STREQ("Exceed max cancel num, count:501 > max:500", GetLastErrorInfo()->errmsg);

    // Nothing valid: refused, nothing sent, no record.
    size_t sent = t.link->SentCount();
    size_t records = t.session->batch_rsp_map().Size();
    // Side 0 fails the side check and "XX.1" fails on its symbol, which leaves no valid item.
    OrderReq all_bad[2] = {MakeOrder("SH.600000", 0), MakeOrder("XX.1", 1)};
    EXPECT_EQ(14001, t.session->BatchOrder(all_bad, 2, 1));
    EXPECT_STREQ("No valid order, validOrderNum:0 <= 0", GetLastErrorInfo()->errmsg);
    // A zeroed cancel has an empty order_id, which makes it invalid.
    CancelReq no_ids[1] = {CancelReq{}};
    EXPECT_EQ(14001, t.session->BatchCancel(no_ids, 1, 1));
    EXPECT_STREQ("No valid order, validCancelNum:0 <= 0", GetLastErrorInfo()->errmsg);
    EXPECT_EQ(sent, t.link->SentCount());
    EXPECT_EQ(records, t.session->batch_rsp_map().Size());
}

// The link is set to fail the send with 14010 and its own text. The text is passed through to the
// caller, and the batch record is still in the map afterwards.
TEST(OrderEntry, BatchRecordStaysWhenTheSendFails) {
    OrderSession t;
    t.link->send_result = 14010;
    t.link->error_text = "not logged in to the gateway";
    OrderReq o = MakeOrder("SH.600000", 1);
    EXPECT_EQ(14010, t.session->BatchOrder(&o, 1, 3));
    EXPECT_STREQ("not logged in to the gateway", GetLastErrorInfo()->errmsg);
    EXPECT_EQ(1u, t.session->batch_rsp_map().Size());
}

// Fills the map with `count` records `age` seconds old.
void FillMap(BatchRspMap& map, int count, int64_t age, const char* prefix) {
    // Each record is sent `age` seconds before BatchRspNow, with no answers counted and
    // total_count 3.
    for (int i = 0; i < count; ++i)
        map.Put(prefix + std::to_string(i), BatchRspRecord{0, BatchRspNow() - age, 3});
}

// A batch send prunes only when the map holds more than 100 records after the new one is added. It
// then drops the records older than 10 s.
TEST(OrderEntry, BatchSendPrunesExpiredRecordsOnlyAboveOneHundred) {
    OrderSession t;
    BatchRspMap& map = t.session->batch_rsp_map();
    OrderReq o = MakeOrder("SH.600000", 1);

    // 99 old records + the new one = 100: nothing is pruned.
    FillMap(map, 99, 60, "old");
    ASSERT_EQ(0, t.session->BatchOrder(&o, 1, 1));
    EXPECT_EQ(100u, map.Size());

    // One more send brings it to 101: every record older than 10 s goes; a
    // record exactly 10 s old, a young one and the new one stay.
    map.Erase("old0");
    map.Erase("old1");
    const int64_t before = BatchRspNow();
    map.Put("ten", BatchRspRecord{0, before - 10, 3});
    map.Put("young", BatchRspRecord{0, before, 3});
    ASSERT_EQ(100u, map.Size());
    ASSERT_EQ(0, t.session->BatchOrder(&o, 1, 2));
    // Before this send the map holds 97 records of 60 s, the first send's record, "ten" and
    // "young"; with the new record that is 101. The 97 old ones go. "ten" stays only if the clock
    // stayed in the same second, since at 11 s it counts as expired; that gives 4 records,
    // otherwise 3.
    const bool same_second = BatchRspNow() == before;
    EXPECT_EQ(same_second ? 4u : 3u, map.Size());
    if (same_second) {
        EXPECT_TRUE(map.Find("ten", nullptr));
    }
    EXPECT_TRUE(map.Find("young", nullptr));
    EXPECT_TRUE(map.Find(t.link->LastSent().msg_guid(), nullptr));
    EXPECT_FALSE(map.Find("old2", nullptr));
}

// With total_count 3, the first two CountAnswer calls return false. The third returns true and
// removes the record. A GUID that is no longer in the map also counts as the last answer.
TEST(BatchRspMapTest, CountsSingleAnswersUntilTheLast) {
    BatchRspMap map;
    map.Put("g", BatchRspRecord{0, BatchRspNow(), 3});
    EXPECT_FALSE(map.CountAnswer("g"));
    EXPECT_FALSE(map.CountAnswer("g"));
    EXPECT_TRUE(map.CountAnswer("g"));
    EXPECT_EQ(0u, map.Size());
    EXPECT_TRUE(map.CountAnswer("g"));  // complete: a late answer is last too
    map.Put("h", BatchRspRecord{5, 1, 9});
    map.Put("h", BatchRspRecord{0, 2, 1});  // overwrites all three fields
    BatchRspRecord r{};
    ASSERT_TRUE(map.Find("h", &r));
    EXPECT_EQ(0, r.rsp_count);
    EXPECT_EQ(2, r.send_time);
    EXPECT_EQ(1, r.total_count);
    // The expiry check is strict: a record sent at 90 is not expired at 100 (10 s) but is expired
    // at 101.
    EXPECT_FALSE(BatchRspExpired(100, BatchRspRecord{0, 90, 1}));
    EXPECT_TRUE(BatchRspExpired(101, BatchRspRecord{0, 90, 1}));
}

// For trade system types 4 and 4500, a cancel carries the target order as an encoded
// OrderDetailReq with ext_type 2. For types 1 and 7, both fields are left empty.
TEST(OrderEntry, CancelAttachesTheTargetOrderOnlyForSystemsThatNeedIt) {
    struct Case {
        int system_type;
        bool attach;
    } cases[] = {{4, true}, {4500, true}, {1, false}, {7, false}};
    for (const Case& c : cases) {
        OrderSession t;
        t.SetTradeSystemType(c.system_type);
        CancelReq req = MakeCancel("ORD1");
        // The symbol, side, type, price and volume set here must come back in the attached detail,
        // with "SZ.000001" split into market 2 and code "000001".
        snprintf(req.symbol, sizeof(req.symbol), "SZ.000001");
        req.order_type = 1;
        req.side = 2;
        req.volume = 300;
        req.price = 9900;
        ASSERT_EQ(0, t.session->Cancel(&req, 9)) << c.system_type;
        zor::Htpp env = t.link->LastSent();
        EXPECT_EQ(900008, env.msgtype());
        auto msg = SentMessage<biz_adapter::CancelRequest>(env);
        EXPECT_EQ("ORD1", msg.detail().counter_id());
        EXPECT_EQ("CX-ORD1", msg.detail().cl_cancel_id());
        EXPECT_TRUE(IsGuid(msg.detail().cancel_uuid()));
        if (c.attach) {
            EXPECT_EQ(2, msg.detail().ext_type()) << c.system_type;
            std::string text = ProtocDecode("biz_adapter.OrderDetailReq", msg.detail().ext_param());
            EXPECT_EQ(
                "market: 2\ncode: \"000001\"\nside: 2\norder_type: 1\nprice: 9900\nqty: 300\n",
                text);
        } else {
            EXPECT_EQ(0, msg.detail().ext_type()) << c.system_type;
            EXPECT_TRUE(msg.detail().ext_param().empty());
        }
    }
}

// The zeroed middle cancel is skipped for its empty order_id. The two cancels that are sent keep
// the "_0"/"_1" numbering by sent position, so target "3" is "_1", and the record counts 2.
TEST(OrderEntry, BatchCancelNumbersItsItems) {
    OrderSession t;
    CancelReq cancels[3] = {MakeCancel("1"), CancelReq{}, MakeCancel("3")};
    ASSERT_EQ(0, t.session->BatchCancel(cancels, 3, 4));
    EXPECT_STREQ("Invalid cancel[1], len(order_id):0", GetLastErrorInfo()->errmsg);
    zor::Htpp env = t.link->LastSent();
    EXPECT_EQ(900010, env.msgtype());
    auto msg = SentMessage<biz_adapter::BatchCancelRequest>(env);
    ASSERT_EQ(2, msg.details_size());
    EXPECT_EQ(env.msg_guid() + "_0", msg.details(0).cancel_uuid());
    EXPECT_EQ(env.msg_guid() + "_1", msg.details(1).cancel_uuid());
    EXPECT_EQ("3", msg.details(1).counter_id());
    BatchRspRecord rec{};
    ASSERT_TRUE(t.session->batch_rsp_map().Find(env.msg_guid(), &rec));
    EXPECT_EQ(2, rec.total_count);
}

// The cancel-all takes its code from the symbol but its market from req.market, and it refuses a
// symbol whose market prefix is unknown.
TEST(OrderEntry, CancelAll) {
    OrderSession t;
    t.link->connected = false;
    EXPECT_EQ(14001, t.session->BatchCancelAll(nullptr, 1));  // before the session check
    EXPECT_STREQ("Invalid param, cancels is null", GetLastErrorInfo()->errmsg);
    t.link->connected = true;

    BatchCancelAllReq req{};
    snprintf(req.cust_id, sizeof(req.cust_id), "CUST1");
    snprintf(req.secu_id, sizeof(req.secu_id), "A001");
    snprintf(req.symbol, sizeof(req.symbol), "SH.600000");
    req.market = 2;
    ASSERT_EQ(0, t.session->BatchCancelAll(&req, 6));
    zor::Htpp env = t.link->LastSent();
    EXPECT_EQ(900230, env.msgtype());
    auto msg = SentMessage<biz_adapter::BatchCancelAllRequest>(env);
    EXPECT_EQ("600000", msg.code());
    EXPECT_EQ(2, msg.market());  // the symbol's market only has to be valid
    EXPECT_EQ("CUST1", msg.cust_id());
    EXPECT_EQ("A001", msg.secu_id());

    // Only the prefix changes, so the refusal comes from the symbol's market part alone.
    snprintf(req.symbol, sizeof(req.symbol), "XX.600000");
    EXPECT_EQ(14001, t.session->BatchCancelAll(&req, 6));
    EXPECT_STREQ("Invalid market in symbol:XX.600000", GetLastErrorInfo()->errmsg);
}

}  // namespace
}  // namespace testing_support
}  // namespace ZOR

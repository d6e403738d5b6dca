// Operations of the fund, retained-account and total-asset rows over the fake
// link: each valid call queues its row's message, read back with protoc; each
// refused call leaves its code and whole text and sends nothing; and a
// success after a refusal leaves the thread's record clear.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "biz_adapter_boost.pb.h"
#include "ext_fixture.h"
#include "fund_samples.h"

namespace ZOR {
namespace ext_test {
namespace {

// Clears the whole array, then copies at most N bytes of the text. A text shorter than N keeps a
// terminating zero, while one of N bytes or more fills every byte and leaves none. Put into a
// char[4] with "SH" gives 'S', 'H', 0, 0.
template <size_t N>
void Put(char (&dst)[N], const std::string& text) {
    memset(dst, 0, N);
    memcpy(dst, text.data(), text.size() < N ? text.size() : N);
}

using Op = std::function<int(ExtTraderApi*, int request_id)>;

// One row per operation: the call that fills and sends its request, the msgtype and decoding type
// its single frame must carry, and the whole lines that must appear in protoc's text of that
// frame's data.
struct FundRequestRow {
    const char* name;
    Op call;
    // The msgtype the queued frame must carry; every row uses a 920xxx number except
    // QueryTotalFundAssetDetail, whose 900292 frame is decoded under the biz_adapter package.
    int msgtype;
    const char* type;                // package.Message protoc decodes the data as
    std::vector<std::string> lines;  // lines of protoc's text (nested ones indented)
};

// "基金" in UTF-8 as protoc prints it.
constexpr const char* kFundProtoc = "\\345\\237\\272\\351\\207\\221";
using fund_samples::kFundUtf8;

// Turns a fill step and a member-function pointer into an Op. Each run value-initialises a fresh
// Req on its own stack, lets fill set the row's few fields, and passes the request's address and
// the request id to the operation. Every field the row does not set is therefore zero, and nothing
// carries over from one run or row to the next.
template <typename Req>
Op WithReq(std::function<void(Req*)> fill,
           int (ExtTraderApi::*op)(Req*, int)) {
    return [fill, op](ExtTraderApi* api, int id) {
        Req req{};
        fill(&req);
        return (api->*op)(&req, id);
    };
}

// Builds the rows the send test walks through. gbk holds the fund text converted from UTF-8; the
// rows that put it in tsbz, pos_str or name expect the message to carry UTF-8, which protoc prints
// as the octal escapes in kFundProtoc. Symbols and market names are expected as numbers:
// "SH.600000" gives market 1 with code "600000", "SZ" gives market 2, "SH" gives market 1.
std::vector<FundRequestRow> ValidRows() {
    const std::string gbk = ToGbk(kFundUtf8);
    return {
        {"FundReDeposit",
         WithReq<FundReDepositReq>([](FundReDepositReq* r) { r->ta_code = 3; r->agent_id = 4; Put(r->cl_order_id, "R1"); },
                                   &ExtTraderApi::FundReDeposit),
         920002, "biz_adapter_boost.FundReDepositRequest",
         {"  agent_id: 4", "  ta_code: 3", "  cl_order_id: \"R1\""}},
        {"SZLOFDividendMethodSet",
         WithReq<SZLOFDividendMethodSetReq>([](SZLOFDividendMethodSetReq* r) { Put(r->symbol, "SH.600000"); r->divid_method = 2; },
                                            &ExtTraderApi::SZLOFDividendMethodSet),
         920060, "biz_adapter_boost.SZLOFDividendMethodSetRequest",
         {"  market: 1", "  code: \"600000\"", "divid_method: 2"}},
        {"PrivateOfferingPurchase",
         WithReq<PrivateOfferingPurchaseReq>([](PrivateOfferingPurchaseReq* r) { r->frozen_date = -1; r->share_class = -1; },
                                             &ExtTraderApi::PrivateOfferingPurchase),
         920012, "biz_adapter_boost.PrivateOfferingPurchaseRequest",
         {"  frozen_date: -1", "  share_class: -1"}},
        {"FundPurchase",
         WithReq<FundPurchaseReq>([gbk](FundPurchaseReq* r) { Put(r->tsbz, gbk); Put(r->ofcode, "000001"); r->order_amt = 100; },
                                  &ExtTraderApi::FundPurchase),
         920014, "biz_adapter_boost.FundPurchaseRequest",
         {std::string("  tsbz: \"") + kFundProtoc + "\"", "  ofcode: \"000001\"", "  order_amt: 100"}},
        {"FundRedeem",
         WithReq<FundRedeemReq>([](FundRedeemReq* r) { r->redeem_type = 2; Put(r->old_order_sno, "S1"); },
                                &ExtTraderApi::FundRedeem),
         920016, "biz_adapter_boost.FundRedeemRequest", {"  redeem_type: 2", "  old_order_sno: \"S1\""}},
        {"FundOrderCancel",
         WithReq<FundOrderCancelReq>([](FundOrderCancelReq* r) { Put(r->order_sno, "S2"); r->order_date = 20240101; },
                                     &ExtTraderApi::FundOrderCancel),
         920018, "biz_adapter_boost.FundOrderCancelRequest", {"  order_sno: \"S2\"", "  order_date: 20240101"}},
        {"FundTransform",
         WithReq<FundTransformReq>([](FundTransformReq* r) { Put(r->other_security_id, "000009"); },
                                   &ExtTraderApi::FundTransform),
         920020, "biz_adapter_boost.FundTransformRequest", {"other_security_id: \"000009\""}},
        {"FundSetBonusType",
         WithReq<FundSetBonusTypeReq>([](FundSetBonusTypeReq* r) { r->divid_method = 1; r->divid_ratio = 50; },
                                      &ExtTraderApi::FundSetBonusType),
         920022, "biz_adapter_boost.FundSetBonusTypeRequest", {"divid_method: 1", "divid_ratio: 50"}},
        {"QueryFundBonusType", [](ExtTraderApi* api, int id) { return api->QueryFundBonusType(id); }, 920038,
         "biz_adapter_boost.QueryFundBonusTypeRequest", {"fix_param {"}},
        {"QueryOfOrder",
         WithReq<QueryOfOrderReq>([](QueryOfOrderReq* r) { r->count = 10; Put(r->post_str, "p"); },
                                  &ExtTraderApi::QueryOfOrder),
         920046, "biz_adapter_boost.QueryOfOrderRequest", {"count: 10", "post_str: \"p\""}},
        {"QueryOfPosition",
         WithReq<QueryOfPositionReq>([](QueryOfPositionReq* r) { r->count = 11; }, &ExtTraderApi::QueryOfPosition),
         920048, "biz_adapter_boost.QueryOfPositionRequest", {"count: 11"}},
        {"QueryFundMarketData",
         WithReq<QueryFundMarketDataReq>([gbk](QueryFundMarketDataReq* r) { Put(r->pos_str, gbk); r->query_flag = '1'; },
                                         &ExtTraderApi::QueryFundMarketData),
         920044, "biz_adapter_boost.QueryFundMarketDataRequest",
         {std::string("pos_str: \"") + kFundProtoc + "\"", "query_flag: \"1\""}},
        {"CreatFundAccount",
         WithReq<CreatFundAccountReq>([gbk](CreatFundAccountReq* r) { Put(r->name, gbk); Put(r->mobil_no, "139"); },
                                      &ExtTraderApi::CreatFundAccount),
         920032, "biz_adapter_boost.CreatFundAccountRequest",
         {std::string("name: \"") + kFundProtoc + "\"", "mobil_no: \"139\""}},
        {"QueryFundAccountInfo",
         WithReq<QueryFundAccountInfoReq>([](QueryFundAccountInfoReq* r) { r->query_flag = '\0'; r->query_num = 3; },
                                          &ExtTraderApi::QueryFundAccountInfo),
         920036, "biz_adapter_boost.QueryFundAccountInfoRequest", {"query_flag: \"\\000\"", "query_num: 3"}},
        {"QueryRetainedTotalAssets",
         WithReq<QueryRetainedTotalAssetsReq>([](QueryRetainedTotalAssetsReq* r) { r->currency_type = 2; },
                                              &ExtTraderApi::QueryRetainedTotalAssets),
         920070, "biz_adapter_boost.QueryRetainedTotalAssetsRequest", {"currency_type: 2"}},
        {"QueryRetainedTotalAssetsType",
         WithReq<QueryRetainedTotalAssetsTypeReq>([](QueryRetainedTotalAssetsTypeReq* r) { r->currency_type = 1; },
                                                  &ExtTraderApi::QueryRetainedTotalAssetsType),
         920072, "biz_adapter_boost.QueryRetainedTotalAssetsTypeRequest", {"currency_type: 1"}},
        {"QueryFundByRetained",
         WithReq<QueryFundByRetainedReq>([](QueryFundByRetainedReq* r) { r->currency_type = 3; },
                                         &ExtTraderApi::QueryFundByRetained),
         920074, "biz_adapter_boost.QueryFundByRetainedRequest", {"currency_type: 3"}},
        {"QueryPositionListByRetained",
         WithReq<QueryPositionListByRetainedReq>([](QueryPositionListByRetainedReq* r) { Put(r->market, "SZ"); r->qry_num = 500; },
                                                 &ExtTraderApi::QueryPositionListByRetained),
         920076, "biz_adapter_boost.QueryPositionListByRetainedRequest", {"market: 2", "qry_num: 500"}},
        {"QueryOrderListByRetained",
         WithReq<QueryOrderListByRetainedReq>([](QueryOrderListByRetainedReq* r) { Put(r->code, "600000"); r->qry_num = 1; },
                                              &ExtTraderApi::QueryOrderListByRetained),
         920078, "biz_adapter_boost.QueryOrderListByRetainedRequest", {"code: \"600000\"", "qry_num: 1"}},
        {"QueryRetainedCancelOrderList",
         WithReq<QueryRetainedCancelOrderListReq>([](QueryRetainedCancelOrderListReq* r) {
             // This row expects currency_type 2 to arrive as the text field currency_types "2",
             // and bjsflag 'Y' to arrive as "0".
             r->currency_type = 2; r->bjsflag = 'Y'; r->qry_num = 5; },
                                                  &ExtTraderApi::QueryRetainedCancelOrderList),
         920082, "biz_adapter_boost.QueryRetainedCancelOrderListRequest",
         {"currency_types: \"2\"", "bjsflag: \"0\"", "qry_num: 5"}},
        {"QueryRetainedTradeList",
         WithReq<QueryRetainedTradeListReq>([](QueryRetainedTradeListReq* r) { Put(r->symbol, "SZ.000001"); r->qry_num = 5; },
                                            &ExtTraderApi::QueryRetainedTradeList),
         920084, "biz_adapter_boost.QueryRetainedTradeListRequest", {"market: 2", "stk_code: \"000001\""}},
        {"QueryRetainedTradeListTotal",
         WithReq<QueryRetainedTradeListTotalReq>([](QueryRetainedTradeListTotalReq* r) {
             // Here bjsflag '1' is expected unchanged and currency_type 1 as currency_types "1";
             // qry_num is set to 5 but is not among the checked lines.
             r->bjsflag = '1'; r->currency_type = 1; r->qry_num = 5; },
                                                 &ExtTraderApi::QueryRetainedTradeListTotal),
         920086, "biz_adapter_boost.QueryRetainedTradeListTotalRequest", {"bjsflag: \"1\"", "currency_types: \"1\""}},
        {"QueryTotalFundAssetDetail",
         WithReq<QueryTotalFundAssetDetailReq>([](QueryTotalFundAssetDetailReq* r) { r->currency_type = 1; Put(r->market, "SH"); },
                                               &ExtTraderApi::QueryTotalFundAssetDetail),
         900292, "biz_adapter.QueryTotalFundAssetDetailRequest", {"currency_type: 1", "market: 1"}},
        {"QueryFundConfirmInfoJZ",
         WithReq<QueryFundConfirmInfoJZReq>([](QueryFundConfirmInfoJZReq* r) { r->count = 500; r->tsbztype = 'a'; },
                                            &ExtTraderApi::QueryFundConfirmInfoJZ),
         920088, "biz_adapter_boost.QueryFundConfirmInfoJZRequest", {"count: 500", "tsbztype: \"a\""}},
        {"QueryFundSettleMent",
         WithReq<QueryFundSettleMentReq>([](QueryFundSettleMentReq* r) { r->count = 1; r->settledate = 20240105; },
                                         &ExtTraderApi::QueryFundSettleMent),
         920090, "biz_adapter_boost.QueryFundSettleMentRequest", {"count: 1", "settledate: 20240105"}},
        {"QueryFundHisTransac",
         WithReq<QueryFundHisTransacReq>([](QueryFundHisTransacReq* r) { r->count = 2; r->trdid = 22; },
                                         &ExtTraderApi::QueryFundHisTransac),
         920092, "biz_adapter_boost.QueryFundHisTransacRequest", {"count: 2", "trdid: 22"}},
        {"SignFundRiskGgreement",
         WithReq<SignFundRiskGgreementReq>([](SignFundRiskGgreementReq* r) { r->tacode = 7; Put(r->ofcode, "000004"); },
                                           &ExtTraderApi::SignFundRiskGgreement),
         920094, "biz_adapter_boost.SignFundRiskGgreementRequest", {"tacode: 7", "ofcode: \"000004\""}},
    };
}

// Every operation queues its row's message with the mapped fields; after a
// refusal on the same thread, the success leaves the record clear.
TEST(FundRetainedOperations, EachValidCallSendsItsRowsMessage) {
    // t.api is the interface under test and t.link the fake link, whose Sent() lists the queued
    // frames and ClearSent() drops them.
    ExtApiUnderTest t;
    const std::vector<FundRequestRow> rows = ValidRows();
    // Pins the table at 27 rows, so a row dropped from ValidRows fails here instead of leaving an
    // operation untested.
    ASSERT_EQ(rows.size(), 27u);
    // Request ids rise from 301, one per row, and each must come back as the seqno of that row's
    // frame.
    int id = 300;
    for (const FundRequestRow& row : rows) {
        // Names the row in every failure reported during this iteration.
        SCOPED_TRACE(row.name);
        // A zeroed SignFundRiskGgreement request is refused for tacode 0 and leaves an error in
        // the thread's record. The valid call that follows must then reset errcode to 0 and errmsg
        // to empty, not merely return 0.
        SignFundRiskGgreementReq refused{};
        ASSERT_EQ(t.api->SignFundRiskGgreement(&refused, 1), kErrInvalidParam);
        // The refusal queues nothing, but clearing here makes the single-frame check below count
        // only the valid call's frame.
        t.link->ClearSent();
        // On failure, the recorded message is printed next to the return value.
        ASSERT_EQ(row.call(t.api, ++id), 0) << GetLastErrorInfo()->errmsg;
        EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
        EXPECT_STREQ(GetLastErrorInfo()->errmsg, "");
        std::vector<zor::Htpp> sent = t.link->Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].msgtype(), row.msgtype);
        EXPECT_EQ(sent[0].seqno(), id);
        // The leading newline lets the search for "\n" + line + "\n" match whole lines, the first
        // line of protoc's output included. As a result, a line such as "count: 1" cannot be found
        // inside "count: 10".
        const std::string text = "\n" + ProtocDecode(row.type, sent[0].data());
        // Every request must carry a fix_param block, including QueryFundBonusType, which takes no
        // request struct.
        EXPECT_NE(text.find("fix_param {"), std::string::npos) << text;
        for (const std::string& line : row.lines)
            EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << "missing: " << line << "\n" << text;
    }
}

// True only for exactly 36 characters with '-' at indexes 8, 13, 18 and 23 and a lowercase hex
// digit at every other index. Uppercase hex digits, braces or any other length fail.
bool IsDashedUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = s[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Fund orders and the listed-fund dividend method carry a fresh order UUID;
// the re-deposit carries none (the others have no such field).
TEST(FundRetainedOperations, FundOrdersCarryAFreshDashedUuid) {
    // Every request here is all zeros and each call must still succeed. The frames are read back
    // in call order, so sent[i] belongs to the call with request id i + 1.
    ExtApiUnderTest t;
    FundPurchaseReq p{};
    ASSERT_EQ(t.api->FundPurchase(&p, 1), 0);
    // The two purchases send identical requests, yet their UUIDs must differ, which is checked
    // below.
    ASSERT_EQ(t.api->FundPurchase(&p, 2), 0);
    PrivateOfferingPurchaseReq po{};
    ASSERT_EQ(t.api->PrivateOfferingPurchase(&po, 3), 0);
    FundRedeemReq r{};
    ASSERT_EQ(t.api->FundRedeem(&r, 4), 0);
    FundOrderCancelReq c{};
    ASSERT_EQ(t.api->FundOrderCancel(&c, 5), 0);
    SZLOFDividendMethodSetReq s{};
    ASSERT_EQ(t.api->SZLOFDividendMethodSet(&s, 6), 0);
    FundReDepositReq d{};
    ASSERT_EQ(t.api->FundReDeposit(&d, 7), 0);
    std::vector<zor::Htpp> sent = t.link->Sent();
    ASSERT_EQ(sent.size(), 7u);
    std::vector<std::string> uuids;
    biz_adapter_boost::FundPurchaseRequest m1, m2;
    ASSERT_TRUE(m1.ParseFromString(sent[0].data()) && m2.ParseFromString(sent[1].data()));
    uuids.push_back(m1.detail().order_uuid());
    uuids.push_back(m2.detail().order_uuid());
    biz_adapter_boost::PrivateOfferingPurchaseRequest m3;
    ASSERT_TRUE(m3.ParseFromString(sent[2].data()));
    uuids.push_back(m3.detail().order_uuid());
    biz_adapter_boost::FundRedeemRequest m4;
    ASSERT_TRUE(m4.ParseFromString(sent[3].data()));
    uuids.push_back(m4.detail().order_uuid());
    biz_adapter_boost::FundOrderCancelRequest m5;
    ASSERT_TRUE(m5.ParseFromString(sent[4].data()));
    uuids.push_back(m5.detail().order_uuid());
    biz_adapter_boost::SZLOFDividendMethodSetRequest m6;
    ASSERT_TRUE(m6.ParseFromString(sent[5].data()));
    uuids.push_back(m6.detail().order_uuid());
    // The six order frames must hold well-formed UUIDs; the re-deposit's field, read below, must
    // be empty.
    for (const std::string& u : uuids) EXPECT_TRUE(IsDashedUuid(u)) << u;
    EXPECT_NE(uuids[0], uuids[1]);
    biz_adapter_boost::FundReDepositRequest m7;
    ASSERT_TRUE(m7.ParseFromString(sent[6].data()));
    EXPECT_EQ(m7.detail().order_uuid(), "");
    // With a zeroed symbol, the dividend-method request is still sent, with market 0 and an empty
    // secuid.
    EXPECT_EQ(m6.detail().market(), 0);
    EXPECT_EQ(m6.detail().secuid(), "");
}

// A call that must be refused, the errcode it must both return and record, and the exact errmsg
// text, trailing spaces included.
struct FailRow {
    const char* name;
    std::function<int(ExtTraderApi*)> call;
    int code;
    std::string text;
};

TEST(FundRetainedOperations, RefusalsSendNothing) {
    ExtApiUnderTest t;
    // The rows also fix the order and limits of the checks. A zeroed SignFundRiskGgreement request
    // reports tacode rather than ofcode. A count of 0 is invalid (14001) and 501 is too many
    // (14027), while 500 passes in the send test. A symbol without the market prefix and a null
    // request are refused before sending.
    const std::vector<FailRow> rows = {
        {"tacode before ofcode", [](ExtTraderApi* api) { SignFundRiskGgreementReq r{}; return api->SignFundRiskGgreement(&r, 1); },
         14001, "Invalid param, req.tacode <= 0"},
        {"ofcode empty", [](ExtTraderApi* api) { SignFundRiskGgreementReq r{}; r.tacode = 1; return api->SignFundRiskGgreement(&r, 1); },
         14001, "Invalid param, req.ofcode is empty"},
        {"currency 4", [](ExtTraderApi* api) { QueryTotalFundAssetDetailReq r{}; r.currency_type = 4; return api->QueryTotalFundAssetDetail(&r, 1); },
         14001, "Invalid param, currency_type:4 "},
        {"unknown market", [](ExtTraderApi* api) { QueryTotalFundAssetDetailReq r{}; Put(r.market, "XY"); return api->QueryTotalFundAssetDetail(&r, 1); },
         14001, "Invalid market param:XY"},
        {"count 0", [](ExtTraderApi* api) { QueryFundConfirmInfoJZReq r{}; return api->QueryFundConfirmInfoJZ(&r, 1); },
         14001, "Invalid param, query_num:0 <= 0"},
        {"count 501", [](ExtTraderApi* api) { QueryFundHisTransacReq r{}; r.count = 501; return api->QueryFundHisTransac(&r, 1); },
         14027, "Exceed max num, query_num:501 > max:500"},
        {"qry_num 501", [](ExtTraderApi* api) { QueryRetainedTradeListReq r{}; r.qry_num = 501; return api->QueryRetainedTradeList(&r, 1); },
         14027, "Exceed max num, query_num:501 > max:500"},
        {"symbol", [](ExtTraderApi* api) { SZLOFDividendMethodSetReq r{}; Put(r.symbol, "600000"); return api->SZLOFDividendMethodSet(&r, 1); },
         14001, "Invalid symbol:600000, format is market.code, for example SH.600000"},
        {"null", [](ExtTraderApi* api) { return api->FundPurchase(nullptr, 1); }, 14001, "Invalid param, req is null"},
    };
    // Each row checks the return value, the recorded code and the whole recorded text; the
    // std::string comparison reads errmsg up to its terminating zero.
    for (const FailRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(t.api), row.code);
        EXPECT_EQ(GetLastErrorInfo()->errcode, row.code);
        EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg), row.text);
    }
    // A single check after all nine refusals: none of them may have queued a frame on the link.
    EXPECT_TRUE(t.link->Sent().empty());
}

}  // namespace
}  // namespace ext_test
}  // namespace ZOR

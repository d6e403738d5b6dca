// Request builders of the fund, retained-account and total-asset operations:
// refusals with their codes and whole texts, the mapping of each struct onto
// its generated request class, and reads bounded by the declared widths.
#include "3rd_tdapi/ext/fund_retained_requests.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "fund_samples.h"

namespace ZOR {
namespace fund_retained {
namespace {

namespace pb = biz_adapter_boost;

// "基金" in UTF-8 and in the ANSI code page (CP936, as iconv writes it).
using fund_samples::kFundUtf8;
const std::string kFundAnsi = "\xBB\xF9\xBD\xF0";

// Zero-fills the whole array, then copies at most N bytes. A text of N or more bytes leaves no
// NUL: Put on a char[3] with "SH" gives 'S','H',0, but a three-byte text fills all three slots.
template <size_t N>
void Put(char (&dst)[N], const std::string& text) {
    memset(dst, 0, N);
    memcpy(dst, text.data(), text.size() < N ? text.size() : N);
}

// Each test gets a new fixture object, so uuids_drawn_ and secuid_markets_ start empty in every
// test, and ctx_'s callables capture this fixture's own counters.
class FundRetainedRequests : public ::testing::Test {
protected:
    // Runs once for the suite. It loads the market code table under the session's login_mutex only
    // when the table is still empty; the tests expect "SH" to resolve to 1 and "SZ" to 2.
    static void SetUpTestSuite() {
        std::lock_guard<std::mutex> lock(SessionProcess().login_mutex);
        if (SessionProcess().market_codes.empty()) MarketCodeTable();
    }
    // Clears the error slot so that assertions expecting errcode 0 see only the builds made by the
    // current test.
    void SetUp() override { ClearLastError(); }

    // Counts calls to the UUID callable. Tests compare it with zero to tell which builders drew an
    // order UUID and which did not.
    int uuids_drawn_ = 0;
    // Records, in call order, each market passed to the secuid lookup. The listed-fund test
    // expects {1, 0} after a "SH" build and an empty-symbol build.
    std::vector<int32_t> secuid_markets_;
    RequestContext ctx_{[this] { return "uuid-" + std::to_string(++uuids_drawn_); },
                        [this](int32_t market) {
                            secuid_markets_.push_back(market);
                            // Only market 1 gets a secuid. An expected "A100" in a request
                            // therefore shows that the value came from this lookup with market 1.
                            return market == 1 ? std::string("A100") : std::string();
                        },
                        [](const char*, const char* text, size_t n, std::string* out) {
                            *out = Utf8Text(std::string(text, n));
                            // Zero tells the builder the conversion succeeded, so the build
                            // carries on with *out.
                            return 0;
                        }};
};

// A shareholder account the session refuses (a copy that stands for several
// accounts) stops the account opening with the session's code and text.
TEST_F(FundRetainedRequests, ARefusedShareholderAccountStopsTheBuild) {
    // Each shareholder field is refused on its own pass, so both must go through the converter and
    // either one alone must stop the build.
    for (const char* field : {"sh_secu_id", "sz_secu_id"}) {
        SCOPED_TRACE(field);
        // Overrides passed_back on a copy only. The UUID and secuid callables in the copy still
        // capture this fixture, so they share its counters.
        RequestContext ctx = ctx_;
        // Passes every other field through unchanged. For the named field it returns RaiseError's
        // code, which the builder is expected to hand back as its own result.
        ctx.passed_back = [field](const char* name, const char* text, size_t n, std::string* out) {
            // Matching on the first argument requires the builder to pass the struct field's own
            // name, such as "sh_secu_id", as that argument.
            if (strcmp(name, field) != 0) {
                out->assign(text, n);
                return 0;
            }
            return RaiseError(kErrInvalidParam, "Invalid param, %s refused", name);
        };
        // Only the two shareholder arrays hold text; every other field stays zero or empty.
        CreatFundAccountReq a{};
        Put(a.sh_secu_id, "A?");
        Put(a.sz_secu_id, "B?");
        pb::CreatFundAccountRequest am;
        // Resets the error slot so that the errmsg compared below comes from this build alone.
        ClearLastError();
        // The expected code is the converter's, not one chosen by the builder, and the text keeps
        // the converter's wording, such as "Invalid param, sz_secu_id refused".
        EXPECT_EQ(BuildCreatFundAccount(a, ctx, &am), kErrInvalidParam);
        EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg), std::string("Invalid param, ") + field + " refused");
    }
}

// ---------------- refusals ----------------

struct Refusal {
    // Label shown through SCOPED_TRACE when a row fails.
    const char* name;
    // Runs one build against the given context and returns only its result code.
    std::function<int(const RequestContext&)> call;
    // Expected both as the return value and as the session's errcode.
    int code;
    // The whole expected errmsg, trailing spaces included.
    std::string text;
};

// Turns a builder and a field-setting lambda into the uniform callable a Refusal holds. Template
// arguments are spelled out at each use because a lambda cannot deduce std::function's parameters.
template <typename Req, typename Msg>
std::function<int(const RequestContext&)> Call(int (*build)(const Req&, const RequestContext&, Msg*),
                                               std::function<void(Req*)> fill) {
    return [build, fill](const RequestContext& ctx) {
        // Value-initialisation zeroes the struct, so every field the lambda leaves alone is 0 or
        // an empty array.
        Req req{};
        fill(&req);
        Msg msg;
        // The built message is thrown away; only the code matters to a refusal row.
        return build(req, ctx, &msg);
    };
}

// Check order shows in the rows. A dot-less symbol with currency 9 reports the symbol, so the
// symbol is checked before the currency. Currency 7 with qry_num 0 reports the currency, so the
// currency is checked before the count.
TEST_F(FundRetainedRequests, RefusalsCarryTheirCodeAndWholeText) {
    // 33 'x' bytes, the whole symbol array. The expected text holds all 33, so the builder reads a
    // symbol without NUL up to its declared width and no further.
    const std::string bad_symbol(33, 'x');
    const std::vector<Refusal> rows = {
        {"risk agreement tacode 0, ofcode empty",
         Call<SignFundRiskGgreementReq, pb::SignFundRiskGgreementRequest>(
             BuildSignFundRiskGgreement, [](SignFundRiskGgreementReq*) {}),
         14001, "Invalid param, req.tacode <= 0"},
        {"risk agreement tacode negative",
         Call<SignFundRiskGgreementReq, pb::SignFundRiskGgreementRequest>(
             BuildSignFundRiskGgreement,
             [](SignFundRiskGgreementReq* r) {
                 // A negative tacode with a valid ofcode gives the same "<= 0" text as zero, so a
                 // single test covers both.
                 r->tacode = -5;
                 // Ofcode is valid here, so the refusal can come only from tacode.
                 Put(r->ofcode, "000001");
             }),
         14001, "Invalid param, req.tacode <= 0"},
        {"risk agreement ofcode empty",
         Call<SignFundRiskGgreementReq, pb::SignFundRiskGgreementRequest>(
             BuildSignFundRiskGgreement, [](SignFundRiskGgreementReq* r) { r->tacode = 1; }),
         14001, "Invalid param, req.ofcode is empty"},
        {"total assets currency 4",
         Call<QueryTotalFundAssetDetailReq, biz_adapter::QueryTotalFundAssetDetailRequest>(
             BuildQueryTotalFundAssetDetail,
             [](QueryTotalFundAssetDetailReq* r) { r->currency_type = 4; }),
         14001, "Invalid param, currency_type:4 "},
        {"total assets unknown market",
         Call<QueryTotalFundAssetDetailReq, biz_adapter::QueryTotalFundAssetDetailRequest>(
             BuildQueryTotalFundAssetDetail,
             [](QueryTotalFundAssetDetailReq* r) { Put(r->market, "XX"); }),
         14001, "Invalid market param:XX"},
        {"total assets market without NUL",
         Call<QueryTotalFundAssetDetailReq, biz_adapter::QueryTotalFundAssetDetailRequest>(
             BuildQueryTotalFundAssetDetail,
             [](QueryTotalFundAssetDetailReq* r) { memset(r->market, 'M', sizeof(r->market)); }),
         14001, "Invalid market param:MMMMMMMMM"},
        {"confirmations count 0",
         Call<QueryFundConfirmInfoJZReq, pb::QueryFundConfirmInfoJZRequest>(
             BuildQueryFundConfirmInfoJZ, [](QueryFundConfirmInfoJZReq*) {}),
         14001, "Invalid param, query_num:0 <= 0"},
        {"settlements count 501",
         Call<QueryFundSettleMentReq, pb::QueryFundSettleMentRequest>(
             BuildQueryFundSettleMent, [](QueryFundSettleMentReq* r) { r->count = 501; }),
         14027, "Exceed max num, query_num:501 > max:500"},
        {"history count -1",
         Call<QueryFundHisTransacReq, pb::QueryFundHisTransacRequest>(
             BuildQueryFundHisTransac, [](QueryFundHisTransacReq* r) { r->count = -1; }),
         14001, "Invalid param, query_num:-1 <= 0"},
        {"retained positions qry_num 0",
         Call<QueryPositionListByRetainedReq, pb::QueryPositionListByRetainedRequest>(
             BuildQueryPositionListByRetained, [](QueryPositionListByRetainedReq*) {}),
         14001, "Invalid param, query_num:0 <= 0"},
        {"retained positions unknown market",
         Call<QueryPositionListByRetainedReq, pb::QueryPositionListByRetainedRequest>(
             BuildQueryPositionListByRetained,
             [](QueryPositionListByRetainedReq* r) {
                 // A valid count lets the build get as far as the market check.
                 r->qry_num = 10;
                 // An unknown market name is echoed in the message as written: "Invalid market
                 // param:ZZ".
                 Put(r->market, "ZZ");
             }),
         14001, "Invalid market param:ZZ"},
        {"retained orders qry_num 501",
         Call<QueryOrderListByRetainedReq, pb::QueryOrderListByRetainedRequest>(
             BuildQueryOrderListByRetained,
             [](QueryOrderListByRetainedReq* r) { r->qry_num = 501; }),
         14027, "Exceed max num, query_num:501 > max:500"},
        {"cancel list symbol without dot before a bad currency",
         Call<QueryRetainedCancelOrderListReq, pb::QueryRetainedCancelOrderListRequest>(
             BuildQueryRetainedCancelOrderList,
             [](QueryRetainedCancelOrderListReq* r) {
                 // There is no dot, so the symbol cannot be split into market and code.
                 Put(r->symbol, "600000");
                 // Currency 9 would also be refused, but the expected text names the symbol.
                 r->currency_type = 9;
             }),
         14001, "Invalid symbol:600000, format is market.code, for example SH.600000"},
        {"cancel list currency before qry_num",
         Call<QueryRetainedCancelOrderListReq, pb::QueryRetainedCancelOrderListRequest>(
             BuildQueryRetainedCancelOrderList,
             [](QueryRetainedCancelOrderListReq* r) { r->currency_type = 7; }),
         14001, "Invalid param, currency_type:7 "},
        {"cancel list qry_num",
         Call<QueryRetainedCancelOrderListReq, pb::QueryRetainedCancelOrderListRequest>(
             BuildQueryRetainedCancelOrderList, [](QueryRetainedCancelOrderListReq*) {}),
         14001, "Invalid param, query_num:0 <= 0"},
        {"trade list unknown market in symbol",
         Call<QueryRetainedTradeListReq, pb::QueryRetainedTradeListRequest>(
             BuildQueryRetainedTradeList,
             [](QueryRetainedTradeListReq* r) {
                 // This symbol has the dot, so the split succeeds and the failure comes from "XX"
                 // not being a known market.
                 Put(r->symbol, "XX.600000");
                 // A valid count leaves the market as the only bad field.
                 r->qry_num = 1;
             }),
         14001, "Invalid market in symbol:XX.600000"},
        {"trade totals currency -1",
         Call<QueryRetainedTradeListTotalReq, pb::QueryRetainedTradeListTotalRequest>(
             BuildQueryRetainedTradeListTotal,
             [](QueryRetainedTradeListTotalReq* r) {
                 // Negative currency codes are refused with the same "currency_type:N " wording as
                 // 4 and 7.
                 r->currency_type = -1;
                 // A valid count makes sure the refusal comes from the currency alone.
                 r->qry_num = 1;
             }),
         14001, "Invalid param, currency_type:-1 "},
        {"listed fund unknown market",
         Call<SZLOFDividendMethodSetReq, pb::SZLOFDividendMethodSetRequest>(
             BuildSZLOFDividendMethodSet,
             [](SZLOFDividendMethodSetReq* r) { Put(r->symbol, "SHX.600000"); }),
         14001, "Invalid market in symbol:SHX.600000"},
        {"listed fund symbol without NUL",
         Call<SZLOFDividendMethodSetReq, pb::SZLOFDividendMethodSetRequest>(
             BuildSZLOFDividendMethodSet,
             [](SZLOFDividendMethodSetReq* r) { memset(r->symbol, 'x', sizeof(r->symbol)); }),
         14001, "Invalid symbol:" + bad_symbol + ", format is market.code, for example SH.600000"},
    };
    // For every row: clear the error slot, build, then check that the return code, errcode and
    // whole errmsg all agree with the row.
    for (const Refusal& row : rows) {
        SCOPED_TRACE(row.name);
        ClearLastError();
        EXPECT_EQ(row.call(ctx_), row.code);
        EXPECT_EQ(GetLastErrorInfo()->errcode, row.code);
        EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg), row.text);
    }
    // No refused build may reach the UUID source. The listed-fund builder draws one when it
    // succeeds (uuid-1 further down), so its refusals must come before that draw.
    EXPECT_EQ(uuids_drawn_, 0) << "a refused order drew a UUID";
}

// ---------------- mapping ----------------

TEST_F(FundRetainedRequests, FundOrdersDrawAFreshUuidAndSendTextsAsUtf8) {
    // Purchase with every field set to a different value, so that any field swap shows up as a
    // mismatch.
    FundPurchaseReq p{};
    p.ta_code = 98;
    Put(p.trans_account, "T01");
    Put(p.ta_account, "TA1");
    Put(p.ofcode, "000001");
    // A negative share_class is expected back unchanged, not clamped.
    p.share_class = -1;
    p.order_side = 1;
    p.order_type = 2;
    p.order_amt = 1000000;
    p.fund_order_qty = 5000;
    p.tsbz_type = 3;
    // An ANSI remark must arrive as kFundUtf8, which proves it went through the context's
    // converter.
    Put(p.tsbz, kFundAnsi);
    p.pass_flag = 1;
    Put(p.ctrl_kinds, "K");
    // ASCII and ANSI bytes mixed in one field; the whole field is converted, giving "C" followed
    // by kFundUtf8.
    Put(p.cl_order_id, "C" + kFundAnsi);
    pb::FundPurchaseRequest first, second;
    // Builds the same struct twice to show that a UUID is drawn on every build: first gets uuid-1
    // and second gets uuid-2.
    ASSERT_EQ(BuildFundPurchase(p, ctx_, &first), 0);
    ASSERT_EQ(BuildFundPurchase(p, ctx_, &second), 0);
    const pb::FundPurchaseDetail& d = first.detail();
    EXPECT_EQ(d.ta_code(), 98);
    EXPECT_EQ(d.trans_account(), "T01");
    EXPECT_EQ(d.ta_account(), "TA1");
    EXPECT_EQ(d.ofcode(), "000001");
    EXPECT_EQ(d.share_class(), -1);
    EXPECT_EQ(d.order_side(), 1);
    EXPECT_EQ(d.order_type(), 2);
    EXPECT_EQ(d.order_amt(), 1000000);
    EXPECT_EQ(d.fund_order_qty(), 5000);
    EXPECT_EQ(d.tsbz_type(), 3);
    EXPECT_EQ(d.tsbz(), kFundUtf8);
    EXPECT_EQ(d.pass_flag(), 1);
    EXPECT_EQ(d.ctrl_kinds(), "K");
    EXPECT_EQ(d.cl_order_id(), "C" + kFundUtf8);
    EXPECT_EQ(d.order_uuid(), "uuid-1");
    EXPECT_EQ(second.detail().order_uuid(), "uuid-2");
    // Fields left zero in the struct arrive as an empty text and 0.
    EXPECT_TRUE(d.bank_code().empty() && d.cl_order_date() == 0);

    PrivateOfferingPurchaseReq po{};
    // A negative frozen_date is copied as is.
    po.frozen_date = -1;
    po.frozen_no = 77;
    Put(po.cl_order_id, "P1");
    pb::PrivateOfferingPurchaseRequest pom;
    ASSERT_EQ(BuildPrivateOfferingPurchase(po, ctx_, &pom), 0);
    EXPECT_EQ(pom.detail().frozen_date(), -1);
    EXPECT_EQ(pom.detail().frozen_no(), 77);
    EXPECT_EQ(pom.detail().cl_order_id(), "P1");
    // The fixture counter carries across builders within one test, so the third draw of this test
    // is uuid-3.
    EXPECT_EQ(pom.detail().order_uuid(), "uuid-3");

    FundRedeemReq r{};
    Put(r.old_order_sno, "S9");
    // An eight-digit integer copied as is, with no date parsing.
    r.old_order_date = 20240102;
    r.redeem_type = 2;
    r.share_class = 7;
    pb::FundRedeemRequest rm;
    ASSERT_EQ(BuildFundRedeem(r, ctx_, &rm), 0);
    EXPECT_EQ(rm.detail().old_order_sno(), "S9");
    EXPECT_EQ(rm.detail().old_order_date(), 20240102);
    EXPECT_EQ(rm.detail().redeem_type(), 2);
    EXPECT_EQ(rm.detail().share_class(), 7);
    // The fourth UUID drawn in this test.
    EXPECT_EQ(rm.detail().order_uuid(), "uuid-4");

    FundOrderCancelReq c{};
    Put(c.order_sno, "S10");
    c.order_date = 20240103;
    c.ta_code = 5;
    c.order_side = 3;
    pb::FundOrderCancelRequest cm;
    ASSERT_EQ(BuildFundOrderCancel(c, ctx_, &cm), 0);
    EXPECT_EQ(cm.detail().order_sno(), "S10");
    EXPECT_EQ(cm.detail().order_date(), 20240103);
    EXPECT_EQ(cm.detail().ta_code(), 5);
    EXPECT_EQ(cm.detail().order_side(), 3);
    // The fifth draw: cancellation orders also take a fresh UUID.
    EXPECT_EQ(cm.detail().order_uuid(), "uuid-5");
}

// Re-deposit, transform, bonus type, account opening and risk agreement succeed without any call
// to the UUID source.
TEST_F(FundRetainedRequests, SettingsAndAccountOpeningDrawNoUuid) {
    FundReDepositReq rd{};
    rd.ta_code = 3;
    Put(rd.security_id, "000002");
    rd.agent_id = 11;
    Put(rd.other_dbt_id, "D");
    Put(rd.other_org_id, "O");
    Put(rd.other_trans_account, "OT");
    rd.order_qty = 900;
    Put(rd.cl_order_id, "R1");
    pb::FundReDepositRequest rdm;
    ASSERT_EQ(BuildFundReDeposit(rd, ctx_, &rdm), 0);
    EXPECT_EQ(rdm.detail().agent_id(), 11);
    EXPECT_EQ(rdm.detail().security_id(), "000002");
    EXPECT_EQ(rdm.detail().other_trans_account(), "OT");
    EXPECT_EQ(rdm.detail().order_qty(), 900);
    EXPECT_EQ(rdm.detail().cl_order_id(), "R1");
    // Re-deposit's detail has an order_uuid field, but the field stays empty.
    EXPECT_TRUE(rdm.detail().order_uuid().empty());

    FundTransformReq t{};
    t.share_class = -1;
    t.redeem_type = 4;
    Put(t.old_order_sno, "OS");
    Put(t.other_security_id, "000003");
    pb::FundTransformRequest tm;
    ASSERT_EQ(BuildFundTransform(t, ctx_, &tm), 0);
    // Transform, bonus type, account opening and risk agreement fill top-level fields, with no
    // detail sub-message.
    EXPECT_EQ(tm.share_class(), -1);
    EXPECT_EQ(tm.redeem_type(), 4);
    EXPECT_EQ(tm.old_order_sno(), "OS");
    EXPECT_EQ(tm.other_security_id(), "000003");

    FundSetBonusTypeReq b{};
    b.divid_method = -2;
    // The value 123456789012 is larger than 32 bits, so it checks that the 64-bit width survives
    // the copy.
    b.divid_ratio = 123456789012LL;
    pb::FundSetBonusTypeRequest bm;
    ASSERT_EQ(BuildFundSetBonusType(b, ctx_, &bm), 0);
    EXPECT_EQ(bm.divid_method(), -2);
    EXPECT_EQ(bm.divid_ratio(), 123456789012LL);

    CreatFundAccountReq a{};
    // Four ANSI fields with different suffixes, so each must be converted and stored in its own
    // field.
    Put(a.name, kFundAnsi);
    Put(a.fullname, kFundAnsi + "1");
    Put(a.deputy_name, kFundAnsi + "2");
    Put(a.addr, kFundAnsi + "3");
    Put(a.id_no, "110");
    Put(a.call, "555");
    Put(a.email, "a@b");
    a.birth_day = 19800101;
    pb::CreatFundAccountRequest am;
    // ctx_'s converter accepts every field, and shareholder arrays left empty do not refuse the
    // build.
    ASSERT_EQ(BuildCreatFundAccount(a, ctx_, &am), 0);
    EXPECT_EQ(am.name(), kFundUtf8);
    EXPECT_EQ(am.fullname(), kFundUtf8 + "1");
    EXPECT_EQ(am.deputy_name(), kFundUtf8 + "2");
    EXPECT_EQ(am.addr(), kFundUtf8 + "3");
    EXPECT_EQ(am.id_no(), "110");
    EXPECT_EQ(am.call(), "555");
    EXPECT_EQ(am.email(), "a@b");
    EXPECT_EQ(am.birth_day(), 19800101);

    SignFundRiskGgreementReq s{};
    s.tacode = 12;
    Put(s.ofcode, "000004");
    pb::SignFundRiskGgreementRequest sm;
    ASSERT_EQ(BuildSignFundRiskGgreement(s, ctx_, &sm), 0);
    EXPECT_EQ(sm.tacode(), 12);
    EXPECT_EQ(sm.ofcode(), "000004");

    // None of the five builds in this test touched the UUID source.
    EXPECT_EQ(uuids_drawn_, 0);
    // Successful builds leave no error behind.
    EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
}

// A symbol "MK.CODE" is split into a market number and a code, and the secuid comes from the
// lookup. An empty symbol is not refused: it sends market 0.
TEST_F(FundRetainedRequests, ListedFundSplitsTheSymbolOrSendsMarketZero) {
    SZLOFDividendMethodSetReq q{};
    // "SH" resolves to market 1, the lookup gets 1 and returns "A100", and the code is the text
    // after the dot.
    Put(q.symbol, "SH.600000");
    q.divid_method = 2;
    pb::SZLOFDividendMethodSetRequest m;
    ASSERT_EQ(BuildSZLOFDividendMethodSet(q, ctx_, &m), 0);
    EXPECT_EQ(m.detail().market(), 1);
    EXPECT_EQ(m.detail().code(), "600000");
    EXPECT_EQ(m.detail().secuid(), "A100");
    // Dividend-method setting for listed funds draws an order UUID, unlike the settings in the
    // previous test.
    EXPECT_EQ(m.detail().order_uuid(), "uuid-1");
    EXPECT_EQ(m.divid_method(), 2);

    // An all-zero struct is accepted: market 0, empty code, and the lookup's empty answer for 0.
    SZLOFDividendMethodSetReq empty{};
    pb::SZLOFDividendMethodSetRequest e;
    ASSERT_EQ(BuildSZLOFDividendMethodSet(empty, ctx_, &e), 0);
    EXPECT_EQ(e.detail().market(), 0);
    EXPECT_EQ(e.detail().code(), "");
    EXPECT_EQ(e.detail().secuid(), "");
    EXPECT_EQ(e.detail().order_uuid(), "uuid-2");
    // The lookup is called once per build, even when the market is 0.
    EXPECT_EQ(secuid_markets_, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
}

// A char field becomes a one-character text. NUL gives a string of length 1 holding '\0', not an
// empty string.
TEST_F(FundRetainedRequests, OneCharacterCodesAreOneCharacterTexts) {
    struct Case {
        char flag;
        std::string sent;
    };
    const std::vector<Case> cases = {{'\0', std::string(1, '\0')}, {'1', "1"}, {'A', "A"}};
    for (const Case& c : cases) {
        QueryFundAccountInfoReq q{};
        q.query_flag = c.flag;
        pb::QueryFundAccountInfoRequest m;
        ASSERT_EQ(BuildQueryFundAccountInfo(q, ctx_, &m), 0);
        EXPECT_EQ(m.query_flag(), c.sent);
    }
    // A byte above 0x7F is no UTF-8 by itself: the request must still be
    // readable by the receiver.
    QueryFundSettleMentReq s{};
    s.count = 1;
    // The test does not fix which text is sent for this byte; it only requires a non-empty field
    // and a message that survives a serialize-and-parse round trip.
    s.qryflag = static_cast<char>(0xB0);
    pb::QueryFundSettleMentRequest sm;
    ASSERT_EQ(BuildQueryFundSettleMent(s, ctx_, &sm), 0);
    EXPECT_FALSE(sm.qryflag().empty());
    std::string wire;
    // Serialization must succeed with whatever text the builder chose.
    ASSERT_TRUE(sm.SerializeToString(&wire));
    pb::QueryFundSettleMentRequest back;
    // Parsing the bytes back must succeed, so the receiver can read the field.
    EXPECT_TRUE(back.ParseFromString(wire));
}

// Each query builder copies its numbers, one-character flags and texts into the same-named fields.
// Texts with ANSI bytes come out as UTF-8.
TEST_F(FundRetainedRequests, FundQueriesCarryEveryField) {
    QueryOfOrderReq o{};
    o.ta_code = 9;
    Put(o.ofcode, "F1");
    o.share_class = -1;
    o.trdid = 22;
    // 600 is above the 500 limit enforced for settlements and retained orders, but this builder is
    // expected to send it unchanged.
    o.count = 600;  // not checked
    o.tsbz_type = 1;
    Put(o.tsbz, kFundAnsi);
    Put(o.post_str, "p9");
    pb::QueryOfOrderRequest om;
    ASSERT_EQ(BuildQueryOfOrder(o, ctx_, &om), 0);
    EXPECT_EQ(om.ta_code(), 9);
    EXPECT_EQ(om.ofcode(), "F1");
    EXPECT_EQ(om.share_class(), -1);
    EXPECT_EQ(om.trdid(), 22);
    EXPECT_EQ(om.count(), 600);
    EXPECT_EQ(om.tsbz(), kFundUtf8);
    EXPECT_EQ(om.post_str(), "p9");

    QueryFundMarketDataReq md{};
    md.ta_code = 4;
    md.risk_level = 3;
    md.query_flag = '2';
    // A query_num of 0 is accepted for fund products, unlike confirmations, history and the
    // retained lists.
    md.query_num = 0;
    Put(md.pos_str, kFundAnsi);
    pb::QueryFundMarketDataRequest mdm;
    ASSERT_EQ(BuildQueryFundMarketData(md, ctx_, &mdm), 0);
    EXPECT_EQ(mdm.risk_level(), 3);
    EXPECT_EQ(mdm.query_flag(), "2");
    EXPECT_EQ(mdm.pos_str(), kFundUtf8);

    QueryFundConfirmInfoJZReq j{};
    Put(j.poststr, "ps");
    // 500 is the largest count accepted where the limit applies; 501 gives 14027.
    j.count = 500;
    j.enddate = 20240131;
    j.strdate = 20240101;
    j.tacode = 8;
    Put(j.taacc, "TA");
    Put(j.transacc, "TR");
    Put(j.ofcode, "OF");
    j.shareclass = 1;
    j.matchdate = 11;
    j.matchsno = 12;
    j.orderdate = 13;
    j.ordersno = 14;
    j.tsbztype = '3';
    // A NUL flag is sent as a one-byte string.
    j.qryflag = '\0';
    Put(j.tsbz, "T");
    pb::QueryFundConfirmInfoJZRequest jm;
    ASSERT_EQ(BuildQueryFundConfirmInfoJZ(j, ctx_, &jm), 0);
    EXPECT_EQ(jm.poststr(), "ps");
    EXPECT_EQ(jm.count(), 500);
    EXPECT_EQ(jm.enddate(), 20240131);
    EXPECT_EQ(jm.strdate(), 20240101);
    EXPECT_EQ(jm.matchdate(), 11);
    EXPECT_EQ(jm.matchsno(), 12);
    EXPECT_EQ(jm.orderdate(), 13);
    EXPECT_EQ(jm.ordersno(), 14);
    EXPECT_EQ(jm.tsbztype(), "3");
    EXPECT_EQ(jm.qryflag(), std::string(1, '\0'));
    EXPECT_EQ(jm.tsbz(), "T");

    QueryFundHisTransacReq h{};
    h.count = 1;
    h.trdid = 5;
    h.enddate = 2;
    h.strdate = 1;
    // Lowercase letters are copied byte for byte as one-character texts.
    h.tsbztype = 'a';
    h.qryflag = 'b';
    pb::QueryFundHisTransacRequest hm;
    ASSERT_EQ(BuildQueryFundHisTransac(h, ctx_, &hm), 0);
    EXPECT_EQ(hm.trdid(), 5);
    EXPECT_EQ(hm.enddate(), 2);
    EXPECT_EQ(hm.strdate(), 1);
    EXPECT_EQ(hm.tsbztype(), "a");
    EXPECT_EQ(hm.qryflag(), "b");

    QueryFundSettleMentReq st{};
    // Settlements refuse a zero count, so the smallest valid one is set.
    st.count = 1;
    st.settledate = 20240105;
    st.orderdate = 3;
    st.ordersno = 4;
    pb::QueryFundSettleMentRequest stm;
    ASSERT_EQ(BuildQueryFundSettleMent(st, ctx_, &stm), 0);
    EXPECT_EQ(stm.settledate(), 20240105);
    EXPECT_EQ(stm.orderdate(), 3);
    EXPECT_EQ(stm.ordersno(), 4);
}

TEST_F(FundRetainedRequests, RetainedQueriesAndTotalAssets) {
    QueryRetainedCancelOrderListReq c{};
    c.order_date = 20240201;
    // The currency number travels as text in currency_types: 2 becomes "2".
    c.currency_type = 2;
    Put(c.counter_order_id, "CO");
    // The expected bjsflag is "0" for 'Y', while '1' in the trade-totals case arrives as "1". The
    // value is derived, not copied, which is why the width test lists bjsflag as derived.
    c.bjsflag = 'Y';
    Put(c.pos_str, "p");
    c.qry_num = 500;
    pb::QueryRetainedCancelOrderListRequest cm;
    ASSERT_EQ(BuildQueryRetainedCancelOrderList(c, ctx_, &cm), 0);
    EXPECT_EQ(cm.order_date(), 20240201);
    EXPECT_EQ(cm.currency_types(), "2");
    // With an empty symbol the builder sends market 0 and an empty stk_code instead of refusing.
    EXPECT_EQ(cm.market(), 0);
    EXPECT_EQ(cm.stk_code(), "");
    EXPECT_EQ(cm.counter_order_id(), "CO");
    EXPECT_EQ(cm.bjsflag(), "0");
    EXPECT_EQ(cm.qry_num(), 500);

    QueryRetainedTradeListTotalReq tt{};
    // "SZ" resolves to market 2, and the code after the dot goes into stk_code.
    Put(tt.symbol, "SZ.000001");
    tt.currency_type = 3;
    tt.bjsflag = '1';
    tt.qry_num = 1;
    pb::QueryRetainedTradeListTotalRequest ttm;
    ASSERT_EQ(BuildQueryRetainedTradeListTotal(tt, ctx_, &ttm), 0);
    EXPECT_EQ(ttm.market(), 2);
    EXPECT_EQ(ttm.stk_code(), "000001");
    EXPECT_EQ(ttm.currency_types(), "3");
    EXPECT_EQ(ttm.bjsflag(), "1");

    QueryRetainedTradeListReq t{};
    t.qry_num = 10;
    pb::QueryRetainedTradeListRequest tm;
    ASSERT_EQ(BuildQueryRetainedTradeList(t, ctx_, &tm), 0);
    EXPECT_EQ(tm.market(), 0);
    EXPECT_EQ(tm.stk_code(), "");
    EXPECT_EQ(tm.qry_num(), 10);

    QueryPositionListByRetainedReq p{};
    // Lowercase "sz" still resolves to market 2 for this builder.
    Put(p.market, "sz");
    Put(p.code, "000001");
    Put(p.pos_str, "pp");
    p.qry_num = 20;
    pb::QueryPositionListByRetainedRequest pm;
    ASSERT_EQ(BuildQueryPositionListByRetained(p, ctx_, &pm), 0);
    EXPECT_EQ(pm.market(), 2);
    EXPECT_EQ(pm.code(), "000001");
    EXPECT_EQ(pm.pos_str(), "pp");
    EXPECT_EQ(pm.qry_num(), 20);
    // The struct's zeroed currency is sent as 0.
    EXPECT_EQ(pm.currency_type(), 0);

    QueryOrderListByRetainedReq o{};
    o.qry_num = 1;
    pb::QueryOrderListByRetainedRequest om;
    ASSERT_EQ(BuildQueryOrderListByRetained(o, ctx_, &om), 0);
    EXPECT_EQ(om.market(), 0);

    // Aggregate initialisation sets only the first member, currency_type, to -1, which is sent
    // unchanged.
    QueryRetainedTotalAssetsReq a{-1};
    pb::QueryRetainedTotalAssetsRequest am;
    ASSERT_EQ(BuildQueryRetainedTotalAssets(a, ctx_, &am), 0);
    EXPECT_EQ(am.currency_type(), -1);

    QueryTotalFundAssetDetailReq f{};
    f.currency_type = 3;
    // "SH" resolves to 1. pos_str and qry_num are left unset and come out empty and 0.
    Put(f.market, "SH");
    biz_adapter::QueryTotalFundAssetDetailRequest fm;
    ASSERT_EQ(BuildQueryTotalFundAssetDetail(f, ctx_, &fm), 0);
    EXPECT_EQ(fm.currency_type(), 3);
    EXPECT_EQ(fm.market(), 1);
    EXPECT_EQ(fm.pos_str(), "");
    EXPECT_EQ(fm.qry_num(), 0);
    // An all-zero struct is accepted: empty market gives 0, and currency 0 is not refused.
    QueryTotalFundAssetDetailReq every{};
    biz_adapter::QueryTotalFundAssetDetailRequest em;
    ASSERT_EQ(BuildQueryTotalFundAssetDetail(every, ctx_, &em), 0);
    EXPECT_EQ(em.market(), 0);
    EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
}

// ---------------- reads bounded by the declared widths ----------------

// The string fields of a message and its nested messages (fix_param aside).
void CollectStrings(const google::protobuf::Message& m, const std::string& prefix,
                    std::map<std::string, std::string>* out) {
    using google::protobuf::FieldDescriptor;
    // Walks the message by reflection, so no field names are listed by hand.
    const google::protobuf::Descriptor* d = m.GetDescriptor();
    const google::protobuf::Reflection* r = m.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        // Skips repeated fields and fix_param. Only singular string fields are collected.
        if (f->is_repeated() || f->name() == "fix_param") continue;
        // Only TYPE_STRING is collected; bytes-typed and numeric fields are left out.
        if (f->type() == FieldDescriptor::TYPE_STRING) {
            (*out)[prefix + f->name()] = r->GetString(m, f);
        } else if (f->type() == FieldDescriptor::TYPE_MESSAGE && r->HasField(m, f)) {
            // Recurses only into sub-messages that are set, with keys such as "detail.code".
            CollectStrings(r->GetMessage(m, f), prefix + f->name() + ".", out);
        }
    }
}

struct Full {
    // Label shown through SCOPED_TRACE.
    const char* name;
    // Builds from a struct whose every byte is 'x' (numbers fixed where a
    // check needs them) in a heap block of exactly its size, and returns the
    // message's texts.
    std::function<std::map<std::string, std::string>(const RequestContext&)> build;
    std::set<std::string> derived;  // texts that do not copy one array
};

// The adjusting callback runs after the 'x' fill, restoring the counts, currencies and markets a
// builder would otherwise refuse. Fields in derived are exempt from the width check.
template <typename Req, typename Msg>
Full FullRow(const char* name, int (*build)(const Req&, const RequestContext&, Msg*),
             std::function<void(Req*)> fix, std::set<std::string> derived = {}) {
    return {name,
            [build, fix](const RequestContext& ctx) {
                // Raw allocation with no constructor, sized exactly to the struct, so a read past
                // its end leaves the allocation and a memory checker such as AddressSanitizer can
                // report it.
                Req* req = static_cast<Req*>(::operator new(sizeof(Req)));
                // Every byte, numbers included, becomes 'x', and no char array holds a NUL.
                memset(static_cast<void*>(req), 'x', sizeof(Req));
                // Runs after the fill, so the values it writes replace the 'x' bytes.
                fix(req);
                Msg msg;
                int rc = build(*req, ctx, &msg);
                ::operator delete(req);
                // Checked after the block is freed; on failure the session's errmsg names the
                // refusal.
                EXPECT_EQ(rc, 0) << GetLastErrorInfo()->errmsg;
                std::map<std::string, std::string> texts;
                // Returns the texts keyed by their dotted field paths.
                CollectStrings(msg, "", &texts);
                return texts;
            },
            std::move(derived)};
}

// For builders that succeed with all-'x' content unchanged.
template <typename Req>
std::function<void(Req*)> NoFix() {
    // Leaves every byte as 'x'.
    return [](Req*) {};
}

// Each texted array read without a NUL must come out as exactly its declared width of 'x' bytes.
TEST_F(FundRetainedRequests, ArraysWithoutNulAreReadToTheirWidth) {
    // The declared widths; 1 covers one-character flags such as query_flag.
    const std::set<size_t> widths = {1, 5, 9, 17, 33, 65, 129, 257};
    // One row per builder. Rows with an adjusting callback set just what their checks need, such
    // as a count of 5 or a known market.
    const std::vector<Full> rows = {
        FullRow("re-deposit", BuildFundReDeposit, NoFix<FundReDepositReq>()),
        FullRow("listed fund", BuildSZLOFDividendMethodSet,
                std::function<void(SZLOFDividendMethodSetReq*)>(
                    [](SZLOFDividendMethodSetReq* r) { memcpy(r->symbol, "SH.600000", 9); }),
                {"detail.code", "detail.order_uuid", "detail.secuid"}),
        FullRow("private offering", BuildPrivateOfferingPurchase,
                NoFix<PrivateOfferingPurchaseReq>(), {"detail.order_uuid"}),
        FullRow("purchase", BuildFundPurchase, NoFix<FundPurchaseReq>(), {"detail.order_uuid"}),
        FullRow("redeem", BuildFundRedeem, NoFix<FundRedeemReq>(), {"detail.order_uuid"}),
        FullRow("cancel", BuildFundOrderCancel, NoFix<FundOrderCancelReq>(),
                {"detail.order_uuid"}),
        FullRow("transform", BuildFundTransform, NoFix<FundTransformReq>()),
        FullRow("bonus type", BuildFundSetBonusType, NoFix<FundSetBonusTypeReq>()),
        FullRow("account opening", BuildCreatFundAccount, NoFix<CreatFundAccountReq>()),
        FullRow("risk agreement", BuildSignFundRiskGgreement, NoFix<SignFundRiskGgreementReq>()),
        FullRow("fund orders", BuildQueryOfOrder, NoFix<QueryOfOrderReq>()),
        FullRow("fund positions", BuildQueryOfPosition, NoFix<QueryOfPositionReq>()),
        FullRow("fund products", BuildQueryFundMarketData, NoFix<QueryFundMarketDataReq>()),
        FullRow("fund accounts", BuildQueryFundAccountInfo, NoFix<QueryFundAccountInfoReq>()),
        FullRow("confirmations", BuildQueryFundConfirmInfoJZ,
                std::function<void(QueryFundConfirmInfoJZReq*)>(
                    [](QueryFundConfirmInfoJZReq* r) { r->count = 5; })),
        FullRow("settlements", BuildQueryFundSettleMent,
                std::function<void(QueryFundSettleMentReq*)>(
                    [](QueryFundSettleMentReq* r) { r->count = 5; })),
        FullRow("history", BuildQueryFundHisTransac,
                std::function<void(QueryFundHisTransacReq*)>(
                    [](QueryFundHisTransacReq* r) { r->count = 5; })),
        FullRow("total assets", BuildQueryTotalFundAssetDetail,
                std::function<void(QueryTotalFundAssetDetailReq*)>(
                    [](QueryTotalFundAssetDetailReq* r) {
                        // Currency 1 is accepted here.
                        r->currency_type = 1;
                        // Copies three bytes, "SH" plus its NUL, so the market resolves; the rest
                        // of the array stays 'x'.
                        memcpy(r->market, "SH", 3);
                    })),
        FullRow("retained totals", BuildQueryRetainedTotalAssets,
                NoFix<QueryRetainedTotalAssetsReq>()),
        FullRow("retained totals by kind", BuildQueryRetainedTotalAssetsType,
                NoFix<QueryRetainedTotalAssetsTypeReq>()),
        FullRow("retained funds", BuildQueryFundByRetained, NoFix<QueryFundByRetainedReq>()),
        FullRow("retained positions", BuildQueryPositionListByRetained,
                std::function<void(QueryPositionListByRetainedReq*)>(
                    [](QueryPositionListByRetainedReq* r) {
                        // A count of 5 lies inside the accepted range of 1 to 500.
                        r->qry_num = 5;
                        // With the NUL, the market resolves to "SZ".
                        memcpy(r->market, "SZ", 3);
                    })),
        FullRow("retained orders", BuildQueryOrderListByRetained,
                std::function<void(QueryOrderListByRetainedReq*)>(
                    [](QueryOrderListByRetainedReq* r) {
                        r->qry_num = 5;
                        memcpy(r->market, "SZ", 3);
                    })),
        FullRow("retained cancels", BuildQueryRetainedCancelOrderList,
                std::function<void(QueryRetainedCancelOrderListReq*)>(
                    [](QueryRetainedCancelOrderListReq* r) {
                        // Nine bytes with no NUL. The other 24 bytes of the 33-byte symbol stay
                        // 'x', so the code after the dot is "600000" followed by 24 'x'.
                        memcpy(r->symbol, "SH.600000", 9);
                        // Currency 1 keeps the currency check from refusing the build.
                        r->currency_type = 1;
                        // A count of 5 keeps the count check from refusing the build.
                        r->qry_num = 5;
                    }),
                {"stk_code", "currency_types", "bjsflag"}),
        FullRow("retained trades", BuildQueryRetainedTradeList,
                std::function<void(QueryRetainedTradeListReq*)>(
                    [](QueryRetainedTradeListReq* r) {
                        // The same nine-byte symbol with no NUL; the stk_code expected from it is
                        // checked at the end of the test.
                        memcpy(r->symbol, "SH.600000", 9);
                        // A count of 5 keeps the count check from refusing the build.
                        r->qry_num = 5;
                    }),
                {"stk_code"}),
        FullRow("retained trade totals", BuildQueryRetainedTradeListTotal,
                std::function<void(QueryRetainedTradeListTotalReq*)>(
                    [](QueryRetainedTradeListTotalReq* r) {
                        // The same symbol without NUL; market SH resolves, and the code runs on to
                        // the array's end.
                        memcpy(r->symbol, "SH.600000", 9);
                        // Currency 1 keeps the currency check from refusing the build.
                        r->currency_type = 1;
                        // A count of 5 keeps the count check from refusing the build.
                        r->qry_num = 5;
                    }),
                {"stk_code", "currency_types", "bjsflag"}),
    };
    // Builds every row against the shared ctx_, so successful order builds keep drawing UUIDs from
    // one counter.
    for (const Full& row : rows) {
        SCOPED_TRACE(row.name);
        ClearLastError();
        std::map<std::string, std::string> texts = row.build(ctx_);
        for (const auto& [field, value] : texts) {
            // Empty texts come from numeric or unset sources, and derived ones are not copies of
            // one array, so neither can show a width.
            if (value.empty() || row.derived.count(field)) continue;
            // Every copied byte must be an 'x' from the struct; anything else was read from
            // outside the array.
            EXPECT_EQ(value.find_first_not_of('x'), std::string::npos) << field;
            // The length must be one of the declared widths; 33 is the symbol width and 9 the
            // market width.
            EXPECT_EQ(widths.count(value.size()), 1u) << field << " has " << value.size();
        }
        // The instrument's code runs to the end of the symbol's 33 bytes.
        for (const char* code : {"detail.code", "stk_code"}) {
            // Only the listed-fund and retained-symbol rows produce these keys.
            if (texts.count(code)) {
                // The expected value is 6 + 24 = 30 bytes, which is the 33-byte symbol minus
                // "SH.".
                EXPECT_EQ(texts[code], "600000" + std::string(24, 'x'));
            }
        }
    }
}

}  // namespace
}  // namespace fund_retained
}  // namespace ZOR

// The Shenzhen bond operations and answers over the fake link: each request
// as sent (type, request id, protoc's decoding, header, secuid, UUIDs), each
// answer at its callback, and every delivery shape of every handler.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "3rd_tdapi/ext/ext_rows.h"
#include "3rd_tdapi/ext/sz_bond_records.h"
#include "3rd_tdapi/session/error_info.h"
#include "ext_fixture.h"
#include "google/protobuf/descriptor.h"
#include "google/protobuf/message.h"
#include "sz_bond_samples.h"

namespace ZOR {
namespace ext_test {
namespace {

namespace pb = google::protobuf;
using namespace sz_bond_samples;

// The shareholder numbers SetAccounts installs; kSzAccount sits in the last SZ slot, which orders
// must carry as secuid, while the first SZ slot holds a different number, so picking the wrong
// slot shows.
constexpr const char* kShAccount = "A000001";
constexpr const char* kSzAccount = "0000002";

// The login's shareholder accounts: SH, then two SZ (the last one counts).
void SetAccounts(ExtApiUnderTest& t, bool with_sz) {
    // Every slot is reset before filling, so accounts left from the fixture's login cannot reach
    // the secuid lookup; with with_sz false only the SH account remains.
    t.api->session().UpdateLoginState([with_sz](LoginState& s) {
        for (auto& a : s.login_rsp.accounts) a = SecurityAccount{};
        CopyText(s.login_rsp.accounts[0].market, "SH");
        CopyText(s.login_rsp.accounts[0].secuid, kShAccount);
        if (with_sz) {
            CopyText(s.login_rsp.accounts[1].market, "SZ");
            CopyText(s.login_rsp.accounts[1].secuid, "0000001");
            CopyText(s.login_rsp.accounts[2].market, "SZ");
            CopyText(s.login_rsp.accounts[2].secuid, kSzAccount);
        }
    });
}

// Parses raw bytes as the generated protobuf type found by its full name; returns null when the
// name is unknown or the bytes do not parse, which is why callers assert non-null before reading
// fields.
std::unique_ptr<pb::Message> ParseAs(const std::string& full_name, const std::string& data) {
    const pb::Descriptor* d = pb::DescriptorPool::generated_pool()->FindMessageTypeByName(full_name);
    if (d == nullptr) return nullptr;
    std::unique_ptr<pb::Message> m(pb::MessageFactory::generated_factory()->GetPrototype(d)->New());
    if (!m->ParseFromString(data)) return nullptr;
    return m;
}

// A string field of a sub-message: Sub("detail", "order_uuid").
std::string SubField(const pb::Message& m, const char* sub, const char* field) {
    // Reads sub.field by reflection, so one helper serves every request class; sub must name a
    // message field and field a string field inside it, as in SubField(*msg, "detail", "secuid").
    const pb::FieldDescriptor* s = m.GetDescriptor()->FindFieldByName(sub);
    const pb::Message& inner = m.GetReflection()->GetMessage(m, s);
    return inner.GetReflection()->GetString(inner, inner.GetDescriptor()->FindFieldByName(field));
}

bool IsDashedUuid(const std::string& s) {
    // Accepts only lowercase dashed version-4 UUIDs: hex groups of 8-4-4-4-12, a '4' opening the
    // third group and 8, 9, a or b opening the fourth; uppercase or undashed text fails.
    static const std::regex re("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(s, re);
}

// Plants a nonzero error record on this thread, so a later errcode of 0 and an empty errmsg prove
// the call itself reset the record rather than finding it clean.
void SetStale() { SetErrorInfo(GetLastErrorInfo(), 999, "stale failure"); }

// ------------------------------------------------------------------ requests

enum class Kind { Order, Cancel, Query };

// One row per request operation: its class name under biz_adapter_bond, the msgtype it must go out
// under, the kind that decides which UUID checks apply, and a wrapper returning the operation's
// result code.
struct SzBondRequestRow {
    const char* cls;
    int type;
    Kind kind;
    const char* terminal;  // the caller's (UTF-8), or null: the session's
    // Takes the api and request id so the test can give each row its own id; the wrapper builds
    // the sample request itself.
    std::function<int(ExtTraderApi*, int)> call;
    // The expected protoc text of the request; session-filled fields are stripped from both it and
    // the decoded message before comparing.
    std::string expected;
};

// Twenty-two rows; only the negotiated and the two auction orders take a terminal argument, and
// those rows record the text terminal_info must then hold.
std::vector<SzBondRequestRow> SzBondRequestRows() {
    return {
        {"SZBondQuotationOrderRequest", 930076, Kind::Order, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QuotationOrder();
             return a->SZBondQuotationOrder(&r, id);
         },
         QuotationOrderText()},
        {"SZBondQuotationReplyOrderRequest", 930078, Kind::Order, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QuotationReplyOrder();
             return a->SZBondQuotationReplyOrder(&r, id);
         },
         QuotationReplyOrderText()},
        {"SZBondInquiryOrderRequest", 930080, Kind::Order, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = InquiryOrder();
             return a->SZBondInquiryOrder(&r, id);
         },
         InquiryOrderText()},
        {"QuerySZBondOrderRequest", 930082, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryOrder();
             return a->QuerySZBondOrder(&r, id);
         },
         QueryOrderText()},
        {"QuerySZBondOrderExtendInfoRequest", 930084, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryOrderExtendInfo();
             return a->QuerySZBondOrderExtendInfo(&r, id);
         },
         QueryOrderExtendInfoText()},
        {"QuerySZBondHisOrderRequest", 930086, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryHisOrder();
             return a->QuerySZBondHisOrder(&r, id);
         },
         QueryHisOrderText()},
        {"QuerySZBondMarketBidAppointmentRequest", 930088, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryMarketBidAppointment();
             return a->QuerySZBondMarketBidAppointment(&r, id);
         },
         QueryMarketBidAppointmentText()},
        {"QuerySZBondCustomerBidAppointmentRequest", 930090, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryCustomerBidAppointment();
             return a->QuerySZBondCustomerBidAppointment(&r, id);
         },
         QueryCustomerBidAppointmentText()},
        {"QueryBondHistoryTradingDetailsRequest", 930092, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryHistoryTradingDetails();
             return a->QueryBondHistoryTradingDetails(&r, id);
         },
         QueryHistoryTradingDetailsText()},
        {"SZBondOrderCancelRequest", 930094, Kind::Cancel, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = OrderCancel();
             return a->SZBondOrderCancel(&r, id);
         },
         OrderCancelText()},
        {"QuerySZBondForwardInquiryRequest", 930096, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryForwardInquiry();
             return a->QuerySZBondForwardInquiry(&r, id);
         },
         QueryForwardInquiryText()},
        {"QuerySZBondForwardQuotationRequest", 930098, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryForwardQuotation();
             return a->QuerySZBondForwardQuotation(&r, id);
         },
         QueryForwardQuotationText()},
        {"QuerySZBondPerOrderInfoOfClickDealRequest", 930100, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryPerOrderInfoOfClickDeal();
             return a->QuerySZBondPerOrderInfoOfClickDeal(&r, id);
         },
         QueryPerOrderInfoOfClickDealText()},
        {"QuerySZBondTradingBusinessReferenceInfoRequest", 930102, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryTradingBusinessReferenceInfo();
             return a->QuerySZBondTradingBusinessReferenceInfo(&r, id);
         },
         QueryTradingBusinessReferenceInfoText()},
        {"SZBondNegotiatedTradeOrderRequest", 930060, Kind::Order, "TI-98",
         [](ExtTraderApi* a, int id) {
             auto r = NegotiatedTradeOrder();
             return a->SZBondNegotiatedTradeOrder(&r, id, "TI-98");
         },
         NegotiatedTradeOrderText()},
        {"SZBondAuctionsTradeSendOrderRequest", 930062, Kind::Order, "债券",
         [](ExtTraderApi* a, int id) {
             auto r = AuctionsTradeSendOrder();
             // The call passes kGbkBond while the row expects the UTF-8 text 债券 in terminal_info.
             return a->SZBondAuctionsTradeSendOrder(&r, id, kGbkBond);
         },
         AuctionsTradeSendOrderText()},
        {"SZBondAuctionsTradeReplyOrderRequest", 930064, Kind::Order, "T",
         [](ExtTraderApi* a, int id) {
             auto r = AuctionsTradeReplyOrder();
             return a->SZBondAuctionsTradeReplyOrder(&r, id, "T");
         },
         AuctionsTradeReplyOrderText()},
        {"QueryBondHisOrderExtInfoRequest", 930066, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryHisOrderExtInfo();
             return a->QueryBondHisOrderExtInfo(&r, id);
         },
         QueryHisOrderExtInfoText()},
        {"QuerySZBondNegotiatedTradeOrderRequest", 930068, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryNegotiatedTradeOrder();
             return a->QuerySZBondNegotiatedTradeOrder(&r, id);
         },
         QueryNegotiatedTradeOrderText()},
        {"QuerySZBondTradeListRequest", 930070, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryTradeList();
             return a->QuerySZBondTradeList(&r, id);
         },
         QueryTradeListText()},
        {"QueryBondAuctionsTradeHisAppointmentRequest", 930072, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryAuctionsTradeHisAppointment();
             return a->QueryBondAuctionsTradeHisAppointment(&r, id);
         },
         QueryAuctionsTradeHisAppointmentText()},
        {"QuerySZBondAuctionsTradeBidMarketOrderRequest", 930074, Kind::Query, nullptr,
         [](ExtTraderApi* a, int id) {
             auto r = QueryAuctionsTradeBidMarketOrder();
             return a->QuerySZBondAuctionsTradeBidMarketOrder(&r, id);
         },
         QueryAuctionsTradeBidMarketOrderText()},
    };
}

// Each row's call must send exactly one message whose type, seqno, decoded body, terminal_info and
// UUIDs match; ids run 301 to 322, one per row.
TEST(SZBondOperations, EveryRequestIsSentUnderItsTypeWithItsFields) {
    ExtApiUnderTest t;
    SetAccounts(t, true);
    const std::vector<SzBondRequestRow> rows = SzBondRequestRows();
    // Fixes the table at 22 rows, so a dropped or repeated row fails here instead of quietly
    // narrowing the loop.
    ASSERT_EQ(rows.size(), 22u);
    // Gathers every order and cancel UUID across all rows; insert returning false means two
    // operations produced the same UUID.
    std::set<std::string> uuids;
    int id = 300;
    for (const SzBondRequestRow& row : rows) {
        SCOPED_TRACE(row.cls);
        ++id;
        // Clearing the link's record per row lets the size check demand exactly one message from
        // this call alone.
        t.link->ClearSent();
        SetStale();  // every operation clears the thread's record first
        ASSERT_EQ(row.call(t.api, id), 0) << GetLastErrorInfo()->errmsg;
        EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
        EXPECT_STREQ(GetLastErrorInfo()->errmsg, "");
        ASSERT_EQ(t.link->Sent().size(), 1u);
        const zor::Htpp sent = t.link->LastSent();
        EXPECT_EQ(sent.msgtype(), row.type);
        EXPECT_EQ(sent.seqno(), id);
        // The body is decoded with the row's own class, so a message encoded as another type shows
        // up as a text mismatch.
        const std::string decoded = ProtocDecode("biz_adapter_bond." + std::string(row.cls), sent.data());
        EXPECT_EQ(WithoutSessionFields(decoded, false),
                  WithoutSessionFields(row.expected, false));
        auto msg = ParseAs("biz_adapter_bond." + std::string(row.cls), sent.data());
        ASSERT_NE(msg, nullptr);
        // A null terminal in the row means the request must carry the session's text "login
        // terminal"; otherwise it must carry the caller's text.
        EXPECT_EQ(SubField(*msg, "fix_param", "terminal_info"),
                  row.terminal != nullptr ? row.terminal : "login terminal");
        // Orders carry the last SZ account as secuid and a fresh order_uuid, the cancel carries a
        // cancel_uuid instead, and queries get no UUID check.
        if (row.kind == Kind::Order) {
            EXPECT_EQ(SubField(*msg, "detail", "secuid"), kSzAccount);
            const std::string uuid = SubField(*msg, "detail", "order_uuid");
            EXPECT_TRUE(IsDashedUuid(uuid)) << uuid;
            EXPECT_TRUE(uuids.insert(uuid).second) << "repeated " << uuid;
        } else if (row.kind == Kind::Cancel) {
            const std::string uuid = SubField(*msg, "detail", "cancel_uuid");
            EXPECT_TRUE(IsDashedUuid(uuid)) << uuid;
            EXPECT_TRUE(uuids.insert(uuid).second) << "repeated " << uuid;
        }
    }
}

// Without a Shenzhen shareholder account the order still goes out, with an
// empty secuid: the back end answers for it.
TEST(SZBondOperations, OrderWithoutShenzhenAccountIsSentWithEmptySecuid) {
    // With only the SH account installed the secuid lookup finds no SZ slot; the call must still
    // return 0 and send, and an order_uuid is still generated.
    ExtApiUnderTest t;
    SetAccounts(t, false);
    auto r = QuotationOrder();
    ASSERT_EQ(t.api->SZBondQuotationOrder(&r, 5), 0);
    auto msg = ParseAs("biz_adapter_bond.SZBondQuotationOrderRequest", t.link->LastSent().data());
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(SubField(*msg, "detail", "secuid"), "");
    EXPECT_TRUE(IsDashedUuid(SubField(*msg, "detail", "order_uuid")));
}

// A refused check leaves its own failure, sends nothing; the request check
// comes before terminal_info, which comes before every field check.
TEST(SZBondOperations, RefusalsSendNothing) {
    ExtApiUnderTest t;
    auto send = AuctionsTradeSendOrder();
    // A bidexecinsttype of 0 lets the third case pass both null checks and fail on the field, with
    // the text naming BiddingMatchType:0.
    send.bidexecinsttype = 0;
    struct Case {
        std::function<int()> call;
        const char* text;
    };
    // The cases run from a null request, to a null terminal with a valid request, to bad fields,
    // so each refusal's text also shows which check comes first; the SH market text ends in a
    // space, kept as the code writes it.
    const std::vector<Case> cases = {
        {[&] { return t.api->SZBondAuctionsTradeSendOrder(nullptr, 4, nullptr); },
         "Invalid param, req is null"},
        {[&] { return t.api->SZBondAuctionsTradeSendOrder(&send, 4, nullptr); },
         "Invalid param, terminal_info is null"},
        {[&] { return t.api->SZBondAuctionsTradeSendOrder(&send, 4, "T"); },
         "Invalid BiddingMatchType:0, in the required scenario"},
        {[&] {
             auto q = QueryAuctionsTradeHisAppointment();
             Set(q.market, "SH");
             return t.api->QueryBondAuctionsTradeHisAppointment(&q, 4);
         },
         "Invalid order, market:SH not supported now "},
        {[&] {
             auto q = QueryHistoryTradingDetails();
             Set(q.market, "XX");
             return t.api->QueryBondHistoryTradingDetails(&q, 4);
         },
         "Invalid market param:XX"},
    };
    // Each case starts from the stale record, so a matching errcode and errmsg prove the refusal
    // wrote its own failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetStale();
        EXPECT_EQ(c.call(), kErrInvalidParam);
        EXPECT_EQ(GetLastErrorInfo()->errcode, kErrInvalidParam);
        EXPECT_STREQ(GetLastErrorInfo()->errmsg, c.text);
    }
    // Checked once after all cases: none of the refused calls may have sent anything.
    EXPECT_TRUE(t.link->Sent().empty());
}

// ------------------------------------------------------------------ answers

template <typename S>
S HeadOnly() {
    // A zero-filled struct with only the four session head fields set; answers that carry no
    // usable record must match it byte for byte, so every other field must stay zero.
    S s{};
    CopyText(s.account_id, kAccountId);
    s.account_type = kAccountType;
    CopyText(s.cust_orgid, kCustOrgid);
    CopyText(s.cust_branchid, kCustBranchid);
    return s;
}

template <typename S>
bool SameBytes(const S& a, const S& b) {
    // A whole-object memcmp, padding included: equal fields compare equal only when both sides
    // were built from zero-initialized storage, as HeadOnly does.
    return memcmp(&a, &b, sizeof(S)) == 0;
}

template <typename S>
constexpr bool HeadOrderA() {
    // True when account_type precedes cust_orgid; the static_asserts tie this layout to the row
    // table's kHead, so a struct with the other head order does not compile.
    return offsetof(S, account_type) < offsetof(S, cust_orgid);
}

// A list answer with `n` records of distinct values.
template <typename Rsp>
Rsp ListAnswer(int n, bool finished, const std::string& pos) {
    // Adds n entries to the repeated details field by reflection, so one template serves every
    // list answer; finished and pos_str are set only where the message declares them.
    Rsp rsp;
    const pb::Descriptor* d = rsp.GetDescriptor();
    const pb::Reflection* r = rsp.GetReflection();
    for (int i = 0; i < n; ++i) {
        pb::Message* rec = r->AddMessage(&rsp, d->FindFieldByName("details"));
        FillDistinct(rec);
        // Records differ from each other too.
        const pb::FieldDescriptor* first = rec->GetDescriptor()->field(0);
        // When the first field is a string it becomes R0, R1 and so on, so a swapped or repeated
        // record fails the byte comparison; records whose first field is not a string get no such
        // marker.
        if (first->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING)
            rec->GetReflection()->SetString(rec, first, "R" + std::to_string(i));
    }
    if (auto* f = d->FindFieldByName("finished")) r->SetBool(&rsp, f, finished);
    if (auto* f = d->FindFieldByName("pos_str")) r->SetString(&rsp, f, pos);
    return rsp;
}

// The record as the converter writes it, under the session's head.
#define ZOR_SZ_BOND_CONVERTED(Record, Struct, Fill)                                  \
    Struct Converted(const biz_adapter_bond::Record& rec, const std::string& pos) { \
        auto s = HeadOnly<Struct>();                                                \
        Fill(rec, pos, &s);                                                         \
        return s;                                                                   \
    }
// Each expansion defines an overload Converted(record, pos) that applies the named Fill function
// on top of HeadOnly, giving the exact bytes a callback must deliver for that record and pos_str.
ZOR_SZ_BOND_CONVERTED(SZBondOrderDetail, SZBondOrderDetail, FillSZBondOrderDetail)
ZOR_SZ_BOND_CONVERTED(SZBondOrderExtendInfoDetail, SZBondOrderExtendInfoDetail,
                      FillSZBondOrderExtendInfoDetail)
ZOR_SZ_BOND_CONVERTED(SZBondHisOrderDetail, SZBondHisOrderDetail, FillSZBondHisOrderDetail)
ZOR_SZ_BOND_CONVERTED(BondHistoryTradingDetails, BondHistoryTradingDetail,
                      FillBondHistoryTradingDetail)
ZOR_SZ_BOND_CONVERTED(BondHisOrderExtInfoRecord, BondHisOrderExtInfoRecord,
                      FillBondHisOrderExtInfoRecord)
ZOR_SZ_BOND_CONVERTED(SZBondNegotiatedTradeOrderRecord, SZBondNegotiatedTradeOrderRecord,
                      FillSZBondNegotiatedTradeOrderRecord)
ZOR_SZ_BOND_CONVERTED(SZBondTradeListRecord, SZBondTradeListRecord, FillSZBondTradeListRecord)
ZOR_SZ_BOND_CONVERTED(SZBondMarketBidAppointmentDetail, SZBondMarketBidAppointmentDetail,
                      FillSZBondMarketBidAppointmentDetail)
ZOR_SZ_BOND_CONVERTED(SZBondCustomerBidAppointmentDetail, SZBondCustomerBidAppointmentDetail,
                      FillSZBondCustomerBidAppointmentDetail)
ZOR_SZ_BOND_CONVERTED(SZBondForwardInquiryDetail, SZBondForwardInquiryDetail,
                      FillSZBondForwardInquiryDetail)
ZOR_SZ_BOND_CONVERTED(SZBondForwardQuotationRsp, SZBondForwardQuotationDetail,
                      FillSZBondForwardQuotationDetail)
ZOR_SZ_BOND_CONVERTED(SZBondPerOrderInfoOfClickDealRsp, SZBondPerOrderInfoOfClickDealDetail,
                      FillSZBondPerOrderInfoOfClickDealDetail)
ZOR_SZ_BOND_CONVERTED(SZBondTradingBusinessReferenceInfoRsp,
                      SZBondTradingBusinessReferenceInfoDetail,
                      FillSZBondTradingBusinessReferenceInfoDetail)
ZOR_SZ_BOND_CONVERTED(BondAuctionsTradeHisAppointmentRecord,
                      BondAuctionsTradeHisAppointmentRecord,
                      FillBondAuctionsTradeHisAppointmentRecord)
ZOR_SZ_BOND_CONVERTED(SZBondAuctionsTradeBidMarketOrderRecord,
                      SZBondAuctionsTradeBidMarketOrderRecord,
                      FillSZBondAuctionsTradeBidMarketOrderRecord)
#undef ZOR_SZ_BOND_CONVERTED

// The 15 list rows, driven by the row table: every shape of the finished-
// marked list.
template <typename Row>
void CheckListShapes(int seq) {
    using S = typename Row::Struct;
    using Rsp = typename Row::Response;
    // Each row gets a fresh fixture, and its cases use the sequence numbers seq to seq+5 so a late
    // call cannot pass for another case.
    SCOPED_TRACE(Row::kName);
    static_assert(HeadOrderA<S>() == (Row::kHead == ExtHead::A), "head order of the struct");
    ExtApiUnderTest t;
    const int type = Row::kAnswerType;

    // Three records, not finished: is_last on the third, no closing call.
    const Rsp three = ListAnswer<Rsp>(3, false, "PG-7");
    t.Deliver(MessageEnvelope(type, seq, three));
    auto calls = t.spi.Calls();
    ASSERT_EQ(calls.size(), 3u);
    // Whether the callback carries a pos_str is read from the first call, not the row table; later
    // cases expect the answer's pos_str only on such paged callbacks and an empty one otherwise.
    const bool paged = calls[0].has_pos;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].name, Row::kCallbackName);
        EXPECT_EQ(calls[i].request_id, seq);
        EXPECT_EQ(calls[i].errcode, 0);
        EXPECT_TRUE(calls[i].has_is_last);
        EXPECT_EQ(calls[i].is_last, i == 2);
        EXPECT_EQ(calls[i].pos_str, paged ? "PG-7" : "");
        // The expected struct is converted with the same pos_str the call reports, so a record
        // field holding pos_str must match too.
        EXPECT_TRUE(SameBytes(calls[i].As<S>(),
                              Converted(three.details(i), paged ? "PG-7" : "")))
            << "record " << i;
    }

    // Finished: three records without is_last, then 14020 with the head only.
    t.spi.Clear();
    t.Deliver(MessageEnvelope(type, seq + 1, ListAnswer<Rsp>(3, true, "PG-8")));
    calls = t.spi.Calls();
    ASSERT_EQ(calls.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(calls[i].is_last);
    EXPECT_EQ(calls[3].errcode, kErrNoData);
    EXPECT_EQ(calls[3].errmsg, ErrorText(kErrNoData));
    EXPECT_TRUE(calls[3].is_last);
    EXPECT_EQ(calls[3].pos_str, "");
    EXPECT_TRUE(SameBytes(calls[3].As<S>(), HeadOnly<S>()));

    // No record, whatever finished says: one 14020 call.
    for (bool finished : {false, true}) {
        t.spi.Clear();
        t.Deliver(MessageEnvelope(type, seq + 2, ListAnswer<Rsp>(0, finished, "PG-9")));
        calls = t.spi.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].errcode, kErrNoData);
        EXPECT_TRUE(calls[0].is_last);
        EXPECT_EQ(calls[0].pos_str, "");
        EXPECT_TRUE(SameBytes(calls[0].As<S>(), HeadOnly<S>()));
    }

    // The back end's refusal: one call with its code and text and the
    // answer's pos_str; nothing of the records. The answer parsed, so its
    // pos_str comes along whatever the code, even the one of a parse failure.
    for (int code : {500, static_cast<int>(kErrUnpackFailed)}) {
        SCOPED_TRACE(code);
        t.spi.Clear();
        Rsp refused = ListAnswer<Rsp>(2, true, "PG-10");
        // The refused answer still carries two records and finished true; the single call proves a
        // nonzero ret_code overrides both.
        refused.mutable_fix_param()->set_ret_code(code);
        refused.mutable_fix_param()->set_ret_msg("债券 refused");
        t.Deliver(MessageEnvelope(type, seq + 3, refused));
        calls = t.spi.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].errcode, code);
        // The callback's errmsg must equal ToGbk of the back end's text, not the UTF-8 text as
        // sent.
        EXPECT_EQ(calls[0].errmsg, ToGbk("债券 refused"));
        EXPECT_TRUE(calls[0].is_last);
        EXPECT_EQ(calls[0].pos_str, paged ? "PG-10" : "");
        EXPECT_TRUE(SameBytes(calls[0].As<S>(), HeadOnly<S>()));
    }

    // Data that does not parse (a pos_str, then a broken field): 14006, the
    // head only and an empty pos_str.
    t.spi.Clear();
    // pos_str PG-11 is set in the encoded part, so the empty pos_str checked below proves nothing
    // from a failed parse is passed on.
    zor::Htpp broken = MessageEnvelope(type, seq + 4, ListAnswer<Rsp>(0, false, "PG-11"));
    broken.mutable_data()->append("\x0a\x7f", 2);  // field 1 claims 127 bytes that are missing
    t.Deliver(broken);
    calls = t.spi.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].errcode, kErrUnpackFailed);
    EXPECT_TRUE(calls[0].is_last);
    EXPECT_EQ(calls[0].pos_str, "");
    EXPECT_TRUE(SameBytes(calls[0].As<S>(), HeadOnly<S>()));

    // A request that could not be sent: one call with 14003, never 14020.
    t.spi.Clear();
    // An envelope carrying only a code and text and no body: the handler must pass that code
    // through rather than treat the missing records as kErrNoData.
    t.Deliver(AnswerEnvelope(type, seq + 5, kErrSendFailed, ErrorTextUtf8(kErrSendFailed)));
    calls = t.spi.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].errcode, kErrSendFailed);
    EXPECT_EQ(calls[0].errmsg, ErrorText(kErrSendFailed));
    EXPECT_TRUE(calls[0].is_last);
    EXPECT_EQ(calls[0].pos_str, "");
}

// The order answers and the cancel: one call each, whatever comes.
template <typename Row, typename Check>
void CheckSingleShapes(int seq, Check check_fields) {
    using S = typename Row::Struct;
    using Rsp = typename Row::Response;
    SCOPED_TRACE(Row::kName);
    static_assert(HeadOrderA<S>() == (Row::kHead == ExtHead::A), "head order of the struct");
    ExtApiUnderTest t;
    const int type = Row::kAnswerType;

    Rsp ok;
    // FillDistinct gives the detail's fields values, so check_fields can see each one copied into
    // the struct.
    FillDistinct(ok.mutable_detail());
    t.Deliver(MessageEnvelope(type, seq, ok));
    auto calls = t.spi.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, Row::kCallbackName);
    EXPECT_EQ(calls[0].request_id, seq);
    EXPECT_EQ(calls[0].errcode, 0);
    EXPECT_EQ(calls[0].account_id, kAccountId);
    EXPECT_EQ(calls[0].account_type, kAccountType);
    EXPECT_EQ(calls[0].cust_orgid, kCustOrgid);
    EXPECT_EQ(calls[0].cust_branchid, kCustBranchid);
    // The comparison is supplied per row, since each answer's detail maps onto its struct
    // differently.
    check_fields(ok.detail(), calls[0].As<S>());

    // No detail: code 0 and the head only.
    t.spi.Clear();
    t.Deliver(MessageEnvelope(type, seq + 1, Rsp{}));
    calls = t.spi.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].errcode, 0);
    EXPECT_TRUE(SameBytes(calls[0].As<S>(), HeadOnly<S>()));

    struct Failure {
        zor::Htpp env;
        int code;
    };
    // The refusal copies ok, so it carries a full detail; the head-only expectation proves a
    // ret_code of 500 drops that detail.
    Rsp refused = ok;
    refused.mutable_fix_param()->set_ret_code(500);
    refused.mutable_fix_param()->set_ret_msg("no");
    zor::Htpp broken = MessageEnvelope(type, seq + 3, ok);
    broken.mutable_data()->append("\x0a\x7f", 2);
    // The three failures use seq+2 to seq+4, and each call's request_id is checked against its own
    // envelope's seqno.
    for (const Failure& f : {Failure{MessageEnvelope(type, seq + 2, refused), 500},
                             Failure{broken, kErrUnpackFailed},
                             Failure{AnswerEnvelope(type, seq + 4, kErrSendFailed,
                                                    ErrorTextUtf8(kErrSendFailed)),
                                     kErrSendFailed}}) {
        SCOPED_TRACE(f.code);
        t.spi.Clear();
        t.Deliver(f.env);
        calls = t.spi.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].errcode, f.code);
        EXPECT_EQ(calls[0].request_id, f.env.seqno());
        EXPECT_TRUE(SameBytes(calls[0].As<S>(), HeadOnly<S>()));
    }
}

TEST(SZBondAnswers, CancelAnswersOnce) {
    CheckSingleShapes<ext_rows::SZBondOrderCancel>(
        71, [](const biz_adapter_bond::SZBondOrderCancelDetailRsp& in, const SZBondOrderCancelRsp& out) {
            // The expected struct is FillSZBondOrderCancelRsp applied on top of the head, so any
            // field the handler writes beyond that converter breaks equality; a non-empty orderid
            // shows the detail's values reached it.
            SZBondOrderCancelRsp expected = HeadOnly<SZBondOrderCancelRsp>();
            FillSZBondOrderCancelRsp(in, &expected);
            EXPECT_TRUE(SameBytes(out, expected));
            EXPECT_STRNE(out.orderid, "");
        });
}

// The six order answers: one BondOrderRsp each through the callback they
// share with the bond orders, ex_order_id empty.
template <typename Detail>
void CheckBondOrderRsp(const Detail& in, const BondOrderRsp& out) {
    // Checks the shared order fields: the text fields are expected cut to their first 32
    // characters, and ex_order_id must stay empty.
    EXPECT_EQ(out.counter_date, in.counter_date());
    EXPECT_EQ(std::string(out.counter_order_id), in.counter_order_id().substr(0, 32));
    EXPECT_EQ(std::string(out.contract_id), in.contract_id().substr(0, 32));
    EXPECT_EQ(out.ex_order_id[0], '\0');
    EXPECT_EQ(std::string(out.cl_order_id), in.cl_order_id().substr(0, 32));
    EXPECT_EQ(out.cl_order_date, in.cl_order_date());
    EXPECT_EQ(std::string(out.order_uuid), in.order_uuid().substr(0, 32));
}

TEST(SZBondAnswers, OrdersAnswerOnceThroughTheSharedOrderCallback) {
    // A generic lambda adapts the one check to each row's detail type; seeds 11 to 61 keep each
    // row's five sequence numbers apart.
    const auto bond = [](const auto& in, const BondOrderRsp& out) { CheckBondOrderRsp(in, out); };
    CheckSingleShapes<ext_rows::SZBondQuotationOrder>(11, bond);
    CheckSingleShapes<ext_rows::SZBondQuotationReplyOrder>(21, bond);
    CheckSingleShapes<ext_rows::SZBondInquiryOrder>(31, bond);
    CheckSingleShapes<ext_rows::SZBondNegotiatedTradeOrder>(41, bond);
    CheckSingleShapes<ext_rows::SZBondAuctionsTradeSendOrder>(51, bond);
    CheckSingleShapes<ext_rows::SZBondAuctionsTradeReplyOrder>(61, bond);
}

// Only the list rows of the table go through the list shapes.
template <typename Row>
void CheckIfList(int* seq) {
    // Rows of other shapes are dropped at compile time; each list row first advances seq by 10, so
    // its six cases seq to seq+5 never overlap the next row's.
    if constexpr (Row::kShape == ExtShape::Finished) CheckListShapes<Row>(*seq += 10);
}

TEST(SZBondAnswers, EveryListHandlerDeliversEveryShape) {
    int seq = 1000;
// The table macro expands this once per Shenzhen bond row and only Op is used; the other columns
// stay unread here.
#define ZOR_SZ_BOND_LIST_ROW(Slot, Op, Ns, Msg, Type, Callback, Struct, Head, Shape, FailPos) \
    CheckIfList<ext_rows::Op>(&seq);
    // With 15 list rows each adding 10, the final check on seq proves exactly that many rows took
    // the list path.
    ZOR_EXT_ROWS_SZ_BOND(ZOR_SZ_BOND_LIST_ROW)
#undef ZOR_SZ_BOND_LIST_ROW
    EXPECT_EQ(seq, 1000 + 15 * 10);
}

}  // namespace
}  // namespace ext_test
}  // namespace ZOR

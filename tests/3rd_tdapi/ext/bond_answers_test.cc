// The answers of the bond family through the dispatcher over the fake link:
// every answer type with every member converted, and the exact call
// sequence of each handler for the answers it can get.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "3rd_tdapi/ext/ext_rows.h"
#include "bond_member_tables.h"
#include "ext_fixture.h"

namespace ZOR {
namespace ext_test {
namespace {

using bond_test::FillDistinct;
using bond_test::Member;
using google::protobuf::Message;

// Returns the named field of the message's type, or nullptr when the type has no such field. The
// helpers below use that null to tell which of detail, details, pos_str and finished a response
// has.
const google::protobuf::FieldDescriptor* FieldOf(const Message& m, const char* name) {
    return m.GetDescriptor()->FindFieldByName(name);
}

// The message an answer's data is converted from: its detail, a new record
// of its details, or the answer itself.
Message* RecordOf(Message* rsp) {
    const google::protobuf::Reflection* r = rsp->GetReflection();
    // A singular detail is checked before a repeated details, so a response type with both would
    // be filled through detail.
    if (auto* f = FieldOf(*rsp, "detail")) return r->MutableMessage(rsp, f);
    // AddMessage appends a fresh record, so the response then holds exactly one details entry, the
    // one returned here.
    if (auto* f = FieldOf(*rsp, "details")) return r->AddMessage(rsp, f);
    return rsp;
}

// The struct of a call has the fixture's head in the row's order and, with
// head_only, nothing else.
template <typename Row>
void ExpectHead(const ExtCall& call, bool head_only) {
    using S = typename Row::Struct;
    // The four head values come from the fixture, not from the answer, and are checked for every
    // call whatever head_only says.
    EXPECT_EQ(call.account_id, kAccountId);
    EXPECT_EQ(call.account_type, kAccountType);
    EXPECT_EQ(call.cust_orgid, kCustOrgid);
    EXPECT_EQ(call.cust_branchid, kCustBranchid);
    // The row's kHead gives the expected layout: with ExtHead::A, account_type lies before
    // cust_orgid in the struct; with any other head it lies after.
    const bool type_second = offsetof(S, account_type) < offsetof(S, cust_orgid);
    EXPECT_EQ(type_second, Row::kHead == ExtHead::A);
    // Without head_only the members may hold data, so only the head values and their order are
    // checked.
    if (!head_only) return;
    S s = call.As<S>();
    // The memset after value-initialising clears every byte, padding included, so the memcmp below
    // sees nothing but what the call wrote.
    S zero{};
    memset(&zero, 0, sizeof zero);
    // Only the four head members are copied into the zeroed struct. Any other nonzero byte in the
    // call's struct, data member or padding, makes the memcmp differ.
    memcpy(zero.account_id, s.account_id, sizeof s.account_id);
    zero.account_type = s.account_type;
    memcpy(zero.cust_orgid, s.cust_orgid, sizeof s.cust_orgid);
    memcpy(zero.cust_branchid, s.cust_branchid, sizeof s.cust_branchid);
    EXPECT_EQ(memcmp(&zero, &s, sizeof s), 0) << "more than the head";
}

// ---- every answer type, every member ----

template <typename Row>
void ExpectAnswerMembers(const std::vector<Member>& members) {
    SCOPED_TRACE(Row::kName);
    ExtApiUnderTest t;
    // One response per row type; RecordOf picks the message inside it that the row's struct is
    // converted from.
    typename Row::Response rsp;
    Message* rec = RecordOf(&rsp);
    // Record index 0, so a market field holds 1 and every number follows FillDistinct's formulas
    // for index 0.
    FillDistinct(rec, 0);
    // A pos longer than most widths, so a Pos member shows its cut to width minus one. It is set
    // only when the response type has pos_str.
    const std::string pos = "POS-ANSWER-0123456789";
    if (auto* f = FieldOf(rsp, "pos_str")) rsp.GetReflection()->SetString(&rsp, f, pos);
    // 4242 is the envelope's sequence number and must come back as the call's request_id.
    t.Deliver(MessageEnvelope(Row::kAnswerType, 4242, rsp));
    std::vector<ExtCall> calls = t.spi.Calls();
    // ASSERT ends the test before calls[0] is read from an empty list. Only the first call is
    // checked, whatever follows it.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].name, Row::kCallbackName);
    EXPECT_EQ(calls[0].request_id, 4242);
    EXPECT_EQ(calls[0].errcode, 0) << calls[0].errmsg;
    // head_only is false because the filled record puts data in the members.
    ExpectHead<Row>(calls[0], false);
    using S = typename Row::Struct;
    S s = calls[0].As<S>();
    // HeadOf gives the head's spans so that ExpectMembers leaves them out of its zero check. rec
    // is the filled record and pos is the string set above.
    bond_test::ExpectMembers(Row::kName, members, bond_test::HeadOf<S>(),
                             reinterpret_cast<const char*>(&s), sizeof s, *rec, pos);
}

// Each row type is paired with its struct's table. Tables are shared where structs are:
// BondOrderRspMembers serves three order rows, and NegotiatedRepurchaseOrderCancelRspMembers
// serves both cancel rows.
TEST(BondAnswers, EveryAnswerTypeWithEveryMember) {
    using namespace bond_test;
    ExpectAnswerMembers<ext_rows::NewPrivatePlacementBondOrder>(
        NewPrivatePlacementBondOrderRspMembers());
    ExpectAnswerMembers<ext_rows::NewPrivatePlacementBondCancelOrder>(
        NewPrivatePlacementBondCancelOrderRspMembers());
    ExpectAnswerMembers<ext_rows::QueryNewPrivateBondAviCancelOrder>(
        NewPrivateBondAviCancelOrderRecordMembers());
    ExpectAnswerMembers<ext_rows::QuerySolidChargeOrder>(SolidChargeOrderRecordMembers());
    ExpectAnswerMembers<ext_rows::QueryQuotation>(QueryQuotationDetailMembers());
    ExpectAnswerMembers<ext_rows::QueryNegotiatedRepurchaseOrder>(
        NegotiatedRepurchaseOrderDetailMembers());
    ExpectAnswerMembers<ext_rows::QueryNegotiatedRepurchaseDealper>(
        NegotiatedRepurchaseDealperDetailMembers());
    ExpectAnswerMembers<ext_rows::NegotiatedRepurchaseOrderCancel>(
        NegotiatedRepurchaseOrderCancelRspMembers());
    ExpectAnswerMembers<ext_rows::NegotiatedRepurchaseReject>(
        NegotiatedRepurchaseRejectRspMembers());
    ExpectAnswerMembers<ext_rows::QueryRepurchaseIndex>(RepurchaseIndexDetailMembers());
    ExpectAnswerMembers<ext_rows::QueryUnexpiredRepurchaseContract>(
        UnexpiredRepurchaseContractDetailMembers());
    ExpectAnswerMembers<ext_rows::QueryContractBuyBackUnexpiredAmt>(
        QueryContractBuyBackUnexpiredAmtRspMembers());
    ExpectAnswerMembers<ext_rows::QueryContractBuyBackUnsettledInfo>(
        QueryContractBuyBackUnsettledInfoDetailMembers());
    ExpectAnswerMembers<ext_rows::NegotiatedRepurchaseOrder>(BondOrderRspMembers());
    ExpectAnswerMembers<ext_rows::QuerySZBondContractBuyBackTransmitTrade>(
        QuerySZBondContractBuyBackTransmitTradeDetailMembers());
    ExpectAnswerMembers<ext_rows::QuerySZBondContractBuyBackPledgeAvailableStk>(
        QuerySZBondContractBuyBackPledgeAvailableStkDetailMembers());
    ExpectAnswerMembers<ext_rows::QuerySZBondContractBuyBackPledgeMember>(
        QuerySZBondContractBuyBackPledgeMemberDetailMembers());
    ExpectAnswerMembers<ext_rows::QuerySZBondContractBuyBackPledgeUnexpired>(
        QuerySZBondContractBuyBackPledgeUnexpiredDetailMembers());
    ExpectAnswerMembers<ext_rows::QuerySZBondContractBuyBackPledgeStk>(
        QuerySZBondContractBuyBackPledgeStkDetailMembers());
    ExpectAnswerMembers<ext_rows::SZNegotiatedRepurchaseOrder>(BondOrderRspMembers());
    ExpectAnswerMembers<ext_rows::SZNegotiatedRepurchaseOrderCancel>(
        NegotiatedRepurchaseOrderCancelRspMembers());
    ExpectAnswerMembers<ext_rows::QueryBondContractBuyBackPledgeOccupyDays>(
        BondContractBuyBackPledgeOccupyDaysDetailMembers());
    ExpectAnswerMembers<ext_rows::QueryCustStandardNewBond>(
        QueryCustStandardNewBondDetailMembers());
    ExpectAnswerMembers<ext_rows::QueryBondReverseTradeList>(
        QueryBondReverseTradeListDetailMembers());
    ExpectAnswerMembers<ext_rows::QueryUnexpiredBondReverseInfo>(
        QueryUnexpiredBondReverseInfoDetailMembers());
    ExpectAnswerMembers<ext_rows::BondOrder>(BondOrderRspMembers());
    ExpectAnswerMembers<ext_rows::QueryBondPledgeAvailableDiscount>(
        QueryBondPledgeAvailableDiscountDetailMembers());
}

// ---- call sequences ----

// One expected call: code, is_last, pos_str, and whether the struct holds
// the head only.
struct BondWant {
    // The expected errcode. It is 0 for a record call, 14020 for an empty or closing call, -7 for
    // the refusal, 14006 for an answer that does not parse, and 14003 for a local send failure.
    int code;
    // Compared only when the call reports has_is_last.
    bool is_last;
    // Compared only when the call reports has_pos.
    std::string pos;
    bool head_only;
};

// The answers a handler gets.
enum class Case { Empty, ThreeOpen, ThreeFinished, Refused, Garbage, LocalFailure };

template <typename Row>
zor::Htpp AnswerFor(Case c, int seqno) {
    // A local failure has no response body: the envelope carries only code 14003 and its message.
    if (c == Case::LocalFailure)
        return AnswerEnvelope(Row::kAnswerType, seqno, 14003, "消息发送失败");
    typename Row::Response rsp;
    const bool garbage = c == Case::Garbage;
    const google::protobuf::Reflection* r = rsp.GetReflection();
    // Every case except Empty carries three records, the refusal and the garbage answer included.
    const int n = (c == Case::Empty) ? 0 : 3;
    if (auto* f = FieldOf(rsp, "details"))
        for (int i = 0; i < n; ++i) FillDistinct(r->AddMessage(&rsp, f), i);
    if (auto* f = FieldOf(rsp, "detail")) {
        // A single detail holds record 0 in the non-empty cases; Empty leaves it unset.
        if (n > 0) FillDistinct(r->MutableMessage(&rsp, f), 0);
    }
    // finished is true only in ThreeFinished. Response types without the field get the same answer
    // for ThreeOpen and ThreeFinished.
    if (auto* f = FieldOf(rsp, "finished")) r->SetBool(&rsp, f, c == Case::ThreeFinished);
    // "P" is the pos_str that the finished-marked shapes expect on each record call.
    if (auto* f = FieldOf(rsp, "pos_str")) r->SetString(&rsp, f, "P");
    if (c == Case::Refused) {
        // ret_code -7 with a non-ASCII message; ExpectSequence expects that message back in GBK.
        rsp.mutable_fix_param()->set_ret_code(-7);
        rsp.mutable_fix_param()->set_ret_msg("拒绝");
    }
    zor::Htpp h = MessageEnvelope(Row::kAnswerType, seqno, rsp);
    // An answer that breaks off after its records and pos_str: nothing of it may be used.
    if (garbage) h.mutable_data()->append("\xff\xff\xff");
    return h;
}

template <typename Row>
void ExpectSequence(Case c, const std::vector<BondWant>& want) {
    // The case is traced by its enum index: Empty 0, ThreeOpen 1, ThreeFinished 2, Refused 3,
    // Garbage 4, LocalFailure 5.
    SCOPED_TRACE(std::string(Row::kName) + " case " + std::to_string(static_cast<int>(c)));
    ExtApiUnderTest t;
    // Sequence number 31 must come back as every call's request_id.
    t.Deliver(AnswerFor<Row>(c, 31));
    std::vector<ExtCall> calls = t.spi.Calls();
    // The count must match exactly before any call is indexed; otherwise ASSERT stops the case.
    ASSERT_EQ(calls.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].name, Row::kCallbackName);
        EXPECT_EQ(calls[i].request_id, 31);
        EXPECT_EQ(calls[i].errcode, want[i].code) << calls[i].errmsg;
        if (want[i].code == 14020) {
            // A 14020 call carries the dispatcher's own text for that code.
            EXPECT_EQ(calls[i].errmsg, ErrorText(14020));
        }
        if (want[i].code == -7) {
            // The refusal's ret_msg reaches the call converted to GBK.
            EXPECT_EQ(calls[i].errmsg, ToGbk("拒绝"));
        }
        if (calls[i].has_is_last) {
            EXPECT_EQ(calls[i].is_last, want[i].is_last);
        }
        if (calls[i].has_pos) {
            EXPECT_EQ(calls[i].pos_str, want[i].pos);
        }
        // A set head_only means the struct may hold nothing but the head.
        ExpectHead<Row>(calls[i], want[i].head_only);
    }
}

// The failures every handler delivers as one call with the head only.
template <typename Row>
void ExpectFailures(const std::string& refused_pos, bool refused_head_only = true) {
    // A refusal is one last call with code -7. Its pos, and whether its struct holds data, differ
    // per row, hence the two parameters.
    ExpectSequence<Row>(Case::Refused, {{-7, true, refused_pos, refused_head_only}});
    // The appended bytes make the answer unparseable. The result is one last call with 14006, no
    // pos and head only.
    ExpectSequence<Row>(Case::Garbage, {{14006, true, "", true}});
    // The local failure is passed on under its own code, 14003.
    ExpectSequence<Row>(Case::LocalFailure, {{14003, true, "", true}});
}

template <typename Row>
void SingleShape(bool detail_on_refusal = false) {
    // A single answer with no record is still one call with code 0, marked last, holding the head
    // only.
    ExpectSequence<Row>(Case::Empty, {{0, true, "", true}});
    // Three records give only one call, filled from record 0.
    ExpectSequence<Row>(Case::ThreeOpen, {{0, true, "", false}});
    // detail_on_refusal lets the refusal's struct keep data instead of the head only.
    ExpectFailures<Row>("", !detail_on_refusal);
}

// Finished-marked lists: the answer's pos_str on every record.
template <typename Row>
void FinishedShape(const std::string& refused_pos) {
    // An empty finished-marked list gives one 14020 call.
    ExpectSequence<Row>(Case::Empty, {{14020, true, "", true}});
    // Unfinished: three record calls with pos "P", the third marked last, and no closing call.
    ExpectSequence<Row>(Case::ThreeOpen,
                        {{0, false, "P", false}, {0, false, "P", false}, {0, true, "P", false}});
    // Finished: the three record calls stay unmarked, and a fourth, closing 14020 call with the
    // head only is the last.
    ExpectSequence<Row>(Case::ThreeFinished, {{0, false, "P", false},
                                              {0, false, "P", false},
                                              {0, false, "P", false},
                                              {14020, true, "", true}});
    ExpectFailures<Row>(refused_pos);
}

// Last-marked lists without a closing call (pos: what each record call carries).
template <typename Row>
void LastShape(const std::string& pos = "") {
    ExpectSequence<Row>(Case::Empty, {{14020, true, "", true}});
    // The finished flag makes no difference here: both cases give three record calls with the
    // third marked last.
    for (Case c : {Case::ThreeOpen, Case::ThreeFinished})
        ExpectSequence<Row>(
            c, {{0, false, pos, false}, {0, false, pos, false}, {0, true, pos, false}});
    ExpectFailures<Row>("");
}

// Lists closed by a 14020 call after every non-empty answer.
template <typename Row>
void ClosingShape() {
    ExpectSequence<Row>(Case::Empty, {{14020, true, "", true}});
    // Three unmarked record calls, then a closing 14020 call, with or without finished.
    for (Case c : {Case::ThreeOpen, Case::ThreeFinished})
        ExpectSequence<Row>(c, {{0, false, "", false},
                                {0, false, "", false},
                                {0, false, "", false},
                                {14020, true, "", true}});
    ExpectFailures<Row>("");
}

// Lists without is_last: one call per record and nothing more.
template <typename Row>
void UnmarkedShape() {
    // An empty unmarked list gives one 14020 call whose is_last, if reported, is false.
    ExpectSequence<Row>(Case::Empty, {{14020, false, "", true}});
    // Only the finished case is run: three record calls, none marked last.
    ExpectSequence<Row>(Case::ThreeFinished,
                        {{0, false, "", false}, {0, false, "", false}, {0, false, "", false}});
    ExpectFailures<Row>("");
}

TEST(BondAnswers, SingleAnswers) {
    // The private placement order and cancel keep the detail's ids with a
    // back-end refusal, never the data of an answer that does not parse.
    SingleShape<ext_rows::NewPrivatePlacementBondOrder>(true);
    SingleShape<ext_rows::NewPrivatePlacementBondCancelOrder>(true);
    SingleShape<ext_rows::NegotiatedRepurchaseOrderCancel>();
    SingleShape<ext_rows::NegotiatedRepurchaseReject>();
    SingleShape<ext_rows::QueryContractBuyBackUnexpiredAmt>();
    SingleShape<ext_rows::NegotiatedRepurchaseOrder>();
    SingleShape<ext_rows::SZNegotiatedRepurchaseOrder>();
    SingleShape<ext_rows::SZNegotiatedRepurchaseOrderCancel>();
    SingleShape<ext_rows::BondOrder>();
}

TEST(BondAnswers, FinishedMarkedLists) {
    // For these rows the refusal carries pos "P"; the occupy-days row expects an empty pos.
    FinishedShape<ext_rows::QueryNewPrivateBondAviCancelOrder>("P");
    FinishedShape<ext_rows::QuerySolidChargeOrder>("P");
    FinishedShape<ext_rows::QueryBondContractBuyBackPledgeOccupyDays>("");
    FinishedShape<ext_rows::QueryBondReverseTradeList>("P");
    FinishedShape<ext_rows::QueryUnexpiredBondReverseInfo>("P");
    FinishedShape<ext_rows::QueryBondPledgeAvailableDiscount>("P");
}

TEST(BondAnswers, LastMarkedLists) {
    // With the default empty pos, any record call that reports a pos must carry an empty one.
    LastShape<ext_rows::QueryQuotation>();
    LastShape<ext_rows::QueryNegotiatedRepurchaseDealper>();
    LastShape<ext_rows::QueryRepurchaseIndex>();
    LastShape<ext_rows::QueryUnexpiredRepurchaseContract>();
    // The pledge members: an empty answer still carries the head.
    LastShape<ext_rows::QuerySZBondContractBuyBackPledgeMember>();
    // Every record call carries the posstr of the last record (record 2's).
    biz_adapter_bond::NegotiatedRepurchaseOrder third;
    FillDistinct(&third, 2);
    LastShape<ext_rows::QueryNegotiatedRepurchaseOrder>(third.posstr());
}

TEST(BondAnswers, ListsClosedAfterTheirRecords) {
    ClosingShape<ext_rows::QuerySZBondContractBuyBackTransmitTrade>();
    ClosingShape<ext_rows::QuerySZBondContractBuyBackPledgeAvailableStk>();
    ClosingShape<ext_rows::QuerySZBondContractBuyBackPledgeUnexpired>();
    ClosingShape<ext_rows::QuerySZBondContractBuyBackPledgeStk>();
}

TEST(BondAnswers, UnmarkedLists) {
    UnmarkedShape<ext_rows::QueryContractBuyBackUnsettledInfo>();
    UnmarkedShape<ext_rows::QueryCustStandardNewBond>();
}

// The answer that carries no handler of its own is dropped with a log line.
TEST(BondAnswers, PledgeAmountAnswerHasNoHandler) {
    // The capture is created before the API under test so that it is in place when the answer is
    // delivered.
    LogCapture log;
    ExtApiUnderTest t;
    // Message type 930011 with code 0 and an empty message. No callback may run for it.
    t.Deliver(AnswerEnvelope(930011, 9, 0, ""));
    EXPECT_TRUE(t.spi.Calls().empty());
    // The log text naming the type is required.
    EXPECT_TRUE(log.WaitFor("Receive unsupported msgtype:930011"));
}

}  // namespace
}  // namespace ext_test
}  // namespace ZOR

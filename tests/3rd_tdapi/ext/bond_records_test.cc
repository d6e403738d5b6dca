// Answer converters of the bond family: every member of every answer struct
// against the member tables, a reused struct holding only the second
// record, and the number conversions at their edges.
#include "3rd_tdapi/ext/bond_records.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "3rd_tdapi/session/process_settings.h"
#include "bond_member_tables.h"

namespace ZOR {
namespace {

namespace pb = biz_adapter_bond;
using bond_test::ExpectMembers;
using bond_test::FillDistinct;
using bond_test::HeadOf;
using bond_test::Member;

// One answer struct: its record class, its table, and the conversion of
// records 0 and then 1 into one struct (as a list handler reuses it).
struct Case {
    // Label handed to ExpectMembers, so a failing member is reported under its answer struct.
    const char* name;
    // Makes a fresh, default record of the case's class; the test calls it twice per case, so the
    // two records are separate objects.
    std::function<std::unique_ptr<google::protobuf::Message>()> record;
    // Member table of the answer struct; MakeCase also copies it into the run closure, and that
    // copy is what ExpectMembers reads.
    std::vector<Member> members;
    // Converts first and then second into one struct and checks every member against second, with
    // pos as the position text for the converters that take one.
    std::function<void(const google::protobuf::Message& first,
                       const google::protobuf::Message& second, const std::string& pos)>
        run;
};

// Rec is the generated record class and S the answer struct; the pair must match an overload of
// FillBondRecord that the run closure calls, or the case does not compile.
template <typename Rec, typename S>
Case MakeCase(const char* name, std::vector<Member> members) {
    Case c;
    c.name = name;
    // A captureless lambda; its unique_ptr<Rec> converts to the unique_ptr<Message> that the
    // record member returns.
    c.record = [] { return std::make_unique<Rec>(); };
    c.members = members;
    // name and members are captured by value, so the closure stays valid after MakeCase returns
    // and its local vector is gone.
    c.run = [name, members](const google::protobuf::Message& first,
                            const google::protobuf::Message& second, const std::string& pos) {
        S out;
        // Zeroing first means a member that no conversion writes reads as zero, not as
        // indeterminate stack bytes, so a failure repeats the same way each run.
        memset(&out, 0, sizeof out);
        // Both records go into the same struct in order; a member that the second conversion skips
        // keeps the first record's value, and the check against second then fails, which is how
        // reuse by a list handler is covered.
        for (const google::protobuf::Message* rec : {&first, &second}) {
            // Chosen at compile time: only these two structs have converters that take the
            // position text, and the discarded branch is not instantiated, so neither call has to
            // compile for the other kind of struct.
            if constexpr (std::is_same_v<S, NewPrivateBondAviCancelOrderRecord> ||
                          std::is_same_v<S, SolidChargeOrderRecord>) {
                // The downcast holds because both messages come from this case's record factory.
                FillBondRecord(static_cast<const Rec&>(*rec), pos, &out);
            } else {
                FillBondRecord(static_cast<const Rec&>(*rec), &out);
            }
        }
        // The struct is passed as raw bytes with its size, and second and pos give the values that
        // every member must now hold.
        ExpectMembers(name, members, HeadOf<S>(), reinterpret_cast<const char*>(&out), sizeof out,
                      second, pos);
    };
    return c;
}

// Fixture whose only work is making sure the process-wide market code table exists before any
// converter runs.
class BondRecords : public ::testing::Test {
protected:
    // The table lives in shared process state, so it is checked and built under login_mutex;
    // MarketCodeTable is called only while market_codes is still empty, so later tests reuse the
    // table.
    void SetUp() override {
        SessionProcessState& proc = SessionProcess();
        std::lock_guard<std::mutex> lock(proc.login_mutex);
        if (proc.market_codes.empty()) MarketCodeTable();
    }
};

TEST_F(BondRecords, EveryMemberOfEveryAnswerStruct) {
    using namespace bond_test;
    const std::vector<Case> cases = {
        MakeCase<pb::BondOrderDetailRsp, BondOrderRsp>("BondOrderRsp", BondOrderRspMembers()),
        MakeCase<pb::BondCancelDetailRsp, NegotiatedRepurchaseOrderCancelRsp>(
            "NegotiatedRepurchaseOrderCancelRsp", NegotiatedRepurchaseOrderCancelRspMembers()),
        MakeCase<pb::BondOrderDetailRsp, NewPrivatePlacementBondOrderRsp>(
            "NewPrivatePlacementBondOrderRsp", NewPrivatePlacementBondOrderRspMembers()),
        MakeCase<pb::BondCancelDetailRsp, NewPrivatePlacementBondCancelOrderRsp>(
            "NewPrivatePlacementBondCancelOrderRsp",
            NewPrivatePlacementBondCancelOrderRspMembers()),
        MakeCase<pb::NewPrivateBondAviCancelOrderRecord, NewPrivateBondAviCancelOrderRecord>(
            "NewPrivateBondAviCancelOrderRecord", NewPrivateBondAviCancelOrderRecordMembers()),
        MakeCase<pb::SolidChargeOrderRecord, SolidChargeOrderRecord>(
            "SolidChargeOrderRecord", SolidChargeOrderRecordMembers()),
        MakeCase<pb::QueryQuotationDetail, QueryQuotationDetail>("QueryQuotationDetail",
                                                                 QueryQuotationDetailMembers()),
        MakeCase<pb::NegotiatedRepurchaseOrder, NegotiatedRepurchaseOrderDetail>(
            "NegotiatedRepurchaseOrderDetail", NegotiatedRepurchaseOrderDetailMembers()),
        MakeCase<pb::NegotiatedRepurchaseDealper, NegotiatedRepurchaseDealperDetail>(
            "NegotiatedRepurchaseDealperDetail", NegotiatedRepurchaseDealperDetailMembers()),
        MakeCase<pb::BondOrderDetailRsp, NegotiatedRepurchaseRejectRsp>(
            "NegotiatedRepurchaseRejectRsp", NegotiatedRepurchaseRejectRspMembers()),
        MakeCase<pb::QueryRepurchaseIndex, RepurchaseIndexDetail>("RepurchaseIndexDetail",
                                                                  RepurchaseIndexDetailMembers()),
        MakeCase<pb::QueryUnexpiredRepurchaseContract, UnexpiredRepurchaseContractDetail>(
            "UnexpiredRepurchaseContractDetail", UnexpiredRepurchaseContractDetailMembers()),
        MakeCase<pb::QueryContractBuyBackUnexpiredAmtResponse, QueryContractBuyBackUnexpiredAmtRsp>(
            "QueryContractBuyBackUnexpiredAmtRsp", QueryContractBuyBackUnexpiredAmtRspMembers()),
        MakeCase<pb::QueryContractBuyBackUnsettledInfoDetail,
                 QueryContractBuyBackUnsettledInfoDetail>(
            "QueryContractBuyBackUnsettledInfoDetail",
            QueryContractBuyBackUnsettledInfoDetailMembers()),
        MakeCase<pb::QuerySZBondContractBuyBackTransmitTradeDetail,
                 QuerySZBondContractBuyBackTransmitTradeDetail>(
            "QuerySZBondContractBuyBackTransmitTradeDetail",
            QuerySZBondContractBuyBackTransmitTradeDetailMembers()),
        MakeCase<pb::QuerySZBondContractBuyBackPledgeAvailableStkDetail,
                 QuerySZBondContractBuyBackPledgeAvailableStkDetail>(
            "QuerySZBondContractBuyBackPledgeAvailableStkDetail",
            QuerySZBondContractBuyBackPledgeAvailableStkDetailMembers()),
        MakeCase<pb::QuerySZBondContractBuyBackPledgeMemberDetail,
                 QuerySZBondContractBuyBackPledgeMemberDetail>(
            "QuerySZBondContractBuyBackPledgeMemberDetail",
            QuerySZBondContractBuyBackPledgeMemberDetailMembers()),
        MakeCase<pb::QuerySZBondContractBuyBackPledgeUnexpiredDetail,
                 QuerySZBondContractBuyBackPledgeUnexpiredDetail>(
            "QuerySZBondContractBuyBackPledgeUnexpiredDetail",
            QuerySZBondContractBuyBackPledgeUnexpiredDetailMembers()),
        MakeCase<pb::QuerySZBondContractBuyBackPledgeStkDetail,
                 QuerySZBondContractBuyBackPledgeStkDetail>(
            "QuerySZBondContractBuyBackPledgeStkDetail",
            QuerySZBondContractBuyBackPledgeStkDetailMembers()),
        MakeCase<pb::BondContractBuyBackPledgeOccupyDaysDetail,
                 BondContractBuyBackPledgeOccupyDaysDetail>(
            "BondContractBuyBackPledgeOccupyDaysDetail",
            BondContractBuyBackPledgeOccupyDaysDetailMembers()),
        MakeCase<pb::QueryCustStandardNewBondDetail, QueryCustStandardNewBondDetail>(
            "QueryCustStandardNewBondDetail", QueryCustStandardNewBondDetailMembers()),
        MakeCase<pb::QueryBondReverseTradeListDetail, QueryBondReverseTradeListDetail>(
            "QueryBondReverseTradeListDetail", QueryBondReverseTradeListDetailMembers()),
        MakeCase<pb::QueryUnexpiredBondReverseInfoDetail, QueryUnexpiredBondReverseInfoDetail>(
            "QueryUnexpiredBondReverseInfoDetail", QueryUnexpiredBondReverseInfoDetailMembers()),
        MakeCase<pb::QueryBondPledgeAvailableDiscountDetail,
                 QueryBondPledgeAvailableDiscountDetail>(
            "QueryBondPledgeAvailableDiscountDetail",
            QueryBondPledgeAvailableDiscountDetailMembers()),
    };
    // Guards the list: adding or dropping an answer struct without updating this count fails here
    // instead of quietly narrowing what is checked.
    ASSERT_EQ(cases.size(), 24u);
    for (const Case& c : cases) {
        auto first = c.record();
        auto second = c.record();
        // Seeds 0 and 1 give the two records different values, which is what lets a value left
        // over from the first record be told apart.
        FillDistinct(first.get(), 0);
        FillDistinct(second.get(), 1);
        // The 25-character position text is longer than the 16 characters that pos_str keeps in
        // EdgesOfTextMembers, so the cut is exercised as well.
        c.run(*first, *second, "POS-0123456789-0123456789");
    }
}

// The shared order answer also serves the Shenzhen order details, which
// carry no exchange order id: that member is emptied, not left over.
TEST_F(BondRecords, OrderAnswerFromADetailWithoutExchangeId) {
    // full holds an exchange order id; sz, a different record class, is converted into the same
    // struct afterwards.
    pb::BondOrderDetailRsp full;
    FillDistinct(&full, 0);
    pb::SZBondQuotationOrderDetailRsp sz;
    FillDistinct(&sz, 1);
    BondOrderRsp out{};
    FillBondRecord(full, &out);
    // Proves the first conversion left a non-empty id, so the empty string below can only come
    // from the second conversion clearing it.
    ASSERT_NE(out.ex_order_id[0], '\0');
    FillBondRecord(sz, &out);
    EXPECT_STREQ(out.ex_order_id, "");
    // The counter id is compared with only its first 32 characters, since the struct keeps at most
    // that many.
    EXPECT_EQ(std::string(out.counter_order_id), sz.counter_order_id().substr(0, 32));
    EXPECT_EQ(out.counter_date, sz.counter_date());
}

TEST_F(BondRecords, TimesDividedBy1000KeepTheWholeQuotientInInt64) {
    struct Case {
        int64_t in;
        int64_t want;
    };
    // -1500 gives -1, matching C++ integer division, which truncates toward zero (flooring would
    // give -2); 999 and -999 both give 0; the 17-digit time divides to 20240102093000, still above
    // 2^32, so any int32 step would lose it; INT64_MIN / 1000 cannot overflow.
    const std::vector<Case> cases = {
        {-1500, -1},
        {999, 0},
        {-999, 0},
        {20240102093000123LL, 20240102093000LL},  // beyond 32 bits
        {INT64_MIN, INT64_MIN / 1000},
    };
    // Each input goes through two converters, transacttime and ordertime, so both are held to the
    // same rule.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        pb::QuerySZBondContractBuyBackTransmitTradeDetail t;
        t.set_transacttime(c.in);
        QuerySZBondContractBuyBackTransmitTradeDetail tout{};
        FillBondRecord(t, &tout);
        EXPECT_EQ(tout.transacttime, c.want);
        pb::QueryUnexpiredBondReverseInfoDetail r;
        r.set_ordertime(c.in);
        QueryUnexpiredBondReverseInfoDetail rout{};
        FillBondRecord(r, &rout);
        EXPECT_EQ(rout.ordertime, c.want);
    }
    // The int32 opertime of the private placement records keeps the low 32 bits.
    pb::SolidChargeOrderRecord s;
    // 20240102093000123 / 1000 = 20240102093000, which does not fit in int32; the expected value
    // is that quotient taken modulo 2^32 through the uint32 cast.
    s.set_opertime(20240102093000123LL);
    SolidChargeOrderRecord sout{};
    // An empty position text is enough here, since only opertime is checked.
    FillBondRecord(s, "", &sout);
    EXPECT_EQ(sout.opertime, static_cast<int32_t>(static_cast<uint32_t>(20240102093000LL)));
}

TEST_F(BondRecords, OpertimeTimesTenIsHeldAtTheInt32Limits) {
    struct Case {
        int32_t in;
        int32_t want;
    };
    // 214748364 * 10 = 2147483640 fits under INT32_MAX (2147483647), while 214748365 * 10 =
    // 2147483650 does not and is held at INT32_MAX; -214748365 * 10 = -2147483650 falls below
    // INT32_MIN and is held there; -5 shows that negatives scale the same way.
    const std::vector<Case> cases = {
        {93015, 930150},         {-5, -50},
        {214748364, 2147483640}, {214748365, INT32_MAX},
        {-214748365, INT32_MIN}, {INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        pb::NegotiatedRepurchaseOrder rec;
        rec.set_opertime(c.in);
        NegotiatedRepurchaseOrderDetail out{};
        FillBondRecord(rec, &out);
        EXPECT_EQ(out.opertime, c.want);
    }
}

// Widths: an id filling the whole array is cut to 32 characters; an empty
// first-character text gives NUL; an unknown market number gives ".code".
TEST_F(BondRecords, EdgesOfTextMembers) {
    pb::NewPrivateBondAviCancelOrderRecord rec;
    // A negative 19-digit number, so the expected text is 20 characters with its minus sign.
    rec.set_ordersno(-1234567890123456789LL);
    // 99 is not a market number in the table, so the symbol comes out as '.' followed by the code.
    rec.set_market(99);
    rec.set_stkcode("110059");
    NewPrivateBondAviCancelOrderRecord out{};
    // A 40-character position text, of which the struct keeps the first 16.
    FillBondRecord(rec, std::string(40, 'p'), &out);
    EXPECT_STREQ(out.ordersno, "-1234567890123456789");
    EXPECT_STREQ(out.symbol, ".110059");
    EXPECT_EQ(std::string(out.pos_str), std::string(16, 'p'));

    pb::QuerySZBondContractBuyBackPledgeStkDetail stk;
    stk.set_busikind("");
    QuerySZBondContractBuyBackPledgeStkDetail sout{};
    // Preset to a non-zero byte, so reading NUL afterwards proves that the converter wrote the
    // member.
    sout.busikind = 'x';
    FillBondRecord(stk, &sout);
    EXPECT_EQ(sout.busikind, '\0');
}

}  // namespace
}  // namespace ZOR

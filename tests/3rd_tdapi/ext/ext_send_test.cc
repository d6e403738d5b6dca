// The request sender of every business row, read back with protoc: the
// envelope a row's SendReq instance queues and the common header it fills.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "3rd_tdapi/ext/ext_rows.h"
#include "ext_fixture.h"

namespace ZOR {
namespace ext_test {
namespace {

bool IsLowerHex32(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

template <typename Row>
void ExpectSent(ExtApiUnderTest& t, int seqno, const char* terminal, std::set<std::string>* guids) {
    typename Row::Request msg;
    if (terminal != nullptr) msg.mutable_fix_param()->set_terminal_info(terminal);
    t.link->ClearSent();
    ASSERT_EQ(SendReq(&t.api->session(), msg, Row::kRequestType, seqno), 0) << Row::kName;
    ASSERT_EQ(t.link->Sent().size(), 1u) << Row::kName;
    zor::Htpp env = t.link->LastSent();
    EXPECT_EQ(env.msgtype(), Row::kRequestType) << Row::kName;
    EXPECT_EQ(env.seqno(), seqno) << Row::kName;
    EXPECT_EQ(env.destid(), "axqfs5qh") << Row::kName;
    EXPECT_TRUE(IsLowerHex32(env.msg_guid())) << env.msg_guid();
    EXPECT_TRUE(guids->insert(env.msg_guid()).second) << "GUID reused: " << env.msg_guid();
    EXPECT_EQ(env.route().input_system_type(), 22) << Row::kName;

    std::string type = std::string(Row::kPackage) + "." + Row::kMessage + "Request";
    std::string text = ProtocDecode(type, env.data());
    std::string want_terminal = terminal != nullptr ? terminal : "login terminal";
    for (std::string field : {std::string("account_id: \"") + kAccountId + "\"",
                              std::string("cust_orgid: \"") + kCustOrgid + "\"",
                              std::string("cust_branchid: \"") + kCustBranchid + "\"",
                              "terminal_info: \"" + want_terminal + "\""}) {
        EXPECT_NE(text.find("fix_param {"), std::string::npos) << type << "\n" << text;
        EXPECT_NE(text.find(field), std::string::npos) << type << ": " << field << "\n" << text;
    }
}

TEST(ExtSend, EveryRowsSenderQueuesItsEnvelopeWithTheLoginHeader) {
    ExtApiUnderTest t;
    std::set<std::string> guids;
#define ZOR_ROW(Slot, Op, ...) ExpectSent<ext_rows::Op>(t, 1000 + Slot, nullptr, &guids);
    ZOR_EXT_BUSINESS_ROWS(ZOR_ROW)
#undef ZOR_ROW
    EXPECT_EQ(guids.size(), 103u);
}

// The four rows that take a terminal text set it before sending; the sender
// keeps it.
TEST(ExtSend, PresetTerminalInfoIsKept) {
    ExtApiUnderTest t;
    std::set<std::string> guids;
    ExpectSent<ext_rows::BondOrder>(t, 11, "caller terminal", &guids);
    ExpectSent<ext_rows::SZBondNegotiatedTradeOrder>(t, 12, "caller terminal", &guids);
    ExpectSent<ext_rows::SZBondAuctionsTradeSendOrder>(t, 13, "caller terminal", &guids);
    ExpectSent<ext_rows::SZBondAuctionsTradeReplyOrder>(t, 14, "caller terminal", &guids);
}

}  // namespace
}  // namespace ext_test
}  // namespace ZOR

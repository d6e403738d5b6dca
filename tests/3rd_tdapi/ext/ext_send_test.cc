// The request sender of every business row, read back with protoc: the
// envelope a row's SendReq instance queues and the common header it fills.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

// One request as sent, and what its header must hold.
struct Sent {
    std::string name;   // the row's operation
    std::string type;   // package.Message of the request
    std::string data;   // the envelope's data
    std::string terminal;
    std::string decoded;
};

template <typename Row>
void SendRow(ExtApiUnderTest& t, int seqno, const char* terminal, std::set<std::string>* guids,
             std::vector<Sent>* sent) {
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
    sent->push_back({Row::kName, std::string(Row::kPackage) + "." + Row::kMessage + "Request",
                     env.data(), terminal != nullptr ? terminal : "login terminal", ""});
}

// protoc reads every request back (a few at a time: one process each).
void ExpectHeaders(std::vector<Sent>* sent) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w) {
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < sent->size();)
                (*sent)[i].decoded = ProtocDecode((*sent)[i].type, (*sent)[i].data);
        });
    }
    for (std::thread& w : workers) w.join();
    for (const Sent& s : *sent) {
        EXPECT_NE(s.decoded.find("fix_param {"), std::string::npos) << s.type << "\n" << s.decoded;
        for (std::string field : {std::string("account_id: \"") + kAccountId + "\"",
                                  std::string("cust_orgid: \"") + kCustOrgid + "\"",
                                  std::string("cust_branchid: \"") + kCustBranchid + "\"",
                                  "terminal_info: \"" + s.terminal + "\""}) {
            EXPECT_NE(s.decoded.find(field), std::string::npos)
                << s.type << ": " << field << "\n" << s.decoded;
        }
    }
}

TEST(ExtSend, EveryRowsSenderQueuesItsEnvelopeWithTheLoginHeader) {
    ExtApiUnderTest t;
    std::set<std::string> guids;
    std::vector<Sent> sent;
#define ZOR_ROW(Slot, Op, ...) SendRow<ext_rows::Op>(t, 1000 + Slot, nullptr, &guids, &sent);
    ZOR_EXT_BUSINESS_ROWS(ZOR_ROW)
#undef ZOR_ROW
    EXPECT_EQ(guids.size(), 103u);
    ASSERT_EQ(sent.size(), 103u);
    ExpectHeaders(&sent);
}

// The four rows that take a terminal text set it before sending; the sender
// keeps it.
TEST(ExtSend, PresetTerminalInfoIsKept) {
    ExtApiUnderTest t;
    std::set<std::string> guids;
    std::vector<Sent> sent;
    SendRow<ext_rows::BondOrder>(t, 11, "caller terminal", &guids, &sent);
    SendRow<ext_rows::SZBondNegotiatedTradeOrder>(t, 12, "caller terminal", &guids, &sent);
    SendRow<ext_rows::SZBondAuctionsTradeSendOrder>(t, 13, "caller terminal", &guids, &sent);
    SendRow<ext_rows::SZBondAuctionsTradeReplyOrder>(t, 14, "caller terminal", &guids, &sent);
    ASSERT_EQ(sent.size(), 4u);
    ExpectHeaders(&sent);
}

}  // namespace
}  // namespace ext_test
}  // namespace ZOR

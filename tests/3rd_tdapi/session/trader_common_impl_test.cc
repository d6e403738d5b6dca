// Bindings, shareholder-account accessors and dispatch of the session.
#include "3rd_tdapi/session/trader_common_impl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "3rd_tdapi/session/error_info.h"
#include "biz_adapter.pb.h"
#include "htpp.pb.h"
#include "session_fixture.h"

namespace ZOR {
namespace {

using testing_support::Envelope;
using testing_support::RecordingSpi;
using testing_support::SessionUnderTest;

// Stands in for the message dispatcher: OnMsg records each envelope's msgtype in arrival order, so
// tests can compare the whole sequence, including messages that never arrive.
struct RecordingApi {
    std::vector<int> types;
    void OnMsg(const zor::Htpp& h) { types.push_back(h.msgtype()); }
};

// Resets the whole entry first, so nothing from an earlier fill remains. snprintf cuts each value
// to its field and always terminates it.
void SetEntry(SecurityAccount* e, const char* market, const char* secuid) {
    *e = SecurityAccount{};
    snprintf(e->market, sizeof(e->market), "%s", market);
    snprintf(e->secuid, sizeof(e->secuid), "%s", secuid);
}

class Session : public ::testing::Test {
protected:
    // Edits the session's login state through UpdateLoginState. It empties every slot of both
    // account arrays, then fills only the given indices: the first list with market "SH" and the
    // second with "SZ". Leaving indices out creates free slots between filled ones, e.g. {0, 2}
    // leaves slot 1 free.
    void SetLists(std::initializer_list<std::pair<int, const char*>> first,
                  std::initializer_list<std::pair<int, const char*>> second) {
        s_.session->UpdateLoginState([&](LoginState& st) {
            for (auto& e : st.login_rsp.accounts) e = SecurityAccount{};
            for (auto& e : st.login_rsp.ext_accounts) e = SecurityAccount{};
            for (auto& p : first) SetEntry(&st.login_rsp.accounts[p.first], "SH", p.second);
            for (auto& p : second) SetEntry(&st.login_rsp.ext_accounts[p.first], "SZ", p.second);
        });
    }
    SessionUnderTest s_;
};

TEST_F(Session, GetSecuidsCopiesLeadingEntries) {
    SecurityAccount out[20];
    int count = 10;
    // A buffer that is too small returns 14031 and overwrites count with the capacity needed. That
    // capacity does not depend on how many entries are filled: 20 with the flag false, 10 with it
    // true.
    EXPECT_EQ(s_.session->GetSecuids(out, &count, false), 14031);
    EXPECT_EQ(count, 20);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid param, count:10 < need_size:20");

    count = 9;
    EXPECT_EQ(s_.session->GetSecuids(out, &count, true), 14031);
    EXPECT_EQ(count, 10);

    // The null checks report their own code and text, and are reached even when count holds a
    // valid size.
    EXPECT_EQ(s_.session->GetSecuids(nullptr, &count, true), 14001);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid param, secuids is null");
    EXPECT_EQ(s_.session->GetSecuids(out, nullptr, true), 14001);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid param, count is nullptr");

    // Entries 0 and 2 occupied, 1 free: only entry 0 counts.
    SetLists({{0, "A0"}, {2, "A2"}}, {{0, "B0"}, {1, "B1"}});
    count = 10;
    // Entry 1 is free, so copying stops there and entry 2 is never reached, giving 1.
    ASSERT_EQ(s_.session->GetSecuids(out, &count, true), 0);
    EXPECT_EQ(count, 1);
    count = 20;
    // With the flag false, the second list's leading entries follow the first's, so the result is
    // A0, B0, B1.
    ASSERT_EQ(s_.session->GetSecuids(out, &count, false), 0);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(out[1].secuid, "B0");
    EXPECT_STREQ(out[2].secuid, "B1");

    // An empty first list still gives the second.
    SetLists({}, {{0, "B0"}});
    count = 20;
    ASSERT_EQ(s_.session->GetSecuids(out, &count, false), 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(out[0].secuid, "B0");
    // After these successful calls the stored errcode is 0, not the code of the last failure
    // above.
    EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
}

// A failed lookup returns 14020 and leaves the output string unchanged. Unlike GetSecuids, the
// lookup is not stopped by free slots: it passes slots 1 and 2 and keeps the later match, index 3
// over index 0.
TEST_F(Session, GetSecuidTakesTheLastMatch) {
    std::string secuid = "unchanged";
    EXPECT_EQ(s_.session->GetSecuid(1, &secuid), 14020);
    EXPECT_EQ(secuid, "unchanged");
    SetLists({{0, "FIRST"}, {3, "LAST"}}, {});
    EXPECT_EQ(s_.session->GetSecuid(1, &secuid), 0);
    EXPECT_EQ(secuid, "LAST");
    EXPECT_EQ(s_.session->GetSecuid(2, &secuid), 14020);
}

TEST_F(Session, LocalAddrIsThePeerAddressOfTheGatewayLogin) {
    EXPECT_EQ(s_.session->GetLocalAddr(nullptr), 14001);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid param, localAddr is nullptr");
    s_.link->peer_ip = "";
    s_.link->peer_port = 0;
    LocalAddr addr;
    // Filling with 'x' makes a missing terminator or an unwritten field visible.
    memset(&addr, 'x', sizeof(addr));
    EXPECT_EQ(s_.session->GetLocalAddr(&addr), 0);
    EXPECT_STREQ(addr.ip, "");
    EXPECT_EQ(addr.port, 0);
    s_.link->peer_ip = std::string(60, '9');
    s_.link->peer_port = 5555;
    EXPECT_EQ(s_.session->GetLocalAddr(&addr), 0);
    // The 60-character address comes back as 40 characters, so the copy is bounded to 40 plus a
    // terminator.
    EXPECT_EQ(std::string(addr.ip), std::string(40, '9'));
    EXPECT_EQ(addr.port, 5555);
}

// A gateway error answer (502): it reaches the bound object's OnError.
zor::Htpp GatewayErrorAnswer(int seqno) {
    // The seqno passed here is what RecordingSpi stores beside each error, which lets the
    // concurrency test tell answers apart.
    zor::GWErrorRsp rsp;
    rsp.set_ret_code(226);
    rsp.set_msgtype(900004);
    return Envelope(502, rsp, seqno);
}

TEST_F(Session, NullCommonCallbackDetachesEveryBinding) {
    RecordingApi api;
    s_.session->SetMsgCallback(&api);
    ::testing::internal::CaptureStdout();
    s_.session->SetCommonCallback(static_cast<RecordingSpi*>(nullptr));
    s_.session->SetMsgCallback(static_cast<RecordingApi*>(nullptr));
    // Each null registration prints one line to stdout, in call order.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "SetCommonCallback traderSpi is nullptr\nSetMsgCallback traderApi is nullptr\n");
    // The caller may free its object now: nothing reaches it any more.
    s_.session->OnDisconnect();
    s_.session->OnLoginGW(14010, "gateway login failed");
    s_.session->HandleEnvelope(GatewayErrorAnswer(5));
    s_.session->HandleEnvelope(Envelope(900003, biz_adapter::LoginResponse()));
    // No callback reached the old object: no disconnect, no login result and no error, even for
    // the error answer and the login response.
    EXPECT_EQ(s_.spi.disconnects, 0);
    EXPECT_EQ(s_.spi.LoginCount(), 0u);
    EXPECT_TRUE(s_.spi.errors.empty());
    // The dispatcher is the implementation itself: a null one keeps it.
    s_.session->HandleEnvelope(Envelope(900025, biz_adapter::QueryPositionListResponse()));
    EXPECT_EQ(api.types, std::vector<int>{900025});
    // A new registration binds again.
    RecordingSpi again;
    // After a null registration, a non-null one is accepted again and receives events straight
    // away.
    s_.session->SetCommonCallback(&again);
    s_.session->OnDisconnect();
    EXPECT_EQ(again.disconnects, 1);
}

TEST_F(Session, RegistrationWhileAnswersArriveSwapsTheWholeSet) {
    // The test thread plays the network thread's part; the registrations
    // come from another thread, as an application's would.
    RecordingSpi second;
    constexpr int kAnswers = 3000;
    std::atomic<bool> done{false};
    std::thread app([&] {
        // Alternates between the two objects as fast as possible until the test thread has handled
        // every answer, so registrations land between and during dispatches.
        for (int i = 0; !done.load(); ++i) {
            if (i % 2 == 0) {
                s_.session->SetCommonCallback(&second);
            } else {
                s_.session->SetCommonCallback(&s_.spi);
            }
        }
    });
    // Seqnos run from 1 to kAnswers, so each answer can be matched after the run.
    for (int i = 1; i <= kAnswers; ++i) s_.session->HandleEnvelope(GatewayErrorAnswer(i));
    done = true;
    // Joined before the recorders are read and before the locals go out of scope, because the
    // thread holds references to second and to the fixture.
    app.join();
    // Every answer reached exactly one of the two objects, whole.
    std::vector<int> ids;
    for (RecordingSpi* spi : {&s_.spi, &second}) {
        for (const auto& e : spi->errors) {
            // Every answer must arrive with the same code, so a dispatch must not mix state from
            // the two registrations.
            EXPECT_EQ(e.first.errcode, 14013);
            ids.push_back(e.second);
        }
    }
    // Sorting and comparing with 1..kAnswers proves that no answer was lost or delivered twice.
    std::sort(ids.begin(), ids.end());
    ASSERT_EQ(ids.size(), static_cast<size_t>(kAnswers));
    for (int i = 0; i < kAnswers; ++i) EXPECT_EQ(ids[i], i + 1);
}

TEST_F(Session, OtherMessageTypesGoToTheDispatcher) {
    // Without a dispatcher they are dropped.
    s_.session->HandleEnvelope(Envelope(900024, biz_adapter::QueryPositionListResponse()));
    RecordingApi api;
    s_.session->SetMsgCallback(&api);
    s_.session->HandleEnvelope(Envelope(900025, biz_adapter::QueryPositionListResponse()));
    s_.session->HandleEnvelope(Envelope(920007, biz_adapter::QueryPositionListResponse()));
    // Only messages handled after binding are recorded, in the order they arrived; 900024 was
    // dropped.
    EXPECT_EQ(api.types, (std::vector<int>{900025, 920007}));
}

}  // namespace
}  // namespace ZOR

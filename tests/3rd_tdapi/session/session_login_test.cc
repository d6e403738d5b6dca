// The session's login to the back end over an in-process fake link.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/session_timing.h"
#include "biz_adapter.pb.h"
#include "ec/text.h"
#include "session_fixture.h"

namespace ZOR {
namespace {

using testing_support::Envelope;
using testing_support::RunCommand;
using testing_support::SessionUnderTest;
using testing_support::TestAccount;

std::string OpensslSm3Hex(const std::string& data) {
    int status = -1;
    std::string out = RunCommand("openssl dgst -sm3", data, &status);
    size_t eq = out.find("= ");
    if (status != 0 || eq == std::string::npos) return "openssl failed: " + out;
    std::string hex = out.substr(eq + 2);
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
    return hex;
}

biz_adapter::MicroServiceResponse LocateAnswer(const std::string& json, bool call_status = true) {
    biz_adapter::MicroServiceResponse rsp;
    rsp.set_call_status(call_status);
    rsp.set_internal_req(true);
    rsp.set_response_list_first(json);
    return rsp;
}

biz_adapter::SecurityAccount* AddAccount(
    google::protobuf::RepeatedPtrField<biz_adapter::SecurityAccount>* list, int market,
    const std::string& secuid) {
    biz_adapter::SecurityAccount* a = list->Add();
    a->set_market(market);
    a->set_secuid(secuid);
    return a;
}

class SessionLogin : public ::testing::Test {
protected:
    void SetUp() override {
        // Retry "seconds" of 20 ms: short runs, yet a busy machine cannot stall a test past
        // an interval between two steps that must fall inside one.
        GetSessionTiming().second_ms = 20;
        SetLoginRetryCount(5);
    }
    void TearDown() override {
        GetSessionTiming().second_ms = 1000;
        SetLoginRetryCount(5);
    }

    TraderCommonImpl& S() { return *s_.session; }
    testing_support::FakeLink& L() { return *s_.link; }

    // Login with the link already up, so the query goes out at once.
    void LoginNow() {
        AccountInfo a = TestAccount();
        ASSERT_EQ(S().Login("127.0.0.1", 9000, &a, "terminal"), 0);
    }
    // The gateway login completed: the session sends its query.
    void GatewayLoginDone() { S().OnLoginGW(0, ""); }
    // An answer; an account-server answer (900183) carries the GUID of the
    // last query sent, as the back end echoes it, unless one is given.
    void Answer(int msgtype, const google::protobuf::Message& m, std::string guid = "") {
        if (guid.empty()) guid = msgtype == 900183 ? LastQueryGuid() : "g-answer";
        zor::Htpp h = Envelope(msgtype, m);
        h.set_msg_guid(guid);
        S().HandleEnvelope(h);
    }
    std::string LastQueryGuid() {
        std::string guid;
        for (const zor::Htpp& h : L().Sent())
            if (h.msgtype() == 900182) guid = h.msg_guid();
        return guid;
    }
    std::vector<int> SentTypes() {
        std::vector<int> types;
        for (const zor::Htpp& h : L().Sent()) types.push_back(h.msgtype());
        return types;
    }
    void WaitRetryInterval() {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(LoginRetryInterval() * GetSessionTiming().second_ms + 2));
    }

    SessionUnderTest s_;
};

TEST_F(SessionLogin, ArgumentChecks) {
    L().connected = false;
    L().login_gw = false;
    struct {
        const char* name;
        void (*spoil)(AccountInfo*);
        const char* text;
    } const rows[] = {
        {"account_id", [](AccountInfo* a) { a->account_id[0] = 0; },
         "account_info.account_id length:0 <= 0"},
        {"account_pwd", [](AccountInfo* a) { a->account_pwd[0] = 0; },
         "account_info.account_pwd length:0 <= 0"},
        {"cust_orgid", [](AccountInfo* a) { a->cust_orgid[0] = 0; },
         "account_info.cust_orgid length:0 <= 0"},
        {"cust_branchid", [](AccountInfo* a) { a->cust_branchid[0] = 0; },
         "account_info.cust_branchid length:0 <= 0"},
        {"cl_system_id", [](AccountInfo* a) { a->cl_system_id[0] = 0; },
         "account_info.cl_system_id length:0 <= 0"},
    };
    for (const auto& r : rows) {
        AccountInfo a = TestAccount();
        r.spoil(&a);
        EXPECT_EQ(S().Login("127.0.0.1", 9000, &a, "t"), 14001) << r.name;
        EXPECT_STREQ(GetLastErrorInfo()->errmsg, r.text) << r.name;
    }
    EXPECT_EQ(S().Login("127.0.0.1", 9000, nullptr, "t"), 14001);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "account_info is null");
    AccountInfo a = TestAccount();
    EXPECT_EQ(S().Login("127.0.0.1", 9000, &a, ""), 14001);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid param, len(terminal_info):0");
    EXPECT_EQ(L().start_calls, 0);

    L().start_result = 14008;
    L().error_text = "HtppClientImpl start fail, ip:127.0.0.1, port:9000";
    EXPECT_EQ(S().Login("127.0.0.1", 9000, &a, "t"), 14008);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "HtppClientImpl start fail, ip:127.0.0.1, port:9000");
}

TEST_F(SessionLogin, IdentityIsInPlaceBeforeTheLinkStarts) {
    L().connected = false;
    L().login_gw = false;
    AccountInfo seen{};
    L().on_start = [&](const GatewayLoginInfo&) { S().GetAccountInfo(&seen); };
    // Every field filled to its full width, without a NUL.
    AccountInfo a = TestAccount();
    memset(a.account_id, '7', sizeof(a.account_id));
    memset(a.account_pwd, 'p', sizeof(a.account_pwd));
    ASSERT_EQ(S().Login("127.0.0.1", 9000, &a, "\xd6\xd0"), 0);  // terminal text in GBK
    EXPECT_EQ(std::string(seen.account_id), std::string(16, '7'));
    EXPECT_EQ(std::string(seen.account_pwd), std::string(16, 'p'));
    EXPECT_STREQ(seen.cust_orgid, "12");
    EXPECT_STREQ(seen.cust_branchid, "0101");
    EXPECT_EQ(seen.account_type, 1);
    EXPECT_EQ(std::string(L().last_info.trade_account_id), "12_" + std::string(17, '7'));
    EXPECT_STREQ(L().last_info.client_system_id, "SYS1");
    EXPECT_STREQ(L().last_info.client_version, "2.3.6");
    EXPECT_EQ(S().WithLoginState([](const LoginState& s) { return s.terminal_info; }),
              "\xe4\xb8\xad");
    EXPECT_EQ(L().SentCount(), 0u);  // the link was not up: the gateway login continues
}

TEST_F(SessionLogin, GatewayLoginOutcomes) {
    L().connected = false;
    L().login_gw = false;
    AccountInfo a = TestAccount();
    ASSERT_EQ(S().Login("127.0.0.1", 9000, &a, "t"), 0);

    S().OnLoginGW(14016, "not on the list");
    ASSERT_EQ(s_.spi.LoginCount(), 1u);
    EXPECT_EQ(s_.spi.LastLogin().err.errcode, 14016);
    EXPECT_STREQ(s_.spi.LastLogin().err.errmsg, "not on the list");
    EXPECT_STREQ(s_.spi.LastLogin().rsp.account_id, "8001");

    L().role = "1";
    S().OnLoginGW(0, "");
    EXPECT_EQ(s_.spi.LastLogin().err.errcode, 14001);
    EXPECT_EQ(std::string(s_.spi.LastLogin().err.errmsg),
              ec::Utf8ToAnsi("SystemId配置的角色与当前使用的SDK不匹配，请联系运维核实"));
    EXPECT_EQ(L().SentCount(), 0u);

    L().role = "";
    L().counter_id = "5008";
    S().OnLoginGW(0, "");
    EXPECT_EQ(S().trade_system_type(), 5008);
    ASSERT_EQ(L().SentCount(), 1u);
    zor::Htpp q = L().LastSent();
    EXPECT_EQ(q.msgtype(), 900182);
    EXPECT_EQ(q.seqno(), 0);
    biz_adapter::MicroServiceRequest req;
    ASSERT_TRUE(req.ParseFromString(q.data()));
    EXPECT_EQ(req.function_id(), "300060112001");
    EXPECT_EQ(req.tar_sys(), "27");
    EXPECT_TRUE(req.internal_req());
    EXPECT_EQ(req.req_ip(), "192.168.1.10");
    EXPECT_EQ(req.request_content(), "{\"branch_no\":\"0101\",\"fundid\":\"0300120000008001\"}");
    EXPECT_EQ(req.msg_id(), q.msg_guid());
}

// A refused gateway login is one delivery: it reaches the object registered
// when it began, also when a registration comes while it is being made (here
// while the session reads the link's role, which the refusal is about).
TEST_F(SessionLogin, ARefusedGatewayLoginGoesWholeToTheObjectItBeganWith) {
    struct RoleLink : testing_support::FakeLink {
        std::function<void()> on_role;
        std::string GetRole() override {
            std::function<void()> hook;
            hook.swap(on_role);
            if (hook) hook();
            return role;
        }
    };
    auto owned = std::make_unique<RoleLink>();
    RoleLink* link = owned.get();
    TraderCommonImpl session(std::move(owned));
    testing_support::RecordingSpi first;
    testing_support::RecordingSpi second;
    session.SetCommonCallback(&first);
    link->role = "1";
    link->on_role = [&] { session.SetCommonCallback(&second); };
    session.OnLoginGW(0, "");
    ASSERT_EQ(first.LoginCount(), 1u);
    EXPECT_EQ(first.LastLogin().err.errcode, 14001);
    EXPECT_EQ(second.LoginCount(), 0u);

    // The next delivery follows the registration.
    session.OnLoginGW(14016, "not on the list");
    EXPECT_EQ(first.LoginCount(), 1u);
    ASSERT_EQ(second.LoginCount(), 1u);
    EXPECT_EQ(second.LastLogin().err.errcode, 14016);
}

TEST_F(SessionLogin, NothingIsSentWithoutALoginCallback) {
    TraderCommonImpl bare(std::make_unique<testing_support::FakeLink>());
    bare.OnLoginGW(0, "");
    bare.OnDisconnect();  // no callback bound: only a log line
    EXPECT_EQ(static_cast<testing_support::FakeLink&>(bare.link()).SentCount(), 0u);
}

TEST_F(SessionLogin, LocatedServerDecidesTheSystemTypeAndTheRoute) {
    LoginNow();
    ASSERT_EQ(SentTypes(), std::vector<int>{900182});
    Answer(
        900183,
        LocateAnswer("[{\"gt_serverid\":\"04002777\",\"gt_sysnodeid\":\"40\",\"asset_prop\":\"0\","
                     "\"gt_clearchange_flag\":\"Y\"}]"));
    EXPECT_TRUE(S().has_server_id());
    EXPECT_EQ(S().trade_system_type(), 10);
    ASSERT_EQ(SentTypes(), (std::vector<int>{900182, 900002}));
    zor::Htpp login = L().LastSent();
    EXPECT_EQ(login.gt_serverid(), "04002777");
    EXPECT_EQ(login.seqno(), 0);
    biz_adapter::LoginRequest lr;
    ASSERT_TRUE(lr.ParseFromString(login.data()));
    EXPECT_EQ(lr.fix_param().login_system_type(), 10);
    EXPECT_EQ(lr.fix_param().account_pwd(), "pw123456");
    LoginRsp block = S().WithLoginState([](const LoginState& s) { return s.login_rsp; });
    EXPECT_EQ(block.gt_sysnodeid, 40);
    EXPECT_EQ(block.gt_clearchange_flag, 'Y');
    EXPECT_EQ(block.gt_tradechange_flag, ' ');
    EXPECT_EQ(block.account_type, 1);
    EXPECT_STREQ(block.account_id, "8001");
}

TEST_F(SessionLogin, BrokenLocateAnswersStillLeadToTheBusinessLogin) {
    struct {
        const char* name;
        biz_adapter::MicroServiceResponse rsp;
    } const rows[] = {
        {"no node", LocateAnswer("[{\"gt_serverid\":\"S1\",\"asset_prop\":\"1\"}]")},
        {"call failed", LocateAnswer("", false)},
        {"not json", LocateAnswer("[{")},
        {"empty array", LocateAnswer("[]")},
        {"object", LocateAnswer("{\"gt_sysnodeid\":\"3\"}")},
        {"not an object", LocateAnswer("[\"x\"]")},
    };
    for (const auto& r : rows) {
        LoginNow();
        const std::string query = LastQueryGuid();
        L().ClearSent();
        Answer(900183, r.rsp, query);
        EXPECT_EQ(SentTypes(), std::vector<int>{900002}) << r.name;
        EXPECT_FALSE(S().has_server_id()) << r.name;
        EXPECT_EQ(S().WithLoginState([](const LoginState& s) { return s.login_rsp.gt_sysnodeid; }),
                  0)
            << r.name;
    }
    // The asset of the first row still set the account type.
    EXPECT_EQ(s_.spi.LoginCount(), 0u);
}

TEST_F(SessionLogin, UnreadableLocateAnswerIsReportedAsALoginFailure) {
    LoginNow();
    std::string guid = L().LastSent().msg_guid();
    zor::Htpp bad = Envelope(900183, LocateAnswer("[]"), 0);
    bad.set_msg_guid(guid);
    bad.set_data("\x2a\x02\xff\xfe");  // field 5 with invalid UTF-8
    S().HandleEnvelope(bad);
    ASSERT_EQ(s_.spi.LoginCount(), 1u);
    EXPECT_EQ(s_.spi.LastLogin().err.errcode, 14006);
    EXPECT_STREQ(s_.spi.LastLogin().err.errmsg, "Parse failed, seqno:0, msgtype:900183, cid:S1");
    EXPECT_TRUE(s_.spi.micro.empty());

    // An application's answer goes to the application, unreadable or not.
    bad.set_msg_guid("other");
    S().HandleEnvelope(bad);
    biz_adapter::MicroServiceResponse app;
    app.set_call_status(true);
    app.set_response_list_first("[1,2]");
    Answer(900183, app);
    ASSERT_EQ(s_.spi.micro.size(), 2u);
    EXPECT_FALSE(s_.spi.micro[0].first.call_status);
    EXPECT_STREQ(s_.spi.micro[0].first.error_code, "14006");
    EXPECT_TRUE(s_.spi.micro[1].first.call_status);
    EXPECT_EQ(s_.spi.micro[1].second, "[1,2]");
    EXPECT_STREQ(s_.spi.micro[1].first.account_id, "8001");
}

TEST_F(SessionLogin, SuccessfulLoginFillsTheBlock) {
    LoginNow();
    Answer(900183,
           LocateAnswer("[{\"gt_serverid\":\"S1\",\"gt_sysnodeid\":\"3\",\"asset_prop\":\"0\"}]"));
    biz_adapter::LoginResponse rsp;
    rsp.mutable_fix_param()->set_cust_id("CUST1");
    rsp.mutable_fix_param()->set_account_pwd("secret");
    rsp.set_user_code("UC42");
    rsp.set_user_token("tok");
    rsp.set_branch_no("B1");
    for (int i = 0; i < 12; ++i) {
        biz_adapter::SecurityAccount* a =
            AddAccount(rsp.mutable_accounts(), i % 2 ? 2 : 1, "S" + std::to_string(i));
        a->set_asset_prop(i == 0 ? "1" : "0");
        if (i == 0) a->set_stkholder_status("N");
        if (i == 10)
            a->set_cust_name(
                "\xe5\xbc\xa0\xe4\xb8\x89");  // the first name comes only in the 11th entry
        if (i == 11) a->set_cust_name("later");
    }
    AddAccount(rsp.mutable_ext_accounts(), 7, "X1");
    Answer(900003, rsp);

    ASSERT_EQ(s_.spi.LoginCount(), 1u);
    const auto login = s_.spi.LastLogin();
    EXPECT_EQ(login.err.errcode, 0);
    EXPECT_STREQ(login.err.errmsg, "");
    const LoginRsp& r = login.rsp;
    EXPECT_STREQ(r.cust_id, "CUST1");
    EXPECT_STREQ(r.user_code, "UC42");
    EXPECT_STREQ(r.user_token, "tok");
    EXPECT_STREQ(r.branch_no, "B1");
    EXPECT_EQ(std::string(r.cust_name), "\xd5\xc5\xc8\xfd");  // GBK
    EXPECT_EQ(r.operway, 'e');
    EXPECT_EQ(r.sys_shbond_type, 3);
    EXPECT_STREQ(r.gt_serverid, "S1");
    EXPECT_STREQ(r.accounts[0].market, "SH");
    EXPECT_STREQ(r.accounts[9].secuid, "S9");
    EXPECT_EQ(r.accounts[0].account_type, 4);
    EXPECT_EQ(r.accounts[0].stkholder_status, 'N');
    EXPECT_EQ(r.accounts[1].stkholder_status, ' ');
    EXPECT_STREQ(r.accounts[1].market, "SZ");
    EXPECT_EQ(r.ext_accounts[0].secuid[0], '\0');  // the application's copy has only the first list
    EXPECT_TRUE(S().is_login());

    // Digest: SM3 hex of (SM3 hex of user_code, then the password), as openssl computes it.
    std::string expected = OpensslSm3Hex(OpensslSm3Hex("UC42") + "pw123456");
    EXPECT_EQ(std::string(r.password_digest), expected);

    SecurityAccount all[20];
    int count = 20;
    ASSERT_EQ(S().GetSecuids(all, &count, false), 0);
    EXPECT_EQ(count, 11);
    EXPECT_STREQ(all[10].secuid, "X1");
    EXPECT_STREQ(all[10].market, "HK");
    std::string secuid;
    EXPECT_EQ(S().GetSecuid(2, &secuid), 0);
    EXPECT_EQ(secuid, "S9");  // the last SZ entry of the first list
}

TEST_F(SessionLogin, ALaterLoginAnswerReplacesBothListsWhole) {
    LoginNow();
    Answer(900183,
           LocateAnswer("[{\"gt_serverid\":\"S1\",\"gt_sysnodeid\":\"3\",\"asset_prop\":\"0\"}]"));
    biz_adapter::LoginResponse first;
    for (int i = 0; i < 5; ++i) AddAccount(first.mutable_accounts(), 1, "OLD" + std::to_string(i));
    for (int i = 0; i < 3; ++i)
        AddAccount(first.mutable_ext_accounts(), 2, "OLDX" + std::to_string(i));
    Answer(900003, first);
    ASSERT_TRUE(S().is_login());

    // Logged in again on the located server: the business login goes out
    // directly and its answer lists fewer accounts.
    AccountInfo a = TestAccount();
    ASSERT_EQ(S().Login("127.0.0.1", 9000, &a, "t"), 0);
    EXPECT_EQ(L().LastSent().msgtype(), 900002);
    biz_adapter::LoginResponse second;
    AddAccount(second.mutable_accounts(), 2, "NEW0");
    Answer(900003, second);

    SecurityAccount all[20];
    int count = 20;
    ASSERT_EQ(S().GetSecuids(all, &count, false), 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(all[0].secuid, "NEW0");
    EXPECT_EQ(
        S().WithLoginState([](const LoginState& s) { return s.login_rsp.accounts[1].secuid[0]; }),
        '\0');
}

TEST_F(SessionLogin, FinalRefusalsStopRetriesUntilTheNextLogin) {
    struct {
        int code;
        const char* msg;
        bool final_refusal;
    } const rows[] = {
        {1025, "refused", true},  {1021, "", true},  {1, "[-1]Code=E0036 account locked", true},
        {1, "Code=E0037", false}, {1030, "", false},
    };
    for (const auto& r : rows) {
        SessionUnderTest s;
        AccountInfo a = TestAccount();
        ASSERT_EQ(s.session->Login("127.0.0.1", 9000, &a, "t"), 0);
        biz_adapter::LoginResponse rsp;
        rsp.mutable_fix_param()->set_ret_code(r.code);
        rsp.mutable_fix_param()->set_ret_msg(r.msg);
        s.session->HandleEnvelope(Envelope(900003, rsp));
        ASSERT_EQ(s.spi.LoginCount(), 1u);
        EXPECT_EQ(s.spi.LastLogin().err.errcode, r.code);
        EXPECT_STREQ(s.spi.LastLogin().err.errmsg, r.msg);
        EXPECT_EQ(s.session->login_fatal(), r.final_refusal) << r.code << " " << r.msg;

        s.link->ClearSent();
        WaitRetryInterval();
        s.session->OnIdle();
        s.session->OnLoginGW(0, "");  // a re-login after a reconnect is stopped too
        EXPECT_EQ(s.link->SentCount(), r.final_refusal ? 0u : 2u) << r.code;  // retry and re-login
        if (r.final_refusal) {
            ASSERT_EQ(s.session->Login("127.0.0.1", 9000, &a, "t"), 0);
            EXPECT_FALSE(s.session->login_fatal());
            EXPECT_EQ(s.link->SentCount(), 1u);
        }
    }
}

// An application that answers a final refusal by logging in again from
// OnLogin (another account, say): that new login is retried as any other.
TEST_F(SessionLogin, ALoginMadeInsideTheOnLogInOfAFinalRefusalIsRetried) {
    struct RetryingSpi : RecordingSpi {
        TraderCommonImpl* session = nullptr;
        int login_rc = -1;
        void OnLogin(LoginRsp* r, ErrorInfo* e) {
            RecordingSpi::OnLogin(r, e);
            if (e->errcode == 0 || login_rc != -1) return;
            AccountInfo a = TestAccount();
            login_rc = session->Login("127.0.0.1", 9000, &a, "t");
        }
    };
    SessionUnderTest s;
    RetryingSpi spi;
    spi.session = s.session.get();
    s.session->SetCommonCallback(&spi);
    AccountInfo a = TestAccount();
    ASSERT_EQ(s.session->Login("127.0.0.1", 9000, &a, "t"), 0);
    biz_adapter::LoginResponse rsp;
    rsp.mutable_fix_param()->set_ret_code(1025);
    rsp.mutable_fix_param()->set_ret_msg("refused");
    s.session->HandleEnvelope(Envelope(900003, rsp));
    ASSERT_EQ(spi.LoginCount(), 1u);
    EXPECT_EQ(spi.login_rc, 0);
    EXPECT_FALSE(s.session->login_fatal());
    s.link->ClearSent();
    WaitRetryInterval();
    s.session->OnIdle();
    EXPECT_EQ(s.link->SentCount(), 1u);  // the new login's pending step, retried
}

TEST_F(SessionLogin, UnreadableLoginAnswer) {
    LoginNow();
    zor::Htpp bad = Envelope(900003, biz_adapter::LoginResponse());
    bad.set_data("\x0a\x05\x08");
    S().HandleEnvelope(bad);
    ASSERT_EQ(s_.spi.LoginCount(), 1u);
    EXPECT_EQ(s_.spi.LastLogin().err.errcode, 14004);
    EXPECT_EQ(std::string(s_.spi.LastLogin().err.errmsg), std::string(ErrorText(14004)));
    EXPECT_FALSE(S().is_login());
}

TEST_F(SessionLogin, IdleRetriesRepeatThePendingStepUpToTheLimit) {
    LoginNow();  // query sent, never answered
    S().OnIdle();
    EXPECT_EQ(L().SentCount(), 1u);  // the interval has not passed
    for (int i = 0; i < 7; ++i) {
        WaitRetryInterval();
        S().OnIdle();
    }
    // 5 retries of the query, then none.
    EXPECT_EQ(SentTypes(), std::vector<int>(6, 900182));
    EXPECT_EQ(S().login_retry_times(), 5);

    // The count is over the object's life: another login call adds no retry.
    AccountInfo a = TestAccount();
    ASSERT_EQ(S().Login("127.0.0.1", 9000, &a, "t"), 0);
    WaitRetryInterval();
    S().OnIdle();
    EXPECT_EQ(L().SentCount(), 7u);
}

// The network thread sleeps until NextIdleMs: it must name the moment the
// retry of OnIdle comes due, and no moment when none can come.
TEST_F(SessionLogin, NextIdleMsIsWhenTheRetryComesDue) {
    EXPECT_LT(S().NextIdleMs(), 0);  // nothing sent yet
    LoginNow();
    const int interval_ms = LoginRetryInterval() * GetSessionTiming().second_ms;
    int ms = S().NextIdleMs();
    EXPECT_GT(ms, 0);
    EXPECT_LE(ms, interval_ms);
    WaitRetryInterval();
    EXPECT_EQ(S().NextIdleMs(), 0);
    S().OnIdle();  // the retry goes out and the next one is a whole interval away
    EXPECT_EQ(L().SentCount(), 2u);
    EXPECT_GT(S().NextIdleMs(), 0);

    SetLoginRetryCount(1);  // that retry was the last one
    EXPECT_LT(S().NextIdleMs(), 0);
    SetLoginRetryCount(5);
    Answer(900183,
           LocateAnswer("[{\"gt_serverid\":\"S1\",\"gt_sysnodeid\":\"9\",\"asset_prop\":\"0\"}]"));
    Answer(900003, biz_adapter::LoginResponse());
    ASSERT_TRUE(S().is_login());
    EXPECT_LT(S().NextIdleMs(), 0);
}

TEST_F(SessionLogin, RetryOfTheBusinessLoginOnceLocatedAndUnlimitedCount) {
    SetLoginRetryCount(0);
    LoginNow();
    Answer(900183,
           LocateAnswer("[{\"gt_serverid\":\"S1\",\"gt_sysnodeid\":\"99\",\"asset_prop\":\"0\"}]"));
    L().ClearSent();
    for (int i = 0; i < 8; ++i) {
        WaitRetryInterval();
        S().OnIdle();
    }
    EXPECT_EQ(SentTypes(), std::vector<int>(8, 900002));

    // A failed send of the retry reaches OnLogin.
    L().send_result = 14009;
    WaitRetryInterval();
    S().OnIdle();
    EXPECT_EQ(s_.spi.LastLogin().err.errcode, 14009);
    EXPECT_EQ(std::string(s_.spi.LastLogin().err.errmsg),
              std::string("Send LoginRequest failed:") + ErrorText(14009));
}

TEST_F(SessionLogin, NegativeRetryCountAllowsNone) {
    SetLoginRetryCount(-1);
    LoginNow();
    WaitRetryInterval();
    S().OnIdle();
    EXPECT_EQ(L().SentCount(), 1u);
}

TEST_F(SessionLogin, OnlyTheAnswerToAPendingQueryLocatesTheServer) {
    // A slow back end: the idle retry sends a second query before the first
    // is answered, and both are answered in the end.
    LoginNow();
    const std::string first = LastQueryGuid();
    WaitRetryInterval();
    S().OnIdle();
    const std::string second = LastQueryGuid();
    ASSERT_NE(first, second);
    Answer(900183,
           LocateAnswer("[{\"gt_serverid\":\"S1\",\"gt_sysnodeid\":\"3\",\"asset_prop\":\"0\"}]"),
           first);
    ASSERT_EQ(SentTypes(), (std::vector<int>{900182, 900182, 900002}));
    biz_adapter::LoginResponse ok;
    ok.mutable_fix_param()->set_cust_id("CUST1");
    ok.set_user_code("UC1");
    AddAccount(ok.mutable_accounts(), 1, "A1");
    Answer(900003, ok);
    ASSERT_TRUE(S().is_login());
    ASSERT_EQ(s_.spi.LoginCount(), 1u);

    // The late answer to the retry, a duplicate of the first and a stranger
    // leave the logged-in state alone: nothing is sent, nobody is told.
    const auto other =
        LocateAnswer("[{\"gt_serverid\":\"S9\",\"gt_sysnodeid\":\"9\",\"asset_prop\":\"1\"}]");
    for (const std::string& guid : {second, first, std::string("stranger")}) {
        Answer(900183, other, guid);
        EXPECT_EQ(L().SentCount(), 3u) << guid;
    }
    EXPECT_EQ(s_.spi.LoginCount(), 1u);
    EXPECT_TRUE(S().is_login());
    LoginRsp block = S().WithLoginState([](const LoginState& st) { return st.login_rsp; });
    EXPECT_STREQ(block.cust_id, "CUST1");
    EXPECT_STREQ(block.user_code, "UC1");
    EXPECT_STREQ(block.accounts[0].secuid, "A1");
    EXPECT_STREQ(block.gt_serverid, "S1");
    EXPECT_EQ(block.gt_sysnodeid, 3);
    EXPECT_TRUE(s_.spi.micro.empty());

    // A back end that does not echo the GUID still answers a pending query.
    SessionUnderTest t;
    AccountInfo a = TestAccount();
    ASSERT_EQ(t.session->Login("127.0.0.1", 9000, &a, "t"), 0);
    zor::Htpp h = Envelope(900183, other);
    h.clear_msg_guid();
    t.session->HandleEnvelope(h);
    EXPECT_EQ(t.link->LastSent().msgtype(), 900002);
    t.session->HandleEnvelope(h);  // but only once
    EXPECT_EQ(t.link->SentCount(), 2u);
}

TEST_F(SessionLogin, LostLinkMeansLocatingAndLoggingInAgain) {
    LoginNow();
    Answer(900183,
           LocateAnswer("[{\"gt_serverid\":\"S1\",\"gt_sysnodeid\":\"3\",\"asset_prop\":\"0\"}]"));
    Answer(900003, biz_adapter::LoginResponse());
    ASSERT_TRUE(S().is_login());
    S().OnDisconnect();
    EXPECT_EQ(s_.spi.disconnects, 1);
    EXPECT_FALSE(S().is_login());
    EXPECT_FALSE(S().has_server_id());
    L().ClearSent();
    GatewayLoginDone();
    EXPECT_EQ(SentTypes(), std::vector<int>{900182});
}

TEST_F(SessionLogin, SendFailureOfTheQueryWhenTheLinkIsUp) {
    L().send_result = 14010;
    L().error_text = "transport text";
    AccountInfo a = TestAccount();
    EXPECT_EQ(S().Login("127.0.0.1", 9000, &a, "t"), 14010);
    EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg),
              std::string("Send QueryAccountServerId failed:") + ErrorText(14010));
    GatewayLoginDone();
    EXPECT_EQ(s_.spi.LastLogin().err.errcode, 14010);
}

TEST_F(SessionLogin, AnswerArrivingBeforeTheQuerySendReturnsStillLocates) {
    // The network thread can handle the answer while the application's
    // Login is still inside the send of its query.
    const auto answer =
        LocateAnswer("[{\"gt_serverid\":\"S1\",\"gt_sysnodeid\":\"3\",\"asset_prop\":\"0\"}]");
    L().on_send = [&](zor::Htpp& sent) {
        if (sent.msgtype() != 900182) return;
        zor::Htpp h = Envelope(900183, answer);
        h.set_msg_guid(sent.msg_guid());
        std::thread network([&] { S().HandleEnvelope(h); });
        network.join();
    };
    LoginNow();
    EXPECT_EQ(SentTypes(), (std::vector<int>{900002, 900182}));
    EXPECT_TRUE(S().has_server_id());
    EXPECT_TRUE(s_.spi.micro.empty());

    // A query whose send failed leaves nothing pending: an answer without
    // GUID then locates nothing.
    SessionUnderTest t;
    t.link->send_result = 14010;
    AccountInfo a = TestAccount();
    ASSERT_EQ(t.session->Login("127.0.0.1", 9000, &a, "t"), 14010);
    t.link->send_result = 0;
    zor::Htpp h = Envelope(900183, answer);
    h.clear_msg_guid();
    t.session->HandleEnvelope(h);
    EXPECT_EQ(t.link->SentCount(), 0u);
}

}  // namespace
}  // namespace ZOR

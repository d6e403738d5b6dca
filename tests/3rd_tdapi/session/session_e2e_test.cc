// The session over its real gateway link against the stand-in gateway with
// the back end's login (tools/standin/trading_backend.py) on 127.0.0.1.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/session_timing.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/transport/link_timing.h"
#include "3rd_tdapi/transport/logger.h"
#include "backend_standin.h"
#include "ec/text.h"
#include "session_fixture.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZOR_SESSION_E2E_SLOW 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ZOR_SESSION_E2E_SLOW 1
#endif

namespace ZOR {
namespace {

// ThreadSanitizer slows every exchange several-fold: the test "seconds"
// stretch with it, so that no retry or gateway-login resend falls due inside
// an exchange that is only slow.
#ifdef ZOR_SESSION_E2E_SLOW
constexpr int kSlowdown = 5;
#else
constexpr int kSlowdown = 1;
#endif

using testing_support::BackendStandin;
using testing_support::Eventually;
using testing_support::JsonString;
using testing_support::RecordingSpi;
using testing_support::RunCommand;
using testing_support::TestAccount;

std::string LogDir() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/zor_session_e2e_XXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    return dir;
}

std::string LogText() {
    if (spdlog::logger* log = HtppLog()) log->flush();
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    std::ifstream f(DailyLogFileName(LogDir() + "/zor_trader.log", local.tm_year + 1900,
                                     local.tm_mon + 1, local.tm_mday));
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string Sm3Hex(const std::string& data) {
    std::string out = RunCommand("openssl dgst -sm3", data);
    size_t eq = out.find("= ");
    if (eq == std::string::npos) return "openssl failed";
    out = out.substr(eq + 2);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

class SessionEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogConfig(LogDir().c_str(), 0);  // only the first login of the process uses it
        GetLinkTiming().second_ms = 20 * kSlowdown;     // reconnect waits of 100 ms
        GetSessionTiming().second_ms = 10 * kSlowdown;  // retry interval of 50 ms
        SetLoginRetryCount(5);
        ASSERT_GT(backend_.port(), 0);
    }
    void TearDown() override {
        GetLinkTiming().second_ms = 1000;
        GetSessionTiming().second_ms = 1000;
        SetLoginRetryCount(5);
    }

    // A session over its own link with a recording callback object.
    struct Client {
        RecordingSpi spi;
        std::unique_ptr<TraderCommonImpl> session = std::make_unique<TraderCommonImpl>();
        Client() { session->SetCommonCallback(&spi); }
    };

    void Login(Client& c) {
        AccountInfo a = TestAccount();
        ASSERT_EQ(c.session->Login("127.0.0.1", backend_.port(), &a, "terminal"), 0)
            << GetLastErrorInfo()->errmsg;
    }
    bool WaitLogins(Client& c, size_t n) {
        return Eventually([&] { return c.spi.LoginCount() >= n; });
    }
    void RetryWindow() {
        std::this_thread::sleep_for(std::chrono::milliseconds(LoginRetryInterval() * GetSessionTiming().second_ms * 3));
    }

    BackendStandin backend_;
};

TEST_F(SessionEndToEnd, LoginReachesOnLoginWithTheMappedAnswer) {
    Client c;
    Login(c);
    ASSERT_TRUE(WaitLogins(c, 1));
    RecordingSpi::Login got = c.spi.LastLogin();
    EXPECT_EQ(got.err.errcode, 0);
    EXPECT_STREQ(got.err.errmsg, "");
    const LoginRsp& r = got.rsp;
    EXPECT_STREQ(r.account_id, "8001");
    EXPECT_STREQ(r.cust_orgid, "12");
    EXPECT_STREQ(r.cust_id, "CUST1");
    EXPECT_STREQ(r.user_code, "UC1");
    EXPECT_STREQ(r.user_token, "TOKEN1");
    EXPECT_STREQ(r.token_serial_no, "TSN1");
    EXPECT_STREQ(r.cif_account, "CIF1");
    EXPECT_STREQ(r.branch_no, "B01");
    EXPECT_STREQ(r.gt_serverid, "04002001");
    EXPECT_EQ(r.gt_sysnodeid, 40);
    EXPECT_EQ(r.gt_clearchange_flag, 'Y');
    EXPECT_EQ(r.gt_tradechange_flag, 'N');
    EXPECT_EQ(r.operway, 'e');
    EXPECT_EQ(r.sys_shbond_type, 3);
    EXPECT_EQ(r.account_type, 1);
    EXPECT_STREQ(r.accounts[0].market, "SH");
    EXPECT_STREQ(r.accounts[0].secuid, "A000");
    EXPECT_STREQ(r.accounts[1].market, "SZ");
    EXPECT_STREQ(r.accounts[1].fund_id, "F1");
    EXPECT_EQ(r.accounts[1].gt_secucls, 'b');
    EXPECT_EQ(r.accounts[2].secuid[0], '\0');
    EXPECT_EQ(r.ext_accounts[0].secuid[0], '\0');
    EXPECT_EQ(std::string(r.cust_name), ec::Utf8ToAnsi("张三"));
    EXPECT_EQ(c.session->trade_system_type(), 10);  // node 40, server 04002...
    EXPECT_TRUE(c.session->is_login());

    // The digest as openssl computes SM3 over the same texts.
    EXPECT_EQ(std::string(r.password_digest), Sm3Hex(Sm3Hex("UC1") + "pw123456"));

    // The query body as python's json.dumps writes the same values. (The
    // stand-in's record of a request may trail its answer.)
    ASSERT_TRUE(backend_.WaitEvents("locate_query", 1));
    ASSERT_TRUE(backend_.WaitEvents("business_login", 1));
    auto queries = backend_.Events("locate_query");
    ASSERT_EQ(queries.size(), 1u);
    std::string body = JsonString(queries[0], "body");
    std::string expected =
        RunCommand(std::string(ZOR_PYTHON) +
                   " -c 'import json,sys; sys.stdout.write(json.dumps({\"branch_no\": \"0101\", "
                   "\"fundid\": \"03%04d%010d\" % (12, 8001)}, separators=(\",\", \":\")))'");
    EXPECT_EQ(body, expected);
    EXPECT_EQ(JsonString(queries[0], "function_id"), "300060112001");
    EXPECT_EQ(JsonString(queries[0], "tar_sys"), "27");

    auto logins = backend_.Events("business_login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(JsonString(logins[0], "fix", "account_pwd"), "pw123456");
    EXPECT_EQ(JsonString(logins[0], "fix", "account_id"), "8001");
    EXPECT_EQ(JsonString(logins[0], "fix", "login_system_type"), "10");
    EXPECT_EQ(JsonString(logins[0], "fix", "terminal_info"), "terminal");

    // Both lists stay with the session; no password reached the log.
    SecurityAccount all[20];
    int count = 20;
    ASSERT_EQ(c.session->GetSecuids(all, &count, false), 0);
    EXPECT_EQ(count, 3);
    std::string log = LogText();
    EXPECT_NE(log.find("LoginResponse success"), std::string::npos);
    EXPECT_EQ(log.find("pw123456"), std::string::npos);
}

TEST_F(SessionEndToEnd, TwelveAccountsFillTheTenEntriesAndTheEleventhNames) {
    ASSERT_TRUE(backend_.Command(
        R"({"cmd":"business_login","answers":[{"mode":"ok","accounts":12,"ext_accounts":10,"cust_name_at":10,"cust_name":"李四"}]})"));
    Client c;
    Login(c);
    ASSERT_TRUE(WaitLogins(c, 1));
    const LoginRsp r = c.spi.LastLogin().rsp;
    EXPECT_STREQ(r.accounts[9].secuid, "A009");
    EXPECT_EQ(std::string(r.cust_name), ec::Utf8ToAnsi("李四"));
    SecurityAccount all[20];
    int count = 20;
    ASSERT_EQ(c.session->GetSecuids(all, &count, false), 0);
    EXPECT_EQ(count, 20);
    EXPECT_STREQ(all[19].secuid, "X009");
}

TEST_F(SessionEndToEnd, BrokenLocateAnswersStillLogIn) {
    const char* variants[] = {
        R"({"cmd":"locate","answers":[{"mode":"raw","json":"[{"}]})",
        R"({"cmd":"locate","answers":[{"mode":"raw","json":"[]"}]})",
        R"({"cmd":"locate","answers":[{"mode":"call_failed"}]})",
        R"({"cmd":"locate","answers":[{"mode":"ok","entry":{"gt_sysnodeid":null}}]})",
    };
    for (const char* v : variants) {
        ASSERT_TRUE(backend_.Command(v));
        Client c;
        Login(c);
        ASSERT_TRUE(WaitLogins(c, 1)) << v;
        EXPECT_EQ(c.spi.LastLogin().err.errcode, 0) << v;
        EXPECT_EQ(c.spi.LastLogin().rsp.gt_sysnodeid, 0) << v;
        EXPECT_FALSE(c.session->has_server_id()) << v;
    }
}

TEST_F(SessionEndToEnd, FinalRefusalsEndRetriesOthersAreRetried) {
    struct {
        const char* answer;
        int code;
        bool final_refusal;
    } const rows[] = {
        {R"({"mode":"refuse","ret_code":1025,"ret_msg":"locked"})", 1025, true},
        {R"({"mode":"refuse","ret_code":1,"ret_msg":"[x] Code=E0036 frozen"})", 1, true},
        {R"({"mode":"refuse","ret_code":1,"ret_msg":"Code=E0037"})", 1, false},
    };
    for (const auto& r : rows) {
        ASSERT_TRUE(backend_.Command(std::string(R"({"cmd":"business_login","answers":[)") +
                                     r.answer + "]}"));
        size_t before = backend_.Events("business_login").size();
        Client c;
        Login(c);
        ASSERT_TRUE(WaitLogins(c, 1)) << r.answer;
        EXPECT_EQ(c.spi.LastLogin().err.errcode, r.code);
        if (r.final_refusal) {
            RetryWindow();
            EXPECT_EQ(backend_.Events("business_login").size(), before + 1) << r.answer;
            EXPECT_TRUE(c.session->login_fatal());
        } else {
            EXPECT_TRUE(backend_.WaitEvents("business_login", before + 2)) << r.answer;
        }
    }
}

// A located server id that is not UTF-8 ends that login with one OnLogin:
// the idle retry sends no further query (the stand-in would answer it
// properly); the next login call starts afresh and logs in.
TEST_F(SessionEndToEnd, LocatedServerIdThatIsNotUtf8EndsTheLoginUntilTheNextLogin) {
    // A lone surrogate escape: the JSON reader makes it ED B0 80.
    ASSERT_TRUE(backend_.Command(
        R"({"cmd":"locate","answers":[{"mode":"raw","json":"[{\"gt_serverid\":\"S\\udc00\",\"gt_sysnodeid\":\"40\",\"asset_prop\":\"0\"}]"},{"mode":"ok"}]})"));
    Client c;
    Login(c);
    ASSERT_TRUE(WaitLogins(c, 1));
    EXPECT_EQ(c.spi.LastLogin().err.errcode, 14035);
    RetryWindow();
    EXPECT_EQ(backend_.Events("locate_query").size(), 1u);
    EXPECT_EQ(backend_.Events("business_login").size(), 0u);
    EXPECT_EQ(c.spi.LoginCount(), 1u);

    Login(c);
    ASSERT_TRUE(WaitLogins(c, 2));
    EXPECT_EQ(c.spi.LastLogin().err.errcode, 0) << c.spi.LastLogin().err.errmsg;
    EXPECT_TRUE(c.session->is_login());
    EXPECT_EQ(backend_.Events("locate_query").size(), 2u);
}

TEST_F(SessionEndToEnd, UnansweredStepsAreRepeatedUpToTheRetryCount) {
    SetLoginRetryCount(2);
    ASSERT_TRUE(
        backend_.Command(R"({"cmd":"locate","answers":[{"mode":"silent"},{"mode":"ok"}]})"));
    ASSERT_TRUE(backend_.Command(R"({"cmd":"business_login","answers":[{"mode":"silent"}]})"));
    Client c;
    Login(c);
    // The query goes unanswered once, its retry is answered; the business
    // login then gets the last retry left, and nothing follows.
    ASSERT_TRUE(backend_.WaitEvents("locate_query", 2));
    ASSERT_TRUE(backend_.WaitEvents("business_login", 2));
    RetryWindow();
    EXPECT_EQ(backend_.Events("locate_query").size(), 2u);
    EXPECT_EQ(backend_.Events("business_login").size(), 2u);
    EXPECT_EQ(c.session->login_retry_times(), 2);
    EXPECT_EQ(c.spi.LoginCount(), 0u);
}

TEST_F(SessionEndToEnd, AfterADroppedLinkTheSessionLogsInAgain) {
    Client c;
    Login(c);
    ASSERT_TRUE(WaitLogins(c, 1));
    ASSERT_EQ(c.spi.LastLogin().err.errcode, 0);
    ASSERT_TRUE(backend_.Command(R"({"cmd":"drop"})"));
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> lock(c.spi.mu);
        return c.spi.disconnects >= 1;
    }));
    ASSERT_TRUE(WaitLogins(c, 2));
    EXPECT_EQ(c.spi.LastLogin().err.errcode, 0);
    EXPECT_TRUE(c.session->is_login());
    // The stand-in's record of a request may trail its answer.
    ASSERT_TRUE(backend_.WaitEvents("locate_query", 2));
    ASSERT_TRUE(backend_.WaitEvents("business_login", 2));
    EXPECT_EQ(backend_.Events("locate_query").size(), 2u);
    EXPECT_EQ(backend_.Events("business_login").size(), 2u);
    EXPECT_EQ(c.session->login_retry_times(), 0);
}

// Every message reads the session's state; destruction must wait for the
// network thread before that state goes.
struct SlowDispatcher {
    TraderCommonImpl* session = nullptr;
    std::atomic<int> calls{0};
    std::atomic<bool> bad_state{false};
    void OnMsg(const zor::Htpp&) {
        // Still inside a call when the release starts: the state read after the
        // pause must be the session's, not freed memory.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::string pwd =
            session->WithLoginState([](const LoginState& s) { return s.account_pwd; });
        if (pwd != std::string(16, 'p')) bad_state = true;
        ++calls;
    }
};

TEST_F(SessionEndToEnd, ReleaseWhilePushesArriveJoinsTheNetworkThreadFirst) {
    Client c;
    SlowDispatcher dispatcher;
    dispatcher.session = c.session.get();
    c.session->SetMsgCallback(&dispatcher);
    AccountInfo a = TestAccount();
    memset(a.account_pwd, 'p', 16);  // long enough to live on the heap
    a.account_pwd[16] = '\0';
    ASSERT_EQ(c.session->Login("127.0.0.1", backend_.port(), &a, "t"), 0);
    ASSERT_TRUE(WaitLogins(c, 1));
    ASSERT_TRUE(
        backend_.Command(R"({"cmd":"push","env":{"msgtype":900025,"seqno":1},"count":400})"));
    ASSERT_TRUE(Eventually([&] { return dispatcher.calls > 3; }));
    c.session.reset();
    int after = dispatcher.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(dispatcher.calls, after);
    EXPECT_LT(after, 400);
    EXPECT_FALSE(dispatcher.bad_state);
}

}  // namespace
}  // namespace ZOR

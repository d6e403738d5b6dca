// Text that the session keeps and sends again, as an application meets it
// through the public header and libzor_trader_api.so, against the stand-in
// gateway with the back end's login and micro-service responder on
// 127.0.0.1 (tools/standin/trading_backend.py): caller text with a byte that
// is no CP936 text is refused before anything goes out, a located server id
// that is not UTF-8 stops the login, and a token longer than the login
// answer's arrays goes back whole.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "3rd_tdapi/session/order_desk_process.h"  // test tool: runs the stand-in
#include "TraderApi.h"
#include "sample_account.h"
#include "rapidjson/document.h"

namespace {

using ZOR::ErrorInfo;
using ZOR::TraderApi;
using ZOR::testing_support::OrderDeskProcess;

constexpr const char* kTerminal = "MAC:00E04C680001^PC1";
// "新密码" in CP936 and in UTF-8.
constexpr const char* kNewPasswordAnsi = "\xD0\xC2\xC3\xDC\xC2\xEB";
constexpr const char* kNewPasswordUtf8 = "\xE6\x96\xB0\xE5\xAF\x86\xE7\xA0\x81";

struct Answer {
    int code;
    std::string msg;
    std::string user_token;  // the application's copies (OnLogin)
    std::string token_serial_no;
};

class Spi : public ZOR::TraderSpi {
public:
    void OnLogin(ZOR::LoginRsp* rsp, ErrorInfo* e) override {
        Add(&logins_, {e->errcode, e->errmsg, rsp->user_token, rsp->token_serial_no});
    }
    void OnPasswordModifyRsp(ZOR::PasswordModifyRsp*, ErrorInfo* e, int) override {
        Add(&changes_, {e->errcode, e->errmsg, "", ""});
    }
    // The n-th login answer (from 1), waited for at most 5 s.
    bool Login(size_t n, Answer* out) { return Wait(logins_, n, out); }
    bool Change(size_t n, Answer* out) { return Wait(changes_, n, out); }

private:
    void Add(std::vector<Answer>* list, Answer a) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            list->push_back(std::move(a));
        }
        cv_.notify_all();
    }
    bool Wait(const std::vector<Answer>& list, size_t n, Answer* out) {
        std::unique_lock<std::mutex> lock(mu_);
        if (!cv_.wait_for(lock, std::chrono::seconds(5), [&] { return list.size() >= n; })) return false;
        *out = list[n - 1];
        return true;
    }
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<Answer> logins_;
    std::vector<Answer> changes_;
};

// A string member of a decoded request's part ("content", "fix"), "" when absent.
std::string Member(const std::string& event, const char* part, const char* key) {
    rapidjson::Document d;
    d.Parse(event.c_str());
    if (d.HasParseError() || !d.IsObject() || !d.HasMember(part)) return "";
    const rapidjson::Value& p = d[part];
    if (!p.IsObject() || !p.HasMember(key) || !p[key].IsString()) return "";
    return std::string(p[key].GetString(), p[key].GetStringLength());
}

// The stand-in's event of a decoded micro-service request (its keys come
// sorted: "msgtype" is followed by another key).
constexpr const char* kMsRequest = "\"ev\": \"ms_request\"";
std::string MsType(int msgtype) { return "\"msgtype\": " + std::to_string(msgtype) + ","; }

class KeptText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(gw_.port(), 0);
        api_ = TraderApi::CreateTraderApi();
        api_->RegisterSpi(&spi_);
    }
    void TearDown() override {
        if (api_ != nullptr) api_->Release();
    }
    // Logs in and waits for the first login answer.
    void LogIn(Answer* login) {
        ZOR::AccountInfo a = SampleAccount();
        ASSERT_EQ(api_->Login("127.0.0.1", gw_.port(), &a, kTerminal), 0) << api_->GetLastErrorInfo()->errmsg;
        ASSERT_TRUE(spi_.Login(1, login));
    }
    // The requests of one message type that the stand-in decoded.
    std::vector<std::string> Requests(int msgtype) {
        std::vector<std::string> out;
        for (const std::string& e : gw_.Events(kMsRequest))
            if (e.find(MsType(msgtype)) != std::string::npos) out.push_back(e);
        return out;
    }

    OrderDeskProcess gw_{"trading_backend.py"};
    Spi spi_;
    TraderApi* api_ = nullptr;
};

TEST_F(KeptText, LoginRefusesKeptTextWithAByteThatIsNoCp936Text) {
    struct Row {
        const char* name;
        std::function<void(ZOR::AccountInfo*, std::string*)> change;  // the account, the terminal text
        const char* text;
    } const rows[] = {
        {"password, invalid byte", [](ZOR::AccountInfo* a, std::string*) { strcpy(a->account_pwd, "pw\xFFpw"); },
         "Invalid param, account_info.account_pwd holds a byte that is not CP936 text (offset 2)"},
        {"password, lead byte cut off", [](ZOR::AccountInfo* a, std::string*) { strcpy(a->account_pwd, "pwd\xB0"); },
         "Invalid param, account_info.account_pwd holds a byte that is not CP936 text (offset 3)"},
        {"account", [](ZOR::AccountInfo* a, std::string*) { strcpy(a->account_id, "80\xFF" "1"); },
         "Invalid param, account_info.account_id holds a byte that is not CP936 text (offset 2)"},
        {"organisation", [](ZOR::AccountInfo* a, std::string*) { strcpy(a->cust_orgid, "\xFF"); },
         "Invalid param, account_info.cust_orgid holds a byte that is not CP936 text (offset 0)"},
        {"branch", [](ZOR::AccountInfo* a, std::string*) { strcpy(a->cust_branchid, "01\xB0\x30"); },
         "Invalid param, account_info.cust_branchid holds a byte that is not CP936 text (offset 2)"},
        {"system id", [](ZOR::AccountInfo* a, std::string*) { strcpy(a->cl_system_id, "SYS\xFF"); },
         "Invalid param, account_info.cl_system_id holds a byte that is not CP936 text (offset 3)"},
        {"terminal text", [](ZOR::AccountInfo*, std::string* t) { *t = "MAC:00E04C680001^PC\xFF"; },
         "Invalid param, terminal_info holds a byte that is not CP936 text (offset 19)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZOR::AccountInfo a = SampleAccount();
        std::string terminal = kTerminal;
        row.change(&a, &terminal);
        EXPECT_EQ(api_->Login("127.0.0.1", gw_.port(), &a, terminal.c_str()), 14001);
        EXPECT_STREQ(api_->GetLastErrorInfo()->errmsg, row.text);
    }
    // Refused before the link started: the stand-in saw nothing.
    EXPECT_EQ(gw_.CountEvents("\"ev\": \"locate_query\""), 0u);
    EXPECT_EQ(gw_.CountEvents("\"ev\": \"business_login\""), 0u);

    // A password that is CP936 text logs in, in UTF-8.
    ZOR::AccountInfo a = SampleAccount();
    strcpy(a.account_pwd, kNewPasswordAnsi);
    ASSERT_EQ(api_->Login("127.0.0.1", gw_.port(), &a, kTerminal), 0) << api_->GetLastErrorInfo()->errmsg;
    Answer login;
    ASSERT_TRUE(spi_.Login(1, &login));
    EXPECT_EQ(login.code, 0) << login.msg;
    EXPECT_EQ(Member(gw_.WaitEvent("\"ev\": \"business_login\""), "fix", "account_pwd"), kNewPasswordUtf8);
}

TEST_F(KeptText, PasswordChangeRefusesAPasswordWithAByteThatIsNoCp936Text) {
    Answer login;
    LogIn(&login);
    ASSERT_EQ(login.code, 0) << login.msg;
    ASSERT_TRUE(gw_.Command(R"({"cmd":"ms_answer","msgtype":910040,"answers":[{"list":[{"USER_CODE":778899}]}]})"));

    struct Row {
        const char* old_password;
        const char* new_password;
        const char* text;
    } const rows[] = {
        {"pw123456", "ab\xFF" "cd", "Invalid param, req.new_password holds a byte that is not CP936 text (offset 2)"},
        {"pw123456", "abc\xB0", "Invalid param, req.new_password holds a byte that is not CP936 text (offset 3)"},
        {"\x80\xFF", "abc", "Invalid param, req.old_password holds a byte that is not CP936 text (offset 1)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.new_password);
        ZOR::PasswordModifyReq p{};
        strcpy(p.old_password, row.old_password);
        strcpy(p.new_password, row.new_password);
        p.password_type = 2;
        EXPECT_EQ(api_->PasswordModify(&p, 40), 14001);
        EXPECT_STREQ(api_->GetLastErrorInfo()->errmsg, row.text);
    }

    // A change that is CP936 text goes out in UTF-8; once answered, the next
    // request carries that very password. It is the only change sent.
    ZOR::PasswordModifyReq p{};
    strcpy(p.old_password, "pw123456");
    strcpy(p.new_password, kNewPasswordAnsi);
    p.password_type = 2;
    ASSERT_EQ(api_->PasswordModify(&p, 41), 0) << api_->GetLastErrorInfo()->errmsg;
    Answer changed;
    ASSERT_TRUE(spi_.Change(1, &changed));
    EXPECT_EQ(changed.code, 0) << changed.msg;
    ZOR::QueryBankInfoReq q{};
    q.currency_type = 1;
    ASSERT_EQ(api_->QueryBankInfo(&q, 42), 0) << api_->GetLastErrorInfo()->errmsg;
    const std::string next = gw_.WaitEvent(kMsRequest, MsType(910030));
    EXPECT_EQ(Member(next, "fix", "account_pwd"), kNewPasswordUtf8);
    std::vector<std::string> changes = Requests(910040);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(Member(changes[0], "content", "NEW_PASSWORD"), kNewPasswordUtf8);
}

TEST_F(KeptText, LocatedServerIdThatIsNotUtf8StopsTheLogin) {
    // A lone surrogate escape: the JSON reader makes it ED B0 80.
    ASSERT_TRUE(gw_.Command(
        R"({"cmd":"locate","answers":[{"mode":"raw","json":"[{\"gt_serverid\":\"S\\udc00\",\"gt_sysnodeid\":\"40\",\"asset_prop\":\"0\"}]"}]})"));
    ZOR::AccountInfo a = SampleAccount();
    ASSERT_EQ(api_->Login("127.0.0.1", gw_.port(), &a, kTerminal), 0) << api_->GetLastErrorInfo()->errmsg;
    Answer login;
    ASSERT_TRUE(spi_.Login(1, &login));
    EXPECT_EQ(login.code, 14035);
    EXPECT_EQ(login.msg, "OnQueryAccountServerId: gt_serverid of the answer is not valid UTF-8, login stopped");
    api_->Release();  // its threads are gone: nothing more goes out
    api_ = nullptr;
    EXPECT_EQ(gw_.CountEvents("\"ev\": \"business_login\""), 0u);
}

TEST_F(KeptText, TokensLongerThanTheLoginArraysGoBackWhole) {
    // 300 and 259 bytes; the serial number has a three-byte character across
    // byte 256, where the application's copy ends.
    const std::string token = std::string(150, 'T') + std::string(150, '7');
    const std::string serial = std::string(254, 'N') + "\xE5\xBC\xA0" + "NN";
    ASSERT_TRUE(gw_.Command(R"({"cmd":"business_login","answers":[{"mode":"ok","user_token":")" + token +
                            R"(","token_serial_no":")" + std::string(254, 'N') + R"(\u5f20NN"}]})"));
    Answer login;
    LogIn(&login);
    ASSERT_EQ(login.code, 0) << login.msg;
    EXPECT_EQ(login.user_token, token.substr(0, 256));       // the arrays hold 256 bytes
    EXPECT_EQ(login.token_serial_no, serial.substr(0, 254));  // cut before the character

    ASSERT_TRUE(gw_.Command(R"({"cmd":"ms_answer","msgtype":910040,"answers":[{"list":[{"USER_CODE":778899}]}]})"));
    ZOR::PasswordModifyReq p{};
    strcpy(p.old_password, "pw123456");
    strcpy(p.new_password, "fund-2");
    p.password_type = 1;
    ASSERT_EQ(api_->PasswordModify(&p, 51), 0) << api_->GetLastErrorInfo()->errmsg;
    const std::string sent = gw_.WaitEvent(kMsRequest, MsType(910040));
    EXPECT_EQ(Member(sent, "content", "USER_TOKEN"), token);
    EXPECT_EQ(Member(sent, "content", "TOKEN_SERIAL_NO"), serial);
}

}  // namespace

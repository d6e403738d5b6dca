// Server text in the application's structs, end to end: only the public
// header and libzor_trader_api.so, over the library's own link to the
// stand-in gateway with the back end's login (tools/standin/trading_backend.py)
// on 127.0.0.1. The back end answers the login with Chinese text in every
// text the session keeps, one character of which (U+1F600) has no GBK form:
//   - the application gets each of them, in the login answer and in the
//     shareholder accounts, in GBK (iconv is the oracle), that character as
//     '?', and a name too long for its array cut between characters;
//   - what it passes back of them in a request reaches the gateway as the
//     server's original bytes, and a text it typed itself goes out
//     converted (protoc --decode reads the recorded envelopes: it refuses a
//     string that is not UTF-8);
//   - the error texts of a micro-service answer stay the server's UTF-8,
//     cut before a character that does not fit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "3rd_tdapi/session/order_desk_process.h"  // test tool: runs the stand-in
#include "TraderApi.h"
#include "support/protoc_decode.h"
#include "support/wait_until.h"
#include "sample_account.h"

namespace {

using ZOR::ErrorInfo;
using ZOR::LoginRsp;
using ZOR::SecurityAccount;
using ZOR::TraderApi;
using ZOR::test_support::ProtocDecode;
using ZOR::test_support::ProtocField;
using ZOR::test_support::RunWithInput;
using ZOR::test_support::WaitUntil;

const char kEmoji[] = "\xF0\x9F\x98\x80";  // U+1F600: no GBK form

// The GBK form of UTF-8 text that GBK can hold, by the iconv command.
std::string Gbk(const std::string& utf8) { return RunWithInput("iconv -f UTF-8 -t CP936", utf8); }

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The server's texts (UTF-8) as the back end sends them.
struct ServerTexts {
    std::string cust_id = "客户甲";
    std::string user_code = "用户码";
    std::string user_token = "令牌一";
    std::string token_serial_no = "序列号";
    std::string cif_account = "客户号";
    std::string branch_no = "网点";
    std::string gt_serverid = "服务01";
    std::string secuid0 = std::string("股东") + kEmoji;
    std::string secuid1 = "股乙";
    std::string fund_id0 = "资金甲";
    // 193 bytes; 129 in GBK, one more than cust_name holds.
    std::string cust_name = "a" + Repeat("张", 64);

    std::string LocateCommand() const {
        return "{\"cmd\":\"locate\",\"answers\":[{\"mode\":\"ok\",\"entry\":{\"gt_serverid\":\"" + gt_serverid +
               "\"}}]}";
    }
    std::string LoginCommand() const {
        return "{\"cmd\":\"business_login\",\"answers\":[{\"mode\":\"ok\",\"cust_id\":\"" + cust_id +
               "\",\"user_code\":\"" + user_code + "\",\"user_token\":\"" + user_token +
               "\",\"token_serial_no\":\"" + token_serial_no + "\",\"cif_account\":\"" + cif_account +
               "\",\"branch_no\":\"" + branch_no + "\",\"cust_name\":\"" + cust_name + "\",\"secuids\":[\"" +
               secuid0 + "\",\"" + secuid1 + "\"],\"fund_ids\":[\"" + fund_id0 + "\"]}]}";
    }
};

// The texts of one micro-service answer as the application got them.
struct MsTexts {
    std::string error_code, error_info, error_extra;
};

class LoginSpi : public ZOR::TraderSpi {
public:
    void OnLogin(LoginRsp* rsp, ErrorInfo* e) override {
        std::lock_guard<std::mutex> l(mu_);
        if (e->errcode == 0 && !logged_in_) {
            rsp_ = *rsp;
            logged_in_ = true;
        }
    }
    void OnMicroServiceRsp(ZOR::MicroServiceRsp* rsp, int) override {
        std::lock_guard<std::mutex> l(mu_);
        ms_.push_back({rsp->error_code, rsp->error_info, rsp->error_extra});
    }
    // The n-th micro-service answer (from 1), once it came.
    bool MicroServiceAnswer(size_t n, MsTexts* out) {
        if (!WaitUntil([&] {
                std::lock_guard<std::mutex> l(mu_);
                return ms_.size() >= n;
            }))
            return false;
        std::lock_guard<std::mutex> l(mu_);
        *out = ms_[n - 1];
        return true;
    }
    bool LoggedIn() {
        std::lock_guard<std::mutex> l(mu_);
        return logged_in_;
    }
    LoginRsp Rsp() {
        std::lock_guard<std::mutex> l(mu_);
        return rsp_;
    }

private:
    std::mutex mu_;
    bool logged_in_ = false;
    LoginRsp rsp_{};
    std::vector<MsTexts> ms_;
};

// The data of each envelope of `msgtype` in the stand-in's record, in order.
std::vector<std::string> RecordedData(const std::string& record, int msgtype) {
    std::vector<std::string> out;
    std::ifstream f(record);
    const std::string type = "\"msgtype\": " + std::to_string(msgtype) + ",";
    for (std::string line; std::getline(f, line);) {
        if (line.find(type) == std::string::npos) continue;
        const size_t at = line.find("\"data\": \"");
        if (at == std::string::npos) continue;
        const size_t from = at + 9;
        const std::string hex = line.substr(from, line.find('"', from) - from);
        std::string bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        out.push_back(bytes);
    }
    return out;
}

class ServerTextEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        unlink(record_.c_str());
        ASSERT_GT(desk_.port(), 0);
        ASSERT_TRUE(desk_.Command(server_.LocateCommand()));
        ASSERT_TRUE(desk_.Command(server_.LoginCommand()));
        api_ = TraderApi::CreateTraderApi();
        ASSERT_NE(api_, nullptr);
        api_->RegisterSpi(&spi_);
        ZOR::AccountInfo a = SampleAccount();
        ASSERT_EQ(api_->Login("127.0.0.1", desk_.port(), &a, "terminal"), 0) << api_->GetLastErrorInfo()->errmsg;
        ASSERT_TRUE(WaitUntil([&] { return spi_.LoggedIn(); }));
    }
    void TearDown() override {
        if (api_ != nullptr) api_->Release();
        unlink(record_.c_str());
    }

    // The data of the next envelope of `msgtype` that a call sends.
    std::string Sent(int msgtype, const std::function<int()>& call) {
        const size_t before = RecordedData(record_, msgtype).size();
        const int rc = call();
        EXPECT_EQ(rc, 0) << api_->GetLastErrorInfo()->errmsg;
        if (rc != 0) return "";
        std::vector<std::string> data;
        EXPECT_TRUE(WaitUntil([&] { return (data = RecordedData(record_, msgtype)).size() > before; }))
            << "nothing of type " << msgtype << " was received";
        return data.size() > before ? data[before] : "";
    }

    const ServerTexts server_{};
    const std::string record_ = "/tmp/zor_server_text_" + std::to_string(getpid()) + ".jsonl";
    ZOR::testing_support::OrderDeskProcess desk_{"trading_backend.py", {"--record", record_}};
    LoginSpi spi_;
    TraderApi* api_ = nullptr;
};

// Every server text of the login answer and of the shareholder accounts is
// GBK in the application's structs; the character without a GBK form is '?'.
TEST_F(ServerTextEndToEnd, TheApplicationGetsServerTextInGbk) {
    const LoginRsp rsp = spi_.Rsp();
    SecurityAccount first[10]{};
    int first_count = 10;
    ASSERT_EQ(api_->GetSecuids(first, &first_count), 0);
    ASSERT_EQ(first_count, 2);
    SecurityAccount all[20]{};
    int all_count = 20;
    ASSERT_EQ(api_->GetAllSecuids(all, &all_count), 0);
    ASSERT_EQ(all_count, 3);
    const std::string secuid0 = Gbk("股东") + "?";
    const struct {
        const char* name;
        const char* got;
        std::string want;
    } rows[] = {
        {"cust_id", rsp.cust_id, Gbk(server_.cust_id)},
        {"user_code", rsp.user_code, Gbk(server_.user_code)},
        {"user_token", rsp.user_token, Gbk(server_.user_token)},
        {"token_serial_no", rsp.token_serial_no, Gbk(server_.token_serial_no)},
        {"cif_account", rsp.cif_account, Gbk(server_.cif_account)},
        {"branch_no", rsp.branch_no, Gbk(server_.branch_no)},
        {"gt_serverid", rsp.gt_serverid, Gbk(server_.gt_serverid)},
        // 128 bytes held: the 64th character would be cut in half.
        {"cust_name", rsp.cust_name, Gbk("a" + Repeat("张", 63))},
        {"accounts[0].secuid", rsp.accounts[0].secuid, secuid0},
        {"accounts[0].fund_id", rsp.accounts[0].fund_id, Gbk(server_.fund_id0)},
        {"accounts[1].secuid", rsp.accounts[1].secuid, Gbk(server_.secuid1)},
        {"GetSecuids[0].secuid", first[0].secuid, secuid0},
        {"GetSecuids[0].fund_id", first[0].fund_id, Gbk(server_.fund_id0)},
        {"GetSecuids[1].secuid", first[1].secuid, Gbk(server_.secuid1)},
        {"GetAllSecuids[0].secuid", all[0].secuid, secuid0},
        {"GetAllSecuids[1].secuid", all[1].secuid, Gbk(server_.secuid1)},
        {"GetAllSecuids[2].secuid", all[2].secuid, "X000"},
    };
    for (const auto& r : rows) EXPECT_EQ(std::string(r.got), r.want) << r.name;
    EXPECT_EQ(rsp.accounts[2].secuid[0], '\0');
}

// What the application passes back as it got it goes out as the server sent
// it (the character without a GBK form included); its own text goes out
// converted. Each request is read by protoc from the gateway's record.
TEST_F(ServerTextEndToEnd, TextPassedBackGoesOutAsTheServerSentIt) {
    const LoginRsp rsp = spi_.Rsp();
    SecurityAccount listed[10]{};
    int count = 10;
    ASSERT_EQ(api_->GetSecuids(listed, &count), 0);
    const std::string typed = Gbk("自填");

    // The shared order path: a cancel of everything.
    {
        ZOR::BatchCancelAllReq req{};
        strcpy(req.cust_id, rsp.cust_id);
        strcpy(req.secu_id, rsp.accounts[0].secuid);
        req.market = 1;
        const std::string text =
            ProtocDecode("biz_adapter.BatchCancelAllRequest", Sent(900230, [&] { return api_->BatchCancelAll(&req, 11); }));
        EXPECT_EQ(ProtocField(text, "cust_id"), server_.cust_id) << text;
        EXPECT_EQ(ProtocField(text, "secu_id"), server_.secuid0) << text;
        strcpy(req.secu_id, typed.c_str());
        const std::string own =
            ProtocDecode("biz_adapter.BatchCancelAllRequest", Sent(900230, [&] { return api_->BatchCancelAll(&req, 12); }));
        EXPECT_EQ(ProtocField(own, "secu_id"), "自填") << own;
    }

    // Micro-service queries: the secuid in the frame's content.
    ZOR::QueryPHXXReq phxx{};
    phxx.query_num = 10;
    phxx.begin_date = 20240101;
    phxx.end_date = 20240102;
    phxx.qry_direct = '1';
    strcpy(phxx.secuid, listed[0].secuid);
    ZOR::QueryHKHisOrderListReq hk{};
    hk.query_num = 10;
    hk.begin_date = 20240101;
    hk.end_date = 20240102;
    hk.qry_direct = '1';
    strcpy(hk.secuid, rsp.accounts[1].secuid);
    ZOR::QueryOnlineAvailableVotingNumReq vote{};
    strcpy(vote.secuid, rsp.accounts[0].secuid);
    strcpy(vote.symbol, "SH.600000");
    strcpy(vote.vote_code, "V1");
    vote.reg_date = 20240101;
    ZOR::QueryPHXXReq typed_phxx = phxx;
    strcpy(typed_phxx.secuid, typed.c_str());
    const struct {
        const char* name;
        int msgtype;
        const char* content;
        std::function<int()> call;
        std::string want;
    } rows[] = {
        {"QueryPHXX", 910000, "microservice.QueryPHXXRequest", [&] { return api_->QueryPHXX(&phxx, 21); },
         server_.secuid0},
        {"QueryHKHisOrderList", 910052, "microservice.QueryHKHisOrderListRequest",
         [&] { return api_->QueryHKHisOrderList(&hk, 22); }, server_.secuid1},
        {"QueryOnlineAvailableVotingNum", 910046, "microservice.QueryOnlineAvailableVotingNumRequest",
         [&] { return api_->QueryOnlineAvailableVotingNum(&vote, 23); }, server_.secuid0},
        {"QueryPHXX, typed", 910000, "microservice.QueryPHXXRequest",
         [&] { return api_->QueryPHXX(&typed_phxx, 24); }, "自填"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string frame = ProtocDecode("microservice.MicroServiceCommReq", Sent(r.msgtype, r.call));
        const std::string content = ProtocDecode(r.content, ProtocField(frame, "requestContent"));
        EXPECT_EQ(ProtocField(content, "secuid"), r.want) << frame << content;
    }
}

// The error texts of an application's micro-service call come as the server
// sent them (UTF-8): whole when they fit, else cut before the character that
// would not fit whole in the array, never after part of it.
TEST_F(ServerTextEndToEnd, MicroServiceErrorTextsStayTheServersUtf8) {
    const struct {
        const char* name;
        MsTexts sent;
        MsTexts want;
    } rows[] = {
        // 18, 360 and 601 bytes for arrays of 16, 256 and 512: each cut
        // would fall inside a three-byte character.
        {"long",
         {Repeat("错误码", 2), Repeat("中", 120), "a" + Repeat("附", 200)},
         {Repeat("错误码", 1) + "错误", Repeat("中", 85), "a" + Repeat("附", 170)}},
        {"short", {"E1", "余额不足", "详见说明"}, {"E1", "余额不足", "详见说明"}},
    };
    ZOR::MicroServiceReq req{};
    strcpy(req.function_id, "300060112099");
    strcpy(req.tar_sys, "27");
    const char body[] = "{}";
    req.request_content = body;
    req.request_len = 2;
    size_t n = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(desk_.Command(R"({"cmd":"app_call","answers":[{"call_status":false,"error_code":")" +
                                  r.sent.error_code + R"(","error_info":")" + r.sent.error_info +
                                  R"(","error_extra":")" + r.sent.error_extra + R"("}]})"));
        ASSERT_EQ(api_->MicroService(&req, 60), 0) << api_->GetLastErrorInfo()->errmsg;
        MsTexts got;
        ASSERT_TRUE(spi_.MicroServiceAnswer(++n, &got));
        EXPECT_EQ(got.error_code, r.want.error_code);
        EXPECT_EQ(got.error_info, r.want.error_info);
        EXPECT_EQ(got.error_extra, r.want.error_extra);
    }
}

}  // namespace

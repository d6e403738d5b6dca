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
//   - a copy that stands for several shareholder accounts that differ is
//     refused and nothing is sent;
//   - a text longer than its array is kept cut there in UTF-8, between
//     characters, and that cut text is what goes back;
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
#include <utility>
#include <vector>

#include "3rd_tdapi/session/order_desk_process.h"  // test tool: runs the stand-in
#include "ExtTraderApi.h"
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

const char kEmoji[] = "\xF0\x9F\x98\x80";   // U+1F600: no GBK form
const char kEmoji2[] = "\xF0\x9F\x98\x81";  // U+1F601: none either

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
    std::vector<std::string> more_secuids;  // the accounts after the first two
    // 193 bytes; 129 in GBK, one more than cust_name holds.
    std::string cust_name = "a" + Repeat("张", 64);

    std::string LocateCommand() const {
        return "{\"cmd\":\"locate\",\"answers\":[{\"mode\":\"ok\",\"entry\":{\"gt_serverid\":\"" + gt_serverid +
               "\"}}]}";
    }
    std::string LoginCommand() const {
        std::string secuids = "\"" + secuid0 + "\",\"" + secuid1 + "\"";
        for (const std::string& s : more_secuids) secuids += ",\"" + s + "\"";
        return "{\"cmd\":\"business_login\",\"answers\":[{\"mode\":\"ok\",\"accounts\":" +
               std::to_string(2 + more_secuids.size()) + ",\"cust_id\":\"" + cust_id +
               "\",\"user_code\":\"" + user_code + "\",\"user_token\":\"" + user_token +
               "\",\"token_serial_no\":\"" + token_serial_no + "\",\"cif_account\":\"" + cif_account +
               "\",\"branch_no\":\"" + branch_no + "\",\"cust_name\":\"" + cust_name + "\",\"secuids\":[" +
               secuids + "],\"fund_ids\":[\"" + fund_id0 + "\"]}]}";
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
    explicit ServerTextEndToEnd(ServerTexts texts = ServerTexts()) : server_(std::move(texts)) {}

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
        return SentAfter(msgtype, RecordedData(record_, msgtype).size(), call);
    }
    // The data of envelope number `before` of `msgtype` in the record, once a
    // call that sends one has been made: when nothing else of that type went
    // out since the record held `before` of them, it is the call's.
    std::string SentAfter(int msgtype, size_t before, const std::function<int()>& call) {
        const int rc = call();
        EXPECT_EQ(rc, 0) << api_->GetLastErrorInfo()->errmsg;
        if (rc != 0) return "";
        std::vector<std::string> data;
        EXPECT_TRUE(WaitUntil([&] { return (data = RecordedData(record_, msgtype)).size() > before; }))
            << "nothing of type " << msgtype << " was received";
        return data.size() > before ? data[before] : "";
    }

    const ServerTexts server_;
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


// Shareholder accounts whose copies meet: "A?" is the copy of one account
// alone, pure ASCII; two accounts that differ only in characters without a
// GBK form share the copy "股?"; "B?" is an account as the server sent it;
// "C?" is both an account as sent and the copy of another; "D" and U+1F600
// is sent twice, the same account.
ServerTexts SharedCopyTexts() {
    ServerTexts t;
    t.secuid0 = std::string("A") + kEmoji;
    t.secuid1 = "股乙";
    t.more_secuids = {std::string("股") + kEmoji, std::string("股") + kEmoji2, "B?", "C?", std::string("C") + kEmoji,
                      std::string("D") + kEmoji, std::string("D") + kEmoji};
    return t;
}

class SharedCopyEndToEnd : public ServerTextEndToEnd {
protected:
    SharedCopyEndToEnd() : ServerTextEndToEnd(SharedCopyTexts()) {}
};

// A copy passed back goes out as the one account it stands for, also when
// it is pure ASCII; a copy that stands for several accounts that differ is
// refused with 14001 naming the field, and nothing goes out (the next
// request of that type the gateway receives is the following call's).
TEST_F(SharedCopyEndToEnd, ACopyGoesOutAsTheOneAccountItStandsForOrIsRefused) {
    SecurityAccount all[20]{};
    int count = 20;
    ASSERT_EQ(api_->GetAllSecuids(all, &count), 0);
    ASSERT_EQ(count, 10);
    // What the application was given: the copies meet where said above.
    const std::string shared = Gbk("股") + "?";
    EXPECT_EQ(std::string(all[0].secuid), "A?");
    EXPECT_EQ(std::string(all[2].secuid), shared);
    EXPECT_EQ(std::string(all[3].secuid), shared);
    EXPECT_EQ(std::string(all[5].secuid), "C?");
    EXPECT_EQ(std::string(all[6].secuid), "C?");

    const struct {
        const char* name;
        std::string secu_id;  // as the application passes it
        std::string want;     // what goes out; "" when refused
    } rows[] = {
        {"ASCII copy of one account", "A?", std::string("A") + kEmoji},
        {"GBK copy of one account", Gbk("股乙"), "股乙"},
        {"copy of two accounts", shared, ""},
        {"account sent with '?'", "B?", "B?"},
        {"account sent with '?' and the copy of another", "C?", ""},
        {"one account sent twice", "D?", std::string("D") + kEmoji},
        {"'?' of no account", "E?", "E?"},
        {"the application's own text", Gbk("自填"), "自填"},
    };
    int request_id = 100;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ZOR::BatchCancelAllReq req{};
        strcpy(req.secu_id, r.secu_id.c_str());
        req.market = 1;
        const size_t before = RecordedData(record_, 900230).size();
        if (r.want.empty()) {
            EXPECT_EQ(api_->BatchCancelAll(&req, ++request_id), 14001);
            const ErrorInfo* e = api_->GetLastErrorInfo();
            EXPECT_EQ(e->errcode, 14001);
            EXPECT_NE(strstr(e->errmsg, "secu_id"), nullptr) << e->errmsg;
            // A call that goes out: the gateway's next record of the type is its.
            strcpy(req.secu_id, "Z1");
        }
        const std::string text = ProtocDecode("biz_adapter.BatchCancelAllRequest",
                                              SentAfter(900230, before, [&] { return api_->BatchCancelAll(&req, ++request_id); }));
        EXPECT_EQ(ProtocField(text, "secu_id"), r.want.empty() ? "Z1" : r.want) << text;
    }

    // The extended operations and the micro-service queries look it up alike.
    ZOR::QueryPHXXReq phxx{};
    phxx.query_num = 10;
    phxx.begin_date = 20240101;
    phxx.end_date = 20240102;
    phxx.qry_direct = '1';
    strcpy(phxx.secuid, all[3].secuid);
    const size_t before = RecordedData(record_, 910000).size();
    EXPECT_EQ(api_->QueryPHXX(&phxx, 200), 14001);
    EXPECT_NE(strstr(api_->GetLastErrorInfo()->errmsg, "secuid"), nullptr) << api_->GetLastErrorInfo()->errmsg;
    strcpy(phxx.secuid, all[0].secuid);
    const std::string frame =
        ProtocDecode("microservice.MicroServiceCommReq", SentAfter(910000, before, [&] { return api_->QueryPHXX(&phxx, 201); }));
    const std::string content = ProtocDecode("microservice.QueryPHXXRequest", ProtocField(frame, "requestContent"));
    EXPECT_EQ(ProtocField(content, "secuid"), server_.secuid0) << content;
}

// The extended interface looks the copy up alike: refused where it stands
// for two accounts (nothing sent), the one account's original otherwise.
TEST_F(SharedCopyEndToEnd, AnExtendedOperationLooksTheCopyUpAlike) {
    struct ExtSpi : ZOR::ExtTraderSpi {
        std::mutex mu;
        bool logged_in = false;
        void OnLogin(LoginRsp*, ErrorInfo* e) override {
            std::lock_guard<std::mutex> l(mu);
            if (e->errcode == 0) logged_in = true;
        }
        bool LoggedIn() {
            std::lock_guard<std::mutex> l(mu);
            return logged_in;
        }
    } spi;
    ZOR::ExtTraderApi* ext = ZOR::ExtTraderApi::CreateExtTraderApi();
    ASSERT_NE(ext, nullptr);
    ext->RegisterSpi(&spi);
    ZOR::AccountInfo a = SampleAccount();
    ASSERT_EQ(ext->Login("127.0.0.1", desk_.port(), &a, "terminal"), 0) << ext->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(WaitUntil([&] { return spi.LoggedIn(); }));

    ZOR::QueryTransferSharesInvestorLimitedStockReq req{};
    strcpy(req.market, "SH");
    req.return_num = 10;
    strcpy(req.secuid, (Gbk("股") + "?").c_str());
    const size_t before = RecordedData(record_, 920026).size();
    EXPECT_EQ(ext->QueryTransferSharesInvestorLimitedStock(&req, 31), 14001);
    EXPECT_NE(strstr(ext->GetLastErrorInfo()->errmsg, "secuid"), nullptr) << ext->GetLastErrorInfo()->errmsg;
    strcpy(req.secuid, "A?");
    const std::string text =
        ProtocDecode("biz_adapter_boost.QueryTransferSharesInvestorLimitedStockRequest",
                     SentAfter(920026, before, [&] { return ext->QueryTransferSharesInvestorLimitedStock(&req, 32); }));
    EXPECT_EQ(ProtocField(text, "secuid"), server_.secuid0) << text;
    ext->Release();
}

// Texts longer than their arrays: each is kept cut in UTF-8 before the
// character that would not fit whole; the application gets the GBK of what
// is kept, and requests carry what is kept, also where the application
// passes its copy back ('?' for the character without a GBK form included).
ServerTexts LongTexts() {
    ServerTexts t;
    t.cust_id = "客户甲乙丙丁戊";                                // 21 bytes, 16 held
    t.user_code = Repeat("用户码", 4);                          // 36 bytes, 32 held
    t.cif_account = Repeat("客户号", 4);                        // 36 bytes, 32 held
    t.branch_no = "网点甲乙";                                   // 12 bytes, 8 held
    t.secuid0 = std::string("ABCDEFGHIJKL") + kEmoji + "XYZ";  // 19 bytes, 16 held
    t.fund_id0 = Repeat("资金", 6);                             // 36 bytes, 32 held
    return t;
}

class LongTextEndToEnd : public ServerTextEndToEnd {
protected:
    LongTextEndToEnd() : ServerTextEndToEnd(LongTexts()) {}
};

TEST_F(LongTextEndToEnd, TextsLongerThanTheirArraysAreKeptCutAndGoBackSo) {
    const std::string cust_id = "客户甲乙丙";
    const std::string user_code = Repeat("用户码", 3) + "用";
    const std::string secuid = std::string("ABCDEFGHIJKL") + kEmoji;
    const LoginRsp rsp = spi_.Rsp();
    const struct {
        const char* name;
        const char* got;
        std::string want;
    } rows[] = {
        {"cust_id", rsp.cust_id, Gbk(cust_id)},
        {"user_code", rsp.user_code, Gbk(user_code)},
        {"cif_account", rsp.cif_account, Gbk(Repeat("客户号", 3) + "客")},
        {"branch_no", rsp.branch_no, Gbk("网点")},
        {"accounts[0].secuid", rsp.accounts[0].secuid, "ABCDEFGHIJKL?"},
        {"accounts[0].fund_id", rsp.accounts[0].fund_id, Gbk(Repeat("资金", 5))},
    };
    for (const auto& r : rows) EXPECT_EQ(std::string(r.got), r.want) << r.name;

    ZOR::BatchCancelAllReq req{};
    strcpy(req.cust_id, rsp.cust_id);
    strcpy(req.secu_id, rsp.accounts[0].secuid);
    req.market = 1;
    const std::string text =
        ProtocDecode("biz_adapter.BatchCancelAllRequest", Sent(900230, [&] { return api_->BatchCancelAll(&req, 11); }));
    EXPECT_EQ(ProtocField(text, "cust_id"), cust_id) << text;
    EXPECT_EQ(ProtocField(text, "secu_id"), secuid) << text;
    // The header of every request: fix_param's own fields (one level in).
    EXPECT_EQ(ProtocField(text, "  cust_id"), cust_id) << text;
    EXPECT_EQ(ProtocField(text, "  user_code"), user_code) << text;
    EXPECT_EQ(ProtocField(text, "  secuid"), secuid) << text;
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

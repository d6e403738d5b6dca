// The micro-service operations end to end: the interface object over its own
// TLS link to the stand-in gateway on 127.0.0.1, which logs the session in
// and answers the micro-service calls (tools/standin/micro_service.py).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "3rd_tdapi/session/backend_standin.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/session_timing.h"
#include "3rd_tdapi/transport/link_timing.h"
#include "ms_fixture.h"
#include "rapidjson/document.h"

namespace ZOR {
namespace ms_test {
namespace {

using testing_support::BackendStandin;
using testing_support::Eventually;

// The content of the last "ms_request" event of message type T.
bool LastRequest(BackendStandin& gw, int msgtype, rapidjson::Document* doc) {
  // Events gives every recorded "ms_request" event as a JSON string; walking them in reverse
  // returns the newest match, so a later request of the same msgtype shadows earlier ones. False
  // when none matches, which is why callers poll it through Eventually.
  std::vector<std::string> events = gw.Events("ms_request");
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    doc->Parse(it->c_str());
    if (!doc->HasParseError() && (*doc)["msgtype"].GetInt() == msgtype) return true;
  }
  return false;
}

// A missing key or a non-string value gives an empty string, so a wrong request shows up as a
// plain mismatch in the EXPECT_EQ that uses it.
std::string Str(const rapidjson::Value& v, const char* key) {
  return v.HasMember(key) && v[key].IsString() ? v[key].GetString() : std::string();
}

class MsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both timing values are lowered for the test and TearDown sets both back to 1000, so the low
    // values hold only while a test of this fixture runs.
    GetLinkTiming().second_ms = 20;
    GetSessionTiming().second_ms = 10;
    ASSERT_GT(gw_.port(), 0);
    api_ = new TraderApiImpl();
    api_->RegisterSpi(&spi_);
    AccountInfo a{};
    strcpy(a.account_id, "8001");
    a.account_type = 1;
    strcpy(a.account_pwd, "pw123456");
    strcpy(a.cust_orgid, "12");
    strcpy(a.cust_branchid, "0101");
    strcpy(a.cl_system_id, "SYS1");
    // A 0 return only means the login was started; its outcome is read from the OnLogin callback
    // awaited just below.
    ASSERT_EQ(api_->Login("127.0.0.1", gw_.port(), &a, "MAC:00E04C680001^PC1"), 0)
        << api_->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(Eventually([&] { return !spi_.Named("OnLogin").empty(); }));
    ASSERT_EQ(spi_.Named("OnLogin")[0].errcode, 0) << spi_.Named("OnLogin")[0].errmsg;
    // The user_code of the login answer is the first input of the fund-password digest that
    // BankTransferChain checks.
    user_code_ = spi_.Named("OnLogin")[0].text;
  }
  void TearDown() override {
    if (api_ != nullptr) api_->Release();
    GetLinkTiming().second_ms = 1000;
    GetSessionTiming().second_ms = 1000;
  }

  BackendStandin gw_;
  RecordingSpi spi_;
  TraderApiImpl* api_ = nullptr;
  std::string user_code_;
};

TEST_F(MsEndToEnd, BankTransferChain) {
  ASSERT_TRUE(gw_.Command(R"({"cmd":"ms_bank","fundbal":880000,"status":"2"})"));
  BankSecTransferReq r{};
  r.currency_type = 1;
  strcpy(r.bank_code, "0102");
  r.busi_type = '2';
  r.fund_effect = 150000;
  strcpy(r.gm_fund_pwd, "fund-pw");
  strcpy(r.bank_pwd, "bank-pw");
  // The request id 31 must return as request_id in the callback and as seqno of the follow-up
  // request.
  ASSERT_EQ(api_->BankSecTransfer(&r, 31), 0) << api_->GetLastErrorInfo()->errmsg;
  ASSERT_TRUE(Eventually([&] { return !spi_.Named("OnBankSecTransferRsp").empty(); }));

  std::vector<Call> calls = spi_.Named("OnBankSecTransferRsp");
  // One transfer call sends two requests but yields exactly one callback for the whole chain.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].errcode, 0) << calls[0].errmsg;
  EXPECT_EQ(calls[0].request_id, 31);
  EXPECT_GT(calls[0].sno, 0);
  EXPECT_EQ(calls[0].fundbal, 880000);
  EXPECT_EQ(calls[0].status, '2');
  EXPECT_EQ(calls[0].text, "2");
  EXPECT_EQ(calls[0].account_id, "8001");

  // What the stand-in received: the transfer, then the follow-up tagged 605.
  rapidjson::Document transfer, follow;
  // The transfer goes out as msgtype 910012; the follow-up as 910016 carries the sno of the first
  // answer, checked below against the callback.
  ASSERT_TRUE(Eventually([&] { return LastRequest(gw_, 910012, &transfer); }));
  ASSERT_TRUE(Eventually([&] { return LastRequest(gw_, 910016, &follow); }));
  EXPECT_EQ(Str(transfer, "function_id"), "200080410605");
  EXPECT_EQ(Str(transfer, "tar_sys"), "130");
  EXPECT_EQ(Str(transfer, "msg_id"), Str(transfer, "msg_guid"));
  // The fund password is sent twice: digested with the login user_code into gmfundpwd, and as
  // given in fundpwd.
  EXPECT_EQ(Str(transfer["content"], "gmfundpwd"), OpensslPasswordDigest(user_code_, "fund-pw"));
  EXPECT_EQ(Str(transfer["content"], "fundpwd"), "fund-pw");
  EXPECT_EQ(Str(transfer["content"], "moneytype"), "CNY");
  EXPECT_EQ(Str(transfer["fix"], "account_id"), "8001");
  EXPECT_EQ(Str(follow, "inner_param"), "363035");  // "605"
  EXPECT_EQ(follow["seqno"].GetInt(), 31);
  ASSERT_TRUE(follow["content"]["sno"].IsInt64());
  // The follow-up's sno equals the sno reported to the callback, which ties the two requests of
  // the chain together.
  EXPECT_EQ(follow["content"]["sno"].GetInt64(), calls[0].sno);

  // A balance query runs the same chain under its own tag.
  QueryBankBalanceReq b{};
  b.currency_type = 1;
  strcpy(b.bank_code, "0102");
  // Same currency and bank as the transfer under id 32; the answer must echo the 880000 primed at
  // the start of the test.
  ASSERT_EQ(api_->QueryBankBalance(&b, 32), 0);
  ASSERT_TRUE(Eventually([&] { return !spi_.Named("OnQueryBankBalanceRsp").empty(); }));
  Call balance = spi_.Named("OnQueryBankBalanceRsp")[0];
  EXPECT_EQ(balance.errcode, 0);
  EXPECT_EQ(balance.request_id, 32);
  EXPECT_EQ(balance.fundbal, 880000);

  // A back-end refusal of the transfer itself reaches the callback directly.
  ASSERT_TRUE(gw_.Command(
      R"({"cmd":"ms_answer","msgtype":910012,"answers":[{"error_code":"E42","error_info":"bank closed"}]})"));
  ASSERT_EQ(api_->BankSecTransfer(&r, 33), 0);
  ASSERT_TRUE(Eventually([&] { return spi_.Named("OnBankSecTransferRsp").size() == 2; }));
  Call refused = spi_.Named("OnBankSecTransferRsp")[1];
  EXPECT_EQ(refused.errcode, 14037);
  EXPECT_EQ(refused.errmsg, "E42|bank closed");
  EXPECT_EQ(refused.request_id, 33);
}

TEST_F(MsEndToEnd, PasswordChangeMakesTheNextRequestCarryTheNewDigest) {
  ASSERT_TRUE(gw_.Command(R"({"cmd":"ms_answer","msgtype":910040,"answers":[{"list":[{"USER_CODE":778899}]}]})"));
  PasswordModifyReq p{};
  strcpy(p.old_password, "pw123456");
  strcpy(p.new_password, "new:pw-2");
  p.password_type = 2;
  ASSERT_EQ(api_->PasswordModify(&p, 41), 0) << api_->GetLastErrorInfo()->errmsg;
  ASSERT_TRUE(Eventually([&] { return !spi_.Named("OnPasswordModifyRsp").empty(); }));
  Call changed = spi_.Named("OnPasswordModifyRsp")[0];
  EXPECT_EQ(changed.errcode, 0) << changed.errmsg;
  EXPECT_EQ(changed.request_id, 41);

  rapidjson::Document modify;
  ASSERT_TRUE(Eventually([&] { return LastRequest(gw_, 910040, &modify); }));  // events may trail the answer
  EXPECT_EQ(Str(modify, "function_id"), "W12101002");
  EXPECT_EQ(Str(modify, "tar_sys"), "10");
  EXPECT_EQ(Str(modify["content"], "NEW_PASSWORD"), "new:pw-2");

  QueryBankInfoReq q{};
  q.currency_type = 1;
  ASSERT_EQ(api_->QueryBankInfo(&q, 42), 0);
  rapidjson::Document next;
  // The bank-info query is the first request after the change; its digest, account_pwd and
  // user_code must all come from the change: 778899 and new:pw-2.
  ASSERT_TRUE(Eventually([&] { return LastRequest(gw_, 910030, &next); }));
  EXPECT_EQ(Str(next["content"], "password"), OpensslPasswordDigest("778899", "new:pw-2"));
  EXPECT_EQ(Str(next["fix"], "account_pwd"), "new:pw-2");
  EXPECT_EQ(Str(next["fix"], "user_code"), "778899");
}

// A password change belongs to the login it was sent under. Logged in as
// 8001, a change is sent; its answer is held by the stand-in until the same
// object logged in as 8002. The late success stores nothing: it is reported
// as an answer that matches no change, and 8002's requests and its re-login
// after a dropped link carry 8002's own password and digest.
TEST_F(MsEndToEnd, ALateAnswerToAChangeOfAnEarlierLoginStoresNothing) {
  ASSERT_TRUE(gw_.Command(
      R"({"cmd":"ms_answer","msgtype":910040,"answers":[{"hold":true,"list":[{"USER_CODE":778899}]}]})"));
  PasswordModifyReq p{};
  strcpy(p.old_password, "pw123456");
  strcpy(p.new_password, "first-new");
  p.password_type = 2;
  ASSERT_EQ(api_->PasswordModify(&p, 41), 0) << api_->GetLastErrorInfo()->errmsg;
  rapidjson::Document modify;
  ASSERT_TRUE(Eventually([&] { return LastRequest(gw_, 910040, &modify); }));

  AccountInfo second{};
  strcpy(second.account_id, "8002");
  second.account_type = 1;
  strcpy(second.account_pwd, "second-pw");
  strcpy(second.cust_orgid, "12");
  strcpy(second.cust_branchid, "0101");
  strcpy(second.cl_system_id, "SYS1");
  // Login is called through the TraderApi base pointer on the same object, which still has change
  // 41 pending.
  TraderApi* api = api_;  // through the public interface
  ASSERT_EQ(api->Login("127.0.0.1", gw_.port(), &second, "MAC:00E04C680001^PC1"), 0)
      << api->GetLastErrorInfo()->errmsg;
  ASSERT_TRUE(Eventually([&] { return spi_.Named("OnLogin").size() == 2; }));
  const Call login = spi_.Named("OnLogin")[1];
  ASSERT_EQ(login.errcode, 0) << login.errmsg;
  ASSERT_EQ(login.account_id, "8002");

  ASSERT_TRUE(gw_.Command(R"({"cmd":"ms_release"})"));
  ASSERT_TRUE(Eventually([&] { return !spi_.Named("OnPasswordModifyRsp").empty(); }));
  const Call late = spi_.Named("OnPasswordModifyRsp")[0];
  // The late success comes back with errcode 14038 and the original request id 41 instead of being
  // applied.
  EXPECT_EQ(late.errcode, 14038) << late.errmsg;
  EXPECT_EQ(late.request_id, 41);

  QueryBankInfoReq q{};
  q.currency_type = 1;
  ASSERT_EQ(api->QueryBankInfo(&q, 42), 0);
  rapidjson::Document next;
  ASSERT_TRUE(Eventually([&] { return LastRequest(gw_, 910030, &next); }));
  // The digest is built from 8002's own user_code and password, which shows the held change stored
  // nothing.
  EXPECT_EQ(Str(next["content"], "password"), OpensslPasswordDigest(login.text, "second-pw"));
  EXPECT_EQ(Str(next["fix"], "account_pwd"), "second-pw");
  EXPECT_EQ(Str(next["fix"], "user_code"), login.text);
  EXPECT_EQ(Str(next["fix"], "account_id"), "8002");

  // Counting business_login events before the drop lets WaitEvents wait for exactly one more, and
  // the index logins then picks that re-login.
  const size_t logins = gw_.Events("business_login").size();
  // The drop makes the session log in again by itself, without a Login call from the test, using
  // the credentials it holds.
  ASSERT_TRUE(gw_.Command(R"({"cmd":"drop"})"));
  ASSERT_TRUE(gw_.WaitEvents("business_login", logins + 1));
  const std::string relogin = gw_.Events("business_login")[logins];
  EXPECT_EQ(testing_support::JsonString(relogin, "fix", "account_pwd"), "second-pw");
  EXPECT_EQ(testing_support::JsonString(relogin, "fix", "account_id"), "8002");
}

}  // namespace
}  // namespace ms_test
}  // namespace ZOR

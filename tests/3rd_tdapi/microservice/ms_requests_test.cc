// The request side of the micro-service operations: every operation's call
// decoded by protoc (function id, target system, message type, msgId equal
// to the envelope GUID, the common content fields, where the FixParam goes),
// the checks that refuse a request before anything is sent, and the
// operation-specific content.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "3rd_tdapi/session/error_info.h"
#include "biz_common.pb.h"
#include "3rd_tdapi/microservice/ms_frame.h"
#include "ms_fixture.h"
#include "support/no_ansi_converter.h"

namespace ZOR {
namespace ms_test {
namespace {

// Checked verbatim as the password field of every operation's content in the loop below, so it has
// to match, character for character, what the session under test puts there.
const std::string kDigest(64, 'd');

// One row per micro-service operation. The row holds the call that fills and sends its request,
// the expected function id and target system, the envelope msgtype, and the content message name,
// which gets the "microservice." prefix before decoding. The four flags say whether brhid "0101"
// and the account's fundid appear in the content, and whether a serialized FixParam is carried in
// inner_param, in fix_param, or both. The comparison is exact both ways: a field that shows up
// where its flag is false fails the row just as a missing one does.
struct OpRow {
  const char* name;
  // Receives the API and the request id to send with; returns the operation's result code, which
  // the loop requires to be 0.
  std::function<int(TraderApi*, int)> call;
  const char* function_id;
  const char* tar_sys;
  int msgtype;
  const char* content;
  bool brhid;
  bool fundid;
  bool fix_in_inner;
  bool fix_in_fix;
};

// Request fields a row does not set are zero. Char arrays are then empty, terminated strings, so
// the rows only write what each operation checks.
template <typename Req>
Req Zeroed() {
  Req r;
  memset(&r, 0, sizeof(r));
  return r;
}

// The msgtypes rise down the table, all even, from 910000 to 910084. Function ids beginning
// 4000002014 go with target system "129", and those beginning 2000804106 or 200080410762 go with
// "130". Only "129" rows put the FixParam in inner_param.
std::vector<OpRow> Rows() {
  return {
      {"QueryPHXX",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryPHXXReq>();
         r.begin_date = 20220101;
         r.end_date = 20220131;
         r.query_num = 10;
         r.qry_direct = '1';
         return a->QueryPHXX(&r, id);
       },
       "400000201409", "129", 910000, "QueryPHXXRequest", false, true, true, true},
      {"QueryHisTranList",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryHisTranListReq>();
         r.begin_date = 20220101;
         r.end_date = 20220131;
         r.query_num = 10;
         r.qry_direct = '0';
         return a->QueryHisTranList(&r, id);
       },
       "400000201400", "129", 910004, "QueryHisTranListRequest", true, true, true, true},
      {"QueryMarkDeliveOrder",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryMarkDeliveOrderReq>();
         r.begin_date = 20220101;
         r.end_date = 20220131;
         r.query_num = 10;
         r.qry_direct = '0';
         return a->QueryMarkDeliveOrder(&r, id);
       },
       "400000201401", "129", 910006, "QueryMarkDeliveOrderRequest", true, true, true, true},
      {"QueryStateOrder",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryStateOrderReq>();
         r.begin_date = 20220101;
         r.end_date = 20220131;
         r.query_num = 10;
         r.qry_direct = '0';
         // Currency 1 is accepted here; the refusal test shows currency 5 refused for this same
         // operation.
         r.currency_type = 1;
         return a->QueryStateOrder(&r, id);
       },
       "400000201402", "129", 910008, "QueryStateOrderRequest", true, true, true, false},
      {"QueryHisOrderList",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryHisOrderListReq>();
         r.begin_date = 20220101;
         r.end_date = 20220131;
         r.query_num = 10;
         r.qry_direct = '0';
         return a->QueryHisOrderList(&r, id);
       },
       "400000201426", "129", 910010, "QueryHisOrderListRequest", false, true, true, true},
      {"BankSecTransfer",
       [](TraderApi* a, int id) {
         auto r = Zeroed<BankSecTransferReq>();
         r.currency_type = 1;
         strcpy(r.bank_code, "B1");
         // busi_type '1' is what lets this row go out with an empty gm_fund_pwd; with '2' the same
         // request is refused before sending.
         r.busi_type = '1';
         r.fund_effect = 100;
         strcpy(r.bank_pwd, "bp");
         return a->BankSecTransfer(&r, id);
       },
       "200080410605", "130", 910012, "BankSecTransferRequest", true, true, false, true},
      {"QueryBankBalance",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryBankBalanceReq>();
         r.currency_type = 1;
         strcpy(r.bank_code, "B1");
         return a->QueryBankBalance(&r, id);
       },
       "200080410606", "130", 910014, "QueryBankBalanceRequest", true, true, false, true},
      {"QueryBankSecurTransfer",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryBankSecurTransferReq>();
         r.sno = 5;
         return a->QueryBankSecurTransfer(&r, id);
       },
       "200080410608", "130", 910016, "QueryBankSecurTransferRequest", true, true, false, true},
      {"QueryHisBankSecurTrans",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryHisBankSecurTransReq>();
         r.currency_type = 1;
         r.qry_direct = '1';
         r.query_num = 20;
         return a->QueryHisBankSecurTrans(&r, id);
       },
       "200080410609", "130", 910018, "QueryHisBankSecurTransRequest", true, true, false, true},
      {"AvailableAmtTransfer",
       [](TraderApi* a, int id) {
         auto r = Zeroed<AvailableAmtTransferReq>();
         // Org and fund ids are the operation's own, so the content carries no session fundid. The
         // test further down traces how these pieces become the content's fund ids.
         strcpy(r.in_orgid, "12");
         strcpy(r.in_fund_id, "5678");
         strcpy(r.out_orgid, "13");
         strcpy(r.out_fund_id, "1234567890123456");
         r.currency_type = 1;
         r.fund_effect = 7;
         return a->AvailableAmtTransfer(&r, id);
       },
       "200080410610", "130", 910020, "AvailableAmtTransferRequest", true, false, false, false},
      {"QueryDayAdversInquire",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryDayAdversInquireReq>();
         // An all-zero request passes every check of this operation.
         return a->QueryDayAdversInquire(&r, id);
       },
       "200080410762", "130", 910022, "QueryDayAdversInquireRequest", true, true, false, false},
      {"QueryBankInfo",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryBankInfoReq>();
         r.currency_type = 2;
         return a->QueryBankInfo(&r, id);
       },
       "200080410601", "130", 910030, "QueryBankInfoRequest", true, true, false, true},
      {"QueryZQXX",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryZQXXReq>();
         r.begin_date = 20220101;
         r.end_date = 20220131;
         r.query_num = 10;
         r.qry_direct = '1';
         return a->QueryZQXX(&r, id);
       },
       "400000201410", "129", 910032, "QueryZQXXRequest", false, true, true, false},
      {"QueryOnlineVotingRights",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryOnlineVotingRightsReq>();
         r.query_num = 10;
         // Required: an empty market is refused with "market must not be empty".
         strcpy(r.market, "SH");
         return a->QueryOnlineVotingRights(&r, id);
       },
       "400000201411", "129", 910042, "QueryOnlineVotingRightsRequest", false, false, false, true},
      {"QueryOnlineVotingResult",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryOnlineVotingResultReq>();
         r.begin_date = 20220101;
         r.end_date = 20220131;
         r.query_num = 10;
         return a->QueryOnlineVotingResult(&r, id);
       },
       "400000201412", "129", 910044, "QueryOnlineVotingResultRequest", false, false, false, true},
      {"QueryOnlineAvailableVotingNum",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryOnlineAvailableVotingNumReq>();
         strcpy(r.symbol, "SH.600000");
         strcpy(r.secuid, "A000001");
         strcpy(r.vote_code, "V1");
         r.reg_date = 20220916;
         return a->QueryOnlineAvailableVotingNum(&r, id);
       },
       "400000201413", "129", 910046, "QueryOnlineAvailableVotingNumRequest", false, false, false, true},
      {"QueryHKHisOrderList",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryHKHisOrderListReq>();
         r.begin_date = 20220101;
         r.end_date = 20220131;
         r.query_num = 10;
         r.qry_direct = '0';
         return a->QueryHKHisOrderList(&r, id);
       },
       "400000201417", "129", 910052, "QueryHKHisOrderListRequest", false, true, false, true},
      {"QueryExchangeListsNew",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryExchangeListsNewReq>();
         r.begin_date = 20220101;
         r.end_date = 20220131;
         r.query_num = 10;
         r.qry_direct = '0';
         return a->QueryExchangeListsNew(&r, id);
       },
       "400000201428", "129", 910062, "QueryExchangeListsNewRequest", true, true, false, true},
      {"NetVotingOrderNew",
       [](TraderApi* a, int id) {
         auto r = Zeroed<NetVotingOrderNewReq>();
         strcpy(r.symbol, "SH.600000");
         // Must be above 0. The value 150 comes back as orderqty "1.500000" in the content test
         // further down.
         r.serial_no = 150;
         r.reg_date = 20220916;
         strcpy(r.meeting_seq, "M1");
         strcpy(r.voting_proposal, "P1");
         r.votingpreference = 1;
         // The third argument is a plain text the vote operations take in addition to the request
         // and its id.
         return a->NetVotingOrderNew(&r, id, "terminal");
       },
       "400000201433", "129", 910074, "NetVotingOrderNewRequest", true, true, false, true},
      {"CreditVoteNew",
       [](TraderApi* a, int id) {
         auto r = Zeroed<CreditVoteNewReq>();
         strcpy(r.symbol, "SZ.000001");
         r.order_qty = 200;
         r.busi_date = 20220916;
         r.currency_type = 1;
         strcpy(r.meeting_seq, "M1");
         strcpy(r.voting_proposal, "P1");
         r.votepreference = 3;
         return a->CreditVoteNew(&r, id, "terminal");
       },
       "400000201432", "129", 910076, "CreditVoteNewRequest", true, true, false, true},
      {"QueryMSCash",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryMSCashReq>();
         r.query_num = 10;
         r.qry_direct = '1';
         strcpy(r.pos_str, "77");
         return a->QueryMSCash(&r, id);
       },
       "400000201437", "129", 910080, "QueryMSCashRequest", false, true, false, true},
      {"QueryMSPositions",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryMSPositionsReq>();
         r.query_num = 10;
         r.qry_direct = '1';
         return a->QueryMSPositions(&r, id);
       },
       "400000201438", "129", 910082, "QueryMSPositionsRequest", false, true, false, true},
      {"QueryMSCreditDebtsFlow",
       [](TraderApi* a, int id) {
         auto r = Zeroed<QueryMSCreditDebtsFlowReq>();
         r.begin_date = 20220101;
         r.end_date = 20220131;
         r.query_num = 10;
         r.qry_direct = '1';
         // Comma-separated market names; the content test below shows them sent as "1,2".
         strcpy(r.market, "SH,SZ");
         return a->QueryMSCreditDebtsFlow(&r, id);
       },
       "400000201435", "129", 910084, "QueryMSCreditDebtsFlowRequest", true, true, false, true},
  };
}

// Plain substring search over protoc's text output, so a match can come from a nested message as
// well as from a top-level field.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A single fixture serves every row. The loop clears the fake link's record of sent envelopes and
// raises the request id before each call, so each row sees exactly its own envelope carrying its
// own seqno, 101 and upwards.
TEST(MsRequests, EveryOperationsCallAsProtocDecodesIt) {
  ApiUnderTest t;
  int id = 100;
  for (const OpRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    t.link->ClearSent();
    ++id;
    // On failure the message printed is the API's last error, which tells which check refused the
    // request.
    ASSERT_EQ(row.call(t.api, id), 0) << t.api->GetLastErrorInfo()->errmsg;
    std::vector<zor::Htpp> sent = t.link->Sent();
    ASSERT_EQ(sent.size(), 1u);
    const zor::Htpp& env = sent[0];
    EXPECT_EQ(env.msgtype(), row.msgtype);
    EXPECT_EQ(env.seqno(), id);
    EXPECT_EQ(env.destid(), "axqfs5qh");
    EXPECT_EQ(env.route().user_key(), "0001_0101_10001234");
    // The GUID is 32 lowercase hex characters; uppercase or dashes would fail the next check.
    ASSERT_EQ(env.msg_guid().size(), 32u);
    EXPECT_EQ(env.msg_guid().find_first_not_of("0123456789abcdef"), std::string::npos);

    // Decodes the envelope payload as the common call message and prints it in protoc text format,
    // where each set string field shows as name: "value".
    std::string call = ProtocDecode("microservice.MicroServiceCommReq", env.data());
    EXPECT_TRUE(Has(call, std::string("functionId: \"") + row.function_id + "\"")) << call;
    EXPECT_TRUE(Has(call, std::string("tarSys: \"") + row.tar_sys + "\"")) << call;
    EXPECT_TRUE(Has(call, "msgId: \"" + env.msg_guid() + "\"")) << call;
    EXPECT_TRUE(Has(call, "reqIP: \"192.0.2.7\"")) << call;
    // The text must not contain this field at all, so it has to stay unset.
    EXPECT_FALSE(Has(call, "reouteId")) << call;

    // SentCall(i) returns the call of the i-th sent envelope as a parsed message; the content
    // bytes inside it are decoded next with the row's own message type.
    microservice::MicroServiceCommReq req = t.SentCall(0);
    std::string content = ProtocDecode(std::string("microservice.") + row.content, req.requestcontent());
    EXPECT_TRUE(Has(content, "operway: \"e\"")) << content;
    EXPECT_TRUE(Has(content, "password: \"" + kDigest + "\"")) << content;
    EXPECT_TRUE(Has(content, "cifaccount: \"CIF77\"")) << content;
    EXPECT_TRUE(Has(content, "custid: \"03000000123456\"")) << content;
    EXPECT_TRUE(Has(content, "terminalinfo: \"MAC:00E04C680001^PC1;IIP:1.2.3.4\"")) << content;
    EXPECT_EQ(Has(content, "brhid: \"0101\""), row.brhid) << content;
    EXPECT_EQ(Has(content, "fundid: \"0300010010001234\""), row.fundid) << content;

    // fix_param is non-empty exactly when the row says so. An empty string stands for "not sent".
    EXPECT_EQ(!req.fix_param().empty(), row.fix_in_fix);
    if (row.fix_in_fix) {
      biz_common::FixParam fix;
      ASSERT_TRUE(fix.ParseFromString(req.fix_param()));
      EXPECT_EQ(fix.account_pwd(), "pw1");
      EXPECT_EQ(fix.secuid(), "A000001");
      EXPECT_EQ(fix.user_code(), "UC1");
      EXPECT_EQ(fix.operway(), "e");
      // The session's two security accounts are listed, and access_sys_info is left empty.
      EXPECT_EQ(fix.secuid_info_size(), 2);
      EXPECT_TRUE(fix.access_sys_info().empty());
    }
    if (row.fix_in_inner) {
      biz_common::FixParam fix;
      ASSERT_TRUE(fix.ParseFromString(req.inner_param()));
      // The inner copy is checked by its cust_id alone. When the row sends both copies, they must
      // be byte-identical.
      EXPECT_EQ(fix.cust_id(), "123456");
      if (row.fix_in_fix) {
        EXPECT_EQ(req.inner_param(), req.fix_param());
      }
    }
  }
}

// Sends the same request twice. A GUID taken per call differs between the two, and the common
// call's msgId follows its own envelope's GUID rather than the first one.
TEST(MsRequests, EachCallDrawsItsOwnGuid) {
  ApiUnderTest t;
  QueryBankInfoReq r{};
  r.currency_type = 1;
  ASSERT_EQ(t.api->QueryBankInfo(&r, 1), 0);
  ASSERT_EQ(t.api->QueryBankInfo(&r, 2), 0);
  std::vector<zor::Htpp> sent = t.link->Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].msg_guid(), sent[1].msg_guid());
  EXPECT_EQ(t.SentCall(1).msgid(), sent[1].msg_guid());
}

// All cases share one fixture, so the final check that nothing was sent covers every refusal. Code
// 14001 marks invalid parameters. An empty expected text means only the code is compared.
TEST(MsRequests, RefusedBeforeAnythingIsSent) {
  ApiUnderTest t;
  struct Case {
    const char* name;
    std::function<int()> call;
    int code;
    const char* text;
  };
  // busi_type '2' with no gm_fund_pwd. The fund-password case relies on exactly this; the id-0
  // case shows that request id 0 is refused before even that.
  BankSecTransferReq transfer{};
  transfer.currency_type = 1;
  strcpy(transfer.bank_code, "B1");
  transfer.busi_type = '2';
  transfer.fund_effect = 100;
  strcpy(transfer.bank_pwd, "bp");
  const Case cases[] = {
      {"request id 0", [&] { return t.api->BankSecTransfer(&transfer, 0); }, 14001, ""},
      {"null request", [&] { return t.api->QueryBankInfo(nullptr, 1); }, 14001, "Invalid param, req is null"},
      {"fund password for busi_type 2", [&] { return t.api->BankSecTransfer(&transfer, 1); }, 14001,
       "Invalid param, req.gm_fund_pwd is empty"},
      {"busi_type 3 before the amount",
       [&] {
         // Two faults at once, busi_type 3 and a negative amount. The message names busi_type,
         // which fixes the order of the two checks.
         BankSecTransferReq r = transfer;
         r.busi_type = '3';
         r.fund_effect = -1;
         return t.api->BankSecTransfer(&r, 1);
       },
       14001, "Invalid param, req.busi_type:3"},
      {"amount", [&] {
         // busi_type '1' needs no fund password, so the zero amount is the only fault left to
         // report.
         BankSecTransferReq r = transfer;
         r.busi_type = '1';
         r.fund_effect = 0;
         return t.api->BankSecTransfer(&r, 1);
       },
       14001, "Invalid param, req.fund_effect:0"},
      {"balance: empty bank code before the currency",
       [&] {
         // Both the bank code and currency 99 are invalid. The bank code is reported, so it is
         // checked first.
         QueryBankBalanceReq r{};
         r.currency_type = 99;
         return t.api->QueryBankBalance(&r, 1);
       },
       14001, "Invalid param, req.bank_code is empty"},
      {"available transfer: fund ids",
       [&] {
         // One message covers whichever of the four org and fund ids is empty; here all of them
         // are.
         AvailableAmtTransferReq r{};
         r.currency_type = 1;
         r.fund_effect = 1;
         return t.api->AvailableAmtTransfer(&r, 1);
       },
       14001, "Invalid param, in_fund_id/in_orgid/out_fund_id/out_orgid is empty"},
      {"password type 3",
       [&] {
         PasswordModifyReq r{};
         strcpy(r.old_password, "a");
         strcpy(r.new_password, "b");
         // Types 1 and 2 are accepted in the password test below; 3 is refused.
         r.password_type = 3;
         return t.api->PasswordModify(&r, 1);
       },
       14001, "Invalid param, req.password_type:3"},
      {"password without a converter",
       [&] {
         PasswordModifyReq r{};
         strcpy(r.old_password, "old");
         // While the NoAnsiConverter object lives, the call is refused with 14008 instead of
         // sending unconverted CP936 bytes. That is why the object is created inside the lambda,
         // right before the call.
         strcpy(r.new_password, "\xD0\xC2\xC3\xDC\xC2\xEB");  // "新密码" in CP936
         r.password_type = 2;
         test_support::NoAnsiConverter none;
         return t.api->PasswordModify(&r, 1);
       },
       14008, "PasswordModify refused: no CP936 converter on this thread to convert the passwords to UTF-8"},
      {"vote: serial number",
       [&] {
         NetVotingOrderNewReq r{};
         strcpy(r.symbol, "SH.600000");
         // Zero is refused; 150 is accepted in the vote tests.
         r.serial_no = 0;
         return t.api->NetVotingOrderNew(&r, 1, "t");
       },
       14001, "Invalid param, serial_no:0 must more than 0 "},
      {"rights: empty market",
       [&] {
         QueryOnlineVotingRightsReq r{};
         r.query_num = 1;
         return t.api->QueryOnlineVotingRights(&r, 1);
       },
       14001, "Invalid param, market must not be empty "},
      {"PHXX page size 0",
       [&] {
         QueryPHXXReq r{};
         // query_num left at 0 is refused as "<= 0"; 10 is accepted in the row table.
         r.qry_direct = '0';
         return t.api->QueryPHXX(&r, 1);
       },
       14001, "Invalid param, query_num:0 <= 0"},
      {"PHXX page size 501",
       [&] {
         QueryPHXXReq r{};
         // A page size of 501 is refused with its own code, 14027, not 14001. Only the code is
         // compared.
         r.query_num = 501;
         r.qry_direct = '0';
         return t.api->QueryPHXX(&r, 1);
       },
       14027, ""},
      {"state order: currency 5",
       [&] {
         QueryStateOrderReq r{};
         r.begin_date = 20220101;
         r.end_date = 20220131;
         r.query_num = 1;
         r.qry_direct = '0';
         // Currencies 1, 2 and 3 go through in other tests; 5 is refused with its value in the
         // message.
         r.currency_type = 5;
         return t.api->QueryStateOrder(&r, 1);
       },
       14001, "Invalid param, currency_type:5 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both the return value and the stored last error must carry the same code.
    EXPECT_EQ(c.call(), c.code);
    EXPECT_EQ(t.api->GetLastErrorInfo()->errcode, c.code);
    if (c.text[0] != '\0') {
      EXPECT_STREQ(t.api->GetLastErrorInfo()->errmsg, c.text);
    }
  }
  EXPECT_TRUE(t.link->Sent().empty());
}

// This operation bypasses the common call wrapper. The envelope has msgtype 900273, and its data
// is the biz_adapter request itself, decoded directly.
TEST(MsRequests, TradeListTotalRequestAndItsMarket) {
  ApiUnderTest t;
  // Builds the same request each time, varying only the market name being tested.
  auto request = [](const char* market) {
    QueryTradeListTotalReq r{};
    strcpy(r.pos_str, "P1");
    r.qry_num = 20;
    strcpy(r.counter_id, "C9");
    strcpy(r.market, market);
    strcpy(r.code, "000001");
    return r;
  };
  struct Case {
    const char* market;
    const char* line;  // the market line protoc shows, "" when absent
  } const sent_cases[] = {{"SZ", "market: 2"}, {"sh", "market: 1"}, {"", ""}};
  for (const Case& c : sent_cases) {
    SCOPED_TRACE(c.market);
    t.link->ClearSent();
    QueryTradeListTotalReq r = request(c.market);
    ASSERT_EQ(t.api->QueryTradeListTotal(&r, 7), 0) << t.api->GetLastErrorInfo()->errmsg;
    std::vector<zor::Htpp> sent = t.link->Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].msgtype(), 900273);
    EXPECT_EQ(sent[0].seqno(), 7);
    std::string text = ProtocDecode("biz_adapter.QueryTradeListTotalRequest", sent[0].data());
    // Top-level lines only: the header's account list has markets of its own.
    text = "\n" + text;
    for (const char* line : {"pos_str: \"P1\"", "qry_num: 20", "code: \"000001\"", "counter_id: \"C9\"",
                             "fix_param {"})
      EXPECT_TRUE(Has(text, std::string("\n") + line)) << line << text;
    EXPECT_EQ(Has(text, "\nmarket:"), c.line[0] != '\0') << text;
    if (c.line[0] != '\0') {
      // The trailing "\n" keeps "market: 1" from matching a longer number such as "market: 12".
      EXPECT_TRUE(Has(text, std::string("\n") + c.line + "\n")) << text;
    }
    // qry_flag must not be set at top level for any accepted market.
    EXPECT_FALSE(Has(text, "\nqry_flag")) << text;
  }

  // An unknown name is refused, never widened to every market.
  t.link->ClearSent();
  // Neither an unknown two-letter name nor a run of known names is accepted; each is refused with
  // 14001 and a message ending in the name as given.
  for (const char* market : {"XX", "SHSZHKXY"}) {
    SCOPED_TRACE(market);
    QueryTradeListTotalReq r = request(market);
    EXPECT_EQ(t.api->QueryTradeListTotal(&r, 8), 14001);
    EXPECT_EQ(std::string(t.api->GetLastErrorInfo()->errmsg), std::string("Invalid market param:") + market);
  }
  EXPECT_TRUE(t.link->Sent().empty());
}

TEST(MsRequests, LinkRefusalIsTheOperationsResult) {
  ApiUnderTest t;
  // The fake link returns this code from its send. The operation hands it back unchanged, along
  // with the link's own error text.
  t.link->send_result = 14009;
  QueryBankInfoReq r{};
  r.currency_type = 1;
  EXPECT_EQ(t.api->QueryBankInfo(&r, 3), 14009);
  EXPECT_STREQ(t.api->GetLastErrorInfo()->errmsg, "fake link refused");
}

TEST(MsRequests, TransferCarriesTheFundPasswordDigestAndTheTypedPassword) {
  ApiUnderTest t;
  BankSecTransferReq r{};
  r.currency_type = 1;
  strcpy(r.bank_code, "B1");
  r.busi_type = '2';
  r.fund_effect = 12345;
  strcpy(r.gm_fund_pwd, "fund:pw");
  strcpy(r.bank_pwd, "bank");
  ASSERT_EQ(t.api->BankSecTransfer(&r, 9), 0);
  microservice::BankSecTransferRequest c;
  ASSERT_TRUE(c.ParseFromString(t.SentCall(0).requestcontent()));
  // gmfundpwd is the digest of the user code "UC1" and the fund password, while fundpwd carries
  // the same password as typed. Currency 1 becomes "CNY", the char '2' becomes "2", and the amount
  // 12345 stays a number.
  EXPECT_EQ(c.gmfundpwd(), OpensslPasswordDigest("UC1", "fund:pw"));
  EXPECT_EQ(c.fundpwd(), "fund:pw");
  EXPECT_EQ(c.bankpwd(), "bank");
  EXPECT_EQ(c.moneytype(), "CNY");
  EXPECT_EQ(c.busitype(), "2");
  EXPECT_EQ(c.fundeffect(), 12345);

  // busi_type 1 without a fund password is sent, with the digest of an empty text.
  t.link->ClearSent();
  r.busi_type = '1';
  r.gm_fund_pwd[0] = '\0';
  ASSERT_EQ(t.api->BankSecTransfer(&r, 10), 0);
  ASSERT_TRUE(c.ParseFromString(t.SentCall(0).requestcontent()));
  // An empty fund password is still digested, so gmfundpwd is never left empty.
  EXPECT_EQ(c.gmfundpwd(), OpensslPasswordDigest("UC1", ""));
  EXPECT_EQ(c.fundpwd(), "");
}

TEST(MsRequests, OperationSpecificContent) {
  ApiUnderTest t;
  {
    AvailableAmtTransferReq r{};
    strcpy(r.in_orgid, "12");
    strcpy(r.in_fund_id, "5678");
    strcpy(r.out_orgid, "13");
    strcpy(r.out_fund_id, "12345678901234");
    // Currency 3 becomes "USD" in the content.
    r.currency_type = 3;
    r.fund_effect = 7;
    ASSERT_EQ(t.api->AvailableAmtTransfer(&r, 1), 0);
    microservice::AvailableAmtTransferRequest c;
    ASSERT_TRUE(c.ParseFromString(t.SentCall(0).requestcontent()));
    // in_orgid "12" with in_fund_id "5678" gives "0300120000005678". The 14-digit out_fund_id is
    // taken whole behind "03", and out_orgid "13" does not appear.
    EXPECT_EQ(c.infundid(), "0300120000005678");
    EXPECT_EQ(c.outfundid(), "0312345678901234");
    EXPECT_EQ(c.moneytype(), "USD");
  }
  t.link->ClearSent();
  {
    NetVotingOrderNewReq r{};
    strcpy(r.symbol, "SH.600000");
    strcpy(r.stkcode, "600000");
    r.serial_no = 150;
    r.reg_date = 20220916;
    strcpy(r.meeting_seq, "M1");
    strcpy(r.voting_proposal, "P1");
    r.votingpreference = 1;
    ASSERT_EQ(t.api->NetVotingOrderNew(&r, 1, "t"), 0);
    microservice::NetVotingOrderNewRequest c;
    ASSERT_TRUE(c.ParseFromString(t.SentCall(0).requestcontent()));
    // serial_no 150 turns into "1.500000". votingpreference 1 is sent as "0", and market "1"
    // stands for the SH symbol.
    EXPECT_EQ(c.orderqty(), "1.500000");
    EXPECT_EQ(c.votingpreference(), "0");
    EXPECT_EQ(c.market(), "1");
    EXPECT_EQ(c.votestkcode(), "600000");
    EXPECT_EQ(c.secuid(), "A000001");
    // orgid and secuid come from the session, not from the request.
    EXPECT_EQ(c.orgid(), "0001");
    EXPECT_EQ(c.recorddate(), "20220916");
    EXPECT_EQ(c.clientordertime().size(), 16u);  // yyyymmddHHMMSScc
  }
  t.link->ClearSent();
  {
    QueryMSCreditDebtsFlowReq r{};
    r.begin_date = 20220101;
    r.end_date = 20220131;
    r.query_num = 10;
    r.qry_direct = '1';
    strcpy(r.market, "SH,SZ");
    strcpy(r.pos_str, "42");
    ASSERT_EQ(t.api->QueryMSCreditDebtsFlow(&r, 1), 0);
    microservice::QueryMSCreditDebtsFlowRequest c;
    ASSERT_TRUE(c.ParseFromString(t.SentCall(0).requestcontent()));
    // "SH,SZ" is sent as "1,2", the same SH→1 and SZ→2 mapping as in the trade list total request.
    EXPECT_EQ(c.market(), "1,2");
    EXPECT_EQ(c.secuid(), "A000001");  // from the header
    // pos_str "42" travels as queryindex here; ciftype is the fixed "00".
    EXPECT_EQ(c.queryindex(), "42");
    EXPECT_EQ(c.ciftype(), "00");
  }
  t.link->ClearSent();
  {
    QueryHKHisOrderListReq r{};
    r.begin_date = 20220101;
    r.end_date = 20220131;
    r.query_num = 10;
    r.qry_direct = '1';
    strcpy(r.pos_str, "123");
    ASSERT_EQ(t.api->QueryHKHisOrderList(&r, 1), 0);
    microservice::QueryHKHisOrderListRequest c;
    ASSERT_TRUE(c.ParseFromString(t.SentCall(0).requestcontent()));
    // Here pos_str is sent twice: parsed as the number 123 in queryindex and kept as text in
    // pos_str. qry_direct '1' is passed on as qryflag "1".
    EXPECT_EQ(c.queryindex(), 123);
    EXPECT_EQ(c.pos_str(), "123");
    EXPECT_EQ(c.qryflag(), "1");
  }
}

// inner_param is the account type, a colon, and the new password. The colons inside "n:e:w" pass
// through unescaped, so only the first colon separates the two parts.
TEST(MsRequests, PasswordChangeCarriesTheNewPasswordToItsAnswer) {
  ApiUnderTest t;
  PasswordModifyReq r{};
  strcpy(r.old_password, "old");
  strcpy(r.new_password, "n:e:w");
  r.password_type = 2;
  ASSERT_EQ(t.api->PasswordModify(&r, 4), 0);
  microservice::MicroServiceCommReq call = t.SentCall(0);
  EXPECT_EQ(call.functionid(), "W12101002");
  EXPECT_EQ(call.tarsys(), "10");
  // password_type 2 is sent as account type "5", keyed on the customer id "03000000123456"; no
  // FixParam goes with this call.
  EXPECT_EQ(call.inner_param(), "5:n:e:w");
  EXPECT_TRUE(call.fix_param().empty());
  std::string content = ProtocDecode("microservice.PasswordModifyRequest", call.requestcontent());
  for (const char* part : {"ACCT_TYPE: \"5\"", "ACCT_CODE: \"03000000123456\"", "OP_CODE: \"03000000123456\"",
                           "PASSWORD: \"old\"", "NEW_PASSWORD: \"n:e:w\"", "PWD_TYPE: \"5\"",
                           "OP_SITE: \"192.0.2.7\"", "OP_PROGRAM: \"00E04C680001\"", "USER_CODE: \"UC1\"",
                           "OP_BRANCH_NO: \"0001\"", "BRANCH_NO: \"0101\"", "FUNC_ID: \"W12101002\""})
    EXPECT_TRUE(Has(content, part)) << part << "\n" << content;

  t.link->ClearSent();
  // password_type 1 switches the account type to "1" and the account code to the fund id, as the
  // next checks show.
  r.password_type = 1;
  ASSERT_EQ(t.api->PasswordModify(&r, 5), 0);
  microservice::PasswordModifyRequest c;
  ASSERT_TRUE(c.ParseFromString(t.SentCall(0).requestcontent()));
  EXPECT_EQ(c.acct_type(), "1");
  EXPECT_EQ(c.acct_code(), "0300010010001234");
  EXPECT_EQ(t.SentCall(0).inner_param(), "1:n:e:w");
}

}  // namespace
}  // namespace ms_test
}  // namespace ZOR

namespace ZOR {
namespace ms_test {
namespace {

// Each filler copies session values into a different extended request. The terminal information is
// split differently per service, and branch "0101" becomes the number 101 in the qyt parameters.
TEST(MsRequests, FillersOfTheExtendedServices) {
  ApiUnderTest t;
  TraderCommonImpl* s = &t.api->session();
  microservice::QueryCustRiskAssessmentInfoRequest risk;
  std::string fund_id;
  FillCustRiskAssessmentCommon(s, &risk, &fund_id);
  EXPECT_EQ(risk.op_station(), "PC1");  // the MAC entry's part behind "^"
  EXPECT_EQ(risk.password(), "pw1");
  EXPECT_EQ(risk.gt_iwm_id(), "TSN");
  EXPECT_EQ(risk.branch_no(), "0101");
  // The fund id comes back through the out parameter rather than inside the request.
  EXPECT_EQ(fund_id, "0300010010001234");

  microservice::QytAdminCommonReqParam qyt;
  FillQytCommonParam(s, &qyt);
  EXPECT_EQ(qyt.op_station(), "00E04C680001");  // MAC and address the other way round
  EXPECT_EQ(qyt.op_program(), "192.0.2.7");
  EXPECT_EQ(qyt.branch_no(), 101);
  EXPECT_EQ(qyt.client_id(), "03000000123456");
  EXPECT_EQ(qyt.busin_account(), "0300010010001234");
  // Channel is the fixed "S" here, while the other two fillers send op_way or operway "e".
  EXPECT_EQ(qyt.channel(), "S");

  microservice::QueryTotalAssetDetailRequest total;
  FillTotalAssetDetailCommon(s, &total);
  EXPECT_EQ(total.op_way(), "e");
  EXPECT_EQ(total.cust_code(), "03000000123456");
  EXPECT_EQ(total.op_site(), "192.0.2.7");
  EXPECT_EQ(total.cif_account(), "CIF77");
}

}  // namespace
}  // namespace ms_test
}  // namespace ZOR

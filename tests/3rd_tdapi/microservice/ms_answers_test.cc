// The reply side: how an answer is judged (ParseMsRsp, ParseListFirst), the
// bank-transfer chain and its tags, the password answer, and each query's
// paging sequence.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "3rd_tdapi/microservice/ms_answers.h"
#include "3rd_tdapi/microservice/ms_frame.h"
#include "3rd_tdapi/microservice/ms_values.h"
#include "3rd_tdapi/session/error_info.h"
#include "biz_adapter.pb.h"
#include "ec/digest.h"
#include "ms_fixture.h"
#include "support/no_ansi_converter.h"

namespace ZOR {
namespace ms_test {
namespace {

using microservice::MicroServiceCommRsp;

// Only an error code that is empty or exactly "0" passes. "00" and " 0" fail, so the code is
// compared as text and not as a number. A failure returns 14037, sets the same value in
// err.errcode, and builds errmsg as code, '|', info, then extra appended directly with no
// separator.
TEST(MsAnswers, JudgingTheBackEndsCode) {
  struct Case {
    const char* code;
    const char* info;
    const char* extra;
    bool call_status;
    int result;
    const char* text;
  } cases[] = {
      {"", "", "", true, 0, ""},
      {"0", "", "", false, 0, ""},  // callStatus is not consulted
      {"00", "x", "", true, 14037, "00|x"},
      {" 0", "", "", true, 14037, " 0|"},
      {"E9", "refused", "", true, 14037, "E9|refused"},
      {"E9", "refused", "(more)", true, 14037, "E9|refused(more)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    MicroServiceCommRsp rsp;
    rsp.set_errorcode(c.code);
    rsp.set_errorinfo(c.info);
    rsp.set_errorextra(c.extra);
    rsp.set_callstatus(c.call_status);
    ErrorInfo err{};
    MicroServiceCommRsp parsed;
    // The return value and err.errcode are checked separately because ParseMsRsp reports the same
    // code through both.
    EXPECT_EQ(ParseMsRsp(MsAnswer(910031, 3, rsp), &parsed, &err), c.result);
    EXPECT_EQ(err.errcode, c.result);
    EXPECT_STREQ(err.errmsg, c.text);
  }
  // Envelope data that cannot parse gives 14006. The expected message names the envelope's seqno
  // 4, its msgtype and its cid, not any field of the reply.
  zor::Htpp garbage = MsAnswer(910031, 4, MicroServiceCommRsp());
  garbage.set_data("\xff\xff\xff");
  ErrorInfo err{};
  MicroServiceCommRsp parsed;
  EXPECT_EQ(ParseMsRsp(garbage, &parsed, &err), 14006);
  EXPECT_STREQ(err.errmsg, "Parse failed, seqno:4, msgtype:910031, cid:S1");
}

// ParseListFirst has three outcomes: no list bytes at all gives 14020 with ErrorText(14020), bytes
// that do not parse give 14006 with a fixed message, and a parsed list gives 0 and leaves errcode
// at 0.
TEST(MsAnswers, ListWithoutRecordsAndUnparsableList) {
  ErrorInfo err{};
  MicroServiceCommRsp rsp;
  microservice::QueryBankInfoResponse list;
  EXPECT_EQ(ParseListFirst(rsp, &list, &err), 14020);  // absent: an empty list
  EXPECT_STREQ(err.errmsg, ErrorText(14020));
  rsp.set_responselistfirst("\x0a\x05\x0a");
  err = ErrorInfo{};
  EXPECT_EQ(ParseListFirst(rsp, &list, &err), 14006);
  EXPECT_STREQ(err.errmsg, "Parse responselistfirst failed");
  // The same list object is first the source, through MsRsp, and then the target of the parse.
  // This shows that a successful parse into a non-empty object still returns 0.
  list.add_responselistfirst()->set_bankcode("B1");
  rsp = MsRsp(list);
  err = ErrorInfo{};
  EXPECT_EQ(ParseListFirst(rsp, &list, &err), 0);
  EXPECT_EQ(err.errcode, 0);
}

// The transport answers a frame it could not write with this message.
zor::Htpp LocalSendFailure(int msgtype, int seqno, const std::string& guid) {
  biz_adapter::MicroServiceResponse r;
  r.set_call_status(false);
  r.set_error_code("14003");
  r.set_error_info("send failed");
  zor::Htpp htpp;
  htpp.set_msgtype(msgtype);
  htpp.set_seqno(seqno);
  htpp.set_cid("S1");
  htpp.set_msg_guid(guid);
  r.SerializeToString(htpp.mutable_data());
  return htpp;
}

// The transport's failure is judged like a back-end error. The result is 14037 with "code|info"
// text, and it closes the list with is_last.
TEST(MsAnswers, TransportFailureReachesTheCallbackAs14037) {
  ApiUnderTest t;
  t.Deliver(LocalSendFailure(910031, 8, "g1"));
  std::vector<Call> calls = t.spi.Named("OnQueryBankInfoRsp");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].errcode, 14037);
  EXPECT_EQ(calls[0].errmsg, "14003|send failed");
  EXPECT_TRUE(calls[0].is_last);
  // The frame carries no account, so the callback's account_id must come from the fixture's
  // logged-in session.
  EXPECT_EQ(calls[0].account_id, "10001234");
}

// Fixed fields let callbacks be checked. The opertime 93015 appears as text "930150" in the
// own-query callback, and busitype and status come back as the callback's text and status
// character.
microservice::BankSecurTransfer DayRecord(int64_t sno, int32_t operdate) {
  microservice::BankSecurTransfer r;
  r.set_sno(sno);
  r.set_operdate(operdate);
  r.set_opertime(93015);
  r.set_busitype("2");
  r.set_status("9");
  r.set_fundbal(777);
  r.set_moneytype("CNY");
  return r;
}

// An answer of type 910013 reaches no callback. Instead, each record's sno triggers one frame of
// type 910016 on the same seqno, tagged "605" in inner_param. Each frame carries a GUID of its
// own, so its later answer can be told apart.
TEST(MsAnswers, TransferAnswerSendsOneTaggedFollowUpPerSerialNumber) {
  ApiUnderTest t;
  microservice::BankSecTransferResponse list;
  list.add_responselistfirst()->set_sno(11);
  list.add_responselistfirst()->set_sno(12);
  t.Deliver(MsAnswer(910013, 21, MsRsp(list)));
  EXPECT_TRUE(t.spi.Calls().empty());
  std::vector<zor::Htpp> sent = t.link->Sent();
  ASSERT_EQ(sent.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(sent[i].msgtype(), 910016);
    EXPECT_EQ(sent[i].seqno(), 21);
    microservice::MicroServiceCommReq call = t.SentCall(i);
    EXPECT_EQ(call.inner_param(), "605");
    microservice::QueryBankSecurTransferRequest q;
    ASSERT_TRUE(q.ParseFromString(call.requestcontent()));
    EXPECT_EQ(q.sno(), static_cast<int64_t>(11 + i));
    // The follow-up request sets only sno, so moneytype stays empty.
    EXPECT_EQ(q.moneytype(), "");
  }
  EXPECT_NE(sent[0].msg_guid(), sent[1].msg_guid());

  // The follow-ups of one answer share their request building: each must
  // still be, envelope and call, what the caller's own query of that serial
  // number sends, but for its tag and GUID.
  QueryBankSecurTransferReq own{};
  own.sno = 12;
  // The caller's own query reuses seqno 21 so that everything except the tag, msgid and GUID can
  // be compared byte for byte with the second follow-up.
  ASSERT_EQ(t.api->QueryBankSecurTransfer(&own, 21), 0);
  ASSERT_EQ(t.link->Sent().size(), 3u);
  // The lambda clears inner_param, msgid and the GUID, then re-serializes the call into the
  // envelope. Any other difference between the two sends, in envelope or call, makes the strings
  // differ.
  auto without_tag_and_guid = [&](size_t i) {
    zor::Htpp env = t.link->Sent()[i];
    microservice::MicroServiceCommReq call = t.SentCall(i);
    call.clear_inner_param();
    call.clear_msgid();
    env.clear_msg_guid();
    env.set_data(call.SerializeAsString());
    return env.SerializeAsString();
  };
  EXPECT_EQ(without_tag_and_guid(1), without_tag_and_guid(2));
  // The caller's own query is tagged "608", which tells its answer apart from the follow-ups of a
  // transfer answer.
  EXPECT_EQ(t.SentCall(2).inner_param(), "608");

  // The follow-up's answer, tag echoed, reaches the transfer callback.
  microservice::QueryBankSecurTransferResponse day;
  *day.add_responselistfirst() = DayRecord(11, 20000101);  // no day filter on this tag
  // The record's date is far in the past, yet it is delivered. This shows that tag "605" applies
  // no day filter. The answer reuses the first follow-up's GUID.
  t.Deliver(MsAnswer(910017, 21, MsRsp(day, "605"), sent[0].msg_guid()));
  std::vector<Call> calls = t.spi.Named("OnBankSecTransferRsp");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].errcode, 0);
  EXPECT_EQ(calls[0].request_id, 21);
  EXPECT_EQ(calls[0].sno, 11);
  EXPECT_EQ(calls[0].fundbal, 777);
  // The status string "9" reaches the callback as a single character.
  EXPECT_EQ(calls[0].status, '9');
  EXPECT_EQ(calls[0].text, "2");
}

// With every send refused, each origin still gets one callback with the link's code 14009. The
// transfer origin also gets the link's message, while the balance origin's message stays empty,
// and the test pins that difference.
TEST(MsAnswers, FailedFollowUpSendsReachTheirCallbacks) {
  ApiUnderTest t;
  t.link->send_result = 14009;
  microservice::BankSecTransferResponse transfer;
  transfer.add_responselistfirst()->set_sno(1);
  t.Deliver(MsAnswer(910013, 5, MsRsp(transfer)));
  microservice::QueryBankBalanceResponse balance;
  balance.add_responselistfirst()->set_sno(2);
  t.Deliver(MsAnswer(910015, 6, MsRsp(balance)));
  std::vector<Call> calls = t.spi.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "OnBankSecTransferRsp");
  EXPECT_EQ(calls[0].errcode, 14009);
  EXPECT_EQ(calls[0].errmsg, "fake link refused");
  EXPECT_EQ(calls[1].name, "OnQueryBankBalanceRsp");
  EXPECT_EQ(calls[1].errcode, 14009);
  EXPECT_EQ(calls[1].errmsg, "");
}

// A tag selects its callback only on an exact match. "6050" and "60" share a prefix with "605" but
// are rejected like the empty tag. Such an answer is only logged, with request_id, msgtype and the
// GUID. Today's date is used so that tag "608" keeps the record.
TEST(MsAnswers, DayTransferTagsChooseTheCallback) {
  const int32_t today = TodayDate();
  struct Case {
    const char* inner;
    const char* callback;  // "" when only logged
  } cases[] = {{"605", "OnBankSecTransferRsp"},
               {"606", "OnQueryBankBalanceRsp"},
               {"608", "OnQueryBankSecurTransferRsp"},
               {"", ""},
               {"6050", ""},
               {"60", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    ApiUnderTest t;
    LogCapture log;
    microservice::QueryBankSecurTransferResponse day;
    *day.add_responselistfirst() = DayRecord(3, today);
    // The GUID matches no follow-up sent, so the callback can come only from the tag.
    t.Deliver(MsAnswer(910017, 2, MsRsp(day, c.inner), "unknown-guid"));
    std::vector<Call> calls = t.spi.Calls();
    // An empty callback name in the table marks a case that produces no callback.
    if (c.callback[0] == '\0') {
      EXPECT_TRUE(calls.empty());
      EXPECT_TRUE(log.WaitFor("inner param error,request_id:2, msgtype:910017, msg_guid:unknown-guid"));
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].name, c.callback);
      EXPECT_EQ(calls[0].sno, 3);
      EXPECT_TRUE(calls[0].is_last);
    }
  }
}

// sent[0] is the transfer's follow-up and sent[1] the balance's, in delivery order. Both answers
// carry their follow-up's GUID but no tag, so the remembered origin picks the callback.
TEST(MsAnswers, FollowUpWhoseAnswerCarriesNoTagStillReachesItsCallback) {
  // The tag is remembered by message GUID: an unparsable answer and the
  // transport's own answer to an unwritable frame have no inner_param.
  ApiUnderTest t;
  microservice::BankSecTransferResponse transfer;
  transfer.add_responselistfirst()->set_sno(1);
  t.Deliver(MsAnswer(910013, 5, MsRsp(transfer)));
  microservice::QueryBankBalanceResponse balance;
  balance.add_responselistfirst()->set_sno(2);
  t.Deliver(MsAnswer(910015, 6, MsRsp(balance)));
  std::vector<zor::Htpp> sent = t.link->Sent();
  ASSERT_EQ(sent.size(), 2u);

  zor::Htpp garbage = MsAnswer(910017, 5, MicroServiceCommRsp(), sent[0].msg_guid());
  garbage.set_data("\xff\xff");
  t.Deliver(garbage);
  // The transport's failure frame lacks even a tag field, yet it still reaches the balance origin
  // as 14037.
  t.Deliver(LocalSendFailure(910017, 6, sent[1].msg_guid()));
  std::vector<Call> calls = t.spi.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "OnBankSecTransferRsp");
  EXPECT_EQ(calls[0].errcode, 14006);
  EXPECT_EQ(calls[0].request_id, 5);
  EXPECT_EQ(calls[1].name, "OnQueryBankBalanceRsp");
  EXPECT_EQ(calls[1].errcode, 14037);
  EXPECT_EQ(calls[1].errmsg, "14003|send failed");

  // Each remembered tag serves one answer only.
  t.spi.Clear();
  // Delivering the same frame again finds no remembered tag, because the first delivery used it
  // up. No callback follows.
  t.Deliver(garbage);
  EXPECT_TRUE(t.spi.Calls().empty());
}

TEST(MsAnswers, RememberedFollowUpTagsAreCappedOldestFirst) {
  // A flood of follow-ups that are never answered: the oldest origin is
  // forgotten, the newer ones still serve their untagged answers.
  ApiUnderTest t;
  microservice::BankSecTransferResponse transfer;
  // The loop adds one more serial number than kMaxFollowUpTags, so exactly one tag overflows the
  // cap.
  for (size_t i = 0; i <= kMaxFollowUpTags; ++i)
    transfer.add_responselistfirst()->set_sno(static_cast<int64_t>(i) + 1);
  t.Deliver(MsAnswer(910013, 5, MsRsp(transfer)));
  std::vector<zor::Htpp> sent = t.link->Sent();
  ASSERT_EQ(sent.size(), kMaxFollowUpTags + 1);

  // Three indices are probed: the evicted oldest at 0, its successor at 1 (which must survive),
  // and the newest.
  for (size_t i : {size_t{0}, size_t{1}, kMaxFollowUpTags}) {
    SCOPED_TRACE(i);
    t.spi.Clear();
    zor::Htpp garbage = MsAnswer(910017, 5, MicroServiceCommRsp(), sent[i].msg_guid());
    garbage.set_data("\xff\xff");
    t.Deliver(garbage);
    std::vector<Call> calls = t.spi.Calls();
    if (i == 0) {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].name, "OnBankSecTransferRsp");
      EXPECT_EQ(calls[0].errcode, 14006);
    }
  }
}

// Answers tagged "608" drop records not dated today. A record dated ShiftDateDays(today, 1) is
// filtered out. When a kept record is last, it carries is_last. When the last record is dropped, a
// closing call with 14020 and sno 0 ends the list instead. For example, {today, today, before}
// gives two record calls and then the closing one.
TEST(MsAnswers, DayFilterOfTheOwnQuery) {
  const int32_t today = TodayDate();
  const int32_t before = ShiftDateDays(today, 1);
  struct Case {
    const char* name;
    std::vector<int32_t> dates;
    std::vector<bool> last;  // is_last of each call
    bool closing;            // a final 14020 call ends the list
  } cases[] = {
      {"all of today", {today, today}, {false, true}, false},
      {"second of four earlier", {today, before, today, today}, {false, false, true}, false},
      {"last one earlier", {today, today, before}, {false, false, true}, true},
      {"all earlier", {before, before}, {true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApiUnderTest t;
    microservice::QueryBankSecurTransferResponse day;
    // Serial numbers start at 100 and follow the record index, so each record stays distinct.
    for (size_t i = 0; i < c.dates.size(); ++i) *day.add_responselistfirst() = DayRecord(100 + i, c.dates[i]);
    t.Deliver(MsAnswer(910017, 9, MsRsp(day, "608")));
    std::vector<Call> calls = t.spi.Named("OnQueryBankSecurTransferRsp");
    ASSERT_EQ(calls.size(), c.last.size());
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].is_last, c.last[i]) << i;
    EXPECT_EQ(calls.back().errcode, c.closing ? 14020 : 0);
    if (c.closing) {
      EXPECT_EQ(calls.back().sno, 0);
    }
    // The first call shows the record's time text "930150" unless the only call is the closing
    // one, whose record is empty.
    EXPECT_EQ(calls[0].text == "930150", !(c.closing && calls.size() == 1));
  }
}

// Each history call carries the last record's posstr, "p3", as the position to continue from. Its
// own posstr goes into text, and only the third call is last.
TEST(MsAnswers, HistoryOfTransfersAndAvailableFunds) {
  ApiUnderTest t;
  microservice::QueryHisBankSecurTransResponse his;
  for (const char* pos : {"p1", "p2", "p3"}) his.add_responselistfirst()->set_posstr(pos);
  t.Deliver(MsAnswer(910019, 4, MsRsp(his)));
  std::vector<Call> calls = t.spi.Named("OnQueryHisBankSecurTransRsp");
  ASSERT_EQ(calls.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[i].pos_str, "p3");
    EXPECT_EQ(calls[i].text, std::string("p") + std::to_string(i + 1));
    EXPECT_EQ(calls[i].is_last, i == 2);
  }
  // Exactly one callback, whatever the answer.
  microservice::AvailableAmtTransferResponse avail;
  avail.add_responselistfirst();
  avail.add_responselistfirst();
  t.Deliver(MsAnswer(910021, 5, MsRsp(avail)));
  t.Deliver(MsAnswer(910021, 6, MsRsp(microservice::AvailableAmtTransferResponse())));
  calls = t.spi.Named("OnAvailableAmtTransferRsp");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].errcode, 0);
  EXPECT_EQ(calls[1].errcode, 14020);
}

// Each record becomes one call, with fundeffect copied into fundbal, and no closing call follows
// the records. The third call comes from the second, empty answer: 14020 under that answer's
// request_id 5.
TEST(MsAnswers, DayFundMovementsOneCallPerRecordWithoutListEnd) {
  ApiUnderTest t;
  microservice::QueryDayAdversInquireResponse day;
  day.add_responselistfirst()->set_fundeffect(-500);
  day.add_responselistfirst()->set_fundeffect(700);
  t.Deliver(MsAnswer(910023, 4, MsRsp(day)));
  t.Deliver(MsAnswer(910023, 5, MsRsp(microservice::QueryDayAdversInquireResponse())));
  std::vector<Call> calls = t.spi.Named("OnQueryDayAdversInquireRsp");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].fundbal, -500);
  EXPECT_EQ(calls[1].fundbal, 700);
  EXPECT_EQ(calls[1].errcode, 0);
  EXPECT_EQ(calls[2].errcode, 14020);
  EXPECT_EQ(calls[2].request_id, 5);
}

// ---------------------------------------------------------------- password

std::string Digest(TraderApiImpl* api) {
  // Each helper copies the field inside WithLoginState, so nothing refers to session state after
  // the callback returns.
  return api->session().WithLoginState([](const LoginState& s) { return std::string(s.login_rsp.password_digest); });
}
std::string UserCode(TraderApiImpl* api) {
  return api->session().WithLoginState([](const LoginState& s) { return std::string(s.login_rsp.user_code); });
}
std::string AccountPwd(TraderApiImpl* api) {
  return api->session().WithLoginState([](const LoginState& s) { return s.account_pwd; });
}

// Each case sends a change, then hands its answer to the session: the
// session stores the UTF-8 that the request carried, and only for the
// change that it sent.
TEST(MsAnswers, PasswordAnswer) {
  constexpr const char* kAnsi = "\xD0\xC2\xC3\xDC\xC2\xEB";  // "新密码" in CP936
  struct Case {
    const char* name;
    int type;          // password_type of the change sent
    const char* sent;  // its new password
    const char* inner;
    int64_t user_code;
    int code;
    const char* pwd;   // stored password afterwards (UTF-8)
    const char* user;  // stored user code afterwards
    bool no_converter = false;  // the network thread cannot convert the password
    bool no_guid = false;       // the answer does not carry the request's GUID
  } cases[] = {
      {"type 2", 2, "newpw", "5:newpw", 778899, 0, "newpw", "778899"},
      {"type 1 changes nothing", 1, "newpw", "1:newpw", 778899, 0, "pw1", "UC1"},
      {"a password with ':' is stored whole", 2, "a:b:", "5:a:b:", 778899, 0, "a:b:", "778899"},
      {"no user code keeps the old one", 2, "newpw", "5:newpw", 0, 0, "newpw", "UC1"},
      {"no password echoed", 2, "newpw", "5:", 778899, 14038, "pw1", "UC1"},
      {"no tag at all", 2, "newpw", "", 778899, 14038, "pw1", "UC1"},
      // Not converted again: the request's UTF-8 is stored.
      {"no converter on the network thread", 2, kAnsi, "5:\xD0\xC2\xC3\xDC\xC2\xEB", 778899, 0,
       "\xE6\x96\xB0\xE5\xAF\x86\xE7\xA0\x81", "778899", true},
      {"an echo that was not sent keeps the old one", 2, "ab", "5:ab?cd", 778899, 14038, "pw1", "UC1"},
      {"an answer without the request's GUID, by its echo", 2, "newpw", "5:newpw", 778899, 0, "newpw", "778899",
       false, true},
      {"neither the GUID nor the echo of a change sent", 2, "ab", "5:ab?cd", 778899, 14038, "pw1", "UC1", false,
       true},
  };
  // Each case builds a fresh ApiUnderTest, so the stored password starts as "pw1" and the user
  // code as "UC1".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApiUnderTest t;
    const std::string old_digest = Digest(t.api);
    PasswordModifyReq req{};
    strcpy(req.old_password, "pw1");
    strcpy(req.new_password, c.sent);
    req.password_type = static_cast<int16_t>(c.type);
    ASSERT_EQ(t.api->PasswordModify(&req, 7), 0) << t.api->GetLastErrorInfo()->errmsg;
    ASSERT_EQ(t.link->Sent().size(), 1u);
    // An empty GUID leaves only the echoed password in the tag for matching the answer to the
    // change sent.
    const std::string guid = c.no_guid ? std::string() : t.link->Sent()[0].msg_guid();
    microservice::PasswordModifyResponse list;
    list.add_responselistfirst()->set_user_code(c.user_code);
    {
      // The converter is withheld only while the answer is delivered. The block destroys it before
      // the checks read the session.
      std::unique_ptr<test_support::NoAnsiConverter> none;
      if (c.no_converter) none = std::make_unique<test_support::NoAnsiConverter>();
      t.Deliver(MsAnswer(910041, 7, MsRsp(list, c.inner), guid));
    }
    std::vector<Call> calls = t.spi.Named("OnPasswordModifyRsp");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].errcode, c.code) << calls[0].errmsg;
    // A tag longer than two characters but still 14038 means a password was echoed that no change
    // sent. Examples are "5:ab?cd" against a sent "ab" ("5:" has length 2 and counts as no echo).
    // That case gets the "matches no password change" text; an empty or bare tag gets "get new
    // password failed".
    if (c.code == 14038 && strlen(c.inner) > 2) {
      EXPECT_EQ(calls[0].errmsg,
                "OnPasswordModifyResponse: the answer matches no password change sent by this session: the session "
                "keeps the previous password");
    } else if (c.code == 14038) {
      EXPECT_EQ(calls[0].errmsg, "OnPasswordModifyResponse get new password failed");
    }
    EXPECT_EQ(AccountPwd(t.api), c.pwd);
    EXPECT_EQ(UserCode(t.api), c.user);
    // When the password stays "pw1", the digest must not change. Otherwise it is recomputed from
    // the stored user code and the password as sent. In the "no user code keeps the old one" case,
    // that is ("UC1", "newpw").
    if (std::string(c.pwd) == "pw1") {
      EXPECT_EQ(Digest(t.api), old_digest);
    } else {
      EXPECT_EQ(Digest(t.api), OpensslPasswordDigest(c.user, c.sent));  // of the password as given
    }
  }
}

// A change belongs to the login it was sent under: once Login took another
// account, its answer stores nothing, whether it is found by its GUID (also
// when the new login sent a change to the same password, which its own
// answer then completes) or by its echo.
TEST(MsAnswers, PasswordAnswerOfAnEarlierLoginStoresNothing) {
  // Both the first change and the optional second change send the same new password, "same-new".
  // Only the GUID, or its absence, can then tie the late answer to the first login.
  struct Case {
    const char* name;
    bool with_guid;     // the late answer carries its request's GUID
    bool second_change; // the new login sends a change to the same password
  } const cases[] = {
      {"by its GUID, beside a change of the new login", true, true},
      {"by its echo", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApiUnderTest t;
    PasswordModifyReq req{};
    strcpy(req.old_password, "pw1");
    strcpy(req.new_password, "same-new");
    req.password_type = 2;
    ASSERT_EQ(t.api->PasswordModify(&req, 7), 0) << t.api->GetLastErrorInfo()->errmsg;
    AccountInfo second{};
    strcpy(second.account_id, "8002");
    strcpy(second.account_pwd, "second-pw");
    strcpy(second.cust_orgid, "0001");
    strcpy(second.cust_branchid, "0101");
    strcpy(second.cl_system_id, "SYS1");
    // The second login takes account 8002 with password "second-pw". This is the state that the
    // late answer must leave untouched.
    ASSERT_EQ(t.api->Login("127.0.0.1", 1, &second, "terminal"), 0) << t.api->GetLastErrorInfo()->errmsg;
    if (c.second_change) {
      strcpy(req.old_password, "second-pw");
      ASSERT_EQ(t.api->PasswordModify(&req, 8), 0) << t.api->GetLastErrorInfo()->errmsg;
    }
    // The digest is taken after the second login and the optional second change, so the late
    // answer is measured against the current state.
    const std::string digest = Digest(t.api);
    microservice::PasswordModifyResponse list;
    list.add_responselistfirst()->set_user_code(778899);

    // The late answer carries seqno 7 and, in the GUID case, the first change's GUID, sent[0].
    t.Deliver(MsAnswer(910041, 7, MsRsp(list, "5:same-new"), c.with_guid ? t.link->Sent()[0].msg_guid() : ""));
    std::vector<Call> calls = t.spi.Named("OnPasswordModifyRsp");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].errcode, 14038) << calls[0].errmsg;
    EXPECT_EQ(AccountPwd(t.api), "second-pw");
    EXPECT_EQ(UserCode(t.api), "UC1");
    EXPECT_EQ(Digest(t.api), digest);

    if (c.second_change) {
      // The second change's own answer, with GUID sent[1] and seqno 8, completes normally. The
      // digest uses the answer's user code 778899 and the new password.
      t.Deliver(MsAnswer(910041, 8, MsRsp(list, "5:same-new"), t.link->Sent()[1].msg_guid()));
      calls = t.spi.Named("OnPasswordModifyRsp");
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_EQ(calls[1].errcode, 0) << calls[1].errmsg;
      EXPECT_EQ(AccountPwd(t.api), "same-new");
      EXPECT_EQ(Digest(t.api), OpensslPasswordDigest("778899", "same-new"));
    }
  }
}

// The password appears in inner_param of both answers. One answer has a list that does not parse,
// and the other has envelope bytes that do not parse. Both error lines dump the message, but
// neither may show the password.
TEST(MsAnswers, PasswordsNeverReachTheLog) {
  ApiUnderTest t;
  LogCapture log;
  MicroServiceCommRsp rsp;
  rsp.set_inner_param("5:Secret-Pw-1");
  rsp.set_responselistfirst("\x0a\x05\x0a");  // unparsable list: its error line shows the answer
  t.Deliver(MsAnswer(910041, 7, rsp));
  zor::Htpp garbage = MsAnswer(910041, 8, rsp);
  // Extra bytes are appended after a valid serialization, so the envelope data no longer parses.
  garbage.set_data(garbage.data() + "\xff\xff");  // unparsable envelope data
  t.Deliver(garbage);
  std::vector<Call> calls = t.spi.Named("OnPasswordModifyRsp");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].errcode, 14006);
  EXPECT_EQ(calls[1].errcode, 14006);
  EXPECT_TRUE(log.WaitFor("Parse responselistfirst failed, objCommRsp:"));
  EXPECT_TRUE(log.WaitFor("Parse failed, htpp:"));
  // log.All() is streamed on failure to show where the password leaked.
  EXPECT_FALSE(log.Contains("Secret-Pw-1")) << log.All();
}

// ---------------------------------------------------------------- paging

struct PageCase {
  // The table's name appears in SCOPED_TRACE output to identify the failing case.
  const char* name;
  std::vector<std::pair<int64_t, int64_t>> records;  // (nextqueryindex, totalnum)
  std::vector<bool> last;                            // is_last of each record call
  bool closing;
};

// The rules traced in the cases are as follows. Reaching the total (100 of 100) ends with a
// closing 14020 call and no record marked last. A negative index drops it and all later records,
// then closes. A total of 0 never closes, so the last record is marked instead.
const PageCase kPages[] = {
    {"more to come", {{38, 100}, {39, 100}, {40, 100}}, {false, false, true}, false},
    {"reached the total", {{99, 100}, {100, 100}}, {false, false}, true},
    {"negative position stops", {{5, 0}, {-1, 0}, {7, 0}}, {false}, true},
    {"first negative", {{-1, 0}}, {}, true},
    {"total 0 never finishes", {{500, 0}}, {true}, false},
};

// A closing call adds one call beyond the record calls. It carries 14020, is_last, an empty
// position and the session's account id.
void CheckPages(const std::vector<Call>& calls, const PageCase& c, const std::string& pos) {
  ASSERT_EQ(calls.size(), c.last.size() + (c.closing ? 1 : 0));
  for (size_t i = 0; i < c.last.size(); ++i) {
    EXPECT_EQ(calls[i].is_last, c.last[i]) << i;
    EXPECT_EQ(calls[i].errcode, 0);
    EXPECT_EQ(calls[i].pos_str, pos) << i;
  }
  if (c.closing) {
    EXPECT_EQ(calls.back().errcode, 14020);
    EXPECT_TRUE(calls.back().is_last);
    EXPECT_EQ(calls.back().pos_str, "");
    EXPECT_EQ(calls.back().account_id, "10001234");
  }
}

TEST(MsPaging, HistoryQueries) {
  for (const PageCase& c : kPages) {
    SCOPED_TRACE(c.name);
    ApiUnderTest t;
    microservice::QueryHisOrderListResponse orders;       // position: posstr of the last record
    microservice::QueryPHXXResponse lots;                 // position: the last nextqueryindex
    microservice::QueryHKHisOrderListResponse hk;         // always the last nextqueryindex
    // The same indices and totals feed three list types, each of which derives its position
    // differently.
    for (const auto& [next, total] : c.records) {
      auto* o = orders.add_responselistfirst();
      o->set_nextqueryindex(next);
      o->set_totalnum(total);
      o->set_posstr("P" + std::to_string(next));
      auto* l = lots.add_responselistfirst();
      l->set_nextqueryindex(next);
      l->set_totalnum(total);
      auto* h = hk.add_responselistfirst();
      h->set_nextqueryindex(next);
      h->set_totalnum(total);
      h->set_pos_str("ignored");
    }
    t.Deliver(MsAnswer(910011, 1, MsRsp(orders)));
    t.Deliver(MsAnswer(910001, 2, MsRsp(lots)));
    t.Deliver(MsAnswer(910053, 3, MsRsp(hk)));
    // The position comes from the answer's last record even when that record was not delivered. In
    // "negative position stops", orders report "P7" though only the record at index 5 reaches a
    // callback.
    const int64_t last_next = c.records.back().first;
    CheckPages(t.spi.Named("OnQueryHisOrderListRsp"), c, "P" + std::to_string(last_next));
    CheckPages(t.spi.Named("OnQueryPHXXRsp"), c, std::to_string(last_next));
    CheckPages(t.spi.Named("OnQueryHKHisOrderListRsp"), c, std::to_string(last_next));
  }
}

TEST(MsPaging, StatementAndExchangeListsReadTheirPositionText) {
  for (const PageCase& c : kPages) {
    SCOPED_TRACE(c.name);
    ApiUnderTest t;
    microservice::QueryMSCashResponse cash;
    microservice::QueryExchangeListsNewResponse lists;
    // Here nextqueryindex is text, yet the same stop rules apply, so the text must be read as a
    // number.
    for (const auto& [next, total] : c.records) {
      auto* r = cash.add_responselistfirst();
      r->set_nextqueryindex(std::to_string(next));
      r->set_totalnum(total);
      auto* e = lists.add_responselistfirst();
      e->set_nextqueryindex(std::to_string(next));
      e->set_totalnum(total);
    }
    t.Deliver(MsAnswer(910081, 1, MsRsp(cash)));
    t.Deliver(MsAnswer(910063, 2, MsRsp(lists)));
    const std::string pos = std::to_string(c.records.back().first);
    CheckPages(t.spi.Named("OnQueryMSCashRsp"), c, pos);
    CheckPages(t.spi.Named("OnQueryExchangeListsNewRsp"), c, pos);
    for (const Call& call : t.spi.Named("OnQueryMSCashRsp"))
      if (call.errcode == 0) {
        EXPECT_EQ(call.text, pos);  // the struct's position field too
      }
  }
  // An empty position text is never negative: the page simply ends.
  ApiUnderTest t;
  microservice::QueryMSCashResponse cash;
  cash.add_responselistfirst();
  cash.add_responselistfirst();
  t.Deliver(MsAnswer(910081, 1, MsRsp(cash)));
  std::vector<Call> calls = t.spi.Named("OnQueryMSCashRsp");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].is_last);
  EXPECT_TRUE(calls[1].is_last);
  EXPECT_EQ(calls[1].pos_str, "");
}

// Each call carries its own record's index rather than the last one's.
TEST(MsPaging, VotingRightsHandEachRecordsOwnPosition) {
  ApiUnderTest t;
  microservice::QueryOnlineVotingRightsResponse page;
  for (int64_t next : {3, 4, 5}) {
    auto* r = page.add_responselistfirst();
    r->set_nextqueryindex(next);
    r->set_totalnum(10);
  }
  t.Deliver(MsAnswer(910043, 1, MsRsp(page)));
  std::vector<Call> calls = t.spi.Named("OnQueryOnlineVotingRightsRsp");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].pos_str, "3");
  EXPECT_EQ(calls[1].pos_str, "4");
  EXPECT_EQ(calls[2].pos_str, "5");
  EXPECT_TRUE(calls[2].is_last);
  EXPECT_FALSE(calls[1].is_last);

  // An index of 10 with a total of 10 reaches the total. The record is not last, and a 14020 call
  // with an empty position closes the list.
  microservice::QueryOnlineVotingResultResponse done;
  auto* r = done.add_responselistfirst();
  r->set_nextqueryindex(10);
  r->set_totalnum(10);
  t.Deliver(MsAnswer(910045, 2, MsRsp(done)));
  calls = t.spi.Named("OnQueryOnlineVotingResultRsp");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].pos_str, "10");
  EXPECT_FALSE(calls[0].is_last);
  EXPECT_EQ(calls[1].errcode, 14020);
  EXPECT_EQ(calls[1].pos_str, "");
}

// This answer is a biz_adapter message under msgtype 900274 with a finished flag. Records with
// finished set end with a closing call. Unfinished records mark the last record. An answer with no
// records always closes.
TEST(MsPaging, TradeListTotal) {
  struct Case {
    int records;
    bool finished;
    std::vector<bool> last;
    bool closing;
  } cases[] = {{2, true, {false, false}, true}, {2, false, {false, true}, false}, {0, false, {}, true},
               {0, true, {}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + (c.finished ? " finished" : ""));
    ApiUnderTest t;
    biz_adapter::QueryTradeListTotalResponse rsp;
    rsp.set_pos_str("NEXT");
    rsp.set_finished(c.finished);
    // Each record is a minimal detail, with only a code set.
    for (int i = 0; i < c.records; ++i) rsp.add_details()->set_code("600000");
    zor::Htpp htpp;
    htpp.set_msgtype(900274);
    htpp.set_seqno(3);
    rsp.SerializeToString(htpp.mutable_data());
    t.Deliver(htpp);
    std::vector<Call> calls = t.spi.Named("OnQueryTradeListTotalRsp");
    ASSERT_EQ(calls.size(), c.last.size() + (c.closing ? 1 : 0));
    for (size_t i = 0; i < c.last.size(); ++i) {
      EXPECT_EQ(calls[i].is_last, c.last[i]);
      EXPECT_EQ(calls[i].pos_str, "NEXT");
    }
    if (c.closing) {
      EXPECT_EQ(calls.back().errcode, 14020);
      EXPECT_EQ(calls.back().pos_str, "");
    }
  }
}

// The position text of an answer that did not parse is not passed on, even
// when the part of it that parsed set one.
TEST(MsPaging, TradeListTotalThatDoesNotParseHasNoPosition) {
  // pos_str is serialized before the details. Garbage appended after them fails the parse after
  // pos_str was already read into the message.
  ApiUnderTest t;
  biz_adapter::QueryTradeListTotalResponse rsp;
  rsp.set_pos_str("NEXT");
  rsp.add_details()->set_code("600000");
  zor::Htpp htpp;
  htpp.set_msgtype(900274);
  htpp.set_seqno(4);
  rsp.SerializeToString(htpp.mutable_data());
  htpp.mutable_data()->append("\xff\xff\xff", 3);  // the parse fails after pos_str was read
  t.Deliver(htpp);
  std::vector<Call> calls = t.spi.Named("OnQueryTradeListTotalRsp");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].errcode, 14006);
  EXPECT_TRUE(calls[0].is_last);
  EXPECT_EQ(calls[0].pos_str, "");
}

TEST(MsAnswers, RecordConversions) {
  ApiUnderTest t;
  // Symbols: the dot rule empties a lone "." in statement orders only.
  microservice::QueryStateOrderResponse state;
  // Setting totalnum makes the record present in the list, so one callback follows even though the
  // symbol is empty.
  state.add_responselistfirst()->set_totalnum(0);
  t.Deliver(MsAnswer(910009, 1, MsRsp(state)));
  microservice::QueryDetailHisTranListResponse tran;
  tran.add_responselistfirst();
  t.Deliver(MsAnswer(910005, 2, MsRsp(tran)));
  EXPECT_EQ(t.spi.Named("OnQueryStateOrderRsp")[0].text, "");
  EXPECT_EQ(t.spi.Named("OnQueryHisTranListRsp")[0].text, ".");

  // Rates as 1e-8 units; the branch of a Hong Kong record is its own.
  microservice::QueryHKHisOrderListResponse hk;
  auto* h = hk.add_responselistfirst();
  // "0.0125" times 1e8 is 1250000. "1e300" does not fit and becomes INT64_MAX. The branch
  // "BR123456789" is cut to "BR123456", its first eight characters.
  h->set_referrate("0.0125");
  h->set_brhid("BR123456789");
  h->set_market("5");
  h->set_stkcode("00700");
  auto* huge = hk.add_responselistfirst();
  huge->set_referrate("1e300");
  t.Deliver(MsAnswer(910053, 3, MsRsp(hk)));
  std::vector<Call> calls = t.spi.Named("OnQueryHKHisOrderListRsp");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].sno, 1250000);
  EXPECT_EQ(calls[0].text, "SHHK.00700|0|BR123456");
  EXPECT_EQ(calls[1].sno, INT64_MAX);

  // Credit-debt flow: life kind 01 is 1, 2 is 0.
  microservice::QueryMSCreditDebtsFlowResponse flow;
  // The texts "01" and "2" give 1 and 0 in sno.
  flow.add_responselistfirst()->set_lifekind("01");
  flow.add_responselistfirst()->set_lifekind("2");
  t.Deliver(MsAnswer(910085, 4, MsRsp(flow)));
  calls = t.spi.Named("OnQueryMSCreditDebtsFlowRsp");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].sno, 1);
  EXPECT_EQ(calls[1].sno, 0);

  // Votes: only the first record; a side of credit history orders from its digit.
  microservice::NetVotingOrderNewResponse vote;
  vote.add_responselistfirst()->set_clorderid("first");
  vote.add_responselistfirst()->set_clorderid("second");
  // 300000000 times 10 is 3000000000, which is above INT32_MAX. It reads as 3000000000 −
  // 4294967296 = −1294967296.
  vote.mutable_responselistfirst(0)->set_transacttime("300000000");  // x10 wraps in 32 bits
  t.Deliver(MsAnswer(910075, 5, MsRsp(vote)));
  calls = t.spi.Named("OnNetVotingOrderNewRsp");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "first");
  EXPECT_EQ(calls[0].sno, static_cast<int32_t>(static_cast<uint32_t>(3000000000u)));
  microservice::QueryHisOrderListResponse orders;
  auto* o = orders.add_responselistfirst();
  o->set_bsflag("B");
  // bsflag "B" with creditdigestid 2 gives sno 20.
  o->set_creditdigestid(2);
  t.Deliver(MsAnswer(910011, 6, MsRsp(orders)));
  EXPECT_EQ(t.spi.Named("OnQueryHisOrderListRsp")[0].sno, 20);
  // A digit far outside 0..9 keeps its low byte: the largest one reads as -1.
  microservice::QueryHisOrderListResponse odd;
  // Both -1 and INT64_MAX end in the byte 0xFF, so both records must yield the same side.
  for (int64_t digit : {int64_t{-1}, INT64_MAX}) {
    auto* r = odd.add_responselistfirst();
    r->set_bsflag("B");
    r->set_creditdigestid(digit);
  }
  t.Deliver(MsAnswer(910011, 7, MsRsp(odd)));
  calls = t.spi.Named("OnQueryHisOrderListRsp");
  // calls[0] is the earlier order with digit 2, so the two odd records are calls[1] and calls[2].
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].sno, calls[1].sno);
}

}  // namespace
}  // namespace ms_test
}  // namespace ZOR

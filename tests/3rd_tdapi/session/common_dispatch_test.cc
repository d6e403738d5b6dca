// The session's dispatch of the gateway's messages and common notices:
// gateway errors, risk control and risk notices, fail-back pushes, the
// unknown-request answer, and the hand-over of every other type.
#include <gtest/gtest.h>

#include "3rd_tdapi/session/error_info.h"
#include "orders_fixture.h"

namespace ZOR {
namespace testing_support {
namespace {

// The gateway's own text, in UTF-8 on the wire ("refused" in Chinese at the end).
const char kGatewayText[] = "gateway says no: 拒绝";

// The seqno goes both into the error body and into the envelope; inner_msgtype is the refused
// request's type, and the text is always kGatewayText.
zor::Htpp GatewayError(int ret_code, int inner_msgtype, int seqno) {
    zor::GWErrorRsp err;
    err.set_ret_code(ret_code);
    err.set_ret_msg(kGatewayText);
    err.set_msgtype(inner_msgtype);
    err.set_seqno(seqno);
    return Envelope(502, err, seqno);
}

// Codes 225 to 230 become the library's codes with the library's texts, 225 and 228 both giving
// 14012; any other code, such as 300 or -7, passes through unchanged with the gateway's text. The
// request id is the seqno 55.
TEST(CommonDispatch, GatewayErrorsMapToTheLibrarysCodes) {
    struct Case {
        int ret_code;
        int code;
        bool own_text;  // the gateway's text rather than the library's
    } cases[] = {{225, 14012, false}, {226, 14013, false}, {227, 14014, false}, {228, 14012, false},
                 {229, 14022, false}, {230, 14023, false}, {300, 300, true},    {-7, -7, true}};
    for (const Case& c : cases) {
        // A fresh session per case, so each case sees exactly its own one call.
        OrderSession t;
        t.session->HandleEnvelope(GatewayError(c.ret_code, 900004, 55));
        auto calls = t.spi.Calls();
        ASSERT_EQ(1u, calls.size()) << c.ret_code;
        EXPECT_EQ("error", calls[0].kind);
        EXPECT_EQ(c.code, calls[0].err.errcode) << c.ret_code;
        // The gateway's text reaches the caller in CP936, as iconv writes it.
        EXPECT_EQ(c.own_text ? IconvToCp936(kGatewayText) : std::string(ErrorText(c.code)),
                  std::string(calls[0].err.errmsg))
            << c.ret_code;
        EXPECT_EQ(55, calls[0].request_id);
    }
}

TEST(CommonDispatch, GatewayErrorOfTheBusinessLoginIsAFailedLogin) {
    OrderSession t;
    // Inner type 900002 makes the refusal a login callback carrying 14013 rather than an error
    // callback.
    t.session->HandleEnvelope(GatewayError(226, 900002, 0));
    zor::Htpp garbage = GatewayError(226, 900004, 9);
    // A body that fails to parse gives 14006 with the library's text instead of the mapped code.
    garbage.set_data("\xff\xff");
    t.session->HandleEnvelope(garbage);
    auto calls = t.spi.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("login", calls[0].kind);
    EXPECT_EQ(14013, calls[0].err.errcode);
    // The account id is filled even though the login failed.
    EXPECT_STREQ("8001", calls[0].login.account_id);
    EXPECT_STREQ("", calls[0].login.accounts[0].secuid);  // a zeroed block with the head only
    EXPECT_EQ("error", calls[1].kind);
    EXPECT_EQ(14006, calls[1].err.errcode);
    EXPECT_STREQ(ErrorText(14006), calls[1].err.errmsg);
}

TEST(CommonDispatch, RiskControlDisableReachesTheUserOthersAreOnlyLogged) {
    OrderSession t;
    // The two recognised orders both begin with "disable" in some case; "enable" and the shortened
    // "disabl" produce no callback.
    for (const char* order : {"DISABLE", "disable_account", "enable", "disabl"}) {
        zor::RiskControlMsg msg;
        msg.set_order(order);
        t.session->HandleEnvelope(Envelope(90, msg, 66));
    }
    auto calls = t.spi.Calls();
    ASSERT_EQ(2u, calls.size());
    for (const auto& c : calls) {
        EXPECT_EQ("error", c.kind);
        EXPECT_EQ(14024, c.err.errcode);
        EXPECT_STREQ(ErrorText(14024), c.err.errmsg);
        EXPECT_EQ(66, c.request_id);
    }
}

// The notice reaches the user without code-page conversion; the 300-character detail arrives cut
// to 256.
TEST(CommonDispatch, RiskNoticeIsCopiedAsReceived) {
    OrderSession t;
    zor::RiskNotifyMsg msg;
    msg.set_secuid("A001");
    msg.set_alarm_score("95");
    msg.set_alarm_status("DISABLE");
    msg.set_rule_name("规则");
    msg.set_alarm_date_time("20240105 093000");
    msg.set_detail_msg(std::string(300, 'd'));
    t.session->HandleEnvelope(Envelope(92, msg, 0));
    zor::Htpp bad = Envelope(92, msg, 3);
    bad.set_data("\x0a\x05\x41");  // cut short
    // A truncated body gives 14006 carrying the envelope's seqno 3 instead of a risk callback.
    t.session->HandleEnvelope(bad);
    auto calls = t.spi.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("risk", calls[0].kind);
    EXPECT_STREQ("A001", calls[0].risk.secuid);
    EXPECT_STREQ("DISABLE", calls[0].risk.alarm_status);
    EXPECT_STREQ("规则", calls[0].risk.rule_name);  // no code-page conversion
    EXPECT_EQ(std::string(256, 'd'), calls[0].risk.detail_msg);
    EXPECT_EQ("error", calls[1].kind);
    EXPECT_EQ(14006, calls[1].err.errcode);
    EXPECT_EQ(3, calls[1].request_id);
}

// The second detail's node "0" counts as no node, so only two of three details produce callbacks;
// update_source is copied into each one.
TEST(CommonDispatch, FailBackPushSkipsDetailsWithoutSystemOrNode) {
    OrderSession t;
    biz_adapter::FailBackPush push;
    push.set_update_source("ops");
    auto add = [&](const char* sys, const char* node, const char* status, const char* credit,
                   const char* urgent) {
        auto* d = push.add_details();
        d->set_system_id(sys);
        d->set_node_id(node);
        d->set_status(status);
        d->set_credit_node_flag(credit);
        d->set_urgent_flag(urgent);
    };
    add("11", "21", "A", "Y", "");
    add("12", "0", "B", "N", "U");
    // An empty status or credit flag becomes ' ', and the urgent flag keeps only its first
    // character, so "Urgent" gives 'U'.
    add("13", "23", "", "", "Urgent");
    t.session->HandleEnvelope(Envelope(900001, push, 0));
    auto calls = t.spi.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_STREQ("11", calls[0].failback.system_id);
    EXPECT_EQ('A', calls[0].failback.status);
    EXPECT_EQ('Y', calls[0].failback.credit_node_flag);
    EXPECT_EQ(' ', calls[0].failback.urgent_flag);
    EXPECT_STREQ("ops", calls[0].failback.update_source);
    EXPECT_STREQ("13", calls[1].failback.system_id);
    EXPECT_STREQ("23", calls[1].failback.node_id);
    EXPECT_EQ(' ', calls[1].failback.status);
    EXPECT_EQ(' ', calls[1].failback.credit_node_flag);
    EXPECT_EQ('U', calls[1].failback.urgent_flag);
}

// The answer is 14030 with the library's text whether or not the body parses; the request id comes
// from the envelope.
TEST(CommonDispatch, UnknownRequestGives14030EvenWhenUnreadable) {
    OrderSession t;
    biz_adapter::UnknownRequestResponse rsp;
    rsp.set_msg_type(900999);
    rsp.set_remark("no such request");
    t.session->HandleEnvelope(Envelope(900117, rsp, 71));
    zor::Htpp bad = Envelope(900117, rsp, 72);
    bad.set_data("\xff");
    t.session->HandleEnvelope(bad);
    auto calls = t.spi.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(14030, calls[0].err.errcode);
    EXPECT_STREQ(ErrorText(14030), calls[0].err.errmsg);
    EXPECT_EQ(71, calls[0].request_id);
    EXPECT_EQ(14030, calls[1].err.errcode);
    EXPECT_EQ(72, calls[1].request_id);
}

TEST(CommonDispatch, OtherTypesGoToTheInterfacesDispatcher) {
    OrderSession t;
    // Without a dispatcher they vanish.
    t.session->HandleEnvelope(Envelope(900024, biz_adapter::OrderResponse(), 1));
    RecordingDispatcher dispatcher;
    t.session->SetMsgCallback(&dispatcher);
    for (int type : {900024, 900025, 900231, 123})
        t.session->HandleEnvelope(Envelope(type, biz_adapter::OrderResponse(), 1));
    // The session's own types do not.
    t.session->HandleEnvelope(Envelope(900005, biz_adapter::OrderResponse(), 1));
    EXPECT_EQ((std::vector<int>{900024, 900025, 900231, 123}), dispatcher.msgtypes);
    EXPECT_EQ(1u, t.spi.Count());
}

}  // namespace
}  // namespace testing_support
}  // namespace ZOR

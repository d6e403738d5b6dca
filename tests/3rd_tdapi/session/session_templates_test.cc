/*
 * Tests the templates that wrap protobuf requests into zor::Htpp envelopes for a session and read
 * answers back. Each Templates test starts from a fixture session whose login state SetUp fills
 * in. SendReq, SendOwnReq and the session's Order method then send through the fixture's link,
 * which records every envelope so the test can decode it with ProtocDecode or ParseFromString. The
 * tests check what the header, route and shareholder list carry, that storage reused per thread
 * and per session leaks nothing between sends, that changed login state or link values reach the
 * next send, and how ParseRsp and FillAccount report and copy data.
 */
#include "3rd_tdapi/session/session_templates.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <atomic>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "session_fixture.h"
#include "support/log_capture.h"
#include "support/stderr_to_file.h"

namespace ZOR {
namespace {

using testing_support::Envelope;
using testing_support::ProtocDecode;
using testing_support::SessionUnderTest;
using testing_support::TestAccount;

// Zeroes the whole entry before filling it, so no field from an earlier entry in that slot
// remains; snprintf cuts market and secuid to their arrays' sizes and always terminates them.
void SetEntry(SecurityAccount* e, const char* market, const char* secuid, char status, char cls) {
    *e = SecurityAccount{};
    snprintf(e->market, sizeof(e->market), "%s", market);
    snprintf(e->secuid, sizeof(e->secuid), "%s", secuid);
    e->stkholder_status = status;
    e->gt_secucls = cls;
}

// Fixture that gives every test one known login block: account 8001 under org 12 and branch 0101,
// and server id 04002. It has three shareholder entries in slots 1, 3 and 4, with slots 0 and 2
// left empty. It also sets one extended entry, a password and a terminal text with non-ASCII
// bytes.
class Templates : public ::testing::Test {
protected:
    void SetUp() override {
        s_.session->UpdateLoginState([](LoginState& st) {
            LoginRsp& b = st.login_rsp;
            snprintf(b.account_id, sizeof(b.account_id), "%s", "8001");
            b.account_type = -2;
            snprintf(b.cust_orgid, sizeof(b.cust_orgid), "%s", "12");
            snprintf(b.cust_branchid, sizeof(b.cust_branchid), "%s", "0101");
            snprintf(b.cust_id, sizeof(b.cust_id), "%s", "C77");
            snprintf(b.user_code, sizeof(b.user_code), "%s", "U9");
            snprintf(b.gt_serverid, sizeof(b.gt_serverid), "%s", "04002");
            // Slot 1 has a lowercase market, slot 3 a NUL status and slot 4 an unknown market with
            // a blank class, so the tests see how each odd value is carried into secuid_info.
            SetEntry(&b.accounts[1], "sh", "A111", '0', 'b');
            SetEntry(&b.accounts[3], "SZ", "B222", '\0', 'c');
            SetEntry(&b.accounts[4], "ZZ", "C333", '1', ' ');
            // E999 is absent from the expected header in the route-and-header test, which shows
            // that extended entries are not listed there.
            SetEntry(&b.ext_accounts[0], "SH", "E999", '0', '0');
            st.account_pwd = "pw123456";
            st.terminal_info = "TERM-\xe4\xb8\xad";
        });
    }
    // Owns the session and its recording link; gtest builds a new fixture per test, so sent
    // envelopes and link settings do not carry across tests.
    SessionUnderTest s_;
};

TEST_F(Templates, RequestCarriesTheSessionHeaderAndRoute) {
    biz_adapter::OrderRequest req;
    req.mutable_detail()->set_code("600000");
    // Seqno 77 and the message type are given, but no GUID, so one is generated.
    ASSERT_EQ(SendReq(s_.session.get(), req, 900004, 77), 0);
    ASSERT_EQ(s_.link->SentCount(), 1u);
    zor::Htpp env = s_.link->LastSent();

    // The envelope as the gateway would read it.
    std::string env_text = ProtocDecode("zor.Htpp", env.SerializeAsString());
    // Each check looks for a whole line of protoc's text output, so a different value or spelling
    // of the field fails the match.
    EXPECT_NE(env_text.find("seqno: 77\n"), std::string::npos) << env_text;
    EXPECT_NE(env_text.find("msgtype: 900004\n"), std::string::npos) << env_text;
    EXPECT_NE(env_text.find("fid: get\n"), std::string::npos) << env_text;
    EXPECT_NE(env_text.find("destid: \"axqfs5qh\"\n"), std::string::npos) << env_text;
    EXPECT_NE(env_text.find("gt_serverid: \"04002\"\n"), std::string::npos) << env_text;
    // A generated GUID is 32 lowercase hex digits and differs on every send, so only its shape is
    // checked.
    EXPECT_TRUE(std::regex_search(env_text, std::regex("msg_guid: \"[0-9a-f]{32}\"\n")))
        << env_text;
    // Indented by two spaces because these fields sit inside the route message; user_key joins
    // cust_orgid, cust_branchid and account_id with underscores: 12_0101_8001.
    const char* route_lines[] = {
        "  input_system_type: 22\n",    "  user_key: \"12_0101_8001\"\n",
        "  terminal_source: \"TS1\"\n", "  gt_serverid: \"04002\"\n",
        "  cl_system_id: \"SYS1\"\n",   "  cl_system_role: \"0\"\n",
        "  sys_shbond_type: 3\n",
    };
    for (const char* line : route_lines)
        EXPECT_NE(env_text.find(line), std::string::npos) << line << env_text;

    // The request's header, decoded from the envelope's data.
    std::string req_text = ProtocDecode("biz_adapter.OrderRequest", env.data());
    // A whole-text comparison, so field order matters as well as values. Login fields are copied
    // in, while access_sys_info and operway come from the link. secuid is slot 1's A111 because
    // slot 0 is empty, and secuid_info lists the non-empty slots 1, 3 and 4 in order. Market "sh"
    // becomes 1 and "SZ" 2, while "ZZ" gets no market line and stays at the default. Non-ASCII
    // bytes and the NUL status print as octal escapes.
    const char* expected_fix =
        "fix_param {\n"
        "  account_id: \"8001\"\n"
        "  account_type: -2\n"
        "  account_pwd: \"pw123456\"\n"
        "  cust_orgid: \"12\"\n"
        "  cust_branchid: \"0101\"\n"
        "  terminal_info: \"TERM-\\344\\270\\255\"\n"
        "  cust_id: \"C77\"\n"
        "  access_sys_info: \"IIP:10.1.2.3;IPORT:40001;LIP:192.168.1.10;MAC:00:11:22:33:44:55\"\n"
        "  secuid: \"A111\"\n"
        "  operway: \"e\"\n"
        "  user_code: \"U9\"\n"
        "  secuid_info {\n"
        "    market: 1\n"
        "    secuid: \"A111\"\n"
        "    stkholder_status: \"0\"\n"
        "    gt_secucls: \"b\"\n"
        "  }\n"
        "  secuid_info {\n"
        "    market: 2\n"
        "    secuid: \"B222\"\n"
        "    stkholder_status: \"\\000\"\n"
        "    gt_secucls: \"c\"\n"
        "  }\n"
        "  secuid_info {\n"
        "    secuid: \"C333\"\n"
        "    stkholder_status: \"1\"\n"
        "    gt_secucls: \" \"\n"
        "  }\n"
        "}\n"
        "detail {\n"
        "  code: \"600000\"\n"
        "}\n";
    EXPECT_EQ(req_text, expected_fix);
}

TEST_F(Templates, CallerValuesThatStayAndOnesThatAreReplaced) {
    biz_adapter::QueryOrderRequest req;
    biz_common::FixParam* fix = req.mutable_fix_param();
    fix->set_terminal_info("caller terminal");
    fix->set_account_id("someone else");
    fix->add_secuid_info()->set_secuid("FIRST");
    s_.link->cl_system_id = "SYS2";
    // An empty GUID argument, like a missing one, makes SendReq generate a GUID.
    ASSERT_EQ(SendReq(s_.session.get(), req, 900028, 5, ""), 0);
    // A terminal_info the caller set is kept, but account_id is overwritten with the login's 8001.
    EXPECT_EQ(fix->terminal_info(), "caller terminal");
    EXPECT_EQ(fix->account_id(), "8001");
    // The caller's entry stays first and the three login entries are appended after it: 1 + 3 = 4.
    ASSERT_EQ(fix->secuid_info_size(), 4);
    EXPECT_EQ(fix->secuid_info(0).secuid(), "FIRST");
    EXPECT_EQ(fix->secuid_info(1).secuid(), "A111");
    zor::Htpp env = s_.link->LastSent();
    EXPECT_EQ(env.msg_guid().size(), 32u);  // an empty GUID argument counts as none
    // The route takes cl_system_id from the link, here the SYS2 set just before the send.
    EXPECT_EQ(env.route().cl_system_id(), "SYS2");
}

TEST_F(Templates, GivenGuidSeqnoZeroAndNoServer) {
    s_.session->UpdateLoginState([](LoginState& st) {
        st.login_rsp.gt_serverid[0] = '\0';
        st.login_rsp.accounts[0] = SecurityAccount{};
        st.login_rsp.accounts[1] = SecurityAccount{};
    });
    biz_adapter::LoginRequest req;
    // Seqno 0 and the caller's GUID pass through unchanged; with gt_serverid cleared, neither the
    // envelope nor the route gets a server id.
    ASSERT_EQ(SendReq(s_.session.get(), req, 900002, 0, "myguid"), 0);
    zor::Htpp env = s_.link->LastSent();
    EXPECT_EQ(env.msg_guid(), "myguid");
    EXPECT_EQ(env.seqno(), 0);
    EXPECT_TRUE(env.gt_serverid().empty());
    EXPECT_TRUE(env.route().gt_serverid().empty());
    // Entries 0 and 1 free: no secuid, but the later entries are still listed.
    EXPECT_EQ(req.fix_param().secuid(), "");
    // Slots 3 and 4 remain, so the list has two entries even though secuid stays empty.
    EXPECT_EQ(req.fix_param().secuid_info_size(), 2);
}

TEST_F(Templates, MicroServiceRequestHasNoHeader) {
    biz_adapter::MicroServiceRequest req;
    req.set_function_id("F1");
    // With a null GUID a 32-character GUID is generated and also written into the request's
    // msg_id, so the caller can see which GUID went out.
    ASSERT_EQ(SendReq<biz_adapter::MicroServiceRequest>(s_.session.get(), req, 900182, 9, nullptr),
              0);
    zor::Htpp env = s_.link->LastSent();
    EXPECT_EQ(env.msg_guid().size(), 32u);
    EXPECT_EQ(req.msg_id(), env.msg_guid());
    // A caller that must know the GUID before the send hands it over.
    const std::string given(32, 'a');
    // Reuses the same request, whose msg_id already holds the first GUID; the given GUID replaces
    // it in both the envelope and msg_id.
    ASSERT_EQ(SendReq<biz_adapter::MicroServiceRequest>(s_.session.get(), req, 900182, 9,
                                                        given.c_str()),
              0);
    EXPECT_EQ(s_.link->LastSent().msg_guid(), given);
    EXPECT_EQ(req.msg_id(), given);
    env = s_.link->LastSent();
    // This request type gets no server id in either place and trade_system_type stays 0, yet the
    // route still carries the user_key built from the login.
    EXPECT_TRUE(env.gt_serverid().empty());
    EXPECT_TRUE(env.route().gt_serverid().empty());
    EXPECT_EQ(env.route().user_key(), "12_0101_8001");
    EXPECT_EQ(env.route().trade_system_type(), 0);
    biz_adapter::MicroServiceRequest sent;
    // The data is the bare micro-service request, with msg_id equal to the envelope's GUID.
    ASSERT_TRUE(sent.ParseFromString(env.data()));
    EXPECT_EQ(sent.msg_id(), env.msg_guid());
}

TEST_F(Templates, SendFailureLeavesTheLinkTextInTheRecord) {
    // The link is made to fail with code 14010 and a 300-character text, longer than errmsg holds.
    s_.link->send_result = 14010;
    s_.link->error_text = std::string(300, 'e');
    biz_adapter::QueryFundRequest req;
    ClearLastError();
    // The link's code is returned unchanged and stored in the last-error record, which was cleared
    // just before so that an older error cannot satisfy the checks.
    EXPECT_EQ(SendReq(s_.session.get(), req, 900022, 3), 14010);
    EXPECT_EQ(GetLastErrorInfo()->errcode, 14010);
    // errmsg keeps only the first 256 of the 300 characters.
    EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg), std::string(256, 'e'));
}

// Each sending thread reuses its envelope and caches the link's values:
// nothing of an earlier request or an earlier link state may leak into the
// next one. A thread that sent a richer request before must send byte for
// byte what a fresh thread sends.
TEST_F(Templates, ReusedSendStorageCarriesNothingOver) {
    // Builds an order with the given code and order UUID, returned by value so each call gives an
    // independent request.
    auto order = [](const char* code, const char* uuid) {
        biz_adapter::OrderRequest req;
        req.mutable_detail()->set_code(code);
        req.mutable_detail()->set_order_uuid(uuid);
        return req;
    };
    // A rich request on this thread: server id, four shareholder entries, a
    // long code, the caller's GUID and its own terminal text.
    biz_adapter::OrderRequest rich = order(std::string(200, '6').c_str(), "U-RICH");
    rich.mutable_fix_param()->set_terminal_info(std::string(100, 't'));
    ASSERT_EQ(SendReq(s_.session.get(), rich, 900004, 99, "GUID-RICH-0123456789"), 0);
    ASSERT_FALSE(s_.link->LastSent().gt_serverid().empty());

    // Smaller state: no server id, one shareholder entry.
    s_.session->UpdateLoginState([](LoginState& st) {
        st.login_rsp.gt_serverid[0] = '\0';
        for (int i = 3; i < 10; ++i) st.login_rsp.accounts[i] = SecurityAccount{};
        st.terminal_info = "T";
    });
    biz_adapter::OrderRequest here = order("1", "U1");
    ASSERT_EQ(SendReq(s_.session.get(), here, 900004, 1, "G1"), 0);
    const zor::Htpp on_this_thread = s_.link->LastSent();

    biz_adapter::OrderRequest fresh = order("1", "U1");
    // The new thread has no reused storage yet, so its envelope is the reference. ASSERT_EQ inside
    // the lambda only ends the lambda, and join finishes before LastSent is read.
    std::thread([&] { ASSERT_EQ(SendReq(s_.session.get(), fresh, 900004, 1, "G1"), 0); }).join();
    const zor::Htpp on_fresh_thread = s_.link->LastSent();

    // Code, UUID, seqno and GUID are the same on both threads, so any difference could only come
    // from state left by the rich send.
    EXPECT_EQ(on_this_thread.SerializeAsString(), on_fresh_thread.SerializeAsString());
    EXPECT_EQ(ProtocDecode("biz_adapter.OrderRequest", on_this_thread.data()),
              ProtocDecode("biz_adapter.OrderRequest", on_fresh_thread.data()));
    std::string env_text = ProtocDecode("zor.Htpp", on_this_thread.SerializeAsString());
    EXPECT_EQ(env_text.find("gt_serverid"), std::string::npos) << env_text;
    // The first msg_guid in the text must be the G1 line, so no GUID from the rich send remains.
    EXPECT_EQ(env_text.find("msg_guid: \"G1\"\n"), env_text.find("msg_guid")) << env_text;
}

// The link's values are read again once its version moves (a new gateway
// login), on a thread that has cached the old ones.
TEST_F(Templates, NewLinkValuesReachTheNextRequest) {
    // NextValuesVersion gives a new version so the session reads the link's values for this send.
    s_.link->values_version = NextValuesVersion();
    biz_adapter::QueryFundRequest first;
    ASSERT_EQ(SendReq(s_.session.get(), first, 900022, 1), 0);
    EXPECT_EQ(first.fix_param().access_sys_info(),
              "IIP:10.1.2.3;IPORT:40001;LIP:192.168.1.10;MAC:00:11:22:33:44:55");

    s_.link->peer_ip = "172.16.0.9";
    s_.link->peer_port = 51000;
    s_.link->operway = "7";
    s_.link->role = "2";
    s_.link->terminal_source = "TS9";
    s_.link->sys_shbond_type = 5;
    s_.link->cl_system_id = "SYS9";
    // Changing the fields alone is not enough; bumping the version is what makes the cached values
    // be read again.
    s_.link->values_version = NextValuesVersion();
    biz_adapter::QueryFundRequest second;
    ASSERT_EQ(SendReq(s_.session.get(), second, 900022, 2), 0);
    // Only IIP and IPORT change; LIP and MAC keep their old values because the link's local
    // address and MAC were not touched.
    EXPECT_EQ(second.fix_param().access_sys_info(),
              "IIP:172.16.0.9;IPORT:51000;LIP:192.168.1.10;MAC:00:11:22:33:44:55");
    EXPECT_EQ(second.fix_param().operway(), "7");
    const zor::Htpp env = s_.link->LastSent();
    const zor::RouteParam& route = env.route();
    EXPECT_EQ(route.cl_system_role(), "2");
    EXPECT_EQ(route.terminal_source(), "TS9");
    EXPECT_EQ(route.sys_shbond_type(), 5);
    EXPECT_EQ(route.cl_system_id(), "SYS9");
}

// A link that answers inside SendMsg, with a handler that sends again on
// the same thread: the outer request keeps its own envelope.
TEST_F(Templates, SendFromInsideTheLinkKeepsTheOuterEnvelope) {
    // Guard so the handler sends only once; without it the inner send would call on_send again and
    // recurse without end.
    bool nested = false;
    // on_send runs inside the link's send before the outer envelope is recorded, which is why the
    // inner request comes first in Sent().
    s_.link->on_send = [&](zor::Htpp&) {
        if (nested) return;
        nested = true;
        biz_adapter::CancelRequest inner;
        EXPECT_EQ(SendReq(s_.session.get(), inner, 900008, 8, "INNER"), 0);
    };
    biz_adapter::OrderRequest outer;
    ASSERT_EQ(SendReq(s_.session.get(), outer, 900004, 4, "OUTER"), 0);
    std::vector<zor::Htpp> sent = s_.link->Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].msgtype(), 900008);
    EXPECT_EQ(sent[0].msg_guid(), "INNER");
    EXPECT_EQ(sent[1].msgtype(), 900004);
    EXPECT_EQ(sent[1].seqno(), 4);
    EXPECT_EQ(sent[1].msg_guid(), "OUTER");
    // Decoding the outer data checks that its header survived the nested send using the same
    // thread's storage.
    biz_adapter::OrderRequest decoded;
    ASSERT_TRUE(decoded.ParseFromString(sent[1].data()));
    EXPECT_EQ(decoded.fix_param().account_id(), "8001");
}

// A request with invalid UTF-8 in a string field makes the protobuf runtime
// complain while the application's thread serializes it inside a send. The
// complaint is the library's: it goes to the library's log, not on to the
// handler the host had (the runtime's default writes to stderr). One row
// per send path of the templates.
TEST_F(Templates, RuntimeComplaintsWhileSendingGoToTheLibrarysLog) {
    // Captures the library's log so the UTF-8 complaint can be counted.
    test_support::LogCapture log;
    s_.link->values_version = NextValuesVersion();  // the order path's kept header
    const std::string bad = "\xC4\xE3";            // CP936 text, not UTF-8
    TraderCommonImpl* session = s_.session.get();
    // Each row names a send path for SCOPED_TRACE and holds a lambda that sends one request with
    // an invalid UTF-8 string through that path.
    const struct {
        const char* path;
        std::function<void()> send;
    } rows[] = {
        {"request with the session header",
         [&] {
             biz_adapter::OrderRequest r;
             r.mutable_detail()->set_code(bad);
             SendReq(session, r, 900004, 1);
         }},
        {"request after the kept header bytes",
         [&] {
             biz_adapter::OrderRequest r;
             r.mutable_detail()->set_code(bad);
             // Sends the request after the header bytes kept for this thread and session, the way
             // the order path does.
             SendOwnReq(session, CurrentHeader(session), r, 900004, 2);
         }},
        {"micro-service request",
         [&] {
             biz_adapter::MicroServiceRequest r;
             r.set_function_id(bad);
             SendReq<biz_adapter::MicroServiceRequest>(session, r, 900182, 3, nullptr);
         }},
    };
    const std::string complaint = "contains invalid UTF-8 data when serializing";
    // The process id in the name keeps test processes running at the same time from writing the
    // same file.
    const std::string err_path = "/tmp/zor_templates_stderr_" + std::to_string(getpid());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const int before = log.Count(complaint);
        {
            // stderr goes to the file only while the send runs; the scope restores it before the
            // file is read.
            test_support::StderrToFile to_file(err_path);
            row.send();
        }
        std::ifstream f(err_path);
        std::stringstream err;
        err << f.rdbuf();
        EXPECT_EQ(err.str(), "");
        // Needs at least one new complaint for this row, counted from the value taken before the
        // send, so complaints from earlier rows do not count.
        EXPECT_GT(log.WaitCount(complaint, before + 1), before);
    }
    // Removes the single file that all rows shared.
    unlink(err_path.c_str());
}

// ParseRsp returns 0 with errcode 0 for a good answer, the header's ret_code for a refusal, and
// 14006 when the data does not parse.
TEST(ParseRsp, OutcomesOfAnAnswer) {
    biz_adapter::OrderResponse ok;
    ok.mutable_detail()->set_cl_order_id("c1");
    biz_adapter::OrderResponse refused;
    refused.mutable_fix_param()->set_ret_code(-1);
    refused.mutable_fix_param()->set_ret_msg(std::string("\xe4\xb8\xad") + std::string(300, 'r'));

    ErrorInfo err{};
    biz_adapter::OrderResponse out;
    // A response with no fix_param at all counts as success.
    EXPECT_EQ(ParseRsp(Envelope(900005, biz_adapter::OrderResponse()), &out, &err),
              0);  // no header at all
    EXPECT_EQ(ParseRsp(Envelope(900005, ok), &out, &err), 0);
    EXPECT_EQ(out.detail().cl_order_id(), "c1");
    EXPECT_EQ(err.errcode, 0);

    EXPECT_EQ(ParseRsp(Envelope(900005, refused), &out, &err), -1);
    EXPECT_EQ(err.errcode, -1);
    std::string msg(err.errmsg);
    // The message is cut to 256 bytes after conversion; the first three UTF-8 bytes become two
    // bytes in the ANSI code page.
    EXPECT_EQ(msg.size(), 256u);
    EXPECT_EQ(msg.substr(0, 2), "\xd6\xd0");  // converted to the ANSI code page

    zor::Htpp bad = Envelope(900005, ok, 42);
    bad.set_data("\x0a\xff");  // truncated header
    ErrorInfo perr{};
    EXPECT_EQ(ParseRsp(bad, &out, &perr), 14006);
    // The text carries the envelope's seqno 42 and message type; perr is a separate record, so
    // text from the earlier refusal cannot mix in.
    EXPECT_STREQ(perr.errmsg, "Parse failed, seqno:42, msgtype:900005, cid:S1");

    // Invalid UTF-8 in a string field fails the parse.
    biz_adapter::OrderResponse raw;
    raw.mutable_fix_param()->set_ret_msg("x");
    std::string bytes = raw.SerializeAsString();
    // The last serialized byte is the final byte of ret_msg, so replacing it keeps every length
    // valid and only breaks that string's UTF-8.
    bytes.back() = '\xff';
    zor::Htpp utf = Envelope(900005, ok);
    utf.set_data(bytes);
    EXPECT_EQ(ParseRsp(utf, &out, &perr), 14006);
}

// FillAccount fills two detail structs that declare the account fields in different orders, and
// both get the same values.
TEST_F(Templates, FillAccountServesBothFieldOrders) {
    s_.session->UpdateLoginState([](LoginState& st) {
        // A 16-character account id shows that the copy is not cut short.
        snprintf(st.login_rsp.account_id, sizeof(st.login_rsp.account_id), "%s",
                 "1234567890123456");
    });
    TradeDetail head_first;
    // Filling with 0x7f marks every byte, so a field FillAccount wrote by mistake would show.
    memset(&head_first, 0x7f, sizeof(head_first));
    FillAccount(s_.session.get(), &head_first);
    EXPECT_STREQ(head_first.account_id, "1234567890123456");
    EXPECT_EQ(head_first.account_type, -2);
    EXPECT_STREQ(head_first.cust_orgid, "12");
    EXPECT_STREQ(head_first.cust_branchid, "0101");
    EXPECT_EQ(head_first.order_id[0], 0x7f);  // other fields untouched

    TransferFundDetail type_last{};
    FillAccount(s_.session.get(), &type_last);
    EXPECT_STREQ(type_last.account_id, "1234567890123456");
    EXPECT_STREQ(type_last.cust_branchid, "0101");
    EXPECT_EQ(type_last.account_type, -2);
}

// ---- the order path: the header kept per thread ---------------------------------

OrderReq OrderOn(const char* symbol) {
    // Builds a fixed order on the given symbol; only the symbol varies between calls.
    OrderReq o{};
    snprintf(o.cl_order_id, sizeof(o.cl_order_id), "%s", "CL1");
    snprintf(o.symbol, sizeof(o.symbol), "%s", symbol);
    o.order_type = 1;
    o.side = 1;
    o.volume = 100;
    o.price = 1000;
    return o;
}

// Uses EXPECT because the function returns a value; on failure the test goes on with a partly
// parsed request.
biz_adapter::OrderRequest DecodeOrder(const zor::Htpp& env) {
    biz_adapter::OrderRequest req;
    EXPECT_TRUE(req.ParseFromString(env.data()));
    return req;
}

// The order path sends the header from bytes kept per thread, in front of
// its own: they must be exactly what SendReq writes into the request.
TEST_F(Templates, OrderBytesAreThoseOfTheTemplate) {
    // The new link version makes the first Order read the link values and build its kept header.
    s_.link->values_version = NextValuesVersion();
    OrderReq o = OrderOn("SH.600000");
    // Round 0 builds the kept header and round 1 sends from it; both must match SendReq byte for
    // byte.
    for (int round = 0; round < 2; ++round) {  // built, then reused
        ASSERT_EQ(s_.session->Order(&o, 5), 0);
        const zor::Htpp by_order = s_.link->LastSent();
        biz_adapter::OrderRequest plain;
        *plain.mutable_detail() = DecodeOrder(by_order).detail();
        // The same seqno and the order's own GUID are passed, so the two envelopes can differ only
        // in what the templates build.
        ASSERT_EQ(SendReq(s_.session.get(), plain, 900004, 5, by_order.msg_guid().c_str()), 0);
        const zor::Htpp by_template = s_.link->LastSent();
        EXPECT_EQ(by_order.data(), by_template.data());
        EXPECT_EQ(by_order.SerializeAsString(), by_template.SerializeAsString());
        // The detail copied from the order path holds the secuid of the slot whose market is "sh",
        // chosen for the SH symbol.
        EXPECT_EQ(plain.detail().secuid(), "A111");  // the "sh" entry
    }
}

// A new login block, a new identity from a login call and new link values
// each reach the next order of a thread that sent with the old ones.
TEST_F(Templates, ChangedLoginStateReachesTheNextOrder) {
    s_.link->values_version = NextValuesVersion();
    OrderReq o = OrderOn("SH.600000");
    ASSERT_EQ(s_.session->Order(&o, 1), 0);
    ASSERT_EQ(DecodeOrder(s_.link->LastSent()).fix_param().account_id(), "8001");

    // Changes account id, server id and slot 1's secuid in one update; the next order must show
    // all three, including in the route's user_key.
    s_.session->UpdateLoginState([](LoginState& st) {
        snprintf(st.login_rsp.account_id, sizeof(st.login_rsp.account_id), "%s", "9009");
        st.login_rsp.gt_serverid[0] = '\0';
        snprintf(st.login_rsp.accounts[1].secuid, sizeof(st.login_rsp.accounts[1].secuid), "%s",
                 "A999");
    });
    ASSERT_EQ(s_.session->Order(&o, 2), 0);
    zor::Htpp env = s_.link->LastSent();
    biz_adapter::OrderRequest sent = DecodeOrder(env);
    EXPECT_EQ(sent.fix_param().account_id(), "9009");
    EXPECT_EQ(sent.fix_param().secuid(), "A999");
    EXPECT_EQ(sent.detail().secuid(), "A999");
    EXPECT_EQ(env.route().user_key(), "12_0101_9009");
    EXPECT_TRUE(env.gt_serverid().empty());
    EXPECT_TRUE(env.route().gt_serverid().empty());

    // A login call stores a new identity directly.
    AccountInfo a = TestAccount();
    snprintf(a.account_id, sizeof(a.account_id), "%s", "7007");
    snprintf(a.account_pwd, sizeof(a.account_pwd), "%s", "newpw");
    // Login stores the account, password and terminal text given here, and the next order carries
    // them with no version bump.
    ASSERT_EQ(s_.session->Login("127.0.0.1", 9000, &a, "TERM2"), 0);
    ASSERT_EQ(s_.session->Order(&o, 3), 0);
    sent = DecodeOrder(s_.link->LastSent());
    EXPECT_EQ(sent.fix_param().account_id(), "7007");
    EXPECT_EQ(sent.fix_param().account_pwd(), "newpw");
    EXPECT_EQ(sent.fix_param().terminal_info(), "TERM2");

    // New link values after a gateway login.
    s_.link->peer_ip = "172.16.0.9";
    s_.link->operway = "7";
    // Only after the version moves are the new peer IP and operway read; the port stays 40001.
    s_.link->values_version = NextValuesVersion();
    ASSERT_EQ(s_.session->Order(&o, 4), 0);
    sent = DecodeOrder(s_.link->LastSent());
    EXPECT_EQ(sent.fix_param().access_sys_info(),
              "IIP:172.16.0.9;IPORT:40001;LIP:192.168.1.10;MAC:00:11:22:33:44:55");
    EXPECT_EQ(sent.fix_param().operway(), "7");
}

// One thread alternating between two sessions sends each one's header.
TEST_F(Templates, TwoSessionsOnOneThreadKeepTheirOwnHeaders) {
    // A second session with its own link; its slot 0 with market SH gives it the secuid X555.
    SessionUnderTest other;
    other.session->UpdateLoginState([](LoginState& st) {
        snprintf(st.login_rsp.account_id, sizeof(st.login_rsp.account_id), "%s", "5005");
        SetEntry(&st.login_rsp.accounts[0], "SH", "X555", '0', '0');
    });
    s_.link->values_version = NextValuesVersion();
    other.link->values_version = NextValuesVersion();
    OrderReq o = OrderOn("SH.600000");
    // Three rounds alternate the two sessions on one thread, so each must find its own kept header
    // every time and never the other's.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(s_.session->Order(&o, 1), 0);
        ASSERT_EQ(other.session->Order(&o, 1), 0);
        biz_adapter::OrderRequest mine = DecodeOrder(s_.link->LastSent());
        biz_adapter::OrderRequest theirs = DecodeOrder(other.link->LastSent());
        EXPECT_EQ(mine.fix_param().account_id(), "8001");
        EXPECT_EQ(mine.detail().secuid(), "A111");
        EXPECT_EQ(theirs.fix_param().account_id(), "5005");
        EXPECT_EQ(theirs.detail().secuid(), "X555");
    }
}

// Orders on several threads while the login block is replaced: every order
// carries one block whole (header, route and account lookup agree), never
// a mix of two.
TEST_F(Templates, OrdersDuringARelogCarryOneBlockWhole) {
    s_.link->values_version = NextValuesVersion();
    // Returns an update that sets the account and slot 1's secuid together, the secuid being "S"
    // plus the account, so a mixed block shows up as a mismatch.
    auto block = [](const char* account, const char* secuid) {
        return [account, secuid](LoginState& st) {
            snprintf(st.login_rsp.account_id, sizeof(st.login_rsp.account_id), "%s", account);
            SetEntry(&st.login_rsp.accounts[1], "SH", secuid, '0', '0');
        };
    };
    std::atomic<bool> stop{false};
    // Alternates the two blocks until stop is set; i starts at 0, so the first block written is
    // 2222.
    std::thread writer([&] {
        for (int i = 0; !stop.load(); ++i)
            s_.session->UpdateLoginState(i % 2 ? block("1111", "S1111") : block("2222", "S2222"));
    });
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&] {
            OrderReq o = OrderOn("SH.600000");
            // Four threads send 300 orders each; ASSERT_EQ here only ends that thread's lambda.
            for (int i = 0; i < 300; ++i) ASSERT_EQ(s_.session->Order(&o, 1), 0);
        });
    }
    for (auto& t : senders) t.join();
    // stop is set only after the senders finish, so blocks keep being replaced for the whole run.
    stop = true;
    writer.join();
    for (const zor::Htpp& env : s_.link->Sent()) {
        biz_adapter::OrderRequest sent = DecodeOrder(env);
        const std::string& account = sent.fix_param().account_id();
        if (account == "8001") continue;  // sent before the writer's first block
        // The route's user_key, the header secuid and the detail secuid must all belong to the
        // same block as the account id.
        EXPECT_EQ(env.route().user_key(), "12_0101_" + account);
        EXPECT_EQ(sent.fix_param().secuid(), "S" + account);
        EXPECT_EQ(sent.detail().secuid(), "S" + account);
    }
}

}  // namespace
}  // namespace ZOR

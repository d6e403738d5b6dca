#include "3rd_tdapi/session/login_mapping.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <string>

#include "3rd_tdapi/session/server_text.h"
#include "session_fixture.h"

namespace ZOR {
namespace {

using testing_support::RunCommand;

TEST(AccountServerQuery, FundIdForms) {
    struct {
        const char* org;
        const char* account;
        const char* fundid;
    } const rows[] = {
        {"12", "8001", "0300120000008001"},
        {"1234", "1234567890", "0312341234567890"},  // 10 characters: numeric form
        {"12", "9999999999", "0300129999999999"},    // above 2147483647, still exact
        {"12", "3000000000", "0300123000000000"},
        {"12", "12345678901", "0312345678901"},  // 11 characters: unchanged
        {"7", "ABC", "0300070000000000"},        // not numeric reads as 0
        {"1", "1234567890123456", "031234567890123456"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(AccountServerFundId(r.org, r.account), r.fundid) << r.account;
    // Long ids are cut to 31 characters.
    EXPECT_EQ(AccountServerFundId("1", std::string(40, '9')), "03" + std::string(29, '9'));
}

TEST(AccountServerQuery, BodyIsWhatPythonJsonDumpsGives) {
    struct {
        const char* branch;
        const char* org;
        const char* account;
    } const rows[] = {
        {"0101", "12", "8001"},
        {"a\"b\\c/d", "99", "12345678901"},  // quoting and escapes
        {"", "0", "0"},
    };
    for (const auto& r : rows) {
        std::string fundid = AccountServerFundId(r.org, r.account);
        std::string body = AccountServerQueryBody(r.branch, fundid);
        std::string script = std::string(ZOR_PYTHON) +
                             " -c 'import json,sys; a=sys.stdin.read().split(\"\\n\"); "
                             "sys.stdout.write(json.dumps({\"branch_no\": a[0], \"fundid\": a[1]}, "
                             "separators=(\",\", \":\")))'";
        int status = -1;
        std::string expected = RunCommand(script, std::string(r.branch) + "\n" + fundid, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(body, expected);
    }
    EXPECT_EQ(AccountServerQueryBody("0101", AccountServerFundId("12", "8001")),
              "{\"branch_no\":\"0101\",\"fundid\":\"0300120000008001\"}");
}

TEST(AccountServerAnswer, KeysMissingOrOfTheWrongKind) {
    AccountServerAnswer a = ParseAccountServerAnswer(
        "[{\"gt_serverid\":\"040021234\",\"gt_sysnodeid\":\"40\",\"asset_prop\":\"0x\","
        "\"gt_clearchange_flag\":\"Y\",\"gt_tradechange_flag\":\"N\"},{\"gt_sysnodeid\":\"3\"}]");
    EXPECT_TRUE(a.valid);
    EXPECT_EQ(a.gt_serverid, "04002123");  // at most 8 characters
    EXPECT_EQ(a.gt_sysnodeid, 40);
    EXPECT_EQ(a.asset, '0');
    EXPECT_EQ(a.gt_clearchange_flag, 'Y');
    EXPECT_EQ(a.gt_tradechange_flag, 'N');
    EXPECT_EQ(a.missing_count, 0);

    AccountServerAnswer b = ParseAccountServerAnswer(
        "[{\"gt_sysnodeid\":40,\"asset_prop\":\"\",\"gt_serverid\":\"S\"}]");
    EXPECT_TRUE(b.valid);
    EXPECT_EQ(b.gt_sysnodeid, 0);
    EXPECT_EQ(b.asset, 0);
    EXPECT_EQ(b.gt_clearchange_flag, ' ');
    ASSERT_EQ(b.missing_count, 4);
    EXPECT_EQ(b.missing[0], "gt_sysnodeid");
    EXPECT_EQ(b.missing[3], "gt_tradechange_flag");

    AccountServerAnswer c = ParseAccountServerAnswer("[42]");  // not an object: every key missing
    EXPECT_TRUE(c.valid);
    EXPECT_EQ(c.missing_count, 5);

    for (const char* broken : {"", "[]", "{}", "[{", "\"x\""}) {
        AccountServerAnswer d = ParseAccountServerAnswer(broken);
        EXPECT_FALSE(d.valid) << broken;
    }
    EXPECT_NE(ParseAccountServerAnswer("[{").parse_error, 0);
    EXPECT_EQ(ParseAccountServerAnswer("[]").parse_error, 0);
}

// The server id goes back in every envelope: its 8 bytes end between two
// UTF-8 characters, never inside one (a cut character would make every
// envelope unreadable), and a NUL escaped in the text ends it. A text that
// is not UTF-8 once decoded (raw bytes, a lone surrogate's escape) is not
// kept but named, also when the bad bytes lie beyond the cut.
TEST(AccountServerAnswer, ServerIdIsCutBetweenCharacters) {
    struct {
        const char* id;       // as the JSON text holds it
        const char* kept;     // what the session keeps
        const char* invalid;  // the key named as not UTF-8
    } const rows[] = {
        {"04002123", "04002123", nullptr},
        {"040021234", "04002123", nullptr},
        {"服务01", "服务01", nullptr},         // 8 bytes: whole
        {"服务器01", "服务", nullptr},         // 器 takes bytes 7 to 9
        {"0服务器", "0服务", nullptr},         // 器 takes bytes 8 to 10
        {"01服务器", "01服务", nullptr},       // the cut falls between 务 and 器
        {"a\\u0000b", "a", nullptr},
        {"S\\ud83d\\ude00", "S\xF0\x9F\x98\x80", nullptr},  // a surrogate pair: one character
        {"S\\udc00", "", "gt_serverid"},                      // decodes to ED B0 80
        {"S\xC4\xE3\xBA\xC3", "", "gt_serverid"},           // GBK bytes
        {"04002123\xFF", "", "gt_serverid"},
    };
    for (const auto& r : rows) {
        AccountServerAnswer a = ParseAccountServerAnswer(std::string("[{\"gt_serverid\":\"") + r.id + "\"}]");
        EXPECT_EQ(a.gt_serverid, r.kept) << r.id;
        EXPECT_STREQ(a.invalid_text, r.invalid) << r.id;
        EXPECT_TRUE(a.valid) << r.id;
    }
}

// The answer comes from the peer and may nest as deep as its size allows: the
// reader keeps its state on the heap, so a thread with a small stack (the
// network thread's is not larger than the answer is deep) reads it whole.
TEST(AccountServerAnswer, DeepNestingDoesNotExhaustTheStack) {
    struct Run {
        std::string json;
        AccountServerAnswer answer;
        static void* Parse(void* arg) {
            auto* r = static_cast<Run*>(arg);
            r->answer = ParseAccountServerAnswer(r->json);
            return nullptr;
        }
    };
    const size_t depth = 200000;
    Run closed{std::string(depth, '[') + std::string(depth, ']'), {}};
    Run open{std::string(depth, '['), {}};
    for (Run* r : {&closed, &open}) {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, 256 * 1024);
        pthread_t t;
        ASSERT_EQ(pthread_create(&t, &attr, &Run::Parse, r), 0);
        pthread_join(t, nullptr);
        pthread_attr_destroy(&attr);
    }
    EXPECT_TRUE(closed.answer.valid);  // a list whose first element is no object
    EXPECT_EQ(closed.answer.missing_count, 5);
    EXPECT_FALSE(open.answer.valid);
    EXPECT_NE(open.answer.parse_error, 0);
}

TEST(LoginMapping, AssetAndNodeTables) {
    EXPECT_EQ(AssetPropToAccountType('0'), 1);
    EXPECT_EQ(AssetPropToAccountType('1'), 4);
    EXPECT_EQ(AssetPropToAccountType('a'), 3);
    EXPECT_EQ(AssetPropToAccountType('A'), 0);
    struct {
        int node;
        char asset;
        const char* server;
        int type;
    } const rows[] = {
        {3, 'x', "", 1},       {39, '0', "", 27},  {40, '0', "04001xx", 23}, {40, '0', "04002", 10},
        {40, '0', "0400", 11}, {200, '1', "", 11}, {96, '0', "", 8},         {96, '1', "", 9},
        {96, 'a', "", 10},     {96, 'z', "", 27},  {97, '0', "", 5},         {97, '1', "", 2},
        {97, 'a', "", 27},     {98, '0', "", 4},   {98, '1', "", 2},         {99, '0', "", 3},
        {99, '1', "", 2},      {99, 'q', "", 27},  {1, '0', "", 0},          {41, '0', "04001", 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(TradeSystemTypeFromNode(r.node, r.asset, r.server), r.type)
            << r.node << " " << r.asset;
}

// ---- a server text passed back: its kept original by the application's copy ----

const char kNoGbkForm[] = "\xF0\x9F\x98\x80";   // U+1F600: no GBK form
const char kNoGbkForm2[] = "\xF0\x9F\x98\x81";  // U+1F601: none either

std::string GbkOf(const std::string& utf8) {
    int status = -1;
    std::string out = RunCommand("iconv -f UTF-8 -t CP936", utf8, &status);
    EXPECT_EQ(status, 0) << utf8;
    return out;
}

template <size_t N>
void PutKept(char (&dst)[N], const std::string& text) {
    ASSERT_LT(text.size(), N);
    memcpy(dst, text.c_str(), text.size() + 1);
}

// A login block as the session keeps it: the server's texts in UTF-8.
LoginRsp KeptBlock() {
    LoginRsp b{};
    PutKept(b.cust_id, std::string("客") + kNoGbkForm);
    PutKept(b.accounts[0].secuid, std::string("A") + kNoGbkForm);
    PutKept(b.accounts[1].secuid, std::string("股") + kNoGbkForm);
    PutKept(b.accounts[2].secuid, std::string("股") + kNoGbkForm2);
    PutKept(b.accounts[3].secuid, "B?");
    PutKept(b.accounts[4].secuid, "C?");
    // accounts[5] is free: the lists are searched past it.
    PutKept(b.accounts[6].secuid, std::string("D") + kNoGbkForm);
    PutKept(b.ext_accounts[0].secuid, std::string("C") + kNoGbkForm);
    PutKept(b.ext_accounts[1].secuid, std::string("D") + kNoGbkForm);
    PutKept(b.ext_accounts[2].secuid, std::string("客") + kNoGbkForm2);
    PutKept(b.accounts[0].fund_id, std::string("E") + kNoGbkForm);
    return b;
}

TEST(FindKeptOriginal, ACopyNamesTheOneKeptTextOfItsKind) {
    const LoginRsp kept = KeptBlock();
    const struct {
        const char* name;
        KeptKind kind;
        std::string copy;
        KeptMatch want;
        std::string original;  // when kOne
    } rows[] = {
        {"pure ASCII copy", KeptKind::kSecuid, "A?", KeptMatch::kOne, std::string("A") + kNoGbkForm},
        {"two accounts share the copy", KeptKind::kSecuid, GbkOf("股") + "?", KeptMatch::kSeveral, ""},
        {"an ASCII account is its own copy", KeptKind::kSecuid, "B?", KeptMatch::kOne, "B?"},
        {"ASCII account and another's copy", KeptKind::kSecuid, "C?", KeptMatch::kSeveral, ""},
        {"the same account in both lists", KeptKind::kSecuid, "D?", KeptMatch::kOne, std::string("D") + kNoGbkForm},
        {"a fund id is no secuid", KeptKind::kSecuid, "E?", KeptMatch::kNone, ""},
        {"a copy of nothing kept", KeptKind::kSecuid, GbkOf("股乙"), KeptMatch::kNone, ""},
        {"a copy cut short", KeptKind::kSecuid, "A", KeptMatch::kNone, ""},
        {"the customer id, not a secuid with its copy", KeptKind::kCustId, GbkOf("客") + "?", KeptMatch::kOne, std::string("客") + kNoGbkForm},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::string out = "untouched";
        EXPECT_EQ(FindKeptOriginal(kept, r.kind, r.copy.data(), r.copy.size(), &out), r.want);
        EXPECT_EQ(out, r.want == KeptMatch::kOne ? r.original : "untouched");
    }
}

}  // namespace
}  // namespace ZOR

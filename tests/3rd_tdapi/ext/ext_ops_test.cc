// The checks every extended operation runs before anything else, over the
// fake link: request id 0 and a null request are refused with 14001 and
// nothing is sent, and no earlier failure of the thread survives a call.
#include <gtest/gtest.h>

#include <string>

#include "3rd_tdapi/session/error_info.h"
#include "ext_fixture.h"

namespace ZOR {
namespace ext_test {
namespace {

void SetStale() { SetErrorInfo(GetLastErrorInfo(), 999, "stale failure"); }

// After a call: the thread's record is the call's own outcome.
void ExpectOwnOutcome(int rc, const char* op) {
    ErrorInfo* e = GetLastErrorInfo();
    if (rc == 0) {
        EXPECT_EQ(e->errcode, 0) << op;
        EXPECT_STREQ(e->errmsg, "") << op;
    } else {
        EXPECT_EQ(e->errcode, rc) << op;
        EXPECT_STRNE(e->errmsg, "stale failure") << op;
    }
}

void ExpectRefused(int rc, const char* text, const char* op) {
    EXPECT_EQ(rc, kErrInvalidParam) << op;
    EXPECT_EQ(GetLastErrorInfo()->errcode, kErrInvalidParam) << op;
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, text) << op;
}

TEST(ExtOperations, RequestIdZeroAndNullRequestAreRefusedBeforeAnythingIsSent) {
    ExtApiUnderTest t;
    ExtTraderApi* api = t.api;
    int ops = 0, with_req = 0;
#define ZOR_EXT_OP_REQ(Slot, Name, Req)                                                   \
    {                                                                                     \
        ++ops, ++with_req;                                                                \
        Req req{};                                                                        \
        SetStale();                                                                       \
        ExpectRefused(api->Name(&req, 0), "Invalid param, request_id:0", #Name);          \
        SetStale();                                                                       \
        ExpectRefused(api->Name(nullptr, 7), "Invalid param, req is null", #Name);        \
    }
#define ZOR_EXT_OP_TERM(Slot, Name, Req)                                                  \
    {                                                                                     \
        ++ops, ++with_req;                                                                \
        Req req{};                                                                        \
        SetStale();                                                                       \
        ExpectRefused(api->Name(&req, 0, "T1"), "Invalid param, request_id:0", #Name);    \
        SetStale();                                                                       \
        ExpectRefused(api->Name(nullptr, 7, nullptr), "Invalid param, req is null", #Name); \
    }
#define ZOR_EXT_OP_ID(Slot, Name)                                                \
    {                                                                            \
        ++ops;                                                                   \
        SetStale();                                                              \
        ExpectRefused(api->Name(0), "Invalid param, request_id:0", #Name);       \
    }
#include "ext_op_rows.inc"
#undef ZOR_EXT_OP_REQ
#undef ZOR_EXT_OP_TERM
#undef ZOR_EXT_OP_ID
    EXPECT_EQ(ops, 125);
    EXPECT_EQ(with_req, 120);
    EXPECT_TRUE(t.link->Sent().empty());
}

// The operations that take the request id alone pass their checks here: their
// outcome (sent, or refused by a later check) replaces an earlier failure.
TEST(ExtOperations, NoEarlierFailureSurvivesACall) {
    ExtApiUnderTest t;
    ExtTraderApi* api = t.api;
#define ZOR_EXT_OP_REQ(Slot, Name, Req)
#define ZOR_EXT_OP_TERM(Slot, Name, Req)
#define ZOR_EXT_OP_ID(Slot, Name)            \
    {                                        \
        SetStale();                          \
        ExpectOwnOutcome(api->Name(9), #Name); \
    }
#include "ext_op_rows.inc"
#undef ZOR_EXT_OP_REQ
#undef ZOR_EXT_OP_TERM
#undef ZOR_EXT_OP_ID
}

// Before the gateway login every operation fails on the session check.
TEST(ExtOperations, SessionCheckComesFirst) {
    ExtApiUnderTest t;
    t.link->connected = false;
    ExtTraderApi* api = t.api;
#define ZOR_EXT_OP_REQ(Slot, Name, Req) EXPECT_EQ(api->Name(nullptr, 3), kErrNotConnected) << #Name;
#define ZOR_EXT_OP_TERM(Slot, Name, Req) \
    EXPECT_EQ(api->Name(nullptr, 3, nullptr), kErrNotConnected) << #Name;
#define ZOR_EXT_OP_ID(Slot, Name) EXPECT_EQ(api->Name(3), kErrNotConnected) << #Name;
#include "ext_op_rows.inc"
#undef ZOR_EXT_OP_REQ
#undef ZOR_EXT_OP_TERM
#undef ZOR_EXT_OP_ID
    EXPECT_TRUE(t.link->Sent().empty());
}

}  // namespace
}  // namespace ext_test
}  // namespace ZOR

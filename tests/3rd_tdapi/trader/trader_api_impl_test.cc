// The stock and credit interface object over a fake gateway link: its
// senders, its dispatcher, the pending-GUID routing of 900055, the session
// check every operation starts with, and what happens without a callback
// object.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/trader/trader_messages.h"
#include "3rd_tdapi/transport/process_state.h"
#include "biz_adapter.pb.h"
#include "microservice.pb.h"
#include "trader_fixture.h"

namespace ZOR {
namespace trader_test {
namespace {

// ---------------------------------------------------------------- senders

// The 46 requests the interface builds itself, with the message type each
// travels under.
const std::map<std::string, int> kRequestTypes = {
    {"biz_adapter.QueryETFBasicInfoRequest", 900032},
    {"biz_adapter.QueryETFBasketInfoRequest", 900034},
    {"biz_adapter.QueryIPOStockRequest", 900036},
    {"biz_adapter.QueryIPOMaxPurchaseRequest", 900042},
    {"biz_adapter.QueryHKRateRequest", 900044},
    {"biz_adapter.QueryHKStockRequest", 900046},
    {"biz_adapter.QueryHKFundRequest", 900048},
    {"biz_adapter.QueryHKMinPriceUnitRequest", 900050},
    {"biz_adapter.QueryHKTradeCalendarRequest", 900052},
    {"biz_adapter.CreditNoTradeRequest", 900054},
    {"biz_adapter.CreditPayBackRequest", 900056},
    {"biz_adapter.QueryCreditStockRequest", 900058},
    {"biz_adapter.QueryCreditAssetsRequest", 900060},
    {"biz_adapter.QueryCreditFinanceRequest", 900062},
    {"biz_adapter.QueryCreditShortsellRequest", 900064},
    {"biz_adapter.QueryCreditRepayAmountRequest", 900066},
    {"biz_adapter.QueryCreditRepayStockRequest", 900068},
    {"biz_adapter.QueryOrderMaxCountRequest", 900072},
    {"biz_adapter.QueryStockHolderAccountLevelRequest", 900090},
    {"biz_adapter.QueryCreditMortgageHoldRequest", 900094},
    {"biz_adapter.ExtendLockSecurityRequest", 900098},
    {"biz_adapter.QueryLockSecurityDetailRequest", 900106},
    {"biz_adapter.QueryLockSecurityExtensionRequest", 900108},
    {"biz_adapter.AppointContractDirectRepayRequest", 900112},
    {"biz_adapter.TransferFundBetweenSecuidsRequest", 900122},
    {"biz_adapter.QueryCreditSecurityQtyRequest", 900176},
    {"biz_adapter.QueryETFTradeListRequest", 900180},
    {"biz_adapter.QueryCreditDebtsCollectRequest", 900184},
    {"biz_adapter.QueryCustMarginAvlRequest", 900186},
    {"biz_adapter.QueryCreditStkLockRequest", 900188},
    {"biz_adapter.QueryCreditContractRequest", 900190},
    {"biz_adapter.QueryCreditPreMaturityDebtsRequest", 900192},
    {"biz_adapter.CreditDebtsDelayApplyRequest", 900194},
    {"biz_adapter.QueryCreditDebtsDelayApplyResultRequest", 900196},
    {"biz_adapter.QueryCreditVoteRequest", 900202},
    {"biz_adapter.QueryCreditVoteCountRequest", 900204},
    {"biz_adapter.QuerySecurityBaseInfoRequest", 900208},
    {"biz_adapter.QueryVotingProposalRequest", 900210},
    {"biz_adapter.QueryCreditDebtsFlowRequest", 900212},
    {"biz_adapter.AppointContractSellStockRepayRequest", 900216},
    {"biz_adapter.QueryCreditDebtsRequest", 900224},
    {"biz_adapter.QueryCreditAssetFlowRequest", 900228},
    {"biz_adapter.QueryStkConcentrationRequest", 900231},
    {"biz_adapter.QueryFundMaxWithdrawRequest", 900261},
    {"biz_adapter_boost.QueryNetVoteOrderRequest", 920006},
    {"biz_adapter_boost.ETFSubscriptCancelRequest", 920024},
};

// Each row of ZOR_TRADER_REQUEST_ROWS is sent once as a default-built message, and the last
// envelope on the fake link is kept under the message's full type name. The result is then checked
// against kRequestTypes for type, header and payload.
TEST(TraderSenders, EveryRequestTravelsUnderItsTypeWithTheSessionHeader) {
    ApiUnderTest t;
    std::map<std::string, zor::Htpp> sent;
    // Pre-incremented inside the macro, so the first request goes out with id 101 and every later
    // one is higher; that is why the seqno check below only asks for more than 100.
    int request_id = 100;
// Stringizing ns and Name builds keys such as "biz_adapter.QueryHKRateRequest", which must match
// kRequestTypes exactly. On a failed send the ASSERT streams the row name and leaves the test.
#define ZOR_SEND_ROW(ns, Name)                                                            \
    {                                                                                     \
        ns::Name##Request msg;                                                            \
        ASSERT_EQ(SendReq(&t.api->session(), msg, ns::k##Name##Request, ++request_id), 0) \
            << #Name;                                                                     \
        sent[#ns "." #Name "Request"] = t.link->LastSent();                               \
    }
    // One block per row; a row with no entry in kRequestTypes makes the size check fail, and a
    // missing row shows up as a count of 0 in the loop.
    ZOR_TRADER_REQUEST_ROWS(ZOR_SEND_ROW)
#undef ZOR_SEND_ROW

    ASSERT_EQ(sent.size(), kRequestTypes.size());
    // Pairs of full type name and serialized data, in the sorted order of kRequestTypes, so one
    // batch decode can check every payload.
    std::vector<std::pair<std::string, std::string>> items;
    for (const auto& [type_name, msgtype] : kRequestTypes) {
        SCOPED_TRACE(type_name);
        // Checked before the lookup because std::map::operator[] on the next line would otherwise
        // insert an empty envelope for an unsent type.
        ASSERT_EQ(sent.count(type_name), 1u);
        const zor::Htpp& env = sent[type_name];
        EXPECT_EQ(env.msgtype(), msgtype);
        // Only a lower bound: the seqno is tied to the request ids handed out above, all of which
        // exceed 100.
        EXPECT_GT(env.seqno(), 100);
        EXPECT_EQ(env.destid(), "axqfs5qh");
        // The message GUID has a fixed length of 32 characters.
        EXPECT_EQ(env.msg_guid().size(), 32u);
        items.emplace_back(type_name, env.data());
    }
    // The data decodes as that class, with the header filled from the login block.
    std::vector<std::string> decoded = PythonDecode(
        items, "type(m).DESCRIPTOR.full_name, m.fix_param.account_id, m.fix_param.cust_orgid");
    // The decoder gives one line per item in the same order, so index i pairs with items[i].
    ASSERT_EQ(decoded.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(decoded[i], items[i].first + " 10001234 0001");
    // protoc as a second, independent decoder of one of them.
    std::string text = ProtocDecode("biz_adapter_boost.ETFSubscriptCancelRequest",
                                    sent["biz_adapter_boost.ETFSubscriptCancelRequest"].data());
    EXPECT_NE(text.find("account_id: \"10001234\""), std::string::npos) << text;
}

// ---------------------------------------------------------------- dispatcher

// Every answer type of the interface and the callback it must reach.
struct ImplAnswerRow {
    int msgtype;
    const char* callback;
    bool micro_service;
};
// 73 rows, a count the dispatch test asserts. 900025 and 900031 both land on OnQueryPositionRsp,
// and 900181 lands on OnQueryTradeRsp. Every 910xxx row is a micro-service row; the two 920xxx
// rows are not.
const ImplAnswerRow kAnswers[] = {
    {900023, "OnQueryFundRsp", false},
    {900025, "OnQueryPositionRsp", false},
    {900031, "OnQueryPositionRsp", false},
    {900033, "OnQueryETFBasicInfoRsp", false},
    {900035, "OnQueryETFBasketInfoRsp", false},
    {900037, "OnQueryIPOStockRsp", false},
    {900043, "OnQueryIPOMaxPurchaseRsp", false},
    {900045, "OnQueryHKRateRsp", false},
    {900047, "OnQueryHKStockRsp", false},
    {900049, "OnQueryHKFundRsp", false},
    {900051, "OnQueryHKMinPriceUnitRsp", false},
    {900053, "OnQueryHKTradeCalendarRsp", false},
    {900055, "OnCreditNoTradeRsp", false},
    {900057, "OnCreditPayBackRsp", false},
    {900059, "OnQueryCreditStockRsp", false},
    {900061, "OnQueryCreditAssetsRsp", false},
    {900063, "OnQueryCreditFinanceRsp", false},
    {900065, "OnQueryCreditShortsellRsp", false},
    {900067, "OnQueryCreditRepayAmountRsp", false},
    {900069, "OnQueryCreditRepayStockRsp", false},
    {900073, "OnQueryOrderMaxCountRsp", false},
    {900091, "OnQueryStockHolderAccountLevelRsp", false},
    {900095, "OnQueryCreditMortgageHoldRsp", false},
    {900099, "OnExtendLockSecurityRsp", false},
    {900107, "OnQueryLockSecurityDetailRsp", false},
    {900109, "OnQueryLockSecurityExtensionRsp", false},
    {900113, "OnAppointContractDirectRepayRsp", false},
    {900123, "OnTransferFundBetweenSecuidsRsp", false},
    {900177, "OnQueryCreditSecurityQtyRsp", false},
    {900181, "OnQueryTradeRsp", false},
    {900185, "OnQueryCreditDebtsCollectRsp", false},
    {900187, "OnQueryCustMarginAvlRsp", false},
    {900189, "OnQueryCreditStkLockRsp", false},
    {900191, "OnQueryCreditContractRsp", false},
    {900193, "OnQueryCreditPreMaturityDebtsRsp", false},
    {900195, "OnCreditDebtsDelayApplyRsp", false},
    {900197, "OnQueryCreditDebtsDelayApplyResultRsp", false},
    {900203, "OnQueryCreditVoteRsp", false},
    {900205, "OnQueryCreditVoteCountRsp", false},
    {900209, "OnQuerySecurityBaseInfoRsp", false},
    {900211, "OnQueryVotingProposalRsp", false},
    {900213, "OnQueryCreditDebtsFlowRsp", false},
    {900225, "OnQueryCreditDebtsRsp", false},
    {900229, "OnQueryCreditAssetFlowRsp", false},
    {900232, "OnQueryStkConcentrationRsp", false},
    {900262, "OnQueryFundMaxWithdrawRsp", false},
    {900274, "OnQueryTradeListTotalRsp", false},
    {910001, "OnQueryPHXXRsp", true},
    {910005, "OnQueryHisTranListRsp", true},
    {910007, "OnQueryMarkDeliveOrderRsp", true},
    {910009, "OnQueryStateOrderRsp", true},
    {910011, "OnQueryHisOrderListRsp", true},
    {910013, "OnBankSecTransferRsp", true},
    {910015, "OnQueryBankBalanceRsp", true},
    {910017, "OnQueryBankSecurTransferRsp", true},
    {910019, "OnQueryHisBankSecurTransRsp", true},
    {910021, "OnAvailableAmtTransferRsp", true},
    {910023, "OnQueryDayAdversInquireRsp", true},
    {910031, "OnQueryBankInfoRsp", true},
    {910033, "OnQueryZQXXRsp", true},
    {910041, "OnPasswordModifyRsp", true},
    {910043, "OnQueryOnlineVotingRightsRsp", true},
    {910045, "OnQueryOnlineVotingResultRsp", true},
    {910047, "OnQueryOnlineAvailableVotingNumRsp", true},
    {910053, "OnQueryHKHisOrderListRsp", true},
    {910063, "OnQueryExchangeListsNewRsp", true},
    {910075, "OnNetVotingOrderNewRsp", true},
    {910077, "OnCreditVoteNewRsp", true},
    {910081, "OnQueryMSCashRsp", true},
    {910083, "OnQueryMSPositionsRsp", true},
    {910085, "OnQueryMSCreditDebtsFlowRsp", true},
    {920007, "OnQueryNetVoteOrderRsp", false},
    {920025, "OnETFSubscriptCancelRsp", false},
};

// Rows are delivered one at a time with seqno 1 to 73 and back-end code 7000 plus seqno. For
// example, the third row (900031) goes out with seqno 3 and must arrive with request_id 3 and
// errcode 7003.
TEST(TraderDispatch, EveryAnswerTypeReachesItsCallbackOnce) {
    ApiUnderTest t;
    t.api->RegisterSpi(&t.spi);
    // Guards against a row being added or lost without the table and the dispatcher agreeing.
    ASSERT_EQ(sizeof(kAnswers) / sizeof(kAnswers[0]), 73u);
    int seqno = 0;
    for (const ImplAnswerRow& row : kAnswers) {
        SCOPED_TRACE(row.msgtype);
        // Cleared per row so Calls() holds only the call this delivery caused.
        t.spi.Clear();
        ++seqno;
        // A refused answer: the back end's code must reach the callback as is.
        zor::Htpp env = AnswerEnvelope(row.msgtype, seqno, 7000 + seqno, "refused");
        if (row.micro_service) {
            microservice::MicroServiceCommRsp ms;
            ms.set_callstatus(true);
            ms.set_errorcode("E77");
            ms.set_errorinfo("refused");
            ms.set_inner_param("608");  // the tag of the caller's own transfer query
            // Overwrites the envelope's data, so these rows carry only the micro-service message
            // and not the refused text.
            ms.SerializeToString(env.mutable_data());
        }
        t.Deliver(env);
        std::vector<Call> calls = t.spi.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, row.callback);
        // The request id handed to the callback is the envelope's seqno.
        EXPECT_EQ(calls[0].request_id, seqno);
        // A single refused answer is always the last one for its request.
        EXPECT_TRUE(calls[0].is_last);
        if (row.micro_service) {
            // For micro-service rows only a nonzero code is required; its exact value and text are
            // not pinned here.
            EXPECT_NE(calls[0].errcode, 0);  // the data is no micro-service answer
        } else {
            EXPECT_EQ(calls[0].errcode, 7000 + seqno);
            EXPECT_EQ(calls[0].errmsg, "refused");
        }
    }
}

// Both cases use 900061 and must reach OnQueryCreditAssetsRsp with an error code and the account
// id from the login block, never a code of 0.
TEST(TraderDispatch, AnswersCarryTheAccountHeadAndNeverAFakeSuccess) {
    ApiUnderTest t;
    t.api->RegisterSpi(&t.spi);
    struct Case {
        const char* name;
        zor::Htpp env;
        int code;
        std::string text_part;
    };
    zor::Htpp garbage = AnswerEnvelope(900061, 5, 0, "");
    // Bytes that do not parse as the answer message, to force the parse-failure path.
    garbage.set_data("\xff\xff\xff");
    const Case cases[] = {
        // A successful answer without a record is never passed on as an empty success.
        {"ok without records", AnswerEnvelope(900061, 4, 0, ""), 14020, ErrorText(14020)},
        {"unparsable", garbage, 14006, "Parse failed, seqno:5, msgtype:900061, cid:S1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.spi.Clear();
        t.Deliver(c.env);
        std::vector<Call> calls = t.spi.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "OnQueryCreditAssetsRsp");
        EXPECT_EQ(calls[0].errcode, c.code);
        EXPECT_NE(calls[0].errmsg.find(c.text_part), std::string::npos) << calls[0].errmsg;
        // The account head is filled even when the answer is an error.
        EXPECT_EQ(calls[0].account_id, "10001234");
    }
}

// Neither type has a dispatcher case. Each must only produce the log line with its seqno, GUID and
// cid, and no callback may be made.
TEST(TraderDispatch, TypesWithoutACaseAreLoggedAsUnsupportedAndDropped) {
    LogCapture log;
    ApiUnderTest t;
    t.api->RegisterSpi(&t.spi);
    // 900217 is what comes back when a 900216 request could not be sent; 900115 has no case either.
    for (int type : {900217, 900115}) {
        // The GUID is passed so that it appears in the logged line.
        t.Deliver(AnswerEnvelope(type, 9, 0, "", "abcdef"));
        EXPECT_TRUE(log.WaitFor("[TraderApi] Receive unsupported msgtype:" + std::to_string(type) +
                                ", seqno:9, msg_guid:abcdef, cid:S1"));
    }
    // Checked after both deliveries, so neither unsupported type produced a call.
    EXPECT_TRUE(t.spi.Calls().empty());
}

// Three phases: no registration at all, registration with null, then a real object. Only the null
// phase writes a log line, and only the last phase delivers.
TEST(TraderDispatch, WithoutACallbackObjectAnswersAreLoggedAndDropped) {
    LogCapture log;
    ApiUnderTest t;
    // Nothing registered: the session has no message callback and drops silently.
    t.Deliver(AnswerEnvelope(900033, 1, 0, ""));
    // Registered with null: the dispatcher is bound but has nobody to call.
    t.api->RegisterSpi(nullptr);
    // A distinct seqno and GUID let the log check match this delivery and not the first one.
    t.Deliver(AnswerEnvelope(900033, 2, 0, "", "feed01"));
    EXPECT_TRUE(
        log.WaitFor("TraderSpi callback object not register, seqno:2, msgtype:900033, "
                    "msg_guid:feed01, cid:S1"));
    EXPECT_TRUE(t.spi.Calls().empty());
    // Registering a real object afterwards delivers again.
    t.api->RegisterSpi(&t.spi);
    // Code 1 with text "x" is a refused answer, which still counts as exactly one callback.
    t.Deliver(AnswerEnvelope(900033, 3, 1, "x"));
    EXPECT_EQ(t.spi.Calls().size(), 1u);
}

// ---------------------------------------------------------------- 900055 and the pending-GUID map

CreditNoTradeReq StockReq(int16_t side) {
    // Zero-initialised so every text field not filled below is NUL-terminated.
    CreditNoTradeReq r{};
    strcpy(r.symbol, "SH.600000");
    strcpy(r.cl_order_id, "C1");
    r.side = side;
    r.volume = 100;
    return r;
}

// Two stock-back requests and one no-trade request are all sent as 900054. Only the stock-back
// GUIDs go into the pending map. A 900055 answer whose GUID is found reaches OnCreditStockBackRsp
// and removes the entry; any other answer reaches OnCreditNoTradeRsp.
TEST(TraderPendingGuids, StockBackAnswersInReverseOrderReachStockBack) {
    ApiUnderTest t;
    t.api->RegisterSpi(&t.spi);
    // Side 0 is passed in, yet the sent detail shows side 22, so CreditStockBack replaces the
    // caller's side.
    CreditNoTradeReq back = StockReq(0);
    // Side 24 is one of the two sides CreditNoTrade accepts (24 or 25).
    CreditNoTradeReq no_trade = StockReq(24);
    ASSERT_EQ(t.api->CreditStockBack(&back, 1), 0);
    std::string guid1 = t.link->LastSent().msg_guid();
    ASSERT_EQ(t.api->CreditStockBack(&back, 2), 0);
    std::string guid2 = t.link->LastSent().msg_guid();
    ASSERT_EQ(t.api->CreditNoTrade(&no_trade, 3), 0);
    zor::Htpp no_trade_env = t.link->LastSent();
    ASSERT_NE(guid1, guid2);
    // Only the two stock-back GUIDs are pending; the no-trade send adds no entry.
    EXPECT_EQ(t.api->pending_guids().Size(), 2u);

    // Both share the request type; the stock-back one always carries side 22.
    biz_adapter::CreditNoTradeRequest sent;
    // Sent()[0] is the first stock-back request, guid1.
    ASSERT_TRUE(sent.ParseFromString(t.link->Sent()[0].data()));
    EXPECT_EQ(t.link->Sent()[0].msgtype(), 900054);
    EXPECT_EQ(sent.detail().side(), 22);
    EXPECT_EQ(no_trade_env.msgtype(), 900054);

    // Answers arrive in reverse order of sending to show that routing depends on the GUID alone,
    // not on arrival order or seqno.
    t.Deliver(AnswerEnvelope(900055, 3, 0, "", no_trade_env.msg_guid()));
    t.Deliver(AnswerEnvelope(900055, 2, 0, "", guid2));
    t.Deliver(AnswerEnvelope(900055, 1, 0, "", guid1));
    std::vector<Call> calls = t.spi.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "OnCreditNoTradeRsp");
    EXPECT_EQ(calls[0].request_id, 3);
    EXPECT_EQ(calls[1].name, "OnCreditStockBackRsp");
    EXPECT_EQ(calls[1].request_id, 2);
    EXPECT_EQ(calls[2].name, "OnCreditStockBackRsp");
    EXPECT_EQ(calls[2].request_id, 1);
    for (const Call& c : calls) EXPECT_EQ(c.account_id, "10001234");
    // Each answered GUID is erased, so the map is empty once both stock-back answers are in.
    EXPECT_EQ(t.api->pending_guids().Size(), 0u);

    // A repeated answer with a GUID already answered goes to CreditNoTrade.
    t.spi.Clear();
    // guid1 is no longer pending, so the same answer now falls through to the no-trade callback.
    t.Deliver(AnswerEnvelope(900055, 1, 0, "", guid1));
    ASSERT_EQ(t.spi.Calls().size(), 1u);
    EXPECT_EQ(t.spi.Calls()[0].name, "OnCreditNoTradeRsp");
}

// 101 entries 11 seconds old plus one entry 1 second old make 102. The next CreditStockBack prunes
// the old ones, leaving "recent" and its own GUID, so 2. The cut-off age lies somewhere between 1
// and 11 seconds.
TEST(TraderPendingGuids, OldEntriesArePrunedPastAHundredButTheNewOneStays) {
    ApiUnderTest t;
    t.api->RegisterSpi(&t.spi);
    int64_t now = static_cast<int64_t>(time(nullptr));
    for (int i = 0; i < 101; ++i) t.api->pending_guids().Put("old" + std::to_string(i), now - 11);
    t.api->pending_guids().Put("recent", now - 1);
    CreditNoTradeReq back = StockReq(0);
    ASSERT_EQ(t.api->CreditStockBack(&back, 7), 0);
    EXPECT_EQ(t.api->pending_guids().Size(), 2u);  // "recent" and the new one
    // The new entry survives the prune, so its answer still routes to the stock-back callback.
    t.Deliver(AnswerEnvelope(900055, 7, 0, "", t.link->LastSent().msg_guid()));
    ASSERT_EQ(t.spi.Calls().size(), 1u);
    EXPECT_EQ(t.spi.Calls()[0].name, "OnCreditStockBackRsp");
}

TEST(TraderPendingGuids, AFailedSendKeepsTheEntryAndReturnsTheCode) {
    ApiUnderTest t;
    // Makes the fake link's send return 14011.
    t.link->send_result = 14011;
    CreditNoTradeReq back = StockReq(0);
    EXPECT_EQ(t.api->CreditStockBack(&back, 7), 14011);
    // The GUID stays in the map after the failed send, and the send's code is both returned and
    // kept as the last error.
    EXPECT_EQ(t.api->pending_guids().Size(), 1u);
    EXPECT_EQ(t.api->GetLastErrorInfo()->errcode, 14011);
}

// Each invalid request must return 14001 with the named text, send nothing and leave no pending
// GUID, so checks run before the GUID is recorded.
TEST(TraderPendingGuids, CreditRequestChecks) {
    ApiUnderTest t;
    struct Case {
        const char* name;
        bool stock_back;
        CreditNoTradeReq req;
        const char* text;
    };
    CreditNoTradeReq bad_side = StockReq(23);
    CreditNoTradeReq no_volume = StockReq(24);
    no_volume.volume = 0;
    CreditNoTradeReq bad_symbol = StockReq(25);
    strcpy(bad_symbol.symbol, "XX.1");
    const Case cases[] = {
        {"side", false, bad_side, "Invalid param, req.side:23 is not 24 or 25"},
        {"volume", true, no_volume, "Invalid param, req.volume:0 <= 0"},
        {"symbol", false, bad_symbol, "XX.1"},
    };
    // Each case is copied, so the calls receive the address of a non-const request.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        int rc = c.stock_back ? t.api->CreditStockBack(&c.req, 1) : t.api->CreditNoTrade(&c.req, 1);
        EXPECT_EQ(rc, 14001);
        EXPECT_NE(std::string(t.api->GetLastErrorInfo()->errmsg).find(c.text), std::string::npos)
            << t.api->GetLastErrorInfo()->errmsg;
    }
    // A null request is refused with its own fixed text.
    EXPECT_EQ(t.api->CreditNoTrade(nullptr, 1), 14001);
    EXPECT_STREQ(t.api->GetLastErrorInfo()->errmsg, "Invalid param, req is null");
    EXPECT_TRUE(t.link->Sent().empty());
    EXPECT_EQ(t.api->pending_guids().Size(), 0u);
}

// Put on an existing key replaces its time. EraseIf passes every key and time to the predicate.
// Erase of an absent key changes nothing.
TEST(PendingGuidMap, PutOverwritesAndEraseIfWalksAll) {
    PendingGuidMap m;
    m.Put("a", 1);
    m.Put("a", 5);
    m.Put("b", 2);
    EXPECT_EQ(m.Size(), 2u);
    // Removes entries whose time is below 3: "b" at 2 goes, while "a", overwritten to 5, stays.
    m.EraseIf([](const std::string&, int64_t t) { return t < 3; });
    EXPECT_TRUE(m.Contains("a"));
    EXPECT_FALSE(m.Contains("b"));  // "a" was overwritten to 5 and kept
    m.Erase("a");
    m.Erase("missing");
    EXPECT_EQ(m.Size(), 0u);
}

// ---------------------------------------------------------------- sell stock to repay (900216)

AppointContractSellStockRepayReq RepayReq() {
    // A request every check accepts; each test case changes one field from it.
    AppointContractSellStockRepayReq r{};
    r.order_date = 20240102;
    strcpy(r.order_id, "K1");
    strcpy(r.symbol, "SH.600000");
    r.order_type = 1;
    r.side = 2;
    r.volume = 100;
    r.price = 1000;
    return r;
}

// Each case breaks one item rule and expects the exact text, indexed as order[0]. The rules are:
// side 27 requires OrderType_LMT, order_type must lie in 1 to 15, the shhk market requires types 9
// to 11 while SH forbids them, side must lie in 1 to 118, and volume must not be 0.
TEST(TraderSellStockRepay, ItemChecksInOrder) {
    ApiUnderTest t;
    struct Case {
        const char* symbol;
        int16_t order_type, side;
        int64_t volume;
        const char* text;
    };
    const Case cases[] = {
        {"SH.600000", 2, 27, 100,
         "Invalid order[0], order_type:2 is not OrderType_LMT for order_side:27"},
        {"SH.600000", 16, 2, 100, "Invalid order[0], order_type:16 < 1 or order_type:16 > 15"},
        {"SH.600000", -1, 2, 100, "Invalid order[0], order_type:-1 < 1 or order_type:-1 > 15"},
        {"shhk.00700", 1, 2, 100, "Invalid order[0], order_type:1 must in [9,11] for market:shhk"},
        {"SH.600000", 10, 2, 100,
         "Invalid order[0], order_type:10 must not in [9,11] for market:SH"},
        {"SH.600000", 1, 0, 100, "Invalid order[0], side:0 < 1 or side:0 > 118"},
        {"SH.600000", 1, 2, 0, "Invalid order[0], volume:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AppointContractSellStockRepayReq r = RepayReq();
        strcpy(r.symbol, c.symbol);
        r.order_type = c.order_type;
        r.side = c.side;
        r.volume = c.volume;
        EXPECT_EQ(t.api->AppointContractSellStockRepay(&r, 1), 14001);
        EXPECT_STREQ(t.api->GetLastErrorInfo()->errmsg, c.text);
    }
    // Order date is checked too, under an "Invalid param" text rather than an order-item text.
    AppointContractSellStockRepayReq r = RepayReq();
    r.order_date = 0;
    EXPECT_EQ(t.api->AppointContractSellStockRepay(&r, 1), 14001);
    EXPECT_STREQ(t.api->GetLastErrorInfo()->errmsg, "Invalid param, order_date:0 <= 0");
    // No case reached the link.
    EXPECT_TRUE(t.link->Sent().empty());
}

TEST(TraderSellStockRepay, SendsWithoutAnyAnswerCallback) {
    LogCapture log;
    ApiUnderTest t;
    t.api->RegisterSpi(&t.spi);
    AppointContractSellStockRepayReq r = RepayReq();
    // The sent text shows exactly 32 'c' characters, so the copy stops at 32 when no NUL is found.
    memset(r.cl_order_id, 'c', sizeof(r.cl_order_id));  // no NUL: cut to 32 by the check
    ASSERT_EQ(t.api->AppointContractSellStockRepay(&r, 42), 0);
    zor::Htpp env = t.link->LastSent();
    EXPECT_EQ(env.msgtype(), 900216);
    // The envelope seqno is the request id passed in.
    EXPECT_EQ(env.seqno(), 42);
    std::string text = ProtocDecode("biz_adapter.AppointContractSellStockRepayRequest", env.data());
    EXPECT_NE(text.find("order_id: \"K1\""), std::string::npos) << text;
    EXPECT_NE(text.find("order_date: 20240102"), std::string::npos) << text;
    // The "SH." prefix becomes market 1 and the rest of the symbol becomes code "600000".
    EXPECT_NE(text.find("market: 1"), std::string::npos) << text;
    EXPECT_NE(text.find("code: \"600000\""), std::string::npos) << text;
    EXPECT_NE(text.find("cl_order_id: \"" + std::string(32, 'c') + "\""), std::string::npos)
        << text;
    // An order_uuid field is added even though the request never set one.
    EXPECT_NE(text.find("order_uuid: \""), std::string::npos) << text;
    // The failure answer the network thread would build (type + 1) has no callback.
    t.Deliver(AnswerEnvelope(900217, 42, 14003, "send failed"));
    EXPECT_TRUE(log.WaitFor("[TraderApi] Receive unsupported msgtype:900217, seqno:42"));
    EXPECT_TRUE(t.spi.Calls().empty());
}

// ---------------------------------------------------------------- session check

TEST(TraderSessionCheck, BeforeTheLinkIsUpEveryOperationReturns14009) {
    // With the link down, every operation returns 14009 with the server address in the text, sends
    // nothing and adds no pending GUID.
    ApiUnderTest t;
    // Marks the fake link as not connected.
    t.link->connected = false;
    CreditNoTradeReq credit = StockReq(24);
    AppointContractSellStockRepayReq repay = RepayReq();
    OrderReq order{};
    QueryETFBasicInfoReq etf{};
    struct Case {
        const char* name;
        std::function<int()> op;
    };
    const Case cases[] = {
        {"CreditNoTrade", [&] { return t.api->CreditNoTrade(&credit, 1); }},
        {"CreditStockBack", [&] { return t.api->CreditStockBack(&credit, 1); }},
        {"AppointContractSellStockRepay",
         [&] { return t.api->AppointContractSellStockRepay(&repay, 1); }},
        {"Order", [&] { return t.api->Order(&order, 1); }},
        {"QueryETFBasicInfo", [&] { return t.api->QueryETFBasicInfo(&etf, 1); }},
        {"QueryMSCash", [&] { return t.api->QueryMSCash(nullptr, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.op(), 14009);
        EXPECT_EQ(t.api->GetLastErrorInfo()->errcode, 14009);
        EXPECT_STREQ(t.api->GetLastErrorInfo()->errmsg,
                     "TraderApi not connected, server:127.0.0.1:9");
    }
    EXPECT_TRUE(t.link->Sent().empty());
    EXPECT_EQ(t.api->pending_guids().Size(), 0u);
}

TEST(TraderSessionCheck, RequestIdZeroIsRefusedAndALaterCallClearsTheRecord) {
    ApiUnderTest t;
    CreditNoTradeReq credit = StockReq(24);
    // Request id 0 is refused with 14001 before anything is sent.
    EXPECT_EQ(t.api->CreditNoTrade(&credit, 0), 14001);
    EXPECT_STREQ(t.api->GetLastErrorInfo()->errmsg, "Invalid param, request_id:0");
    EXPECT_TRUE(t.link->Sent().empty());
    // A later successful call clears the thread's record.
    EXPECT_EQ(t.api->CreditNoTrade(&credit, 6), 0);
    EXPECT_EQ(t.api->GetLastErrorInfo()->errcode, 0);
}

// ---------------------------------------------------------------- statics

TEST(TraderStatics, VersionAndReconnectSettings) {
    // The version text is fixed.
    EXPECT_STREQ(TraderApi::GetApiVersion(), "ZOR.TraderApi.V2.3.6, build: 2022-09-16.17:56:54");
    // The reconnect settings are shared by the whole process, so the old values are saved and put
    // back at the end.
    ReconnectSettings& r = Reconnect();
    int saved[3] = {r.max_connect.load(), r.base_wait_sec.load(), r.max_wait_sec.load()};
    TraderApi::SetReconnectConfig(20, 5, 30);
    // With (0, 4, 5) all three values stay at 20, 5 and 30.
    TraderApi::SetReconnectConfig(0, 4, 5);
    EXPECT_EQ(r.max_connect.load(), 20);
    EXPECT_EQ(r.base_wait_sec.load(), 5);
    EXPECT_EQ(r.max_wait_sec.load(), 30);
    // With (-3, 60, 10), max_connect stays at 20 while both waits are taken.
    TraderApi::SetReconnectConfig(-3, 60, 10);  // no relation between base and ceiling is checked
    EXPECT_EQ(r.max_connect.load(), 20);
    EXPECT_EQ(r.base_wait_sec.load(), 60);
    EXPECT_EQ(r.max_wait_sec.load(), 10);
    // A full set of small values (1, 5, 6) is accepted as given.
    TraderApi::SetReconnectConfig(1, 5, 6);
    EXPECT_EQ(r.max_connect.load(), 1);
    EXPECT_EQ(r.base_wait_sec.load(), 5);
    EXPECT_EQ(r.max_wait_sec.load(), 6);
    TraderApi::SetReconnectConfig(saved[0], saved[1], saved[2]);
}

TEST(TraderStatics, CreateAndReleaseWithoutLoginTouchesNothing) {
    // A fresh object before any login reports trade system type 0 and can be released at once.
    TraderApi* api = TraderApi::CreateTraderApi();
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api->GetTradeSystemType(), 0);
    api->Release();
}

// Two secuids are written into the first account list and one into the second. GetSecuids reads
// only the first list, and GetAllSecuids reads both in order.
TEST(TraderSecuidLists, GetSecuidsGivesTheFirstListGetAllSecuidsBoth) {
    ApiUnderTest t;
    t.api->session().UpdateLoginState([](LoginState& s) {
        CopyText(s.login_rsp.accounts[0].secuid, "A0");
        CopyText(s.login_rsp.accounts[1].secuid, "A1");
        CopyText(s.login_rsp.ext_accounts[0].secuid, "B0");
    });
    TraderApi* api = t.api;
    SecurityAccount out[20];
    // count is the capacity on input and the number written on output.
    int count = 20;
    ASSERT_EQ(api->GetSecuids(out, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(out[1].secuid, "A1");
    count = 20;
    ASSERT_EQ(api->GetAllSecuids(out, &count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(out[2].secuid, "B0");
    // Room for both lists is needed even when the second is empty.
    count = 10;
    // With room for 10, the call returns 14031 and sets count to 20, the room it requires, not the
    // 3 entries that exist.
    EXPECT_EQ(api->GetAllSecuids(out, &count), 14031);
    EXPECT_EQ(count, 20);
}

}  // namespace
}  // namespace trader_test
}  // namespace ZOR

namespace ZOR {
namespace trader_test {
namespace {

// The log folder is a text shared by every thread: a setter racing with the
// first login's read must hand over whole values only.
TEST(TraderStatics, LogConfigWrittenWhileALoginReadsIt) {
    // Two lengths, 200 and 300 characters, so a torn read would show as neither full string.
    const std::string a(200, 'a');
    const std::string b(300, 'b');
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            // Odd iterations write a and even ones write b, so the two values alternate.
            TraderApi::SetLogConfig((i & 1 ? a : b).c_str(), LogLevel_Info);
            ++writes;
        }
    });
    while (writes == 0) std::this_thread::yield();
    int torn = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end) {
        SessionProcessState& proc = SessionProcess();
        std::string seen;
        {
            std::lock_guard<std::mutex> lock(proc.login_mutex);  // as the first login reads it
            seen = proc.log_path;
        }
        // Any value that is not exactly a or b counts as a torn read.
        if (seen != a && seen != b) ++torn;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);
    // Runs after join, so no writer is still racing with this call.
    TraderApi::SetLogConfig("", LogLevel_Info);
}

}  // namespace
}  // namespace trader_test
}  // namespace ZOR

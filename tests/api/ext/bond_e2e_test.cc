// The bond family as an application sees it: only the public header, linked
// against libzor_trader_api.so, logged in against the stand-in bond desk on
// 127.0.0.1 over the library's TLS.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ExtTraderApi.h"
#include "bond_desk_process.h"

namespace {

using ZOR::ErrorInfo;
using ZOR::ExtTraderApi;

// Polls pred every 5 ms for up to timeout_ms (15 s unless given), with one more check after the
// deadline so a late success still counts.
bool WaitUntil(const std::function<bool()>& pred, int timeout_ms = 15000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

template <size_t N>
void Put(char (&dst)[N], const char* text) {
    // strncpy copies at most N - 1 characters and writes no terminator when the text fills them,
    // so it relies on dst being zeroed first, as every struct here is by {}; longer text is cut.
    strncpy(dst, text, N - 1);
}

// One callback as the test records it; pos is "" when the callback had no position or received
// null.
struct Call {
    std::string name;
    int code;
    int request_id;
    bool is_last;
    std::string pos;
};

class BondSpi : public ZOR::ExtTraderSpi {
public:
    // Guards logins, calls and order_counter_id, which are written from callbacks and read by the
    // test thread.
    std::mutex mu;
    std::vector<int> logins;
    // Every callback in arrival order; For and the checks below rely on that order to find the
    // first and the last call of a request.
    std::vector<Call> calls;
    std::string order_counter_id;  // of the first OnBondOrderRsp

    void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override {
        std::lock_guard<std::mutex> l(mu);
        logins.push_back(e->errcode);
    }
    void Add(const char* name, ErrorInfo* e, int id, bool last, const char* pos) {
        std::lock_guard<std::mutex> l(mu);
        calls.push_back({name, e->errcode, id, last, pos == nullptr ? "" : pos});
    }
    // Returns copies of one request id's calls, in arrival order, so callers can inspect them
    // without holding mu.
    std::vector<Call> For(int id) {
        std::lock_guard<std::mutex> l(mu);
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.request_id == id) out.push_back(c);
        return out;
    }
    size_t Count() {
        std::lock_guard<std::mutex> l(mu);
        return calls.size();
    }

// Single-answer callbacks have no last flag and are recorded as last, so waiting for a last call
// works for all three callback shapes.
#define BOND_SINGLE(Name, S) \
    void Name(ZOR::S*, ErrorInfo* e, int id) override { Add(#Name, e, id, true, nullptr); }
// List callbacks pass the library's own last flag through.
#define BOND_LIST(Name, S)                                         \
    void Name(ZOR::S*, ErrorInfo* e, int id, bool last) override { \
        Add(#Name, e, id, last, nullptr);                          \
    }
// Paged callbacks also keep the position, which the paging part of the test feeds back to ask for
// the next page.
#define BOND_PAGED(Name, S)                                                         \
    void Name(ZOR::S*, ErrorInfo* e, int id, bool last, const char* pos) override { \
        Add(#Name, e, id, last, pos);                                               \
    }
    // Five single, eleven list and seven paged callbacks; together with OnBondOrderRsp they cover
    // the callback named by every entry of AllOperations.
    BOND_SINGLE(OnNewPrivatePlacementBondOrderRsp, NewPrivatePlacementBondOrderRsp)
    BOND_SINGLE(OnNewPrivatePlacementBondCancelOrderRsp, NewPrivatePlacementBondCancelOrderRsp)
    BOND_SINGLE(OnQueryContractBuyBackUnexpiredAmtRsp, QueryContractBuyBackUnexpiredAmtRsp)
    BOND_SINGLE(OnQueryContractBuyBackUnsettledInfoRsp, QueryContractBuyBackUnsettledInfoDetail)
    BOND_SINGLE(OnQueryCustStandardNewBondRsp, QueryCustStandardNewBondDetail)
    BOND_LIST(OnQueryQuotationRsp, QueryQuotationDetail)
    BOND_LIST(OnQueryNegotiatedRepurchaseDealperRsp, NegotiatedRepurchaseDealperDetail)
    BOND_LIST(OnNegotiatedRepurchaseOrderCancelRsp, NegotiatedRepurchaseOrderCancelRsp)
    BOND_LIST(OnNegotiatedRepurchaseRejectRsp, NegotiatedRepurchaseRejectRsp)
    BOND_LIST(OnQueryRepurchaseIndexRsp, RepurchaseIndexDetail)
    BOND_LIST(OnQueryUnexpiredRepurchaseContractRsp, UnexpiredRepurchaseContractDetail)
    BOND_LIST(OnQuerySZBondContractBuyBackTransmitTradeRsp,
              QuerySZBondContractBuyBackTransmitTradeDetail)
    BOND_LIST(OnQuerySZBondContractBuyBackPledgeAvailableStkRsp,
              QuerySZBondContractBuyBackPledgeAvailableStkDetail)
    BOND_LIST(OnQuerySZBondContractBuyBackPledgeMemberRsp,
              QuerySZBondContractBuyBackPledgeMemberDetail)
    BOND_LIST(OnQuerySZBondContractBuyBackPledgeUnexpiredRsp,
              QuerySZBondContractBuyBackPledgeUnexpiredDetail)
    BOND_LIST(OnQuerySZBondContractBuyBackPledgeStkRsp, QuerySZBondContractBuyBackPledgeStkDetail)
    BOND_PAGED(OnQueryNewPrivateBondAviCancelOrderRsp, NewPrivateBondAviCancelOrderRecord)
    BOND_PAGED(OnQuerySolidChargeOrderRsp, SolidChargeOrderRecord)
    BOND_PAGED(OnQueryNegotiatedRepurchaseOrderRsp, NegotiatedRepurchaseOrderDetail)
    BOND_PAGED(OnQueryBondContractBuyBackPledgeOccupyDaysRsp,
               BondContractBuyBackPledgeOccupyDaysDetail)
    BOND_PAGED(OnQueryBondReverseTradeListRsp, QueryBondReverseTradeListDetail)
    BOND_PAGED(OnQueryUnexpiredBondReverseInfoRsp, QueryUnexpiredBondReverseInfoDetail)
    BOND_PAGED(OnQueryBondPledgeAvailableDiscountRsp, QueryBondPledgeAvailableDiscountDetail)
#undef BOND_SINGLE
#undef BOND_LIST
#undef BOND_PAGED

    void OnBondOrderRsp(ZOR::BondOrderRsp* rsp, ErrorInfo* e, int id) override {
        {
            // The lock is released before Add because Add takes mu itself and std::mutex is not
            // recursive.
            std::lock_guard<std::mutex> l(mu);
            // BondOrder, NegotiatedRepurchaseOrder and SZNegotiatedRepurchaseOrder all answer
            // through this callback, and only the first answer to arrive sets the id.
            if (order_counter_id.empty()) order_counter_id = rsp->counter_order_id;
        }
        Add("OnBondOrderRsp", e, id, true, nullptr);
    }
};

// One operation of the family: its call, the request class the desk must
// record, and the callback its answer must reach.
struct Op {
    const char* name;
    std::function<int(ExtTraderApi*, int)> call;
    // The protobuf class name the desk writes into its record line, matched as "class": "name".
    const char* request_class;
    // The callback BondSpi must record first for this operation's id.
    const char* callback;
};

std::vector<Op> AllOperations() {
    // Entry i is sent as 1001 + i; four operations take nothing but the request id.
    return {
        {"BondOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::BondOrderReq r{};
             Put(r.symbol, "SH.110059");
             r.side = 56;
             r.order_type = 1;
             r.volume = 10;
             r.price = 1000;
             // The only call given its own terminal text; the test later finds "bond terminal" in
             // this request's record and not in another one's.
             return a->BondOrder(&r, id, "bond terminal");
         },
         "BondOrderRequest", "OnBondOrderRsp"},
        {"NewPrivatePlacementBondOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::NewPrivatePlacementBondOrderReq r{};
             Put(r.symbol, "SH.110059");
             r.side = 1;
             r.order_type = 1;
             r.volume = 10;
             return a->NewPrivatePlacementBondOrder(&r, id);
         },
         "NewPrivatePlacementBondOrderRequest", "OnNewPrivatePlacementBondOrderRsp"},
        {"NewPrivatePlacementBondCancelOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::NewPrivatePlacementBondCancelOrderReq r{};
             Put(r.order_id, "O1");
             r.order_date = 20240105;
             return a->NewPrivatePlacementBondCancelOrder(&r, id);
         },
         "NewPrivatePlacementBondCancelOrderRequest", "OnNewPrivatePlacementBondCancelOrderRsp"},
        {"QueryNewPrivateBondAviCancelOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::QueryNewPrivateBondAviCancelOrderReq r{};
             r.count = 10;
             return a->QueryNewPrivateBondAviCancelOrder(&r, id);
         },
         "QueryNewPrivateBondAviCancelOrderRequest", "OnQueryNewPrivateBondAviCancelOrderRsp"},
        {"QuerySolidChargeOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySolidChargeOrderReq r{};
             r.count = 10;
             return a->QuerySolidChargeOrder(&r, id);
         },
         "QuerySolidChargeOrderRequest", "OnQuerySolidChargeOrderRsp"},
        {"QueryQuotation",
         [](ExtTraderApi* a, int id) {
             ZOR::QueryQuotationReq r{};
             return a->QueryQuotation(&r, id);
         },
         "QueryQuotationRequest", "OnQueryQuotationRsp"},
        {"QueryNegotiatedRepurchaseOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::QueryNegotiatedRepurchaseOrderReq r{};
             return a->QueryNegotiatedRepurchaseOrder(&r, id);
         },
         "QueryNegotiatedRepurchaseOrderRequest", "OnQueryNegotiatedRepurchaseOrderRsp"},
        {"QueryNegotiatedRepurchaseDealper",
         [](ExtTraderApi* a, int id) { return a->QueryNegotiatedRepurchaseDealper(id); },
         "QueryNegotiatedRepurchaseDealperRequest", "OnQueryNegotiatedRepurchaseDealperRsp"},
        {"NegotiatedRepurchaseOrderCancel",
         [](ExtTraderApi* a, int id) {
             ZOR::NegotiatedRepurchaseOrderCancelReq r{};
             return a->NegotiatedRepurchaseOrderCancel(&r, id);
         },
         "NegotiatedRepurchaseOrderCancelRequest", "OnNegotiatedRepurchaseOrderCancelRsp"},
        {"NegotiatedRepurchaseReject",
         [](ExtTraderApi* a, int id) {
             ZOR::NegotiatedRepurchaseRejectReq r{};
             r.quotestatus = '1';
             return a->NegotiatedRepurchaseReject(&r, id);
         },
         "NegotiatedRepurchaseRejectRequest", "OnNegotiatedRepurchaseRejectRsp"},
        {"QueryRepurchaseIndex",
         [](ExtTraderApi* a, int id) { return a->QueryRepurchaseIndex(id); },
         "QueryRepurchaseIndexRequest", "OnQueryRepurchaseIndexRsp"},
        {"QueryUnexpiredRepurchaseContract",
         [](ExtTraderApi* a, int id) {
             ZOR::QueryUnexpiredRepurchaseContractReq r{};
             Put(r.market, "SH");
             return a->QueryUnexpiredRepurchaseContract(&r, id);
         },
         "QueryUnexpiredRepurchaseContractRequest", "OnQueryUnexpiredRepurchaseContractRsp"},
        {"QueryContractBuyBackUnexpiredAmt",
         [](ExtTraderApi* a, int id) { return a->QueryContractBuyBackUnexpiredAmt(id); },
         "QueryContractBuyBackUnexpiredAmtRequest", "OnQueryContractBuyBackUnexpiredAmtRsp"},
        {"QueryContractBuyBackUnsettledInfo",
         [](ExtTraderApi* a, int id) {
             ZOR::QueryContractBuyBackUnsettledInfoReq r{};
             return a->QueryContractBuyBackUnsettledInfo(&r, id);
         },
         "QueryContractBuyBackUnsettledInfoRequest", "OnQueryContractBuyBackUnsettledInfoRsp"},
        {"NegotiatedRepurchaseOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::NegotiatedRepurchaseOrderReq r{};
             Put(r.symbol, "SH.204001");
             return a->NegotiatedRepurchaseOrder(&r, id);
         },
         "NegotiatedRepurchaseOrderRequest", "OnBondOrderRsp"},
        {"QuerySZBondContractBuyBackTransmitTrade",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondContractBuyBackTransmitTradeReq r{};
             return a->QuerySZBondContractBuyBackTransmitTrade(&r, id);
         },
         "QuerySZBondContractBuyBackTransmitTradeRequest",
         "OnQuerySZBondContractBuyBackTransmitTradeRsp"},
        {"QuerySZBondContractBuyBackPledgeAvailableStk",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondContractBuyBackPledgeAvailableStkReq r{};
             return a->QuerySZBondContractBuyBackPledgeAvailableStk(&r, id);
         },
         "QuerySZBondContractBuyBackPledgeAvailableStkRequest",
         "OnQuerySZBondContractBuyBackPledgeAvailableStkRsp"},
        {"QuerySZBondContractBuyBackPledgeMember",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondContractBuyBackPledgeMemberReq r{};
             r.qrytype = '1';
             return a->QuerySZBondContractBuyBackPledgeMember(&r, id);
         },
         "QuerySZBondContractBuyBackPledgeMemberRequest",
         "OnQuerySZBondContractBuyBackPledgeMemberRsp"},
        {"QuerySZBondContractBuyBackPledgeUnexpired",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondContractBuyBackPledgeUnexpiredReq r{};
             return a->QuerySZBondContractBuyBackPledgeUnexpired(&r, id);
         },
         "QuerySZBondContractBuyBackPledgeUnexpiredRequest",
         "OnQuerySZBondContractBuyBackPledgeUnexpiredRsp"},
        {"QuerySZBondContractBuyBackPledgeStk",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondContractBuyBackPledgeStkReq r{};
             return a->QuerySZBondContractBuyBackPledgeStk(&r, id);
         },
         "QuerySZBondContractBuyBackPledgeStkRequest", "OnQuerySZBondContractBuyBackPledgeStkRsp"},
        {"SZNegotiatedRepurchaseOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::SZNegotiatedRepurchaseOrderReq r{};
             Put(r.symbol, "SZ.131810");
             return a->SZNegotiatedRepurchaseOrder(&r, id);
         },
         "SZNegotiatedRepurchaseOrderRequest", "OnBondOrderRsp"},
        {"SZNegotiatedRepurchaseOrderCancel",
         [](ExtTraderApi* a, int id) {
             ZOR::SZNegotiatedRepurchaseOrderCancelReq r{};
             return a->SZNegotiatedRepurchaseOrderCancel(&r, id);
         },
         "SZNegotiatedRepurchaseOrderCancelRequest", "OnNegotiatedRepurchaseOrderCancelRsp"},
        {"QueryBondContractBuyBackPledgeOccupyDays",
         [](ExtTraderApi* a, int id) {
             ZOR::QueryBondContractBuyBackPledgeOccupyDaysReq r{};
             return a->QueryBondContractBuyBackPledgeOccupyDays(&r, id);
         },
         "QueryBondContractBuyBackPledgeOccupyDaysRequest",
         "OnQueryBondContractBuyBackPledgeOccupyDaysRsp"},
        {"QueryCustStandardNewBond",
         [](ExtTraderApi* a, int id) { return a->QueryCustStandardNewBond(id); },
         "QueryCustStandardNewBondRequest", "OnQueryCustStandardNewBondRsp"},
        {"QueryBondReverseTradeList",
         [](ExtTraderApi* a, int id) {
             ZOR::QueryBondReverseTradeListReq r{};
             return a->QueryBondReverseTradeList(&r, id);
         },
         "QueryBondReverseTradeListRequest", "OnQueryBondReverseTradeListRsp"},
        {"QueryUnexpiredBondReverseInfo",
         [](ExtTraderApi* a, int id) {
             ZOR::QueryUnexpiredBondReverseInfoReq r{};
             return a->QueryUnexpiredBondReverseInfo(&r, id);
         },
         "QueryUnexpiredBondReverseInfoRequest", "OnQueryUnexpiredBondReverseInfoRsp"},
        {"QueryBondPledgeAvailableDiscount",
         [](ExtTraderApi* a, int id) {
             ZOR::QueryBondPledgeAvailableDiscountReq r{};
             return a->QueryBondPledgeAvailableDiscount(&r, id);
         },
         "QueryBondPledgeAvailableDiscountRequest", "OnQueryBondPledgeAvailableDiscountRsp"},
    };
}

TEST(BondEndToEnd, EveryOperationAgainstTheBondDesk) {
    ZOR::testing_support::BondDeskProcess desk;
    ASSERT_GT(desk.port(), 0);
    ExtTraderApi::SetLoginRetryCount(1);
    ExtTraderApi* api = ExtTraderApi::CreateExtTraderApi();
    BondSpi spi;
    api->RegisterSpi(&spi);
    ZOR::AccountInfo account{};
    Put(account.account_id, "8001");
    account.account_type = 1;
    Put(account.account_pwd, "pw123456");
    Put(account.cust_orgid, "12");
    Put(account.cust_branchid, "0101");
    Put(account.cl_system_id, "SYS1");
    // "login terminal" is the text the requests without their own terminal argument carry.
    ASSERT_EQ(api->Login("127.0.0.1", desk.port(), &account, "login terminal"), 0)
        << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> l(spi.mu);
        return !spi.logins.empty();
    }));
    // Checks that the login itself succeeded with errcode 0 before any operation is sent.
    ASSERT_EQ(spi.logins[0], 0);

    // Every operation, answered by the desk with one record.
    const std::vector<Op> ops = AllOperations();
    // Ids run 1001 to 1027, which also puts QueryBondReverseTradeList at index 24, id 1025, the
    // first of the three records of that class counted later.
    ASSERT_EQ(ops.size(), 27u);
    for (size_t i = 0; i < ops.size(); ++i) {
        SCOPED_TRACE(ops[i].name);
        // All 27 are sent before any answer is awaited.
        ASSERT_EQ(ops[i].call(api, 1001 + static_cast<int>(i)), 0)
            << api->GetLastErrorInfo()->errmsg;
    }
    for (size_t i = 0; i < ops.size(); ++i) {
        SCOPED_TRACE(ops[i].name);
        const int id = 1001 + static_cast<int>(i);
        // Every answer ends with a call marked last (single answers count as such).
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<Call> calls = spi.For(id);
            // A request counts as answered once its latest call is marked last; single callbacks
            // always are.
            return !calls.empty() && calls.back().is_last;
        }));
        std::vector<Call> calls = spi.For(id);
        // Only the first call of each request is checked against the expected callback and errcode
        // 0; later calls of a list are not.
        EXPECT_EQ(calls[0].name, ops[i].callback);
        EXPECT_EQ(calls[0].code, 0);
        // The desk recorded the request under its type and class (its event line may
        // come after the answer).
        const std::string key = std::string("\"class\": \"") + ops[i].request_class + "\"";
        // Exactly one record per class, so no operation went out twice and no two operations share
        // a request class.
        EXPECT_TRUE(WaitUntil([&] { return desk.Requests(key).size() == 1u; }))
            << desk.Requests(key).size();
    }
    // The bond order carried the caller's terminal text; the others the login's.
    std::vector<std::string> order = desk.Requests("\"class\": \"BondOrderRequest\"");
    ASSERT_EQ(order.size(), 1u);
    // The desk's record is a JSON line, so the terminal text is searched as the pair
    // "terminal_info": "bond terminal".
    EXPECT_NE(order[0].find("\"terminal_info\": \"bond terminal\""), std::string::npos) << order[0];
    std::vector<std::string> cancel =
        desk.Requests("\"class\": \"NegotiatedRepurchaseOrderCancelRequest\"");
    ASSERT_EQ(cancel.size(), 1u);
    EXPECT_EQ(cancel[0].find("bond terminal"), std::string::npos) << cancel[0];
    {
        std::lock_guard<std::mutex> l(spi.mu);
        // rfind from position 0 only tests whether the counter id starts with "F3-0".
        EXPECT_EQ(spi.order_counter_id.rfind("F3-0", 0), 0u) << spi.order_counter_id;
    }

    // A paged query walked over two pages by its pos_str.
    ASSERT_TRUE(desk.Command(R"({"cmd":"bond","msgtype":930006,"total":3})"));
    ZOR::QueryBondReverseTradeListReq page{};
    // The first page is full with two records; the second holds one record plus a closing call.
    page.query_num = 2;
    ASSERT_EQ(api->QueryBondReverseTradeList(&page, 2001), 0);
    ASSERT_TRUE(WaitUntil([&] { return spi.For(2001).size() == 2; }));
    std::vector<Call> first = spi.For(2001);
    EXPECT_EQ(first[0].pos, "2");
    EXPECT_FALSE(first[0].is_last);
    EXPECT_TRUE(first[1].is_last);  // not finished: the last record closes the page
    // Resumes from the position of the page's last call; the desk's record below shows it as "2".
    // pos_str was zeroed by {}, as Put requires.
    Put(page.pos_str, first[1].pos.c_str());
    ASSERT_EQ(api->QueryBondReverseTradeList(&page, 2002), 0);
    ASSERT_TRUE(WaitUntil([&] { return spi.For(2002).size() == 2; }));
    std::vector<Call> second = spi.For(2002);
    EXPECT_EQ(second[0].pos, "3");
    EXPECT_FALSE(second[0].is_last);
    // 14020 ends the data: this closing call carries no record and no position.
    EXPECT_EQ(second[1].code, 14020);  // finished: the closing call
    EXPECT_TRUE(second[1].is_last);
    EXPECT_EQ(second[1].pos, "");
    // The desk's record of the second page may come after its answer.
    std::vector<std::string> pages;
    // Three records: id 1025 from the run of all operations plus the two pages; the wait's result
    // is ignored because the ASSERT below reports the size.
    WaitUntil([&] {
        pages = desk.Requests("\"class\": \"QueryBondReverseTradeListRequest\"");
        return pages.size() == 3u;
    });
    ASSERT_EQ(pages.size(), 3u);
    // Index 2 is the second page, which must carry the position taken from the first.
    EXPECT_NE(pages[2].find("\"pos_str\": \"2\""), std::string::npos) << pages[2];

    // Frames that cannot be written come back through their bond callback
    // with 14003: the desk stops reading, the socket fills up, the send
    // gives up and every frame still queued is answered by the library.
    ASSERT_TRUE(desk.Command(R"({"cmd":"stall","seconds":60})"));
    ZOR::NegotiatedRepurchaseRejectReq reject{};
    reject.quotestatus = '2';
    // Each text field is filled to its size minus one, the last byte staying zero from {}, so both
    // remain terminated and every frame is as large as these fields allow, filling the socket
    // sooner.
    memset(reject.remark, 'r', sizeof reject.remark - 1);
    memset(reject.pawneename, 'p', sizeof reject.pawneename - 1);
    auto any_failed = [&] {
        std::lock_guard<std::mutex> l(spi.mu);
        for (const Call& c : spi.calls)
            if (c.code == 14003) return true;
        return false;
    };
    int sent = 0;
    // Sends up to 50000 rejects with ids 10000 to 59999, stopping when the API refuses one or,
    // checked every 500 ids, once a 14003 answer has come back.
    for (int id = 10000; id < 60000; ++id) {
        if (api->NegotiatedRepurchaseReject(&reject, id) != 0) break;
        ++sent;
        if (id % 500 == 0 && any_failed()) break;
    }
    ASSERT_GT(sent, 0);
    // Failure answers may arrive after the loop has stopped, so up to 30 s is allowed for the
    // first one.
    ASSERT_TRUE(WaitUntil(any_failed, 30000));
    {
        // The first frames may still have reached the desk before it stopped.
        std::lock_guard<std::mutex> l(spi.mu);
        for (const Call& c : spi.calls) {
            // Ids below 10000 belong to the earlier parts of the test and are skipped.
            if (c.request_id < 10000) continue;
            EXPECT_EQ(c.name, "OnNegotiatedRepurchaseRejectRsp");
            // 0 for frames the desk answered before it stopped reading, 14003 for those the
            // library answered itself; either is a single answer and so recorded as last.
            EXPECT_TRUE(c.code == 0 || c.code == 14003) << c.code;
            EXPECT_TRUE(c.is_last);
        }
    }
    // Release comes before the global retry count is restored, and both run only when every ASSERT
    // above passed.
    api->Release();
    ExtTraderApi::SetLoginRetryCount(5);
}

}  // namespace

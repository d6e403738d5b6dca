// The Shenzhen bond family as an application sees it: only the public
// header, linked against libzor_trader_api.so, logged in against the stand-in
// bond desk on 127.0.0.1 over the library's TLS.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ExtTraderApi.h"
#include "bond_desk_process.h"

namespace {

using ZOR::ErrorInfo;
using ZOR::ExtTraderApi;

// Polls the predicate every 5 ms until it holds or the deadline passes (15000 ms by default). It
// checks once more after the deadline, so a predicate that becomes true during the last sleep
// still counts as success.
bool WaitUntil(const std::function<bool()>& pred, int timeout_ms = 15000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

// Copies at most N-1 bytes and never writes the last byte. The result is NUL-terminated only
// because every destination here starts zeroed by `{}`. Longer text is cut, so "SZ.110001" into a
// char[8] would keep "SZ.1100".
template <size_t N>
void Put(char (&dst)[N], const char* text) {
    strncpy(dst, text, N - 1);
}

// One callback as the spi recorded it. `pos` is the paging position handed to paged callbacks and
// stays empty for every other callback. `first_text` is the struct member chosen per callback
// below.
struct Call {
    std::string name;
    int code;
    int request_id;
    bool is_last;
    std::string pos;
    std::string first_text;  // a characteristic text member of the struct
};

// Records every callback under `mu`. Callbacks can arrive on a library thread while the test
// reads, so `logins` and `calls` are only touched with `mu` held.
class SZBondSpi : public ZOR::ExtTraderSpi {
public:
    std::mutex mu;
    std::vector<int> logins;
    std::vector<Call> calls;

    void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override {
        std::lock_guard<std::mutex> l(mu);
        // Only the error code is kept; the test waits for the first entry and requires it to be 0.
        logins.push_back(e->errcode);
    }
    void Add(const char* name, ErrorInfo* e, int id, bool last, const char* pos,
             const std::string& text) {
        std::lock_guard<std::mutex> l(mu);
        // A null position becomes "", so paged and unpaged callbacks compare alike.
        calls.push_back({name, e->errcode, id, last, pos == nullptr ? "" : pos, text});
    }
    // Returns a copy of the calls for one request id, in arrival order. The caller can then
    // inspect them without holding the lock while new callbacks keep arriving.
    std::vector<Call> For(int id) {
        std::lock_guard<std::mutex> l(mu);
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.request_id == id) out.push_back(c);
        return out;
    }

    void OnBondOrderRsp(ZOR::BondOrderRsp* r, ErrorInfo* e, int id) override {
        // Order answers carry no last flag, so they are stored as last. The wait in the test then
        // ends after this single call.
        Add("OnBondOrderRsp", e, id, true, nullptr, r->counter_order_id);
    }
    void OnSZBondOrderCancelRsp(ZOR::SZBondOrderCancelRsp* r, ErrorInfo* e, int id) override {
        // Cancel answers are likewise single calls stored as last, with the order id as their
        // text.
        Add("OnSZBondOrderCancelRsp", e, id, true, nullptr, r->orderid);
    }
// Generates a list-callback override with a last flag but no position, recording the named member
// as the call's text.
#define SZ_LIST(Name, S, member)                                                         \
    void Name(ZOR::S* r, ErrorInfo* e, int id, bool last) override {                     \
        Add(#Name, e, id, last, nullptr, r->member);                                     \
    }
// Generates a paged-callback override, which also receives the position string. Each entry below
// must use the macro whose signature matches the base class, or `override` fails to compile.
#define SZ_PAGED(Name, S, member)                                                        \
    void Name(ZOR::S* r, ErrorInfo* e, int id, bool last, const char* pos) override {    \
        Add(#Name, e, id, last, pos, r->member);                                         \
    }
    // Each entry names the callback, its record struct and the member whose text the test checks
    // against the operation's prefix.
    SZ_PAGED(OnQuerySZBondOrderRsp, SZBondOrderDetail, ordersno)
    SZ_PAGED(OnQuerySZBondOrderExtendInfoRsp, SZBondOrderExtendInfoDetail, ordersno)
    SZ_PAGED(OnQuerySZBondHisOrderRsp, SZBondHisOrderDetail, ordersno)
    SZ_PAGED(OnQuerySZBondMarketBidAppointmentRsp, SZBondMarketBidAppointmentDetail, bidid)
    SZ_LIST(OnQuerySZBondCustomerBidAppointmentRsp, SZBondCustomerBidAppointmentDetail, ordersno)
    SZ_PAGED(OnQueryBondHistoryTradingDetailsRsp, BondHistoryTradingDetail, symbol)
    SZ_LIST(OnQuerySZBondForwardInquiryRsp, SZBondForwardInquiryDetail, symbol)
    SZ_LIST(OnQuerySZBondForwardQuotationRsp, SZBondForwardQuotationDetail, symbol)
    SZ_PAGED(OnQuerySZBondPerOrderInfoOfClickDealRsp, SZBondPerOrderInfoOfClickDealDetail, ZQDM)
    SZ_LIST(OnQuerySZBondTradingBusinessReferenceInfoRsp,
            SZBondTradingBusinessReferenceInfoDetail, symbol)
    SZ_PAGED(OnQueryBondHisOrderExtInfoRsp, BondHisOrderExtInfoRecord, ordersno)
    SZ_LIST(OnQuerySZBondNegotiatedTradeOrderRsp, SZBondNegotiatedTradeOrderRecord, symbol)
    SZ_PAGED(OnQuerySZBondTradeListRsp, SZBondTradeListRecord, symbol)
    SZ_PAGED(OnQueryBondAuctionsTradeHisAppointmentRsp, BondAuctionsTradeHisAppointmentRecord,
             posstr)
    SZ_PAGED(OnQuerySZBondAuctionsTradeBidMarketOrderRsp, SZBondAuctionsTradeBidMarketOrderRecord,
             JLH)
#undef SZ_LIST
#undef SZ_PAGED
};

// One operation: its call, the request class the desk must record, the
// callback its answer must reach and the start of a text its struct carries
// ("F<n>-0" is the desk's value of record field n; the desk's market numbers
// name no market, so a symbol starts with the dot).
struct Op {
    // Label used in `SCOPED_TRACE` so a failing assertion names the operation.
    const char* name;
    // Issues the request under the given id and returns the library's return code, where 0 means
    // accepted for sending.
    std::function<int(ExtTraderApi*, int)> call;
    // The class name the desk must log for this request, looked up later in its request reports.
    const char* request_class;
    // The name `Add` stores for the answer, which must match the first call recorded for the
    // request id.
    const char* callback;
    // Checked as a prefix of `first_text`.
    const char* text_prefix;
};

// The position in this list fixes each request id (1001 + index), so reordering entries changes
// which id each operation gets. The test asserts there are exactly 22 entries.
std::vector<Op> AllOperations() {
    return {
        {"SZBondQuotationOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::SZBondQuotationOrderReq r{};
             Put(r.symbol, "SZ.110001");
             r.side = 106;
             r.volume = 10;
             return a->SZBondQuotationOrder(&r, id);
         },
         "SZBondQuotationOrderRequest", "OnBondOrderRsp", "F3-0"},
        {"SZBondQuotationReplyOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::SZBondQuotationReplyOrderReq r{};
             Put(r.symbol, "sz.110001");
             r.side = 114;
             return a->SZBondQuotationReplyOrder(&r, id);
         },
         "SZBondQuotationReplyOrderRequest", "OnBondOrderRsp", "F3-0"},
        {"SZBondInquiryOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::SZBondInquiryOrderReq r{};
             Put(r.symbol, "SZ.110002");
             r.side = 111;
             r.volume = 5;
             return a->SZBondInquiryOrder(&r, id);
         },
         "SZBondInquiryOrderRequest", "OnBondOrderRsp", "F3-0"},
        {"QuerySZBondOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondOrderReq r{};
             Put(r.market, "SZ");
             r.qryflag = '1';
             r.qrynum = 10;
             return a->QuerySZBondOrder(&r, id);
         },
         "QuerySZBondOrderRequest", "OnQuerySZBondOrderRsp", "F3-0"},
        {"QuerySZBondOrderExtendInfo",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondOrderExtendInfoReq r{};
             Put(r.market, "SZ");
             r.qryflag = '0';
             r.qrynum = 10;
             return a->QuerySZBondOrderExtendInfo(&r, id);
         },
         "QuerySZBondOrderExtendInfoRequest", "OnQuerySZBondOrderExtendInfoRsp", "F3-0"},
        {"QuerySZBondHisOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondHisOrderReq r{};
             Put(r.market, "SZ");
             r.qryflag = '0';
             r.qrynum = 10;
             return a->QuerySZBondHisOrder(&r, id);
         },
         "QuerySZBondHisOrderRequest", "OnQuerySZBondHisOrderRsp", "F3-0"},
        {"QuerySZBondMarketBidAppointment",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondMarketBidAppointmentReq r{};
             Put(r.market, "SZ");
             r.qryflag = '0';
             r.qrynum = 10;
             return a->QuerySZBondMarketBidAppointment(&r, id);
         },
         "QuerySZBondMarketBidAppointmentRequest", "OnQuerySZBondMarketBidAppointmentRsp", "F3-0"},
        {"QuerySZBondCustomerBidAppointment",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondCustomerBidAppointmentReq r{};
             Put(r.market, "SZ");
             return a->QuerySZBondCustomerBidAppointment(&r, id);
         },
         "QuerySZBondCustomerBidAppointmentRequest", "OnQuerySZBondCustomerBidAppointmentRsp",
         "F3-0"},
        {"QueryBondHistoryTradingDetails",
         [](ExtTraderApi* a, int id) {
             ZOR::QueryBondHistoryTradingDetailsReq r{};
             r.count = 10;
             return a->QueryBondHistoryTradingDetails(&r, id);
         },
         "QueryBondHistoryTradingDetailsRequest", "OnQueryBondHistoryTradingDetailsRsp", ".F10-0"},
        {"SZBondOrderCancel",
         [](ExtTraderApi* a, int id) {
             ZOR::SZBondOrderCancelReq r{};
             // Sent with every field zeroed; the desk still answers with one record.
             return a->SZBondOrderCancel(&r, id);
         },
         "SZBondOrderCancelRequest", "OnSZBondOrderCancelRsp", "F6-0"},
        {"QuerySZBondForwardInquiry",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondForwardInquiryReq r{};
             // Another all-zero request, checked only for its answer and its recorded class.
             return a->QuerySZBondForwardInquiry(&r, id);
         },
         "QuerySZBondForwardInquiryRequest", "OnQuerySZBondForwardInquiryRsp", ".F14-0"},
        {"QuerySZBondForwardQuotation",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondForwardQuotationReq r{};
             return a->QuerySZBondForwardQuotation(&r, id);
         },
         "QuerySZBondForwardQuotationRequest", "OnQuerySZBondForwardQuotationRsp", ".F14-0"},
        {"QuerySZBondPerOrderInfoOfClickDeal",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondPerOrderInfoOfClickDealReq r{};
             return a->QuerySZBondPerOrderInfoOfClickDeal(&r, id);
         },
         "QuerySZBondPerOrderInfoOfClickDealRequest", "OnQuerySZBondPerOrderInfoOfClickDealRsp",
         "F5-0"},
        {"QuerySZBondTradingBusinessReferenceInfo",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondTradingBusinessReferenceInfoReq r{};
             Put(r.market, "SZ");
             Put(r.securityid, "110001");
             return a->QuerySZBondTradingBusinessReferenceInfo(&r, id);
         },
         "QuerySZBondTradingBusinessReferenceInfoRequest",
         "OnQuerySZBondTradingBusinessReferenceInfoRsp", ".F6-0"},
        {"SZBondNegotiatedTradeOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::SZBondNegotiatedTradeOrderReq r{};
             Put(r.symbol, "SZ.110003");
             r.side = 102;
             r.volume = 7;
             // The third argument is the terminal text, which the test later finds in the desk's
             // record of this request.
             return a->SZBondNegotiatedTradeOrder(&r, id, "sz bond terminal");
         },
         "SZBondNegotiatedTradeOrderRequest", "OnBondOrderRsp", "F6-0"},
        {"SZBondAuctionsTradeSendOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::SZBondAuctionsTradeSendOrderReq r{};
             Put(r.symbol, "SZ.110004");
             r.side = 116;
             r.tradedate = 20240102;
             r.bidexecinsttype = 1;
             r.volume = 7;
             // Also passes the caller's terminal text, checked with the other two terminal-info
             // orders.
             return a->SZBondAuctionsTradeSendOrder(&r, id, "sz bond terminal");
         },
         "SZBondAuctionsTradeSendOrderRequest", "OnBondOrderRsp", "F6-0"},
        {"SZBondAuctionsTradeReplyOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::SZBondAuctionsTradeReplyOrderReq r{};
             Put(r.symbol, "SZ.110005");
             r.side = 118;
             r.bidexecinsttype = 3;
             r.volume = 7;
             // The third order that carries the caller's terminal text.
             return a->SZBondAuctionsTradeReplyOrder(&r, id, "sz bond terminal");
         },
         "SZBondAuctionsTradeReplyOrderRequest", "OnBondOrderRsp", "F6-0"},
        {"QueryBondHisOrderExtInfo",
         [](ExtTraderApi* a, int id) {
             ZOR::QueryBondHisOrderExtInfoReq r{};
             Put(r.market, "SZ");
             r.begindate = 20240101;
             r.enddate = 20240131;
             r.qryflag = '0';
             r.qrynum = 10;
             return a->QueryBondHisOrderExtInfo(&r, id);
         },
         "QueryBondHisOrderExtInfoRequest", "OnQueryBondHisOrderExtInfoRsp", "F3-0"},
        {"QuerySZBondNegotiatedTradeOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondNegotiatedTradeOrderReq r{};
             r.applid = 411;
             return a->QuerySZBondNegotiatedTradeOrder(&r, id);
         },
         "QuerySZBondNegotiatedTradeOrderRequest", "OnQuerySZBondNegotiatedTradeOrderRsp",
         ".F25-0"},
        {"QuerySZBondTradeList",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondTradeListReq r{};
             r.qryflag = '0';
             r.count = 10;
             return a->QuerySZBondTradeList(&r, id);
         },
         "QuerySZBondTradeListRequest", "OnQuerySZBondTradeListRsp", ".F9-0"},
        {"QueryBondAuctionsTradeHisAppointment",
         [](ExtTraderApi* a, int id) {
             ZOR::QueryBondAuctionsTradeHisAppointmentReq r{};
             Put(r.market, "SZ");
             r.qryflag = '1';
             r.qrynum = 10;
             return a->QueryBondAuctionsTradeHisAppointment(&r, id);
         },
         "QueryBondAuctionsTradeHisAppointmentRequest",
         "OnQueryBondAuctionsTradeHisAppointmentRsp", "F3-0"},
        {"QuerySZBondAuctionsTradeBidMarketOrder",
         [](ExtTraderApi* a, int id) {
             ZOR::QuerySZBondAuctionsTradeBidMarketOrderReq r{};
             // All-zero request; its callback's text is taken from the `JLH` member.
             return a->QuerySZBondAuctionsTradeBidMarketOrder(&r, id);
         },
         "QuerySZBondAuctionsTradeBidMarketOrderRequest",
         "OnQuerySZBondAuctionsTradeBidMarketOrderRsp", "F1-0"},
    };
}

// Logs in, sends all 22 operations, walks a paged query over two pages, then stalls the desk until
// sends fail. Every phase reuses the one session and spi.
TEST(SZBondEndToEnd, EveryOperationAgainstTheBondDesk) {
    ZOR::testing_support::BondDeskProcess desk;
    ASSERT_GT(desk.port(), 0);
    // Makes a failing login give up after one attempt. This is a process-wide setting, reset to 5
    // at the end of the test.
    ExtTraderApi::SetLoginRetryCount(1);
    ExtTraderApi* api = ExtTraderApi::CreateExtTraderApi();
    SZBondSpi spi;
    api->RegisterSpi(&spi);
    ZOR::AccountInfo account{};
    Put(account.account_id, "8002");
    account.account_type = 1;
    Put(account.account_pwd, "pw123456");
    Put(account.cust_orgid, "12");
    Put(account.cust_branchid, "0101");
    Put(account.cl_system_id, "SYS1");
    // A return of 0 only means the login was started; its result comes through `OnLogin`.
    ASSERT_EQ(api->Login("127.0.0.1", desk.port(), &account, "login terminal"), 0)
        << api->GetLastErrorInfo()->errmsg;
    // Reads `logins` under the spi's lock because `OnLogin` may still be writing it.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> l(spi.mu);
        return !spi.logins.empty();
    }));
    ASSERT_EQ(spi.logins[0], 0);

    // Every operation, answered by the desk with one record.
    const std::vector<Op> ops = AllOperations();
    // Guards the id numbering: 22 operations use ids 1001 to 1022.
    ASSERT_EQ(ops.size(), 22u);
    // All requests are sent before any answer is awaited, so they are all outstanding at once.
    for (size_t i = 0; i < ops.size(); ++i) {
        SCOPED_TRACE(ops[i].name);
        ASSERT_EQ(ops[i].call(api, 1001 + static_cast<int>(i)), 0)
            << api->GetLastErrorInfo()->errmsg;
    }
    for (size_t i = 0; i < ops.size(); ++i) {
        SCOPED_TRACE(ops[i].name);
        const int id = 1001 + static_cast<int>(i);
        // List and paged answers can arrive as several calls, so this waits until the call marked
        // last has arrived.
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<Call> calls = spi.For(id);
            return !calls.empty() && calls.back().is_last;
        }));
        std::vector<Call> calls = spi.For(id);
        EXPECT_EQ(calls[0].name, ops[i].callback);
        EXPECT_EQ(calls[0].request_id, id);
        EXPECT_EQ(calls[0].code, 0);
        // `rfind` with a start of 0 can only match at the beginning, making this a starts-with
        // check.
        EXPECT_EQ(calls[0].first_text.rfind(ops[i].text_prefix, 0), 0u) << calls[0].first_text;
        // The desk's report of the request may trail its answer a little.
        const std::string cls = std::string("\"class\": \"") + ops[i].request_class + "\"";
        // Exactly one report of the class is expected, showing each operation was sent once.
        EXPECT_TRUE(WaitUntil([&] { return desk.Requests(cls).size() == 1; }, 5000)) << cls;
    }
    // The three terminal-info orders carry the caller's text, the others the login's.
    for (const char* cls : {"SZBondNegotiatedTradeOrderRequest", "SZBondAuctionsTradeSendOrderRequest",
                            "SZBondAuctionsTradeReplyOrderRequest"}) {
        std::vector<std::string> r = desk.Requests(std::string("\"class\": \"") + cls + "\"");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_NE(r[0].find("\"terminal_info\": \"sz bond terminal\""), std::string::npos) << r[0];
    }
    std::vector<std::string> quote = desk.Requests("\"class\": \"SZBondQuotationOrderRequest\"");
    ASSERT_EQ(quote.size(), 1u);
    // The quotation order takes no terminal argument, so the caller's text must not appear in its
    // record.
    EXPECT_EQ(quote[0].find("sz bond terminal"), std::string::npos) << quote[0];

    // A paged query walked over two pages by its pos_str.
    ASSERT_TRUE(desk.Command(R"({"cmd":"bond","msgtype":930088,"total":3})"));
    ZOR::QuerySZBondMarketBidAppointmentReq page{};
    Put(page.market, "SZ");
    page.qryflag = '1';
    page.qrynum = 2;
    ASSERT_EQ(api->QuerySZBondMarketBidAppointment(&page, 2001), 0);
    ASSERT_TRUE(WaitUntil([&] { return spi.For(2001).size() == 2; }));
    std::vector<Call> first = spi.For(2001);
    EXPECT_EQ(first[0].pos, "2");
    EXPECT_FALSE(first[0].is_last);
    EXPECT_TRUE(first[1].is_last);  // not finished: the last record closes the page
    // The position of the last call of page one becomes the starting point of page two.
    Put(page.posstr, first[1].pos.c_str());
    ASSERT_EQ(api->QuerySZBondMarketBidAppointment(&page, 2002), 0);
    ASSERT_TRUE(WaitUntil([&] { return spi.For(2002).size() == 2; }));
    std::vector<Call> second = spi.For(2002);
    EXPECT_EQ(second[0].pos, "3");
    EXPECT_FALSE(second[0].is_last);
    // Page two holds the third record and then a closing call with code 14020 and no position,
    // marked last.
    EXPECT_EQ(second[1].code, 14020);  // finished: the closing call
    EXPECT_TRUE(second[1].is_last);
    EXPECT_EQ(second[1].pos, "");

    // Frames that cannot be written come back through their callback with
    // 14003: the desk stops reading, the socket fills up, the send gives up
    // and every frame still queued is answered by the library.
    ASSERT_TRUE(desk.Command(R"({"cmd":"stall","seconds":60})"));
    ZOR::QuerySZBondOrderReq big{};
    Put(big.market, "SZ");
    big.qryflag = '0';
    big.qrynum = 1;
    // Both fields are filled to their full size so that each frame is as large as it can be and
    // the socket fills faster.
    memset(big.bondside, '1', sizeof big.bondside);  // to its last byte, no NUL
    memset(big.posstr, 'p', sizeof big.posstr);
    // Scans all recorded calls under the lock for one answered with 14003.
    auto any_failed = [&] {
        std::lock_guard<std::mutex> l(spi.mu);
        for (const Call& c : spi.calls)
            if (c.code == 14003) return true;
        return false;
    };
    int sent = 0;
    // Sends up to 50000 requests. It stops when a send call returns nonzero, or, checked every 500
    // ids to limit locking, once a 14003 answer has arrived.
    for (int id = 10000; id < 60000; ++id) {
        if (api->QuerySZBondOrder(&big, id) != 0) break;
        ++sent;
        if (id % 500 == 0 && any_failed()) break;
    }
    ASSERT_GT(sent, 0);
    // Failures are reported asynchronously, so this allows up to 30 seconds for the first 14003.
    ASSERT_TRUE(WaitUntil(any_failed, 30000));
    {
        std::lock_guard<std::mutex> l(spi.mu);
        for (const Call& c : spi.calls) {
            // Ids below 10000 belong to the earlier phases.
            if (c.request_id < 10000) continue;
            EXPECT_EQ(c.name, "OnQuerySZBondOrderRsp");
            // Each answer in this phase is a success, the 14020 closing call or a 14003 failure. A
            // 14003 must also be the request's final call.
            EXPECT_TRUE(c.code == 0 || c.code == 14020 || c.code == 14003) << c.code;
            if (c.code == 14003) {
                EXPECT_TRUE(c.is_last);
            }
        }
    }
    // Ends the session before the retry count is reset for later tests.
    api->Release();
    ExtTraderApi::SetLoginRetryCount(5);
}

}  // namespace

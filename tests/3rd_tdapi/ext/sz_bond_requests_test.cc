// Checks and request mapping of the Shenzhen bond operations, decoded by
// protoc from the serialized requests.
#include "3rd_tdapi/ext/sz_bond_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "sz_bond_samples.h"

namespace ZOR {
namespace {

namespace bb = biz_adapter_bond;
using namespace sz_bond_samples;

// One Build overload per request struct: checks and mapping into a fresh
// message, serialized into *bytes when given.
template <typename Msg, typename Req, typename Fn>
int Run(const Req& req, Fn build, std::string* bytes) {
    // A fresh message for each call, so no field is left over from an earlier build.
    Msg msg;
    const int rc = build(req, &msg);
    // Serializes only when the build accepted the request and a buffer was given, so a refusal
    // leaves *bytes untouched.
    if (rc == 0 && bytes != nullptr) msg.SerializeToString(bytes);
    return rc;
}

// Defines a Build overload for one request struct. Overload resolution on Req then picks the right
// builder and message type without naming them at the call site.
#define ZOR_SZ_BOND_BUILD(Req, Msg, Fn)                                                   \
    int Build(const Req& req, std::string* bytes = nullptr) {                             \
        return Run<bb::Msg>(req, [](const Req& r, bb::Msg* m) { return Fn(r, m); }, bytes); \
    }
// The variant for builders that also take the terminal-info text. The lambda captures ti by value
// and passes it between the request and the message, and it may be null.
#define ZOR_SZ_BOND_BUILD_TI(Req, Msg, Fn)                                                \
    int Build(const Req& req, const char* ti, std::string* bytes = nullptr) {             \
        return Run<bb::Msg>(req, [ti](const Req& r, bb::Msg* m) { return Fn(r, ti, m); }, \
                            bytes);                                                       \
    }

// The overloads differ only by request struct, plus a second const char* for the terminal-info
// builders, so a call with the wrong argument count fails to compile.
ZOR_SZ_BOND_BUILD(SZBondQuotationOrderReq, SZBondQuotationOrderRequest, BuildSZBondQuotationOrder)
ZOR_SZ_BOND_BUILD(SZBondQuotationReplyOrderReq, SZBondQuotationReplyOrderRequest,
                  BuildSZBondQuotationReplyOrder)
ZOR_SZ_BOND_BUILD(SZBondInquiryOrderReq, SZBondInquiryOrderRequest, BuildSZBondInquiryOrder)
ZOR_SZ_BOND_BUILD_TI(SZBondNegotiatedTradeOrderReq, SZBondNegotiatedTradeOrderRequest,
                     BuildSZBondNegotiatedTradeOrder)
ZOR_SZ_BOND_BUILD_TI(SZBondAuctionsTradeSendOrderReq, SZBondAuctionsTradeSendOrderRequest,
                     BuildSZBondAuctionsTradeSendOrder)
ZOR_SZ_BOND_BUILD_TI(SZBondAuctionsTradeReplyOrderReq, SZBondAuctionsTradeReplyOrderRequest,
                     BuildSZBondAuctionsTradeReplyOrder)
ZOR_SZ_BOND_BUILD(QuerySZBondOrderReq, QuerySZBondOrderRequest, BuildQuerySZBondOrder)
ZOR_SZ_BOND_BUILD(QuerySZBondOrderExtendInfoReq, QuerySZBondOrderExtendInfoRequest,
                  BuildQuerySZBondOrderExtendInfo)
ZOR_SZ_BOND_BUILD(QuerySZBondHisOrderReq, QuerySZBondHisOrderRequest, BuildQuerySZBondHisOrder)
ZOR_SZ_BOND_BUILD(QueryBondHistoryTradingDetailsReq, QueryBondHistoryTradingDetailsRequest,
                  BuildQueryBondHistoryTradingDetails)
ZOR_SZ_BOND_BUILD(QueryBondHisOrderExtInfoReq, QueryBondHisOrderExtInfoRequest,
                  BuildQueryBondHisOrderExtInfo)
ZOR_SZ_BOND_BUILD(QuerySZBondNegotiatedTradeOrderReq, QuerySZBondNegotiatedTradeOrderRequest,
                  BuildQuerySZBondNegotiatedTradeOrder)
ZOR_SZ_BOND_BUILD(QuerySZBondTradeListReq, QuerySZBondTradeListRequest, BuildQuerySZBondTradeList)
ZOR_SZ_BOND_BUILD(QuerySZBondMarketBidAppointmentReq, QuerySZBondMarketBidAppointmentRequest,
                  BuildQuerySZBondMarketBidAppointment)
ZOR_SZ_BOND_BUILD(QuerySZBondCustomerBidAppointmentReq, QuerySZBondCustomerBidAppointmentRequest,
                  BuildQuerySZBondCustomerBidAppointment)
ZOR_SZ_BOND_BUILD(QuerySZBondForwardInquiryReq, QuerySZBondForwardInquiryRequest,
                  BuildQuerySZBondForwardInquiry)
ZOR_SZ_BOND_BUILD(QuerySZBondForwardQuotationReq, QuerySZBondForwardQuotationRequest,
                  BuildQuerySZBondForwardQuotation)
ZOR_SZ_BOND_BUILD(QuerySZBondPerOrderInfoOfClickDealReq,
                  QuerySZBondPerOrderInfoOfClickDealRequest,
                  BuildQuerySZBondPerOrderInfoOfClickDeal)
ZOR_SZ_BOND_BUILD(QuerySZBondTradingBusinessReferenceInfoReq,
                  QuerySZBondTradingBusinessReferenceInfoRequest,
                  BuildQuerySZBondTradingBusinessReferenceInfo)
ZOR_SZ_BOND_BUILD(QueryBondAuctionsTradeHisAppointmentReq,
                  QueryBondAuctionsTradeHisAppointmentRequest,
                  BuildQueryBondAuctionsTradeHisAppointment)
ZOR_SZ_BOND_BUILD(QuerySZBondAuctionsTradeBidMarketOrderReq,
                  QuerySZBondAuctionsTradeBidMarketOrderRequest,
                  BuildQuerySZBondAuctionsTradeBidMarketOrder)

class SZBondRequests : public ::testing::Test {
protected:
    // Runs before each test, ahead of any build that reads the market table.
    void SetUp() override { EnsureMarketTable(); }
};

// ------------------------------------------------------------------ mapping

TEST_F(SZBondRequests, EveryRequestMapsItsFieldsAsProtocDecodesThem) {
    // One request type: the protobuf message name given to ProtocDecode, a build that serializes
    // into the given buffer, and the text that decoding must produce.
    struct Row {
        const char* type;
        // Returns the build's code. The bytes are written only when that code is 0.
        std::function<int(std::string*)> build;
        std::string expected;
    };
    // The negotiated and auction requests are built with their own terminal-info texts, and the
    // auction send takes kGbkBond as its terminal info.
    const std::vector<Row> rows = {
        {"SZBondQuotationOrderRequest", [](auto* b) { return Build(QuotationOrder(), b); },
         QuotationOrderText()},
        {"SZBondQuotationReplyOrderRequest",
         [](auto* b) { return Build(QuotationReplyOrder(), b); }, QuotationReplyOrderText()},
        {"SZBondInquiryOrderRequest", [](auto* b) { return Build(InquiryOrder(), b); },
         InquiryOrderText()},
        {"SZBondNegotiatedTradeOrderRequest",
         [](auto* b) { return Build(NegotiatedTradeOrder(), "TI-98", b); },
         NegotiatedTradeOrderText()},
        {"SZBondAuctionsTradeSendOrderRequest",
         [](auto* b) { return Build(AuctionsTradeSendOrder(), kGbkBond, b); },
         AuctionsTradeSendOrderText()},
        {"SZBondAuctionsTradeReplyOrderRequest",
         [](auto* b) { return Build(AuctionsTradeReplyOrder(), "T", b); },
         AuctionsTradeReplyOrderText()},
        {"QuerySZBondOrderRequest", [](auto* b) { return Build(QueryOrder(), b); },
         QueryOrderText()},
        {"QuerySZBondOrderExtendInfoRequest",
         [](auto* b) { return Build(QueryOrderExtendInfo(), b); }, QueryOrderExtendInfoText()},
        {"QuerySZBondHisOrderRequest", [](auto* b) { return Build(QueryHisOrder(), b); },
         QueryHisOrderText()},
        {"QueryBondHistoryTradingDetailsRequest",
         [](auto* b) { return Build(QueryHistoryTradingDetails(), b); },
         QueryHistoryTradingDetailsText()},
        {"QueryBondHisOrderExtInfoRequest",
         [](auto* b) { return Build(QueryHisOrderExtInfo(), b); }, QueryHisOrderExtInfoText()},
        {"QuerySZBondNegotiatedTradeOrderRequest",
         [](auto* b) { return Build(QueryNegotiatedTradeOrder(), b); },
         QueryNegotiatedTradeOrderText()},
        {"QuerySZBondTradeListRequest", [](auto* b) { return Build(QueryTradeList(), b); },
         QueryTradeListText()},
        {"QuerySZBondMarketBidAppointmentRequest",
         [](auto* b) { return Build(QueryMarketBidAppointment(), b); },
         QueryMarketBidAppointmentText()},
        {"QuerySZBondCustomerBidAppointmentRequest",
         [](auto* b) { return Build(QueryCustomerBidAppointment(), b); },
         QueryCustomerBidAppointmentText()},
        {"QuerySZBondForwardInquiryRequest",
         [](auto* b) { return Build(QueryForwardInquiry(), b); }, QueryForwardInquiryText()},
        {"QuerySZBondForwardQuotationRequest",
         [](auto* b) { return Build(QueryForwardQuotation(), b); }, QueryForwardQuotationText()},
        {"QuerySZBondPerOrderInfoOfClickDealRequest",
         [](auto* b) { return Build(QueryPerOrderInfoOfClickDeal(), b); },
         QueryPerOrderInfoOfClickDealText()},
        {"QuerySZBondTradingBusinessReferenceInfoRequest",
         [](auto* b) { return Build(QueryTradingBusinessReferenceInfo(), b); },
         QueryTradingBusinessReferenceInfoText()},
        {"QueryBondAuctionsTradeHisAppointmentRequest",
         [](auto* b) { return Build(QueryAuctionsTradeHisAppointment(), b); },
         QueryAuctionsTradeHisAppointmentText()},
        {"QuerySZBondAuctionsTradeBidMarketOrderRequest",
         [](auto* b) { return Build(QueryAuctionsTradeBidMarketOrder(), b); },
         QueryAuctionsTradeBidMarketOrderText()},
        {"SZBondOrderCancelRequest",
         [](std::string* b) {
             // The cancel has no Build overload, so it is built directly with an empty UUID. The
             // row reports success when serialization succeeds.
             bb::SZBondOrderCancelRequest m;
             BuildSZBondOrderCancel(OrderCancel(), "", &m);
             return m.SerializeToString(b) ? 0 : -1;
         },
         OrderCancelText()},
    };
    // Each row is checked independently, and a failure is traced to its message type.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        std::string bytes;
        // ASSERT stops this test at the first refused build and prints the error text the build
        // left behind.
        ASSERT_EQ(row.build(&bytes), 0) << GetLastErrorInfo()->errmsg;
        // Compares protoc's text decoding of the wire bytes, so the check covers each field's wire
        // form and not just the C++ accessors.
        EXPECT_EQ(ProtocDecode(row.type, bytes), row.expected);
    }
}

TEST_F(SZBondRequests, OrderStampAndCancelUuidGoIntoTheDetail) {
    // The sample quotation order is built first, and the stamp is applied to its detail afterward.
    bb::SZBondQuotationOrderRequest order;
    ASSERT_EQ(BuildSZBondQuotationOrder(QuotationOrder(), &order), 0);
    // Stamping with an empty second argument leaves secuid empty and puts the third argument into
    // order_uuid.
    StampSZBondOrder(order.mutable_detail(), "", "u-1");
    EXPECT_TRUE(order.detail().secuid().empty());
    EXPECT_EQ(order.detail().order_uuid(), "u-1");

    // An all-empty cancel goes out with only its UUID.
    bb::SZBondOrderCancelRequest cancel;
    // A value-initialized cancel request carries no field text, so only the cancel_uuid should
    // appear in the decoding.
    BuildSZBondOrderCancel(SZBondOrderCancelReq{}, "u-2", &cancel);
    EXPECT_EQ(ProtocDecode("SZBondOrderCancelRequest", cancel.SerializeAsString()),
              "detail {\n  cancel_uuid: \"u-2\"\n}\n");
}

// ------------------------------------------------------------------ refusals

struct Refusal {
    // Shown in the trace of a failing case.
    const char* name;
    // Runs one build and returns its code.
    std::function<int()> call;
    // Must be both the return value and the last error code. A code of 0 marks a case that must
    // pass.
    int code;
    // The exact error text expected after the call, or "" for a case that passes.
    std::string text;
};

// Runs each case with a cleared last error, so a passing case must leave the code and text empty
// and cannot inherit them from the case before.
void RunRefusals(const std::vector<Refusal>& cases) {
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a passing case that sets no error would still show the previous case's
        // code and text.
        ClearLastError();
        // The call runs before the error is read, so errcode and errmsg describe this case only.
        EXPECT_EQ(c.call(), c.code);
        EXPECT_EQ(GetLastErrorInfo()->errcode, c.code);
        EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg), c.text);
    }
}

// Takes the request by value and returns the edited copy, so the sample builders' requests are
// never changed and each case starts from the same values.
template <typename Req, typename Edit>
Req With(Req req, Edit edit) {
    edit(req);
    return req;
}

TEST_F(SZBondRequests, OrderChecksRefuseInTheirOrder) {
    using SendReq = SZBondAuctionsTradeSendOrderReq;
    // Several cases set two bad values at once. The expected text then shows which check fires
    // first.
    const std::vector<Refusal> cases = {
        // terminal_info before the bidding type before the symbol
        {"ti null first",
         [] {
             // Bidding type 0, an SH symbol and a null terminal info together: the null terminal
             // info is the one reported.
             return Build(With(AuctionsTradeSendOrder(),
                               [](SendReq& r) {
                                   // Bidding type 0 is also invalid here, but it loses to the
                                   // terminal-info check.
                                   r.bidexecinsttype = 0;
                                   Set(r.symbol, "SH.1");
                               }),
                          nullptr);
         },
         14001, "Invalid param, terminal_info is null"},
        {"ti empty", [] { return Build(NegotiatedTradeOrder(), ""); }, 14001,
         "Invalid param, len(terminal_info):0"},
        {"bidding 0 before symbol",
         [] {
             return Build(With(AuctionsTradeSendOrder(),
                               [](SendReq& r) {
                                   // With terminal info "T", bidding type 0 is reported ahead of
                                   // the SH symbol set on the next line.
                                   r.bidexecinsttype = 0;
                                   Set(r.symbol, "SH.1");
                               }),
                          "T");
         },
         14001, "Invalid BiddingMatchType:0, in the required scenario"},
        {"bidding 4",
         [] {
             // 4 gets the "value" text, while 0 gets the "required scenario" text.
             return Build(With(AuctionsTradeReplyOrder(),
                               [](SZBondAuctionsTradeReplyOrderReq& r) { r.bidexecinsttype = 4; }),
                          "T");
         },
         14001, "Invalid BiddingMatchType value:4 "},
        // symbol
        {"symbol SH",
         [] {
             // A known market other than SZ is refused with the market named.
             return Build(With(QuotationOrder(),
                               [](SZBondQuotationOrderReq& r) { Set(r.symbol, "SH.110001"); }));
         },
         14001, "Invalid order, market:SH not supported now "},
        {"symbol unknown market",
         [] {
             // An unknown prefix is refused with the whole symbol printed.
             return Build(With(InquiryOrder(),
                               [](SZBondInquiryOrderReq& r) { Set(r.symbol, "XX.110001"); }));
         },
         14001, "Invalid market in symbol:XX.110001"},
        {"symbol empty",
         [] {
             // An empty symbol reports its length as 0.
             return Build(
                 With(QuotationReplyOrder(), [](SZBondQuotationReplyOrderReq& r) { r.symbol[0] = 0; }));
         },
         14001, "Invalid symbol:, len(symbol):0 <= 0"},
        {"symbol lower case sz passes", [] { return Build(QuotationOrder()); }, 0, ""},
        // volume and price
        {"volume 0",
         [] { return Build(With(QuotationOrder(), [](SZBondQuotationOrderReq& r) { r.volume = 0; })); },
         14001, "Invalid order, volume:0"},
        {"volume negative",
         [] {
             // Negative volumes are refused like 0.
             return Build(With(NegotiatedTradeOrder(),
                               [](SZBondNegotiatedTradeOrderReq& r) { r.volume = -5; }),
                          "T");
         },
         14001, "Invalid order, volume:-5"},
        {"price -1",
         [] { return Build(With(QuotationOrder(), [](SZBondQuotationOrderReq& r) { r.price = -1; })); },
         14001, "Invalid order, price:-1"},
        {"price 0 with volume 1 passes",
         [] {
             // Price 0 passes while -1 is refused, so this price check refuses only negative
             // prices.
             return Build(With(QuotationOrder(), [](SZBondQuotationOrderReq& r) {
                 r.price = 0;
                 r.volume = 1;
             }));
         },
         0, ""},
        {"negotiated price -1",
         [] {
             return Build(With(NegotiatedTradeOrder(),
                               [](SZBondNegotiatedTradeOrderReq& r) { r.price = -1; }),
                          "T");
         },
         14001, "Invalid order, price:-1"},
        {"reply auction volume 0",
         [] {
             // The auction reply checks its volume too.
             return Build(With(AuctionsTradeReplyOrder(),
                               [](SZBondAuctionsTradeReplyOrderReq& r) { r.volume = 0; }),
                          "T");
         },
         14001, "Invalid order, volume:0"},
        {"inquiry volume 0",
         [] { return Build(With(InquiryOrder(), [](SZBondInquiryOrderReq& r) { r.volume = 0; })); },
         14001, "Invalid order, volume:0"},
        // side 116 / 117 rules
        {"116 tradedate 0",
         [] {
             // Side 116 requires a tradedate greater than 0.
             return Build(With(AuctionsTradeSendOrder(),
                               [](SendReq& r) {
                                   r.side = 116;
                                   r.tradedate = 0;
                               }),
                          "T");
         },
         14001, "Invalid order, when side:116, the tradedate:0 must more than 0 "},
        {"117 secondaryorderid empty",
         [] {
             // The sample auction send uses side 117, as the expected text shows. That side
             // requires a non-empty secondaryorderid.
             return Build(With(AuctionsTradeSendOrder(),
                               [](SendReq& r) { r.secondaryorderid[0] = 0; }),
                          "T");
         },
         14001, "Invalid order, when side:117, the secondaryorderid: must not empty "},
        {"117 tradedate 0 passes",
         [] {
             // Side 117 needs no tradedate.
             return Build(With(AuctionsTradeSendOrder(), [](SendReq& r) { r.tradedate = 0; }), "T");
         },
         0, ""},
        {"116 secondaryorderid empty passes",
         [] {
             // Side 116 needs no secondaryorderid.
             return Build(With(AuctionsTradeSendOrder(),
                               [](SendReq& r) {
                                   r.side = 116;
                                   r.secondaryorderid[0] = 0;
                               }),
                          "T");
         },
         0, ""},
        {"negative side",
         [] {
             // A negative side is refused with the side-not-supported text.
             return Build(With(QuotationReplyOrder(), [](SZBondQuotationReplyOrderReq& r) { r.side = -1; }));
         },
         14001, "Invalid order, side:-1 not supported now "},
    };
    // Runs the cases in the listed order, each with a cleared error.
    RunRefusals(cases);
}

// Each of the 19 sides is taken by its own operation only.
TEST_F(SZBondRequests, EverySideIsAcceptedOnlyByItsOwnOrder) {
    // One order operation with the sides it owns and a build that sets the given side on its
    // sample request.
    struct Op {
        const char* name;
        std::vector<int> sides;
        // The side is passed as int16_t to match the request's side member.
        std::function<int(int16_t)> build;
    };
    // The owned sides total 19 and cover every value from 100 to 118, with none shared between two
    // operations.
    const std::vector<Op> ops = {
        {"quotation", {106, 107, 112, 113},
         [](int16_t s) { return Build(With(QuotationOrder(), [s](auto& r) { r.side = s; })); }},
        {"quotation reply", {108, 109, 114, 115},
         [](int16_t s) { return Build(With(QuotationReplyOrder(), [s](auto& r) { r.side = s; })); }},
        {"inquiry", {110, 111},
         [](int16_t s) { return Build(With(InquiryOrder(), [s](auto& r) { r.side = s; })); }},
        {"negotiated", {100, 101, 102, 103, 104, 105},
         [](int16_t s) {
             // The negotiated, auction send and auction reply builds pass "T" as terminal info so
             // that check passes.
             return Build(With(NegotiatedTradeOrder(), [s](auto& r) { r.side = s; }), "T");
         }},
        {"auction send", {116, 117},
         [](int16_t s) {
             return Build(With(AuctionsTradeSendOrder(), [s](auto& r) { r.side = s; }), "T");
         }},
        {"auction reply", {118},
         [](int16_t s) {
             return Build(With(AuctionsTradeReplyOrder(), [s](auto& r) { r.side = s; }), "T");
         }},
    };
    for (const Op& op : ops) {
        // 99 and 119 lie just outside every owned range, so each operation meets both edges as
        // well as every other operation's sides.
        for (int side = 99; side <= 119; ++side) {
            SCOPED_TRACE(std::string(op.name) + " side " + std::to_string(side));
            // Cleared so that a refusal's text can only come from this side.
            ClearLastError();
            // A side not in this operation's list must be refused, even when another operation
            // owns it.
            const bool own = std::find(op.sides.begin(), op.sides.end(), side) != op.sides.end();
            const int rc = op.build(static_cast<int16_t>(side));
            if (own) {
                // On failure, the message shows the text of the unexpected refusal.
                EXPECT_EQ(rc, 0) << GetLastErrorInfo()->errmsg;
            } else {
                // Every foreign side gets the same code and a text that names the side.
                EXPECT_EQ(rc, 14001);
                EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg),
                          "Invalid order, side:" + std::to_string(side) + " not supported now ");
            }
        }
    }
}

TEST_F(SZBondRequests, QueryChecksRefuseWithTheirCodesAndTexts) {
    // Grouped by query. Several cases give two bad values to show which check runs first.
    const std::vector<Refusal> cases = {
        // current and history orders
        {"order market empty",
         [] { return Build(With(QueryOrder(), [](auto& r) { r.market[0] = 0; })); }, 14001,
         "Invalid param, market is null"},
        {"order market SH",
         [] { return Build(With(QueryOrder(), [](auto& r) { Set(r.market, "SH"); })); }, 14001,
         "Invalid query req, market:SH not supported now "},
        {"order market unknown",
         [] { return Build(With(QueryOrderExtendInfo(), [](auto& r) { Set(r.market, "XX"); })); },
         14001, "Invalid market param:XX"},
        {"order qrynum 0",
         [] { return Build(With(QueryOrder(), [](auto& r) { r.qrynum = 0; })); }, 14001,
         "Invalid param, query_num:0 <= 0"},
        {"order qrynum 501",
         [] { return Build(With(QueryHisOrder(), [](auto& r) { r.qrynum = 501; })); }, 14027,
         "Exceed max num, query_num:501 > max:500"},
        {"order qrynum 500 passes",
         [] { return Build(With(QueryOrder(), [](auto& r) { r.qrynum = 500; })); }, 0, ""},
        {"order qryflag 2",
         [] { return Build(With(QueryOrder(), [](auto& r) { r.qryflag = '2'; })); }, 14001,
         "Invalid param, qry_direct:2"},
        // history trading details, fault 5 included
        {"history count 0",
         [] { return Build(With(QueryHistoryTradingDetails(), [](auto& r) { r.count = 0; })); },
         14001, "Invalid param, query_num:0 <= 0"},
        {"history dates reversed",
         [] {
             // The sample's begindate is 20240101, so an enddate one day earlier is refused.
             return Build(With(QueryHistoryTradingDetails(), [](auto& r) { r.enddate = 20231231; }));
         },
         14001, "Invalid param, end_date:20231231 < start_date:20240101"},
        {"history begindate 0 skips the dates",
         [] {
             // A begindate of 0 turns the date comparison off, even with enddate 1.
             return Build(With(QueryHistoryTradingDetails(), [](auto& r) {
                 r.begindate = 0;
                 r.enddate = 1;
             }));
         },
         0, ""},
        {"history bsflag letter",
         [] { return Build(With(QueryHistoryTradingDetails(), [](auto& r) { Set(r.bsflag, "1,a"); })); },
         14001, "Invalid param, multiOrderSideList has invalid char:[a]"},
        {"history bsflag side 119",
         [] { return Build(With(QueryHistoryTradingDetails(), [](auto& r) { Set(r.bsflag, "119"); })); },
         14001, "Invalid param, multiOrderSideList[119] has invalid side:[119]"},
        {"history unknown market",
         [] { return Build(With(QueryHistoryTradingDetails(), [](auto& r) { Set(r.market, "XX"); })); },
         14001, "Invalid market param:XX"},
        {"history qryflag 7",
         [] { return Build(With(QueryHistoryTradingDetails(), [](auto& r) { r.qryflag = '7'; })); },
         14001, "Invalid param, qry_direct:7"},
        // history order extension
        {"ext info market empty",
         [] { return Build(With(QueryHisOrderExtInfo(), [](auto& r) { r.market[0] = 0; })); },
         14001, "Invalid order, market: not supported now "},
        {"ext info market SH",
         [] { return Build(With(QueryHisOrderExtInfo(), [](auto& r) { Set(r.market, "SH"); })); },
         14001, "Invalid order, market:SH not supported now "},
        {"ext info dates reversed",
         [] {
             // The extension query compares its dates the same way as the history details query.
             return Build(With(QueryHisOrderExtInfo(), [](auto& r) {
                 r.begindate = 20240102;
                 r.enddate = 20240101;
             }));
         },
         14001, "Invalid param, end_date:20240101 < start_date:20240102"},
        {"ext info qryflag after qrynum",
         [] {
             // qrynum 0 is reported even though qryflag 'x' is also bad, so the count is checked
             // first.
             return Build(With(QueryHisOrderExtInfo(), [](auto& r) {
                 r.qrynum = 0;
                 r.qryflag = 'x';
             }));
         },
         14001, "Invalid param, query_num:0 <= 0"},
        // negotiated trade orders
        {"applid 410", [] { return Build(With(QueryNegotiatedTradeOrder(), [](auto& r) { r.applid = 410; })); },
         14001, "Invalid order, applyid:410 not supported now "},
        {"applid 0", [] { return Build(With(QueryNegotiatedTradeOrder(), [](auto& r) { r.applid = 0; })); },
         14001, "Invalid BondApplyId:0, in the required scenario"},
        {"applid 420", [] { return Build(With(QueryNegotiatedTradeOrder(), [](auto& r) { r.applid = 420; })); },
         14001, "Invalid BondApplyId value:420 "},
        {"applid 411 passes",
         [] { return Build(With(QueryNegotiatedTradeOrder(), [](auto& r) { r.applid = 411; })); }, 0, ""},
        // trade list
        {"trade list count 501",
         [] { return Build(With(QueryTradeList(), [](auto& r) { r.count = 501; })); }, 14027,
         "Exceed max num, query_num:501 > max:500"},
        {"trade list unknown market",
         [] { return Build(With(QueryTradeList(), [](auto& r) { Set(r.market, "XX"); })); }, 14001,
         "Invalid market param:XX"},
        {"trade list qryflag NUL",
         [] { return Build(With(QueryTradeList(), [](auto& r) { r.qryflag = 0; })); }, 14001,
         std::string("Invalid param, qry_direct:")},
        // auction appointments
        {"market bid sh",
         [] { return Build(With(QueryMarketBidAppointment(), [](auto& r) { Set(r.market, "sh"); })); },
         14001, "Invalid query req, market:sh not supported now "},
        {"market bid bidding 5",
         [] { return Build(With(QueryMarketBidAppointment(), [](auto& r) { r.bidexecinsttype = 5; })); },
         14001, "Invalid BiddingMatchType value:5 "},
        {"market bid bidding beyond int16",
         [] {
             // The text prints 65537 whole, not its low 16 bits.
             return Build(With(QueryMarketBidAppointment(), [](auto& r) { r.bidexecinsttype = 65537; }));
         },
         14001, "Invalid BiddingMatchType value:65537 "},
        {"market bid qrynum 0",
         [] { return Build(With(QueryMarketBidAppointment(), [](auto& r) { r.qrynum = 0; })); },
         14001, "Invalid param, query_num:0 <= 0"},
        {"customer bid SH",
         [] { return Build(With(QueryCustomerBidAppointment(), [](auto& r) { Set(r.market, "SH"); })); },
         14001, "Invalid query req, market:SH not supported now "},
        {"customer bid market empty",
         [] { return Build(With(QueryCustomerBidAppointment(), [](auto& r) { r.market[0] = 0; })); },
         14001, "Invalid param, market is null"},
        // forward inquiry and quotation
        {"forward inquiry unknown market",
         [] { return Build(With(QueryForwardInquiry(), [](auto& r) { Set(r.market, "XX"); })); },
         14001, "Invalid market param:XX"},
        {"forward quotation unknown market",
         [] { return Build(With(QueryForwardQuotation(), [](auto& r) { Set(r.market, "XX"); })); },
         14001, "Invalid market param:XX"},
        // reference information
        {"reference market empty",
         [] {
             // An empty market is reported ahead of busitype 9.
             return Build(With(QueryTradingBusinessReferenceInfo(), [](auto& r) {
                 r.market[0] = 0;
                 r.busitype = 9;
             }));
         },
         14001, "Invalid param, market is null"},
        {"reference busitype 2",
         [] { return Build(With(QueryTradingBusinessReferenceInfo(), [](auto& r) { r.busitype = 2; })); },
         14001, "req.busitype should be 0-1"},
        {"reference busitype -1 before securityid",
         [] {
             // busitype -1 is reported ahead of the empty securityid.
             return Build(With(QueryTradingBusinessReferenceInfo(), [](auto& r) {
                 r.busitype = -1;
                 r.securityid[0] = 0;
             }));
         },
         14001, "req.busitype should be 0-1"},
        {"reference securityid empty",
         [] {
             // With a valid busitype, an empty securityid is refused with its own text.
             return Build(With(QueryTradingBusinessReferenceInfo(), [](auto& r) { r.securityid[0] = 0; }));
         },
         14001, "req.stkcode are empty"},
        // auction history: the market test comes last
        {"his appointment SH",
         [] { return Build(With(QueryAuctionsTradeHisAppointment(), [](auto& r) { Set(r.market, "SH"); })); },
         14001, "Invalid order, market:SH not supported now "},
        {"his appointment SH with bad qryflag",
         [] {
             // With both SH and a bad qryflag, the qryflag is reported, so the SH market alone is
             // refused only when every other check passes.
             return Build(With(QueryAuctionsTradeHisAppointment(), [](auto& r) {
                 Set(r.market, "SH");
                 r.qryflag = '5';
             }));
         },
         14001, "Invalid param, qry_direct:5"},
        {"his appointment market empty",
         [] { return Build(With(QueryAuctionsTradeHisAppointment(), [](auto& r) { r.market[0] = 0; })); },
         14001, "Invalid param, market is null"},
        // no checks at all
        {"click deal all empty", [] { return Build(QuerySZBondPerOrderInfoOfClickDealReq{}); }, 0, ""},
        {"bid market all empty", [] { return Build(QuerySZBondAuctionsTradeBidMarketOrderReq{}); }, 0, ""},
    };
    // Each case must leave its own code and text, or none at all.
    RunRefusals(cases);
}

// The query values that the checks let through and the message must carry
// as the back end reads them.
TEST_F(SZBondRequests, QueryValuesAtTheEdgesOfTheirChecks) {
    // The history details query accepts an empty market and a NUL qryflag.
    bb::QueryBondHistoryTradingDetailsRequest history;
    ASSERT_EQ(BuildQueryBondHistoryTradingDetails(
                  With(QueryHistoryTradingDetails(),
                       [](auto& r) {
                           // An empty market goes out as 0.
                           r.market[0] = 0;
                           // A NUL qryflag also goes out as 0.
                           r.qryflag = 0;
                       }),
                  &history),
              0);
    // The message's market number for an empty market string.
    EXPECT_EQ(history.market(), 0);
    EXPECT_EQ(history.qryflag(), 0);

    // The trade list accepts an empty market, a negative bondside and the flag character '0'.
    bb::QuerySZBondTradeListRequest trades;
    ASSERT_EQ(BuildQuerySZBondTradeList(With(QueryTradeList(),
                                             [](auto& r) {
                                                 r.market[0] = 0;
                                                 // The bondside number goes out as the text "-1".
                                                 r.bondside = -1;
                                                 // The character '0' goes out as the number 0, not as
                                                 // its character code.
                                                 r.qryflag = '0';
                                             }),
                                        &trades),
              0);
    EXPECT_EQ(trades.market(), 0);
    // The message field is a string, so the negative number is written as text.
    EXPECT_EQ(trades.bondside(), "-1");
    EXPECT_EQ(trades.qryflag(), 0);
}

// ------------------------------------------------ arrays filled to the last byte

// Every char array without a NUL: each is read as exactly its width, and the
// terminal-info text goes out whole.
TEST_F(SZBondRequests, ArraysFilledToTheLastByteAreReadWithinTheirWidths) {
    // Every byte, including numeric members and padding, is first set to 'A', and then only the
    // fields the checks read are given valid values.
    SZBondNegotiatedTradeOrderReq order;
    memset(&order, 'A', sizeof order);
    // Only the first three bytes are rewritten, so the rest of the symbol array stays 'A' with no
    // NUL.
    memcpy(order.symbol, "SZ.", 3);
    // Side 101 belongs to the negotiated order.
    order.side = 101;
    order.price = 1;
    order.volume = 1;
    order.acceptsubterm = true;
    bb::SZBondNegotiatedTradeOrderRequest msg;
    // "T" satisfies the terminal-info check, and on failure the message shows the error text.
    ASSERT_EQ(BuildSZBondNegotiatedTradeOrder(order, "T", &msg), 0) << GetLastErrorInfo()->errmsg;
    // code is the symbol after its three-byte prefix: 30 bytes, so the symbol array is read as 33
    // bytes and no further.
    EXPECT_EQ(msg.detail().code(), std::string(30, 'A'));
    // With no NUL inside, cl_order_id is read as its full 33 bytes.
    EXPECT_EQ(msg.detail().cl_order_id().size(), 33u);
    // Read as 129 bytes. Past that point nothing remains for a read to run into.
    EXPECT_EQ(msg.detail().remark(), std::string(129, 'A'));  // the last member
    // oppoinvestorid is read as its full 17 bytes.
    EXPECT_EQ(msg.detail().oppoinvestorid().size(), 17u);

    SZBondQuotationOrderReq quote;
    // The same all-bytes fill for the quotation order, with 'B'.
    memset(&quote, 'B', sizeof quote);
    memcpy(quote.symbol, "SZ.", 3);
    // Side 106 belongs to the quotation order.
    quote.side = 106;
    quote.price = 1;
    quote.volume = 1;
    bb::SZBondQuotationOrderRequest qmsg;
    ASSERT_EQ(BuildSZBondQuotationOrder(quote, &qmsg), 0);
    // The quotation's oppoinvestorid is also read at its full width.
    EXPECT_EQ(qmsg.detail().oppoinvestorid(), std::string(17, 'B'));

    // A symbol with no NUL and a foreign market: the refusal text prints it
    // within its width.
    memcpy(quote.symbol, "SH.", 3);
    // Cleared so the refusal text comes only from this build.
    ClearLastError();
    // The same qmsg is reused, since only the refusal is checked here.
    ASSERT_EQ(BuildSZBondQuotationOrder(quote, &qmsg), 14001);
    // Only the two-letter market is printed, not the rest of the unterminated symbol.
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid order, market:SH not supported now ");

    QueryBondHistoryTradingDetailsReq history;
    // Every byte is set to '1', and the fields the checks would refuse are overwritten below.
    memset(&history, '1', sizeof history);
    // An empty market passes this query.
    history.market[0] = 0;
    // '0' is an accepted query direction.
    history.qryflag = '0';
    history.count = 1;
    // A begindate of 0 skips the date comparison, so the all-'1' enddate is not checked against
    // it.
    history.begindate = 0;
    std::string sides;
    // Fills bsflag to its last byte as "1,1,..." with no NUL, so every listed side is 1 and the
    // side-list check passes.
    for (size_t i = 0; i < sizeof history.bsflag; ++i) sides += i % 2 == 0 ? '1' : ',';
    memcpy(history.bsflag, sides.data(), sides.size());
    bb::QueryBondHistoryTradingDetailsRequest hmsg;
    ASSERT_EQ(BuildQueryBondHistoryTradingDetails(history, &hmsg), 0)
        << GetLastErrorInfo()->errmsg;
    // The side list goes out exactly as its full width.
    EXPECT_EQ(hmsg.bsflag(), sides);
    // poststr is read as its full 33 bytes.
    EXPECT_EQ(hmsg.poststr(), std::string(33, '1'));

    QuerySZBondAuctionsTradeBidMarketOrderReq bid;
    // This query has no checks, so a request filled entirely with 'C' still builds.
    memset(&bid, 'C', sizeof bid);
    bb::QuerySZBondAuctionsTradeBidMarketOrderRequest bmsg;
    ASSERT_EQ(BuildQuerySZBondAuctionsTradeBidMarketOrder(bid, &bmsg), 0);
    // pos_str is read as its full 33 bytes.
    EXPECT_EQ(bmsg.pos_str(), std::string(33, 'C'));

    SZBondOrderCancelReq cancel;
    // Every cancel field is set to 'D' with no NUL.
    memset(&cancel, 'D', sizeof cancel);
    bb::SZBondOrderCancelRequest cmsg;
    // The cancel's build result is not checked, and "u" becomes the cancel UUID.
    BuildSZBondOrderCancel(cancel, "u", &cmsg);
    // ordersno is read as its full 33 bytes.
    EXPECT_EQ(cmsg.detail().ordersno(), std::string(33, 'D'));
}

}  // namespace
}  // namespace ZOR

// Request builders of the block-trade, Hong Kong, ETF and IPO, tender-offer
// and NEEQ operations: refusals with their codes and whole texts, the mapping
// onto the generated request classes, and reads within the arrays' widths.
#include "3rd_tdapi/ext/block_hk_etf_neeq_requests.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"

namespace ZOR {
namespace {

// Fills an array to its last byte, without a NUL.
template <size_t N>
void Fill(char (&field)[N], char c) {
    // memset writes all N bytes, so the array has no terminating NUL. Tests use this to check that
    // builders read at most N bytes.
    memset(field, c, N);
}

template <size_t N>
void Set(char (&field)[N], const char* text) {
    // snprintf keeps at most N-1 characters and always writes the NUL, so Set never writes past
    // the array.
    snprintf(field, N, "%s", text);
}

// UTF-8 of a CP936 text, by iconv.
std::string IconvToUtf8(const std::string& cp936) {
    // Counterpart of the records test helper: the CP936 bytes go into a mkstemp file, an iconv
    // child converts them through popen, and the file is unlinked. The result is empty on any
    // failure before iconv runs.
    char path[] = "/tmp/zor_ext_iconv_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "";
    bool ok = write(fd, cp936.data(), cp936.size()) == static_cast<ssize_t>(cp936.size());
    close(fd);
    std::string out;
    if (ok) {
        std::string cmd = std::string("iconv -f CP936 -t UTF-8 < ") + path;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[256];
            size_t n;
            while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
            pclose(p);
        }
    }
    unlink(path);
    return out;
}

// "张三" in CP936.
const char kNameCp936[] = "\xd5\xc5\xc8\xfd";

class ExtRequests : public ::testing::Test {
protected:
    void SetUp() override {
        // MarketCodeTable() is called under the session process's login mutex, before any builder
        // maps a market text to a number.
        std::lock_guard<std::mutex> lock(SessionProcess().login_mutex);
        MarketCodeTable();
        // Stub for the session's account lookup. It records each market it is asked for and
        // returns an account only for market 15, and an empty string for any other.
        env_.secuid_of = [this](int market) {
            asked_markets_.push_back(market);
            return market == 15 ? std::string("NQ0001") : std::string();
        };
        // Each call returns the next number in a 36-character id, the first ending in
        // 000000000001. uuids_ therefore counts how many ids the builders drew.
        env_.new_uuid = [this] {
            char buf[40];
            snprintf(buf, sizeof(buf), "00000000-0000-4000-8000-%012d", ++uuids_);
            return std::string(buf);
        };
        // Default text hook: it ignores the field name, stores Utf8Text of exactly n bytes
        // starting at text, and returns 0 so the build goes on.
        env_.passed_back = [](const char*, const char* text, size_t n, std::string* out) {
            *out = Utf8Text(std::string(text, n));
            return 0;
        };
    }

    // Environment passed to every builder; SetUp installs its hooks, and a test may replace them.
    RequestEnv env_;
    // Markets passed to secuid_of, in call order.
    std::vector<int> asked_markets_;
    // Number of ids handed out by new_uuid.
    int uuids_ = 0;
};

// Calls a builder on a fresh message, as the operation does after CheckRequest.
template <typename Msg, typename Req>
int Build(int (*build)(Req*, Msg*, const RequestEnv&), Req req, const RequestEnv& env,
          Msg* out = nullptr) {
    // The error state is cleared first, so GetLastErrorInfo afterwards reflects only this build.
    ClearLastError();
    Msg msg;
    // req is a by-value copy, so a builder that writes into the request it is given leaves the
    // caller's struct unchanged.
    int rc = build(&req, &msg, env);
    // The message is copied out whatever rc is, so a failed build leaves out holding a fresh or
    // partly filled message.
    if (out != nullptr) *out = msg;
    return rc;
}

// One refusal case: a label for SCOPED_TRACE, a call that builds the bad request, the code
// expected both as return value and in the last error, and the whole error text.
struct Refusal {
    const char* name;
    std::function<int(const RequestEnv&)> call;
    int code;
    std::string text;
};

// ---- valid requests the refusal rows start from ----

BlockPreOrderReq PreOrder() {
    // Valid SH pre-order with side 28 and restrict_flag '0'. Each refusal row changes one field of
    // a fresh copy.
    BlockPreOrderReq r{};
    Set(r.symbol, "SH.600000");
    r.side = 28;
    r.volume = 100;
    r.price = 1000;
    r.restrict_flag = '0';
    return r;
}

BlockOrderReq BlockOrd() {
    // Valid SZ block order with side 29 and restrict_flag '1'. The tests also use it as the base
    // for wide-array reads.
    BlockOrderReq r{};
    Set(r.symbol, "SZ.000001");
    r.side = 29;
    r.price = 1000;
    r.volume = 100;
    r.restrict_flag = '1';
    return r;
}

template <typename R>
R NeeqOrder() {
    // Fields common to the NEEQ request types. R must have cl_order_id, symbol, order_type, side,
    // volume and price; secuid stays empty, so the session lookup applies.
    R r{};
    Set(r.cl_order_id, "C1");
    Set(r.symbol, "NEEQ.430047");
    r.order_type = 1;
    r.side = 1;
    r.volume = 100;
    r.price = 500;
    return r;
}

HKCompanyBusinessApplyReq HkApply() {
    // Valid SZHK declaration with both cancel fields set. '?' is a business type the builder
    // accepts, unlike '>' and 'S' below.
    HKCompanyBusinessApplyReq r{};
    Set(r.symbol, "SZHK.00700");
    Set(r.gxdm, "G1");
    r.business_type = '?';
    r.report_type = 13;
    r.report_num = 100;
    Set(r.cancel_accept_sno, "A1");
    return r;
}

ETFOfflineSubscribeReq EtfSub() {
    // Valid ETF subscription with side 96 and an SH component; the stk_market text is what the
    // builder maps.
    ETFOfflineSubscribeReq r{};
    Set(r.symbol, "SH.510050");
    r.side = 96;
    r.qty = 1000;
    Set(r.stk_market, "SH");
    Set(r.stk_code, "600000");
    return r;
}

TEST_F(ExtRequests, EveryOwnCheckRefusesWithItsCodeAndWholeText) {
    // with takes the request by value, lets edit change the copy and returns it, so each row
    // starts from an untouched valid request.
    auto with = [](auto req, auto edit) {
        edit(req);
        return req;
    };
    // Rows run in order against the same fixture. Each expects the first failing check of its
    // builder to set both the return code and the error text.
    std::vector<Refusal> rows = {
        // block trades
        {"pre-order without symbol",
         [&](const RequestEnv& e) {
             return Build(BuildBlockPreOrder, with(PreOrder(), [](auto& r) { Set(r.symbol, ""); }), e);
         },
         14001, "Invalid symbol:, len(symbol):0 <= 0"},
        {"pre-order side 30",
         [&](const RequestEnv& e) {
             // Side 30 lies between 29 and 43, outside the accepted values.
             return Build(BuildBlockPreOrder, with(PreOrder(), [](auto& r) { r.side = 30; }), e);
         },
         14001, "Invalid param, side:30 not in [28,29,43-50]"},
        {"pre-order restrict_flag 2",
         [&](const RequestEnv& e) {
             // The valid fixtures use '0' and '1'; '2' is refused.
             return Build(BuildBlockPreOrder, with(PreOrder(), [](auto& r) { r.restrict_flag = '2'; }),
                          e);
         },
         14001, "Invalid param, restrict_flag:2"},
        {"pre-order restrict_flag NUL",
         [&](const RequestEnv& e) {
             // A NUL restrict_flag prints nothing after the colon.
             return Build(BuildBlockPreOrder, with(PreOrder(), [](auto& r) { r.restrict_flag = 0; }),
                          e);
         },
         14001, "Invalid param, restrict_flag:"},
        {"pre-order intent side without contactor",
         [&](const RequestEnv& e) {
             // Side 45 needs both contactor and contactor_info. Here only contactor_info is set,
             // and the text quotes both, including the empty one.
             return Build(BuildBlockPreOrder, with(PreOrder(), [](auto& r) {
                              r.side = 45;
                              Set(r.contactor_info, "tel 1");
                          }),
                          e);
         },
         14001, "Invalid param, empty contactor: or contactor_info:tel 1"},
        {"pre-order negative volume",
         [&](const RequestEnv& e) {
             return Build(BuildBlockPreOrder, with(PreOrder(), [](auto& r) { r.volume = -5; }), e);
         },
         14001, "Invalid param, volume:-5"},
        {"pre-order zero price",
         [&](const RequestEnv& e) {
             return Build(BuildBlockPreOrder, with(PreOrder(), [](auto& r) { r.price = 0; }), e);
         },
         14001, "Invalid param, price:0"},
        {"order side printed unsigned",
         [&](const RequestEnv& e) {
             // 65535 is printed as 65535, so the builder formats side as an unsigned number.
             return Build(BuildBlockOrder, with(BlockOrd(), [](auto& r) { r.side = 65535; }), e);
         },
         14001, "Invalid param, side:65535 not in [28,29,43-50]"},
        {"order side 28 zero volume",
         [&](const RequestEnv& e) {
             // With side 28 a zero volume is refused, while side 45 in the block-order test is
             // accepted with zero volume and price.
             return Build(BuildBlockOrder, with(BlockOrd(), [](auto& r) {
                              r.side = 28;
                              r.volume = 0;
                          }),
                          e);
         },
         14001, "Invalid param, volume:0"},
        {"order unknown market",
         [&](const RequestEnv& e) {
             // "XX" is not in the market table, so the whole symbol text is quoted.
             return Build(BuildBlockOrder, with(BlockOrd(), [](auto& r) { Set(r.symbol, "XX.1"); }), e);
         },
         14001, "Invalid market in symbol:XX.1"},
        {"pre-order query count 0",
         [&](const RequestEnv& e) {
             QueryBlockPreOrderReq r{};
             // query_num is zero in a zero-initialized request, and this is the first check.
             return Build(BuildQueryBlockPreOrder, r, e);
         },
         14001, "Invalid param, query_num:0 <= 0"},
        {"pre-order query count 501",
         [&](const RequestEnv& e) {
             QueryBlockPreOrderReq r{};
             // 501 is above the limit of 500 and gets 14027 instead of 14001; 500 itself passes in
             // the Hong Kong test.
             r.query_num = 501;
             return Build(BuildQueryBlockPreOrder, r, e);
         },
         14027, "Exceed max num, query_num:501 > max:500"},
        {"pre-order query dates reversed",
         [&](const RequestEnv& e) {
             QueryBlockPreOrderReq r{};
             r.query_num = 10;
             r.begin_date = 20240110;
             r.end_date = 20240101;
             // An end date before the begin date is refused; the text calls the begin date
             // start_date.
             return Build(BuildQueryBlockPreOrder, r, e);
         },
         14001, "Invalid param, end_date:20240101 < start_date:20240110"},
        {"pre-order query apply_status 6",
         [&](const RequestEnv& e) {
             QueryBlockPreOrderReq r{};
             r.query_num = 10;
             // apply_status 6 is refused, while -1 is accepted and sent as 0 in the query test.
             r.apply_status = 6;
             return Build(BuildQueryBlockPreOrder, r, e);
         },
         14001, "Invalid param, apply_status:6"},
        {"pre-order query unknown market",
         [&](const RequestEnv& e) {
             QueryBlockPreOrderReq r{};
             r.query_num = 10;
             // An unknown market is quoted exactly as typed, in lower case.
             Set(r.market, "xx");
             return Build(BuildQueryBlockPreOrder, r, e);
         },
         14001, "Invalid param, market:xx"},
        {"pre-order cancel date 0",
         [&](const RequestEnv& e) {
             CancelBlockPreOrderReq r{};
             Set(r.apply_sno, "S1");
             // apply_sno is present but apply_date is zero.
             return Build(BuildCancelBlockPreOrder, r, e);
         },
         14001, "Invalid param, apply_date:0"},
        {"order cancel without order_id",
         [&](const RequestEnv& e) {
             CancelBlockOrderReq r{};
             Set(r.cl_order_id, "C1");
             // cl_order_id alone does not do; order_id is required.
             return Build(BuildCancelBlockOrder, r, e);
         },
         14001, "Invalid param, order_id:"},
        {"market data side 42",
         [&](const RequestEnv& e) {
             QueryBlockMarketDataReq r{};
             r.return_num = 10;
             // Market-data side must lie in 43..50; 42 is just below the range.
             r.side = 42;
             return Build(BuildQueryBlockMarketData, r, e);
         },
         14001, "Invalid param, side:42 < 43 or side:42 > 50"},
        {"market data count 0 before side",
         [&](const RequestEnv& e) {
             QueryBlockMarketDataReq r{};
             // Both the count and the side are bad here, and the count is reported, so the count
             // check runs first. The text says query_num although the field is return_num.
             r.side = 42;
             return Build(BuildQueryBlockMarketData, r, e);
         },
         14001, "Invalid param, query_num:0 <= 0"},
        {"market data bad symbol",
         [&](const RequestEnv& e) {
             QueryBlockMarketDataReq r{};
             r.return_num = 10;
             // Without a dot the symbol fails the market.code format check.
             Set(r.symbol, "SH600000");
             return Build(BuildQueryBlockMarketData, r, e);
         },
         14001, "Invalid symbol:SH600000, format is market.code, for example SH.600000"},
        // Hong Kong
        {"SZHK cancel declaration without accept number",
         [&](const RequestEnv& e) {
             // For SZHK, an empty cancel_accept_sno is refused even though report_num is set. The
             // expected text ends with a space.
             return Build(BuildHKCompanyBusinessApply,
                          with(HkApply(), [](auto& r) { Set(r.cancel_accept_sno, ""); }), e);
         },
         14001, "Invalid order, cancel_accept_sno not be empty or report_num must more than 0 "},
        {"SZHK cancel declaration without quantity",
         [&](const RequestEnv& e) {
             // A zero report_num gives the same text as the empty accept number.
             return Build(BuildHKCompanyBusinessApply, with(HkApply(), [](auto& r) { r.report_num = 0; }),
                          e);
         },
         14001, "Invalid order, cancel_accept_sno not be empty or report_num must more than 0 "},
        {"business type >",
         [&](const RequestEnv& e) {
             // '>' is printed as its character code, 62.
             return Build(BuildHKCompanyBusinessApply,
                          with(HkApply(), [](auto& r) { r.business_type = '>'; }), e);
         },
         14001, "Invalid order, not supported HKBusinessType:62"},
        {"business type S",
         [&](const RequestEnv& e) {
             // 'S' is printed as 83.
             return Build(BuildHKCompanyBusinessApply,
                          with(HkApply(), [](auto& r) { r.business_type = 'S'; }), e);
         },
         14001, "Invalid order, not supported HKBusinessType:83"},
        {"vote without symbol",
         [&](const RequestEnv& e) {
             HKStockVoteReq r{};
             return Build(BuildHKStockVote, r, e);
         },
         14001, "Invalid symbol:, len(symbol):0 <= 0"},
        {"corporate-action query without market",
         [&](const RequestEnv& e) {
             QueryHKCorporateActionAndVoteReq r{};
             r.return_num = 10;
             // An empty market array is reported as "market is null", before the count is looked
             // at.
             return Build(BuildQueryHKCorporateActionAndVote, r, e);
         },
         14001, "Invalid param, market is null"},
        {"corporate-action query count 501",
         [&](const RequestEnv& e) {
             QueryHKCorporateActionAndVoteReq r{};
             Set(r.market, "SZHK");
             r.return_num = 501;
             return Build(BuildQueryHKCorporateActionAndVote, r, e);
         },
         14027, "Exceed max num, query_num:501 > max:500"},
        // ETF and IPO
        {"ETF subscription side 98",
         [&](const RequestEnv& e) {
             // Side must be 96 or 97.
             return Build(BuildETFOfflineSubscribe, with(EtfSub(), [](auto& r) { r.side = 98; }), e);
         },
         14001, "Invalid order, side:98 < 96 or side:98 > 97"},
        {"ETF subscription qty 0",
         [&](const RequestEnv& e) {
             // The qty field is reported under the name volume.
             return Build(BuildETFOfflineSubscribe, with(EtfSub(), [](auto& r) { r.qty = 0; }), e);
         },
         14001, "Invalid order, volume:0"},
        {"ETF subscription bad symbol",
         [&](const RequestEnv& e) {
             return Build(BuildETFOfflineSubscribe, with(EtfSub(), [](auto& r) { Set(r.symbol, "510050"); }),
                          e);
         },
         14001, "Invalid symbol:510050, format is market.code, for example SH.600000"},
        {"ETF subscription unknown component market",
         [&](const RequestEnv& e) {
             // The component market is checked against the market table, and the unknown text is
             // quoted.
             return Build(BuildETFOfflineSubscribe, with(EtfSub(), [](auto& r) { Set(r.stk_market, "XX"); }),
                          e);
         },
         14001, "Invalid market param:XX"},
        {"ETF component query without symbol",
         [&](const RequestEnv& e) {
             QueryETFStkSubscribeAbleQtyReq r{};
             return Build(BuildQueryETFStkSubscribeAbleQty, r, e);
         },
         14001, "Invalid symbol:, len(symbol):0 <= 0"},
        {"IPO abandon without market",
         [&](const RequestEnv& e) {
             IPOLotteryAbandonReq r{};
             Set(r.symbol, "SZ.000001");
             // The symbol is valid, but the market field is empty.
             return Build(BuildIPOLotteryAbandon, r, e);
         },
         14001, "Invalid param, market is null"},
        {"IPO abandon unknown market",
         [&](const RequestEnv& e) {
             IPOLotteryAbandonReq r{};
             Set(r.market, "XX");
             Set(r.symbol, "SZ.000001");
             // An unknown market is refused before the symbol is read.
             return Build(BuildIPOLotteryAbandon, r, e);
         },
         14001, "Invalid market param:XX"},
        {"IPO abandon without symbol",
         [&](const RequestEnv& e) {
             IPOLotteryAbandonReq r{};
             Set(r.market, "SZ");
             // With a valid market, the empty symbol is what gets refused.
             return Build(BuildIPOLotteryAbandon, r, e);
         },
         14001, "Invalid symbol:, len(symbol):0 <= 0"},
        // tender offers and NEEQ
        {"tender order side 43",
         [&](const RequestEnv& e) {
             TenderOfferOrderReq r{};
             // Tender side must be 41 or 42.
             r.side = 43;
             r.volume = 100;
             return Build(BuildTenderOfferOrder, r, e);
         },
         14001, "Invalid order, side:43 < 41 or side:43 > 42"},
        {"tender order volume 0",
         [&](const RequestEnv& e) {
             TenderOfferOrderReq r{};
             r.side = 41;
             // Side 41 is valid, so the zero volume is refused next.
             return Build(BuildTenderOfferOrder, r, e);
         },
         14001, "Invalid order, volume:0"},
        {"tender info without symbol",
         [&](const RequestEnv& e) {
             QueryTenderOfferInfoReq r{};
             r.return_num = 10;
             // return_num is set, so the empty symbol is what gets refused.
             return Build(BuildQueryTenderOfferInfo, r, e);
         },
         14001, "Invalid symbol:, len(symbol):0 <= 0"},
        {"tender info count 0",
         [&](const RequestEnv& e) {
             QueryTenderOfferInfoReq r{};
             Set(r.symbol, "SH.600000");
             // With a valid symbol, the zero count is reported.
             return Build(BuildQueryTenderOfferInfo, r, e);
         },
         14001, "Invalid param, query_num:0 <= 0"},
        {"limited stock without market",
         [&](const RequestEnv& e) {
             QueryTransferSharesInvestorLimitedStockReq r{};
             return Build(BuildQueryTransferSharesInvestorLimitedStock, r, e);
         },
         14001, "Invalid param, market is null"},
        {"pre-offeree quantity without symbol",
         [&](const RequestEnv& e) {
             QueryPreOffereeUsableOrderQtyReq r{};
             return Build(BuildQueryPreOffereeUsableOrderQty, r, e);
         },
         14001, "Invalid symbol:, len(symbol):0 <= 0"},
        {"NEEQ order market type for tender side",
         [&](const RequestEnv& e) {
             // order_type 2 is refused for side 41, while the default order_type 1 passes. Texts
             // for NEEQ orders name the order by its index [0].
             auto r = NeeqOrder<NEEQOrderReq>();
             r.order_type = 2;
             r.side = 41;
             return Build(BuildNEEQOrder, r, e);
         },
         14001, "Invalid order[0], order_type:2 is not OrderType_LMT for order_side:41"},
        {"NEEQ delist order volume 0",
         [&](const RequestEnv& e) {
             auto r = NeeqOrder<NEEQDelistOrderReq>();
             r.volume = 0;
             return Build(BuildNEEQDelistOrder, r, e);
         },
         14001, "Invalid order[0], volume:0"},
        {"NEEQ transaction order side 119",
         [&](const RequestEnv& e) {
             auto r = NeeqOrder<NEEQTransactionOrderReq>();
             // NEEQ side must lie in 1..118.
             r.side = 119;
             return Build(BuildNEEQTransactionOrder, r, e);
         },
         14001, "Invalid order[0], side:119 < 1 or side:119 > 118"},
        {"NEEQ delist transaction order type 16",
         [&](const RequestEnv& e) {
             auto r = NeeqOrder<NEEQDelistTransactionOrderReq>();
             // order_type must lie in 1..15.
             r.order_type = 16;
             return Build(BuildNEEQDelistTransactionOrder, r, e);
         },
         14001, "Invalid order[0], order_type:16 < 1 or order_type:16 > 15"},
        {"NEEQ block trade order Hong Kong type",
         [&](const RequestEnv& e) {
             auto r = NeeqOrder<NEEQBlockTradeOrderReq>();
             // For market NEEQ, order types 9 to 11 are refused.
             r.order_type = 10;
             return Build(BuildNEEQBlockTradeOrder, r, e);
         },
         14001, "Invalid order[0], order_type:10 must not in [9,11] for market:NEEQ"},
        {"NEEQ tender order without symbol",
         [&](const RequestEnv& e) {
             auto r = NeeqOrder<NEEQTenderOfferOrderReq>();
             Set(r.symbol, "");
             return Build(BuildNEEQTenderOfferOrder, r, e);
         },
         14001, "Invalid symbol:, len(symbol):0 <= 0"},
        {"NEEQ shares qry_flag NUL",
         [&](const RequestEnv& e) {
             // qry_flag is NUL, and the text names it qry_direct with nothing after the colon.
             QueryNEEQSharesDetailReq r{};
             return Build(BuildQueryNEEQSharesDetail, r, e);
         },
         14001, "Invalid param, qry_direct:"},
        {"NEEQ shares bad symbol before qry_flag",
         [&](const RequestEnv& e) {
             QueryNEEQSharesDetailReq r{};
             // The symbol and qry_flag are both bad; the symbol is reported, so its check comes
             // first.
             Set(r.symbol, "NEEQ");
             return Build(BuildQueryNEEQSharesDetail, r, e);
         },
         14001, "Invalid symbol:NEEQ, format is market.code, for example SH.600000"},
        {"NEEQ IPO results without market",
         [&](const RequestEnv& e) {
             QueryNEEQSubscriptionResultsOfIPOReq r{};
             r.return_num = 10;
             r.qry_flag = '0';
             // The count and flag are valid, so the empty market is refused.
             return Build(BuildQueryNEEQSubscriptionResultsOfIPO, r, e);
         },
         14001, "Invalid param, market is null"},
        {"NEEQ IPO results count 501",
         [&](const RequestEnv& e) {
             QueryNEEQSubscriptionResultsOfIPOReq r{};
             Set(r.market, "NEEQ");
             r.return_num = 501;
             r.qry_flag = '0';
             return Build(BuildQueryNEEQSubscriptionResultsOfIPO, r, e);
         },
         14027, "Exceed max num, query_num:501 > max:500"},
        {"NEEQ IPO results count 0",
         [&](const RequestEnv& e) {
             QueryNEEQSubscriptionResultsOfIPOReq r{};
             Set(r.market, "NEEQ");
             r.qry_flag = '0';
             return Build(BuildQueryNEEQSubscriptionResultsOfIPO, r, e);
         },
         14001, "Invalid param, query_num:0 <= 0"},
        {"NEEQ IPO results qry_flag 2",
         [&](const RequestEnv& e) {
             QueryNEEQSubscriptionResultsOfIPOReq r{};
             Set(r.market, "NEEQ");
             r.return_num = 10;
             // qry_flag accepts '0' and '1'; '2' is refused.
             r.qry_flag = '2';
             return Build(BuildQueryNEEQSubscriptionResultsOfIPO, r, e);
         },
         14001, "Invalid param, qry_direct:2"},
        {"tender users unknown market",
         [&](const RequestEnv& e) {
             QueryTenderOfferUserReq r{};
             // An unknown market is refused even with a code and count given.
             Set(r.market, "XX");
             Set(r.code, "600000");
             r.qry_num = 10;
             return Build(BuildQueryTenderOfferUser, r, e);
         },
         14001, "Invalid market param:XX"},
        {"tender users count 0",
         [&](const RequestEnv& e) {
             QueryTenderOfferUserReq r{};
             // In an empty request the count is reported first.
             return Build(BuildQueryTenderOfferUser, r, e);
         },
         14001, "Invalid param, query_num:0 <= 0"},
    };
    // SCOPED_TRACE tags any failing expectation with the row's label.
    for (const Refusal& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(env_), row.code);
        // The code must match both the return value and the recorded error.
        EXPECT_EQ(GetLastErrorInfo()->errcode, row.code);
        EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg), row.text);
    }
    // No refused request reached new_uuid, so all these checks run before an order id is drawn.
    EXPECT_EQ(uuids_, 0) << "a refused order drew an order id";
}

TEST_F(ExtRequests, BlockOrdersCarryTheirDetailAndUtf8ContactTexts) {
    // Intent side: contact data instead of volume and price.
    BlockOrderReq o = BlockOrd();
    // Side 45 carries contact data instead of volume and price, so zero price and volume pass
    // here.
    o.side = 45;
    o.price = 0;
    o.volume = 0;
    o.restrict_flag = '0';
    Set(o.contactor, kNameCp936);
    Set(o.contactor_info, "tel 123");
    Set(o.cl_order_id, "CL9");
    Set(o.promise_sno, "P1");
    Set(o.target_pbu_id, "PBU1");
    o.price_property = 3;
    o.policy_id = 7;
    biz_adapter_block::BlockOrderRequest msg;
    // ASSERT ends the test on failure and prints the recorded error text.
    ASSERT_EQ(Build(BuildBlockOrder, o, env_, &msg), 0) << GetLastErrorInfo()->errmsg;
    EXPECT_EQ(msg.detail().market(), 2);
    EXPECT_EQ(msg.detail().code(), "000001");
    EXPECT_EQ(msg.detail().side(), 45);
    // order_type comes out as 1 although the request sets none.
    EXPECT_EQ(msg.detail().order_type(), 1);
    EXPECT_EQ(msg.detail().price(), 0);
    EXPECT_EQ(msg.detail().qty(), 0);
    EXPECT_EQ(msg.detail().cl_order_id(), "CL9");
    EXPECT_EQ(msg.detail().policy_id(), 7);
    // Block orders draw no id and look up no account: order_uuid and secuid stay empty.
    EXPECT_EQ(msg.detail().order_uuid(), "");
    EXPECT_EQ(msg.detail().secuid(), "");
    EXPECT_EQ(msg.price_property(), 3);
    // The one-character restrict_flag is sent as a one-character string.
    EXPECT_EQ(msg.restrict_flag(), "0");
    // contactor goes through the passed_back hook, which here yields Utf8Text of the CP936 bytes,
    // so it must equal iconv's UTF-8.
    EXPECT_EQ(msg.contactor(), IconvToUtf8(kNameCp936));
    EXPECT_EQ(msg.contactor_info(), "tel 123");
    EXPECT_EQ(msg.promise_sno(), "P1");
    EXPECT_EQ(msg.target_pbu_id(), "PBU1");
    EXPECT_TRUE(asked_markets_.empty()) << "block trades look up no account";

    BlockPreOrderReq p = PreOrder();
    p.price = 1234;
    p.volume = 300;
    biz_adapter_block::BlockPreOrderRequest pre;
    ASSERT_EQ(Build(BuildBlockPreOrder, p, env_, &pre), 0);
    EXPECT_EQ(pre.detail().market(), 1);
    EXPECT_EQ(pre.detail().side(), 28);
    EXPECT_EQ(pre.detail().price(), 1234);
    EXPECT_EQ(pre.detail().qty(), 300);
    // The pre-order carries no cl_order_id or policy_id.
    EXPECT_EQ(pre.detail().cl_order_id(), "");
    EXPECT_EQ(pre.detail().policy_id(), 0);
    EXPECT_EQ(pre.restrict_flag(), "0");
}

TEST_F(ExtRequests, BlockQueriesSendOnlyWhatIsGiven) {
    QueryBlockPreOrderReq q{};
    q.query_num = 20;
    q.begin_date = 20240101;  // alone: no range test
    Set(q.market, "sz");
    // A negative apply_status is sent as 0.
    q.apply_status = -1;
    Set(q.pos_str, "P9");
    biz_adapter_block::QueryBlockPreOrderRequest m;
    ASSERT_EQ(Build(BuildQueryBlockPreOrder, q, env_, &m), 0) << GetLastErrorInfo()->errmsg;
    EXPECT_EQ(m.begin_date(), 20240101);
    // Only the given begin date is sent; end_date stays 0.
    EXPECT_EQ(m.end_date(), 0);
    // The market text is matched without regard to case: "sz" maps to 2.
    EXPECT_EQ(m.market(), 2);
    EXPECT_EQ(m.code(), "");
    EXPECT_EQ(m.apply_status(), 0);
    EXPECT_EQ(m.query_num(), 20);
    EXPECT_EQ(m.pos_str(), "P9");

    QueryBlockMarketDataReq d{};
    // Without a side or symbol, side, market and code stay unset; only the given promise_sno and
    // count are sent.
    d.return_num = 5;
    Set(d.promise_sno, "PS");
    biz_adapter_block::QueryBlockMarketDataRequest md;
    ASSERT_EQ(Build(BuildQueryBlockMarketData, d, env_, &md), 0);
    EXPECT_EQ(md.side(), 0);
    EXPECT_EQ(md.market(), 0);
    EXPECT_EQ(md.code(), "");
    EXPECT_EQ(md.promise_sno(), "PS");
    EXPECT_EQ(md.return_num(), 5);
    // Side 50, the top of the range, is accepted. Build copies a fresh message into md, so nothing
    // from the first build stays behind.
    d.side = 50;
    Set(d.symbol, "SH.600000");
    ASSERT_EQ(Build(BuildQueryBlockMarketData, d, env_, &md), 0);
    EXPECT_EQ(md.side(), 50);
    EXPECT_EQ(md.market(), 1);
    EXPECT_EQ(md.code(), "600000");

    CancelBlockOrderReq c{};
    Set(c.order_id, "O1");
    Set(c.cl_order_id, "C1");
    Set(c.cl_cancel_id, "X1");
    biz_adapter_block::CancelBlockOrderRequest cm;
    ASSERT_EQ(Build(BuildCancelBlockOrder, c, env_, &cm), 0);
    // order_id is sent as counter_id.
    EXPECT_EQ(cm.detail().counter_id(), "O1");
    EXPECT_EQ(cm.detail().cl_order_id(), "C1");
    EXPECT_EQ(cm.detail().cl_cancel_id(), "X1");
    // The cancel sends no market.
    EXPECT_EQ(cm.detail().market(), 0);

    CancelBlockPreOrderReq cp{};
    cp.apply_date = 20240102;
    Set(cp.apply_sno, "S7");
    biz_adapter_block::CancelBlockPreOrderRequest cpm;
    ASSERT_EQ(Build(BuildCancelBlockPreOrder, cp, env_, &cpm), 0);
    EXPECT_EQ(cpm.apply_date(), 20240102);
    EXPECT_EQ(cpm.apply_sno(), "S7");
    // remark is never set.
    EXPECT_EQ(cpm.remark(), "");
}

TEST_F(ExtRequests, HongKongDeclarationsAndVotes) {
    // SHHK: the cancel fields are not looked at; '?' is a valid type.
    HKCompanyBusinessApplyReq a = HkApply();
    // For SHHK the cancel fields are not checked, so an empty accept number and a zero report_num
    // pass; the market is 12.
    Set(a.symbol, "SHHK.00700");
    Set(a.cancel_accept_sno, "");
    a.report_num = 0;
    biz_adapter_hkex::HKCompanyBusinessApplyRequest am;
    ASSERT_EQ(Build(BuildHKCompanyBusinessApply, a, env_, &am), 0) << GetLastErrorInfo()->errmsg;
    EXPECT_EQ(am.market(), 12);
    EXPECT_EQ(am.code(), "00700");
    // The business_type character is sent as its character code.
    EXPECT_EQ(am.business_type(), '?');
    EXPECT_EQ(am.report_type(), 13);
    EXPECT_EQ(am.gxdm(), "G1");
    // SZHK with both cancel fields.
    a = HkApply();
    ASSERT_EQ(Build(BuildHKCompanyBusinessApply, a, env_, &am), 0);
    EXPECT_EQ(am.market(), 13);
    EXPECT_EQ(am.cancel_accept_sno(), "A1");
    EXPECT_EQ(am.report_num(), 100);

    HKStockVoteReq v{};
    Set(v.symbol, "SZHK.00700");
    // The vote counts are divided by 100 with truncation toward zero: 12345 gives 123, 99 gives 0
    // and -150 gives -1.
    v.affirmative_votes = 12345;
    v.negative_votes = 99;
    v.abstention_votes = -150;
    Set(v.isin, "HK0000000001");
    Set(v.note_proposal, "N1");
    Set(v.voting_proposal, "V1");
    v.business_type = 'H';
    v.report_type = 1;
    biz_adapter_hkex::HKStockVoteRequest vm;
    ASSERT_EQ(Build(BuildHKStockVote, v, env_, &vm), 0);
    EXPECT_EQ(vm.affirmative_votes(), 123);
    EXPECT_EQ(vm.negative_votes(), 0);
    EXPECT_EQ(vm.abstention_votes(), -1);
    EXPECT_EQ(vm.market(), 13);
    EXPECT_EQ(vm.isin(), "HK0000000001");
    EXPECT_EQ(vm.note_proposal(), "N1");
    EXPECT_EQ(vm.voting_proposal(), "V1");

    QueryHKCorporateActionAndVoteReq q{};
    // "szhk" maps to 13 regardless of case.
    Set(q.market, "szhk");
    q.business_type = -2;
    q.report_type = 11;
    // 500 is the largest count accepted.
    q.return_num = 500;
    biz_adapter_hkex::QueryHKCorporateActionAndVoteRequest qm;
    ASSERT_EQ(Build(BuildQueryHKCorporateActionAndVote, q, env_, &qm), 0);
    EXPECT_EQ(qm.market(), 13);
    EXPECT_EQ(qm.business_type(), -2);
    EXPECT_EQ(qm.report_type(), 11);
    EXPECT_EQ(qm.return_num(), 500);
}

TEST_F(ExtRequests, EtfSubscriptionAndIpoAbandon) {
    // An empty symbol: no market and no code; the account of market 0.
    ETFOfflineSubscribeReq s = EtfSub();
    // An empty symbol is accepted here and leaves market 0 and an empty code.
    Set(s.symbol, "");
    Set(s.stk_market, "sz");
    Set(s.cl_order_id, "E1");
    // policy_id 65535 arrives as 65535, not -1.
    s.policy_id = 65535;
    s.price = 1500;
    biz_adapter_boost::ETFOfflineSubscribeRequest sm;
    ASSERT_EQ(Build(BuildETFOfflineSubscribe, s, env_, &sm), 0) << GetLastErrorInfo()->errmsg;
    EXPECT_EQ(sm.detail().market(), 0);
    EXPECT_EQ(sm.detail().code(), "");
    EXPECT_EQ(sm.detail().stk_market(), 2);
    EXPECT_EQ(sm.detail().stk_code(), "600000");
    EXPECT_EQ(sm.detail().side(), 96);
    EXPECT_EQ(sm.detail().qty(), 1000);
    EXPECT_EQ(sm.detail().price(), 1500);
    EXPECT_EQ(sm.detail().policy_id(), 65535);  // widened without sign
    EXPECT_EQ(sm.detail().cl_order_id(), "E1");
    // This is the first id drawn in the test, so the counter is 1.
    EXPECT_EQ(sm.detail().order_uuid(), "00000000-0000-4000-8000-000000000001");
    // secuid_of(0) returned an empty string, so secuid stays empty.
    EXPECT_EQ(sm.detail().secuid(), "");
    EXPECT_EQ(sm.detail().order_type(), 0);
    // Exactly one lookup, for market 0, which comes from the empty symbol.
    EXPECT_EQ(asked_markets_, std::vector<int>{0});

    IPOLotteryAbandonReq a{};
    Set(a.market, "SH");
    Set(a.symbol, "SZ.000001");
    biz_adapter::IPOLotteryAbandonRequest am;
    ASSERT_EQ(Build(BuildIPOLotteryAbandon, a, env_, &am), 0);
    // The market field "SH" is checked but not sent; the market and code come from the symbol.
    EXPECT_EQ(am.market(), 2);  // from the symbol, not the market field
    EXPECT_EQ(am.code(), "000001");

    QueryETFStkSubscribeAbleQtyReq q{};
    Set(q.symbol, "SH.510050");
    Set(q.pos_str, "10");
    q.qry_num = 9999;  // no range limit
    biz_adapter::QueryETFStkSubscribeAbleQtyRequest qm;
    ASSERT_EQ(Build(BuildQueryETFStkSubscribeAbleQty, q, env_, &qm), 0);
    EXPECT_EQ(qm.market(), 1);
    EXPECT_EQ(qm.etf_code(), "510050");
    EXPECT_EQ(qm.pos_str(), "10");
    EXPECT_EQ(qm.qry_num(), 9999);
}

TEST_F(ExtRequests, NeeqOrdersTakeTheSessionAccountOnlyWhenTheyNameNone) {
    NEEQOrderReq o = NeeqOrder<NEEQOrderReq>();
    Fill(o.cl_order_id, 'C');  // 33 characters: cut to 32 by the check
    biz_adapter_boost::NEEQOrderRequest m1, m2;
    ASSERT_EQ(Build(BuildNEEQOrder, o, env_, &m1), 0) << GetLastErrorInfo()->errmsg;
    EXPECT_EQ(m1.detail().market(), 15);
    EXPECT_EQ(m1.detail().code(), "430047");
    // The request names no secuid, so the builder uses the account secuid_of(15) returns.
    EXPECT_EQ(m1.detail().secuid(), "NQ0001");
    EXPECT_EQ(m1.detail().cl_order_id(), std::string(32, 'C'));
    EXPECT_EQ(m1.detail().side(), 1);
    EXPECT_EQ(m1.detail().order_type(), 1);
    EXPECT_EQ(m1.detail().price(), 500);
    EXPECT_EQ(m1.detail().qty(), 100);
    // With a secuid given, the builder sends it instead of looking one up.
    Set(o.secuid, "OWN01");
    ASSERT_EQ(Build(BuildNEEQOrder, o, env_, &m2), 0);
    EXPECT_EQ(m2.detail().secuid(), "OWN01");
    // Each build draws its own id.
    EXPECT_NE(m1.detail().order_uuid(), m2.detail().order_uuid());
    // Only the first build asked for an account, so a given secuid skips the lookup.
    EXPECT_EQ(asked_markets_, std::vector<int>{15});

    NEEQTransactionOrderReq t = NeeqOrder<NEEQTransactionOrderReq>();
    Set(t.target_pbu_id, "PBU8");
    Set(t.target_account_id, "ACC8");
    Set(t.promise_sno, "PR8");
    biz_adapter_boost::NEEQTransactionOrderRequest tm;
    ASSERT_EQ(Build(BuildNEEQTransactionOrder, t, env_, &tm), 0);
    // Transaction orders also send their counterparty and promise fields at the top level, beside
    // the detail.
    EXPECT_EQ(tm.target_pbu_id(), "PBU8");
    EXPECT_EQ(tm.target_account_id(), "ACC8");
    EXPECT_EQ(tm.promise_sno(), "PR8");
    EXPECT_EQ(tm.detail().market(), 15);

    NEEQTenderOfferOrderReq n = NeeqOrder<NEEQTenderOfferOrderReq>();
    n.share_nature = 7;
    biz_adapter_boost::NEEQTenderOfferOrderRequest nm;
    ASSERT_EQ(Build(BuildNEEQTenderOfferOrder, n, env_, &nm), 0);
    // share_nature is copied to the top-level field of the tender order.
    EXPECT_EQ(nm.share_nature(), 7);
}

// A secuid the session refuses (a copy that stands for several shareholder
// accounts) stops the build with the session's code and text; the caller
// then sends nothing.
TEST_F(ExtRequests, ARefusedSecuidStopsTheBuild) {
    std::vector<std::string> asked;
    // This hook logs name=text and refuses through RaiseError, returning the code RaiseError gives
    // back to the builder.
    env_.passed_back = [&asked](const char* name, const char* text, size_t n, std::string*) {
        asked.push_back(std::string(name) + "=" + std::string(text, n));
        return RaiseError(kErrInvalidParam, "Invalid param, %s refused", name);
    };
    // with_secuid sets the secuid "S?" on a copy, so the other fields stay as prepared below.
    auto with_secuid = [](auto req) {
        Set(req.secuid, "S?");
        return req;
    };
    // Minimal requests that pass their other checks: limited has a market, shares has qry_flag
    // '1', and ipo has a market, a count and a flag.
    QueryTransferSharesInvestorLimitedStockReq limited{};
    Set(limited.market, "SH");
    QueryNEEQSharesDetailReq shares{};
    shares.qry_flag = '1';
    QueryNEEQSubscriptionResultsOfIPOReq ipo{};
    Set(ipo.market, "SH");
    ipo.return_num = 10;
    ipo.qry_flag = '1';
    const std::vector<std::pair<const char*, std::function<int(const RequestEnv&)>>> rows = {
        {"NEEQOrder", [&](const RequestEnv& e) { return Build(BuildNEEQOrder, with_secuid(NeeqOrder<NEEQOrderReq>()), e); }},
        {"NEEQTransactionOrder",
         [&](const RequestEnv& e) {
             return Build(BuildNEEQTransactionOrder, with_secuid(NeeqOrder<NEEQTransactionOrderReq>()), e);
         }},
        {"NEEQTenderOfferOrder",
         [&](const RequestEnv& e) {
             return Build(BuildNEEQTenderOfferOrder, with_secuid(NeeqOrder<NEEQTenderOfferOrderReq>()), e);
         }},
        {"QueryTransferSharesInvestorLimitedStock",
         [&](const RequestEnv& e) { return Build(BuildQueryTransferSharesInvestorLimitedStock, with_secuid(limited), e); }},
        {"QueryNEEQSharesDetail",
         [&](const RequestEnv& e) { return Build(BuildQueryNEEQSharesDetail, with_secuid(shares), e); }},
        {"QueryNEEQSubscriptionResultsOfIPO",
         [&](const RequestEnv& e) { return Build(BuildQueryNEEQSubscriptionResultsOfIPO, with_secuid(ipo), e); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.first);
        // The log is cleared before each row, so each row's expectation sees only its own calls.
        asked.clear();
        // The builder passes on the hook's code unchanged.
        EXPECT_EQ(r.second(env_), kErrInvalidParam);
        EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid param, secuid refused");
        // The hook ran once, on the secuid field with its exact bytes, and the build stopped at
        // the refusal.
        EXPECT_EQ(asked, std::vector<std::string>{"secuid=S?"});
    }
}

TEST_F(ExtRequests, TenderOrderAndQueries) {
    // A tender order without a symbol is accepted and sends market 0 and an empty code.
    TenderOfferOrderReq o{};
    o.side = 41;
    o.volume = 100;
    Set(o.tenderer, kNameCp936);
    Set(o.cl_order_id, "T1");
    o.policy_id = 3;
    biz_adapter_boost::TenderOfferOrderRequest om;
    ASSERT_EQ(Build(BuildTenderOfferOrder, o, env_, &om), 0) << GetLastErrorInfo()->errmsg;
    // tenderer goes through the text hook, so the CP936 name arrives as iconv's UTF-8.
    EXPECT_EQ(om.tenderer(), IconvToUtf8(kNameCp936));
    EXPECT_EQ(om.detail().market(), 0);
    EXPECT_EQ(om.detail().code(), "");
    EXPECT_EQ(om.detail().qty(), 100);
    EXPECT_EQ(om.detail().side(), 41);
    EXPECT_EQ(om.detail().price(), 0);
    EXPECT_EQ(om.detail().order_type(), 0);
    EXPECT_EQ(om.detail().cl_order_id(), "T1");
    EXPECT_EQ(om.detail().policy_id(), 3);
    // A 36-character id shows that one id was drawn from new_uuid.
    EXPECT_EQ(om.detail().order_uuid().size(), 36u);

    QueryTenderOfferUserReq u{};
    Set(u.code, "600000");
    u.qry_num = 10;
    biz_adapter_boost::QueryTenderOfferUserRequest um;
    ASSERT_EQ(Build(BuildQueryTenderOfferUser, u, env_, &um), 0);
    EXPECT_EQ(um.market(), 0);
    EXPECT_EQ(um.code(), "");  // no market: the code alone is not sent
    Set(u.market, "sh");
    // With market "sh" both the market and the code are sent.
    ASSERT_EQ(Build(BuildQueryTenderOfferUser, u, env_, &um), 0);
    EXPECT_EQ(um.market(), 1);
    EXPECT_EQ(um.code(), "600000");

    QueryNEEQSharesDetailReq s{};
    s.qry_flag = '1';
    s.share_nature = 2;
    s.return_num = 9999;  // no range limit
    Set(s.secuid, "S1");
    biz_adapter_boost::QueryNEEQSharesDetailRequest sm;
    ASSERT_EQ(Build(BuildQueryNEEQSharesDetail, s, env_, &sm), 0);
    EXPECT_EQ(sm.market(), 0);
    EXPECT_EQ(sm.stk_code(), "");
    // The qry_flag character '1' is sent as the number 1.
    EXPECT_EQ(sm.qry_flag(), 1);
    EXPECT_EQ(sm.share_nature(), 2);
    EXPECT_EQ(sm.return_num(), 9999);
    EXPECT_EQ(sm.secuid(), "S1");

    QueryNEEQSubscriptionResultsOfIPOReq r{};
    Set(r.market, "NEEQ");
    // The negative date passes unchanged.
    r.order_date = -1;
    r.return_num = 1;
    r.qry_flag = '0';
    Set(r.underlying_code, "U1");
    biz_adapter_boost::QueryNEEQSubscriptionResultsOfIPORequest rm;
    ASSERT_EQ(Build(BuildQueryNEEQSubscriptionResultsOfIPO, r, env_, &rm), 0);
    EXPECT_EQ(rm.market(), 15);
    EXPECT_EQ(rm.order_date(), -1);  // sign-extended
    // '0' is sent as 0.
    EXPECT_EQ(rm.qry_flag(), 0);
    EXPECT_EQ(rm.underlying_code(), "U1");

    QueryPreOffereeUsableOrderQtyReq p{};
    Set(p.symbol, "SH.600000");
    p.side = 41;
    // A negative share_nature is sent as given.
    p.share_nature = -1;
    biz_adapter_boost::QueryPreOffereeUsableOrderQtyRequest pm;
    ASSERT_EQ(Build(BuildQueryPreOffereeUsableOrderQty, p, env_, &pm), 0);
    EXPECT_EQ(pm.stk_code(), "600000");
    EXPECT_EQ(pm.share_nature(), -1);
    // Fields the request does not set are sent as 0.
    EXPECT_EQ(pm.business_type(), 0);
    EXPECT_EQ(pm.price(), 0);
}

// Every text array filled to its last byte: the request carries exactly the
// array's width, and refusal texts print no more than the array holds.
TEST_F(ExtRequests, ArraysWithoutNulAreReadWithinTheirWidth) {
    {
        BlockOrderReq o = BlockOrd();
        Set(o.symbol, "SZ.");
        // The whole symbol array is filled, then "SZ." is copied over its first three bytes. The
        // result is a market prefix and 30 code characters with no NUL.
        Fill(o.symbol, '1');
        memcpy(o.symbol, "SZ.", 3);
        Fill(o.promise_sno, 'P');
        Fill(o.target_pbu_id, 'T');
        Fill(o.cl_order_id, 'C');
        Fill(o.contactor, 'N');
        Fill(o.contactor_info, 'I');
        biz_adapter_block::BlockOrderRequest m;
        ASSERT_EQ(Build(BuildBlockOrder, o, env_, &m), 0) << GetLastErrorInfo()->errmsg;
        // The code stops at the end of the array: exactly the 30 bytes after "SZ.".
        EXPECT_EQ(m.detail().code(), std::string(30, '1'));
        // Each expected length equals the array's width: 17, 9, 33, 17 and 33 bytes.
        EXPECT_EQ(m.promise_sno(), std::string(17, 'P'));
        EXPECT_EQ(m.target_pbu_id(), std::string(9, 'T'));
        EXPECT_EQ(m.detail().cl_order_id(), std::string(33, 'C'));
        EXPECT_EQ(m.contactor(), std::string(17, 'N'));
        EXPECT_EQ(m.contactor_info(), std::string(33, 'I'));
    }
    {
        BlockPreOrderReq p = PreOrder();
        // Side 46 needs contact data. With contactor full and contactor_info empty the build is
        // refused, and the text quotes exactly 17 bytes of contactor.
        p.side = 46;
        Fill(p.contactor, 'N');
        p.contactor_info[0] = '\0';
        Fill(p.promise_sno, 'P');
        EXPECT_EQ(Build(BuildBlockPreOrder, p, env_), 14001);
        EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg),
                  "Invalid param, empty contactor:" + std::string(17, 'N') + " or contactor_info:");
    }
    {
        QueryBlockPreOrderReq q{};
        q.query_num = 1;
        // The 9-byte market array is unknown and is quoted in full, without reading past it.
        Fill(q.market, 'M');
        EXPECT_EQ(Build(BuildQueryBlockPreOrder, q, env_), 14001);
        EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg), "Invalid param, market:" + std::string(9, 'M'));
        // Clearing the market lets the same request pass, so the widths of code and pos_str can be
        // checked.
        Set(q.market, "");
        Fill(q.code, 'K');
        Fill(q.pos_str, 'S');
        biz_adapter_block::QueryBlockPreOrderRequest m;
        ASSERT_EQ(Build(BuildQueryBlockPreOrder, q, env_, &m), 0);
        EXPECT_EQ(m.code(), std::string(17, 'K'));
        EXPECT_EQ(m.pos_str(), std::string(33, 'S'));
    }
    {
        CancelBlockPreOrderReq c{};
        c.apply_date = 1;
        Fill(c.apply_sno, 'S');
        biz_adapter_block::CancelBlockPreOrderRequest m;
        ASSERT_EQ(Build(BuildCancelBlockPreOrder, c, env_, &m), 0);
        // apply_sno is read to its full 33 bytes.
        EXPECT_EQ(m.apply_sno(), std::string(33, 'S'));
        CancelBlockOrderReq o{};
        Fill(o.order_id, 'O');
        Fill(o.cl_order_id, 'C');
        Fill(o.cl_cancel_id, 'X');
        biz_adapter_block::CancelBlockOrderRequest om;
        ASSERT_EQ(Build(BuildCancelBlockOrder, o, env_, &om), 0);
        EXPECT_EQ(om.detail().counter_id(), std::string(33, 'O'));
        EXPECT_EQ(om.detail().cl_order_id(), std::string(33, 'C'));
        EXPECT_EQ(om.detail().cl_cancel_id(), std::string(33, 'X'));
    }
    {
        QueryBlockMarketDataReq d{};
        d.return_num = 1;
        // A 33-byte symbol with no dot is refused, and all 33 bytes are quoted.
        Fill(d.symbol, 'Y');
        EXPECT_EQ(Build(BuildQueryBlockMarketData, d, env_), 14001);
        EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg),
                  "Invalid symbol:" + std::string(33, 'Y') +
                      ", format is market.code, for example SH.600000");
        Set(d.symbol, "");
        Fill(d.promise_sno, 'P');
        Fill(d.pos_str, 'S');
        biz_adapter_block::QueryBlockMarketDataRequest m;
        ASSERT_EQ(Build(BuildQueryBlockMarketData, d, env_, &m), 0);
        EXPECT_EQ(m.promise_sno(), std::string(17, 'P'));
        EXPECT_EQ(m.pos_str(), std::string(33, 'S'));
    }
    {
        HKCompanyBusinessApplyReq a = HkApply();
        // The HK symbol array holds "SZHK." and 12 more characters, 17 bytes in all.
        Fill(a.symbol, '7');
        memcpy(a.symbol, "SZHK.", 5);
        Fill(a.gxdm, 'G');
        Fill(a.cancel_accept_sno, 'A');
        biz_adapter_hkex::HKCompanyBusinessApplyRequest m;
        ASSERT_EQ(Build(BuildHKCompanyBusinessApply, a, env_, &m), 0) << GetLastErrorInfo()->errmsg;
        EXPECT_EQ(m.code(), std::string(12, '7'));
        EXPECT_EQ(m.gxdm(), std::string(33, 'G'));
        EXPECT_EQ(m.cancel_accept_sno(), std::string(33, 'A'));
        HKStockVoteReq v{};
        Set(v.symbol, "SZHK.00700");
        Fill(v.isin, 'I');
        Fill(v.note_proposal, 'N');
        Fill(v.voting_proposal, 'V');
        biz_adapter_hkex::HKStockVoteRequest vm;
        ASSERT_EQ(Build(BuildHKStockVote, v, env_, &vm), 0);
        EXPECT_EQ(vm.isin(), std::string(33, 'I'));
        EXPECT_EQ(vm.note_proposal(), std::string(33, 'N'));
        EXPECT_EQ(vm.voting_proposal(), std::string(33, 'V'));
        QueryHKCorporateActionAndVoteReq q{};
        // A full market array is quoted as 33 bytes here; the block query's market array is only
        // 9.
        Fill(q.market, 'M');
        q.return_num = 1;
        EXPECT_EQ(Build(BuildQueryHKCorporateActionAndVote, q, env_), 14001);
        EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg), "Invalid market param:" + std::string(33, 'M'));
        Set(q.market, "SZHK");
        Fill(q.stk_code, 'K');
        Fill(q.apply_sno, 'A');
        Fill(q.pos_str, 'S');
        biz_adapter_hkex::QueryHKCorporateActionAndVoteRequest qm;
        ASSERT_EQ(Build(BuildQueryHKCorporateActionAndVote, q, env_, &qm), 0);
        EXPECT_EQ(qm.stk_code(), std::string(17, 'K'));
        EXPECT_EQ(qm.apply_sno(), std::string(33, 'A'));
        EXPECT_EQ(qm.pos_str(), std::string(33, 'S'));
    }
    {
        ETFOfflineSubscribeReq s = EtfSub();
        Fill(s.cl_order_id, 'C');
        Fill(s.stk_code, 'K');
        biz_adapter_boost::ETFOfflineSubscribeRequest m;
        ASSERT_EQ(Build(BuildETFOfflineSubscribe, s, env_, &m), 0);
        EXPECT_EQ(m.detail().cl_order_id(), std::string(33, 'C'));
        EXPECT_EQ(m.detail().stk_code(), std::string(17, 'K'));
        // After a good build the 9-byte component market is filled and refused, with all 9 bytes
        // quoted.
        Fill(s.stk_market, 'M');
        EXPECT_EQ(Build(BuildETFOfflineSubscribe, s, env_), 14001);
        EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg), "Invalid market param:" + std::string(9, 'M'));
        QueryETFStkSubscribeAbleQtyReq q{};
        Set(q.symbol, "SH.510050");
        Fill(q.pos_str, 'S');
        biz_adapter::QueryETFStkSubscribeAbleQtyRequest qm;
        ASSERT_EQ(Build(BuildQueryETFStkSubscribeAbleQty, q, env_, &qm), 0);
        EXPECT_EQ(qm.pos_str(), std::string(33, 'S'));
        QueryETFSubscribeInfoReq i{};
        Fill(i.pos_str, 'S');
        biz_adapter::QueryETFSubscribeInfoRequest im;
        ASSERT_EQ(Build(BuildQueryETFSubscribeInfo, i, env_, &im), 0);
        EXPECT_EQ(im.pos_str(), std::string(33, 'S'));
        IPOLotteryAbandonReq a{};
        Set(a.market, "SZ");
        Fill(a.symbol, '9');
        // "SZ." plus 30 characters fill the symbol array, and the code is the 30-character tail.
        memcpy(a.symbol, "SZ.", 3);
        biz_adapter::IPOLotteryAbandonRequest am;
        ASSERT_EQ(Build(BuildIPOLotteryAbandon, a, env_, &am), 0);
        EXPECT_EQ(am.code(), std::string(30, '9'));
        // With the market array filled and unknown, the market is refused before the symbol is
        // used.
        Fill(a.market, 'M');
        EXPECT_EQ(Build(BuildIPOLotteryAbandon, a, env_), 14001);
        EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg), "Invalid market param:" + std::string(9, 'M'));
    }
    {
        TenderOfferOrderReq o{};
        o.side = 42;
        o.volume = 1;
        Fill(o.cl_order_id, 'C');
        Fill(o.tenderer, 'T');
        biz_adapter_boost::TenderOfferOrderRequest om;
        ASSERT_EQ(Build(BuildTenderOfferOrder, o, env_, &om), 0);
        EXPECT_EQ(om.tenderer(), std::string(33, 'T'));
        EXPECT_EQ(om.detail().cl_order_id(), std::string(33, 'C'));
        QueryTenderOfferInfoReq i{};
        Set(i.symbol, "SH.600000");
        i.return_num = 1;
        Fill(i.pos_str, 'S');
        biz_adapter_boost::QueryTenderOfferInfoRequest im;
        ASSERT_EQ(Build(BuildQueryTenderOfferInfo, i, env_, &im), 0);
        EXPECT_EQ(im.pos_str(), std::string(33, 'S'));
        QueryTransferSharesInvestorLimitedStockReq l{};
        Set(l.market, "NEEQ");
        Fill(l.stk_code, 'K');
        Fill(l.pos_str, 'S');
        Fill(l.secuid, 'U');
        biz_adapter_boost::QueryTransferSharesInvestorLimitedStockRequest lm;
        ASSERT_EQ(Build(BuildQueryTransferSharesInvestorLimitedStock, l, env_, &lm), 0);
        EXPECT_EQ(lm.stk_code(), std::string(17, 'K'));
        EXPECT_EQ(lm.pos_str(), std::string(33, 'S'));
        EXPECT_EQ(lm.secuid(), std::string(33, 'U'));
        NEEQBlockTradeOrderReq n = NeeqOrder<NEEQBlockTradeOrderReq>();
        // A full secuid array is used as given and sent at its 33-byte width.
        Fill(n.secuid, 'U');
        Fill(n.target_pbu_id, 'P');
        Fill(n.target_account_id, 'A');
        Fill(n.promise_sno, 'R');
        biz_adapter_boost::NEEQBlockTradeOrderRequest nm;
        ASSERT_EQ(Build(BuildNEEQBlockTradeOrder, n, env_, &nm), 0);
        EXPECT_EQ(nm.detail().secuid(), std::string(33, 'U'));
        EXPECT_EQ(nm.target_pbu_id(), std::string(9, 'P'));
        EXPECT_EQ(nm.target_account_id(), std::string(17, 'A'));
        EXPECT_EQ(nm.promise_sno(), std::string(17, 'R'));
        QueryNEEQSharesDetailReq s{};
        s.qry_flag = '0';
        Fill(s.pos_str, 'S');
        Fill(s.secuid, 'U');
        biz_adapter_boost::QueryNEEQSharesDetailRequest sm;
        ASSERT_EQ(Build(BuildQueryNEEQSharesDetail, s, env_, &sm), 0);
        EXPECT_EQ(sm.pos_str(), std::string(33, 'S'));
        EXPECT_EQ(sm.secuid(), std::string(33, 'U'));
        QueryNEEQSubscriptionResultsOfIPOReq r{};
        Set(r.market, "NEEQ");
        r.return_num = 1;
        r.qry_flag = '1';
        Fill(r.stk_code, 'K');
        Fill(r.underlying_code, 'D');
        Fill(r.pos_str, 'S');
        Fill(r.secuid, 'U');
        biz_adapter_boost::QueryNEEQSubscriptionResultsOfIPORequest rm;
        ASSERT_EQ(Build(BuildQueryNEEQSubscriptionResultsOfIPO, r, env_, &rm), 0);
        EXPECT_EQ(rm.stk_code(), std::string(17, 'K'));
        EXPECT_EQ(rm.underlying_code(), std::string(17, 'D'));
        EXPECT_EQ(rm.pos_str(), std::string(33, 'S'));
        EXPECT_EQ(rm.secuid(), std::string(33, 'U'));
        QueryTenderOfferUserReq u{};
        Set(u.market, "SH");
        Fill(u.code, 'K');
        Fill(u.pos_str, 'S');
        u.qry_num = 1;
        biz_adapter_boost::QueryTenderOfferUserRequest um;
        ASSERT_EQ(Build(BuildQueryTenderOfferUser, u, env_, &um), 0);
        EXPECT_EQ(um.code(), std::string(17, 'K'));
        EXPECT_EQ(um.pos_str(), std::string(33, 'S'));
        // Filling the market array makes it unknown, and the text quotes its 9 bytes.
        Fill(u.market, 'M');
        EXPECT_EQ(Build(BuildQueryTenderOfferUser, u, env_), 14001);
        EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg), "Invalid market param:" + std::string(9, 'M'));
    }
}

}  // namespace
}  // namespace ZOR

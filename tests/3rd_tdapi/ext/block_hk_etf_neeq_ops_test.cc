// The block-trade, Hong Kong, ETF and IPO, tender-offer and NEEQ operations
// of the extended interface over the fake link: the requests as protoc reads
// them, refusals that send nothing, the error record after success, and the
// call sequences of their answers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "ext_fixture.h"

namespace ZOR {
namespace ext_test {
namespace {

// Copies text into a fixed char array; snprintf cuts it to N-1 characters and always ends it with
// a terminator, and the "%s" format keeps any percent sign in the text from being read as a
// directive.
template <size_t N>
void Set(char (&field)[N], const char* text) {
    snprintf(field, N, "%s", text);
}

// ---- one valid request per operation ----

BlockPreOrderReq ValidBlockPreOrder() {
    BlockPreOrderReq r{};
    Set(r.symbol, "SH.600000");
    r.side = 28;
    r.volume = 100;
    r.price = 1000;
    Set(r.promise_sno, "PS1");
    Set(r.target_pbu_id, "PBU1");
    r.restrict_flag = '1';
    return r;
}
// Sets no price or volume, and the BlockOrder row lists price and qty among the fields that must
// not appear in the sent message.
BlockOrderReq ValidBlockOrder() {
    BlockOrderReq r{};
    Set(r.symbol, "SZ.000001");
    r.side = 45;
    r.restrict_flag = '0';
    Set(r.cl_order_id, "CL1");
    Set(r.contactor, "Li");
    Set(r.contactor_info, "tel 1");
    r.price_property = 2;
    r.policy_id = 3;
    return r;
}
// One template fills six NEEQ request types, which share these field names; the NEEQ rows then add
// only their own extra fields before calling.
template <typename R>
R ValidNeeq() {
    R r{};
    Set(r.cl_order_id, "NC1");
    Set(r.symbol, "NEEQ.430047");
    r.order_type = 1;
    r.side = 2;
    r.volume = 300;
    r.price = 1234;
    r.policy_id = 5;
    return r;
}

// The session's shareholder accounts: NEEQ has one, SH has none.
void GiveNeeqAccount(ExtApiUnderTest& t) {
    // Account slot 0 gets market NEEQ and secuid NQ0000001, and the TenderOfferOrder and NEEQOrder
    // rows expect that secuid inside their detail even though their requests carry no secuid.
    t.api->session().UpdateLoginState([](LoginState& s) {
        CopyText(s.login_rsp.accounts[0].market, "NEEQ");
        CopyText(s.login_rsp.accounts[0].secuid, "NQ0000001");
    });
}

// One operation under test: how to call it, the message type and protoc type name its request must
// carry, and the printed lines that must and must not appear.
struct RequestRow {
    const char* name;
    // Takes the api and the request id to use, and returns the operation's status code, which is 0
    // when it sends and 14001 when it refuses.
    std::function<int(ExtTraderApiImpl*, int)> call;
    int msgtype;
    const char* type;
    std::vector<std::string> lines;   // lines protoc prints (nested ones indented)
    std::vector<std::string> absent;  // field names that must not be sent
};

// Builds a fresh set of rows on each call, so both tests that loop over it see the same operations
// in the same order.
std::vector<RequestRow> RequestRows() {
    return {
        {"BlockPreOrder",
         [](ExtTraderApiImpl* a, int id) {
             auto r = ValidBlockPreOrder();
             return a->BlockPreOrder(&r, id);
         },
         942001, "biz_adapter_block.BlockPreOrderRequest",
         {"detail {", "  market: 1", "  code: \"600000\"", "  side: 28", "  order_type: 1",
          "  price: 1000", "  qty: 100", "promise_sno: \"PS1\"", "target_pbu_id: \"PBU1\"",
          "restrict_flag: \"1\""},
         {"cl_order_id", "order_uuid", "secuid", "policy_id", "contactor"}},
        {"QueryBlockPreOrder",
         [](ExtTraderApiImpl* a, int id) {
             QueryBlockPreOrderReq r{};
             // The lowercase "sz" market is expected to arrive as market 2, as "sh" in the last
             // row arrives as 1.
             r.begin_date = 20240105;
             Set(r.market, "sz");
             r.query_num = 50;
             return a->QueryBlockPreOrder(&r, id);
         },
         942003, "biz_adapter_block.QueryBlockPreOrderRequest",
         {"begin_date: 20240105", "market: 2", "query_num: 50"},
         {"end_date", "code", "apply_status", "pos_str"}},
        {"CancelBlockPreOrder",
         [](ExtTraderApiImpl* a, int id) {
             CancelBlockPreOrderReq r{};
             r.apply_date = 20240105;
             Set(r.apply_sno, "AS9");
             return a->CancelBlockPreOrder(&r, id);
         },
         942005, "biz_adapter_block.CancelBlockPreOrderRequest",
         {"apply_date: 20240105", "apply_sno: \"AS9\""},
         {"remark"}},
        {"QueryBlockPreOrderDeptRights",
         [](ExtTraderApiImpl* a, int id) {
             QueryBlockPreOrderDeptRightsReq r{};
             r.get_all = true;
             return a->QueryBlockPreOrderDeptRights(&r, id);
         },
         942007, "biz_adapter_block.QueryBlockPreOrderDeptRightsRequest", {"get_all: true"},
         {"pos_str", "return_num"}},
        {"BlockOrder",
         [](ExtTraderApiImpl* a, int id) {
             // The request uses symbol SZ.000001, which the row expects split into market 2 and
             // code "000001" inside detail.
             auto r = ValidBlockOrder();
             return a->BlockOrder(&r, id);
         },
         942009, "biz_adapter_block.BlockOrderRequest",
         {"detail {", "  market: 2", "  code: \"000001\"", "  side: 45", "  order_type: 1",
          "  cl_order_id: \"CL1\"", "  policy_id: 3", "restrict_flag: \"0\"", "contactor: \"Li\"",
          "contactor_info: \"tel 1\"", "price_property: 2"},
         {"price:", "qty", "order_uuid", "secuid", "promise_sno"}},
        {"CancelBlockOrder",
         [](ExtTraderApiImpl* a, int id) {
             CancelBlockOrderReq r{};
             // The three ids are expected under new names in detail: order_id is printed as
             // counter_id, while the other two keep their own names.
             Set(r.order_id, "O77");
             Set(r.cl_order_id, "C77");
             Set(r.cl_cancel_id, "X77");
             return a->CancelBlockOrder(&r, id);
         },
         942011, "biz_adapter_block.CancelBlockOrderRequest",
         {"detail {", "  counter_id: \"O77\"", "  cl_order_id: \"C77\"", "  cl_cancel_id: \"X77\""},
         {"market", "cancel_uuid"}},
        {"QueryBlockMarketData",
         [](ExtTraderApiImpl* a, int id) {
             QueryBlockMarketDataReq r{};
             r.return_num = 20;
             Set(r.pos_str, "P1");
             return a->QueryBlockMarketData(&r, id);
         },
         942013, "biz_adapter_block.QueryBlockMarketDataRequest",
         {"pos_str: \"P1\"", "return_num: 20"},
         {"market", "code", "side", "promise_sno"}},
        {"HKCompanyBusinessApply",
         [](ExtTraderApiImpl* a, int id) {
             HKCompanyBusinessApplyReq r{};
             // The symbol's SZHK prefix is expected to become market 13 and the code "00700", with
             // the prefix dropped.
             Set(r.symbol, "SZHK.00700");
             Set(r.gxdm, "GX1");
             // A char field is sent as its character code: '?' is printed as 63 here, and 'V' in
             // the vote row as 86.
             r.business_type = '?';
             r.report_type = 13;
             r.report_num = 100;
             Set(r.cancel_accept_sno, "CA1");
             return a->HKCompanyBusinessApply(&r, id);
         },
         940002, "biz_adapter_hkex.HKCompanyBusinessApplyRequest",
         {"market: 13", "code: \"00700\"", "gxdm: \"GX1\"", "business_type: 63", "report_type: 13",
          "report_num: 100", "cancel_accept_sno: \"CA1\""},
         {}},
        {"HKStockVote",
         [](ExtTraderApiImpl* a, int id) {
             HKStockVoteReq r{};
             Set(r.symbol, "SZHK.00700");
             r.business_type = 'V';
             r.report_type = 1;
             Set(r.isin, "HK01");
             Set(r.note_proposal, "NP");
             Set(r.voting_proposal, "VP");
             // The row expects these counts changed on the way out: 12345 is printed as 123 and
             // -150 as -1, and negative_votes, set to 99, is not sent at all.
             r.affirmative_votes = 12345;
             r.negative_votes = 99;
             r.abstention_votes = -150;
             return a->HKStockVote(&r, id);
         },
         940006, "biz_adapter_hkex.HKStockVoteRequest",
         {"market: 13", "code: \"00700\"", "note_proposal: \"NP\"", "voting_proposal: \"VP\"",
          "business_type: 86", "report_type: 1", "affirmative_votes: 123", "abstention_votes: -1",
          "isin: \"HK01\""},
         {"negative_votes"}},
        {"QueryHKCorporateActionAndVote",
         [](ExtTraderApiImpl* a, int id) {
             QueryHKCorporateActionAndVoteReq r{};
             // The market text "SHHK" is expected as market 12, and a business_type of -1 is
             // passed through unchanged.
             Set(r.market, "SHHK");
             Set(r.stk_code, "00700");
             r.business_type = -1;
             r.report_type = 2;
             r.apply_date = 20240101;
             r.return_num = 500;
             return a->QueryHKCorporateActionAndVote(&r, id);
         },
         940008, "biz_adapter_hkex.QueryHKCorporateActionAndVoteRequest",
         {"market: 12", "stk_code: \"00700\"", "business_type: -1", "report_type: 2",
          "apply_date: 20240101", "return_num: 500"},
         {"apply_sno", "pos_str"}},
        {"ETFOfflineSubscribe",
         [](ExtTraderApiImpl* a, int id) {
             ETFOfflineSubscribeReq r{};
             Set(r.cl_order_id, "E1");
             Set(r.symbol, "SH.510050");
             r.side = 97;
             r.qty = 900;
             r.price = 10;
             r.policy_id = 40000;
             // The underlying stock's market is mapped separately from the ETF's: "sz" becomes
             // stk_market 2, while the SH.510050 symbol gives market 1.
             Set(r.stk_market, "sz");
             Set(r.stk_code, "000001");
             return a->ETFOfflineSubscribe(&r, id);
         },
         920058, "biz_adapter_boost.ETFOfflineSubscribeRequest",
         {"detail {", "  market: 1", "  code: \"510050\"", "  stk_market: 2",
          "  stk_code: \"000001\"", "  side: 97", "  price: 10", "  qty: 900",
          "  cl_order_id: \"E1\"", "  policy_id: 40000"},
         {"secuid", "order_type", "order_flag", "cl_order_date", "ext_type"}},
        {"QueryETFStkSubscribeAbleQty",
         [](ExtTraderApiImpl* a, int id) {
             QueryETFStkSubscribeAbleQtyReq r{};
             Set(r.symbol, "SH.510050");
             Set(r.pos_str, "7");
             r.qry_num = 30;
             return a->QueryETFStkSubscribeAbleQty(&r, id);
         },
         900275, "biz_adapter.QueryETFStkSubscribeAbleQtyRequest",
         {"market: 1", "etf_code: \"510050\"", "pos_str: \"7\"", "qry_num: 30"}, {}},
        {"QueryETFSubscribeInfo",
         [](ExtTraderApiImpl* a, int id) {
             QueryETFSubscribeInfoReq r{};
             Set(r.pos_str, "8");
             r.qry_num = 31;
             return a->QueryETFSubscribeInfo(&r, id);
         },
         900277, "biz_adapter.QueryETFSubscribeInfoRequest", {"pos_str: \"8\"", "qry_num: 31"}, {}},
        {"IPOLotteryAbandon",
         [](ExtTraderApiImpl* a, int id) {
             IPOLotteryAbandonReq r{};
             // The market field says SH but the symbol is SZ.000001, and the row expects market 2,
             // so the sent market follows the symbol.
             Set(r.market, "SH");
             Set(r.symbol, "SZ.000001");
             return a->IPOLotteryAbandon(&r, id);
         },
         900271, "biz_adapter.IPOLotteryAbandonRequest", {"market: 2", "code: \"000001\""}, {}},
        {"TenderOfferOrder",
         [](ExtTraderApiImpl* a, int id) {
             TenderOfferOrderReq r{};
             Set(r.cl_order_id, "T1");
             // With no secuid in the request, the row expects the session's NEEQ account,
             // NQ0000001, and market 15 from the NEEQ prefix.
             Set(r.symbol, "NEEQ.430047");
             r.side = 42;
             r.volume = 100;
             r.policy_id = 6;
             Set(r.tenderer, "TD1");
             return a->TenderOfferOrder(&r, id);
         },
         920008, "biz_adapter_boost.TenderOfferOrderRequest",
         {"tenderer: \"TD1\"", "detail {", "  market: 15", "  code: \"430047\"", "  side: 42",
          "  qty: 100", "  cl_order_id: \"T1\"", "  secuid: \"NQ0000001\"", "  policy_id: 6"},
         {"order_type", "price", "order_flag", "cl_order_date"}},
        {"QueryTenderOfferInfo",
         [](ExtTraderApiImpl* a, int id) {
             QueryTenderOfferInfoReq r{};
             Set(r.symbol, "SH.600000");
             Set(r.pos_str, "9");
             r.return_num = 10;
             return a->QueryTenderOfferInfo(&r, id);
         },
         920010, "biz_adapter_boost.QueryTenderOfferInfoRequest",
         {"market: 1", "stk_code: \"600000\"", "pos_str: \"9\"", "return_num: 10"}, {}},
        {"QueryTransferSharesInvestorLimitedStock",
         [](ExtTraderApiImpl* a, int id) {
             QueryTransferSharesInvestorLimitedStockReq r{};
             // A plain market text "NEEQ" maps to the same market 15 that the NEEQ symbol prefix
             // gives.
             Set(r.market, "NEEQ");
             Set(r.stk_code, "430047");
             r.return_num = 1000;
             Set(r.secuid, "S1");
             return a->QueryTransferSharesInvestorLimitedStock(&r, id);
         },
         920026, "biz_adapter_boost.QueryTransferSharesInvestorLimitedStockRequest",
         {"market: 15", "stk_code: \"430047\"", "return_num: 1000", "secuid: \"S1\""}, {"pos_str"}},
        {"QueryPreOffereeUsableOrderQty",
         [](ExtTraderApiImpl* a, int id) {
             QueryPreOffereeUsableOrderQtyReq r{};
             Set(r.symbol, "SH.600000");
             r.side = 41;
             r.share_nature = 3;
             return a->QueryPreOffereeUsableOrderQty(&r, id);
         },
         920028, "biz_adapter_boost.QueryPreOffereeUsableOrderQtyRequest",
         {"market: 1", "stk_code: \"600000\"", "side: 41", "share_nature: 3"},
         {"business_type", "price"}},
        {"NEEQOrder",
         [](ExtTraderApiImpl* a, int id) {
             auto r = ValidNeeq<NEEQOrderReq>();
             return a->NEEQOrder(&r, id);
         },
         920030, "biz_adapter_boost.NEEQOrderRequest",
         {"detail {", "  market: 15", "  code: \"430047\"", "  side: 2", "  order_type: 1",
          "  price: 1234", "  qty: 300", "  cl_order_id: \"NC1\"", "  secuid: \"NQ0000001\"",
          "  policy_id: 5"},
         {"order_flag", "cl_order_date", "ext_type"}},
        {"NEEQDelistOrder",
         [](ExtTraderApiImpl* a, int id) {
             auto r = ValidNeeq<NEEQDelistOrderReq>();
             // An explicit secuid in the request is expected in place of the session account's
             // NQ0000001.
             Set(r.secuid, "OWN1");
             return a->NEEQDelistOrder(&r, id);
         },
         920068, "biz_adapter_boost.NEEQDelistOrderRequest",
         {"detail {", "  market: 15", "  secuid: \"OWN1\"", "  qty: 300"}, {}},
        {"NEEQTransactionOrder",
         [](ExtTraderApiImpl* a, int id) {
             auto r = ValidNeeq<NEEQTransactionOrderReq>();
             Set(r.target_pbu_id, "TP1");
             Set(r.target_account_id, "TA1");
             Set(r.promise_sno, "PR1");
             return a->NEEQTransactionOrder(&r, id);
         },
         920052, "biz_adapter_boost.NEEQTransactionOrderRequest",
         {"detail {", "  market: 15", "target_pbu_id: \"TP1\"", "target_account_id: \"TA1\"",
          "promise_sno: \"PR1\""},
         {}},
        {"NEEQDelistTransactionOrder",
         [](ExtTraderApiImpl* a, int id) {
             auto r = ValidNeeq<NEEQDelistTransactionOrderReq>();
             Set(r.target_pbu_id, "TP2");
             Set(r.target_account_id, "TA2");
             Set(r.promise_sno, "PR2");
             return a->NEEQDelistTransactionOrder(&r, id);
         },
         920066, "biz_adapter_boost.NEEQDelistTransactionOrderRequest",
         {"detail {", "target_pbu_id: \"TP2\"", "target_account_id: \"TA2\"", "promise_sno: \"PR2\""},
         {}},
        {"NEEQBlockTradeOrder",
         [](ExtTraderApiImpl* a, int id) {
             auto r = ValidNeeq<NEEQBlockTradeOrderReq>();
             Set(r.target_pbu_id, "TP3");
             Set(r.target_account_id, "TA3");
             Set(r.promise_sno, "PR3");
             return a->NEEQBlockTradeOrder(&r, id);
         },
         920054, "biz_adapter_boost.NEEQBlockTradeOrderRequest",
         {"detail {", "target_pbu_id: \"TP3\"", "target_account_id: \"TA3\"", "promise_sno: \"PR3\""},
         {}},
        {"NEEQTenderOfferOrder",
         [](ExtTraderApiImpl* a, int id) {
             auto r = ValidNeeq<NEEQTenderOfferOrderReq>();
             r.share_nature = 4;
             return a->NEEQTenderOfferOrder(&r, id);
         },
         920056, "biz_adapter_boost.NEEQTenderOfferOrderRequest",
         {"detail {", "  market: 15", "share_nature: 4"}, {}},
        {"QueryNEEQSharesDetail",
         [](ExtTraderApiImpl* a, int id) {
             QueryNEEQSharesDetailReq r{};
             r.share_nature = 2;
             // The row expects qry_flag '1' printed as 1, while the IPO query below sets qry_flag
             // '0' and lists qry_flag as absent.
             r.qry_flag = '1';
             r.return_num = 20;
             return a->QueryNEEQSharesDetail(&r, id);
         },
         920034, "biz_adapter_boost.QueryNEEQSharesDetailRequest",
         {"share_nature: 2", "return_num: 20", "qry_flag: 1"}, {"market", "stk_code", "secuid"}},
        {"QueryNEEQSubscriptionResultsOfIPO",
         [](ExtTraderApiImpl* a, int id) {
             QueryNEEQSubscriptionResultsOfIPOReq r{};
             Set(r.market, "NEEQ");
             Set(r.stk_code, "430047");
             Set(r.underlying_code, "889001");
             r.order_date = 20240102;
             // 500 is the largest return_num accepted here; the refusal test sends 501 and expects
             // 14027.
             r.return_num = 500;
             r.qry_flag = '0';
             return a->QueryNEEQSubscriptionResultsOfIPO(&r, id);
         },
         920040, "biz_adapter_boost.QueryNEEQSubscriptionResultsOfIPORequest",
         {"market: 15", "stk_code: \"430047\"", "underlying_code: \"889001\"",
          "order_date: 20240102", "return_num: 500"},
         {"qry_flag", "secuid"}},
        {"QueryTenderOfferUser",
         [](ExtTraderApiImpl* a, int id) {
             QueryTenderOfferUserReq r{};
             Set(r.market, "sh");
             Set(r.code, "600000");
             r.qry_num = 100;
             return a->QueryTenderOfferUser(&r, id);
         },
         920064, "biz_adapter_boost.QueryTenderOfferUserRequest",
         {"market: 1", "code: \"600000\"", "qry_num: 100"}, {"pos_str"}},
    };
}

// 8-4-4-4-12 lowercase hexadecimal digits.
bool IsDashedUuid(const std::string& s) {
    // A dashed UUID is exactly 36 characters: 32 hex digits plus four dashes at positions 8, 13,
    // 18 and 23.
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != '-') return false;
        } else if (!isxdigit(static_cast<unsigned char>(s[i])) || isupper(static_cast<unsigned char>(s[i]))) {
            return false;
        }
    }
    return true;
}

// The order_uuid protoc prints for a request ("" when none).
std::string OrderUuid(const std::string& text) {
    // The two leading spaces match order_uuid only where protoc prints it nested one level deep,
    // inside detail.
    const std::string key = "  order_uuid: \"";
    size_t p = text.find(key);
    if (p == std::string::npos) return "";
    p += key.size();
    // Returns the text between the opening quote and the next quote; if no closing quote is found,
    // find yields npos and substr runs to the end of the text.
    return text.substr(p, text.find('"', p) - p);
}

TEST(ExtBlockHkEtfNeeqOps, EachOperationSendsItsRowTypeWithTheMappedFields) {
    // Only these eight operations must put a dashed order_uuid in their request, and each call
    // must get a new one; every other row must print none.
    const std::set<std::string> with_uuid = {
        "ETFOfflineSubscribe", "TenderOfferOrder", "NEEQOrder", "NEEQDelistOrder",
        "NEEQTransactionOrder", "NEEQDelistTransactionOrder", "NEEQBlockTradeOrder",
        "NEEQTenderOfferOrder"};
    // Each call gets the next id, so ids never repeat across rows, and the sent seqno must equal
    // the request id passed in.
    int id = 700;
    for (const RequestRow& row : RequestRows()) {
        SCOPED_TRACE(row.name);
        // A fresh api and link for each row, so the sent count below starts at zero and grows by
        // exactly one per call.
        ExtApiUnderTest t;
        GiveNeeqAccount(t);
        std::string uuids[2];
        for (int n = 0; n < 2; ++n) {
            ++id;
            ASSERT_EQ(row.call(t.api, id), 0) << GetLastErrorInfo()->errmsg;
            EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
            ASSERT_EQ(t.link->Sent().size(), static_cast<size_t>(n + 1));
            zor::Htpp sent = t.link->LastSent();
            EXPECT_EQ(sent.msgtype(), row.msgtype);
            EXPECT_EQ(sent.seqno(), id);
            // The leading newline lets the first printed line be matched by the same "\n" + line +
            // "\n" pattern as every other line.
            std::string text = "\n" + ProtocDecode(row.type, sent.data());
            // The header the send template fills is not the operation's.
            const size_t fix = text.find("\nfix_param {\n");
            // The erase starts at the newline before fix_param and ends just after the closing
            // brace, leaving the following newline so the neighbouring lines stay delimited; e.g.
            // "\nfix_param {\n  x: 1\n}\nmarket: 1" becomes "\nmarket: 1".
            ASSERT_NE(fix, std::string::npos) << text;
            text.erase(fix, text.find("\n}\n", fix) + 2 - fix);
            // Matching whole lines between newlines keeps "  price: 1000" from matching inside a
            // longer line, and the two-space prefix ties a line to the nested detail block.
            for (const std::string& line : row.lines)
                EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos)
                    << "missing: " << line << "\n" << text;
            // Searches for the field name with a space in front; "price:" in the BlockOrder row
            // keeps its colon so that the price_property line does not match it.
            for (const std::string& field : row.absent)
                EXPECT_EQ(text.find(" " + field), std::string::npos) << field << " sent\n" << text;
            uuids[n] = OrderUuid(text);
        }
        // Two calls give two uuids, which must both be well formed and must differ; rows outside
        // the set must print no order_uuid on the first call.
        if (with_uuid.count(row.name)) {
            EXPECT_TRUE(IsDashedUuid(uuids[0])) << uuids[0];
            EXPECT_TRUE(IsDashedUuid(uuids[1])) << uuids[1];
            EXPECT_NE(uuids[0], uuids[1]);
        } else {
            EXPECT_EQ(uuids[0], "");
        }
    }
}

TEST(ExtBlockHkEtfNeeqOps, AnOrderWithoutAnAccountOfItsMarketGoesWithAnEmptySecuid) {
    // The session has no NEEQ account here, yet the order is still sent, with an empty secuid and
    // market 15.
    ExtApiUnderTest t;  // no shareholder account at all
    auto n = ValidNeeq<NEEQOrderReq>();
    ASSERT_EQ(t.api->NEEQOrder(&n, 1), 0);
    biz_adapter_boost::NEEQOrderRequest m;
    ASSERT_TRUE(m.ParseFromString(t.link->LastSent().data()));
    EXPECT_EQ(m.detail().secuid(), "");
    EXPECT_EQ(m.detail().market(), 15);
    // Contact texts travel as UTF-8.
    BlockOrderReq b = ValidBlockOrder();
    // The request struct holds the contact name as GBK, and the sent message must carry it as
    // UTF-8, the encoding of the literal it is compared with.
    Set(b.contactor, ToGbk("李四").c_str());
    ASSERT_EQ(t.api->BlockOrder(&b, 2), 0);
    biz_adapter_block::BlockOrderRequest bm;
    ASSERT_TRUE(bm.ParseFromString(t.link->LastSent().data()));
    EXPECT_EQ(bm.contactor(), "李四");
}

TEST(ExtBlockHkEtfNeeqOps, RefusedCallsSendNothingAndASuccessLeavesTheRecordClear) {
    ExtApiUnderTest t;
    GiveNeeqAccount(t);
    // A refusal of each area, through the operation.
    HKCompanyBusinessApplyReq hk{};
    // cancel_accept_sno is left empty; with report_num 100 the call is still refused with 14001
    // and the message below.
    Set(hk.symbol, "SZHK.00700");
    hk.report_type = 13;
    hk.report_num = 100;
    EXPECT_EQ(t.api->HKCompanyBusinessApply(&hk, 1), 14001);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg,
                 "Invalid order, cancel_accept_sno not be empty or report_num must more than 0 ");
    QueryNEEQSubscriptionResultsOfIPOReq ipo{};
    Set(ipo.market, "NEEQ");
    // One more than the 500 the row sends, which gives 14027.
    ipo.return_num = 501;
    ipo.qry_flag = '0';
    EXPECT_EQ(t.api->QueryNEEQSubscriptionResultsOfIPO(&ipo, 2), 14027);
    QueryTenderOfferUserReq user{};
    // A market text outside the accepted ones is refused, and the message names the value given.
    Set(user.market, "XX");
    user.qry_num = 1;
    EXPECT_EQ(t.api->QueryTenderOfferUser(&user, 3), 14001);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid market param:XX");
    BlockPreOrderReq pre = ValidBlockPreOrder();
    pre.restrict_flag = '2';
    EXPECT_EQ(t.api->BlockPreOrder(&pre, 4), 14001);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid param, restrict_flag:2");
    // A null request is refused before anything is sent, like every refusal above, which the sent
    // count of zero checks.
    EXPECT_EQ(t.api->QueryBlockMarketData(nullptr, 5), 14001);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid param, req is null");
    EXPECT_EQ(t.link->Sent().size(), 0u);

    // Every operation, after a refused call on the thread, succeeds with {0, ""}.
    int id = 100;
    // Each row is first called with request id 0, which every operation refuses with 14001 and a
    // message; the next successful call must reset the record to code 0 and an empty message.
    for (const RequestRow& row : RequestRows()) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.call(t.api, 0), 14001);  // request id 0
        ASSERT_NE(GetLastErrorInfo()->errmsg[0], '\0');
        ASSERT_EQ(row.call(t.api, ++id), 0);
        EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
        EXPECT_STREQ(GetLastErrorInfo()->errmsg, "");
    }
}

// ---- answers ----

struct Want {
    // The expected error code, is_last flag and pos_str of one callback call.
    int code;
    bool is_last;
    std::string pos;
};

// Checks a whole call sequence; the count is asserted first so the loop never indexes past the
// recorded calls.
void ExpectCalls(const std::vector<ExtCall>& calls, const char* callback, int seqno,
                 const std::vector<Want>& want) {
    ASSERT_EQ(calls.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].name, callback);
        EXPECT_EQ(calls[i].errcode, want[i].code) << calls[i].errmsg;
        // is_last is compared only when the callback reported one.
        if (calls[i].has_is_last) {
            EXPECT_EQ(calls[i].is_last, want[i].is_last);
        }
        EXPECT_EQ(calls[i].pos_str, want[i].pos);
        // Every callback must carry the envelope's seqno as its request id, plus the fixture's
        // account id and branch id.
        EXPECT_EQ(calls[i].request_id, seqno);
        EXPECT_EQ(calls[i].account_id, kAccountId);
        EXPECT_EQ(calls[i].cust_branchid, kCustBranchid);
    }
}

// A list answer over two records: is_last on the last record when the list
// is not finished, else a closing 14020 call and no record with is_last.
template <typename Rsp, typename AddRecord>
void ListCase(int type, const char* callback, AddRecord add,
              std::function<void(const ExtCall&, int)> check_record) {
    // Each list is tested twice with two identical records; the finished flag alone decides
    // whether the last record carries is_last or a closing 14020 call follows.
    for (bool finished : {false, true}) {
        SCOPED_TRACE(finished);
        ExtApiUnderTest t;
        Rsp rsp;
        add(rsp);
        add(rsp);
        rsp.set_finished(finished);
        std::string pos;
        // Only response types whose pos_str accessor returns a string reference get "NEXT"; for
        // the others pos stays empty and the calls must carry an empty pos_str.
        if constexpr (std::is_same_v<decltype(rsp.pos_str()), const std::string&>) {
            rsp.set_pos_str("NEXT");
            pos = "NEXT";
        }
        t.Deliver(MessageEnvelope(type, 42, rsp));
        auto calls = t.spi.Calls();
        if (!finished) {
            ExpectCalls(calls, callback, 42, {{0, false, pos}, {0, true, pos}});
        } else {
            // With finished set, both records come with is_last false and a third call follows
            // with 14020, is_last and an empty pos_str, whose message must equal ErrorText(14020).
            ExpectCalls(calls, callback, 42,
                        {{0, false, pos}, {0, false, pos}, {14020, true, ""}});
            EXPECT_EQ(calls[2].errmsg, ErrorText(14020));
        }
        // The record check sees only the first call; a null check function is skipped.
        if (check_record) check_record(calls[0], 0);
    }
}

TEST(ExtBlockHkEtfNeeqAnswers, ListsEndAsTheirRowSays) {
    using namespace biz_adapter_block;
    ListCase<QueryBlockPreOrderResponse>(
        942004, "OnQueryBlockPreOrderRsp",
        [](auto& r) {
            auto* d = r.add_details();
            d->set_market(2);
            d->set_code("000001");
            d->set_name("平安");
        },
        [](const ExtCall& c, int) {
            // The market 2 and code of the answer record are expected joined as symbol
            // "SZ.000001", and the UTF-8 name converted to GBK.
            auto rec = c.As<BlockPreOrderDetail>();
            EXPECT_STREQ(rec.symbol, "SZ.000001");
            EXPECT_EQ(std::string(rec.name), ToGbk("平安"));
        });
    ListCase<QueryBlockMarketDataResponse>(
        942014, "OnQueryBlockMarketDataRsp",
        [](auto& r) { r.add_details()->set_order_time(20220916093000123LL); },
        [](const ExtCall& c, int) {
            // A 17-digit time is expected with its last three digits dropped: 20220916093000123
            // becomes 20220916093000.
            EXPECT_EQ(c.As<BlockMarketDataDetail>().order_time, 20220916093000LL);
        });
    ListCase<biz_adapter::QueryETFStkSubscribeAbleQtyResponse>(
        900276, "OnQueryETFStkSubscribeAbleQtyRsp",
        [](auto& r) { r.add_details()->set_max_order_qty(5); },
        [](const ExtCall& c, int) { EXPECT_EQ(c.As<ETFStkSubscribeAbleQtyDetail>().max_order_qty, 5); });
    ListCase<biz_adapter::QueryETFSubscribeInfoResponse>(
        900278, "OnQueryETFSubscribeInfoRsp", [](auto& r) { r.add_details()->set_sno("S"); },
        [](const ExtCall& c, int) { EXPECT_STREQ(c.As<QueryETFSubscribeInfoDetail>().sno, "S"); });
    ListCase<biz_adapter_hkex::QueryHKCorporateActionAndVoteResponse>(
        940009, "OnQueryHKCorporateActionAndVoteRsp",
        [](auto& r) { r.add_details()->set_accept_time(20220916093000123LL); },
        [](const ExtCall& c, int) {
            EXPECT_EQ(c.As<HKCorporateActionAndVoteRecord>().accept_time, 20220916093000LL);
        });
    ListCase<biz_adapter_boost::QueryTenderOfferInfoResponse>(
        920011, "OnQueryTenderOfferInfoRsp", [](auto& r) { r.add_details()->set_sg_price(-7); },
        [](const ExtCall& c, int) {
            auto rec = c.As<TenderOfferInfoRecord>();
            EXPECT_EQ(rec.sg_price, -7);
            // transfer_type is not set in the answer and is expected as a space character, not
            // zero.
            EXPECT_EQ(rec.transfer_type, ' ');
        });
    ListCase<biz_adapter_boost::QueryTransferSharesInvestorLimitedStockResponse>(
        920027, "OnQueryTransferSharesInvestorLimitedStockRsp",
        [](auto& r) { r.add_details()->set_secuid("S1"); },
        [](const ExtCall& c, int) { EXPECT_STREQ(c.As<TFSInvestorLimitedStockRecord>().secuid, "S1"); });
    ListCase<biz_adapter_boost::QueryNEEQSharesDetailResponse>(
        920035, "OnQueryNEEQSharesDetailRsp",
        [](auto& r) { r.add_details()->set_pos_str("own"); },
        [](const ExtCall& c, int) { EXPECT_STREQ(c.As<NEEQSharesDetailRecord>().pos_str, "NEXT"); });
    ListCase<biz_adapter_boost::QueryNEEQSubscriptionResultsOfIPOResponse>(
        920041, "OnQueryNEEQSubscriptionResultsOfIPORsp",
        [](auto& r) { r.add_details()->set_order_date(4294967296LL + 7); },
        [](const ExtCall& c, int) {
            auto rec = c.As<NEEQSubscriptionResultsOfIPORecord>();
            EXPECT_STREQ(rec.pos_str, "NEXT");
            // order_date 4294967296 + 7 is expected as 7, so only the low 32 bits of the value
            // reach the record.
            EXPECT_EQ(rec.order_date, 7);
        });
    ListCase<biz_adapter_boost::QueryTenderOfferUserResponse>(
        920065, "OnQueryTenderOfferUserRsp",
        [](auto& r) { r.add_details()->set_tenderer_name("收购人"); },
        [](const ExtCall& c, int) {
            EXPECT_EQ(std::string(c.As<TenderOfferUserDetail>().tenderer_name), ToGbk("收购人"));
        });

    // Department rights: is_last on the last record whatever finished says,
    // never a closing call.
    for (bool finished : {false, true}) {
        // Department rights ignore finished: both cases give two calls, the second with is_last,
        // no pos_str and no closing call.
        ExtApiUnderTest t;
        QueryBlockPreOrderDeptRightsResponse rsp;
        rsp.add_details()->set_branch_id("B1");
        rsp.add_details()->set_privileged(true);
        rsp.set_finished(finished);
        t.Deliver(MessageEnvelope(942008, 9, rsp));
        auto calls = t.spi.Calls();
        ExpectCalls(calls, "OnQueryBlockPreOrderDeptRightsRsp", 9, {{0, false, ""}, {0, true, ""}});
        EXPECT_STREQ(calls[0].As<DeptRightsDetail>().branch_id, "B1");
        EXPECT_TRUE(calls[1].As<DeptRightsDetail>().privileged);
        // The second record sets only privileged, so its branch_id arrives empty.
        EXPECT_STREQ(calls[1].As<DeptRightsDetail>().branch_id, "");
    }
}

struct ListRow {
    int type;
    const char* callback;
    // Whether a refused answer still passes the response's pos_str "P7" to the callback, or an
    // empty one.
    bool failure_keeps_pos;
    std::function<std::string(int code)> answer;  // serialized, with pos_str "P7"
};

template <typename Rsp>
std::function<std::string(int)> ListAnswer() {
    // Builds an answer with no records, finished set and the given return code; pos_str is set
    // only for response types that have a string pos_str.
    return [](int code) {
        Rsp rsp;
        rsp.mutable_fix_param()->set_ret_code(code);
        rsp.mutable_fix_param()->set_ret_msg("拒绝");
        if constexpr (std::is_same_v<decltype(rsp.pos_str()), const std::string&>) rsp.set_pos_str("P7");
        rsp.set_finished(true);
        return rsp.SerializeAsString();
    };
}

TEST(ExtBlockHkEtfNeeqAnswers, FailedAndEmptyListsGiveOneCall) {
    using namespace biz_adapter_boost;
    std::vector<ListRow> rows = {
        {942004, "OnQueryBlockPreOrderRsp", true, ListAnswer<biz_adapter_block::QueryBlockPreOrderResponse>()},
        {942014, "OnQueryBlockMarketDataRsp", false,
         ListAnswer<biz_adapter_block::QueryBlockMarketDataResponse>()},
        {942008, "OnQueryBlockPreOrderDeptRightsRsp", false,
         ListAnswer<biz_adapter_block::QueryBlockPreOrderDeptRightsResponse>()},
        {900276, "OnQueryETFStkSubscribeAbleQtyRsp", false,
         ListAnswer<biz_adapter::QueryETFStkSubscribeAbleQtyResponse>()},
        {900278, "OnQueryETFSubscribeInfoRsp", false,
         ListAnswer<biz_adapter::QueryETFSubscribeInfoResponse>()},
        {940009, "OnQueryHKCorporateActionAndVoteRsp", true,
         ListAnswer<biz_adapter_hkex::QueryHKCorporateActionAndVoteResponse>()},
        {920011, "OnQueryTenderOfferInfoRsp", true, ListAnswer<QueryTenderOfferInfoResponse>()},
        {920027, "OnQueryTransferSharesInvestorLimitedStockRsp", true,
         ListAnswer<QueryTransferSharesInvestorLimitedStockResponse>()},
        {920035, "OnQueryNEEQSharesDetailRsp", true, ListAnswer<QueryNEEQSharesDetailResponse>()},
        {920041, "OnQueryNEEQSubscriptionResultsOfIPORsp", true,
         ListAnswer<QueryNEEQSubscriptionResultsOfIPOResponse>()},
        {920065, "OnQueryTenderOfferUserRsp", false, ListAnswer<QueryTenderOfferUserResponse>()},
    };
    for (const ListRow& row : rows) {
        SCOPED_TRACE(row.callback);
        // -7 stands for a refused answer and 0 for a successful one that holds no record.
        for (int code : {-7, 0}) {
            ExtApiUnderTest t;
            // The envelope is built with empty data, which set_data then replaces with the
            // serialized answer.
            zor::Htpp htpp = AnswerEnvelope(row.type, 31, 0, "");
            htpp.set_data(row.answer(code));
            t.Deliver(htpp);
            auto calls = t.spi.Calls();
            if (code != 0) {
                // Refused: the failure, is_last, the row's pos_str, the head only.
                ExpectCalls(calls, row.callback, 31, {{-7, true, row.failure_keeps_pos ? "P7" : ""}});
                EXPECT_EQ(calls[0].errmsg, ToGbk("拒绝"));
            } else {
                // No record, finished or not: one 14020 call.
                ExpectCalls(calls, row.callback, 31, {{14020, true, ""}});
            }
        }
    }
}

// The five ids of an order answer struct, in one text.
template <typename S>
std::string OrderIds(const ExtCall& c) {
    // Joins counter_date and the four id strings with single spaces, so an all-empty struct prints
    // as "0" followed by four spaces.
    S s = c.As<S>();
    return std::to_string(s.counter_date) + " " + s.counter_order_id + " " + s.cl_order_id + " " +
           s.contract_id + " " + s.ex_order_id;
}

TEST(ExtBlockHkEtfNeeqAnswers, SingleAnswersCopyOnSuccessAndNeeqOrdersAlways) {
    // The NEEQ order rows keep the detail's ids whatever the return code.
    struct NeeqRow {
        int type;
        const char* callback;
        std::string (*ids)(const ExtCall&);
    };
    // Six answer types share the NEEQOrderResponse layout, so one message built below serves every
    // row.
    const NeeqRow neeq[] = {{920031, "OnNEEQOrderRsp", OrderIds<NEEQOrderRsp>},
                            {920069, "OnNEEQDelistOrderRsp", OrderIds<NEEQDelistOrderRsp>},
                            {920053, "OnNEEQTransactionOrderRsp", OrderIds<NEEQTransactionOrderRsp>},
                            {920067, "OnNEEQDelistTransactionOrderRsp",
                             OrderIds<NEEQDelistTransactionOrderRsp>},
                            {920055, "OnNEEQBlockTradeOrderRsp", OrderIds<NEEQBlockTradeOrderRsp>},
                            {920057, "OnNEEQTenderOfferOrderRsp", OrderIds<NEEQTenderOfferOrderRsp>}};
    for (const NeeqRow& row : neeq) {
        SCOPED_TRACE(row.callback);
        // The ids must be copied both on success and on refusal code 5003, unlike the single
        // answers further down, which copy fields only on success.
        for (int code : {0, 5003}) {
            ExtApiUnderTest t;
            biz_adapter_boost::NEEQOrderResponse rsp;  // one layout for all six
            rsp.mutable_fix_param()->set_ret_code(code);
            rsp.mutable_fix_param()->set_ret_msg("资金不足");
            rsp.mutable_detail()->set_cl_order_id("CL5");
            rsp.mutable_detail()->set_counter_order_id("CO5");
            rsp.mutable_detail()->set_counter_date(20240105);
            rsp.mutable_detail()->set_contract_id("CT5");
            rsp.mutable_detail()->set_ex_order_id("EX5");
            t.Deliver(MessageEnvelope(row.type, 12, rsp));
            auto calls = t.spi.Calls();
            ExpectCalls(calls, row.callback, 12, {{code, true, ""}});
            if (calls.size() == 1) {
                EXPECT_EQ(row.ids(calls[0]), "20240105 CO5 CL5 CT5 EX5");
            }
        }
        // Data that does not parse: the failure and the head only.
        ExtApiUnderTest t;
        // A fixed 11-byte payload that does not parse must give one call with 14006 and is_last,
        // and an order struct with every id empty.
        zor::Htpp htpp = AnswerEnvelope(row.type, 13, 0, "");
        htpp.set_data(std::string("\x12\x07\x0a\x03" "CL6" "\x1a\x09" "CO", 11));  // detail cut short
        t.Deliver(htpp);
        auto calls = t.spi.Calls();
        ExpectCalls(calls, row.callback, 13, {{14006, true, ""}});
        if (calls.size() == 1) {
            EXPECT_EQ(row.ids(calls[0]), "0    ");
        }
    }

    // The other single answers: fields on success, the head only on failure.
    struct SingleRow {
        int type;
        const char* callback;
        std::function<std::string(int code)> answer;
        std::function<void(const ExtCall&, bool ok)> check;
    };
    // Generic over the response type, so each row's builder can set the return code and a message
    // on its own message type.
    auto fix = [](auto& m, int code) {
        m.mutable_fix_param()->set_ret_code(code);
        m.mutable_fix_param()->set_ret_msg("x");
    };
    std::vector<SingleRow> rows = {
        {920009, "OnTenderOfferOrderRsp",
         [&](int code) {
             biz_adapter_boost::TenderOfferOrderResponse m;
             fix(m, code);
             m.mutable_detail()->set_cl_order_id("T9");
             return m.SerializeAsString();
         },
         [](const ExtCall& c, bool ok) {
             EXPECT_STREQ(c.As<TenderOfferOrderRsp>().cl_order_id, ok ? "T9" : "");
         }},
        {920029, "OnQueryPreOffereeUsableOrderQtyRsp",
         [&](int code) {
             biz_adapter_boost::QueryPreOffereeUsableOrderQtyResponse m;
             fix(m, code);
             m.set_max_order_qty(77);
             return m.SerializeAsString();
         },
         [](const ExtCall& c, bool ok) {
             // This answer's callback must report is_last, and set it to true.
             EXPECT_TRUE(c.has_is_last && c.is_last);
             EXPECT_EQ(c.As<QueryPreOffereeUsableOrderQtyRsp>().max_order_qty, ok ? 77 : 0);
         }},
        {942002, "OnBlockPreOrderRsp",
         [&](int code) {
             biz_adapter_block::BlockPreOrderResponse m;
             fix(m, code);
             m.set_apply_sno("AS1");
             m.set_apply_date(20240101);
             return m.SerializeAsString();
         },
         [](const ExtCall& c, bool ok) {
             auto r = c.As<BlockPreOrderRsp>();
             EXPECT_STREQ(r.apply_sno, ok ? "AS1" : "");
             // On failure the numeric fields must be zero and the string fields empty, not the
             // values the answer carried.
             EXPECT_EQ(r.apply_date, ok ? 20240101 : 0);
         }},
        {942006, "OnCancelBlockPreOrderRsp",
         [&](int code) {
             biz_adapter_block::CancelBlockPreOrderResponse m;
             fix(m, code);
             m.set_apply_sno("AS2");
             return m.SerializeAsString();
         },
         [](const ExtCall& c, bool ok) { EXPECT_STREQ(c.As<CancelBlockPreOrderRsp>().apply_sno, ok ? "AS2" : ""); }},
        {942010, "OnBlockOrderRsp",
         [&](int code) {
             biz_adapter_block::BlockOrderResponse m;
             fix(m, code);
             m.mutable_detail()->set_counter_order_id("BO1");
             return m.SerializeAsString();
         },
         [](const ExtCall& c, bool ok) { EXPECT_STREQ(c.As<BlockOrderRsp>().counter_order_id, ok ? "BO1" : ""); }},
        {942012, "OnCancelBlockOrderRsp",
         [&](int code) {
             biz_adapter_block::CancelBlockOrderResponse m;
             fix(m, code);
             m.mutable_detail()->set_cancel_counter_id("CC1");
             return m.SerializeAsString();
         },
         [](const ExtCall& c, bool ok) {
             EXPECT_STREQ(c.As<CancelBlockOrderRsp>().cancel_counter_id, ok ? "CC1" : "");
         }},
        {940003, "OnHKCompanyBusinessApplyRsp",
         [&](int code) {
             biz_adapter_hkex::HKCompanyBusinessApplyResponse m;
             fix(m, code);
             m.set_apply_sno("HK1");
             return m.SerializeAsString();
         },
         [](const ExtCall& c, bool ok) { EXPECT_STREQ(c.As<HKCompanyBusinessApplyRsp>().apply_sno, ok ? "HK1" : ""); }},
        {940007, "OnHKStockVoteRsp",
         [&](int code) {
             biz_adapter_hkex::HKStockVoteResponse m;
             fix(m, code);
             m.set_apply_date(20240102);
             return m.SerializeAsString();
         },
         [](const ExtCall& c, bool ok) { EXPECT_EQ(c.As<HKStockVoteRsp>().apply_date, ok ? 20240102 : 0); }},
        {920059, "OnETFOfflineSubscribeRsp",
         [&](int code) {
             biz_adapter_boost::ETFOfflineSubscribeResponse m;
             fix(m, code);
             m.mutable_detail()->set_contract_id("EC1");
             return m.SerializeAsString();
         },
         [](const ExtCall& c, bool ok) { EXPECT_STREQ(c.As<ETFOfflineSubscribeRsp>().contract_id, ok ? "EC1" : ""); }},
        {900272, "OnIPOLotteryAbandonRsp",
         [&](int code) {
             biz_adapter::IPOLotteryAbandonResponse m;
             fix(m, code);
             m.set_sno("IP1");
             return m.SerializeAsString();
         },
         [](const ExtCall& c, bool ok) { EXPECT_STREQ(c.As<IPOLotteryAbandonRsp>().sno, ok ? "IP1" : ""); }},
    };
    for (const SingleRow& row : rows) {
        SCOPED_TRACE(row.callback);
        // Each single answer is delivered once with code 0 and once with -3; both must give
        // exactly one call with that code and is_last.
        for (int code : {0, -3}) {
            ExtApiUnderTest t;
            zor::Htpp htpp = AnswerEnvelope(row.type, 21, 0, "");
            htpp.set_data(row.answer(code));
            t.Deliver(htpp);
            auto calls = t.spi.Calls();
            ExpectCalls(calls, row.callback, 21, {{code, true, ""}});
            // The field check runs only when exactly one call arrived, so a wrong count does not
            // also index past the calls.
            if (calls.size() == 1) row.check(calls[0], code == 0);
        }
    }
}

}  // namespace
}  // namespace ext_test
}  // namespace ZOR

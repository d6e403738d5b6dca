// Margin-credit operations over a fake gateway link: repayments and
// extension applications, account and position queries, lock-security and
// voting queries, debt, flow and lock queries — their requests as protoc
// reads them, their refused arguments and their answers' call sequences.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/answer_path.h"
#include "biz_adapter.pb.h"
#include "biz_adapter_boost.pb.h"
#include "ops_tables.h"
#include "trader_fixture.h"

namespace ZOR {
namespace trader_test {
namespace {

// 平安银行 in CP936 (python's gbk codec).
const char kNameGbk[] = "\xc6\xbd\xb0\xb2\xd2\xf8\xd0\xd0";

// Keeps the records whose contents the tests look at.
class CaptureSpi : public RecordingSpi {
 public:
  std::vector<CreditPayBackRsp> paybacks;
  std::vector<ExtendLockSecurityRsp> extends;
  std::vector<CreditDebtsDelayApplyRsp> delays;
  std::vector<CreditStockDetail> stocks;
  std::vector<CreditAssetsDetail> assets;
  std::vector<QueryCreditRepayAmountRsp> repay_amounts;
  std::vector<QueryCustMarginAvlRsp> margins;
  std::vector<LockSecurityDetail> locks;
  std::vector<CreditVoteResultDetail> votes;
  std::vector<QryNetVoteOrderRspRecord> vote_orders;
  std::vector<CreditStkLockDetail> stk_locks;
  std::vector<CreditPreMaturityDebtsDetail> pre_maturity;
  std::vector<CreditAssetFlowRecord> asset_flows;

#define ZOR_KEEP3(Name, S, vec)                           \
  void Name(S* r, ErrorInfo* e, int id) override {       \
    vec.push_back(*r);                                   \
    Record(#Name, r, e, id, true, nullptr);                 \
  }
#define ZOR_KEEP5(Name, S, vec)                                                   \
  void Name(S* r, ErrorInfo* e, int id, bool last, const char* pos) override { \
    vec.push_back(*r);                                                           \
    Record(#Name, r, e, id, last, pos);                                             \
  }
  ZOR_KEEP3(OnCreditPayBackRsp, CreditPayBackRsp, paybacks)
  ZOR_KEEP3(OnAppointContractDirectRepayRsp, CreditPayBackRsp, paybacks)
  ZOR_KEEP3(OnExtendLockSecurityRsp, ExtendLockSecurityRsp, extends)
  ZOR_KEEP3(OnCreditDebtsDelayApplyRsp, CreditDebtsDelayApplyRsp, delays)
  ZOR_KEEP5(OnQueryCreditStockRsp, CreditStockDetail, stocks)
  ZOR_KEEP3(OnQueryCreditAssetsRsp, CreditAssetsDetail, assets)
  ZOR_KEEP3(OnQueryCreditRepayAmountRsp, QueryCreditRepayAmountRsp, repay_amounts)
  ZOR_KEEP3(OnQueryCustMarginAvlRsp, QueryCustMarginAvlRsp, margins)
  ZOR_KEEP5(OnQueryLockSecurityDetailRsp, LockSecurityDetail, locks)
  ZOR_KEEP5(OnQueryCreditVoteRsp, CreditVoteResultDetail, votes)
  ZOR_KEEP5(OnQueryNetVoteOrderRsp, QryNetVoteOrderRspRecord, vote_orders)
  ZOR_KEEP5(OnQueryCreditStkLockRsp, CreditStkLockDetail, stk_locks)
  ZOR_KEEP5(OnQueryCreditPreMaturityDebtsRsp, CreditPreMaturityDebtsDetail, pre_maturity)
  ZOR_KEEP5(OnQueryCreditAssetFlowRsp, CreditAssetFlowRecord, asset_flows)
#undef ZOR_KEEP3
#undef ZOR_KEEP5
};

struct Fixture {
  ApiUnderTest t;
  CaptureSpi spi;
  Fixture() { t.api->RegisterSpi(&spi); }
};

struct AnswerRow {
  const char* name;
  zor::Htpp env;
  std::vector<Expect> calls;
  std::function<void(const CaptureSpi&)> check;
};

void RunAnswerRows(const std::vector<AnswerRow>& rows) {
  for (const AnswerRow& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    f.t.Deliver(row.env);
    ExpectCalls(f.spi.Calls(), row.calls, row.env.seqno());
    if (row.check && !::testing::Test::HasFatalFailure()) row.check(f.spi);
  }
}

// ================================================================ repayments and extension applications

TEST(CreditTradeOps, RequestsCarryTheirFields) {
  std::vector<RequestRow> rows = {
      {"pay back", [](TraderApiImpl* api) {
         CreditPayBackReq r{};
         r.back_amt = 250000;
         CopyText(r.cl_order_id, "PB1");
         return api->CreditPayBack(&r, 1);
       },
       900056, "biz_adapter.CreditPayBackRequest", {"detail {", "  back_amt: 250000", "  cl_order_id: \"PB1\""}, {}},
      {"contract direct repay", [](TraderApiImpl* api) {
         AppointContractDirectRepayReq r{};
         CopyText(r.sno, "S-9");
         r.order_date = 20260102;
         r.back_amt = 777;
         CopyText(r.cl_order_id, "DR1");
         r.credit_type = 3;
         return api->AppointContractDirectRepay(&r, 2);
       },
       900112, "biz_adapter.AppointContractDirectRepayRequest",
       {"order_date: 20260102", "order_id: \"S-9\"", "fund_effect: 777", "cl_order_id: \"DR1\"", "credit_type: 3"},
       {4, 6}},
      {"extend lock", [](TraderApiImpl* api) {
         ExtendLockSecurityReq r{};
         r.sys_date = 20260103;
         CopyText(r.sno, "L1");
         r.apply_delay_days = 30;
         r.apply_used_fee_rate = 11;
         r.apply_unused_fee_rate = 12;
         r.apply_delay_qty = 400;
         CopyText(r.symbol, "sz.000001");
         return api->ExtendLockSecurity(&r, 3);
       },
       900098, "biz_adapter.ExtendLockSecurityRequest",
       {"sys_date: 20260103", "sno: \"L1\"", "apply_delay_days: 30", "apply_used_fee_rate: 11",
        "apply_unused_fee_rate: 12", "apply_delay_qty: 400", "market: 2", "code: \"000001\""},
       {12}},
      {"debt delay, the largest date", [](TraderApiImpl* api) {
         CreditDebtsDelayApplyReq r{};
         r.sys_date = 99999999;
         CopyText(r.sno, "D1");
         return api->CreditDebtsDelayApply(&r, 4);
       },
       900194, "biz_adapter.CreditDebtsDelayApplyRequest", {"sys_date: 99999999", "sno: \"D1\""}, {6}},
  };
  RunRequestRows(rows);
}

TEST(CreditTradeOps, RefusedArguments) {
  auto direct = [](const char* sno, int32_t date, int64_t amt, int32_t type) {
    return [=](TraderApiImpl* api) {
      AppointContractDirectRepayReq r{};
      CopyText(r.sno, sno);
      r.order_date = date;
      r.back_amt = amt;
      r.credit_type = type;
      return api->AppointContractDirectRepay(&r, 1);
    };
  };
  auto extend = [](int32_t days, const char* sno, const char* symbol) {
    return [=](TraderApiImpl* api) {
      ExtendLockSecurityReq r{};
      r.apply_delay_days = days;
      CopyText(r.sno, sno);
      CopyText(r.symbol, symbol);
      return api->ExtendLockSecurity(&r, 1);
    };
  };
  auto delay = [](int32_t date, const char* sno) {
    return [=](TraderApiImpl* api) {
      CreditDebtsDelayApplyReq r{};
      r.sys_date = date;
      CopyText(r.sno, sno);
      return api->CreditDebtsDelayApply(&r, 1);
    };
  };
  RunFailRows({
      {"pay back null", [](TraderApiImpl* api) { return api->CreditPayBack(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"pay back 0", [](TraderApiImpl* api) {
         CreditPayBackReq r{};
         return api->CreditPayBack(&r, 1);
       },
       14001, "Invalid param, back_amt:0 <= 0"},
      {"direct repay: empty sno first", direct("", 0, 0, 1), 14001, "Invalid param, len(sno):0 <= 0"},
      {"direct repay date 0", direct("S", 0, 1, 2), 14001, "Invalid param, order_date:0 <= 0"},
      {"direct repay amount 0", direct("S", 1, 0, 2), 14001, "Invalid param, back_amt:0 <= 0"},
      {"direct repay credit type 1", direct("S", 1, 1, 1), 14001, "Invalid param, credit_type :1 ,not in {2,3}"},
      {"extend: days before sno", extend(0, "", "SH.600000"), 14001, "Invalid param, req.apply_delay_days:0 <= 0"},
      {"extend: empty sno", extend(1, "", "SH.600000"), 14001, "Invalid param, req.sno must not be empty"},
      {"extend: bad symbol", extend(1, "L", "SH600000"), 14001,
       "Invalid symbol:SH600000, format is market.code, for example SH.600000"},
      {"delay: sno before date", delay(0, ""), 14001, "Invalid param, req.sno: is empty"},
      {"delay: date 0", delay(0, "D"), 14001, "Invalid param, req.sys_date:0 "},
      {"delay: date 100000000", delay(100000000, "D"), 14001, "Invalid param, req.sys_date:100000000 "},
  });
}

TEST(CreditTradeOps, DelayApplyKeepsThePreviousErrorAfterASuccess) {
  ApiUnderTest t;
  CreditPayBackReq bad{};
  ASSERT_EQ(t.api->CreditPayBack(&bad, 1), 14001);
  CreditDebtsDelayApplyReq r{};
  r.sys_date = 20260101;
  CopyText(r.sno, "D1");
  ASSERT_EQ(t.api->CreditDebtsDelayApply(&r, 2), 0);
  EXPECT_EQ(GetLastErrorInfo()->errcode, 14001);
  EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid param, back_amt:0 <= 0");
  // A clearing operation does clear it.
  CreditPayBackReq good{};
  good.back_amt = 1;
  ASSERT_EQ(t.api->CreditPayBack(&good, 3), 0);
  EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
}

TEST(CreditTradeOps, NoTradeAndStockBackAnswersInReverseOrderReachTheirOwnCallbacks) {
  Fixture f;
  CreditNoTradeReq r{};
  CopyText(r.symbol, "SH.600000");
  r.side = 24;
  r.volume = 100;
  ASSERT_EQ(f.t.api->CreditNoTrade(&r, 1), 0);
  ASSERT_EQ(f.t.api->CreditStockBack(&r, 2), 0);
  ASSERT_EQ(f.t.api->CreditNoTrade(&r, 3), 0);
  ASSERT_EQ(f.t.api->CreditStockBack(&r, 4), 0);
  std::vector<zor::Htpp> sent = f.t.link->Sent();
  ASSERT_EQ(sent.size(), 4u);
  for (int i = 3; i >= 0; --i) {
    biz_adapter::CreditNoTradeResponse rsp;
    rsp.set_cl_order_id("C" + std::to_string(i + 1));
    zor::Htpp env = Envelope(900055, sent[i].seqno(), rsp);
    env.set_msg_guid(sent[i].msg_guid());
    f.t.Deliver(env);
  }
  std::vector<Call> calls = f.spi.Calls();
  ASSERT_EQ(calls.size(), 4u);
  const char* want[] = {"OnCreditStockBackRsp", "OnCreditNoTradeRsp", "OnCreditStockBackRsp", "OnCreditNoTradeRsp"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i].name, want[i]) << i;
    EXPECT_EQ(calls[i].request_id, 4 - i);
  }
  EXPECT_EQ(f.t.api->pending_guids().Size(), 0u);
}

TEST(CreditTradeOps, AnswerSequences) {
  biz_adapter::CreditPayBackResponse payback;
  payback.set_real_back_amt(900);
  payback.set_cl_order_id("PB1");
  biz_adapter::AppointContractDirectRepayResponse direct;
  direct.set_fund_effect(321);
  direct.set_cl_order_id("DR1");
  biz_adapter::ExtendLockSecurityResponse extend;
  extend.set_apply_date(20260104);
  extend.set_apply_sno("A1");
  biz_adapter::CreditDebtsDelayApplyResponse delay;
  delay.set_apply_date(20260105);
  delay.set_apply_sno("Y1");
  RunAnswerRows({
      {"pay back refused still carries the answer", Refused(900057, 1, payback),
       {{"OnCreditPayBackRsp", 7001, true, ""}},
       [](const CaptureSpi& s) {
         EXPECT_EQ(s.paybacks[0].real_back_amt, 900);
         EXPECT_STREQ(s.paybacks[0].cl_order_id, "PB1");
       }},
      {"pay back unparsable", Garbage(900057, 2), {{"OnCreditPayBackRsp", 14006, true, ""}},
       [](const CaptureSpi& s) { EXPECT_EQ(s.paybacks[0].real_back_amt, 0); }},
      {"direct repay", Envelope(900113, 3, direct), {{"OnAppointContractDirectRepayRsp", 0, true, ""}},
       [](const CaptureSpi& s) {
         EXPECT_EQ(s.paybacks[0].real_back_amt, 321);
         EXPECT_STREQ(s.paybacks[0].cl_order_id, "DR1");
       }},
      {"extend refused still copies", Refused(900099, 4, extend), {{"OnExtendLockSecurityRsp", 7001, true, ""}},
       [](const CaptureSpi& s) {
         EXPECT_EQ(s.extends[0].apply_date, 20260104);
         EXPECT_STREQ(s.extends[0].apply_sno, "A1");
       }},
      {"delay", Envelope(900195, 5, delay), {{"OnCreditDebtsDelayApplyRsp", 0, true, ""}},
       [](const CaptureSpi& s) { EXPECT_STREQ(s.delays[0].apply_sno, "Y1"); }},
      {"delay refused carries nothing", Refused(900195, 6, delay), {{"OnCreditDebtsDelayApplyRsp", 7001, true, ""}},
       [](const CaptureSpi& s) {
         EXPECT_EQ(s.delays[0].apply_date, 0);
         EXPECT_STREQ(s.delays[0].apply_sno, "");
         EXPECT_STREQ(s.delays[0].account_id, "10001234");
       }},
  });
}

// ================================================================ account and position queries

TEST(CreditAccountOps, RequestsCarryTheirFields) {
  auto page = [](const char* pos, int32_t num) {
    QueryCreditPageReq r{};
    CopyText(r.pos_str, pos);
    r.query_num = num;
    return r;
  };
  std::vector<RequestRow> rows = {
      {"assets", [](TraderApiImpl* api) { return api->QueryCreditAssets(1); }, 900060,
       "biz_adapter.QueryCreditAssetsRequest", {}, {2}},
      {"contract", [](TraderApiImpl* api) { return api->QueryCreditContract(1); }, 900190,
       "biz_adapter.QueryCreditContractRequest", {}, {2}},
      {"repay amount", [](TraderApiImpl* api) { return api->QueryCreditRepayAmount(1); }, 900066,
       "biz_adapter.QueryCreditRepayAmountRequest", {}, {2}},
      {"stock at the page limit", [&](TraderApiImpl* api) {
         QueryCreditPageReq r = page("s1", 500);
         return api->QueryCreditStock(&r, 1);
       },
       900058, "biz_adapter.QueryCreditStockRequest", {"pos_str: \"s1\"", "qry_num: 500"}, {2, 3}},
      {"mortgage hold", [&](TraderApiImpl* api) {
         QueryCreditPageReq r = page("m1", 5);
         return api->QueryCreditMortgageHold(&r, 1);
       },
       900094, "biz_adapter.QueryCreditMortgageHoldRequest", {"pos_str: \"m1\"", "qry_num: 5"}, {2, 3, 4}},
      {"finance", [&](TraderApiImpl* api) {
         QueryCreditPageReq r = page("f1", 6);
         return api->QueryCreditFinance(&r, 1);
       },
       900062, "biz_adapter.QueryCreditFinanceRequest", {"pos_str: \"f1\"", "qry_num: 6"}, {2}},
      {"short sell", [&](TraderApiImpl* api) {
         QueryCreditPageReq r = page("", 7);
         return api->QueryCreditShortsell(&r, 1);
       },
       900064, "biz_adapter.QueryCreditShortsellRequest", {"qry_num: 7"}, {2, 3}},
      {"repay stock of every market", [](TraderApiImpl* api) {
         QueryCreditRepayStockReq r{};
         CopyText(r.code, "600000");
         r.query_num = 8;
         return api->QueryCreditRepayStock(&r, 1);
       },
       900068, "biz_adapter.QueryCreditRepayStockRequest", {"code: \"600000\"", "qry_num: 8", "sdk_page: true"}, {2}},
      {"repay stock of sh", [](TraderApiImpl* api) {
         QueryCreditRepayStockReq r{};
         CopyText(r.market, "sh");
         r.query_num = 8;
         return api->QueryCreditRepayStock(&r, 1);
       },
       900068, "biz_adapter.QueryCreditRepayStockRequest", {"market: 1"}, {}},
      {"security qty", [](TraderApiImpl* api) {
         QueryCreditSecurityQtyReq r{};
         CopyText(r.market, "SZ");
         CopyText(r.pos_str, "q");
         r.query_num = 9;
         return api->QueryCreditSecurityQty(&r, 1);
       },
       900176, "biz_adapter.QueryCreditSecurityQtyRequest",
       {"market: 2", "pos_str: \"q\"", "query_num: 9", "sdk_page: true"}, {}},
      {"margin headroom without a direction", [](TraderApiImpl* api) {
         QueryCustMarginAvlReq r{};
         CopyText(r.symbol, "SH.600000");
         return api->QueryCustMarginAvl(&r, 1);
       },
       900186, "biz_adapter.QueryCustMarginAvlRequest", {"market: 1", "code: \"600000\""}, {2, 7}},
      {"margin headroom of direction 1", [](TraderApiImpl* api) {
         QueryCustMarginAvlReq r{};
         CopyText(r.symbol, "SH.600000");
         r.credit_direct = '1';
         return api->QueryCustMarginAvl(&r, 1);
       },
       900186, "biz_adapter.QueryCustMarginAvlRequest", {"credit_direct: \"1\""}, {}},
  };
  RunRequestRows(rows);
}

TEST(CreditAccountOps, RefusedArguments) {
  auto stock = [](int32_t num) {
    return [=](TraderApiImpl* api) {
      QueryCreditPageReq r{};
      r.query_num = num;
      return api->QueryCreditStock(&r, 1);
    };
  };
  RunFailRows({
      {"stock null", [](TraderApiImpl* api) { return api->QueryCreditStock(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"stock 0", stock(0), 14001, "Invalid param, query_num:0 <= 0"},
      {"stock 501", stock(501), 14027, "Exceed max num, query_num:501 > max:500"},
      {"shortsell null", [](TraderApiImpl* api) { return api->QueryCreditShortsell(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"repay stock null", [](TraderApiImpl* api) { return api->QueryCreditRepayStock(nullptr, 1); }, 14001,
       "Invalid param, market is null"},
      {"repay stock unknown market", [](TraderApiImpl* api) {
         QueryCreditRepayStockReq r{};
         CopyText(r.market, "XQ");
         r.query_num = 1;
         return api->QueryCreditRepayStock(&r, 1);
       },
       14001, "Invalid market param:XQ"},
      {"security qty 0", [](TraderApiImpl* api) {
         QueryCreditSecurityQtyReq r{};
         return api->QueryCreditSecurityQty(&r, 1);
       },
       14001, "Invalid param, query_num:0 <= 0"},
      {"margin null", [](TraderApiImpl* api) { return api->QueryCustMarginAvl(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"margin direction 2", [](TraderApiImpl* api) {
         QueryCustMarginAvlReq r{};
         CopyText(r.symbol, "SH.600000");
         r.credit_direct = '2';
         return api->QueryCustMarginAvl(&r, 1);
       },
       14001, "Invalid param, credit_direct:2"},
  });
}

TEST(CreditAccountOps, AnswerSequences) {
  biz_adapter::QueryCreditStockResponse stock;
  stock.set_pos_str("P1");
  for (int i = 0; i < 3; ++i) {
    biz_adapter::CreditStockDetail* d = stock.add_details();
    d->set_market(i == 2 ? 99 : 1);
    d->set_code("60000" + std::to_string(i));
    d->set_credit_fund_ctrl(i == 0 ? "1" : "");
    d->set_name("平安银行");
  }
  biz_adapter::QueryCreditStockResponse stock_done = stock;
  stock_done.set_finished(true);
  biz_adapter::QueryCreditStockResponse stock_empty;
  stock_empty.set_finished(false);
  stock_empty.set_pos_str("E");
  biz_adapter::QueryCreditMortgageHoldResponse hold;
  hold.set_pos_str("ANSWER");
  hold.add_details()->set_pos_str("R1");
  hold.add_details()->set_pos_str("R2");
  biz_adapter::QueryCreditAssetsResponse assets;
  assets.add_details()->set_avail_balance(11);
  assets.add_details()->set_avail_balance(22);
  biz_adapter::QueryCreditContractResponse contract;
  contract.set_contract_no("K1");
  biz_adapter::QueryCreditRepayAmountResponse amount;
  amount.set_max_back_amt(4444);
  biz_adapter::QueryCustMarginAvlResponse margin;
  margin.set_market(2);
  margin.set_code("000001");
  margin.set_credit_direct("0");
  margin.set_margin_avl(55);
  biz_adapter::QueryCreditSecurityQtyResponse qty;
  qty.set_pos_str("Q");
  qty.add_details()->set_total_qty(1);
  const char* C = "OnQueryCreditStockRsp";
  const char* M = "OnQueryCreditMortgageHoldRsp";
  RunAnswerRows({
      {"stock page", Envelope(900059, 1, stock), {{C, 0, false, "P1"}, {C, 0, false, "P1"}, {C, 0, true, "P1"}},
       [](const CaptureSpi& s) {
         EXPECT_EQ(s.stocks[0].credit_fund_ctrl, '1');
         EXPECT_EQ(s.stocks[1].credit_fund_ctrl, '\0');
         EXPECT_STREQ(s.stocks[0].symbol, "SH.600000");
         EXPECT_STREQ(s.stocks[2].symbol, ".600002");
         EXPECT_STREQ(s.stocks[1].name, kNameGbk);
       }},
      {"stock finished", Envelope(900059, 2, stock_done),
       {{C, 0, false, "P1"}, {C, 0, false, "P1"}, {C, 0, false, "P1"}, {C, 14020, true, ""}},
       [](const CaptureSpi& s) {
         EXPECT_STREQ(s.stocks[3].symbol, "");
         EXPECT_STREQ(s.stocks[3].cust_orgid, "0001");
       }},
      {"stock empty", Envelope(900059, 3, stock_empty), {{C, 14020, true, ""}}, nullptr},
      {"stock refused keeps the answer's pos_str", Refused(900059, 4, stock), {{C, 7001, true, "P1"}}, nullptr},
      {"mortgage: each record's own position", Envelope(900095, 5, hold), {{M, 0, false, "R1"}, {M, 0, true, "R2"}},
       nullptr},
      {"mortgage refused: empty position", Refused(900095, 6, hold), {{M, 7001, true, ""}}, nullptr},
      {"security qty refused keeps pos_str", Refused(900177, 7, qty), {{"OnQueryCreditSecurityQtyRsp", 7001, true, "Q"}},
       nullptr},
      {"assets: the first record only", Envelope(900061, 8, assets), {{"OnQueryCreditAssetsRsp", 0, true, ""}},
       [](const CaptureSpi& s) { EXPECT_EQ(s.assets[0].avail_balance, 11); }},
      {"contract refused: the head only", Refused(900191, 9, contract), {{"OnQueryCreditContractRsp", 7001, true, ""}},
       nullptr},
      {"repay amount refused still copies", Refused(900067, 10, amount),
       {{"OnQueryCreditRepayAmountRsp", 7001, true, ""}},
       [](const CaptureSpi& s) { EXPECT_EQ(s.repay_amounts[0].max_back_amt, 4444); }},
      {"margin headroom", Envelope(900187, 11, margin), {{"OnQueryCustMarginAvlRsp", 0, true, ""}},
       [](const CaptureSpi& s) {
         EXPECT_STREQ(s.margins[0].symbol, "SZ.000001");
         EXPECT_EQ(s.margins[0].credit_direct, '0');
         EXPECT_EQ(s.margins[0].margin_avl, 55);
       }},
      {"margin headroom refused: nothing copied", Refused(900187, 12, margin),
       {{"OnQueryCustMarginAvlRsp", 7001, true, ""}},
       [](const CaptureSpi& s) { EXPECT_EQ(s.margins[0].margin_avl, 0); }},
  });
}

// ================================================================ lock-security and voting queries

TEST(CreditVoteOps, RequestsCarryTheirFields) {
  std::vector<RequestRow> rows = {
      {"lock detail of SZ", [](TraderApiImpl* api) {
         QueryLockSecurityDetailReq r{};
         r.beg_date = 20260101;
         r.end_date = 20260131;
         CopyText(r.market, "SZ");
         CopyText(r.code, "000001");
         CopyText(r.pos_str, "l");
         r.query_num = 3;
         return api->QueryLockSecurityDetail(&r, 1);
       },
       900106, "biz_adapter.QueryLockSecurityDetailRequest",
       {"beg_date: 20260101", "end_date: 20260131", "market: 2", "code: \"000001\"", "pos_str: \"l\"",
        "query_num: 3", "sdk_page: true"},
       {6, 7}},
      {"lock detail of every market", [](TraderApiImpl* api) {
         QueryLockSecurityDetailReq r{};
         r.beg_date = 20260101;
         r.end_date = 20260101;
         r.query_num = 3;
         return api->QueryLockSecurityDetail(&r, 1);
       },
       900106, "biz_adapter.QueryLockSecurityDetailRequest", {}, {4}},
      {"lock extension", [](TraderApiImpl* api) {
         QueryLockSecurityExtensionReq r{};
         r.begin_date = 20260101;
         r.end_date = 20260201;
         CopyText(r.pos_str, "x");
         r.query_num = 4;
         return api->QueryLockSecurityExtension(&r, 1);
       },
       900108, "biz_adapter.QueryLockSecurityExtensionRequest",
       {"begin_date: 20260101", "end_date: 20260201", "pos_str: \"x\"", "query_num: 4", "sdk_page: true"},
       {4, 5, 6, 7}},
      {"proposals, empty query", [](TraderApiImpl* api) {
         QueryVotingProposalReq r{};
         return api->QueryVotingProposal(&r, 1);
       },
       900210, "biz_adapter.QueryVotingProposalRequest", {}, {2, 3, 4}},
      {"proposals of a voting code only", [](TraderApiImpl* api) {
         QueryVotingProposalReq r{};
         CopyText(r.symbol, "SZ.360001");
         return api->QueryVotingProposal(&r, 1);
       },
       900210, "biz_adapter.QueryVotingProposalRequest", {"code: \"360001\""}, {2, 4}},
      {"proposals of an underlying", [](TraderApiImpl* api) {
         QueryVotingProposalReq r{};
         CopyText(r.base_security_id, "SZ.000001");
         return api->QueryVotingProposal(&r, 1);
       },
       900210, "biz_adapter.QueryVotingProposalRequest", {"market: 2", "base_security_id: \"000001\""}, {3}},
      {"vote count", [](TraderApiImpl* api) {
         QueryCreditVoteCountReq r{};
         CopyText(r.symbol, "SH.600000");
         CopyText(r.meeting_seq, "M7");
         CopyText(r.voting_proposal, "1.01");
         return api->QueryCreditVoteCount(&r, 1);
       },
       900204, "biz_adapter.QueryCreditVoteCountRequest",
       {"market: 1", "code: \"600000\"", "general_meeting_seq: \"M7\"", "voting_proposal: \"1.01\""}, {}},
      {"votes of a code without a count", [](TraderApiImpl* api) {
         QueryCreditVoteReq r{};
         CopyText(r.code, "600000");
         return api->QueryCreditVote(&r, 1);
       },
       900202, "biz_adapter.QueryCreditVoteRequest", {"code: \"600000\""}, {3, 6, 7}},
      {"vote orders, count sent as given", [](TraderApiImpl* api) {
         QueryNetVoteOrderReq r{};
         CopyText(r.market, "sz");
         CopyText(r.general_meeting_code, "G1");
         CopyText(r.voting_proposal_id, "V1");
         CopyText(r.stk_code, "000001");
         CopyText(r.pos_str, "n");
         r.qry_num = 10000;
         return api->QueryNetVoteOrder(&r, 1);
       },
       920006, "biz_adapter_boost.QueryNetVoteOrderRequest",
       {"market: 2", "general_meeting_code: \"G1\"", "voting_proposal_id: \"V1\"", "stk_code: \"000001\"",
        "pos_str: \"n\"", "qry_num: 10000"},
       {5, 8, 12}},
  };
  RunRequestRows(rows);
}

TEST(CreditVoteOps, RefusedArguments) {
  auto lock = [](const char* market, int32_t beg, int32_t end, int32_t num) {
    return [=](TraderApiImpl* api) {
      QueryLockSecurityDetailReq r{};
      CopyText(r.market, market);
      r.beg_date = beg;
      r.end_date = end;
      r.query_num = num;
      return api->QueryLockSecurityDetail(&r, 1);
    };
  };
  RunFailRows({
      {"lock null", [](TraderApiImpl* api) { return api->QueryLockSecurityDetail(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"lock CFFEX", lock("CFFEX", 20260101, 20260101, 1), 14001, "Invalid market:CFFEX, market must be SH or SZ"},
      {"lock unknown market", lock("QQ", 20260101, 20260101, 1), 14001, "Invalid market:QQ, market must be SH or SZ"},
      {"lock end before begin", lock("SH", 20260102, 20260101, 1), 14001,
       "Invalid param, end_date:20260101 < start_date:20260102"},
      {"lock count 501", lock("", 20260101, 20260101, 501), 14027, "Exceed max num, query_num:501 > max:500"},
      {"proposals bad underlying", [](TraderApiImpl* api) {
         QueryVotingProposalReq r{};
         CopyText(r.base_security_id, "XX.1");
         return api->QueryVotingProposal(&r, 1);
       },
       14001, "Invalid market in symbol:XX.1"},
      {"vote count: meeting before proposal", [](TraderApiImpl* api) {
         QueryCreditVoteCountReq r{};
         CopyText(r.symbol, "SH.600000");
         return api->QueryCreditVoteCount(&r, 1);
       },
       14001, "Invalid param, req.meeting_seq is empty"},
      {"vote count: proposal", [](TraderApiImpl* api) {
         QueryCreditVoteCountReq r{};
         CopyText(r.symbol, "SH.600000");
         CopyText(r.meeting_seq, "M");
         return api->QueryCreditVoteCount(&r, 1);
       },
       14001, "Invalid param, req.voting_proposal is empty"},
      {"votes: nothing to ask", [](TraderApiImpl* api) {
         QueryCreditVoteReq r{};
         return api->QueryCreditVote(&r, 1);
       },
       14001, "Invalid param, req.query_num:0 <= 0 and req.code andreq.voting_proposal are empty"},
      {"vote orders unknown market", [](TraderApiImpl* api) {
         QueryNetVoteOrderReq r{};
         CopyText(r.market, "QQ");
         return api->QueryNetVoteOrder(&r, 1);
       },
       14001, "Invalid market param:QQ"},
  });
}

TEST(CreditVoteOps, AnswerSequences) {
  biz_adapter::QueryLockSecurityDetailResponse lock;
  lock.set_pos_str("LP");
  lock.add_details()->set_hs_status(0);
  lock.add_details()->set_hs_status(1);
  biz_adapter::QueryLockSecurityDetailResponse lock_lowest;
  lock_lowest.add_details()->set_hs_status(INT32_MIN);  // minus one wraps, never overflows
  lock_lowest.mutable_details(0)->set_wy_status(0);
  biz_adapter::QueryCreditVoteResponse votes;
  votes.set_pos_str("VP");
  votes.add_details()->set_market(16);
  votes.mutable_details(0)->set_link_security_id("7654321098765");  // "SSEB." + 13 > 16
  biz_adapter::QueryVotingProposalResponse proposals;
  proposals.add_details();
  proposals.add_details();
  proposals.set_total_num(99);
  biz_adapter_boost::QueryNetVoteOrderResponse orders;
  orders.set_pos_str("OP");
  orders.set_finished(true);
  for (int i = 0; i < 2; ++i) {
    auto* d = orders.add_details();
    d->set_counter_order_time(1999);
    d->set_order_date(20260106);
    d->set_order_group(8);
  }
  biz_adapter_boost::QueryNetVoteOrderResponse orders_open = orders;
  orders_open.set_finished(false);
  biz_adapter_boost::QueryNetVoteOrderResponse orders_none;
  orders_none.set_pos_str("NP");
  orders_none.set_finished(true);
  biz_adapter::QueryCreditVoteCountResponse count;
  count.set_rest_qty(10);
  const char* L = "OnQueryLockSecurityDetailRsp";
  const char* V = "OnQueryCreditVoteRsp";
  const char* P = "OnQueryVotingProposalRsp";
  const char* O = "OnQueryNetVoteOrderRsp";
  RunAnswerRows({
      {"locks", Envelope(900107, 1, lock), {{L, 0, false, "LP"}, {L, 0, true, "LP"}},
       [](const CaptureSpi& s) {
         EXPECT_EQ(s.locks[0].hs_status, -1);
         EXPECT_EQ(s.locks[1].hs_status, 0);
       }},
      {"locks refused keep pos_str", Refused(900107, 2, lock), {{L, 7001, true, "LP"}}, nullptr},
      {"locks with the lowest states", Envelope(900107, 13, lock_lowest), {{L, 0, true, ""}},
       [](const CaptureSpi& s) {
         EXPECT_EQ(s.locks[0].hs_status, -1);
         EXPECT_EQ(s.locks[0].wy_status, -1);
       }},
      {"votes", Envelope(900203, 3, votes), {{V, 0, true, "VP"}},
       [](const CaptureSpi& s) { EXPECT_STREQ(s.votes[0].link_security_id, "SSEB.76543210987"); }},
      {"votes refused: empty pos_str", Refused(900203, 4, votes), {{V, 7001, true, ""}}, nullptr},
      {"proposals: whole list, no closing call", Envelope(900211, 5, proposals), {{P, 0, false, ""}, {P, 0, true, ""}},
       nullptr},
      {"proposals none", Envelope(900211, 6, biz_adapter::QueryVotingProposalResponse()), {{P, 14020, true, ""}},
       nullptr},
      {"vote orders finished: only the closing call is the last", Envelope(920007, 7, orders),
       {{O, 0, false, "OP"}, {O, 0, false, "OP"}, {O, 14020, true, ""}},
       [](const CaptureSpi& s) {
         EXPECT_EQ(s.vote_orders[0].counter_order_time, 1);
         EXPECT_EQ(s.vote_orders[0].order_date, 20260106);
         EXPECT_EQ(s.vote_orders[0].order_group, 8);
       }},
      {"vote orders open", Envelope(920007, 8, orders_open), {{O, 0, false, "OP"}, {O, 0, true, "OP"}}, nullptr},
      {"vote orders none keep the answer's pos_str", Envelope(920007, 9, orders_none), {{O, 14020, true, "NP"}},
       nullptr},
      {"vote orders refused", Refused(920007, 10, orders), {{O, 7001, true, "OP"}}, nullptr},
      {"vote orders that do not parse: no pos_str", Broken(920007, 12, orders), {{O, 14006, true, ""}}, nullptr},
      {"vote count refused: nothing copied", Refused(900205, 11, count), {{"OnQueryCreditVoteCountRsp", 7001, true, ""}},
       nullptr},
  });
}

// ================================================================ debt, flow and lock queries

TEST(CreditDebtOps, RequestsCarryTheirFields) {
  std::vector<RequestRow> rows = {
      {"debt flow from position 25", [](TraderApiImpl* api) {
         QueryCreditPageReq r{};
         CopyText(r.pos_str, "25");
         r.query_num = 10;
         return api->QueryCreditDebtsFlow(&r, 1);
       },
       900212, "biz_adapter.QueryCreditDebtsFlowRequest",
       {"currency_type: 1", "query_index: 25", "return_num: 10", "pos_str: \"25\""}, {}},
      {"debt flow first page", [](TraderApiImpl* api) {
         QueryCreditPageReq r{};
         r.query_num = 10;
         return api->QueryCreditDebtsFlow(&r, 1);
       },
       900212, "biz_adapter.QueryCreditDebtsFlowRequest", {"currency_type: 1"}, {3, 7}},
      {"asset flow", [](TraderApiImpl* api) {
         QueryCreditPageReq r{};
         CopyText(r.pos_str, "7abc");
         r.query_num = 2;
         return api->QueryCreditAssetFlow(&r, 1);
       },
       900228, "biz_adapter.QueryCreditAssetFlowRequest", {"query_index: 7", "return_num: 2", "pos_str: \"7abc\""}, {}},
      {"debts: both directions, unknown market", [](TraderApiImpl* api) {
         QueryCreditDebtsReq r{};
         r.qry_direct = '1';
         r.sys_date = 20260101;
         CopyText(r.debts_sno, "N1");
         CopyText(r.symbol, "QQ.600000");
         r.query_num = 20;
         return api->QueryCreditDebts(&r, 1);
       },
       900224, "biz_adapter.QueryCreditDebtsRequest",
       {"query_flag: \"1\"", "sys_date: 20260101", "debts_sno: \"N1\"", "currency: 1", "security_id: \"600000\"",
        "return_num: 20", "qry_num: 20"},
       {2, 7}},
      {"debts of one direction", [](TraderApiImpl* api) {
         QueryCreditDebtsReq r{};
         r.credit_direct = '0';
         r.qry_direct = '0';
         r.currency = 2;
         CopyText(r.symbol, "sz.000001");
         r.query_num = 1;
         return api->QueryCreditDebts(&r, 1);
       },
       900224, "biz_adapter.QueryCreditDebtsRequest",
       {"credit_direct: \"0\"", "query_flag: \"0\"", "currency: 2", "market_id: 2"}, {}},
      {"stock locks by status, no count", [](TraderApiImpl* api) {
         QueryCreditStkLockReq r{};
         CopyText(r.status, "1");
         return api->QueryCreditStkLock(&r, 1);
       },
       900188, "biz_adapter.QueryCreditStkLockRequest", {"status: \"1\""}, {3, 4, 5, 6}},
      {"stock locks, a count above 500", [](TraderApiImpl* api) {
         QueryCreditStkLockReq r{};
         r.query_num = 1000;
         CopyText(r.symbol, "SH.600000");
         return api->QueryCreditStkLock(&r, 1);
       },
       900188, "biz_adapter.QueryCreditStkLockRequest", {"query_num: 1000", "market: 1", "code: \"600000\""}, {2}},
      {"debts collected for a symbol, no count", [](TraderApiImpl* api) {
         QueryCreditDebtsCollectReq r{};
         CopyText(r.symbol, "SZ.000001");
         return api->QueryCreditDebtsCollect(&r, 1);
       },
       900184, "biz_adapter.QueryCreditDebtsCollectRequest", {"market: 2", "code: \"000001\""},
       {2, 5, 6}},
      {"pre-maturity by dates only", [](TraderApiImpl* api) {
         QueryCreditPreMaturityDebtsReq r{};
         r.begin_date = 20260101;
         r.end_date = 20260110;
         return api->QueryCreditPreMaturityDebts(&r, 1);
       },
       900192, "biz_adapter.QueryCreditPreMaturityDebtsRequest", {"begin_date: 20260101", "end_date: 20260110"},
       {4, 5, 6, 7}},
      {"delay results by count", [](TraderApiImpl* api) {
         QueryCreditDebtsDelayApplyResultReq r{};
         r.query_num = 2000;
         CopyText(r.pos_str, "r");
         return api->QueryCreditDebtsDelayApplyResult(&r, 1);
       },
       900196, "biz_adapter.QueryCreditDebtsDelayApplyResultRequest", {"query_num: 2000", "pos_str: \"r\""},
       {2, 3, 4, 7}},
  };
  RunRequestRows(rows);
}

TEST(CreditDebtOps, RefusedArguments) {
  auto debts = [](char credit, char qry, int32_t num) {
    return [=](TraderApiImpl* api) {
      QueryCreditDebtsReq r{};
      r.credit_direct = credit;
      r.qry_direct = qry;
      r.query_num = num;
      return api->QueryCreditDebts(&r, 1);
    };
  };
  RunFailRows({
      {"debt flow null", [](TraderApiImpl* api) { return api->QueryCreditDebtsFlow(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"asset flow 501", [](TraderApiImpl* api) {
         QueryCreditPageReq r{};
         r.query_num = 501;
         return api->QueryCreditAssetFlow(&r, 1);
       },
       14027, "Exceed max num, query_num:501 > max:500"},
      {"debts: credit direction x", debts('x', '1', 1), 14001, "Invalid param, credit_direct:x"},
      {"debts: query direction 0", debts(0, 0, 1), 14001, "Invalid param, qry_direct:"},
      {"debts: query direction 2", debts('1', '2', 1), 14001, "Invalid param, qry_direct:2"},
      {"debts: count 0", debts('1', '1', 0), 14001, "Invalid param, query_num:0 <= 0"},
      {"stock locks: nothing to ask", [](TraderApiImpl* api) {
         QueryCreditStkLockReq r{};
         return api->QueryCreditStkLock(&r, 1);
       },
       14001, "Invalid param, req.query_num:0 <= 0, req.symbol and req.status are both empty"},
      {"stock locks: bad symbol", [](TraderApiImpl* api) {
         QueryCreditStkLockReq r{};
         CopyText(r.symbol, "600000");
         return api->QueryCreditStkLock(&r, 1);
       },
       14001, "Invalid symbol:600000, format is market.code, for example SH.600000"},
      {"collect: nothing to ask", [](TraderApiImpl* api) {
         QueryCreditDebtsCollectReq r{};
         return api->QueryCreditDebtsCollect(&r, 1);
       },
       14001, "Invalid param, req.query_num:0 <= 0 and req.symbol is empty"},
      {"pre-maturity: end before begin", [](TraderApiImpl* api) {
         QueryCreditPreMaturityDebtsReq r{};
         r.begin_date = 20260110;
         r.end_date = 20260101;
         return api->QueryCreditPreMaturityDebts(&r, 1);
       },
       14001,
       "Invalid param, req.query_num:0 <= 0, begin_date:20260110, end_date:20260101 and req.symbol is empty"},
      {"delay results null", [](TraderApiImpl* api) { return api->QueryCreditDebtsDelayApplyResult(nullptr, 1); },
       14001, "Invalid param, req is null"},
  });
}

TEST(CreditDebtOps, AnswerSequences) {
  biz_adapter::QueryCreditStkLockResponse locks;
  locks.set_pos_str("KP");
  locks.mutable_fix_param()->set_cust_id("CUST9");
  auto* l0 = locks.add_details();
  l0->set_lock_type("0");
  l0->set_first_in_mode("");
  l0->set_status("");
  auto* l1 = locks.add_details();
  l1->set_lock_type("2x");
  l1->set_first_in_mode("abc");
  l1->set_status("Z9");
  biz_adapter::QueryCreditPreMaturityDebtsResponse pre;
  pre.set_pos_str("PM");
  pre.set_finished(true);
  pre.add_details()->set_oper_time(1999);
  pre.add_details()->set_oper_time(-1500);
  biz_adapter::QueryCreditAssetFlowResponse flows;
  flows.set_pos_str("AF");
  auto* a0 = flows.add_details();
  a0->set_cl_ord_no(123456789012LL);
  a0->set_business_type(7);
  a0->set_oper_time(0x100000003LL);
  a0->set_digest_name("平安银行");
  biz_adapter::QueryCreditDebtsFlowResponse debt_flow;
  debt_flow.set_pos_str("DF");
  debt_flow.add_details();
  const char* K = "OnQueryCreditStkLockRsp";
  const char* PM = "OnQueryCreditPreMaturityDebtsRsp";
  RunAnswerRows({
      {"stock locks", Envelope(900189, 1, locks), {{K, 0, false, "KP"}, {K, 0, true, "KP"}},
       [](const CaptureSpi& s) {
         EXPECT_EQ(s.stk_locks[0].lock_type, 1);
         EXPECT_EQ(s.stk_locks[0].first_in_mode, 1);
         EXPECT_EQ(s.stk_locks[0].status, ' ');
         EXPECT_EQ(s.stk_locks[1].lock_type, 3);
         EXPECT_EQ(s.stk_locks[1].first_in_mode, 1);
         EXPECT_EQ(s.stk_locks[1].status, 'Z');
         EXPECT_STREQ(s.stk_locks[1].cust_id, "CUST9");
       }},
      {"stock locks refused: empty position", Refused(900189, 2, locks), {{K, 7001, true, ""}}, nullptr},
      {"stock locks unparsable", Garbage(900189, 3), {{K, 14006, true, ""}}, nullptr},
      {"pre-maturity finished", Envelope(900193, 4, pre), {{PM, 0, false, "PM"}, {PM, 0, false, "PM"}, {PM, 14020, true, ""}},
       [](const CaptureSpi& s) {
         EXPECT_EQ(s.pre_maturity[0].oper_time, 1);
         EXPECT_EQ(s.pre_maturity[1].oper_time, -1);
       }},
      {"pre-maturity refused: empty position", Refused(900193, 5, pre), {{PM, 7001, true, ""}}, nullptr},
      {"asset flow", Envelope(900229, 6, flows), {{"OnQueryCreditAssetFlowRsp", 0, true, "AF"}},
       [](const CaptureSpi& s) {
         EXPECT_STREQ(s.asset_flows[0].cl_ord_no, "123456789012");
         EXPECT_STREQ(s.asset_flows[0].business_type, "7");
         EXPECT_EQ(s.asset_flows[0].oper_time, 3);
         EXPECT_STREQ(s.asset_flows[0].pos_str, "AF");
         EXPECT_STREQ(s.asset_flows[0].digest_name, kNameGbk);
       }},
      {"asset flow refused keeps pos_str", Refused(900229, 7, flows), {{"OnQueryCreditAssetFlowRsp", 7001, true, "AF"}},
       nullptr},
      {"debt flow refused keeps pos_str", Refused(900213, 8, debt_flow), {{"OnQueryCreditDebtsFlowRsp", 7001, true, "DF"}},
       nullptr},
      {"debts none", Envelope(900225, 9, biz_adapter::QueryCreditDebtsResponse()), {{"OnQueryCreditDebtsRsp", 14020, true, ""}},
       nullptr},
      {"collect refused: empty position", Refused(900185, 10, biz_adapter::QueryCreditDebtsCollectResponse()),
       {{"OnQueryCreditDebtsCollectRsp", 7001, true, ""}}, nullptr},
      {"delay results none", Envelope(900197, 11, biz_adapter::QueryCreditDebtsDelayApplyResultResponse()),
       {{"OnQueryCreditDebtsDelayApplyResultRsp", 14020, true, ""}}, nullptr},
  });
}

}  // namespace
}  // namespace trader_test
}  // namespace ZOR

// Margin-credit account and position queries: requests and answers.
#include <string>
#include <vector>

#include "3rd_tdapi/session/validators.h"
#include "3rd_tdapi/trader/stock_credit_answers.h"
#include "biz_adapter.pb.h"

namespace ZOR {

namespace {

// The four paging queries share one request layout and one body.
template <typename Msg, typename Req>
int SendPagingQuery(TraderCommonImpl* session, Req* req, int32_t msgtype, int request_id) {
  // Any nonzero code from a check is returned at once and nothing is sent. CheckRequest is given
  // the request itself, unlike CheckSession, and the fields of req are read only after it returns
  // zero.
  if (int rc = CheckRequest(session, req, request_id)) return rc;
  // The page size is checked against a bound of 500, the same bound the two market stock lists
  // use.
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  Msg msg;
  // The position string and the page size are the only request fields copied into the message.
  // Utf8Field converts the text, while the count is copied as it is.
  msg.set_pos_str(Utf8Field(req->pos_str));
  msg.set_qry_num(req->query_num);
  // The code SendReq returns becomes the result of the public query method that called this body.
  return SendReq(session, msg, msgtype, request_id);
}

// The two stock lists of one market share one body; their messages name the
// page size apart, so the caller sets it.
template <typename Msg, typename Req, typename SetQueryNum>
int SendMarketStockQuery(TraderCommonImpl* session, Req* req, SetQueryNum set_query_num, int32_t msgtype,
                         int request_id) {
  // Only the session is checked here, not the request, so a null request gets no check of its own
  // and is handled by the market check below.
  if (int rc = CheckSession(session, request_id)) return rc;
  // A null request reaches the market check as a null market.
  std::string market = req == nullptr ? std::string() : RawField(req->market);
  if (int rc = CheckMarket(req == nullptr ? nullptr : market.c_str(), false)) return rc;
  // From here on req is read directly, so a null request has to have been stopped by the market
  // check above.
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  Msg msg;
  // market is kept as a local string so that the pointer from c_str stays valid. The same raw text
  // that passed CheckMarket is turned into the message's market code.
  msg.set_market(GetMarketCode(market.c_str()));
  msg.set_code(Utf8Field(req->code));
  msg.set_pos_str(Utf8Field(req->pos_str));
  // The caller's setter writes the page size, because one message names this field qry_num and the
  // other names it query_num.
  set_query_num(&msg, req->query_num);
  // Both market stock lists set sdk_page. None of the four paging queries do.
  msg.set_sdk_page(true);
  return SendReq(session, msg, msgtype, request_id);
}

}  // namespace

// Clearing the error record first means that, after this call, it shows only what this call's own
// checks or send set.
int TraderApiImpl::QueryCreditAssets(int request_id) {
  ClearLastError();
  if (int rc = CheckSession(&_session, request_id)) return rc;
  // The request message carries no fields: the message type and the request id are all that
  // identify this query.
  biz_adapter::QueryCreditAssetsRequest msg;
  return SendReq(&_session, msg, biz_adapter::kQueryCreditAssetsRequest, request_id);
}

int TraderApiImpl::QueryCreditRepayAmount(int request_id) {
  ClearLastError();
  if (int rc = CheckSession(&_session, request_id)) return rc;
  // As with the assets query, an empty message goes out once the session check passes.
  biz_adapter::QueryCreditRepayAmountRequest msg;
  return SendReq(&_session, msg, biz_adapter::kQueryCreditRepayAmountRequest, request_id);
}

int TraderApiImpl::QueryCreditContract(int request_id) {
  // The thread's error record is left as it was (no clear on entry).
  if (int rc = CheckSession(&_session, request_id)) return rc;
  biz_adapter::QueryCreditContractRequest msg;
  return SendReq(&_session, msg, biz_adapter::kQueryCreditContractRequest, request_id);
}

int TraderApiImpl::QueryCreditStock(QueryCreditStockReq* req, int request_id) {
  ClearLastError();
  // Only the message type is written out. The request type is deduced from req, and the shared
  // body does the checks and the copying.
  return SendPagingQuery<biz_adapter::QueryCreditStockRequest>(&_session, req, biz_adapter::kQueryCreditStockRequest,
                                                               request_id);
}

int TraderApiImpl::QueryCreditMortgageHold(QueryCreditMortgageHoldReq* req, int request_id) {
  ClearLastError();
  return SendPagingQuery<biz_adapter::QueryCreditMortgageHoldRequest>(
      &_session, req, biz_adapter::kQueryCreditMortgageHoldRequest, request_id);
}

int TraderApiImpl::QueryCreditFinance(QueryCreditFinanceReq* req, int request_id) {
  ClearLastError();
  return SendPagingQuery<biz_adapter::QueryCreditFinanceRequest>(&_session, req,
                                                                 biz_adapter::kQueryCreditFinanceRequest, request_id);
}

// This uses the same shared body as the stock, mortgage and finance lists; only the message class
// and its type code differ.
int TraderApiImpl::QueryCreditShortsell(QueryCreditShortsellReq* req, int request_id) {
  ClearLastError();
  return SendPagingQuery<biz_adapter::QueryCreditShortsellRequest>(
      &_session, req, biz_adapter::kQueryCreditShortsellRequest, request_id);
}

int TraderApiImpl::QueryCreditRepayStock(QueryCreditRepayStockReq* req, int request_id) {
  ClearLastError();
  using Msg = biz_adapter::QueryCreditRepayStockRequest;
  // The message type is given explicitly, and the request type and the setter's type are deduced.
  // The lambda sends the page size to qry_num.
  return SendMarketStockQuery<Msg>(
      &_session, req, [](Msg* m, int32_t n) { m->set_qry_num(n); }, biz_adapter::kQueryCreditRepayStockRequest,
      request_id);
}

int TraderApiImpl::QueryCreditSecurityQty(QueryCreditSecurityQtyReq* req, int request_id) {
  ClearLastError();
  using Msg = biz_adapter::QueryCreditSecurityQtyRequest;
  // This uses the same body as the repay stock list, but here the page size goes to set_query_num.
  return SendMarketStockQuery<Msg>(
      &_session, req, [](Msg* m, int32_t n) { m->set_query_num(n); }, biz_adapter::kQueryCreditSecurityQtyRequest,
      request_id);
}

int TraderApiImpl::QueryCustMarginAvl(QueryCustMarginAvlReq* req, int request_id) {
  // The thread's error record is left as it was (no clear on entry).
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  std::vector<std::string> parts;
  // CheckSymbol splits the symbol into parts. The code below reads parts[0] as the market and
  // parts[1] as the code, so it relies on a zero return leaving at least two parts. The string
  // from RawField lives until the end of this full expression, so its c_str stays valid for the
  // call.
  if (int rc = CheckSymbol(RawField(req->symbol).c_str(), &parts, true)) return rc;
  // The direction is checked only after the symbol, so a request with both fields bad reports the
  // symbol's code.
  if (int rc = CheckCreditDirect(req->credit_direct)) return rc;
  biz_adapter::QueryCustMarginAvlRequest msg;
  msg.set_market(GetMarketCode(parts[0].c_str()));
  msg.set_code(Utf8Text(parts[1]));
  // A zero direction byte leaves credit_direct unset in the message rather than sending an empty
  // value.
  if (req->credit_direct != '\0') msg.set_credit_direct(Utf8Char(req->credit_direct));
  return SendReq(&_session, msg, biz_adapter::kQueryCustMarginAvlRequest, request_id);
}

// ---------------------------------------------------------------- answers

namespace {

void OnCreditAssets(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditAssetsResponse;
  // The first lambda hands FirstRecordAnswer the repeated details field. Its return type, const
  // auto&, returns a reference into the response instead of a copy. The second lambda converts one
  // wire record into the struct passed to OnQueryCreditAssetsRsp.
  FirstRecordAnswer<Rsp, CreditAssetsDetail>(
      api, htpp, &TraderSpi::OnQueryCreditAssetsRsp, [](const Rsp& r) -> const auto& { return r.details(); },
      [](const biz_adapter::CreditAssetsDetail& in, CreditAssetsDetail* out) {
        // currency_type goes through Low16 here and in every other handler that copies it. The
        // numeric fields below are assigned as they are.
        out->currency_type = Low16(in.currency_type());
        out->avail_balance = in.avail_balance();
        out->fetch_balance = in.fetch_balance();
        out->frozen_balance = in.frozen_balance();
        out->stock_balance = in.stock_balance();
        out->fund_balance = in.fund_balance();
        out->asset_balance = in.asset_balance();
        out->avail_margin = in.avail_margin();
        out->credit_quota = in.credit_quota();
        out->finance_quota = in.finance_quota();
        out->shortsell_quota = in.shortsell_quota();
        out->assure_ratio = in.assure_ratio();
        out->total_debt = in.total_debt();
        out->fund_debt = in.fund_debt();
        out->stock_debt = in.stock_debt();
        out->fund_interest_fee = in.fund_interest_fee();
        out->stock_interest_fee = in.stock_interest_fee();
        out->shortsell_total_balance = in.shortsell_total_balance();
        out->shortsell_avail_balance = in.shortsell_avail_balance();
        out->shortsell_frozen_balance = in.shortsell_frozen_balance();
        out->enbuyback_avail_balance = in.enbuyback_avail_balance();
        out->fund_margin_profit = in.fund_margin_profit();
        out->stock_margin_profit = in.stock_margin_profit();
        out->fund_interest = in.fund_interest();
        out->stock_interest = in.stock_interest();
        out->fund_margin_balance = in.fund_margin_balance();
        out->stock_margin_balance = in.stock_margin_balance();
        out->fund_floating_deficit = in.fund_floating_deficit();
        out->stock_floating_deficit = in.stock_floating_deficit();
        out->fund_margin_profit_conversion = in.fund_margin_profit_conversion();
        out->stock_margin_profit_conversion = in.stock_margin_profit_conversion();
        out->hbjj_bal = in.hbjj_bal();
      });
}

void OnCreditContract(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditContractResponse;
  // The contract answer is a single record built from the response's top-level fields. The false
  // flag matches the margin answer; the repay amount answer passes true.
  SingleAnswer<Rsp, QueryCreditContractRsp>(api, htpp, &TraderSpi::OnQueryCreditContractRsp, false,
                                            [](const Rsp& in, QueryCreditContractRsp* out) {
                                              out->f_credit_rate = in.f_credit_rate();
                                              out->f_year_mg_fee = in.f_year_mg_fee();
                                              out->f_year_sr_fee = in.f_year_sr_fee();
                                              out->d_credit_rate = in.d_credit_rate();
                                              out->d_year_mg_fee = in.d_year_mg_fee();
                                              out->d_year_sr_fee = in.d_year_sr_fee();
                                              out->cancel_date = in.cancel_date();
                                              out->currency_type = Low16(in.currency_type());
                                              out->contract_limit = in.contract_limit();
                                              out->contract_status = in.contract_status();
                                              out->begin_date = in.begin_date();
                                              out->end_date = in.end_date();
                                              out->f_prate = in.f_prate();
                                              out->d_prate = in.d_prate();
                                              // contract_no is the only text field in this answer
                                              // and goes through CopyText, while the other
                                              // handlers copy names with CopyAnsi.
                                              CopyText(out->contract_no, in.contract_no().c_str());
                                            });
}

void OnCustMarginAvl(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCustMarginAvlResponse;
  SingleAnswer<Rsp, QueryCustMarginAvlRsp>(api, htpp, &TraderSpi::OnQueryCustMarginAvlRsp, false,
                                           [](const Rsp& in, QueryCustMarginAvlRsp* out) {
                                             out->currency_type = Low16(in.currency_type());
                                             // FormatSymbol joins the separate market and code
                                             // into one symbol, the reverse of the split
                                             // CheckSymbol does on the request side.
                                             FormatSymbol(out->symbol, in.market(), in.code());
                                             CopyAnsi(out->name, in.name());
                                             // The direction string is cut to its first character,
                                             // the mirror of Utf8Char on the request side.
                                             out->credit_direct = FirstChar(in.credit_direct());
                                             out->margin_avl = in.margin_avl();
                                             out->credit_bal = in.credit_bal();
                                             out->credit_avl = in.credit_avl();
                                             out->margin_rate = in.margin_rate();
                                             out->debts_bal = in.debts_bal();
                                             out->max_amt = in.max_amt();
                                             out->fund_avl = in.fund_avl();
                                             out->credit_fund_avl = in.credit_fund_avl();
                                             out->g_dis_market_avl = in.g_dis_market_avl();
                                             out->mar_stk_val = in.mar_stk_val();
                                             out->total_dis_f_mk_val = in.total_dis_f_mk_val();
                                             out->mar_fund_profit = in.mar_fund_profit();
                                             out->mar_stk_profit = in.mar_stk_profit();
                                             out->total_rate_f_debts_bal = in.total_rate_f_debts_bal();
                                             out->mar_fund_margin = in.mar_fund_margin();
                                             out->mar_fund_margin_frz = in.mar_fund_margin_frz();
                                             out->total_rate_d_sale_bal = in.total_rate_d_sale_bal();
                                             out->mar_stk_margin = in.mar_stk_margin();
                                             out->mar_stk_margin_frz = in.mar_stk_margin_frz();
                                             out->total_fee = in.total_fee();
                                           });
}

void OnCreditRepayAmount(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditRepayAmountResponse;
  // This is the only SingleAnswer call here that passes true for the flag, and only one field is
  // filled.
  SingleAnswer<Rsp, QueryCreditRepayAmountRsp>(
      api, htpp, &TraderSpi::OnQueryCreditRepayAmountRsp, true,
      [](const Rsp& in, QueryCreditRepayAmountRsp* out) { out->max_back_amt = in.max_back_amt(); });
}

void OnCreditStock(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditStockResponse;
  // Default paging rules are used here and for the finance, short-sell, repay stock and security
  // quantity lists. The filler also receives the whole response, which this one ignores.
  PagedAnswer<Rsp, CreditStockDetail>(api, htpp, &TraderSpi::OnQueryCreditStockRsp, PagedRules{},
                                      [](const Rsp& r) -> const auto& { return r.details(); },
                                      [](const Rsp&, const biz_adapter::CreditStockDetail& in, CreditStockDetail* out) {
                                        FormatSymbol(out->symbol, in.market(), in.code());
                                        CopyAnsi(out->name, in.name());
                                        out->currency_type = Low16(in.currency_type());
                                        out->credit_fund_ctrl = FirstChar(in.credit_fund_ctrl());
                                        out->credit_stk_ctrl = FirstChar(in.credit_stk_ctrl());
                                        out->margin_rate_fund = in.margin_rate_fund();
                                        out->margin_rate_stk = in.margin_rate_stk();
                                        out->sep_rem_qty = in.sep_rem_qty();
                                      });
}

void OnCreditMortgageHold(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditMortgageHoldResponse;
  // Only this handler changes the paging rules from their defaults.
  PagedRules rules;
  // fail_pos is set to kEmpty here, where every other list keeps the default.
  rules.fail_pos = FailPos::kEmpty;
  rules.record_pos = true;  // every record carries its own position
  PagedAnswer<Rsp, MortgageHoldDetail>(
      api, htpp, &TraderSpi::OnQueryCreditMortgageHoldRsp, rules, [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::MortgageHoldDetail& in, MortgageHoldDetail* out) {
        FormatSymbol(out->symbol, in.market(), in.code());
        CopyAnsi(out->name, in.name());
        out->currency_type = Low16(in.currency_type());
        out->pledge_rate = in.pledge_rate();
      });
}

// The head that the financing and the short-selling contracts share.
template <typename In, typename Out>
void FillDebtContractHead(const In& in, Out* out) {
  // The same body serves both detail types, because their wire and output records share these
  // field names. Each handler calls it before copying its own fields.
  FormatSymbol(out->symbol, in.market(), in.code());
  CopyAnsi(out->name, in.name());
  CopyText(out->counter_order_id, in.counter_order_id().c_str());
  out->currency_type = Low16(in.currency_type());
  out->debt_status = Low16(in.debt_status());
  out->occur_date = in.occur_date();
  out->total_interest_fee = in.total_interest_fee();
  out->cur_interest_fee = in.cur_interest_fee();
  out->interest_rate = in.interest_rate();
  out->all_fee_unfrz = in.all_fee_unfrz();
  // The raw market is copied as a field of its own as well as being folded into symbol above.
  out->market = in.market();
}

void OnCreditFinance(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditFinanceResponse;
  PagedAnswer<Rsp, CreditFinanceDetail>(
      api, htpp, &TraderSpi::OnQueryCreditFinanceRsp, PagedRules{}, [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::CreditFinanceDetail& in, CreditFinanceDetail* out) {
        // The shared head is filled first, then the amounts that only financing contracts carry.
        FillDebtContractHead(in, out);
        out->total_balance = in.total_balance();
        out->cur_balance = in.cur_balance();
        out->repayable_balance = in.repayable_balance();
        out->f_deal_bal = in.f_deal_bal();
        out->f_exp_cet_intr = in.f_exp_cet_intr();
        out->credit_repay_unfrz = in.credit_repay_unfrz();
      });
}

void OnCreditShortsell(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditShortsellResponse;
  PagedAnswer<Rsp, CreditShortsellDetail>(
      api, htpp, &TraderSpi::OnQueryCreditShortsellRsp, PagedRules{},
      [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::CreditShortsellDetail& in, CreditShortsellDetail* out) {
        // The shared head is filled first, then the quantities, dates and cost price that only
        // short-sell contracts carry.
        FillDebtContractHead(in, out);
        out->total_qty = in.total_qty();
        out->cur_qty = in.cur_qty();
        out->d_stk_bal = in.d_stk_bal();
        out->stk_repay_unfrz = in.stk_repay_unfrz();
        out->end_date = in.end_date();
        out->init_cost_price = in.init_cost_price();
      });
}

void OnCreditRepayStock(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditRepayStockResponse;
  PagedAnswer<Rsp, CreditRepayStockDetail>(
      api, htpp, &TraderSpi::OnQueryCreditRepayStockRsp, PagedRules{},
      [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::CreditRepayStockDetail& in, CreditRepayStockDetail* out) {
        FormatSymbol(out->symbol, in.market(), in.code());
        CopyAnsi(out->name, in.name());
        out->total_qty = in.total_qty();
        out->max_back_qty = in.max_back_qty();
        out->returned_qty = in.returned_qty();
      });
}

void OnCreditSecurityQty(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditSecurityQtyResponse;
  PagedAnswer<Rsp, CreditSecurityQtyDetail>(
      api, htpp, &TraderSpi::OnQueryCreditSecurityQtyRsp, PagedRules{},
      [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::CreditSecurityQty& in, CreditSecurityQtyDetail* out) {
        // This list fills the symbol but copies no name or currency type, unlike the other stock
        // lists.
        FormatSymbol(out->symbol, in.market(), in.code());
        out->total_qty = in.total_qty();
        out->avail_qty = in.avail_qty();
      });
}

}  // namespace

bool DispatchCreditQueryAnswer(TraderApiImpl* api, const zor::Htpp& htpp) {
  // Each known response type is handled and yields true. The handlers themselves return nothing,
  // so a type listed here is claimed even if its handler fails.
  switch (htpp.msgtype()) {
    case biz_adapter::kQueryCreditAssetsResponse:
      OnCreditAssets(api, htpp);
      return true;
    case biz_adapter::kQueryCreditContractResponse:
      OnCreditContract(api, htpp);
      return true;
    case biz_adapter::kQueryCustMarginAvlResponse:
      OnCustMarginAvl(api, htpp);
      return true;
    case biz_adapter::kQueryCreditRepayAmountResponse:
      OnCreditRepayAmount(api, htpp);
      return true;
    case biz_adapter::kQueryCreditStockResponse:
      OnCreditStock(api, htpp);
      return true;
    case biz_adapter::kQueryCreditMortgageHoldResponse:
      OnCreditMortgageHold(api, htpp);
      return true;
    case biz_adapter::kQueryCreditFinanceResponse:
      OnCreditFinance(api, htpp);
      return true;
    case biz_adapter::kQueryCreditShortsellResponse:
      OnCreditShortsell(api, htpp);
      return true;
    case biz_adapter::kQueryCreditRepayStockResponse:
      OnCreditRepayStock(api, htpp);
      return true;
    case biz_adapter::kQueryCreditSecurityQtyResponse:
      OnCreditSecurityQty(api, htpp);
      return true;
    // Returning false lets DispatchStockCreditAnswer go on to the next dispatcher in its chain.
    default:
      return false;
  }
}

bool DispatchStockCreditAnswer(TraderApiImpl* api, const zor::Htpp& htpp) {
  // The || chain stops at the first dispatcher that returns true, so the order decides which one
  // gets a message type claimed by more than one. False comes back only when none of them claims
  // it, and the caller then tries its own handling.
  return DispatchEtfAnswer(api, htpp) || DispatchFundAnswer(api, htpp) || DispatchHkIpoAnswer(api, htpp) ||
         DispatchCreditAnswer(api, htpp) || DispatchCreditQueryAnswer(api, htpp) ||
         DispatchCreditListAnswer(api, htpp);
}

}  // namespace ZOR

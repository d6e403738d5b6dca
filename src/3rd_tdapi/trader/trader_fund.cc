// Fund, position and security information: requests and answers.
#include <cstdlib>
#include <string>
#include <vector>

#include "3rd_tdapi/session/validators.h"
#include "3rd_tdapi/trader/stock_credit_answers.h"
#include "biz_adapter.pb.h"

namespace ZOR {

namespace {

// Market codes 1 and 2 are the only ones accepted wherever the error text asks for SH or SZ.
bool IsShOrSz(int market) { return market == 1 || market == 2; }

}  // namespace

int TraderApiImpl::QueryFundMaxWithdraw(const char* market, int request_id) {
  ClearLastError();
  if (int rc = CheckSession(&_session, request_id)) return rc;
  if (market == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, req is null");
  int number = GetMarketCode(market);
  // An empty market name skips the SH/SZ check and is sent as whatever code GetMarketCode gives
  // for it; a non-empty name must map to 1 or 2.
  if (market[0] != '\0' && !IsShOrSz(number))
    return RaiseError(kErrInvalidParam, "Invalid specified market:%s, market must be SH or SZ", market);
  biz_adapter::QueryFundMaxWithdrawRequest msg;
  msg.set_market(number);
  return SendReq(&_session, msg, biz_adapter::kQueryFundMaxWithdrawRequest, request_id);
}

int TraderApiImpl::TransferFundBetweenSecuids(TransferFundBetweenSecuidsReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  // The amount is checked before either market, so a bad value is reported even when the markets
  // are also wrong.
  if (int rc = CheckTransferValue(req->transfer_value)) return rc;
  std::string out_name = RawField(req->fund_out_market);
  std::string in_name = RawField(req->fund_in_market);
  int out_market = GetMarketCode(out_name.c_str());
  int in_market = GetMarketCode(in_name.c_str());
  // Both sides must be SH or SZ and must differ, so only SH to SZ and SZ to SH pass; SH to SH
  // fails with the "must be different" error.
  if (!IsShOrSz(out_market))
    return RaiseError(kErrInvalidParam, "Invalid specified fund_out_market:%s, market must be SH, SZ",
                      out_name.c_str());
  if (!IsShOrSz(in_market))
    return RaiseError(kErrInvalidParam, "Invalid specified fund_in_market:%s, market must be SH, SZ",
                      in_name.c_str());
  if (out_market == in_market)
    return RaiseError(kErrInvalidParam, "fund_out_market:%s and fund_in_market:%s must be different",
                      out_name.c_str(), in_name.c_str());
  std::string out_secuid, in_secuid;
  // Each side needs a shareholder account held by the session for that market; a missing one fails
  // with kErrNoSecuid and nothing is sent.
  if (_session.GetSecuid(out_market, &out_secuid) != 0)
    return RaiseError(kErrNoSecuid, "Not found secuid for fund_out_market:%s", out_name.c_str());
  if (_session.GetSecuid(in_market, &in_secuid) != 0)
    return RaiseError(kErrNoSecuid, "Not found secuid for fund_in_market:%s", in_name.c_str());
  // Each side carries both its account and its numeric market code.
  biz_adapter::TransferFundBetweenSecuidsRequest msg;
  msg.set_fund_out_secuid(out_secuid);
  msg.set_fund_out_market(out_market);
  msg.set_fund_in_secuid(in_secuid);
  msg.set_fund_in_market(in_market);
  msg.set_transfer_value(req->transfer_value);
  return SendReq(&_session, msg, biz_adapter::kTransferFundBetweenSecuidsRequest, request_id);
}

int TraderApiImpl::QuerySecurityBaseInfo(const char* symbol, int request_id) {
  ClearLastError();
  if (int rc = CheckSession(&_session, request_id)) return rc;
  std::vector<std::string> parts;
  // On success CheckSymbol leaves the market name in parts[0] and the code in parts[1].
  if (int rc = CheckSymbol(symbol, &parts, true)) return rc;
  biz_adapter::QuerySecurityBaseInfoRequest msg;
  msg.set_market(GetMarketCode(parts[0].c_str()));
  msg.set_code(Utf8Text(parts[1]));
  return SendReq(&_session, msg, biz_adapter::kQuerySecurityBaseInfoRequest, request_id);
}

int TraderApiImpl::QueryOrderMaxCount(QueryOrderMaxCountReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  std::string symbol = RawField(req->symbol);
  // Order type and side are checked against the symbol first; the side list below then rejects
  // further sides for this query.
  if (int rc = CheckOrderTypeSide(symbol.c_str(), req->order_type, req->side)) return rc;
  int side = req->side;
  // Rejected sides are 3 to 12, 15, 16, 30 and 32 to 34; for example, side 13 passes and side 30
  // fails.
  if ((side >= 3 && side <= 12) || side == 15 || side == 16 || (side >= 32 && side <= 34) || side == 30)
    return RaiseError(kErrInvalidParam, "Invalid side, not supported side:%d ", side);
  std::vector<std::string> parts;
  // The return value is not read; the split is repeated only to fill parts.
  CheckSymbol(symbol.c_str(), &parts, true);  // passed above
  int market = GetMarketCode(parts[0].c_str());
  biz_adapter::QueryOrderMaxCountRequest msg;
  msg.set_market(market);
  msg.set_code(Utf8Text(parts[1]));
  // Side, order type and price are sent exactly as the caller gave them.
  msg.set_side(req->side);
  msg.set_order_type(req->order_type);
  msg.set_price(req->price);
  // The market's own shareholder account goes in first; the send template
  // then puts the login's first account in its place, as the gateway expects.
  std::string secuid;
  if (_session.GetSecuid(market, &secuid) == 0) msg.mutable_fix_param()->set_secuid(secuid);
  ClearLastError();  // a market without an account is not a failure here
  return SendReq(&_session, msg, biz_adapter::kQueryOrderMaxCountRequest, request_id);
}

int TraderApiImpl::QueryStockHolderAccountLevel(QueryStockHolderAccountLevelReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  // The name is converted first and the range decides, so any name whose code falls outside 1 to
  // 23 is rejected.
  int market = GetMarketCode(RawField(req->market).c_str());
  if (market < 1 || market > 23)
    return RaiseError(kErrInvalidParam, "Invalid market, market:%d <= %d or market:%d > %d", market, 0, market, 23);
  // secuid_right must be 1 to 11; the error text prints 0 as the lower bound, meaning values of 0
  // or below.
  if (req->secuid_right < 1 || req->secuid_right > 11)
    return RaiseError(kErrInvalidParam, "Invalid secuid_right, secuid_right:%d <= %d or secuid_right:%d > %d",
                      req->secuid_right, 0, req->secuid_right, 11);
  biz_adapter::QueryStockHolderAccountLevelRequest msg;
  msg.set_market(market);
  msg.set_secu_right(req->secuid_right);
  return SendReq(&_session, msg, biz_adapter::kQueryStockHolderAccountLevelRequest, request_id);
}

int TraderApiImpl::QueryStkConcentration(StkConcentrationReq* req, int request_id) {
  ClearLastError();
  // Here the null check comes before the session check, and its message shows the request id as
  // the seqno.
  if (req == nullptr)
    return RaiseError(kErrInvalidParam, "StkConcentrationReq* req is nullptr, seqno:%ld", static_cast<long>(request_id));
  if (int rc = CheckSession(&_session, request_id)) return rc;
  std::string symbol = RawField(req->symbol);
  std::vector<std::string> parts;
  // The symbol is optional; an empty one skips validation and leaves parts empty.
  if (!symbol.empty()) {
    if (int rc = CheckSymbol(symbol.c_str(), &parts, true)) return rc;
  }
  std::string pos_str = RawField(req->pos_str);
  biz_adapter::QueryStkConcentrationRequest msg;
  msg.set_pos_str(Utf8Text(pos_str));
  // query_index is derived from the same pos_str text through LeadingInt.
  msg.set_query_index(LeadingInt(pos_str));
  msg.set_return_num(req->return_num);
  // The request's own market is set first, as a default.
  msg.set_market(GetMarketCode(RawField(req->market).c_str()));
  // A given symbol overrides that default: its market and code replace the request's market.
  if (!parts.empty()) {
    msg.set_code(Utf8Text(parts[1]));
    msg.set_market(GetMarketCode(parts[0].c_str()));
  }
  return SendReq(&_session, msg, biz_adapter::kQueryStkConcentrationRequest, request_id);
}

// ---------------------------------------------------------------- answers

namespace {

void OnFund(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryFundResponse;
  // FirstRecordAnswer is given the whole details list; the lambda maps one record into FundDetail,
  // copying field for field.
  FirstRecordAnswer<Rsp, FundDetail>(api, htpp, &TraderSpi::OnQueryFundRsp,
                                     [](const Rsp& r) -> const auto& { return r.details(); },
                                     [](const biz_adapter::FundDetail& in, FundDetail* out) {
                                       out->currency_type = Low16(in.currency_type());
                                       out->balance = in.balance();
                                       out->avail_balance = in.avail_balance();
                                       out->total_value = in.total_value();
                                       out->market_value = in.market_value();
                                       out->prev_balance = in.prev_balance();
                                       out->fetch_balance = in.fetch_balance();
                                     });
}

// The back end's "no such position" codes read as no data.
void OnPosition(TraderApiImpl* api, const zor::Htpp& htpp) {
  // Unlike the other answers, this one goes through the session and an AnswerCalls bundle built
  // from OnQueryPositionRsp and the answer's seqno.
  DeliverDetailAnswer<biz_adapter::QueryPositionResponse, PositionDetail>(
      &api->session(), htpp,
      [](const biz_adapter::PositionDetail& in, PositionDetail* out) { FillPositionDetail(in, out); },
      AnswerCalls(api->spi(), &TraderSpi::OnQueryPositionRsp, htpp.seqno()));
}

void OnPositionList(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryPositionListResponse;
  // The paged list shares OnQueryPositionRsp and FillPositionDetail with the single position
  // answer, so the client gets both through one callback.
  PagedAnswer<Rsp, PositionDetail>(api, htpp, &TraderSpi::OnQueryPositionRsp, PagedRules{},
                                   [](const Rsp& r) -> const auto& { return r.details(); },
                                   [](const Rsp&, const biz_adapter::PositionDetail& in, PositionDetail* out) {
                                     FillPositionDetail(in, out);
                                   });
}

void OnFundMaxWithdraw(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryFundMaxWithdrawResponse;
  // PerRecordAnswer fills one WithdrawDetail for each record in details.
  PerRecordAnswer<Rsp, WithdrawDetail>(api, htpp, &TraderSpi::OnQueryFundMaxWithdrawRsp,
                                       [](const Rsp& r) -> const auto& { return r.details(); },
                                       [](const biz_adapter::WithdrawDetail& in, WithdrawDetail* out) {
                                         out->currency_type = Low16(in.currency_type());
                                         out->total_value = in.total_value();
                                         out->balance = in.balance();
                                         out->avail_balance = in.avail_balance();
                                         out->fetch_balance = in.fetch_balance();
                                       });
}

void OnTransferBetweenSecuids(TraderApiImpl* api, const zor::Htpp& htpp) {
  // err starts zeroed, so it is passed on empty unless ParseRsp fills it.
  ErrorInfo err{};
  biz_adapter::TransferFundBetweenSecuidsResponse rsp;
  // When ParseRsp returns nonzero the value stays 0, and the callback receives 0 together with the
  // error in err.
  int64_t value = ParseRsp(htpp, &rsp, &err) == 0 ? rsp.transfer_value() : 0;
  CallSpi(api->spi(), &TraderSpi::OnTransferFundBetweenSecuidsRsp, &value, &err, htpp.seqno(), true, "");
}

void OnSecurityBaseInfo(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QuerySecurityBaseInfoResponse;
  // Each record becomes one SecurityBaseInfoDetail; the symbol text is built from the record's
  // market and code.
  ListAnswer<Rsp, SecurityBaseInfoDetail>(
      api, htpp, &TraderSpi::OnQuerySecurityBaseInfoRsp, [](const Rsp& r) -> const auto& { return r.details(); },
      [](const biz_adapter::SecurityBaseInfoDetail& in, SecurityBaseInfoDetail* out) {
        FormatSymbol(out->symbol, in.market(), in.code());
        CopyAnsi(out->name, in.name());
        out->security_type = in.security_type();
        out->security_status = in.security_status();
        out->price_tick = in.price_tick();
        out->limit_up = in.limit_up();
        out->limit_down = in.limit_down();
        out->max_qty = in.max_qty();
        out->min_qty = in.min_qty();
        out->buy_tick = in.buy_tick();
        out->sale_tick = in.sale_tick();
        out->has_price_limit = in.has_price_limit();
        out->limit_up_rate = in.limit_up_rate();
        out->is_registration = in.is_registration();
        out->limit_down_rate = in.limit_down_rate();
      });
}

void OnOrderMaxCount(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryOrderMaxCountResponse;
  SingleAnswer<Rsp, QueryOrderMaxCountRsp>(api, htpp, &TraderSpi::OnQueryOrderMaxCountRsp, true,
                                           [](const Rsp& in, QueryOrderMaxCountRsp* out) {
                                             out->max_qty_new = in.max_qty_new();
                                             out->actual_max_qty_new = in.actual_max_qty_new();
                                             out->max_pay_amt_new = in.max_pay_amt_new();
                                             out->max_pay_qty_new = in.max_pay_qty_new();
                                             out->prem_qty_new = in.prem_qty_new();
                                           });
}

void OnStockHolderAccountLevel(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryStockHolderAccountLevelResponse;
  SingleAnswer<Rsp, QueryStockHolderAccountLevelRsp>(api, htpp, &TraderSpi::OnQueryStockHolderAccountLevelRsp, true,
                                                     [](const Rsp& in, QueryStockHolderAccountLevelRsp* out) {
                                                       // The numeric market is written back as a name, and
                                                       // signflag is true only when the back end sends 1;
                                                       // any other value reads as false.
                                                       CopyMarketName(out->market, in.market());
                                                       out->secu_right = Low16(in.secu_right());
                                                       out->signflag = in.signflag() == 1;
                                                     });
}

void OnStkConcentration(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryStkConcentrationResponse;
  // Default rules except fail_pos, which is set to kEmpty here and in the Hong Kong stock list
  // answer.
  PagedRules rules;
  rules.fail_pos = FailPos::kEmpty;
  PagedAnswer<Rsp, StkConcentrationDetail>(
      api, htpp, &TraderSpi::OnQueryStkConcentrationRsp, rules, [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::StkConcentrationDetail& in, StkConcentrationDetail* out) {
        // The numeric market is kept as is, beside the symbol built from the same market and code.
        out->market = in.market();
        FormatSymbol(out->symbol, in.market(), in.code());
        CopyAnsi(out->name, in.name());
        out->keep_rate_begin = in.keep_rate_begin();
        out->keep_rate_end = in.keep_rate_end();
        out->debt_begin = in.debt_begin();
        out->debt_end = in.debt_end();
        out->ctrl_rate = in.ctrl_rate();
      });
}

}  // namespace

bool DispatchFundAnswer(TraderApiImpl* api, const zor::Htpp& htpp) {
  // Returns true for the nine fund, position and security answers, and false for any other type.
  switch (htpp.msgtype()) {
    case biz_adapter::kQueryFundResponse:
      OnFund(api, htpp);
      return true;
    case biz_adapter::kQueryPositionResponse:
      OnPosition(api, htpp);
      return true;
    case biz_adapter::kQueryPositionListResponse:
      OnPositionList(api, htpp);
      return true;
    case biz_adapter::kQueryFundMaxWithdrawResponse:
      OnFundMaxWithdraw(api, htpp);
      return true;
    case biz_adapter::kTransferFundBetweenSecuidsResponse:
      OnTransferBetweenSecuids(api, htpp);
      return true;
    case biz_adapter::kQuerySecurityBaseInfoResponse:
      OnSecurityBaseInfo(api, htpp);
      return true;
    case biz_adapter::kQueryOrderMaxCountResponse:
      OnOrderMaxCount(api, htpp);
      return true;
    case biz_adapter::kQueryStockHolderAccountLevelResponse:
      OnStockHolderAccountLevel(api, htpp);
      return true;
    case biz_adapter::kQueryStkConcentrationResponse:
      OnStkConcentration(api, htpp);
      return true;
    default:
      return false;
  }
}

}  // namespace ZOR

// Hong Kong stock connect and new-issue queries: requests and answers.
#include <string>

#include "3rd_tdapi/session/validators.h"
#include "3rd_tdapi/trader/stock_credit_answers.h"
#include "biz_adapter.pb.h"

namespace ZOR {

namespace {

// SHHK (12) or SZHK (13), else 14001 with the name as given.
int CheckConnectMarket(const std::string& name, int* market) {
  *market = GetMarketCode(name.c_str());
  // For example, a name that maps to 12 passes, while one that maps to 1 fails with the name
  // echoed in the message.
  if (*market != 12 && *market != 13)
    return RaiseError(kErrInvalidParam, "Invalid market:%s, market must be SHHK or SZHK", name.c_str());
  return 0;
}

}  // namespace

int TraderApiImpl::QueryHKRate(const char* market, int request_id) {
  ClearLastError();
  if (int rc = CheckSession(&_session, request_id)) return rc;
  // A null market is rejected before conversion; an empty string goes on to the connect market
  // check.
  if (market == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, req is null");
  int number = 0;
  if (int rc = CheckConnectMarket(market, &number)) return rc;
  biz_adapter::QueryHKRateRequest msg;
  msg.set_market(number);
  return SendReq(&_session, msg, biz_adapter::kQueryHKRateRequest, request_id);
}

int TraderApiImpl::QueryHKStock(QueryHKStockReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  int number = 0;
  // The name is converted and checked, and only the numeric code is sent.
  if (int rc = CheckConnectMarket(RawField(req->market), &number)) return rc;
  // qry_num goes out as given: the back end bounds its own pages here.
  biz_adapter::QueryHKStockRequest msg;
  msg.set_market(number);
  msg.set_pos_str(Utf8Field(req->pos_str));
  msg.set_qry_num(req->qry_num);
  return SendReq(&_session, msg, biz_adapter::kQueryHKStockRequest, request_id);
}

int TraderApiImpl::QueryHKFund(int request_id) {
  ClearLastError();
  // Nothing beyond the session needs checking, because the request has no input fields.
  if (int rc = CheckSession(&_session, request_id)) return rc;
  biz_adapter::QueryHKFundRequest msg;
  return SendReq(&_session, msg, biz_adapter::kQueryHKFundRequest, request_id);
}

int TraderApiImpl::QueryHKMinPriceUnit(QueryHKMinPriceUnitReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckSession(&_session, request_id)) return rc;
  // A null request has no market name and fails the market check.
  int number = 0;
  if (int rc = CheckConnectMarket(req == nullptr ? std::string() : RawField(req->market), &number)) return rc;
  biz_adapter::QueryHKMinPriceUnitRequest msg;
  msg.set_market(number);
  // Code, price and paging fields go out unchecked, and qry_num has no cap here, unlike in the IPO
  // stock query.
  msg.set_code(Utf8Field(req->code));
  msg.set_price(req->price);
  msg.set_pos_str(Utf8Field(req->pos_str));
  msg.set_qry_num(req->qry_num);
  return SendReq(&_session, msg, biz_adapter::kQueryHKMinPriceUnitRequest, request_id);
}

int TraderApiImpl::QueryHKTradeCalendar(QueryHKTradeCalendarReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  // The date pair is checked before either date is copied into the message.
  if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
  biz_adapter::QueryHKTradeCalendarRequest msg;
  msg.set_begin_date(req->begin_date);
  msg.set_end_date(req->end_date);
  return SendReq(&_session, msg, biz_adapter::kQueryHKTradeCalendarRequest, request_id);
}

int TraderApiImpl::QueryIPOMaxPurchase(int request_id) {
  ClearLastError();
  // As in QueryHKFund, only the session is checked before the empty request goes out.
  if (int rc = CheckSession(&_session, request_id)) return rc;
  biz_adapter::QueryIPOMaxPurchaseRequest msg;
  return SendReq(&_session, msg, biz_adapter::kQueryIPOMaxPurchaseRequest, request_id);
}

int TraderApiImpl::QueryIPOStock(QueryIPOStockReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  // Only flags 1 and 2 pass; the flag is checked before the page size, so a request wrong in both
  // reports the flag.
  if (req->query_flag != 1 && req->query_flag != 2)
    return RaiseError(kErrInvalidParam, "Invalid query_flag:%d is  not in [%d,%d] range", req->query_flag, 1, 2);
  // The same cap of 500 applies as in the ETF queries.
  if (int rc = CheckQueryNum(req->qry_num, 500)) return rc;
  biz_adapter::QueryIPOStockRequest msg;
  msg.set_qry_flag(req->query_flag);
  msg.set_pos_str(Utf8Field(req->pos_str));
  msg.set_qry_num(req->qry_num);
  return SendReq(&_session, msg, biz_adapter::kQueryIPOStockRequest, request_id);
}

// ---------------------------------------------------------------- answers

namespace {

void OnHKRate(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryHKRateResponse;
  // Each record becomes one HKRateDetail, with the numeric market turned back into a name.
  ListAnswer<Rsp, HKRateDetail>(api, htpp, &TraderSpi::OnQueryHKRateRsp,
                                [](const Rsp& r) -> const auto& { return r.details(); },
                                [](const biz_adapter::HKRateDetail& in, HKRateDetail* out) {
                                  CopyMarketName(out->market, in.market());
                                  out->buy_rate = in.buy_rate();
                                  out->sale_rate = in.sale_rate();
                                  out->mid_rate = in.mid_rate();
                                  out->set_rate = in.set_rate();
                                  out->sys_date = in.sys_date();
                                });
}

void OnHKStock(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryHKStockResponse;
  // fail_pos is set to kEmpty, as in the stock concentration answer; the other rules keep their
  // defaults.
  PagedRules rules;
  rules.fail_pos = FailPos::kEmpty;
  PagedAnswer<Rsp, HKStockDetail>(api, htpp, &TraderSpi::OnQueryHKStockRsp, rules,
                                  [](const Rsp& r) -> const auto& { return r.details(); },
                                  [](const Rsp&, const biz_adapter::HKStockDetail& in, HKStockDetail* out) {
                                    // The symbol text is built from the record's market and code,
                                    // and the name goes through CopyAnsi.
                                    FormatSymbol(out->symbol, in.market(), in.code());
                                    CopyAnsi(out->name, in.name());
                                    out->stktype = Low16(in.stktype());
                                    out->currency_type = Low16(in.currency_type());
                                    out->stktype_dyc = in.stktype_dyc();
                                  });
}

void OnHKFund(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryHKFundResponse;
  // A FirstRecordAnswer, as in the ordinary fund query, given the whole details list.
  FirstRecordAnswer<Rsp, HKFundDetail>(api, htpp, &TraderSpi::OnQueryHKFundRsp,
                                       [](const Rsp& r) -> const auto& { return r.details(); },
                                       [](const biz_adapter::HKFundDetail& in, HKFundDetail* out) {
                                         out->currency_type = Low16(in.currency_type());
                                         out->fund_uncomeavl = in.fund_uncomeavl();
                                         out->fund_buy = in.fund_buy();
                                         out->fund_sale = in.fund_sale();
                                         out->fund_uncomebuy = in.fund_uncomebuy();
                                         out->fund_uncomesale = in.fund_uncomesale();
                                       });
}

void OnHKMinPriceUnit(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryHKMinPriceUnitResponse;
  // Only head_on_failure is changed from the defaults, to false; no other answer in these files
  // sets it.
  PagedRules rules;
  rules.head_on_failure = false;
  PagedAnswer<Rsp, HKMinPriceUnitDetail>(
      api, htpp, &TraderSpi::OnQueryHKMinPriceUnitRsp, rules, [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::HKMinPriceUnitDetail& in, HKMinPriceUnitDetail* out) {
        out->stktype = Low16(in.stktype());
        out->begin_price = in.begin_price();
        out->end_price = in.end_price();
        // price_unit passes through Low32, while stktype goes through Low16.
        out->price_unit = Low32(in.price_unit());
      });
}

void OnHKTradeCalendar(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryHKTradeCalendarResponse;
  ListAnswer<Rsp, HKTradeCalendarDetail>(api, htpp, &TraderSpi::OnQueryHKTradeCalendarRsp,
                                         [](const Rsp& r) -> const auto& { return r.details(); },
                                         [](const biz_adapter::HKTradeCalendarDetail& in, HKTradeCalendarDetail* out) {
                                           out->date = in.date();
                                           out->business_flag = Low16(in.business_flag());
                                           out->commit_flag = Low16(in.commit_flag());
                                         });
}

void OnIPOMaxPurchase(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryIPOMaxPurchaseResponse;
  ListAnswer<Rsp, IPOMaxPurchaseDetail>(api, htpp, &TraderSpi::OnQueryIPOMaxPurchaseRsp,
                                        [](const Rsp& r) -> const auto& { return r.details(); },
                                        [](const biz_adapter::IPOMaxPurchaseDetail& in, IPOMaxPurchaseDetail* out) {
                                          // The market is turned into a name, and the account text
                                          // is copied with CopyText rather than CopyAnsi.
                                          CopyMarketName(out->market, in.market());
                                          out->maxqty = in.maxqty();
                                          out->stib_maxqty = in.stib_maxqty();
                                          CopyText(out->secuid, in.secuid().c_str());
                                        });
}

void OnIPOStock(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryIPOStockResponse;
  PagedAnswer<Rsp, IPOStockDetail>(api, htpp, &TraderSpi::OnQueryIPOStockRsp, PagedRules{},
                                   [](const Rsp& r) -> const auto& { return r.details(); },
                                   [](const Rsp&, const biz_adapter::IPOStockDetail& in, IPOStockDetail* out) {
                                     FormatSymbol(out->symbol, in.market(), in.code());
                                     CopyAnsi(out->name, in.name());
                                     out->currency_type = Low16(in.currency_type());
                                     out->fix_price = in.fix_price();
                                     out->max_num = in.max_num();
                                     out->min_num = in.min_num();
                                     out->security_type = in.security_type();
                                   });
}

}  // namespace

bool DispatchHkIpoAnswer(TraderApiImpl* api, const zor::Htpp& htpp) {
  // Returns true for the seven Hong Kong and new-issue answers, and false for any other type so
  // the caller can try another dispatcher.
  switch (htpp.msgtype()) {
    case biz_adapter::kQueryHKRateResponse:
      OnHKRate(api, htpp);
      return true;
    case biz_adapter::kQueryHKStockResponse:
      OnHKStock(api, htpp);
      return true;
    case biz_adapter::kQueryHKFundResponse:
      OnHKFund(api, htpp);
      return true;
    case biz_adapter::kQueryHKMinPriceUnitResponse:
      OnHKMinPriceUnit(api, htpp);
      return true;
    case biz_adapter::kQueryHKTradeCalendarResponse:
      OnHKTradeCalendar(api, htpp);
      return true;
    case biz_adapter::kQueryIPOMaxPurchaseResponse:
      OnIPOMaxPurchase(api, htpp);
      return true;
    case biz_adapter::kQueryIPOStockResponse:
      OnIPOStock(api, htpp);
      return true;
    default:
      return false;
  }
}

}  // namespace ZOR

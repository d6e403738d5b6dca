// ETF queries and the ETF subscription cancel: requests and answers.
#include <string>
#include <vector>

#include "3rd_tdapi/session/validators.h"
#include "3rd_tdapi/trader/stock_credit_answers.h"
#include "biz_adapter.pb.h"
#include "biz_adapter_boost.pb.h"

namespace ZOR {

int TraderApiImpl::QueryETFBasicInfo(QueryETFBasicInfoReq* req, int request_id) {
  // Each entry point clears the last error first, so a failure left by an earlier call is not
  // reported for this one.
  ClearLastError();
  // Any nonzero code from a check is returned to the caller as is, and nothing is sent.
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  // The page size is checked against a cap of 500 before any message is built.
  if (int rc = CheckQueryNum(req->qry_num, 500)) return rc;
  // code and sz_ksc_type stay unset: every ETF is listed.
  biz_adapter::QueryETFBasicInfoRequest msg;
  // The paging position is always set, even when the caller's text is empty.
  msg.set_pos_str(Utf8Field(req->pos_str));
  msg.set_qry_num(req->qry_num);
  // The result of SendReq, built from the message, its type and the request id, is what the caller
  // gets back.
  return SendReq(&_session, msg, biz_adapter::kQueryETFBasicInfoRequest, request_id);
}

int TraderApiImpl::QueryETFBasketInfo(QueryETFBasketInfoReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckSession(&_session, request_id)) return rc;
  // A null request reaches the symbol check as a null symbol.
  std::string symbol = req == nullptr ? std::string() : RawField(req->symbol);
  std::vector<std::string> parts;
  // On success CheckSymbol splits the symbol into parts; the code below reads parts[0] as the
  // market name and parts[1] as the ETF code.
  if (int rc = CheckSymbol(req == nullptr ? nullptr : symbol.c_str(), &parts, true)) return rc;
  if (int rc = CheckQueryNum(req->qry_num, 500)) return rc;
  // The cast turns negative values into huge ones, so only 0 and 1 pass: -1 becomes 4294967295 and
  // is rejected.
  if (static_cast<uint32_t>(req->sz_ksc_type) > 1)
    return RaiseError(kErrInvalidParam, "Invalid sz_ksc_type, not supported sz_ksc_type:%d ", req->sz_ksc_type);
  biz_adapter::QueryETFBasketInfoRequest msg;
  msg.set_market(GetMarketCode(parts[0].c_str()));
  msg.set_first_code(Utf8Text(parts[1]));
  msg.set_sz_ksc_type(req->sz_ksc_type);
  msg.set_pos_str(Utf8Field(req->pos_str));
  msg.set_qry_num(req->qry_num);
  return SendReq(&_session, msg, biz_adapter::kQueryETFBasketInfoRequest, request_id);
}

int TraderApiImpl::QueryETFTradeList(QueryETFTradeListReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  if (int rc = CheckQueryNum(req->qry_num, 500)) return rc;
  std::string market = RawField(req->market);
  // The market name is validated before it is converted; the same text later gives the market code
  // that is sent.
  if (int rc = CheckMarket(market.c_str(), false)) return rc;
  // The trailing flag of the struct is written, never sent: the back end
  // always gets result_order 0.
  req->result_order = '1';
  biz_adapter::QueryETFTradeListRequest msg;
  std::string pos_str = RawField(req->pos_str);
  // An empty position leaves pos_str unset here, whereas the basic info query always sets it.
  if (!pos_str.empty()) msg.set_pos_str(Utf8Text(pos_str));
  msg.set_qry_num(req->qry_num);
  msg.set_market(GetMarketCode(market.c_str()));
  msg.set_counter_order_id(Utf8Field(req->counter_order_id));
  msg.set_result_order(0);
  return SendReq(&_session, msg, biz_adapter::kQueryETFTradeListRequest, request_id);
}

int TraderApiImpl::ETFSubscriptCancel(ETFSubscriptCancelReq* cancel, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, cancel, request_id)) return rc;
  if (int rc = CheckETFSubscriptCancelReq(cancel)) return rc;
  biz_adapter_boost::ETFSubscriptCancelRequest msg;
  // Every field goes into the nested detail record; nothing is set on the outer message itself.
  biz_adapter_boost::ETFSubscriptCancelDetail* detail = msg.mutable_detail();
  detail->set_cl_order_id(Utf8Field(cancel->cl_order_id));
  detail->set_cl_cancel_id(Utf8Field(cancel->cl_cancel_id));
  // The caller's order_id is sent as counter_id, and order_date as counter_date.
  detail->set_counter_id(Utf8Field(cancel->order_id));
  detail->set_counter_date(cancel->order_date);
  // A fresh id is made on every call, so two sends of the same cancel carry different cancel_uuid
  // values.
  detail->set_cancel_uuid(NewRequestGuid());
  return SendReq(&_session, msg, biz_adapter_boost::kETFSubscriptCancelRequest, request_id);
}

// ---------------------------------------------------------------- answers

namespace {

void OnETFBasicInfo(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryETFBasicInfoResponse;
  // Default paging rules; each record in details is mapped to one ETFBasicInfoDetail.
  PagedAnswer<Rsp, ETFBasicInfoDetail>(
      api, htpp, &TraderSpi::OnQueryETFBasicInfoRsp, PagedRules{}, [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::ETFBasicInfoDetail& in, ETFBasicInfoDetail* out) {
        FillETFBasicInfoDetail(in, out);
      });
}

void OnETFBasketInfo(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryETFBasketInfoResponse;
  PagedAnswer<Rsp, ETFBasketInfoDetail>(
      api, htpp, &TraderSpi::OnQueryETFBasketInfoRsp, PagedRules{},
      [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp& rsp, const biz_adapter::ETFBasketInfoDetail& in, ETFBasketInfoDetail* out) {
        // The ETF itself comes from the answer, the component from the record.
        FormatSymbol(out->first_code, rsp.market(), rsp.first_code());
        FillETFBasketInfoDetail(in, out);
      });
}

void OnETFTradeList(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryETFTradeListResponse;
  // ETF trade list answers reach the client through OnQueryTradeRsp with TradeDetail, the same
  // callback and type as ordinary trade queries, filled from MatchPushDetail records.
  PagedAnswer<Rsp, TradeDetail>(api, htpp, &TraderSpi::OnQueryTradeRsp, PagedRules{},
                                [](const Rsp& r) -> const auto& { return r.details(); },
                                [](const Rsp&, const biz_adapter::MatchPushDetail& in, TradeDetail* out) {
                                  FillTradeDetail(in, out);
                                });
}

void OnETFSubscriptCancel(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter_boost::ETFSubscriptCancelResponse;
  // The fourth argument is false here, while the order max count and account level answers pass
  // true.
  SingleAnswer<Rsp, ETFSubscriptCancelRsp>(api, htpp, &TraderSpi::OnETFSubscriptCancelRsp, false,
                                           [](const Rsp& in, ETFSubscriptCancelRsp* out) {
                                             // Only the date and the three identifying texts are
                                             // copied into the client's answer.
                                             out->counter_date = in.counter_date();
                                             CopyText(out->counter_id, in.counter_id().c_str());
                                             CopyText(out->cl_order_id, in.cl_order_id().c_str());
                                             CopyText(out->cl_cancel_id, in.cl_cancel_id().c_str());
                                           });
}

}  // namespace

bool DispatchEtfAnswer(TraderApiImpl* api, const zor::Htpp& htpp) {
  // Returns true when the type is one of the four ETF answers and was handled, false otherwise so
  // the caller can try another dispatcher.
  switch (htpp.msgtype()) {
    case biz_adapter::kQueryETFBasicInfoResponse:
      OnETFBasicInfo(api, htpp);
      return true;
    case biz_adapter::kQueryETFBasketInfoResponse:
      OnETFBasketInfo(api, htpp);
      return true;
    case biz_adapter::kQueryETFTradeListResponse:
      OnETFTradeList(api, htpp);
      return true;
    case biz_adapter_boost::kETFSubscriptCancelResponse:
      OnETFSubscriptCancel(api, htpp);
      return true;
    default:
      return false;
  }
}

}  // namespace ZOR

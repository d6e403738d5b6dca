// Margin-credit repayments and extension applications: requests and
// answers. (The no-trade and stock-back transfers and the sell-to-repay
// order live in trader_api_impl.cc and trader_dispatch.cc.)
#include <string>
#include <vector>

#include "3rd_tdapi/session/validators.h"
#include "3rd_tdapi/trader/stock_credit_answers.h"
#include "biz_adapter.pb.h"

namespace ZOR {

int TraderApiImpl::CreditPayBack(CreditPayBackReq* req, int request_id) {
  // The thread's error record is reset before the checks, so any error read after this call comes
  // from this call and not from an earlier one.
  ClearLastError();
  // A nonzero code from the common request check is returned unchanged, and nothing is built or
  // sent.
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  // Zero and negative amounts are refused. The amount is widened to long long so that it matches
  // the %lld format on every platform.
  if (req->back_amt <= 0)
    return RaiseError(kErrInvalidParam, "Invalid param, back_amt:%lld <= 0", static_cast<long long>(req->back_amt));
  biz_adapter::CreditPayBackRequest msg;
  // The amount and the client order id go into the nested detail message, not into the top-level
  // request.
  biz_adapter::CreditPayBackDetailReq* detail = msg.mutable_detail();
  detail->set_back_amt(req->back_amt);
  detail->set_cl_order_id(Utf8Field(req->cl_order_id));
  return SendReq(&_session, msg, biz_adapter::kCreditPayBackRequest, request_id);
}

int TraderApiImpl::AppointContractDirectRepay(AppointContractDirectRepayReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  std::string sno = RawField(req->sno);
  if (int rc = CheckNotEmpty(sno.c_str(), "sno")) return rc;
  if (req->order_date <= 0)
    return RaiseError(kErrInvalidParam, "Invalid param, order_date:%d <= 0", req->order_date);
  if (req->back_amt <= 0)
    return RaiseError(kErrInvalidParam, "Invalid param, back_amt:%lld <= 0", static_cast<long long>(req->back_amt));
  // Only credit types 2 and 3 pass. For example, 1 or 4 fails with kErrInvalidParam before any
  // message is built.
  if (req->credit_type != 2 && req->credit_type != 3)
    return RaiseError(kErrInvalidParam, "Invalid param, credit_type :%d ,not in {2,3}", req->credit_type);
  biz_adapter::AppointContractDirectRepayRequest msg;
  // The caller's sno is sent as order_id and back_amt as fund_effect. The answer handler below
  // maps fund_effect back to real_back_amt.
  msg.set_order_id(Utf8Text(sno));
  msg.set_order_date(req->order_date);
  msg.set_fund_effect(req->back_amt);
  msg.set_credit_type(req->credit_type);
  msg.set_cl_order_id(Utf8Field(req->cl_order_id));
  return SendReq(&_session, msg, biz_adapter::kAppointContractDirectRepayRequest, request_id);
}

int TraderApiImpl::ExtendLockSecurity(ExtendLockSecurityReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  // The delay must be at least one day, and it is checked before the sno and the symbol.
  if (req->apply_delay_days <= 0)
    return RaiseError(kErrInvalidParam, "Invalid param, req.apply_delay_days:%d <= 0", req->apply_delay_days);
  std::string sno = RawField(req->sno);
  if (sno.empty()) return RaiseError(kErrInvalidParam, "Invalid param, req.sno must not be empty");
  std::vector<std::string> parts;
  // When the symbol check passes, parts[0] holds the market text and parts[1] the code. The
  // message fields below read both.
  if (int rc = CheckSymbol(RawField(req->symbol).c_str(), &parts, true)) return rc;
  biz_adapter::ExtendLockSecurityRequest msg;
  // sys_date, the two fee rates and the delay quantity are forwarded without any checks, unlike
  // sys_date in CreditDebtsDelayApply.
  msg.set_sys_date(req->sys_date);
  msg.set_sno(Utf8Text(sno));
  msg.set_apply_delay_days(req->apply_delay_days);
  msg.set_apply_used_fee_rate(req->apply_used_fee_rate);
  msg.set_apply_unused_fee_rate(req->apply_unused_fee_rate);
  msg.set_apply_delay_qty(req->apply_delay_qty);
  msg.set_market(GetMarketCode(parts[0].c_str()));
  msg.set_code(Utf8Text(parts[1]));
  return SendReq(&_session, msg, biz_adapter::kExtendLockSecurityRequest, request_id);
}

int TraderApiImpl::CreditDebtsDelayApply(CreditDebtsDelayApplyReq* req, int request_id) {
  // The thread's error record is not cleared: after a success it still
  // holds the previous failure, as callers of this operation expect.
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  std::string sno = RawField(req->sno);
  if (sno.empty()) return RaiseError(kErrInvalidParam, "Invalid param, req.sno:%s is empty", sno.c_str());
  // sys_date must lie in 1..99999999, so it has at most eight decimal digits. Both 0 and 100000000
  // are refused.
  if (req->sys_date < 1 || req->sys_date > 99999999)
    return RaiseError(kErrInvalidParam, "Invalid param, req.sys_date:%d ", req->sys_date);
  biz_adapter::CreditDebtsDelayApplyRequest msg;
  msg.set_sys_date(req->sys_date);
  msg.set_sno(Utf8Text(sno));
  return SendReq(&_session, msg, biz_adapter::kCreditDebtsDelayApplyRequest, request_id);
}

// ---------------------------------------------------------------- answers

namespace {

void OnCreditPayBack(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::CreditPayBackResponse;
  // Copied whatever the parse result: a refused repayment still reports
  // what the back end says was repaid.
  SingleAnswer<Rsp, CreditPayBackRsp>(api, htpp, &TraderSpi::OnCreditPayBackRsp, true,
                                      [](const Rsp& in, CreditPayBackRsp* out) {
                                        out->real_back_amt = in.real_back_amt();
                                        CopyText(out->cl_order_id, in.cl_order_id().c_str());
                                      });
}

void OnAppointContractDirectRepay(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::AppointContractDirectRepayResponse;
  // Direct-repayment answers reuse CreditPayBackRsp. fund_effect, the field the request filled
  // from back_amt, is reported as real_back_amt.
  SingleAnswer<Rsp, CreditPayBackRsp>(api, htpp, &TraderSpi::OnAppointContractDirectRepayRsp, true,
                                      [](const Rsp& in, CreditPayBackRsp* out) {
                                        out->real_back_amt = in.fund_effect();
                                        CopyText(out->cl_order_id, in.cl_order_id().c_str());
                                      });
}

void OnExtendLockSecurity(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::ExtendLockSecurityResponse;
  SingleAnswer<Rsp, ExtendLockSecurityRsp>(api, htpp, &TraderSpi::OnExtendLockSecurityRsp, true,
                                           [](const Rsp& in, ExtendLockSecurityRsp* out) {
                                             out->apply_date = in.apply_date();
                                             CopyText(out->apply_sno, in.apply_sno().c_str());
                                           });
}

void OnCreditDebtsDelayApply(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::CreditDebtsDelayApplyResponse;
  // Passes false where the two repayment answers and the lock-extension answer pass true.
  SingleAnswer<Rsp, CreditDebtsDelayApplyRsp>(api, htpp, &TraderSpi::OnCreditDebtsDelayApplyRsp, false,
                                              [](const Rsp& in, CreditDebtsDelayApplyRsp* out) {
                                                out->apply_date = in.apply_date();
                                                CopyText(out->apply_sno, in.apply_sno().c_str());
                                              });
}

}  // namespace

bool DispatchCreditAnswer(TraderApiImpl* api, const zor::Htpp& htpp) {
  // Returns true once one of the four credit answer types has gone to its handler. Any other type
  // returns false, and the message is left untouched.
  switch (htpp.msgtype()) {
    case biz_adapter::kCreditPayBackResponse:
      OnCreditPayBack(api, htpp);
      return true;
    case biz_adapter::kAppointContractDirectRepayResponse:
      OnAppointContractDirectRepay(api, htpp);
      return true;
    case biz_adapter::kExtendLockSecurityResponse:
      OnExtendLockSecurity(api, htpp);
      return true;
    case biz_adapter::kCreditDebtsDelayApplyResponse:
      OnCreditDebtsDelayApply(api, htpp);
      return true;
    default:
      return false;
  }
}

}  // namespace ZOR

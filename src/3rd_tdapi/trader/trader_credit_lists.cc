// Lock-security, voting and credit debt, flow and lock queries: requests
// and answers.
#include <cstdio>
#include <string>
#include <vector>

#include "3rd_tdapi/session/validators.h"
#include "3rd_tdapi/trader/stock_credit_answers.h"
#include "biz_adapter.pb.h"
#include "biz_adapter_boost.pb.h"
#include "ec/text.h"

namespace ZOR {

// ---------------------------------------------------------------- lock securities and votes

int TraderApiImpl::QueryLockSecurityDetail(QueryLockSecurityDetailReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  std::string market = RawField(req->market);
  // GetMarketCode is called even for an empty market text. Whatever it returns for that case is
  // what gets sent.
  int number = GetMarketCode(market.c_str());
  // An empty market means no filter. A non-empty one must map to code 1 or 2, which the error text
  // names as SH or SZ.
  if (!market.empty() && number != 1 && number != 2)
    return RaiseError(kErrInvalidParam, "Invalid market:%s, market must be SH or SZ", market.c_str());
  // The date range is checked first, then the page size against a cap of 500. The first failing
  // check decides which error the caller gets.
  if (int rc = CheckDateRange(req->beg_date, req->end_date)) return rc;
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  biz_adapter::QueryLockSecurityDetailRequest msg;
  msg.set_beg_date(req->beg_date);
  msg.set_end_date(req->end_date);
  msg.set_market(number);
  msg.set_code(Utf8Field(req->code));
  // pos_str is passed through unchanged. It is the paging position, and a later call carries it
  // from the previous answer.
  msg.set_pos_str(Utf8Field(req->pos_str));
  msg.set_query_num(req->query_num);
  msg.set_sdk_page(true);
  return SendReq(&_session, msg, biz_adapter::kQueryLockSecurityDetailRequest, request_id);
}

int TraderApiImpl::QueryLockSecurityExtension(QueryLockSecurityExtensionReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  // The field is named begin_date here, but it plays the same role as beg_date in the detail
  // query.
  if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  biz_adapter::QueryLockSecurityExtensionRequest msg;
  msg.set_begin_date(req->begin_date);
  msg.set_end_date(req->end_date);
  msg.set_pos_str(Utf8Field(req->pos_str));
  msg.set_query_num(req->query_num);
  msg.set_sdk_page(true);
  return SendReq(&_session, msg, biz_adapter::kQueryLockSecurityExtensionRequest, request_id);
}

int TraderApiImpl::QueryVotingProposal(QueryVotingProposalReq* req, int request_id) {
  // The thread's error record is left as it was (no clear on entry).
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  biz_adapter::QueryVotingProposalRequest msg;
  std::string base = RawField(req->base_security_id);
  // The base security is optional. When given, it is split and its market code and code are sent,
  // and the market goes into the message's single market field.
  if (!base.empty()) {
    std::vector<std::string> parts;
    // A failed split returns before anything is set, so the message is never sent half-filled.
    if (int rc = CheckSymbol(base.c_str(), &parts, true)) return rc;
    msg.set_market(GetMarketCode(parts[0].c_str()));
    msg.set_base_security_id(Utf8Text(parts[1]));
  }
  std::string symbol = RawField(req->symbol);
  if (!symbol.empty()) {
    // Only the code of the voting security is sent; its market is checked.
    std::vector<std::string> parts;
    if (int rc = CheckSymbol(symbol.c_str(), &parts, true)) return rc;
    msg.set_code(Utf8Text(parts[1]));
  }
  return SendReq(&_session, msg, biz_adapter::kQueryVotingProposalRequest, request_id);
}

int TraderApiImpl::QueryCreditVoteCount(QueryCreditVoteCountReq* req, int request_id) {
  // The thread's error record is left as it was (no clear on entry).
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  std::vector<std::string> parts;
  // The symbol is required here. A failed check returns before the meeting fields are read.
  if (int rc = CheckSymbol(RawField(req->symbol).c_str(), &parts, true)) return rc;
  std::string meeting_seq = RawField(req->meeting_seq);
  // Both the meeting sequence and the proposal must be non-empty. An empty one is refused even
  // when the symbol is valid.
  if (meeting_seq.empty()) return RaiseError(kErrInvalidParam, "Invalid param, req.meeting_seq is empty");
  std::string voting_proposal = RawField(req->voting_proposal);
  if (voting_proposal.empty()) return RaiseError(kErrInvalidParam, "Invalid param, req.voting_proposal is empty");
  biz_adapter::QueryCreditVoteCountRequest msg;
  msg.set_market(GetMarketCode(parts[0].c_str()));
  msg.set_code(Utf8Text(parts[1]));
  msg.set_general_meeting_seq(Utf8Text(meeting_seq));
  msg.set_voting_proposal(Utf8Text(voting_proposal));
  return SendReq(&_session, msg, biz_adapter::kQueryCreditVoteCountRequest, request_id);
}

int TraderApiImpl::QueryCreditVote(QueryCreditVoteReq* req, int request_id) {
  // The thread's error record is left as it was (no clear on entry).
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  std::string code = RawField(req->code);
  std::string voting_proposal = RawField(req->voting_proposal);
  // At least one filter must be present: a positive query_num, a code or a proposal. With
  // query_num 0 and both texts empty, the request fails.
  if (req->query_num <= 0 && code.empty() && voting_proposal.empty())
    return RaiseError(kErrInvalidParam,
                      "Invalid param, req.query_num:%d <= 0 and req.code andreq.voting_proposal are empty",
                      req->query_num);
  biz_adapter::QueryCreditVoteRequest msg;
  std::string pos_str = RawField(req->pos_str);
  // Each field is set only when it is non-empty or positive. Missing filters stay unset in the
  // message instead of being sent as empty values.
  if (!pos_str.empty()) msg.set_pos_str(Utf8Text(pos_str));
  if (req->query_num > 0) msg.set_query_num(req->query_num);
  if (!code.empty()) msg.set_code(Utf8Text(code));
  if (!voting_proposal.empty()) msg.set_voting_proposal(Utf8Text(voting_proposal));
  return SendReq(&_session, msg, biz_adapter::kQueryCreditVoteRequest, request_id);
}

int TraderApiImpl::QueryNetVoteOrder(QueryNetVoteOrderReq* req, int request_id) {
  // The thread's error record is left as it was (no clear on entry).
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  std::string market = RawField(req->market);
  // The market text is checked before it is converted. The converted code and the other texts go
  // out without further checks.
  if (int rc = CheckMarket(market.c_str(), false)) return rc;
  biz_adapter_boost::QueryNetVoteOrderRequest msg;
  msg.set_market(GetMarketCode(market.c_str()));
  msg.set_general_meeting_code(Utf8Field(req->general_meeting_code));
  msg.set_voting_proposal_id(Utf8Field(req->voting_proposal_id));
  msg.set_stk_code(Utf8Field(req->stk_code));
  msg.set_pos_str(Utf8Field(req->pos_str));
  // qry_num is forwarded without the 500 cap that CheckQueryNum enforces in the other queries.
  msg.set_qry_num(req->qry_num);
  return SendReq(&_session, msg, biz_adapter_boost::kQueryNetVoteOrderRequest, request_id);
}

// ---------------------------------------------------------------- debts, flows and locks

int TraderApiImpl::QueryCreditDebtsFlow(QueryCreditDebtsFlowReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  std::string pos_str = RawField(req->pos_str);
  biz_adapter::QueryCreditDebtsFlowRequest msg;
  // The currency type is fixed at 1. The request has no field for it.
  msg.set_currency_type(1);
  // The numeric index comes from the leading digits of pos_str, and the same text is also sent as
  // pos_str, so both paging fields describe one position.
  msg.set_query_index(LeadingInt(pos_str));
  msg.set_return_num(req->query_num);
  msg.set_pos_str(Utf8Text(pos_str));
  return SendReq(&_session, msg, biz_adapter::kQueryCreditDebtsFlowRequest, request_id);
}

int TraderApiImpl::QueryCreditAssetFlow(QueryCreditAssetFlowReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  std::string pos_str = RawField(req->pos_str);
  biz_adapter::QueryCreditAssetFlowRequest msg;
  msg.set_query_index(LeadingInt(pos_str));
  msg.set_return_num(req->query_num);
  msg.set_pos_str(Utf8Text(pos_str));
  return SendReq(&_session, msg, biz_adapter::kQueryCreditAssetFlowRequest, request_id);
}

int TraderApiImpl::QueryCreditDebts(QueryCreditDebtsReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  // Both direction fields are validated before the page size, so an invalid direction is reported
  // ahead of an invalid count.
  if (int rc = CheckCreditDirect(req->credit_direct)) return rc;
  if (int rc = CheckQryDirect(req->qry_direct)) return rc;
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  std::string pos_str = RawField(req->pos_str);
  biz_adapter::QueryCreditDebtsRequest msg;
  // '\0' means no credit direction, and then the field is left unset. query_flag is always set
  // from qry_direct.
  if (req->credit_direct != '\0') msg.set_credit_direct(Utf8Char(req->credit_direct));
  msg.set_query_flag(Utf8Char(req->qry_direct));
  msg.set_sys_date(req->sys_date);
  msg.set_debts_sno(Utf8Field(req->debts_sno));
  // A currency of zero or below falls back to 1. For example, a currency of 0 is sent as 1.
  msg.set_currency(req->currency > 0 ? req->currency : 1);
  // The symbol is split without a check: an unknown market goes out as 0.
  std::vector<std::string> parts;
  // Parts are read by count, not checked. For example, "SH.600000" gives market and security,
  // while a symbol without a dot sets only the market, taken from the whole text.
  ec::SplitString(RawField(req->symbol), '.', parts);
  if (parts.size() > 0) msg.set_market_id(GetMarketCode(parts[0].c_str()));
  if (parts.size() > 1) msg.set_security_id(Utf8Text(parts[1]));
  msg.set_query_index(LeadingInt(pos_str));
  msg.set_return_num(req->query_num);
  msg.set_pos_str(Utf8Text(pos_str));
  // query_num is sent twice, as return_num and as qry_num.
  msg.set_qry_num(req->query_num);
  return SendReq(&_session, msg, biz_adapter::kQueryCreditDebtsRequest, request_id);
}

int TraderApiImpl::QueryCreditStkLock(QueryCreditStkLockReq* req, int request_id) {
  // The thread's error record is left as it was (no clear on entry).
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  std::string symbol = RawField(req->symbol);
  std::string status = RawField(req->status);
  // At least one of a positive query_num, a symbol or a status is required. Otherwise nothing is
  // sent.
  if (req->query_num <= 0 && symbol.empty() && status.empty())
    return RaiseError(kErrInvalidParam,
                      "Invalid param, req.query_num:%d <= 0, req.symbol and req.status are both empty",
                      req->query_num);
  std::vector<std::string> parts;
  if (!symbol.empty()) {
    // The symbol is split only when given, so parts stays empty when there is no symbol filter.
    if (int rc = CheckSymbol(symbol.c_str(), &parts, true)) return rc;
  }
  biz_adapter::QueryCreditStkLockRequest msg;
  // A non-empty parts exists only after CheckSymbol returned 0, and the code here relies on that
  // check having filled both the market and the code.
  if (!parts.empty()) {
    msg.set_market(GetMarketCode(parts[0].c_str()));
    msg.set_code(Utf8Text(parts[1]));
  }
  if (!status.empty()) msg.set_status(Utf8Text(status));
  std::string pos_str = RawField(req->pos_str);
  if (!pos_str.empty()) msg.set_pos_str(Utf8Text(pos_str));
  if (req->query_num > 0) msg.set_query_num(req->query_num);
  return SendReq(&_session, msg, biz_adapter::kQueryCreditStkLockRequest, request_id);
}

int TraderApiImpl::QueryCreditDebtsCollect(QueryCreditDebtsCollectReq* req, int request_id) {
  // The thread's error record is left as it was (no clear on entry).
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  std::string symbol = RawField(req->symbol);
  // Needs either a positive query_num or a symbol. With neither, the call returns
  // kErrInvalidParam.
  if (req->query_num <= 0 && symbol.empty())
    return RaiseError(kErrInvalidParam, "Invalid param, req.query_num:%d <= 0 and req.symbol is empty",
                      req->query_num);
  std::vector<std::string> parts;
  if (!symbol.empty()) {
    if (int rc = CheckSymbol(symbol.c_str(), &parts, true)) return rc;
  }
  biz_adapter::QueryCreditDebtsCollectRequest msg;
  if (!parts.empty()) {
    msg.set_market(GetMarketCode(parts[0].c_str()));
    msg.set_code(Utf8Text(parts[1]));
  }
  std::string pos_str = RawField(req->pos_str);
  if (!pos_str.empty()) msg.set_pos_str(Utf8Text(pos_str));
  if (req->query_num > 0) msg.set_query_num(req->query_num);
  return SendReq(&_session, msg, biz_adapter::kQueryCreditDebtsCollectRequest, request_id);
}

namespace {

// Shared body of the pre-maturity debt and delay-result queries (one
// request layout, one rule): a count, a symbol or a valid date range.
template <typename Msg, typename Req>
int SendDebtWindowQuery(TraderCommonImpl* session, Req* req, int32_t msgtype, int request_id) {
  // No ClearLastError here: both callers leave the thread's error record as it was.
  if (int rc = CheckRequest(session, req, request_id)) return rc;
  std::string symbol = RawField(req->symbol);
  // Passes if any one holds: a positive count, a symbol, or a date range that CheckDateRange
  // accepts. For example, with query_num 0 and no symbol, only a valid range lets the query go
  // out.
  if (!(req->query_num > 0 || !symbol.empty() || CheckDateRange(req->begin_date, req->end_date) == 0))
    return RaiseError(kErrInvalidParam,
                      "Invalid param, req.query_num:%d <= 0, begin_date:%d, end_date:%d and req.symbol is empty",
                      req->query_num, req->begin_date, req->end_date);
  std::vector<std::string> parts;
  if (!symbol.empty()) {
    // A given symbol must still pass its check, even when the count or the dates alone would
    // already satisfy the rule above.
    if (int rc = CheckSymbol(symbol.c_str(), &parts, true)) return rc;
  }
  Msg msg;
  if (!parts.empty()) {
    msg.set_market(GetMarketCode(parts[0].c_str()));
    msg.set_code(Utf8Text(parts[1]));
  }
  // Dates of zero or below are left unset, so a request with only a count sends no date filter.
  if (req->begin_date > 0) msg.set_begin_date(req->begin_date);
  if (req->end_date > 0) msg.set_end_date(req->end_date);
  std::string pos_str = RawField(req->pos_str);
  if (!pos_str.empty()) msg.set_pos_str(Utf8Text(pos_str));
  if (req->query_num > 0) msg.set_query_num(req->query_num);
  // msgtype picks the wire type, which is why one template serves both queries.
  return SendReq(session, msg, msgtype, request_id);
}

}  // namespace

// Shares its validation rule and request layout with the delay-result query below.
int TraderApiImpl::QueryCreditPreMaturityDebts(QueryCreditPreMaturityDebtsReq* req, int request_id) {
  // The thread's error record is left as it was (no clear on entry).
  return SendDebtWindowQuery<biz_adapter::QueryCreditPreMaturityDebtsRequest>(
      &_session, req, biz_adapter::kQueryCreditPreMaturityDebtsRequest, request_id);
}

// Same template as the pre-maturity query, but with its own message type and wire constant.
int TraderApiImpl::QueryCreditDebtsDelayApplyResult(QueryCreditDebtsDelayApplyResultReq* req, int request_id) {
  // The thread's error record is left as it was (no clear on entry).
  return SendDebtWindowQuery<biz_adapter::QueryCreditDebtsDelayApplyResultRequest>(
      &_session, req, biz_adapter::kQueryCreditDebtsDelayApplyResultRequest, request_id);
}

// ---------------------------------------------------------------- answers

namespace {

// The back end counts these states from 1; the structs from 0. Any value a
// peer sends wraps (in unsigned arithmetic) rather than overflowing.
inline int16_t MinusOne(int32_t value) {
  // Subtracting in uint32_t turns 0 into 0xFFFFFFFF, which the cast to int32_t reads back as -1. A
  // value of 1 becomes 0. The result is then passed to Low16.
  return Low16(static_cast<int32_t>(static_cast<uint32_t>(value) - 1u));
}

void OnLockSecurityDetail(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryLockSecurityDetailResponse;
  // Uses the default PagedRules. The symbol is rebuilt from the separate market and code fields of
  // each detail record.
  PagedAnswer<Rsp, LockSecurityDetail>(
      api, htpp, &TraderSpi::OnQueryLockSecurityDetailRsp, PagedRules{},
      [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::LockSecurityDetail& in, LockSecurityDetail* out) {
        out->sys_date = in.sys_date();
        CopyText(out->sno, in.sno().c_str());
        FormatSymbol(out->symbol, in.market(), in.code());
        CopyAnsi(out->name, in.name());
        out->lock_type = Low16(in.lock_type());
        out->used_fee_rate = in.used_fee_rate();
        out->unused_fee_rate = in.unused_fee_rate();
        out->lock_qty = in.lock_qty();
        out->used_qty = in.used_qty();
        out->back_qty = in.back_qty();
        out->begin_date = in.begin_date();
        out->back_date = in.back_date();
        out->end_date = in.end_date();
        // Both status fields are shifted from the back end's 1-based numbering to the struct's
        // 0-based one, and so is every later MinusOne field.
        out->hs_status = MinusOne(in.hs_status());
        out->wy_status = MinusOne(in.wy_status());
      });
}

void OnLockSecurityExtension(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryLockSecurityExtensionResponse;
  // Each extension record combines the application fields, the approval fields and the original
  // lock's terms (old_*) into one struct.
  PagedAnswer<Rsp, LockSecurityExtensionDetail>(
      api, htpp, &TraderSpi::OnQueryLockSecurityExtensionRsp, PagedRules{},
      [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::LockSecurityExtensionDetail& in, LockSecurityExtensionDetail* out) {
        out->apply_date = in.apply_date();
        CopyText(out->apply_sno, in.apply_sno().c_str());
        out->sys_date = in.sys_date();
        CopyText(out->sno, in.sno().c_str());
        FormatSymbol(out->symbol, in.market(), in.code());
        CopyAnsi(out->name, in.name());
        out->apply_end_date = in.apply_end_date();
        out->apply_delay_qty = in.apply_delay_qty();
        out->approval_used_fee_rate = in.approval_used_fee_rate();
        out->approval_unused_fee_rate = in.approval_unused_fee_rate();
        out->approval_status = Low16(in.approval_status());
        CopyAnsi(out->approval_remark, in.approval_remark());
        out->old_end_date = in.old_end_date();
        out->old_used_fee_rate = in.old_used_fee_rate();
        out->old_unused_fee_rate = in.old_unused_fee_rate();
        out->old_left_qty = in.old_left_qty();
        out->old_violate_fee_rate = in.old_violate_fee_rate();
        out->old_hs_status = MinusOne(in.old_hs_status());
        out->apply_used_fee_rate = in.apply_used_fee_rate();
        out->apply_unused_fee_rate = in.apply_unused_fee_rate();
        // Day counts are narrowed with Low32, while the state codes use Low16 or MinusOne.
        out->apply_delay_days = Low32(in.apply_delay_days());
        out->approval_end_date = in.approval_end_date();
        out->approval_violate_fee_rate = in.approval_violate_fee_rate();
        out->approval_delay_qty = in.approval_delay_qty();
        out->approval_delay_days = Low32(in.approval_delay_days());
        out->hs_status = MinusOne(in.hs_status());
        out->wy_status = MinusOne(in.wy_status());
        out->lock_qty = in.lock_qty();
        out->used_qty = in.used_qty();
        out->back_qty = in.back_qty();
        out->delay_qty = in.delay_qty();
        out->oper_date = in.oper_date();
        out->oper_time = in.oper_time();
        // back_type and deal_flag are state codes too, so they get the same minus-one shift as the
        // status fields.
        out->back_type = MinusOne(in.back_type());
        out->lock_price = in.lock_price();
        out->begin_date = in.begin_date();
        out->end_date = in.end_date();
        out->real_date = in.real_date();
        out->last_date = in.last_date();
        out->deal_back_qty = in.deal_back_qty();
        CopyText(out->secuid, in.secuid().c_str());
        out->chk_date = in.chk_date();
        out->chk_time = in.chk_time();
        out->deal_flag = MinusOne(in.deal_flag());
        out->deal_date = in.deal_date();
      });
}

void OnVotingProposal(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryVotingProposalResponse;
  // A plain list answer. Unlike the paged handlers, its filler gets only the record and not the
  // whole response.
  ListAnswer<Rsp, VotingProposalDetail>(
      api, htpp, &TraderSpi::OnQueryVotingProposalRsp, [](const Rsp& r) -> const auto& { return r.details(); },
      [](const biz_adapter::VotingProposalDetail& in, VotingProposalDetail* out) {
        // The base security and the voting symbol are both formatted with the record's single
        // market value.
        FormatSymbol(out->base_security_id, in.market(), in.base_security_id());
        CopyAnsi(out->stk_name, in.stk_name());
        FormatSymbol(out->symbol, in.market(), in.code());
        CopyAnsi(out->voting_symbol, in.voting_symbol());
        out->begin_date = in.begin_date();
        out->end_date = in.end_date();
        CopyAnsi(out->meeting_type, in.meeting_type());
        CopyAnsi(out->meeting_desc, in.meeting_desc());
        CopyText(out->general_meeting_code, in.general_meeting_code().c_str());
        CopyText(out->voting_proposal_code, in.voting_proposal_code().c_str());
        CopyAnsi(out->voting_prososal_desc, in.voting_prososal_desc());
        // Only the first character of the proposal type text is kept.
        out->voting_proposal_type = FirstChar(in.voting_proposal_type());
        out->cum_voting_chosen_num = in.cum_voting_chosen_num();
        CopyAnsi(out->share_holder_role, in.share_holder_role());
        CopyText(out->proposal_relation, in.proposal_relation().c_str());
        CopyAnsi(out->share_class, in.share_class());
        out->reg_date = Low32(in.reg_date());
      });
}

void OnCreditVoteCount(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditVoteCountResponse;
  // A single answer, with false passed for the flag that the repayment answers set to true.
  SingleAnswer<Rsp, QueryCreditVoteCountRsp>(api, htpp, &TraderSpi::OnQueryCreditVoteCountRsp, false,
                                             [](const Rsp& in, QueryCreditVoteCountRsp* out) {
                                               FormatSymbol(out->symbol, in.market(), in.code());
                                               CopyText(out->voting_proposal, in.voting_proposal().c_str());
                                               out->rest_qty = in.rest_qty();
                                               CopyAnsi(out->security_symbol, in.security_symbol());
                                             });
}

void OnCreditVote(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditVoteResponse;
  // Only fail_pos differs from the default PagedRules here. The same change is made for the lock,
  // collect, pre-maturity and delay-result answers.
  PagedRules rules;
  rules.fail_pos = FailPos::kEmpty;
  PagedAnswer<Rsp, CreditVoteResultDetail>(
      api, htpp, &TraderSpi::OnQueryCreditVoteRsp, rules, [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::CreditVoteResultDetail& in, CreditVoteResultDetail* out) {
        FormatSymbol(out->symbol, in.market(), in.code());
        CopyText(out->secuid, in.secuid().c_str());
        out->sys_date = in.sys_date();
        out->oper_date = in.oper_date();
        out->oper_time = in.oper_time();
        // The linked security is formatted with the same market as the voted symbol.
        FormatSymbol(out->link_security_id, in.market(), in.link_security_id());
        CopyText(out->voting_proposal, in.voting_proposal().c_str());
        out->voting_preference = Low16(in.voting_preference());
        out->stk_bal = in.stk_bal();
        CopyAnsi(out->security_symbol, in.security_symbol());
        CopyAnsi(out->link_security_symbol, in.link_security_symbol());
        CopyText(out->general_meeting_code, in.general_meeting_code().c_str());
        CopyAnsi(out->meeting_desc, in.meeting_desc());
        out->voting_proposal_type = FirstChar(in.voting_proposal_type());
        CopyAnsi(out->voting_prososal_desc, in.voting_prososal_desc());
        CopyAnsi(out->key_error_code, in.key_error_code());
        CopyAnsi(out->key_error_msg, in.key_error_msg());
      });
}

// A named function and not a lambda, because DeliverList receives it directly as the filler.
void FillNetVoteOrder(const biz_adapter_boost::QryNetVoteOrderRspRecord& in, QryNetVoteOrderRspRecord* out) {
  out->order_sno = in.order_sno();
  out->order_group = in.order_group();
  CopyText(out->contract_id, in.contract_id().c_str());
  out->order_date = Low32(in.order_date());
  CopyText(out->cust_id, in.cust_id().c_str());
  CopyAnsi(out->cust_name, in.cust_name());
  out->currency_type = in.currency_type();
  FormatSymbol(out->symbol, in.market(), in.stk_code());
  CopyAnsi(out->stk_name, in.stk_name());
  out->stk_type = Low16(in.stk_type());
  out->side = Low16(in.side());
  CopyText(out->general_meeting_code, in.general_meeting_code().c_str());
  CopyText(out->voting_proposal_id, in.voting_proposal_id().c_str());
  out->voting_preference = in.voting_preference();
  CopyText(out->voting_segment, in.voting_segment().c_str());
  out->total_qty = in.total_qty();
  // The back end's order time is divided by a thousand. For example, 93000000 becomes 93000.
  out->counter_order_time = DivThousand(in.counter_order_time());
  out->order_status = Low16(in.order_status());
  CopyText(out->secuid, in.secuid().c_str());
  CopyAnsi(out->remark, in.remark());
}

// Vote orders: a paged list whose call for an empty answer keeps the
// answer's position text.
void OnNetVoteOrder(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter_boost::QueryNetVoteOrderResponse;
  ListRule rule;
  rule.ending = Ending::kPaged;
  rule.failure_pos = true;
  rule.pos_on_empty = true;
  // Goes straight to DeliverList with the session and the spi, instead of through PagedAnswer, so
  // that it can pass its own ListRule and an AnswerPos.
  DeliverList<Rsp, QryNetVoteOrderRspRecord>(&api->session(), api->spi(), htpp,
                                             &TraderSpi::OnQueryNetVoteOrderRsp, rule,
                                             [](const Rsp& r) -> const auto& { return r.details(); },
                                             FillNetVoteOrder, AnswerPos{});
}

void OnCreditDebtsFlow(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditDebtsFlowResponse;
  PagedAnswer<Rsp, CreditDebtsFlowRecord>(
      api, htpp, &TraderSpi::OnQueryCreditDebtsFlowRsp, PagedRules{},
      [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::CreditDebtsFlowRecord& in, CreditDebtsFlowRecord* out) {
        out->currency_type = Low16(in.currency_type());
        // The debt type, the direction and the repay way each keep only the first character of
        // their text.
        out->debt_type = FirstChar(in.debt_type());
        out->effect_direct = FirstChar(in.effect_direct());
        out->repay_way = FirstChar(in.repay_way());
        CopyText(out->code, in.code().c_str());
        CopyAnsi(out->name, in.name());
        CopyText(out->details_sno, in.details_sno().c_str());
        out->relate_sys_date = in.relate_sys_date();
        CopyText(out->relate_sno, in.relate_sno().c_str());
        out->market = in.market();
        out->fund_effect = in.fund_effect();
        out->stk_effect = in.stk_effect();
      });
}

void OnCreditAssetFlow(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditAssetFlowResponse;
  PagedAnswer<Rsp, CreditAssetFlowRecord>(
      api, htpp, &TraderSpi::OnQueryCreditAssetFlowRsp, PagedRules{},
      [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp& rsp, const biz_adapter::CreditAssetFlowRecord& in, CreditAssetFlowRecord* out) {
        out->biz_date = in.biz_date();
        CopyText(out->details_sno, in.details_sno().c_str());
        out->oper_date = in.oper_date();
        out->oper_time = Low32(in.oper_time());
        out->digest_id = in.digest_id();
        CopyAnsi(out->digest_name, in.digest_name());
        out->currency_type = Low16(in.currency_type());
        CopyText(out->fund_account_id, in.account_id().c_str());
        out->market_id = in.market_id();
        out->fund_effect = in.fund_effect();
        out->fund_bal = in.fund_bal();
        out->stk_bal = in.stk_bal();
        CopyText(out->stk_code, in.stk_code().c_str());
        CopyAnsi(out->stk_name, in.stk_name());
        // business_type arrives as a number and is written as decimal text. snprintf cuts it to
        // the buffer size.
        snprintf(out->business_type, sizeof(out->business_type), "%d", in.business_type());
        out->side = Low16(in.side());
        out->match_price = in.match_price();
        out->match_qty = in.match_qty();
        out->match_amt = in.match_amt();
        // The client order number is also written as decimal text, widened to long long to match
        // %lld.
        snprintf(out->cl_ord_no, sizeof(out->cl_ord_no), "%lld", static_cast<long long>(in.cl_ord_no()));
        // pos_str is taken from the response, not from the record, so every record on one page
        // carries the same position.
        CopyText(out->pos_str, rsp.pos_str().c_str());
      });
}

void OnCreditDebts(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditDebtsResponse;
  PagedAnswer<Rsp, CreditDebtsRecord>(
      api, htpp, &TraderSpi::OnQueryCreditDebtsRsp, PagedRules{}, [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp& rsp, const biz_adapter::CreditDebtsRecord& in, CreditDebtsRecord* out) {
        out->sys_date = in.sys_date();
        out->end_date = in.end_date();
        CopyText(out->debts_sno, in.debts_sno().c_str());
        out->currency = Low16(in.currency());
        // This answer names its fields market_id and security_id, but they are formatted the same
        // way as market and code elsewhere.
        FormatSymbol(out->symbol, in.market_id(), in.security_id());
        CopyAnsi(out->security_symbol, in.security_symbol());
        out->order_date = in.order_date();
        out->cl_ord_no = in.cl_ord_no();
        CopyText(out->debts_account_id, in.account_id().c_str());
        out->life_status = Low16(in.life_status());
        out->d_stk_bal = in.d_stk_bal();
        out->f_deal_bal = in.f_deal_bal();
        out->f_deal_avl = in.f_deal_avl();
        out->init_cost_price = in.init_cost_price();
        out->prof_cost_price = in.prof_cost_price();
        out->profit_cost = in.profit_cost();
        out->stk_repay_unfrz = in.stk_repay_unfrz();
        out->fee_unfrz = in.fee_unfrz();
        out->over_due_fee_unfrz = in.over_due_fee_unfrz();
        out->puni_fee_unfrz = in.puni_fee_unfrz();
        out->over_due_rights_unfrz = in.over_due_rights_unfrz();
        out->puni_rights_unfrz = in.puni_rights_unfrz();
        out->puni_debts_unfrz = in.puni_debts_unfrz();
        out->all_fee_unfrz = in.all_fee_unfrz();
        out->relese_amt = in.relese_amt();
        out->relese_amt_unfrz = in.relese_amt_unfrz();
        out->credit_repay_unfrz = in.credit_repay_unfrz();
        out->f_exp_cet_intr = in.f_exp_cet_intr();
        out->f_debt_qty = in.f_debt_qty();
        out->d_stk_avl = in.d_stk_avl();
        out->last_price = in.last_price();
        out->mkt_val = in.mkt_val();
        out->buy_cost = in.buy_cost();
        out->exp_cet_intr = in.exp_cet_intr();
        // As with asset flows, every record gets the page's pos_str from the response.
        CopyText(out->pos_str, rsp.pos_str().c_str());
        out->credit_direct = FirstChar(in.credit_direct());
        out->match_qty = in.match_qty();
        out->stk_repay = in.stk_repay();
        out->clear_amt = in.clear_amt();
        out->credit_repay = in.credit_repay();
      });
}

void OnCreditStkLock(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditStkLockResponse;
  PagedRules rules;
  rules.fail_pos = FailPos::kEmpty;
  PagedAnswer<Rsp, CreditStkLockDetail>(
      api, htpp, &TraderSpi::OnQueryCreditStkLockRsp, rules, [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp& rsp, const biz_adapter::CreditStkLockDetail& in, CreditStkLockDetail* out) {
        out->sys_date = in.sys_date();
        out->begin_date = in.begin_date();
        out->close_date = in.close_date();
        FormatSymbol(out->symbol, in.market(), in.code());
        CopyAnsi(out->name, in.name());
        // An empty status text becomes a single space character.
        out->status = in.status().empty() ? ' ' : in.status()[0];
        CopyText(out->secuid, in.secuid().c_str());
        // Numbered from 0 by the back end, from 1 in the struct.
        out->lock_type = Low16(LeadingInt(in.lock_type()) + 1);
        // first_in_mode is shifted up by one in the same way. If LeadingInt yields 0, the struct
        // gets 1.
        out->first_in_mode = Low16(LeadingInt(in.first_in_mode()) + 1);
        out->reserve_qty = in.reserve_qty();
        out->stk_bal = in.stk_bal();
        out->stk_avl = in.stk_avl();
        out->stk_used_qty = in.stk_used_qty();
        out->stk_sale = in.stk_sale();
        out->stk_sale_frz = in.stk_sale_frz();
        out->stk_repay = in.stk_repay();
        out->used_fee_rate = in.used_fee_rate();
        out->used_fee = in.used_fee();
        out->unused_fee_rate = in.unused_fee_rate();
        out->unused_fee = in.unused_fee();
        out->over_used_fee = in.over_used_fee();
        out->over_unused_fee = in.over_unused_fee();
        out->puni_used_fee = in.puni_used_fee();
        out->puni_unused_fee = in.puni_unused_fee();
        out->violate_fee_rate = in.violate_fee_rate();
        out->violate_fee = in.violate_fee();
        out->over_violate_fee = in.over_violate_fee();
        out->puni_violate_fee = in.puni_violate_fee();
        // cust_id comes from the response's fix_param, so it is the same for every record on the
        // page.
        CopyText(out->cust_id, rsp.fix_param().cust_id().c_str());
      });
}

void OnCreditDebtsCollect(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditDebtsCollectResponse;
  PagedRules rules;
  rules.fail_pos = FailPos::kEmpty;
  PagedAnswer<Rsp, CreditDebtsCollectDetail>(
      api, htpp, &TraderSpi::OnQueryCreditDebtsCollectRsp, rules,
      [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::CreditDebtsCollectDetail& in, CreditDebtsCollectDetail* out) {
        out->currency_type = Low16(in.currency_type());
        FormatSymbol(out->symbol, in.market(), in.code());
        CopyAnsi(out->name, in.name());
        out->clear_amt = in.clear_amt();
        out->match_qty = in.match_qty();
        out->credit_repay = in.credit_repay();
        out->stk_repay = in.stk_repay();
        out->credit_repay_unfrz = in.credit_repay_unfrz();
        out->stk_repay_unfrz = in.stk_repay_unfrz();
        out->credit_bal = in.credit_bal();
        out->stk_bal = in.stk_bal();
        out->last_price = in.last_price();
        out->market_value = in.market_value();
        out->credit_avl = in.credit_avl();
        out->debts_profit = in.debts_profit();
        out->profit2 = in.profit2();
        out->credit_fee = in.credit_fee();
        out->stk_debts_avl = in.stk_debts_avl();
      });
}

// The record head that the debts due soon and the applications to extend
// them share.
template <typename In, typename Out>
void FillDebtWindowHead(const In& in, Out* out) {
  // Needs only matching accessor and field names, so two unrelated record types can share this
  // filler.
  FormatSymbol(out->symbol, in.market(), in.code());
  CopyAnsi(out->name, in.name());
  CopyText(out->secuid, in.secuid().c_str());
  out->currency_type = Low16(in.currency_type());
  out->credit_direct = FirstChar(in.credit_direct());
  out->life_status = Low16(in.life_status());
  out->apply_status = Low16(in.apply_status());
  out->sys_date = in.sys_date();
  out->apply_date = in.apply_date();
  CopyText(out->apply_sno, in.apply_sno().c_str());
  CopyText(out->sno, in.sno().c_str());
  out->order_date = in.order_date();
  CopyText(out->order_sno, in.order_sno().c_str());
  out->match_qty = in.match_qty();
  out->clear_amt = in.clear_amt();
  out->leave_amt = in.leave_amt();
  out->leave_qty = in.leave_qty();
  CopyAnsi(out->chk_remark, in.chk_remark());
}

void OnCreditPreMaturityDebts(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditPreMaturityDebtsResponse;
  PagedRules rules;
  rules.fail_pos = FailPos::kEmpty;
  PagedAnswer<Rsp, CreditPreMaturityDebtsDetail>(
      api, htpp, &TraderSpi::OnQueryCreditPreMaturityDebtsRsp, rules,
      [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::CreditPreMaturityDebtsDetail& in, CreditPreMaturityDebtsDetail* out) {
        // The shared head is filled first, then the fields that only the pre-maturity record has.
        FillDebtWindowHead(in, out);
        out->all_fee = in.all_fee();
        out->append_date = in.append_date();
        out->oper_date = in.oper_date();
        // The operation time is divided by a thousand here, as the vote-order time is.
        out->oper_time = DivThousand(in.oper_time());
      });
}

void OnCreditDebtsDelayApplyResult(TraderApiImpl* api, const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryCreditDebtsDelayApplyResultResponse;
  PagedRules rules;
  rules.fail_pos = FailPos::kEmpty;
  PagedAnswer<Rsp, CreditDebtsDelayApplyResultDetail>(
      api, htpp, &TraderSpi::OnQueryCreditDebtsDelayApplyResultRsp, rules,
      [](const Rsp& r) -> const auto& { return r.details(); },
      [](const Rsp&, const biz_adapter::CreditDebtsDelayApplyResultDetail& in, CreditDebtsDelayApplyResultDetail* out) {
        // After the shared head, only the remaining value and the confirmation text are added.
        FillDebtWindowHead(in, out);
        out->leave_value = in.leave_value();
        CopyText(out->cfm_ans, in.cfm_ans().c_str());
      });
}

}  // namespace

bool DispatchCreditListAnswer(TraderApiImpl* api, const zor::Htpp& htpp) {
  // Returns true once a credit-list answer has gone to its handler. Any other message type returns
  // false.
  switch (htpp.msgtype()) {
    case biz_adapter::kQueryLockSecurityDetailResponse:
      OnLockSecurityDetail(api, htpp);
      return true;
    case biz_adapter::kQueryLockSecurityExtensionResponse:
      OnLockSecurityExtension(api, htpp);
      return true;
    case biz_adapter::kQueryVotingProposalResponse:
      OnVotingProposal(api, htpp);
      return true;
    case biz_adapter::kQueryCreditVoteCountResponse:
      OnCreditVoteCount(api, htpp);
      return true;
    case biz_adapter::kQueryCreditVoteResponse:
      OnCreditVote(api, htpp);
      return true;
    // The vote-order case uses the constant of the second message set, in the same switch as the
    // others.
    case biz_adapter_boost::kQueryNetVoteOrderResponse:
      OnNetVoteOrder(api, htpp);
      return true;
    case biz_adapter::kQueryCreditDebtsFlowResponse:
      OnCreditDebtsFlow(api, htpp);
      return true;
    case biz_adapter::kQueryCreditAssetFlowResponse:
      OnCreditAssetFlow(api, htpp);
      return true;
    case biz_adapter::kQueryCreditDebtsResponse:
      OnCreditDebts(api, htpp);
      return true;
    case biz_adapter::kQueryCreditStkLockResponse:
      OnCreditStkLock(api, htpp);
      return true;
    case biz_adapter::kQueryCreditDebtsCollectResponse:
      OnCreditDebtsCollect(api, htpp);
      return true;
    case biz_adapter::kQueryCreditPreMaturityDebtsResponse:
      OnCreditPreMaturityDebts(api, htpp);
      return true;
    case biz_adapter::kQueryCreditDebtsDelayApplyResultResponse:
      OnCreditDebtsDelayApplyResult(api, htpp);
      return true;
    default:
      return false;
  }
}

}  // namespace ZOR

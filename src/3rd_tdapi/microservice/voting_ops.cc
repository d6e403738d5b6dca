// Shareholder-meeting votes (online vote and margin-credit vote) and the
// three queries around online voting.
#include <cinttypes>

#include "3rd_tdapi/microservice/ms_answers.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/trader/trader_api_impl.h"
#include "3rd_tdapi/transport/logger.h"

namespace ZOR {
namespace {

// A vote quantity in hundredths as the back end's decimal text.
std::string VoteQuantityText(int64_t hundredths) {
  // %f keeps six decimals: 12345 hundredths gives "123.450000", 5 gives "0.050000".
  return FormatString("%f", static_cast<double>(hundredths) / 100);
}

// The checks that both vote orders make; their requests name the quantity and
// the date apart, and the error texts name them as the request does.
int CheckVoteOrder(const std::string& symbol, std::vector<std::string>* parts, int64_t qty, const char* qty_name,
                   const std::string& meeting, const std::string& proposal, int32_t date, const char* date_name,
                   const char* terminal_info) {
  // Checks run in this order and stop at the first failure. The symbol must be non-empty and
  // accepted by CheckSymbol, which splits it into parts; FillVoteHead then uses parts[0] as the
  // market and parts[1] as the code. The quantity and the date must be positive, and the meeting
  // and proposal non-empty; terminal_info is checked last.
  if (symbol.empty()) return RaiseError(kErrInvalidParam, "Invalid param, symbol must not be empty ");
  if (int rc = CheckSymbol(symbol.c_str(), parts, true)) return rc;
  if (qty <= 0)
    return RaiseError(kErrInvalidParam, "Invalid param, %s:%" PRId64 " must more than 0 ", qty_name, qty);
  if (meeting.empty() || proposal.empty())
    return RaiseError(kErrInvalidParam, "Invalid param, meeting_seq and voting_proposal must not be empty ");
  if (date <= 0) return RaiseError(kErrInvalidParam, "Invalid param, %s:%d must more than 0 ", date_name, date);
  return CheckTerminalInfo(terminal_info);
}

// The head of both vote orders: the account, the voted stock and its market's
// shareholder account (none of that market is left to the back end).
template <typename Content, typename Req>
void FillVoteHead(TraderCommonImpl* session, Content* content, const Req* req, const char* query_num,
                  const std::vector<std::string>& parts) {
  // The numeric market code drives both the market text sent and the shareholder-account lookup
  // below.
  int market = GetMarketCode(parts[0].c_str());
  FillMsCommon(session, content, content->mutable_brhid(), content->mutable_fundid());
  // Vote orders always start from an empty position. The page size is passed as text by each
  // caller: "10000" for online votes, "500" for credit votes.
  content->set_queryindex("");
  content->set_querynum(query_num);
  // stkcode comes from the request's own field, while votestkcode is the code part of the checked
  // symbol.
  content->set_stkcode(Utf8Field(req->stkcode));
  content->set_market(MarketTypeToMsCode(market));
  content->set_votestkcode(Utf8Text(parts[1]));
  std::string secuid;
  // A failed lookup sends an empty secuid rather than stopping the order. ClearLastError removes
  // the error GetSecuid may have recorded, so a successful send leaves no stale error behind.
  if (session->GetSecuid(market, &secuid) != 0) secuid.clear();
  ClearLastError();
  content->set_secuid(secuid);  // the server's text, as it sent it
}

// Both vote orders carry the login's fix_param, and its branch as orgid.
template <typename Content>
int SendVoteOrder(TraderCommonImpl* session, Content* content, microservice::MicroServiceCommReq& ms,
                  int32_t msgtype, int request_id) {
  // orgid must be set before PutMsContent serializes the content; set afterwards it would not be
  // sent. The fix parameters go into ms before the content.
  biz_common::FixParam fix;
  FillMsFixParam(session, &fix);
  OwnProtobufWork own;  // a runtime complaint here is the library's
  ms.set_fix_param(fix.SerializeAsString());
  content->set_orgid(fix.cust_orgid());
  if (int rc = PutMsContent(*content, ms, FormatString("Serialize failed, request_id:%d", request_id))) return rc;
  return SendMsReq(session, ms, msgtype, request_id);
}

}  // namespace

// The quantity checked and sent here is serial_no, and the record date is reg_date.
int TraderApiImpl::NetVotingOrderNew(NetVotingOrderNewReq* req, int request_id, const char* terminal_info) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "400000201433", kTarSysAccount, ms, req)) return rc;
  std::vector<std::string> parts;
  std::string meeting = RawField(req->meeting_seq), proposal = RawField(req->voting_proposal);
  if (int rc = CheckVoteOrder(RawField(req->symbol), &parts, req->serial_no, "serial_no", meeting, proposal,
                              req->reg_date, "reg_date", terminal_info))
    return rc;

  microservice::NetVotingOrderNewRequest content;
  FillVoteHead(&_session, &content, req, "10000", parts);
  // The date is widened to 64 bits before it is multiplied by 100000000, because an eight-digit
  // date times 10^8 does not fit in 32 bits. The hundredths then fill the low eight digits.
  content.set_clientordertime(
      std::to_string(static_cast<int64_t>(TodayDate()) * 100000000 + NowTimeHundredths()));
  content.set_orderprice(10000);
  // The quantity travels as decimal text in whole units.
  content.set_orderqty(VoteQuantityText(req->serial_no));
  content.set_recorddate(std::to_string(req->reg_date));
  content.set_generalmeetingseq(Utf8Text(meeting));
  content.set_votingproposal(Utf8Text(proposal));
  // The library's preference is one higher than the back end's: 1 is sent as "0", 3 as "2".
  content.set_votingpreference(std::to_string(req->votingpreference - 1));
  content.set_votingsegment(Utf8Field(req->votingsegment));
  return SendVoteOrder(&_session, &content, ms, microservice::kNetVotingOrderNewRequest, request_id);
}

// Same steps as NetVotingOrderNew, but with order_qty and busi_date, plus a currency check. There
// is no client order time and no voting segment.
int TraderApiImpl::CreditVoteNew(CreditVoteNewReq* req, int request_id, const char* terminal_info) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "400000201432", kTarSysAccount, ms, req)) return rc;
  std::vector<std::string> parts;
  std::string meeting = RawField(req->meeting_seq), proposal = RawField(req->voting_proposal);
  if (int rc = CheckVoteOrder(RawField(req->symbol), &parts, req->order_qty, "order_qty", meeting, proposal,
                              req->busi_date, "busi_date", terminal_info))
    return rc;
  // Checked after the shared checks, so an invalid symbol is reported before an invalid currency.
  if (int rc = CheckCurrencyType(req->currency_type)) return rc;

  microservice::CreditVoteNewRequest content;
  FillVoteHead(&_session, &content, req, "500", parts);
  content.set_recorddate(std::to_string(req->busi_date));
  // busi_date is sent as the record date.
  content.set_moneytype(CurrencyTypeToText(req->currency_type));
  content.set_orderqty(VoteQuantityText(req->order_qty));
  content.set_generalmeetingseq(Utf8Text(meeting));
  content.set_voteproposal(Utf8Text(proposal));
  content.set_votepreference(std::to_string(req->votepreference - 1));
  return SendVoteOrder(&_session, &content, ms, microservice::kCreditVoteNewRequest, request_id);
}

// The market list only has to be non-empty here; unlike the results query, it is not run through
// CheckJzqsMultiMarketList. Neither branch nor fund id is filled.
int TraderApiImpl::QueryOnlineVotingRights(QueryOnlineVotingRightsReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "400000201411", kTarSysAccount, ms, req)) return rc;
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  std::string market = RawField(req->market);
  if (market.empty()) return RaiseError(kErrInvalidParam, "Invalid param, market must not be empty ");
  microservice::QueryOnlineVotingRightsRequest content;
  content.set_ciftype("00");
  FillMsCommon(&_session, &content, nullptr, nullptr);
  // The position here is numeric: "25" gives 25, and an empty or non-numeric text gives 0.
  content.set_queryindex(DecimalValue(RawField(req->pos_str)));
  content.set_querynum(req->query_num);
  MarketsToMsCodes(market.c_str(), content.mutable_market(), ",");
  content.set_stkcode(Utf8Field(req->stkcode));
  if (int rc = PutMsContent(content, ms, FormatString("Serialize failed, seqno:%d", request_id))) return rc;
  PutMsFixParam(&_session, ms, false, true);
  return SendMsReq(&_session, ms, microservice::kQueryOnlineVotingRightsRequest, request_id);
}

// Like QueryOnlineVotingRights, but it adds a date range and validates the market list before
// translating it.
int TraderApiImpl::QueryOnlineVotingResult(QueryOnlineVotingResultReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "400000201412", kTarSysAccount, ms, req)) return rc;
  std::string market = RawField(req->market);
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
  if (int rc = CheckJzqsMultiMarketList(market.c_str(), false, ',')) return rc;
  microservice::QueryOnlineVotingResultRequest content;
  content.set_ciftype("00");
  FillMsCommon(&_session, &content, nullptr, nullptr);
  content.set_queryindex(DecimalValue(RawField(req->pos_str)));
  content.set_querynum(req->query_num);
  MarketsToMsCodes(market.c_str(), content.mutable_market(), ",");
  content.set_stkcode(Utf8Field(req->stkcode));
  content.set_begindate(req->begin_date);
  content.set_enddate(req->end_date);
  if (int rc = PutMsContent(content, ms, FormatString("Serialize failed, seqno:%d", request_id))) return rc;
  PutMsFixParam(&_session, ms, false, true);
  return SendMsReq(&_session, ms, microservice::kQueryOnlineVotingResultRequest, request_id);
}

// A one-shot query: the position is fixed at 0 and the size at 100, so the caller cannot page. The
// market and stock code come from the checked symbol, the voted code from vote_code.
int TraderApiImpl::QueryOnlineAvailableVotingNum(QueryOnlineAvailableVotingNumReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "400000201413", kTarSysAccount, ms, req)) return rc;
  std::vector<std::string> parts;
  if (int rc = CheckSymbol(RawField(req->symbol).c_str(), &parts, true)) return rc;
  std::string secuid = RawField(req->secuid), vote_code = RawField(req->vote_code);
  if (secuid.empty()) return RaiseError(kErrInvalidParam, "Invalid param, secuid must not be empty ");
  if (vote_code.empty()) return RaiseError(kErrInvalidParam, "Invalid param, vote_code must not be empty ");
  if (req->reg_date <= 0) return RaiseError(kErrInvalidParam, "Invalid param, reg_date must more than 0 ");
  microservice::QueryOnlineAvailableVotingNumRequest content;
  content.set_ciftype("00");
  FillMsCommon(&_session, &content, nullptr, nullptr);
  content.set_queryindex(0);
  content.set_querynum(100);
  // Unlike FillVoteHead, this takes the market name straight to the back-end code without
  // GetMarketCode.
  content.set_market(MarketNameToMsCode(parts[0].c_str()));
  content.set_stkcode(Utf8Text(parts[1]));
  // A nonzero result from PassedBackField refuses the request before anything is serialized.
  if (int rc = _session.PassedBackField(KeptKind::kSecuid, "secuid", req->secuid, content.mutable_secuid()))
    return rc;
  content.set_votestkcode(Utf8Text(vote_code));
  content.set_regdate(std::to_string(req->reg_date));
  if (int rc = PutMsContent(content, ms, FormatString("Serialize failed, seqno:%d", request_id))) return rc;
  PutMsFixParam(&_session, ms, false, true);
  return SendMsReq(&_session, ms, microservice::kQueryOnlineAvailableVotingNumRequest, request_id);
}

// ---------------------------------------------------------------- answers

namespace {

// One callback with the first record only (or the failure).
template <typename Struct, typename ListMsg, typename Fill, typename Callback>
void OnVoteAnswer(TraderApiImpl* api, const zor::Htpp& htpp, Fill fill, Callback callback) {
  // Kind kFirstRecord delivers one callback with the first record only. The empty position text
  // means the caller is given no place to continue from.
  auto call = AnswerCalls(api->spi(), callback, htpp.seqno());
  ListMsg list;
  if (!ParseMsList<Struct>(&api->session(), htpp, &list, call)) return;
  ListState state;
  state.ending = Ending::kFirstRecord;
  DeliverRecords<Struct>(AnswerHead{&api->session()}, state, list.responselistfirst(), fill,
                         [](int, const Struct&) { return ""; }, call);
}

// Voting rights and results: paged by the records' own numeric position.
template <typename Struct, typename ListMsg, typename Fill, typename Callback>
void OnVotingPage(TraderApiImpl* api, const zor::Htpp& htpp, Fill fill, Callback callback) {
  // Here the position is a number that every record carries, so IndexStep always has one. Each
  // record reports its own position as decimal text, while the statements give every record the
  // page's last position.
  auto call = AnswerCalls(api->spi(), callback, htpp.seqno());
  ListMsg list;
  if (!ParseMsList<Struct>(&api->session(), htpp, &list, call)) return;
  using Rec = typename std::decay<decltype(list.responselistfirst(0))>::type;
  DeliverPage<Struct>(
      AnswerHead{&api->session()}, list.responselistfirst(), false,
      [](const Rec& r, int) { return IndexStep(true, r.nextqueryindex(), r.totalnum()); },
      [&](const Rec& r, int, Struct* out) { fill(r, out); },
      // Each record hands its own position.
      [](const Rec& r, int, const Struct&) { return std::to_string(r.nextqueryindex()); }, call);
}

}  // namespace

void TraderApiImpl::OnNetVotingOrderNewResponse(const zor::Htpp& htpp) {
  OnVoteAnswer<NetVotingOrderNewRsp, microservice::NetVotingOrderNewResponse>(
      this, htpp,
      [](const microservice::NetVotingOrderNewRspRecord& r, NetVotingOrderNewRsp* o) {
        CopyText(o->clorderid, r.clorderid().c_str());
        // Numeric texts go through DecimalValue, so an empty or non-numeric text gives 0.
        o->clientorderno = DecimalValue(r.clientorderno());
        // Order-state codes the table does not know give its default state.
        o->order_status = static_cast<int16_t>(OrderStatusFromCode(r.orderstatus()));
        o->transacttime = Times10(DecimalValue(r.transacttime()));
        CopyText(o->custid, r.custid().c_str());
        CopyText(o->secuid, r.secuid().c_str());
        MsSymbol(o->symbol, r.market(), r.votestkcode(), true);
        CopyText(o->code, r.code().c_str());
        CopyAnsi(o->msg, r.msg());
        o->ordergroup = Low32(DecimalValue(r.ordergroup()));
      },
      &TraderSpi::OnNetVotingOrderNewRsp);
}

void TraderApiImpl::OnCreditVoteNewResponse(const zor::Htpp& htpp) {
  OnVoteAnswer<CreditVoteNewRsp, microservice::CreditVoteNewResponse>(
      this, htpp,
      [](const microservice::CreditVoteNewRspRecord& r, CreditVoteNewRsp* o) {
        CopyText(o->code, r.code().c_str());
        CopyAnsi(o->msg, r.msg());
        CopyText(o->level, r.level().c_str());
        CopyText(o->custid, r.custid().c_str());
        CopyText(o->secuid, r.secuid().c_str());
        MsSymbol(o->symbol, r.market(), r.votestkcode(), true);
      },
      &TraderSpi::OnCreditVoteNewRsp);
}

void TraderApiImpl::OnQueryOnlineVotingRightsResponse(const zor::Htpp& htpp) {
  OnVotingPage<OnlineVotingRightsDetail, microservice::QueryOnlineVotingRightsResponse>(
      this, htpp,
      [](const microservice::OnlineVotingRightsDetail& r, OnlineVotingRightsDetail* o) {
        CopyText(o->custid, r.custid().c_str());
        CopyText(o->secuid, r.secuid().c_str());
        // This page passes false to MsSymbol where the statements and vote orders pass true.
        MsSymbol(o->symbol, r.market(), r.stkcode(), false);
        CopyAnsi(o->stkname, r.stkname());
        CopyText(o->meetingseq, r.meetingseq().c_str());
        o->regdate = r.regdate();
        CopyText(o->vid, r.vid().c_str());
        CopyAnsi(o->vrelation, r.vrelation());
        // The 64-bit total is narrowed with Low32 to fit the struct.
        o->totalnum = Low32(r.totalnum());
      },
      &TraderSpi::OnQueryOnlineVotingRightsRsp);
}

void TraderApiImpl::OnQueryOnlineVotingResultResponse(const zor::Htpp& htpp) {
  OnVotingPage<OnlineVotingResultDetail, microservice::QueryOnlineVotingResultResponse>(
      this, htpp,
      [](const microservice::OnlineVotingResultDetail& r, OnlineVotingResultDetail* o) {
        o->busidate = r.busidate();
        CopyText(o->applycode, r.applycode().c_str());
        MsSymbol(o->symbol, r.market(), r.votecode(), false);
        CopyText(o->meetingseq, r.meetingseq().c_str());
        CopyText(o->custid, r.custid().c_str());
        CopyText(o->fundid, r.fundid().c_str());
        CopyText(o->secuid, r.secuid().c_str());
        o->voteqty = r.voteqty();
        o->voteqty_real = r.voteqty_real();
        CopyText(o->vid, r.vid().c_str());
        CopyAnsi(o->vinfo, r.vinfo());
        o->vtype = FirstByte(r.vtype(), ' ');
        // Same narrowing of the total as in the voting-rights records.
        o->totalnum = Low32(r.totalnum());
        CopyAnsi(o->votename, r.votename());
      },
      &TraderSpi::OnQueryOnlineVotingResultRsp);
}

void TraderApiImpl::OnQueryOnlineAvailableVotingNumResponse(const zor::Htpp& htpp) {
  auto call = AnswerCalls(spi(), &TraderSpi::OnQueryOnlineAvailableVotingNumRsp, htpp.seqno());
  microservice::QueryOnlineAvailableVotingNumResponse list;
  if (!ParseMsList<OnlineAvailableVotingNumDetail>(&_session, htpp, &list, call)) return;
  using Rec = std::decay_t<decltype(list.responselistfirst(0))>;
  // A default ListState with only voteqty filled and no position text: every record is delivered,
  // and there is no paging.
  DeliverRecords<OnlineAvailableVotingNumDetail>(
      AnswerHead{&_session}, ListState{}, list.responselistfirst(),
      [](const Rec& r, OnlineAvailableVotingNumDetail* out) { out->voteqty = r.voteqty(); },
      [](int, const OnlineAvailableVotingNumDetail&) { return ""; }, call);
}

}  // namespace ZOR
